// The operations of the OEM4/5 driver: the session, the configuration
// sequence, the output stop depth and the rover, base and L-band set-ups.
#include "gnss/drivers/binarylog/G2Novatel5.h"

#include <QByteArray>

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"

namespace {

constexpr std::uint32_t kModuleBoard = 0x00020001u;   // board behind a caret-frame module
constexpr std::uint32_t kDollarModule = 0x00030010u;  // dollar-frame module with work mode
constexpr std::uint32_t kWakeText = 0x00800010u;      // answers only after "NOVATEL"
constexpr std::uint32_t kLBandSources = 0x00800008u;  // rover sources by the L-band bits

// Values of the instrument type: CheckWorkMode compares them with the receiver's work mode, and
// GetLinkInfoFields returns 0 for a reference.
constexpr int kRover = 4;
constexpr int kReference = 16;

// The service hook may be unset; the instrument then counts as a rover, so CheckWorkMode expects
// "ROVER".
int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : kRover;
}

// The pattern must hold exactly one %s and no other conversion, since the port name is the only
// argument. "log %s cmrobs ontime 1.0" with "com2" gives "log com2 cmrobs ontime 1.0".
QByteArray format(const char* pattern, const char* port)
{
    return QString::asprintf(pattern, port).toLatin1();
}

} // namespace

G2Novatel5::G2Novatel5(CGPSConfig* config) : G2Base(config) {}

G2Novatel5::~G2Novatel5()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

// The selected profile wins over m_ModelId, which counts only while there is no profile. Methods
// that branch on the model more than once take it into a local first, so that one sequence keeps
// to one model.
std::uint32_t G2Novatel5::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

// 0.0 without a configuration. The seed and base positions add this to their height before they
// are sent.
double G2Novatel5::antennaHeight()
{
    return Config() ? Config()->GetAntennaHeight(1) : 0.0;
}

// The one way out for text commands, so callers need not know whether the board sits behind a
// module. In the module case wait, tries and delayMs have no effect, and the frame's result is
// turned into a verdict: 1 becomes kAccepted, anything else kRefused.
ReplyVerdict G2Novatel5::SendCommandLine(const char* command, int wait, int tries, int delayMs)
{
    if (!command)
        return kNoReply;
    if (Model() == kModuleBoard) {
        // The line end counts towards the limit below: a command of 253 characters makes 255 bytes
        // and still goes, one of 254 is refused unsent.
        QByteArray line(command);
        line += "\r\n";
        // The module takes at most 255 bytes; a longer command cannot go.
        if (line.size() > 255)
            return kRefused;
        return SendCaretFrame(11, line.constData(), int(line.size()), -1, nullptr, nullptr) == 1 ? kAccepted : kRefused;
    }
    return G2Base::SendCommandLine(command, 0, wait, tries, delayMs);
}

// Returns the verdict as a number, 0 for accepted, so that callers can add up several commands and
// test the sum for 0.
int G2Novatel5::linkCommand(const char* pattern)
{
    return sendText(format(pattern, m_LinkPort));
}

// ------------------------------------------------------------------ session

int G2Novatel5::OpenSession()
{
    // The frame mode comes before the first command, because the replies to the steps below
    // already arrive in this framing.
    Port().SetFrameMode(Framing::NovatelBinary, 0);
    const std::uint32_t model = Model();
    if (model == kWakeText)
        SendCommand("NOVATEL", 7, 0, 1, 1000);
    if (model == kDollarModule) {
        const char zero = 0;
        SendDollarFrame(53, &zero, 1);
    }
    // The leading CR LF ends a partial line the receiver may still hold, so that the command is
    // not glued to it. If this is not accepted, the plain command gets one more chance; either one
    // opens the session.
    if (SendCommandLine("\r\nlog versiona once") == kAccepted)
        return 1;
    return SendCommandLine("log versiona once") == kAccepted ? 1 : 0;
}

// Turns the inactivity check off for the long command sequence. The caller has to turn it on again
// at its end, as ConfigureReceiver does.
CGPSSerial& G2Novatel5::prepareConfiguration()
{
    CGPSSerial& port = Port();
    port.InactivityCheck = 0;
    port.WritePauseSeconds = 0.0;
    port.WritePauseOn = 0;
    port.InactivitySeconds = 5;
    port.SetFrameMode(Framing::NovatelBinary, 0);
    return port;
}

// Refused settings do not stop the sequence or change its result: only a wrong work mode on the
// dollar-frame module makes it 0. There is no early return, because the inactivity check must be
// switched on again at the end.
int G2Novatel5::ConfigureReceiver()
{
    CGPSSerial& port = prepareConfiguration();

    // Raises the stop depth to 1 for the whole sequence. The stop and start inside
    // RequestReceiverInfo then take it to 2 and back to 1 without restarting the logs, so from
    // depth 0 the output is still off on return, until the next StartPositionOutput.
    StopOutput();
    for (const char* c : {"datum wgs84", "dynamics foot", "magvar auto", "posave off", "unlockoutall",
                          "undulation user 0", "nmeatalker auto"})
        SendCommandLine(c);
    const std::uint32_t model = Model();
    if (model == kModuleBoard)
        SendCaretFrame(26, nullptr, 0, -1, nullptr, nullptr);
    else
        SendCommandLine("interfacemode novatel novatel on");

    SetAntenna(nullptr);
    SetElevationMask();
    SetDynamics(1, 1);
    // The constellations follow the receiver's GLONASS capability, which the
    // session's version log gives. Unknown, it is asked once more; still
    // unknown, the receiver's constellations are left as they are rather
    // than a GLONASS receiver told to idle its GLONASS channels (and, with
    // "saveconfig", to keep them idle).
    if (m_VersionRead.load() == 0)
        SendCommandLine("log versiona once");
    if (m_VersionRead.load() == 1)
        SetConstellations(m_GlonassCapable.load());

    int result = 1;
    if (model == kDollarModule) {
        // Must run before CheckWorkMode, which reads the work mode from the m_Hardware record this
        // request is there to fill.
        RequestReceiverInfo();
        result = CheckWorkMode();
    } else if (model != kModuleBoard) {
        SendCommandLine("log assignlbanda");
        // Comes after all the settings above, since it stores the configuration as it stands at
        // this moment.
        SendCommandLine("saveconfig");
        RequestReceiverInfo();
    }
    port.InactivityCheck = 1;
    return result;
}

// Compares the instrument type with the reported mode. A rover instrument that reports "BASE" gets
// target 0, the switch is sent and the result is 0; a reference that reports "ROVER" gets target
// 1. Any other instrument type passes with 1 whatever the mode is.
int G2Novatel5::CheckWorkMode()
{
    const QString mode = m_Hardware.m_Info[4];
    const int type = instrumentType();
    char target;
    QString text;
    if (type == kRover && mode != u"ROVER") {
        target = 0;
        text = QStringLiteral("The instrument is in an incorrect work mode. Quorvex has switched the work mode to "
                              "rover and now the instrument needs to be power cycled (off/on) to complete the "
                              "process. Please consult the instrument documentation for more information.");
    } else if (type == kReference && mode != u"BASE") {
        target = 1;
        text = QStringLiteral("The instrument is in an incorrect work mode. Quorvex has switched the work mode to "
                              "base station and now the instrument needs to be power cycled (off/on) to complete "
                              "the process. Please consult the instrument documentation for more information.");
    } else {
        return 1;
    }
    SendDollarFrame(61, &target, 1);
    // Until it is power cycled the receiver works in the old mode: the
    // connection ends here, with the reason, instead of looking connected.
    WaitError(text);
    return 0;
}

// Each step runs only when its argument is exactly 1. The power command goes out even when the
// stop failed; the result is 1 only if no requested step failed.
int G2Novatel5::PowerOff(int stop, int powerDown)
{
    int ok = 1;
    if (stop == 1)
        ok = StopOutput();
    if (powerDown == 1 && SendCommandLine("softpower now") != kAccepted)
        ok = 0;
    return ok;
}

// Changes the receiver's side only, for the port the command arrives on; the host's port is not
// touched here.
int G2Novatel5::SetPortBaudRate(int baud)
{
    return sendText(QByteArray("com thisport ") + QByteArray::number(baud)) == 0 ? 1 : 0;
}

int G2Novatel5::SetAntenna(QString*)
{
    SendCommandLine("rtkantenna unknown disable");
    return 1;
}

int G2Novatel5::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    int angle = 10;
    if (p) {
        // The profile holds three tolerance sets; an index outside 0 to 2 is pulled to the nearest
        // one, so 5 reads set 2. Without a profile the mask stays at 10 degrees.
        const int i = std::clamp(p->Selected_Tolerance, 0, 2);
        angle = p->Tolerance[i].SVElevation;
    }
    ApplyElevationMask(angle);
    return 1;
}

// GPS, GLONASS and the RTK solution have separate masks, and all three commands are sent even if
// one is refused. m_ElevationMask changes only when all were accepted, so it never shows a mask
// that was set in part.
int G2Novatel5::ApplyElevationMask(int angle)
{
    const QByteArray a = QByteArray::number(angle);
    int sum = sendText("ecutoff " + a);
    sum += sendText("gloecutoff " + a);
    sum += sendText("rtkelevmask user " + a);
    if (sum != 0)
        return 0;
    m_ElevationMask = angle;
    return 1;
}

// ------------------------------------------------------------- information

int G2Novatel5::RequestReceiverInfo()
{
    StopOutput();
    bool ok = true;
    const std::uint32_t model = Model();
    if (model == kModuleBoard) {
        // The call stands before "&& ok" so that each request is still sent after an earlier one
        // failed; the other way round the first failure would skip the rest.
        for (int c : {1, 2, 17, 18, 3, 4, 5})
            ok = SendCaretFrame(c, nullptr, 0, -1, nullptr, nullptr) == 1 && ok;
    } else if (model == kDollarModule) {
        for (int c : {52, 62})
            ok = SendDollarFrame(c, nullptr, 0) == 1 && ok;
    } else {
        for (const char* c : {"log rxhwlevelsa once", "log rxstatusa once", "log versiona once"})
            ok = SendCommandLine(c) == kAccepted && ok;
    }
    // Restarts before the result is looked at, so that the failure path also balances the
    // StopOutput above.
    StartPositionOutput();
    if (!ok) {
        // A partial answer is discarded as a whole, so that old and new fields are not mixed.
        m_Hardware.Reset();
        return 0;
    }
    return 1;
}

int G2Novatel5::RequestReferenceInfo()
{
    // While the position output is off nothing is asked, and that counts as success.
    if (m_PositionOutput != 1)
        return 1;
    int sum = SendCommandLine("log refstationa once");
    sum += SendCommandLine("log portstatsa once");
    return sum == 0 ? 1 : 0;
}

int G2Novatel5::RequestLBandStatus()
{
    int sum = SendCommandLine("log lbandinfoa once");
    sum += SendCommandLine("log lbandstata once");
    sum += SendCommandLine("log hpdebuga once");
    return sum == 0 ? 1 : 0;
}

int G2Novatel5::RequestSatelliteInfo()
{
    m_CombinedGsa = 0;
    int sum = SendCommandLine("log gpgsa once");
    sum += SendCommandLine("log gpgsv once");
    return sum == 0 ? 1 : 0;
}

// ---------------------------------------------------------- periodic output

int G2Novatel5::StartPositionOutput()
{
    // The module board gets the binary form of the same three logs, the others the ASCII form.
    if (m_StopDepth == 0 || m_StopDepth == 1) {
        m_PositionOutput = 1;
        if (Model() == kModuleBoard) {
            for (const char* c : {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0"})
                SendCommandLine(c);
        } else {
            for (const char* c : {"log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0"})
                SendCommandLine(c);
        }
    }
    // Never below 0, so a start without a stop does not upset later pairs.
    m_StopDepth = std::max(0, m_StopDepth - 1);
    return 1;
}

int G2Novatel5::StopOutput()
{
    m_PositionOutput = 0;
    const ReplyVerdict r = SendCommandLine("unlogall thisport");
    // Counted even when the command was refused, because the caller's matching StartPositionOutput
    // lowers the depth in either case.
    ++m_StopDepth;
    return r == kAccepted ? 1 : 0;
}

// ----------------------------------------------------------------- settings

int G2Novatel5::SetDynamics(int kinematic, int apply)
{
    // Without apply nothing is sent, and the result is 0 just as for a refusal.
    if (apply != 1)
        return 0;
    return SendCommandLine(kinematic == 1 ? "rtkdynamics dynamic" : "rtkdynamics static") == kAccepted ? 1 : 0;
}

// The argument is inverted: 1 disables the static initialisation, any other value enables it.
int G2Novatel5::SetHighPrecisionStaticInit(int off)
{
    return SendCommandLine(off == 1 ? "hpstaticinit disable" : "hpstaticinit enable") == kAccepted ? 1 : 0;
}

// Only the GLONASS bit decides what is sent. With it, all channel assignments are released;
// without it, the GLONASS channels are idled.
int G2Novatel5::SetConstellations(int mask)
{
    bool ok;
    if (mask & G2SysGlonass) {
        ok = SendCommandLine("unassignall") == kAccepted;
    } else {
        // The channel group is given under two names, and one accepted command is enough. Both are
        // always sent.
        const bool first = SendCommandLine("assignall glol1l2 idle") == kAccepted;
        const bool second = SendCommandLine("assignall glonass idle") == kAccepted;
        ok = first || second;
    }
    // A refused change leaves the receiver tracking what it did: the
    // selected mask stays with it.
    if (!ok)
        return 0;
    m_Constellations = mask;
    return 1;
}

int G2Novatel5::ResetReceiver()
{
    return SendCommandLine("reset") == kAccepted ? 1 : 0;
}

// Puts all ports back to NovAtel commands and logs, which also ends a correction format set on the
// link port.
int G2Novatel5::ClearReceiverMode()
{
    return SendCommandLine("interfacemode all novatel novatel on") == kAccepted ? 1 : 0;
}

// The pointer must be to a G2DataPosGeod; only null is checked. The antenna height is added in the
// caller's record itself: 100.0 with an antenna of 1.8 is sent, and left there, as 101.8.
int G2Novatel5::SetSeedPosition(void* seed)
{
    if (!seed)
        return 0;
    G2DataPosGeod& s = *static_cast<G2DataPosGeod*>(seed);
    s.m_Height += antennaHeight();
    const QString c = QString::asprintf("hpseed set %.11f %.11f %.4f %.4f %.4f %.4f wgs84 user", s.m_Lat, s.m_Lon,
                                        s.m_Height, s.m_SdLat, s.m_SdLon, s.m_SdHeight);
    return sendText(c.toLatin1()) == 0 ? 1 : 0;
}

int G2Novatel5::ResetRtk()
{
    // Only a receiver that answered has reset anything.
    return SendCommandLine("rtkcommand reset") == kAccepted ? 1 : 0;
}

// ------------------------------------------------------------------- L-band

int G2Novatel5::SetLBandConfig()
{
    StopOutput();
    const G2DataLBandConfig& l = m_LBandConfig;
    QByteArray assign;
    if (l.m_ServiceSwitch == 0)
        assign = "assignlband idle";
    else if (l.m_SelectedBeam == 0)
        assign = "assignlband omnistarauto";
    else if (l.m_SelectedBeam == 1.0)
        assign = QString::asprintf("assignlband omnistar %.0f %d", l.m_Double7, l.m_Int7).toLatin1();
    else
        assign = QString::asprintf("assignlband omnistar %.0f %d", l.m_SelectedBeam, l.m_Ints5[0]).toLatin1();
    // Bit 4 opens the RTK source and bit 2 the pseudorange source: mode 2 sends "rtksource none"
    // and "psrdiffsource auto", mode 6 opens both. Without a profile both are closed.
    const int sources = GetProfile() ? GetProfile()->OmniSTAR.Mode : 0;
    int sum = sendText(assign);
    sum += SendCommandLine((sources & 4) ? "rtksource auto \"any\"" : "rtksource none");
    sum += SendCommandLine((sources & 2) ? "psrdiffsource auto \"any\"" : "psrdiffsource none");
    sum += SendCommandLine("saveconfig");
    StartPositionOutput();
    return sum == 0 ? 1 : 0;
}

int G2Novatel5::GetLBandConfig()
{
    StopOutput();
    int sum = SendCommandLine("log assignlbanda");
    sum += SendCommandLine("log lbandinfoa once");
    sum += SendCommandLine("log omnivisa");
    StartPositionOutput();
    return sum == 0 ? 1 : 0;
}

// --------------------------------------------------------- correction link

int G2Novatel5::SetRoverCorrectionInput(int formatCode)
{
    StopOutput();
    const structProfileG2* p = GetProfile();
    const int linkMode = p ? p->Correction.Mode : 1;
    const int linkPort = p ? p->Correction.Port.Port : 0;
    const std::uint32_t model = Model();
    int result = 1;
    if (model == kModuleBoard) {
        // Format -1 leaves the module's link settings alone; only the output is stopped and
        // restarted.
        if (formatCode != -1) {
            char data[5];
            int code;
            // The first byte joins port and link mode, the second gives the format. Port 2 with
            // link mode 8 and format 2, for example, makes 34 and 1, followed by 255, the
            // elevation mask and 99.
            if (linkPort == 1)
                code = linkMode == 4 ? 130 : 2;
            else
                code = linkMode == 4 ? 18 : linkMode == 8 ? 34 : linkMode == 1024 ? 66 : 2;
            data[0] = char(code);
            data[1] = char(formatCode == 1 ? 0 : formatCode == 2 ? 1 : (formatCode == 4 || formatCode == 8) ? 2 : 0);
            data[2] = char(255);
            data[3] = char(p ? p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].SVElevation : 10);
            data[4] = char(99);
            result = SendCaretFrame(8, data, 5, -1, nullptr, nullptr) == 1 ? 1 : 0;
        }
        StartPositionOutput();
        return result;
    }

    // "fix none" releases a position fixed by earlier base work; a rover must compute its own.
    for (const char* c : {"fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto", "rtkbaseline unknown",
                          "rtkdynamics dynamic", "rtknetwork auto"})
        SendCommandLine(c);
    const int sources = p ? p->OmniSTAR.Mode : 0;
    if (model == kLBandSources) {
        SendCommandLine((sources & 4) ? "rtksource auto \"any\"" : "rtksource none");
        SendCommandLine((sources & 2) ? "psrdiffsource auto \"any\"" : "psrdiffsource none");
        SendCommandLine("hpstaticinit disable");
    } else {
        SendCommandLine("rtksource auto \"any\"");
        SendCommandLine("psrdiffsource auto \"any\"");
    }
    // Without a link port there is no port to name: the receiver would only
    // refuse the command.
    const bool havePort = m_LinkPort[0] != 0;
    if (havePort) {
        if (formatCode == 1)
            linkCommand("interfacemode %s rtcm novatel");
        else if (formatCode == 2)
            linkCommand("interfacemode %s rtcmv3 novatel");
        else if (formatCode == 4 || formatCode == 8)
            linkCommand("interfacemode %s cmr novatel");
    }
    if (model != kDollarModule && havePort) {
        // A caster that wants the rover's position gets a GGA sentence every 5 seconds through the
        // link port. In the other cases the log is removed, so that one from an earlier link does
        // not go on.
        if (linkMode == 8 && p && p->Mobile.Mode == 8 && p->NTRIP.CasterNMEA == 1)
            result = linkCommand("log %s gpgga ontime 5") == 0 ? 1 : 0;
        else
            linkCommand("unlog %s gpgga");
    }
    StartPositionOutput();
    return result;
}

int G2Novatel5::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    StopOutput();
    const structProfileG2* p = GetProfile();
    const int message = p ? p->Correction.Message : 0;
    const int linkMode = p ? p->Correction.Mode : 1;
    const int linkPort = p ? p->Correction.Port.Port : 0;
    const double h = height + antennaHeight();
    int result;
    if (Model() == kModuleBoard) {
        const QByteArray text = QString::asprintf("%.8lf %.8lf %.3lf", latitude, longitude, h).toLatin1();
        QByteArray data;
        // Layout: format, station id, text length, text, closing zero. The id keeps its low 8
        // bits, so 300 goes out as 44. The length leaves out the zero: "50.00000000 8.00000000
        // 100.000" gives 30, in a frame of 34 bytes.
        data.append(char(message == 1 ? 0 : message == 4 ? 2 : message == 8 ? 3 : 1));
        data.append(char(stationId & 0xFF));
        data.append(char(text.size()));
        data.append(text);
        data.append('\0');
        const int first = SendCaretFrame(114, data.constData(), int(data.size()), -1, nullptr, nullptr);
        StopOutput();
        const char link =
            char(linkPort == 1 ? (linkMode == 8 ? 1 : 129) : (linkMode == 8 ? 33 : 17));
        const int second = SendCaretFrame(8, &link, 1, -1, nullptr, nullptr);
        result = first == 1 && second == 1 ? 1 : 0;
    } else {
        int sum = sendText(QString::asprintf("fix position %.10lf %.10lf %.3lf", latitude, longitude, h).toLatin1());
        const QByteArray id = QByteArray::number(stationId);
        // Adds each verdict to the sum, so a single refused link command makes the result 0.
        const auto link = [&](const char* pattern) { sum += linkCommand(pattern); };
        // Each format first sets the link port to send only, then its station id, then its
        // messages. An unlisted message value sends just the fixed position above.
        switch (message) {
        case 1:
            link("interfacemode %s none rtcm off");
            sum += sendText("dgpstxid rtcm \"" + id + "\"");
            link("log %s rtcm3 ontime 15.0");
            link("log %s rtcm22 ontime 15.0");
            // Picks the observation messages: 1 sends rtcm1819, 2 sends rtcm1, 4 sends both. Any
            // other value leaves only the two reference messages.
            switch (p ? p->Correction.MsgRTCM : 0) {
            case 1: link("log %s rtcm1819 ontime 1.0"); break;
            case 2: link("log %s rtcm1 ontime 1.0"); break;
            case 4:
                link("log %s rtcm1 ontime 1.0");
                link("log %s rtcm1819 ontime 1.0");
                break;
            default: break;
            }
            break;
        case 2:
            link("interfacemode %s none rtcmv3 off");
            sum += sendText("dgpstxid rtcmv3 \"" + id + "\"");
            link("log %s rtcm1006 ontime 10");
            link("log %s rtcm1004 ontime 1");
            link("log %s rtcm1012 ontime 1");
            break;
        case 4:
            link("interfacemode %s none cmr off");
            sum += sendText("dgpstxid cmr \"" + id + "\"");
            link("log %s cmrobs ontime 1.0");
            link("log %s cmrref ontime 10.0");
            link("log %s cmrdesc ontime 10.0");
            break;
        case 8:
            link("interfacemode %s none cmr off");
            sum += sendText("dgpstxid cmr \"" + id + "\"");
            link("log %s cmrobs ontime 1.0");
            link("log %s cmrplus ontime 1.0");
            break;
        default: break;
        }
        result = sum == 0 ? 1 : 0;
    }
    StartPositionOutput();
    return result;
}

// The coordinates come from m_FixedPosition, not from the verdict. A null pointer skips that
// value, and a request that was not accepted leaves the caller's variables unchanged.
int G2Novatel5::GetBasePosition(double* latitude, double* longitude, double* height)
{
    if (SendCommandLine("log fixa once") != kAccepted)
        return 0;
    if (latitude)
        *latitude = m_FixedPosition.m_Lat;
    if (longitude)
        *longitude = m_FixedPosition.m_Lon;
    if (height)
        *height = m_FixedPosition.m_Height;
    return 1;
}

unsigned G2Novatel5::GetLinkInfoFields()
{
    if (instrumentType() == kReference)
        return 0;
    const std::uint32_t model = Model();
    // The two masks differ in one bit: 119 - 103 = 16, which the two module models leave out.
    return (model == kModuleBoard || model == kDollarModule) ? 103u : 119u;
}
