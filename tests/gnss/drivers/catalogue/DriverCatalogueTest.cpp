// The receiver catalogue against the drivers: every model it lists makes
// the driver that serves it, and every model id a driver serves has its
// catalogue row, but for the few served without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"
#include "gnss/drivers/other/OtherDrivers.h"
#include "gnss/drivers/sentence/SentenceDrivers.h"
#include "gnss/drivers/sentence/porvik/G2Porvik.h"

namespace {

// The model ids each driver class serves, from the receivers' own protocol
// documents: the listed ids, and the catalogue's rows of the makes a driver
// serves whatever the id.
const struct Served
{
    const char* driver;
    std::vector<std::uint32_t> ids;
} kServed[] = {
    {"G2CHC",
     {0x80080001, 0x80080002, 0x80440002}},
    {"G2CHCSDK",
     {0x10000020, 0x80080004, 0x80100008, 0x80440001, 0x80440004, 0x80810001}},
    {"G2ComNav",
     {0x80120001, 0x80140001}},
    {"G2Hemisphere",
     {0x00040001}},
    {"G2Hemisphere2",
     {0x00040004, 0x00040008, 0x80080020, 0x80220001, 0x80400001, 0x80400002,
      0x80400008, 0x80400040}},
    {"G2Javad",
     {0x00080001, 0x00080002, 0x00080004}},
    {"G2KQGEO",
     {0x80180001}},
    {"G2Marvane",
     {0x01000001, 0x01000020, 0x04000001, 0x04000002}},
    {"G2NMEA",
     {0x00100400, 0x00200002, 0x00400001, 0x80000002, 0x80000004, 0x80400004,
      0x80820001}},
    {"G2Nethra",
     {0x00030004, 0x00030008, 0x00030080, 0x00030100, 0x00030200, 0x00030800,
      0x00031000, 0x80030002, 0x80030008, 0x80030010, 0x80030020, 0x80030040,
      0x80030080, 0x80040002, 0x80040004, 0x80040008, 0x80040010, 0x80100002,
      0x80100004, 0x80240001, 0x80240002, 0x80240008, 0x80240010, 0x80280001}},
    {"G2Novatel3",
     {0x00800002, 0x01000008}},
    {"G2Novatel5",
     {0x00020001, 0x00030010, 0x00800001, 0x00800004, 0x00800008, 0x01000002,
      0x01000004}},
    {"G2Novatel6",
     {0x80080010}},
    {"G2Pellago",
     {0x02000001, 0x02000002, 0x80010001, 0x80020001, 0x80110004, 0x80420001}},
    {"G2Pellago2",
     {0x00020008, 0x00040002, 0x02000004, 0x02000008, 0x02000010, 0x02000020,
      0x02000040, 0x40000200, 0x80010004, 0x80010010, 0x80010020, 0x80110008,
      0x80400020, 0x80420002}},
    {"G2Pirella",
     {0x00010001, 0x00010002, 0x40000001, 0x40000002, 0x40000004, 0x40000010,
      0x40000020, 0x80200002, 0x80410001}},
    {"G2Pirella2",
     {0x00010004, 0x80200001}},
    {"G2Porvik",
     {0x00100200}},
    {"G2Pyrlo",
     {0x20000001, 0x20000002}},
    {"G2QARN",
     {0x00020004, 0x10000004, 0x40000008, 0x40000040, 0x40000080, 0x40000100,
      0x80410002}},
    {"G2TBD900",
     {0x00020002, 0x00030001, 0x00030002, 0x00030020, 0x00030040, 0x00030400,
      0x10000001, 0x80030001, 0x80030004, 0x80040001, 0x80080008, 0x80100001,
      0x80110001, 0x80110002, 0x80220002, 0x80240004, 0x80280002, 0x80400010,
      0x80800001}},
    {"G2Thales",
     {0x00200001, 0x80210001}},
    {"G2Tolvane",
     {0x00100001, 0x00100002, 0x00100004, 0x00100008, 0x00100010, 0x00100020}},
    {"G2Tolvane2",
     {0x00100040, 0x00100080, 0x00100100, 0x00100800, 0x00101000, 0x80010002,
      0x80010008}},
    {"G2Zorvent",
     {0x10000002, 0x10000010, 0x80000001, 0x80000008, 0x80000010, 0x80000020,
      0x80480001, 0x80480004, 0x80840001}},
    {"G2ublox",
     {0x80480002}},
};

// Served ids that have no catalogue row.
const std::set<std::uint32_t> kWithoutRow = {0x01000020, 0x10000020, 0x40000100, 0x80010020,
                                             0x80080002, 0x80080004, 0x80080020, 0x80100008,
                                             0x80400040, 0x80440001, 0x80440004, 0x80810001};

// Makes whose ids no list names still reach one driver.
const struct MakeDriver
{
    std::uint32_t make;
    const char* driver;
} kMakeDrivers[] = {
    {0x00010000, "G2Pirella"}, {0x80200000, "G2Pirella"},  {0x00080000, "G2Javad"},
    {0x00400000, "G2NMEA"},    {0x00800000, "G2Novatel5"}, {0x01000000, "G2Novatel5"},
    {0x04000000, "G2Marvane"}, {0x80180000, "G2KQGEO"},
};

class DriverCatalogue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        G2RegisterBinaryLogDrivers();
        G2RegisterKeyValueDrivers();
        G2RegisterOtherDrivers();
        G2RegisterSentenceDrivers();
        G2RegisterPorvikDriver();
    }

    // The class of the driver the factory makes for a model; empty when
    // none is chosen or made.
    static std::string madeClass(std::uint32_t model)
    {
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        if (choice.className.isEmpty())
            return {};
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        if (!d)
            return "(no maker for " + choice.className.toStdString() + ")";
        // The mangled name of a class at namespace scope: its length, its name.
        const std::string mangled = typeid(*d).name();
        const std::string name = mangled.substr(mangled.find_first_not_of("0123456789"));
        return name == choice.className.toStdString() ? name : "(" + name + " made for " + choice.className.toStdString() + ")";
    }

    static bool hasRow(std::uint32_t id)
    {
        const auto& rows = G2ReceiverModelTable();
        return std::any_of(rows.begin(), rows.end(), [id](const G2ReceiverModel& r) { return r.ModelId == id; });
    }

    static const char* expectedDriver(std::uint32_t id)
    {
        for (const Served& s : kServed) {
            if (std::find(s.ids.begin(), s.ids.end(), id) != s.ids.end())
                return s.driver;
        }
        return nullptr;
    }
};

TEST_F(DriverCatalogue, EveryCatalogueModelMakesTheDriverThatServesIt)
{
    for (const bool onboard : {false, true}) {
        for (const G2ReceiverModel& r : G2BuildModelCatalogue(onboard)) {
            SCOPED_TRACE(QString::number(r.ModelId, 16).toStdString() + " " + r.Name.toStdString());
            const char* expected = expectedDriver(r.ModelId);
            ASSERT_NE(expected, nullptr) << "a catalogue model no driver is known to serve";
            EXPECT_EQ(madeClass(r.ModelId), expected);
        }
    }
    // The controller's internal board opens its port otherwise.
    EXPECT_EQ(G2ChooseDriverClass(0x00200002).portOpenOption, 1);
    EXPECT_EQ(G2ChooseDriverClass(0x00400001).portOpenOption, 0);
}

TEST_F(DriverCatalogue, EveryServedIdHasItsCatalogueRowOrIsListedWithout)
{
    std::set<std::uint32_t> seen;
    for (const Served& s : kServed) {
        for (const std::uint32_t id : s.ids) {
            SCOPED_TRACE(QString::number(id, 16).toStdString());
            EXPECT_TRUE(seen.insert(id).second) << "served by two drivers";
            EXPECT_EQ(hasRow(id), !kWithoutRow.count(id)) << "catalogue row missing, or listed without one";
            EXPECT_EQ(madeClass(id), s.driver);
        }
    }
    for (const std::uint32_t id : kWithoutRow)
        EXPECT_TRUE(seen.count(id)) << std::hex << id << " is listed without a row but served by no driver";
    const std::vector<std::uint32_t> without = G2ServedModelsWithoutRow();
    EXPECT_EQ(std::set<std::uint32_t>(without.begin(), without.end()), kWithoutRow);
}

TEST_F(DriverCatalogue, OtherIdsReachTheirMakesDriverOrNone)
{
    for (const MakeDriver& m : kMakeDrivers) {
        // An id of the make that no row or list names.
        const std::uint32_t unlisted = m.make | 0x8000;
        ASSERT_EQ(expectedDriver(unlisted), nullptr);
        EXPECT_EQ(madeClass(unlisted), m.driver) << std::hex << unlisted;
    }
    // A make served by listed ids only, and a make nobody serves.
    EXPECT_EQ(madeClass(0x00100000 | 0x8000), "");
    EXPECT_EQ(madeClass(0x20000004), "");
    EXPECT_EQ(madeClass(0x7F000001), "");
}

} // namespace
