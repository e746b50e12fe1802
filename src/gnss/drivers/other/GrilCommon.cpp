#include "gnss/drivers/other/GrilCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/drivers/other/GrilReplies.h"

namespace gril {

ReplyVerdict SendGrilCommand(G2Base& driver, const char* text, int, int wait, int tries, int pauseMs)
{
    if (!text)
        return kNoReply;
    const std::size_t n = std::strlen(text);
    if (n > std::size_t(G2Base::kCommandSize) - 3)
        return kNoReply;
    char line[G2Base::kCommandSize];
    std::memcpy(line, text, n);
    line[n] = '\n';
    line[n + 1] = '\r';
    line[n + 2] = '\0';
    return driver.SendCommand(line, 0, wait, tries, pauseMs);
}

ReplyVerdict SendGrilCommand(G2Base& driver, const QByteArray& text, int wait)
{
    // An embedded NUL would cut the command short of what was checked.
    if (text.contains('\0'))
        return kNoReply;
    return SendGrilCommand(driver, text.constData(), 0, wait, 1, 1000);
}

bool Accepted(G2Base& driver, const QByteArray& text)
{
    return SendGrilCommand(driver, text) == kAccepted;
}

QByteArray Printed(const char* format, ...)
{
    char buffer[G2Base::kCommandSize];
    va_list args;
    va_start(args, format);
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
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == ',' || c == '{' || c == '}' || c == '%')
            return false;
        if (fileName && c == '/')
            return false;
    }
    if (fileName && (value.isEmpty() || value.contains("..")))
        return false;
    return true;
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
    const int i = p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    SetElevationMaskValue(driver, p ? p->Tolerance[i].SVElevation : 10);
    const bool code = p && p->Tolerance[i].Solution == 32;
    SendGrilCommand(driver, Printed("%%ack%%set,/par/pos/mode/cur,%s", code ? "cd" : "pd"));
    return 1;
}

int GetBasePosition(G2Base& driver, const Replies& replies, double* latitude, double* longitude, double* height)
{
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
    replies.ClearGngsa();
    const bool gsa = Accepted(driver, "out,/cur/term,/msg/nmea/GSA:0");
    const bool gsv = Accepted(driver, "out,/cur/term,/msg/nmea/GSV:0");
    return gsa && gsv ? 1 : 0;
}

int RequestReferenceInfo(G2Base& driver, const Replies& replies)
{
    if (replies.OutputOn() != 1)
        return 1;
    return Accepted(driver, "%req%print,/par/pos/pd/ref/pos/geo:on") ? 1 : 0;
}

unsigned LinkInfoFields(unsigned fields)
{
    constexpr int kInstrumentReference = 16;
    const int instrument = driverServices().instrumentType ? driverServices().instrumentType() : 4;
    return instrument == kInstrumentReference ? 0 : fields;
}

int PowerOff(G2Base& driver, int stop, int powerDown)
{
    bool stopped = true;
    if (stop == 1)
        stopped = driver.StopOutput() == 1;
    if (powerDown == 1)
        return SendGrilCommand(driver, "%ack%set,/par/power,off", 0) == kAccepted && stopped ? 1 : 0;
    return stopped ? 1 : 0;
}

int SetDynamics(G2Base& driver, int kinematic, int applyNow)
{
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

ReplyVerdict Event(G2Base& driver, const QByteArray& argument)
{
    return SendGrilCommand(driver, "%ack%event,\"" + argument + "\"");
}

} // namespace

int MarkOccupation(G2Base& driver, CGPSConfig* config, int kind, const char* name, const char* description)
{
    const QByteArray point = name ? QByteArray(name) : QByteArray();
    const QByteArray text = description ? QByteArray(description) : QByteArray();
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
    return 1;
}

int StartLogCommands(G2Base& driver, const char* name, int rateCode)
{
    const QByteArray file = name ? QByteArray(name) : QByteArray();
    if (!IsSafeValue(file, true))
        return 0;
    const ReplyVerdict created = SendGrilCommand(driver, "%ack%create,/log/" + file);
    const double seconds = G2BaseHelpers::GetRateMs(rateCode) * 0.001;
    const ReplyVerdict logged = SendGrilCommand(driver, Printed("%%ack%%em,/cur/log,/msg/def:%f", seconds));
    return created == kAccepted && logged == kAccepted ? 1 : 0;
}

int DeleteFiles(G2Base& driver, const char* name)
{
    const QByteArray file = name ? QByteArray(name) : QByteArray();
    if (file == "*")
        return SendGrilCommand(driver, "%ack%remove,/log/", 0) == kAccepted ? 1 : 0;
    if (!IsSafeValue(file, true))
        return 0;
    return SendGrilCommand(driver, "%ack%remove," + file) == kAccepted ? 1 : 0;
}

double ParseGrilAngle(const QString& text)
{
    const bool negative = text.startsWith(u'S') || text.startsWith(u'W');
    QString t = text;
    for (QChar h : {u'N', u'S', u'E', u'W'})
        t.remove(h);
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
