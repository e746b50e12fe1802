#pragma once

#include <QString>
#include <memory>

#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"

class CBtn;
class CStatic;

// The bar of a location tapped on the map (UI mode 19): its coordinates,
// the distance and direction between successive taps, storing it as a point
// and turning a motorised total station to it.
class CMapToolbar : public CXGToolbar
{
public:
    enum : UINT { IdCoords = 1774, IdMeasureText = 1776, IdMeasure = 1611, IdTurn = 2014, IdStore = 1771,
                  IdClose = 52 };
    static constexpr int MarkerKind = 1;
    static constexpr int LineGroup = 0;

    explicit CMapToolbar(DockEdge edge);
    ~CMapToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;

    // A tap: the location (null for none).
    void Start(const Pnt* point);
    void OnMeasure();
    void OnTurn();
    void OnStore();
    void Close();
    // Whether the turn command can reach the instrument.
    bool CanTurn() const;

    bool IsMeasuring() const;
    double GetAccumulated() const { return m_accumulated; }
    const Pnt& GetCurrent() const { return m_current; }
    const Shot& GetShot() const { return m_shot; }
    QString GetCoordsText() const { return m_coordsText; }
    QString GetMeasureText() const { return m_measureText; }

private:
    void CreateControls();
    void LayOut();
    void WriteTexts();
    void DrawMarker(const Pnt& point);

    Pnt m_current, m_previous;
    double m_accumulated = 0.0;
    QString m_coordsText, m_measureText;
    Shot m_shot;
    bool m_controlsCreated = false;
    std::unique_ptr<CStatic> m_coords, m_measureField;
    std::unique_ptr<CBtn> m_measure, m_turn, m_store, m_close;
};
