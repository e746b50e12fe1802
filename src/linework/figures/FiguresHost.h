#pragma once

class CEdFcfDocBase;
class CFeatureDB;
class CFigures;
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

    // The figure list and the line command bar.
    // The open project's figures; none without a project.
    virtual CFigures* figures() const;
    // The project's attribute tables, only while its feature list is loaded.
    virtual CFeatureDB* featureDb() const;
    // True while group codes are on; the figure the engine works on then.
    virtual bool groupCodeFigure(int* number) const;
    // The line command bar forgets its node when it lies on the figure.
    virtual void dropLineBarSelection(FigInfo* figure);
    // The main frame leaves the line command bar's mode.
    virtual void leaveLineCommandBar();
    // The frame's topo bar layout (1 the compact one-row layout).
    virtual int topoBarKind() const;
    // The frame's tools for a figure: offsets (mode 12), drawing (16), the
    // partition of the segment at the node (27), staking the figure.
    virtual void showOffsetToolbar(FigInfo* figure);
    virtual void showDrawToolbar(FigInfo* figure);
    virtual void showLinePartition(SegmentPnt* node);
    virtual void stakeFigure(SegmentPnt* node);
    // A figure taken from a drawing becomes job points and a job figure.
    virtual void storeDrawingFigure(FigInfo* figure);
    // The main topo bar takes the figure up again (active, with its code).
    virtual void continueFigure(SegmentPnt* node);
};

FiguresHost& figuresHost();
// Null restores the defaults.
void setFiguresHost(FiguresHost* host);
