// A quick set-up with a laser rangefinder: a new project, the occupied point
// keyed in, the rangefinder connected as the laser distance meter, then the
// laser set-up screen filled (point, one of the azimuth buttons, height) and
// accepted. The rangefinder measures the backsight at once; the raw file
// holds the set-up with the typed height and the button's azimuth.

#include "scenarios/ScenarioFixture.h"
#include "support/FakeLaserMeter.h"

#include <QFile>

using namespace scenario;

namespace {

// The controller's serial port the rangefinder is on, in the laser profile
// the controller came with.
constexpr int kLaserPort = 3;
constexpr double kInstrumentHeight = 1.550;

QByteArray laserProfile()
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" ?>
<KSettings Version="2.2">
    <Farlo_Profiles>
        <Selected_Farlo>0</Selected_Farlo>
        <Profile Index="0">
            <Description>Rangefinder Sim</Description>
            <Model>%1</Model>
            <Port COMSetting="0"><Port>%2</Port><Baud>4800</Baud></Port>
            <Port COMSetting="1"><Port>0</Port></Port>
            <ConnType>0</ConnType>
        </Profile>
    </Farlo_Profiles>
</KSettings>
)")
        .arg(0x1000008)
        .arg(kLaserPort)
        .toUtf8();
}

class LaserSetupDay : public ScenarioTest
{
protected:
    FakeLaserMeter meter;
    FakeInstrument port{"\n"};

    void SetUp() override
    {
        ScenarioTest::SetUp();
        port.SetScript(meter.rangefinder());
        port.Start();
        program->installSettings(laserProfile());
        program->connectPort(kLaserPort, port.Path());
    }
    void TearDown() override
    {
        ScenarioTest::TearDown();
        port.Stop();
    }
    QString job(const QString& ext) const
    {
        return program->projectsFolder() + QStringLiteral("/Laser1/Laser1") + ext;
    }
    QStringList rawLines(const QString& code) const
    {
        QFile raw(job(QStringLiteral(".raw")));
        QStringList out;
        if (!raw.open(QIODevice::ReadOnly))
            return out;
        for (const QString& line : QString::fromUtf8(raw.readAll()).split(u'\n'))
            if (line.section(u',', 0, 0) == code)
                out.append(line.trimmed());
        return out;
    }
};

} // namespace

TEST_F(LaserSetupDay, QuickSetupMeasuresTheBacksightAndLogsTheTypedHeight)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Laser1")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(job(QStringLiteral(".dbf"))); }));

    // The occupied point, keyed in through the coordinate database.
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 8, 10); // Data Management
        SCREEN(data, QStringLiteral("Data Management"));
        pressMenuRow(data, 0, 3); // Points Database
        SCREEN(db, QStringLiteral("Coordinate Database"));
        pressBottom(db, 3, 6); // Add
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, 32, QStringLiteral("STN"));
        desktop.fill(store, 230, 78, QStringLiteral("2000.000"));
        desktop.fill(store, 230, 101, QStringLiteral("1000.000"));
        desktop.fill(store, 230, 124, QStringLiteral("100.000"));
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(waitUntil([&] {
            const Window next = desktop.find(QStringLiteral("Store Point"));
            return next && next.id != store.id;
        })) << desktop.describe().toStdString();
        SCREEN(next, QStringLiteral("Store Point"));
        pressBottom(next, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point")));
        pressBottom(db, 5, 6); // close
        SCREEN(dataAgain, QStringLiteral("Data Management"));
        desktop.key(QStringLiteral("Escape"));
        SCREEN(mainAgain, QStringLiteral("Main Menu - "));
        pressBottom(mainAgain, 0, 2); // Map
    }

    // The rangefinder, as the laser distance meter.
    ASSERT_TRUE(connectInstrument(20, 113)); // Laser
    ASSERT_TRUE(waitUntil([&] { return port.Commands().contains("#ID\r\n"); }, 15000))
        << "the rangefinder was never woken; shown: " << desktop.describe().toStdString();
    SCREEN(map, kMainWindow);
    shot(QStringLiteral("connected"));

    // Main menu, Measure Modes, Station Set-up, Laser Set-up.
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 2, 10); // Measure Modes
        SCREEN(modes, QStringLiteral("Measurement Modes"));
        shot(QStringLiteral("measurement-modes"));
        pressMenuRow(modes, 0, 9); // Station Set-up
        SCREEN(setupModes, QStringLiteral("Station Set-up"));
        shot(QStringLiteral("setup-modes"));
        pressMenuRow(setupModes, 0, 6); // Laser Set-up
    }
    SCREEN(laser, QStringLiteral("Laser Set-up"));
    desktop.fill(laser, 450, 120, QStringLiteral("STN"));
    desktop.fill(laser, 450, 328, QString::number(kInstrumentHeight, 'f', 3));
    desktop.click(laser, 586, 275); // 270
    shot(QStringLiteral("laser-setup"));
    const int before = int(port.Commands().count("$GO,1\r\n"));
    pressBottom(laser, 0, 2); // Store
    // The backsight is measured at once; the offer to store it as a point
    // is declined.
    ASSERT_TRUE(waitUntil([&] { return port.Commands().count("$GO,1\r\n") == before + 1; }, 15000))
        << desktop.describe().toStdString();
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 2; })) << desktop.describe().toStdString();
    shot(QStringLiteral("store-backsight-offer"));
    pressBottom(desktop.measured(desktop.windows().last()), 1, 2); // No
    ASSERT_TRUE(waitUntil([&] { return !rawLines(QStringLiteral("BK")).isEmpty(); }))
        << desktop.describe().toStdString();
    shot(QStringLiteral("set-up"));

    const QStringList ls = rawLines(QStringLiteral("LS"));
    ASSERT_FALSE(ls.isEmpty());
    EXPECT_TRUE(ls.last().startsWith(QStringLiteral("LS,HI1.550,"))) << ls.last().toStdString();
    const QStringList bk = rawLines(QStringLiteral("BK"));
    EXPECT_TRUE(bk.last().startsWith(QStringLiteral("BK,OPSTN,BP0,BS270.00000,"))) << bk.last().toStdString();
    EXPECT_EQ(exitThroughMenu(), 0);
}
