/*
 * Writes GNSS points to the open job, both as points in the store and as records in the raw file,
 * along two paths. G2::StoreMeasuredPoint handles an occupation whose point may already be in the
 * job: it updates that point's geodetic position and writes the raw record. G2StoreRecordedPoint
 * handles an automatically recorded epoch: it names and adds the point itself, writes the raw
 * record and continues the coded line. Both build their records with the same helpers for antenna,
 * height and statistics, and reach the job through the functions in g2StoreHost(), each tested
 * before use because it may be empty.
 */
#include "gnss/store/G2PointStore.h"
#include "gnss/config/structAntennaG2.h"

#include "gnss/core/G2Texts.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

G2StoreHost& g2StoreHost()
{
    // Constructed on the first call and shared by all callers, so whatever the application fills
    // in here is what the functions below see.
    static G2StoreHost host;
    return host;
}

namespace {

CSvPnts* pointStore()
{
    return g2StoreHost().pointStore ? g2StoreHost().pointStore() : nullptr;
}

CTDSRaw* rawFile()
{
    return g2StoreHost().rawFile ? g2StoreHost().rawFile() : nullptr;
}

// Line coding modes; anything else means none is active.
bool lineCodingActive(int mode)
{
    return mode >= 2332 && mode <= 2334;
}

} // namespace

double G2AntennaHeightInJobUnit(CGPSConfig& config, int type, bool* reduced)
{
    // Without an application object, or when its utility is not a CSurveyUtility, the height is
    // returned in metres unconverted.
    const double metres = config.GetAntennaHeight(type, reduced);
    if (CQVBaseApp* app = QVGetBaseApp())
        if (auto* util = dynamic_cast<CSurveyUtility*>(app->UtilBase()))
            return util->ConvertDistance(metres, UL_Metre, 0);
    return metres;
}

RawAntenna G2CurrentRawAntenna(CGPSConfig& config)
{
    RawAntenna a;
    const structAntennaG2 fields = config.GetWorkingAntenna();
    const std::optional<G2Antenna> antenna = config.GetAntennaList().GetCurrentAntenna(fields);
    // With no antenna matching the working fields the record goes back as constructed, and the
    // height flag is not looked at either.
    if (!antenna)
        return a;
    a.hasAntenna = 1;
    a.description = antenna->Name;
    a.ngsId = antenna->NgsId();
    a.ngsL1Mm = antenna->L1Offset;
    a.ngsL2Mm = antenna->L2Offset;
    // An antenna without a current offset still gives its name and L1/L2 offsets; only the mark
    // fields stay unset.
    if (const G2AntennaOffset* mark = antenna->GetCurrentOffset(fields)) {
        a.hasMark = 1;
        a.arpVerticalMm = mark->Vertical;
        a.arpHorizontalMm = mark->Horizontal;
    }
    bool reduced = true;
    // Only the flag is wanted here. The height itself is dropped, because the callers hand both
    // heights to WriteGnssPoint separately.
    config.GetAntennaHeight(1, &reduced);
    a.hasHeight = reduced ? 1 : 0;
    return a;
}

RawGnssStatistics G2MakeRawStatistics(G2& manager, const G2DataStatistics& s)
{
    RawGnssStatistics r;
    r.observations = s.m_Observations;
    r.latitude = s.m_Geod.m_Lat;
    r.longitude = s.m_Geod.m_Lon;
    r.height = s.m_Geod.m_Height;
    r.sigmaNorth = s.m_Geod.m_SdLat;
    r.sigmaEast = s.m_Geod.m_SdLon;
    r.sigmaVertical = s.m_Geod.m_SdHeight;
    for (int i = 0; i < 3; ++i)
        r.baseline[i] = s.m_Baseline[i];
    for (int i = 0; i < 9; ++i)
        r.covariance[i] = s.m_BaselineMatrix[i];
    // One value has to stand for the whole occupation, so the worst is taken: highest DOPs, fewest
    // satellites, lowest solution.
    r.pdopMax = s.m_MaxPdop;
    r.hdop = s.m_MaxHdop;
    r.vdop = s.m_MaxVdop;
    r.satelliteMin = s.m_MinSatsUsed;
    r.solutionType = s.m_LowestSolution;
    r.solutionText = manager.GetSolutionTypeText(s.m_LowestSolution, 1);
    r.modeCode = manager.GetRawSolutionCode(s.m_LowestSolution);
    r.secondSolution = s.m_ReceiverSolution;
    r.baseId = s.m_Correction.m_StationId;
    r.baseLatitude = s.m_Correction.m_RefPos.m_Lat;
    r.baseLongitude = s.m_Correction.m_RefPos.m_Lon;
    r.baseHeight = s.m_Correction.m_RefPos.m_Height;
    r.correctionFormat = s.m_Correction.m_Format;
    r.mountPoint = QString::fromUtf8(manager.GetConfig().WorkingProfile.NTRIP.CasterMountpoint);
    r.rtStatistics = s.m_Observations > 0 ? 1 : 0;
    r.ppStatistics = s.m_PpComplete;
    r.ppFile = s.m_RawLogFile;
    r.ppDurationMs = s.m_PpElapsed;
    r.ppSatelliteMin = s.m_PpMinSats;
    // Week and seconds belong together: an occupation that runs over the end of a GPS week has
    // stop seconds smaller than its start seconds, and only the week numbers show the true order.
    r.startWeek = int(G2::GpsWeekOfDate(s.m_StartTime));
    r.startSeconds = G2::GpsSecondsOfWeek(s.m_StartTime);
    r.stopWeek = int(G2::GpsWeekOfDate(s.m_EndTime));
    r.stopSeconds = G2::GpsSecondsOfWeek(s.m_EndTime);
    r.onPozTagging = manager.m_OnPozTagging;
    r.tiltPresent = s.m_TiltUsed;
    r.tiltCompensated = s.m_TiltCompensated;
    r.tiltAngle = s.m_MeanTilt;
    r.nethraTilt = s.m_ReceiverCompensatedTilt;
    return r;
}

// Returns 1 only once the raw record is written. A 0 for want of a raw file can come after the
// job's point, the caller's point ID and the caller's statistics have been changed.
int G2::StoreMeasuredPoint(Pnt* point, G2DataStatistics* statistics, int kind, const G2Data* lastEpoch,
                           const G2DateTime* start, const G2DateTime* end, int postProcessingComplete,
                           const G2RawPointValues& v, const QString& fallbackId)
{
    if (!point || !statistics)
        return 0;
    // Only a point already in the job takes the position; the raw record is
    // written either way.
    if (CSvPnts* store = pointStore())
        if (CgPoint* stored = store->FindPoint(point->GetIdTxt())) {
            const G2DataPosGeod& g = statistics->m_Geod;
            stored->SetGeodetic(g.m_Lat, g.m_Lon, g.m_Height, g.m_SdLat, g.m_SdLon, g.m_SdHeight);
        }
    if (point->GetIdTxt().isEmpty() && !fallbackId.isEmpty())
        point->SetIdTxt(fallbackId);
    const double timeOfDay = TimeOfDay(lastEpoch ? lastEpoch->m_Position.m_Time : G2DateTime(0, G2DateTime::invalid));
    // A null start or end keeps the time already in the statistics. Likewise a completion value
    // other than 1 does not clear a flag set earlier.
    if (start)
        statistics->m_StartTime = *start;
    if (end)
        statistics->m_EndTime = *end;
    if (postProcessingComplete == 1)
        statistics->m_PpComplete = 1;

    CTDSRaw* raw = rawFile();
    if (!raw)
        return 0;
    // Taken after the times and the post-processing flag are set, so the raw record carries them.
    const G2DataStatistics copy(*statistics);
    const double entered = G2AntennaHeightInJobUnit(m_Config, 0);
    const double vertical = G2AntennaHeightInJobUnit(m_Config, 1);
    // The vertical height goes before the entered one, the reverse of their type numbers 1 and 0.
    raw->WriteGnssPoint(*point, vertical, entered, timeOfDay, G2MakeRawStatistics(*this, copy),
                        G2CurrentRawAntenna(m_Config), v.offsetAzimuth, v.offsetZenith, v.offsetSlope,
                        v.instrumentHeight, v.targetHeight, kind, v.toleranceOverride, v.offsetHorizontal,
                        v.offsetVertical);
    RawRefLineStake stake;
    if (g2StoreHost().refLineStake && g2StoreHost().refLineStake(*point, stake))
        raw->WriteRefLineStakeNote(stake);
    return 1;
}

// The point store alone decides the result: once it has accepted the point, a missing raw file
// still gives 1, unlike in StoreMeasuredPoint.
int G2StoreRecordedPoint(G2& manager, const G2Data& epoch, double northing, double easting, double elevation)
{
    G2StoreHost& host = g2StoreHost();
    CSvPnts* store = pointStore();
    if (!store)
        return 0;
    const QString id = host.nextPointId ? host.nextPointId() : QString();
    // Pnt takes easting before northing, while this function receives northing first. An empty id
    // from the host falls back to a free name from the store.
    Pnt point(id.isEmpty() ? store->GetNextFreeName(QStringLiteral("1")) : id, easting, northing, elevation,
              host.currentCode ? host.currentCode() : QString());
    // Must precede AddPoint, so that the store, the raw record and the figure all get the
    // transformed coordinates.
    if (host.transformPoint)
        host.transformPoint(point);
    const int kind = host.currentFeatureIsLine && host.currentFeatureIsLine() == 1 ? 2 : 1;
    const int mode = host.lineMode ? host.lineMode() : 0;
    if (store->AddPoint(&point, 1, 1, crds_roleMeas, kind, 0, 1, 0, mode, 1, 0) != 1) {
        // Recording goes on; the user hears which point the job refused.
        if (host.report)
            host.report(G2Text(27057).arg(point.GetIdTxt()));
        return 0;
    }
    // Reached only for an accepted point, so a refused one does not use up the offered id.
    if (host.advancePointId)
        host.advancePointId(point.GetIdTxt());

    G2DataStatistics statistics;
    epoch.MakeStatistics(statistics);
    CGPSConfig& config = manager.GetConfig();
    // The trailing arguments describe a point without offset: azimuth 0, zenith 90 degrees (level)
    // and slope 0, then zero instrument and target heights, record kind 0 and no further offsets.
    if (CTDSRaw* raw = rawFile())
        raw->WriteGnssPoint(point, G2AntennaHeightInJobUnit(config, 1), G2AntennaHeightInJobUnit(config, 0),
                            G2::TimeOfDay(epoch.m_Position.m_Time), G2MakeRawStatistics(manager, statistics),
                            G2CurrentRawAntenna(config), 0, 90.0, 0, 0, 0, 0, 0, 0, 0);

    if (lineCodingActive(mode)) {
        // The figure gets the mode the point was stored with, so this comes before the reset: with
        // 2334 the point joins as 2334, and the next one is stored with 2332.
        if (host.addPointToFigure)
            host.addPointToFigure(point, mode);
        // An arc takes one recorded point; the line goes on straight.
        if (mode == 2334 && host.setLineMode)
            host.setLineMode(2332);
    }
    if (manager.m_FollowPosition.load() != 1 && host.refreshView)
        host.refreshView();
    return 1;
}
