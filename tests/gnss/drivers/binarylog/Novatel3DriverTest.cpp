// The older NovAtel driver: its sentence parser on tables of polled
// sentences, the port prompts of a real OEM3 recording, and the commands of
// each operation against a prompt-answering receiver on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "NovatelTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/binarylog/G2Novatel3.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace {

using Old = oem::ParserOf<G2Novatel3>;
using Lines = QList<QByteArray>;
using oem::prtka;

// The constructor puts a callback holding this into the global services and the destructor takes
// it out, so the object has to outlive the feeding it counts. There is one slot: of two objects
// alive together, the second replaces the first, and whichever dies first clears the callback for
// both.
struct Epochs
{
    int count = 0;
    Epochs()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data&, int mode, int) {
            // Publications arrive with a mode, and those with mode 1 count as a new epoch; others
            // pass without moving the counter.
            count += mode == 1 ? 1 : 0;
        };
    }
    ~Epochs() { driverServices().onPositionPublished = nullptr; }
};

} // namespace

TEST(DriverNovatel3, PositionSentenceSolutionTable)
{
    struct Case
    {
        const char* sats;
        const char* status;
        const char* ambiguity;
        const char* kind;
        int solution;
    };
    // The rows isolate one input at a time. With kind "4" the ambiguity decides: "0" and "1" give
    // fixed, "2" gives float. Row {"3", "0", "1", "4"} differs from the first row in its
    // satellites alone and gives none, and so does status "1" with 8 satellites. The other kinds
    // are read with ambiguity "0", and an unlisted kind such as "7" gives none.
    const Case cases[] = {
        {"8", "0", "1", "4", G2SolRtkFixed},   {"8", "0", "0", "4", G2SolRtkFixed},
        {"8", "0", "2", "4", G2SolRtkFloat},   {"3", "0", "1", "4", G2SolNone},
        {"8", "1", "1", "4", G2SolNone},       {"8", "0", "0", "1", G2SolAutonomous},
        {"8", "0", "0", "2", G2SolDifferential}, {"8", "0", "0", "3", G2SolRtkFloat},
        {"8", "0", "0", "5", G2SolType64},     {"8", "0", "0", "7", G2SolNone},
        // Without the kind, or without the status, the last type stays.
        {"8", "0", "", "", G2SolRtkFixed},     {"2", "", "1", "1", G2SolRtkFixed},
    };
    CGPSConfig config;
    config.WorkingProfile.Antenna.Height = 1.5;
    // The expected height uses the value the config returns rather than the 1.5 itself, so the
    // test does not assume that the two are equal.
    const double antenna = config.GetAntennaHeight(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sats) + " " + c.status + " " + c.ambiguity + " " + c.kind);
        Epochs epochs;
        Old d(&config);
        // Preset so that a type left alone can be told from one that was set. The last row has 2
        // satellites and kind "1", which would read as none or autonomous if it were evaluated;
        // fixed can come out only because the old value was kept.
        d.m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
        // The parser takes a sentence only while the poll that asks for it is pending, so the poll
        // is entered first.
        d.pend("log prtka,once\r\n");
        EXPECT_EQ(d.feed(prtka(c.sats, c.status, c.ambiguity, c.kind)), 0);
        EXPECT_EQ(epochs.count, 1);
        const G2Data got = d.published();
        const G2DataPosition& p = got.m_Position;
        EXPECT_EQ(p.m_SolutionType, c.solution);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Lat, 51.11635910984);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Lon, -114.03833105168);
        // The sentence gives the height of the antenna. The published height is lower by the
        // antenna height, which is published separately beside it.
        EXPECT_DOUBLE_EQ(p.m_Geod.m_Height, 1063.842 - antenna);
        EXPECT_DOUBLE_EQ(p.m_AntennaHeight, antenna);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLat, 0.012);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLon, 0.009);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 0.021);
        EXPECT_DOUBLE_EQ(got.m_Correction.m_Age, 2.5);
        EXPECT_EQ(got.m_Correction.m_StationId, "117");
        EXPECT_EQ(got.m_Satellites.m_SatsUsed, QByteArray(c.sats).toInt());
    }
}

TEST(DriverNovatel3, SentencesAreReadOnlyAsTheAnswerOfAPoll)
{
    struct Case
    {
        const char* name;
        QByteArray pending;
        QByteArray line;
        int verdict; // -1: not handled
    };
    const QByteArray good = prtka("8", "0", "1", "4");
    QByteArray badSum = good;
    // The last character of the sentence is a checksum digit. A '0' becomes '1' and anything else
    // becomes '0', so the digit is sure to differ whatever the right checksum is.
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    // The field counts in the row names include the sentence name and the checksum: the short
    // PRTKA row has 19 comma-separated parts and the SPHA row 8, which makes 20 and 9. Both have a
    // matching poll waiting, so it is the count that turns them away.
    const Case cases[] = {
        {"answer of its poll", "log prtka,once\r\n", good, 0},
        {"answer behind a port prefix", "log prtka,once\r\n", "[COM1]" + good + "\r\n", 0},
        {"no poll waits", "", good, -1},
        {"a plain command waits", "ecutoff 10\r\n", good, -1},
        {"20 fields", "log prtka,once\r\n", oem::nmea("$PRTKA,1,2,3,8,5,6,51.1,-114.0,1063.8,10,11,12,13,14,0,1,4,18"),
         -1},
        {"checksum wrong", "log prtka,once\r\n", badSum, -1},
        {"speed of 9 fields", "log spha,once\r\n", oem::nmea("$SPHA,1530,345600.00,1.25,271.5,0.1,0,9"), -1},
    };
    for (const Case& c : cases) {
        Epochs epochs;
        Old d;
        if (!c.pending.isEmpty())
            d.pend(c.pending);
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.name;
        // A sentence that is turned away must leave no trace: an epoch is expected exactly where
        // the verdict is 0.
        EXPECT_EQ(epochs.count, c.verdict == 0 ? 1 : 0) << c.name;
    }
}

TEST(DriverNovatel3, OtherPolledSentences)
{
    struct Case
    {
        const char* name;
        QByteArray pending;
        QByteArray line;
        // Each row looks at the working record, the hardware record or both, as a sentence fills
        // one or the other; the unused parameter stays unnamed.
        std::function<bool(const G2Data&, const G2DataHardware&)> check;
    };
    const Case cases[] = {
        {"speed and course", "log spha,once", oem::nmea("$SPHA,1530,345600.00,1.25,271.5,0.1,0"),
         [](const G2Data& g, const G2DataHardware&) {
             return g.m_Position.m_Speed == 1.25 && g.m_Position.m_Course == 271.5;
         }},
        {"baseline", "log rtkoa,once",
         oem::nmea("$RTKOA,1530,345600.00,3,4,5,6,7,8,9,10,1,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,3.0,4.0,12.0,23,24,25,"
                   "26,27,28,29"),
         [](const G2Data& g, const G2DataHardware&) {
             // The last three of the values 3.0, 4.0, 12.0 are the baseline vector, and the nine
             // before them, from 1 to 0.8, its matrix. The length is derived, not read: the square
             // root of 9 + 16 + 144 = 169 is 13.
             const G2DataPosition& p = g.m_Position;
             return p.m_Baseline[0] == 3.0 && p.m_Baseline[2] == 12.0 && p.m_BaselineMatrix[0] == 1 &&
                    p.m_BaselineMatrix[8] == 0.8 && g.m_Correction.m_BaselineLength == 13.0;
         }},
        {"battery", "battery", oem::nmea("$BATA,A,12340,11870"),
         [](const G2Data&, const G2DataHardware& h) {
             // The raw values are thousandths of a volt, rounded to one decimal for display: 12340
             // becomes "12.3V" and 11870 becomes "11.9V", not "11.8V". Status A gives power state
             // 0.
             return h.m_Battery[0] == "12.3V" && h.m_Battery[1] == "11.9V" && h.m_PowerState == 0;
         }},
        {"battery warning", "battery", oem::nmea("$BATA,W,,"),
         [](const G2Data&, const G2DataHardware& h) { return h.m_Battery[0].isEmpty() && h.m_PowerState == 1; }},
        {"serial number", "pversion", oem::nmea("$PSNA,1,2,CGL98120015"),
         [](const G2Data&, const G2DataHardware& h) { return h.m_Info[0] == "CGL98120015"; }},
        {"version after SW", "log vera,once", oem::nmea("$VERA,1530,345600.00,OEM3 SW 4.52"),
         [](const G2Data&, const G2DataHardware& h) { return h.m_Info[1] == "4.52"; }},
        {"version without SW", "log vera,once", oem::nmea("$VERA,1530,345600.00,V4.45S2"),
         [](const G2Data&, const G2DataHardware& h) { return h.m_Info[1] == ".45S2"; }},
        {"card version", "pversion", oem::nmea("$PDCVERA,PDC 2.31,b,c,d"),
         [](const G2Data&, const G2DataHardware& h) { return h.m_Info[2] == "PDC 2.31"; }},
        {"date with one-digit day and month", "log gpzda,once", oem::nmea("$GPZDA,123456.00,5,3,2009,00,00"),
         [](const G2Data& g, const G2DataHardware&) {
             // The stored time runs ahead of the sentence's UTC by the leap seconds, so they are
             // taken off before comparing with 12:34:56. The fields 5,3,2009 are day, month, year;
             // without their leading zeros they still have to give 5 March.
             const G2DateTime t = g.m_Position.GetTime().AddSeconds(-G2::GetLeapSecondValue());
             return g.m_Position.m_TimeBase == 2 && t.GetYear() == 2009 && t.GetMonth() == 3 && t.GetDay() == 5 &&
                    t.GetHour() == 12 && t.GetMinute() == 34 && t.GetSecond() == 56;
         }},
        {"satellites used", "log gpgsa,once", oem::nmea("$GPGSA,A,3,05,12,29,,,,,,,,,,2.0,1.2,1.6"),
         [](const G2Data& g, const G2DataHardware&) {
             // Three of the twelve satellite slots are filled, and the count comes from these. The
             // HDOP is the middle one of the three closing values, 1.2.
             return g.m_Satellites.m_SatsUsed == 3 && g.m_Satellites.m_Hdop == 1.2;
         }},
    };
    for (const Case& c : cases) {
        Old d;
        // A fixed solution keeps its baseline length when published.
        d.m_Working.m_Position.m_SolutionType = G2SolRtkFixed;
        // The rows leave out the line ending, which belongs to a pending command, so it is added
        // here.
        d.pend(c.pending + "\r\n");
        EXPECT_EQ(d.feed(c.line), 0) << c.name;
        // Speed, baseline, date: published without a new epoch, so the
        // working record is what tells.
        EXPECT_TRUE(c.check(d.m_Working, d.m_Hardware)) << c.name;
    }
}

TEST(DriverNovatel3, ReferencePositionAndDecodeStatus)
{
    CGPSPosition position;
    // The driver gets its coordinate converter through this hook. The test hands it its own
    // object, so that the expected values below come from the very same conversion.
    driverServices().positionService = [&position] { return &position; };
    Old d;
    d.pend("log rpsa,once\r\n");
    EXPECT_EQ(d.feed(oem::nmea("$RPSA,1530,345600.00,-1634531.5,-3664618.0,4942674.2,\"117\"")), 0);
    double lat = 0, lon = 0, h = 0;
    // The sentence carries earth-centred X, Y, Z, while the record holds latitude, longitude and
    // height. The expected values are computed instead of written out, which keeps the test on the
    // driver's handling and not on the accuracy of the conversion.
    ASSERT_EQ(position.XyzToLlh(-1634531.5, -3664618.0, 4942674.2, &lat, &lon, &h), 1);
    G2DataCorrection c = d.published().m_Correction;
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lat, lat);
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Lon, lon);
    EXPECT_DOUBLE_EQ(c.m_RefPos.m_Height, h);
    // All zero: the receiver has no reference station, it is not at the
    // centre of the earth.
    EXPECT_EQ(d.feed(oem::nmea("$RPSA,1530,345601.00,0,0.000,0.0,\"117\"")), 0);
    // The zeros were sent as 0, 0.000 and 0.0, so the test for "no station" has to compare
    // numbers, not text. The record is fetched again because c is a copy; the zeros must also
    // replace the position stored just before.
    c = d.published().m_Correction;
    EXPECT_EQ(c.m_RefPos.m_Lat, 0.0);
    EXPECT_EQ(c.m_RefPos.m_Height, 0.0);
    driverServices().positionService = nullptr;

    struct Step
    {
        int rtcm, cmr;
        const char* format;
        int count;
    };
    // Field 23 moving means RTCM; standing still, field 29 counts CMR.
    const Step steps[] = {{10, 3, "RTCM", 10}, {10, 5, "CMR", 5}, {12, 5, "RTCM", 12}, {12, 9, "CMR", 9},
                          {12, 9, "CMR", 9}};
    // Entered once for the whole loop: taking a sentence does not use up the pending poll here, so
    // each step's line is accepted as its answer. The second RPSA line above relies on the same.
    d.pend("log cdsa,once\r\n");
    // The order of the steps matters, since each is judged against the field 23 of the one before.
    // 10 after nothing is a move, so RTCM wins although field 29 also changed; 10 again gives CMR
    // with 5; 12 is a move and gives RTCM with 12; 12 again gives CMR with 9. The repeated last
    // step shows that CMR stays even when neither field moves.
    for (const Step& s : steps) {
        QByteArray line = "$CDSA";
        // Fields are numbered from 1 with the sentence name as the first, so the loop starts at 2
        // and the line ends up with 30 fields. All but the two counters are 0.
        for (int f = 2; f <= 30; ++f)
            line += "," + QByteArray::number(f == 23 ? s.rtcm : f == 29 ? s.cmr : 0);
        EXPECT_EQ(d.feed(oem::nmea(line)), 0) << s.rtcm << " " << s.cmr;
        c = d.published().m_Correction;
        EXPECT_EQ(c.m_Format, s.format) << s.rtcm << " " << s.cmr;
        EXPECT_EQ(c.m_Received, s.count) << s.rtcm << " " << s.cmr;
    }
    EXPECT_EQ(d.feed(oem::nmea("$CDSA,1,2,3")), -1); // without its fields
}

TEST(DriverNovatel3, PromptsNameThePortAndAnswerPlainCommands)
{
    // The verdict and the port are separate results: a prompt can name the port and still be
    // reported as not handled, as the rows with -1 and "com1" or "com2" show.
    struct Case
    {
        const char* name;
        QByteArray pending;
        QByteArray line;
        int verdict;
        const char* port;
    };
    const Case cases[] = {
        {"prompt after a command", "ecutoff 10\r\n", "Com1>", 0, "com1"},
        {"upper case", "ecutoff 10\r\n", "COM2>\r\n", 0, "com2"},
        {"behind binary bytes", "datum wgs84\r\n", "F4.X?Com2>", 0, "com2"},
        // Nothing to release: the prompt after a poll's sentence must not
        // release the command sent next.
        {"no command waits", "", "com1>", -1, "com1"},
        {"a poll waits for its sentence", "log prtka,once\r\n", "Com2>", -1, "com2"},
        {"not a prompt", "ecutoff 10\r\n", "Com3>", -1, ""},
        {"other text", "ecutoff 10\r\n", "Invalid command", -1, ""},
    };
    for (const Case& c : cases) {
        Old d;
        if (!c.pending.isEmpty())
            d.pend(c.pending);
        EXPECT_EQ(d.feed(c.line), c.verdict) << c.name;
        // The name is kept in lower case however the receiver wrote it, and stays empty until a
        // prompt of port 1 or 2 has come: "Com3>" does not count as one.
        EXPECT_EQ(d.ControllerPort(), QString::fromLatin1(c.port)) << c.name;
    }
}

namespace {

// The port number under which the driver opens the pseudo-terminal. Oem3Bench ties it to the
// receiver's device name and unties it when it is destroyed.
constexpr int kPort = 49;

// Every frame the reader hands the parser, with what it made of it.
class Watched : public Old
{
public:
    using Old::Old;
    // Shutdown has to run here and not be left to a base destructor: by then the mutex and the
    // lists below would be gone, while a frame coming in through ProcessReceivedData would still
    // use them.
    ~Watched() override { Shutdown(); }
    // Records the wait and returns at once, so tests of radio set-up can check the lengths without
    // spending the seconds.
    void Pause(int ms) override
    {
        std::lock_guard<std::mutex> g(lock);
        pauses.append(ms);
    }
    // The driver's own parser runs first and without the lock; only the recording is guarded. The
    // port is read after parsing, so ports[i] is the state once frame i has been taken in. The
    // result goes back unchanged, so watching does not alter how commands are released.
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const int r = G2Novatel3::ProcessReceivedData(frame, length, verdict);
        {
            std::lock_guard<std::mutex> g(lock);
            frames.append(QByteArray(frame, length));
            handled.append(r);
            ports.append(ControllerPort());
        }
        // Notified after the lock is released, so the woken waiter can take it straight away.
        seen.notify_all();
        return r;
    }
    // Waits until the parser has reported the given port name.
    bool waitForPort(const QString& port)
    {
        // The condition is tested before the first wait, so a port reported before the call also
        // counts. Only the latest entry is looked at. After 20 seconds without it the result is
        // false.
        std::unique_lock<std::mutex> g(lock);
        return seen.wait_for(g, std::chrono::seconds(20), [&] { return !ports.isEmpty() && ports.last() == port; });
    }
    // Guards the four lists below, which the parser callback fills while the test reads them.
    // Tests that read them directly take it too.
    std::mutex lock;
    std::condition_variable seen;
    QList<QByteArray> frames;
    QList<int> handled;
    QStringList ports;
    QList<int> pauses;
};

// An OEM3 receiver: a prompt after every command, the canned sentence of a
// poll before it; commands in `silent` get no answer at all.
struct Oem3Bench
{
    QMap<QByteArray, QByteArray> sentences; // poll or command -> its sentence
    QList<QByteArray> silent;
    const char* prompt = "Com2>";
    // The drivers get a pointer to this config, so a bench is declared before its driver and
    // outlives it. A change made here later also reaches a driver that is already open.
    CGPSConfig config;
    ScriptedReceiver rx;

    Oem3Bench()
    {
        sentences = {
            {"log vera,once", oem::nmea("$VERA,1530,345600.00,OEM3 SW 4.52")},
            {"battery", oem::nmea("$BATA,A,12340,11870")},
            {"pversion", oem::nmea("$PSNA,1,2,CGL98120015")},
            {"log gpgsa,once", oem::nmea("$GPGSA,A,3,05,12,29,,,,,,,,,,2.0,1.2,1.6")},
            {"log gpgsv,once", oem::nmea("$GPGSV,1,1,02,05,40,100,45,12,30,200,40")},
            {"log gpzda,once", oem::nmea("$GPZDA,123456.00,10,04,2009,00,00")},
            {"log spha,once", oem::nmea("$SPHA,1530,345600.00,1.25,271.5,0.1,0")},
            {"log rtkoa,once",
             oem::nmea("$RTKOA,1530,345600.00,3,4,5,6,7,8,9,10,1,0,0,0,1,0,0,0,1,3.0,4.0,12.0,23,24,25,26,27,28,29")},
            {"log prtka,once", prtka("9", "0", "1", "4")},
        };
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        // One of the model numbers for which the factory picks G2Novatel3; the test through the
        // manager depends on that.
        p.Model = 0x800002;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        // Counted from 0: 1 is the port the commands call com2. With the settings below it gives
        // the line "com2 9600,n,8,1,n,off,on".
        p.Correction.Port.Port = 1;
        p.Correction.Port.Baud = 9600;
        p.Correction.Port.DataBits = 8;
        p.Correction.Port.StopBits = 1;
        p.Correction.Port.Parity = 0;
        p.Correction.Port.Flow = 0;
        // Set in the tolerance entry that is currently selected, as that is where the mask is read
        // from. It comes back as "ecutoff 15" and "rtkmode elev_mask 15".
        p.Tolerance[p.Selected_Tolerance].SVElevation = 15;
        // The line is looked up without its ending. "log vera,once" gets its sentence, a line
        // break and then "Com2>", while "ecutoff 15" has no sentence and gets the prompt alone.
        // The sentence must come first, because a prompt does not answer a poll. An entry in
        // silent wins over a sentence for the same command.
        rx.answerOthers([this](const QByteArray& line) {
            if (silent.contains(line))
                return QByteArray();
            const QByteArray s = sentences.value(line);
            return (s.isEmpty() ? QByteArray() : s + "\r\n") + prompt;
        });
    }
    ~Oem3Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Novatel3& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        // Sentences and prompts are lines of text. The port is opened directly here and not by the
        // manager, so the framing has to be chosen here as well.
        d.Port().SetFrameMode(Framing::TextLines, 0);
        return true;
    }
    // The commands received; once the output runs, without its polls.
    Lines commands(bool outputStarted) const
    {
        static const Lines polls = {"log gpzda,once", "log gpgsa,once", "log spha,once", "log rtkoa,once",
                                    "log prtka,once"};
        Lines out;
        // The polls repeat for as long as the output runs, so how many have come depends on timing
        // and they cannot be part of a fixed list. Without output they are kept: the "log
        // prtka,once" that ends the configuration is a command the test expects.
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && !(outputStarted && polls.contains(l)))
                out.append(l);
        return out;
    }
};

} // namespace

// The real recording's binary logs come as junk lines on the text port;
// only its four prompts are taken, naming the port.
TEST(DriverNovatel3, RealRecordingPromptsNameThePort)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oem3_20090410.gps")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared data gnss-logs/oem3_20090410.gps is absent";
    const QByteArray file = f.readAll();
    // Checks the recording itself, so that a different file fails here and not in the comparisons
    // further down.
    ASSERT_EQ(file.count("Com1>"), 4);
    Epochs epochs;
    Oem3Bench b;
    Watched d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A last prompt of the other port marks the end of the file.
    b.rx.send(file + "\r\nCOM2>\r\n");
    ASSERT_TRUE(d.waitForPort(QStringLiteral("com2")));
    // Held to the end of the test, since the lists are read directly from here on.
    std::lock_guard<std::mutex> g(d.lock);
    // Three of the prompts follow binary bytes on their line.
    QList<qsizetype> prompts;
    // Collects the positions of the prompt frames. The ending is compared, after trimming the line
    // break, because a prompt may share its frame with binary bytes.
    for (qsizetype i = 0; i < d.frames.size(); ++i)
        if (d.frames[i].trimmed().endsWith("Com1>"))
            prompts.append(i);
    ASSERT_EQ(prompts.size(), 4);
    // Makes sure that the junk did reach the parser; otherwise the expectation that nothing was
    // taken would hold for an almost empty run.
    EXPECT_GE(std::count_if(d.frames.begin(), d.frames.end(), [](const QByteArray& f) { return f.trimmed() != "Com1>"; }),
              qsizetype(50));
    // No port before the first prompt, com1 from that frame on, and com2 at the very last frame,
    // which is the closing "COM2>". Junk frames in between must not change the name, so each index
    // is checked.
    for (qsizetype i = 0; i < d.ports.size(); ++i)
        EXPECT_EQ(d.ports[i], i < prompts.first() ? QString() : i < d.ports.size() - 1 ? QStringLiteral("com1")
                                                                                       : QStringLiteral("com2"))
            << i;
    // With no command waiting nothing is answered, and no binary line is
    // taken for anything.
    EXPECT_EQ(d.handled.count(1), 0);
    EXPECT_EQ(epochs.count, 0);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, G2SolNone);
}

TEST(DriverNovatel3, OperationsSendTheirCommandsInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(Oem3Bench&)> setup;
        std::function<int(Watched&)> operation;
        // What the operation function returns. Where a row has more to check, its lambda folds the
        // checks into 1 for all met and 0 otherwise, so 1 does not always mean that the driver
        // returned 1.
        int result;
        Lines commands;
    };
    const auto none = [](Oem3Bench&) {};
    // Gives back a set-up function for a correction link. The four arguments are captured by value
    // because it runs long after this call has returned.
    const auto link = [](int mode, int message, int msgRtcm, int radio) {
        return [=](Oem3Bench& b) {
            structProfileG2& p = b.config.WorkingProfile;
            p.Correction.Mode = mode;
            p.Correction.Message = message;
            p.Correction.MsgRTCM = msgRtcm;
            p.Radio.Model = radio;
            // Channel and frequency are set for every link, but show only with a radio that uses
            // them. Channel 5 is the 05 in "sendhex com2 010305F7", whose last byte brings the sum
            // to 256: 1 + 3 + 5 + 247. The frequency goes out with five decimals, as
            // "SL&F=438.12500".
            p.Radio.Channel = 5;
            p.Radio.Frequency = 438.125;
        };
    };
    const auto rover = [](Watched& d) { return d.StartDataLink(1, 0, 0, 0, 0, 0); };
    // The coordinates and the last number return in "fix position
    // 51.5000000000,-0.2500000000,45.000,12,0": ten decimals for the angles, three for the height.
    const auto base = [](Watched& d) { return d.StartDataLink(2, 0, 51.5, -0.25, 45.0, 12); };
    // Before a radio is set up, its port gets its line settings and is told to accept nothing;
    // "accept com2 commands" follows the radio's own commands.
    const Lines radioAccept = {"com2 9600,n,8,1,n,off,on", "accept com2 none"};
    // Shared by the rover rows that have a link. It comes after any radio set-up and before the
    // "accept" that names the correction format.
    const Lines rtk = {"dgpstimeout 30", "rtkmode default", "rtkmode enable", "rtkmode kinematic", "rtkmode fixed",
                       "setdgpsid all"};
    // Lists are compared whole, so a missing, extra or swapped command fails the row. An empty
    // list with result 1 means that the operation had nothing to send and counts that as success,
    // as with dynamics that are not to be applied.
    const Case cases[] = {
        {"session", none, [](Watched& d) { return d.OpenSession(); }, 1, {"log vera,once"}},
        {"silent session", [](Oem3Bench& b) { b.silent = {"log vera,once"}; },
         [](Watched& d) { return d.OpenSession(); }, 0, {"log vera,once"}},
        {"elevation", none, [](Watched& d) { return d.SetElevationMask() == 1 && d.m_ElevationMask == 15 ? 1 : 0; }, 1,
         {"ecutoff 15", "rtkmode elev_mask 15"}},
        {"receiver info", none, [](Watched& d) { return d.RequestReceiverInfo(); }, 1,
         {"battery", "pversion", "log vera,once"}},
        {"reference info without output", none, [](Watched& d) { return d.RequestReferenceInfo(); }, 1, {}},
        {"satellites", none, [](Watched& d) { return d.RequestSatelliteInfo(); }, 1,
         {"log gpgsa,once", "log gpgsv,once"}},
        {"dynamics kinematic", none, [](Watched& d) { return d.SetDynamics(1, 1); }, 1, {"rtkmode kinematic"}},
        {"dynamics static", none, [](Watched& d) { return d.SetDynamics(0, 1); }, 1, {"rtkmode static"}},
        {"dynamics not applied", none, [](Watched& d) { return d.SetDynamics(1, 0); }, 1, {}},
        {"reset", none, [](Watched& d) { return d.ResetReceiver(); }, 1, {"reset"}},
        {"rover input", none, [](Watched& d) { return d.SetRoverCorrectionInput(1); }, 1, {"unfix"}},
        {"power off", none, [](Watched& d) { return d.PowerOff(1, 1); }, 1, {"unlogall com2", "sleep"}},
        {"power off unanswered", [](Oem3Bench& b) { b.silent = {"sleep"}; },
         [](Watched& d) { return d.PowerOff(0, 1); }, 0, {"sleep"}},
        {"configure", none, [](Watched& d) { return d.ConfigureReceiver(); }, 1,
         {"unlogall com2", "sleep off", "datum wgs84", "dynamics foot", "magvar auto", "resethealthall",
          "undulation 0", "ecutoff 15", "rtkmode elev_mask 15", "battery", "pversion", "log vera,once",
          "log prtka,once"}},
        {"rover without a link", link(1, 1, 1, 1), rover, 1, {"unlogall com2"}},
        {"rover rtcm on a cable", link(2, 1, 1, 1), rover, 1,
         Lines{"unlogall com2", "com2 9600,n,8,1,n,off,on"} + rtk + Lines{"rtcmrule 6cr", "accept com2,rtcm"}},
        {"rover cmr by a hex radio", link(4, 4, 1, 4), rover, 1,
         Lines{"unlogall com2"} + radioAccept +
             Lines{"sendhex com2 2B2B2B", "sendhex com2 010305F7", "sendhex com2 011EE1", "sendhex com2 011D00E2",
                   "accept com2 commands"} +
             rtk + Lines{"accept com2,cmr"}},
        {"reference rtcm by a frequency radio", link(4, 1, 4, 16), base, 1,
         Lines{"unlogall com2"} + radioAccept +
             Lines{"send com2 SL&F=438.12500", "send com2 SL**>", "accept com2 commands",
                   "fix position 51.5000000000,-0.2500000000,45.000,12,0", "rtcmrule 6cr", "rtkmode rtcmver 2.2",
                   "log com2,rtcm3,ontime,15.0", "log com2,rtcm22,ontime,15.0", "log com2,rtcm1,ontime,1.0",
                   "log com2,rtcm1819,ontime,1.0"}},
        {"reference cmr", link(2, 4, 1, 1), base, 1,
         {"unlogall com2", "com2 9600,n,8,1,n,off,on", "fix position 51.5000000000,-0.2500000000,45.000,12,0",
          "log com2,cmrref,ontime,15.0", "log com2,cmrobs,ontime,1.0"}},
        // The link is not set up when the receiver does not take its port or
        // its "accept": that is no running link.
        {"port line unanswered", [link](Oem3Bench& b) {
             link(2, 4, 1, 1)(b);
             // Silence on the port line does not cut the sequence short: the commands after it are
             // still sent, and the failure shows in the result 0 and the alert flag left at 0.
             b.silent = {"com2 9600,n,8,1,n,off,on"};
         },
         [](Watched& d) { return d.StartDataLink(1, 0, 0, 0, 0, 0) == 0 && d.m_AlertFlag == 0 ? 1 : 0; }, 1,
         Lines{"unlogall com2", "com2 9600,n,8,1,n,off,on"} + rtk + Lines{"accept com2,cmr"}},
        {"accept unanswered", [link](Oem3Bench& b) {
             link(2, 1, 1, 1)(b);
             // This is the last command of the sequence, so the list equals that of a link that
             // succeeds; only the result and the flag tell them apart.
             b.silent = {"accept com2,rtcm"};
         },
         [](Watched& d) { return d.StartDataLink(1, 0, 0, 0, 0, 0) == 0 && d.m_AlertFlag == 0 ? 1 : 0; }, 1,
         Lines{"unlogall com2", "com2 9600,n,8,1,n,off,on"} + rtk + Lines{"rtcmrule 6cr", "accept com2,rtcm"}},
        {"stop link", none, [](Watched& d) { return d.StopDataLink(); }, 1, {"accept com2 none", "unlogall com2"}},
        {"stop link unanswered", [](Oem3Bench& b) { b.silent = {"unlogall com2"}; },
         [](Watched& d) { return d.StopDataLink(); }, 0, {"accept com2 none", "unlogall com2"}},
    };
    // Each row gets its own receiver, config and driver, so no pending command, port name or link
    // flag carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Oem3Bench b;
        c.setup(b);
        Watched d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The receiver's prompt names the port the controller is on.
        b.rx.send("\r\nCom2>\r\n");
        // The operation starts only once the prompt has been parsed. Correction port 1 is also
        // called com2, so com2 in the lists can stand for either port.
        ASSERT_TRUE(d.waitForPort(QStringLiteral("com2")));
        EXPECT_EQ(c.operation(d), c.result);
        // Stops the cycle of polls before the received lines are read, so that the list no longer
        // grows.
        d.StopCycleCommands();
        EXPECT_EQ(b.commands(d.IsOutputRunning() == 1), c.commands);
    }
}

TEST(DriverNovatel3, RadioPausesAndLinkFlags)
{
    Oem3Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    // Mode 4 sends the corrections by radio, as in the radio rows above; mode 2 is the cable.
    p.Correction.Mode = 4;
    p.Correction.Message = 4;
    p.Radio.Model = 0x4000;
    p.Radio.Channel = 5;
    Watched d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    // The flag stands for a running link: it is 1 after a start that succeeded and 0 again after
    // the stop.
    EXPECT_EQ(d.m_AlertFlag, 1);
    EXPECT_EQ(d.IsOutputRunning(), 1);
    EXPECT_EQ(d.CorrectionPort(), "com2");
    {
        std::lock_guard<std::mutex> g(d.lock);
        // In milliseconds and in the order asked for. Watched::Pause only notes them, so the 16
        // seconds do not pass.
        EXPECT_EQ(d.pauses, (QList<int>{2000, 2000, 4000, 4000, 4000}));
    }
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag, 0);
    // p refers to the config the driver points to, so the driver sees the new port number. 0 gives
    // com1 as 1 gave com2.
    p.Correction.Port.Port = 0;
    d.StopDataLink();
    EXPECT_EQ(d.CorrectionPort(), "com1");
}

// Running output polls the five logs in turn; the position poll's sentence
// is a new epoch. Reference polls go only while it runs.
TEST(DriverNovatel3, PolledOutputPublishesEachPosition)
{
    Oem3Bench b;
    Epochs epochs;
    Watched d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Asked before any output runs: it reports success but sends nothing, which the count of "log
    // rpsa,once" at the end confirms.
    EXPECT_EQ(d.RequestReferenceInfo(), 1);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.IsOutputRunning(), 1);
    const Lines polls = {"log gpzda,once", "log gpgsa,once", "log spha,once", "log rtkoa,once", "log prtka,once"};
    // The first five lines must be the polls in this order, so a reference poll sent by the call
    // above would also show up here.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return b.commands(false).mid(0, 5) == polls; }, 20000));
    // The canned position has 9 satellites, status "0", ambiguity "1" and kind "4", which makes a
    // fixed solution.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return d.published().m_Position.m_SolutionType == G2SolRtkFixed; }, 20000));
    const G2DataPosition p = d.published().m_Position;
    // The position sentence is not where the date comes from: day 10 and hour 12 are those of the
    // polled "$GPZDA,123456.00,10,04,2009".
    const G2DateTime t = p.GetTime().AddSeconds(-G2::GetLeapSecondValue());
    EXPECT_EQ(t.GetDay(), 10);
    EXPECT_EQ(t.GetHour(), 12);
    EXPECT_EQ(d.RequestReferenceInfo(), 1);
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.IsOutputRunning(), 0);
    const Lines got = b.rx.received();
    EXPECT_TRUE(got.contains("log rpsa,once"));
    EXPECT_TRUE(got.contains("log cdsa,once"));
    // One and not two: of the two requests, only the one made while the output ran was sent.
    EXPECT_EQ(got.count("log rpsa,once"), 1);
}

TEST(DriverNovatel3, FactoryAndLinkRows)
{
    G2RegisterBinaryLogDrivers();
    // Both model numbers lead to the same class.
    for (std::uint32_t model : {0x800002u, 0x1000008u}) {
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, QStringLiteral("G2Novatel3")) << std::hex << model;
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        // The cast checks the object that was really made, not just the name under which it was
        // registered.
        EXPECT_NE(dynamic_cast<G2Novatel3*>(d.get()), nullptr) << std::hex << model;
    }
    // Registration outlasts the test, so the names are taken out again for whatever test runs
    // next.
    for (const char* c : {"G2CHCSDK", "G2NMEA", "G2Novatel3", "G2Novatel5", "G2ublox"})
        G2UnregisterDriverClass(QString::fromLatin1(c));

    const G2DriverServices saved = driverServices();
    Old d;
    EXPECT_EQ(d.GetLinkInfoFields(), 103u);
    // The hook is asked at each call, so the same driver gives a different answer as soon as the
    // instrument type changes.
    driverServices().instrumentType = [] { return 16; };
    EXPECT_EQ(d.GetLinkInfoFields(), 0u);
    driverServices() = saved;
}

// The manager creates the driver for its model, opens the session by the
// version poll, configures the receiver and starts the polled output.
TEST(DriverNovatel3, ConnectsThroughTheManager)
{
    G2RegisterBinaryLogDrivers();
    const G2DriverServices saved = driverServices();
    // Starts from default services, whatever an earlier test left there; the message hook is then
    // replaced by one that does nothing.
    positionServices() = PositionServices();
    positionServices().showMessage = [](const QString&, const QString&) {};
    QStringList errors;
    // The callback refers to the local list, so the saved services are put back before the test
    // ends.
    driverServices().endWait = [&errors](const QString& e) { errors << e; };
    {
        Oem3Bench b;
        // Only the receiver is started. Opening the port, choosing the framing and creating the
        // driver are left to the manager, as that is what is tested.
        b.rx.start();
        G2 g2;
        g2.GetConfig().WorkingProfile = b.config.WorkingProfile;
        EXPECT_EQ(g2.Connect(nullptr), 1);
        // One entry with an empty text: the end of the wait was reported exactly once and without
        // an error.
        EXPECT_EQ(errors, QStringList{QString()});
        const Lines polls = {"log gpzda,once", "log gpgsa,once", "log spha,once", "log rtkoa,once", "log prtka,once"};
        // Looks at the last five lines because the configuration commands come before the first
        // round. The tail matches only at the end of a round, so it is tried again until it does.
        EXPECT_TRUE(qvtest::PumpUntil([&] { const Lines l = b.commands(false); return l.size() >= 5 && l.mid(l.size() - 5) == polls; }, 20000));
        const Lines got = b.commands(false);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), "log vera,once");
        EXPECT_TRUE(got.contains("resethealthall"));
        EXPECT_TRUE(got.contains("unfix")); // the rover's correction input
        // Disconnected inside the block, while the receiver is still there to answer.
        g2.Disconnect(1, 0);
    }
    driverServices() = saved;
    positionServices() = PositionServices();
    for (const char* c : {"G2CHCSDK", "G2NMEA", "G2Novatel3", "G2Novatel5", "G2ublox"})
        G2UnregisterDriverClass(QString::fromLatin1(c));
}
