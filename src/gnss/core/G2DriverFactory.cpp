#include "gnss/core/G2DriverFactory.h"

#include <QHash>

#include <mutex>

namespace {

constexpr std::uint32_t kEveryOther = 0; // a make's row for its unlisted ids

struct Row
{
    std::uint32_t make;
    std::uint32_t id; // kEveryOther: every id of the make not listed above
    const char* cls;
    int portOpenOption = 0; // see G2DriverChoice
};

// The make's listed ids come before its "every other" row.
const Row kRows[] = {
    {0x00010000, 0x00010004, "G2Pirella2"},
    {0x00010000, kEveryOther, "G2Pirella"},
    {0x80200000, 0x80200001, "G2Pirella2"},
    {0x80200000, kEveryOther, "G2Pirella"},
    {0x00020000, 0x00020001, "G2Novatel5"},
    {0x00020000, 0x00020002, "G2TBD900"},
    {0x00020000, 0x00020004, "G2QARN"},
    {0x00020000, 0x00020008, "G2Pellago2"},
    {0x00030000, 0x00030001, "G2TBD900"},
    {0x00030000, 0x00030002, "G2TBD900"},
    {0x00030000, 0x00030020, "G2TBD900"},
    {0x00030000, 0x00030040, "G2TBD900"},
    {0x00030000, 0x00030400, "G2TBD900"},
    {0x00030000, 0x00030004, "G2Nethra"},
    {0x00030000, 0x00030008, "G2Nethra"},
    {0x00030000, 0x00030080, "G2Nethra"},
    {0x00030000, 0x00030100, "G2Nethra"},
    {0x00030000, 0x00030200, "G2Nethra"},
    {0x00030000, 0x00030800, "G2Nethra"},
    {0x00030000, 0x00031000, "G2Nethra"},
    {0x00030000, 0x00030010, "G2Novatel5"},
    {0x00040000, 0x00040001, "G2Hemisphere"},
    {0x00040000, 0x00040002, "G2Pellago2"},
    {0x00040000, 0x00040004, "G2Hemisphere2"},
    {0x00040000, 0x00040008, "G2Hemisphere2"},
    {0x00080000, kEveryOther, "G2Javad"},
    {0x00100000, 0x00100001, "G2Tolvane"},
    {0x00100000, 0x00100002, "G2Tolvane"},
    {0x00100000, 0x00100004, "G2Tolvane"},
    {0x00100000, 0x00100008, "G2Tolvane"},
    {0x00100000, 0x00100010, "G2Tolvane"},
    {0x00100000, 0x00100020, "G2Tolvane"},
    {0x00100000, 0x00100040, "G2Tolvane2"},
    {0x00100000, 0x00100080, "G2Tolvane2"},
    {0x00100000, 0x00100100, "G2Tolvane2"},
    {0x00100000, 0x00100800, "G2Tolvane2"},
    {0x00100000, 0x00101000, "G2Tolvane2"},
    {0x00100000, 0x00100200, "G2Porvik"},
    {0x00100000, 0x00100400, "G2NMEA"},
    {0x00200000, 0x00200001, "G2Thales"},
    {0x00200000, 0x00200002, "G2NMEA", 1},
    {0x00400000, kEveryOther, "G2NMEA"},
    {0x00800000, 0x00800002, "G2Novatel3"},
    {0x00800000, kEveryOther, "G2Novatel5"},
    {0x01000000, 0x01000001, "G2Marvane"},
    {0x01000000, 0x01000020, "G2Marvane"},
    {0x01000000, 0x01000008, "G2Novatel3"},
    {0x01000000, kEveryOther, "G2Novatel5"},
    {0x02000000, 0x02000001, "G2Pellago"},
    {0x02000000, 0x02000002, "G2Pellago"},
    {0x02000000, 0x02000004, "G2Pellago2"},
    {0x02000000, 0x02000008, "G2Pellago2"},
    {0x02000000, 0x02000010, "G2Pellago2"},
    {0x02000000, 0x02000020, "G2Pellago2"},
    {0x02000000, 0x02000040, "G2Pellago2"},
    {0x04000000, kEveryOther, "G2Marvane"},
    {0x10000000, 0x10000001, "G2TBD900"},
    {0x10000000, 0x10000002, "G2Zorvent"},
    {0x10000000, 0x10000010, "G2Zorvent"},
    {0x10000000, 0x10000004, "G2QARN"},
    {0x10000000, 0x10000020, "G2CHCSDK"},
    {0x20000000, 0x20000001, "G2Pyrlo"},
    {0x20000000, 0x20000002, "G2Pyrlo"},
    {0x40000000, 0x40000001, "G2Pirella"},
    {0x40000000, 0x40000002, "G2Pirella"},
    {0x40000000, 0x40000004, "G2Pirella"},
    {0x40000000, 0x40000010, "G2Pirella"},
    {0x40000000, 0x40000020, "G2Pirella"},
    {0x40000000, 0x40000008, "G2QARN"},
    {0x40000000, 0x40000040, "G2QARN"},
    {0x40000000, 0x40000080, "G2QARN"},
    {0x40000000, 0x40000100, "G2QARN"},
    {0x40000000, 0x40000200, "G2Pellago2"},
    {0x80000000, 0x80000001, "G2Zorvent"},
    {0x80000000, 0x80000008, "G2Zorvent"},
    {0x80000000, 0x80000010, "G2Zorvent"},
    {0x80000000, 0x80000020, "G2Zorvent"},
    {0x80000000, 0x80000002, "G2NMEA"},
    {0x80000000, 0x80000004, "G2NMEA"},
    {0x80010000, 0x80010001, "G2Pellago"},
    {0x80010000, 0x80010002, "G2Tolvane2"},
    {0x80010000, 0x80010008, "G2Tolvane2"},
    {0x80010000, 0x80010004, "G2Pellago2"},
    {0x80010000, 0x80010010, "G2Pellago2"},
    {0x80010000, 0x80010020, "G2Pellago2"},
    {0x80020000, 0x80020001, "G2Pellago"},
    {0x80030000, 0x80030001, "G2TBD900"},
    {0x80030000, 0x80030004, "G2TBD900"},
    {0x80030000, 0x80030002, "G2Nethra"},
    {0x80030000, 0x80030008, "G2Nethra"},
    {0x80030000, 0x80030010, "G2Nethra"},
    {0x80030000, 0x80030020, "G2Nethra"},
    {0x80030000, 0x80030040, "G2Nethra"},
    {0x80030000, 0x80030080, "G2Nethra"},
    {0x80040000, 0x80040001, "G2TBD900"},
    {0x80040000, 0x80040002, "G2Nethra"},
    {0x80040000, 0x80040004, "G2Nethra"},
    {0x80040000, 0x80040008, "G2Nethra"},
    {0x80040000, 0x80040010, "G2Nethra"},
    {0x80080000, 0x80080001, "G2CHC"},
    {0x80080000, 0x80080002, "G2CHC"},
    {0x80080000, 0x80080004, "G2CHCSDK"},
    {0x80080000, 0x80080008, "G2TBD900"},
    {0x80080000, 0x80080010, "G2Novatel6"},
    {0x80080000, 0x80080020, "G2Hemisphere2"},
    {0x80100000, 0x80100001, "G2TBD900"},
    {0x80100000, 0x80100002, "G2Nethra"},
    {0x80100000, 0x80100004, "G2Nethra"},
    {0x80100000, 0x80100008, "G2CHCSDK"},
    {0x80110000, 0x80110001, "G2TBD900"},
    {0x80110000, 0x80110002, "G2TBD900"},
    {0x80110000, 0x80110004, "G2Pellago"},
    {0x80110000, 0x80110008, "G2Pellago2"},
    {0x80120000, 0x80120001, "G2ComNav"},
    {0x80140000, 0x80140001, "G2ComNav"},
    {0x80180000, kEveryOther, "G2KQGEO"},
    {0x80210000, 0x80210001, "G2Thales"},
    {0x80220000, 0x80220001, "G2Hemisphere2"},
    {0x80220000, 0x80220002, "G2TBD900"},
    {0x80240000, 0x80240001, "G2Nethra"},
    {0x80240000, 0x80240002, "G2Nethra"},
    {0x80240000, 0x80240008, "G2Nethra"},
    {0x80240000, 0x80240010, "G2Nethra"},
    {0x80240000, 0x80240004, "G2TBD900"},
    {0x80280000, 0x80280001, "G2Nethra"},
    {0x80280000, 0x80280002, "G2TBD900"},
    {0x80400000, 0x80400001, "G2Hemisphere2"},
    {0x80400000, 0x80400002, "G2Hemisphere2"},
    {0x80400000, 0x80400008, "G2Hemisphere2"},
    {0x80400000, 0x80400040, "G2Hemisphere2"},
    {0x80400000, 0x80400004, "G2NMEA"},
    {0x80400000, 0x80400010, "G2TBD900"},
    {0x80400000, 0x80400020, "G2Pellago2"},
    {0x80410000, 0x80410001, "G2Pirella"},
    {0x80410000, 0x80410002, "G2QARN"},
    {0x80420000, 0x80420001, "G2Pellago"},
    {0x80420000, 0x80420002, "G2Pellago2"},
    {0x80440000, 0x80440001, "G2CHCSDK"},
    {0x80440000, 0x80440004, "G2CHCSDK"},
    {0x80440000, 0x80440002, "G2CHC"},
    {0x80480000, 0x80480001, "G2Zorvent"},
    {0x80480000, 0x80480004, "G2Zorvent"},
    {0x80480000, 0x80480002, "G2ublox"},
    {0x80800000, 0x80800001, "G2TBD900"},
    {0x80810000, 0x80810001, "G2CHCSDK"},
    {0x80820000, 0x80820001, "G2NMEA"},
    {0x80840000, 0x80840001, "G2Zorvent"},
};

// Which classes have makers. The binary-log family registers G2CHCSDK
// and G2Novatel5 as they are built.
// G2CHC, G2ComNav, G2NMEA, G2QARN, G2ublox, G2Novatel3, G2Novatel6 and G2Zorvent are registered by the binary-log family.
// G2Porvik of the proprietary-sentence family needs the receiver SDK: only the
// hand-held build registers it, from its build profile.
// G2Tolvane2, G2Tolvane, G2Pirella and G2Pirella2 are registered by the proprietary-sentence family.
// G2TBD900 is registered by the command key-value family.
// G2Hemisphere, G2Hemisphere2, G2Pyrlo and G2Thales are registered by the further protocol families.
// G2Javad and G2Marvane are registered by the further protocol families.
// G2KQGEO, G2Nethra, G2Pellago and G2Pellago2 are registered by the key-value family.
struct Registry
{
    std::mutex lock;
    QHash<QString, G2DriverMaker> makers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

G2DriverChoice G2ChooseDriverClass(std::uint32_t modelId)
{
    const std::uint32_t make = modelId & 0xFFFF0000u;
    const Row* everyOther = nullptr;
    for (const Row& row : kRows) {
        if (row.make != make)
            continue;
        if (row.id == kEveryOther) {
            everyOther = everyOther ? everyOther : &row;
            continue;
        }
        if (row.id == modelId)
            return {QString::fromLatin1(row.cls), row.portOpenOption};
    }
    if (everyOther)
        return {QString::fromLatin1(everyOther->cls), 0};
    return {};
}

void G2RegisterDriverClass(const QString& className, G2DriverMaker maker)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.makers.insert(className, std::move(maker));
}

void G2UnregisterDriverClass(const QString& className)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.makers.remove(className);
}

G2Base* G2MakeDriver(const QString& className)
{
    G2DriverMaker maker;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        maker = r.makers.value(className);
    }
    return maker ? maker() : nullptr;
}
