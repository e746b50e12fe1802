// The space-separated families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "totalstation/T2SpaceReplies.h"

namespace {

// The expected angles are written to six decimals, so 123.758333 is 3.3e-7 off the exact
// 123.7583333; the tolerance has to stay above that.
constexpr double kTol = 1e-6;
const QByteArray DC1("\x11");

struct SpaceCase
{
    const char* name;
    bool second; // the second family, distances in metres
    QByteArray pending;
    QByteArray line;
    int answered;
    std::function<void(const T2SpaceReply&)> check;
};

// The fields test true when they hold a value, so an angle or distance read as 0 would still fail
// here.
void nothingRead(const T2SpaceReply& r) { EXPECT_FALSE(r.Hz || r.V || r.Sd || r.SdInJobUnit); }

TEST(SpaceReplyBytes, Table)
{
    const std::vector<SpaceCase> cases = {
        {"streamed record, distance in the job's unit", false, "", "12345 0901000 1234530", 1,
         [](const T2SpaceReply& r) {
             // The horizontal angle comes third, as DDDMMSS: 1234530 is 123 + 45/60 + 30/3600. The
             // vertical one stands before it.
             EXPECT_NEAR(*r.Hz, 123.758333, kTol);
             EXPECT_NEAR(*r.V, 90.166667, kTol);
             // The first field counts thousandths, 12345 giving 12.345. This family does not know
             // the unit, so the metre field must stay empty.
             EXPECT_NEAR(*r.SdInJobUnit, 12.345, kTol);
             EXPECT_FALSE(r.Sd);
         }},
        {"second family answering DC1, blanks around, metres", true, DC1, "  12345  0901000 1234530 ", 1,
         [](const T2SpaceReply& r) {
             EXPECT_NEAR(*r.Hz, 123.758333, kTol);
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_FALSE(r.SdInJobUnit);
         }},
        {"signed fields and a tab", true, "", "-500\t+0900000 0000030", 1,
         [](const T2SpaceReply& r) {
             EXPECT_NEAR(*r.Sd, -0.5, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             // Leading zeros hold the places: 0000030 is 0 degrees, 0 minutes, 30 seconds, not 30
             // degrees.
             EXPECT_NEAR(*r.Hz, 30.0 / 3600, kTol);
         }},
        {"fields past the third are ignored", false, "", "1000 0900000 0450000 junk", 1,
         [](const T2SpaceReply& r) { EXPECT_NEAR(*r.Hz, 45.0, kTol); }},
        {"two fields", false, "", "12345 0901000", 0, nothingRead},
        {"angle with a letter", true, "", "12345 09010x0 1234530", 0, nothingRead},
        {"field starting with a letter", false, "", "x12345 0901000 1234530", 0, nothingRead},
        {"another command pending", false, "Q\r\n", "12345 0901000 1234530", 0, nothingRead},
        {"another command pending, second family", true, "Q\r\n", "12345 0901000 1234530", 0, nothingRead},
        {"empty line", true, DC1, "", 0, nothingRead},
    };
    // Both parsers take the line before the pending command, the reverse of the row's order.
    ExpectReplies(cases, [](const SpaceCase& c) {
        return c.second ? ReadSpaceSeparated2Reply(c.line, c.pending) : ReadSpaceSeparatedReply(c.line, c.pending);
    });
}

} // namespace
