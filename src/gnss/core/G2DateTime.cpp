/*
 * Converts between calendar parts, Qt date-times and a double counting days from 1899-12-30.
 * SetDateTime packs checked parts into that double, and the private Split unpacks it again,
 * rounded to whole seconds. The part getters, ToQDateTime and Format all read through Split, so
 * they agree on rounding and on what counts as invalid. The DateTo functions at the end turn a
 * difference of two day values into whole units.
 */
#include "gnss/core/G2DateTime.h"

#include <cmath>

namespace {
// Julian day number of 1899-12-30, day 0 of the scale.
constexpr qint64 kJdnOfDayZero = 2415019;
}

G2DateTime::G2DateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

G2DateTime G2DateTime::GpsEpoch()
{
    return G2DateTime(1980, 1, 6, 0, 0, 0);
}

G2DateTime G2DateTime::GetCurrentTime()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

G2DateTime G2DateTime::FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return G2DateTime(0.0, invalid);
    const QDate d = dt.date();
    const QTime t = dt.time();
    G2DateTime r(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    // The parts constructor takes whole seconds, so milliseconds are added afterwards; Split later
    // rounds them, and 12:00:00.600 reads as 12:00:01.
    if (r.IsValid() && t.msec() != 0)
        r = r.AddSeconds(t.msec() / 1000.0);
    return r;
}

int G2DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDate d(year, month, day);
    // Rejected input still overwrites the object: value 0 with status invalid, and 0 returned. A
    // leap second written as 60 is refused too.
    if (year < 100 || year > 9999 || !d.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return 0;
    }
    const double dayNumber = static_cast<double>(d.toJulianDay() - kJdnOfDayZero);
    // For example, 1899-12-29 06:00 is day -1 with fraction 0.25 and is stored as -1.25, not
    // -0.75. Split relies on this when it takes the absolute fraction.
    const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the time of day still counts forward from midnight.
    m_dt = dayNumber >= 0 ? dayNumber + frac : dayNumber - frac;
    m_status = valid;
    return 1;
}

bool G2DateTime::Split(int& y, int& mo, int& d, int& h, int& mi, int& s) const
{
    if (m_status != valid || !std::isfinite(m_dt))
        return false;
    double dayPart = std::trunc(m_dt);
    double frac = std::fabs(m_dt - dayPart);
    // Doubles seldom hold a second exactly, so cutting could show 10:29:59 for 10:30:00. Rounding
    // can reach a full day: 45000.9999999 gives 86400 seconds and becomes day 45001 at 00:00:00.
    qint64 secs = static_cast<qint64>(std::llround(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        dayPart += m_dt >= 0 ? 1 : -1;
    }
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(dayPart) + kJdnOfDayZero);
    if (!date.isValid())
        return false;
    y = date.year();
    mo = date.month();
    d = date.day();
    h = static_cast<int>(secs / 3600);
    mi = static_cast<int>((secs / 60) % 60);
    s = static_cast<int>(secs % 60);
    return true;
}

// Each expansion defines one getter that runs Split afresh and returns a single part, or -1 when
// Split refuses the value.
#define QV_DT_PART(name, var)                                                                                \
    int G2DateTime::name() const                                                                            \
    {                                                                                                        \
        int y, mo, d, h, mi, s;                                                                              \
        return Split(y, mo, d, h, mi, s) ? var : -1;                                                         \
    }
QV_DT_PART(GetYear, y)
QV_DT_PART(GetMonth, mo)
QV_DT_PART(GetDay, d)
QV_DT_PART(GetHour, h)
QV_DT_PART(GetMinute, mi)
QV_DT_PART(GetSecond, s)
#undef QV_DT_PART

int G2DateTime::GetDayOfYear() const
{
    int y, mo, d, h, mi, s;
    if (!Split(y, mo, d, h, mi, s))
        return -1;
    return QDate(y, mo, d).dayOfYear();
}

QDateTime G2DateTime::ToQDateTime() const
{
    int y, mo, d, h, mi, s;
    if (!Split(y, mo, d, h, mi, s))
        return QDateTime();
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

QString G2DateTime::Format(const char* fmt) const
{
    const QDateTime dt = ToQDateTime();
    return dt.isValid() ? dt.toString(QString::fromLatin1(fmt)) : QString();
}

namespace {

double WholeUnits(double span, double unitsPerDay)
{
    // Half a second in days. A span of three hours stored a hair under 0.125 would otherwise be
    // cut to 2 hours.
    const double half = 1.0 / 172800.0;
    return std::trunc((span >= 0 ? span + half : span - half) * unitsPerDay);
}

} // namespace

double DateToDays(double span)
{
    return WholeUnits(span, 1.0);
}

double DateToHours(double span)
{
    return WholeUnits(span, 24.0);
}

double DateToMinutes(double span)
{
    return WholeUnits(span, 1440.0);
}

double DateToSeconds(double span)
{
    return WholeUnits(span, 86400.0);
}
