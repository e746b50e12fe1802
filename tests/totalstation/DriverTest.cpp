/*
 * Exercises the T2 driver's decisions in memory: model selection, command check characters, reply
 * parsing, return code texts and angle splitting. Tests of model-dependent behaviour build a fresh
 * T2 and call SelectModel before asking anything, because the capability queries answer from the
 * record that call loads. That record can be edited through ModelRecord() and put back by
 * RestoreModelRecord(). The parsing and check helpers are static and need no selected model. One
 * test also reads the text table under QV_SOURCE_DIR, so that path must exist when the tests run.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

#include "support/TestSupport.h"
#include "totalstation/T2.h"
#include "totalstation/T2CommandBuffer.h"

TEST(T2Selection, LaserDeviceClearsTheModelCopy)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    EXPECT_TRUE(t.CanSearch());
    // A searching model was selected first so that the false answers below prove its capabilities
    // were dropped, rather than never having been set. The laser code lands in the laser record
    // and profile, while the total station profile falls back to T2_NO_MODEL.
    ASSERT_EQ(t.SelectModel(0x20000004, 1), 1);
    EXPECT_FALSE(t.CanSearch());
    EXPECT_FALSE(t.CanTurn());
    EXPECT_FALSE(t.HasLaserPointer());
    EXPECT_TRUE(t.HasStatusQuery());
    EXPECT_TRUE(t.IsDeviceTriggered(1));
    EXPECT_EQ(t.GetLaserRecord().ModelCode, 0x20000004u);
    EXPECT_EQ(t.GetLaserProfile()->GetModel(), 0x20000004u);
    EXPECT_EQ(t.GetTsProfile()->GetModel(), T2_NO_MODEL);
}

TEST(T2Selection, UnknownCodeChangesNothing)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10002, 1), 1);
    // A refused code returns 0 and must leave record and profile agreeing on the earlier model;
    // updating just one of them would split the driver's state.
    EXPECT_EQ(t.SelectModel(0x12345678, 1), 0);
    EXPECT_EQ(t.GetModelRecord().ModelCode, 0x10002u);
    EXPECT_EQ(t.GetTsProfile()->GetModel(), 0x10002u);
}

TEST(T2Selection, NoModelRowReportsNoModel)
{
    T2 t;
    // T2_NO_MODEL is itself a selectable row, so SelectModel returns 1 here, unlike for an unknown
    // code. Success therefore does not mean that a model is chosen; IsModelChosen() answers that.
    ASSERT_EQ(t.SelectModel(T2_NO_MODEL, 0), 1);
    EXPECT_FALSE(t.IsModelChosen());
    EXPECT_FALSE(t.CanSearch());
    EXPECT_FALSE(t.HasSettings());
    EXPECT_FALSE(t.HasStatusQuery());
}

TEST(T2Selection, ResetDefaultsSetsPortsEdmAndSearchMode)
{
    const struct
    {
        std::uint32_t code;
        int mode;
    } cases[] = {{0x10001, 64}, {0x10000008, 64}, {0x10002, 32}, {0x40001, 2048}, {0x20001, 4096}, {0x10008, 0}};
    for (const auto& c : cases) {
        T2 t;
        // Start from values that differ from the expected defaults, so the test can tell a reset
        // field (EdmModeIndex goes from 5 to 0) from one that is kept.
        t.GetTsProfile()->EdmModeIndex = 5;
        t.GetTsProfile()->GetPort(0)->Baud = 115200;
        ASSERT_EQ(t.SelectModel(c.code, 1), 1);
        const CProfileT2* p = t.GetTsProfile();
        EXPECT_EQ(p->GetSearch()->Mode, c.mode) << std::hex << c.code;
        EXPECT_EQ(p->EdmModeIndex, 0);
        EXPECT_EQ(p->EGLLevel, 3);
        // The profile's port is the user's: the model's line settings do
        // not replace it (the connection opens with the profile's).
        EXPECT_EQ(p->GetPort(0)->Baud, 115200);
    }
}

TEST(T2Selection, RestoreUndoesRunTimePatches)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    // CanSearch() follows the live record: a search command of length 0 means the model cannot
    // search. Code that patches the record thus changes capabilities until it is restored.
    t.ModelRecord().SearchCommand.Length = 0;
    EXPECT_FALSE(t.CanSearch());
    t.RestoreModelRecord(0);
    EXPECT_TRUE(t.CanSearch());
}

// A scripted run may shorten the reply wait through the environment; the
// model's own wait stands otherwise, and a value that is no wait is ignored.
TEST(T2Selection, TheReplyWaitFollowsTheEnvironmentOnlyWhenItIsAWait)
{
    const QByteArray kName("QV_INSTRUMENT_REPLY_SECONDS");
    const struct
    {
        const char* value; // nullptr: unset
        int expected;
    } cases[] = {{nullptr, 7}, {"2", 2}, {"0", 7}, {"-3", 7}, {"soon", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            qputenv(kName.constData(), c.value);
        else
            qunsetenv(kName.constData());
        // Built after the environment is set, so the value is already in place whichever step
        // reads it.
        T2 t;
        ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
        EXPECT_EQ(t.ModelRecord().DefaultTimeoutSeconds, c.expected);
        // The restore must apply the environment's value again, not just the model's own wait:
        // with "2" set, 30 has to return to 2 and not to 7.
        t.ModelRecord().DefaultTimeoutSeconds = 30;
        t.RestoreModelRecord(0);
        EXPECT_EQ(t.ModelRecord().DefaultTimeoutSeconds, c.expected) << "restored";
    }
    // The environment belongs to the whole process, so a value left behind would reach tests that
    // run later.
    qunsetenv(kName.constData());
}

TEST(T2Selection, NextModelCodeWalksAMake)
{
    std::vector<long long> walk;
    // The walk is seeded with the make's code and each result is fed back in. It ends with -1
    // after the make's last model, 0x10101, instead of running on into higher codes such as
    // 0x20001.
    for (long long c = T2::GetNextModelCode(0x10000); c != -1; c = T2::GetNextModelCode(c))
        walk.push_back(c);
    EXPECT_EQ(walk, (std::vector<long long>{0x10001, 0x10002, 0x10004, 0x10008, 0x10010, 0x10020, 0x10040, 0x10080,
                                            0x10100, 0x10101}));
    walk.clear();
    for (long long c = T2::GetNextModelCode(0x20000000); c != -1; c = T2::GetNextModelCode(c))
        walk.push_back(c);
    EXPECT_EQ(walk, (std::vector<long long>{0x20000002, 0x20000004, 0x20000008}));
    EXPECT_EQ(T2::GetMakeName(0x12340000), QString());
    EXPECT_EQ(T2::GetMakeName(0x40000000), QStringLiteral("Morvell"));
}

TEST(T2Selection, EdmNamesAndKinds)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x40008, 0), 1);
    EXPECT_EQ(t.GetEdmModeName(0), QStringLiteral("IR Fine"));
    EXPECT_EQ(t.GetEdmModeShortName(1), QStringLiteral("IR Rpd"));
    EXPECT_TRUE(t.GetEdmModeName(2).isEmpty()); // switched on by the instrument's reply
    EXPECT_TRUE(t.GetEdmModeName(15).isEmpty());
    EXPECT_TRUE(t.GetEdmModeName(-1).isEmpty());
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    EXPECT_TRUE(t.IsTapeEdmMode(3));
    EXPECT_FALSE(t.IsTapeEdmMode(0));
    EXPECT_TRUE(t.IsEdmModeBuiltAtRunTime(4));
    EXPECT_TRUE(t.IsReflectorlessEdmMode(5));
    ASSERT_EQ(t.SelectModel(0x10000001, 0), 1);
    EXPECT_TRUE(t.IsTapeEdmMode(2)); // "Foil"
    EXPECT_TRUE(t.IsSearchModeSupported(0));
}

TEST(T2Selection, LaserPlummetChoices)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    EXPECT_EQ(t.GetLaserPlummetChoices().size(), 6u);
    EXPECT_EQ(t.GetLaserPlummetChoices().back().second, 0);
    ASSERT_EQ(t.SelectModel(0x10000004, 0), 1);
    EXPECT_EQ(t.GetLaserPlummetChoices().front(), (std::pair<QString, int>{QStringLiteral("100%"), 4}));
    ASSERT_EQ(t.SelectModel(0x10000002, 0), 1);
    EXPECT_TRUE(t.GetLaserPlummetChoices().empty());
    // This code has seven digits and is not the 0x10000008 used in the reset test.
    ASSERT_EQ(t.SelectModel(0x1000008, 0), 1);
    EXPECT_TRUE(t.IsDeviceTriggered(0));
    EXPECT_FALSE(t.IsDeviceTriggered(1));
}

TEST(T2Checks, BlockAndSumChecks)
{
    char a[16] = "abc";
    ASSERT_EQ(T2::AppendBlockCheck(a, sizeof a), 1);
    // The block check is the XOR of the characters as three decimal digits, then the 0x03 end
    // character: 0x61 ^ 0x62 ^ 0x63 = 0x60 = 96, written "096".
    EXPECT_EQ(QByteArray(a), QByteArray("abc096\x03"));
    char b[16] = "abc";
    ASSERT_EQ(T2::AppendSumCheck(b, sizeof b), 1);
    // The sum check takes two digits here: 97 + 98 + 99 = 294, less 256 leaves 38.
    EXPECT_EQ(QByteArray(b), QByteArray("abc38\x03"));
    char c[16] = "ZB52";
    ASSERT_EQ(T2::AppendBlockCheck(c, sizeof c), 1);
    EXPECT_STREQ(c, "ZB52031\x03");
    // No room: refused, nothing written.
    char d[7] = "abc";
    EXPECT_EQ(T2::AppendBlockCheck(d, sizeof d), 0);
    EXPECT_STREQ(d, "abc");
    char e[6] = "abc";
    EXPECT_EQ(T2::AppendSumCheck(e, sizeof e), 0);
    EXPECT_STREQ(e, "abc");
}

TEST(T2Checks, CommandBufferNeverOverflows)
{
    T2CommandBuffer<8> buf;
    EXPECT_TRUE(buf.Set("1234567", 7));
    // A capacity of 8 includes the terminator, so 7 characters are the limit. A refused Set()
    // keeps the earlier text and length.
    EXPECT_FALSE(buf.Set("12345678", 8));
    EXPECT_STREQ(buf.Text(), "1234567");
    EXPECT_EQ(buf.Length(), 7);
}

TEST(T2Helpers, FieldsAndSubstrings)
{
    EXPECT_EQ(T2::CountFields("a,b,,c", ','), 4);
    EXPECT_EQ(T2::CountFields("", ','), 0);
    const std::string long2000(2000, 'x');
    // An overlong line is treated as having no fields at all, rather than being cut and parsed in
    // part.
    EXPECT_EQ(T2::CountFields(long2000.c_str(), ','), 0);
    char out[64];
    EXPECT_EQ(T2::GetField(long2000.c_str(), ',', 0, out, sizeof out), 0);
    // Field numbers start at 0. An empty field between two separators exists and returns 1,
    // whereas a number past the last field returns 0.
    EXPECT_EQ(T2::GetField("a,b,,c", ',', 2, out, sizeof out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(T2::GetField("a,b,,c", ',', 3, out, sizeof out), 1);
    EXPECT_STREQ(out, "c");
    EXPECT_EQ(T2::GetField("a,b", ',', 2, out, sizeof out), 0);
    char tiny[3];
    EXPECT_EQ(T2::GetField("abcdef,x", ',', 0, tiny, sizeof tiny), 0); // would not fit

    const struct
    {
        const char* text;
        int ok;
        // The whole field must be a plain signed decimal: exponents, leading blanks, an empty
        // field and signs without digits are refused.
        double value;
    } numbers[] = {{"-0.5", 1, -0.5}, {"+12.25", 1, 12.25}, {"1e5", 0, 0}, {" 1", 0, 0}, {"", 0, 0}, {"----", 0, 0}, {"-.", 0, 0}};
    for (const auto& n : numbers) {
        const QByteArray line = QByteArray("%R1P,0,0:0,") + n.text;
        double v = 0;
        EXPECT_EQ(T2::GetFieldNumber(line.constData(), ',', 3, &v), n.ok) << n.text;
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value);
        }
    }
    int iv = 0;
    EXPECT_EQ(T2::GetFieldInt("x,-7.9", ',', 1, &iv), 1);
    // The fraction is cut off towards zero; rounding or flooring would give -8.
    EXPECT_EQ(iv, -7);

    // Both positions count from 0 and are inclusive, so 1 to 3 yields three characters. A range
    // that runs past the end is refused, not shortened.
    EXPECT_EQ(T2::GetSubstring("abcdef", 1, 3, out, sizeof out), 1);
    EXPECT_STREQ(out, "bcd");
    EXPECT_EQ(T2::GetSubstring("abcdef", 3, 1, out, sizeof out), 0);
    EXPECT_EQ(T2::GetSubstring("abcdef", -1, 1, out, sizeof out), 0);
    EXPECT_EQ(T2::GetSubstring("abcdef", 2, 6, out, sizeof out), 0);
    double d = 0;
    EXPECT_EQ(T2::GetSubstringNumber("HA+123.45", 2, 8, &d), 1);
    EXPECT_DOUBLE_EQ(d, 123.45);

    EXPECT_DOUBLE_EQ(T2::ParseUnitDistance("SDM", "12.5"), 12.5);
    // The unit comes from the prefix: SDF is read as feet, 10 * 0.3048 = 3.048. An unknown prefix
    // gives 0.0, which a caller cannot tell from a measured zero.
    EXPECT_DOUBLE_EQ(T2::ParseUnitDistance("SDF", "10"), 3.048);
    EXPECT_DOUBLE_EQ(T2::ParseUnitDistance("SDX", "10"), 0.0);

    // An array and not a pointer to a literal, because the replacement is made in place.
    char cmd[] = "PUT/58...8+00000000 \r\n";
    EXPECT_EQ(T2::ReplaceSameLength(cmd, "00000000", "00001234"), 8);
    EXPECT_STREQ(cmd, "PUT/58...8+00001234 \r\n");
    EXPECT_EQ(T2::ReplaceSameLength(cmd, "zz", "yy"), 0);
    // With lengths that differ the text stays untouched although the result is not 0, so a nonzero
    // result alone does not prove a replacement.
    EXPECT_EQ(T2::ReplaceSameLength(cmd, "PUT", "GETX"), 4);
    EXPECT_STREQ(cmd, "PUT/58...8+00001234 \r\n");
}

TEST(T2ReturnCodes, RalvexCodesMapToConsecutiveTexts)
{
    T2 t;
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(t.GetReturnCodeText(0x10000004, 3, text), 0);
    // The table is built by the first lookup for a model that uses it, so this must be checked
    // before the 0x10008 call below.
    EXPECT_EQ(t.ReturnCodeTableSize(), 0); // not built for another family
    EXPECT_EQ(t.GetReturnCodeText(0x10001, 19, text), 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(t.GetReturnCodeText(0x10008, 8710, text), 1);
    EXPECT_EQ(t.ReturnCodeTableSize(), 227);
    const struct
    {
        int code, id;
    } cases[] = {{0, 14001}, {11, 0}, {257, 14029}, {8710, 14209}, {13060, 14227}, {12544, 14222}};
    for (const auto& c : cases)
        EXPECT_EQ(t.ReturnCodeTextId(c.code), c.id) << c.code;
    // Looking up the unknown code 11 must not have added an entry.
    EXPECT_EQ(t.ReturnCodeTableSize(), 227);

    // Every number has its text in the driver's text table.
    QFile f(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/totalstation.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    for (int id = 14001; id <= 14227; ++id)
        EXPECT_TRUE(all.contains("\n" + QByteArray::number(id) + "\t")) << id;
}

TEST(T2Records, TargetHeightsOfReflectorlessLayout)
{
    CTH_Data d;
    EXPECT_EQ(d.mode, 0);
    EXPECT_EQ(d.AutoLoc, 1);
    // Values out of range are ignored, leaving the earlier setting in place; they are not clamped.
    d.SetMode(4);
    d.SetAutoLoc(2);
    EXPECT_EQ(d.mode, 0);
    EXPECT_EQ(d.AutoLoc, 1);
    d.SetMode(-1);
    EXPECT_EQ(d.mode, 0);
    // NOVALUE stores the default height of 0.25 and is reported by returning 1. An ordinary height
    // returns 0, and so does the bad index 7 below, so 0 does not confirm that a height was
    // stored.
    EXPECT_EQ(d.SetHeight(2, NOVALUE), 1);
    EXPECT_DOUBLE_EQ(d.GetHeight(2), 0.25);
    EXPECT_EQ(d.SetHeight(2, 1.5), 0);
    EXPECT_DOUBLE_EQ(d.GetHeight(2), 1.5);
    EXPECT_EQ(d.SetHeight(7, 3.0), 0);
    EXPECT_DOUBLE_EQ(d.GetHeight(7), 0.0);
    d.SetMode(2);
    EXPECT_EQ(d.GetAutoLoc(1), 0);
    EXPECT_EQ(d.GetAutoLoc(0), 1);
    CTH_Data e = d;
    EXPECT_TRUE(e == d);
    // Equality allows a small tolerance: a difference of 0.0000005 still compares equal, while the
    // accumulated 0.0000105 does not.
    e.RL_A += 0.0000005;
    EXPECT_TRUE(e == d);
    e.RL_A += 0.00001;
    EXPECT_TRUE(e != d);

    const T2Tilt tilt;
    EXPECT_FALSE(tilt.IsValid());
    const T2SearchSettings s;
    EXPECT_DOUBLE_EQ(s.CenterVert, 90.0);
    EXPECT_DOUBLE_EQ(s.RangeHorz, 30.0);
}

TEST(T2State, TargetSelectionAndAngleSplitting)
{
    T2 t;
    EXPECT_EQ(t.GetTargetSelection(), 1);
    // SetTargetSelection() returns the selection it replaces. Repeating 3 must not overwrite the
    // remembered 2, or the restore would stay on 3.
    EXPECT_EQ(t.SetTargetSelection(2), 1);
    EXPECT_EQ(t.SetTargetSelection(3), 2);
    EXPECT_EQ(t.SetTargetSelection(3), 3); // "other" twice keeps the backsight remembered
    t.RestoreTargetSelection();
    EXPECT_EQ(t.GetTargetSelection(), 2);
    Pnt p;
    EXPECT_EQ(t.GetLastMeasuredPoint(p), 0);

    const struct
    {
        double angle;
        int decimals, d, m;
        // Angles are first brought into 0 to 360, so -0.5 becomes 359 30 0. Rounding the seconds
        // must carry upwards: 45.99999 is 45 59 59.964, which at 0 decimals becomes 46 0 0, never
        // 60 seconds. 359.9999999 carries through the full circle to 0.
        double s;
    } cases[] = {{-0.5, 0, 359, 30, 0.0},          {359.9999999, 1, 0, 0, 0.0},
                 {12.5125, 1, 12, 30, 45.0},       {720.25, 0, 0, 15, 0.0},
                 {45.99999, 0, 46, 0, 0.0}};
    for (const auto& c : cases) {
        // Start from -1, which no expected result uses, so an output left unwritten fails the
        // comparison.
        int sign = 0, d = -1, m = -1;
        double s = -1;
        T2::SplitAngle(c.angle, c.decimals, &sign, &d, &m, &s);
        EXPECT_EQ(d, c.d) << c.angle;
        EXPECT_EQ(m, c.m) << c.angle;
        EXPECT_NEAR(s, c.s, 1e-9) << c.angle;
    }
}
