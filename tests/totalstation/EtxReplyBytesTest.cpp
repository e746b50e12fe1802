// The ETX families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "totalstation/T2EtxReplies.h"

namespace {

constexpr double kTol = 1e-6;

QByteArray etx(const char* text) { return QByteArray(text) + '\x03'; }

struct EtxCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    T2EtxContext context;
    int answered;
    std::function<void(const T2EtxReply&)> check;
};

void nothingRead(const T2EtxReply& r)
{
    EXPECT_FALSE(r.Hz || r.V || r.Sd || r.Status);
    EXPECT_FALSE(r.Acknowledge);
}

TEST(EtxReplyBytes, Table)
{
    const T2EtxContext plain;
    T2EtxContext reflectorless;
    reflectorless.reflectorlessModes = true;
    T2EtxContext withAngles;
    withAngles.distanceWithAngles = true;
    const std::vector<EtxCase> cases = {
        {"006 acknowledges a set-up word", etx("Z10091"), "006", plain, 1,
         [](const T2EtxReply& r) {
             EXPECT_FALSE(r.MotorisedTurning || r.ReflectorlessModes || r.GuideLightCommands || r.EdmCommand);
             EXPECT_FALSE(r.Acknowledge);
         }},
        {"006 to the turning probe: motorised", etx("TMP"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.MotorisedTurning); }},
        {"006 to the reflectorless switch", etx("ZB1041"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.ReflectorlessModes); }},
        {"006 to the guide light", etx("ZA1042"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.GuideLightCommands); }},
        {"006 to a prism mode", etx("Z32091"), "006", plain, 1,
         [](const T2EtxReply& r) {
             ASSERT_TRUE(r.EdmCommand);
             EXPECT_EQ(r.EdmCommand->first, 1);
             EXPECT_EQ(r.EdmCommand->second, etx("Z32091"));
         }},
        {"006 to a prism mode with reflectorless on", etx("Z34093"), "006", reflectorless, 1,
         [](const T2EtxReply& r) {
             ASSERT_TRUE(r.EdmCommand);
             EXPECT_EQ(r.EdmCommand->first, 0);
             EXPECT_EQ(r.EdmCommand->second, etx("ZB0040") + etx("Z34093"));
         }},
        {"006 does not answer a measurement", etx("C067"), "006", plain, 0, nothingRead},
        {"angles in whole seconds, Hz counted back", etx("C067"), "<0900030-0450000", plain, 1,
         [](const T2EtxReply& r) {
             EXPECT_NEAR(*r.V, 90.0 + 30.0 / 3600, kTol);
             EXPECT_NEAR(*r.Hz, 315.0, kTol);
             EXPECT_FALSE(r.Sd);
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_EQ(r.Status, 0);
         }},
        {"angles in tenths of seconds", etx("C067"), "'09000005+04500005", plain, 1,
         [](const T2EtxReply& r) {
             EXPECT_NEAR(*r.V, 90.0 + 0.5 / 3600, kTol);
             EXPECT_NEAR(*r.Hz, 45.0 + 0.5 / 3600, kTol);
         }},
        {"angles a character short", etx("C067"), "<0900030-045000", plain, 0, nothingRead},
        {"angles without a sign", etx("C067"), "<0900030 0450000", plain, 0, nothingRead},
        {"distance in 0.1 mm", etx("C067"), "(0000123450m", plain, 1,
         [](const T2EtxReply& r) {
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_FALSE(r.Hz || r.V);
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in mm and feet", etx("C067"), "?000010000f", plain, 1,
         [](const T2EtxReply& r) { EXPECT_NEAR(*r.Sd, 3.048, kTol); }},
        {"distance with angles", etx("C067"), "(0000123450m0900000+1800000", withAngles, 1,
         [](const T2EtxReply& r) {
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 180.0, kTol);
         }},
        {"distance without the angles the model gives", etx("C067"), "(0000123450m", withAngles, 0, nothingRead},
        {"distance of another unit", etx("C067"), "(0000123450y", plain, 0, nothingRead},
        {"distance not waited for", etx("Z10091"), "(0000123450m", plain, 0, nothingRead},
        {"streamed record is acknowledged only", "", "?000012345m", plain, 0,
         [](const T2EtxReply& r) {
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_FALSE(r.Sd || r.Status);
         }},
        {"turning done", etx("TFA"), "TMS", plain, 1, [](const T2EtxReply& r) { EXPECT_TRUE(r.Acknowledge); }},
        {"empty line", etx("C067"), "", plain, 0, nothingRead},
    };
    ExpectReplies(cases, [](const EtxCase& c) { return ReadEtxReply(c.line, c.pending, c.context); });
}

struct QuotedCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    int identCounter;
    int answered;
    std::function<void(const T2QuotedEtxReply&)> check;
};

void quotedNothingRead(const T2QuotedEtxReply& r) { EXPECT_FALSE(r.Hz || r.V || r.Sd || r.Status || r.IdentCounter); }

TEST(QuotedEtxReplyBytes, Table)
{
    const auto crlf = [](const char* text) { return etx(text) + "\r\n"; };
    const QByteArray C067 = crlf("C067"), IZZZ = crlf("IZZZ");
    const std::vector<QuotedCase> cases = {
        {"006 acknowledges a set-up word", crlf("I\\11"), "006", -1, 1, quotedNothingRead},
        {"006 acknowledges a jog", crlf("J+12"), "006", -1, 1, quotedNothingRead},
        {"006 does not answer a measurement", C067, "006", -1, 0, quotedNothingRead},
        {"angles in whole seconds", C067, "<0901530+0450000+d123", -1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_NEAR(*r.V, 90.258333, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_FALSE(r.Sd);
             EXPECT_EQ(r.Status, 0);
         }},
        {"angles in gon", C067, "'10000000+05000000+g123", -1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
         }},
        {"angles with one sign", C067, "<0901530+0450000d123", -1, 0, quotedNothingRead},
        {"angles of a strange unit", C067, "<0901530+0450000+x123", -1, 0, quotedNothingRead},
        {"angles not waited for", crlf("Z10091"), "<0901530+0450000+d123", -1, 0, quotedNothingRead},
        {"distance with angles", C067, "?+00123456m0901530+0450000d+00", -1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_NEAR(*r.Sd, 123.456, kTol);
             EXPECT_NEAR(*r.V, 90.258333, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in feet and gon", C067, "(+00100000f10000000+05000000g+00", -1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_NEAR(*r.Sd, 30.48, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
         }},
        {"distance missing a separator", C067, "?+00123456m0901530+0450000d00", -1, 0, quotedNothingRead},
        {"distance with an asterisk", C067, "?+0012*456m0901530+0450000d+00", -1, 0, quotedNothingRead},
        {"identity acknowledged: the model comes next", IZZZ, "006", -1, 0,
         [](const T2QuotedEtxReply& r) { EXPECT_EQ(r.IdentCounter, 0); }},
        {"identity's model line", IZZZ, "GX-7", 0, 0,
         [](const T2QuotedEtxReply& r) {
             EXPECT_EQ(r.Model, QByteArray("GX-7"));
             EXPECT_FALSE(r.Serial);
             EXPECT_EQ(r.IdentCounter, 1);
         }},
        {"identity's serial line completes it", IZZZ, "A12345", 1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_EQ(r.Serial, QByteArray("A12345"));
             EXPECT_FALSE(r.Model);
             EXPECT_EQ(r.IdentCounter, -1);
         }},
        {"identity line before the acknowledgement", IZZZ, "GX-7", -1, 0, quotedNothingRead},
        {"a NUL in the line", C067, QByteArray("<0901530\0+0450000+d123", 22), -1, 0, quotedNothingRead},
        {"empty line", C067, "", -1, 0, quotedNothingRead},
    };
    ExpectReplies(cases, [](const QuotedCase& c) { return ReadQuotedEtxReply(c.line, c.pending, c.identCounter); });
}

} // namespace
