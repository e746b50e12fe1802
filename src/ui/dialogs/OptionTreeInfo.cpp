/*
 * Paints the description pane from the tree's current selection. The pane stores no text of its
 * own: OnPaint asks GetShownTexts each time, so a new selection shows at the next repaint. Without
 * a tree set through SetOptionsOwner nothing is painted.
 */
#include "ui/dialogs/OptionTreeInfo.h"

#include <QImage>
#include <QPainter>

#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WidgetHooks.h"
#include "tools/controls/BitmapDC.h"
#include "ui/dialogs/OptionTree.h"

QWidget* COptionTreeInfo::CreateWidget(QWidget* parent)
{
    auto* w = new HookedWidget<QWidget>(this, parent);
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    return w;
}

// A selected row wins over the default hint, and with neither both texts are empty. Either pointer
// may be null when the caller wants just one text.
void COptionTreeInfo::GetShownTexts(QString* title, QString* text) const
{
    QString t, d;
    if (m_pTree) {
        if (COptionTreeItem* sel = m_pTree->GetSelectedItem()) {
            t = sel->GetLabel();
            d = sel->GetDescription();
        } else if (m_pTree->ShowDefaultInfoText()) {
            t = QStringLiteral("No Item Selected");
            d = QStringLiteral("Select an item to see its description.");
        }
    }
    if (title)
        *title = t;
    if (text)
        *text = d;
}

void COptionTreeInfo::OnPaint(CDC& screen)
{
    if (!m_pTree)
        return;
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    // Drawn off-screen and copied in one block, so the small screens do not flicker.
    CBitmapDC dc(client.Width(), client.Height());
    dc.FillSolidRect(client, GetSysColor(COLOR_3DFACE));
    DrawEdge(dc, client, BDR_SUNKENOUTER, BF_RECT);
    CRect r = client;
    r.DeflateRect(4, 4);
    dc.SetTextColor(GetSysColor(m_pTree->IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkMode(TRANSPARENT);
    QString title, text;
    GetShownTexts(&title, &text);
    dc.SelectFont(COptionTree::GetBoldFont());
    // An empty title takes no height, so the description moves up to the top. With r.top at 4 and
    // a title 14 high, the body starts at 18.
    const int titleHeight = title.isEmpty() ? 0 : dc.GetTextExtent(title).cy;
    dc.DrawText(title, r, DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectFont(COptionTree::GetNormalFont());
    const CRect body(r.left, r.top + titleHeight, r.right, r.bottom);
    dc.DrawText(text, body, DT_WORDBREAK | DT_NOPREFIX);
    screen.DrawImage(client, dc.Close());
}
