#pragma once

// The running program with the stake bar live on a target, the job's
// points where the reference modes look them up and, when asked, the
// driver on a scripted robotic instrument.

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "app/PickBarsFixture.h"
#include "app/commands/InstrumentAppFixture.h"
#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "support/FakeInstrument.h"
#include "support/OrientedStation.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/Start.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/units/CSurveyUtility.h"

class StakeComputeApp : public PickBarsApp
{
protected:
    static constexpr int kCom = 44;

    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        bar = CStakeBar::Instance();
        ASSERT_NE(bar, nullptr);
        stake = app->GetStakeManager();
        ASSERT_NE(stake, nullptr);
        units = app->GetUtility();
        units->SetUnitLen(UL_Metre);
        units->SetPrecLen(3);
        units->SetUnitAng(UA_DecDeg);
        units->SetPrecAng(4);
        stake->SetTolerance(0.02, 1);
        stake->RoboticMode = 0;
        app->SetUnattended(1); // no turn dialog in the computation's tests
        // Reference modes are kept per instrument family: set the kind first.
        app->SetInstrumentType(4);
    }
    void TearDown() override
    {
        if (levelSaved)
            t2Services().runLevelDialog = savedLevel;
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        IoSerialPort::SetDevicePath(kCom, QString());
        PickBarsApp::TearDown();
    }
    // The start timer's work, without waiting for it.
    void Live() { bar->OnTimer(CStakeBar::StartTimer); }
    void At(double e, double n, double z = NOVALUE) { bar->ShowTrackedPosition(n, e, z, 0.0, 0.0); }
    // A set-up on a job point with the backsight along north at circle 0.
    void Station(const Pnt& p, double height = 1.5)
    {
        JobPoint(p);
        OrientNorth(app->GetTraverseCtrl()->GetCurrentOrientation(), p.GetIdTxt(), height);
    }
    // A point target for the kind of instrument, live.
    void StakePointLive(int kind, const Pnt& target)
    {
        app->SetInstrumentType(kind);
        bar->StakePoint(&target);
        Live();
    }
    // A line element of an owned alignment from a to b (easting, northing).
    static void AddLine(AlignmentQV* a, double e0, double n0, double e1, double n1)
    {
        CoordGeomQV* g = a->GetCoordGeoms()->GetFirst();
        auto* l = new LineQV(g);
        l->InitFromPoints(Pnt("", e0, n0, NOVALUE), Pnt("", e1, n1, NOVALUE));
        g->GeomList().append(l);
    }
    AlignmentQV* NewAlignment(double startStation, double e0, double n0)
    {
        auto* a = new AlignmentQV(app->GetLXDoc()->GetAlignmentsCollection());
        alignments.emplace_back(a);
        a->setStaStart(startStation);
        a->getStart()->setPnt(Pnt("", e0, n0, NOVALUE));
        return a;
    }
    // The app's driver on the scripted instrument, connected.
    T2* Connect(FakeInstrument& inst, std::uint32_t model, FakeInstrument::Script script)
    {
        inst.SetScript(std::move(script));
        inst.Start();
        T2* t = cmdtest::PrepareAppDriver(app.get(), inst, model, kCom);
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        // The level dialog that ends a connect has tests of its own.
        if (!levelSaved) {
            savedLevel = t2Services().runLevelDialog;
            levelSaved = true;
        }
        t2Services().runLevelDialog = [](CWnd*) { return 1; };
        EXPECT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
        return t;
    }

    CStakeBar* bar = nullptr;
    StkManager* stake = nullptr;
    CSurveyUtility* units = nullptr;
    std::vector<std::unique_ptr<AlignmentQV>> alignments;
    std::function<int(CWnd*)> savedLevel;
    bool levelSaved = false;
};

// A Ralvex instrument whose angle reads (2003, 2107) give this circle
// reading and zenith; every other request is answered as ralvexIdentifiedScript.
// kAngleReads as the failing call fails both angle reads.
constexpr int kAngleReads = -2;
inline FakeInstrument::Script ralvexAnglesScript(double hzDeg, double zenithDeg, int failingCall = -1)
{
    const FakeInstrument::Script plain = ralvexIdentifiedScript(failingCall, 1);
    return [=](const QByteArray& cmd) -> QList<QByteArray> {
        const double h = hzDeg * M_PI / 180.0, v = zenithDeg * M_PI / 180.0;
        const int call = cmd.startsWith("%R1Q,") ? cmd.mid(5).split(',').first().toInt() : -1;
        if (call == failingCall)
            return plain(cmd);
        if (failingCall == kAngleReads && (call == 2003 || call == 2107))
            return {ralvexAnswer(cmd, 1)};
        if (call == 2003)
            return {QByteArray("%R1P,0,2003:0,") + QByteArray::number(h, 'f', 12) + ","
                    + QByteArray::number(v, 'f', 12) + ",0,0,0,0,0\r\n"};
        if (call == 2107)
            return {QByteArray("%R1P,0,2107:0,") + QByteArray::number(h, 'f', 12) + ","
                    + QByteArray::number(v, 'f', 12) + "\r\n"};
        return plain(cmd);
    };
}
