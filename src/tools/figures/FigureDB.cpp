/*
 * Stores one table record per figure node and finds it through an in-memory index from figure and
 * sequence to record number. AddRecord writes a record at once or, while the appender runs, may
 * hand a new one over with its index entry already made; RecFirst, RecGet, RecUpdate and the
 * deletions therefore call settle before they touch the table. RecFirst and RecNext walk a sorted
 * order that is rebuilt only when marked dirty. A change to the records has to keep the table, the
 * index and the dirty mark in step.
 */
#include "tools/figures/FigureDB.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"

namespace {

// One column of the table: type N holds whole numbers, type C text, and the width counts
// characters.
struct FieldDef
{
    const char* name;
    char type;
    int width;
};

// The place in this list is the field number used with m_fields and m_limit, and also the column
// number in a table made from layout(). The first FieldCountV1 entries are those DBOpen demands
// before it takes a file for a figure table, so the order must stay.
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
    // Made whole in place: one is made for every node a bulk append stores.
    const FigInfo* f = node.figure;
    // A node outside any figure gets figure number 0 and empty texts.
    if (!f)
        return {0, node.sequence, node.type, node.pnt.GetIdTxt(), QString(), QString(), 0, 0, 0};
    return {f->number,   node.sequence,      node.type, node.pnt.GetIdTxt(), f->name,
            f->FeatureCode(), f->featureSequence, f->kind, f->ended};
}

// The figure last found is remembered, which spares the look-up for a run of nodes of one figure.
// The pointer stays valid because Remove keeps a figure's entry even when its last node goes, and
// Clear resets it.
FigureNodeIndex::Nodes* FigureNodeIndex::nodesOf(int figure) const
{
    if (m_last && m_lastFigure == figure)
        return m_last;
    const auto it = m_figures.find(figure);
    if (it == m_figures.end())
        return nullptr;
    m_lastFigure = figure;
    m_last = const_cast<Nodes*>(&it->second);
    return m_last;
}

// Sequence s lies at run[s - 1]; those outside the run, 0 and negative ones included, are in the
// hash. In both places -1 means no record.
int FigureNodeIndex::Find(int figure, int sequence) const
{
    const Nodes* nodes = nodesOf(figure);
    if (!nodes)
        return -1;
    if (sequence >= 1 && size_t(sequence) <= nodes->run.size())
        return nodes->run[size_t(sequence) - 1];
    return nodes->other.value(sequence, -1);
}

// Returns the entry of a node, made with -1 when absent. The caller must store a record number in
// it at once: a new entry is already counted in m_size, and the reference may not outlive the next
// change of the index.
int& FigureNodeIndex::Slot(int figure, int sequence, bool& made)
{
    Nodes* nodes = nodesOf(figure);
    if (!nodes) {
        nodes = &m_figures[figure];
        m_lastFigure = figure;
        m_last = nodes;
    }
    // An empty run takes sequences up to 64 and a run of 100 up to 264; sequence 265 would go to
    // the hash.
    std::vector<int>& run = nodes->run;
    // The run grows over a gap of a few sequences, never to a far one.
    if (sequence >= 1 && size_t(sequence) > run.size() && size_t(sequence) <= 2 * run.size() + 64) {
        const size_t from = run.size();
        // A figure's nodes mostly come in sequence: the next one is one
        // more at the end, without the general resize's call.
        if (size_t(sequence) == from + 1) {
            run.push_back(-1);
        } else {
            run.resize(size_t(sequence), -1);
        }
        // Sequences the run now covers leave the hash (seldom any: a walk
        // of even an empty hash would cost more than the append).
        for (auto it = nodes->other.isEmpty() ? nodes->other.end() : nodes->other.begin(); it != nodes->other.end();) {
            // With a run of 40 and sequence 100 in the hash, adding 101 extends the run, and 100
            // moves to run[99]. Without the move Find would look in the run and miss it.
            if (it.key() > int(from) && it.key() <= sequence) {
                run[size_t(it.key()) - 1] = it.value();
                it = nodes->other.erase(it);
            } else {
                ++it;
            }
        }
    }
    int* slot = nullptr;
    if (sequence >= 1 && size_t(sequence) <= run.size()) {
        slot = &run[size_t(sequence) - 1];
        made = *slot < 0;
    } else {
        made = !nodes->other.contains(sequence);
        slot = &nodes->other[sequence];
        if (made)
            *slot = -1;
    }
    m_size += made;
    return *slot;
}

void FigureNodeIndex::Set(int figure, int sequence, int record)
{
    bool made = false;
    Slot(figure, sequence, made) = record;
}

void FigureNodeIndex::Remove(int figure, int sequence)
{
    Nodes* nodes = nodesOf(figure);
    if (!nodes)
        return;
    if (sequence >= 1 && size_t(sequence) <= nodes->run.size()) {
        int& slot = nodes->run[size_t(sequence) - 1];
        // An entry that is already -1 is not counted out a second time.
        m_size -= slot >= 0;
        slot = -1;
    } else {
        m_size -= nodes->other.remove(sequence) ? 1 : 0;
    }
}

void FigureNodeIndex::Clear()
{
    m_figures.clear();
    m_size = 0;
    m_last = nullptr;
}

// The result is a copy, so DeleteFigure can remove entries while it goes through it.
std::vector<int> FigureNodeIndex::SequencesOf(int figure) const
{
    std::vector<int> out;
    if (const Nodes* nodes = nodesOf(figure))
        eachOf(figure, *nodes, [&](int, int sequence, int) { out.push_back(sequence); });
    return out;
}

const char* FigureDB::FieldName(int field)
{
    return field >= 0 && field < FieldCount ? kFields[field].name : "";
}

// Closing also writes the records still handed over.
FigureDB::~FigureDB() { DBClose(); }

int FigureDB::mapFields()
{
    int missing = 0;
    for (int i = 0; i < FieldCount; ++i) {
        m_fields[i] = m_table.FieldIndex(kFields[i].name);
        // Whole numbers of the field's width less a sign.
        static constexpr int kLimit[] = {0, 0, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        // Width 6 gives 100000, which lets -99999 to 99999 through in laysOut: five digits and
        // room for a sign. Widths above 9 count as 9.
        m_limit[i] = kLimit[std::min(m_table.FieldWidth(m_fields[i]), 9)];
        missing += m_fields[i] < 0;
    }
    return missing;
}

// Rebuilds the index from the records not marked deleted. The walk and the current record are
// reset too, since record numbers held before may no longer be right.
void FigureDB::buildIndex()
{
    m_index.Clear();
    const int n = m_table.RecordCount();
    for (int r = 0; r < n; ++r) {
        if (m_table.IsDeleted(r)) {
            continue;
        }
        bool made = false;
        int& slot = m_index.Slot(int(m_table.ReadDouble(r, m_fields[FFigure])), int(m_table.ReadDouble(r, m_fields[FSequence])), made);
        // A node stored twice by another program: the first record holds it.
        if (made) {
            slot = r;
        }
    }
    m_orderDirty = true;
    m_pos = -1;
    m_current = -1;
}

// If the file holds figure 5 node 1, figure 2 node 1 and figure 5 node 2 as records 0, 1 and 2,
// figure 5 gets rank 0 and figure 2 rank 1, and the order is 0, 2, 1.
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
    items.reserve(size_t(m_index.Size()));
    struct Node
    {
        int record, figure, sequence;
    };
    std::vector<Node> byRecord;
    byRecord.reserve(size_t(m_index.Size()));
    m_index.ForEach([&](int figure, int sequence, int record) { byRecord.push_back({record, figure, sequence}); });
    // Ranks follow the file order, so this sort has to come before they are given.
    std::sort(byRecord.begin(), byRecord.end(), [](const Node& a, const Node& b) { return a.record < b.record; });
    for (const Node& n : byRecord) {
        auto r = rank.constFind(n.figure);
        if (r == rank.cend()) {
            r = rank.insert(n.figure, int(rank.size()));
        }
        items.push_back({r.value(), n.sequence, n.record});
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

// The status is 0 when the table is open, 1 when it lacks a later field and needs DBUpgrade, 2
// when there is no file, and 3 when it cannot be opened or is not a figure table.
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
    // Holds the old column of each field, negative when absent. It is filled in a scope of its
    // own, so that the old table object is gone before the rewrite works on the same path.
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
                // The output column is i itself, as the new table is made from layout(). A field
                // the old table lacks becomes an empty text here and 0 below.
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
    // What was handed over is written before the table closes.
    m_appender.End();
    m_appender.DropRefusal();
    bool ok = true;
    m_laid.Forget();
    if (m_table.IsOpen()) {
        // Deleted records are only marked until this point. Packing may renumber the rest, so the
        // index and the order are dropped below.
        if (m_table.DeletedCount() > 0 && !m_table.IsReadOnly()) {
            ok = m_table.Pack();
        }
        // Close stands first in the condition so that it also runs after a failed Pack.
        ok = m_table.Close() && ok;
        if (!ok) {
            m_error = m_table.LastError();
        }
    }
    m_index.Clear();
    m_order.clear();
    m_orderDirty = true;
    m_pos = -1;
    m_current = -1;
    return ok ? 1 : 0;
}

// Records handed over are settled first, so a refusal among them makes this flush fail.
int FigureDB::DBFlush()
{
    if (!m_table.IsOpen()) {
        return 0;
    }
    settle();
    if (reportRefusal()) {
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
    settle();
    if (m_orderDirty) {
        buildOrder();
    }
    m_pos = 0;
    m_current = m_order.empty() ? -1 : m_order[0];
    return m_current >= 0 ? 1 : 0;
}

// Adding, moving or deleting a record marks the order dirty and so ends the walk here; RecFind
// ends it too by setting m_pos to -1. Only RecFirst starts a new one.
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
    // The index can name a record that is handed over but not yet in the table.
    settle();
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

// Makes the node's record the current one for RecGet and RecUpdate; when there is none, the
// current record stays as it was.
int FigureDB::RecFind(int figure, int sequence)
{
    const int record = m_index.Find(figure, sequence);
    if (record < 0) {
        return 0;
    }
    m_current = record;
    m_pos = -1;
    return 1;
}

int FigureDB::writeRecord(int record, const SegmentRec& rec)
{
    const QString* texts[3] = {&rec.pointName, &rec.figureName, &rec.featureCode};
    return writeFields(record, rec, *texts, m_error) ? 1 : 0;
}

bool FigureDB::writeFields(int record, const SegmentRec& rec, const QString* texts, QString& error)
{
    if (!m_table.WriteRecord(record, [&](bool staged) { return putFields(record, rec, texts, staged); }, m_laid)) {
        error = m_table.LastError();
        return false;
    }
    return true;
}

bool FigureDB::putFields(int record, const SegmentRec& rec, const QString* texts, bool staged)
{
    auto num = [&](int f, double v) {
        // A field that m_laid reports as the same counts as done and is skipped; the first refused
        // field ends the chain of conditions below.
        if (m_laid.SameNumber(f, v, true, staged)) {
            return true;
        }
        return staged ? m_table.PutDouble(m_fields[f], v) : m_table.WriteDouble(record, m_fields[f], v);
    };
    auto text = [&](int f, const QString& v) {
        if (m_laid.SameText(f, v, staged)) {
            return true;
        }
        return staged ? m_table.PutString(m_fields[f], v) : m_table.WriteString(record, m_fields[f], v);
    };
    return num(FFigure, rec.figureNumber) && num(FSequence, rec.sequence) && num(FType, rec.segmentType)
           && text(FPoint, texts[0]) && text(FFigName, texts[1]) && text(FCode, texts[2])
           && num(FFeatSeq, rec.featureSequence) && num(FKind, rec.kind) && num(FEnded, rec.ended);
}

void FigureDB::SetWriteBehind(bool on)
{
    // Only our own layout: another program's columns may refuse a value,
    // which the caller must hear of at that very node.
    bool ours = true;
    for (int i = 0; i < FieldCount; ++i) {
        ours = ours && m_table.TakesPut(m_fields[i], kFields[i].type == 'C');
    }
    m_appender.SetWriteBehind(m_table, on, ours);
}

// A number too wide for its column gives false, and AddRecord then writes the record itself
// instead of handing it over.
bool FigureDB::laysOut(const SegmentRec& rec) const
{
    auto fits = [this](int f, int v) { return v > -m_limit[f] && v < m_limit[f]; };
    return fits(FFigure, rec.figureNumber) && fits(FSequence, rec.sequence) && fits(FType, rec.segmentType)
           && fits(FFeatSeq, rec.featureSequence) && fits(FKind, rec.kind) && fits(FEnded, rec.ended);
}

bool FigureDB::writeHanded(Handed& h, QString& error)
{
    const QString* texts[3] = {&m_appender.Held(0, h.text[0]), &m_appender.Held(1, h.text[1]),
                               &m_appender.Held(2, h.text[2])};
    if (writeFields(h.record, h.rec, *texts, error)) {
        return true;
    }
    // A half-written record is not kept.
    if (h.record < m_table.RecordCount()) {
        m_table.Delete(h.record);
    }
    return false;
}

// Returns 1 when the record is handed over, 0 after a refusal, and -1 when AddRecord has to write
// it itself.
int FigureDB::handOver(const SegmentRec& rec)
{
    if (reportRefusal()) {
        return 0;
    }
    // This check comes before the index is asked: returning -1 after Slot had made an entry would
    // leave one without a record.
    if (!laysOut(rec)) {
        return -1;
    }
    // A node that has a record is rewritten at its own call.
    bool made = false;
    int& slot = m_index.Slot(rec.figureNumber, rec.sequence, made);
    if (!made) {
        return -1;
    }
    const int record = m_appender.NextRecord(m_table);
    // The entry is filled now, so another call for the same node finds it and takes the rewrite
    // path, which settles first.
    slot = record;
    Handed* h = m_appender.Emplace();
    if (!h) {
        // The look-up (with the slot) is made again from the table.
        settle();
        reportRefusal();
        return 0;
    }
    h->record = record;
    // The numbers alone; the texts go over beside them.
    h->rec.figureNumber = rec.figureNumber;
    h->rec.sequence = rec.sequence;
    h->rec.segmentType = rec.segmentType;
    h->rec.featureSequence = rec.featureSequence;
    h->rec.kind = rec.kind;
    h->rec.ended = rec.ended;
    h->text[0] = m_appender.Hand(0, rec.pointName);
    h->text[1] = m_appender.Hand(1, rec.figureName);
    h->text[2] = m_appender.Hand(2, rec.featureCode);
    if (!m_appender.Pushed()) {
        // The look-up (with the slot) is made again from the table.
        settle();
        reportRefusal();
        return 0;
    }
    m_appender.Handed();
    m_orderDirty = true;
    return 1;
}

int FigureDB::RecUpdate(const SegmentPnt& node)
{
    settle();
    if (reportRefusal()) {
        return 0;
    }
    if (m_current < 0 || m_table.IsReadOnly()) {
        return 0;
    }
    const SegmentRec rec = SegmentRec::FromNode(node);
    const int record = m_current;
    // The table, not the node, tells where the record stood, because the node may already carry
    // its new number.
    const int oldFigure = int(m_table.ReadDouble(record, m_fields[FFigure]));
    const int oldSequence = int(m_table.ReadDouble(record, m_fields[FSequence]));
    const bool moved = oldFigure != rec.figureNumber || oldSequence != rec.sequence;
    // A record moved to another figure or place is found there afterwards;
    // one that held that place before gives way, as a rewrite would.
    if (moved) {
        if (const int there = m_index.Find(rec.figureNumber, rec.sequence); there >= 0 && there != record) {
            if (!deleteRecord(there)) {
                return 0;
            }
            m_index.Remove(rec.figureNumber, rec.sequence);
        }
    }
    if (!writeRecord(record, rec)) {
        return 0;
    }
    if (moved) {
        // The entry goes only if it still names this record; the old place may belong to another
        // by now.
        if (m_index.Find(oldFigure, oldSequence) == record) {
            m_index.Remove(oldFigure, oldSequence);
        }
        m_index.Set(rec.figureNumber, rec.sequence, record);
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
    if (m_appender.Running()) {
        if (const int handed = handOver(rec); handed >= 0) {
            return handed;
        }
    }
    settle();
    if (reportRefusal()) {
        return 0;
    }
    // One probe of the look-up finds the node's record or makes its entry.
    bool made = false;
    int& slot = m_index.Slot(rec.figureNumber, rec.sequence, made);
    if (!made) {
        return writeRecord(slot, rec);
    }
    const int record = m_table.RecordCount();
    // The slot is a reference into the index, so it is set before any other index call can move
    // it.
    slot = record;
    if (!writeRecord(record, rec)) {
        // Takes back the entry made above, or the index would name a record that was not stored.
        m_index.Remove(rec.figureNumber, rec.sequence);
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

// The index is left to the callers, which remove the entry once this has succeeded.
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
    settle();
    if (reportRefusal()) {
        return 0;
    }
    const int record = m_index.Find(node.figure->number, node.sequence);
    // A node without a record is already in the wanted state, so this counts as success.
    if (record < 0) {
        return 1;
    }
    if (!deleteRecord(record)) {
        return 0;
    }
    m_index.Remove(node.figure->number, node.sequence);
    return 1;
}

int FigureDB::DeleteFigure(int figure)
{
    settle();
    if (reportRefusal()) {
        return 0;
    }
    // Each entry goes right after its record, so a failure midway leaves the index in step with
    // the table, with the earlier nodes deleted and the rest still there.
    for (int sequence : m_index.SequencesOf(figure)) {
        if (!deleteRecord(m_index.Find(figure, sequence))) {
            return 0;
        }
        m_index.Remove(figure, sequence);
    }
    return 1;
}
