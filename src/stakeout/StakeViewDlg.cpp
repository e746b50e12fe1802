/*
 * Guides the user to a stake target on a view laid over the map, as a compass with the distance,
 * as three offset rows or as a turn angle. Restart makes the window on first use and clears the
 * state; after that SetNavigationData turns each measurement into stored texts and angles and
 * posts a repaint. Painting draws from these stored values, and an angle below zero means that
 * there is no direction to show. Three timers decide when a waiting, standing-still or near-target
 * message takes the place of the drawing. The header button shows the reference frame and opens
 * the menu that changes it.
 */
#include "stakeout/StakeViewDlg.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <cmath>

#include "messages/RegisteredMessages.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/DC.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// The one living view. The static map callback has no object of its own and finds the view here.
CStakeViewDlg* g_view = nullptr;

// Degrees in one radian, 180 divided by pi.
constexpr double kDegrees = 57.295779513082320;
constexpr int kAccepted = 2382;

// A missing value is marked by NOVALUE; zero is a real measurement and counts as present.
bool has(double v)
{
    return v != NOVALUE;
}

// Null without an application object. The helpers below then fall back to plain numbers, with 3
// decimals for lengths and 4 for angles.
CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString formatLength(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString formatAngle(double degrees)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees, 'f', 4);
}

// Values read back from their own text: what shows as zero counts as zero.
double recallLength(const QString& text)
{
    // In the fallback 0.0004 is shown as "0.000" and reads back as 0, so the screen drops the
    // arrow exactly when the user sees a zero.
    CSurveyUtilityBase* u = units();
    return u ? u->RecallDistance(text, 0, 0, 0, nullptr, 0, 0) : text.toDouble();
}

double recallAngle(const QString& text)
{
    CSurveyUtilityBase* u = units();
    return u ? u->RecallDirection(text, UA_Job, UA_DecDeg, 0, nullptr, 0, 0) : text.toDouble();
}

double toRadians(double degrees)
{
    CSurveyUtilityBase* u = units();
    return u ? u->ConvertAngle(degrees, UA_DecDeg, UA_Radian) : degrees / kDegrees;
}

// Adds 360 while below 0, in one step.
double upToPositive(double degrees)
{
    // Rounding the number of turns up handles any negative angle: -450 gives 1.25 turns, so 2 are
    // added and the result is 270. Angles of 360 and more stay as they are, and so do infinite or
    // undefined values.
    if (degrees >= 0.0 || !std::isfinite(degrees))
        return degrees;
    return degrees + 360.0 * std::ceil(-degrees / 360.0);
}

StkManager* stake()
{
    return stakeHost().StakeManager();
}

// An odd size has a middle pixel, so a shape lies evenly around its centre: 40 becomes 41 and 41
// stays.
int oddSize(int size)
{
    return size % 2 == 0 ? size + 1 : size;
}

int roundPixel(double v)
{
    return int(CSurveyUtility::RoundToDecimals(v, 0));
}

using Points = std::vector<QPoint>;

// The corners are given as fractions of the size around the centre, with y growing downwards. They
// are scaled by the odd size first and then turned.
Points rotated(QPoint centre, int size, double angle, std::initializer_list<std::pair<double, double>> shape)
{
    const int c = oddSize(size);
    Points out;
    out.reserve(shape.size());
    for (const auto& [x, y] : shape)
        out.push_back(centre + CStakeViewDlg::RotatePoint(x * c, y * c, angle));
    return out;
}

// Expects a size that is already odd, as Tick and Cross pass it, and rounds to the nearest pixel
// where the turned shapes are truncated.
Points unrotated(QPoint centre, int c, std::initializer_list<std::pair<double, double>> shape)
{
    Points out;
    out.reserve(shape.size());
    for (const auto& [x, y] : shape)
        out.push_back(centre + QPoint(roundPixel(x * c), roundPixel(y * c)));
    return out;
}

QRect circleBox(QPoint centre, int c)
{
    const int left = roundPixel(centre.x() - c / 2.0), right = roundPixel(centre.x() + c / 2.0);
    const int top = roundPixel(centre.y() - c / 2.0), bottom = roundPixel(centre.y() + c / 2.0);
    return QRect(left, top, right - left, bottom - top);
}

// A null fill draws the outline only. The mitre join keeps the corners of the arrows pointed when
// the line is wider than one pixel.
void polygon(QPainter& p, const Points& points, QColor pen, int width, const QColor* fill)
{
    p.save();
    QPen outline(pen, width);
    outline.setJoinStyle(Qt::MiterJoin);
    p.setPen(outline);
    if (fill)
        p.setBrush(*fill);
    else
        p.setBrush(Qt::NoBrush);
    p.drawPolygon(points.data(), int(points.size()));
    p.restore();
}

const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);

// Draws the coloured disc first and the white sign on top of it; the other way round the disc
// would cover the sign.
void drawSymbol(QPainter& p, const std::pair<QRect, Points>& shape, COLORREF colour)
{
    p.save();
    const QColor c = ColorFromRef(colour);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    p.drawEllipse(shape.first);
    p.setPen(QPen(kWhite, 1));
    p.setBrush(kWhite);
    p.drawPolygon(shape.second.data(), int(shape.second.size()));
    p.restore();
}

// The font made smaller until the text fits the width: a value cut short
// is of no use to read from a distance.
QFont fitted(QFont f, const QString& text, int width)
{
    // Only ever shrinks: text 200 wide in a box of 100 takes a 40 pixel font down to 20. A width
    // of 0 or less means no limit, and a font without a pixel size is returned unchanged.
    if (width <= 0 || text.isEmpty())
        return f;
    const int w = QFontMetrics(f).horizontalAdvance(text);
    if (w > width && f.pixelSize() > 1)
        f.setPixelSize(std::max(1, int(f.pixelSize() * double(width) / w)));
    return f;
}

// One line in a box; what still does not fit is elided at the end as the
// view's text flags ask.
void drawLine(QPainter& p, const QRect& box, int align, const QString& text, UINT textFlags)
{
    p.save();
    p.setFont(fitted(p.font(), text, box.width()));
    const QString shown = (textFlags & 0x8000) ? p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()) : text;
    p.drawText(box, align | Qt::TextSingleLine, shown);
    p.restore();
}

} // namespace

CStakeViewDlg::CStakeViewDlg() : CDialog(TemplateId, nullptr)
{
    g_view = this;
}

CStakeViewDlg::~CStakeViewDlg()
{
    // The window goes while the view is still registered; the slot is then cleared only if no
    // other view has taken it.
    DestroyWindow();
    if (g_view == this)
        g_view = nullptr;
}

CStakeViewDlg* CStakeViewDlg::Instance()
{
    return g_view;
}

QWidget* CStakeViewDlg::CreateWidget(QWidget* parent)
{
    QWidget* w = CDialog::CreateWidget(parent);
    // The paint covers every pixel: nothing is erased first.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setAttribute(Qt::WA_NoSystemBackground);
    // Inside the main window it stays over the map whichever window the
    // system puts in front; alone it is a bare window of its own.
    if (parent)
        w->setWindowFlags(Qt::Widget);
    else
        w->setWindowFlag(Qt::FramelessWindowHint);
    return w;
}

// The window, its message handler, the button and the font are made once, on the first call. Each
// later call only clears the state and starts the wait again.
void CStakeViewDlg::Restart(const QString& message)
{
    if (!m_created) {
        m_created = 1;
        CreateModeless(stakeHost().StakeViewOwner());
        // The mark is removed before the repaint is asked for, so data that arrives from here on
        // can post the next update.
        MapMessage(QvMessages().StakeViewDlgUpdate_Message, [this](WPARAM, LPARAM) {
            m_updatePosted = false;
            Invalidate(FALSE);
            return LRESULT(0);
        });
        ShowWindow(SW_SHOW);
        // The onboard shell has no full-screen service: shown and activated
        // only, the task bar and the other windows as they are.
        if (GetDialogHost().IsOnboardShell() != 1) {
            if (GetWidget()->isWindow() && GetDialogHost().IsFullScreenMode())
                PrepareFullScreenWindow(GetWidget());
            else
                BringToFront(GetWidget()->window());
        }
        RaiseWindow();
        m_refButton = std::make_unique<CBtn>();
        // The button stays hidden until the first paint has given it its place.
        m_refButton->Initialize(this, IdRefButton, 0, QString(), 0, 32, 1);
        m_refButton->ShowWindow(SW_HIDE);
        m_logFont = QFont(QStringLiteral("Tahoma"));
        // Where Tahoma is missing the system's sans face stands in.
        m_logFont.setFamilies(
            {QStringLiteral("Tahoma"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
        m_logFont.setStyleHint(QFont::SansSerif);
    }
    UINT wait = WaitMs;
    QString text = message;
    // Without a message of its own the caller gets the standard text together with the first-wait
    // time; a given message goes with the ordinary wait time.
    if (text.isEmpty()) {
        text = CLoadStr(27033);
        wait = FirstWaitMs;
    }
    Reset(text, wait);
}

// Setting the slot to 0 is what marks a timer as not running, and SetNavigationData tests that
// before it starts the standing-still timer.
void CStakeViewDlg::StopTimer(UINT id, UINT* slot)
{
    KillTimer(id);
    if (slot)
        *slot = 0;
}

// Forgets everything measured so far, so nothing from an earlier target can be painted. It also
// starts the wait for the first data and ends the other two timers with their messages.
void CStakeViewDlg::Reset(const QString& message, UINT waitMs)
{
    m_dataValid = 0;
    for (int i = 0; i < 3; ++i) {
        // The drawing tests for zero or more, so -1 means no arrow while 0 is a true direction,
        // straight up.
        m_rowAngle[i] = -1.0;
        m_rowDirText[i].clear();
        m_rowValueText[i].clear();
        m_rowTolerance[i] = 0;
    }
    m_angleText.clear();
    m_turnText.clear();
    m_turnAngle = -1.0;
    m_compassAngle = 0.0;
    m_distanceText.clear();
    m_heading = 0.0;
    m_waitText = message;
    m_noData = 0;
    // If no usable data comes in this time, OnTimer lets the stored message appear; until then the
    // area stays blank.
    m_waitTimer = SetTimer(WaitTimer, waitMs);
    StopTimer(StillTimer, &m_stillTimer);
    m_standingStill = 0;
    StopTimer(NearTimer, &m_nearTimer);
    m_nearTarget = 0;
}

// Keeps at most one update in the queue, so a burst of measurements ends in a single repaint with
// the newest values. If posting fails the mark stays off and the next call tries again.
void CStakeViewDlg::PostUpdate()
{
    if (m_updatePosted || !IsCreated())
        return;
    m_updatePosted = PostMessage(QvMessages().StakeViewDlgUpdate_Message) != FALSE;
}

// Takes one measurement for the given method, where any value may be missing. Method 1 uses a and
// b as the offsets to the target, method 2 shows a, b and z as rows, and method 3 shows the two
// angles while the offsets are incomplete.
void CStakeViewDlg::SetNavigationData(int method, double a, double b, double z, double speed, double heading,
                                      double targetAngle, double turn)
{
    m_method = method;
    StkManager* s = stake();
    const bool complete = has(a) && has(b) && has(z);
    switch (method) {
    case 1: {
        if (!complete)
            break;
        // Horizontal distance only: offsets of 3 and 4 give 5, whatever the height difference.
        const double hd = std::sqrt(a * a + b * b);
        if (s && hd < s->GetCompassThreshold(0)) {
            // The bar restarts the view and feeds it the delta rows at once;
            // the near-target message covers them for a moment.
            stakeHost().SetStakeNavigationMethod(2);
            // Started after the switch of method, because the restart it causes stops this timer
            // and clears the mark.
            m_nearTimer = SetTimer(NearTimer, NearMs);
            m_nearTarget = 1;
        }
        m_distanceText = formatLength(hd);
        // A distance shown as zero has no direction, so both the arrow and the labels of the ring
        // are switched off.
        if (recallLength(m_distanceText) == 0.0) {
            m_compassAngle = -1.0;
            m_heading = -1.0;
        } else {
            // A heading is taken over only while moving fast enough, as the older one is kept
            // below that speed. Movement also ends the standing-still message and its timer.
            if (speed >= MovingSpeed) {
                StopTimer(StillTimer, &m_stillTimer);
                m_heading = heading;
                m_standingStill = 0;
            } else if (!m_standingStill && m_stillTimer == 0) {
                // Started once when the speed drops. Without the test on the slot each slow
                // measurement would start the time anew and the message would never come.
                m_stillTimer = SetTimer(StillTimer, StillMs);
            }
            // Turns the bearing of the target into an angle seen from the direction of travel.
            // Offsets 3 and 4 lie at about 53 degrees; with heading 90 and no map rotation that is
            // -37, stored as 323, so the arrow points ahead and to the left.
            m_compassAngle = upToPositive(std::atan2(b, a) * kDegrees - m_heading + stakeHost().MapRotation());
            m_heading = upToPositive(m_heading);
        }
        m_dataValid = 1;
        PostUpdate();
        break;
    }
    case 2: {
        // An incomplete measurement leaves the rows as they were, and they are painted again only
        // if they were valid.
        if (!complete) {
            if (m_dataValid)
                PostUpdate();
            break;
        }
        const double tolerance = s ? s->GetTolerance(0) : 0.0;
        // Only the sign matters below. On a map turned by 180 degrees it is negative, so an offset
        // of 2 in the first row gets the opposite direction, 180 instead of 0.
        const double c = std::cos(toRadians(stakeHost().MapRotation()));
        const double values[3] = {a, b, z};
        for (int i = 0; i < 3; ++i) {
            // The number is shown without its sign; the arrow or the direction word carries it.
            m_rowValueText[i] = formatLength(std::fabs(values[i]));
            // 1 asks for the tick and -1 for the cross, while the 0 set by Reset draws neither.
            // Without a manager the tolerance is 0.
            m_rowTolerance[i] = WithinStakeTolerance(values[i], tolerance) ? 1 : -1;
            // The direction word is not touched here. The drawing looks at the angle first, so an
            // older word does not appear.
            if (recallLength(m_rowValueText[i]) == 0.0) {
                m_rowAngle[i] = -1.0;
            } else if (i == 2) {
                // Above the design the arrow points down.
                m_rowAngle[i] = z > 0.0 ? 180.0 : 0.0;
            } else if (c * values[i] > 0.0) {
                m_rowAngle[i] = i == 0 ? 0.0 : 90.0;
                m_rowDirText[i] = CLoadStr(i == 0 ? 28265 : 28266);
            } else {
                m_rowAngle[i] = i == 0 ? 180.0 : 270.0;
                m_rowDirText[i] = CLoadStr(i == 0 ? 28267 : 28268);
            }
        }
        m_dataValid = 1;
        PostUpdate();
        break;
    }
    case 3:
        // As soon as all three offsets are there the rows say more than the angle, so the view
        // changes over to them.
        if (complete) {
            stakeHost().SetStakeNavigationMethod(2);
            break;
        }
        // A target at circle reading 0 is a target like any other: only a
        // missing angle leaves the screen as it is.
        if (has(targetAngle)) {
            m_angleText = CLoadStr(21455) + formatAngle(targetAngle);
            if (has(turn)) {
                // Size and side are kept apart: a turn of -12.5 is shown as 12.5 with the arrow at
                // 270, pointing left, and a positive one points right at 90. A turn that reads as
                // zero keeps its text but loses the arrow.
                m_turnText = formatAngle(std::fabs(turn));
                if (recallAngle(m_turnText) == 0.0)
                    m_turnAngle = -1.0;
                else
                    m_turnAngle = turn > 0.0 ? 90.0 : 270.0;
            }
            m_dataValid = 1;
            PostUpdate();
        }
        break;
    default:
        break;
    }
    // The first valid data ends the wait. Incomplete data does not, so the message can still
    // appear.
    if (m_dataValid)
        StopTimer(WaitTimer, &m_waitTimer);
}

// Each timer is stopped at its first tick and so works only once per start.
void CStakeViewDlg::OnTimer(UINT id)
{
    switch (id) {
    case WaitTimer:
        StopTimer(WaitTimer, &m_waitTimer);
        // A tick that was already on its way when data arrived must not bring up the message.
        if (m_dataValid)
            return;
        m_noData = 1;
        PostUpdate();
        return;
    case StillTimer:
        StopTimer(StillTimer, &m_stillTimer);
        // Stays set until the speed rises again or the view is reset.
        m_standingStill = 1;
        PostUpdate();
        return;
    case NearTimer:
        StopTimer(NearTimer, &m_nearTimer);
        // The offset rows were filled while the message covered them, so the repaint shows them at
        // once.
        m_nearTarget = 0;
        PostUpdate();
        return;
    default:
        CDialog::OnTimer(id);
    }
}

BOOL CStakeViewDlg::OnCommand(UINT id)
{
    if (id == IdRefButton) {
        OnReferenceButton();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

// ---- the reference

QString CStakeViewDlg::ReferenceTitle() const
{
    StkManager* s = stake();
    const QString head = CLoadStr(24946);
    // Without a manager this gives -1 and ends in the default title, so the cases that use the
    // manager's point names can rely on it being there.
    switch (s ? s->GetRefMode() : -1) {
    case 0:
        return head + CLoadStr(27931);
    case 1:
        return head + CLoadStr(28933);
    case 2:
        return head + CLoadStr(28934);
    case 4:
        return head + CLoadStr(28935) + QStringLiteral(" (") + s->GetRefPnt() + u')';
    case 5:
        return head + CLoadStr(24814);
    case 6:
        return head + CLoadStr(28936);
    case 7: {
        auto* u = dynamic_cast<CSurveyUtility*>(units());
        // Both end points must be found in the job before their names can be put in the title;
        // otherwise the title is empty.
        CgPoint* first = nullptr;
        CgPoint* second = nullptr;
        if (!u || !u->ResolvePoint(s->GetRefLine1(), &first, 0) || !u->ResolvePoint(s->GetRefLine2(), &second, 0)
            || !first || !second)
            return QString();
        return head + CLoadStr(29004) + QStringLiteral(" (") + first->getName() + u'-' + second->getName() + u')';
    }
    case 8:
        return head + CLoadStr(27932);
    default:
        return CLoadStr(24945);
    }
}

// Called from each paint, so the text is set only when it differs and the button is not changed
// for nothing.
void CStakeViewDlg::UpdateTitle()
{
    if (!m_refButton)
        return;
    const QString title = ReferenceTitle();
    if (m_refButton->GetWindowText() != title)
        m_refButton->SetWindowText(title);
}

void CStakeViewDlg::OnReferenceButton()
{
    StkManager* s = stake();
    if (!s)
        return;
    // Three lists that run in parallel: entry i of each describes the same reference mode. They
    // stay empty for an instrument kind that matches neither family.
    QStringList texts;
    std::vector<int> values, bitmaps;
    const int kind = stakeHost().GetInstrumentType();
    if (kind == StakeKind::TotalStation || kind == StakeKind::TotalStationDemo || kind == StakeKind::LaserMeter)
        StkManager::GetRefModeListTS(texts, values, bitmaps);
    else if (kind == StakeKind::Gnss || kind == StakeKind::GnssDemo)
        StkManager::GetRefModeListGS(texts, values, bitmaps);
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(24947));
    // The alignment and the reference line are not offered in this menu. The index still counts
    // over the full lists, so each remaining text and picture stays with its mode.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 6 && values[i] != 7)
            menu.AddItem(texts.value(int(i)), values[i], bitmaps[i]);
    // Nothing to choose from (a reference receiver, no instrument): nothing
    // to ask either.
    if (menu.GetItemCount() == 0)
        return;
    if (menu.RunMenu(0) == CMenu1Dlg::ResultCancel)
        return;
    // This index counts menu items, not list entries, because modes may have been left out. The
    // mode is therefore read from the id of the item.
    const int index = menu.GetChosenIndex();
    if (index < 0 || index >= menu.GetItemCount())
        return;
    const int value = menu.GetItemId(index);
    // The reference-point mode is set here only if its point is already stored. A pick on the map
    // gives 0 at this moment, and OnReferencePointPicked sets the mode later.
    if (value == 4 && ChooseReferencePoint() != 1)
        return;
    s->SetRefMode(value);
    stakeHost().StakeSettingsChanged(0);
}

// Returns 1 only when a point has been chosen and its name stored. Cancelling, an empty choice and
// the start of a map pick all give 0, and the caller then changes nothing.
int CStakeViewDlg::ChooseReferencePoint()
{
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(24948));
    menu.AddItem(CLoadStr(24949), 0, 0);
    menu.AddItem(CLoadStr(24950), 1, 0);
    if (menu.RunMenu(0) == CMenu1Dlg::ResultCancel)
        return 0;
    switch (menu.GetChosenId()) {
    case 0:
        // The view covers the map, so it must go before the user can pick there; the callback
        // brings it back.
        ShowWindow(SW_HIDE);
        stakeHost().EnterPointSelection(&CStakeViewDlg::OnReferencePointPicked);
        return 0;
    case 1: {
        CgPoint* point = stakeHost().PickPoint();
        StkManager* s = stake();
        if (!point || !s)
            return 0;
        s->SetRefPnt(point->getName());
        return 1;
    }
    default:
        return 0;
    }
}

int CStakeViewDlg::OnReferencePointPicked(int code, const Pnt* point)
{
    // The point is copied before the selection mode is left, as the pointer may not outlive that
    // mode.
    const Pnt picked = point ? *point : Pnt();
    stakeHost().LeavePointSelection();
    // The view returns for each answer, also when the user has given up the pick.
    if (g_view)
        g_view->ShowWindow(SW_SHOW);
    StkManager* s = stake();
    if (code == kAccepted && point && s) {
        // The mode and the name are both stored before the host is told, so it reads a complete
        // setting.
        s->SetRefMode(StakeRefMode::RefPoint);
        s->SetRefPnt(picked.GetIdTxt());
        stakeHost().StakeSettingsChanged(0);
    }
    return 1;
}

// ---- painting

int CStakeViewDlg::HeaderHeight(int clientHeight)
{
    // A tenth of the height but at least 20 pixels: 480 gives 48 and 150 gives 20.
    return std::max(20, int(clientHeight * 0.1));
}

void CStakeViewDlg::PlaceOverMap()
{
    CRect map;
    if (!stakeHost().MapClientScreenRect(&map))
        return;
    const CRect client = GetClientRect();
    // This runs inside the paint, and moving the window brings on another paint. Ending here once
    // the sizes agree stops that circle.
    if (map.Width() == client.Width() && map.Height() == client.Height())
        return;
    QWidget* w = GetWidget();
    // The host gives screen coordinates, but a child widget is placed relative to its parent, so
    // the corner is converted and the size kept.
    if (w && !w->isWindow() && w->parentWidget()) {
        const QPoint at = w->parentWidget()->mapFromGlobal(QPoint(map.left, map.top));
        map = CRect(at.x(), at.y(), at.x() + map.Width(), at.y() + map.Height());
    }
    MoveWindow(map, FALSE);
    RaiseWindow();
}

void CStakeViewDlg::RaiseWindow()
{
    QWidget* w = GetWidget();
    // Screens without a window system have no order of windows to change;
    // inside the main window the order is the widgets' own.
    const QString platform = QGuiApplication::platformName();
    if (w && (!w->isWindow() || (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))))
        w->raise();
}

void CStakeViewDlg::OnPaint(CDC& dc)
{
    ++m_paints;
    // Comes before the client rectangle is read, since it can change the size that everything
    // below is measured from.
    PlaceOverMap();
    const CRect client = GetClientRect();
    const int h = HeaderHeight(client.Height());
    if (m_refButton) {
        m_refButton->MoveWindow(1, 1, client.Width() - 2, h - 2, FALSE);
        m_refButton->ShowWindow(SW_SHOW);
    }
    QPainter* p = dc.GetPainter();
    // The one-pixel rim around the header button.
    p->fillRect(QRect(0, 0, client.Width(), h), ColorFromRef(m_backColour));
    // The area is finished in memory and then copied in one step, so no half-drawn picture is
    // seen. The header height goes along because the messages take their font size from it.
    if (client.Height() > h && client.Width() > 0)
        p->drawImage(0, h, RenderArea(client.Width(), client.Height() - h, h));
    UpdateTitle();
}

QFont CStakeViewDlg::MakeFont(int height, bool bold) const
{
    QFont f = m_logFont;
    if (f.families().isEmpty()) {
        f = QFont(QStringLiteral("Tahoma"));
        f.setFamilies({QStringLiteral("Tahoma"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
        f.setStyleHint(QFont::SansSerif);
    }
    // The size is in pixels so that the text grows with the view. Qt refuses a pixel size of 0,
    // which a very small view would otherwise ask for.
    f.setPixelSize(std::max(1, height));
    f.setBold(bold);
    return f;
}

// Valid data decides first, unless the near-target message covers it. Without data the message
// appears only after the wait has run out, and before that the result is the plain background. It
// changes no member, so the same state gives the same picture for a size.
QImage CStakeViewDlg::RenderArea(int width, int height, int headerHeight) const
{
    // The image is at least one pixel each way, as a painter cannot work on an empty one.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(ColorFromRef(m_backColour));
    QPainter p(&image);
    p.setPen(kBlack);
    const QRect area(0, 0, width, height);
    if (m_dataValid && !m_nearTarget) {
        if (m_method == 1)
            DrawCompass(p, area);
        else if (m_method == 2)
            DrawRows(p, area);
        else if (m_method == 3)
            DrawTurn(p, area);
    } else if (m_noData || m_nearTarget) {
        DrawMessage(p, area, headerHeight);
    }
    return image;
}

// Font and margins follow the header height. The stored waiting text has precedence; otherwise the
// near-target text is drawn.
void CStakeViewDlg::DrawMessage(QPainter& p, const QRect& area, int h) const
{
    p.setFont(MakeFont(int(h * 0.8), true));
    p.setPen(kBlack);
    const QRect box(QPoint(area.left() + h / 2, area.top() + h), QPoint(area.right() - h / 2, area.bottom() - h));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_noData ? m_waitText : CLoadStr(27035));
}

// Centres either a text or a picture on one point. Picture number 0 means text, and for any other
// number the text is ignored.
void CStakeViewDlg::DrawLabel(QPainter& p, QPoint at, int bitmap, const QString& text, int fontHeight,
                              int maxWidth) const
{
    if (bitmap == 0) {
        p.save();
        p.setFont(fitted(p.font(), text, maxWidth));
        // An oversized box with the point at its middle centres the text without measuring it: a
        // point at x 100 gives a box from -1900 to 2100.
        const QRect box(at.x() - 2000, at.y() - 1000, 4000, 2000);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
        p.restore();
        return;
    }
    const QImage source = LoadDlgImage(bitmap);
    if (source.isNull() || source.height() == 0)
        return;
    // Keeps the proportions: a picture of 64 by 32 drawn 48 high becomes 96 wide.
    const int w = std::max(1, source.width() * fontHeight / source.height());
    // The picture's transparent parts are white, so the AND leaves the
    // drawing under them as it was.
    QImage opaque(source.size(), QImage::Format_RGB32);
    opaque.fill(kWhite);
    {
        QPainter q(&opaque);
        q.drawImage(0, 0, source);
    }
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(QRect(at.x() - w / 2, at.y() - fontHeight / 2, w, fontHeight), opaque);
    p.restore();
}

void CStakeViewDlg::DrawCompass(QPainter& p, const QRect& area) const
{
    const int W = area.width(), H = area.height();
    // A view higher than wide puts the label and the distance on two lines. A size of 480 by 600
    // gives a band of 120 and a font of 54; 800 by 400 gives one line, a band of 40 and a font of
    // 36.
    const int lines = W < H ? 2 : 1;
    const int E = std::max(int(H * lines * 0.1), lines == 2 ? 40 : 20);
    const QRect band(area.left(), area.top() + H - E, W, E);
    const int fontHeight = int(E * 0.9 / lines);
    p.setFont(MakeFont(fontHeight, true));
    p.setPen(QPen(kBlack, 2));
    p.setBrush(Qt::NoBrush);

    // The message takes the place of the circle and the arrow, while the distance below is still
    // drawn.
    if (m_standingStill) {
        const int text = stakeHost().GetInstrumentType() == StakeKind::TotalStation ? 27036 : 27034;
        const QRect box(QPoint(area.left() + 10, area.top() + H / 4), QPoint(area.right() - 10, area.bottom()));
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, CLoadStr(text));
    } else {
        const QPoint centre((area.left() + area.left() + W) / 2, (area.top() + band.top()) / 2);
        // The largest square above the band; circle, arrow and labels are all fractions of its
        // side.
        const int P = std::min(W, band.top() - area.top());
        const int D = int(0.9 * P);
        p.drawEllipse(centre, D / 2, D / 2);
        const int A = int(0.6 * P);
        if (m_compassAngle >= 0.0) {
            // The two halves in different greys make the arrow look folded along its middle.
            const auto halves = CompassArrow(centre, A, m_compassAngle);
            const QColor first(55, 55, 55), second(97, 97, 97);
            polygon(p, halves[0], first, 1, &first);
            polygon(p, halves[1], second, 1, &second);
        }
        if (m_heading >= 0.0) {
            // Puts the labels halfway between circle and arrow. A side of 400 gives a circle of
            // 360 and an arrow of 240, so their mean is 300 and the radius 150.
            const int R = ((D + A) / 2) / 2;
            // The ring turns against the heading, as the top of the view is the direction of
            // travel. At heading 90 the 0 label moves to the left and the 90 label to the top.
            const QPoint at[4] = {centre + RotatePoint(0, -R, -m_heading), centre + RotatePoint(0, R, -m_heading),
                                  centre + RotatePoint(-R, 0, -m_heading), centre + RotatePoint(R, 0, -m_heading)};
            p.setPen(kBlack);
            StkManager* s = stake();
            // Modes 0 and 8 write all four directions; the other frames mark only their own zero
            // direction. Without a manager the view acts as in mode 0.
            switch (s ? s->GetRefMode() : 0) {
            case 0:
            case 8:
                DrawLabel(p, at[0], 0, CLoadStr(28265), fontHeight);
                DrawLabel(p, at[1], 0, CLoadStr(28267), fontHeight);
                DrawLabel(p, at[2], 0, CLoadStr(28268), fontHeight);
                DrawLabel(p, at[3], 0, CLoadStr(28266), fontHeight);
                break;
            case 1:
                DrawLabel(p, at[0], 2866, QString(), fontHeight);
                break;
            case 2:
                DrawLabel(p, at[0], 521, QString(), fontHeight);
                break;
            case 4:
                DrawLabel(p, at[0], 0, QStringLiteral("Pnt"), fontHeight);
                break;
            default:
                DrawLabel(p, at[0], 0, QStringLiteral("Ref"), fontHeight);
                break;
            }
        }
    }

    p.setPen(kBlack);
    const QString label = CLoadStr(27031);
    if (lines == 1) {
        drawLine(p, band, Qt::AlignCenter, label + u' ' + m_distanceText, m_textFlags);
    } else {
        const QRect upper(band.left(), band.top(), band.width(), band.height() / 2);
        // The lower half is what the upper one leaves, so an odd band height loses no pixel.
        const QRect lower(band.left(), band.top() + band.height() / 2, band.width(), band.height() - band.height() / 2);
        drawLine(p, upper, Qt::AlignCenter, label, m_textFlags);
        drawLine(p, lower, Qt::AlignCenter, m_distanceText, m_textFlags);
    }
}

namespace {

// The row measures that the delta rows and the turn screen share.
struct RowMeasures
{
    // In order: the height of a row, the side of the symbol and value font, the outer margin, the
    // gap, the side of the indicator and the width left for the value. An area of 480 by 300 gives
    // 100, 60, 15, 30, 75 and 284.
    int r, m, p, g, s, tw;
    RowMeasures(int W, int H)
    {
        r = H / 3;
        m = int(W * 0.125);
        // In a wide, low view the width would make the symbol higher than its row. At 1000 by 300
        // it would be 125 in a row of 100, so it becomes 97, and the indicator is held back in the
        // same way.
        if (m > r)
            m = r - 3;
        p = int(m * 0.25);
        g = int(m * 0.5);
        s = int(m * 1.25);
        if (s > r)
            s = r - 3;
        // This can fall below 0 in a very narrow view, which is why the drawing code limits it to
        // 0.
        tw = W - s - 2 * p - g - m - 1;
    }
};

} // namespace

void CStakeViewDlg::DrawRows(QPainter& p, const QRect& area) const
{
    const RowMeasures k(area.width(), area.height());
    const QFont valueFont = MakeFont(k.m, true), wordFont = MakeFont(k.s, true);
    const int top = area.top();
    // Neighbouring rows are one pixel apart and the last one takes the remainder. For a height of
    // 300 they run from 1 to 101, from 102 to 202 and from 203 to 299.
    const int tops[3] = {top + 1, top + k.r + 2, top + 2 * k.r + 3};
    const int bottoms[3] = {top + k.r + 1, top + 2 * k.r + 2, area.top() + area.height() - 1};
    StkManager* s = stake();
    const int refMode = s ? s->GetRefMode() : 0;
    for (int i = 0; i < 3; ++i) {
        const int middle = (tops[i] + bottoms[i]) / 2;
        const QPoint indicator(area.left() + k.p + k.s / 2, middle);
        if (m_rowAngle[i] >= 0.0) {
            // The third row is the height and has its own arrow with a level bar. The other two
            // show an arrow in the frame of a reference and a direction word in mode 0.
            if (i == 2) {
                const auto parts = LevelArrow(indicator, k.s, m_rowAngle[i]);
                polygon(p, parts[0], kBlack, 2, &kGrey);
                polygon(p, parts[1], kBlack, 2, &kGrey);
            } else if (refMode != 0) {
                polygon(p, BlockArrow(indicator, k.s, m_rowAngle[i]), kBlack, 2, &kGrey);
            } else {
                p.setFont(wordFont);
                p.setPen(kBlack);
                // The word keeps to the indicator's column.
                DrawLabel(p, indicator, 0, m_rowDirText[i], k.s, k.s + k.g);
            }
        }
        // Counted from the measures and not from what was drawn, so the values stay in line when a
        // row has no indicator.
        const int boxLeft = area.left() + k.p + k.s + k.g;
        p.setFont(valueFont);
        p.setPen(kBlack);
        drawLine(p, QRect(boxLeft, tops[i], std::max(0, k.tw), bottoms[i] - tops[i]), Qt::AlignLeft | Qt::AlignVCenter,
                 m_rowValueText[i], m_textFlags);
        const QPoint symbol(boxLeft + k.tw + k.m / 2 + 1, middle);
        if (m_rowTolerance[i] == 1)
            drawSymbol(p, Tick(symbol, k.m), TickColour);
        else if (m_rowTolerance[i] == -1)
            drawSymbol(p, Cross(symbol, k.m), CrossColour);
    }
}

void CStakeViewDlg::DrawTurn(QPainter& p, const QRect& area) const
{
    const RowMeasures k(area.width(), area.height());
    p.setFont(MakeFont(k.m, true));
    p.setPen(kBlack);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Lets the text wrap in a box of practically unlimited height to learn how high it really is
    // at this width.
    const int textHeight = p.boundingRect(QRect(area.left(), 0, area.width(), 100000), flags, m_angleText).height();
    // Centres the angle in the upper two thirds: with a height of 300 and text 60 high it starts
    // at 70.
    const int y = area.top() + int((0.67 * area.height() - textHeight) / 2);
    p.drawText(QRect(area.left(), y, area.width(), textHeight), flags, m_angleText);
    // A missing turn leaves the target angle alone on the screen.
    if (m_turnText.isEmpty())
        return;
    // The same limits as the third offset row, so the turn stands where the height stands in the
    // other view.
    const int top = area.top() + 2 * k.r + 3, bottom = area.top() + area.height() - 1;
    const int middle = (top + bottom) / 2;
    if (m_turnAngle >= 0.0)
        polygon(p, BlockArrow(QPoint(area.left() + k.p + k.m + k.s / 2, middle), k.s, m_turnAngle), kBlack, 2, &kGrey);
    drawLine(p, QRect(area.left() + k.p + k.m + k.s + k.g, top, std::max(0, k.tw), bottom - top),
             Qt::AlignLeft | Qt::AlignVCenter, m_turnText, m_textFlags);
}

// ---- shapes

QPoint CStakeViewDlg::RotatePoint(double x, double y, double degrees)
{
    // The arctangent of 1 is 45 degrees in radians, so this converts degrees to radians. As y
    // grows downwards, a positive angle turns clockwise on the screen: the point 0, -10 turned by
    // 90 becomes 10, 0. Truncating towards zero treats both sides of the centre alike.
    const double rad = degrees * std::atan(1.0) / 45.0;
    const double c = std::cos(rad), s = std::sin(rad);
    return QPoint(int(std::trunc(x * c - y * s)), int(std::trunc(y * c + x * s)));
}

// At angle 0 the tip points up; the seven corners run from the tip round the head and the shaft.
std::vector<QPoint> CStakeViewDlg::BlockArrow(QPoint centre, int size, double angle)
{
    return rotated(centre, size, angle,
                   {{0, -0.5}, {0.5, 0.15}, {0.25, 0.15}, {0.25, 0.5}, {-0.25, 0.5}, {-0.25, 0.15}, {-0.5, 0.15}});
}

// A flat bar and a triangle whose tip touches it. At 0 the tip points up to the bar, and at 180
// both are turned over together.
std::array<std::vector<QPoint>, 2> CStakeViewDlg::LevelArrow(QPoint centre, int size, double angle)
{
    return {rotated(centre, size, angle, {{-0.5, -0.3}, {0.5, -0.3}, {0.5, -0.2}, {-0.5, -0.2}}),
            rotated(centre, size, angle, {{0, -0.2}, {0.5, 0.3}, {-0.5, 0.3}})};
}

// The right half comes first, then the left. Both share the edge from the tip to the notch at the
// tail, so they meet without a gap at any angle.
std::array<std::vector<QPoint>, 2> CStakeViewDlg::CompassArrow(QPoint centre, int size, double angle)
{
    return {rotated(centre, size, angle, {{0, -0.55}, {0.3, 0.45}, {0, 0.25}}),
            rotated(centre, size, angle, {{0, -0.55}, {-0.3, 0.45}, {0, 0.25}})};
}

// Gives the surrounding box of the disc and the six corners of the check mark, both from the same
// odd size so that they stay centred on each other.
std::pair<QRect, std::vector<QPoint>> CStakeViewDlg::Tick(QPoint centre, int size)
{
    const int c = oddSize(size);
    return {circleBox(centre, c),
            unrotated(centre, c, {{0.19, -0.22}, {0.31, -0.13}, {-0.07, 0.25}, {-0.31, 0.02}, {-0.2, -0.1}, {-0.07, 0.03}})};
}

// Twelve corners go once round the outline of the cross, so it is filled as one shape and not as
// two crossing bars.
std::pair<QRect, std::vector<QPoint>> CStakeViewDlg::Cross(QPoint centre, int size)
{
    const int c = oddSize(size);
    return {circleBox(centre, c), unrotated(centre, c,
                                            {{0.17, -0.27}, {0.27, -0.17}, {0.1, 0}, {0.27, 0.17}, {0.17, 0.27},
                                             {0, 0.1}, {-0.17, 0.27}, {-0.27, 0.17}, {-0.1, 0}, {-0.27, -0.17},
                                             {-0.17, -0.27}, {0, -0.1}})};
}
