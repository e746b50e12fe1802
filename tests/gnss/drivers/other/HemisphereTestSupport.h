#pragma once

// What a Hemisphere receiver writes ("$>" replies, NMEA, "$BIN" message 1)
// and the drivers with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstring>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/other/G2Hemisphere.h"
#include "gnss/drivers/other/G2Hemisphere2.h"
#include "platform/io/SerialPort.h"
#include "support/ParserDriver.h"
#include "support/TestSupport.h"
#include "support/HemisphereReceiver.h"
#include "support/ScriptedReceiver.h"

namespace hemisphere {

template <class Driver>
using Parser = ParserDriver<Driver>;

constexpr int kPort = 53;
using Lines = QList<QByteArray>;

struct Bench
{
    Receiver hemisphere;
    CGPSConfig config;
    ScriptedReceiver rx; // last: its thread ends before the script goes

    explicit Bench(std::uint32_t model, int link = 1)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Correction.Mode = link;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Tolerance[p.Selected_Tolerance].SVElevation = 12;
        rx.answerOthers([this](const QByteArray& line) { return hemisphere.respond(line); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Base& d, Framing framing)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetTerminators("\r\n");
        d.Port().SetFrameMode(framing, 0);
        return true;
    }
    // What the receiver got, in order; the cyclic "$JRTK,17" left out
    // unless asked, since its timing is the thread's.
    // After a last command line of the test's own: it has reached the
    // receiver, so every line before it has. The driver's wait for it alone
    // does not show that, since a cycle command's reply may end that wait.
    bool synced(const QByteArray& line = "$JASC,SYNC") const
    {
        return qvtest::WaitUntil([&] { return rx.timesReceived(line) > 0; }, 5000);
    }
    Lines lines(bool withCycle = false) const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && (withCycle || l != "$JRTK,17"))
                out.append(l);
        return out;
    }
};

} // namespace hemisphere
