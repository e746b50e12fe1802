// Occupation averaging and the automatic-recording check of the position
// conversion service.
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/CGPSPosition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Rejects NaN and infinity as well as zero, so a precision that passes can be squared and inverted
// as a weight.
bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// What the adjustment can take: a solution better than autonomous-or-worse
// codes and a finite position with real precisions.
bool averageable(const G2Data& epoch)
{
    const G2DataPosGeod& g = epoch.m_Position.m_Geod;
    return epoch.m_Position.m_SolutionType > 7 && std::isfinite(g.m_Lat) && std::isfinite(g.m_Lon)
        && std::isfinite(g.m_Height) && positive(g.m_SdLat) && positive(g.m_SdLon) && positive(g.m_SdHeight);
}

// Without the application's parser, text that is no number becomes 0 and decimals are cut off, so
// " 12.0 " gives 12.
int stationNumber(const QString& text)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CSurveyUtilityBase* util = app->UtilBase())
            return int(util->ParseNumber(text));
    return int(text.trimmed().toDouble());
}

QString lengthText(double metres)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CSurveyUtilityBase* util = app->UtilBase())
            return util->FormatLength(metres, 0, 1, 0, -1);
    return QString::number(metres, 'f', 3);
}

// RealTimePart passes the solution the tolerance asks for, not the one the epoch has.
bool solutionExemptFromAge(int solution)
{
    switch (solution) {
    case 8: case 64: case 256: case 512: case 1024: case 4096: case 8192: case 0x4000:
        return true;
    default:
        return false;
    }
}

// The lowest solution and fewest satellites as minima, the dilutions as
// maxima over the occupation; the first epoch sets them.
void takeExtremes(G2DataStatistics& s, const G2Data& epoch, bool first)
{
    const int type = epoch.m_Position.m_SolutionType;
    const G2DataSatelliteList& sats = epoch.m_Satellites;
    s.m_LowestSolution = first ? type : std::min(s.m_LowestSolution, type);
    s.m_MinSatsUsed = first ? sats.m_SatsUsed : std::min(s.m_MinSatsUsed, sats.m_SatsUsed);
    s.m_MaxPdop = first ? sats.m_Pdop : std::max(s.m_MaxPdop, sats.m_Pdop);
    s.m_MaxHdop = first ? sats.m_Hdop : std::max(s.m_MaxHdop, sats.m_Hdop);
    s.m_MaxVdop = first ? sats.m_Vdop : std::max(s.m_MaxVdop, sats.m_Vdop);
}

} // namespace

// The clock can be replaced through m_Clock. The default is steady, so changing the system time
// does not disturb intervals; only differences between two readings mean anything.
std::uint64_t CGPSPosition::NowMs() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// count is the number of values already in the mean, without the new one. A mean of 10 over 3
// values and a new 14 give (30 + 14) / 4 = 11; with count 0 the value itself comes back.
double CGPSPosition::UpdateRunningMean(double mean, int count, double value)
{
    return (mean * count + value) / (count + 1);
}

// ------------------------------------------------------------ weighted mean

int CGPSPosition::AddWeightedEpoch(const G2Data* epoch, G2EpochList& list, G2DataPosGeod& mean)
{
    // Takes an epoch completely or not at all: on 0 the list is as it was before the call and mean
    // is not written.
    if (!epoch || !averageable(*epoch))
        return 0;
    const G2DataPosGeod& g = epoch->m_Position.m_Geod;

    // The running sums live about the occupation's first position.
    const bool first = list.m_Count == 0;
    const double sumLat = first ? g.m_Lat : list.m_OriginLat;
    const double sumLon = first ? g.m_Lon : list.m_OriginLon;
    double e, n, u;
    if (GetLocalOffset(sumLat, sumLon, g.m_Lat, g.m_Lon, g.m_Height, &e, &n, &u) != Converted)
        return 0;

    // Copied before the first change so that a failed adjustment can be undone, including the
    // sums, which cannot be reversed exactly.
    G2EpochList before = list;
    list.m_Kept.push_back(g);
    list.m_Count++;
    if (first) {
        list.m_OriginLat = g.m_Lat;
        list.m_OriginLon = g.m_Lon;
    }
    // Order is north, east, up, to pair with the latitude, longitude and height precisions.
    // GetLocalOffset delivers east first.
    const double value[3] = {n, e, u};
    const double sd[3] = {g.m_SdLat, g.m_SdLon, g.m_SdHeight};
    for (int k = 0; k < 3; ++k) {
        const double w = 1.0 / (sd[k] * sd[k]);
        const double delta = value[k] - list.m_Mean[k];
        // The weight has to grow before the mean moves, and the squares need both the old and the
        // new deviation. Values 0 and 2 with weight 1 give delta 2, weight 2, mean 1 and squares 2
        // * (2 - 1) = 2, the same as summing both squared residuals.
        list.m_Weight[k] += w;
        list.m_Mean[k] += delta * w / list.m_Weight[k];
        list.m_Squares[k] += w * delta * (value[k] - list.m_Mean[k]);
    }

    // Up to the kept length the adjustment of the kept epochs is the whole
    // occupation; beyond it the sums carry every epoch once.
    const int r = list.m_Count <= G2EpochList::kKept ? AdjustKept(list, mean) : MeanFromSums(list, mean);
    if (r != 1) {
        list = std::move(before);
        return 0;
    }
    // Trimming waits until the epoch is accepted. While the count is within kKept nothing is
    // dropped, so AdjustKept sees every epoch of the occupation.
    while (int(list.m_Kept.size()) > G2EpochList::kKept)
        list.m_Kept.pop_front();
    return 1;
}

// The adjustment of the kept epochs about the newest one: observations
// north, east, up per epoch, unit design, diagonal weights. With diagonal
// weights the normal matrix is diagonal, so each component is solved alone.
int CGPSPosition::AdjustKept(G2EpochList& list, G2DataPosGeod& mean)
{
    // The offsets are taken again from the newest position, so they are not comparable with
    // m_Mean, which refers to the first one.
    const G2DataPosGeod& origin = list.m_Kept.back();
    const int n = int(list.m_Kept.size());
    std::vector<double> l(size_t(3 * n)), p(size_t(3 * n));
    double normal[3] = {0, 0, 0}, right[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const G2DataPosGeod& r = list.m_Kept[size_t(i)];
        double e, no, u;
        if (GetLocalOffset(origin.m_Lat, origin.m_Lon, r.m_Lat, r.m_Lon, r.m_Height, &e, &no, &u) != Converted)
            return 0;
        const double obs[3] = {no, e, u};
        const double sd[3] = {r.m_SdLat, r.m_SdLon, r.m_SdHeight};
        for (int k = 0; k < 3; ++k) {
            l[size_t(3 * i + k)] = obs[k];
            p[size_t(3 * i + k)] = 1.0 / (sd[k] * sd[k]);
            normal[k] += p[size_t(3 * i + k)];
            right[k] += p[size_t(3 * i + k)] * obs[k];
        }
    }
    double x[3];
    // This is the weighted mean of each component. The division relies on averageable having let
    // in only positive, finite precisions.
    for (int k = 0; k < 3; ++k)
        x[k] = right[k] / normal[k];
    double vpv = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = l[size_t(3 * i + k)] - x[k];
            vpv += v * p[size_t(3 * i + k)] * v;
        }
    // One variance factor serves all three components and is held at 1 or more, so close agreement
    // cannot make the result better than the epochs' own precisions allow. Two identical epochs of
    // 0.02 give sqrt(1 / 5000), about 0.014.
    double s0 = n > 1 ? vpv / (n - 1) : 1.0;
    if (s0 < 1.0 || n <= 1)
        s0 = 1.0;
    G2DataPosGeod out;
    // GetPositionFromOffset takes east before north, hence x[1] ahead of x[0].
    if (GetPositionFromOffset(origin.m_Lat, origin.m_Lon, x[1], x[0], x[2], &out.m_Lat, &out.m_Lon, &out.m_Height)
        != 1)
        return 0;
    out.m_SdLat = std::sqrt(s0 / normal[0]);
    out.m_SdLon = std::sqrt(s0 / normal[1]);
    out.m_SdHeight = std::sqrt(s0 / normal[2]);
    mean = out;
    return 1;
}

// Does the work of AdjustKept from the running sums alone, about the occupation's first position,
// so the cost no longer depends on the number of epochs.
int CGPSPosition::MeanFromSums(const G2EpochList& list, G2DataPosGeod& mean)
{
    const int n = list.m_Count;
    // Called only once the count exceeds kKept, so with kKept at least 1 the divisor is not zero.
    double s0 = (list.m_Squares[0] + list.m_Squares[1] + list.m_Squares[2]) / (n - 1);
    // Written as a negated comparison so that a NaN factor also becomes 1.
    if (!(s0 >= 1.0))
        s0 = 1.0;
    G2DataPosGeod out;
    if (GetPositionFromOffset(list.m_OriginLat, list.m_OriginLon, list.m_Mean[1], list.m_Mean[0], list.m_Mean[2],
                              &out.m_Lat, &out.m_Lon, &out.m_Height)
        != 1)
        return 0;
    out.m_SdLat = std::sqrt(s0 / list.m_Weight[0]);
    out.m_SdLon = std::sqrt(s0 / list.m_Weight[1]);
    out.m_SdHeight = std::sqrt(s0 / list.m_Weight[2]);
    mean = out;
    return 1;
}

// ------------------------------------------------------------- occupation

void CGPSPosition::StartOccupation(const structToleranceG2& tolerance)
{
    // Lists, statistics and flags must be reset together: a list left over would average the new
    // point with the previous one. The tolerance is copied and stays fixed for the occupation.
    m_Tolerance = tolerance;
    m_RealTimeList.Clear();
    m_PostProcessList.Clear();
    m_Statistics.Reset();
    m_PpStarted = false;
    m_PpTaken = false;
}

void CGPSPosition::RefuseEpoch(const QString& text)
{
    m_Statistics.m_RtStatusText = text;
    // The count also steers post-processing. RealTimePart clears it on a usable epoch only while
    // it is below 5, and PPUsage 1 starts post-processing above 5. Four refusals are forgotten;
    // five stay, and a sixth starts it.
    m_Statistics.m_Rejected++;
}

int CGPSPosition::ProcessOccupationEpoch(const G2Data* epoch, G2DataStatistics* copyOut, int startRequested,
                                         int compensatedMode)
{
    // The real-time part runs first because the post-processing part reads its refusal count and
    // completion flag for the same epoch. A null epoch changes nothing and only fetches the
    // statistics.
    if (epoch) {
        if (m_Tolerance.RealTime == 1 && m_Statistics.m_RtComplete == 0)
            RealTimePart(*epoch, compensatedMode);
        if (m_Tolerance.PostProcess == 1)
            PostProcessingPart(*epoch, startRequested);
    }
    if (copyOut)
        *copyOut = m_Statistics;
    if (!epoch)
        return 4;
    // Either part being complete ends the occupation with 1; 4 means carry on.
    const bool rt = m_Tolerance.RealTime == 1 && m_Statistics.m_RtComplete == 1;
    const bool pp = m_Tolerance.PostProcess == 1 && m_Statistics.m_PpComplete == 1;
    return rt || pp ? 1 : 4;
}

void CGPSPosition::TakeMeanIntoStatistics(const G2DataPosGeod& mean, int* gridResult)
{
    G2DataStatistics& s = m_Statistics;
    s.m_Geod = mean;
    double n = 0, e = 0, z = 0;
    const int r = WgsToGrid(mean.m_Lat, mean.m_Lon, mean.m_Height, &n, &e, &z);
    // With any other result the previous grid values remain, so m_ConvertResult has to be checked
    // before they are used.
    if (r == 1 || r == 2) {
        s.m_Cart.m_North = n;
        s.m_Cart.m_East = e;
        s.m_Cart.m_Elev = z;
    }
    s.m_Cart.m_ConvertResult = r;
    if (gridResult)
        *gridResult = r;
}

void CGPSPosition::RealTimePart(const G2Data& epoch, int compensatedMode)
{
    // The checks run in a fixed order and the first that fails supplies the status text and counts
    // one refusal. A refused epoch does not reach the mean.
    const G2DataPosition& pos = epoch.m_Position;
    const G2DataPosGeod& g = pos.m_Geod;
    const structToleranceG2& tol = m_Tolerance;
    G2DataStatistics& s = m_Statistics;
    // Without a configuration the reference station checks below are skipped.
    const structProfileG2* profile = m_Config ? &m_Config->WorkingProfile : nullptr;
    const int type = pos.m_SolutionType;
    const bool tilt = pos.m_TiltEnabled == 1;

    if (epoch.m_Satellites.m_SatsUsed < tol.SVComputed)
        return RefuseEpoch(G2Text(27044));
    if (tilt && pos.HasErrors())
        return RefuseEpoch(pos.GetErrorText(1));
    if (epoch.m_Correction.m_Age > tol.CorrectionAge && !solutionExemptFromAge(tol.Solution))
        return RefuseEpoch(G2Text(27045));
    if (profile && profile->Mode != 16 && profile->Reference.ID != -1 && !epoch.m_Correction.m_StationId.isEmpty()
        && stationNumber(epoch.m_Correction.m_StationId) != profile->Reference.ID
        && (type == G2SolDifferential || type == G2SolRtkFloat || type == G2SolRtkFixed))
        return RefuseEpoch(G2Text(27046));
    if (type < tol.Solution)
        return RefuseEpoch(G2Text(27047));
    if (epoch.m_Satellites.m_Pdop > tol.PDOP)
        return RefuseEpoch(G2Text(27048));
    // A tilt sensor that gives no angles is as unusable as one over its limit.
    if (tilt && (pos.m_TiltOverLimit == 1 || !std::isfinite(pos.m_TiltX) || !std::isfinite(pos.m_TiltY)))
        return RefuseEpoch(G2Text(27038));
    if (compensatedMode == 1 && pos.m_TiltStartupProgress < 100)
        return RefuseEpoch(QString::asprintf("SMC Progress %d%%", pos.m_TiltStartupProgress));
    // Latitude and longitude are each held against the horizontal limit, while the text shows
    // their combined value. With a limit of 0.02, 0.015 on both axes passes although the
    // combination is 0.021. A NaN compares false here and is stopped by averageable below.
    if (g.m_SdLat > tol.StdDevHorz || g.m_SdLon > tol.StdDevHorz || g.m_SdHeight > tol.StdDevVert) {
        // The epoch's own precisions are shown, never put on the mean.
        return RefuseEpoch(G2Text(27049) + QStringLiteral(" (%1, %2)").arg(
                               lengthText(std::hypot(g.m_SdLat, g.m_SdLon)), lengthText(g.m_SdHeight)));
    }
    if (tol.Solution == 1024 && type == 1024 && profile && m_Config
        && (m_Config->GetCurrentModel().FeatureFlags & 0x20u) != 0) {
        // Every non-zero mask of the profile must be among the 12 satellites in use; one that is
        // absent refuses the epoch.
        const int* stations = epoch.m_LBand.m_HpSatellites;
        for (int mask : profile->OmniSTAR.HPReferenceMask) {
            if (mask != 0 && std::find(stations, stations + 12, mask) == stations + 12)
                return RefuseEpoch(G2Text(27046));
        }
    }
    // An epoch the adjustment cannot take leaves the statistics as they are.
    if (!averageable(epoch))
        return RefuseEpoch(G2Text(27052));

    if (pos.m_TiltCorrected == 1)
        s.MarkTiltCompensated();
    // Combines the two axis angles into one inclination from the vertical: 3 and 4 degrees give
    // just under 5.
    if (tilt)
        s.AddTiltSample(std::acos(std::cos(pos.m_TiltX * kDegToRad) * std::cos(pos.m_TiltY * kDegToRad)) * kRadToDeg);
    if (s.m_Rejected < 5)
        s.m_Rejected = 0;

    G2DataPosGeod mean;
    if (AddWeightedEpoch(&epoch, m_RealTimeList, mean) != 1) {
        // Sets the status only; this does not count as a refusal.
        s.m_RtStatusText = G2Text(27052);
        return;
    }
    s.m_Observations++;
    int grid = 4;
    TakeMeanIntoStatistics(mean, &grid);
    // Outside the system's range there are no usable grid coordinates either.
    if (grid == 4 || grid == 2) {
        // The epoch stays in the mean and in the observation count, but completion is not tested,
        // so an occupation cannot finish without usable grid coordinates.
        s.m_RtStatusText = G2Text(27051);
        return;
    }

    s.m_AntennaHeight = pos.m_AntennaHeight;
    s.m_AntennaHeightType = pos.m_AntennaHeightType;
    if (s.m_Observations == 1)
        s.m_ReceiverSolution = pos.m_ReceiverSolution;
    takeExtremes(s, epoch, s.m_Observations == 1);

    if (type >= G2SolRtkFloat) {
        // The single-epoch field counts the RTK float or better epochs here.
        const int count = s.m_SingleEpoch;
        for (int i = 0; i < 3; ++i)
            s.m_Baseline[i] = UpdateRunningMean(s.m_Baseline[i], count, pos.m_Baseline[i]);
        for (int i = 0; i < 9; ++i)
            s.m_BaselineMatrix[i] = UpdateRunningMean(s.m_BaselineMatrix[i], count, pos.m_BaselineMatrix[i]);
        // Raised only after both loops, since each running mean needs the count without this
        // epoch.
        s.m_SingleEpoch = count + 1;
    }
    s.m_Correction = epoch.m_Correction;

    // One accepted epoch completes a compensated occupation, whatever number of observations the
    // tolerance asks for.
    if (compensatedMode == 1) {
        s.m_RtStatusText = G2Text(27056);
        s.m_RtComplete = 1;
        s.m_ReceiverCompensatedTilt = 1;
    } else if (s.m_Observations < tol.Observations) {
        // With 5 required and 3 taken the text says 2; the last one has its own wording.
        const int more = tol.Observations - s.m_Observations;
        s.m_RtStatusText = more == 1 ? G2Text(27053) : G2Text(27054).arg(more);
    } else if (s.m_Geod.m_SdLat > tol.StdDevHorz || s.m_Geod.m_SdLon > tol.StdDevHorz
               || s.m_Geod.m_SdHeight > tol.StdDevVert) {
        // Enough epochs, but the mean is not yet precise enough. The occupation stays open and the
        // test is repeated with each further accepted epoch.
        s.m_RtStatusText = G2Text(27049);
    } else {
        s.m_RtStatusText = G2Text(27056);
        s.m_RtComplete = 1;
    }
}

void CGPSPosition::PostProcessingPart(const G2Data& epoch, int startRequested)
{
    const structToleranceG2& tol = m_Tolerance;
    G2DataStatistics& s = m_Statistics;
    bool run = false;
    // Usage 0 always runs, 1 runs when real time is off or has more than 5 refusals, and 2 waits
    // for the caller's request. Any other value does not run and leaves the status text alone.
    switch (tol.PPUsage) {
    case 0:
        run = true;
        break;
    case 1:
        run = !(tol.RealTime != 0 && s.m_Rejected <= 5);
        if (!run)
            s.m_PpStatusText = QStringLiteral("Not Required");
        break;
    case 2:
        run = startRequested == 1;
        if (!run)
            s.m_PpStatusText = QStringLiteral("Waiting to start");
        break;
    default:
        break;
    }
    s.m_PpTimerRunning = run ? 1 : 0;
    if (!run)
        return;

    const G2DataPosition& pos = epoch.m_Position;
    const G2DataSatelliteList& sats = epoch.m_Satellites;
    // Once real time is complete its result is final, so later epochs only advance the timer and
    // satellite count and do not replace the position.
    if (s.m_RtComplete == 0 && pos.m_SolutionType > 7) {
        G2DataPosGeod mean;
        if (AddWeightedEpoch(&epoch, m_PostProcessList, mean) == 1)
            TakeMeanIntoStatistics(mean, nullptr);
        s.m_AntennaHeight = pos.m_AntennaHeight;
        s.m_AntennaHeightType = pos.m_AntennaHeightType;
        // Minima and maxima over the whole occupation, whichever part
        // took an epoch first.
        takeExtremes(s, epoch, !m_PpTaken && s.m_Observations == 0);
        m_PpTaken = true;
    }

    const std::uint64_t now = NowMs();
    const int count = sats.m_SatsUsed;
    if (!m_PpStarted) {
        m_PpStarted = true;
        // Satellite minimum and start time begin with the first epoch that gets this far, not with
        // StartOccupation.
        s.m_PpMinSats = count;
        s.m_PpStartTick = now;
    } else {
        s.m_PpMinSats = std::min(s.m_PpMinSats, count);
    }
    // The values are unsigned, so a clock reading before the start would wrap to a huge time; it
    // counts as 0 instead.
    const std::uint64_t elapsed = now >= s.m_PpStartTick ? now - s.m_PpStartTick : 0;
    // Milliseconds in 32 bits last about 49 days; the value is capped there rather than wrapping.
    s.m_PpElapsed = std::uint32_t(std::min<std::uint64_t>(elapsed, std::numeric_limits<std::uint32_t>::max()));
    s.m_RawLogFile = m_RawLogFile ? m_RawLogFile() : QString();

    if (count > 3) {
        const int least = s.m_PpMinSats;
        // The fewest satellites seen since the start set the required time, so a single dip to 5
        // keeps PPTime5SV in force even if 8 return.
        const int minutes = least <= 4 ? tol.PPTime4SV
            : least == 5              ? tol.PPTime5SV
            : least == 6              ? tol.PPTime6SV
            : least == 7              ? tol.PPTime7SV
                                      : tol.PPTime8SV;
        // The limits are minutes and the elapsed time milliseconds: 20 minutes with 300000 ms gone
        // leaves 1200 - 300 = 900 seconds, shown as "15 min".
        const double remaining = minutes * 60.0 - double(elapsed) / 1000.0;
        if (remaining < 0) {
            s.m_PpStatusText = G2Text(27056);
            s.m_PpComplete = 1;
        } else {
            const QString left = remaining < 60 ? QString::asprintf("%.0f sec", remaining)
                                                : QString::asprintf("%.0f min", remaining / 60.0);
            s.m_PpStatusText = QString::asprintf("%s Remain", left.toUtf8().constData());
        }
    } else {
        // Three satellites or fewer restart the clock, so the required time must be reached
        // without such a gap. The low minimum remains, which selects PPTime4SV from then on.
        s.m_PpStartTick = now;
        s.m_PpStatusText = G2Text(27044);
    }
}

// ------------------------------------------------------- automatic recording

void CGPSPosition::SetAutoRecordCriteria(int lowestSolution, int fewestSatellites, double largestPdop,
                                         double largestHorizontal, double largestVertical, int mode, double seconds,
                                         double metres)
{
    // Built from scratch, so new criteria also drop the last recorded position and time.
    AutoRecordCriteria c;
    c.lowestSolution = lowestSolution;
    c.fewestSatellites = fewestSatellites;
    c.largestPdop = largestPdop;
    c.largestHorizontal = largestHorizontal;
    c.largestVertical = largestVertical;
    c.mode = mode;
    // One field holds metres in mode 1 and seconds otherwise. CheckAutoRecord has to make the same
    // mode test to read it in the right unit.
    c.interval = mode == 1 ? metres : seconds;
    // Read here, on the user-interface thread, so the check on the driver's
    // thread never reads the profile while it is edited.
    c.referenceId = m_Config ? m_Config->WorkingProfile.Reference.ID : -1;
    std::lock_guard<std::mutex> guard(m_AutoRecordLock);
    m_AutoRecord = c;
}

int CGPSPosition::CheckAutoRecord(const G2Data* epoch, double* northing, double* easting, double* elevation)
{
    // Returns 1 when the epoch should be recorded and 4 when not. The outputs are filled before
    // the distance or time test, so only the return value says whether to record.
    if (!epoch || !northing || !easting || !elevation)
        return 4;
    const G2DataPosition& pos = epoch->m_Position;
    const G2DataPosGeod& g = pos.m_Geod;
    const int type = pos.m_SolutionType;
    // Held to the end because the last position or time is tested and updated in one step. The
    // mutex is not recursive, so a clock supplied through m_Clock must not call back into this
    // method or SetAutoRecordCriteria.
    std::lock_guard<std::mutex> guard(m_AutoRecordLock);
    const AutoRecordCriteria& c = m_AutoRecord;
    const QString& station = epoch->m_Correction.m_StationId;
    const bool otherStation = c.referenceId != -1 && !station.isEmpty() && stationNumber(station) != c.referenceId
        && type != G2SolAutonomous && type != G2SolType64;
    // Comparisons written so that a NaN precision fails them.
    if (epoch->m_Satellites.m_SatsUsed < c.fewestSatellites || !(g.m_SdLat <= c.largestHorizontal)
        || !(g.m_SdLon <= c.largestHorizontal) || !(g.m_SdHeight <= c.largestVertical))
        return 4;
    if (otherStation)
        return 4;
    if (type < c.lowestSolution || epoch->m_Satellites.m_Pdop > c.largestPdop)
        return 4;
    const G2DataPosCart& cart = pos.m_Cart;
    // Outside the system's range (2) the grid values are no more usable than
    // none at all (4).
    if (cart.m_ConvertResult == 4 || cart.m_ConvertResult == 2 || !std::isfinite(cart.m_North)
        || !std::isfinite(cart.m_East) || !std::isfinite(cart.m_Elev))
        return 4;
    *northing = cart.m_North;
    *easting = cart.m_East;
    *elevation = cart.m_Elev;

    // The same object as c, but writable.
    AutoRecordCriteria& last = m_AutoRecord;
    // Distance is measured from the last recorded point, not the last epoch. With an interval of
    // 5, moving 3 and then 3 more in a line records at 6. The first usable epoch records at once.
    if (c.mode == 1) {
        if (last.hasLastPosition
            && Length2D(cart.m_North - last.lastNorthing, cart.m_East - last.lastEasting) < c.interval)
            return 4;
        last.lastNorthing = cart.m_North;
        last.lastEasting = cart.m_East;
        last.hasLastPosition = true;
        return 1;
    }
    const std::uint64_t now = NowMs();
    if (last.hasLastTime && double(now - last.lastTime) / 1000.0 < c.interval)
        return 4;
    // Moved on only when recording, so refused epochs do not push the next recording back.
    last.lastTime = now;
    last.hasLastTime = true;
    return 1;
}
