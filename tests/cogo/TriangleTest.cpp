// The triangle solver: every case against Python's math on the same
// formulas, the solutions that must be refused, and the dialog with its
// shared values, its result viewer and its schematic.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

#include "app/MainFrame.h"
#include "cogo/CogoFixture.h"
#include "cogo/TriangleDlg.h"
#include "cogo/TriangleSolver.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/TextDlg.h"

namespace {

// Runs a table of triangles through triangle::Solve and, as JSON over stdin and stdout, through a
// Python script with its own copy of the formulas, then compares the two value by value. The
// dialog tests type into an edit, send its kill-focus notice, press OK and capture the text of
// whichever modal window opens. The dialog keeps one set of values for its five cases, so later
// steps of a test build on what earlier steps typed.
constexpr double Deg = M_PI / 180.0;

struct Case
{
    const char* name;
    int mode;
    double a, b, c, A, B, C; // inputs; NOVALUE where not given (angles in degrees)
    int solutions;
};

// Tests also pick rows by position: 0 is 3-4-5 and 8 is the row with two solutions, so new rows
// belong at the end.
const Case Cases[] = {
    {"3-4-5", TriSSS, 3, 4, 5, NOVALUE, NOVALUE, NOVALUE, 1},
    {"sides 1 1 3", TriSSS, 1, 1, 3, NOVALUE, NOVALUE, NOVALUE, 0},
    {"sides 1 1 2 are flat", TriSSS, 1, 1, 2, NOVALUE, NOVALUE, NOVALUE, 0},
    {"angle side angle", TriASA, NOVALUE, NOVALUE, 10, 40, 60, NOVALUE, 1},
    {"angles of 180", TriASA, NOVALUE, NOVALUE, 10, 100, 80, NOVALUE, 0},
    {"angles over 180", TriAAS, 10, NOVALUE, NOVALUE, 120, 70, NOVALUE, 0},
    {"side angle angle", TriAAS, 10, NOVALUE, NOVALUE, 30, 45, NOVALUE, 1},
    {"side angle side", TriSAS, 7, 9, NOVALUE, NOVALUE, NOVALUE, 72, 1},
    {"two solutions", TriSSA, 10, 12, NOVALUE, 50, NOVALUE, NOVALUE, 2},
    {"second has no third angle", TriSSA, 12, 10, NOVALUE, 50, NOVALUE, NOVALUE, 1},
    {"b sin A above a", TriSSA, 5, 12, NOVALUE, 50, NOVALUE, NOVALUE, 0},
    {"missing input", TriSAS, 7, NOVALUE, NOVALUE, NOVALUE, NOVALUE, 72, 0},
};

TriangleValues Inputs(const Case& k)
{
    TriangleValues v;
    v.a = k.a;
    v.b = k.b;
    v.c = k.c;
    // NOVALUE has to pass through unscaled; multiplied by Deg it would no longer compare equal to
    // NOVALUE and would count as a given angle.
    v.A = k.A == NOVALUE ? NOVALUE : k.A * Deg;
    v.B = k.B == NOVALUE ? NOVALUE : k.B * Deg;
    v.C = k.C == NOVALUE ? NOVALUE : k.C * Deg;
    return v;
}

// The same formulas in Python's math, case by case: the six values and
// the area of each solution, or null where math refuses.
QJsonArray PythonSolutions()
{
    QJsonArray input;
    for (const Case& k : Cases) {
        const TriangleValues v = Inputs(k);
        input.append(QJsonArray{k.mode, v.a, v.b, v.c, v.A, v.B, v.C});
    }
    // The filter runs before heron, so the area is worked out only for accepted solutions. For
    // sides 1, 1, 2 the first angle is acos(1) = 0, which the filter drops; for 1, 1, 3 it is
    // acos(1.5), which raises ValueError and leaves no solution. In mode 4 the second solution
    // never counts without the first.
    const char* script = R"(
import json, math, sys
pi = 3.1415926535898
def ang(x, y, z): return math.acos((x*x + y*y - z*z) / (2*x*y))
def heron(a, b, c):
    s = (a + b + c) * 0.5
    return math.sqrt(s*(s-a)*(s-b)*(s-c))
out = []
for mode, a, b, c, A, B, C in json.load(sys.stdin):
    sols = []
    try:
        if mode == 0: A, B, C = ang(b, c, a), ang(a, c, b), ang(a, b, c); sols = [(a, b, c, A, B, C)]
        if mode == 1: C = pi - A - B; sols = [(c*math.sin(A)/math.sin(C), c*math.sin(B)/math.sin(C), c, A, B, C)]
        if mode == 2: C = pi - A - B; sols = [(a, a*math.sin(B)/math.sin(A), a*math.sin(C)/math.sin(A), A, B, C)]
        if mode == 3:
            c = math.sqrt(a*a + b*b - 2*a*b*math.cos(C)); sols = [(a, b, c, ang(b, c, a), ang(a, c, b), C)]
        if mode == 4:
            B = math.asin(math.sin(A) / a * b); C = pi - A - B
            B2 = pi - B; C2 = pi - A - B2
            sols = [(a, b, a*math.sin(C)/math.sin(A), A, B, C), (a, b, a*math.sin(C2)/math.sin(A), A, B2, C2)]
    except (ValueError, ZeroDivisionError):
        sols = []
    good = [list(s) + [heron(s[0], s[1], s[2])] for s in sols
            if min(s[3:]) > 4.85e-7 and abs(pi - sum(s[3:])) <= 4.85e-7]
    if mode == 4 and good and len(sols) == 2 and len(good) == 1 and good[0][4] != sols[0][4]: good = []
    out.append(good)
print(json.dumps(out))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script});
    // A failed start, a timeout or a non-zero exit gives an empty array, which the caller's size
    // check turns into a test failure.
    if (!py.waitForStarted(30000))
        return {};
    py.write(QJsonDocument(input).toJson());
    // json.load reads until the end of stdin, so without this close the script would wait for more
    // and the run would time out.
    py.closeWriteChannel();
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

} // namespace

TEST(TriangleSolver, EveryCaseAgreesWithPythonsMath)
{
    const QJsonArray expected = PythonSolutions();
    ASSERT_EQ(expected.size(), int(std::size(Cases))) << "python3 could not be run";
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        const Case& k = Cases[i];
        SCOPED_TRACE(k.name);
        TriangleValues v = Inputs(k);
        // Solve works in place: v carries the inputs in and the results out. It returns 1 for one
        // solution and for two; only v.solutions tells them apart.
        const int valid = triangle::Solve(k.mode, v);
        EXPECT_EQ(valid, k.solutions > 0 ? 1 : 0);
        EXPECT_EQ(v.solutions, k.solutions);
        const QJsonArray sols = expected[i].toArray();
        // This must stop the test on a mismatch, because the loop below indexes sols up to
        // k.solutions.
        ASSERT_EQ(sols.size(), k.solutions) << "Python's count";
        for (int s = 0; s < k.solutions; ++s) {
            const QJsonArray e = sols[s].toArray();
            // The order a, b, c, A, B, C, area is that of the script's lists. A second solution is
            // read from the fields ending in 2.
            const double got[7] = {s ? v.a2 : v.a, s ? v.b2 : v.b, s ? v.c2 : v.c, s ? v.A2 : v.A,
                                   s ? v.B2 : v.B, s ? v.C2 : v.C, s ? v.area2 : v.area};
            // The tolerance is relative above 1 and absolute below: a value of 9 may be off by
            // 9e-12, one of 0.5 by 1e-12.
            for (int j = 0; j < 7; ++j)
                EXPECT_NEAR(got[j], e[j].toDouble(), 1e-12 * std::max(1.0, std::fabs(e[j].toDouble())))
                    << "solution " << s << " value " << j;
        }
    }
    // The named results.
    TriangleValues v = Inputs(Cases[0]);
    ASSERT_EQ(triangle::Solve(TriSSS, v), 1);
    EXPECT_NEAR(v.A / Deg, 36.87, 0.005);
    EXPECT_NEAR(v.B / Deg, 53.13, 0.005);
    EXPECT_NEAR(v.C / Deg, 90.0, 1e-9);
    EXPECT_NEAR(v.area, 6.0, 1e-12);
    // Here sin B = 12 sin 50 / 10 = 0.919, so B is 66.8 or 113.2 degrees. Both leave a positive
    // third angle, 63.2 or 16.8.
    v = Inputs(Cases[8]);
    ASSERT_EQ(triangle::Solve(TriSSA, v), 1);
    EXPECT_NEAR(v.B / Deg, 66.8, 0.05);
    EXPECT_NEAR(v.B2 / Deg, 113.2, 0.05);
}

TEST(TriangleSolver, InputsOutsideTheirRangeBecomeNoValue)
{
    EXPECT_EQ(triangle::CheckLength(0.0), NOVALUE);
    EXPECT_EQ(triangle::CheckLength(-1.0), NOVALUE);
    EXPECT_EQ(triangle::CheckLength(2.5), 2.5);
    EXPECT_EQ(triangle::CheckAngle(0.0), NOVALUE);
    // The upper bound is exclusive, whether the half turn is given as the solver's Pi or as M_PI.
    EXPECT_EQ(triangle::CheckAngle(triangle::Pi), NOVALUE);
    EXPECT_EQ(triangle::CheckAngle(M_PI), NOVALUE);
    EXPECT_EQ(triangle::CheckAngle(1.0), 1.0);
}

// Fixture for the dialog tests. The dialog comes from app and is not deleted here.
class TriangleApp : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        dlg = app->GetTriangleDlg();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(app->GetTriangleDlg(), dlg) << "made once";
    }
    // Types into the edit and leaves it, as the user does.
    void Type(int edit, const QString& text)
    {
        static const UINT ids[3] = {CTriangleDlg::IdEdit1, CTriangleDlg::IdEdit2, CTriangleDlg::IdEdit3};
        dlg->Edit(edit).SetWindowText(text);
        // Setting the text moves no focus, so the notice is sent by hand: control id in the low
        // word, notice code in the high word.
        dlg->WindowProc(WM_COMMAND, MAKELONG(WORD(ids[edit]), EN_KILLFOCUS), 0);
    }
    void Choose(int mode) { dlgtest::ChooseInList(*dlg, dlg->CaseList(), CTriangleDlg::IdCase, mode); }
    // The text the result viewer shows, or the notice's.
    QString Solve(bool* viewer)
    {
        QString shown;
        *viewer = false;
        // Queued before OnOK, because the window is answered from inside that call. The lambda
        // holds references to shown and viewer, so it has to run before Solve returns. If nothing
        // opens, shown stays empty.
        ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
            if (auto* t = dynamic_cast<CTextDlg*>(d)) {
                *viewer = true;
                shown = t->TextEdit().GetWindowText();
            } else {
                shown = text;
            }
            return IDCANCEL;
        });
        dlg->OnOK();
        return shown;
    }
    CTriangleDlg* dlg = nullptr;
};

TEST_F(TriangleApp, SolvesTheThreeSidesAndSharesValuesBetweenCases)
{
    dlg->ShowModeless(1);
    EXPECT_EQ(dlg->GetCase(), 0);
    EXPECT_EQ(dlgtest::ComboData(dlg->CaseList()), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dlg->Caption(0).GetWindowText(), CLoadStr(26197));
    Type(0, "3");
    Type(1, "4");
    Type(2, "5");
    bool viewer = false;
    const QString text = Solve(&viewer);
    EXPECT_TRUE(viewer);
    auto angle = [&](double r) { return Units()->FormatAngle(r, 0, UA_Radian, 0, -1); };
    EXPECT_TRUE(text.contains(CLoadStr(26219) + angle(std::atan2(3.0, 4.0)))) << text.toStdString();
    EXPECT_TRUE(text.contains(CLoadStr(26223) + angle(M_PI / 2))) << text.toStdString();
    // The line end keeps the match from accepting a longer number that merely starts with the same
    // digits.
    EXPECT_TRUE(text.contains(CLoadStr(26213) + Length(3.0) + "\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(CLoadStr(26225) + Units()->FormatArea(6.0, Units()->GetUnitAreaCalc(), 0)))
        << text.toStdString();
    // This string opens the text for two solutions, so it must be absent when there is one.
    EXPECT_FALSE(text.contains(CLoadStr(26212).trimmed()));
    EXPECT_TRUE(dlg->IsWindowVisible()) << "the dialog stays";

    // Side a typed in case 0 shows again in cases 2, 3 and 4.
    for (const int mode : {2, 3, 4}) {
        Choose(mode);
        EXPECT_EQ(dlg->GetCase(), mode);
        EXPECT_EQ(dlg->Edit(0).GetWindowText(), Length(3.0)) << mode;
    }
    // Case 4 now shows a, b and A; an angle of 180 degrees or a side of 0 is no value.
    Type(2, "180");
    // The refused entry replaces any earlier value, and the edit is emptied to match.
    EXPECT_EQ(dlg->Values().A, NOVALUE);
    EXPECT_EQ(dlg->Edit(2).GetWindowText(), "");
    Type(1, "0");
    EXPECT_EQ(dlg->Values().b, NOVALUE);
    Type(1, "12");
    Type(0, "10");
    Type(2, "50");
    EXPECT_NEAR(dlg->Values().A, 50 * Deg, 1e-9);
    const QString two = Solve(&viewer);
    EXPECT_TRUE(viewer);
    EXPECT_TRUE(two.startsWith(CLoadStr(26212))) << two.toStdString();
    EXPECT_TRUE(two.contains(CLoadStr(26226))) << two.toStdString();
    // Solving writes its results back into the dialog's shared values.
    EXPECT_NEAR(dlg->Values().B2 / Deg, 113.2, 0.05);

    // b sin A above a: the notice.
    Type(1, "15");
    // A is still 50 degrees from above, so b sin A = 15 * 0.766 = 11.5, longer than side a of 5,
    // and no triangle closes.
    Type(0, "5");
    EXPECT_EQ(Solve(&viewer), CLoadStr(26240));
    EXPECT_FALSE(viewer);

    // Cancel hides it and keeps the case and values for the next show.
    dlg->OnCancel();
    EXPECT_FALSE(dlg->IsWindowVisible());
    dlg->ShowModeless(1);
    EXPECT_EQ(dlg->GetCase(), 4);
    // The refused solve left the typed side in place.
    EXPECT_EQ(dlg->Edit(0).GetWindowText(), Length(5.0));
}

TEST_F(TriangleApp, TwoAnglesOfAHalfTurnAndFlatSidesGiveTheNotice)
{
    dlg->ShowModeless(1);
    Type(0, "1");
    Type(1, "1");
    Type(2, "3");
    bool viewer = true;
    EXPECT_EQ(Solve(&viewer), CLoadStr(26240));
    Choose(1); // A, c, B
    // Side c is not typed again, since the cases share values. The angles 100 and 80 already add
    // up to 180 and leave nothing for C.
    Type(0, "100");
    Type(2, "80");
    EXPECT_EQ(Solve(&viewer), CLoadStr(26240));
    EXPECT_FALSE(viewer);
    dlg->OnCancel();
}

TEST_F(TriangleApp, TheSchematicMarksTheInputsInRedAt640x480)
{
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    dlg->ShowModeless(1);
    Choose(3); // a, C, b
    Type(0, "7");
    Type(2, "9");
    // The condition is never true, so this pumps events for the whole interval and lets the
    // schematic paint before the picture is taken.
    qvtest::PumpUntil([] { return false; }, 100);
    const QImage img = dlgtest::Shoot(dlg, "triangle-640x480");
    CPoint A, B, C;
    // The vertices are used directly as pixel positions in the picture of the dialog.
    dlg->SchematicVertices(&A, &B, &C);
    // Judges a side by the single pixel at its midpoint, with limits loose enough to accept shades
    // near pure red.
    auto red = [&](CPoint p, CPoint q) {
        const QColor c = img.pixelColor((p.x + q.x) / 2 + (q.x > p.x ? 8 : -8) * 0, (p.y + q.y) / 2);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    // Side a (B-C) and side b (C-A) are inputs; side c (A-B) is not.
    EXPECT_TRUE(red(B, C));
    EXPECT_TRUE(red(C, A) || red(CPoint(C.x - 20, C.y), CPoint(A.x + 20, A.y)));
    EXPECT_FALSE(red(A, B));
    EXPECT_TRUE(dlgtest::LayoutFaults(dlg).isEmpty()) << dlgtest::LayoutFaults(dlg).join(", ").toStdString();
    dlg->OnCancel();
}
