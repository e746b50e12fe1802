// What the map view draws over the scene: the staking arrow with its line to
// the station, the orientation overlay, the north arrow, the scale bar and
// the texts written straight onto the window.

#include "view/NDCView.h"
#include "view/PromptLines.h"

#include "view/DoublePrecision.h"
#include "view/NDCModel.h"

#include "tools/HiDpi.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The last values each input acted on, one set for the whole run.
struct LastPosition
{
    double north = 0, east = 0, elevation = 0;
};
struct LastArrow
{
    // Values of the arrow last drawn, not last received: DrawStakeArrow writes them only once it
    // has decided to draw.
    double north = 0, east = 0, elevation = 0, speed = 0;
};
LastArrow g_lastArrow;
LastPosition g_lastTotalStation;
LastPosition g_lastGnss;

constexpr int kTotalStation = 2, kTotalStationDemo = 3, kLaserMeter = 256;

// For these types the arrow gets no line to a station, and ShowInstrumentOverlay hides the
// orientation overlay and empties the prompt.
bool IsGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// Without an application the result is 64, which matches neither the GNSS types nor the constants
// above, so no instrument-specific branch is taken.
int InstrumentType()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 64;
}

const CHiDpi* HiDpi()
{
    return QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
}
int ScaleX(int v)
{
    return HiDpi() ? HiDpi()->ScaleX(v) : v;
}
int ScaleY(int v)
{
    return HiDpi() ? HiDpi()->ScaleY(v) : v;
}

// A coordinate that can place the arrow.
bool Usable(double v)
{
    // The finite test is needed beside NOVALUE because NaN compares unequal to everything and
    // would pass the second test alone.
    return std::isfinite(v) && v != NOVALUE;
}

// Speed and heading without usable movement data count as none.
double MovementOr0(double v)
{
    return Usable(v) ? v : 0.0;
}

// Nothing is thinned away unless it moved more than a millimetre-sized step.
bool MovedMoreThanStep(const LastPosition& last, double north, double east, double elevation)
{
    // Each axis is tested alone, not the distance: a move of 0.0009 on all three at once still
    // counts as standing still.
    return std::fabs(north - last.north) > 0.001 || std::fabs(east - last.east) > 0.001
           || std::fabs(elevation - last.elevation) > 0.001;
}

void Store(LastPosition& last, double north, double east, double elevation)
{
    last = {north, east, elevation};
}

// The staking overlay without its marker and line, the arrow back at the
// origin.
void EmptyStakeTarget(hk::Key target)
{
    // The key must be valid; callers check it. The matrix is reset because DrawStakeArrow adds its
    // turns, scale and shift to whatever the arrow segment already holds.
    hk::OpenSegmentByKey(target);
    hk::OpenSegment(QStringLiteral("arrow"));
    hk::UnSetModellingMatrix();
    hk::CloseSegment();
    hk::CloseSegment();
    // Only the target's own geometry goes. The triangle in the arrow subsegment is inserted once
    // by InitOverlaySegments and has to survive.
    FlushSegmentContents(hk::ShowSegment(target), QStringLiteral("geometry"));
}

// The north arrow's picture turned clockwise by degrees on a square of its
// diagonal, its own background (the corner colour) left clear so that the
// map shows around the turned picture.
QImage TurnedPicture(const QByteArray& rgb, int w, int h, double degrees)
{
    // The size is computed in qsizetype so that large pictures do not overflow int. A short buffer
    // gives a null image, which the caller takes as "keep the upright picture".
    if (w <= 0 || h <= 0 || rgb.size() < qsizetype(w) * h * 3)
        return QImage();
    QImage source(w, h, QImage::Format_RGBA8888);
    const auto* src = reinterpret_cast<const unsigned char*>(rgb.constData());
    const QRgb clear = qRgb(src[0], src[1], src[2]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = src + (size_t(y) * w + x) * 3;
            const QRgb c = qRgb(p[0], p[1], p[2]);
            // Every pixel of the corner's colour turns transparent, inside the picture as well as
            // around it.
            source.setPixel(x, y, c == clear ? qRgba(0, 0, 0, 0) : c);
        }
    // The diagonal holds the picture at any angle, and the lowest bit makes the side odd: 60 by 80
    // gives 100, then 101.
    const int side = int(std::ceil(std::hypot(w, h))) | 1;
    QImage out(side, side, QImage::Format_RGBA8888);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Origin to the middle first, then the turn, then the picture drawn from minus half its size:
    // in this order it turns about its own centre.
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-w / 2.0, -h / 2.0), source);
    painter.end();
    return out;
}

} // namespace

// False when the service is not set, when it fails, or when the point it gives has no defined plan
// coordinates.
bool NDCView::StationPoint(Pnt* station) const
{
    // The set-up's station comes from the program (the observation
    // controller); without one the line to the station is not drawn.
    return viewServices().stationPoint && viewServices().stationPoint(station) && crds_xyDefined(*station);
}

void NDCView::InitOverlaySegments()
{
    if (!hk::IsValidKey(m_workareaKey))
        return;
    // This also removes the earlier orientation and target segments, so both keys are taken anew
    // below and older copies of them must not be used.
    FlushSegmentContents(hk::ShowSegment(m_workareaKey), QStringLiteral("everything"));
    hk::OpenSegmentByKey(m_workareaKey);
    hk::StyleSegment(QStringLiteral("?style library/mapfont"));
    hk::SetTextAlignment(QStringLiteral("<v"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    hk::SetColorByIndex(QStringLiteral("text"), m_ndcModel ? m_ndcModel->GetMapTextColourIndex() : 255);
    hk::SetMarkerSymbol(QStringLiteral("()"));
    hk::SetMarkerSize(HiDpi() ? HiDpi()->ScaleY(0.5) : 0.5);
    hk::SetVisibility(QStringLiteral("text=off"));
    m_orientationKey = hk::OpenSegment(QStringLiteral("orientation"));
    hk::CloseSegment();
    m_targetKey = hk::OpenSegment(QStringLiteral("target"));
    // Hidden until DrawStakeArrow switches edges, lines and markers on for the first position.
    hk::SetVisibility(QStringLiteral("off"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    hk::OpenSegment(QStringLiteral("arrow"));
    // one unit wide, its tip along +y: turned, scaled and moved per drawing
    const hk::Pt triangle[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 1, 0}};
    // The corners average to the origin, so the arrow turns about its centroid and the centroid
    // lands on the tracked position.
    hk::InsertPolygon(3, triangle);
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

// Returns whether the arrow was shown before. The remembered state is cleared even when there is
// no valid segment to empty.
int NDCView::ClearStakeArrow()
{
    const int wasShown = m_arrowShown;
    m_arrowShown = 0;
    std::fill(std::begin(m_arrow), std::end(m_arrow), 0.0);
    if (!hk::IsValidKey(m_targetKey))
        return wasShown;
    EmptyStakeTarget(m_targetKey);
    hk::OpenSegmentByKey(m_targetKey);
    hk::SetVisibility(QStringLiteral("geometry=off"));
    hk::CloseSegment();
    return wasShown;
}

void NDCView::ResetStakeOverlay()
{
    // Cleared first because InitOverlaySegments rebuilds the segments but leaves m_arrowShown and
    // m_arrow as they are.
    ClearStakeArrow();
    InitOverlaySegments();
}

// Mode 0 takes a new position and remembers it in m_arrow; other modes ignore the passed values
// and redraw the remembered ones, for instance at another zoom. Mode 1 does so only while the
// arrow is shown.
void NDCView::DrawStakeArrow(int mode, double north, double east, double elevation, double speed, double heading)
{
    if (mode == 1 && !m_arrowShown)
        return;
    if (!hk::IsValidKey(m_targetKey))
        return;
    bool wasShown = true;
    if (mode == 0) {
        if (!Usable(north) || !Usable(east) || !Usable(elevation))
            return; // a broken track value neither moves nor draws the arrow
        // Remembered before the threshold test below, so a later redraw uses the newest position
        // even if this call ends without drawing.
        m_arrow[0] = north, m_arrow[1] = east, m_arrow[2] = elevation;
        // Heading is stored before speed, the reverse of the parameter order.
        m_arrow[3] = MovementOr0(heading), m_arrow[4] = MovementOr0(speed);
        wasShown = m_arrowShown != 0;
        m_arrowShown = 1;
    }
    north = m_arrow[0], east = m_arrow[1], elevation = m_arrow[2], heading = m_arrow[3], speed = m_arrow[4];
    float fieldW = 0, fieldH = 0, target[3];
    GetFieldAndTarget(&fieldW, &fieldH, target);
    const double m = std::min(fieldW, fieldH);

    // Small moves at walking pace are not worth a redraw.
    if (mode == 0 && wasShown) {
        // One percent of the shorter field side: a field of 80 by 50 gives 0.5. Both the new and
        // the last drawn speed must be below 0.1, so the first position after a stop is still
        // drawn and the filled arrow becomes an outline.
        const double threshold = 0.01 * m;
        if (std::fabs(north - g_lastArrow.north) < threshold && std::fabs(east - g_lastArrow.east) < threshold
            && speed < 0.1 && g_lastArrow.speed < 0.1)
            return;
    }
    // Skipped positions do not get here, so slow creep adds up: with a threshold of 0.5, steps of
    // 0.2 are skipped twice and the third, 0.6 away, is drawn.
    g_lastArrow = {north, east, elevation, speed};

    const int textColour = m_ndcModel ? m_ndcModel->GetMapTextColourIndex() : 255;
    EmptyStakeTarget(m_targetKey);
    hk::OpenSegmentByKey(m_targetKey);
    hk::SetMarkerSymbol(QStringLiteral("."));
    hk::SetVisibility(QStringLiteral("edges=on,lines=on,markers=on"));
    hk::SetLinePattern(QStringLiteral("...."));
    hk::SetColorByIndex(QStringLiteral("edges"), 5);
    hk::SetColorByIndex(QStringLiteral("lines"), textColour);
    hk::CloseSegment();

    // Shifted to the model's origin while still double, since large survey coordinates would lose
    // their fine digits in the float casts below. The Pnt named position keeps the unshifted
    // values.
    double x = east, y = north, z = elevation;
    if (m_ndcModel)
        m_ndcModel->ShiftToOrigin(x, y, z);
    const Pnt position(QString(), east, north, elevation);
    const bool gnss = IsGnssType(InstrumentType());
    Pnt station;
    // With a GNSS type the station is not even asked for, so there is no line and a slow arrow is
    // not turned toward anything.
    const bool haveStation = !gnss && StationPoint(&station);

    hk::OpenSegmentByKey(m_targetKey);
    hk::InsertMarker(float(x), float(y), float(z));
    if (haveStation && m_ndcModel)
        m_ndcModel->InsertLine(&position, &station, 1); // dotted by the line pattern above
    hk::OpenSegment(QStringLiteral("arrow"));
    const double oriented = viewServices().coordinatesOriented();
    // This turn comes on top of the one for heading or station below.
    if (viewServices().gnssConnected() && oriented != 0)
        hk::RotateObject(0, 0, oriented);
    if (speed > 0.1) {
        // filled, along the direction of travel
        hk::SetVisibility(QStringLiteral("faces=on"));
        // Headings run clockwise from north, rotations counter-clockwise, hence the sign: 90
        // becomes -90 and takes the tip from +y (north) to +x (east).
        hk::RotateObject(0, 0, -heading);
    } else {
        // outline, toward the instrument
        hk::SetVisibility(QStringLiteral("faces=off"));
        const double toStation = haveStation ? azm(position, station) : NOVALUE;
        // Without a station or a usable azimuth the outline keeps its upright direction.
        if (toStation != NOVALUE)
            hk::RotateObject(0, 0, -toStation);
    }
    // 15 pixels wide at any zoom
    const QSize client = hk::ShowWindowSize(GetViewKey());
    // Field height over window height is scene units per pixel: 120 over 600 is 0.2, times 15
    // gives a scale of 3. A window without height gives 0 instead of a division by zero.
    const double s = client.height() > 0 ? fieldH / client.height() * 15.0 : 0.0;
    hk::ScaleObject(s, s, 0);
    // The shift comes last, otherwise the position itself would be scaled and turned.
    hk::TranslateObject(x, y, z);
    hk::CloseSegment();
    hk::CloseSegment();

    // Only a new position asks for a repaint here; the other modes leave that to the caller.
    if (mode == 0)
        if (QWidget* widget = GetWidget())
            widget->update();
}

void NDCView::UpdateStakePosition(double north, double east, double elevation, double speed, double heading)
{
    if (!Usable(north) || !Usable(east) || !Usable(elevation))
        return;
    // While no arrow is shown the step test is passed over, so the first position after a clear
    // appears even if the instrument has not moved.
    if (m_arrowShown) {
        const int type = InstrumentType();
        bool test = true;
        if (type == kTotalStationDemo)
            test = false;
        else if ((type == kTotalStation || type == kLaserMeter) && !viewServices().canSearch())
            test = false; // a mechanical instrument's positions come one by one, each worth showing
        if (test && !MovedMoreThanStep(g_lastTotalStation, north, east, elevation) && m_arrowRedrawForced != 1) {
            // The reference follows skipped positions too, so the step is measured from the last
            // one received, unlike the threshold in DrawStakeArrow.
            Store(g_lastTotalStation, north, east, elevation);
            return;
        }
    }
    // The forced redraw holds for one accepted position only.
    m_arrowRedrawForced = 0;
    if (viewServices().showTrackedPosition)
        viewServices().showTrackedPosition(north, east, elevation, MovementOr0(speed), MovementOr0(heading));
    DrawStakeArrow(0, north, east, elevation, speed, heading);
    Store(g_lastTotalStation, north, east, elevation);
}

// Unlike UpdateStakePosition, this applies the step test even while no arrow is shown, and reports
// nothing to showTrackedPosition. To draw an unmoved position, m_arrowRedrawForced must be 1
// beforehand.
void NDCView::UpdateGnssStakePosition(double north, double east, double elevation, double speed, double heading)
{
    if (!Usable(north) || !Usable(east) || !Usable(elevation))
        return;
    if (!MovedMoreThanStep(g_lastGnss, north, east, elevation) && m_arrowRedrawForced != 1) {
        Store(g_lastGnss, north, east, elevation);
        return;
    }
    m_arrowRedrawForced = 0;
    DrawStakeArrow(0, north, east, elevation, speed, heading);
    Store(g_lastGnss, north, east, elevation);
}

// Changing the instrument drops the arrow, and the result tells whether one was shown. The
// orientation overlay is visible for total stations and the laser meter only.
int NDCView::ShowInstrumentOverlay()
{
    const int type = InstrumentType();
    QString visibility = QStringLiteral("everything=off");
    if (type == kTotalStation || type == kTotalStationDemo || type == kLaserMeter) {
        visibility = QStringLiteral("everything=on");
    } else if (IsGnssType(type)) {
        SetPromptText(QString(), 0);
    }
    if (hk::IsValidKey(m_orientationKey)) {
        hk::OpenSegmentByKey(m_orientationKey);
        hk::SetVisibility(visibility);
        hk::CloseSegment();
    }
    return ClearStakeArrow();
}

// DrawNorthArrow and DrawRotationLabel both ask here, so the label makes room for the picture
// really drawn.
int NDCView::NorthArrowBitmap()
{
    return viewServices().useLegacyBitmap() == 1 ? 3189 : 2868;
}

void NDCView::DrawNorthArrow(double angle, const QString* label)
{
    // Kept even without a HUD segment, since DrawRotationLabel paints it with QPainter and not
    // through the scene.
    m_shownRotationLabel = label ? *label : QString();
    if (!hk::IsValidKey(m_hudKey))
        return;
    hk::OpenSegmentByKey(m_hudKey);
    // Opened and closed once to create the segment or find the existing one, then emptied, so
    // repeated calls replace the arrow instead of stacking it.
    const hk::Key northArrow = hk::OpenSegment(QStringLiteral("northarrow"));
    hk::CloseSegment();
    FlushSegmentContents(hk::ShowSegment(northArrow), QStringLiteral("everything"));
    hk::OpenSegmentByKey(northArrow);
    hk::SetVisibility(QStringLiteral("faces=on,markers=off,edges=off,lines=off,text=on"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    const hk::Key arrow = hk::OpenSegment(QStringLiteral("arrow"));
    const int bitmap = NorthArrowBitmap();
    int w = 0, h = 0;
    if (m_ndcModel) {
        const hk::Key upright = m_ndcModel->InsertImageMarkerAtXYZ(0, 0, 0, bitmap, 0);
        m_ndcModel->GetCachedImageSize(bitmap, &w, &h);
        // On a map turned for staking the picture turns too: north lies
        // counter-clockwise from the top by the turn.
        const double turn = std::remainder(angle - viewServices().coordinatesOriented(), 360.0);
        // The remainder lies between -180 and 180, and whole turns come out as 0, which keeps the
        // upright picture.
        if (hk::IsValidKey(upright) && std::isfinite(turn) && turn != 0) {
            int bw = 0, bh = 0;
            const QByteArray rgb = m_ndcModel->BitmapToRGB(bitmap, &bw, &bh);
            // TurnedPicture turns clockwise, so the sign is changed: a turn of 30 passes -30, and
            // 350, reduced to -10, passes 10.
            const QImage turned = TurnedPicture(rgb, bw, bh, -turn);
            if (!turned.isNull()) {
                // The upright picture goes only once the turned one exists; if the bitmap cannot
                // be read, it stays as the fallback.
                hk::DeleteByKey(upright);
                hk::InsertImage(0, 0, 0, QStringLiteral("rgba"), turned.width(), turned.height(), turned.constBits());
            }
        }
    }
    // inset from the top-right corner by the picture's own size
    hk::DPt inWindow;
    // The window spans -1 to 1. With a picture 48 wide in a window of 480, pixel 48 lies at -0.8,
    // and negated it puts the arrow at 0.8, one picture width in from the right edge.
    if (hk::ComputeCoordinates(arrow, QStringLiteral("local pixels"), {double(w), double(h), 0},
                               QStringLiteral("local window"), &inWindow))
        hk::TranslateObject(-inWindow.x, inWindow.y, -1000);
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

// Rounds up to a multiple of a step that depends on the size: 0.034 gives 0.04 with two decimals,
// 7.2 gives 8, 34 gives 40 and 340 gives 350.
NDCScaleBarLength NDCView::ScaleBarLength(double x)
{
    NDCScaleBarLength out;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(x > 0) || !std::isfinite(x))
        return out;
    const double magnitude = std::floor(std::log10(x));
    double step = 0;
    if (x < 1) {
        step = std::pow(10.0, magnitude);
        out.decimals = int(std::fabs(magnitude));
    } else if (x < 10) {
        step = 2;
    } else if (x < 100) {
        step = 10;
    } else {
        step = 5 * std::pow(10.0, magnitude - 1);
    }
    out.length = std::ceil(x / step) * step;
    // 0.97 rounds up to 1 with a step of 0.1; without this it would be labelled 1.0.
    if (x < 1 && out.length == 1)
        out.decimals = 0;
    return out;
}

void NDCView::DrawScaleBar(QString* label, int* x)
{
    if (!hk::IsValidKey(m_hudKey))
        return;
    hk::DPt left, right;
    double u = 0; // scene units per window unit
    // Both ends of the window's bottom edge are taken to world coordinates. Their full distance is
    // used, so a turned map measures the same, and it is halved because the edge is two window
    // units long. If either conversion fails, u stays 0 and no bar is drawn.
    if (hk::ComputeCoordinates(GetSceneKey(), QStringLiteral("local window"), {-1, -1, 0}, QStringLiteral("world"),
                               &left)
        && hk::ComputeCoordinates(GetSceneKey(), QStringLiteral("local window"), {1, -1, 0},
                                  QStringLiteral("world"), &right))
        u = std::hypot(right.x - left.x, right.y - left.y) / 2;

    hk::OpenSegmentByKey(m_hudKey);
    const hk::Key bar = hk::OpenSegment(QStringLiteral("scalebar"));
    hk::CloseSegment();
    FlushSegmentContents(hk::ShowSegment(bar), QStringLiteral("everything"));
    hk::OpenSegmentByKey(bar);
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    hk::SetLineWeight(HiDpi() ? HiDpi()->ScaleY(2.0) : 2.0);

    // the length that 0.35 window units (17.5 % of the width) stand for
    const double width = u * 0.35;
    QString text;
    const NDCScaleBarLength rounded = ScaleBarLength(width);
    if (viewServices().showScaleBar() && GetViewMode() == 2 && rounded.length > 0) {
        // Back to window units: with u at 100 the width is 35, rounded to 40, so the bar is 0.4
        // long. Rounding up at most doubles the length, so the bar stays within 0.7.
        const double b = rounded.length / u;
        if (m_ndcModel)
            m_ndcModel->InsertLineXYZ(0.95, -0.95, -1000, 0.95 - b, -0.95, -1000, 0);
        else
            hk::InsertLine(0.95f, -0.95f, -1000, float(0.95 - b), -0.95f, -1000);
        if (label && x) {
            CSurveyUtilityBase* units = QVGetBaseApp() ? QVGetBaseApp()->UtilBase() : nullptr;
            text = units ? units->FormatLength(rounded.length, 0, 0, 0, rounded.decimals)
                         : QString::number(rounded.length, 'f', rounded.decimals);
            hk::DPt a, c;
            // The label's x is the pixel midway between the bar's ends, where DrawScaleBarText
            // centres it. If a conversion fails, x keeps its old value.
            if (hk::ComputeCoordinates(bar, QStringLiteral("local window"), {0.95, -0.95, 0},
                                       QStringLiteral("local pixels"), &a)
                && hk::ComputeCoordinates(bar, QStringLiteral("local window"), {0.95 - b, -0.95, 0},
                                          QStringLiteral("local pixels"), &c))
                *x = int(std::lround((a.x + c.x) / 2));
        }
    }
    // Set even when no bar was drawn: the empty text keeps DrawScaleBarText from painting an old
    // length.
    if (label)
        *label = text;
    hk::CloseSegment();
    hk::CloseSegment();
}

void NDCView::RedrawScaleBar()
{
    DrawScaleBar(&m_scaleBarLabel, &m_scaleBarX);
    if (hk::IsValidKey(m_hudKey))
        hk::UpdateOptionByKey(m_hudKey, QStringLiteral("redraw everything"));
    Update();
}

void NDCView::DrawPromptText(QPainter& painter)
{
    if (m_promptText.isEmpty() || !viewServices().hasMainFrame())
        return;
    const QFontMetrics metrics(painter.font());
    painter.setPen(m_promptColour);
    // An upright screen is narrower than most prompts: they wrap.
    const int width = painter.device() ? painter.device()->width() : 0;
    const QStringList lines = WrapPromptLines(m_promptText, metrics, width, ScaleX(5));
    const int h = metrics.height();
    // drawText takes the baseline, so the ascent is added to the top of each line.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(ScaleX(5), i * h + metrics.ascent(), lines[i]);
}

void NDCView::DrawScaleBarText(QPainter& painter, QSize size, const QString& label, int x)
{
    if (label.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    const int w = metrics.horizontalAdvance(label);
    int left = x - w / 2;
    // A label centred on a bar near the right edge is pushed left until it ends at the window's
    // edge.
    if (left + w > size.width())
        left = size.width() - w;
    // Above the bar: with a scaled font the fixed offset would put the text
    // on the bar, which sits at 2.5 % of the height from the bottom.
    const double barTop = (1 + 0.95) / 2 * size.height() - (HiDpi() ? HiDpi()->ScaleY(2.0) : 2.0) / 2;
    // The higher of two places wins. Unscaled, a height of 800 puts the bar's top at 779; text 16
    // high then starts at 763, above the fixed 780.
    const int top = std::min(size.height() - ScaleY(20), int(std::floor(barTop)) - metrics.height());
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(left, top + metrics.ascent(), label);
}

void NDCView::DrawRotationLabel(QPainter& painter, QSize size)
{
    // The text of resource 28265 counts as no label.
    if (m_shownRotationLabel.isEmpty() || m_shownRotationLabel == CLoadStr(28265))
        return;
    const QFontMetrics metrics(painter.font());
    // A text longer than the corner holds ("To instrument") ends left of the
    // north arrow's picture, which is centred its own width in from the
    // corner, instead of running off the window; turned for staking, the
    // picture reaches as far left as its turned outline does.
    int left = size.width() - ScaleX(50);
    const int w = metrics.horizontalAdvance(m_shownRotationLabel);
    if (left + w > size.width()) {
        int arrowW = 0, arrowH = 0;
        if (m_ndcModel)
            m_ndcModel->GetCachedImageSize(NorthArrowBitmap(), &arrowW, &arrowH);
        const double turn = (m_viewRotation - viewServices().coordinatesOriented()) * M_PI / 180.0;
        // Width of the turned picture's bounding box, halved: at 0 degrees half the picture's
        // width, at 90 half its height.
        const double halfWidth = std::isfinite(turn)
                                     ? (arrowW * std::fabs(std::cos(turn)) + arrowH * std::fabs(std::sin(turn))) / 2
                                     : arrowW / 2.0;
        // In a window of 480 an unturned picture 48 square reaches left to 408; less a gap of 2
        // the text ends at 406. Without a picture size it ends at the window's edge.
        const int end = arrowW > 0 ? size.width() - arrowW - int(std::ceil(halfWidth)) - ScaleX(2) : size.width();
        // A label wider than the room left starts at 0, so its beginning stays readable.
        left = std::max(0, end - w);
    }
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(left, ScaleY(20) + metrics.ascent(), m_shownRotationLabel);
}

void NDCView::DrawMemoryStatus(QPainter& painter, QSize size)
{
    if (!viewServices().memoryStatus)
        return;
    const QString status = viewServices().memoryStatus();
    if (status.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(30, size.height() - ScaleY(20) + metrics.ascent(), status);
}
