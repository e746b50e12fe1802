#pragma once

#include <QString>

#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"

// The map's 3D tools (UI mode 13): orbit camera on and off, the orbit
// centre, the two reference grids and their settings, and the look from the
// station toward the backsight. Laid out in two rows while the view-control
// bar is compact, else in one.
class C3DCtrlBar : public CXGToolbar
{
public:
    enum : UINT {
        IdOrbit = 1794, IdHorzGrid = 1793, IdVertGrid = 59, IdOrbitCentre = 1211, IdSettings = 1209,
        IdStationView = 67, IdSpare = 70, IdClose = 52,
    };
    static constexpr int PickOrbitCentre = 1, PickGridOrigin = 2;
    static constexpr int MarkerOrbitCentre = 7;
    // The bar's own height before scaling: two rows of buttons.
    static constexpr int TemplateHeight = 76;

    explicit C3DCtrlBar(DockEdge edge);
    ~C3DCtrlBar() override;

    // The one bar of the run, for the point chooser's callback.
    static C3DCtrlBar* Instance();

    int StartBar() override;
    int Thickness() const override;
    void SetBarHeight(bool half);
    void SetCompactLayout(int compact);
    int IsCompactLayout() const { return m_compact; }

    void OnOrbit();
    void OnHorizontalGrid();
    void OnVerticalGrid();
    void OnStationView();
    void OnGridSettings();
    void OnOrbitCentre();
    void OnClose();
    // The point chooser's answer: code 2382 with a point, else none.
    int OnPointPicked(int code, const Pnt* point);
    void SetOrbitCentre(const Pnt* point);

    CBtn* Button(UINT id);
    QString GetRotationCentreId() const { return m_rotationCentreId; }
    int GetOrbitState() const { return m_orbitState; }
    int GetPickPurpose() const { return s_pickPurpose; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void SetUpButtons();
    void Layout();
    // Occupied and backsight point keys of the station set-up differ.
    bool HasStationSetup() const;
    bool IsOriented() const;

    CBtn m_buttons[8];
    bool m_made = false;
    bool m_active = false;
    bool m_layoutPending = false;
    QString m_rotationCentreId;
    int m_orbitState = 0;
    int m_barHeight = 0;
    int m_barWidth = 0;
    int m_compact = 1;
    static int s_pickPurpose;
    static C3DCtrlBar* s_instance;
};

void Install3DCtrlBar();
