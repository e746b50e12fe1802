/*
 * Drives the resection toolbar, its observation dialog and the accept step against a simulated
 * station, so that the solution is known beforehand. Observe turns a job point into the shot an
 * instrument would take there, and the fixture's Measure names the point in the bar before passing
 * it that shot. A shot counts only while a point is named, and each accepted shot uses the name
 * up. Dialogs run modally inside the command that opens them, so their scripted answers must be
 * queued first and in the order the dialogs appear. Accepting is checked through the raw records,
 * the stored point and the resulting orientation.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <tuple>
#include <QRegularExpression>
#include <cmath>

#include "app/PickBarsFixture.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ModalScript.h"
#include "setup/OrientateResultDlg.h"
#include "setup/ResectionDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/bars/ResectionToolbar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/config/T2BarHost.h"

namespace {

// Radians in one degree; Observe divides by it because its circle and zenith angles are in
// degrees.
constexpr double kRad = M_PI / 180.0;

// The true station (1000, 2000, 50), the circle turned 37.1234, instrument
// height 1.5 and target height 1.8.
Shot Observe(const Pnt& p, bool withDistance, double hi = 1.5)
{
    // Worked for P2: dE 150 and dN -40 give a horizontal distance of 155.24, and v is 48.1 + 1.8 -
    // 50 - 1.5 = -1.6, a slightly downward sight.
    const double dE = p.GetX() - 1000.0, dN = p.GetY() - 2000.0;
    const double hd = std::hypot(dE, dN), v = p.GetZ() + 1.8 - 50.0 - hi;
    // With dE as the first argument, atan2 gives the azimuth clockwise from north: 104.93 for P2,
    // which less 37.1234 is a circle reading of 67.81. The second angle is counted from the
    // zenith, so P2's downward sight comes out just over 90. The distance is the slope distance,
    // or NOVALUE for a shot with angles only.
    return Shot(normang(std::atan2(dE, dN) / kRad - 37.1234), std::atan2(hd, v) / kRad,
                withDistance ? std::hypot(hd, v) : NOVALUE, 1.8);
}

// Starts each test with the four known points in the job and an open, empty resection bar.
class ResectionBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this one has to stop
        // by itself before it uses a frame that may not exist.
        if (HasFatalFailure())
            return;
        for (const Pnt& p : kPoints)
            JobPoint(p);
        frame->ShowResectionToolbar(1);
        bar = dynamic_cast<CResectionToolbar*>(frame->GetBar(FrameBar::Resection));
        ASSERT_NE(bar, nullptr);
        // Records must reach the raw file at once, because the tests read it back while the job is
        // still open.
        app->GetRawFile()->SetFlushEachWrite(1);
    }
    // Names the point in the bar's field and measures it.
    void Measure(const Pnt& p, bool withDistance)
    {
        bar->SetPointText(p.GetIdTxt());
        bar->OnPointChanged();
        // A fatal failure here returns from Measure only; the calling test goes on.
        ASSERT_EQ(bar->HasPoint(), 1) << p.GetIdTxt().toStdString();
        bar->AddShot(Observe(p, withDistance));
        EXPECT_EQ(bar->HasPoint(), 0);
    }

    // The points lie in four different quadrants around the station. Their order matters: P1 is
    // measured first and so becomes the reference and the backsight.
    const Pnt kPoints[4] = {Pnt("P1", 1080.0, 2110.0, 55.2), Pnt("P2", 1150.0, 1960.0, 48.1),
                            Pnt("P3", 940.0, 1890.0, 51.7), Pnt("P4", 870.0, 2060.0, 46.3)};
    // The tests keep using this pointer after hiding and showing the toolbar, so they rely on the
    // frame keeping the same bar object.
    CResectionToolbar* bar = nullptr;
};

} // namespace

TEST_F(ResectionBar, PickShotsGridClicksAndHeight)
{
    EXPECT_EQ(frame->GetMode(), FrameModes::Resection);
    EXPECT_EQ(bar->StatusText(), CLoadStr(15055));
    EXPECT_EQ(bar->StatusColour(), CResectionToolbar::Red);
    EXPECT_FALSE(Enabled(bar, CResectionToolbar::IdAccept));
    EXPECT_FALSE(Enabled(bar, CResectionToolbar::IdShowObservations));

    // A name that is not a job point leaves no current point.
    bar->SetPointText("NOPE");
    bar->OnPointChanged();
    EXPECT_EQ(bar->HasPoint(), 0);

    // A pick on the map names the point.
    CgPoint* p1 = doc->GetPoints()->FindPoint("P1");
    EXPECT_EQ(bar->InputCallback(CResectionToolbar::Notice, p1), 1);
    EXPECT_EQ(bar->CurrentPoint(), p1);
    EXPECT_EQ(SketchMarkers("resection"), 1) << "the current point";
    bar->AddShot(Observe(kPoints[0], true));
    EXPECT_EQ(bar->HasPoint(), 0) << "the next shot needs a point again";
    EXPECT_EQ(SketchMarkers("resection"), 2) << "the observed point, unsolved, with its contrast";
    bar->AddShot(Observe(kPoints[0], true));
    EXPECT_EQ(bar->Resection().GetCount(), 1) << "a shot without a current point is dropped";
    EXPECT_TRUE(Enabled(bar, CResectionToolbar::IdShowObservations));
    // P2 brings an angle and a distance, P3 only an angle, so the solution has to cope with mixed
    // observations.
    Measure(kPoints[1], true);
    Measure(kPoints[2], false);
    EXPECT_EQ(bar->StatusColour(), CResectionToolbar::Green);
    EXPECT_TRUE(Enabled(bar, CResectionToolbar::IdAccept));
    Pnt s;
    bar->Resection().GetStation(s);
    EXPECT_NEAR(s.GetX(), 1000.0, 1e-6);
    EXPECT_NEAR(s.GetY(), 2000.0, 1e-6);
    // The accept test expects -1 from this helper once the bar is done, so 0 or more only tells
    // that the sketch is still there.
    EXPECT_GE(SketchMarkers("resection"), 0) << "lines to the points";

    // The dialog: the backsight mark moves, the first observation leaves
    // the position solution (so too few equations remain), then comes back.
    ResectionObs* first = bar->Resection().GetFirst();
    // GetNext carries on from the GetFirst call above, so the two must stay in this order. Both
    // pointers refer to the live observations, through which the dialog's changes are seen.
    ResectionObs* second = bar->Resection().GetNext();
    QStringList statuses;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CResectionDlg*>(d);
        // Some other dialog is cancelled here; statuses then stays empty and the size check after
        // the command fails.
        if (!dlg)
            return IDCANCEL;
        // Row 0 is the header, so the three observations take rows 1 to 3, in the order measured.
        EXPECT_EQ(dlg->Grid().GetRowCount(), 4);
        EXPECT_EQ(dlg->Grid().GetItemText(2, CResectionDlg::ColName), "P2");
        EXPECT_TRUE(dlg->Grid().GetItemText(2, CResectionDlg::ColAngleRes).size() > 0);
        EXPECT_TRUE(dlg->Grid().GetItemText(1, CResectionDlg::ColAngleRes).isEmpty()) << "the reference";
        // The backsight mark is exclusive: setting it on P2 takes it from P1.
        dlg->OnGridClick(2, CResectionDlg::ColBacksight);
        EXPECT_EQ(first->Backsight, 0);
        EXPECT_EQ(second->Backsight, 1);
        dlg->OnGridClick(1, CResectionDlg::ColPosition);
        EXPECT_EQ(first->UseForPosition, 0);
        statuses << dlg->StatusText();
        EXPECT_TRUE(dlg->Grid().GetItemText(2, CResectionDlg::ColAngleRes).isEmpty()) << "hidden without a solution";
        dlg->OnGridClick(1, CResectionDlg::ColPosition);
        statuses << dlg->StatusText();
        dlg->OnGridClick(0, CResectionDlg::ColPosition); // the header changes nothing
        return IDOK;
    });
    Command(bar, CResectionToolbar::IdShowObservations);
    // Fatal, since the lines below index both entries.
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0], CLoadStr(15068).arg(CLoadStr(15055)));
    EXPECT_TRUE(statuses[1].startsWith(CLoadStr(15067).arg(QString()).left(4)));
    EXPECT_EQ(first->UseForPosition, 1);
    EXPECT_EQ(bar->StatusColour(), CResectionToolbar::Green);

    // A height change moves the elevation and height residuals only.
    const double heightRes = first->HeightResidual;
    bar->SetHeightText("2.000");
    bar->OnHeightChanged();
    Pnt after;
    bar->Resection().GetStation(after);
    EXPECT_DOUBLE_EQ(after.GetX(), s.GetX());
    EXPECT_DOUBLE_EQ(after.GetY(), s.GetY());
    // The shots were made with instrument height 1.5 while the bar held 0, so the station first
    // comes out at 55.2 + 1.8 - 5.5 = 51.5; with 2.000 entered it drops to 49.5.
    EXPECT_NEAR(after.GetZ(), s.GetZ() - 2.0, 1e-9); // the bar started at height 0
    // The instrument height enters the station elevation and each height
    // residual alike, so the residuals stay.
    EXPECT_NEAR(first->HeightResidual, heightRes, 1e-9);

    // Opening again starts an empty resection.
    frame->ShowResectionToolbar(0);
    frame->ShowResectionToolbar(1);
    EXPECT_EQ(bar->Resection().GetCount(), 0);
    EXPECT_EQ(bar->StatusText(), CLoadStr(15055));
    EXPECT_EQ(bar->StatusColour(), CResectionToolbar::Red);
}

// The instrument bar hands its resection-mode shots to this bar through the
// program's bar host, and only while a point is named.
TEST_F(ResectionBar, InstrumentBarShotsReachTheBar)
{
    GetT2BarHost()->ResectionAddShot(Observe(kPoints[0], true));
    EXPECT_EQ(bar->Resection().GetCount(), 0) << "no point named yet";
    bar->SetPointText(kPoints[0].GetIdTxt());
    bar->OnPointChanged();
    GetT2BarHost()->ResectionAddShot(Observe(kPoints[0], true));
    EXPECT_EQ(bar->Resection().GetCount(), 1);
    EXPECT_EQ(bar->HasPoint(), 0);
}

TEST_F(ResectionBar, AcceptStoresLogsAndSetsUpOnce)
{
    // Matches the height Observe assumes, without which the stored elevation would not be 50.
    bar->SetHeightText("1.500");
    bar->OnHeightChanged();
    for (const Pnt& p : kPoints)
        Measure(p, true);
    ASSERT_EQ(bar->Resection().GetResult(), 1);
    // Counted after measuring, so that the lines past this index are those written by accepting.
    const int before = int(RawLines().size());

    // A cancelled store dialog keeps everything.
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, CResectionToolbar::IdAccept);
    EXPECT_EQ(int(RawLines().size()), before);
    EXPECT_EQ(frame->GetMode(), FrameModes::Resection);
    EXPECT_EQ(bar->Resection().GetCount(), 4);

    // Stored; the set-up summary is sent back to measuring again, so the
    // bar stays.
    const QString id = app->GetTraverseCtrl()->GetNextPointIdText();
    ModalScript::QueueAnswer(IDOK); // the store dialog
    ModalScript::QueueAnswer(COrientateResultDlg::ResultMeasureAgain);
    Command(bar, CResectionToolbar::IdAccept);
    EXPECT_EQ(frame->GetMode(), FrameModes::Resection);
    const QStringList written = RawLines().mid(before);
    CgPoint* station = doc->GetPoints()->FindPoint(id);
    ASSERT_NE(station, nullptr) << id.toStdString() << " " << written.join('|').toStdString();
    EXPECT_NEAR(station->getPnt().GetX(), 1000.0, 1e-6);
    EXPECT_NEAR(station->getPnt().GetY(), 2000.0, 1e-6);
    EXPECT_NEAR(station->getPnt().GetZ(), 50.0, 1e-6);

    const int start = int(written.indexOf("--" + CLoadStr(24154)));
    ASSERT_GE(start, 0) << written.join('|').toStdString();
    // The observed points follow the heading directly, in the order measured: P1 at start + 1
    // through P4 at start + 4.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(written.value(start + 1 + i).startsWith("SP,PN" + kPoints[i].GetIdTxt() + ","))
            << written.value(start + 1 + i).toStdString();
    EXPECT_EQ(written.filter(QRegularExpression("^RS,")).size(), 4);
    EXPECT_GE(written.filter(QRegularExpression("^LS,")).size(), 1);
    EXPECT_EQ(written.filter(CLoadStr(24155) + CLoadStr(24157)).size(), 4);
    // indexOf with an expression needs the whole line to match, hence the trailing wildcard;
    // filter, used above, accepts a match anywhere, hence its anchors.
    const int precision = int(written.indexOf(QRegularExpression("^--" + QRegularExpression::escape(CLoadStr(24159).left(10)) + ".*")));
    ASSERT_GT(precision, start) << written.join('|').toStdString();
    EXPECT_TRUE(written.value(precision + 1).startsWith("SP,PN" + id + ",")) << written.value(precision + 1).toStdString();
    const int spCount = int(written.filter(QRegularExpression("^SP,")).size());

    // Accepting again repeats only the set-up, which is now applied. (The
    // program's offer to keep the last set-up is taken as made already.)
    app->SetupOffered = 1;
    ModalScript::QueueAnswer(IDOK); // the set-up summary
    Command(bar, CResectionToolbar::IdAccept);
    const QStringList again = RawLines().mid(before);
    // This list spans both accepts, so an unchanged count shows that the second one stored no
    // point again.
    EXPECT_EQ(again.filter(QRegularExpression("^SP,")).size(), spCount);
    EXPECT_EQ(again.count("--" + CLoadStr(24154)), 1);
    EXPECT_NE(frame->GetMode(), FrameModes::Resection);
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    ASSERT_NE(o.StationPoint, nullptr);
    EXPECT_EQ(o.StationPoint->getName(), id);
    ASSERT_NE(o.BacksightPoint, nullptr);
    EXPECT_EQ(o.BacksightPoint->getName(), "P1");
    // The correction found is the circle offset that Observe subtracted from each azimuth.
    EXPECT_NEAR(o.GetOrientationCorrection(), 37.1234, 1e-6);
    EXPECT_EQ(SketchMarkers("resection"), -1);
}

// Pictures of the bar in the frame and of the observation dialog, both
// ways round, with the bar's controls whole and apart.
TEST_F(ResectionBar, ScreensBothWays)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        frame->MoveWindow(CRect(0, 0, w, h));
        app->GetHiDpi()->InitScaling(w, h);
        frame->ShowResectionToolbar(0);
        // Showing the bar again after the new scaling also empties the resection, so the second
        // pass does not add to the first one's observations.
        frame->ShowResectionToolbar(1);
        bar->SetHeightText("1.500");
        bar->OnHeightChanged();
        for (const Pnt& p : kPoints)
            Measure(p, p.GetIdTxt() != "P3");
        // Lets pending layout and painting finish before the picture is taken.
        QCoreApplication::processEvents();
        frame->GetWidget()->grab().toImage().save(dir + "/resection-bar-" + name + ".png");
        EXPECT_EQ(ExpectControlsApart(bar->GetWidget()), 8u);
        ModalScript::QueueAnswer([&, n = QString::fromLatin1(name)](CDialog* d, const QString&) {
            QWidget* t = d->GetWidget();
            t->resize(w, h);
            d->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            t->grab().toImage().save(dir + "/resection-dialog-" + n + ".png");
            auto* dlg = dynamic_cast<CResectionDlg*>(d);
            // The fatal form cannot be used in a lambda that returns a value, so the null case is
            // checked again before the grid is touched.
            EXPECT_NE(dlg, nullptr);
            if (dlg)
                EXPECT_TRUE(t->rect().contains(dlg->Grid().GetWidget()->geometry()));
            return IDOK;
        });
        Command(bar, CResectionToolbar::IdShowObservations);
    }
}
