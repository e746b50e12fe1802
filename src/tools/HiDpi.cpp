#include "tools/HiDpi.h"

#include <cmath>

namespace {

int roundToInt(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

void CHiDpi::InitScaling(int screenWidth, int screenHeight)
{
    if (screenWidth <= 0 || screenHeight <= 0) {
        m_scaleX = m_scaleY = 1.0;
        m_width = BaseWidth;
        m_height = BaseHeight;
        return;
    }
    m_width = screenWidth;
    m_height = screenHeight;
    const bool upright = screenHeight > screenWidth;
    const int baseW = upright ? BaseHeight : BaseWidth;
    const int baseH = upright ? BaseWidth : BaseHeight;
    m_scaleX = double(screenWidth) / baseW;
    m_scaleY = double(screenHeight) / baseH;
}

int CHiDpi::ScaleX(int x) const
{
    return roundToInt(x * m_scaleX);
}

int CHiDpi::ScaleY(int y) const
{
    return roundToInt(y * m_scaleY);
}

double CHiDpi::ScaleX(double x) const
{
    return x * m_scaleX;
}

double CHiDpi::ScaleY(double y) const
{
    return y * m_scaleY;
}

int CHiDpi::ScaleX2(int x) const
{
    return roundToInt(x * m_scaleX);
}

int CHiDpi::ScaleY2(int y) const
{
    return roundToInt(y * m_scaleY);
}

int CHiDpi::IsHD() const
{
    return (m_scaleX > 1.0 && m_scaleY > 1.0) ? 1 : 0;
}
