// The receiver model catalogue: the rules every row keeps, the rows other
// parts rely on, and the onboard builds' shorter catalogue.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"

namespace {

// Every model id the receiver driver factory names.
const std::uint32_t kFactoryIds[] = {
    0x00010004, 0x80200001, 0x00020001, 0x00020002, 0x00020004, 0x00020008, 0x00030001, 0x00030002,
    0x00030020, 0x00030040, 0x00030400, 0x00030004, 0x00030008, 0x00030080, 0x00030100, 0x00030200,
    0x00030800, 0x00031000, 0x00030010, 0x00040001, 0x00040002, 0x00040004, 0x00040008, 0x00100001,
    0x00100002, 0x00100004, 0x00100008, 0x00100010, 0x00100020, 0x00100040, 0x00100080, 0x00100100,
    0x00100800, 0x00101000, 0x00100200, 0x00100400, 0x00200001, 0x00200002, 0x00800002, 0x01000001,
    0x01000020, 0x01000008, 0x02000001, 0x02000002, 0x02000004, 0x02000008, 0x02000010, 0x02000020,
    0x02000040, 0x10000001, 0x10000002, 0x10000010, 0x10000004, 0x10000020, 0x20000001, 0x20000002,
    0x40000001, 0x40000002, 0x40000004, 0x40000010, 0x40000020, 0x40000008, 0x40000040, 0x40000080,
    0x40000100, 0x40000200, 0x80000001, 0x80000008, 0x80000010, 0x80000020, 0x80000002, 0x80000004,
    0x80010001, 0x80010002, 0x80010008, 0x80010004, 0x80010010, 0x80010020, 0x80020001, 0x80030001,
    0x80030004, 0x80030002, 0x80030008, 0x80030010, 0x80030020, 0x80030040, 0x80030080, 0x80040001,
    0x80040002, 0x80040004, 0x80040008, 0x80040010, 0x80080001, 0x80080002, 0x80080004, 0x80080008,
    0x80080010, 0x80080020, 0x80100001, 0x80100002, 0x80100004, 0x80100008, 0x80110001, 0x80110002,
    0x80110004, 0x80110008, 0x80120001, 0x80140001, 0x80210001, 0x80220001, 0x80220002, 0x80240001,
    0x80240002, 0x80240008, 0x80240010, 0x80240004, 0x80280001, 0x80280002, 0x80400001, 0x80400002,
    0x80400008, 0x80400040, 0x80400004, 0x80400010, 0x80400020, 0x80410001, 0x80410002, 0x80420001,
    0x80420002, 0x80440001, 0x80440004, 0x80440002, 0x80480001, 0x80480004, 0x80480002, 0x80800001,
    0x80810001, 0x80820001, 0x80840001,
};
// Factory ids the catalogue has no row for.
const std::set<std::uint32_t> kNoRow = {0x10000020, 0x01000020, 0x40000100, 0x80010020, 0x80080002, 0x80080004,
                                        0x80080020, 0x80100008, 0x80400040, 0x80440001, 0x80440004, 0x80810001};
// Models named elsewhere: the radio dialog's receivers and the built-in profiles.
const std::uint32_t kNamedIds[] = {0x200001, 0x80210001, 0x100200, 0x30100, 0x31000, 0x30200, 0x80030008,
                                   0x80030040, 0x80030080, 0x80040010, 0x80040002, 0x30004, 0x30008, 0x80030002,
                                   0x80240010, 0x80240001, 0x80280001, 0x80100002, 0x80100004, 0x30020,
                                   0x80000004, 0x80000002, 0x400001, 0x200002};

// Linear search that returns a pointer into the given vector, or null if no row has the id. The
// pointer is good only as long as that vector lives unchanged.
const G2ReceiverModel* Find(const std::vector<G2ReceiverModel>& rows, std::uint32_t id)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.ModelId == id; });
    return it == rows.end() ? nullptr : &*it;
}

TEST(ModelCatalogue, EveryRowKeepsTheRules)
{
    const auto& rows = G2ReceiverModelTable();
    EXPECT_EQ(rows.size(), 142u);
    // The set drops repeated makes, so the count of 40 is one of distinct ids. Each row's make is
    // looked up in it below.
    std::set<std::uint32_t> makes;
    for (const auto& m : G2MakeTable())
        makes.insert(m.Id);
    EXPECT_EQ(makes.size(), 40u);

    std::set<std::uint32_t> ids;
    int keepLink = 0, editLink = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(QString::number(r.ModelId, 16).toStdString());
        // insert reports false in second when the id was already there, so a repeat is caught at
        // its second row.
        EXPECT_TRUE(ids.insert(r.ModelId).second) << "duplicate id";
        // Make ids, such as those in anyIdMakes below, have their low 16 bits clear. A model id
        // needs a bit there to differ from its make.
        EXPECT_NE(r.ModelId & 0xFFFF, 0u);
        EXPECT_TRUE(makes.count(r.Make())) << "make not in the make list";
        // Bit 0x4 is set in each row, and 0x10 is the only other bit a row may add.
        EXPECT_TRUE(r.Modes == 0x4 || r.Modes == 0x14);
        // Slot 0 must be filled. With the rule below, {a, b, 0, 0} is fine and {a, 0, b, 0} is
        // not, so a reader can stop at the first 0.
        EXPECT_NE(r.AntennaIds[0], 0u);
        // Antenna ids are filled from the first and 0 after the last.
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(r.AntennaIds[i] == 0 || r.AntennaIds[i - 1] != 0);
        EXPECT_FALSE(r.Name.isEmpty());
        // The whole catalogue shares one set of serial defaults. A row that needs another port or
        // rate breaks this rule, and the test has to change with it.
        EXPECT_EQ(r.Port, 1);
        EXPECT_EQ(r.Baud, 38400);
        EXPECT_EQ(r.DataBits, 8);
        EXPECT_EQ(r.StopBits, 1);
        EXPECT_EQ(r.Parity, 0);
        // Holds both ways: a row with bit 0x8000 needs a name for its own format, and a row with
        // such a name needs the bit.
        EXPECT_EQ(bool(r.CorrectionFormats & 0x8000), !r.OwnFormatName.isEmpty());
        keepLink += r.KeepLink;
        editLink += r.EditLink;
    }
    // Totals over all 142 rows. Adding a row or switching one of its link flags means updating
    // these numbers as well as the row count.
    EXPECT_EQ(keepLink, 118);
    EXPECT_EQ(editLink, 134);
}

TEST(ModelCatalogue, RowsForEveryNamedModel)
{
    const auto& rows = G2ReceiverModelTable();
    // Compares two truth values, so it fails both when a factory id has lost its row and when an
    // id listed in kNoRow has gained one. A new row for 0x10000020, for example, also means taking
    // that id out of kNoRow.
    for (std::uint32_t id : kFactoryIds)
        EXPECT_EQ(Find(rows, id) != nullptr, !kNoRow.count(id)) << std::hex << id;
    for (std::uint32_t id : kNamedIds)
        EXPECT_NE(Find(rows, id), nullptr) << std::hex << id;
    // Each row's model either is a factory id or belongs to a make the
    // factory serves with any id.
    const std::set<std::uint32_t> anyIdMakes = {0x80000, 0x400000, 0x4000000, 0x80180000, 0x800000, 0x1000000, 0x10000, 0x80200000};
    const std::set<std::uint32_t> factory(std::begin(kFactoryIds), std::end(kFactoryIds));
    for (const auto& r : rows)
        EXPECT_TRUE(factory.count(r.ModelId) || anyIdMakes.count(r.Make())) << std::hex << r.ModelId;
}

TEST(ModelCatalogue, ExampleRows)
{
    // Expected values of a few chosen fields. The three rows differ in modes, rate mask, link
    // flags, features, raw logging and terminal, so a value put into the wrong column of the table
    // is likely to show.
    struct Example
    {
        std::uint32_t id, modes, rate;
        int keep, edit;
        std::uint32_t features, raw;
        int terminal;
        std::uint32_t nmea;
    };
    const Example examples[] = {
        {0x80200001, 0x14, 0, 1, 1, 0x40E, 1, 1, 0},
        {0x80080001, 0x14, 3, 1, 1, 0x406, 1, 0, 0},
        {0x400001, 0x4, 0, 0, 0, 0x500, 0, 0, 0},
    };
    for (const auto& e : examples) {
        // The trace prints the id in decimal: 0x80200001 appears as 2149580801.
        SCOPED_TRACE(e.id);
        const G2ReceiverModel* r = Find(G2ReceiverModelTable(), e.id);
        // Stops the test before the null pointer would be used.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Modes, e.modes);
        EXPECT_EQ(r->RateMask, e.rate);
        EXPECT_EQ(r->KeepLink, e.keep);
        EXPECT_EQ(r->EditLink, e.edit);
        EXPECT_EQ(r->FeatureFlags, e.features);
        EXPECT_EQ(r->RawLoggingKind, e.raw);
        EXPECT_EQ(r->Terminal, e.terminal);
        EXPECT_EQ(r->NmeaOutputMask, e.nmea);
    }
}

TEST(ModelCatalogue, EveryRowSelectsItself)
{
    // One config serves for all rows, so each selection must fully replace the model left by the
    // one before.
    CGPSConfig config;
    for (const auto& r : G2ReceiverModelTable()) {
        // SelectModel returns a signed int. Ids with the top bit set, such as 0x80200001, come
        // back negative, hence the cast on the expected side.
        EXPECT_EQ(config.SelectModel(r.ModelId, 0), int(r.ModelId)) << std::hex << r.ModelId;
        // Compares the whole row, so CurrentModel must be a complete copy of the catalogue entry
        // and not just carry its id.
        EXPECT_TRUE(config.CurrentModel == r);
    }
}

TEST(ModelCatalogue, OnboardBuildsDropThreeRowsAndKeepTheOrder)
{
    const auto& full = G2ReceiverModelTable();
    const auto onboard = G2BuildModelCatalogue(true);
    // 142 rows less the three absent ones.
    ASSERT_EQ(onboard.size(), 139u);
    for (std::uint32_t id : G2OnboardAbsentModels()) {
        // An absent id must exist in the full table, or a mistyped id would pass as dropped.
        EXPECT_NE(Find(full, id), nullptr);
        EXPECT_EQ(Find(onboard, id), nullptr);
    }
    // Walks the full table and keeps the ids that onboard still has, which gives the order onboard
    // must have. Comparing the two lists catches moved rows as well as rows that only onboard has.
    std::vector<std::uint32_t> kept;
    for (const auto& r : full) {
        if (!Find(onboard, r.ModelId))
            continue;
        kept.push_back(r.ModelId);
    }
    std::vector<std::uint32_t> onboardIds;
    for (const auto& r : onboard)
        onboardIds.push_back(r.ModelId);
    EXPECT_EQ(onboardIds, kept);
    EXPECT_EQ(G2BuildModelCatalogue(false).size(), full.size());

    // A profile naming a dropped model connects as the first model of its make.
    G2SetOnboardCatalogue(true);
    // The switch is read when the config is built, so it has to be on at this point.
    CGPSConfig config;
    // Switched back before any check, so that neither the rest of this test nor later ones see the
    // short catalogue. The config built above keeps its 139 rows all the same.
    G2SetOnboardCatalogue(false);
    EXPECT_EQ(config.GetCatalogue().size(), 139u);
    // First means first in table order and not the lowest id: the make also has 0x00100001, yet
    // 0x00101000 is chosen.
    EXPECT_EQ(config.SelectModel(0x00100200, 0), 0x00101000);
    EXPECT_EQ(config.SelectModel(0x80080008, 0), int(0x80080001));
    EXPECT_EQ(config.SelectModel(0x80080010, 0), int(0x80080001));
    // Built with the switch off, so it has the full catalogue, and the ids replaced above select
    // themselves.
    CGPSConfig handHeld;
    EXPECT_EQ(handHeld.SelectModel(0x00100200, 0), 0x00100200);
    EXPECT_EQ(handHeld.SelectModel(0x80080010, 0), int(0x80080010));
}

} // namespace
