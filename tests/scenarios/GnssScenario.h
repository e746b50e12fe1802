#pragma once
// What the scenarios with a simulated GNSS rover share: the caster a
// reference network runs (str2str on a recorded RTCM 3 stream), the
// controller's network profile as the office left it (its caster, user and
// password, no receiver yet), and the receiver entered on the program's own
// pages: its make and model and the controller's port on the receiver page,
// its antenna and height on the antenna page. Then the steps of a day: the
// NTRIP link started from the task menu, an averaged point measured and
// stored, and the stored point checked against PROJ's cs2cs on the truth.

#include "scenarios/NmeaReceiver.h"
#include "scenarios/NtripCaster.h"
#include "scenarios/ScenarioFixture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QStandardPaths>

#include <memory>

#include "support/TestSupport.h"

namespace scenario {

inline const QString kCasterUser = QStringLiteral("rover7");
inline const QString kCasterPassword = QStringLiteral("Kx9-tide-4417");
inline const QString kCasterMount = QStringLiteral("GMSD7");
inline const QString kRoverProfile = QStringLiteral("Rover Sim");

// A receiver as the surveyor picks it: the make and model as the lists show
// them, whether the page offers the receiver's own ports (a row of its own,
// left at the first), the controller's serial port (COM1 to COM10), the baud
// rate as listed, the antenna as listed and its height in metres.
struct ReceiverEntry
{
    QString make, model;
    bool receiverPorts = false;
    int port = 2;
    QString baud;
    QString antenna;
    double antennaHeight = 0;
    // The correction format as the correction-link page lists it; empty
    // for a receiver that lists none (it takes what comes).
    QString format;
    // A receiver whose driver writes the controller's corrections to a
    // serial port of the controller's own: that port (COM1 to COM10, picked
    // on the link's device page, wired to the receiver's port the link page
    // offers first, at the receiver's baud; 0 for none).
    int dataPort = 0;
};

// The controller's GNSS profile: RTK-fixed tolerances, corrections from the
// controller's internet link as an NTRIP client of the caster, its
// mountpoint stored with the format it serves (RTCM 3). The receiver, its
// port and antenna are left to the pages. With observations, the fixed
// tolerance's occupation takes that many epochs (else the profile's five).
inline QByteArray networkProfile(int casterPort, int observations = 0)
{
    const QString occupation = observations > 0
        ? QStringLiteral("<Tolerance03><Observations>%1</Observations></Tolerance03>").arg(observations)
        : QString();
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" ?>
<KSettings Version="2.2">
    <GNSS_Profiles>
        <Selected_Rover>0</Selected_Rover>
        <Profile00>
            <Description>%1</Description>
            <Mode>4</Mode>
            <Tolerances><Selected_Tolerance>2</Selected_Tolerance>%6</Tolerances>
            <Correction><Mode>1024</Mode></Correction>
            <Internet><DataPort>0</DataPort><Mode>8</Mode></Internet>
            <NTRIP>
                <Description>Sim caster</Description>
                <IPAddress>127.0.0.1</IPAddress>
                <Port>%2</Port>
                <Username>%3</Username>
                <Password>%4</Password>
                <CasterMountpoint>%5</CasterMountpoint>
                <CasterFormat>2</CasterFormat>
            </NTRIP>
        </Profile00>
    </GNSS_Profiles>
</KSettings>
)")
        .arg(kRoverProfile)
        .arg(casterPort)
        .arg(kCasterUser, kCasterPassword, kCasterMount, occupation)
        .toUtf8();
}

// Grid coordinates of a WGS 84 position in a system of EPSG code, by PROJ's
// cs2cs: easting, northing, height; empty when the tool failed.
inline QList<double> cs2cs(const TrueFix& p, int epsg)
{
    return scenario::cs2cs(QStringLiteral("EPSG:4326"), QStringLiteral("EPSG:%1").arg(epsg), {p.lat, p.lon, p.height}, 4);
}

class GnssScenario : public ScenarioTest
{
protected:
    // The tools that check the day, the recording the caster serves, the
    // caster up and the controller's settings in place.
    void SetUp() override
    {
        ScenarioTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* tool : {"str2str", "cs2cs", "ogrinfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        QFile rtcm(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
        if (!rtcm.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "the shared RTCM 3 recording gnss-logs/GMSD7_20121014.rtcm3 is absent";
        caster = std::make_unique<NtripCaster>(rtcm.readAll(), kCasterUser, kCasterPassword, kCasterMount);
        ASSERT_TRUE(caster->Start()) << "str2str did not serve as a caster";
        program->installSettings(networkProfile(caster->Port()));
    }

    // One entry of an open list, found by typing its text as a person
    // types into it, then taken.
    void pickFromList(const Window& page, int x, int y, const QString& entry)
    {
        const int shown = desktop.visibleCount();
        desktop.click(page, x, y);
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the list did not open";
        desktop.type(entry);
        desktop.key(QStringLiteral("Return"));
        // Closed, and the page drawn again where the list lay: no entry's
        // highlight left above the bottom row (whose button with the focus
        // is framed in the same blue).
        ASSERT_TRUE(waitUntil([&] {
            return desktop.visibleCount() == shown
                   && highlightPixels(desktop.grab(QRect(page.x, page.y, page.width, page.height - sy(36)))) == 0;
        })) << "the list did not close";
    }

    // Pixels of a list's highlighted entry (the selection's blue).
    static int highlightPixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 90 && c.green() > 110 && c.green() < 170;
            }
        return n;
    }

    // The receiver on the profile's configuration menu (the instrument
    // screen's Edit on the rover's profile): make, model, port and baud on
    // the receiver page, then the antenna and its height on the antenna
    // page. The instrument screen is shown again at the end.
    void enterReceiver(const Window& choice, const ReceiverEntry& rx)
    {
        desktop.click(choice, 528, sy(153)); // Edit
        SCREEN(menu, QStringLiteral("GNSS Configuration"));
        shot(QStringLiteral("gnss-configuration"));
        pressMenuRow(menu, 0, kConfigurationItems); // Receiver
        SCREEN(page, QStringLiteral("Receiver"));
        shot(QStringLiteral("receiver-page"));
        ASSERT_NO_FATAL_FAILURE(pickFromList(page, page.width / 4, sy(kListsY), rx.make));
        ASSERT_NO_FATAL_FAILURE(pickFromList(page, page.width * 3 / 4, sy(kListsY), rx.model));
        const int below = rx.receiverPorts ? sy(kRowPitch) : 0;
        ASSERT_NO_FATAL_FAILURE(
            pickFromList(page, page.width / 2, sy(kPortY) + below, QStringLiteral("COM%1").arg(rx.port)));
        ASSERT_NO_FATAL_FAILURE(pickFromList(page, page.width * 7 / 10, sy(kBaudY) + below, rx.baud));
        shot(QStringLiteral("receiver-entered"));
        pressBottom(page, 1, 2); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Receiver")));

        SCREEN(menuAgain, QStringLiteral("GNSS Configuration"));
        pressMenuRow(menuAgain, 5, kConfigurationItems); // Antenna
        ASSERT_NO_FATAL_FAILURE(enterAntenna(rx));
        SCREEN(menuLast, QStringLiteral("GNSS Configuration"));
        pressBottom(menuLast, 0, 1); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("GNSS Configuration")));
        SCREEN(choiceAgain, QStringLiteral("Instrument"));
    }

    // The antenna page: the receiver's antenna from its list, the height
    // typed (taken when the field is left), then OK.
    void enterAntenna(const ReceiverEntry& rx)
    {
        SCREEN(antenna, QStringLiteral("Antenna"));
        shot(QStringLiteral("antenna-page"));
        ASSERT_NO_FATAL_FAILURE(pickFromList(antenna, antenna.width * 7 / 10, sy(kAntennaY), rx.antenna));
        const QString height = QString::number(rx.antennaHeight, 'f', 3);
        desktop.fill(antenna, antenna.width * 7 / 10, sy(kHeightY), height);
        desktop.key(QStringLiteral("Tab"));
        shot(QStringLiteral("antenna-entered"));
        pressBottom(antenna, 0, 1); // OK
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Antenna")));
    }

    // The rover's profile chosen on the instrument screen (GNSS Rover), its
    // receiver entered, and connected.
    bool connectRover(const ReceiverEntry& rx)
    {
        return connectInstrument(sx(20), sy(93), [&](const Window& choice) { enterReceiver(choice, rx); });
    }

    // The day's project, made through the wizard, and its files.
    static inline const QString kJob = QStringLiteral("Gnss1");
    QString job(const QString& ext) const
    {
        return program->projectsFolder() + QStringLiteral("/%1/%1").arg(kJob) + ext;
    }
    QByteArray raw() const
    {
        QFile f(job(QStringLiteral(".raw")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int storedPoints() const { return int(ogrRecords(job(QStringLiteral(".dbf"))).size()); }

    // The correction link from the GNSS task menu: the profile's internet
    // link started for the receiver, then its mountpoint connected.
    void startNtrip(const ReceiverEntry& rx = {})
    {
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(16), sy(17)); // the GNSS menu
        SCREEN(tasks, QStringLiteral("GNSS Tasks"));
        pressMenuRow(tasks, 2, 7); // Correction Link
        startLink(rx);
    }

    // On the correction-link page (from the task menu, or as a receiver
    // that takes corrections in several formats offers it on connecting):
    // the caster's format chosen where the receiver lists formats, the
    // controller's data port where the driver writes corrections to one,
    // Start, then the profile's mountpoint connected.
    void startLink(const ReceiverEntry& rx = {})
    {
        SCREEN(link, QStringLiteral("Correction Link"));
        shot(QStringLiteral("correction-link"));
        if (!rx.format.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(pickFromList(link, link.width * 3 / 4, sy(kFormatY), rx.format));
            shot(QStringLiteral("correction-format"));
        }
        // Last: the serial settings it brings move the rows below.
        if (rx.dataPort != 0)
            ASSERT_NO_FATAL_FAILURE(enterDataPort(link, rx));
        pressBottom(link, 0, 2); // Start
        SCREEN(ntrip, QStringLiteral("NTRIP"));
        shot(QStringLiteral("ntrip"));
        pressMenuRow(ntrip, 1, 2); // Connect to the profile's mountpoint
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("NTRIP"))) << desktop.describe().toStdString();
    }

    // The controller's data port on the link's device page; back on the
    // link page, which now offers the receiver's port and its serial
    // settings, the receiver's baud rate.
    void enterDataPort(const Window& link, const ReceiverEntry& rx)
    {
        desktop.click(link, link.width * 3 / 4, sy(kDeviceY));
        SCREEN(device, QStringLiteral("Modem and Internet"));
        shot(QStringLiteral("link-device"));
        ASSERT_NO_FATAL_FAILURE(
            pickFromList(device, device.width * 7 / 10, sy(kDataPortY), QStringLiteral("COM%1").arg(rx.dataPort)));
        pressBottom(device, 0, 1); // OK
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Modem and Internet")));
        SCREEN(linkAgain, QStringLiteral("Correction Link"));
        ASSERT_NO_FATAL_FAILURE(pickFromList(linkAgain, linkAgain.width * 3 / 4, sy(kLinkBaudY), rx.baud));
        shot(QStringLiteral("link-serial"));
    }

    // Measure on the bar, the averaging screen until Store is offered (once
    // enough fixed epochs are averaged), then the store screen with the
    // point's ID and code; the job then holds count points.
    void measureAndStore(const NmeaReceiver& receiver, const QString& id, const QString& code, int count)
    {
        SCREEN(map, kMainWindow);
        desktop.click(map, map.width - sx(33), sy(202)); // Measure
        SCREEN(measure, QStringLiteral("GNSS Measurement"));
        shot(QStringLiteral("measuring"));
        // The surveyor watches the status for a second of the receiver's
        // epochs, then taps Store until the occupation is complete.
        const int epochs = receiver.FixedEpochs();
        ASSERT_TRUE(waitUntil([&] { return receiver.FixedEpochs() >= epochs + 10; }));
        shot(QStringLiteral("averaging"));
        ASSERT_TRUE(tapUntil(measure, measure.width / 4, measure.height - sy(17),
                             [&] { return bool(desktop.find(QStringLiteral("Store Point"))); }))
            << desktop.describe().toStdString();
        SCREEN(store, QStringLiteral("Store Point"));
        shot(QStringLiteral("store-point"));
        desktop.fill(store, 230, sy(32), id);
        desktop.fill(store, 206, sy(55), code);
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("GNSS Measurement"))) << desktop.describe().toStdString();
        ASSERT_TRUE(waitUntil([&] { return storedPoints() == count; })) << storedPoints();
    }

    // The stored point as GDAL reads it, against PROJ on the true position
    // in the job's own system moved by (east, north, up), to 1 mm.
    void expectStoredAt(const QString& id, const TrueFix& mark, double east = 0, double north = 0, double up = 0)
    {
        SCOPED_TRACE(id.toStdString());
        QString system;
        const int epsg = jobSystemEpsg(job(QStringLiteral(".raw")), &system);
        ASSERT_NE(epsg, 0) << "the job's system " << system.toStdString() << " has no EPSG code";
        const QList<double> truth = cs2cs(mark, epsg);
        ASSERT_EQ(truth.size(), 3);
        Record found;
        for (const Record& r : ogrRecords(job(QStringLiteral(".dbf"))))
            if (r.value(QStringLiteral("PNTID")) == id)
                found = r;
        ASSERT_FALSE(found.isEmpty()) << QString::fromUtf8(raw()).toStdString();
        EXPECT_NEAR(found.value(QStringLiteral("EAST")).toDouble(), truth[0] + east, 0.001) << system.toStdString();
        EXPECT_NEAR(found.value(QStringLiteral("NORTH")).toDouble(), truth[1] + north, 0.001);
        EXPECT_NEAR(found.value(QStringLiteral("ELEV")).toDouble(), truth[2] + up, 0.001);
    }

    std::unique_ptr<NtripCaster> caster;

private:
    // The configuration menu of a rover profile offline: receiver, the three
    // tolerance modes, the tolerance choice, antenna, automatic recording.
    static constexpr int kConfigurationItems = 7;
    // Rows of the receiver and antenna pages (base pixels).
    static constexpr int kListsY = 52, kPortY = 74, kBaudY = 95, kRowPitch = 21;
    static constexpr int kAntennaY = 36, kHeightY = 81;
    // The message format's row on the correction-link page (base pixels).
    static constexpr int kFormatY = 115;
    // The link's device row on that page (base pixels).
    static constexpr int kDeviceY = 72;
    // The controller's data port on the link's device page (base pixels).
    static constexpr int kDataPortY = 52;
    // The link's baud rate once the link page offers the serial settings.
    static constexpr int kLinkBaudY = 135;
};

} // namespace scenario
