/*
 * Drives a point store over a real job.dbf in a temporary folder and checks what is stored, found,
 * renamed, deleted and converted. The fixture puts stub hosts in place, collects the messages the
 * point group sends, and rebuilds store and group through open(), so a check made after open()
 * sees what reached the table. Questions to the user are answered from a queue, so an answer must
 * be queued before the call that asks. Some tests let GDAL or Python write or read the same table,
 * which checks the format independently of this program's own reader.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/NameMap.h"
#include "design/StakingListQV.h"
#include "job/notes/NoteDlg.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "tools/units/CPntNames.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "job/points/db/PointMessages.h"
#include "platform/codebase/DbfTable.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/WinTypes.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Supplies the naming rules. The flags are public so that a test can switch a rule while a store
// is in use; by default letters are allowed and case counts.
class RuleHost : public DesignHost
{
public:
    bool alnum = true;
    bool caseSensitive = true;
    // Not owned here. It has to name the same group the store holds, so whoever gives the store a
    // new group sets this too.
    CgPointsQV* job = nullptr;
    bool alphaNumericIds() const override { return alnum; }
    bool alphaNumericCaseSensitive() const override { return caseSensitive; }
    CgPointsQV* jobPointGroup() const override { return job; }
};

// Plays the rest of the program for the store: the first fields are answers a test sets, while the
// counter and the lists record the calls the store makes, in order.
class StoreHost : public CSvPntsHost
{
public:
    QString occupied;
    bool connected = false;
    QString backsight;
    int setupCleared = 0;
    QStringList deletedRecords;
    QStringList figureDeletes;
    int increment = 1;
    int PointIdIncrement() const override { return increment; }
    QString OccupiedPointName() const override { return occupied; }
    bool InstrumentConnected() const override { return connected; }
    QString BacksightPointName() const override { return backsight; }
    void ClearStationSetup() override { ++setupCleared; }
    void WriteDeletedPointRecord(const QString& n) override { deletedRecords << n; }
    void FiguresDeletePoint(const QString& n) override { figureDeletes << n; }
};

// A test starts with an empty folder and an open store. The group is handed to the store and is
// not deleted by the fixture.
class PointStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hosts and the message sink are in place before open(), so a message sent while the
        // table is being opened is collected too.
        setDesignHost(&rules);
        setPointStoreHost(&host);
        CgPointsQV::SetMessageSink([this](const QString& t, const QString& m) { messages << t + ": " + m; });
        // The answer to the computed-point question is kept outside the store object and would
        // otherwise carry over from an earlier test.
        CSvPnts::ResetComputedPointAnswer();
        open();
    }
    void TearDown() override
    {
        // The store goes first, while the hosts and the sink it may call still exist. They are
        // then unset because they refer to members of this fixture.
        delete store;
        CgPointsQV::SetMessageSink(nullptr);
        setPointStoreHost(nullptr);
        setDesignHost(nullptr);
    }
    // The project as it opens: a group over job.dbf handed to a new store.
    void open()
    {
        // The old store is deleted before the new one opens the same table. Deleting a null
        // pointer does nothing, so tests that close the store themselves set it to null and may
        // still call this.
        delete store;
        store = new CSvPnts;
        auto* g = new CgPointsQV;
        rules.job = g;
        store->SetPointGroup(g);
        store->ClearRecentNames();
        store->SetStakingList(&staking);
        // When the open fails the group stays empty and no assertion fires here; tests that expect
        // trouble look at IsDatabaseOpen and the messages.
        if (g->OpenDatabase(dir.file("job.dbf")) == 1) {
            g->LoadFromDatabase();
        }
    }
    // Takes easting before northing. Unless told otherwise the point has no elevation, role 1 and
    // no leave to update a stored point; the result is 1 when it was stored.
    int store1(const QString& name, double e, double n, double z = NOVALUE, int update = 0, int role = 1,
               int lookup = 0, const QString& desc = QString())
    {
        Pnt p(name, e, n, z, desc);
        return store->AddPoint(&p, update, 1, role, 1, 0, 1, 0, 0, 1, lookup);
    }
    QStringList names() const
    {
        QStringList out;
        // The map runs in key order and not in the order of storing, so expected lists are written
        // sorted: "T 3", "T-4", "T1".
        for (auto it = store->GetPointGroup()->GetNameMap().map().constBegin();
             it != store->GetPointGroup()->GetNameMap().map().constEnd(); ++it) {
            out << it.key();
        }
        return out;
    }

    RuleHost rules;
    StoreHost host;
    StakingListQV staking;
    qvtest::TempFolder dir;
    CSvPnts* store = nullptr;
    QStringList messages;
};

// Empty when the program is not on the search path; the tests then skip.
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

} // namespace

// Store, find, rename and delete under each case rule; every step survives
// closing and opening the project again.
TEST_F(PointStore, RoundTripsUnderEachCaseRule)
{
    struct Case
    {
        bool alnum, caseSensitive;
        const char *stored, *other; // a second name that differs only in case
        bool otherIsSame;           // whether the rule finds the stored point by it
    };
    const Case cases[] = {
        {false, false, "100", "100", true},
        {true, true, "Ab1", "AB1", false},
        {true, false, "AB1", "ab1", true},
        {true, false, "ab2", "AB2", true},
        {true, false, "Ab3", "aB3", true}, // neither the upper nor the lower form
        {true, false, "Ab4", "Ab4", true},
        // Digits and signs have no other case; letters beyond ASCII do.
        {true, false, "10.5-2", "10.5-2", true},
        {true, false, "\u00c95", "\u00e95", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QFile::remove(dir.file("job.dbf"));
        // The rules are set before open(), so the group is built and loaded under the rule being
        // tested.
        rules.alnum = c.alnum;
        rules.caseSensitive = c.caseSensitive;
        open();
        ASSERT_EQ(store1(c.stored, 10, 20, 30, 0, 1, 0, "TREE"), 1);
        // Mode 0 follows the case rule: "AB1" does not find a stored "Ab1" while case counts, but
        // "aB3" finds "Ab3" once it is ignored.
        EXPECT_EQ(store->PointExists(c.other, 0), c.otherIsSame ? 1 : 0);
        // Every mode finds the exact stored spelling.
        for (int mode : {0, 1, 2}) {
            EXPECT_EQ(store->PointExists(c.stored, mode), 1) << mode;
        }
        // Storing the other spelling with update on rewrites or adds.
        ASSERT_EQ(store1(c.other, 11, 21, 31, 1), 1);
        // Where the rule treats both spellings as one name the second store rewrites the point,
        // leaving one with easting 11. Otherwise it adds a second, and the first keeps its easting
        // of 10.
        const int expected = c.otherIsSame ? 1 : 2;
        EXPECT_EQ(store->GetPointCount(), expected);
        open();
        ASSERT_EQ(store->GetPointCount(), expected);
        CgPoint* p = store->FindPoint(c.stored);
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->getEasting(), c.otherIsSame ? 11 : 10);
        EXPECT_EQ(p->getName(), c.stored) << "the stored spelling is kept";
        // Rename, then reopen.
        const QString renamed = c.alnum ? QStringLiteral("R") + c.stored : QStringLiteral("900");
        ASSERT_EQ(store->RenamePoint(c.stored, renamed), 1);
        EXPECT_EQ(store->FindPoint(c.stored), nullptr);
        open();
        ASSERT_NE(store->FindPoint(renamed), nullptr);
        EXPECT_EQ(store->FindPoint(c.stored), nullptr);
        // Delete, then reopen.
        ASSERT_EQ(store->DeletePoint(store->FindPoint(renamed), 1), 1);
        open();
        EXPECT_EQ(store->FindPoint(renamed), nullptr);
        // One fewer than before: nothing is left where the spellings were one name, and the other
        // spelling's point remains where they were two.
        EXPECT_EQ(store->GetPointCount(), expected - 1);
    }
}

// The point a store leaves behind is the one the name map holds for it: a
// new one, one updated in place (under another spelling where case is
// ignored), none after a refused store or once it is deleted.
TEST_F(PointStore, LastStoredPointIsTheOneTheJobHolds)
{
    // Case is ignored so that storing "A1" below reaches the point stored as "a1".
    rules.alnum = true;
    rules.caseSensitive = false;
    ASSERT_EQ(store1("a1", 1, 1, 1), 1);
    CgPoint* first = store->LastStoredPoint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, store->FindPoint("a1"));
    ASSERT_EQ(store1("B2", 2, 2, 2), 1);
    EXPECT_EQ(store->LastStoredPoint(), store->FindPoint("B2"));
    ASSERT_EQ(store1("A1", 5, 5, 5, 1), 1) << "updates a1";
    // Compares pointers: an update must change the object in place, since pointers handed out
    // earlier still refer to it.
    EXPECT_EQ(store->LastStoredPoint(), first);
    EXPECT_EQ(store->LastStoredPoint()->getName(), "a1");
    EXPECT_DOUBLE_EQ(store->LastStoredPoint()->getEasting(), 5);
    // A refused store must also clear the last stored point, or a caller would go on with the
    // point of an earlier store.
    EXPECT_EQ(store1("B2", 3, 3, 3, 0), 0) << "stored already, no update";
    EXPECT_EQ(store->LastStoredPoint(), nullptr);
    ASSERT_EQ(store1("C3", 3, 3, 3), 1);
    ASSERT_EQ(store->DeletePoint(store->LastStoredPoint(), 0), 1);
    EXPECT_EQ(store->LastStoredPoint(), nullptr);
    open();
    EXPECT_EQ(store->LastStoredPoint(), nullptr) << "a new store has stored nothing";
}

TEST_F(PointStore, NameChecks)
{
    struct Case
    {
        bool alnum;
        QString name;
        int valid;
        int code;
    };
    // The same "12A" is refused with code 17 under the numbers rule and accepted with letters
    // allowed. Thirty-two characters fit and thirty-three give code 5. The empty name is invalid
    // yet has code 0, so it produces no message.
    const Case cases[] = {
        {false, "12A", 0, 17},
        {true, "12A", 1, 0},
        {true, QString(32, 'x'), 1, 0},
        {true, QString(33, 'x'), 0, 5},
        {true, QString::fromUtf8("P\xC3\xA9"), 0, 18},
        {true, "../etc/passwd", 0, 19},
        {true, "a\\b", 0, 19},
        {true, "T1 ", 0, 20},
        {true, " T1", 0, 20},
        {true, "T 1", 1, 0},
        {true, "P,1", 0, 21},
        {false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        rules.alnum = c.alnum;
        EXPECT_EQ(store->ValidatePointName(c.name), c.valid);
        QString message, name, third;
        // Starts at a value that is no result, so a code of 0 proves that the call has set it.
        int code = -1;
        // ValidatePointName leaves its error behind for this call to fetch, so the two must follow
        // one another without another check between them.
        EXPECT_EQ(store->FormatNameError(message, name, third, &code), c.code ? 1 : 0);
        EXPECT_EQ(code, c.code);
        if (c.code == 5) {
            EXPECT_TRUE(name.isEmpty()) << "codes 4 to 8 give the detail, which is empty";
        } else if (c.code) {
            EXPECT_EQ(name, "\"" + c.name + "\"");
        } else {
            EXPECT_TRUE(message.isEmpty() && name.isEmpty() && third.isEmpty());
        }
        EXPECT_EQ(store->FormatNameError(message, name, third), 0) << "the error is taken once";
    }
}

TEST_F(PointStore, UpdateRulesOfAStoredName)
{
    ASSERT_EQ(store1("1", 1, 2, 3, 0, 4), 1);
    EXPECT_EQ(store1("1", 9, 9, 9, 0), 0) << "no update asked for";
    EXPECT_DOUBLE_EQ(store->FindPoint("1")->getEasting(), 1);
    ASSERT_EQ(store1("1", 5, 6, 7, 1, 0), 1);
    auto* p = dynamic_cast<JobPoint*>(store->FindPoint("1"));
    EXPECT_DOUBLE_EQ(p->getEasting(), 5);
    EXPECT_EQ(p->getRoleValue(), 4) << "role 0 keeps the stored role";
    // Index 0 is the name stored last.
    EXPECT_EQ(store->GetRecentName(0), "1");
    // A null point is refused with 0.
    EXPECT_EQ(store->AddPoint(nullptr, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0), 0);
}

// A write the system refuses costs that one point; the next store is tried
// and goes through once there is room again.
TEST_F(PointStore, FailedWriteDoesNotBlockLaterStores)
{
    ASSERT_EQ(store1("1", 1, 1, 1), 1);
    // A limit at the present size stops the table from growing, so a new record cannot be written,
    // while point 1 can still be rewritten in place.
    const qint64 size = QFile(dir.file("job.dbf")).size();
    int refused = 0, updated = 0;
    {
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size));
        // If the limit were not in force both stores would go through and the test would show
        // nothing.
        ASSERT_TRUE(limit.active());
        refused = store1("2", 2, 2, 2);
        updated = store1("1", 5, 5, 5, 1);
    }

    EXPECT_EQ(refused, 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("\"2\"")) << "the message names the point: " << messages.last().toStdString();
    EXPECT_EQ(store->FindPoint("2"), nullptr);
    EXPECT_EQ(updated, 1) << "updates within the file still work";
    EXPECT_EQ(store1("3", 3, 3, 3), 1) << "a later new point is stored again";
    open();
    // Read back from the table: the refused point left no record behind, and the one stored after
    // it did arrive.
    EXPECT_EQ(names(), QStringList({"1", "3"}));
    EXPECT_DOUBLE_EQ(store->FindPoint("1")->getEasting(), 5);
}

TEST_F(PointStore, NearestPointFilters)
{
    // The points lie on a line at eastings 0, 3, 5 and 7 with different roles, so a filter changes
    // which one is nearest.
    store1("1", 0, 0, 0, 0, 1);
    store1("2", 3, 0, 0, 0, 2);
    store1("3", 5, 0, 0, 0, 3);
    store1("4", 7, 0, 0, 0, 8);
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "", 0, 0), store->FindPoint("1"));
    // The third argument leaves out a point by name, so the next one, at easting 3, is found.
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "1", 0, 0), store->FindPoint("2"));
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "", 3, 0), store->FindPoint("3"));
    // The search takes northing before easting, the reverse of store1. At easting 5.1 point 3 is
    // 0.1 away and point 4 is 1.9, but both are left out by role, so point 2 at 2.1 wins over
    // point 1 at 5.1.
    EXPECT_EQ(store->FindNearestPoint(0, 5.1, "", 0, 1), store->FindPoint("2")) << "roles 3 and 8 skipped";
    // The occupied point counts only while an instrument is connected.
    host.occupied = "1";
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "", 0, 0), store->FindPoint("1"));
    host.connected = true;
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "", 0, 0), store->FindPoint("2"));
    // No stored point has role 5, so there is no nearest one.
    EXPECT_EQ(store->FindNearestPoint(0, 0.1, "", 5, 0), nullptr);
}

TEST_F(PointStore, SteppingThroughTheDatabase)
{
    store1("B", 1, 1);
    store1("A", 2, 2);
    store1("C", 3, 3);
    EXPECT_EQ(store->GetFirstPoint(), store->FindPoint("B")) << "database order, not name order";
    EXPECT_EQ(store->GetLastPoint(), store->FindPoint("C"));
    // A point without a name starts the walk at the first record.
    Pnt p;
    ASSERT_EQ(store->GetNextPoint(p), 1);
    EXPECT_EQ(p.GetIdTxt(), "B");
    ASSERT_EQ(store->GetNextPoint(p), 1);
    EXPECT_EQ(p.GetIdTxt(), "A");
    EXPECT_EQ(p.IsDefined(), 1);
    ASSERT_EQ(store->GetNextPoint(p), 1);
    EXPECT_EQ(store->GetNextPoint(p), 0);
    EXPECT_EQ(p.GetIdTxt(), "C") << "unchanged at the end";
    ASSERT_EQ(store->GetPreviousPoint(p), 1);
    EXPECT_EQ(p.GetIdTxt(), "A");
    Pnt empty;
    ASSERT_EQ(store->GetPreviousPoint(empty), 1);
    // Stepping back from an empty point also gives the first record, not the last.
    EXPECT_EQ(empty.GetIdTxt(), "B");
    // A deleted record is stepped over.
    store->DeletePoint(store->FindPoint("A"), 0);
    // Only the name matches the stored point; the coordinates differ, so the step goes by name.
    Pnt b("B", 0, 0, 0);
    ASSERT_EQ(store->GetNextPoint(b), 1);
    EXPECT_EQ(b.GetIdTxt(), "C");
}

// The help pages of the prompts are looked for in this folder.
class HelpFolderHost : public CDialogHost
{
public:
    QString folder;
    QString FindHelpFolder() override { return folder; }
};

TEST_F(PointStore, UndoWalksBackThroughTheRecentNames)
{
    HelpFolderHost help;
    qvtest::TempFolder helpDir;
    // The page is looked for as folder plus file name, so the folder must end in a slash.
    help.folder = helpDir.path() + QLatin1Char('/');
    helpDir.write(QStringLiteral("Undo_Point.htm"), "<html/>");
    SetDialogHost(&help);
    // The dialog host is a local object, so it has to be unset on the way out, also when a failed
    // ASSERT leaves the test early. Declared after the host, this guard is destroyed before it.
    struct Restore
    {
        ~Restore() { SetDialogHost(nullptr); }
    } restore;
    QStringList asked;
    QStringList helpPages;
    // Queues one answer and notes the text and help page of the box that takes it. The result is
    // captured by value because the function runs later, after this call has returned.
    auto answer = [&](int r) {
        ModalScript::QueueAnswer([&, r](CDialog* dlg, const QString& text) {
            asked << text;
            auto* prompt = dynamic_cast<CPrompt*>(dlg);
            helpPages << (prompt ? prompt->GetHelpPage() : QStringLiteral("not a prompt"));
            return r;
        });
    };
    answer(0);
    store->UndoLastPoint();
    ASSERT_EQ(asked.size(), 1) << "nothing stored yet: a notice";
    EXPECT_EQ(asked[0], PointText(25089));
    store1("1", 1, 1);
    store1("2", 2, 2);
    answer(0); // no
    // Answering no keeps both the point and its place in the list, so the next undo asks about "2"
    // again.
    store->UndoLastPoint();
    EXPECT_NE(store->FindPoint("2"), nullptr);
    EXPECT_EQ(asked.last(), PointText(25091).arg("2"));
    answer(1); // yes
    store->UndoLastPoint();
    EXPECT_EQ(store->FindPoint("2"), nullptr);
    EXPECT_EQ(host.deletedRecords, QStringList{"2"});
    // The point of the next name was deleted meanwhile: no record, but the
    // name leaves the list.
    store->DeletePoint(store->FindPoint("1"), 0);
    answer(1);
    store->UndoLastPoint();
    EXPECT_EQ(host.deletedRecords, QStringList{"2"});
    asked.clear();
    answer(0);
    store->UndoLastPoint();
    EXPECT_EQ(asked, QStringList{PointText(25089)});
    // None may be left over: an unused answer would mean that a box did not appear.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // Five boxes in all, which the list keeps although the texts were cleared: the first notice,
    // the no, the yes, the yes for the point already gone, and the last notice.
    EXPECT_EQ(helpPages, QStringList(5, help.folder + QStringLiteral("Undo_Point.htm")));
}

// The table drops trailing blanks and the raw file drops commas: such names
// would come back as another point after a reopen, so the store refuses them.
TEST_F(PointStore, NamesComeBackAsStoredAfterAReopen)
{
    rules.alnum = true;
    ASSERT_EQ(store1("T1", 100.0, 200.0, 10.0), 1);
    const struct
    {
        const char* name;
        int stored;
    } cases[] = {{"T1 ", 0}, {" T2", 0}, {"T2  ", 0}, {"P,1", 0}, {",", 0}, {"T 3", 1}, {"T-4", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(store1(c.name, 900.0, 900.0, 90.0), c.stored) << c.name;
    open();
    // The refused names tried to store other coordinates; had "T1 " gone in, its record would read
    // back as a second "T1".
    EXPECT_EQ(names(), (QStringList{"T 3", "T-4", "T1"}));
    CgPoint* t1 = store->FindPoint("T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->getPnt().GetX(), 100.0) << "T1 keeps its own coordinates";
}

TEST_F(PointStore, CheckingATypedName)
{
    store1("5", 1, 1);
    store1("6", 2, 2);
    // No answer is queued here because none of these three names is stored: the blank in front and
    // the empty name are refused outright, and "7" is free.
    QString name = " 7";
    int overwrite = 0;
    EXPECT_EQ(store->CheckNewPointName(name, &overwrite, 0), 0);
    name = "";
    EXPECT_EQ(store->CheckNewPointName(name, &overwrite, 0), 0);
    name = "7";
    EXPECT_EQ(store->CheckNewPointName(name, &overwrite, 0), 1);
}

TEST_F(PointStore, AStoredNameAsksWithThreeButtons)
{
    store1("5", 1, 1);
    store1("6", 2, 2);
    const struct
    {
        int button;
        int result;
        const char* name;
        int overwrite;
    } rows[] = {
        {1, 1, "5", 1},     // left: replace the stored point
        {2624, 1, "7", 0},  // middle: the next free name
        {0, 0, "5", 0},     // right
        {IDCANCEL, 0, "5", 0}, // the box closed
    };
    for (const auto& row : rows) {
        QString name = "5";
        int overwrite = 0;
        QString asked, left, middle;
        // The button texts are read inside the answer, while the prompt still exists.
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
            asked = text;
            if (auto* prompt = dynamic_cast<CPrompt*>(dlg)) {
                left = prompt->GetLeftButton() ? prompt->GetLeftButton()->GetWindowText() : QString();
                middle = prompt->GetMiddleButton() ? prompt->GetMiddleButton()->GetWindowText() : QString();
            }
            return row.button;
        });
        EXPECT_EQ(store->CheckNewPointName(name, &overwrite, 1), row.result) << row.button;
        EXPECT_EQ(name, row.name) << row.button;
        EXPECT_EQ(overwrite, row.overwrite) << row.button;
        // The question already names the free name it offers: "6" is taken, so for "5" that is
        // "7".
        EXPECT_EQ(asked, PointText(21269).arg("5", "7")) << row.button;
        EXPECT_EQ(left, PointText(21259)) << row.button;
        EXPECT_EQ(middle, PointText(21260)) << row.button;
    }
}

TEST_F(PointStore, NextFreeName)
{
    store1("10", 1, 1);
    store1("11", 1, 2);
    // A free name is returned as it is; a taken one is counted on, so "10" passes "11" and gives
    // "12".
    EXPECT_EQ(store->GetNextFreeName("9"), "9");
    EXPECT_EQ(store->GetNextFreeName("10"), "12");
    host.increment = 5;
    // The step comes from the host: 11 + 5 = 16.
    EXPECT_EQ(store->GetNextFreeName("11"), "16");
}

// Past a long run of taken numbers the next free name is found another way;
// it must be the name the look-up of name after name finds.
TEST_F(PointStore, NextFreeNameAfterLongRunsOfNumbers)
{
    // The plain search, used as the measure for the quicker one. It ends because the stored names
    // are finite while counting goes on.
    auto oneByOne = [this](QString name) {
        while (store->PointExists(name, NameMapPointRule))
            name = CPntNames::IncrementName(name, host.increment);
        return name;
    };
    store->GetPointGroup()->SetAutoFlush(0);
    // A run long enough to leave the simple search behind, with one gap at 150 that must still be
    // found.
    for (int i = 1; i <= 260; ++i)
        if (i != 150)
            ASSERT_EQ(store1(QString::number(i), i, 1), 1);
    ASSERT_EQ(store1("0300", 300, 1), 1); // not the number 300 as names are counted
    ASSERT_EQ(store1("P7", 7, 2), 1);
    store->GetPointGroup()->SetAutoFlush(1);
    struct Case
    {
        const char* start;
        int increment;
        const char* next;
    };
    // From 1 by 5 the count goes 1, 6, up to 256 and then 261, passing the gap at 150 without
    // touching it. From 2 by 3 it reaches 260 and then 263. "0" and "261" are free already.
    const Case cases[] = {{"1", 1, "150"}, {"151", 1, "261"}, {"1", 5, "261"},   {"2", 3, "263"},
                          {"0", 1, "0"}, {"P7", 1, "P8"},   {"261", 1, "261"}, {"200", 1, "261"}};
    for (const Case& c : cases) {
        host.increment = c.increment;
        EXPECT_EQ(store->GetNextFreeName(c.start), c.next) << c.start << " by " << c.increment;
        EXPECT_EQ(store->GetNextFreeName(c.start), oneByOne(c.start)) << c.start << " by " << c.increment;
    }
    host.increment = 1;
    ASSERT_EQ(store1("150", 150, 1), 1);
    EXPECT_EQ(store->GetNextFreeName("1"), "261");
    // A deletion opens a new gap, found from 1 but not from 206, since the search counts upwards.
    ASSERT_EQ(store->DeletePoint(store->FindPoint("205"), 0), 1);
    EXPECT_EQ(store->GetNextFreeName("1"), "205");
    EXPECT_EQ(store->GetNextFreeName("206"), "261");
}

// The answer is kept between asks, so every change that bears on it must
// bring a fresh one: after each step it is the name the look-up of name after
// name finds.
TEST_F(PointStore, NextFreeNameFollowsEveryChangeBetweenAsks)
{
    auto oneByOne = [this](QString name) {
        while (store->PointExists(name, NameMapPointRule))
            name = CPntNames::IncrementName(name, host.increment);
        return name;
    };
    auto fill = [this](int to) {
        // Bulk mode while the run is stored; switching it off again at the end flushes the
        // records.
        store->GetPointGroup()->SetAutoFlush(0);
        for (int i = 1; i <= to; ++i)
            ASSERT_EQ(store1(QString::number(i), i, 1), 1);
        store->GetPointGroup()->SetAutoFlush(1);
    };
    fill(100);
    ASSERT_EQ(store1("a7", 7, 2), 1);
    // A change, the name to ask from and the answer expected after it.
    struct Step
    {
        const char* what;
        const char* start;
        const char* next;
        std::function<void()> change;
    };
    // The steps build on one another, so their order matters. Renaming 41 to 40 closes the gap at
    // 40 and opens one at 41. By 4 from 1 the count meets 41, but from 3 it goes 39, 43, up to 99
    // and gives 103. "A7" is free beside "a7" until case is ignored.
    const std::vector<Step> steps = {
        {"as stored", "1", "101", [] {}},
        {"a store of the next", "1", "102", [&] { ASSERT_EQ(store1("101", 5, 5), 1); }},
        {"a deletion", "1", "40", [&] { ASSERT_EQ(store->DeletePoint(store->FindPoint("40"), 0), 1); }},
        {"a rename into the gap", "1", "41", [&] { ASSERT_EQ(store->RenamePoint("41", "40"), 1); }},
        {"another increment", "1", "41", [&] { host.increment = 4; }},
        {"another start", "3", "103", [] {}},
        {"the increment back", "1", "41", [&] { host.increment = 1; }},
        {"names of one case", "A7", "A7", [] {}},
        {"names of any case", "A7", "A8", [&] { rules.caseSensitive = false; }},
        {"another group of fewer points", "1", "31",
         [&] {
             rules.caseSensitive = true;
             auto* g = new CgPointsQV;
             // The host and the store have to be given the same new group before it is opened and
             // filled.
             rules.job = g;
             store->SetPointGroup(g);
             ASSERT_EQ(g->OpenDatabase(dir.file("other.dbf")), 1);
             g->LoadFromDatabase();
             fill(30);
         }},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(store->GetNextFreeName(s.start), s.next) << s.what;
        // A second ask with nothing changed since the first, so a kept answer is tested as well as
        // a fresh one.
        EXPECT_EQ(store->GetNextFreeName(s.start), oneByOne(s.start)) << s.what;
    }
}

TEST_F(PointStore, MediaGoWithThePointAndNeverOutsideTheProject)
{
    store1("P1", 1, 1);
    // The voice note as the note screen names it for this project.
    noteServices().projectFolder = [this] { return dir.path(); };
    Pnt p1;
    ASSERT_EQ(store->LookupPnt(p1, "P1"), 1);
    QString voice;
    {
        CNoteDlg screen;
        screen.SetPoint(&p1);
        voice = screen.Sound().GetPath();
    }
    // The services are shared by the whole program and the function refers to this fixture, so
    // they are reset before the test can end.
    noteServices() = NoteServices();
    // Checked before the file is made, so nothing is written outside the temporary folder.
    ASSERT_TRUE(voice.startsWith(dir.path() + "/")) << voice.toStdString();
    // Opening for writing creates an empty file; the temporary object closes it at once.
    QFile(voice).open(QIODevice::WriteOnly);
    dir.write("P1.jpg", "photo");
    dir.write("P1.wav", "not a note of ours");
    dir.write("other.jpg", "keep");
    ASSERT_EQ(store->DeletePoint(store->FindPoint("P1"), 0), 1);
    EXPECT_FALSE(QFile::exists(dir.file("P1.jpg")));
    EXPECT_FALSE(QFile::exists(voice));
    // Sharing the point's name is not enough: the voice note has a name of its own, and a sound
    // file called otherwise stays.
    EXPECT_TRUE(QFile::exists(dir.file("P1.wav")));
    EXPECT_TRUE(QFile::exists(dir.file("other.jpg")));
    EXPECT_EQ(host.figureDeletes, QStringList{"P1"});
    // A name read from another program's table must not reach other folders.
    qvtest::TempFolder outside;
    outside.write("x.jpg", "theirs");
    // Joined to the project folder without a check, this name would lead to x.jpg in the
    // neighbouring temporary folder.
    store->DeletePointMedia("../" + QFileInfo(outside.path()).fileName() + "/x");
    EXPECT_TRUE(QFile::exists(outside.file("x.jpg")));
}

TEST_F(PointStore, ListedRoleJoinsTheStakingList)
{
    ASSERT_EQ(store1("1", 1, 1, 0, 0, 2), 1);
    ASSERT_EQ(store1("2", 1, 1, 0, 0, 1), 1);
    // Role 2 puts a point on the staking list and gives it the first place; role 1 leaves its
    // order at 0.
    EXPECT_EQ(dynamic_cast<JobPoint*>(store->FindPoint("1"))->GetStakeOrder(), 1);
    EXPECT_EQ(dynamic_cast<JobPoint*>(store->FindPoint("2"))->GetStakeOrder(), 0);
    open();
    EXPECT_EQ(dynamic_cast<JobPoint*>(store->FindPoint("1"))->GetStakeOrder(), 1);
}

TEST_F(PointStore, ReferencesOfDeletedPointsResolveToNothing)
{
    store1("1", 1, 1);
    Pnt p;
    ASSERT_EQ(store->LookupPnt(p, "1"), 1);
    EXPECT_EQ(store->GetPointByRef(p.GetRef()), store->FindPoint("1"));
    store->DeletePoint(store->FindPoint("1"), 0);
    // A reference may outlive its point, so it has to resolve to null after the deletion and not
    // to the object that is gone. Zero refers to no point.
    EXPECT_EQ(store->GetPointByRef(p.GetRef()), nullptr);
    EXPECT_EQ(store->GetPointByRef(0), nullptr);
    store1("2", 1, 1);
    EXPECT_EQ(CSvPnts::FindProjectPoint("2"), store->FindPoint("2"));
    EXPECT_EQ(CSvPnts::FindProjectPoint(""), nullptr);
}

TEST_F(PointStore, ComputedPointQuestionIsAskedOncePerRun)
{
    store1("1", 10, 20, 30);
    Pnt a("", 10, 20, 30);
    // One answer for two matching points: the yes given for the first must be remembered for the
    // second.
    ModalScript::QueueAnswer(1);
    EXPECT_EQ(store->StoreComputedPoint(a), 1);
    EXPECT_EQ(store->GetPointByRef(a.GetRef()), store->FindPoint("1"));
    // Off by 0.00005 in easting, which still counts as the same place, so no point is added.
    Pnt b("", 10.00005, 20, 30);
    EXPECT_EQ(store->StoreComputedPoint(b), 1) << "no second question";
    EXPECT_EQ(store->GetPointCount(), 1);
    Pnt c("", 50, 50, 50);
    const QString note = "from a curve";
    EXPECT_EQ(store->StoreComputedPoint(c, &note), 1);
    EXPECT_EQ(store->GetPointCount(), 2);
    // The caller's point receives the name it was stored under, the next free one after "1".
    EXPECT_EQ(c.GetIdTxt(), "2");
    EXPECT_EQ(dynamic_cast<JobPoint*>(store->FindPoint("2"))->GetNote(), note);
}

TEST_F(PointStore, GdalReadsTheSamePoints)
{
    const QString ogrinfo = tool("ogrinfo");
    if (ogrinfo.isEmpty()) {
        GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
    }
    // Easting comes first, so the expected NORTH is the second number, 5000.125.
    store1("1", 2000.5, 5000.125, 101.25, 0, 1, 0, "CP");
    store1("B7", 2010.75, 5010.0, NOVALUE, 0, 2, 0, QString::fromUtf8("Baum"));
    store1("3", 1990.0, 4990.0, 99.0);
    store->DeletePoint(store->FindPoint("3"), 0);
    QProcess p;
    // The store is still open here, so the records must have reached the file without a close.
    p.start(ogrinfo, {"-ro", "-al", "-q", dir.file("job.dbf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Two of three: GDAL must take the deleted record as deleted.
    EXPECT_EQ(out.count("OGRFeature"), 2) << out.toStdString();
    for (const char* line : {"PNTID (String) = 1", "NORTH (Real) = 5000.125", "EAST (Real) = 2000.5",
                             "ELEV (Real) = 101.25", "CODE (String) = CP", "PNTID (String) = B7",
                             "ELEV (Real) = (null)", "STAKEORD (Integer) = 1"}) {
        EXPECT_TRUE(out.contains(QString::fromLatin1(line))) << line << "\n" << out.toStdString();
    }
}

TEST_F(PointStore, TableWrittenByGdalIsRead)
{
    const QString ogr2ogr = tool("ogr2ogr");
    if (ogr2ogr.isEmpty()) {
        GTEST_SKIP() << "ogr2ogr (Debian package gdal-bin) is not installed";
    }
    // Closed first, because ogr2ogr is to make the table anew under the same name. The null keeps
    // open() and TearDown from deleting the store twice.
    delete store;
    store = nullptr;
    QFile::remove(dir.file("job.dbf"));
    dir.write("in.csv", "PNTID,DESC,NORTH,EAST,ELEV,CODE,PNTSURV,GEOMETRY,DTMATTR,TIMESTAMP,STATE,ROLE,ZONE,STAKEORD,NOTE\n"
                        "10,Kerb,100.5,200.25,3.5,KB,0,1,1,2024-01-02T03:04:05,,2,0,7,left side\n"
                        "a11,Wall,101,201,,,0,2,1,,,0,0,0,\n");
    // The .csvt file beside the .csv tells GDAL the type and width of a column, so the table comes
    // out in the current layout and needs no conversion.
    dir.write("in.csvt", "\"String(32)\",\"String(64)\",\"Real(20.6)\",\"Real(20.6)\",\"Real(20.6)\",\"String(32)\","
                         "\"Integer(4)\",\"Integer(4)\",\"Integer(4)\",\"String(19)\",\"String(16)\",\"Integer(4)\","
                         "\"Integer(6)\",\"Integer(9)\",\"String(64)\"\n");
    QProcess p;
    p.start(ogr2ogr, {"-f", "ESRI Shapefile", dir.file("job.dbf"), dir.file("in.csv")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray before = dir.read("job.dbf");
    open();
    ASSERT_EQ(store->GetPointGroup()->IsDatabaseOpen(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(dir.read("job.dbf"), before) << "a table of the current layout is not rewritten";
    ASSERT_EQ(names(), QStringList({"10", "a11"}));
    auto* k = dynamic_cast<JobPoint*>(store->FindPoint("10"));
    EXPECT_DOUBLE_EQ(k->getNorthing(), 100.5);
    EXPECT_DOUBLE_EQ(k->getEasting(), 200.25);
    EXPECT_DOUBLE_EQ(k->getElevation(), 3.5);
    EXPECT_EQ(k->getCode(), "KB");
    // The order in the table is kept as it is and not counted anew from 1.
    EXPECT_EQ(k->GetStakeOrder(), 7);
    EXPECT_EQ(k->GetNote(), "left side");
    EXPECT_EQ(k->getRoleValue(), 2);
    auto* w = dynamic_cast<JobPoint*>(store->FindPoint("a11"));
    // An empty cell is a missing elevation, not a height of 0.
    EXPECT_FALSE(w->hasValue_Elevation());
    EXPECT_EQ(w->GetGeometry(), 2);
    // And it takes our changes.
    ASSERT_EQ(store1("12", 1, 2, 3), 1);
    open();
    EXPECT_EQ(store->GetPointCount(), 3);
}

// In bulk mode a refused write shows when the database is flushed; the points
// it cost stay in the job and are written when stored again.
TEST_F(PointStore, RefusedBulkWriteIsReportedAndRecoverable)
{
    ASSERT_EQ(store1("1", 1, 1, 1), 1);
    CgPointsQV* g = store->GetPointGroup();
    const qint64 size = QFile(dir.file("job.dbf")).size();
    g->SetAutoFlush(0);
    {
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size));
        ASSERT_TRUE(limit.active());
        // The results are not checked, since in bulk mode a store does not yet show that its write
        // was refused.
        store1("2", 2, 2, 2);
        store1("3", 3, 3, 3);
        store1("4", 4, 4, 4);
        // Switched back inside the block, so the flush happens while the limit still holds and the
        // refusals come up here.
        g->SetAutoFlush(1);
    }

    ASSERT_FALSE(messages.isEmpty());
    const QString all = messages.join('\n');
    for (const char* name : {"\"2\"", "\"3\"", "\"4\""}) {
        EXPECT_TRUE(all.contains(name)) << name << " in " << all.toStdString();
    }
    ASSERT_NE(store->FindPoint("2"), nullptr) << "kept in the job";
    // Stored with update on, because the names are still in the job and would otherwise be refused
    // as taken.
    ASSERT_EQ(store1("2", 2, 2, 2, 1), 1);
    ASSERT_EQ(store1("3", 3, 3, 3, 1), 1);
    ASSERT_EQ(store1("4", 4, 4, 4, 1), 1);
    open();
    EXPECT_EQ(names(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(PointStore, DeletingASetUpPointAsksFirst)
{
    store1("1", 1, 1, 1, 0, 1, 0, "CP");
    store1("2", 2, 2, 2);
    host.occupied = "1";
    host.backsight = "2";
    QStringList asked;
    // Answers no: the point must stay and the station setup must not be cleared.
    ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
        asked << text;
        return 0;
    });
    EXPECT_EQ(store->DeletePoint(store->FindPoint("1"), 1), 0);
    EXPECT_NE(store->FindPoint("1"), nullptr);
    EXPECT_EQ(host.setupCleared, 0);
    ASSERT_EQ(asked.size(), 1);
    ModalScript::QueueAnswer(1);
    // Point 2 is the backsight, which belongs to the setup just as the occupied point does.
    EXPECT_EQ(store->DeletePoint(store->FindPoint("2"), 1), 1);
    EXPECT_EQ(host.setupCleared, 1);
    // Without the ask flag nothing is asked.
    EXPECT_EQ(store->DeletePoint(store->FindPoint("1"), 0), 1);
    // Without the question the setup is still cleared, because its occupied point is gone.
    EXPECT_EQ(host.setupCleared, 2);
    EXPECT_EQ(store->GetPointCount(), 0);
}

// A table of our columns with narrower ones would round every coordinate it
// takes: it is widened on open, as a table of an older layout is, with the
// table as it came kept beside it, and a stored point reads back as stored.
TEST_F(PointStore, NarrowFieldsOfOurLayoutAreWidenedNotRounded)
{
    // Our layout is read from a freshly made table and not listed here, so the test follows when a
    // column is added.
    QList<CDbfTable::Field> ours;
    {
        CCgPointDB db;
        ASSERT_EQ(db.DBCreate(dir.file("own.dbf")), 1);
        CDbfTable t;
        ASSERT_TRUE(t.Open(dir.file("own.dbf"), true));
        for (int k = 0; k < t.FieldCount(); ++k)
            ours.append(t.FieldAt(k));
    }
    struct Narrow
    {
        const char* what;
        QList<CDbfTable::Field> fields; // in place of ours of the same name
    };
    const Narrow cases[] = {
        {"coordinates of two decimals", {{"NORTH", 'N', 20, 2}, {"EAST", 'N', 20, 2}, {"ELEV", 'N', 20, 2}}},
        {"elevation of twelve digits and four decimals", {{"ELEV", 'N', 12, 4}}},
        {"north as a float of three decimals", {{"NORTH", 'F', 20, 3}}},
        {"point names of eight letters", {{"PNTID", 'C', 8, 0}}},
        {"notes of twenty letters", {{"NOTE", 'C', 20, 0}}},
    };
    // Eighteen characters against a field of 8, and the note has 35 against 20, so a table left
    // narrow would cut them.
    const QString name = QStringLiteral("STATION-0042-NORTH");
    const QString note = QStringLiteral("iron pin under the kerb stone, bent");
    for (const Narrow& c : cases) {
        SCOPED_TRACE(c.what);
        delete store;
        store = nullptr;
        QFile::remove(dir.file("job.dbf"));
        // Removed so that the backup of this case again gets the first number.
        QFile::remove(dir.file("job_bak1.dbf"));
        QList<CDbfTable::Field> fields = ours;
        // Fields are replaced in place, so the order stays and columns the case does not name keep
        // our widths.
        for (CDbfTable::Field& f : fields) {
            for (const CDbfTable::Field& n : c.fields) {
                if (n.name == f.name)
                    f = n;
            }
        }
        {
            // The block closes the table before its bytes are read and the store opens it.
            CDbfTable t;
            ASSERT_TRUE(t.Create(dir.file("job.dbf"), fields)) << t.LastError().toStdString();
        }
        const QByteArray before = dir.read("job.dbf");
        open();
        ASSERT_EQ(store->GetPointGroup()->IsDatabaseOpen(), 1) << messages.join('\n').toStdString();
        EXPECT_EQ(dir.read("job_bak1.dbf"), before) << "the table as it came is kept";
        // Easting comes first. Two decimals cannot hold .125, nor can they hold the four decimals
        // of the elevation.
        Pnt p(name, 6000.125, 5000.125, 100.0375, "KERB");
        p.SetNote(note);
        ASSERT_EQ(store->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        open();
        ASSERT_EQ(names(), QStringList({name}));
        auto* back = dynamic_cast<JobPoint*>(store->FindPoint(name));
        ASSERT_NE(back, nullptr);
        EXPECT_DOUBLE_EQ(back->getNorthing(), 5000.125);
        EXPECT_DOUBLE_EQ(back->getEasting(), 6000.125);
        EXPECT_DOUBLE_EQ(back->getElevation(), 100.0375);
        EXPECT_EQ(back->GetNote(), note);
    }
}

namespace {

// Runs a Python script with the table's path (pyshp and dbfread are in
// scripts/install-deps); its standard output, or empty with the failure.
QString runPython(const QString& script, const QStringList& args, QString* failure)
{
    QProcess p;
    p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", QStringList{"-c", script} + args);
    // Not starting or ending within 20 seconds, a crash and an exit code other than 0 all count as
    // failure; the script's error output is then handed back.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *failure = QString::fromUtf8(p.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// A table another program wrote (pyshp) with its coordinates as text
// columns narrower than ours and an elevation of one decimal: it is converted
// with a backup, and a full coordinate is stored whole (10,005,000.375 was cut
// to 10005000.3), as dbfread reads it back; a text column that holds no
// number refuses the conversion with a message and leaves the table as it
// came.
TEST_F(PointStore, CoordinatesKeptAsTextByAnotherProgramAreConvertedNotCut)
{
    // The north column is ten characters wide while 10005000.375 needs twelve, so it cannot hold
    // that value unless it is converted. The second record has empty coordinates and no elevation.
    const QString writer = QStringLiteral(
        "import shapefile, sys\n"
        "with open(sys.argv[1], 'wb') as f:\n"
        "    w = shapefile.Writer(dbf=f)\n"
        "    w.field('PNTID', 'C', 32)\n"
        "    w.field('NORTH', 'C', 10)\n"
        "    w.field('EAST', 'C', 12)\n"
        "    w.field('ELEV', 'N', 8, 1)\n"
        "    w.field('DESC', 'C', 20)\n"
        "    w.record('7', sys.argv[2], '2000.2575', 101.3, 'KERB')\n"
        "    w.record('8', '', '', None, 'NONE')\n"
        "    w.close()\n");
    // Prints values with repr, where a text would show in quotes; the rows expected below have
    // none, so the columns must have become numbers.
    const QString reader = QStringLiteral(
        "import dbfread, sys\n"
        "for r in dbfread.DBF(sys.argv[1]):\n"
        "    print(r['PNTID'], repr(r['NORTH']), repr(r['EAST']), repr(r['ELEV']))\n");
    struct Case
    {
        const char* north; // the north of point 7 as the other program wrote it
        bool converts;
    };
    for (const Case& c : {Case{"5000.125", true}, Case{"n/a", false}}) {
        SCOPED_TRACE(c.north);
        delete store;
        store = nullptr;
        // Cleared so that the single message expected below belongs to this case.
        messages.clear();
        QFile::remove(dir.file("job.dbf"));
        QFile::remove(dir.file("job_bak1.dbf"));
        QString failure;
        runPython(writer, {dir.file("job.dbf"), QString::fromLatin1(c.north)}, &failure);
        // The writer prints nothing, so its empty output proves nothing; the failure text is what
        // tells.
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QByteArray before = dir.read("job.dbf");
        open();
        if (!c.converts) {
            EXPECT_EQ(store->GetPointGroup()->IsDatabaseOpen(), 0);
            ASSERT_EQ(messages.size(), 1);
            // The message has to name the column, the value and the point, so that the user can
            // find the cell in the other program.
            EXPECT_TRUE(messages[0].contains("NORTH value \"n/a\" of point 7 is not a number")) << messages[0].toStdString();
            EXPECT_EQ(dir.read("job.dbf"), before) << "the table as it came";
            continue;
        }
        ASSERT_EQ(store->GetPointGroup()->IsDatabaseOpen(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(dir.read("job_bak1.dbf"), before) << "the table as it came is kept";
        auto* seven = dynamic_cast<JobPoint*>(store->FindPoint("7"));
        ASSERT_NE(seven, nullptr);
        EXPECT_DOUBLE_EQ(seven->getNorthing(), 5000.125);
        EXPECT_DOUBLE_EQ(seven->getEasting(), 2000.2575) << "four decimals of a text are not rounded to ours";
        EXPECT_DOUBLE_EQ(seven->getElevation(), 101.3);
        auto* eight = dynamic_cast<JobPoint*>(store->FindPoint("8"));
        ASSERT_NE(eight, nullptr);
        EXPECT_FALSE(eight->hasValue_Elevation()) << "an empty text is no value, not 0";
        Pnt p("9", 2000000.125, 10005000.375, 1234.375, "FAR");
        ASSERT_EQ(store->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        // Read back from the table, so the numbers compared are the ones written to the converted
        // columns.
        open();
        auto* nine = dynamic_cast<JobPoint*>(store->FindPoint("9"));
        ASSERT_NE(nine, nullptr);
        EXPECT_DOUBLE_EQ(nine->getNorthing(), 10005000.375);
        EXPECT_DOUBLE_EQ(nine->getEasting(), 2000000.125);
        EXPECT_DOUBLE_EQ(nine->getElevation(), 1234.375);
        // Closed before Python reads the table; the null lets the next round or TearDown delete
        // the pointer again without harm.
        delete store;
        store = nullptr;
        const QString rows = runPython(reader, {dir.file("job.dbf")}, &failure);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_TRUE(rows.contains("7 5000.125 2000.2575 101.3\n")) << rows.toStdString();
        EXPECT_TRUE(rows.contains("9 10005000.375 2000000.125 1234.375\n")) << rows.toStdString();
    }
}
