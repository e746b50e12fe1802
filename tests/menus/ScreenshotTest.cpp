// Pictures of the main page, long menus and the grid chooser at the
// controller screen sizes, written beside the test program to be looked at;
// the checks cover what must hold in every picture: the buttons inside the
// surface, their labels not cut, a scroll bar only when needed.
#include <QFontMetrics>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menus/MenuApp.h"
#include "menus/SmartMenu.h"
#include "platform/mfc/ScrollBar.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"

using namespace menutest;

namespace {

// Reports an open project, so that the main page has a path for its title. The last two parts are
// the project's folder and the project's name inside it.
class ProjectHost : public CMenuHost
{
public:
    bool HasOpenProject() override { return true; }
    QString GetProjectPath() override { return QStringLiteral("/home/crew/Projects/Bridge North/Bridge North"); }
};

struct Screen
{
    const char* name;
    int w, h, landscape;
};
// The landscape value goes to the application as it stands and also selects the expected row
// counts and title length in the tests.
const Screen kScreens[] = {{"640x480", 640, 480, 1}, {"480x640", 480, 640, 0}};

class MenuScreenshots : public MenuTest
{
protected:
    // Called before a menu is created or shown, because the layout is worked out from the screen
    // size and orientation.
    void Use(const Screen& s)
    {
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
    }

    // Every caller puts the screen's name into the file name; without it the second screen's
    // picture would overwrite the first.
    static QImage Shoot(CDialog& d, const QString& name)
    {
        d.GetWidget()->grab(); // lays out
        d.GetWidget()->grab(); // places the surface's buttons
        const QImage img = d.GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + name + ".png");
        return img;
    }

    // Expects a menu that has been painted and not yet scrolled. A failed ASSERT leaves just this
    // helper, and the caller's answer goes on to close the menu.
    static void ExpectButtonsWhole(CMenu1Dlg& m, bool scrolling)
    {
        CMenu2Dlg* s = m.GetSurface();
        ASSERT_NE(s, nullptr);
        const QRect area = s->GetWidget()->rect();
        for (int n = 0; n < s->GetButtonCount(); ++n) {
            auto* b = qobject_cast<QToolButton*>(s->GetButton(n)->GetWidget());
            ASSERT_NE(b, nullptr);
            const QRect r = b->geometry();
            // Scrolled menus show the rows that fit; the rest lie below.
            if (!scrolling || r.bottom() < area.bottom())
                EXPECT_TRUE(area.contains(r)) << n;
            const QFontMetrics fm(b->font());
            // A submenu arrow takes a fifth of the button's height plus 4 from the label's room:
            // 14 pixels on a button 50 high.
            const int arrow = s->GetButton(n)->HasSubMenuArrow() ? r.height() / 5 + 4 : 0;
            EXPECT_LE(fm.horizontalAdvance(b->text()) + b->iconSize().width() + 12 + arrow, r.width())
                << "label cut: " << b->text().toStdString();
        }
        // Checked both ways: a bar on a menu that fits fails just as a missing one on a long menu
        // does.
        EXPECT_EQ(s->GetScrollBar()->IsWindowVisible(), scrolling);
    }
};

TEST_F(MenuScreenshots, MainPage)
{
    ProjectHost projectHost;
    SetMenuHost(&projectHost);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        Use(s);
        CMenuApp menu;
        QueueMenuAnswer([&](CMenu1Dlg& m) {
            m.ShowWindow(SW_SHOW);
            const QImage img = Shoot(m, QString("menu_main_%1").arg(s.name));
            EXPECT_EQ(img.size(), QSize(s.w, s.h));
            // The main page must fit without scrolling on both screens.
            ExpectButtonsWhole(m, false);
            // Closes the menu as OK would; the 1 returned below is the result that ShowMainMenu
            // then sees.
            m.OnOK();
            return 1;
        });
        menu.ShowMainMenu();
    }
}

// A project deep in its folders: the main page's title keeps its start and
// the project's name, and the folders give way (the title showed the path
// cut at its right end, the name lost), on both screens at the program's
// font; the title as its strip drew it.
TEST_F(MenuScreenshots, TheMainPagesTitleKeepsTheProjectsName)
{
    class DeepProject : public ProjectHost
    {
    public:
        QString GetProjectPath() override
        {
            return QStringLiteral("/home/crew/Survey office jobs of the county/2026 season/Projects/Bridge North/Bridge North");
        }
    } deep;
    SetMenuHost(&deep);
    const dlgtest::ProgramSizedFont font;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        Use(s);
        CMenuApp menu;
        // A list instead of one string, so that its size shows whether the answer ran exactly
        // once.
        QStringList drawn;
        QueueMenuAnswer([&](CMenu1Dlg& m) {
            m.ShowWindow(SW_SHOW);
            Shoot(m, QString("menu_main_deep_%1").arg(s.name));
            // Read after the pictures are taken, because the header's shown title is the one its
            // last paint worked out.
            drawn << m.GetHeader()->GetShownTitle();
            m.OnOK();
            return 1;
        });
        menu.ShowMainMenu();
        ASSERT_EQ(drawn.size(), 1) << drawn.join(" | ").toStdString();
        // Where the strip has room, the page's own words stay whole too.
        EXPECT_TRUE(drawn[0].startsWith(s.landscape ? CLoadStr(20332) + "/" : CLoadStr(20332).left(4)))
            << drawn[0].toStdString();
        EXPECT_TRUE(drawn[0].endsWith("/Bridge North")) << drawn[0].toStdString();
        // U+2026 is the ellipsis that stands for the dropped folders. Without one the path was
        // short enough to fit, and the two checks above would prove nothing.
        EXPECT_TRUE(drawn[0].contains(QChar(0x2026))) << "the whole path fits: no test " << drawn[0].toStdString();
    }
}

// A connected instrument of a given type for the measurement-mode pages.
class InstrumentHost : public ProjectHost
{
public:
    // Decides which kind of device answers: 2 makes the total station connected, 4 the receiver
    // online. The other one then reports 0, while IsInstrumentConnected stays 1 for both.
    int type = 2;
    int IsTotalStationConnected() override { return type == 2 ? 1 : 0; }
    int IsReceiverOnline() override { return type == 4 ? 1 : 0; }
    int IsInstrumentConnected() override { return 1; }
    int GetInstrumentType() override { return type; }
    unsigned GetModelCode() override { return 0x10001; }
    int IsStationOriented() override { return 1; }
    int HasTiltSensor() override { return 1; }
    int SupportsShakeMeasurement() override { return 1; }
    int GetGpsAdvancedSettings() override { return 1; }
};

TEST_F(MenuScreenshots, SettingsAndMeasurementModesPages)
{
    struct Page
    {
        const char* name;
        int page, type;
        // Cases that leave this out run with 0; the last one sets 1.
        int onboard = 0;
    };
    const Page pages[] = {{"settings", MenuPageSettings, 2},
                          {"calculations", MenuPageCalculations, 2},
                          {"import_export", MenuPageImportExport, 2},
                          {"modes_rover", MenuPageMeasurementModes, 4},
                          {"modes_total_station", MenuPageMeasurementModes, 2},
                          {"modes_total_station_onboard", MenuPageMeasurementModes, 2, 1}};
    // Hides the fixture member of the same name inside this test, which is why the dialog host is
    // reached through this->host below.
    InstrumentHost host;
    SetMenuHost(&host);
    for (const Screen& s : kScreens) {
        for (const Page& p : pages) {
            SCOPED_TRACE(testing::Message() << s.name << " " << p.name);
            Use(s);
            host.type = p.type;
            this->host.onboard = p.onboard; // the dialog host's shell
            CMenuApp menu;
            // The main page is pushed beneath the page under test, so that cancelling has a page
            // to fall back to.
            menu.PushPage(MenuPageMain);
            menu.PushPage(p.page);
            int items = 0;
            QueueMenuAnswer([&](CMenu1Dlg& m) {
                m.ShowWindow(SW_SHOW);
                const QImage img = Shoot(m, QString("menu_%1_%2").arg(p.name, s.name));
                EXPECT_EQ(img.size(), QSize(s.w, s.h));
                items = m.GetItemCount();
                // Landscape holds five rows of two, portrait six; more scroll.
                const bool scrolling = m.GetSurface()->GetLayout().layout == MenuGrid::Layout::TwoColumnsScrolling;
                // Ties the layout to the item count: 11 items scroll in landscape but still fit in
                // portrait, where the limit is 12.
                EXPECT_EQ(scrolling, items > (s.landscape == 1 ? 10 : 12)) << items << " items";
                ExpectButtonsWhole(m, scrolling);
                m.OnCancel();
                return 2;
            });
            menu.ShowPage(p.page);
            // items starts at 0, so this also fails if the answer was never asked for.
            EXPECT_GT(items, 6);
            // Cancelling takes the shown page off the stack and leaves the main page.
            EXPECT_EQ(menu.GetPages(), (std::vector<int>{MenuPageMain}));
        }
    }
}

TEST_F(MenuScreenshots, TwelveAndFortyItemMenus)
{
    for (const Screen& s : kScreens) {
        for (int count : {12, 40}) {
            SCOPED_TRACE(testing::Message() << s.name << " " << count);
            Use(s);
            CMenu1Dlg m;
            m.SetTitle(QString("Select a Task (%1)").arg(count));
            const int images[] = {696, 589, 2887, 654, 693, 2913, 637, 700, 2815, 1971};
            // The ten images repeat, so item 10 has the image of item 0. Items 0, 3, 6 and so on
            // get a 1 in the fourth argument and item 5 alone a 0 in the last, so each menu shows
            // both values of either.
            for (int i = 0; i < count; ++i)
                m.AddItem(QString("Task number %1").arg(i + 1), i, images[i % 10], i % 3 == 0 ? 1 : 0, i == 5 ? 0 : 1);
            m.SetTwoColumnOrder(1);
            QueueMenuAnswer([&](CMenu1Dlg& d) {
                d.ShowWindow(SW_SHOW);
                const QImage img = Shoot(d, QString("menu_%1_items_%2").arg(count).arg(s.name));
                EXPECT_EQ(img.size(), QSize(s.w, s.h));
                const bool scrolling = d.GetSurface()->GetLayout().layout == MenuGrid::Layout::TwoColumnsScrolling;
                // Twelve rows of the landscape item height need two scrolled columns.
                EXPECT_EQ(scrolling, count == 40 || s.landscape == 1);
                ExpectButtonsWhole(d, scrolling);
                if (scrolling) {
                    // Has to come after ExpectButtonsWhole, as buttons scrolled out above the
                    // surface would fail its containment check.
                    d.GetSurface()->GetScrollBar()->SendRequest(SB_PAGEDOWN);
                    Shoot(d, QString("menu_%1_items_%2_scrolled").arg(count).arg(s.name));
                }
                d.OnCancel();
                return 2;
            });
            EXPECT_EQ(m.RunMenu(1), 2);
        }
    }
}

TEST_F(MenuScreenshots, GridChooser)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        Use(s);
        CGridCtrl grid;
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        // One header row and 30 points with the IDs 101 to 130.
        grid.SetRowCount(31);
        const char* heads[] = {"ID", "Northing", "Easting", "Elevation"};
        for (int c = 0; c < 4; ++c)
            grid.SetItemText(0, c, heads[c]);
        for (int r = 1; r <= 30; ++r) {
            grid.SetItemText(r, 0, QString::number(100 + r));
            grid.SetItemText(r, 1, QString::number(5012.345 + r * 3.1, 'f', 3));
            grid.SetItemText(r, 2, QString::number(2210.5 + r * 1.7, 'f', 3));
            grid.SetItemText(r, 3, QString::number(101.25 + r * 0.05, 'f', 3));
        }
        CSmartMenu chooser;
        chooser.SetGrid(nullptr, &grid, "Select Point");
        chooser.SetLeftButton("Select", 594, 628);
        chooser.SetRightButton("Cancel", -1, -1);
        chooser.m_bAutoSizeColumns = 1;
        chooser.m_bExpandColumns = 0;
        // Row 25 is ID 125 with 5089.845, 2253.000 and 102.500. It lies far enough down for the
        // picture to show whether the selection was scrolled into view.
        chooser.m_nSelectedRow = 25;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            d->ShowWindow(SW_SHOW);
            const QImage img = Shoot(*d, QString("grid_chooser_%1").arg(s.name));
            EXPECT_EQ(img.size(), QSize(s.w, s.h));
            // The grid fills the content area between header and buttons.
            const QRect g = grid.GetWidget()->geometry();
            // At 640 x 480 the grid must be higher than 240 and wider than 630; at 480 x 640
            // higher than 320 and wider than 470.
            EXPECT_GT(g.height(), s.h / 2);
            EXPECT_GT(g.width(), s.w - 10);
            return IDCANCEL;
        });
        EXPECT_EQ(chooser.Run(), 2);
    }
}

} // namespace
