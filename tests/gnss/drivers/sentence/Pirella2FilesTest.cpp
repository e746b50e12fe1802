// The second-generation Pirella driver's L-band settings, PPP seed, raw
// logging to the receiver's disk, its file list, occupation marks and file
// deletion, against a scripted receiver on COM1.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "gnss/core/CGPSPosition.h"
#include "Pirella2Bench.h"
#include "support/QbfBlockBuilder.h"

namespace {

using pirella2bench::Bench;
using pirella2bench::Driver;
using pirella2bench::fwd;
using pirella2bench::Lines;

// Gives every beam the same rate and uses the id as its name, so the tests differ only in id and
// frequency.
G2DataLBandBeamConfig beam(const char* id, double frequency)
{
    G2DataLBandBeamConfig b;
    b.m_Text = QString::fromLatin1(id);
    b.m_Frequency = frequency;
    b.m_BaudRate = 1200;
    b.m_Name = b.m_Text;
    return b;
}

// LOG2 is the file being written. The entries "all" and "a,b" are there for the deletion test:
// both are listed, yet neither may reach the remove command. The sizes are multiples of 1024, so
// they convert without a remainder.
const QByteArray kListing = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                            "<DiskInfo>\r\n"
                            "  <Disk name=\"DSK1\" free=\"1048576\" size=\"4194304\">\r\n"
                            "    <File name=\"LOG1\" size=\"2048\" current=\"no\"/>\r\n"
                            "    <File name=\"LOG2\" size=\"4096\" current=\"yes\"/>\r\n"
                            "    <File name=\"all\" size=\"1024\" current=\"no\"/>\r\n"
                            "    <File name=\"a,b\" size=\"1024\" current=\"no\"/>\r\n"
                            "  </Disk>\r\n"
                            "</DiskInfo>\r\n";

// The read sends its commands in a fixed order and merges two listings, the service's beams first
// and the user beams after them. The selected beam is then an index into the merged list.
TEST(Pirella2Files, LBandReadCreatesTheUserBeamsFirst)
{
    Bench b;
    // This refusal does not fail the read, which still returns 1 below. The refused seed query at
    // the end does.
    b.receiver.refuse("getLBAS1AccessCtrl");
    b.receiver.reply("lstLBandBeams", "LBandBeams, LBAS1|AORW, 1545865000, baud2400, AORW, , Enabled\r\n"
                                      "LBandBeams, LBAS1|IOR, 1545845000, baud2400, IOR, , Enabled\r\n");
    b.receiver.reply("getLBandBeams", "LBandBeams, User1, 1539982500, baud1200, User1, , Enabled\r\n"
                                      "LBandBeams, User2, 1545000000, baud1200, User2, , Enabled\r\n"
                                      "LBandBeams, User3, 1546000000, baud1200, User3, , Enabled\r\n");
    b.receiver.reply("getLBandSelectMode", "LBandSelectMode, manual, LBAS1, LBAS1|IOR\r\n");
    b.receiver.reply("getPPPDatumOffset", "PPPDatumOffset, manual, 0.125, -0.250, 1.500\r\n");
    b.receiver.reply("getPPPAutoSeed", "PPPAutoSeed, RTKFixed\r\n");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // This beam must be gone afterwards, since a read replaces the list and would otherwise leave
    // six entries.
    d.m_LBandConfig.AddBeam(beam("User9", 1.0)); // an earlier read
    EXPECT_EQ(d.GetLBandConfig(), 1);
    // sent() hands over the commands recorded since its last call, so each comparison covers one
    // step only.
    EXPECT_EQ(b.receiver.sent(),
              (Lines{"lstInternalFile, Identification", "lstInternalFile, LBAS1Access", "getLBAS1AccessCtrl",
                     "setLBandBeams, User1, , baud1200, User1, , Enabled",
                     "setLBandBeams, User2, , baud1200, User2, , Enabled",
                     "setLBandBeams, User3, , baud1200, User3, , Enabled", "lstLBandBeams", "getLBandBeams",
                     "getLBandSelectMode", "getPPPDatumOffset", "getPPPAutoSeed"}));
    const G2DataLBandConfig& l = d.m_LBandConfig;
    ASSERT_EQ(l.GetBeamCount(), 5);
    const char* ids[] = {"LBAS1|AORW", "LBAS1|IOR", "User1", "User2", "User3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.GetBeam(i)->m_Text, QLatin1String(ids[i]));
    EXPECT_EQ(l.GetBeam(2)->m_Frequency, 1539982500.0);
    EXPECT_EQ(l.GetBeam(0)->m_BaudRate, 2400);
    // The select reply names LBAS1|IOR, which stands second in the merged list, so the index is 1.
    EXPECT_EQ(l.m_SelectedBeam, 1.0);
    EXPECT_EQ(l.m_DatumOffset[1], -0.25);
    EXPECT_EQ(l.m_AutoSeedMode, 2);

    // A counted command refused fails the read.
    b.receiver.refuse("getPPPAutoSeed");
    EXPECT_EQ(d.GetLBandConfig(), 0);
}

// User beams go out grouped by id, User1 before User2, and beams of the service are not written
// back. A selection that is not in the list leaves out the select command and makes the result 0,
// but the remaining settings are still sent.
TEST(Pirella2Files, LBandWriteSendsBeamsByIdAndTheRestEvenWithoutASelection)
{
    // The frequencies are rounded to whole numbers: 1545000000.4 goes out as 1545000000 and
    // 1546000000.6 as 1546000001. The comparison is exact, so the capital S that the write uses
    // has to stand here too.
    const Lines head = {"SetLBandBeams, User1, 1539982500, baud1200, User1, , Enabled",
                        "SetLBandBeams, User2, 1545000000, baud1200, User2, , Enabled",
                        "SetLBandBeams, User2, 1546000001, baud1200, User2, , Enabled"};
    // The PVT mode is read before it is written, because the PPP part is changed within the list
    // the receiver reports. No mode is scripted here, so ppp is the only entry. The access code
    // goes last.
    const Lines tail = {"setPPPDatumOffset, manual, 0.125, -0.250, 1.500", "setPPPAutoSeed, DGPS",
                        "setLBAS1RefStations, RTCMV, \"all\"", "getPVTMode", "setPVTMode, Rover, ppp", "getPVTMode",
                        "exeLBAS1AccessCtrl, ABC123"};
    const struct
    {
        const char* what;
        double selected;
        Lines select;
        int result;
    } cases[] = {
        {"a beam of the list", 1, {"setLBandSelectMode, manual, LBAS1, LBAS1|IOR"}, 1},
        {"an index past the list", 7, {}, 0},
        {"a negative index", -1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // A reference is enough here: the test edits the driver's own settings, which
        // SetLBandConfig then sends.
        G2DataLBandConfig& l = d.m_LBandConfig;
        // Users in list order per id, whatever the list's own order.
        l.AddBeam(beam("User2", 1545000000.4));
        l.AddBeam(beam("LBAS1|IOR", 1545845000));
        l.AddBeam(beam("User1", 1539982500));
        l.AddBeam(beam("User2", 1546000000.6));
        // The index counts in the list as it was filled, where LBAS1|IOR is second, and not in the
        // order in which the beams are sent.
        l.m_SelectedBeam = c.selected;
        l.m_DatumOffset[0] = 0.125;
        l.m_DatumOffset[1] = -0.25;
        l.m_DatumOffset[2] = 1.5;
        l.m_AutoSeedMode = 1;
        l.m_AccessCode = QStringLiteral("ABC123");
        d.m_LBandPppFlag = 1;
        EXPECT_EQ(d.SetLBandConfig(), c.result);
        EXPECT_EQ(b.receiver.sent(), head + c.select + tail);
    }
}

// The seed mode is turned into its text, with "none" for an unknown number such as 7. With the PPP
// flag at 0 the ppp entry is taken out of the reported mode list and the other entries are kept in
// lower case.
TEST(Pirella2Files, LBandSeedModesAndThePppFlag)
{
    const struct
    {
        int mode;
        const char* text;
    } cases[] = {{0, "none"}, {1, "DGPS"}, {2, "RTKFixed"}, {3, "All"}, {7, "none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Bench b;
        b.receiver.reply("getPVTMode", "PVTMode, Rover, StandAlone+PPP+RTKFixed, auto\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        d.m_LBandConfig.AddBeam(beam("User1", 1539982500));
        d.m_LBandConfig.m_AutoSeedMode = c.mode;
        d.m_LBandPppFlag = 0;
        // An access text the command cannot carry is not sent.
        d.m_LBandConfig.m_AccessCode = QStringLiteral("AB,C");
        // The access code contains a comma and is left out, but the write as a whole still
        // succeeds.
        EXPECT_EQ(d.SetLBandConfig(), 1);
        const Lines sent = b.receiver.sent();
        EXPECT_TRUE(sent.contains("setPPPAutoSeed, " + QByteArray(c.text)));
        EXPECT_TRUE(sent.contains("setPVTMode, Rover, standalone+rtkfixed"));
        EXPECT_FALSE(sent.last().startsWith("exeLBAS1AccessCtrl"));
    }
}

// Job 9 reads the L-band settings and job 8 writes them. Both results are available as soon as the
// call returns, so the beam list can be checked directly afterwards.
TEST(Pirella2Files, LBandJobsOfTheConnectionTask)
{
    Bench b;
    b.receiver.reply("getLBandBeams", "LBandBeams, User1, 1539982500, baud1200, User1, , Enabled\r\n");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartConnectThread(9, QStringLiteral("L-band")), 1);
    ASSERT_EQ(d.m_LBandConfig.GetBeamCount(), 1);
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_Text, u"User1");
    // Throws away the commands of the read, so that the next check sees only those of the write.
    b.receiver.sent();
    // Nothing selected that the list holds: the write is reported as failed.
    d.m_LBandConfig.m_SelectedBeam = 3;
    EXPECT_EQ(d.StartConnectThread(8, QStringLiteral("L-band")), 0);
    EXPECT_TRUE(b.receiver.sent().contains("setLBAS1RefStations, RTCMV, \"all\""));
    d.m_LBandConfig.m_SelectedBeam = 0;
    EXPECT_EQ(d.StartConnectThread(8, QStringLiteral("L-band")), 1);
    EXPECT_TRUE(b.receiver.sent().contains("setLBandSelectMode, manual, LBAS1, User1"));
}

// The seed height is the position's height plus the antenna height: 50.0 and 2.0 make 52.0000.
// Latitude and longitude go out in degrees with nine decimals.
TEST(Pirella2Files, SeedPosition)
{
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 194;
    b.config.WorkingProfile.Antenna.Height = 2.0;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    G2DataPosGeod at;
    at.m_Lat = 47.123456789;
    at.m_Lon = -8.5;
    at.m_Height = 50.0;
    EXPECT_EQ(d.SeedReceiver(&at, 1), 1);
    EXPECT_EQ(b.receiver.sent(), Lines{"exePPPSetSeedGeod, 47.123456789, -8.500000000, 52.0000"});
    // The service's own requests clear the seed, whatever the position.
    for (const int kind : {2, 3}) {
        // The same position is passed as before, so the zeros come from the kind of request and
        // not from the data.
        EXPECT_EQ(d.SeedReceiver(&at, kind), 1);
        EXPECT_EQ(b.receiver.sent(), Lines{"exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000"});
    }
    b.receiver.refuse("exePPPSetSeedGeod, 47.123456789, -8.500000000, 52.0000");
    EXPECT_EQ(d.SeedReceiver(&at, 1), 0);
}

// Each code is a single power of two from 2 to 1024. A combined value such as 3, or a power
// outside that range, has no text.
TEST(Pirella2Files, LoggingIntervals)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{2, "msec100"}, {4, "msec200"}, {8, "msec500"}, {16, "sec1"},   {32, "sec2"},  {64, "sec5"},
                 {128, "sec10"}, {256, "sec15"}, {512, "sec30"}, {1024, "sec60"}, {3, ""},     {1, ""}, {2048, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(G2Pirella2::IntervalText(c.code), QByteArray(c.text)) << c.code;
}

// The receiver's own file naming is read before it is overwritten and written back after the
// streams have stopped. A stop without a start has nothing saved, so it sends no naming command.
TEST(Pirella2Files, LoggingKeepsAndRestoresTheReceiversNaming)
{
    Bench b;
    b.receiver.reply("getFileNaming", "FileNaming, DSK1, IGS24H, \"SITE\"\r\n");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Before any start only the streams are stopped.
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("X")), 1);
    EXPECT_EQ(b.receiver.sent(), (Lines{"setQBFOutput, Stream1, none, none, off", "setQBFOutput, Stream7, none, none, off"}));

    // Interval code 3 has no text, so the stream command ends right after its last comma.
    EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("PT0815"), 3, 0), 1);
    EXPECT_EQ(b.receiver.sent(),
              (Lines{"getFileNaming", "setFileNaming, DSK1, FileName, PT0815", "setMarkerParameters, \"PT0815\"",
                     "setQBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility,"}));
    EXPECT_EQ(d.IsRawLogging(), 1);
    QString file;
    d.GetRawLogFile(file);
    EXPECT_EQ(file, u"PT0815");

    // Stopping turns off both streams first and restores the naming last, quotes around the name
    // included.
    EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("PT0815")), 1);
    EXPECT_EQ(b.receiver.sent(), (Lines{"setQBFOutput, Stream1, none, none, off", "setQBFOutput, Stream7, none, none, off",
                                        "setFileNaming, DSK1, IGS24H, \"SITE\""}));
    EXPECT_EQ(d.IsRawLogging(), 0);
}

// A refused command makes the start fail but does not cut the sequence short, so all four commands
// are still sent. A name that the command could not carry is turned away before the first one goes
// out.
TEST(Pirella2Files, LoggingRefusals)
{
    const struct
    {
        const char* what;
        const char* name;
        const char* refused;
        int sent;
    } cases[] = {
        {"a refused naming", "PT1", "setFileNaming, DSK1, FileName, PT1", 4},
        {"a refused stream", "PT1", "setQBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility, sec1", 4},
        {"a comma in the name", "PT,1", "", 0},
        {"a quote in the name", "PT\"1", "", 0},
        {"a control character in the name", "PT\t1", "", 0},
        {"no name", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        if (*c.refused)
            b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Interval code 16 gives sec1, which must match the text of the refused stream command in
        // the table.
        EXPECT_EQ(d.StartRawLoggingWithNote(QString::fromLatin1(c.name), 16, 0), 0);
        EXPECT_EQ(b.receiver.sent().size(), c.sent);
        // After a failed start the driver must not claim to be logging, even where the stream
        // command itself was accepted.
        EXPECT_EQ(d.IsRawLogging(), 0);
    }
}

// The running log is the entry marked current="yes". Its name is found by asking for a new
// listing, so a refused listing returns 0 and leaves the caller's text as it was.
TEST(Pirella2Files, DiskListingAndTheRunningLog)
{
    Bench b;
    b.receiver.reply("lstDiskInfo, DSK1", kListing);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    QString name;
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, u"LOG2");
    EXPECT_EQ(b.receiver.sent(), Lines{"lstDiskInfo, DSK1"});
    std::uint64_t free = 0, total = 0;
    ASSERT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
    // The listing gives bytes, and 1048576 and 4194304 make 1024 and 4096 units.
    EXPECT_EQ(free, 1024u);
    EXPECT_EQ(total, 4096u);
    // Names that cannot be deleted are still listed, as the count of four shows.
    EXPECT_EQ(d.m_FileList.GetFileCount(), 4);
    EXPECT_EQ(d.GetMemoryInfo(), 1);

    b.receiver.refuse("lstDiskInfo, DSK1");
    name = QStringLiteral("kept");
    EXPECT_EQ(d.GetRawLogFileName(&name), 0);
    EXPECT_EQ(name, u"kept");
    EXPECT_EQ(d.GetMemoryInfo(), 0);
}

// Deletion is checked against the file list read earlier, and a refused name sends nothing at all.
// "*" is the only way to remove everything. The receiver's own word for it is turned down in
// either case, even though a file of that name exists.
TEST(Pirella2Files, DeleteOnlyAllOrAListedPlainName)
{
    const struct
    {
        const char* name;
        QByteArray sent;
        int result;
    } cases[] = {
        {"*", "exeRemoveFile, DSK1, all", 1},
        {"LOG1", "exeRemoveFile, DSK1, LOG1", 1},
        {"LOG9", "", 0},   // not listed
        {"all", "", 0},    // listed, but the receiver would take every file
        {"ALL", "", 0},
        {"a,b", "", 0},    // listed, but a second argument
        {"LOG1\r\nexeRemoveFile, DSK1, all", "", 0},
        {"", "", 0},
        {"**", "", 0},
    };
    Bench b;
    b.receiver.reply("lstDiskInfo, DSK1", kListing);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Without this read the driver would hold no names, and LOG1 would be refused as not listed.
    ASSERT_EQ(d.RequestFileList(), 1);
    b.receiver.sent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.DeleteFiles(c.name, -1), c.result);
        // Exactly one command is expected for an accepted name, so the deletion does not fetch the
        // list again.
        EXPECT_EQ(b.receiver.sent(), c.sent.isEmpty() ? Lines{} : Lines{c.sent});
    }
    b.receiver.refuse("exeRemoveFile, DSK1, LOG1");
    // LOG1 passes the driver's own check, so this 0 comes from the receiver's refusal.
    EXPECT_EQ(d.DeleteFiles("LOG1", 0), 0);
}

QByteArray pvtGeodetic(double latDeg, double lonDeg, double height)
{
    // The block carries radians, while the tests give degrees.
    const double rad = 1.0 / 57.295779513082320;
    return qbftest::Block(4007, 96).time(3600000, 2100).u1(14, 4).f8(16, latDeg * rad).f8(24, lonDeg * rad).f8(32, height).bytes();
}

// X, Y, Z of PROJ for a WGS 84 latitude, longitude and height.
QList<double> projXyz(double lat, double lon, double h)
{
    QProcess p;
    // EPSG:4979 is WGS 84 with latitude, longitude and height, and EPSG:4978 is its geocentric
    // form. The input is written with latitude first, following the axis order of EPSG:4979.
    p.start(QStringLiteral("cs2cs"), {"-f", "%.4f", "EPSG:4979", "EPSG:4978"});
    if (!p.waitForStarted(5000))
        return {};
    p.write(QString::asprintf("%.12f %.12f %.4f\n", lat, lon, h).toLatin1());
    // cs2cs reads until its input ends, so the channel has to be closed before waiting for it to
    // finish.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    QList<double> out;
    for (const QString& f : QString::fromLatin1(p.readAllStandardOutput()).simplified().split(u' '))
        out.append(f.toDouble());
    // An empty list reports failure, which the caller catches by checking for three values.
    return out.size() >= 3 ? out.mid(0, 3) : QList<double>{};
}

// PROJ's cs2cs runs as a process of its own: kept out of the sanitizer's
// runs, which cannot fork once threads run.
TEST(Pirella2FilesPeer, OccupationMarks)
{
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 194;
    b.config.WorkingProfile.Antenna.Height = 1.5;
    CGPSPosition position;
    // The driver gets its position through this service, so the hook points to the local object
    // and is taken back at the end of the test.
    driverServices().positionService = [&position] { return &position; };
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // The expected height comes from the configuration's own calculation, so the test checks its
    // place and format but not the antenna model's arithmetic.
    const QByteArray begin = fwd(QString::asprintf("setObserverComment, \"BEGIN_POINT;;;%.3f\"",
                                                   b.config.GetAntennaHeight(1)).toLatin1());
    // No position yet: no place to name.
    EXPECT_EQ(d.MarkOccupation(0, "P1", ""), 1);
    EXPECT_EQ(b.receiver.sent(), Lines{begin});

    d.feed(pvtGeodetic(47.25, 8.75, 512.5));
    // With a position known, the begin mark is followed by a second comment that carries the
    // geocentric coordinates.
    EXPECT_EQ(d.MarkOccupation(0, "P1", ""), 1);
    const Lines sent = b.receiver.sent();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.first(), begin);
    const QByteArray prefix = fwd("setObserverComment, \"XYZ;");
    ASSERT_TRUE(sent.last().startsWith(prefix) && sent.last().endsWith("\""));
    // Cuts off the command's start and the closing quote, which leaves three numbers separated by
    // semicolons.
    const QList<QByteArray> xyz = sent.last().mid(prefix.size()).chopped(1).split(';');
    ASSERT_EQ(xyz.size(), 3);
    // The comparison with PROJ runs only where the tool is installed. The form of the command has
    // been checked by then in any case.
    if (!QStandardPaths::findExecutable(QStringLiteral("cs2cs")).isEmpty()) {
        const QList<double> theirs = projXyz(47.25, 8.75, 512.5);
        ASSERT_EQ(theirs.size(), 3);
        // Each axis may differ by at most 0.001.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[i].toDouble(), theirs[i], 0.001) << i;
    }

    // The end mark carries name, note and height and sends no coordinates, although a position is
    // still available.
    EXPECT_EQ(d.MarkOccupation(1, "P1", "fence post"), 1);
    EXPECT_EQ(b.receiver.sent(), Lines{fwd(QString::asprintf("setObserverComment, \"END_POINT;P1;fence post;%.3f\"",
                                                             b.config.GetAntennaHeight(1)).toLatin1())});
    // Kind 2 is accepted but produces no command.
    EXPECT_EQ(d.MarkOccupation(2, "P1", ""), 1);
    EXPECT_TRUE(b.receiver.sent().isEmpty());
    // Texts that would end the comment or add a field are not sent.
    for (const char* bad : {"P\"1", "P;1", "P\r1"}) {
        EXPECT_EQ(d.MarkOccupation(1, bad, ""), 0) << bad;
        EXPECT_EQ(d.MarkOccupation(1, "P1", bad), 0) << bad;
    }
    EXPECT_TRUE(b.receiver.sent().isEmpty());
    driverServices().positionService = nullptr;
}

} // namespace
