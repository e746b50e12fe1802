#pragma once

#include <QPixmap>
#include <QString>
#include <vector>

#include "platform/mfc/MoreControls.h"

// An item of a tree control: a handle that stays valid until the item (or
// an ancestor) is deleted.
struct TreeItemHandle;
using HTREEITEM = TreeItemHandle*;

// Tree notifications, sent to the parent as WM_NOTIFY with an NMTREEVIEW.
constexpr UINT TVN_SELCHANGED = UINT(-402);
constexpr UINT TVN_ITEMEXPANDING = UINT(-405);

// Expand codes and the selection causes of a selection change.
constexpr UINT TVE_COLLAPSE = 1;
constexpr UINT TVE_EXPAND = 2;
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;

// Where a point lies on a tree item (hit-test flags).
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;

struct TVITEM
{
    HTREEITEM hItem = nullptr;
    LPARAM lParam = 0; // the item's data
};

struct NMTREEVIEW
{
    NMHDR hdr;
    UINT action = 0; // TVE_* for expanding, TVC_* for a selection change
    TVITEM itemOld;
    TVITEM itemNew;
};

// A tree of labelled items with a number each, images from a list and a
// drop-highlighted item. Only the user's expanding of an item is announced
// (TVN_ITEMEXPANDING, before the children show), so a folder can be filled
// when it is opened; Expand from code is silent. Selection changes, from
// the user or from code, send TVN_SELCHANGED; clicks send NM_CLICK and
// NM_DBLCLK after the selection has moved.
class CTreeCtrl : public CWnd
{
public:
    // Images by index; an item shows its image index from this list.
    void SetImageList(const std::vector<QPixmap>& images);
    int GetImageCount() const { return int(m_images.size()); }

    // Adds an item as the last child of the parent (null: top level).
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = nullptr);
    // The same as the first child of the parent (null: top level).
    HTREEITEM InsertItemFirst(const QString& text, int image, HTREEITEM parent = nullptr);
    // Orders the item's children by their labels (null: the top level).
    BOOL SortChildren(HTREEITEM item);
    BOOL DeleteItem(HTREEITEM item);
    void DeleteAllItems();

    BOOL SetItemData(HTREEITEM item, LPARAM data);
    LPARAM GetItemData(HTREEITEM item) const;
    QString GetItemText(HTREEITEM item) const;
    int GetItemImage(HTREEITEM item) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // The item under a point of the tree's client area and, in flags, whether
    // the point is on its image, its text or the indent before them.
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    // The client rectangle of an item's image (empty when it is not shown).
    CRect GetItemImageRect(HTREEITEM item) const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    int GetCount() const;

    BOOL Expand(HTREEITEM item, UINT code);
    BOOL IsExpanded(HTREEITEM item) const;
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    // The drop highlight marks one item apart from the selection.
    BOOL SelectDropTarget(HTREEITEM item);
    HTREEITEM GetDropHilightItem() const { return m_drop; }
    // Scrolls the item to the top of the view.
    BOOL SelectSetFirstVisible(HTREEITEM item);
    HTREEITEM GetFirstVisibleItem() const;
    void EnsureVisible(HTREEITEM item);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class TreeWidget;
    void NotifyParent(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem);
    void OnUserExpanded(HTREEITEM item);
    void OnSelectionChanged();
    void ApplyDropLook(HTREEITEM item, bool on);

    std::vector<QPixmap> m_images;
    HTREEITEM m_drop = nullptr;
    HTREEITEM m_selected = nullptr;
    int m_silent = 0; // code is expanding: no notification
    bool m_byMouse = false;
};
