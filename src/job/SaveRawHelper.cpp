/*
 * Holds one measurement with its source, time stamp and side-shot flag until it is stored;
 * GetStoredPoint returns all but the state, which GetState gives.
 */
#include "job/SaveRawHelper.h"

#include <QDateTime>

void CSaveRawHelper::SetStoredPoint(int state, const Pnt& point, int source, const QString& timeStamp, int sideShot)
{
    m_state = state;
    m_point = point;
    m_source = source;
    m_timeStamp = timeStamp;
    m_sideShot = sideShot;
}

void CSaveRawHelper::GetStoredPoint(Pnt* point, int* source, QString* timeStamp, int* sideShot) const
{
    if (!point || !source || !timeStamp || !sideShot)
        return;
    *point = m_point;
    *source = m_source;
    *timeStamp = m_timeStamp;
    *sideShot = m_sideShot;
}

void CSaveRawHelper::GetGnssValues(double*, int*, double*, double*, double*, QString*) const {}

QString CSaveRawHelper::NowTimeStamp()
{
    // The clock is read once, so a stamp made at midnight cannot join the old day to the new time.
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("%1T%2").arg(now.date().toString(QStringLiteral("yyyy'-'MM'-'dd")),
                                       now.time().toString(QStringLiteral("hh':'mm':'ss")));
}
