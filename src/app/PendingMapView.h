#pragma once

#include <QString>

#include "frame/FrameInterfaces.h"

class NDCView;
class Pnt;

// The frame's calls into the program's map view; nothing while the view
// window has made no view yet.
class CPendingMapView : public IFrameMapView
{
public:
    // The ten words hold north, east, elevation, speed and heading.
    void UpdateStakePosition(const TrackValues& values) override;
    void CenterOnPoint(const Pnt& point) override;
    void PanSteps(int dx, int dy) override;
    void ZoomStep(int step) override;
    void OrbitSteps(int dx, int dy) override;
    void SetPromptText(const QString& text, int mode) override;
    void SetOperator(int code) override;

private:
    static NDCView* View();
};
