#include <gtest/gtest.h>

#include <GeographicLib/TransverseMercator.hpp>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QAbstractButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "StakeBarFixture.h"
#include "app/AppStakeHost.h"
#include "app/PickBarsFixture.h"
#include "frame/PowerThread.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "platform/csmap/CsMap.h"
#include "platform/surface/TwSurface.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/Btn.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"
#include "frame/ScreenScale.h"

namespace {


std::vector<int> ListData(CComboEx* combo)
{
    std::vector<int> out;
    for (int i = 0; i < combo->GetCount(); ++i)
        out.push_back(int(combo->GetItemData(i)));
    return out;
}

class StakeBarApp : public StakeBarFixture
{
protected:
    void SetUp() override
    {
        // Power notices by hand: the system bus's own thread (inside Qt,
        // out of the thread checker's sight) has no part in these tests.
        CMainFrame::SetPowerSourceFactory([] { return std::unique_ptr<IPowerNoticeSource>(new CQueuedPowerSource); });
        StakeBarFixture::SetUp();
    }
    void TearDown() override
    {
        StakeBarFixture::TearDown();
        CMainFrame::SetPowerSourceFactory(nullptr);
    }
    // The start timer fires.
    void GoLive()
    {
        ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->IsActive() == 1; }, 5000));
    }
    // The bar staking target on a screen of w x h, laid out along its
    // bottom edge; over the map (with its controls above it) rather than
    // the graphical stake view when onTheMap.
    void StakeOnScreen(int w, int h, const Pnt& target, bool onTheMap)
    {
        frame->MoveWindow(CRect(0, 0, w, h));
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        app->Landscape = w > h ? 1 : 0;
        screenscale::Apply(app.get(), w, h);
        frame->ShowStakeBarFree(1);
        bar->StakePoint(&target);
        if (onTheMap)
            frame->ShowStakeView(0, QString());
        frame->RecalcLayout();
        frame->GetWidget()->show();
        bar->LayOut();
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            return bar->IsBarShown() && !bar->LayoutDirty() && bar->GetWidget()->geometry().bottom() == h - 1;
        }));
    }
    std::vector<UINT> Shown() const
    {
        std::vector<UINT> ids;
        for (const auto& [id, visible] : bar->ButtonVisibility())
            if (visible)
                ids.push_back(id);
        return ids;
    }
};

using B = CStakeBar;

TEST_F(StakeBarApp, EntryOperationsByInstrumentKind)
{
    const Pnt target("P7", 1010.0, 2020.0, 12.5, "KERB");
    struct Case
    {
        int kind, stakeSystem, robotic;
        std::vector<int> list;
        int method;
    };
    // No model with continuous measurement is connected: a total station
    // navigates by angles (3) and shows the angle rows; its demo follows
    // the stake system.
    const Case cases[] = {
        {2, 2, 1, {1, 2, 4}, 3}, {256, 1, 1, {1, 2, 4}, 3}, {3, 1, 1, {1, 2, 4}, 1},
        {4, 2, 1, {2, 4}, 2},    {32, 0, 0, {2, 4}, 0},     {16, 1, 1, {2, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        app->SetInstrumentType(c.kind);
        stake->SetStakeSystem(c.stakeSystem);
        stake->RoboticMode = c.robotic;
        frame->ShowStakeTargetBar(1, &target);
        EXPECT_EQ(bar->TargetKind(), 1);
        EXPECT_EQ(bar->Launcher(), 1);
        EXPECT_EQ(bar->PointStakeout(), 1);
        EXPECT_EQ(bar->Title(), CLoadStr(24595).arg("P7", "KERB"));
        EXPECT_EQ(bar->TitleStatic()->GetWindowText(), bar->Title());
        EXPECT_EQ(ListData(bar->DisplayCombo()), c.list);
        EXPECT_EQ(bar->Method(), c.method);
        EXPECT_EQ(bar->IsActive(), 0) << "starting, not live";
        EXPECT_FALSE(bar->ListRowShown());
        frame->ShowStakeTargetBar(0, nullptr);
    }
}

TEST_F(StakeBarApp, OtherEntriesSetTheirKindLauncherAndList)
{
    app->SetInstrumentType(4);
    // A null target: both name and description are the placeholder.
    bar->StakePoint(nullptr);
    EXPECT_EQ(bar->Title(), CLoadStr(24595).arg(CLoadStr(24596), CLoadStr(24596)));
    EXPECT_FALSE(bar->TargetPnt().IsDefined());
    EXPECT_EQ(bar->DisplayMode(), 2);

    // No line and no layout mode: refused, the entry's first step only.
    EXPECT_EQ(bar->StakePointOnLine(nullptr, nullptr, 0, 5.0, 1.0, nullptr), 0);
    EXPECT_EQ(bar->Launcher(), 2);
    EXPECT_EQ(bar->Title(), CLoadStr(24595).arg(CLoadStr(24596), CLoadStr(24596))) << "title untouched";

    frame->ShowStakeAlignmentBar(1, nullptr, 0);
    EXPECT_EQ(bar->TargetKind(), 3);
    EXPECT_EQ(bar->Launcher(), 3);
    EXPECT_EQ(bar->FromStakeLine(), 1);
    EXPECT_EQ(bar->HingeIndex(), 0);
    EXPECT_EQ(bar->Title(), CLoadStr(24597));
    EXPECT_EQ(ListData(bar->DisplayCombo()), (std::vector<int>{2, 8, 16}));
    EXPECT_TRUE(bar->ListRowShown());
    EXPECT_EQ(bar->DisplayMode(), 2) << "the previous mode is in the list";
    bar->DisplayCombo()->SelectByData(16, 1);
    frame->ShowStakeAlignmentBar(0, nullptr, 0);

    // 16 is not offered for a plain point: the nearest entry (4) is taken.
    bar->StakePoint(nullptr);
    EXPECT_EQ(ListData(bar->DisplayCombo()), (std::vector<int>{2, 4}));

    frame->ShowStakeElevationBar(1, 12.5, QString());
    EXPECT_EQ(bar->TargetKind(), 6);
    EXPECT_EQ(bar->Launcher(), 6);
    EXPECT_EQ(bar->DisplayMode(), 32);
    EXPECT_EQ(bar->DisplayCombo()->GetCount(), 0);
    EXPECT_FALSE(bar->ListRowShown());
    EXPECT_EQ(Shown(), (std::vector<UINT>{B::IdSettings, B::IdExit}));
    EXPECT_TRUE(bar->Title().startsWith(CLoadStr(15071)));
    frame->ShowStakeElevationBar(0, 0, QString());

    stake->StakeToSurface = 0;
    frame->ShowStakeBarFree(1);
    EXPECT_EQ(bar->TargetKind(), 5);
    EXPECT_EQ(bar->Launcher(), 5);
    EXPECT_EQ(stake->StakeToSurface, 1);
    EXPECT_EQ(Shown(), (std::vector<UINT>{B::IdSettings, B::IdExit}));
    frame->ShowStakeBarFree(0);
}

// Staking to the active surface: the title names the surface, and the cut or
// fill is taken to the surface's elevation under the position.
TEST_F(StakeBarApp, StakingToTheActiveSurfaceUsesItsElevation)
{
    app->SetInstrumentType(4);
    // A plane rising 0.1 m per metre eastwards: z = 100 + 0.1 (E - 1000).
    twAddListStart("Ground");
    for (auto [e, n] : {std::pair{1000.0, 2000.0}, {1100.0, 2000.0}, {1100.0, 2100.0}, {1000.0, 2100.0}})
        twAddListPnt(e, n, 100.0 + 0.1 * (e - 1000.0));
    ASSERT_EQ(twAddListEnd(), 1);
    SurfaceQV surface;
    surface.setName(QStringLiteral("Ground"));
    app->SetActiveSurface(&surface);

    frame->ShowStakeBarFree(1);
    EXPECT_EQ(bar->TargetKind(), 5);
    EXPECT_EQ(bar->TargetText(), CLoadStr(15070) + QStringLiteral("Ground"));

    struct Case
    {
        Pnt position;
        double delta, targetZ;
    };
    const Case cases[] = {
        {Pnt("", 1050.0, 2050.0, 103.0), -2.0, 105.0},     // below the surface: fill
        {Pnt("", 1080.0, 2010.0, 110.5), 2.5, 108.0},      // above: cut
        {Pnt("", 1050.0, 2050.0, NOVALUE), NOVALUE, 105.0}, // no elevation: no cut or fill
        {Pnt("", 900.0, 2050.0, 103.0), NOVALUE, NOVALUE},  // off the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.GetX());
        const double d = bar->GetDeltaZ(c.position);
        if (c.delta == NOVALUE)
            EXPECT_EQ(d, NOVALUE);
        else
            EXPECT_NEAR(d, c.delta, 1e-9);
        if (c.targetZ == NOVALUE)
            EXPECT_EQ(bar->TargetPnt().GetZ(), NOVALUE);
        else
            EXPECT_NEAR(bar->TargetPnt().GetZ(), c.targetZ, 1e-9);
    }
    frame->ShowStakeBarFree(0);
    app->SetActiveSurface(nullptr);
    twClearSurface("Ground");
}

TEST_F(StakeBarApp, ButtonsFollowTheMethodAndTheTitleTheMode)
{
    app->SetInstrumentType(4);
    stake->SetStakeSystem(0);
    bar->StakePoint(nullptr);
    EXPECT_EQ(Shown(), (std::vector<UINT>{B::IdMethod, B::IdInfo, B::IdZoom, B::IdNextPoint, B::IdSettings, B::IdExit}));
    bar->SetNavigationMethod(2);
    EXPECT_EQ(Shown(), (std::vector<UINT>{B::IdMethod, B::IdInfo, B::IdObsBar, B::IdNextPoint, B::IdSettings, B::IdExit}));

    const Pnt wall("W1", 1.0, 2.0, 3.0);
    stake->SetPointStakeMode(StkManager::ModeWall);
    bar->StakePoint(&wall);
    EXPECT_EQ(bar->Title(), CLoadStr(15690).arg("W1"));
    stake->SetPointStakeMode(StkManager::ModePipe);
    bar->UpdateTitle();
    EXPECT_TRUE(bar->Title().startsWith(CLoadStr(15671)));
    EXPECT_EQ(bar->Button(B::IdStore)->GetWindowText(), CLoadStr(15670)) << "a layout mode's stakeout";
    EXPECT_FALSE(bar->InfoEnabled()) << "pipe mode";
    stake->ResetPointStakeMode();
    bar->StakePoint(&wall);
    EXPECT_EQ(bar->Button(B::IdStore)->GetWindowText(), CLoadStr(24610));
    EXPECT_EQ(bar->Title(), CLoadStr(24595).arg("W1", CLoadStr(24596)));
    EXPECT_TRUE(bar->InfoEnabled());
}

// The bar's own pixel rules at the base scale.
TEST_F(StakeBarApp, LayoutOfThreeOptionalButtonsAndTheWidthCap)
{
    app->GetHiDpi()->InitScaling(0, 0);
    app->SetInstrumentType(4);
    // An alignment given by station and offset from the alignment bar shows
    // information and section beside settings and exit: three optional.
    frame->ShowStakeAlignmentBar(1, nullptr, 0);
    bar->StakeAlignment(nullptr, -1, 0, 1);
    ASSERT_EQ(Shown(), (std::vector<UINT>{B::IdInfo, B::IdZoom, B::IdSection, B::IdSettings, B::IdExit}));
    for (const auto& [client, exitRight] : {std::pair{300, 299}, std::pair{520, 399}}) {
        SCOPED_TRACE(client);
        bar->MoveWindow(0, 0, client, bar->Thickness());
        bar->LayOut();
        const int u = (std::min(client, 400) - 5) / 5;
        int x = 1; // the list row is shown: buttons from x 1
        for (UINT id : {B::IdInfo, B::IdZoom, B::IdSection, B::IdSettings}) {
            const CRect r = bar->Button(id)->GetWindowRect();
            EXPECT_EQ(bar->Button(id)->GetWidget()->geometry().x(), x) << id;
            EXPECT_EQ(bar->Button(id)->GetWidget()->width(), u) << id;
            (void)r;
            x += u + 1;
        }
        QWidget* exit = bar->Button(B::IdExit)->GetWidget();
        EXPECT_EQ(exit->geometry().x(), x);
        EXPECT_EQ(exit->geometry().x() + exit->width(), exitRight);
        EXPECT_FALSE(bar->Button(B::IdStore)->IsWindowVisible());
    }
    frame->ShowStakeAlignmentBar(0, nullptr, 0);
}

// The bar on a VGA screen held either way, scaled as the program scales it:
// inside the screen at the bottom, as high as the scale makes it, its shown
// buttons inside it and clear of each other. The pictures are kept to be
// looked at.
TEST_F(StakeBarApp, BothWaysUpOnAScaledScreenEveryButtonFits)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    app->SetInstrumentType(2);
    const Pnt target("P3", 2000.0, 1000.0, 100.0);
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
        ASSERT_NO_FATAL_FAILURE(StakeOnScreen(w, h, target, false));
        const QRect barRect = bar->GetWidget()->geometry();
        EXPECT_GE(barRect.left(), 0);
        EXPECT_LE(barRect.right(), w - 1);
        EXPECT_EQ(barRect.bottom(), h - 1);
        std::vector<QRect> shown;
        for (const auto& [id, visible] : bar->ButtonVisibility()) {
            if (!visible)
                continue;
            const QRect r = bar->Button(id)->GetWidget()->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), barRect.size()).contains(r)) << id;
            EXPECT_GE(r.height(), app->GetHiDpi()->ScaleY(20)) << id << ": taller than a base-scaled row";
            for (const QRect& other : shown)
                EXPECT_FALSE(r.intersects(other)) << id;
            shown.push_back(r);
        }
        EXPECT_FALSE(shown.empty());
        bar->GetWidget()->grab().toImage().save(QStringLiteral("%1/stake-bar-%2x%3.png").arg(dir).arg(w).arg(h));
    }
    frame->ShowStakeBarFree(0);
}

// A progress window over the main window (the driver's own, made with no
// parent, or one made over the main window, with or without its cancel
// button) lies over the map and covers none of the buttons of the bars
// around it, either way up: a measurement taken from the bar leaves them in
// sight.
TEST_F(StakeBarApp, TheMeasuringWindowLeavesEveryButtonInSight)
{
    app->SetInstrumentType(2);
    app->ProjectShown = 1; // the map's controls show with a project
    const Pnt target("P3", 2000.0, 1000.0, 100.0);
    struct Case
    {
        const char* name;
        bool overTheMainWindow;
        bool withCancel;
    };
    const Case cases[] = {{"the driver's", false, false},
                          {"the driver's with a cancel button", false, true},
                          {"over the main window", true, true}};
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
        ASSERT_NO_FATAL_FAILURE(StakeOnScreen(w, h, target, true));
        ASSERT_TRUE(frame->GetBar(FrameBar::ViewControl)->IsBarShown());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CProgressWnd progress;
            ASSERT_TRUE(progress.Create(c.overTheMainWindow ? frame : nullptr, QStringLiteral("Instrument"), FALSE,
                                        c.withCancel ? TRUE : FALSE));
            progress.SetText(QStringLiteral("Measuring..."));
            progress.Show();
            const QWidget* window = progress.GetWidget();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->isVisible());
            const QRect covered = window->frameGeometry();
            const QWidget* mainWindow = frame->GetWidget();
            EXPECT_TRUE(QRect(mainWindow->mapToGlobal(QPoint(0, 0)), mainWindow->size()).contains(covered))
                << covered.x() << "," << covered.y() << " " << covered.width() << "x" << covered.height();
            int buttons = 0;
            for (const QAbstractButton* b : mainWindow->findChildren<QAbstractButton*>()) {
                if (!b->isVisibleTo(mainWindow) || window->isAncestorOf(b))
                    continue; // its own cancel button is no bar's
                ++buttons;
                const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_FALSE(covered.intersects(r)) << b->text().toStdString() << " at " << r.x() << "," << r.y();
            }
            EXPECT_GT(buttons, 3) << "the bars show their buttons";
        }
    }
    frame->ShowStakeBarFree(0);
}

TEST_F(StakeBarApp, ObservationsBeforeTheTimerAreOnlyKept)
{
    app->SetInstrumentType(4);
    bar->StakePoint(nullptr);
    bar->SetShot(Shot(10.0, 90.0, 25.0));
    EXPECT_DOUBLE_EQ(bar->LastShot().GetHA(), 10.0);
    EXPECT_FALSE(bar->CurrentPnt().IsDefined());
    Shot s;
    EXPECT_EQ(bar->GetTargetShot(&s), 0);
    GoLive();
    // After the timer the first position is posted even without a move.
    bar->OnGnssPosition(GnssRecord(0.0, 0.0, 0.0));
    EXPECT_EQ(bar->PostedPositions(), 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->CurrentPnt().IsDefined() != 0; }, 5000));
}

TEST_F(StakeBarApp, SmallMovesAreMeasuredAgainstTheLastPositionSeen)
{
    app->SetInstrumentType(4);
    bar->StakePoint(nullptr);
    GoLive();
    bar->OnGnssPosition(GnssRecord(5000.0, 3000.0, 100.0));
    const int first = bar->PostedPositions();
    bar->OnGnssPosition(GnssRecord(5000.0005, 3000.0005, 100.0005));
    EXPECT_EQ(bar->PostedPositions(), first) << "0.0005 is not a move";
    bar->OnGnssPosition(GnssRecord(5000.0017, 3000.0005, 100.0005));
    EXPECT_EQ(bar->PostedPositions(), first + 1) << "0.0012 from the last seen";
    bar->OnGnssPosition(GnssRecord(NOVALUE, 3000.0, 100.0));
    G2Data none;
    bar->OnGnssPosition(none); // no conversion made: nothing
    EXPECT_EQ(bar->PostedPositions(), first + 1);
}

// A receiver thread publishing at 50 Hz through the manager's position
// update: a standing receiver posts once, a moving one every record, and the
// bar destroyed meanwhile is never called again.
TEST_F(StakeBarApp, ReceiverThreadPublishesWhileTheBarGoes)
{
    G2* g2 = app->GetG2();
    ASSERT_NE(g2, nullptr);
    app->SetInstrumentType(4);
    bar->StakePoint(nullptr);
    GoLive();
    std::atomic<bool> stop{false};
    std::atomic<int> records{0};
    std::atomic<double> step{0.0};
    std::thread receiver([&] {
        double n = 7000.0;
        while (!stop.load()) {
            n += step.load();
            g2->NotifyStakePosition(GnssRecord(n, 4000.0, 50.0));
            ++records;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ASSERT_TRUE(qvtest::PumpUntil([&] { return records.load() >= 10; }, 10000));
    const int standing = bar->PostedPositions();
    EXPECT_EQ(standing, 1) << "only the forced first";
    step = 0.01;
    const int before = records.load();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return records.load() >= before + 10; }, 10000));
    EXPECT_GE(bar->PostedPositions(), standing + 8);
    // The frame's end: the window goes and the bar with it while records
    // keep coming.
    frame->GetBar(FrameBar::Staking)->DestroyWindow();
    const int after = bar->PostedPositions();
    const int seen = records.load();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return records.load() >= seen + 5; }, 10000));
    EXPECT_EQ(bar->PostedPositions(), after) << "no call after the window went";
    stop = true;
    receiver.join();
}

TEST_F(StakeBarApp, ScreensOfAPointAndAnAlignmentStakeout)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    app->SetInstrumentType(2);
    const Pnt target("P7", 1010.0, 2020.0, 12.5, "KERB");
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        frame->MoveWindow(CRect(0, 0, w, h));
        app->GetHiDpi()->InitScaling(w, h);
        frame->ShowStakeTargetBar(1, &target);
        QCoreApplication::processEvents();
        frame->GetWidget()->grab().toImage().save(dir + "/stake-bar-point-" + name + ".png");
        EXPECT_GE(ExpectControlsApart(bar->GetWidget()), 5u);
        frame->ShowStakeTargetBar(0, nullptr);
        frame->ShowStakeAlignmentBar(1, nullptr, 0);
        QCoreApplication::processEvents();
        frame->GetWidget()->grab().toImage().save(dir + "/stake-bar-alignment-" + name + ".png");
        EXPECT_GE(ExpectControlsApart(bar->GetWidget()), 4u);
        frame->ShowStakeAlignmentBar(0, nullptr, 0);
    }
}

// WGS84 positions into a UTM job in metres and in US survey feet, against
// GeographicLib's transverse Mercator on the NAD83 ellipsoid.
TEST(StakeGnssPosition, WgsToTheJobGridAgreesWithGeographicLib)
{
    apptest::ProgramFolder folder;
    apptest::EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    QDir().mkpath(CGPSPosition::MappingFolder());
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    CGPSPosition pos;
    ASSERT_EQ(pos.OpenDictionaries("Start"), 1);
    QString message;
    ASSERT_EQ(pos.SetJobSystem("UTM83-11", 0, QString(), message), 1) << message.toStdString();
    const GeographicLib::TransverseMercator tm(6378137.0, 1 / 298.257222101, 0.9996);
    const double usFoot = 1200.0 / 3937.0;
    for (int unit : {int(UL_Metre), int(UL_UsFoot)}) {
        CSurveyUtility units;
        units.SetUnitLen(unit, 0);
        for (auto [lat, lon, h] : {std::tuple{34.2, -117.5, 150.0}, std::tuple{33.9, -116.2, 1200.0},
                                   std::tuple{36.1, -118.9, -20.0}}) {
            double x = 0, y = 0;
            tm.Forward(-117.0, lat, lon, x, y);
            Pnt p;
            ASSERT_EQ(GnssToJobPoint(pos, &units, nullptr, lat, lon, h, &p), 1);
            const double f = unit == UL_UsFoot ? 1.0 / usFoot : 1.0;
            EXPECT_NEAR(p.GetX(), (x + 500000.0) * f, 0.001 * f) << unit << " " << lat;
            EXPECT_NEAR(p.GetY(), y * f, 0.001 * f) << unit << " " << lat;
            EXPECT_NEAR(p.GetZ(), h * f, 1e-6) << "no geoid";
            EXPECT_TRUE(p.IsDefined());
        }
    }
}

} // namespace
