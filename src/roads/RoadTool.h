#pragma once

#include <memory>

#include "frame/ToolBar.h"

class CBtn;
class Object;

// The map tool bar of one road (mode 30): the road manager, the road
// settings of the work-area alignment, the previous and next alignment of
// the design, offset staking, the road options and close. The current road
// is the project document's work-area object; the bar keeps none itself.
class CRoadTool : public CXGToolbar
{
public:
    enum : UINT { IdManager = 3452, IdManage = 3453, IdPrevious = 3454, IdNext = 3455, IdOffsetStake = 3503,
                  IdOptions = 3456, IdClose = 2691 };
    static constexpr int kButtons = 7;

    explicit CRoadTool(DockEdge edge = DockEdge::Bottom);
    ~CRoadTool() override;

    BOOL CreateBar(CWnd* frame) override;
    // One row of buttons and their margins, scaled like the buttons.
    int Thickness() const override;
    // Entering mode 30: the selected design object becomes the work area.
    int StartBar() override;
    void Activate();

    void OnRoadManager();
    void OnManageRoad();
    void OnPreviousRoad();
    void OnNextRoad();
    void OnOffsetStake();
    void OnRoadOptions();
    void OnClose();

    // Whether each command may run now (the update handlers' rule).
    bool CanRun(UINT id) const;
    CBtn* Button(UINT id) const;
    int IsActive() const { return m_active; }
    // Program-wide: the buttons are set up on the first activation only.
    static int SetUpCount();
    static void ResetFirstTime();

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void layout();
    // Position of the work-area object among the design's alignments.
    int position(QList<Object*>* list) const;

    std::unique_ptr<CBtn> m_buttons[kButtons];
    int m_active = 0;
    bool m_layoutPending = true;
};
