// The Pirella driver's correction link: the port behind it (serial device,
// radio modem, internal UHF for an outside radio program, the controller's
// internet link), the device power and GPIO lines, the rover's correction
// input and the reference station's output.

#include "gnss/drivers/sentence/G2Pirella.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

constexpr int kSerialLink = 2, kRadioLink = 4, kModemLink = 8, kInternetLink = 1024, kInternalUhf = 4096;
constexpr int kRover = 4, kReference = 16;
constexpr int kRadioA = 2, kRadioA2 = 0x2000000, kRadioB = 2048, kRadioB2 = 0x4000000;
constexpr const char* kRtkModes = "RTKFloat+RTKFixed";

bool carriesCorrections(const QByteArray& modes)
{
    return modes.contains("CMR") || modes.contains("RTCM");
}

// The modem's models: the "at*e2" ones must not have hardware flow
// control on the radio port, the "at+mip" ones want it.
bool flowOnRadioPort(std::uint32_t m, int* flow)
{
    const int set = G2Pirella::ModemCommandSet(m);
    if (set == 0)
        return false;
    *flow = set == 1 ? 0 : 2;
    return true;
}

} // namespace

QByteArray G2Pirella::BaudText(int baud)
{
    static const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};
    for (int r : rates)
        if (r == baud)
            return "baud" + QByteArray::number(baud);
    return {};
}

int G2Pirella::SetGpioLines(int pattern)
{
    static const bool high[4][3] = {{true, false, false}, {false, true, true}, {true, true, true}, {false, false, true}};
    if (pattern < 0 || pattern > 3)
        return 1;
    int sum = 0;
    for (int line = 0; line < 3; ++line)
        sum += SendLine(printed("setGPIOFunctionality, GP%d, Output, none, %s", line + 1,
                                high[pattern][line] ? "LevelHigh" : "LevelLow"));
    return sum == 0 ? 1 : 0;
}

int G2Pirella::SwitchDevicePower(int on)
{
    return WithControllerPort([&] {
        // The controller ignores a switch that follows the last one too soon.
        if (m_PowerSwitched) {
            const std::uint32_t since = Tick() - m_LastPowerSwitchTime;
            if (since < 20000)
                Pause(int(20000 - since));
        }
        const ReplyVerdict r = SendDeviceCommand(on == 1 ? "#PSPO,1\n" : "#PSPO,0\n");
        m_LastPowerSwitchTime = Tick();
        m_PowerSwitched = true;
        return r == kAccepted ? 1 : 0;
    });
}

int G2Pirella::StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId)
{
    m_AlertFlag = 0;
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // A value that would break out of its AT argument sends nothing at all.
    if (p->Correction.Mode == kModemLink && !ModemValuesSendable(*p, p->Mobile.Mode))
        return 0;
    Port().InactivityCheck = 0;
    StopOutput();
    m_CorrectionPortInput = "none";
    const int nmea = SendLine("setNMEAOutput, Stream8, none, none, off");

    const int type = p->Correction.Mode;
    COMSetting& port = p->Correction.Port;
    bool fixed = false;
    if (type == kInternalUhf) {
        port.Port = 2;
        port.Baud = 115200;
        port.Flow = 2;
        fixed = true;
    } else if ((type == kRadioLink || type == kModemLink) && port.Port == 2) {
        port.Baud = 115200;
        int flow = 0;
        if (flowOnRadioPort(Model(), &flow))
            port.Flow = flow;
        fixed = true;
    }
    if (fixed && driverServices().saveSettings)
        driverServices().saveSettings();
    m_CorrectionPortName = port.Port == 0 ? "COM3" : "COM2";

    int verdict = nmea;
    if (type == kSerialLink || type == kRadioLink || type == kModemLink || type == kInternetLink ||
        type == kInternalUhf)
        verdict = SendLine(printed("setCOMSettings, %s, %s, bits8, No, bit1, %s", m_CorrectionPortName.constData(),
                                   BaudText(port.Baud).constData(), port.Flow == 2 ? "RTS|CTS" : "none"));
    bool ok = verdict == kAccepted;

    if (ok) {
        switch (type) {
        case kSerialLink:
            SwitchDevicePower(0);
            SetGpioLines(2);
            SetPvtMode(kRtkModes, nullptr);
            break;
        case kRadioLink: {
            SwitchDevicePower(0);
            const int radio = p->Radio.Model;
            const bool known = radio == kRadioA || radio == kRadioA2 || radio == kRadioB || radio == kRadioB2;
            if (radio == kRadioA || radio == kRadioA2)
                SetGpioLines(2);
            else if ((radio == kRadioB || radio == kRadioB2) && port.Port == 1)
                SetGpioLines(2);
            else if ((radio == kRadioB || radio == kRadioB2) && port.Port == 2)
                SetGpioLines(0);
            if (known && (mode == 3 || mode == 4)) {
                WaitText(G2Text(mode == 3 ? 15143 : 15144));
                int r = 0;
                if (ChainModemPort(1) == 1)
                    r = mode == 3 ? QueryRadioModem(radio) : ApplyRadioModemSettings(radio);
                // This radio's powers cannot be set from a rover.
                if (mode == 3 && radio == kRadioB2 && InstrumentType() == kRover)
                    m_RadioConfig.RemoveAllPowers();
                ChainModemPort(0);
                ok = r == 1;
            }
            SetPvtMode(kRtkModes, nullptr);
            break;
        }
        case kModemLink:
            ok = StartModemLink(mode);
            break;
        case kInternetLink: {
            WaitText(G2Text(92740));
            SwitchDevicePower(0);
            SetGpioLines(2);
            SetPvtMode(kRtkModes, nullptr);
            SendLine("setNMEAOutput, Stream8, none, none, off");
            ok = pirella::StartControllerInternet(Internet(), *p, 1, port.Baud, &m_Sourcetable,
                                                  [this](const QString& t) { WaitText(t); })
                 == 1;
            break;
        }
        case kInternalUhf:
            WaitText(G2Text(92860));
            SetGpioLines(0);
            // Left open: the outside radio program talks to the radio through it.
            ok = ChainModemPort(1) == 1;
            if (ok)
                WaitNotice(G2Text(92861));
            break;
        default:
            break;
        }
    }
    if (ok && type != kInternalUhf) {
        if (mode == 1) {
            WaitText(G2Text(15150));
            ok = SetRoverCorrectionInput(p->Correction.Message) == 1;
        } else if (mode == 2) {
            WaitText(G2Text(15150));
            ok = StartBaseOutput(latitude, longitude, height, stationId) == 1;
        }
    }
    if (type != kInternalUhf)
        StartPositionOutput();
    Port().InactivityCheck = 1;
    m_AlertFlag = ok ? 1 : 0;
    return ok ? 1 : 0;
}

int G2Pirella::SetRoverCorrectionInput(int message)
{
    int sum = SendLines({"setPVTMode, Rover", "getDataInOut, COM2", "getDataInOut, COM3"});
    // A former base's correction output would still take the port.
    if (carriesCorrections(m_PortOutputModes[Com2]))
        sum += SendLine("setDataInOut, COM2, , QBF+NMEA");
    if (carriesCorrections(m_PortOutputModes[Com3]))
        sum += SendLine("setDataInOut, COM3, , QBF+NMEA");
    if (message == -1 || m_CorrectionPortName.isEmpty())
        return sum == 0 ? 1 : 0;
    const char* input = "none";
    switch (message) {
    case 2048:
        sum += SendLines({"setRTCMv2Usage, all", "setRTCMv3Usage, all", "setCMRv2Usage, all"});
        input = "auto";
        break;
    default:
        if (const char* usage = CorrectionUsage(message, &input))
            sum += SendLine(usage);
        break;
    }
    sum += SendLine(printed("setDataInOut, %s, %s, QBF+NMEA", m_CorrectionPortName.constData(), input), 200);
    return sum == 0 ? 1 : 0;
}

int G2Pirella::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    CGPSConfig* config = Config();
    if (!p)
        return 0;
    // With the firmware's antenna model the receiver reduces to the ARP itself.
    const double antenna = config ? config->GetAntennaHeight(m_AntennaModelApplied == 1 ? 2 : 1) : 0.0;
    int sum = SendLine(printed("setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84", latitude, longitude,
                               height + antenna));
    sum += SendLine("setPVTMode, Static, , Geodetic1");
    const char* port = m_CorrectionPortName.constData();
    const char* input = m_CorrectionPortInput.constData();
    switch (p->Correction.Message) {
    case 1: {
        const int set = p->Correction.MsgRTCM;
        const char* output = Rtcm2Messages(set);
        if (!output)
            break;
        sum += SendRtcm2Settings(set, stationId);
        sum += SendLine(printed("setDataInOut, %s, %s, RTCMv2", port, input));
        sum += SendLine(printed("setRTCMv2Output, %s, %s", port, output));
        break;
    }
    case 2: {
        const bool beidou = (m_ReceiverCapabilities & G2SysBeidou) != 0;
        sum += SendLines({"setRTCMv3Interval, RTCM1001|2, 1", "setRTCMv3Interval, RTCM1003|4, 1",
                          "setRTCMv3Interval, RTCM1005|6, 15", "setRTCMv3Interval, RTCM1007|8, 15",
                          "setRTCMv3Interval, RTCM1009|10, 1", "setRTCMv3Interval, RTCM1011|12, 1",
                          "setRTCMv3Interval, RTCM1013, 60", "setRTCMv3Interval, RTCM1033, 15"});
        if (beidou)
            sum += SendLine("setRTCMv3Interval, msm4, 1");
        sum += SendLine(printed("setRTCMv3Formatting, %d", stationId));
        sum += SendLine(printed("setDataInOut, %s, %s, RTCMv3", port, input));
        sum += SendLine(printed("setRTCMv3Output, %s, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033%s", port,
                                beidou ? "+RTCM1124" : ""));
        break;
    }
    case 4:
        sum += SendLines({"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1"});
        sum += SendLine(printed("setCMRv2Formatting, %d", stationId));
        sum += SendLine(printed("setDataInOut, %s, %s, CMRv2", port, input));
        sum += SendLine(printed("setCMRv2Output, %s, CMR0+CMR1+CMR3", port));
        break;
    default:
        break;
    }
    // A base that did not take its position or output sends nothing useful.
    return sum == 0 ? 1 : 0;
}

int G2Pirella::GetBasePosition(double* latitude, double* longitude, double* height)
{
    if (SendLine("getDataInOut, COM2") != kAccepted || SendLine("getDataInOut, COM3") != kAccepted)
        return 0;
    if (!carriesCorrections(m_PortOutputModes[Com2]) && !carriesCorrections(m_PortOutputModes[Com3]))
        return 0;
    if (SendLine("getStaticPosGeodetic, Geodetic1") != kAccepted)
        return 0;
    if (latitude)
        *latitude = m_StaticPosition.m_Lat;
    if (longitude)
        *longitude = m_StaticPosition.m_Lon;
    if (height)
        *height = m_StaticPosition.m_Height;
    return 1;
}

unsigned G2Pirella::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    const int type = p ? p->Correction.Mode : 0;
    if (InstrumentType() != kReference)
        return type == kModemLink ? 119u : 103u;
    return type == kModemLink && p && p->Mobile.Mode == 128 ? 0x20010u : 0u;
}

int G2Pirella::StopDataLink()
{
    const structProfileG2* p = GetProfile();
    if (p && p->Correction.Mode == kModemLink && m_AlertFlag.load() == 1)
        StopModem();
    StopOutput();
    Internet().Disconnect();
    SetPvtMode("StandAlone+DGPS", nullptr);
    pirella::PublishLinkStatus(*this, m_WorkLock, QStringLiteral("Disconnected"));
    StartPositionOutput();
    m_AlertFlag = 0;
    return 1;
}
