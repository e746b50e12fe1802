// The "$$KQ" frame layout and checksum on the receiver's own example frames
// and on frames of every parity.

#include <gtest/gtest.h>

#include "gnss/drivers/keyvalue/G2KQGEOFrames.h"

TEST(KQGEOFrames, ExampleFramesByteForByte)
{
    EXPECT_EQ(kqgeo::BuildFrame(203, {}).toHex(' '), "24 24 4b 51 31 cb 00 00 5e bf");
    const char two = 2;
    EXPECT_EQ(kqgeo::BuildFrame(134, QByteArrayView(&two, 1)).toHex(' '), "24 24 4b 51 31 86 01 00 02 5e 02");
}
