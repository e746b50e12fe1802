// Pictures of the GNSS task menu of a rover with many tasks and of its rate
// menu at the controller screen sizes, written beside the test program to be
// looked at; every label must fit its button.
#include <QFontMetrics>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "menus/Menu2Dlg.h"
#include "tools/controls/Btn.h"

using namespace tasktest;

namespace {

struct Screen
{
    const char* name;
    // Copied as it stands into App().landscape, so 1 goes with the wide size and 0 with the tall
    // one.
    int w, h, landscape;
};
const Screen kScreens[] = {{"640x480", 640, 480, 1}, {"480x640", 480, 640, 0}};

// Shows the menu and renders it three times. The first two grabs are discarded, so any layout
// change set off by painting comes before the picture that is saved and returned.
QImage Shoot(CMenu1Dlg& m, const QString& name)
{
    m.ShowWindow(SW_SHOW);
    m.GetWidget()->grab();
    m.GetWidget()->grab();
    const QImage img = m.GetWidget()->grab().toImage();
    img.save(ScreenshotFolder() + "/" + name + ".png");
    return img;
}

// Measures each button with its own font, so the menu must already be shown and laid out, which
// Shoot does first. A failed ASSERT here leaves only this helper; the calling test carries on.
void ExpectLabelsWhole(CMenu1Dlg& m)
{
    CMenu2Dlg* s = m.GetSurface();
    ASSERT_NE(s, nullptr);
    for (int n = 0; n < s->GetButtonCount(); ++n) {
        auto* b = qobject_cast<QToolButton*>(s->GetButton(n)->GetWidget());
        ASSERT_NE(b, nullptr);
        const QFontMetrics fm(b->font());
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width();
        // A label may hold several lines, and each must fit by itself. With a 32 pixel icon and an
        // 80 pixel line, the button must be at least 80 + 32 + 12 = 124 wide; without an icon, 92
        // is enough.
        for (const QString& line : b->text().split('\n'))
            EXPECT_LE(fm.horizontalAdvance(line) + icon + 12, b->geometry().width())
                << "label cut: " << line.toStdString();
    }
}

class TaskMenuScreenshots : public TaskTest
{
};

TEST_F(TaskMenuScreenshots, RoverTaskMenuAndRates)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        App().SetScreen(screen.w, screen.h, true);
        App().landscape = screen.landscape;
        // Starts each screen size from a fresh script, filled in before connecting.
        script = DriverScript();
        script.lbandFlag = 1;
        script.canResetRtk = 1;
        script.positionRate = 2;
        ASSERT_TRUE(connect(0x400001, 4, {7, 0x200, 5, 1, 1}));
        profile().Tolerance[0].Description = QStringLiteral("RTK Fixed");
        int items = 0;
        // Answers are queued before ShowTaskMenu because they run while it is executing; that also
        // keeps the locals captured by reference alive.
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            items = m.GetItemCount();
            const QImage img = Shoot(m, QStringLiteral("gnss_tasks_%1").arg(screen.name));
            EXPECT_EQ(img.size(), QSize(screen.w, screen.h));
            ExpectLabelsWhole(m);
            // Finds the entry by its id, so its position in the menu may change.
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == 25)
                    m.ChooseItem(i);
            return CMenu1Dlg::ResultChosen;
        });
        // Answers the rate menu opened by that choice, and cancels it.
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            Shoot(m, QStringLiteral("gnss_rates_%1").arg(screen.name));
            ExpectLabelsWhole(m);
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        g2.ShowTaskMenu();
        EXPECT_EQ(items, 15);
        // Ends the session so that the next screen size connects anew.
        g2.Disconnect(1, 0);
    }
}

// The profile manager the task menu opens, at 640x480: the configuration
// menu of the store's working profile, its tolerance modes named.
TEST_F(TaskMenuScreenshots, ProfileManagerFromTheTaskMenu)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    ASSERT_TRUE(connect(0x400001, 4, {}));
    profile().Tolerance[0].Description = QStringLiteral("RTK Fixed");
    profile().Tolerance[1].Description = QStringLiteral("Kerb 2cm");
    profile().Tolerance[2].Description = QStringLiteral("Static");
    // Index 1 is "Kerb 2cm", the name expected in the Select Tolerance Mode label below.
    profile().Selected_Tolerance = 1;
    menutest::QueueMenuAnswer([](CMenu1Dlg& m) { return menutest::PressItem(m, 9); });
    QStringList labels;
    QString title;
    // Title and labels are copied out here and compared after the menus have closed.
    menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
        title = m.GetTitle();
        for (int i = 0; i < m.GetItemCount(); ++i)
            labels << m.GetItemLabel(i);
        const QImage img = Shoot(m, QStringLiteral("gnss_profile_manager_640x480"));
        EXPECT_EQ(img.size(), QSize(640, 480));
        ExpectLabelsWhole(m);
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    g2.ShowTaskMenu();
    // Zero shows that both queued answers were used, so the second menu did open.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(title, CLoadStr(26514));
    for (const char* label : {"Tolerance\n[RTK Fixed]", "Tolerance\n[Kerb 2cm]", "Tolerance\n[Static]",
                              "Select Tolerance Mode [Kerb 2cm]"})
        EXPECT_TRUE(labels.contains(QLatin1String(label))) << label << ": " << labels.join('|').toStdString();
    g2.Disconnect(1, 0);
}

} // namespace
