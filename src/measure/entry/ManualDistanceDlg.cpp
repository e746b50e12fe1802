/*
 * Runs a modal entry for one distance in metres, taken either from the edit field or from a device
 * reading. OnInitDialog registers the dialog with the driver when the device can trigger itself; a
 * notice then reaches WindowProc, and a usable reading closes the dialog with OK. Typed text
 * passes through ReadEntry into m_distance, and ShowDistance writes it back while m_shown
 * remembers the text. StopListening has to run before the dialog goes away, because the driver is
 * given a pointer to this window.
 */
#include "measure/entry/ManualDistanceDlg.h"

#include "messages/RegisteredMessages.h"
#include "totalstation/T2.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <algorithm>
#include <cmath>

namespace {

// Instrument types whose device may send distances on its own.
bool mayTriggerItself(int instrumentType)
{
    return instrumentType == 2 || instrumentType == 256;
}

} // namespace

CManualDistanceDlg::CManualDistanceDlg(CWnd* pParent) : CEntryDialog(Template, pParent) {}

CManualDistanceDlg::~CManualDistanceDlg()
{
    StopListening();
}

BOOL CManualDistanceDlg::OnInitDialog()
{
    SetTitle(m_customTitle.isEmpty() ? CLoadStr(TextTitle) : m_customTitle);
    SetHelpPage(QStringLiteral("measurement_mode_manual_distance.htm"));
    m_label.Create(this, CRect(), IdLabel, CLoadStr(TextLabel));
    m_edit.Create(this, CRect(), IdEdit);
    CEntryDialog::OnInitDialog();

    m_slope.Initialize(this, IdSlope, 0, CLoadStr(TextSlope), 1, 32, 1);
    m_slope.SetWindowText(CLoadStr(TextSlope));
    m_horizontal.Initialize(this, IdHorizontal, 0, CLoadStr(TextHorizontal), 1, 32, 1);
    m_horizontal.SetWindowText(CLoadStr(TextHorizontal));

    CQVBaseApp* app = QVGetBaseApp();
    T2* driver = Driver();
    // m_listenedTo keeps this very driver, so the registration is later withdrawn from the object
    // it was made on, even if Driver() returns another one by then.
    if (driver && app && mayTriggerItself(app->GetInstrumentType()) && driver->IsDeviceTriggered(1)
        && driver->IsConnected()) {
        driver->SetLaserNoticeWindow(this);
        m_listenedTo = driver;
        m_listening = 1;
    }
    // Without the slope choice the kind drops to 0 here, whatever the caller set, so the hidden
    // button cannot stay the chosen one.
    m_slope.ShowWindow(m_offerSlope ? SW_SHOW : SW_HIDE);
    if (!m_offerSlope)
        m_kind = 0;
    m_slope.SetCheck(m_kind == 1 ? 1 : 0, TRUE);
    m_horizontal.SetCheck(m_kind == 1 ? 0 : 1, TRUE);
    // While listening, the field and m_shown both stay empty instead of showing the starting
    // distance.
    if (!m_listening) {
        ShowDistance();
        m_edit.Init(CEditEx::StyleLimit256);
    }
    FocusEntry(m_edit);
    return FALSE;
}

void CManualDistanceDlg::ShowDistance()
{
    m_shown = FormatMetres(m_distance);
    m_edit.SetWindowText(m_shown);
}

bool CManualDistanceDlg::ReadEntry()
{
    const QString text = m_edit.GetWindowText();
    // Text left as shown keeps m_distance with its full digits instead of reading back the
    // formatted text. An empty field is excluded, since m_shown is empty too while listening and
    // would pass as an unchanged entry.
    if (text == m_shown && !text.isEmpty())
        return true;
    bool ok = false;
    // Only the length counts; a sign typed by mistake does not turn the sight.
    m_distance = std::fabs(RecallMetres(text, &ok));
    return ok;
}

BOOL CManualDistanceDlg::OnCommand(UINT id)
{
    if (id != IdSlope && id != IdHorizontal)
        return CEntryDialog::OnCommand(id);
    m_kind = id == IdSlope ? 1 : 0;
    m_slope.SetCheck(m_kind, TRUE);
    m_horizontal.SetCheck(1 - m_kind, TRUE);
    return TRUE;
}

LRESULT CManualDistanceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == QvMessages().T2_Message) {
        OnInstrumentMessage(wParam);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IdEdit && IsInitialised()) {
        if (m_edit.GetWindowText() != m_shown) {
            ReadEntry();
            ShowDistance();
        }
    }
    return CEntryDialog::WindowProc(message, wParam, lParam);
}

void CManualDistanceDlg::OnInstrumentMessage(WPARAM wParam)
{
    // Other notices (errors, directions) leave the dialog waiting.
    if (wParam != 0 || !m_listening || !m_listenedTo)
        return;
    const double metres = JobToMetres(m_listenedTo->GetLaserReading().Distance);
    if (metres == NOVALUE || !std::isfinite(metres))
        return;
    // The reading has to be fetched before this call, which clears m_listenedTo.
    StopListening();
    m_distance = std::fabs(metres);
    ShowDistance();
    // The base OnOK is called directly: the reading is already in m_distance and needs no pass
    // through the entry check.
    CEntryDialog::OnOK();
}

void CManualDistanceDlg::StopListening()
{
    // Repeated calls do no harm: the first clears m_listenedTo, and later ones skip the driver.
    if (m_listenedTo)
        m_listenedTo->SetLaserNoticeWindow(nullptr);
    m_listenedTo = nullptr;
    m_listening = 0;
}

void CManualDistanceDlg::OnOK()
{
    // A distance of 0 would give the instrument bar a shot to the station.
    const bool read = ReadEntry();
    if (!read || m_distance <= 0.0) {
        // An unreadable text has had the entry routine's own message.
        if (read || m_edit.GetWindowText().trimmed().isEmpty()) {
            CPrompt prompt(GetTitle(), this, 4, 0);
            prompt.ShowMessage(CLoadStr(TextZero));
        }
        FocusEntry(m_edit);
        return;
    }
    ShowDistance();
    StopListening();
    CEntryDialog::OnOK();
}

void CManualDistanceDlg::OnCancel()
{
    StopListening();
    CEntryDialog::OnCancel();
}

BOOL CManualDistanceDlg::DestroyWindow()
{
    StopListening();
    return CEntryDialog::DestroyWindow();
}

void CManualDistanceDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CEntryDialog::OnPaint(dc);
    // m_relayout starts true, so the first paint places the controls, which were made with empty
    // rectangles.
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CManualDistanceDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + DlgScaleY(6);
    const int labelW = std::min(DlgScaleX(90), width / 3);
    PlaceLabel(m_label, left, top, labelW, row);
    m_edit.MoveWindow(left + labelW + gap, top, width - labelW - gap, row);
    top += row + DlgScaleY(8);
    const int half = (width - gap) / 2;
    m_slope.MoveWindow(left, top, half, row);
    // With a width of 208 and a gap of 8, half is 100: slope starts at left and horizontal at left
    // + 108. Without the slope button, horizontal moves to left.
    m_horizontal.MoveWindow(m_offerSlope ? left + half + gap : left, top, half, row);
}

int CManualDistanceDlg::RunHorizontal(const QString& title, CWnd* parent, double* metres)
{
    CManualDistanceDlg dlg(parent);
    dlg.SetCustomTitle(title);
    dlg.SetDistanceKind(0);
    dlg.SetOfferSlope(0);
    // The result is written on OK alone, so a cancel leaves the caller's value as it was.
    if (dlg.DoModal() != IDOK)
        return 0;
    *metres = dlg.GetDistance();
    return 1;
}
