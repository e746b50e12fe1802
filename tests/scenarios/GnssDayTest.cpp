// A surveyor's day with a GNSS rover: a new project through the wizard (its
// projected system as the wizard offers it), the NMEA receiver's make, port
// and antenna entered on the profile's receiver and antenna pages and the
// receiver connected over its serial port, the NTRIP link started with the
// user and password of the profile, and an averaged point measured and
// stored with an RTK-fixed solution. The caster is RTKLIB's str2str serving
// a recorded RTCM 3 stream; the stored grid coordinates are checked against
// PROJ's cs2cs on the receiver's true position in the job's system, and the
// settings the program leaves hold the caster password sealed. A variant
// has the caster go down while the surveyor measures: the program says so,
// keeps what is stored, and the surveyor starts the link again and finishes.

#include "scenarios/GnssScenario.h"
#include "scenarios/NmeaReceiver.h"

#include <QFile>
#include <cmath>
#include <QProcess>
#include <QRegularExpression>

#include "support/TestSupport.h"

using namespace scenario;

namespace {

constexpr double kAntennaHeight = 2.000;

// The mark the rover stands on (WGS 84, ellipsoidal height) and a second
// one for the variant.
const TrueFix kMark{34.0521379125, -117.1934627418, 352.418};
const TrueFix kMark2{34.0524861037, -117.1929153320, 351.907};
// A mark a zone west of the job's system (UTM zone 11), far outside its
// useful range.
const TrueFix kFarMark{34.0521379125, -127.1934627418, 12.0};

// The NMEA receiver on serial port 2 at 38400 baud, its antenna (the
// user-defined one, the only one a generic receiver has) 2 m up a pole.
const ReceiverEntry kRover{QStringLiteral("NMEA"), QStringLiteral("NMEA Generic"), false, 2, QStringLiteral("38400"),
                           QStringLiteral("User Defined"), kAntennaHeight};

class GnssDay : public GnssScenario
{
protected:
    void SetUp() override
    {
        GnssScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        program->connectPort(kRover.port, receiver.Path());
    }

    // The receiver chosen in the Instrument screen and connected; the first
    // time its make, port and antenna are entered on the profile's pages.
    void connectReceiver(bool enter = true)
    {
        if (enter)
            ASSERT_TRUE(connectRover(kRover));
        else
            ASSERT_TRUE(connectInstrument(sx(20), sy(93))); // GNSS Rover
        // The connection is noted in the raw file once the receiver talks.
        ASSERT_TRUE(waitUntil([&] { return raw().contains("--Instrument Selected: Type=GNSS"); }))
            << desktop.describe().toStdString();
        SCREEN(map, kMainWindow);
        shot(QStringLiteral("connect"));
    }

    // Main Menu, Measurement Modes, a row of the rover's modes page.
    void chooseRoverMode(int row)
    {
        const ::scenario::Window menu = mainMenu();
        if (!menu)
            return;
        pressMenuRow(menu, 2, 10); // Measurement Modes
        SCREEN(modes, QStringLiteral("GNSS Measurement Modes"));
        shot(QStringLiteral("gnss-modes"));
        pressMenuRow(modes, row, 9);
        ASSERT_TRUE(screen(kMainWindow)) << desktop.describe().toStdString();
    }

    // An offset point from the mark: Offset Point mode, Measure on the bar,
    // the direction and distances typed, the mark occupied, then Store with
    // the ID and Close; the mode is Measure Point again afterwards.
    void storeOffsetPoint(const QString& id, int count)
    {
        chooseRoverMode(1); // Offset Point
        ASSERT_FALSE(HasFailure());
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(33), sy(202)); // Measure
        SCREEN(offset, QStringLiteral("GNSS Offset"));
        desktop.fill(offset, 230, sy(37), QStringLiteral("30"));
        desktop.fill(offset, 230, sy(68), QStringLiteral("10"));
        desktop.fill(offset, 230, sy(100), QStringLiteral("-2"));
        desktop.click(offset, 65, sy(135)); // Measure
        SCREEN(measure, QStringLiteral("GNSS Measurement"));
        const int epochs = receiver.FixedEpochs();
        ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= epochs + 10; }));
        ASSERT_TRUE(tapUntil(measure, measure.width / 4, measure.height - sy(17),
                             [&] { return !desktop.find(QStringLiteral("GNSS Measurement")); }))
            << desktop.describe().toStdString();
        shot(QStringLiteral("offset"));
        ASSERT_TRUE(tapUntil(offset, offset.width / 4, offset.height - sy(17),
                             [&] { return bool(desktop.find(QStringLiteral("Store Point"))); }))
            << desktop.describe().toStdString();
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, sy(32), id);
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(waitUntil([&] { return storedPoints() == count; })) << storedPoints();
        SCREEN(back, QStringLiteral("GNSS Offset"));
        pressBottom(back, 1, 2); // Close
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("GNSS Offset"))) << desktop.describe().toStdString();
        chooseRoverMode(0); // Measure Point
    }

    // The job's stored point by its ID as GDAL reads it; empty when absent.
    Record storedRecord(const QString& id) const
    {
        for (const Record& r : ogrRecords(job(QStringLiteral(".dbf"))))
            if (r.value(QStringLiteral("PNTID")) == id)
                return r;
        return {};
    }

    // The existing-point dialog's averaging button, under the differences
    // (base pixels).
    static constexpr int kAverageX = 100, kAverageY = 140;
    // The averaging screen's weighted-mean check box (base pixels).
    static constexpr int kWeightedX = 50, kWeightedY = 174;

    // Corrections reach the receiver and it reports a fixed solution again.
    bool fixed(int frames)
    {
        return waitUntil([&] { return receiver.Frames() > frames && receiver.Quality() == 4; });
    }

    NmeaReceiver receiver{kMark, kAntennaHeight};
};

TEST_F(GnssDay, AveragedPointOverNtripMatchesProjOnTheTruePosition)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(kJob));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    connectReceiver();
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(receiver.Quality(), 4) << "fixed before any correction came";
    startNtrip();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fixed(0)) << "no corrections reached the receiver: " << receiver.Frames() << " frames";
    ASSERT_TRUE(screen(kMainWindow));
    // The bar shows the fixed solution within a few epochs.
    const int seen = receiver.FixedEpochs();
    ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= seen + 10; }));
    shot(QStringLiteral("gnss-status"));

    measureAndStore(receiver, QStringLiteral("G1"), QStringLiteral("MARK"), 1);
    ASSERT_FALSE(HasFailure());
    shot(QStringLiteral("stored"));

    // The point as GDAL reads it, against PROJ on the true position in the
    // job's own system.
    expectStoredAt(QStringLiteral("G1"), kMark);

    // A corner the antenna cannot reach: 10 m at grid azimuth 30 from the
    // mark and 2 m down.
    storeOffsetPoint(QStringLiteral("OFF1"), 2);
    ASSERT_FALSE(HasFailure());
    expectStoredAt(QStringLiteral("OFF1"), kMark, 5.0, 10.0 * std::sqrt(3.0) / 2.0, -2.0);
    EXPECT_TRUE(raw().contains("--User Entered GNSS Offset,PNOFF1,")) << raw().toStdString();

    // The day ends through the menu; the settings the program leaves keep
    // the caster's password sealed, never in the clear.
    ASSERT_EQ(exitThroughMenu(), 0);
    QFile settings(program->programFolder() + QStringLiteral("/Settings.xml"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray xml = settings.readAll();
    EXPECT_FALSE(xml.contains(kCasterPassword.toUtf8()));
    EXPECT_FALSE(xml.contains(kCasterPassword.toUtf8().toBase64()));
    const QRegularExpressionMatch sealed =
        QRegularExpression(QStringLiteral("<NTRIP>\\s*<Description>Sim caster</Description>.*?<Username>([^<]*)</Username>\\s*<Password>([^<]*)</Password>"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromUtf8(xml));
    ASSERT_TRUE(sealed.hasMatch());
    EXPECT_EQ(sealed.captured(1), kCasterUser);
    EXPECT_TRUE(sealed.captured(2).startsWith(QLatin1String("enc1:"))) << sealed.captured(2).toStdString();

    // Next morning on a second mark: the program started again, the project
    // reopened, the rover connected and the link started with the sealed
    // password; the reopened job still converts to its grid.
    receiver.MoveTo(kMark2);
    ASSERT_TRUE(reopenFirstProject());
    connectReceiver(false);
    ASSERT_FALSE(HasFailure());
    const int frames = receiver.Frames();
    startNtrip();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fixed(frames)) << "no corrections reached the receiver after the reopen: " << receiver.Frames()
                               << " frames";
    const int again = receiver.FixedEpochs();
    ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= again + 10; }));
    shot(QStringLiteral("gnss-status-reopened"));
    measureAndStore(receiver, QStringLiteral("G2"), QStringLiteral("MARK"), 3);
    ASSERT_FALSE(HasFailure());
    shot(QStringLiteral("stored-reopened"));
    expectStoredAt(QStringLiteral("G1"), kMark);
    expectStoredAt(QStringLiteral("G2"), kMark2);
}

// A second occupation of G1, 4 cm north of the first, averaged with it:
// the store screen's ID is G1, the point exists, and the surveyor averages.
// The averaging screen lists both occupations as GNSS with their quality,
// so the weighted mean can be chosen; Apply stores the mean on G1 itself,
// no new point under the next free ID.
TEST_F(GnssDay, ASecondOccupationAveragedOntoTheStoredPoint)
{
    readAloud();
    if (IsSkipped())
        return;
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(kJob));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    connectReceiver();
    ASSERT_FALSE(HasFailure());
    startNtrip();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fixed(0)) << receiver.Frames() << " frames";
    measureAndStore(receiver, QStringLiteral("G1"), QStringLiteral("MARK"), 1);
    ASSERT_FALSE(HasFailure());
    const Record first = storedRecord(QStringLiteral("G1"));
    ASSERT_FALSE(first.isEmpty());

    // 0.00000036 degrees of latitude are 4.0 cm north.
    const TrueFix moved{kMark.lat + 0.00000036, kMark.lon, kMark.height};
    receiver.MoveTo(moved);
    const int again = receiver.FixedEpochs();
    ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= again + 10; }));
    {
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(33), sy(202)); // Measure
        SCREEN(measure, QStringLiteral("GNSS Measurement"));
        const int epochs = receiver.FixedEpochs();
        ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= epochs + 10; }));
        ASSERT_TRUE(tapUntil(measure, measure.width / 4, measure.height - sy(17),
                             [&] { return bool(desktop.find(QStringLiteral("Store Point"))); }))
            << desktop.describe().toStdString();
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, sy(32), QStringLiteral("G1"));
        pressBottom(store, 0, 2); // Store
    }
    SCREEN(exists, QStringLiteral("Point Exists"));
    shot(QStringLiteral("point-exists"));
    const QStringList asked = readOnceShown(exists, {QStringLiteral("Average with G1")});
    ASSERT_FALSE(asked.isEmpty());
    desktop.click(exists, sx(kAverageX), sy(kAverageY)); // Average with G1

    SCREEN(averaging, QStringLiteral("* Point averaging G1"));
    shot(QStringLiteral("averaging"));
    const QStringList shown = readOnceShown(averaging, {QStringLiteral("* Point averaging G1")});
    // Every figure of the mean and its spread shows beside its label: the
    // northings differ by 4 cm, so the mean lies 2 cm from each.
    const double northing = first.value(QStringLiteral("NORTH")).toDouble();
    for (const char* label : {"Average N: ", "Average E: ", "Average elev.: ", "Dev. N: ", "Dev. E: ", "Dev. elev.: "}) {
        SCOPED_TRACE(label);
        const auto text = std::find_if(shown.begin(), shown.end(),
                                       [&](const QString& t) { return t.startsWith(QLatin1String(label)); });
        ASSERT_NE(text, shown.end()) << shown.join(u'|').toStdString();
        EXPECT_GT(text->size(), qsizetype(strlen(label))) << "no figure beside " << label;
    }
    const auto averageN = std::find_if(shown.begin(), shown.end(),
                                       [](const QString& t) { return t.startsWith(QLatin1String("Average N: ")); });
    ASSERT_NE(averageN, shown.end());
    EXPECT_NEAR(QString(*averageN).remove(QStringLiteral("Average N: ")).remove(u'm').toDouble(), northing + 0.02,
                0.003);
    // Both occupations are GNSS ones: the weighted mean can be chosen. The
    // table's source column lies past the screen's edge: the surveyor drags
    // the table's scroll bar to the right to see it.
    desktop.drag(averaging, sx(70), sy(110), sx(316), sy(110));
    QStringList sources;
    EXPECT_TRUE(waitUntil([&] {
        sources = reader->shownTexts(averaging.title);
        return sources.count(QStringLiteral("GNSS")) == 2;
    })) << sources.join(u'|').toStdString();
    shot(QStringLiteral("averaging-sources"));
    EXPECT_FALSE(sources.contains(QStringLiteral("User"))) << sources.join(u'|').toStdString();
    const QRect shownArea(averaging.x, averaging.y, averaging.width, averaging.height);
    const QImage unweighted = settled(shownArea);
    desktop.click(averaging, sx(kWeightedX), sy(kWeightedY)); // Weighted mean
    EXPECT_TRUE(waitUntil([&] { return desktop.grab(shownArea) != unweighted; }, 5000)) << "the box was not ticked";
    settled(shownArea);
    shot(QStringLiteral("averaging-weighted"));
    pressBottom(averaging, 1, 3); // Apply

    // The mean is stored on G1 itself: the stored point is edited.
    SCREEN(apply, QStringLiteral("Edit Point"));
    shot(QStringLiteral("averaged-store"));
    pressBottom(apply, 0, 2); // Store
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Edit Point"))) << desktop.describe().toStdString();
    ASSERT_TRUE(waitUntil([&] { return raw().contains("--Coordinate Averaging"); })) << raw().toStdString();
    EXPECT_TRUE(raw().contains("--Coordinate Averaging (Method:Weighted)")) << raw().toStdString();
    EXPECT_EQ(storedPoints(), 1) << "the mean went under another ID";
    const Record averaged = storedRecord(QStringLiteral("G1"));
    EXPECT_NEAR(averaged.value(QStringLiteral("NORTH")).toDouble(), northing + 0.02, 0.003);
    EXPECT_NEAR(averaged.value(QStringLiteral("EAST")).toDouble(), first.value(QStringLiteral("EAST")).toDouble(),
                0.003);
    // The second occupation's record keeps where it came from and its
    // quality: source GNSS, the PDOP, the satellites and the sigmas.
    const QRegularExpressionMatch pa =
        QRegularExpression(QStringLiteral("\nPA,PNG1,TI1,MT([^,]*),N [^,]*,E [^,]*,EL[^,]*,DT[^,]*,PD([^,]*),SV([^,]*),"
                                          "DN([^,]*),DE([^,]*),DZ([^,]*),"))
            .match(QString::fromUtf8(raw()));
    ASSERT_TRUE(pa.hasMatch()) << raw().toStdString();
    EXPECT_EQ(pa.captured(1), QStringLiteral("GNSS"));
    for (int i = 2; i <= 6; ++i)
        EXPECT_FALSE(pa.captured(i).isEmpty()) << pa.captured(0).toStdString();
}

// The caster goes down while the surveyor measures the second point: the
// program says so, the point stored before stays, no point is taken from
// the unfixed epochs; the caster comes back, the surveyor starts the link
// again from the task menu and stores the point.
// The rover's first position lies outside the job's system: the instrument
// bar tells it under the coordinate-system title and then offers the job's
// coordinate-system choice, once for the connection.
TEST_F(GnssDay, AFirstPositionOutsideTheJobsSystemIsTold)
{
    receiver.MoveTo(kFarMark);
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(kJob));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    ASSERT_TRUE(connectRover(kRover));
    SCREEN(told, QStringLiteral("Coordinate System"));
    shot(QStringLiteral("outside-the-system"));
    pressBottom(told, 0, 1); // OK
    // The choice comes under the same title, a window of its own.
    ::scenario::Window choice;
    ASSERT_TRUE(waitUntil([&] {
        choice = desktop.waitOnTop(QStringLiteral("Coordinate System"), 0);
        return choice && choice.id != told.id;
    })) << desktop.describe().toStdString();
    shot(QStringLiteral("system-choice"));
    pressBottom(choice, 2, 3); // Cancel: the job keeps its system
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("map"));
}

TEST_F(GnssDay, CasterLossIsToldAndTheLinkStartedAgain)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(kJob));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    connectReceiver();
    ASSERT_FALSE(HasFailure());
    startNtrip();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fixed(0)) << receiver.Frames() << " frames";
    measureAndStore(receiver, QStringLiteral("G1"), QStringLiteral("MARK"), 1);
    ASSERT_FALSE(HasFailure());

    // On to the second mark; the caster goes down on the way.
    receiver.MoveTo(kMark2);
    caster->Stop();
    {
        // The program tells the surveyor the stream is gone.
        SCREEN(told, QStringLiteral("GNSS Position"));
        shot(QStringLiteral("caster-lost"));
        desktop.key(QStringLiteral("Return")); // OK
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("GNSS Position")));
    }
    ASSERT_TRUE(waitUntil([&] { return receiver.Quality() != 4; })) << "still fixed without corrections";
    {
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(33), sy(202)); // Measure
        SCREEN(measure, QStringLiteral("GNSS Measurement"));
        // Without corrections the fixed tolerance takes no epoch: Store
        // stays disabled however often it is tapped (for 20 epochs, four
        // times the tolerance's five).
        EXPECT_FALSE(tapUntil(measure, measure.width / 4, measure.height - sy(17),
                              [&] { return bool(desktop.find(QStringLiteral("Store Point"))); }, 2000));
        shot(QStringLiteral("measuring-unfixed"));
        pressBottom(measure, 1, 2); // Cancel
        // The occupation is given up only when the surveyor says so.
        ASSERT_TRUE(waitUntil([&] {
            const ::scenario::Window asked = desktop.find(QStringLiteral("GNSS Measurement"));
            return asked && asked.id != measure.id;
        })) << desktop.describe().toStdString();
        SCREEN(confirm, QStringLiteral("GNSS Measurement"));
        pressBottom(confirm, 0, 2); // Yes
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("GNSS Measurement"))) << desktop.describe().toStdString();
    }
    EXPECT_EQ(storedPoints(), 1);

    // The caster is back; the link stands without a stream, so the task
    // menu offers the mountpoint again.
    ASSERT_TRUE(caster->Restart()) << "str2str did not serve again on port " << caster->Port();
    const int frames = receiver.Frames();
    {
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(16), sy(17)); // the GNSS menu
        SCREEN(tasks, QStringLiteral("GNSS Tasks"));
        shot(QStringLiteral("tasks-after-loss"));
        pressMenuRow(tasks, 6, 8); // NTRIP Mountpoint
        SCREEN(mountpoints, QStringLiteral("NTRIP Mountpoints"));
        shot(QStringLiteral("mountpoints"));
        pressBottom(mountpoints, 0, 2); // Select: the one mountpoint, chosen
        // Its settings as the profile has them, then connect: the second
        // tap is handled after the first has shown them. (A pixel aside, so
        // the pointer moves.)
        desktop.click(mountpoints, mountpoints.width / 4 + 1, mountpoints.height - sy(17));
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("NTRIP Mountpoints"))) << desktop.describe().toStdString();
        shot(QStringLiteral("mountpoint-connected"));
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fixed(frames)) << receiver.Frames() << " frames";
    shot(QStringLiteral("reconnected"));
    measureAndStore(receiver, QStringLiteral("G2"), QStringLiteral("MARK"), 2);
    ASSERT_FALSE(HasFailure());
    expectStoredAt(QStringLiteral("G1"), kMark);
    expectStoredAt(QStringLiteral("G2"), kMark2);
}

} // namespace
