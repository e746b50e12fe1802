#pragma once

class CWnd;

// What the map tool bars' helpers ask of the program. The default answers
// for a program without a main window.
class MapToolbarHost
{
public:
    virtual ~MapToolbarHost() = default;
    // The map view goes back to its default mouse operator.
    virtual void resetMapOperator();
};

MapToolbarHost& mapToolbarHost();
// Null restores the default.
void setMapToolbarHost(MapToolbarHost* host);

// The map bars' scaling on a high-resolution screen: the bar keeps its place
// and width, its height and font follow the screen. Scaling is taken from the
// height the bar had before it was first scaled, so a bar scaled again does
// not grow again. Nothing outside high-resolution mode.
void ApplyScaling(CWnd* bar);

// Run by a map tool when it finishes or is cancelled: no standing prompt and
// the default mouse operator.
void ClearPromptAndRefreshView();
