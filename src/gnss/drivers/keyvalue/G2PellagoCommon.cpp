/*
 * Sends the receiver its SET and GET lines and keeps the state that comes back in the answers.
 * Commands go through send(); the parse side compares replies with pendingLine(), and the store
 * helpers put the values into members that the sending code reads afterwards, as
 * settleSystemMode() does with m_SystemMode. Multi-step jobs add up the results of their steps,
 * and a sum of zero means success. Names and passwords are checked for fit before the lines that
 * carry them go out. Several operations are passed on to the shared pellago functions together
 * with this object.
 */
#include "gnss/drivers/keyvalue/G2PellagoCommon.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"

namespace {

constexpr int kRoverMode = 4;
constexpr int kReferenceMode = 16;
constexpr int kTitle = 26804;
constexpr int kImageOk = 594;
constexpr int kImageOkDisabled = 628;

using pellago::ProfileText;

} // namespace

G2PellagoCommon::G2PellagoCommon(CGPSConfig* config) : G2Base(config) {}

// Makes a single try and passes no list of secrets, so a line that holds a password needs the
// longer form.
int G2PellagoCommon::send(const char* text, int wait)
{
    return SendCommandLine(text, 0, wait, 1, 1000);
}

int G2PellagoCommon::send(const QByteArray& text, int wait, int tries, int delayMs, const QList<QByteArray>& secrets)
{
    return SendCommandLine(text.constData(), 0, wait, tries, delayMs, secrets);
}

int G2PellagoCommon::PowerOff(int stopOutput, int powerOff)
{
    return pellago::PowerOff(*this, stopOutput, powerOff);
}

// In G2Pellago2 the first GET answer with a status releases GETALL, so 1 means that answers are
// arriving, not that all of them are stored.
int G2PellagoCommon::RequestReceiverInfo()
{
    return send("GETALL") == kAccepted ? 1 : 0;
}

int G2PellagoCommon::RequestReferenceInfo()
{
    return pellago::RequestReferenceInfo(*this, m_ReferenceInfoCounter);
}

// Only an outright refusal counts as failure; a missing reply still returns 1.
int G2PellagoCommon::ResetRtk()
{
    return send("SET,GPS.RTKRESET") == kRefused ? 0 : 1;
}

int G2PellagoCommon::MarkOccupation(int kind, const char* information, const char*)
{
    return pellago::MarkOccupation(*this, kind, information);
}

int G2PellagoCommon::GetBasePosition(double* latitude, double* longitude, double* height)
{
    return pellago::GetBasePosition(*this, m_BasePosition, latitude, longitude, height);
}

int G2PellagoCommon::SendCorrectionData(const char* bytes, int count)
{
    return pellago::SendCorrectionData(*this, bytes, count);
}

int G2PellagoCommon::StartTimerThread()
{
    // The callback holds this object, so the timer must be stopped before the object goes away.
    // The two waiting times are passed from members.
    return pellago::StartReferencePolling(
        *this, m_Timer, m_LastSolution, m_LastCorrectionCount, [this](bool polled) { TimerChecked(polled); },
        m_TimerIdleMs, m_TimerPollMs);
}

int G2PellagoCommon::StopTimerThread()
{
    return m_Timer.Stop();
}

// ---------------------------------------------------------- GET answers

void G2PellagoCommon::storeHardwareInfo(const QString& key, const QString& value)
{
    struct Info
    {
        const char* key;
        int slot;
    };
    // Slots run through both arrays in one numbering: 5 is m_Info[5], while 11 is m_Options[1] and
    // 16 is m_Options[6].
    static const Info kInfo[] = {
        {"DEVICE.INFO.SERIAL", 0},  {"DEVICE.INFO.HARDWARE_VER", 1}, {"DEVICE.INFO.FIRMWARE_VER", 3},
        {"GPS.INFO.MODEL", 5},      {"GPS.INFO.HARDWARE_VER", 6},    {"GPS.INFO.FIRMWARE_VER", 8},
        {"ANTENNA.TYPE", 9},        {"RADIO.INFO.MODEL", 11},        {"NETWORK.INFO.MODEL", 16},
    };
    for (const Info& i : kInfo) {
        if (key != QLatin1String(i.key))
            continue;
        // The first ten slots are the info texts, the next fifteen the options.
        if (i.slot < 10)
            m_Hardware.m_Info[i.slot] = value;
        else
            m_Hardware.m_Options[i.slot - 10] = value;
    }
}

// Returns true when the key is known, even if its value is not, so that the caller does not look
// further. An unknown system mode, for example, is stored as -1 and still claimed.
bool G2PellagoCommon::storeStateValue(const QString& key, const QString& value)
{
    bool ok = false;
    const auto number = [&] {
        const int v = value.toInt(&ok);
        return ok ? v : -1;
    };
    if (key == u"DEVICE.POWER_SOURCE") {
        m_Hardware.m_Battery[0] = value;
    } else if (key == u"DEVICE.POWER_LEVEL") {
        m_Hardware.m_Battery[1] = value;
    } else if (key == u"DEVICE.SYS_MODE") {
        m_SystemMode = value == u"STATIC" ? 0 : value == u"BASE" ? 1 : value == u"ROVER" ? 2 : -1;
    } else if (key == u"DEVICE.CUR_DATALINK") {
        static const char* const kLinks[] = {"NETWORK", "UHF", "EXT", "BLUE", "DUAL"};
        int link = -1;
        // Links are numbered from 1, so NETWORK is 1 and DUAL is 5; an unknown name stays -1.
        for (int i = 0; i < 5; ++i)
            if (value == QLatin1String(kLinks[i]))
                link = i + 1;
        m_CurrentDataLink = link;
    } else if (key == u"DEVICE.RECORD.STATUS") {
        m_RecordStatus = number();
    } else if (key == u"NETWORK.STATUS") {
        m_NetworkStatus = number();
    } else if (key == u"NETWORK.LOCAL_NUMBER") {
        // The text is limited to the size of the profile's buffer. Without a profile the number is
        // dropped, but the key still counts as handled.
        if (structProfileG2* p = GetProfile())
            pellago::WriteProfileText(p->Mobile.DialNumber, sizeof p->Mobile.DialNumber, value);
    } else if (key == u"GPS.REFSTATION.ANTENNA_TYPE") {
        m_Working.m_Correction.m_RefAntenna = value;
    } else {
        return false;
    }
    return true;
}

int G2PellagoCommon::pairSetLogReply(const QString& line, const QString& pending, int* verdict)
{
    // Stays at -1 for a reply that brings no recording code, so ordinary SET and LOG replies do
    // not overwrite m_RecordStatus.
    int code = -1;
    const int released = pellago::PairSetLogReply(line, pending, verdict, &code);
    if (code >= 0)
        m_RecordStatus = code;
    return released;
}

// Brings the sent text into the form the parser compares with: capitals and no line end, so
// "get,x" with CR and LF becomes "GET,X".
QString G2PellagoCommon::pendingLine() const
{
    QString pending = QString::fromLatin1(PendingCommand()).toUpper();
    pending.remove(u'\r');
    pending.remove(u'\n');
    return pending;
}

void G2PellagoCommon::takeSourcetableLine(const QString& line, const QString& asReceived)
{
    // A header line starts a new list, so entries from an earlier request do not pile up. The
    // entry itself is parsed from the text as received, because the capitals would change the
    // mountpoint's name.
    if (line.contains(u"SOURCETABLE") && line.contains(u"OK")) {
        m_Sourcetable.RemoveAll();
    } else if (line.startsWith(u"STR;")) {
        G2DataNTRIPMountpoint mp;
        if (G2Internet::ParseSourcetableEntry(asReceived, &mp) == 1)
            m_Sourcetable.AddMountpoint(std::move(mp));
    }
}

// ------------------------------------------------------------- the values

bool G2PellagoCommon::valuesFit(const QByteArray& line, const QList<QByteArray>& values, const QString& what)
{
    // The message names the setting and not its value, so a refused password does not appear on
    // screen.
    const bool ok = pellago::LineFits(line, values);
    if (!ok)
        WaitError(G2Text(pellago::kTextRefusedValue).arg(what));
    return ok;
}

bool G2PellagoCommon::accessPointFits()
{
    // Needs a profile. The checks stop at the first value that does not fit, so the user sees one
    // message at most.
    const structGSMG2& gsm = GetProfile()->Mobile.GSM;
    const QByteArray apn = ProfileText(gsm.APN), user = ProfileText(gsm.Username), password = ProfileText(gsm.Password);
    return valuesFit("SET,NETWORK.APN," + apn, {apn}, QStringLiteral("GSM.APN")) &&
           valuesFit("SET,NETWORK.APNUSER," + user, {user}, QStringLiteral("GSM.Username")) &&
           valuesFit("SET,NETWORK.APNPASS," + password, {password}, QStringLiteral("GSM.Password"));
}

// ------------------------------------------------------------- data link

int G2PellagoCommon::StartDataLink(int job, HWND, double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    // Checked before anything is sent or stopped, so a refused value leaves the receiver as it
    // was.
    if (!linkValuesFit(job))
        return 0;
    // Without a profile the mode is kLinkNone, and so the cases below that use p are never reached
    // with a null pointer.
    const int mode = p ? p->Correction.Mode : kLinkNone;
    // Output is stopped on purpose during the setup, so the inactivity check is off as well;
    // otherwise the silence could be taken for a lost receiver. Both are turned on again below,
    // whether the link came up or not.
    StopOutput();
    Port().InactivityCheck = 0;
    int f = pellago::StartCorrectionRole(*this, job, latitude, longitude, height, stationId);
    switch (mode) {
    case kLinkExternal:
        WaitText(G2Text(15298));
        f += send("SET,DEVICE.CUR_DATALINK,EXT");
        f += send("SET,EXTERNAL.BAUD," + QByteArray::number(p->Correction.Port.Baud));
        break;
    case kLinkRadio:
        // Any other radio model gets no command here and adds no failure.
        if (p->Radio.Model == kInternalRadio)
            f += radioLinkStep(job);
        break;
    case kLinkModem:
        // A failed rover or base step leaves the modem alone.
        if (f == 0)
            f = modemLinkStep(job);
        break;
    case kLinkInternet: f += pellago::ControllerInternetLink(*this, &m_Sourcetable); break;
    default: f += send("SET,DEVICE.CUR_DATALINK,NO_DATALINK"); break;
    }
    // The base starts only after every step has succeeded and only with a real link; its own
    // answer then decides the result.
    if (f == 0 && mode != kLinkNone && job == 2)
        f = send("SET,DEVICE.STARTBASE", 7);
    StartPositionOutput();
    // Only a link that came up is watched as one.
    m_AlertFlag = f == 0 ? 1 : 0;
    Port().InactivityCheck = 1;
    return f == 0 ? 1 : 0;
}

// Polling stops before the connection goes, so it does not run on a link being taken down. Only a
// failed STOPBASE is counted; the answer to the network disconnect does not matter.
int G2PellagoCommon::leaveDataLink()
{
    StopTimerThread();
    Internet().Disconnect();
    const structProfileG2* p = GetProfile();
    int f = 0;
    if (p && p->Mode == kReferenceMode)
        f += send("SET,DEVICE.STOPBASE");
    if (p && p->Mode == kRoverMode && p->Correction.Mode == kLinkModem)
        send("SET,NETWORK.DISCONNECT");
    return f;
}

// The alert and the shown status are cleared even after failures; these affect only the return
// value.
int G2PellagoCommon::dataLinkLeft(int failures)
{
    m_AlertFlag = 0;
    m_Working.m_Correction.m_Status.clear();
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return failures == 0 ? 1 : 0;
}

int G2PellagoCommon::settleSystemMode(int wanted, const char* setLine, int pauseMs)
{
    // Cleared first, so a mode stored earlier cannot pass for the new answer. With 1 wanted, BASE
    // stores 1 and nothing more is sent, while ROVER stores 2 and the SET line follows. If no
    // answer comes, -1 remains and the mode is set anyway.
    m_SystemMode = -1;
    if (pauseMs > 0)
        Pause(pauseMs);
    int f = send("GET,DEVICE.SYS_MODE");
    if (m_SystemMode.load() != wanted)
        f += send(setLine);
    return f;
}

// Adds the RTK reset to the failures counted so far. Polling starts for a binary model with a
// correction link, even if an earlier step failed.
int G2PellagoCommon::roverInputSet(int failures, bool binaryModel)
{
    if (ResetRtk() != 1)
        ++failures;
    const structProfileG2* p = GetProfile();
    if (binaryModel && p && p->Correction.Mode != kLinkNone)
        StartTimerThread();
    return failures == 0 ? 1 : 0;
}

int G2PellagoCommon::setBasePosition(double latitude, double longitude, double height, int measureType)
{
    // The receiver is brought into base mode before it gets the position.
    int f = settleSystemMode(1, "SET,DEVICE.SYS_MODE,BASE");
    CGPSConfig* config = Config();
    const double antenna = config ? config->GetAntennaHeight(measureType) : 0.0;
    // Longitude goes before latitude. The antenna height is added, so 20.000 with an antenna of
    // 2.000 is sent as 22.000. Eight decimals of a degree are about a millimetre on the ground.
    f += send(
        QString::asprintf("SET,GPS.BASE.POSITION,REPEAT,%.8lf|%.8lf|%.3lf", longitude, latitude, height + antenna)
            .toLatin1());
    return f;
}

// ------------------------------------------------------------------ NTRIP

int G2PellagoCommon::reconnectMountpoint(const QByteArray& name, bool uploadGga)
{
    // Needs a profile. Returns 1 when connected, 0 when the receiver did not connect and -1 when a
    // value was refused; in that last case nothing has been sent.
    const structProfileG2* p = GetProfile();
    const QByteArray user = ProfileText(p->NTRIP.Username), password = ProfileText(p->NTRIP.Password);
    const QByteArray mountLine = "SET,NETWORK.MOUNTPOINT," + name;
    const QByteArray passLine = "SET,NETWORK.MOUNTPOINTUSERPASS," + user + '|' + password;
    // A name from a caster is as foreign as a typed one.
    if (!G2IsSafeMountpointName(name)) {
        WaitError(G2Text(pellago::kTextRefusedValue).arg(QStringLiteral("The mountpoint")));
        return -1;
    }
    if (!valuesFit(mountLine, {name}, QStringLiteral("The mountpoint")) ||
        !valuesFit(passLine, {user, password}, QStringLiteral("NTRIP.Username / NTRIP.Password")))
        return -1;
    StopOutput();
    int f = send(mountLine);
    // The pair and both of its parts are listed as secrets, since each can appear on its own.
    f += send(passLine, -1, 1, 1000, {user + '|' + password, user, password});
    f += send(uploadGga ? "SET,NETWORK.UPLOADGGA,5" : "SET,NETWORK.UPLOADGGA,0");
    f += send("SET,NETWORK.RECONNECT", 60);
    if (f == 0)
        return 1;
    // After any failed step the network is reset and the connection tried once more; only that
    // last answer decides.
    send("SET,NETWORK.RESET");
    return send("SET,NETWORK.RECONNECT", 60) == kAccepted ? 1 : 0;
}

// -------------------------------------------------------------- recording

bool G2PellagoCommon::prepareRecording(const QByteArray& name, const QString& what, const QByteArray& interval)
{
    // Returns false before anything is sent if the name does not fit; the user is told which entry
    // it was.
    const QByteArray nameLine = "SET,DEVICE.RECORD.POINTNAME," + name;
    if (!pellago::LineFits(nameLine, {name})) {
        ShowMessage(G2Text(kTitle), G2Text(pellago::kTextRefusedValue).arg(what), kImageOk, kImageOkDisabled);
        return false;
    }
    const int cut = pellago::ElevationMaskOf(GetProfile());
    // Only the start and the status decide; these answers do not.
    send(nameLine);
    send("SET,DEVICE.RECORD.INTERVAL," + interval);
    send(QByteArray("SET,DEVICE.RECORD.CUTANGLE,") + QByteArray::number(cut));
    // Cleared after the settings, whose replies could still store a code. A value other than -1
    // seen later therefore arrived after this point.
    m_RecordStatus = -1;
    Pause(5000);
    return true;
}

void G2PellagoCommon::recordingFailed(int start, QString& name, int message)
{
    // An accepted start may have left a recording running although the job failed, so it is
    // stopped without waiting. The emptied name tells the caller that no recording exists.
    if (start == kAccepted)
        send("SET,DEVICE.RECORD.STOPRECORD", 0);
    name.clear();
    ShowMessage(G2Text(kTitle), G2Text(message), kImageOk, kImageOkDisabled);
}
