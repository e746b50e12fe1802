/*
 * Runs the scan page. WindowProc turns clicks on the three scan buttons into OnStart, OnAbort and
 * OnPause, which command the scan driver and then call UpdateControls. The page keeps no scan
 * state of its own: UpdateControls reads it from the driver, sets the status text and buttons from
 * it and closes the page once the scan is complete. The progress observer has this page as its
 * window and stays attached to the subject from OnInitDialog to DestroyWindow.
 */
#include "onboard/scan/wizard/ScanControlDlg.h"

#include <QDateTime>
#include <QLabel>

#include "onboard/scan/ScanDriver.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Subject.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// Null when the application, its T2 or the driver is absent. The page then shows as idle with an
// empty status, and Start does nothing.
CScanDriver* scanDriver()
{
    CQVBaseApp* app = DlgBaseApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 ? t2->GetScanDriver() : nullptr;
}

void enable(CWnd* w, bool on)
{
    if (w)
        w->EnableWindow(on ? TRUE : FALSE);
}

} // namespace

// The driver is looked up once, here; one that appears later is not seen by this page.
CScanControlDlg::CScanControlDlg(CSubject* scanSubject, CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_driver(scanDriver()), m_observer(std::make_unique<CScanProgressObserver>()),
      m_subject(scanSubject)
{
}

CScanControlDlg::~CScanControlDlg()
{
    // The subject outlives the page; nothing may call into it afterwards.
    if (m_subject)
        m_subject->RemoveAll();
    m_observer->SetWindow(nullptr);
}

void CScanControlDlg::SetParameters(CScanParameters* record)
{
    // The record is not owned. It must stay valid while the page is open, since UpdateControls
    // writes the end time into it.
    m_record = record;
    if (m_driver)
        m_driver->SetParameters(record);
}

BOOL CScanControlDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetLeftButton(QStringLiteral("Back"), ImageBack, ImageBackDisabled);
    SetRightButton(GetDefaultLeftButtonText(), ImageRight, ImageRightDisabled);
    CXGDialog::OnInitDialog();

    m_status.Create(this, CRect(), IdStatus);
    if (auto* l = qobject_cast<QLabel*>(m_status.GetWidget())) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_start.Initialize(this, IdStart, ImageStart, CLoadStr(TextStart));
    m_start.SetWindowText(CLoadStr(TextStart));
    m_start.SetDisabledIcon(ImageStartDisabled, 32);
    m_abort.Initialize(this, IdAbort, ImageAbort, CLoadStr(TextAbort));
    m_abort.SetWindowText(CLoadStr(TextAbort));
    m_abort.SetDisabledIcon(ImageAbortDisabled, 32);
    m_pause.Initialize(this, IdPause, ImagePause, CLoadStr(TextPause));
    m_pause.SetWindowText(CLoadStr(TextPause));
    m_pause.SetDisabledIcon(ImagePauseDisabled, 32);
    enable(GetRightButton(), false);

    // The window is set before attaching, so that the first notice already finds it, and after the
    // controls are made, since a refresh touches them.
    m_observer->SetWindow(this);
    if (m_subject)
        m_subject->Attach(m_observer.get());
    LayOut();
    UpdateControls();
    return TRUE;
}

BOOL CScanControlDlg::DestroyWindow()
{
    // A notice that comes after the page closed finds no window to refresh.
    if (m_subject)
        m_subject->Remove(m_observer.get());
    return CXGDialog::DestroyWindow();
}

void CScanControlDlg::LayOut()
{
    // A size message can come before OnInitDialog has made the controls; OnInitDialog lays them
    // out itself afterwards.
    if (!m_status.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(8);
    const int left = client.left + margin;
    const int width = client.Width() - 2 * margin;
    int y = client.top + GetHeaderHeight() + DlgScaleY(8);
    const int line = DlgScaleY(20);
    m_status.MoveWindow(left, y, width, line * 2);
    y += line * 2 + DlgScaleY(8);
    const int gap = DlgScaleX(6);
    // Three equal buttons with two gaps: a width of 300 and a gap of 6 give (300 - 12) / 3 = 96,
    // with the buttons at offsets 0, 102 and 204.
    const int buttonW = (width - 2 * gap) / 3;
    const int buttonH = DlgScaleY(56);
    m_start.MoveWindow(left, y, buttonW, buttonH);
    m_pause.MoveWindow(left + buttonW + gap, y, buttonW, buttonH);
    m_abort.MoveWindow(left + 2 * (buttonW + gap), y, buttonW, buttonH);
}

void CScanControlDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    LayOut();
}

void CScanControlDlg::UpdateControls()
{
    if (!IsCreated() || !m_status.IsCreated())
        return;
    QString text;
    if (m_driver)
        m_driver->GetStatusText(text);
    m_status.SetWindowText(text);
    const int state = m_driver ? m_driver->GetState() : CScanDriver::StateIdle;
    const bool idle = state == CScanDriver::StateIdle;
    const bool scanning = state == CScanDriver::StateScanning;
    const bool paused = state == CScanDriver::StatePaused;
    const bool complete = state == CScanDriver::StateComplete;
    // Idle allows Back and Start; scanning allows Pause and Abort; paused allows Start (as Resume)
    // and Abort; complete allows the right button only.
    enable(GetLeftButton(), idle);
    enable(GetRightButton(), complete);
    enable(&m_start, idle || paused);
    enable(&m_abort, scanning || paused);
    enable(&m_pause, scanning);
    // The caption is compared first, so that repeated refreshes do not set the same text again.
    // While scanning it keeps its last value.
    if (idle || paused) {
        const QString caption = CLoadStr(paused ? TextResume : TextStart);
        if (m_start.GetWindowText() != caption)
            m_start.SetWindowText(caption);
    }
    // The end time must be in the record before the dialog ends, because the wizard reads the
    // record once DoModal returns.
    if (complete) {
        if (m_record)
            m_record->SetEndTime(QDateTime::currentDateTime());
        Restore();
        EndDialog(ResultComplete);
    }
}

// Runs before each EndDialog of this page: completion, Back and the right button.
void CScanControlDlg::Restore()
{
    if (m_driver)
        m_driver->RestoreOrientation();
}

void CScanControlDlg::OnStart()
{
    if (!m_driver || !IsCreated())
        return;
    // One button serves start and resume, told apart by the driver's state. With any level result
    // but 1 the driver is left as it is.
    if (m_driver->CheckLevel() == 1) {
        if (m_driver->GetState() == CScanDriver::StatePaused)
            m_driver->ResumeScan();
        else
            m_driver->StartScan();
    }
    UpdateControls();
}

void CScanControlDlg::OnAbort()
{
    if (!m_driver || !IsCreated())
        return;
    m_driver->AbortScan();
    UpdateControls();
}

void CScanControlDlg::OnPause()
{
    if (!m_driver || !IsCreated())
        return;
    m_driver->PauseScan();
    UpdateControls();
}

// A disabled bottom button refuses its command too (Escape, a close
// request), so that a running or paused scan cannot be walked away from.
bool CScanControlDlg::CanLeave(CWnd* button) const
{
    // With no window or no button to ask, leaving is allowed.
    return !IsCreated() || !button || button->IsWindowEnabled();
}

void CScanControlDlg::OnOK()
{
    if (!CanLeave(GetLeftButton()))
        return;
    Restore();
    EndDialog(ResultBack);
}

// Tested against the right button, which is enabled only when the scan is complete, so an idle
// page is left with Back and not with Escape.
void CScanControlDlg::OnCancel()
{
    if (!CanLeave(GetRightButton()))
        return;
    Restore();
    EndDialog(ResultDone);
}

LRESULT CScanControlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdStart: OnStart(); return 0;
        case IdAbort: OnAbort(); return 0;
        case IdPause: OnPause(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
