/*
 * Shows a check box, with text beside it when the text option is set, and flips its state on a
 * left-button release. The widget holds nothing but a back pointer: it passes paint, release and
 * focus events to the COptionTreeCheckButton, which keeps the state and the texts. Painting and
 * hit testing both start from BoxRect, so the drawn box and the tap area stay together. A subclass
 * joins in through OnToggled, OnSetFocusWnd and OnKillFocusWnd, which are empty here.
 */
#include "ui/dialogs/OptionTreeCheckButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WidgetHooks.h"
#include "tools/controls/BitmapDC.h"
#include "tools/HiDpi.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"
#include "tools/base/QVBaseApp.h"

// The check window's widget: paints through the window and reports taps and
// focus changes to it.
class CheckButtonWidget : public QWidget, public CWndHookTarget
{
public:
    CheckButtonWidget(COptionTreeCheckButton* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        // Qt does not clear the background for an opaque widget, so OnPaint has to fill the whole
        // client area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Events that still reach the widget after this find m_owner null and are dropped.
    void Detach() override { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_owner)
            CWndWidgetHooks::Paint(m_owner, this);
    }
    // The press is the check window's own: it must not reach the row list
    // below, which would take the row's edit away.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_owner && e->button() == Qt::LeftButton)
            m_owner->OnLButtonUp(0, CPoint(int(e->position().x()), int(e->position().y())));
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        if (m_owner)
            m_owner->OnSetFocusWnd();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        if (m_owner)
            m_owner->OnKillFocusWnd(QApplication::focusWidget());
    }

private:
    COptionTreeCheckButton* m_owner;
};

COptionTreeCheckButton::COptionTreeCheckButton()
    : m_strUnChecked(QStringLiteral("UnChecked")), m_strChecked(QStringLiteral("Checked"))
{
}

QWidget* COptionTreeCheckButton::CreateWidget(QWidget* parent)
{
    return new CheckButtonWidget(this, parent);
}

void COptionTreeCheckButton::SetCheck(BOOL check)
{
    // Nonzero values become TRUE. OnToggled is not called, so setting the state from code does not
    // end an edit as a tap does.
    m_bCheck = check ? TRUE : FALSE;
    Invalidate();
}

void COptionTreeCheckButton::SetCheckText(const QString& checked, const QString& unchecked)
{
    m_strChecked = checked;
    m_strUnChecked = unchecked;
    Invalidate();
}

int COptionTreeCheckButton::BoxSize()
{
    CQVBaseApp* app = DlgBaseApp();
    // Without an application object or its scaler the unscaled size is used, and the cast cuts
    // 14.2 to 14.
    const double k = (app && app->GetHiDpi()) ? app->GetHiDpi()->ScaleX(14.2) : 14.2;
    return int(k);
}

CRect COptionTreeCheckButton::BoxRect() const
{
    const CRect client = GetClientRect();
    const int k = BoxSize();
    // With a client area at (0, 0), DlgScaleY(5) giving 5 and a side of 14, the box is (1, 4) to
    // (15, 18).
    const int top = client.top + DlgScaleY(5) - 1;
    return CRect(client.left + 1, top, client.left + 1 + k, top + k);
}

const CRect& COptionTreeCheckButton::GetHitRect()
{
    // Worked out anew on each call, because the client size and options may have changed. The
    // returned reference is to this member, so the next call overwrites it.
    m_rcCheck = BoxRect();
    if (m_dwOptions & OT_CHECKBOX_SHOWTEXT)
        m_rcCheck.right = GetClientRect().right;
    return m_rcCheck;
}

void COptionTreeCheckButton::OnPaint(CDC& screen)
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    // Drawn off-screen and copied in one block, so the small screens do not flicker.
    CBitmapDC dc(client.Width(), client.Height());
    // Inside a tree the tree's enabled state decides the background; the window's own state counts
    // when no tree is set.
    const bool enabled = m_otCheckOption ? m_otCheckOption->IsWindowEnabled() : IsWindowEnabled();
    dc.FillSolidRect(client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    const CRect box = BoxRect();
    DrawFrameControl(dc, box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_bCheck ? DFCS_CHECKED : 0));
    if (m_dwOptions & OT_CHECKBOX_SHOWTEXT) {
        dc.SelectFont(COptionTree::GetNormalFont());
        const CRect text(box.right + DlgScaleX(5), client.top, client.right, client.bottom);
        dc.DrawText(m_bCheck ? m_strChecked : m_strUnChecked, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    screen.DrawImage(client, dc.Close());
}

void COptionTreeCheckButton::OnLButtonUp(UINT, CPoint pt)
{
    if (!GetHitRect().PtInRect(pt))
        return;
    m_bCheck = m_bCheck ? FALSE : TRUE;
    // The state is already flipped here, so an override that commits the edit reports the new
    // value.
    OnToggled();
    Invalidate();
}
