// The map view as the labels see it: its world window in survey coordinates
// and the pixel of a survey position, through the view's camera and the
// model's origin.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <gtest/gtest.h>

#include "design/PointLabelView.h"
#include "job/points/db/JobPoint.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

class LabelViewOfMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(320, 240));
        // The scene is held relative to the first position drawn.
        double x = 5000, y = 2000, z = 100;
        model.ShiftToOrigin(x, y, z);
    }
    HDB db;
    NDCModel model;
    NDCView view{&model};
};

} // namespace

TEST_F(LabelViewOfMap, WindowAndPixelsFollowTheCameraAndTheOrigin)
{
    struct Case
    {
        double left, bottom;      // scene window, one unit a pixel
        double e, n;              // survey position
        int x, y;                 // its pixel
    };
    for (const Case& c : {Case{0, 0, 5080, 2200, 80, 40}, Case{-100, 50, 5000, 2060, 100, 230},
                          Case{160, -120, 5300, 2000, 140, 120}}) {
        SCOPED_TRACE(c.left);
        view.FitCameraToBox(c.left, c.left + 320, c.bottom, c.bottom + 240, hk::InvalidKey, 0, 1);
        const CgPointsQV::LabelView v = PointLabelView(view, QSize(320, 240));
        EXPECT_EQ(v.width, 320);
        EXPECT_EQ(v.height, 240);
        EXPECT_NEAR(v.minE, 5000 + c.left, 1e-6);
        EXPECT_NEAR(v.maxE, 5320 + c.left, 1e-6);
        EXPECT_NEAR(v.minN, 2000 + c.bottom, 1e-6);
        EXPECT_NEAR(v.maxN, 2240 + c.bottom, 1e-6);
        EXPECT_EQ(v.projectionMode, 0);
        ASSERT_TRUE(v.toPixel);
        int x = -1, y = -1;
        ASSERT_TRUE(v.toPixel(c.e, c.n, 100, &x, &y));
        EXPECT_NEAR(x, c.x, 1);
        EXPECT_NEAR(y, c.y, 1);
    }
    // An orbiting camera is not thinned.
    view.SetViewMode(1);
    EXPECT_EQ(PointLabelView(view, QSize(320, 240)).projectionMode, 1);
}

TEST_F(LabelViewOfMap, AViewWithoutSceneLabelsNothing)
{
    NDCView bare(&model);
    const CgPointsQV::LabelView v = PointLabelView(bare, QSize(320, 240));
    EXPECT_FALSE(v.toPixel);
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(Qt::black);
    CgPointsQV group;
    QPainter painter(&img);
    EXPECT_EQ(group.DrawLabels(painter, v, CgPointsQV::LabelOptions(), 1, 1), 0);
}

// Staking turns the map toward the target: every point in the window keeps
// its label at any turn, not only those in the box of two window corners.
TEST_F(LabelViewOfMap, ATurnedMapLabelsEveryPointInTheWindow)
{
    view.FitCameraToBox(0, 320, 0, 240, hk::InvalidKey, 0, 1);
    const QPoint pixels[] = {{20, 20}, {300, 20}, {20, 220}, {300, 220}, {160, 120}};
    for (double turn : {0.0, 30.0, 45.0, 90.0, 135.0, 200.0, 315.0}) {
        SCOPED_TRACE(turn);
        view.SetViewRotation(turn);
        CgPointsQV group;
        int n = 0;
        for (const QPoint& px : pixels) {
            hk::DPt w;
            ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), QStringLiteral("local pixels"),
                                               {double(px.x()), double(px.y()), 0}, QStringLiteral("world"), &w));
            auto* p = new JobPoint(&group);
            p->Init(Pnt(QStringLiteral("P%1").arg(++n), w.x + model.OriginX(), w.y + model.OriginY(), 100), 1);
            group.GetNameMap().map().insert(p->getName(), p);
        }
        const CgPointsQV::LabelView v = PointLabelView(view, QSize(320, 240));
        ASSERT_TRUE(v.toPixel);
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            const auto* p = static_cast<const CgPoint*>(group.GetNameMap().map().value(QStringLiteral("P%1").arg(i + 1)));
            ASSERT_TRUE(v.toPixel(p->getEasting(), p->getNorthing(), 100, &x, &y));
            EXPECT_NEAR(x, pixels[i].x(), 1);
            EXPECT_NEAR(y, pixels[i].y(), 1);
        }
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter painter(&img);
        CgPointsQV::LabelOptions o;
        o.labelId = 1;
        o.labelDesc = o.labelElev = 0;
        o.densityLimit = 0;
        EXPECT_EQ(group.DrawLabels(painter, v, o, 1, 1), n);
    }
}
