#pragma once

#include <QString>
#include <functional>

class CAreaCalcDlg;
class CCurveEditor;
class Pnt;
class CFigures;
class CSvPnts;
class CTDSRaw;
class CSurveyUtility;
struct SegmentPnt;
class NDCModel;
class NDCView;
class ParcelQV;
class ParcelsCollectionQV;

// What the COGO tools need of the program beyond the main window's
// operations (frame): the job's units and points, the COGO history, the
// area dialog the application keeps and the frame's COGO modes. The
// application installs its own host; without one there is no program and
// every part is missing.
class CCogoHost
{
public:
    virtual ~CCogoHost() = default;

    virtual CSurveyUtility* Units() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }

    // The project's "CogoCalcs.txt": a report appended, and the file shown
    // in the results window.
    virtual void AppendCogoHistory(const QString& /*report*/) {}
    virtual void ShowCogoHistory(const QString& /*title*/) {}

    // The area dialog, made on first use and kept for the run.
    virtual CAreaCalcDlg* AreaDialog() { return nullptr; }
    // The frame's area mode (23) in or out.
    virtual void ShowAreaToolbar(int /*on*/) {}
    // Leaves the inverse mode (18): back to the mode before, a waiting edit
    // field handed its value, or the main menu.
    virtual void LeaveInverse() {}
    // The main menu after the current message.
    virtual void PostShowMainMenu() {}

    // Curve calculator: the one calculator the program keeps (null: none
    // kept, its user makes its own), the main window's point pick (on with
    // the prompt and the callback, 2382 with the picked job point, or off;
    // 1 when it came up). A computed point is stored through StorePoint.
    virtual CCurveEditor* CurveEditor() { return nullptr; }
    virtual int EnterSelectPoint(int /*on*/, const QString& /*prompt*/, std::function<int(int, const Pnt*)> /*done*/)
    {
        return 0;
    }

    // Baseline offsets, invert points, line partition, point patterns and
    // the curve calculator's points.
    // The store screen with its title (mode flags as the store routine's);
    // 1 stored, -1 without a project, else cancelled.
    virtual int StorePoint(Pnt& /*point*/, int /*flags*/, const QString& /*title*/) { return -1; }
    // A note line and a stored point's record in the job's raw file; 1 written.
    virtual int WriteRawNote(const QString& /*text*/) { return 0; }
    virtual int WriteStoredPointRecord(const Pnt& /*point*/) { return 0; }
    // A new job point (entered role, no surface attribute); 1 stored.
    virtual int AddJobPoint(const Pnt& /*point*/) { return 0; }
    // The id proposed for the next stored point, and moving it on past one used.
    virtual QString NextPointId() { return QString(); }
    virtual void MoveNextPointIdOn(const QString& /*used*/) {}
    virtual CFigures* Figures() { return nullptr; }
    virtual QString ProjectFolder() { return QString(); }
    // Nonzero while the observation controller holds a station set-up.
    virtual int GetSetupState() { return 0; }
    virtual void ShowBaselineToolbar(int /*on*/) {}
    virtual void ShowInvertTool(int /*on*/) {}
    virtual void ShowLinePartitionToolbar(int /*on*/, SegmentPnt* /*node*/) {}
    virtual void ShowLineCmdBar(int /*on*/, SegmentPnt* /*node*/) {}
    virtual void ShowPatternToolbar(int /*on*/, const QString& /*path*/) {}

    // Parcels list and parcel bar: the design document's parcel
    // collections (null without one), the frame's parcel mode (20) in or
    // out, its parcels command (1913) posted, and the application menu.
    virtual ParcelsCollectionQV* ParcelCollections() { return nullptr; }
    virtual void ShowParcelTool(int /*on*/, ParcelQV* /*parcel*/) {}
    virtual void PostParcelsCommand() {}
    virtual void ShowAppMenu() {}

    // Point find and rotate/translate/scale (CFindDlg, CPageRotTrans).
    virtual CSvPnts* Points() { return nullptr; }
    virtual CTDSRaw* RawFile() { return nullptr; }
    // Whether the name is the occupied station or backsight of the set-up.
    virtual bool IsSetupPoint(const QString& /*name*/) { return false; }
    // The set-up cleared and drawn without it, the staking arrow removed.
    virtual void ClearStationSetup() {}
    // The active figure cleared, line coding off and the figures redrawn.
    virtual void EndLineCoding() {}
    virtual void RedrawFigures() {}
    virtual void ClearMenuPages() {}
    // Back to the point list (command 1573 to the main window).
    virtual void ReturnToPointList() {}
    // Warns the user when memory runs low.
    virtual void CheckLowMemory() {}
};

CCogoHost& cogoHost();
void setCogoHost(CCogoHost* host); // null: the built-in host
