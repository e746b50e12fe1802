// The map's zoom window as a surveyor drags it: three points keyed in, the
// whole job in view, then a box dragged with one point near its left edge.
// The map then shows what the box held, and only that: the box's middle in
// the middle of the map, the box as large as the map's shape allows. The
// points are found on the screen as the dark marks (marker and label) the
// map draws them with.

#include "scenarios/ScenarioFixture.h"

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cmath>

using namespace scenario;

namespace {

// The view bar's buttons at the top of the map (base pixels).
constexpr int kResetX = 114, kWindowX = 205, kViewBarY = 17;
// The map between the view bar and the topo bars (base pixels).
constexpr int kMapTop = 34, kMapBottom = 174;

// One point's mark on the screen: the bounds of its marker and label.
struct Mark
{
    QRect bounds;
    // The marker's lower left: the label stands above and to the right of
    // it, so this corner moves with the point whatever the zoom.
    QPoint anchor() const { return {bounds.left(), bounds.bottom()}; }
    // The point itself: the middle of its marker, a cross 9 pixels wide.
    QPoint point() const { return anchor() + QPoint(4, -4); }
};

// The dark marks of a picture of the map, a mark being dark pixels no
// further than 12 pixels apart. The map's blue prompt, scale bar and north
// arrow are not dark enough to count.
QList<Mark> marks(const QImage& picture)
{
    QList<QPoint> dark;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                dark << QPoint(x, y);
        }
    QList<int> group(dark.size(), -1);
    QList<Mark> found;
    for (int i = 0; i < dark.size(); ++i) {
        if (group[i] >= 0)
            continue;
        group[i] = int(found.size());
        QRect bounds(dark[i], QSize(1, 1));
        QList<int> open{i};
        while (!open.isEmpty()) {
            const QPoint p = dark[open.takeLast()];
            for (int j = 0; j < dark.size(); ++j)
                if (group[j] < 0 && std::abs(dark[j].x() - p.x()) <= 12 && std::abs(dark[j].y() - p.y()) <= 12) {
                    group[j] = group[i];
                    bounds |= QRect(dark[j], QSize(1, 1));
                    open << j;
                }
        }
        found << Mark{bounds};
    }
    return found;
}

QString describe(const QList<Mark>& found)
{
    QStringList out;
    for (const Mark& m : found)
        out << QStringLiteral("(%1,%2)").arg(m.point().x()).arg(m.point().y());
    return out.join(u' ');
}

class MapZoom : public ScenarioTest
{
};

TEST_F(MapZoom, AWindowDraggedShowsTheBoxItHeld)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Zoom")));
    const Window db = pointsDatabase();
    ASSERT_TRUE(db);
    ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QStringLiteral("A"), QStringLiteral("CP"), 1000.0, 1000.0, 100.0));
    ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QStringLiteral("B"), QStringLiteral("CP"), 1100.0, 1200.0, 100.0));
    ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QStringLiteral("C"), QStringLiteral("CP"), 900.0, 1150.0, 100.0));
    leavePointsDatabase(db);
    SCREEN(map, kMainWindow);
    const QRect area(map.x, map.y + sy(kMapTop), map.width, sy(kMapBottom) - sy(kMapTop));
    desktop.click(map, sx(kResetX), sy(kViewBarY)); // Reset: the whole job
    ASSERT_TRUE(waitUntil([&] { return marks(settled(area)).size() == 3; })) << describe(marks(settled(area))).toStdString();
    shot(QStringLiteral("whole-job"));
    const QList<Mark> whole = marks(settled(area));
    // A is the westmost point.
    const Mark a = *std::min_element(whole.begin(), whole.end(),
                                     [](const Mark& l, const Mark& r) { return l.point().x() < r.point().x(); });

    desktop.click(map, sx(kWindowX), sy(kViewBarY)); // Window
    const QImage before = settled(area);
    shot(QStringLiteral("window-tool"));
    // A box twice as wide as high with A a tenth in from its left
    // edge, reaching no other point; corners in the map's own pixels.
    const QPoint from = a.point() - QPoint(sx(10), sy(25));
    const QPoint to = from + QPoint(sx(100), sy(25) + sy(25));
    for (const Mark& m : whole)
        if (!(m.bounds == a.bounds))
            ASSERT_FALSE(QRect(from, to).contains(m.point())) << "the box holds another point";
    desktop.drag(map, from.x(), from.y() + sy(kMapTop), to.x(), to.y() + sy(kMapTop));
    ASSERT_TRUE(waitUntil([&] { return desktop.grab(area) != before; }, 5000)) << "the map did not change";
    // The drawn box changes the map at once; the zoomed view may come later
    // on a loaded machine, so the map is judged once its marks have moved.
    QImage zoomed;
    ASSERT_TRUE(waitUntil([&] {
        zoomed = settled(area);
        return describe(marks(zoomed)) != describe(whole);
    })) << "the map kept its view: " << describe(whole).toStdString();
    shot(QStringLiteral("window-zoomed"));

    // Where A must be when the box fills the map: the box's middle in the
    // map's middle, the box scaled as far as the map's shape allows.
    const double scale = std::min(double(area.width()) / (to.x() - from.x()), double(area.height()) / (to.y() - from.y()));
    const QPointF middle((from.x() + to.x()) / 2.0, (from.y() + to.y()) / 2.0);
    const QPointF centre(area.width() / 2.0, area.height() / 2.0);
    const QPointF expected = centre + (QPointF(a.point()) - middle) * scale;
    const QList<Mark> after = marks(zoomed);
    ASSERT_FALSE(after.isEmpty()) << "no point left on the map";
    const auto distance = [&](const Mark& m) { return std::hypot(m.point().x() - expected.x(), m.point().y() - expected.y()); };
    const Mark nearest = *std::min_element(after.begin(), after.end(),
                                           [&](const Mark& l, const Mark& r) { return distance(l) < distance(r); });
    EXPECT_LT(distance(nearest), sx(6)) << "A at " << nearest.point().x() << "," << nearest.point().y() << ", expected at "
                                       << expected.x() << "," << expected.y() << "; marks " << describe(after).toStdString();
    EXPECT_EQ(after.size(), 1) << "the box held one point: " << describe(after).toStdString();
}

} // namespace
