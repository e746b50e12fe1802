#include "totalstation/T2.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cmath>
#include <cstring>

#include "ui/units/CSurveyUtility.h"

// Reply parser of the /D family: letter answers ("Ea", "Ee", "Ef", "Dq",
// "De", A) and the numbered parameters of "/Dm" and "/Dp".

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kDc3 = 0x13;

} // namespace

void T2::prepareLetterReply(char* line, bool tidyBlanks)
{
    char* p = line;
    while (*p == '\r' || *p == '\n')
        ++p;
    std::memmove(line, p, std::strlen(p) + 1);
    if (char* lf = std::strchr(line, '\n'))
        *lf = 0;
    if (char* cr = std::strchr(line, '\r'))
        *cr = 0;
    if (tidyBlanks) {
        char* out = line;
        for (const char* in = line; *in; ++in) {
            if (*in == ' ' && (in[1] == ' ' || in[1] == ',' || in[1] == 0 || (out > line && out[-1] == ',')))
                continue;
            *out++ = *in;
        }
        *out = 0;
    }
    for (char* c = line; *c; ++c)
        if (*c == ' ')
            *c = ',';
}

double T2::DdmsToDegrees(double ddmmss)
{
    const double sign = ddmmss < 0 ? -1.0 : 1.0;
    // Rounded to a ten-thousandth of a second so 0.3 does not become 0.29999.
    const double a = std::round(std::fabs(ddmmss) * 1e8) / 1e8;
    const double deg = std::floor(a);
    const double mmss = (a - deg) * 100.0;
    const double min = std::floor(mmss + 1e-9);
    const double sec = (mmss - min) * 100.0;
    return sign * (deg + min / 60.0 + sec / 3600.0);
}

T2InstrumentSettings T2::GetInstrumentSettings() const
{
    QMutexLocker lock(&m_dataLock);
    return m_settings;
}

double T2::GetBatteryValue() const
{
    QMutexLocker lock(&m_dataLock);
    return m_batteryValue;
}

int T2::ParseSlashDReply(char* line, int length)
{
    if (!line || length <= 0)
        return 0;
    prepareLetterReply(line, false);
    const QByteArray pending = pendingCommand();
    if (line[0] == kAck) {
        setAnswerStatus(pending, 0);
        return 1;
    }
    if (line[0] == kNak)
        return 0;

    const char* L = line;
    const int n = CountFields(L, ',');
    double a = 0, b = 0, c = 0;

    // Common ending of the measurement records: stamp, class 0, tracked values.
    const auto finish = [&](double hz, double v, double sd, bool withFlag) {
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz;
            m_replyV = v;
            if (sd != NOVALUE)
                m_replySd = sd;
        }
        m_measureTime = Ticks();
        setAnswerStatus(pending, 0);
        const Reading r = GetReplyReading();
        setTracked(r.Hz, r.V, r.Sd, withFlag);
        return 1;
    };

    if (std::strncmp(L, "Ef", 2) == 0) {
        if (n == 5 && GetFieldNumber(L, ',', 1, &a) && GetFieldNumber(L, ',', 2, &b) && GetFieldNumber(L, ',', 3, &c))
            return finish(c / 36000.0, b / 36000.0, a * 0.0001, true);
        if (n == 11) {
            if (!GetFieldNumber(L, ',', 7, &a) || !GetFieldNumber(L, ',', 5, &b) || !GetFieldNumber(L, ',', 6, &c))
                return 0;
            return finish(c, b, a, true);
        }
    }
    if (pending.isEmpty() && n >= 3) {
        if (!GetFieldNumber(L, ',', 1, &a) || !GetFieldNumber(L, ',', 2, &b))
            return 0;
        return finish(DdmsToDegrees(b * 0.0001), DdmsToDegrees(a * 0.0001), NOVALUE, false);
    }
    if (pending.size() == 1 && pending[0] == kDc3 && n >= 3) {
        if (!GetFieldNumber(L, ',', 1, &a) || !GetFieldNumber(L, ',', 0, &b))
            return 0;
        return finish(b / 36000.0, a / 36000.0, NOVALUE, false);
    }

    if (pending == "Ea\r\n" && std::strncmp(L, "Ea", 2) == 0 && n >= 8) {
        int status = 0;
        double sd = NOVALUE, v = NOVALUE, hz = NOVALUE;
        if (GetFieldNumber(L, ',', 5, &a)) {
            sd = a;
            m_measureTime = Ticks();
        } else {
            status = 64;
        }
        const Reading old = GetReplyReading();
        v = GetFieldNumber(L, ',', 6, &a) ? DdmsToDegrees(a) : (status = 4096, old.V);
        hz = GetFieldNumber(L, ',', 7, &a) ? DdmsToDegrees(a) : (status = 4096, old.Hz);
        if (m_tiltWarning)
            status = 4096;
        finish(hz, v, sd, true);
        m_replyStatus = status;
        return 1;
    }
    if (pending == "Ee\r\n" && std::strncmp(L, "Ee", 2) == 0 && n >= 9) {
        if (GetFieldNumber(L, ',', 5, &a) && GetFieldNumber(L, ',', 6, &b)) {
            setReplyAngles(DdmsToDegrees(b), DdmsToDegrees(a));
            m_replyStatus = 0;
        } else {
            setReplyAngles(-99999999.0, -99999999.0);
            m_replyStatus = 4096;
        }
        // A tilt that is not a number counts as level rather than as a warning.
        double t1 = 0, t2 = 0;
        if (GetFieldNumber(L, ',', 7, &a))
            t1 = CSurveyUtility::NormalizeAngleSigned(DdmsToDegrees(a), UA_DecDeg);
        if (GetFieldNumber(L, ',', 8, &b))
            t2 = CSurveyUtility::NormalizeAngleSigned(-DdmsToDegrees(b), UA_DecDeg);
        {
            QMutexLocker lock(&m_dataLock);
            m_tiltAcross = t1;
            m_tiltAlong = t2;
        }
        m_tiltWarning = std::sqrt(t1 * t1 + t2 * t2) > 0.05 ? 1 : 0;
        return 1;
    }
    char field[256];
    if (pending == "A\r\n" && L[0] == 'A' && n >= 2) {
        if (GetField(L, ',', 1, field, sizeof field))
            setText(m_serialText, QStringLiteral("Serial Number: %1").arg(QString::fromLatin1(field)));
        return 1;
    }
    if (pending == "Dq\r\n" && std::strncmp(L, "Dq", 2) == 0) {
        if (!IntFieldsFit(L, ',', {1, 2, 3}))
            return 0;
        int v = -1;
        QMutexLocker lock(&m_modelLock);
        if (GetFieldInt(L, ',', 1, &v) && v == 0)
            for (int i = 3; i <= 8; ++i)
                m_model.EdmModes[i].Length = 0;
        if (GetFieldInt(L, ',', 2, &v) && v == 1) {
            m_model.ReadModeCommand1.Length = 0;
            m_model.ReadModeCommand2.Length = 0;
        }
        if (GetFieldInt(L, ',', 3, &v) && v == 1) {
            m_model.GuideLightOffCommand.Length = 0;
            m_model.GuideLightLowCommand.Length = 0;
            m_model.GuideLightMediumCommand.Length = 0;
            m_model.GuideLightHighCommand.Length = 0;
        }
        return 1;
    }
    if (pending == "De\r\n" && std::strncmp(L, "De", 2) == 0) {
        QMutexLocker lock(&m_dataLock);
        if (GetFieldNumber(L, ',', 3, &a))
            m_settings.Temperature = a;
        if (GetFieldNumber(L, ',', 4, &a))
            m_settings.Pressure = a;
        if (GetFieldNumber(L, ',', 5, &a))
            m_settings.Ppm = a;
        return 1;
    }
    if (pending.startsWith("/Dm ") && std::strncmp(L, "Dm", 2) == 0) {
        int param = 0, value = 0;
        if (!IntFieldsFit(L, ',', {1, 4}))
            return 0;
        if (GetFieldInt(L, ',', 1, &param) && GetFieldInt(L, ',', 4, &value)) {
            QMutexLocker lock(&m_dataLock);
            switch (param) {
            case 0: m_settings.Dn0Value = value; break;
            case 1: m_settings.TiltCorrection = value; break;
            case 3: m_settings.DisplayIllumination = value; break;
            case 4:
                m_settings.Dn4Value = value;
                m_laserPointer = value == 0 ? 1 : 0;
                break;
            default: break;
            }
        }
        return 1;
    }
    if (pending.startsWith("/Dp ") && std::strncmp(L, "Dp", 2) == 0) {
        int param = 0, whole = 0;
        if (!IntFieldsFit(L, ',', {1}))
            return 0;
        if (GetFieldInt(L, ',', 1, &param) && GetFieldNumber(L, ',', 2, &a)) {
            const bool setting = param == 3 || param == 4 || param == 6;
            if (setting && !ToInt(a, &whole))
                return 0;
            QMutexLocker lock(&m_dataLock);
            switch (param) {
            case 3: m_settings.Do3Value = whole; break;
            case 4: m_settings.Compensator = whole; break;
            case 6: m_settings.Do6Value = whole; break;
            case 8:
                m_batteryValue = a;
                m_batteryText = loadText(35009, "Battery: %1 V").arg(a, 0, 'f', 1);
                break;
            case 9: m_versionText = loadText(35010, "Version: %1").arg(a * 0.1, 0, 'f', 1); break;
            default: break;
            }
        }
        return 1;
    }
    return 0;
}
