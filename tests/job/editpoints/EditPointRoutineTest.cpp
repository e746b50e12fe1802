// The store/edit point routine in a real job: preparation of the point, the
// ID checks and the existing-point answers, the store with what follows it,
// and the store-point loop writing the raw file.
#include <gtest/gtest.h>

#include "EditPointsFixture.h"
#include "job/editpoints/ExistPntDlg.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"

using namespace edittest;

namespace {

// Types a coordinate into the field at a display position and leaves it.
void TypeCoord(CDlgEditPnts& d, int position, const QString& text)
{
    // Setting the text does not stand for leaving the field here, so the leave handler is called
    // by hand, and after the text, so that it finds the new value.
    d.CoordEdit(position).SetWindowText(text);
    d.OnCoordinateLeft(position);
}

void TypeId(CDlgEditPnts& d, const QString& text)
{
    d.PointIdEdit().SetWindowText(text);
    d.OnPointIdLeft();
}

// Looks the point up and narrows it to JobPoint. The dynamic_cast gives null both for an ID the
// store does not have and for a point of another class, so a test can assert on the result before
// it reads role, code, note or geometry.
const JobPoint* Job(CSvPnts& store, const QString& id)
{
    return dynamic_cast<const JobPoint*>(store.FindPoint(id));
}

} // namespace

TEST_F(EditPoints, TheLoopStoresUntilCancelAndWritesOneStorePointRecordEach)
{
    // Counts the screens answered with IDOK. It also makes the typed coordinates, so the first
    // point gets north 2001 and east 1001.
    int shown = 0;
    QStringList titles, ids;
    const auto act = [&](CDlgEditPnts& d) {
        // Title and ID are noted before the cancel check, so the cancelled fourth screen is noted
        // too: four titles and the IDs 1 to 4 for three stores.
        titles << d.GetTitle();
        ids << d.PointIdEdit().GetWindowText();
        if (shown == 3)
            return IDCANCEL;
        ++shown;
        // Position 0 takes the north and position 1 the east, which is why the first raw record
        // reads N 2001.0000,E 1001.0000.
        TypeCoord(d, 0, QString::number(2000 + shown)); // north first
        TypeCoord(d, 1, QString::number(1000 + shown));
        TypeCoord(d, 2, "10.25");
        // The code is typed on the first screen alone. TREE in the second and third records
        // therefore shows that the loop carries the current code on.
        if (shown == 1) {
            d.DescriptionEdit().SetWindowText("TREE");
            d.OnDescriptionLeft();
        }
        return IDOK;
    };
    // One answer is queued for each screen the loop is to open: three stores and the cancel. The
    // queued lambdas hold a copy of act, but act refers to shown, titles and ids, so these must
    // live until the loop has returned.
    for (int i = 0; i < 4; ++i)
        ModalScript::QueueAnswer([act](CDialog* p, const QString&) { return act(*static_cast<CDlgEditPnts*>(p)); });
    CDlgEditPnts dlg;
    EXPECT_EQ(dlg.StorePointsLoop(), 3);

    EXPECT_EQ(titles, QStringList(4, "Store Point"));
    // The next ID is the first free one; the code typed stays the current code.
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(RawRecords(), QStringList({"SP,PN1,N 2001.0000,E 1001.0000,EL10.2500,--TREE",
                                         "SP,PN2,N 2002.0000,E 1002.0000,EL10.2500,--TREE",
                                         "SP,PN3,N 2003.0000,E 1003.0000,EL10.2500,--TREE"}));
    // The host is told of the IDs that were stored. 4 was offered on the cancelled screen and must
    // not appear.
    EXPECT_EQ(storeHost.advanced, QStringList({"1", "2", "3"}));
    // Three stores lead to a single redraw, so the loop must not redraw the host once per point.
    EXPECT_EQ(host.redraws, 1);
    ASSERT_NE(Job(*store, "2"), nullptr);
    EXPECT_EQ(Job(*store, "2")->getRoleValue(), 6);
    EXPECT_EQ(store->GetPointCount(), 3);
}

TEST_F(EditPoints, EachExistingPointAnswerDecidesTheStore)
{
    // One row per answer of the existing-point question, with the state expected after the run.
    // storedCount counts points added by the dialog, so replacing point 5 leaves it at 0 while
    // storing under the next free ID makes it 1. The last three rows, 0, -1 and 77, must act like
    // "do not store": any answer that is not a known choice leaves point 5 alone.
    struct Case
    {
        const char* what;
        int answer;
        int flags;
        int result;
        int storedCount;
        double northOf5; // after the run
        bool sixStored;
        int storeMode;
    };
    const Case cases[] = {
        {"replace", CExistPntDlg::ResultReplace, 0, IDOK, 0, 2099.0, false, 0},
        {"next free ID", CExistPntDlg::ResultNextFreeId, 0, IDOK, 1, 2005.0, true, 0},
        {"average", CExistPntDlg::ResultAverage, CDlgEditPnts::FlagAveragingAllowed, IDOK, 0, 2005.0, false, 4},
        {"do not store", CExistPntDlg::ResultDoNotStore, 0, IDCANCEL, 0, 2005.0, false, 0},
        {"closed", 0, 0, IDCANCEL, 0, 2005.0, false, 0},
        {"dialog not shown", -1, 0, IDCANCEL, 0, 2005.0, false, 0},
        {"unknown answer", 77, 0, IDCANCEL, 0, 2005.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store. Point 5 may have been replaced and point 6 added by an
        // earlier row, so both are removed; otherwise the next free ID would no longer be 6.
        for (const char* id : {"5", "6"})
            if (CgPoint* p = store->FindPoint(id))
                store->DeletePoint(p, 0);
        // The arguments are east, north and height: the north of 2005 is what northOf5 shows when
        // the stored point was left alone.
        Stored("5", 1005.0, 2005.0, 10.0);
        QString asked;
        CDlgEditPnts dlg;
        Pnt pnt;
        const bool ends = c.result == IDOK;
        const int r = Run(dlg, pnt, c.flags, [&](CDlgEditPnts& d) {
            TypeId(d, "5");
            TypeCoord(d, 0, "2099");
            // Queued after the ID and the north are typed, so that the existing-point question
            // takes it. The case is captured by value, the rest by reference, because the lambda
            // runs later, when the store is tried.
            ModalScript::QueueAnswer([&, c](CDialog* p, const QString& text) {
                asked = text;
                // Averaging can be chosen only if the caller allowed it. In this table the
                // averaging row is the one with a flag, so flags of 0 mean a hidden button.
                EXPECT_EQ(static_cast<CExistPntDlg*>(p)->AverageButton().GetWidget()->isHidden(), c.flags == 0);
                return c.answer;
            });
            // With an answer that ends in IDOK the callback just returns, and the question comes
            // up afterwards. With a refusal the store is tried here through OnOK, and the screen,
            // still open, is then cancelled.
            if (ends)
                return IDOK;
            // A refused store keeps the screen open: the person cancels then.
            d.OnOK();
            return IDCANCEL;
        });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(asked, "Point 5 exists already. The next free ID is 6.");
        EXPECT_EQ(dlg.m_nStoredCount, c.storedCount);
        // Replace writes the typed 2099 over the stored 2005. Average keeps 2005: the dialog
        // stores nothing itself and reports the wish through store mode 4 and IsAverageRequested.
        EXPECT_DOUBLE_EQ(StoredPnt("5").GetY(), c.northOf5);
        EXPECT_EQ(store->PointExists("6", 1), c.sixStored ? 1 : 0);
        EXPECT_EQ(dlg.GetStoreMode(), c.storeMode);
        EXPECT_EQ(dlg.IsAverageRequested(), c.storeMode == 4 ? 1 : 0);
        // The ID that was really used has to come back in the caller's point, which would
        // otherwise still name the existing point 5.
        if (c.answer == CExistPntDlg::ResultNextFreeId) {
            EXPECT_EQ(pnt.GetIdTxt(), "6");
        }
    }
}

// The next free ID goes through the range check like a typed one. Point 10 is the top of the range
// 1 to 10, so the offered 11 is free but not allowed.
TEST_F(EditPoints, ANextFreeIdOutsideTheRangeIsRefusedWithTheRangeMessage)
{
    storeHost.lo = "1";
    storeHost.hi = "10";
    Stored("10", 1.0, 2.0, 3.0);
    CDlgEditPnts dlg;
    Pnt pnt;
    const int r = Run(dlg, pnt, 0, [&](CDlgEditPnts& d) {
        TypeId(d, "10");
        // The order of the two answers matters: the first one goes to the existing-point question
        // and takes the next free ID, the second closes the range message that follows.
        AnswerPrompt(CExistPntDlg::ResultNextFreeId);
        AnswerPrompt(0);
        d.OnOK();
        // The refused 11 stays in the field, so the person sees the ID the message speaks of and
        // can change it.
        EXPECT_EQ(d.PointIdEdit().GetWindowText(), "11");
        return IDCANCEL;
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(prompts, QStringList({"Point 10 exists already. The next free ID is 11.",
                                    "The point ID 11 lies outside the allowed range 1 to 10."}));
    EXPECT_EQ(store->GetPointCount(), 1);
}

TEST_F(EditPoints, BadEntriesKeepTheScreenOpenWithTheirMessage)
{
    // Each row breaks one rule and names the single message expected. The screen must stay open,
    // nothing may be stored, and a bad entry must not lead to a second message.
    struct Case
    {
        const char* what;
        QString id;
        QString desc;
        bool numericOnly;
        int tick; // the check box of the numeric-ID message
        QString message;
    };
    const Case cases[] = {
        {"comma in the description", "20", "MH,1", false, 0, "A description may not hold a comma or a double quote."},
        {"quote in the description", "20", "MH\"", false, 0, "A description may not hold a comma or a double quote."},
        {"empty ID", "", "MH", false, 0, "Enter a point ID."},
        {"blank at the end", "20 ", "MH", false, 0, "A point ID cannot begin or end with a blank."},
        {"out of range", "200", "MH", false, 0, "The point ID 200 lies outside the allowed range 1 to 100."},
        {"name the store refuses", "a/b", "MH", false, 0,
         "This point ID cannot be used (it may not hold / or \\ or control characters): \"a/b\""},
        {"letters where digits are wanted", "A1", "MH", true, 1, "Only numeric point IDs are allowed: \"A1\""},
    };
    storeHost.lo = "1";
    storeHost.hi = "100";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Letters in an ID are allowed except in the last row, so A1 is refused there for its
        // letter and not by another check.
        rules.alnum = !c.numericOnly;
        prompts.clear();
        host.alnumAllowed = 0;
        CDlgEditPnts dlg;
        Pnt pnt;
        const int r = Run(dlg, pnt, 0, [&](CDlgEditPnts& d) {
            TypeId(d, c.id);
            d.DescriptionEdit().SetWindowText(c.desc);
            // The answer is written out instead of using AnswerPrompt because the check box of the
            // message has to be set before it closes.
            ModalScript::QueueAnswer([&](CDialog* p, const QString& text) {
                prompts << text;
                static_cast<CPrompt*>(p)->SetCheck(c.tick);
                return 0;
            });
            d.OnOK();
            return IDCANCEL;
        });
        EXPECT_EQ(r, IDCANCEL);
        // Comparing the whole list also proves that the checks stop at the first failure: two
        // messages would make it longer than one entry.
        EXPECT_EQ(prompts, QStringList(c.message));
        EXPECT_EQ(store->GetPointCount(), 0);
        // Ticking the box in the numeric-ID message passes the permission for letters to the host.
        // The other rows leave the box clear, and the value reset to 0 above must stay 0.
        EXPECT_EQ(host.alnumAllowed, c.tick);
    }
}

// Runs the dialog in its own modal loop and clicks the real button, to see that a refused OK does
// not end that loop.
TEST_F(EditPoints, AFailedOkLeavesTheLiveScreenUp)
{
    dlgtest::RealModalRuns real;
    CDlgEditPnts dlg;
    Pnt pnt;
    bool stillUp = false;
    // EditPoint does not return until the dialog has ended, so the steps to take on the live
    // screen are handed over beforehand.
    dlgtest::WhenModalUp([&] {
        dlg.PointIdEdit().SetWindowText("");
        AnswerPrompt(0);
        Click(*dlg.GetLeftButton());
        // Has to be read between the click and OnCancel. After EditPoint returns the dialog is
        // down in either case, and a failed OK that closed it could not be told apart.
        stillUp = dlg.IsModalRunning();
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.EditPoint(&pnt, 0, nullptr, nullptr, QString()), IDCANCEL);
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(prompts, QStringList("Enter a point ID."));
    EXPECT_EQ(store->GetPointCount(), 0);
}

// A measured shot offered as a traverse point: Traverse stores it as Store
// does and tells the caller it is no side shot; a Traverse refused by the
// checks tells nothing, and the Store that follows is a side shot again.
TEST_F(EditPoints, TraverseStoresAsStoreDoesAndTellsATraversePoint)
{
    // A row is a series of button presses on one live screen. All but the last are refused for an
    // empty ID, so sideShot must follow the last press, the one that stores.
    struct Case
    {
        const char* what;
        QList<int> presses; // the first ones fail on an empty ID
        int sideShot;
    };
    const Case cases[] = {
        {"store", {IDOK}, 1},
        {"traverse", {int(XGDlg::IdMiddle)}, 0},
        {"traverse refused, then store", {int(XGDlg::IdMiddle), IDOK}, 1},
        {"store refused, then traverse", {IDOK, int(XGDlg::IdMiddle)}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the cases the IDs 30 to 33. n has already been raised when the point is built, so
        // their easts are 1001 to 1004, and no case meets an existing ID or a coincident position.
        const QString id = QString::number(30 + n++);
        dlgtest::RealModalRuns real;
        CDlgEditPnts dlg;
        Shot shot(0, 90, 5, 1.5);
        Pnt pnt(id, 1000.0 + n, 2000.0, 10.0);
        dlgtest::WhenModalUp([&] {
            for (int i = 0; i < c.presses.size(); ++i) {
                const bool last = i == c.presses.size() - 1;
                // An empty ID makes the press fail; the real one is put back for the last press so
                // that this one can store.
                dlg.PointIdEdit().SetWindowText(last ? id : QString());
                if (!last)
                    AnswerPrompt(0);
                if (c.presses[i] == IDOK)
                    Click(*dlg.GetLeftButton());
                else
                    Click(*dlg.GetMiddleButton());
            }
            // A last press that stored nothing leaves the screen up: it is
            // cancelled so that the run ends.
            if (!store->FindPoint(id))
                dlg.OnCancel();
        });
        EXPECT_EQ(dlg.EditPoint(&pnt, CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagTraverseOffered, &shot,
                                nullptr, QString()),
                  IDOK);
        // A refused Traverse must leave no trace: pressing it with an empty ID and then Store
        // gives 1, the same as Store alone.
        EXPECT_EQ(dlg.IsSideShot(), c.sideShot);
        EXPECT_NE(store->FindPoint(id), nullptr) << "stored as Store stores";
        // One message per refused press and none for the press that stores, so two presses give
        // one prompt.
        EXPECT_EQ(prompts.size(), c.presses.size() - 1);
        prompts.clear();
    }
    EXPECT_EQ(store->GetPointCount(), int(std::size(cases)));
}

TEST_F(EditPoints, ACoincidentStoredPointIsOfferedFirst)
{
    Stored("7", 100.0, 200.0, 10.0, "MH");
    // The east alone varies against point 7 at 100.0. At 100.0005 the points are half a millimetre
    // apart and count as coincident; at 100.002 no question may come up.
    struct Case
    {
        const char* what;
        double east;
        int answer; // -1: no question
        int result;
        QString id;
    };
    const Case cases[] = {
        {"taken", 100.0005, 1, IDOK, "7"},
        {"declined", 100.0005, 0, IDCANCEL, "99"},
        {"2 mm away", 100.002, -1, IDCANCEL, "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        Pnt pnt("99", c.east, 200.0, 10.0);
        CDlgEditPnts dlg;
        // An answer is queued only where the question is expected. In the 2 mm row the first thing
        // to come up is the edit screen itself.
        if (c.answer >= 0)
            AnswerPrompt(c.answer);
        // When point 7 is taken the run ends with the question and no screen needs an answer.
        // Otherwise the edit screen opens and is cancelled.
        if (c.result != IDOK)
            ModalScript::QueueAnswer(IDCANCEL);
        EXPECT_EQ(dlg.EditPoint(&pnt, CDlgEditPnts::FlagFindCoincident | CDlgEditPnts::FlagKeepIdAndCode, nullptr,
                                nullptr, "Stake"),
                  c.result);
        EXPECT_EQ(prompts.size(), c.answer >= 0 ? 1 : 0);
        EXPECT_EQ(pnt.GetIdTxt(), c.id);
        if (c.result == IDOK) {
            // The caller's point now stands for the stored one: it has a reference into the store
            // and the code MH, and GetStoredPoint gives the store's own object, not a copy.
            EXPECT_NE(pnt.GetRef(), 0);
            EXPECT_EQ(pnt.GetDesc(), "MH");
            EXPECT_EQ(dlg.GetStoredPoint(), store->FindPoint("7"));
        }
    }
    // Taking an existing point must not store a second one at the same place.
    EXPECT_EQ(store->GetPointCount(), 1);
}

TEST_F(EditPoints, ACodeWithANoteIsSplitAndStoredWithBoth)
{
    CDlgEditPnts dlg;
    // The code and the note arrive in one text, divided by a colon. Preparation splits "MH:inspect
    // lid", so the screen shows MH and "inspect lid" in separate places before anything is stored.
    Pnt pnt("30", 5.0, 6.0, 7.0, "MH:inspect lid");
    QString shownDesc, shownNote;
    const int r = Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
        shownDesc = d.DescriptionEdit().GetWindowText();
        shownNote = d.NoteButton().GetWindowText();
        return IDOK;
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(shownDesc, "MH");
    EXPECT_EQ(shownNote, "inspect lid");
    ASSERT_NE(Job(*store, "30"), nullptr);
    EXPECT_EQ(Job(*store, "30")->getCode(), "MH");
    EXPECT_EQ(Job(*store, "30")->GetNote(), "inspect lid");
    // The host receives the bare code as the current one; with the note left on it, the next
    // points would be offered that note as part of their code.
    EXPECT_EQ(host.codesSet, QStringList("MH"));
}

TEST_F(EditPoints, EditingAStoredPointWithFlag2GivesRole4AndCountsOnce)
{
    Stored("8", 1.0, 2.0, 3.0, "OLD");
    // A point read back from the store carries a reference that is not 0. That makes the dialog
    // edit it instead of adding a new one: the title changes and the ID becomes read-only.
    Pnt pnt = StoredPnt("8");
    ASSERT_NE(pnt.GetRef(), 0);
    CDlgEditPnts dlg;
    bool idReadOnly = false;
    const int r = Run(dlg, pnt, CDlgEditPnts::FlagRole4, [&](CDlgEditPnts& d) {
        idReadOnly = d.PointIdEdit().IsReadOnly();
        EXPECT_EQ(d.GetTitle(), "Edit Point");
        d.DescriptionEdit().SetWindowText("NEW");
        return IDOK;
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(idReadOnly);
    EXPECT_EQ(dlg.m_bNewPoint, 0);
    // Saving an edited point counts as one store, though the number of points stays the same.
    EXPECT_EQ(dlg.m_nStoredCount, 1);
    EXPECT_EQ(Job(*store, "8")->getRoleValue(), 4);
    EXPECT_EQ(Job(*store, "8")->getCode(), "NEW");
    // Editing is no new point: the next ID stays where it was.
    EXPECT_TRUE(storeHost.advanced.isEmpty());
}

TEST_F(EditPoints, PreparationOfTheCallersPoint)
{
    // Checks how the point is made ready before the person sees it. FlagEditOnly keeps the store
    // empty, so the next ID is 1 whichever row runs.
    CGroupCodeEngine codes;
    codes.LoadDefaultCodes();
    struct Case
    {
        const char* what;
        Pnt in;
        int flags;
        bool groupCodes;
        int repeat;
        QString currentCode;
        QString id, desc, note;
        double z;
        int role;
    };
    // The group is chosen and its code read before the table is built, because one row expects
    // that code.
    codes.Groups().SetCurrentGroup(0);
    const QString groupCode = codes.GetCurrentCode();
    ASSERT_FALSE(groupCode.isEmpty());
    // Without FlagKeepIdAndCode the ID "x" gives way to the next ID 1 and the code to the current
    // code CURB. An enabled group code wins even over a code to be kept, so TYPED becomes the
    // group's code. A missing height turns into 0.0, and the text <None> into an empty
    // description.
    const Case cases[] = {
        {"2D point", Pnt("40", 1, 2, NOVALUE), CDlgEditPnts::FlagKeepIdAndCode, false, 0, "", "40", "", "", 0.0, 0},
        {"next ID and current code", Pnt("x", 1, 2, 3), CDlgEditPnts::FlagRole1, false, 0, "CURB", "1", "CURB", "", 3.0, 1},
        {"group code even with 0x10", Pnt("41", 1, 2, 3, "TYPED"), CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagRole8,
         true, 0, "CURB", "41", groupCode, "", 3.0, 8},
        {"repeated note", Pnt("42", 1, 2, 3, "A"), CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagRole6, false, 1, "",
         "42", "A", "again", 3.0, 6},
        {"no-description text emptied", Pnt("43", 1, 2, 3, "<None>"), CDlgEditPnts::FlagKeepIdAndCode, false, 0, "", "43",
         "", "", 3.0, 0},
    };
    host.repeatedNote = "again";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes.SetEnabled(c.groupCodes ? 1 : 0);
        host.codes = &codes;
        host.repeat = c.repeat;
        host.currentCode = c.currentCode;
        // EditPoint writes into the point it is given, so it works on a copy and the table row
        // stays as it was.
        Pnt pnt = c.in;
        CDlgEditPnts dlg;
        Pnt seen;
        Run(dlg, pnt, c.flags | CDlgEditPnts::FlagEditOnly, [&](CDlgEditPnts& d) {
            // Taken while the screen is up, so it shows the prepared working point and not what OK
            // makes of it.
            seen = d.GetWorkingPoint();
            return IDOK;
        });
        EXPECT_EQ(seen.GetIdTxt(), c.id);
        EXPECT_EQ(seen.GetDesc(), c.desc);
        EXPECT_EQ(seen.GetNote(), c.note);
        EXPECT_DOUBLE_EQ(seen.GetZ(), c.z);
        EXPECT_EQ(dlg.m_nRole, c.role);
        // Edit-only hands the point back without storing it.
        EXPECT_EQ(pnt.GetIdTxt(), c.id);
        EXPECT_EQ(pnt.IsDefined(), 1);
    }
    EXPECT_EQ(store->GetPointCount(), 0);
    // The engine is a local of this test while the host belongs to the fixture and lives longer,
    // so the pointer is taken back before the engine goes.
    host.codes = nullptr;
}

TEST_F(EditPoints, AnArcPointStartsAFigureAndTheModeFallsBackToLine)
{
    CGroupCodeEngine codes;
    codes.LoadDefaultCodes();
    codes.Groups().SetCurrentGroup(0);
    codes.SetEnabled(1);
    host.codes = &codes;
    CGroupCodeGroup* group = codes.GetCurrentGroup();
    ASSERT_NE(group, nullptr);
    // With a single item the engine could not move on to another one, and the last checks on the
    // group would mean nothing.
    ASSERT_GT(group->GetItemCount(), 1);
    // Kept from before the store, since storing the point changes the current item and the figure
    // number has to be looked up on the old one.
    CGroupCodeItem* first = group->GetCurrentItem();
    host.lineMode = CDlgEditPnts::LineModeArc;
    CDlgEditPnts dlg;
    Pnt pnt("50", 10.0, 20.0, 1.0);
    EXPECT_EQ(Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [](CDlgEditPnts&) { return IDOK; }), IDOK);
    ASSERT_NE(figures->GetActiveFigure(), nullptr);
    const int number = figures->GetActiveFigure()->number;
    EXPECT_GT(number, 0);
    EXPECT_EQ(host.stat.ActiveFigure, number);
    // The arc mode holds for one point: it starts the figure, and the next point continues it as a
    // line unless arc is chosen again.
    EXPECT_EQ(host.lineMode, CDlgEditPnts::LineModeLine);
    // The engine took the figure for the item the point was stored with and
    // moved on to the next item.
    EXPECT_EQ(first->GetFigureNumber(), number);
    EXPECT_EQ(codes.GetPendingFigure(), 0);
    EXPECT_NE(group->GetCurrentItem(), first);
    EXPECT_EQ(Job(*store, "50")->GetGeometry(), 2);
    host.codes = nullptr;
}

// Figures started from the Store screen with group codes carry the codes
// their points were stored with, in the figure table too, though the
// feature library knows none of them: each item of the group starts its
// own figure.
TEST_F(EditPoints, FiguresStartedByStoredGroupCodesCarryTheirCodes)
{
    CGroupCodeEngine codes;
    codes.LoadDefaultCodes();
    codes.Groups().SetCurrentGroup(0);
    codes.SetEnabled(1);
    host.codes = &codes;
    CGroupCodeGroup* group = codes.GetCurrentGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_GT(group->GetItemCount(), 1);
    host.lineMode = CDlgEditPnts::LineModeLine;
    for (const char* id : {"61", "62"}) {
        SCOPED_TRACE(id);
        // Read before the run, because the store moves the group on to the next item. The second
        // pass thus gets another item and another code.
        CGroupCodeItem* item = group->GetCurrentItem();
        ASSERT_NE(item, nullptr);
        const QString code = item->GetCode();
        ASSERT_FALSE(code.isEmpty());
        ASSERT_EQ(features.FindFeatNotDefault(code), nullptr) << "a code the library does not know";
        // No figure may be active at the start, or the second point could join the figure of the
        // first instead of starting its own.
        figures->SetActiveFigure(0);
        CDlgEditPnts dlg;
        Pnt pnt(id, 10.0, 20.0, 1.0);
        ASSERT_EQ(Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [](CDlgEditPnts&) { return IDOK; }), IDOK);
        EXPECT_EQ(Job(*store, id)->getCode(), code);
        const FigInfo* figure = figures->FindFigure(item->GetFigureNumber());
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->name, code);
        EXPECT_EQ(figure->FeatureCode(), code);
        // A second CFigures opened on the same store has to read the figure table, so it shows
        // what was written and not what the first object holds in memory.
        CFigures again;
        ASSERT_EQ(again.Open(store.get()), 1);
        const FigInfo* read = again.FindFigure(figure->number);
        ASSERT_NE(read, nullptr) << "the figure table has it";
        EXPECT_EQ(read->name, code);
        EXPECT_EQ(read->FeatureCode(), code);
    }
    EXPECT_EQ(figures->FigureCount(), 2);
    host.codes = nullptr;
}

// The ids of a figure's nodes in chain order.
QStringList NodeIds(const FigInfo* figure)
{
    QStringList ids;
    // A null figure gives an empty list, so a figure that was not found fails the comparison
    // instead of crashing the test.
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n; n = n->next)
        ids << n->pnt.GetIdTxt();
    return ids;
}

TEST_F(EditPoints, PointsOfACodeTheLibraryConnectsJoinItsLineWithoutALineMode)
{
    // FENCE is connected, HEDGE connected with its lines suppressed, MH100
    // not connected.
    FeatureControl* fence = features.AddFeature(QStringLiteral("FENCE"));
    fence->SetConnect('Y');
    FeatureControl* hedge = features.AddFeature(QStringLiteral("HEDGE"));
    hedge->SetConnect('y');
    hedge->SetSuppressLines(1);
    // Stores one point under the given code through a fresh dialog, as separate visits to the
    // screen would. The code is typed into the description field; the line mode is left alone.
    auto storeAs = [this](const QString& id, double e, const QString& code) {
        CDlgEditPnts dlg;
        Pnt pnt(id, e, 20.0, 1.0);
        EXPECT_EQ(Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode,
                      [&code](CDlgEditPnts& d) {
                          d.DescriptionEdit().SetWindowText(code);
                          return IDOK;
                      }),
                  IDOK)
            << id.toStdString();
    };
    ASSERT_EQ(host.lineMode, 0);
    // The codes are mixed on purpose: FENCE has to find its own open line again after MH100 and
    // after two HEDGE points, which gives the chain 1, 3, 6.
    storeAs("1", 0.0, "FENCE");
    storeAs("2", 10.0, "MH100");
    storeAs("3", 20.0, "FENCE");
    storeAs("4", 30.0, "HEDGE");
    storeAs("5", 40.0, "HEDGE");
    storeAs("6", 50.0, "FENCE");

    FigInfo* line = figures->OpenFigureOf(fence);
    ASSERT_NE(line, nullptr) << "no line for the connected code";
    EXPECT_EQ(NodeIds(line), QStringList({"1", "3", "6"}));
    EXPECT_EQ(line->feature, fence);
    EXPECT_EQ(line->name, "FENCE");
    EXPECT_EQ(figures->FigureCount(), 1) << "the other codes make no line";
    // Line coding stays off: an active figure would draw every code's
    // points into it.
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    EXPECT_EQ(host.stat.ActiveFigure, 0);
    EXPECT_EQ(host.lineMode, 0);

    // The line is in the figure table: a reopened job has it.
    CFigures again;
    ASSERT_EQ(again.Open(store.get()), 1);
    EXPECT_EQ(NodeIds(again.FindFigure(line->number)), QStringList({"1", "3", "6"}));

    // An ended line is not continued: the next point starts another.
    ASSERT_EQ(figures->SaveFigureEndState(line, 0), 1);
    storeAs("7", 60.0, "FENCE");
    FigInfo* next = figures->OpenFigureOf(fence);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, line);
    EXPECT_EQ(NodeIds(next), QStringList("7"));
    EXPECT_EQ(next->featureSequence, line->featureSequence + 1);
}

// The counterpart of the test before: FENCE is connected in the library and would start a line by
// itself, but with group codes on, the current item decides, and here it asks for none.
TEST_F(EditPoints, GroupCodesLeaveAConnectedCodeToTheItemsToggle)
{
    FeatureControl* fence = features.AddFeature(QStringLiteral("FENCE"));
    fence->SetConnect('y');
    CGroupCodeEngine codes;
    CGroupCodeGroup* group = nullptr;
    int message = 0;
    ASSERT_EQ(codes.Groups().AddGroup(QStringLiteral("Walls"), &group, nullptr, &message), 1);
    ASSERT_EQ(group->AddItem(QStringLiteral("FENCE"), 0, nullptr, &message), 1);
    codes.SetEnabled(1);
    host.codes = &codes;
    CDlgEditPnts dlg;
    Pnt pnt("40", 1.0, 2.0, 3.0);
    EXPECT_EQ(Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [](CDlgEditPnts&) { return IDOK; }), IDOK);
    EXPECT_EQ(Job(*store, "40")->getCode(), "FENCE");
    EXPECT_EQ(figures->FigureCount(), 0) << "the item says no line";
    host.codes = nullptr;
}

TEST_F(EditPoints, AveragingChosenInTheListStoresNothing)
{
    Stored("60", 1.0, 2.0, 3.0);
    CDlgEditPnts dlg;
    Pnt pnt("61", 1.0, 2.0, 3.0);
    int items = 0;
    bool idReadOnly = false;
    const int r = Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagAveragingAllowed, [&](CDlgEditPnts& d) {
        items = d.StoreModeList().GetCount();
        // Row 1 is the second of the two entries, averaging. The change handler is called by hand
        // after the selection, and it is what locks the ID field.
        d.StoreModeList().SetCurSel(1);
        d.OnStoreModeChanged();
        idReadOnly = d.PointIdEdit().IsReadOnly();
        return IDOK;
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(items, 2);
    EXPECT_TRUE(idReadOnly);
    EXPECT_EQ(dlg.GetStoreMode(), CDlgEditPnts::StoreModeAverage);
    EXPECT_FALSE(store->PointExists("61", 1));
    Pnt out;
    // Starts at -1 so that the 0 expected below must have been written by GetResultPoint.
    int source = -1;
    // Averaging ends the dialog with IDOK though point 61 is not stored, so the caller fetches the
    // point from here. Without a point to fill, the call gives 0.
    EXPECT_EQ(dlg.GetResultPoint(&out, &source), 1);
    EXPECT_EQ(out.GetIdTxt(), "61");
    EXPECT_EQ(source, 0);
    EXPECT_EQ(dlg.GetResultPoint(nullptr, &source), 0);
}

TEST_F(EditPoints, NullPointAndMissingCoordinates)
{
    CDlgEditPnts dlg;
    // No screen answer is queued: a null point is turned away before a screen opens.
    EXPECT_EQ(dlg.EditPoint(nullptr, 0, nullptr, nullptr, QString()), IDCANCEL);
    // A point without a position is refused unless the caller says it has none.
    Pnt pnt("70", NOVALUE, NOVALUE, NOVALUE);
    pnt.SetDefined(1);
    const int r = Run(dlg, pnt, CDlgEditPnts::FlagKeepIdAndCode, [&](CDlgEditPnts& d) {
        // Queued before OnOK, which brings up the message about the missing coordinates.
        AnswerPrompt(0);
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(prompts, QStringList("The point has no coordinates."));
    Pnt none("71", NOVALUE, NOVALUE, NOVALUE);
    none.SetDefined(1);
    bool coordsHidden = false;
    EXPECT_EQ(Run(dlg, none, CDlgEditPnts::FlagKeepIdAndCode | CDlgEditPnts::FlagNoCoordinates,
                  [&](CDlgEditPnts& d) {
                      coordsHidden = !Shown(d.CoordEdit(0));
                      return IDOK;
                  }),
              IDOK);
    EXPECT_TRUE(coordsHidden);
    // With FlagNoCoordinates the dialog accepts the point and returns IDOK, but a point without a
    // position still does not enter the store.
    EXPECT_EQ(store->GetPointCount(), 0);
}
