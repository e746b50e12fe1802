// Map labels painted on an off-screen 320 x 240 map.
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "PointsTestHost.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

namespace {

// Tests add points, paint a group's labels through one fixed view onto an image, then check either
// the value DrawLabels returns or the pixels that changed.
class PointLabels : public PointGroupFixture
{
protected:
    // World 0..320 east, 0..240 north, one unit a pixel, north up.
    static CgPointsQV::LabelView view()
    {
        CgPointsQV::LabelView v;
        v.width = 320;
        v.height = 240;
        v.maxE = 320;
        v.maxN = 240;
        // Image rows grow downward while north grows upward, so north is flipped: a point at 100,
        // 120 lands on pixel 100, 120 and one at north 60 on row 180.
        v.toPixel = [](double e, double n, double, int* x, int* y) {
            *x = int(e);
            *y = int(240 - n);
            return true;
        };
        return v;
    }
    static QImage map(QColor back)
    {
        // A new QImage holds undefined pixels, so it must be filled before ink can be told from
        // ground.
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(back);
        return img;
    }
    static int pixelsUnlike(const QImage& img, QColor back)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) != back;
        return n;
    }
    // The painter lives only for this call, so it has ended by the time a test reads the image or
    // paints on it again. With reset 1 the density count starts afresh; with 0 it goes on from the
    // previous group.
    int draw(CgPointsQV* g, QImage& img, const CgPointsQV::LabelOptions& o, int reset, int all,
             const std::function<bool(const CgPoint*, bool*)>& special = {})
    {
        QPainter painter(&img);
        return g->DrawLabels(painter, view(), o, reset, all, special);
    }
};

} // namespace

// 76,800 square pixels hold 76 labels of 1000; the 77th point, counted over
// both groups of one redraw, turns every label off.
TEST_F(PointLabels, DensityLimitCountsOverTheGroupsOfARedraw)
{
    open();
    for (int i = 0; i < 40; ++i) {
        // East runs from 10 to 283, so all 40 points lie in the window.
        ASSERT_NE(add(QString::number(i + 1), 10 + i * 7, 60, 100), nullptr);
    }
    ASSERT_NE(add("far", 5000, 5000, 1), nullptr) << "outside the window: not counted";
    CgPointsQV background;
    for (int i = 0; i < 37; ++i) {
        auto* p = new JobPoint(&background);
        p->Init(Pnt("B" + QString::number(i), 10 + i * 7, 160, 100), 1);
        background.GetNameMap().map().insert(p->getName(), p);
    }
    CgPointsQV::LabelOptions o;
    struct Case
    {
        int backgroundPoints;
        int expectBackground;
    };
    // The first case gives 40 + 36 = 76 labels, just within the limit; the second gives 40 + 37 =
    // 77, and the call that passes the limit returns -1.
    for (const Case& c : {Case{36, 36}, Case{37, -1}}) {
        if (c.backgroundPoints == 36) {
            // take() removes the entry before the point is deleted, so the map keeps no dangling
            // pointer. The point is put back below because the next case and the last check need
            // all 37.
            delete background.GetNameMap().map().take("B36");
        }
        QImage img = map(Qt::black);
        EXPECT_EQ(draw(group, img, o, 1, 1), 41 - 1);
        EXPECT_EQ(draw(&background, img, o, 0, 1), c.expectBackground);
        if (c.backgroundPoints == 36) {
            auto* p = new JobPoint(&background);
            p->Init(Pnt("B36", 10 + 36 * 7, 160, 100), 1);
            background.GetNameMap().map().insert("B36", p);
        }
    }
    // Off, the limit lets every point be labelled.
    o.densityLimit = 0;
    QImage img = map(Qt::black);
    EXPECT_EQ(draw(group, img, o, 1, 1), 40);
    EXPECT_EQ(draw(&background, img, o, 0, 1), 37);
}

TEST_F(PointLabels, ColoursPlaceholderCodesAndMissingElevations)
{
    open();
    JobPoint* p = add("P1", 100, 120, 55.5);
    ASSERT_NE(p, nullptr);
    CgPointsQV::LabelOptions o;
    // With name and elevation off, any ink can come only from the code.
    o.labelId = 0;
    o.labelElev = 0;
    auto codeInk = [&](const QString& code) {
        p->setCode(code);
        QImage img = map(Qt::black);
        draw(group, img, o, 1, 1);
        return pixelsUnlike(img, Qt::black);
    };
    EXPECT_GT(codeInk("CURB"), 0);
    EXPECT_EQ(codeInk(designText(22087)), 0);
    EXPECT_EQ(codeInk(designText(22088)), 0);

    // Elevation only: a point without one shows nothing.
    o.labelDesc = 0;
    o.labelElev = 1;
    p->resetValue_Elevation();
    QImage none = map(Qt::black);
    draw(group, none, o, 1, 1);
    EXPECT_EQ(pixelsUnlike(none, Qt::black), 0);

    // White text on the dark maps, black on the white one; the elevation
    // lies left of the point, the name right of it.
    p->setElevation(55.5);
    o.labelId = 1;
    struct Case
    {
        int scheme;
        QColor back, ink;
    };
    for (const Case& c : {Case{0, Qt::black, Qt::white}, Case{2, Qt::white, Qt::black}}) {
        o.mapColour = c.scheme;
        QImage img = map(c.back);
        draw(group, img, o, 1, 1);
        int left = 0, right = 0;
        // The point sits at pixel 100, 120, so rows 90 to 124 cover the text around it.
        for (int y = 90; y < 125; ++y)
            for (int x = 0; x < 320; ++x)
                // Anti-aliased strokes: nearer the ink than the ground.
                if (std::abs(img.pixelColor(x, y).lightness() - c.ink.lightness()) < 100)
                    (x < 100 ? left : right)++;
        EXPECT_GT(left, 0) << "elevation, scheme " << c.scheme;
        EXPECT_GT(right, 0) << "name, scheme " << c.scheme;
        if (c.scheme == 2) {
            img.save(QStringLiteral(QV_BIN_DIR "/../tests/design/points/labels_320x240.png"));
        }
    }
}

TEST_F(PointLabels, LabelModeOffShowsOnlySpecialPointsAndStakedPointsFade)
{
    open();
    for (int i = 0; i < 100; ++i) {
        // The 10 by 10 grid spans 2 to 272 east and 20 to 200 north, so all 100 points count
        // against the limit of 76.
        ASSERT_NE(add(QString::number(i + 1), 2 + (i % 10) * 30, 20 + (i / 10) * 20, 10), nullptr);
    }
    CgPointsQV::LabelOptions o;
    auto isStation = [](const CgPoint* p, bool* staking) {
        *staking = false;
        return p->getName().compare("5", Qt::CaseInsensitive) == 0 || p->getName() == "7";
    };
    // One image serves all the draws without being cleared, since only the returned counts are
    // checked.
    QImage img = map(Qt::black);
    EXPECT_EQ(draw(group, img, o, 1, 1), -1) << "100 points are too many";
    EXPECT_EQ(draw(group, img, o, 1, 0, isStation), 2) << "special points ignore the limit";

    o.densityLimit = 0;
    // These are the only two points given a role here, and leaving them out takes the count from
    // 100 to 98.
    at("3")->setRoleValue(3);
    at("4")->setRoleValue(8);
    EXPECT_EQ(draw(group, img, o, 1, 1), 100);
    o.fadeStakedOut = 1;
    o.showStakedStoredPoints = 0;
    EXPECT_EQ(draw(group, img, o, 1, 1), 98);
    // Point 3 was left out by the previous draw; with the same options, setting the staking flag
    // brings it back.
    auto stakeTarget = [](const CgPoint* p, bool* staking) {
        *staking = true;
        return p->getName() == "3";
    };
    EXPECT_EQ(draw(group, img, o, 1, 0, stakeTarget), 1) << "a staking point is never faded";
}
