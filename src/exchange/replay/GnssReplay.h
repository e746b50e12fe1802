#pragma once

#include <array>
#include <functional>
#include <vector>

#include "exchange/replay/RawRecordReplay.h"

class CTransform;

// The replay's GNSS handlers: EP and BP records give the raw file its
// current epoch, a GS record hands that epoch's geodetic position to its job
// point, and a statistics look-up finds the solution, satellites and PDOP
// recorded for one point (the statistics note before its last GS record).
// In a re-adjustment the epoch also gets its grid position in the job's
// current system, GO records move it, and each GS or GK appends an AP
// record with it, which the recompute after the pass stores.
// Other handlers go on to the next hooks (or are accepted without them).
class CGnssReplayHooks : public CRawRecordHooks
{
public:
    struct Services
    {
        // WGS 84 degrees and metres into the job's grid (metres); the
        // position service's answer, 4 when the converter was busy or failed.
        // Empty answers 4.
        std::function<int(double lat, double lon, double height, double* n, double* e, double* z)> wgsToGrid;
        // The same for count positions (latitude, longitude, height) at once,
        // each one's answer and outputs as wgsToGrid gives them (outputs not
        // written are left as they were). Empty: wgsToGrid for each.
        std::function<void(int count, const double (*llh)[3], double (*neh)[3], int* answers)> wgsToGridMany;
        // The job's local transformation, or null.
        std::function<CTransform*()> transform;
    };

    explicit CGnssReplayHooks(CRawRecordHooks* next = nullptr) : m_next(next) {}
    CGnssReplayHooks(Services services, CRawRecordHooks* next) : m_services(std::move(services)), m_next(next) {}
    void SetNext(CRawRecordHooks* next) { m_next = next; }
    void SetServices(Services services) { m_services = std::move(services); }

    int Handle(RawHandler handler, RawReplayContext& context, const QString& line) override;
    bool HearsCode(char16_t first, char16_t second) const override;

    // The handlers, one record each; 1 when the fields they read were there
    // with their tags.
    int Epoch(RawReplayContext& context, const QString& line);
    int Offset(RawReplayContext& context, const QString& line);
    int Readjust(RawReplayContext& context, const QString& line);
    int GnssPoint(RawReplayContext& context, const QString& line);
    int StatisticsNote(RawReplayContext& context, const QString& line);
    int StatisticsRecord(RawReplayContext& context, const QString& line);

private:
    int next(RawHandler handler, RawReplayContext& context, const QString& line);
    // The pending points' grid positions, their offsets applied, and their
    // AP records (or notes) in the order of their GS and GK records.
    void Finish(RawReplayContext& context);

    // A re-adjustment converts its epochs by the batch: the conversion's
    // tables stay in the cache, which interleaved with reading they do not.
    struct PendingOffset
    {
        double azimuth, zenith, slope, hi, hr; // degrees, job lengths
    };
    struct Pending
    {
        bool epoch; // the point had an epoch read since the point before
        double latitude, longitude, height;
        qsizetype firstOffset, offsets;
        qsizetype nameAt, nameSize;               // into m_texts
        qsizetype descriptionAt, descriptionSize; // into m_texts
    };
    static constexpr qsizetype kBatch = 512;

    Services m_services;
    CRawRecordHooks* m_next;
    // The re-adjustment's open epoch, and the points held back.
    CTDSRaw* m_pendingRaw = nullptr;
    bool m_epochOpen = false;
    double m_epochLatitude = 0.0, m_epochLongitude = 0.0, m_epochHeight = 0.0;
    qsizetype m_epochFirstOffset = 0;
    std::vector<PendingOffset> m_offsets;
    std::vector<Pending> m_pending;
    // The pending points' names and descriptions one after another: one
    // piece of memory for the batch.
    QString m_texts;
    // The batch's AP records, appended in one write: the first
    // m_recordsSize bytes.
    std::vector<char> m_records;
    qsizetype m_recordsSize = 0;
    // The batch's conversions: the points with an epoch, their positions,
    // grid positions and answers.
    std::vector<size_t> m_withEpoch;
    std::vector<std::array<double, 3>> m_llh, m_neh;
    std::vector<int> m_answers;
};
