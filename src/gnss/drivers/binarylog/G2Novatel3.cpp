// The older NovAtel driver: prompt-answered commands, polled "once" logs and
// the receiver-side correction link (port line, radio, RTK commands).
#include "gnss/drivers/binarylog/G2Novatel3.h"
#include "gnss/drivers/binarylog/SendHex.h"

#include <algorithm>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/binarylog/NovatelLogLine.h"

namespace {

constexpr int kReference = 16;
constexpr int kRover = 4;
constexpr int kNoLink = 1;
constexpr int kRadioLink = 4;
constexpr int kReferenceStart = 2;

// Without an installed service the instrument counts as a rover.
int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : kRover;
}

// The pattern must hold exactly one %s and no other conversion, because the port is the single
// argument passed.
QByteArray text(const char* pattern, const QByteArray& port)
{
    return QString::asprintf(pattern, port.constData()).toLatin1();
}

// The digit of a line that ends in the port prompt, 0 for any other line.
// Bytes before the prompt stay from a binary log that ended without a line
// end; the prompt still closes the receiver's answer.
int promptDigit(QByteArrayView frame)
{
    QByteArray line(frame.data(), frame.size());
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    // Trimming drops blanks and line ends after the prompt, and lower case lets "[COM2>" match,
    // which gives 2.
    line = line.trimmed().toLower();
    if (line.endsWith("com1>"))
        return 1;
    if (line.endsWith("com2>"))
        return 2;
    return 0;
}

bool field(const QString& s, int n, QString& out)
{
    return G2BaseHelpers::GetField(s, n, out) == 1;
}

} // namespace

G2Novatel3::G2Novatel3(CGPSConfig* config) : G2Base(config) {}

G2Novatel3::~G2Novatel3()
{
    // The cyclic polls end before the port is shut down, so none is sent into a closing session.
    StopCycleCommands();
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

// Empty until ProcessReceivedData has seen a port prompt; after "[COM2>" it gives "com2".
QString G2Novatel3::ControllerPort() const
{
    const int digit = m_ControllerPortDigit.load();
    return digit == 0 ? QString() : QStringLiteral("com%1").arg(digit);
}

// ------------------------------------------------------------------ session

int G2Novatel3::OpenSession()
{
    Port().SetFrameMode(Framing::TextLines, 0);
    // send gives 0 for success while the driver's methods give 1, so the result is turned round.
    // This first poll also lets the parser learn the controller's port from the prompt.
    return send("log vera,once") == 0 ? 1 : 0;
}

int G2Novatel3::ConfigureReceiver()
{
    CGPSSerial& port = Port();
    // The inactivity check stays off until the last command is out, because StopOutput silences
    // the receiver and a quiet line is expected meanwhile.
    port.InactivityCheck = 0;
    port.WritePauseSeconds = 0.0;
    port.WritePauseOn = 0;
    port.InactivitySeconds = 5;
    port.SetFrameMode(Framing::TextLines, 0);
    StopOutput();
    // Results are not collected here: a command the receiver refuses does not stop the set-up, and
    // the method still returns 1.
    for (const char* c : {"sleep off", "datum wgs84", "dynamics foot", "magvar auto", "resethealthall", "undulation 0"})
        send(c);
    SetAntenna(nullptr);
    SetElevationMask();
    RequestReceiverInfo();
    send("log prtka,once");
    port.InactivityCheck = 1;
    return 1;
}

// Output is stopped before the receiver is put to sleep. StopOutput returns 1 whatever its
// unlogall gave, so in practice the result depends on "sleep".
int G2Novatel3::PowerOff(int stop, int powerDown)
{
    int failures = 0;
    if (stop == 1 && StopOutput() != 1)
        ++failures;
    if (powerDown == 1)
        failures += send("sleep");
    return failures == 0 ? 1 : 0;
}

int G2Novatel3::SetElevationMask()
{
    const structProfileG2* p = GetProfile();
    int angle = 10;
    // The index is held to the three tolerance entries: -1 reads entry 0 and 7 reads entry 2.
    // Without a profile the mask is 10 degrees.
    if (p)
        angle = p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].SVElevation;
    const QByteArray a = QByteArray::number(angle);
    // The general cutoff and the RTK mask are separate settings, so both get the same angle.
    send("ecutoff " + a);
    send("rtkmode elev_mask " + a);
    m_ElevationMask = angle;
    return 1;
}

// ------------------------------------------------------------- information

int G2Novatel3::RequestReceiverInfo()
{
    for (const char* c : {"battery", "pversion", "log vera,once"})
        send(c);
    return 1;
}

int G2Novatel3::RequestReferenceInfo()
{
    // Reference data is asked for only while position output runs. The answers arrive as $RPSA and
    // $CDSA in readSentences.
    if (m_OutputRunning.load() == 1) {
        send("log rpsa,once");
        send("log cdsa,once");
    }
    return 1;
}

int G2Novatel3::RequestSatelliteInfo()
{
    send("log gpgsa,once");
    send("log gpgsv,once");
    return 1;
}

// ---------------------------------------------------------- polled output

int G2Novatel3::StartPositionOutput()
{
    m_OutputRunning = 1;
    // $PRTKA is the sentence that publishes a new position, so its poll comes last: time,
    // satellites, speed and baseline are asked for first and can already be in the working record.
    // Unused slots stay null with length 0.
    static const char* const polls[8] = {"log gpzda,once\r\n", "log gpgsa,once\r\n", "log spha,once\r\n",
                                         "log rtkoa,once\r\n", "log prtka,once\r\n", nullptr, nullptr, nullptr};
    int lengths[8] = {};
    for (int i = 0; i < 8; ++i)
        lengths[i] = polls[i] ? int(std::strlen(polls[i])) : 0;
    SetCycleCommands(polls, lengths);
    StartCycleCommands(1000, -1);
    return 1;
}

int G2Novatel3::StopOutput()
{
    m_OutputRunning = 0;
    // The polls stop before unlogall is sent, so no cyclic "once" log can follow it and bring
    // output back.
    StopCycleCommands();
    send("unlogall " + ControllerPort().toLatin1());
    return 1;
}

// ----------------------------------------------------------------- settings

int G2Novatel3::SetDynamics(int mode, int apply)
{
    // With any other apply value nothing is sent, and the call still counts as done.
    if (apply == 1)
        send(mode == 1 ? "rtkmode kinematic" : "rtkmode static");
    return 1;
}

int G2Novatel3::ResetReceiver()
{
    send("reset");
    return 1;
}

int G2Novatel3::ClearReceiverMode()
{
    send("unfix");
    return 1;
}

unsigned G2Novatel3::GetLinkInfoFields()
{
    return instrumentType() == kReference ? 0u : 103u;
}

// --------------------------------------------------------- correction link

void G2Novatel3::takeCorrectionPort()
{
    const structProfileG2* p = GetProfile();
    // Port 1 in the profile means com2; any other value, or no profile, means com1.
    m_CorrectionPort = p && p->Correction.Port.Port == 1 ? "com2" : "com1";
}

// Output stops while the link is set up and starts again whether or not the set-up worked. Without
// a profile, or with the link mode set to none, no link command is sent and the result is 1.
int G2Novatel3::StartDataLink(int mode, HWND, double latitude, double longitude, double height, int stationId)
{
    StopOutput();
    // Off while position output is stopped, so that the silence is not taken for a lost receiver;
    // it goes on again at the end.
    Port().InactivityCheck = 0;
    takeCorrectionPort();
    const structProfileG2* p = GetProfile();
    int ok = 1;
    if (p && p->Correction.Mode != kNoLink)
        ok = sendLinkCommands(mode, latitude, longitude, height, stationId);
    StartPositionOutput();
    // A link whose port was never set up is not running: the connection
    // thread then says so and stops it.
    m_AlertFlag = ok;
    Port().InactivityCheck = 1;
    return ok;
}

// 0 when the receiver did not take the port line or an "accept" command.
int G2Novatel3::sendLinkCommands(int mode, double latitude, double longitude, double height, int stationId)
{
    // The profile is dereferenced without a test: StartDataLink calls this only when there is one,
    // and after takeCorrectionPort has chosen the port.
    const structProfileG2& p = *GetProfile();
    const COMSetting& c = p.Correction.Port;
    const QByteArray& port = m_CorrectionPort;
    const char* parity = c.Parity == 1 ? "o" : c.Parity == 2 ? "e" : "n";
    const char* flow = c.Flow == 1 ? "xon" : c.Flow == 2 ? "cts" : "n";
    // Builds a line such as "com2 38400,n,8,1,n,off,on". Parity and flow values other than 1 and 2
    // become "n".
    int failed = send(QString::asprintf("%s %d,%s,%d,%d,%s,off,on", port.constData(), c.Baud, parity, c.DataBits,
                                        c.StopBits, flow)
                          .toLatin1());
    if (p.Correction.Mode == kRadioLink) {
        // The receiver stops interpreting the port while the radio is being set up, so the radio's
        // answers are not read as commands. Command input is restored afterwards.
        failed += send(text("accept %s none", port));
        sendRadioSetup();
        failed += send(text("accept %s commands", port));
    }

    // Drops the result of send: a refused log request does not make the link fail, unlike the port
    // line and the accept commands.
    const auto log = [&](const char* pattern) { send(text(pattern, port)); };
    if (mode == kReferenceStart) {
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        // The receiver needs the position of the antenna, not of the mark: height 100.000 with an
        // antenna height of 1.800 is sent as 101.800.
        send(QString::asprintf("fix position %.10lf,%.10lf,%.3lf,%d,0", latitude, longitude, height + antenna, stationId)
                 .toLatin1());
        if (p.Correction.Message == 1) {
            send("rtcmrule 6cr");
            send("rtkmode rtcmver 2.2");
            log("log %s,rtcm3,ontime,15.0");
            log("log %s,rtcm22,ontime,15.0");
            // Chooses the messages sent every second in addition to the two 15-second ones above.
            // Value 4 sends both kinds; a value not listed adds none.
            switch (p.Correction.MsgRTCM) {
            case 1: log("log %s,rtcm1819,ontime,1.0"); break;
            case 2: log("log %s,rtcm1,ontime,1.0"); break;
            case 4:
                log("log %s,rtcm1,ontime,1.0");
                log("log %s,rtcm1819,ontime,1.0");
                break;
            default: break;
            }
        } else if (p.Correction.Message == 4) {
            log("log %s,cmrref,ontime,15.0");
            log("log %s,cmrobs,ontime,1.0");
        }
    } else {
        // Any mode other than the reference start sets the receiver up as a rover. The correction
        // format is accepted last, after the RTK mode is in place.
        for (const char* r : {"dgpstimeout 30", "rtkmode default", "rtkmode enable", "rtkmode kinematic",
                              "rtkmode fixed", "setdgpsid all"})
            send(r);
        if (p.Correction.Message == 1) {
            send("rtcmrule 6cr");
            failed += send(text("accept %s,rtcm", port));
        } else if (p.Correction.Message == 4) {
            failed += send(text("accept %s,cmr", port));
        }
    }
    return failed == 0 ? 1 : 0;
}

// Needs a profile and a chosen port, as sendLinkCommands does. Nothing is reported back: a radio
// that did not take its settings does not change the link's result.
void G2Novatel3::sendRadioSetup()
{
    const structProfileG2& p = *GetProfile();
    const QByteArray& port = m_CorrectionPort;
    const int model = p.Radio.Model;
    if (model == 4 || model == 0x4000) {
        // A channel the frame cannot carry is not sent: the radio would
        // refuse its sum, or take another channel.
        const QByteArray channel = novatel::RadioChannelFrame(p.Radio.Channel);
        // The radio needs quiet time around each frame, so keep the pauses and their order. They
        // add up to 16 seconds, during which the caller is blocked, even when no channel is sent.
        Pause(2000);
        send(text("sendhex %s 2B2B2B", port));
        Pause(2000);
        if (!channel.isEmpty())
            send(novatel::SendHexLine(port, channel, false, novatel::HexCase::Upper));
        Pause(4000);
        send(text("sendhex %s 011EE1", port));
        Pause(4000);
        send(text("sendhex %s 011D00E2", port));
        Pause(4000);
    } else if (model == 16) {
        // The frequency goes out with five decimals: 461.025 is sent as "461.02500". Radio models
        // outside these two branches get no commands.
        send(QString::asprintf("send %s SL&F=%.5lf", port.constData(), p.Radio.Frequency).toLatin1());
        Pause(1000);
        send(text("send %s SL**>", port));
        Pause(1000);
    }
}

int G2Novatel3::StopDataLink()
{
    takeCorrectionPort();
    const int first = send(text("accept %s none", m_CorrectionPort));
    // Both results are stored before they are compared. Joining the two calls with && would skip
    // unlogall whenever the first command failed, leaving the logs running.
    const int second = send(text("unlogall %s", m_CorrectionPort));
    m_AlertFlag = 0;
    return first == 0 && second == 0 ? 1 : 0;
}

// ------------------------------------------------------------------ replies

int G2Novatel3::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    // Unlike in some drivers, a null verdict is refused here, because the sentence branches write
    // to it without a test.
    if (!frame || !verdict || length <= 0)
        return 0;
    const QByteArrayView bytes(frame, std::min(length, kCommandSize + 1));
    const int digit = promptDigit(bytes);
    // The digit is kept before it is decided whether the prompt answers anything, so even a prompt
    // ignored below tells which port the controller is on.
    if (digit != 0)
        m_ControllerPortDigit = digit;

    const QByteArray pending = PendingCommand();
    // A poll is answered by its sentence, any other command by the prompt. "log vera,once" is a
    // poll; "unlogall com1" contains "log" but not "once", so the prompt completes it.
    const bool polled = (pending.contains("log") && pending.contains("once")) || pending.contains("battery") ||
                        pending.contains("pversion");
    if (!polled) {
        // A poll's answer ends with the prompt too, after its sentence has
        // released it. Taken while no command waits, that prompt could
        // release the next command as it is being sent.
        if (digit == 0 || pending.isEmpty())
            return 0;
        *verdict = kAccepted;
        return 1;
    }
    novatel::LogLine line;
    // While a poll waits, a prompt is passed over, since taking it would end the poll before its
    // sentence was read.
    if (digit != 0 || !novatel::PrepareLine(bytes, &line) || line.name.isEmpty())
        return 0; // a sentence whose checksum does not hold is not read
    return readSentences(line.text, line.name, verdict);
}

// Each branch checks the id, and most also the field count, because values are read by position
// and another layout would put them in the wrong members. Returns 0 when no branch took the
// sentence.
int G2Novatel3::readSentences(const QString& s, const QString& id, int* verdict)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataCorrection& corr = m_Working.m_Correction;
    const int fields = CountFields(s);
    int handled = 0;
    QString f;
    double v = 0;

    if (id == u"$PRTKA" && fields == 21) {
        GetFieldDouble(s, 4, &corr.m_Age);
        int used = 0;
        // Read through a local so that an unreadable count leaves the former one standing. It is
        // stored before the solution type is worked out below, which depends on it.
        if (GetFieldInt(s, 5, &used) == 1)
            m_Working.m_Satellites.m_SatsUsed = used;
        G2DataPosGeod& g = pos.m_Geod;
        GetFieldDouble(s, 8, &g.m_Lat);
        GetFieldDouble(s, 9, &g.m_Lon);
        if (GetFieldDouble(s, 10, &v) == 1) {
            const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
            // Takes off what the reference set-up adds: an antenna at 101.800 with an antenna
            // height of 1.800 gives a mark height of 100.000.
            g.m_Height = v - antenna;
            pos.m_AntennaHeight = antenna;
            pos.m_AntennaHeightType = 1;
        }
        GetFieldDouble(s, 13, &g.m_SdLat);
        GetFieldDouble(s, 14, &g.m_SdLon);
        GetFieldDouble(s, 15, &g.m_SdHeight);
        if (field(s, 20, f))
            corr.m_StationId = f;
        int status = 0;
        if (GetFieldInt(s, 16, &status) == 1) {
            int ambiguity = 0, type = 0;
            // A status other than 0 or fewer than four satellites means no solution, whatever the
            // type field says. If the ambiguity or type field cannot be read, the former solution
            // type stays.
            if (status != 0 || m_Working.m_Satellites.m_SatsUsed < 4) {
                pos.m_SolutionType = G2SolNone;
            } else if (GetFieldInt(s, 17, &ambiguity) == 1 && GetFieldInt(s, 18, &type) == 1) {
                switch (type) {
                case 1: pos.m_SolutionType = G2SolAutonomous; break;
                case 2: pos.m_SolutionType = G2SolDifferential; break;
                case 3: pos.m_SolutionType = G2SolRtkFloat; break;
                // Type 4 counts as fixed only with ambiguity 0 or 1; with 2, for example, it is
                // reported as float.
                case 4: pos.m_SolutionType = ambiguity == 0 || ambiguity == 1 ? G2SolRtkFixed : G2SolRtkFloat; break;
                case 5: pos.m_SolutionType = G2SolType64; break;
                default: pos.m_SolutionType = G2SolNone; break;
                }
            }
        }
        *verdict = kAccepted;
        // The receiver has no tilt sensor: its epochs are not held to a tilt
        // limit, which a position's defaults would fail every one of.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        handled = 1;
    }
    if (id == u"$SPHA" && fields == 8) {
        GetFieldDouble(s, 4, &pos.m_Speed);
        GetFieldDouble(s, 5, &pos.m_Course);
        *verdict = kAccepted;
        // Speed and course are added to the epoch already there, so this publishes without
        // announcing a new position, as do the baseline, reference and time branches.
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        handled = 1;
    }
    // The highest field read is 23, but a sentence needs at least 31 fields to be taken as
    // complete.
    if (id == u"$RTKOA" && fields > 30) {
        for (int i = 0; i < 3; ++i)
            GetFieldDouble(s, 21 + i, &pos.m_Baseline[i]);
        // Fields 12 to 20 fill the nine matrix cells in order, and the baseline follows in 21 to
        // 23.
        for (int i = 0; i < 9; ++i)
            GetFieldDouble(s, 12 + i, &pos.m_BaselineMatrix[i]);
        corr.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
        *verdict = kAccepted;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        handled = 1;
    }
    if (id == u"$BATA" && fields == 5) {
        for (int i = 0; i < 2; ++i)
            if (GetFieldDouble(s, 3 + i, &v) == 1)
                m_Hardware.m_Battery[i] = QString::asprintf("%.1fV", v * 0.001);
        if (field(s, 2, f))
            m_Hardware.m_PowerState = f == u"A" ? 0 : 1;
        *verdict = kAccepted;
        handled = 1;
    }
    if (id == u"$PSNA" && fields == 5) {
        if (field(s, 4, f))
            m_Hardware.m_Info[0] = f;
        *verdict = kAccepted;
        handled = 1;
    }
    if (id == u"$VERA" && fields == 5) {
        if (field(s, 4, f))
            m_Hardware.m_Info[1] = f.mid(f.indexOf(QLatin1String("SW")) + 3);
        *verdict = kAccepted;
        handled = 1;
    }
    if (id == u"$PDCVERA" && fields == 6) {
        if (field(s, 2, f))
            m_Hardware.m_Info[2] = f;
        *verdict = kAccepted;
        handled = 1;
    }
    if (id == u"$RPSA") {
        double x = 0, y = 0, z = 0;
        if (GetFieldDouble(s, 4, &x) == 1 && GetFieldDouble(s, 5, &y) == 1 && GetFieldDouble(s, 6, &z) == 1) {
            // All zeros would be the centre of the earth, so it is taken as no reference known and
            // the stored position is cleared.
            if (x == 0 && y == 0 && z == 0) {
                corr.m_RefPos.Clear();
            } else {
                CGPSPosition* service =
                    driverServices().positionService ? driverServices().positionService() : nullptr;
                double lat = 0, lon = 0, h = 0;
                // Without a position service, or when the conversion fails, the former reference
                // position stays. The sentence still counts as handled, so the poll is answered.
                if (service && service->XyzToLlh(x, y, z, &lat, &lon, &h) == 1) {
                    corr.m_RefPos.m_Lat = lat;
                    corr.m_RefPos.m_Lon = lon;
                    corr.m_RefPos.m_Height = h;
                }
            }
            *verdict = kAccepted;
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
            handled = 1;
        }
    }
    if (id == u"$CDSA") {
        int decoded = 0, other = 0;
        if (GetFieldInt(s, 23, &decoded) == 1 && GetFieldInt(s, 29, &other) == 1) {
            // Field 23 counts RTCM messages; standing still, the corrections
            // are CMR and field 29 counts them.
            if (decoded == m_LastDecodeCount) {
                corr.m_Format = QStringLiteral("CMR");
                corr.m_Received = other;
            } else {
                corr.m_Format = QStringLiteral("RTCM");
                corr.m_Received = decoded;
            }
            // Stored after the comparison; set earlier, the two counts would match every time.
            m_LastDecodeCount = decoded;
            *verdict = kAccepted;
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
            handled = 1;
        }
    }
    // Runs for every sentence and is given the result so far, so that a sentence handled above is
    // not lost.
    handled = ParseGsaGsv(s, handled, verdict);
    if (id == u"$GPZDA") {
        QString time;
        // The time is set only when both date and time can be read. Otherwise the former time
        // stays, yet the sentence is accepted and the poll is answered.
        if (const QString date = ZdaDateText(s); field(s, 2, time) && !date.isEmpty()) {
            G2DateTime t;
            MakeDateTime(t, date, time);
            pos.SetTime(t, 1);
        }
        *verdict = kAccepted;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        handled = 1;
    }
    return handled;
}
