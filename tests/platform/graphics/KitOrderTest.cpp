// Siblings are drawn in their parent's order: a segment sent to the back
// lies under the others, and a textured shell shows its picture's corners
// where its vertex parameters put them.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/graphics/KitOrder.h"

#include <gtest/gtest.h>

namespace {

class KitOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = hk::CreateWindow("order test", QSize(100, 100));
        hk::OpenSegmentByKey(window);
        hk::SetColorByValue("windows", Qt::black);
        hk::SetCameraPosition(0, 0, 100);
        hk::SetCameraTarget(0, 0, 0);
        hk::SetCameraField(100, 100); // a unit is a pixel, y up
        hk::CloseSegment();
    }
    // A filled square of one colour in a sub-segment of the window.
    hk::Key Square(const char* name, const QColor& colour, float x0, float y0, float side)
    {
        hk::OpenSegmentByKey(window);
        const hk::Key seg = hk::OpenSegment(name);
        hk::SetColorByValue("faces", colour);
        hk::SetVisibility("edges=off");
        const hk::Pt pts[4] = {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
        const int faces[5] = {4, 0, 1, 2, 3};
        hk::InsertShell(4, pts, 5, faces);
        hk::CloseSegment();
        hk::CloseSegment();
        return seg;
    }
    QColor At(float x, float y)
    {
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(window, "world", {x, y, 0}, "local pixels", &px));
        return hk::RenderImage(window).pixelColor(int(px.x), int(px.y));
    }
    HDB db;
    hk::Key window = hk::InvalidKey;
};

TEST_F(KitOrder, ASegmentSentToTheBackLiesUnderItsSiblings)
{
    Square("first", Qt::red, -30, -30, 40);
    const hk::Key late = Square("late", Qt::blue, -10, -10, 40);
    EXPECT_EQ(At(0, 0), QColor(Qt::blue));
    hk::SendToBackByKey(late);
    EXPECT_EQ(At(0, 0), QColor(Qt::red));
    EXPECT_EQ(At(25, 25), QColor(Qt::blue)) << "still drawn where nothing covers it";
    hk::BringToFrontByKey(late);
    EXPECT_EQ(At(0, 0), QColor(Qt::blue));
}

TEST_F(KitOrder, ATexturedShellShowsEachCornerOfItsPicture)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);    // top left
    picture.setPixelColor(1, 0, Qt::green);  // top right
    picture.setPixelColor(0, 1, Qt::blue);   // bottom left
    picture.setPixelColor(1, 1, Qt::yellow); // bottom right
    hk::DefineTexture("corners", picture);
    hk::OpenSegmentByKey(window);
    hk::OpenSegment("shell");
    // Lower-left, lower-right, upper-right, upper-left, with u, v, w.
    const hk::Pt pts[4] = {{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0}};
    const int faces[5] = {4, 0, 1, 2, 3};
    const float uvw[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const hk::Key shell = hk::InsertShell(4, pts, 5, faces);
    hk::SetVertexParameters(shell, 0, 4, 3, uvw);
    hk::SetColor("faces=corners");
    hk::SetVisibility("edges=off");
    hk::CloseSegment();
    hk::CloseSegment();
    EXPECT_EQ(At(-20, 20), QColor(Qt::red));
    EXPECT_EQ(At(20, 20), QColor(Qt::green));
    EXPECT_EQ(At(-20, -20), QColor(Qt::blue));
    EXPECT_EQ(At(20, -20), QColor(Qt::yellow));
}

} // namespace
