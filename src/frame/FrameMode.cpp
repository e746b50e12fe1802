#include "frame/FrameMode.h"

namespace {

using B = FrameBar;
using E = DockEdge;

const FrameBarInfo kBars[kFrameBarCount] = {
    {B::Instrument, "CT2DialogBar", 2059, 2059, E::Right},
    {B::ViewControl, "CViewControlDlg", 2065, 2065, E::Top},
    {B::Staking, "CStakeBar", 2076, 2076, E::Bottom},
    {B::Traverse, "CTravIntersect", 2032, 2032, E::Bottom},
    {B::Drawing, "CDrawToolbar", 2902, 2902, E::Bottom},
    {B::Pattern, "CPatternToolbar", 2906, 2906, E::Bottom},
    {B::Resection, "CResectionToolbar", 2975, 2975, E::Bottom},
    {B::LinePartition, "CLinePartitionToolbar", 2979, 2979, E::Bottom},
    {B::TemplateExport, "CTemplateSaveToolbar", 2983, 2983, E::Bottom},
    // The same template and bar number as the template export bar; nothing
    // looks bars up by number.
    {B::SelectedAreaStaking, "CSTKSelectedAreaToolbar", 2983, 2983, E::Bottom},
    {B::TemplateImport, "CTemplateOpenToolbar", 2986, 2986, E::Bottom},
    {B::LineCommand, "CLineCmdBar", 2027, 2027, E::Bottom},
    {B::ParcelTool, "CParcelTool", 2028, 2028, E::Bottom},
    {B::SelectPoint, "CSelectPointToolbar", 2069, 2069, E::Bottom},
    {B::SelectLine, "CSelectLineToolbar", 2905, 2905, E::Bottom},
    {B::OffsetIntersection, "COffsetX", 2057, 2057, E::Bottom},
    {B::Offset, "COffsetToolbar", 2889, 2889, E::Bottom},
    {B::View3D, "C3DCtrlBar", 2109, 2109, E::Bottom},
    {B::InvertTool, "CInvertTool", 2113, 2113, E::Bottom},
    {B::Inverse, "CInverseToolbar", 2163, 2163, E::Bottom},
    {B::Area, "CAreaToolbar", 2696, 2696, E::Bottom},
    {B::Surface, "CSurfaceToolbar", 2850, 2850, E::Bottom},
    {B::MapTool, "CMapToolbar", 2189, 2189, E::Bottom},
    // Carries the area bar's bar number.
    {B::Baseline, "CBaselineToolbar", 2813, 2696, E::Bottom},
    {B::PointTool, "CPointTool", 2031, 2031, E::Bottom},
    {B::MapView, "CMapViewBar", 2578, 2578, E::Bottom},
    {B::Topo1, "CTopoToolbar1", 2029, 2029, E::Bottom},
    {B::Topo2, "CTopoToolbar2", 2147, 2147, E::Bottom},
    {B::Topo3, "CTopoToolbar3", 2901, 2901, E::Bottom},
    {B::Road, "CRoadTool", 3451, 3451, E::Bottom},
    {B::GroupCode, "CGroupCodeToolbar", 3586, 3586, E::Bottom},
    {B::Observation, "CObservationToolbar", 2992, 2992, E::Top},
    {B::SectionView, "CNDCSectionViewbar", 2636, 2636, E::Top},
};

// Bars between the three screen-dependent ones and the two last ones.
const FrameBar kMiddle[] = {
    B::Traverse, B::Drawing, B::Pattern, B::Resection, B::LinePartition, B::TemplateExport,
    B::SelectedAreaStaking, B::TemplateImport, B::LineCommand, B::ParcelTool, B::SelectPoint,
    B::SelectLine, B::OffsetIntersection, B::Offset, B::View3D, B::InvertTool, B::Inverse,
    B::Area, B::Surface, B::MapTool, B::Baseline, B::PointTool, B::MapView, B::Topo1,
    B::Topo2, B::Topo3, B::Road, B::GroupCode,
};

struct ModeRow
{
    FrameMode mode;
    bool hasOwner;
    FrameBar owner;
    bool instrumentBar;
    const char* help;
};

// Mode 3 and 4 are worked out in code (topo bar kind, mini switches).
const ModeRow kModes[] = {
    {FrameModes::Normal, false, B::Topo3, true, nullptr},
    {FrameModes::Mini, true, B::Topo2, false, "Mini_Toolbar_Control.htm"},
    {FrameModes::PointTool, true, B::PointTool, false, "Point_Toolbar.htm"},
    {FrameModes::LineCommands, true, B::LineCommand, false, "Line_Toolbar.htm"},
    {FrameModes::PointStaking, true, B::Staking, true, "Point_Staking_Toolbar.htm"},
    {FrameModes::Traverse, true, B::Traverse, false, "Traverse_Intersect.htm"},
    {FrameModes::PointChooser, true, B::SelectPoint, false, "Point_Chooser.htm"},
    {FrameModes::LineSelection, true, B::SelectLine, false, "Select_Line_Toolbar.htm"},
    {FrameModes::OffsetIntersection, true, B::OffsetIntersection, false, "Offset_Intersection.htm"},
    {FrameModes::OffsetTool, true, B::Offset, false, "Offset_Tool.htm"},
    {FrameModes::View3D, true, B::View3D, false, "3D_View_Toolbar.htm"},
    {FrameModes::Invert, true, B::InvertTool, false, "Add_Invert.htm"},
    {FrameModes::NoBar15, false, B::Topo3, false, nullptr},
    {FrameModes::Drawing, true, B::Drawing, false, "Draw_Tool.htm"},
    {FrameModes::Patterns, true, B::Pattern, false, "Point_Patterns.htm"},
    {FrameModes::PickIntoEdit, true, B::Inverse, false, "Inverse.htm"},
    {FrameModes::MapSelection, true, B::MapTool, true, "Map_Select_Toolbar.htm"},
    {FrameModes::Parcel, true, B::ParcelTool, false, nullptr},
    {FrameModes::MapViewBar, true, B::MapView, false, nullptr},
    {FrameModes::SlopeStaking, true, B::SectionView, true, "Alignment_Slope_Staking.htm"},
    {FrameModes::Area, true, B::Area, false, "Area.htm"},
    {FrameModes::Baseline, true, B::Baseline, false, "Baseline_Offset.htm"},
    {FrameModes::Volume, true, B::Surface, false, "Volume_Calculation.htm"},
    {FrameModes::Resection, true, B::Resection, true, "measurement-mode-reference-point.htm"},
    {FrameModes::LinePartition, true, B::LinePartition, false, "partition.htm"},
    {FrameModes::TemplateExport, true, B::TemplateExport, false, "template-export.htm"},
    {FrameModes::TemplateImport, true, B::TemplateImport, false, "template-import.htm"},
    {FrameModes::Road, true, B::Road, false, nullptr},
    {FrameModes::SelectedAreaStaking, true, B::SelectedAreaStaking, false, nullptr},
    {FrameModes::GroupCodes, true, B::GroupCode, true, "group_codes.htm"},
};

const ModeRow* RowOf(FrameMode mode)
{
    if (mode < FrameModes::First || mode > FrameModes::Last)
        return nullptr;
    return &kModes[mode - FrameModes::First];
}

std::array<int, int(ModeOp::Count)>& SavedModes()
{
    static std::array<int, int(ModeOp::Count)> saved = [] {
        std::array<int, int(ModeOp::Count)> a{};
        a.fill(FrameModes::Normal);
        return a;
    }();
    return saved;
}

} // namespace

const FrameBarInfo& FrameBarInfoOf(FrameBar bar)
{
    return kBars[int(bar)];
}

DockEdge FrameBarEdge(FrameBar bar, int instControls)
{
    if (bar == B::Instrument)
        return instControls == 1 ? E::Right : E::Left;
    return kBars[int(bar)].edge;
}

std::array<FrameBar, kFrameBarCount> FrameBarCreationOrder(int landscape)
{
    std::array<FrameBar, kFrameBarCount> order{};
    int n = 0;
    if (landscape == 1) {
        order[n++] = B::Instrument;
        order[n++] = B::Staking;
        order[n++] = B::ViewControl;
    }
    for (FrameBar b : kMiddle)
        order[n++] = b;
    if (landscape != 1) {
        order[n++] = B::ViewControl;
        order[n++] = B::Staking;
        order[n++] = B::Instrument;
    }
    order[n++] = B::Observation;
    order[n++] = B::SectionView;
    return order;
}

FrameBar CurrentTopoBar(int topoBarKind)
{
    return topoBarKind == 1 ? B::Topo3 : B::Topo1;
}

std::array<FrameBar, kFrameBarCount> FrameBarUpdateOrder(int topoBarKind)
{
    const FrameBar current = CurrentTopoBar(topoBarKind);
    const FrameBar other = current == B::Topo3 ? B::Topo1 : B::Topo3;
    return {current, other, B::Topo2, B::MapView, B::MapTool, B::ViewControl, B::LineCommand,
            B::View3D, B::ParcelTool, B::Staking, B::SelectPoint, B::SelectLine, B::PointTool,
            B::Drawing, B::Pattern, B::Resection, B::LinePartition, B::TemplateExport,
            B::SelectedAreaStaking, B::TemplateImport, B::Instrument, B::Observation, B::Traverse,
            B::OffsetIntersection, B::Offset, B::InvertTool, B::Inverse, B::Area, B::Surface,
            B::Baseline, B::SectionView, B::Road, B::GroupCode};
}

bool OwningBar(FrameMode mode, FrameBar* bar)
{
    const ModeRow* row = RowOf(mode);
    if (!row || !row->hasOwner)
        return false;
    if (bar)
        *bar = row->owner;
    return true;
}

FrameBarSet BarsToShow(const BarVisibilityInput& in)
{
    FrameBarSet show;
    const ModeRow* row = RowOf(in.mode);
    bool viewControl = true;
    bool instrument = false;
    if (row) {
        instrument = row->instrumentBar;
        switch (in.mode) {
        case FrameModes::Normal:
            show.set(int(CurrentTopoBar(in.topoBarKind)));
            break;
        case FrameModes::Mini:
            viewControl = in.miniViewControl == 1;
            instrument = in.miniInstrumentBar == 1;
            show.set(int(B::Topo2));
            break;
        case FrameModes::PointStaking:
            viewControl = in.stakeViewShown != 1;
            show.set(int(B::Staking));
            break;
        case FrameModes::SlopeStaking:
            viewControl = false;
            show.set(int(B::SectionView));
            show.set(int(B::Staking));
            break;
        default:
            if (row->hasOwner)
                show.set(int(row->owner));
            break;
        }
    }
    // Before the first project neither the map controls nor the instrument
    // have anything to act on.
    if (in.projectShown != 1) {
        viewControl = false;
        instrument = false;
        show.reset(int(B::Topo1));
        show.reset(int(B::Topo3));
    }
    if (in.instrumentBarAllowed != 1)
        instrument = false;
    show.set(int(B::ViewControl), viewControl);
    show.set(int(B::Instrument), instrument);
    show.set(int(B::Observation), in.withObservation == 1 && in.observationState == 1);
    return show;
}

QString ModeHelpPageName(int kind, int topoBarKind)
{
    switch (kind) {
    case 0: return QStringLiteral("display_toolbar.htm");
    case 1: return QStringLiteral("Robotic_Instrument_Toolbar.htm");
    case 2: return QStringLiteral("GPS_Toolbar.htm");
    case FrameModes::Normal:
        return topoBarKind == 1 ? QStringLiteral("stakeout-mode.htm") : QStringLiteral("linework-mode.htm");
    default: break;
    }
    const ModeRow* row = RowOf(kind);
    return row && row->help ? QString::fromLatin1(row->help) : QString();
}

int ModeHelpCacheIndex(int kind)
{
    if (kind >= 0 && kind <= 29)
        return kind;
    if (kind == 32)
        return 30;
    return -1;
}

int& SavedMode(ModeOp op)
{
    return SavedModes()[int(op)];
}

void ResetSavedModes()
{
    SavedModes().fill(FrameModes::Normal);
}

FrameMode TakeSavedMode(ModeOp op, FrameMode ownMode)
{
    int& saved = SavedMode(op);
    if (saved == ownMode)
        saved = FrameModes::Normal;
    return saved;
}
