#include "platform/mfc/TabCtrl.h"

#include <QTabBar>
#include <algorithm>

#include "platform/mfc/MoreControls.h"

// The bar asks its owner for the tab sizes, which follow SetItemSize and
// SetMinTabWidth rather than the style.
class TabBarWidget : public QTabBar
{
public:
    TabBarWidget(CTabCtrl* owner, QWidget* parent) : QTabBar(parent), m_owner(owner) {}
    void Detach() { m_owner = nullptr; }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        if (!m_owner)
            return s;
        // Never narrower than the text needs: a clipped tab text reads as
        // another word.
        s.setWidth(std::max({s.width(), m_owner->m_itemSize.cx, m_owner->m_minWidth}));
        if (m_owner->m_itemSize.cy > 0)
            s.setHeight(m_owner->m_itemSize.cy);
        return s;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    CTabCtrl* m_owner;
};

CTabCtrl::CTabCtrl() = default;

CTabCtrl::~CTabCtrl()
{
    if (auto* bar = dynamic_cast<TabBarWidget*>(GetWidget()))
        bar->Detach();
}

BOOL CTabCtrl::Create(CWnd* pParent, const CRect& rect, UINT nID, const QString& text)
{
    if (!CWnd::Create(pParent, rect, nID, text))
        return FALSE;
    // Tabs inserted before the window was made.
    Apply();
    return TRUE;
}

QWidget* CTabCtrl::CreateWidget(QWidget* parent)
{
    auto* bar = new TabBarWidget(this, parent);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
        if (!m_applying)
            UserSelected(index);
    });
    return bar;
}

void CTabCtrl::Apply()
{
    auto* bar = qobject_cast<QTabBar*>(GetWidget());
    if (!bar)
        return;
    m_applying = true;
    while (bar->count() > int(m_tabs.size()))
        bar->removeTab(bar->count() - 1);
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        if (i < bar->count())
            bar->setTabText(i, m_tabs[size_t(i)].text);
        else
            bar->addTab(m_tabs[size_t(i)].text);
    }
    if (m_current >= 0)
        bar->setCurrentIndex(m_current);
    // Sizes come from the hints, which Qt caches until the bar is told.
    bar->setIconSize(bar->iconSize());
    bar->updateGeometry();
    bar->update();
    m_applying = false;
}

int CTabCtrl::InsertItem(int index, const QString& text)
{
    index = std::clamp(index, 0, int(m_tabs.size()));
    m_tabs.insert(m_tabs.begin() + index, Tab{text, nullptr});
    if (m_current < 0)
        m_current = 0;
    else if (index <= m_current && m_tabs.size() > 1)
        ++m_current;
    Apply();
    return index;
}

QString CTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < int(m_tabs.size()) ? m_tabs[size_t(index)].text : QString();
}

BOOL CTabCtrl::DeleteAllItems()
{
    m_tabs.clear();
    m_current = -1;
    Apply();
    return TRUE;
}

int CTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= int(m_tabs.size()))
        return -1;
    const int previous = m_current;
    m_current = index;
    Apply();
    return previous;
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    const CSize previous = m_itemSize;
    m_itemSize = size;
    Apply();
    return previous;
}

int CTabCtrl::SetMinTabWidth(int cx)
{
    const int previous = m_minWidth;
    m_minWidth = std::max(0, cx);
    Apply();
    return previous;
}

CRect CTabCtrl::GetItemRect(int index) const
{
    auto* bar = qobject_cast<QTabBar*>(GetWidget());
    if (!bar || index < 0 || index >= bar->count())
        return CRect();
    const QRect r = bar->tabRect(index);
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

int CTabCtrl::HitTest(CPoint pt) const
{
    auto* bar = qobject_cast<QTabBar*>(GetWidget());
    return bar ? bar->tabAt(QPoint(pt.x, pt.y)) : -1;
}

void CTabCtrl::SetItemWindow(int index, CWnd* window)
{
    if (index >= 0 && index < int(m_tabs.size()))
        m_tabs[size_t(index)].window = window;
}

CWnd* CTabCtrl::GetItemWindow(int index) const
{
    return index >= 0 && index < int(m_tabs.size()) ? m_tabs[size_t(index)].window : nullptr;
}

void CTabCtrl::ShowItemWindow(int index)
{
    // Hide first, so that two pages are never up together.
    for (int i = 0; i < int(m_tabs.size()); ++i)
        if (CWnd* w = m_tabs[size_t(i)].window; w && i != index && w->IsCreated())
            w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetItemWindow(index); w && w->IsCreated())
        w->ShowWindow(SW_SHOW);
}

void CTabCtrl::ClickTab(int index)
{
    if (index < 0 || index >= int(m_tabs.size()) || index == m_current)
        return;
    if (auto* bar = qobject_cast<QTabBar*>(GetWidget()))
        bar->setCurrentIndex(index); // reaches UserSelected like a click
    else
        UserSelected(index);
}

void CTabCtrl::UserSelected(int index)
{
    if (index == m_current || index < 0 || index >= int(m_tabs.size()))
        return;
    if (OnSelChanging() || NotifyParent(TCN_SELCHANGING) != 0) {
        Apply(); // the bar goes back to the tab that stays
        return;
    }
    m_current = index;
    OnSelChange();
    NotifyParent(TCN_SELCHANGE);
}

void CTabCtrl::OnSelChange()
{
    ShowItemWindow(m_current);
}

LRESULT CTabCtrl::NotifyParent(UINT code)
{
    CWnd* p = GetParent();
    if (!p)
        return 0;
    NMHDR nm;
    nm.hwndFrom = GetSafeHwnd();
    nm.idFrom = GetDlgCtrlID();
    nm.code = code;
    return p->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&nm));
}
