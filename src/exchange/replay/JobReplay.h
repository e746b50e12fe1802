#pragma once

#include "exchange/replay/RawRecordReplay.h"

#include <functional>

// The replay's job and set-up handlers: the first job record gives the job
// date and time; the mode record the job's units, direction, scale and
// refraction; the height record the driver's instrument height; BK and BR
// rebuild the station orientation the shots after them are reduced from.
// Only a live replay with a station state changes the job's units and the
// driver's height; a typed record checked or an export works on copies and
// changes nothing of the job. Other handlers go on to the next hooks (or
// are accepted without them).
class CJobReplayHooks : public CRawRecordHooks
{
public:
    struct Services
    {
        // The total-station driver's instrument height, in metres.
        std::function<void(double metres)> setDriverHeight;
    };

    explicit CJobReplayHooks(Services services, CRawRecordHooks* next = nullptr)
        : m_services(std::move(services)), m_next(next)
    {
    }
    void SetNext(CRawRecordHooks* next) { m_next = next; }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    // The handlers, one record each; 1 when the fields they read were there
    // with their tags and numbers where numbers belong.
    int JobDate(RawReplayContext& context, const QString& line);
    int Units(RawReplayContext& context, const QString& line);
    int Heights(RawReplayContext& context, const QString& line);
    int Orientation(RawReplayContext& context, const QString& line);
    int BacksightReading(RawReplayContext& context, const QString& line);

private:
    int next(RawHandler handler, RawReplayContext& context, const QString& line);

    Services m_services;
    CRawRecordHooks* m_next;
};
