/*
 * Turns typed angles and button presses into turns of the connected instrument. takeEdit reads an
 * edit's text into a value in decimal degrees, when the edit loses the focus or a typed command
 * starts, and showValues writes the values back in the job's unit and remembers the resulting
 * text. RunCommand refuses an unreadable angle, then drives the T2 object under its progress
 * window and reports a failure. The value, its bad flag and the remembered text belong together
 * for each edit, so a change to one has to keep the other two in step.
 */
#include "totalstation/config/T2SetAngleDlg.h"

#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum Text
{
    TextTurnTo = 25651,
    TextTurnBy = 25652,
    TextQuarterRight = 25653,
    TextQuarterLeft = 25654,
    TextTurning = 15790,
    TextProgressTurnTo = 15792,
    TextProgressTurnBy = 15793,
    TextProgressLeft = 15794,
    TextProgressRight = 15795,
    TextProgressFace = 15796,
    TextFailedTitle = 16126,
    TextHz = 92089,
    TextV = 92090,
    TextNotTurned = 92092,
};

constexpr int kOtherFaceImage = 2996;

// An empty edit counts as a neutral angle. With 45 typed for the horizontal and the vertical left
// empty, turning to goes to 45 and 90, the level sight, while turning by moves 45 and 0.
double orDefault(double value, double fallback)
{
    return value == NOVALUE ? fallback : value;
}

} // namespace

CT2SetAngleDlg::CT2SetAngleDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_hz(NOVALUE), m_v(NOVALUE) {}

CT2SetAngleDlg::~CT2SetAngleDlg() = default;

// Any id outside the first four cases yields the other-face button, so pass only the five command
// ids.
CBtn& CT2SetAngleDlg::Button(UINT id)
{
    switch (id) {
    case IdTurnTo: return m_turnTo;
    case IdTurnBy: return m_turnBy;
    case IdQuarterRight: return m_quarterRight;
    case IdQuarterLeft: return m_quarterLeft;
    default: return m_otherFace;
    }
}

BOOL CT2SetAngleDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("set_angle.htm"));
    m_hzEdit.Create(this, CRect(), IdHz);
    m_vEdit.Create(this, CRect(), IdV);
    m_hzLabel.Create(this, CRect(), IdHzLabel, CLoadStr(TextHz));
    m_vLabel.Create(this, CRect(), IdVLabel, CLoadStr(TextV));
    CXGDialog::OnInitDialog();
    m_t2 = programDriver();
    m_turnTo.Initialize(this, IdTurnTo, 0, CLoadStr(TextTurnTo), 0, 32, 1);
    m_turnBy.Initialize(this, IdTurnBy, 0, CLoadStr(TextTurnBy), 0, 32, 1);
    m_otherFace.Initialize(this, IdOtherFace, kOtherFaceImage, QString(), 0, 32, 1);
    m_quarterRight.Initialize(this, IdQuarterRight, 0, CLoadStr(TextQuarterRight), 0, 32, 1);
    m_quarterLeft.Initialize(this, IdQuarterLeft, 0, CLoadStr(TextQuarterLeft), 0, 32, 1);
    m_turnTo.SetWindowText(CLoadStr(TextTurnTo));
    m_turnBy.SetWindowText(CLoadStr(TextTurnBy));
    m_quarterRight.SetWindowText(CLoadStr(TextQuarterRight));
    m_quarterLeft.SetWindowText(CLoadStr(TextQuarterLeft));
    m_hzEdit.Init(CEditEx::StyleLimit256);
    m_vEdit.Init(CEditEx::StyleLimit256);
    // The dialog still opens without a usable instrument, but with its commands and edits
    // disabled. RunCommand itself tests only for a null driver.
    if (!m_t2 || !m_t2->IsConnected() || !m_t2->CanTurn()) {
        for (UINT id : {IdTurnTo, IdTurnBy, IdOtherFace, IdQuarterRight, IdQuarterLeft})
            Button(id).EnableWindow(FALSE);
        m_hzEdit.EnableWindow(FALSE);
        m_vEdit.EnableWindow(FALSE);
    }
    showValues();
    return TRUE;
}

BOOL CT2SetAngleDlg::DestroyWindow()
{
    m_turnTo.Clear();
    m_turnBy.Clear();
    return CXGDialog::DestroyWindow();
}

void CT2SetAngleDlg::showValues()
{
    CSurveyUtilityBase* u = T2PageUnits();
    const auto show = [u](CEditEx& edit, double value, bool bad, QString& shown) {
        // An unreadable text stays as typed, to be corrected.
        if (!bad)
            edit.SetWindowText(value == NOVALUE || !u ? QString() : u->FormatAngle(value, 0, UA_DecDeg, UA_Job, -1));
        // Read back from the control, so that takeEdit compares with exactly what the edit holds.
        // An unreadable text is remembered too: a later button press finds it unchanged, and its
        // bad flag stands until the text is edited or the edit loses the focus.
        shown = edit.GetWindowText();
    };
    show(m_hzEdit, m_hz, m_hzBad, m_hzShown);
    show(m_vEdit, m_v, m_vBad, m_vShown);
}

void CT2SetAngleDlg::OnEditKillFocus(UINT id)
{
    takeEdit(id, 1);
    showValues();
}

// Sets the value, to NOVALUE for an empty text, or sets the bad flag and leaves the older value in
// place. The flag therefore has to be checked before the value is used for a turn.
void CT2SetAngleDlg::takeEdit(UINT id, int showMessage)
{
    CEditEx& edit = id == IdHz ? m_hzEdit : m_vEdit;
    double& value = id == IdHz ? m_hz : m_v;
    bool& bad = id == IdHz ? m_hzBad : m_vBad;
    const QString shown = id == IdHz ? m_hzShown : m_vShown;
    // The shown text is the value rounded for display: reading it back
    // would lose what was typed.
    if (!showMessage && edit.GetWindowText() == shown)
        return;
    const QString text = edit.GetWindowText().trimmed();
    bad = false;
    if (text.isEmpty()) {
        value = NOVALUE;
        return;
    }
    // Stays false without a units object, so the text is then flagged as unreadable.
    bool ok = false;
    double degrees = 0.0;
    if (CSurveyUtilityBase* u = T2PageUnits())
        degrees = u->RecallDirection(text, UA_Job, UA_DecDeg, showMessage, nullptr, 0, 0, 0, &ok);
    // An angle that cannot be read turns nothing: taking it as 0 would
    // send the instrument somewhere nobody asked for.
    if (ok)
        value = degrees;
    else
        bad = true;
}

// The reading at a button press is silent, so the bad text is read once more with messages on,
// just to tell the user; its result is dropped. The horizontal angle is checked first, and the
// first bad edit ends the search.
bool CT2SetAngleDlg::refuseUnreadable()
{
    CSurveyUtilityBase* u = T2PageUnits();
    for (UINT id : {IdHz, IdV}) {
        if (!IsUnreadable(id))
            continue;
        CEditEx& edit = id == IdHz ? m_hzEdit : m_vEdit;
        bool ok = false;
        if (u)
            u->RecallDirection(edit.GetWindowText().trimmed(), UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0, &ok);
        return true;
    }
    return false;
}

int CT2SetAngleDlg::RunCommand(UINT id)
{
    if (!m_t2)
        return 0;
    if (id == IdTurnTo || id == IdTurnBy) {
        // A button can be pressed with the edit still holding the focus: the
        // turn goes by what the edits show now, never by an older angle.
        takeEdit(IdHz, 0);
        takeEdit(IdV, 0);
        if (refuseUnreadable())
            return 0;
        showValues();
    }
    // Choosing the title also rejects an unknown id before the driver's error or the progress
    // window is touched.
    int title = 0;
    switch (id) {
    case IdTurnTo: title = TextProgressTurnTo; break;
    case IdTurnBy: title = TextProgressTurnBy; break;
    case IdQuarterRight: title = TextProgressRight; break;
    case IdQuarterLeft: title = TextProgressLeft; break;
    case IdOtherFace: title = TextProgressFace; break;
    default: return 0;
    }
    // Paints the rewritten edits before the turn keeps this thread busy.
    if (id == IdTurnTo || id == IdTurnBy)
        UpdateWindow();
    // A turn that fails without an instrument error of its own must not
    // show an older one.
    m_t2->SetLastError(0, 0);
    // With Cancel: the angle reads of a turn by and of the other face wait
    // in it, and a silent instrument must not hold the screen.
    CProgressWnd* progress = m_t2->ShowProgress(1, 4, CLoadStr(title), CLoadStr(TextTurning));
    int status = 0;
    int turned = 0;
    // Becomes false only when the other-face command gets no complete direction from its
    // measurement. No turn is then tried, and the message below is left out.
    bool measured = true;
    switch (id) {
    case IdTurnTo: turned = m_t2->TurnTo(orDefault(m_hz, 0.0), orDefault(m_v, 90.0), 1, progress, &status); break;
    case IdTurnBy:
        turned = m_t2->TurnRelative(orDefault(m_hz, 0.0), orDefault(m_v, 0.0), 1, progress, &status);
        break;
    case IdQuarterRight: turned = m_t2->TurnRelative(90.0, 0.0, 1, progress, &status); break;
    case IdQuarterLeft: turned = m_t2->TurnRelative(-90.0, 0.0, 1, progress, &status); break;
    case IdOtherFace: {
        Shot shot;
        measured = m_t2->Measure(&shot, 2, progress) == 1 && shot.GetHA() != NOVALUE && shot.GetZA() != NOVALUE;
        // The same target seen in the other face: a direction of 30 with a zenith angle of 80
        // becomes 210 and 280. The sum is not reduced here, so 200 is passed on as 380.
        if (measured)
            turned = m_t2->TurnTo(shot.GetHA() + 180.0, 360.0 - shot.GetZA(), 1, progress, &status);
        break;
    }
    default: break;
    }
    m_t2->HideProgress();
    // The user's own Cancel needs no message.
    const bool cancelled = progress && progress->Cancelled();
    // The driver's own error goes first, and the general text follows only when there was none to
    // show. This relies on the error having been cleared before the turn.
    if (turned != 1 && measured && !cancelled && !m_t2->ShowLastError(0, CLoadStr(TextFailedTitle)))
        CPrompt(CLoadStr(TextFailedTitle), this, 4).ShowMessage(CLoadStr(TextNotTurned));
    return turned == 1 ? 1 : 0;
}

LRESULT CT2SetAngleDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == EN_KILLFOCUS && (id == IdHz || id == IdV)) {
            OnEditKillFocus(id);
            return 0;
        }
        // Code 0 is accepted beside a click, so a command sent without a control's notification
        // code works too.
        if ((code == BN_CLICKED || code == 0)
            && (id == IdTurnTo || id == IdTurnBy || id == IdQuarterRight || id == IdQuarterLeft || id == IdOtherFace)) {
            RunCommand(id);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2SetAngleDlg::OnPaint(CDC& dc)
{
    // Taken before the base class paints, so the decision does not depend on what that does to the
    // flag.
    const bool needed = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (needed)
        layOut();
}

void CT2SetAngleDlg::layOut()
{
    const CRect client = GetClientRect();
    const int left = client.left + DlgScaleX(8), right = client.right - DlgScaleX(8);
    const int endW = (right - left) / 3;
    int y = LayOutT2PageRows(*this, client.top + GetHeaderHeight() + DlgScaleY(6),
                             {{&m_hzLabel, &m_hzEdit, &m_turnTo, endW}, {&m_vLabel, &m_vEdit, &m_turnBy, endW}});
    // The quarter turns and the other face in one row below.
    y += DlgScaleY(6);
    const int gap = DlgScaleX(4);
    // Three equal widths with two gaps. With unscaled units and a client 320 wide, left is 8,
    // right 312 and w is 296 / 3 = 98; the buttons start at 8, 110 and 212, and the division
    // leaves 2 units over at the right.
    const int w = (right - left - 2 * gap) / 3;
    const int h = DlgScaleY(40);
    m_quarterLeft.MoveWindow(left, y, w, h);
    m_otherFace.MoveWindow(left + w + gap, y, w, h);
    m_quarterRight.MoveWindow(left + 2 * (w + gap), y, w, h);
}

int RunT2SetAngleDialog(CWnd* parent)
{
    CT2SetAngleDlg dlg(parent);
    return dlg.DoModal();
}
