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
    void EndDialog(int result);
    bool IsModalRunning() const { return m_loop != nullptr; }
    UINT GetTemplateId() const { return m_templateId; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnCommand(UINT id) override;
    void OnClose() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    UINT m_templateId;
    CWnd* m_pOwner;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
};
