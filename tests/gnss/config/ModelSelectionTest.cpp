// Choosing the receiver model, the lists of makes, models and correction
// formats, and bringing a profile into line with its model.
#include <functional>
#include <gtest/gtest.h>

#include "GnssConfigTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"

using namespace gnsscfg;

namespace {

// One request to SelectModel and its outcome. The ids hold the make in the upper 16 bits and the
// model in the lower ones, so 0x101000 is a model of make 0x100000.
struct SelectCase
{
    const char* what;
    std::uint32_t id, modes;
    // Ids with the top bit set are negative as int, for example int(0x80080001), so a negative
    // result alone does not mean "not found". The value that does is -1.
    int want;
};

// An exact id wins if its row has all the requested mode bits. Otherwise the search takes the
// first row of the same make that has them: 0x100200 asked with 16 gives 0x101000, and so does 20
// (4 | 16), because one row must cover both bits. When no row of the make qualifies, the result is
// -1.
TEST(ModelSelection, ByIdThenFirstOfTheMake)
{
    const SelectCase cases[] = {
        {"exact id", 0x101000, 0, 0x101000},
        {"exact id usable as reference", 0x101000, 16, 0x101000},
        {"bare make", 0x100000, 0, 0x100200},
        {"bare make, rover", 0x100000, 4, 0x100200},
        {"bare make, reference skips rover-only rows", 0x100000, 16, 0x101000},
        {"rover-only model asked as reference", 0x100200, 16, 0x101000},
        {"both modes", 0x100200, 20, 0x101000},
        {"unknown model bit of a known make", 0x80083000, 0, int(0x80080001)},
        {"make without a reference model", 0x400001, 16, -1},
        {"make without rows", 0x80810001, 0, -1},
        {"unknown make", 0xFFFF0001, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGPSConfig config;
        // Every case starts from a selected row, so a failed search that cleared or replaced
        // CurrentModel would show. The 0x80083000 case ends on this same row, so there the
        // returned id carries the check.
        ASSERT_EQ(config.SelectModel(0x80080001, 0), int(0x80080001));
        EXPECT_EQ(config.SelectModel(c.id, c.modes), c.want);
        // Not found: the current row stays as it was.
        EXPECT_EQ(config.CurrentModel.ModelId, c.want == -1 ? 0x80080001u : std::uint32_t(c.want));
    }
}

// The same request, 0x400001 as reference, fails first and succeeds after the model was selected
// with no mode asked. The selection in between makes the difference, so the order of the three
// calls matters.
TEST(ModelSelection, DebugRunsMayUseThePlainReceiverAsReference)
{
    TestApp app;
    app.viewDebug = 1;
    CGPSConfig config;
    EXPECT_EQ(config.SelectModel(0x400001, 16), -1);
    EXPECT_EQ(config.SelectModel(0x400001, 0), 0x400001);
    EXPECT_EQ(config.SelectModel(0x400001, 16), 0x400001);
    // Only this store's catalogue changed.
    CGPSConfig other;
    // The second store is built after the first one changed its row, and its first row still has
    // the modes of the common table.
    EXPECT_EQ(other.GetCatalogue()[0].Modes, G2ReceiverModelTable()[0].Modes);
    // With the flag off, the refusal comes from the modes in the other store's rows, which the
    // first store's selection left alone.
    app.viewDebug = 0;
    EXPECT_EQ(other.SelectModel(0x400001, 16), -1);
}

// One filling of the model box: the modes asked for, the number of rows then listed, and the
// profile's model before and after the call.
struct ModelListCase
{
    std::uint32_t modes;
    int count;
    std::uint32_t profileModel;
    std::uint32_t selected; // model the profile has afterwards
};

// FillModelCombo does more than list. It also settles the model: one that is in the list stays,
// and one that is not gives way to a listed one. With modes 16 two of the 13 rows drop out,
// 0x100200 among them, and the profile moves to 0x101000.
TEST(ModelSelection, ModelComboListsTheMakesModelsForTheModes)
{
    const ModelListCase cases[] = {
        {0, 13, 0x100200, 0x100200},
        {4, 13, 0x100200, 0x100200},
        {16, 11, 0x100200, 0x101000},  // the rover-only models are not offered
        {16, 11, 0x100000, 0x101000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes);
        CGPSConfig config;
        config.WorkingProfile.Model = c.profileModel;
        Combo box;
        config.FillModelCombo(&box.combo, c.modes, 0x100000);
        EXPECT_EQ(box.combo.GetCount(), c.count);
        // The item data is the model id held as int. It goes back to unsigned before the mask,
        // which keeps the make half of the id.
        for (int data : box.Data())
            EXPECT_EQ(std::uint32_t(data) & 0xFFFF0000u, 0x100000u);
        // Profile, box and CurrentModel must name the same model after the call. If one lagged
        // behind, later steps would check the profile against the wrong row.
        EXPECT_EQ(config.WorkingProfile.Model, c.selected);
        EXPECT_EQ(std::uint32_t(box.combo.GetSelData()), c.selected);
        EXPECT_EQ(config.CurrentModel.ModelId, c.selected);
    }
}

// An empty list offers no replacement, so the profile's model must survive and not be set to 0 or
// -1.
TEST(ModelSelection, ModelComboOfAMakeWithoutRowsKeepsTheProfilesModel)
{
    CGPSConfig config;
    config.WorkingProfile.Model = 0x80810000; // the make has no rows
    Combo box;
    config.FillModelCombo(&box.combo, 0, 0x80810000);
    EXPECT_EQ(box.combo.GetCount(), 0);
    EXPECT_EQ(config.WorkingProfile.Model, 0x80810000u);
    // Without a box the call must change nothing, even for a make that has rows: the model from
    // the first half of the test is still there.
    config.FillModelCombo(nullptr, 0, 0x100000);
    EXPECT_EQ(config.WorkingProfile.Model, 0x80810000u);
}

// The item data is the make id with the lower 16 bits zero. Positions are checked as well as
// texts, so inserting or sorting makes breaks this test.
TEST(ModelSelection, MakeComboHoldsTheFortyMakesInOrder)
{
    CGPSConfig config;
    Combo box;
    config.FillMakeCombo(&box.combo);
    const QStringList texts = box.Texts();
    ASSERT_EQ(texts.size(), 40);
    EXPECT_EQ(texts.first(), QStringLiteral("Javad"));
    // The blank at the end belongs to the expected text; trimming it would fail here.
    EXPECT_EQ(texts[36], QStringLiteral("SLAGEN "));
    EXPECT_EQ(texts.last(), QStringLiteral("Tersus"));
    EXPECT_EQ(box.Data()[2], int(0x80200000));
    EXPECT_EQ(box.Data()[9], 0x400000);
}

// Format bits of a model row and the items expected from them, as texts and as data in the same
// order.
struct FormatCase
{
    const char* what;
    int profileMode;
    std::uint32_t formats;
    QStringList texts;
    QList<int> data;
};

// In mode 4 related formats fold into one item: the bits 2, 0x2000, 0x20 and 0x40 become "RTCM 3"
// with data 2, even if 2 itself is not set, and 4, 8 and 0x1000 become one CMR item with data 4.
// The other modes list them one by one. Of the 15 bits in "all" a rover thus gets 9 items, with
// 0x400 left out, and a reference 14, with 0x800 left out.
TEST(ModelSelection, CorrectionFormatsForRoverAndOtherModes)
{
    // The bits stand in the order of the expected items, not by value, which makes the lists below
    // easy to compare.
    const std::uint32_t all = 0x800 | 1 | 2 | 0x2000 | 0x20 | 0x40 | 4 | 8 | 0x1000 | 0x10 | 0x200 | 0x80 | 0x400 | 0x4000 | 0x8000;
    const FormatCase cases[] = {
        {"rover, MSM4 and MSM5", 4, 2 | 0x20 | 0x40, {"RTCM 3"}, {2}},
        {"reference, MSM4 and MSM5", 16, 2 | 0x20 | 0x40, {"RTCM 3", "RTCM 3 (MSM4)", "RTCM 3 (MSM5)"}, {2, 0x20, 0x40}},
        {"rover, MSM only", 4, 0x2000, {"RTCM 3"}, {2}},
        {"rover, CMR", 4, 8, {"CMR/CMR+"}, {4}},
        {"rover, CMR with sCMRx", 4, 4 | 0x1000, {"CMR/CMR+/sCMRx"}, {4}},
        {"rover, everything", 4, all,
         {"Automatic", "RTCM 2", "RTCM 3", "CMR/CMR+/sCMRx", "Tolvane", "Tolvane 4G", "Pyrlo Tesk", "Novatel X", "Own"},
         {0x800, 1, 2, 4, 0x10, 0x200, 0x80, 0x4000, 0x8000}},
        {"reference, everything", 16, all,
         {"RTCM 2", "RTCM 3", "RTCM 3 (MSM)", "RTCM 3 (MSM4)", "RTCM 3 (MSM5)", "CMR", "CMR+", "sCMRx", "Tolvane",
          "Tolvane 4G", "Pyrlo Tesk", "Hemisphere ROX", "Novatel X", "Own"},
         {1, 2, 0x2000, 0x20, 0x40, 4, 8, 0x1000, 0x10, 0x200, 0x80, 0x400, 0x4000, 0x8000}},
        {"demo mode lists like the reference", 32, 0x800 | 1, {"RTCM 2"}, {1}},
        {"no formats", 4, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGPSConfig config;
        config.WorkingProfile.Mode = c.profileMode;
        // The row is written directly, without SelectModel, so the formats are exactly those of
        // the case.
        config.CurrentModel.CorrectionFormats = c.formats;
        // The text of the 0x8000 item comes from the model row and not from a fixed list.
        config.CurrentModel.OwnFormatName = QStringLiteral("Own");
        Combo box;
        // An item from an earlier filling must be gone afterwards; the case without formats then
        // expects an empty box.
        box.combo.AddItem(QStringLiteral("left over"), 99);
        config.FillCorrectionFormatCombo(&box.combo);
        EXPECT_EQ(box.Texts(), c.texts);
        EXPECT_EQ(box.Data(), c.data);
    }
    CGPSConfig config;
    config.FillCorrectionFormatCombo(nullptr);
}

// For -1 to 9 the bit is 1 shifted left by index + 1, so -1 gives 1 and 8 gives 1 << 9 = 512.
// Index 10 is past the range and falls back to bit 1.
TEST(ModelSelection, PortBits)
{
    const std::pair<int, std::uint32_t> cases[] = {{-1, 1}, {0, 2}, {1, 4}, {8, 512}, {9, 1024}, {10, 1}};
    for (auto [index, bit] : cases)
        EXPECT_EQ(CGPSConfig::GetPortBit(index), bit) << index;
}

// The answer is 1 if Enable is exactly 1 and at least one of the three parts is set. Enable 2
// counts as off, so a plain test for non-zero would fail the last case.
TEST(ModelSelection, RtcmTransformationUse)
{
    struct Case
    {
        int enable, projection, geoid, transformation, want;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {1, 0, 1, 0, 1}, {1, 1, 0, 0, 1}, {1, 0, 0, 1, 1}, {2, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        CGPSConfig config;
        auto& t = config.WorkingProfile.RTCMTransformation;
        // The braces fill the members by position, so these four values must follow the
        // declaration order of the record.
        t = {c.enable, c.projection, c.geoid, c.transformation};
        EXPECT_EQ(config.IsRtcmTransformationUsed(), c.want) << c.enable << c.projection << c.geoid << c.transformation;
    }
}

// A validation rule as a pair of functions: setUp edits the model row and the profile, and check
// sees the profile after validation.
struct RuleCase
{
    const char* rule;
    int instrumentType;
    int viewDebug;
    std::function<void(G2ReceiverModel&, structProfileG2&)> setUp;
    std::function<void(const structProfileG2&)> check;
};

// ValidateProfile bends the profile to its model row. A value missing from the row's bit mask is
// replaced: with solutions 2 | 8 | 32 | 0x800 the value 0x8000 becomes 0x800, and with 2 | 8 it
// ends at 8. An antenna that is not listed becomes the first listed one and its offset goes to 0.
// Link mode 4 also needs an offered radio model, otherwise the mode drops to 1.
TEST(ModelSelection, ValidationRules)
{
    const RuleCase cases[] = {
        {"fixed port settings", 4, 0,
         [](auto& m, auto& p) { m.FixedPort = 1; m.Port = 5; m.Baud = 57600; m.DataBits = 7; m.StopBits = 2; m.Parity = 1; p.Port.Flow = 2; },
         [](auto& p) { EXPECT_EQ(p.Port.Port, 5); EXPECT_EQ(p.Port.Baud, 57600); EXPECT_EQ(p.Port.DataBits, 7);
                       // Flow is set in the profile and not in the row, and it must come through
                       // while the other port settings are overwritten.
                       EXPECT_EQ(p.Port.StopBits, 2); EXPECT_EQ(p.Port.Parity, 1); EXPECT_EQ(p.Port.Flow, 2); }},
        {"port settings free", 4, 0,
         [](auto& m, auto& p) { m.Port = 5; p.Port.Port = 3; }, [](auto& p) { EXPECT_EQ(p.Port.Port, 3); }},
        {"no reference id on a rover", 4, 0,
         [](auto& m, auto& p) { m.ReferenceId = 0; p.Reference.ID = 7; }, [](auto& p) { EXPECT_EQ(p.Reference.ID, -1); }},
        {"reference id kept off the rover", 16, 0,
         [](auto& m, auto& p) { m.ReferenceId = 0; p.Reference.ID = 7; }, [](auto& p) { EXPECT_EQ(p.Reference.ID, 7); }},
        {"no raw logging", 4, 0,
         [](auto& m, auto& p) { m.PostProcessing = 0; for (auto& t : p.Tolerance) t.PostProcess = 1; },
         [](auto& p) { for (auto& t : p.Tolerance) EXPECT_EQ(t.PostProcess, 0); }},
        {"no raw logging, debug run", 4, 1,
         [](auto& m, auto& p) { m.PostProcessing = 0; for (auto& t : p.Tolerance) t.PostProcess = 1; },
         [](auto& p) { for (auto& t : p.Tolerance) EXPECT_EQ(t.PostProcess, 1); }},
        {"reference profile needs autonomous", 4, 0,
         [](auto&, auto& p) { p.Mode = 16; },
         [](auto& p) { for (auto& t : p.Tolerance) EXPECT_EQ(t.Solution, 8); }},
        {"unsupported solution falls back", 4, 0,
         [](auto& m, auto& p) { m.SolutionTypes = 2 | 8 | 32 | 0x800; p.Mode = 4; p.Tolerance[0].Solution = 8; p.Tolerance[1].Solution = 2048; p.Tolerance[2].Solution = 0x8000; },
         [](auto& p) { EXPECT_EQ(p.Tolerance[0].Solution, 8); EXPECT_EQ(p.Tolerance[1].Solution, 0x800); EXPECT_EQ(p.Tolerance[2].Solution, 0x800); }},
        {"fallback order ends at autonomous", 4, 0,
         [](auto& m, auto& p) { m.SolutionTypes = 2 | 8; p.Mode = 4; p.Tolerance[2].Solution = 0x8000; },
         [](auto& p) { EXPECT_EQ(p.Tolerance[2].Solution, 8); }},
        {"antenna not offered", 4, 0,
         [](auto& m, auto& p) { m.AntennaIds[0] = 115; m.AntennaIds[1] = 100; p.Antenna.Model = 101; p.Antenna.ModelOffset = 2; },
         [](auto& p) { EXPECT_EQ(p.Antenna.Model, 115); EXPECT_EQ(p.Antenna.ModelOffset, 0); }},
        {"antenna offered", 4, 0,
         [](auto& m, auto& p) { m.AntennaIds[0] = 115; m.AntennaIds[1] = 100; p.Antenna.Model = 100; p.Antenna.ModelOffset = 2; },
         [](auto& p) { EXPECT_EQ(p.Antenna.Model, 100); EXPECT_EQ(p.Antenna.ModelOffset, 2); }},
        {"link type not offered", 4, 0,
         [](auto& m, auto& p) { m.LinkTypes = 1 | 4; p.Correction.Mode = 8; }, [](auto& p) { EXPECT_EQ(p.Correction.Mode, 1); }},
        {"radio model not offered", 4, 0,
         [](auto& m, auto& p) { m.LinkTypes = 1 | 4; m.RadioModels = 2; p.Correction.Mode = 4; p.Radio.Model = 8; },
         [](auto& p) { EXPECT_EQ(p.Correction.Mode, 1); }},
        {"radio model offered", 4, 0,
         [](auto& m, auto& p) { m.LinkTypes = 1 | 4; m.RadioModels = 2 | 8; p.Correction.Mode = 4; p.Radio.Model = 8; },
         [](auto& p) { EXPECT_EQ(p.Correction.Mode, 4); }},
        {"modem mode not offered takes the highest of 2, 4, 8", 4, 0,
         [](auto& m, auto& p) { m.NetworkModes = 1 | 2 | 4; p.Mobile.Mode = 0x10; }, [](auto& p) { EXPECT_EQ(p.Mobile.Mode, 4); }},
        {"modem mode with no choice", 4, 0,
         [](auto& m, auto& p) { m.NetworkModes = 0; p.Mobile.Mode = 2; }, [](auto& p) { EXPECT_EQ(p.Mobile.Mode, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        TestApp app;
        // The reference id rule follows this value and not the profile's mode: both of its cases
        // have Mode 4 and differ in the instrument type alone.
        app.instrumentType = c.instrumentType;
        app.viewDebug = c.viewDebug;
        CGPSConfig config;
        // Selecting replaces CurrentModel, so it must come before setUp. Row fields that a case
        // does not touch keep their catalogue values.
        ASSERT_NE(config.SelectModel(0x80030002, 0), -1);
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Antenna.Model = 100;
        c.setUp(config.CurrentModel, config.WorkingProfile);
        config.ValidateProfile();
        c.check(config.WorkingProfile);
    }
}

// Validation must cope with a row in which nothing is offered. The link mode still ends at 1 and
// the antenna at 100, although the test sets no antenna.
TEST(ModelSelection, ValidatingAgainstNoModelRowDoesNotCrash)
{
    CGPSConfig config; // no model selected yet: an empty row
    config.WorkingProfile.Model = 0x12340001;
    config.WorkingProfile.Correction.Mode = 8;
    config.ValidateProfile();
    EXPECT_EQ(config.WorkingProfile.Correction.Mode, 1);
    EXPECT_EQ(config.WorkingProfile.Antenna.Model, 100);
    EXPECT_EQ(config.LoadProfile(0), -1); // no profile, no row for the model
}

} // namespace
