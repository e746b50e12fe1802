#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

class QObject;
class QTimer;
class CWnd;
class CDC;
class CCmdUI;

// A window handle: a number that stays valid to pass around after the window
// is gone (posting to it then simply fails), unlike a pointer.
using HWND = std::uintptr_t;
constexpr HWND HWND_NULL = 0;

class QEvent;

// A queued input message as the pre-translation hook sees it.
struct MSG
{
    HWND hwnd = HWND_NULL;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Thread-safe: post a message to a window's queue; it is handled on the
// thread that owns the window (the UI thread), in posting order.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The receiving half of a posted message's hand-over between threads. Its
// target takes it over itself; an application-wide event filter, which sees
// the event first, calls this before it reads the event.
void TakeOverPostedEvent(QEvent* event);
// Handles the message at once on the calling thread when that thread owns the
// window, else waits until the owning thread has handled it.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
// Ends the mouse capture of whichever window holds it.
BOOL ReleaseCapture();
CWnd* CWndFromHandle(HWND hWnd); // UI thread only

// This program's top-level window of that class name (GetClassName) and,
// when one is given, that caption; HWND_NULL when there is none. The shell's
// own windows of the device (its task bar, its menu bar) do not exist on a
// desktop, so only the program's windows are looked at. UI thread only.
HWND FindWindow(const QString& className, const QString& windowName = QString());
// Shows or hides the window of a handle; FALSE for one that is gone.
BOOL ShowWindow(HWND hWnd, int cmd);
// GetWindow with GW_CHILD: the window's first child window, in creation
// order; HWND_NULL when it has none or for any other request. UI thread only.
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND hWnd, UINT cmd);

class CWnd
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    QWidget* GetWidget() const { return m_pWidget.data(); }
    CWnd* GetParent() const { return m_pParent; }

    // Creates the window's widget as a child of the parent (top-level without one).
    virtual BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = 0, const QString& text = QString());
    virtual BOOL DestroyWindow();
    bool IsCreated() const { return m_pWidget != nullptr; }

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Message map: a handler for one message number; registered messages are
    // mapped the same way once their number is known.
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
    void MapMessage(UINT message, Handler handler);
    void MapCommand(UINT id, std::function<void()> handler);
    // Update handler of a command: says whether the control that sends it is
    // enabled, checked or captioned. Handlers read state only; they run in
    // the command-state pass, for the commands whose control exists.
    void MapUpdateCommand(UINT id, std::function<void(CCmdUI*)> handler);
    // The command-state pass over this window's controls (the frame runs it
    // from its timer, a window after its own commands). UI thread only.
    virtual void RunCommandUpdates();
    // Runs the update handler of one command whose sender is no control (a
    // menu entry); false when the command has no handler.
    bool UpdateCommand(CCmdUI* ui);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Input for the window's widgets passes here first (dialogs install the
    // hook); TRUE swallows the message. The hook may change the key code.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // The window whose widget (or one of its inner widgets) has the keyboard
    // focus, or null. UI thread only.
    static CWnd* GetFocus();
    static CWnd* FromWidget(const QWidget* widget);

    // Window timers: OnTimer(id) runs on the owning thread every elapse ms.
    UINT SetTimer(UINT id, UINT elapseMs);
    BOOL KillTimer(UINT id);
    bool IsTimerSet(UINT id) const { return m_timers.count(id) != 0; }
    // The period of a running timer in ms; 0 when it is not set.
    UINT GetTimerElapse(UINT id) const;

    void ShowWindow(int cmd);
    bool IsWindowVisible() const;
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { MoveWindow(CRect(x, y, x + w, y + h), repaint); }
    CRect GetClientRect() const;
    void GetClientRect(CRect* r) const { *r = GetClientRect(); }
    CRect GetWindowRect() const;
    // Centres the window over the given window, else its parent, else the
    // program's main window; over the screen when there is none of them.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    virtual void SetWindowText(const QString& text);
    virtual QString GetWindowText() const;
    // Check state of controls that keep one (0 for plain windows).
    virtual int GetCheckState() const { return 0; }
    virtual void SetCheckState(int check) { (void)check; }
    void EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetFocus();
    // Mouse capture: every mouse event goes to this window until released.
    // One window at a time; UI thread only.
    void SetCapture();
    static CWnd* GetCapture();
    UINT GetDlgCtrlID() const { return m_nID; }
    // The window class name that hooks tell controls apart by ("Edit",
    // "MFCGridCtrl"...); empty for plain windows.
    virtual QString GetClassName() const { return QString(); }

    // Controls by id.
    CWnd* GetDlgItem(UINT id) const;
    void AddControl(UINT id, CWnd* control); // not owned
    void SetDlgItemText(UINT id, const QString& text);
    QString GetDlgItemText(UINT id) const;

    // The data exchange between the window's controls and the values they
    // edit: with saveAndValidate the controls are read (FALSE when one does
    // not read, and the values are then not to be used), else filled.
    BOOL UpdateData(BOOL saveAndValidate = TRUE) { return ExchangeData(saveAndValidate); }
    // One exchange in the given direction; a window without values has
    // nothing to exchange (TRUE).
    virtual BOOL ExchangeData(BOOL saveAndValidate);

    // Overridables called by the widget.
    virtual void OnPaint(CDC& dc);
    virtual void OnSize(UINT type, int cx, int cy);
    // The window was moved; x, y: its new place in its parent (on the
    // screen for a top-level window).
    virtual void OnWindowMoved(int x, int y);
    virtual void OnTimer(UINT id);
    virtual BOOL OnCommand(UINT id);
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnLButtonDown(UINT flags, CPoint pt);
    virtual void OnLButtonUp(UINT flags, CPoint pt);
    virtual void OnLButtonDblClk(UINT flags, CPoint pt);
    virtual void OnMouseMove(UINT flags, CPoint pt);
    virtual void OnMButtonDown(UINT flags, CPoint pt);
    virtual void OnMButtonUp(UINT flags, CPoint pt);
    virtual BOOL OnKeyDown(UINT key, UINT repeat, UINT flags); // TRUE when handled

protected:
    // Subclasses that need another widget kind (frame, dialog) make it here.
    virtual QWidget* CreateWidget(QWidget* parent);
    void AttachWidget(QWidget* w);

private:
    friend class CWndWidgetHooks;
    friend BOOL PostMessage(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM);

    HWND m_hWnd = HWND_NULL;
    QPointer<QWidget> m_pWidget;
    CWnd* m_pParent = nullptr;
    UINT m_nID = 0;
    QObject* m_pTarget = nullptr; // receives posted messages on the UI thread
    std::unordered_map<UINT, Handler> m_handlers;
    std::unordered_map<UINT, std::function<void()>> m_commands;
    std::map<UINT, std::function<void(CCmdUI*)>> m_updates;
    std::map<UINT, QTimer*> m_timers;
    std::map<UINT, CWnd*> m_controls;
    bool m_destroying = false;
};
