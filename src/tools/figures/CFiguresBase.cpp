/*
 * Keeps the figures as a singly linked list, each with a doubly linked chain of nodes, and mirrors
 * changes into the table m_db. A deletion goes to an open table first and touches memory only once
 * the table has accepted it, so a refused write leaves the chain standing. Refusals reach the
 * program through OnWriteFailed, and flushing follows m_flushImmediate. Nodes of figures of kind 6
 * are changed in memory without being saved.
 */
#include "tools/figures/CFiguresBase.h"

#include <bit>

#include <vector>

CFiguresBase::CFiguresBase(Object* parent) : Object(parent) {}

CFiguresBase::~CFiguresBase()
{
    freeAll();
    m_db.DBClose();
}

void CFiguresBase::DrawFigure(FigInfo*, std::intptr_t, int) {}

// New figures go to the head, so the list runs from the latest added to the earliest. A figure
// numbered 0 is listed but not indexed.
void CFiguresBase::addToList(FigInfo* figure)
{
    figure->next = m_first;
    m_first = figure;
    if (figure->number > 0) {
        m_byNumber.insert(figure->number, figure);
        markNumber(figure->number, true);
    }
}

// Number 130 is bit 2 of word 2, as 130 = 2 * 64 + 2.
void CFiguresBase::markNumber(int number, bool used)
{
    if (number < 0 || number > MaxFigureNumber)
        return;
    const std::uint64_t bit = std::uint64_t(1) << (number % 64);
    std::uint64_t& word = m_numberUsed[size_t(number / 64)];
    word = used ? (word | bit) : (word & ~bit);
}

void CFiguresBase::removeFromList(FigInfo* figure)
{
    // The link is the pointer that leads to the figure, so removing the head needs no case of its
    // own.
    FigInfo** link = &m_first;
    while (*link && *link != figure) {
        link = &(*link)->next;
    }
    if (*link) {
        *link = figure->next;
    }
    figure->next = nullptr;
    // The index may hold another figure under the same number; that entry and its bit then stay.
    if (m_byNumber.value(figure->number) == figure) {
        m_byNumber.remove(figure->number);
        markNumber(figure->number, false);
    }
}

// The removal hooks are not called here, so whoever holds pointers to figures or nodes must drop
// them by other means.
void CFiguresBase::freeAll()
{
    FigInfo* f = m_first;
    while (f) {
        FigInfo* next = f->next;
        delete f;
        f = next;
    }
    m_first = nullptr;
    m_byNumber.clear();
    m_numberUsed.fill(0);
}

// The node `after` must belong to the same figure. Sequence numbers are not touched; they are up
// to the caller.
void CFiguresBase::linkNode(FigInfo* figure, SegmentPnt* node, SegmentPnt* after)
{
    node->figure = figure;
    node->prev = after;
    if (after) {
        node->next = after->next;
        after->next = node;
    } else {
        node->next = figure->first;
        figure->first = node;
    }
    if (node->next) {
        node->next->prev = node;
    } else {
        figure->last = node;
    }
    ++figure->nodeCount;
}

void CFiguresBase::unlinkNode(SegmentPnt* node)
{
    FigInfo* figure = node->figure;
    if (node->prev) {
        node->prev->next = node->next;
    } else if (figure) {
        figure->first = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else if (figure) {
        figure->last = node->prev;
    }
    if (figure) {
        --figure->nodeCount;
    }
    node->prev = node->next = nullptr;
}

SegmentPnt* CFiguresBase::GetLastSegment(const FigInfo* figure) const
{
    if (!figure || !figure->first) {
        return nullptr;
    }
    if (figure->last && !figure->last->next && figure->last->figure == figure) {
        return figure->last;
    }
    SegmentPnt* n = figure->first;
    while (n->next) {
        n = n->next;
    }
    return n;
}

short CFiguresBase::GetNextNumAvailFrom(int start) const
{
    if (start < 1 || start > MaxFigureNumber) {
        start = 1;
    }
    // The first clear bit in [from, to).
    auto firstFree = [this](int from, int to) {
        for (int n = from; n < to;) {
            // The shift drops the numbers below n and brings in zeros at the top. With 70 and 71
            // taken, a search from 70 shifts word 1 by 6, counts two zero bits and returns 72.
            const std::uint64_t free = ~m_numberUsed[size_t(n / 64)] >> (n % 64);
            if (free) {
                const int hit = n + std::countr_zero(free);
                return hit < to ? hit : 0;
            }
            n = (n / 64 + 1) * 64;
        }
        return 0;
    };
    if (const int n = firstFree(start, MaxFigureNumber + 1))
        return short(n);
    // Wraps round to the numbers below start; 0 when these are taken too.
    return short(firstFree(1, start));
}

int CFiguresBase::flushIfImmediate()
{
    if (!m_flushImmediate) {
        return 1;
    }
    if (!m_db.DBFlush()) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    return 1;
}

int CFiguresBase::SaveFigure(FigInfo* figure)
{
    if (!figure || figure->kind == 6 || !m_db.IsOpen()) {
        return 0;
    }
    for (SegmentPnt* n = figure->first; n; n = n->next) {
        if (!m_db.UpdateSegment(*n)) {
            OnWriteFailed(m_db.ErrorText());
            return 0;
        }
    }
    // One flush serves all the nodes of the figure.
    return flushIfImmediate();
}

int CFiguresBase::SaveSegment(SegmentPnt* node)
{
    if (!node || !node->figure || node->figure->kind == 6 || !m_db.IsOpen()) {
        return 0;
    }
    if (!m_db.UpdateSegment(*node)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    return flushIfImmediate();
}

int CFiguresBase::ReverseFigure(FigInfo* figure, void*)
{
    if (!figure) {
        return 0;
    }
    // The nodes are collected first, as relinking overwrites their next pointers.
    std::vector<SegmentPnt*> nodes;
    for (SegmentPnt* n = figure->first; n; n = n->next) {
        nodes.push_back(n);
    }
    // The old records go before the renumbering: a chain numbered 1, 3, 7 becomes 1, 2, 3, and the
    // record of 7 would otherwise remain.
    if (m_db.IsOpen() && !m_db.DeleteFigure(figure->number)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    figure->first = figure->last = nullptr;
    figure->nodeCount = 0;
    SegmentPnt* after = nullptr;
    int seq = 0;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        (*it)->prev = (*it)->next = nullptr;
        (*it)->sequence = ++seq;
        linkNode(figure, *it, after);
        after = *it;
    }
    return m_db.IsOpen() ? SaveFigure(figure) : 1;
}

void CFiguresBase::dbSetFlushImmediate(int flag)
{
    m_flushImmediate = flag ? 1 : 0;
    if (m_flushImmediate && m_db.IsOpen()) {
        flushIfImmediate();
    }
}

// Nothing is flushed here; DeleteByPnt flushes once after all its deletions.
int CFiguresBase::DeleteNode(SegmentPnt* node)
{
    if (!node) {
        return 0;
    }
    if (m_db.IsOpen() && node->figure && node->figure->kind != 6 && !m_db.DeleteSegment(*node)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    OnNodeRemoved(node);
    unlinkNode(node);
    delete node;
    return 1;
}

int CFiguresBase::DeleteFigure(FigInfo* figure, int fromStore)
{
    if (!figure) {
        return 0;
    }
    if (!fromStore) {
        delete figure;
        return 1;
    }
    if (m_db.IsOpen() && figure->kind != 6 && !m_db.DeleteFigure(figure->number)) {
        OnWriteFailed(m_db.ErrorText());
        return 0;
    }
    OnFigureRemoved(figure);
    removeFromList(figure);
    delete figure;
    return 1;
}

// A refused record does not stop the renaming: the remaining nodes still take the new name, and
// the result is 0.
int CFiguresBase::RenamePnt(const QString& oldName, const QString& newName)
{
    int ok = 1;
    int changed = 0;
    for (FigInfo* f = m_first; f; f = f->next) {
        for (SegmentPnt* n = f->first; n; n = n->next) {
            if (n->pnt.GetIdTxt() == oldName) {
                n->pnt.SetIdTxt(newName);
                ++changed;
                if (m_db.IsOpen() && f->kind != 6 && !m_db.UpdateSegment(*n)) {
                    OnWriteFailed(m_db.ErrorText());
                    ok = 0;
                }
            }
        }
    }
    if (changed && ok) {
        ok = flushIfImmediate();
    }
    return ok;
}

int CFiguresBase::DeleteByPnt(const QString& name)
{
    int ok = 1;
    int changed = 0;
    FigInfo* f = m_first;
    while (f && ok) {
        FigInfo* nextFigure = f->next;
        SegmentPnt* n = f->first;
        int removed = 0;
        while (n && ok) {
            SegmentPnt* next = n->next;
            if (n->pnt.GetIdTxt() == name) {
                // The qualified call goes past any override in a derived class.
                ok = CFiguresBase::DeleteNode(n);
                ++removed;
            }
            n = next;
        }
        changed += removed;
        // Only a figure that lost its last node here goes; one that was empty before stays. Its
        // records have already gone with its nodes.
        if (ok && !f->first && removed) {
            OnFigureRemoved(f);
            removeFromList(f);
            delete f;
        }
        f = nextFigure;
    }
    if (changed && ok) {
        ok = flushIfImmediate();
    }
    return ok;
}
