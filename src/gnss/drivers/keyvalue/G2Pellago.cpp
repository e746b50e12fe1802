// The Pellago driver's session: opening, the working state it puts the
// receiver in, position output, and the timer thread that asks the
// binary-output models for their reference station.

#include "gnss/drivers/keyvalue/G2Pellago.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structProfileG2.h"

namespace {

constexpr std::uint32_t kBinaryModels[] = {0x80010001u, 0x80020001u};
constexpr int kHaldorAntenna = 175;
// The receiver's own antenna height above its reference point, 0.1 mm.
constexpr double kArpToH = 71.1;

} // namespace

G2Pellago::G2Pellago(CGPSConfig* config) : G2PellagoCommon(config)
{
    m_SupportedSystems = G2SysGps | G2SysGlonass;
    m_AdditionalSystems = G2SysGlonass | G2SysSbas;
}

G2Pellago::~G2Pellago()
{
    // The reader calls this class's parser, and the timer thread sends
    // through this object: both end before any member goes.
    Shutdown();
    StopTimerThread();
}

bool G2Pellago::IsBinaryModel() const
{
    const structProfileG2* p = GetProfile();
    const std::uint32_t model = p ? p->Model : m_ModelId;
    for (std::uint32_t m : kBinaryModels)
        if (m == model)
            return true;
    return false;
}

bool G2Pellago::correctionLinkRover() const
{
    const structProfileG2* p = GetProfile();
    return p && p->Correction.Mode != 1 && p->Mode == 4;
}

int G2Pellago::OpenSession()
{
    Port().SetFrameMode(Framing::NovatelLineFeed, 0);
    // The leading line end clears whatever the receiver had half read.
    if (send("\r\nSET,DEVICE.CUR_LANGUAGE,ENGLISH") == kAccepted)
        return 1;
    return send("SET,DEVICE.CUR_LANGUAGE,ENGLISH") == kAccepted ? 1 : 0;
}

int G2Pellago::ConfigureReceiver()
{
    CGPSSerial& port = Port();
    port.InactivityCheck = 0;
    port.WritePauseSeconds = 0.0;
    port.WritePauseOn = 0;
    port.InactivitySeconds = 5;
    port.SetFrameMode(Framing::NovatelLineFeed, 0);
    port.SetTerminators("\r\n");
    StopOutput();

    struct Step
    {
        const char* command;
        bool waited;
    };
    static const Step kSteps[] = {
        {"SET,DEVICE.STOPBASE", false},
        {"SET,GPS.BASE.AUTO_BASE,NO", false},
        {"SET,GPS.BASE.PDOP_THRESHOLD,99.0", true},
        {"SET,DEVICE.CUR_DATALINK,NO_DATALINK", false},
        {"SET,DEVICE.RECORD.PDOP_THRESHOLD,99.0", true},
        {"SET,DEVICE.RTK.RECORD_RAW,NO", true},
        {"SET,NETWORK.AUTO_CONNECT,NO", true},
        {"SET,GPS.RTKTIMEOUT,60", false},
        {"SET,NETWORK.UPLOADGGA,0", false},
        {"SET,NETWORK.RESET", true},
    };
    for (const Step& s : kSteps)
        send(s.command, s.waited ? -1 : 0);

    RequestReceiverInfo();
    Pause(m_InfoWaitMs);
    SetAntenna(nullptr);
    SetElevationMask();

    CGPSConfig* config = Config();
    switch (m_ReceiverGeneration) {
    case 1:
        if (config)
            config->CurrentModel.CorrectionFormats &= ~0x2000u;
        break;
    case 2:
        m_SupportedSystems |= G2SysBeidou | G2SysSbas;
        m_AdditionalSystems |= G2SysBeidou;
        send("SET,GPS.COMMAND,\"NMEAVERSION V41\"");
        send("SET,GPS.COMMAND,\"NMEATALKER AUTO\"");
        break;
    case 3:
    case 4:
        m_SupportedSystems |= G2SysBeidou | G2SysSbas;
        m_AdditionalSystems |= G2SysBeidou;
        break;
    default:
        break;
    }

    pellago::SettleWorkingMode(*this, Config(), m_SystemMode, pellago::InstrumentType());
    port.InactivityCheck = 1;
    return 1;
}

int G2Pellago::SetAntenna(QString*)
{
    const int type = IsBinaryModel() ? 2 : 1;
    CGPSConfig* config = Config();
    const double height = config ? config->GetAntennaHeight(type) : 0.0;
    if (send(QString::asprintf("SET,DEVICE.ANT_HEIGHT,%.0lf", height * 1000.0).toLatin1().constData()) != kAccepted)
        return 0;
    const structProfileG2* p = GetProfile();
    if (!config || !p)
        return 1;
    const std::optional<G2Antenna> antenna = config->GetAntennaList().GetCurrentAntenna(p->Antenna);
    if (!antenna)
        return 1;
    const G2AntennaOffset* mark = antenna->GetCurrentOffset(p->Antenna);
    if (!mark)
        return 1;
    auto line = [this](const char* format, double value) {
        send(QString::asprintf(format, value).toLatin1().constData(), 0);
    };
    if (antenna->Id == kHaldorAntenna) {
        send("SET,ANTENNA.TYPE,HALDORANT", 0);
        line("SET,ANTENNA.HL2,%.0lf", (antenna->L2Offset - kArpToH) * 10.0);
    } else {
        send("SET,ANTENNA.TYPE,USER", 0);
        line("SET,ANTENNA.HL2,%.0lf", (antenna->L1Offset - kArpToH) * 10.0);
    }
    line("SET,ANTENNA.R,%.0lf", mark->Horizontal * 10.0);
    send("SET,ANTENNA.H,711", 0);
    line("SET,ANTENNA.HL1,%.0lf", (antenna->L1Offset - kArpToH) * 10.0);
    return 1;
}

int G2Pellago::SetElevationMask()
{
    const int degrees = pellago::ElevationMaskOf(GetProfile());
    SendElevationMask(degrees);
    return 1;
}

int G2Pellago::SendElevationMask(int degrees)
{
    send(QString::asprintf("SET,GPS.ELE_MASK,%d", degrees).toLatin1().constData(), 0);
    m_ElevationMask = degrees;
    return 1;
}

int G2Pellago::StartPositionOutput()
{
    const bool linkRover = correctionLinkRover();
    if (IsBinaryModel()) {
        send("LOG,BESTPOSB,ONTIME,1HZ", 0);
        send("LOG,VXVCV,ONTIME,1S", 0);
        if (linkRover)
            m_Timer.Resume();
        send("LOG,GSA,ONTIME,1HZ", 0);
        send("LOG,GSV,ONTIME,1HZ", 0);
        send("LOG,VTG,ONTIME,1HZ", 0);
    } else {
        if (linkRover)
            send("LOG,VXREF,ONTIME,10S", 0);
        for (const char* c : {"LOG,GGA,ONTIME,1HZ", "LOG,ZDA,ONTIME,1HZ", "LOG,GST,ONTIME,1HZ", "LOG,GSA,ONTIME,1HZ",
                              "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ"})
            send(c, 0);
    }
    return 1;
}

int G2Pellago::StopOutput()
{
    m_Timer.Pause();
    send("UNLOGALL", 3);
    return 1;
}

int G2Pellago::SetConstellations(int systems)
{
    int sum = 0;
    sum += send(systems & G2SysSbas ? "SET,GPS.SBAS,ENABLE" : "SET,GPS.SBAS,DISABLE");
    sum += send(systems & G2SysGlonass ? "SET,GPS.GLONASS,ENABLE" : "SET,GPS.GLONASS,DISABLE");
    sum += send(systems & G2SysBeidou ? "SET,GPS.BEIDOU,ENABLE" : "SET,GPS.BEIDOU,DISABLE");
    if (sum != 0)
        return 0;
    m_ConstellationFlags = systems;
    return 1;
}

int G2Pellago::GetConstellations(int* systems)
{
    m_ConstellationFlags = 0;
    int sum = 0;
    sum += send("GET,GPS.GLONASS");
    sum += send("GET,GPS.BEIDOU");
    sum += send("GET,GPS.SBAS");
    if (systems)
        *systems = m_ConstellationFlags;
    return sum == 0 ? 1 : 0;
}

