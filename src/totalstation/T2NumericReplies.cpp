/*
 * Turns one line from the instrument into a T2NumericReply and copies that into the driver.
 * ReadNumericReply strips the line ends, pairs the line with the pending command and hands both to
 * a fixed series of readers, which fill the same reply object. The readers touch no driver state;
 * storeNumeric does all the writing, partly under m_dataLock. Order counts, because the version
 * check looks at whether an earlier reader has already set Answered. Text that can't be parsed
 * mostly leaves its member empty, but an unreadable angle becomes 0.0.
 */
#include "totalstation/T2NumericReplies.h"

#include "totalstation/T2.h"
#include "totalstation/T2StoreRead.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstring>

#include "ui/units/CSurveyUtility.h"
#include "tools/units/UnitCodes.h"

// Reply parser of the numeric-code family: tagged measurement records,
// "Er:"/"Wa:" messages and the plain answers to five-digit codes. Each line
// is read alone, then stored by the driver.

namespace {

// Both pointers may be null: the table needs at least one entry, and modelNameIn skips an entry
// whose code is null.
struct ModelName
{
    const char* code;
    const char* name;
};

// Instrument codes found in the answers to "00101" and "77777". No codes
// are known for these instruments yet, so the model text stays empty rather
// than naming a model on a guess.
constexpr ModelName kModelNames[] = {{nullptr, nullptr}};

QString modelNameIn(const QByteArray& line)
{
    for (const ModelName& m : kModelNames)
        if (m.code && line.contains(m.code))
            return QString::fromLatin1(m.name);
    return QString();
}

// Writes *out only on success, so callers keep their preset value when the text is empty or not a
// number.
bool number(const QByteArray& s, double* out)
{
    if (s.isEmpty())
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

// "D", "M'", "S\"" parts to degrees; a three-digit seconds part carries a
// tenth (305 is 30.5).
bool dmsParts(const QByteArray& d, const QByteArray& m, QByteArray s, double* out)
{
    if (s.size() == 3 && !s.contains('.'))
        s.insert(2, '.');
    double dd = 0, mm = 0, ss = 0;
    if (!number(d, &dd) || !number(m, &mm) || !number(s, &ss))
        return false;
    // The sign comes from the text, not from the number, because "-0" has no usable sign once it
    // is compared as a double. "-0", "30", "00" gives -(0 + 30/60) = -0.5.
    const double sign = d.startsWith('-') ? -1.0 : 1.0;
    *out = sign * (std::fabs(dd) + mm / 60.0 + ss / 3600.0);
    return true;
}

// Counts occurrences, not distinct tags, so a tag that appears twice gives 2 and fails the
// callers' "exactly one" tests.
int countTags(const QByteArray& line, std::initializer_list<const char*> tags)
{
    int n = 0;
    for (const char* t : tags)
        n += int(line.count(t));
    return n;
}

// For a tag that opens the record: a comma in front would create an empty first field and shift
// the rest.
void separateAfter(QByteArray& line, const char* tag)
{
    line.replace(tag, QByteArray(tag) + ',');
}

// For a tag inside the record: the comma in front also ends the value before it.
void separateAround(QByteArray& line, const char* tag)
{
    line.replace(tag, ',' + QByteArray(tag) + ',');
}

// The third letter of these and the V tags is the unit that DecodeNumericAngle switches on, so a
// tag added here needs a matching case there.
const std::initializer_list<const char*> kHzTags = {"HHD", "HHC", "HHG", "HHM"};
const std::initializer_list<const char*> kVTags = {"VVD", "VVC", "VVG", "VVM", "VCD", "VCC",
                                                     "VCG", "VCM", "VHD", "VHC", "VHG", "VHM"};
const std::initializer_list<const char*> kSdTags = {"SLM", "SLF"};

} // namespace

// Gives degrees, chosen by the tag's third letter. Null pointers, short tags, unknown units and
// unreadable values all return 0.0, which a caller can't tell from a real zero angle.
double T2::DecodeNumericAngle(const char* tag, const char* valueText)
{
    if (!tag || !valueText || std::strlen(tag) < 3)
        return 0.0;
    const QByteArray value = QByteArray(valueText).trimmed();
    double v = 0;
    switch (tag[2]) {
    // Degrees, minutes and seconds are split by points, and exactly three parts are needed:
    // "123.45.305" is 123 + 45/60 + 30.5/3600, about 123.7585.
    case 'D': {
        const QList<QByteArray> p = value.split('.');
        if (p.size() != 3 || !dmsParts(p[0], p[1], p[2], &v))
            return 0.0;
        return v;
    }
    case 'C': return number(value, &v) ? v : 0.0;
    // Gon may carry further points inside the decimals. Only the first is kept, so "100.12.34"
    // reads as 100.1234 gon and gives 90.11106 degrees.
    case 'G': {
        QByteArray g = value;
        const int first = g.indexOf('.');
        if (first >= 0)
            g = g.left(first + 1) + g.mid(first + 1).replace(".", "");
        return number(g, &v) ? v * 0.9 : 0.0;
    }
    // 6400 mils make a full circle, so one is 360/6400 = 0.05625 degrees and 1600 give 90.
    case 'M': return number(value, &v) ? v * 0.05625 : 0.0;
    default: return 0.0;
    }
}

namespace {

// One line of the numeric-code family and the command it may answer. Each
// reader below adds what its kind of line says; the answer flag gathers
// (a version line counts only when nothing before answered).
struct NumericLine
{
    // These are references: the line and the command must outlive this object, as they do inside
    // ReadNumericReply.
    const QByteArray& line;
    const QByteArray& pending;

    bool is(const char* code) const { return pending == code; }
    // What a command waits for gets class 0; a record sent on its own none.
    void answerStatus(T2NumericReply& r) const
    {
        if (!pending.isEmpty())
            r.Status = 0;
    }
};

// "i" and "j", the tilt warning and the four measurement errors.
void readNumericMessages(const NumericLine& in, T2NumericReply& r)
{
    const QByteArray& line = in.line;
    // These two are matched whatever command is pending. "j" leaves Answered at 0, and
    // readNumericIdentity excludes it again for "77777".
    if (line == "i")
        r.Answered = 1;
    else if (line == "j")
        r.Answered = 0;
    if (line.startsWith("Wa:Out of tilt range")) {
        r.Status = 4096;
        r.Answered = 1;
    }
    static const char* const errors[] = {"Er:Unsuitable Condition", "Er:Target is too close", "Er:Mismatched Target",
                                         "Er:Too strong Sunlight"};
    for (int i = 0; i < 4; ++i)
        if (line.startsWith(errors[i])) {
            // The position in the table is the error number, so the order of the entries must
            // stay: "Er:Mismatched Target" is at index 2 and gives 3.
            r.Status2 = i + 1;
            r.Status = 64;
            r.Answered = 1;
        }
}

// The tagged record of angles and, for a measurement, the distance.
void readNumericMeasurement(const NumericLine& in, T2NumericReply& r)
{
    const QByteArray& line = in.line;
    const QByteArray& pending = in.pending;
    // These compare the whole pending text, line end included, unlike the prefix tests in the
    // later readers. A command kept without its "\n" would not match.
    const bool measureCode = in.is("02020\n") || in.is("02022\n") || in.is("02023\n") || in.is("02013\n");
    // With nothing pending, the record came unasked and is read for its angles, and for its
    // distance if it has one.
    const bool angles = in.is("e") || pending.isEmpty();
    if (!angles && !in.is("a") && !measureCode)
        return;
    // Counted on the untouched line. Exactly one horizontal and one vertical tag are required,
    // since the fields are then taken by fixed position.
    const int nHz = countTags(line, kHzTags), nV = countTags(line, kVTags), nSd = countTags(line, kSdTags);
    if (nHz != 1 || nV != 1)
        return;
    // "HHD123.45.30VVD90.00.00SLM12.345" becomes "HHD,123.45.30,VVD,90.00.00,SLM,12.345", so tags
    // land in fields 0, 2 and 4 and their values in 1, 3 and 5.
    QByteArray rec = line;
    for (const char* t : kHzTags)
        separateAfter(rec, t);
    for (const char* t : kVTags)
        separateAround(rec, t);
    for (const char* t : kSdTags)
        separateAround(rec, t);
    // Nothing is read from these two, but they must be split off or their text would stick to the
    // value before them and make it unreadable.
    separateAround(rec, "BAT");
    separateAround(rec, "AIM");
    QList<QByteArray> f = rec.split(',');
    for (QByteArray& x : f)
        x = x.trimmed();
    if (f.size() < 4)
        return;
    // Both angles are filled from here on, and storeNumeric relies on that when it dereferences
    // them for a tracked record.
    r.Hz = T2::DecodeNumericAngle(f[0].constData(), f[1].constData());
    r.V = T2::DecodeNumericAngle(f[2].constData(), f[3].constData());
    if (angles && !in.is("a")) {
        in.answerStatus(r);
        r.Tracked = true;
        r.Answered = 1;
    }
    // A command that asks for a distance is answered only by a record that has one. Without it,
    // the angles are still passed on but the command stays unanswered.
    if ((in.is("a") || pending.isEmpty() || measureCode) && nSd == 1 && f.size() >= 6) {
        r.Sd = T2::ParseUnitDistance(f[4].constData(), f[5].constData());
        in.answerStatus(r);
        r.Tracked = true;
        r.Answered = 1;
    }
}

// "X_leveling"/"Y_leveling" with degrees, minutes and seconds; "Out" of range.
void readNumericLeveling(const NumericLine& in, T2NumericReply& r)
{
    const QByteArray& line = in.line;
    if (line.startsWith("X_leveling") || line.startsWith("Y_leveling")) {
        QByteArray t = line.mid(line.lastIndexOf('_') + 1);
        t.replace(" ", "");
        QList<QByteArray> p;
        QByteArray cur;
        for (char c : t) {
            // Each of the degree, minute and second marks closes a part. A last part without its
            // mark is added after the loop.
            if (c == '\xDF' || c == '\'' || c == '"') {
                p.append(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.isEmpty())
            p.append(cur);
        double tilt = 0;
        if (p.size() >= 3 && dmsParts(p[0], p[1], p[2], &tilt))
            (line[0] == 'X' ? r.TiltAcross : r.TiltAlong) = tilt;
        r.Status = 0;
    }
    if (line.startsWith("Out"))
        r.Status = 4096;
}

// The serial number, the model and the version line.
void readNumericIdentity(const NumericLine& in, T2NumericReply& r)
{
    const QByteArray& line = in.line;
    const QByteArray& pending = in.pending;
    if (pending.startsWith("03900")) {
        r.Serial = line;
        r.Answered = 1;
    }
    if (pending.startsWith("00101") || (pending.startsWith("77777") && line != "j")) {
        r.ModelName = modelNameIn(line);
        r.Answered = 1;
    }
    // Needs the Answered flag as the earlier readers and the tests above left it; otherwise a line
    // already used as an answer could also be stored as the version.
    if (r.Answered != 1 && line.startsWith('V')) {
        QByteArray v = line;
        // One pass only halves a long run of blanks, so it repeats: four become two, then one.
        while (v.contains("  "))
            v.replace("  ", " ");
        r.VersionLine = v;
        r.Answered = 1;
    }
    if (pending.startsWith("02240")) {
        // Without a colon indexOf gives -1, so mid(0) keeps the whole line.
        r.Battery = line.mid(line.indexOf(':') + 1);
        r.Answered = 1;
    }
}

// The answer to "f": temperature, pressure and ppm, or ppm alone.
void readNumericAtmosphere(const NumericLine& in, T2NumericReply& r)
{
    if (!in.is("f"))
        return;
    const QByteArray& line = in.line;
    const int nT = countTags(line, {"TEC", "TEF"});
    const int nP = countTags(line, {"PRB", "PRM", "PRI"});
    const int nPpm = countTags(line, {"PPM"});
    QByteArray rec = line;
    separateAfter(rec, "TEC");
    separateAfter(rec, "TEF");
    for (const char* t : {"PRB", "PRM", "PRI", "PSM", "AIM"})
        separateAround(rec, t);
    // With a temperature or pressure in front, PPM must also end the value before it. Alone it
    // opens the line and needs only the comma behind.
    if (nT + nP > 0)
        separateAround(rec, "PPM");
    else
        separateAfter(rec, "PPM");
    rec.replace(" ", "");
    // A tag separated on both sides at the start of the line leaves an empty first field, which
    // would shift all positions by one.
    if (rec.startsWith(','))
        rec.remove(0, 1);
    const QList<QByteArray> f = rec.split(',');
    double t = 0, p = 0, ppm = 0;
    // "TEC20PRB1013PPM5" splits into TEC, 20, PRB, 1013, PPM, 5. All three numbers must parse
    // before any is stored, so a damaged line changes nothing.
    if (nT == 1 && nP == 1 && nPpm == 1 && f.size() >= 6 && f[4] == "PPM" && number(f[1], &t) && number(f[3], &p)
        && number(f[5], &ppm)) {
        // The reply holds °C and hPa, so TEF 68 becomes 20 °C; TEC and PRB values are taken as
        // they are.
        if (f[0] == "TEF")
            t = CSurveyUtility::ConvertTemperature(t, UT_Fahrenheit, UT_Celsius);
        if (f[2] == "PRM")
            p = CSurveyUtility::ConvertPressure(p, UP_MmHg, UP_HectoPascal);
        else if (f[2] == "PRI")
            p = CSurveyUtility::ConvertPressure(p, UP_InHg, UP_HectoPascal);
        r.Temperature = t;
        r.Pressure = p;
        r.Ppm = ppm;
        r.Answered = 1;
    } else if (nT == 0 && nP == 0 && nPpm == 1 && f.size() >= 2 && f[0] == "PPM" && number(f[1], &ppm)) {
        r.Ppm = ppm;
        // Set to 0 rather than left empty, so storeNumeric gets zeros for both along with the ppm.
        r.Temperature = 0;
        r.Pressure = 0;
        r.Answered = 1;
    }
}

// The settings pages and the single values of the atmosphere and the tilt
// correction.
void readNumericSettings(const NumericLine& in, T2NumericReply& r)
{
    const QByteArray& line = in.line;
    const QByteArray& pending = in.pending;
    if (pending.startsWith("03010") && line.startsWith("Setting1:")) {
        // value() gives an empty text for a field that isn't there, and toInt then fails. A short
        // page is therefore neither stored nor counted as an answer.
        const QList<QByteArray> f = line.split(':');
        bool ok1 = false, ok2 = false, ok3 = false;
        const int mode = f.value(1).trimmed().toInt(&ok1);
        const int do6 = f.value(4).trimmed().toInt(&ok2);
        const int comp = f.value(5).trimmed().toInt(&ok3);
        if (ok1 && ok2 && ok3) {
            r.AtmosphericMode = mode;
            r.Do6Value = do6;
            r.Compensator = comp;
            r.Answered = 1;
        }
    }
    if ((pending.startsWith("03020") && line.startsWith("Setting2:"))
        || (pending.startsWith("03040") && line.startsWith("Setting4:"))
        || (pending.startsWith("03060") && line.startsWith("Setting6:")))
        r.Answered = 1;
    if (pending.startsWith("02320") || pending.startsWith("02330") || pending.startsWith("02340")) {
        double v = 0;
        // An unreadable number leaves the member empty, yet the line still answers the command.
        if (number(line.trimmed(), &v))
            (pending.startsWith("02320") ? r.Temperature : pending.startsWith("02330") ? r.Pressure : r.Ppm) = v;
        r.Answered = 1;
    }
    if (pending.startsWith("02214")) {
        bool ok = false;
        const int v = line.split(':').value(1).trimmed().toInt(&ok);
        if (ok) {
            r.TiltCorrection = v;
            r.Answered = 1;
        }
    }
}

// In the order the line is read.
constexpr void (*kNumericReaders[])(const NumericLine&, T2NumericReply&) = {
    readNumericMessages, readNumericMeasurement, readNumericLeveling,
    readNumericIdentity, readNumericAtmosphere,  readNumericSettings,
};

} // namespace

// An empty input gives a default reply: nothing filled, Answered 0.
T2NumericReply ReadNumericReply(const QByteArray& bytes, const QByteArray& pending)
{
    T2NumericReply r;
    if (bytes.isEmpty())
        return r;
    QByteArray line(bytes.constData()); // up to its NUL
    line.replace("\r", "").replace("\n", "");
    const NumericLine in{line, pending};
    for (const auto read : kNumericReaders)
        read(in, r);
    return r;
}

// Status2 is overwritten by each line, which clears an earlier error number; most other members
// change only when the reply has a value for them.
int T2::storeNumeric(const T2NumericReply& r)
{
    m_replyStatus2 = r.Status2;
    if (r.Hz && r.V)
        setReplyAngles(*r.Hz, *r.V);
    if (r.Sd) {
        // The lock ends with this block, before setTracked is called and before the same mutex is
        // locked again below.
        QMutexLocker lock(&m_dataLock);
        m_replySd = *r.Sd;
    }
    if (r.Status)
        m_replyStatus = *r.Status;
    if (r.Tracked)
        setTracked(*r.Hz, *r.V, r.Sd.value_or(NOVALUE), r.Sd.has_value());
    // Held to the end of the method, so all the texts and settings below are written under it.
    QMutexLocker lock(&m_dataLock);
    // One line carries one axis, so only that tilt is replaced and the other keeps its last value.
    if (r.TiltAcross || r.TiltAlong) {
        (r.TiltAcross ? m_tiltAcross : m_tiltAlong) = r.TiltAcross ? *r.TiltAcross : *r.TiltAlong;
        m_tiltFactor = 0.6;
    }
    if (r.Serial) {
        // Model and version are put back from the copies kept by the two blocks below, since they
        // arrive in answers of their own.
        m_serialText = QStringLiteral("Serial Number: %1").arg(QString::fromLatin1(*r.Serial));
        m_modelText = m_numericModelText;
        m_versionText = m_numericVersionText;
    }
    if (r.ModelName) {
        QString name = *r.ModelName;
        // An empty name gets no "Model: " prefix and so clears both model texts.
        if (!name.isEmpty())
            name = loadText(35517, "Model: ") + name;
        m_numericModelText = name;
        m_modelText = name;
    }
    if (r.VersionLine) {
        m_numericVersionText = loadText(15564, "Version: ") + QString::fromLatin1(*r.VersionLine);
        m_versionText = m_numericVersionText;
    }
    if (r.Battery)
        m_batteryText = QStringLiteral("Battery Power: %1").arg(QString::fromLatin1(*r.Battery));
    T2StoreRead(m_settings.Temperature, r.Temperature);
    T2StoreRead(m_settings.Pressure, r.Pressure);
    T2StoreRead(m_settings.Ppm, r.Ppm);
    T2StoreRead(m_settings.AtmosphericMode, r.AtmosphericMode);
    T2StoreRead(m_settings.Do6Value, r.Do6Value);
    T2StoreRead(m_settings.Compensator, r.Compensator);
    T2StoreRead(m_settings.TiltCorrection, r.TiltCorrection);
    return r.Answered;
}
