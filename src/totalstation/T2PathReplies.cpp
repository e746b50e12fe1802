/*
 * Reads one answer line according to the path command that is pending and stores the result in the
 * driver. ReadPathReply has no side effects: it picks a branch by the command's text and fills a
 * T2PathReply, and storePath then copies the filled members. A branch that can't use its line
 * returns early, mostly with Answered still 0, while reaching the end of the function sets it to
 * 1. Angles arrive in gon, degrees-minutes-seconds or radians and leave as decimal degrees.
 */
#include "totalstation/T2PathReplies.h"

#include "totalstation/T2.h"
#include "totalstation/T2StoreRead.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Reply parser of the path-command family ("get/...", "set/...", "meas/..."):
// the line read alone, then stored by the driver.

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// The leading run of number characters after trailing blanks are dropped; a
// text without one reads 0, as the instrument's "get" answers are taken.
double leadingNumber(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    int n = 0;
    // strchr also finds the terminating zero of its list, so a zero byte in the text needs the
    // second test to end the run.
    while (n < t.size() && std::strchr("0123456789.-+", t[n]) && t[n] != 0)
        ++n;
    return n ? std::strtod(t.left(n).constData(), nullptr) : 0.0;
}

// DDD.MMSS to decimal degrees.
double dmsToDegrees(double value)
{
    // Works on the absolute value so that floor cuts towards zero; the sign returns at the end.
    // 123.4530 gives d 123, m 45 and s 30, about 123.7583.
    const double x = std::fabs(value);
    const double d = std::floor(x);
    const double r = (x - d) * 100.0;
    // The small addition guards against binary rounding: 45 minutes held as 44.9999999999 would
    // otherwise become 44 minutes and nearly 100 seconds, about 40 seconds too much.
    const double m = std::floor(r + 1e-9);
    const double s = (r - m) * 100.0;
    const double deg = d + m / 60.0 + s / 3600.0;
    return value < 0 ? -deg : deg;
}

} // namespace

T2PathReply ReadPathReply(const QByteArray& line, const QByteArray& pendingText)
{
    T2PathReply r;
    // An empty line or one of 2000 bytes or more is ignored, and the command stays unanswered.
    if (line.isEmpty() || line.size() >= 2000)
        return r;
    const char* lineText = line.constData();
    // Cut at its line end: the answer follows the command's own text.
    QByteArray pending = pendingText;
    for (int i = 0; i < pending.size(); ++i)
        if (pending[i] == '\r' || pending[i] == '\n') {
            pending.truncate(i);
            break;
        }
    // A "?" ends the wait for a "set" command without storing anything.
    if (pending.startsWith("set") && line.startsWith('?')) {
        r.Answered = 1;
        return r;
    }
    // Dropped before the branches, since those that take any text would otherwise accept it as
    // their answer.
    if (line.startsWith("@W127"))
        return r;

    const int fields = T2::CountFields(lineText, ',');
    double a = 0, b = 0, c = 0;
    // Needs exactly two readable fields. On success a and b hold them, and the branches use them
    // directly.
    const auto two = [&] {
        return fields == 2 && T2::GetFieldNumber(lineText, ',', 0, &a) && T2::GetFieldNumber(lineText, ',', 1, &b);
    };
    const QString text = QString::fromLatin1(line);
    int whole = 0;
    // A text without a leading number gives 0 here, so it reads as the value 0 and not as a
    // failure.
    const bool wholeRead = T2::ToInt(leadingNumber(line), &whole);

    // A command with no branch of its own falls through to the end, where whatever line came
    // counts as its answer.
    if (pending == "get/SN") {
        r.SerialText = QStringLiteral("Serial Number: %1").arg(text);
    } else if (pending == "get/instrument_model") {
        r.ModelText = QStringLiteral("Model: %1").arg(text);
    } else if (pending == "get/battery_level") {
        r.BatteryText = QStringLiteral("Battery Power: %1%").arg(text);
    } else if (pending == "get/laser_pl_intensity") {
        if (!wholeRead)
            return r;
        r.PlummetIntensity = whole;
    } else if (pending == "get/ppm") {
        r.Ppm = leadingNumber(line);
    } else if (pending == "get/refraction_coeff") {
        r.RefractionCoefficient = leadingNumber(line);
    } else if (pending == "get/temp_pressure") {
        // Each field is taken separately, so one may be stored without the other, and the command
        // is answered either way.
        if (T2::GetFieldNumber(lineText, ',', 0, &a))
            r.Temperature = a;
        if (T2::GetFieldNumber(lineText, ',', 1, &b))
            r.Pressure = b;
    } else if (pending == "get/compensator") {
        if (!wholeRead)
            return r;
        r.Compensator = whole;
    } else if (pending == "get/hz_correction") {
        if (!wholeRead)
            return r;
        r.HzCorrection = whole;
    } else if (pending == "get/display_illumination") {
        if (!wholeRead)
            return r;
        // A reported 0 is passed on as 5; other values stay as they are.
        r.DisplayIllumination = whole == 0 ? 5 : whole;
    } else if (pending == "meas/tilt_all") {
        if (line.startsWith("@E103")) {
            // The tilts are filled with NOVALUE rather than left empty, so storePath replaces the
            // old readings instead of keeping them.
            r.TiltAcross = NOVALUE;
            r.TiltAlong = NOVALUE;
            r.Status = 2;
            r.Answered = 1;
            return r;
        }
        if (!two())
            return r;
        // Radians to degrees with the sign turned: 0.01 becomes about -0.573.
        r.TiltAcross = -a * kRadToDeg;
        r.TiltAlong = -b * kRadToDeg;
        r.Status = 0;
    } else if (pending == "meas/angle_gon") {
        if (!two())
            return r;
        // Gon to degrees, 100 gon being 90. The tracked pair has its own status, which storePath
        // writes only when it gets the track lock.
        r.Hz = a * 0.9;
        r.V = b * 0.9;
        r.TrackedHz = a * 0.9;
        r.TrackedV = b * 0.9;
        r.TrackedStatus = 0;
    } else if (pending == "meas/angle_degree") {
        if (!two())
            return r;
        // Only the tracked angles are filled; the reply angles and the status stay as they were.
        r.TrackedHz = dmsToDegrees(a);
        r.TrackedV = dmsToDegrees(b);
    } else if (pending == "meas/all") {
        if (line.startsWith("@E139") || line.startsWith("@E155") || line.startsWith("@E156")) {
            r.Status = 64;
            r.Answered = 1;
        } else if (line.startsWith("@E151")) {
            r.Status = 4096;
            r.Answered = 1;
            return r;
        }
        // The distance comes first, then the two angles in gon: "10.5,100,50" gives Sd 10.5, Hz 90
        // and V 45. An early return here keeps the Status and Answered set for the error codes
        // above.
        if (fields != 3 || !T2::GetFieldNumber(lineText, ',', 0, &a) || !T2::GetFieldNumber(lineText, ',', 1, &b)
            || !T2::GetFieldNumber(lineText, ',', 2, &c))
            return r;
        r.Sd = a;
        r.Hz = b * 0.9;
        r.V = c * 0.9;
        r.Status = 0;
    }
    r.Answered = 1;
    return r;
}

int T2::storePath(const T2PathReply& r)
{
    m_replyStatus2 = 0;
    if (r.SerialText)
        setText(m_serialText, *r.SerialText);
    if (r.ModelText)
        setText(m_modelText, *r.ModelText);
    if (r.BatteryText)
        setText(m_batteryText, *r.BatteryText);
    T2StoreRead(m_plummetIntensity, r.PlummetIntensity);
    T2StoreRead(m_settings.Ppm, r.Ppm);
    T2StoreRead(m_settings.RefractionCoefficient, r.RefractionCoefficient);
    T2StoreRead(m_settings.Temperature, r.Temperature);
    T2StoreRead(m_settings.Pressure, r.Pressure);
    T2StoreRead(m_settings.Compensator, r.Compensator);
    T2StoreRead(m_settings.HzCorrection, r.HzCorrection);
    T2StoreRead(m_settings.DisplayIllumination, r.DisplayIllumination);
    if (r.TiltAcross || r.TiltAlong) {
        QMutexLocker lock(&m_dataLock);
        // An empty side gets its own current value back, which is a read and a write, so both
        // happen under the lock.
        m_tiltAcross = r.TiltAcross.value_or(m_tiltAcross);
        m_tiltAlong = r.TiltAlong.value_or(m_tiltAlong);
    }
    // Only "meas/all" fills Sd, and it fills Hz, V and Status with it, so they are dereferenced
    // unchecked. A new branch that sets Sd must set them too.
    if (r.Sd) {
        // A full measurement: the answer's values, then the tracked copy.
        {
            QMutexLocker lock(&m_dataLock);
            m_replySd = *r.Sd;
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
        }
        m_replyStatus = *r.Status;
        setTracked(*r.Hz, *r.V, *r.Sd, true);
        return r.Answered;
    }
    if (r.Hz && r.V)
        setReplyAngles(*r.Hz, *r.V);
    // The lock is tried last, so it is taken only when there are angles to store. If it isn't
    // obtained, the tracked values and their status stay unchanged, but the answer still counts.
    if (r.TrackedHz && r.TrackedV && m_trackMutex.Lock(500)) {
        m_trackHz = *r.TrackedHz;
        m_trackV = *r.TrackedV;
        if (r.TrackedStatus)
            m_replyStatus = *r.TrackedStatus;
        m_trackMutex.Unlock();
    }
    // Reached by the tilt answers and by the error codes of "meas/all"; a full measurement has
    // already returned.
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}
