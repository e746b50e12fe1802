#pragma once

#include <QString>

class AutomapCollectionQV;
class CEdFcfDocBase;
class FeatureControl;
class CFigures;
class CGPSConfig;
class CGroupCodeEngine;
class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class CgPoint;
class DuzStat;
class Pnt;
class Shot;

// What the store/edit point routine and its screen need of the rest of the
// program: the open job's parts, the application's coding settings and the
// instruments. The application installs its own host; the default answers
// as a program with no job open and no instrument.
class CEditPointsHost
{
public:
    virtual ~CEditPointsHost();

    // The open job (null when none) and the program-wide services.
    virtual CSvPnts* Points();
    virtual CTDSRaw* RawFile();
    virtual CSurveyUtility* Utility();
    virtual CFigures* Figures();
    virtual CGroupCodeEngine* GroupCodes();
    virtual CEdFcfDocBase* FeatureDoc();
    virtual AutomapCollectionQV* Automap();
    // The station state whose current figure follows stored points.
    virtual DuzStat* StationState();

    // Line coding: 0 or one of 2332, 2333, 2334.
    virtual int GetLineMode();
    virtual void SetLineMode(int mode);
    // The note given to every new point while the flag is 1.
    virtual int GetRepeatNoteFlag();
    virtual QString GetRepeatedNote();
    virtual void SetRepeatedNote(int flag, const QString& note);
    // The topo tool bar's current code and layout kind (0 or 1).
    virtual QString GetCurrentCode();
    // The current code's feature (the topo bar's); null when none.
    virtual FeatureControl* GetCurrentFeature();
    virtual void SetCurrentCode(const QString& code);
    virtual int GetTopoBarKind();
    // A typed code looked up in the automap library: 1 and the library's
    // text in code when found.
    virtual int TranslateAutomapCode(QString& code);
    // Alphanumeric IDs, compared with regard to case.
    virtual void AllowAlphaNumericIds();

    // Feature attributes recorded with points.
    virtual int IsGisAttributesOn();
    virtual void ResetPendingAttributes();
    virtual void SavePendingAttributes(const QString& pointId);
    // The attribute dialog for the point (mode 1: a point of that ID exists);
    // 1 when it ended with OK.
    virtual int EditGisAttributes(int mode, const QString& pointId, const QString& code);

    // Total station: the laser layout mode, and the point an observation
    // gives from the station set-up (1 when computed).
    virtual int IsLaserLayoutMode();
    virtual int ComputePointFromShot(const Shot& shot, Pnt& point);
    // GNSS: the configuration with the working profile, and whether the
    // receiver delivers data.
    virtual CGPSConfig* GnssConfig();
    virtual int IsReceiverOnline();
    // Whether the averaging manager holds observations of the point.
    virtual int HasAverager(const CgPoint* point);

    // The map is drawn again once after stored points.
    virtual void RedrawMap();
};

CEditPointsHost& editPointsHost();
// Installs a host (null restores the default); the caller keeps ownership.
void setEditPointsHost(CEditPointsHost* host);
