#pragma once
// What the two modeless pair dialogs share: a grid of pairs over rows of
// command buttons, an option tree that edits one pair, their notifications,
// and the wait for the first layout before they are filled.

#include "tools/controls/Btn.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CTransformPairDlg : public CXGDialog
{
public:
    static constexpr UINT IdTree = 2578;

    using CXGDialog::CXGDialog;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    virtual void OnItemChanged(COptionTreeItem* item) = 0;
    virtual void OnItemClicked(COptionTreeItem* item) = 0;
    virtual void OnGridClick(int row) = 0;
    virtual void OnGridDoubleClick(int row) = 0;

    bool IsLaidOut() const { return m_laidOut; }
    void SetLayoutWait(int ms) { m_layoutWaitMs = ms; }

protected:
    // Places the controls; ends by calling LayoutDone.
    virtual void Layout() = 0;
    void LayoutDone();
    // Pumps messages until the first layout came, at most the wait.
    void WaitForLayout();
    // Three buttons across the area, the third up to its right edge.
    static void LayoutButtonRow(const CRect& area, int top, int height, CBtn& first, CBtn& second, CBtn& third);

private:
    bool m_laidOut = false;
    bool m_layoutSignal = false;
    int m_layoutWaitMs = 10000;
};
