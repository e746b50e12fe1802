/*
 * Shows a backsight observation with its checks and returns the user's decision as the dialog
 * result. The errors arrive already computed in m_setup; RefreshSummary formats them, compares
 * them with the instrument's tolerances and pushes the texts out through DoDataExchange.
 * OnInitDialog fills the circle list and settles the circle mode before the first refresh, and a
 * change of mode leads through WindowProc and OnCircleModeChange to another. m_filling keeps the
 * code's own list changes from counting as choices.
 */
#include "setup/OrientateResultDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "setup/SetupCommon.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointGeometry.h"

namespace {

// The dialog base's middle button.
constexpr UINT kMiddleButton = XGDlg::IdMiddle;
constexpr int kTextTitle = 28719;
constexpr int kTextApply = 28720;
constexpr int kTextMeasureAgain = 28721;
// The index is stored as the item's data and is the CircleMode value: 0 the backsight azimuth, 1
// zero, 2 the measured horizontal angle.
constexpr int kCircleTexts[3] = {28722, 28723, 28724};
// Labels: circle mode, computed distance, distance error, computed
// elevation, elevation error.
constexpr int kLabelTexts[5] = {28731, 28732, 28733, 28734, 28735};
constexpr int kTextReciprocal = 28736;
const QString kNotAvailable = QStringLiteral("N/A");

UINT resultTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? COrientateResultDlg::TemplateLandscape
                                        : COrientateResultDlg::TemplatePortrait;
}

using setupcommon::driver;
using setupcommon::units;
QString angle(double v, int direction) { return setupcommon::angleText(v, direction); }
QString length(double v) { return setupcommon::lengthText(v); }

} // namespace

COrientateResultDlg::COrientateResultDlg(CWnd* pParent) : CXGDialog(resultTemplate(), pParent) {}

COrientateResultDlg::~COrientateResultDlg() = default;

BOOL COrientateResultDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTextTitle));
    SetHelpPage(QStringLiteral("Backsight_Summary.htm"));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(kTextApply), -1, -1);
    SetMiddleButton(CLoadStr(kTextMeasureAgain), -1, -1);
    for (int i = 0; i < 5; ++i)
        m_labels[i].Create(this, CRect(), 0, CLoadStr(kLabelTexts[i]));
    m_summaryLabel.Create(this, CRect(), IdSummary);
    m_circleLabel.Create(this, CRect(), IdCircle);
    m_calcDistLabel.Create(this, CRect(), IdCalcDist);
    m_calcElevLabel.Create(this, CRect(), IdCalcElev);
    m_distCheck.Create(this, CRect(), IdDistCheck);
    m_elevCheck.Create(this, CRect(), IdElevCheck);
    m_reciprocal.Create(this, CRect(), IdReciprocal, CLoadStr(kTextReciprocal));
    m_circleList.Create(this, CRect(), IdCircleList);
    CXGDialog::OnInitDialog();

    m_filling = true;
    m_circleList.ResetContent();
    for (int i = 0; i < 3; ++i)
        m_circleList.AddItem(CLoadStr(kCircleTexts[i]), i);
    m_filling = false;
    T2* t = driver();
    // Modes 0 and 1 need an instrument whose circle can be set. Without one the circle keeps its
    // measured reading, which is mode 2, whatever the record asked for.
    if (!t || !t->CanSetHzAngle())
        m_setup.CircleMode = 2;
    // Disabled whatever the instrument, so the list tells the mode in force.
    m_circleList.EnableWindow(FALSE);
    RefreshSummary();
    m_relayout = true;
    return TRUE;
}

// The reciprocal box is the one input read back; the other controls are outputs.
void COrientateResultDlg::DoDataExchange(bool save)
{
    if (save) {
        m_reciprocalValue = m_reciprocal.GetCheck();
        return;
    }
    m_summaryLabel.SetWindowText(m_summary);
    m_circleLabel.SetWindowText(m_circle);
    m_distCheck.SetWindowText(m_distError);
    m_elevCheck.SetWindowText(m_elevError);
    m_calcDistLabel.SetWindowText(m_calcDist);
    m_calcElevLabel.SetWindowText(m_calcElev);
    m_reciprocal.SetCheck(m_reciprocalValue);
}

// Rebuilds the texts from m_setup and may be called repeatedly. The checks start as N/A and are
// filled only when both points are known: distance needs a measured distance, elevation needs a
// height on both points.
void COrientateResultDlg::RefreshSummary()
{
    const COrientate& o = m_setup.Orientation;
    const Shot& s = o.BacksightShot;
    const QString lineBreak = QStringLiteral("\n");
    m_summary = CLoadStr(28725) + angle(s.GetHA(), 0) + CLoadStr(28726) + angle(s.GetZA(), 0) + lineBreak;
    if (s.HasDistance())
        m_summary += CLoadStr(28727) + length(s.GetSD()) + CLoadStr(28728) + length(hdist(s)) + lineBreak;
    m_summary += CLoadStr(28729) + length(o.InstrumentHeight) + CLoadStr(28730) + length(s.GetTH());
    m_calcDist = m_distError = m_calcElev = m_elevError = kNotAvailable;

    T2* t = driver();
    CSurveyUtility* u = units();
    const bool both = o.StationPoint && o.BacksightPoint;
    if (both) {
        if (s.HasDistance()) {
            m_calcDist = length(m_setup.CalcHorzDist);
            m_distError = length(m_setup.HorzDistError);
            const double tolMetres = t ? t->GetEdmTolerance(6) : NOVALUE;
            // The driver gives this tolerance in metres, while the error is in the job's unit. A
            // tolerance of 0.01 m becomes about 0.0328 in feet, so an error of 0.03 passes and
            // 0.04 is marked. An error equal to the tolerance is marked too.
            const double tol = u && defined(tolMetres) ? u->ConvertDistance(tolMetres, UL_Metre, UL_Job) : tolMetres;
            if (defined(m_setup.HorzDistError) && defined(tol) && std::fabs(m_setup.HorzDistError) >= tol) {
                m_distCheck.SetBold(1);
                m_distCheck.SetTextColor(OutOfTolerance);
                m_distBold = true;
            }
        }
        const Pnt st = o.StationPoint->getPnt(), bp = o.BacksightPoint->getPnt();
        if (defined(st.GetZ()) && defined(bp.GetZ())) {
            m_calcElev = length(m_setup.CalcBacksightElev);
            m_elevError = length(m_setup.ElevError);
            const double d = PointDistance(*o.StationPoint, *o.BacksightPoint, 0);
            // A zero distance is excluded because the error is divided by it below.
            if (defined(m_setup.ElevError) && defined(d) && d > 0.0) {
                // The elevation error is judged as an angle seen from the station, in seconds of
                // arc. An error of 0.02 over 100 is 0.0002 radians, about 41 seconds, so the same
                // error weighs less on a longer sight.
                const double seconds = std::fabs(std::atan(m_setup.ElevError / d)) * 180.0 * 3600.0 / M_PI;
                const double tol = t ? t->GetEdmTolerance(5) : NOVALUE;
                if (defined(tol) && seconds >= tol) {
                    m_elevCheck.SetBold(1);
                    m_elevCheck.SetTextColor(OutOfTolerance);
                    m_elevBold = true;
                }
            }
        }
    }
    // The reciprocal choice is worked out and then kept from the user: the
    // record's own choice passes through unchanged.
    const bool offered = m_reciprocateSetting == 1 && m_setup.ReciprocalValid == 1;
    m_reciprocal.EnableWindow(offered ? TRUE : FALSE);
    m_reciprocalValue = offered ? m_setup.StoreReciprocal : 0;
    m_reciprocal.ShowWindow(SW_HIDE);
    // Clears the displayed value only; m_setup.StoreReciprocal is not written here.
    m_reciprocalValue = 0;

    // Selecting an entry can raise the change notice; unguarded, that would call RefreshSummary
    // again from inside itself.
    m_filling = true;
    m_circleList.SelectByData(m_setup.CircleMode, 1);
    m_filling = false;
    // With an azimuth of 90 and a measured angle of 12.5, mode 0 shows 90, mode 1 shows 0 and mode
    // 2 shows 12.5.
    const double circle = m_setup.CircleMode == 0 ? o.BacksightAzimuth : m_setup.CircleMode == 1 ? 0.0 : s.GetHA();
    m_circle = angle(circle, 1);
    DoDataExchange(false);
}

void COrientateResultDlg::OnCircleModeChange()
{
    // The list tells of its own filling too; only a chosen entry counts.
    if (m_filling || m_circleList.GetCurSel() < 0)
        return;
    m_setup.CircleMode = m_circleList.GetSelData();
    RefreshSummary();
}

void COrientateResultDlg::OnStoreReciprocal()
{
    DoDataExchange(true);
    m_setup.StoreReciprocal = m_reciprocalValue;
}

void COrientateResultDlg::OnMeasureAgain()
{
    // The status timer is stopped before the dialog ends, so it does not run on past the result.
    StopStatusTimer();
    EndDialog(ResultMeasureAgain);
}

BOOL COrientateResultDlg::OnCommand(UINT id)
{
    // Measuring again is accepted under two IDs, the middle button's and the result code itself.
    switch (id) {
    case kMiddleButton:
    case UINT(ResultMeasureAgain): OnMeasureAgain(); return TRUE;
    case IdReciprocal: OnStoreReciprocal(); return TRUE;
    // The list's notices (focus, enabling) are not choices; its choice
    // comes through WindowProc.
    case IdCircleList: return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT COrientateResultDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a changed selection is taken here, and it is finished with; other list notices go on to
    // the base class and OnCommand.
    if (message == WM_COMMAND && LOWORD(wParam) == IdCircleList && HIWORD(wParam) == CBN_SELCHANGE) {
        OnCircleModeChange();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void COrientateResultDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layout();
        m_relayout = false;
    }
}

void COrientateResultDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(2);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + vgap;
    if (auto* text = qobject_cast<QLabel*>(m_summaryLabel.GetWidget())) {
        // A QLabel does not wrap plain text by itself, so long summary lines would be cut off on a
        // narrow screen.
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // The summary's three lines, then six rows, as tall as they fit.
    const QFontMetrics fm(m_summaryLabel.GetWidget()->font());
    const int summaryH = 3 * fm.lineSpacing() + vgap;
    m_summaryLabel.MoveWindow(left, top, width, summaryH);
    top += summaryH + vgap;
    // Circle choice, circle reading, four check values and the reciprocal box, which keeps its row
    // although hidden.
    const int rows = 7;
    const int avail = client.bottom - GetButtonBarHeight() - top;
    // With 140 pixels left and a gap of 2, a row is 140 / 7 - 2 = 18 high, under the cap of 22,
    // and seven rows with gaps fill the 140 exactly. The floor of 1 keeps the height positive in a
    // tiny window.
    const int row = std::max(1, std::min(DlgScaleY(22), avail / rows - vgap));
    const int labelW = std::min(DlgScaleX(130), width / 2);
    const int valueW = width - labelW - gap;
    const int valueLeft = left + labelW + gap;
    // The circle's choice, and under it the reading it gives at the backsight.
    m_labels[0].MoveWindow(left, top, labelW, row);
    static_cast<CWnd&>(m_circleList).MoveWindow(valueLeft, top, valueW, row);
    top += row + vgap;
    m_circleLabel.MoveWindow(valueLeft, top, valueW, row);
    top += row + vgap;
    // Must follow the order of kLabelTexts from index 1 on, as each value is paired with label i +
    // 1.
    CStaticEx* values[4] = {&m_calcDistLabel, &m_distCheck, &m_calcElevLabel, &m_elevCheck};
    for (int i = 0; i < 4; ++i) {
        m_labels[i + 1].MoveWindow(left, top, labelW, row);
        values[i]->MoveWindow(valueLeft, top, valueW, row);
        top += row + vgap;
    }
    m_reciprocal.MoveWindow(left, top, width, row);
}
