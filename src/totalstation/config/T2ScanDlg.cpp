/*
 * Scans a grid of horizontal and vertical angles with a motorised instrument, storing one shot per
 * grid point. The limits and the step live in m_values in decimal degrees; the edit fields are
 * only a formatted view of them. Typing (OnEditKillFocus) and reading two corners
 * (OnFromTwoPoints) both change m_values and then call UpdateCount, which rewrites the fields,
 * recounts the points and enables the start button only when there is something to scan. OnOK
 * walks the grid synchronously and pumps messages through the progress window, so that window must
 * be polled between points.
 */
#include "totalstation/config/T2ScanDlg.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/win/WinBase.h"
#include "tools/Angles.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Some of these texts take arguments, and a translation must keep the placeholders: the count
// takes one, the time left takes hours, minutes and seconds, the summary takes points tried and
// errors, and the lost link takes points stored.
enum Text
{
    TextStart = 15250,
    TextFromTwoPoints = 15251,
    TextAskStart = 15252,
    TextProgressTitle = 15253,
    TextProgress = 15254,
    TextProgressLeft = 15255,
    TextAskStop = 15256,
    TextPointFailed = 15257,
    TextSummary = 15258,
    TextFirstCorner = 15259,
    TextSecondCorner = 15260,
    TextCornerFailed = 15261,
    TextCount = 15263,
    TextNoWindow = 15264,
    TextNoQuestions = 92088,
    TextLinkLost = 92091,
    TextWait = 27613,
};

// Both tables are indexed by the dialog's value enumeration, as m_values, m_fields and m_labels
// are, so a new value needs an entry in each at the same position.
constexpr int kLabelTexts[CT2ScanDlg::ValueCount] = {92083, 92084, 92085, 92086, 92087};
constexpr UINT kFieldIds[CT2ScanDlg::ValueCount] = {CT2ScanDlg::IdHzStart, CT2ScanDlg::IdHzEnd, CT2ScanDlg::IdVStart,
                                                    CT2ScanDlg::IdVEnd, CT2ScanDlg::IdStep};
// Rounding slack of the grid's last row and column.
constexpr double kSlack = 1e-9;

// Without an application object the landscape template is used.
UINT scanTemplate()
{
    CQVBaseApp* app = QVGetBaseApp();
    return !app || app->IsLandscape() ? CT2ScanDlg::TemplateLandscape : CT2ScanDlg::TemplatePortrait;
}

bool isDirection(int value)
{
    return value == CT2ScanDlg::HzStart || value == CT2ScanDlg::HzEnd;
}

QString twoDigits(long long n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

CT2ScanDlg::CT2ScanDlg(CWnd* pParent) : CXGDialog(scanTemplate(), pParent), m_clock([] { return GetTickCount(); })
{
}

CT2ScanDlg::~CT2ScanDlg()
{
    if (m_progress.IsCreated())
        m_progress.DestroyWindow();
}

T2* CT2ScanDlg::driver() const
{
    return programDriver();
}

// Counts both limits of each span, hence the + 1.0. Horizontal 350 to 10 with vertical 80 to 100
// and step 10 gives wrap360(-340) = 20, so (20 / 10 + 1) * (20 / 10 + 1) = 9 points. The
// horizontal span may cross zero, the vertical one must ascend. The negated test also turns away a
// NaN step, and the cap avoids converting a double that an int cannot hold.
int CT2ScanDlg::CountPoints(double hzStart, double hzEnd, double vStart, double vEnd, double step)
{
    if (!(step > 0.0) || vStart > vEnd)
        return 0;
    const double count = ((vEnd - vStart) / step + 1.0) * (angles::wrap360(hzEnd - hzStart) / step + 1.0);
    return count >= double(INT_MAX) ? INT_MAX : int(count);
}

BOOL CT2ScanDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextStart), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(TextFromTwoPoints), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("Point_Scanning.htm"));
    for (int i = 0; i < ValueCount; ++i) {
        m_fields[i].Create(this, CRect(), kFieldIds[i]);
        m_labels[i].Create(this, CRect(), IdLabels + UINT(i), CLoadStr(kLabelTexts[i]));
    }
    m_info.Create(this, CRect(), IdInfo, QString());
    m_noQuestionsBox.Create(this, CRect(), IdNoQuestions);
    m_noQuestionsBox.SetWindowText(CLoadStr(TextNoQuestions));
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_fields)
        e.Init(CEditEx::StyleLimit256);
    m_noQuestionsBox.SetCheck(m_noQuestions);
    // Comes last because it writes to the fields and the info line and switches the left button,
    // which all have to exist by then.
    UpdateCount();
    return TRUE;
}

void CT2ScanDlg::showValues()
{
    CSurveyUtilityBase* u = T2PageUnits();
    for (int i = 0; i < ValueCount; ++i) {
        const double v = m_values[i];
        m_fields[i].SetWindowText(u ? u->FormatAngle(v, isDirection(i) ? 1 : 0, UA_DecDeg, UA_Job, -1)
                                    : QString::number(v));
    }
}

void CT2ScanDlg::UpdateCount()
{
    showValues();
    m_count = CountPoints(m_values[HzStart], m_values[HzEnd], m_values[VStart], m_values[VEnd], m_values[Step]);
    // A vertical start above the end would scan nothing and call it done.
    const bool scannable = m_count > 0;
    m_info.SetWindowText(scannable ? CLoadStr(TextCount).arg(m_count) : CLoadStr(TextNoWindow));
    if (CBottomButton* start = GetLeftButton())
        start->EnableWindow(scannable ? TRUE : FALSE);
}

// Text that cannot be read as an angle, or a missing unit converter, sets the value to 0, and
// UpdateCount then shows that in the field. For the step this means a count of 0 and a disabled
// start button.
void CT2ScanDlg::OnEditKillFocus(int value)
{
    m_noQuestions = m_noQuestionsBox.GetCheck() ? 1 : 0;
    double degrees = 0.0;
    bool ok = false;
    if (CSurveyUtilityBase* u = T2PageUnits())
        degrees = u->RecallDirection(m_fields[value].GetWindowText().trimmed(), UA_Job, UA_DecDeg, 1, nullptr, 0, 0,
                                     0, &ok);
    m_values[value] = ok ? degrees : 0.0;
    UpdateCount();
}

// Replaces the four limits only when both corners were read; otherwise the old ones stay. The step
// is left alone. The laser pointer goes off again on either outcome.
void CT2ScanDlg::OnFromTwoPoints()
{
    T2* t = driver();
    if (!t)
        return;
    t->SetLaserPointer(1);
    Shot first, second;
    // Each corner is read in the window with Cancel: a silent instrument
    // must not hold the screen for the whole time-out.
    const auto readCorner = [&](Shot& shot) {
        CProgressWnd* wait = t->ShowProgress(1, 0, GetTitle(), CLoadStr(TextWait));
        const int read = t->Measure(&shot, 2, wait);
        t->HideProgress();
        // A read can report success and still lack an angle, so both are checked before they can
        // become limits.
        return read == 1 && shot.GetHA() != NOVALUE && shot.GetZA() != NOVALUE;
    };
    CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextFirstCorner));
    const bool firstOk = readCorner(first);
    CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextSecondCorner));
    const bool secondOk = readCorner(second);
    if (firstOk && secondOk) {
        // The horizontal angles keep the order of measuring, since it decides which way round the
        // scan goes: 350 then 10 spans 20 degrees, 10 then 350 spans 340.
        m_values[HzStart] = first.GetHA();
        m_values[HzEnd] = second.GetHA();
        // Whichever corner was the higher, the vertical limits ascend.
        m_values[VStart] = std::min(first.GetZA(), second.GetZA());
        m_values[VEnd] = std::max(first.GetZA(), second.GetZA());
    } else {
        CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextCornerFailed));
    }
    t->SetLaserPointer(0);
    UpdateCount();
}

// Runs the whole scan and leaves the dialog open afterwards, so another window can be scanned.
void CT2ScanDlg::OnOK()
{
    T2* t = driver();
    if (!t || m_count <= 0)
        return;
    // Scanning is a reflectorless job: the modes that need no prism are
    // offered; the scan goes on with whatever is chosen.
    t->ChooseEdmMode(0, 1);
    if (CPrompt(GetTitle(), this, 4).AskYesNo(CLoadStr(TextAskStart)) != 1)
        return;
    const DWORD start = m_clock();
    const double h0 = m_values[HzStart];
    // The column loop only counts upwards, so an end beyond zero has to lie above the start: 350
    // to 10 runs as 350 to 370.
    const double end = angles::unwrapFrom(m_values[HzEnd], h0);
    const double v0 = m_values[VStart], v1 = m_values[VEnd], step = m_values[Step];

    if (!m_progress.IsCreated())
        m_progress.Create(this, CLoadStr(TextProgressTitle), FALSE, TRUE);
    m_progress.SetTitle(CLoadStr(TextProgressTitle));
    m_progress.Clear();
    m_progress.SetRange(0, 100);
    m_progress.SetPos(1);
    m_progress.SetPos(0);
    m_progress.SetText(CLoadStr(TextProgress));
    m_progress.Show();
    m_progress.PeekAndPump();

    CT2BarHost* host = GetT2BarHost();
    // The ask flag is local: silencing the question during a scan does not alter the check box
    // setting.
    bool stopped = false, lost = false, ask = m_noQuestions == 0, upward = false;
    int errors = 0, tried = 0, stored = 0;
    // Columns and rows are counted, not summed, so no step's rounding adds up.
    for (int column = 0; !stopped && h0 + column * step <= end + kSlack; ++column) {
        const double h = h0 + column * step;
        upward = !upward;
        // The slack keeps the last row when the product rounds up: 3 * 0.1 is slightly more than
        // 0.3 and would otherwise end the loop one row early.
        for (int row = 0; !stopped && v0 + row * step <= v1 + kSlack; ++row) {
            const double v = v0 + row * step;
            // Alternate columns run in opposite directions, which saves the long swing back. With
            // 80 to 100 and step 10, the first column visits 80, 90, 100 and the next 100, 90, 80.
            const double target = upward ? v : v1 - (v - v0);
            t->SendTarget(1, 0, nullptr);
            Shot shot;
            // The turn and the read wait in the scan's window: its Cancel
            // ends a read that a silent instrument would hold.
            bool ok = t->TurnTo(h, target, 0, &m_progress) == 1;
            ok = ok && t->Measure(&shot, 1, &m_progress) == 1;
            // The steps are chained, so a failed turn skips the measurement and a failed
            // measurement stores nothing. Without a host no point can be stored and each one
            // counts as failed.
            ok = ok && host && host->RunControllerShot(BarControllerCall::QuickStoreShot, 0, shot) == 1;
            if (ok)
                ++stored;
            ++tried;
            // Without the link every further point would wait out its time.
            if (!ok && !t->IsConnected()) {
                lost = stopped = true;
                break;
            }
            const int pos = int(std::min(100.0, 100.0 * tried / m_count));
            QString text = CLoadStr(TextProgress);
            if (tried > 5) {
                // Whole seconds are used throughout. After 6 of 100 points in 20 s, perPoint is 20
                // / 6 = 3 and left is 3 * 94 = 282, shown as 0, 04 and 42. The unsigned tick
                // difference stays right when the tick counter wraps.
                const long long perPoint = (long long)((m_clock() - start) / 1000) / tried;
                const long long left = std::max(0LL, perPoint * (m_count - tried));
                text = CLoadStr(TextProgressLeft)
                           .arg(left / 3600)
                           .arg(twoDigits((left / 60) % 60))
                           .arg(twoDigits(left % 60));
            }
            m_progress.SetPos(pos);
            m_progress.SetText(text);
            if (m_progress.PeekAndPump()) {
                if (CPrompt(GetTitle(), this, 4).AskYesNo(CLoadStr(TextAskStop)) == 1) {
                    stopped = true;
                } else {
                    m_progress.Clear();
                    m_progress.SetPos(pos);
                }
            }
            if (!ok) {
                ++errors;
                // Either answer lets the scan go on; yes only stops the question for its remaining
                // points.
                if (ask && !stopped && CPrompt(GetTitle(), this, 4).AskYesNo(CLoadStr(TextPointFailed)) == 1)
                    ask = false;
            }
        }
    }
    m_progress.Hide();
    // A scan the user stopped ends without a message; a lost link reports what was stored, a full
    // run what was tried and what failed.
    if (lost)
        CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextLinkLost).arg(stored));
    else if (!stopped)
        CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextSummary).arg(tried).arg(errors));
}

LRESULT CT2ScanDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == EN_KILLFOCUS)
            for (int i = 0; i < ValueCount; ++i)
                if (id == kFieldIds[i]) {
                    OnEditKillFocus(i);
                    return 0;
                }
        if (id == IdNoQuestions && (code == BN_CLICKED || code == 0)) {
            m_noQuestions = m_noQuestionsBox.GetCheck() ? 1 : 0;
            return 0;
        }
        if (id == IdFromTwoPoints && (code == BN_CLICKED || code == 0)) {
            OnFromTwoPoints();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2ScanDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, as painting may settle the layout and reset the answer.
    const bool needed = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (needed)
        layOut();
}

void CT2ScanDlg::layOut()
{
    std::vector<T2PageRow> rows;
    for (int i = 0; i < ValueCount; ++i)
        rows.push_back({&m_labels[i], &m_fields[i]});
    rows.push_back({nullptr, &m_noQuestionsBox});
    const CRect client = GetClientRect();
    // The returned y is where the rows end, and the info line takes the full width below them.
    const int y = LayOutT2PageRows(*this, client.top + GetHeaderHeight() + DlgScaleY(3), rows);
    const int left = client.left + DlgScaleX(8), right = client.right - DlgScaleX(8);
    m_info.MoveWindow(left, y, right - left, T2PageLineHeight(m_fields[0]));
}

int RunT2ScanDialog(CWnd* parent)
{
    CT2ScanDlg dlg(parent);
    return dlg.DoModal();
}
