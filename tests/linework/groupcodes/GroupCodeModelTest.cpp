// Group codes: name and code checks, line toggles, figure links, the code
// patterns, storing a point and the built-in set.
#include "linework/groupcodes/GroupCodes.h"
#include "ui/settings/Offsets.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <QStringList>

using namespace groupcodes;

namespace {

QStringList codesOf(const CGroupCodeGroup& g)
{
    QStringList out;
    for (int i = 0; i < g.GetItemCount(); ++i)
        out << g.GetItemAt(i)->GetCode();
    return out;
}

// Items are called C0, C1 and so on, each with toggle 1, so a code still tells where an item began
// after deletes and moves.
CGroupCodeGroup groupOf(int items, int pattern)
{
    CGroupCodeGroup g;
    g.SetName("G");
    for (int i = 0; i < items; ++i)
        g.AddItem(QString("C%1").arg(i), 1);
    g.SetCodePattern(pattern);
    return g;
}

} // namespace

// Up to 25 characters pass, counted with outer blanks, and the name is then stored trimmed: "
// Kerb  " counts as 8 and is kept as Kerb. The text id stays 0 when the name is accepted.
TEST(GroupCodeChecks, GroupNamesInTheirOrder)
{
    const QString name25(25, u'a');
    struct Case
    {
        QString name;
        int ok;
        int text;
        QString stored;
    } cases[] = {
        {"", 0, TextNoGroupName, {}},
        {name25, 1, 0, name25},
        {name25 + "b", 0, TextGroupNameTooLong, {}},
        {name25 + " ", 0, TextGroupNameTooLong, {}}, // counted before trimming
        {QString(26, u','), 0, TextGroupNameTooLong, {}}, // length is tested before characters
        {"  Kerb  ", 1, 0, "Kerb"},
        {"Road-2Lane", 1, 0, "Road-2Lane"},
    };
    for (const Case& c : cases) {
        CGroupCodeGroup g;
        int text = 0;
        EXPECT_EQ(g.SetNameChecked(c.name, &text), c.ok) << c.name.toStdString();
        EXPECT_EQ(text, c.text) << c.name.toStdString();
        if (c.ok)
            EXPECT_EQ(g.GetName(), c.stored);
    }
}

TEST(GroupCodeChecks, EveryForbiddenCharacterIsRefused)
{
    const QString forbidden = QString::fromUtf16(ForbiddenNameChars);
    // The loop runs over whatever the list holds, so a list that lost a character would still pass
    // without this count.
    ASSERT_EQ(forbidden.size(), 18);
    for (QChar c : forbidden) {
        CGroupCodeGroup g;
        int text = 0;
        EXPECT_EQ(g.SetNameChecked(QString("ab") + c + "cd", &text), 0) << QString(c).toStdString();
        EXPECT_EQ(text, TextGroupNameBadChar);
    }
    // Characters a code may hold are fine in a name too unless listed.
    CGroupCodeGroup g;
    // The caller may pass null when it does not want the reason.
    EXPECT_EQ(g.SetNameChecked("A-B_C=D#E$F@G+H[I]{J}~", nullptr), 1);
}

// Codes follow the same order as group names, length before characters and trimming last, but may
// hold a slash, as in E/ASPH. A toggle outside 0 to 3 does not fail the call: 4 and -1 are both
// stored as 0.
TEST(GroupCodeChecks, CodesInTheirOrder)
{
    struct Case
    {
        QString code;
        int toggle;
        int ok;
        int text;
        QString stored;
        int storedToggle;
    } cases[] = {
        {"", 1, 0, TextNoCode, {}, 0},
        {QString(25, u'X'), 3, 1, 0, QString(25, u'X'), 3},
        {QString(25, u'X') + " ", 1, 0, TextCodeTooLong, {}, 0},
        {"A,B", 1, 0, TextCodeBadChar, {}, 0},
        {"A\"B", 1, 0, TextCodeBadChar, {}, 0},
        {QString(26, u','), 1, 0, TextCodeTooLong, {}, 0},
        {" E/ASPH ", 2, 1, 0, "E/ASPH", 2},
        {"FL", 4, 1, 0, "FL", 0},
        {"FL", -1, 1, 0, "FL", 0},
    };
    for (const Case& c : cases) {
        CGroupCodeItem item;
        int text = 0;
        EXPECT_EQ(item.SetCodeChecked(c.code, c.toggle, &text), c.ok) << c.code.toStdString();
        EXPECT_EQ(text, c.text) << c.code.toStdString();
        if (c.ok) {
            EXPECT_EQ(item.GetCode(), c.stored);
            EXPECT_EQ(item.GetLineToggle(), c.storedToggle);
        }
    }
}

TEST(GroupCodeChecks, DuplicateGroupNamesIgnoreCaseAndBlanks)
{
    CGroupCodeEngine engine;
    engine.LoadDefaultCodes();
    for (const QString& name : {QString("road-2lane"), QString("  Road-2Lane "), QString("ROAD-2LANE")}) {
        int text = 0;
        EXPECT_EQ(engine.Groups().AddGroup(name, nullptr, nullptr, &text), 0) << name.toStdString();
        EXPECT_EQ(text, TextDuplicateGroup);
    }
    // A refused group leaves no trace: the four built-in groups remain and the last of them, index
    // 3, is still current, whereas a successful add would make the new group current.
    EXPECT_EQ(engine.Groups().GetGroupCount(), 4);
    // A failing name check drops the new group and passes its text on.
    int text = 0;
    EXPECT_EQ(engine.Groups().AddGroup("a/b", nullptr, nullptr, &text), 0);
    EXPECT_EQ(text, TextGroupNameBadChar);
    EXPECT_EQ(engine.Groups().GetGroupCount(), 4);
    EXPECT_EQ(engine.Groups().GetCurrentIndex(), 3);
}

TEST(GroupCodeItems, LineTogglesCycleAndSwitchOff)
{
    CGroupCodeItem item;
    ASSERT_TRUE(item.SetCodeChecked("FL", 0));
    int seen[5];
    for (int &s : seen) {
        // Read before the step, so the five values are the start and the result of four steps; the
        // fourth wraps 3 back to 0.
        s = item.GetLineToggle();
        item.CycleLineToggle();
    }
    EXPECT_EQ(std::vector<int>(seen, seen + 5), (std::vector<int>{0, 1, 2, 3, 0}));

    struct Case
    {
        void (CGroupCodeItem::*toggle)();
        int value;
    } cases[] = {{&CGroupCodeItem::ToggleLine, 1}, {&CGroupCodeItem::ToggleArcPoint, 2}, {&CGroupCodeItem::ToggleSpline, 3}};
    for (const Case& c : cases) {
        CGroupCodeItem it;
        // Starts on a toggle other than the one under test, so that the first call switches over
        // and the second switches off. Starting on the same one would switch off at once and drop
        // the link.
        it.SetCodeChecked("FL", c.value == 1 ? 3 : 1);
        it.SetFigure(7, nullptr);
        (it.*c.toggle)();
        EXPECT_EQ(it.GetLineToggle(), c.value);
        EXPECT_EQ(it.GetFigureNumber(), 7) << "switching to another toggle keeps the link";
        (it.*c.toggle)();
        EXPECT_EQ(it.GetLineToggle(), 0);
        EXPECT_EQ(it.GetFigureNumber(), 0) << "switching off drops the link";
    }
}

// Within one group a figure belongs to at most one item. Codes do not have to differ, as both
// items here are FL, so the figure number is what keeps their lines apart.
TEST(GroupCodeItems, SetFigureRefusesAFigureAnotherItemHolds)
{
    CGroupCodeGroup g;
    CGroupCodeItem *a = nullptr, *b = nullptr;
    // The pointer to the first item is used after the second is added, so a group must not move
    // its items in memory when it grows.
    g.AddItem("FL", 0, &a);
    g.AddItem("FL", 3, &b);
    EXPECT_EQ(a->SetFigure(12, &g), 1);
    EXPECT_EQ(a->GetLineToggle(), 1) << "a link turns toggle 0 into a line";
    // The reason is optional here too; the refusal is the same with or without it.
    EXPECT_EQ(b->SetFigure(12, &g), 0);
    int text = 0;
    EXPECT_EQ(b->SetFigure(12, &g, &text), 0);
    EXPECT_EQ(text, TextFigureTaken);
    EXPECT_EQ(b->GetFigureNumber(), 0);
    EXPECT_EQ(a->SetFigure(12, &g), 1) << "its own number again";
    EXPECT_EQ(b->SetFigure(13, &g), 1);
    EXPECT_EQ(b->GetLineToggle(), 3) << "a spline stays a spline";
    // Figure 0 means no link, and unlinking also clears the toggle, here from 3 to 0.
    EXPECT_EQ(b->SetFigure(0, &g), 1);
    EXPECT_EQ(b->GetLineToggle(), 0);
    // Another group may hold the same figure.
    CGroupCodeGroup other;
    CGroupCodeItem* c = nullptr;
    other.AddItem("X", 1, &c);
    EXPECT_EQ(c->SetFigure(12, &other), 1);
}

TEST(GroupCodeItems, DeleteAndMoveKeepTheCurrentIndexValid)
{
    CGroupCodeGroup g = groupOf(4, 1);
    g.SetCurrentIndex(2);
    // The current item was C2 at index 2. Removing C0 in front of it shifts the index to 1, so the
    // same item stays current.
    EXPECT_EQ(g.DeleteItem(0), 1);
    EXPECT_EQ(g.CurrentIndexRaw(), 1);
    EXPECT_EQ(g.GetCurrentItem()->GetCode(), "C2");
    g.SetCurrentIndex(2);
    // C3 is now the last and the current item; with nothing after it, the index falls back to the
    // new last one, C2 at 1.
    EXPECT_EQ(g.DeleteItem(2), 1);
    EXPECT_EQ(g.CurrentIndexRaw(), 1);
    EXPECT_EQ(g.DeleteItem(5), 0);
    g.SetCurrentIndex(7); // ignored
    EXPECT_EQ(g.CurrentIndexRaw(), 1);
    // The item moves and the index goes with it, so C2 stays current. The second call up, and
    // below the second call down, hit the end of the list and change nothing.
    g.MoveCurrentUp();
    EXPECT_EQ(codesOf(g), (QStringList{"C2", "C1"}));
    EXPECT_EQ(g.CurrentIndexRaw(), 0);
    g.MoveCurrentUp();
    EXPECT_EQ(g.CurrentIndexRaw(), 0);
    g.MoveCurrentDown();
    g.MoveCurrentDown();
    EXPECT_EQ(codesOf(g), (QStringList{"C1", "C2"}));
    EXPECT_EQ(g.CurrentIndexRaw(), 1);
    // A value other than 0 or 1 does not turn the panel on.
    g.SetShowPanel(2);
    EXPECT_EQ(g.GetShowPanel(), 0);
    g.SetShowPanel(1);
    EXPECT_EQ(g.GetShowPanel(), 1);
}

TEST(GroupCodeGroups, DeletingGroupsMovesTheCurrentOne)
{
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    CGroupCodeCollect& c = e.Groups();
    EXPECT_EQ(c.DeleteGroup(3), 1);
    EXPECT_EQ(c.GetCurrentGroup()->GetName(), "Structures") << "the new last group";
    c.SetCurrentGroup(1);
    // Road-4Lane is current at index 1. Deleting the group before it moves the index to 0 and
    // keeps the same group current.
    EXPECT_EQ(c.DeleteGroupByName("ROAD-2LANE"), 1);
    EXPECT_EQ(c.GetCurrentGroup()->GetName(), "Road-4Lane");
    EXPECT_EQ(c.DeleteGroupByName("nothing"), 0);
    // An index past the end is ignored, so the current group stays at 0.
    c.SetCurrentGroup(9);
    EXPECT_EQ(c.GetCurrentIndex(), 0);
    c.DeleteGroup(1);
    c.DeleteGroup(0);
    // With the last group gone the index is -1, and callers get a null group and an empty code,
    // not a stale one.
    EXPECT_EQ(c.GetCurrentIndex(), -1);
    EXPECT_EQ(c.GetCurrentGroup(), nullptr);
    EXPECT_EQ(e.GetCurrentCode(), "");
}

TEST(GroupCodeGroups, AddGroupCopiesTheSourceUnderTheNewName)
{
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    // This pointer is used again after AddGroup, so adding a group must not move the ones already
    // there.
    CGroupCodeGroup* src = e.Groups().GetGroupAt(2);
    src->SetCurrentIndex(3);
    CGroupCodeGroup* made = nullptr;
    ASSERT_EQ(e.Groups().AddGroup(" Copy ", &made, src), 1);
    EXPECT_EQ(made->GetName(), "Copy");
    EXPECT_EQ(codesOf(*made), codesOf(*src));
    EXPECT_EQ(made->CurrentIndexRaw(), 3);
    EXPECT_EQ(made->GetShowPanel(), 1);
    EXPECT_EQ(made->GetCodePattern(), 0);
    // A successful add also makes the new group current.
    EXPECT_EQ(e.Groups().GetCurrentGroup(), made);
    made->GetItemAt(0)->SetCodeChecked("CHANGED", 1);
    EXPECT_EQ(src->GetItemAt(0)->GetCode(), "HOUSE") << "the copy is deep";
}

// Pattern 0 stays put. Pattern 1 steps forward and 2 steps back; at the end of the list each stays
// on its item and turns into the other. Pattern 3 steps forward and 4 back, both wrapping round.
// Any other pattern leaves no current item but is itself kept, and an empty group stays at -1
// whatever its pattern.
TEST(GroupCodeAdvance, PatternsByItemCountAndIndex)
{
    struct Case
    {
        // The first three set up the group, the last two are what Advance leaves. {1, 5, 4, 4, 2}
        // is pattern 1 on the last of five items: the index stays 4 and the pattern becomes 2.
        int pattern, items, current, index, newPattern;
    } cases[] = {
        {0, 0, -1, -1, 0}, {1, 0, -1, -1, 1}, {3, 0, -1, -1, 3},
        {0, 1, 0, 0, 0},   {1, 1, 0, 0, 2},   {2, 1, 0, 0, 1},   {3, 1, 0, 0, 3}, {4, 1, 0, 0, 4}, {7, 1, 0, -1, 7},
        {0, 2, 1, 1, 0},   {1, 2, 0, 1, 1},   {1, 2, 1, 1, 2},   {2, 2, 1, 0, 2}, {2, 2, 0, 0, 1},
        {3, 2, 1, 0, 3},   {4, 2, 0, 1, 4},   {-1, 2, 1, -1, -1},
        {0, 5, 2, 2, 0},   {1, 5, 2, 3, 1},   {1, 5, 4, 4, 2},   {2, 5, 2, 1, 2}, {2, 5, 0, 0, 1},
        {3, 5, 4, 0, 3},   {3, 5, 2, 3, 3},   {4, 5, 0, 4, 4},   {4, 5, 3, 2, 4}, {5, 5, 3, -1, 5},
        // An index of none (hand-edited) walks from -1 as the table says.
        {3, 5, -1, 0, 3},
    };
    for (const Case& c : cases) {
        CGroupCodeGroup g = groupOf(c.items, c.pattern);
        g.SetCurrentIndex(c.current);
        g.Advance();
        EXPECT_EQ(g.CurrentIndexRaw(), c.index) << "pattern " << c.pattern << " items " << c.items << " at " << c.current;
        EXPECT_EQ(g.GetCodePattern(), c.newPattern) << "pattern " << c.pattern << " items " << c.items << " at " << c.current;
    }
}

TEST(GroupCodeAdvance, RoadWalksAcrossAndBack)
{
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    e.Groups().SetCurrentGroup(0);
    QStringList stored;
    QList<int> patterns;
    for (int i = 0; i < 11; ++i) {
        // The code is read before the advance, as it is the one the point being stored would get.
        // The road's outer edge comes twice in a row because the turn keeps the index: the fifth
        // store ends one crossing at index 4 and the sixth starts the way back there.
        stored << e.GetCurrentCode();
        e.AdvanceAfterStore();
        patterns << e.GetCurrentGroup()->GetCodePattern();
    }
    EXPECT_EQ(stored, (QStringList{"E/ASPH", "FL", "C/L", "FL", "E/ASPH", "E/ASPH", "FL", "C/L", "FL", "E/ASPH",
                                   "E/ASPH"}));
    EXPECT_EQ(patterns, (QList<int>{1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1}));
}

TEST(GroupCodeStore, AdvanceAfterStoreInItsSteps)
{
    // Pending figure linked, arc one-shot ended, moved on.
    CGroupCodeEngine e;
    CGroupCodeGroup* g = nullptr;
    e.Groups().AddGroup("Walls", &g);
    // Toggle 2 lasts for one stored point and then falls back to 1, a plain line.
    g->AddItem("A", 2);
    g->AddItem("B", 1);
    // The repair has to come before the link, or figure 5 would have no item to go to.
    g->SetCurrentIndex(-1); // the fix-up takes the first
    e.SetPendingFigure(5);
    e.AdvanceAfterStore();
    EXPECT_EQ(g->GetItemAt(0)->GetFigureNumber(), 5);
    EXPECT_EQ(g->GetItemAt(0)->GetLineToggle(), 1);
    EXPECT_EQ(e.GetPendingFigure(), 0);
    // The move comes last; had it come before the link, figure 5 would have gone to B.
    EXPECT_EQ(e.GetCurrentCode(), "B");

    // A figure another item holds is refused and the pending one still goes.
    e.SetPendingFigure(5);
    e.AdvanceAfterStore();
    EXPECT_EQ(g->GetItemAt(1)->GetFigureNumber(), 0);
    EXPECT_EQ(g->GetItemAt(1)->GetLineToggle(), 1);
    EXPECT_EQ(e.GetPendingFigure(), 0);
    // The group turned round at its last item, so B is still current and has no figure; a wrap to
    // A would give 5 here.
    EXPECT_EQ(e.GetCurrentFigureNumber(), 0);

    // An empty group: nothing to link, the current item stays none.
    CGroupCodeGroup* empty = nullptr;
    // The new group becomes current by being added, so the calls below work on a group without
    // items. The pending figure is dropped even though nothing could take it.
    e.Groups().AddGroup("Empty", &empty);
    e.SetPendingFigure(9);
    EXPECT_EQ(e.GetCurrentCode(), "");
    e.AdvanceAfterStore();
    EXPECT_EQ(empty->CurrentIndexRaw(), -1);
    EXPECT_EQ(e.GetPendingFigure(), 0);

    // No current group: nothing happens, the pending figure stays.
    e.Groups().SetCurrentGroup(-1);
    e.SetPendingFigure(9);
    e.AdvanceAfterStore();
    EXPECT_EQ(e.GetPendingFigure(), 9);
}

TEST(GroupCodeStore, AStoredPointEndsOneShotOffsetsOfTheStore)
{
    // The store links its own offsets to the defaults it makes.
    CSettingsXML store;
    CGroupCodeEngine* e = store.GetGroupCodeDefaults();
    ASSERT_NE(e, nullptr);
    // Both must be the same object: the engine changes the running state, and the store's own
    // offsets are where the test reads it back.
    ASSERT_EQ(e->GetOffsets(), store.GetOffsets());
    // Without a current group the advance would return before it reached the offsets.
    ASSERT_NE(e->GetCurrentGroup(), nullptr);
    COffsets* offsets = store.GetOffsets();
    struct Case
    {
        int before, after;
    };
    // State 1 holds for one point: the store turns it into 2. States 0 and 2 pass through
    // unchanged.
    for (const Case c : {Case{1, 2}, Case{0, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.before);
        offsets->SetRunningState(c.before);
        offsets->SetTsValues(1.5, 0.0, -0.25);
        e->AdvanceAfterStore();
        EXPECT_EQ(offsets->GetRunningState(), c.after);
        EXPECT_EQ(offsets->StoredFwdBack(), 1.5) << "the values stay";
        EXPECT_EQ(offsets->StoredUpDown(), -0.25);
    }
}

TEST(GroupCodeStore, SelectItemMovesOrChoosesAFigure)
{
    CGroupCodeEngine e;
    EXPECT_EQ(e.SelectItem(0), 0) << "no current group";
    CGroupCodeGroup* g = nullptr;
    e.Groups().AddGroup("G", &g);
    g->AddItem("A", 1);
    g->AddItem("B", 0);
    g->GetItemAt(0)->SetFigure(4, g);
    int answer = 0;
    // The chooser is shared by all engines and holds a reference to a local of this test, so it
    // must be taken out again at the end.
    CGroupCodeEngine::SetFigureChooser([&] { return answer; });
    // Choosing an item that is not current just moves to it. Choosing the current one again asks
    // the chooser for a figure, which is why the same call has a different effect below.
    EXPECT_EQ(e.SelectItem(1), 1);
    EXPECT_EQ(e.GetCurrentCode(), "B");
    // An answer of 0 is a cancel: it counts as success and leaves the item without a figure.
    EXPECT_EQ(e.SelectItem(1), 1) << "cancelled";
    EXPECT_EQ(e.GetCurrentFigureNumber(), 0);
    answer = 4;
    int text = 0;
    // Figure 4 is held by A in the same group, so the call fails and says why.
    EXPECT_EQ(e.SelectItem(1, &text), 0);
    EXPECT_EQ(text, TextFigureTaken);
    answer = 6;
    EXPECT_EQ(e.SelectItem(1), 1);
    EXPECT_EQ(e.GetCurrentFigureNumber(), 6);
    // B had toggle 0; linking a figure made it a line.
    EXPECT_EQ(g->GetItemAt(1)->GetLineToggle(), 1);
    EXPECT_EQ(e.SelectItem(5), 1) << "out of range is ignored";
    EXPECT_EQ(e.GetCurrentCode(), "B");
    CGroupCodeEngine::SetFigureChooser(nullptr);
}

TEST(GroupCodeEngineTest, BuiltInSetExactly)
{
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    // Order and repeats matter as well as content: a road is listed from edge to edge, so FL and
    // E/ASPH come twice. The roads walk by pattern 1 with the panel off; the other two groups stay
    // on their item with the panel on.
    struct Want
    {
        QString name;
        int pattern, panel;
        QStringList codes;
        QList<int> toggles;
    } want[] = {
        {"Road-2Lane", 1, 0, {"E/ASPH", "FL", "C/L", "FL", "E/ASPH"}, {1, 1, 1, 1, 1}},
        {"Road-4Lane", 1, 0, {"E/ASPH", "FL", "LL", "C/L", "LL", "FL", "E/ASPH"}, {1, 1, 1, 1, 1, 1, 1}},
        {"Structures", 0, 1,
         {"HOUSE", "DECK", "O/HANG", "EAVE", "PEAK", "GARAGE", "OUTBLDG", "B/WALL", "T/WALL", "CHLFENCE", "WOODFENCE", "FP"},
         {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}},
        {"Utilities", 0, 1,
         {"U/POLE", "ANCHOR", "LAMP", "SIGN", "CB", "DMH", "SMH", "MH", "HYDRANT", "W/METER", "W/VALVE", "G/VALVE"},
         QList<int>(12, 0)},
    };
    // Stops on a wrong count, as the loop reads four groups and four expected rows by index.
    ASSERT_EQ(e.Groups().GetGroupCount(), 4);
    for (int i = 0; i < 4; ++i) {
        CGroupCodeGroup* g = e.Groups().GetGroupAt(i);
        EXPECT_EQ(g->GetName(), want[i].name);
        EXPECT_EQ(g->GetCodePattern(), want[i].pattern);
        EXPECT_EQ(g->GetShowPanel(), want[i].panel);
        EXPECT_EQ(codesOf(*g), want[i].codes);
        QList<int> toggles;
        for (int k = 0; k < g->GetItemCount(); ++k)
            toggles << g->GetItemAt(k)->GetLineToggle();
        EXPECT_EQ(toggles, want[i].toggles);
        EXPECT_EQ(g->CurrentIndexRaw(), 0);
    }
    // Loading leaves the last group current, and other tests here build on that.
    EXPECT_EQ(e.Groups().GetCurrentIndex(), 3);
    EXPECT_EQ(e.GetCurrentCode(), "U/POLE");
}

TEST(GroupCodeEngineTest, CopiesAreDeepAndClearResetsEverything)
{
    CGroupCodeEngine e;
    e.LoadDefaultCodes();
    e.SetEnabled(1);
    e.SetPendingFigure(3);
    // Gives the current item a link, so the copies can be checked down to a single item's figure.
    e.GetCurrentItem()->SetFigure(8, e.GetCurrentGroup());
    CGroupCodeEngine copy(e);
    CGroupCodeEngine assigned;
    assigned = e;
    // The copy constructor and the assignment must carry over the same state: the flag, the
    // pending figure, the current group and the item links. Items at other addresses show that
    // nothing is shared.
    for (CGroupCodeEngine* c : {&copy, &assigned}) {
        EXPECT_EQ(c->IsEnabled(), 1);
        EXPECT_EQ(c->GetPendingFigure(), 3);
        EXPECT_EQ(c->Groups().GetCurrentIndex(), 3);
        EXPECT_EQ(c->GetCurrentFigureNumber(), 8);
        EXPECT_NE(c->GetCurrentItem(), e.GetCurrentItem());
    }
    // Changing an item and deleting a group in one copy must not reach the source.
    copy.GetCurrentItem()->SetCodeChecked("POST", 0);
    copy.Groups().DeleteGroup(0);
    EXPECT_EQ(e.GetCurrentCode(), "U/POLE");
    EXPECT_EQ(e.Groups().GetGroupCount(), 4);
    e.Clear();
    EXPECT_EQ(e.Groups().GetGroupCount(), 0);
    EXPECT_EQ(e.IsEnabled(), 0);
    EXPECT_EQ(e.GetPendingFigure(), 0);
    EXPECT_EQ(e.Groups().GetCurrentIndex(), -1);
    // The assigned engine owns its groups, so clearing the source leaves its four in place.
    EXPECT_EQ(assigned.Groups().GetGroupCount(), 4);
}
