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

TEST(KQGEOFrames, LengthLimitsAndLayout)
{
    struct Case
    {
        int payload;
        qsizetype frame; // 0: refused
    };
    const Case cases[] = {{0, 10}, {1, 11}, {1000, 1010}, {1990, 2000}, {1991, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const QByteArray payload(c.payload, '\x5a');
        const QByteArray f = kqgeo::BuildFrame(109, payload);
        ASSERT_EQ(f.size(), c.frame);
        if (c.frame == 0)
            continue;
        EXPECT_TRUE(f.startsWith("$$KQ1m"));
        EXPECT_EQ(static_cast<unsigned char>(f[6]) | (static_cast<unsigned char>(f[7]) << 8), c.payload);
        EXPECT_EQ(f.mid(8, c.payload), payload);
        // Even prefix: the ones'-complement sum with the checksum word is all ones.
        if (c.payload % 2 == 0) {
            std::uint32_t sum = 0;
            for (qsizetype i = 0; i < f.size(); i += 2)
                sum += static_cast<unsigned char>(f[i]) | (static_cast<unsigned char>(f[i + 1]) << 8);
            while (sum > 0xFFFF)
                sum = (sum & 0xFFFF) + (sum >> 16);
            EXPECT_EQ(sum, 0xFFFFu);
        }
    }
}
