// The map view as the labels see it: its world window in survey coordinates
// and the pixel of a survey position, through the view's camera and the
// model's origin.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <gtest/gtest.h>

#include "design/PointLabelView.h"
#include "platform/graphics/HDB.h"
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
