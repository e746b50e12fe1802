// The u-blox driver's frame scanner and message handlers on built UBX
// frames and on the real recording cut into chunks of many sizes.

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

#include "UbloxTestSupport.h"
#include "gnss/drivers/binarylog/G2ublox.h"
#include "support/TestSupport.h"

namespace {

using ublox::pvt;
using ublox::put;

// Serves two kinds of test: the parser cases push bytes in through feed() with no port opened, the
// scripted cases open a port and let the driver run its own session.
class Ublox : public G2ublox
{
public:
    using G2ublox::G2ublox;
    // Called here because virtual calls made later, from a base class destructor, would no longer
    // reach the overrides of the classes already destroyed.
    ~Ublox() override { Shutdown(); }
    // Sets the command that a later acknowledgement is compared with, without writing anything to
    // a port.
    void pend(const QByteArray& frame) { SetLastCommand(frame.constData(), int(frame.size())); }
    // Result and verdict (2 untouched) of one chunk.
    int feed(const QByteArray& chunk, int* verdict = nullptr)
    {
        // Preset on every call, so an earlier chunk's verdict cannot show up again. A caller that
        // feeds several chunks has to keep the last value other than 2 itself.
        int v = 2;
        const int r = ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        if (verdict)
            *verdict = v;
        return r;
    }
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
};

// Counts publications while it lives. The hook holds this object's address and there is one hook:
// a second counter would replace the first, and whichever ended first would clear it for both.
struct Published
{
    int count = 0;
    Published()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int, int) { ++count; };
    }
    // Without this the next publication, perhaps in another test, would count into a destroyed
    // object.
    ~Published() { driverServices().onPositionPublished = nullptr; }
};

} // namespace

TEST(DriverUblox, NavPvtSolutionTypes)
{
    struct Case
    {
        int fixType, flags, solution;
    };
    // Bit 0x02 marks a differential solution, and 0x40 and 0x80 refine it to float or fixed. So
    // 0x01 | 0x80 stays autonomous because 0x02 is missing, and a fix type other than 3 gives no
    // solution whatever the flags say.
    const Case cases[] = {
        {3, 0x01, G2SolAutonomous}, {3, 0x01 | 0x80, G2SolAutonomous}, {3, 0x03, G2SolDifferential},
        {3, 0x03 | 0x40, G2SolRtkFloat}, {3, 0x03 | 0x80, G2SolRtkFixed}, {2, 0x03 | 0x80, G2SolNone},
        {0, 0, G2SolNone},
    };
    for (const Case& c : cases) {
        Ublox d;
        ASSERT_EQ(d.feed(pvt(c.fixType, c.flags)), 1);
        // Binding to a member of the returned temporary keeps the whole G2Data alive until the end
        // of the loop body.
        const G2DataPosition& p = d.published().m_Position;
        EXPECT_EQ(p.m_SolutionType, c.solution) << c.fixType << " " << c.flags;
        // The expected values are pvt()'s raw integers scaled: 481173000 * 1e-7 = 48.1173 degrees,
        // 545400 mm = 545.4 m, 14 mm = 0.014 m, 1500 mm/s = 1.5 m/s, and 8440000 * 1e-5 = 84.4
        // degrees.
        EXPECT_NEAR(p.m_Geod.m_Lat, 48.1173, 1e-9);
        EXPECT_NEAR(p.m_Geod.m_Lon, 11.5166667, 1e-9);
        EXPECT_NEAR(p.m_Geod.m_Height, 545.4, 1e-9);
        EXPECT_NEAR(p.m_Geod.m_SdLat, 0.014, 1e-12);
        EXPECT_NEAR(p.m_Geod.m_SdHeight, 0.021, 1e-12);
        EXPECT_NEAR(p.m_Speed, 1.5, 1e-12);
        EXPECT_NEAR(p.m_Course, 84.4, 1e-9);
        EXPECT_EQ(d.published().m_Satellites.m_SatsUsed, 12);
    }
}

TEST(DriverUblox, ScannerSurvivesDamageAndSplits)
{
    const QByteArray frame = pvt(3, 0x03 | 0x80);
    QByteArray bad = frame;
    // XOR with a non-zero value is certain to change the byte, so the second checksum byte no
    // longer fits the otherwise intact frame.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x55);
    // A NAV-PVT header that announces 65535 payload bytes. A scanner that believed it would go on
    // waiting and swallow the good frame behind it.
    QByteArray falseSync("\xb5\x62\x01\x07\xff\xff", 6);
    struct Case
    {
        const char* name;
        QList<QByteArray> chunks;
        int published;
        int verdict;
    };
    // An empty chunk list stands for the good frame cut into single bytes, filled in by the loop
    // below. The frame has 100 bytes (92 of payload, 8 of framing), so the cut at 40 falls inside
    // the payload.
    const Case cases[] = {
        {"whole", {frame}, 1, 2},
        {"split in two", {frame.left(40), frame.mid(40)}, 1, 2},
        {"byte by byte", {}, 1, 2},
        {"bad checksum does not refuse", {bad}, 0, 2},
        {"empty payload does not refuse", {G2ublox::Frame(0x01, 0x07, QByteArray())}, 0, 2},
        {"false sync then frame", {falseSync + frame}, 1, 2},
        {"sentence skipped", {"$GPGGA,1,2,3*00\r\n" + frame}, 1, 2},
        {"wrong length ignored", {G2ublox::Frame(0x01, 0x07, QByteArray(91, '\0'))}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the driver and so destroyed after it: the hook still points at a live
        // counter while the driver shuts down.
        Published seen;
        Ublox d;
        // A command is left pending so that a refusal would have something to apply to; damaged
        // input must still leave the verdict at 2.
        d.pend(G2ublox::Frame(0x06, 0x24, QByteArray(36, '\0')));
        QList<QByteArray> chunks = c.chunks;
        if (chunks.isEmpty())
            for (char ch : frame)
                chunks.append(QByteArray(1, ch));
        // Keeps the last verdict that was set, since feed() reports 2 again for each chunk that
        // decides nothing.
        int verdict = 2, v = 2;
        for (const QByteArray& k : chunks) {
            d.feed(k, &v);
            if (v != 2)
                verdict = v;
        }
        EXPECT_EQ(seen.count, c.published);
        EXPECT_EQ(verdict, c.verdict);
    }
}

TEST(DriverUblox, AcknowledgementsMatchTheLastCommand)
{
    struct Case
    {
        int ackId;
        int cls, id;
        int verdict;
    };
    // Message id 0x01 accepts and 0x00 refuses, giving verdicts 0 and 1. The third case names
    // another id and the fourth another class than the pending 0x06 0x24, so neither may settle
    // it.
    const Case cases[] = {{0x01, 0x06, 0x24, 0}, {0x00, 0x06, 0x24, 1}, {0x01, 0x06, 0x08, 2}, {0x00, 0x01, 0x24, 2}};
    for (const Case& c : cases) {
        Ublox d;
        d.pend(G2ublox::Frame(0x06, 0x24, QByteArray(36, '\0')));
        // The payload of an acknowledgement is the class and id of the command it answers.
        QByteArray p(2, '\0');
        p[0] = char(c.cls);
        p[1] = char(c.id);
        int verdict = 2;
        d.feed(G2ublox::Frame(0x05, c.ackId, p), &verdict);
        EXPECT_EQ(verdict, c.verdict) << c.ackId << " " << c.cls << " " << c.id;
    }
}

TEST(DriverUblox, GnssBlocksNeverOverrunTheStore)
{
    struct Case
    {
        int blocks;
        int stored;
        int mask;
    };
    // gnssId cycles 0 GPS, 1 SBAS, 5 QZSS, 6 GLONASS, all enabled.
    const Case cases[] = {{4, 4, G2SysGps | G2SysSbas | G2SysGlonass}, {15, 15, G2SysGps | G2SysSbas | G2SysGlonass},
                          {20, 15, G2SysGps | G2SysSbas | G2SysGlonass}};
    // QZSS is enabled in the third block of each round, yet the expected masks leave it out. All
    // four ids occur within the first 15 blocks, so cutting 20 blocks down to 15 does not change
    // the mask.
    const int ids[] = {0, 1, 5, 6};
    for (const Case& c : cases) {
        Ublox d;
        // Four head bytes, the last of them the block count, then eight bytes per block with the
        // id first and the enable bit in byte 4. Twenty blocks make 164 bytes.
        QByteArray p(4 + 8 * c.blocks, '\0');
        p[3] = char(c.blocks);
        for (int b = 0; b < c.blocks; ++b) {
            p[4 + 8 * b] = char(ids[b % 4]);
            p[4 + 8 * b + 4] = 1;
        }
        int verdict = 2;
        ASSERT_EQ(d.feed(G2ublox::Frame(0x06, 0x3E, p), &verdict), 1);
        // No command is pending here: the report itself counts as the answer and sets the verdict
        // to 0.
        EXPECT_EQ(verdict, 0);
        EXPECT_EQ(d.m_BlockCount, c.stored) << c.blocks;
        int mask = 0;
        // The qualified name calls the base class's version even where a derived class overrides
        // it.
        d.G2Base::GetConstellations(&mask);
        EXPECT_EQ(mask, c.mask) << c.blocks;
    }
}

TEST(DriverUblox, NavSatOmitsSatellitesBelowTheHorizon)
{
    Ublox d;
    QByteArray p(8 + 3 * 12, '\0');
    p[5] = 3;
    // Elevation is a signed byte. Read as unsigned, -5 would become 251 and the satellite would
    // pass as above the horizon.
    const int elev[] = {45, -5, 10};
    for (int k = 0; k < 3; ++k) {
        char* s = p.data() + 8 + 12 * k;
        // Two GPS satellites, then one QZSS. The second GPS one has the negative elevation, which
        // leaves one of each system.
        s[0] = k == 2 ? 5 : 0;
        s[1] = char(10 + k);
        s[2] = 40;
        s[3] = char(elev[k]);
        s[8] = 8;
    }
    ASSERT_EQ(d.feed(G2ublox::Frame(0x01, 0x35, p)), 1);
    // The position comes after the satellite report, so the check covers the list as it stands
    // once a fix has been taken in.
    ASSERT_EQ(d.feed(pvt(3, 1)), 1);
    const G2DataSatelliteList& s = d.published().m_Satellites;
    ASSERT_EQ(s.GetCount(G2SysAll), 2);
    EXPECT_EQ(s.GetCount(G2SysQzss), 1);
    EXPECT_EQ(s.GetCount(G2SysGps), 1);
}

// The real recording holds RXM frames and NMEA only: cut into any chunk
// sizes, nothing is published, nothing is refused.
TEST(DriverUblox, RealRecordingInChunks)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared receiver logs missing";
    const QByteArray all = f.readAll();
    // Each size replays the whole recording on a fresh driver. The last chunk may be shorter,
    // because mid() stops at the end of the data.
    for (int size : {1, 7, 333, 4099, 8001, 20000}) {
        Published seen;
        Ublox d;
        int refused = 0;
        for (qsizetype at = 0; at < all.size(); at += size) {
            int v = 2;
            d.feed(all.mid(at, size), &v);
            refused += v == 1 ? 1 : 0;
        }
        EXPECT_EQ(seen.count, 0) << size;
        EXPECT_EQ(refused, 0) << size;
    }
}

#include "gnss/config/CGPSConfig.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// SetDevicePath ties this number to the pty's path. It differs from the 49 in ZorventBench.h, so
// the two mappings do not overwrite each other.
constexpr int kUbloxPort = 48;

// A u-blox receiver on a pty: every CFG frame acknowledged, CFG-GNSS polls
// answered with blocks of GPS, SBAS, QZSS and GLONASS in turn, all enabled;
// the frames it took are kept.
struct UbloxReceiver
{
    // Guards the list of frames, which the receiver's thread fills while the test may be reading
    // it.
    std::mutex lock;
    QList<QByteArray> taken;
    // Declared after the list and the lock and so destroyed before them: its thread must be gone
    // before the data its handler uses.
    ScriptedReceiver rx;
    explicit UbloxReceiver(int gnssBlocks = 4)
    {
        rx.answerFrames([this, gnssBlocks](QByteArray& pending) {
            // Eight bytes is the smallest frame: two sync, class, id, two length and two checksum
            // bytes. Returning with nothing removed leaves the bytes pending until more arrive.
            if (pending.size() < 8 || static_cast<unsigned char>(pending.at(0)) != 0xB5)
                return QByteArray();
            // The length is little-endian. The casts matter where char is signed, as a byte of
            // 0x80 or more would otherwise turn negative and spoil the sum.
            const int len = static_cast<unsigned char>(pending.at(4)) | (static_cast<unsigned char>(pending.at(5)) << 8);
            if (pending.size() < len + 8)
                return QByteArray();
            // Not a slice: a whole-buffer slice shares the receiver's buffer.
            const QByteArray f(pending.constData(), len + 8);
            pending.remove(0, len + 8);
            {
                std::lock_guard<std::mutex> l(lock);
                taken.append(f);
            }
            QByteArray ack(2, '\0');
            ack[0] = f.at(2);
            ack[1] = f.at(3);
            QByteArray reply;
            // An empty payload makes it a poll. The same message with blocks is a setting and gets
            // just the acknowledgement.
            if (f.at(2) == 0x06 && f.at(3) == 0x3E && len == 0) {
                QByteArray p(4 + gnssBlocks * 8, '\0');
                p[3] = char(gnssBlocks);
                const int ids[] = {0, 1, 5, 6};
                for (int b = 0; b < gnssBlocks; ++b) {
                    p[4 + 8 * b] = char(ids[b % 4]);
                    p[4 + 8 * b + 4] = 1;
                }
                reply = G2ublox::Frame(0x06, 0x3E, p);
            } else if (f.at(2) == 0x0A) {
                // The version report has fixed text fields: 30 bytes of software version, 10 of
                // hardware version, then 30-byte extension entries, here a single one that names
                // the module.
                QByteArray p(70, '\0');
                std::memcpy(p.data(), "ROM CORE 3.01", 13);
                std::memcpy(p.data() + 30, "00080000", 8);
                std::memcpy(p.data() + 40, "MOD NEO-M8P", 11);
                reply = G2ublox::Frame(0x0A, 0x04, p);
            }
            // The report goes out ahead of its acknowledgement, so the driver meets the data first
            // and the verdict on its command afterwards.
            return reply + G2ublox::Frame(0x05, 0x01, ack);
        });
    }
    QList<QByteArray> frames()
    {
        std::lock_guard<std::mutex> l(lock);
        return taken;
    }
};

// gpsd's decoder's verbose reading of the frames; empty when it did not run.
QString ubxtoolText(const QList<QByteArray>& frames)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("frames.ubx")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QByteArray& f : frames)
        file.write(f);
    // Closing writes out buffered bytes; the tool is another process and would otherwise read a
    // short file.
    file.close();
    QProcess tool;
    tool.start(QStringLiteral("ubxtool"), {QStringLiteral("-f"), file.fileName(), QStringLiteral("-v"), QStringLiteral("2")});
    // Also false when the tool could not be started, so both that and a run over 20 seconds end as
    // empty text.
    if (!tool.waitForFinished(20000))
        return {};
    return QString::fromLatin1(tool.readAllStandardOutput());
}

} // namespace

TEST(DriverUblox, ConfigureOnAScriptedReceiver)
{
    UbloxReceiver r;
    CGPSSerial::SetSettleMilliseconds(0);
    IoSerialPort::SetDevicePath(kUbloxPort, QString::fromLocal8Bit(r.rx.deviceName()));
    CGPSConfig config;
    // This elevation limit is looked for again below, in the raw NAV5 frame and in the decoder's
    // text.
    config.WorkingProfile.Tolerance[0].SVElevation = 15;
    {
        // The inner scope ends the driver before the port mapping is cleared and the frames are
        // counted.
        Ublox d(&config);
        d.m_DefaultWait = 2;
        r.rx.start();
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kUbloxPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
        ASSERT_EQ(d.OpenSession(), 1);
        // The receiver sends "MOD NEO-M8P"; the driver is expected to drop the "MOD " prefix.
        EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("NEO-M8P"));
        EXPECT_EQ(d.m_Hardware.m_Info[2], QStringLiteral("ROM CORE 3.01"));
        ASSERT_EQ(d.ConfigureReceiver(), 1);
        d.Port().InactivityCheck = 0;
        int mask = 0;
        d.G2Base::GetConstellations(&mask);
        EXPECT_EQ(mask, G2SysGps | G2SysSbas | G2SysGlonass);
        EXPECT_EQ(d.PowerOff(1, 1), 1);
    }
    IoSerialPort::SetDevicePath(kUbloxPort, QString());
    const QList<QByteArray> frames = r.frames();
    // MON-VER, 22 rates, NAV5, GNSS poll, GNSS set, CFG-CFG.
    ASSERT_EQ(frames.size(), 1 + 22 + 1 + 1 + 1 + 1);
    // Index 0 is MON-VER and 1 to 22 are the rates, which puts NAV5 at 23, the GNSS poll at 24,
    // the GNSS setting at 25 and CFG-CFG at 26.
    const QByteArray nav5 = frames.at(23);
    ASSERT_EQ(nav5.at(3), 0x24);
    // Payload offsets are counted after six bytes of sync, class, id and length.
    EXPECT_EQ(nav5.at(6 + 12), 15);
    const QByteArray gnss = frames.at(25);
    ASSERT_EQ(gnss.at(3), 0x3E);
    ASSERT_EQ(gnss.size(), 8 + 4 + 4 * 8);
    EXPECT_EQ(gnss.at(6 + 3), 4);
    // QZSS (third block) switched off, the others kept on.
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(gnss.at(6 + 4 + 8 * b + 4) & 1, b == 2 ? 0 : 1) << b;
    const QByteArray cfg = frames.at(26);
    ASSERT_EQ(cfg.at(3), 0x09);
    // Nothing cleared: the saved configuration is only reloaded.
    EXPECT_EQ(cfg.mid(6, 4), QByteArray(4, '\0'));
    // The load mask is the third 32-bit word of the payload. Little-endian, these bytes are
    // 0xFFFFFFFE: every bit set but the lowest.
    EXPECT_EQ(cfg.mid(14, 4), QByteArray("\xfe\xff\xff\xff", 4));

    // gpsd's decoder reads what we wrote as we meant it.
    if (QStandardPaths::findExecutable(QStringLiteral("ubxtool")).isEmpty())
        GTEST_SKIP() << "ubxtool (packages gpsd, python3-gps) is not installed";
    const QString text = ubxtoolText(frames);
    EXPECT_TRUE(text.contains(QStringLiteral("minElev 15"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("pDop 1000 tDop 1000 pAcc 100 tAcc 350"))) << text.toStdString();
    // As many zero rates as rate frames: this configuration switches messages off.
    EXPECT_EQ(text.count(QStringLiteral("Rate set")), 22);
    EXPECT_EQ(text.count(QStringLiteral(" Rate 0")), 22);
    EXPECT_TRUE(text.contains(QStringLiteral("numConfigBlocks 4")));
    EXPECT_TRUE(text.contains(QStringLiteral("GPS  enabled")));
    EXPECT_TRUE(text.contains(QStringLiteral("GLONASS  enabled")));
    EXPECT_FALSE(text.contains(QStringLiteral("QZSS  enabled"))) << text.toStdString();
}

// A receiver that reports more constellation blocks than the driver keeps:
// the blocks written back are the blocks kept, and their count says so.
// (Cases that start gpsd's tool are "Peer" cases: a started process spoils
// the thread-sanitizer run of the driver cases.)
TEST(UbloxPeer, GnssWrittenBackCountsTheBlocksSent)
{
    UbloxReceiver r(20);
    CGPSSerial::SetSettleMilliseconds(0);
    IoSerialPort::SetDevicePath(kUbloxPort, QString::fromLocal8Bit(r.rx.deviceName()));
    CGPSConfig config;
    {
        Ublox d(&config);
        d.m_DefaultWait = 2;
        r.rx.start();
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kUbloxPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
        ASSERT_EQ(d.OpenSession(), 1);
        ASSERT_EQ(d.ConfigureReceiver(), 1);
        // Twenty blocks were reported; the store holds 15.
        EXPECT_EQ(d.m_BlockCount, 15);
    }
    IoSerialPort::SetDevicePath(kUbloxPort, QString());
    QByteArray set;
    // The poll is exactly 8 bytes long, so the size test skips it and leaves the frame that
    // carries blocks.
    for (const QByteArray& f : r.frames())
        if (f.at(2) == 0x06 && f.at(3) == 0x3E && f.size() > 8)
            set = f;
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(static_cast<unsigned char>(set.at(6 + 3)), 15);
    EXPECT_EQ(set.size(), 8 + 4 + 15 * 8);

    if (QStandardPaths::findExecutable(QStringLiteral("ubxtool")).isEmpty())
        GTEST_SKIP() << "ubxtool (packages gpsd, python3-gps) is not installed";
    const QString text = ubxtoolText({set});
    EXPECT_TRUE(text.contains(QStringLiteral("numConfigBlocks 15"))) << text.toStdString();
    // gpsd takes the frame whole: no complaint about its length.
    EXPECT_FALSE(text.contains(QStringLiteral("Bad")) || text.contains(QStringLiteral("bad"))) << text.toStdString();
}

namespace {

// One NAV-PVT as gpsd's decoder reads it.
struct DecodedPvt
{
    // Raw integers in the frame's own units, 1e-7 degrees and millimetres. The accuracies are
    // unsigned 32-bit and can reach 4294967295, which an int cannot hold.
    long long lon = 0, lat = 0, height = 0, hAcc = 0, vAcc = 0;
    int numSv = -1;
    QString fixType, flags, carrSoln;
};

// Returns the text between the brackets after a label: "flags (diffSoln)" gives "diffSoln".
// Searching for the label with " (" keeps "flags" from matching a longer label such as "flags2". A
// missing label gives an empty string.
QString bracketed(const QString& text, const QString& label)
{
    const qsizetype at = text.indexOf(label + QStringLiteral(" ("));
    if (at < 0)
        return {};
    const qsizetype from = at + label.size() + 2;
    return text.mid(from, text.indexOf(u')', from) - from);
}

// Takes the word after the first whole-word match of the name. The fallback value occurs in none
// of the test frames, so a field missing from the text shows up as a mismatch.
long long number(const QStringList& words, const char* name)
{
    const qsizetype i = words.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < words.size() ? words[i + 1].toLongLong() : -999999999;
}

QList<DecodedPvt> decodePvts(const QString& text)
{
    QList<DecodedPvt> out;
    const QStringList blocks = text.split(QStringLiteral("UBX-NAV-PVT:"));
    // Starts at 1 because the first piece is whatever the tool printed before the first NAV-PVT.
    for (qsizetype b = 1; b < blocks.size(); ++b) {
        const QString& block = blocks[b];
        const QStringList words = block.simplified().split(u' ');
        DecodedPvt p;
        p.lon = number(words, "lon");
        p.lat = number(words, "lat");
        p.height = number(words, "height");
        p.hAcc = number(words, "hAcc");
        p.vAcc = number(words, "vAcc");
        p.numSv = int(number(words, "numSV"));
        p.fixType = bracketed(block, QStringLiteral("fixType"));
        p.flags = bracketed(block, QStringLiteral("flags"));
        p.carrSoln = bracketed(block, QStringLiteral("carrSoln"));
        out.append(p);
    }
    return out;
}

// The solution type that gpsd's reading of the frame stands for.
int solutionOf(const DecodedPvt& p)
{
    // The order decides: a 2D fix with flags 0x83 is no solution although its carrier part says
    // fixed, and the carrier part counts only once the differential flag is there.
    if (p.fixType != QStringLiteral("3D"))
        return G2SolNone;
    if (!p.flags.contains(QStringLiteral("diffSoln")))
        return G2SolAutonomous;
    if (p.carrSoln == QStringLiteral("Fixed"))
        return G2SolRtkFixed;
    if (p.carrSoln == QStringLiteral("Floating"))
        return G2SolRtkFloat;
    return G2SolDifferential;
}

QByteArray pvtAt(int fixType, int flags, int numSv, int lon, int lat, int height, unsigned hAcc, unsigned vAcc)
{
    QByteArray f = pvt(fixType, flags, numSv);
    // Takes the 92 payload bytes out of the finished frame and frames them anew after the changes,
    // because the old checksum would no longer fit.
    QByteArray p = f.mid(6, 92);
    put(p, 24, lon, 4);
    put(p, 28, lat, 4);
    put(p, 32, height, 4);
    // put() widens to 64 bits before it shifts, so 4294967295 is written as four 0xFF bytes and
    // negative coordinates keep their two's complement bytes.
    put(p, 40, hAcc, 4);
    put(p, 44, vAcc, 4);
    return G2ublox::Frame(0x01, 0x07, p);
}

} // namespace

// Position frames as a receiver sends them, read by gpsd's decoder and by
// the driver's parser: what the driver publishes is what the frames say.
TEST(UbloxPeer, NavPvtAsGpsdReadsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ubxtool")).isEmpty())
        GTEST_SKIP() << "ubxtool (packages gpsd, python3-gps) is not installed";
    // Covers both signs, coordinates just inside 180 and 90 degrees, a height below zero and
    // accuracies with all bits set, where a wrong width or sign in the parser would show.
    const QList<QByteArray> frames = {
        pvtAt(3, 0x01, 5, 115166667, 481173000, 545400, 2500, 4100),
        pvtAt(3, 0x03, 9, -1234567890, -456789012, -12345, 800, 1200),
        pvtAt(3, 0x43, 14, 1799999999, 899999999, 8848000, 60, 95),
        pvtAt(3, 0x83, 21, -1799999999, -899999999, 1, 10, 15),
        pvtAt(2, 0x83, 4, 100, 200, 300, 50000, 90000),
        pvtAt(0, 0x00, 0, 0, 0, 0, 4294967295u, 4294967295u),
    };
    const QList<DecodedPvt> theirs = decodePvts(ubxtoolText(frames));
    // Also stops the test when the tool gave no text, before the loop indexes the decoded list.
    ASSERT_EQ(theirs.size(), frames.size());

    QList<int> solutions;
    for (int i = 0; i < frames.size(); ++i) {
        const DecodedPvt& t = theirs[i];
        // A fresh driver per frame, so a value the parser failed to set cannot be covered by the
        // one before.
        Ublox d;
        ASSERT_EQ(d.feed(frames[i]), 1) << i;
        const G2Data got = d.published();
        const G2DataPosGeod& g = got.m_Position.m_Geod;
        EXPECT_DOUBLE_EQ(g.m_Lon, t.lon * 1e-7) << i;
        EXPECT_DOUBLE_EQ(g.m_Lat, t.lat * 1e-7) << i;
        // Adding the antenna height gives back the height in the frame, so the check does not
        // depend on how much the driver took off.
        EXPECT_DOUBLE_EQ(g.m_Height + got.m_Position.m_AntennaHeight, t.height * 1e-3) << i;
        // The frame has one horizontal accuracy, which is expected in both latitude and longitude:
        // 2500 mm gives 2.5 m in each.
        EXPECT_DOUBLE_EQ(g.m_SdLat, t.hAcc * 1e-3) << i;
        EXPECT_DOUBLE_EQ(g.m_SdLon, t.hAcc * 1e-3) << i;
        EXPECT_DOUBLE_EQ(g.m_SdHeight, t.vAcc * 1e-3) << i;
        EXPECT_EQ(got.m_Satellites.m_SatsUsed, t.numSv) << i;
        EXPECT_EQ(got.m_Position.m_SolutionType, solutionOf(t)) << i << " " << t.carrSoln.toStdString();
        solutions.append(got.m_Position.m_SolutionType);
    }
    // Each carrier solution and fix kind came up once.
    EXPECT_EQ(solutions, (QList<int>{G2SolAutonomous, G2SolDifferential, G2SolRtkFloat, G2SolRtkFixed, G2SolNone,
                                     G2SolNone}));
}
