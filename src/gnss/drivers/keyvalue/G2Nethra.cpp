/*
 * Opens and configures a receiver with "#sic" text commands, then switches its position output,
 * antenna values, elevation mask and satellite systems. ConfigureReceiver settles the command set;
 * the methods that choose their command lines by it return 0 while it is still 0. Commands go
 * through SendSicCommand, which completes the line and returns a verdict, and sendAll adds
 * verdicts up so that a sum of 0 means full acceptance. Data in the answers is not returned by the
 * send: the parser leaves it in members, which a method such as GetConstellations reads after its
 * queries.
 */
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include <algorithm>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"

namespace {

// The instrumentType() value for which SetAntenna sends height 0 instead of the configured one.
constexpr int kReference = 16;
constexpr int kAllSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;

// The service may be unset; the type is then 4, so the instrument is not treated as the reference.
int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

// Names of the satellite systems in the tracking keys, in mask-bit order.
struct SystemKey
{
    int bit;
    const char* key;
};
constexpr SystemKey kSystems[] = {
    {G2SysGps, "gps"}, {G2SysGlonass, "glonass"}, {G2SysGalileo, "galileo"}, {G2SysBeidou, "bds"}, {G2SysSbas, "sbas"},
};

} // namespace

G2Nethra::G2Nethra(CGPSConfig* config) : G2Base(config)
{
    // Counts as a mode switch: the first WaitModeSwitchSpacing within 5 s of construction waits
    // out the rest of that time.
    m_LastModeSwitch = G2DataSatelliteList::TickCount();
    m_PositionRate = 1;
    m_SupportedSystems = kAllSystems;
    m_PermittedSystems = 0;
}

G2Nethra::~G2Nethra()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

std::uint32_t G2Nethra::Model() const
{
    // The profile's model wins; m_ModelId serves only while there is no profile.
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

ReplyVerdict G2Nethra::SendSicCommand(const char* command, int wait, int tries, int delayMs)
{
    const std::size_t n = command ? std::strlen(command) : 0;
    // The command buffer holds the line, its CR LF and a terminating zero.
    if (n + 3 > std::size_t(kCommandSize))
        return kNoReply;
    char buffer[kCommandSize] = {};
    std::memcpy(buffer, command, n);
    buffer[n] = '\r';
    buffer[n + 1] = '\n';
    return SendCommand(buffer, int(n + 2), wait < 0 ? m_DefaultWait : wait, tries, delayMs);
}

int G2Nethra::sendAll(std::initializer_list<QByteArray> commands, int wait, int tries)
{
    // A refusal does not stop the list: the remaining commands are still sent, and the sum is
    // non-zero afterwards.
    int sum = 0;
    for (const QByteArray& c : commands)
        sum += SendSicCommand(c, wait, tries, 1000);
    return sum;
}

int G2Nethra::OpenSession()
{
    // The inactivity check is off from here until ConfigureReceiver ends, which turns it on again
    // on both of its exits.
    Port().InactivitySeconds = 5;
    Port().InactivityCheck = 0;
    Port().SetFrameMode(Framing::TextLines, 0);
    // Either of two requests proves that a receiver is answering; the second is sent only when the
    // first is not accepted.
    if (SendSicCommand("#sic,,log,gpxxx", -1, 1, 1000) == kAccepted)
        return 1;
    return SendSicCommand("#sic,,get,device.info", -1, 1, 1000) == kAccepted ? 1 : 0;
}

int G2Nethra::ConfigureReceiver()
{
    const int set = sic::CommandSetOfModel(Model());
    // Set 5 cannot go on without its version command. Set 2 is sent no version command at all.
    if (set == 5) {
        if (SendSicCommand("#sic,,set,device.sic_version,sic_2.0", -1, 1, 1000) != kAccepted) {
            Port().InactivityCheck = 1;
            return 0;
        }
    } else if (set != 2) {
        // Older firmware answers this one unreliably; it does not count.
        SendSicCommand("#sic,,set,device.sic_version,sic_1.2", -1, 1, 1000);
    }
    // Must come before the calls below: they read CommandSet() and would return 0 without sending
    // anything.
    m_CommandSet = set;
    m_PermittedSystems = set == 5 ? kAllSystems : 0;

    const int info = RequestReceiverInfo();
    const int mask = SetElevationMask();
    SetAntenna();
    // A recording running on the receiver is left alone: a reconnect after
    // a dropout must not cut a static session short.
    StopOutput();
    Port().InactivityCheck = 1;
    // Only the receiver information and the elevation mask decide the result; a failed antenna or
    // stop command does not fail the configuration.
    return info == 1 && mask == 1 ? 1 : 0;
}

int G2Nethra::PowerOff(int stop, int)
{
    if (stop != 1)
        return 1;
    return StopOutput() == 1 ? 1 : 0;
}

int G2Nethra::SetAntenna(QString*)
{
    const int set = CommandSet();
    if (set == 0)
        return 0;
    // The other sets have no antenna command here, which counts as success.
    if (set != 5)
        return 1;
    QByteArray height = "0";
    if (instrumentType() != kReference) {
        const double metres = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        // Sent in whole millimetres: 1.8 m becomes "1800".
        height = QString::asprintf("%.0f", metres * 1000.0).toLatin1();
    }
    SendSicCommand("#sic,,set,antenna.measurement.height," + height, -1, 1, 1000);
    SendSicCommand("#sic,,set,antenna.measurement.method,1", -1, 1, 1000);
    return 1;
}

int G2Nethra::SetElevationMask()
{
    const int set = CommandSet();
    if (set == 0)
        return 0;
    // Sets 1, 2 and 4 get no mask command and report success; m_ElevationMask then keeps its
    // value.
    if (set != 3 && set != 5)
        return 1;
    const structProfileG2* p = GetProfile();
    // Used without a profile. With one, the selected tolerance is clamped to 0..2, so a bad index
    // cannot read past the three entries.
    int angle = 10;
    if (p)
        angle = p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].SVElevation;
    const QByteArray key = set == 3 ? "#sic,,set,gnss.static.cutangle," : "#sic,,set,gnss.cutangle,";
    if (SendSicCommand(key + QByteArray::number(angle), -1, 1, 1000) != kAccepted)
        return 0;
    // Reached only after acceptance, so a refused angle is never remembered.
    m_ElevationMask = angle;
    return 1;
}

int G2Nethra::RequestReceiverInfo()
{
    const int set = CommandSet();
    if (set == 0)
        return 0;
    if (set == 5)
        return sendAll({"#sic,,get,device.info", "#sic,,get,device.expire_date", "#sic,,get,device.cur_sysmode",
                        "#sic,,get,device.cur_datalink", "#sic,,get,device.power_free"},
                       -1, 1) == 0
                   ? 1
                   : 0;
    if (SendSicCommand("#sic,,log,gpxxx", 3, 3, 1000) == kAccepted)
        return 1;
    // The same request once more: the older sets get a second round of tries before this fails.
    return SendSicCommand("#sic,,log,gpxxx", 3, 3, 1000) == kAccepted ? 1 : 0;
}

int G2Nethra::StartPositionOutput()
{
    // Only verdicts added to sum decide the result; sendAll calls whose return value is dropped
    // are optional extras.
    int sum = 0;
    switch (CommandSet()) {
    case 1: sum = sendAll({"#sic,,log,nmea"}, 3, 3); break;
    case 2:
        sum = sendAll({"#sic,,log,gga,ontime,1", "#sic,,log,gsa,ontime,1", "#sic,,log,zda,ontime,1"}, 3, 3);
        // These two are answered late or not at all: sent twice, not waited for.
        sendAll({"#sic,,log,gst,ontime,1", "#sic,,log,gst,ontime,1"}, 0, 1);
        sum += sendAll({"#sic,,log,gsv,ontime,5"}, 3, 3);
        sendAll({"#sic,,log,bpq,ontime,10", "#sic,,log,bpq,ontime,10"}, 0, 1);
        break;
    case 3: sum = sendAll({"#sic,,log,nmea", "#sic,,set,gnss.psic.sicaat,onchanged"}, 3, 3); break;
    case 4:
        sum = sendAll({"#sic,,log,nmea", "#sic,,set,gnss.psic.sicedp,1"}, 3, 3);
        sendAll({"#sic,,set,gnss.psic.sicvcv,1"}, 0, 1);
        break;
    case 5: {
        // The chosen position rate applies to GGA, GSA, ZDA, GST and the baseline sentences; GSV
        // and BPQ keep fixed intervals of 5 and 10.
        const QByteArray rate = sic::IntervalOfRate(m_PositionRate.load());
        sum = sendAll({"#sic,,set,gnss.nmea.gga," + rate, "#sic,,set,gnss.nmea.gsa," + rate,
                       "#sic,,set,gnss.nmea.zda," + rate, "#sic,,set,gnss.nmea.gst," + rate},
                      3, 3);
        // Baseline sentences are extras some firmware lacks.
        sendAll({"#sic,,set,gnss.psic.sicedp," + rate, "#sic,,set,gnss.psic.sicvcv," + rate}, 3, 3);
        sum += sendAll({"#sic,,set,gnss.nmea.gsv,5", "#sic,,set,gnss.nmea.bpq,10",
                        "#sic,,set,gnss.psic.sicaat,onchanged"},
                       3, 3);
        break;
    }
    default: return 0;
    }
    return sum == 0 ? 1 : 0;
}

int G2Nethra::StopOutput()
{
    int sum = 0;
    // Mirrors StartPositionOutput: sentences a set switches on by a "gnss.psic" key are switched
    // off by key as well, beside the general stop.
    switch (CommandSet()) {
    case 1:
    case 2: sum = sendAll({"#sic,,unlog,all"}, -1, 1); break;
    case 3:
        sum = sendAll({"#sic,,unlog,all"}, -1, 1);
        sum += sendAll({"#sic,,set,gnss.psic.sicaat,off"}, 3, 3);
        break;
    case 4:
        sum = sendAll({"#sic,,unlog,all"}, -1, 1);
        sum += sendAll({"#sic,,set,gnss.psic.sicedp,off"}, 3, 3);
        sendAll({"#sic,,set,gnss.psic.sicvcv,off"}, 0, 1);
        break;
    case 5:
        sum = sendAll({"#sic,,set,gnss.nmea.all,off"}, -1, 1);
        sum += sendAll({"#sic,,set,gnss.psic.sicaat,off", "#sic,,set,gnss.psic.all,off"}, 3, 3);
        break;
    default: return 0;
    }
    return sum == 0 ? 1 : 0;
}

int G2Nethra::SetConstellations(int systems)
{
    if (CommandSet() == 0)
        return 0;
    int sum = 0;
    // Every system is named, wanted or not, so that the ones missing from the mask are switched
    // off. With only the GPS bit set, gps gets "track." and "enable.", and the other four get
    // "untrack." and "disable.".
    for (const SystemKey& s : kSystems) {
        const bool on = (systems & s.bit) != 0;
        sum += SendSicCommand(QByteArray("#sic,,set,gnss.satellite.") + (on ? "track." : "untrack.") + s.key + ",all",
                              -1, 1, 1000);
        sum += SendSicCommand(QByteArray("#sic,,set,gnss.satellite.") + (on ? "enable." : "disable.") + s.key + ",all",
                              -1, 1, 1000);
    }
    if (sum != 0)
        return 0;
    m_Constellations = systems;
    return 1;
}

int G2Nethra::GetConstellations(int* systems)
{
    if (CommandSet() == 0) {
        if (systems)
            *systems = m_Constellations;
        return 0;
    }
    // Cleared first because the parser adds the bits of the systems named in the answers; bits of
    // an earlier query would otherwise remain.
    m_TrackedSystems = 0;
    int sum = 0;
    for (const SystemKey& s : kSystems)
        sum += SendSicCommand(QByteArray("#sic,,get,gnss.satellite.track.") + s.key, -1, 1, 1000);
    m_Constellations = m_TrackedSystems.load();
    // Filled on failure too, so a caller must check the return value before relying on the mask.
    if (systems)
        *systems = m_Constellations;
    return sum == 0 ? 1 : 0;
}
