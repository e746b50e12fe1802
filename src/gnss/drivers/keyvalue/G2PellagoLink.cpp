// The Pellago driver's correction link: the receiver's external port, its
// UHF radio and GSM modem (dial-up, NTRIP, PPP), or the controller's internet
// link; rover input, base output, NTRIP through the receiver and the frames
// that carry corrections over the receiver connection.

#include "gnss/drivers/keyvalue/G2Pellago.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr int kMobilePpp = 32;
// Network status: connected to the caster, or receiving.
constexpr int kNetworkConnected = 418;
constexpr int kNetworkReceiving = 437;

using pellago::ProfileText;

// The receiver's value of a correction format; empty for a code it lacks.
QByteArray formatValue(int code, bool rtcm32)
{
    // The codes are compared as whole values, so a combination such as 3 yields the empty result.
    // The callers treat that differently: SetRoverCorrectionInput then leaves the format alone,
    // StartBaseOutput counts a failure.
    switch (code) {
    case 1: return "RTCM2";
    case 2: return "RTCM3";
    case 4: return "CMR";
    case 8: return "CMRPLUS";
    case 0x2000: return rtcm32 ? "RTCM32" : "RTCM32MSM";
    default: return {};
    }
}

} // namespace

// Covers the profile texts that modemLinkStep puts into SET lines; a text added there needs its
// check here. Without a profile or with another link there is none to check: the radio step sends
// numbers and fixed words. Ports are formatted from numbers and need no check either.
bool G2Pellago::linkValuesFit(int)
{
    const structProfileG2* p = GetProfile();
    if (!p || p->Correction.Mode != kLinkModem)
        return true;
    if (!accessPointFits())
        return false;
    switch (p->Mobile.Mode) {
    case kMobileCsd: {
        const QByteArray number = ProfileText(p->Mobile.DialNumber);
        return valuesFit("SET,NETWORK.BASE_NUMBER," + number, {number}, QStringLiteral("Mobile.DialNumber"));
    }
    case kMobileNtrip: {
        const QByteArray host = ProfileText(p->NTRIP.IPAddress);
        return valuesFit("SET,NETWORK.ADDR," + host, {host}, QStringLiteral("NTRIP.IPAddress"));
    }
    case kMobilePpp: {
        const QByteArray host = ProfileText(p->PPP.IPAddress);
        return valuesFit("SET,NETWORK.ADDR," + host, {host}, QStringLiteral("PPP.IPAddress"));
    }
    default: return true;
    }
}

// ------------------------------------------------------------ data link

int G2Pellago::radioLinkStep(int type)
{
    // Type 3 reads the radio's settings into m_RadioConfig, type 4 writes the selected ones to the
    // radio, and other types switch the data link to UHF. The results of send are summed, so 0
    // means that the lines counted were accepted.
    const bool nmeaModel = !IsBinaryModel();
    G2DataRadioConfig& radio = m_RadioConfig;
    int count = 0;
    if (type == 3) {
        radio.Reset();
        WaitText(G2Text(15295));
        count += send("GET,RADIO.FREQUENCY");
        count += send("GET,RADIO.CHANNEL");
        // The order matters because storeValue builds on earlier answers: the model sets
        // m_RadioKind, on which the spacing, FEC, scrambler and power choices depend, and the
        // available modes must be known before RADIO.MODE adds their names.
        if (nmeaModel)
            for (const char* c : {"GET,RADIO.INFO.MODEL", "GET,RADIO.CHANNEL_SPACING", "GET,RADIO.AVAILABLE_MODE",
                                  "GET,RADIO.MODE", "GET,RADIO.FEC", "GET,RADIO.SCRAMBLER", "GET,RADIO.POWER"})
                count += send(c);
        return count;
    }
    if (type == 4) {
        WaitText(G2Text(15144));
        count += send(QByteArray("SET,RADIO.CHANNEL,") + QByteArray::number(radio.GetSelectedChannel()));
        if (nmeaModel) {
            // The selection is in Hz and the line takes kHz with one decimal: 12500 is sent as
            // 12.5.
            count += send(QString::asprintf("SET,RADIO.CHANNEL_SPACING,%.1f", radio.GetSelectedBandwidth() * 0.001)
                              .toLatin1());
            count += send(QByteArray("SET,RADIO.MODE,") + QByteArray::number(radio.GetSelectedProtocol()));
            const auto onOff = [](int v) { return QByteArray(v == 1 ? "ON" : "OFF"); };
            // storeValue sets the second number of a pair to 1 when it takes the receiver's
            // answer, which it does for radio kind 1 alone; without that mark the setting is not
            // sent. Pair 0 is FEC, pair 2 the scrambler.
            if (radio.m_Pairs9[0][1] == 1)
                count += send("SET,RADIO.FEC," + onOff(radio.m_Pairs9[0][0]));
            if (radio.m_Pairs9[2][1] == 1)
                count += send("SET,RADIO.SCRAMBLER," + onOff(radio.m_Pairs9[2][0]));
            if (radio.GetPowerCount() > 0) {
                static const char* const kPowers[] = {"", "HIGH", "MID", "LOW"};
                const int power = radio.GetSelectedPower();
                count += send(QByteArray("SET,RADIO.POWER,") + kPowers[power >= 1 && power <= 3 ? power : 0]);
            }
        }
        return count;
    }
    WaitText(G2Text(15156));
    count += send("SET,EXTERNAL.BAUD,38400");
    const int uhf = SendCommandLine("SET,DEVICE.CUR_DATALINK,UHF", 0, 5, 4, m_UhfRetryMs);
    if (!nmeaModel)
        return count + uhf;
    // These models may take the switch without answering it: their data
    // link, once it reads UHF, stands for the switch's own answer.
    int last = uhf;
    for (int i = 0; i < 11; ++i) {
        last = send("GET,DEVICE.CUR_DATALINK", 1);
        if (last == kAccepted)
            break;
    }
    // Only the last question's result is added, in place of the switch's own, so failed questions
    // before an accepted one cost nothing.
    return count + last;
}

int G2Pellago::modemLinkStep(int)
{
    const structProfileG2* p = GetProfile();
    const int apn = pellago::SetAccessPoint(*this);
    if (apn != kAccepted)
        return apn;
    int count = 0;
    switch (p->Mobile.Mode) {
    case kMobileCsd: count = pellago::DialUpLink(*this, -1, pellago::InstrumentType() != kInstrumentReference); break;
    case kMobileNtrip:
        WaitText(G2Text(15147));
        // GetNtripSourcetableViaReceiver returns at once while the table holds entries, so a new
        // link starts with an empty one to have the list asked for again.
        m_Sourcetable.RemoveAll();
        // Cleared before the reset is sent: the reader sets it on the INIT OK line, and clearing
        // it later could wipe out that signal and make waitNetworkReady run its full time.
        m_NetworkReady = 0;
        count += send("SET,NETWORK.MODE,NTRIP");
        send("SET,NETWORK.ATTNET,ENABLE");
        count += send("SET,NETWORK.RESET");
        count += send("SET,DEVICE.CUR_DATALINK,NETWORK");
        waitNetworkReady();
        WaitText(G2Text(15297));
        send("GET,NETWORK.LOCAL_SP");
        count += send("GET,NETWORK.STATUS");
        // No reconnection follows here, unlike in the PPP case: it needs the mountpoint, which
        // arrives with ConnectNtripViaReceiver.
        count += send("SET,NETWORK.ADDR," + ProfileText(p->NTRIP.IPAddress));
        count += send(QByteArray("SET,NETWORK.PORT,") + QByteArray::number(p->NTRIP.Port));
        break;
    case kMobilePpp:
        WaitText(G2Text(15147));
        count += send("SET,NETWORK.ADDR," + ProfileText(p->PPP.IPAddress));
        count += send(QByteArray("SET,NETWORK.PORT,") + QByteArray::number(p->PPP.Port));
        m_NetworkReady = 0;
        count += send("SET,NETWORK.MODE,PPP");
        send("SET,NETWORK.ATTNET,ENABLE");
        count += send("SET,NETWORK.RESET");
        count += send("SET,DEVICE.CUR_DATALINK,NETWORK");
        waitNetworkReady();
        WaitText(G2Text(15296));
        count += send("SET,NETWORK.RECONNECT", 60);
        break;
    default: break;
    }
    count += send("GET,NETWORK.SIGNAL_LEVEL");
    return count;
}

// Waits in steps of a second and reports nothing: the callers go on whether or not the modem came
// up. A flag already set costs no pause; otherwise the wait ends after the step in which the INIT
// OK line came, or after m_NetworkReadySeconds steps.
void G2Pellago::waitNetworkReady()
{
    for (int s = 0; s < m_NetworkReadySeconds && m_NetworkReady.load() != 1; ++s)
        Pause(1000);
}

int G2Pellago::StopDataLink()
{
    int count = leaveDataLink();
    // Reset so that an old value cannot pass for the answer. If none comes, -1 remains and
    // NO_DATALINK is sent; only an answer of 0 spares that line.
    m_CurrentDataLink = -1;
    count += send("GET,DEVICE.CUR_DATALINK");
    if (m_CurrentDataLink.load() != 0)
        count += send("SET,DEVICE.CUR_DATALINK,NO_DATALINK");
    return dataLinkLeft(count);
}

int G2Pellago::SetRoverCorrectionInput(int format)
{
    int count = 0;
    const QByteArray value = formatValue(format, false);
    if (!value.isEmpty())
        count += send("SET,GPS.BASE.DIFF_TYPE," + value);
    count += settleSystemMode(2, "SET,DEVICE.SYS_MODE,ROVER");
    return roverInputSet(count, IsBinaryModel());
}

int G2Pellago::StartBaseOutput(double latitude, double longitude, double height, int referenceId)
{
    int count = setBasePosition(latitude, longitude, height, IsBinaryModel() ? 2 : 1);
    const structProfileG2* p = GetProfile();
    const int message = p ? p->Correction.Message : 0;
    if (message != 0) {
        const QByteArray value = formatValue(message, m_ReceiverGeneration == 3 || m_ReceiverGeneration == 4);
        if (value.isEmpty())
            ++count;
        else
            count += send("SET,GPS.BASE.DIFF_TYPE," + value);
    }
    // Negative ids are sent as 0. The line goes out even after a counted failure, which then shows
    // only in the result.
    count += send(QByteArray("SET,GPS.BASE.SITE_ID,") + QByteArray::number(referenceId < 0 ? 0 : referenceId));
    return count == 0 ? 1 : 0;
}

unsigned G2Pellago::GetLinkInfoFields()
{
    if (pellago::InstrumentType() != kInstrumentRover)
        return 0;
    const structProfileG2* p = GetProfile();
    const std::uint32_t model = p ? p->Model : m_ModelId;
    if (IsBinaryModel())
        return 0xF7;
    // The listed models get 0x66, which is the 0x26 of the others plus the bit 0x40.
    for (std::uint32_t m : {0x02000001u, 0x02000002u, 0x80110004u, 0x80420001u})
        if (m == model)
            return 0x66;
    return 0x26;
}

// ------------------------------------------------------------------ NTRIP

int G2Pellago::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    const int mode = p ? p->Correction.Mode : kLinkNone;
    if (mode == kLinkModem) {
        if (m_Sourcetable.GetCount() > 0)
            return 1;
        if (send("GET,NETWORK.STATUS") != kAccepted)
            return 0;
        if (m_NetworkStatus.load() == kNetworkConnected) {
            // storeValue leaves 0 here after an accepted list, parseAt the code of a refused one.
            // With 0 the connection is kept and no list is requested; otherwise it is dropped
            // before the request.
            if (m_MountpointListCode.load() == 0)
                return 1;
            send("SET,NETWORK.DISCONNECT");
            Pause(100);
        }
        // While the list is pending, ProcessReceivedData hands plain data lines to
        // takeSourcetableLine, so the position output is stopped first; it is started again
        // whether or not the list came.
        StopOutput();
        bool listed = false;
        for (int i = 0; i < 2 && !listed; ++i) {
            listed = send("GET,NETWORK.MOUNTPOINTLIST", 30) == kAccepted;
            send("GET,NETWORK.STATUS");
            if (!listed)
                Pause(500);
        }
        StartPositionOutput();
        return listed ? 1 : 0;
    }
    if (mode == kLinkInternet)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    return 1;
}

int G2Pellago::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    const structProfileG2* p = GetProfile();
    const int mode = p ? p->Correction.Mode : kLinkNone;
    const QByteArray name(mountpoint ? mountpoint : "");
    if (mode == kLinkModem) {
        const int reconnect = reconnectMountpoint(name, ggaUpload != 0);
        // A negative result means that nothing was sent, so the method can leave at once; with 0
        // it still runs on to StartPositionOutput.
        if (reconnect < 0)
            return 0;
        const bool reconnected = reconnect == 1;
        bool polled = reconnected;
        if (reconnected) {
            // Up to 45 questions, each accepted one followed by a second's pause. A refused or
            // missing answer ends the wait and makes the result 0; either of the two connected
            // states ends it early with 1.
            for (int i = 0; i < 45; ++i) {
                if (send("GET,NETWORK.STATUS") != kAccepted) {
                    polled = false;
                    break;
                }
                Pause(1000);
                const int status = m_NetworkStatus.load();
                if (status == kNetworkConnected || status == kNetworkReceiving)
                    break;
            }
            SetRoverCorrectionInput(p->Correction.Message);
        }
        StartPositionOutput();
        return polled ? 1 : 0;
    }
    if (mode == kLinkInternet)
        return pellago::ConnectNtripOverInternet(*this, name.constData(), ggaUpload);
    return 1;
}
