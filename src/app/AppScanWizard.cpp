// The scan command: the program's side of the scan wizard, which the
// instrument-mounted builds install.
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "onboard/scan/ScanWizardHost.h"

namespace {

// Answers the scan wizard's requests from the application, its open project document and its main
// window, giving null where the document or the window does not exist.
class AppScanWizardHost : public CScanWizardHost
{
public:
    explicit AppScanWizardHost(CQuorvexApp* app) : m_app(app) {}

    CScanParameters* GetScanParameters() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetScanParameters() : nullptr;
    }
    CTDSRaw* GetRawFile() override { return m_app->GetRawFile(); }
    QString GetProjectFolder() override { return m_app->GetProjectFolder(); }
    CSubject* GetScanSubject() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame ? frame->GetScanSubject() : nullptr;
    }
    int ExportLandXml(const QString& path) override { return m_app->WriteLandXml(path); }

private:
    CQuorvexApp* m_app;
};

} // namespace

void CQuorvexApp::RunScanWizard()
{
    if (!GetProjDoc())
        return;
    // The host sits on the stack and holds a bare pointer to the application, so a reference to it
    // must not be kept after this call returns.
    AppScanWizardHost host(this);
    onboard::RunScanWizard(host);
}
