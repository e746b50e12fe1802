#pragma once
// The GNSS manager on a receiver played on a pseudo-terminal: a test driver
// class takes the place of a driver class by name, the windows above the
// manager are recorders.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "link/CGPSSerial.h"
#include "platform/csmap/CsMap.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/ScriptedReceiver.h"
#include "tools/base/QVBaseApp.h"

#include <unistd.h>

namespace g2test {

constexpr int kPort = 43;

// Opens without a word and publishes each line
// "P <station|-> <solution> <valid> [<lat> <lon>]" the receiver sends;
// PowerOff writes "OFF" to the receiver.
class PublishingDriver : public G2Base
{
public:
    PublishingDriver(int number, int sessionResult, std::vector<QString>* log)
        : m_number(number), m_sessionResult(sessionResult), m_log(log)
    {
    }
    ~PublishingDriver() override { Shutdown(); }

    int OpenSession() override { return m_sessionResult; }
    int ConfigureReceiver() override { return 1; }
    int StartPositionOutput() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    int PowerOff(int a, int b) override
    {
        m_log->push_back(QStringLiteral("PowerOff(%1,%2) #%3").arg(a).arg(b).arg(m_number));
        WritePort("OFF\r\n", 5);
        return 1;
    }
    int ProcessReceivedData(const char* frame, int length, int*) override
    {
        const QList<QByteArray> f = QByteArray(frame, length).trimmed().split(' ');
        if (f.size() < 4 || f[0] != "P")
            return 0;
        m_Working.m_Correction.m_StationId = f[1] == "-" ? QString() : QString::fromLatin1(f[1]);
        m_Working.m_Position.m_SolutionType = f[2].toInt();
        m_Working.m_Valid = f[3].toInt();
        if (f.size() >= 6) {
            m_Working.m_Position.m_Geod.m_Lat = f[4].toDouble();
            m_Working.m_Position.m_Geod.m_Lon = f[5].toDouble();
        }
        if (fill)
            fill(m_Working);
        PublishPosition(1, 0);
        published.fetch_add(1);
        return 0; // no verdict, no redraw
    }
    void Pause(int) override {}

    // The status slots: each call counted; the receiver information
    // answers with infoResult and, when it answers, the hardware strings.
    int RequestReceiverInfo() override
    {
        infoRequests.fetch_add(1);
        if (infoResult)
            m_Hardware = hardware;
        return infoResult;
    }
    int RequestReferenceInfo() override { return status(referenceRequests); }
    int RequestLBandStatus() override { return status(lbandRequests); }
    int RequestServiceStatus(int flags, int) override
    {
        serviceFlags.store(flags);
        return status(serviceRequests);
    }
    unsigned GetLinkInfoFields() override
    {
        maskReads.fetch_add(1);
        return linkInfoFields;
    }

    std::atomic<int> published{0};
    // Set before the receiver sends: completes each published record on
    // the reader thread.
    std::function<void(G2Data&)> fill;
    int infoResult = 0;
    G2DataHardware hardware;
    unsigned linkInfoFields = 0x7F;
    // Called inside each status request (on whichever thread sends it),
    // e.g. to stand for a receiver that never answers.
    std::function<void()> onStatusRequest;
    std::atomic<int> infoRequests{0}, referenceRequests{0}, lbandRequests{0}, serviceRequests{0};
    std::atomic<int> serviceFlags{-1}, maskReads{0};

private:
    int status(std::atomic<int>& count)
    {
        count.fetch_add(1);
        if (onStatusRequest)
            onStatusRequest();
        return 0;
    }

    int m_number;
    int m_sessionResult;
    std::vector<QString>* m_log;
};

// Sounds of the program, from whichever thread plays them.
class SoundApp : public CQVBaseApp
{
public:
    void PlayAppSound(int type) override
    {
        std::lock_guard<std::mutex> g(lock);
        sounds.push_back(type);
    }
    std::vector<int> take()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<int> out;
        out.swap(sounds);
        return out;
    }
    std::mutex lock;
    std::vector<int> sounds;
};

// The receiver's and driver's threads decide when a state changes; five
// seconds without it is a failure.
template <class Pred>
bool waitFor(Pred pred)
{
    const std::uint32_t t0 = G2DataSatelliteList::TickCount();
    while (!pred()) {
        if (G2DataSatelliteList::TickCount() - t0 > 5000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct ToolBarText
{
    QString title, text;
    int flag1, flag2;
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedDriver = driverServices();
        CGPSSerial::SetSettleMilliseconds(0);
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        rx.start();
        QDir(CGPSPosition::MappingFolder()).removeRecursively(); // no dictionaries unless a test adds them
        positionServices() = PositionServices();
        positionServices().showMessage = [this](const QString&, const QString& m) { conversionMessages << m; };

        driverServices().postToolBarMove = [this] { moves.fetch_add(1); };
        driverServices().saveSettings = [this] { saves.fetch_add(1); return 1; };
        driverServices().endWait = [this](const QString& e) { waitErrors << e; };
        driverServices().onPositionPublished = [this](G2Base& d, const G2Data& data, int mode, int notify) {
            g2.OnPositionPublished(d, data, mode, notify);
        };
        G2ManagerServices& m = managerServices();
        m = G2ManagerServices();
        m.toolBarMessage = [this](const QString& t, const QString& x, int a, int b) {
            std::lock_guard<std::mutex> g(lock);
            toolBar.push_back({t, x, a, b});
        };
        m.postToMainWindow = [this](unsigned message) {
            std::lock_guard<std::mutex> g(lock);
            posted.push_back(message);
        };
        m.runRawLoggingDialog = [this](bool chc) { offers << (chc ? "raw logging CHC" : "raw logging"); };
        m.editCorrectionLink = [this] { offers << "correction link"; };
        m.showObservationToolbar = [this](int show) { offers << QStringLiteral("observation bar %1").arg(show); };

        useClass(QStringLiteral("G2NMEA"));
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = 0x00400001;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Correction.Mode = 4;
        ModalScript::Clear();
    }

    void TearDown() override
    {
        g2.Disconnect(1, 0);
        for (const QString& c : registered)
            G2UnregisterDriverClass(c);
        managerServices() = G2ManagerServices();
        driverServices() = savedDriver;
        positionServices() = PositionServices();
        IoSerialPort::SetDevicePath(kPort, QString());
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
    }

    // The test driver serves the models of this class from now on.
    void useClass(const QString& name, int sessionResult = 1)
    {
        registered << name;
        G2RegisterDriverClass(name, [this, sessionResult] {
            auto* d = new PublishingDriver(++made, sessionResult, &log);
            last = d;
            return d;
        });
    }

    PublishingDriver* driver() const { return static_cast<PublishingDriver*>(g2.GetDriver()); }

    // Sends position lines, one frame each, and waits (bounded) until the
    // driver has published each one before the next is sent.
    void send(const QList<QByteArray>& lines)
    {
        PublishingDriver* d = driver();
        ASSERT_NE(d, nullptr);
        const int start = d->published.load();
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i] + "\r\n";
            ASSERT_EQ(::write(rx.masterFd(), line.constData(), size_t(line.size())), line.size());
            ASSERT_TRUE(waitFor([&] { return d->published.load() >= start + i + 1; })) << lines[i].constData();
        }
    }

    template <class Pred>
    static bool waitFor(Pred pred)
    {
        return g2test::waitFor(pred);
    }

    std::vector<ToolBarText> toolBarTexts()
    {
        std::lock_guard<std::mutex> g(lock);
        return toolBar;
    }
    int postedCount(unsigned message)
    {
        std::lock_guard<std::mutex> g(lock);
        return int(std::count(posted.begin(), posted.end(), message));
    }
    void clearRecords()
    {
        std::lock_guard<std::mutex> g(lock);
        toolBar.clear();
        posted.clear();
    }

    G2DriverServices savedDriver;
    ScriptedReceiver rx;
    SoundApp app;
    G2 g2;
    std::mutex lock;
    std::vector<ToolBarText> toolBar;
    std::vector<unsigned> posted;
    QStringList offers;
    QStringList conversionMessages;
    QStringList waitErrors;
    QStringList registered;
    std::vector<QString> log;
    std::atomic<int> moves{0};
    std::atomic<int> saves{0};
    int made = 0;
    PublishingDriver* last = nullptr;
};

} // namespace g2test
