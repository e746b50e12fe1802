// The frame checksum: published check values, the table, feeding in pieces,
// and random buffers against python3-crcmod's "x-25".
#include <gtest/gtest.h>

#include <random>

#include "SdkTrees.h"
#include "gnss/sdk/CCrc16.h"

namespace {

// The steps have to come in this order: Reset() loads the preset, Finish() complements the result,
// and only then does Value() give the finished checksum.
std::uint16_t crcOf(const std::string& bytes)
{
    CCrc16 crc;
    crc.Reset();
    crc.UpdateString(bytes);
    crc.Finish();
    return crc.Value();
}

} // namespace

TEST(Crc16, CheckValues)
{
    // With no bytes, Finish() meets the untouched preset: 0xFFFF complemented is 0x0000.
    struct Case
    {
        const char* what;
        std::string bytes;
        std::uint16_t crc;
    } const cases[] = {
        {"the published check text", "123456789", 0x906E},
        {"no bytes (the preset complemented)", "", 0x0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crcOf(c.bytes), c.crc) << c.what;
}

TEST(Crc16, TableEntries)
{
    const auto& t = CCrc16::Table();
    EXPECT_EQ(t[0], 0x0000);
    EXPECT_EQ(t[1], 0x1189);
    // Index 128 has only its top bit set. Seven shifts bring that bit to the bottom and the eighth
    // applies the polynomial, so the entry is the reflected polynomial 0x8408 itself.
    EXPECT_EQ(t[128], 0x8408);
    EXPECT_EQ(t[255], 0x0F78);
}

TEST(Crc16, PiecesGiveTheSameValueAsOneCall)
{
    sdktest::TreeMaker random(7);
    for (int n = 0; n < 50; ++n) {
        const std::string bytes = random.RandomBytes(200);
        CCrc16 whole;
        whole.Reset();
        whole.Update(bytes.data(), int(bytes.size()));
        whole.Finish();

        CCrc16 bytewise;
        bytewise.Reset();
        for (char b : bytes) {
            bytewise.Update(&b, 1);
            // Lengths of 0 and -1 are mixed in after each byte and must leave the running value as
            // it is.
            bytewise.Update(&b, 0);
            bytewise.Update(&b, -1);
        }
        bytewise.Finish();
        EXPECT_EQ(whole.Value(), bytewise.Value()) << sdktest::Hex(bytes);
        EXPECT_EQ(whole.Value(), crcOf(bytes)) << sdktest::Hex(bytes);
    }
}

TEST(Crc16, ResetStartsAgain)
{
    CCrc16 crc;
    crc.Reset();
    crc.UpdateString("something else");
    crc.Finish();
    // Starts again after Finish(), so neither the earlier text nor the complemented result may
    // carry over into the known value for "123456789".
    crc.Reset();
    crc.UpdateString("123456789");
    crc.Finish();
    EXPECT_EQ(crc.Value(), 0x906E);
}

TEST(Crc16, RandomBuffersAgreeWithCrcmod)
{
    if (!sdktest::HavePythonModule("crcmod.predefined"))
        GTEST_SKIP() << "python3-crcmod is not installed";
    sdktest::TreeMaker random(11);
    std::vector<std::string> buffers;
    QByteArray input;
    for (int n = 0; n < 200; ++n) {
        // The first hundred buffers are made with the limit 16 and the other hundred with 600, so
        // short and long inputs both occur.
        buffers.push_back(random.RandomBytes(n < 100 ? 16 : 600));
        // One line of hex for each buffer keeps newlines and zero bytes in the data from upsetting
        // the line format. An empty buffer becomes a blank line, for which the script still prints
        // "0000".
        input += QByteArray(buffers.back().data(), qsizetype(buffers.back().size())).toHex() + '\n';
    }
    static const char* kPeer = "import sys, crcmod.predefined\n"
                               "crc = crcmod.predefined.mkCrcFun('x-25')\n"
                               "for line in sys.stdin:\n"
                               "    print('%04x' % crc(bytes.fromhex(line.strip())))\n";
    QByteArray output;
    std::string why;
    ASSERT_TRUE(sdktest::RunPython({"-c", kPeer}, input, &output, &why)) << why;
    // Without trimming, the newline at the end of the output would produce an extra empty element
    // and the size check would fail.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Fatal, because the loop below reads one line for each buffer by index.
    ASSERT_EQ(lines.size(), qsizetype(buffers.size()));
    for (std::size_t i = 0; i < buffers.size(); ++i)
        EXPECT_EQ(crcOf(buffers[i]), lines[qsizetype(i)].toUInt(nullptr, 16)) << sdktest::Hex(buffers[i]);
}
