#pragma once

#include <QString>

#include "menus/settings/SettingsDlg.h"

class CMenuApp;
class CSurveyUtility;
class CSvPnts;
class CT2DialogBar;
class CTDSRaw;
class G2;
class NDCView;
class StkManager;
class T2;

// What the settings dialog edits and asks of the program: the application's
// own setting fields (read and applied by the item that shows them), the
// settings store, the point ID range, the staking surface and the objects
// whose settings it shows. The application installs it; without one
// (settingsHost() null) there is no program and the dialog builds nothing.
class CSettingsHost
{
public:
    using Item = CSettingsDlg::Item;

    virtual ~CSettingsHost() = default;

    // The application's field behind an item (0 for an item without one).
    virtual int Field(Item item) = 0;
    virtual void SetField(Item item, int value) = 0;

    // Values that wait in the settings store by group and key, and the
    // store written out now.
    virtual QString PendingSetting(const QString& group, const QString& key) = 0;
    virtual void SetPendingSetting(const QString& group, const QString& key, const QString& value) = 0;
    virtual void SaveSettings() = 0;

    virtual QString PointIdRangeMin() = 0;
    virtual QString PointIdRangeMax() = 0;
    virtual void SetPointIdRange(const QString& minimum, const QString& maximum) = 0;
    virtual void* ActiveSurface() = 0;
    virtual void SetActiveSurface(void* surface) = 0;

    virtual CSurveyUtility* Units() = 0;
    virtual CTDSRaw* RawFile() = 0;
    virtual CSvPnts* Points() = 0;
    virtual G2* Gnss() = 0;
    virtual T2* TotalStation() = 0;
    virtual StkManager* StakeManager() = 0;
    virtual CT2DialogBar* InstrumentBar() = 0;
    virtual NDCView* View() = 0;
    virtual CMenuApp* MenuApp() = 0;

    // The topo tool bar's controls made again at the applied font size.
    virtual void RebuildTopoToolbar() = 0;
    // The work area drawn again with the applied settings.
    virtual void RefreshWorkArea() = 0;
    // The main window back at its main menu.
    virtual void ShowMainMenu() = 0;
};

CSettingsHost* settingsHost();
void setSettingsHost(CSettingsHost* host);
