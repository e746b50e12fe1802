#pragma once

#include "tools/Pnt.h"
#include "tools/lx/Curve.h"

// The program's circular arc element: summary text and drawing.
class CurveQV : public Curve
{
public:
    explicit CurveQV(Object* parent = nullptr) : Curve(parent) {}
    CurveQV(const CurveQV& o) : Curve(o.getParent()) { assignFrom(o); }
    CurveQV& operator=(const CurveQV& o)
    {
        assignFrom(o);
        return *this;
    }

    void getHUDInfo(QString& text) const override;
    // The middle of the arc as drawn; false when the arc draws nothing.
    bool DrawnMiddle(Pnt& middle) const;
    void DrawGeometry() const;
    void Draw();
    void OnLoaded();
    void SetLabelsVisible(int on);
    int GetLabelsVisible() const { return m_labels; }

private:
    int m_labels = 1;
};
