#pragma once
// A receiver driver for the correction-link screens. It starts and stops the
// link with one text command each ("LINK START <role>", "LINK STOP", answered
// "OK" by a scripted receiver) and does what a receiver's own modem does for
// NTRIP through the controller's link: the source table from the profile's
// caster (or from a scripted answer when the caster port is 0) and the
// mountpoint's stream written to the receiver port.

#include <QByteArray>

#include <atomic>
#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"

class LinkDriver : public G2Base
{
public:
    ~LinkDriver() override { Shutdown(); }

    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray f(frame, length);
        if (f != "OK" && f != "ERROR")
            return 0;
        *verdict = f == "OK" ? 0 : 1;
        return 1;
    }
    int OpenSession() override { return s_handshake ? (SendCommand("HELLO\r\n", 0, 1, 1, 0) == kAccepted ? 1 : 0) : 1; }
    int ConfigureReceiver() override { return 1; }
    int StartPositionOutput() override { return 1; }

    int StartDataLink(int role, HWND, double, double, double, int) override
    {
        const QByteArray c = "LINK START " + QByteArray::number(role) + "\r\n";
        if (SendCommand(c.constData(), int(c.size()), 1, 1, 0) != 0)
            return 0;
        m_AlertFlag = 1;
        return 1;
    }
    int StopDataLink() override
    {
        SendCommand("LINK STOP\r\n", 0, 1, 1, 0);
        m_AlertFlag = 0;
        return 1;
    }
    int HandlesLinkInternally(int, int) override { return handlesLink.load(); }
    int NeedsNtripRestartConfirm() override { return askRestart.load(); }
    int SetRoverCorrectionInput(int format) override
    {
        roverInput = format;
        return 1;
    }

    int GetNtripSourcetableViaReceiver(int confirmed) override
    {
        restartAnswer = confirmed;
        const structProfileG2* p = GetProfile();
        if (!p)
            return 0;
        if (p->NTRIP.Port == 0)
            return m_Sourcetable.ParseSourcetable(s_table);
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable);
    }
    int ConnectNtripViaReceiver(const char* mountpoint, int, int gga) override
    {
        const structProfileG2* p = GetProfile();
        if (!p)
            return 0;
        G2Internet& link = Internet();
        link.Disconnect();
        link.RemoveAllCasters();
        link.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint, p->NTRIP.Username, p->NTRIP.Password, gga,
                       0.0, 1, 20, 1);
        link.ForwardMode = 2; // into the receiver port, as the modem hands it on
        link.Timing.RetryPause = 100;
        link.Timing.ConnectWait = 15000;
        return link.Connect(8);
    }

    // How the next drivers start: with the HELLO/OK handshake or without a
    // word (a pty that only collects bytes), and the scripted source table.
    static inline std::atomic<int> s_handshake{1};
    static inline QByteArray s_table;

    std::atomic<int> handlesLink{0};
    std::atomic<int> askRestart{0};
    std::atomic<int> restartAnswer{-1};
    std::atomic<int> roverInput{-2};
};

// Registers the driver under the class name of the models the tests use.
struct LinkDriverClass
{
    explicit LinkDriverClass(const QString& name) : m_name(name)
    {
        G2RegisterDriverClass(m_name, [] { return new LinkDriver; });
    }
    ~LinkDriverClass() { G2UnregisterDriverClass(m_name); }
    QString m_name;
};
