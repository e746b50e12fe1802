#pragma once

class CEdFcfDocBase;
class CSvPnts;
struct FigInfo;
struct SegmentPnt;

// What the figures ask of the program. The defaults answer for a program
// without a project: no feature-code document, no tool bars.
class FiguresHost
{
public:
    virtual ~FiguresHost() = default;

    virtual CEdFcfDocBase* featureDoc() const;
    // The open project's point store.
    virtual CSvPnts* pointStore() const;
    // The figure number the last stored point joined (station state).
    virtual int lastFigureNumber() const;
    // The global PrefixCode setting.
    virtual bool prefixCode() const;
    // The application's low-memory check while loading.
    virtual void checkLowMemory();
    // A figure was started: the main topo tool bar hears of it.
    virtual void newFigureStarted(FigInfo* figure);
    // The active figure changed; `last` is its last node. With showLabel the
    // tool bar also shows the figure's label.
    virtual void activeFigureChanged(FigInfo* figure, SegmentPnt* last, bool showLabel);
    // A node was picked: the map enters the line command bar's mode.
    virtual void showLineCommandBar(SegmentPnt* node);
    // The application's line mode (0 ends line work and the active figure).
    virtual void setLineMode(int mode);
};

FiguresHost& figuresHost();
// Null restores the defaults.
void setFiguresHost(FiguresHost* host);
