#pragma once

#include "exchange/replay/RawRecordReplay.h"

#include <functional>

class Shot;

// The replay's point handlers: the coordinate records (SP, OC, AP and the
// point of GS) store their point, and a side shot (SS) is reduced from the
// set-up the records before it restored and stores the point it observes,
// both by the recompute and overwrite rules of CTDSRaw::StoreReplayedPoint;
// a deleted-point record (DP) deletes its point again. A traverse shot (TR)
// stores its foresight as a side shot does and, in every pass, leaves the
// station state at its leg, so that the next set-up can continue from it.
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
    int next(RawHandler handler, RawReplayContext& context, const QString& line);

    Services m_services;
    CRawRecordHooks* m_next;
};
