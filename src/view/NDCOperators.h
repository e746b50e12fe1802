#pragma once

// The mouse operators that move the map camera while the user drags: orbit,
// pan, zoom and zoom window. Each is installed on the map view by the view
// window's camera commands; the view deletes it when the next one comes.

#include "platform/graphics/HBase.h"

class NDCView;

class NDCOpCameraOrbit : public HBaseOperator
{
public:
    explicit NDCOpCameraOrbit(HBaseView* view);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Orbit Camera"; }
    int OnLButtonDownAndMove(HEventInfo& event) override;

    // The unit-sphere point of a window point.
    static hk::DPt SpherePoint(double x, double y);

    float m_angles[3] = {}; // vertical, horizontal, roll, of the last move
    bool m_showBox = true;  // the model's box is drawn while orbiting
    bool m_lockHorizontal = false, m_lockVertical = false, m_lockRoll = false;

private:
    float m_lastMouse[2] = {};
};

class NDCOpCameraPan : public HBaseOperator
{
public:
    explicit NDCOpCameraPan(HBaseView* view);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnMButtonDown(HEventInfo& event) override { return OnLButtonDown(event); }
    int OnMButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Realtime 2D Camera Pan"; }
    int OnLButtonDownAndMove(HEventInfo& event) override;
    int OnMButtonDownAndMove(HEventInfo& event) override { return OnLButtonDownAndMove(event); }
};

class NDCOpCameraZoom : public HBaseOperator
{
public:
    explicit NDCOpCameraZoom(HBaseView* view);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Realtime Zoom"; }
    int OnLButtonDownAndMove(HEventInfo& event) override;

private:
    // the camera at button down
    hk::DPt m_direction, m_target;
    double m_width = 0, m_height = 0, m_distance = 0;
};

class NDCOpCameraZoomBox : public HBaseOperator
{
public:
    explicit NDCOpCameraZoomBox(HBaseView* view);
    int OnLButtonDown(HEventInfo& event) override;
    int OnLButtonUp(HEventInfo& event) override;
    int OnLButtonDblClk(HEventInfo& event) override { return HBaseOperator::OnLButtonDblClk(event); }
    HBaseOperator* Clone() override;
    const char* GetName() override { return "Zoom Window"; }
    int OnLButtonDownAndMove(HEventInfo& event) override;

    bool m_showCentre = true;

private:
    int Finish();
    hk::DPt m_corner1, m_corner2;
    bool m_zoomDone = false;
};
