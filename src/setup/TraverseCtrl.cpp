/*
 * Turns instrument shots into stored job points with their raw records, proposes the next point
 * ID, reports how far the station set-up has got and draws that set-up on the map. The surrounding
 * program is reached through one shared table of callbacks, where an empty entry counts as
 * "nothing there". StoreShot sends a shot through reduction, the store screen and then
 * WriteShotRecords; QuickStoreShot skips the screen and writes its own records. The orientation
 * refers to points owned by the job, so GetSetupState and DrawSetup ask JobHolds before reading
 * them.
 */
#include "setup/TraverseCtrl.h"
#include "setup/SaveRawHelperTraverse.h"

#include <cmath>

#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/graphics/Kit.h"
#include "setup/ModeDialogs.h"
#include "setup/MultiBacksightDlg.h"
#include "setup/MultiSetObsDlg.h"
#include "setup/OccupyRoomDlg.h"
#include "setup/OrientateSetupDlg.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PointType.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

TraverseCtrl* g_current = nullptr;
TraverseCtrlHost g_host;

// The text behind this ID is filled with three arguments in a fixed order: the refused ID, the
// lower bound and the upper bound. A reworded text has to keep those three places.
constexpr int kTextRangeBody = 25986;
constexpr int kTextRangeTitle = 25987;
constexpr int kTextUnreduced = 25988;
constexpr int kTextNotedMode = 25985;
constexpr int kStationMarker = 2866;
constexpr int kBacksightMarker = 2867;
constexpr int kBacksightMarkerLegacyHd = 3188;
// Held in metres and converted to the job's unit before use, so a job in feet gets about 65.6.
constexpr double kMinimumLineMetres = 20.0;

using setupcommon::units;

// Calling an empty std::function throws, so optional host entries that return text are read
// through this helper and yield an empty string when unset.
QString call(const std::function<QString()>& f) { return f ? f() : QString(); }
// The same guard for numeric entries; an unset entry reads as 0 unless the caller names another
// value, which is why unset switches count as off.
int callInt(const std::function<int()>& f, int otherwise = 0) { return f ? f() : otherwise; }

// Compares by name, not by address. A null point or one without a name never matches, even against
// an empty ID.
bool sameId(const CgPoint* p, const QString& id)
{
    return p && p->hasValue_Name() && p->getName() == id;
}

} // namespace

// Returns the shared table itself, not a copy, so an entry filled in here takes effect for the
// controller's next call.
TraverseCtrlHost& traverseHost() { return g_host; }

TraverseCtrl::TraverseCtrl() : m_pDuzStat(std::make_unique<DuzStat>())
{
    g_current = this;
    SetDefaults();
}

// Clears the global pointer only when it still refers to this object: if a second controller was
// made meanwhile, destroying the first must not unset the second.
TraverseCtrl::~TraverseCtrl()
{
    deleteSetupDialog();
    deleteLaserDialog();
    delete m_multiDlg;
    if (g_current == this)
        g_current = nullptr;
}

TraverseCtrl* TraverseCtrl::Current() { return g_current; }

// Leaves the settings and the held next point ID as they are; SetDefaults is what resets those.
void TraverseCtrl::Init()
{
    m_initCount++;
    m_resetFlag = 1;
    m_pDuzStat->InitStatus();
    m_current.Clear();
    // The prepared and multi-set orientations point at job points too; a
    // project change would leave them pointing at points that are gone.
    m_setup.Orientation.Clear();
    m_multiSet.Clear();
    g_current = this;
}

// Besides the settings this forgets the held point ID, the pending point and a requested search,
// so calling it in mid-work drops that state too.
void TraverseCtrl::SetDefaults()
{
    m_nextPointId.clear();
    DefaultMeasureMode = 2;
    m_setup.CircleMode = 1;
    ShowUseLastSetup = 1;
    QuickMeasureMode = 0;
    TraverseReciprocate = 0;
    m_pendingPointSet = 0;
    UseAssistantOnOpen = 0;
    m_searchAfterSetup = 0;
}

// Asks in order of safety: the station flag and a null test, then whether the job still holds the
// station, then the flags. With the station set and the height entered but no backsight observed,
// the answer is SetupStationOnly.
int TraverseCtrl::GetSetupState()
{
    if (m_current.StationSet != 1 || !m_current.StationPoint)
        return SetupNone;
    // The pointer is only compared until the job is known to hold it: a
    // deleted point or a closed job leaves it pointing at freed memory.
    if (!JobHolds(m_current.StationPoint))
        return SetupNone;
    // Read from the flags: IsSetUp would reach the backsight point, which
    // may have left the job on its own.
    const COrientate& o = m_current;
    return o.HeightSet == 1 && o.BacksightObserved == 1 ? SetupComplete : SetupStationOnly;
}

bool TraverseCtrl::JobHolds(const CgPointRef& point)
{
    CSvPnts* points = g_host.pointStore ? g_host.pointStore() : nullptr;
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    // The order of the && terms matters: point->serial() reads the point's own memory and may run
    // only after ContainsPoint has found the address in the job. The serial then catches a reused
    // address: a reference that remembers serial 41 is refused when the point now lying there has
    // serial 57.
    return group && group->ContainsPoint(point.get()) && point->serial() == point.serial();
}

// Looked up afresh on each call and null without an application object, so callers test the result
// before using it.
T2* TraverseCtrl::driver() const
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

// Gives 0.0 when there is no driver, which cannot be told apart from a real height of zero.
double TraverseCtrl::instrumentHeightJob() const
{
    T2* t = driver();
    return t ? t->MetresToJob(t->GetTargetHeight(4)) : 0.0;
}

// ---- next point ID --------------------------------------------------------------

void TraverseCtrl::SetNextPointId(const QString& text, int topoArg, int show)
{
    CSvPnts* points = g_host.pointStore ? g_host.pointStore() : nullptr;
    QString id = text;
    // A refused name is dropped, not reported; the fallbacks below then take over. Without a point
    // store the text is accepted unchecked.
    if (!id.isEmpty() && points && points->ValidatePointName(id) != 1)
        id.clear();
    if (id.isEmpty())
        id = m_nextPointId;
    if (id.isEmpty())
        id = call(g_host.pointIdRangeMin);
    // Covers the fallbacks as well as the given text: a held ID or lower bound that is already
    // taken also moves on to a free name. If nothing supplied an ID, the held one simply ends up
    // empty.
    if (points && points->GetPointGroup() && !id.isEmpty() && points->PointExists(id, 0))
        id = points->GetNextFreeName(id);
    m_nextPointId = id;
    if (show == 1 && g_host.topoBarCommand)
        g_host.topoBarCommand(topoArg != 0 ? 1282 : 0);
}

void TraverseCtrl::ResetNextPointId()
{
    m_nextPointId.clear();
    // With the held ID just cleared, the empty text falls through to the range's lower bound, so
    // numbering starts again from there.
    SetNextPointIdText(m_nextPointId, 0, 1);
}

// ---- storing shots ---------------------------------------------------------------

int TraverseCtrl::StoreShot(const Shot& shot, int kind, const QString& id, Pnt* outPnt, CgPoint** outPoint,
                           int* averaged)
{
    if (averaged)
        *averaged = 0;
    // A shot that cannot be reduced still goes to the screen, with its
    // coordinates left at no value for the user to see and type.
    Pnt point;
    if (T2* t = driver())
        t->ComputePointFromShot(shot, &point, 0);
    // Kept from the shot as measured, because the screen may edit the target height in the copy;
    // WriteShotRecords compares the two to see whether the instrument has to be told.
    const double measuredTh = shot.GetTH();
    point.SetDesc(call(g_host.currentCode));
    point.SetIdTxt(id.isEmpty() ? m_nextPointId : id);
    // The two vertical modes use 273, which is 17 with 256 added; the traverse offer is a separate
    // bit on top of either value.
    const int flags = (kind == MK_AngleOffsetVertical || kind == MK_VerticalPlane ? 273 : 17) | StoreFlagTraverseOffered;

    Shot edited = shot;
    int sideShot = 1;
    int result = 0;
    // -1 marks a host without a counter, so that case stays distinct from a real count of 0.
    const int advancesBefore = g_host.groupCodeAdvances ? g_host.groupCodeAdvances() : -1;
    if (g_host.storeWithHelper) {
        // The helper writes this shot's records later if the user averages
        // it with an existing point; then nothing is written here.
        auto* helper = new CSaveRawHelper_TraverseCtrl(callInt(g_host.barMode));
        // The helper receives the shot as it was before the screen opens; edits made there reach
        // only the local copy.
        helper->SetShot(this, kind, edited, measuredTh);
        result = g_host.storeWithHelper(point, flags, &edited, &sideShot, helper);
        // The averaging side owns the helper from here on, so this path must return without
        // reaching the delete below. The result is 0 although the shot is not lost; averaged is
        // how the caller tells this from a cancelled store.
        if (result == StoredToAveraging) {
            if (averaged)
                *averaged = 1;
            if (g_host.topoBarCommand)
                g_host.topoBarCommand(1761);
            return 0;
        }
        delete helper;
    } else if (g_host.editPoint) {
        result = g_host.editPoint(point, flags, &edited, QString(), &sideShot);
    }
    int stored = 0;
    if (result == 1) {
        if (outPnt)
            *outPnt = point;
        // Looked up by the ID in point, which the screen may have changed from the one proposed.
        // Neither output is touched when nothing was stored.
        if (outPoint) {
            CSvPnts* points = g_host.pointStore ? g_host.pointStore() : nullptr;
            *outPoint = points ? points->FindPoint(point.GetIdTxt()) : nullptr;
        }
        WriteShotRecords(kind, edited, measuredTh, point, sideShot);
        // If the count was 4 before the screen and is 5 now, the screen has already moved the
        // codes on and the advance below is skipped. Testing advancesBefore first also keeps an
        // empty counter entry from being called.
        const bool advanced = advancesBefore >= 0 && g_host.groupCodeAdvances() != advancesBefore;
        if (callInt(g_host.groupCodingOn) && g_host.advanceGroupCodes && !advanced)
            g_host.advanceGroupCodes();
        stored = 1;
    }
    if (g_host.topoBarCommand)
        g_host.topoBarCommand(1761);
    return stored;
}

// Nothing is written until the shot is reduced, the ID is free and within range, and AddPoint has
// succeeded; each earlier exit returns 0 and leaves the held ID unchanged.
int TraverseCtrl::QuickStoreShot(const Shot& shot)
{
    CSvPnts* points = g_host.pointStore ? g_host.pointStore() : nullptr;
    if (!points)
        return 0;
    Pnt point;
    T2* t = driver();
    // Without a set-up or a distance there are no coordinates: storing a
    // point without them would put a blank point under the next ID.
    if (!t || t->ComputePointFromShot(shot, &point, 0) != 1) {
        CPrompt prompt(CLoadStr(kTextRangeTitle), nullptr, 4);
        prompt.ShowMessage(CLoadStr(kTextUnreduced));
        return 0;
    }
    // The held ID may have been taken since it was proposed (an import, a
    // store elsewhere): a quick store never updates an existing point.
    QString id = m_nextPointId;
    if (id.isEmpty() || points->PointExists(id, 0))
        id = points->GetNextFreeName(id.isEmpty() ? call(g_host.pointIdRangeMin) : id);
    const QString lower = call(g_host.pointIdRangeMin), upper = call(g_host.pointIdRangeMax);
    // Checked after the free name is chosen, since the search for one can run past the upper
    // bound.
    if (!points->IsNameInRange(id, lower, upper)) {
        CPrompt prompt(CLoadStr(kTextRangeTitle), nullptr, 4);
        prompt.ShowMessage(CLoadStr(kTextRangeBody).arg(id, lower, upper));
        return 0;
    }
    point.SetIdTxt(id);
    const QString code = callInt(g_host.groupCodingOn) ? call(g_host.groupCode) : call(g_host.currentCode);
    point.SetDesc(code);
    // A figure number of 0 means none, so the last known active figure is kept instead of being
    // overwritten.
    if (const int figure = callInt(g_host.activeFigure))
        m_pDuzStat->ActiveFigure = figure;
    const int state = g_host.pointStateForCode ? g_host.pointStateForCode(code) : 1;
    const int lineMode = callInt(g_host.lineMode);
    if (!points->AddPoint(&point, 0, 1, crds_roleMeas, state, 0, 1, 0, lineMode, 1, 0))
        return 0;
    // The ID just used is the starting name here, so the proposal moves on from it to the next
    // free one.
    SetNextPointIdText(id, 0, 1);

    if (lineMode != 0 && g_host.addPointToFigure) {
        if (const int figure = g_host.addPointToFigure(point, lineMode))
            m_pDuzStat->ActiveFigure = figure;
        // Mode 2334 serves for one point: after it the line command goes back to 2332, so the next
        // shot does not repeat it.
        if (lineMode == 2334 && g_host.setLineMode)
            g_host.setLineMode(2332);
    }
    CTDSRaw* raw = g_host.rawFile ? g_host.rawFile() : nullptr;
    // Offset records go in ahead of the side-shot record, the same order as in WriteShotRecords.
    // Offsets advance only once they have been written, so without a raw file they stay as they
    // are.
    if (raw && callInt(g_host.offsetsHaveValues)) {
        raw->WriteOffsetRecords(*m_pDuzStat, MK_DistanceOffset);
        if (g_host.advanceOffsets)
            g_host.advanceOffsets();
    }
    if (raw) {
        if (const Pnt* station = m_current.GetStationPnt())
            raw->WriteSSRecord(*station, point, shot);
    }
    // No store screen was involved that could have moved the codes on, so no count is compared as
    // in StoreShot.
    if (callInt(g_host.groupCodingOn) && g_host.advanceGroupCodes)
        g_host.advanceGroupCodes();
    CQVBaseApp* app = QVGetBaseApp();
    if (app && IsTotalStationKind(app->GetInstrumentType()) && t->GetTrackMapOn())
        if (NDCView* view = g_host.mapView ? g_host.mapView() : nullptr)
            view->CenterOnPoint(point, 0);
    return 1;
}

int TraverseCtrl::WriteShotRecords(int kind, const Shot& shot, double measuredTargetHeight, Pnt& stored,
                                   int sideShot)
{
    // Set before the switch because the offset records are written from this status object, and
    // set even when there is no raw file.
    m_pDuzStat->LastKind = kind;
    m_pDuzStat->LastShot = shot;
    CTDSRaw* raw = g_host.rawFile ? g_host.rawFile() : nullptr;
    if (raw) {
        switch (kind) {
        case MK_MultiSet:
            if (m_activeMultiSet)
                m_activeMultiSet->WriteRawRecords(stored);
            break;
        case MK_AngleOffsetHorizontal:
        case MK_AngleOffsetVertical:
        case MK_DistanceOffset:
        case MK_VerticalPlane: raw->WriteOffsetRecords(*m_pDuzStat, kind); break;
        case MK_NotedMode: raw->WriteNote(CLoadStr(kTextNotedMode)); break;
        default: break;
        }
        // Separate from the mode's own records above: a shot in an offset mode can produce both,
        // and both precede the shot record.
        if (callInt(g_host.offsetsHaveValues)) {
            raw->WriteOffsetRecords(*m_pDuzStat, MK_DistanceOffset);
            if (g_host.advanceOffsets)
                g_host.advanceOffsets();
        }
    }
    const Pnt* station = m_current.GetStationPnt();
    if (sideShot == 1) {
        if (raw && station)
            raw->WriteSSRecord(*station, stored, shot);
    } else {
        // A traverse leg writes the heights record before the traverse record. The leg is then
        // kept in the status object even without a raw file, with blank points standing in for a
        // missing station or backsight, so values of an earlier leg do not linger.
        const double hi = instrumentHeightJob();
        if (raw && station) {
            raw->WriteLSRecord(hi, shot.GetTH(), 0);
            raw->WriteTRRecord(*station, stored, shot, 0);
        }
        DuzStat& s = *m_pDuzStat;
        s.TravInstHeight = hi;
        s.TravBacksightAzimuth = m_current.BacksightAzimuth;
        s.TravBacksightShot = m_current.BacksightShot;
        const Pnt* bs = m_current.GetBacksightPnt();
        s.TravBacksightPnt = bs ? *bs : Pnt();
        s.curStation = station ? *station : Pnt();
        s.curForesight = stored;
        s.curForesightShot = shot;
        s.closeStation.InitPnt();
        s.closeRef.InitPnt();
    }
    int result = 0;
    T2* t = driver();
    // An exact comparison is enough, as an unedited height is the same number carried through.
    // Measured 1.500 and edited to 1.600 in a metre job, the driver is sent 1.6; if either height
    // has no value, nothing is sent.
    if (t && defined(measuredTargetHeight) && defined(shot.GetTH()) && measuredTargetHeight != shot.GetTH()) {
        CSurveyUtility* u = units();
        const double metres = u ? u->ConvertDistance(shot.GetTH(), UL_Job, UL_Metre) : shot.GetTH();
        // The driver takes metres, hence the conversion above. Kind 2 is kept as the slot to
        // update; any other last kind is written to slot 1.
        t->SetTargetHeight(metres, t->GetLastTargetKind() == 2 ? 2 : 1);
        result = 1;
    }
    CQVBaseApp* app = QVGetBaseApp();
    if (t && app && IsTotalStationKind(app->GetInstrumentType()) && t->GetTrackMapOn()) {
        if (NDCView* view = g_host.mapView ? g_host.mapView() : nullptr) {
            view->CenterOnPoint(stored, 0);
            return 0;
        }
    }
    return result;
}

// ---- map ----------------------------------------------------------------------------

void TraverseCtrl::DrawSetup(COrientate* orientation)
{
    NDCView* view = g_host.mapView ? g_host.mapView() : nullptr;
    if (!view)
        return;
    COrientate& o = orientation ? *orientation : m_current;
    const hk::Key key = view->GetOrientationKey();
    if (!hk::IsValidKey(key))
        return;
    // Emptied before the connection is tested, so with no instrument connected the old set-up
    // disappears and nothing replaces it.
    hk::FlushContentsByKey(key, QStringLiteral("everything"));
    T2* t = driver();
    NDCModel* model = view->GetNdcModel();
    if (t && t->IsConnected() && model) {
        hk::OpenSegmentByKey(key);
        // A point that has left the job is not drawn (nor read: it is freed).
        const Pnt* station = JobHolds(o.StationPoint) ? o.GetStationPnt() : nullptr;
        // Tested separately from the station, because either point can leave the job alone; a lost
        // backsight still lets the station and its azimuth ray be drawn.
        const Pnt* backsight = JobHolds(o.BacksightPoint) ? o.GetBacksightPnt() : nullptr;
        if (station)
            model->InsertImageMarkerAtCgPoint(o.StationPoint, kStationMarker, 0);
        if (backsight)
            model->InsertImageMarkerAtCgPoint(
                o.BacksightPoint, callInt(g_host.legacyHdBitmaps) == 1 ? kBacksightMarkerLegacyHd : kBacksightMarker,
                0);
        if (station && backsight) {
            model->InsertStyledLine(key, station, backsight, 8, QStringLiteral("...."), 0, 0);
        } else if (station && station->HasXY()) {
            // Brought into one turn because it is compared below with the corner azimuths from
            // azm.
            const double az = normang(ApplyJobAzimuthOrigin(o.BacksightAzimuth));
            CSurveyUtility* u = units();
            const double minimum = u ? u->ConvertDistance(kMinimumLineMetres, UL_Metre, UL_Job) : kMinimumLineMetres;
            double length = minimum;
            double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
            const double e = station->GetX(), n = station->GetY();
            // The ray is stretched to the background's edge only when the station lies inside a
            // rectangle of real size; otherwise it keeps the minimum length.
            if (defined(az) && g_host.backgroundExtent && g_host.backgroundExtent(&e0, &n0, &e1, &n1) && e0 < e1
                && n0 < n1 && e >= e0 && e <= e1 && n >= n0 && n <= n1) {
                // The side the ray leaves through, bounded by the azimuths
                // to the rectangle's corners.
                const Pnt st(QString(), e, n, 0.0);
                const double toNE = azm(st, Pnt(QString(), e1, n1, 0.0));
                const double toSE = azm(st, Pnt(QString(), e1, n0, 0.0));
                const double toSW = azm(st, Pnt(QString(), e0, n0, 0.0));
                const double toNW = azm(st, Pnt(QString(), e0, n1, 0.0));
                const double s = std::sin(az * M_PI / 180.0), c = std::cos(az * M_PI / 180.0);
                auto within = [](double a, double from, double to) {
                    if (!defined(from) || !defined(to))
                        return false;
                    // The second form handles a sector across north. From the middle of a square
                    // the north side runs from 315 to 45, so azimuth 0 passes because it is at
                    // most 45, although it is not at least 315.
                    return from <= to ? a >= from && a <= to : a >= from || a <= to;
                };
                // For a station at 50, 50 in a rectangle from 0 to 100, azimuth 90 falls between
                // the corners at 45 and 135, so reach is (100 - 50) / 1 = 50. The 1e-12 tests keep
                // a ray parallel to a side from dividing by nearly zero.
                double reach = NOVALUE;
                if (within(az, toNW, toNE) && std::fabs(c) > 1e-12)
                    reach = (n1 - n) / c;
                else if (within(az, toNE, toSE) && std::fabs(s) > 1e-12)
                    reach = (e1 - e) / s;
                else if (within(az, toSE, toSW) && std::fabs(c) > 1e-12)
                    reach = std::fabs((n0 - n) / c);
                else if (std::fabs(s) > 1e-12)
                    reach = std::fabs((e0 - e) / s);
                // The edge can only lengthen the ray: with the edge 10 m away the line stays at 20
                // m and runs past it.
                if (defined(reach) && std::isfinite(reach) && reach > length)
                    length = reach;
            }
            // Azimuths count clockwise from north, so the sine moves the easting and the cosine
            // the northing. Without an azimuth only the station marker is shown.
            if (defined(az)) {
                const Pnt end(QString(), e + length * std::sin(az * M_PI / 180.0),
                              n + length * std::cos(az * M_PI / 180.0), station->GetZ());
                model->InsertStyledLine(key, station, &end, 8, QStringLiteral("...."), 0, 0);
            }
        }
        hk::CloseSegment();
    }
    // Runs even when nothing was drawn, so that the emptied overlay also leaves the screen.
    view->SafeUpdate(0);
}

int TraverseCtrl::GetPointSymbol(PointType* point)
{
    if (!point)
        return -1;
    int symbol = -1;
    // A point without a role, or with one not listed, keeps -1.
    switch (point->hasValue_Role() ? int(point->getRole()) : 0) {
    case 2: symbol = 16; break;
    case 3: symbol = 35; break;
    case 8: symbol = 34; break;
    case 7: symbol = 36; break;
    case 1: symbol = 39; break;
    case 4: symbol = 38; break;
    case 6: symbol = 40; break;
    default: break;
    }
    // The set-up takes precedence over the role symbol. Points are matched by name, and the
    // backsight is asked first, so a name shared by both gives 11.
    if (m_current.IsSetUp(1) && point->hasValue_Name()) {
        const QString id = point->getName();
        if (sameId(m_current.BacksightPoint, id))
            return 11;
        if (sameId(m_current.StationPoint, id))
            return 10;
    }
    return symbol;
}
