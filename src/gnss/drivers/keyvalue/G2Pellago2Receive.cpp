// The extended Pellago driver's parse slot: which line answers the command
// in progress, the values of GET answers, and the position, tilt and
// L-band stream.

#include <cmath>
#include <cstring>
#include <random>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr std::uint32_t kNoStreamedTimeModel = 0x80010004u;
constexpr int kReferenceMode = 16;


// The fixed point the simulated receiver places its fix around.
constexpr double kSimLatitude = 53.562502;
constexpr double kSimLongitude = 9.973679;

using pellago::Field;
using pellago::HasField;

// Field n and every field after it, commas kept.
QString restFrom(const QString& line, int n)
{
    // Skips n - 1 commas. With n = 5, "@GNSS,GET,RADIO.X,OK,A,B" gives "A,B"; a line with fewer
    // commas gives an empty string.
    qsizetype at = 0;
    for (int i = 1; i < n; ++i) {
        at = line.indexOf(u',', at);
        if (at < 0)
            return {};
        ++at;
    }
    return line.mid(at);
}

// The whole first field must match, so the talkers GP and GN pass and a "$GL" sentence does not.
// The comparison is in capitals, which ParseLine() has already produced.
bool isSentence(const QString& id, const char* type)
{
    return id == QLatin1String("$GP") + QLatin1String(type) || id == QLatin1String("$GN") + QLatin1String(type);
}

// The NMEA dialog's rate flags know 1 s to 60 s; the receiver lists others.
int rateFlagOfMs(int ms)
{
    // A rate outside the range becomes 0 without asking for a flag: 200 ms gives 0, while 1000 ms
    // is looked up.
    return ms >= 1000 && ms <= 60000 ? G2BaseHelpers::GetRateFlag(ms) : 0;
}

int baudCodeOf(int baud)
{
    // The codes do not rise with the rate (57600 has a larger one than 115200), so compare them
    // for equality only. An unlisted rate gives 0, and so does the -1 that storeValue() passes for
    // an unreadable number.
    switch (baud) {
    case 9600: return 2048;
    case 19200: return 8192;
    case 38400: return 0x4000;
    case 57600: return 0x40000;
    case 115200: return 0x20000;
    default: return 0;
    }
}

QString trackerStatus(int code)
{
    // The code is the index, so the order of the texts matters, and the bound of 16 below must
    // match the number of entries.
    static const char* const kTexts[] = {"No fix",
                                         "Fix 2D (no diff)",
                                         "Fix 3D (no diff)",
                                         "Fix 2D (with diff)",
                                         "Fix 3D (with diff)",
                                         "RTK float",
                                         "RTK integer fixed",
                                         "RTK float (SureFix)",
                                         "RTK integer fixed (SureFix)",
                                         "RTK SureFix",
                                         "aRTK integer fixed",
                                         "aRTK float",
                                         "aRTK Atlas converged",
                                         "aRTK Atlas un-converged",
                                         "Atlas converged",
                                         "Atlas un-converged"};
    return code >= 0 && code < 16 ? QString::fromLatin1(kTexts[code]) : QStringLiteral("Unknown");
}

// Whole numbers 0 to n-1; the reader thread's own generator.
int randomBelow(int n)
{
    // One generator per thread needs no lock and is seeded once, on the thread's first call. n
    // must be above zero because it is the divisor; randomBelow(25) gives 0 to 24.
    thread_local std::minstd_rand generator{std::random_device{}()};
    return int(generator() % unsigned(n));
}

} // namespace

// Hands the bytes to the framer, which gets this object to call back with lines, binary logs and
// RTCM messages. A line that ends the pending command leaves its verdict in m_LineVerdict, and it
// is copied out here. When the framer reports nothing, the result is 0 and the caller's verdict is
// not written.
int G2Pellago2::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    // Cleared before feeding, so the verdict of an earlier command cannot be reported for this
    // one.
    m_LineVerdict = kNoReply;
    if (!m_Framer.Feed(bytes, length, *this))
        return 0;
    if (verdict)
        *verdict = m_LineVerdict;
    return 1;
}

// Writes m_LineVerdict only for a line that ends the pending command; streamed lines in the same
// bytes leave it alone.
bool G2Pellago2::OnLine(const char* line, int length)
{
    int v = kNoReply;
    if (!ParseLine(line, length, &v))
        return false;
    m_LineVerdict = v;
    return true;
}

// A binary log never answers a command, so its verdict is dropped. The time goes over as seconds
// and ParseBinaryLog() turns it back into milliseconds: 345600250 becomes 345600.25 and then
// 345600250 again.
void G2Pellago2::OnBinary(const novatel::BinaryFrame& frame)
{
    int ignored = kNoReply;
    ParseBinaryLog(frame.messageId, frame.week, double(frame.msOfWeek) * 0.001, frame.body, &ignored);
}

void G2Pellago2::OnRtcm(int number, const unsigned char* payload, int length)
{
    PassRtcmMessage(number, payload, length);
}

// The result is 0 whether or not something was decoded; a null or empty payload is skipped.
int G2Pellago2::PassRtcmMessage(int number, const unsigned char* payload, int length)
{
    // The payload begins with its own 12-bit message number.
    if (payload && length > 0)
        RtcmMessages().DecodeMessage(number, 12, payload, std::size_t(length));
    return 0;
}

// Sorts a line by its first field and returns true only if it ends the pending command. Other
// lines may still update m_Working or the stored settings, which is how unsolicited answers and
// streamed data are taken in.
bool G2Pellago2::ParseLine(const char* text, int length, int* verdict)
{
    if (!text || length <= 0)
        return false;
    const QString asReceived = QString::fromLatin1(text, length);
    // Matching and stored GET values use the capitals. The line as received is kept beside it for
    // the sourcetable, where the case of a mountpoint name counts.
    const QString line = asReceived.toUpper();
    const QString pending = pendingLine();

    int v = kNoReply;
    int released = 0;
    const QString first = Field(line, 1);
    if (!first.startsWith(u'@')) {
        released = parseData(line, asReceived, pending, &v);
    } else if (first == u"@GNSS") {
        released = parseReply(line, pending, &v);
    } else if (first == u"@VXREF") {
        G2DataCorrection& c = m_Working.m_Correction;
        GetFieldDouble(line, 2, &c.m_RefPos.m_Lat);
        GetFieldDouble(line, 3, &c.m_RefPos.m_Lon);
        GetFieldDouble(line, 4, &c.m_RefPos.m_Height);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (line.left(21) == u"@SET,NETWORK.RESET,OK") {
        // This answer carries no "@GNSS" field, so parseReply() would never see it. It counts only
        // while the reset itself is pending; at any other time the line is ignored.
        if (pending == u"SET,NETWORK.RESET") {
            v = kAccepted;
            released = 1;
        }
    } else if (first == u"@VXVCV") {
        // Fields 2 to 10 fill the nine matrix elements in order. Nothing is published here, so the
        // values wait for a later publish.
        for (int i = 0; i < 9; ++i)
            GetFieldDouble(line, 2 + i, &m_Working.m_Position.m_BaselineMatrix[i]);
    } else if (first == u"@VXLBD") {
        parseLBand(line);
    } else if (first == u"@VXPOSE") {
        parsePose(line);
    }
    // The caller's verdict stays as it was for a line that released nothing.
    if (released && verdict)
        *verdict = v;
    return released != 0;
}

// Takes the lines that do not begin with "@". Most only update m_Working and return 0; the result
// is 1 for a satellite sentence that was requested once, or for the file message.
int G2Pellago2::parseData(const QString& line, const QString& asReceived, const QString& pending, int* verdict)
{
    // Dropped first, so such a line cannot reach the sourcetable even while the list is pending.
    if (line.startsWith(u"-GPRS-"))
        return 0;
    const QString id = Field(line, 1);
    const std::uint32_t model = Model();
    G2DataPosition& pos = m_Working.m_Position;
    const int n = CountFields(line);
    double value = 0;
    if (isSentence(id, "VTG")) {
        if (GetFieldDouble(line, 2, &value) == 1)
            pos.m_Course = value;
        // Field 8 is in km/h and is stored in m/s: 36 becomes 10.
        if (GetFieldDouble(line, 8, &value) == 1)
            pos.m_Speed = value * (1.0 / 3.6);
        return 0;
    }
    // A binary position model takes its epochs from message 42 instead. Reading GGA there as well
    // would publish each epoch twice.
    if (isSentence(id, "GGA") && !IsBinaryPositionModel()) {
        if (n == 16)
            parseGga(line);
        return 0;
    }
    // The three deviations are only stored; they go out with the next publish. A sentence with
    // another field count is ignored.
    if (isSentence(id, "GST") && model != kNoStreamedTimeModel) {
        if (n == 10) {
            GetFieldDouble(line, 7, &pos.m_Geod.m_SdLat);
            GetFieldDouble(line, 8, &pos.m_Geod.m_SdLon);
            GetFieldDouble(line, 9, &pos.m_Geod.m_SdHeight);
        }
        return 0;
    }
    if (isSentence(id, "ZDA") && model != kNoStreamedTimeModel) {
        if (n == 8) {
            int day = 0, month = 0, year = 0, hh = 0, mm = 0;
            double ss = 0;
            const QByteArray time = Field(line, 2).toLatin1();
            // Every part must be readable before the time is touched. "123519.50" splits into 12,
            // 35 and 19.5, and the fraction is then cut to give second 19.
            if (HasField(line, 2) && GetFieldInt(line, 3, &day) == 1 && GetFieldInt(line, 4, &month) == 1 &&
                GetFieldInt(line, 5, &year) == 1 && std::sscanf(time.constData(), "%02d%02d%lf", &hh, &mm, &ss) == 3) {
                const G2DateTime t(year, month, day, hh, mm, int(ss));
                // The parts can be readable and still form no date, such as month 13, so the
                // status is checked before the time is set.
                if (t.GetStatus() == G2DateTime::valid)
                    pos.SetTime(t, 1);
            }
        }
        return 0;
    }
    // Any talker is accepted here, for example "$GLGSA", unlike the sentences above.
    if (id.startsWith(u'$') && id.contains(u"GSA")) {
        // For a simulated model the sentence only sets the moment; its content is replaced by the
        // fixed satellite table.
        if (IsSimulatedModel()) {
            simulateSatellites();
        } else {
            int ignored = kNoReply;
            // The parser's own verdict is not used. Whether the sentence answers a command is
            // decided below from the pending line.
            ParseGsaGsv(line, 0, &ignored);
            G2DataSatelliteList& sats = m_Working.m_Satellites;
            // PDOP alone is tested, but all three values are cleared together so that they stay a
            // consistent set.
            if (sats.m_Pdop == 9999.0)
                sats.m_Pdop = sats.m_Hdop = sats.m_Vdop = 0;
        }
        if (pending == u"LOG,GSA,ONCE") {
            *verdict = kAccepted;
            return 1;
        }
        return 0;
    }
    // A simulated model skips this, so real satellites do not mix with those from
    // simulateSatellites().
    if (id.startsWith(u'$') && id.contains(u"GSV") && !IsSimulatedModel()) {
        int ignored = kNoReply;
        ParseGsaGsv(line, 0, &ignored);
        if (pending == u"LOG,GSV,ONCE") {
            *verdict = kAccepted;
            return 1;
        }
        return 0;
    }
    if (line.left(21) == u"WRITE FILE SUCCESSFUL") {
        *verdict = kAccepted;
        return 1;
    }
    // Table lines are collected while the list is pending but never release the command; the
    // "@GNSS" answer to the GET does that.
    if (pending == u"GET,NETWORK.MOUNTPOINTLIST")
        takeSourcetableLine(line, asReceived);
    return 0;
}

// Handles GET answers itself and leaves the other verbs to pairSetLogReply().
// "@GNSS,GET,DEVICE.SYS_MODE,OK,BASE" stores BASE and releases a pending "GET,DEVICE.SYS_MODE". An
// answer nobody waits for is stored too, but returns 0, so its verdict goes no further.
int G2Pellago2::parseReply(const QString& line, const QString& pending, int* verdict)
{
    const QString verb = Field(line, 2);
    if (verb == u"GET") {
        // A refusal may come without a value; an answer needs only its status.
        if (!HasField(line, 3) || !HasField(line, 4))
            return 0;
        const QString key = Field(line, 3);
        if (Field(line, 4) == u"OK") {
            // The whole line for the base position and the radio lists:
            // their values may hold commas of their own.
            storeValue(key, key == u"GPS.BASE.POSITION" ? line
                            : key.startsWith(u"RADIO.") ? restFrom(line, 5)
                                                        : Field(line, 5));
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
            *verdict = kAccepted;
        } else {
            *verdict = kRefused;
        }
        // During GETALL the first answer with a status releases the command. The answers after it
        // are still stored, because storing does not depend on the pending line.
        return pending.left(6) == u"GETALL" || pending == QStringLiteral("GET,") + key ? 1 : 0;
    }
    return pairSetLogReply(line, pending, verdict);
}

// Offers the value to the hardware table first, then to the radio and state handlers, and stops if
// one of those two claims the key. The hardware table claims nothing, so a key listed there can
// have a second use below. Values arrive in capitals, and the comparisons rely on it.
void G2Pellago2::storeValue(const QString& key, const QString& value)
{
    storeHardwareInfo(key, value);
    if (storeRadioValue(key, value) || storeStateValue(key, value))
        return;
    structProfileG2* p = GetProfile();
    bool ok = false;
    // An unreadable number becomes -1, which keeps it apart from a real 0.
    const auto number = [&] {
        const int v = value.toInt(&ok);
        return ok ? v : -1;
    };
    // Uses 64 bits because disk sizes can exceed an int, for example 32000000000. Unreadable text
    // becomes 0 here, not -1.
    const auto figure = [&] {
        const qlonglong v = value.toLongLong(&ok);
        return ok ? std::int64_t(v) : std::int64_t(0);
    };
    if (key == u"GPS.INFO.MODEL") {
        if (value.contains(u"NOVATEL")) {
            m_NovatelBoard = 1;
            // Removes one format bit and keeps the rest; the change is made in the configuration
            // itself.
            if (CGPSConfig* config = Config())
                config->CurrentModel.CorrectionFormats &= ~0x1000u;
        }
    } else if (key == u"ANTENNA.HL1" || key == u"ANTENNA.HL2") {
        const double mm = value.toDouble(&ok);
        // Text that is not a finite number leaves the earlier height in place. The factor turns
        // millimetres into centimetres: 85 is kept as 8.5.
        if (ok && std::isfinite(mm))
            (key == u"ANTENNA.HL1" ? m_AntennaHl1 : m_AntennaHl2) = mm * 0.1;
    } else if (key == u"GPS.BASE.POSITION") {
        // The whole line: its value holds commas of its own.
        QString s = value;
        // After the replacement, "...,OK,REPEAT,9.97|53.56|20.0" has longitude in field 6,
        // latitude in 7 and height in 8. Longitude comes first, in the order setBasePosition()
        // sends.
        s.replace(u'|', u',');
        GetFieldDouble(s, 7, &m_BasePosition.m_Lat);
        GetFieldDouble(s, 6, &m_BasePosition.m_Lon);
        GetFieldDouble(s, 8, &m_BasePosition.m_Height);
    } else if (key == u"LBAND.ENABLE") {
        m_LBandConfig.m_ServiceSwitch = value == u"YES" ? 1 : 0;
    } else if (key == u"SENSOR.INFO.HARDWARE_VER") {
        // Only version 0 changes the flag; any other version leaves it as it stood.
        if (value == u"0")
            m_TiltSensorPresent = 0;
    } else if (key == u"NETWORK.SIGNAL_LEVEL") {
        m_NetworkSignalLevel = number();
    } else if (key == u"DEVICE.RECORD.POINTNAME") {
        m_RecordPointName = value;
    } else if (key == u"NETWORK.LOCAL_IP") {
        // The answer holds the address alone, so the port is taken from the profile. Outside
        // reference mode neither is touched.
        if (p && p->Mode == kReferenceMode) {
            m_Working.m_Correction.m_NetAddress = value;
            m_Working.m_Correction.m_NetPort = p->PPP.Port;
        }
    } else if (key == u"DISK.TYPE") {
        m_DiskType = value == u"INTERNAL" ? 2 : value == u"SDCARD" ? 1 : 0;
    } else if (key == u"DISK.INT_FREESPACE") {
        m_InternalFreeSpace = figure();
    } else if (key == u"DISK.INT_TOTALSPACE") {
        m_InternalTotalSpace = figure();
    } else if (key == u"DISK.SD_FREESPACE") {
        m_SdFreeSpace = figure();
    } else if (key == u"DISK.SD_TOTALSPACE") {
        m_SdTotalSpace = figure();
    } else if (key == u"DISK.FREESPACE") {
        // This key does not say which disk it means, so both get the same figure.
        m_InternalFreeSpace = m_SdFreeSpace = figure();
    } else if (key == u"DISK.TOTALSPACE") {
        m_InternalTotalSpace = m_SdTotalSpace = figure();
    } else if (key == u"DEVICE.LOGLIST") {
        QString v = value;
        v.replace(u':', u',');
        v.replace(u'|', u',');
        static const char* const kNames[] = {"GGA", "GSA", "GSV", "ZDA", "GST", "GLL", "RMC", "VTG"};
        // Must stay in the same order as kNames, since one index serves both arrays.
        std::atomic<int>* const rates[] = {&m_NmeaRateGga, &m_NmeaRateGsa, &m_NmeaRateGsv, &m_NmeaRateZda,
                                           &m_NmeaRateGst, &m_NmeaRateGll, &m_NmeaRateRmc, &m_NmeaRateVtg};
        // The value alone, numbered from field 1; a pair out of its place
        // sets nothing, so a reordered list cannot put one rate on another.
        const QString s = QStringLiteral(",") + v;
        // "GGA:1000|GSA:5000" has become ",GGA,1000,GSA,5000": i = 0 reads the name from field 2
        // and the rate from 3, i = 1 from fields 4 and 5. A sentence missing from the list keeps
        // its earlier rate.
        for (int i = 0; i < 8; ++i) {
            int ms = 0;
            if (Field(s, 2 + 2 * i) == QLatin1String(kNames[i]) && GetFieldInt(s, 3 + 2 * i, &ms) == 1)
                *rates[i] = rateFlagOfMs(ms);
        }
    } else if (key == u"EXTERNAL.BAUD") {
        m_ExternalBaudCode = baudCodeOf(number());
    } else if (key == u"GPS.GLONASS" || key == u"GPS.GALILEO" || key == u"GPS.BEIDOU" || key == u"GPS.SBAS") {
        // Each answer adds its own bit, so the four may arrive in any order without undoing one
        // another.
        if (value == u"ENABLE")
            m_ConstellationFlags |= key == u"GPS.GLONASS"  ? G2SysGlonass
                                    : key == u"GPS.GALILEO" ? G2SysGalileo
                                    : key == u"GPS.BEIDOU"  ? G2SysBeidou
                                                            : G2SysSbas;
    }
}

// Each line replaces the whole L-band state: a missing or unreadable number becomes 0 instead of
// keeping the previous one. The frequency is converted from MHz to Hz, so 1545.855 becomes
// 1545855000.
void G2Pellago2::parseLBand(const QString& s)
{
    G2DataLBandInfo& l = m_Working.m_LBand;
    const auto integer = [&](int n) {
        int v = 0;
        return GetFieldInt(s, n, &v) == 1 ? v : 0;
    };
    double mhz = 0;
    l.m_Frequency = GetFieldDouble(s, 2, &mhz) == 1 ? mhz * 1000000.0 : 0.0;
    l.m_ServiceId = Field(s, 3);
    l.m_StatusLast = integer(4);
    l.m_StatusValues[0] = integer(5);
    l.m_StatusValues[1] = integer(7);
    l.m_StatusValues[2] = integer(8);
    // Starts at -1 so that an unreadable field shows as "Unknown"; 0 would claim "No fix".
    int tracker = -1;
    l.m_TrackingState = trackerStatus(GetFieldInt(s, 6, &tracker) == 1 ? tracker : -1);
}

void G2Pellago2::parsePose(QString s)
{
    // Separates a checksum from the last value: "1*5C" becomes "1,5C". The line is taken by value
    // because it is edited here.
    s.replace(u'*', u',');
    int flag11 = 0;
    // Only a readable 1 in field 11 removes the half turn; a missing field counts as 180 degrees.
    const double offset = GetFieldInt(s, 11, &flag11) == 1 && flag11 == 1 ? 0.0 : 180.0;
    double f3 = 0, f4 = 0, heading = 0;
    GetFieldDouble(s, 3, &f3);
    GetFieldDouble(s, 4, &f4);
    GetFieldDouble(s, 6, &heading);
    int state = 0;
    GetFieldInt(s, 8, &state);
    // With f3 = 1 and f4 = 2, a swapped model gives -1 and 2, any other 2 and 1.
    const double firstAngle = IsAxisSwappedModel() ? -f3 : f4;
    const double secondAngle = IsAxisSwappedModel() ? f4 : f3;

    G2DataPosition& pos = m_Working.m_Position;
    const structProfileG2* p = GetProfile();
    const bool compensation = HasTiltCompensation() == 1;
    // The flag is set only if the profile asks for compensation and the state is not 1. Without a
    // profile it is cleared.
    if (compensation && !IsSimulatedModel()) {
        if (state == 1 || !p || p->ElectronicBubble.TiltCompensated == 0)
            pos.m_Flags &= ~4;
        else
            pos.m_Flags |= 4;
    }
    if (p && p->ElectronicBubble.Enable == 1) {
        const int reject = p->ElectronicBubble.TiltReject == 1 && IsTiltSuppressedMode() == 0 ? 1 : 0;
        pos.SetTilt(firstAngle, secondAngle, reject, p->ElectronicBubble.TiltRejectValue);
    } else {
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        pos.m_TipPresent = 0;
    }
    if (compensation) {
        // Must follow SetTilt(), so that the direction belongs to this line's tilt. A heading of
        // 200 with a direction of 30 and the 180 offset gives 350.
        pos.UpdateDeclination(heading - pos.GetTiltDirection() + offset);
    } else {
        pos.m_Heading = 0;
        pos.m_HeadingValid = 0;
    }
    PublishPosition(G2KeepPosition, G2NoticeAlways);
}

// Runs once per epoch, before publishing. The declination settings are copied from the profile
// each time, so a changed setting applies from the next epoch on.
void G2Pellago2::tiltStep()
{
    G2DataPosition& pos = m_Working.m_Position;
    pos.m_TiltCorrected = 0;
    const structProfileG2* p = GetProfile();
    if (HasTiltSensor() != 1 || !p || p->ElectronicBubble.Enable != 1 || IsTiltSuppressedMode() != 0) {
        // No tilt in this epoch: it must not be refused as over the limit.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        return;
    }
    pos.m_ApplyDeclination = 0;
    pos.m_AutoDeclination = p->ElectronicBubble.MagneticDeclinationComputed;
    pos.m_ManualDeclination = p->ElectronicBubble.MagneticDeclinationValue;
    pos.ApplyTiltCorrection(HasTiltCompensation() == 1 && p->ElectronicBubble.TiltCompensated == 1 ? 1 : 0, 0.0);
}

// Closes an epoch for both GGA and the binary position. Baseline and tilt come first because they
// still change the position being published. The last solution and correction count are kept for
// the polling that StartTimerThread() sets up. The satellite epoch ends only after publishing, so
// the collected satellites belong to this position.
void G2Pellago2::publishEpoch()
{
    pellago::UpdateBaseline(*this);
    tiltStep();
    m_LastSolution = m_Working.m_Position.m_SolutionType;
    m_LastCorrectionCount = m_Working.m_Correction.m_Received;
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    m_Working.m_Satellites.EndEpoch();
}

void G2Pellago2::parseGga(const QString& s)
{
    // Quality 7 is autonomous here. The tilt is "@VXPOSE"'s: the sentence
    // leaves it alone.
    pellago::ReadGga(*this, Config(), s, G2SolAutonomous, false, rover());
    publishEpoch();
}

int G2Pellago2::ParseBinaryLog(int messageId, int week, double seconds, QByteArrayView message, int*)
{
    novatel::BinaryFrame frame;
    frame.messageId = messageId;
    frame.week = week;
    // Rounded because the product can land just under a whole millisecond and truncation would
    // lose it. A full week is 604800000 ms, which fits a 32-bit long.
    frame.msOfWeek = std::uint32_t(std::lround(seconds * 1000.0));
    frame.body = message;
    // For other models message 42 is ignored, since their epochs come from GGA.
    if (messageId == 42 && IsBinaryPositionModel())
        parseBestPos(frame);
    else if (messageId == 175)
        parseRefStation(frame);
    return 0;
}

// A log that cannot be read publishes no epoch. The simulation runs after the reading and before
// the publish, so its values replace the received ones.
void G2Pellago2::parseBestPos(const novatel::BinaryFrame& frame)
{
    if (!pellago::ReadBestPos(*this, frame, rover(), Config() ? Config()->GetAntennaHeight(2) : 0.0))
        return;
    if (IsSimulatedModel())
        simulateFix();
    publishEpoch();
}

void G2Pellago2::parseRefStation(const novatel::BinaryFrame& frame)
{
    if (pellago::ReadRefStation(*this, frame))
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2Pellago2::simulateFix()
{
    // Picks a whole-degree direction and a distance of 0 to 0.024, so the fix scatters closely
    // around the fixed point.
    const double d = randomBelow(360) * (M_PI / 180.0);
    const double r = randomBelow(25) * 0.001;
    G2DataPosition& pos = m_Working.m_Position;
    double lat = kSimLatitude, lon = kSimLongitude, h = 0;
    if (CGPSPosition::PositionFromOffset(kSimLatitude, kSimLongitude, r * std::sin(d), r * std::cos(d), 0.0, &lat,
                                         &lon, &h) != 1) {
        lat = kSimLatitude;
        lon = kSimLongitude;
    }
    pos.m_Geod.m_Lat = lat;
    pos.m_Geod.m_Lon = lon;
    const double antenna = Config() ? Config()->GetAntennaHeight(2) : 0.0;
    // Gives 19.975 to 20.023 less the antenna height; with an antenna height of 2.0 the result
    // lies between 17.975 and 18.023.
    pos.m_Geod.m_Height = randomBelow(25) * 0.002 - 0.025 + 20.0 - antenna;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 2;
    // Each deviation lies between 0.010 and 0.024.
    pos.m_Geod.m_SdLat = randomBelow(15) * 0.001 + 0.01;
    pos.m_Geod.m_SdLon = randomBelow(15) * 0.001 + 0.01;
    pos.m_Geod.m_SdHeight = randomBelow(15) * 0.001 + 0.01;
    pos.m_SolutionType = G2SolRtkFixed;
    m_Working.m_Correction.m_Age = 1.0;
    m_Working.m_Satellites.m_SatsUsed = 10;
}

void G2Pellago2::simulateSatellites()
{
    // Each row is PRN, azimuth and elevation. The ten rows match the 10 used satellites that
    // simulateFix() reports, so change both together.
    static const int kSats[10][3] = {{2, 68, 29},   {5, 96, 56},   {9, 16, 3},    {12, 173, 20}, {20, 182, 38},
                                     {21, 250, 27}, {25, 206, 47}, {26, 320, 16}, {29, 309, 78}, {31, 282, 13}};
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    sats.m_Pdop = 1.6;
    sats.m_Hdop = 0.9;
    sats.m_Vdop = 1.3;
    for (const auto& s : kSats) {
        G2DataSatellite sat;
        sat.m_Prn = s[0];
        sat.m_Azimuth = s[1];
        sat.m_Elevation = s[2];
        sat.m_Signal[0] = 50.0;
        sat.m_Used = 1;
        sat.m_System = G2SysGps;
        sats.AddOrUpdate(sat, 0);
    }
}
