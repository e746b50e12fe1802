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

} // namespace
