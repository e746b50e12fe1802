/*
 * Edits three default target heights and one offset flag that belong to the driver. OnInitDialog
 * loads the heights in metres and shows them in the job's unit; leaving a field reads all three
 * back and rewrites the readable ones in the standard format. OnOK reads the texts afresh and
 * passes them to the driver after the last one has been accepted. The id, label, text, height and
 * validity arrays share one index, the Field enum, so their order must match.
 */
#include "totalstation/config/TargetHeightDefaults.h"

#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/TargetDialogs.h"
#include "ui/dialogs/DialogHost.h"

#include <algorithm>

namespace {

// The order follows Field: entry 0 is Prism, 1 Reflectorless, 2 Temp. A change here needs the same
// change in the two tables below.
constexpr UINT kEditIds[3] = {CTargetHeightDefaults::IdPrism, CTargetHeightDefaults::IdReflectorless,
                              CTargetHeightDefaults::IdTemp};
constexpr UINT kLabelIds[3] = {CTargetHeightDefaults::IdPrismLabel, CTargetHeightDefaults::IdReflectorlessLabel,
                               CTargetHeightDefaults::IdTempLabel};
constexpr int kLabelTexts[3] = {CTargetHeightDefaults::TextPrismLabel, CTargetHeightDefaults::TextReflectorlessLabel,
                                CTargetHeightDefaults::TextTempLabel};

bool instrumentFamily(int family)
{
    // Families 5 and 6 fall outside, as does 0, which TargetFamily returns without a driver.
    return family >= 1 && family <= 4;
}

} // namespace

CTargetHeightDefaults::CTargetHeightDefaults(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CTargetHeightDefaults::~CTargetHeightDefaults() = default;

BOOL CTargetHeightDefaults::OnInitDialog()
{
    T2* driver = targetdlg::Driver();
    const int family = targetdlg::TargetFamily();
    const bool laser = driver && driver->IsLaserDevice();
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(instrumentFamily(family) ? QStringLiteral("Screen-Default-Settings-TVN.htm")
                                         : QStringLiteral("Screen-Default-Settings.htm"));
    for (int i = 0; i < 3; ++i) {
        m_labels[i].Create(this, CRect(), kLabelIds[i], CLoadStr(kLabelTexts[i]));
        m_edits[i].Create(this, CRect(), kEditIds[i]);
    }
    m_applyBox.Create(this, CRect(), IdApplyOffset);
    m_applyBox.SetWindowText(CLoadStr(TextApplyOffset));
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edits)
        e.Init(CEditEx::StyleLimit256);

    // The box shows the profile's own setting; where it is hidden OK leaves
    // that setting alone rather than clearing it.
    m_boxShown = (instrumentFamily(family) || laser) ? 0 : 1;
    m_applyOffset = driver ? driver->GetApplyPrismOffset() : 0;
    m_applyBox.SetCheck(m_applyOffset ? 1 : 0);
    m_applyBox.ShowWindow(m_boxShown ? SW_SHOW : SW_HIDE);

    if (driver) {
        m_heights[Prism] = driver->GetDefaultPrismHeight();
        m_heights[Reflectorless] = driver->GetDefaultReflectorlessHeight();
        m_heights[Temp] = driver->GetDefaultTempHeight();
    }
    // m_valid starts as 1 for the three fields, so this first call writes them all; without a
    // driver they show zero heights.
    FormatHeights();
    // A laser device leaves the prism height visible but not editable. OnOK still reads that field
    // and hands its value back.
    if (laser)
        m_edits[Prism].EnableWindow(FALSE);
    return TRUE;
}

void CTargetHeightDefaults::FormatHeights()
{
    // A field marked invalid keeps its typed text in m_texts, so the second loop writes back what
    // the user entered instead of the last good height.
    for (int i = 0; i < 3; ++i)
        if (m_valid[i])
            m_texts[i] = targetdlg::FormatHeight(m_heights[i]);
    for (int i = 0; i < 3; ++i)
        m_edits[i].SetWindowText(m_texts[i]);
}

void CTargetHeightDefaults::LeaveField(int field)
{
    for (int i = 0; i < 3; ++i)
        m_texts[i] = m_edits[i].GetWindowText();
    // Every field is read, not only the one left: reformatting would
    // otherwise put a stale value over a text typed and not yet left. A text
    // that cannot be read stays as typed; OK reports it.
    (void)field;
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        // No error string is asked for, so leaving a field shows no message. Without the unit
        // service "1.5" is read as 1.5 and comes back as "1.500", while "abc" sets m_valid to 0
        // and stays.
        m_valid[i] = targetdlg::RecallHeight(m_texts[i], &value, nullptr) ? 1 : 0;
        if (m_valid[i])
            m_heights[i] = value;
    }
    FormatHeights();
}

LRESULT CTargetHeightDefaults::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus changes before the dialog is initialised are passed on without reading the fields. The
    // base class gets the message in either case.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        for (int i = 0; i < 3; ++i)
            if (LOWORD(wParam) == kEditIds[i])
                LeaveField(i);
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTargetHeightDefaults::OnOK()
{
    // The values are collected here first and the driver is set after the loop, so a refusal at
    // the third field leaves the driver's earlier heights untouched. The source is the text on
    // screen, not m_heights, so a field still being typed in counts too.
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        m_texts[i] = m_edits[i].GetWindowText();
        QString reason;
        if (!targetdlg::RecallHeight(m_texts[i], &values[i], &reason)) {
            targetdlg::RefuseEntry(CLoadStr(TextPrismError), reason, m_edits[i]);
            return;
        }
    }
    T2* driver = targetdlg::Driver();
    if (driver) {
        driver->SetDefaultPrismHeight(values[Prism]);
        driver->SetDefaultReflectorlessHeight(values[Reflectorless]);
        driver->SetDefaultTempHeight(values[Temp]);
        if (m_boxShown)
            driver->SetApplyPrismOffset(m_applyBox.GetCheck() ? 1 : 0);
    }
    CXGDialog::OnOK();
}

void CTargetHeightDefaults::OnPaint(CDC& dc)
{
    // The flag is read before the base class paints, so Layout runs in this same paint whatever
    // that call does to the flag.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        Layout();
}

void CTargetHeightDefaults::Layout()
{
    CRect area = GetClientRect();
    LayoutControls(area);
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int left = area.left + gap;
    const int width = area.Width() - 2 * gap;
    // The label takes at most half the width. At a scale of 1 and an area 320 wide, width is 312,
    // the label gets min(160, 156) = 156 and the field 312 - 156 - 4 = 152.
    const int labelW = std::min(DlgScaleX(160), width / 2);
    int top = area.top + DlgScaleY(6);
    for (int i = 0; i < 3; ++i) {
        targetdlg::PlaceLabel(m_labels[i], left, top, labelW, row);
        m_edits[i].MoveWindow(left + labelW + gap, top, width - labelW - gap, row);
        top += row + DlgScaleY(6);
    }
    m_applyBox.MoveWindow(left, top, width, row);
}
