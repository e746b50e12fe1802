#pragma once

#include <QImage>

#include "platform/mfc/ScrollBar.h"
#include "platform/mfc/Wnd.h"

class COptionTree;
class COptionTreeItem;
class QScrollBar;

// Key flag of the row list's key messages: Shift was held.
constexpr UINT OT_KEY_SHIFT = 0x1;

// The key codes the row list and its edit rows act on.
namespace otkey {
constexpr UINT Tab = 0x09;
constexpr UINT Return = 0x0D;
constexpr UINT End = 0x23;
constexpr UINT Home = 0x24;
constexpr UINT Left = 0x25;
constexpr UINT Up = 0x26;
constexpr UINT Right = 0x27;
constexpr UINT Down = 0x28;
} // namespace otkey

// The row window of the property tree: paints the rows through the items,
// scrolls, and turns taps, divider drags and keys into selection, expansion
// and the opening of an item's editing window.
class COptionTreeList : public CWnd
{
public:
    COptionTreeList() = default;

    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID);
    using CWnd::Create;
    void SetOptionsOwner(COptionTree* tree) { m_otContainer = tree; }

    void UpdateScrollBar();
    void CheckFocusVisible();
    // Scrolls so that content y is at the top, within the scroll range.
    void ScrollTo(int y);
    // Paints the rows now (which rebuilds the shown-row chain the hit tests
    // and walks use) and schedules the screen update.
    void Redraw();
    // The area the rows are drawn in: the window less the scroll bar.
    CRect GetListClientRect() const;
    bool IsScrollBarShown() const;
    int GetContentHeight() const;
    BOOL IsDragging() const { return m_bColDrag; }
    int GetDragX() const { return m_nDragX; }
    // The last painted picture.
    const QImage& GetPicture() const { return m_picture; }

    void OnVScroll(UINT code, int trackPos);
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Paints the whole list into the picture.
    void Render();

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class OptionTreeListWidget;
    int PageHeight() const;
    QScrollBar* ScrollBar() const;

    COptionTree* m_otContainer = nullptr;
    BOOL m_bColDrag = FALSE;
    int m_nDragX = -1;
    QImage m_picture;
    bool m_inScrollUpdate = false;
};
