// Marker strokes written straight into the picture must set exactly the
// pixels the painter's own cosmetic pen sets, and whatever that cannot be
// sure of must be left to the painter, untouched.

#include "platform/graphics/KitStrokes.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <random>

namespace {

using hk::detail::DrawAxisStrokes;

// Where two pictures first differ, for the message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "none";
}

void PlainPen(QPainter& p, const QColor& c = QColor(200, 30, 60))
{
    QPen pen(c);
    pen.setWidthF(0);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The strokes drawn by the painter alone into `theirs`, and with the direct
// writes first into `ours`; returns what the direct writes left.
std::vector<QLineF> PaintBoth(QImage& theirs, QImage& ours, const std::vector<QLineF>& lines, QPointF shift,
                              const QColor& colour)
{
    {
        QPainter p(&theirs);
        PlainPen(p, colour);
        p.translate(shift);
        p.drawLines(lines.data(), int(lines.size()));
    }
    std::vector<QLineF> left = lines;
    QPainter p(&ours);
    PlainPen(p, colour);
    p.translate(shift);
    DrawAxisStrokes(p, left);
    p.drawLines(left.data(), int(left.size()));
    return left;
}

void AddPlus(std::vector<QLineF>& v, double x, double y, double h)
{
    v.emplace_back(x - h, y, x + h, y);
    v.emplace_back(x, y - h, x, y + h);
}

struct Setting
{
    const char* name;
    QImage::Format format;
    QPointF shift;
};

void PrintTo(const Setting& s, std::ostream* os)
{
    *os << s.name;
}

class KitStrokesLikeThePainter : public ::testing::TestWithParam<Setting>
{
};

// Every 1/64 of a pixel a centre can take, and a jitter off that grid, for
// several mark sizes; each plus in a cell of its own, so that no stroke can
// hide another's wrong pixel.
TEST_P(KitStrokesLikeThePainter, SetThePixelsOfEverySubpixelPlace)
{
    const Setting s = GetParam();
    constexpr int kCell = 16, kSide = 64;
    std::mt19937 random(247);
    std::uniform_real_distribution<double> jitter(-0.49 / 64, 0.49 / 64);
    for (const double h : {1.0, 1.5, 2.0, 2.25, 2.5, 3.0, 3.3, 4.7}) {
        for (const bool offGrid : {false, true}) {
            std::vector<QLineF> lines;
            for (int fy = 0; fy < kSide; ++fy)
                for (int fx = 0; fx < kSide; ++fx) {
                    double x = fx * kCell + kCell / 2 + fx / 64.0, y = fy * kCell + kCell / 2 + fy / 64.0;
                    if (offGrid)
                        x += jitter(random), y += jitter(random);
                    AddPlus(lines, x, y, h);
                }
            QImage theirs(kSide * kCell + 4, kSide * kCell + 4, s.format);
            theirs.fill(Qt::white);
            QImage ours = theirs.copy();
            const std::vector<QLineF> left = PaintBoth(theirs, ours, lines, s.shift, QColor(200, 30, 60));
            // only the outermost cells' strokes may come near the edge
            EXPECT_LT(left.size(), lines.size() / 50) << s.name << " h " << h;
            ASSERT_EQ(theirs, ours) << s.name << " h " << h << (offGrid ? " off the grid" : "") << ": first at "
                                    << FirstDifference(theirs, ours);
        }
    }
}

// Marks overlapping each other and the picture's edges, as a zoomed-out map
// has them, with crosses among them that only the painter draws.
TEST_P(KitStrokesLikeThePainter, ACrowdOfMarksOverTheEdgesIsThePaintersPicture)
{
    const Setting s = GetParam();
    std::mt19937 random(30);
    std::uniform_real_distribution<double> x(-6, 106), y(-6, 66), h(1, 6);
    std::vector<QLineF> lines;
    for (int i = 0; i < 3000; ++i) {
        const double cx = x(random), cy = y(random), r = h(random);
        if (i % 7 == 0) {
            lines.emplace_back(cx - r, cy - r, cx + r, cy + r);
            lines.emplace_back(cx - r, cy + r, cx + r, cy - r);
        } else {
            AddPlus(lines, cx, cy, r);
        }
    }
    QImage theirs(100, 60, s.format);
    theirs.fill(Qt::transparent); // as a layer picture of the map starts
    QImage ours = theirs.copy();
    const std::vector<QLineF> left = PaintBoth(theirs, ours, lines, s.shift, QColor(250, 250, 0));
    EXPECT_LT(left.size(), lines.size() / 2) << s.name;
    EXPECT_EQ(theirs, ours) << s.name << ": first at " << FirstDifference(theirs, ours);
}

INSTANTIATE_TEST_SUITE_P(Pictures, KitStrokesLikeThePainter,
                         ::testing::Values(Setting{"Premultiplied", QImage::Format_ARGB32_Premultiplied, {}},
                                           Setting{"Rgb32", QImage::Format_RGB32, {}},
                                           Setting{"Argb32", QImage::Format_ARGB32, {}},
                                           Setting{"WholePixelsMoved", QImage::Format_ARGB32_Premultiplied, {3, -2}},
                                           Setting{"PartPixelsMoved", QImage::Format_ARGB32_Premultiplied,
                                                   {0.37, -0.21}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The strokes that stay are the painter's, in their order.
TEST(KitStrokes, LeavesDiagonalAndEdgeStrokesInTheirOrder)
{
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    PlainPen(p);
    const std::vector<QLineF> lines{{10, 10, 14, 14}, {20, 20, 24, 20}, {0.5, 30, 4, 30},
                                    {30, 40, 30, 49.5}, {40, 10, 36, 14}, {25, 5, 25, 9}};
    std::vector<QLineF> left = lines;
    DrawAxisStrokes(p, left);
    EXPECT_EQ(left, (std::vector<QLineF>{lines[0], lines[2], lines[3], lines[4]}));
}

// Painters whose pixels are not a plain cosmetic pen's on a plain picture:
// nothing is written and every stroke stays.
TEST(KitStrokes, PaintersItCannotMatchAreLeftAlone)
{
    struct Case
    {
        const char* name;
        std::function<void(QPainter&)> set;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    };
    const std::vector<Case> cases{
        {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"clipped", [](QPainter& p) { p.setClipRect(QRect(0, 0, 30, 30)); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }},
        {"translucent pen", [](QPainter& p) { PlainPen(p, QColor(0, 0, 255, 128)); }},
        {"wide pen",
         [](QPainter& p) {
             QPen pen = p.pen();
             pen.setWidthF(2);
             p.setPen(pen);
         }},
        {"dashed pen",
         [](QPainter& p) {
             QPen pen = p.pen();
             pen.setStyle(Qt::DashLine);
             p.setPen(pen);
         }},
        {"flat caps",
         [](QPainter& p) {
             QPen pen = p.pen();
             pen.setCapStyle(Qt::FlatCap);
             p.setPen(pen);
         }},
        {"gradient pen",
         [](QPainter& p) {
             QPen pen = p.pen();
             pen.setBrush(QBrush(Qt::red, Qt::Dense4Pattern));
             p.setPen(pen);
         }},
        {"xor", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"scaled", [](QPainter& p) { p.scale(2, 2); }},
        {"turned", [](QPainter& p) { p.rotate(90); }},
        {"16-bit picture", [](QPainter&) {}, QImage::Format_RGB16},
    };
    const std::vector<QLineF> lines{{20, 20, 24, 20}, {22, 18, 22, 22}};
    for (const Case& c : cases) {
        QImage img(50, 50, c.format);
        img.fill(Qt::white);
        const QImage before = img.copy();
        std::vector<QLineF> left = lines;
        {
            QPainter p(&img);
            PlainPen(p);
            c.set(p);
            DrawAxisStrokes(p, left);
        }
        EXPECT_EQ(left, lines) << c.name;
        EXPECT_EQ(img, before) << c.name;
    }
}

// A copy of the picture taken while it is painted keeps its own pixels; a
// pixmap is the painter's to draw.
TEST(KitStrokes, ACopyKeepsItsPixelsAndAPixmapIsLeftToThePainter)
{
    const std::vector<QLineF> lines{{20, 20, 24, 20}, {22, 18, 22, 22}};
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PlainPen(p);
        const QImage held = img;
        std::vector<QLineF> left = lines;
        DrawAxisStrokes(p, left);
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(held.pixel(20, 20), QColor(Qt::white).rgb());
        EXPECT_EQ(held.pixel(22, 18), QColor(Qt::white).rgb());
    }
    EXPECT_EQ(img.pixel(20, 20), QColor(200, 30, 60).rgb());
    QPixmap pixmap(50, 50);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    PlainPen(p);
    std::vector<QLineF> left = lines;
    DrawAxisStrokes(p, left);
    EXPECT_EQ(left, lines);
}

} // namespace
