#pragma once

#include <QFont>

#include "platform/mfc/MoreControls.h"
#include "platform/mfc/Wnd.h"
#include "ui/dialogs/OptionTreeInfo.h"
#include "ui/dialogs/OptionTreeItem.h"
#include "ui/dialogs/OptionTreeList.h"

// Tree options given to Create.
constexpr DWORD OT_OPTIONS_SHOWINFOWINDOW = 0x0001;
constexpr DWORD OT_OPTIONS_NOTIFY = 0x0002;
constexpr DWORD OT_OPTIONS_DEFINFOTEXTNOSEL = 0x0004;
constexpr DWORD OT_OPTIONS_SHADEEXPANDCOLUMN = 0x0008;
constexpr DWORD OT_OPTIONS_SHADEROOTITEMS = 0x0010;
constexpr DWORD OT_OPTIONS_SELECTIONBAR = 0x0020;

// Notification codes in the WM_NOTIFY record.
constexpr int OTN_INSERTITEM = -1101;
constexpr int OTN_DELETEITEM = -1102;
constexpr int OTN_ITEMCHANGED = -1105;
constexpr int OTN_SELCHANGE = -1107;
constexpr int OTN_ITEMEXPANDING = -1108;
constexpr int OTN_COLUMNCLICK = -1109;
constexpr int OTN_ITEMBUTTONCLICK = -1110;
constexpr int OTN_CLICK = -1111;

// Where a point of the row list lies.
constexpr int OT_HIT_LABEL = 2024;
constexpr int OT_HIT_COLUMN = 2025;
constexpr int OT_HIT_EXPAND = 2026;
constexpr int OT_HIT_VALUE = 2027;
constexpr int OT_HIT_NOWHERE = 2028;

// The control ids every host gives the tree, and those of its children.
constexpr UINT OT_TREE_ID = 2578;
constexpr UINT OT_LIST_ID = 30000;
constexpr UINT OT_INFO_ID = 0xFFFF;

// What WM_NOTIFY's lParam points to.
struct NMOPTIONTREE
{
    NMHDR hdr;
    COptionTreeItem* otiItem = nullptr;
};

// The two-column property grid of the settings pages: a scrolling list of
// rows (label left, value right) grouped under category rows, with an
// optional description pane below. Sizes are at the base screen and pass
// through the screen scaling.
class COptionTree : public CWnd
{
public:
    COptionTree();
    ~COptionTree() override;

    // Style bits are the host's business here; the window is always a
    // visible child. Nonzero on success.
    BOOL Create(DWORD dwStyle, const CRect& rcRect, CWnd* pParentWnd, DWORD dwOptions, UINT nID);
    using CWnd::Create;

    void SetNotify(BOOL bNotify, CWnd* pWnd);
    COptionTreeItem* InsertItem(COptionTreeItem* otiItem, COptionTreeItem* otiParent = nullptr,
                                const QString& label = QString());
    void DeleteItem(COptionTreeItem* otiItem);
    void DeleteAllItems();
    void ExpandAll();
    void ExpandItem(COptionTreeItem* otiItem);
    void EnsureVisible(COptionTreeItem* otiItem);
    void SelectItems(COptionTreeItem* otiItem, BOOL bSelect);
    void SetSelectedItem(COptionTreeItem* otiItem);
    COptionTreeItem* GetSelectedItem() const { return m_otiSelected; }
    // Asks for the refresh after the caller's message handler has finished.
    void PostUpdate();
    void MoveItemWindows(COptionTreeItem* otiItem);
    int GetLabelColumn() const { return m_nColumn; }
    COptionTreeItem* GetRootItem() { return &m_otiRoot; }

    // Used by the row list and the items.
    LRESULT SendNotify(int code, COptionTreeItem* otiItem);
    int HitTest(CPoint pt);
    COptionTreeItem* FindItemAt(CPoint pt) const;
    COptionTreeItem* SelectFirstShown();
    COptionTreeItem* SelectLastShown();
    COptionTreeItem* SelectPrevShown();
    COptionTreeItem* SelectNextShown();
    void SetLabelColumn(int x);
    int AutoSizeLabelColumn();
    // At most this share (percent) of the width goes to labels when sized
    // to them; 0 for no limit. Narrow screens keep room for the values.
    void SetMaxLabelShare(int percent) { m_nMaxLabelShare = percent; }
    int GetScrollOffset() const { return m_nYOffset; }
    void SetScrollOffset(int y) { m_nYOffset = y; }
    void RefreshList();
    void RefreshItems();
    void ClearShownRows();
    void AppendShownRow(COptionTreeItem* otiItem);
    BOOL IsItemShown(COptionTreeItem* otiItem) const;
    COptionTreeItem* GetFirstShown() const { return m_otiShownFirst; }
    void ClearLabelRects();
    using ItemFunction = BOOL (*)(COptionTree* tree, COptionTreeItem* item, LPARAM arg);
    BOOL ForEachItem(COptionTreeItem* otiStart, ItemFunction function, LPARAM arg);
    BOOL IsInputLocked() const { return m_nInputLock != 0; }
    void LockInput(BOOL lock) { m_nInputLock += lock ? 1 : -1; }
    BOOL ShowInfoWindow() const { return (m_dwOptions & OT_OPTIONS_SHOWINFOWINDOW) != 0; }
    BOOL ShowDefaultInfoText() const { return (m_dwOptions & OT_OPTIONS_DEFINFOTEXTNOSEL) != 0; }
    BOOL ShadeExpandColumn() const { return (m_dwOptions & OT_OPTIONS_SHADEEXPANDCOLUMN) != 0; }
    BOOL ShadeRootItems() const { return (m_dwOptions & OT_OPTIONS_SHADEROOTITEMS) != 0; }
    BOOL ShowSelectionBar() const { return (m_dwOptions & OT_OPTIONS_SELECTIONBAR) != 0; }
    DWORD GetOptions() const { return m_dwOptions; }
    BOOL IsAutoSizePending() const { return m_nAutoSizePending != 0; }
    static const QFont& GetNormalFont();
    static const QFont& GetBoldFont();
    // The shared fonts again, as after a change of system colours.
    static void RecreateFonts();

    COptionTreeList& GetList() { return m_otlList; }
    COptionTreeInfo& GetInfo() { return m_otiInfo; }
    // Called by the row list after each paint, which is when label widths
    // become known.
    void OnListPainted();

    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void Redraw();
    void OnUpdateMessage();
    void DeleteItemInner(COptionTreeItem* otiItem);

    DWORD m_dwOptions = 0;
    COptionTreeInfo m_otiInfo;
    COptionTreeItem m_otiRoot;
    COptionTreeItem* m_otiShownFirst = nullptr;
    COptionTreeItem* m_otiShownLast = nullptr;
    COptionTreeItem* m_otiSelected = nullptr;
    int m_nColumn;
    int m_nYOffset = 0;
    COptionTreeList m_otlList;
    int m_nInputLock = 0;
    int m_nLastID = 0;
    HWND m_hNotify = HWND_NULL;
    UINT m_uControlID = 0;
    int m_nAutoSizePending = 1;
    int m_nMaxLabelShare = 0;
    bool m_bDestroying = false;
};
