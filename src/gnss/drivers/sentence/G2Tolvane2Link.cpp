// The newer Tolvane driver's correction link: a device on a receiver port,
// the internal radio (and its settings for the radio dialog), the internal
// modem, and the controller's internet forwarded to a data port or to the
// receiver's socket behind the Bluetooth network.

#include "gnss/drivers/sentence/G2Tolvane2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"

namespace {

// Turns numbers into Latin-1 bytes that can be joined to the pieces of a sentence. A double is
// written with a dot whatever the system locale, so it adds no comma.
template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

constexpr int kReference = 16;
constexpr int kNone = 1, kDevicePort = 2, kRadio = 4, kModem = 8, kNoSetup = 16, kInternet = 1024;
constexpr int kDialUp = 2, kTcpClient = 4, kNtripClient = 8, kNtripServer = 16;
constexpr std::uint32_t kAntennaSwitchModel = 0x100040;
constexpr int kFieldMax = 99;

const char kRadioIncompatible[] = "Radio settings are incompatible. Please ensure the correct model has been selected.";

bool isPortThreeModel(std::uint32_t m)
{
    return m == 0x100100 || m == 0x100800 || m == 0x101000 || m == 0x80010002 || m == 0x80010008;
}

// Gives the code that the PRT sentence carries for a baud rate: 9600 becomes 6 and 115200 becomes
// 10. A rate not listed, 38400 included, gets 8.
int baudCode(int baud)
{
    switch (baud) {
    case 1200: return 3;
    case 2400: return 4;
    case 4800: return 5;
    case 9600: return 6;
    case 19200: return 7;
    case 57600: return 9;
    case 115200: return 10;
    default: return 8;
    }
}

} // namespace

// Maps the profile's port index to the receiver's port number, which does not run in step with it:
// index 4 gives "13" and index 5 gives "9". An index outside 0 to 7 returns `unchanged`, so
// StartDataLink keeps the port it had.
QByteArray G2Tolvane2::PortCodeOf(int port, int linkMode, std::uint32_t model, const QByteArray& unchanged)
{
    if (port == 1 && linkMode == kModem && isPortThreeModel(model))
        return "3";
    static const char* const codes[] = {"1", "2", "3", "4", "13", "9", "10", "11"};
    return port >= 0 && port <= 7 ? QByteArray(codes[port]) : unchanged;
}

void G2Tolvane2::BeginClosing()
{
    // The flag is set before the event, so a thread woken from Pause already finds it raised.
    m_Closing = true;
    m_ClosingEvent.Set();
}

// Zero and negative times return at once; without that test, -1 would become INFINITE in the cast
// to DWORD.
void G2Tolvane2::Pause(int ms)
{
    // A sleep of the link set-up ends as soon as the driver goes.
    if (ms > 0)
        m_ClosingEvent.Wait(DWORD(ms));
}

// Looks at the flag about once a second for at most `seconds` seconds. The flag must be cleared
// before the request that is expected to raise it, or an old 1 ends the wait at once. The last
// read counts a flag raised during the final pause.
bool G2Tolvane2::waitForFlag(const std::atomic<int>& flag, int seconds)
{
    for (int s = 0; s < seconds && flag.load() != 1 && !Closing(); ++s)
        Pause(1000);
    return flag.load() == 1;
}

// Assigns the port to RS232 corrections (DPM), then sets its line parameters (PRT). Returns 1 only
// if both were accepted, and 0 without sending when there is no profile.
int G2Tolvane2::SetCorrectionPort(int instrumentType, const QByteArray& portCode)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const COMSetting& c = p->Correction.Port;
    const QByteArray dpm = "$PTVQS,DPM," + QByteArray(instrumentType == kReference ? "101" : "102") + ",|RS232," +
                           portCode;
    // The profile and the receiver number parity differently: 1 becomes 2, 2 becomes 1, and other
    // values become 0.
    const int parity = c.Parity == 1 ? 2 : (c.Parity == 2 ? 1 : 0);
    // Port "2" at 38400 baud with 8 data bits, 1 stop bit and zero for parity and flow gives
    // "$PTVQS,PRT,2,8,0,8,1,0". Unexpected data bits, stop bits or flow fall back to 8, 1 and 0.
    const QByteArray prt = "$PTVQS,PRT," + portCode +
                           printed(",%d,%d,%d,%d,%d", baudCode(c.Baud), parity, c.DataBits == 7 ? 7 : 8,
                                   c.StopBits == 2 ? 2 : 1, c.Flow == 2 ? 2 : 0);
    // Two variables, so that PRT goes out even when DPM was refused; a direct && between the calls
    // would skip it.
    const bool first = accepted(dpm);
    const bool second = accepted(prt);
    return first && second ? 1 : 0;
}

// Everything of the modem set-up that goes into a sentence from the profile
// is checked before the first sentence: a comma or a line break would split
// one and send the rest as a command of its own.
bool G2Tolvane2::linkModemValuesSafe()
{
    const structProfileG2* p = GetProfile();
    const structGSMG2& g = p->Mobile.GSM;
    const QString login = QStringLiteral("A user name or password");
    // The first bad value ends the checks. The PIN and PUK are checked in every mobile mode, the
    // other values only in the modes that send them. The profile is not tested for null here
    // because StartDataLink has done so.
    bool ok = SafeField(QByteArray(g.PIN), kFieldMax, QStringLiteral("The PIN")) &&
              SafeField(QByteArray(g.PUK), kFieldMax, QStringLiteral("The PUK"));
    const int mobile = p->Mobile.Mode;
    if (ok && mobile == kDialUp)
        ok = SafeField(QByteArray(p->Mobile.DialNumber), kFieldMax, QStringLiteral("The dial number"));
    if (ok && (mobile == kTcpClient || mobile == kNtripClient || mobile == kNtripServer))
        ok = SafeField(QByteArray(g.APN), kFieldMax, QStringLiteral("The APN")) &&
             SafeField(QByteArray(g.Username), kFieldMax, login) && SafeField(QByteArray(g.Password), kFieldMax, login);
    if (ok && mobile == kNtripClient)
        ok = SafeField(QByteArray(p->NTRIP.Username), kFieldMax, login) &&
             SafeField(QByteArray(p->NTRIP.Password), kFieldMax, login);
    if (ok && mobile == kNtripServer) {
        ok = SafeField(QByteArray(p->NTRIP.Password), kFieldMax, login);
        if (ok && !G2IsSafeMountpointName(QByteArray(p->NTRIP.CasterMountpoint))) {
            WaitError(G2Text(92640).arg(QStringLiteral("The mountpoint name")));
            ok = false;
        }
    }
    return ok;
}

// `type` 1 sets the receiver up to take corrections, 2 to send them from the given position, and 3
// and 4 serve the radio dialog. Failures are collected in `ok` instead of returning, because the
// position output and the inactivity check, both switched off at the top, must come back on every
// path.
int G2Tolvane2::StartDataLink(int type, HWND, double latitude, double longitude, double height, int id)
{
    Port().InactivityCheck = 0;
    StopOutput();
    const structProfileG2* p = GetProfile();
    bool ok = p != nullptr;
    if (p && p->Correction.Mode != kNone) {
        const int mode = p->Correction.Mode;
        if (mode == kModem && !linkModemValuesSafe()) {
            ok = false;
        } else {
            m_PortId = PortCodeOf(p->Correction.Port.Port, mode, Model(), m_PortId);
            // Cleared before the modem set-up, since linkModemNetwork waits for these to become 1
            // and a value left from an earlier link would end the wait too soon.
            m_ModemInitialised = 0;
            m_InternetConnected = 0;
            // The old link is taken down first, with RTM, CTL and NET sentences that StopDataLink
            // also uses. Their results are ignored, so a refusal does not stop the new link.
            accepted("$PTVQQ,RTM,0,0,896");
            accepted("$PTVQS,CTL,128,0");
            switchRtkInputsOff();
            accepted("$PTVQS,NET,100," + m_PortId + ",0,0", -1, 3);
            switch (mode) {
            case kDevicePort:
                if (SetCorrectionPort(instrumentType(), m_PortId) != 1) {
                    ok = false;
                } else if (type == 1) {
                    WaitText(G2Text(15150));
                    ok = SetRoverCorrectionInput(1) == 1;
                } else if (type == 2) {
                    WaitText(G2Text(15150));
                    ok = StartBaseOutput(latitude, longitude, height, id) == 1;
                }
                break;
            case kRadio:
                ok = linkRadio(type, latitude, longitude, height, id);
                break;
            case kModem:
                ok = linkModem(type, latitude, longitude, height, id);
                break;
            case kNoSetup:
                WaitText(G2Text(15150));
                ok = SetRoverCorrectionInput(1) == 1;
                break;
            case kInternet:
                ok = linkInternet(type);
                break;
            default:
                break;
            }
        }
    }
    StartPositionOutput();
    // Only a link that came up counts as running: the logging stop and the
    // link alarms go by it.
    m_AlertFlag = ok ? 1 : 0;
    Port().InactivityCheck = 1;
    return ok ? 1 : 0;
}

// Types 1 and 2 assign the radio to the port and start corrections. Type 3 queries the radio's
// settings and type 4 sends the ones chosen in m_RadioConfig; in these two a refused step does not
// return early, so the user gets a single notice at the end.
bool G2Tolvane2::linkRadio(int type, double latitude, double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    G2DataRadioConfig& rc = m_RadioConfig;
    const bool dialog = type == 3 || type == 4;
    // A negative index means that nothing is selected, and the first device is taken instead. With
    // no device the link fails, with a notice only for the dialog.
    int index = rc.GetSelectedDeviceIndex();
    if (index < 0 && rc.GetDeviceCount() > 0)
        index = 0;
    const G2DataRadioDeviceConfig* device = index >= 0 ? rc.GetDevice(index) : nullptr;
    if (!device) {
        if (dialog)
            WaitNotice(QString::fromLatin1(kRadioIncompatible));
        return false;
    }
    // Copied now because the type 3 branch calls rc.Reset(); `device` is not used after this line.
    const QByteArray name = device->m_Name.toLatin1();
    const QByteArray deviceMode = instrumentType() == kReference ? "101" : "102";
    Pause(3000);
    const bool dpm = accepted("$PTVQS,DPM," + deviceMode + "," + name + "," + m_PortId);
    Pause(3000);
    if (type == 1 || type == 2) {
        if (!dpm)
            return false;
        WaitText(G2Text(15150));
        return type == 1 ? SetRoverCorrectionInput(1) == 1 : StartBaseOutput(latitude, longitude, height, id) == 1;
    }
    if (!dialog)
        return true;
    const bool antennaSwitch = Config() && Config()->RadioAntennaSwitch.load() == 1 &&
                               Model() == kAntennaSwitchModel && p->Correction.Port.Port == 2;
    bool ok = dpm;
    if (type == 3) {
        rc.Reset();
        if (dpm) {
            WaitText(G2Text(15143));
            const bool rtk = accepted("$PTVQS,RTK,1,1," + m_PortId + ",9,65535,,0,0,0,1,0", 12);
            accepted("$PTVQQ,CFG,0,200,32768," + m_PortId, 10, 3);
            const bool dct = accepted("$PTVQQ,DCT,0,200," + m_PortId, 10, 3);
            // A half answered reading is discarded whole. RTK and DCT decide success here; the
            // result of the CFG query is not counted.
            if (!rtk || !dct)
                rc.Reset();
            ok = rtk && dct;
            // accepted() stands left of && here and in the steps below, so the sentence is sent
            // even when an earlier one failed.
            if (antennaSwitch)
                ok = accepted("$PTVQQ,CTL,0,200,512") && ok;
        }
    } else if (dpm) {
        WaitText(G2Text(15144));
        ok = accepted("$PTVQS,RTK,1,1," + m_PortId + ",9,65535,,0,0,0,1,0", 12);
        const int channels = rc.GetChannelCount();
        if (channels > 0 && rc.GetProtocolCount() > 0) {
            QByteArray list = printed(",%d", channels);
            for (int i = 0; i < channels; ++i) {
                const G2DataRadioChannelConfig* ch = rc.GetChannel(i);
                // Hertz to megahertz: 438125000 becomes 438.125. The same value fills both
                // frequency fields of the entry, and each channel gets the one selected bandwidth
                // and power.
                const double mhz = ch->m_Frequency * 0.000001;
                list += printed(",%d,%.3f,%.3f,%d,%d", ch->m_Number, mhz, mhz, rc.GetSelectedBandwidth(),
                                rc.GetSelectedPower());
            }
            ok = accepted(printed("$PTVQS,CFG,32768,%d,%d,%d,%d", m_RadioTypeCode.load(), m_RadioTypeValue.load(),
                                  rc.GetSelectedProtocol(), rc.m_Pairs9[0][0]) +
                              list,
                          12) &&
                 ok;
        }
        const int channel = rc.GetSelectedChannel();
        if (channel >= 0)
            ok = accepted("$PTVQS,DCT," + m_PortId + "," + name + printed(",1,%d", channel), 10, 3) && ok;
        if (antennaSwitch)
            ok = accepted(printed("$PTVQS,CTL,512,%d", rc.m_Pairs9[1][0])) && ok;
    }
    // A radio that does not answer as the chosen model is the user's to
    // know about; the dialog shows what it could read.
    if (!ok)
        WaitNotice(QString::fromLatin1(kRadioIncompatible));
    return ok;
}

// Picks the first modem marked as selected, or else the first in the list, and hands over to the
// network or the dial-up set-up. An empty list fails; other mobile modes succeed without further
// sentences.
bool G2Tolvane2::linkModem(int type, double latitude, double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    WaitText(G2Text(15160));
    const std::vector<G2DataMobileDeviceConfig> devices = m_MobileConfig.Devices();
    const G2DataMobileDeviceConfig* device = nullptr;
    for (const G2DataMobileDeviceConfig& d : devices)
        if (!device && d.m_Selected == 1)
            device = &d;
    if (!device && !devices.empty())
        device = &devices.front();
    if (!device)
        return false;
    const QByteArray name = device->m_Name.toLatin1();
    const QByteArray deviceType = QByteArray::number(device->m_Int1);
    const bool sim = device->m_Ints[2] == 1;
    const std::uint32_t model = Model();
    const bool reference = instrumentType() == kReference;
    // Used in the DPM sentence of linkModemNetwork; dial-up has its own fixed 101 and 102. A rover
    // of model 0x100800 gets 112, a reference of that model 101.
    int deviceMode = 112;
    if (model == 0x100100 || model == 0x80010002 || model == 0x80010008)
        deviceMode = reference ? 101 : 102;
    else if (model == 0x100800 || model == 0x101000)
        deviceMode = reference ? 101 : 112;
    if (Config() && Config()->ModemAntennaSwitch.load() == 1 && model == kAntennaSwitchModel &&
        p->Correction.Port.Port == 2 && !accepted(printed("$PTVQS,CTL,512,%d", p->Mobile.AntennaExt)))
        return false;
    switch (p->Mobile.Mode) {
    case kTcpClient:
    case kNtripClient:
    case kNtripServer:
        return linkModemNetwork(p->Mobile.Mode, name, deviceMode, sim, latitude, longitude, height, id);
    case kDialUp:
        return linkModemDialUp(type, name, deviceType, latitude, longitude, height, id);
    default:
        return true;
    }
}

// The order is fixed: assign the modem to the port, log in, give the SIM data, wait for the modem
// and then for the internet, and only then configure the correction stream on port 100. A refused
// step returns at once, except CTL,1024, whose result is ignored.
bool G2Tolvane2::linkModemNetwork(int mobileMode, const QByteArray& device, int deviceMode, bool sim,
                                  double latitude, double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    const structGSMG2& g = p->Mobile.GSM;
    const QByteArray user(g.Username), password(g.Password), pin(g.PIN), puk(g.PUK), apn(g.APN);
    const int settle = mobileMode == kNtripClient ? 6000 : 3000;
    if (mobileMode == kNtripClient)
        m_Sourcetable.RemoveAll();
    Pause(settle);
    if (!accepted("$PTVQS,DPM," + QByteArray::number(deviceMode) + "," + device + "," + m_PortId, -1, 3))
        return false;
    if (sim)
        accepted("$PTVQS,CTL,1024," + device + (g.UMTS == 1 ? ",1" : ",0"));
    Pause(settle);
    if (!accepted("$PTVQS,NET,100," + m_PortId + ",1,0," + user + "," + password, 45, 2, secretsOf({user, password})))
        return false;
    if (sim && !accepted("$PTVQS,NET,101," + device + ",1,0," + pin + "," + puk + "," + apn + ",0,0", -1, 3,
                         secretsOf({pin, puk})))
        return false;
    auto lost = [this] {
        ReportReceiverMessage();
        return false;
    };
    // Both flags are raised outside this method. The modem gets up to 40 seconds, then the
    // internet up to 120 for an NTRIP client and 40 otherwise; closing the driver cuts either wait
    // short.
    if (!waitForFlag(m_ModemInitialised, 40))
        return lost();
    WaitText(G2Text(15600));
    if (!waitForFlag(m_InternetConnected, mobileMode == kNtripClient ? 120 : 40))
        return lost();
    const QByteArray ntripUser(p->NTRIP.Username), ntripPassword(p->NTRIP.Password);
    const QByteArray mountpoint(p->NTRIP.CasterMountpoint);
    switch (mobileMode) {
    case kTcpClient:
        if (!accepted("$PTVQS,NET,102,100,0,0"))
            return false;
        if (!accepted("$PTVQS,PRT,100,2,0," + QByteArray(p->Network.IPAddress) + printed(",%d,0", p->Network.Port),
                      -1, 3))
            return false;
        WaitText(G2Text(15600));
        if (SetRoverCorrectionInput(1) != 1)
            return false;
        return accepted("$PTVQS,CTL,128,1", 40, 3);
    case kNtripClient:
        // The placeholder mountpoint opens the session; the stream's own is
        // chosen later from the source table.
        if (!accepted("$PTVQS,NET,102,100,2,0,MP," + ntripPassword + "," + ntripUser, -1, 3,
                      secretsOf({ntripUser, ntripPassword})))
            return false;
        if (!accepted("$PTVQS,PRT,100,2,0," + QByteArray(p->NTRIP.IPAddress) + printed(",%d,0", p->NTRIP.Port), -1,
                      3))
            return false;
        return SetRoverCorrectionInput(1) == 1;
    default:
        if (!accepted("$PTVQS,NET,102,100,1,0," + mountpoint + "," + ntripPassword, -1, 3,
                      secretsOf({ntripPassword})))
            return false;
        if (!accepted("$PTVQS,PRT,100,2,0," + QByteArray(p->NTRIP.IPAddress) + printed(",%d,1", p->NTRIP.Port), -1,
                      3))
            return false;
        // Base output belongs on network port 100, configured just above, and not on the modem's
        // own port, so m_PortId changes before StartBaseOutput runs.
        m_PortId = "100";
        return StartBaseOutput(latitude, longitude, height, id) == 1;
    }
}

// Type 2 leaves the dial number empty, starts base output and returns. Other types set the rover
// input, dial the number and wait for the connection.
bool G2Tolvane2::linkModemDialUp(int type, const QByteArray& device, const QByteArray& deviceType, double latitude,
                                 double longitude, double height, int id)
{
    const structProfileG2* p = GetProfile();
    const structGSMG2& g = p->Mobile.GSM;
    const QByteArray pin(g.PIN), puk(g.PUK);
    const int protocol = g.Protocol == 1 || g.Protocol == 2 ? g.Protocol : 0;
    // The receiver's code does not run in step with the profile's data rate: 7 gives 3, but 8
    // gives 5. An unlisted value gives 0.
    int rate = 0;
    switch (g.DataRate) {
    case 5: rate = 1; break;
    case 6: rate = 2; break;
    case 7: rate = 3; break;
    case 8: rate = 5; break;
    case 9: rate = 7; break;
    case 10: rate = 8; break;
    case 11: rate = 9; break;
    default: break;
    }
    const int element = g.Element == 1 ? 1 : 0;
    // Kept in a variable so that CTL still goes out before a refused query ends the set-up.
    const bool dcf = accepted("$PTVQQ,DCF,0,200," + device);
    accepted("$PTVQS,CTL,1024," + device + (g.UMTS == 1 ? ",1" : ",0"));
    if (!dcf)
        return false;
    // Reply field 10 is not sent back: the receiver takes field 7 there.
    const int* d = m_DialSettings;
    const QByteArray dial = "$PTVQS,DCF,1," + device + "," + deviceType +
                            printed(",%d,%d,%d,%d,%d,%d,", d[1], d[2], d[3], d[4], d[2], d[6]) + pin + "," + puk;
    const QList<QByteArray> secrets = secretsOf({pin, puk});
    // Protocol 1, data rate 8 and element 1 give "1,0,5,1,0".
    const QByteArray codes = printed("%d,0,%d,%d,0", protocol, rate, element);
    Pause(3000);
    if (type == 2) {
        if (!accepted("$PTVQS,DPM,101," + device + "," + m_PortId, -1, 3))
            return false;
        Pause(3000);
        if (!accepted(dial, -1, 3, secrets))
            return false;
        if (!accepted("$PTVQS,DCT," + m_PortId + "," + device + "," + deviceType + ",," + codes, 30))
            return false;
        return StartBaseOutput(latitude, longitude, height, id) == 1;
    }
    if (!accepted("$PTVQS,DPM,102," + device + "," + m_PortId, -1, 3))
        return false;
    Pause(3000);
    if (!accepted(dial, -1, 3, secrets))
        return false;
    if (SetRoverCorrectionInput(1) != 1)
        return false;
    if (!accepted("$PTVQS,DCT," + m_PortId + "," + device + "," + deviceType + "," + QByteArray(p->Mobile.DialNumber) +
                      "," + codes,
                  30))
        return false;
    Pause(20000);
    WaitText(G2Text(15601));
    // Cleared right before CNT, so only a connection reported from now on satisfies the wait
    // below.
    m_ConnectionEstablished = 0;
    if (!accepted("$PTVQS,CNT,1," + m_PortId + ",1", 40))
        return false;
    return waitForFlag(m_ConnectionEstablished, 30);
}

// With a data port, corrections are forwarded to that port; without one, or with receiver link
// mode 2, they go through a socket to the receiver's port 100. After that, internet mode 4
// connects at once, mode 8 only fetches the source table, and other modes are done.
bool G2Tolvane2::linkInternet(int)
{
    const structProfileG2* p = GetProfile();
    G2Internet& net = Internet();
    const bool pan = p->Internet.DataPort <= 0 || (Config() && Config()->ReceiverLinkMode.load() == 2);
    m_SocketPath = 0;
    if (!pan) {
        if (SetCorrectionPort(instrumentType(), m_PortId) != 1)
            return false;
        net.SetForwardPort(p->Internet.DataPort, p->Correction.Port.Baud, 8, 1, 0);
        net.ForwardMode = 1;
    } else {
        m_PortId = "100";
        WaitText(G2Text(15603));
        const ReceiverSocket s = ReceiverSocketSetting();
        if (!accepted("$PTVQS,PRT," + m_PortId + printed(",1,0,%d,1,0", s.port)) ||
            !accepted("$PTVQS,NET,102," + m_PortId + ",0,0") ||
            !accepted("$PTVQS,RTK,1,1," + m_PortId + ",12,65535,,0,0,0,1,0"))
            return false;
        if (CGPSSerial::OnboardLinks()) {
            // An instrument-mounted controller reaches the receiver's port
            // directly: there is no group network to set up or to conflict.
            // The test goes where the data will.
            if (Port().ProbeReceiverLink(p->Port.GetBluetoothAddress(), s.host, s.port) != 1) {
                WaitError(G2Text(15617));
                return false;
            }
        } else {
            G2Internet::EnsureNetwork();
            if (Port().ConfigurePanAdapter() != 1) {
                WaitError(G2Text(15861));
                return false;
            }
            if (Port().IsNetworkConnected(1) == 1) {
                WaitError(G2Text(15863));
                return false;
            }
            if (Port().ConnectPan(p->Port.GetBluetoothAddress()) != 1) {
                WaitError(G2Text(15862));
                return false;
            }
        }
        net.Driver = this;
        net.ForwardMode = 4;
    }
    if (p->Internet.Mode == 4) {
        WaitText(G2Text(15599));
        net.SetNetworkClient(p->Network.IPAddress, p->Network.Port, p->Network.Username, p->Network.Password,
                             p->Network.NMEA);
        bool ok = true;
        if (pan) {
            const ReceiverSocket s = ReceiverSocketSetting();
            // A socket left from before is closed first, and m_SocketPath is raised only once the
            // new one has connected.
            Port().CloseAuxSocket();
            ok = Port().ConnectAuxSocket(s.host, s.port, s.localPort) == 1;
            if (ok)
                m_SocketPath = 1;
        }
        // The connection and the rover input are both tried even if the socket failed, because the
        // calls stand left of &&; the failure still shows in the result.
        ok = net.Connect(4) == 1 && ok;
        return SetRoverCorrectionInput(1) == 1 && ok;
    }
    if (p->Internet.Mode == 8) {
        WaitText(G2Text(15599));
        return net.GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &m_Sourcetable) == 1;
    }
    return true;
}

// Takes down whichever link was running without asking which. Refused sentences are ignored and
// the result is 1 in every case, so one refusal does not leave the remaining steps undone.
int G2Tolvane2::StopDataLink()
{
    const structProfileG2* p = GetProfile();
    accepted("$PTVQQ,RTM,0,0,896");
    accepted("$PTVQS,CTL,128,0");
    for (const char* s : {"$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101", "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,0",
                          "$PTVQS,RTK,2,0,1", "$PTVQS,RTK,2,0,2", "$PTVQS,RTK,2,0,3"})
        accepted(s);
    accepted("$PTVQS,NET,100," + m_PortId + ",0,0", -1, 3);
    // In these modes SetCorrectionPort may have changed a port. A missing profile skips the step.
    if (p && (p->Correction.Mode == kDevicePort || (p->Correction.Mode == kInternet && p->Internet.DataPort > 0))) {
        // Port 1 back to a plain data port at 115200 baud.
        accepted("$PTVQS,PRT,1,10,0,8,1,0");
        accepted("$PTVQS,DPM,106,RS232,1");
    }
    m_AlertFlag = 0;
    // The internet source is stopped before the socket it feeds is closed, and m_SocketPath drops
    // in between.
    Internet().Disconnect();
    m_SocketPath = 0;
    Port().CloseAuxSocket();
    return 1;
}
