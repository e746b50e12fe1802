#pragma once

#include <gtest/gtest.h>

#include "ui/settings/Offsets.h"

namespace qvtest {

// Every stored offset value of a and b agrees.
inline void ExpectSameOffsets(const COffsets& a, const COffsets& b)
{
    EXPECT_EQ(a.GetRunningState(), b.GetRunningState());
    EXPECT_EQ(a.GetFromInst(), b.GetFromInst());
    EXPECT_EQ(a.StoredFwdBack(), b.StoredFwdBack());
    EXPECT_EQ(a.StoredRightLeft(), b.StoredRightLeft());
    EXPECT_EQ(a.StoredUpDown(), b.StoredUpDown());
    EXPECT_EQ(a.GetDirection(), b.GetDirection());
    EXPECT_EQ(a.GetHzDist(), b.GetHzDist());
    EXPECT_EQ(a.GetVtDist(), b.GetVtDist());
}

} // namespace qvtest
