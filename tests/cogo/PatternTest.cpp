// Point patterns: the "*.pattern" file read and written as a table of
// cases, the layout about a base point, and in the running program the
// pattern bar (file chooser, store under the next ids, a failed store) and
// the pattern editor (cells, save and open, close when changed), each on
// the controller's screen.
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cmath>

#include "cogo/PatternDlg.h"
#include "cogo/PatternFile.h"
#include "cogo/PatternToolbar.h"
#include "cogo/PointBarsFixture.h"
#include "support/FileChooserScript.h"
#include "tools/controls/GridCtrl.h"

namespace {

using P = CPatternToolbar;

// A plain pair of numbers for what a test expects, either offsets in a pattern or a position on
// the map.
struct XY
{
    double x, y;
};

TEST(PatternFile, LinesAreReadWholeAfterTheHeader)
{
    qvtest::TempFolder dir;
    // One number on each side of 340 spaces. A reader that took the line in pieces would find a
    // single number in each piece and lose the entry.
    const QByteArray longLine = "3," + QByteArray(340, ' ') + "4\n";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<XY> entries;
    };
    // An entry needs two numbers, so the lines "7" and "x,y" give nothing and the lines around
    // them are still read. The first line is dropped even when it holds two numbers, as in "9 9".
    const Case cases[] = {
        {"header skipped whatever it holds", "9 9\n1.5 2.5\n", {{1.5, 2.5}}},
        {"space", "Point pattern version=1\n1.5 2.5\n", {{1.5, 2.5}}},
        {"comma", "Point pattern version=1\n1.5,2.5\n", {{1.5, 2.5}}},
        {"comma with spaces", "Point pattern version=1\n1.5 , 2.5\r\n-4,+6\n", {{1.5, 2.5}, {-4, 6}}},
        {"one number skipped", "Point pattern version=1\n7\n1,2\nx,y\n", {{1, 2}}},
        {"a line longer than 299 characters", "Point pattern version=1\n" + longLine + "5,6\n", {{3, 4}, {5, 6}}},
        {"header only", "Point pattern version=1\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        dir.write("p.pattern", c.bytes);
        // The list starts with an entry in it, so the check on its size also shows that Read
        // replaces the list and does not add to it.
        PatternList list{Pattern{9, 9, 1, 1}};
        EXPECT_EQ(patternfile::Read(dir.file("p.pattern"), list, nullptr), int(c.entries.size())) << c.name;
        ASSERT_EQ(list.size(), qsizetype(c.entries.size())) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_DOUBLE_EQ(list[i].x, c.entries[i].x) << c.name;
            EXPECT_DOUBLE_EQ(list[i].y, c.entries[i].y) << c.name;
            // Write leaves out entries that are not complete, so whoever reads a file in order to
            // save it again must set the flags first.
            EXPECT_FALSE(list[i].IsComplete()) << "read entries carry no flags";
        }
    }
    PatternList list{Pattern{}};
    // A file that cannot be opened also empties the list. The result 0 is the same as for a file
    // without entries, so it does not tell the two apart.
    EXPECT_EQ(patternfile::Read(dir.file("missing.pattern"), list, nullptr), 0);
    EXPECT_TRUE(list.isEmpty());
    list.append(Pattern{});
    EXPECT_EQ(patternfile::Read(QString(), list, nullptr), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(PatternFile, WritesCompleteEntriesUnderAHeaderWithTheUnit)
{
    qvtest::TempFolder dir;
    // The last two numbers say whether x and y were entered. The second entry has an x alone and
    // must not reach the file.
    const PatternList list = {Pattern{1, 2, 1, 1}, Pattern{5, 0, 1, 0}, Pattern{-0.0004, 1234.5678, 1, 1}};
    ASSERT_TRUE(patternfile::Write(dir.file("w.pattern"), list, 1));
    // Three decimals, rounded: 1234.5678 becomes 1234.568, and -0.0004 becomes -0.000 with its
    // sign kept.
    EXPECT_EQ(dir.read("w.pattern"), "Point pattern version=1 unit=1\n1.000,2.000\n-0.000,1234.568\n");
    EXPECT_EQ(patternfile::HeaderUnit("Point pattern version=1 unit=4\n"), 4);
    // 0 stands for no unit, both when the header names none and when it names one that is not
    // known.
    EXPECT_EQ(patternfile::HeaderUnit("Point pattern version=1\n"), 0);
    EXPECT_EQ(patternfile::HeaderUnit("Point pattern version=1 unit=3\n"), 0) << "not a unit family";
    // Write does not make missing folders.
    EXPECT_FALSE(patternfile::Write(dir.file("no/such/folder/w.pattern"), list, 1));
}

// A save the disk refuses says why and leaves the file there before whole;
// the write was once taken as done after it had failed.
TEST(PatternFile, ARefusedSaveIsToldAndKeepsTheOldFile)
{
    const PatternList list = {Pattern{1, 2, 1, 1}, Pattern{-3, 4, 1, 1}};
    for (const auto refusal : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(refusal));
        qvtest::SmallDisk disk(64 * 1024);
        const QString path = disk.file("kerbs.pattern");
        const QByteArray old = "Point pattern version=1 unit=1\n9.000,9.000\n";
        // The old file has to be put there before the disk starts to refuse. Where such a disk
        // cannot be set up the test is skipped.
        if (!disk.put("kerbs.pattern", old) || !disk.refuse(refusal))
            GTEST_SKIP() << disk.why().toStdString();
        // A line takes at least 15 characters, such as "0.000,1234.500" with its line end, so 8000
        // of them come to 120000 or more, well over the disk's 65536.
        PatternList big;
        for (int i = 0; i < 8000; ++i)
            big.append(Pattern{double(i), 1234.5, 1, 1});
        QString why;
        EXPECT_FALSE(patternfile::Write(path, big, 1, &why));
        EXPECT_FALSE(why.isEmpty());
        // The old file must survive byte for byte, which rules out writing over it in place.
        EXPECT_EQ(qvtest::ReadAll(path), old);
        // The new contents go to a file with ".saving-" in its name first, and a failed save has
        // to remove it.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(".saving-"), QStringList());
        // A full disk can be given room again, and the same save must then work; the read-only
        // disk is not tried a second time.
        if (refusal == qvtest::SmallDisk::Full) {
            disk.release();
            EXPECT_TRUE(patternfile::Write(path, list, 1, &why)) << why.toStdString();
            EXPECT_EQ(qvtest::ReadAll(path), "Point pattern version=1 unit=1\n1.000,2.000\n-3.000,4.000\n");
        }
    }
}

TEST(PatternFile, LayoutTurnsWithTheDirection)
{
    const Pnt base("B", 100, 200, 7.5);
    const Pattern e{1, 2, 0, 0};
    struct Case
    {
        // The position expected for x 1 and y 2 about 100, 200. East is 100 + x cos d + y sin d
        // and north is 200 - x sin d + y cos d, so at 90 degrees it is 102 and 199.
        double direction, east, north;
    };
    // y along the direction, x square to its right.
    for (const Case c : {Case{0, 101, 202}, Case{90, 102, 199}, Case{180, 99, 198}, Case{45, 100 + 3 / std::sqrt(2.0),
                                                                                        200 + 1 / std::sqrt(2.0)}}) {
        const Pnt p = patternfile::Layout(base, e, c.direction);
        EXPECT_NEAR(p.GetX(), c.east, 1e-9) << c.direction;
        EXPECT_NEAR(p.GetY(), c.north, 1e-9) << c.direction;
        // A pattern has no heights, so the point takes the base's elevation.
        EXPECT_DOUBLE_EQ(p.GetZ(), 7.5);
    }
}

// Puts the base point B at 100, 200 with elevation 7.5 into the job and finds the pattern bar.
// Pattern files are written into the project's folder, which is where the file chooser starts.
class PatternBar : public PointBarsApp
{
protected:
    void SetUp() override
    {
        PointBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        JobPoint(Pnt("B", 100, 200, 7.5));
        folder = app->GetProjectFolder();
        ASSERT_FALSE(folder.isEmpty());
        bar = dynamic_cast<CPatternToolbar*>(frame->GetBar(FrameBar::Pattern));
        ASSERT_NE(bar, nullptr);
    }
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        cmdtest::WriteFile(path, bytes);
        return path;
    }
    // With a path the bar opens that file on entering; without one it starts with no pattern.
    void Enter(const QString& path = QString())
    {
        frame->ShowPatternToolbar(1, path);
        ASSERT_EQ(frame->GetMode(), FrameModes::Patterns);
    }

    QString folder;
    CPatternToolbar* bar = nullptr;
};

} // namespace

TEST_F(PatternBar, FiveEntriesAreStoredUnderTheNextIds)
{
    const QString path = File("five.pattern", "Point pattern version=1 unit=1\n0,1\n0,2\n1,0\n2,0\n1,1\n");
    Enter();
    // Store needs both a base point and a pattern.
    EXPECT_FALSE(Enabled(bar, P::IdStore)) << "no base point, no pattern";
    qvtest::ChooserRun seen;
    // The choice is queued before the command because the chooser runs inside it. It also notes
    // how it was called, for the checks on its flags and starting folder.
    qvtest::QueueChooseFile(path, &seen);
    Command(bar, P::IdOpen);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagOpen);
    EXPECT_EQ(seen.start, folder);
    EXPECT_EQ(bar->GetPath(), path);
    ASSERT_EQ(bar->GetList().size(), 5);
    Type(bar, P::IdBase, "B");
    Type(bar, P::IdDirection, "90");
    EXPECT_DOUBLE_EQ(bar->GetDirection(), 90);
    EXPECT_EQ(SketchMarkers(P::Sketch), 6) << "the base and five points";
    ASSERT_TRUE(Enabled(bar, P::IdStore));
    // Returns the number of points stored, which is also how a run that stopped early is told from
    // a whole one.
    EXPECT_EQ(bar->StorePattern(), 5);
    // At 90 degrees y runs east and x runs south: the entry 0,1 lands at 101, 200 and the entry
    // 1,0 at 100, 199.
    const XY expected[] = {{101, 200}, {102, 200}, {100, 199}, {100, 198}, {101, 199}};
    for (int i = 0; i < 5; ++i) {
        CgPoint* p = doc->GetPoints()->FindPoint(QString::number(100 + i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_NEAR(p->getPnt().GetX(), expected[i].x, 1e-9) << i;
        EXPECT_NEAR(p->getPnt().GetY(), expected[i].y, 1e-9) << i;
        EXPECT_DOUBLE_EQ(p->getPnt().GetZ(), 7.5) << i;
        EXPECT_EQ(p->getPnt().GetDesc(), CLoadStr(P::TextDescription)) << i;
    }
    EXPECT_EQ(NextId(), "105");
    // Each stored point has its store-point record in the job's raw file.
    QStringList ids;
    for (const QString& line : NewRawLines())
        if (line.startsWith("SP,"))
            ids << line.section(',', 1, 1);
    // The order counts as well: the records follow the entries of the file.
    EXPECT_EQ(ids, QStringList({"PN100", "PN101", "PN102", "PN103", "PN104"})) << NewRawLines().join('|').toStdString();
    ASSERT_FALSE(NewRawLines().isEmpty());
    // North comes before east in the record, with four decimals, and the description follows the
    // two dashes.
    EXPECT_EQ(NewRawLines().first(), "SP,PN100,N 200.0000,E 101.0000,EL7.5000,--" + CLoadStr(P::TextDescription));
    Command(bar, P::IdClose);
    EXPECT_LE(SketchMarkers(P::Sketch), 0);
    EXPECT_NE(frame->GetMode(), FrameModes::Patterns);
}

TEST_F(PatternBar, AFileInAnotherUnitIsLaidOutInTheJobsUnit)
{
    app->GetUtility()->SetUnitLen(UL_IntlFoot);
    File("metres.pattern", "Point pattern version=1 unit=1\n1,0\n");
    File("plain.pattern", "Point pattern version=1\n1,0\n");
    Enter(QDir(folder).filePath("metres.pattern"));
    ASSERT_EQ(bar->GetList().size(), 1);
    // The job is in feet and the file in metres, so 1 becomes 1 / 0.3048, about 3.281.
    EXPECT_NEAR(bar->GetList()[0].x, 1 / 0.3048, 1e-9);
    // Entered again while the bar is open, the new file takes the place of the list before.
    Enter(QDir(folder).filePath("plain.pattern"));
    EXPECT_DOUBLE_EQ(bar->GetList()[0].x, 1) << "a file without a unit is in the job's";
}

TEST_F(PatternBar, AFailedStoreStopsThereAndKeepsTheNextId)
{
    Enter(File("two.pattern", "Point pattern version=1\n0,1\n0,2\n"));
    Type(bar, P::IdBase, "B");
    const QString table = doc->GetPoints()->GetPointGroup()->GetDatabasePath();
    QStringList told;
    // The point store tells why it refused, and then the bar tells which point it was.
    QueueTold(told, 2);
    int stored = -1;
    {
        // Held at its present size the table takes no new record, so the first entry already fails
        // and nothing is stored.
        qvtest::FileSizeLimit limit(QFileInfo(table).size());
        ASSERT_TRUE(limit.active());
        stored = bar->StorePattern();
    }
    EXPECT_EQ(stored, 0);
    ASSERT_EQ(told.size(), 2) << told.join("|").toStdString();
    EXPECT_TRUE(told[1].contains("100")) << told[1].toStdString();
    EXPECT_EQ(doc->GetPoints()->FindPoint("100"), nullptr);
    // The id was not used, so it must be offered again.
    EXPECT_EQ(NextId(), "100");
}

TEST_F(PatternBar, IdsFollowTheJobsPointIdRules)
{
    // The next id was stored meanwhile by a road that did not move it on:
    // the pattern takes the next free ids instead of stopping there.
    JobPoint(Pnt("100", 5, 5, 5));
    // Confirms the starting state: point 100 exists, yet the next id still names it.
    ASSERT_EQ(NextId(), "100");
    Enter(File("three.pattern", "Point pattern version=1\n0,1\n0,2\n0,3\n"));
    Type(bar, P::IdBase, "B");
    QStringList told;
    EXPECT_EQ(bar->StorePattern(), 3);
    EXPECT_DOUBLE_EQ(doc->GetPoints()->FindPoint("100")->getPnt().GetX(), 5) << "the stored point is kept";
    for (const char* id : {"101", "102", "103"})
        EXPECT_NE(doc->GetPoints()->FindPoint(id), nullptr) << id;
    EXPECT_EQ(NextId(), "104");

    // Ids past the job's range are refused with the range message; those
    // before them are stored, and the next id stays on the refused one.
    QString error;
    // The next id is 104 and the pattern has three entries, so 104 and 105 fit into the range and
    // 106 does not.
    ASSERT_EQ(app->SetPointIdRange("1", "105", &error), 1) << error.toStdString();
    QueueTold(told, 1);
    EXPECT_EQ(bar->StorePattern(), 2);
    ASSERT_EQ(told.size(), 1);
    // The refused id, followed by the two ends of the range.
    EXPECT_EQ(told[0], CLoadStr(21268).arg("106", "1", "105"));
    EXPECT_NE(doc->GetPoints()->FindPoint("105"), nullptr);
    EXPECT_EQ(doc->GetPoints()->FindPoint("106"), nullptr);
    EXPECT_EQ(NextId(), "106");
    QStringList raw;
    for (const QString& line : NewRawLines())
        raw << line.section(',', 0, 1);
    // Three records from the first run and two from the second. Point 100, put in directly by the
    // fixture, has none, and the refused 106 leaves none.
    EXPECT_EQ(raw, QStringList({"SP,PN101", "SP,PN102", "SP,PN103", "SP,PN104", "SP,PN105"}));
    // Opens the range at its upper end again.
    app->SetPointIdRange("1", "", nullptr);
}

TEST_F(PatternBar, ARawRecordThatCannotBeWrittenIsToldAndTheRunStops)
{
    Enter(File("two.pattern", "Point pattern version=1\n0,1\n0,2\n"));
    Type(bar, P::IdBase, "B");
    // The raw file outgrows the point table, so that a size limit at the raw
    // file's size lets points in and keeps records out.
    const QString table = doc->GetPoints()->GetPointGroup()->GetDatabasePath();
    const QString rawPath = app->GetRawFile()->GetPath();
    // The raw file must be at least 65536 bytes larger than the table. A limit at its size then
    // stops the next record at once but leaves the table that much room for new points.
    while (QFileInfo(rawPath).size() < QFileInfo(table).size() + 65536)
        ASSERT_EQ(app->GetRawFile()->WriteNote(QString(200, u'x')), 1);
    struct Case
    {
        int keep; // the answer to "keep the point without its raw record?"
        bool kept;
        const char* next;
    };
    // The order of the two cases matters. The first takes the point back out, so 100 is free again
    // for the second, which keeps it.
    for (const Case c : {Case{IDCANCEL, false, "100"}, Case{IDOK, true, "101"}}) {
        SCOPED_TRACE(c.keep);
        QStringList told;
        // told is filled while StorePattern is still running, so it is captured by reference; c is
        // a copy.
        ModalScript::QueueAnswer([&told, c](CDialog*, const QString& text) {
            told << text;
            return c.keep;
        });
        int stored = -1;
        {
            qvtest::FileSizeLimit limit(QFileInfo(rawPath).size());
            ASSERT_TRUE(limit.active());
            stored = bar->StorePattern();
        }
        ASSERT_EQ(told.size(), 1) << "told once, not for every point";
        EXPECT_TRUE(told[0].contains("raw record of point 100")) << told[0].toStdString();
        // A point kept without its record counts as stored, but the run still ends there, so the
        // result is 1 and not 2.
        EXPECT_EQ(stored, c.kept ? 1 : 0);
        EXPECT_EQ(doc->GetPoints()->FindPoint("100") != nullptr, c.kept);
        EXPECT_EQ(doc->GetPoints()->FindPoint("101"), nullptr) << "the run stops at the refused record";
        // The next id moves past 100 when the point is kept and stays on it when the point is
        // taken out.
        EXPECT_EQ(NextId(), c.next);
    }
}

TEST_F(PatternBar, AnUnknownBaseIsToldAndNothingIsDrawn)
{
    Enter(File("one.pattern", "Point pattern version=1\n0,1\n"));
    QStringList told;
    // Queued before the text is typed, because the bar looks the id up as soon as it is entered.
    QueueTold(told, 1);
    Type(bar, P::IdBase, "NOPE");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(bar->GetBasePoint(), nullptr);
    // The unknown id is cleared from the field, so the bar does not show a base it does not have.
    EXPECT_TRUE(bar->BaseField().GetWindowText().isEmpty());
    EXPECT_LE(SketchMarkers(P::Sketch), 0);
    EXPECT_FALSE(Enabled(bar, P::IdStore));
}

TEST_F(PatternBar, LeavingReturnsToTheModeItCameFrom)
{
    // Entered over the resection bar, it goes back there and leaves the
    // resection's own way back alone.
    frame->ShowResectionToolbar(1);
    ASSERT_EQ(frame->GetMode(), FrameModes::Resection);
    Enter();
    Command(bar, P::IdClose);
    // Back to resection and not straight to Normal, which comes when the resection bar itself is
    // closed.
    EXPECT_EQ(frame->GetMode(), FrameModes::Resection);
    frame->ShowResectionToolbar(0);
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
}

TEST_F(PatternBar, TheEditorSavesWhatItIsGivenAndOpensItAgain)
{
    Enter();
    Command(bar, P::IdEdit);
    CPatternDlg* dlg = bar->GetEditor();
    ASSERT_NE(dlg, nullptr);
    CGridCtrl& grid = dlg->Grid();
    // Row 0 holds the headings, so entry i of the list is in row i + 1.
    EXPECT_EQ(grid.GetRowCount(), 2) << "the header and one empty row";
    EXPECT_EQ(grid.GetItemText(0, 0), "X");
    // Setting the text changes the grid alone; the dialog takes the value into its list when it is
    // told that the edit has ended.
    auto cell = [&](int row, int col, const char* text) {
        grid.SetItemText(row, col, text);
        dlg->OnEndEdit(row, col);
    };
    cell(1, 0, "1.5");
    // An entry is in the editor's list from its first number on, but a new empty row appears only
    // once both are there.
    EXPECT_EQ(dlg->GetList().size(), 1);
    EXPECT_EQ(grid.GetRowCount(), 2) << "an X alone makes no new row";
    cell(1, 1, "2");
    EXPECT_EQ(grid.GetRowCount(), 3);
    cell(2, 0, "-3"); // an X alone: shown, neither drawn nor saved
    EXPECT_EQ(grid.GetItemText(1, 0), Length(1.5));
    // The unfinished entry with x -3 is left out of the extent, which stays at the 1.5 of the
    // complete one.
    EXPECT_DOUBLE_EQ(dlg->ExtentX(), 1.5);
    EXPECT_DOUBLE_EQ(dlg->ExtentY(), 2);
    ASSERT_TRUE(dlg->IsModified());

    qvtest::ChooserRun seen;
    // Just the name is answered; the file is then expected in the project's folder.
    qvtest::QueueSaveAs("kerbs.pattern", &seen);
    Command(dlg, XGDlg::IdMiddle);
    EXPECT_EQ(seen.flags, CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite);
    const QString path = QDir(folder).filePath("kerbs.pattern");
    // One line, for the entry with both numbers. The header carries the job's unit.
    EXPECT_EQ(qvtest::ReadAll(path), "Point pattern version=1 unit=1\n1.500,2.000\n");
    EXPECT_FALSE(dlg->IsModified());
    dlg->Grid().GetWidget()->window()->show();
    ScreenShot("pattern-editor-640x480", Pnt("", 0, 0, 0), Pnt("", 1, 1, 0));
    dlg->GetWidget()->grab().save(ScreenshotPath("pattern-editor-dialog-640x480"));

    // Changed again: closing asks, and a no keeps it open.
    cell(2, 1, "1");
    QStringList asked;
    ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
        asked << text;
        return IDCANCEL; // No, as the prompt ends it
    });
    dlg->OnCancel();
    EXPECT_EQ(asked, QStringList({CLoadStr(CPatternDlg::TextAskClose)}));
    EXPECT_TRUE(dlg->IsWindowVisible());
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    dlg->OnCancel();
    EXPECT_FALSE(dlg->IsWindowVisible());

    // What was saved comes back in the editor and in the bar.
    qvtest::QueueChooseFile(path);
    // OnOK is the editor's Open. It replaces the list by the file's, so the second entry,
    // completed after the save, is gone and one remains.
    dlg->OnOK();
    ASSERT_EQ(dlg->GetList().size(), 1);
    // Reading sets no flags, so the editor marks the entries itself; without that the next save
    // would drop them.
    EXPECT_TRUE(dlg->GetList()[0].IsComplete()) << "read entries are saved again";
    qvtest::QueueChooseFile(path);
    Command(bar, P::IdOpen);
    ASSERT_EQ(bar->GetList().size(), 1);
    EXPECT_DOUBLE_EQ(bar->GetList()[0].y, 2);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Offsets typed in the editor are the bar's at once: drawn about the base
// point and stored, without a save and a reopen; a deleted row goes too.
TEST_F(PatternBar, TheBarLaysOutWhatTheEditorHoldsAsItIsTyped)
{
    const QString path = File("two.pattern", "Point pattern version=1 unit=1\n0,1\n0,2\n");
    Enter(path);
    ASSERT_EQ(bar->GetList().size(), 2);
    Type(bar, P::IdBase, "B");
    Type(bar, P::IdDirection, "0");
    // The base and the two points of the file.
    EXPECT_EQ(SketchMarkers(P::Sketch), 3);
    Command(bar, P::IdEdit);
    CPatternDlg* dlg = bar->GetEditor();
    ASSERT_NE(dlg, nullptr);
    CGridCtrl& grid = dlg->Grid();
    // The headings, two entries and the empty row at the end.
    ASSERT_EQ(grid.GetRowCount(), 4);
    auto cell = [&](int row, int col, const char* text) {
        grid.SetItemText(row, col, text);
        dlg->OnEndEdit(row, col);
    };
    cell(3, 0, "5");
    // The editor already holds three entries here; the bar is given the complete ones.
    EXPECT_EQ(bar->GetList().size(), 2) << "an X alone is no entry yet";
    cell(3, 1, "-1");
    ASSERT_EQ(bar->GetList().size(), 3);
    EXPECT_EQ(SketchMarkers(P::Sketch), 4) << "the base and three points";
    // Moves the first entry from 0,1 to 2,1.
    cell(1, 0, "2"); // the first entry moved across
    // DeleteRow works on the selected row, here the file's second entry 0,2. What remains is 2,1
    // and 5,-1.
    grid.SetSelectedRange(2, 0, 2, 1, FALSE);
    dlg->DeleteRow();
    ASSERT_TRUE(dlg->IsModified());
    ASSERT_EQ(bar->GetList().size(), 2);
    EXPECT_EQ(SketchMarkers(P::Sketch), 3);
    ASSERT_EQ(bar->StorePattern(), 2);
    // With direction 0 the offsets are added as they are: 2,1 gives 102, 201 and 5,-1 gives 105,
    // 199.
    const XY expected[] = {{102, 201}, {105, 199}};
    for (int i = 0; i < 2; ++i) {
        CgPoint* p = doc->GetPoints()->FindPoint(QString::number(100 + i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_NEAR(p->getPnt().GetX(), expected[i].x, 1e-9) << i;
        EXPECT_NEAR(p->getPnt().GetY(), expected[i].y, 1e-9) << i;
    }
    // The file is as it was: nothing was saved.
    EXPECT_EQ(qvtest::ReadAll(path), "Point pattern version=1 unit=1\n0,1\n0,2\n");
}

// A save the disk refuses is told once, with the file and the reason, and
// the editor keeps its changes.
TEST_F(PatternBar, TheEditorTellsASaveThatFailed)
{
    Enter();
    Command(bar, P::IdEdit);
    CPatternDlg* dlg = bar->GetEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->Grid().SetItemText(1, 0, "1.5");
    dlg->OnEndEdit(1, 0);
    dlg->Grid().SetItemText(1, 1, "2");
    dlg->OnEndEdit(1, 1);
    // The project's folder refuses every write.
    const QString chosen = QDir(folder).filePath("kerbs.pattern");
    // Made read-only after the bar and the editor are open and the cells are filled in, so that
    // the save is what meets the refusal. It lasts to the end of the test.
    qvtest::ReadOnlyMount readOnly(folder);
    if (!readOnly.mounted())
        GTEST_SKIP() << readOnly.why().toStdString();
    // The chooser answers as usual; the failure comes later, from the write.
    qvtest::QueueSaveAs("kerbs.pattern");
    QStringList told;
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told << text;
        return IDOK;
    });
    Command(dlg, XGDlg::IdMiddle);
    ASSERT_EQ(told.size(), 1) << "told once";
    EXPECT_TRUE(told[0].contains(chosen)) << told[0].toStdString();
    // Longer than the bare message, because the file and the reason are filled in.
    EXPECT_GT(told[0].size(), CLoadStr(CPatternDlg::TextSaveFailed).size()) << "with the reason";
    // Still modified, so closing will ask and the typed entries are not lost unseen.
    EXPECT_TRUE(dlg->IsModified());
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(PatternBar, TheBarOnTheScreen)
{
    // The corners are 2 * sqrt(2), about 2.83, from the base, so the square stays between 96 and
    // 104 east and 196 and 204 north at any turn.
    Enter(File("square.pattern", "Point pattern version=1\n-2,-2\n-2,2\n2,2\n2,-2\n"));
    Type(bar, P::IdBase, "B");
    Type(bar, P::IdDirection, "30");
    ScreenShot("pattern-bar-640x480", Pnt("", 96, 196, 0), Pnt("", 104, 204, 0));
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(ExpectControlsApart(w), 8u);
    // Stored, the points are the job's, labelled with their ids.
    EXPECT_EQ(bar->StorePattern(), 4);
    ScreenShot("pattern-bar-stored-640x480", Pnt("", 96, 196, 0), Pnt("", 104, 204, 0));
}
