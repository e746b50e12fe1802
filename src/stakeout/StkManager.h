#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/Geometry.h"
#include "stakeout/StakeRefMode.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"

class AlignmentQV;
class CAlignStakeRefLogic;
class CAutoLocator;
class CStakeHost;
class CStkLineDlg;
class CStkPntDlg;
class LXDocQV;
class Object;
class CSurveyUtility;
class CWnd;
class CgPoint;
class Shot;
class CSvPnts;
class StakingListQV;
struct FigInfo;
struct SegmentPnt;

// Instrument kinds as the application reports them.
namespace StakeKind {
constexpr int TotalStation = 2, TotalStationDemo = 3, Gnss = 4, Reference = 16, GnssDemo = 32, None = 64,
              LaserMeter = 256;
inline bool IsGnss(int kind) { return kind == Gnss || kind == Reference || kind == GnssDemo; }
inline bool IsTotalStation(int kind) { return kind == TotalStation || kind == TotalStationDemo || kind == LaserMeter; }
} // namespace StakeKind

// The alignment staking dialog as the manager owns it; roads make it.
class CAlignStakeOwned
{
public:
    virtual ~CAlignStakeOwned() = default;
    // Shows the dialog and makes the alignment its subject (fresh 1: from
    // the start, 0: from the alignment's stored values); 1 when shown.
    virtual int ShowFor(AlignmentQV* alignment, int fresh) = 0;
};
using AlignStakeMaker = std::function<std::unique_ptr<CAlignStakeOwned>()>;

// The reference-line staking dialog as the manager owns it; roads make it.
class CStakeRefOwned
{
public:
    virtual ~CStakeRefOwned() = default;
    // Fills the dialog from the logic and shows it; 1 when shown.
    virtual int ShowFor(CAlignStakeRefLogic* logic) = 0;
};
using StakeRefMaker = std::function<std::unique_ptr<CStakeRefOwned>()>;

// The alignment list and the road settings as the manager owns them; roads
// make them.
class CRoadDialogsOwned
{
public:
    virtual ~CRoadDialogsOwned() = default;
    // 1 when the dialog was shown.
    virtual int ShowAlignmentList() = 0;
    virtual int ShowSettings(AlignmentQV* alignment, int fromList) = 0;
    // The alignment is going (deleted, or its document cleared): no dialog
    // keeps it.
    virtual void ForgetAlignment(const AlignmentQV* alignment) = 0;
    // The project's contents are cleared.
    virtual void ResetSettings() = 0;
    // Staking starts from another dialog: the list goes out of the way.
    virtual void HideAlignmentList() = 0;
};
using RoadDialogsMaker = std::function<std::unique_ptr<CRoadDialogsOwned>()>;

// The program's one holder of staking state: the STAKING settings (and four
// of SETTINGS), the point-stake mode and the reference mode per instrument
// family. The stake bar and the stakeout dialogs read their settings here.
class StkManager : public CStkManagerBase
{
public:
    // Point-stake modes; AnyLayout only tests for one of the layout modes.
    enum PointStakeMode { ModeNone = 0, ModePoint = 1, ModeFloor = 2, ModeCeiling = 3, ModeWall = 4, ModePipe = 5,
                          AnyLayout = 6 };

    StkManager();
    ~StkManager() override;
    StkManager(const StkManager&) = delete;
    StkManager& operator=(const StkManager&) = delete;

    // Every setting and run-time value back to its default; the stake ID and
    // the default alignment stay.
    void SetDefaults();
    void DeleteOwnedObjects();

    // The settings file's groups; called by the application between its
    // other groups, with the file already loaded into the ini store.
    void ReadSettingsBlock();
    void ReadStakingBlock();
    void WriteSettingsBlock() const;
    void WriteStakingBlock() const;
    // One of the manager's keys as the file would hold it, and back; false
    // for a key the manager does not hold.
    static bool HoldsKey(const QString& group, const QString& key);
    QString SettingText(const QString& group, const QString& key) const;
    bool SetSettingText(const QString& group, const QString& key, const QString& text);

    // Lengths are kept in metres and handed out in any unit (0: the job's).
    double GetTolerance(int unit) const;
    void SetTolerance(double value, int unit);
    double GetCompassThreshold(int unit) const;
    void SetCompassThreshold(double value, int unit);
    // 0 becomes 1.0; true exactly then.
    bool SetCutSlope(double value);
    bool SetFillSlope(double value);
    double GetCutSlope() const { return m_cutSlope; }
    double GetFillSlope() const { return m_fillSlope; }

    // The reference mode of the current instrument family; 0 and no change
    // for any other kind.
    int GetRefMode() const;
    void SetRefMode(int value);
    void SetRefMode(StakeRefMode mode) { SetRefMode(int(mode)); }
    static void GetRefModeListTS(QStringList& texts, std::vector<int>& values, std::vector<int>& bitmaps);
    static void GetRefModeListGS(QStringList& texts, std::vector<int>& values, std::vector<int>& bitmaps);

    QString GetRefPnt() const { return m_refPnt; }
    void SetRefPnt(const QString& v) { m_refPnt = v; }
    QString GetRefLine1() const { return m_refLine1; }
    void SetRefLine1(const QString& v) { m_refLine1 = v; }
    QString GetRefLine2() const { return m_refLine2; }
    void SetRefLine2(const QString& v) { m_refLine2 = v; }

    void SetFindNextNearest(int flag) { FindNextNearest = flag ? 1 : 0; }
    void SetSortStakeListById(int flag);
    void SetSortStakeListByPath(int flag);
    int GetStakeSystem() const { return m_stakeSystem; }
    void SetStakeSystem(int value);
    int GetKeepCurrentTarget() const { return m_keepCurrentTarget; }
    void SetKeepCurrentTarget(int flag) { m_keepCurrentTarget = flag; }

    // Point-stake mode; layout modes switch the instrument's layout mode on.
    void SetPointStakeMode(int mode);
    void ResetPointStakeMode();
    bool IsPointStakeMode(int test) const;
    int GetPointStakeMode() const { return m_pointStakeMode; }

    bool IsStationSetupPoint(const Pnt* point) const;
    // The current instrument position in the job's grid and unit.
    bool GetCurrentPosition(Pnt* point) const;

    // The dialogs of roads and automatic layout.
    int ShowAlignmentDlg();
    int ShowAlignSettings(void* object, int flag);
    // Where the two come from (null: they cannot be made); made on first use.
    static void SetRoadDialogsMaker(RoadDialogsMaker maker);
    CRoadDialogsOwned* GetRoadDialogs();
    CRoadDialogsOwned* GetRoadDialogsIfMade() const { return m_roadDialogs.get(); }
    // 1 when the alignment has a length above 0; else message 32138.
    int CheckAlignmentLength(AlignmentQV* alignment);
    // Drops the alignment from the working alignment, the reference-line
    // logic and the road dialogs; every manager hears of each alignment
    // destroyed.
    void ForgetAlignment(AlignmentQV* alignment);
    // The curve calculator standalone: no curve, no owner.
    void ShowCurveEditor();
    // What shows it (null: there is none to show).
    static void SetCurveEditorShower(std::function<void()> show);
    bool HasStakeOffsets() const;
    // The stake points dialog, made on first use.
    CStkPntDlg* GetPointDlg();
    // The stake line dialog, made on first use.
    CStkLineDlg* GetLineDlg();
    CStkLineDlg* FindLineDlg() const { return m_lineDlg.get(); }

    // ---- staking launchers and target selection (StkManagerLaunch.cpp)
    // Each returns 1 when a staking tool was opened, 0 when staking did not
    // start. barFlag 1 lets point staking open the stake bar without a
    // target when no next point is found.
    int StakePoint(const Pnt* point, int barFlag);
    int StakeLine(void* line, int flag);
    int StakeAlignment(void* designObject, int renew);
    // Where the alignment staking dialog comes from (null: it cannot be made).
    static void SetAlignStakeMaker(AlignStakeMaker maker);
    CAlignStakeOwned* GetAlignStakeDlg() const { return m_alignStakeDlg.get(); }
    // Binds the logic to the alignment and the line (none: continue with the
    // bound one, one step on) and shows the reference-line staking dialog.
    int ShowStakeRefDlg(AlignmentQV* alignment, FigInfo* referenceLine);
    static void SetStakeRefMaker(StakeRefMaker maker);
    CStakeRefOwned* GetStakeRefDlg() const { return m_stakeRefDlg.get(); }
    // The one reference-line logic, for the manager's lifetime.
    CAlignStakeRefLogic* GetRefLineLogic() const { return m_refLineLogic.get(); }
    // A total station or GNSS receiver is connected, after offering the
    // instrument choice when none is.
    bool CheckInstrument();
    // Whether the point may be staked; messages only with showMessages 1.
    bool CheckStakeTarget(const Pnt* point, int useList, int showMessages);
    // The next or previous point to stake after from; roleFilter null: any
    // stakeable point, 0: the very next point, else the next of that role.
    bool GetNextPoint(const Pnt* from, Pnt* out, int useList, const int* roleFilter);
    bool GetPreviousPoint(const Pnt* from, Pnt* out, int useList, const int* roleFilter);
    // The stored point to stake next; true with *out left alone in pipe mode.
    bool FindNextStakePoint(const Pnt* position, const Pnt* lastTarget, int nearest, int useList,
                            const int* roleFilter, CgPoint** out);
    int ShowStakingMenu();
    // Where a point came from: 0 typed, measured or computed, 1 a job point,
    // 2 another kind of design object, 3 a point of another point group.
    // Kinds 2 and 3 are never staked as points.
    static int SourceKind(const Pnt& point);

    // Settings read and written directly by their readers.
    int AutoFarlo = 1;
    int Turn3D = 1;
    int RoboticMode = 1;
    int LineMode = 0;
    int FadeStakedOut = 1;
    int GetFadeStakedOut() const override { return FadeStakedOut; }
    int ShowPointResultsDlg = 1;
    int ShowPointLayoutDlg = 1;
    int StoreStakePoint = 1;
    int ShowStakedStoredPoints = 0;
    int UseStakeList = 1;
    int SortStakeListById = 1;
    int SortStakeListByPath = 0;
    int FindNextNearest = 1;
    int RefModeTS = 1;
    int RefModeGS = 0;
    double StationInterval = 10.0;
    double OffsetInterval = 1.0;
    int ForceTangential = 0;
    int DynamicHorizontal = 1;
    // Run time: take the vertical difference against the active surface.
    int StakeToSurface = 0;

private:
    double m_tolerance = 0.0254;        // metres
    double m_compassThreshold = 4.0;    // metres
    double m_cutSlope = 1.0;
    double m_fillSlope = 1.0;
    QString m_refPnt, m_refLine1, m_refLine2;
    int m_stakeSystem = 2;
    int m_pointStakeMode = ModeNone;
    int m_keepCurrentTarget = 0;
    std::unique_ptr<CStkPntDlg> m_pointDlg;
    std::unique_ptr<CStkLineDlg> m_lineDlg;
    std::unique_ptr<CAlignStakeOwned> m_alignStakeDlg;
    std::unique_ptr<CStakeRefOwned> m_stakeRefDlg;
    std::unique_ptr<CAlignStakeRefLogic> m_refLineLogic;
    std::unique_ptr<CRoadDialogsOwned> m_roadDialogs;
};

// What the manager needs of the program: the instruments, the units, the
// instrument bar and the stake bar. The application installs its own; the
// built-in one answers as a program with no instrument.
class CStakeHost
{
public:
    virtual ~CStakeHost() = default;
    virtual int GetInstrumentType() { return StakeKind::None; }
    // Length conversion; unit 0 is the job's unit, 1 metres.
    virtual double ConvertDistance(double value, int fromUnit, int toUnit);
    virtual bool IsLaserLayoutMode() { return false; }
    virtual void SetLaserLayoutMode(int /*on*/) {}
    // False in the builds that carry no automatic layout (the onboard ones):
    // staking never switches the instrument's laser-layout mode there, and
    // the wall and pipe modes get no layout guidance.
    virtual bool HasAutoLayout() { return true; }
    virtual void RefreshInstrumentBar() {}
    virtual int IsStationPoint(const QString& /*id*/) { return 0; }
    // Total station.
    virtual int IsConnected() { return 0; }
    virtual int GetTrackingActive() { return 0; }
    virtual void SetTrackingActive(int /*on*/) {}
    virtual int StakeBarPosition(Pnt* /*point*/) { return 0; }
    virtual int InstrumentBarPosition(Pnt* /*point*/) { return 0; }
    // GNSS: the receiver's current position in the job's grid, unit and
    // local transformation; 0 when there is none.
    virtual int IsReceiverOnline() { return 0; }
    virtual int GnssPosition(Pnt* /*point*/) { return 0; }

    // ---- what the staking launchers need (StkManagerLaunch.cpp)
    // The modal instrument and profile choice.
    virtual void RunInstrumentChoice() {}
    // The observation controller's set-up check; 1 when the station is set up.
    virtual int CheckStationSetup() { return 1; }
    virtual CSvPnts* JobPoints() { return nullptr; }
    virtual StakingListQV* StakingList() { return nullptr; }
    // The occupied station point of the current set-up.
    virtual bool StationPnt(Pnt* /*station*/) { return false; }
    // The stake bar's current target; false when there is no stake bar.
    virtual bool StakeBarTarget(Pnt* /*target*/) { return false; }
    // The frame's staking entries for a target (null: none).
    virtual void ShowStakeTargetBar(const Pnt* /*target*/) {}
    virtual void ShowStakePointBar(const Pnt* /*target*/) {}
    // The job point picker; null when closed without a point.
    virtual CgPoint* PickPoint() { return nullptr; }
    // The stake list dialog without caller or point.
    virtual void ShowStakeList() {}
    // Loads a job point into the map's point tool.
    virtual void SetPointToolPoint(CgPoint* /*point*/) {}

    // ---- what the graphical stake view needs (StakeViewDlg.cpp)
    // The program's stake manager; null before it is made.
    virtual StkManager* StakeManager() { return nullptr; }
    // The map view's rotation in degrees, and its client area on the
    // screen (false without a map view).
    virtual double MapRotation() { return 0.0; }
    virtual bool MapClientScreenRect(CRect* /*rect*/) { return false; }
    // The stake bar's method switch, and its recomputation after the view
    // changed the reference.
    virtual void SetStakeNavigationMethod(int /*method*/) {}
    virtual void StakeSettingsChanged(int /*flag*/) {}
    // The frame's point selection on the map: done gets the accept code
    // (2382) and the point, or another code and null.
    virtual void EnterPointSelection(std::function<int(int code, const Pnt* point)> /*done*/) {}
    virtual void LeavePointSelection() {}
    // The window the view lies in, over its map (the main window); null: a
    // window of its own.
    virtual CWnd* StakeViewOwner() { return nullptr; }

    // ---- what the stake points dialog needs (StkPntDlg.cpp)
    virtual CSurveyUtility* Units() { return nullptr; }
    // A command posted to the main window (2589: the main menu).
    virtual void PostFrameCommand(unsigned /*command*/) {}
    // The map with the map view bar; the dialog shows again when it closes.
    virtual void ShowMapViewBar(CWnd* /*dialog*/) {}

    // ---- what the stake list and stake line dialogs need (StakeListDlg.cpp, StkLineDlg.cpp)
    // The frame's point selection with a prompt; done as EnterPointSelection's.
    virtual void EnterListPointSelection(const QString& /*prompt*/, std::function<int(int, const Pnt*)> /*done*/) {}
    // The selected-area staking bar: done gets the accept code (2382) and the
    // chosen job points; LeaveStakeArea ends the bar.
    virtual void EnterStakeArea(std::function<void(int, const std::vector<Object*>&)> /*done*/) {}
    virtual void LeaveStakeArea() {}
    // The find dialog's text filter on codes: pattern, whole text, case.
    virtual void FindTextFilter(QString* /*pattern*/, int* /*wholeText*/, int* /*matchCase*/) {}
    // Whether the total station's station is set up, and the set-up flow.
    virtual bool HasStationSetup() { return false; }
    virtual void RunStationSetup() {}
    // The open project's design document.
    virtual LXDocQV* JobDesign() { return nullptr; }
    // The line-selection bar on behalf of the stake line dialog.
    virtual void EnterLineSelection(int /*flag*/) {}
    // The point staking bar at station and offset along the line's alignment,
    // and the alignment staking bar, both marked as coming from a stake line.
    virtual void ShowStakePointOnLine(AlignmentQV* /*alignment*/, const Pnt& /*point*/, double /*station*/,
                                      double /*offset*/) {}
    virtual void ShowStakeLineAlignment(AlignmentQV* /*alignment*/) {}
    // Clears the stake bar's from-stake-line flag and empties the map's
    // "stakeline" sketch under "workarea".
    virtual void ForgetStakeLine() {}
    // Writes the program settings file now.
    virtual void SaveProgramSettings() {}
    // The figure store's plan length of a figure, and its point at a
    // distance along it and an offset across (right positive); 0 when it
    // has none.
    virtual double FigureLength(const FigInfo* /*figure*/) { return 0.0; }
    virtual int FigurePointAt(const FigInfo* /*figure*/, double /*distance*/, double /*offset*/, Pnt* /*out*/)
    {
        return 0;
    }
    // The project's figure node whose drawn piece has the key; null when
    // there is none.
    virtual const SegmentPnt* FigureNodeByKey(std::intptr_t /*key*/) { return nullptr; }

    // ---- what the automatic layout engine needs (AutoLocator.cpp)
    // The program's one engine, made on first use; null when there is none.
    virtual CAutoLocator* AutoLocator() { return nullptr; }
    // The open project's folder ending in '/'; empty without a project.
    virtual QString ProjectFolder() { return QString(); }
    // The LogAutoLocator setting.
    virtual int IsLogAutoLocator() { return 0; }
    // The stake bar's target becomes the point (copied) and its caption.
    virtual void SetStakeBarTarget(const Pnt& /*point*/) {}
    // Run result 1 keeps the stake bar staking; 0 ends its staking.
    virtual void SetStakeBarStaking(int /*on*/) {}
    // The stake bar offers the located point for storing.
    virtual void FinishAutoLayout() {}
    // The instrument bar: a shot shown, or a failed measurement's error.
    virtual void DisplayShot(const Shot& /*shot*/) {}
    virtual void ShowMeasureResult(const Shot* /*shot*/, int /*error*/) {}
    virtual void RedrawMap() {}
    // The ID proposed for the next stored point.
    virtual QString NextPointId() { return QString(); }

    // ---- what the automatic layout dialogs need (AutoLocDlgs.cpp)
    // The frame's line selection, segments only, for the wall (1) or pipe
    // (2) dialog; a chosen segment goes back to that dialog's SetLine.
    virtual void EnterLocatorLineSelection(int /*picker*/) {}
    // The stake list dialog for a caller, which shows again when it closes,
    // and a point (null: none).
    virtual void ShowStakeListFor(CWnd* /*caller*/, const Pnt* /*point*/) {}
};
CStakeHost& stakeHost();
void SetStakeHost(CStakeHost* host); // null: the built-in host
