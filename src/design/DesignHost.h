#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/mfc/Wnd.h"

class FStream;
class Object;
class LXDocQV;
class CgPointsQV;
class CSurvey;
class DXFCollectionQV;
class AutomapCollectionQV;
class CEdFcfDocBase;
class CFiguresBase;
class FeatureControl;
class Pnt;
class AlignmentQV;
struct FigInfo;

// One point of an OsXML file as the reader collects it; every value stays
// the text of its attribute.
struct OsPointRecord
{
    QString uniqueId;
    QString code;
    QString northing;
    QString easting;
    QString orthometricHeight;
    QString ellipsoidHeight;
};

// What the design document needs from the rest of the program: the
// application's point-name rules, the open project's job point group and
// units, its user design file and background layers, the figures, and the
// OsXML classes of the exchange code. The application and the open project
// install their own hosts; the default answers as a program without a
// project would.
class DesignHost
{
public:
    virtual ~DesignHost();

    // Settings AlphaNumericIds and AlphaNumericCaseSensitive.
    virtual bool alphaNumericIds() const;
    virtual bool alphaNumericCaseSensitive() const;
    // The project's point group over the point database, or null.
    virtual CgPointsQV* jobPointGroup() const;
    // The project document's DXF background layers, or null.
    virtual DXFCollectionQV* projectDxfCollection() const;
    // Base length unit of the job: 1 metre, 2 international foot, 4 US survey
    // foot; 0 when unknown.
    virtual int jobBaseLengthUnit() const;
    // The project's user design file (folder, project name, "_User.xml"), or
    // empty without a project.
    virtual QString userXmlPath() const;
    // Registers a design file as a background layer of the project.
    virtual void addBackgroundLayer(const QString& path);
    // Writes one Chain element per figure of the job.
    virtual void writeFigureChains(FStream& s) const;
    // The job's figures, or null without a project.
    virtual CFiguresBase* jobFigures() const;
    // Stores a computed point in the job under the next point name (the
    // point takes it); 1 when stored.
    virtual int storeComputedPoint(Pnt& point);
    // Appends the point to the figure with a line action (2332 line, 2334
    // point on an arc, 2336 arc centre), starting a figure of the feature
    // (the default one when none) when no figure is given; the figure now
    // holding the point, or none when nothing could be stored.
    virtual FigInfo* addPointToFigure(const Pnt& point, int action, FigInfo* figure,
                                      FeatureControl* feature = nullptr);
    // The exchange code's OsXML point collection and survey, made empty with
    // the document as parent.
    virtual Object* createOsPointCollection(LXDocQV* doc);
    virtual CSurvey* createOsSurvey(LXDocQV* doc);
    // Appends a point read from an OsXML file to the collection that
    // createOsPointCollection made.
    virtual void addOsPoint(Object* collection, const OsPointRecord& point);
    // Setting: the maker's web address written as the application's URL.
    virtual QString manufacturerUrl() const;
    // Local date and time of a save.
    virtual QDateTime now() const;
    // The open project's feature-code document and automap library, or null.
    virtual CEdFcfDocBase* featureDoc() const;
    virtual AutomapCollectionQV* automapCollection() const;
    // The main window's first topo tool bar, told when a code is used; null
    // when there is none.
    virtual HWND topoToolbarWindow() const;
    // The feature of the first topo tool bar's current code, or null.
    virtual FeatureControl* topoToolbarFeature() const;
    // The application's low-memory check (limit in megabytes, warn 1 tells
    // the user); 0 when memory is low, else 1.
    virtual int checkLowMemory(double limit, int warn);

    // Stake manager setting ForceTangential: 1 makes element joints tangent
    // when an alignment's element starts are updated.
    virtual int forceTangential() const;
    // Station labels of the work-area alignment: interval in display
    // stations (0 none), angle mode 0-3, size class 0-2 and the
    // element-station flag of the program settings.
    struct StationLabelOptions
    {
        int interval = 0;
        int angleMode = 0;
        int sizeClass = 1;
        int elementStations = 0;
    };
    virtual StationLabelOptions stationLabelOptions() const;
    // The open project's work-area object, or null.
    virtual Object* workAreaObject() const;
    // The object is going: the project no longer keeps it as its work area.
    virtual void forgetWorkAreaObject(Object* object);
    // The user picks one of several internal stations at which a typed
    // display station lies; 1 with the choice in chosen, 0 when none was
    // made.
    virtual int chooseStation(double display, const QList<double>& internals, AlignmentQV* alignment,
                              double* chosen);
    // A job point is going: its feature attribute record goes with it.
    virtual void deletePointAttributes(const QString& pointId);
};

// The host in force; never null.
DesignHost& designHost();
// Installs a host (null restores the default); the caller keeps ownership.
void setDesignHost(DesignHost* host);

// Program text by number: the language module's, else English, else the
// number itself.
QString designText(int id);
