/*
 * Connects four kinds of toolbar to the frame's maker registry: installing gives each kind a
 * captureless lambda that allocates its bar for a dock edge and returns the raw pointer, and
 * removing puts null in the same four places.
 */
#include "cogo/PointToolbars.h"

#include "cogo/BaselineToolbar.h"
#include "cogo/InvertTool.h"
#include "cogo/LinePartitionToolbar.h"
#include "cogo/PatternToolbar.h"

void InstallPointToolbars()
{
    RegisterToolbarMaker(FrameBar::Baseline,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CBaselineToolbar(edge); });
    RegisterToolbarMaker(FrameBar::InvertTool,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CInvertTool(edge); });
    RegisterToolbarMaker(FrameBar::LinePartition,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CLinePartitionToolbar(edge); });
    RegisterToolbarMaker(FrameBar::Pattern,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CPatternToolbar(edge); });
}

void RemovePointToolbars()
{
    // The list must name the same kinds as InstallPointToolbars, or a maker would stay registered
    // after removal.
    for (FrameBar b : {FrameBar::Baseline, FrameBar::InvertTool, FrameBar::LinePartition, FrameBar::Pattern})
        RegisterToolbarMaker(b, nullptr);
}
