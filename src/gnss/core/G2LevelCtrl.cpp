/*
 * Draws a two-axis tilt as a bubble level and starts calibrations from a popup menu. SetTiltData
 * copies a record's values under m_dataLock and asks for a repaint; OnPaint holds the same lock
 * while it composes the picture in m_drawing over the plain m_background and copies it to the
 * window. SetTiltSettings stores its values under that lock but asks for no repaint, so it has to
 * come before the SetTiltData call that should show them. The menu works apart from this data and
 * reaches the driver through m_pManager.
 */
#include "gnss/core/G2LevelCtrl.h"

#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "platform/mfc/App.h"
#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WindowClasses.h"
#include "tools/controls/MenuOD.h"
#include "tools/controls/STScreenBuffer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kLightRed = RGB(255, 128, 128);
constexpr COLORREF kGreen = RGB(0, 140, 0);
constexpr COLORREF kLightGreen = RGB(81, 255, 81);

// The buffers' size when there is no main window to measure.
constexpr int kDefaultBufferSize = 500;

// Rounds toward zero, so offsets mirror around the centre: 2.7 gives 2 and -2.7 gives -2. NaN and
// infinity give 0, because converting them to int is undefined.
int truncated(double v)
{
    // A value past the int range (only from absurd inputs) stays far off
    // the window instead of wrapping into it.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -1.0e6, 1.0e6));
}

QFont textFont(int pixelHeight)
{
    // Tahoma when installed; otherwise the font system's nearest face.
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    // QFont rejects a pixel size of zero or less and keeps its old size, so a very flat window
    // gets a one-pixel face instead.
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

} // namespace

G2LevelCtrl::G2LevelCtrl() : m_backColour(GetSysColor(COLOR_BTNFACE))
{
    RegisterWindowClass();
    // RequestRepaint posts this message from other threads; the handler runs on the window's own
    // thread, where invalidating is allowed.
    MapMessage(kRepaintMessage, [this](WPARAM, LPARAM) -> LRESULT {
        Invalidate(FALSE);
        return 0;
    });
}

G2LevelCtrl::~G2LevelCtrl() = default;

int G2LevelCtrl::RegisterWindowClass()
{
    const QString name = QString::fromLatin1(kClassName);
    // Each new control comes through here, so a class registered by an earlier one is left alone.
    // The result is 1 either way.
    if (AfxIsWindowClassRegistered(name))
        return 1;
    AfxRegisterWindowClass(name);
    return 1;
}

int G2LevelCtrl::SetTiltData(const G2Data& data)
{
    const G2DataPosition& pos = data.m_Position;
    // Both texts are fetched before the lock is taken, so a paint waits only for the plain copies
    // below.
    const QString warningText = pos.GetWarningText(0);
    const QString errorText = pos.GetErrorText(0);
    std::unique_lock lock(m_dataLock);
    m_tiltX = pos.m_TiltX;
    m_tiltY = pos.m_TiltY;
    m_tiltShown = pos.m_RoverMode;
    m_heading = pos.m_Heading;
    m_headingValid = pos.m_HeadingValid;
    m_warning = pos.HasWarnings();
    m_warningText = warningText;
    m_error = pos.HasErrors();
    m_errorText = errorText;
    // OnPaint takes the same non-recursive mutex, so it is released before a repaint is asked for.
    lock.unlock();
    RequestRepaint();
    return 1;
}

void G2LevelCtrl::SetTiltSettings(int compensation, int checkLimit, double tiltLimit, int layout)
{
    std::lock_guard lock(m_dataLock);
    m_tiltCompensation = compensation;
    m_checkLimit = checkLimit;
    m_tiltLimit = tiltLimit;
    if (layout >= 0)
        m_displayMode = layout;
}

int G2LevelCtrl::GetTiltCompensation() const
{
    std::lock_guard lock(m_dataLock);
    return m_tiltCompensation;
}

void G2LevelCtrl::RequestRepaint()
{
    // Widgets belong to the UI thread: a producer only posts, and the
    // window invalidates itself when the message comes.
    const HWND hwnd = GetSafeHwnd();
    // Without a window there is nothing to invalidate; the stored values wait for the first paint.
    if (hwnd == HWND_NULL)
        return;
    if (QWidget* w = GetWidget(); w && QThread::currentThread() == w->thread())
        Invalidate(FALSE);
    else
        ::PostMessage(hwnd, kRepaintMessage);
}

// Runs inside OnPaint with m_dataLock held. Both buffers take the main window's size, so the
// control can grow inside it without new ones: a 300 by 100 client in a 1280 by 800 main window
// gets 1280 by 800. A buffer whose Create fails stays null; OnPaint then draws nothing and the
// next paint tries again.
void G2LevelCtrl::CreateBuffers()
{
    // A window larger than the buffers (one not inside the main window)
    // would show what lies beyond them: they are made again to its size.
    const CRect client = IsCreated() ? GetClientRect() : CRect();
    for (std::unique_ptr<CSTScreenBuffer>* buffer : {&m_background, &m_drawing})
        if (*buffer && ((*buffer)->GetSize().cx < client.Width() || (*buffer)->GetSize().cy < client.Height()))
            buffer->reset();
    if (m_background && m_drawing)
        return;
    int width = kDefaultBufferSize, height = kDefaultBufferSize;
    CWnd* main = AfxGetMainWnd();
    if (main && main->IsCreated()) {
        const CRect r = main->GetWindowRect();
        width = r.Width();
        height = r.Height();
    }
    width = std::max(width, client.Width());
    height = std::max(height, client.Height());
    for (std::unique_ptr<CSTScreenBuffer>* buffer : {&m_background, &m_drawing}) {
        if (!*buffer) {
            auto made = std::make_unique<CSTScreenBuffer>();
            if (made->Create(width, height, m_backColour))
                *buffer = std::move(made);
        }
    }
}

// Turns the point (q, p) about the origin. With y pointing down, a positive angle turns
// counter-clockwise on the screen: (6, 0) by 90 degrees gives (0, -6), which is straight up.
CPoint G2LevelCtrl::RotatePoint(double q, double p, double angleDegrees)
{
    const double a = angleDegrees * kRad;
    return CPoint(truncated(q * std::cos(a) + p * std::sin(a)), truncated(p * std::cos(a) - q * std::sin(a)));
}

// Fills a triangle centred on (x, y) whose tip points right before turning; the 90 degrees taken
// off make an angle of 180 point up. An even size goes up by one: 30 becomes 31, h is 11.625 and
// an unturned tip lies 11 pixels from the centre.
void G2LevelCtrl::DrawArrowHead(CDC& dc, int x, int y, double angleDegrees, int size, COLORREF colour)
{
    QPainter* painter = dc.GetPainter();
    painter->save();
    dc.SetPen(colour, 1);
    dc.SetBrush(colour);
    if (size % 2 == 0)
        ++size;
    const double h = 0.375 * size;
    const double corners[3][2] = {{h, 0}, {-h, h}, {-h, -h}};
    QPoint points[3];
    for (int i = 0; i < 3; ++i) {
        const CPoint c = RotatePoint(corners[i][0], corners[i][1], angleDegrees - 90.0);
        points[i] = QPoint(x + c.x, y + c.y);
    }
    painter->drawPolygon(points, 3);
    painter->restore();
}

void G2LevelCtrl::OnPaint(CDC& dc)
{
    std::lock_guard lock(m_dataLock);
    const int mode = m_displayMode;
    // The layout is used up here, before the early returns, so even a paint that draws nothing
    // puts it back to 2.
    m_displayMode = 2;
    CreateBuffers();
    if (!IsCreated() || !m_background || !m_drawing)
        return;
    const CRect R = GetClientRect();
    CDC* b = m_drawing->GetDC();
    if (!b)
        return;
    m_background->Draw(*b, CPoint(0, 0));
    if (R.IsRectEmpty()) {
        m_drawing->ReleaseDC();
        return;
    }

    // A window less than three times as wide as high shows the circle alone, whatever layout was
    // asked for. At 300 by 100 the circle gets the left 100 pixels and the texts the other 200; at
    // 290 by 100 there is no room for texts.
    int m = mode;
    CRect circle = R;
    CRect text;
    if (R.Width() < 3 * R.Height()) {
        m = 0;
    } else {
        const int third = R.Width() / 3;
        circle = CRect(R.left, R.top, third, R.bottom);
        text = CRect(third, R.top, R.right, R.bottom);
    }

    const bool finiteTilt = std::isfinite(m_tiltX) && std::isfinite(m_tiltY);
    if (m == 0 || m == 2) {
        // e is the shorter side, Q the bubble's diameter and f the outer radius. For e = 120 they
        // are 120, 40 and 60.
        const int e = std::min(circle.Width(), circle.Height());
        const int Q = e / 3;
        const int f = e / 2;
        const int cx = (circle.left + circle.right) / 2;
        const int cy = (circle.top + circle.bottom) / 2;

        if (m_tiltShown == 1) {
            int bx = cx, by = cy;
            bool out = m_error == 1;
            if (finiteTilt) {
                // The cosine of the whole tilt is the product of the two axes' cosines, so 3 and 4
                // degrees give about 5. The clamp keeps the argument within what acos accepts.
                double T = std::acos(std::clamp(std::cos(m_tiltX * kRad) * std::cos(m_tiltY * kRad), -1.0, 1.0)) / kRad;
                // Measured from the downward screen axis: positive X moves the bubble right and
                // positive Y moves it down. A level sensor gives 0, which does no harm because T
                // is 0 too.
                const double alpha = std::atan2(m_tiltX, m_tiltY);
                // Compared before T is cut to the full scale, so a limit above the full scale
                // still counts.
                if (m_checkLimit == 1 && T >= m_tiltLimit)
                    out = true;
                // A full scale that is not a positive angle puts any tilt at the edge.
                const bool scaleUsable = std::isfinite(m_fullScale) && m_fullScale > 0;
                T = scaleUsable ? std::min(T, m_fullScale) : (T > 0 ? 1.0 : 0.0);
                const double scale = scaleUsable ? m_fullScale : 1.0;
                // The farthest the bubble's centre may go. For e = 120 and Q = 40 it is 38, so the
                // bubble's edge reaches 58 of the 60 pixel radius; half of the full scale moves it
                // 19.
                const int k = (e - Q) / 2 - 2;
                bx = truncated(cx + k / scale * std::sin(alpha) * T);
                by = truncated(cy + k / scale * std::cos(alpha) * T);
            } else {
                // An unreadable tilt is no level pole: a red bubble in the middle.
                out = true;
            }
            b->SetPen(out ? kRed : kGreen, 1);
            b->SetBrush(out ? kLightRed : kLightGreen);
            b->Ellipse(CRect(bx - Q / 2, by - Q / 2, bx + Q / 2, by + Q / 2));
        }

        // The rings come after the bubble and without a fill, so they stay visible across it.
        b->SetPen(kBlack, 1);
        b->SetNullBrush();
        b->Ellipse(CRect(cx - f, cy - f, cx + f, cy + f));
        b->Ellipse(CRect(cx - f / 2, cy - f / 2, cx + f / 2, cy + f / 2));

        if (m_showHeading == 1 && m_headingValid == 1 && std::isfinite(m_heading)) {
            const int u = int(0.15 * e);
            // The arrow shows where north lies as seen from the receiver. Heading 0 gives A = 180,
            // which puts it at the top pointing up; heading 90 gives 270, which puts it at the
            // left pointing left.
            const double A = m_heading + 180.0;
            const int r = f - u / 2 - 2;
            const int ax = truncated(cx + r * std::sin(A * kRad));
            const int ay = truncated(cy + r * std::cos(A * kRad));
            DrawArrowHead(*b, ax, ay, A, u, kBlack);
        }
    }

    if ((m == 1 || m == 2) && m_tiltShown == 1 && !text.IsRectEmpty()) {
        const int middle = (text.top + text.bottom) / 2;
        CRect upper(text.left, text.top, text.right, middle);
        CRect lower(text.left, middle, text.right, text.bottom);
        // The texts judge each axis by itself, the bubble the whole tilt. With a limit of 0.5 and
        // both axes at 0.4 the whole tilt is about 0.57: the bubble is red and the texts stay
        // black. A NaN fails both comparisons, hence the last term.
        const bool over = m_checkLimit == 1
                          && (std::fabs(m_tiltX) >= m_tiltLimit || std::fabs(m_tiltY) >= m_tiltLimit || !finiteTilt);
        // Both lines are placed by the width of this sample, not their own, so they share a left
        // edge that stays put while the digits change.
        const QString widest = QStringLiteral("X = -XX.XX\u00B0");
        int height = int(0.75 * upper.Height());
        m_font = textFont(height);
        b->SelectFont(m_font);
        int w = b->GetTextExtent(widest).cx;
        if (w > text.Width() && w > 0) {
            // A face wider than Tahoma would run into the circle: smaller.
            height = std::max(1, int(height * double(text.Width()) / w));
            m_font = textFont(height);
            b->SelectFont(m_font);
            w = b->GetTextExtent(widest).cx;
        }
        b->SetBkMode(TRANSPARENT);
        b->SetNullBrush();
        b->SetTextColor(over ? kRed : kBlack);
        for (CRect* r : {&upper, &lower}) {
            const int left = r->left + (r->Width() - w) / 2;
            r->left = left;
            r->right = left + w;
        }
        const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
        b->DrawText(QString::asprintf("X = %.2f\u00B0", m_tiltX), upper, format);
        b->DrawText(QString::asprintf("Y = %.2f\u00B0", m_tiltY), lower, format);
    }

    const bool warning = m_warning == 1 && !m_warningText.isEmpty();
    const bool error = m_error == 1 && !m_errorText.isEmpty();
    if (warning || error) {
        QString sensor = m_error == 1 ? m_errorText : m_warningText;
        sensor.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        CRect r = (m == 0 || m == 2) ? circle : R;
        const int h = r.Height();
        // In an area 140 pixels high the text starts 40 pixels down in a 35 pixel face.
        r.top += int(2.0 * h / 7.0);
        int height = h / 4;
        m_font = textFont(height);
        b->SelectFont(m_font);
        int widest = 0;
        for (const QString& line : sensor.split(QLatin1Char('\n')))
            widest = std::max(widest, b->GetTextExtent(line).cx);
        if (widest > r.Width() && widest > 0) {
            // Lines wider than the area would run out of it: smaller.
            height = std::max(1, int(height * double(r.Width()) / widest));
            m_font = textFont(height);
            b->SelectFont(m_font);
        }
        b->SetBkMode(TRANSPARENT);
        b->SetTextColor(kBlack);
        b->DrawText(sensor, r, DT_CENTER | DT_NOPREFIX);
    }

    m_drawing->ReleaseDC();
    m_drawing->Draw(dc, CPoint(R.left, R.top), R.Size());
}

void G2LevelCtrl::OnLButtonDown(UINT flags, CPoint pt)
{
    if (m_menuEnabled == 1)
        ShowContextMenu(pt);
    CWnd::OnLButtonDown(flags, pt);
}

void G2LevelCtrl::ShowContextMenu(CPoint pt)
{
    G2Base* driver = m_pManager ? m_pManager->GetDriver() : nullptr;
    // Read before the menu opens and kept, so the command does what the label said even if the
    // state changes meanwhile.
    const bool collecting = driver && driver->m_TiltCompass.GetState() == 1;

    CPoint screen = pt;
    if (QWidget* w = GetWidget()) {
        const QPoint g = w->mapToGlobal(QPoint(pt.x, pt.y));
        screen = CPoint(g.x(), g.y());
    }
    CMenuOD menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, MenuSettings, QStringLiteral("Settings"));
    menu.AppendMenu(MF_STRING, MenuCompass,
                    collecting ? QStringLiteral("Calibrate Compass: Stop") : QStringLiteral("Calibrate Compass: Start"));
    menu.AppendMenu(MF_STRING, MenuTilt, QStringLiteral("Calibrate Tilt"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, MenuCancel, QStringLiteral("Cancel"));
    menu.SetupOwnerDraw();
    const UINT command = menu.TrackPopupMenu(TPM_VCENTERALIGN | TPM_RETURNCMD, screen.x, screen.y, this);
    // The driver may have gone while the menu was open.
    driver = m_pManager ? m_pManager->GetDriver() : nullptr;
    if (!driver)
        return;
    switch (command) {
    case MenuCompass:
        // The command works in two taps: the first resets the compass data and sets state 1, the
        // second finds state 1, sets it to 0 and only then starts the calibration.
        if (collecting) {
            driver->m_TiltCompass.SetState(0);
            driver->StartCompassCalibration();
        } else {
            driver->m_TiltCompass.Reset();
            driver->m_TiltCompass.SetState(1);
        }
        break;
    case MenuTilt: driver->StartTiltCalibration(); break;
    // MenuCancel is 0, which TrackPopupMenu also returns when the menu is closed without a choice.
    default: break;
    }
}
