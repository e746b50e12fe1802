#pragma once

// Whether a driver's published position is held to the tilt limit: only a
// tilt its receiver reported may hold it. A position left at the record's
// defaults counts as "tilt checked, over the limit", and then no point could
// ever be averaged.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Data.h"

struct TiltLimitCase
{
    const char* driver;
    std::function<G2Data()> position; // what the driver published after a position
    int tiltChecked = 0;              // 1: its receiver's own tilt, over the limit
};

inline void ExpectTiltLimits(std::initializer_list<TiltLimitCase> cases)
{
    for (const TiltLimitCase& c : cases) {
        SCOPED_TRACE(c.driver);
        const G2Data data = c.position();
        const G2DataPosition& p = data.m_Position;
        ASSERT_NE(p.m_Geod.m_Lat, 0.0) << "no position came through";
        EXPECT_EQ(p.m_TiltEnabled, c.tiltChecked);
        EXPECT_EQ(p.m_TiltOverLimit, c.tiltChecked);
    }
}

// A rover of that model whose bubble is on and rejects a tilt of 1 degree.
inline void TiltCheckedRover(structProfileG2& p, std::uint32_t model)
{
    p.Model = model;
    p.Mode = 4;
    p.ElectronicBubble.Enable = 1;
    p.ElectronicBubble.TiltReject = 1;
    p.ElectronicBubble.TiltRejectValue = 1.0;
}
