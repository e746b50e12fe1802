#pragma once

#include "tools/Pnt.h"
#include "tools/lx/Spiral.h"

#include <vector>

// The program's clothoid element: summary text and drawing as a polyline.
class SpiralQV : public Spiral
{
public:
    explicit SpiralQV(Object* parent = nullptr) : Spiral(parent) {}
    SpiralQV(const SpiralQV& o) : Spiral(o.getParent()) { assignFrom(o); }
    SpiralQV& operator=(const SpiralQV& o)
    {
        assignFrom(o);
        return *this;
    }

    void getHUDInfo(QString& text) const override;
    // The vertices drawn with `steps` chords, from the element's start; empty
    // when the spiral cannot be drawn.
    std::vector<Pnt> DrawnVertices(int steps) const;
    void DrawGeometry() const;
    void Draw();
    void OnLoaded();
};
