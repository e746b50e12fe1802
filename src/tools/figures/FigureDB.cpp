#include "tools/figures/FigureDB.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"

namespace {

struct FieldDef
{
    const char* name;
    char type;
    int width;
};

const FieldDef kFields[FigureDB::FieldCount] = {
    {"FIGNUM", 'N', 6},   {"NODESEQ", 'N', 9}, {"SEGTYPE", 'N', 4}, {"PNTNAME", 'C', 32}, {"FIGNAME", 'C', 64},
    {"FEATCODE", 'C', 64}, {"FEATSEQ", 'N', 6}, {"FIGKIND", 'N', 4}, {"ENDED", 'N', 2},
};

QList<CDbfTable::Field> layout()
{
    QList<CDbfTable::Field> out;
    for (const FieldDef& f : kFields) {
        out.append({QByteArray(f.name), f.type, f.width, 0});
    }
    return out;
}

} // namespace

SegmentRec SegmentRec::FromNode(const SegmentPnt& node)
{
    SegmentRec r;
    r.sequence = node.sequence;
    r.segmentType = node.type;
    r.pointName = node.pnt.GetIdTxt();
    if (const FigInfo* f = node.figure) {
        r.figureNumber = f->number;
        r.figureName = f->name;
        r.featureCode = f->FeatureCode();
        r.featureSequence = f->featureSequence;
        r.kind = f->kind;
        r.ended = f->ended;
    }
    return r;
}

const char* FigureDB::FieldName(int field)
{
    return field >= 0 && field < FieldCount ? kFields[field].name : "";
}

FigureDB::~FigureDB() { DBClose(); }

int FigureDB::mapFields()
{
    int missing = 0;
    for (int i = 0; i < FieldCount; ++i) {
        m_fields[i] = m_table.FieldIndex(kFields[i].name);
        missing += m_fields[i] < 0;
    }
    return missing;
}

void FigureDB::buildIndex()
{
    m_index.clear();
    const int n = m_table.RecordCount();
    m_index.reserve(n);
    for (int r = 0; r < n; ++r) {
        if (m_table.IsDeleted(r)) {
            continue;
        }
        const FigureNodeKey k = key(int(m_table.ReadDouble(r, m_fields[FFigure])), int(m_table.ReadDouble(r, m_fields[FSequence])));
        // A node stored twice by another program: the first record holds it.
        if (!m_index.contains(k)) {
            m_index.insert(k, r);
        }
    }
    m_orderDirty = true;
    m_pos = -1;
    m_current = -1;
}

void FigureDB::buildOrder()
{
    // Rank of each figure by its first record, so that a figure's records
    // come back together even when appends interleaved figures in the file.
    QHash<int, int> rank;
    struct Item
    {
        int rank;
        int sequence;
        int record;
    };
    std::vector<Item> items;
    items.reserve(m_index.size());
    std::vector<std::pair<int, qint64>> byRecord;
    byRecord.reserve(m_index.size());
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        byRecord.emplace_back(it.value(), it.key().value);
    }
    std::sort(byRecord.begin(), byRecord.end());
    for (const auto& [record, k] : byRecord) {
        const int figure = int(k >> 32);
        auto r = rank.constFind(figure);
        if (r == rank.cend()) {
            r = rank.insert(figure, int(rank.size()));
        }
        items.push_back({r.value(), int(quint32(k & 0xFFFFFFFF)), record});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.sequence < b.sequence;
    });
    m_order.clear();
    m_order.reserve(items.size());
    for (const Item& i : items) {
        m_order.push_back(i.record);
    }
    m_orderDirty = false;
}

int FigureDB::DBOpen(const QString& path, int& status)
{
    DBClose();
    m_error.clear();
    if (!QFileInfo::exists(path)) {
        status = 2;
        m_error = QStringLiteral("The figure table %1 does not exist.").arg(path);
        return 0;
    }
    if (!m_table.Open(path)) {
        status = 3;
        m_error = m_table.LastError();
        return 0;
    }
    mapFields();
    for (int i = 0; i < FieldCountV1; ++i) {
        if (m_fields[i] < 0) {
            m_table.Close();
            status = 3;
            m_error = QStringLiteral("%1 is not a figure table: it has no field %2.").arg(path, kFields[i].name);
            return 0;
        }
    }
    for (int i = FieldCountV1; i < FieldCount; ++i) {
        if (m_fields[i] < 0) {
            m_table.Close();
            status = 1;
            m_error = QStringLiteral("The figure table %1 has an older layout.").arg(path);
            return 0;
        }
    }
    buildIndex();
    status = 0;
    return 1;
}

int FigureDB::DBUpgrade(const QString& path)
{
    DBClose();
    m_error.clear();
    int from[FieldCount];
    {
        CDbfTable old;
        if (!old.Open(path, true)) {
            m_error = old.LastError();
            return 0;
        }
        for (int i = 0; i < FieldCount; ++i) {
            from[i] = old.FieldIndex(kFields[i].name);
        }
    }
    for (int i = 0; i < FieldCountV1; ++i) {
        if (from[i] < 0) {
            m_error = QStringLiteral("%1 is not a figure table: it has no field %2.").arg(path, kFields[i].name);
            return 0;
        }
    }
    auto copy = [&](const CDbfTable& old, int r, CDbfTable& fresh, int out) {
        bool ok = true;
        for (int i = 0; i < FieldCount && ok; ++i) {
            const int f = from[i];
            if (kFields[i].type == 'C') {
                ok = fresh.WriteString(out, i, f >= 0 ? old.ReadString(r, f) : QString());
            } else {
                ok = fresh.WriteDouble(out, i, f >= 0 && !old.IsNull(r, f) ? old.ReadDouble(r, f) : 0.0);
            }
        }
        return ok;
    };
    return CDbfTable::RewriteInLayout(path, layout(), copy, QStringLiteral("figure table"), &m_error) ? 1 : 0;
}

int FigureDB::DBCreate(const QString& path)
{
    DBClose();
    m_error.clear();
    if (!m_table.Create(path, layout())) {
        m_error = m_table.LastError();
        return 0;
    }
    mapFields();
    buildIndex();
    return 1;
}

int FigureDB::DBClose()
{
    bool ok = true;
    if (m_table.IsOpen()) {
        if (m_table.DeletedCount() > 0 && !m_table.IsReadOnly()) {
            ok = m_table.Pack();
        }
        ok = m_table.Close() && ok;
        if (!ok) {
            m_error = m_table.LastError();
        }
    }
    m_index.clear();
    m_order.clear();
    m_orderDirty = true;
    m_pos = -1;
    m_current = -1;
    return ok ? 1 : 0;
}

int FigureDB::DBFlush()
{
    if (!m_table.IsOpen()) {
        return 0;
    }
    if (!m_table.Flush()) {
        m_error = m_table.LastError();
        // The records that did not reach the disk are gone from the table.
        buildIndex();
        return 0;
    }
    return 1;
}

int FigureDB::RecFirst()
{
    if (m_orderDirty) {
        buildOrder();
    }
    m_pos = 0;
    m_current = m_order.empty() ? -1 : m_order[0];
    return m_current >= 0 ? 1 : 0;
}

int FigureDB::RecNext()
{
    if (m_orderDirty || m_pos < 0) {
        m_current = -1;
        return 0;
    }
    ++m_pos;
    m_current = m_pos < long(m_order.size()) ? m_order[size_t(m_pos)] : -1;
    return m_current >= 0 ? 1 : 0;
}

int FigureDB::RecGet(SegmentRec& rec) const
{
    if (m_current < 0) {
        return 0;
    }
    const int r = m_current;
    auto num = [&](int f) { return m_fields[f] >= 0 ? int(m_table.ReadDouble(r, m_fields[f])) : 0; };
    auto text = [&](int f) { return m_fields[f] >= 0 ? m_table.ReadString(r, m_fields[f]) : QString(); };
    rec.figureNumber = num(FFigure);
    rec.sequence = num(FSequence);
    rec.segmentType = num(FType);
    rec.pointName = text(FPoint);
    rec.figureName = text(FFigName);
    rec.featureCode = text(FCode);
    rec.featureSequence = num(FFeatSeq);
    rec.kind = num(FKind);
    rec.ended = num(FEnded);
    return 1;
}

int FigureDB::RecFind(int figure, int sequence)
{
    const auto it = m_index.constFind(key(figure, sequence));
    if (it == m_index.cend()) {
        return 0;
    }
    m_current = it.value();
    m_pos = -1;
    return 1;
}

int FigureDB::writeRecord(int record, const SegmentRec& rec)
{
    if (!m_table.WriteRecord(record, [&](bool staged) { return putFields(record, rec, staged); })) {
        m_error = m_table.LastError();
        return 0;
    }
    return 1;
}

bool FigureDB::putFields(int record, const SegmentRec& rec, bool staged)
{
    auto num = [&](int f, double v) {
        return staged ? m_table.PutDouble(m_fields[f], v) : m_table.WriteDouble(record, m_fields[f], v);
    };
    auto text = [&](int f, const QString& v) {
        return staged ? m_table.PutString(m_fields[f], v) : m_table.WriteString(record, m_fields[f], v);
    };
    return num(FFigure, rec.figureNumber) && num(FSequence, rec.sequence) && num(FType, rec.segmentType)
           && text(FPoint, rec.pointName) && text(FFigName, rec.figureName) && text(FCode, rec.featureCode)
           && num(FFeatSeq, rec.featureSequence) && num(FKind, rec.kind) && num(FEnded, rec.ended);
}

int FigureDB::RecUpdate(const SegmentPnt& node)
{
    if (m_current < 0 || m_table.IsReadOnly()) {
        return 0;
    }
    const SegmentRec rec = SegmentRec::FromNode(node);
    const int record = m_current;
    const FigureNodeKey oldKey =
        key(int(m_table.ReadDouble(record, m_fields[FFigure])), int(m_table.ReadDouble(record, m_fields[FSequence])));
    const FigureNodeKey newKey = key(rec.figureNumber, rec.sequence);
    // A record moved to another figure or place is found there afterwards;
    // one that held that place before gives way, as a rewrite would.
    if (newKey != oldKey) {
        if (const auto it = m_index.constFind(newKey); it != m_index.cend() && it.value() != record) {
            if (!deleteRecord(it.value())) {
                return 0;
            }
            m_index.remove(newKey);
        }
    }
    if (!writeRecord(record, rec)) {
        return 0;
    }
    if (newKey != oldKey) {
        if (m_index.value(oldKey, -1) == record) {
            m_index.remove(oldKey);
        }
        m_index.insert(newKey, record);
        m_orderDirty = true;
    }
    return 1;
}

int FigureDB::AddRecord(const SegmentRec& rec)
{
    if (!m_table.IsOpen() || m_table.IsReadOnly()) {
        m_error = QStringLiteral("The figure table is not open for writing.");
        return 0;
    }
    const FigureNodeKey k = key(rec.figureNumber, rec.sequence);
    // One probe of the look-up finds the node's record or makes its entry.
    const qsizetype before = m_index.size();
    int& slot = m_index[k];
    if (m_index.size() == before) {
        return writeRecord(slot, rec);
    }
    const int record = m_table.RecordCount();
    slot = record;
    if (!writeRecord(record, rec)) {
        m_index.remove(k);
        // A half-written record is not kept.
        if (record < m_table.RecordCount()) {
            m_table.Delete(record);
        }
        return 0;
    }
    m_orderDirty = true;
    return 1;
}

int FigureDB::UpdateSegment(const SegmentPnt& node)
{
    return AddRecord(SegmentRec::FromNode(node));
}

int FigureDB::deleteRecord(int record)
{
    if (!m_table.Delete(record)) {
        m_error = m_table.LastError();
        return 0;
    }
    m_orderDirty = true;
    return 1;
}

int FigureDB::DeleteSegment(const SegmentPnt& node)
{
    if (!node.figure) {
        return 0;
    }
    const FigureNodeKey k = key(node.figure->number, node.sequence);
    const auto it = m_index.constFind(k);
    if (it == m_index.cend()) {
        return 1;
    }
    const int record = it.value();
    if (!deleteRecord(record)) {
        return 0;
    }
    m_index.remove(k);
    return 1;
}

int FigureDB::DeleteFigure(int figure)
{
    std::vector<FigureNodeKey> keys;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (it.key().Figure() == figure) {
            keys.push_back(it.key());
        }
    }
    for (FigureNodeKey k : keys) {
        if (!deleteRecord(m_index.value(k))) {
            return 0;
        }
        m_index.remove(k);
    }
    return 1;
}
