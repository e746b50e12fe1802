#pragma once

#include <QString>

class CMenuApp;
class CSurveyUtility;
class CSvPnts;
class CT2DialogBar;
class CTDSRaw;
class CWnd;
class DuzStat;
class G2;
class NDCModel;
class NDCView;
class Object;
class Pnt;
class StakingListQV;
class StkManager;
class T2;
class TraverseCtrl;

// What the stake bar, its rows, results and dialogs need of the program:
// the instruments, the job's objects, the project's work area and staking
// list, the map and the application's dialogs. The main window itself is
// reached through FrameOps(). The application installs the host; without
// one (stakeBarApp() null) there is no program.
class CStakeBarApp
{
public:
    virtual ~CStakeBarApp() = default;

    virtual StkManager* GetStakeManager() = 0;
    virtual T2* GetT2() = 0;
    virtual G2* GetG2() = 0;
    virtual int GetInstrumentType() = 0;
    virtual CT2DialogBar* GetInstrumentBar() = 0;
    virtual TraverseCtrl* GetTraverseCtrl() = 0;
    virtual DuzStat* GetDuzStat() = 0;
    virtual CSurveyUtility* GetUtility() = 0;
    virtual CTDSRaw* GetRawFile() = 0;
    virtual CSvPnts* GetPoints() = 0;
    virtual CMenuApp* GetMenuApp() = 0;
    virtual NDCModel* GetNdcModel() = 0;
    virtual NDCView* GetHoopsView() = 0;
    virtual void* GetActiveSurface() = 0;
    virtual double GetMapRotation() = 0;
    virtual QString GetCurrentCode() = 0;
    virtual int IsUnattended() = 0;
    virtual void PlayAppSound(int type) = 0;

    // The project: whether one is open, its work-area object and staking list.
    virtual bool HasProject() = 0;
    virtual Object* GetWorkAreaObject() = 0;
    virtual StakingListQV* GetStakingList() = 0;

    // The main window as a parent of prompts and dialogs.
    virtual CWnd* MainWindow() = 0;
    virtual void ShowSettingsDlg(int mode) = 0;
    virtual void ShowStakeList(void* caller, const Pnt* point) = 0;
    virtual void ShowStakeHeightDlg(int mode) = 0;
};

CStakeBarApp* stakeBarApp();
void setStakeBarApp(CStakeBarApp* app);

// Null-safe shorthands of the host.
inline CWnd* stakeMainWindow()
{
    return stakeBarApp() ? stakeBarApp()->MainWindow() : nullptr;
}
inline CSurveyUtility* stakeUnits()
{
    return stakeBarApp() ? stakeBarApp()->GetUtility() : nullptr;
}
inline CT2DialogBar* stakeInstrumentBar()
{
    return stakeBarApp() ? stakeBarApp()->GetInstrumentBar() : nullptr;
}
