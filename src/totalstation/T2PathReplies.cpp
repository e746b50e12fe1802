#include "totalstation/T2.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Reply parser of the path-command family ("get/...", "set/...", "meas/...").

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// The leading run of number characters after trailing blanks are dropped; a
// text without one reads 0, as the instrument's "get" answers are taken.
double leadingNumber(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    int n = 0;
    while (n < t.size() && std::strchr("0123456789.-+", t[n]) && t[n] != 0)
        ++n;
    return n ? std::strtod(t.left(n).constData(), nullptr) : 0.0;
}

// DDD.MMSS to decimal degrees.
double dmsToDegrees(double value)
{
    const double x = std::fabs(value);
    const double d = std::floor(x);
    const double r = (x - d) * 100.0;
    const double m = std::floor(r + 1e-9);
    const double s = (r - m) * 100.0;
    const double deg = d + m / 60.0 + s / 3600.0;
    return value < 0 ? -deg : deg;
}

} // namespace

int T2::ParsePathCommandReply(const char* lineText)
{
    m_replyStatus2 = 0;
    if (!lineText || !*lineText || std::strlen(lineText) >= 2000)
        return 0;
    const QByteArray line(lineText);
    // A copy cut at its line end: the sender owns the pending text.
    QByteArray pending = pendingCommand();
    for (int i = 0; i < pending.size(); ++i)
        if (pending[i] == '\r' || pending[i] == '\n') {
            pending.truncate(i);
            break;
        }
    if (pending.startsWith("set") && line.startsWith('?'))
        return 1;
    if (line.startsWith("@W127"))
        return 0;

    const int fields = CountFields(lineText, ',');
    double a = 0, b = 0, c = 0;
    const auto two = [&] {
        return fields == 2 && GetFieldNumber(lineText, ',', 0, &a) && GetFieldNumber(lineText, ',', 1, &b);
    };
    const QString text = QString::fromLatin1(line);
    int whole = 0;
    const bool wholeRead = T2::ToInt(leadingNumber(line), &whole);

    if (pending == "get/SN") {
        setText(m_serialText, QStringLiteral("Serial Number: %1").arg(text));
    } else if (pending == "get/instrument_model") {
        setText(m_modelText, QStringLiteral("Model: %1").arg(text));
    } else if (pending == "get/battery_level") {
        setText(m_batteryText, QStringLiteral("Battery Power: %1%").arg(text));
    } else if (pending == "get/laser_pl_intensity") {
        if (!wholeRead)
            return 0;
        m_plummetIntensity = whole;
    } else if (pending == "get/ppm") {
        m_settings.Ppm = leadingNumber(line);
    } else if (pending == "get/refraction_coeff") {
        m_settings.RefractionCoefficient = leadingNumber(line);
    } else if (pending == "get/temp_pressure") {
        if (GetFieldNumber(lineText, ',', 0, &a))
            m_settings.Temperature = a;
        if (GetFieldNumber(lineText, ',', 1, &b))
            m_settings.Pressure = b;
    } else if (pending == "get/compensator") {
        if (!wholeRead)
            return 0;
        m_settings.Compensator = whole;
    } else if (pending == "get/hz_correction") {
        if (!wholeRead)
            return 0;
        m_settings.HzCorrection = whole;
    } else if (pending == "get/display_illumination") {
        if (!wholeRead)
            return 0;
        m_settings.DisplayIllumination = whole == 0 ? 5 : whole;
    } else if (pending == "meas/tilt_all") {
        if (line.startsWith("@E103")) {
            {
                QMutexLocker lock(&m_dataLock);
                m_tiltAcross = NOVALUE;
                m_tiltAlong = NOVALUE;
            }
            m_replyStatus = 2;
            return 1;
        }
        if (!two())
            return 0;
        {
            QMutexLocker lock(&m_dataLock);
            m_tiltAcross = -a * kRadToDeg;
            m_tiltAlong = -b * kRadToDeg;
        }
        m_replyStatus = 0;
    } else if (pending == "meas/angle_gon") {
        if (!two())
            return 0;
        setReplyAngles(a * 0.9, b * 0.9);
        if (m_trackMutex.Lock(500)) {
            m_trackHz = a * 0.9;
            m_trackV = b * 0.9;
            m_replyStatus = 0;
            m_trackMutex.Unlock();
        }
    } else if (pending == "meas/angle_degree") {
        if (!two())
            return 0;
        if (m_trackMutex.Lock(500)) {
            m_trackHz = dmsToDegrees(a);
            m_trackV = dmsToDegrees(b);
            m_trackMutex.Unlock();
        }
    } else if (pending == "meas/all") {
        int result = 0;
        if (line.startsWith("@E139") || line.startsWith("@E155") || line.startsWith("@E156")) {
            m_replyStatus = 64;
            result = 1;
        } else if (line.startsWith("@E151")) {
            m_replyStatus = 4096;
            return 1;
        }
        if (fields != 3 || !GetFieldNumber(lineText, ',', 0, &a) || !GetFieldNumber(lineText, ',', 1, &b)
            || !GetFieldNumber(lineText, ',', 2, &c))
            return result;
        {
            QMutexLocker lock(&m_dataLock);
            m_replySd = a;
            m_replyHz = b * 0.9;
            m_replyV = c * 0.9;
        }
        m_replyStatus = 0;
        setTracked(b * 0.9, c * 0.9, a, true);
    }
    return 1;
}
