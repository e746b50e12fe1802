// The Pirella driver's logging against a scripted receiver: the disk
// listing and the running log's name, raw logging with the receiver's
// naming kept and given back, occupation comments, deletes, the seed and
// the L-band settings.

#include <gtest/gtest.h>

#include <cmath>

#include "gnss/core/CGPSPosition.h"
#include "PirellaBench.h"
#include "support/QbfBlockBuilder.h"

namespace {

using namespace pirellabench;

// Sizes are in bytes, and two of the three large ones don't fit 32 bits even after halving. The
// entry marked current is the log being written.
const QByteArray kDisk =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
    "<Disk name=\"DSK1\" free=\"6442450944\" size=\"8589934592\">\r\n"
    "<File name=\"log0001.qbf\" size=\"5368709120\" current=\"no\" />\r\n"
    "<File name=\"site2.qbf\" size=\"2048\" current=\"yes\" />\r\n"
    "</Disk>\r\n";

TEST(PirellaLogging, DiskListingAndTheRunningLog)
{
    Bench b;
    b.receiver.reply("lstDiskInfo, DSK1", kDisk);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetMemoryInfo(), 1);
    EXPECT_EQ(b.receiver.sent(), Lines{"lstDiskInfo, DSK1"});
    // Sizes above 4 GiB stay whole.
    std::uint64_t free = 0, total = 0;
    d.m_FileList.GetFreeSpace(&free);
    d.m_FileList.GetTotalSpace(&total);
    // The list counts in units of 1024 bytes: 6442450944 / 1024 = 6291456. Cut to 32 bits first,
    // the same size would come out as 2097152.
    EXPECT_EQ(free, 6291456u);
    EXPECT_EQ(total, 8388608u);
    ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 5242880);
    QString name = QStringLiteral("stale");
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, QLatin1String("site2.qbf"));
    // A refused listing leaves the name alone.
    b.receiver.refuse("lstDiskInfo, DSK1");
    EXPECT_EQ(d.RequestFileList(), 0);
    EXPECT_EQ(d.GetRawLogFileName(&name), 0);
    EXPECT_EQ(name, QLatin1String("site2.qbf"));
}

// The code is a single flag, not a number of milliseconds. A sum of flags such as 3, a flag past
// the last one and a negative value give an empty text.
TEST(PirellaLogging, IntervalTexts)
{
    const struct { int code; const char* text; } cases[] = {
        {2, "msec100"}, {4, "msec200"}, {8, "msec500"},  {16, "sec1"}, {32, "sec2"}, {64, "sec5"}, {128, "sec10"},
        {256, "sec15"}, {512, "sec30"}, {1024, "sec60"}, {3, ""},      {0, ""},      {2048, ""},   {-16, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G2Pirella::IntervalText(c.code), QByteArray(c.text)) << c.code;
}

// Start reads the receiver's file naming before replacing it with the point's name, and stop
// writes the remembered one back after the streams are off. The order matters: a later read would
// return the driver's own naming.
TEST(PirellaLogging, StartKeepsTheReceiversNamingAndStopGivesItBack)
{
    const QByteArray stream = "setQBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility, ";
    const QByteArray antenna = "setObserverComment, \"ANTENNA;DRX_DRX-7       NONE;0.114;0.094\"";
    // Stop turns off Stream1 as well as Stream7, although start sets up Stream7 alone.
    const Lines stop = {"setQBFOutput, Stream1, none, none, off", "setQBFOutput, Stream7, none, none, off"};
    struct Case
    {
        const char* what;
        int interval;
        QByteArray naming; // the receiver's answer to "getFileNaming"; empty: none
        QByteArray refused;
        int started;
        Lines restore;
    };
    // Restoring keeps the parameters as answered: the leading blanks go and the line gets a set
    // prefix. The three rows without a naming answer have nothing to give back. An interval that
    // isn't a single flag still starts the logging.
    const Case cases[] = {
        {"one second, the receiver's naming", 16, "  FileNaming, DSK1, IGS, \"site\"\r\n", {}, 1,
         {"setFileNaming, DSK1, IGS, \"site\""}},
        {"not a single interval flag", 3, "  FileNaming, DSK1, Incremental, \"log\"\r\n", {}, 1,
         {"setFileNaming, DSK1, Incremental, \"log\""}},
        {"no naming answered", 64, {}, {}, 1, {}},
        {"the stream refused", 16, {}, stream + "sec1", 0, {}},
        {"the antenna comment refused", 16, {}, antenna, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        if (!c.naming.isEmpty())
            b.receiver.reply("getFileNaming", c.naming);
        if (!c.refused.isEmpty())
            b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("P0017"), c.interval, 0), c.started);
        EXPECT_EQ(d.IsRawLogging(), c.started);
        // The same five lines are expected in each row, so neither a missing answer nor a refusal
        // ends the start early. For interval 3 the text is empty, and trimmed() removes the blank
        // left after the comma.
        EXPECT_EQ(b.receiver.sent(),
                  (Lines{"getFileNaming", "setFileNaming, DSK1, FileName, P0017", "setMarkerParameters, \"P0017\"",
                         (stream + G2Pirella::IntervalText(c.interval)).trimmed(), antenna}));
        EXPECT_EQ(d.StopRawLoggingWithNote(QStringLiteral("P0017")), 1);
        EXPECT_EQ(b.receiver.sent(), stop + c.restore);
    }
    // A new driver knows no naming: only the streams stop.
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StopRawLogging(), 1);
    EXPECT_EQ(b.receiver.sent(), stop);
    // One refused stream is enough for a result of 0, even though the other was stopped.
    b.receiver.refuse("setQBFOutput, Stream7, none, none, off");
    EXPECT_EQ(d.StopRawLogging(), 0);
    // A name that would split the command is not sent.
    b.receiver.sent();
    // A comma would start a new parameter, a line break a new command, and a quote would end the
    // marker text. An empty name is turned down too.
    for (const char* bad : {"a,b", "a\r\nexeResetReceiver", "a\"b", ""})
        EXPECT_EQ(d.StartRawLogging(bad, 16, 0), 0) << bad;
    EXPECT_TRUE(b.receiver.sent().isEmpty());
}

TEST(PirellaLogging, OccupationComments)
{
    CGPSPosition position;
    // The driver takes the position object from this service. It refers to a local of this test,
    // so the service is taken out again at the end.
    driverServices().positionService = [&position] { return &position; };
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 194;
    b.config.WorkingProfile.Antenna.Height = 1.8;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    const double h = b.config.GetAntennaHeight(1);
    const QByteArray begin = QString::asprintf("setObserverComment, \"BEGIN_POINT;;;%.3f\"", h).toLatin1();
    // Before any position block: no made-up position at the earth's centre.
    EXPECT_EQ(d.MarkOccupation(0, "P1", "fence"), 1);
    EXPECT_EQ(b.receiver.sent(), Lines{begin});

    const double lat = 47.25, lon = 8.5, height = 512.25;
    // Builds a position block with the fields at their byte offsets. The angles are divided by
    // 180/pi because the block carries radians: 47.25 degrees becomes about 0.8247.
    const QByteArray fix = qbftest::Block(4007, 96)
                               .time(345600500, 2000)
                               .u1(14, 4)
                               .f8(16, lat / 57.295779513082195)
                               .f8(24, lon / 57.295779513082195)
                               .f8(32, height)
                               .bytes();
    int verdict = 2;
    d.ProcessReceivedData(fix.constData(), int(fix.size()), &verdict);
    EXPECT_EQ(d.MarkOccupation(0, "P1", "fence"), 1);
    const Lines sent = b.receiver.sent();
    // Once a fix is known, the begin comment is followed by a second one with its earth-centred
    // coordinates.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], begin);
    ASSERT_TRUE(sent[1].startsWith("setObserverComment, \"XYZ;")) << sent[1].constData();
    // The prefix up to and including the semicolon is 25 characters long, and the closing quote is
    // chopped off, which leaves three numbers.
    const QList<QByteArray> xyz = sent[1].mid(25).chopped(1).split(';');
    ASSERT_EQ(xyz.size(), 3);
    // WGS84 by hand: the comment carries the fix itself.
    const double a = 6378137.0, e2 = 6.69437999014e-3;
    const double phi = lat * M_PI / 180, lam = lon * M_PI / 180;
    // Radius of curvature in the prime vertical. It is worked out here, apart from the driver's
    // own conversion, so that a shared error can't hide. The tolerance is one millimetre.
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    EXPECT_NEAR(xyz[0].toDouble(), (n + height) * std::cos(phi) * std::cos(lam), 0.001);
    EXPECT_NEAR(xyz[1].toDouble(), (n + height) * std::cos(phi) * std::sin(lam), 0.001);
    EXPECT_NEAR(xyz[2].toDouble(), (n * (1 - e2) + height) * std::sin(phi), 0.001);

    // Quotes and line breaks are removed from the note, since they would end the quoted text or
    // the command. The end comment also carries the point's name, and no coordinates follow it.
    EXPECT_EQ(d.MarkOccupation(1, "P1", "fence \"north\"\r\n"), 1);
    EXPECT_EQ(b.receiver.sent(),
              Lines{QString::asprintf("setObserverComment, \"END_POINT;P1;fence north;%.3f\"", h).toLatin1()});
    // Refused comments and other kinds still answer 1.
    b.receiver.refuse(begin);
    EXPECT_EQ(d.MarkOccupation(0, "P2", ""), 1);
    b.receiver.sent();
    EXPECT_EQ(d.MarkOccupation(2, "P2", ""), 1);
    EXPECT_TRUE(b.receiver.sent().isEmpty());
    driverServices().positionService = nullptr;
}

// A name is sent on only if it stands in the last listing, so text that would add parameters or a
// second command never reaches the receiver. The star is the one way to delete everything.
TEST(PirellaLogging, DeletesOnlyAllOrAListedFile)
{
    struct Case
    {
        const char* name;
        QByteArray line; // empty: nothing sent
        int result;
    };
    const Case cases[] = {
        {"*", "exeRemoveFile, DSK1, all", 1},
        {"site2.qbf", "exeRemoveFile, DSK1, site2.qbf", 1},
        {"site3.qbf", {}, 0},
        {"site2.qbf, all", {}, 0},
        {"all", {}, 0},
        {"log\"1", {}, 0},
        {"site2.qbf\r\nexeRemoveFile, DSK1, all", {}, 0},
        {"", {}, 0},
    };
    Bench b;
    QByteArray disk = kDisk;
    // Puts a file called all on the disk. Its name is listed, but as a parameter it would wipe the
    // disk, so the driver must still turn it down.
    disk.replace("log0001.qbf", "all");
    b.receiver.reply("lstDiskInfo, DSK1", disk);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.RequestFileList(), 1);
    // Drops the listing request, so that the first row sees just its own delete command.
    b.receiver.sent();
    for (const Case& c : cases) {
        EXPECT_EQ(d.DeleteFiles(c.name, -1), c.result) << c.name;
        EXPECT_EQ(b.receiver.sent(), c.line.isEmpty() ? Lines{} : Lines{c.line}) << c.name;
    }
    b.receiver.refuse("exeRemoveFile, DSK1, all");
    EXPECT_EQ(d.DeleteFiles("*", -1), 0);
}

// A position is passed for the first row alone; the others get a null pointer and must send zeros,
// not the values prepared in pos.
TEST(PirellaLogging, SeedAppliesOnlyAGivenPosition)
{
    struct Case
    {
        int kind;
        bool position;
        QByteArray line;
    };
    // Angles go out with nine decimals and the height with four. The two zero lines differ in the
    // blank after the first comma, because kinds 2 and 3 use a fixed line and kind 1 is formatted
    // from a record.
    const Case cases[] = {
        {1, true, "exePPPSetSeedGeod, 47.123456789, -8.500000001, 512.2500"},
        {2, false, "exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000"},
        {3, false, "exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000"},
        // The seed dialog's kind without a position: the base's empty record.
        {1, false, "exePPPSetSeedGeod, 0.000000000, 0.000000000, 0.0000"},
    };
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    for (const Case& c : cases) {
        G2DataPosGeod pos;
        pos.m_Lat = 47.123456789;
        pos.m_Lon = -8.500000001;
        pos.m_Height = 512.25;
        EXPECT_EQ(d.SeedReceiver(c.position ? &pos : nullptr, c.kind), 1) << c.kind;
        EXPECT_EQ(b.receiver.sent(), Lines{c.line}) << c.kind;
    }
    b.receiver.refuse(cases[1].line);
    EXPECT_EQ(d.SeedReceiver(nullptr, 2), 0);
}

// Reading the settings first sends the three user beams with an empty frequency, then asks for the
// beams, the selection, the offsets and the seed mode.
TEST(PirellaLogging, LBandSettingsReadBack)
{
    Bench b;
    b.receiver.reply("lstLBandBeams", "  LBandBeams, LBAS1|AORE, 1539882500, baud1200, AORE, , Enabled\r\n");
    b.receiver.reply("getLBandBeams", "  LBandBeams, User1, 1545525000, baud1200, User1, , Enabled\r\n"
                                      "  LBandBeams, User2, 1545545000, baud1200, User2, , Enabled\r\n");
    b.receiver.reply("getLBandSelectMode", "  LBandSelectMode, manual, LBAS1, User2\r\n");
    b.receiver.reply("getPPPDatumOffset", "  PPPDatumOffset, manual, 0.120, -0.340, 0.560\r\n");
    b.receiver.reply("getPPPAutoSeed", "  PPPAutoSeed, RTKFixed\r\n");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A leftover beam that the reading must drop: one service beam and two user beams make three,
    // and a fourth would mean the list was not cleared.
    d.m_LBandConfig.AddBeam(QStringLiteral("old"), 1.0, 1, QStringLiteral("old"));
    const Lines expected = {"lstInternalFile, Identification",
                            "lstInternalFile, LBAS1Access",
                            "getLBAS1AccessCtrl",
                            "setLBandBeams, User1, , baud1200, User1, , Enabled",
                            "setLBandBeams, User2, , baud1200, User2, , Enabled",
                            "setLBandBeams, User3, , baud1200, User3, , Enabled",
                            "lstLBandBeams",
                            "getLBandBeams",
                            "getLBandSelectMode",
                            "getPPPDatumOffset",
                            "getPPPAutoSeed"};
    EXPECT_EQ(d.GetLBandConfig(), 1);
    EXPECT_EQ(b.receiver.sent(), expected);
    const G2DataLBandConfig& l = d.m_LBandConfig;
    ASSERT_EQ(l.GetBeamCount(), 3);
    EXPECT_EQ(l.GetBeam(0)->m_Text, QLatin1String("LBAS1|AORE"));
    EXPECT_EQ(l.GetBeam(2)->m_Text, QLatin1String("User2"));
    // The selection is answered by name and stored as an index. User2 is third in the combined
    // list, after the service beam and User1, hence 2.
    EXPECT_EQ(int(l.m_SelectedBeam), 2);
    EXPECT_DOUBLE_EQ(l.m_DatumOffset[1], -0.34);
    // RTKFixed has index 2, the same numbering that the writing test below uses for its seed
    // texts.
    EXPECT_EQ(l.m_AutoSeedMode, 2);
    // The access state is not counted; every other query is.
    b.receiver.refuse("getLBAS1AccessCtrl");
    EXPECT_EQ(d.GetLBandConfig(), 1);
    b.receiver.refuse("getPPPAutoSeed");
    EXPECT_EQ(d.GetLBandConfig(), 0);
}

// A refused step or a bad selection lowers the result but doesn't stop the remaining lines, so the
// expected list is the same for each row apart from the selection and the PPP line.
TEST(PirellaLogging, LBandSettingsWritten)
{
    const QByteArray pvt = "  PVTMode, Rover, StandAlone+DGPS+RTKFloat+RTKFixed, auto\r\n";
    struct Case
    {
        const char* what;
        int selected;
        int ppp;
        int seed;
        QByteArray refused;
        int result;
    };
    const Case cases[] = {
        {"a user beam selected, PPP on", 1, 1, 3, {}, 1},
        {"a selection outside the beams", 3, 0, 1, {}, 0},
        {"a negative selection", -1, 0, 0, {}, 0},
        {"the datum refused", 0, 0, 2, "setPPPDatumOffset, manual, 0.120, -0.340, 0.560", 0},
        {"the access refused: not counted", 1, 0, 2, "exeLBAS1AccessCtrl, ABC123", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.receiver.reply("getPVTMode", pvt);
        if (!c.refused.isEmpty())
            b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        G2DataLBandConfig& l = d.m_LBandConfig;
        // Added ahead of User1 and with a fraction of a hertz, to show that the lines go out as
        // User1, User2 and that the frequency is sent whole. The service beam isn't written.
        l.AddBeam(QStringLiteral("User2"), 1545545000.4, 1200, QStringLiteral("User2"));
        l.AddBeam(QStringLiteral("User1"), 1545525000, 1200, QStringLiteral("User1"));
        l.AddBeam(QStringLiteral("LBAS1|AORE"), 1539882500, 1200, QStringLiteral("AORE"));
        l.m_SelectedBeam = c.selected;
        l.m_DatumOffset[0] = 0.12;
        l.m_DatumOffset[1] = -0.34;
        l.m_DatumOffset[2] = 0.56;
        l.m_AutoSeedMode = c.seed;
        l.m_AccessCode = QStringLiteral("ABC123");
        d.m_LBandPppFlag = c.ppp;
        EXPECT_EQ(d.SetLBandConfig(), c.result);
        Lines expected = {"SetLBandBeams, User1, 1545525000, baud1200, User1, , Enabled",
                          "SetLBandBeams, User2, 1545545000, baud1200, User2, , Enabled"};
        // Index 1 selects User1 by its text. For 3 and -1 no selection line is sent, and the
        // result is 0.
        if (c.selected >= 0 && c.selected < 3)
            expected.append("setLBandSelectMode, manual, LBAS1, " + l.GetBeam(c.selected)->m_Text.toLatin1());
        // Indexed by m_AutoSeedMode, so the order of these texts is part of the check.
        const char* seeds[] = {"none", "DGPS", "RTKFixed", "All"};
        expected += {"setPPPDatumOffset, manual, 0.120, -0.340, 0.560", QByteArray("setPPPAutoSeed, ") + seeds[c.seed],
                     "setLBAS1RefStations, RTCMV, \"all\"", "getPVTMode"};
        // Without PPP in the modes there is nothing to remove: the modes are only read again.
        if (c.ppp)
            expected.append("setPVTMode, Rover, standalone+dgps+rtkfloat+rtkfixed+ppp");
        // The modes are read once more whether or not they were changed.
        expected.append("getPVTMode");
        expected.append("exeLBAS1AccessCtrl, ABC123");
        EXPECT_EQ(b.receiver.sent(), expected);
    }
}

} // namespace
