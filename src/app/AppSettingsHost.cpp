#include "app/AppSettingsHost.h"

#include <memory>

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "menus/settings/SettingsHost.h"
#include "setup/bars/TopoToolbar1.h"

namespace {

class CAppSettingsHost : public CSettingsHost
{
public:
    explicit CAppSettingsHost(CQuorvexApp* app) : m_app(app) {}

    int Field(Item item) override
    {
        switch (item) {
        case Item::DisplayTheme: return m_app->DisplayTheme;
        case Item::MapColour: return m_app->MapColourScheme;
        case Item::LargeFont: return m_app->LargeFont;
        case Item::AlphaNumericIds: return m_app->GetAlphaNumericIds();
        case Item::CaseSensitive: return m_app->GetAlphaNumericCaseSensitive();
        case Item::PromptNewDesc: return m_app->PromptNewDesc;
        case Item::LabelId: return m_app->LabelID;
        case Item::LabelDesc: return m_app->LabelDesc;
        case Item::LabelElev: return m_app->LabelElev;
        case Item::LabelLod: return m_app->LabelLOD;
        case Item::HudFontSize: return m_app->HUDFontSize;
        case Item::MapToolbar: return m_app->MapToolbar;
        case Item::MapDxfSelect: return m_app->MapDxfSelect;
        case Item::SipType: return m_app->SIPType;
        case Item::KeyPadTextColour: return int(m_app->KeyPadTextColor);
        case Item::KeyPadBackColour: return int(m_app->KeyPadBackGroundColor);
        case Item::ExtendedEdit: return m_app->ExtendedEditEnable;
        case Item::MenuShortcuts: return m_app->MenuShortcuts;
        case Item::InstControls: return m_app->InstControls;
        case Item::ElementStationLabels: return m_app->ElementStationLabels;
        case Item::StationLabelInterval: return m_app->GetStationLabelOption();
        case Item::StationLabelAngle: return m_app->GetStationLabelAngleMode();
        case Item::StationLabelSize: return m_app->GetStationLabelSize();
        case Item::ShowToolTips: return m_app->ShowToolTips;
        case Item::TraceLog: return m_app->TraceLog;
        case Item::AutoReconnect: return m_app->AutoReconnect;
        case Item::ShowDatumWarnDlg: return m_app->ShowDatumWarnDlg;
        case Item::MemoryStatusCheck: return m_app->MemoryStatusCheck;
        default: return 0;
        }
    }

    void SetField(Item item, int value) override
    {
        switch (item) {
        case Item::DisplayTheme: m_app->DisplayTheme = value; break;
        case Item::MapColour:
            // Drawing reads the scheme at once; its screen colours follow at
            // the next start.
            m_app->MapColourScheme = value;
            m_app->MapColour = value;
            break;
        case Item::LargeFont: m_app->LargeFont = value; break;
        case Item::AlphaNumericIds: m_app->SetAlphaNumericIds(value); break;
        case Item::CaseSensitive: m_app->SetAlphaNumericCaseSensitive(value); break;
        case Item::PromptNewDesc: m_app->PromptNewDesc = value; break;
        case Item::LabelId: m_app->LabelID = value; break;
        case Item::LabelDesc: m_app->LabelDesc = value; break;
        case Item::LabelElev: m_app->LabelElev = value; break;
        case Item::LabelLod: m_app->LabelLOD = value; break;
        case Item::HudFontSize: m_app->SetHudFontSize(value); break;
        case Item::MapToolbar: m_app->MapToolbar = value; break;
        case Item::MapDxfSelect: m_app->SetMapDxfSelect(value); break;
        case Item::SipType: m_app->SIPType = value; break;
        case Item::KeyPadTextColour: m_app->KeyPadTextColor = COLORREF(value); break;
        case Item::KeyPadBackColour: m_app->KeyPadBackGroundColor = COLORREF(value); break;
        case Item::ExtendedEdit: m_app->ExtendedEditEnable = value; break;
        case Item::MenuShortcuts: m_app->MenuShortcuts = value; break;
        case Item::InstControls: m_app->InstControls = value; break;
        case Item::ElementStationLabels: m_app->ElementStationLabels = value; break;
        case Item::StationLabelInterval: m_app->SetStationLabelOption(value); break;
        case Item::StationLabelAngle: m_app->SetStationLabelAngleMode(value); break;
        case Item::StationLabelSize: m_app->SetStationLabelSize(value); break;
        case Item::ShowToolTips: m_app->ShowToolTips = value; break;
        case Item::TraceLog: m_app->TraceLog = value; break;
        case Item::AutoReconnect: m_app->AutoReconnect = value; break;
        case Item::ShowDatumWarnDlg: m_app->ShowDatumWarnDlg = value; break;
        case Item::MemoryStatusCheck: m_app->MemoryStatusCheck = value; break;
        default: break;
        }
    }

    QString PendingSetting(const QString& group, const QString& key) override
    {
        return m_app->PendingSetting(group, key);
    }
    void SetPendingSetting(const QString& group, const QString& key, const QString& value) override
    {
        m_app->SetPendingSetting(group, key, value);
    }
    void SaveSettings() override
    {
        m_app->AllowSettingsWrite();
        m_app->SaveSettings();
    }

    QString PointIdRangeMin() override { return m_app->GetPointIdRangeMin(); }
    QString PointIdRangeMax() override { return m_app->GetPointIdRangeMax(); }
    void SetPointIdRange(const QString& minimum, const QString& maximum) override
    {
        m_app->SetPointIdRange(minimum, maximum, nullptr);
    }
    void* ActiveSurface() override { return m_app->GetActiveSurface(); }
    void SetActiveSurface(void* surface) override { m_app->SetActiveSurface(surface); }

    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    CSvPnts* Points() override { return m_app->GetPoints(); }
    G2* Gnss() override { return m_app->GetG2(); }
    T2* TotalStation() override { return m_app->GetT2(); }
    StkManager* StakeManager() override { return m_app->GetStakeManager(); }
    CT2DialogBar* InstrumentBar() override { return QVGetInstrumentBar(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    CMenuApp* MenuApp() override { return m_app->GetMenuApp(); }

    void RebuildTopoToolbar() override
    {
        if (auto* topo = dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar()))
            topo->RebuildControls();
    }
    void RefreshWorkArea() override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->SetWorkAreaObject(doc->GetWorkAreaObject());
    }
    void ShowMainMenu() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppSettingsHost> g_host;

} // namespace

void InstallSettingsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppSettingsHost>(app);
    setSettingsHost(g_host.get());
}

void RemoveSettingsHost()
{
    setSettingsHost(nullptr);
    g_host.reset();
}
