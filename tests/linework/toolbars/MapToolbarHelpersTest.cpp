// The map bars' shared helpers: scaling only on a high-resolution screen and
// never twice over, and the clean-up after a map tool, run twice in a row.
#include <QFont>
#include <QWidget>
#include <gtest/gtest.h>

#include "linework/toolbars/MapToolbarHelpers.h"
#include "platform/graphics/HDB.h"
#include "platform/mfc/Wnd.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

struct Geometry
{
    QRect rect;
    QString family;
    double points;
};

Geometry geometryOf(const CWnd& bar)
{
    const QWidget* w = bar.GetWidget();
    return {w->geometry(), w->font().family(), w->font().pointSizeF()};
}

class CountingHost : public MapToolbarHost
{
public:
    int resets = 0;
    void resetMapOperator() override { ++resets; }
};

} // namespace

TEST(MapToolbarHelpers, ScalingOnlyOnHighResolutionScreensAndOnlyOnce)
{
    struct Case
    {
        int screenWidth, screenHeight;
        int height;
        double points;
    };
    // The base screen leaves the bar as made; twice the base doubles the
    // height and sets Tahoma at 16 points.
    const Case cases[] = {{320, 240, 30, -1}, {640, 480, 60, 16.0}, {480, 640, 60, 16.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        CQVBaseApp app;
        app.GetHiDpi()->InitScaling(c.screenWidth, c.screenHeight);
        CWnd frame;
        ASSERT_TRUE(frame.Create(nullptr, CRect(0, 0, 400, 300)));
        CWnd bar;
        ASSERT_TRUE(bar.Create(&frame, CRect(10, 20, 210, 50)));
        const Geometry made = geometryOf(bar);
        for (int run = 0; run < 2; ++run) {
            ApplyScaling(&bar);
            const Geometry now = geometryOf(bar);
            EXPECT_EQ(now.rect, QRect(10, 20, 200, c.height)) << run;
            if (c.points < 0) {
                EXPECT_EQ(now.family, made.family);
                EXPECT_EQ(now.points, made.points);
            } else {
                EXPECT_EQ(now.family, "Tahoma");
                EXPECT_DOUBLE_EQ(now.points, c.points);
            }
        }
    }
    ApplyScaling(nullptr);
}

TEST(MapToolbarHelpers, ClearPromptAndRefreshViewTwice)
{
    HDB db;
    NDCModel model;
    NDCView view(&model);
    model.Init();
    view.Init();
    NDCView::SetMainView(&view);
    CountingHost host;
    setMapToolbarHost(&host);
    view.SetPromptText(QStringLiteral("Pick the first point"), 0);
    ASSERT_EQ(view.GetStandingPrompt(), "Pick the first point");
    for (int run = 1; run <= 2; ++run) {
        ClearPromptAndRefreshView();
        EXPECT_EQ(view.GetPromptText(), QString());
        EXPECT_EQ(view.GetStandingPrompt(), QString());
        EXPECT_EQ(host.resets, run);
    }
    setMapToolbarHost(nullptr);
    NDCView::SetMainView(nullptr);
    // Without a view or a program nothing is there to clear.
    ClearPromptAndRefreshView();
}
