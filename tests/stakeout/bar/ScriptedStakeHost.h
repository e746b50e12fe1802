#pragma once

// A stake host for tests: the instrument, the set-up and the frame's staking
// entries scripted, the job's own points and staking list.

#include <QStringList>

#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/StakingList.h"

class ScriptedStakeHost : public CStakeHost
{
public:
    explicit ScriptedStakeHost(CQuorvexApp* app) : app(app) {}
    int IsConnected() override { return connected; }
    int IsReceiverOnline() override { return 0; }
    bool IsLaserLayoutMode() override { return layout; }
    void SetLaserLayoutMode(int on) override { layout = on != 0; }
    int IsStationPoint(const QString& id) override { return !station.isEmpty() && id == station ? 1 : 0; }
    void RunInstrumentChoice() override
    {
        ++choices;
        connected = connectOnChoice;
    }
    int CheckStationSetup() override
    {
        ++setupChecks;
        return useController ? app->GetTraverseCtrl()->CheckStationSetup(0) : setUp;
    }
    CSvPnts* JobPoints() override { return app->GetProjDoc()->GetPoints(); }
    StakingListQV* StakingList() override { return app->GetProjDoc()->GetStakingList(); }
    bool StationPnt(Pnt* out) override
    {
        if (!stationPnt.HasXY())
            return false;
        *out = stationPnt;
        return true;
    }
    bool StakeBarTarget(Pnt* target) override
    {
        if (barExists)
            *target = barTarget;
        return barExists;
    }
    void ShowStakeTargetBar(const Pnt* target) override { opened << "target:" + (target ? target->GetIdTxt() : "-"); }
    void ShowStakePointBar(const Pnt* target) override { opened << "point:" + (target ? target->GetIdTxt() : "-"); }
    CgPoint* PickPoint() override
    {
        ++picks;
        return CCgPointDBFDlg::PickPoint(0, nullptr);
    }
    void ShowStakeList() override { ++stakeLists; }
    void SetPointToolPoint(CgPoint* p) override { pointTool << p->getName(); }
    StkManager* StakeManager() override { return app->GetStakeManager(); }

    CQuorvexApp* app;
    int connected = 1, connectOnChoice = 0, choices = 0, setUp = 1, setupChecks = 0, picks = 0, stakeLists = 0;
    bool layout = false, barExists = false, useController = false;
    QString station;
    Pnt stationPnt, barTarget;
    QStringList opened, pointTool;
};

