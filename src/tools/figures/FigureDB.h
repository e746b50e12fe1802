#pragma once

#include <QHash>
#include <QString>
#include <unordered_map>
#include <vector>

#include "platform/codebase/DbfAppender.h"
#include "platform/codebase/DbfTable.h"

struct SegmentPnt;

// The record of each node, by figure number and node sequence. Nodes are
// numbered 1, 2, 3... as a figure grows, so each figure keeps its records in
// an array by sequence, and appending a node costs no hash probe; sequences
// far from that run (as another program may write them) go to a hash of
// the figure's own.
class FigureNodeIndex
{
public:
    // The node's record, or -1.
    int Find(int figure, int sequence) const;
    // The node's entry; made holds whether it is new (its record then -1,
    // for the caller to set; Remove takes it back).
    int& Slot(int figure, int sequence, bool& made);
    // Sets the node's record, making its entry when it has none.
    void Set(int figure, int sequence, int record);
    void Remove(int figure, int sequence);
    void Clear();
    qsizetype Size() const { return m_size; }
    // Every node (figure, sequence, record), figure by figure.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (const auto& [figure, nodes] : m_figures)
            eachOf(figure, nodes, f);
    }
    // The sequences of a figure's nodes, in no set order.
    std::vector<int> SequencesOf(int figure) const;

private:
    struct Nodes
    {
        std::vector<int> run; // run[s - 1]: the record of sequence s, or -1
        QHash<int, int> other;
    };
    template <typename F>
    static void eachOf(int figure, const Nodes& nodes, F&& f)
    {
        for (size_t i = 0; i < nodes.run.size(); ++i)
            if (nodes.run[i] >= 0)
                f(figure, int(i) + 1, nodes.run[i]);
        for (auto it = nodes.other.cbegin(); it != nodes.other.cend(); ++it)
            f(figure, it.key(), it.value());
    }
    Nodes* nodesOf(int figure) const;

    std::unordered_map<int, Nodes> m_figures;
    qsizetype m_size = 0;
    // The figure of the last look-up: appends come figure by figure.
    mutable int m_lastFigure = 0;
    mutable Nodes* m_last = nullptr;
};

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
    // Bulk work: record writes gather until the next flush (see CDbfTable),
    // and new records are laid out and written on a thread of their own
    // meanwhile. A refused write fails a later AddRecord or the next flush,
    // and the look-up then holds only what the table does.
    void SetWriteBehind(bool on);
    void StartWriting() { m_appender.Finish(); }
    bool IsOpen() const { return m_table.IsOpen(); }
    QString ErrorText() const { return m_error; }
    QString Path() const { return m_table.Path(); }

    long RecCount() const { return long(m_index.Size()); }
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
    // The texts apart from rec's numbers: the writing thread keeps its own.
    bool writeFields(int record, const SegmentRec& rec, const QString* texts, QString& error);
    bool putFields(int record, const SegmentRec& rec, const QString* texts, bool staged);
    int deleteRecord(int record);

    // A new record handed to the writing thread: rec's numbers, and its
    // point name, figure name and feature code.
    struct Handed
    {
        int record = -1;
        SegmentRec rec;
        CDbfHandedText text[3];
    };
    bool writeHanded(Handed& record, QString& error);
    bool laysOut(const SegmentRec& rec) const;
    int handOver(const SegmentRec& rec);
    // The table is this thread's again (see CDbfAppender::Settle); the
    // look-up then holds what the table does.
    void settle() const { m_appender.Settle(); }
    // A refusal the thread met, into the error text; false when none.
    bool reportRefusal() { return m_appender.TakeRefusal(m_error); }

    CDbfTable m_table;
    QString m_error;
    int m_fields[FieldCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The nodes of a figure share most fields: a new record is laid over the
    // last new one and puts only those that differ.
    CDbfLaidFields m_laid{FieldCount};
    FigureNodeIndex m_index;
    mutable CDbfAppender<Handed, 3> m_appender{[this](Handed& r, QString& e) { return writeHanded(r, e); },
                                               [this] { m_table.StartWriting(); }, [this] { buildIndex(); }};
    // A number of a node's record lays out within (-limit, limit).
    int m_limit[FieldCount] = {};
    std::vector<int> m_order;   // reading order, rebuilt after changes
    bool m_orderDirty = true;
    long m_pos = -1;
    int m_current = -1;
};
