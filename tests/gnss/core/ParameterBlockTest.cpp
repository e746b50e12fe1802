#include "gnss/core/ParameterBlock.h"

#include <gtest/gtest.h>

TEST(ParameterBlock, SocketRequest)
{
    ParameterBlock b;
    ASSERT_EQ(ParameterBlock::SetSocketAddress(&b, "10.0.0.1", 2101), &b);
    EXPECT_EQ(b.m_Type, 1u);
    EXPECT_EQ(b.m_Length, 23u);
    EXPECT_EQ(b.m_Data, QByteArray("socket://10.0.0.1:2101\0", 23));
    const QByteArray wire = b.GetWireBytes();
    ASSERT_EQ(wire.size(), 43);
    EXPECT_EQ(wire.left(4), QByteArray("\xBB\x88\x33\x11", 4));
    EXPECT_EQ(wire.mid(4, 4), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(wire.mid(8, 4), QByteArray("\x17\0\0\0", 4));
    EXPECT_EQ(wire.mid(12, 4), QByteArray(4, '\0'));
    unsigned sum = 0;
    for (char c : b.m_Data)
        sum += static_cast<unsigned char>(c);
    EXPECT_EQ(b.m_ByteSum, sum);
    EXPECT_EQ(static_cast<unsigned char>(wire[16]), sum & 0xFF);
    EXPECT_EQ(wire.mid(20), b.m_Data);
}

TEST(ParameterBlock, RawDataAndSums)
{
    ParameterBlock b;
    ParameterBlock::SetRawData(&b, "", 0);
    EXPECT_EQ(b.m_Type, 4u);
    EXPECT_EQ(b.m_Length, 0u);
    EXPECT_EQ(b.m_ByteSum, 0u);
    EXPECT_TRUE(b.m_Data.isEmpty());
    ParameterBlock::SetRawData(&b, "\xFF\xFF", 2);
    EXPECT_EQ(b.m_ByteSum, 510u);   // no 8-bit wrap
    EXPECT_EQ(b.GetWireBytes().size(), 22);
    ParameterBlock::SetType27(&b);
    EXPECT_EQ(b.m_Type, 27u);
    EXPECT_EQ(b.GetWireBytes().size(), 20);   // the header alone
    EXPECT_EQ(b.m_Magic, ParameterBlock::kMagic);
    ParameterBlock::SetType5(&b);
    EXPECT_EQ(b.m_Type, 5u);
    EXPECT_EQ(b.m_Length, 0u);
}

TEST(ParameterBlock, TextRequests)
{
    ParameterBlock b;
    ParameterBlock::SetConnectRequest(&b, "apn.example", "user", "pw", 0);
    EXPECT_EQ(b.m_Type, 23u);
    EXPECT_EQ(b.m_Data, QByteArray("apn.example\nuser\npw\n0\n\0", 23));
    ParameterBlock::SetCasterRequest(&b, "MOUNT", "u", "p", 2101, "caster.example.org");
    EXPECT_EQ(b.m_Type, 34u);
    EXPECT_EQ(b.m_Data, QByteArray("MOUNT\nu\np\n2101\ncaster.example.org\n0\n0\n\0", 39));
    ParameterBlock::SetCasterRequestEx(&b, "MOUNT", "u", "p", 2101, "caster.example.org", 1);
    EXPECT_EQ(b.m_Type, 35u);
    EXPECT_EQ(b.m_Data, QByteArray("MOUNT\nu\np\n2101\ncaster.example.org\n1\n10\n\0", 40));
    EXPECT_EQ(b.m_Length, static_cast<std::uint32_t>(b.m_Data.size()));
}

TEST(ParameterBlock, NullBlocksAndOversizedTexts)
{
    EXPECT_EQ(ParameterBlock::SetType5(nullptr), nullptr);
    EXPECT_EQ(ParameterBlock::SetSocketAddress(nullptr, "h", 1), nullptr);
    ParameterBlock::Reset(nullptr);
    ParameterBlock::SetData(nullptr, "x", 1);

    ParameterBlock b;
    ParameterBlock::SetRawData(&b, "abc", 3);
    // A host that does not fit the 512-byte buffer is refused, never cut.
    EXPECT_EQ(ParameterBlock::SetSocketAddress(&b, QByteArray(500, 'h'), 2101), nullptr);
    EXPECT_EQ(b.m_Length, 0u);
    EXPECT_TRUE(b.m_Data.isEmpty());
    EXPECT_EQ(b.m_Type, 0u);
    // Exactly filling the buffer is accepted: 9 + 497 + 5 characters and the NUL.
    ASSERT_NE(ParameterBlock::SetSocketAddress(&b, QByteArray(497, 'h'), 2101), nullptr);
    EXPECT_EQ(b.m_Length, 512u);
    EXPECT_EQ(ParameterBlock::SetCasterRequest(&b, QByteArray(1020, 'm'), "u", "p", 1, "h"), nullptr);
    EXPECT_EQ(b.m_Length, 0u);
}
