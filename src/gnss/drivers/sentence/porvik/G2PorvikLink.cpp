// The correction link through the receiver's serial port, radio or modem, or
// from the controller's own internet link, and the radio's settings.
#include "gnss/drivers/sentence/porvik/G2Porvik.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "gnss/sdk/Api.h"
#include "tools/base/QVBaseApp.h"

namespace {

constexpr double kToRadians = 3.1415926535898 / 180.0;
constexpr int kReferenceAction = 2;
constexpr int kRoverAction = 1;

// Values of the profile's correction mode. They are compared for equality, not tested as bits, so
// a combined value such as 6 matches no link and StartDataLink returns 0.
enum LinkMode { kSerialLink = 2, kRadioLink = 4, kModemLink = 8, kInternetLink = 1024 };

// The profile's secrets are starred from the first byte on: the receiver's
// own answers (the modem's stored password) carry them too, before any
// request names them.
void hideSecrets(CGPSSerial& port, std::initializer_list<const char*> secrets)
{
    // Null and empty fields are skipped: a profile without a PIN or password has nothing to hide.
    for (const char* s : secrets)
        if (s && *s)
            port.AddTraceSecret(QByteArray(s));
}

bool ok(PRV7SDK::ResultCode code)
{
    return code == PRV7SDK::REMOTE_SUCCESS;
}

QString text(int id, const char* english)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(english) : t;
}

} // namespace

// Values not listed, 0 included, give "AUTO"; RequestReferenceInfo then asks the receiver which
// format it has detected.
std::string G2Porvik::RoverReferenceFormat(int format)
{
    switch (format) {
    case 1: return "RTCM2.1819";
    case 2: return "RTCM3";
    case 4:
    case 8: return "CMR";
    case 16: return "TOLVANE";
    case 512: return "TOLVANE4G";
    default: return "AUTO";
    }
}

// A base sends one of two formats: 2 gives RTCM3, and every other value gives CMR, even those that
// RoverReferenceFormat tells apart.
std::string G2Porvik::BaseReferenceFormat(int format)
{
    return format == 2 ? "RTCM3" : "CMR";
}

// The number has to match the output that the link switches on: linkSerial opens interface 10 and
// linkRadio interface 4, while StartBaseOutput sets the format and rates for the number returned
// here.
int G2Porvik::BaseOutputInterface(int correctionMode)
{
    if (correctionMode == kSerialLink || correctionMode == kInternetLink)
        return 10;
    return correctionMode == kModemLink ? 5 : 4;
}

int G2Porvik::NetworkService(int network)
{
    switch (network) {
    case 1: return 5;
    case 2:
    case 3: return 3;
    case 4: return 1;
    case 5: return 2;
    default: return 0;
    }
}

unsigned G2Porvik::GetLinkInfoFields()
{
    return instrumentType() == 16 ? 0u : 0x65u;
}

// The return value tells whether a base position has been set. The outputs are written either way,
// in the degrees given to StartBaseOutput, and a null pointer skips its value.
int G2Porvik::GetBasePosition(double* latitude, double* longitude, double* height)
{
    if (latitude)
        *latitude = m_BasePosition.m_Lat;
    if (longitude)
        *longitude = m_BasePosition.m_Lon;
    if (height)
        *height = m_BasePosition.m_Height;
    return m_BasePositionSet;
}

int G2Porvik::SendCorrectionData(const char* bytes, int length)
{
    // A negative length has to be stopped here, since the conversion to size_t would turn it into
    // a huge one.
    if (!m_Api || !bytes || length <= 0)
        return 0;
    return ok(m_Api->BaseDataPush(std::string(bytes, std::size_t(length)))) ? 1 : 0;
}

// A format of -1 changes the operation mode only. Otherwise all three calls are made even if one
// fails, and 1 means that each was accepted.
int G2Porvik::SetRoverCorrectionInput(int format)
{
    if (!m_Api)
        return 0;
    const bool rover = ok(m_Api->GNSSOperationModeSet(0));
    if (format == -1)
        return rover ? 1 : 0;
    const bool station = ok(m_Api->RoverBaseStationIDSet(0, 0));
    const bool set = ok(m_Api->RoverReferenceFormatSet(RoverReferenceFormat(format)));
    return rover && station && set ? 1 : 0;
}

// Configures the base in operation mode 0 and switches to mode 1 at the end, followed by the
// re-initialisation. Writing ok(...) before && all keeps every call running after a failure; with
// the operands swapped, the first failure would skip the rest.
int G2Porvik::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    structProfileG2* p = GetProfile();
    if (!m_Api || !p)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    const int i = BaseOutputInterface(p->Correction.Mode);
    bool all = ok(api.GNSSOperationModeSet(0));
    // The angles go out in radians, so 47.5 degrees is sent as about 0.829, while the height
    // passes unchanged. The station id travels as text here and as a number below.
    all = ok(api.GNSSBaseCoordinateLLHSet(latitude * kToRadians, longitude * kToRadians, height,
                                          QString::asprintf("%d", stationId).toStdString())) && all;
    all = ok(api.BaseReferenceFormatSet(i, BaseReferenceFormat(p->Correction.Message))) && all;
    all = ok(api.BaseObservationRateSet(i, 1000)) && all;
    all = ok(api.BaseInformationRateSet(i, 15000)) && all;
    all = ok(api.BaseStatusRateSet(i, 30000)) && all;
    all = ok(api.BaseTimeSliceSet(i, 0, 1, 1)) && all;
    all = ok(api.BaseStationIDSet(stationId)) && all;
    // SetAntenna asks the receiver anew whether an external antenna is attached, so a change since
    // the set-up is noticed before the base starts.
    const int antenna = SetAntenna();
    all = ok(api.GNSSOperationModeSet(1)) && all;
    all = ok(api.BaseGNSSReInit()) && all;
    if (!(all && antenna == 1))
        return 0;
    // What GetBasePosition reports: the position the receiver now sends.
    m_BasePosition.m_Lat = latitude;
    m_BasePosition.m_Lon = longitude;
    m_BasePosition.m_Height = height;
    m_BasePositionSet = 1;
    return 1;
}

// Checks the session and the profile once for all four link methods, which use GetProfile()
// without a test of their own. The modem and internet links take no position because they set up
// no base output.
int G2Porvik::StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    structProfileG2* p = GetProfile();
    if (!m_Api || !p)
        return 0;
    m_AlertFlag = 0;
    int result = 0;
    switch (p->Correction.Mode) {
    case kSerialLink: result = linkSerial(*m_Api, action, latitude, longitude, height, stationId); break;
    case kRadioLink: result = linkRadio(*m_Api, action, latitude, longitude, height, stationId); break;
    case kModemLink: result = linkModem(*m_Api, action); break;
    case kInternetLink: result = linkInternet(*m_Api); break;
    default: break;
    }
    // Up only once it runs: a failed start is not a running link.
    m_AlertFlag = result == 1 ? 1 : 0;
    return result;
}

int G2Porvik::linkSerial(PRV7SDK::Api& api, int action, double latitude, double longitude, double height,
                         int stationId)
{
    const structProfileG2& p = *GetProfile();
    bool all = ok(api.RadioPowerSet(0));
    all = ok(api.ModemPowerSet(0)) && all;
    const COMSetting& port = p.Correction.Port;
    // Only a Flow of 2 is passed on as 1; every other setting becomes 0.
    all = ok(api.PortConfigurationSet(1, port.Baud, port.Parity, port.DataBits, port.StopBits,
                                      port.Flow == 2 ? 1 : 0)) &&
          all;
    if (action == kRoverAction) {
        // Interface 6 is the correction input. The serial, radio, modem and internet links give it
        // the source 1, 3, 4 and 6, and StopDataLink sets it to 0.
        all = ok(api.InterfaceSet(6, 1)) && all;
        all = SetRoverCorrectionInput(p.Correction.Message) == 1 && all;
    } else if (action == kReferenceAction) {
        all = StartBaseOutput(latitude, longitude, height, stationId) == 1 && all;
        all = ok(api.InterfaceSet(10, 1)) && all;
    } else {
        all = false;
    }
    return all ? 1 : 0;
}

int G2Porvik::linkRadio(PRV7SDK::Api& api, int action, double latitude, double longitude, double height,
                        int stationId)
{
    const structProfileG2& p = *GetProfile();
    WaitText(QStringLiteral("Powering on radio"));
    api.ModemPowerSet(0);
    if (!ok(api.RadioPowerSet(1)))
        return 0;
    bool ready = false;
    // Up to 30 polls with a pause of a second after each failed one. Power alone is not enough:
    // the channel must be readable too, and it is asked for only once the power is on.
    for (int poll = 0; poll < 30 && !ready; ++poll) {
        bool on = false;
        int channel = 0;
        ready = ok(api.RadioPowerGet(&on)) && on && ok(api.RadioChannelGet(&channel));
        if (!ready)
            Pause(1000);
    }
    if (!ready) {
        WaitError(QStringLiteral("The radio failed to power on."));
        return 0;
    }
    switch (action) {
    case kRoverAction: {
        WaitText(G2Text(15150));
        // The result is kept aside so that the rover input is still set up when this call fails;
        // both have to succeed.
        const bool input = ok(api.InterfaceSet(6, 3));
        return SetRoverCorrectionInput(p.Correction.Message) == 1 && input ? 1 : 0;
    }
    case kReferenceAction: {
        WaitText(G2Text(15150));
        const bool output = ok(api.InterfaceSet(4, 3));
        return StartBaseOutput(latitude, longitude, height, stationId) == 1 && output ? 1 : 0;
    }
    // Actions 3 and 4 read and write the settings of the radio just powered on and leave the
    // correction interfaces alone.
    case 3: WaitText(G2Text(15143)); return readRadioSettings(api);
    case 4: WaitText(G2Text(15144)); return applyRadioSettings(api);
    default: return 0;
    }
}

// Fills m_RadioConfig with the radio's current values marked as selected. The record is reset
// before the reading, so a failed one leaves just the caption. Other kinds of radio have nothing
// to read and count as success.
int G2Porvik::readRadioSettings(PRV7SDK::Api& api)
{
    if (m_RadioKind == 1) {
        m_RadioConfig.Reset();
        m_RadioConfig.SetCaption(QStringLiteral("Satel"));
        int channel = 0, frequency = 0, bandwidth = 0, power = 0, protocol = 0;
        bool all = ok(api.RadioChannelGet(&channel));
        all = ok(api.RadioFrequencyGet(&frequency)) && all;
        all = ok(api.RadioBandwidthGet(&bandwidth)) && all;
        all = ok(api.RadioTxPowerGet(&power)) && all;
        all = ok(api.RadioCompatibilityGet(&protocol)) && all;
        if (!all)
            return 0;
        // The choices are fixed, and the flag marks the one equal to the radio's value: 20000
        // selects "20 kHz", and a value outside the list selects none.
        for (auto [value, name] : {std::pair{12500, "12.5 kHz"}, {20000, "20 kHz"}, {25000, "25 kHz"}})
            m_RadioConfig.AddBandwidth(value, QString::fromLatin1(name), value == bandwidth ? 1 : 0);
        for (auto [value, name] : {std::pair{100, "100 mW"}, {200, "200 mW"}, {500, "500 mW"}, {1000, "1000 mW"}})
            m_RadioConfig.AddPower(value, QString::fromLatin1(name), value == power ? 1 : 0);
        for (auto [value, name] : {std::pair{0, "Satel"}, {1, "Pacific Crest 4FSK"}, {2, "Pacific Crest GMSK"},
                                   {3, "Trimtalk GMSK"}})
            m_RadioConfig.AddProtocol(value, QString::fromLatin1(name), value == protocol ? 1 : 0);
        // The current channel is the one entry, and applyRadioSettings later sends back entry 0.
        m_RadioConfig.AddChannel(channel, QString(), double(frequency), 1);
        return 1;
    }
    if (m_RadioKind == 2) {
        m_RadioConfig.Reset();
        m_RadioConfig.SetCaption(QStringLiteral("Intuicom"));
        int channel = 0;
        if (!ok(api.RadioChannelGet(&channel)))
            return 0;
        m_RadioConfig.AddChannel(channel, QString(), 0.0, 1);
        return 1;
    }
    return 1;
}

int G2Porvik::radioCommand(const std::function<std::int32_t(int*)>& call)
{
    PorvikCallbackHandler* h = m_Callbacks.get();
    if (!h)
        return 0;
    // Must come before the call: a completion that overtakes the reply would be wiped if this ran
    // afterwards, and the wait would then run out.
    h->BeginRadioCommand();
    int operation = -1;
    if (!ok(call(&operation)))
        return 0;
    return h->AwaitRadioCommand(operation, m_RadioCommandWaitMs) ? 1 : 0;
}

// Sends one setting at a time and waits for its completion. The first failure ends the run, so
// settings accepted before it stay in the radio. Other kinds of radio return 1, while a missing
// channel entry returns 0.
int G2Porvik::applyRadioSettings(PRV7SDK::Api& api)
{
    if (m_RadioKind != 1 && m_RadioKind != 2)
        return 1;
    const G2DataRadioChannelConfig* channel = m_RadioConfig.GetChannel(0);
    if (!channel)
        return 0;
    const int number = channel->m_Number;
    if (radioCommand([&](int* op) { return api.RadioChannelSet(number, op); }) != 1) {
        WaitError(QStringLiteral("Error setting radio channel. Please select a different channel number."));
        return 0;
    }
    if (m_RadioKind == 2)
        return 1;
    const int protocol = m_RadioConfig.GetSelectedProtocol();
    if (radioCommand([&](int* op) { return api.RadioCompatibilitySet(protocol, op); }) != 1) {
        WaitError(QStringLiteral("Error setting radio protocol. Please select a different protocol."));
        return 0;
    }
    const int bandwidth = m_RadioConfig.GetSelectedBandwidth();
    if (radioCommand([&](int* op) { return api.RadioBandwidthSet(bandwidth, op); }) != 1) {
        WaitError(QStringLiteral("Error setting radio channel spacing. Please select a different channel spacing."));
        return 0;
    }
    const int power = m_RadioConfig.GetSelectedPower();
    if (radioCommand([&](int* op) { return api.RadioTxPowerSet(power, op); }) != 1) {
        WaitError(QStringLiteral("Error setting radio power. Please select a different power."));
        return 0;
    }
    return 1;
}

// Powers the modem, brings its access settings in line with the profile, connects to the internet
// and then routes the corrections. Every action other than reference is handled as a rover.
int G2Porvik::linkModem(PRV7SDK::Api& api, int action)
{
    if (action == kReferenceAction) {
        // Nothing sets up a base output over the modem: saying so beats a
        // reference that seems to run and sends nothing.
        WaitError(text(93301, "The receiver cannot send reference corrections over its internal modem. Choose "
                              "the radio or the serial link for the reference station."));
        return 0;
    }
    const structProfileG2& p = *GetProfile();
    const structGSMG2& gsm = p.Mobile.GSM;
    hideSecrets(Port(), {gsm.PIN, gsm.PUK, gsm.Password, p.NTRIP.Password});
    WaitText(QStringLiteral("Powering on GSM"));
    api.RadioPowerSet(0);
    if (!ok(api.ModemPowerSet(1)))
        return 0;
    bool ready = false;
    for (int poll = 0; poll < 30 && !ready; ++poll) {
        bool on = false, sim = false;
        // Ready needs the SIM query to succeed, not a card to be present; a missing card is
        // reported by the connection loop further down.
        ready = ok(api.ModemPowerGet(&on)) && on && ok(api.ModemSimPresent(&sim));
        Pause(1000);
    }
    if (!ready) {
        WaitError(QStringLiteral("The GSM failed to power on."));
        return 0;
    }

    WaitText(QStringLiteral("Configuring GSM"));
    std::string apn, user, password;
    int type = -1;
    bool all = ok(api.ModemAPNGet(&apn));
    all = ok(api.ModemUsernamePasswordGet(&user, &password)) && all;
    all = ok(api.ModemConnectionTypeGet(&type)) && all;
    // PIN and PUK are sent at every start, as they are not among the values read back for the
    // comparison.
    all = ok(api.ModemPinSet(gsm.PIN)) && all;
    all = ok(api.ModemPukSet(gsm.PUK)) && all;
    const bool same = apn == gsm.APN && user == gsm.Username && password == gsm.Password && type == 0;
    // The settings are rewritten and the modem re-initialised only when something differs. A
    // failed call before this point skips the step, because the values read may then say nothing.
    if (all && !same) {
        all = ok(api.ModemAPNSet(gsm.APN)) && all;
        all = ok(api.ModemUsernamePasswordSet(gsm.Username, gsm.Password)) && all;
        all = ok(api.ModemConnectionTypeSet(0)) && all;
        all = ok(api.ModemReInit()) && all;
    }
    if (!all) {
        WaitError(QStringLiteral("GSM configuration error."));
        return 0;
    }
    if (p.Mobile.Mode != 8)
        return 0;

    WaitText(QStringLiteral("Connecting to the internet"));
    if (!ok(api.ModemConnectionStart()))
        return 0;
    bool connected = false;
    // A failed status call merely costs one of the 45 polls. A missing card or a wrong PIN ends
    // the wait at once, but only while the status is valid, so unset flags are not taken for an
    // error.
    for (int poll = 0; poll < 45 && !connected; ++poll) {
        // The flags after the state: status valid, SIM present, PIN
        // accepted, internet up.
        int state = 0;
        bool valid = false, sim = false, pin = false, up = false, fifth = false;
        if (ok(api.ModemConnectionStatus(&state, &valid, &sim, &pin, &up, &fifth))) {
            if (valid && !sim) {
                WaitError(QStringLiteral("The GSM is missing a SIM card."));
                return 0;
            }
            if (valid && !pin) {
                WaitError(QStringLiteral("The PIN number is either missing or incorrect."));
                return 0;
            }
            connected = up;
        }
        if (!connected)
            Pause(1000);
    }
    if (!connected) {
        WaitError(QStringLiteral("Unable to connect to the internet."));
        api.ModemPowerSet(0);
        return 0;
    }
    // The input is routed, but the NTRIP client stays inactive; ConnectNtripViaReceiver starts it
    // once the mountpoint is known.
    all = ok(api.GNSSNetworkServiceSet(NetworkService(p.Correction.Network)));
    all = ok(api.InterfaceSet(6, 4)) && all;
    all = ok(api.NTRIPActiveSet(0)) && all;
    return all ? 1 : 0;
}

// The controller supplies the corrections, so radio and modem are switched off. Internet mode 4
// connects to its server here, while mode 8 only fetches the sourcetable and leaves the caster
// connection to ConnectNtripViaReceiver.
int G2Porvik::linkInternet(PRV7SDK::Api& api)
{
    const structProfileG2& p = *GetProfile();
    api.RadioPowerSet(0);
    api.ModemPowerSet(0);
    G2Internet& net = Internet();
    net.ForwardMode = 4;
    WaitText(QStringLiteral("Testing internet connection"));
    const bool client = p.Internet.Mode == 4;
    if (client) {
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        SetRoverCorrectionInput(p.Correction.Message);
    } else if (p.Internet.Mode == 8) {
        net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable);
    }
    api.GNSSNetworkServiceSet(NetworkService(p.Correction.Network));
    const bool input = ok(api.InterfaceSet(6, 6));
    // The server last: its first corrections find the receiver's input set.
    // A client that reached no server is no running link.
    const bool connected = !client || net.Connect(4) == 1;
    return input && connected ? 1 : 0;
}

// The flag is cleared and the controller's link disconnected even without a session or when the
// receiver refuses, so the return value speaks for the receiver's input only.
int G2Porvik::StopDataLink()
{
    const bool off = m_Api && ok(m_Api->InterfaceSet(6, 0));
    m_AlertFlag = 0;
    Internet().Disconnect();
    return off ? 1 : 0;
}

// In modem mode the receiver itself is the NTRIP client, in internet mode the controller is. Other
// modes use no caster here and return 1.
int G2Porvik::ConnectNtripViaReceiver(const char* mountpoint, int format, int sendGga)
{
    structProfileG2* p = GetProfile();
    if (!m_Api || !p)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    const char* mount = mountpoint ? mountpoint : "";
    hideSecrets(Port(), {p->NTRIP.Password});
    if (p->Correction.Mode == kModemLink) {
        bool all = SetRoverCorrectionInput(format) == 1;
        // The client is stopped while its settings change and started by the last call, so it
        // begins with the complete configuration.
        all = ok(api.NTRIPActiveSet(0)) && all;
        all = ok(api.NTRIPClientConfigurationSet(p->NTRIP.IPAddress, p->NTRIP.Port, p->NTRIP.Username,
                                                 p->NTRIP.Password, mount)) &&
              all;
        all = ok(api.NTRIPNMEAPosEnableSet(0)) && all;
        // The receiver always sends its own position to the caster.
        all = ok(api.NTRIPNMEAEnableSet(1)) && all;
        all = ok(api.NTRIPActiveSet(1)) && all;
        return all ? 1 : 0;
    }
    if (p->Correction.Mode == kInternetLink) {
        // The input is set before Connect, so the first corrections find it ready. Earlier casters
        // are removed, which leaves this mountpoint as the one entry.
        const bool input = SetRoverCorrectionInput(format) == 1;
        G2Internet& net = Internet();
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mount, p->NTRIP.Username, p->NTRIP.Password, sendGga, 1.0,
                      1, 3, 1);
        const bool connected = net.Connect(8) == 1;
        return input && connected ? 1 : 0;
    }
    return 1;
}

int G2Porvik::GetNtripSourcetableViaReceiver(int)
{
    structProfileG2* p = GetProfile();
    if (!m_Api || !p)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    if (p->Correction.Mode == kInternetLink)
        return Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    if (p->Correction.Mode != kModemLink)
        return 1;
    // Emptied first, so a later failure leaves an empty table and not the mountpoints of an
    // earlier caster.
    m_Sourcetable.RemoveAll();
    hideSecrets(Port(), {p->NTRIP.Password});
    // The client is started with an empty mountpoint to obtain the list. These calls are chained
    // with ||, so the first refusal skips the rest.
    if (!ok(api.NTRIPActiveSet(0)) ||
        !ok(api.NTRIPClientConfigurationSet(p->NTRIP.IPAddress, p->NTRIP.Port, p->NTRIP.Username, p->NTRIP.Password,
                                            "")) ||
        !ok(api.NTRIPActiveSet(1)))
        return 0;
    bool available = false;
    // At most 20 polls, about a second apart. A failed status call ends the wait at once, unlike
    // in linkModem.
    for (int poll = 0; poll < 20 && !available; ++poll) {
        bool first = false, table = false, third = false, fifth = false;
        int state = 0;
        if (!ok(api.NTRIPStatus(&first, &table, &third, &state, &fifth)))
            return 0;
        available = table;
        Pause(1000);
    }
    if (!available)
        return 0;
    std::vector<std::string> names;
    if (!ok(api.NTRIPMountpointList(&names)))
        return 0;
    // The receiver hands over names only, so each entry gets its name and an m_Nmea of 1, and
    // nothing else is filled in.
    for (const std::string& name : names) {
        G2DataNTRIPMountpoint m;
        m.m_Mountpoint = ToCString(name);
        m.m_Nmea = 1;
        m_Sourcetable.AddMountpoint(std::move(m));
    }
    return 1;
}
