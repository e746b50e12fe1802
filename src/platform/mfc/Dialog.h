#pragma once

#include "platform/mfc/Wnd.h"

class QEventLoop;

// A dialog window, run modal (DoModal returns the EndDialog result) or
// modeless (Create + ShowWindow). Escape and close requests go to OnCancel.
class CDialog : public CWnd
{
public:
    explicit CDialog(UINT templateId = 0, CWnd* pParent = nullptr);
    ~CDialog() override;

    virtual int DoModal();
    BOOL CreateModeless(CWnd* pParent = nullptr);
    // A dialog inside another window (a page of a tab control): a plain
    // child widget at rect, initialised, neither modal nor top-level.
    BOOL CreateChild(CWnd* pParent, const CRect& rect = CRect());
    bool IsChildDialog() const { return m_child; }
    void EndDialog(int result);
    bool IsModalRunning() const { return m_loop != nullptr; }
    // The modal run in progress was ended (it returns once its handler
    // is done).
    bool IsEnding() const { return m_loop != nullptr && m_ending; }
    UINT GetTemplateId() const { return m_templateId; }

    // The result says whether the dialog set the focus itself (FALSE) or
    // leaves it to the framework (TRUE); it never stops the run.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Scripted modal runs (ModalScript): the text a script sees for this
    // run, and how a scripted result is applied before the window goes (the
    // default only takes it as the result). A dialog that no person answers,
    // such as a progress box ended by its worker, switches scripting off.
    virtual QString GetScriptText() const { return GetWindowText(); }
    virtual void ApplyScriptedAnswer(int result);
    void SetScriptedRuns(bool scripted) { m_scripted = scripted; }
    bool IsScriptedRun() const { return m_inScriptedRun; }
    // Whether the scripted run in progress has ended the dialog yet.
    bool HasScriptedRunEnded() const { return m_scriptedEnded; }

    BOOL OnCommand(UINT id) override;
    void OnClose() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    UINT m_templateId;
    CWnd* m_pOwner;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    bool m_scripted = true;
    bool m_child = false;
    bool m_ending = false;
    bool m_inScriptedRun = false;
    bool m_scriptedEnded = false;
};
