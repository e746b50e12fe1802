#pragma once

#include <QString>
#include <cstdint>

// A feature definition: how the points and figures of one code are
// described and drawn. The feature-code document owns them; points, figures
// and automap entries only point at them.
class FeatureControl
{
public:
    static constexpr int MaxCodeLength = 50;

    QString GetCode() const { return m_code; }
    // Cut to MaxCodeLength characters.
    void SetCode(const QString& code) { m_code = code.left(MaxCodeLength); }
    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString& text) { m_description = text; }
    // Position in the library file as text ("1" for the first record).
    QString GetNumber() const { return m_number; }
    void SetNumber(const QString& number) { m_number = number; }

    // Marker symbol 0-26, its scale (0 < scale <= 9.99) and colour index 0-255.
    short GetSymbol() const { return m_symbol; }
    void SetSymbol(short symbol) { m_symbol = symbol; }
    float GetSymbolScale() const { return m_symbolScale; }
    void SetSymbolScale(float scale) { m_symbolScale = scale; }
    short GetSymbolColour() const { return m_symbolColour; }
    void SetSymbolColour(short colour) { m_symbolColour = colour; }

    // 'y' or 'Y' when points of the code are joined into lines.
    char GetConnect() const { return m_connect; }
    void SetConnect(char letter) { m_connect = letter; }
    bool IsConnected() const { return m_connect == 'y' || m_connect == 'Y'; }
    // 1 when a connected code's lines are not drawn.
    int GetSuppressLines() const { return m_suppressLines; }
    void SetSuppressLines(int on) { m_suppressLines = on; }
    QString GetLineLayer() const { return m_lineLayer; }
    void SetLineLayer(const QString& layer) { m_lineLayer = layer; }
    short GetLineColour() const { return m_lineColour; }
    void SetLineColour(short colour) { m_lineColour = colour; }

    // 1 keeps the code's points out of the point surface.
    int GetExcludeFromSurface() const { return m_excludeFromSurface; }
    void SetExcludeFromSurface(int on) { m_excludeFromSurface = on; }
    // Zone number given to points stored with this code.
    int GetZone() const { return m_zone; }
    void SetZone(int zone) { m_zone = zone; }

    // The graphics style segment the code draws with; 0 before it exists.
    std::intptr_t GetStyleKey() const { return m_styleKey; }
    void SetStyleKey(std::intptr_t key) { m_styleKey = key; }
    // The map sub-segment the code's figures are drawn in; 0 before it exists.
    std::intptr_t GetFigureSegmentKey() const { return m_figureSegmentKey; }
    void SetFigureSegmentKey(std::intptr_t key) { m_figureSegmentKey = key; }

    // The map group the code's design points are drawn in, and whether the
    // map has drawn a point of the code (the DXF export lists the layers of
    // such features only).
    std::intptr_t GetGroupKey() const { return m_groupKey; }
    void SetGroupKey(std::intptr_t key) { m_groupKey = key; }
    int GetInUse() const { return m_inUse; }
    void SetInUse(int inUse) { m_inUse = inUse; }

private:
    QString m_code;
    QString m_name;
    QString m_description;
    QString m_number;
    short m_symbol = 2;
    float m_symbolScale = 0.5f;
    short m_symbolColour = 0;
    char m_connect = 'n';
    int m_suppressLines = 0;
    QString m_lineLayer = QStringLiteral("0");
    short m_lineColour = 0;
    int m_excludeFromSurface = 0;
    int m_zone = 0;
    std::intptr_t m_styleKey = 0;
    std::intptr_t m_figureSegmentKey = 0;
    std::intptr_t m_groupKey = 0;
    int m_inUse = 0;
};
