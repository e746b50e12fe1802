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

// The job's points by exact name, as CSvPnts::FindPoint finds them. An export
// asks for every point while merging and again while writing; the name map's
// ordered lookups made those the larger part of its time.
class PointsByName
{
public:
    explicit PointsByName(CSvPnts* points)
    {
        CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
        if (!group)
            return;
        const NameMap& map = group->GetNameMap().map();
        m_points.reserve(map.size());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            m_points.insert(it.key(), dynamic_cast<CgPoint*>(it.value()));
    }

    CgPoint* find(const QString& name) const { return name.isEmpty() ? nullptr : m_points.value(name, nullptr); }

private:
    QHash<QString, CgPoint*> m_points;
};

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

// A sort key of a point name, with the value of a name of plain digits (no
// leading zero, at most 18 of them) read once: for two such names the order
// of CPntNames::CompareNames is that of their values, and comparing those
// spares the sort parsing both names at every step.
struct NameKey
{
    explicit NameKey(QString name) : text(std::move(name))
    {
        const qsizetype n = text.size();
        if (n == 0 || n > 18 || (n > 1 && text[0] == QLatin1Char('0')))
            return;
        quint64 v = 0;
        for (QChar c : std::as_const(text)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return;
            v = v * 10 + quint64(c.unicode() - '0');
        }
        value = v;
        plain = true;
    }

    int compare(const NameKey& other) const
    {
        if (plain && other.plain)
            return value < other.value ? -1 : value > other.value ? 1 : 0;
        return CPntNames::CompareNames(text, other.text);
    }

    QString text;
    quint64 value = 0;
    bool plain = false;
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

bool CAsciiOutEngine::ReadLines(const QString& rawPath, QStringList* lines) const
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
            lines->append(line);
        reader.Close();
        return true;
    }
    QFile file(rawPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString text;
    switch (CProjectFiles::CheckBOM(rawPath)) {
    case 2: text = QString::fromUtf8(bytes.mid(3)); break;
    case 3: {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder(bytes.mid(2));
        break;
    }
    default: text = QString::fromLatin1(bytes); break;
    }
    *lines = text.split(QLatin1Char('\n'));
    for (QString& l : *lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.size() > MaxLineChars)
            l.truncate(MaxLineChars);
    }
    return true;
}

int CAsciiOutEngine::ReadRawFile(const QString& rawPath, const CAsciiOutSpec* spec, CRawRecordCollection* list,
                                 QString* error)
{
    if (!list)
        return 0;
    QStringList lines;
    if (!ReadLines(rawPath, &lines)) {
        if (error)
            *error = CLoadStr(TextNoRawFile).arg(CProjectFiles::GetFileNameFromPath(rawPath));
        return 0;
    }
    Q_UNUSED(spec);
    // Records are kept here with holes for removed ones and handed to the
    // list at the end, so that replacing a point's record stays cheap.
    std::vector<CRawRecord*> records;
    QHash<QString, int> byName;
    auto current = std::make_unique<CRawRecord>();
    CRawRecord* previous = nullptr;
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        const QString previousName = previous ? previous->m_name : QString();
        current->ParseLine(line, previous);
        if (previous && previous->m_name != previousName) {
            // An averaging line took the name of the record before it.
            auto it = byName.find(previousName);
            if (it != byName.end() && records[size_t(it.value())] == previous)
                byName.erase(it);
        }
        if (!current->IsPointRecord())
            continue;
        const QString key = current->GetAverageTag(nullptr);
        auto found = byName.find(key);
        const bool exists = found != byName.end();
        auto next = std::make_unique<CRawRecord>();
        // The following record carries on from the lines just read, also
        // when this record is dropped: its antenna and date are the latest.
        next->CopyCarriedFields(current.get());
        if (exists && line.startsWith(QLatin1String("SP"))) {
            current = std::move(next);
            continue;
        }
        if (exists && !key.isEmpty()) {
            delete records[size_t(found.value())];
            records[size_t(found.value())] = nullptr;
            byName.erase(found);
        }
        if (!byName.contains(key))
            byName.insert(key, int(records.size()));
        previous = current.release();
        records.push_back(previous);
        current = std::move(next);
    }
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
    CgPointsQV* group = points->GetPointGroup();
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    if (!db)
        return 1;
    CCoordAv_CollectionManager* manager = Manager();
    const bool anyAveraged = manager && manager->GetCount() > 0;
    const PointsByName byName(points);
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

    for (int more = db->RecFirst(); more; more = db->RecNext()) {
        CgPoint* point = byName.find(db->RecName());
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
    if (count)
        *count = 0;
    if (!file || !list || !spec)
        return 0;
    const QString rangeText = spec->GetPointRange();
    const bool rangeOn = rangeText.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0;
    const CPntRange range(rangeText);
    const PointsByName byName(points);
    std::vector<CRawRecord*> taken;
    taken.reserve(size_t(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i) {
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
    if (sort != CAsciiOutFormat::SortDefault) {
        struct Keyed
        {
            NameKey key;
            int rank;
            CRawRecord* record;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(taken.size());
        for (CRawRecord* r : taken)
            keyed.push_back({NameKey(r->GetAverageTag(spec)), sort == CAsciiOutFormat::SortMeasureType ? kindRank(r->m_kind) : 0, r});
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.key.compare(b.key) < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            taken[i] = keyed[i].record;
    }

    int written = 0;
    QString line;
    for (CRawRecord* r : taken) {
        if (!FormatQuotedLine(*r, spec, &line))
            continue;
        *file += line;
        *file += QLatin1Char('\n');
        ++written;
    }
    if (count)
        *count = written;
    return 1;
}

bool FormatQuotedLine(CRawRecord& record, const CAsciiOutSpec* spec, QString* out)
{
    if (!record.FormatLine(spec, out))
        return false;
    const QChar delimiter = delimiterOf(spec);
    const CAsciiOutFormat* format = spec->GetFormatList()->FindFormat(spec->GetOutputFormat());
    const QList<int>& codes = format->GetFields();
    const bool withAveraged = spec->GetIncludeAvgMeas() == 1;
    const bool averaged = withAveraged && record.GetAverageTag(spec) != record.m_name;
    // Without a field that holds the delimiter the line has exactly one
    // delimiter fewer than columns; quotes and line breaks show themselves.
    if (!averaged && out->count(delimiter) == std::max<qsizetype>(0, codes.size() - 1) &&
        !out->contains(QLatin1Char('"')) && !out->contains(QLatin1Char('\n')) && !out->contains(QLatin1Char('\r'))) {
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
    MergeJobPoints(&records, points, spec);
    if (cancelled(progress)) {
        if (error)
            *error = CLoadStr(TextCancelled);
        return finish(0);
    }

    showText(progress, TextWriting);
    QString text;
    int result = 1;
    if (format->GetName() != kCst) {
        if (spec->GetIncludeHeader() == 1)
            WriteHeader(&text, spec);
        result = WriteRecords(&text, &records, spec, points, &count);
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
    CQVBaseApp* app = QVGetBaseApp();
    const QByteArray bytes = EncodeOutput(text, app ? app->GetEncodingType() : 0);
    if (!qvfile::WriteFileAtomically(outputPath, bytes)) {
        if (error)
            *error = CLoadStr(TextNotWritten).arg(CProjectFiles::GetFileNameFromPath(outputPath));
        return finish(0);
    }
    return finish(result);
}
