// The OEM6 driver: where it differs from the OEM4/5 driver it shares the
// language with.
#include "gnss/drivers/binarylog/G2Novatel6.h"

#include <cmath>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/ControllerLink.h"

namespace {

constexpr std::uint32_t kOem6Receiver = 0x80080010u;
constexpr int kNoLink = 1;
constexpr int kRadio = 4;
constexpr int kGsm = 8;
constexpr int kInternet = 1024;
constexpr int kTcpClient = 4;
constexpr int kNtripClient = 8;
constexpr int kToForwardPort = 1;
// The controller writes the corrections to the receiver's second port through
// a serial line of its own.
constexpr int kForwardPort = 6;

} // namespace

G2Novatel6::G2Novatel6(CGPSConfig* config) : G2Novatel5(config) {}

G2Novatel6::~G2Novatel6()
{
    Shutdown();
}

int G2Novatel6::ConfigureReceiver()
{
    CGPSSerial& port = prepareConfiguration();
    StopOutput();
    for (const char* c : {"datum wgs84", "dynamics foot", "magvar auto", "posave off", "unlockoutall",
                          "undulation user 0", "nmeatalker auto", "sbascontrol disable none 0 none",
                          "interfacemode thisport novatel novatel on"})
        SendCommandLine(c);
    SetAntenna(nullptr);
    SetElevationMask();
    SetDynamics(1, 1);
    SendCommandLine("saveconfig");
    RequestReceiverInfo();
    port.InactivityCheck = 1;
    if (Model() == kOem6Receiver)
        m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysBeidou | G2SysSbas;
    return 1;
}

int G2Novatel6::SetPortBaudRate(int baud)
{
    const bool port = sendText(QByteArray("serialconfig thisport ") + QByteArray::number(baud) + " n") == kAccepted;
    const bool saved = SendCommandLine("saveconfig") == kAccepted;
    return port && saved ? 1 : 0;
}

int G2Novatel6::ApplyElevationMask(int angle)
{
    const QByteArray a = QByteArray::number(angle);
    const bool cutoff = sendText("elevationcutoff all " + a) == kAccepted;
    const bool rtk = sendText("rtkelevmask user " + a) == kAccepted;
    if (!cutoff || !rtk)
        return 0;
    m_ElevationMask = angle;
    return 1;
}

int G2Novatel6::RequestReceiverInfo()
{
    StopOutput();
    const bool ok = SendCommandLine("log versiona once") == kAccepted;
    StartPositionOutput();
    if (!ok) {
        m_Hardware.Reset();
        return 0;
    }
    return 1;
}

int G2Novatel6::RequestReferenceInfo()
{
    const bool station = SendCommandLine("log refstationa once") == kAccepted;
    const bool ports = SendCommandLine("log portstatsa once") == kAccepted;
    return station && ports ? 1 : 0;
}

int G2Novatel6::StartPositionOutput()
{
    // No stop depth on this board: every call asks for the logs again.
    m_PositionOutput = 1;
    for (const char* c : {"log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0",
                          "log gpgsa ontime 5.0", "log gpgsv ontime 5.0"})
        SendCommandLine(c);
    return 1;
}

int G2Novatel6::StopOutput()
{
    m_PositionOutput = 0;
    SendCommandLine("unlogall thisport");
    return 1;
}

// --------------------------------------------------------- correction link

int G2Novatel6::GetNtripSourcetableViaReceiver(int)
{
    return controllerlink::GetSourcetable(*this);
}

int G2Novatel6::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    const structProfileG2* p = GetProfile();
    if (!p || p->Correction.Mode != kInternet)
        return 1;
    const int input = SetRoverCorrectionInput(p->Correction.Message);
    G2Internet& net = Internet();
    net.RemoveAllCasters();
    net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                  p->NTRIP.Password, ggaUpload, 1.0, 1, 3, 1);
    const int connected = net.Connect(kNtripClient);
    return input == 1 && connected == 1 ? 1 : 0;
}

int G2Novatel6::StartDataLink(int type, HWND, double latitude, double longitude, double height, int stationId)
{
    StopOutput();
    Port().InactivityCheck = 0;
    const structProfileG2* p = GetProfile();
    int ok = p ? 1 : 0;
    const int mode = p ? p->Correction.Mode : kNoLink;
    if (p && mode != kNoLink) {
        takeLinkPortFromProfile();
        if (mode == 2 || mode == kRadio || mode == kGsm) {
            if (mode == kRadio)
                WaitText(G2Text(15159));
            else if (mode == kGsm)
                WaitText(G2Text(15145));
            ok = setUpLinkPort();
        } else if (mode == kInternet) {
            WaitText(G2Text(15150));
            G2Internet& net = Internet();
            if (Model() == kOem6Receiver) {
                const bool line = SendCommandLine("serialconfig com1 38400 n 8 1 n on") == kAccepted;
                const bool input = SendCommandLine("interfacemode com1 auto none") == kAccepted;
                ok = line && input ? 1 : 0;
                net.ForwardMode = kToForwardPort;
                net.SetForwardPort(kForwardPort, 38400, 8, 1, 0);
                // The corrections reach the receiver's port 1 from the
                // controller, not through a port the receiver names.
                m_LinkPort[0] = 0;
            }
            if (ok == 1 && p->Internet.Mode == kTcpClient) {
                net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                                     p->Network.NMEA);
                ok = net.Connect(kTcpClient) == 1 ? 1 : 0;
            } else if (ok == 1 && p->Internet.Mode == kNtripClient) {
                ok = net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
            }
        }
        if (ok == 1)
            ok = startRoleAfterLink(type, latitude, longitude, height, stationId);
    }
    return endLinkStart(ok);
}

int G2Novatel6::StopDataLink()
{
    Internet().Disconnect();
    const bool rtk = SendCommandLine("rtksource none") == kAccepted;
    const bool psr = SendCommandLine("psrdiffsource none") == kAccepted;
    const bool fix = SendCommandLine("fix none") == kAccepted;
    m_AlertFlag = 0;
    return rtk && psr && fix ? 1 : 0;
}

int G2Novatel6::SetRoverCorrectionInput(int format)
{
    StopOutput();
    for (const char* c : {"fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto", "rtkdynamics dynamic",
                          "rtknetwork auto", "rtksource auto \"any\"", "psrdiffsource auto \"any\""})
        SendCommandLine(c);
    if (format != -1 && m_LinkPort[0] != 0) {
        if (format == 1)
            linkCommand("interfacemode %s rtcm novatel");
        else if (format == 2)
            linkCommand("interfacemode %s rtcmv3 novatel");
        else if (format == 4 || format == 8)
            linkCommand("interfacemode %s cmr novatel");
    }
    StartPositionOutput();
    return 1;
}

// ------------------------------------------------------------------ replies

void G2Novatel6::readSatelliteSentences(const novatel::LogLine& line, int* verdict)
{
    const QString& text = line.text;
    if (text.contains(QLatin1String("$GNGSA")) || text.contains(QLatin1String("$GPGSA"))) {
        readGsaLists(text);
        return;
    }
    static const struct { const char* talker; int system; } talkers[] = {
        {"$GPGSV", G2SysGps}, {"$GLGSV", G2SysGlonass}, {"$GAGSV", G2SysGalileo}, {"$BDGSV", G2SysBeidou}};
    for (const auto& t : talkers)
        if (text.contains(QLatin1String(t.talker))) {
            readGsvByTalker(text, t.system, verdict);
            return;
        }
}

void G2Novatel6::readGsaLists(const QString& s)
{
    for (int f = 4; f <= 15; ++f) {
        int prn = 0;
        if (GetFieldInt(s, f, &prn) != 1)
            continue;
        DataGSA* list = prn >= 1 && prn <= 32      ? &m_GsaGps
                        : prn >= 65 && prn <= 96   ? &m_GsaGlonass
                        : prn >= 97 && prn <= 192  ? &m_GsaGalileo
                        : prn >= 201 && prn <= 235 ? &m_GsaBeidou
                                                   : nullptr;
        if (!list)
            continue;
        if (f == 4)
            list->Clear();
        list->Add(prn);
    }
}

void G2Novatel6::readGsvByTalker(const QString& s, int system, int* verdict)
{
    int total = 0, number = 0;
    if (GetFieldInt(s, 2, &total) != 1 || GetFieldInt(s, 3, &number) != 1)
        return;
    G2DataSatelliteList& list = m_Working.m_Satellites;
    for (int k = 0; k < 4; ++k) {
        G2DataSatellite sat;
        if (!readGsvSatellite(s, k, &sat))
            continue;
        const int prn = sat.m_Prn;
        sat.m_System = system == G2SysGps && prn >= 33 && prn <= 64 ? G2SysSbas : system;
        // A new cycle starts with the GPS sentences: the last cycle's
        // satellites go before its first one comes in.
        if (k == 0 && number == 1 && system == G2SysGps && sat.m_System == G2SysGps)
            list.RemoveSystem(G2SysAll);
        list.AddOrUpdate(sat, 0);
    }
    if (number == total) {
        list.ClearUsed(G2SysAll);
        m_GsaGps.ApplyUsed(list, G2SysGps);
        m_GsaGlonass.ApplyUsed(list, G2SysGlonass);
        m_GsaGalileo.ApplyUsed(list, G2SysGalileo);
        m_GsaBeidou.ApplyUsed(list, G2SysBeidou);
        list.SortBySystem();
    }
    // Every GSV sentence is an answer, but only to a waiting GSV request:
    // these come every five seconds and must not release another command.
    if (PendingText().contains(QLatin1String("gpgsv"), Qt::CaseInsensitive))
        *verdict = kAccepted;
}

void G2Novatel6::readVersionLog(const novatel::LogLine& line, int* verdict)
{
    const QString& s = line.text;
    int n = 0;
    if (GetFieldInt(s, 2, &n) != 1 || n < 0 || n > 64 || CountFields(s) != 8 * n + 3)
        return;
    for (int k = 0; k < n; ++k) {
        QString type;
        GetField(s, 3 + 8 * k, type);
        if (type.remove(u'"') != u"GPSCARD")
            continue;
        // Model, serial number, hardware, software and boot versions.
        for (int i = 0; i < 5; ++i) {
            QString value;
            GetField(s, 4 + 8 * k + i, value);
            m_Hardware.m_Info[i] = value.remove(u'"');
        }
    }
    if (PendingText().contains(QLatin1String("versiona"), Qt::CaseInsensitive))
        *verdict = kAccepted;
}
