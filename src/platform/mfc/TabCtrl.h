#pragma once

#include <QString>
#include <vector>

#include "platform/mfc/Wnd.h"

// Tab notifications, sent to the parent as WM_NOTIFY with an NMHDR.
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT TCN_SELCHANGING = UINT(-552);

// A strip of tabs (QTabBar). Each tab may hold a child window, typically a
// child dialog made with CDialog::CreateChild; the window of the current tab
// is shown and the others are hidden.
//
// A user's click or arrow key first asks OnSelChanging and the parent
// (TCN_SELCHANGING, a non-zero answer refuses) while GetCurSel still gives
// the old tab, then moves, calls OnSelChange and tells the parent
// (TCN_SELCHANGE). SetCurSel moves without telling anyone and shows nothing,
// as the framework's does.
class CTabCtrl : public CWnd
{
public:
    CTabCtrl();
    ~CTabCtrl() override;

    BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = 0, const QString& text = QString()) override;

    // Inserts before index (appends past the end); the tab's index.
    int InsertItem(int index, const QString& text);
    int GetItemCount() const { return int(m_tabs.size()); }
    QString GetItemText(int index) const;
    BOOL DeleteAllItems();

    int GetCurSel() const { return m_current; }
    // The previous tab, or -1 when index is not a tab (nothing changes then).
    int SetCurSel(int index);

    // Fixed size of every tab; returns the previous size.
    CSize SetItemSize(CSize size);
    CSize GetItemSize() const { return m_itemSize; }
    // A tab is never narrower than this; returns the previous width.
    int SetMinTabWidth(int cx);
    int GetMinTabWidth() const { return m_minWidth; }
    // The tab's rectangle in the control's client coordinates; empty for
    // an index that is no tab.
    CRect GetItemRect(int index) const;
    // The tab under a point of the client area; -1 when none.
    int HitTest(CPoint pt) const;

    // The window that the tab holds (not owned); null for none.
    void SetItemWindow(int index, CWnd* window);
    CWnd* GetItemWindow(int index) const;
    // Shows the window of that tab and hides every other tab's window.
    void ShowItemWindow(int index);

    // What a user's click on a tab does, for callers without a mouse.
    void ClickTab(int index);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // TRUE keeps the current tab.
    virtual BOOL OnSelChanging() { return FALSE; }
    // The default shows the new tab's window.
    virtual void OnSelChange();

private:
    friend class TabBarWidget;
    struct Tab
    {
        QString text;
        CWnd* window = nullptr;
    };
    void Apply();
    // The bar moved to index by the user's hand.
    void UserSelected(int index);
    LRESULT NotifyParent(UINT code);

    std::vector<Tab> m_tabs;
    int m_current = -1;
    CSize m_itemSize{0, 0};
    int m_minWidth = 0;
    bool m_applying = false;
};
