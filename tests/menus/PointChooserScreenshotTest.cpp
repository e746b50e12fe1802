// Pictures of the job's point grid and the point chooser at 640 x 480, with
// the checks that must hold in them: every point row reachable, the header
// texts whole.
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/points/db/JobPoint.h"
#include "menus/MenuApp.h"
#include "menus/SmartMenu.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/controls/GridCtrl.h"
#include "tools/lx/CgPoint.h"

using namespace menutest;

namespace {

// Hands the fixture's point group to code that asks the design host for it; the answer is null
// until SetUp has set job.
class JobHost : public DesignHost
{
public:
    CgPointsQV* job = nullptr;
    CgPointsQV* jobPointGroup() const override { return job; }
};

class PointScreens : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        setDesignHost(&host);
        App().SetScreen(640, 480, true);
        App().landscape = 1;
        host.job = &group;
        group.OpenDatabase(dir.file("job.dbf"));
        // The names run 3, 6, up to 120, so point i is named i * 3: i = 10 gives point 30 at
        // 2012.5, 4992.5 with height 102. Where i divides by three the code is CURB, otherwise
        // TOPO.
        for (int i = 1; i <= 40; ++i) {
            auto* p = new JobPoint(&group);
            p->Init(Pnt(QString::number(i * 3), 2000 + i * 1.25, 5000 - i * 0.75, 101 + i * 0.1), 1);
            p->setCode(i % 3 ? QStringLiteral("TOPO") : QStringLiteral("CURB"));
            // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
            // on a half-filled group.
            ASSERT_EQ(group.AddOrUpdatePoint(p, 0, 0), 1);
        }
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so it is unregistered before the fixture is
        // destroyed.
        setDesignHost(nullptr);
        MenuTest::TearDown();
    }

    // Shows the grid in the chooser and saves the picture.
    QImage Show(CGridCtrl& grid, const QString& name, int autoSize)
    {
        CSmartMenu chooser;
        chooser.SetGrid(nullptr, &grid, designText(27609));
        chooser.SetLeftButton(designText(27611), 594, 628);
        chooser.SetRightButton(designText(27610), -1, -1);
        chooser.m_bAutoSizeColumns = autoSize;
        // The chooser starts from the grid's own selection, so the grid has to be filled before
        // Show is called.
        chooser.m_nSelectedRow = grid.GetSelectedRange().minRow;
        QImage img;
        // The answer runs inside Run below, while the locals it captures by reference are alive;
        // img is therefore set by the time Run returns.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            d->ShowWindow(SW_SHOW);
            // Two paints are thrown away so that the layout work they trigger is finished in the
            // third, which is saved and returned.
            d->GetWidget()->grab();
            d->GetWidget()->grab();
            img = d->GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + name + ".png");
            auto* view = qobject_cast<QTableView*>(grid.GetWidget());
            if (view) {
                const QFontMetrics fm(view->horizontalHeader()->font());
                for (int c = 0; c < grid.GetColumnCount(); ++c) {
                    const QString head = view->model()->headerData(c, Qt::Horizontal).toString();
                    EXPECT_LE(fm.horizontalAdvance(head), view->columnWidth(c)) << head.toStdString();
                }
                // The fixed column's header sits in the corner, whole.
                if (grid.GetFixedColumnCount() > 0) {
                    EXPECT_LE(fm.horizontalAdvance(grid.GetItemText(0, 0)), view->verticalHeader()->width());
                }
                // Rows tall enough for their text.
                if (grid.GetRowCount() > 1) {
                    // The row count includes the header row, so a count above 1 means that the
                    // view has a first data row to measure.
                    EXPECT_GE(view->rowHeight(0), QFontMetrics(view->font()).height());
                }
            }
            return IDCANCEL;
        });
        EXPECT_EQ(chooser.Run(), 2);
        return img;
    }

    // Declared before group and so destroyed after it: the folder outlives the group whose
    // database lies in it.
    qvtest::TempFolder dir;
    JobHost host;
    CgPointsQV group;
};

TEST_F(PointScreens, Chooser)
{
    CGridCtrl grid;
    // Point 30 is the tenth of the 40, hence 10; the 41 rows are the header and all points.
    EXPECT_EQ(group.FillChooserGrid(&grid, group.Lookup("30", 1), 0), 10);
    EXPECT_EQ(grid.GetRowCount(), 41);
    const QImage img = Show(grid, "point_chooser_640x480", 1);
    EXPECT_EQ(img.size(), QSize(640, 480));
}

// The geodetic chooser: only points with a GNSS position, with their
// latitude, longitude, height and deviations.
TEST_F(PointScreens, GeodeticChooser)
{
    // Takes i = 1, 4, 7 up to 40, which is 14 points, so the grid has 15 rows with its header.
    // Point 30 is i = 10, the fourth of them, hence the 4 below.
    for (int i = 1; i <= 40; i += 3) {
        auto* p = static_cast<CgPoint*>(group.Lookup(QString::number(i * 3), 1));
        ASSERT_NE(p, nullptr);
        p->SetGeodetic(48.1 + i * 1e-5, -9.2 - i * 1e-5, 410.0 + i * 0.01, 0.012, 0.011, 0.025);
    }
    CGridCtrl grid;
    EXPECT_EQ(group.FillChooserGrid(&grid, group.Lookup("30", 1), 1), 4);
    EXPECT_EQ(grid.GetRowCount(), 15);
    EXPECT_EQ(grid.GetColumnCount(), 11);
    const QImage img = Show(grid, "point_chooser_geodetic_640x480", 1);
    EXPECT_EQ(img.size(), QSize(640, 480));
}

TEST_F(PointScreens, VirtualPointGrid)
{
    CGridCtrl grid;
    // The grid is attached to the group instead of being filled, and must still report all 40
    // points plus the header.
    group.AttachPointGrid(&grid, 0, 0);
    ASSERT_TRUE(grid.GetVirtualMode());
    EXPECT_EQ(grid.GetRowCount(), 41);
    const QImage img = Show(grid, "point_grid_640x480", 0);
    EXPECT_EQ(img.size(), QSize(640, 480));
}

} // namespace
