// The second-generation Pirella driver's correction link: a device or radio
// on the receiver's COM1, the receiver's own cellular modem watched through
// its status blocks, or the controller's internet link written into BT01;
// then the rover input or the reference output, and NTRIP through the
// receiver.

#include "gnss/drivers/sentence/G2Pirella2.h"

#include <functional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

constexpr int kSerialLink = 2, kRadioLink = 4, kModemLink = 8, kInternetLink = 1024, kNoStartLink = 4096;
constexpr int kDialUp = 2, kTcpClient = 4, kNtripClient = 16, kTcpServer = 128, kDnsServer = 256, kNtripServer = 512;
constexpr int kInternetNtripClient = 8;
constexpr int kRadioA = 2, kRadioA2 = 0x2000000, kRadioB2 = 0x4000000;
constexpr int kRover = 4;
constexpr const char* kRtkModes = "RTKFloat+RTKFixed";
constexpr int kQuoted = 200;
constexpr int kModemReadings = 120;

QString stateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("Mobile disabled");
    case 1: return QStringLiteral("Mobile initializing ");
    case 2: return QStringLiteral("Mobile in standby");
    case 3: return QStringLiteral("Mobile connecting");
    default: return QStringLiteral("Mobile in uknown state");
    }
}

QString errorText(int error)
{
    switch (error) {
    case 0: return QStringLiteral("No error");
    case 1: return QStringLiteral("SIM card not detected");
    case 2: return QStringLiteral("PIN code invalid");
    case 3: return QStringLiteral("Connection error");
    case 4: return QStringLiteral("SIM card blocked. PUK code required.");
    default: return QStringLiteral("Unknown error");
    }
}

// Empty texts are not starred: every byte would match.
QList<QByteArray> secretsOf(std::initializer_list<QByteArray> texts)
{
    QList<QByteArray> out;
    for (const QByteArray& t : texts)
        if (!t.isEmpty())
            out.append(t);
    return out;
}

} // namespace

QByteArray G2Pirella2::BaudText(int baud)
{
    static const int rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int r : rates)
        if (r == baud)
            return "baud" + QByteArray::number(baud);
    return {};
}

QByteArray G2Pirella2::DynamicDnsProvider(int provider)
{
    // The receiver's firmware takes these two service names only.
    switch (provider) {
    case 1: return "dyndns.org";
    case 2: return "no-ip.com";
    default: return {};
    }
}

namespace {

// A text that goes into a command as it stands; a refusal is the wait's error.
class Checked
{
public:
    explicit Checked(std::function<void(const QString&)> refused) : m_refused(std::move(refused)) {}
    // Put in plain: none of the receiver's special characters.
    QByteArray plain(const char* text, const char* what)
    {
        const QByteArray t(text ? text : "");
        if (!G2Pirella2::IsSafeCommandText(t))
            refuse(G2Text(93140).arg(QLatin1String(what)));
        return t;
    }
    // Escaped by the receiver's rules.
    QByteArray quoted(const char* text, const char* what)
    {
        char buffer[kQuoted];
        if (G2Pirella2::QuoteArgument(QString::fromUtf8(text ? text : ""), buffer, kQuoted) != 1) {
            refuse(G2Text(93141).arg(QLatin1String(what)));
            return {};
        }
        return buffer;
    }
    QByteArray mountpoint(const char* text)
    {
        const QByteArray t(text ? text : "");
        if (!G2Pirella2::IsSafeMountpoint(t))
            refuse(G2Text(93140).arg(QLatin1String("The mountpoint")));
        return t;
    }
    bool ok() const { return m_ok; }

private:
    void refuse(const QString& why)
    {
        // The first reason is the one the user sees.
        if (m_ok && m_refused)
            m_refused(why);
        m_ok = false;
    }
    std::function<void(const QString&)> m_refused;
    bool m_ok = true;
};

// The inactivity watch is off for the whole start and on again however it ends.
class InactivityOff
{
public:
    explicit InactivityOff(CGPSSerial& port) : m_port(port) { m_port.InactivityCheck = 0; }
    ~InactivityOff() { m_port.InactivityCheck = 1; }
    InactivityOff(const InactivityOff&) = delete;
    InactivityOff& operator=(const InactivityOff&) = delete;

private:
    CGPSSerial& m_port;
};

// The radio chained to the controller for one exchange; both ports go back
// to their kept modes however the exchange ends.
class RadioChain
{
public:
    explicit RadioChain(G2Pirella2& d) : m_d(d), m_open(d.ChainRadioPort(1) == 1) {}
    ~RadioChain() { m_d.ChainRadioPort(0); }
    RadioChain(const RadioChain&) = delete;
    RadioChain& operator=(const RadioChain&) = delete;
    bool open() const { return m_open; }

private:
    G2Pirella2& m_d;
    bool m_open;
};

} // namespace

int G2Pirella2::StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId)
{
    // Up only once this start has succeeded.
    m_AlertFlag = 0;
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    InactivityOff watch(Port());
    int sum = 0;
    switch (p->Correction.Mode) {
    case kSerialLink:
        sum = SendLine(printed("setCOMSettings, COM1, %s", BaudText(p->Correction.Port.Baud).constData()));
        SetPvtMode(kRtkModes, nullptr);
        break;
    case kRadioLink: sum = StartRadio(mode); break;
    case kModemLink: sum = StartCellular(mode); break;
    case kInternetLink: sum = StartInternet(); break;
    default: break;
    }
    bool ok = sum == 0;
    if (ok && p->Correction.Mode != kNoStartLink) {
        if (mode == 1) {
            WaitText(G2Text(15150));
            ok = SetRoverCorrectionInput(p->Correction.Message) == 1;
        } else if (mode == 2) {
            WaitText(G2Text(15150));
            ok = StartBaseOutput(latitude, longitude, height, stationId) == 1;
        }
    }
    m_AlertFlag = ok ? 1 : 0;
    return ok ? 1 : 0;
}

int G2Pirella2::StartRadio(int mode)
{
    const structProfileG2* p = GetProfile();
    StopOutput();
    int sum = SendLine(printed("setCOMSettings, COM1, %s", BaudText(p->Correction.Port.Baud).constData()));
    const int radio = p->Radio.Model;
    if (radio == kRadioA || radio == kRadioA2 || radio == kRadioB2) {
        if (mode == 3 || mode == 4) {
            WaitText(G2Text(mode == 3 ? 15143 : 15144));
            RadioChain chain(*this);
            const int r = !chain.open() ? 0 : mode == 3 ? QueryRadioModem(radio) : ApplyRadioModemSettings(radio);
            if (r != 1)
                sum += 1;
            // A rover does not transmit: this radio offers it no powers.
            if (radio == kRadioB2 && InstrumentType() == kRover)
                m_RadioConfig.RemoveAllPowers();
        }
    } else {
        sum = 1;
    }
    SetPvtMode(kRtkModes, nullptr);
    StartPositionOutput();
    return sum;
}

int G2Pirella2::WaitForModem()
{
    for (int reading = 1;; ++reading) {
        unsigned char state = 0, error = 0;
        if (ReadCellularStatus(&state, &error) != 1)
            return 1;
        if (state == 4) {
            WaitText(QStringLiteral("Mobile connected"));
            Pause(3000);
            return 0;
        }
        if (state == 254) {
            WaitError(errorText(error));
            return 1;
        }
        WaitText(stateText(state));
        if (reading >= kModemReadings)
            return 1;
        Pause(1000);
    }
}

int G2Pirella2::StartCellular(int mode)
{
    const structProfileG2* p = GetProfile();
    const structGSMG2& gsm = p->Mobile.GSM;
    SetPvtMode(kRtkModes, nullptr);
    Checked check([this](const QString& why) { WaitError(why); });
    const QByteArray pin = check.plain(gsm.PIN, "The PIN");
    if (!check.ok())
        return 1;
    if (!pin.isEmpty() && SendLine("setCellularPIN, " + pin, -1, 1, 1000, secretsOf({pin})) != kAccepted)
        return 1;

    const int use = p->Mobile.Mode;
    if (use == kDialUp) {
        const QByteArray number = check.plain(p->Mobile.DialNumber, "The dial number");
        if (!check.ok())
            return 1;
        int sum = SendLine("setCellularParameters, on, off");
        if (mode == 1)
            sum += SendLine("SetCellularDataCall, on, Calling, " + number + ", auto");
        else if (mode == 2)
            sum += SendLine("SetCellularDataCall, on, Accepting, , auto");
        return sum;
    }

    const QByteArray apn = check.plain(gsm.APN, "The APN");
    const QByteArray user = check.plain(gsm.Username, "The GSM user name");
    const QByteArray password = check.quoted(gsm.Password, "The GSM password");
    if (!check.ok())
        return 1;
    if (SendLine("setCellularParameters, on, on, \"" + apn + "\", \"" + user + "\", \"" + password + "\"", -1, 1, 1000,
                 secretsOf({apn, password})) != kAccepted)
        return 1;
    // A modem error fails the start, but its link settings still go.
    int sum = WaitForModem();

    switch (use) {
    case kTcpClient: {
        const QByteArray host = check.plain(p->Network.IPAddress, "The server address");
        if (!check.ok())
            return 1;
        sum += SendLine(printed("setIPReceiveSettings, IPR1, %d, TCP, %s", int(p->Network.Port), host.constData()));
        break;
    }
    case kTcpServer: {
        m_IpParametersText.clear();
        if (SendLine(printed("setIPServerSettings, IPS1, %d, TCP", int(p->Network.Port))) != kAccepted || sum != 0)
            return 1;
        bool read = false;
        for (int i = 0; i < 6 && !read; ++i) {
            Pause(2000);
            read = SendLine("lstInternalFile, ipparameters") == kAccepted;
        }
        if (!read)
            return 1;
        WaitNotice(G2Text(26707).arg(m_Working.m_Correction.m_NetAddress).arg(m_Working.m_Correction.m_NetPort));
        break;
    }
    case kDnsServer: {
        const structDynamicDNSG2& dns = p->DynamicDNS;
        const QByteArray dnsUser = check.plain(dns.Username, "The dynamic DNS user name");
        const QByteArray dnsHost = check.plain(dns.HostName, "The dynamic DNS host name");
        const QByteArray dnsPassword = check.quoted(dns.Password, "The dynamic DNS password");
        if (!check.ok())
            return 1;
        sum += SendLine("setDynamicDNS, " + DynamicDnsProvider(dns.Provider) + ", " + dnsUser + ", " + dnsPassword +
                            ", " + dnsHost + ", Cell",
                        -1, 1, 1000, secretsOf({dnsPassword}));
        sum += SendLine(printed("setIPServerSettings, IPS1, %d, TCP", int(dns.Port)));
        break;
    }
    case kNtripServer: {
        const QByteArray host = check.plain(p->NTRIP.IPAddress, "The caster address");
        const QByteArray casterUser = check.plain(p->NTRIP.Username, "The caster user name");
        const QByteArray casterPassword = check.quoted(p->NTRIP.Password, "The caster password");
        const QByteArray mount = check.mountpoint(p->NTRIP.CasterMountpoint);
        if (!check.ok())
            return 1;
        sum += SendLine("setNTRIPSettings, NTR1, Server, " + host + ", " + QByteArray::number(p->NTRIP.Port) + ", " +
                            casterUser + ", " + casterPassword + ", " + mount + ", v2",
                        -1, 1, 1000, secretsOf({casterPassword}));
        break;
    }
    default:
        // The NTRIP client is connected once the user has chosen a mountpoint.
        break;
    }
    return sum;
}

int G2Pirella2::StartInternet()
{
    const structProfileG2* p = GetProfile();
    WaitText(G2Text(92740));
    SetPvtMode(kRtkModes, nullptr);
    SendLine("setNMEAOutput, Stream8, none, none, off");
    // The corrections go to this driver's port, held back around each command.
    const int r = pirella::StartControllerInternet(Internet(), *p, 2, p->Correction.Port.Baud, &m_Sourcetable,
                                                   [this](const QString& t) { WaitText(t); });
    return r == 1 ? 0 : 1;
}

int G2Pirella2::StopDataLink()
{
    Internet().Disconnect();
    int sum = 0;
    for (const char* line : {"setDataInOut, COM1, , QBF+NMEA", "setDynamicDNS, off", "setNTRIPSettings, NTR1, off",
                             "SetCellularDataCall, off", "setCellularParameters, off, off"})
        sum += SendLine(line);
    Pause(5000);
    SetPvtMode("StandAlone+DGPS", nullptr);
    pirella::PublishLinkStatus(*this, m_WorkLock, QStringLiteral("Disconnected"));
    m_AlertFlag = 0;
    return sum == 0 ? 1 : 0;
}

int G2Pirella2::ChainRadioPort(int open)
{
    if (open == 1) {
        int sum = 0;
        for (const char* line : {"setDaisyChainMode, all, Raw", "getDataInOut, COM1", "getDataInOut, BT01",
                                 "setDataInOut, COM1, CMD, QBF+NMEA", "setDataInOut, COM1, DC1, DC2",
                                 "setDataInOut, BT01, DC2, DC1"})
            sum += SendLine(line);
        return sum == 0 ? 1 : 0;
    }
    // BT01 back to commands first; the receiver may not echo it.
    SendLine("SSSSSSSSSS", -1, 2, 1000);
    auto restore = [this](DataPort port, const char* name, const char* fallback) {
        const QByteArray& in = m_PortInputModes[port];
        const QByteArray& out = m_PortOutputModes[port];
        QByteArray line = QByteArray("setDataInOut, ") + name + ", ";
        line += !in.isEmpty() && !out.isEmpty() ? in + ", " + out : QByteArray(fallback);
        return SendLine(line.constData());
    };
    int sum = restore(Bt01, "BT01", "CMD, QBF+NMEA");
    sum += restore(Com1, "COM1", "none, none");
    return sum == 0 ? 1 : 0;
}

int G2Pirella2::SetRoverCorrectionInput(int format)
{
    const structProfileG2* p = GetProfile();
    int sum = SendLine("setPVTMode, Rover");
    if (format == -1 || !p)
        return sum == 0 ? 1 : 0;
    const char* input = "auto";
    if (const char* usage = CorrectionUsage(format, &input))
        sum += ForwardLine(usage);
    switch (p->Correction.Mode) {
    case kSerialLink: sum += SendLine(printed("setDataInOut, COM1, %s", input)); break;
    case kModemLink:
        if (p->Mobile.Mode == kDialUp)
            sum += SendLine(printed("setDataInOut, DCL1, %s", input));
        else if (p->Mobile.Mode == kTcpClient)
            sum += SendLine(printed("setDataInOut, IPR1, %s", input));
        break;
    case kInternetLink: sum += SendLine("setDataInOut, BT01, auto"); break;
    default: break;
    }
    return sum == 0 ? 1 : 0;
}

int G2Pirella2::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const double antenna = Config() ? Config()->GetAntennaHeight(2) : 0.0;
    if (SendLine(printed("setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84", latitude, longitude,
                         height + antenna)) != kAccepted ||
        SendLine("setPVTMode, Static, , Geodetic1") != kAccepted)
        return 0;

    QByteArray port;
    switch (p->Correction.Mode) {
    case kSerialLink:
    case kRadioLink: port = "COM1"; break;
    case kModemLink:
        switch (p->Mobile.Mode) {
        case kDialUp: port = "DCL1"; break;
        case kNtripClient:
        case kNtripServer: port = "NTR1"; break;
        case kTcpServer:
        case kDnsServer: port = "IPS1"; break;
        default: break;
        }
        break;
    default: return 0;
    }
    const char* at = port.constData();
    auto lines = [this](std::initializer_list<const char*> all) {
        int sum = 0;
        for (const char* l : all)
            sum += SendLine(l);
        return sum;
    };
    int sum = 0;
    const char* output = nullptr;
    switch (p->Correction.Message) {
    case 1: {
        const int set = p->Correction.MsgRTCM;
        if (const char* messages = Rtcm2Messages(set)) {
            sum += SendRtcm2Settings(set, stationId);
            sum += SendLine(printed("setRTCMv2Output, %s, %s", at, messages));
        }
        output = "RTCMv2";
        break;
    }
    case 2:
        // The receiver takes its RTCM 3 settings only with the streams stopped.
        StopOutput();
        sum += lines({"setRTCMv3Interval, RTCM1003|4, 1", "setRTCMv3Interval, RTCM1011|12, 1",
                      "setRTCMv3Interval, RTCM1005|6, 10", "setRTCMv3Interval, RTCM1033, 10",
                      "setRTCMv3Interval, RTCM1230, 10"});
        sum += SendLine(printed("setRTCMv3Formatting, %d", stationId));
        sum += SendLine(printed("setRTCMv3Output, %s, RTCM1004+RTCM1006+RTCM1012+RTCM1033+RTCM1230", at));
        StartPositionOutput();
        output = "RTCMv3";
        break;
    case 4:
        sum += lines({"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1"});
        sum += SendLine(printed("setCMRv2Formatting, %d", stationId));
        sum += SendLine(printed("setCMRv2Output, %s, CMR0+CMR1+CMR3", at));
        output = "CMRv2";
        break;
    default: return 0;
    }
    if (sum != 0)
        return 0;
    return SendLine(printed("setDataInOut, %s, auto, %s", at, output)) == kAccepted ? 1 : 0;
}

int G2Pirella2::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    StopOutput();
    bool ok = true;
    if (p && p->Correction.Mode == kModemLink) {
        m_Sourcetable.RemoveAll();
        Checked check([this](const QString& why) { WaitError(why); });
        const QByteArray host = check.plain(p->NTRIP.IPAddress, "The caster address");
        ok = false;
        if (check.ok()) {
            const QByteArray line = "lstNTRIPSourceTable, " + host + ", " + QByteArray::number(p->NTRIP.Port);
            for (int i = 0; i < 4 && !ok; ++i) {
                ok = SendLine(line.constData(), m_SourcetableWait) == kAccepted;
                if (!ok && i < 3)
                    Pause(2000);
            }
        }
    } else if (p && p->Correction.Mode == kInternetLink) {
        ok = Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1;
    }
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Pirella2::ConnectNtripViaReceiver(const char* mountpoint, int, int gga)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    bool ok = true;
    if (p->Correction.Mode == kModemLink) {
        Checked check([this](const QString& why) { WaitError(why); });
        const QByteArray host = check.plain(p->NTRIP.IPAddress, "The caster address");
        const QByteArray user = check.plain(p->NTRIP.Username, "The caster user name");
        const QByteArray password = check.quoted(p->NTRIP.Password, "The caster password");
        const QByteArray mount = check.mountpoint(mountpoint);
        ok = check.ok();
        if (ok) {
            int sum = SendLine("setNTRIPSettings, NTR1, Client, " + host + ", " + QByteArray::number(p->NTRIP.Port) +
                                   ", " + user + ", " + password + ", " + mount + ", v2, " + (gga == 1 ? "sec5" : "off"),
                               -1, 1, 1000, secretsOf({password}));
            // The modem's own link status would crowd the block stream here.
            sum += SendLine(printed("setQBFOutput, Stream6, %s, BaseStation+InputLink, Onchange",
                                    PromptPortName().constData()));
            ok = sum == 0;
        }
    } else if (p->Correction.Mode == kInternetLink) {
        G2Internet& net = Internet();
        net.RemoveAllCasters();
        net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint ? mountpoint : "", p->NTRIP.Username,
                      p->NTRIP.Password, gga, 1.0, 1, 3, 1);
        ok = net.Connect(kInternetNtripClient) == 1;
    }
    SetRoverCorrectionInput(p->Correction.Message);
    return ok ? 1 : 0;
}
