#pragma once

#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "setup/lines/LineSlot.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class COrientate;
class CTDSRaw;

// The elevation at X of the line through a and b: the linear position of X
// along the line (projected in plan) carries the two elevations. NOVALUE
// when either elevation is missing; a line of no plan length gives a's.
double LineElevationAt(const Pnt& a, const Pnt& b, const Pnt& x);

// The frame the line measurement modes share: a fixed number of slots filled
// one shot at a time by the instrument bar's measure command, the grid that
// shows them, the sketch on the map, and the middle button that computes the
// point, stores it and writes the observations to the raw file. The
// controller keeps one object per mode and runs it modally again for every
// shot, so the slots live in the object, not in the window.
class CLineModeDlg : public CXGDialog
{
public:
    static constexpr UINT IdCaption = 2653;

    struct Texts
    {
        int title, left, middle;
        int firstHeader;          // six in a row, columns 0-5
        std::array<int, 4> rows;  // row labels, one per slot
        int prompt;               // base of the map prompt
        std::array<int, 4> slotPrompt;
        int rawTitle;
        int failure;              // 0: the member has no failure path
        const char* help;
    };

    int GetSlotCount() const { return m_slots; }
    int GetCurrentSlot() const { return m_current; }
    const LineSlot& Slot(int index) const { return m_slot[size_t(index)]; }
    CGridCtrl& Grid() { return m_grid; }
    CStaticEx& Caption() { return m_caption; }

    // Clear empties every slot; a shot fills the current one; neither steps
    // the current slot back so that the next opening returns to it.
    virtual void SetShot(const Shot* shot, int clear);
    // Grid rows from the slots, the current slot moved on, the middle
    // button's state.
    virtual void RefreshGrid();
    // A slot holds what its role needs.
    virtual bool IsSlotComplete(int index) const;
    // Every slot holds what the computation needs (the middle button's state).
    virtual bool CanCompute() const;
    // The computation and storing behind the middle button.
    void OnCompute();
    // The point the member computes; false (after the member's notice) when
    // there is none.
    virtual bool ComputePoint(Pnt& out) = 0;
    void OnGridClick(int row);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

protected:
    CLineModeDlg(UINT templateId, int slotCount, const Texts& texts, CWnd* parent);

    void OnPaint(CDC& dc) override;
    static int portraitGap(bool landscape);
    // A language text with one value in place of its %1.
    static QString FilledText(int textId, const QString& value);
    // The member's controls below the grid; top is where they may begin.
    virtual void LayoutExtra(const CRect& area, int top) { (void)area, (void)top; }
    // Which shot fields a clear or an incomplete shot empties.
    virtual void EmptySlotShot(int index);
    virtual bool ShotUsable(const Shot& shot) const { return shot.HasAngles(); }
    // Slot points that take part in the sketch and its lines (slot pairs).
    virtual std::vector<int> SketchPoints() const;
    virtual std::vector<std::pair<int, int>> SketchLines() const { return {{0, 1}}; }
    // Raw notes of the slots, after the title note.
    virtual void WriteSlotNotes(CTDSRaw& raw);
    // The map prompt and measurement kind of the measure step.
    virtual void BeforeMeasure() {}

    void FillSlotPoint(int index);
    // Empties every slot; the current slot becomes index.
    void ClearSlots(int index);
    // The shot into the current slot (slot 1 when none is); false when it
    // lacks what the member needs and the slot was emptied.
    bool TakeShot(const Shot& shot);
    void FillGridRows();
    void SelectCurrentRow();
    void DrawSketch();
    void ShowFailure();
    QString ShotNote(int index, const QString& tail) const;
    // The station point of the controller's orientation; null when not set.
    const Pnt* StationPoint() const;
    COrientate* Orientation() const;

    int m_slots;
    Texts m_texts;
    std::array<LineSlot, 4> m_slot;
    int m_current = -1;
    // The current slot moves on at each refresh (not for the perpendicular
    // point, whose shots move it).
    bool m_advanceOnRefresh = true;
    CGridCtrl m_grid;
    CStaticEx m_caption;
    bool m_relayout = true;
};
