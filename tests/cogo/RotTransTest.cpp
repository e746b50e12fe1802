// The point find dialog and the rotate/translate/scale page with its run
// and undo, in the running program: criteria, grid selection and stake
// orders, the run against PROJ's cct, the raw notes and "AP" lines, the
// all-or-nothing run, and the undo shared with the match dialog.
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cmath>

#include "cogo/CogoFixture.h"
#include "cogo/FindDlg.h"
#include "cogo/PageRotTrans.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "design/CgPointsQV.h"
#include "design/StakingListQV.h"
#include "job/TDSRaw.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/points/db/JobPoint.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/GridCell.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The run's result by PROJ's cct: rotation (clockwise, degrees) about a
// centre, a translation, a scale about a centre, each an affine step.
// Empty when cct cannot be run.
QList<Pnt> ByCct(const QList<Pnt>& in, const Pnt& rc, double angle, double dx, double dy, double dz,
                 const Pnt& sc, double scale)
{
    const double a = angle * M_PI / 180.0;
    auto g = [](double v) { return QString::number(v, 'g', 17); };
    const QStringList pipeline = {
        "+proj=pipeline",
        "+step", "+proj=affine", "+xoff=" + g(-rc.GetX()), "+yoff=" + g(-rc.GetY()),
        "+step", "+proj=affine", "+s11=" + g(std::cos(a)), "+s12=" + g(std::sin(a)), "+s21=" + g(-std::sin(a)),
        "+s22=" + g(std::cos(a)),
        "+step", "+proj=affine", "+xoff=" + g(rc.GetX()), "+yoff=" + g(rc.GetY()),
        "+step", "+proj=affine", "+xoff=" + g(dx), "+yoff=" + g(dy), "+zoff=" + g(dz),
        "+step", "+proj=affine", "+xoff=" + g(-sc.GetX()), "+yoff=" + g(-sc.GetY()),
        "+step", "+proj=affine", "+s11=" + g(scale), "+s22=" + g(scale),
        "+step", "+proj=affine", "+xoff=" + g(sc.GetX()), "+yoff=" + g(sc.GetY()),
    };
    QProcess cct;
    cct.start("cct", QStringList{"-d", "12"} + pipeline);
    if (!cct.waitForStarted(30000))
        return {};
    for (const Pnt& p : in)
        cct.write(QString("%1 %2 %3\n").arg(g(p.GetX()), g(p.GetY()), g(p.GetZ())).toUtf8());
    cct.closeWriteChannel();
    if (!cct.waitForFinished(30000) || cct.exitCode() != 0)
        return {};
    QList<Pnt> out;
    const QStringList lines = QString::fromUtf8(cct.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size() && i < in.size(); ++i) {
        const QStringList f = lines[i].simplified().split(' ');
        out << Pnt(in[i].GetIdTxt(), f.value(0).toDouble(), f.value(1).toDouble(), f.value(2).toDouble());
    }
    return out;
}

class RotTrans : public CogoApp
{
protected:
    void SetUp() override
    {
        CogoApp::SetUp();
        if (HasFatalFailure())
            return;
        page = app->GetRotTransPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        ModalScript::Clear();
        CogoApp::TearDown();
    }
    Pnt Stored(const QString& id)
    {
        Pnt p;
        EXPECT_EQ(doc->GetPoints()->LookupPnt(p, id), 1) << id.toStdString();
        return p;
    }
    JobPoint* Job(const QString& id) { return dynamic_cast<JobPoint*>(doc->GetPoints()->FindPoint(id)); }
    // The next modal run is the id-range question, answered with the range.
    void QueueRange(const QString& range)
    {
        ModalScript::QueueAnswer([range](CDialog* d, const QString&) {
            static_cast<CPrompt*>(d)->Entry().SetWindowText(range);
            return IDOK;
        });
    }
    QByteArray Raw() { return ReadAll(doc->GetProjectFolder() + "Site1.raw"); }
    // Confirms from the menu (no grid) with the range; the texts shown go
    // to told.
    void Confirm(const QString& range, QStringList& told, int messages = 1)
    {
        QueueRange(range);
        QueueTold(told, messages);
        page->OnOK();
    }
    CPageRotTrans* page = nullptr;
};

} // namespace

// The criteria as one table: each row sets some texts and names the points
// of the job that match.
TEST_F(RotTrans, FindCriteriaSelectExactlyTheMatchingPoints)
{
    Point("1", 100, 100, 10)->setCode("KERB");
    Point("2", 103, 104, 11)->setCode("kerb top");
    Point("3", 103.0005, 104.0005, 12)->setCode("TREE");
    Point("4", 200, 200, 13)->setCode("Kerb");
    Point("10", 150, 150)->setCode("FENCE");
    CFindDlg* find = app->GetFindDlg();
    ASSERT_NE(find, nullptr);
    struct Case
    {
        const char* what;
        std::function<void(FindCriteria&)> set;
        QStringList found;
        QString error;
    };
    // Display positions follow the job's order; set the window through the
    // positions that show northing and easting.
    CSurveyUtility* u = Units();
    auto posOf = [u](int axis) {
        for (int p = 0; p < 3; ++p)
            if (u->AxisAt(p) == axis)
                return p;
        return -1;
    };
    const int posN = posOf(0), posE = posOf(1);
    ASSERT_GE(posN, 0);
    ASSERT_GE(posE, 0);
    const std::vector<Case> cases = {
        {"range", [](FindCriteria& c) { c.range = "1-3"; c.rangeChosen = 1; }, {"1", "2", "3"}, {}},
        {"range not chosen", [](FindCriteria& c) { c.range = "1-3"; c.allChosen = 1; }, {"1", "10", "2", "3", "4"}, {}},
        // Point 2 lies exactly 5 from 1; point 3 0.0007 beyond.
        {"near at the distance", [](FindCriteria& c) { c.nearPoint = "1"; c.distance = "5"; c.nearChosen = 1; },
         {"1", "2", "3"}, {}},
        {"near 0.002 short", [](FindCriteria& c) { c.nearPoint = "1"; c.distance = "4.998"; c.nearChosen = 1; },
         {"1"}, {}},
        {"near unknown point", [](FindCriteria& c) { c.nearPoint = "99"; c.distance = "5"; c.nearChosen = 1; }, {},
         CLoadStr(15509)},
        {"near distance 0.001", [](FindCriteria& c) { c.nearPoint = "1"; c.distance = "0.001"; c.nearChosen = 1; },
         {}, CLoadStr(15508)},
        {"window with a point on its limit",
         [=](FindCriteria& c) {
             c.allChosen = 1;
             c.coordMin[posN] = "104";
             c.coordMax[posN] = "200";
             c.coordMin[posE] = "100";
             c.coordMax[posE] = "150";
         },
         {"10", "2", "3"}, {}},
        {"one limit only is no test", [=](FindCriteria& c) { c.allChosen = 1; c.coordMin[posN] = "150"; },
         {"1", "10", "2", "3", "4"}, {}},
        {"code contains, any case", [](FindCriteria& c) { c.allChosen = 1; c.code = "kerb"; }, {"1", "2", "4"}, {}},
        {"code contains, match case", [](FindCriteria& c) { c.allChosen = 1; c.code = "kerb"; c.matchCase = 1; },
         {"2"}, {}},
        {"code equals", [](FindCriteria& c) { c.allChosen = 1; c.code = "KERB"; c.wholeCode = 1; }, {"1", "4"}, {}},
        {"code equals, match case",
         [](FindCriteria& c) { c.allChosen = 1; c.code = "KERB"; c.wholeCode = 1; c.matchCase = 1; }, {"1"}, {}},
    };
    for (const Case& c : cases) {
        find->Criteria() = FindCriteria();
        c.set(find->Criteria());
        find->ReadWindow();
        QStringList found;
        QString error;
        for (const char* id : {"1", "10", "2", "3", "4"})
            if (find->MatchesPoint(*doc->GetPoints()->FindPoint(id), &error) && error.isEmpty())
                found << id;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// Mode 1 through the point browser's Find: the matching rows are selected,
// the others cleared, and the count is told; the next opening asks to clear.
TEST_F(RotTrans, BrowserFindSelectsTheFoundRows)
{
    for (int i = 1; i <= 5; ++i)
        Point(QString::number(i), 100.0 * i, 50.0);
    CWnd host;
    host.Create(nullptr, CRect(0, 0, 320, 240));
    CGridCtrl grid;
    grid.Create(&host, CRect(0, 0, 300, 200), 1150);
    doc->GetPoints()->GetPointGroup()->AttachPointGrid(&grid, 0, 0);
    ASSERT_EQ(grid.GetRowCount(), 6);
    grid.SetItemState(1, 1, GVIS_SELECTED);
    ASSERT_TRUE(pointDBServices().findInGrid);
    QStringList told;
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* f = static_cast<CFindDlg*>(d);
        f->RangeField().SetWindowText("2,4-5");
        return IDOK;
    });
    QueueTold(told, 1);
    EXPECT_EQ(pointDBServices().findInGrid(&grid), IDOK);
    EXPECT_EQ(told, QStringList{CLoadStr(28986).arg(3)});
    QList<int> selected;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.IsCellSelected(r, 1))
            selected << r;
    EXPECT_EQ(selected, QList<int>({2, 4, 5}));
    EXPECT_EQ(app->GetFindDlg()->GetAskToClear(), 1);
    // The next opening asks to clear; yes empties the range, and a search
    // with nothing chosen by range finds every point.
    told.clear();
    QueueTold(told, 1); // the question, answered 0 (no)
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(pointDBServices().findInGrid(&grid), IDCANCEL);
    EXPECT_EQ(told, QStringList{CLoadStr(28985)});
    EXPECT_EQ(app->GetFindDlg()->Criteria().range, "2,4-5") << "no keeps the criteria";
    // Yes, the question's left button, ends it with OK: the range goes from
    // the criteria and from its field.
    told.clear();
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told << text;
        return IDOK;
    });
    QString shownRange = QStringLiteral("unread");
    ModalScript::QueueAnswer([&shownRange](CDialog* d, const QString&) {
        shownRange = static_cast<CFindDlg*>(d)->RangeField().GetWindowText();
        return IDCANCEL;
    });
    EXPECT_EQ(pointDBServices().findInGrid(&grid), IDCANCEL);
    EXPECT_EQ(told, QStringList{CLoadStr(28985)});
    EXPECT_EQ(shownRange, QString());
    EXPECT_EQ(app->GetFindDlg()->Criteria().range, QString()) << "yes clears the criteria";
    grid.DestroyWindow();
    host.DestroyWindow();
}

// Mode 2 through the staking list: matching points without a stake order
// are added in order, listed points keep theirs, roles 3 and 8 stay.
TEST_F(RotTrans, StakeListFindAddsThePointsInOrder)
{
    for (int i = 1; i <= 4; ++i)
        Point(QString::number(i), 100.0 * i, 50.0);
    Job("1")->SetStakeOrder(7);
    Job("3")->setRoleValue(3);
    Job("4")->setRoleValue(8);
    StakingListQV& list = *doc->GetStakingList();
    CWnd host;
    host.Create(nullptr, CRect(0, 0, 320, 240));
    CGridCtrl grid;
    grid.Create(&host, CRect(0, 0, 300, 200), 1150);
    list.FillGrid(&grid);
    QStringList told;
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* f = static_cast<CFindDlg*>(d);
        f->ChooseCriterion(0);
        f->RangeField().SetWindowText("1-4");
        return IDOK;
    });
    QueueTold(told, 1);
    int path = -1;
    EXPECT_EQ(list.AddFromFindDialog(&grid, &path), 1);
    EXPECT_EQ(path, 0);
    EXPECT_EQ(told, QStringList{CLoadStr(28986).arg(3)});
    EXPECT_EQ(Job("1")->GetStakeOrder(), 7) << "a listed point is never renumbered";
    const long first = Job("2")->GetStakeOrder();
    EXPECT_GT(first, 0);
    EXPECT_EQ(Job("3")->GetStakeOrder(), first + 1);
    EXPECT_EQ(Job("4")->GetStakeOrder(), first + 2);
    EXPECT_EQ(Job("2")->getRoleValue(), 2);
    EXPECT_EQ(Job("3")->getRoleValue(), 3);
    EXPECT_EQ(Job("4")->getRoleValue(), 8);
    // All chosen: the dialog closes at once with the flag, nothing numbered.
    Point("5", 600, 50);
    ModalScript::QueueAnswer(0); // the clear question: no
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        static_cast<CFindDlg*>(d)->ChooseCriterion(2);
        return IDOK;
    });
    path = 0;
    EXPECT_EQ(list.AddFromFindDialog(&grid, &path), 1);
    EXPECT_EQ(path, 1);
    EXPECT_EQ(Job("5")->GetStakeOrder(), 0);
    grid.DestroyWindow();
    host.DestroyWindow();
}

// The run against cct on the same coordinates: rotation about a centre,
// a translation by points plus typed offsets, a scale about a centre; the
// points outside the range stay, and every point has its "AP" line.
TEST_F(RotTrans, RunAgreesWithCct)
{
    if (QStandardPaths::findExecutable("cct").isEmpty())
        GTEST_SKIP() << "cct of PROJ is not installed";
    QList<Pnt> before;
    for (int i = 1; i <= 6; ++i) {
        const Pnt p(QString::number(i), 1000.0 + 37.25 * i, 2000.0 - 11.5 * i * i, 10.0 + i);
        Point(p.GetIdTxt(), p.GetX(), p.GetY(), p.GetZ());
        before << p;
    }
    Point("RC", 1010, 1990, 5);
    Point("F", 500, 500, 1);
    Point("T", 512.5, 495.25, 3);
    Point("SC", 1100, 1900, 0);
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "RC");
    page->EnterField(CPageRotTrans::FAngle, Angle(33.3333));
    page->EnterField(CPageRotTrans::FFrom, "F");
    page->EnterField(CPageRotTrans::FTo, "T");
    for (int pos = 0; pos < 3; ++pos) {
        const int axis = Units()->AxisAt(pos);
        const double v = axis == 0 ? 0.75 : axis == 1 ? -1.5 : 0.25;
        page->EnterField(pos == 0 ? CPageRotTrans::FOffset0 : pos == 1 ? CPageRotTrans::FOffset1
                                                                          : CPageRotTrans::FOffset2,
                         Length(v));
    }
    page->EnterField(CPageRotTrans::FScaleCentre, "SC");
    page->EnterField(CPageRotTrans::FScale, "1.0025");
    ASSERT_DOUBLE_EQ(page->GetOffsetEast(), -1.5);
    ASSERT_DOUBLE_EQ(page->GetOffsetNorth(), 0.75);
    QStringList told;
    QueueRange("1-6");
    QueueTold(told, 1);
    page->OnOK();
    ASSERT_EQ(told, QStringList{CLoadStr(23433).replace("%d", "6")});
    const double angle = page->GetRotationAngle();
    const QList<Pnt> expected = ByCct(before, Stored("RC"), angle, 12.5 - 1.5, -4.75 + 0.75, 0.25, Stored("SC"),
                                      1.0025);
    ASSERT_EQ(expected.size(), before.size()) << "cct could not be run";
    const QByteArray raw = Raw();
    for (const Pnt& want : expected) {
        const Pnt got = Stored(want.GetIdTxt());
        EXPECT_NEAR(got.GetX(), want.GetX(), 1e-9) << got.GetIdTxt().toStdString();
        EXPECT_NEAR(got.GetY(), want.GetY(), 1e-9) << got.GetIdTxt().toStdString();
        EXPECT_NEAR(got.GetZ(), want.GetZ(), 1e-9) << got.GetIdTxt().toStdString();
        EXPECT_TRUE(raw.contains(QString::asprintf("AP,PN%s,N %.4f,E %.4f,EL%.4f,", qPrintable(got.GetIdTxt()),
                                                   got.GetY(), got.GetX(), got.GetZ())
                                     .toUtf8()))
            << got.GetIdTxt().toStdString();
    }
    EXPECT_EQ(Stored("RC").GetX(), 1010) << "outside the range";
    // The notes, in order.
    const QByteArray notes = "--" + CLoadStr(23506).toUtf8() + "\n--" + CLoadStr(23420).toUtf8() + "RC\n--"
                             + CLoadStr(23421).toUtf8() + Angle(33.3333).toUtf8() + "\n--" + CLoadStr(23424).toUtf8()
                             + "F\n--" + CLoadStr(23425).toUtf8() + "T\n";
    EXPECT_TRUE(raw.contains(notes)) << raw.constData();
    EXPECT_TRUE(raw.contains("--" + CLoadStr(23431).toUtf8() + "SC\n--" + CLoadStr(23432).toUtf8() + "1.002500\n"))
        << raw.constData();
    EXPECT_EQ(page->GetUndoCount(), 6);
}

// Parameters under the thresholds do nothing: no note, no message, no undo.
TEST_F(RotTrans, ParametersWithoutEffectLeaveNoTrace)
{
    Point("1", 100, 100, 1);
    Point("C", 0, 0, 0);
    Units()->SetUnitAng(UA_DecDeg, 0);
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "C");
    page->EnterField(CPageRotTrans::FAngle, "0.000005");
    ASSERT_DOUBLE_EQ(page->GetRotationAngle(), 0.000005);
    page->EnterField(CPageRotTrans::FScaleCentre, "C");
    page->EnterField(CPageRotTrans::FScale, "1.000000005");
    // 1.000000005 is shown with six decimals, and so read back as 1.
    EXPECT_EQ(page->GetText(CPageRotTrans::FScale), "1.000000");
    const QByteArray raw = Raw();
    QueueRange("1");
    ModalScript::SetStrict([](const QString& what) {
        ADD_FAILURE() << "asked: " << what.toStdString();
        return 0;
    });
    page->OnOK();
    ModalScript::SetStrict(nullptr);
    EXPECT_EQ(Raw(), raw);
    EXPECT_EQ(page->CanUndo(), 0);
    EXPECT_EQ(Stored("1").GetX(), 100);
}

// A scale that cannot be read, or is not above 0, is refused and kept.
TEST_F(RotTrans, BadScaleIsRefusedAndKept)
{
    page->EnterField(CPageRotTrans::FScale, "2");
    for (const char* text : {"abc", "0", "-3", ""}) {
        QStringList told;
        QueueTold(told, 1);
        page->EnterField(CPageRotTrans::FScale, text);
        EXPECT_EQ(told, QStringList{CLoadStr(92317)}) << text;
        EXPECT_EQ(page->GetScaleFactor(), 2.0) << text;
        EXPECT_EQ(page->GetText(CPageRotTrans::FScale), "2.000000") << text;
    }
}

// Two directions: the angle turns the from direction onto the to direction
// (difazm); a point at the rotation centre stays.
TEST_F(RotTrans, TwoDirectionsTurnTheFromDirectionOntoTheTo)
{
    Point("C", 1000, 1000, 5);
    Point("P", 1000, 1100, 7); // due north of C
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "C");
    page->SetRotationMethod(1);
    page->EnterField(CPageRotTrans::FFromDir, Direction(0));
    page->EnterField(CPageRotTrans::FToDir, Direction(90));
    QStringList told;
    Confirm("C,P", told);
    EXPECT_DOUBLE_EQ(page->GetRotationAngle(), difazm(90, 0));
    const Pnt p = Stored("P");
    EXPECT_NEAR(p.GetX(), 1100, 1e-9);
    EXPECT_NEAR(p.GetY(), 1000, 1e-9);
    EXPECT_EQ(p.GetZ(), 7) << "the elevation stays";
    EXPECT_EQ(Stored("C").GetX(), 1000);
    EXPECT_EQ(told, QStringList{CLoadStr(23433).replace("%d", "2")});
}

// A centre among the chosen points enters the later passes where the
// earlier ones put it.
TEST_F(RotTrans, CentreAmongThePointsIsRefreshedBeforeItsPass)
{
    Point("S", 0, 0, 0);
    Point("P", 10, 0, 0);
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FOffset0, Length(0));
    for (int pos = 0; pos < 3; ++pos)
        if (Units()->AxisAt(pos) == 1)
            page->EnterField(pos == 0 ? CPageRotTrans::FOffset0 : pos == 1 ? CPageRotTrans::FOffset1
                                                                              : CPageRotTrans::FOffset2,
                             Length(100));
    page->EnterField(CPageRotTrans::FScaleCentre, "S");
    page->EnterField(CPageRotTrans::FScale, "2");
    QStringList told;
    Confirm("S,P", told);
    // Both moved 100 east first; P then scales about S where S now is.
    EXPECT_NEAR(Stored("S").GetX(), 100, 1e-9);
    EXPECT_NEAR(Stored("P").GetX(), 120, 1e-9);
}

// Undo puts coordinates and attributes back, writes an "AP" line per point,
// and a second undo finds nothing.
TEST_F(RotTrans, UndoRestoresCoordinatesAndAttributes)
{
    Point("1", 100, 100, 1);
    Point("2", 200, 100, 2);
    Point("C", 0, 0, 0);
    for (const char* id : {"1", "2"}) {
        JobPoint* p = Job(id);
        p->setRoleValue(5);
        p->SetDtmAttribute(2);
        p->SetGeometry(3);
        doc->GetPoints()->GetPointGroup()->UpdatePoint(p);
    }
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "C");
    page->EnterField(CPageRotTrans::FAngle, Angle(90));
    QStringList told;
    Confirm("1-2", told);
    ASSERT_NEAR(Stored("1").GetY(), -100, 1e-9);
    ASSERT_EQ(page->CanUndo(), 1);
    told.clear();
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    QueueTold(told, 1);
    EXPECT_EQ(page->Undo(), 1);
    EXPECT_EQ(told, QStringList{CLoadStr(23505).replace("%d", "2")});
    for (const char* id : {"1", "2"}) {
        JobPoint* p = Job(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getRoleValue(), 5) << id;
        EXPECT_EQ(p->GetDtmAttribute(), 2) << id;
        EXPECT_EQ(p->GetGeometry(), 3) << id;
    }
    EXPECT_NEAR(Stored("1").GetX(), 100, 1e-9);
    EXPECT_NEAR(Stored("1").GetY(), 100, 1e-9);
    const QByteArray raw = Raw();
    EXPECT_TRUE(raw.contains("--" + CLoadStr(23449).toUtf8() + "\nAP,PN1,N 100.0000,E 100.0000,EL1.0000,"))
        << raw.constData();
    told.clear();
    QueueTold(told, 1);
    EXPECT_EQ(page->Undo(), 0);
    EXPECT_EQ(told, QStringList{CLoadStr(23450)});
}

// The match dialog fills the same undo list through its services, so the
// menu's undo entry puts its points back too.
TEST_F(RotTrans, MatchDialogPointsAreUndoneThroughThePage)
{
    Point("1", 100, 100, 1);
    const auto& services = transformDlgServices();
    ASSERT_TRUE(services.clearUndoList);
    ASSERT_TRUE(services.saveUndoPoint);
    ASSERT_TRUE(services.storeMovedPoint);
    services.clearUndoList();
    const Pnt before = Stored("1");
    services.saveUndoPoint(before);
    Pnt moved = before;
    moved.SetX(150);
    ASSERT_EQ(services.storeMovedPoint(moved), 1);
    ASSERT_EQ(page->CanUndo(), 1);
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    ModalScript::QueueAnswer(0);
    EXPECT_EQ(page->Undo(), 1);
    EXPECT_EQ(Stored("1").GetX(), 100);
}

// The find dialog and the page made once; both deleted with the program.
TEST_F(RotTrans, ToolDialogsAreMadeOnceAndDeletedWithTheProgram)
{
    EXPECT_EQ(app->GetRotTransPage(), page);
    CFindDlg* find = app->GetFindDlg();
    EXPECT_EQ(app->GetFindDlg(), find);
    CQuorvexApp::DeletionLog().clear();
    app->ShutDown();
    app->ExitInstance();
    app.reset();
    const QStringList log = CQuorvexApp::DeletionLog();
    const int rot = int(log.indexOf("rotate-translate page"));
    const int find_ = int(log.indexOf("find dialog"));
    EXPECT_GE(rot, 0);
    EXPECT_GT(find_, rot);
}

// The exit routine takes the tool dialogs kept between uses down in its own
// order, the automap library after the area and triangle dialogs.
TEST_F(RotTrans, TheExitRoutineDeletesTheKeptDialogsInItsOrder)
{
    ASSERT_NE(app->GetAreaCalcDlg(), nullptr);
    ASSERT_NE(app->GetTriangleDlg(), nullptr);
    ModalScript::QueueAnswer(IDCANCEL); // the automap library, left at once
    QString code = QStringLiteral("TREE");
    EXPECT_EQ(app->TranslateAutomapCode(code), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    app->GetFindDlg();
    CQuorvexApp::DeletionLog().clear();
    app->ShutDown();
    app->ExitInstance();
    app.reset();
    const QStringList log = CQuorvexApp::DeletionLog();
    const QStringList order = {"rotate-translate page", "area calculation", "triangle", "automap library",
                               "find dialog"};
    int previous = -1;
    for (const QString& name : order) {
        const int at = int(log.indexOf(name));
        EXPECT_GT(at, previous) << name.toStdString();
        previous = at;
    }
    EXPECT_EQ(log.count("automap library"), 1);
}

// A store the system refuses part way makes the run undo itself: every point
// ends where it began, those already moved get their "AP" lines back, and
// the message names the point that failed.
TEST_F(RotTrans, RefusedStorePutsTheRunBack)
{
    QStringList storeMessages;
    CgPointsQV::SetMessageSink([&](const QString& t, const QString& m) { storeMessages << t + ": " + m; });
    Point("C", 0, 0, 0);
    for (int i = 1; i <= 3; ++i)
        Point(QString::number(i), 10.0 * i, 10, i);
    // Enough records that the raw file stays well under the limit.
    for (int i = 0; i < 40; ++i)
        Point(QString("Z%1").arg(i, 2, 10, QChar('0')), 500.0 + i, 500);
    const QString dbf = doc->GetProjectFolder() + "Site1.dbf";
    const qint64 before = QFile(dbf).size();
    Point("4", 40, 10, 4);
    const qint64 size = QFile(dbf).size();
    const qint64 record = size - before;
    ASSERT_GT(record, 0);
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "C");
    page->EnterField(CPageRotTrans::FAngle, Angle(90));
    QStringList told;
    {
        // Point 4's record, the last, lies beyond what may be written.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size - 1 - record));
        ASSERT_TRUE(limit.active());
        Confirm("1-4", told);
    }
    CgPointsQV::SetMessageSink(nullptr);
    EXPECT_EQ(told, QStringList{CLoadStr(92318).arg("4")});
    EXPECT_FALSE(storeMessages.isEmpty());
    for (int i = 1; i <= 4; ++i) {
        const Pnt p = Stored(QString::number(i));
        EXPECT_NEAR(p.GetX(), 10.0 * i, 1e-9) << i;
        EXPECT_NEAR(p.GetY(), 10, 1e-9) << i;
    }
    const QByteArray raw = Raw();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(raw.contains(QString::asprintf("AP,PN%d,N 10.0000,E %.4f,EL%d.0000,", i, 10.0 * i, i).toUtf8()))
            << i << raw.constData();
    EXPECT_EQ(page->CanUndo(), 0) << "nothing of the run is left to undo";
    // The database holds the old places too.
    ASSERT_TRUE(doc->GetPoints()->GetPointGroup()->LoadFromDatabase());
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(Stored(QString::number(i)).GetX(), 10.0 * i, 1e-9) << "reloaded " << i;
}

// While an undo runs, its progress lets messages through: a run or a second
// undo that comes in then is refused, and the project stays open.
TEST_F(RotTrans, NothingStartsWhileAnUndoRuns)
{
    Point("1", 100, 100, 1);
    Point("C", 0, 0, 0);
    page->Restart(nullptr);
    page->EnterField(CPageRotTrans::FRotCentre, "C");
    page->EnterField(CPageRotTrans::FAngle, Angle(90));
    QStringList told;
    Confirm("1", told);
    ASSERT_EQ(page->CanUndo(), 1);
    int opened = -1;
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    // Posted now, handled by the undo's progress between points.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(page->IsBusy());
        page->Transform();
        page->Undo();
        opened = app->OpenProject(doc->GetProjectFolder() + "Other.ini");
    });
    told.clear();
    QueueTold(told, 3);
    EXPECT_EQ(page->Undo(), 1);
    EXPECT_EQ(told, QStringList({CLoadStr(92319), CLoadStr(92319), CLoadStr(23505).replace("%d", "1")}));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(app->GetProjDoc(), doc);
    EXPECT_NEAR(Stored("1").GetX(), 100, 1e-9);
}

// Both screens shown for real at 640 x 480, each page kept as a picture.
TEST_F(RotTrans, ScreensOfFindAndRotateTranslateScale)
{
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), app->GetMainFrame(), 640, 480));
    Point("1", 100, 100, 1);
    Point("2", 110, 120, 2);
    QStringList pictures;
    auto picture = [&pictures](CWnd* w, const QString& name) {
        // The first picture runs the pending layout, the second shows it.
        w->GetWidget()->grab();
        QCoreApplication::processEvents();
        if (w->GetWidget()->grab().save(ScreenshotPath(name)))
            pictures << name;
    };
    {
        dlgtest::RealModalRuns real;
        CFindDlg* find = app->GetFindDlg();
        find->Setup(2, nullptr, 1);
        dlgtest::WhenModalUp([&] {
            find->NearField().SetWindowText("1");
            find->DistanceField().SetWindowText("25");
            for (int p = 0; p < 3; ++p) {
                find->SetPage(p);
                picture(find, QString("find-points-page%1-640x480").arg(p));
            }
            EXPECT_GE(find->GetWidget()->width(), 320);
            find->EndDialog(IDCANCEL);
        });
        EXPECT_EQ(find->DoModal(), IDCANCEL);
    }
    page->Restart(nullptr);
    page->ShowModeless(1);
    ASSERT_TRUE(page->IsWindowVisible());
    page->EnterField(CPageRotTrans::FRotCentre, "1");
    page->EnterField(CPageRotTrans::FAngle, Angle(12.5));
    for (int p = 0; p < 3; ++p) {
        page->SetPage(p);
        picture(page, QString("rotate-translate-scale-page%1-640x480").arg(p));
    }
    page->SetPage(0);
    page->SetRotationMethod(1);
    picture(page, "rotate-translate-scale-directions-640x480");
    page->HideModeless();
    EXPECT_EQ(pictures.size(), 7);
}

// From the point list: the selected rows are the points; every selected
// point gets its "AP" line in the last pass, and moving the occupied
// station clears the set-up with notice 23445.
TEST_F(RotTrans, GridRunMovesTheSelectedRowsAndClearsAMovedStation)
{
    for (int i = 1; i <= 4; ++i)
        Point(QString("P%1").arg(i), 100.0 * i, 50, 1);
    app->GetTraverseCtrl()->GetCurrentOrientation().SetStationPoint("P4");
    ASSERT_NE(app->GetTraverseCtrl()->GetCurrentOrientation().GetStationPnt(), nullptr);
    CWnd host;
    host.Create(nullptr, CRect(0, 0, 320, 240));
    CGridCtrl grid;
    grid.Create(&host, CRect(0, 0, 300, 200), 1150);
    doc->GetPoints()->GetPointGroup()->AttachPointGrid(&grid, 0, 0);
    ASSERT_EQ(grid.GetRowCount(), 5);
    grid.SetItemState(2, 1, GVIS_SELECTED);
    grid.SetItemState(4, 1, GVIS_SELECTED);
    page->Restart(&grid);
    for (int pos = 0; pos < 3; ++pos)
        if (Units()->AxisAt(pos) == 1)
            page->EnterField(pos == 0 ? CPageRotTrans::FOffset0 : pos == 1 ? CPageRotTrans::FOffset1
                                                                              : CPageRotTrans::FOffset2,
                             Length(7));
    QStringList told;
    QueueTold(told, 2);
    page->OnOK();
    EXPECT_EQ(told, QStringList({CLoadStr(23433).replace("%d", "2"), CLoadStr(23445)}));
    EXPECT_NEAR(Stored("P2").GetX(), 207, 1e-9);
    EXPECT_NEAR(Stored("P4").GetX(), 407, 1e-9);
    EXPECT_EQ(Stored("P1").GetX(), 100);
    EXPECT_EQ(Stored("P3").GetX(), 300);
    const QByteArray raw = Raw();
    EXPECT_TRUE(raw.contains("AP,PNP2,N 50.0000,E 207.0000,EL1.0000,--\nAP,PNP4,N 50.0000,E 407.0000,EL1.0000,"))
        << raw.constData();
    EXPECT_EQ(raw.count("AP,PNP2,"), 1) << "one line per point, in the last pass";
    EXPECT_EQ(app->GetTraverseCtrl()->GetCurrentOrientation().GetStationPnt(), nullptr);
    EXPECT_FALSE(page->IsWindowVisible());
    grid.DestroyWindow();
    host.DestroyWindow();
}

// A direction the inverse bar handed the field counts in full, not as its
// rounded text, until typed over; a second opening asks to clear, and no
// keeps the values.
TEST_F(RotTrans, HandedDirectionsStayExactAndReopeningAsks)
{
    page->Restart(nullptr);
    page->ShowModeless(1);
    ASSERT_TRUE(page->FieldOf(CPageRotTrans::FDirection).IsCreated());
    const double exact = 123.456789012345;
    page->FieldOf(CPageRotTrans::FDirection).ModeReturn(Direction(exact), exact, CEditEx::ReturnValue);
    page->OnFieldLeft(CPageRotTrans::FDirection);
    EXPECT_EQ(page->GetDirection(), exact);
    // Typed over: the field hears the user's edit.
    page->FieldOf(CPageRotTrans::FDirection).SetWindowText(Direction(90));
    page->FieldOf(CPageRotTrans::FDirection).OnUserEdit();
    page->OnFieldLeft(CPageRotTrans::FDirection);
    EXPECT_NEAR(page->GetDirection(), 90, 1e-9) << "typed over";
    page->EnterField(CPageRotTrans::FScale, "3");
    QStringList told;
    QueueTold(told, 1); // answered no
    page->Restart(nullptr);
    EXPECT_EQ(told, QStringList{CLoadStr(23418)});
    EXPECT_EQ(page->GetScaleFactor(), 3.0);
    ModalScript::QueueAnswer(IDOK); // Yes: the prompt's left button ends it with OK
    page->Restart(nullptr);
    EXPECT_EQ(page->GetScaleFactor(), 1.0);
    EXPECT_EQ(page->GetText(CPageRotTrans::FScale), "1.000000");
    page->HideModeless();
}
