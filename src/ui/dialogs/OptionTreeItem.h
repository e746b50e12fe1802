#pragma once

#include <QString>

#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

class CDC;
class QWidget;
class COptionTree;

// One row of the property tree. The base class is a plain row (the category
// rows); subclasses add an editing window that lies hidden over the value
// column and is shown only while the row is edited. The tree owns every
// inserted item and deletes it.
class COptionTreeItem
{
public:
    enum Kind
    {
        KindPlain = 0,
        KindStatic = 1,
        KindCheckBox = 2,
        KindComboBox = 4,
        KindEdit = 6,
    };

    COptionTreeItem();
    virtual ~COptionTreeItem();
    COptionTreeItem(const COptionTreeItem&) = delete;
    COptionTreeItem& operator=(const COptionTreeItem&) = delete;

    // Overridables of the row kinds.
    virtual void DrawValue(CDC* pDC, const CRect& rcValue);
    virtual void Activate();
    virtual void Refresh();
    virtual void Move();
    virtual void Hide();
    virtual void DestroyItemWindow();
    virtual void Deactivate();
    virtual void OnSelect();
    virtual void OnExpand(BOOL bExpand);

    // Draws the row and its shown descendants at (x, y) in content
    // coordinates; the height used.
    int DrawItem(CDC* pDC, const CRect& rcClient, int x, int y);
    int GetTotalHeight() const;
    void BeginEdit();
    void CommitChanges();
    void Select(BOOL bSelect);
    void Expand(BOOL bExpand);
    BOOL HitExpandBox(CPoint ptContent) const;
    BOOL IsRootLevel() const;
    // True when the row shows a value column (nested rows, and top-level
    // rows that ask for one).
    bool HasValueColumn() const;

    const QString& GetLabel() const { return m_strLabel; }
    void SetLabel(const QString& label) { m_strLabel = label; }
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& text) { m_strDescription = text; }
    int GetItemID() const { return m_nID; }
    COptionTreeItem* GetParentItem() const { return m_pParent; }
    COptionTreeItem* GetNextSibling() const { return m_pSibling; }
    COptionTreeItem* GetFirstChild() const { return m_pChild; }
    COptionTreeItem* GetNextShown() const { return m_pNextShown; }
    COptionTree* GetTree() const { return m_pTree; }
    CPoint GetPosition() const { return m_ptPosition; }
    const CRect& GetValueRect() const { return m_rcValue; }
    const CRect& GetExpandBox() const { return m_rcExpand; }
    const CRect& GetLabelTextRect() const { return m_rcLabelText; }
    CSize GetLabelExtent() const { return m_szLabelExtent; }
    int GetRowHeight() const { return m_nHeight; }
    void SetRowHeight(int height) { m_nHeight = height; }
    BOOL IsItemReadOnly() const { return m_bReadOnly; }
    void SetItemReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    int GetKind() const { return m_nKind; }
    BOOL IsSelected() const { return m_bSelected; }
    BOOL IsActivated() const { return m_bActivated; }
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL IsCommitted() const { return m_bCommitted; }
    void SetLabelAtTop(BOOL on) { m_bLabelAtTop = on; }
    void SetHeadingStyle(BOOL on) { m_bHeadingStyle = on; }
    void SetRootValueColumn(BOOL on) { m_bRootValueColumn = on; }
    BOOL IsHidden() const { return m_bHidden; }
    void SetHidden(BOOL on) { m_bHidden = on; }
    BOOL AreChildrenHidden() const { return m_bChildrenHidden; }
    void SetChildrenHidden(BOOL on) { m_bChildrenHidden = on; }
    COLORREF GetValueBackColor() const { return m_crValueBack; }
    void SetValueBackColor(COLORREF c) { m_crValueBack = c; }
    COLORREF GetValueTextColor() const { return m_crValueText; }
    void SetValueTextColor(COLORREF c) { m_crValueText = c; }
    void SetCategoryColor(COLORREF c) { m_crCategory = c; }
    void SetLabelTextColor(COLORREF c) { m_crLabelText = c; }
    void SetLabelBackColor(COLORREF c) { m_crLabelBack = c; }

    // Text cut from the end until it fits width less margin, then ending in
    // "..."; at least one character is kept. Any length.
    static QString ShortenText(const CDC& dc, const QString& text, int width, int margin);

protected:
    // The value text colour, or grey when the row cannot be changed now.
    COLORREF EffectiveValueTextColor() const;
    // Before an editing window is hidden: a hidden focus window would hand
    // the focus to whatever comes next in the page, outside the tree.
    void FocusListBeforeHiding(const QWidget* window) const;
    // Every loss of focus of an edit row commits anew.
    void ClearCommitted() { m_bCommitted = FALSE; }

private:
    friend class COptionTree;
    void DrawExpandBox(CDC* pDC, int left, int top, BOOL filled) const;

    QString m_strLabel;
    QString m_strDescription;
    int m_nID = 0;
    COptionTreeItem* m_pParent = nullptr;
    COptionTreeItem* m_pSibling = nullptr;
    COptionTreeItem* m_pChild = nullptr;
    COptionTreeItem* m_pNextShown = nullptr;
    CRect m_rcExpand;
    COptionTree* m_pTree = nullptr;
    CPoint m_ptPosition;
    CRect m_rcValue;
    BOOL m_bCommitted = FALSE;
    int m_nHeight;
    CRect m_rcLabelText;
    BOOL m_bSelected = FALSE;
    BOOL m_bExpanded = FALSE;
    BOOL m_bActivated = FALSE;
    BOOL m_bReadOnly = FALSE;

protected:
    int m_nKind = KindPlain;

private:
    BOOL m_bLabelAtTop = FALSE;
    COLORREF m_crValueBack;
    COLORREF m_crValueText;
    COLORREF m_crCategory;
    COLORREF m_crLabelText;
    COLORREF m_crLabelBack;
    BOOL m_bHeadingStyle = FALSE;
    BOOL m_bRootValueColumn = FALSE;
    BOOL m_bHidden = FALSE;
    BOOL m_bChildrenHidden = FALSE;
    CSize m_szLabelExtent;
};
