// One averaged point over NTRIP with a receiver of each driver family: the
// rover speaks its family's protocol on a pseudo-terminal, the surveyor
// enters it on the profile's receiver and antenna pages, connects, starts
// the link to str2str's caster and stores a point; the point as GDAL reads
// it matches PROJ's cs2cs on the rover's true position to 1 mm.

#include "scenarios/GnssScenario.h"
#include "scenarios/NmeaReceiver.h"
#include "scenarios/PellagoRover.h"
#include "scenarios/PirellaRover.h"
#include "support/HemisphereReceiver.h"

#include <QFile>

#include <algorithm>

#include <functional>
#include <ostream>
#include <memory>


using namespace scenario;

namespace {

const TrueFix kMark{34.0521379125, -117.1934627418, 352.418};

// A rover of a family: its entry on the pages and its simulator, which
// answers the family's commands and sends its position messages beside its
// NMEA output.
struct Family
{
    const char* name;
    ReceiverEntry entry;
    std::function<std::unique_ptr<NmeaReceiver>(const TrueFix&, double)> rover;
};

// A rover of the Hemisphere family: its "$J" commands answered, its
// position in binary message 1 (the driver reads no other), each epoch's
// solution as the receiver's navigation mode.
std::unique_ptr<NmeaReceiver> hemisphereRover(const TrueFix& mark, double antennaHeight)
{
    auto receiver = std::make_shared<hemisphere::Receiver>();
    const auto answer = [receiver](const QByteArray& line) {
        const QByteArray reply = receiver->respond(line);
        return reply.isEmpty() ? reply : reply + "\r\n";
    };
    const auto position = [](const NmeaReceiver::Epoch& e) {
        hemisphere::Bin1 b;
        const qint64 gps = e.gpsMs();
        b.week = int(gps / 604800000);
        b.seconds = double(gps % 604800000) / 1000.0;
        b.lat = e.lat;
        b.lon = e.lon;
        b.height = float(e.height);
        b.mode = e.quality == 4 ? 6 : e.quality == 5 ? 5 : e.quality == 2 ? 4 : 2;
        b.age = e.quality == 1 ? 0 : std::max(1, int(e.age + 0.5));
        b.satellites = 12;
        return hemisphere::bin1(b);
    };
    return std::make_unique<NmeaReceiver>(mark, antennaHeight, answer, position);
}

void PrintTo(const Family& f, std::ostream* os)
{
    *os << f.name;
}

const Family kFamilies[] = {
    // Binary-log family, through its NMEA driver: a position receiver that
    // takes no command.
    {"BinaryLogNmea",
     {QStringLiteral("Emlid"), QStringLiteral("Emlid NMEA"), false, 3, QStringLiteral("115200"),
      QStringLiteral("User Defined"), 1.800},
     [](const TrueFix& mark, double height) { return std::make_unique<NmeaReceiver>(mark, height); }},
    // Further families: a Hemisphere receiver of the second class ("$J"
    // commands, "$>" answers); the first takes corrections by SBAS and
    // L-band alone.
    {"OtherHemisphere",
     {QStringLiteral("Hemisphere"), QStringLiteral("Hemisphere GNSS 3"), false, 4, QStringLiteral("19200"),
      QStringLiteral("User Defined"), 2.150, QStringLiteral("RTCM 3")},
     hemisphereRover},
    // Key-value family: a Pellago receiver of the binary-output models
    // (SET/GET lines, "@GNSS" answers, BESTPOS logs), corrections handed to
    // it in its own frames over its Bluetooth link. Its own antenna, whose
    // phase centre lies 62.2 mm above the reference point the receiver's
    // output refers to: a height taken to the phase centre shows.
    {"KeyValuePellago",
     {QStringLiteral("Pellago"), QStringLiteral("Pellago GNSS 1"), false, 5, QStringLiteral("115200"),
      QStringLiteral("Pellago GA10"), 1.623, QStringLiteral("RTCM 3")},
     pellagoRover},
    // Proprietary sentences: a Pirella receiver of the first driver, its
    // position in its own "$@" blocks; the driver writes the controller's
    // corrections to a data port of the controller's own (COM6), wired to
    // the receiver's port.
    {"SentencePirella",
     {QStringLiteral("Pirella"), QStringLiteral("Pirella GNSS 1"), false, 5, QStringLiteral("115200"),
      QStringLiteral("User Defined"), 1.935, QStringLiteral("RTCM 3"), 6},
     pirellaRover},
};

class ReceiverFamilies : public GnssScenario, public ::testing::WithParamInterface<Family>
{
protected:
    void SetUp() override
    {
        GnssScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A two-epoch occupation: the receivers that stream their position
        // at 1 Hz would otherwise spend five seconds on it, and the family's
        // protocol is what is proved here.
        program->installSettings(networkProfile(caster->Port(), 2));
        const Family& f = GetParam();
        rover = f.rover(kMark, f.entry.antennaHeight);
        program->connectPort(f.entry.port, rover->Path());
        // The controller's data port is wired to the same receiver port.
        if (f.entry.dataPort != 0)
            program->connectPort(f.entry.dataPort, rover->Path());
    }

    // The program's trace of the receiver link, for failure messages.
    QByteArray trace() const
    {
        QFile f(program->programFolder() + QStringLiteral("/TraceGNSS.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().right(4000) : QByteArray();
    }

    std::unique_ptr<NmeaReceiver> rover;
};

TEST_P(ReceiverFamilies, AveragedPointOverNtripMatchesProj)
{
    const ReceiverEntry& rx = GetParam().entry;
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(kJob));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));
    ASSERT_TRUE(connectRover(rx));
    // A receiver that takes several formats has the correction link set up
    // as it connects; one that lists none is connected at once.
    ASSERT_TRUE(waitUntil([&] {
        return raw().contains("--Instrument Selected: Type=GNSS") || desktop.find(QStringLiteral("Correction Link"));
    })) << desktop.describe().toStdString() << "; the receiver heard: " << rover->Heard().toStdString() << "; the link's trace: " << trace().toStdString();
    shot(QStringLiteral("connect"));
    EXPECT_NE(rover->Quality(), 4) << "fixed before any correction came";
    if (desktop.find(QStringLiteral("Correction Link")))
        startLink(rx);
    else
        startNtrip(rx);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil([&] { return rover->Frames() > 0 && rover->Quality() == 4; }))
        << "no corrections reached the receiver: " << rover->Frames() << " frames";
    measureAndStore(*rover, QStringLiteral("F1"), QStringLiteral("MARK"), 1);
    ASSERT_FALSE(HasFailure());
    shot(QStringLiteral("stored"));
    expectStoredAt(QStringLiteral("F1"), kMark);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReceiverFamilies, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

} // namespace
