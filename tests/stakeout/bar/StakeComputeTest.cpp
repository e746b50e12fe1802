#include "StakeComputeFixture.h"

#include <QDir>
#include <cmath>

#include "design/Alignments.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "support/NorthArrowPicture.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SlopeStake.h"
#include "totalstation/config/T2DialogBar.h"

namespace {

struct DeltaCase
{
    const char* name;
    int refMode;
    Pnt position, target;
    double deltaA, deltaB;
    int labelText; // the view's caption
};

} // namespace

// Each reference mode in closed form: the two deltas of a position against
// a point target, with the station at the origin, the reference point
// (RP) north-east and the reference line (L1 -> L2) due north.
TEST_F(StakeComputeApp, ReferenceModesInClosedForm)
{
    Station(Pnt("S1", 0.0, 0.0, 10.0));
    JobPoint(Pnt("RP", 0.0, 100.0, 0.0));
    JobPoint(Pnt("L1", 0.0, 0.0, 0.0));
    JobPoint(Pnt("L2", 0.0, 100.0, 0.0));
    stake->SetRefPnt("RP");
    stake->SetRefLine1("L1");
    stake->SetRefLine2("L2");
    const DeltaCase cases[] = {
        // North: plain coordinate differences.
        {"north", 0, Pnt("", 1000.0, 2000.0, 5.0), Pnt("T", 1010.0, 2020.0, 5.0), 20.0, 10.0, 24725},
        {"north (8)", 8, Pnt("", 1000.0, 2000.0, 5.0), Pnt("T", 990.0, 1995.0, 5.0), -5.0, -10.0, 24725},
        // From the instrument: 3.0 beyond the position on the line from the
        // station, then 2.0 to its right as well.
        {"from instrument", 2, Pnt("", 30.0, 40.0, 5.0), Pnt("T", 31.8, 42.4, 5.0), 3.0, 0.0, 24727},
        {"from instrument, right", 2, Pnt("", 30.0, 40.0, 5.0), Pnt("T", 31.8 + 1.6, 42.4 - 1.2, 5.0), 3.0, 2.0,
         24727},
        // To the instrument the same target lies 3.0 behind the position.
        {"to instrument", 1, Pnt("", 30.0, 40.0, 5.0), Pnt("T", 31.8, 42.4, 5.0), -3.0, 0.0, 24726},
        // Towards the reference point (0, 100) from (0, 50): the target 10
        // along and 4 to the right (east).
        {"reference point", 4, Pnt("", 0.0, 50.0, 5.0), Pnt("T", 4.0, 60.0, 5.0), 10.0, 4.0, 24728},
        // Along and across the reference line.
        {"reference line", 7, Pnt("", 2.0, 40.0, 5.0), Pnt("T", 5.0, 50.0, 5.0), 10.0, 3.0, 24597},
    };
    app->SetInstrumentType(2);
    for (const DeltaCase& c : cases) {
        SCOPED_TRACE(c.name);
        stake->SetRefMode(c.refMode);
        StakePointLive(2, c.target);
        At(c.position.GetX(), c.position.GetY(), c.position.GetZ());
        EXPECT_EQ(stake->GetRefMode(), c.refMode) << "no fallback";
        EXPECT_NEAR(bar->m_deltaA, c.deltaA, 1e-9);
        EXPECT_NEAR(bar->m_deltaB, c.deltaB, 1e-9);
        EXPECT_NEAR(bar->m_horzDist, dist(c.position, c.target), 1e-9);
        EXPECT_NEAR(bar->m_deltaZ, 0.0, 1e-9);
        EXPECT_EQ(bar->ViewLabel(), CLoadStr(c.labelText));
    }
}

// Modes 0 and 8 put their origin north of the position; at northing 0 (a
// room set-up about 0,0) twice the northing is the position itself, which
// would leave the sight line without a direction.
TEST_F(StakeComputeApp, TheNorthOriginLiesNorthOfEveryPosition)
{
    for (double n : {0.0, 1e-7, -25.0, 40.0}) {
        SCOPED_TRACE(n);
        stake->SetRefMode(StakeRefMode::North);
        StakePointLive(4, Pnt("T", 5.0, 5.0, 0.0));
        At(3.0, n, 0.0);
        EXPECT_DOUBLE_EQ(bar->m_refPnt.GetX(), 3.0);
        EXPECT_GT(bar->m_refPnt.GetY(), n);
        EXPECT_NEAR(azm(bar->m_refPnt, bar->CurrentPnt()), 180.0, 1e-9);
    }
}

// The reference point is refused at 5.000 m from the target and taken at
// 5.001 m, in metres and in US survey feet; a refusal changes the setting to
// north once and the update runs on in that frame.
TEST_F(StakeComputeApp, ReferencePointNearerThanFiveMetresFallsBackOnce)
{
    const double usFoot = 1200.0 / 3937.0;
    struct Case
    {
        int unit;
        double metres;
        int kept;
    };
    const Case cases[] = {{UL_Metre, 5.0, 0}, {UL_Metre, 5.001, 1}, {UL_UsFoot, 5.0, 0}, {UL_UsFoot, 5.001, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 m, unit %2").arg(c.metres).arg(c.unit).toStdString());
        units->SetUnitLen(c.unit, 0);
        const double scale = c.unit == UL_UsFoot ? 1.0 / usFoot : 1.0;
        const QString id = QStringLiteral("R%1").arg(++n);
        JobPoint(Pnt(id, 100.0, 200.0 + c.metres * scale, 0.0));
        stake->SetRefPnt(id);
        stake->SetRefMode(StakeRefMode::RefPoint);
        StakePointLive(4, Pnt("T", 100.0, 200.0, 0.0));
        At(90.0, 190.0, 0.0);
        EXPECT_EQ(stake->GetRefMode(), c.kept ? 4 : 0);
        EXPECT_EQ(bar->ViewLabel(), CLoadStr(c.kept ? 24728 : 24725));
        // North's deltas after the fallback; along the reference line otherwise.
        if (!c.kept) {
            EXPECT_NEAR(bar->m_deltaA, 10.0, 1e-9);
            EXPECT_NEAR(bar->m_deltaB, 10.0, 1e-9);
        }
    }
    // Missing reference point, reference line or station: north, once.
    units->SetUnitLen(UL_Metre, 0);
    struct Missing
    {
        const char* name;
        int kind, refMode;
    };
    stake->SetRefPnt("NOPE");
    stake->SetRefLine1("NOPE");
    for (const Missing& m : {Missing{"reference point", 4, 4}, Missing{"reference line", 2, 7},
                             Missing{"no station", 2, 1}, Missing{"no station", 2, 2}}) {
        SCOPED_TRACE(m.name);
        app->SetInstrumentType(m.kind);
        stake->SetRefMode(m.refMode);
        StakePointLive(m.kind, Pnt("T", 100.0, 200.0, 0.0));
        At(90.0, 190.0, 0.0);
        EXPECT_EQ(stake->GetRefMode(), 0);
        EXPECT_NEAR(bar->m_deltaA, 10.0, 1e-9);
    }
}

// The turn angle is the target's circle reading minus the current one,
// within a half turn; in mode 1 (looking at the instrument) it changes sign.
TEST_F(StakeComputeApp, TurnAngleAndViewRotation)
{
    Station(Pnt("S1", 0.0, 0.0, 10.0));
    T2* t = app->GetT2();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->SelectModel(0x10001, 1), 1); // has an angle-only measurement
    app->SetInstrumentType(2);
    for (const auto& [refMode, expected] : {std::pair{0, -20.0}, std::pair{1, 20.0}}) {
        stake->SetRefMode(refMode);
        StakePointLive(2, Pnt("T", 10.0, 10.0, 0.0));
        bar->m_targetShot = Shot(350.0, 90.0, 14.0);
        At(5.0, 5.0, 0.0);
        bar->SetShot(Shot(10.0, 90.0, 7.0));
        EXPECT_NEAR(bar->TurnAngle(), expected, 1e-9) << refMode;
    }
    // Robotic tracking takes the turn out of the angles' hands.
    stake->RoboticMode = 1;
    bar->SetShot(Shot(10.0, 90.0, 7.0));
    EXPECT_EQ(bar->TurnAngle(), NOVALUE);
    stake->RoboticMode = 0;

    // From the instrument the view turns with the position's azimuth, but
    // only once it has moved by more than 5 degrees.
    stake->SetRefMode(StakeRefMode::FromStation);
    StakePointLive(2, Pnt("T", 10.0, 10.0, 0.0));
    EXPECT_EQ(bar->m_viewRotation, 999.0);
    const auto at = [&](double azimuth) {
        const double r = azimuth * M_PI / 180.0;
        At(50.0 * std::sin(r), 50.0 * std::cos(r), 0.0);
    };
    at(30.0);
    EXPECT_NEAR(bar->m_viewRotation, 30.0, 1e-9) << "the first position always turns the view";
    EXPECT_NEAR(view->GetViewRotation(), 30.0, 1e-9);
    at(34.9);
    EXPECT_NEAR(bar->m_viewRotation, 30.0, 1e-9);
    at(35.1);
    EXPECT_NEAR(bar->m_viewRotation, 35.1, 1e-9);
    // A position without a northing turns back to north and computes nothing.
    bar->ShowTrackedPosition(NOVALUE, 10.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(bar->m_viewRotation, 0.0);
    EXPECT_EQ(bar->m_deltaA, NOVALUE);
    EXPECT_EQ(bar->m_deltaB, NOVALUE);
    EXPECT_EQ(bar->m_deltaZ, NOVALUE);
    // Wall layout never turns the view.
    stake->SetPointStakeMode(StkManager::ModeWall);
    at(90.0);
    EXPECT_EQ(bar->m_viewRotation, 0.0);
    stake->ResetPointStakeMode();
}

// The fallback to north is told on the instrument bar, once: the setting is
// north afterwards, so the next positions have nothing to refuse.
TEST_F(StakeComputeApp, NorthFallbackIsToldOnceThroughTheInstrumentBar)
{
    ASSERT_NE(CT2DialogBar::GetInstance(), nullptr);
    JobPoint(Pnt("RN", 100.0, 203.0, 0.0)); // 3 m from the target
    stake->SetRefPnt("RN");
    stake->SetRefMode(StakeRefMode::RefPoint);
    StakePointLive(4, Pnt("T", 100.0, 200.0, 0.0));
    QStringList shown;
    auto record = [&shown](CDialog* d, const QString& text) {
        shown << (d ? d->GetWindowText() : QString()) + u'|' + text;
        return IDOK;
    };
    for (int i = 0; i < 3; ++i)
        ModalScript::QueueAnswer(record);
    At(90.0, 190.0, 0.0);
    At(91.0, 191.0, 0.0);
    At(92.0, 192.0, 0.0);
    // The bar shows its messages in order: a second fallback text would come
    // before this one.
    CT2DialogBar::PostMessageText(QStringLiteral("end"), QStringLiteral("end"));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return shown.contains(QStringLiteral("end|end")); }, 5000));
    EXPECT_EQ(shown, (QStringList{CLoadStr(28402) + u'|' + CLoadStr(24624), QStringLiteral("end|end")}));
    EXPECT_EQ(stake->GetRefMode(), 0);
    ModalScript::Clear();
}

// The program's map turned for staking from the instrument: the north
// arrow's picture points where the map draws north, from the station to a
// point due north of it, for a position in each quarter round the station.
TEST_F(StakeComputeApp, TheTurnedMapsNorthArrowPointsToTheMapsNorth)
{
    app->GetNdcModel()->SetBitmapLoader([](int id) {
        return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
    });
    Station(Pnt("S1", 0.0, 0.0, 10.0));
    app->SetInstrumentType(2);
    stake->SetRefMode(StakeRefMode::FromStation);
    StakePointLive(2, Pnt("T", 10.0, 10.0, 0.0));
    NDCModel* model = app->GetNdcModel();
    // Screen degrees clockwise from up from the station to a world point.
    auto screenAngle = [&](double e, double n) {
        hk::DPt a, b;
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(0), model->RelativeY(0), 0},
                                           "local pixels", &a));
        EXPECT_TRUE(hk::ComputeCoordinates(view->GetSceneKey(), "world", {model->RelativeX(e), model->RelativeY(n), 0},
                                           "local pixels", &b));
        return std::atan2(b.x - a.x, -(b.y - a.y)) * 180 / M_PI;
    };
    double upright = 0;
    for (double azimuth : {0.0, 60.0, 150.0, 200.0, 290.0}) {
        SCOPED_TRACE(azimuth);
        const double r = azimuth * M_PI / 180.0;
        At(50.0 * std::sin(r), 50.0 * std::cos(r), 0.0);
        ASSERT_NEAR(view->GetViewRotation(), azimuth, 1e-9);
        view->SafeUpdate(1);
        const QImage img = view->RenderImage();
        if (azimuth == 150.0)
            img.save(QCoreApplication::applicationDirPath() + "/screenshots/stake-turned-north-arrow-640x480.png");
        const qvtest::ArrowPointing p = qvtest::NorthArrowPointing(img, QRect(img.width() - 90, 0, 90, 90));
        ASSERT_GT(p.reds, 10);
        ASSERT_GT(p.blues, 3);
        // The map turns the position up the screen from the station.
        EXPECT_NEAR(std::remainder(screenAngle(50.0 * std::sin(r), 50.0 * std::cos(r)), 360.0), 0.0, 1.0);
        const double north = screenAngle(0.0, 30.0);
        if (azimuth == 0.0) {
            upright = p.degrees;
            continue;
        }
        EXPECT_LT(std::fabs(std::remainder(p.degrees - upright - north, 360.0)), 12.0)
            << "arrow " << p.degrees - upright << ", the map's north " << north;
    }
}
