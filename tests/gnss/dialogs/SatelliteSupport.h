#pragma once
// The GNSS manager connected to a played receiver for the sky plot and the
// GLONASS bias dialog. Every receiver action is a line the receiver sees:
// "SATS?" (the satellite poll), "SYS?" answered "S <mask>", "SYS <mask>",
// "GLOBIAS?" answered "G <mode> <make> <value>", "GLOBIAS <mode> <make>
// <value>"; "OK" accepts, "ERR" refuses. The receiver streams NMEA GSV and
// GSA sentences, which the driver base reads, and "PUB", on which the
// driver publishes the satellite list the test has set.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <atomic>
#include <mutex>

#include "gnss/pages/PlayedReceiver.h"
#include "platform/mfc/ModalScript.h"
#include "support/HelloDriver.h"
#include "support/TestSupport.h"

namespace skytest {

struct SkyScript
{
    int trackable = 4 | 8 | 64;
    int switchable = 4 | 8 | 32 | 64;
};

class SkyDriver : public HelloProtocolDriver
{
public:
    explicit SkyDriver(const SkyScript& script)
    {
        m_SupportedSystems = script.trackable;
        m_AdditionalSystems = script.switchable;
    }
    ~SkyDriver() override { Shutdown(); }

    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray line(frame, length);
        if (line.startsWith('$')) {
            if (ParseGsaGsv(QString::fromLatin1(line), 0, nullptr) == 1)
                published.fetch_add(1);
            lines.fetch_add(1);
            return 1;
        }
        if (line == "PUB") {
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_Working.m_Satellites.CopyFrom(m_sky, 0);
                m_Working.m_Valid = m_valid;
            }
            PublishPosition(0, 0);
            published.fetch_add(1);
            lines.fetch_add(1);
            return 1;
        }
        if (line == "ERR") {
            *verdict = kRefused;
            return 1;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "S") {
            m_systems = parts[1].toInt();
            *verdict = kAccepted;
            return 1;
        }
        if (parts.size() == 4 && parts[0] == "G") {
            m_mode = parts[1].toInt();
            m_make = parts[2].toInt();
            m_bias = parts[3].toDouble();
            *verdict = kAccepted;
            return 1;
        }
        return HelloProtocolDriver::ProcessReceivedData(frame, length, verdict);
    }

    int RequestSatelliteInfo() override { return Line("SATS?"); }
    int GetConstellations(int* systems) override
    {
        if (!Line("SYS?"))
            return 0;
        *systems = m_systems.load();
        return 1;
    }
    int SetConstellations(int systems) override { return Line("SYS " + QByteArray::number(systems)); }
    int SupportsGlonassBias() override { return 1; }
    int GetGlonassBiasMode(int* mode, int* make, double* bias) override
    {
        if (!Line("GLOBIAS?"))
            return 0;
        *mode = m_mode.load();
        *make = m_make.load();
        *bias = m_bias.load();
        return 1;
    }
    int SetGlonassBiasMode(int mode, int make, double bias) override
    {
        return Line(QByteArray::number(mode).prepend("GLOBIAS ") + ' ' + QByteArray::number(make) + ' ' +
                    QByteArray::number(bias, 'f', 4));
    }

    // The list published on the next "PUB" and its flag word.
    void SetSky(const G2DataSatelliteList& sky, int valid = 1)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_sky = sky;
        m_valid = valid;
    }

    std::atomic<int> published{0}, lines{0};

private:
    int Line(const QByteArray& text)
    {
        const QByteArray line = text + "\r\n";
        return SendCommand(line.constData(), int(line.size()), 1, 1, 0) == kAccepted ? 1 : 0;
    }

    std::mutex m_lock;
    G2DataSatelliteList m_sky;
    int m_valid = 1;
    std::atomic<int> m_systems{0}, m_mode{0}, m_make{0};
    std::atomic<double> m_bias{0};
};

inline G2DataSatellite Sat(int prn, int system, int az, int el, int used = 0, double snr = 0)
{
    G2DataSatellite s;
    s.m_Prn = prn;
    s.m_System = system;
    s.m_Azimuth = az;
    s.m_Elevation = el;
    s.m_Used = used;
    s.m_Signal[0] = snr;
    return s;
}

class SatelliteTest : public pagetest::PlayedReceiverTest
{
protected:
    void SetUp() override
    {
        PlayedReceiverTest::SetUp();
        G2RegisterDriverClass(pagetest::kClass, [this] { return new SkyDriver(script); });
        rx.answerOthers([this](const QByteArray& line) {
            std::lock_guard<std::mutex> g(m_replyLock);
            for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it)
                if (line.startsWith(it.key()))
                    return it.value();
            return QByteArray("OK");
        });
        dlgtest::App().SetScreen(640, 480, true);
        dlgtest::App().landscape = 1;
    }
    void connect() { ASSERT_EQ(g2.Connect(nullptr), 1); }
    SkyDriver* driver() const { return static_cast<SkyDriver*>(g2.GetDriver()); }
    // The receiver answers lines starting with the command so (others "OK").
    void reply(const QByteArray& command, const QByteArray& answer)
    {
        std::lock_guard<std::mutex> g(m_replyLock);
        m_replies[command] = answer;
    }
    // Lines the receiver saw that start with the prefix.
    QList<QByteArray> seen(const QByteArray& prefix) const
    {
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // Streams lines to the driver and waits until it has read each.
    void stream(const QList<QByteArray>& sentences)
    {
        SkyDriver* d = driver();
        ASSERT_NE(d, nullptr);
        for (const QByteArray& s : sentences) {
            const int before = d->lines.load();
            rx.send(s + "\r\n");
            ASSERT_TRUE(qvtest::PumpUntil([&] { return d->lines.load() > before; })) << s.constData();
        }
    }
    void publish(const G2DataSatelliteList& sky, int valid = 1)
    {
        driver()->SetSky(sky, valid);
        stream({"PUB"});
    }
    // Queues answers for count notices or messages, whose texts are kept.
    void expectNotices(int count)
    {
        for (int i = 0; i < count; ++i)
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                notices << text;
                return IDOK;
            });
    }

    SkyScript script;
    QStringList notices;

private:
    std::mutex m_replyLock;
    QMap<QByteArray, QByteArray> m_replies;
};

} // namespace skytest
