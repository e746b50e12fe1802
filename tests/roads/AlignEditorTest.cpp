// The alignment editor driven through its grid, buttons and menu as a user
// would: where new elements go and start, re-chaining, deleting, and Cancel
// giving the alignment back byte for byte.

#include <QImage>
#include <cmath>
#include <functional>
#include <limits>

#include "design/CurveQV.h"
#include "design/SpiralQV.h"
#include "roads/AlignmentEdits.h"
#include "support/Xmllint.h"
#include "tools/lx/LXElements.h"

#include "MenuButtonDriver.h"
#include "RoadEditorFixture.h"
#include "roads/SCSEditor.h"
#include "roads/SpiralEditor.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;

namespace {

constexpr double kSpiralAngle = 40.0 / (2.0 * 200.0) * 180.0 / M_PI; // each spiral of the group
constexpr double kCurveDelta = 50.0 / 200.0 * 180.0 / M_PI;

SpiralQV* spiral(CoordGeomQV* g, double length, double r0, double r1)
{
    auto* s = new SpiralQV(g);
    s->setLength(length);
    s->setRot(0);
    s->setRadiusStart(r0);
    s->setRadiusEnd(r1);
    return s;
}

CurveQV* curve(CoordGeomQV* g, double radius, double length)
{
    auto* c = new CurveQV(g);
    c->setRot(0);
    c->setRadius(radius);
    c->setLength(length);
    return c;
}

double startDirection(const Object* e)
{
    if (const auto* l = dynamic_cast<const LineQV*>(e))
        return l->getDir();
    if (const auto* c = dynamic_cast<const Curve*>(e))
        return c->getDirStart();
    if (const auto* s = dynamic_cast<const Spiral*>(e))
        return s->getDirStart();
    return NOVALUE;
}

} // namespace

class AlignEditor : public RoadEditorTest
{
public:
    void ClearAlignment()
    {
        editor.reset();
        qDeleteAll(Geometry()->GeomList());
        Geometry()->GeomList().clear();
        alignment->staequation()->clear();
    }
    // What the user adds with the add button's menu entry; `then` queues
    // the answers of what the entry asks next.
    void AddByMenu(UINT command, const std::function<void()>& then = nullptr)
    {
        ModalScript::QueueAnswer(int(command));
        if (then)
            then();
        editor->WindowProc(WM_COMMAND, CAlignEditor::IdAdd, 0);
    }
};

// A new element starts where the element before it ends: its end point, its
// end direction and its start station plus its length.
TEST_F(AlignEditor, NewElementsStartWhereTheirPredecessorEnds)
{
    struct Case
    {
        const char* name;
        // Builds the alignment; returns the entry to select, or null.
        std::function<Object*(AlignEditor&)> build;
        int index; // of the new line in the element list
        double station, e, n, dir;
    };
    const double sc = kSpiralAngle * 2 + kCurveDelta;
    const std::vector<Case> cases = {
        {"first of three selected",
         [](AlignEditor& t) {
             LineQV* first = t.AddLine(100.0, 30.0);
             t.AddLine(50.0, 90.0);
             t.AddLine(80.0, 135.0);
             return static_cast<Object*>(first);
         },
         1, 1100.0, kE0 + 50.0, kN0 + 100.0 * std::cos(M_PI / 6), 30.0},
        {"nothing selected",
         [](AlignEditor& t) {
             t.AddLine(100.0, 30.0);
             t.AddLine(50.0, 90.0);
             t.AddLine(80.0, 135.0);
             return static_cast<Object*>(nullptr);
         },
         3, 1230.0, kE0 + 50.0 + 50.0 + 80.0 * std::sqrt(0.5), kN0 + 100.0 * std::cos(M_PI / 6) - 80.0 * std::sqrt(0.5),
         135.0},
        {"a chain as predecessor",
         [](AlignEditor& t) {
             t.AddLine(100.0, 0.0);
             t.doc.add("A", 0.0, 100.0);
             t.doc.add("B", 30.0, 140.0);
             t.doc.add("C", 60.0, 180.0);
             auto* chain = new ChainQV(t.Geometry());
             chain->pointNames() << "A" << "B" << "C";
             t.Geometry()->GeomList().append(chain);
             return static_cast<Object*>(chain);
         },
         2, 1200.0, kE0 + 60.0, kN0 + 180.0, std::atan2(30.0, 40.0) * 180.0 / M_PI},
        {"a spiral-curve-spiral group",
         [sc](AlignEditor& t) {
             Object* line = t.AddLine(100.0, 0.0);
             const double inf = std::numeric_limits<double>::infinity();
             Object* in = spiral(t.Geometry(), 40.0, inf, 200.0);
             Object* arc = curve(t.Geometry(), 200.0, 50.0);
             Object* out = spiral(t.Geometry(), 40.0, 200.0, inf);
             EXPECT_EQ(alignedit::InsertElement(t.alignment, in, line), 1);
             EXPECT_EQ(alignedit::InsertElement(t.alignment, arc, in), 1);
             EXPECT_EQ(alignedit::InsertElement(t.alignment, out, arc), 1);
             // Each of the group starts where the one before it ends.
             const QList<Object*> g = t.Geometry()->GeomList();
             for (int k = 1; k < 4; ++k) {
                 const Pnt end = ElementEndPoint(g[k - 1])->getPnt();
                 const Pnt start = static_cast<CoordGeomType*>(g[k])->getStart()->getPnt();
                 EXPECT_NEAR(start.X, end.X, 1e-6) << k;
                 EXPECT_NEAR(start.Y, end.Y, 1e-6) << k;
                 EXPECT_NEAR(startDirection(g[k]), ElementEndDirection(g[k - 1]), 1e-9) << k;
                 EXPECT_NEAR(static_cast<CoordGeomType*>(g[k])->getStaStart(),
                             t.alignment->GetElementStartStation(g[k]), 1e-9) << k;
             }
             EXPECT_NEAR(ElementEndDirection(out), sc, 1e-6);
             return static_cast<Object*>(out);
         },
         4, 1230.0, NOVALUE, NOVALUE, sc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAlignment();
        Object* select = c.build(*this);
        OpenEditor();
        if (select)
            editor->OnGridClick(RowOf(select), 1, false);
        AddByMenu(CAlignEditor::CmdAddLine);
        auto* line = dynamic_cast<LineQV*>(editor->GetSelectedElement());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Geometry()->GeomList().indexOf(line), c.index);
        EXPECT_NEAR(line->getStaStart(), c.station, 1e-6);
        EXPECT_NEAR(alignment->GetElementStartStation(line), c.station, 1e-6);
        Pnt want = ElementEndPoint(Geometry()->GeomList()[c.index - 1])->getPnt();
        if (c.e != NOVALUE)
            want = roadfix::P(c.e, c.n);
        EXPECT_NEAR(line->getStart()->getEasting(), want.X, 1e-6);
        EXPECT_NEAR(line->getStart()->getNorthing(), want.Y, 1e-6);
        EXPECT_NEAR(line->getDir(), c.dir, 1e-6);
        // The line editor is up for it; leaving it without a length drops it.
        EXPECT_EQ(editor->GetLineEditor()->GetLine(), line);
        EXPECT_FALSE(editor->IsWindowVisible());
        editor->GetLineEditor()->OnCancel();
        EXPECT_EQ(Geometry()->GeomList().indexOf(line), -1);
        EXPECT_EQ(editor->GetSelectedElement(), nullptr);
        EXPECT_TRUE(editor->IsWindowVisible());
    }
}

// A predecessor whose end is unknown leaves the new element's start alone.
TEST_F(AlignEditor, APredecessorWithoutEndLeavesTheNewElementAlone)
{
    auto* chain = new ChainQV(Geometry());
    chain->pointNames() << "nowhere";
    Geometry()->GeomList().append(chain);
    auto* line = new LineQV(Geometry());
    EXPECT_EQ(alignedit::InsertElement(alignment, line, chain), 0);
    EXPECT_EQ(Geometry()->GeomList().indexOf(line), 1);
    EXPECT_FALSE(line->getStart()->hasPosition());
    EXPECT_FALSE(line->hasValue_Dir());
    EXPECT_FALSE(line->hasValue_StaStart());
}

TEST_F(AlignEditor, RowsListEquationsFirstWithFourDecimalLengths)
{
    units.SetPrecLen(1);
    LineQV* first = AddLine(100.0, 0.0);
    AddLine(50.25, 90.0);
    StaEquation* eq = AddEquation(1100.0, 1100.0, 2000.0);
    OpenEditor();
    CGridCtrl& g = editor->Grid();
    ASSERT_EQ(g.GetRowCount(), 4);
    EXPECT_EQ(RowTexts(0), QStringList({"Type", "Length", "End Station"}));
    EXPECT_EQ(RowOf(first), 1);
    EXPECT_EQ(RowOf(eq), 2);
    // The line ends on the equation, which counts at its own station.
    EXPECT_EQ(RowTexts(1), QStringList({"Line", "100.0000m", AlignmentQV::StationText(2000.0)}));
    EXPECT_EQ(RowTexts(2), QStringList({"Station Equation", "Back " + AlignmentQV::StationText(1100.0),
                                        "Ahead " + AlignmentQV::StationText(2000.0)}));
    // The second line ends at internal 1150.25, shown after the jump.
    EXPECT_EQ(RowTexts(3), QStringList({"Line", "50.2500m", AlignmentQV::StationText(2050.25)}));
    EXPECT_EQ(g.GetItemImage(1, 0), 28);
    EXPECT_FALSE(editor->EditButton().IsWindowEnabled());
    EXPECT_FALSE(editor->DeleteButton().IsWindowEnabled());
    editor->OnGridClick(2, 0, false);
    EXPECT_EQ(editor->GetSelectedElement(), eq);
    EXPECT_TRUE(editor->EditButton().IsWindowEnabled());
    EXPECT_TRUE(editor->DeleteButton().IsWindowEnabled());
}

// The question names the row by position; a "No" keeps it.
TEST_F(AlignEditor, DeletingAsksWithTheRowNumber)
{
    AddLine(100.0, 0.0);
    LineQV* second = AddLine(50.0, 0.0);
    StaEquation* eq = AddEquation(1020.0, 1020.0, 1500.0);
    OpenEditor();
    editor->OnGridClick(RowOf(second), 0, false);
    QStringList seen;
    QueueMessage(&seen, IDCANCEL);
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdDelete, 0);
    ASSERT_EQ(seen, QStringList({"Delete: Delete row 3?"}));
    EXPECT_EQ(Geometry()->GeomList().size(), 2);

    QueueMessage(&seen, IDOK);
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdDelete, 0);
    EXPECT_EQ(Geometry()->GeomList().size(), 1);
    EXPECT_EQ(editor->GetSelectedElement(), nullptr);
    EXPECT_EQ(editor->Grid().GetRowCount(), 3);

    editor->OnGridClick(RowOf(eq), 0, false);
    QueueMessage(&seen, IDOK);
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdDelete, 0);
    EXPECT_EQ(seen.last(), "Delete: Delete row 2?");
    EXPECT_EQ(alignment->staequation()->count(), 0);
}

// Turning a line turns and moves everything after it (with the stake
// manager's dynamic setting); with it off the later lines keep their
// directions.
TEST_F(AlignEditor, ALineEditTurnsTheElementsAfterIt)
{
    for (int dynamic : {1, 0}) {
        SCOPED_TRACE(dynamic);
        ClearAlignment();
        roads.dynamic = dynamic;
        LineQV* first = AddLine(100.0, 0.0);
        LineQV* second = AddLine(50.0, 90.0);
        OpenEditor();
        editor->OnGridClick(RowOf(first), 0, true);
        CLineEditor* le = editor->GetLineEditor();
        ASSERT_EQ(le->GetLine(), first);
        le->ApplyRow(CLineEditor::RowDirection, "10");
        le->OnOK();
        EXPECT_NEAR(le->GetLastDirectionChange(), 10.0, 1e-9);
        const Pnt end = first->getEnd()->getPnt();
        EXPECT_NEAR(second->getStart()->getEasting(), end.X, 1e-6);
        EXPECT_NEAR(second->getStart()->getNorthing(), end.Y, 1e-6);
        EXPECT_NEAR(second->getDir(), dynamic ? 100.0 : 90.0, 1e-9);
        EXPECT_NEAR(second->getLength(), 50.0, 1e-9);
        EXPECT_EQ(editor->GetSelectedElement(), first);
    }
}

// An equation that is no longer usable goes when its editor closes, as does
// an element left with no length.
TEST_F(AlignEditor, AnInvalidEquationOrEmptyElementGoesWhenItsEditorCloses)
{
    AddLine(100.0, 0.0);
    StaEquation* eq = AddEquation(1050.0, 1050.0, 1500.0);
    LineQV* empty = AddLine(0.0, 0.0);
    OpenEditor();
    eq->resetValue_StaAhead();
    editor->OnElementChanged(eq, 0.0);
    EXPECT_EQ(alignment->staequation()->count(), 0);
    editor->OnElementChanged(empty, 0.0);
    EXPECT_EQ(Geometry()->GeomList().size(), 1);
    EXPECT_EQ(editor->GetSelectedElement(), nullptr);
    EXPECT_EQ(editor->Grid().GetRowCount(), 2);
}

// Whatever was added, deleted and edited, Cancel gives the alignment back
// exactly as it was handed over, and tells the owner so.
TEST_F(AlignEditor, CancelGivesTheAlignmentBackByteForByte)
{
    doc.add("P1", 20.0, 200.0);
    LineQV* first = AddLine(100.0, 20.0);
    AddLine(60.0, 80.0);
    StaEquation* eq = AddEquation(1050.0, 1050.0, 1200.0);
    eq->setDesc("old road");
    const QByteArray before = WriteAlignments("before.xml");
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(before.contains("StaEquation"));

    OpenEditor();
    // A line added after the first and ended at a point.
    editor->OnGridClick(RowOf(first), 0, false);
    AddByMenu(CAlignEditor::CmdAddLine);
    CLineEditor* le = editor->GetLineEditor();
    le->ApplyRow(CLineEditor::RowEndPoint, "P1");
    le->OnOK();
    ASSERT_EQ(Geometry()->GeomList().size(), 3);
    // The first line turned.
    editor->OnGridClick(RowOf(first), 0, true);
    le->ApplyRow(CLineEditor::RowLength, "75");
    le->ApplyRow(CLineEditor::RowDirection, "45");
    le->OnOK();
    // The equation edited, a new one added.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* s = dynamic_cast<CStaEqEditor*>(d);
        s->AheadField().SetWindowText("1300");
        return IDOK;
    });
    editor->OnGridClick(RowOf(eq), 0, true);
    EXPECT_NEAR(eq->getStaAhead(), 1300.0, 1e-9);
    AddByMenu(CAlignEditor::CmdAddEquation, [] {
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto* s = dynamic_cast<CStaEqEditor*>(d);
            s->InternalField().SetWindowText("1120");
            s->AheadField().SetWindowText("1500");
            return IDOK;
        });
    });
    ASSERT_EQ(alignment->staequation()->count(), 2);
    // The last line deleted.
    editor->OnGridClick(editor->Grid().GetRowCount() - 1, 0, false);
    QStringList seen;
    QueueMessage(&seen);
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdDelete, 0);
    ASSERT_EQ(Geometry()->GeomList().size(), 2);
    EXPECT_NE(WriteAlignments("changed.xml"), before);

    editor->WindowProc(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(WriteAlignments("after.xml"), before);
    EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_FALSE(editor->IsAccepted());
    EXPECT_FALSE(editor->IsWindowVisible());
    QString out;
    const int lint = qvtest::RunXmllint({"--noout", dir.filePath("after.xml")}, &out);
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << out.toStdString();
}

TEST_F(AlignEditor, OkKeepsTheChangesAndTellsTheOwner)
{
    AddLine(100.0, 0.0);
    OpenEditor();
    AddByMenu(CAlignEditor::CmdAddLine);
    editor->GetLineEditor()->ApplyRow(CLineEditor::RowLength, "40");
    editor->GetLineEditor()->OnOK();
    editor->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Geometry()->GeomList().size(), 2);
    EXPECT_NEAR(alignment->GetLength(), 140.0, 1e-9);
    EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// A curve, a spiral or a spiral-curve-spiral group added and then
// cancelled in its editor leaves nothing behind.
// The add button opens menu 2639 by a tap; each entry opens the editor of its
// kind on a new element after the selection (the equation editor is modal
// and asked here), or adds nothing when that editor is cancelled.
TEST_F(AlignEditor, TheAddButtonOpensItsMenuAndEachEntryOpensItsEditor)
{
    AddLine(100.0, 0.0);
    OpenEditor();
    using E = CAlignEditor;
    EXPECT_EQ(editor->AddButton().GetMenu(), E::MenuAdd);
    EXPECT_EQ(MenuOf(editor->AddButton()),
              (std::vector<MenuEntryState>{{E::CmdAddLine, true}, {E::CmdAddCurve, true}, {E::CmdAddSpiral, true},
                                           {E::CmdAddSCS, true}, {E::CmdAddChain, true}, {E::CmdAddEquation, true}}));
    const struct
    {
        UINT command;
        std::function<CXGDialog*(CAlignEditor&)> opened; // the element editor shown, null for the equation
        std::function<void(CAlignEditor&)> cancel;
    } cases[] = {
        {E::CmdAddLine, [](E& e) -> CXGDialog* { return e.GetLineEditor(); }, [](E& e) { e.GetLineEditor()->OnCancel(); }},
        {E::CmdAddCurve, [](E& e) -> CXGDialog* { return e.GetCurveEditor(); }, [](E& e) { e.GetCurveEditor()->OnCancel(); }},
        {E::CmdAddSpiral, [](E& e) -> CXGDialog* { return e.GetSpiralEditor(); }, [](E& e) { e.GetSpiralEditor()->OnCancel(); }},
        {E::CmdAddSCS, [](E& e) -> CXGDialog* { return e.GetSCSEditor(); }, [](E& e) { e.GetSCSEditor()->OnCancel(); }},
        {E::CmdAddChain, [](E& e) -> CXGDialog* { return e.GetChainEditor(); }, [](E& e) { e.GetChainEditor()->OnCancel(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ChooseFromMenu(editor->AddButton(), c.command);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_TRUE(c.opened(*editor)->IsWindowVisible());
        c.cancel(*editor);
        EXPECT_TRUE(editor->IsWindowVisible());
        EXPECT_EQ(Geometry()->GeomList().size(), 1) << "cancelled: nothing added";
    }
    QStringList asked;
    ChooseFromMenu(editor->AddButton(), E::CmdAddEquation, [&asked] {
        ModalScript::QueueAnswer([&asked](CDialog* d, const QString&) {
            asked << QString(dynamic_cast<CStaEqEditor*>(d) ? "equation" : "other");
            return IDCANCEL;
        });
    });
    EXPECT_EQ(asked, QStringList({"equation"}));
    EXPECT_EQ(alignment->staequation()->count(), 0);
}

TEST_F(AlignEditor, CancelledNewCurvesAndSpiralsLeaveNothingBehind)
{
    AddLine(100.0, 0.0);
    OpenEditor();
    const QByteArray before = WriteAlignments("before.xml");
    struct Case
    {
        UINT command;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {CAlignEditor::CmdAddCurve, [this] { editor->GetCurveEditor()->OnCancel(); }},
        {CAlignEditor::CmdAddSpiral, [this] { editor->GetSpiralEditor()->OnCancel(); }},
        {CAlignEditor::CmdAddSCS, [this] { editor->GetSCSEditor()->OnCancel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        AddByMenu(c.command);
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_EQ(Geometry()->GeomList().size(), c.command == CAlignEditor::CmdAddSCS ? 4 : 2);
        c.cancel();
        EXPECT_TRUE(editor->IsWindowVisible());
        EXPECT_EQ(Geometry()->GeomList().size(), 1);
        EXPECT_EQ(WriteAlignments("after.xml"), before);
    }
}

TEST_F(AlignEditor, PreviewAndMapButtons)
{
    AddLine(100.0, 0.0);
    AddLine(60.0, 45.0);
    AddEquation(1100.0, 1100.0, 2000.0);
    OpenEditor();
    EXPECT_EQ(editor->PreviewButton().GetWindowText(), "Preview");
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdPreview, 0);
    EXPECT_TRUE(editor->IsPreviewOn());
    EXPECT_EQ(editor->PreviewButton().GetWindowText(), "No Preview");
    editor->OnGridClick(2, 0, false);
    const QImage shot = dlgtest::Shoot(editor.get(), "align_editor_preview");
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_TRUE(editor->PreviewBox().IsWindowVisible());
    EXPECT_EQ(dlgtest::LayoutFaults(editor.get()), QStringList());
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdPreview, 0);
    EXPECT_FALSE(editor->PreviewBox().IsWindowVisible());
    dlgtest::Shoot(editor.get(), "align_editor");
    EXPECT_EQ(dlgtest::LayoutFaults(editor.get()), QStringList());
    // Without a scene for the box there is no map to show.
    editor->WindowProc(WM_COMMAND, CAlignEditor::IdMap, 0);
    EXPECT_EQ(roads.mapBars, 0);
    EXPECT_TRUE(editor->IsWindowVisible());
}
