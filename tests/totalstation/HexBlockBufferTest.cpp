/*
 * Checks how HexBlockBuffer gathers bytes written as pairs of hex characters at given positions.
 * SetByteFromHex builds a byte from two HexDigitValue results and keeps length at the highest
 * position written plus one. Positions outside the buffer are refused, and Clear puts length and
 * data back to zero.
 */
#include <gtest/gtest.h>

#include <memory>

#include "totalstation/HexBlockBuffer.h"

TEST(HexBlockBuffer, PairsAndLength)
{
    static_assert(sizeof(HexBlockBuffer::data) == 3600);
    auto b = std::make_unique<HexBlockBuffer>();
    b->Clear();
    struct Case { int position; char high, low; int byte; int length; };
    const Case cases[] = {
        {0, '0', 'F', 15, 1},
        {1, 'f', '0', 240, 2},
        {2, 'G', '1', 1, 3},     // not a hex digit counts as 0
        {3, 'F', 'F', 255, 4},
        {4, 'a', 'B', 171, 5},
        {10, '1', '0', 16, 11},
        {5, '7', 'e', 126, 11},  // lower position: length stays
        {3599, '8', '0', 128, 3600},
    };
    // The rows share one buffer, so their order matters: position 5 leaves length at 11 only
    // because position 10 came before.
    for (const Case& c : cases) {
        EXPECT_EQ(b->SetByteFromHex(c.position, c.high, c.low), 1) << c.position;
        EXPECT_EQ(b->data[c.position], c.byte) << c.position;
        EXPECT_EQ(b->length, c.length) << c.position;
    }
    b->Clear();
    EXPECT_EQ(b->length, 0);
    EXPECT_EQ(b->data[3599], 0);
}

TEST(HexBlockBuffer, PositionsOutsideAreRefused)
{
    auto b = std::make_unique<HexBlockBuffer>();
    b->Clear();
    ASSERT_EQ(b->SetByteFromHex(7, '4', '2'), 1);
    // 3600 is the first position past the end. A refusal must leave length at 8, from the write to
    // position 7.
    for (int position : {3600, 3601, 4096, 65535, 70000, -1}) {
        EXPECT_EQ(b->SetByteFromHex(position, 'F', 'F'), 0) << position;
        EXPECT_EQ(b->length, 8) << position;
    }
    // No refused write may have landed elsewhere in the buffer.
    for (int i = 0; i < HexBlockBuffer::Size; ++i)
        ASSERT_EQ(b->data[i], i == 7 ? 0x42 : 0) << i;
}

TEST(HexBlockBuffer, DigitValues)
{
    struct Case { char c; int v; };
    const Case cases[] = {{'0', 0}, {'1', 1}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                          {'G', 0}, {'g', 0}, {' ', 0}, {'\0', 0}, {char(0xC3), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HexBlockBuffer::HexDigitValue(c.c), c.v) << int(c.c);
}
