/*
 * Builds text commands for GRIL receivers, sends them through the driver and turns the verdicts
 * into small integer results. Printed formats a command, the SendGrilCommand overloads check its
 * length and append LF and CR, G2Base sends it, and Accepted reduces the verdict to a bool. Two
 * receiver classes share these bodies; the marvane flag picks the second one's paths and command
 * lists. Nothing is kept here: profile, port, internet link and elevation mask belong to the
 * driver. Most functions return 1 for success, but PollState and InternetLink return failures to
 * count, so 0 is their good result.
 */
#include "gnss/drivers/other/GrilCommon.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/other/GrilReplies.h"
#include "ui/units/CSurveyUtility.h"

namespace gril {

// The unnamed int is the length parameter, which is ignored: the text is measured up to its NUL. A
// string literal followed by a single number binds to this overload, so that number is the length
// and not the wait, which then stays at its default of -1.
ReplyVerdict SendGrilCommand(G2Base& driver, const char* text, int, int wait, int tries, int pauseMs)
{
    if (!text)
        return kNoReply;
    const std::size_t n = std::strlen(text);
    // Three bytes are kept for LF, CR and the closing NUL. With a buffer of 2000, a text of 1997
    // puts them at indexes 1997, 1998 and 1999, the last one there is.
    if (n > std::size_t(G2Base::kCommandSize) - 3)
        return kNoReply;
    char line[G2Base::kCommandSize];
    std::memcpy(line, text, n);
    line[n] = '\n';
    line[n + 1] = '\r';
    line[n + 2] = '\0';
    return driver.SendCommand(line, 0, wait, tries, pauseMs);
}

// Keeps the same length limit as the other senders, but passes the driver an explicit length, so
// the line does not depend on a closing NUL.
ReplyVerdict SendGrilCommandWithinMs(G2Base& driver, const QByteArray& text, int waitMs)
{
    if (text.contains('\0') || text.size() > G2Base::kCommandSize - 3)
        return kNoReply;
    const QByteArray line = text + "\n\r";
    return driver.SendCommandWithinMs(line.constData(), int(line.size()), waitMs);
}

ReplyVerdict SendGrilCommand(G2Base& driver, const QByteArray& text, int wait)
{
    return SendGrilCommand(driver, text, wait, QList<QByteArray>());
}

ReplyVerdict SendGrilCommand(G2Base& driver, const QByteArray& text, int wait, const QList<QByteArray>& secrets)
{
    // An embedded NUL would cut the command short of what was checked.
    if (text.contains('\0') || text.size() > G2Base::kCommandSize - 3)
        return kNoReply;
    // Without secrets the plain sender does the work, with one try. That sender stops at a NUL,
    // which is why the check above has to come first.
    if (secrets.isEmpty())
        return SendGrilCommand(driver, text.constData(), 0, wait, 1, 1000);
    const QByteArray line = text + "\n\r";
    // Only non-empty secrets are handed on: a blank PIN or password has nothing to hide in the
    // trace.
    QList<QByteArray> starred;
    for (const QByteArray& s : secrets)
        if (!s.isEmpty())
            starred.append(s);
    return driver.SendCommand(line.constData(), int(line.size()), wait, 1, 1000, starred);
}

// False covers a refusal, a missing reply and a text that was too long to be sent; a caller that
// must tell these apart needs the verdict itself.
bool Accepted(G2Base& driver, const QByteArray& text)
{
    return SendGrilCommand(driver, text) == kAccepted;
}

// Since the text is a printf format, each percent sign of the command is doubled:
// "%%ack%%set,/par/pos/elm,%d" with 10 gives "%ack%set,/par/pos/elm,10". A formatting error gives
// an empty text.
QByteArray Printed(const char* format, ...)
{
    char buffer[G2Base::kCommandSize];
    va_list args;
    va_start(args, format);
    // The count returned is the full length the text needs, without the NUL, even when the buffer
    // was too small; this is how a cut text is recognised below.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    // A text cut to the buffer would be a different command: too long for
    // SendGrilCommand, which then sends nothing.
    if (n >= int(sizeof buffer))
        return QByteArray(G2Base::kCommandSize, 'x');
    return QByteArray(buffer, n);
}

bool IsSafeValue(const QByteArray& value, bool fileName)
{
    for (char c : value) {
        // Where char is signed, a byte of 0x80 or more would be negative and so fall below 0x20.
        // The cast lets accented and UTF-8 bytes through while control characters are still
        // refused.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == ',' || c == '{' || c == '}' || c == '%')
            return false;
        if (fileName && c == '/')
            return false;
    }
    // An empty value is fine as a setting but not as a file name, where it would leave the command
    // with no name at all. The test for two dots also refuses them in the middle, as in "a..b".
    if (fileName && (value.isEmpty() || value.contains("..")))
        return false;
    return true;
}

// Stops at the first setting that fails, so the order of the list decides which name the user
// sees. As an empty result means that all passed, every Setting needs a non-empty name.
QString UnsafeSetting(std::initializer_list<Setting> settings)
{
    for (const Setting& s : settings) {
        // The mountpoint rule is added to the general one and skipped for an empty name, so a
        // mountpoint not yet chosen is no error here.
        const bool ok = IsSafeValue(s.value, false) && (!s.mountpoint || s.value.isEmpty() ||
                                                        G2IsSafeMountpointName(s.value));
        if (!ok)
            return QString::fromLatin1(s.name);
    }
    return {};
}

QString UnsafeSettingText(const QString& name)
{
    constexpr int kTextUnsafeSetting = 93200;
    return G2Text(kTextUnsafeSetting).arg(name);
}

// Checks just what the modem link will use: the SIM and GPRS values in every network mode, then
// the host, user and password of the mode selected. A bad value left in the unused mode's settings
// therefore does not block the link.
QString UnsafeLinkSetting(const structProfileG2& p)
{
    if (p.Correction.Mode != kLinkModem)
        return {};
    const structGSMG2& g = p.Mobile.GSM;
    const QString gsm = UnsafeSetting({{"SIM PIN", QByteArray(g.PIN)},
                                       {"APN", QByteArray(g.APN)},
                                       {"GPRS user", QByteArray(g.Username)},
                                       {"GPRS password", QByteArray(g.Password)}});
    if (!gsm.isEmpty())
        return gsm;
    if (p.Mobile.Mode == kModeTcp)
        return UnsafeSetting({{"TCP host", QByteArray(p.Network.IPAddress)},
                              {"TCP user", QByteArray(p.Network.Username)},
                              {"TCP password", QByteArray(p.Network.Password)}});
    if (p.Mobile.Mode == kModeNtrip)
        return UnsafeSetting({{"Caster host", QByteArray(p.NTRIP.IPAddress)},
                              {"Caster user", QByteArray(p.NTRIP.Username)},
                              {"Caster password", QByteArray(p.NTRIP.Password)}});
    return {};
}

// Returns 0 for success and 1 for a failure, the reverse of the driver calls inside, hence the "!=
// 1" tests. A mode other than TCP or NTRIP connects nothing and counts as no failure. The driver
// must have a profile.
int InternetLink(G2Base& driver, G2DataNTRIPSourcetable& table)
{
    const structProfileG2& p = *driver.GetProfile();
    G2Internet& net = driver.Internet();
    // Forwarding is set up before anything connects, so the port's parameters are already in place
    // when corrections begin to arrive.
    net.ForwardMode = 1;
    net.SetForwardPort(p.Internet.DataPort, p.Correction.Port.Baud, 8, 1, 0);
    if (p.Internet.Mode == kModeTcp) {
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        return net.Connect(kModeTcp) != 1;
    }
    if (p.Internet.Mode == kModeNtrip) {
        if (driverServices().setWaitText)
            driverServices().setWaitText(G2Text(92740));
        return net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &table) != 1;
    }
    return 0;
}

namespace {

// The callback is optional: without one the message is dropped, and the caller's return value is
// the only sign of the refusal.
void WaitError(const QString& text)
{
    if (driverServices().setWaitError)
        driverServices().setWaitError(text);
}

} // namespace

// The driver must have a profile when this is called. False means that the caller may go on; true
// means that the user has already been told.
bool RefuseUnsafeLink(G2Base& driver)
{
    const QString unsafe = UnsafeLinkSetting(*driver.GetProfile());
    if (unsafe.isEmpty())
        return false;
    WaitError(UnsafeSettingText(unsafe));
    return true;
}

// Three results: 1 when there is nothing to do or the controller's own client is connected, 0 for
// a failure, -1 when the caller must go on with the receiver's modem.
int ConnectNtripCommon(G2Base& driver, const QByteArray& mountpoint, int ggaUpload)
{
    const structProfileG2* p = driver.GetProfile();
    // A missing profile gives link 0, which matches neither link type and returns just below, so p
    // is not null in the rest of the function.
    const int link = p ? p->Correction.Mode : 0;
    if (link != kLinkModem && link != kLinkInternet)
        return 1;
    // A name from a caster's table goes into a command: refused before
    // anything is sent when it could break it.
    const QString unsafe = UnsafeSetting({{"Mountpoint", mountpoint, true}});
    if (!unsafe.isEmpty()) {
        WaitError(UnsafeSettingText(unsafe));
        return 0;
    }
    if (link == kLinkModem)
        return -1;
    G2Internet& net = driver.Internet();
    // The old casters go first, so that the connection uses this mountpoint and not one left from
    // an earlier call.
    net.RemoveAllCasters();
    net.AddCaster(p->NTRIP.IPAddress, p->NTRIP.Port, mountpoint.constData(), p->NTRIP.Username, p->NTRIP.Password,
                  ggaUpload, 1.0, 1, 3, 1);
    if (net.Connect(kModeNtrip) != 1)
        return 0;
    // Reached only once the caster is connected; after a failed connection the receiver's
    // correction input is left as it was.
    driver.SetRoverCorrectionInput(p->Correction.Message);
    return 1;
}

// A missing profile gives link 0 and so the result 1, as for any other link type. p is used only
// on the internet link, which cannot be reached without a profile.
int SourcetableCommon(G2Base& driver)
{
    const structProfileG2* p = driver.GetProfile();
    const int link = p ? p->Correction.Mode : 0;
    if (link == kLinkInternet)
        return driver.Internet().GetSourcetable(p->NTRIP.IPAddress, p->NTRIP.Port, &driver.m_Sourcetable) == 1 ? 1 : 0;
    return link == kLinkModem ? -1 : 1;
}

// The pause comes before each repeat and not after the last try: 3 tries make at most 3 commands
// and 2 pauses of 1000 ms. Without a pause function the repeats follow at once; with tries of 0
// nothing is sent and the result is 1.
int PollState(G2Base& driver, const QByteArray& text, int tries, const std::function<void(int)>& pause)
{
    for (int t = 0; t < tries; ++t) {
        if (t > 0 && pause)
            pause(1000);
        if (SendGrilCommand(driver, text) == kAccepted)
            return 0;
    }
    return 1;
}

namespace {

// The first class's rover parameters, sent in this order by SetRoverInput. The last entries set
// the input modes of several ports, so the mode of the correction port must be sent after this
// list or it would be overwritten.
const char* const kJavadRover[] = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",     "%ack%set,/par/rtcm/rover/locdtm,off",
    "%ack%set,/par/rtcm/rover/usenm,on",     "%ack%set,/par/rtcm/rover/seqnum,on",
    "%ack%set,/par/rtcm/rover/mmi,off",      "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3",    "%ack%set,/par/pos/sp/meas,ca",
    "%ack%set,/par/pos/cd/maxage,10",        "%ack%set,/par/pos/cd/port,any",
    "%ack%set,/par/pos/cd/src/mode,any",     "%ack%set,/par/pos/pd/mode,extrap",
    "%ack%set,/par/pos/pd/port,any",         "%ack%set,/par/pos/pd/aflevel,medium",
    "%ack%set,/par/pos/pd/fixpos,off",       "%ack%set,/par/pos/pd/meas/ca,on",
    "%ack%set,/par/pos/pd/meas/p1,on",       "%ack%set,/par/pos/pd/meas/p2,on",
    "%ack%set,/par/pos/pd/scale,1",          "%ack%set,/par/pos/pd/period,1",
    "%ack%set,/par/pos/pd/ion,on",           "%ack%set,/par/pos/pd/ionr,4000",
    "%ack%set,/par/pos/pd/mem,0.9995",       "%ack%set,/par/pos/pd/si,{off,off}",
    "%ack%set,/par/pos/pd/se,on",            "%ack%set,/par/pos/pd/check,17",
    "%ack%set,/par/pos/pd/minsat,4",         "%ack%set,/par/pos/pd/dyn,1",
    "%ack%set,/par/pos/pd/env,open",         "%ack%set,/par/pos/pd/ionf,4.0",
    "%ack%set,/par/pos/pd/ref/clean,on",     "%ack%set,/par/pos/pd/ref/keep,off",
    "%ack%set,/par/pos/mode/sp,on",          "%ack%set,/par/pos/mode/cd,on",
    "%ack%set,/par/pos/mode/pf,on",          "%ack%set,/par/dev/ser/a/imode,cmd",
    "%ack%set,/par/dev/ser/b/imode,cmd",     "%ack%set,/par/dev/ser/d/imode,none",
    "%ack%set,/par/dev/tcpcl/a/imode,none",
};

// The second class's list. It differs in more than order: the maxage is 1 instead of 10, it has a
// pd/reset entry, and it leaves the ports' input modes alone.
const char* const kMarvaneRover[] = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",   "%ack%set,/par/rtcm/rover/locdtm,off",
    "%ack%set,/par/rtcm/rover/usenm,on",   "%ack%set,/par/rtcm/rover/seqnum,on",
    "%ack%set,/par/rtcm/rover/mmi,off",    "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3",  "%ack%set,/par/pos/sp/meas,ca",
    "%ack%set,/par/pos/cd/maxage,1",       "%ack%set,/par/pos/pd/mode,extrap",
    "%ack%set,/par/pos/pd/aflevel,medium", "%ack%set,/par/pos/pd/fixpos,off",
    "%ack%set,/par/pos/pd/meas/ca,on",     "%ack%set,/par/pos/pd/meas/p1,on",
    "%ack%set,/par/pos/pd/meas/p2,on",     "%ack%set,/par/pos/pd/scale,1",
    "%ack%set,/par/pos/pd/period,1",       "%ack%set,/par/pos/pd/ion,on",
    "%ack%set,/par/pos/pd/ionr,4000",      "%ack%set,/par/pos/pd/mem,0.9995",
    "%ack%set,/par/pos/pd/si,{off,off}",   "%ack%set,/par/pos/pd/se,on",
    "%ack%set,/par/pos/pd/check,17",       "%ack%set,/par/pos/pd/minsat,4",
    "%ack%set,/par/pos/pd/dyn,1",          "%ack%set,/par/pos/pd/env,open",
    "%ack%set,/par/pos/pd/ionf,4.0",       "%ack%set,/par/pos/pd/ref/clean,on",
    "%ack%set,/par/pos/pd/ref/keep,off",   "%ack%set,/par/pos/pd/reset,on",
    "%ack%set,/par/pos/pd/port,any",       "%ack%set,/par/pos/mode/sp,on",
    "%ack%set,/par/pos/mode/cd,on",
};

// Sent by StartBaseOutput to both classes before the station numbers, the position and the output
// command.
const char* const kBaseList[] = {
    "%ack%set,/par/rtcm/base/ver,v2.3",    "%ack%set,/par/rtcm/base/locdtm,off",
    "%ack%set,/par/rtcm/base/sys,{on,on}", "%ack%set,/par/rtcm/base/svm,0",
    "%ack%set,/par/rtcm/base/health,good", "%ack%set,/par/rtcm/base/meas/ca,on",
    "%ack%set,/par/rtcm/base/meas/p1,off", "%ack%set,/par/rtcm/base/meas/p2,off",
    "%ack%set,/par/cmr/base/motion,unknown", "%ack%set,/par/cmr/base/meas/p2,on",
    "%ack%set,/par/cmr/base/pcode,off",    "%ack%set,/par/cmr/base/glo/type,3",
    "%ack%set,/par/ref/avg/mode,off",
};

// The message set of one output; null: none for this format.
const char* OutputSet(bool marvane, int format, int rtcmSet)
{
    switch (format) {
    case kFormatRtcm2:
        // The second class's receivers take these without "/msg/".
        switch (rtcmSet) {
        case 1: return marvane ? "rtcm{/18:1,/19:1,/22:15,/3:15}" : "/msg/rtcm{/18:1,/19:1,/22:15,/3:15}";
        case 2: return marvane ? "rtcm{/1:1,/31:1,/3:15}" : "/msg/rtcm{/1:1,/31:1,/3:15}";
        case 4:
            return marvane ? "rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}"
                           : "/msg/rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}";
        default: return nullptr;
        }
    case kFormatRtcm3: return "/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}";
    case kFormatCmr: return marvane ? "cmr{/10:1,/0:1,/1:10}" : "/msg/cmr{/10:1,/0:1,/1:10}";
    case kFormatCmrPlus: return marvane ? "cmr{/10:1,/0:1,/9:1}" : "/msg/cmr{/10:1,/0:1,/9:1}";
    default: return nullptr;
    }
}

struct Dms
{
    char letter;
    double degrees, minutes, seconds;
};

// For example 55.758333... with 'N' and 'S' gives N, 55, 45, 30, because 0.758333 of a degree is
// 45.5 minutes. The 5 decimals must match the seconds format in ReferencePosition, or a value
// could still print as 60.00000. Zero takes the positive letter.
Dms SplitAngle(double angle, char positive, char negative)
{
    double sign = 1, d = 0, m = 0, s = 0;
    // Rounded as printed: a seconds value that rounds to 60 carries.
    CSurveyUtility::SplitDms(angle, 5, &sign, &d, &m, &s);
    return {angle < 0 && sign < 0 ? negative : positive, d, m, s};
}

} // namespace

int SetRoverInput(G2Base& driver, bool marvane, const QByteArray& input, int format)
{
    // Base mode goes off in every case, even when there is no input to set up and the function
    // returns just below.
    const bool baseOff = Accepted(driver, "%ack%set,/par/base/mode/,off");
    if (format == -1 || input.isEmpty())
        return baseOff ? 1 : 0;
    if (marvane)
        SendGrilCommand(driver, Printed("%%ack%%dm,dev/ser/%s\r\n", input.constData()));
    if (marvane)
        for (const char* c : kMarvaneRover)
            SendGrilCommand(driver, c);
    else
        for (const char* c : kJavadRover)
            SendGrilCommand(driver, c);
    bool roverOff = true, inputSet = true;
    // Both CMR formats share one input mode. Any other unknown format leaves mode null, so no
    // input mode is sent and inputSet stays true.
    const char* mode = format == kFormatRtcm2 ? "rtcm"
                       : format == kFormatRtcm3 ? "rtcm3"
                       : format == kFormatCmr || format == kFormatCmrPlus ? "cmr"
                                                                          : nullptr;
    if (format == kFormatOff) {
        roverOff = Accepted(driver, "%ack%set,/par/rover/mode/,off");
    } else if (mode) {
        // The second class gets a port letter, the first a whole path: "b" and "dev/ser/b" both
        // lead to "/par/dev/ser/b/imode". This has to follow the parameter lists above, which for
        // the first class reset that same setting.
        const QByteArray c = marvane ? Printed("%%ack%%set,/par/dev/ser/%s/imode,%s", input.constData(), mode)
                                     : Printed("%%ack%%set,/par/%s/imode,%s", input.constData(), mode);
        inputSet = Accepted(driver, c);
    }
    // The verdicts of the parameter lists are not counted, and a refused input mode counts for the
    // second class only.
    const bool ok = baseOff && roverOff && (!marvane || inputSet);
    return ok ? 1 : 0;
}

// For 55.758333..., 37.5 and 150.25 the argument is
// {W84,N55d45m30.00000s,E37d30m00.00000s,+150.250}. Seconds are padded with zeros to 8 characters,
// and the height always carries its sign.
QByteArray ReferencePosition(const char* parameter, double latitude, double longitude, double height)
{
    const Dms lat = SplitAngle(latitude, 'N', 'S');
    const Dms lon = SplitAngle(longitude, 'E', 'W');
    return Printed("%%ack%%set,%s,{W84,%c%.0lfd%.0lfm%08.5lfs,%c%.0lfd%.0lfm%08.5lfs,%+.3lf}", parameter, lat.letter,
                   lat.degrees, lat.minutes, lat.seconds, lon.letter, lon.degrees, lon.minutes, lon.seconds, height);
}

// The order matters: both modes and the port's old messages are switched off, then parameters,
// station number and position are set, and the new output is switched on last, so it does not
// start with the previous station's data.
int StartBaseOutput(G2Base& driver, bool marvane, CGPSConfig* config, const QByteArray& port, double latitude,
                    double longitude, double height, int stationId)
{
    const bool roverOff = Accepted(driver, "%ack%set,/par/rover/mode/,off");
    const bool baseOff = Accepted(driver, "%ack%set,/par/base/mode/,off");
    SendGrilCommand(driver, marvane ? Printed("%%ack%%dm,dev/ser/%s", port.constData())
                                    : Printed("%%ack%%dm,%s", port.constData()));
    for (const char* c : kBaseList)
        SendGrilCommand(driver, c);
    SendGrilCommand(driver, Printed("%%ack%%set,/par/rtcm/base/stid,%d", stationId));
    if (marvane)
        SendGrilCommand(driver, Printed("%%ack%%set,/par/rtcm3/base/stid,%d", stationId));
    SendGrilCommand(driver, Printed("%%ack%%set,/par/cmr/base/desc,{\"%d\",\"%d\",\"%d\"}", stationId, stationId,
                                    stationId));
    SendGrilCommand(driver, Printed("%%ack%%set,/par/cmr/base/stid,%d", stationId));
    // The same raised height goes into all four position parameters below. Without a configuration
    // the height is used as given.
    const double h = height + (config ? config->GetAntennaHeight(1) : 0.0);
    for (const char* parameter :
         {"/par/ref/pos/gps/geo", "/par/ref/pos/glo/geo", "/par/ref/arp/gps/geo", "/par/ref/arp/glo/geo"})
        SendGrilCommand(driver, ReferencePosition(parameter, latitude, longitude, h));
    const structProfileG2* p = driver.GetProfile();
    const char* set = p ? OutputSet(marvane, p->Correction.Message, p->Correction.MsgRTCM) : nullptr;
    // Stays true when there is no message set to switch on, so a format without output still
    // succeeds if both modes went off.
    bool output = true;
    if (set)
        output = Accepted(driver, marvane ? Printed("%%ack%%em,/dev/ser/%s,%s", port.constData(), set)
                                          : Printed("%%ack%%em,/%s,%s", port.constData(), set));
    return roverOff && baseOff && output ? 1 : 0;
}

// Zero and negative powers return the lower limit before the logarithm, which has no finite value
// for them.
int UhfPowerDbm(int milliwatts)
{
    if (milliwatts <= 0)
        return 15;
    // The fraction is dropped, not rounded: 500 mW is 26.98 dBm and gives 26. 1000 mW gives 30,
    // and 2000 mW, about 33, is held at 30.
    const int dbm = int(10.0 * std::log10(milliwatts * 0.001) + 30.0);
    return dbm < 15 ? 15 : dbm > 30 ? 30 : dbm;
}

void PreparePort(G2Base& driver)
{
    CGPSSerial& port = driver.Port();
    port.InactivityCheck = 0;
    port.WritePauseSeconds = 0.0;
    port.WritePauseOn = 0;
    port.InactivitySeconds = 5;
    port.SetFrameMode(Framing::TextLines, 0);
    port.SetTerminators("\r\n");
}

int SetElevationMaskValue(G2Base& driver, int mask)
{
    // Each command is sent before the results are combined, so a refusal of the first does not
    // hold back the others. The receiver may then have taken part of the change while
    // m_ElevationMask keeps its old value.
    const bool a = Accepted(driver, Printed("%%ack%%set,/par/pos/elm,%d", mask));
    const bool b = Accepted(driver, Printed("%%ack%%set,/par/out/elm/cur/log,%d", mask));
    const bool c = Accepted(driver, Printed("%%ack%%set,/par/out/elm/cur/term,%d", mask));
    if (!(a && b && c))
        return 0;
    driver.m_ElevationMask = mask;
    return 1;
}

int SetElevationMask(G2Base& driver)
{
    const structProfileG2* p = driver.GetProfile();
    // Index 0 stands in for a selection outside 0 to 2, which keeps the access to Tolerance within
    // those three entries. Without a profile the mask is 10 and the mode "pd".
    const int i = p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    SetElevationMaskValue(driver, p ? p->Tolerance[i].SVElevation : 10);
    const bool code = p && p->Tolerance[i].Solution == 32;
    SendGrilCommand(driver, Printed("%%ack%%set,/par/pos/mode/cur,%s", code ? "cd" : "pd"));
    // Returns 1 whatever the receiver answered; use SetElevationMaskValue where the verdict
    // matters.
    return 1;
}

int GetBasePosition(G2Base& driver, const Replies& replies, double* latitude, double* longitude, double* height)
{
    // BaseMode is read only after the command was accepted, since replies is filled by that
    // exchange; read earlier, it would show an older state. On any failure the caller's variables
    // are left untouched, and null pointers are skipped.
    if (!Accepted(driver, "%req%print,/par/base/mode:on") || replies.BaseMode() != 1)
        return 0;
    if (!Accepted(driver, "%req%print,/par/ref/pos/gps/geo:on"))
        return 0;
    const G2DataPosGeod ref = replies.Reference();
    if (latitude)
        *latitude = ref.m_Lat;
    if (longitude)
        *longitude = ref.m_Lon;
    if (height)
        *height = ref.m_Height;
    return 1;
}

int RequestSatelliteInfo(G2Base& driver, Replies& replies)
{
    // Cleared before the request, because clearing afterwards would throw away what the new reply
    // brought. GSV is requested even when GSA was refused.
    replies.ClearGngsa();
    const bool gsa = Accepted(driver, "out,/cur/term,/msg/nmea/GSA:0");
    const bool gsv = Accepted(driver, "out,/cur/term,/msg/nmea/GSV:0");
    return gsa && gsv ? 1 : 0;
}

int RequestReferenceInfo(G2Base& driver, const Replies& replies)
{
    // No output running means nothing to ask, which counts as success.
    if (replies.OutputOn() != 1)
        return 1;
    return Accepted(driver, "%req%print,/par/pos/pd/ref/pos/geo:on") ? 1 : 0;
}

unsigned LinkInfoFields(unsigned fields)
{
    constexpr int kInstrumentReference = 16;
    // Without the callback the type is taken as 4, which is not the reference, so the fields are
    // returned unchanged.
    const int instrument = driverServices().instrumentType ? driverServices().instrumentType() : 4;
    return instrument == kInstrumentReference ? 0 : fields;
}

int PowerOff(G2Base& driver, int stop, int powerDown)
{
    bool stopped = true;
    // Output is stopped first, while the receiver can still answer. A failed stop does not prevent
    // the power command, but it does make the result 0. Flags other than 1 skip their step.
    if (stop == 1)
        stopped = driver.StopOutput() == 1;
    if (powerDown == 1)
        return SendGrilCommand(driver, "%ack%set,/par/power,off", 0) == kAccepted && stopped ? 1 : 0;
    return stopped ? 1 : 0;
}

int SetDynamics(G2Base& driver, int kinematic, int applyNow)
{
    // Nothing is sent and 0 is returned unless applyNow is 1, so 0 does not always mean a refusal
    // by the receiver.
    if (applyNow != 1)
        return 0;
    const char* c = kinematic == 1 ? "%ack%set,/par/pos/pd/dyn,1" : "%ack%set,/par/pos/pd/dyn,0";
    return SendGrilCommand(driver, c, 0) == kAccepted ? 1 : 0;
}

int ResetReceiver(G2Base& driver)
{
    return SendGrilCommand(driver, "%ack%set,/par/reset,yes", 0) == kAccepted ? 1 : 0;
}

int GetMemoryInfo(G2Base& driver)
{
    return SendGrilCommand(driver, "%req%print,/par/dev/blk/a:on", 0) == kAccepted ? 1 : 0;
}

namespace {

// Puts the argument between double quotes, as in %ack%event,"_SIT=P1". It checks nothing itself: a
// quote inside would end the argument early, so callers check their text first.
ReplyVerdict Event(G2Base& driver, const QByteArray& argument)
{
    return SendGrilCommand(driver, "%ack%event,\"" + argument + "\"");
}

} // namespace

int MarkOccupation(G2Base& driver, CGPSConfig* config, int kind, const char* name, const char* description)
{
    const QByteArray point = name ? QByteArray(name) : QByteArray();
    const QByteArray text = description ? QByteArray(description) : QByteArray();
    // Both texts are checked before the first event goes out, so a mark is never left half sent
    // because of a bad text. This holds for every kind, although only kind 0 sends the
    // description.
    if (!IsSafeValue(point, false) || !IsSafeValue(text, false))
        return 0;
    switch (kind) {
    case 0: {
        Event(driver, "_SIT=" + point);
        Event(driver, "_DSC=" + text);
        if (config) {
            const std::optional<G2Antenna> a = config->GetAntennaList().GetCurrentAntenna(config->GetWorkingAntenna());
            // A catalogue name that could break the argument is left out
            // rather than the whole mark.
            const QByteArray antenna = a ? a->Name.left(20).toLatin1() : QByteArray();
            if (a && IsSafeValue(antenna, false))
                Event(driver, "_ANT=" + antenna);
        }
        const double height = config ? config->GetAntennaHeight(1) : 0.0;
        Event(driver, Printed("_ANH=%.3f", height));
        Event(driver, "_DYN=STATIC");
        break;
    }
    case 1:
        Event(driver, "_SAV=" + point);
        Event(driver, "_DYN=DYNAMIC");
        break;
    case 2:
        Event(driver, "_CAN=" + point);
        Event(driver, "_DYN=DYNAMIC");
        break;
    default:
        break;
    }
    // The events' verdicts are not looked at: 1 means that the texts passed the check, also for an
    // unknown kind, which sends nothing.
    return 1;
}

int StartLogCommands(G2Base& driver, const char* name, int rateCode)
{
    const QByteArray file = name ? QByteArray(name) : QByteArray();
    if (!IsSafeValue(file, true))
        return 0;
    // A null name has become an empty one and was refused above. The log command is sent even if
    // the create command was refused; the result needs both.
    const ReplyVerdict created = SendGrilCommand(driver, "%ack%create,/log/" + file);
    // The rate is converted from milliseconds to the seconds the command takes: 200 ms is printed
    // as "def:0.200000".
    const double seconds = G2BaseHelpers::GetRateMs(rateCode) * 0.001;
    const ReplyVerdict logged = SendGrilCommand(driver, Printed("%%ack%%em,/cur/log,/msg/def:%f", seconds));
    return created == kAccepted && logged == kAccepted ? 1 : 0;
}

int DeleteFiles(G2Base& driver, const char* name)
{
    const QByteArray file = name ? QByteArray(name) : QByteArray();
    // The star is handled before the name check and is not sent itself; the folder is named
    // instead. An empty name fails the check below, so a missing name cannot turn into a remove
    // command without a target.
    if (file == "*")
        return SendGrilCommand(driver, "%ack%remove,/log/", 0) == kAccepted ? 1 : 0;
    if (!IsSafeValue(file, true))
        return 0;
    return SendGrilCommand(driver, "%ack%remove," + file) == kAccepted ? 1 : 0;
}

double ParseGrilAngle(const QString& text)
{
    // The sign is read before the letters are removed, and only from the first character, so a
    // leading blank would lose it.
    const bool negative = text.startsWith(u'S') || text.startsWith(u'W');
    QString t = text;
    // Removal is case-sensitive: the capital S of the hemisphere goes, while the small s after the
    // seconds stays and becomes a separator.
    for (QChar h : {u'N', u'S', u'E', u'W'})
        t.remove(h);
    // Separators become commas so that the field reader can split the text: "N55d45m30.000000s" is
    // now "55,45,30.000000,", and its fields 1 to 3 add up to 55 + 0.75 + 0.008333, or 55.758333.
    for (QChar sep : {u'o', u'd', u'm', u's', u'\''})
        t.replace(sep, u',');
    double degrees = 0, minutes = 0, seconds = 0;
    if (G2BaseHelpers::GetFieldDouble(t, 1, &degrees) != 1 || G2BaseHelpers::GetFieldDouble(t, 2, &minutes) != 1 ||
        G2BaseHelpers::GetFieldDouble(t, 3, &seconds) != 1)
        return 0.0;
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return negative ? -value : value;
}

} // namespace gril
