#include "totalstation/T2SlashDReplies.h"

#include "totalstation/T2.h"
#include "totalstation/T2StoreRead.h"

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

// The reads that only a record answers: an acknowledgement carries no values.
// Ee also wakes one model and DC3 starts the tracking stream, and the
// instrument acknowledges both.
bool isRecordRead(const QByteArray& pending)
{
    return pending == "Ea\r\n" || pending == "Ef\r\n";
}

} // namespace

void T2::PrepareLetterReply(char* line, bool tidyBlanks)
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

QByteArray T2::LetterReplyLine(const QByteArray& bytes, bool tidyBlanks)
{
    // An empty array shares Qt's one empty string: it is never written, so a
    // line that starts with NUL is done with here.
    QByteArray text(bytes.constData(), qsizetype(qstrnlen(bytes.constData(), std::size_t(bytes.size()))));
    if (text.isEmpty())
        return text;
    PrepareLetterReply(text.data(), tidyBlanks);
    text.truncate(qsizetype(std::strlen(text.constData())));
    return text;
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

namespace {

// One letter line of the /D family (blanks made commas) and the command it
// may answer.
struct SlashDLine
{
    const char* L;
    const QByteArray& pending;
    bool tiltWarning;
    int n; // fields

    bool number(int field, double* out) const { return T2::GetFieldNumber(L, ',', field, out) != 0; }
    bool startsWith(const char* letters) const { return std::strncmp(L, letters, std::strlen(letters)) == 0; }
};

// Each reader takes the kind of line it knows and says whether the line is
// read; the others leave it to the readers after them.
using SlashDReader = bool (*)(const SlashDLine& in, T2SlashDReply& r);

bool answeredBy(T2SlashDReply& r)
{
    r.Answered = 1;
    return true;
}

// Common ending of the measurement records: stamped, class 0 when it
// answers a command, tracked.
bool measured(const SlashDLine& in, T2SlashDReply& r, double hz, double v, std::optional<double> sd, bool newData)
{
    r.Measurement = true;
    r.NewData = newData;
    r.Hz = hz;
    r.V = v;
    r.Sd = sd;
    if (!in.pending.isEmpty())
        r.Status = 0;
    return answeredBy(r);
}

bool slashDAck(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.L[0] == kNak)
        return true;
    if (in.L[0] != kAck)
        return false;
    if (isRecordRead(in.pending))
        return true;
    if (!in.pending.isEmpty())
        r.Status = 0;
    return answeredBy(r);
}

// "Ef" streamed, or the answer to its own read: never another read's.
bool slashDEfRecord(const SlashDLine& in, T2SlashDReply& r)
{
    if (!in.startsWith("Ef") || !(in.pending.isEmpty() || in.pending == "Ef\r\n"))
        return false;
    double a = 0, b = 0, c = 0;
    if (in.n == 5 && in.number(1, &a) && in.number(2, &b) && in.number(3, &c))
        return measured(in, r, c / 36000.0, b / 36000.0, a * 0.0001, true);
    if (in.n != 11)
        return false;
    if (!in.number(7, &a) || !in.number(5, &b) || !in.number(6, &c))
        return true;
    return measured(in, r, c, b, a, true);
}

// Angles streamed while nothing waits: DDD.MMSS in ten-thousandths.
bool slashDStreamedAngles(const SlashDLine& in, T2SlashDReply& r)
{
    if (!in.pending.isEmpty() || in.n < 3)
        return false;
    double a = 0, b = 0;
    if (!in.number(1, &a) || !in.number(2, &b))
        return true;
    return measured(in, r, T2::DdmsToDegrees(b * 0.0001), T2::DdmsToDegrees(a * 0.0001), std::nullopt, false);
}

// The tracking stream DC3 starts: tenths of seconds.
bool slashDTrackedAngles(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending.size() != 1 || in.pending[0] != kDc3 || in.n < 3)
        return false;
    double a = 0, b = 0;
    if (!in.number(1, &a) || !in.number(0, &b))
        return true;
    return measured(in, r, b / 36000.0, a / 36000.0, std::nullopt, false);
}

// "Ea": distance and angles; a missing value (or a tilt warned of) sets its class.
bool slashDEaRecord(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending != "Ea\r\n" || !in.startsWith("Ea") || in.n < 8)
        return false;
    int status = 0;
    double a = 0;
    std::optional<double> sd;
    if (in.number(5, &a))
        sd = a;
    else
        status = 64;
    measured(in, r, 0, 0, sd, true);
    r.V.reset();
    r.Hz.reset();
    if (in.number(6, &a))
        r.V = T2::DdmsToDegrees(a);
    else
        status = 4096;
    if (in.number(7, &a))
        r.Hz = T2::DdmsToDegrees(a);
    else
        status = 4096;
    if (in.tiltWarning)
        status = 4096;
    r.Status = status;
    return true;
}

// "Ee": angles and the tilts.
bool slashDEeRecord(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending != "Ee\r\n" || !in.startsWith("Ee") || in.n < 9)
        return false;
    double a = 0, b = 0;
    if (in.number(5, &a) && in.number(6, &b)) {
        r.AngleHz = T2::DdmsToDegrees(b);
        r.AngleV = T2::DdmsToDegrees(a);
        r.Status = 0;
    } else {
        r.AngleHz = -99999999.0;
        r.AngleV = -99999999.0;
        r.Status = 4096;
    }
    // A tilt that is not a number counts as level rather than as a warning.
    double t1 = 0, t2 = 0;
    if (in.number(7, &a))
        t1 = CSurveyUtility::NormalizeAngleSigned(T2::DdmsToDegrees(a), UA_DecDeg);
    if (in.number(8, &b))
        t2 = CSurveyUtility::NormalizeAngleSigned(-T2::DdmsToDegrees(b), UA_DecDeg);
    r.TiltAcross = t1;
    r.TiltAlong = t2;
    r.TiltWarning = std::sqrt(t1 * t1 + t2 * t2) > 0.05 ? 1 : 0;
    return answeredBy(r);
}

bool slashDSerial(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending != "A\r\n" || in.L[0] != 'A' || in.n < 2)
        return false;
    char field[256];
    if (T2::GetField(in.L, ',', 1, field, sizeof field))
        r.Serial = QByteArray(field);
    return answeredBy(r);
}

// "Dq": what the instrument lacks.
bool slashDFeatures(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending != "Dq\r\n" || !in.startsWith("Dq"))
        return false;
    if (!T2::IntFieldsFit(in.L, ',', {1, 2, 3}))
        return true;
    int v = -1;
    r.NoReflectorless = T2::GetFieldInt(in.L, ',', 1, &v) && v == 0;
    r.NoReadMode = T2::GetFieldInt(in.L, ',', 2, &v) && v == 1;
    r.NoGuideLight = T2::GetFieldInt(in.L, ',', 3, &v) && v == 1;
    return answeredBy(r);
}

// "De": the atmosphere.
bool slashDAtmosphere(const SlashDLine& in, T2SlashDReply& r)
{
    if (in.pending != "De\r\n" || !in.startsWith("De"))
        return false;
    double a = 0;
    if (in.number(3, &a))
        r.Temperature = a;
    if (in.number(4, &a))
        r.Pressure = a;
    if (in.number(5, &a))
        r.Ppm = a;
    return answeredBy(r);
}

// "Dm": a numbered whole-number parameter.
bool slashDMParameter(const SlashDLine& in, T2SlashDReply& r)
{
    if (!in.pending.startsWith("/Dm ") || !in.startsWith("Dm"))
        return false;
    int param = 0, value = 0;
    if (!T2::IntFieldsFit(in.L, ',', {1, 4}))
        return true;
    if (T2::GetFieldInt(in.L, ',', 1, &param) && T2::GetFieldInt(in.L, ',', 4, &value)) {
        switch (param) {
        case 0: r.Dn0Value = value; break;
        case 1: r.TiltCorrection = value; break;
        case 3: r.DisplayIllumination = value; break;
        case 4: r.Dn4Value = value; break;
        default: break;
        }
    }
    return answeredBy(r);
}

// "Dp": a numbered parameter, whole for the settings.
bool slashDPParameter(const SlashDLine& in, T2SlashDReply& r)
{
    if (!in.pending.startsWith("/Dp ") || !in.startsWith("Dp"))
        return false;
    int param = 0, whole = 0;
    double a = 0;
    if (!T2::IntFieldsFit(in.L, ',', {1}))
        return true;
    if (T2::GetFieldInt(in.L, ',', 1, &param) && in.number(2, &a)) {
        const bool setting = param == 3 || param == 4 || param == 6;
        if (setting && !T2::ToInt(a, &whole))
            return true;
        switch (param) {
        case 3: r.Do3Value = whole; break;
        case 4: r.Compensator = whole; break;
        case 6: r.Do6Value = whole; break;
        case 8: r.BatteryVolts = a; break;
        case 9: r.Version = a * 0.1; break;
        default: break;
        }
    }
    return answeredBy(r);
}

// In the order the line is tried.
constexpr SlashDReader kSlashDReaders[] = {
    slashDAck,      slashDEfRecord, slashDStreamedAngles, slashDTrackedAngles, slashDEaRecord,  slashDEeRecord,
    slashDSerial,   slashDFeatures, slashDAtmosphere,     slashDMParameter,    slashDPParameter,
};

} // namespace

T2SlashDReply ReadSlashDReply(const QByteArray& bytes, const QByteArray& pending, bool tiltWarning)
{
    T2SlashDReply r;
    if (bytes.isEmpty())
        return r;
    const QByteArray text = T2::LetterReplyLine(bytes, false);
    const char* line = text.constData();
    // The acknowledgements are read before the fields are counted.
    const bool ackOrNak = line[0] == kAck || line[0] == kNak;
    const SlashDLine in{line, pending, tiltWarning, ackOrNak ? 0 : T2::CountFields(line, ',')};
    for (const SlashDReader read : kSlashDReaders)
        if (read(in, r))
            break;
    return r;
}

int T2::storeSlashD(const T2SlashDReply& r)
{
    if (r.Measurement) {
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = r.Hz.value_or(m_replyHz);
            m_replyV = r.V.value_or(m_replyV);
            m_replySd = r.Sd.value_or(m_replySd);
        }
        m_measureTime = Ticks();
        if (r.Status)
            m_replyStatus = *r.Status;
        const Reading now = GetReplyReading();
        setTracked(now.Hz, now.V, now.Sd, r.NewData);
        return r.Answered;
    }
    if (r.Status)
        m_replyStatus = *r.Status;
    if (r.AngleHz && r.AngleV)
        setReplyAngles(*r.AngleHz, *r.AngleV);
    if (r.TiltAcross && r.TiltAlong) {
        QMutexLocker lock(&m_dataLock);
        m_tiltAcross = *r.TiltAcross;
        m_tiltAlong = *r.TiltAlong;
    }
    if (r.TiltWarning)
        m_tiltWarning = *r.TiltWarning;
    if (r.Serial)
        setText(m_serialText, QStringLiteral("Serial Number: %1").arg(QString::fromLatin1(*r.Serial)));
    if (r.NoReflectorless || r.NoReadMode || r.NoGuideLight) {
        QMutexLocker lock(&m_modelLock);
        if (r.NoReflectorless)
            for (int i = 3; i <= 8; ++i)
                m_model.EdmModes[i].Length = 0;
        if (r.NoReadMode) {
            m_model.ReadModeCommand1.Length = 0;
            m_model.ReadModeCommand2.Length = 0;
        }
        if (r.NoGuideLight) {
            m_model.GuideLightOffCommand.Length = 0;
            m_model.GuideLightLowCommand.Length = 0;
            m_model.GuideLightMediumCommand.Length = 0;
            m_model.GuideLightHighCommand.Length = 0;
        }
    }
    if (r.Dn4Value)
        m_laserPointer = *r.Dn4Value == 0 ? 1 : 0;
    QMutexLocker lock(&m_dataLock);
    T2StoreRead(m_settings.Temperature, r.Temperature);
    T2StoreRead(m_settings.Pressure, r.Pressure);
    T2StoreRead(m_settings.Ppm, r.Ppm);
    T2StoreRead(m_settings.Dn0Value, r.Dn0Value);
    T2StoreRead(m_settings.TiltCorrection, r.TiltCorrection);
    T2StoreRead(m_settings.DisplayIllumination, r.DisplayIllumination);
    T2StoreRead(m_settings.Dn4Value, r.Dn4Value);
    T2StoreRead(m_settings.Do3Value, r.Do3Value);
    T2StoreRead(m_settings.Compensator, r.Compensator);
    T2StoreRead(m_settings.Do6Value, r.Do6Value);
    if (r.BatteryVolts) {
        m_batteryValue = *r.BatteryVolts;
        m_batteryText = loadText(35009, "Battery: %1 V").arg(*r.BatteryVolts, 0, 'f', 1);
    }
    if (r.Version)
        m_versionText = loadText(35010, "Version: %1").arg(*r.Version, 0, 'f', 1);
    return r.Answered;
}
