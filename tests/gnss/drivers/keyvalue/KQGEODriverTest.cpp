// The KQ GEO driver's byte-stream scanner, reply handling, NMEA stream,
// sensor frames and calibration, fed chunk by chunk as the port delivers.

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <memory>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"
#include "KQGEOTestSupport.h"

namespace {

using kqtest::ack;
using kqtest::frame;
using kqtest::gga;
using kqtest::nmea;
using kqtest::putDouble;
using kqtest::putFloat;
using kqtest::sensor;

// Lets the tests drive the driver without a port: chunks go straight into ProcessReceivedData, and
// the overridden Tick makes time pass only when a test changes now.
class Kq : public G2KQGEO
{
public:
    using G2KQGEO::G2KQGEO;
    // Shut down while the object is still a Kq. Once this destructor has finished, virtual calls
    // such as Tick no longer reach the overrides made here.
    ~Kq() override { Shutdown(); }
    // The clock in milliseconds. Tests add to it instead of sleeping, so limits can be checked to
    // the millisecond.
    std::uint32_t now = 1000000;
    std::uint32_t Tick() const override { return now; }
    // As if this command were waiting for its reply.
    void pend(int command)
    {
        // SetLastCommand takes the bytes of a sent frame, not a command number, so an empty frame
        // for the command is built first.
        const QByteArray f = kqgeo::BuildFrame(command, {});
        SetLastCommand(f.constData(), int(f.size()));
    }
    void idle() { SetLastCommand(nullptr, 0); }
    // Result and verdict (2 untouched) of one chunk.
    int feed(const QByteArray& chunk, int* verdict = nullptr)
    {
        // Starts at a value that is neither verdict, so a driver that leaves it alone can be told
        // from one that accepts or refuses.
        int v = 2;
        // In the cases below the result is 1 once a reply or sensor frame is taken, even a refused
        // one, and 0 for sentences, board packets and unfinished data.
        const int r = ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        if (verdict)
            *verdict = v;
        return r;
    }
    // Reads the record the driver has handed out. Values still waiting for the next epoch are read
    // from m_Working instead.
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
};

// A board packet of the 0x02/0x40 kind with its 8-bit sum.
QByteArray boardPacket(const QByteArray& data, bool goodSum = true)
{
    QByteArray p;
    // The length is a single byte, so data must stay below 256 bytes.
    p.append(char(0x02)).append(char(0x00)).append(char(0x40)).append(char(data.size())).append(data);
    unsigned sum = 0;
    // The sum leaves out the leading 0x02 but takes in the length. For "abc" it is 0x00 + 0x40 +
    // 0x03 + 0x61 + 0x62 + 0x63 = 0x169, sent as 0x69, or as 0x6A when a bad sum is wanted.
    for (int i = 1; i < p.size(); ++i)
        sum += static_cast<unsigned char>(p[i]);
    p.append(char((sum + (goodSum ? 0 : 1)) & 0xFF)).append(char(0x03));
    return p;
}

// A NovAtel binary frame with a 28-byte header and a good CRC.
QByteArray novatelFrame(int messageId, const QByteArray& body)
{
    // Header bytes not set below stay zero. Message id and body length go in low byte first: id 42
    // becomes 2A 00.
    QByteArray f(28, '\0');
    f[0] = char(0xAA);
    f[1] = char(0x44);
    f[2] = char(0x12);
    f[3] = char(28);
    f[4] = char(messageId & 0xFF);
    f[5] = char(messageId >> 8);
    f[8] = char(body.size() & 0xFF);
    f[9] = char(body.size() >> 8);
    f.append(body);
    // Taken over header and body before the CRC's own four bytes are appended, low byte first. A
    // 72-byte body gives a frame of 28 + 72 + 4 = 104 bytes.
    const std::uint32_t crc = G2BaseHelpers::Crc32(f);
    for (int i = 0; i < 4; ++i)
        f.append(char((crc >> (8 * i)) & 0xFF));
    return f;
}

// Counts what the driver publishes through the one shared callback slot, so two of these must not
// live at the same time. Declare it before the driver: the driver is then destroyed first, while
// the counters still exist.
struct Published
{
    int epochs = 0;
    int sensorOnly = 0;
    Published()
    {
        // The two counters are independent: mode decides about an epoch, notify about a
        // sensor-only update. The lambda holds this, which is why the destructor has to empty the
        // slot.
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int mode, int notify) {
            if (mode == 1)
                ++epochs;
            if (notify == 1)
                ++sensorOnly;
        };
    }
    ~Published() { driverServices().onPositionPublished = nullptr; }
};

// Owns the configuration the driver is given by pointer, so it must be declared before the driver
// and outlive it. Tests also change it afterwards, and the driver is expected to see the change.
struct Rover
{
    CGPSConfig config;
    explicit Rover(std::uint32_t model = G2KQGEO::kModelM8Mini)
    {
        config.WorkingProfile.Model = model;
        config.WorkingProfile.Mode = 4;
    }
};

} // namespace

TEST(KQGEOScanner, FramesSplitAnywhereOrBehindStrayBytes)
{
    const QByteArray reply = ack(131);
    // The stray bytes end in the first three characters of a frame start, so the scanner must drop
    // a false beginning without losing the real one right behind it.
    const QByteArray stream = QByteArray("\x01\xff$$K", 5) + reply;
    // Both ends are included: cut 0 makes the first chunk empty, and the last cut puts the whole
    // stream into it. Each cut gets a new driver, so no bytes carry over.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        Rover r;
        Kq d(&r.config);
        d.pend(131);
        int v1 = 2, v2 = 2;
        const int first = d.feed(stream.left(cut), &v1);
        const int second = d.feed(stream.mid(cut), &v2);
        if (cut < stream.size()) {
            // Until the last byte is in, there is neither a result nor a verdict, however much of
            // the frame has arrived.
            EXPECT_EQ(first, 0);
            EXPECT_EQ(v1, 2);
            EXPECT_EQ(second, 1);
            EXPECT_EQ(v2, kAccepted);
        } else {
            EXPECT_EQ(first, 1);
            EXPECT_EQ(v1, kAccepted);
        }
        EXPECT_EQ(d.RxLength(), 0);
    }
}

TEST(KQGEOScanner, VerdictsByReplyAndWaitingCommand)
{
    QByteArray badSum = ack(131);
    // Flipping one bit is sure to change the last byte, while length and command number stay
    // valid.
    badSum[badSum.size() - 1] = char(badSum.back() ^ 0x01);
    struct Case
    {
        const char* name;
        int waiting; // 0: none
        QByteArray chunk;
        int result;
        int verdict;
    };
    // A refusal needs a reply bearing the waiting command's number; replies to other commands
    // leave the verdict at 2. A GSM state of the wrong length also leaves it, even when 202 is
    // waiting. For the state reply 196 bytes is the limit: 197 are refused, while 3 are accepted.
    const Case cases[] = {
        {"ack of the waiting command", 131, ack(131), 1, kAccepted},
        {"two-byte ack", 131, frame(131, QByteArray(2, '\0')), 1, kRefused},
        {"ack of another command", 131, ack(106), 1, 2},
        {"ack of a correction frame", 131, ack(109), 1, 2},
        {"nothing waits", 0, ack(131), 1, 2},
        {"bad checksum of the waiting number", 131, badSum, 1, kRefused},
        {"bad checksum of another number", 104, badSum, 1, 2},
        {"unknown number answering it", 77, frame(77, "x"), 1, kRefused},
        {"unknown number", 131, frame(77, "x"), 1, 2},
        {"ack then a sentence", 131, ack(131) + gga("4"), 1, kAccepted},
        {"two frames, the later one counts", 201, ack(131) + frame(201, QByteArray(3, '\0')), 1, kRefused},
        {"short battery reply", 201, frame(201, QByteArray(9, '\0')), 1, kRefused},
        {"identification of another length", 203, frame(203, QByteArray(47, '\0')), 1, kRefused},
        {"state reply too long", 210, frame(210, QByteArray(197, '\0')), 1, kRefused},
        {"short state reply", 210, frame(210, QByteArray(3, '\0')), 1, kAccepted},
        {"GSM state of another length", 202, frame(202, QByteArray(3, '\0')), 1, 2},
        {"bad board packet refuses nothing", 131, boardPacket("abc", false), 0, 2},
        {"sentence only", 131, gga("4"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rover r;
        Kq d(&r.config);
        if (c.waiting)
            d.pend(c.waiting);
        int v = 2;
        EXPECT_EQ(d.feed(c.chunk, &v), c.result);
        EXPECT_EQ(v, c.verdict);
    }
}

TEST(KQGEOScanner, PayloadBytesAreNeverReadAgain)
{
    // A sensor payload holding a whole acknowledgement and a GGA: once the
    // outer frame is taken, neither may be seen.
    const QByteArray inner = ack(131) + gga("4");
    QByteArray payload(40, '\0');
    payload.replace(0, inner.size(), inner.left(40));
    Published seen;
    Rover r;
    r.config.WorkingProfile.ElectronicBubble.Enable = 0;
    Kq d(&r.config);
    d.pend(131);
    int v = 2;
    EXPECT_EQ(d.feed(frame(130, payload), &v), 1);
    // The embedded acknowledgement names the very command that waits, so reading it a second time
    // would turn this into kAccepted.
    EXPECT_EQ(v, 2);
    EXPECT_EQ(seen.epochs, 0);
    EXPECT_EQ(seen.sensorOnly, 1);
    EXPECT_EQ(d.RxLength(), 0);
}

TEST(KQGEOScanner, OverlongLengthIsAFalseStart)
{
    Rover r;
    Kq d(&r.config);
    d.pend(131);
    // Announces 1991 bytes; a real acknowledgement follows at once.
    const QByteArray fake = QByteArray("$$KQ1\x83\xc7\x07", 8);
    int v = 2;
    EXPECT_EQ(d.feed(fake + ack(131), &v), 1);
    EXPECT_EQ(v, kAccepted);
}

TEST(KQGEOScanner, BrokenSentenceIsDroppedUpToTheByte)
{
    Published seen;
    Rover r(G2KQGEO::kModelM8);
    Kq d(&r.config);
    QByteArray broken = gga("4");
    broken.insert(20, char(0x01));
    EXPECT_EQ(d.feed(broken), 0);
    EXPECT_EQ(seen.epochs, 0);
    // The rest after the control byte is no sentence start: it stays until
    // something is taken behind it.
    EXPECT_EQ(d.feed(gga("4")), 0);
    EXPECT_EQ(seen.epochs, 1);
    // Only the last line feed is left.
    EXPECT_EQ(d.RxLength(), 1);
}

TEST(KQGEOScanner, FrameRightBehindABrokenSentenceIsTaken)
{
    // Neither beginning has a checksum or a line end. The scanner must give the sentence up at the
    // frame start instead of waiting for the rest of the line.
    for (const QByteArray& lead : {QByteArray("$GPGGA,123519.00,48"), QByteArray("$GNGSV,1,1,01,05,40")}) {
        SCOPED_TRACE(lead.constData());
        Rover r;
        Kq d(&r.config);
        d.pend(131);
        int v = 2;
        EXPECT_EQ(d.feed(lead + ack(131), &v), 1);
        EXPECT_EQ(v, kAccepted);
        EXPECT_EQ(d.RxLength(), 0);
    }
}

TEST(KQGEOScanner, FullBufferKeepsTheNewestBytes)
{
    Rover r;
    Kq d(&r.config);
    d.pend(131);
    // Nothing in this noise starts a frame or a sentence, yet it is held in full. The reply behind
    // it must still be found, even if older bytes have to make room.
    QByteArray noise(7990, 'x');
    EXPECT_EQ(d.feed(noise), 0);
    EXPECT_EQ(d.RxLength(), 7990);
    int v = 2;
    EXPECT_EQ(d.feed(ack(131), &v), 1);
    EXPECT_EQ(v, kAccepted);
    // A chunk larger than the buffer: only its tail is held.
    EXPECT_EQ(d.feed(QByteArray(9000, 'y') + ack(131), &v), 1);
    EXPECT_EQ(d.RxLength(), 0);
}

TEST(KQGEOScanner, BoardKindIsSetOnceAndClearsOneFormat)
{
    struct Case
    {
        const char* name;
        QByteArray first, second;
        int kind;
        std::uint32_t cleared;
    };
    const QByteArray nov = novatelFrame(42, QByteArray(72, '\0'));
    const QByteArray packet = boardPacket("\x01\x02\x03");
    // The first valid board data decides: NovAtel gives kind 2 and clears 0x1000, a board packet
    // gives kind 1 and clears 0x4000. The other kind arriving later changes nothing. A bad CRC
    // decides nothing, so the kind stays 99.
    const Case cases[] = {
        {"NovAtel first", nov, packet, 2, 0x1000},
        {"board packet first", packet, nov, 1, 0x4000},
        {"NovAtel frame with a bad CRC", QByteArray(nov).replace(40, 1, "\x7f"), QByteArray(), 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rover r;
        // All sixteen bits start set, so a bit cleared by mistake shows up as well.
        r.config.CurrentModel.CorrectionFormats = 0xFFFF;
        Kq d(&r.config);
        // Eleven bytes split the NovAtel frame inside its 28-byte header. The board packet is only
        // 9 bytes long, so it arrives whole and the second chunk is empty.
        d.feed(c.first.left(11));
        d.feed(c.first.mid(11));
        d.feed(c.second);
        EXPECT_EQ(d.m_BoardKind.load(), c.kind);
        EXPECT_EQ(r.config.CurrentModel.CorrectionFormats, 0xFFFFu & ~c.cleared);
    }
}

TEST(KQGEOReplies, BatteryTexts)
{
    struct Case
    {
        int command;
        std::uint32_t value;
        const char* text;
    };
    // For 201 the range 6300 to 8400 maps to 0 to 100 percent: (7350 - 6300) / 2100 is 50%. Values
    // outside are clamped, so 8610 gives 100% and not 110%. For 221 the byte is already the
    // percentage and is only capped.
    const Case cases[] = {
        {201, 8400, "100%"}, {201, 6300, "0%"}, {201, 8610, "100%"}, {201, 5000, "0%"},
        {201, 7350, "50%"},  {221, 64, "64%"},  {221, 200, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Rover r;
        Kq d(&r.config);
        d.pend(c.command);
        // Command 201 carries its value in bytes 1 to 4, low byte first, and needs all ten bytes:
        // the verdict cases refuse nine.
        QByteArray p(c.command == 201 ? 10 : 1, '\0');
        if (c.command == 201)
            for (int i = 0; i < 4; ++i)
                p[1 + i] = char((c.value >> (8 * i)) & 0xFF);
        else
            p[0] = char(c.value);
        int v = 2;
        d.feed(frame(c.command, p), &v);
        EXPECT_EQ(v, kAccepted);
        EXPECT_EQ(d.m_Hardware.m_Battery[0], c.text);
    }
}

TEST(KQGEOReplies, IdentificationTextsStopAtTheirZero)
{
    QByteArray p(48, '\0');
    // This text fills its 12 bytes with no zero behind it, so reading must also stop at the
    // field's width, or "DB202" would be joined on. The texts at 20 and 40 fill their 8 bytes too.
    p.replace(0, 12, "FW1.2.3-abcd");
    p.replace(12, 5, "DB202");
    p.replace(20, 8, "SW4.5.67");
    p.replace(28, 7, "KQ12345");
    p.replace(40, 8, "20301231");
    Rover r;
    Kq d(&r.config);
    d.pend(203);
    int v = 2;
    d.feed(frame(203, p), &v);
    EXPECT_EQ(v, kAccepted);
    const QString* info = d.m_Hardware.m_Info;
    // The order of m_Info is not that of the payload: the text at offset 28 comes first, then
    // those at 0, 12, 20 and 40.
    EXPECT_EQ(info[0], "KQ12345");
    EXPECT_EQ(info[1], "FW1.2.3-abcd");
    EXPECT_EQ(info[2], "DB202");
    EXPECT_EQ(info[3], "SW4.5.67");
    EXPECT_EQ(info[4], "20301231");
}

TEST(KQGEOReplies, StateFillsLinkRadioAndLogging)
{
    struct Case
    {
        int length, channel, power, logging;
        int selectedChannel, selectedPower;
    };
    // Channel 0, or a reply too short to hold one, selects channel 1. Any nonzero power here
    // selects 104, and zero or a missing byte selects 0.
    const Case cases[] = {
        {196, 0, 5, 1, 1, 104},
        {196, 7, 0, 0, 7, 0},
        {67, 3, 1, 0, 3, 104}, // short: the logging byte reads as zero
        {10, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Rover r;
        // Starts as the opposite of the expected value, so the check passes only if the reply
        // really wrote it.
        r.config.WorkingProfile.RawLogging.Active = 1 - c.logging;
        Kq d(&r.config);
        QByteArray p(c.length, '\0');
        p[0] = char(6);
        // Bytes 65 and 66 exist only from 67 bytes on, and byte 195 only in the full 196-byte
        // reply. Shorter payloads test what the driver assumes for missing fields.
        if (c.length > 66) {
            p[65] = char(c.power);
            p[66] = char(c.channel);
        }
        if (c.length > 195)
            p[195] = char(c.logging);
        d.pend(210);
        int v = 2;
        d.feed(frame(210, p), &v);
        EXPECT_EQ(v, kAccepted);
        EXPECT_EQ(d.m_LinkState.load(), 6);
        EXPECT_EQ(r.config.WorkingProfile.RawLogging.Active, c.logging);
        EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), 8);
        EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), c.selectedChannel);
        EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), c.selectedPower);
    }
}

TEST(KQGEOReplies, SourcetableGroups)
{
    struct Case
    {
        const char* text;
        QStringList mountpoints;
    };
    // A group is STR, a mountpoint and a format, parted by semicolons or commas. Groups of another
    // kind such as CAS, an empty mountpoint and a group without its format add no entry.
    const Case cases[] = {
        {"STR;MP1;RTCM 3;STR;MP2;CMR;", {"MP1", "MP2"}},
        {"STR;MP1;RTCM 3;STR;MP2;CMR", {"MP1", "MP2"}},
        {"STR,MP1,RTCM 3,CAS,x,y,STR,,CMR,STR,MP4,RTCM 2", {"MP1", "MP4"}},
        {"STR;MP1", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rover r;
        Kq d(&r.config);
        d.feed(frame(211, c.text));
        // Even an empty table counts as received, and no command needs to be waiting for it.
        ASSERT_EQ(d.m_SourcetableReceived.load(), 1);
        QStringList got;
        for (int i = 0; i < d.m_Sourcetable.GetCount(); ++i)
            got << d.m_Sourcetable.GetAt(i)->m_Mountpoint;
        EXPECT_EQ(got, c.mountpoints);
    }
    // A second table is ignored until the next request clears the flag.
    Rover r;
    Kq d(&r.config);
    d.feed(frame(211, "STR;A;RTCM 3"));
    d.feed(frame(211, "STR;B;RTCM 3"));
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
    EXPECT_EQ(d.m_Sourcetable.GetAt(0)->m_Mountpoint, "A");
    EXPECT_EQ(d.m_Sourcetable.GetAt(0)->m_Format, "RTCM 3");
}

TEST(KQGEONmea, GgaSolutionAndHeight)
{
    struct Case
    {
        const char* quality;
        int solution;
    };
    // Each quality still yields an epoch, including 6 and the empty field; only the solution type
    // differs. Quality 3 counts as fixed like 4, and 7 as autonomous like 1.
    const Case cases[] = {{"1", G2SolAutonomous}, {"7", G2SolAutonomous}, {"2", G2SolDifferential},
                          {"3", G2SolRtkFixed},   {"4", G2SolRtkFixed},   {"5", G2SolRtkFloat},
                          {"6", G2SolNone},       {"9", G2SolType64},     {"", G2SolNone}};
    Rover r(G2KQGEO::kModelM8);
    r.config.WorkingProfile.Antenna.Height = 2.0;
    // Asked of the configuration rather than taken as 2.0, so the test follows whatever conversion
    // GetAntennaHeight applies.
    const double antenna = r.config.GetAntennaHeight(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        Published seen;
        Kq d(&r.config);
        EXPECT_EQ(d.feed(gga(c.quality)), 0);
        ASSERT_EQ(seen.epochs, 1);
        const G2Data got = d.published();
        EXPECT_EQ(got.m_Position.m_SolutionType, c.solution);
        EXPECT_NEAR(got.m_Position.m_Geod.m_Lat, 48.1173, 1e-9);
        EXPECT_NEAR(got.m_Position.m_Geod.m_Lon, 11.516666667, 1e-8);
        EXPECT_DOUBLE_EQ(got.m_Position.m_Geod.m_Height, 69.5 - antenna);
        EXPECT_DOUBLE_EQ(got.m_Position.m_AntennaHeight, antenna);
        EXPECT_EQ(got.m_Satellites.m_SatsUsed, 8);
        EXPECT_DOUBLE_EQ(got.m_Satellites.m_Hdop, 0.9);
        EXPECT_DOUBLE_EQ(got.m_Correction.m_Age, 1.5);
        EXPECT_EQ(got.m_Correction.m_StationId, "0117");
    }
}

TEST(KQGEONmea, SentencesThatGiveNoEpoch)
{
    // Only the star and the checksum are removed. The line end is put back, so the missing
    // checksum is the sole reason to reject the sentence.
    QByteArray noChecksum = gga("4");
    noChecksum.truncate(noChecksum.indexOf('*'));
    noChecksum += "\r\n";
    // A GGA broken off after its time, then a whole GSV.
    const QByteArray joined = "$GPGGA,123519.00," + nmea("GPGSV,1,1,01,05,40,083,46");
    struct Case
    {
        const char* name;
        QByteArray chunk;
        int satellites;
    };
    const Case cases[] = {
        {"GGA without checksum", noChecksum, 0},
        {"GGA broken into a GSV", joined, 1},
        {"two dollars without a star", "$GPGGA,1$GPGSV,1,1,01,05,40,083,46\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Published seen;
        Rover r(G2KQGEO::kModelM8);
        Kq d(&r.config);
        EXPECT_EQ(d.feed(c.chunk), 0);
        EXPECT_EQ(seen.epochs, 0);
        // A first satellite in the working record shows that the GSV was read. In the joined case
        // this proves that the scanner started again at the second dollar sign.
        EXPECT_EQ(d.m_Working.m_Satellites.GetAt(0) ? 1 : 0, c.satellites);
    }
}

TEST(KQGEONmea, ZdaDateAndGstSigmas)
{
    Rover r(G2KQGEO::kModelM8);
    Kq d(&r.config);
    d.feed(nmea("GNZDA,123519.00,5,3,2024,00,00"));
    // The date is kept as day, month and two-digit year: 5, 3, 2024 becomes "050324". A ZDA with
    // an empty day, as sent next, must leave it unchanged.
    EXPECT_EQ(d.m_ZdaDate, "050324");
    d.feed(nmea("GNZDA,123519.00,,3,2024,00,00"));
    EXPECT_EQ(d.m_ZdaDate, "050324");
    // The last three fields are the sigmas of latitude, longitude and height. They wait in the
    // driver until a GGA publishes the epoch, so this sentence has to come first.
    d.feed(nmea("GNGST,123519.00,1.2,0.5,0.4,30,0.011,0.012,0.025"));
    d.feed(gga("4"));
    const G2Data got = d.published();
    EXPECT_DOUBLE_EQ(got.m_Position.m_Geod.m_SdLat, 0.011);
    EXPECT_DOUBLE_EQ(got.m_Position.m_Geod.m_SdLon, 0.012);
    EXPECT_DOUBLE_EQ(got.m_Position.m_Geod.m_SdHeight, 0.025);
    // The GGA supplies only a time of day; year, month and day come from the ZDA kept earlier.
    const G2DateTime t = got.m_Position.GetTime();
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 5);
}

TEST(KQGEOSensor, HeadingAndTilt)
{
    struct Case
    {
        int bubble;
        float heading;
        double expectedHeading;
        double tiltX, tiltY;
        int tip;
    };
    // The heading is the raw value less 90 degrees, wrapped into the circle: 45 - 90 = -45 gives
    // 315. Tilt Y changes sign, 2.5 to -2.5, while X is kept. With the bubble off, tilt and tip
    // position are left out but the heading still comes through.
    const Case cases[] = {
        {1, 45.0f, 315.0, 1.5, -2.5, 1},
        {1, 180.0f, 90.0, 1.5, -2.5, 1},
        {0, 45.0f, 315.0, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Published seen;
        Rover r;
        r.config.WorkingProfile.ElectronicBubble.Enable = c.bubble;
        Kq d(&r.config);
        // Without this, a declination correction could shift the heading away from the exact
        // values expected below.
        d.m_Working.m_Position.m_ApplyDeclination = 0;
        EXPECT_EQ(d.feed(sensor(c.heading, 1.5f, 2.5f)), 1);
        EXPECT_EQ(seen.sensorOnly, 1);
        EXPECT_EQ(seen.epochs, 0);
        const G2DataPosition shown = d.published().m_Position;
        EXPECT_NEAR(shown.m_Heading, c.expectedHeading, 1e-9);
        EXPECT_DOUBLE_EQ(shown.m_TiltX, c.tiltX);
        EXPECT_DOUBLE_EQ(shown.m_TiltY, c.tiltY);
        // The receiver's own tip position waits in the working record for
        // the next epoch's tilt step.
        const G2DataPosition& p = d.m_Working.m_Position;
        EXPECT_EQ(p.m_TipPresent, c.tip);
        if (c.tip) {
            EXPECT_DOUBLE_EQ(p.m_TipLat, 48.1);
            EXPECT_DOUBLE_EQ(p.m_TipLon, 11.5);
            EXPECT_DOUBLE_EQ(p.m_TipHeight, 520.25);
        }
    }
}

TEST(KQGEOCalibration, TiltProgressByClockCappedAt100)
{
    struct Case
    {
        std::uint32_t ms;
        int percent;
    };
    // Each whole second counts 5 percent, with at least 1 and at most 100: 7900 ms is 7 seconds,
    // so 35, and 25000 ms would be 125, so 100.
    const Case cases[] = {{0, 1}, {900, 1}, {1000, 5}, {7900, 35}, {19999, 95}, {25000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Rover r;
        Kq d(&r.config);
        ASSERT_EQ(d.StartTiltCalibration(), 1);
        d.now += c.ms;
        d.feed(QByteArray());
        int percent = -1;
        // Still running even at 100 percent: the clock alone does not end the calibration. The 132
        // frame further down does, and the return value then becomes 0.
        EXPECT_EQ(d.GetTiltCalibrationProgress(&percent, nullptr), 1);
        EXPECT_EQ(percent, c.percent);
    }
    Rover r;
    Kq d(&r.config);
    d.StartTiltCalibration();
    d.feed(frame(132, QByteArray(1, '\0')));
    int percent = -1;
    EXPECT_EQ(d.GetTiltCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(percent, 100);
}

TEST(KQGEOCalibration, CompassProgressAndTimeOut)
{
    Rover r;
    Kq d(&r.config);
    d.StartTiltCalibration();
    ASSERT_EQ(d.StartCompassCalibration(), 1);
    // Starting the compass calibration ends the tilt calibration begun just before.
    EXPECT_EQ(d.m_TiltCalibrating.load(), 0);
    int percent = -1, timedOut = 0;
    d.feed(frame(133, QByteArray(1, '\0')));
    EXPECT_EQ(d.GetCompassCalibrationProgress(&percent, &timedOut), 1);
    // A reported 0 is shown as 1, the same lower bound as for the tilt calibration.
    EXPECT_EQ(percent, 1);
    d.feed(frame(133, QByteArray(1, char(40))));
    // Exactly 85000 ms without progress is still in time; one millisecond more, added below, is a
    // time-out.
    d.now += 85000;
    EXPECT_EQ(d.GetCompassCalibrationProgress(&percent, &timedOut), 1);
    EXPECT_EQ(percent, 40);
    EXPECT_EQ(timedOut, 0);
    d.now += 1;
    EXPECT_EQ(d.GetCompassCalibrationProgress(&percent, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);
    // A late report of 100 still completes the calibration after the time-out. The flag is cleared
    // by hand first, to show that the driver does not set it again.
    d.feed(frame(133, QByteArray(1, char(100))));
    timedOut = 0;
    EXPECT_EQ(d.GetCompassCalibrationProgress(&percent, &timedOut), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(timedOut, 0);
}

TEST(KQGEOCalibration, OnlyTheSensorModelCalibrates)
{
    Rover r(G2KQGEO::kModelM8);
    Kq d(&r.config);
    // Support is reported for this model too, so callers must look at what the start calls return:
    // they refuse it and leave no calibration running.
    EXPECT_EQ(d.SupportsTiltCalibration(), 1);
    EXPECT_EQ(d.SupportsCompassCalibration(), 1);
    EXPECT_EQ(d.StartTiltCalibration(), 0);
    EXPECT_EQ(d.StartCompassCalibration(), 0);
    EXPECT_EQ(d.m_TiltCalibrating.load(), 0);
    EXPECT_EQ(d.HasTiltSensor(), 0);
    // The same driver object answers differently once the configuration changes, so the sensor
    // question is decided at each call and not at construction. Mode 16 hides the sensor but not
    // the tilt compensation.
    r.config.WorkingProfile.Model = G2KQGEO::kModelM8Mini;
    EXPECT_EQ(d.HasTiltSensor(), 1);
    r.config.WorkingProfile.Mode = 16;
    EXPECT_EQ(d.HasTiltSensor(), 0);
    EXPECT_EQ(d.HasTiltCompensation(), 1);
    EXPECT_EQ(d.GetLinkInfoFields(), 0u);
}

TEST(KQGEODriver, TheFactoryMakesItForBothModels)
{
    // The factory finds drivers by registered class name, so this has to come before G2MakeDriver.
    G2RegisterKeyValueDrivers();
    for (const std::uint32_t model : {G2KQGEO::kModelM8, G2KQGEO::kModelM8Mini}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(model).className));
        // A driver that was not made gives a null pointer, which dynamic_cast passes on as null,
        // so the check fails without a crash.
        EXPECT_NE(dynamic_cast<G2KQGEO*>(d.get()), nullptr) << std::hex << model;
    }
    // The registration would outlast this test, so the class is taken out again. The checks above
    // do not return early, so this line is reached even when one fails.
    G2UnregisterDriverClass(QStringLiteral("G2KQGEO"));
}
