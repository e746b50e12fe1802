/*
 * Lets the group-code module reach the running program without knowing it: a single adapter turns
 * the module's requests into calls on the application, the open project, the main frame or a bar.
 * The adapter keeps only the application pointer and looks the rest up on each call, so a project
 * opened later is seen at once. InstallGroupCodeHost makes the adapter, registers it and then the
 * toolbar; RemoveGroupCodeHost undoes this in reverse.
 */
#include "app/AppGroupCodeHost.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/QuorvexView.h"
#include "gnss/core/G2.h"
#include "linework/groupcodes/GroupCodeHost.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "measure/offsets/OffsetsDlg.h"
#include "setup/bars/TopoToolbar1.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/DialogHost.h"

namespace {

class CAppGroupCodeHost : public GroupCodeHost
{
public:
    explicit CAppGroupCodeHost(CQuorvexApp* app) : m_app(app) {}

    CGroupCodeEngine* engine() override { return m_app->GetGroupCodeEngine(); }
    // Unlike engine(), which asks the application, this one belongs to the open project, so it is
    // null while no document is open.
    CGroupCodeEngine* projectEngine() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetGroupCodeEngine() : nullptr;
    }
    int saveProjectIni() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc && doc->SaveProjectIni() ? 1 : 0;
    }
    // Folder and name are joined with nothing between them, so the folder text must end in its own
    // separator. Only the last suffix is cut: "site.v2.job" becomes "site.v2". Without a project
    // the path is empty.
    QString projectPath() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetProjectFolder() + QFileInfo(doc->GetProjectName()).completeBaseName() : QString();
    }
    CFigures* figures() override { return m_app->GetFigures(); }
    int lineMode() override { return m_app->LineMode; }
    void setLineMode(int mode) override { m_app->SetLineMode(mode); }
    QString topoCode() override
    {
        auto* bar = topoBar();
        return bar ? bar->GetCode() : m_app->GetCurrentCode();
    }
    // Writes to the bar alone; without a topo bar the code is dropped, while topoCode() then reads
    // the application's current code.
    void setTopoCode(const QString& code) override
    {
        if (auto* bar = topoBar())
            bar->SetCode(code);
    }
    void restoreInstrumentMode() override
    {
        if (CT2DialogBar* bar = CT2DialogBar::GetInstance())
            bar->RestoreMode();
    }
    int receiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    COffsets* offsets() override { return m_app->GetOffsets(); }
    // 0 stands for a cancelled dialog as well as for a missing offsets object.
    int runOffsetsDialog(int gnss) override
    {
        COffsets* offsets = m_app->GetOffsets();
        if (!offsets)
            return 0;
        auto run = [offsets](COffsetsDlgBase& dlg) {
            dlg.SetOffsets(offsets);
            return dlg.DoModal() == IDOK ? 1 : 0;
        };
        if (gnss) {
            COffsetsGNSSDlg dlg(m_app->GetMainFrame());
            return run(dlg);
        }
        COffsetsTSDlg dlg(m_app->GetMainFrame());
        return run(dlg);
    }
    int translateAutomapCode(QString& code) override { return m_app->TranslateAutomapCode(code); }
    AutomapCollectionQV* automap() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetAutomapCollection() : nullptr;
    }
    void leaveGroupCodeMode() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowGroupCodeToolbar(0);
    }
    void showMainMenu() override { m_app->GoMenuHome(); }
    CWnd* frame() override { return m_app->GetMainFrame(); }
    CWnd* codePanel() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame ? frame->GetGroupCodePanel() : nullptr;
    }
    void showCodePanel(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowGroupCodePanel(on);
    }
    CRect mapViewRect() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        CQuorvexView* view = frame ? frame->GetView() : nullptr;
        QWidget* viewWidget = view ? view->GetWidget() : nullptr;
        QWidget* frameWidget = frame->GetWidget();
        if (!viewWidget || !frameWidget)
            return CRect();
        // Goes through screen coordinates because the view need not be a direct child of the
        // frame. A view 800 by 600 at (0, 40) in the frame gives the rectangle 0, 40, 800, 640.
        const QPoint tl = frameWidget->mapFromGlobal(viewWidget->mapToGlobal(QPoint(0, 0)));
        return CRect(tl.x(), tl.y(), tl.x() + viewWidget->width(), tl.y() + viewWidget->height());
    }
    int isFullScreen() override { return GetDialogHost().IsFullScreenMode(); }

private:
    CTopoToolbar1* topoBar() const { return dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar()); }

    CQuorvexApp* m_app;
};

// Owns the adapter; the module is handed only the raw pointer.
std::unique_ptr<CAppGroupCodeHost> g_host;

} // namespace

void InstallGroupCodeHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppGroupCodeHost>(app);
    setGroupCodeHost(g_host.get());
    InstallGroupCodeToolbar();
}

void RemoveGroupCodeHost()
{
    // The toolbar goes first, while the host is still registered; the pointer is cleared before
    // the object it names is destroyed.
    RemoveGroupCodeToolbar();
    setGroupCodeHost(nullptr);
    g_host.reset();
}
