/*
 * Runs a dialog that takes three unsigned lengths plus a direction flag for each and, on OK, turns
 * them into signed offsets in metres. While the dialog is open m_value holds absolute lengths and
 * the signs live in m_flags and m_userAtInstrument; OnOK merges them. Refresh writes the state to
 * the controls and records the texts in m_shown, which ReadEntry compares with the edits to see
 * what the user changed. Typed text must therefore be read before Refresh runs, or it is
 * overwritten.
 */
#include "measure/entry/DistOffsetDlg.h"

#include <algorithm>
#include <cmath>

#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/dialogs/DialogHost.h"

CDistOffsetDlg::CDistOffsetDlg(CWnd* pParent) : CEntryDialog(Template, pParent) {}

CDistOffsetDlg::~CDistOffsetDlg() = default;

BOOL CDistOffsetDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetLeftButton(CLoadStr(TextLeftButton), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QStringLiteral("measurement_mode_distance_offset.htm"));
    for (int i = 0; i < 3; ++i) {
        m_labels[i].Create(this, CRect(), IdLabel[i], CLoadStr(TextLabel[i]));
        m_edits[i].Create(this, CRect(), IdEdit[i]);
    }
    CEntryDialog::OnInitDialog();

    for (int i = 0; i < 3; ++i)
        m_direction[i].Initialize(this, IdDirection[i], 0, QString(), 0, 32, 1);
    m_atInstrument.Initialize(this, IdAtInstrument, 0, CLoadStr(TextAtInstrument), 1, 32, 1);
    m_atInstrument.SetWindowText(CLoadStr(TextAtInstrument));
    m_atTarget.Initialize(this, IdAtTarget, 0, CLoadStr(TextAtTarget), 1, 32, 1);
    m_atTarget.SetWindowText(CLoadStr(TextAtTarget));

    // Without a driver the instrument is taken as the user's place. Only the distances are cleared
    // here; m_flags keeps the directions of the previous run.
    const T2* driver = Driver();
    m_userAtInstrument = driver ? (driver->GetUserAtInstrument() ? 1 : 0) : 1;
    std::fill(std::begin(m_value), std::end(m_value), 0.0);
    for (CEditEx& e : m_edits)
        e.Init(CEditEx::StyleLimit256);
    Refresh();
    FocusEntry(m_edits[0]);
    return FALSE;
}

// The two place buttons are checked from one flag, so exactly one of them is shown as chosen.
void CDistOffsetDlg::Refresh()
{
    for (int i = 0; i < 3; ++i) {
        m_shown[i] = FormatMetres(m_value[i]);
        if (m_edits[i].IsCreated())
            m_edits[i].SetWindowText(m_shown[i]);
        m_direction[i].SetWindowText(CLoadStr(m_flags[i] ? TextOn[i] : TextOff[i]));
    }
    m_atInstrument.SetCheck(m_userAtInstrument ? 1 : 0, TRUE);
    m_atTarget.SetCheck(m_userAtInstrument ? 0 : 1, TRUE);
}

// The sign is dropped because the direction button carries it: typing -2 gives 2 and leaves the
// direction as it was. A text that cannot be read leaves 0 in m_value and returns false.
bool CDistOffsetDlg::ReadEntry(int index)
{
    const QString text = m_edits[index].GetWindowText();
    // Left as shown: keep the full value rather than the rounded text's.
    if (text == m_shown[index])
        return true;
    bool ok = false;
    const double value = RecallMetres(text, &ok);
    m_value[index] = std::fabs(value);
    return ok;
}

BOOL CDistOffsetDlg::OnCommand(UINT id)
{
    // The position of the id in IdDirection is also the index of its flag, so 1838 toggles
    // m_flags[1], the lateral direction.
    const UINT* direction = std::find(std::begin(IdDirection), std::end(IdDirection), id);
    if (direction != std::end(IdDirection))
        m_flags[direction - std::begin(IdDirection)] ^= 1;
    else if (id == IdAtInstrument || id == IdAtTarget)
        m_userAtInstrument = id == IdAtInstrument ? 1 : 0;
    else
        return CEntryDialog::OnCommand(id);
    // The typed distances stay as they are; only captions change.
    for (int i = 0; i < 3; ++i)
        if (m_edits[i].GetWindowText() != m_shown[i])
            ReadEntry(i);
    // Refresh rewrites all three edits from m_value, which is why changed texts were read just
    // before.
    Refresh();
    return TRUE;
}

LRESULT CDistOffsetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT* edit = std::find(std::begin(IdEdit), std::end(IdEdit), UINT(LOWORD(wParam)));
        // The focus can also move while the controls are being set up; entries are taken only once
        // the dialog is initialised.
        if (edit != std::end(IdEdit) && IsInitialised()) {
            ReadEntry(int(edit - std::begin(IdEdit)));
            Refresh();
        }
    }
    return CEntryDialog::WindowProc(message, wParam, lParam);
}

void CDistOffsetDlg::OnOK()
{
    // An entry still being typed counts as left; one that cannot be read
    // would otherwise move the point by 0 without the user knowing.
    for (int i = 0; i < 3; ++i) {
        // A refused entry keeps the dialog open with the focus in that field. No sign has been
        // applied yet, so the next OK starts again from absolute lengths.
        if (!ReadEntry(i)) {
            Refresh();
            FocusEntry(m_edits[i]);
            return;
        }
    }
    // This comes before the signs are applied, so the edits show absolute lengths and match
    // m_shown. A focus loss during closing then finds unchanged text and leaves the signed value
    // alone.
    Refresh();
    for (int i = 0; i < 3; ++i)
        if (!m_flags[i])
            m_value[i] = -m_value[i];
    // Directions given as seen from the target turn round.
    if (!m_userAtInstrument) {
        // Along 2 with flag 0 is -2 by now and becomes 2 for a user at the target; lateral 1 with
        // flag 1 becomes -1. Height does not depend on where the user stands, so m_value[2] keeps
        // its sign.
        m_value[0] = -m_value[0];
        m_value[1] = -m_value[1];
    }
    if (T2* driver = Driver()) {
        driver->SetUserAtInstrument(m_userAtInstrument);
        t2Services().SaveSettings();
    }
    CEntryDialog::OnOK();
}

BOOL CDistOffsetDlg::DestroyWindow()
{
    // The bar runs this object again: its controls must be made afresh
    // with the next window, not left on the old one until Qt deletes it.
    for (int i = 0; i < 3; ++i) {
        m_edits[i].DestroyWindow();
        m_labels[i].DestroyWindow();
        m_direction[i].DestroyWindow();
    }
    m_atInstrument.DestroyWindow();
    m_atTarget.DestroyWindow();
    // The next window's controls are created with empty rectangles and need placing at its first
    // paint.
    m_relayout = true;
    return CEntryDialog::DestroyWindow();
}

void CDistOffsetDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the answer does not depend on what that call does to
    // the layout state.
    const bool base = IsLayoutNeeded();
    CEntryDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CDistOffsetDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + DlgScaleY(6);

    // Label, entry, direction button per row.
    const int labelW = std::min(DlgScaleX(90), width / 3);
    const int buttonW = std::min(DlgScaleX(80), width / 4);
    // The edit takes what label, button and two gaps leave. With width 300, gap 4 and scaled
    // limits of 90 and 80, the label gets 90, the button 75 and the edit 127.
    const int editW = width - labelW - buttonW - 2 * gap;
    for (int i = 0; i < 3; ++i) {
        PlaceLabel(m_labels[i], left, top, labelW, row);
        m_edits[i].MoveWindow(left + labelW + gap, top, editW, row);
        m_direction[i].MoveWindow(left + labelW + editW + 2 * gap, top, buttonW, row);
        top += row + DlgScaleY(4);
    }
    top += DlgScaleY(4);
    const int half = (width - gap) / 2;
    m_atInstrument.MoveWindow(left, top, half, row);
    m_atTarget.MoveWindow(left + half + gap, top, half, row);
}
