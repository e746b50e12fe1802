#include "gnss/drivers/other/G2Pyrlo.h"

#include <chrono>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"

namespace {

constexpr std::uint32_t kModelRadio = 0x20000001;
constexpr std::uint32_t kModelSerial = 0x20000002;
constexpr int kLinkNone = 1;
constexpr int kLinkRadio = 4;
constexpr int kInternalUhf = 0x1000000;
constexpr int kInstrumentReference = 16;

QByteArray Quoted(const QByteArray& text)
{
    return '"' + text + '"';
}

} // namespace

G2Pyrlo::G2Pyrlo(CGPSConfig* config) : G2Base(config)
{
    m_RtkLabel = SetLinkLabel("RTK");
    m_SkelvarLabel = SetLinkLabel("Skelvar");
    m_SkelvarLink.Driver = this;
    m_Working.m_Radio.m_Texts[0] = QStringLiteral("Software Version");
    m_Working.m_Radio.m_Texts[2] = QStringLiteral("Serial Number");
    m_AdditionalSystems = 0;
    m_LastLockMs = NowMs();
}

G2Pyrlo::~G2Pyrlo()
{
    // The reader calls into this class and the links into its slots; the
    // switch's thread sends commands until the port has closed.
    Shutdown();
    JoinSkelvarIpThread();
    m_SkelvarLink.Disconnect();
}

int G2Pyrlo::InstrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

std::int64_t G2Pyrlo::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ReplyVerdict G2Pyrlo::Send(const QByteArray& text, int wait)
{
    return SendCommandLine(text.constData(), 0, wait, 1, 1000);
}

std::uint32_t G2Pyrlo::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

int G2Pyrlo::LinkType() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Correction.Mode : kLinkNone;
}

QByteArray G2Pyrlo::ProfileName() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return QByteArray(m_ProfileName.constData(), m_ProfileName.size());
}

QString G2Pyrlo::LastRtkModeReply() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return QString(m_LastRtkMode.constData(), m_LastRtkMode.size());
}

QByteArray G2Pyrlo::Credential(int piece) const
{
    if (piece < 1 || piece > 3)
        return {};
    std::lock_guard<std::mutex> g(m_StateLock);
    const QByteArray& c = m_Credentials[piece - 1];
    return QByteArray(c.constData(), c.size());
}

int G2Pyrlo::UsedSatelliteCount() const
{
    std::lock_guard<std::mutex> g(m_StateLock);
    return m_UsedCount;
}

// ------------------------------------------------------------------ session

int G2Pyrlo::OpenSession()
{
    m_SkelvarEnded = false;
    Port().SetFrameMode(Framing::Bracketed, 0);
    Port().InactivitySeconds = 8;
    Port().SetTerminators("\n");
    if (Send("[PING]", 1) == kAccepted || Send("[PING]", 1) == kAccepted)
        return 1;
    Pause(1500);
    return Send("[PING]") == kAccepted ? 1 : 0;
}

int G2Pyrlo::ConfigureReceiver()
{
    Port().InactivityCheck = 0;
    Send("[OUTPUT]NONE", 1);
    Send("[OUTPUT]OK,ONCHANGE");
    Send("[OUTPUT]??,ONCHANGE");
    SelectReceiverProfile();
    for (const char* c : {"[ENABLEGEOFENCE]OFF", "[DATUM]WGS84", "[GEOIDALMODEL]NONE", "[FORCETALKERID]OFF",
                          "[INPUTSWOPTION]", "[SOLIDEARTHTIDE]ON", "[PRDGPSMODE]", "[NAVMEASUSE]"})
        Send(c);
    const std::uint32_t model = Model();
    if (model == kModelRadio)
        Send("[OUTPUT]NONE,,,RADIO");
    else if (model == kModelSerial)
        Send("[SERIALMODE]RS232");
    SetDynamics(1, 1);
    SetAntenna(nullptr);
    ApplyRtkSettings();
    SetElevationMask();
    Send("[PRDGPSMODE]RTCM1,OFF");
    if (ConnectSkelvarIp(0) == 0) {
        WaitError(QString());
        WaitText(QStringLiteral("Skelvar IP Error"));
        Pause(3000);
    }
    m_LastLockMs = NowMs();
    Port().InactivityCheck = 1;
    return 1;
}

int G2Pyrlo::SelectReceiverProfile()
{
    const bool used = Send("[USEPROFILE]") == kAccepted;
    if (ProfileName() != "NONE")
        return used ? 1 : 0;
    bool ok = Send("[PROFILE]") == kAccepted && used;
    const QByteArray name = ProfileName();
    if (name != "NONE")
        return Send("[USEPROFILE]" + Quoted(name)) == kAccepted && ok ? 1 : 0;
    ok = Send("[PROFILE]SAVEAS," + Quoted("A"), 10) == kAccepted && ok;
    {
        std::lock_guard<std::mutex> g(m_StateLock);
        m_ProfileName = "A";
    }
    return ok ? 1 : 0;
}

int G2Pyrlo::ApplyRtkSettings()
{
    int ok = 1;
    for (const char* c : {"[PDOPLIMIT]99.0", "[RTKFIXMODE]FIXED", "[RTKTIMEOUT]15", "[RTKFLOATTIMEOUT]300",
                          "[RTKSYNCMODE]LOWLATENCY"})
        if (Send(c) != kAccepted)
            ok = 0;
    return ok;
}

int G2Pyrlo::PowerOff(int stop, int shutDown)
{
    int ok = 1;
    // A switch pass still under way would connect the link again after it
    // was ended here.
    EndSkelvarPass();
    ConnectSkelvarIp(1);
    if (stop == 1 && StopOutput() != 1)
        ok = 0;
    if (Send("[PROFILE]SAVEAS," + Quoted(ProfileName()), 10) != kAccepted)
        ok = 0;
    if (shutDown == 1 && Send("[SHUTDOWN]HALT") != kAccepted)
        ok = 0;
    return ok;
}

int G2Pyrlo::SetPortBaudRate(int baud)
{
    Send(QByteArray("[PORT],") + QByteArray::number(static_cast<unsigned long>(unsigned(baud))), 1);
    return 1;
}

int G2Pyrlo::SetAntenna(QString*)
{
    const double height = Config() ? Config()->GetAntennaHeight(1) * 1000.0 : 0.0;
    const int ok = Send(QString::asprintf("[ANTENNAHEIGHT]ON,%.0lf,%.0lf,%.0lf", 0.0, height, 0.0).toLatin1()) ==
                           kAccepted
                       ? 1
                       : 0;
    Send("[ANTENNAINFO] " + Quoted("UNKNOWN"));
    Send("[ANTREMOTE] MANUAL, " + Quoted("UNKNOWN"));
    return ok;
}

int G2Pyrlo::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const int selected = p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    return SendElevationMask(p->Tolerance[selected].SVElevation);
}

int G2Pyrlo::SendElevationMask(int mask)
{
    const bool nav = Send(QByteArray("[NAVELEVMASK]") + QByteArray::number(mask)) == kAccepted;
    const bool track = Send(QByteArray("[TRACKELEVMASK]") + QByteArray::number(mask < 3 ? 0 : mask - 2)) == kAccepted;
    if (!nav || !track)
        return 0;
    m_ElevationMask = mask;
    return 1;
}

// ------------------------------------------------------------- information

int G2Pyrlo::RequestReceiverInfo()
{
    int ok = StopOutput();
    for (const char* c : {"[PRODUCTINFO]", "[VERSION]NAV", "[VERSION]BOOT1", "[VERSION]BOOT2", "[VERSION]PIOBOOT",
                          "[VERSION]PIOAPP", "[VERSION]BLUETOOTH"})
        if (Send(c) != kAccepted)
            ok = 0;
    if (Model() == kModelRadio && Send("[OUTPUT]BATSTAT,ONCE,,") != kAccepted)
        ok = 0;
    if (StartPositionOutput() != 1)
        ok = 0;
    return ok;
}

int G2Pyrlo::RequestReferenceInfo()
{
    int ok = 1;
    if (InstrumentType() == kInstrumentReference) {
        if (Send("[REFSTNPOS]") != kAccepted)
            ok = 0;
        if (Send("[RTKMODE]") != kAccepted)
            ok = 0;
    } else if (Send("[OUTPUT]BASEINFOA,ONCE") != kAccepted) {
        ok = 0;
    }
    const structProfileG2* p = GetProfile();
    if (p && p->Correction.Mode == kLinkRadio && p->Radio.Model == kInternalUhf) {
        // The radio status on the first call and every tenth after it.
        int calls = m_RadioStatusCalls.load();
        while (!m_RadioStatusCalls.compare_exchange_weak(calls, calls >= 9 ? 0 : calls + 1)) {
        }
        if (calls == 0 && Send("[OUTPUT]RADIOSTAT,ONCE") != kAccepted)
            ok = 0;
    }
    return ok;
}

int G2Pyrlo::RequestServiceStatus(int flags, int)
{
    int ok = 1;
    if ((flags & 1) && RequestReferenceInfo() != 1)
        ok = 0;
    if ((flags & 4) && Send("[MXDQUICKSTART]") != kAccepted)
        ok = 0;
    return ok;
}

int G2Pyrlo::RequestSatelliteInfo()
{
    return Send("[OUTPUT]CHNLSTATUS1B,ONCE,,") == kAccepted ? 1 : 0;
}

// ------------------------------------------------------------------ output

int G2Pyrlo::StartPositionOutput()
{
    int ok = 1;
    if (LinkType() != kLinkNone)
        for (const char* c : {"[OUTPUT]ECHODGPSB,ONCHANGE,,", "[OUTPUT]RTKSTATUS1B,ONTIME,1,"})
            if (Send(c) != kAccepted)
                ok = 0;
    for (const char* c : {"[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"})
        if (Send(c) != kAccepted)
            ok = 0;
    Internet().SetPaused(0);
    m_SkelvarLink.SetPaused(0);
    return ok;
}

int G2Pyrlo::StopOutput()
{
    Internet().SetPaused(1);
    m_SkelvarLink.SetPaused(1);
    int ok = 1;
    for (const char* c : {"[OUTPUT]PVT1B,OFF", "[OUTPUT]ZRSTATUS1B,OFF"})
        if (Send(c) != kAccepted)
            ok = 0;
    if (LinkType() != kLinkNone)
        for (const char* c : {"[OUTPUT]ECHODGPSB,OFF", "[OUTPUT]RTKSTATUS1B,OFF"})
            if (Send(c) != kAccepted)
                ok = 0;
    return ok;
}

// --------------------------------------------------------- receiver settings

int G2Pyrlo::SetDynamics(int mode, int apply)
{
    if (apply != 1)
        return 0;
    return Send(mode == 1 ? "[DYNAMICS]MEDIUM" : "[DYNAMICS]STATIC") == kAccepted ? 1 : 0;
}

int G2Pyrlo::SetConstellations(int mask)
{
    const bool glonass = (mask & G2SysGlonass) != 0;
    int ok = 1;
    const char* track = glonass ? "[TRACKINGMODE]L2,ON,L2C,ON,L5,OFF,SKELVAR,ON,G1,ON,G2,ON"
                                : "[TRACKINGMODE]L2,ON,L2C,ON,G1,OFF,G2,OFF,L5,ON,SKELVAR,ON";
    const char* use = glonass ? "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,L5,OFF,GLONASS,ON"
                              : "[NAVMEASUSE]L1,ON,L2,ON,L2C,ON,GLONASS,OFF,L5,ON";
    for (const char* c : {track, use, (mask & G2SysSbas) ? "[PRDGPSMODE]WAASEGNOS,ON" : "[PRDGPSMODE]WAASEGNOS,OFF"})
        if (Send(c) != kAccepted)
            ok = 0;
    m_Constellations = mask;
    return ok;
}

int G2Pyrlo::GetConstellations(int* mask)
{
    m_Constellations = 0;
    const bool a = Send("[PRDGPSMODE]") == kAccepted;
    const bool b = Send("[NAVMEASUSE]") == kAccepted;
    if (mask)
        *mask = m_Constellations;
    return a && b ? 1 : 0;
}

int G2Pyrlo::SetGlonassBiasMode(int mode, int make, double value)
{
    QByteArray text;
    switch (make) {
    case 1: text = QString::asprintf("MANUAL,%.4f", value).toLatin1(); break;
    case 2: text = "PYR"; break;
    case 3: text = "NOV"; break;
    case 4: text = "TRI"; break;
    case 5: text = "JVD"; break;
    case 6: text = "MRV"; break;
    case 7: text = "TVQ"; break;
    default: text = "UNKNOWN"; break;
    }
    const QByteArray command = mode == 1   ? "[3RDPARTYRTKGLONASS]ON," + text
                               : mode == 2 ? "[3RDPARTYRTKGLONASS]AUTO," + text
                                           : QByteArray("[3RDPARTYRTKGLONASS]OFF");
    return Send(command) == kAccepted ? 1 : 0;
}

int G2Pyrlo::GetGlonassBiasMode(int* mode, int* make, double* value)
{
    if (Send("[3RDPARTYRTKGLONASS]") != kAccepted)
        return 0;
    std::lock_guard<std::mutex> g(m_StateLock);
    if (mode)
        *mode = m_BiasMode;
    if (make)
        *make = m_BiasMake;
    if (value)
        *value = m_BiasValue;
    return 1;
}

int G2Pyrlo::ResetReceiver()
{
    return Send("[COLDSTART]") == kAccepted ? 1 : 0;
}

int G2Pyrlo::ResetRtk()
{
    return Send("[RTKNAVRESET]") == kAccepted ? 1 : 0;
}
