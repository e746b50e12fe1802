// The traverse and intersection bar in the running program, driven through
// its controls: the five kinds against closed-form answers in both
// direction conventions, the construction read back from the scene, the
// store with its record, history and carried-over points, map picks and
// bad input.

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>
#include <tuple>

#include "app/PickBarsFixture.h"
#include "app/QuorvexView.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ModalScript.h"
#include "setup/bars/TravIntersect.h"
#include "setup/bars/ViewControlDlg.h"
#include "tools/Pnt.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using TI = CTravIntersect;

// A piece of the construction as the scene holds it.
struct Piece
{
    QString type;
    std::vector<hk::Pt> points;
    QString callback;
};

void CollectPieces(const QString& path, std::vector<Piece>& out)
{
    for (const hk::Found& f : hk::FindContents(path, "polyline,line,circular arc")) {
        hk::GeometryInfo g;
        if (!hk::ShowGeometry(f.key, &g))
            continue;
        const hk::NetAttributes net = hk::ShowNetAttributes(hk::ShowOwnerByKey(f.key));
        out.push_back({f.type, g.points, net.polylineCallback});
    }
    for (const hk::Found& f : hk::FindContents(path, "segment"))
        CollectPieces(hk::ShowSegment(f.key), out);
}

double Length(const Piece& p)
{
    if (p.points.size() < 2)
        return 0;
    const hk::Pt &a = p.points.front(), &b = p.points.back();
    return std::hypot(b.x - a.x, b.y - a.y);
}

class TravBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        // The solution markers are pictures: the module's images come along.
        const QString images = QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources/images";
        QDir().mkpath(folder.program() + "/kvresources/images");
        for (const QFileInfo& fi : QDir(images).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), folder.program() + "/kvresources/images/" + fi.fileName());
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        // Scene coordinates are the job's: the origin is fixed at 0 before
        // anything is drawn.
        double x = 0, y = 0, z = 0;
        app->GetNdcModel()->ShiftToOrigin(x, y, z);
        units = app->GetUtility();
        ASSERT_NE(units, nullptr);
        units->SetUnitAng(UA_DecDeg);
        units->SetPrecAng(4);
        units->SetUnitLen(UL_Metre);
        units->SetPrecLen(3);
        for (const Pnt& p : {Pnt("P1", 1000, 1000, 50), Pnt("P2", 1005, 1000, 52), Pnt("P3", 990, 1010, 40)})
            JobPoint(p);
        app->GetRawFile()->SetFlushEachWrite(1);
        LookAt(1002, 1000, 40);
        frame->SetMode(FrameModes::Normal);
        frame->ShowTravIntersect(1);
        bar = dynamic_cast<TI*>(frame->GetBar(FrameBar::Traverse));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(frame->GetMode(), FrameModes::Traverse);
    }
    void Kind(int kind)
    {
        auto* combo = static_cast<CComboEx*>(bar->GetDlgItem(TI::IdKind));
        combo->SelectByData(kind, 1);
        Command(bar, TI::IdKind, CBN_SELCHANGE);
    }
    // A kind with its points and values, each edit left in tab order.
    void Enter(int kind, const char* point1, const char* point2, const QString& value1, const QString& value2)
    {
        Kind(kind);
        Type(TI::IdPoint1, point1);
        if (*point2)
            Type(TI::IdPoint2, point2);
        Type(TI::IdValue1, value1);
        Type(TI::IdValue2, value2);
    }
    // Types into an edit and leaves it.
    void Type(UINT id, const QString& text)
    {
        bar->GetDlgItem(id)->SetWindowText(text);
        Command(bar, id, EN_KILLFOCUS);
    }
    QString Text(UINT id) { return bar->GetDlgItem(id)->GetWindowText(); }
    std::vector<Piece> Sketch()
    {
        std::vector<Piece> out;
        const QString path = hk::ShowSegment(view->GetWorkAreaKey()) + "/sketch/traversetoolbar";
        if (hk::SegmentExists(path))
            CollectPieces(path, out);
        return out;
    }
    // Work-area markers of the two solutions, with their titles.
    QStringList SolutionTitles()
    {
        QStringList out;
        for (const QString& kind : {QStringLiteral("8"), QStringLiteral("8L")}) {
            const QString path = hk::ShowSegment(view->GetWorkAreaKey()) + "/markers/" + kind;
            if (!hk::SegmentExists(path))
                continue;
            std::function<void(const QString&)> walk = [&](const QString& p) {
                for (const hk::Found& f : hk::FindContents(p, "text")) {
                    hk::GeometryInfo g;
                    if (hk::ShowGeometry(f.key, &g) && !g.text.trimmed().isEmpty())
                        out << g.text.trimmed();
                }
                for (const hk::Found& f : hk::FindContents(p, "segment"))
                    walk(hk::ShowSegment(f.key));
            };
            walk(path);
        }
        out.sort();
        return out;
    }
    QStringList RawLines()
    {
        return QString::fromUtf8(ReadAll(app->GetRawFile()->GetPath())).split('\n', Qt::SkipEmptyParts);
    }
    QString HistoryPath() { return app->CogoHistoryPath(); }
    QString History()
    {
        QFile f(HistoryPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Stores through the scripted store dialog, choosing A (left) or B when
    // asked; the last SP record's id, N, E and EL.
    std::tuple<QString, double, double, double> Store(bool chooseB = false)
    {
        if (bar->HasTwoSolutions())
            ModalScript::QueueAnswer(chooseB ? IDCANCEL : IDOK);
        ModalScript::QueueAnswer(IDOK);
        Command(bar, TI::IdStore);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        const QStringList sp = RawLines().filter(QRegularExpression("^SP,"));
        if (sp.isEmpty())
            return {};
        const QStringList f = sp.last().split(',');
        return {f.value(1).mid(2), f.value(2).mid(2).toDouble(), f.value(3).mid(2).toDouble(),
                f.value(4).mid(2).toDouble()};
    }

    CSurveyUtility* units = nullptr;
    TI* bar = nullptr;
};

struct KindCase
{
    const char* what;
    int kind;
    const char *point1, *point2;
    // Values as typed in a north-azimuth job, and in a south-azimuth job.
    const char *value1, *value2, *value1South, *value2South;
    int solutions; // 0 none, 1 one, 2 two to choose from
    double aE, aN, bE, bN;
};

const KindCase kCases[] = {
    {"traverse", TI::KindTraverse, "P1", "", "36.869897646", "5", "216.869897646", "5", 1, 1003, 1004, 0, 0},
    {"two circles", TI::KindDistanceDistance, "P1", "P2", "3", "4", "3", "4", 2, 1001.8, 997.6, 1001.8, 1002.4},
    {"line and circle", TI::KindAzimuthDistance, "P1", "P2", "90", "3", "270", "3", 2, 1002, 1000, 1008, 1000},
    {"two lines", TI::KindAzimuthAzimuth, "P1", "P2", "45", "315", "225", "135", 1, 1002.5, 1002.5, 0, 0},
    {"baseline", TI::KindBaseline, "P1", "P2", "90", "5", "90", "5", 1, 1000, 995, 0, 0},
    {"touching circles", TI::KindDistanceDistance, "P1", "P2", "2", "3", "2", "3", 2, 1002, 1000, 1002, 1000},
    {"tangent line", TI::KindAzimuthDistance, "P1", "P2", "0", "5", "180", "5", 2, 1000, 1000, 1000, 1000},
    {"parallel lines", TI::KindAzimuthAzimuth, "P1", "P2", "45", "45", "225", "225", 0, 0, 0, 0, 0},
    {"disjoint circles", TI::KindDistanceDistance, "P1", "P2", "1", "1", "1", "1", 0, 0, 0, 0, 0},
    {"line missing the circle", TI::KindAzimuthDistance, "P1", "P2", "0", "4", "180", "4", 0, 0, 0, 0, 0},
};

} // namespace

// Each kind against its closed-form answer, in both direction conventions:
// a south-azimuth job takes the typed azimuths turned by 180 and stores the
// same points; the baseline angle is no azimuth and is typed the same. A
// store carries the points over as the kind says.
TEST_F(TravBar, KindsAgainstClosedFormsInBothDirections)
{
    for (int direction : {DIR_Azimuth, DIR_ReversedAzimuth}) {
        units->SetDirection(direction);
        for (const KindCase& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (direction ? " south" : " north"));
            Enter(c.kind, c.point1, c.point2, direction ? c.value1South : c.value1,
                  direction ? c.value2South : c.value2);
            EXPECT_EQ(bar->GetKind(), c.kind);
            if (c.solutions == 0) {
                EXPECT_EQ(bar->HasSolution(), 0);
                EXPECT_FALSE(Enabled(bar, TI::IdStore));
                EXPECT_FALSE(Enabled(bar, TI::IdReport));
                EXPECT_TRUE(bar->GetReportText().isEmpty());
                EXPECT_EQ(view->GetPromptText(), CLoadStr(TI::TextPromptNoSolution));
                EXPECT_EQ(bar->GetStoreCaption(), CLoadStr(TI::TextNoSolutionLandscape));
                EXPECT_TRUE(SolutionTitles().isEmpty());
                // Both guides are still there, 1000 long for lines.
                const std::vector<Piece> pieces = Sketch();
                EXPECT_GE(pieces.size(), 2u);
                for (const Piece& p : pieces)
                    if (p.type != "circular arc")
                        EXPECT_NEAR(Length(p), 1000.0, 1e-3);
                continue;
            }
            ASSERT_EQ(bar->HasSolution(), 1);
            EXPECT_EQ(bar->HasTwoSolutions(), c.solutions == 2 ? 1 : 0);
            EXPECT_TRUE(Enabled(bar, TI::IdStore));
            EXPECT_TRUE(Enabled(bar, TI::IdReport));
            EXPECT_EQ(view->GetPromptText(), CLoadStr(TI::TextPromptSolution));
            EXPECT_EQ(bar->GetStoreCaption(), CLoadStr(TI::TextStoreLandscape));
            EXPECT_NEAR(bar->GetSolution(1).GetX(), c.aE, 1e-6);
            EXPECT_NEAR(bar->GetSolution(1).GetY(), c.aN, 1e-6);
            EXPECT_EQ(bar->GetSolution(1).GetZ(), 50.0) << "from point 1";
            if (c.solutions == 2) {
                EXPECT_NEAR(bar->GetSolution(2).GetX(), c.bE, 1e-6);
                EXPECT_NEAR(bar->GetSolution(2).GetY(), c.bN, 1e-6);
                EXPECT_EQ(SolutionTitles(), QStringList({CLoadStr(TI::TextTitleA), CLoadStr(TI::TextTitleB)}));
            } else {
                EXPECT_TRUE(SolutionTitles().isEmpty());
            }

            const Pnt old1 = bar->GetPoint(1), old2 = bar->GetPoint(2);
            const auto [id, n, e, z] = Store();
            ASSERT_FALSE(id.isEmpty());
            EXPECT_NEAR(e, c.aE, 1e-4);
            EXPECT_NEAR(n, c.aN, 1e-4);
            EXPECT_NEAR(z, 50.0, 1e-9);
            CgPoint* stored = doc->GetPoints()->FindPoint(id);
            ASSERT_NE(stored, nullptr);
            EXPECT_NEAR(stored->getPnt().GetX(), c.aE, 1e-6);

            // Carried over: kind 1 from the new point, kind 9 from the new
            // point back to the old from-point, the others the same points.
            EXPECT_EQ(bar->HasSolution(), 0);
            for (int slot : {1, 2}) {
                EXPECT_FALSE(defined(bar->GetAngle(slot))) << slot;
                EXPECT_FALSE(defined(bar->GetDistance(slot))) << slot;
            }
            if (c.kind == TI::KindTraverse) {
                EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), id);
                EXPECT_EQ(bar->IsPointValid(1), 1);
                EXPECT_EQ(Text(TI::IdPoint1), id);
            } else if (c.kind == TI::KindBaseline) {
                EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), id);
                EXPECT_EQ(bar->GetPoint(2).GetIdTxt(), old1.GetIdTxt());
                EXPECT_EQ(bar->GetPoint(2).GetX(), old1.GetX());
                EXPECT_EQ(bar->IsPointValid(2), 1);
            } else {
                EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), old1.GetIdTxt());
                EXPECT_EQ(bar->GetPoint(2).GetIdTxt(), old2.GetIdTxt());
                EXPECT_EQ(bar->IsPointValid(1) + bar->IsPointValid(2), 2);
            }
            doc->GetPoints()->DeletePoint(stored, 0);
        }
    }
}

// Guides read from the scene: a line without a solution is 1000 long with
// an arrow; with one and no length it reaches the farther solution without
// an arrow; a circle is two arcs about its point; the baseline of kind 9
// has an arrow, and its guide ends at the solution in both conventions.
// The prompt says nothing while inputs are missing, whichever come first;
// the last one brings the answer or the lack of one.
TEST_F(TravBar, PromptWaitsForEveryInput)
{
    for (const KindCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Kind(c.kind);
        EXPECT_TRUE(view->GetPromptText().isEmpty()) << "nothing entered";
        std::vector<std::pair<UINT, QString>> steps = {{TI::IdValue2, c.value2}, {TI::IdPoint1, c.point1}};
        if (*c.point2)
            steps.push_back({TI::IdPoint2, c.point2});
        steps.push_back({TI::IdValue1, c.value1});
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Type(steps[i].first, steps[i].second);
            if (i + 1 < steps.size())
                EXPECT_TRUE(view->GetPromptText().isEmpty()) << "after input " << i + 1;
        }
        EXPECT_EQ(view->GetPromptText(),
                  CLoadStr(c.solutions == 0 ? TI::TextPromptNoSolution : TI::TextPromptSolution));
    }
}

TEST_F(TravBar, GuidesAndMarkersInTheScene)
{
    Kind(TI::KindTraverse);
    Type(TI::IdPoint1, "P1");
    Type(TI::IdValue1, "90");
    std::vector<Piece> pieces = Sketch();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(Length(pieces[0]), 1000.0, 1e-3);
    EXPECT_EQ(pieces[0].callback, "arrow_line");
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 1) << "point 1";
    Type(TI::IdValue2, "7");
    pieces = Sketch();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(Length(pieces[0]), 7.0, 1e-6);
    EXPECT_NEAR(pieces[0].points.back().x, 1007.0, 1e-3);
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 2) << "point 1 and the result";

    Kind(TI::KindAzimuthDistance);
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 0) << "a new kind starts empty";
    EXPECT_TRUE(Text(TI::IdPoint1).isEmpty());
    Type(TI::IdPoint1, "P1");
    Type(TI::IdPoint2, "P2");
    Type(TI::IdValue1, "90");
    Type(TI::IdValue2, "3");
    ASSERT_EQ(bar->HasTwoSolutions(), 1);
    pieces = Sketch();
    int lines = 0, arcs = 0;
    for (const Piece& p : pieces) {
        if (p.type == "circular arc") {
            ++arcs;
            EXPECT_TRUE(p.callback.isEmpty());
            // From west of the centre to east of it.
            EXPECT_NEAR(p.points.front().x, 1002.0, 1e-3);
            EXPECT_NEAR(p.points.back().x, 1008.0, 1e-3);
        } else {
            ++lines;
            EXPECT_NEAR(Length(p), 8.0, 1e-3) << "to the farther solution";
            EXPECT_TRUE(p.callback.isEmpty()) << "both solutions away from the point";
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(arcs, 2);
    auto* viewControl = dynamic_cast<CViewControlDlg*>(frame->GetBar(FrameBar::ViewControl));
    ASSERT_NE(viewControl, nullptr);
    EXPECT_EQ(viewControl->GetModelColourMode(), 0) << "two solutions lock the model's colour";
    Type(TI::IdValue2, "");
    EXPECT_EQ(viewControl->GetModelColourMode(), 1);

    for (int direction : {DIR_Azimuth, DIR_ReversedAzimuth}) {
        SCOPED_TRACE(direction);
        units->SetDirection(direction);
        Enter(TI::KindBaseline, "P1", "P2", "90", "5");
        ASSERT_EQ(bar->HasSolution(), 1);
        pieces = Sketch();
        ASSERT_EQ(pieces.size(), 2u);
        int guides = 0;
        for (const Piece& p : pieces) {
            EXPECT_EQ(p.callback, "arrow_line");
            if (std::fabs(p.points.back().x - 1005.0) < 1e-6)
                continue; // the baseline
            ++guides;
            EXPECT_NEAR(p.points.back().x, bar->GetSolution(1).GetX(), 1e-6);
            EXPECT_NEAR(p.points.back().y, bar->GetSolution(1).GetY(), 1e-6);
        }
        EXPECT_EQ(guides, 1);
        EXPECT_NEAR(bar->GetSolution(1).GetY(), 995.0, 1e-9);
    }
}

// Two solutions: the right button stores B, with its record, its note and
// the history text; a cancelled store writes nothing and keeps both
// solutions; a second store while one runs is ignored; the report button
// shows the display report.
TEST_F(TravBar, StoreChoosesRecordsAndReports)
{
    Enter(TI::KindDistanceDistance, "P1", "P2", "3", "4");
    ASSERT_EQ(bar->HasTwoSolutions(), 1);

    const QString report = bar->GetReportText();
    EXPECT_TRUE(report.startsWith(CLoadStr(26105)));
    EXPECT_GT(report.indexOf(CLoadStr(26116)), 0);
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* viewer = dynamic_cast<CTextDlg*>(d);
        EXPECT_NE(viewer, nullptr);
        if (viewer)
            EXPECT_EQ(viewer->GetTitle(), CLoadStr(TI::TextReportTitle));
        return IDOK;
    });
    Command(bar, TI::IdReport);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // Cancelled: nothing written, both solutions stay.
    const QStringList before = RawLines();
    ModalScript::QueueAnswer(IDCANCEL); // B
    ModalScript::QueueAnswer(IDCANCEL); // the store dialog
    Command(bar, TI::IdStore);
    EXPECT_EQ(RawLines(), before);
    EXPECT_FALSE(QFile::exists(HistoryPath()));
    EXPECT_EQ(bar->HasTwoSolutions(), 1);
    EXPECT_EQ(SolutionTitles().size(), 2);
    EXPECT_NEAR(bar->GetDistance(1), 3.0, 1e-12);

    // The prompt's answer asks for a second store: it starts nothing.
    int nested = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        Command(bar, TI::IdStore);
        nested = ModalScript::PendingAnswers();
        return IDCANCEL; // the right button: B
    });
    ModalScript::QueueAnswer(IDOK);
    Command(bar, TI::IdStore);
    EXPECT_EQ(nested, 1) << "the store dialog's answer was left for the first store";
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const QStringList written = RawLines().mid(before.size());
    ASSERT_GE(written.size(), 2);
    EXPECT_TRUE(written[0].startsWith("SP,PN")) << written[0].toStdString();
    EXPECT_TRUE(written[0].contains(",N 1002.4000,E 1001.8000,EL50.0000,")) << written[0].toStdString();
    EXPECT_EQ(written[1], "--" + CLoadStr(TI::TextNote));
    const QString id = written[0].section(',', 1, 1).mid(2);
    EXPECT_EQ(History(), "Distance - distance intersection\r\n"
                         "From point: P1\r\n"
                         "Azimuth: 36.8699°\r\n"
                         "Distance: 3.000m\r\n"
                         "From point: P2\r\n"
                         "Azimuth: 306.8699°\r\n"
                         "Distance: 4.000m\r\n"
                         "Stored point: " + id + "\r\n"
                         "North: 1002.400m\r\n"
                         "East: 1001.800m\r\n"
                         "Elev: 50.000m\r\n");
    EXPECT_EQ(bar->HasSolution(), 0);
    EXPECT_EQ(bar->IsPointValid(1) + bar->IsPointValid(2), 2);
}

// The keyboard's accept and cancel keys (device keys, bound in the key map)
// reach Store and Close; accept stores nothing while Store is not offered.
TEST_F(TravBar, AcceptAndCancelKeysReachStoreAndClose)
{
    CKeyMapDlg* keys = app->GetKeyMapDlg();
    ASSERT_NE(keys, nullptr);
    keys->SetDisabled(0);
    keys->SetCommandKey(CKeyMapDlg::CommandPositive, 0xC1);
    keys->SetCommandKey(CKeyMapDlg::CommandNegative, 0xC2);
    const auto press = [&](UINT key) {
        frame->PostMessage(WM_HOTKEY, key, 0);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };

    Enter(TI::KindAzimuthAzimuth, "P1", "P2", "45", "45");
    ASSERT_EQ(bar->HasSolution(), 0);
    const QStringList before = RawLines();
    press(0xC1);
    EXPECT_EQ(RawLines(), before) << "no solution: nothing to store";
    EXPECT_EQ(frame->GetMode(), FrameModes::Traverse);

    Enter(TI::KindAzimuthAzimuth, "P1", "P2", "45", "315");
    ASSERT_EQ(bar->HasTwoSolutions(), 0);
    ModalScript::QueueAnswer(IDOK);
    press(0xC3);
    EXPECT_EQ(ModalScript::PendingAnswers(), 1) << "a key bound to nothing stores nothing";
    press(0xC1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const QStringList sp = RawLines().mid(before.size()).filter(QRegularExpression("^SP,"));
    ASSERT_EQ(sp.size(), 1);
    EXPECT_TRUE(sp[0].contains(",N 1002.5000,E 1002.5000,")) << sp[0].toStdString();
    EXPECT_EQ(frame->GetMode(), FrameModes::Traverse);

    press(0xC2);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_FALSE(bar->IsBarShown());
}

// The history text of each remaining kind, with the English texts.
TEST_F(TravBar, HistoryTextPerKind)
{
    struct Case
    {
        int kind;
        const char *p1, *p2, *v1, *v2;
        QString expected; // %1 the stored ID
    };
    const Case cases[] = {
        {TI::KindTraverse, "P1", "", "36.869897646", "5",
         "Traverse\r\nFrom point: P1\r\nAzimuth: 36.8699°\r\nDistance: 5.000m\r\nStored point: %1\r\n"
         "North: 1004.000m\r\nEast: 1003.000m\r\nElev: 50.000m\r\n"},
        {TI::KindAzimuthDistance, "P1", "P2", "90", "3",
         "Azimuth - distance intersection\r\nAzimuth from point: P1\r\nAzimuth: 90.0000°\r\nDistance: 2.000m\r\n"
         "Distance from point: P2\r\nAzimuth: 270.0000°\r\nDistance: 3.000m\r\nStored point: %1\r\n"
         "North: 1000.000m\r\nEast: 1002.000m\r\nElev: 50.000m\r\n"},
        {TI::KindAzimuthAzimuth, "P1", "P2", "45", "315",
         "Azimuth - azimuth intersection\r\nFrom point: P1\r\nAzimuth: 45.0000°\r\nDistance: 3.536m\r\n"
         "From point: P2\r\nAzimuth: 315.0000°\r\nDistance: 3.536m\r\nStored point: %1\r\n"
         "North: 1002.500m\r\nEast: 1002.500m\r\nElev: 50.000m\r\n"},
        {TI::KindBaseline, "P1", "P2", "90", "5",
         "Angle and distance from a baseline\r\nFrom point: P1\r\nReference point: P2\r\nAngle: 90.0000°\r\n"
         "Distance: 5.000m\r\nStored point: %1\r\nNorth: 995.000m\r\nEast: 1000.000m\r\nElev: 50.000m\r\n"},
    };
    QString all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Enter(c.kind, c.p1, c.p2, c.v1, c.v2);
        ASSERT_EQ(bar->HasSolution(), 1);
        const auto [id, n, e, z] = Store();
        all += c.expected.arg(id);
        EXPECT_EQ(History(), all);
    }
}

// A history that cannot be written loses no point: the store stands and
// the user is told the history line is missing.
TEST_F(TravBar, HistoryThatCannotBeWrittenIsTold)
{
    ASSERT_TRUE(QDir().mkpath(HistoryPath())) << "a folder where the file would go";
    Kind(TI::KindTraverse);
    Type(TI::IdPoint1, "P1");
    Type(TI::IdValue1, "0");
    Type(TI::IdValue2, "10");
    ASSERT_EQ(bar->HasSolution(), 1);
    QStringList told;
    ModalScript::QueueAnswer(IDOK);
    QueueTold(told, 1);
    Command(bar, TI::IdStore);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(HistoryPath())) << told[0].toStdString();
    const QStringList sp = RawLines().filter(QRegularExpression("^SP,"));
    ASSERT_FALSE(sp.isEmpty());
    EXPECT_TRUE(sp.last().contains(",N 1010.0000,E 1000.0000,")) << sp.last().toStdString();
    EXPECT_EQ(bar->GetPoint(1).GetY(), 1010.0) << "carried over as after any store";
}

// Picking point 1 and then point 2 of kind 9 on the map; a value edit's
// focus returns the map to its default operator, so a tap fills nothing.
TEST_F(TravBar, PicksForTheBaselineAndValueFocusBlocksThem)
{
    Kind(TI::KindBaseline);
    EXPECT_EQ(bar->TabOrder(), QList<UINT>({TI::IdPoint1, TI::IdPoint2, TI::IdValue1, TI::IdValue2}));
    Command(bar, TI::IdPoint1, EN_SETFOCUS);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(22508));
    Tap(1000, 1000);
    EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), "P1");
    EXPECT_EQ(Text(TI::IdPoint1), "P1");
    EXPECT_EQ(bar->GetActivePointEdit(), 2) << "on to the reference point";
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(26165));
    Tap(1005, 1000);
    EXPECT_EQ(bar->GetPoint(2).GetIdTxt(), "P2");
    EXPECT_EQ(bar->IsPointValid(2), 1);
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 2);

    Command(bar, TI::IdValue1, EN_SETFOCUS);
    EXPECT_NE(frame->GetMapOperator(), 2);
    EXPECT_TRUE(view->GetPromptText().isEmpty());
    Tap(990, 1010);
    EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), "P1");
    EXPECT_EQ(bar->GetPoint(2).GetIdTxt(), "P2");

    Kind(TI::KindTraverse);
    EXPECT_EQ(bar->TabOrder(), QList<UINT>({TI::IdPoint1, TI::IdValue1, TI::IdPoint2, TI::IdValue2}));
    EXPECT_FALSE(bar->GetDlgItem(TI::IdPoint2)->IsWindowVisible());
    EXPECT_EQ(bar->GetPoint(1).GetIdTxt(), "") << "a new kind clears the points";
}

// An unknown ID is no point and gets no marker; an unreadable value is the
// unit service's message and no value, never 0; reopening after a given
// point left the job drops it.
TEST_F(TravBar, BadInputAndPointsThatLeftTheJob)
{
    Kind(TI::KindTraverse);
    QStringList told;
    QueueTold(told, 1);
    Type(TI::IdPoint1, "NOPE");
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(bar->IsPointValid(1), 0);
    EXPECT_EQ(Text(TI::IdPoint1), "NOPE") << "left to be mended";
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 0);

    Type(TI::IdPoint1, "P3");
    Type(TI::IdValue2, "5");
    QueueTold(told, 1);
    Type(TI::IdValue1, "north-ish");
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(defined(bar->GetAngle(1)));
    EXPECT_TRUE(Text(TI::IdValue1).isEmpty());
    EXPECT_EQ(bar->HasSolution(), 0);
    Type(TI::IdValue1, "0");
    ASSERT_EQ(bar->HasSolution(), 1);
    EXPECT_NEAR(bar->GetSolution(1).GetY(), 1015.0, 1e-9);

    // A number handed to the edit by a map tool wins over its text.
    auto* value1 = static_cast<CEditEx*>(bar->GetDlgItem(TI::IdValue1));
    value1->ModeReturn("180", 90.0, CEditEx::ReturnValue);
    Command(bar, TI::IdValue1, EN_KILLFOCUS);
    EXPECT_EQ(bar->GetAngle(1), 90.0);
    EXPECT_NEAR(bar->GetSolution(1).GetX(), 995.0, 1e-9);

    frame->ShowTravIntersect(0);
    doc->GetPoints()->DeletePoint(doc->GetPoints()->FindPoint("P3"), 0);
    frame->ShowTravIntersect(1);
    EXPECT_EQ(bar->IsPointValid(1), 0);
    EXPECT_TRUE(Text(TI::IdPoint1).isEmpty());
    EXPECT_EQ(bar->HasSolution(), 0);
    EXPECT_EQ(bar->GetDistance(2), 5.0) << "the values stay";
    EXPECT_EQ(SketchMarkers("traversetoolbar"), 0);

    // Closing removes the drawing and unlocks the model's colour.
    Command(bar, TI::IdClose);
    EXPECT_NE(frame->GetMode(), FrameModes::Traverse);
    EXPECT_EQ(SketchMarkers("traversetoolbar"), -1);
}

// The bar with a two-solution intersection, both ways round: its controls
// whole, apart and with their texts fitting.
TEST_F(TravBar, ScreensWithTwoSolutions)
{
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        frame->MoveWindow(CRect(0, 0, w, h));
        app->GetHiDpi()->InitScaling(w, h);
        frame->ShowTravIntersect(0);
        frame->ShowTravIntersect(1);
        Enter(TI::KindDistanceDistance, "P1", "P2", "3", "4");
        ASSERT_EQ(bar->HasTwoSolutions(), 1);
        LookAt(1002.5, 1000, w > h ? 16 : 12);
        Screenshot(QStringLiteral("traverse-bar-") + name);
        EXPECT_EQ(bar->GetStoreCaption(), CLoadStr(w > h ? TI::TextStoreLandscape : TI::TextStore));

        EXPECT_EQ(ExpectControlsApart(bar->GetWidget()), 12u);
    }
}
