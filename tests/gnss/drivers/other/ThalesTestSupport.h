#pragma once

// An Ashtech-language receiver on a pseudo-terminal ("$PASHS" lines
// acknowledged, "$PASHQ" queries answered as a ProMark 500/800 or an SP80
// answers them) and the driver with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <mutex>
#include <optional>

#include "support/ScriptedLineReplies.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/G2Thales.h"
#include "platform/io/SerialPort.h"
#include "support/ParserDriver.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace thales {

constexpr std::uint32_t kProMark = G2Thales::kProMark, kSP80 = G2Thales::kSP80;
using Parser = ParserDriver<G2Thales>;
using Lines = QList<QByteArray>;

// The cyclic queries: their timing is the cycle thread's, so the golden
// sequences leave them out.
inline bool isCycleQuery(const QByteArray& l)
{
    return l == "$PASHQ,GST" || l == "$PASHQ,GGA" || l == "$PASHQ,VEC" || l == "$PASHQ,POS";
}

// Replies set per command win ("" leaves the command unanswered); a reply of
// several lines is joined with CR LF.
struct Receiver : ScriptedLineReplies
{
    std::uint32_t model = kProMark;

    QByteArray respond(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        if (std::optional<QByteArray> reply = scripted(line))
            return *reply;
        const bool sp80 = model == kSP80;
        if (line.startsWith("$PASHS,"))
            return "$PASHR,ACK*3D";
        if (line == "$PASHQ,PWR")
            return sp80 ? "$PASHR,PWR,2,,,85,62,12.4,,,31.5*00" : "$PASHR,PWR,0,,,,77*00";
        if (line == "$PASHQ,RID")
            return sp80 ? "$PASHR,RID,SP,S1.20,20180315,,OPT1,,5532A01234*00"
                        : "$PASHR,RID,PM,,S3.12,OPTS,,SN500123*00";
        if (line == "$PASHQ,OPTION")
            return "$PASHR,OPTION,S,GLONASS*00";
        if (line == "$PASHQ,CPD,MOD")
            return "$PASHR,CPD,MOD,BAS*00";
        if (line == "$PASHQ,CPD,POS")
            return "$PASHR,CPD,POS,4807.038,N,01131.000,E,545.4*00";
        if (line == "$PASHQ,REC")
            return "$PASHR,REC,Y*00";
        if (line == "$PASHQ,FIL,STS")
            return "$PASHR,FIL,STS,0,1024000,512000*00";
        if (line == "$PASHQ,GST")
            return "$GPGST,123519,0.5,0.021,0.012,30,0.020,0.015,0.031*00";
        if (line == "$PASHQ,GGA")
            return "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.4,0012*00";
        if (line == "$PASHQ,VEC")
            return "$PASHR,VEC,3,10,123519.00,3.0,4.0,12.0,0.01,0.02,0.03,0.001,0.002,0.003*00";
        if (line == "$PASHQ,POS")
            return "$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,E,547.4,,45.0,1.0,,1.2,0.8,0.9*00";
        if (line.startsWith("$PASHQ,"))
            return "$PASHR,NAK*30";
        return {};
    }
};

// A ProMark 500/800 holding three files, answering by index.
inline void holdThreeFiles(Receiver& r)
{
    r.set("$PASHQ,FLS,0", "$PASHR,FLS,2048000,3,,G0001A.001,204621330,512*00");
    r.set("$PASHQ,FLS,1", "$PASHR,FLS,2048000,3,,G0002A.001,204631000,256*00");
    r.set("$PASHQ,FLS,2", "$PASHR,FLS,2048000,3,,G0003A.001,204640101,128*00");
}

// The driver as the tests make it: its reader ends before its parts go.
class TestDriver : public G2Thales
{
public:
    using G2Thales::G2Thales;
    ~TestDriver() override { Shutdown(); }
};

constexpr int kPort = 57;

struct Bench
{
    Receiver ashtech;
    CGPSConfig config;
    ScriptedReceiver rx; // last: its thread ends before the script goes

    explicit Bench(std::uint32_t model)
    {
        ashtech.model = model;
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Tolerance[p.Selected_Tolerance].SVElevation = 12;
        rx.answerOthers([this](const QByteArray& line) { return ashtech.respond(line); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Base& d)
    {
        rx.start();
        d.m_DefaultWait = 2;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetTerminators("\r\n");
        d.Port().SetFrameMode(Framing::PashrVst, 0);
        return true;
    }
    // A last command of the test's own has reached the receiver: so has
    // every line before it.
    bool synced(G2Thales& d)
    {
        d.SendCommandLineOnce("$PASHS,SYNC", 0, 2);
        return qvtest::WaitUntil([&] { return rx.timesReceived("$PASHS,SYNC") > 0; }, 5000);
    }
    // What the receiver got, in order, without the cyclic queries and the
    // sync line.
    Lines lines() const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && !isCycleQuery(l) && l != "$PASHS,SYNC")
                out.append(l);
        return out;
    }
};

} // namespace thales
