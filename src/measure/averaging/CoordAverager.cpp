/*
 * Averages repeated measurements of a job point. Each averager holds the observations of one point
 * and computes plain or weighted means, residuals and deviations from those in use. The manager
 * owns the averagers, finds them by case-folded point name and lists them in name order. A new
 * measurement comes in through HandOverToAveraging, waits in a pending helper and is merged by
 * AddObservation into a copy that the host's dialog shows. Only a confirmed dialog changes the
 * averager, writes raw records and may store the average as the point's new coordinates.
 */
#include "measure/averaging/CoordAverager.h"

#include <QStringLiteral>

#include <algorithm>
#include <cmath>

#include "job/RawReplay.h"
#include "job/RawValues.h"
#include "job/SaveRawHelper.h"
#include "job/TDSRaw.h"
#include "tools/DblTol.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"

// ---------------------------------------------------------------- observation

void CCoordAv_Point::Set(const Pnt& point, int used, int source, const QString& timeStamp)
{
    m_point = point;
    m_used = used;
    m_source = source;
    m_timeStamp = timeStamp;
}

void CCoordAv_Point::SetGnssValues(double pdop, int satellites, double sigmaNorth, double sigmaEast,
                                   double sigmaHeight, const QString& solution)
{
    m_pdop = pdop;
    m_satellites = satellites;
    m_sigmaNorth = sigmaNorth;
    m_sigmaEast = sigmaEast;
    m_sigmaHeight = sigmaHeight;
    m_solution = solution;
}

// ---------------------------------------------------------------- averager

CCoordAverager& CCoordAverager::operator=(const CCoordAverager& o)
{
    // Without this test, clearing m_obs would destroy the very observations about to be copied.
    if (this == &o)
        return *this;
    // Destroys the old observations, so pointers obtained earlier from this averager dangle after
    // an assignment.
    m_obs.clear();
    m_point = o.m_point;
    m_method = o.m_method;
    m_methodRecorded = o.m_methodRecorded;
    m_obs.reserve(o.m_obs.size());
    // Observations are cloned, and an empty slot is kept as one so that indexes match the source.
    // The job point itself is shared, not copied.
    for (const auto& p : o.m_obs)
        m_obs.push_back(p ? std::make_unique<CCoordAv_Point>(*p) : nullptr);
    return *this;
}

bool CCoordAverager::GetPointId(QString* id) const
{
    // Without a point, id keeps whatever the caller had in it.
    if (!m_point)
        return false;
    if (id)
        *id = m_point->getName();
    return true;
}

CCoordAv_Point* CCoordAverager::GetObservation(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_obs[size_t(index)].get();
}

const Pnt* CCoordAverager::GetObservationPnt(int index) const
{
    const CCoordAv_Point* o = GetObservation(index);
    return o ? &o->GetPnt() : nullptr;
}

int CCoordAverager::IsObservationUsed(int index) const
{
    const CCoordAv_Point* o = GetObservation(index);
    return o ? o->IsUsed() : 0;
}

void CCoordAverager::SetObservationUsed(int index, int used)
{
    if (CCoordAv_Point* o = GetObservation(index))
        o->SetUsed(used);
}

// An observation with an equal point is returned unchanged, and the given flag, source and time
// stamp are then ignored. The pointer survives later additions because the vector holds owning
// pointers, not the objects.
CCoordAv_Point* CCoordAverager::FindOrAddObservation(const Pnt& point, int used, int source, const QString& timeStamp)
{
    for (const auto& o : m_obs)
        if (o && o->GetPnt() == point)
            return o.get();
    auto obs = std::make_unique<CCoordAv_Point>();
    obs->Set(point, used, source, timeStamp);
    m_obs.push_back(std::move(obs));
    return m_obs.back().get();
}

static void SetNoValue(Pnt& p)
{
    p.SetXYZ(NOVALUE, NOVALUE, NOVALUE);
}

// One missing coordinate is enough to count as no average.
static bool HasAverage(const Pnt& p)
{
    return p.GetX() != NOVALUE && p.GetY() != NOVALUE && p.GetZ() != NOVALUE;
}

// Plain mean of the observations whose flag is exactly 1, with Y as north and X as east. Heights
// 10.0, 10.2 and 10.4 give 10.2. The count is returned; with 0 the coordinates stay NOVALUE, which
// ApplyAverage avoids storing by testing the count.
int CCoordAverager::ComputeAverage(Pnt* average) const
{
    if (!average)
        return 0;
    SetNoValue(*average);
    double sn = 0, se = 0, sz = 0;
    int n = 0;
    for (const auto& o : m_obs) {
        if (!o || o->IsUsed() != 1)
            continue;
        sn += o->GetPnt().GetY();
        se += o->GetPnt().GetX();
        sz += o->GetPnt().GetZ();
        ++n;
    }
    if (n > 0)
        average->SetXYZ(se * (1.0 / n), sn * (1.0 / n), sz * (1.0 / n));
    average->SetRef(0);
    average->SetIdTxt(CCoordAv_CollectionManager::Current()
                          ? CCoordAv_CollectionManager::Current()->Host()->NextPointId()
                          : QString());
    return n;
}

// Weights each axis by itself with 1/sigma. North sigmas 0.01 and 0.03 weigh 100 and 33.3, so
// shares of 0.75 and 0.25: norths 100.00 and 100.04 average to 100.01.
int CCoordAverager::ComputeWeightedAverage(Pnt* average) const
{
    if (!average)
        return 0;
    SetNoValue(*average);
    std::vector<const CCoordAv_Point*> q;
    for (const auto& o : m_obs) {
        if (!o || o->IsUsed() != 1)
            continue;
        // A zero sigma would divide by zero below. One such axis excludes the observation from all
        // three, so the result may be 0 although observations are in use.
        if (DblEqualTol(o->GetSigmaNorth(), 0.0, 1e-12) || DblEqualTol(o->GetSigmaEast(), 0.0, 1e-12)
            || DblEqualTol(o->GetSigmaHeight(), 0.0, 1e-12))
            continue;
        q.push_back(o.get());
    }
    if (q.empty())
        return 0;
    double wn = 0, we = 0, wz = 0;
    // The weight sums have to be complete before the second loop can turn each weight into a
    // share.
    for (const CCoordAv_Point* o : q) {
        wn += 1.0 / o->GetSigmaNorth();
        we += 1.0 / o->GetSigmaEast();
        wz += 1.0 / o->GetSigmaHeight();
    }
    double n = 0, e = 0, z = 0;
    for (const CCoordAv_Point* o : q) {
        n += (1.0 / o->GetSigmaNorth()) / wn * o->GetPnt().GetY();
        e += (1.0 / o->GetSigmaEast()) / we * o->GetPnt().GetX();
        z += (1.0 / o->GetSigmaHeight()) / wz * o->GetPnt().GetZ();
    }
    average->SetXYZ(e, n, z);
    return int(q.size());
}

int CCoordAverager::GetResidual(const Pnt& average, int index, Pnt* residual) const
{
    if (!residual)
        return 0;
    SetNoValue(*residual);
    const CCoordAv_Point* o = GetObservation(index);
    if (!HasAverage(average) || !o || !o->IsUsed())
        return 0;
    CCoordAvHost* host = CCoordAv_CollectionManager::Current() ? CCoordAv_CollectionManager::Current()->Host() : nullptr;
    const double a = azm(average, o->GetPnt());
    residual->SetX(dist(average, o->GetPnt(), 1));
    // The host, when there is one, turns the azimuth to its own origin.
    residual->SetY(host ? host->ApplyAzimuthOrigin(a) : a);
    residual->SetZ(average.GetZ() - o->GetPnt().GetZ());
    return 1;
}

// Root mean square of the differences from the given average, divided by n and not n - 1: norths
// 0.01 above and 0.01 below give 0.01. Each output pointer may be null; with no observation in use
// the outputs are NOVALUE.
int CCoordAverager::ComputeDeviations(const Pnt& average, double* north, double* east, double* height) const
{
    if (north)
        *north = NOVALUE;
    if (east)
        *east = NOVALUE;
    if (height)
        *height = NOVALUE;
    double sn = 0, se = 0, sz = 0;
    int n = 0;
    for (const auto& o : m_obs) {
        if (!o || !o->IsUsed())
            continue;
        const double dn = o->GetPnt().GetY() - average.GetY();
        const double de = o->GetPnt().GetX() - average.GetX();
        const double dz = o->GetPnt().GetZ() - average.GetZ();
        sn += dn * dn;
        se += de * de;
        sz += dz * dz;
        ++n;
    }
    if (n == 0)
        return 0;
    if (north)
        *north = std::sqrt(sn / n);
    if (east)
        *east = std::sqrt(se / n);
    if (height)
        *height = std::sqrt(sz / n);
    return n;
}

// The chosen method counts only while every observation comes from GNSS; a single other source or
// an empty slot gives 0. A list without observations passes and returns the method.
int CCoordAverager::ValidateObservations() const
{
    for (const auto& o : m_obs)
        if (!o || o->GetSource() != AvgSourceGnss)
            return 0;
    return m_method;
}

RawAverager CCoordAverager::ToRawAverager() const
{
    RawAverager r;
    r.weighted = ValidateObservations();
    GetPointId(&r.pointId);
    for (const auto& o : m_obs) {
        RawAverager::Observation ro;
        if (o) {
            ro.point = o->GetPnt();
            ro.used = o->IsUsed() != 0;
        } else {
            // An empty slot is still appended, as unused, so that positions in the record match
            // the observation indexes.
            ro.used = false;
        }
        r.observations.append(ro);
    }
    return r;
}

// ---------------------------------------------------------------- host defaults

int CCoordAvHost::RunAveragingDialog(CCoordAverager&, int*, int*)
{
    // Anything but 1 means not confirmed, so with this default AddObservation and EditAveraging
    // change nothing.
    return 0;
}

int CCoordAvHost::StoreAveragedPoint(CgPoint*, Pnt&)
{
    // Anything but 1 makes ApplyAverage stop before it clears geodetic data or writes a record.
    return 0;
}

// ---------------------------------------------------------------- manager

static CCoordAv_CollectionManager* g_current = nullptr;
static void (*g_resetMapOperator)() = nullptr;
static void (*g_leavePickMode)() = nullptr;

// Both the insertion and the look-up in m_byId must go through this, so that Pt1 and PT1 share one
// averager.
static QString FoldedId(const QString& id)
{
    return id.toCaseFolded();
}

static QString PointName(const CgPoint* p)
{
    return p ? p->getName() : QString();
}

CCoordAv_CollectionManager::CCoordAv_CollectionManager()
{
    // The manager constructed last becomes the current one.
    g_current = this;
}

CCoordAv_CollectionManager::~CCoordAv_CollectionManager()
{
    RemoveAll();
    // A newer manager may have taken over; its registration must survive the end of this one.
    if (g_current == this)
        g_current = nullptr;
}

CCoordAv_CollectionManager* CCoordAv_CollectionManager::Current()
{
    return g_current;
}

void CCoordAv_CollectionManager::SetPendingHelper(CSaveRawHelper* helper)
{
    // The manager owns the helper. Resetting to the pointer already held would delete it and keep
    // it dangling. A different helper replaces and destroys the one waiting, and null is ignored.
    if (!helper || helper == m_pending.get())
        return;
    m_pending.reset(helper);
}

bool CCoordAv_CollectionManager::FindById(const QString& id, CCoordAverager** out) const
{
    CCoordAverager* a = m_byId.value(FoldedId(id), nullptr);
    // A miss sets out to null as well.
    if (out)
        *out = a;
    return a != nullptr;
}

int CCoordAv_CollectionManager::FindByPoint(const CgPoint* point, CCoordAverager** out) const
{
    if (!point) {
        if (out)
            *out = nullptr;
        return 0;
    }
    return FindById(PointName(point), out) ? 1 : 0;
}

bool CCoordAv_CollectionManager::CompareByPointId(const CCoordAverager* a, const CCoordAverager* b)
{
    return CPntNames::CompareNames(PointName(a->GetPoint()), PointName(b->GetPoint())) < 0;
}

namespace {

// No plain number can equal this value: 18 digits reach at most 10^18 - 1.
constexpr quint64 kNotPlainNumber = ~quint64(0);

// Most job points are named by plain numbers, which the name order sorts by
// value. Up to 18 digits without a leading zero the value says all the name
// order would; any other name gives kNotPlainNumber.
quint64 plainNumber(const QString& name)
{
    // 007 and 7 have the same value but are different names, so a leading zero leaves the
    // comparison to the name order. The name 0 goes that way too.
    if (name.isEmpty() || name.size() > 18 || name[0] == u'0')
        return kNotPlainNumber;
    quint64 v = 0;
    for (QChar c : name) {
        if (c < u'0' || c > u'9')
            return kNotPlainNumber;
        v = v * 10 + quint64(c.unicode() - u'0');
    }
    return v;
}

} // namespace

void CCoordAv_CollectionManager::insertSorted(CCoordAverager* averager)
{
    // Look-ups go through the ID index, so only the list order needs the
    // sort: it is made when the list is next read, once for a whole replay
    // instead of once per added averager.
    const QString name = PointName(averager->GetPoint());
    m_list.push_back(averager);
    // The offset is the length of m_keyNames before the name is appended, so this line must come
    // first. Names 12 and A3 get offsets 0 and 2 in 12A3. Offsets stay valid when the string
    // reallocates, where views would not. The name is taken as it is now; a later rename of the
    // point reaches neither the order nor the index.
    m_keys.push_back({m_keyNames.size(), name.size(), plainNumber(name), averager});
    m_keyNames += name;
    m_sorted = false;
    // An averager without a point is listed but cannot be found by name.
    if (averager->GetPoint())
        m_byId.insert(FoldedId(name), averager);
}

// Runs from const readers and reorders m_keys and m_list together, which must therefore have the
// same length. By value, 9 comes before 10.
void CCoordAv_CollectionManager::sortIfNeeded() const
{
    if (m_sorted)
        return;
    // A sort compares each name many times: it reads the keys taken when the
    // averagers were added, never the averagers and points scattered over
    // the heap. Two plain numbers compare as numbers.
    const QStringView names(m_keyNames);
    std::sort(m_keys.begin(), m_keys.end(), [names](const SortKey& a, const SortKey& b) {
        if (a.number != kNotPlainNumber && b.number != kNotPlainNumber)
            return a.number < b.number;
        return CPntNames::CompareNames(names.mid(a.offset, a.size), names.mid(b.offset, b.size)) < 0;
    });
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_list[i] = m_keys[i].averager;
    m_sorted = true;
}

// A result of 1 passes ownership to the manager; 0 leaves the averager with the caller. A second
// averager for the same folded name is refused.
int CCoordAv_CollectionManager::AddAverager(CCoordAverager* averager)
{
    if (!averager)
        return 0;
    if (averager->GetPoint() && FindByPoint(averager->GetPoint(), nullptr))
        return 0;
    insertSorted(averager);
    return 1;
}

// Without a raw file nothing is written and the caller is not told. Quality values go out as zeros
// and an empty text unless the source is GNSS.
void CCoordAv_CollectionManager::writePa(const QString& pointId, int index, int source, const CCoordAv_Point& obs,
                                         int usedTag)
{
    CTDSRaw* raw = m_host->Raw();
    if (!raw)
        return;
    const bool gnss = source == AvgSourceGnss;
    raw->WriteAveragedPointRecord(pointId, QString::number(index), source, obs.GetPnt(), obs.GetText(),
                                  gnss ? obs.GetPdop() : 0.0, gnss ? obs.GetSatellites() : 0,
                                  gnss ? obs.GetSigmaNorth() : 0.0, gnss ? obs.GetSigmaEast() : 0.0,
                                  gnss ? obs.GetSigmaHeight() : 0.0, gnss ? obs.GetSolutionText() : QString(),
                                  usedTag);
}

// before holds the flags by index as they were ahead of the dialog. Observations past its end are
// new, and AddObservation records those itself.
void CCoordAv_CollectionManager::writeUsedChanges(const QString& pointId, const std::vector<int>& before,
                                                  const CCoordAverager& after)
{
    // An observation already in the raw file whose flag the user changed is
    // written again with its flag: the replay finds it by its coordinates
    // and takes the flag, so the choice survives a reopen.
    for (int i = 0; i < int(before.size()) && i < after.GetCount(); ++i)
        if (const CCoordAv_Point* o = after.GetObservation(i); o && o->IsUsed() != before[size_t(i)])
            writePa(pointId, i, o->GetSource(), *o, o->IsUsed());
}

static std::vector<int> usedFlags(const CCoordAverager& av)
{
    std::vector<int> flags;
    for (int i = 0; i < av.GetCount(); ++i)
        flags.push_back(av.IsObservationUsed(i));
    return flags;
}

// Makes the point's current coordinates observation 0, marked as used. The source is GNSS for a
// point with geodetic data, total station for role 1, and user otherwise. The caller owns the
// result, which is not yet in the list.
CCoordAverager* CCoordAv_CollectionManager::buildAverager(CgPoint* point)
{
    auto* av = new CCoordAverager();
    av->SetPoint(point);
    int source = AvgSourceUser;
    if (point->HasGeodetic() == 1)
        source = AvgSourceGnss;
    else if (point->hasValue_Role() && point->getRole() == 1)
        source = AvgSourceTotalStation;
    Pnt own = point->getPnt();
    own.SetIdTxt(PointName(point));
    own.SetRef(0);
    CCoordAv_Point* first = av->FindOrAddObservation(own, 1, source, point->getTimeStamp());
    if (source == AvgSourceGnss) {
        QString solution;
        int satellites = 0;
        double pdop = 0.0;
        if (CTDSRaw* raw = m_host->Raw()) {
            // The query has to be set before the replay that looks for it. The raw file supplies
            // solution, satellites and PDOP, while the deviations come from the point itself.
            raw->SetPointQuery(PointName(point));
            if (raw->ProcessRawFile(RawReplayAverageLookup) != 1 || !raw->GetPointQueryResult(solution, satellites, pdop)) {
                // A failed look-up may have left partial values, so all three are reset together.
                solution.clear();
                satellites = 0;
                pdop = 0.0;
            }
        }
        first->SetGnssValues(pdop, satellites, point->GetLatStdDev(), point->GetLonStdDev(), point->GetHgtStdDev(),
                             solution);
    }
    return av;
}

// Returns an averager the manager owns, or null for a null point. Unlike AddObservation it records
// observation 0 at once, without asking the user.
CCoordAverager* CCoordAv_CollectionManager::GetOrCreateAverager(CgPoint* point)
{
    if (!point)
        return nullptr;
    CCoordAverager* found = nullptr;
    if (FindById(PointName(point), &found))
        return found;
    CCoordAverager* av = buildAverager(point);
    // Cannot be refused, as the look-up above has just missed this name.
    AddAverager(av);
    writePa(PointName(point), 0, av->GetObservation(0)->GetSource(), *av->GetObservation(0));
    return av;
}

// Returns null when the point is null or already has an averager. It writes nothing to the raw
// file, and the returned observation belongs to the manager's averager.
CCoordAv_Point* CCoordAv_CollectionManager::CreateAverager(CgPoint* point, const Pnt& first, int source)
{
    if (!point || FindByPoint(point, nullptr))
        return nullptr;
    auto* av = new CCoordAverager();
    av->SetPoint(point);
    CCoordAv_Point* obs = av->FindOrAddObservation(first, 1, source, point->getTimeStamp());
    AddAverager(av);
    return obs;
}

void CCoordAv_CollectionManager::AddObservation(CgPoint* point)
{
    // A null point leaves the pending helper waiting for a later call.
    if (!point || !m_pending)
        return;
    Pnt pnt;
    int source = 0, sideShot = 1;
    QString stamp;
    m_pending->GetStoredPoint(&pnt, &source, &stamp, &sideShot);
    // The measurement takes on the name of the point it is averaged into.
    pnt.SetIdTxt(PointName(point));

    // A first averaging builds the averager aside: it joins the list and its
    // observation 0 is recorded only once the user confirms, so a cancelled
    // first averaging leaves neither a stray record nor an averager.
    CCoordAverager* av = nullptr;
    std::unique_ptr<CCoordAverager> fresh;
    if (!FindByPoint(point, &av)) {
        fresh.reset(buildAverager(point));
        av = fresh.get();
    }
    // The dialog works on a copy, so a cancel needs no undoing.
    CCoordAverager copy(*av);
    // Coordinates already present return the existing observation, and the count does not grow;
    // the record further down relies on that.
    CCoordAv_Point* obs = copy.FindOrAddObservation(pnt, 1, source, stamp);
    double pdop = 0, sn = 0, se = 0, sh = 0;
    int satellites = 0;
    QString solution;
    if (source == AvgSourceGnss) {
        m_pending->GetGnssValues(&pdop, &satellites, &sn, &se, &sh, &solution);
        obs->SetGnssValues(pdop, satellites, sn, se, sh, solution);
    }

    // Observations already recorded; a fresh averager has none yet.
    const std::vector<int> before = fresh ? std::vector<int>() : usedFlags(*av);
    int weighted = 0, apply = 0;
    if (m_host->RunAveragingDialog(copy, &weighted, &apply) == 1) {
        *av = copy;
        // New observations are tagged -1 when used and 0 when not, while writeUsedChanges writes
        // the flag itself.
        const auto newTag = [](const CCoordAv_Point& o) { return o.IsUsed() ? -1 : 0; };
        if (fresh) {
            // av still points at the object after release, now owned by the list. The add succeeds
            // because FindByPoint missed this name above.
            AddAverager(fresh.release());
            const CCoordAv_Point& first = *av->GetObservation(0);
            writePa(PointName(point), 0, first.GetSource(), first, newTag(first));
        } else {
            writeUsedChanges(PointName(point), before, *av);
        }
        const int last = av->GetCount() - 1;
        // Writes a record only for an observation that is really new. With 3 before and one added,
        // last is 3 and is written; a repeated coordinate leaves last at 2 and is not. Index 0 is
        // left out because the fresh branch has already recorded it.
        if (CCoordAv_Point* lastObs = av->GetObservation(last); lastObs && last >= int(before.size()) && last > 0) {
            CCoordAv_Point rec = *lastObs;
            rec.Set(lastObs->GetPnt(), lastObs->IsUsed(), source, lastObs->GetText());
            rec.SetGnssValues(pdop, satellites, sn, se, sh, solution);
            writePa(PointName(point), last, source, rec, newTag(rec));
        }
        // Reached only after confirmation: a cancelled measurement is not stored from here.
        m_pending->Store(pnt, sideShot);
        if (apply)
            ApplyAverage(point, weighted, av);
    }
    // Confirmed or cancelled, the helper is used up and destroyed.
    m_pending.reset();
}

// Changes an existing averaging without a new measurement; a point that has none is ignored. Flags
// are taken before the dialog so that the changed ones can be told apart afterwards.
void CCoordAv_CollectionManager::EditAveraging(CgPoint* point)
{
    CCoordAverager* av = nullptr;
    if (!FindByPoint(point, &av))
        return;
    CCoordAverager copy(*av);
    const std::vector<int> before = usedFlags(*av);
    int weighted = 0, apply = 0;
    if (m_host->RunAveragingDialog(copy, &weighted, &apply) != 1)
        return;
    *av = copy;
    writeUsedChanges(PointName(point), before, *av);
    if (apply)
        ApplyAverage(point, weighted, av);
}

bool CCoordAv_CollectionManager::ApplyAverage(CgPoint* point, int weighted, CCoordAverager* averager)
{
    if (!point || !averager)
        return false;
    Pnt average;
    // The weighted mean also gives 0 when no used observation has all three sigmas; the user then
    // gets the message and the point stays as it is.
    const int n = weighted == 1 ? averager->ComputeWeightedAverage(&average) : averager->ComputeAverage(&average);
    if (n == 0) {
        m_host->ShowMessage(TextNoAverage);
        return false;
    }
    // Starts from the point's own data and replaces name and coordinates, so its other values are
    // carried along.
    Pnt stored = point->getPnt();
    stored.SetIdTxt(PointName(point));
    stored.SetXYZ(average.GetX(), average.GetY(), average.GetZ());
    if (m_host->StoreAveragedPoint(point, stored) != 1)
        return false;
    // Comes after the store, so that a refused store leaves the point with its geodetic data
    // intact.
    point->ClearGeodetic();
    if (CTDSRaw* raw = m_host->Raw()) {
        const RawAverager r = averager->ToRawAverager();
        raw->WriteCoordinateAveraging(stored, &r);
    }
    m_host->RedrawMap();
    return true;
}

// Deletes the averagers and empties list, keys, names and index together, as they refer to the
// same objects. m_sorted needs no change, since the next insertion resets it.
void CCoordAv_CollectionManager::RemoveAll()
{
    for (CCoordAverager* a : m_list)
        delete a;
    m_list.clear();
    m_keys.clear();
    m_keyNames.clear();
    m_byId.clear();
    m_pending.reset();
}

// The index follows name order, so adding an averager can shift it; the pointer stays valid until
// RemoveAll.
CCoordAverager* CCoordAv_CollectionManager::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    sortIfNeeded();
    return m_list[size_t(index)];
}

QString CCoordAv_CollectionManager::GetSourceText(int source)
{
    switch (source) {
    case AvgSourceGnss: return QStringLiteral("GNSS");
    case AvgSourceTotalStation: return QStringLiteral("TS");
    default: return QStringLiteral("User");
    }
}

// Reads back what GetSourceText writes, in any letter case. Unknown text counts as entered by the
// user.
int CCoordAv_CollectionManager::ParseSourceText(const QString& text)
{
    if (text.compare(QLatin1String("GNSS"), Qt::CaseInsensitive) == 0)
        return AvgSourceGnss;
    if (text.compare(QLatin1String("TS"), Qt::CaseInsensitive) == 0)
        return AvgSourceTotalStation;
    return AvgSourceUser;
}

// Either hook may be null, and OnPickAveragePoint then skips it.
void SetAveragePickWindowHooks(void (*resetMapOperator)(), void (*leavePickMode)())
{
    g_resetMapOperator = resetMapOperator;
    g_leavePickMode = leavePickMode;
}

void OnPickAveragePoint(int command, CgPoint* point)
{
    constexpr int PickedPoint = 2382;
    if (command != PickedPoint && g_resetMapOperator)
        g_resetMapOperator();
    // Pick mode is left before AddObservation opens its dialog. Any other command ends here and
    // leaves the pending helper with the manager.
    if (g_leavePickMode)
        g_leavePickMode();
    if (command == PickedPoint && g_current)
        g_current->AddObservation(point);
}

// A result of 0 leaves the helper with the caller. Otherwise the manager owns it, and with a known
// point it may already be destroyed on return, so the caller must not touch it again.
int HandOverToAveraging(CCoordAv_CollectionManager* manager, CSaveRawHelper* helper, const Pnt& point, int source,
                        int sideShot, CgPoint* known)
{
    if (!manager || !helper)
        return 0;
    // Filled in before the hand-over, because AddObservation reads the point, source and time
    // stamp back from the helper.
    helper->SetStoredPoint(CSaveRawHelper::StateHandedToAveraging, point, source, CSaveRawHelper::NowTimeStamp(),
                           sideShot);
    manager->SetPendingHelper(helper);
    if (known)
        manager->AddObservation(known);
    // Without a known point the helper waits with the manager until the
    // program's point chooser ends (OnPickAveragePoint).
    return CSaveRawHelper::StateHandedToAveraging;
}
