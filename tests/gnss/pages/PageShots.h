#pragma once
// Screenshots of the profile pages and the checks every shot gets.

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "ui/dialogs/DialogTestSupport.h"

namespace pageshots {

// Shows the page, saves its picture under the name and checks that each
// control lies on the screen between header and button bar, visible and of
// a usable height. The picture is returned.
inline QImage ShootAndCheck(CXGDialog& page, const char* name, const std::vector<CWnd*>& fields)
{
    page.ShowWindow(SW_SHOW);
    page.GetWidget()->grab(); // the first grab lays the page out
    const QImage img = page.GetWidget()->grab().toImage();
    img.save(dlgtest::ScreenshotFolder() + "/" + name + ".png");
    const QRect screen(QPoint(0, 0), img.size());
    for (CWnd* w : fields) {
        const QRect g = w->GetWidget()->geometry();
        EXPECT_TRUE(screen.contains(g));
        EXPECT_GT(g.height(), 10);
        EXPECT_TRUE(w->GetWidget()->isVisible());
        EXPECT_GE(g.top(), page.GetHeaderHeight());
        EXPECT_LT(g.bottom(), img.height() - page.GetButtonBarHeight());
    }
    return img;
}

} // namespace pageshots
