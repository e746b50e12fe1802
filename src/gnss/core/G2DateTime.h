#pragma once

#include <QDateTime>
#include <QString>

// A date-time value as receivers and raw files use it: days since
// 1899-12-30 00:00 as a double (the fraction is the time of day) with a
// status. Receiver time stamps default to the GPS epoch 1980-01-06.
class G2DateTime
{
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    G2DateTime() = default;
    explicit G2DateTime(double days, DateTimeStatus status = valid) : m_dt(days), m_status(status) {}
    // An impossible combination gives an invalid value.
    G2DateTime(int year, int month, int day, int hour, int minute, int second);

    static G2DateTime GpsEpoch();            // 1980-01-06 00:00:00, valid
    static G2DateTime GetCurrentTime();      // local clock
    static G2DateTime FromQDateTime(const QDateTime& dt);

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetStatus(DateTimeStatus s) { m_status = s; }
    DateTimeStatus GetStatus() const { return m_status; }
    bool IsValid() const { return m_status == valid; }

    // Calendar parts, rounded to the nearest second; -1 when not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfYear() const;

    double GetDays() const { return m_dt; }
    G2DateTime AddSeconds(double seconds) const { return G2DateTime(m_dt + seconds / 86400.0, m_status); }
    G2DateTime AddDays(double days) const { return G2DateTime(m_dt + days, m_status); }

    QDateTime ToQDateTime() const;              // invalid QDateTime when not valid
    QString Format(const char* fmt = "yyyy-MM-dd HH:mm:ss") const;

    bool operator==(const G2DateTime& o) const { return m_dt == o.m_dt && m_status == o.m_status; }
    bool operator!=(const G2DateTime& o) const { return !(*this == o); }

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    bool Split(int& y, int& mo, int& d, int& h, int& mi, int& s) const;
};

// Whole units of a span given in days, half a second rounded away from
// zero and the rest cut toward zero, so that a remaining time of 59.6 s
// reads as a minute while 59.4 s reads as none.
double DateToDays(double span);
double DateToHours(double span);
double DateToMinutes(double span);
double DateToSeconds(double span);
