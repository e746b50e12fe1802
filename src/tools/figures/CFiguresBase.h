#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

#include "tools/figures/FigInfo.h"
#include "tools/figures/FigureDB.h"
#include "tools/lx/LXObject.h"

// The figure list and its table, below the program's linework. Every change
// of the chain goes through the link operations here, which keep the node
// counts, the tails and the number index right.
class CFiguresBase : public Object
{
public:
    static constexpr int MaxFigureNumber = 32767;

    explicit CFiguresBase(Object* parent = nullptr);
    ~CFiguresBase() override;

    // Removes one node with its record.
    virtual int DeleteNode(SegmentPnt* node);
    // Removes the figure with its records; fromStore 0 only frees a figure
    // that was never in the list.
    virtual int DeleteFigure(FigInfo* figure, int fromStore = 1);
    // Drawing belongs to the program; the base draws nothing.
    virtual void DrawFigure(FigInfo* figure, std::intptr_t target = 0, int arrow = 0);

    FigInfo* GetFirstFigure() const { return m_first; }
    // The figure with this number; none for 0, below or when absent.
    FigInfo* FindFigure(int number) const
    {
        return number > 0 && number <= MaxFigureNumber ? m_byNumber.value(short(number), nullptr) : nullptr;
    }
    int FigureCount() const { return int(m_byNumber.size()); }

    SegmentPnt* GetLastSegment(const FigInfo* figure) const;
    // A number no figure uses, searched upwards from start (below 1 from 1)
    // and then from 1; 0 when all 32767 are taken.
    short GetNextNumAvailFrom(int start) const;
    // Writes every node record of the figure with its current data. 1 when
    // the table took them all.
    int SaveFigure(FigInfo* figure);
    // Adds (or rewrites) the record of one node.
    int SaveSegment(SegmentPnt* node);
    // Reverses the node order, renumbers and stores the figure; the second
    // argument is unused.
    int ReverseFigure(FigInfo* figure, void* unused = nullptr);
    // 0 leaves flushing to the end of a bulk change; 1 flushes now and after
    // every change.
    void dbSetFlushImmediate(int flag);
    // Bulk work that flushes at its end: the table's writes gather, and a
    // refused one shows at that flush.
    void dbSetWriteBehind(bool on) { m_db.SetWriteBehind(on); }
    void dbStartWriting() { m_db.StartWriting(); }
    int IsFlushImmediate() const { return m_flushImmediate; }
    // The point store renamed a point: nodes and records follow the name.
    int RenamePnt(const QString& oldName, const QString& newName);
    // The point store deleted a point: its nodes and their records go; a
    // figure left without nodes goes too.
    int DeleteByPnt(const QString& name);

    FigureDB& Table() { return m_db; }

protected:
    // Index of the figures by number.
    FigInfo* figureByNumber(int number) const { return m_byNumber.value(short(number), nullptr); }
    void addToList(FigInfo* figure);
    // Takes the figure out of the list and the index without freeing it.
    void removeFromList(FigInfo* figure);
    // Links the node after `after` (as first node when none) and counts it.
    void linkNode(FigInfo* figure, SegmentPnt* node, SegmentPnt* after);
    // Unlinks the node and counts it out; the caller frees it.
    void unlinkNode(SegmentPnt* node);
    // Removes and frees every figure (the table is left alone).
    void freeAll();
    // A table write failed; the program reports it.
    virtual void OnWriteFailed(const QString& /*error*/) {}
    // A node or figure is about to be freed; the program drops its
    // references to it.
    virtual void OnNodeRemoved(SegmentPnt* /*node*/) {}
    virtual void OnFigureRemoved(FigInfo* /*figure*/) {}
    int flushIfImmediate();

    FigureDB m_db;
    FigInfo* m_first = nullptr;
    QHash<short, FigInfo*> m_byNumber;
    // One bit a number, set while the index holds it: the search for a free
    // number passes 64 numbers at a time, so a job of many thousand figures
    // does not probe every number below the one it gets.
    std::array<std::uint64_t, (MaxFigureNumber + 1) / 64> m_numberUsed{};
    void markNumber(int number, bool used);
    int m_flushImmediate = 1;
};
