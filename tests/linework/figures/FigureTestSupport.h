#pragma once

#include <initializer_list>
#include <vector>

#include "linework/figures/CFigures.h"
#include "tools/QvConst.h"

namespace figtest {

// One node of a hand-made figure: point id, position, segment type and
// second kind.
struct Node
{
    const char* id;
    double e, n, z = NOVALUE;
    int type = CFigures::SegLine;
    int arc = 0;
};

// Far from the origin, where lost digits would show.
constexpr double E0 = 500000.0;
constexpr double N0 = 4000000.0;

// Figures built in memory, without a table; the object frees them.
class FigureBuilder
{
public:
    FigInfo* make(std::initializer_list<Node> nodes, int kind = 0)
    {
        FigInfo* f = figures.CreateFigInfo();
        f->number = short(++m_number);
        f->kind = short(kind);
        for (const Node& d : nodes) {
            SegmentPnt* s = figures.CreateSegment(f, Pnt(QString::fromLatin1(d.id), d.e, d.n, d.z), d.type, f->last);
            s->arc = d.arc;
        }
        figures.InsertFigure(f, 0);
        return f;
    }
    // The node at a position, from 0.
    static SegmentPnt* at(const FigInfo* f, int index)
    {
        SegmentPnt* s = f->first;
        for (int i = 0; s && i < index; ++i) {
            s = s->next;
        }
        return s;
    }

    CFigures figures;

private:
    int m_number = 0;
};

} // namespace figtest
