#pragma once

#include <QString>
#include <array>
#include <functional>

#include "job/RawReplay.h"
#include "ui/units/COrientate.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"

class COsSurvey;
class CTransform;
class COsInstrumentSetup;
class COsScan;

// The record handlers of the replay besides the survey's: job and set-up
// records, points and shots, GNSS and averaging, stake statistics.
enum class RawHandler {
    JobDay,            // JB: day of the stake report
    JobDate,           // JB: job date and time
    Units,             // MO
    CoordinateSystem,  // CS
    GnssEpoch,         // EP, BP
    GnssOffset,        // GO
    GnssReadjust,      // GS, GK in a re-adjustment
    PointStore,        // SP, OC, GS, AP
    StatisticsRecord,  // GS in a statistics lookup
    DeletedPoint,      // DP
    Orientation,       // BK
    BacksightReading,  // BR
    Heights,           // LS: the driver's height
    HorizontalAdjust,  // HA
    VerticalAdjust,    // VA
    ControlPoint,      // CT
    ControlLocal,      // RP
    SideShot,          // SS
    TraverseShot,      // TR
    AzimuthShot,       // OB
    StakeStatistics,   // CF, DE, SD, OE, SL, SR, SK, GK
    Averaging,         // PA
    StatisticsNote,    // "--GNSS Statistics RT: "
    AveragingStart,    // "--Coordinate Averaging"
    AveragingPoint,    // the note after it
    RefLineStake,      // "--RefLineStake"
    GnssPointEnd,      // GS, GK: after their row, in every pass
    PassEnd,           // after the last record of a pass; no line
};

// What one call works on. Outside a live replay (a typed record checked,
// or the survey of an export built) the state, station state and
// orientation are copies, so that nothing of the job changes.
struct RawReplayContext
{
    CTDSRaw& raw;
    RawReplayState& state;
    DuzStat& stat;
    // Whether the caller passed a station state.
    bool hasStation;
    COrientate& orientation;
    // A check or an export: the job must stay as it is.
    bool readOnly;
};

// The handlers of those records. The default handles nothing and accepts
// the record.
class CRawRecordHooks
{
public:
    virtual ~CRawRecordHooks();
    // 1 when every field the handler read was there with its tag.
    virtual int Handle(RawHandler handler, RawReplayContext& context, const QString& line);
    // Whether records of that code (two capital letters) must reach Handle;
    // the others keep the replay's fast answer. Notes always reach it.
    virtual bool HearsCode(char16_t first, char16_t second) const
    {
        (void)first;
        (void)second;
        return true;
    }
};

// The program's record interpreter: the dispatch of a raw line by its code
// and the replay switches, and the records that build the OsXML survey of a
// LandXML export (job name, set-ups, orientations, set-up times, scans).
class CRawRecordReplay : public CRawRecordInterpreter
{
public:
    struct Services
    {
        // The design document's survey, or null.
        std::function<COsSurvey*()> survey;
        // The traverse controller's live orientation, or null.
        std::function<COrientate*()> orientation;
        // Whether the job has a point of that name.
        std::function<bool(const QString&)> jobHasPoint;
        // The job transformation that HA, VA, CT and RP records rebuild, or
        // null.
        std::function<CTransform*()> transform;
        // The job's coordinate-system key and vertical reference, which the
        // last CS and VA records of a live replay decide; then the GNSS
        // conversion reloads the job system while a receiver delivers data.
        std::function<void(const QString&)> setCoordSysKey;
        // The job's vertical reference, from a VA record's GN text.
        std::function<void(const QString&)> setVerticalDatum;
        std::function<void()> reloadGnssJobSystem;
    };

    CRawRecordReplay() = default;
    explicit CRawRecordReplay(Services services) : m_services(std::move(services)) {}

    void SetServices(Services services) { m_services = std::move(services); }
    // Not owned; null restores the default.
    void SetHooks(CRawRecordHooks* hooks)
    {
        m_hooks = hooks;
        m_heardKnown = false;
    }

    int ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat* stat) override;
    void PassStarting(CTDSRaw& raw) override;
    void PassEnded(CTDSRaw& raw) override;
    // With the default hooks: the codes the default hooks answer alone,
    // and in an export the stored points but set-ups as well.
    const bool* UnseenCodes(CTDSRaw& raw) override;

    // A point from a coordinate record: name (field 1, any tag), northing,
    // easting, elevation and description. 1 when all five were there with
    // their tags.
    static int ReadRecordPoint(const QString& line, Pnt& point);

private:
    // The interpretation of a record the fast answer does not cover; kept
    // out of line so that the fast answer stays small.
    Q_NEVER_INLINE int Interpret(CTDSRaw& raw, const QString& line, DuzStat* stat);
    int Dispatch(RawReplayContext& c, const QString& line);
    int DispatchRow(RawReplayContext& c, QStringView code, const QString& line);
    int Note(RawReplayContext& c, const QString& line);
    int Hook(RawHandler handler, RawReplayContext& c, const QString& line);

    int SurveyName(RawReplayContext& c, const QString& line);
    int CoordinateRecord(RawReplayContext& c, QStringView code, const QString& line);
    int Orientation(RawReplayContext& c, const QString& line);
    int Heights(RawReplayContext& c, const QString& line);
    int CoordinateSystem(RawReplayContext& c, const QString& line);
    // HA, VA, CT and RP into the job transformation; the hook still hears
    // of the record (the geoid of a VA is its).
    int Transformation(RawHandler handler, RawReplayContext& c, const QString& line);
    int Scan(RawReplayContext& c, const QString& line);
    int SetupTime(RawReplayContext& c, QStringView text);
    int ScanTime(RawReplayContext& c, QStringView text);
    int ScanModeRate(RawReplayContext& c, QStringView text);
    int ScanDistance(RawReplayContext& c, QStringView text);
    int ScanDirection(RawReplayContext& c, QStringView text);

    COsSurvey* Survey() const;
    COsInstrumentSetup* LastOsSetup() const;
    COsScan* LastScan() const;

    Services m_services;
    CRawRecordHooks* m_hooks = nullptr;
    // The station state and orientation an export works on: copies taken
    // when its pass starts.
    bool m_passCopies = false;
    // The live orientation, asked for once per pass.
    bool m_inPass = false;
    COrientate* m_passLiveOrientation = nullptr;
    DuzStat m_passStat;
    bool m_passHasStation = false;
    COrientate m_passOrientation;
    std::array<bool, 26 * 26> m_unseen{};
    // While a pass runs: the codes of two capitals the hooks hear, asked
    // once at its start rather than down the chain of hooks every record.
    bool Hears(char16_t first, char16_t second) const;
    std::array<bool, 26 * 26> m_heard{};
    bool m_heardKnown = false;
};
