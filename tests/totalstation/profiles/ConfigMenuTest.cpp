// The total-station configuration menu: its items by instrument type, the
// pages it opens, and how it looks at the controller screen sizes.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QToolButton>

#include "menus/MenuTestSupport.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

using namespace menutest;

namespace {

// Runs the total-station configuration menu of T2 without a user: answers queued beforehand play
// the user, and callbacks placed in t2Services record what the menu asks for. A test sets
// App().instrumentType, queues its answers and then calls RunConfigurationMenu, which uses them up
// in the order queued. The page callback appends the item to pages, lets onPage act as that page
// and returns pageResult. The checks then compare pages, targetApplied and the driver's profile
// list.
class ConfigMenu : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        t2Services() = T2ProgramServices();
        t2Services().runConfigurationPage = [this](int item, CWnd*) {
            pages.push_back(item);
            if (onPage)
                onPage(item);
            return pageResult;
        };
        t2Services().applyCurrentTarget = [this] { ++targetApplied; };
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they are replaced before it is destroyed.
        t2Services() = T2ProgramServices();
        MenuTest::TearDown();
    }
    // Records the items of the next menu run and closes it.
    void QueueReadItemsAndClose(std::vector<int>* ids, QString* title)
    {
        // The answer runs later, inside the menu call, so ids and title must outlive that call.
        QueueMenuAnswer([ids, title](CMenu1Dlg& m) {
            for (int i = 0; i < m.GetItemCount(); ++i)
                ids->push_back(m.GetItemId(i));
            *title = m.GetTitle();
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
    }

    std::vector<int> pages;
    // A page counts as cancelled unless a test says otherwise.
    int pageResult = IDCANCEL;
    int targetApplied = 0;
    std::function<void(int)> onPage;
};

} // namespace

TEST_F(ConfigMenu, ItemsFollowTheInstrumentType)
{
    const struct
    {
        int type;
        std::vector<int> ids;
        int titleText;
    } cases[] = {
        {2, {T2::ConfigMakePort, T2::ConfigTargets, T2::ConfigEdm, T2::ConfigTolerance, T2::ConfigSearch}, 35001},
        {3, {T2::ConfigTargets, T2::ConfigEdm, T2::ConfigTolerance}, 35001},
        {256, {T2::ConfigMakePort}, 15561},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        App().instrumentType = c.type;
        // A fresh driver for each row, built after the type is set, keeps one row's state out of
        // the next.
        T2 t;
        std::vector<int> ids;
        QString title;
        QueueReadItemsAndClose(&ids, &title);
        t.RunConfigurationMenu(nullptr);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(title, CLoadStr(c.titleText));
        // Reading the items and closing must not open a page.
        EXPECT_TRUE(pages.empty());
    }
}

TEST_F(ConfigMenu, PagesRunUntilTheMenuClosesAndTheirChangesReachTheList)
{
    App().instrumentType = 2;
    T2 t;
    t.AddTsProfile(QStringLiteral("Robot"));
    // The selected model is the current profile, the one the EDM callback below changes.
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    // The EDM page changes the current profile, as the real page does.
    onPage = [&](int item) {
        if (item == T2::ConfigEdm)
            t.SetEdmTolerance(45.0, 4);
    };
    // One run takes all three answers, because the menu comes back after a page closes and ends
    // only when it is cancelled itself.
    QueueChooseId(T2::ConfigEdm);
    QueueChooseId(T2::ConfigSearch);
    QueueMenuAnswer([](CMenu1Dlg& m) {
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    t.RunConfigurationMenu(nullptr);
    EXPECT_EQ(pages, (std::vector<int>{T2::ConfigEdm, T2::ConfigSearch}));
    EXPECT_EQ(targetApplied, 0);
    // Still one profile: the page's change reached the existing entry and did not add another.
    ASSERT_EQ(t.TsProfiles().size(), 1u);
    EXPECT_DOUBLE_EQ(t.TsProfiles()[0]->ToleranceHorzAngle, 45.0);
}

TEST_F(ConfigMenu, TheTargetManagerClosedWithOkAppliesTheTargetAgain)
{
    App().instrumentType = 2;
    T2 t;
    // Cancel comes first, then OK. The count of 1 after both runs means that only the OK run
    // applied the target.
    for (int result : {IDCANCEL, IDOK}) {
        pageResult = result;
        QueueChooseId(T2::ConfigTargets);
        QueueMenuAnswer([](CMenu1Dlg& m) {
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        t.RunConfigurationMenu(nullptr);
    }
    EXPECT_EQ(pages, (std::vector<int>{T2::ConfigTargets, T2::ConfigTargets}));
    EXPECT_EQ(targetApplied, 1);
}

TEST_F(ConfigMenu, ScreenshotsAtBothOrientations)
{
    const struct
    {
        const char* name;
        int w, h, landscape;
    } screens[] = {{"640x480", 640, 480, 1}, {"480x640", 480, 640, 0}};
    App().instrumentType = 2;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        T2 t;
        QueueMenuAnswer([&](CMenu1Dlg& m) -> int {
            m.ShowWindow(SW_SHOW);
            m.GetWidget()->grab();
            m.GetWidget()->grab();
            const QImage img = m.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + QStringLiteral("/ts_configuration_%1.png").arg(s.name));
            EXPECT_EQ(img.size(), QSize(s.w, s.h));
            CMenu2Dlg* surface = m.GetSurface();
            // Type 2 offers five items, and each must have its button on the surface.
            EXPECT_EQ(surface->GetButtonCount(), 5);
            const QRect area = surface->GetWidget()->rect();
            for (int n = 0; n < surface->GetButtonCount(); ++n) {
                // A position without a tool button yields null and is passed over.
                if (QToolButton* b = SurfaceToolButton(m, n)) {
                    EXPECT_TRUE(area.contains(b->geometry())) << n;
                    ExpectButtonReadable(*b);
                }
            }
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        t.RunConfigurationMenu(nullptr);
    }
}
