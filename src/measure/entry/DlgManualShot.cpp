/*
 * Lets the user type two angles and, in AnglesAndDistance mode, a distance, and shares the
 * accepted values between all instances through one mutex-guarded record. OnInitDialog proposes
 * that record, ShowValues formats it into the edits, and ReadEntry takes back only texts that
 * differ from what was shown. OnOK reads the fields still open, stores the result as the next
 * proposal and closes. The mode must be set before the window opens, because OnInitDialog uses it
 * to prepare the distance field.
 */
#include "measure/entry/DlgManualShot.h"

#include "platform/mfc/DynamicCreate.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Kept for the program's run only, never saved.
struct LastShot
{
    // Held for reading and writing alike, so the three numbers a caller gets belong to the same
    // shot.
    std::mutex lock;
    double ha = 0.0, za = 0.0, sd = 0.0;
};

LastShot& lastShot()
{
    static LastShot last;
    return last;
}

// A NaN differs from NOVALUE and would pass the first test alone; isfinite rejects it, and
// infinities too.
bool isSet(double v)
{
    return v != NOVALUE && std::isfinite(v);
}

} // namespace

CDlgManualShot::CDlgManualShot(CWnd* pParent) : CEntryDialog(Template, pParent) {}

CDlgManualShot::~CDlgManualShot() = default;

CWnd* CDlgManualShot::CreateObject()
{
    // The new dialog has no parent and starts in AnglesAndDistance; a caller wanting angles only
    // calls SetMode before opening it.
    return new CDlgManualShot();
}

void CDlgManualShot::RegisterClass()
{
    RegisterDynamicClass(QStringLiteral("CDlgManualShot"), &CDlgManualShot::CreateObject);
}

// All or nothing: one unset value leaves the earlier shot untouched, so old and new numbers never
// mix.
void CDlgManualShot::RememberLastShot(double ha, double za, double sd)
{
    if (!isSet(ha) || !isSet(za) || !isSet(sd))
        return;
    LastShot& last = lastShot();
    std::lock_guard<std::mutex> guard(last.lock);
    last.ha = ha;
    last.za = za;
    last.sd = sd;
}

// The three pointers are written without a check and must not be null. Before any shot, or after
// ForgetLastShot, the result is three zeros.
void CDlgManualShot::GetLastShot(double* ha, double* za, double* sd)
{
    LastShot& last = lastShot();
    std::lock_guard<std::mutex> guard(last.lock);
    *ha = last.ha;
    *za = last.za;
    *sd = last.sd;
}

void CDlgManualShot::ForgetLastShot()
{
    LastShot& last = lastShot();
    std::lock_guard<std::mutex> guard(last.lock);
    last.ha = last.za = last.sd = 0.0;
}

BOOL CDlgManualShot::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("measurement_mode_manual_entry.htm"));
    for (int i = 0; i < 3; ++i) {
        m_labels[i].Create(this, CRect(), IdLabel[i], CLoadStr(TextLabel[i]));
        m_edits[i].Create(this, CRect(), IdEdit[i]);
    }
    CEntryDialog::OnInitDialog();

    // A zenith angle of 0 from an empty record is replaced by 90 below, while the horizontal angle
    // stays 0.
    GetLastShot(&m_value[0], &m_value[1], &m_value[2]);
    // An angles-only entry must not carry over the distance of an earlier shot, so GetDistance
    // returns NOVALUE for it.
    if (m_mode == AnglesOnly)
        m_value[2] = NOVALUE;
    // A horizontal sight is the likelier proposal than the zenith.
    if (!isSet(m_value[1]) || std::fabs(m_value[1]) < 1e-6)
        m_value[1] = 90.0;
    m_edits[2].EnableWindow(m_mode == AnglesAndDistance);
    for (CEditEx& e : m_edits) {
        e.Init(CEditEx::StyleLimit256);
        e.LimitText(MaxText);
    }
    ShowValues();
    FocusEntry(m_edits[0]);
    return FALSE;
}

// m_shown has to be set together with the edits, since ReadEntry takes any difference between them
// as user input.
void CDlgManualShot::ShowValues()
{
    m_shown[0] = FormatDegrees(m_value[0]);
    m_shown[1] = FormatDegrees(m_value[1]);
    m_shown[2] = m_mode == AnglesAndDistance ? FormatMetres(m_value[2]) : QString();
    for (int i = 0; i < 3; ++i)
        m_edits[i].SetWindowText(m_shown[i]);
}

void CDlgManualShot::ReadEntry(int index)
{
    const QString text = m_edits[index].GetWindowText();
    // Parsing the displayed text again would replace the full value by its rounded form each time
    // the focus passes through the field.
    if (text == m_shown[index])
        return;
    bool ok = false;
    m_value[index] = index == 2 ? RecallMetres(text, &ok) : RecallDegrees(text, &ok);
}

LRESULT CDlgManualShot::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        const UINT* edit = std::find(std::begin(IdEdit), std::end(IdEdit), UINT(LOWORD(wParam)));
        if (edit != std::end(IdEdit)) {
            ReadEntry(int(edit - std::begin(IdEdit)));
            // Shows the entry in the standard format as soon as the field is left.
            ShowValues();
        }
    }
    return CEntryDialog::WindowProc(message, wParam, lParam);
}

void CDlgManualShot::OnOK()
{
    // A field still being typed counts as left.
    for (int i = 0; i < 3; ++i)
        if (i < 2 || m_mode == AnglesAndDistance)
            ReadEntry(i);
    ShowValues();
    // Whatever the values are: the distance of an angles-only entry too.
    LastShot& last = lastShot();
    {
        // Written directly because RememberLastShot would refuse the NOVALUE distance of an
        // angles-only entry. A later dialog with distance then proposes the angles and an empty
        // distance. The block ends the lock before the base class closes the dialog.
        std::lock_guard<std::mutex> guard(last.lock);
        last.ha = m_value[0];
        last.za = m_value[1];
        last.sd = m_value[2];
    }
    CEntryDialog::OnOK();
}

void CDlgManualShot::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CEntryDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CDlgManualShot::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + DlgScaleY(6);
    // With width 250 and a scaled limit of 110, the label gets 100; at a gap of 4 the edit gets
    // 146.
    const int labelW = std::min(DlgScaleX(110), width * 2 / 5);
    for (int i = 0; i < 3; ++i) {
        PlaceLabel(m_labels[i], left, top, labelW, row);
        m_edits[i].MoveWindow(left + labelW + gap, top, width - labelW - gap, row);
        top += row + DlgScaleY(4);
    }
}
