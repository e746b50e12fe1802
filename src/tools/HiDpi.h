#pragma once

// Screen scaling. Every size in the program is given for the base screen of
// 320 x 240 pixels (240 x 320 when held upright) and passes through here on its
// way to the real screen.
class CHiDpi
{
public:
    static constexpr int BaseWidth = 320;
    static constexpr int BaseHeight = 240;

    CHiDpi() = default;

    // Takes the screen size; the base is turned to the screen's orientation so
    // that an upright 240 x 320 screen scales by 1 and not by 0.75 / 1.33.
    // A size that is not positive leaves the scaling at 1.
    void InitScaling(int screenWidth, int screenHeight);

    // Pixel sizes at the base resolution to screen pixels, rounded half away
    // from zero.
    int ScaleX(int x) const;
    int ScaleY(int y) const;
    double ScaleX(double x) const;
    double ScaleY(double y) const;

    // Sizes taken from dialog templates and font sizes in tenths of a point;
    // fonts follow the vertical factor so that text keeps its line height.
    int ScaleX2(int x) const;
    int ScaleY2(int y) const;

    // 1 when the screen is larger than the base in both directions.
    int IsHD() const;

    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    int GetScreenWidth() const { return m_width; }
    int GetScreenHeight() const { return m_height; }

private:
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_width = BaseWidth;
    int m_height = BaseHeight;
};
