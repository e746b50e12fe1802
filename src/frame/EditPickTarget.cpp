#include "frame/EditPickTarget.h"

#include "tools/controls/EditEx.h"

int CEditPickTarget::IsNumeric() const
{
    // The chooser asks whether the field takes a number from the point; the
    // only number it offers is the elevation.
    return m_edit.GetElevationFlag() ? 1 : 0;
}

void CEditPickTarget::SetLinkedPoint(const Pnt* point)
{
    if (point)
        m_edit.SetPoint(*point);
}

void CEditPickTarget::ModeReturn(const QString& text, double value)
{
    m_edit.ModeReturn(text, value);
}
