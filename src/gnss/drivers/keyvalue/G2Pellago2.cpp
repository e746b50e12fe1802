// The extended Pellago driver's session: opening, the working state it puts
// the receiver in, antenna, satellite systems, position and NMEA output, and
// the timer thread that asks a rover for its reference station.

#include "gnss/drivers/keyvalue/G2Pellago2.h"

#include <chrono>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2JobSystem.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr std::uint32_t kBinaryPositionModels[] = {0x80010004u, 0x80010010u, 0x80010020u};
constexpr std::uint32_t kSimulatedModel = 0x80010020u;
constexpr std::uint32_t kAxisSwappedModels[] = {0x02000008u, 0x00020008u};
constexpr int kDemoMode = 32;
// "The simulated receiver runs only in a demo profile."
constexpr int kTextSimulatedNeedsDemo = 92940;

template <std::size_t N>
bool among(std::uint32_t model, const std::uint32_t (&models)[N])
{
    for (std::uint32_t m : models)
        if (m == model)
            return true;
    return false;
}

// Flags 16 (1 s) to 1024 (60 s); any other is off.
int msOfRateFlag(int flag)
{
    return flag >= 16 && flag <= 1024 ? G2BaseHelpers::GetRateMs(flag) : 0;
}

int baudOfCode(int code)
{
    switch (code) {
    case 8192: return 19200;
    case 0x4000: return 38400;
    case 0x20000: return 115200;
    case 0x40000: return 57600;
    default: return 9600;
    }
}

} // namespace

G2Pellago2::G2Pellago2(CGPSConfig* config) : G2PellagoCommon(config)
{
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
    m_AdditionalSystems = G2SysGlonass;
    m_PositionRate = 2;
}

G2Pellago2::~G2Pellago2()
{
    // The reader calls this class's parser and the timer thread sends
    // through this object: both end before any member goes.
    Shutdown();
    StopTimerThread();
}

std::uint32_t G2Pellago2::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

bool G2Pellago2::IsBinaryPositionModel() const
{
    return among(Model(), kBinaryPositionModels);
}

bool G2Pellago2::IsSimulatedModel() const
{
    return Model() == kSimulatedModel;
}

bool G2Pellago2::IsAxisSwappedModel() const
{
    return among(Model(), kAxisSwappedModels);
}

bool G2Pellago2::rover() const
{
    const structProfileG2* p = GetProfile();
    return p && p->Correction.Mode != 1 && p->Mode == 4;
}

std::int64_t G2Pellago2::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int G2Pellago2::OpenSession()
{
    // The simulated receiver makes up RTK fixes: never in a real survey.
    const structProfileG2* p = GetProfile();
    if (IsSimulatedModel() && (!p || p->Mode != kDemoMode)) {
        WaitError(G2Text(kTextSimulatedNeedsDemo));
        return 0;
    }
    // Its made-up positions lie in this system, whatever the job had.
    if (IsSimulatedModel())
        G2SwitchJobSystem(QStringLiteral("UTM84-32N"));
    Port().SetFrameMode(Framing::Raw, 0);
    // The leading line end clears whatever the receiver had half read.
    if (send("\r\nSET,DEVICE.CUR_LANGUAGE,ENGLISH") == kAccepted)
        return 1;
    return send("SET,DEVICE.CUR_LANGUAGE,ENGLISH") == kAccepted ? 1 : 0;
}

int G2Pellago2::ConfigureReceiver()
{
    CGPSSerial& port = Port();
    port.InactivityCheck = 0;
    port.WritePauseSeconds = 0.0;
    port.WritePauseOn = 0;
    port.InactivitySeconds = 5;
    port.SetTerminators("\r\n");
    StopOutput();
    for (const char* c : {"SET,DEVICE.STOPBASE", "SET,GPS.BASE.AUTO_BASE,NO", "SET,GPS.BASE.PDOP_THRESHOLD,99.0",
                          "SET,DEVICE.CUR_DATALINK,NO_DATALINK", "SET,DEVICE.RECORD.PDOP_THRESHOLD,99.0",
                          "SET,NETWORK.AUTO_CONNECT,NO", "SET,GPS.RTKTIMEOUT,60", "SET,NETWORK.UPLOADGGA,0",
                          "SET,NETWORK.RESET"})
        send(c);

    RequestReceiverInfo();
    Pause(m_InfoWaitMs);
    SetAntenna(nullptr);
    SetElevationMask();

    const auto boardCommands = [this] {
        send("SET,GPS.COMMAND,\"NMEAVERSION V41\"");
        send("SET,GPS.COMMAND,\"NMEATALKER AUTO\"");
        send("SET,GPS.COMMAND,\"UNDULATION USER 0\"");
    };
    const std::uint32_t model = Model();
    if (model == 0x00040002u || model == 0x02000010u || model == 0x02000040u) {
        m_PositionRate = 1;
    } else if (model == 0x02000020u || model == 0x40000200u) {
        if (m_NovatelBoard == 1)
            boardCommands();
    } else if (IsBinaryPositionModel()) {
        boardCommands();
        send("GET,SENSOR.INFO.HARDWARE_VER");
    }

    pellago::SettleWorkingMode(*this, Config(), m_SystemMode, pellago::InstrumentType());
    port.InactivityCheck = 1;
    return 1;
}

int G2Pellago2::SetAntenna(QString*)
{
    CGPSConfig* config = Config();
    const structProfileG2* p = GetProfile();
    if (!config || !p)
        return 1;
    std::optional<G2Antenna> antenna = config->GetAntennaList().GetCurrentAntenna(p->Antenna);
    if (!antenna)
        return 1;
    int sum = send(QString::asprintf("SET,DEVICE.ANT_HEIGHT,%.0lf", config->GetAntennaHeight(2) * 1000.0).toLatin1());
    for (const char* c : {"GET,ANTENNA.R", "GET,ANTENNA.H", "GET,ANTENNA.HL1", "GET,ANTENNA.HL2"})
        sum += send(c);
    if (sum != 0)
        return 0;
    // The receiver knows its own phase centres; the catalogue takes them
    // where the row says the receiver supplies them.
    if (IsBinaryPositionModel())
        config->GetAntennaList().SetReceiverOffsets(antenna->Id, m_AntennaHl1, m_AntennaHl2);
    return 1;
}

int G2Pellago2::SetElevationMask()
{
    const int degrees = pellago::ElevationMaskOf(GetProfile());
    send(QString::asprintf("SET,GPS.ELE_MASK,%d", degrees).toLatin1(), 0);
    m_ElevationMask = degrees;
    return 1;
}

int G2Pellago2::SetConstellations(int systems)
{
    struct System
    {
        int bit;
        const char* key;
    };
    static const System kOrder[] = {
        {G2SysSbas, "GPS.SBAS"}, {G2SysGlonass, "GPS.GLONASS"}, {G2SysGalileo, "GPS.GALILEO"}, {G2SysBeidou, "GPS.BEIDOU"}};
    int sum = 0;
    for (const System& s : kOrder)
        if (m_AdditionalSystems & s.bit)
            sum += send(QByteArray("SET,") + s.key + (systems & s.bit ? ",ENABLE" : ",DISABLE"));
    if (sum != 0)
        return 0;
    m_ConstellationFlags = systems;
    return 1;
}

int G2Pellago2::GetConstellations(int* systems)
{
    m_ConstellationFlags = 0;
    m_AdditionalSystems = 0;
    struct System
    {
        int bit;
        const char* question;
    };
    static const System kOrder[] = {{G2SysSbas, "GET,GPS.SBAS"},
                                    {G2SysGlonass, "GET,GPS.GLONASS"},
                                    {G2SysGalileo, "GET,GPS.GALILEO"},
                                    {G2SysBeidou, "GET,GPS.BEIDOU"}};
    int answered[4] = {};
    for (int i = 0; i < 4; ++i) {
        answered[i] = send(kOrder[i].question);
        if (answered[i] == kAccepted)
            m_AdditionalSystems |= kOrder[i].bit;
    }
    if (systems)
        *systems = m_ConstellationFlags;
    return answered[0] == kAccepted && answered[1] == kAccepted ? 1 : 0;
}

int G2Pellago2::StartPositionOutput()
{
    if (IsBinaryPositionModel()) {
        send("SET,SENSOR.FREQUENCY,5");
        for (const char* c : {"LOG,BESTPOSB,ONTIME,1HZ", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXVCV,ONTIME,1HZ",
                              "LOG,GSA,ONTIME,1HZ", "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ"})
            send(c, 0);
        if (rover())
            m_Timer.Resume();
        return 1;
    }
    const char* rate = "1HZ";
    if (m_PositionRate == 2)
        rate = "2HZ";
    else if (m_PositionRate == 4)
        rate = "5HZ";
    else
        m_PositionRate = 1;
    for (const char* c : {"SET,SENSOR.FREQUENCY,5", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXLBD,ONTIME,1HZ"})
        send(c);
    for (const char* m : {"GGA", "GSA", "GSV", "GST", "VTG", "ZDA", "VXVCV", "VXREF"})
        send(QByteArray("LOG,") + m + ",ONTIME," + rate);
    return 1;
}

int G2Pellago2::StopOutput()
{
    m_Timer.Pause();
    send("UNLOGALL", 5);
    return 1;
}

int G2Pellago2::SetPositionRate(int code)
{
    m_PositionRate = code;
    StopOutput();
    StartPositionOutput();
    return 1;
}

int G2Pellago2::SetNmeaOutput(int, int, int baud, int zda, int gga, int gsa, int gsv, int vtg, int gll, int, int rmc,
                              int gst)
{
    int sum = send(QString::asprintf("SET,DEVICE.LOGLIST,GGA:%d|GSA:%d|GSV:%d|ZDA:%d|GST:%d|GLL:%d|RMC:%d|VTG:%d|"
                                     "VXDOP:0|VXREF:0|VXSNR:0|VXVCV:0",
                                     msOfRateFlag(gga), msOfRateFlag(gsa), msOfRateFlag(gsv), msOfRateFlag(zda),
                                     msOfRateFlag(gst), msOfRateFlag(gll), msOfRateFlag(rmc), msOfRateFlag(vtg))
                       .toLatin1());
    sum += send(QString::asprintf("SET,EXTERNAL.BAUD,%d", baudOfCode(baud)).toLatin1());
    sum += send("SET,DEVICE.CUR_DATALINK,NO_DATALINK");
    StartPositionOutput();
    return sum == 0 ? 1 : 0;
}

int G2Pellago2::GetNmeaOutput(int* a, int* b, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg, int* gll,
                              int* gns, int* rmc, int* gst)
{
    StopOutput();
    const int list = send("GET,DEVICE.LOGLIST");
    const int port = send("GET,EXTERNAL.BAUD");
    const bool answered = list == kAccepted && port == kAccepted;
    if (answered) {
        const auto put = [](int* out, int value) {
            if (out)
                *out = value;
        };
        put(a, 0);
        put(b, 2);
        put(baud, m_ExternalBaudCode);
        put(zda, m_NmeaRateZda);
        put(gga, m_NmeaRateGga);
        put(gsa, m_NmeaRateGsa);
        put(gsv, m_NmeaRateGsv);
        put(vtg, m_NmeaRateVtg);
        put(gll, m_NmeaRateGll);
        put(gns, 0);
        put(rmc, m_NmeaRateRmc);
        put(gst, m_NmeaRateGst);
    }
    StartPositionOutput();
    return answered ? 1 : 0;
}

