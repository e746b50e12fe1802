#include "app/AppCogoHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/AreaToolbar.h"
#include "cogo/CogoHost.h"
#include "cogo/CurveEditor.h"
#include "cogo/InverseToolbar.h"
#include "job/editpoints/DlgEditPnts.h"
#include "stakeout/StkManager.h"

namespace {

class CAppCogoHost : public CCogoHost
{
public:
    explicit CAppCogoHost(CQuorvexApp* app) : m_app(app) {}

    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    void AppendCogoHistory(const QString& report) override { m_app->AppendCogoHistory(report); }
    void ShowCogoHistory(const QString& title) override { m_app->ShowCogoHistory(title); }
    CAreaCalcDlg* AreaDialog() override { return m_app->GetAreaCalcDlg(); }
    void ShowAreaToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowAreaToolbar(on);
    }
    void LeaveInverse() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->EnterPickIntoEdit(0, nullptr, nullptr, 0);
    }
    void PostShowMainMenu() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }


    // Curve calculator.
    CCurveEditor* CurveEditor() override
    {
        // Made on first use and kept: the alignment editor and the stake
        // manager share it.
        if (!m_curveEditor)
            m_curveEditor = std::make_unique<CCurveEditor>();
        return m_curveEditor.get();
    }
    int EnterSelectPoint(int on, const QString& prompt, std::function<int(int, const Pnt*)> done) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->EnterSelectPoint(on, prompt, QString(), std::move(done));
        return 1;
    }
    int StoreComputedPoint(Pnt* point) override
    {
        CDlgEditPnts dialog(m_app->GetMainFrame());
        return dialog.EditPoint(point, 2, nullptr, nullptr, QString());
    }
    void DestroyCurveEditor()
    {
        if (m_curveEditor)
            m_curveEditor->DestroyModeless();
        m_curveEditor.reset();
    }

private:
    CQuorvexApp* m_app;
    std::unique_ptr<CCurveEditor> m_curveEditor;
};

std::unique_ptr<CAppCogoHost> g_host;

} // namespace

void InstallCogoHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppCogoHost>(app);
    setCogoHost(g_host.get());
    InstallInverseToolbar();
    InstallAreaToolbar();
    StkManager::SetCurveEditorShower([] {
        CCurveEditor* editor = cogoHost().CurveEditor();
        if (!editor)
            return;
        editor->ShowModeless(1);
        editor->SetCurve(nullptr, nullptr);
    });
}

void RemoveCogoHost()
{
    RemoveInverseToolbar();
    RemoveAreaToolbar();
    StkManager::SetCurveEditorShower(nullptr);
    if (g_host)
        g_host->DestroyCurveEditor();
    setCogoHost(nullptr);
    g_host.reset();
}
