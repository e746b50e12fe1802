#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "frame/FrameMode.h"

class CAlignStakeRefLogic;
class CXGToolbar;
class IFrameMapView;
class IMapViewControl;
class IPickListener;
class IPickTarget;
class Object;
class Pnt;

// The staking arguments of a design point, passed through to the stake bar.
struct StakePointArgs
{
    std::array<double, 5> values{};
    void* auxiliary = nullptr; // for the laser layout
    int further = 0;
    // Staking along a reference line: the logic the bar guides with.
    CAlignStakeRefLogic* refLineLogic = nullptr;
};

// What the subsystems' bars and dialogs ask of the main window, so that they
// need not know the frame itself. The main frame implements it.
class IFrameOps
{
public:
    using PointChooserDone = std::function<int(int code, const Pnt* point)>;
    // The selected-area bar's points (their objects), valid during the call.
    using StakeAreaDone = std::function<void(int code, const std::vector<Object*>& objects)>;

    virtual ~IFrameOps() = default;

    virtual FrameMode GetMode() const = 0;
    virtual CXGToolbar* GetActiveBar() const = 0;
    virtual CXGToolbar* GetBar(FrameBar which) const = 0;
    virtual IFrameMapView* MapView() const = 0;
    // The map window's camera tools; null before it is made.
    virtual IMapViewControl* MapWindow() const = 0;
    virtual void RecalcLayout() = 0;
    virtual void UpdateToolbars(int withObservation = 1) = 0;
    virtual void* RunPointPicker(int arg) = 0;
    virtual CXGToolbar* EnterSelectPoint(int on, const QString& text1 = QString(), const QString& text2 = QString(),
                                         PointChooserDone completion = nullptr, int flag = 0,
                                         IPickTarget* edit = nullptr, int flag2 = 0) = 0;
    virtual void SetMapOperator(int code, IPickListener* listener) = 0;
    virtual void ResetMapOperator() = 0;
    virtual void SetViewControlState(int on) = 0;
    // Remembers the map's camera before a jump (1) or steps back (0).
    virtual void CameraHistory(int push) = 0;

    virtual void ShowObservationToolbar(int on) = 0;
    virtual void ShowStakeView(int on, const QString& text) = 0;
    virtual void UpdateStakeView() = 0;
    // One computed position for the graphical stake view: the navigation
    // method, the two deltas and the vertical one, speed, heading relative
    // to the reference, the target's circle reading and the angle to turn.
    virtual void UpdateStakeView(int method, double deltaA, double deltaB, double deltaZ, double speed,
                                 double heading, double targetHz, double turnAngle) = 0;
    virtual void RaiseStakeView() = 0;
    virtual void ShowStakeAlignmentBar(int on, void* alignment, int flag) = 0;
    virtual void ShowStakeElevationBar(int on, double value, const QString& text) = 0;
    virtual void ShowStakeBarFree(int on) = 0;
    virtual void ShowStakeTargetBar(int on, const Pnt* point) = 0;
    virtual void ShowStakePointBar(int on, void* designObject, const Pnt* point,
                                   const StakePointArgs& args = StakePointArgs()) = 0;
    virtual long ShowSectionViewBar(int on) = 0;
    virtual void ShowStakeAreaToolbar(int on, StakeAreaDone completion) = 0;
};

// The main window while there is one, else null.
IFrameOps* FrameOps();
void SetFrameOps(IFrameOps* frame);
