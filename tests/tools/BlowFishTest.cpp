#include "tools/BlowFish.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Published Blowfish test vectors (Eric Young's set).
TEST(BlowFish, EcbVectors)
{
    struct Case { const char* key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const Case& c : cases) {
        CBlowFish bf(hex(c.key));
        ASSERT_TRUE(bf.IsValid());
        QByteArray data = hex(c.plain);
        ASSERT_EQ(bf.Encrypt(data, CBlowFish::ECB), 1);
        EXPECT_EQ(data.toHex().toUpper(), QByteArray(c.cipher)) << c.key << " " << c.plain;
        ASSERT_EQ(bf.Decrypt(data, CBlowFish::ECB), 1);
        EXPECT_EQ(data, hex(c.plain)) << c.key;
    }
}

TEST(BlowFish, EcbBuffersAreBlockByBlock)
{
    // Several blocks in one call give what the blocks give one at a time.
    CBlowFish bf(hex("0123456789ABCDEF"));
    QByteArray data = hex("11111111111111110000000000000000");
    ASSERT_EQ(bf.Encrypt(data), 1);
    EXPECT_EQ(data.toHex().toUpper(), QByteArray("61F9C3802281B096245946885754369A"));
    CBlowFish::SBlock b(0x11111111u, 0x11111111u);
    bf.EncryptBlock(b);
    EXPECT_EQ(b.m_uil, 0x61F9C380u);
    EXPECT_EQ(b.m_uir, 0x2281B096u);
    bf.DecryptBlock(b);
    EXPECT_EQ(b.m_uil, 0x11111111u);
    ASSERT_EQ(bf.Decrypt(data), 1);
    EXPECT_EQ(data, hex("11111111111111110000000000000000"));
}

TEST(BlowFish, LongEcbBuffersDecipherBlockByBlock)
{
    // Long buffers are deciphered another way than short ones: every length
    // from one block to many gives what the blocks give one at a time, and
    // a second call does not depend on the first.
    CBlowFish bf(hex("FEDCBA9876543210"));
    for (int blocks : {1, 3, 4, 5, 7, 8, 9, 64, 131}) {
        QByteArray plain(blocks * 8, Qt::Uninitialized);
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char((i * 37 + blocks) & 0xFF);
        QByteArray cipher = plain;
        for (int i = 0; i < blocks; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(plain.constData() + i * 8);
            CBlowFish::SBlock b((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3],
                                (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7]);
            bf.EncryptBlock(b);
            for (int k = 0; k < 4; ++k) {
                cipher[i * 8 + k] = char(b.m_uil >> (24 - 8 * k));
                cipher[i * 8 + 4 + k] = char(b.m_uir >> (24 - 8 * k));
            }
        }
        for (int round = 0; round < 2; ++round) {
            QByteArray data = cipher;
            ASSERT_EQ(bf.Decrypt(data), 1);
            EXPECT_EQ(data, plain) << blocks << " blocks, call " << round;
            QByteArray to(cipher.size(), '\0');
            ASSERT_EQ(bf.DecryptTo(reinterpret_cast<const unsigned char*>(cipher.constData()),
                                   reinterpret_cast<unsigned char*>(to.data()), std::size_t(cipher.size())),
                      1);
            EXPECT_EQ(to, plain) << blocks << " blocks into other memory, call " << round;
        }
    }
}

TEST(BlowFish, DecipheringIntoOtherMemoryRefusesWhatItCannotDo)
{
    CBlowFish bf(hex("FEDCBA9876543210"));
    QByteArray buf(80, 'x');
    auto* p = reinterpret_cast<unsigned char*>(buf.data());
    const QByteArray before = buf;
    EXPECT_EQ(bf.DecryptTo(p, p + 8, 64), 0) << "overlapping";
    EXPECT_EQ(bf.DecryptTo(p, p, 64), 0) << "the same memory";
    EXPECT_EQ(bf.DecryptTo(p, p + 40, 12), 0) << "not whole blocks";
    EXPECT_EQ(buf, before) << "refused data is left as it was";
    EXPECT_EQ(bf.DecryptTo(p, p + 40, 0), 1);
    CBlowFish invalid(QByteArray(57, 'k'));
    EXPECT_EQ(invalid.DecryptTo(p, p + 40, 40), 0);
}

TEST(BlowFish, KeysOfEveryLength)
{
    const QByteArray fullKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* expected[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
        "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
        "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    for (int len = 1; len <= 24; ++len) {
        CBlowFish bf(fullKey.left(len));
        QByteArray data = hex("FEDCBA9876543210");
        ASSERT_EQ(bf.Encrypt(data), 1);
        EXPECT_EQ(data.toHex().toUpper(), QByteArray(expected[len - 1])) << "key length " << len;
    }
}

TEST(BlowFish, CbcVectorWithChainBlock)
{
    // "7654321 Now is the time for " and its terminating zero, zero-filled.
    QByteArray data = hex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
    const QByteArray plain = data;
    CBlowFish bf(hex("0123456789ABCDEFF0E1D2C3B4A59687"), CBlowFish::SBlock(0xFEDCBA98u, 0x76543210u));
    ASSERT_EQ(bf.Encrypt(data, CBlowFish::CBC), 1);
    EXPECT_EQ(data.toHex().toUpper(), QByteArray("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
    // Each call starts from the chain block again.
    QByteArray again = plain;
    ASSERT_EQ(bf.Encrypt(again, CBlowFish::CBC), 1);
    EXPECT_EQ(again, data);
    ASSERT_EQ(bf.Decrypt(data, CBlowFish::CBC), 1);
    EXPECT_EQ(data, plain);
}

TEST(BlowFish, RefusesWhatItCannotDo)
{
    const QByteArray key("Qv7#kL2p");
    CBlowFish bf(key);
    QByteArray seven("1234567");
    EXPECT_EQ(bf.Encrypt(seven), 0);
    EXPECT_EQ(seven, QByteArray("1234567")) << "refused data stays as it was";
    QByteArray eight("12345678");
    EXPECT_EQ(bf.Encrypt(eight, 2), 0) << "unknown mode";
    EXPECT_EQ(eight, QByteArray("12345678"));
    QByteArray empty;
    EXPECT_EQ(bf.Encrypt(empty), 1);

    for (const QByteArray& badKey : {QByteArray(), QByteArray(57, 'k')}) {
        CBlowFish bad(badKey);
        EXPECT_FALSE(bad.IsValid()) << badKey.size();
        QByteArray block("abcdefgh");
        EXPECT_EQ(bad.Encrypt(block), 0);
        EXPECT_EQ(block, QByteArray("abcdefgh"));
    }
    EXPECT_TRUE(CBlowFish(QByteArray(56, 'k')).IsValid());
}

TEST(BlowFish, PadAndUnpad)
{
    for (int len = 0; len <= 17; ++len) {
        QByteArray bytes(len, 'a');
        CBlowFish::Pad(bytes);
        EXPECT_EQ(bytes.size() % 8, 0) << len;
        EXPECT_GT(bytes.size(), len) << "the pad is never empty, so it can be told apart";
        EXPECT_LE(bytes.size(), len + 8);
        EXPECT_EQ(CBlowFish::PadRemove(bytes), len);
        EXPECT_EQ(bytes, QByteArray(len, 'a'));
    }
    // The in-place form on a buffer, as a record writer uses it.
    unsigned char buf[1024] = {};
    std::memset(buf, 'r', 1023);
    EXPECT_EQ(CBlowFish::PaddedLength(1023), 1024);
    EXPECT_EQ(CBlowFish::Pad(buf, 1023), 1024);
    EXPECT_EQ(CBlowFish::PadRemove(buf, 1024), 1023);

    struct Bad { const char* hexBytes; };
    for (const Bad& b : {Bad{""}, {"61616161616161"}, {"6161616161616100"}, {"6161616161616109"}, {"6161616161610302"}})
        EXPECT_EQ(CBlowFish::PadRemove(reinterpret_cast<const unsigned char*>(hex(b.hexBytes).constData()),
                                       static_cast<int>(hex(b.hexBytes).size())),
                  -1)
            << b.hexBytes;
}

// The pad test as a word gives what the byte-by-byte test gave: every
// pad length, each pad byte set to the values that matter, odd lengths.
TEST(BlowFish, PadRemoveAsByteByByte)
{
    const auto byteByByte = [](const unsigned char* buf, int length) {
        if (!buf || length < 8 || (length % 8) != 0)
            return -1;
        const int k = buf[length - 1];
        if (k < 1 || k > 8)
            return -1;
        for (int i = length - k; i < length; ++i)
            if (buf[i] != k)
                return -1;
        return length - k;
    };
    int cases = 0;
    for (int length : {0, 7, 8, 9, 15, 16, 24, 1024}) {
        for (int k = 0; k <= 9; ++k) {
            for (int at = -1; at < 8; ++at) {
                for (int value : {0, 1, 7, 8, 9, 0x80, 0xff, k - 1, k + 1}) {
                    unsigned char buf[1024];
                    std::memset(buf, 'a', sizeof buf);
                    if (length >= 8)
                        std::memset(buf + length - 8, k, 8);
                    if (at >= 0 && length >= 8 && value >= 0)
                        buf[length - 8 + at] = static_cast<unsigned char>(value);
                    EXPECT_EQ(CBlowFish::PadRemove(buf, length), byteByByte(buf, length))
                        << length << " " << k << " " << at << " " << value;
                    ++cases;
                }
            }
        }
    }
    EXPECT_EQ(CBlowFish::PadRemove(nullptr, 8), -1);
    EXPECT_GT(cases, 500);
}

TEST(BlowFish, RecordRoundTrip)
{
    // Text to bytes, pad, encipher; and back, as for one enciphered raw record.
    CBlowFish bf(QByteArray("Qv7#kL2p"), CBlowFish::SBlock(0, 0));
    for (const QString& record : {QString("SP,PN5,N 5000.0000,E 5000.0000,EL100.0000,--CP"), QString(),
                                  QString::fromUtf8("--Notiz: Stra\u00dfe \u6e2c\u91cf")}) {
        QByteArray bytes = CBlowFish::Convert2(record);
        CBlowFish::Pad(bytes);
        ASSERT_EQ(bf.Encrypt(bytes, 0), 1);
        EXPECT_NE(bytes.left(8), CBlowFish::Convert2(record).left(8));
        ASSERT_EQ(bf.Decrypt(bytes, 0), 1);
        ASSERT_GE(CBlowFish::PadRemove(bytes), 0);
        EXPECT_EQ(CBlowFish::Convert1(bytes), record);
    }
    EXPECT_EQ(CBlowFish::Convert2("PN5").size(), 3) << "one byte per ASCII character";
}

} // namespace
