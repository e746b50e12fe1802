#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/controls/ResImage.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "tools/lx/LXStream.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "design/DesignHost.h"
#include "job/points/db/CgPointDB.h"
#include "platform/win/ThreadHeap.h"
#include "job/points/db/JobPoint.h"
#include "job/points/db/PointMessages.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/figures/DtmAttribute.h"
#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"

namespace {

CgPointsQV::MessageSink& sink()
{
    static CgPointsQV::MessageSink s;
    return s;
}

// Look-ups over fewer points than this are rebuilt quicker than a bulk
// store keeps them up.
constexpr qsizetype kFewPoints = 1000;

// The cell number of the value is within 32 bits (and the value a number).
bool inCellReach(double v, double cell) { return cell > 0.0 && std::fabs(v / cell) < 2.0e9; }

// A point whose plan coordinates are no finite numbers (a damaged import)
// has no cell: it is kept with the points without a position.
bool cellPlan(const CgPoint* p, double& e, double& n)
{
    return PointPlan(p, e, n) && std::isfinite(e) && std::isfinite(n);
}

quint64 cellKey(qint64 x, qint64 y) { return (quint64(quint32(qint32(x))) << 32) | quint32(qint32(y)); }

// Of two equally near points the one first in the name map's walk wins.
bool better(double d, const CgPoint* p, double best, const CgPoint* bestPoint)
{
    if (!bestPoint || d < best) {
        return true;
    }
    return d == best && p->getName() < bestPoint->getName();
}

// Neighbouring records mostly repeat their code, description and time: the
// point takes the text its neighbour (or its own description) holds, so a
// job keeps one copy of it instead of one a point, fewer blocks to make now
// and to free when the job is closed.
void shareTexts(JobPoint* p, const JobPoint* prev)
{
    if (p->hasValue_Code() && p->getCode() == p->getDesc()) {
        p->setCode(p->getDesc());
    }
    if (!prev) {
        return;
    }
    if (p->hasValue_Desc() && p->getDesc() == prev->getDesc()) {
        p->setDesc(prev->getDesc());
        if (p->hasValue_Code() && p->getCode() == p->getDesc()) {
            p->setCode(p->getDesc());
        }
    }
    if (p->hasValue_Code() && p->getCode() == prev->getCode()) {
        p->setCode(prev->getCode());
    }
    if (p->hasValue_TimeStamp() && p->getTimeStamp() == prev->getTimeStamp()) {
        p->setTimeStamp(prev->getTimeStamp());
    }
}

// The point table's records as points, read in record order on threads of
// their own and handed over in batches: a large table in two stretches read
// at once, the second on a handle of its own. The table is the readers' alone
// until Finish(); a point handed over is never touched by its reader again
// (the last one read is held back until the next has taken its shared texts).
class PointRecordReader
{
public:
    struct Read
    {
        JobPoint* point;
        int record;
    };
    PointRecordReader(CCgPointDB& db, Object* parent) : m_parent(parent)
    {
        const int n = db.RecordSlots();
        if (n >= kSplitAt) {
            m_parts[1].reader = std::make_unique<CCgPointDB::Reader>(db, true);
            if (m_parts[1].reader->IsOpen()) {
                m_count = 2;
            } else {
                m_parts[1].reader.reset();
            }
        }
        m_parts[0].reader = std::make_unique<CCgPointDB::Reader>(db, false);
        m_parts[0].to = m_count == 2 ? n / 2 : n;
        m_parts[1].from = m_parts[0].to;
        m_parts[1].to = n;
        for (int i = 0; i < m_count; ++i) {
            m_parts[i].thread = std::thread([this, i] { run(m_parts[i]); });
        }
    }
    ~PointRecordReader()
    {
        m_stop = true;
        Finish();
        for (Part& part : m_parts) {
            for (std::vector<Read>& batch : part.ready) {
                for (const Read& r : batch) {
                    delete r.point;
                }
            }
        }
    }
    // The next batch in record order; false once every record was handed
    // over (the reading ended by an exception rethrows it here, after the
    // points read before it).
    bool Next(std::vector<Read>& batch)
    {
        for (; m_at < m_count; ++m_at) {
            Part& part = m_parts[m_at];
            std::unique_lock<std::mutex> lock(part.lock);
            part.wake.wait(lock, [&part] { return !part.ready.empty() || part.done; });
            if (!part.ready.empty()) {
                batch = std::move(part.ready.front());
                part.ready.pop_front();
                return true;
            }
            if (part.error) {
                lock.unlock();
                m_stop = true;
                Finish();
                std::rethrow_exception(std::exchange(part.error, nullptr));
            }
        }
        Finish();
        return false;
    }
    void Finish()
    {
        for (Part& part : m_parts) {
            if (part.thread.joinable()) {
                part.thread.join();
            }
        }
    }

private:
    static constexpr size_t kBatch = 512;
    // Below this a second handle and thread save nothing.
    static constexpr int kSplitAt = 2048;
    // What a point read takes of its reader's heap, with room (about 540
    // bytes for a job's usual texts).
    static constexpr size_t kHeapPerRecord = 640;

    struct Part
    {
        std::unique_ptr<CCgPointDB::Reader> reader;
        int from = 0, to = 0;
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::vector<Read>> ready;
        bool done = false;
        std::exception_ptr error;
        std::thread thread;
    };

    void run(Part& part)
    {
        std::vector<Read> batch;
        Read held{nullptr, -1};
        JobPoint* p = nullptr;
        auto hand = [&part](std::vector<Read>& b) {
            std::lock_guard<std::mutex> guard(part.lock);
            part.ready.push_back(std::move(b));
            b.clear();
            part.wake.notify_one();
        };
        std::exception_ptr error;
        ReserveThreadHeap(size_t(part.to - part.from) * kHeapPerRecord);
        try {
            batch.reserve(kBatch);
            for (int r = part.from; r < part.to && !m_stop; ++r) {
                if (!p) {
                    p = new JobPoint(m_parent);
                }
                if (!part.reader->Get(r, p)) {
                    continue;
                }
                shareTexts(p, held.point);
                if (held.point) {
                    batch.push_back(held);
                }
                held = {std::exchange(p, nullptr), r};
                if (batch.size() >= kBatch) {
                    hand(batch);
                    batch.reserve(kBatch);
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        delete p;
        if (held.point) {
            batch.push_back(held);
        }
        std::lock_guard<std::mutex> guard(part.lock);
        if (!batch.empty()) {
            part.ready.push_back(std::move(batch));
        }
        part.error = error;
        part.done = true;
        part.wake.notify_one();
    }

    Object* m_parent;
    Part m_parts[2];
    int m_count = 1;
    int m_at = 0;
    std::atomic<bool> m_stop{false};
};

} // namespace

CgPointsQV::CgPointsQV(Object* parent) : CgPoints(parent), m_db(std::make_unique<CCgPointDB>())
{
    JobPoint::SetDrawer(&CgPointsQV::DrawPointMark);
}

CgPointsQV::~CgPointsQV() = default;

void CgPointsQV::SetMessageSink(MessageSink s) { sink() = std::move(s); }

void CgPointsQV::report(int titleId, const QString& text) const
{
    if (sink()) {
        sink()(PointText(titleId), text);
    } else {
        PointMessage(PointText(titleId), text);
    }
}

// After a refused write the table keeps only what reached the disk; the
// message names every point that has no record now, the failed one first.
void CgPointsQV::reportWriteFailure(const QString& name) const
{
    if (m_holdFailures) {
        if (!m_heldFailure) {
            m_heldReason = m_db->ErrorText();
        }
        m_heldFailure = true;
        if (!name.isEmpty()) {
            m_heldNames << name;
        }
        return;
    }
    QStringList lost;
    if (!name.isEmpty()) {
        lost << name;
    }
    reportLost(withoutRecords(lost), m_db->ErrorText());
}

// The names given, then every point of the job without a record that is not
// among them.
QStringList CgPointsQV::withoutRecords(QStringList lost) const
{
    const QSet<QString> named(lost.cbegin(), lost.cend());
    for (Object* o : m_points.map()) {
        const QString n = static_cast<CgPoint*>(o)->getName();
        if (!named.contains(n) && !m_db->RecFind(n)) {
            lost << n;
        }
    }
    return lost;
}

void CgPointsQV::reportLost(const QStringList& lost, const QString& reason) const
{
    report(27593, QStringLiteral("\"%1\" %2\n%3").arg(lost.join(QStringLiteral("\", \"")), PointText(27594), reason));
}

int CgPointsQV::HoldWriteFailures(bool on)
{
    m_holdFailures = on;
    if (on || !m_heldFailure) {
        return 0;
    }
    // The refused ones that a later store of the same name did not bring
    // back, then the job's points without a record.
    QStringList refused;
    QSet<QString> named;
    for (const QString& n : std::as_const(m_heldNames)) {
        if (!named.contains(n) && !m_points.map().contains(n)) {
            named.insert(n);
            refused << n;
        }
    }
    const QString reason = m_heldReason;
    m_heldFailure = false;
    m_heldReason.clear();
    m_heldNames.clear();
    const QStringList lost = withoutRecords(refused);
    if (lost.isEmpty()) {
        return 0;
    }
    reportLost(lost, reason);
    return 1;
}

int CgPointsQV::CacheUnload()
{
    m_points.clear();
    m_grid = Grid();
    m_lower.clear();
    m_indexStale = false;
    // the points' markers and code groups go with the group's segment
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey())))
        DeleteGeometryByKey(hk::Key(getSegmentKey()));
    GetGroupMap().clear();
    clearFlags(FlagDrawn);
    setSegmentKey(0);
    resetCache();
    return 1;
}

void CgPointsQV::toXml(FStream& s) const
{
    s.write("<CgPoints");
    if (hasValue_Desc()) {
        s.write(" desc=\"");
        StringObject::streamOut(s, getDesc());
        s.write("\"");
    }
    if (hasValue_Name()) {
        s.write(" name=\"");
        StringObject::streamOut(s, getName());
        s.write("\"");
    }
    // A file's word goes back as it came, one this program does not know too.
    if (hasValue_DTMAttribute() || !m_dtmWord.isEmpty()) {
        s.write(" DTMAttribute=\"");
        StringObject::streamOut(s, m_dtmWord.isEmpty() ? DtmAttribute::ToString(m_dtm) : m_dtmWord);
        s.write("\"");
    }
    s.write(">");
    WriteMapValues(m_points.map(), s);
    s.write("</CgPoints>");
}

void CgPointsQV::OnStartElement(const LXAttrList& attrs)
{
    QString v;
    if (xmlGetAttr(attrs, QStringLiteral("name"), v)) {
        setName(v);
    }
    if (xmlGetAttr(attrs, QStringLiteral("desc"), v)) {
        setDesc(v);
    }
    if (xmlGetAttr(attrs, QStringLiteral("code"), v)) {
        setCode(v);
    }
    if (xmlGetAttr(attrs, QStringLiteral("state"), v)) {
        const int state = EnumStateType::parseString(v);
        if (state >= 0) {
            setState(state);
        }
    }
    if (xmlGetAttr(attrs, QStringLiteral("DTMAttribute"), v)) {
        int dtm = 0;
        if (DtmAttribute::FromString(v, dtm)) {
            setDTMAttribute(dtm);
        } else {
            // The reader tells the user; the word stays for the writer.
            resetValue_DTMAttribute();
            m_dtmWord = v;
        }
    }
    if (xmlGetAttr(attrs, QStringLiteral("zoneNumber"), v)) {
        bool ok = false;
        const int zone = v.trimmed().toInt(&ok);
        if (ok && zone > 0) {
            setZoneNumber(zone);
        }
    }
    // The points read next are marked in the group's segment as each ends
    // (the reader draws them), not in a segment left open across the parse.
    if (isVisible() && !isDrawn() && !IsDatabaseGroup() && !getSegmentKey()) {
        CreateFileSegment();
    }
}

void CgPointsQV::OnEndElement(const QString&)
{
    if (!isLoadedCache()) {
        setCache();
    }
    if (isVisible() && !isDrawn()) {
        addFlags(FlagDrawn);
    }
}

int CgPointsQV::GetPointCount() const { return m_bound ? m_points.count() : getCount(); }

bool CgPointsQV::IsNameSafeForFiles(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

bool CgPointsQV::IsNameStorable(const QString& name)
{
    if (name.isEmpty() || name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' ')) {
        return false;
    }
    // What IsNameSafeForFiles refuses and a comma, in one pass: every point
    // of a bulk store comes by here.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F || u == u',') {
            return false;
        }
    }
    return name != QLatin1String(".") && name != QLatin1String("..");
}

QString CgPointsQV::GetTimeStamp()
{
    // The local time costs a reading of the time zone; a stamp has whole
    // seconds, so one reading serves every point stored within a second.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(now);
        text = QStringLiteral("%1T%2").arg(local.date().toString(QStringLiteral("yyyy'-'MM'-'dd")),
                                           local.time().toString(QStringLiteral("HH':'mm':'ss")));
        second = now;
    }
    return text;
}

int CgPointsQV::OpenDatabase(const QString& path)
{
    QString error;
    m_dbPath = path;
    m_bound = 1;
    setCache();
    m_db->DBClose();
    int status = -1;
    int result = m_db->DBOpen(path, status, error);
    if (result != 1 && status == 1) {
        m_db->DBClose();
        result = m_db->DBUpgrade(path);
        m_db->DBClose();
        if (result == 1) {
            result = m_db->DBOpen(path, status, error);
        } else {
            error = m_db->ErrorText();
        }
    } else if (result != 1 && status == 2) {
        // Only a missing file is made anew: a file that is there but cannot be
        // read may be the job's only copy of its points.
        result = m_db->DBCreate(path);
        if (result == 1) {
            m_db->DBClose();
            result = m_db->DBOpen(path, status, error);
        } else {
            error = m_db->ErrorText();
        }
    }
    m_dbOpen = result == 1 ? 1 : 0;
    if (!m_dbOpen) {
        report(27589, error.isEmpty() ? PointText(27590) : error);
    }
    return result;
}

bool CgPointsQV::JoinsSurface(const CgPoint* p)
{
    double e = 0, n = 0;
    if (!PointPlan(p, e, n) || !p->hasValue_Elevation() || p->getElevation() == NOVALUE)
        return false;
    const int dtm = p->GetDtmAttribute();
    if (dtm == 2)
        return false;
    const FeatureControl* f = p->getFeature();
    return !((dtm == 0 || dtm == 1) && f && f->GetExcludeFromSurface() == 1);
}

FeatureControl* CgPointsQV::FeatureOfCode(const QString& code)
{
    const CEdFcfDocBase* doc = designHost().featureDoc();
    if (!doc)
        return nullptr;
    FeatureControl* f = doc->FindFeatNotDefault(code);
    return f ? f : doc->GetDefaultFeature();
}

void CgPointsQV::ApplyFeatureCodes()
{
    for (Object* o : std::as_const(m_points.map())) {
        if (auto* p = dynamic_cast<CgPoint*>(o)) {
            p->setFeature(FeatureOfCode(p->getCode()));
            if (auto* job = dynamic_cast<JobPoint*>(p))
                job->DrawCoord();
        }
    }
}

int CgPointsQV::LoadFromDatabase()
{
    if (!m_bound || !m_dbOpen) {
        return 0;
    }
    // Counted without the name look-up, which the load makes on its way
    // when the table is new to it.
    const long count = m_db->RecordSlots() - m_db->DeletedSlots();
    if (count <= 0) {
        return 1;
    }
    CProgressWnd progress(nullptr, designText(27592), FALSE, FALSE);
    progress.SetRange(0, 100, 5);
    progress.SetText(designText(27591).arg(count));
    progress.PeekAndPump(FALSE);
    long read = 0;
    int lastPercent = 0;
    NameMap& map = m_points.map();
    // The table is read on a thread of its own while this one draws the
    // points read so far and files them by name (records come mostly in
    // the order they were stored, the order the map's insert expects).
    // A record without a name, or a later record of a name (or of one the
    // group holds already), stays in the file untouched but has no point.
    const bool indexing = m_db->BeginIndexFromLoad();
    PointRecordReader reader(*m_db, this);
    std::vector<PointRecordReader::Read> batch;
    while (reader.Next(batch)) {
        for (const auto& [p, record] : batch) {
            ++read;
            const int percent = int(double(read) / double(count) * 100.0);
            if (percent - lastPercent > 4) {
                designHost().checkLowMemory(1024, 1);
                progress.StepIt();
                progress.PeekAndPump(FALSE);
                lastPercent = percent;
            }
            const QString& name = p->getName();
            if (indexing) {
                m_db->IndexRecord(name, record);
            }
            const NameMap::const_iterator at = name.isEmpty() ? map.cend() : map.lowerBound(name);
            if (name.isEmpty() || (at != map.cend() && at.key() == name)) {
                delete p;
                continue;
            }
            if (!p->hasValue_Code() || p->getCode().isEmpty()) {
                p->setCode(p->getDesc());
            }
            p->setFeature(FeatureOfCode(p->getCode()));
            p->DrawCoord();
            map.insert(at, name, p);
        }
    }
    if (indexing) {
        m_db->EndIndexFromLoad();
    }
    progress.Hide();
    // The look-up indexes are built over the whole job when first needed.
    m_grid = Grid();
    m_lower.clear();
    m_indexStale = true;
    return 1;
}

void CgPointsQV::DeferIndex()
{
    if (!m_bound || m_indexStale) {
        return;
    }
    m_grid = Grid();
    m_lower.clear();
    m_indexStale = true;
}

bool CgPointsQV::useIndex() const
{
    if (!m_bound) {
        return false;
    }
    if (!m_indexStale) {
        return true;
    }
    m_indexStale = false;
    const NameMap& map = m_points.map();
    m_grid = Grid();
    m_lower.clear();
    m_lower.reserve(map.size());
    for (Object* o : map) {
        auto* p = static_cast<CgPoint*>(o);
        m_lower.insert(p->getName().toLower(), p);
        double e = 0, n = 0;
        if (cellPlan(p, e, n)) {
            m_grid.where.insert(p, 0);
        } else {
            m_grid.unplaced.insert(p);
        }
    }
    indexRebuild();
    return true;
}

int CgPointsQV::SetAutoFlush(int on)
{
    m_autoFlush = on ? 1 : 0;
    if (!m_autoFlush) {
        // A job of few points has its look-ups built again in no time: they
        // wait for their first use instead of growing point by point, which
        // a bulk store that never searches need not pay for at all.
        if (m_points.map().size() < kFewPoints) {
            DeferIndex();
        }
        return 1;
    }
    if (m_dbOpen && !m_db->DBFlush()) {
        // The points whose records did not reach the disk stay in memory and
        // get their records back when they are stored again.
        reportWriteFailure(QString());
        return 0;
    }
    return 1;
}

int CgPointsQV::AddOrUpdatePoint(JobPoint* point, int noNewRecords, int lookupMode)
{
    if (!m_bound || !m_dbOpen || !point) {
        return 0;
    }
    NameMap::const_iterator place;
    Object* found = Lookup(point->getName(), lookupMode, place);
    int result = 0;
    if (found) {
        auto* stored = static_cast<JobPoint*>(found);
        if (stored != point) {
            // The caller holds a copy of a stored point: the stored one takes
            // its values and keeps its own name.
            const QString keep = stored->getName();
            stored->Init(point->getPnt(), 1);
            stored->setName(keep);
            stored->setRole(point->getRoleValue());
            stored->SetDtmAttribute(point->GetDtmAttribute());
            stored->SetGeometry(point->GetGeometry());
            stored->SetStakeOrder(point->GetStakeOrder());
            point = stored;
        }
        // A point whose record was lost to a refused write gets a new one.
        result = m_db->RecFind(point->getName()) ? m_db->RecUpdate(point, m_autoFlush)
                                                 : m_db->RecAdd(point, m_autoFlush);
        if (result != 1) {
            reportWriteFailure(point->getName());
        }
        if (result == 1) {
            indexReposition(point);
        }
    } else if (!noNewRecords) {
        return AddNewPoint(point, place);
    }
    if (result == 1) {
        // a changed code draws the point in its new code's group
        point->setFeature(FeatureOfCode(point->getCode()));
        point->DrawCoord();
    }
    return result;
}

int CgPointsQV::AddNewPoint(JobPoint* point, NameMap::const_iterator place)
{
    if (!m_bound || !m_dbOpen || !point) {
        return 0;
    }
    if (!IsNameStorable(point->getName())) {
        return 0;
    }
    point->setTimeStamp(GetTimeStamp());
    point->setParent(this);
    const int result = m_db->RecAdd(point, m_autoFlush);
    if (result != 1) {
        reportWriteFailure(point->getName());
        return result;
    }
    m_points.map().insert(place, point->getName(), point);
    indexInsert(point);
    point->setFeature(FeatureOfCode(point->getCode()));
    point->DrawCoord();
    return 1;
}

int CgPointsQV::UpdatePoint(JobPoint* point)
{
    if (!m_bound || !m_dbOpen || !point) {
        return 0;
    }
    if (!m_db->RecFind(point->getName())) {
        return 0;
    }
    if (m_db->RecUpdate(point, m_autoFlush)) {
        indexReposition(point);
        return 1;
    }
    // The message names the point, so that the user knows which one was lost.
    reportWriteFailure(point->getName());
    m_db->RecFirst();
    return 0;
}

int CgPointsQV::UpdatePoints(const QList<JobPoint*>& points)
{
    if (!m_bound || !m_dbOpen) {
        return 0;
    }
    // The records are found in the points' order in memory, which for a
    // job read or stored in one go is the table's: a caller's order (a
    // path over the job) would reach the names and the look-up in none.
    std::vector<std::pair<const JobPoint*, qsizetype>> byPlace;
    byPlace.reserve(size_t(points.size()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i]) {
            byPlace.emplace_back(points[i], i);
        }
    }
    std::sort(byPlace.begin(), byPlace.end(), [](const auto& a, const auto& b) {
        return std::less<const JobPoint*>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    // Written in the table's order; the same record twice in the order given.
    std::vector<std::pair<long, qsizetype>> records;
    records.reserve(byPlace.size());
    for (const auto& [point, i] : byPlace) {
        long record = -1;
        if (m_db->RecFind(point->getName(), &record)) {
            records.emplace_back(record, i);
        }
    }
    std::sort(records.begin(), records.end());
    std::vector<char> written(size_t(points.size()), 0);
    // Each on the record its name gave: a write keeps every name on its
    // record. A failed one may have made the look-up again, and the names
    // are then looked up again.
    bool failed = false;
    for (const auto& [record, i] : records) {
        JobPoint* point = points[i];
        if (failed ? !m_db->RecFind(point->getName()) : !m_db->RecGoto(record)) {
            continue;
        }
        if (m_db->RecUpdate(point, m_autoFlush)) {
            written[size_t(i)] = 1;
        } else {
            failed = true;
            reportWriteFailure(point->getName());
            m_db->RecFirst();
        }
    }
    // Points that stay in their cells under names of their own in any case
    // (a new stake order, code or note) are entered again as they are: then
    // nothing changes, whatever their order, and the look-ups are left as
    // they are. Otherwise each is entered again in the order given.
    const int count = int(std::count(written.cbegin(), written.cend(), char(1)));
    std::vector<const CgPoint*> kept;
    kept.reserve(size_t(count));
    for (const auto& [point, i] : byPlace) {
        if (written[size_t(i)] && (kept.empty() || kept.back() != point)) {
            kept.push_back(point);
        }
    }
    const bool unchanged
        = std::all_of(kept.cbegin(), kept.cend(),
                      [this](const CgPoint* p) { return aloneUnderName(p, p->getName().toLower()); })
          && allKeepCells(kept);
    if (!unchanged) {
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (written[size_t(i)]) {
                indexReposition(points[i]);
            }
        }
    }
    return count;
}

int CgPointsQV::RenamePoint(JobPoint* point, const QString& newName)
{
    if (!m_bound || !m_dbOpen || !point || newName.isEmpty() || !IsNameSafeForFiles(newName)) {
        return 0;
    }
    if (!m_db->RecFind(point->getName())) {
        return 0;
    }
    const QString old = point->getName();
    indexRemove(point);
    point->setName(newName);
    if (m_db->RecUpdate(point, m_autoFlush) != 1) {
        point->setName(old);
        indexInsert(point);
        reportWriteFailure(old);
        return 0;
    }
    indexInsert(point);
    return 1;
}

void CgPointsQV::DeletePoint(CgPoint* point)
{
    if (!point) {
        return;
    }
    designHost().deletePointAttributes(point->getName());
    if (m_bound && m_dbOpen && m_db->RecFind(point->getName())) {
        if (m_db->RecDel()) {
            m_db->DBFlush();
        }
    }
    NameMap& map = m_points.map();
    auto it = map.find(point->getName());
    if (it != map.end() && it.value() == point) {
        map.erase(it);
    } else {
        // Keyed under another spelling: drop whichever key holds it.
        for (auto i = map.begin(); i != map.end(); ++i) {
            if (i.value() == point) {
                map.erase(i);
                break;
            }
        }
    }
    indexRemove(point);
    if (auto* job = dynamic_cast<JobPoint*>(point))
        EraseMark(*job);
    delete point;
}

CgPoint* CgPointsQV::FindPointByPnt(const Pnt& pnt) const
{
    return Lookup(pnt.GetIdTxt(), NameMapPointRule);
}

CgPoint* CgPointsQV::Lookup(const QString& name, int lookupMode, NameMap::const_iterator& place) const
{
    const NameMap& map = m_points.map();
    place = map.lowerBound(name);
    if (place != map.cend() && place.key() == name) {
        if (CgPoint* exact = dynamic_cast<CgPoint*>(place.value())) {
            return exact;
        }
    }
    return lookupOtherSpelling(name, lookupMode);
}

CgPoint* CgPointsQV::Lookup(const QString& name, int lookupMode) const
{
    const NameMap& map = m_points.map();
    if (CgPoint* exact = dynamic_cast<CgPoint*>(map.value(name, nullptr))) {
        return exact;
    }
    return lookupOtherSpelling(name, lookupMode);
}

bool CgPointsQV::MatchesOtherCase(int lookupMode) const
{
    if (lookupMode == NameMapExact) {
        return false;
    }
    const DesignHost& host = designHost();
    return lookupMode == NameMapExistsNoCase || (host.alphaNumericIds() && !host.alphaNumericCaseSensitive());
}

namespace {

// Whether a name has another spelling in other case: a name of ASCII digits
// and signs alone (a numbered point) has none, as no character folds to one
// of those but itself.
bool hasCase(const QString& name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            return true;
        }
    }
    return false;
}

} // namespace

CgPoint* CgPointsQV::lookupOtherSpelling(const QString& name, int lookupMode) const
{
    const NameMap& map = m_points.map();
    if (name.isEmpty() || !MatchesOtherCase(lookupMode) || !hasCase(name)) {
        return nullptr;
    }
    // Upper case first, then lower case, then any other spelling (the first
    // in name order).
    for (const QString& n : {name.toUpper(), name.toLower()}) {
        if (CgPoint* p = dynamic_cast<CgPoint*>(map.value(n, nullptr))) {
            return p;
        }
    }
    CgPoint* best = nullptr;
    if (useIndex()) {
        const QString key = name.toLower();
        for (auto it = m_lower.constFind(key); it != m_lower.constEnd() && it.key() == key; ++it) {
            if (!best || it.value()->getName() < best->getName()) {
                best = it.value();
            }
        }
        return best;
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            return dynamic_cast<CgPoint*>(it.value());
        }
    }
    return nullptr;
}

CgPoint* CgPointsQV::FindNearestPoint(double limit, const CgPoint* point, int distanceMode) const
{
    if (!point) {
        return nullptr;
    }
    double e = 0, n = 0;
    if (!PointPlan(point, e, n)) {
        return nullptr;
    }
    const double z = point->hasValue_Elevation() ? point->getElevation() : NOVALUE;
    const QString self = point->getName();
    return NearestWhere(n, e, z, distanceMode, limit, [&self](const CgPoint* c) { return c->getName() != self; });
}

CgPoint* CgPointsQV::FindNearestPointAt(double limit, double north, double east, double elevation,
                                        int distanceMode) const
{
    CgPoint probe;
    probe.setNorthing(north);
    probe.setEasting(east);
    probe.setElevation(elevation);
    return FindNearestPoint(limit, &probe, distanceMode);
}

int CgPointsQV::FindPointAtCoordinates(double east, double north, double elevation, Pnt& out) const
{
    const double tol = m_tolerance;
    // Differences of exactly the tolerance count; a hair of rounding is let
    // through so that 0.0001 apart reads as within 0.0001.
    const double slack = tol * (1.0 + 1e-9);
    auto within = [&](const CgPoint* p) {
        if (!p->hasValue_Elevation() || elevation == NOVALUE) {
            return false;
        }
        return std::fabs(p->getEasting() - east) <= slack && std::fabs(p->getNorthing() - north) <= slack
               && std::fabs(p->getElevation() - elevation) <= slack;
    };
    const CgPoint* hit = nullptr;
    if (useIndex()) {
        hit = NearestWhere(north, east, elevation, 0, slack * 1.5, within);
    } else {
        for (const Object* o : m_points.map()) {
            auto* p = dynamic_cast<const CgPoint*>(o);
            double e = 0, n = 0;
            if (p && PointPlan(p, e, n) && within(p)) {
                hit = p;
                break;
            }
        }
    }
    if (!hit) {
        return 0;
    }
    out.SetRef(reinterpret_cast<std::intptr_t>(hit));
    return 1;
}

CgPoint* CgPointsQV::FindPointByKey(std::intptr_t key) const
{
    if (key == 0) {
        return nullptr;
    }
    for (Object* o : m_points.map()) {
        // a job point keeps its marker apart from its segment
        const auto* job = dynamic_cast<const JobPoint*>(o);
        if (o->getSegmentKey() == key || (job && job->GetMarkerKey() == key)) {
            return dynamic_cast<CgPoint*>(o);
        }
    }
    return nullptr;
}

bool CgPointsQV::ContainsPoint(const CgPoint* p) const
{
    if (!p) {
        return false;
    }
    if (useIndex()) {
        return m_grid.where.contains(p) || m_grid.unplaced.contains(p);
    }
    for (const Object* o : m_points.map()) {
        if (o == p) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- grid of cells

void CgPointsQV::indexRebuild() const
{
    const QList<const CgPoint*> points = m_grid.where.keys();
    double minE = std::numeric_limits<double>::max(), maxE = -minE, minN = minE, maxN = -minE;
    for (const CgPoint* p : points) {
        minE = std::min(minE, p->getEasting());
        maxE = std::max(maxE, p->getEasting());
        minN = std::min(minN, p->getNorthing());
        maxN = std::max(maxN, p->getNorthing());
    }
    // About four points a cell over the area the points cover.
    double cell = 10.0;
    if (points.size() > 1) {
        const double w = std::max(maxE - minE, 1e-3);
        const double h = std::max(maxN - minN, 1e-3);
        cell = std::sqrt(w * h * 4.0 / double(points.size()));
    }
    // Cell numbers must stay within 32 bits, for a lone far point too.
    if (!points.isEmpty())
        cell = std::max(cell, std::max(std::fabs(minE), std::max(std::fabs(maxE), std::max(std::fabs(minN), std::fabs(maxN)))) / 1.0e9);
    Grid g;
    g.cell = std::max(cell, 1e-6);
    g.unplaced = std::move(m_grid.unplaced);
    g.rebuiltAt = std::max<qsizetype>(points.size(), 32);
    g.where.reserve(points.size());
    m_grid = std::move(g);
    for (const CgPoint* p : points) {
        gridInsert(const_cast<CgPoint*>(p));
    }
}

void CgPointsQV::indexInsert(CgPoint* p) const
{
    if (!m_bound || m_indexStale || !p) {
        return;
    }
    m_lower.insert(p->getName().toLower(), p);
    gridInsert(p);
}

void CgPointsQV::gridInsert(CgPoint* p) const
{
    double e = 0, n = 0;
    if (!cellPlan(p, e, n)) {
        m_grid.unplaced.insert(p);
        return;
    }
    if (m_grid.cell <= 0.0) {
        m_grid.cell = 10.0;
    }
    // A point far beyond the cells' reach: cells are chosen again, wide
    // enough for every point (a cell number must fit its 32 bits).
    if (!inCellReach(e, m_grid.cell) || !inCellReach(n, m_grid.cell)) {
        m_grid.where.insert(p, 0);
        indexRebuild();
        return;
    }
    const qint64 x = qint64(std::floor(e / m_grid.cell));
    const qint64 y = qint64(std::floor(n / m_grid.cell));
    const quint64 key = cellKey(x, y);
    m_grid.cells[key].append(p);
    m_grid.where.insert(p, key);
    if (m_grid.maxX < m_grid.minX) {
        m_grid.minX = m_grid.maxX = x;
        m_grid.minY = m_grid.maxY = y;
    } else {
        m_grid.minX = std::min(m_grid.minX, x);
        m_grid.maxX = std::max(m_grid.maxX, x);
        m_grid.minY = std::min(m_grid.minY, y);
        m_grid.maxY = std::max(m_grid.maxY, y);
    }
    // Too many points a cell, or cells far finer than the spread of the
    // points: choose the cell size again, at most each time the count doubles.
    const qsizetype count = m_grid.where.size();
    if (count >= 64 && count >= 2 * m_grid.rebuiltAt) {
        const double span = double(m_grid.maxX - m_grid.minX + 1) * double(m_grid.maxY - m_grid.minY + 1);
        if (count > 16 * m_grid.cells.size() || span > 64.0 * double(count)) {
            indexRebuild();
        }
    }
}

void CgPointsQV::indexRemove(CgPoint* p) const
{
    if (!m_bound || m_indexStale || !p) {
        return;
    }
    m_lower.remove(p->getName().toLower(), p);
    m_grid.unplaced.remove(p);
    auto it = m_grid.where.find(p);
    if (it == m_grid.where.end()) {
        return;
    }
    auto c = m_grid.cells.find(it.value());
    if (c != m_grid.cells.end()) {
        c->removeOne(p);
        if (c->isEmpty()) {
            m_grid.cells.erase(c);
        }
    }
    m_grid.where.erase(it);
}

bool CgPointsQV::keepsCell(const CgPoint* p) const
{
    if (!m_bound || m_indexStale || !p || m_grid.cell <= 0.0) {
        return false;
    }
    const auto it = m_grid.where.constFind(p);
    return it != m_grid.where.constEnd() && inCell(p, it.value());
}

bool CgPointsQV::inCell(const CgPoint* p, quint64 where) const
{
    double e = 0, n = 0;
    return where != 0 && cellPlan(p, e, n) && inCellReach(e, m_grid.cell) && inCellReach(n, m_grid.cell)
           && where == cellKey(qint64(std::floor(e / m_grid.cell)), qint64(std::floor(n / m_grid.cell)));
}

namespace {

// Whether check holds for each of the points (in their order in memory),
// given where the point's entries of the table begin once the table is in
// that order too, and where the table ends.
template <class Value, class Check>
bool eachByPoint(std::vector<std::pair<const CgPoint*, Value>>& table, const std::vector<const CgPoint*>& points,
                 Check check)
{
    std::sort(table.begin(), table.end(),
              [](const auto& a, const auto& b) { return std::less<const CgPoint*>()(a.first, b.first); });
    auto at = table.cbegin();
    for (const CgPoint* p : points) {
        while (at != table.cend() && std::less<const CgPoint*>()(at->first, p)) {
            ++at;
        }
        if (!check(p, at, table.cend())) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CgPointsQV::allKeepCells(const std::vector<const CgPoint*>& points) const
{
    if (!m_bound || m_indexStale || m_grid.cell <= 0.0) {
        return false;
    }
    // Many points against the cells' table: both read in their order in
    // memory, rather than a look-up each into a table far larger than the
    // caches. The points are in that order already.
    if (points.size() * 4 < size_t(m_grid.where.size())) {
        return std::all_of(points.cbegin(), points.cend(), [this](const CgPoint* p) { return keepsCell(p); });
    }
    std::vector<std::pair<const CgPoint*, quint64>> where;
    where.reserve(size_t(m_grid.where.size()));
    for (auto it = m_grid.where.constBegin(); it != m_grid.where.constEnd(); ++it) {
        where.emplace_back(it.key(), it.value());
    }
    return eachByPoint(where, points, [this](const CgPoint* p, auto at, auto end) {
        return at != end && at->first == p && inCell(p, at->second);
    });
}

bool CgPointsQV::aloneUnderName(const CgPoint* p, const QString& lower) const
{
    // One look-up: the range of the name's values is its chain alone.
    auto [first, last] = std::as_const(m_lower).equal_range(lower);
    return first != last && first.value() == p && ++first == last;
}

void CgPointsQV::indexReposition(CgPoint* p) const
{
    // A point that stays in its cell (a new stake order, code or note) keeps
    // its place there: only its name is entered again.
    if (keepsCell(p)) {
        // Entered again, a name moves before the others that differ from
        // it only in case; alone under its key it stays as it is.
        const QString lower = p->getName().toLower();
        if (!aloneUnderName(p, lower)) {
            m_lower.remove(lower, p);
            m_lower.insert(lower, p);
        }
        return;
    }
    indexRemove(p);
    indexInsert(p);
}

CgPoint* CgPointsQV::NearestWhere(double north, double east, double elevation, int distanceMode, double limit,
                                  const std::function<bool(const CgPoint*)>& accept) const
{
    CgPoint probe;
    probe.setNorthing(north);
    probe.setEasting(east);
    if (elevation != NOVALUE) {
        probe.setElevation(elevation);
    }
    const CgPoint* best = nullptr;
    double bestD = 0.0;
    auto consider = [&](const CgPoint* p) {
        if (accept && !accept(p)) {
            return;
        }
        const double d = JobPoint::Distance(&probe, p, distanceMode);
        if (d >= 0.0 && better(d, p, bestD, best)) {
            best = p;
            bestD = d;
        }
    };
    // A place no cell holds is searched point by point.
    if (!useIndex() || !inCellReach(east, m_grid.cell) || !inCellReach(north, m_grid.cell)) {
        for (const Object* o : m_points.map()) {
            if (auto* p = dynamic_cast<const CgPoint*>(o)) {
                consider(p);
            }
        }
    } else if (!m_grid.cells.isEmpty()) {
        const double cell = m_grid.cell;
        const qint64 cx = qint64(std::floor(east / cell));
        const qint64 cy = qint64(std::floor(north / cell));
        const qint64 reach = std::max({std::abs(cx - m_grid.minX), std::abs(cx - m_grid.maxX),
                                       std::abs(cy - m_grid.minY), std::abs(cy - m_grid.maxY)});
        auto visit = [&](qint64 x, qint64 y) {
            auto it = m_grid.cells.constFind(cellKey(x, y));
            if (it != m_grid.cells.constEnd()) {
                for (const CgPoint* p : *it) {
                    consider(p);
                }
            }
        };
        const qsizetype occupied = m_grid.cells.size();
        qint64 r = 0;
        for (; r <= reach; ++r) {
            // Every point beyond ring r lies at least r cells away in plan,
            // and no distance mode makes a point nearer than in plan.
            if (best && bestD < (r - 1) * cell) {
                break;
            }
            if (limit >= 0.0 && (r - 1) * cell > limit) {
                break;
            }
            if ((2 * r + 1) * (2 * r + 1) > 4 * occupied + 64) {
                // Far from the points: walk the occupied cells instead.
                for (auto it = m_grid.cells.constBegin(); it != m_grid.cells.constEnd(); ++it) {
                    const qint64 x = qint64(qint32(it.key() >> 32));
                    const qint64 y = qint64(qint32(it.key() & 0xFFFFFFFFu));
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) < r) {
                        continue; // seen in an earlier ring
                    }
                    const double dx = std::max(0.0, std::max(x * cell - east, east - (x + 1) * cell));
                    const double dy = std::max(0.0, std::max(y * cell - north, north - (y + 1) * cell));
                    if (best && std::hypot(dx, dy) > bestD) {
                        continue;
                    }
                    for (const CgPoint* p : *it) {
                        consider(p);
                    }
                }
                break;
            }
            if (r == 0) {
                visit(cx, cy);
                continue;
            }
            for (qint64 x = cx - r; x <= cx + r; ++x) {
                visit(x, cy - r);
                visit(x, cy + r);
            }
            for (qint64 y = cy - r + 1; y <= cy + r - 1; ++y) {
                visit(cx - r, y);
                visit(cx + r, y);
            }
        }
    }
    if (!best || (limit >= 0.0 && bestD > limit)) {
        return nullptr;
    }
    return const_cast<CgPoint*>(best);
}
