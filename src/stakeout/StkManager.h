#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "stakeout/AlignStakeOwned.h"
#include "stakeout/RoadDialogsOwned.h"
#include "stakeout/StakeRefOwned.h"
#include "stakeout/StakeRefMode.h"
#include "tools/Pnt.h"
#include "tools/StakeTolerance.h"
#include "tools/base/QVBaseApp.h"

class AlignmentQV;
class CAlignStakeRefLogic;
class CStkLineDlg;
class CStkPntDlg;
class CgPoint;
struct FigInfo;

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
    double m_tolerance = kDefaultStakeTolerance; // metres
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
