#pragma once

#include <QString>
#include <memory>

#include "frame/ToolBar.h"
#include "tools/Pnt.h"

class CBtn;
class CEditEx;
class CgPoint;
class CStatic;

// The offset intersection bar (UI mode 11): two known points, each with a
// direction and an offset, define two offset lines; the bar draws both on
// the map, marks where they cross and stores the crossing as a new point
// with its store-point record. Points, directions and offsets stay between
// uses.
class COffsetX : public CXGToolbar
{
public:
    enum : UINT {
        IdPick1 = 1586, IdPick2 = 1592, IdStore = 1, IdClose = 52,
        IdOffset2 = 1779, IdOffset1 = 1777, IdDirection2 = 1593, IdDirection1 = 1587,
        IdPoint1 = 2902, IdPoint2 = 2903,
        IdDirectionLabel = 1988, IdOffsetLabel = 1989, IdPointLabel = 1991,
    };
    static constexpr int TextPick1 = 23359, TextPick2 = 23360, TextStore = 23361, TextClose = 23362;
    static constexpr int EventPicked = 2382, EventCancelled = 2472;

    explicit COffsetX(DockEdge edge);
    ~COffsetX() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    // Entering mode 11: the frame's start of the bar.
    int StartBar() override;
    void Show();
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateFields();
    void Redraw(int clearOnly);
    void OnPick(int slot);
    void OnStore();
    void OnCloseBar();
    // Codes of the point-selection bar: 2382 a point chosen, 2472 cancelled.
    void OnEvent(int event);
    // The pick callback's hand-over of a chosen stored point to a slot.
    void TakePickedPoint(int slot, CgPoint* point);

    // State, for the frame and the tests.
    int IsResultValid() const { return m_resultValid; }
    const Pnt& GetResult() const { return m_result; }
    int IsPointSet(int slot) const { return slot == 1 ? m_point1Set : m_point2Set; }
    int IsDirectionValid(int slot) const { return slot == 1 ? m_direction1Valid : m_direction2Valid; }
    int IsOffsetValid(int slot) const { return slot == 1 ? m_offset1Valid : m_offset2Valid; }
    double GetDirection(int slot) const { return slot == 1 ? m_direction1 : m_direction2; }
    double GetOffset(int slot) const { return slot == 1 ? m_offset1 : m_offset2; }

private:
    void CreateControls();
    void LayOut();
    void PushTexts();
    void ReadTexts();
    void OnFieldLeft(UINT id);
    void DrawOffsetLine(int slot);
    CEditEx* Field(UINT id) const;

    std::unique_ptr<CBtn> m_pick1, m_pick2, m_store, m_close;
    std::unique_ptr<CEditEx> m_offset2Edit, m_offset1Edit, m_direction2Edit, m_direction1Edit, m_point1Edit,
        m_point2Edit;
    std::unique_ptr<CStatic> m_directionLabel, m_offsetLabel, m_pointLabel;
    QString m_direction1Text, m_direction2Text, m_offset1Text, m_offset2Text, m_point1Text, m_point2Text;
    double m_direction1 = NOVALUE, m_direction2 = NOVALUE;
    double m_offset1 = NOVALUE, m_offset2 = NOVALUE;
    CgPoint* m_picked1 = nullptr;
    CgPoint* m_picked2 = nullptr;
    Pnt m_point1, m_point2, m_result;
    int m_point1Set = 0, m_point2Set = 0;
    int m_direction1Valid = 0, m_direction2Valid = 0, m_offset1Valid = 0, m_offset2Valid = 0;
    int m_resultValid = 0;
    bool m_initialised = false;
    bool m_layoutPending = true;
    bool m_pushing = false;
};

// The frame makes these bars for their slots (modes 11 and 12).
void InstallOffsetBars();
void RemoveOffsetBars();
