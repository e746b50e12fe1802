#pragma once

#include <memory>
#include <mutex>

#include "frame/FrameInterfaces.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"

// The four payload slots through which worker threads hand screen updates to
// the main frame. Each slot has its own lock, held only while copying in or
// out, so the locks never nest. A slot holds one value: a later store
// replaces an earlier one that the UI thread has not read yet.
class CFramePayloads
{
public:
    CFramePayloads();
    ~CFramePayloads();
    CFramePayloads(const CFramePayloads&) = delete;
    CFramePayloads& operator=(const CFramePayloads&) = delete;

    void StoreTrack(const TrackValues& values);
    TrackValues CopyTrack() const;

    void StoreLaserShot(const Shot& shot);
    Shot CopyLaserShot() const;

    // The stake bar shows the shot with the distance of the reference record.
    void StoreStakeBarShot(const Shot& shot, double distance);
    Shot CopyStakeBarShot() const;

    void StoreRecentre(const Pnt& point);
    Pnt CopyRecentre() const;

    // Released in the frame's destruction order.
    void ReleaseShotsAndPoint();

private:
    mutable std::mutex m_trackLock;
    mutable std::mutex m_laserLock;
    mutable std::mutex m_stakeLock;
    mutable std::mutex m_recentreLock;
    TrackValues m_track;
    std::unique_ptr<Shot> m_laserShot;
    std::unique_ptr<Shot> m_stakeShot;
    std::unique_ptr<Pnt> m_recentre;
};
