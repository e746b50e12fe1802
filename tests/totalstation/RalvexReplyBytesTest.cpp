// The Ralvex family's parser on bytes alone: no driver, no port. What the
// driver then stores is tested in ReplyParserTest.cpp.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/QvConst.h"
#include "totalstation/T2RalvexReplies.h"

namespace {

constexpr double kTol = 1e-9;

// One row: line is read as the answer to the request in pending. As in the path table, check has
// to be filled in, because ExpectReplies calls it for each row.
struct RalvexCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    // Independent of success: a refusal such as 1283 also answers with 1, while 0 leaves the
    // request open.
    int answered;
    std::function<void(const T2RalvexReply&)> check;
};

// HasStatus is left out on purpose. A line can bring a valid return code and still lack its
// values, so the rows check that flag themselves.
void nothingRead(const T2RalvexReply& r)
{
    EXPECT_FALSE(r.Hz || r.V || r.Sd || r.RefusedClass || r.RequestValue || r.ModelName);
}

TEST(RalvexReplyBytes, Table)
{
    // What a missing number means depends on the request: 23313 then reads as 0, 2026 is answered
    // with no value, and 6021 is not answered at all. Return codes differ as well: 17030 takes 27
    // as no refusal, but 3 as one.
    const std::vector<RalvexCase> cases = {
        {"angles in radians", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,3.14159265358979,1.5707963267949", 1,
         [](const T2RalvexReply& r) {
             // Radians become degrees: pi gives 180 and half of it 90.
             EXPECT_NEAR(*r.Hz, 180.0, 1e-6);
             EXPECT_NEAR(*r.V, 90.0, 1e-6);
             EXPECT_TRUE(r.HasStatus);
             EXPECT_EQ(r.StatusClass, 0);
             EXPECT_FALSE(r.RefusedClass);
         }},
        // A return code in place of the values answers the request as refused;
        // the same missing values without a code answer nothing.
        {"angles refused", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:1283", 1,
         [](const T2RalvexReply& r) {
             // RefusedClass holds the class derived from the code, while StatusCode keeps 1283 as
             // received.
             EXPECT_EQ(r.RefusedClass, 256);
             EXPECT_EQ(r.StatusCode, 1283);
             EXPECT_FALSE(r.Hz);
         }},
        {"angles missing without a code", "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.5", 0,
         [](const T2RalvexReply& r) {
             // The return code was read although the request stays open, so HasStatus alone does
             // not mean that the wait is over.
             EXPECT_TRUE(r.HasStatus);
             nothingRead(r);
         }},
        {"a late answer to another transaction", "%R1Q,2107,2107:1\r\n", "%R1P,0,2108:0,1,1,1", 0,
         [](const T2RalvexReply& r) {
             // The number after the second comma belongs to another transaction, so not even the
             // return code is taken over.
             EXPECT_FALSE(r.HasStatus);
             nothingRead(r);
         }},
        // The request number says what is asked, the transaction number
        // which answer is its own.
        {"angles under the request's own transaction number", "%R1Q,2108,37:30000,1\r\n",
         "%R1P,0,37:0,3.14159265358979,1.5707963267949,12.5", 1,
         [](const T2RalvexReply& r) {
             EXPECT_NEAR(*r.Hz, 180.0, 1e-6);
             // Request 2108 decides how the values are read, here with the distance third; 37 only
             // has to agree between request and answer.
             EXPECT_NEAR(*r.Sd, 12.5, kTol);
         }},
        {"an answer under the request number of a numbered request", "%R1Q,2108,37:30000,1\r\n",
         "%R1P,0,2108:0,1,1,1", 0,
         [](const T2RalvexReply& r) {
             EXPECT_FALSE(r.HasStatus);
             nothingRead(r);
         }},
        {"clear-buffer answer", "c\r\n", "?", 1, [](const T2RalvexReply& r) { EXPECT_FALSE(r.HasStatus); }},
        {"tilt flag without the tilt values", "%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1,1,0,0,0,0,1", 1,
         [](const T2RalvexReply& r) {
             // With the flag on, zeros are real readings of a level instrument and not missing
             // values.
             EXPECT_NEAR(*r.TiltAcross, 0.0, kTol);
             EXPECT_NEAR(*r.TiltAlong, 0.0, kTol);
         }},
        {"tilt flag off", "%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1,1,0,0,0.5,0.5,0", 1,
         [](const T2RalvexReply& r) {
             // With the flag off the 0.5 values are dropped and NOVALUE is set, so the caller sees
             // that there is no tilt rather than no news.
             EXPECT_EQ(*r.TiltAcross, NOVALUE);
             EXPECT_EQ(*r.TiltAlong, NOVALUE);
         }},
        {"tilt flag with a value missing", "%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1,1,0,0,,0.5,1", 0,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.Hz); }},
        // The quick distance takes 1284 as success.
        {"quick distance with 1284", "%R1Q,2117,2117:\r\n", "%R1P,0,2117:1284,1.5707963267949,,12.5", 1,
         [](const T2RalvexReply& r) {
             // The code is replaced by 0, so callers do not see 1284 for this request.
             EXPECT_EQ(r.StatusCode, 0);
             EXPECT_NEAR(*r.Hz, 90.0, 1e-6);
             // The empty field leaves only V unset; the values on either side of it still count.
             EXPECT_FALSE(r.V);
             EXPECT_NEAR(*r.Sd, 12.5, kTol);
         }},
        {"older generation by its model name", "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"Q7KB \\\"R\\\"\"", 1,
         [](const T2RalvexReply& r) {
             // The outer quotes go and each escaped quote becomes a plain one.
             EXPECT_EQ(*r.ModelName, QByteArray("Q7KB \"R\""));
             EXPECT_TRUE(r.OlderGeneration);
         }},
        {"newer model", "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"Q9AX\"", 1,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.OlderGeneration); }},
        {"capabilities refused", "%R1Q,5035,5035:\r\n", "%R1P,0,5035:8710", 1,
         [](const T2RalvexReply& r) {
             EXPECT_EQ(r.RefusedClass, 512);
             // A refused request is still answered, so whoever needs the bits has to test that
             // they are set.
             EXPECT_FALSE(r.CapabilityBits);
         }},
        {"software version needs its six fields", "%R1Q,110,110:\r\n", "%R1P,0,110:0,3,1", 1,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.SoftwareMajor); }},
        {"software version", "%R1Q,110,110:\r\n", "%R1P,0,110:0,3,1,7", 1,
         [](const T2RalvexReply& r) {
             // Split at the commas, the line has six parts: "%R1P", "0", "110:0", "3", "1" and
             // "7". The row above has five, and there the version stays unset although the request
             // is answered.
             EXPECT_EQ(r.SoftwareMajor, 3);
             EXPECT_EQ(r.SoftwareMinor, 1);
         }},
        {"a whole number too large for its field", "%R1Q,5003,5003:\r\n", "%R1P,0,5003:0,99999999999", 0,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.SerialNumber); }},
        {"value 23313 answered without a number", "%R1Q,23313,23313:\r\n", "%R1P,0,23313:0", 1,
         [](const T2RalvexReply& r) { EXPECT_EQ(r.RequestValue, 0); }},
        {"value 2026 answered without a number", "%R1Q,2026,2026:\r\n", "%R1P,0,2026:0", 1,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.RequestValue); }},
        {"lock status without a number", "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0", 0,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.LockStatus); }},
        {"program refused, 27 is not a refusal", "%R1Q,17030,17030:\r\n", "%R1P,0,17030:27", 1,
         [](const T2RalvexReply& r) { EXPECT_FALSE(r.RefusedClass); }},
        {"program refused", "%R1Q,17030,17030:\r\n", "%R1P,0,17030:3", 1,
         [](const T2RalvexReply& r) { EXPECT_EQ(r.RefusedClass, 0x10000); }},
        {"hexadecimal block", "%R1Q,23314,23314:\r\n", "%R1P,0,23314:0,0AFF", 1,
         [](const T2RalvexReply& r) { EXPECT_EQ(*r.HexBlock, QByteArray("0AFF")); }},
    };
    // The line goes first and the pending request second; both have the same type, so a swap would
    // go unnoticed by the compiler.
    ExpectReplies(cases, [](const RalvexCase& c) { return ReadRalvexReply(c.line, c.pending); });
}

// Only the second number of the header changes, even when it equals the first: "%R1Q,0,0:" with 3
// becomes "%R1Q,0,3:". Everything from the first colon on is kept as it is, including the colon
// inside "a:b".
TEST(RalvexReplyBytes, RequestsTakeTheirOwnTransactionNumber)
{
    const struct
    {
        QByteArray request;
        int transaction;
        QByteArray sent; // empty: not a request of that shape
    } cases[] = {
        {"%R1Q,2108,2108:30000,1\r\n", 17, "%R1Q,2108,17:30000,1\r\n"},
        {"%R1Q,5004,5004:\r\n", 9999, "%R1Q,5004,9999:\r\n"},
        {"%R1Q,0,0:\r\n", 3, "%R1Q,0,3:\r\n"},
        {"%R1Q,9110,9110:0.1,0.2,0,\"a:b\"\r\n", 4, "%R1Q,9110,4:0.1,0.2,0,\"a:b\"\r\n"},
        {"%R1Q,2108:1\r\n", 5, ""},
        {"%R1Q,21x8,2108:1\r\n", 5, ""},
        {"%R1Q,2108,:1\r\n", 5, ""},
        {"c\r\n", 5, ""},
        {"%R1P,0,2108:0\r\n", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.constData());
        // A header with a missing, empty or non-numeric number gives an empty result, and so does
        // anything that does not begin as a request, such as "c" or a "%R1P" answer.
        EXPECT_EQ(WithRalvexTransaction(c.request, c.transaction), c.sent);
    }
}

} // namespace
