// The GSOF-board driver's session against a scripted board behind its
// controller board, one model of each group: packets and module frames as
// they go out, the output bracket, board settings, work mode and logging.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "TBD900TestSupport.h"
#include "support/TestSupport.h"

using namespace tbdtest;

namespace {

// The board packets that are application files, as the independent reader
// reads them (header and records).
QList<QJsonObject> files(const QList<QByteArray>& packets)
{
    QList<QByteArray> apps;
    // The type byte sits at index 2 of a packet and 100 marks an application file. The size test
    // keeps shorter packets from being indexed past their end.
    for (const QByteArray& p : packets)
        if (p.size() > 2 && static_cast<unsigned char>(p[2]) == 100)
            apps.append(p);
    // The result is empty when the reader could not be run, so callers test for that before they
    // index it.
    return gsoft::readBack(apps);
}

// Returns the codes of the GSOF records in file order and passes over records of other kinds.
// `port` and `rate` end up with the values of the last GSOF record and stay untouched if there is
// none, so a caller should preset them to something no record would hold.
QList<int> gsofTypes(const QJsonObject& file, int* port = nullptr, int* rate = nullptr)
{
    QList<int> out;
    for (const QJsonValue& v : file.value(QLatin1String("records")).toArray()) {
        const QJsonObject r = v.toObject();
        if (!r.contains(QLatin1String("gsof")))
            continue;
        out.append(r.value(QLatin1String("gsof")).toInt());
        if (port)
            *port = r.value(QLatin1String("port")).toInt();
        if (rate)
            *rate = r.value(QLatin1String("rate")).toInt();
    }
    return out;
}

QByteArray outputsOff(int port)
{
    // Record type 7, four bytes long: output type 255, the port byte, then a zero rate and a zero
    // byte.
    return appFile(bytes({7, 4, 255, port, 0, 0}));
}

bool isGsofRequest(const QByteArray& p)
{
    // Recognises the nine-record request by shape. Nine records of 8 bytes and a 7-byte header
    // make 79 data bytes; four bytes in front and two behind give 85. The first record therefore
    // starts at 4 + 7 = 11, with type 7, length 6 and output type 10. A change in the number of
    // requested records changes the 85, and every count made with `requests` depends on it.
    return p.size() == 85 && p.mid(11, 3) == bytes({7, 6, 10});
}

int requests(const QList<QByteArray>& packets)
{
    return int(std::count_if(packets.begin(), packets.end(), isGsofRequest));
}

} // namespace

TEST(TBD900Session, OpenSessionPerGroupSelectsTheBoardStopsOutputAndIdentifies)
{
    // An empty `identify` means that no identification packet may go out; the newer caret model
    // asks through the module frame "^1:" instead.
    struct Case { const char* name; std::uint32_t model; QList<QByteArray> modules; QByteArray identify; };
    const QByteArray typeSix = packet(6, {});
    const Case cases[] = {
        {"caret, identification packet in caret 11", kCaretModel, {}, typeSix},
        {"caret, newer model asks caret 1", 0x20004u, {"^1:"}, {}},
        {"dollar", kDollarModel, {"$53:00"}, typeSix},
        {"dollar, relay model", 0x10000001u, {"$59:05"}, typeSix},
        {"board only", kBoardModel, {}, typeSix},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // A hold left over from an earlier session must not survive, or the next
        // StartPositionOutput would only count down and send nothing.
        d.m_OutputHold = 3;
        EXPECT_EQ(d.OpenSession(), 1) << c.name;
        EXPECT_EQ(d.m_OutputHold, 0) << c.name;
        EXPECT_EQ(b.modules(), c.modules) << c.name;
        // The stop carries port byte 0 because OpenSession has not read the port from the options,
        // and it must precede the identification.
        QList<QByteArray> expected{outputsOff(0)};
        if (!c.identify.isEmpty())
            expected.append(c.identify);
        EXPECT_EQ(b.packets(), expected) << c.name;
        EXPECT_EQ(d.Port().GetFrameMode(), Framing::StxEtx) << c.name;
    }
}

TEST(TBD900Session, RefusedIdentificationFailsTheSession)
{
    // These models all identify through packet type 6, so refusing that type is enough. The model
    // that asks "^1:" would not notice the refusal.
    for (std::uint32_t model : {kCaretModel, kDollarModel, kBoardModel}) {
        Bench b(model);
        b.refuse(6);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 0) << std::hex << model;
    }
}

TEST(TBD900Session, ConfigurationTakesThePortFromTheOptionsAndRequestsNineGsofRecords)
{
    struct Case { std::uint32_t model; int capabilities; QList<int> gsof; };
    const Case cases[] = {
        {0x20004u, 108, {1, 6, 8, 9, 11, 12, 48, 35, 2}},
        {kDollarModel, 76, {1, 6, 8, 9, 11, 12, 34, 35, 2}},
        {0x30400u, 60, {1, 6, 8, 9, 11, 12, 34, 35, 2}},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        // The port byte in the options counts from 1 and the driver's index from 0, so 4 is
        // expected back as 3, both in m_PortIndex and in the records sent.
        b.portByte = 4;
        // 0x40F has the bit of value 2 set, so the check at the end of the loop can tell a cleared
        // bit from one that was never there.
        b.config.CurrentModel.LinkTypes = 0x40F;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConfigureReceiver(), 1) << std::hex << c.model;
        EXPECT_EQ(d.m_PortIndex.load(), 3);
        EXPECT_EQ(d.m_SupportedSystems, c.capabilities) << std::hex << c.model;
        EXPECT_EQ(d.StartPositionOutput(), 1);
        const QList<QByteArray> p = b.packets();
        ASSERT_FALSE(p.isEmpty());
        // Index 3 is the length byte: 9 * 8 + 7 = 79. This check needs no external reader and so
        // runs before the possible skip, which leaves the whole test and not just this case.
        EXPECT_EQ(static_cast<unsigned char>(p.last()[3]), 72 + 7); // nine records and the header
        const QList<QJsonObject> read = files({p.last()});
        if (read.isEmpty())
            GTEST_SKIP() << "python3 did not run";
        // -1 is no valid port or rate here, so a file without GSOF records cannot pass by
        // accident.
        int port = -1, rate = -1;
        EXPECT_EQ(gsofTypes(read[0], &port, &rate), c.gsof) << std::hex << c.model;
        EXPECT_EQ(port, 3);
        EXPECT_EQ(rate, 3); // 1 Hz
        // The rover of the newer caret models is not offered link type 2.
        const bool newerCaret = c.model == 0x20004u;
        EXPECT_EQ(b.config.CurrentModel.LinkTypes & 2u, newerCaret ? 0u : 2u) << std::hex << c.model;
        EXPECT_EQ(b.modules().contains("^26:"), newerCaret);
    }
}

TEST(TBD900Session, NestedOutputBracketsRestartTheStreamOnceAtTheInnermostEnd)
{
    Bench b(kDollarModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Each StopOutput raises the hold by one. After two of them the first StartPositionOutput only
    // lowers it to 1 and sends nothing; the second brings it to 0 and sends the single request.
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(requests(b.packets()), 0);
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(requests(b.packets()), 1);
    EXPECT_EQ(d.m_OutputHold, 0);
    // Three refusals give up; the hold does not go below 0.
    b.refuse(100);
    EXPECT_EQ(d.StartPositionOutput(), 0);
    EXPECT_EQ(d.m_OutputHold, 0);
}

TEST(TBD900Session, BoardSettingsGoOutByteExact)
{
    Bench b(kBoardModel);
    b.config.WorkingProfile.Tolerance[0].SVElevation = 15;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Each of the five records travels in its own file. In the per-satellite lists 0 stands for a
    // selected system and 1 for one left out: types 6 and 55 are zero for GPS and GLONASS, while
    // 79 and 80 are filled with ones.
    EXPECT_EQ(d.SetConstellations(G2SysGps | G2SysGlonass), 1);
    EXPECT_EQ(d.m_Constellations, G2SysGps | G2SysGlonass);
    const QByteArray one(1, '\1'), zero(1, '\0');
    const QList<QByteArray> systems{
        appFile(bytes({6, 32}) + QByteArray(32, '\0')),
        appFile(bytes({55, 24}) + QByteArray(24, '\0')),
        appFile(bytes({79, 52}) + QByteArray(52, '\1')),
        appFile(bytes({80, 30}) + QByteArray(30, '\1')),
        appFile(bytes({22, 44, 0, 0, 0, 0, 0}) + QByteArray(39, '\0')),
    };
    EXPECT_EQ(b.packets(), systems);

    EXPECT_EQ(d.SetElevationMask(), 1);
    EXPECT_EQ(d.m_ElevationMask, 15);
    EXPECT_EQ(d.SetAntenna(), 1);
    // GGA at 1 Hz, GSV every 5 s, RMC at 10 Hz, GST every 10 min; port byte 0.
    EXPECT_EQ(d.SetNmeaOutput(0, 2, 0, 0, 16, 0, 64, 0, 16, 0, 2, 0x200000), 1);
    // Skips the five system files already compared. The mask accounts for the next two, with the
    // 15 degrees from the profile in the second, then come antenna and NMEA.
    const QList<QByteArray> rest = b.packets().mid(5);
    const QByteArray antennaZero = bytes({8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255});
    // One NMEA record: type 7, length 8, sentence, port, rate code. The arguments of SetNmeaOutput
    // are rate flags that become codes: 16 gives 3 (1 Hz), 64 gives 5, 2 gives 1 and 0x200000
    // gives 10. The record for type 255 with rate 0 leads the file, and sentences that are off are
    // still listed with code 0.
    const auto nmea = [](int type, int code) { return bytes({7, 8, type, 0, code, 0, 0, 0, 0, 0}); };
    EXPECT_EQ(rest, (QList<QByteArray>{
                        appFile(bytes({10, 1, 0})),
                        appFile(bytes({10, 1, 0, 1, 8, 15, 1, 99, 0, 0, 0, 0, 0})),
                        appFile(antennaZero),
                        appFile(nmea(255, 0) + nmea(6, 3) + nmea(18, 5) + nmea(12, 0) + nmea(40, 1) + nmea(38, 0) +
                                nmea(8, 0) + nmea(13, 10)),
                    }));

    // One refused record of five leaves the systems as they were; the others
    // still go.
    {
        // The sets of the scripted board are shared with the code that answers the driver, so they
        // are changed under its lock.
        std::lock_guard<std::mutex> g(b.lock);
        // With GPS alone the GLONASS list turns to ones, so this is the exact file the next call
        // sends; a refusal by packet type would hit all five.
        b.refusedPackets.insert(appFile(bytes({55, 24}) + QByteArray(24, '\1')));
        b.refusedPackets.insert(appFile(bytes({10, 1, 0, 1, 8, 15, 1, 99, 0, 0, 0, 0, 0})));
    }
    const int before = int(b.packets().size());
    EXPECT_EQ(d.SetConstellations(G2SysGps), 0);
    EXPECT_EQ(d.m_Constellations, G2SysGps | G2SysGlonass);
    // Four accepted files go once and the refused one is tried three times, seven in all.
    EXPECT_EQ(b.packets().size(), before + 4 + 3); // the refused one three times
    // The profile still asks for 15. Starting from 5 shows that a refused mask is not stored; with
    // 15 already in place the check would prove nothing.
    d.m_ElevationMask = 5;
    EXPECT_EQ(d.SetElevationMask(), 0);
    EXPECT_EQ(d.m_ElevationMask, 5);
}

TEST(TBD900Session, NmeaReadBackReportsFixedValues)
{
    // No port is opened: the values are fixed and come without asking the board. The 77 that
    // survives in the first place shows that this argument is not written.
    CGPSConfig config;
    Driver d(&config);
    int v[12];
    std::fill(std::begin(v), std::end(v), 77);
    EXPECT_EQ(d.GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]), 1);
    EXPECT_EQ(QList<int>(std::begin(v), std::end(v)), (QList<int>{77, 4, 0x2000, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TBD900Session, WorkModeIsCheckedAndSwitchedWhereTheBoardCan)
{
    const char* roverSwitched = "switched the work mode to rover";
    const char* baseSwitched = "switched the work mode to base station";
    const char* roverManual = "how to switch the work mode to rover";
    const char* baseManual = "how to switch the work mode to base station";
    // Type 4 expects the mode ROVER and type 16 expects BASE. On a mismatch the switching models
    // send "$61:00" or "$61:01", report it and return 0, so configuration does not count as done.
    // The relay model sends nothing, shows the manual instructions and still returns 1.
    struct Case { const char* name; std::uint32_t model; int type; const char* mode; QByteArray sent; const char* text; int result; };
    const Case cases[] = {
        {"rover in rover mode", kDollarModel, 4, "ROVER", {}, nullptr, 1},
        {"rover in base mode", kDollarModel, 4, "BASE", "$61:00", roverSwitched, 0},
        {"reference in rover mode", 0x80240004u, 16, "ROVER", "$61:01", baseSwitched, 0},
        {"reference in base mode", 0x80240004u, 16, "BASE", {}, nullptr, 1},
        {"relay model, reference in rover mode", 0x10000001u, 16, "ROVER", {}, baseManual, 1},
        {"relay model, rover in base mode", 0x10000001u, 4, "BASE", {}, roverManual, 1},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.box.type = c.type;
        // The mode is the last field of the reply and must arrive in m_Info[4] without the line
        // end.
        b.dollarReply(0x34, QByteArray("$GPXXX,SN0001,A,20271231,B,C,UHF,D,FW4.2,") + c.mode + "\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConfigureReceiver(), c.result) << c.name;
        EXPECT_EQ(d.m_Hardware.m_Info[4], QLatin1String(c.mode)) << c.name;
        // Configuration sends other module frames too, so only those that switch the mode are
        // compared.
        QList<QByteArray> switches;
        for (const QByteArray& m : b.modules())
            if (m.startsWith("$61"))
                switches.append(m);
        EXPECT_EQ(switches, c.sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.sent}) << c.name;
        if (c.text) {
            ASSERT_EQ(b.box.errors.size(), 1) << c.name;
            EXPECT_TRUE(b.box.errors[0].contains(QLatin1String(c.text))) << c.name;
        } else {
            EXPECT_TRUE(b.box.errors.isEmpty()) << c.name;
        }
        // Holds for both results: the inactivity check must be on even when configuration returns
        // 0.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1) << c.name;
    }
}

TEST(TBD900Session, ReceiverInformationPerGroupAndItsFailure)
{
    {
        Bench b(kCaretModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(b.modules(), (QList<QByteArray>{"^1:", "^2:", "^17:", "^18:", "^3:", "^4:", "^5:"}));
        EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("SN-4711"));
        // One empty answer among the seven queries fails the whole request, and the serial number
        // read before must be cleared rather than shown as current.
        b.caretReply(17, {});
        EXPECT_EQ(d.RequestReceiverInfo(), 0);
        EXPECT_TRUE(d.m_Hardware.m_Info[0].isEmpty());
    }
    {
        Bench b(kDollarModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(d.m_Hardware.m_Info[4], QStringLiteral("ROVER"));
        EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("80%"));
        // Both queries ride inside the output bracket.
        const QList<QByteArray> p = b.packets();
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(p[0], outputsOff(0));
        EXPECT_TRUE(isGsofRequest(p[1]));
    }
    {
        Bench b(kBoardModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("BD990"));
        b.refuse(6);
        EXPECT_EQ(d.RequestReceiverInfo(), 0);
        EXPECT_TRUE(d.m_Hardware.m_Info[0].isEmpty());
    }
}

namespace {

// "#sic" lines of the logging board: every set answered OK, gets from the table.
void answerSic(Bench& b)
{
    // Splitting "#sic,,get,key" gives an empty second field, so the verb is field 2 and the key
    // field 3. Gets return fixed values whatever was set before, and any key not named here yields
    // 524288.
    b.rx.answerOthers([](const QByteArray& line) -> QByteArray {
        if (!line.startsWith("#sic,,"))
            return {};
        const QList<QByteArray> f = line.split(',');
        if (f.size() >= 4 && f[2] == "get") {
            const QByteArray key = f[3].toUpper();
            const QByteArray value = key == "DEVICE.RECORD.POINT_NAME" ? "PT7"
                                     : key == "DEVICE.RECORD.STATUS"   ? "RECORDING"
                                                                       : "524288";
            return "@SIC,,GET," + key + ",OK," + value;
        }
        // Drops the six characters of "#sic,," and echoes the rest in capitals, so
        // "#sic,,set,device.record.stop_record" is answered
        // "@SIC,,SET,DEVICE.RECORD.STOP_RECORD,OK".
        return "@SIC,," + line.mid(6).toUpper() + ",OK";
    });
}

QList<QByteArray> sicLines(Bench& b)
{
    QList<QByteArray> out;
    for (const QByteArray& l : b.lines())
        if (l.startsWith("#sic"))
            out.append(l);
    return out;
}

} // namespace

TEST(TBD900Logging, RecordingCommandsOnTheLoggingBoard)
{
    Bench b(kDollarModel);
    answerSic(b);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartRawLogging("PT7", 2048, 0), 1);
    // Order matters: a running recording is stopped first, name and interval follow, and the start
    // comes last.
    EXPECT_EQ(sicLines(b), (QList<QByteArray>{"#sic,,set,device.record.stop_record",
                                              "#sic,,set,device.record.point_name,PT7",
                                              "#sic,,set,device.record.interval,",
                                              "#sic,,set,device.record.start_record"}));
    QString name;
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, QStringLiteral("PT7"));
    EXPECT_EQ(d.GetMemoryInfo(), 1);
    EXPECT_EQ(d.StopRawLogging(), 1);
    // Four lines come from the start and four more from the three calls after it.
    EXPECT_EQ(sicLines(b).size(), 8);
    // Each exchange sits in the output bracket.
    EXPECT_EQ(requests(b.packets()), 4);
}

TEST(TBD900Logging, PointNamesThatWouldBreakTheLineAreRefusedUnsent)
{
    Bench b(kDollarModel);
    answerSic(b);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A comma separates the fields of a "#sic" line, a bar the parts of the mark value, and CR or
    // LF ends the line; a name with one of them would change the command.
    for (const char* bad : {"A,B", "A|B", "A\rB", "A\nset,x"}) {
        EXPECT_EQ(d.StartRawLogging(bad, 16, 0), 0) << bad;
        EXPECT_EQ(d.MarkOccupation(0, bad, ""), 0) << bad;
    }
    // Four names through two calls, one message each.
    EXPECT_EQ(b.box.errors.size(), 8);
    EXPECT_TRUE(sicLines(b).isEmpty());
    // The name is checked before the output is stopped, so a refusal does not disturb the position
    // stream either.
    EXPECT_TRUE(b.packets().isEmpty());
}

TEST(TBD900Logging, OccupationMarkCountsEpochsFromTheLoggingRate)
{
    struct Case { int rate; int observations; double antenna; QByteArray line; };
    // Observations are seconds, converted to epochs at the logging rate: rate 8 is two a second,
    // so 10 s give 20; 16 is one a second; 512 is one in 30 s, so 60 s give 2. The unknown rate 3
    // counts as one a second. The height goes out times 1000, 1.8 as 1800.
    const Case cases[] = {
        {8, 10, 1.8, "#sic,,set,device.record.mark,P1|1800|20|on"},
        {16, 5, 0.0, "#sic,,set,device.record.mark,P1|0|5|on"},
        {512, 60, 2.0, "#sic,,set,device.record.mark,P1|2000|2|on"},
        {3, 7, 1.0, "#sic,,set,device.record.mark,P1|1000|7|on"},
    };
    for (const Case& c : cases) {
        Bench b(0x80030004u);
        structProfileG2& p = b.config.WorkingProfile;
        p.RawLogging.Rate = c.rate;
        p.Tolerance[0].Observations = c.observations;
        p.Antenna.Height = c.antenna;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.MarkOccupation(0, "P1", ""), 1);
        // No reply is scripted and the call returns 1 all the same, so the line may reach the
        // bench after the return and has to be waited for.
        EXPECT_TRUE(qvtest::WaitUntil([&] { return b.lines().contains(c.line); })) << c.line.constData();
        EXPECT_TRUE(b.packets().isEmpty()); // no output bracket
        EXPECT_EQ(d.MarkOccupation(1, "P1", ""), 1);
    }
}

TEST(TBD900Logging, ModelsWithoutALoggingBoardAnswerWithoutSending)
{
    for (std::uint32_t model : {kCaretModel, 0x30002u, kBoardModel}) {
        Bench b(model);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Starts non-empty to show that the failing call clears the name.
        QString name = "old";
        EXPECT_EQ(d.StartRawLogging("P", 16, 0), 0);
        EXPECT_EQ(d.StopRawLogging(), 0);
        EXPECT_EQ(d.GetRawLogFileName(&name), 0);
        EXPECT_TRUE(name.isEmpty());
        // Unlike its neighbours this call reports success on these models, though it sends nothing
        // either.
        EXPECT_EQ(d.GetMemoryInfo(), 1);
        EXPECT_EQ(d.MarkOccupation(0, "P", ""), 0);
        EXPECT_TRUE(b.frames().isEmpty()) << std::hex << model;
    }
}
