#include "totalstation/T2.h"

#include <QMutexLocker>

#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

// Values the reply parsers write on the reader thread and callers read.

T2::Reading T2::GetReplyReading() const
{
    QMutexLocker lock(&m_dataLock);
    Reading r;
    r.Hz = m_replyHz;
    r.V = m_replyV;
    r.Sd = m_replySd;
    r.TiltAcross = m_tiltAcross;
    r.TiltAlong = m_tiltAlong;
    return r;
}

T2::Reading T2::GetTrackedReading(int* isNew) const
{
    Reading r;
    CMutex& track = const_cast<CMutex&>(m_trackMutex);
    if (!track.Lock(500))
        return r;
    r.Hz = m_trackHz;
    r.V = m_trackV;
    r.Sd = m_trackSd;
    if (isNew)
        *isNew = m_newTrackData;
    track.Unlock();
    return r;
}

void T2::ClearNewTrackedData()
{
    m_newTrackData = 0;
}

QString T2::GetBatteryText() const
{
    QMutexLocker lock(&m_dataLock);
    return m_batteryText;
}

QString T2::GetVersionText() const
{
    QMutexLocker lock(&m_dataLock);
    return m_versionText;
}

QString T2::GetFirmwareText() const
{
    QMutexLocker lock(&m_dataLock);
    return m_firmwareText;
}

QString T2::GetModelText() const
{
    QMutexLocker lock(&m_dataLock);
    return m_modelText;
}

QString T2::GetSerialText() const
{
    QMutexLocker lock(&m_dataLock);
    return m_serialText;
}

QString T2::GetExtraText(int n) const
{
    QMutexLocker lock(&m_dataLock);
    return n >= 1 && n <= 3 ? m_extraText[n - 1] : QString();
}

void T2::setText(QString& member, const QString& text)
{
    QMutexLocker lock(&m_dataLock);
    member = text;
}

void T2::setReplyAngles(double hz, double v)
{
    QMutexLocker lock(&m_dataLock);
    m_replyHz = hz;
    m_replyV = v;
}

void T2::setTracked(double hz, double v, double sd, bool newData)
{
    // A busy track lock only costs this update; the reader must not stall.
    if (!m_trackMutex.Lock(500))
        return;
    m_trackHz = hz;
    m_trackV = v;
    if (sd != NOVALUE)
        m_trackSd = sd;
    if (newData)
        m_newTrackData = 1;
    m_trackMutex.Unlock();
}

void T2::setLockDirect(int status)
{
    m_prevLockStatus = m_lockStatus.load();
    m_lockStatus = status;
}

int T2::radioKind() const
{
    return m_tsProfile->GetRadio()->GetStoredConnection();
}

double T2::jobDistanceToMetres(double value) const
{
    CQVBaseApp* app = QVGetBaseApp();
    const auto* units = app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
    return units ? units->ConvertDistance(value, UL_Job, UL_Metre) : value;
}

QString T2::loadText(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}
