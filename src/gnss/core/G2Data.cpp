/*
 * Holds the state of one GNSS epoch: position, correction, satellites, L-band and radio, and turns
 * it into the starting statistics of a measurement. The position part also reduces a tilted pole
 * to its tip. For that, SetTilt and UpdateDeclination must have run before ApplyTiltCorrection,
 * because they set the rover mode, the lean and the heading it relies on. Warning and error bits
 * gathered on the way are turned into screen texts on request.
 */
#include "gnss/core/G2Data.h"

#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/GeomagneticModel.h"
#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"

#include <cmath>

namespace {
constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;
constexpr int kInstrumentGnssRover = 4;

int ActiveInstrumentType()
{
    // Without an application object the type is 0, which is not the rover type, so SetTilt then
    // leaves the rover mode off.
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 0;
}

QString FlagTexts(int flags, const char* const texts[3], int oneLine)
{
    QString r;
    // Bit n selects texts[n]: flags 2 give the second text. Higher bits have no text and are
    // ignored.
    for (int bit = 0; bit < 3; ++bit)
        if (flags & (1 << bit))
            r += QString::fromLatin1(texts[bit]);
    if (oneLine == 1)
        r.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return r;
}
} // namespace

// ---------------------------------------------------------------- position

G2DataPosition::G2DataPosition()
{
    Reset(0);
}

void G2DataPosition::ResetSensorGroup()
{
    m_TiltX = m_TiltY = 0;
    m_TipLat = m_TipLon = m_TipHeight = 0;
    m_RoverMode = 0;
    m_TipPresent = 0;
    m_SensorInt1 = m_SensorInt2 = 0;
    m_TiltEnabled = 1;
    // Counts as over the limit until SetTilt has compared a measured tilt.
    m_TiltOverLimit = 1;
    m_Heading = 0;
    m_HeadingValid = 0;
    m_TiltCorrected = 0;
    m_ApplyDeclination = 0;
    m_AutoDeclination = 0;
    m_ManualDeclination = 0;
    m_WarningFlags = 0;
    m_ErrorFlags = 0;
}

void G2DataPosition::Reset(int keepSensorGroup)
{
    m_Geod.Clear();
    m_Cart.Reset();
    m_AntennaHeight = 0;
    m_AntennaHeightType = 1;
    // A value below any real speed marks "not set", since 0 is a valid speed for a receiver
    // standing still.
    m_Speed = -99;
    m_Course = -99;
    m_SolutionType = G2SolNone;
    m_ReceiverSolution = -1;
    m_TiltStartupProgress = 0;
    ClearBaseline();
    m_Time = G2DateTime::GpsEpoch();
    m_TimeBase = 0;
    m_Flags = 0;
    // Any nonzero argument keeps tilt, heading and declination settings, while the position itself
    // is still cleared.
    if (keepSensorGroup == 0)
        ResetSensorGroup();
}

void G2DataPosition::CopyFrom(const G2DataPosition& src, int keepSensorGroup)
{
    // Reset below would wipe the source if an object were copied onto itself.
    if (&src == this)
        return;
    // Also clears what is not assigned below: in a full copy the tip position and m_TipPresent are
    // reset, so ApplyTiltCorrection on the copy works from the pole geometry until SetTiltValues
    // is called again.
    Reset(keepSensorGroup);
    m_Geod = src.m_Geod;
    m_Cart = src.m_Cart;
    m_AntennaHeight = src.m_AntennaHeight;
    m_AntennaHeightType = src.m_AntennaHeightType;
    m_Speed = src.m_Speed;
    m_Course = src.m_Course;
    m_SolutionType = src.m_SolutionType;
    m_ReceiverSolution = src.m_ReceiverSolution;
    m_TiltStartupProgress = src.m_TiltStartupProgress;
    for (int i = 0; i < 3; ++i)
        m_Baseline[i] = src.m_Baseline[i];
    for (int i = 0; i < 9; ++i)
        m_BaselineMatrix[i] = src.m_BaselineMatrix[i];
    m_Time = src.m_Time;
    m_TimeBase = src.m_TimeBase;
    m_Flags = src.m_Flags;
    if (keepSensorGroup == 0) {
        // The receiver's own tip position belongs to the epoch it came with.
        m_TiltX = src.m_TiltX;
        m_TiltY = src.m_TiltY;
        m_RoverMode = src.m_RoverMode;
        m_SensorInt1 = src.m_SensorInt1;
        m_SensorInt2 = src.m_SensorInt2;
        m_TiltEnabled = src.m_TiltEnabled;
        m_TiltOverLimit = src.m_TiltOverLimit;
        m_Heading = src.m_Heading;
        m_HeadingValid = src.m_HeadingValid;
        m_TiltCorrected = src.m_TiltCorrected;
        m_ApplyDeclination = src.m_ApplyDeclination;
        m_AutoDeclination = src.m_AutoDeclination;
        m_ManualDeclination = src.m_ManualDeclination;
        m_WarningFlags = src.m_WarningFlags;
        m_ErrorFlags = src.m_ErrorFlags;
    }
}

void G2DataPosition::ClearBaseline()
{
    for (double& v : m_Baseline)
        v = 0;
    for (double& v : m_BaselineMatrix)
        v = 0;
}

void G2DataPosition::SetTime(G2DateTime time, int mode)
{
    // An invalid time or unknown mode falls back to the GPS epoch with time base 0, for which
    // GetTimeBaseText gives an empty text.
    if (!time.IsValid() || (mode != 1 && mode != 2)) {
        m_Time = G2DateTime::GpsEpoch();
        m_TimeBase = 0;
        return;
    }
    // Mode 1 takes UTC and adds the leap seconds: with a value of 18, 12:00:00 is stored as
    // 12:00:18. Mode 2 is GPS time already. Either way the stored time is GPS time, hence base 2.
    m_Time = mode == 1 ? time.AddSeconds(G2::GetLeapSecondValue()) : time;
    m_TimeBase = 2;
}

QString G2DataPosition::GetTimeBaseText(int parentheses) const
{
    QString t;
    if (m_TimeBase == 1)
        t = QStringLiteral("UTC");
    else if (m_TimeBase == 2)
        t = QStringLiteral("GPS");
    if (parentheses == 1 && !t.isEmpty())
        t = QLatin1Char('(') + t + QLatin1Char(')');
    return t;
}

void G2DataPosition::SetTilt(double tiltX, double tiltY, int enabled, double limit)
{
    m_TiltX = tiltX;
    m_TiltY = tiltY;
    m_TiltEnabled = enabled;
    // GetTotalTilt reads the members, so both angles must be stored first. A tilt equal to the
    // limit counts as over it; with tilt not enabled the flag is 0 whatever the angles are.
    m_TiltOverLimit = enabled == 1 ? (GetTotalTilt() >= limit ? 1 : 0) : 0;
    m_RoverMode = ActiveInstrumentType() == kInstrumentGnssRover ? 1 : 0;
}

void G2DataPosition::SetTiltValues(double latitude, double longitude, double height)
{
    m_TipLat = latitude;
    m_TipLon = longitude;
    m_TipHeight = height;
    m_TipPresent = 1;
}

double G2DataPosition::GetTotalTilt() const
{
    // Combines the two axis angles into the lean from the vertical: 3 and 4 degrees give just
    // under 5. The signs of the angles do not matter here; GetTiltDirection uses them.
    return std::acos(std::cos(m_TiltX * kDegToRad) * std::cos(m_TiltY * kDegToRad)) * kRadToDeg;
}

double G2DataPosition::GetTiltDirection() const
{
    // The direction is relative to the instrument, not to north: tiltX 5 with tiltY 0 gives atan2
    // = 90 and so 270. ApplyTiltCorrection adds the heading to it.
    return angles::wrap360(360.0 - std::atan2(m_TiltX, m_TiltY) * kRadToDeg);
}

void G2DataPosition::UpdateDeclination(double heading)
{
    double h = heading;
    // With declination switched off the heading is taken as it comes. Value 2 is the declination
    // bit in both flag words, and the other bits must survive.
    if (m_ApplyDeclination != 1) {
        m_HeadingValid = 1;
        m_WarningFlags &= ~2;
        m_ErrorFlags &= ~2;
    } else if (m_AutoDeclination != 1) {
        h += m_ManualDeclination;
        m_HeadingValid = 1;
        m_WarningFlags &= ~2;
        m_ErrorFlags &= ~2;
    } else if (m_SolutionType >= G2SolAutonomous) {
        GeomagneticModel model;
        double declination = 0, annual = 0;
        const int status = model.GetDeclination(m_Time.GetYear(), m_Time.GetMonth(), m_Time.GetDay(), m_Geod.m_Lat,
                                                m_Geod.m_Lon, m_Geod.m_Height, &declination, &annual);
        if (status == GeomagneticModel::StatusValid) {
            h += declination;
            m_HeadingValid = 1;
            m_WarningFlags &= ~2;
            m_ErrorFlags &= ~2;
        } else if (status == GeomagneticModel::StatusApproximate) {
            // Usable, but the screen must say the declination is approximate.
            h += declination;
            m_HeadingValid = 1;
            m_WarningFlags |= 2;
            m_ErrorFlags &= ~2;
        } else if (status == GeomagneticModel::StatusOutsideModel) {
            m_WarningFlags |= 2;
            m_HeadingValid = 0;
        } else {
            m_ErrorFlags |= 2;
            m_HeadingValid = 0;
        }
    } else {
        m_HeadingValid = 0;
    }
    // The sum can leave the circle: heading 355 with declination 10 is stored as 5. A sum that is
    // not finite is stored as 0.
    m_Heading = std::isfinite(h) ? angles::wrap360(h) : 0.0;
}

void G2DataPosition::ApplyTiltCorrection(int enable, double heightOffset)
{
    if (m_TiltCorrected == 1)
        return;   // a second call must never move the position twice
    if (enable != 1 || m_RoverMode != 1 || m_HeadingValid != 1) {
        m_TiltCorrected = 0;
        return;
    }
    // A tip position delivered by the receiver takes precedence over the geometry below. The
    // height offset is added only on this path.
    if (m_TipPresent == 1) {
        m_Geod.m_Lat = m_TipLat;
        m_Geod.m_Lon = m_TipLon;
        m_Geod.m_Height = m_TipHeight + heightOffset;
        m_TiltCorrected = 1;
        return;
    }
    const double L = m_AntennaHeight;
    const double t = GetTotalTilt() * kDegToRad;
    const double s = L * std::sin(t);
    // The antenna of a leaning pole sits lower than that of an upright one. For L = 2 and a tilt
    // of 10 degrees, s is about 0.347 and v about 0.030. Adding v gives the height an upright pole
    // would show over the tip, so the full antenna height still applies afterwards.
    const double v = L * (1.0 - std::cos(t));
    // Direction 270 and heading 90 make a lean to north, so b points south: east is 0 and north is
    // -s. The sum may pass 360, which sine and cosine accept.
    const double b = angles::wrap360(GetTiltDirection() + m_Heading) + 180.0; // the tip lies opposite the lean
    const double east = s * std::sin(b * kDegToRad);
    const double north = s * std::cos(b * kDegToRad);
    // Results go to locals first, so a failed calculation leaves m_Geod as it was.
    double lat, lon, height;
    if (CGPSPosition::PositionFromOffset(m_Geod.m_Lat, m_Geod.m_Lon, east, north, m_Geod.m_Height + v, &lat, &lon,
                                         &height) != 1) {
        m_TiltCorrected = 0;
        return;
    }
    m_Geod.m_Lat = lat;
    m_Geod.m_Lon = lon;
    m_Geod.m_Height = height;
    m_TiltCorrected = 1;
}

QString G2DataPosition::GetWarningText(int oneLine) const
{
    static const char* const kTexts[3] = {"Unknown\r\nWarning", "Declination\r\nExpired", "Magnetic\r\nInterference"};
    return FlagTexts(m_WarningFlags, kTexts, oneLine);
}

QString G2DataPosition::GetErrorText(int oneLine) const
{
    static const char* const kTexts[3] = {"Unknown\r\nError", "Declination\r\nCalc Error", "Initialize\r\nIMU"};
    return FlagTexts(m_ErrorFlags, kTexts, oneLine);
}

// ---------------------------------------------------------------- correction

int G2DataCorrection::HasBasePosition() const
{
    // Only all three values at exactly 0 mean "no base"; a base on the equator still counts.
    return (m_RefPos.m_Lat == 0 && m_RefPos.m_Lon == 0 && m_RefPos.m_Height == 0) ? 0 : 1;
}

double G2DataCorrection::SetBaselineLength(double a, double b, double c)
{
    // Length of the three components: 3, 4 and 12 give 13. The separate valid flag tells a length
    // of 0 from no length.
    m_BaselineLength = std::sqrt((c * c + b * b) + a * a);
    m_BaselineLengthValid = 1;
    return m_BaselineLength;
}

void G2DataCorrection::ClearBaselineLength()
{
    m_BaselineLength = 0;
    m_BaselineLengthValid = 0;
}

// ---------------------------------------------------------------- whole record

G2Data::G2Data()
{
    Reset();
}

void G2Data::Reset()
{
    m_Valid = 1;
    m_Position.Reset(0);
    m_Correction.Reset();
    m_Satellites.Reset();
    m_LBand.Reset();
    m_Radio.Reset();
}

void G2Data::CopyFrom(G2Data& source)
{
    if (&source == this)
        return;
    // The cast turns a negative type into a large number, which then fails the test below 2048.
    const unsigned type = static_cast<unsigned>(source.m_Position.m_SolutionType);
    // Changes the source as well as the copy, which is why the parameter is not const. Type 256
    // loses its baseline length, while 32 and 4096 keep it.
    if (type < 2048u && type != 32u)
        source.m_Correction.ClearBaselineLength();
    Reset();
    m_Valid = source.m_Valid;
    m_Position.CopyFrom(source.m_Position, 0);
    m_Correction.CopyFrom(source.m_Correction);
    m_Satellites.CopyFrom(source.m_Satellites, 0);
    m_LBand.CopyFrom(source.m_LBand);
    m_Radio.CopyFrom(source.m_Radio);
}

void G2DataCorrection::DetachText()
{
    // QString shares its buffer between copies; detaching gives each text a buffer of its own.
    for (QString* text : {&m_StationId, &m_Format, &m_Status, &m_RefAntenna, &m_NetAddress})
        text->detach();
}

void G2Data::DetachText()
{
    m_Correction.DetachText();
}

void G2Data::ClearSolution()
{
    // Coordinates and time stay; only the solution state, the DOP values and the satellite counts
    // are cleared.
    m_Position.m_SolutionType = G2SolNone;
    m_Position.m_ReceiverSolution = -1;
    m_Satellites.m_Pdop = m_Satellites.m_Hdop = m_Satellites.m_Vdop = 0;
    m_Satellites.m_SatsUsed = 0;
    m_Satellites.m_SatsTracked = 0;
}

int G2Data::CheckCorrectionAge(int kind, double maxAge, int exemptFirstGroup, int exemptSecondGroup)
{
    // An age equal to the maximum still passes. The result reports the age alone, so it is 1 even
    // when an exemption keeps the solution type.
    const int r = m_Correction.m_Age > maxAge ? 1 : 0;
    // A reference, so the assignment further down changes the stored solution type itself.
    int& type = m_Position.m_SolutionType;
    if (r == 0 || type == G2SolNone)
        return r;
    if (kind == G2SolDifferential || kind == G2SolRtkFloat || kind == G2SolRtkFixed) {
        // Each exemption covers its own list of types: type 512 with exemptFirstGroup 1 keeps its
        // type, but exemptSecondGroup alone does not protect it.
        int lower = 1;
        if ((type == 256 || type == 512 || type == 1024) && exemptFirstGroup == 1)
            lower = 0;
        if ((type == 4096 || type == 8192 || type == 0x4000 || type == 0x10000 || type == 0x20000 || type == 0x40000)
            && exemptSecondGroup == 1)
            lower = 0;
        if (lower == 1)
            type = G2SolAged;
    }
    return r;
}

void G2Data::MakeStatistics(G2DataStatistics& s) const
{
    // Whatever the caller had gathered in s is dropped. With a single epoch the maximum, minimum
    // and lowest values are that epoch's own, and start and end time are the same.
    s = G2DataStatistics();
    s.m_Observations = 1;
    s.m_Geod = m_Position.m_Geod;
    s.m_AntennaHeight = m_Position.m_AntennaHeight;
    s.m_AntennaHeightType = m_Position.m_AntennaHeightType;
    s.m_SingleEpoch = 1;
    for (int i = 0; i < 3; ++i)
        s.m_Baseline[i] = m_Position.m_Baseline[i];
    for (int i = 0; i < 9; ++i)
        s.m_BaselineMatrix[i] = m_Position.m_BaselineMatrix[i];
    s.m_MaxPdop = m_Satellites.m_Pdop;
    s.m_MaxHdop = m_Satellites.m_Hdop;
    s.m_MaxVdop = m_Satellites.m_Vdop;
    s.m_MinSatsUsed = m_Satellites.m_SatsUsed;
    s.m_LowestSolution = m_Position.m_SolutionType;
    s.m_ReceiverSolution = m_Position.m_ReceiverSolution;
    s.m_Correction = m_Correction;
    s.m_PpTimerRunning = 0;
    s.m_RtComplete = 1;
    s.m_PpComplete = 0;
    s.m_StartTime = m_Position.m_Time;
    s.m_EndTime = m_Position.m_Time;
}

// ---------------------------------------------------------------- statistics

void G2DataStatistics::MarkTiltCompensated()
{
    // Adds no sample, so the mean and maximum tilt stay as they are.
    m_TiltUsed = 1;
    m_TiltCompensated = 1;
}

void G2DataStatistics::AddTiltSample(double tilt)
{
    m_TiltUsed = 1;
    if (tilt > m_MaxTilt)
        m_MaxTilt = tilt;
    // Running mean without storing samples: a mean of 2 over 3 samples and a new tilt of 6 give (2
    // * 3 + 6) / 4 = 3. The counter must go up afterwards, as the formula needs the number of
    // earlier samples.
    m_MeanTilt = (m_MeanTilt * m_TiltSamples + tilt) / (m_TiltSamples + 1);
    ++m_TiltSamples;
}
