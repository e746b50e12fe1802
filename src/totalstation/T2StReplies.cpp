#include "totalstation/T2.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>

#include "platform/mfc/Wnd.h"
#include "platform/win/WinBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

// Reply parsers of the *ST and /B families: letter answers ("Ea", "Ee", A,
// B, C), streamed status and angle records.

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kDc1 = 0x11;
constexpr double kUsFoot = 1200.0 / 3937.0;
constexpr double kIntlFoot = 0.3048;
// The instrument bar's command that the remote key stands for.
constexpr WPARAM kRemoteKeyCommand = 2587;

bool setSlot(T2CommandSlot& slot, const char* text)
{
    const std::size_t n = std::strlen(text);
    if (n >= sizeof slot.Text)
        return false;
    std::memcpy(slot.Text, text, n + 1);
    slot.Length = int(n);
    return true;
}

// The instrument refused to switch its guide light off: it has none.
void dropGuideLight(T2ModelRecord& m)
{
    m.GuideLightOffCommand.Length = 0;
    m.GuideLightHighCommand.Length = 0;
}

int intField(const char* line, int n)
{
    int v = 0;
    return T2::GetFieldInt(line, ',', n, &v) ? v : 0;
}

// An empty field, or one the instrument marks with E, holds no value.
bool tiltField(const char* line, int n, double* degrees)
{
    char f[64];
    double v = 0;
    if (!T2::GetField(line, ',', n, f, sizeof f) || !*f || std::strchr(f, 'E')
        || !T2::GetFieldNumber(line, ',', n, &v))
        return false;
    *degrees = CSurveyUtility::NormalizeAngleSigned(T2::DdmsToDegrees(v), UA_DecDeg);
    return true;
}

} // namespace

int T2::ParseStReply(char* line, int length)
{
    if (!line || length <= 0)
        return 0;
    PrepareLetterReply(line, false);
    const QByteArray pending = pendingCommand();
    const char* L = line;
    const int n = CountFields(L, ',');
    double a = 0, b = 0;

    if (L[0] == kAck) {
        if (!(pending.startsWith("B\r\n") || pending.startsWith("*DHA") || pending.startsWith("*SJ")
              || pending.startsWith("*TBON"))) {
            m_replyStatus = 0;
            return 1;
        }
    }
    if (L[0] == kNak) {
        if (pending == "*GLOFF\r\n") {
            QMutexLocker lock(&m_modelLock);
            dropGuideLight(m_model);
        }
        return (pending == "*ST0\r\n" || pending == "*ST1\r\n") ? 1 : 0;
    }
    for (const char* t : {"T1", "T2", "Ts"})
        if (pending.startsWith(QByteArray(t) + ' ') && std::strncmp(L, t, 2) == 0)
            return 1;

    const auto angles = [&](int vField, int hzField, double* v, double* hz) {
        if (GetFieldNumber(L, ',', vField, &a) && GetFieldNumber(L, ',', hzField, &b)) {
            *v = DdmsToDegrees(a);
            *hz = DdmsToDegrees(b);
            return true;
        }
        *v = *hz = -99999999.0;
        return false;
    };

    if (pending.startsWith("Ea") && std::strncmp(L, "Ea", 2) == 0 && n >= 8) {
        int status = 0;
        double sd = NOVALUE, v = 0, hz = 0;
        char unit[16];
        if (GetFieldNumber(L, ',', 5, &a)) {
            const bool feet = GetField(L, ',', 1, unit, sizeof unit) && unit[0] == '1';
            sd = feet ? a * kIntlFoot : a;
        } else {
            status = 64;
        }
        if (!angles(6, 7, &v, &hz))
            status = 4096;
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz;
            m_replyV = v;
            m_replySd = sd;
        }
        m_replyStatus = status;
        setTracked(hz, v, sd, true);
        return 1;
    }
    if (pending.startsWith("Ee") && std::strncmp(L, "Ee", 2) == 0 && n >= 9) {
        double v = 0, hz = 0;
        m_replyStatus = angles(5, 6, &v, &hz) ? 0 : 4096;
        setReplyAngles(hz, v);
        double t1 = NOVALUE, t2 = NOVALUE;
        if (GetFieldNumber(L, ',', 7, &a))
            t1 = CSurveyUtility::NormalizeAngleSigned(-DdmsToDegrees(a), UA_DecDeg);
        if (GetFieldNumber(L, ',', 8, &b))
            t2 = CSurveyUtility::NormalizeAngleSigned(-DdmsToDegrees(b), UA_DecDeg);
        QMutexLocker lock(&m_dataLock);
        m_tiltAcross = t1;
        m_tiltAlong = t2;
        return 1;
    }
    if (pending.startsWith("*DHA") && std::strcmp(L, "OK") == 0)
        return 1;
    if (pending.startsWith("*SJ") || pending.startsWith("*TBON")) {
        if (std::strcmp(L, "OK") == 0) {
            m_replyStatus = 0;
            return 1;
        }
        if (std::strcmp(L, "E575") == 0) {
            m_replyStatus = 512;
            return 1;
        }
    }
    if ((pending == "*ST1\r\n" || pending == "*ST3\r\n" || pending.isEmpty()) && std::strncmp(L, "*ST", 3) == 0
        && n >= 6) {
        if (!IntFieldsFit(L, ',', {1, 2}))
            return 0;
        if (intField(L, 1) == 5)
            SetLockStatus(1);
        else
            setLockDirect(0);
        setText(m_stBatteryText, QStringLiteral("Battery: %1%").arg(intField(L, 2)));
        double v = 0, hz = 0;
        setAnswerStatus(pending, angles(4, 3, &v, &hz) ? 0 : 4096);
        double sd = -99999999.0;
        if (GetFieldNumber(L, ',', 5, &a))
            sd = m_stDistanceUnit == UL_IntlFoot ? a * kIntlFoot : a;
        if (m_trackMutex.Lock(500)) {
            m_trackHz = hz;
            m_trackV = v;
            m_trackSd = sd;
            m_newTrackData = 1;
            m_trackMutex.Unlock();
        }
        return pending.isEmpty() ? 0 : 1;
    }
    char f[256];
    if (pending == "A\r\n" && L[0] == 'A' && n >= 5) {
        if (!IntFieldsFit(L, ',', {2}))
            return 0;
        const auto field = [&](int i) {
            return GetField(L, ',', i, f, sizeof f) ? QString::fromLatin1(f) : QString();
        };
        QMutexLocker lock(&m_dataLock);
        m_modelText = loadText(35517, "Model: ") + field(1);
        m_serialText = loadText(35518, "Serial number %1").arg(intField(L, 2));
        m_versionText = loadText(35519, "Version: ") + field(3);
        m_firmwareText = loadText(35520, "Firmware: ") + field(4);
        m_batteryText = m_stBatteryText;
        return 1;
    }
    if (pending == "B\r\n" && L[0] == 'B') {
        if (!IntFieldsFit(L, ',', {1, 2, 3, 8, 9, 10, 11}))
            return 0;
        const int f1 = intField(L, 1);
        if (GetApplyPrismOffset()) {
            char cmd[160];
            std::snprintf(cmd, sizeof cmd, "*ST0\r\n/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n", f1, intField(L, 2),
                          intField(L, 3), intField(L, 8), intField(L, 9), intField(L, 10), intField(L, 11));
            QMutexLocker lock(&m_modelLock);
            setSlot(m_model.TargetCommand, cmd);
        }
        m_stDistanceUnit = f1 == 1 ? UL_IntlFoot : UL_Metre;
        return 1;
    }
    if (std::strncmp(L, "*RCA", 4) == 0) {
        // The instrument's remote key does what the bar's own button does.
        if (const HWND bar = m_barWindow.load())
            ::PostMessage(bar, WM_COMMAND, kRemoteKeyCommand, 0);
        return 0;
    }
    return 0;
}

int T2::ParseSlashBReply(char* line, int length)
{
    if (!line || length <= 0)
        return 0;
    PrepareLetterReply(line, true);
    const QByteArray pending = pendingCommand();
    const char* L = line;
    const int n = CountFields(L, ',');
    double a = 0, b = 0;

    if (L[0] == kAck) {
        setAnswerStatus(pending, 0);
        return 1;
    }
    if (L[0] == kNak) {
        if (pending == "*GLOFF\r\n") {
            QMutexLocker lock(&m_modelLock);
            dropGuideLight(m_model);
        }
        return 0;
    }
    if ((pending.isEmpty() || pending[0] == kDc1) && n >= 3) {
        if (!GetFieldNumber(L, ',', 1, &a) || !GetFieldNumber(L, ',', 2, &b))
            return 0;
        const auto angle = [this](double raw) {
            switch (m_slashBAngleUnit) {
            case 1: return raw * 0.00009;
            case 2: return raw * 0.000005625;
            case 3: return raw * 0.001;
            default: return DdmsToDegrees(raw * 0.0001);
            }
        };
        setReplyAngles(angle(b), angle(a));
        setAnswerStatus(pending, 0);
        const Reading r = GetReplyReading();
        setTracked(r.Hz, r.V, r.Sd, true);
        return 1;
    }
    char units[16];
    if (pending == "Ea\r\n" && std::strncmp(L, "Ea", 2) == 0 && n >= 8) {
        if (!GetField(L, ',', 1, units, sizeof units))
            units[0] = 0;
        const char du = units[0], au = units[0] ? units[1] : 0;
        int status = 0;
        double sd = NOVALUE;
        if (!GetFieldNumber(L, ',', 5, &a)) {
            status = 64;
        } else {
            switch (du) {
            case '0': sd = a; break;
            case '1': sd = a * kUsFoot; break;
            case '2': sd = a * kIntlFoot; break;
            default: status = 2; break;
            }
        }
        const Reading old = GetReplyReading();
        double v = old.V, hz = old.Hz;
        if (status == 0) {
            const auto angle = [&](int i, double* out) {
                if (!GetFieldNumber(L, ',', i, &a)) {
                    status = 4096;
                    return;
                }
                switch (au) {
                case '0': *out = DdmsToDegrees(a); break;
                case '1': *out = a * 0.9; break;
                case '2': *out = a * 0.05625; break;
                case '3': *out = a; break;
                default: status = 2; break;
                }
            };
            angle(6, &v);
            angle(7, &hz);
        }
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz;
            m_replyV = v;
            if (sd != NOVALUE)
                m_replySd = sd;
        }
        m_replyStatus = status;
        if (sd != NOVALUE)
            setTracked(hz, v, sd, true);
        return 1;
    }
    if (pending == "Ee\r\n" && std::strncmp(L, "Ee", 2) == 0 && n == 9) {
        double t1 = 0, t2 = 0;
        if (tiltField(L, 8, &t2)) {
            m_replyStatus = 0;
            const bool first = tiltField(L, 7, &t1);
            if (!first)
                m_replyStatus = 4096;
            QMutexLocker lock(&m_dataLock);
            m_tiltAlong = t2;
            if (first)
                m_tiltAcross = t1;
        } else {
            m_replyStatus = 4096;
        }
        return 1;
    }
    char f[256];
    if (pending == "A\r\n" && L[0] == 'A' && n >= 4) {
        const auto field = [&](int i) {
            return GetField(L, ',', i, f, sizeof f) ? QString::fromLatin1(f) : QString();
        };
        QMutexLocker lock(&m_dataLock);
        m_modelText = loadText(35517, "Model: ") + field(1);
        m_serialText = loadText(35512, "Serial number: ") + field(2);
        if (!field(3).isEmpty())
            m_versionText = loadText(35519, "Version: ") + field(3);
        if (!field(4).isEmpty())
            m_firmwareText = loadText(35520, "Firmware: ") + field(4);
        return 1;
    }
    if (pending == "B\r\n" && L[0] == 'B' && n >= 13) {
        if (!IntFieldsFit(L, ',', {1, 2, 3, 5, 8, 9, 10, 11}))
            return 0;
        if (GetApplyPrismOffset()) {
            const char* format = m_model.PaddedTargetPrismField ? "/B %d,%d,%d,  0,%d,0,0,%d,%d,%d,%d,0\r\n"
                                                                 : "/B %d,%d,%d,0,%d,0,0,%d,%d,%d,%d,0\r\n";
            char cmd[160];
            std::snprintf(cmd, sizeof cmd, format, intField(L, 1), intField(L, 2), intField(L, 3), intField(L, 5),
                          intField(L, 8), intField(L, 9), intField(L, 10), intField(L, 11));
            QMutexLocker lock(&m_modelLock);
            setSlot(m_model.TargetCommand, cmd);
        }
        m_slashBAngleUnit = intField(L, 5);
        m_slashBDistanceUnit = intField(L, 1);
        if (intField(L, 9) != 2 && !m_model.KeepsAngleTilt) {
            QMutexLocker lock(&m_modelLock);
            m_model.AngleTiltCommand.Text[0] = 0;
            m_model.AngleTiltCommand.Length = 0;
        }
        return 1;
    }
    if (pending == "C\r\n" && std::strncmp(L, "C,", 2) == 0) {
        static const char* const commands[2] = {"/C 0\r\nXa\r\n", "/C 0\r\nXc\r\n"};
        QMutexLocker lock(&m_modelLock);
        for (int i = 0; i < 6; ++i) {
            EdmModeEntry& e = m_model.EdmModes[i];
            if (i < 2) {
                std::memset(e.Command, 0, sizeof e.Command);
                std::memcpy(e.Command, commands[i], std::strlen(commands[i]));
            }
            e.Length = 10;
        }
        return 1;
    }
    return 0;
}
