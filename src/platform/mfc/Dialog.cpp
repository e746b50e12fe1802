#include "platform/mfc/Dialog.h"

#include <QDialog>
#include <climits>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

#include "platform/mfc/App.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/WidgetHooks.h"
#include "platform/mfc/WindowStack.h"

namespace {

// Dialogs inside their OnInitDialog of a modal run, and the result of those
// that ended themselves there: the run must not start for them.
QHash<const CDialog*, int>& endedWhileOpening()
{
    static QHash<const CDialog*, int> ended;
    return ended;
}
constexpr int kStillOpening = INT_MIN;

// Offers every key press meant for the dialog's widgets to the dialog's
// PreTranslateMessage before the widget sees it, as the framework's message
// loop does.
class KeyHook : public QObject
{
public:
    KeyHook(CDialog* dlg, QWidget* window) : QObject(window), m_dlg(dlg), m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // A message posted from another thread reaches this filter before
        // its target.
        TakeOverPostedEvent(e);
        if (e->type() != QEvent::KeyPress || m_resending)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w->window() != m_window)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // A key goes first to the focused widget; when ignored it travels on
        // to the parents, where it is not offered again.
        QWidget* focus = QApplication::focusWidget();
        QWidget* first = (focus && focus->window() == m_window) ? focus : m_window;
        if (w != first)
            return false;
        MSG msg;
        CWnd* target = CWnd::FromWidget(w);
        msg.hwnd = target ? target->GetSafeHwnd() : m_dlg->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VirtualKeyFromQt(ke->key());
        const WPARAM original = msg.wParam;
        if (m_dlg->PreTranslateMessage(&msg))
            return true;
        if (msg.wParam != original) {
            QKeyEvent changed(QEvent::KeyPress, QtKeyFromVirtual(UINT(msg.wParam)), Qt::NoModifier);
            m_resending = true;
            QCoreApplication::sendEvent(w, &changed);
            m_resending = false;
            return true;
        }
        return false;
    }

private:
    CDialog* m_dlg;
    QWidget* m_window;
    bool m_resending = false;
};

class DialogWidget : public HookedWidget<QDialog>
{
public:
    DialogWidget(CWnd* owner, QWidget* parent) : HookedWidget<QDialog>(owner, parent), m_dlg(static_cast<CDialog*>(owner)) {}

protected:
    // Enter and Escape are the dialog's own business, not QDialog's.
    void reject() override { m_dlg->OnCancel(); }
    void accept() override { m_dlg->OnOK(); }
    void showEvent(QShowEvent* e) override
    {
        if (isWindow() && !e->spontaneous())
            NoteWindowToFront(this);
        HookedWidget<QDialog>::showEvent(e);
    }
    // No window system hands the keys on when their window goes: the
    // window left on top takes them, as on the controller. That is known
    // once the handler that closed this one is done, as it often opens the
    // next screen; asking for the main window first would pull the keys
    // away from that screen again while the user types. (The framework has
    // let go of the active window by now.)
    void hideEvent(QHideEvent* e) override
    {
        HookedWidget<QDialog>::hideEvent(e);
        const QWidget* active = QApplication::activeWindow();
        if (!isWindow() || e->spontaneous() || (active && active != this) || !WindowSystemStacks())
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            const QWidget* now = QApplication::activeWindow();
            if (now && now->isVisible())
                return;
            CWnd* main = AfxGetMainWnd();
            GiveKeysTo(NextWindowForKeys(nullptr, main ? main->GetWidget() : nullptr));
        });
    }

private:
    CDialog* m_dlg;
};

} // namespace

CDialog::CDialog(UINT templateId, CWnd* pParent) : m_templateId(templateId), m_pOwner(pParent) {}

CDialog::~CDialog()
{
    if (m_loop)
        m_loop->exit(IDCANCEL);
}

QWidget* CDialog::CreateWidget(QWidget* parent)
{
    // Its keys reach the top-level dialog's hook, which offers them on.
    if (m_child && parent)
        return new HookedWidget<QWidget>(this, parent);
    auto* w = new DialogWidget(this, parent);
    new KeyHook(this, w);
    return w;
}

void CDialog::ApplyScriptedAnswer(int) {}

int CDialog::DoModal()
{
    if (m_loop)
        return -1;
    if (!IsCreated() && !Create(m_pOwner, CRect()))
        return -1;
    endedWhileOpening().insert(this, kStillOpening);
    OnInitDialog();
    const int endedEarly = endedWhileOpening().take(this);
    int scripted = IDCANCEL;
    if (m_scripted
        && (ModalScript::TakeAnswer(this, GetScriptText(), &scripted)
            || (ModalScript::IsStrict()
                && (scripted = ModalScript::Unanswered("dialog " + QString::number(m_templateId) + " " + GetScriptText()), true)))) {
        m_result = scripted;
        m_scriptedEnded = false;
        m_inScriptedRun = true;
        ApplyScriptedAnswer(scripted);
        m_inScriptedRun = false;
        DestroyWindow();
        return m_result;
    }
    if (AfxEndRequested()) {
        // The program is ending: nothing more is asked.
        DestroyWindow();
        return IDCANCEL;
    }
    if (endedEarly != kStillOpening) {
        // It ended itself while opening: it is never shown.
        m_result = endedEarly;
        DestroyWindow();
        return m_result;
    }
    QEventLoop loop;
    m_loop = &loop;
    m_ending = false;
    m_result = IDCANCEL;
    if (GetWidget()) {
        GetWidget()->setWindowModality(Qt::ApplicationModal);
        GetWidget()->show();
    }
    {
        AfxModalRun run([this] { EndDialog(IDCANCEL); });
        loop.exec();
    }
    m_loop = nullptr;
    if (AfxEndRequested())
        m_result = IDCANCEL;
    DestroyWindow();
    return m_result;
}

BOOL CDialog::CreateModeless(CWnd* pParent)
{
    if (!IsCreated() && !Create(pParent ? pParent : m_pOwner, CRect()))
        return FALSE;
    OnInitDialog();
    return TRUE;
}

BOOL CDialog::CreateChild(CWnd* pParent, const CRect& rect)
{
    if (IsCreated() || !pParent)
        return FALSE;
    m_child = true;
    if (!Create(pParent, rect)) {
        m_child = false;
        return FALSE;
    }
    OnInitDialog();
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_scriptedEnded = m_inScriptedRun;
    if (auto opening = endedWhileOpening().find(this); opening != endedWhileOpening().end())
        *opening = result;
    if (m_loop) {
        m_ending = true;
        m_loop->exit(result);
    } else {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(UINT id)
{
    if (CWnd::OnCommand(id))
        return TRUE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnClose()
{
    OnCancel();
}
