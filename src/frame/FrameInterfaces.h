#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

class CgPoint;
class Pnt;
class QWidget;
class Shot;
struct SegmentPnt;

// What the frame asks of the parts around it. The bars, the map view and
// the edit fields implement these when they are built; the frame finds them
// with dynamic_cast and skips what is not there.

// The ten 32-bit words of a track update: the instrument position as three
// doubles, then four words that the view reads as it sees fit.
struct TrackValues
{
    std::array<std::uint32_t, 10> words{};

    static TrackValues From(double x, double y, double z, std::int32_t a, std::int32_t b, std::int32_t c,
                            std::int32_t d)
    {
        TrackValues v;
        const double xyz[3] = {x, y, z};
        std::memcpy(v.words.data(), xyz, sizeof xyz);
        const std::int32_t rest[4] = {a, b, c, d};
        std::memcpy(v.words.data() + 6, rest, sizeof rest);
        return v;
    }
    // A tracked position: north, east, elevation, then speed and heading,
    // which take the last four words.
    static TrackValues FromTrack(double north, double east, double elevation, double speed, double heading)
    {
        TrackValues v;
        const double all[5] = {north, east, elevation, speed, heading};
        std::memcpy(v.words.data(), all, sizeof all);
        return v;
    }
    // The i-th double: 0 to 2 the position, 3 the speed, 4 the heading.
    double Coordinate(int i) const
    {
        double d = 0;
        std::memcpy(&d, words.data() + 2 * i, sizeof d);
        return d;
    }
    std::int32_t Extra(int i) const { return std::int32_t(words[6 + i]); }
    bool operator==(const TrackValues&) const = default;
};

// The map view as the frame drives it.
class IFrameMapView
{
public:
    virtual ~IFrameMapView() = default;
    virtual void UpdateStakePosition(const TrackValues& values) = 0;
    virtual void CenterOnPoint(const Pnt& point) = 0;
    virtual void PanSteps(int dx, int dy) = 0;
    virtual void ZoomStep(int step) = 0;
    virtual void OrbitSteps(int dx, int dy) = 0;
    virtual void SetPromptText(const QString& text, int mode) = 0;
    virtual void SetOperator(int code) = 0;
    // Clears the prompt line and redraws the map.
    virtual void ClearPromptAndRefresh() { SetPromptText(QString(), 0); }
};

// The map window's camera tools as the view bars switch them.
class IMapViewControl
{
public:
    // The map view's camera-tool codes.
    enum ToolCode { ToolNone = 0, ToolZoom = 1, ToolZoomBox = 2, ToolPan = 6, ToolOrbit = 12 };

    virtual ~IMapViewControl() = default;
    virtual void SetPanOperator(int on) = 0;     // nonzero on
    virtual void SetZoomOperator(int on) = 0;    // 1 on, else off
    virtual void SetZoomBoxOperator(int on) = 0; // 1 on, else off
    virtual void SetOrbitOperator(int on) = 0;   // 1 on, else off
    // The standard view: the plan view, or the section while one is shown.
    virtual void ResetView() = 0;
    // 1 pushes the map's camera, any other value pops the newest one onto it.
    virtual void CameraHistory(int push) = 0;
    // The window's widget, where the map's keys arrive.
    virtual QWidget* ViewWidget() const = 0;
};

// The notice of a confirmed pick, and the flags that come with a picked
// object's name or ID text.
constexpr int kPickConfirmed = 2382;
constexpr int kPickTextFlags = 2304;

// Receives map picks when no pick callback is set. Kinds: 2 a stored point
// (from the map's pick operators the item is its CgPoint), 3 a figure node,
// 9 a window selection ended, 10 a design object.
class IPickListener
{
public:
    virtual ~IPickListener() = default;
    virtual int OnPickNotify(int code, const void* item, int extra, int kind) = 0;
};

// An edit field waiting for a value picked on the map.
class IPickTarget
{
public:
    virtual ~IPickTarget() = default;
    virtual int IsNumeric() const = 0;
    virtual void SetLinkedPoint(const Pnt* point) = 0;
    // The picked text comes back through the field's mode return.
    virtual void ModeReturn(const QString& text, double value) = 0;
};

// The staking bar's side of the stake-bar shot.
class IStakeShotBar
{
public:
    virtual ~IStakeShotBar() = default;
    virtual void SetShot(Shot shot) = 0;
};

// The instrument bar's display of a laser shot.
class IShotDisplayBar
{
public:
    virtual ~IShotDisplayBar() = default;
    virtual void DisplayShot(const Shot& shot) = 0;
};

// The point chooser's result.
class IPointChooserBar
{
public:
    virtual ~IPointChooserBar() = default;
    virtual const Pnt* GetChosenPoint() const = 0; // null when none was chosen
    virtual QString GetTypedText() const = 0;
};

// The inverse bar's two results (first: which 0, second: which 1), and its
// start on entering its mode: a first point or none, and the kind of result
// a waiting edit field wants (0 when none waits).
class IInverseResultBar
{
public:
    virtual ~IInverseResultBar() = default;
    virtual int GetResult(int which, QString* text, double* value) const = 0;
    virtual void StartInverse(CgPoint* /*start*/, int /*wantedKind*/) {}
};

// The line chooser's result.
class ILineChooserBar
{
public:
    virtual ~ILineChooserBar() = default;
    virtual void* GetChosenObject() const = 0;
    virtual void* GetChosenAlignment() const = 0;
    // The figure segment chosen with segments only; null otherwise.
    virtual const SegmentPnt* GetChosenSegment() const { return nullptr; }
};

// The view-control bar's navigation state (a camera-tool code of
// IMapViewControl: 6 pan, 1 zoom, 12 orbit, 0 none) and
// the map's follow mode.
class IViewControlBar
{
public:
    virtual ~IViewControlBar() = default;
    virtual int GetNavState() const = 0;
    virtual void SetNavState(int state) = 0;
    virtual void SetTrackMode(int on) = 0;
    // The bar's model colour mode (1 for a bar without one); setting it
    // sets the map's too.
    virtual int GetModelColourMode() const { return 1; }
    virtual void SetModelColourMode(int /*mode*/) {}
    // The orbit flag the 3D bar keeps while its orbit is on.
    virtual int GetOrbitFlag() const { return 0; }
    virtual void SetOrbitFlag(int /*on*/) {}
    // 1 while the bar is in its compact layout, which gives the 3D bar its
    // two-row layout.
    virtual int GetCompactLayout() const { return 1; }
};

// The station and offset bar as the frame enters and leaves its mode: the
// line is a figure (FigInfo) or an alignment (Object), the point a job
// point to start from or null.
class IStationOffsetBar
{
public:
    virtual ~IStationOffsetBar() = default;
    virtual void ShowForLine(void* figure, void* alignment, const Pnt* point) = 0;
    virtual void Recompute(int clearOnly) = 0;
};
