#pragma once

// The running program with its stake bar and stake manager at hand.

#include <gtest/gtest.h>

#include "stakeout/bar/StakeBar.h"
#include "gnss/core/G2Data.h"
#include "app/PickBarsFixture.h"
#include "stakeout/StkManager.h"

class StakeBarFixture : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking));
        ASSERT_NE(bar, nullptr);
        stake = app->GetStakeManager();
        ASSERT_NE(stake, nullptr);
    }
    // A receiver record whose position is already in the job grid.
    static G2Data GnssRecord(double n, double e, double z)
    {
        G2Data d;
        d.m_Position.m_Cart.m_North = n;
        d.m_Position.m_Cart.m_East = e;
        d.m_Position.m_Cart.m_Elev = z;
        d.m_Position.m_Cart.m_ConvertResult = 1;
        return d;
    }
    CStakeBar* bar = nullptr;
    StkManager* stake = nullptr;
};
