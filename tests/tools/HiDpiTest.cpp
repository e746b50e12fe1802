#include "tools/HiDpi.h"

#include <gtest/gtest.h>

namespace {

TEST(HiDpi, ScalesAgainstTheBaseScreen)
{
    struct Case { int w, h; int x, y, font; int sx, sy, sfont; int hd; };
    const Case cases[] = {
        {320, 240, 35, 32, 80, 35, 32, 80, 0},   // the base itself
        {240, 320, 35, 32, 80, 35, 32, 80, 0},   // the base held upright
        {640, 480, 35, 32, 80, 70, 64, 160, 1},  // VGA
        {480, 640, 35, 32, 110, 70, 64, 220, 1}, // VGA upright
        {800, 480, 10, 10, 90, 25, 20, 180, 1},  // wide VGA: each direction on its own
        {400, 240, 10, 10, 80, 13, 10, 80, 0},   // wider, not taller: not HD
        {0, 0, 35, 32, 80, 35, 32, 80, 0},       // no screen size: no scaling
    };
    for (const Case& c : cases) {
        CHiDpi hd;
        hd.InitScaling(c.w, c.h);
        EXPECT_EQ(hd.ScaleX(c.x), c.sx) << c.w << "x" << c.h;
        EXPECT_EQ(hd.ScaleY(c.y), c.sy) << c.w << "x" << c.h;
        EXPECT_EQ(hd.ScaleY2(c.font), c.sfont) << c.w << "x" << c.h;
        EXPECT_EQ(hd.ScaleX2(c.x), c.sx) << c.w << "x" << c.h;
        EXPECT_EQ(hd.IsHD(), c.hd) << c.w << "x" << c.h;
    }
}

TEST(HiDpi, FractionsAndRounding)
{
    CHiDpi hd;
    EXPECT_EQ(hd.ScaleX(7), 7) << "a fresh object does not scale";
    hd.InitScaling(480, 360); // 1.5 both ways
    EXPECT_DOUBLE_EQ(hd.ScaleX(14.2), 21.3);
    EXPECT_DOUBLE_EQ(hd.ScaleY(0.5), 0.75);
    EXPECT_EQ(hd.ScaleX(1), 2);   // 1.5 rounds away from zero
    EXPECT_EQ(hd.ScaleY(-1), -2);
    EXPECT_EQ(hd.ScaleY(3), 5);   // 4.5
    EXPECT_EQ(hd.ScaleX(0), 0);
    EXPECT_EQ(hd.IsHD(), 1);
    hd.InitScaling(320, 240);
    EXPECT_EQ(hd.ScaleX(3), 3) << "scaling can be set again";
}

} // namespace
