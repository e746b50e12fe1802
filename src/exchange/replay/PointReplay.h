#pragma once

#include "exchange/replay/RawRecordReplay.h"

#include <functional>

class Shot;

// The replay's point handlers: the coordinate records (SP, OC, AP and the
// point of GS) store their point, and a side shot (SS) is reduced from the
// set-up the records before it restored and stores the point it observes,
// both by the recompute and overwrite rules of CTDSRaw::StoreReplayedPoint;
// a deleted-point record (DP) deletes its point again. A traverse shot (TR)
// stores its foresight as a side shot does and, in every live pass, keeps
// the traverse in the station state: a shot from the previous foresight
// adds that leg to the length and the station to the traverse list, a shot
// from another station starts a new traverse from the live set-up.
// An observation by azimuth (OB) stores the point it observes from its job
// station, with no set-up.
// Other handlers go on to the next hooks (or are accepted without them).
class CPointReplayHooks : public CRawRecordHooks
{
public:
    struct Services
    {
        // The point a shot (decimal degrees, distance and target height in
        // the job's unit) observes from the live set-up; 1 with out filled.
        std::function<int(const Shot& shot, Pnt& out)> reduceShot;
        // The driver's instrument height in metres; without it the height of
        // the pass's last height record.
        std::function<double()> driverHeight;
        // The traverse definition's list: a new traverse from the live
        // set-up (the list emptied, the set-up's backsight and station
        // entered with roles 0 and 1, and in the station state the start,
        // length 0 and legs 0), and a point entered with its role (2 a
        // traverse station) and observation or none. Without the first, a
        // new traverse only restarts the station state's sums.
        std::function<void(DuzStat& stat, COrientate& setup)> startTraverse;
        std::function<void(const Pnt& point, const Shot* shot, int role)> addTraverseRecord;
    };

    explicit CPointReplayHooks(Services services, CRawRecordHooks* next = nullptr)
        : m_services(std::move(services)), m_next(next)
    {
    }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    int CoordinateRecord(RawReplayContext& context, const QString& line);
    int SideShot(RawReplayContext& context, const QString& line);
    int DeletedPoint(RawReplayContext& context, const QString& line);
    int TraverseShot(RawReplayContext& context, const QString& line);
    int AzimuthShot(RawReplayContext& context, const QString& line);

private:
    // The station state's traverse after a traverse shot from `station`.
    void KeepTraverse(RawReplayContext& context, const Pnt& station, const Pnt& foresight, const Shot& shot);
    int next(RawHandler handler, RawReplayContext& context, const QString& line);

    Services m_services;
    CRawRecordHooks* m_next;
    // The description the last side shot's point took.
    QString m_lastDescription;
};
