// The QARN driver against a scripted receiver: the caret frames of each
// slot byte for byte, for both board kinds and every radio type.
#include <gtest/gtest.h>

#include <GeographicLib/Geocentric.hpp>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <functional>

#include "GsofTestSupport.h"
#include "QARNBench.h"
#include "gnss/core/CaretFrame.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "support/TestSupport.h"

using qarn::Bench;
using qarn::bytes;
using qarn::Driver;
using qarn::hex;
using qarn::Sent;

namespace {

// Caret 114 carries the base position high byte first. The position in an occupation mark is read
// low byte first, so this helper does not fit there.
QByteArray beDouble(double v)
{
    QByteArray out;
    G2BaseHelpers::WriteDouble(out, 0, v, ByteOrder::Big);
    return out;
}

// The mask keeps the two's complement bits of a negative value: -200 becomes 0xFF38 and is written
// as 38 ff. The sensor frame's accelerometer values and the calibration result of caret 120 use
// this order.
QByteArray leShort(int v)
{
    QByteArray out;
    G2BaseHelpers::WriteUInt16(out, 0, unsigned(v) & 0xFFFFu, ByteOrder::Little);
    return out;
}

// The high byte goes first, so -7 is written as ff f9. A sensor frame mixes both orders: the
// magnetometer values come from here, the accelerometer values from leShort.
QByteArray beShort(int v)
{
    QByteArray out;
    G2BaseHelpers::WriteUInt16(out, 0, unsigned(v) & 0xFFFFu, ByteOrder::Big);
    return out;
}

// A sensor frame (code 117, 36 data bytes) with the raw magnetometer
// values and level accelerometers.
QByteArray sensorFrame(int m1, int m2, int m3)
{
    QByteArray d(36, '\0');
    // Positions are counted from the lead byte of the whole frame, and four bytes (lead, code,
    // complement, length) stand before the data. Position 17 is therefore data index 13. Two bytes
    // replace two, so the data stays 36 bytes long.
    const auto put = [&d](int at, const QByteArray& v) { d.replace(at - 4, v.size(), v); };
    for (int at : {5, 7, 13, 15})
        put(at, leShort(1024));
    put(11, leShort(1000));
    put(17, beShort(m1));
    put(19, beShort(m2));
    put(21, beShort(m3));
    return caretFrame(117, d);
}

// Counts the sensor publications (notify 1) the reader made.
struct Notices
{
    // The copy is taken before the constructor body installs its own callback, so the destructor
    // can put back the whole set of services and not just the one changed here.
    G2DriverServices saved = driverServices();
    // Atomic because the count goes up while the driver handles input and the test thread polls
    // it.
    std::atomic<int> count{0};
    Notices()
    {
        // The callback keeps a pointer to this object. Declare a Notices before the Bench and the
        // Driver, so that the driver is shut down before the object goes and the callback is
        // replaced.
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int, int notify) {
            if (notify == 1)
                ++count;
        };
    }
    ~Notices() { driverServices() = saved; }
};

} // namespace

// A caret frame is lead byte, code, complement of the code, data length, data and the XOR of what
// precedes. For code 6 without data: 06 has the complement f9, the length is 00, and 5e ^ 06 ^ f9
// ^ 00 = a1.
TEST(QARNDriver, FramesAndPacketsAreLaidOutByteForByte)
{
    // The driver base's caret frame and this driver's are one layout.
    EXPECT_EQ(G2BuildCaretFrame(0x5E, 6, {}), hex("5e06f900a1"));
    EXPECT_EQ(G2BuildCaretFrame(0x5E, 135, QByteArray(23, 'x')), caretFrame(135, QByteArray(23, 'x')));
    // Another lead byte is covered by the XOR too.
    const QByteArray other = G2BuildCaretFrame(0x40, 6, {});
    // Only the lead byte differs from the frame above, and the check byte follows it: 40 ^ 06 ^ f9
    // ^ 00 = bf.
    EXPECT_EQ(other, hex("4006f900bf"));
    // The length is a single byte, so 256 bytes of data cannot be described and the result is an
    // empty array. With 255 bytes the frame has its largest size, 255 + 5 = 260.
    EXPECT_TRUE(G2BuildCaretFrame(0x5E, 11, QByteArray(256, 'x')).isEmpty());
    EXPECT_EQ(G2BuildCaretFrame(0x5E, 11, QByteArray(255, 'x')).size(), 260);

    Driver d;
    // One GSOF output record on port 0 at 1 Hz, in an application file.
    EXPECT_EQ(d.BuildDcolPacket(0x64, {}, 1, 1), hex("0200640f0000000300010007060a00030001009203"));
    // The length 0a counts seven leading bytes plus the three of the record. The byte before the
    // closing 03 is the sum from the status byte through the data, modulo 256: 64 + 0a + 03 + 01 +
    // 0a + 01 = 7d in hex.
    EXPECT_EQ(d.BuildDcolPacket(0x64, hex("0a0100"), 1, 255), hex("0200640a000000030001000a01007d03"));
    // The seven leading bytes count towards the one-byte length: 250 + 7 = 257 does not fit,
    // although the record alone would.
    EXPECT_TRUE(d.BuildDcolPacket(0x64, QByteArray(250, 'x'), 1, 255).isEmpty());
    // Too long for caret 11: refused without sending.
    EXPECT_EQ(d.SendDcolPacket(0x64, QByteArray(256, 'x'), 0, 255, 0), 1);
    // A refusal is reported as 1 here and by SendDcolPacket above, whereas the slots report
    // failure as 0. Keep the two conventions apart when checking a result.
    EXPECT_EQ(d.SendBoardText(QByteArray(256, 'x'), 0), 1);
}

TEST(QARNDriver, TheFactoryMakesItForItsModels)
{
    // The drivers must be registered before G2MakeDriver is asked for one by class name.
    G2RegisterBinaryLogDrivers();
    // The cast checks the class of the object really made, not just the name chosen for the model,
    // and ASSERT stops before a null driver is used below.
    for (std::uint32_t model : {0x20004u, 0x10000004u, 0x40000008u, 0x40000040u, 0x40000080u, 0x40000100u,
                                0x80410002u}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        ASSERT_NE(dynamic_cast<G2QARN*>(d.get()), nullptr) << std::hex << model;
        EXPECT_EQ(d->m_PositionRate.load(), 1);
    }
}

// On the first connection the board is not known until caret 6 answers;
// antenna and mask must still reach it.
TEST(QARNDriver, FirstConnectionLearnsTheBoardBeforeItSetsAntennaAndMask)
{
    // Both board kinds run the same steps with a fresh bench, so what one pass learns cannot reach
    // the next.
    for (int board : {1, 2}) {
        Bench b;
        b.receiver.board = board;
        b.receiver.radioType = 5;
        // The mask is followed down to the board: 12 is sent as 0c in the last GSOF packet and as
        // the text "elevationcutoff all 12" on the NovAtel board.
        b.config.WorkingProfile.Tolerance[0].SVElevation = 12;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        ASSERT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::Raw);
        // Nothing goes to a board not yet known.
        EXPECT_EQ(b.receiver.codes(), QList<int>({1}));
        EXPECT_EQ(d.m_Hardware.m_Info[1], u"QRN-3000");
        // The frame of OpenSession is dropped here, so that the list checked below starts with the
        // first code ConfigureReceiver sends.
        b.receiver.clear();
        ASSERT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(d.m_boardKind.load(), board);
        EXPECT_EQ(d.m_radioType.load(), 5);
        EXPECT_EQ(d.m_ElevationMask, 12);
        EXPECT_EQ(d.m_SupportedSystems, 124);
        // The bench offers 1 | 2 | 4 | 8 | 1024. Configuring takes away bit 2 and leaves the
        // others.
        EXPECT_EQ(b.config.CurrentModel.LinkTypes, 1u | 4 | 8 | 1024) << "a rover of this model has no port radio";
        const QList<int> codes = b.receiver.codes();
        ASSERT_GE(codes.size(), 2);
        // Board kind (6) and radio type (26) have to be asked first, because what is sent to the
        // board afterwards depends on the kind.
        EXPECT_EQ(codes.mid(0, 2), QList<int>({6, 26}));
        if (board == 1) {
            // In the last packet the record 01 08 starts with the mask, 0c. Its sum is 0x100, of
            // which one byte is kept, so 00 stands before the closing 03.
            EXPECT_EQ(b.receiver.packets(),
                      QList<QByteArray>({hex("0200640d000000030001000704ff0000007f03"),
                                         hex("0200641500000003000100080c0000000000000000000000ff9003"),
                                         hex("0200640a000000030001000a01007d03"),
                                         hex("02006414000000030001000a010001080c016300000000000003")}));
        } else {
            // The texts are not awaited: the receiver may still be reading.
            EXPECT_TRUE(qvtest::WaitUntil([&] { return b.receiver.boardTexts().size() >= 6; }, 20000));
            EXPECT_EQ(b.receiver.boardTexts(),
                      QList<QByteArray>({"unlogall thisport", "unlogall thisport", "unlogall thisport",
                                         "rtkantenna unknown disable", "elevationcutoff all 12",
                                         "undulation user 0"}));
        }
        EXPECT_EQ(d.GetLinkInfoFields(), board == 1 ? 0x60u : 0xE5u);
    }
}

// Stopping twice and starting twice asks for the output once, at the
// outermost start; a start past the outermost does not go below depth 0.
TEST(QARNDriver, NestedStopsRequestTheOutputOnlyAtTheOutermostStart)
{
    // The depth goes 0, 1, 2 with the stops and 1, 0 with the first two starts, then stays at 0
    // for the third.
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.m_outputStopDepth.load(), 0);
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    // Both stops have sent their packet, but the first start only lowered the depth from 2 to 1,
    // so no output request has gone out yet.
    EXPECT_EQ(b.receiver.packets().size(), 2);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    // This start finds the depth already at 0. It sends the request again, which makes the fourth
    // packet, and must not push the depth to -1, or a later stop would no longer be balanced by
    // one start.
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.m_outputStopDepth.load(), 0);
    const QList<QByteArray> packets = b.receiver.packets();
    ASSERT_EQ(packets.size(), 4);
    EXPECT_EQ(packets[0], hex("0200640d000000030001000704ff0000007f03"));
    EXPECT_EQ(packets[1], packets[0]);
    EXPECT_EQ(packets[2], packets[3]);
    // Four bytes of header, the seven leading data bytes, nine records of eight bytes, the sum and
    // the closing 03: 4 + 7 + 72 + 2 = 85.
    EXPECT_EQ(packets[2].size(), 85);
}

// Nine output records on port 0 at 1 Hz, read back by the independent
// reader. (Its own suite: a child process spoils the thread checker's run.)
TEST(QARNPeer, OutputRequestIsReadBackByTheIndependentReader)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // The stop sends packets[0], so the output request that is read back below is packets[1].
    // session() has already dropped the packets of the connection itself.
    d.StopOutput();
    ASSERT_EQ(d.StartPositionOutput(), 1);
    const QList<QByteArray> packets = b.receiver.packets();
    ASSERT_EQ(packets.size(), 2);
    // An empty list means that the reader could not be run, which skips the test instead of
    // failing it.
    const QList<QJsonObject> theirs = gsoft::readBack({packets[1]});
    if (theirs.isEmpty())
        GTEST_SKIP() << "python3 did not run";
    const QJsonArray records = theirs[0].value(u"records").toArray();
    ASSERT_EQ(records.size(), 9);
    QList<int> messages;
    for (const QJsonValue v : records) {
        // The order is compared as well as the set, so a change in the order of the records in the
        // request shows up here.
        messages.append(v.toObject().value(u"gsof").toInt());
        EXPECT_EQ(v.toObject().value(u"rate").toInt(), 3);
        EXPECT_EQ(v.toObject().value(u"port").toInt(), 0);
    }
    EXPECT_EQ(messages, QList<int>({1, 6, 8, 9, 11, 12, 48, 35, 2}));
}

// A NovAtel board gets plain text commands inside caret 11: three for the stop, then one for each
// of the six logs. Since the driver does not wait for answers, the calls can return before the
// receiver has taken the frames in.
TEST(QARNDriver, NovatelBoardOutputIsTextAndNotAwaited)
{
    Bench b;
    b.receiver.board = 2;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.StopOutput();
    EXPECT_EQ(d.StartPositionOutput(), 1);
    // Nothing waits for the board: the receiver may still be reading.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return b.receiver.codes().size() >= 9; }, 20000));
    EXPECT_EQ(b.receiver.boardTexts(),
              QList<QByteArray>({"unlogall thisport", "unlogall thisport", "unlogall thisport",
                                 "log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0",
                                 "log satvis2b ontime 10.0", "log bestsatsb ontime 2.0",
                                 "log refstationinfob onchanged"}));
    // The texts are sent once each: a board that does not answer is not
    // asked again.
    EXPECT_EQ(b.receiver.codes().size(), 9);
}

// Format -1 only stops the board's own correction input; the output runs on.
TEST(QARNDriver, RoverInputOffIsOneBoardText)
{
    Bench b;
    b.receiver.board = 2;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
    // Ten texts are expected: three that stop the output, "fix none", and the six that start it
    // again. Waiting for the count first keeps the checks below from reading a half-filled list.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return b.receiver.codes().size() >= 10; }, 20000));
    const QList<QByteArray> texts = b.receiver.boardTexts();
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts[3], "fix none");
    EXPECT_EQ(texts.last(), "log refstationinfob onchanged");
    // The change concerns the board alone, so no caret code other than 11 may have been sent.
    EXPECT_TRUE(b.receiver.without11().isEmpty());
}

// The caret frames (other than the board's caret 11) a slot sends, for
// either board and a set of profiles.
TEST(QARNDriver, SlotsSendTheirCaretFrames)
{
    // One row is one call on a fresh session. The profile is changed before the driver is made,
    // and frames and pauses are counted from the end of the session's set-up. Board frames (caret
    // 11) are left out of the comparison.
    struct Case
    {
        const char* name;
        int board;
        std::function<void(structProfileG2&)> profile;
        std::function<int(G2QARN&)> call;
        int result;
        QList<Sent> frames;
        QList<int> pauses; // other than the 100 ms around each caret command
    };
    // Angles go to a GSOF board in radians, followed by the height, as three big-endian doubles.
    // The NovAtel rows carry degrees as text instead.
    const auto base = [](double lat, double lon, double h) {
        return beDouble(lat * M_PI / 180.0) + beDouble(lon * M_PI / 180.0) + beDouble(h);
    };
    // Stopping sends the same 23-byte layout as starting, with both eight-byte name fields left at
    // zero. The start row has JOB1 at bytes 1 and 14.
    QByteArray stopLog(23, '\0');
    stopLog[0] = 1;
    stopLog[9] = 1;
    stopLog[22] = 8;
    // An end mark has 2 at byte 1 where a begin mark has 1. Its name field and position stay zero,
    // even though the call passes PT7.
    QByteArray endMark(43, '\0');
    endMark[0] = 4;
    endMark[1] = 2;
    endMark[14] = 1;
    // The text is 30 bytes long, 11 + 1 + 10 + 1 + 7, which is the 1e sent in front of it. A
    // change in the number of decimals changes that length byte too.
    const QByteArray novatelBase = "47.50000000 8.25000000 400.000";
    // In caret 8 the high digit of the first byte follows the link (1 radio, 2 modem, 4 internet,
    // 8 port 1) and the low digit is 2 for a rover and 1 for a base. The second byte of a rover
    // frame follows the format: 2 gives 01, 4 and 8 give 02, 1 and 4096 give 00. A base frame has
    // just the first byte, and a station number keeps its low byte: 300 is sent as 2c.
    const Case cases[] = {
        {"rover on the radio", 1, [](structProfileG2& p) { p.Correction.Mode = 4; p.Tolerance[0].SVElevation = 10; },
         [](G2QARN& d) { return d.SetRoverCorrectionInput(2); }, 1, {{8, hex("1201ff0a63")}}, {13000}},
        {"rover on port 1", 1, [](structProfileG2& p) { p.Correction.Port.Port = 1; p.Correction.Mode = 4; },
         [](G2QARN& d) { return d.SetRoverCorrectionInput(8); }, 1, {{8, hex("8202ff0a63")}}, {13000}},
        {"rover on the modem", 2, [](structProfileG2& p) { p.Correction.Mode = 8; },
         [](G2QARN& d) { return d.SetRoverCorrectionInput(1); }, 1, {{8, hex("2200ff0a63")}}, {13000}},
        {"rover on the controller's internet", 1, [](structProfileG2& p) { p.Correction.Mode = 1024; },
         [](G2QARN& d) { return d.SetRoverCorrectionInput(4); }, 1, {{8, hex("4202ff0a63")}}, {13000}},
        {"rover on a port device", 1, [](structProfileG2& p) { p.Correction.Mode = 2; },
         [](G2QARN& d) { return d.SetRoverCorrectionInput(4096); }, 1, {{8, hex("0200ff0a63")}}, {13000}},
        {"rover input off", 2, nullptr, [](G2QARN& d) { return d.SetRoverCorrectionInput(-1); }, 1, {}, {}},
        {"base on the GSOF board", 1, [](structProfileG2& p) { p.Correction.Message = 2; p.Correction.Mode = 4; },
         [](G2QARN& d) { return d.StartBaseOutput(47.5, 8.25, 400.0, 7); }, 1,
         {{114, hex("0107") + " Base    " + base(47.5, 8.25, 400.0)}, {8, hex("11")}}, {1000, 5000}},
        {"base on the GSOF board, format 4096", 1,
         [](structProfileG2& p) { p.Correction.Message = 4096; p.Correction.Mode = 8; },
         [](G2QARN& d) { return d.StartBaseOutput(-33.0, 151.0, 20.0, 300); }, 1,
         {{114, hex("042c") + " Base    " + base(-33.0, 151.0, 20.0)}, {8, hex("21")}}, {1000, 5000}},
        {"base on the NovAtel board", 2, [](structProfileG2& p) { p.Correction.Message = 4; p.Correction.Mode = 2; },
         [](G2QARN& d) { return d.StartBaseOutput(47.5, 8.25, 400.0, 7); }, 1,
         {{114, hex("02071e") + novatelBase + QByteArray(1, '\0')}, {8, hex("11")}}, {5000}},
        {"base on the NovAtel board, format 4096, port 1", 2,
         [](structProfileG2& p) { p.Correction.Message = 4096; p.Correction.Port.Port = 1; },
         [](G2QARN& d) { return d.StartBaseOutput(47.5, 8.25, 400.0, 7); }, 1,
         {{114, hex("01071e") + novatelBase + QByteArray(1, '\0')}, {8, hex("81")}}, {5000}},
        {"base on an unknown board", 9, nullptr, [](G2QARN& d) { return d.StartBaseOutput(47.5, 8.25, 400.0, 7); },
         0, {}, {5000}},
        {"raw log start", 1, nullptr, [](G2QARN& d) { return d.StartRawLogging("JOB1", 0, 0); }, 1,
         {{135, hex("014a4f4231000000000100000000") + QByteArray("JOB1\0\0\0\0", 8) + hex("08")}}, {}},
        {"raw log stop", 1, nullptr, [](G2QARN& d) { return d.StopRawLogging(); }, 1,
         {{138, {}}, {135, stopLog}}, {}},
        {"occupation end", 1, nullptr, [](G2QARN& d) { return d.MarkOccupation(1, "PT7", nullptr); }, 1,
         {{136, endMark}}, {}},
        {"occupation end without a name", 1, nullptr, [](G2QARN& d) { return d.MarkOccupation(1, "", nullptr); }, 1,
         {}, {}},
        {"occupation begin without a name", 1, nullptr,
         [](G2QARN& d) { return d.MarkOccupation(0, nullptr, nullptr); }, 1, {}, {}},
        {"tilt calibration", 1, nullptr, [](G2QARN& d) { return d.StartTiltCalibration(); }, 1, {{118, {}}}, {}},
        {"tilt calibration on a model without the sensor", 1,
         [](structProfileG2& p) { p.Model = 0x40000008; },
         [](G2QARN& d) { return d.StartTiltCalibration(); }, 0, {}, {}},
        {"receiver information", 1, nullptr, [](G2QARN& d) { return d.RequestReceiverInfo(); }, 1,
         {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}, {17, {}}, {18, {}}}, {}},
        {"receiver information of the controller's own make", 1,
         [](structProfileG2& p) { p.Model = 0x80410002; },
         [](G2QARN& d) { return d.RequestReceiverInfo(); }, 1, {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}}, {}},
        {"data link stop", 1, nullptr, [](G2QARN& d) { return d.StopDataLink(); }, 1,
         {{8, hex("00")}, {25, hex("00")}, {24, hex("00")}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.receiver.board = c.board;
        if (c.profile)
            c.profile(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The session has recorded pauses of its own. They are dropped so that the row sees those
        // of its call alone.
        d.pauses.clear();
        EXPECT_EQ(c.call(d), c.result);
        EXPECT_EQ(b.receiver.without11(), c.frames);
        EXPECT_EQ(d.longPauses(), c.pauses);
    }
}

TEST(QARNDriver, InformationAndBatteriesLandInTheModelsSlots)
{
    // The answers are the same for the three models; what differs is where they land. Carets 3 and
    // 4 fill slots 5 and 4 or slots 3 and 2. The battery is shown as a voltage, with or without a
    // space and a second entry, or as the last byte of the reply, 77, in percent.
    struct Case
    {
        std::uint32_t model;
        int infoOf3, infoOf4;
        QString battery1, battery2;
    } cases[] = {
        {0x20004, 5, 4, "12.44V", ""},
        {0x40000008, 3, 2, "12.44 V", "12.44 V"},
        {0x40000080, 3, 2, "77%", ""},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        ASSERT_EQ(d.RequestReceiverInfo(), 1);
        const G2DataHardware& h = d.m_Hardware;
        EXPECT_EQ(h.m_Info[1], u"QRN-3000");
        EXPECT_EQ(h.m_Info[0], u"SN4711");
        EXPECT_EQ(h.m_Info[c.infoOf3], u"FW 2.14") << std::hex << c.model;
        EXPECT_EQ(h.m_Info[c.infoOf4], u"HW 1.0") << std::hex << c.model;
        EXPECT_EQ(h.m_Battery[1], c.battery1) << std::hex << c.model;
        EXPECT_EQ(h.m_Battery[2], c.battery2) << std::hex << c.model;
    }
    // A query that fails clears what the record held.
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.RequestReceiverInfo(), 1);
    // A battery reply without its values refuses the query.
    b.receiver.change([](qarn::Receiver& r) { r.replies[5] = {caretFrame(5, {})}; });
    EXPECT_EQ(d.RequestReceiverInfo(), 0);
    // Caret 1 is asked before caret 5 and was answered, yet its slot is empty. A failed query
    // therefore leaves neither the old text nor the part it had just read.
    EXPECT_TRUE(d.m_Hardware.m_Info[1].isEmpty());
}

// Only silence is asked again, up to five times; a refusal is final, and a
// board command is never repeated.
TEST(QARNDriver, RetriesOnlyWhenTheControllerIsSilent)
{
    {
        Bench b;
        // The first two requests get no answer and the third does, so three frames are seen and
        // the session still opens. The value is set before open() starts the receiver, so it needs
        // no lock.
        b.receiver.silentTimes[1] = 2;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(b.receiver.codes(), QList<int>({1, 1, 1}));
    }
    {
        Bench b;
        // With no answer ever coming, the driver gives up after the fifth frame and the session
        // fails.
        b.receiver.silent = {1};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 0);
        EXPECT_EQ(b.receiver.codes(), QList<int>({1, 1, 1, 1, 1}));
    }
    {
        Bench b;
        // The reply is a whole, valid frame whose data says no. It counts as an answer, so a
        // single frame is seen and the result is 0.
        b.receiver.replies[115] = {caretFrame(115, bytes({0xFF}))};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SendCaretCommand(115, bytes({5})), 0);
        EXPECT_EQ(b.receiver.codes(), QList<int>({115}));
    }
    {
        // A silent board: each packet once, and the output request three
        // times in all.
        Bench b;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The receiver is running by now, so its answers are changed under its lock through
        // change().
        b.receiver.change([](qarn::Receiver& r) { r.packetAnswer = 0; });
        EXPECT_EQ(d.SetElevationMask(), 0);
        EXPECT_EQ(b.receiver.codes(), QList<int>({11}));
        b.receiver.clear();
        // The board now refuses (0x15) instead of staying silent. The output request is still sent
        // three times, unlike a caret command, which ends at a refusal.
        b.receiver.change([](qarn::Receiver& r) { r.packetAnswer = 0x15; });
        EXPECT_EQ(d.StartPositionOutput(), 0);
        EXPECT_EQ(b.receiver.codes(), QList<int>({11, 11, 11}));
    }
}

// The driver's own scanner must see the replies: route and frame mode stay;
// internet corrections are held back while each command runs.
TEST(QARNDriver, CaretCommandsLeaveTheReaderAloneAndPauseTheInternetLink)
{
    Bench b;
    Driver d(&b.config);
    // The two states are packed into one number while the frame is being answered: the pause count
    // in the tens, the reader route in the units. The expected 10 means paused once with the route
    // still at 0. It has to be installed before open() starts the receiver.
    b.receiver.probe = [&d] { return d.Internet().Paused.load() * 10 + d.m_ReaderRoute.load(); };
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SendCaretCommand(1, {}), 1);
    EXPECT_EQ(d.SendCaretCommand(26, {}), 1);
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::Raw);
    EXPECT_EQ(d.Internet().Paused.load(), 0);
    // The receiver thread appends to this list under the same lock.
    std::lock_guard<std::mutex> g(b.receiver.lock);
    EXPECT_EQ(b.receiver.probed, QList<int>({10, 10}));
}

// With no default wait at all, the codes that wait longer of their own
// still get their answers on the first try.
TEST(QARNDriver, SlowCodesWaitLongerThanTheDefault)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // This has to follow session(), whose own commands still rely on the bench's default wait of
    // 1.
    d.m_DefaultWait = 0;
    b.receiver.clear();
    for (int code : {24, 25, 27, 50, 67, 68})
        EXPECT_EQ(d.SendCaretCommand(code, code == 50 ? QByteArray() : bytes({1})), 1) << code;
    // Caret 11 waits as its caller says.
    EXPECT_EQ(d.SendDcolPacket(0x64, dcol::MaskCompanionRecord(), 1, 255, 5), 0);
    EXPECT_EQ(b.receiver.codes(), QList<int>({24, 25, 27, 50, 67, 68, 11}));
}

// The geodetic position is converted to x, y and z before it is sent. It has to be published
// first: filling the working record is not enough for MarkOccupation to use it.
TEST(QARNDriver, OccupationBeginCarriesThePublishedPositionAsEarthCentred)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.m_Working.m_Position.m_Geod.m_Lat = 47.25;
    d.m_Working.m_Position.m_Geod.m_Lon = 8.5;
    d.m_Working.m_Position.m_Geod.m_Height = 512.0;
    d.PublishPosition(0, 0);
    d.PublishPosition(1, 0);
    ASSERT_EQ(d.MarkOccupation(0, "PT7", nullptr), 1);
    const QList<Sent> f = b.receiver.without11();
    ASSERT_EQ(f.size(), 1);
    ASSERT_EQ(f[0].code, 136);
    ASSERT_EQ(f[0].data.size(), 43);
    // The first 19 bytes are 04, 01 for a begin, four zeros, the name padded with zeros to eight
    // bytes, 01 and four zeros. The three coordinates follow at 19, 27 and 35 and end at byte 43.
    EXPECT_EQ(f[0].data.left(19), hex("040100000000") + QByteArray("PT7\0\0\0\0\0", 8) + hex("0100000000"));
    double x, y, z;
    // The expected values come from GeographicLib itself, and the tolerance is a thousandth of a
    // millimetre.
    GeographicLib::Geocentric::WGS84().Forward(47.25, 8.5, 512.0, x, y, z);
    const auto at = [&](int i) { return G2BaseHelpers::ReadDouble(f[0].data, i, ByteOrder::Little); };
    EXPECT_NEAR(at(19), x, 1e-6);
    EXPECT_NEAR(at(27), y, 1e-6);
    EXPECT_NEAR(at(35), z, 1e-6);
}

// The reply has the layout of the caret 114 frame sent to a GSOF board: 11 bytes, then latitude,
// longitude and height as big-endian doubles, 11 + 3 * 8 = 35. One byte more or less refuses the
// whole reply, even though 36 bytes still contain the three values.
TEST(QARNDriver, BasePositionIsReadOnlyFromAWholeReply)
{
    QByteArray data(35, '\0');
    data.replace(11, 8, beDouble(0.8));
    data.replace(19, 8, beDouble(-0.1));
    data.replace(27, 8, beDouble(321.5));
    for (const auto& [reply, result] : {std::pair{caretFrame(114, data), 1}, std::pair{caretFrame(114, data + 'x'), 0},
                                        std::pair{caretFrame(114, data.left(34)), 0}}) {
        Bench b;
        b.receiver.replies[114] = {reply};
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        double lat = 0, lon = 0, h = 0;
        EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), result) << reply.size();
        if (result == 1) {
            EXPECT_NEAR(lat, 0.8 * 180.0 / M_PI, 1e-12);
            EXPECT_NEAR(lon, -0.1 * 180.0 / M_PI, 1e-12);
            EXPECT_DOUBLE_EQ(h, 321.5);
            // The outputs are optional: the query still runs and reports success when the caller
            // passes no place for them.
            EXPECT_EQ(d.GetBasePosition(nullptr, nullptr, nullptr), 1);
        }
        EXPECT_EQ(b.receiver.codes().first(), 114);
    }
}

// Reading and writing the built-in radio for each radio type.
TEST(QARNDriver, RadioLinkReadsAndWritesEachRadioType)
{
    // Byte 1 is the protocol and byte 2 the channel, which the checks below expect as 3 and 5.
    const QByteArray channelRadio = caretFrame(66, bytes({2, 3, 5}));
    // Byte 1 is the protocol, 49, and the next four are the frequency as a big-endian float: 43 db
    // 10 00 is 438.125, in MHz. Writing sends the same four bytes back; type 2 also returns the
    // last byte, 02, which type 5 leaves out.
    const QByteArray satelRadio = caretFrame(66, bytes({32, 49}) + hex("43db1000") + bytes({2}));
    struct Case
    {
        int radioType;
        std::uint32_t model;
        QByteArray reply;
        int result;
        QList<Sent> read;  // after the power-up
        QList<Sent> write; // after writing the settings read
        QString model1;
        int bandwidths;
    } cases[] = {
        {1, 0x20004, channelRadio, 1, {{66, {}}}, {{67, hex("05")}, {25, hex("00")}, {25, hex("01")}}, "Pacific Crest",
         0},
        {4, 0x20004, channelRadio, 1, {{66, {}}}, {{67, hex("05")}, {25, hex("00")}, {25, hex("01")}}, "Pacific Crest",
         0},
        {2, 0x20004, satelRadio, 1, {{66, {}}}, {{68, hex("0143db100002")}, {25, hex("00")}, {25, hex("01")}}, "SATEL",
         4},
        {5, 0x40000008, satelRadio, 1, {{66, {}}}, {{68, hex("0143db1000")}, {25, hex("00")}, {25, hex("01")}}, "HX", 0},
        // A reply of the wrong size fails the read.
        {1, 0x20004, caretFrame(66, bytes({2, 3, 5, 0, 0})), 0, {{66, {}}}, {}, "", 0},
        {2, 0x20004, caretFrame(66, bytes({32, 49, 0x43, 0xdb})), 0, {{66, {}}}, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radioType);
        Bench b(c.model);
        b.receiver.radioType = c.radioType;
        b.receiver.replies[66] = {c.reply};
        b.config.WorkingProfile.Correction.Mode = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The first argument picks the step: 3 powers the radio and reads its settings, 4 writes
        // them. The read has to come first, because the write below sends back what was read.
        EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        EXPECT_EQ(b.receiver.without11(), QList<Sent>({{24, hex("00")}, {25, hex("01")}}) + c.read);
        // The output is restarted in every case.
        EXPECT_EQ(b.receiver.packets().size(), 2);
        if (c.result != 1)
            continue;
        const G2DataRadioConfig& r = d.m_RadioConfig;
        EXPECT_EQ(r.GetInfoValue1(), c.model1);
        EXPECT_EQ(r.GetBandwidthCount(), c.bandwidths);
        if (c.radioType == 1 || c.radioType == 4) {
            EXPECT_EQ(r.GetProtocolCount(), 7);
            EXPECT_EQ(r.GetSelectedProtocol(), 3);
            EXPECT_EQ(r.GetChannelCount(), 16);
            EXPECT_EQ(r.GetSelectedChannel(), 5);
        } else {
            EXPECT_EQ(r.GetProtocolCount(), 4);
            EXPECT_EQ(r.GetSelectedProtocol(), 49);
            EXPECT_NEAR(r.m_CurrentFrequency, 438125000.0, 64.0);
            EXPECT_EQ(r.m_CurrentFrequencyPresent, 1);
        }
        b.receiver.clear();
        d.pauses.clear();
        // After the settings the radio is switched off and on again (25 with 00, then 01),
        // followed by the one long pause of 5 seconds.
        EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(b.receiver.without11(), c.write);
        EXPECT_EQ(d.longPauses(), QList<int>({5000}));
    }
    // A radio the driver cannot write fails, and nothing is written.
    Bench b;
    b.receiver.radioType = 3;
    b.config.WorkingProfile.Correction.Mode = 4;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // The radio type is checked before the first radio command, so even the power steps are
    // missing here.
    EXPECT_TRUE(b.receiver.without11().isEmpty());
}

// The driver works on the bench's own profile, so the port can be changed between two calls
// without making a new driver.
TEST(QARNDriver, RoverLinkOnTheRadioPowersItAndRoutesTheData)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Message = 2;
    p.Correction.Port.Port = 1;
    p.Correction.Port.Baud = 19200;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // On port 1 the radio is not the receiver's: only the baud and routing.
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.receiver.without11(), QList<Sent>({{115, hex("02")}, {8, hex("8201ff0a63")}}));
    b.receiver.clear();
    // On port 2 the built-in radio is used: 24 with 00 and 25 with 01 come before the routing,
    // whose first byte changes from 82 to 12, and no baud frame is sent.
    p.Correction.Port.Port = 2;
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.receiver.without11(), QList<Sent>({{24, hex("00")}, {25, hex("01")}, {8, hex("1201ff0a63")}}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

// Frames are compared byte for byte to prove that the credentials are sent, and the trace of the
// same run is then searched to prove that they are not written there.
TEST(QARNDriver, GsmAndCasterSetUpKeepCredentialsOutOfTheTrace)
{
    qvtest::TempFolder dir;
    CGPSSerial::SetTraceSetting(1);
    Bench b;
    // No signal twice, then a usable one.
    b.receiver.replies[40] = {caretFrame(40, bytes({99})), caretFrame(40, bytes({99})), caretFrame(40, bytes({25}))};
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Correction.Message = 2;
    p.Mobile.Mode = 8192;
    std::strcpy(p.Mobile.GSM.APN, "apn.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "gsm-s3cret");
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "cstuser");
    std::strcpy(p.NTRIP.Password, "cst-s3cret");
    std::strcpy(p.NTRIP.CasterMountpoint, "BASE1");
    QList<Sent> setUp, connect;
    QList<int> pauses;
    {
        Driver d(&b.config);
        // The path is set before the session opens, so that the frames with the credentials fall
        // into the traced part.
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.session(d));
        d.pauses.clear();
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        pauses = d.longPauses();
        setUp = b.receiver.without11();
        b.receiver.clear();
        EXPECT_EQ(d.ConnectNtripViaReceiver("MP22", 0, 1), 1);
        connect = b.receiver.without11();
        // The port is closed and the driver destroyed before the trace file is read below.
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    // A text field is its length followed by its bytes: 0e stands for the 14 of caster.example.
    // The port 2101 follows as the big-endian 08 35.
    const QByteArray casterHost = hex("0e") + "caster.example" + hex("0835");
    EXPECT_EQ(setUp, QList<Sent>({{25, hex("00")},
                                  {8, hex("00")},
                                  {35, hex("82")},
                                  {33, hex("07") + "gsmuser" + hex("0a") + "gsm-s3cret"},
                                  {34, hex("0b") + "apn.example"},
                                  {24, hex("01")},
                                  {8, hex("00")},
                                  {40, {}},
                                  {40, {}},
                                  {40, {}},
                                  {56, hex("03") + casterHost + hex("05") + "BASE1" + hex("000000")},
                                  {8, hex("2201ff0a63")}}));
    // One second after each of the two answers without signal, none after the usable third, then
    // the 13 seconds of the rover routing.
    EXPECT_EQ(pauses, QList<int>({1000, 1000, 13000}));
    // The mountpoint is the one passed in, MP22, not BASE1 from the profile. This frame carries
    // the caster's user name and password, which the set-up above left as empty fields of length
    // 00.
    EXPECT_EQ(connect, QList<Sent>({{8, hex("00")},
                                    {56, hex("00") + casterHost + hex("04") + "MP22" + hex("07") + "cstuser" +
                                             hex("0a") + "cst-s3cret" + hex("00")},
                                    {8, hex("2201ff0a63")}}));
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Without these two checks an empty trace would pass the search below. The APN travels next to
    // the credentials and is not withheld, so finding it shows that this part was traced.
    ASSERT_FALSE(trace.isEmpty());
    ASSERT_TRUE(trace.contains("apn.example") || trace.contains(QByteArray("apn.example").toHex()) ||
                trace.contains(QByteArray("apn.example").toHex().toUpper()))
        << "the trace holds the set-up";
    // Each text is looked for as plain bytes and as hex in either case, since the trace could hold
    // the frames in any of these forms.
    for (const QByteArray& s : {QByteArray("gsm-s3cret"), QByteArray("cst-s3cret"), QByteArray("gsmuser"),
                                QByteArray("cstuser")}) {
        EXPECT_FALSE(trace.contains(s)) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex())) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex().toUpper())) << s.constData();
    }
}

// A list of one reply repeats, so the signal stays at 99. The driver asks 30 times with a pause of
// one second after each and then fails the link.
TEST(QARNDriver, NoGsmSignalFailsTheLinkAndRestartsTheOutput)
{
    Bench b;
    b.receiver.replies[40] = {caretFrame(40, bytes({99}))};
    b.config.WorkingProfile.Correction.Mode = 8;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.pauses.clear();
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    EXPECT_EQ(b.receiver.codes().count(40), 30);
    EXPECT_EQ(d.longPauses().count(1000), 30);
    // No rover step after the failure; the output runs again.
    EXPECT_FALSE(b.receiver.codes().contains(56));
    EXPECT_EQ(b.receiver.packets().size(), 2);
    // The failure path has to undo its own stop. A depth left at 1 would make the next start send
    // no request.
    EXPECT_EQ(d.m_outputStopDepth.load(), 0);
}

TEST(QARNDriver, SourceTableThroughTheReceiverArrivesInPieces)
{
    Bench b;
    const QByteArray line1 = "STR;NEAR01;Near;RTCM 3.2;1004(1);2;GPS;NET;DEU;52.50;13.40;1;0;sNTRIP;none;B;N;9600;\r\n";
    const QByteArray line2 = "STR;FAR02;Far;RTCM 3;1004(1);2;GPS;NET;DEU;48.10;11.50;0;0;sNTRIP;none;B;N;2400;\r\n";
    b.receiver.replies[50] = {caretFrame(50, bytes({1})) + caretFrame(51, "SOURCETABLE 200 OK\r\n" + line1.left(30)) +
                              caretFrame(51, line1.mid(30) + line2.left(4)) + caretFrame(51, line2.mid(4)) +
                              caretFrame(51, "ENDSOURCETABLE\r\n") + caretFrame(50, bytes({0}))};
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "10.0.0.9");
    p.NTRIP.Port = 2101;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(b.receiver.without11(), QList<Sent>({{8, hex("00")}, {50, hex("0008") + "10.0.0.9" + hex("08350000")}}));
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 2);
    EXPECT_NE(d.m_Sourcetable.FindMountpoint(QByteArray("NEAR01")), nullptr);
    EXPECT_NE(d.m_Sourcetable.FindMountpoint(QByteArray("FAR02")), nullptr);
    // A table already held is not fetched again.
    b.receiver.clear();
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_TRUE(b.receiver.codes().isEmpty());
}

// The sensor frames are not answers to a command: the test streams them itself, and the driver
// keeps the smallest and largest value of each axis until the calibration is finished.
TEST(QARNDriver, CompassCalibrationSendsTheCentresOfWhatTheSensorSaw)
{
    Notices notices;
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.StartCompassCalibration(), 1);
    // Axis 1 is the first magnetometer value, axis 2 the third, axis 3 the
    // second.
    const int before = notices.count.load();
    // The first values run from -200 to 301, the third from -7 to 93 and the second from 10 to 70.
    b.rx.send(sensorFrame(-200, 40, -7) + sensorFrame(301, 10, 93) + sensorFrame(0, 70, 1));
    // Three further publications show that the three frames have been read. Finishing earlier
    // would send ranges that still lack a sample.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return notices.count.load() == before + 3; }, 20000));
    b.receiver.clear();
    ASSERT_EQ(d.FinishCalibration(), 1);
    const QList<Sent> f = b.receiver.without11();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].code, 120);
    // Three centres come first, then the largest and smallest value per axis. The centre of 301
    // and -200 is 50.5, sent as 50; 93 and -7 give 43, and 70 and 10 give 40.
    EXPECT_EQ(f[0].data, leShort(50) + leShort(43) + leShort(40) + leShort(301) + leShort(-200) + leShort(93) +
                             leShort(-7) + leShort(70) + leShort(10));
    // Samples after the finish do not widen the ranges.
    EXPECT_EQ(d.m_TiltCompass.GetState(), 0);
    EXPECT_EQ(d.CancelCompassCalibration(), 1);
}
