// The extended Pellago driver's correction link: rover input and base
// output, the receiver's external port, its radio, its modem (dial-up,
// NTRIP client, IP link, server behind a dynamic DNS name) or the
// controller's internet link; NTRIP through the receiver; the L-band switch.
//
// The modem's IP-link server and dynamic-DNS server take any client: the
// receiver's commands offer no access control to set.

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr int kMobileNtripMountpoint = 16;
constexpr int kMobileIpLink = 32;
constexpr int kMobileDynamicDns = 256;
// Network status codes of the receiver's modem.
constexpr int kStatusListReady = 431;
constexpr int kStatusConnected = 418;
constexpr int kStatusReceiving = 437;
constexpr int kStatusServing = 433;
constexpr int kStatusConnectedOwn = 435; // on the two models below only
constexpr std::uint32_t kOwnStatusModels[] = {0x02000010u, 0x02000040u};
constexpr int kSignalQuestions = 60;
constexpr int kIpLinkPolls = 45;
constexpr int kNtripPolls = 120;

using pellago::ProfileText;

QByteArray dynamicDnsProvider(int provider)
{
    switch (provider) {
    case 1: return "dyndns.org";
    case 2: return "no-ip.com";
    case 3: return "changeip.com";
    case 4: return "duckdns.org";
    default: return {};
    }
}

} // namespace

QByteArray G2Pellago2::formatName(int code) const
{
    switch (code) {
    case 1: return "RTCM2";
    case 2: return "RTCM3";
    case 4: return "CMR";
    case 8: return "CMRPLUS";
    case 0x1000: return "SCMRX";
    case 0x2000: return IsBinaryPositionModel() ? "RTCM32MSM" : "RTCM32";
    default: return {};
    }
}

bool G2Pellago2::linkValuesFit(int job)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return true;
    if (p->Correction.Mode == kLinkRadio)
        return p->Radio.Model != kInternalRadio || job != 4 || callSignFits();
    if (p->Correction.Mode != kLinkModem)
        return true;
    if (!accessPointFits())
        return false;
    switch (p->Mobile.Mode) {
    case kMobileCsd: {
        const QByteArray number = ProfileText(p->Mobile.DialNumber);
        return pellago::InstrumentType() == kInstrumentReference ||
               valuesFit("SET,NETWORK.BASE_NUMBER," + number, {number}, QStringLiteral("Mobile.DialNumber"));
    }
    case kMobileNtrip:
    case kMobileNtripMountpoint: {
        const QByteArray host = ProfileText(p->NTRIP.IPAddress);
        if (!valuesFit("SET,NETWORK.ADDR," + host, {host}, QStringLiteral("NTRIP.IPAddress")))
            return false;
        if (p->Mobile.Mode == kMobileNtrip)
            return true;
        const QByteArray mountpoint = ProfileText(p->NTRIP.CasterMountpoint), ntripUser = ProfileText(p->NTRIP.Username),
                         ntripPassword = ProfileText(p->NTRIP.Password);
        if (!G2IsSafeMountpointName(mountpoint)) {
            WaitError(G2Text(pellago::kTextRefusedValue).arg(QStringLiteral("NTRIP.CasterMountpoint")));
            return false;
        }
        if (!valuesFit("SET,NETWORK.MOUNTPOINT," + mountpoint, {mountpoint}, QStringLiteral("NTRIP.CasterMountpoint")))
            return false;
        return valuesFit("SET,NETWORK.MOUNTPOINTUSERPASS," + ntripUser + '|' + ntripPassword, {ntripUser, ntripPassword},
                         QStringLiteral("NTRIP.Username / NTRIP.Password"));
    }
    case kMobileIpLink: {
        const QByteArray host = ProfileText(p->PPP.IPAddress);
        return job != 1 || valuesFit("SET,NETWORK.ADDR," + host, {host}, QStringLiteral("PPP.IPAddress"));
    }
    case kMobileDynamicDns: {
        const QByteArray host = ProfileText(p->DynamicDNS.HostName), ddnsUser = ProfileText(p->DynamicDNS.Username),
                         ddnsPassword = ProfileText(p->DynamicDNS.Password);
        return valuesFit("SET,NETWORK.DYNAMIC_DNS.HOST," + host, {host}, QStringLiteral("DynamicDNS.HostName")) &&
               valuesFit("SET,NETWORK.DYNAMIC_DNS.USER," + ddnsUser, {ddnsUser}, QStringLiteral("DynamicDNS.Username")) &&
               valuesFit("SET,NETWORK.DYNAMIC_DNS.PASS," + ddnsPassword, {ddnsPassword},
                         QStringLiteral("DynamicDNS.Password"));
    }
    default: return true;
    }
}

// ------------------------------------------------------------ data link

int G2Pellago2::modemLinkStep(int job)
{
    const structProfileG2* p = GetProfile();
    const int apn = pellago::SetAccessPoint(*this);
    if (apn != kAccepted)
        return apn;
    switch (p->Mobile.Mode) {
    case kMobileCsd:
        return pellago::DialUpLink(*this, 15, pellago::InstrumentType() != kInstrumentReference) +
               send("GET,NETWORK.SIGNAL_LEVEL");
    case kMobileNtrip:
    case kMobileNtripMountpoint: return ntripClientStep(p->Mobile.Mode);
    case kMobileIpLink: return ipLinkStep(job);
    case kMobileDynamicDns: return dynamicDnsStep();
    default: return 0;
    }
}

int G2Pellago2::ntripClientStep(int mobileMode)
{
    const structProfileG2* p = GetProfile();
    WaitText(G2Text(15147));
    m_Sourcetable.RemoveAll();
    int f = send("SET,NETWORK.MODE,NTRIP");
    f += send("SET,NETWORK.RESET");
    f += send("SET,DEVICE.CUR_DATALINK,NETWORK", 15);
    f += send("GET,NETWORK.LOCAL_SP");
    f += send("GET,NETWORK.STATUS");
    f += send("SET,NETWORK.ADDR," + ProfileText(p->NTRIP.IPAddress));
    f += send("SET,NETWORK.PORT," + QByteArray::number(p->NTRIP.Port));
    if (mobileMode == kMobileNtripMountpoint) {
        const QByteArray user = ProfileText(p->NTRIP.Username), password = ProfileText(p->NTRIP.Password);
        f += send("SET,NETWORK.MOUNTPOINT," + ProfileText(p->NTRIP.CasterMountpoint));
        f += send("SET,NETWORK.MOUNTPOINTUSERPASS," + user + '|' + password, -1, 1, 1000,
                  {user + '|' + password, user, password});
    }
    if (f != 0)
        return f;
    // The modem needs a network signal before it can reach any caster.
    m_NetworkSignalLevel = 0;
    for (int i = 1; i <= kSignalQuestions; ++i) {
        if (send("GET,NETWORK.SIGNAL_LEVEL") != kAccepted || m_NetworkSignalLevel.load() != 0)
            break;
        if (i < kSignalQuestions)
            Pause(4000);
    }
    if (m_NetworkSignalLevel.load() == 0) {
        WaitError(QStringLiteral("Unable to obtain signal from service provider."));
        return 1;
    }
    // Without a mountpoint the caster is reached through ConnectNtripViaReceiver.
    if (mobileMode == kMobileNtrip)
        return 0;
    return send("SET,NETWORK.RECONNECT");
}

int G2Pellago2::ipLinkStep(int job)
{
    const structProfileG2* p = GetProfile();
    WaitText(G2Text(15147));
    int f = 0;
    if (job == 2)
        f += send("SET,NETWORK.DYNAMIC_DNS.ENABLE,NO");
    if (job == 1)
        f += send("SET,NETWORK.ADDR," + ProfileText(p->PPP.IPAddress));
    f += send("SET,NETWORK.PORT," + QByteArray::number(p->PPP.Port));
    f += send("SET,NETWORK.MODE,PPP");
    f += send("SET,NETWORK.RESET");
    Pause(20000);
    f += send("SET,DEVICE.CUR_DATALINK,NETWORK", 15);
    f += send("SET,NETWORK.RECONNECT", 60);
    Pause(5000);
    WaitText(G2Text(15296));
    if (f != 0)
        return f;
    // A client is up when connected; a base serves once its link is up.
    const auto done = [job](int s) {
        return s == kStatusConnected || s == kStatusReceiving || (job == 2 && s == kStatusServing);
    };
    m_NetworkStatus = -1;
    for (int i = 1; i <= kIpLinkPolls; ++i) {
        f += send("GET,NETWORK.STATUS");
        if (done(m_NetworkStatus.load()))
            break;
        if (i < kIpLinkPolls)
            Pause(1000);
    }
    const int status = m_NetworkStatus.load();
    if (job == 1 && status != kStatusConnected && status != kStatusReceiving)
        return 1;
    if (job == 2) {
        if (status != kStatusServing)
            return 1;
        // The modem needs a while before it reports its address.
        Pause(12000);
        return send("GET,NETWORK.LOCAL_IP");
    }
    return f;
}

int G2Pellago2::dynamicDnsStep()
{
    const structProfileG2* p = GetProfile();
    const structDynamicDNSG2& ddns = p->DynamicDNS;
    const QByteArray password = ProfileText(ddns.Password);
    int f = send("SET,NETWORK.DYNAMIC_DNS.ENABLE,YES");
    f += send("SET,NETWORK.DYNAMIC_DNS.SERVICE_PROVIDER," + dynamicDnsProvider(ddns.Provider));
    f += send("SET,NETWORK.DYNAMIC_DNS.HOST," + ProfileText(ddns.HostName));
    f += send("SET,NETWORK.DYNAMIC_DNS.USER," + ProfileText(ddns.Username));
    f += send("SET,NETWORK.DYNAMIC_DNS.PASS," + password, -1, 1, 1000, {password});
    f += send("SET,NETWORK.MAX_CONNECTIONS," + QByteArray::number(ddns.ConnectionsMax));
    f += send("SET,NETWORK.MODE,PPP");
    f += send("SET,NETWORK.RESET");
    f += send("SET,DEVICE.CUR_DATALINK,NETWORK", 15);
    f += send("SET,NETWORK.RECONNECT", 60);
    return f;
}

int G2Pellago2::StopDataLink()
{
    int f = leaveDataLink();
    f += send("GET,DEVICE.CUR_DATALINK");
    f += send("SET,DEVICE.CUR_DATALINK,NO_DATALINK");
    return dataLinkLeft(f);
}

int G2Pellago2::SetRoverCorrectionInput(int format)
{
    const QByteArray name = formatName(format);
    int f = name.isEmpty() ? 1 : send("SET,GPS.BASE.DIFF_TYPE," + name);
    // The receiver takes a moment to settle on the new format.
    f += settleSystemMode(2, "SET,DEVICE.SYS_MODE,ROVER", 3000);
    return roverInputSet(f, IsBinaryPositionModel());
}

int G2Pellago2::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    int f = setBasePosition(latitude, longitude, height, IsBinaryPositionModel() ? 2 : 1);
    const structProfileG2* p = GetProfile();
    const QByteArray name = formatName(p ? p->Correction.Message : 0);
    f += name.isEmpty() ? 1 : send("SET,GPS.BASE.DIFF_TYPE," + name);
    f += send("SET,GPS.BASE.SITE_ID," + QByteArray::number(stationId < 0 ? 0 : stationId));
    return f == 0 ? 1 : 0;
}

unsigned G2Pellago2::GetLinkInfoFields()
{
    const int instrument = pellago::InstrumentType();
    if (instrument == kInstrumentRover)
        return IsBinaryPositionModel() ? 247 : 100;
    if (instrument == kInstrumentReference) {
        const structProfileG2* p = GetProfile();
        return p && p->Correction.Mode == kLinkModem && p->Mobile.Mode == kMobileIpLink ? 0x20000 : 0;
    }
    return 0;
}

int G2Pellago2::SetLBandConfig()
{
    // The receiver takes this key in lower case.
    return send(m_LBandConfig.m_ServiceSwitch == 1 ? "set,lband.enable,yes" : "set,lband.enable,no") == kAccepted ? 1
                                                                                                                 : 0;
}

int G2Pellago2::GetLBandConfig()
{
    return send("get,lband.enable") == kAccepted ? 1 : 0;
}

// ------------------------------------------------------------------ NTRIP

int G2Pellago2::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    const int mode = p ? p->Correction.Mode : kLinkNone;
    if (mode == kLinkInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    if (mode != kLinkModem)
        return 1;
    if (m_Sourcetable.GetCount() > 0)
        return 1;
    StopOutput();
    bool listed = false;
    if (send("GET,NETWORK.STATUS") == kAccepted) {
        send("SET,NETWORK.DISCONNECT");
        Pause(5000);
        listed = send("GET,NETWORK.MOUNTPOINTLIST", 30) == kAccepted;
        if (!listed) {
            // The modem lists only once it is idle again.
            bool ready = false;
            for (int i = 0; i < kNtripPolls && !ready; ++i) {
                m_NetworkStatus = -1;
                ready = send("GET,NETWORK.STATUS") == kAccepted && m_NetworkStatus.load() == kStatusListReady;
                if (!ready && i + 1 < kNtripPolls)
                    Pause(1000);
            }
            listed = ready && send("GET,NETWORK.MOUNTPOINTLIST", 30) == kAccepted;
        }
    }
    StartPositionOutput();
    return listed ? 1 : 0;
}

int G2Pellago2::ConnectNtripViaReceiver(const char* mountpoint, int, int sendGga)
{
    const structProfileG2* p = GetProfile();
    const int mode = p ? p->Correction.Mode : kLinkNone;
    const QByteArray name(mountpoint ? mountpoint : "");
    if (mode == kLinkInternet)
        return pellago::ConnectNtripOverInternet(*this, name.constData(), sendGga);
    if (mode != kLinkModem)
        return 1;
    const int reconnect = reconnectMountpoint(name, sendGga == 1);
    if (reconnect < 0)
        return 0;
    const bool reconnected = reconnect == 1;
    int result = 0;
    if (reconnected) {
        bool ownStatus = false;
        for (std::uint32_t m : kOwnStatusModels)
            ownStatus = ownStatus || Model() == m;
        bool connected = false;
        for (int i = 0; i < kNtripPolls; ++i) {
            m_NetworkStatus = -1;
            if (send("GET,NETWORK.STATUS") != kAccepted)
                break;
            const int s = m_NetworkStatus.load();
            connected = s == kStatusConnected || s == kStatusReceiving || (ownStatus && s == kStatusConnectedOwn);
            if (connected)
                break;
            if (i + 1 < kNtripPolls)
                Pause(1000);
        }
        if (connected)
            result = SetRoverCorrectionInput(p->Correction.Message);
    }
    StartPositionOutput();
    return result;
}
