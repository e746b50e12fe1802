#pragma once

#include <QString>
#include <array>
#include <memory>

#include "frame/ToolBar.h"
#include "linework/figures/CFigures.h"

class CBtn;
struct FigInfo;
struct SegmentPnt;

// The map bar of the line commands (mode 6): the picked segment in the map's
// prompt line and the commands on it and its figure.
class CLineCmdBar : public CXGToolbar, public FigureRemovalWatcher
{
public:
    enum : UINT {
        IdClose = 2691, IdOffsets = 1152, IdFromDrawing = 2837, IdPartition = 1151, IdContinue = 62,
        IdReverse = 56, IdCloseFigure = 2338, IdEnd = 2397, IdDeleteSegment = 1627, IdDeleteFigure = 1636,
        IdChoose = 2986, IdSpline = 2894, IdStake = 1995, IdDrawing = 50, IdReport = 2815,
    };
    static constexpr int ButtonCount = 15;
    // The bar's height before scaling; the compact layout takes half + 3.
    static constexpr int StandardHeight = 76;
    static constexpr int MaxWidth = 400;

    enum Text {
        TextDrawingArcEnd = 22765, TextDrawingArc = 22766, TextDrawingCircle = 16254, TextDrawingLine = 22767,
        TextDrawingOther = 22768, TextArcPoint = 22770, TextArcPointOpen = 22771, TextArcCentre = 22772,
        TextArcCentreOpen = 22782, TextLine = 22773, TextDeleteSegmentTitle = 22775, TextDeleteSegment = 22776,
        TextSplineTitle = 22778, TextSpline = 22779, TextCloseTitle = 22780, TextClose = 22781,
        TextEndTitle = 27552, TextEnd = 27553, TextReportTitle = 15037,
    };

    explicit CLineCmdBar(DockEdge edge);
    ~CLineCmdBar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;

    // The frame enters the bar's mode for a node (none: nothing selected).
    void Start(SegmentPnt* node);
    void ShowSegment(SegmentPnt* node);
    // flag 1 clears the highlight; 0 draws it for the selection (or the
    // active figure); the map is redrawn either way.
    void HighlightFigure(int flag);
    // 1 for the one-row layout (the frame's topo bar kind 1).
    void SetCompactLayout(int compact);
    int IsCompactLayout() const { return m_compact; }
    int GetBarHeight() const;
    // Places the buttons now when a layout is pending.
    void LayOut();

    SegmentPnt* GetSelectedNode() const { return m_selected; }
    QString GetReport() const { return m_report; }
    // Forgets the selection when it lies on the figure.
    void DropSelectionOf(const FigInfo* figure);
    bool ButtonsCreated() const { return m_created; }
    CBtn* Button(UINT id) const;

    // The update rule of a command for a selected node (none) and its report.
    static bool IsCommandEnabled(UINT id, const SegmentPnt* selected, const QString& report);

    void figureNodeRemoved(SegmentPnt* node) override;
    void figureRemoved(FigInfo* figure) override;

    void OnClose();
    void OnOffsets();
    void OnFromDrawing();
    void OnPartition();
    void OnContinue();
    void OnReverse();
    void OnCloseFigure();
    void OnEnd();
    void OnDeleteSegment();
    void OnDeleteFigure();
    void OnChoose();
    void OnSpline();
    void OnStake();
    void OnDrawing();
    void OnReport();

    // The one bar of the frame, while it exists.
    static CLineCmdBar* Instance();

private:
    void createButtons();
    void dropSelection();
    // The bar's mode again, with nothing selected.
    void reenterEmpty();
    void clearHighlightAndRedraw();
    FigInfo* selectedFigure() const;

    SegmentPnt* m_selected = nullptr;
    QString m_report;
    int m_barHeight = 0;
    int m_compact = 0;
    bool m_layoutPending = true;
    bool m_created = false;
    std::array<std::unique_ptr<CBtn>, ButtonCount> m_buttons;
};

// Registers the bar's maker for the frame's line command slot.
void InstallLineCmdBar();
void RemoveLineCmdBar();
