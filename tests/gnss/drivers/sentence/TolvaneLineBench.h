#pragma once
// An older Tolvane receiver played on a pseudo-terminal in line mode: the
// same scripted receiver as the newer driver's bench (every sentence
// acknowledged unless a test scripts a reply, a refusal or silence), and a
// driver whose pauses are noted instead of slept.

#include <QStringList>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "platform/io/SerialPort.h"
#include "Tolvane2Bench.h"

namespace tolvaneline {

using tolvanetest::Lines;
using tolvanetest::sentence;
using tolvanetest::text;

constexpr int kLinePort = 86;

class Driver : public G2Tolvane
{
public:
    using G2Tolvane::G2Tolvane;
    ~Driver() override { Shutdown(); }
    using G2Base::SetLastCommand;
    QList<int> pauses;

    // One frame as the port hands it over (no CR LF), read against the
    // command given as waiting; the verdict, 2 when none, -1 when the frame
    // was not taken.
    int say(const QByteArray& body, const QByteArray& waiting = {})
    {
        QByteArray pending = waiting;
        if (!pending.isEmpty())
            G2BaseHelpers::AppendNmeaChecksum(pending);
        SetLastCommand(pending.constData(), int(pending.size()));
        const QByteArray frame = sentence(body).trimmed();
        int verdict = 2;
        return ProcessReceivedData(frame.constData(), int(frame.size()), &verdict) == 1 ? verdict : -1;
    }

protected:
    void Pause(int ms) override { pauses.append(ms); }
};

struct Bench
{
    CGPSConfig config;
    tolvanetest::Receiver rx;
    int instrument = 4;
    QStringList errors, waits;
    Bench()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kLinePort, QString::fromLocal8Bit(rx.rx.deviceName()));
        config.WorkingProfile.Model = 0x100001;
        driverServices().instrumentType = [this] { return instrument; };
        driverServices().setWaitError = [this](const QString& e) { errors.append(e); };
        driverServices().setWaitText = [this](const QString& t) { waits.append(t); };
    }
    ~Bench()
    {
        driverServices().instrumentType = nullptr;
        driverServices().setWaitError = nullptr;
        driverServices().setWaitText = nullptr;
        IoSerialPort::SetDevicePath(kLinePort, QString());
    }
    bool open(G2Tolvane& d)
    {
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        const bool ok = d.Port().Open(kLinePort, 9600, 8, 1, 0, 0, 1, 0, nullptr) == 1;
        rx.sent();
        return ok;
    }
};

// A TPV reply of 27 fields (the checksum counts as one) with the given
// latency, position type and invalid flag.
inline QByteArray tpv(int latency, int type = 2, int invalid = 0, const QByteArray& tail = ",0,0,0,14")
{
    return "$PTVQR,TPV,123519,141012," + QByteArray::number(latency) + ",0,0," + QByteArray::number(type) + ",0," +
           QByteArray::number(invalid) + ",0,0,4807.5000,-01131.2500,514.250,0.010,0.012,0.020,10.0,45.5,0.6,0.8" +
           tail;
}

} // namespace tolvaneline
