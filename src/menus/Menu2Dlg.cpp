/*
 * Shows the owner's menu items as buttons, scrolls them, and turns clicks and keys into a choice,
 * OK or cancel on the owner. The buttons are made at the first paint or EnsureLaidOut and laid out
 * again after a size change. A button's number is its place on the screen, not its item:
 * MapButtonToItem translates it for the label and again for the press. Scrolling moves the button
 * widgets by the difference from m_lastPos, which must therefore match where they stand. Hot keys
 * taken at the start are handed back in OnDestroy.
 */
#include "menus/Menu2Dlg.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "menus/Menu1Dlg.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/ScrollBar.h"
#include "platform/mfc/WidgetHooks.h"
#include "platform/shell/Shell.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeyEscape = 0x1B;
constexpr UINT kKeyF1 = 0x70;
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyDown = 0x28;

// A static inside the function exists from the first call on, whatever the order in which other
// statics are set up. While it is empty, Ticks uses the system counter.
std::function<DWORD()>& TickSource()
{
    static std::function<DWORD()> source;
    return source;
}

DWORD Ticks()
{
    return TickSource() ? TickSource()() : GetTickCount();
}

bool Onboard()
{
    return GetDialogHost().IsOnboardShell() != 0;
}

// Without the program's colour handler a static text fills its own
// background in the platform's colours instead of showing the surface's.
class OpaqueStatics : public QObject
{
public:
    using QObject::QObject;

protected:
    // ChildPolished is used because the child is fully built by then; at ChildAdded the cast to
    // QLabel could still fail. The event is passed on to the base and not swallowed.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished)
            if (auto* label = qobject_cast<QLabel*>(static_cast<QChildEvent*>(e)->child()))
                label->setAutoFillBackground(true);
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

// The source is shared by all surfaces; an empty function brings the system counter back.
void CMenu2Dlg::SetTickSource(std::function<DWORD()> source)
{
    TickSource() = std::move(source);
}

// Without an application object the height is that of landscape with the normal font.
CMenu2Dlg::CMenu2Dlg(CMenu1Dlg* owner) : CDialog(TemplateId, owner), m_owner(owner)
{
    CQVBaseApp* app = QVGetBaseApp();
    const bool landscape = app ? app->IsLandscape() != 0 : true;
    const bool large = app ? app->IsLargeFont() != 0 : false;
    m_itemHeight = MenuGrid::ItemHeight(landscape, large);
    m_lastTrackTick = Ticks();
}

CMenu2Dlg::~CMenu2Dlg()
{
    // Called here while this class is still whole; from a base destructor the call could no longer
    // reach the OnDestroy override.
    DestroyWindow();
}

QWidget* CMenu2Dlg::CreateWidget(QWidget* parent)
{
    // A child pane of the menu dialog, not a window of its own.
    auto* w = new HookedWidget<QWidget>(this, parent);
    // The pane itself takes no focus; the buttons do, and FocusedButton depends on that.
    w->setFocusPolicy(Qt::NoFocus);
    if (Onboard())
        w->installEventFilter(new OpaqueStatics(w));
    return w;
}

BOOL CMenu2Dlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_scrollBar = std::make_unique<CScrollBar>();
    m_scrollBar->Create(this, CRect(), ScrollBarId);
    m_scrollBar->ShowWindow(SW_HIDE);

    // The onboard shell has no hot keys, no full-screen service and no menu
    // bar to hide, and the surface stays where the menu put it.
    if (Onboard())
        return TRUE;

    // The hardware keys come to the menu while it is up.
    CDialogHost& host = GetDialogHost();
    host.RegisterHotKeys(0, nullptr);
    host.RegisterHotKeys(1, this);
    // Set on this path alone. The onboard shell has returned before it, so OnDestroy then leaves
    // the hot keys untouched.
    m_hotKeysTaken = true;

    if (host.IsFullScreenMode()) {
        if (QWidget* top = GetWidget() ? GetWidget()->window() : nullptr) {
            SHFullScreen(top, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
            // The program's screen is the main window, not the monitor.
            top->setWindowState(top->windowState() & ~Qt::WindowFullScreen);
            BringToFront(top);
        }
    }
    return TRUE;
}

void CMenu2Dlg::OnDestroy()
{
    // The keys go back to the main window, never to a window that is gone.
    if (m_hotKeysTaken) {
        CDialogHost& host = GetDialogHost();
        host.RegisterHotKeys(0, this);
        host.RegisterHotKeys(1, nullptr);
        m_hotKeysTaken = false;
    }
    // Just the windows go here. The CBtn objects stay in m_buttons, because a click on one of them
    // may be what is ending the menu.
    for (auto& b : m_buttons)
        b->DestroyWindow();
    if (m_scrollBar)
        m_scrollBar->DestroyWindow();
    CDialog::OnDestroy();
}

// Before creation there is no client height to fit to, so the plain height is returned. Afterwards
// the result can change with the size of the surface, so it is worked out at each call.
int CMenu2Dlg::GetItemHeight() const
{
    if (!IsCreated())
        return m_itemHeight;
    return MenuGrid::FittedItemHeight(GetClientRect().Height(), m_itemHeight, m_owner->GetItemCount(),
                                      m_owner->GetShrinkToFit());
}

// Uses the fitted height, as Layout does, so a menu shrunk to fit is judged by the height its
// buttons really have.
bool CMenu2Dlg::FitsOneColumn() const
{
    const CRect r = GetClientRect();
    return MenuGrid::FitsOneColumn(r.Height(), GetItemHeight(), m_owner->GetItemCount());
}

int CMenu2Dlg::MapButtonToItem(int n) const
{
    return MenuGrid::MapButtonToItem(n, m_owner->GetItemCount(), m_owner->GetTwoColumnOrder(), FitsOneColumn());
}

CBtn* CMenu2Dlg::GetButton(int n) const
{
    return n >= 0 && n < int(m_buttons.size()) ? m_buttons[size_t(n)].get() : nullptr;
}

void CMenu2Dlg::CreateButtons()
{
    if (m_buttonsCreated || !IsCreated())
        return;
    // The buttons are built once, so an item added to the owner after this point gets none.
    m_buttonsCreated = true;
    const int count = m_owner->GetItemCount();
    for (int n = 0; n < count; ++n) {
        const int k = MapButtonToItem(n);
        auto b = std::make_unique<CBtn>();
        // The command id carries the screen position n, which OnCommand gets back by subtraction,
        // while picture, label and state come from item k. The empty rectangle stands until Layout
        // places the button.
        b->AddButton(this, MenuGrid::FirstButtonId + UINT(n), 0, CRect(), m_owner->GetItemBitmap(k), QString(), 0, 32, 1);
        b->EnableLargeFont();
        b->SetWindowText(m_owner->GetItemLabel(k));
        if (m_owner->GetItemSubMenu(k) == 1)
            b->SetSubMenuArrow(true);
        b->EnableWindow(m_owner->GetItemEnabled(k) ? TRUE : FALSE);
        if (QWidget* w = b->GetWidget()) {
            w->setFocusPolicy(Qt::StrongFocus);
            w->show();
        }
        m_buttons.push_back(std::move(b));
    }
    // The keyboard starts on the first enabled button.
    for (auto& b : m_buttons) {
        if (b->IsWindowEnabled()) {
            b->SetFocus();
            break;
        }
    }
}

// Does nothing until a size change or the first use has left m_layoutPending set, so paints can
// call it freely.
void CMenu2Dlg::Layout()
{
    if (!m_layoutPending || !IsCreated())
        return;
    m_layoutPending = false;
    const int barWidth = m_scrollBar ? m_scrollBar->GetPreferredWidth() : 0;
    m_layout = MenuGrid::Lay(GetClientRect(), GetItemHeight(), int(m_buttons.size()), barWidth);
    int px = 0;
    for (size_t n = 0; n < m_buttons.size() && n < m_layout.buttons.size(); ++n) {
        // The move comes before the font is measured, because FittingFontSize reads the button's
        // width and height.
        m_buttons[n]->MoveWindow(m_layout.buttons[n]);
        const int fit = FittingFontSize(*m_buttons[n]);
        // Keeps the smallest fit so far, 0 meaning none yet: fits of 20, 14 and 17 leave px at 20,
        // 14 and 14.
        px = px == 0 ? fit : qMin(px, fit);
    }
    // One size for the whole menu reads more calmly than a size per button.
    for (auto& b : m_buttons) {
        if (QWidget* w = b->GetWidget(); w && px > 0) {
            QFont f = w->font();
            f.setPixelSize(px);
            w->setFont(f);
        }
    }
    if (!m_scrollBar)
        return;
    if (m_layout.scrollBarShown) {
        m_scrollBar->MoveWindow(m_layout.scrollBar);
        m_scrollBar->SetScrollPos(0);
        m_scrollBar->SetScrollRange(0, m_layout.rangeMax, m_layout.page);
        m_scrollBar->ShowWindow(SW_SHOW);
    } else {
        m_scrollBar->ShowWindow(SW_HIDE);
    }
    // The buttons have just been put at their unscrolled places and the bar at 0. An old offset
    // here would shift them wrongly at the next scroll, so a new layout starts from the top.
    m_lastPos = 0;
}

int CMenu2Dlg::FittingFontSize(CBtn& button) const
{
    // The large font suits short labels; a longer one takes a smaller font
    // rather than losing its middle, down to a size that stays readable.
    auto* b = qobject_cast<QToolButton*>(button.GetWidget());
    if (!b)
        return 0;
    QFont f = b->font();
    // A font set in points reports a pixel size of -1; the height of its metrics then stands in.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    if (b->text().isEmpty())
        return px;
    const int arrow = button.HasSubMenuArrow() ? b->height() / 5 + 10 : 0;
    // A button 200 wide and 60 high with a 32 pixel icon has 200 - 32 - 16 = 152 for its text, and
    // with an arrow of 60 / 5 + 10 = 22 it has 130.
    const int room = b->width() - (b->icon().isNull() ? 0 : b->iconSize().width()) - 16 - arrow;
    // From 30 pixels the font may shrink to 18; from 12 the three fifths would give 7, so the
    // limit of 8 holds. At the limit the loop stops even if the text is still too wide.
    const int smallest = qMax(8, px * 3 / 5);
    while (px > smallest && QFontMetrics(f).horizontalAdvance(b->text()) > room)
        f.setPixelSize(--px);
    return px;
}

void CMenu2Dlg::EnsureLaidOut()
{
    CreateButtons();
    Layout();
}

void CMenu2Dlg::OnPaint(CDC& dc)
{
    EnsureLaidOut();
    if (Onboard()) {
        // The platform's own colours, whatever colour set the program holds.
        const QColor c = GetWidget()->palette().color(QPalette::Window);
        dc.FillSolidRect(GetClientRect(), RGB(c.red(), c.green(), c.blue()));
        return;
    }
    dc.FillSolidRect(GetClientRect(), DlgBackColour());
}

void CMenu2Dlg::OnSize(UINT type, int cx, int cy)
{
    // The new size is just noted here; the next paint or EnsureLaidOut does the layout.
    m_layoutPending = true;
    CDialog::OnSize(type, cx, cy);
}

void CMenu2Dlg::OnVScroll(UINT code, int pos)
{
    if (!m_scrollBar)
        return;
    // A line step is one button plus one pixel, so a height of 40 scrolls by 41.
    const int pitch = GetItemHeight() + 1;
    const int page = m_scrollBar->GetScrollPage();
    int target = m_scrollBar->GetScrollPos();
    switch (code) {
    case SB_LINEUP: target -= pitch; break;
    case SB_LINEDOWN: target += pitch; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_THUMBPOSITION: target = pos; break;
    case SB_THUMBTRACK: {
        const DWORD now = Ticks();
        // Drag messages that follow too closely are dropped. The unsigned difference holds across
        // a wrap of the counter: from 0xFFFFFFF0 to 0x10 it is 32. The final SB_THUMBPOSITION is
        // not held back, so the drop position still counts.
        if (DWORD(now - m_lastTrackTick) <= ThumbTrackMs)
            return;
        m_lastTrackTick = now;
        target = pos;
        break;
    }
    default: return;
    }
    m_scrollBar->SetScrollPos(target);
    // The position is read back because the bar, not this code, decides what becomes of a target
    // outside its range. The buttons follow the position it really took.
    const int now = m_scrollBar->GetScrollPos();
    if (now == m_lastPos)
        return;
    // Going from 0 to 41 gives -41, which moves the buttons up.
    const int dy = m_lastPos - now;
    for (auto& b : m_buttons) {
        if (QWidget* w = b->GetWidget())
            w->move(w->x(), w->y() + dy);
    }
    m_lastPos = now;
    Invalidate(TRUE);
}

LRESULT CMenu2Dlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) {
        // The position is taken as a signed 16-bit value, so 0xFFFF arrives as -1 and not as
        // 65535.
        OnVScroll(LOWORD(wParam), int(short(HIWORD(wParam))));
        return 0;
    }
    if (message == WM_HOTKEY) {
        // A hot key is packed as a message and takes the same path as a key press, so both act
        // alike.
        MSG msg{GetSafeHwnd(), WM_HOTKEY, wParam, lParam};
        PreTranslateMessage(&msg);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CMenu2Dlg::OnCommand(UINT id)
{
    const int n = int(id) - int(MenuGrid::FirstButtonId);
    if (n >= 0 && n < int(m_buttons.size())) {
        // ChooseItem destroys this surface's window during the call. The owner keeps the object
        // alive, but nothing after this may rely on the window.
        m_owner->ChooseItem(MapButtonToItem(n));
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

int CMenu2Dlg::FocusedButton() const
{
    CWnd* focus = CWnd::GetFocus();
    for (size_t n = 0; n < m_buttons.size(); ++n) {
        if (m_buttons[n].get() == focus)
            return int(n);
    }
    return -1;
}

// A number outside the buttons finds no button, and the focus stays where it is.
void CMenu2Dlg::FocusButton(int n)
{
    if (CBtn* b = GetButton(n)) {
        b->SetFocus();
        // The focused button is brought into the scrolled view.
        if (m_layout.scrollBarShown && n < int(m_layout.buttons.size())) {
            // The layout rectangles are unscrolled, so m_lastPos is subtracted before they are
            // compared with the viewport. With a viewport from 0 to 200, a button ending at 286
            // asks for 286 - 200 + 1 = 87 and then ends at 199, one pixel inside.
            const CRect& r = m_layout.buttons[size_t(n)];
            const int top = r.top - m_layout.viewport.top - 1;
            const int bottom = r.bottom - m_layout.viewport.bottom + 1;
            if (r.top - m_lastPos < m_layout.viewport.top)
                OnVScroll(SB_THUMBPOSITION, top);
            else if (r.bottom - m_lastPos > m_layout.viewport.bottom)
                OnVScroll(SB_THUMBPOSITION, bottom);
        }
    }
}

BOOL CMenu2Dlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_HOTKEY)
        return CDialog::PreTranslateMessage(pMsg);
    const UINT key = UINT(pMsg->wParam);
    // Is -1 when no button has the focus, a case that Enter and the arrow keys treat separately
    // below.
    const int n = FocusedButton();
    if (key == kKeyEnter) {
        // Enter with the focus off the buttons is no choice at all.
        m_owner->ChooseItem(n < 0 ? -1 : MapButtonToItem(n));
        return TRUE;
    }
    if (key == kKeyEscape) {
        m_owner->OnCancel();
        return TRUE;
    }
    if (key == kKeyF1) {
        m_owner->OnOK();
        return TRUE;
    }
    // The codes for left, up, right and down run from 0x25 to 0x28, so one range covers the four
    // arrows.
    if (key >= kKeyLeft && key <= kKeyDown) {
        if (m_buttons.empty())
            return TRUE;
        if (n < 0) {
            FocusButton(0);
            return TRUE;
        }
        const int target = MenuGrid::ArrowTarget(n, int(m_buttons.size()), FitsOneColumn(), key);
        // ArrowTarget can name the dialog's left bottom button instead of a menu button. If the
        // dialog has no control 1, the focus stays put, but the key still counts as handled.
        if (target == MenuGrid::FocusLeftButton) {
            if (CWnd* left = m_owner->GetDlgItem(1))
                left->SetFocus();
        } else {
            FocusButton(target);
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
