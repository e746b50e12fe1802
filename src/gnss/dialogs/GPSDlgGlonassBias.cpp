/*
 * Edits the receiver's GLONASS bias setting, held as a mode, a make and a bias value. OnInitDialog
 * reads the three from the driver, the change handlers move the controls' contents into the
 * members, and OnOK sends the members back. The handlers end in Refresh, which rewrites the
 * controls from the members, decides which rows are visible and sets m_relayout; the next OnPaint
 * then places those rows. A handler therefore has to store the user's entry before calling
 * Refresh, or the old value returns to the screen.
 */
#include "gnss/dialogs/GPSDlgGlonassBias.h"

#include <cstdlib>

#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// One combo item: the text shown and the number stored with it, which is what the driver is given.
struct Entry
{
    const char* text;
    int value;
};

// The array order is the display order and differs from the values: the first mode item carries 1
// and the last 0. Code must therefore use the item's data, not its index.
constexpr Entry kModes[] = {{"On", 1}, {"Auto", 2}, {"Off", 0}};
constexpr Entry kMakes[] = {{"Unknown", 0}, {"Manual", 1}, {"Pyrlo", 2},  {"Novatel", 3},
                            {"Trimble", 4}, {"Javad", 5},  {"Marvane", 6}, {"Tolvane", 7}};

} // namespace

CGPSDlgGlonassBias::CGPSDlgGlonassBias(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager) {}

CGPSDlgGlonassBias::~CGPSDlgGlonassBias() = default;

// The unit service does the parsing when the application has one. Otherwise strtod reads the
// leading number, so "0.25 m" gives 0.25, while an empty text or "abc" gives 0.
double CGPSDlgGlonassBias::ParseBias(const QString& text)
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr)
        return units->ParseNumber(text);
    // Without a unit service, as the C library reads a leading number.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

BOOL CGPSDlgGlonassBias::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    // Made with both buttons so that a refused setting can offer a way out
    // (OnOK); the right one stays hidden and idle until then.
    SetButtonLayout(1);
    SetRightButton(GetDefaultRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    static constexpr UINT labelIds[3] = {IdModeLabel, IdMakeLabel, IdValueLabel};
    static constexpr int labelTexts[3] = {TextModeLabel, TextMakeLabel, TextValueLabel};
    for (int i = 0; i < 3; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], CLoadStr(labelTexts[i]));
    m_modeCombo.Create(this, CRect(), IdMode);
    m_makeCombo.Create(this, CRect(), IdMake);
    m_valueEdit.Create(this, CRect(), IdValue);
    CXGDialog::OnInitDialog();
    SetButtonLayout(5);
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(FALSE);

    G2Base* driver = m_g2.GetDriver();
    // A missing driver and any answer other than 1 are treated alike: a message, then the dialog
    // ends as cancelled. The combos are still empty at that point, as they are filled only after a
    // successful read.
    if (!driver || driver->GetGlonassBiasMode(&m_mode, &m_make, &m_bias) != 1) {
        CPrompt(GetTitle(), this, 4, 0)
            .ShowMessage(CLoadStr(TextNotReported), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    for (const Entry& e : kModes)
        m_modeCombo.AddItem(QString::fromLatin1(e.text), e.value);
    for (const Entry& e : kMakes)
        m_makeCombo.AddItem(QString::fromLatin1(e.text), e.value);
    m_valueEdit.Init(CEditEx::StyleLimit256);
    Refresh();
    return TRUE;
}

void CGPSDlgGlonassBias::Refresh()
{
    // The edit text is derived from m_bias, so typed text that has not yet been parsed into m_bias
    // is overwritten here.
    m_biasText = g2ref::FixedText(m_bias, 4);
    m_modeCombo.SelectByData(m_mode, 1);
    m_makeCombo.SelectByData(m_make, 1);
    m_valueEdit.SetWindowText(m_biasText);
    // The make matters only while the mode is not ModeOff, and the value only for a manual make.
    // OnPaint repeats these conditions when it collects its rows, so the two must change together.
    const bool makeShown = m_mode != ModeOff;
    const bool valueShown = makeShown && m_make == MakeManual;
    m_labels[0].ShowWindow(SW_SHOW);
    m_modeCombo.ShowWindow(SW_SHOW);
    m_labels[1].ShowWindow(makeShown ? SW_SHOW : SW_HIDE);
    m_makeCombo.ShowWindow(makeShown ? SW_SHOW : SW_HIDE);
    m_labels[2].ShowWindow(valueShown ? SW_SHOW : SW_HIDE);
    m_valueEdit.ShowWindow(valueShown ? SW_SHOW : SW_HIDE);
    // Nothing is moved here; the flag makes the paint requested on the next line place the rows
    // again.
    m_relayout = true;
    Invalidate(TRUE);
}

void CGPSDlgGlonassBias::ControlsToMembers()
{
    // A negative item value leaves the member as it was, so the setting read from the driver
    // survives.
    if (m_modeCombo.GetSelData() >= 0)
        m_mode = m_modeCombo.GetSelData();
    if (m_makeCombo.GetSelData() >= 0)
        m_make = m_makeCombo.GetSelData();
    m_biasText = m_valueEdit.GetWindowText();
}

void CGPSDlgGlonassBias::OnModeChanged()
{
    if (m_modeCombo.GetSelData() >= 0)
        m_mode = m_modeCombo.GetSelData();
    Refresh();
}

void CGPSDlgGlonassBias::OnMakeChanged()
{
    if (m_makeCombo.GetSelData() >= 0)
        m_make = m_makeCombo.GetSelData();
    Refresh();
}

// The order matters: the text is fetched, then parsed into m_bias, and only then does Refresh
// write it back in its fixed format. Any text the parser reads as 0 is thus shown as zero.
void CGPSDlgGlonassBias::OnValueKillFocus()
{
    ControlsToMembers();
    m_bias = ParseBias(m_biasText);
    Refresh();
}

void CGPSDlgGlonassBias::OnOK()
{
    G2Base* driver = m_g2.GetDriver();
    // The members are sent, not the controls; a typed value reaches m_bias through
    // OnValueKillFocus. Make and bias go along even when their rows are hidden. No driver counts
    // as a refusal, and so does a result of 0.
    if (!driver || driver->SetGlonassBiasMode(m_mode, m_make, m_bias) == 0) {
        // The receiver keeps its own setting; the user's choice stays on
        // screen to be sent again, and a cancel button now leaves without it.
        CPrompt(GetTitle(), this, 4, 0)
            .ShowMessage(CLoadStr(TextRefused), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        // Only the first refusal has to switch the layout; later ones find it at 1 and just show
        // the message.
        if (GetButtonLayout() != 1) {
            SetButtonLayout(1);
            if (CBottomButton* right = GetRightButton())
                right->EnableWindow(TRUE);
            SetLayoutNeeded(true);
            Invalidate(TRUE);
        }
        return;
    }
    CXGDialog::OnOK();
}

LRESULT CGPSDlgGlonassBias::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control and the high word its notification. Both must match,
    // and handled messages return 0 without reaching the base class.
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == CBN_SELCHANGE && id == IdMode) {
            OnModeChanged();
            return 0;
        }
        if (code == CBN_SELCHANGE && id == IdMake) {
            OnMakeChanged();
            return 0;
        }
        if (code == EN_KILLFOCUS && id == IdValue) {
            OnValueKillFocus();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgGlonassBias::OnPaint(CDC& dc)
{
    // Read before the base class paints, because that call may clear the flag. Rows are placed
    // when either the base layout or Refresh asked for it.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_relayout)
        return;
    // Only visible rows are passed on, so hidden ones leave no gap: a manual make gives three
    // rows, another make two, and ModeOff one, whatever the make.
    std::vector<std::vector<CWnd*>> rows = {{&m_labels[0], &m_modeCombo}};
    if (m_mode != ModeOff) {
        rows.push_back({&m_labels[1], &m_makeCombo});
        if (m_make == MakeManual)
            rows.push_back({&m_labels[2], &m_valueEdit});
    }
    g2ref::PlaceRows(*this, rows);
    m_relayout = false;
}
