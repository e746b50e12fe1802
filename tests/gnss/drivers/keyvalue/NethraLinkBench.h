#pragma once
// A "#sic" driver on a scripted receiver with the driver's clock in the
// test's hand: every pause is recorded and moves the clock on by its length.

#include <QStringList>

#include <atomic>
#include <cstring>

#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataSatellite.h"
#include "NethraTestSupport.h"

namespace nethralink {

using Lines = QList<QByteArray>;

inline std::atomic<std::uint32_t> g_now{1000000};
inline std::uint32_t fakeNow()
{
    return g_now.load();
}

struct ClockGuard
{
    ClockGuard() { G2DataSatelliteList::SetTickSource(&fakeNow); }
    ~ClockGuard() { G2DataSatelliteList::SetTickSource(nullptr); }
};

class Driver : public nethratest::Nethra
{
public:
    using Nethra::Nethra;
    void Pause(int ms) override
    {
        pauses.append(ms);
        g_now += std::uint32_t(ms);
    }
    QList<int> pauses;
};

inline void copy(char* to, std::size_t size, const char* from)
{
    std::strncpy(to, from, size - 1);
    to[size - 1] = 0;
}
#define NETHRA_SET(field, text) nethralink::copy(field, sizeof field, text)

// The wait box's texts, as the driver left them.
struct WaitBox
{
    QStringList texts, errors, notices;
    WaitBox()
    {
        driverServices().setWaitText = [this](const QString& t) { texts.append(t); };
        driverServices().setWaitError = [this](const QString& t) { errors.append(t); };
        driverServices().setWaitNotice = [this](const QString& t) { notices.append(t); };
    }
    ~WaitBox()
    {
        driverServices().setWaitText = nullptr;
        driverServices().setWaitError = nullptr;
        driverServices().setWaitNotice = nullptr;
    }
};

struct Bench
{
    ClockGuard clock; // before the driver: it stamps its construction
    WaitBox box;
    CGPSConfig config;
    nethratest::FakeNethra fake;
    Driver d;

    // model: the profile's; set: the command set as configuration left it.
    Bench(std::uint32_t model, int set) : d(&config)
    {
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Antenna.Model = 100; // user defined: no offsets
        p.Antenna.Height = 1.5;
        p.Correction.Message = 8192;
        NETHRA_SET(p.NTRIP.IPAddress, "caster.example");
        p.NTRIP.Port = 2101;
        NETHRA_SET(p.NTRIP.Username, "rover7");
        NETHRA_SET(p.NTRIP.Password, "Pw9secret");
        NETHRA_SET(p.Mobile.GSM.APN, "internet.example");
        NETHRA_SET(p.Mobile.GSM.Username, "apnuser");
        NETHRA_SET(p.Mobile.GSM.Password, "Apn5secret");
        d.m_CommandSet = set;
        fake.value("device.sys_mode", "ROVER");
        fake.value("device.cur_sysmode", "ROVER");
    }
    structProfileG2& profile() { return config.WorkingProfile; }
    bool open() { return fake.open(d); }
    Lines lines() const { return fake.lines(); }
    // The lines sent from index from on.
    Lines since(qsizetype from) const { return fake.lines().mid(from); }
};

// The output commands of each set, as StopOutput and StartPositionOutput send them.
inline const Lines kStopFive = {"#sic,,set,gnss.nmea.all,off", "#sic,,set,gnss.psic.sicaat,off",
                                "#sic,,set,gnss.psic.all,off"};
inline const Lines kStartFive = {"#sic,,set,gnss.nmea.gga,1",     "#sic,,set,gnss.nmea.gsa,1",
                                 "#sic,,set,gnss.nmea.zda,1",     "#sic,,set,gnss.nmea.gst,1",
                                 "#sic,,set,gnss.psic.sicedp,1",  "#sic,,set,gnss.psic.sicvcv,1",
                                 "#sic,,set,gnss.nmea.gsv,5",     "#sic,,set,gnss.nmea.bpq,10",
                                 "#sic,,set,gnss.psic.sicaat,onchanged"};

} // namespace nethralink
