// The point grid over the coordinate database, checked against GDAL's own
// reading of the same dBASE table.
#include <QFile>
#include <QFontMetrics>
#include <QWidget>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include "PointsTestHost.h"
#include "design/AlignmentQV.h"
#include "job/points/db/CgPointDB.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Deletes through the group and notes the order; cancels after a number of
// rows; serves an averaging list and a chooser answer.
class RecordingGridHost : public CgPointsQV::GridHost
{
public:
    QStringList deleted;
    // With -1 no count of finished rows matches in OnDeleteStep, so a deletion runs through to its
    // end.
    int cancelAfter = -1;
    QStringList averaging;
    // A grid row with the header as row 0, so 4 picks the fourth point listed. -1 stands for a
    // chooser closed without a pick.
    int chooserRow = -1;
    CGridCtrl* shown = nullptr;

    int DeleteJobPoint(CgPointsQV& group, CgPoint* point) override
    {
        // The name is noted before the deletion, because the point cannot be relied on once the
        // group has deleted it.
        deleted << point->getName();
        group.DeletePoint(point);
        return 1;
    }
    void OnDeleteStep(CProgressWnd& progress, int done) override
    {
        // Cancels at exactly this count: with cancelAfter 2, two rows are already gone and stay
        // deleted, and the rest are left.
        if (done == cancelAfter) {
            progress.Cancel();
        }
    }
    int AveragingCount() const override { return int(averaging.size()); }
    // QStringList::value gives an empty string for an entry outside the list, where operator[]
    // would not allow it.
    QString AveragingPointId(int entry) const override { return averaging.value(entry); }
    int RunChooser(CGridCtrl* grid, const QString&, const QString&, const QString&) override
    {
        shown = grid;
        return chooserRow;
    }
};

bool haveGdal()
{
    // Both programs are needed: ogr2ogr writes the table and gives the sorted order, ogrinfo lists
    // the records.
    return !QStandardPaths::findExecutable("ogr2ogr").isEmpty() && !QStandardPaths::findExecutable("ogrinfo").isEmpty();
}

// Runs a program to its end, waiting up to a minute, and returns its standard output. A non-zero
// exit code fails the test with the program's error text but still returns, since a gtest ASSERT
// cannot be used in a function that returns a value.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PointGrid : public PointGroupFixture
{
protected:
    void SetUp() override
    {
        PointGroupFixture::SetUp();
        CgPointsQV::SetGridHost(&gridHost);
        grid.Create(nullptr, CRect(0, 0, 600, 400), 1200);
    }
    void TearDown() override
    {
        // The host is set for the whole class, not for one group. Without this call, tests of
        // other fixtures that run later in the same program would reach a gridHost that no longer
        // exists.
        CgPointsQV::SetGridHost(nullptr);
        PointGroupFixture::TearDown();
    }

    // The job table written by GDAL in the point database's layout: n points
    // with IDs 1..n in shuffled record order and distinct elevations.
    void writeJobTableWithGdal(int n)
    {
        QFile csv(dir.file("pts.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        QTextStream out(&csv);
        out << "PNTID,DESC,NORTH,EAST,ELEV,CODE,PNTSURV,GEOMETRY,DTMATTR,TIMESTAMP,STATE,ROLE,ZONE,STAKEORD,NOTE\n";
        for (int i = 0; i < n; ++i) {
            // It is a permutation as long as n is no multiple of the prime 7919. With n = 2000 the
            // first records get the IDs 1, 1920 and 1839, so record order tells nothing about ID
            // order.
            const int id = (i * 7919) % n + 1; // a permutation of 1..n
            // Elevations must differ, or the grid and GDAL could order equal ones differently and
            // both be right. 37 shares no divisor with 2000, so the hundredths differ for every
            // ID: 0.37 for ID 1, 0.74 for ID 2. STATE and NOTE stay empty, which covers fields
            // without a value.
            out << id << ",d" << id << "," << 5000 + id * 0.25 << "," << 2000 - id * 0.5 << ","
                << 100 + ((id * 37) % n) * 0.01 + id * 1e-6 << ",C" << (id % 5) << ",1,1,0,2026-03-04T15:04:05,,"
                << (id % 4) << ",0," << id << ",\n";
        }
        // Closing also writes out what the text stream still buffers; ogr2ogr is another process
        // and sees just what is in the file.
        csv.close();
        // GDAL takes the column types of a CSV file from a .csvt file of the same base name,
        // matched by position, so the 15 types must follow the order of the header above. Without
        // it the columns would be read as text, and elevations would sort as text.
        QFile types(dir.file("pts.csvt"));
        ASSERT_TRUE(types.open(QIODevice::WriteOnly));
        types.write("String(32),String(64),Real(20.6),Real(20.6),Real(20.6),String(32),Integer(4),Integer(4),"
                    "Integer(4),String(19),String(16),Integer(4),Integer(6),Integer(9),String(64)\n");
        types.close();
        // Without geometry the shapefile driver writes just the .dbf. The layer name must stay
        // "job", as gdalOrder selects from it.
        run("ogr2ogr", {"-f", "ESRI Shapefile", dir.file("job.dbf"), dir.file("pts.csv"), "-nln", "job"});
    }

    // Point IDs in the order GDAL's SQL gives.
    QStringList gdalOrder(const QString& orderBy)
    {
        // /vsistdout/ makes GDAL write the CSV to standard output, which run() returns.
        const QString csv = run("ogr2ogr", {"-f", "CSV", "/vsistdout/", dir.file("job.dbf"), "-sql",
                                            "SELECT PNTID FROM job ORDER BY " + orderBy});
        QStringList ids = csv.split('\n', Qt::SkipEmptyParts);
        // The first line is the CSV header, not a point.
        ids.removeFirst();
        for (QString& s : ids) {
            // GDAL may put quotes round text that looks like a number, and line ends may leave a
            // carriage return.
            s = s.trimmed().remove('"');
        }
        return ids;
    }

    // Asks for a cell's text as a grid in virtual mode does. Row 0 is the header, points start at
    // row 1. The callback is static and gets no group, so a test attaches its grid before calling
    // this.
    QString cell(int row, int col)
    {
        GV_DISPINFO info;
        info.row = row;
        info.col = col;
        CgPointsQV::GridCallback(info);
        return info.text;
    }
    QStringList column0()
    {
        QStringList ids;
        // GetGridRowCount counts points without the header, so the last row is included; the
        // grid's own GetRowCount is one higher.
        for (int r = 1; r <= group->GetGridRowCount(); ++r) {
            ids << cell(r, 0);
        }
        return ids;
    }

    RecordingGridHost gridHost;
    CGridCtrl grid;
};

// A program whose unit service is the real one.
class UnitsApp : public CQVBaseApp
{
public:
    void CreateUtility() override { m_pUtility = new CSurveyUtility; }
};

} // namespace

TEST_F(PointGrid, CoordinatesShowInTheJobsUnitAndPrecision)
{
    // The application object lives for this test alone; the geodetic chooser test below expects
    // plain numbers because there is no unit service.
    UnitsApp app;
    CSurveyUtilityBase* units = app.UtilBase();
    ASSERT_NE(units, nullptr);
    open();
    // add() takes easting before northing, while the grid shows north first.
    ASSERT_NE(add("BS", 612000.0, 5432100.0, 100.8), nullptr);
    ASSERT_NE(add("P2", 975.4994, 2055.75, 99.512), nullptr);
    // Added without an elevation: its cell must stay empty rather than show zero. The small
    // northing rounds to 0.000 and the negative easting to -12.346.
    ASSERT_NE(add("NOZ", -12.3456, 0.0004), nullptr);
    group->AttachPointGrid(&grid, 0, 0);

    struct Case
    {
        int unit, decimals;
        QStringList bs, p2, noz; // north, east, elevation
    };
    // The unit changes the suffix and not the number: 612000 shows as 612000.000m and as
    // 612000.00'. Decimals round rather than cut, so 2055.75 with one decimal becomes 2055.8.
    const Case cases[] = {
        {UL_Metre, 3, {"5432100.000m", "612000.000m", "100.800m"}, {"2055.750m", "975.499m", "99.512m"},
         {"0.000m", "-12.346m", ""}},
        {UL_Metre, 1, {"5432100.0m", "612000.0m", "100.8m"}, {"2055.8m", "975.5m", "99.5m"}, {"0.0m", "-12.3m", ""}},
        {UL_UsFoot, 2, {"5432100.00'", "612000.00'", "100.80'"}, {"2055.75'", "975.50'", "99.51'"},
         {"0.00'", "-12.35'", ""}},
    };
    for (const Case& c : cases) {
        units->SetUnitLen(c.unit);
        units->SetPrecLen(c.decimals);
        // Attached again after the change, so that the column widths checked below belong to this
        // unit and precision.
        group->AttachPointGrid(&grid, 0, 0);
        const QFontMetrics metrics(grid.GetWidget()->font());
        const QHash<QString, QStringList> expected{{"BS", c.bs}, {"P2", c.p2}, {"NOZ", c.noz}};
        for (int r = 1; r <= 3; ++r) {
            const QString id = cell(r, 0);
            // Stops here on an unknown ID, because expected[id] would then be an empty list and
            // the index below would be out of range.
            ASSERT_TRUE(expected.contains(id)) << id.toStdString();
            for (int col = 1; col <= 3; ++col)
            {
                EXPECT_EQ(cell(r, col), expected[id][col - 1])
                    << id.toStdString() << " column " << col << " unit " << c.unit << " decimals " << c.decimals;
                // Nothing is cut: the column is wider than its text.
                EXPECT_GT(grid.GetColumnWidth(col), metrics.horizontalAdvance(cell(r, col)))
                    << id.toStdString() << " column " << col;
            }
        }
    }
}

TEST_F(PointGrid, CellsAreWhatGdalReadsFromTheTable)
{
    if (!haveGdal()) {
        GTEST_SKIP() << "ogr2ogr not installed";
    }
    writeJobTableWithGdal(2000);
    open();
    ASSERT_EQ(group->IsDatabaseOpen(), 1);
    group->AttachPointGrid(&grid, 0, 0);
    EXPECT_EQ(grid.GetRowCount(), 2001);
    EXPECT_EQ(grid.GetColumnCount(), 10) << "no work-area alignment: no computed columns";
    EXPECT_TRUE(grid.GetVirtualMode());

    // ogrinfo's "  FIELD (Type) = value" lines, per point ID.
    QHash<QString, QHash<QString, QString>> gdal;
    QHash<QString, QString> current;
    const QStringList lines = run("ogrinfo", {"-al", "-q", dir.file("job.dbf")}).split('\n');
    // Takes lines such as "  ELEV (Real) = 100.37" as name and value; the type may carry a width
    // like (20.6). The blank required at the start keeps out the line that heads a feature.
    static const QRegularExpression field(R"(^\s+(\w+) \(\w+(?:\(\d+(?:\.\d+)?\))?\) = (.*)$)");
    for (const QString& line : lines) {
        const auto m = field.match(line);
        if (m.hasMatch()) {
            current.insert(m.captured(1), m.captured(2));
            // NOTE is the table's last field, so it completes a record. If a field were added
            // behind it, that value would slip into the next record.
            if (m.captured(1) == "NOTE") {
                gdal.insert(current.value("PNTID"), current);
                current.clear();
            }
        }
    }
    // The hash is keyed by point ID, so a lost or doubled ID would also make the count fall short.
    ASSERT_EQ(gdal.size(), 2000);
    // Columns 0-9 against the fields they show (coordinates north first).
    const char* fields[10] = {"PNTID", "NORTH", "EAST", "ELEV", "CODE", "DESC", "ROLE", "TIMESTAMP", "NOTE", "STATE"};
    int compared = 0;
    // Every 13th row is enough: 154 rows of 10 cells give 1540 comparisons, above the floor
    // checked at the end.
    for (int r = 1; r <= 2000; r += 13) {
        const QString id = cell(r, 0);
        ASSERT_TRUE(gdal.contains(id)) << id.toStdString();
        for (int c = 0; c < 10; ++c) {
            QString expected = gdal[id].value(fields[c]);
            // ogrinfo prints (null) for a field without a value, where the grid shows an empty
            // cell.
            if (expected == "(null)") {
                expected.clear();
            }
            // The table's role number shows as the role's name.
            if (qstrcmp(fields[c], "ROLE") == 0) {
                expected = CQVBaseApp::GetCgPntStringRole(expected.toInt());
                EXPECT_FALSE(expected.startsWith('?')) << "a role the table holds has a name";
            }
            EXPECT_EQ(cell(r, c), expected) << "row " << r << " column " << fields[c];
            ++compared;
        }
    }
    // Guards against a loop that passes because it compared next to nothing.
    EXPECT_GT(compared, 1000);
}

TEST_F(PointGrid, SortingFollowsGdalOrderAndIdHeaderTurnsTheIndexRound)
{
    if (!haveGdal()) {
        GTEST_SKIP() << "ogr2ogr not installed";
    }
    writeJobTableWithGdal(2000);
    open();
    group->AttachPointGrid(&grid, 0, 0);
    // PNTID is a text field, so both orders are text orders: 1, 10, 100, 1000, 1001 and so on.
    EXPECT_EQ(column0(), gdalOrder("PNTID")) << "bound in point-ID order";
    // U+25B2 is the triangle pointing up, for ascending; U+25BC below points down.
    EXPECT_TRUE(cell(0, 0).endsWith(QChar(0x25B2)));

    group->OnGridHeaderClick(&grid, 0, 3); // elevation
    // Sort fields are numbered from 1 in table order, not by grid column: ELEV is the fifth field
    // but grid column 3, and PNTID is field 1.
    EXPECT_EQ(group->GetSortField(), 5);
    EXPECT_EQ(column0(), gdalOrder("ELEV"));
    EXPECT_TRUE(cell(0, 3).endsWith(QChar(0x25B2)));
    EXPECT_FALSE(cell(0, 0).endsWith(QChar(0x25B2))) << "only the sorted column is marked";
    group->OnGridHeaderClick(&grid, 0, 3);
    EXPECT_EQ(column0(), gdalOrder("ELEV DESC"));
    EXPECT_TRUE(cell(0, 3).endsWith(QChar(0x25BC)));

    // Coming from another column, the first click on the ID header gives ascending order; the
    // second one reverses it.
    group->OnGridHeaderClick(&grid, 0, 0);
    EXPECT_EQ(group->GetSortField(), 1);
    EXPECT_TRUE(group->IsIdIndexAscending());
    EXPECT_EQ(column0(), gdalOrder("PNTID"));
    group->OnGridHeaderClick(&grid, 0, 0);
    // Descending ID order is reported as sort field -1, together with an index that is no longer
    // ascending.
    EXPECT_EQ(group->GetSortField(), -1);
    EXPECT_FALSE(group->IsIdIndexAscending());
    EXPECT_EQ(column0(), gdalOrder("PNTID DESC"));
    EXPECT_TRUE(cell(0, 0).endsWith(QChar(0x25BC)));

    // A click on a data row or outside the columns sorts nothing.
    group->OnGridHeaderClick(&grid, 1, 3);
    group->OnGridHeaderClick(&grid, 0, 40);
    EXPECT_EQ(group->GetSortField(), -1);
}

TEST_F(PointGrid, DeletingRowsGoesFromTheLastUpAndStopsOnCancel)
{
    open();
    for (int i = 1; i <= 10; ++i) {
        ASSERT_NE(add(QString::number(i), i, i, 100 - i), nullptr);
    }
    struct Case
    {
        int cancelAfter;
        QStringList deleted;
        int left;
    };
    // ID order is text order: 1, 10, 2, 3, ... so rows 3-7 hold 2-6.
    const Case cases[] = {
        {-1, {"6", "5", "4", "3", "2"}, 5},
        {2, {"9", "8"}, 3},
    };
    // The cases share one group, so the second starts with what the first left: 1, 10, 7, 8, 9.
    // Its selection reaches past the last row and covers 7, 8 and 9 in rows 3-5; cancelling after
    // two deletes 9 and 8 and leaves three points.
    for (const Case& c : cases) {
        gridHost.deleted.clear();
        gridHost.cancelAfter = c.cancelAfter;
        group->AttachPointGrid(&grid, 0, 0);
        grid.SetSelectedRange(3, 0, 7, 9);
        // Working upwards keeps the numbers of the rows still to be deleted valid; from the top,
        // every deletion would move the next point up a row.
        group->DeleteSelectedPoints(&grid);
        EXPECT_EQ(gridHost.deleted, c.deleted);
        EXPECT_EQ(group->GetDatabase()->RecCount(), c.left);
        EXPECT_EQ(grid.GetRowCount(), c.left + 1);
        // The selection must go too, since its row numbers would now stand for other points or
        // none.
        EXPECT_FALSE(grid.GetSelectedRange().IsValid());
        for (const QString& gone : c.deleted) {
            EXPECT_EQ(at(gone), nullptr);
        }
    }
}

TEST_F(PointGrid, RowsGoneMeanwhileAndAClosedDatabaseGiveEmptyCells)
{
    open();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(add(QString::number(i), i, i, i), nullptr);
    }
    group->AttachPointGrid(&grid, 0, 0);
    // Deleted through the group, behind the grid's back: the grid is not attached again and still
    // has its row 3.
    group->DeletePoint(at("3"));
    EXPECT_EQ(cell(3, 0), QString()) << "the row of a deleted point shows nothing";
    grid.SetSelectedRange(3, 0, 3, 9);
    EXPECT_EQ(group->GetSelectedPoint(&grid, 0), nullptr);
    EXPECT_EQ(group->EditSelectedPoint(&grid), 0);

    // A table that cannot be opened: the grid keeps its own layout.
    dir.write("bad.dbf", "not a table");
    open("bad.dbf");
    // Starts with four rows of its own, so that a change made by attaching would show.
    CGridCtrl other(4, 2, 1, 0);
    other.Create(nullptr, CRect(0, 0, 200, 100), 1201);
    group->AttachPointGrid(&other, 0, 0);
    EXPECT_EQ(other.GetRowCount(), 4);
    EXPECT_FALSE(other.GetVirtualMode());
    EXPECT_EQ(cell(1, 0), QString());
}

TEST_F(PointGrid, AveragingRowsShowAndSelectTheSamePoint)
{
    open();
    for (int i = 1; i <= 6; ++i) {
        ASSERT_NE(add("P" + QString::number(i), i, i, 10 - i), nullptr);
    }
    // Neither in ID order nor in elevation order, so a row can match only by following this list.
    gridHost.averaging = {"P4", "P1", "P6"};
    group->AttachPointGrid(&grid, 1, 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    // The lowest elevation is that of P6. If a row were taken as a position in the database, row 1
    // would now give P6 instead of P4.
    group->OnGridHeaderClick(&grid, 0, 3); // elevation: the database order changes
    for (int r = 1; r <= 3; ++r) {
        grid.SetSelectedRange(r, 0, r, 9);
        CgPoint* selected = group->GetSelectedPoint(&grid, 1);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->getName(), gridHost.averaging[r - 1]);
        EXPECT_EQ(cell(r, 0), selected->getName());
    }
}

TEST_F(PointGrid, WorkAreaAlignmentAddsColumnsThatDoNotSort)
{
    struct AreaHost : PointsHost
    {
        Object* area = nullptr;
        Object* workAreaObject() const override { return area; }
    };
    AreaHost areaHost;
    setDesignHost(&areaHost);
    AlignmentQV alignment;
    areaHost.area = &alignment;
    open();
    ASSERT_NE(add("1", 1, 1, 1), nullptr);
    group->AttachPointGrid(&grid, 0, 0);
    // The ten table columns and three computed ones, 10 to 12.
    EXPECT_EQ(grid.GetColumnCount(), 13);
    for (int col = 10; col <= 12; ++col) {
        group->OnGridHeaderClick(&grid, 0, col);
        // Still the point-ID order set when the grid was attached.
        EXPECT_EQ(group->GetSortField(), 1) << "column " << col;
        EXPECT_EQ(cell(1, col), QString()) << "an alignment without geometry computes nothing";
    }
    areaHost.area = nullptr;
    EXPECT_EQ(CgPointsQV::GetVisibleColumnCount(nullptr), 10);
    // The fixture's host goes back in place before areaHost leaves scope, or the design code would
    // keep a pointer to a dead local.
    setDesignHost(&host);
}

TEST_F(PointGrid, SummaryListsUsedAndFreeIds)
{
    struct Case
    {
        QStringList ids;
        QString used;
        QString free;
    };
    // Whole numbers are folded into runs, and the free list ends with an open range after the
    // highest one: 10 is used, so 11- is free. A12, 012 and 12.5 do not count as numbers; with no
    // others, both lists are empty.
    const Case cases[] = {
        {{"1", "2", "3", "7", "8", "10"}, "  1-3,\r\n  7-8,\r\n  10", "  4-6,\r\n  9,\r\n  11-"},
        {{"5"}, "  5", "  1-4,\r\n  6-"},
        {{"A12", "1", "2", "012", "12.5"}, "  1-2", "  3-"},
        {{"A12", "012"}, "", ""},
    };
    for (const Case& c : cases) {
        // Each case needs an empty table; otherwise open() would load the points of the case
        // before.
        QFile::remove(dir.file("job.dbf"));
        open();
        double z = 10;
        for (const QString& id : c.ids) {
            ASSERT_NE(add(id, z, z * 2, z), nullptr);
            z += 1;
        }
        const QString text = group->GetSummaryText();
        // The total counts every point, also those whose IDs are missing from the used list: five
        // in the third case, though it lists just 1-2.
        EXPECT_TRUE(text.startsWith(designText(27615).arg(c.ids.size()))) << text.toStdString();
        EXPECT_TRUE(text.contains(designText(27618).arg(c.used))) << text.toStdString();
        EXPECT_TRUE(text.contains(designText(27621).arg(c.free))) << text.toStdString();
        // Extents over every point, numeric ID or not.
        EXPECT_TRUE(text.contains("10.000")) << text.toStdString();
        // Elevations rise by one from 10, so six points end at 15.000.
        EXPECT_TRUE(text.contains(QString::number(10 + c.ids.size() - 1) + ".000")) << text.toStdString();
    }
    QFile::remove(dir.file("job.dbf"));
    open();
    EXPECT_EQ(group->GetSummaryText(), designText(27614));
}

TEST_F(PointGrid, ChooserSortsNumericallyPreselectsAndReturnsThePick)
{
    open();
    for (const char* id : {"10", "9", "100", "2"}) {
        ASSERT_NE(add(id, 1, 2, 3), nullptr);
    }
    CGridCtrl chooser;
    chooser.Create(nullptr, CRect(0, 0, 400, 300), 1202);
    // Returns the row of the preselected point: numerically the order is 2, 9, 10, 100, which puts
    // 10 in row 3. As text it would be 10, 100, 2, 9.
    EXPECT_EQ(group->FillChooserGrid(&chooser, at("10"), 0), 3);
    ASSERT_EQ(chooser.GetRowCount(), 5);
    EXPECT_EQ(chooser.GetColumnCount(), 5);
    QStringList ids;
    for (int r = 1; r < 5; ++r) {
        ids << chooser.GetItemText(r, 0);
    }
    EXPECT_EQ(ids, QStringList({"2", "9", "10", "100"}));

    CgPoint* point = at("9");
    gridHost.chooserRow = 4;
    // The point is passed by reference and replaced by the pick; row 4 holds 100.
    EXPECT_EQ(group->ChoosePoint(point, 0, QString()), 1);
    EXPECT_EQ(point, at("100"));
    gridHost.chooserRow = -1;
    EXPECT_EQ(group->ChoosePoint(point, 0, QString()), 0);
    EXPECT_EQ(point, at("100")) << "nothing chosen leaves the point";

    // A point outside the group, whose name is not in the list: nothing is preselected and -1
    // comes back.
    JobPoint stranger;
    stranger.setName("77");
    CGridCtrl none;
    none.Create(nullptr, CRect(0, 0, 400, 300), 1203);
    EXPECT_EQ(group->FillChooserGrid(&none, &stranger, 0), -1);
    EXPECT_FALSE(none.GetSelectedRange().IsValid());
}

// The geodetic chooser lists only points that carry a GNSS position, with
// their latitude, longitude, height and deviations (kept in metres, shown in
// the job's unit).
TEST_F(PointGrid, GeodeticChooserListsOnlyGnssPoints)
{
    open();
    for (const char* id : {"1", "2", "3"}) {
        ASSERT_NE(add(id, 1, 2, 3), nullptr);
    }
    at("3")->SetGeodetic(48.5, -9.25, 400.0, 0.012, 0.013, 0.025);
    at("1")->SetGeodetic(47.0, 8.0, 300.0, 0.0, 0.0, 0.0);
    // Point 1 had a position and lost it, point 2 never had one; both must be left out.
    at("1")->ClearGeodetic();
    CGridCtrl chooser;
    chooser.Create(nullptr, CRect(0, 0, 400, 300), 1204);
    // The last argument 1 asks for the geodetic list, with six columns more than the plain
    // chooser's five. Point 3 is in row 1 because the others are not listed.
    EXPECT_EQ(group->FillChooserGrid(&chooser, at("3"), 1), 1);
    ASSERT_EQ(chooser.GetColumnCount(), 11);
    ASSERT_EQ(chooser.GetRowCount(), 2) << "one header row and the one GNSS point";
    EXPECT_EQ(chooser.GetItemText(1, 0), "3");
    // Without the program's unit service: plain numbers.
    EXPECT_EQ(chooser.GetItemText(1, 5), "48.50000000");
    EXPECT_EQ(chooser.GetItemText(1, 6), "-9.25000000");
    EXPECT_EQ(chooser.GetItemText(1, 7), "400.000");
    EXPECT_EQ(chooser.GetItemText(1, 8), "0.012");
    EXPECT_EQ(chooser.GetItemText(1, 9), "0.013");
    EXPECT_EQ(chooser.GetItemText(1, 10), "0.025");
}
