#pragma once

#include "platform/mfc/ListCtrl.h"

class CImageList;

// A list showing large images in a grid (no texts needed). A click on an
// item sends NM_CLICK with an NMITEMACTIVATE to the parent, item -1 beside
// the items.
class CIconListCtrl : public CWnd
{
public:
    // The list draws from the image list, which the caller keeps.
    void SetImageList(const CImageList* images);
    const CImageList* GetImageList() const { return m_images; }
    // Distance between item origins in pixels.
    void SetIconSpacing(int cx, int cy);
    int InsertItem(int index, const QString& text, int image);
    int GetItemCount() const;
    int GetItemImage(int item) const;
    BOOL DeleteAllItems();
    // The item last chosen (-1 when none): set by a click, or selected and
    // scrolled into view by the caller.
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    // Scrolls the list so that the item is shown (after a resize, say).
    BOOL EnsureVisible(int item);
    // Where the item lies in the list (empty when it has none).
    CRect GetItemRect(int item) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class IconListWidget;
    void NotifyParent(UINT code, int item);
    const CImageList* m_images = nullptr;
};
