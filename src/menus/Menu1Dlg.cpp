/*
 * Runs a modal menu: AddItem collects the entries, RunMenu shows them on a child surface, and the
 * getters report the choice afterwards. The surface calls back into ChooseItem, OnOK or OnCancel,
 * and these take it down before they end the dialog. Items must be added before the run, because
 * the surface builds its buttons once, at its first layout. The surface is created hidden in
 * OnInitDialog and gets its place at a paint or through EnsureLaidOut.
 */
#include "menus/Menu1Dlg.h"

#include "menus/Menu2Dlg.h"
#include "menus/MenuHost.h"
#include "platform/mfc/DC.h"
#include "platform/shell/Shell.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

namespace {
constexpr UINT kKeyEscape = 0x1B;
constexpr UINT kKeyF1 = 0x70;

// Walks up the parents, so a button on the surface counts as well as the surface itself; a null
// window gives false.
bool InSurface(const CWnd* w, const CMenu2Dlg* surface)
{
    for (; w; w = w->GetParent()) {
        if (w == surface)
            return true;
    }
    return false;
}
} // namespace

CMenu1Dlg::CMenu1Dlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CMenu1Dlg::~CMenu1Dlg()
{
    DestroySurface();
    m_endedSurface.reset();
}

// The five lists grow together, so one index describes one item in all of them. The 50th item
// returns 49, the next call -1.
int CMenu1Dlg::AddItem(const QString& label, int id, int bitmap, int subMenu, int enabled)
{
    // The surface has room for 50 buttons; more would index past them.
    if (GetItemCount() >= MenuGrid::MaxItems)
        return -1;
    m_labels.append(label);
    m_ids.push_back(id);
    m_bitmaps.push_back(bitmap);
    m_subMenus.push_back(subMenu);
    m_enabled.push_back(enabled);
    return GetItemCount() - 1;
}

// The items and m_chosen outlive the run, so the choice can be read after this returns.
int CMenu1Dlg::RunMenu(int keepButtons)
{
    m_keepButtons = keepButtons;
    const int result = DoModal();
    DestroySurface();
    m_endedSurface.reset();
    return result;
}

// The middle button's 99 lies above the highest possible index, 49, and must be tested before the
// range check rejects it.
int CMenu1Dlg::GetChosenId() const
{
    if (m_chosen == MiddleChosen)
        return MiddleChosen;
    if (m_chosen < 0 || m_chosen >= GetItemCount())
        return -1;
    return m_ids[size_t(m_chosen)];
}

QString CMenu1Dlg::GetItemLabel(int i) const
{
    return i >= 0 && i < m_labels.size() ? m_labels[i] : QString();
}

int CMenu1Dlg::GetItemId(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_ids[size_t(i)] : -1;
}

int CMenu1Dlg::GetItemBitmap(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_bitmaps[size_t(i)] : 0;
}

int CMenu1Dlg::GetItemSubMenu(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_subMenus[size_t(i)] : 0;
}

int CMenu1Dlg::GetItemEnabled(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_enabled[size_t(i)] : 0;
}

void CMenu1Dlg::ChooseItem(int index)
{
    if (index >= GetItemCount())
        return;
    m_chosen = index < 0 ? -1 : index;
    DestroySurface();
    EndDialog(ResultChosen);
}

// A second call finds m_surface null and returns early. Without that test the move would overwrite
// the kept surface with null and delete it while its click may still be running.
void CMenu1Dlg::DestroySurface()
{
    if (!m_surface)
        return;
    m_surface->DestroyWindow();
    m_endedSurface = std::move(m_surface);
}

BOOL CMenu1Dlg::OnInitDialog()
{
    if (m_keepButtons == 0)
        SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    CInputPanel::Instance().Close();
    // Clears the choice of an earlier run, so that a cancelled second run does not report it.
    m_chosen = -1;
    m_endedSurface.reset();
    m_surface = std::make_unique<CMenu2Dlg>(this);
    m_surface->CreateModeless(this);
    m_placementPending = true;
    return FALSE;
}

void CMenu1Dlg::PlaceSurface()
{
    if (!m_placementPending || !m_surface || !m_surface->IsCreated() || !IsCreated())
        return;
    CRect r = GetClientRect();
    LayoutControls(r);
    // A client area of 240 by 200 at the origin gives a surface of 234 by 195 at (3, 2), which
    // leaves 3 pixels at the sides and bottom.
    m_surface->MoveWindow(r.left + 3, r.top + 2, r.Width() - 6, r.Height() - 5);
    m_surface->ShowWindow(SW_SHOW);
    m_placementPending = false;
}

void CMenu1Dlg::EnsureLaidOut()
{
    PlaceSurface();
    if (m_surface)
        m_surface->EnsureLaidOut();
}

void CMenu1Dlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    PlaceSurface();
}

void CMenu1Dlg::OnSize(UINT type, int cx, int cy)
{
    // A window manager may size the dialog after it was first placed.
    m_placementPending = true;
    CXGDialog::OnSize(type, cx, cy);
}

BOOL CMenu1Dlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY) {
        CWnd* target = CWndFromHandle(pMsg->hwnd);
        CWnd* focus = CWnd::GetFocus();
        // The surface sees the key first while it holds the target or the focus, since Enter and
        // the arrows need its focused button. Escape and F1 are repeated below for when the focus
        // is elsewhere.
        if (m_surface && (InSurface(target, m_surface.get()) || InSurface(focus, m_surface.get()))) {
            if (m_surface->PreTranslateMessage(pMsg))
                return TRUE;
        }
        const UINT key = UINT(pMsg->wParam);
        if (key == kKeyEscape) {
            OnCancel();
            return TRUE;
        }
        if (key == kKeyF1) {
            OnOK();
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

BOOL CMenu1Dlg::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        m_chosen = MiddleChosen;
        DestroySurface();
        EndDialog(ResultChosen);
        return TRUE;
    }
    // Scripted runs press a menu button by its command.
    if (id >= MenuGrid::FirstButtonId && id < MenuGrid::FirstButtonId + MenuGrid::MaxItems && m_surface)
        return m_surface->OnCommand(id);
    return CXGDialog::OnCommand(id);
}

void CMenu1Dlg::OnOK()
{
    DestroySurface();
    GetMenuHost().RefreshStationOrientation();
    CXGDialog::OnOK();
}

void CMenu1Dlg::OnCancel()
{
    DestroySurface();
    CXGDialog::OnCancel();
}
