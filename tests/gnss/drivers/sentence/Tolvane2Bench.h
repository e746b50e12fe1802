#pragma once
// A newer Tolvane receiver played on a pseudo-terminal: it acknowledges
// every sentence unless a test scripts a reply, a refusal or silence, and
// keeps what it was sent.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "platform/io/SerialPort.h"
#include "support/FakeCaster.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"
#include "TolvaneTestSupport.h"

namespace tolvanetest {

constexpr int kBenchPort = 83;

class Tolvane : public G2Tolvane2
{
public:
    using G2Tolvane2::G2Tolvane2;
    ~Tolvane() override { Shutdown(); }
    QList<int> pauses;

protected:
    void Pause(int ms) override { pauses.append(ms); }
};

inline QByteArray body(const QByteArray& line)
{
    const qsizetype star = line.lastIndexOf('*');
    return star < 0 ? line : line.left(star);
}

inline QByteArray word(const QByteArray& line)
{
    const QList<QByteArray> f = body(line).split(',');
    return f.size() > 1 ? f[1] : QByteArray();
}

// Answers every $PTVQ sentence with an ACK of its word unless the test
// scripted a reply, a refusal or silence for that sentence (without
// checksum).
struct Receiver
{
    std::mutex lock;
    QSet<QByteArray> refused, silent;
    QMap<QByteArray, QList<QByteArray>> replies;
    qsizetype mark = 0;
    // Last, so its thread has ended before the script it answers from goes.
    ScriptedReceiver rx;

    Receiver()
    {
        rx.answerOthers([this](const QByteArray& line) -> QByteArray {
            std::lock_guard<std::mutex> g(lock);
            const QByteArray b = body(line);
            if (silent.contains(b))
                return {};
            if (auto it = replies.find(b); it != replies.end() && !it->isEmpty()) {
                const QByteArray r = it->size() > 1 ? it->takeFirst() : it->first();
                if (r.startsWith('@'))
                    return r.mid(1).trimmed();
                return r.isEmpty() ? QByteArray() : sentence(r).trimmed();
            }
            return sentence("$PTVQR,ACK," + word(line) + (refused.contains(b) ? ",3" : ",0")).trimmed();
        });
        rx.start();
    }
    void reply(const QByteArray& command, const QList<QByteArray>& r)
    {
        std::lock_guard<std::mutex> g(lock);
        replies[command] = r;
    }
    void refuse(const QByteArray& command)
    {
        std::lock_guard<std::mutex> g(lock);
        refused.insert(command);
    }
    void mute(const QByteArray& command)
    {
        std::lock_guard<std::mutex> g(lock);
        silent.insert(command);
    }
    // The sentences (bodies) received since the last call.
    QList<QByteArray> sent()
    {
        const QList<QByteArray> all = rx.received();
        QList<QByteArray> out;
        for (qsizetype i = mark; i < all.size(); ++i)
            out.append(body(all[i]));
        mark = all.size();
        return out;
    }
};

struct Bench
{
    CGPSConfig config;
    Receiver rx;
    int instrument = 4;
    QStringList errors;
    Bench()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kBenchPort, QString::fromLocal8Bit(rx.rx.deviceName()));
        config.WorkingProfile.Model = 0x100100;
        driverServices().instrumentType = [this] { return instrument; };
        driverServices().setWaitError = [this](const QString& e) { errors.append(e); };
    }
    ~Bench()
    {
        driverServices().instrumentType = nullptr;
        driverServices().setWaitError = nullptr;
        IoSerialPort::SetDevicePath(kBenchPort, QString());
    }
    bool open(G2Tolvane2& d)
    {
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        const bool ok = d.Port().Open(kBenchPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) == 1;
        rx.sent();
        return ok;
    }
};

// What the port's trace file holds once run has worked a driver of this
// bench with the trace on.
template <class Driver> QByteArray traceOf(Bench& b, const std::function<void(Driver&)>& run)
{
    qvtest::TempFolder dir;
    CGPSSerial::SetTraceSetting(1);
    {
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        if (b.open(d))
            run(d);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    return dir.read(QStringLiteral("TraceGNSS.txt"));
}

using Lines = QList<QByteArray>;

// One line per sentence, so a failure shows them as text.
inline std::string text(const QList<QByteArray>& lines)
{
    return lines.join('\n').toStdString();
}

// The receiver's socket: keeps what it is sent.
struct SocketSink
{
    std::mutex lock;
    std::condition_variable grown;
    QByteArray data;
    FakeCaster server{[this](FakeCaster::Link& k, const QByteArray&) {
                          for (QByteArray more = k.ReadSome(30000); !more.isEmpty(); more = k.ReadSome(30000)) {
                              std::lock_guard<std::mutex> g(lock);
                              data += more;
                              grown.notify_all();
                          }
                      },
                      0};
    bool WaitFor(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(lock);
        return grown.wait_for(g, std::chrono::milliseconds(ms), [&] { return data.size() >= n; });
    }
    QByteArray Data()
    {
        std::lock_guard<std::mutex> g(lock);
        return data;
    }
};

} // namespace tolvanetest
