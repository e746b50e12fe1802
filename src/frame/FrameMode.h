#pragma once

#include <QString>
#include <array>
#include <bitset>

// The main frame's UI mode: which tool bar owns the map's input.
using FrameMode = int;

namespace FrameModes {
constexpr FrameMode Normal = 3;
constexpr FrameMode Mini = 4;
constexpr FrameMode PointTool = 5;
constexpr FrameMode LineCommands = 6;
constexpr FrameMode PointStaking = 7;
constexpr FrameMode Traverse = 8;
constexpr FrameMode PointChooser = 9;
constexpr FrameMode LineSelection = 10;
constexpr FrameMode OffsetIntersection = 11;
constexpr FrameMode OffsetTool = 12;
constexpr FrameMode View3D = 13;
constexpr FrameMode Invert = 14;
constexpr FrameMode NoBar15 = 15;
constexpr FrameMode Drawing = 16;
constexpr FrameMode Patterns = 17;
constexpr FrameMode PickIntoEdit = 18;
constexpr FrameMode MapSelection = 19;
constexpr FrameMode Parcel = 20;
constexpr FrameMode MapViewBar = 21;
constexpr FrameMode SlopeStaking = 22;
constexpr FrameMode Area = 23;
constexpr FrameMode Baseline = 24;
constexpr FrameMode Volume = 25;
constexpr FrameMode Resection = 26;
constexpr FrameMode LinePartition = 27;
constexpr FrameMode TemplateExport = 28;
constexpr FrameMode TemplateImport = 29;
constexpr FrameMode Road = 30;
constexpr FrameMode SelectedAreaStaking = 31;
constexpr FrameMode GroupCodes = 32;
constexpr FrameMode First = Normal;
constexpr FrameMode Last = GroupCodes;
} // namespace FrameModes

// The tool bars the frame makes, one slot each.
enum class FrameBar : int {
    Instrument,
    ViewControl,
    Staking,
    Traverse,
    Drawing,
    Pattern,
    Resection,
    LinePartition,
    TemplateExport,
    SelectedAreaStaking,
    TemplateImport,
    LineCommand,
    ParcelTool,
    SelectPoint,
    SelectLine,
    OffsetIntersection,
    Offset,
    View3D,
    InvertTool,
    Inverse,
    Area,
    Surface,
    MapTool,
    Baseline,
    PointTool,
    MapView,
    Topo1,
    Topo2,
    Topo3,
    Road,
    GroupCode,
    Observation,
    SectionView,
    Count
};
constexpr int kFrameBarCount = int(FrameBar::Count);
using FrameBarSet = std::bitset<kFrameBarCount>;

enum class DockEdge { Top, Bottom, Left, Right };

struct FrameBarInfo
{
    FrameBar bar;
    const char* className; // the class that owns the bar in its subsystem
    unsigned templateId;
    unsigned barId;
    DockEdge edge; // the instrument bar's edge depends on a setting, see FrameBarEdge
};

const FrameBarInfo& FrameBarInfoOf(FrameBar bar);
// The instrument bar docks right when the instrument controls go right
// (InstControls 1), else left; every other bar has a fixed edge.
DockEdge FrameBarEdge(FrameBar bar, int instControls);

// Creation order of the bars: on a landscape screen the instrument,
// staking and view-control bars come first, else last in reverse order;
// the observation and section view bars always come after the others.
std::array<FrameBar, kFrameBarCount> FrameBarCreationOrder(int landscape);

// The order in which UpdateToolbars shows and hides the bars. The first two
// entries are the current topo bar and the other one, which depend on the
// topo bar kind.
std::array<FrameBar, kFrameBarCount> FrameBarUpdateOrder(int topoBarKind);

// The topo bar that normal map mode shows.
FrameBar CurrentTopoBar(int topoBarKind);

// The bar that owns map input in a mode; false when the mode has none.
bool OwningBar(FrameMode mode, FrameBar* bar);

// What decides which bars a mode shows besides the mode itself.
struct BarVisibilityInput
{
    FrameMode mode = FrameModes::Normal;
    int topoBarKind = 1;
    int miniViewControl = 1;
    int miniInstrumentBar = 1;
    int stakeViewShown = 0;
    int projectShown = 0;
    // Whether the instrument bar may show at all (instrument type and
    // triggering, worked out by the frame).
    int instrumentBarAllowed = 1;
    int withObservation = 1;
    int observationState = 0;
};

// The bars UpdateToolbars shows; every other bar is hidden.
FrameBarSet BarsToShow(const BarVisibilityInput& in);

// The help page of a mode or of the bar kinds 0 (view control), 1 (robotic
// instrument bar) and 2 (GNSS bar); empty when it has none.
QString ModeHelpPageName(int kind, int topoBarKind);
// Index of a help kind in the frame's page cache, -1 for kinds without one.
int ModeHelpCacheIndex(int kind);
constexpr int kHelpCacheSize = 31;

// The enter and leave operations that remember the mode they were entered
// from. Each keeps its own program-wide saved mode, not the frame.
enum class ModeOp : int {
    PointTool,
    LineCommand,
    StakeAlignment,
    StakeTarget,
    StakePoint,
    TravIntersect,
    SelectPoint,
    SelectLine,
    OffsetIntersect,
    OffsetTool,
    View3D,
    Invert,
    Draw,
    Pattern,
    PickIntoEdit,
    MapTool,
    ParcelTool,
    Area,
    Baseline,
    Surface,
    Resection,
    LinePartition,
    TemplateSave,
    TemplateOpen,
    RoadTool,
    StakeArea,
    GroupCode,
    Count
};

// The saved mode of an operation (3 until the operation is first entered).
int& SavedMode(ModeOp op);
// Back to the state at program start: every saved mode 3.
void ResetSavedModes();
// The mode to return to when leaving: a saved mode equal to the
// operation's own is replaced by 3 first, and stored back as 3.
FrameMode TakeSavedMode(ModeOp op, FrameMode ownMode);
