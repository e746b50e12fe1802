/*
 * Turns one line from the instrument into a reply value, then applies that value to the driver,
 * with one reader and store pair for the *ST family and one for /B. The readers change no driver
 * state: they get the line, the pending command and a few settings, and try the acknowledgements
 * before the records. The store methods then put measured values under m_dataLock, model commands
 * under m_modelLock and status-record samples under m_trackMutex, and hand Answered back to the
 * caller. The /B settings answer also affects later lines, because its angle unit returns through
 * slashBContext to scale the streamed angles.
 */
#include "totalstation/T2SlashBReplies.h"
#include "totalstation/T2StReplies.h"

#include "totalstation/T2.h"
#include "totalstation/T2StoreRead.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>

#include "platform/mfc/Wnd.h"
#include "platform/win/WinBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

// Reply parsers of the *ST and /B families: letter answers ("Ea", "Ee", A,
// B, C), streamed status and angle records. Each line is read alone, then
// stored by the driver.

namespace {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kDc1 = 0x11;
// The two feet differ by two parts in a million, about 2 mm over a kilometre, so they are not
// interchangeable.
constexpr double kUsFoot = 1200.0 / 3937.0;
constexpr double kIntlFoot = 0.3048;
// The instrument bar's command that the remote key stands for.
constexpr WPARAM kRemoteKeyCommand = 2587;

// Text and Length change together or not at all: a text that does not fit with its terminator
// returns false and the slot keeps its former command.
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

// A field that GetFieldInt cannot read becomes 0, which looks like a real 0. The readers therefore
// check the fields they use with IntFieldsFit first and return the reply unanswered when that
// fails.
int intField(const char* line, int n)
{
    int v = 0;
    return T2::GetFieldInt(line, ',', n, &v) ? v : 0;
}

// An empty field, or one the instrument marks with E, holds no value.
bool tiltField(const char* line, int n, double* degrees)
{
    // The marker is looked for in the text itself, so even 1E5 is refused. The output is written
    // only on success.
    char f[64];
    double v = 0;
    if (!T2::GetField(line, ',', n, f, sizeof f) || !*f || std::strchr(f, 'E')
        || !T2::GetFieldNumber(line, ',', n, &v))
        return false;
    *degrees = CSurveyUtility::NormalizeAngleSigned(T2::DdmsToDegrees(v), UA_DecDeg);
    return true;
}

// The measurement and the angle-and-tilt reads: only their records answer them.
bool isRecordRead(const QByteArray& pending) { return pending == "Ea\r\n" || pending == "Ee\r\n"; }

} // namespace

// Tries the line against each known form, mostly led by the pending command, so that letters count
// as an answer only to the command that asked for them. A line that fits nothing comes back with
// Answered still 0.
T2StReply ReadStReply(const QByteArray& bytes, const QByteArray& pending, bool applyPrismOffset, bool feetDistances)
{
    T2StReply r;
    if (bytes.isEmpty())
        return r;
    // Each blank becomes a comma here, so two in a row leave an empty field between them, unlike
    // in the /B reader.
    const QByteArray text = T2::LetterReplyLine(bytes, false);
    const char* line = text.constData();
    const char* L = line;
    const int n = T2::CountFields(L, ',');
    double a = 0, b = 0;
    // This returns a copy of r, so the members have to be filled before it is called.
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };

    if (L[0] == kAck) {
        // A read waits for its record: an acknowledgement carries no values.
        if (!(pending.startsWith("B\r\n") || pending.startsWith("*DHA") || pending.startsWith("*SJ")
              || pending.startsWith("*TBON") || isRecordRead(pending))) {
            r.Status = 0;
            return answered();
        }
    }
    // A refusal sets no status and answers only *ST0 and *ST1. After *GLOFF it is passed on as a
    // missing guide light, still unanswered.
    if (L[0] == kNak) {
        r.NoGuideLight = pending == "*GLOFF\r\n";
        r.Answered = (pending == "*ST0\r\n" || pending == "*ST1\r\n") ? 1 : 0;
        return r;
    }
    for (const char* t : {"T1", "T2", "Ts"})
        if (pending.startsWith(QByteArray(t) + ' ') && std::strncmp(L, t, 2) == 0)
            return answered();

    // Both angles are good or neither is: one unreadable field sets both to -99999999. The fields
    // hold DDD.MMSS, so 123.4530 becomes 123 + 45/60 + 30/3600 = 123.7583 degrees.
    const auto angles = [&](int vField, int hzField, double* v, double* hz) {
        if (T2::GetFieldNumber(L, ',', vField, &a) && T2::GetFieldNumber(L, ',', hzField, &b)) {
            *v = T2::DdmsToDegrees(a);
            *hz = T2::DdmsToDegrees(b);
            return true;
        }
        *v = *hz = -99999999.0;
        return false;
    };

    if (pending.startsWith("Ea") && std::strncmp(L, "Ea", 2) == 0 && n >= 8) {
        int status = 0;
        // Stands until field 5 is read, so a record with angles alone is still a measurement, with
        // status 64.
        r.Sd = NOVALUE;
        char unit[16];
        if (T2::GetFieldNumber(L, ',', 5, &a)) {
            // Only a unit field starting with 1 means feet, where 100 becomes 30.48 m; a missing
            // field counts as metres.
            const bool feet = T2::GetField(L, ',', 1, unit, sizeof unit) && unit[0] == '1';
            r.Sd = feet ? a * kIntlFoot : a;
        } else {
            status = 64;
        }
        // Checked after the distance, so 4096 replaces 64 when both are missing.
        if (!angles(6, 7, &r.V, &r.Hz))
            status = 4096;
        r.Measurement = true;
        r.Status = status;
        return answered();
    }
    if (pending.startsWith("Ee") && std::strncmp(L, "Ee", 2) == 0 && n >= 9) {
        double v = 0, hz = 0;
        r.Status = angles(5, 6, &v, &hz) ? 0 : 4096;
        r.AngleHz = hz;
        r.AngleV = v;
        r.TiltAcross = NOVALUE;
        r.TiltAlong = NOVALUE;
        // Both tilts change sign. An unreadable one stays NOVALUE and leaves the status alone,
        // which speaks for the angles only.
        if (T2::GetFieldNumber(L, ',', 7, &a))
            r.TiltAcross = CSurveyUtility::NormalizeAngleSigned(-T2::DdmsToDegrees(a), UA_DecDeg);
        if (T2::GetFieldNumber(L, ',', 8, &b))
            r.TiltAlong = CSurveyUtility::NormalizeAngleSigned(-T2::DdmsToDegrees(b), UA_DecDeg);
        return answered();
    }
    if (pending.startsWith("*DHA") && std::strcmp(L, "OK") == 0)
        return answered();
    if (pending.startsWith("*SJ") || pending.startsWith("*TBON")) {
        if (std::strcmp(L, "OK") == 0) {
            r.Status = 0;
            return answered();
        }
        if (std::strcmp(L, "E575") == 0) {
            r.Status = 512;
            return answered();
        }
    }
    // The same record may answer a command or arrive unasked. Unasked, it sets neither Status nor
    // Answered, so it cannot overwrite the result of an earlier command.
    if ((pending == "*ST1\r\n" || pending == "*ST3\r\n" || pending.isEmpty()) && std::strncmp(L, "*ST", 3) == 0
        && n >= 6) {
        if (!T2::IntFieldsFit(L, ',', {1, 2}))
            return r;
        r.StatusRecord = true;
        r.Locked = intField(L, 1) == 5;
        r.BatteryPercent = intField(L, 2);
        // Hz comes before V in this record, the reverse of Ea and Ee.
        const bool read = angles(4, 3, &r.V, &r.Hz);
        if (!pending.isEmpty())
            r.Status = read ? 0 : 4096;
        r.Sd = -99999999.0;
        if (T2::GetFieldNumber(L, ',', 5, &a))
            r.Sd = feetDistances ? a * kIntlFoot : a;
        r.Answered = pending.isEmpty() ? 0 : 1;
        return r;
    }
    char f[256];
    if (pending == "A\r\n" && L[0] == 'A' && n >= 5) {
        if (!T2::IntFieldsFit(L, ',', {2}))
            return r;
        // Copies each field out of the shared buffer before the next one overwrites it. A missing
        // field gives an empty array, so Model, Version and Firmware are all set and storeSt can
        // dereference them.
        const auto field = [&](int i) { return T2::GetField(L, ',', i, f, sizeof f) ? QByteArray(f) : QByteArray(); };
        r.Model = field(1);
        r.Serial = intField(L, 2);
        r.Version = field(3);
        r.Firmware = field(4);
        return answered();
    }
    if (pending == "B\r\n" && L[0] == 'B') {
        if (!T2::IntFieldsFit(L, ',', {1, 2, 3, 8, 9, 10, 11}))
            return r;
        const int f1 = intField(L, 1);
        if (applyPrismOffset) {
            // Fields 4 to 7 go back as zeros and the others as received: B,0,1,2,9,9,9,9,3,4,5,6
            // gives /B 0,1,2,0,0,0,0,3,4,5,6,0 after the *ST0 line.
            char cmd[160];
            std::snprintf(cmd, sizeof cmd, "*ST0\r\n/B %d,%d,%d,0,0,0,0,%d,%d,%d,%d,0\r\n", f1, intField(L, 2),
                          intField(L, 3), intField(L, 8), intField(L, 9), intField(L, 10), intField(L, 11));
            r.TargetCommand = QByteArray(cmd);
        }
        r.FeetDistances = f1 == 1;
        return answered();
    }
    // The instrument's remote key does what the bar's own button does.
    r.RemoteKey = std::strncmp(L, "*RCA", 4) == 0;
    return r;
}

// The branches for records return once they have stored theirs. Their unchecked dereferences rely
// on ReadStReply filling those members together with the one the branch tests.
int T2::storeSt(const T2StReply& r)
{
    if (r.NoGuideLight) {
        QMutexLocker lock(&m_modelLock);
        dropGuideLight(m_model);
    }
    if (r.Measurement) {
        {
            // The three values change under one lock, so another thread that takes it sees a whole
            // reading.
            QMutexLocker lock(&m_dataLock);
            m_replyHz = r.Hz;
            m_replyV = r.V;
            m_replySd = r.Sd;
        }
        m_replyStatus = *r.Status;
        setTracked(r.Hz, r.V, r.Sd, true);
        return r.Answered;
    }
    if (r.AngleHz && r.AngleV) {
        m_replyStatus = *r.Status;
        setReplyAngles(*r.AngleHz, *r.AngleV);
        QMutexLocker lock(&m_dataLock);
        m_tiltAcross = *r.TiltAcross;
        m_tiltAlong = *r.TiltAlong;
        return r.Answered;
    }
    if (r.StatusRecord) {
        if (r.Locked)
            SetLockStatus(1);
        else
            setLockDirect(0);
        setText(m_stBatteryText, QStringLiteral("Battery: %1%").arg(r.BatteryPercent));
        if (r.Status)
            m_replyStatus = *r.Status;
        // The values and their flag are published together. If the lock is not granted this sample
        // is dropped, while the lock state, battery text and status are already stored.
        if (m_trackMutex.Lock(500)) {
            m_trackHz = r.Hz;
            m_trackV = r.V;
            m_trackSd = r.Sd;
            m_newTrackData = 1;
            m_trackMutex.Unlock();
        }
        return r.Answered;
    }
    if (r.Model) {
        QMutexLocker lock(&m_dataLock);
        m_modelText = loadText(35517, "Model: ") + QString::fromLatin1(*r.Model);
        m_serialText = loadText(35518, "Serial number %1").arg(r.Serial);
        m_versionText = loadText(35519, "Version: ") + QString::fromLatin1(*r.Version);
        m_firmwareText = loadText(35520, "Firmware: ") + QString::fromLatin1(*r.Firmware);
        m_batteryText = m_stBatteryText;
        return r.Answered;
    }
    if (r.TargetCommand) {
        QMutexLocker lock(&m_modelLock);
        setSlot(m_model.TargetCommand, r.TargetCommand->constData());
    }
    if (r.FeetDistances)
        m_stDistanceUnit = *r.FeetDistances ? UL_IntlFoot : UL_Metre;
    // The handle is loaded once, so the test and the post use the same window. PostMessage only
    // queues the command and does not wait for the bar.
    if (r.RemoteKey)
        if (const HWND bar = m_barWindow.load())
            ::PostMessage(bar, WM_COMMAND, kRemoteKeyCommand, 0);
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}

// Unlike ReadStReply, this leaves a member empty when its value cannot be read, so that
// storeSlashB can keep the last angles and distance.
T2SlashBReply ReadSlashBReply(const QByteArray& bytes, const QByteArray& pending, const T2SlashBContext& context)
{
    T2SlashBReply r;
    if (bytes.isEmpty())
        return r;
    // Tidying drops repeated blanks and blanks beside a comma, so padding cannot shift the field
    // numbers: "Ea  1, 2" becomes "Ea,1,2".
    const QByteArray text = T2::LetterReplyLine(bytes, true);
    const char* line = text.constData();
    const char* L = line;
    const int n = T2::CountFields(L, ',');
    double a = 0, b = 0;
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };

    if (L[0] == kAck) {
        // A read waits for its record: an acknowledgement carries no values.
        if (isRecordRead(pending))
            return r;
        if (!pending.isEmpty())
            r.Status = 0;
        return answered();
    }
    if (L[0] == kNak) {
        r.NoGuideLight = pending == "*GLOFF\r\n";
        return r;
    }
    // This comes before the letter records, so with nothing or DC1 pending a line of three or more
    // fields is read as a stream record, or left unanswered if field 1 or 2 is not a number.
    if ((pending.isEmpty() || pending[0] == kDc1) && n >= 3) {
        if (!T2::GetFieldNumber(L, ',', 1, &a) || !T2::GetFieldNumber(L, ',', 2, &b))
            return r;
        // 1000000 in unit 1, 16000000 in unit 2 and 90000 in unit 3 each give 90 degrees.
        // Otherwise 903000 is 90.3000, which is 90 degrees 30 minutes or 90.5.
        const auto angle = [&context](double raw) {
            switch (context.angleUnit) {
            case 1: return raw * 0.00009;
            case 2: return raw * 0.000005625;
            case 3: return raw * 0.001;
            default: return T2::DdmsToDegrees(raw * 0.0001);
            }
        };
        r.Hz = angle(b);
        r.V = angle(a);
        r.StreamedAngles = true;
        if (!pending.isEmpty())
            r.Status = 0;
        return answered();
    }
    char units[16];
    if (pending == "Ea\r\n" && std::strncmp(L, "Ea", 2) == 0 && n >= 8) {
        if (!T2::GetField(L, ',', 1, units, sizeof units))
            units[0] = 0;
        // Field 1 holds the distance unit, then the angle unit: with 21, a distance of 100 becomes
        // 30.48 m and an angle of 100 becomes 90 degrees. A missing code matches no case and gives
        // status 2.
        const char du = units[0], au = units[0] ? units[1] : 0;
        int status = 0;
        if (!T2::GetFieldNumber(L, ',', 5, &a)) {
            status = 64;
        } else {
            switch (du) {
            case '0': r.Sd = a; break;
            case '1': r.Sd = a * kUsFoot; break;
            case '2': r.Sd = a * kIntlFoot; break;
            default: status = 2; break;
            }
        }
        // Without a good distance the angles are not read. Hz, V and Sd then all stay empty, and
        // storeSlashB passes over its reading branch and stores just the status at its end.
        if (status == 0) {
            const auto angle = [&](int i, std::optional<double>& out) {
                if (!T2::GetFieldNumber(L, ',', i, &a)) {
                    status = 4096;
                    return;
                }
                switch (au) {
                case '0': out = T2::DdmsToDegrees(a); break;
                case '1': out = a * 0.9; break;
                case '2': out = a * 0.05625; break;
                case '3': out = a; break;
                default: status = 2; break;
                }
            };
            angle(6, r.V);
            angle(7, r.Hz);
        }
        r.Status = status;
        return answered();
    }
    if (pending == "Ee\r\n" && std::strncmp(L, "Ee", 2) == 0 && n == 9) {
        double t1 = 0, t2 = 0;
        // Field 8 is tried first, and without it field 7 is not read. A good field 8 with a bad
        // field 7 still delivers TiltAlong, but with status 4096.
        if (tiltField(L, 8, &t2)) {
            r.TiltAlong = t2;
            if (tiltField(L, 7, &t1))
                r.TiltAcross = t1;
            r.Status = r.TiltAcross ? 0 : 4096;
        } else {
            r.Status = 4096;
        }
        return answered();
    }
    char f[256];
    if (pending == "A\r\n" && L[0] == 'A' && n >= 4) {
        const auto field = [&](int i) { return T2::GetField(L, ',', i, f, sizeof f) ? QByteArray(f) : QByteArray(); };
        r.Model = field(1);
        r.Serial = field(2);
        // Left unset when empty, so storeSlashB keeps the text it had.
        if (!field(3).isEmpty())
            r.Version = field(3);
        if (!field(4).isEmpty())
            r.Firmware = field(4);
        return answered();
    }
    if (pending == "B\r\n" && L[0] == 'B' && n >= 13) {
        if (!T2::IntFieldsFit(L, ',', {1, 2, 3, 5, 8, 9, 10, 11}))
            return r;
        if (context.applyPrismOffset) {
            // The formats differ only in the width of the zero in field 4. Field 5, the angle
            // unit, is sent back as received.
            const char* format = context.paddedPrismField ? "/B %d,%d,%d,  0,%d,0,0,%d,%d,%d,%d,0\r\n"
                                                          : "/B %d,%d,%d,0,%d,0,0,%d,%d,%d,%d,0\r\n";
            char cmd[160];
            std::snprintf(cmd, sizeof cmd, format, intField(L, 1), intField(L, 2), intField(L, 3), intField(L, 5),
                          intField(L, 8), intField(L, 9), intField(L, 10), intField(L, 11));
            r.TargetCommand = QByteArray(cmd);
        }
        r.AngleUnit = intField(L, 5);
        r.DistanceUnit = intField(L, 1);
        r.NoTiltSensor = intField(L, 9) != 2;
        return answered();
    }
    if (pending == "C\r\n" && std::strncmp(L, "C,", 2) == 0) {
        r.AllEdmModes = true;
        return answered();
    }
    return r;
}

// Gathers the driver state a /B line needs, so that ReadSlashBReply can work without the driver.
// The two prism flags stay false for other commands, whose answers do not use them.
T2SlashBContext T2::slashBContext(const QByteArray& pending) const
{
    T2SlashBContext context;
    context.angleUnit = m_slashBAngleUnit;
    // The profile and the model are read only for the answer that needs them.
    if (pending == "B\r\n") {
        context.applyPrismOffset = GetApplyPrismOffset() != 0;
        context.paddedPrismField = m_model.PaddedTargetPrismField != 0;
    }
    return context;
}

int T2::storeSlashB(const T2SlashBReply& r)
{
    if (r.NoGuideLight) {
        QMutexLocker lock(&m_modelLock);
        dropGuideLight(m_model);
    }
    if (r.StreamedAngles) {
        // The angles are stored before the reading is fetched back, so the tracked sample joins
        // the new angles with the last distance.
        setReplyAngles(*r.Hz, *r.V);
        if (r.Status)
            m_replyStatus = *r.Status;
        const Reading now = GetReplyReading();
        setTracked(now.Hz, now.V, now.Sd, true);
        return r.Answered;
    }
    if (r.Hz || r.V || r.Sd) {
        double hz = 0, v = 0;
        {
            QMutexLocker lock(&m_dataLock);
            // An angle the line did not give keeps its last value; the locals carry the merged
            // pair out of the lock for setTracked.
            hz = m_replyHz = r.Hz.value_or(m_replyHz);
            v = m_replyV = r.V.value_or(m_replyV);
            m_replySd = r.Sd.value_or(m_replySd);
        }
        m_replyStatus = *r.Status;
        if (r.Sd)
            setTracked(hz, v, *r.Sd, true);
        return r.Answered;
    }
    if (r.TiltAcross || r.TiltAlong) {
        QMutexLocker lock(&m_dataLock);
        T2StoreRead(m_tiltAlong, r.TiltAlong);
        T2StoreRead(m_tiltAcross, r.TiltAcross);
    }
    if (r.Model) {
        QMutexLocker lock(&m_dataLock);
        m_modelText = loadText(35517, "Model: ") + QString::fromLatin1(*r.Model);
        m_serialText = loadText(35512, "Serial number: ") + QString::fromLatin1(*r.Serial);
        if (r.Version)
            m_versionText = loadText(35519, "Version: ") + QString::fromLatin1(*r.Version);
        if (r.Firmware)
            m_firmwareText = loadText(35520, "Firmware: ") + QString::fromLatin1(*r.Firmware);
    }
    if (r.TargetCommand) {
        QMutexLocker lock(&m_modelLock);
        setSlot(m_model.TargetCommand, r.TargetCommand->constData());
    }
    T2StoreRead(m_slashBAngleUnit, r.AngleUnit);
    T2StoreRead(m_slashBDistanceUnit, r.DistanceUnit);
    // Without a tilt sensor the angle-and-tilt command is emptied, unless the model is marked to
    // keep it.
    if (r.NoTiltSensor && !m_model.KeepsAngleTilt) {
        QMutexLocker lock(&m_modelLock);
        m_model.AngleTiltCommand.Text[0] = 0;
        m_model.AngleTiltCommand.Length = 0;
    }
    if (r.AllEdmModes) {
        static const char* const commands[2] = {"/C 0\r\nXa\r\n", "/C 0\r\nXc\r\n"};
        QMutexLocker lock(&m_modelLock);
        // Both commands are 10 characters long, the length given to all six entries. Entries 2 to
        // 5 keep their own text and only have the length set.
        for (int i = 0; i < 6; ++i) {
            EdmModeEntry& e = m_model.EdmModes[i];
            if (i < 2) {
                std::memset(e.Command, 0, sizeof e.Command);
                std::memcpy(e.Command, commands[i], std::strlen(commands[i]));
            }
            e.Length = 10;
        }
    }
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}
