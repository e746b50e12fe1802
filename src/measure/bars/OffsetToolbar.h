#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/LXObject.h"

class AlignmentQV;
class CBtn;
class CComboEx;
class CEditEx;
class CgPoint;
class CRadioButton;
class CStatic;
struct FigInfo;

// The station and offset bar (UI mode 12), worked against one line: an
// alignment of the design, or a job figure through an alignment of its own
// built from the figure's segments. Kind 0 computes the point at a station
// and offset, kind 1 the station and offset of a job point (and its foot on
// the line), kind 2 (figures only) the figure's parallel copies on the
// left, the right or both sides. Offsets are positive to the right of the
// line's direction of travel.
class COffsetToolbar : public CXGToolbar, public Object, public IPickListener, public IStationOffsetBar
{
public:
    enum : UINT {
        IdKindLabel = 1084, IdKind = 1246, IdPointLabel = 2950, IdPoint = 1235, IdStationLabel = 2709,
        IdStation = 1238, IdOffsetLabel = 2711, IdOffset = 746, IdStartLabel = 2946, IdStart = 2907,
        IdLeft = 1200, IdRight = 1207, IdBoth = 1424, IdSelectLine = 1151, IdReverse = 1983, IdStore = 1263,
        IdClose = 2691,
    };
    enum Kind { KindPoint = 0, KindStationOffset = 1, KindFigure = 2 };
    enum Side { SideLeft = 0, SideRight = 1, SideBoth = 2 };
    static constexpr int TextStation = 32101, TextOffset = 32102, TextKindPoint = 32103,
                         TextKindStationOffset = 32104, TextKindFigure = 32105, TextPickPrompt = 32106;
    static constexpr int TextLeft = 32107, TextRight = 32108, TextBoth = 32109, TextSelectLine = 32110,
                         TextReverse = 32111, TextKindLabel = 32125, TextPointLabel = 32126,
                         TextStartLabel = 32127, TextStore = 23361, TextClose = 23362;
    // The too-large-offset warning: title, text, and the inner side when
    // both sides are built.
    static constexpr int TextWarnTitle = 32124, TextWarn = 32121, TextWarnInnerLeft = 32122,
                         TextWarnInnerRight = 32123;

    explicit COffsetToolbar(DockEdge edge);
    ~COffsetToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Entering mode 12 with a figure or an alignment (the other null) and
    // optionally a job point.
    void Show(FigInfo* figure, AlignmentQV* alignment, CgPoint* point);
    void ShowForLine(void* figure, void* alignment, const Pnt* point) override;
    void ApplyKind();
    void UpdateSideButtons();
    void UpdateFields();
    void BuildAlignment();
    void Recompute(int clearOnly) override;
    // The arc check of kind 2: 1 when the offset stays inside the first
    // arc's radius on its inner side (or there is no such limit).
    int CheckArcOffset();
    // Builds the offset figures of kind 2 and draws them into the segment;
    // 1 when there is something to store.
    int BuildOffsetFigures(hk::Key segment);
    void StoreOffsetFigures();
    void ResolvePoint(bool afterPick);
    void EndMapPick();
    void OnSide(int side);
    void OnStore();
    void OnReverse();
    void OnSelectLine();
    void OnCloseBar();

    // Map picks: 2382 with a stored point fills the point field.
    int InputCallback(int event, void* data) override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;

    // State, for the frame and the tests.
    int GetKind() const { return m_kind; }
    int GetSide() const { return m_side; }
    double GetOffset() const { return m_offset; }
    double GetStation() const { return m_station; }
    double GetStartStation() const { return m_startStation; }
    int CanStore() const { return m_canStore; }
    int IsOwnAlignment() const { return m_ownAlignmentFlag; }
    int IsReverseEnabled() const { return m_reverseEnabled; }
    AlignmentQV* GetAlignment() const { return m_alignment; }
    FigInfo* GetFigure() const { return m_figure; }
    FigInfo* GetOffsetFigure(int side) const { return side == SideLeft ? m_leftFigure : m_rightFigure; }
    const Pnt& GetComputedPoint() const { return m_computed; }
    const Pnt& GetLinePoint() const { return m_linePoint; }
    CgPoint* GetChosenPoint() const { return m_chosen; }
    int GetWarnOnce() const { return m_warnOnce; }
    int GetInnerSide() const { return m_innerSide; }

private:
    void CreateControls();
    void LayOut();
    void PushTexts();
    void ReadTexts();
    void OnFieldChanged(UINT id, bool leaving);
    void OnPointFieldFocus();
    void DeleteOffsetFigures();
    // The line's station of a shown station, and back.
    double LineStation(double shown) const;
    double ShownStation(double line) const;
    void ShowWarning();

    std::unique_ptr<CStatic> m_kindLabel, m_pointLabel, m_stationLabel, m_offsetLabel, m_startLabel;
    std::unique_ptr<CComboEx> m_kindCombo;
    std::unique_ptr<CEditEx> m_pointEdit, m_stationEdit, m_offsetEdit, m_startEdit;
    std::unique_ptr<CRadioButton> m_left, m_right, m_both;
    std::unique_ptr<CBtn> m_selectLine, m_reverse, m_store, m_close;

    QString m_offsetText, m_pointText, m_stationText, m_startText;
    int m_kind = 0;
    int m_side = 0;
    double m_offset = 0;
    double m_station = 0;
    double m_startStation = 0;
    // An entry the unit service could not read: nothing is computed from it.
    bool m_offsetValid = true;
    bool m_stationValid = true;
    AlignmentQV* m_alignment = nullptr;
    FigInfo* m_figure = nullptr;
    FigInfo* m_leftFigure = nullptr;
    FigInfo* m_rightFigure = nullptr;
    int m_canStore = 0;
    Pnt m_computed;
    Pnt m_linePoint;
    CgPoint* m_chosen = nullptr;
    int m_warnOnce = 1;
    int m_innerSide = 0;
    int m_reverseEnabled = 1;
    int m_ownAlignmentFlag = 0;
    bool m_initialised = false;
    bool m_pushing = false;
};
