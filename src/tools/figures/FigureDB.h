#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "platform/codebase/DbfTable.h"

struct SegmentPnt;

// A node's place in the figure look-up: figure number and node sequence.
// Its hash keeps runs of 16 sequences of one figure in neighbouring buckets,
// so that appending a figure's nodes touches one stretch of the table rather
// than a cache line of its own per node.
struct FigureNodeKey
{
    qint64 value = 0;
    int Figure() const { return int(value >> 32); }
    int Sequence() const { return int(quint32(value & 0xFFFFFFFF)); }
    friend bool operator==(FigureNodeKey a, FigureNodeKey b) { return a.value == b.value; }
};

inline size_t qHash(FigureNodeKey k, size_t seed = 0) noexcept
{
    const quint32 sequence = quint32(k.value & 0xFFFFFFFF);
    const size_t run = qHash((k.value & ~qint64(0xFFFFFFFF)) | qint64(sequence >> 4), seed);
    return (run & ~size_t(15)) | size_t(sequence & 15);
}

// One stored node: the figure data is repeated on every node of the figure.
struct SegmentRec
{
    int figureNumber = 0;
    int sequence = 0;
    int segmentType = 0;
    QString pointName;
    QString figureName;
    QString featureCode;
    int featureSequence = 0;
    int kind = 0;
    int ended = 0;

    // The record of a node as its figure stands now.
    static SegmentRec FromNode(const SegmentPnt& node);
};

// The job's figure table "<project>_figures.dbf": one record per node, the
// fields in SegmentRec's order:
// FIGNUM N6, NODESEQ N9, SEGTYPE N4, PNTNAME C32, FIGNAME C64, FEATCODE C64,
// FEATSEQ N6, FIGKIND N4, ENDED N2. The older layout lacks FEATSEQ, FIGKIND
// and ENDED. Fields are found by name, so a table written by another program
// with these names reads as well.
//
// Reading walks the records figure by figure (in the order each figure first
// appears in the file) and, within a figure, by node sequence.
class FigureDB
{
public:
    enum Field { FFigure, FSequence, FType, FPoint, FFigName, FCode, FFeatSeq, FKind, FEnded, FieldCount };
    static constexpr int FieldCountV1 = FFeatSeq;
    static constexpr const char* Alias = "_FigureTable_";
    static const char* FieldName(int field);

    FigureDB() = default;
    ~FigureDB();
    FigureDB(const FigureDB&) = delete;
    FigureDB& operator=(const FigureDB&) = delete;

    // 1 when open. Otherwise 0 with status 1 for a figure table of the older
    // layout (DBUpgrade converts it), 2 when there is no file, 3 when the file
    // is damaged, not a figure table or cannot be opened. A file that fails
    // is left as it was.
    int DBOpen(const QString& path, int& status);
    // Converts an older table; the file is replaced only when the converted
    // copy is complete. 1 on success.
    int DBUpgrade(const QString& path);
    // An empty table; never replaces an existing file. 1 on success.
    int DBCreate(const QString& path);
    // Packs away deleted records and closes; 0 when a write failed.
    int DBClose();
    int DBFlush();
    // Bulk work: record writes gather until the next flush (see CDbfTable).
    void SetWriteBehind(bool on) { m_table.SetWriteBehind(on); }
    void StartWriting() { m_table.StartWriting(); }
    // Room for this many more records in the look-up, so that a bulk append
    // does not grow it step by step.
    void Reserve(long more) { if (more > 0) m_index.reserve(m_index.size() + qsizetype(more)); }
    bool IsOpen() const { return m_table.IsOpen(); }
    QString ErrorText() const { return m_error; }
    QString Path() const { return m_table.Path(); }

    long RecCount() const { return long(m_index.size()); }
    int RecFirst();
    int RecNext();
    int RecGet(SegmentRec& rec) const;
    int RecFind(int figure, int sequence);
    // Rewrites the current record from the node.
    int RecUpdate(const SegmentPnt& node);
    // Rewrites the node's record, or appends one when it has none.
    int UpdateSegment(const SegmentPnt& node);
    int AddRecord(const SegmentRec& rec);
    // Removes the node's record; 1 also when it had none.
    int DeleteSegment(const SegmentPnt& node);
    // Removes every record of a figure number.
    int DeleteFigure(int figure);

private:
    int mapFields();
    void buildIndex();
    void buildOrder();
    int writeRecord(int record, const SegmentRec& rec);
    bool putFields(int record, const SegmentRec& rec, bool staged);
    int deleteRecord(int record);
    static FigureNodeKey key(int figure, int sequence) { return {(qint64(figure) << 32) | quint32(sequence)}; }

    CDbfTable m_table;
    QString m_error;
    int m_fields[FieldCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    QHash<FigureNodeKey, int> m_index; // (figure, sequence) -> record
    std::vector<int> m_order;   // reading order, rebuilt after changes
    bool m_orderDirty = true;
    long m_pos = -1;
    int m_current = -1;
};
