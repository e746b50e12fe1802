// The Zorvent driver against a scripted receiver: module frames, board
// packets and NovAtel texts of each slot byte for byte, for the NovAtel-board
// model and the GSOF-board models.
#include <gtest/gtest.h>

#include <functional>

#include "ZorventBench.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "support/FakeCaster.h"
#include "support/TestSupport.h"

using zorvent::Bench;
using zorvent::bytes;
using zorvent::Driver;
using zorvent::hex;
using zorvent::Sent;

namespace {

// Runs the G2Zorvent driver against a scripted receiver and compares what goes out, byte by byte
// and in order, with expected frames. The usual path is a Bench that holds the configuration and
// the receiver, a Driver built on the bench's config, a session, a driver call, and then a look at
// the receiver's record of what arrived. The Driver keeps a pointer to the config, so the bench is
// declared first and outlives it. The driver's pauses are recorded too, in milliseconds, and read
// from d.taken(). The services from driverServices() and the serial trace setting outlive a test,
// so a test that changes one puts it back.
constexpr std::uint32_t kNovatelModel = 0x80480001;
constexpr std::uint32_t kGsofModel = 0x80000008;

// Fills a fixed-size text field of the profile. The field is cleared first and at most size - 1
// characters are copied, so its last byte is zero even when the text is too long. The size must be
// at least 1, since size - 1 is unsigned and would wrap.
void copyText(char* field, std::size_t size, const char* t)
{
    std::memset(field, 0, size);
    std::strncpy(field, t, size - 1);
}

// Makes a field of exactly the given size: short text is filled up on the right, and the true
// argument makes leftJustified cut longer text. For example, "21" padded to 8 is the two digits
// and six zero bytes.
QByteArray padded(const QByteArray& t, int size, char fill = '\0')
{
    return t.leftJustified(size, fill, true);
}

// The instrument the application has active.
struct Instrument
{
    // The member initialiser runs before the constructor body, so this copy is taken while the old
    // services are still in place. Taking it after the assignment would save the replacement
    // instead.
    G2DriverServices saved = driverServices();
    explicit Instrument(int type)
    {
        driverServices().instrumentType = [type] { return type; };
    }
    // Puts the whole services record back, not just the instrument type, so an object of this type
    // has to end its scope before other tests rely on the services.
    ~Instrument() { driverServices() = saved; }
};

// Builds the 21-byte answer to the raw log query: the file name filled with blanks to 8 bytes,
// then 13 bytes of which the first, byte 8, is 1. The tests use 21 zero bytes for the opposite
// case, where no file is being logged.
QByteArray fcReport(const QByteArray& name)
{
    QByteArray d = padded(name, 8, ' ');
    d += QByteArray(13, '\0');
    d[8] = 1;
    return zorvent::frame("FC", d);
}

} // namespace

TEST(ZorventDriver, FramesAndCodesAreLaidOutByteForByte)
{
    // "V" ^ "C" = 0x15; the length counts the data only.
    EXPECT_EQ(G2Zorvent::ModuleFrame("VC", {}), hex("24245643000015") + "\r\n");
    EXPECT_EQ(G2Zorvent::ModuleFrame("GK", bytes({1})), zorvent::frame("GK", bytes({1})));
    // 300 data bytes is 0x012C, so bytes 4 and 5, after "$$" and the two-letter name, must read 2c
    // 01. A length kept in one byte would pass the short frames and fail here.
    const QByteArray big = G2Zorvent::ModuleFrame("GC", QByteArray(300, 'x'));
    EXPECT_EQ(big.mid(4, 2), hex("2c01")) << "16-bit length, little-endian";
    EXPECT_EQ(big, zorvent::frame("GC", QByteArray(300, 'x')));
    // Seven bytes are already in place: "$$", the name, the 16-bit length 1 and one data byte.
    // Finishing adds the checksum, CR and LF in the same buffer, which gives 10, so the buffer
    // needs three bytes to spare. A count of 5 is shorter than the 6-byte header and gives 0.
    char f[16] = {'$', '$', 'M', 'H', 1, 0, 1};
    EXPECT_EQ(G2Zorvent::FinishModuleFrame(f, 7), 10);
    EXPECT_EQ(QByteArray(f, 10), zorvent::frame("MH", bytes({1})));
    EXPECT_EQ(G2Zorvent::FinishModuleFrame(f, 5), 0);

    // The flags are single bits and the codes do not follow their order, so the mapping is checked
    // entry by entry. A flag of 0 and a mix of bits such as 3 both give code 0, the same as
    // 0x40000.
    const struct
    {
        unsigned flag;
        int code;
    } rates[] = {{1, 13},  {2, 1},   {4, 2},   {8, 11},   {16, 3},       {32, 4},        {64, 5},   {128, 6},
                 {256, 12}, {512, 7}, {1024, 8}, {0x80000, 9}, {0x200000, 10}, {0x40000, 0}, {0, 0},    {3, 0}};
    for (const auto& r : rates)
        EXPECT_EQ(G2Zorvent::GetRateCode(r.flag), r.code) << std::hex << r.flag;
    // Intervals of a second or longer are the number of seconds, as 16 gives 1 and 1024 gives 60.
    // Faster logging is a negative number in one byte: flag 4 is 5 Hz and gives 251, which is 256
    // - 5. Flags without an entry, such as 2 and 0, fall back to 1.
    const struct
    {
        int flag, code;
    } intervals[] = {{4, 251}, {8, 254}, {16, 1}, {32, 2}, {64, 5}, {128, 10}, {256, 15},
                     {512, 30}, {1024, 60}, {0x8000, 20}, {2, 1}, {0, 1}};
    for (const auto& i : intervals)
        EXPECT_EQ(G2Zorvent::LogIntervalCode(i.flag), i.code) << i.flag;
}

TEST(ZorventDriver, TheFactoryMakesItForItsModels)
{
    // The factory finds the driver by class name, so the registration has to come before
    // G2MakeDriver.
    G2RegisterBinaryLogDrivers();
    for (std::uint32_t model : {0x10000002u, 0x10000010u, 0x80000001u, 0x80000008u, 0x80000010u, 0x80000020u,
                                0x80480001u, 0x80480004u, 0x80840001u}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        // ASSERT rather than EXPECT, because the next line dereferences the pointer. The cast also
        // fails for a null pointer, so a model without a driver stops the test here.
        ASSERT_NE(dynamic_cast<G2Zorvent*>(d.get()), nullptr) << std::hex << model;
        EXPECT_EQ(d->m_FileList.m_ColumnMask, 15);
    }
}

TEST(ZorventDriver, SessionGreetsTheControllerOrAsksTheBoardForItsSerial)
{
    {
        Bench b(kNovatelModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        ASSERT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::Raw);
        // On the NovAtel board, text commands and module frames share one line, and their order
        // counts: the board's logs are stopped before the controller frame and the version request
        // go out.
        EXPECT_EQ(b.receiver.taken(), QList<Sent>({zorvent::textLine("unlogall thisport"), zorvent::module("MH", bytes({1})),
                                                   zorvent::textLine("log versiona once")}));
        EXPECT_EQ(d.m_outputStopDepth.load(), 0);
    }
    {
        Bench b(kGsofModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        ASSERT_EQ(d.OpenSession(), 1);
        // The first packet stops the board's output on port 0 with record 7, whose value 255
        // stands for every output type. The second is the bare request of type 0x06 without data.
        EXPECT_EQ(b.receiver.taken(), QList<Sent>({zorvent::appFile(bytes({7, 4, 255, 0, 0, 0})),
                                                   Sent{Sent::Packet, bytes({0x06}), {}}}));
        // Drops the session's two packets from the record. Only the state that ConfigureReceiver
        // leaves in the driver is examined after this.
        b.receiver.clear();
        // The option reply names the board's port, used by every output record.
        ASSERT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(d.m_boardPort.load(), 3);
        // 108 is 4 + 8 + 32 + 64, the same bit values that SetConstellations takes.
        EXPECT_EQ(d.m_SupportedSystems, 108);
        const G2Zorvent::ModuleStatus s = d.Status();
        EXPECT_STREQ(s.serial, "ZV12345");
        EXPECT_EQ(d.m_Hardware.m_Info[4], u"GM-46 (v1.2)");
        EXPECT_EQ(d.m_Hardware.m_Battery[0], u"7.4V (81%)");
    }
}

// Each slot's frames for both boards. The receiver answers every command.
TEST(ZorventDriver, SlotsSendTheirFramesByteForByte)
{
    // One row of the slot table: setup changes the profile before the Driver is built and may be
    // null, run makes the call, and sent is the complete traffic expected in order. An empty sent
    // list states that the call must put nothing on the line.
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<void(structProfileG2&)> setup;
        std::function<int(Driver&)> run;
        int result;
        QList<Sent> sent;
    };
    // Board records are a type byte, a length byte and that many data bytes. This one is type 10
    // with one zero byte; it goes out alone first and then again in front of the elevation mask
    // record.
    const QByteArray companion = bytes({10, 1, 0});
    // Five records in a row, one of them zeroed for a system that was not asked for. With their
    // two leading bytes they take 26, 54, 32, 7 and 46 bytes, 165 together. The last has five of
    // its 44 data bytes written out and 39 appended as ones, so a changed length byte must match a
    // changed fill.
    QByteArray glonassGpsSbas = bytes({55, 24}) + QByteArray(24, '\0');
    glonassGpsSbas += bytes({79, 52}) + QByteArray(52, char(1));
    glonassGpsSbas += bytes({80, 30}) + QByteArray(30, char(1));
    glonassGpsSbas += bytes({95, 5}) + QByteArray(5, char(1));
    glonassGpsSbas += bytes({22, 44, 3, 0, 0, 0, 0}) + QByteArray(39, char(1));
    ASSERT_EQ(glonassGpsSbas.size(), 165);
    // The reference station record: 37 data bytes made of two zero bytes, the 8-byte station name,
    // three doubles and three closing bytes.
    QByteArray station = bytes({3, 37, 0, 0}) + padded("21", 8);
    {
        QByteArray v;
        // Latitude and longitude go to the board in radians and as big-endian doubles, while the
        // driver is called with degrees. The helper extends the empty array as it writes, so the
        // offsets 0, 8 and 16 have to be filled in this order.
        G2BaseHelpers::WriteDouble(v, 0, 50.0 * M_PI / 180.0, ByteOrder::Big);
        G2BaseHelpers::WriteDouble(v, 8, 8.5 * M_PI / 180.0, ByteOrder::Big);
        // The call passes 118.45 and the bench sets an antenna height of 1.8, so the board must be
        // told 120.25. Changing either number means changing this one and the "fix position" texts
        // below.
        G2BaseHelpers::WriteDouble(v, 16, 120.25, ByteOrder::Big);
        station += v + bytes({0, 21, 21});
    }
    // The output records can be read against each other: after type and length come the output
    // type, the port and the rate code. In the NMEA row flag 2 becomes code 1 for output 6 and
    // flag 1024 becomes code 8 for output 18, while 0x40000 becomes 0 for output 38. The record
    // order is not the order of the arguments.
    const Case cases[] = {
        {"elevation mask, GSOF board", kGsofModel, [](structProfileG2& p) { p.Tolerance[0].SVElevation = 13; },
         [](Driver& d) { return d.SetElevationMask(); }, 1,
         {zorvent::appFile(companion), zorvent::appFile(companion + bytes({1, 8, 13, 1, 0x63, 0, 0, 1, 0, 0}))}},
        {"elevation mask, NovAtel board", kNovatelModel, [](structProfileG2& p) { p.Tolerance[0].SVElevation = 13; },
         [](Driver& d) { return d.SetElevationMask(); }, 1, {zorvent::textLine("elevationcutoff all 13")}},
        {"NMEA output: port 2 is the board's port 0, rates as frequency codes", kGsofModel, nullptr,
         [](Driver& d) { return d.SetNmeaOutput(0, 2, 0, 16, 2, 0x40000, 1024, 512, 16, 16, 4, 0x200000); }, 1,
         {zorvent::appFile(bytes({2, 6, 1, 4, 0, 0, 0, 0})),
          zorvent::appFile(bytes({7, 8, 255, 0, 0, 0, 0, 0, 0, 0, 7, 8, 6, 0, 1, 0, 0, 0, 0, 0, 7, 8, 18, 0, 8, 0, 0, 0, 0, 0,
                                  7, 8, 12, 0, 7, 0, 0, 0, 0, 0, 7, 8, 40, 0, 2, 0, 0, 0, 0, 0, 7, 8, 38, 0, 0, 0, 0, 0, 0, 0,
                                  7, 8, 8, 0, 3, 0, 0, 0, 0, 0, 7, 8, 13, 0, 10, 0, 0, 0, 0, 0}))}},
        {"NMEA output, NovAtel board", kNovatelModel, nullptr,
         [](Driver& d) { return d.SetNmeaOutput(0, 1, 0, 16, 16, 16, 16, 16, 16, 16, 16, 16); }, 1, {}},
        {"satellite systems, GSOF board", kGsofModel, nullptr, [](Driver& d) { return d.SetConstellations(4 | 8 | 64); },
         1, {zorvent::appFile(glonassGpsSbas)}},
        {"satellite systems, NovAtel board", kNovatelModel, nullptr,
         [](Driver& d) {
             // With 108 as the systems the board has and 4 | 8 | 64 requested, bit 32 is left
             // over. It must be sent as "idle", not left out, or the board would keep its earlier
             // setting.
             d.m_AdditionalSystems = 108;
             return d.SetConstellations(4 | 8 | 64);
         },
         1,
         {zorvent::textLine("assignall gps auto"), zorvent::textLine("assignall glonass auto"),
          zorvent::textLine("assignall beidou idle"), zorvent::textLine("sbascontrol enable auto"),
          zorvent::textLine("assignall sbas auto")}},
        {"raw logging at 1 s", kGsofModel, nullptr, [](Driver& d) { return d.StartRawLogging("SURVEY01X", 16, 0); }, 1,
         {zorvent::module("FJ", bytes({1, 0})), zorvent::module("FC", "SURVEY01" + bytes({0x08, 0x07}))}},
        {"raw logging at 5 Hz", kGsofModel, nullptr, [](Driver& d) { return d.StartRawLogging("A", 4, 0); }, 1,
         {zorvent::module("FJ", bytes({251, 0})), zorvent::module("FC", "A       " + bytes({0x08, 0x07}))}},
        {"delete all files", kGsofModel, nullptr, [](Driver& d) { return d.DeleteFiles("*", 0); }, 1,
         {zorvent::module("FD")}},
        {"delete one file", kGsofModel, nullptr, [](Driver& d) { return d.DeleteFiles("LOG12.DAT.BAK", 0); }, 1,
         {zorvent::module("FD", "LOG12   ")}},
        {"rover input other than -1", kGsofModel, nullptr, [](Driver& d) { return d.SetRoverCorrectionInput(2); }, 1, {}},
        {"rover input, GSOF board", kGsofModel, nullptr, [](Driver& d) { return d.SetRoverCorrectionInput(-1); }, 1,
         {zorvent::appFile(bytes({7, 4, 255, 1, 0, 0}))}},
        {"rover input, NovAtel board", kNovatelModel, nullptr, [](Driver& d) { return d.SetRoverCorrectionInput(-1); },
         1,
         {zorvent::textLine("fix none"), zorvent::textLine("interfacemode com2 auto novatel"),
          zorvent::textLine("interfacemode com3 auto novatel")}},
        {"base, RTCM 2 sets 1 and 3", kGsofModel,
         [](structProfileG2& p) {
             p.Correction.Message = 1;
             p.Correction.MsgRTCM = 4;
         },
         [](Driver& d) { return d.StartBaseOutput(50.0, 8.5, 118.45, 21); }, 1,
         {zorvent::appFile(bytes({7, 4, 255, 1, 0, 0})), zorvent::appFile(station),
          zorvent::appFile(bytes({7, 8, 3, 1, 3, 0, 11, 0, 0, 0}))}},
        {"base, RTCM 3 MSM", kGsofModel, [](structProfileG2& p) { p.Correction.Message = 8192; },
         [](Driver& d) { return d.StartBaseOutput(50.0, 8.5, 118.45, 21); }, 1,
         {zorvent::appFile(bytes({7, 4, 255, 1, 0, 0})), zorvent::appFile(station),
          zorvent::appFile(bytes({7, 12, 3, 1, 3, 0, 0x31, 0, 0, 0, 255, 255, 0x26, 0}))}},
        {"base, CMR+ on the NovAtel board", kNovatelModel, [](structProfileG2& p) { p.Correction.Message = 8; },
         [](Driver& d) { return d.StartBaseOutput(50.0, 8.5, 118.45, 21); }, 1,
         {zorvent::textLine("fix position 50.0000000000 8.5000000000 120.250"),
          zorvent::textLine("interfacemode com2 none cmr off"), zorvent::textLine("dgpstxid cmr \"21\""),
          zorvent::textLine("log com2 cmrobs ontime 1.0"), zorvent::textLine("log com2 cmrplus ontime 1.0")}},
        {"base, RTCM 3 MSM on the NovAtel board's third port", kNovatelModel,
         [](structProfileG2& p) { p.Correction.Message = 8192; },
         [](Driver& d) {
             // The base output port is set by hand here, where StartDataLink would choose it. The
             // second port is still configured first, but the logs are requested on com3 alone.
             d.m_baseOutputPort = "com3";
             return d.StartBaseOutput(50.0, 8.5, 118.45, 21);
         },
         1,
         {zorvent::textLine("fix position 50.0000000000 8.5000000000 120.250"),
          zorvent::textLine("interfacemode com2 none rtcmv3 off"), zorvent::textLine("dgpstxid rtcmv3 \"21\""),
          zorvent::textLine("interfacemode com3 none rtcmv3 off"), zorvent::textLine("dgpstxid rtcmv3 \"21\""),
          zorvent::textLine("log com3 rtcm1006 ontime 10"), zorvent::textLine("log com3 rtcm1008 ontime 10"),
          zorvent::textLine("log com3 rtcm1033 ontime 10"), zorvent::textLine("log com3 rtcm1074 ontime 1"),
          zorvent::textLine("log com3 rtcm1084 ontime 1"), zorvent::textLine("log com3 rtcm1094 ontime 1"),
          zorvent::textLine("log com3 rtcm1124 ontime 1")}},
        {"power off without stopping", kGsofModel, nullptr, [](Driver& d) { return d.PowerOff(0, 0); }, 1, {}},
        {"corrections to the module", kGsofModel, nullptr,
         [](Driver& d) { return d.SendCorrectionData("\xd3\x00\x13", 3); }, 1,
         {zorvent::module("GI", hex("02d30013"))}},
        {"corrections too long for one frame", kGsofModel, nullptr,
         [](Driver& d) { return d.SendCorrectionData(QByteArray(390, 'x').constData(), 390); }, 0, {}},
        {"mountpoint through the module", 0x80000020, [](structProfileG2& p) { p.Correction.Mode = 8; },
         [](Driver& d) { return d.ConnectNtripViaReceiver("MNT1", 0, 1); }, 1,
         {zorvent::appFile(bytes({7, 4, 255, 3, 0, 0})), zorvent::module("GB", bytes({0}) + padded("MNT1", 30)),
          zorvent::appFile(bytes({7, 6, 10, 3, 3, 0, 1, 0, 7, 6, 10, 3, 3, 0, 6, 0, 7, 6, 10, 3, 3, 0, 8, 0,
                                  7, 6, 10, 3, 3, 0, 9, 0, 7, 6, 10, 3, 3, 0, 11, 0, 7, 6, 10, 3, 3, 0, 12, 0,
                                  7, 6, 10, 3, 3, 0, 34, 0, 7, 6, 10, 3, 3, 0, 35, 0, 7, 6, 10, 3, 3, 0, 2, 0})),
          zorvent::appFile(bytes({7, 4, 6, 1, 5, 0}))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        // These values are set before setup runs, so a row could override them. They give the 1.8
        // m that the station heights in the table include.
        b.profile().Antenna.Model = 100;
        b.profile().Antenna.Height = 1.8;
        if (c.setup)
            c.setup(b.profile());
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        const double height = b.config.GetAntennaHeight(1);
        // The check depends on the case name: a base row whose name does not start with "base"
        // would lose it and could fail later with a confusing height.
        if (std::string(c.name).starts_with("base")) {
            ASSERT_NEAR(height, 1.8, 1e-9) << "the base heights assume a vertical antenna height";
        }
        EXPECT_EQ(c.run(d), c.result);
        // Frames written without a reply may still be on the line.
        qvtest::WaitUntil([&] { return b.receiver.taken().size() >= c.sent.size(); }, 5000);
        EXPECT_EQ(b.receiver.taken(), c.sent);
    }
}

// Stops nest: only the outermost start asks for the output again.
TEST(ZorventDriver, NestedStopsRequestTheOutputOnlyAtTheOutermostStart)
{
    Bench b(kGsofModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.m_outputStopDepth.load(), 0);
    // Two stops bring the depth to 2. The first start lowers it to 1 and sends nothing, the second
    // reaches 0 and sends the request.
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.StopOutput(), 1);
    b.receiver.clear();
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_TRUE(b.receiver.taken().isEmpty());
    EXPECT_EQ(d.m_outputStopDepth.load(), 1);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    ASSERT_EQ(b.receiver.taken().size(), 1);
    // Nine output records of 8 bytes each make 72 bytes, and the packet carries 7 more besides
    // them, 79 in all. It is the same set of nine records as in the mountpoint row of the slot
    // table.
    EXPECT_EQ(b.receiver.taken()[0].data.size(), 7 + 9 * 8);
    // A start without a stop still succeeds and leaves the depth at 0. If it went to -1, the next
    // stop would only bring it back to 0 and the nesting would be off by one.
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.m_outputStopDepth.load(), 0);
}

TEST(ZorventDriver, PowerOffFailsWhenTheBoardRefusesToStop)
{
    Bench b(kGsofModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // 0x15 is the ASCII negative acknowledge. It is set after the session, which needs the normal
    // answers to get started.
    b.receiver.change([](zorvent::Receiver& r) { r.packetAnswer = 0x15; });
    EXPECT_EQ(d.PowerOff(1, 0), 0);
    // Refused at once: tried again, 9 times in all.
    EXPECT_EQ(b.receiver.taken().size(), 9);
}

TEST(ZorventDriver, RoutingIsSentOnlyWhenItChanges)
{
    Bench b(kGsofModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Starting from the driver's own status makes the request identical to what is stored, so the
    // first call must succeed without a frame and without the pause.
    G2Zorvent::ModuleStatus wanted = d.Status();
    ASSERT_EQ(wanted.channel, 5);
    const int pausesBefore = int(d.taken().size());
    EXPECT_EQ(d.SetModuleRouting(wanted), 1);
    EXPECT_TRUE(b.receiver.taken().isEmpty());
    EXPECT_EQ(int(d.taken().size()), pausesBefore) << "no pause either";
    wanted.channel = 9;
    wanted.role = 0;
    EXPECT_EQ(d.SetModuleRouting(wanted), 1);
    // The frame carries the role first, the channel in the fourth byte, then power and link rate.
    // Here the role goes to 0 and the channel to 9, while 129 and 2 are carried over from the
    // status. The 8 s pause and the new stored channel follow only from a frame that was sent.
    EXPECT_EQ(b.receiver.taken(), QList<Sent>({zorvent::module("VC", bytes({0, 0, 0xFF, 9, 129, 2, 0xFF}))}));
    EXPECT_EQ(d.taken().last(), 8000);
    EXPECT_EQ(d.Status().channel, 9);
}

// The client frame over the modem's last settings report: the caster's
// log-in in Base64, the intRTK numbers only for 7 and 3 characters.
TEST(ZorventDriver, GprsClientFrameKeepsTheModemsBytesAndPacksTheIds)
{
    // A 7-character user is split after the fourth digit: "4711123" gives 4711 and 123, and
    // station "045" gives 45. If either text has another length, all three numbers stay 0, and the
    // call still returns 1.
    struct Case
    {
        int mode;
        const char* user;
        const char* station;
        int head, tail, stationNumber;
    } cases[] = {
        {1, "4711123", "045", 4711, 123, 45},
        {1, "471112", "045", 0, 0, 0},
        {1, "4711123", "45", 0, 0, 0},
        {0, "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Bench b(kGsofModel);
        structProfileG2& p = b.profile();
        copyText(p.NTRIP.Username, sizeof p.NTRIP.Username, "rover7");
        copyText(p.NTRIP.Password, sizeof p.NTRIP.Password, "Pw9secret");
        copyText(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress, "caster.example.org");
        p.NTRIP.Port = 2101;
        copyText(p.intRTK.IPAddress, sizeof p.intRTK.IPAddress, "intrtk.example.net");
        p.intRTK.Port = 9902;
        copyText(p.Mobile.GSM.APN, sizeof p.Mobile.GSM.APN, "internet.provider.example.com.long");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The settings have to be queried first, because the client frame takes over bytes from
        // that answer. It is also why two module frames are expected and the second is the one
        // examined.
        ASSERT_EQ(d.QueryGprsSettings(), 1);
        ASSERT_EQ(d.SetGprsClient(c.mode, c.user, c.station, "MOUNT"), 1);
        const QList<Sent> sent = b.receiver.modules();
        ASSERT_EQ(sent.size(), 2);
        const QByteArray f = sent[1].data;
        ASSERT_EQ(f.size(), 160);
        // The frame starts as 160 zero bytes, so positions not filled below, such as 1, 6 to 9 and
        // 12, must be zero in the driver's frame as well.
        QByteArray want(160, '\0');
        want[0] = char(c.mode);
        // Numbers wider than a byte are big-endian here, unlike the length in the frame header:
        // 4711 is 0x1267 and goes out as 12 67. The second part has at most three digits and is
        // sent as one byte.
        want[2] = char(c.head >> 8);
        want[3] = char(c.head & 0xFF);
        want[4] = char(c.tail);
        want[5] = char(c.stationNumber);
        // Mode 1 takes address and port from the intRTK settings, mode 0 from the NTRIP settings.
        // Port 9902 is 26 AE and port 2101 is 08 35.
        const int port = c.mode == 1 ? 9902 : 2101;
        want[10] = char(port >> 8);
        want[11] = char(port & 0xFF);
        // These 16 bytes are not in the profile set above; they must come back unchanged from the
        // modem's own report.
        want.replace(13, 16, "KEEP-0123456789!");
        // The access point name in the profile is longer than its field and is cut at 30
        // characters, right after "com.". The 16-character log-in becomes 24 Base64 characters and
        // is filled up with zeros to 30.
        want.replace(29, 30, "internet.provider.example.com.");
        want.replace(59, 30, padded(QByteArray("rover7:Pw9secret").toBase64(), 30));
        want.replace(89, 30, padded("MOUNT", 30));
        want[119] = 1;
        want.replace(120, 40, padded(c.mode == 1 ? "intrtk.example.net" : "caster.example.org", 40));
        EXPECT_EQ(f.toHex(' '), want.toHex(' '));
        EXPECT_EQ(d.taken().last(), 1000);
    }
}

TEST(ZorventDriver, RawLogFileNameNeedsTwoMatchingAnswers)
{
    // The driver asks up to three times and accepts a name as soon as two answers agree; they need
    // not be neighbours, as A, B, A shows. Three different answers fail and leave the caller's
    // string alone. Two empty answers are a success with an empty name.
    struct Case
    {
        QList<QByteArray> answers;
        int result;
        const char* name;
        int queries;
    } cases[] = {
        {{"A", "A"}, 1, "A", 2},
        {{"A", "B", "A"}, 1, "A", 3},
        {{"A", "B", "B"}, 1, "B", 3},
        {{"A", "B", "C"}, 0, "unchanged", 3},
        {{"", ""}, 1, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.join(",").toStdString());
        Bench b(kGsofModel);
        QList<QByteArray> replies;
        for (const QByteArray& a : c.answers)
            replies.append(a.isEmpty() ? zorvent::frame("FC", QByteArray(21, '\0')) : fcReport(a));
        b.receiver.replies["FC"] = replies;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        QString name = QStringLiteral("unchanged");
        EXPECT_EQ(d.GetRawLogFileName(&name), c.result);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(b.receiver.modules().size(), c.queries);
    }
    // A receiver that does not answer is not "not logging".
    Bench b(kGsofModel);
    // Silence must give 0 and an untouched string, which a caller can tell apart from the success
    // with an empty name.
    b.receiver.silent.append("FC");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Shortens the wait for replies, so that the unanswered queries do not hold up the test for
    // the normal time.
    d.m_DefaultWait = 1;
    QString name = QStringLiteral("unchanged");
    EXPECT_EQ(d.GetRawLogFileName(&name), 0);
    EXPECT_EQ(name, u"unchanged");
}

TEST(ZorventDriver, RawLoggingSucceedsOnlyWhenBothCommandsWereAccepted)
{
    Bench b(kGsofModel);
    // The interval command is accepted and the start command is answered with a data byte of 1, a
    // refusal. The result must follow the second answer too, and the last pause is still the 10 s
    // one.
    b.receiver.replies["FJ"] = {zorvent::frame("FJ", {})};
    b.receiver.replies["FC"] = {zorvent::frame("FC", bytes({1}))};
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartRawLogging("X", 16, 0), 0);
    EXPECT_EQ(d.taken().last(), 10000);
}

// A bench set up for corrections through the modem, with the modem sub-type as the one variable.
// The profile is filled in the constructor, so it is complete before a Driver is built on it.
struct GprsBench
{
    Bench b{kGsofModel};
    explicit GprsBench(int subType)
    {
        structProfileG2& p = b.profile();
        p.Correction.Mode = 8;
        p.Mobile.Mode = subType;
        copyText(p.Mobile.GSM.APN, sizeof p.Mobile.GSM.APN, "apn.example");
        copyText(p.Mobile.GSM.Username, sizeof p.Mobile.GSM.Username, "apnuser");
        copyText(p.Mobile.GSM.Password, sizeof p.Mobile.GSM.Password, "Apn5secret");
        copyText(p.NTRIP.Username, sizeof p.NTRIP.Username, "rover7");
        copyText(p.NTRIP.Password, sizeof p.NTRIP.Password, "Pw9secret");
        copyText(p.intRTK.UserID, sizeof p.intRTK.UserID, "4711123");
        copyText(p.intRTK.StationID, sizeof p.intRTK.StationID, "045");
    }
};

TEST(ZorventDriver, GprsSetUpRunsInOrderAndKeepsTheLogInOutOfTheTrace)
{
    qvtest::TempFolder dir;
    // The trace setting belongs to the class, not to one port, so it is switched on before the
    // session and back to 0 after the driver is gone. Left on, it would apply to later tests as
    // well.
    CGPSSerial::SetTraceSetting(1);
    QList<Sent> sent;
    int alert = -1;
    {
        GprsBench g(8);
        Driver d(&g.b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(g.b.session(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        // Alert flag and frames are copied out inside the block, because the driver and the bench
        // end with it. The trace is read afterwards, when the port has been closed.
        alert = d.m_AlertFlag.load();
        sent = g.b.receiver.modules();
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    EXPECT_EQ(alert, 1);
    QList<QByteArray> names;
    for (const Sent& s : sent)
        names.append(s.name);
    EXPECT_EQ(names, QList<QByteArray>({"VC", "GA", "GA", "GC", "GC", "GK"}));
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[0].data, bytes({1, 1, 0xFF, 5, 129, 2, 0xFF})) << "rover through the modem";
    // User name and password for the access point take 50 bytes each, so this frame is one that
    // holds a password in clear text and must be kept out of the trace.
    EXPECT_EQ(sent[2].data, padded("apnuser", 50) + padded("Apn5secret", 50));
    EXPECT_EQ(sent[5].data, bytes({1}));
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Shows that a trace was written; without it, an empty or missing file would pass the checks
    // for the log-in below.
    EXPECT_TRUE(trace.contains("GC")) << trace.left(400).constData();
    const QByteArray login = QByteArray("rover7:Pw9secret").toBase64();
    // The first 20 Base64 characters are searched for as well. They already decode to 15 of the 16
    // log-in bytes, so a trace that cuts the field short would still give it away.
    for (const QByteArray& secret : {QByteArray("Pw9secret"), QByteArray("Apn5secret"), login, login.left(20)})
        EXPECT_FALSE(trace.contains(secret)) << secret.constData();
}

TEST(ZorventDriver, UnknownModemSubTypeFailsTheLinkBeforeTheModemIsOn)
{
    GprsBench g(16);
    Driver d(&g.b.config);
    ASSERT_TRUE(g.b.session(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    QList<QByteArray> names;
    for (const Sent& s : g.b.receiver.modules())
        names.append(s.name);
    // Compared with the full set-up, the second GC and the GK are absent: the unknown sub-type
    // stops the sequence before the client settings are written.
    EXPECT_EQ(names, QList<QByteArray>({"VC", "GA", "GA", "GC"}));
}

// A quick refusal is asked again after 10 s, four requests at most; a slow
// one is the caster's own answer.
TEST(ZorventDriver, SourcetableThroughTheModemIsAskedAgainOnlyAfterQuickRefusals)
{
    // In a frame without data, byte 6 is the checksum, 0x05 for "G" and "B". Putting 0x7f there
    // turns the empty answer into the refusal.
    const QByteArray refusal = zorvent::frame("GB", {}).replace(6, 1, "\x7f");
    struct Case
    {
        const char* name;
        QList<QByteArray> replies;
        std::int64_t replyMs;
        int result, requests;
    } cases[] = {
        {"quick refusals", {refusal}, 0, 0, 4},
        {"refused, then the table", {refusal, refusal, {}}, 0, 1, 3},
        {"slow refusal", {refusal}, 3000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kGsofModel);
        b.profile().Correction.Mode = 8;
        // An empty last entry in a row is a placeholder for the source table, which is sent as
        // plain text without a module frame and ends with its ENDSOURCETABLE line.
        if (!c.replies.last().isEmpty()) {
            b.receiver.replies["GB"] = c.replies;
        } else {
            QList<QByteArray> r = c.replies;
            r.last() = "STR;MNT1;Here;RTCM 3.2;;2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;9600;\r\nENDSOURCETABLE\r\n";
            b.receiver.replies["GB"] = r;
        }
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Each request reads the clock twice: a slow reply shows as the
        // time between.
        std::atomic<int> reads{0};
        // Odd-numbered reads return the step and even ones 0, so the two reads around a request
        // differ by replyMs. A further clock read inside a request would shift this pattern.
        d.clockStep = [&reads, &c] { return (reads++ % 2) ? c.replyMs : 0; };
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), c.result);
        // The function refers to the local counter, which is destroyed before the driver declared
        // above it, so it has to be taken out while both still exist.
        d.clockStep = nullptr;
        int requests = 0;
        for (const Sent& s : b.receiver.modules())
            requests += s.name == "GB" ? 1 : 0;
        EXPECT_EQ(requests, c.requests);
        int tens = 0;
        for (int ms : d.taken())
            tens += ms == 10000 ? 1 : 0;
        // A 10 s pause lies between two requests and not after the last: four requests make three
        // pauses, and a single request makes none.
        EXPECT_EQ(tens, c.requests - 1);
        EXPECT_EQ(d.m_Sourcetable.GetCount(), c.result);
    }
}

TEST(ZorventDriver, LinkFieldsAndTiltFollowModelAndInstrument)
{
    for (std::uint32_t model : {kNovatelModel, kGsofModel}) {
        // No session is opened here; the answers come from the profile's model and mode and from
        // the active instrument alone.
        CGPSConfig config;
        config.WorkingProfile.Model = model;
        Driver d(&config);
        {
            // The inner scope ends this object before the next one is made, so the reference
            // instrument saves the original services.
            Instrument rover(4);
            EXPECT_EQ(d.GetLinkInfoFields(), model == kNovatelModel ? 0x65u : 0x60u);
        }
        Instrument reference(16);
        EXPECT_EQ(d.GetLinkInfoFields(), 0u);
    }
    CGPSConfig config;
    config.WorkingProfile.Model = 0x80000010;
    config.WorkingProfile.Mode = 32;
    Driver d(&config);
    EXPECT_EQ(d.HasTiltSensor(), 0);
    EXPECT_EQ(d.HasTiltCompensation(), 1);
    // Changed under a driver that already exists: it reads the mode through its config pointer at
    // each call, so the answer changes with it.
    config.WorkingProfile.Mode = 4;
    EXPECT_EQ(d.HasTiltSensor(), 1);
}

// The internal radio: its settings read into the radio record (action 3),
// and the record's choices written back through the routing (action 4).
TEST(ZorventDriver, InternalRadioIsReadIntoAndWrittenFromTheRadioRecord)
{
    Bench b(kGsofModel);
    b.profile().Correction.Mode = 4;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    // The routing is the stored one: only the status query goes out.
    EXPECT_EQ(b.receiver.modules(), QList<Sent>({zorvent::module("VC")}));
    G2DataRadioConfig& r = d.m_RadioConfig;
    EXPECT_EQ(r.GetChannelCount(), 16);
    // Channel 5, link rate 2 and power 129 are the values the receiver's status reports, the same
    // ones that other tests find in their routing frames.
    EXPECT_EQ(r.GetSelectedChannel(), 5);
    EXPECT_EQ(r.GetSelectedLinkRate(), 2);
    EXPECT_EQ(r.GetSelectedPower(), 129);
    EXPECT_EQ(r.GetLinkRateCount(), 2);
    EXPECT_EQ(r.GetPowerCount(), 3);

    b.receiver.clear();
    r.SelectChannel(9);
    r.SelectPower(130);
    r.SelectLinkRate(1);
    ASSERT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    // The three selections land in bytes 4 to 6 as 9, 130 and 1. The first two bytes are the role
    // and the path, where 0 is the internal radio, 1 the modem and 2 the path used by the third
    // port and the controller's internet link.
    EXPECT_EQ(b.receiver.modules(), QList<Sent>({zorvent::module("VC", bytes({1, 0, 0xFF, 9, 130, 1, 0xFF}))}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

// A base on the NovAtel board whose corrections leave by its third port.
TEST(ZorventDriver, BaseThroughTheThirdPortRoutesAndLogsThere)
{
    Bench b(kNovatelModel);
    b.profile().Correction.Mode = 2;
    b.profile().Correction.Message = 2;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.StartDataLink(2, 0, 50.0, 8.5, 118.45, 21), 1);
    EXPECT_EQ(d.m_baseOutputPort, "com3");
    QList<QByteArray> want = {"unlogall thisport", "com com3 115200 n 8 1 n",
                              "fix position 50.0000000000 8.5000000000 118.450",
                              "interfacemode com3 none rtcmv3 off", "dgpstxid rtcmv3 \"21\"",
                              "log com3 rtcm1006 ontime 10", "log com3 rtcm1008 ontime 10",
                              "log com3 rtcm1033 ontime 10", "log com3 rtcm1004 ontime 1",
                              "log com3 rtcm1012 ontime 1"};
    // The block of position and satellite logs is expected twice in full, so the loop is part of
    // the expected traffic and not a repeated check.
    for (int round = 0; round < 2; ++round)
        want += {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0",
                 "log refstationinfob ontime 1.0", "log gpgsa ontime 5.0", "log gpgsv ontime 5.0"};
    EXPECT_EQ(b.receiver.texts(), want);
    EXPECT_EQ(b.receiver.modules(), QList<Sent>({zorvent::module("VC", bytes({0, 2, 0xFF, 5, 129, 2, 0xFF}))}));
}

// The controller's internet link: the source table from the caster, the
// corrections forwarded by model, the caster connection for the rover.
TEST(ZorventDriver, ControllerInternetLinkReadsTheTableAndConnectsTheCaster)
{
    // Stands in for the caster on the local machine. A request for "/" gets the table; any other
    // path gets the stream answer with 8 bytes of corrections, and the link is then held open so
    // that the test can find the socket connected.
    FakeCaster caster([](FakeCaster::Link& l, const QByteArray& request) {
        if (request.startsWith("GET / ")) {
            l.Send("SOURCETABLE 200 OK\r\n\r\nSTR;NEAR01;Near;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.50;13.40;1;0;sNTRIP;"
                   "none;B;N;9600;\r\nENDSOURCETABLE\r\n");
            return;
        }
        l.Send("ICY 200 OK\r\n");
        l.Send(QByteArray::fromHex("d300040102030405"));
        l.ReadUntilClosed(3000);
    });
    const struct
    {
        std::uint32_t model;
        int forward;
    } cases[] = {{0x80000020, 4}, {kGsofModel, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Bench b(c.model);
        structProfileG2& p = b.profile();
        p.Correction.Mode = 1024;
        p.Internet.Mode = 8;
        copyText(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress, "127.0.0.1");
        p.NTRIP.Port = std::uint16_t(caster.Port());
        copyText(p.NTRIP.Username, sizeof p.NTRIP.Username, "rover7");
        copyText(p.NTRIP.Password, sizeof p.NTRIP.Password, "Pw9secret");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.Internet().ForwardMode.load(), c.forward);
        // The table is already there after StartDataLink, with its one STR line.
        ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
        EXPECT_EQ(b.receiver.modules(), QList<Sent>({zorvent::module("VC", bytes({1, 2, 0xFF, 5, 129, 2, 0xFF}))}));
        // The table is the controller's: nothing goes to the receiver for it.
        b.receiver.clear();
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
        EXPECT_TRUE(b.receiver.modules().isEmpty());
        EXPECT_EQ(d.ConnectNtripViaReceiver("NEAR01", 0, 0), 1);
        EXPECT_EQ(d.Internet().IsSocketOpen(), 1);
        // One caster serves both models and its request list keeps growing, so the newest request
        // is the one to look at.
        EXPECT_TRUE(caster.Requests().last().startsWith("GET /NEAR01 ")) << caster.Requests().last().constData();
        EXPECT_TRUE(caster.Requests().last().contains(QByteArray("rover7:Pw9secret").toBase64()));
        if (c.forward == 4) {
            // Through this driver: one module frame to the receiver's modem.
            const Sent corrections = zorvent::module("GI", hex("02d300040102030405"));
            EXPECT_TRUE(qvtest::WaitUntil([&] { return b.receiver.modules().contains(corrections); }, 10000));
        }
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.Internet().IsSocketOpen(), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

// The receiver's memory listed page by page until a page is refused, with
// the output off meanwhile.
TEST(ZorventDriver, FileListAsksPageAfterPageUntilOneIsRefused)
{
    // A directory entry is 32 bytes: the name in bytes 0 to 7, the extension in 8 to 10 and the
    // size in bytes as a little-endian number in 28 to 31.
    const auto entry = [](const char* name, const char* ext, int size) {
        QByteArray e = padded(name, 8, ' ') + padded(ext, 3, ' ') + QByteArray(21, '\0');
        G2BaseHelpers::WriteUInt32(e, 28, std::uint32_t(size), ByteOrder::Little);
        e.truncate(32);
        return e;
    };
    Bench b(kGsofModel);
    QByteArray first, second;
    for (int i = 0; i < 8; ++i)
        first += entry(QByteArray("F" + QByteArray::number(i)).constData(), "DAT", 2048 * (i + 1));
    // One file and seven blank entries. The blanks must not be listed, and they do not end the
    // listing either: a third page is still requested.
    second = entry("LAST", "GNS", 512) + QByteArray(7 * 32, '\0');
    b.receiver.replies["FM"] = {zorvent::frame("FM", first), zorvent::frame("FM", second),
                                zorvent::frame("FM", QByteArray(8 * 32, '\0'))};
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.RequestFileList(), 1);
    const QList<Sent> sent = b.receiver.taken();
    QList<Sent> want = {zorvent::appFile(bytes({7, 4, 255, 3, 0, 0}))};
    // Each request names the page size 8 and the index of the first entry wanted, so the index
    // moves by 8 even though the second page holds one file.
    for (int index : {0, 8, 16})
        want.append(zorvent::module("FM", bytes({8, index, 0})));
    ASSERT_GE(sent.size(), 5);
    EXPECT_EQ(sent.mid(0, 4), want);
    EXPECT_EQ(sent[4].kind, Sent::Packet) << "the output back on";
    ASSERT_EQ(d.m_FileList.GetFileCount(), 9);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, u"F0.DAT");
    // Sizes are listed in kilobytes: the eighth file has 2048 * 8 = 16384 bytes, which gives 16.
    EXPECT_EQ(d.m_FileList.GetFile(7)->m_Size, 16);
    EXPECT_EQ(d.m_FileList.GetFile(8)->m_Name, u"LAST.GNS");
    EXPECT_EQ(d.m_FileList.GetFile(8)->m_Size, 1) << "half a kilobyte rounds up";
    // Asked again, the list is the receiver's anew, not added to.
    b.receiver.change([](zorvent::Receiver& r) { r.asked.clear(); });
    EXPECT_EQ(d.RequestFileList(), 1);
    EXPECT_EQ(d.m_FileList.GetFileCount(), 9);
}
