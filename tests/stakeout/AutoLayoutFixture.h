#pragma once
// The automatic layout engine against a simulated robotic total station of
// the Ralvex family standing in a room: the engine, its stake host and the
// program object it reads, with the instrument connected and the station
// oriented on its circle.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <memory>
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "stakeout/AutoLocTHDlg.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "support/FakeInstrument.h"
#include "support/RobotStation.h"
#include "support/TestSupport.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"

namespace autolayout {


using scenario::Aim;
using scenario::LaserWorld;
using scenario::RobotStation;
using scenario::TruePoint;

constexpr double kFeet = 1.0 / 0.3048006096012192; // US survey feet per metre
constexpr double kHi = 1.5;                        // metres
const TruePoint kStation{1000.0, 2000.0, 50.0};    // metres
// The floor rises 2 cm per metre east and falls 1 cm per metre north; the
// ceiling is level 3 m above the station's ground.
const LaserWorld kRoom{50.0, 0.02, -0.01, true, 53.0};

inline double floorAt(double east, double north)
{
    return kRoom.floorElev + kRoom.slopeEast * (east - kStation.east) + kRoom.slopeNorth * (north - kStation.north);
}

class LayoutApp : public CQVBaseApp
{
public:
    LayoutApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        utility.SetUnitLen(UL_Metre, 0);
    }
    ~LayoutApp() override { m_pUtility = nullptr; }
    void CreateUtility() override { m_pUtility = &utility; }
    int GetInstrumentType() override { return 2; }
    T2* GetT2() override { return t2; }
    void PlayAppSound(int type) override { sounds.append(type); }
    const CResourceModule* GetResourceModule() override { return module.get(); }

    std::unique_ptr<CResourceModule> module;
    CSurveyUtility utility;
    T2* t2 = nullptr;
    QList<int> sounds;
};

// The stake bar, instrument bar and project as the engine sees them.
struct LayoutHost : CStakeHost
{
    CSurveyUtility* units = nullptr;
    StkManager* stake = nullptr;
    QString folder;
    int log = 0;
    QList<Pnt> targets;
    QList<int> staking;
    int finishes = 0, displayed = 0;
    QList<int> errors;
    std::function<void()> onShot;

    double ConvertDistance(double v, int from, int to) override
    {
        return units ? units->ConvertDistance(v, from, to) : v;
    }
    CSurveyUtility* Units() override { return units; }
    StkManager* StakeManager() override { return stake; }
    QString ProjectFolder() override { return folder; }
    int IsLogAutoLocator() override { return log; }
    void SetStakeBarTarget(const Pnt& p) override { targets.append(p); }
    void SetStakeBarStaking(int on) override { staking.append(on); }
    void FinishAutoLayout() override { ++finishes; }
    void DisplayShot(const Shot&) override
    {
        ++displayed;
        if (onShot)
            onShot();
    }
    // The driver's error class as the instrument bar would show it.
    void ShowMeasureResult(const Shot*, int) override
    {
        T2* t = QVGetBaseApp() ? QVGetBaseApp()->GetT2() : nullptr;
        errors.append(t ? t->GetLastError(nullptr) : -1);
    }
};

// The engine with its shot list open to the tests.
class LayoutEngine : public CAutoLocator
{
public:
    using CAutoLocator::addShot;
};

class AutoLayout : public InstrumentLinkTest
{
protected:
    // unitsPerMetre: the job's unit (1 metres, kFeet US feet).
    void start(double unitsPerMetre = 1.0)
    {
        perMetre = unitsPerMetre;
        app.utility.SetUnitLen(unitsPerMetre == 1.0 ? UL_Metre : UL_UsFoot, 0);
        host.units = &app.utility;
        host.stake = &stake;
        host.folder = dir.path() + "/";
        SetStakeHost(&host);
        stake.SetPointStakeMode(StkManager::ModeFloor);
        robot = std::make_unique<RobotStation>(kStation, kHi, 0.0);
        robot->SetLaserWorld(kRoom);
        app.t2 = &t;
        prepare(t, 0x10001, robot->Instrument());
        t.GetTsProfile()->GetPort(1)->Port = 0;
        t.SetPauseFunction([](int) {});
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        t.SetTargetHeight(0.0, 1);
        heights = *t.GetTsProfile()->GetTargetHeights();
        // The station in the job's unit, oriented on the instrument's circle.
        station.setName("S");
        station.setEasting(kStation.east * perMetre);
        station.setNorthing(kStation.north * perMetre);
        station.setElevation(kStation.elev * perMetre);
        orientation.StationPoint = &station;
        orientation.StationSet = orientation.HeightSet = orientation.BacksightObserved = 1;
        orientation.BacksightAzimuth = 45.0;
        orientation.BacksightShot = Shot(normang(45.0 - robot->CircleZeroDegrees()), 90.0, 10.0, 0.0);
        orientation.InstrumentHeight = kHi * perMetre;
        engine.SetDriver(&t);
        engine.Setup(t.GetTsProfile()->GetTargetHeights(), &orientation, kHi * perMetre);
        app.sounds.clear();
    }
    void TearDown() override
    {
        ModalScript::Clear();
        engine.Reset();
        if (t.IsConnected())
            t.Disconnect();
        SetStakeHost(nullptr);
        app.t2 = nullptr;
        InstrumentLinkTest::TearDown();
    }
    // A design point given in metres, in the job's unit.
    Pnt design(double east, double north, double elev) const
    {
        return Pnt("D1", east * perMetre, north * perMetre, elev * perMetre);
    }
    // The zenith (degrees) under which the axis sees a point given in metres.
    static double zenithTo(double east, double north, double elev)
    {
        const double hd = std::hypot(east - kStation.east, north - kStation.north);
        return std::atan2(hd, elev - (kStation.elev + kHi)) * 180.0 / M_PI;
    }
    double tolerance() const { return stake.GetTolerance(0); }
    double planMiss(const Pnt& a, const Pnt& b) const { return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()); }

    qvtest::TempFolder dir;
    LayoutApp app;
    LayoutHost host;
    StkManager stake;
    std::unique_ptr<RobotStation> robot;
    T2 t;
    CgPoint station;
    COrientate orientation;
    LayoutEngine engine;
    CTH_Data heights;
    double perMetre = 1.0;
};

} // namespace autolayout
