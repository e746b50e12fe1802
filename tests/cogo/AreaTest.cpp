// The area boundary: joining, removing and reversing elements, areas with
// arcs against the closed form and against shapely on the same ring, the
// two area units, and the area dialog and bar in the running program.
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <cmath>

#include "app/MainFrame.h"
#include "cogo/AreaCalcDlg.h"
#include "cogo/AreaElements.h"
#include "cogo/AreaToolbar.h"
#include "cogo/CogoFixture.h"
#include "tools/HiDpi.h"
#include "platform/mfc/ModalScript.h"
#include "tools/SegmentPnt.h"

namespace {

// Leaving z out gives NOVALUE, for points whose height plays no part; only the points that must
// show that elevation is ignored pass a real one.
Pnt P(const char* id, double e, double n, double z = NOVALUE)
{
    return Pnt(id, e, n, z);
}

// Writes the records as ids parted by spaces, with a colon and the kind after a record whose kind
// is not 0. A straight side A B followed by an arc to C through M reads "A B M:3 C"; an empty list
// gives an empty string.
QString Walk(const CAreaElements& list)
{
    QStringList out;
    for (const structAreaRec& r : list.Records())
        out << QString("%1%2").arg(r.point.GetIdTxt()).arg(r.kind ? QString(":%1").arg(r.kind) : QString());
    return out.join(' ');
}

// The area of a ring by shapely, a reader we did not write; NaN when it
// cannot be asked.
double ShapelyArea(const QList<QPointF>& ring)
{
    // One "x y" line per vertex. Seventeen significant digits bring a double back unchanged, so
    // shapely works on the very same ring.
    QByteArray coords;
    for (const QPointF& p : ring)
        coords += QByteArray::number(p.x(), 'g', 17) + ' ' + QByteArray::number(p.y(), 'g', 17) + '\n';
    QProcess py;
    py.start("/usr/bin/python3", {"-c", "import sys\nfrom shapely.geometry import Polygon\n"
                                        "ring = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]\n"
                                        "print(repr(Polygon(ring).area))"});
    // NaN fails any EXPECT_NEAR, so a run that broke down cannot pass for an agreement.
    if (!py.waitForStarted(30000))
        return std::nan("");
    py.write(coords);
    // The script reads its input to the end; without closing the channel it would go on waiting
    // and waitForFinished would run into its timeout.
    py.closeWriteChannel();
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return std::nan("");
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble();
}

// Importing the module is the whole test: python exits non-zero when it is absent, and
// waitForFinished is false when python itself did not start. The exit code means something only
// after a normal exit, hence the check of both.
bool HasShapely()
{
    QProcess py;
    py.start("/usr/bin/python3", {"-c", "import shapely"});
    return py.waitForFinished(30000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0;
}

// Points along an arc about (ce, cn) from angle a0 through the sweep (math
// angles in degrees, positive counter-clockwise), the start left out.
void Densify(QList<QPointF>& ring, double ce, double cn, double r, double a0, double sweep)
{
    const int n = 20000;
    for (int i = 1; i <= n; ++i) {
        // Each angle is worked out from i instead of being added up, so rounding does not pile up.
        // sweep is a double and comes first, which keeps i / n from being an integer division. The
        // last step lands on the end itself: from 0 through 90 or through -270, both arrive due
        // north of the centre.
        const double a = (a0 + sweep * i / n) * M_PI / 180.0;
        ring << QPointF(ce + r * std::cos(a), cn + r * std::sin(a));
    }
}

} // namespace

TEST(AreaElements, JoiningRemovingAndReversing)
{
    const Pnt a = P("A", 0, 0, 1), b = P("B", 10, 0, 2), c = P("C", 10, 10), d = P("D", 0, 10);
    // Half a millionth off in each axis and 97 higher than B. The walk expected for it is "A B2
    // C": no joining side is put in, and the newer point stands where B stood.
    const Pnt bHigh = P("B2", 10.0000005, -0.0000005, 99); // the same place in plan
    const Pnt m = P("M", 15, 5);
    // One call on the list and the walk expected right after it. For "add", a is the start, b the
    // end and c the arc point, null for a straight side; "remove" and "reverse" use none of them.
    struct Step
    {
        const char* op; // add, remove, reverse
        const Pnt* a;
        const Pnt* b;
        const Pnt* c;
        // 0 is a straight side, 1 an arc about a centre the short way, 2 the long way, 3 an arc
        // through a point on it.
        int kind;
        const char* walk;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // For the side added twice: the list ends at B, which is the end of the side A to B and not
    // its start, so the side is turned round and only A is appended, giving "A B A". The arc point
    // is passed last but is recorded before the end, and it alone carries the kind.
    const Case cases[] = {
        {"a side starting at the last point continues the walk",
         {{"add", &a, nullptr, nullptr, 0, "A"}, {"add", &a, &b, nullptr, 0, "A B"}}},
        {"a side picked end first is turned round",
         {{"add", &a, nullptr, nullptr, 0, "A"}, {"add", &b, &a, nullptr, 0, "A B"}}},
        {"a side sharing no point is joined by a straight side",
         {{"add", &a, nullptr, nullptr, 0, "A"}, {"add", &c, &d, nullptr, 0, "A C D"}}},
        {"one place in plan, whatever the elevation",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &bHigh, &c, nullptr, 0, "A B2 C"}}},
        {"the same side twice runs there and back",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &a, &b, nullptr, 0, "A B A"}}},
        {"an arc is start, arc point, end",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &b, &c, &m, 3, "A B M:3 C"}}},
        {"removing an arc's end takes its arc point too",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &b, &c, &m, 1, "A B M:1 C"}, {"remove", nullptr, nullptr, nullptr, 0, "A B"}}},
        {"removing from an empty list does nothing", {{"remove", nullptr, nullptr, nullptr, 0, ""}}},
        {"reversing a side swaps its ends",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &c, nullptr, nullptr, 0, "A B C"}, {"reverse", nullptr, nullptr, nullptr, 0, "A C B"}}},
        {"reversing an arc keeps its kind",
         {{"add", &a, &b, nullptr, 0, "A B"}, {"add", &b, &c, &m, 2, "A B M:2 C"}, {"reverse", nullptr, nullptr, nullptr, 0, "A C M:2 B"}}},
        {"reversing a single record does nothing",
         {{"add", &a, nullptr, nullptr, 0, "A"}, {"reverse", nullptr, nullptr, nullptr, 0, "A"}}},
        {"no first point adds nothing", {{"add", nullptr, &b, nullptr, 0, ""}}},
    };
    for (const Case& c : cases) {
        CAreaElements list;
        for (const Step& s : c.steps) {
            // op is a plain char pointer, so it is made a string first; comparing the pointers
            // would not compare the text.
            if (std::string(s.op) == "add")
                list.AddElement(s.a, s.b, s.c, s.kind);
            else if (std::string(s.op) == "remove")
                list.RemoveLast();
            else
                list.ReverseLastSegment();
            EXPECT_EQ(Walk(list), QString(s.walk)) << c.name << " after " << s.op;
        }
    }
}

TEST(AreaElements, AreasWithArcsAgainstTheClosedFormAndShapely)
{
    // The sector of radius 10 about A from B (east) to D (north).
    const Pnt a = P("A", 500, 500), b = P("B", 510, 500), d = P("D", 500, 510);
    const Pnt m = P("M", 500 + 10 / std::sqrt(2.0), 500 + 10 / std::sqrt(2.0));
    // Opposite m, at 225 degrees, so an arc from B to D through it has to go the long way,
    // clockwise by south and west.
    const Pnt far = P("F", 500 - 10 / std::sqrt(2.0), 500 - 10 / std::sqrt(2.0));
    struct Case
    {
        const char* name;
        // The centre for kinds 1 and 2, a point on the curve itself for kind 3.
        const Pnt* arcPoint;
        int kind;
        double area, perimeter;
        double sweep; // of the densified ring, counter-clockwise positive
    };
    const double r = 10;
    const Case cases[] = {
        {"about the centre the short way", &a, 1, M_PI * r * r / 4, 2 * r + M_PI * r / 2, 90},
        {"about the centre the long way", &a, 2, 3 * M_PI * r * r / 4, 2 * r + 3 * M_PI * r / 2, -270},
        {"through a point on the short arc", &m, 3, M_PI * r * r / 4, 2 * r + M_PI * r / 2, 90},
        {"through a point on the long arc", &far, 3, 3 * M_PI * r * r / 4, 2 * r + 3 * M_PI * r / 2, -270},
    };
    const bool shapely = HasShapely();
    if (!shapely)
        std::cerr << "shapely (Debian package python3-shapely) is not installed: the areas are checked against the closed form only\n";
    for (const Case& c : cases) {
        CAreaElements list;
        list.AddElement(&a, nullptr, nullptr, 0);
        // The arc starts at B while the list ends at A, so the side A B is put in by the joining.
        // The side D A is never added, yet the expected perimeter counts it: ComputeArea closes
        // the ring.
        list.AddElement(&b, &d, c.arcPoint, c.kind);
        double area = 0, perimeter = 0;
        ASSERT_TRUE(list.ComputeArea(&area, &perimeter)) << c.name;
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
        EXPECT_NEAR(perimeter, c.perimeter, 1e-9) << c.name;
        if (shapely) {
            QList<QPointF> ring = {QPointF(500, 500), QPointF(510, 500)};
            // For the larger sector the bound worked out below is 235.6 * (2 pi / 20000)^2 / 6,
            // about 4e-6, inside the tolerance of 1e-5. Shapely's area has no sign, so the
            // clockwise ring of the -270 sweep compares directly.
            Densify(ring, 500, 500, r, 0, c.sweep);
            ring << QPointF(500, 500);
            // The chords of 20000 pieces fall short of the arc by about
            // area * (2 pi / n)^2 / 6.
            EXPECT_NEAR(ShapelyArea(ring), area, 1e-5) << c.name;
        }
    }
    CAreaElements two;
    two.AddElement(&a, &b, nullptr, 0);
    // Starting from -1 shows that the results are really written, since an untouched value would
    // fail the checks.
    double area = -1, perimeter = -1;
    EXPECT_TRUE(two.ComputeArea(&area, &perimeter)) << "two records: there and back";
    EXPECT_NEAR(area, 0, 1e-12);
    EXPECT_NEAR(perimeter, 20, 1e-12);
    CAreaElements one;
    one.AddElement(&a, nullptr, nullptr, 0);
    // perimeter still holds 20 from the list of two, so the zeros below prove that a refused call
    // clears its results too.
    EXPECT_FALSE(one.ComputeArea(&area, &perimeter));
    EXPECT_EQ(area, 0);
    EXPECT_EQ(perimeter, 0);
}

namespace {

// Fetches the frame, the area dialog and the area bar from the running program before each test;
// the fixture only points at them and deletes none.
class AreaApp : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // lines below would run on a program that may not have started.
        if (HasFatalFailure())
            return;
        frame = app->GetMainFrame();
        dlg = app->GetAreaCalcDlg();
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(app->GetAreaCalcDlg(), dlg) << "one for the run";
        bar = dynamic_cast<CAreaToolbar*>(frame->GetBar(FrameBar::Area));
        ASSERT_NE(bar, nullptr);
    }
    // Goes in through the frame, as a pick on the map does, so it reaches the bar only while the
    // bar is the frame's pick listener.
    void Pick(CgPoint* p) { frame->HandPickedPoint(p, 0); }

    CMainFrame* frame = nullptr;
    CAreaCalcDlg* dlg = nullptr;
    CAreaToolbar* bar = nullptr;
};

} // namespace

TEST_F(AreaApp, AreaInTwoUnitsOfTheJobsSystem)
{
    struct Case
    {
        int lengthUnit;
        // The area units expected in result texts 0 and 1.
        int first, second;
    };
    // 1 metres, 2 international feet, 4 US survey feet (the length families).
    const Case cases[] = {{1, UAR_SqMetre, UAR_Hectare}, {2, UAR_SqIntlFoot, UAR_AcreIntl}, {4, UAR_SqUsFoot, UAR_AcreUs}};
    dlg->ShowModeless(1);
    // A right triangle with legs of 100: area 100 * 100 / 2 = 5000, perimeter 200 + 141.42. The
    // number stays 5000 under each length unit; only the texts change.
    const Pnt a = P("A", 0, 0), b = P("B", 100, 0), c = P("C", 100, 100);
    dlg->ClearElements();
    dlg->ComputeArea();
    EXPECT_EQ(dlg->GetResultText(0), CLoadStr(20534));
    EXPECT_TRUE(dlg->GetResultText(1).isEmpty());
    EXPECT_EQ(dlg->GetResultText(2), CLoadStr(20535));
    dlg->AddElement(&a, nullptr, nullptr, 0);
    dlg->AddElement(&b, &c, nullptr, 0);
    const int saved = Units()->GetUnitLen();
    for (const Case& k : cases) {
        Units()->SetUnitLen(k.lengthUnit);
        // Read anew in each pass, after the length unit is set, because FormatArea needs the unit
        // the area is held in as well as the one to show.
        const int u = Units()->GetUnitAreaCalc();
        dlg->ComputeArea();
        ASSERT_EQ(dlg->IsValid(), 1);
        EXPECT_NEAR(dlg->GetArea(), 5000, 1e-9);
        EXPECT_EQ(dlg->GetResultText(0), Units()->FormatArea(5000, u, k.first)) << k.lengthUnit;
        EXPECT_EQ(dlg->GetResultText(1), Units()->FormatArea(5000, u, k.second)) << k.lengthUnit;
        EXPECT_EQ(dlg->GetResultText(2), Length(200 + 100 * std::sqrt(2.0))) << k.lengthUnit;
    }
    Units()->SetUnitLen(saved);
    dlg->OnCancel();
}

TEST_F(AreaApp, TheBarBuildsTheBoundaryFromPointsAndFigureSegments)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    // Three corners of a 20 by 20 square and, as point 3, the fourth corner, which serves as the
    // arc's centre. The arc from 2 to 4 about it cuts through the square.
    CgPoint* a = Point("1", 0, 0);
    CgPoint* b = Point("2", 20, 0);
    CgPoint* centre = Point("3", 20, 20);
    CgPoint* c = Point("4", 0, 20);
    dlg->ShowModeless(1);
    dlg->OnOK(); // nothing to start over: straight to the bar
    ASSERT_EQ(frame->GetMode(), FrameModes::Area);
    EXPECT_FALSE(dlg->IsWindowVisible());
    // On the high-resolution screen every control has the bar font.
    for (const UINT id : {CAreaToolbar::IdClose, CAreaToolbar::IdMode, CAreaToolbar::IdRemove, CAreaToolbar::IdStraight,
                          CAreaToolbar::IdCentre, CAreaToolbar::IdThreePoint, CAreaToolbar::IdReverse,
                          CAreaToolbar::IdPointId}) {
        CWnd* control = bar->GetDlgItem(id);
        ASSERT_TRUE(control && control->GetWidget()) << id;
        EXPECT_EQ(control->GetWidget()->font().family(), QStringLiteral("Tahoma")) << id;
        // The height is in tenths of a point: 80 is 8 points before scaling.
        EXPECT_DOUBLE_EQ(control->GetWidget()->font().pointSizeF(), app->GetHiDpi()->ScaleY2(80) / 10.0) << id;
    }
    EXPECT_EQ(frame->GetPickListener(), bar);
    EXPECT_EQ(frame->GetMapOperator(), 2);

    // With no arc command given, picks make straight sides.
    Pick(a);
    Pick(b);
    // An arc takes two picks after its button: first the arc point, which the bar holds back, then
    // the end. The start is the last point of the boundary, here point 2.
    bar->OnCommand(CAreaToolbar::IdCentre);
    EXPECT_EQ(bar->GetNextKind(), 1);
    Pick(centre);
    EXPECT_EQ(bar->IsWaiting(), 1);
    EXPECT_EQ(bar->GetNextKind(), 0) << "straight again at once";
    EXPECT_EQ(dlg->GetElementCount(), 2) << "the arc waits for its end";
    Pick(c);
    EXPECT_EQ(Walk(dlg->Elements()), "1 2 3:1 4");
    EXPECT_EQ(bar->IsWaiting(), 0);

    // Point ids typed into the field count as picks; unknown ones are dropped.
    bar->PointIdField().SetWindowText("NOPE");
    bar->EnterPointId();
    bar->PointIdField().SetWindowText("1");
    bar->EnterPointId();
    EXPECT_EQ(Walk(dlg->Elements()), "1 2 3:1 4 1");
    EXPECT_TRUE(bar->PointIdField().GetWindowText().isEmpty());
    bar->OnCommand(CAreaToolbar::IdRemove);
    EXPECT_EQ(Walk(dlg->Elements()), "1 2 3:1 4");

    // A waiting arc point goes with a removal.
    bar->OnCommand(CAreaToolbar::IdThreePoint);
    Pick(a);
    // One removal drops both the held point and the last segment; as that segment is an arc, its
    // centre goes with its end, leaving "1 2".
    bar->OnCommand(CAreaToolbar::IdRemove);
    EXPECT_EQ(bar->IsWaiting(), 0);
    EXPECT_EQ(Walk(dlg->Elements()), "1 2");

    // Figure mode: a segment starting at the last point continues from it.
    bar->OnCommand(CAreaToolbar::IdMode);
    EXPECT_EQ(bar->GetMode(), 1);
    EXPECT_EQ(frame->GetMapOperator(), 3);
    // A figure of one arc, linked by hand: start, a centre node whose type 1 is the arc's kind,
    // and end. The picked node is the one the segment starts from.
    SegmentPnt n1, n2, n3;
    n1.pnt = b->getPnt();
    n2.pnt = centre->getPnt();
    n2.type = 1;
    n3.pnt = c->getPnt();
    n1.next = &n2;
    n2.prev = &n1;
    n2.next = &n3;
    n3.prev = &n2;
    // n1 is point 2, where the boundary now ends, so the arc is appended without a joining side.
    frame->OnMapFigurePicked(&n1, 1);
    EXPECT_EQ(Walk(dlg->Elements()), "1 2 3:1 4");
    frame->OnMapFigurePicked(&n3, 1);
    EXPECT_EQ(Walk(dlg->Elements()), "1 2 3:1 4") << "a last node starts no segment";
    frame->GetWidget()->grab().save(ScreenshotPath("area-bar-640x480"));

    bar->OnCommand(CAreaToolbar::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::Area);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The test has not called ComputeArea: closing the bar is enough to bring the dialog back with
    // its results worked out.
    ASSERT_EQ(dlg->IsValid(), 1);
    // The square 20 by 20 less the quarter disc about its far corner.
    EXPECT_NEAR(dlg->GetArea(), 400 - 100 * M_PI, 1e-6);
    // The condition is never true, so events are handled for the whole wait and the dialog can
    // paint before it is grabbed.
    qvtest::PumpUntil([] { return false; }, 100);
    dlg->GetWidget()->grab().save(ScreenshotPath("area-dialog-640x480"));

    // Starting again asks; no keeps the boundary.
    // The prompt ends with Cancel for No and with OK for Yes.
    ModalScript::QueueAnswer(IDCANCEL);
    // The answer has to be queued beforehand, since the prompt opens inside this call. The four
    // elements kept are 1, 2, the centre and 4: an arc point counts as one.
    dlg->OnOK();
    EXPECT_EQ(dlg->GetElementCount(), 4);
    bar->OnCommand(CAreaToolbar::IdClose);
    ModalScript::QueueAnswer(IDOK);
    dlg->OnOK();
    EXPECT_EQ(dlg->GetElementCount(), 0);
    bar->OnCommand(CAreaToolbar::IdClose);
    dlg->OnCancel();
}

// Every value shows whole beside its label: the hint shown without a
// boundary, longer than a row at 640 x 480, wraps onto lines of its own
// instead of running off the dialog, and the rows below make room for it.
TEST_F(AreaApp, EveryResultShowsWholeBesideItsLabel)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    const Pnt a = P("A", 0, 0), b = P("B", 100, 0), c = P("C", 100, 100);
    // Values, labels and the index given to GetResultText share one order, so i means the same row
    // in all three.
    const UINT values[3] = {CAreaCalcDlg::IdArea1, CAreaCalcDlg::IdArea2, CAreaCalcDlg::IdPerimeter};
    const UINT labels[3] = {CAreaCalcDlg::IdAreaLabel, CAreaCalcDlg::IdOrLabel, CAreaCalcDlg::IdPerimeterLabel};
    for (const bool boundary : {false, true}) {
        SCOPED_TRACE(boundary ? "with a boundary" : "without a boundary");
        dlg->ShowModeless(1);
        dlg->ClearElements();
        if (boundary) {
            dlg->AddElement(&a, nullptr, nullptr, 0);
            dlg->AddElement(&b, &c, nullptr, 0);
        }
        dlg->ComputeArea();
        dlg->GetWidget()->grab(); // the paint lays the rows out
        const QRect client = dlg->GetWidget()->rect();
        // The last pixel row of the line above, at first the top edge of the dialog.
        int below = client.top();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            auto* value = qobject_cast<QLabel*>(dlg->GetDlgItem(values[i])->GetWidget());
            const QWidget* label = dlg->GetDlgItem(labels[i])->GetWidget();
            ASSERT_TRUE(value && label);
            EXPECT_EQ(value->text(), dlg->GetResultText(i));
            // A text passes in one of two ways: it fits the label's inner width on one line, or
            // the label wraps and is tall enough for the wrapped lines.
            const bool oneLine = value->fontMetrics().horizontalAdvance(value->text()) <= value->contentsRect().width();
            EXPECT_TRUE(oneLine || (value->wordWrap() && value->heightForWidth(value->width()) <= value->height()))
                << value->text().toStdString() << " in " << value->width() << " x " << value->height();
            EXPECT_TRUE(client.contains(value->geometry()));
            EXPECT_EQ(label->y(), value->y());
            EXPECT_GT(value->y(), below) << "overlaps the row above";
            // bottom() is the last row inside the rectangle, so the next value may start directly
            // under it but not on it.
            below = value->geometry().bottom();
        }
        dlg->OnCancel();
    }
}
