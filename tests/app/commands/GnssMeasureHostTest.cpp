// What the GNSS measure dialog reaches through the program: the traverse
// controller's check point and the check-shot screen, the group codes,
// figures and automap library of the open project, the GNSS offsets, the
// transformation tools, the instrument bar and the map's redraws.

#include <QFile>

#include "CommandsFixture.h"
#include "app/AppT2BarHost.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/TransformControlDlg.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "design/AutomapCollectionQV.h"
#include "gnss/core/G2.h"
#include "gnss/dialogs/GPSDlgTiltOffset.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/tasks/G2TaskServices.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodes.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/figures/FigInfo.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/settings/Offsets.h"
#include "view/NDCView.h"

namespace {

class GnssMeasureHost : public cmdtest::RunningApp
{
};

QStringList notes(const QString& rawPath)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(qvtest::ReadAll(rawPath)).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("--")))
            out << line.trimmed();
    return out;
}

} // namespace

// A check shot measures against the point the user picked: the task menu
// sees it pending, the check-shot screen compares it with the measured
// point (its notes go to the raw file, OK stores), and clearing it ends it.
TEST_F(GnssMeasureHost, CheckShotRunsOnTheControllersPendingPoint)
{
    StorePoints();
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    G2MeasureHost& h = g2MeasureHost();
    Pnt pending;
    EXPECT_FALSE(h.pendingPoint(&pending));
    EXPECT_FALSE(g2TaskServices().hasPendingPoint());

    g2TaskServices().startPickBacksightPoint();
    const Pnt picked("102", 1010.0, 2020.0, 13.0, "KERB");
    ctrl->OnCheckPointPicked(2382, &picked);
    EXPECT_TRUE(g2TaskServices().hasPendingPoint());
    ASSERT_TRUE(h.pendingPoint(&pending));
    EXPECT_EQ(pending.GetIdTxt(), QStringLiteral("102"));

    const Pnt measured("", 1010.02, 2019.97, 13.01, "");
    const QString raw = app->GetRawFile()->GetPath();
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        const int before = int(notes(raw).size());
        ModalScript::QueueAnswer(answer);
        EXPECT_EQ(h.checkShot(pending, measured), answer == IDOK ? 1 : 2);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        const QStringList written = notes(raw).mid(before);
        EXPECT_FALSE(written.filter(QStringLiteral("102")).isEmpty()) << written.join('\n').toStdString();
    }
    h.clearPendingPoint();
    EXPECT_EQ(ctrl->GetPendingPoint(), nullptr);
    EXPECT_FALSE(g2TaskServices().hasPendingPoint());
}

// Group codes of the project: the current code describes the point, a
// joined figure becomes active, the station state's and the codes' pending
// figure, which the advance links to the item it leaves; the advance count
// follows every advance, the store screen's as well.
TEST_F(GnssMeasureHost, GroupCodesFiguresAndTheirAdvance)
{
    StorePoints();
    G2MeasureHost& h = g2MeasureHost();
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    ASSERT_NE(codes, nullptr);
    codes->SetEnabled(0);
    EXPECT_EQ(h.groupCodingOn(), 0);
    codes->SetEnabled(1);
    ASSERT_EQ(h.groupCodingOn(), 1);
    CGroupCodeItem* item = codes->GetCurrentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(h.groupCode(), item->GetCode());

    Pnt a("101", 1000.25, 2000.5, 12.125, "KERB");
    Pnt b("102", 1010.0, 2020.0, 13.0, "KERB");
    EXPECT_NE(h.joinFigure(a, 2332), 0);
    const int figure = h.joinFigure(b, 2332);
    ASSERT_NE(figure, 0);
    ASSERT_NE(app->GetFigures()->GetActiveFigure(), nullptr);
    EXPECT_EQ(int(app->GetFigures()->GetActiveFigure()->number), figure);
    EXPECT_EQ(int(app->GetDuzStat()->ActiveFigure), figure);
    EXPECT_EQ(codes->GetPendingFigure(), figure);
    // Before a direct store the station state takes the active figure.
    app->GetDuzStat()->ActiveFigure = 0;
    h.activeFigureToStation();
    EXPECT_EQ(int(app->GetDuzStat()->ActiveFigure), figure);

    const int before = h.groupCodeAdvances();
    h.advanceGroupCodes();
    EXPECT_EQ(h.groupCodeAdvances(), before + 1);
    EXPECT_EQ(item->GetFigureNumber(), figure);
    EXPECT_EQ(codes->GetPendingFigure(), 0);

    // The store screen moves the codes on for a new point by itself.
    Pnt c("103", 1020.0, 2030.0, 14.0, "");
    CGPSMeasureDlg dialog(*app->GetG2());
    int changed = -1;
    ModalScript::QueueAnswer(IDOK);
    EXPECT_EQ(h.storePoint(dialog, c, 1, &changed), 1);
    EXPECT_EQ(h.groupCodeAdvances(), before + 2);
    EXPECT_EQ(changed, 0);
    EXPECT_NE(doc->GetPoints()->FindPoint(c.GetIdTxt()), nullptr) << c.GetIdTxt().toStdString();
    codes->SetEnabled(0);
}

// A group code that is no feature joins the automap library on request:
// the library file holds it and the feature list knows it afterwards.
TEST_F(GnssMeasureHost, NewCodeJoinsTheAutomapLibrary)
{
    G2MeasureHost& h = g2MeasureHost();
    AutomapCollectionQV* library = doc->GetAutomapCollection();
    ASSERT_NE(library, nullptr);
    if (library->GetFileName().isEmpty())
        library->SetFileName(folder.program() + QStringLiteral("/Site1_automap.csv"));
    EXPECT_FALSE(h.isFeature(QStringLiteral("SWALE")));
    h.addToAutomap(QStringLiteral("SWALE"));
    EXPECT_TRUE(h.isFeature(QStringLiteral("SWALE")));
    EXPECT_TRUE(QString::fromUtf8(qvtest::ReadAll(library->GetFileName())).contains(QStringLiteral("SWALE")));
    // A code the file cannot hold is refused and nothing changes.
    h.addToAutomap(QStringLiteral("A,B"));
    EXPECT_FALSE(h.isFeature(QStringLiteral("A,B")));
}

// GNSS offsets (kind 1) are the only ones the measure dialog sees: a
// direction with a horizontal and a vertical distance, as zenith angle and
// slope distance, moving the point along the direction and up.
TEST_F(GnssMeasureHost, GnssOffsetsOnly)
{
    G2MeasureHost& h = g2MeasureHost();
    COffsets* offsets = app->GetOffsets();
    ASSERT_NE(offsets, nullptr);
    offsets->SetGnssValues(0, 0, 0);
    offsets->SetTsValues(1.0, 0, 0);
    EXPECT_FALSE(h.hasOffsetValues());
    offsets->SetTsValues(0, 0, 0);
    offsets->SetGnssValues(90.0, 3.0, 4.0);
    ASSERT_TRUE(h.hasOffsetValues());
    double direction = 0, zenith = 0, slope = 0;
    h.offsetVasd(&direction, &zenith, &slope);
    EXPECT_DOUBLE_EQ(direction, 90.0);
    EXPECT_NEAR(slope, 5.0, 1e-9);
    EXPECT_NEAR(zenith, 90.0 - 53.130102354, 1e-6);
    Pnt p("1", 1000.0, 2000.0, 10.0, "");
    h.applyOffsets(p);
    EXPECT_NEAR(p.GetX(), 1003.0, 1e-6);
    EXPECT_NEAR(p.GetY(), 2000.0, 1e-6);
    EXPECT_NEAR(p.GetZ(), 14.0, 1e-6);
    offsets->SetGnssValues(0, 0, 0);
}

// A control point opens the transformation's control-pair dialog with the
// position; a reference point hands it to the measure callback, and the
// instrument bar returns to the GNSS point mode.
TEST_F(GnssMeasureHost, TransformationToolsAndTheBarsMode)
{
    G2MeasureHost& h = g2MeasureHost();
    CTransform* t = app->GetTransform();
    ASSERT_NE(t, nullptr);
    h.measureCallback(47.25, 9.5, 512.5);
    EXPECT_DOUBLE_EQ(t->MeasuredPosition[0], 47.25);
    EXPECT_DOUBLE_EQ(t->MeasuredPosition[1], 9.5);
    EXPECT_DOUBLE_EQ(t->MeasuredPosition[2], 512.5);

    EXPECT_EQ(t->ControlDlg, nullptr);
    h.showControlDialog(47.25, 9.5, 512.5);
    ASSERT_NE(t->ControlDlg, nullptr);
    // The occupation becomes the source of a new pair.
    auto* control = static_cast<CTransformControlDlg*>(t->ControlDlg);
    EXPECT_EQ(control->GetState(), CTransformControlDlg::AddPair);
    EXPECT_DOUBLE_EQ(control->EditedPair().SourceY, 47.25);
    EXPECT_DOUBLE_EQ(control->EditedPair().SourceX, 9.5);
    EXPECT_DOUBLE_EQ(control->EditedPair().SourceZ, 512.5);
    t->CloseControlDlg();

    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    app->SetInstrumentType(4);
    bar->SetMode(40);
    h.restoreBarMode();
    EXPECT_EQ(bar->GetMode(), 32);
}

// The offset dialogs' store goes through the store screen into the project;
// a mode-37 occupation reaches the tilt-offset dialog the manager keeps, and
// none while there is none; the bar's mode is the instrument bar's.
TEST_F(GnssMeasureHost, OffsetStoresAndTheKeptTiltOffsetDialog)
{
    StorePoints();
    G2MeasureHost& h = g2MeasureHost();
    G2* g2 = app->GetG2();
    ASSERT_NE(g2, nullptr);
    Pnt p("OFF7", 1030.0, 2040.0, 15.0, "");
    p.SetDefined(1);
    int changed = -1;
    // The store screen carries the caption it is handed.
    QString caption;
    ModalScript::QueueAnswer([&caption](CDialog* d, const QString&) {
        auto* screen = dynamic_cast<CXGDialog*>(d);
        caption = screen ? screen->GetTitle() : QString();
        return IDOK;
    });
    EXPECT_EQ(h.storeWithHelper(p, 1, nullptr, &changed, QStringLiteral("Tilt Offset")), 1);
    EXPECT_EQ(caption, "Tilt Offset");
    EXPECT_EQ(changed, 0);
    EXPECT_NE(doc->GetPoints()->FindPoint(p.GetIdTxt()), nullptr) << p.GetIdTxt().toStdString();

    G2DataStatistics s;
    s.m_Observations = 3;
    s.AddTiltSample(7.5);
    ASSERT_EQ(CGPSDlgTiltOffset::Held(*g2), nullptr);
    h.tiltObservation(s, 2.0);
    h.showTiltOffset();
    CGPSDlgTiltOffset& kept = CGPSDlgTiltOffset::Kept(*g2, nullptr);
    h.tiltObservation(s, 2.0);
    EXPECT_TRUE(kept.IsValid(0));
    EXPECT_TRUE(kept.IsWindowVisible());
    EXPECT_NEAR(kept.Observation(0).m_MeanTilt, 7.5, 1e-12);
    kept.HideModeless();
    h.showTiltOffset();
    EXPECT_TRUE(kept.IsWindowVisible());
    g2->KeptTiltOffsetDialog().reset();

    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    app->SetInstrumentType(4);
    bar->SetMode(17);
    EXPECT_EQ(h.barMeasureMode(), 17);
    bar->SetMode(32);
}

// The control-pair dialog matches a measured control point against the
// project's points: it gets them from the point group, in name order, in
// the job's unit.
TEST_F(GnssMeasureHost, TransformationDialogsGetTheProjectsPoints)
{
    const auto& points = transformDlgServices().jobPoints;
    ASSERT_TRUE(points);
    EXPECT_TRUE(points().empty());
    StorePoints();
    const std::vector<TransformDlgPoint> got = points();
    ASSERT_EQ(got.size(), 2u);
    QStringList shown;
    for (const TransformDlgPoint& p : got)
        shown << QString("%1 %2 %3 %4 %5").arg(p.name, p.description).arg(p.east).arg(p.north).arg(p.elev);
    EXPECT_EQ(shown, (QStringList{"101 KERB 1000.25 2000.5 12.125", "102 KERB 1010 2020 13"}));
}

// While the dialog runs the map draws nothing; at its end it is drawn once.
TEST_F(GnssMeasureHost, MapRedrawsWaitForTheDialog)
{
    G2MeasureHost& h = g2MeasureHost();
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(NDCView::IsReady(), 1);
    h.setMapRefresh(0);
    EXPECT_EQ(NDCView::IsReady(), 0);
    const int redraws = view->RedrawCount();
    view->SafeUpdate(0);
    EXPECT_EQ(view->RedrawCount(), redraws);
    h.setMapRefresh(1);
    EXPECT_EQ(NDCView::IsReady(), 1);
    EXPECT_EQ(view->RedrawCount(), redraws + 1);
    // Switching on twice draws no second time.
    h.setMapRefresh(1);
    EXPECT_EQ(view->RedrawCount(), redraws + 1);
}

// The instrument bar's follow command reaches the GNSS manager: a second tap
// within 750 ms makes the map follow the receiver, a later tap ends
// following. (The button itself, of the online receiver's set, has the bar's
// own tests.)
TEST_F(GnssMeasureHost, TheFollowCommandSwitchesFollowingOnADoubleTap)
{
    G2* g2 = app->GetG2();
    ASSERT_NE(g2, nullptr);
    std::uint32_t clock = 100000;
    g2TaskServices().tickCount = [&clock] { return clock; };
    ASSERT_TRUE(bool(g2TaskServices().setFollowButton));
    app->SetInstrumentType(4);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    bar->Refresh();
    struct Tap
    {
        std::uint32_t after; // ms since the tap before
        int following;
    };
    for (const Tap& tap : {Tap{1000, 0}, Tap{500, 1}, Tap{800, 0}, Tap{749, 1}, Tap{750, 0}}) {
        SCOPED_TRACE(tap.after);
        clock += tap.after;
        EXPECT_TRUE(bar->OnCommand(T2BarCmd::GnssTrack));
        EXPECT_EQ(g2->m_FollowPosition.load(), tap.following);
    }
    g2TaskServices().tickCount = nullptr;
}

// The GNSS task menu's last entry follows the application's two
// instrument-combination flags (Disconnect while the first is off, Switch to
// Total Station while both are on).
TEST_F(GnssMeasureHost, TheCombinationFlagsAreTheApplications)
{
    const auto& flag = g2TaskServices().instrumentCombination;
    ASSERT_TRUE(bool(flag));
    for (auto [first, second] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
        app->OnboardInstrument = first;
        app->OnboardSecondInstrument = second;
        EXPECT_EQ(flag(0), first);
        EXPECT_EQ(flag(1), second);
    }
    app->OnboardInstrument = app->OnboardSecondInstrument = 0;
}
