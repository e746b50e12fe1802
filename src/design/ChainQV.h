#pragma once

#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Chain.h"
#include "tools/lx/End.h"

#include <vector>

// The program's chain: straight segments and arcs through the design points
// its names resolve to (a point of point geometry 2 is an arc's middle).
class ChainQV : public Chain
{
public:
    explicit ChainQV(Object* parent = nullptr) : Chain(parent) {}
    ChainQV(const ChainQV& o) : Chain(o.getParent()) { assignFrom(o); }
    ChainQV& operator=(const ChainQV& o)
    {
        assignFrom(o);
        return *this;
    }

    // Total plan length of the segments; 0 without names.
    double GetChainLength() const;
    // The segments in order: plan length and whether it is an arc through
    // three points; what GetChainLength adds up.
    struct Segment
    {
        double length = 0.0;
        bool arc = false;
    };
    std::vector<Segment> GetSegments() const;
    int getPntAtDistanceOffset(Pnt& out, double distance, double offset) const override;
    int getDistanceOffsetAtPnt(double* distance, double* offset, double e, double n) const override;
    double GetStartDirection() const;
    double GetEndDirection() const;
    // The end point with its reference set to the last name; null when that
    // name resolves to nothing. The chain keeps it.
    End* GetEndPoint();
    int AllPointsExist() const;
    void DrawGeometry() const;
    void Draw();
    // Names from the element's text, split at spaces only. Texts of 16384
    // characters or more are refused with a message.
    void OnLoadText(const QString& text);
    void OnEndElement(const QString& text) override { OnLoadText(text); }

private:
    struct Node
    {
        Pnt pnt;
        int geometry = 0;
    };
    // The names resolved, in order; names that resolve to nothing are left out.
    std::vector<Node> resolved() const;
    const CgPoint* find(const QString& name) const;
};
