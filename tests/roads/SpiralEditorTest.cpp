// The spiral editor and the spiral-curve-spiral editor driven through their
// rows, from the alignment editor that opens them; the curve calculator as
// the alignment editor's element editor. The map scene is a real one, so
// that the start and end markers can be counted.

#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <numbers>

#include "RoadEditorFixture.h"
#include "cogo/CurveEditor.h"
#include "design/CurveQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "roads/RoadTexts.h"
#include "roads/SCSEditor.h"
#include "roads/SpiralEditor.h"
#include "tools/lx/Center.h"
#include "tools/lx/End.h"
#include "tools/lx/PI.h"
#include "tools/lx/Start.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;

namespace {

constexpr double kPi = std::numbers::pi;

class Transitions : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        model.Init();
        view.Init();
        model.SetBitmapLoader([](int) {
            QImage img(2, 2, QImage::Format_RGB888);
            img.fill(Qt::red);
            return img;
        });
        model.ResetScene();
        SetSceneModel(&model);
        line = AddLine(100.0, 0.0);
    }
    void TearDown() override
    {
        SetSceneModel(nullptr);
        RoadEditorTest::TearDown();
    }
    // The images of a marker kind, by the bitmap each kind is drawn with.
    size_t Markers(int kind)
    {
        const int bitmap = kind == 7 ? 1443 : kind == 8 ? 1445 : 521;
        const QString seg =
            hk::ShowSegment(model.GetSceneKey()) + QStringLiteral("/workarea/markers/%1/%2").arg(kind).arg(bitmap);
        return hk::SegmentExists(seg) ? hk::FindContents(seg, "image").size() : size_t(0);
    }
    // Every message box of a run, by its text.
    void QueueNotice(QStringList* seen)
    {
        ModalScript::QueueAnswer([seen](CDialog* d, const QString& text) {
            auto* p = dynamic_cast<CPrompt*>(d);
            *seen << (p ? p->GetMessage() : text);
            return IDOK;
        });
    }
    void AddByMenu(UINT command)
    {
        ModalScript::QueueAnswer(int(command));
        editor->WindowProc(WM_COMMAND, CAlignEditor::IdAdd, 0);
    }
    SpiralQV* Spiral(int index) { return dynamic_cast<SpiralQV*>(Geometry()->GeomList().value(index)); }
    CurveQV* Curve(int index) { return dynamic_cast<CurveQV*>(Geometry()->GeomList().value(index)); }

    NDCModel model;
    NDCView view{&model};
    LineQV* line = nullptr;
};

using S = CSpiralEditor::Row;
using G = CSCSEditor::Row;

} // namespace

// A new spiral after the line, typed row by row: entering from the straight,
// then its radius and length; the derived rows are read-only.
TEST_F(Transitions, SpiralEditorComputesTheSpiralAndMarksItsEnds)
{
    AddEquation(1050.0, 1050.0, 2000.0);
    OpenEditor();
    AddByMenu(CAlignEditor::CmdAddSpiral);
    CSpiralEditor* se = editor->GetSpiralEditor();
    ASSERT_TRUE(se->IsWindowVisible());
    CGridCtrl& g = se->Grid();
    ASSERT_EQ(g.GetRowCount(), int(S::RowCount));
    EXPECT_EQ(g.GetItemText(S::RowRadiusStart, 0), "Start Radius");
    EXPECT_EQ(se->RowText(S::RowRadiusStart), "INF");
    for (int r = 0; r < S::RowCount; ++r)
        EXPECT_EQ(g.IsCellEditable(r, 1), r <= S::RowLength) << r;
    // Nothing entered yet: no notice, nothing drawn.
    se->Grid().CommitEdit(S::RowRadiusEnd, 1, "200", -1);
    EXPECT_EQ(Markers(7), 0u);
    se->Grid().CommitEdit(S::RowLength, 1, "40", -1);
    SpiralQV* w = se->GetWorking();
    const double theta = 40.0 / 400.0;
    EXPECT_NEAR(w->getTheta(), theta * 180.0 / kPi, 1e-9);
    EXPECT_NEAR(w->getDirEnd(), theta * 180.0 / kPi, 1e-9);
    EXPECT_EQ(se->RowText(S::RowTheta), roadtext::Angle(theta * 180.0 / kPi));
    // Stations are display stations: the line ends at internal 1100.
    EXPECT_EQ(se->RowText(S::RowStartStation), roadtext::Station(2050.0));
    EXPECT_EQ(se->RowText(S::RowEndStation), roadtext::Station(2090.0));
    const double x = Spiral::SpiralStationX(40.0, theta * 180.0 / kPi, 8);
    const double y = Spiral::SpiralStationY(40.0, theta * 180.0 / kPi, 8);
    EXPECT_EQ(se->RowText(S::RowEndNorth), roadtext::Length(kN0 + 100.0 + x));
    EXPECT_EQ(se->RowText(S::RowEndEast), roadtext::Length(kE0 + y));
    EXPECT_FALSE(se->RowText(S::RowPINorth).isEmpty());
    EXPECT_EQ(Markers(7), 1u);
    EXPECT_EQ(Markers(8), 1u);
    dlgtest::Shoot(se, "spiral_editor");
    EXPECT_EQ(dlgtest::LayoutFaults(se), QStringList());
    // Left turns the other way.
    se->Grid().CommitEdit(S::RowRotation, 1, "Left", -1);
    EXPECT_EQ(w->getRotCode(), 2);
    EXPECT_EQ(se->RowText(S::RowEndEast), roadtext::Length(kE0 - y));
    // OK copies it into the alignment, with no turn to hand on.
    se->OnOK();
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_DOUBLE_EQ(se->GetLastDirectionChange(), 0.0);
    SpiralQV* placed = Spiral(1);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->getLength(), 40.0, 1e-9);
    EXPECT_EQ(placed->getRotCode(), 2);
    EXPECT_EQ(Markers(7), 0u);
}

// Each edit sets the selector to 369 first; the "INF" prefix, upper-cased
// and by its first three characters, makes a radius infinite.
TEST_F(Transitions, SpiralRadiusRowsAndTheSelector)
{
    OpenEditor();
    AddByMenu(CAlignEditor::CmdAddSpiral);
    CSpiralEditor* se = editor->GetSpiralEditor();
    SpiralQV* w = se->GetWorking();
    struct Case
    {
        int row;
        const char* text;
        bool startInfinite, endInfinite;
        int notices;
        int unreadable; // messages of the parser
    };
    const Case cases[] = {
        {S::RowRadiusEnd, "200", true, false, 0, 0},       {S::RowLength, "40", true, false, 0, 0},
        {S::RowRadiusStart, "infinite", true, false, 0, 0}, {S::RowRadiusEnd, "Infinity", true, true, 1, 0},
        {S::RowRadiusEnd, "150", true, false, 0, 0},       {S::RowRadiusStart, "300", false, false, 1, 0},
        {S::RowRadiusEnd, "inF", false, true, 0, 0},       {S::RowRadiusStart, "IN", false, true, 0, 1},
    };
    QStringList told;
    units.SetMessageHook([&told](const UnitsMessage& m) { told << m.title; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.text);
        w->givenMask = 0;
        told.clear();
        QStringList seen;
        for (int k = 0; k < c.notices; ++k)
            QueueNotice(&seen);
        se->Grid().CommitEdit(c.row, 1, c.text, -1);
        EXPECT_EQ(w->givenMask, CSpiralEditor::kSelector);
        EXPECT_EQ(w->radiusStartIsInfinite(), c.startInfinite);
        EXPECT_EQ(w->radiusEndIsInfinite(), c.endInfinite);
        EXPECT_EQ(seen.size(), c.notices);
        EXPECT_EQ(told.size(), c.unreadable);
        if (c.notices)
            EXPECT_EQ(seen.value(0), "The spiral cannot be computed from these values.");
        EXPECT_EQ(se->RowText(S::RowRadiusStart) == "INF", c.startInfinite);
    }
    units.SetMessageHook(nullptr);
    // "IN" kept the radius of 300.
    EXPECT_EQ(w->getRadiusStart(), 300.0);
    se->OnCancel();
}

// Cancel leaves the alignment's spiral exactly as it was, and unreadable
// entries keep the working values after the parser's message.
TEST_F(Transitions, SpiralCancelAndUnreadableEntries)
{
    auto* spiral = new SpiralQV(Geometry());
    spiral->Init();
    alignedit::InsertElement(alignment, spiral, line);
    spiral->setRadiusEnd(200.0);
    spiral->setLength(40.0);
    int status = 1;
    ASSERT_EQ(spiral->CalcSpiral(&status), 1);
    const QByteArray before = WriteAlignments("before.xml");
    OpenEditor();
    editor->OnGridClick(2, 0, true);
    CSpiralEditor* se = editor->GetSpiralEditor();
    ASSERT_EQ(se->GetSpiral(), spiral);
    // A null spiral passed in is ignored.
    se->SetSpiral(nullptr, alignment, editor.get());
    EXPECT_EQ(se->GetSpiral(), spiral);
    EXPECT_NE(se->GetWorking(), nullptr);
    QStringList told;
    units.SetMessageHook([&told](const UnitsMessage& m) { told << m.title; });
    se->Grid().CommitEdit(S::RowRadiusEnd, 1, "wide", -1);
    se->Grid().CommitEdit(S::RowLength, 1, "long", -1);
    units.SetMessageHook(nullptr);
    EXPECT_EQ(told, QStringList({"Distance Entry", "Distance Entry"}));
    EXPECT_EQ(se->GetWorking()->getRadiusEnd(), 200.0);
    EXPECT_EQ(se->GetWorking()->getLength(), 40.0);
    se->Grid().CommitEdit(S::RowLength, 1, "80", -1);
    se->Grid().CommitEdit(S::RowRotation, 1, "Left", -1);
    se->OnCancel();
    EXPECT_EQ(WriteAlignments("after.xml"), before);
}

// The group solved from its five rows matches the classical total tangent
// Ts = (R + p) tan(D / 2) + k, with p and k of the clothoid from the
// Fresnel integrals as scipy gives them.
TEST_F(Transitions, SpiralCurveSpiralMatchesTheClassicalTotalTangent)
{
    AddEquation(1050.0, 1050.0, 2000.0);
    OpenEditor();
    AddByMenu(CAlignEditor::CmdAddSCS);
    CSCSEditor* scs = editor->GetSCSEditor();
    ASSERT_TRUE(scs->IsWindowVisible());
    const double ls = 40.0, r = 200.0, lc = 100.0;
    scs->Grid().CommitEdit(G::RowSpiralInLength, 1, "40", -1);
    scs->Grid().CommitEdit(G::RowSpiralOutLength, 1, "40", -1);
    scs->Grid().CommitEdit(G::RowCurveLength, 1, "100", -1);
    EXPECT_EQ(Markers(9), 0u);
    scs->Grid().CommitEdit(G::RowRadius, 1, "200", -1);
    SpiralQV* in = scs->WorkSpiralIn();
    CurveQV* arc = scs->WorkCurve();
    SpiralQV* out = scs->WorkSpiralOut();
    // One radius in three places; the outer ends stay straight.
    EXPECT_EQ(in->getRadiusEnd(), r);
    EXPECT_EQ(arc->getRadius(), r);
    EXPECT_EQ(out->getRadiusStart(), r);
    EXPECT_TRUE(in->radiusStartIsInfinite());
    EXPECT_TRUE(out->radiusEndIsInfinite());
    for (int kind : {7, 8, 9, 10})
        EXPECT_EQ(Markers(kind), 1u) << kind;

    // The total tangent from the group's two tangents.
    const double d0 = in->getDirStart() * kPi / 180.0, d1 = out->getDirEnd() * kPi / 180.0;
    const Pnt ts = in->getStart()->getPnt(), st = out->getEnd()->getPnt();
    const double ux = std::sin(d0), uy = std::cos(d0), vx = std::sin(d1), vy = std::cos(d1);
    const double den = ux * vy - uy * vx;
    const double t = ((st.X - ts.X) * vy - (st.Y - ts.Y) * vx) / den;
    const double total = (out->getDirEnd() - in->getDirStart()) * kPi / 180.0;
    EXPECT_NEAR(total, lc / r + ls / r, 1e-9);

    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c", QStringLiteral("import math\n"
                                   "from scipy.special import fresnel\n"
                                   "ls, r, d = %1, %2, %3\n"
                                   "a = math.sqrt(r * ls)\n"
                                   "s, c = fresnel(ls / (a * math.sqrt(math.pi)))\n"
                                   "x, y = a * math.sqrt(math.pi) * c, a * math.sqrt(math.pi) * s\n"
                                   "th = ls / (2 * r)\n"
                                   "p = y - r * (1 - math.cos(th))\n"
                                   "k = x - r * math.sin(th)\n"
                                   "print(repr((r + p) * math.tan(d / 2) + k))\n")
                        .arg(ls)
                        .arg(r)
                        .arg(total, 0, 'g', 17)});
    ASSERT_TRUE(py.waitForFinished(30000));
    if (py.exitCode() != 0 && py.readAllStandardError().contains("scipy"))
        GTEST_SKIP() << "python3-scipy is not installed";
    bool ok = false;
    const double expected = py.readAllStandardOutput().trimmed().toDouble(&ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(t, expected, 1e-6);
    // The exit tangent is as long.
    const double back = (ux * (st.Y - ts.Y) - uy * (st.X - ts.X)) / den;
    EXPECT_NEAR(back, expected, 1e-6);

    // Display stations, equations applied: TS at internal 1100.
    EXPECT_EQ(scs->RowText(G::RowInStation), roadtext::Station(2050.0));
    EXPECT_EQ(scs->RowText(G::RowCurveStation), roadtext::Station(2090.0));
    EXPECT_EQ(scs->RowText(G::RowOutStation), roadtext::Station(2190.0));
    EXPECT_EQ(scs->RowText(G::RowEndStation), roadtext::Station(2230.0));
    for (int row = 0; row < G::RowCount; ++row)
        EXPECT_EQ(scs->Grid().IsCellEditable(row, 1), row <= G::RowCurveLength) << row;
    dlgtest::Shoot(scs, "scs_editor_solved");
    EXPECT_EQ(dlgtest::LayoutFaults(scs), QStringList());

    // OK copies all three into the alignment.
    scs->OnOK();
    EXPECT_TRUE(editor->IsWindowVisible());
    ASSERT_EQ(Geometry()->GeomList().size(), 4);
    EXPECT_NEAR(Spiral(1)->getLength(), ls, 1e-9);
    EXPECT_NEAR(Curve(2)->getRadius(), r, 1e-9);
    EXPECT_NEAR(Curve(2)->getLength(), lc, 1e-9);
    EXPECT_NEAR(Spiral(3)->getLength(), ls, 1e-9);
    EXPECT_NEAR(Spiral(3)->getEnd()->getEasting(), st.X, 1e-9);
    EXPECT_NEAR(alignment->GetLength(), 100.0 + 2 * ls + lc, 1e-6);
    for (int kind : {7, 8, 9, 10})
        EXPECT_EQ(Markers(kind), 0u) << kind;
}

// Every opening starts from the fixed set-up, whatever the elements held;
// a chain that breaks early leaves the later elements as they were.
TEST_F(Transitions, SpiralCurveSpiralSetUpAndBrokenChains)
{
    auto* in = new SpiralQV(Geometry());
    auto* arc = new CurveQV(Geometry());
    auto* out = new SpiralQV(Geometry());
    for (Object* e : std::initializer_list<Object*>{in, arc, out})
        alignedit::InsertElement(alignment, e, Geometry()->GeomList().last());
    in->setRot(1);
    in->setRadiusStart(500.0);
    in->setLength(30.0);
    arc->setRadius(900.0);
    arc->setLength(70.0);
    arc->givenMask = 15;
    out->setRadiusEnd(400.0);
    out->setLength(35.0);
    CSCSEditor scs;
    scs.ShowModeless(1);
    scs.SetSCS(in, nullptr, out, alignment, nullptr); // no curve: nothing
    EXPECT_EQ(scs.WorkCurve(), nullptr);
    scs.SetSCS(in, arc, out, alignment, nullptr);
    ASSERT_NE(scs.WorkCurve(), nullptr);
    EXPECT_EQ(scs.WorkSpiralIn()->getRotCode(), 1);
    EXPECT_TRUE(scs.WorkSpiralIn()->radiusStartIsInfinite());
    EXPECT_EQ(scs.WorkSpiralIn()->getRadiusEnd(), 0.0);
    EXPECT_EQ(scs.WorkSpiralIn()->givenMask, CSCSEditor::kSpiralMask);
    EXPECT_EQ(scs.WorkCurve()->getRadius(), 0.0);
    EXPECT_EQ(scs.WorkCurve()->getLength(), 0.0);
    EXPECT_EQ(scs.WorkCurve()->givenMask, CSCSEditor::kCurveMask);
    EXPECT_EQ(scs.WorkSpiralOut()->getRadiusStart(), 0.0);
    EXPECT_TRUE(scs.WorkSpiralOut()->radiusEndIsInfinite());
    // The spiral lengths carry over.
    EXPECT_EQ(scs.RowText(G::RowSpiralInLength), roadtext::Length(30.0));
    EXPECT_EQ(scs.Grid().GetItemText(G::RowRotation, 1), "Right");

    scs.Grid().CommitEdit(G::RowCurveLength, 1, "60", -1);
    scs.Grid().CommitEdit(G::RowRadius, 1, "150", -1);
    const Pnt arcEnd = scs.WorkCurve()->getEnd()->getPnt();
    const Pnt outEnd = scs.WorkSpiralOut()->getEnd()->getPnt();
    // The rotation goes to all three.
    scs.Grid().CommitEdit(G::RowRotation, 1, "Left", -1);
    EXPECT_EQ(scs.WorkSpiralIn()->getRotCode(), 2);
    EXPECT_EQ(scs.WorkCurve()->getRotCode(), 2);
    EXPECT_EQ(scs.WorkSpiralOut()->getRotCode(), 2);
    EXPECT_EQ(scs.Grid().GetItemText(G::RowRotation, 1), "Left");
    scs.Grid().CommitEdit(G::RowRotation, 1, "right", -1);
    EXPECT_NEAR(scs.WorkSpiralOut()->getEnd()->getEasting(), outEnd.X, 1e-9);

    // An entry spiral past a quarter turn: the notice, the curve and the
    // exit spiral untouched.
    QStringList seen;
    QueueNotice(&seen);
    scs.Grid().CommitEdit(G::RowSpiralInLength, 1, "600", -1);
    EXPECT_EQ(seen, QStringList({"The spiral-curve-spiral cannot be solved from these values."}));
    EXPECT_EQ(scs.WorkCurve()->getEnd()->getEasting(), arcEnd.X);
    EXPECT_EQ(scs.WorkSpiralOut()->getEnd()->getEasting(), outEnd.X);
    EXPECT_EQ(scs.RowText(G::RowEndEast), roadtext::Length(outEnd.X));
    scs.Grid().CommitEdit(G::RowSpiralInLength, 1, "30", -1);
    // A curve of a full turn: the exit spiral untouched.
    seen.clear();
    QueueNotice(&seen);
    scs.Grid().CommitEdit(G::RowCurveLength, 1, "1000", -1);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(scs.WorkSpiralOut()->getEnd()->getEasting(), outEnd.X);

    // An unreadable radius keeps the three radii.
    QStringList told;
    units.SetMessageHook([&told](const UnitsMessage& m) { told << m.title; });
    scs.Grid().CommitEdit(G::RowCurveLength, 1, "60", -1);
    scs.Grid().CommitEdit(G::RowRadius, 1, "big", -1);
    units.SetMessageHook(nullptr);
    EXPECT_EQ(told, QStringList({"Distance Entry"}));
    EXPECT_EQ(scs.WorkCurve()->getRadius(), 150.0);
    EXPECT_EQ(scs.WorkSpiralIn()->getRadiusEnd(), 150.0);

    // Cancel: the elements as they were.
    scs.OnCancel();
    EXPECT_EQ(arc->getRadius(), 900.0);
    EXPECT_EQ(arc->givenMask, 15u);
    EXPECT_EQ(in->getRadiusStart(), 500.0);
    EXPECT_EQ(out->getRadiusEnd(), 400.0);
}

// The curve calculator as the alignment editor's curve editor: OK hands
// back no turn, Cancel leaves the element and the LandXML as they were.
TEST_F(Transitions, CurveCalculatorEditsTheAlignmentsCurve)
{
    auto* curve = new CurveQV(Geometry());
    curve->Init();
    alignedit::InsertElement(alignment, curve, line);
    curve->setRadius(150.0);
    curve->setLength(50.0);
    ASSERT_EQ(curve->CalcCurv(), 1);
    AddLine(30.0, curve->getDirEnd());
    const QByteArray before = WriteAlignments("before.xml");
    OpenEditor();
    editor->OnGridClick(2, 0, true);
    CCurveEditor* ce = editor->GetCurveEditor();
    ASSERT_TRUE(ce->IsWindowVisible());
    EXPECT_EQ(ce->GetTarget(), curve);
    EXPECT_EQ(ce->GetOwner(), editor.get());
    EXPECT_EQ(ce->RowText(CCurveEditor::RowStartStation), roadtext::Station(1100.0));
    ce->Grid().CommitEdit(CCurveEditor::RowDirStart, 1, "10", -1);
    ce->Grid().CommitEdit(CCurveEditor::RowRadius, 1, "80", -1);
    ce->OnCancel();
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(ce->GetLastDirectionChange(), 0.0);
    EXPECT_EQ(ce->GetLastChanged(), 0);
    EXPECT_EQ(WriteAlignments("after.xml"), before);

    editor->OnGridClick(2, 0, true);
    ce->Grid().CommitEdit(CCurveEditor::RowRadius, 1, "80", -1);
    ce->OnOK();
    EXPECT_EQ(ce->GetLastDirectionChange(), 0.0);
    EXPECT_EQ(ce->GetLastChanged(), 0);
    EXPECT_NEAR(curve->getRadius(), 80.0, 1e-9);
    // The line after follows the new end.
    auto* after = dynamic_cast<LineQV*>(Geometry()->GeomList().value(2));
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(after->getStart()->getEasting(), curve->getEnd()->getEasting(), 1e-6);
    EXPECT_NE(WriteAlignments("ok.xml"), before);
}

// The standalone calculator in mode 12 (three points), for the screenshot.
TEST_F(Transitions, CurveCalculatorStandaloneInThreePointMode)
{
    CCurveEditor ce;
    ce.ShowModeless(1);
    ce.SetCurve(nullptr, nullptr);
    ce.Combo().SelectByData(15, 1);
    ce.OnSolveModeChange();
    ce.Grid().CommitEdit(CCurveEditor::RowStartNorth, 1, "2000", -1);
    ce.Grid().CommitEdit(CCurveEditor::RowStartEast, 1, "1000", -1);
    ce.Grid().CommitEdit(CCurveEditor::RowCentreNorth, 1, "2000", -1);
    ce.Grid().CommitEdit(CCurveEditor::RowCentreEast, 1, "1100", -1);
    ce.Grid().CommitEdit(CCurveEditor::RowEndNorth, 1, "2100", -1);
    ce.Grid().CommitEdit(CCurveEditor::RowEndEast, 1, "1100", -1);
    EXPECT_NEAR(ce.GetWorking()->getRadius(), 100.0, 1e-9);
    EXPECT_NEAR(ce.GetWorking()->getDelta(), 90.0, 1e-9);
    EXPECT_EQ(ce.Combo().GetSelData(), 15);
    const QImage shot = dlgtest::Shoot(&ce, "curve_calculator_mode12");
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(dlgtest::LayoutFaults(&ce), QStringList());
    // The point rows below, with the pick pictures on their labels.
    ce.Grid().EnsureVisible(CCurveEditor::RowPIEast, 1);
    dlgtest::Shoot(&ce, "curve_calculator_mode12_points");
    ce.HideModeless();
}
