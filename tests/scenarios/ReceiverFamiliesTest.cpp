// One averaged point over NTRIP with a receiver of each driver family: the
// rover speaks its family's protocol on a pseudo-terminal, the surveyor
// enters it on the profile's receiver and antenna pages, connects, starts
// the link to str2str's caster and stores a point; the point as GDAL reads
// it matches PROJ's cs2cs on the rover's true position to 1 mm.

#include "scenarios/GnssScenario.h"
#include "scenarios/NmeaReceiver.h"

#include <QFile>

#include <functional>
#include <ostream>
#include <memory>


using namespace scenario;

namespace {

const TrueFix kMark{34.0521379125, -117.1934627418, 352.418};

// A rover of a family: its entry on the pages and its simulator, which
// answers the family's commands beside its NMEA output.
struct Family
{
    const char* name;
    ReceiverEntry entry;
    std::function<NmeaReceiver::Answer()> answer;
};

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
     [] { return NmeaReceiver::Answer(); }},
};

class ReceiverFamilies : public GnssScenario, public ::testing::WithParamInterface<Family>
{
protected:
    void SetUp() override
    {
        GnssScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const Family& f = GetParam();
        rover = std::make_unique<NmeaReceiver>(kMark, f.entry.antennaHeight, f.answer());
        program->connectPort(f.entry.port, rover->Path());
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
        startLink(rx.format);
    else
        startNtrip(rx.format);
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
