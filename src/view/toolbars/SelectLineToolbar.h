#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"

class AlignmentQV;
class CBtn;
class CComboEx;
class CEditEx;
class CFigures;
class CgPoint;
class CStatic;
class Object;
struct FigInfo;
struct SegmentPnt;

// The line selection bar (UI mode 10): a whole figure, one of its segments,
// a line by two or three job points or an alignment, chosen on the map or
// typed, drawn in the sketch "selectline" and handed back to the caller
// that the frame remembers. A segment or a line by points comes back as a
// temporary figure that the bar owns until its next accept.
class CSelectLineToolbar : public CXGToolbar, public IPickListener, public ILineChooserBar
{
public:
    enum : UINT {
        IdKindCaption = 1084, IdKind = 1246, IdReverse = 1983, IdAccept = 1481, IdCancel = 1501,
        IdSummary = 2799, IdPointKindCaption = 2942, IdPointKind = 2804, IdStartCaption = 2938,
        IdStart = 2939, IdEndCaption = 2946, IdEnd = 2947, IdThirdCaption = 2948, IdThird = 2949,
        IdAlignmentCaption = 3501, IdAlignment = 3502,
    };
    enum LineKind { KindFigure = 1, KindSegment = 2, KindPoints = 3, KindAlignment = 5 };
    enum PointKind { Straight = 0, ArcClockwise = 1, ArcCounterClockwise = 2, ArcThroughPoint = 3 };
    static constexpr int TextSpline = 32080, TextDrawingSegment = 32082;

    explicit CSelectLineToolbar(DockEdge edge);
    ~CSelectLineToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Start(int segmentsOnly);
    void ApplyLineKind();
    void ApplyPointLineKind();
    void ResolvePoints();
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    void DrawSketch(int clearOnly);
    void BuildSummary();
    void Accept();
    void Cancel();
    void Reverse();
    // A point field gained (1) or lost (0) the focus; which 1 start, 2 end, 3 third.
    void OnPointFieldFocus(int which, int gained);

    // ILineChooserBar: the figure handed back (the chosen one or the
    // temporary one) and the alignment.
    void* GetChosenObject() const override;
    void* GetChosenAlignment() const override;
    const SegmentPnt* GetChosenSegment() const override;
    SegmentPnt* GetSegment() const { return m_segment; }
    int GetLineKind() const { return m_lineKind; }
    int IsValid() const { return m_valid; }
    int IsReversible() const { return m_reversible; }
    QString GetSummary() const { return m_summary; }
    FigInfo* GetTemporaryFigure() const { return m_temporary; }
    // A whole figure chosen elsewhere (the line command bar's staking):
    // the bar holds it as its selection until the next choice.
    void SetSelectedFigure(FigInfo* figure);

private:
    void CreateControls();
    void FillKinds(int segmentsOnly);
    void LayOut();
    void PushValues();
    void ShowForKind();
    void OnAlignmentChosen();
    bool SegmentAlive() const;
    CgPoint*& PointOf(int which);
    QString& NameOf(int which);
    CEditEx* FieldOf(int which) const;

    int m_lineKind = KindFigure;
    int m_pointKind = Straight;
    int m_segmentsOnly = 0;
    int m_kindsFilledFor = -1;
    int m_valid = 0;
    int m_reversible = 1;
    int m_pickTarget = 1;
    FigInfo* m_figure = nullptr;
    FigInfo* m_temporary = nullptr;
    SegmentPnt* m_segment = nullptr;
    Object* m_alignment = nullptr;
    CgPoint* m_start = nullptr;
    CgPoint* m_end = nullptr;
    CgPoint* m_third = nullptr;
    QString m_startName, m_endName, m_thirdName;
    QString m_thirdLabel;
    QString m_summary;
    QString m_message;
    bool m_controlsCreated = false;
    bool m_pushing = false;

    std::unique_ptr<CStatic> m_kindCaption, m_summaryLabel, m_pointKindCaption, m_startCaption, m_endCaption,
        m_thirdCaption, m_alignmentCaption;
    std::unique_ptr<CComboEx> m_kind, m_pointKindCombo, m_alignments;
    std::unique_ptr<CEditEx> m_startField, m_endField, m_thirdField;
    std::unique_ptr<CBtn> m_reverse, m_accept, m_cancel;
};
