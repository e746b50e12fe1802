#include "frame/FramePayloads.h"

CFramePayloads::CFramePayloads()
    : m_laserShot(std::make_unique<Shot>()), m_stakeShot(std::make_unique<Shot>()), m_recentre(std::make_unique<Pnt>())
{
}

CFramePayloads::~CFramePayloads() = default;

void CFramePayloads::StoreTrack(const TrackValues& values)
{
    std::lock_guard<std::mutex> g(m_trackLock);
    m_track = values;
}

TrackValues CFramePayloads::CopyTrack() const
{
    std::lock_guard<std::mutex> g(m_trackLock);
    return m_track;
}

void CFramePayloads::StoreLaserShot(const Shot& shot)
{
    std::lock_guard<std::mutex> g(m_laserLock);
    if (m_laserShot)
        *m_laserShot = shot;
}

Shot CFramePayloads::CopyLaserShot() const
{
    std::lock_guard<std::mutex> g(m_laserLock);
    return m_laserShot ? *m_laserShot : Shot();
}

void CFramePayloads::StoreStakeBarShot(const Shot& shot, double distance)
{
    std::lock_guard<std::mutex> g(m_stakeLock);
    if (!m_stakeShot)
        return;
    *m_stakeShot = shot;
    m_stakeShot->SetSD(distance);
}

Shot CFramePayloads::CopyStakeBarShot() const
{
    std::lock_guard<std::mutex> g(m_stakeLock);
    return m_stakeShot ? *m_stakeShot : Shot();
}

void CFramePayloads::StoreRecentre(const Pnt& point)
{
    std::lock_guard<std::mutex> g(m_recentreLock);
    if (m_recentre)
        *m_recentre = point;
}

Pnt CFramePayloads::CopyRecentre() const
{
    std::lock_guard<std::mutex> g(m_recentreLock);
    return m_recentre ? *m_recentre : Pnt();
}

void CFramePayloads::ReleaseShotsAndPoint()
{
    {
        std::lock_guard<std::mutex> g(m_laserLock);
        m_laserShot.reset();
    }
    {
        std::lock_guard<std::mutex> g(m_stakeLock);
        m_stakeShot.reset();
    }
    std::lock_guard<std::mutex> g(m_recentreLock);
    m_recentre.reset();
}
