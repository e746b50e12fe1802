#pragma once

#include "exchange/replay/RawRecordReplay.h"

// The replay's stake handlers, heard in a stake-report pass: the records the
// staking code writes around a staked point (CF, DE, SD, OE, SL, SR) fill the
// stake statistics of the station state; the staked point itself (SK by total
// station, GK by GNSS) counts for its day, has the report writer emit its
// row and starts a new collection. JB records move the day the count is
// kept for, and reference-line notes of report kind 24 become rows of their
// own. A check or an export reads the fields and changes nothing.
// Other handlers go on to the next hooks (or are accepted without them).
class CStakeReplayHooks : public CRawRecordHooks
{
public:
    explicit CStakeReplayHooks(CRawRecordHooks* next = nullptr) : m_next(next) {}
    void SetNext(CRawRecordHooks* next) { m_next = next; }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    // The handlers; 1 when every field they read was there with its tag.
    int StakeRecord(RawReplayContext& context, const QString& line);
    int JobDay(RawReplayContext& context, const QString& line);
    int RefLineNote(RawReplayContext& context, const QString& line);

private:
    int next(RawHandler handler, RawReplayContext& context, const QString& line);

    CRawRecordHooks* m_next;
};
