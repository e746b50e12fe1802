#include "exchange/ascii/AsciiOutEngine.h"

#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "exchange/ascii/ExportXyzCst.h"
#include "exchange/ascii/RawRecord.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "measure/averaging/CoordAverager.h"
#include "tools/AtomicFile.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/PntRange.h"
#include "ui/settings/AsciiOutFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QLatin1String kCst("CST");

QChar delimiterOf(const CAsciiOutSpec* spec) { return spec->GetDelimType() == 1 ? QLatin1Char(' ') : QLatin1Char(','); }

bool needsQuotes(const QString& field, QChar delimiter)
{
    for (QChar c : field)
        if (c == delimiter || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

// Order of the measurement kinds for sort 1002; points only in the
// database (no kind) come last.
int kindRank(const QString& kind)
{
    static const int ids[] = {16044, 16045, 16046, 16047, 16048, 16049};
    for (int i = 0; i < 6; ++i)
        if (kind == CLoadStr(ids[i]))
            return i;
    return kind.isEmpty() ? 7 : 6;
}

// Records by exact name in list order, the first not removed as FindRecord
// would find it once the removed ones were gone.
class RecordsByName
{
public:
    void add(CRawRecord* r) { m_named[r->m_name].push_back(r); }
    CRawRecord* first(const QString& name) const
    {
        const auto it = m_named.constFind(name);
        if (it == m_named.constEnd())
            return nullptr;
        for (CRawRecord* r : it.value())
            if (!m_removed.contains(r))
                return r;
        return nullptr;
    }
    void remove(CRawRecord* r) { m_removed.insert(r); }
    bool anyRemoved() const { return !m_removed.isEmpty(); }
    const QSet<CRawRecord*>& removed() const { return m_removed; }

private:
    QHash<QString, std::vector<CRawRecord*>> m_named;
    QSet<CRawRecord*> m_removed;
};

// The value of a point name of plain digits (no leading zero, at most 18 of
// them): for two such names the order of CPntNames::CompareNames is that of
// their values, and comparing those spares the sort parsing both names at
// every step.
bool plainValue(const QString& name, quint64* value)
{
    const qsizetype n = name.size();
    if (n == 0 || n > 18 || (n > 1 && name[0] == QLatin1Char('0')))
        return false;
    quint64 v = 0;
    for (QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + quint64(c.unicode() - '0');
    }
    *value = v;
    return true;
}

// The positions of the records in the format's order, stable. The keys are
// small and hold no text, so the sort moves little; only names that are not
// plain numbers are compared as text.
std::vector<int> sortedOrder(const std::vector<CRawRecord*>& records, const CAsciiOutSpec* spec, int sort)
{
    struct Key
    {
        quint64 value = 0;
        int rank = 0;
        int index = 0;
        bool plain = false;
    };
    std::vector<QString> names(records.size());
    std::vector<Key> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        names[i] = records[i]->GetAverageTag(spec);
        Key& k = keys[i];
        k.index = int(i);
        k.rank = sort == CAsciiOutFormat::SortMeasureType ? kindRank(records[i]->m_kind) : 0;
        k.plain = plainValue(names[i], &k.value);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.plain && b.plain)
            return a.value < b.value;
        return CPntNames::CompareNames(names[size_t(a.index)], names[size_t(b.index)]) < 0;
    });
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

// The position of each name's record among those read so far, by the
// records' own names: a look-up copies no name, and the table goes in one
// free. An entry always names a record that still holds its name; the
// reader takes an entry out before a record's name changes under it.
class RecordPositions
{
public:
    RecordPositions(const std::vector<CRawRecord*>& records, size_t expected)
        : m_records(records), m_seed(QHashSeed::globalSeed())
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
    }

    size_t hashOf(QStringView name) const { return qHash(name, m_seed); }

    // The slot of the name's entry, or the free one where it would go.
    size_t find(QStringView name, size_t hash) const
    {
        const quint32 tag = tagOf(hash);
        size_t i = hash & m_mask;
        for (; m_slots[i].position >= 0; i = (i + 1) & m_mask)
            if (m_slots[i].tag == tag && m_records[size_t(m_slots[i].position)]->m_name == name)
                return i;
        return i;
    }
    int positionAt(size_t slot) const { return m_slots[slot].position; }
    // Fills a free slot found for the hash, or points an entry elsewhere.
    void set(size_t slot, size_t hash, int position)
    {
        if (m_slots[slot].position < 0)
            grow(slot, hash);
        m_slots[slot] = {tagOf(hash), position};
    }
    // Takes out the entry of a record whose name (of that hash) is about to
    // go, when there is one.
    void erase(size_t hash, int position)
    {
        const quint32 tag = tagOf(hash);
        size_t i = hash & m_mask;
        for (; m_slots[i].position >= 0; i = (i + 1) & m_mask)
            if (m_slots[i].position == position && m_slots[i].tag == tag)
                break;
        if (m_slots[i].position < 0)
            return;
        // Entries behind the gap that would no longer be found move into it.
        size_t gap = i;
        for (size_t j = (gap + 1) & m_mask; m_slots[j].position >= 0; j = (j + 1) & m_mask) {
            const size_t home = homeOf(m_slots[j]);
            if (((j - home) & m_mask) >= ((j - gap) & m_mask)) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        m_slots[gap] = Slot();
        --m_count;
    }

private:
    struct Slot
    {
        quint32 tag = 0;
        int position = -1; // -1: free
    };
    static quint32 tagOf(size_t hash) { return quint32(hash >> 32) ^ quint32(hash); }
    size_t homeOf(const Slot& s) const
    {
        return hashOf(m_records[size_t(s.position)]->m_name) & m_mask;
    }
    // Room for one more before the free slot is filled; the table is sized
    // for every line, so it grows only past that.
    void grow(size_t& slot, size_t hash)
    {
        ++m_count;
        if (m_count * 2 <= m_slots.size())
            return;
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.position < 0)
                continue;
            size_t i = homeOf(s);
            while (m_slots[i].position >= 0)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
        slot = hash & m_mask;
        while (m_slots[slot].position >= 0)
            slot = (slot + 1) & m_mask;
    }

    const std::vector<CRawRecord*>& m_records;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    size_t m_seed = 0;
};

bool cancelled(CProgressWnd* progress)
{
    if (!progress)
        return false;
    progress->StepIt();
    progress->PeekAndPump();
    return progress->Cancelled();
}

void showText(CProgressWnd* progress, int id)
{
    if (progress)
        progress->SetText(CLoadStr(id));
}


} // namespace

// The job's points by exact name, as CSvPnts::FindPoint finds them. An export
// asks for every point while merging and again while writing; the name map's
// ordered lookups made those the larger part of its time.
class CAsciiOutEngine::PointIndex
{
public:
    explicit PointIndex(CSvPnts* points)
    {
        CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
        if (!group)
            return;
        const NameMap& map = group->GetNameMap().map();
        size_t capacity = 16;
        while (capacity < size_t(map.size()) * 2)
            capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
        // In the order the points came, in which they lie in memory: walked
        // in name order, a large job's every entry was a cache miss. Names
        // are unique, so the order leaves every look-up's answer the same.
        map.forEachInInsertOrder([this](const QString& name, Object* value) {
            if (auto* p = dynamic_cast<CgPoint*>(value))
                insert(name, p);
        });
    }

    // A hint that find of this name comes soon (see CRawRecordCollection::Prefetch).
    void prefetch(const QString& name) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[qHash(QStringView(name)) & m_mask]);
    }

    CgPoint* find(const QString& name) const
    {
        if (name.isEmpty() || m_slots.empty())
            return nullptr;
        const size_t hash = qHash(QStringView(name));
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (!s.point)
                return nullptr;
            if (s.hash == hash && QStringView(s.name, s.size) == name)
                return s.point;
        }
    }

private:
    // Open addressing over the name map's own keys, which outlive the
    // export: a look-up reads one slot and the name, where a QHash of
    // copied names read its span, its entry and the name, and made and
    // dropped a reference to every name besides.
    struct Slot
    {
        size_t hash = 0;
        const QChar* name = nullptr;
        qsizetype size = 0;
        CgPoint* point = nullptr;
    };

    void insert(const QString& name, CgPoint* point)
    {
        const size_t hash = qHash(QStringView(name));
        size_t i = hash & m_mask;
        while (m_slots[i].point)
            i = (i + 1) & m_mask;
        m_slots[i] = {hash, name.constData(), name.size(), point};
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

CAsciiOutEngine::CAsciiOutEngine(CCoordAv_CollectionManager* manager) : m_manager(manager) {}

CCoordAv_CollectionManager* CAsciiOutEngine::Manager() const
{
    return m_manager ? m_manager : CCoordAv_CollectionManager::Current();
}

QString CAsciiOutEngine::QuoteField(const QString& field, QChar delimiter)
{
    if (!needsQuotes(field, delimiter))
        return field;
    QString out = field;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray CAsciiOutEngine::EncodeOutput(const QString& text, int encodingSetting)
{
    if (encodingSetting == 3) {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.reserve(2 + text.size() * 2);
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
    if (encodingSetting == 1 || encodingSetting == 2)
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    return text.toUtf8();
}

QString CAsciiOutEngine::GetFieldLabel(int code)
{
    if (code >= 2 && code <= 4) {
        CQVBaseApp* app = QVGetBaseApp();
        CSurveyUtilityBase* u = app ? app->UtilBase() : nullptr;
        return u ? u->GetCoordLabel(code - 2, 1, 0, -1) : QString();
    }
    if (code >= 7 && code <= 9)
        return CLoadStr(16006 + code - 7);
    if (code >= 10 && code <= 12)
        return CLoadStr(16035 + code - 10);
    if (code >= 13 && code <= 37)
        return CLoadStr(16009 + code - 13);
    switch (code) {
    case 1: return CLoadStr(16001);
    case 5: return CLoadStr(16005);
    case 6: return CLoadStr(27559);
    case 38: return CLoadStr(16034);
    case 59: return CLoadStr(15306);
    case 60: return CLoadStr(16296);
    default: return QString();
    }
}

bool CAsciiOutEngine::IsRecordInRange(const QString& range, const QString& key, CSvPnts* points)
{
    if (key.isEmpty() || !points)
        return false;
    const CgPoint* p = points->FindPoint(key);
    if (!p || p->getName().isEmpty())
        return false;
    return CPntNames::IsInRange(key, range);
}

bool CAsciiOutEngine::InRange(const CPntRange& range, const QString& key, CSvPnts* points)
{
    // The same test as IsRecordInRange, with the range text read once.
    if (key.isEmpty() || !points)
        return false;
    const CgPoint* p = points->FindPoint(key);
    return p && !p->getName().isEmpty() && range.Contains(key);
}

// ---------------------------------------------------------------- reading

bool CAsciiOutEngine::ReadLines(const QString& rawPath, QString* text, QStringList* records,
                                std::vector<QStringView>* lines) const
{
    if (rawPath.isEmpty() || !QFileInfo(rawPath).isFile())
        return false;
    if (rawPath.endsWith(QLatin1String(".rae"), Qt::CaseInsensitive)) {
        CTDSRaw reader;
        reader.SetEnciphered(1);
        if (!m_cipherKey.isEmpty())
            reader.SetCipherKey(m_cipherKey);
        if (!reader.OpenForJob(rawPath, 1) || !reader.Open(1))
            return false;
        reader.RewindRecords();
        QString line;
        while (reader.ReadRecord(line))
            records->append(line);
        reader.Close();
        lines->reserve(size_t(records->size()));
        for (const QString& l : std::as_const(*records))
            lines->push_back(l);
        return true;
    }
    QFile file(rawPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    switch (CProjectFiles::CheckBOM(rawPath)) {
    case 2: *text = QString::fromUtf8(bytes.mid(3)); break;
    case 3: {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        *text = decoder(bytes.mid(2));
        break;
    }
    default: *text = QString::fromLatin1(bytes); break;
    }
    // Views rather than a string per line: a large job's lines were as many
    // allocations, made and given back again.
    const QStringView all(*text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), from);
        QStringView l = all.mid(from, (end < 0 ? all.size() : end) - from);
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        lines->push_back(l.left(MaxLineChars));
        if (end < 0)
            break;
        from = end + 1;
    }
    return true;
}

int CAsciiOutEngine::ReadRawFile(const QString& rawPath, const CAsciiOutSpec* spec, CRawRecordCollection* list,
                                 QString* error)
{
    if (!list)
        return 0;
    QString text;
    QStringList enciphered;
    std::vector<QStringView> lines;
    if (!ReadLines(rawPath, &text, &enciphered, &lines)) {
        if (error)
            *error = CLoadStr(TextNoRawFile).arg(CProjectFiles::GetFileNameFromPath(rawPath));
        return 0;
    }
    Q_UNUSED(spec);
    // Records are kept here with holes for removed ones and handed to the
    // list at the end, so that replacing a point's record stays cheap.
    std::vector<CRawRecord*> records;
    RecordPositions byName(records, lines.size());
    auto current = std::make_unique<CRawRecord>();
    CRawRecord* previous = nullptr;
    for (const QStringView line : lines) {
        if (line.isEmpty())
            continue;
        if (previous) {
            const QString previousName = previous->m_name;
            current->ParseLine(line, previous);
            if (previous->m_name != previousName) {
                // An averaging line took the name of the record before it,
                // which is the last one kept.
                byName.erase(byName.hashOf(previousName), int(records.size()) - 1);
            }
        } else {
            current->ParseLine(line, previous);
        }
        if (!current->IsPointRecord())
            continue;
        const QString key = current->GetAverageTag(nullptr);
        const size_t hash = byName.hashOf(key);
        const size_t slot = byName.find(key, hash);
        const int known = byName.positionAt(slot);
        const bool exists = known >= 0;
        auto next = std::make_unique<CRawRecord>();
        // The following record carries on from the lines just read, also
        // when this record is dropped: its antenna and date are the latest.
        next->CopyCarriedFields(current.get());
        if (exists && line.startsWith(QLatin1String("SP"))) {
            current = std::move(next);
            continue;
        }
        if (exists && !key.isEmpty()) {
            // The later record replaces the earlier one, at the end.
            delete records[size_t(known)];
            records[size_t(known)] = nullptr;
        }
        previous = current.release();
        records.push_back(previous);
        if (!exists || !key.isEmpty())
            byName.set(slot, hash, int(records.size()) - 1);
        current = std::move(next);
    }
    list->Reserve(int(records.size() - std::count(records.begin(), records.end(), nullptr)));
    for (CRawRecord* r : records)
        if (r)
            list->Add(r);
    return 1;
}

// ---------------------------------------------------------------- merging

int CAsciiOutEngine::MergeJobPoints(CRawRecordCollection* list, CSvPnts* points, const CAsciiOutSpec* spec)
{
    if (!list || !points || !spec)
        return 0;
    return MergeJobPoints(list, points, spec, PointIndex(points));
}

int CAsciiOutEngine::MergeJobPoints(CRawRecordCollection* list, CSvPnts* points, const CAsciiOutSpec* spec,
                                    const PointIndex& byName)
{
    if (!list || !points || !spec)
        return 0;
    CgPointsQV* group = points->GetPointGroup();
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    if (!db)
        return 1;
    CCoordAv_CollectionManager* manager = Manager();
    const bool anyAveraged = manager && manager->GetCount() > 0;
    // Measurements by the averaged point they belong to (code 54).
    QMultiHash<QString, CRawRecord*> byLink;
    // With averaged points, records are removed: they are set aside here and
    // leave the list together at the end, since taking them out one by one
    // moved and re-indexed every record behind each (quadratic in the job).
    RecordsByName records;
    if (anyAveraged) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (CRawRecord* r = list->GetAt(i)) {
                records.add(r);
                if (!r->m_avgName.isEmpty())
                    byLink.insert(r->m_avgName, r);
            }
    }
    auto findRecord = [&](const QString& name) { return anyAveraged ? records.first(name) : list->FindRecord(name); };
    auto removeRecord = [&](CRawRecord* r) {
        if (!r->m_avgName.isEmpty())
            byLink.remove(r->m_avgName, r);
        records.remove(r);
    };

    // The names first, so that the look-ups of the names a few ahead are
    // under way while one is merged: in a large job each is a cache miss in
    // both tables, and waiting for them one by one grew the time per point.
    std::vector<QString> dbNames;
    dbNames.reserve(size_t(list->GetCount()));
    for (int more = db->RecFirst(); more; more = db->RecNext())
        dbNames.push_back(db->RecName());
    constexpr size_t kAhead = 12;
    for (size_t at = 0; at < dbNames.size(); ++at) {
        if (at + kAhead < dbNames.size()) {
            byName.prefetch(dbNames[at + kAhead]);
            if (!anyAveraged)
                list->Prefetch(dbNames[at + kAhead]);
        }
        CgPoint* point = byName.find(dbNames[at]);
        if (!point)
            continue;
        const QString name = point->getName();
        CCoordAverager* averager = nullptr;
        const bool averaged = anyAveraged && manager->FindByPoint(point, &averager);
        if (averaged && spec->GetIncludeAvgMeas() == 1) {
            while (CRawRecord* r = findRecord(name))
                removeRecord(r);
            const double n = point->hasValue_Northing() ? point->getNorthing() : CRawRecord::NoValue;
            const double e = point->hasValue_Easting() ? point->getEasting() : CRawRecord::NoValue;
            const double z = point->hasValue_Elevation() ? point->getElevation() : CRawRecord::NoValue;
            for (CRawRecord* r : byLink.values(name))
                r->SetAveragedCoords(e, n, z);
            continue;
        }
        if (averaged) {
            for (CRawRecord* r : byLink.values(name))
                removeRecord(r);
        }
        if (CRawRecord* r = findRecord(name)) {
            r->UpdateFromPoint(point);
            continue;
        }
        auto fresh = std::make_unique<CRawRecord>();
        if (fresh->UpdateFromPoint(point)) {
            fresh->SetPointRecord(1);
            if (anyAveraged)
                records.add(fresh.get());
            list->Add(fresh.release());
        }
    }
    if (records.anyRemoved())
        list->RemoveRecords(records.removed());
    return 1;
}

// ---------------------------------------------------------------- writing

int CAsciiOutEngine::WriteHeader(QString* file, const CAsciiOutSpec* spec)
{
    if (!file || !spec || (spec->GetDelimType() != 0 && spec->GetDelimType() != 1))
        return 0;
    const CAsciiOutFormatCollection* formats = spec->GetFormatList();
    const CAsciiOutFormat* format = formats ? formats->FindFormat(spec->GetOutputFormat()) : nullptr;
    if (!format)
        return 0;
    const QChar delimiter = delimiterOf(spec);
    QString line;
    const QList<int>& codes = format->GetFields();
    for (int i = 0; i < codes.size(); ++i) {
        QString label = GetFieldLabel(codes.at(i));
        if (spec->GetDelimType() == 1)
            label.remove(QLatin1Char(' '));
        if (i > 0)
            line += delimiter;
        line += QuoteField(label, delimiter);
    }
    if (spec->GetIncludeAvgMeas() == 1) {
        bool first = codes.isEmpty();
        for (const char* label : {"Northing (Final Averaged)", "Easting (Final Averaged)", "Elevation (Final Averaged)"}) {
            if (!first)
                line += delimiter;
            first = false;
            line += QuoteField(QLatin1String(label), delimiter);
        }
    }
    *file += line;
    *file += QLatin1Char('\n');
    return 1;
}

int CAsciiOutEngine::WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec,
                                  CSvPnts* points, int* count)
{
    return WriteRecords(file, list, spec, points, PointIndex(points), count);
}

namespace {

// Where the lines go: the text as it is, or its UTF-8 bytes.
struct TextLines
{
    static void add(QString* into, QString& line)
    {
        *into += line;
        *into += QLatin1Char('\n');
    }
    static void take(QString* into, const QString& made, qsizetype from, qsizetype to)
    {
        into->append(QStringView(made).mid(from, to - from));
    }
};

struct Utf8Lines
{
    // As QString::toUtf8 makes them; a line ends in its line feed, so no
    // pair of surrogates is cut between two calls.
    static void add(QByteArray* into, QString& line)
    {
        line += QLatin1Char('\n');
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype at = into->size();
        into->resize(at + encoder.requiredSpace(line.size()));
        char* end = encoder.appendToBuffer(into->data() + at, line);
        into->resize(end - into->constData());
    }
    static void take(QByteArray* into, const QByteArray& made, qsizetype from, qsizetype to)
    {
        into->append(made.constData() + from, to - from);
    }
};

template <class Text> struct LinesOf;
template <> struct LinesOf<QString> { using Type = TextLines; };
template <> struct LinesOf<QByteArray> { using Type = Utf8Lines; };

} // namespace

int CAsciiOutEngine::WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec,
                                  CSvPnts* points, const PointIndex& byName, int* count)
{
    return WriteRecordsTo(file, list, spec, points, byName, count);
}

int CAsciiOutEngine::WriteRecords(QByteArray* file, CRawRecordCollection* list, const CAsciiOutSpec* spec,
                                  CSvPnts* points, const PointIndex& byName, int* count)
{
    return WriteRecordsTo(file, list, spec, points, byName, count);
}

template <class Text>
int CAsciiOutEngine::WriteRecordsTo(Text* file, CRawRecordCollection* list, const CAsciiOutSpec* spec,
                                    CSvPnts* points, const PointIndex& byName, int* count)
{
    if (count)
        *count = 0;
    if (!file || !list || !spec)
        return 0;
    const QString rangeText = spec->GetPointRange();
    const bool rangeOn = rangeText.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0;
    const CPntRange range(rangeText);
    std::vector<CRawRecord*> taken;
    taken.reserve(size_t(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i) {
        if (i + 12 < list->GetCount())
            if (const CRawRecord* ahead = list->GetAt(i + 12))
                byName.prefetch(ahead->m_name); // as in MergeJobPoints
        CRawRecord* r = list->GetAt(i);
        if (!r || !r->IsPointRecord())
            continue;
        const QString key = r->GetAverageTag(nullptr);
        if (rangeOn && !InRange(range, key, points))
            continue;
        if (!key.isEmpty() && (!points || !byName.find(key)))
            continue;
        taken.push_back(r);
    }

    const CAsciiOutFormatCollection* formats = spec->GetFormatList();
    const CAsciiOutFormat* format = formats ? formats->FindFormat(spec->GetOutputFormat()) : nullptr;
    const int sort = format ? format->GetSortDefine() : CAsciiOutFormat::SortDefault;
    int written = 0;
    QString line;
    using Lines = typename LinesOf<Text>::Type;
    auto append = [&](CRawRecord* r, Text* into) {
        if (!FormatQuotedLine(*r, spec, format, &line))
            return;
        Lines::add(into, line);
        ++written;
    };
    if (sort == CAsciiOutFormat::SortDefault) {
        for (CRawRecord* r : taken)
            append(r, file);
    } else {
        // Lines are made in list order, in which the records and their texts
        // lie in memory, and laid out in the sorted order after: made in
        // sorted order, every record was a cache miss of its own and the
        // time per point grew with the job.
        Text made;
        std::vector<qsizetype> ends(taken.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            append(taken[i], &made);
            ends[i] = made.size();
        }
        file->reserve(file->size() + made.size());
        for (const int i : sortedOrder(taken, spec, sort)) {
            const qsizetype from = i > 0 ? ends[size_t(i) - 1] : 0;
            Lines::take(file, made, from, ends[size_t(i)]);
        }
    }
    if (count)
        *count = written;
    return 1;
}

bool FormatQuotedLine(CRawRecord& record, const CAsciiOutSpec* spec, QString* out)
{
    const CAsciiOutFormatCollection* formats = spec ? spec->GetFormatList() : nullptr;
    return FormatQuotedLine(record, spec, formats ? formats->FindFormat(spec->GetOutputFormat()) : nullptr, out);
}

bool FormatQuotedLine(CRawRecord& record, const CAsciiOutSpec* spec, const CAsciiOutFormat* format, QString* out)
{
    if (!record.FormatLine(spec, format, out))
        return false;
    const QChar delimiter = delimiterOf(spec);
    const QList<int>& codes = format->GetFields();
    const bool withAveraged = spec->GetIncludeAvgMeas() == 1;
    const bool averaged = withAveraged && record.GetAverageTag(spec) != record.m_name;
    // Without a field that holds the delimiter the line has exactly one
    // delimiter fewer than columns; quotes and line breaks show themselves.
    qsizetype delimiters = 0;
    bool marks = false;
    for (const QChar c : std::as_const(*out)) {
        delimiters += c == delimiter;
        marks = marks || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    if (!averaged && !marks && delimiters == std::max<qsizetype>(0, codes.size() - 1)) {
        // The header names three averaged columns: every line has them.
        if (withAveraged)
            *out += QString(codes.isEmpty() ? 2 : 3, delimiter);
        return true;
    }

    // Column by column: each code alone in a format of the same name and
    // time style, so that every column is what the full line would hold.
    CAsciiOutFormatCollection single(nullptr);
    CAsciiOutSpec one(*spec);
    one.SetIncludeAvgMeas(0);
    one.SetFormatList(&single);
    QString line, column;
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes.at(i);
        if (code == 1) {
            column = record.GetAverageTag(spec);
        } else {
            single.RemoveAll();
            auto* f = new CAsciiOutFormat;
            const QList<int> alone{code};
            f->Set(format->GetName(), &alone, 0, format->GetSortDefine(), format->GetGnssTimeDefine());
            single.Add(f);
            if (!record.FormatLine(&one, &column))
                column.clear();
        }
        if (i > 0)
            line += delimiter;
        line += CAsciiOutEngine::QuoteField(column, delimiter);
    }
    if (withAveraged) {
        if (!codes.isEmpty())
            line += delimiter;
        if (averaged)
            line += record.FormatField(56, spec) + delimiter + record.FormatField(57, spec) + delimiter +
                    record.FormatField(58, spec);
        else
            line += QString(2, delimiter);
    }
    *out = line;
    return true;
}

// ---------------------------------------------------------------- export

int CAsciiOutEngine::Export(const QString& outputPath, const QString& rawPath, const CAsciiOutSpec* spec,
                            CSvPnts* points, QString* summary, QString* error, CProgressWnd* progress)
{
    if (!spec || !spec->GetFormatList() || !points)
        return 0;
    const CAsciiOutFormat* format = spec->GetFormatList()->FindFormat(spec->GetOutputFormat());
    if (!format)
        return 0;
    if (error)
        error->clear();
    int count = 0;
    auto finish = [&](int result) {
        if (summary)
            *summary = CLoadStr(TextSummary).arg(count);
        return result;
    };

    showText(progress, TextReading);
    CRawRecordCollection records;
    if (!ReadRawFile(rawPath, spec, &records, error))
        return finish(0);
    if (cancelled(progress)) {
        if (error)
            *error = CLoadStr(TextCancelled);
        return finish(0);
    }
    showText(progress, TextMerging);
    // The points do not change during the export: one index serves both
    // the merge and the writing.
    const PointIndex byName(points);
    MergeJobPoints(&records, points, spec, byName);
    if (cancelled(progress)) {
        if (error)
            *error = CLoadStr(TextCancelled);
        return finish(0);
    }

    showText(progress, TextWriting);
    CQVBaseApp* app = QVGetBaseApp();
    const int encoding = app ? app->GetEncodingType() : 0;
    QString text;
    QByteArray bytes;
    int result = 1;
    if (format->GetName() != kCst && encoding != 3) {
        // UTF-8 out: the lines go straight into their bytes, which spares
        // a text of twice their size and a pass over it.
        if (spec->GetIncludeHeader() == 1)
            WriteHeader(&text, spec);
        bytes = EncodeOutput(text, encoding);
        result = WriteRecords(&bytes, &records, spec, points, byName, &count);
    } else {
        if (format->GetName() != kCst) {
            if (spec->GetIncludeHeader() == 1)
                WriteHeader(&text, spec);
            result = WriteRecords(&text, &records, spec, points, byName, &count);
        } else {
            if (spec->GetIncludeHeader() == 1)
                text += CExportXyzCst::HeaderLine() + QLatin1Char('\n');
            QString job = m_jobName;
            if (job.isEmpty()) {
                const QFileInfo raw(rawPath);
                job = raw.path() + QLatin1Char('/') + raw.completeBaseName();
            }
            CExportXyzCst cst(job);
            cst.WriteRecords(&text, &records, spec, points, &count);
        }
        bytes = EncodeOutput(text, encoding);
    }
    if (!qvfile::WriteFileAtomically(outputPath, bytes)) {
        if (error)
            *error = CLoadStr(TextNotWritten).arg(CProjectFiles::GetFileNameFromPath(outputPath));
        return finish(0);
    }
    return finish(result);
}
