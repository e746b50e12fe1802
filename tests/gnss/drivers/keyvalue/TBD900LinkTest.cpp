// The GSOF-board driver's correction link against a scripted board and
// controller board: rover and base set-ups per group, the GSM modem start,
// the base read-back, NTRIP through the modem, and a str2str caster whose
// source table the group D module relays.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>

#include "TBD900TestSupport.h"
#include "support/Str2StrPeer.h"
#include "gnss/core/G2Texts.h"
#include "support/TestSupport.h"

using namespace tbdtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

QByteArray bigDouble(double v)
{
    return gsoft::f64(v);
}

// Recognises a request by its shape: 85 bytes in all, with 7, 6, 10 at offsets 11 to 13.
int requests(const QList<QByteArray>& packets)
{
    return int(std::count_if(packets.begin(), packets.end(),
                             [](const QByteArray& p) { return p.size() == 85 && p.mid(11, 3) == bytes({7, 6, 10}); }));
}

// Keeps order and repeats, so the size of the result counts how often a command was sent. The head
// should include the colon where numbers share digits: "^5" would match ^50, ^53 and ^56.
QList<QByteArray> startingWith(const QList<QByteArray>& list, const QByteArray& head)
{
    QList<QByteArray> out;
    for (const QByteArray& m : list)
        if (m.startsWith(head))
            out.append(m);
    return out;
}

} // namespace

TEST(TBD900Link, CaretRoverSetUpCarriesItsLinkAndFormatBytes)
{
    // Port, link and format go in, the expected module command comes out. In the first row, port
    // 1, link 4 and format 4 give the data bytes 82 02 ff 0c 63, where 0c is the elevation of 12
    // set in the loop.
    struct Case { int port, link, format; QByteArray caret; };
    const Case cases[] = {
        {1, 4, 4, "^8:8202ff0c63"},  {0, 1024, 2, "^8:4201ff0c63"}, {0, 8, 8, "^8:2202ff0c63"},
        {0, 4, 1, "^8:1200ff0c63"},  {1, 8, 7, "^8:0200ff0c63"},    {0, 2, 4096, "^8:0200ff0c63"},
    };
    for (const Case& c : cases) {
        // A new bench for each row keeps the commands recorded for one row out of the next.
        Bench b(kCaretModel);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Port.Port = c.port;
        p.Correction.Mode = c.link;
        p.Tolerance[0].SVElevation = 12;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetRoverCorrectionInput(c.format), 1);
        EXPECT_EQ(b.modules(), QList<QByteArray>{c.caret}) << c.port << "/" << c.link;
    }
    // No link: only the output bracket.
    Bench b(kCaretModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
    EXPECT_TRUE(b.modules().isEmpty());
    EXPECT_EQ(b.packets().size(), 2);
}

TEST(TBD900Link, BoardRoverInputIsOnlyEverSwitchedOff)
{
    Bench b(kDollarModel);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(2), 1);
    // Checked between the two calls, so the packet expected below can come from the call with -1
    // alone.
    EXPECT_TRUE(b.frames().isEmpty());
    EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
    EXPECT_EQ(b.packets(), QList<QByteArray>{appFile(bytes({7, 4, 255, 1, 0, 0}))});
}

TEST(TBD900Link, CaretBaseSendsTheReferenceRecordAndTheBaseLinkByte)
{
    Bench b(kCaretModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Message = 4096;
    p.Correction.Mode = 8;
    p.Correction.Port.Port = 1;
    p.Antenna.Height = 1.5;
    // An answer without data accepts the record. That differs from the empty reply further down,
    // which stands for a refusal.
    b.caretReply(114, caretFrame(114, {}));
    // The expected height uses the configuration's own antenna figure, not the 1.5 set above, so
    // the test holds whatever GetAntennaHeight() makes of the profile.
    const double antenna = b.config.GetAntennaHeight(1);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartBaseOutput(47.25, -8.5, 400.0, 0x1234), 1);
    // Of the station number 0x1234 the record carries just the low byte, 0x34. The name fills nine
    // characters, the angles are in radians and the height includes the antenna.
    const QByteArray record = bytes({4, 0x34}) + QByteArray(" Base    ") + bigDouble(47.25 * kPi / 180) +
                              bigDouble(-8.5 * kPi / 180) + bigDouble(400.0 + antenna);
    // Checks the expectation itself: 2 bytes, 9 of name and three doubles of 8 make 35.
    ASSERT_EQ(record.size(), 35);
    // The order matters: the reference record goes out before the link byte.
    EXPECT_EQ(b.modules(), (QList<QByteArray>{"^114:" + record.toHex(), "^8:01"}));

    // A refused reference record fails the start.
    b.caretReply(114, {});
    EXPECT_EQ(d.StartBaseOutput(47.25, -8.5, 400.0, 1), 0);
}

TEST(TBD900Link, BoardBaseRecordsReadAsTheIndependentReaderReadsThem)
{
    // Message and RTCM version go in, the type and format bytes of the last packet come out. The
    // first two rows share message 1 and differ in the version, which turns format 10 into 11; the
    // last row expects 0 for both.
    struct Case { int message, rtcm, type, format; };
    const Case cases[] = {{1, 2, 3, 10}, {1, 4, 3, 11}, {2, 1, 3, 33}, {4, 1, 2, 2}, {8, 1, 2, 0}, {4096, 1, 2, 3},
                          {16, 1, 0, 0}};
    for (const Case& c : cases) {
        Bench b(kBoardModel);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Message = c.message;
        p.Correction.MsgRTCM = c.rtcm;
        p.Antenna.Height = 2.0;
        const double antenna = b.config.GetAntennaHeight(1);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartBaseOutput(47.25, -8.5, 400.0, 815), 1);
        const QList<QByteArray> p3 = b.packets();
        // One packet switches the outputs off, one carries the reference and one switches the new
        // output on. The assertion comes first because the lines below index all three.
        ASSERT_EQ(p3.size(), 3);
        EXPECT_EQ(p3[0], appFile(bytes({7, 4, 255, 1, 0, 0})));
        EXPECT_EQ(p3[2], appFile(bytes({7, 8, c.type, 1, 3, 0, c.format, 0, 0, 0}))) << c.message << "/" << c.rtcm;
        // The reference packet is decoded outside the driver, so an encoding error cannot cancel
        // itself out in the expectation.
        const QList<QJsonObject> read = gsoft::readBack({p3[1]});
        if (read.isEmpty())
            GTEST_SKIP() << "python3 did not run";
        const QJsonObject r = read[0].value(QLatin1String("records")).toArray().at(0).toObject();
        // The station number travels twice, as the text "815" and as a number, and both must
        // agree.
        EXPECT_EQ(r.value(QLatin1String("name")).toString(), QStringLiteral("815"));
        EXPECT_EQ(r.value(QLatin1String("id")).toInt(), 815);
        EXPECT_DOUBLE_EQ(r.value(QLatin1String("lat")).toDouble(), 47.25 * kPi / 180);
        EXPECT_DOUBLE_EQ(r.value(QLatin1String("lon")).toDouble(), -8.5 * kPi / 180);
        EXPECT_DOUBLE_EQ(r.value(QLatin1String("height")).toDouble(), 400.0 + antenna);
    }
}

TEST(TBD900Link, GsmStartWaitsForAUsableSignalLevel)
{
    // A level of 99 means unknown. The first row gets a usable 20 on the third query and succeeds;
    // the second expects the start to fail after 30 queries.
    struct Case { const char* name; QList<QByteArray> replies; int result; int queries; };
    const Case cases[] = {
        {"unknown twice, then 20", {caretFrame(40, bytes({99})), caretFrame(40, bytes({99})), caretFrame(40, bytes({20}))}, 1, 3},
        {"never known", {caretFrame(40, bytes({99}))}, 0, 30},
    };
    for (const Case& c : cases) {
        Bench b(kCaretModel);
        b.signalReplies = c.replies;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 8;
        TBD_SET(p.Mobile.GSM.Username, "gsmuser");
        TBD_SET(p.Mobile.GSM.Password, "gsmpw");
        TBD_SET(p.Mobile.GSM.APN, "apn.example");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), c.result) << c.name;
        EXPECT_EQ(d.m_AlertFlag.load(), c.result) << c.name;
        const QList<QByteArray> m = b.modules();
        EXPECT_EQ(int(startingWith(m, "^40:").size()), c.queries) << c.name;
        // The first eight commands are the same in both rows and end with the first level query;
        // the repeated queries counted above follow them.
        const QList<QByteArray> setUp = m.mid(0, 8);
        // Each text is preceded by its length: 7 for "gsmuser", 5 for "gsmpw", 11 for
        // "apn.example". The last literal is split because the hex escape would otherwise swallow
        // the "a" of "apn".
        EXPECT_EQ(setUp, (QList<QByteArray>{"^25:00", "^53:", "^35:82",
                                            "^33:" + (QByteArray("\x07gsmuser\x05gsmpw")).toHex(),
                                            "^34:" + QByteArray("\x0b" "apn.example").toHex(), "^24:01", "^53:",
                                            "^40:"}))
            << c.name;
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        // The output restarts on every path.
        EXPECT_EQ(d.m_OutputHold, 0);
    }
}

TEST(TBD900Link, FailedModuleStepsEndTheStartAsFailed)
{
    Bench b(kCaretModel);
    b.config.WorkingProfile.Correction.Mode = 8;
    // An empty reply makes step 35 fail.
    b.caretReply(35, {});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // ^33 follows ^35 in the order the GSM test lists, so its absence shows that the start stopped
    // at the refused step.
    EXPECT_TRUE(startingWith(b.modules(), "^33").isEmpty());
    // The hold on the output must be released after a failure too, or the receiver's output would
    // stay held.
    EXPECT_EQ(d.m_OutputHold, 0);
}

TEST(TBD900Link, CaretInternetLinkMovesTheCorrectionPortAndNeedsTheCaster)
{
    Bench b(kCaretModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 1024;
    p.Correction.Port.Port = 0;
    TBD_SET(p.NTRIP.IPAddress, "127.0.0.1");
    {
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        p.NTRIP.Port = std::uint16_t(probe.Port()); // nobody listens there once it stops
        probe.Stop();
    }
    Driver d(&b.config);
    // A short pause between tries keeps the attempts on the dead port from slowing the test.
    d.Internet().Timing.RetryPause = 10;
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    // The driver writes to the working profile itself: `p` refers to it and sees the port move
    // from 0 to 2. The move and the forward mode stay although the start fails for want of a
    // caster.
    EXPECT_EQ(p.Correction.Port.Port, 2);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 2);
    EXPECT_EQ(b.modules(), (QList<QByteArray>{"^25:00", "^24:00"}));
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST(TBD900Link, StopPowersTheModulesDownAndClearsTheLinkFlag)
{
    // The commands expected for each model. The board model has no module to power down, yet its
    // stop must still return 1 and clear the flag.
    struct Case { std::uint32_t model; QList<QByteArray> modules; };
    const Case cases[] = {
        {kCaretModel, {"^8:00", "^25:00", "^24:00"}},
        {kDollarModel, {"$59:05"}},
        {kBoardModel, {}},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Set by hand, since no link was started, so the test sees StopDataLink() itself clear it.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        EXPECT_EQ(b.modules(), c.modules) << std::hex << c.model;
    }
}

TEST(TBD900Link, LinkInfoRowsDependOnTheConnection)
{
    // No port is opened here: the result follows the connection type the box reports, 96 for types
    // 4 and 32, and 0 for 16.
    WaitBox box;
    CGPSConfig config;
    Driver d(&config);
    struct Case { int type; unsigned rows; };
    for (const Case& c : {Case{4, 96u}, Case{16, 0u}, Case{32, 96u}}) {
        box.type = c.type;
        EXPECT_EQ(d.GetLinkInfoFields(), c.rows) << c.type;
    }
}

TEST(TBD900Link, BasePositionIsReadBackFromAWholeReplyOnly)
{
    Bench b(kCaretModel);
    // The same 35-byte layout StartBaseOutput() sends. The angles are radians and come back as
    // degrees: 0.8 as about 45.84 and -0.15 as about -8.59.
    const QByteArray whole = bytes({2, 7}) + QByteArray(" Base    ") + bigDouble(0.8) + bigDouble(-0.15) +
                             bigDouble(512.5);
    b.caretReply(114, caretFrame(114, whole));
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    double lat = 0, lon = 0, h = 0;
    EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
    EXPECT_NEAR(lat, 0.8 * 180 / kPi, 1e-12);
    EXPECT_NEAR(lon, -0.15 * 180 / kPi, 1e-12);
    EXPECT_DOUBLE_EQ(h, 512.5);
    // A caller may pass null for values it does not want.
    EXPECT_EQ(d.GetBasePosition(nullptr, &lon, nullptr), 1);

    // Two of the 35 data bytes are missing, both from the height. The latitude and longitude
    // arrived whole, yet must not be handed out either.
    b.caretReply(114, caretFrame(114, whole.left(33))); // 38 bytes
    // One variable stands in for all three outputs, so a write through any of the pointers would
    // change the 9.0.
    double untouched = 9.0;
    EXPECT_EQ(d.GetBasePosition(&untouched, &untouched, &untouched), 0);
    EXPECT_EQ(untouched, 9.0);

    Bench board(kBoardModel);
    Driver other(&board.config);
    // For this model the call succeeds without a port and writes nothing, so a result of 1 does
    // not by itself mean that a position was read. Callers should set their variables beforehand.
    EXPECT_EQ(other.GetBasePosition(&untouched, nullptr, nullptr), 1);
    EXPECT_EQ(untouched, 9.0);
}

TEST(TBD900Link, CaretNtripCommandsCarryTheCasterAndUndoOnFailure)
{
    Bench b(kCaretModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Correction.Message = 2;
    TBD_SET(p.NTRIP.IPAddress, "10.1.2.3");
    p.NTRIP.Port = 2101;
    TBD_SET(p.NTRIP.Username, "nu");
    TBD_SET(p.NTRIP.Password, "np");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    // A length byte of 8, the address, then the port with its high byte first: 2101 is 0x0835. The
    // literal is split so that the digits of the address do not join the hex escape.
    const QByteArray caster = QByteArray("\x08" "10.1.2.3") + bytes({0x08, 0x35});
    EXPECT_EQ(b.modules(), (QList<QByteArray>{"^53:", "^50:" + (bytes({0}) + caster + "\x02nu\x02np").toHex()}));

    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    // Passes over the two commands of the source table call above.
    const QList<QByteArray> m = b.modules().mid(2);
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0], "^53:");
    // The correction input is switched off before the connection is made and on again after it, as
    // the last command shows.
    EXPECT_EQ(m[1], "^8:00");
    // The same caster block as in ^50, with the mountpoint put between the port and the user name
    // and a zero byte at the end.
    EXPECT_EQ(m[2], "^56:" + (bytes({0}) + caster + "\x03MNT\x02nu\x02np" + bytes({0})).toHex());
    EXPECT_TRUE(m[3].startsWith("^8:22"));

    // A refused caster connection undoes the modem state.
    b.caretReply(56, {});
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 0);
    const QList<QByteArray> undo = b.modules();
    // The same three commands StopDataLink() sends for this model.
    EXPECT_EQ(undo.mid(undo.size() - 3), (QList<QByteArray>{"^8:00", "^25:00", "^24:00"}));

    // Without a mountpoint only the modem is reset.
    const qsizetype before = b.modules().size();
    EXPECT_EQ(d.ConnectNtripViaReceiver("", 0, 0), 1);
    EXPECT_EQ(b.modules().mid(before), QList<QByteArray>{"^53:"});
}

TEST(TBD900Link, OverlongModemTextsAreRefusedUnsent)
{
    Bench b(kCaretModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    // 199 and 99 characters each fit a length byte, but with the lengths, the port and the leading
    // byte the command passes 300 bytes.
    TBD_SET(p.NTRIP.IPAddress, std::string(199, 'h').c_str());
    TBD_SET(p.NTRIP.Username, std::string(99, 'u').c_str());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Each text fits its length byte, but not all of them one frame.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 0);
    EXPECT_TRUE(startingWith(b.modules(), "^50").isEmpty());
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 0);
    EXPECT_TRUE(startingWith(b.modules(), "^56").isEmpty());

    // A text over 255 bytes cannot carry its length byte: refused, and said.
    TBD_SET(p.NTRIP.IPAddress, "10.1.2.3");
    // Host and user are short again, so the 300-character mountpoint is the one text left that can
    // cause the refusal.
    TBD_SET(p.NTRIP.Username, "u");
    const std::string mount(300, 'm');
    EXPECT_EQ(d.ConnectNtripViaReceiver(mount.c_str(), 0, 0), 0);
    EXPECT_TRUE(startingWith(b.modules(), "^56").isEmpty());
    ASSERT_FALSE(b.box.errors.isEmpty());
    EXPECT_TRUE(b.box.errors.last().contains(u"longer than 255")) << b.box.errors.last().toStdString();
    // The modem state is undone as for any failed step.
    const QList<QByteArray> m = b.modules();
    EXPECT_EQ(m.mid(m.size() - 3), (QList<QByteArray>{"^8:00", "^25:00", "^24:00"}));
}

TEST(TBD900Link, PasswordsStayOutOfTheTrace)
{
    Bench b(kCaretModel);
    // A usable level on the first query, so the start gets through and the user name and password
    // are really sent.
    b.signalReplies = {caretFrame(40, bytes({18}))};
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    TBD_SET(p.Mobile.GSM.Username, "Gq4login");
    TBD_SET(p.Mobile.GSM.Password, "Gz8secret");
    TBD_SET(p.Mobile.GSM.APN, "apn.example");
    TBD_SET(p.NTRIP.IPAddress, "10.1.2.3");
    p.NTRIP.Port = 2101;
    TBD_SET(p.NTRIP.Username, "Nk3user");
    TBD_SET(p.NTRIP.Password, "Nx9secret");
    qvtest::TempFolder dir;
    // The setting is shared by all ports, so it is turned on before the driver exists and off
    // again once it is gone.
    CGPSSerial::SetTraceSetting(1);
    {
        Driver d(&b.config);
        // Set before the port opens, so the trace goes to the temporary folder from the start.
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 1), 1);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Proves that the commands were traced at all; with an empty file the checks for the secrets
    // would pass for nothing.
    EXPECT_TRUE(trace.contains("10.1.2.3")) << trace.left(400).constData();
    for (const char* secret : {"Gq4login", "Gz8secret", "Nk3user", "Nx9secret"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
    // The module heard them all the same.
    bool heard = false;
    // The other half of the proof: the password did go out on the wire, so its absence from the
    // trace is not due to an unsent command.
    for (const QByteArray& f : b.frames())
        heard = heard || f.contains("Nx9secret");
    EXPECT_TRUE(heard);
}

TEST(TBD900Link, DollarSourcetableRelayedByTheModuleEqualsTheCastersOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    // The table fetched directly from the caster is the reference for the relayed one.
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    // Two empty tables would compare as equal, so the reference must hold entries.
    ASSERT_GT(own.GetCount(), 0);
    const QByteArray table = str2str::RawSourcetable(caster.Port());
    ASSERT_TRUE(table.contains("STR;")) << table.constData();

    Bench b(kDollarModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    TBD_SET(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(caster.Port());
    // The GSM module behind the controller board: its text commands are
    // accepted, and on opening it relays what the caster answered.
    const QByteArray relayed = str2str::AsRelayed(table);
    // `relayed` is captured by value, so the script keeps its own copy. OPEN is tested first
    // because it also matches the general "NETHRA," prefix, which answers with a plain OK.
    b.rx.answerOthers([relayed](const QByteArray& line) -> QByteArray {
        if (line == "NETHRA,OPEN")
            return "NETHRA,OPEN,OK\r\n" + relayed;
        if (line.startsWith("NETHRA,"))
            return line + ",OK";
        return {};
    });
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    const QStringList differences = str2str::TableDifferences(d.m_Sourcetable, own);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    // The module switch went out around the exchange, inside the output bracket.
    EXPECT_EQ(startingWith(b.modules(), "$53"), (QList<QByteArray>{"$53:02", "$53:00"}));
    EXPECT_EQ(d.m_OutputHold, 0);

    // A module that lists nothing is reported.
    b.rx.answerOthers([](const QByteArray& line) -> QByteArray {
        // A well-formed table with no entries: the exchange itself succeeds, and the call must
        // still return 0 with a message.
        if (line == "NETHRA,OPEN")
            return "NETHRA,OPEN,OK\r\nSOURCETABLE 200 OK\r\nENDSOURCETABLE";
        return line.startsWith("NETHRA,") ? line + ",OK" : QByteArray();
    });
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 0);
    ASSERT_FALSE(b.box.errors.isEmpty());
    EXPECT_EQ(b.box.errors.last(), QStringLiteral("No source table entries received"));
}

namespace {

// A caster port nobody listens on.
int closedPort()
{
    // Starting a caster finds a free port number; after Stop() a connection to it fails.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    return port;
}

} // namespace

TEST(TBD900Link, DollarAndBoardLinksPickTheirPathByLinkType)
{
    // Differs from the switch-off packet of the other tests in its fourth byte, 0 in place of 1.
    const QByteArray off0 = appFile(bytes({7, 4, 255, 0, 0, 0}));
    // `result` is what StartDataLink() returns and `forward` the mode it leaves in the internet
    // link: 2 for the receiver port, 1 for a port of its own, 0 where the internet is not used.
    struct Case { const char* name; std::uint32_t model; int link, dataPort, result, forward; QList<QByteArray> modules; int packets; };
    // The internet rows expect a result of 0, as nobody listens at the caster's port. The path
    // chosen still shows in the forward mode and the module command, both set before the
    // connection fails.
    const Case cases[] = {
        {"D device on a receiver port", kDollarModel, 2, 0, 1, 0, {"$59:05"}, 0},
        {"D radio rover", kDollarModel, 4, 0, 1, 0, {"$59:03"}, 2},
        {"D internet to the receiver port", kDollarModel, 1024, 0, 0, 2, {"$59:06"}, 0},
        {"D internet to a port of its own", kDollarModel, 1024, 7, 0, 1, {"$59:05"}, 0},
        {"B internet, model with a forward port", kBoardModel, 1024, 0, 0, 1, {}, 0},
        {"B internet, other model", 0x80220002u, 1024, 0, 0, 2, {}, 0},
        {"B radio: nothing to set up", kBoardModel, 4, 0, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = c.link;
        // Decides between the two D internet rows: 0 sends the corrections to the receiver port, 7
        // to a port of their own.
        p.Internet.DataPort = c.dataPort;
        p.Internet.Mode = 8;
        TBD_SET(p.NTRIP.IPAddress, "127.0.0.1");
        p.NTRIP.Port = std::uint16_t(closedPort());
        Driver d(&b.config);
        d.Internet().Timing.RetryPause = 10;
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), c.result) << c.name;
        EXPECT_EQ(d.m_AlertFlag.load(), c.result) << c.name;
        EXPECT_EQ(d.Internet().ForwardMode.load(), c.forward) << c.name;
        EXPECT_EQ(b.modules(), c.modules) << c.name;
        const QList<QByteArray> packets = b.packets();
        EXPECT_EQ(int(packets.size()), c.packets) << c.name;
        // Of these rows, the radio rover alone sends packets, and the first must be the
        // switch-off.
        if (c.packets == 2) {
            EXPECT_EQ(packets[0], off0) << c.name;
        }
        d.Internet().Disconnect();
    }
}

TEST(TBD900Link, BoardSerialLinkFailsOnAPortThatDoesNotOpen)
{
    Bench b(kBoardModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 256;
    // No device path is mapped to this number, so opening it fails.
    p.SerialRTK.Port = 97; // no device behind it
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // The failure must come before anything is sent to the board.
    EXPECT_TRUE(b.frames().isEmpty());
}

namespace {

// Every byte the receiver port got, for a test in which nothing but
// corrections reach it.
struct PortSink
{
    std::mutex lock;
    std::condition_variable grew;
    QByteArray bytes;
    // Takes all pending bytes and empties the buffer, so the same bytes are not handed over twice.
    // Waiters are woken after the lock is released.
    void take(QByteArray& pending)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            bytes.append(pending.constData(), pending.size());
        }
        pending.clear();
        grew.notify_all();
    }
    // `n` is the total received since the start, not the number of new bytes. Returns false when
    // the time runs out first.
    bool WaitFor(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(lock);
        return grew.wait_for(g, std::chrono::milliseconds(ms), [&] { return bytes.size() >= n; });
    }
    QByteArray Data()
    {
        std::lock_guard<std::mutex> g(lock);
        // Copies the bytes, so the caller does not share the buffer take() goes on filling.
        return QByteArray(bytes.constData(), bytes.size());
    }
};

} // namespace

// RTKLIB's str2str as the caster the controller's own link reaches; its
// corrections are written to the receiver port as they come.
TEST(TBD900Link, InternetCorrectionsFromARealCasterReachTheReceiverPort)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str is not installed";
    // The smallest RTCM 3 frame: preamble, a length of zero and three CRC bytes. The size is
    // passed because the zero bytes would end a C string.
    const QByteArray rtcm("\xD3\x00\x00\x47\xEA\x4B", 6);
    Bench b(0x80220002u);
    PortSink sink;
    b.rx.answerFrames([&sink](QByteArray& pending) {
        sink.take(pending);
        return QByteArray();
    });
    // Declared after the sink it refers to, so it is destroyed first.
    str2str::FedCaster<PortSink> caster(rtcm, sink);
    ASSERT_TRUE(caster.Running());
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    G2Internet& link = d.Internet();
    ASSERT_EQ(str2str::StartWhileCasterStarts(link, [&d] { return d.StartDataLink(1, 0, 0, 0, 0, 0); }), 1);
    EXPECT_EQ(link.ForwardMode.load(), 2);
    // Starting the link has already fetched the caster's table.
    EXPECT_GT(d.m_Sourcetable.GetCount(), 0);
    ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    ASSERT_EQ(link.GetCasterCount(), 1);
    EXPECT_EQ(link.GetCaster(0)->Mountpoint, QByteArray("MNT"));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return sink.Data().endsWith(rtcm); }, 30000)) << sink.Data().toHex().constData();
    // Stopping first keeps the link from adding bytes to the port while the final copy is
    // examined.
    d.StopDataLink();
    const QByteArray got = sink.Data();
    // Everything ahead of the six-byte frame must be the letter P, so a stray driver command or a
    // damaged byte would fail the comparison.
    const qsizetype probes = got.size() - rtcm.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
}

TEST(TBD900Link, DollarRadioReadOpensTheReceiversRadioAroundTheQuery)
{
    Bench b(kDollarModel);
    b.config.WorkingProfile.Correction.Mode = 4;
    // The internal radio behind the controller board answers its channel query.
    const QByteArray query = bytes({0x55, 0xAA, 0x03, 0x24, 0x00, 0x00, 0x27});
    // Atomic because the receiver's thread counts while the test reads.
    std::atomic<int> queries{0};
    b.rx.answerFrames([&b, &queries, query](QByteArray& pending) {
        if (pending.startsWith(query)) {
            // The query is removed once answered, or it would be seen again on the next call.
            // Anything else goes to the usual module script.
            pending.remove(0, query.size());
            ++queries;
            // The last byte is the channel, and the driver must report the same 6 below.
            return bytes({0x55, 0xAB, 0x03, 0x24, 6});
        }
        return b.module.answer(pending);
    });
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(queries.load(), 1);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 6);
    EXPECT_EQ(b.modules(), (QList<QByteArray>{"$53:01", "$53:00"}));
    EXPECT_TRUE(b.box.texts.contains(G2Text(15143)));
    // The radio's answer is not a packet of the board's framing, so the port must be back in its
    // normal mode afterwards.
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::StxEtx);
    EXPECT_EQ(d.m_OutputHold, 0);
}

TEST(TBD900Link, DollarNtripThroughTheGsmModuleThenTakesCorrections)
{
    Bench b(kDollarModel);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    TBD_SET(p.NTRIP.IPAddress, "10.1.2.3");
    p.NTRIP.Port = 2101;
    std::atomic<int> opened{0};
    b.rx.answerOthers([&opened](const QByteArray& line) -> QByteArray {
        if (line == "NETHRA,OPEN") {
            ++opened;
            // "ICY 200 OK" is how an NTRIP caster accepts a mountpoint, in contrast to the
            // SOURCETABLE answer of the table test.
            return "NETHRA,OPEN,OK\r\nICY 200 OK";
        }
        return line.startsWith("NETHRA,") ? line + ",OK" : QByteArray();
    });
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    EXPECT_EQ(opened.load(), 1);
    EXPECT_TRUE(b.lines().contains("NETHRA,IPSET,10.1.2.3,2101,MNT"));
    EXPECT_EQ(d.m_OutputHold, 0);
    // Once the caster has accepted, exactly one request goes to the board, and the output hold is
    // back at 0.
    EXPECT_EQ(requests(b.packets()), 1);
}
