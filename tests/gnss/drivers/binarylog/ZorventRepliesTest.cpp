// The Zorvent scanner and parser without a port: module frames, text lines,
// NovAtel logs (the recorded OEMV log among them), GSOF pages and ACK/NAK
// bytes, cut anywhere, joined, damaged and with frames written into others.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <mutex>
#include <random>

#include "GsofTestSupport.h"
#include "NovatelTestSupport.h"
#include "ZorventBench.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2ComNav.h"
#include "gnss/drivers/binarylog/G2Zorvent.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"

namespace {

using H = G2BaseHelpers;
using zorvent::bytes;
using zorvent::frame;
using zorvent::hex;

constexpr double kRad = M_PI / 180.0;

// The driver with a clock of its own and the last command set by the test.
class Parser : public oem::ParserOf<G2Zorvent>
{
public:
    using oem::ParserOf<G2Zorvent>::ParserOf;
    // Time stands still until a test stores a new value, so results that depend on elapsed time
    // come out the same on each run.
    std::int64_t NowMs() const override { return now.load(); }
    std::atomic<std::int64_t> now{5000000};
};

// One driver with its own configuration. The order of the members matters: config must exist
// before d, which is given its address. Model and Mode are set after d is built, and some tests
// change the configuration between two feeds, so the driver has to see these values through the
// pointer.
struct Bench
{
    CGPSConfig config;
    Parser d{&config};
    explicit Bench(std::uint32_t model = 0x80000008)
    {
        config.WorkingProfile.Model = model;
        config.WorkingProfile.Mode = 4;
    }
    // The parser's verdict for a run of chunks (-1: none in any of them).
    int feedAll(const QList<QByteArray>& chunks)
    {
        // The last verdict other than -1 wins. Chunks that give -1, 2 parts of a frame for
        // instance, do not hide an answer; the run -1, 0, -1 gives 0, and 1 followed by 0 also
        // gives 0.
        int last = -1;
        for (const QByteArray& c : chunks) {
            const int v = d.feed(c);
            if (v != -1)
                last = v;
        }
        return last;
    }
};

// Every publication the parser made.
struct Published
{
    // A copy of the services taken before the constructor body replaces the callback; the
    // destructor puts it back. The callback holds this object's address, so a test declares
    // Published ahead of the driver: locals are destroyed in reverse order, and the driver is gone
    // before the callback's target is.
    G2DriverServices saved = driverServices();
    std::mutex lock;
    QList<G2DataPosition> positions; // mode 1
    int notices = 0;                 // notify 1
    Published()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int notify) {
            std::lock_guard<std::mutex> g(lock);
            // Mode and notify are looked at separately: one publication can add a position, count
            // as a notice, do both or do neither.
            if (mode == 1)
                positions.append(d.m_Position);
            if (notify == 1)
                ++notices;
        };
    }
    ~Published() { driverServices() = saved; }
};

// The bench's default status report with only the modem's number chosen: 3 is one the driver has a
// name for, 9 is not.
QByteArray vcReport(int gsmModel)
{
    zorvent::StatusReport r;
    r.gsmModel = gsmModel;
    return r.build();
}

// A module frame ends in its XOR byte, CR and LF, so the XOR is the third byte from the end. The
// mask is not zero, so the byte changes whatever it was, while length and line end stay valid and
// the XOR alone is wrong.
QByteArray withBadXor(QByteArray f)
{
    f[f.size() - 3] = char(f[f.size() - 3] ^ 0x5A);
    return f;
}

// An OEM binary log with a 28-byte header, week 1419.
QByteArray oemLog(int id, const QByteArray& body)
{
    // Starts as 28 zero bytes, so header fields not written below read as zero. The third sync
    // byte is followed by the header length, then the message ID at 4, the body length at 8, the
    // week at 14 and the milliseconds of the week at 16, all little-endian.
    QByteArray f(28, '\0');
    f[0] = char(0xAA);
    f[1] = 0x44;
    f[2] = 0x12;
    f[3] = 28;
    H::WriteUInt16(f, 4, unsigned(id), ByteOrder::Little);
    H::WriteUInt16(f, 8, unsigned(body.size()), ByteOrder::Little);
    H::WriteUInt16(f, 14, 1419, ByteOrder::Little);
    H::WriteUInt32(f, 16, 336208000u, ByteOrder::Little);
    f += body;
    // The CRC is worked out over header and body before the write makes the array four bytes
    // longer. A body of 28 bytes gives a log of 28 + 28 + 4 = 60 bytes.
    H::WriteUInt32(f, f.size(), H::Crc32(f), ByteOrder::Little);
    return f;
}

QByteArray leFloat(float v)
{
    // The bits are copied with memcpy, since reading a float through an integer pointer is
    // undefined behaviour in C++. The write then enlarges the empty array to four bytes.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray out;
    H::WriteUInt32(out, 0, bits, ByteOrder::Little);
    return out;
}

QByteArray recording()
{
    // A file that cannot be opened gives an empty array, which the caller takes as the reason to
    // skip its test.
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oemv_200911218.gps")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZorventReplies, ModuleFramesAnswerTheirCommands)
{
    // One exchange: the command last sent, the reply fed, the verdict expected and, where the
    // reply should leave something in the driver or leave it untouched, a check of the driver's
    // state.
    struct Case
    {
        const char* name;
        QByteArray pending;
        QByteArray reply;
        int verdict; // -1 none
        std::function<bool(G2Zorvent&)> holds;
    };
    // A query is a frame without data. The same name with data sets something, so the driver has
    // to look at the pending frame's length as well as its name to know which reply fits.
    const QByteArray vcQuery = frame("VC", {});
    const QByteArray fcQuery = frame("FC", {});
    // Verdict 0 is success, 1 a refusal or failure, and -1 means the bytes were no answer to this
    // command. A GT frame while VC waits gives -1, not 1: it must neither complete nor fail the
    // other command. A VC reply of 20 data bytes does fail it and leaves the status unset. For the
    // settings kept whole, 169 is 6 bytes of markers, name and length, 160 of data and 3 of XOR
    // and CR LF.
    const Case cases[] = {
        {"status report", vcQuery, vcReport(3), 0,
         [](G2Zorvent& d) {
             const G2DataHardware& h = d.m_Hardware;
             const G2Zorvent::ModuleStatus s = d.Status();
             // The battery arrives in tenths of a volt: 74 is shown as 7.4V and also kept as a
             // number in the module status.
             return h.m_Battery[0] == u"7.4V (81%)" && h.m_Info[0] == u"1.1" && h.m_Info[1] == u"2.3" &&
                    h.m_Info[2] == u"2024-03-09" && h.m_Info[3] == u"ZV12345" && h.m_Info[4] == u"GM-46 (v1.2)" &&
                    s.role == 1 && s.channel == 5 && s.power == 129 && s.linkRate == 2 && s.batteryVolts == 74;
         }},
        {"status report of an unknown modem", vcQuery, vcReport(9), 0,
         [](G2Zorvent& d) { return d.m_Hardware.m_Info[4] == u"Unknown"; }},
        {"status report with N 20", vcQuery, frame("VC", QByteArray(20, '\x07')), 1,
         [](G2Zorvent& d) { return d.Status().channel == 0 && d.m_Hardware.m_Info[3].isEmpty(); }},
        {"status set acknowledged", frame("VC", bytes({1, 0, 0xFF, 3, 128, 1, 0xFF})), frame("VC", {}), 0,
         [](G2Zorvent& d) { return d.Status().serial[0] == '\0'; }},
        {"a damaged XOR fails the command", vcQuery, withBadXor(vcReport(3)), 1,
         [](G2Zorvent& d) { return d.m_Hardware.m_Info[3].isEmpty(); }},
        {"modem switched", frame("GK", bytes({1})), frame("GK", bytes({1})), 0, nullptr},
        {"modem switch refused", frame("GK", bytes({1})), frame("GK", bytes({2})), 1, nullptr},
        {"modem switch reply without data", frame("GK", bytes({1})), frame("GK", {}), 1, nullptr},
        {"modem connected", frame("GT", {}), frame("GT", bytes({1})), 0, nullptr},
        {"modem not connected", frame("GT", {}), frame("GT", bytes({0})), 1, nullptr},
        {"modem state unasked", vcQuery, frame("GT", bytes({1})), -1, nullptr},
        {"mountpoint taken", frame("GB", QByteArray(31, ' ')), frame("GB", bytes({2})), 0, nullptr},
        {"mountpoint reply to the table request", frame("GB", {}), frame("GB", bytes({2})), -1, nullptr},
        {"modem settings kept whole", frame("GC", {}), frame("GC", QByteArray(160, 'q')), 0,
         [](G2Zorvent& d) { return d.ModuleFrameBuffer().left(169) == frame("GC", QByteArray(160, 'q')); }},
        {"current file", fcQuery, frame("FC", "RAW001  " + bytes({1}) + QByteArray(12, '\0')), 0,
         [](G2Zorvent& d) { return d.CurrentLogFile() == u"RAW001"; }},
        {"not logging", fcQuery, frame("FC", "RAW001  " + bytes({0}) + QByteArray(12, '\0')), 0,
         [](G2Zorvent& d) { return d.CurrentLogFile().isEmpty(); }},
        {"file set", frame("FC", QByteArray(10, 'x')), frame("FC", bytes({0})), 0, nullptr},
        {"file set refused", frame("FC", QByteArray(10, 'x')), frame("FC", bytes({3})), 1, nullptr},
        {"greeting", frame("MH", bytes({1})), frame("MH", {}), 0, nullptr},
        {"a name no rule knows", vcQuery, frame("ZZ", bytes({0})), -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each row, so a check that a field is empty cannot be upset by what an
        // earlier row filled in.
        Bench b;
        // pend stands in for sending: it makes these bytes the command that the next feed is
        // judged against.
        b.d.pend(c.pending);
        EXPECT_EQ(b.d.feed(c.reply), c.verdict);
        if (c.holds) {
            EXPECT_TRUE(c.holds(b.d));
        }
    }
}

TEST(ZorventReplies, SensorReportsGiveTiltHeadingAndCalibrationValues)
{
    // The model here differs from the bench's default; the calibration test uses the same one.
    Published seen;
    Bench b(0x80000010);
    b.config.WorkingProfile.ElectronicBubble.Enable = 1;
    b.config.WorkingProfile.ElectronicBubble.TiltRejectValue = 5.0;
    // Eight data bytes: a sign byte and a big-endian value for each tilt, then the heading, all in
    // hundredths of a degree. 00 0064 is 1.00, 01 00c8 is 2.00 and 2710 is 100.00. The two sign
    // bytes work in opposite senses: 0 makes m_TiltY negative, while 1 makes m_TiltX negative. The
    // report is not an answer to a command, hence -1.
    EXPECT_EQ(b.d.feed(frame("KB", hex("0000640100c82710"))), -1);
    // A reference into the driver, so the checks after each later feed see the new values.
    const G2DataPosition& p = b.d.m_Working.m_Position;
    EXPECT_DOUBLE_EQ(p.m_TiltY, -1.0);
    EXPECT_DOUBLE_EQ(p.m_TiltX, -2.0);
    EXPECT_NEAR(p.m_Heading, 100.0, 1e-9);
    EXPECT_EQ(seen.notices, 1);
    // Both signs the other way.
    EXPECT_EQ(b.d.feed(frame("KB", hex("0100640000c82710"))), -1);
    EXPECT_DOUBLE_EQ(p.m_TiltY, 1.0);
    EXPECT_DOUBLE_EQ(p.m_TiltX, 2.0);
    // Without the bubble no tilt is kept.
    b.config.WorkingProfile.ElectronicBubble.Enable = 0;
    // The first report again: its tilts must become zero and not stay at the 1.0 and 2.0 of the
    // report before.
    EXPECT_EQ(b.d.feed(frame("KB", hex("0000640100c82710"))), -1);
    EXPECT_EQ(p.m_TiltX, 0.0);
    EXPECT_EQ(p.m_TiltY, 0.0);

    // The calibration record: eight values in order.
    b.d.pend(frame("KB", bytes({9, 0})));
    // Seven bytes fill eight values. The first two make one little-endian number, 34 12 giving
    // 0x1234, unlike the big-endian tilt report. The values 1 at index 0 and index 4 have no byte
    // of their own in the frame.
    const QByteArray record = frame("KB", hex("34120506070809"));
    EXPECT_EQ(b.d.feed(record), 0);
    const int* r = b.d.m_TiltCompass.m_Report;
    EXPECT_EQ(QList<int>(r, r + 8), QList<int>({1, 0x1234, 5, 6, 1, 7, 8, 9}));
}

// Percent runs with the elapsed time, shows 100 at most and ends when the
// sensor says so.
TEST(ZorventReplies, CalibrationProgressFollowsTheClockAndStopsAtTheSensorsEnd)
{
    Bench b(0x80000010);
    // Start values that the calls below would not give by themselves, so a write, or the lack of
    // one, can be seen.
    int percent = -1, timedOut = 7;
    // With no calibration running the call returns 0 and the percentage is 100; while one runs it
    // returns 1.
    EXPECT_EQ(b.d.GetTiltCalibrationProgress(&percent, &timedOut), 0);
    EXPECT_EQ(percent, 100);
    b.d.StartTiltCalibration();
    // No time has passed, yet the percentage is 1: a running calibration does not show 0.
    EXPECT_EQ(b.d.GetTiltCalibrationProgress(&percent, &timedOut), 1);
    EXPECT_EQ(percent, 1);
    // Times from the start of the tilt calibration. Only whole seconds count, at 20 percent each:
    // 999 ms still shows 1, 1000 ms shows 20, 3500 ms shows 3 x 20 = 60, and 7000 ms would be 140
    // but is held at 100.
    const struct
    {
        int ms, tilt;
    } steps[] = {{999, 1}, {1000, 20}, {3500, 60}, {7000, 100}};
    // Read once, so that each step is measured from the start and not from the step before.
    const std::int64_t start = b.d.now.load();
    for (const auto& s : steps) {
        b.d.now = start + s.ms;
        // A stray byte that is no end report: the calibration still runs afterwards, even at 100
        // percent.
        b.d.feed("x");
        EXPECT_EQ(b.d.GetTiltCalibrationProgress(&percent, &timedOut), 1);
        EXPECT_EQ(percent, s.tilt) << s.ms;
    }
    // Still the start value: the calls did not write to it, even with the elapsed time past the
    // point where the percentage is full.
    EXPECT_EQ(timedOut, 7);
    // Starting the compass calibration ends the tilt calibration, so the tilt progress returns 0
    // from here on.
    b.d.StartCompassCalibration();
    EXPECT_EQ(b.d.GetTiltCalibrationProgress(&percent, &timedOut), 0);
    // These times add up, unlike the steps above: 1, 2, 9 and 209 seconds after the start give 1,
    // 1, 6 and 100 percent.
    for (const auto& [ms, want] : {std::pair{1000, 1}, {1000, 1}, {7000, 6}, {200000, 100}}) {
        b.d.now = b.d.now.load() + ms;
        b.d.feed("x");
        EXPECT_EQ(b.d.GetCompassCalibrationProgress(&percent, &timedOut), 1);
        EXPECT_EQ(percent, want);
    }
    // A KB frame with the single byte 0 is the sensor's end report. It ends the calibration
    // without being the answer to a command, so the verdict stays -1 while the progress call
    // changes from 1 to 0.
    EXPECT_EQ(b.d.feed(frame("KB", bytes({0}))), -1);
    EXPECT_EQ(b.d.GetCompassCalibrationProgress(&percent, &timedOut), 0);
    EXPECT_EQ(percent, 100);
}

TEST(ZorventReplies, TextLinesAnswerTheCommandTheyBelongTo)
{
    // The same line can be an answer or not, depending on the command that waits: "<OK" completes
    // log and fix but not saveconfig, and the version request is completed by its own log only. An
    // error line fails a text command but leaves a waiting module frame alone, and the end of the
    // table counts for the GB frame without data only.
    struct Case
    {
        const char* name;
        QByteArray pending;
        QByteArray line;
        int verdict;
    } cases[] = {
        {"OK to a log request", "log bestposb ontime 1.0\r\n", "<OK\r\n", 0},
        {"OK to a fix", "fix none\r\n", "<OK\r\n", 0},
        {"OK to a command it does not answer", "saveconfig\r\n", "<OK\r\n", -1},
        {"version log", "log versiona once\r\n", "#VERSIONA,COM1,0;1*00000000\r\n", 0},
        {"another log to the version request", "log versiona once\r\n", "#BESTPOSA,COM1,0;1*00000000\r\n", -1},
        {"error", "log foo ontime 1\r\n", "<ERROR:Invalid Message ID\r\n", 1},
        {"error while a module frame waits", frame("VC", {}), "<ERROR:Invalid Message ID\r\n", -1},
        {"signal level", frame("GQ", bytes({3})), "+CSQ: 18,99\r\n", -1},
        {"end of the table", frame("GB", {}), "ENDSOURCETABLE\r\n", 0},
        {"end of the table unasked", frame("GB", QByteArray(31, ' ')), "ENDSOURCETABLE\r\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x80480001);
        b.d.pend(c.pending);
        EXPECT_EQ(b.d.feed(c.line), c.verdict);
    }
    // Signal levels are read from lines the scanner takes as text only
    // behind a "$G" or other line start: as the whole of a line, they go to
    // the text parser directly.
    Bench b;
    // A pending signal level request, as the text parser also judges a line by the command that
    // waits.
    b.d.pend(frame("GQ", bytes({3})));
    // 2 is neither success nor failure, so it shows whether the parser wrote a verdict.
    int v = 2;
    // Twelve is the length of the line with its CR. The return value tells whether the line gave a
    // verdict, and the verdict itself goes to v.
    EXPECT_EQ(b.d.ParseTextReply("+CSQ: 18,99\r", 12, &v), 1);
    EXPECT_EQ(v, 0);
    v = 2;
    // 99 is the value modems give for an unknown level. It is no answer: the call returns 0 and v
    // keeps its 2.
    EXPECT_EQ(b.d.ParseTextReply("+CSQ: 99,99\r", 12, &v), 0);
    EXPECT_EQ(v, 2);
}

TEST(ZorventReplies, SourcetableLinesFillTheTableOnlyForTheTableRequest)
{
    // Two entries and the end line. The end line completes the request; the STR lines only add to
    // the table.
    const QByteArray table = "STR;MNT1;Here;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.12;8.68;1;0;sNTRIP;none;B;N;9600;\r\n"
                             "STR;MNT2;There;CMR+;;2;GPS;NET;DEU;49.0;9.0;0;0;sNTRIP;none;B;N;2400;\r\n"
                             "ENDSOURCETABLE\r\n";
    // Both commands are GB frames and differ only in their data: none asks for the table, 31 bytes
    // choose a mountpoint. The second must leave the table empty although the same lines arrive.
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        Bench b;
        b.d.pend(asked ? frame("GB", {}) : frame("GB", QByteArray(31, ' ')));
        // Cut into pieces of seven bytes: lines wait for their ends.
        EXPECT_EQ(b.feedAll(dcol::Pieces(table, 7)), asked ? 0 : -1);
        EXPECT_EQ(b.d.m_Sourcetable.GetCount(), asked ? 2 : 0);
    }
}

// The scanner with frames split anywhere and joined, and with frames it
// must refuse: the later frames still come through.
TEST(ZorventReplies, ScannerReassemblesSplitFramesAndSkipsBadOnes)
{
    // The shortest module frame, nine bytes: two markers, two letters of name, a length of 0 in
    // two bytes, the XOR and CR LF.
    const QByteArray good = frame("FJ", {});
    // The length is little-endian: 90 01 is 0x0190 = 400. Only 30 bytes follow, so a scanner that
    // waited for the rest would hold up the good frame behind it.
    QByteArray oversized = QByteArray("$$FJ") + hex("9001") + QByteArray(30, 'z');
    QByteArray unterminated = frame("FS", QByteArray(4, 'a'));
    // Only the final LF is spoiled; length and XOR still fit. The frame must be refused for its
    // ending alone.
    unterminated[unterminated.size() - 1] = 'X';
    // Each stream ends in a frame that answers the pending FJ command, so verdict 0 shows that the
    // scanner got past whatever stands before it. The row with the markers "&&" keeps its XOR
    // unchanged, since the XOR does not cover the markers.
    struct Case
    {
        const char* name;
        QByteArray stream;
    } cases[] = {
        {"one frame", good},
        {"header declaring 400 bytes, then a frame", oversized + good},
        {"whole frame without CR LF, then a frame", unterminated + good},
        {"text line, ACK byte of another command, frame", QByteArray("<OK\r\n") + char(0x06) + good},
        {"frame with the other markers", QByteArray(good).replace(0, 2, "&&")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends are included: cuts at 0 and at the full size feed an empty chunk before or
        // after the stream, which must do no harm to the frame.
        for (int cut = 0; cut <= c.stream.size(); ++cut) {
            Bench b;
            b.d.pend(frame("FJ", bytes({1, 0})));
            const int v = b.feedAll({c.stream.left(cut), c.stream.mid(cut)});
            // ASSERT and not EXPECT: the first bad cut ends the test instead of reporting every
            // cut after it.
            ASSERT_EQ(v, 0) << "cut at " << cut;
        }
        // Byte by byte.
        Bench b;
        b.d.pend(frame("FJ", bytes({1, 0})));
        EXPECT_EQ(b.feedAll(dcol::Pieces(c.stream, 1)), 0);
    }
    // A whole block longer than the buffer keeps its last bytes.
    Bench b;
    b.d.pend(frame("FJ", bytes({1, 0})));
    // The frame is the last nine bytes of the block, so it survives only if the scanner drops
    // bytes from the front.
    EXPECT_EQ(b.d.feed(QByteArray(5000, 'n') + good), 0);
}

// A single ACK or NAK answers only a command that is neither a module frame
// nor the table request.
TEST(ZorventReplies, AcknowledgementBytesAnswerOnlyBoardCommands)
{
    // A packet sent to the board, the kind of command that a lone ACK or NAK byte may settle.
    const QByteArray appFile = dcol::BuildDcolPacket(0x64, dcol::OutputsOffRecord(0), true);
    // The driver tells the commands apart by their bytes: a '$' at the start, a 'G' at byte 2 or a
    // 'B' at byte 3, counted from 0, rules the answer out, and so does a command of three bytes or
    // none. The frame beginning "&$" is given with its size because it holds zero bytes; its XOR
    // is 'V' ^ 'C' = 0x15, the same value as a NAK.
    struct Case
    {
        const char* name;
        QByteArray pending;
        char byte;
        int verdict;
    } cases[] = {
        {"ACK to a packet", appFile, 0x06, 0},
        {"NAK to a packet", appFile, 0x15, 1},
        {"ACK to a text command", "log versiona once\r\n", 0x06, 0},
        {"ACK while a module frame waits", frame("VC", {}), 0x06, -1},
        {"ACK while a frame beginning '&$' waits", QByteArray("&$VC\0\0\x15\r\n", 9), 0x06, -1},
        {"ACK after a command with G at byte 2", "xxGx\r\n", 0x06, -1},
        {"ACK after a command with B at byte 3", "xxxB\r\n", 0x06, -1},
        {"ACK after a command of 3 bytes", "ab\r", 0x06, -1},
        {"ACK with nothing waiting", {}, 0x06, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.d.pend(c.pending);
        EXPECT_EQ(b.d.feed(QByteArray(1, c.byte)), c.verdict);
    }
}

TEST(ZorventReplies, PacketsAnswerAndCarryTheBoardPort)
{
    Published seen;
    Bench b;
    // A reply's type is one above its command's: 0x4A is answered by 0x4B, and 0x06 below by 0x07.
    b.d.pend(dcol::BuildDcolPacket(0x4A, {}, false));
    EXPECT_EQ(b.d.feed(zorvent::packet(0x4B, bytes({1, 2, 3, 4, 5, 6, 4, 0}))), 0);
    // Taken over while the reply is handled; it raises no notice, as the next check shows.
    EXPECT_EQ(b.d.m_boardPort.load(), 3);
    EXPECT_EQ(seen.notices, 0);
    b.d.pend(dcol::BuildDcolPacket(0x06, {}, false));
    EXPECT_EQ(b.d.feed(zorvent::packet(0x07, "SN")), 0);
    // A packet with a wrong sum is no answer.
    QByteArray damaged = zorvent::packet(0x07, "SN");
    // The sum is the last byte but one, before the end byte. Adding 1 makes it wrong whatever it
    // was.
    damaged[damaged.size() - 2] = char(damaged[damaged.size() - 2] + 1);
    EXPECT_EQ(b.d.feed(damaged), -1);
}

// A module frame the controller wrote into the middle of a packet is taken
// out and handled; the packet is decoded when it then holds, else dropped.
TEST(ZorventReplies, ModuleFramesInsidePacketsAreTakenOut)
{
    // Angles are in radians and the time is in milliseconds of the week: 302400000 is three and a
    // half days.
    const QByteArray records = gsoft::positionTime(302400000, 1556, 9, 1, 7) + gsoft::position(0.8, 0.15, 410.0);
    // Transmission 3, page 0 of a last page 0: a report complete in one page.
    const QByteArray page = gsoft::page(3, 0, 0, records);
    const QByteArray ack = frame("FJ", {});
    // The inner frame must answer in both runs; only the publishing of the packet around it
    // depends on the packet's sum.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        Published seen;
        Bench b;
        b.d.pend(frame("FJ", bytes({1, 0})));
        QByteArray p = page;
        if (damaged)
            p[10] = char(p[10] ^ 1);
        // The inner frame stands after the twelfth byte, behind the byte damaged above, so the
        // packet's sum can hold only once the nine inserted bytes are gone. Pieces of five bytes
        // then cut the inner frame as well as the packet.
        const QByteArray stream = p.left(12) + ack + p.mid(12) + frame("FS", {});
        EXPECT_EQ(b.feedAll(dcol::Pieces(stream, 5)), 0);
        EXPECT_EQ(seen.positions.size(), damaged ? 0 : 1);
        if (!damaged) {
            EXPECT_NEAR(seen.positions[0].m_Geod.m_Lat, 0.8 / kRad, 1e-9);
        }
    }
}

// The three pages of one report; a page of another transmission drops it.
TEST(ZorventGsof, PagesJoinIntoOneReportOfOneTransmission)
{
    // The dilutions agree with each other: 0.9 and 1.2 squared add up to 2.25, the square of 1.5.
    const QByteArray records = gsoft::positionTime(302400000, 1556, 9, 1, 7) + gsoft::position(0.8, 0.15, 410.0) +
                               gsoft::record(9, gsoft::f32(1.5f) + gsoft::f32(0.9f) + gsoft::f32(1.2f) +
                                                    gsoft::f32(0.0f));
    // Pages of 20 bytes cut the 56 bytes of records into 20, 20 and 16. The cuts fall inside
    // records, so no page can be decoded by itself: the pages have to be joined first.
    const QList<QByteArray> report = gsoft::pages(5, records, 20);
    ASSERT_EQ(report.size(), 3);
    struct Case
    {
        const char* name;
        int foreignPage; // -1 none
        int positions;
    } cases[] = {{"whole", -1, 1}, {"foreign middle page", 1, 0}, {"foreign last page", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Published seen;
        Bench b;
        // A foreign page carries the same bytes, page number and last page as the one it replaces.
        // Only its transmission number differs, 9 instead of 5, so nothing else can be the reason
        // for the drop.
        QList<QByteArray> pages = report;
        if (c.foreignPage >= 0)
            pages[c.foreignPage] = gsoft::page(9, c.foreignPage, 2, records.mid(c.foreignPage * 20, 20));
        // Reports arrive unasked and give no verdict, whether they are published or dropped.
        EXPECT_EQ(b.feedAll(pages), -1);
        EXPECT_EQ(seen.positions.size(), c.positions);
        if (c.positions == 1) {
            EXPECT_NEAR(seen.positions[0].m_Geod.m_Lon, 0.15 / kRad, 1e-9);
            EXPECT_EQ(seen.positions[0].m_SolutionType, G2SolRtkFixed);
            EXPECT_NEAR(b.d.m_Working.m_Satellites.m_Pdop, 1.5, 1e-6);
        }
        // The next report comes through whatever came before.
        b.feedAll(gsoft::pages(6, records, 20));
        // One more than before in each row: what is left of a dropped report must not mix with
        // transmission 6.
        EXPECT_EQ(seen.positions.size(), c.positions + 1);
    }
}

TEST(ZorventNovatel, LogsFillDilutionsAndTheReferenceStation)
{
    Published seen;
    Bench b(0x80480001);
    // The log starts with the geometric, position and horizontal dilutions. The vertical one is
    // not among them and is worked out: the root of 2.5² - 1.5² = 6.25 - 2.25 is 2.0.
    EXPECT_EQ(b.d.feed(oemLog(174, leFloat(9.0f) + leFloat(2.5f) + leFloat(1.5f) + QByteArray(16, '\0'))), -1);
    const G2DataSatelliteList& s = b.d.m_Working.m_Satellites;
    EXPECT_NEAR(s.m_Pdop, 2.5, 1e-6);
    EXPECT_NEAR(s.m_Vdop, 2.0, 1e-6);
    EXPECT_EQ(seen.positions.size(), 1);
    // A dilution of 10000 means there is none. Both values go to zero, the horizontal one too,
    // although the log gives 1.5 for it.
    EXPECT_EQ(b.d.feed(oemLog(174, leFloat(9.0f) + leFloat(10000.0f) + leFloat(1.5f) + QByteArray(16, '\0'))), -1);
    EXPECT_EQ(s.m_Pdop, 0.0);
    EXPECT_EQ(s.m_Hdop, 0.0);

    // Builds a reference station log with a chosen health and correction type. "BASE0042" fills
    // its eight bytes with no zero behind it, so the reader must stop at the width of the field,
    // or the antenna's name would run into the station's.
    const auto station = [](std::uint32_t health, std::uint32_t type) {
        QByteArray body(80, '\0');
        H::WriteDouble(body, 0, 51.5, ByteOrder::Little);
        H::WriteDouble(body, 8, -114.25, ByteOrder::Little);
        H::WriteDouble(body, 16, 1060.5, ByteOrder::Little);
        H::WriteUInt32(body, 32, health, ByteOrder::Little);
        H::WriteUInt32(body, 36, type, ByteOrder::Little);
        body.replace(40, 8, "BASE0042");
        body.replace(48, 9, "ZV-GR25 x");
        return oemLog(1325, body);
    };
    const G2DataCorrection& c = b.d.m_Working.m_Correction;
    // Health 0 is a healthy station. Type 4 names the format RTCM3, while type 9 below gives "No
    // Data".
    EXPECT_EQ(b.d.feed(station(0, 4)), -1);
    EXPECT_EQ(c.m_Format, u"RTCM3");
    EXPECT_EQ(c.m_StationId, u"BASE0042");
    EXPECT_EQ(c.m_RefAntenna, u"ZV-GR25 x");
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lon, -114.25);
    EXPECT_EQ(b.d.feed(station(0, 9)), -1);
    EXPECT_EQ(c.m_Format, u"No Data");
    // An unhealthy station clears what was known of it.
    EXPECT_EQ(b.d.feed(station(1, 4)), -1);
    EXPECT_TRUE(c.m_StationId.isEmpty());
    EXPECT_EQ(c.m_RefPos.m_Lat, 0.0);
    // A damaged log changes nothing.
    QByteArray bad = oemLog(174, leFloat(9.0f) + leFloat(3.5f) + leFloat(1.5f) + QByteArray(16, '\0'));
    // Byte 30 lies in the body, two bytes past the 28-byte header, so the CRC no longer fits. A
    // log taken in all the same would have set the position dilution to 3.5.
    bad[30] = char(bad[30] ^ 1);
    EXPECT_EQ(b.d.feed(bad), -1);
    EXPECT_EQ(s.m_Pdop, 0.0);
}

// The recorded OEMV log with module frames written into its logs and "<OK"
// lines between them: every log is recovered, and the positions are those
// of the ComNav driver reading the log as recorded.
TEST(ZorventNovatel, RecordedLogWithFramesInsideGivesTheComNavPositions)
{
    const QByteArray file = recording();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    QList<G2DataPosGeod> expected;
    {
        // The inner block ends this Published before the second one is made, so the callback is
        // put back and the two drivers' positions stay in separate lists.
        Published pub;
        CGPSConfig config;
        oem::ParserOf<G2ComNav> comnav(&config);
        for (qsizetype at = 0; at < file.size(); at += 4096) {
            const QByteArray chunk = file.mid(at, 4096);
            int v = 2;
            comnav.ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        }
        for (const G2DataPosition& p : pub.positions)
            expected.append(p.m_Geod);
    }
    const QList<QByteArray> logs = qvtest::NovatelFramesOf(file);
    // Guards against an empty comparison: two drivers that both read nothing would agree.
    ASSERT_GT(expected.size(), 40);

    // A fixed seed, so that a failure comes back with the same insertions and cuts when the same
    // standard library is used.
    std::mt19937 random(195);
    QByteArray stream;
    int inserted = 0;
    for (int i = 0; i < logs.size(); ++i) {
        QByteArray log = logs[i];
        if (i % 2 == 0) {
            // Anywhere behind the sync bytes, the header included.
            const int at = std::uniform_int_distribution<int>(3, int(log.size()) - 1)(random);
            log.insert(at, frame(i % 4 == 0 ? "FJ" : "GS", {}));
            ++inserted;
        }
        stream += log;
        // Lines go between logs only, behind every third one.
        if (i % 3 == 0)
            stream += "<OK\r\n";
    }
    // Room for what a damaged-looking length may still wait for.
    stream += QByteArray(G2Zorvent::kBufferSize, '\0');
    Published pub;
    Bench b(0x80480001);
    // The "<OK" lines answer this request and are counted below; the FJ and GS frames do not
    // belong to it.
    b.d.pend("log bestposb ontime 1.0\r\n");
    int accepted = 0, refused = 0;
    for (qsizetype at = 0; at < stream.size();) {
        // The last chunk may ask for more than is left; mid() then returns what there is, and the
        // loop ends.
        const qsizetype n = std::uniform_int_distribution<int>(1, 700)(random);
        const int v = b.d.feed(stream.mid(at, n));
        accepted += v == 0 ? 1 : 0;
        refused += v == 1 ? 1 : 0;
        at += n;
    }
    EXPECT_EQ(refused, 0);
    // A low bound on purpose: one feed gives one verdict, so several "<OK" lines in a chunk count
    // once.
    EXPECT_GT(accepted, inserted / 4);
    // BESTPOS and PSRDOP both publish with a position, the ComNav driver
    // only BESTPOS: compared as the runs of positions they published.
    const auto runs = [](const QList<G2DataPosGeod>& all) {
        QList<G2DataPosGeod> out;
        for (const G2DataPosGeod& g : all) {
            if (out.isEmpty() && g.m_Lat == 0 && g.m_Lon == 0 && g.m_Height == 0)
                continue;
            if (out.isEmpty() || out.last().m_Lat != g.m_Lat || out.last().m_Lon != g.m_Lon ||
                out.last().m_Height != g.m_Height)
                out.append(g);
        }
        return out;
    };
    QList<G2DataPosGeod> mine;
    for (const G2DataPosition& p : pub.positions)
        mine.append(p.m_Geod);
    const QList<G2DataPosGeod> got = runs(mine), want = runs(expected);
    ASSERT_GT(want.size(), 10);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].m_Lat, want[i].m_Lat) << i;
        EXPECT_DOUBLE_EQ(got[i].m_Lon, want[i].m_Lon) << i;
        EXPECT_DOUBLE_EQ(got[i].m_Height, want[i].m_Height) << i;
    }
}

namespace {

// Everything happens in the constructor. ok becomes true only at its very end, so a missing tool,
// a failed write or a short image leaves it false and the test is skipped. The image is held in
// memory; the files vanish with the temporary directory.
struct FatImage
{
    QTemporaryDir dir;
    QByteArray image;
    QString listing;
    bool ok = false;

    // Files of the given names, sizes and modification times on a fresh
    // floppy image, and mdir's listing of it.
    FatImage(const QList<std::tuple<QString, int, QDateTime>>& files)
    {
        const QString img = dir.filePath(QStringLiteral("log.img"));
        if (QProcess::execute(QStringLiteral("mformat"),
                              {QStringLiteral("-C"), QStringLiteral("-f"), QStringLiteral("1440"), QStringLiteral("-v"),
                               QStringLiteral("ZLOG"), QStringLiteral("-i"), img, QStringLiteral("::")}) != 0)
            return;
        // -m makes mcopy keep the modification times set below; without it the entries would carry
        // the time of the copy.
        QStringList args = {QStringLiteral("-m"), QStringLiteral("-i"), img};
        for (const auto& [name, size, time] : files) {
            const QString path = dir.filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return;
            f.write(QByteArray(size, 'd'));
            f.close();
            // Set once the bytes are written; mcopy takes the entry's
            // creation time from the access time.
            if (!f.open(QIODevice::ReadOnly) || !f.setFileTime(time, QFileDevice::FileModificationTime) ||
                !f.setFileTime(time, QFileDevice::FileAccessTime))
                return;
            f.close();
            args << path;
        }
        args << QStringLiteral("::");
        if (QProcess::execute(QStringLiteral("mcopy"), args) != 0)
            return;
        QProcess mdir;
        // Started by hand and not with execute(), as its output is needed.
        mdir.start(QStringLiteral("mdir"), {QStringLiteral("-i"), img, QStringLiteral("::")});
        if (!mdir.waitForFinished(20000) || mdir.exitCode() != 0)
            return;
        listing = QString::fromLocal8Bit(mdir.readAllStandardOutput());
        QFile f(img);
        if (!f.open(QIODevice::ReadOnly))
            return;
        image = f.readAll();
        // Forty sectors reach past the root directory of such a floppy: 1 reserved + 2 x 9 for the
        // tables + 14 for 224 entries of 32 bytes make 33.
        ok = image.size() >= 512 * 40;
    }
    // The root directory's entries, from the boot sector's layout.
    QByteArray root() const
    {
        // The root directory follows the reserved sectors and all copies of the allocation table.
        // On a usual 1440 KB floppy that is (1 + 2 x 9) x 512 = byte 9728.
        const int sector = H::ReadUInt16(image, 11, ByteOrder::Little);
        const int reserved = H::ReadUInt16(image, 14, ByteOrder::Little);
        const int fats = static_cast<unsigned char>(image[16]);
        const int entries = H::ReadUInt16(image, 17, ByteOrder::Little);
        const int perFat = H::ReadUInt16(image, 22, ByteOrder::Little);
        return image.mid(qsizetype(reserved + fats * perFat) * sector, qsizetype(entries) * 32);
    }
};

// mdir's lines: name, extension, size, date, time.
struct Listed
{
    QString name;
    qint64 size;
    QString date, time;
};

QList<Listed> parseListing(const QString& text)
{
    QList<Listed> out;
    // The date and time are required, so mdir's heading and totals do not match. The extension is
    // optional, and a name without one gets no dot.
    static const QRegularExpression line(
        QStringLiteral("^(\\S+)\\s+(\\S{1,3})?\\s+(\\d+) (\\d{4}-\\d{2}-\\d{2})\\s+(\\d{1,2}:\\d{2})"));
    for (const QString& l : text.split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            out.append({m.captured(1) + (m.captured(2).isEmpty() ? QString() : u'.' + m.captured(2)),
                        m.captured(3).toLongLong(), m.captured(4), m.captured(5)});
    }
    return out;
}

} // namespace

// "FM" pages cut from a FAT image that mtools wrote: the file list is mdir's
// listing, seconds and sizes included.
TEST(ZorventFiles, DirectoryPagesOfAFatImageGiveMdirsListing)
{
    QList<std::tuple<QString, int, QDateTime>> files;
    // Each file is 3662 seconds, or 1:01:02, later than the one before. Hours, minutes and seconds
    // all change, the seconds stay even, and the eleventh file falls on 00:34:06 of the next day,
    // so the date changes too.
    const QDateTime first(QDate(2024, 3, 9), QTime(14, 23, 46));
    for (int i = 0; i < 11; ++i)
        files.append({QStringLiteral("RAW%1.DAT").arg(i, 3, 10, QLatin1Char('0')), 1000 + i * 9876,
                      first.addSecs(qint64(i) * 3662)});
    files.append({QStringLiteral("NOTE.TXT"), 3, QDateTime(QDate(2025, 7, 1), QTime(8, 0, 0))});
    FatImage fat(files);
    if (!fat.ok)
        GTEST_SKIP() << "mtools (mformat, mcopy, mdir) did not run";
    const QList<Listed> listed = parseListing(fat.listing);
    ASSERT_EQ(listed.size(), files.size()) << fat.listing.toStdString();
    const QByteArray root = fat.root();

    Bench b;
    // As ReadFileList asks: eight entries from index 0, 8, 16 ... until one
    // page is refused.
    int pages = 0;
    // The limit of 64 only keeps a driver that never refuses a page from looping for good.
    for (int index = 0; index < 64; index += 8) {
        b.d.pend(frame("FM", bytes({8, index, 0})));
        // Counted before the reply is judged, so the refused page is included. The label and
        // twelve files are 13 entries: eight in the first page, five in the second, none in the
        // third.
        ++pages;
        if (b.d.feed(frame("FM", root.mid(index * 32, 8 * 32))) != 0)
            break;
    }
    EXPECT_EQ(pages, 3) << "two pages of files (the label is no file), then an empty one";
    const G2DataFileList& list = b.d.m_FileList;
    ASSERT_EQ(list.GetFileCount(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i].name.toStdString());
        const G2DataFile* f = list.GetFile(i);
        EXPECT_EQ(f->m_Name, listed[i].name);
        // Sizes are kept in whole kilobytes, rounded to the nearest: 10876 bytes are 10.62 and
        // become 11, and the 3 bytes of NOTE.TXT become 0.
        EXPECT_EQ(f->m_Size, int(std::lround(double(listed[i].size) / 1024.0)));
        const G2DateTime& t = f->m_DateTime;
        const int year = t.GetYear(), month = t.GetMonth(), day = t.GetDay(), hour = t.GetHour(),
                  minute = t.GetMinute(), second = t.GetSecond();
        EXPECT_EQ(QString::asprintf("%04d-%02d-%02d", year, month, day), listed[i].date);
        EXPECT_EQ(QString::asprintf("%d:%02d", hour, minute), listed[i].time.trimmed());
        // FAT keeps two-second steps; the times set were on even seconds.
        const QDateTime set = std::get<2>(files[i]);
        EXPECT_EQ(second, set.time().second());
    }

    // A page repeating a listed name ends the listing, the new names before
    // it kept; a page of half an entry lists nothing.
    const QByteArray newEntry = QByteArray("NEW     DAT") + QByteArray(21, '\0');
    // Asking from index 0 again does not clear the list: the counts below go on from the twelve
    // files already there.
    b.d.pend(frame("FM", bytes({8, 0, 0})));
    // Entry 0 of the root is the label, so the 32 bytes at 32 are the first file, already listed.
    // The new name before it is kept, and reading stops there with verdict 1.
    EXPECT_EQ(b.d.feed(frame("FM", newEntry + root.mid(32, 32) + newEntry)), 1);
    EXPECT_EQ(list.GetFileCount(), listed.size() + 1);
    // Sixteen bytes of a 32-byte entry. No new pend is needed, since the command stays in place
    // after it has been answered.
    EXPECT_EQ(b.d.feed(frame("FM", root.mid(32 * 13, 16))), 1);
    // Whole entries only: the half entry after one is not read.
    EXPECT_EQ(b.d.feed(frame("FM", QByteArray("LAST    DAT") + QByteArray(21, '\0') + root.mid(32, 16))), 0);
    // Had the half entry been read, its name would have been a repeat and the verdict 1.
    EXPECT_EQ(list.GetFileCount(), listed.size() + 2);
}

// Noise with pieces of every frame kind in it, cut at random: nothing is
// read past the buffer, and a frame after the noise still answers.
TEST(ZorventReplies, NoiseAndFragmentsNeverHoldUpTheFrameAfterThem)
{
    // Whole frames and bare beginnings. The "$$GC" head declares 255 bytes that do not follow. The
    // log head stops after the low byte of its length, so the noise behind it supplies the high
    // byte and with it how much the scanner waits for.
    const QList<QByteArray> pieces = {frame("VC", QByteArray(50, '\x11')),
                                      frame("FM", QByteArray(64, 'F')),
                                      QByteArray("$$GC") + hex("ff00"),
                                      QByteArray("\xAA\x44\x12\x1c", 4) + hex("2a00000040"),
                                      zorvent::packet(0x40, hex("010002") + QByteArray(30, 'g')),
                                      QByteArray("#VERSIONA,"),
                                      QByteArray("STR;"),
                                      QByteArray(1, '\x06')};
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // Seeded by the run's number and used without a distribution, so the noise of a failing
        // seed is the same everywhere.
        std::mt19937 random(seed);
        QByteArray noise;
        while (noise.size() < 3000) {
            if (random() % 3 == 0) {
                QByteArray p = pieces[random() % pieces.size()];
                // Keeps anything from no bytes to the whole piece, so frames break off at every
                // possible place.
                p.truncate(qsizetype(random() % (p.size() + 1)));
                noise += p;
            } else {
                noise += char(random() & 0xFF);
            }
        }
        // Odd and even seeds use different models, so both kinds of receiver meet the noise.
        Bench b(seed % 2 ? 0x80480001 : 0x80000008);
        b.d.pend(frame("MH", bytes({1})));
        for (qsizetype at = 0; at < noise.size();) {
            const qsizetype n = 1 + qsizetype(random() % 400);
            // The verdict is not checked here; only the greeting after the noise is.
            b.d.feed(noise.mid(at, n));
            at += n;
        }
        // Whatever the noise left waiting is pushed out: a log head in it
        // may declare up to 16 KB still to come.
        for (int i = 0; i < 10; ++i)
            b.d.feed(QByteArray(G2Zorvent::kBufferSize, '\0'));
        EXPECT_EQ(b.d.feed(frame("MH", {})), 0);
    }
}
