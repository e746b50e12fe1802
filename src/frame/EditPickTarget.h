#pragma once

#include "frame/FrameInterfaces.h"

class CEditEx;

// A program edit field lent to the frame's map pickers: the point chooser
// links the picked point and hands back its name (or its elevation when the
// field wants one); the inverse bar hands back its direction or distance
// with the exact value. The field must outlive the pick.
class CEditPickTarget : public IPickTarget
{
public:
    explicit CEditPickTarget(CEditEx& edit) : m_edit(edit) {}

    int IsNumeric() const override;
    void SetLinkedPoint(const Pnt* point) override;
    void ModeReturn(const QString& text, double value) override;

private:
    CEditEx& m_edit;
};
