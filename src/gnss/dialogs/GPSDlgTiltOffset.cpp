#include "gnss/dialogs/GPSDlgTiltOffset.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "gnss/config/CGPSConfig.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/store/G2PointStore.h"
#include "job/TDSRaw.h"
#include "platform/mfc/DC.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

CSurveyUtility* Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

double MetresToJob(double metres)
{
    CSurveyUtility* u = Units();
    return u ? u->ConvertDistance(metres, UL_Metre, 0) : metres;
}

// A box narrower than this (job units) is widened to it, so one zero-tilt
// observation or coincident zero circles still give a finite scale.
constexpr double kMinExtent = 0.01;

// Pixels of a mapped value that is not finite or far off the plot stay
// where an int can hold them.
int ToPixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1.0e6, 1.0e6));
}

} // namespace

CGPSDlgTiltOffset::CGPSDlgTiltOffset(G2& manager, std::function<int()> occupy, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : Template, pParent),
      m_g2(manager), m_Occupy(std::move(occupy))
{
    for (int i = 0; i < 3; ++i)
        MapCommand(IdMeasure1 + UINT(i), [this, i] { MeasureObservation(i); });
    MapCommand(IdChoiceA, [this] { Choose(0); });
    MapCommand(IdChoiceB, [this] { Choose(1); });
}

CGPSDlgTiltOffset::~CGPSDlgTiltOffset() = default;

CGPSDlgTiltOffset& CGPSDlgTiltOffset::Kept(G2& manager, std::function<int()> occupy)
{
    std::unique_ptr<CWnd>& kept = manager.KeptTiltOffsetDialog();
    if (!kept)
        kept = std::make_unique<CGPSDlgTiltOffset>(manager, std::move(occupy));
    return static_cast<CGPSDlgTiltOffset&>(*kept);
}

CGPSDlgTiltOffset* CGPSDlgTiltOffset::Held(G2& manager)
{
    return static_cast<CGPSDlgTiltOffset*>(manager.KeptTiltOffsetDialog().get());
}

TiltCircle CGPSDlgTiltOffset::Circle(double e, double n, double z, double tiltDeg, double poleLength)
{
    const double t = tiltDeg * M_PI / 180.0;
    return {e, n, poleLength * std::sin(t), z + poleLength - poleLength * std::cos(t)};
}

bool CGPSDlgTiltOffset::GroundPoint(int count, const TiltCircle* given, TiltGroundPoint* out)
{
    // Worked about centre 1: the line intersection multiplies coordinates,
    // and grid values of millions would cost it millimetres.
    const int used = count == 3 ? 3 : 2;
    const double oe = given[0].e, on = given[0].n;
    TiltCircle c[3];
    for (int i = 0; i < used; ++i)
        c[i] = {given[i].e - oe, given[i].n - on, given[i].r, given[i].g};
    TiltGroundPoint r;
    if (count == 3) {
        r.h1 = r.h2 = (c[0].g + c[1].g + c[2].g) / 3.0;
        // Each pair's common chord; the chords meet where all circles do.
        static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        double chord[3][4];
        for (int k = 0; k < 3; ++k) {
            const TiltCircle& a = c[pairs[k][0]];
            const TiltCircle& b = c[pairs[k][1]];
            int n = 0;
            if (!CSurveyUtility::IntersectCircles(a.e, a.n, a.r, b.e, b.n, b.r, &n, &chord[k][0], &chord[k][1],
                                                  &chord[k][2], &chord[k][3]))
                return false;
        }
        static constexpr int lines[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        double sx = 0, sy = 0;
        for (const auto& l : lines) {
            const double* p = chord[l[0]];
            const double* q = chord[l[1]];
            double x = 0, y = 0;
            if (!CSurveyUtility::IntersectLinesTol(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], &x, &y))
                return false;
            sx += x;
            sy += y;
        }
        r.count = 1;
        r.x1 = r.x2 = sx / 3.0;
        r.y1 = r.y2 = sy / 3.0;
    } else {
        r.h1 = r.h2 = (c[0].g + c[1].g) / 2.0;
        int n = 0;
        if (!CSurveyUtility::IntersectCircles(c[0].e, c[0].n, c[0].r, c[1].e, c[1].n, c[1].r, &n, &r.x1, &r.y1,
                                              &r.x2, &r.y2)
            || n <= 0)
            return false;
        r.count = n;
    }
    r.x1 += oe;
    r.x2 += oe;
    r.y1 += on;
    r.y2 += on;
    if (out)
        *out = r;
    return true;
}

bool CGPSDlgTiltOffset::IsValid(int index) const
{
    const G2DataStatistics& s = m_Obs[index];
    return s.m_Observations > 0 && s.m_TiltUsed == 1;
}

bool CGPSDlgTiltOffset::ObservationCircle(int index, TiltCircle* out) const
{
    if (!IsValid(index))
        return false;
    const G2DataStatistics& s = m_Obs[index];
    *out = Circle(MetresToJob(s.m_Cart.m_East), MetresToJob(s.m_Cart.m_North), MetresToJob(s.m_Cart.m_Elev),
                  s.m_MeanTilt, m_L);
    return true;
}

bool CGPSDlgTiltOffset::ComputeGroundPoint(TiltGroundPoint* out) const
{
    const int needed = m_Count == 3 ? 3 : 2;
    TiltCircle c[3];
    for (int i = 0; i < needed; ++i)
        if (!ObservationCircle(i, &c[i]))
            return false;
    return GroundPoint(needed, c, out);
}

void CGPSDlgTiltOffset::SetObservationCount(int count)
{
    // The observations stay; a third one only waits while the count is 2.
    m_Count = count;
    if (m_Combo.IsCreated())
        m_Combo.SelectByData(count, 1);
    UpdateControls();
}

void CGPSDlgTiltOffset::Choose(int b)
{
    m_ChoiceA = b ? 0 : 1;
    m_ChoiceB = b ? 1 : 0;
    UpdateControls();
}

BOOL CGPSDlgTiltOffset::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("TiltOffsetMeasurement.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    m_Combo.Create(this, CRect(0, 0, 10, 120), IdCount);
    for (int i = 0; i < 3; ++i) {
        m_Tilt[i].Create(this, CRect(), IdTilt1 + UINT(i));
        m_Tilt[i].SetReadOnly(TRUE);
    }
    m_Plot.Create(this, CRect(), IdPlot);
    m_Message.Create(this, CRect(), IdMessage);
    m_Radio[0].Create(this, CRect(), IdChoiceA);
    m_Radio[0].SetWindowText(QStringLiteral("Solution A"));
    m_Radio[1].Create(this, CRect(), IdChoiceB);
    m_Radio[1].SetWindowText(QStringLiteral("Solution B"));
    // A button without image shows its tooltip text as its caption.
    for (int i = 0; i < 3; ++i)
        m_Measure[i].Initialize(this, IdMeasure1 + UINT(i), 0, QStringLiteral("Measure %1").arg(i + 1), 0, 32, 1);
    CXGDialog::OnInitDialog();
    m_Combo.AddItem(CLoadStr(TextTwo), 2);
    m_Combo.AddItem(CLoadStr(TextThree), 3);
    m_Combo.SelectByData(m_Count, 1);
    m_Plot.ShowWindow(SW_HIDE);
    if (GetWidget())
        m_LabelFont = GetWidget()->font();
    Layout();
    UpdateControls();
    return TRUE;
}

LRESULT CGPSDlgTiltOffset::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdCount) {
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int count = m_Combo.GetSelData();
            m_Count = count == 3 ? 3 : 2;
            UpdateControls();
        }
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgTiltOffset::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    if (IsInitialised())
        Layout();
}

void CGPSDlgTiltOffset::Layout()
{
    CRect area = GetClientRect();
    LayoutControls(area);
    const int gap = 4;
    const bool wide = area.Width() > area.Height();
    const int rowH = std::clamp(area.Height() / 8, 24, 40);
    const int colW = wide ? area.Width() * 9 / 20 : area.Width();
    int y = area.top + gap;
    CRect combo(area.left + gap, y, area.left + colW - gap, y + rowH);
    m_Combo.MoveWindow(combo);
    y += rowH + gap;
    const int buttonW = std::min(colW / 2, 110);
    for (int i = 0; i < 3; ++i, y += rowH + gap) {
        m_Measure[i].MoveWindow(CRect(area.left + gap, y, area.left + gap + buttonW, y + rowH));
        m_Tilt[i].MoveWindow(CRect(area.left + 2 * gap + buttonW, y, area.left + colW - gap, y + rowH));
    }
    m_Radio[0].MoveWindow(CRect(area.left + gap, y, area.left + colW / 2, y + rowH));
    m_Radio[1].MoveWindow(CRect(area.left + colW / 2, y, area.left + colW - gap, y + rowH));
    y += rowH + gap;
    CRect plot;
    if (wide) {
        m_Message.MoveWindow(CRect(area.left + gap, y, area.left + colW - gap, area.bottom - gap));
        plot = CRect(area.left + colW + gap, area.top + gap, area.right - gap, area.bottom - gap);
    } else {
        m_Message.MoveWindow(CRect(area.left + gap, y, area.right - gap, y + 2 * rowH));
        y += 2 * rowH + gap;
        plot = CRect(area.left + gap, y, area.right - gap, area.bottom - gap);
    }
    m_Plot.MoveWindow(plot);
    m_PlotArea = plot;
    Invalidate(FALSE);
}


void CGPSDlgTiltOffset::ShowDialog()
{
    ShowModeless(1);
    UpdateControls();
}

void CGPSDlgTiltOffset::TakeObservation(const G2DataStatistics& statistics, double antennaHeightMetres)
{
    m_Obs[m_Current] = statistics;
    m_L = MetresToJob(antennaHeightMetres);
    ShowDialog();
    UpdateControls();
}

void CGPSDlgTiltOffset::MeasureObservation(int index)
{
    if (index < 0 || index > 2)
        return;
    m_Current = index;
    m_Obs[index].Reset();
    HideModeless();
    if (m_Occupy)
        m_Occupy();
    // An occupation that ends without handing an observation back (no
    // receiver, no position) would leave the dialog hidden for good.
    if (!IsWindowVisible())
        ShowDialog();
}

void CGPSDlgTiltOffset::UpdateControls()
{
    if (!IsCreated())
        return;
    for (int i = 0; i < 3; ++i) {
        const bool shown = (m_Count == 2 && i < 2) || m_Count == 3;
        m_Measure[i].ShowWindow(shown ? SW_SHOW : SW_HIDE);
        m_Tilt[i].ShowWindow(shown ? SW_SHOW : SW_HIDE);
        QString text;
        if (IsValid(i)) {
            CSurveyUtility* u = Units();
            text = (u ? u->FormatAngle(m_Obs[i].m_MeanTilt, 0, UA_DecDeg, UA_DecDeg, 3)
                      : QString::number(m_Obs[i].m_MeanTilt, 'f', 3))
                 + CLoadStr(TextTilt1 + i);
        }
        m_Tilt[i].SetWindowText(text);
    }
    QString message;
    bool radios = false;
    bool store = false;
    TiltGroundPoint g;
    if (ComputeGroundPoint(&g)) {
        if (g.count == 2) {
            message = CLoadStr(TextTwoSolutions);
            radios = true;
            store = m_ChoiceA || m_ChoiceB;
        } else {
            store = true;
        }
    } else {
        const int needed = m_Count == 3 ? 3 : 2;
        bool all = true;
        for (int i = 0; i < needed; ++i)
            all = all && IsValid(i);
        if (all)
            message = CLoadStr(TextNoSolution);
    }
    for (CRadioButton& r : m_Radio)
        r.ShowWindow(radios ? SW_SHOW : SW_HIDE);
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(store ? TRUE : FALSE);
    m_Radio[0].SetCheck(m_ChoiceA);
    m_Radio[1].SetCheck(m_ChoiceB);
    m_Message.SetWindowText(message);
    Invalidate(FALSE);
}

void CGPSDlgTiltOffset::OnPaint(CDC& dc)
{
    if (IsLayoutNeeded()) {
        Layout();
        SetLayoutNeeded(false);
    }
    CXGDialog::OnPaint(dc);
    DrawPlot(dc, PlotRect());
}

bool CGPSDlgTiltOffset::PlotExtent(double* minE, double* minN, double* maxE, double* maxN) const
{
    const int shown = m_Count == 3 ? 3 : 2;
    bool any = false;
    double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
    for (int i = 0; i < shown; ++i) {
        TiltCircle c;
        if (!ObservationCircle(i, &c))
            continue;
        if (!any) {
            e0 = c.e - c.r;
            n0 = c.n - c.r;
            e1 = c.e + c.r;
            n1 = c.n + c.r;
            any = true;
        } else {
            e0 = std::min(e0, c.e - c.r);
            n0 = std::min(n0, c.n - c.r);
            e1 = std::max(e1, c.e + c.r);
            n1 = std::max(n1, c.n + c.r);
        }
    }
    if (!any || !std::isfinite(e0) || !std::isfinite(n0) || !std::isfinite(e1) || !std::isfinite(n1))
        return false;
    auto widen = [](double& lo, double& hi) {
        if (hi - lo < kMinExtent) {
            const double mid = (lo + hi) / 2.0;
            lo = mid - kMinExtent / 2.0;
            hi = mid + kMinExtent / 2.0;
        }
        const double pad = 0.05 * (hi - lo);
        lo -= pad;
        hi += pad;
    };
    widen(e0, e1);
    widen(n0, n1);
    *minE = e0;
    *minN = n0;
    *maxE = e1;
    *maxN = n1;
    return true;
}

CPoint CGPSDlgTiltOffset::MapToPlot(double e, double n) const
{
    return CPoint(ToPixel((e - m_CentreE) * m_ScaleX + m_PlotX), ToPixel((n - m_CentreN) * m_ScaleY + m_PlotY));
}

void CGPSDlgTiltOffset::DrawPlot(CDC& dc, const CRect& r)
{
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    QPainter* p = dc.GetPainter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    dc.SetPen(RGB(0, 0, 0));
    dc.SetNullBrush();
    dc.Rectangle(r);

    const int t = int(0.15 * (double(w) / double(h) > 1.0 ? h : w));
    QPolygon arrow;
    arrow << QPoint(r.right - t, r.top + t / 4) << QPoint(r.right - t - t / 4, r.top + t / 4 + t)
          << QPoint(r.right - t + t / 4, r.top + t / 4 + t);
    p->setPen(QPen(Qt::black, 1));
    p->setBrush(Qt::black);
    p->drawPolygon(arrow);

    double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
    if (!PlotExtent(&e0, &n0, &e1, &n1)) {
        p->restore();
        return;
    }
    const double bw = e1 - e0, bh = n1 - n0;
    const double a = bw / bh, s = double(w) / double(h);
    double scale = 0;
    if (std::fabs(a - 1.0) < 1e-5)
        scale = w < h ? w / bw : h / bh;
    else
        scale = a > s ? w / bw : h / bh;
    m_ScaleX = scale;
    m_ScaleY = -scale;
    m_CentreE = (e0 + e1) / 2.0;
    m_CentreN = (n0 + n1) / 2.0;
    m_PlotX = (r.left + r.right) / 2;
    m_PlotY = (r.top + r.bottom) / 2;

    const int shown = m_Count == 3 ? 3 : 2;
    for (int i = 0; i < shown; ++i) {
        TiltCircle c;
        if (!ObservationCircle(i, &c))
            continue;
        dc.SetPen(CircleColours[i]);
        dc.SetNullBrush();
        const CPoint tl = MapToPlot(c.e - c.r, c.n + c.r);
        const CPoint br = MapToPlot(c.e + c.r, c.n - c.r);
        dc.Ellipse(CRect(tl.x, tl.y, br.x, br.y));
    }

    TiltGroundPoint g;
    if (ComputeGroundPoint(&g)) {
        dc.SetPen(RGB(0, 0, 0));
        dc.SetBrush(RGB(0, 0, 0));
        const CPoint s1 = MapToPlot(g.x1, g.y1);
        dc.Ellipse(CRect(s1.x - 3, s1.y - 3, s1.x + 3, s1.y + 3));
        if (g.count == 2) {
            const CPoint s2 = MapToPlot(g.x2, g.y2);
            dc.Ellipse(CRect(s2.x - 3, s2.y - 3, s2.x + 3, s2.y + 3));
            dc.SetTextColor(RGB(0, 0, 0));
            dc.SetBkMode(TRANSPARENT);
            dc.SelectFont(m_LabelFont);
            const int half = std::max(8, QFontMetrics(m_LabelFont).height());
            dc.DrawText(QStringLiteral("A"), CRect(s1.x + 4, s1.y - half, s1.x + 4 + 4 * half, s1.y + half),
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            dc.DrawText(QStringLiteral("B"), CRect(s2.x + 4, s2.y - half, s2.x + 4 + 4 * half, s2.y + half),
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    p->restore();
}

void CGPSDlgTiltOffset::OnOK()
{
    TiltGroundPoint g;
    if (!ComputeGroundPoint(&g))
        return;
    double x = g.x1, y = g.y1, z = g.h1;
    if (m_Count != 3) {
        if (g.count == 1 || m_ChoiceA) {
        } else if (m_ChoiceB) {
            x = g.x2;
            y = g.y2;
            z = g.h2;
        } else {
            return;
        }
    }
    G2StoreHost& sh = g2StoreHost();
    Pnt point(sh.nextPointId ? sh.nextPointId() : QString(), x, y, z, QString());
    point.SetDefined(1);
    G2MeasureHost& h = g2MeasureHost();
    int antennaChanged = 0;
    if (!h.storeWithHelper || h.storeWithHelper(point, 0x31, nullptr, &antennaChanged, GetTitle()) != 1)
        return;

    const QTime now = QTime::currentTime();
    const double stamp = now.hour() * 10000 + now.minute() * 100 + now.second();
    if (CTDSRaw* raw = sh.rawFile ? sh.rawFile() : nullptr) {
        CGPSConfig& config = m_g2.GetConfig();
        const double vertical = G2AntennaHeightInJobUnit(config, 1);
        const double entered = G2AntennaHeightInJobUnit(config, 0);
        raw->WriteNote(QStringLiteral("Tilt Offset Measurement Set"));
        const int count = m_Count == 3 ? 3 : 2;
        for (int i = 0; i < count; ++i) {
            raw->WriteNote(QString::asprintf("Tilt Offset Measurement %d: Tilt=%.3f", i + 1, m_Obs[i].m_MeanTilt));
            Pnt copy = point;
            const G2DataStatistics statistics = m_Obs[i];
            raw->WriteGnssPoint(copy, vertical, entered, stamp, G2MakeRawStatistics(m_g2, statistics),
                                G2CurrentRawAntenna(config), 0.0, 90.0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0);
        }
        raw->WriteNote(QStringLiteral("Tilt Offset Measurement: Result"));
        raw->WriteSPRecord(point);
    }
    ResetAndHide();
}

void CGPSDlgTiltOffset::OnCancel()
{
    if (IsValid(0) || IsValid(1) || IsValid(2)) {
        CPrompt prompt(GetTitle(), this);
        if (prompt.AskYesNo(CLoadStr(TextCancelAsk), 0) != 1)
            return;
    }
    ResetAndHide();
}

void CGPSDlgTiltOffset::ResetAndHide()
{
    for (G2DataStatistics& s : m_Obs)
        s.Reset();
    m_ChoiceA = 0;
    m_ChoiceB = 0;
    UpdateControls();
    HideModeless();
}
