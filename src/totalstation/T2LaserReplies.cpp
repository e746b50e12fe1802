/*
 * Turns single lines from laser meters, rangefinders and angle encoders into values and stores
 * them in T2. The work has two stages: free Read functions look only at the line and, where
 * needed, at the pending and wake commands, and fill a reply; the T2 store methods then write that
 * reply under m_dataLock. Members the line did not give stay empty and leave the stored value
 * alone. Window notices are posted after the data lock is released, so a listener that calls
 * GetLaserReading finds the new reading. The store methods return whether the line counts as an
 * answer.
 */
#include "totalstation/T2.h"
#include "totalstation/T2LaserReplies.h"
#include "totalstation/T2SpaceReplies.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cstring>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

// Reply parsers of angle encoders, rangefinders and the hand-held laser
// meter: mostly readings the device sends on its own.

namespace {

bool number(const QByteArray& s, double* out)
{
    if (s.isEmpty() || !std::strchr("0123456789+-.", s[0]))
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

// Rangefinder unit letters: F feet, Y yards, M metres. 0 for any other.
int rangeUnit(const QByteArray& letter, double* value)
{
    // Only the first letter counts. Yards are scaled in place and reported as feet, so 10 with 'Y'
    // becomes 30 feet; the caller must therefore use the value after this call, not before it. An
    // unknown letter leaves the value as it was.
    if (letter.startsWith('F'))
        return UL_IntlFoot;
    if (letter.startsWith('Y')) {
        *value *= 3.0;
        return UL_IntlFoot;
    }
    if (letter.startsWith('M'))
        return UL_Metre;
    return 0;
}

} // namespace

T2::LaserReading T2::GetLaserReading() const
{
    // The copy is made under the lock, so the caller gets members that belong together even while
    // a new line is being stored.
    QMutexLocker lock(&m_dataLock);
    return m_laserReading;
}

// Converts to the job's unit. Without an application object or its survey utility the result is in
// metres: 10 feet give 3.048, and any other unit is taken as metres already.
double T2::toJobDistance(double value, int fromUnit) const
{
    CQVBaseApp* app = QVGetBaseApp();
    const auto* units = app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
    if (units)
        return units->ConvertDistance(value, fromUnit, UL_Job);
    return fromUnit == UL_IntlFoot ? value * 0.3048 : value;
}

void T2::laserNotice(int what)
{
    // The handle is loaded once, so the test and the post use the same window. Posting does not
    // wait for the window's thread; `what` is 0 for a distance and 1 for a direction.
    if (const HWND w = m_laserNoticeWindow.load())
        ::PostMessage(w, QvMessages().T2_Message, WPARAM(what), 0);
}

namespace {

// Reads distance, vertical and horizontal angle, in that order. The two public readers differ only
// in `metres`, which decides whether the distance is in metres or in the job's unit.
T2SpaceReply readSpaceSeparated(const QByteArray& line, const QByteArray& pending, bool metres)
{
    T2SpaceReply r;
    // A line is taken when no command is pending or when the pending one starts with byte 0x11;
    // during any other command it is left alone.
    if (!pending.isEmpty() && pending[0] != 0x11)
        return r;
    QList<QByteArray> f;
    for (const QByteArray& x : line.simplified().split(' '))
        if (!x.isEmpty())
            f.append(x);
    double d = 0, v = 0, hz = 0;
    // All three numbers must parse before anything is stored, so an answered reply has both angles
    // and one of the two distances.
    if (f.size() < 3 || !number(f[0], &d) || !number(f[1], &v) || !number(f[2], &hz))
        return r;
    (metres ? r.Sd : r.SdInJobUnit) = d * 0.001;
    // The raw integers are scaled first: 905959 goes in as 90.5959, just as a distance of 12345
    // became 12.345 above.
    r.V = T2::DdmsToDegrees(v * 0.0001);
    r.Hz = T2::DdmsToDegrees(hz * 0.0001);
    r.Answered = 1;
    return r;
}

} // namespace

T2SpaceReply ReadSpaceSeparatedReply(const QByteArray& line, const QByteArray& pending)
{
    return readSpaceSeparated(line, pending, false);
}

T2SpaceReply ReadSpaceSeparated2Reply(const QByteArray& line, const QByteArray& pending)
{
    return readSpaceSeparated(line, pending, true);
}

int T2::storeSpaceSeparated(const T2SpaceReply& r, const QByteArray& pending)
{
    if (!r.Answered)
        return 0;
    // Reading SdInJobUnit unchecked relies on the reader, which fills exactly one of the two
    // distances before it sets Answered.
    const double sd = r.Sd ? *r.Sd : jobDistanceToMetres(*r.SdInJobUnit);
    {
        QMutexLocker lock(&m_dataLock);
        m_replyHz = *r.Hz;
        m_replyV = *r.V;
        m_replySd = sd;
    }
    setAnswerStatus(pending, 0);
    setTracked(*r.Hz, *r.V, sd, false);
    return 1;
}

// Handles three kinds of line: '?' gives the text and answers, "31" is a distance and "50" a
// direction. The last two leave Answered at 0, because the device sends them on its own and they
// must not complete a command.
T2LaserReply ReadLaserMeterReply(const QByteArray& line)
{
    T2LaserReply r;
    if (line.startsWith('?')) {
        r.Text = QStringLiteral("Farlo");
        r.Answered = 1;
        return r;
    }
    if (line.startsWith("31") && line.size() >= 15) {
        const QByteArray data = line.mid(7, 8);
        const char u = line[5];
        double raw = 0;
        // Only digits may stand here: the cases below cut the eight characters at fixed places,
        // which a sign or a point would shift.
        for (char c : data)
            if (c < '0' || c > '9')
                return r;
        if (u < '0' || u > '9' || !number(data, &raw))
            return r;
        double value = 0;
        int unit = UL_Metre;
        switch (u) {
        case '0': case '4': value = raw * 0.001; break;
        case '5': value = raw * 0.01; break;
        case '6': value = raw * 0.0001; break;
        case '8': value = raw * 0.00001; break;
        case '1': value = raw * 0.01; unit = UL_IntlFoot; break;
        // The raw value counts tenths of an inch, 120 to the foot: 1200 gives 10 feet.
        case '2': value = raw / 120.0; unit = UL_IntlFoot; break;
        case '7': value = raw * 0.0001; unit = UL_IntlFoot; break;
        case '3':
            // Six digits of whole inches, then two of 32nds: "00003016" is 30.5 inches, or about
            // 2.542 feet.
            value = (data.left(6).toInt() + data.mid(6, 2).toInt() / 32.0) / 12.0;
            unit = UL_IntlFoot;
            break;
        default: // 9: feet, inches and 32nds
            // Four digits of feet, two of inches, two of 32nds: "00050616" is 5 feet 6.5 inches,
            // or about 5.542 feet.
            value = data.left(4).toInt() + (data.mid(4, 2).toInt() + data.mid(6, 2).toInt() / 32.0) / 12.0;
            unit = UL_IntlFoot;
            break;
        }
        r.Distance = value;
        r.DistanceUnit = unit;
        r.NoticeDistance = true;
        return r;
    }
    if (line.startsWith("50") && line.size() >= 15) {
        double code = 0;
        if (!number(line.mid(7, 8), &code))
            return r;
        // Each row holds the device's code, the direction in degrees and the mode. The modes
        // number the 45-degree steps from 1, so a new row should keep mode = direction / 45 + 1:
        // 270 gives 7.
        static const int table[][3] = {{1, 180, 5}, {2, 0, 1},   {3, 270, 7},  {4, 315, 8},
                                       {6, 90, 3},  {8, 45, 2},  {10, 225, 6}, {15, 135, 4}};
        for (const auto& row : table)
            if (code == row[0]) {
                r.Direction = row[1];
                r.Mode = row[2];
            }
        // A code outside the table leaves direction and mode empty, so the stored ones remain, but
        // the notice is still given.
        r.NoticeDirection = true;
        return r;
    }
    return r;
}

int T2::storeLaserMeter(const T2LaserReply& r)
{
    // Stored before the notice is posted, so the window does not read the previous value.
    storeLaserReading(r);
    // Each reading is confirmed to the device only while a window listens.
    if ((r.NoticeDistance || r.NoticeDirection) && m_laserNoticeWindow.load()) {
        WriteChannel(0, "cfm\r\n", 5);
        laserNotice(r.NoticeDistance ? 0 : 1);
    }
    return r.Answered;
}

// Shared by the laser meter and the simpler PLTIT devices; one lock covers the whole reply, so its
// parts become visible together.
void T2::storeLaserReading(const T2LaserReply& r)
{
    QMutexLocker lock(&m_dataLock);
    if (r.Text)
        m_laserReading.Text = *r.Text;
    if (r.Distance)
        m_laserReading.Distance = toJobDistance(*r.Distance, r.DistanceUnit);
    if (r.Direction)
        m_laserReading.Direction = *r.Direction;
    if (r.Mode)
        m_laserReading.Mode = *r.Mode;
}

namespace {

QList<QByteArray> pltitFields(const QByteArray& line)
{
    QByteArray s(line);
    // Makes the part after the star a field of its own: "M*5A" gives "M" and "5A", and the unit
    // letter stays free of it.
    s.replace('*', ',');
    return s.split(',');
}

} // namespace

T2LaserReply ReadPltitAngleReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake)
{
    T2LaserReply r;
    const bool hv = line.startsWith("$PLTIT,HV,");
    // While the wake command waits, an HV line only shows that the device is there; its distance
    // is not taken. Only the first 12 bytes of the two commands are compared.
    if (hv && !pending.isEmpty() && pending.left(12) == wake.left(12)) {
        r.Text = QStringLiteral("Impulse");
        r.Answered = 1;
        return r;
    }
    const QList<QByteArray> f = pltitFields(line);
    double d = 0;
    if (hv && f.size() > 3 && number(f[2], &d) && !f[3].isEmpty()) {
        r.Distance = d;
        r.DistanceUnit = f[3].startsWith('F') ? UL_IntlFoot : UL_Metre;
        r.NoticeDistance = true;
    }
    return r;
}

T2LaserReply ReadPltitRangeReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake)
{
    T2LaserReply r;
    const QList<QByteArray> f = pltitFields(line);
    // Here the whole wake command must match. A missing third field gives an empty text, since
    // value() does not fail on a short list.
    if (!pending.isEmpty() && pending == wake && line.startsWith("$ID")) {
        r.Text = QString::fromLatin1(f.value(2));
        r.Answered = 1;
        return r;
    }
    if (!line.startsWith("$PLTIT,HV,"))
        return r;
    double v = 0;
    // The direction counts only with the unit letter D. It is read ahead of the distance, so a
    // line with either one is enough to answer.
    if (f.size() > 5 && number(f[4], &v) && f[5].startsWith('D')) {
        r.Direction = v;
        r.NoticeDirection = true;
        r.Answered = 1;
    }
    if (f.size() > 3 && number(f[2], &v)) {
        const int unit = rangeUnit(f[3], &v);
        if (!unit) {
            r.Answered = 0; // the direction read before still counts
            return r;
        }
        r.Distance = v;
        r.DistanceUnit = unit;
        r.NoticeDistance = true;
        r.Answered = 1;
    }
    return r;
}

int T2::storePltit(const T2LaserReply& r)
{
    storeLaserReading(r);
    // One line can carry both values, in which case two notices go out, the direction first.
    if (r.NoticeDirection)
        laserNotice(1);
    if (r.NoticeDistance)
        laserNotice(0);
    return r.Answered;
}

T2PltitAngReply ReadPltitAngReply(const QByteArray& line, const QByteArray& pending, const QByteArray& wake)
{
    T2PltitAngReply r;
    const QList<QByteArray> f = pltitFields(line);
    const auto text = [&](int n) { return QString::fromLatin1(f.value(n)); };
    const auto starts = [&](const char* tag) { return line.startsWith(tag); };

    // There is no return here on purpose: the next block takes the same line and adds the firmware
    // and date to the name.
    if (!pending.isEmpty() && pending == wake && starts("#ID,")) {
        r.Text = text(1);
        r.Answered = 1;
    }
    if (starts("#ID")) {
        if (f.size() > 2)
            r.EncoderFirmware = QStringLiteral("TruAngle Firmwave: ") + text(2);
        if (f.size() > 3)
            r.EncoderDate = QStringLiteral("TruAngle FW Date: ") + text(3);
        r.Answered = 1;
        return r;
    }
    if (starts("$ID")) {
        if (f.size() > 1)
            r.LaserModel = QStringLiteral("Laser Model: ") + text(1);
        if (f.size() > 2)
            r.LaserFirmware = QStringLiteral("Laser Firmware: ") + text(2);
        if (f.size() > 3)
            r.LaserDate = QStringLiteral("Laser FM Date: ") + text(3);
        r.Answered = 1;
        return r;
    }
    if (starts("$SN")) {
        if (f.size() > 1)
            r.LaserSerial = QStringLiteral("Laser SN: ") + text(1);
        r.Answered = 1;
        return r;
    }
    // The acknowledgement sets the direction to zero, and storePltitAng writes that into the reply
    // angle and the tracked angle too.
    if (starts("#OK")) {
        r.Direction = 0.0;
        r.Answered = 1;
        return r;
    }
    if (starts("#ANG")) {
        // Makes storePltitAng refuse the whole line when the track mutex is busy, instead of
        // storing only part of it.
        r.NeedsTrackLock = true;
        double hz = 0;
        if (f.size() > 1 && number(f[1], &hz))
            r.Direction = hz;
        r.Answered = 1;
        return r;
    }
    if (!starts("$PLTIT,HV,"))
        return r;

    double value = 0;
    if (f.size() > 5 && number(f[4], &value) && f[5].startsWith('D')) {
        r.Direction = value;
        r.NoticeDirection = true;
    }
    // Turned into an angle from the zenith: an inclination of 5 degrees gives 85, one of -5 gives
    // 95.
    if (f.size() > 7 && number(f[6], &value) && f[7].startsWith('D'))
        r.V = 90.0 - value; // an inclination above the horizon
    if (f.size() > 3 && number(f[2], &value)) {
        // An unknown unit drops only this distance; the slope distance further on is still read.
        if (const int unit = rangeUnit(f[3], &value)) {
            r.Distance = value;
            r.DistanceUnit = unit;
            r.NoticeDistance = true;
        }
    }
    if (f.size() > 9 && number(f[8], &value)) {
        const int unit = rangeUnit(f[9], &value);
        if (!unit)
            return r; // what came before still counts; the line does not answer
        // Sd is kept in metres, unlike Distance, which travels with its unit. 10 yards become 30
        // feet in rangeUnit and 9.144 metres here.
        r.Sd = unit == UL_IntlFoot ? value * 0.3048 : value;
    }
    r.Answered = 1;
    return r;
}

int T2::storePltitAng(const T2PltitAngReply& r)
{
    if (r.Text || r.EncoderFirmware || r.EncoderDate || r.LaserModel || r.LaserFirmware || r.LaserDate) {
        QMutexLocker lock(&m_dataLock);
        if (r.Text)
            m_laserReading.Text = *r.Text;
        if (r.EncoderFirmware)
            m_extraText[0] = *r.EncoderFirmware;
        if (r.EncoderDate)
            m_extraText[2] = *r.EncoderDate;
        if (r.LaserModel)
            m_modelText = *r.LaserModel;
        if (r.LaserFirmware)
            m_versionText = *r.LaserFirmware;
        if (r.LaserDate)
            m_extraText[1] = *r.LaserDate;
    }
    // Kept out of the block above, so setText is called without m_dataLock held.
    if (r.LaserSerial)
        setText(m_serialText, *r.LaserSerial);
    // Lines with texts alone leave here and do not wait for the track mutex. No notice is lost,
    // because the reader sets one only together with its value.
    if (!r.Direction && !r.V && !r.Distance && !r.Sd && !r.NeedsTrackLock)
        return r.Answered;

    // The encoder's own direction is the instrument's horizontal angle; the
    // tracked values are written together or not at all: a busy lock costs
    // this line's tracked part only (and a "#ANG" reading all of it).
    const bool tracked = m_trackMutex.Lock(500);
    // Leaves before anything of the reading is written, and the line then does not count as an
    // answer.
    if (r.NeedsTrackLock && !tracked)
        return 0;
    {
        // This lock is taken while the track mutex may be held. Code that holds m_dataLock should
        // not wait for m_trackMutex, or the two can block each other.
        QMutexLocker lock(&m_dataLock);
        if (r.Direction) {
            m_laserReading.Direction = *r.Direction;
            m_replyHz = *r.Direction;
        }
        if (r.V)
            m_replyV = *r.V;
        if (r.Distance)
            m_laserReading.Distance = toJobDistance(*r.Distance, r.DistanceUnit);
        if (r.Sd)
            m_replySd = *r.Sd;
    }
    if (tracked) {
        if (r.Direction)
            m_trackHz = *r.Direction;
        if (r.V)
            m_trackV = *r.V;
        // Only a slope distance marks the tracked data as new; a line with angles alone updates
        // them without setting the flag.
        if (r.Sd) {
            m_trackSd = *r.Sd;
            m_newTrackData = 1;
        }
        m_trackMutex.Unlock();
    }
    // Sent after both locks are released and even when the track mutex was busy, since the laser
    // reading itself has been stored.
    if (r.NoticeDirection)
        laserNotice(1);
    if (r.NoticeDistance)
        laserNotice(0);
    return r.Answered;
}
