#pragma once

#include "exchange/replay/RawRecordReplay.h"

// The replay's GNSS handlers: EP and BP records give the raw file its
// current epoch, a GS record hands that epoch's geodetic position to its job
// point, and a statistics look-up finds the solution, satellites and PDOP
// recorded for one point (the statistics note before its last GS record).
// Other handlers go on to the next hooks (or are accepted without them).
class CGnssReplayHooks : public CRawRecordHooks
{
public:
    explicit CGnssReplayHooks(CRawRecordHooks* next = nullptr) : m_next(next) {}
    void SetNext(CRawRecordHooks* next) { m_next = next; }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    // The handlers, one record each; 1 when the fields they read were there
    // with their tags.
    int Epoch(RawReplayContext& context, const QString& line);
    int GnssPoint(RawReplayContext& context, const QString& line);
    int StatisticsNote(RawReplayContext& context, const QString& line);
    int StatisticsRecord(RawReplayContext& context, const QString& line);

private:
    int next(RawHandler handler, RawReplayContext& context, const QString& line);

    CRawRecordHooks* m_next;
};
