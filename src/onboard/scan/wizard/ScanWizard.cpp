/*
 * Drives the scan wizard as a small state machine: each page runs modally and its result picks the
 * next one, forwards or back. The pages edit one working copy of the host's record, and the
 * control page also hands that copy to the scan driver. After the loop a complete scan is written
 * to the raw file and the completion page shown; then the driver is detached and the copy goes
 * back to the host.
 */
#include "onboard/scan/wizard/ScanWizard.h"

#include <memory>

#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/ScanRawRecords.h"
#include "onboard/scan/ScanWizardHost.h"
#include "onboard/scan/dialogs/ScanExtentsDlg.h"
#include "onboard/scan/dialogs/ScanManualDlg.h"
#include "onboard/scan/dialogs/ScanSettingsDlg.h"
#include "onboard/scan/wizard/ScanCompleteDlg.h"
#include "onboard/scan/wizard/ScanControlDlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextBoxTitle = 93629;
constexpr int TextNotRecorded = 93630;

// The loop runs while the page is 0 to 2, so PageFinished and PageLeft both end it.
enum Page { PageSettings = 0, PageArea = 1, PageControl = 2, PageFinished = 3, PageLeft = -1 };

void tell(const QString& text)
{
    CPrompt(CLoadStr(TextBoxTitle)).ShowMessage(text);
}

} // namespace

namespace onboard {

void RunScanWizardPages(CScanWizardHost& host)
{
    CScanParameters* record = host.GetScanParameters();
    if (!record)
        return;
    // Declared before the pages, so it is destroyed after them; they hold plain pointers to it.
    auto copy = std::make_unique<CScanParameters>(*record);
    CScanSettingsDlg settings;
    CScanExtentsDlg extents;
    CScanManualDlg manual;
    CScanControlDlg control(host.GetScanSubject());

    int page = PageSettings;
    // Set once the driver has been given this copy. Until then a complete state in the driver says
    // nothing about it.
    bool controlled = false;
    while (page >= PageSettings && page < PageFinished) {
        switch (page) {
        case PageSettings:
            settings.SetParameters(copy.get(), 0);
            page = settings.DoModal() == CScanSettingsDlg::ResultLeave ? PageLeft : PageArea;
            break;
        case PageArea: {
            // The type may have changed on the settings page since last time.
            int result = 0;
            if (copy->GetScanType() == CScanParameters::TypePartialDome) {
                manual.SetParameters(copy.get());
                result = manual.DoModal();
            } else {
                extents.SetParameters(copy.get());
                result = extents.DoModal();
            }
            // Both area pages are judged by the extents page's value, so the manual page must
            // return the same number for Back.
            page = result == CScanExtentsDlg::ResultBack ? PageSettings : PageControl;
            break;
        }
        default:
            control.SetParameters(copy.get());
            controlled = true;
            // Completion and the right button both lead on; IsScanComplete tells them apart below.
            page = control.DoModal() == CScanControlDlg::ResultBack ? PageArea : PageFinished;
            break;
        }
    }

    CScanDriver* driver = control.GetDriver();
    // The instrument finished but its file name has not come: asked once
    // more, a scan without a name cannot be recorded and the user must know.
    if (controlled && driver && driver->GetState() == CScanDriver::StateComplete && !copy->IsScanComplete()) {
        QString ignored;
        driver->GetStatusText(ignored);
        if (!copy->IsScanComplete())
            tell(CLoadStr(TextNotRecorded));
    }
    if (copy->IsScanComplete()) {
        QString error;
        CTDSRaw* raw = host.GetRawFile();
        if (!raw)
            error = CLoadStr(93081);
        else if (WriteScanDefinition(*raw, *copy, &error) != 1 && error.isEmpty())
            error = CLoadStr(TextNotRecorded);
        // A failed recording is reported but does not stop the completion page, so the export is
        // still offered.
        if (!error.isEmpty())
            tell(error);
        QString text;
        // A result of 1 means the text is the scan's file name; otherwise it is shown to the user
        // as a message.
        if (driver && driver->GetStatusText(text) == 1) {
            CScanCompleteDlg done;
            done.Init(host.GetProjectFolder(), text);
            done.SetExporter([&host](const QString& path) { return host.ExportLandXml(path); });
            done.DoModal();
        } else {
            tell(text);
        }
    }
    // The reader thread writes into the attached record: it lets go first.
    if (driver)
        driver->SetParameters(nullptr);
    // Reached also when the user leaves from the settings page, so changes made there are kept.
    copy->ResetResult();
    *record = *copy;
}

void InstallScanWizard()
{
    SetScanWizardRunner(RunScanWizardPages);
}

} // namespace onboard
