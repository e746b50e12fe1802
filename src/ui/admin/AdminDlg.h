#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Administrator mode: shows whether it is on, switches it on once the
// access code has been typed, and opens the program settings while it is on.
class CAdminDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3040;
    static constexpr UINT IdStatus = 1084;
    static constexpr UINT IdSettings = 1151;
    static constexpr UINT IdCode = 744;
    static constexpr int TextTitle = 15001;
    static constexpr int TextOff = 15002;
    static constexpr int TextOn = 15003;
    static constexpr int TextSettings = 20337;
    static constexpr COLORREF ColourOff = RGB(255, 0, 0);
    static constexpr COLORREF ColourOn = RGB(0, 128, 0);

    explicit CAdminDlg(CWnd* pParent = nullptr);
    ~CAdminDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

    // Mode into the status text, its colour and which control is usable.
    void RefreshState();

    CStaticEx& StatusText() { return m_status; }
    CBtn& SettingsButton() { return m_settings; }
    CEditEx& CodeEdit() { return m_code; }
    QString GetStatusString() const { return m_strStatus; }
    // Whether any typed code is still held (in the member or the field).
    bool HoldsTypedCode() const;

protected:
    void OnPaint(CDC& dc) override;

private:
    void CheckCode();
    void ForgetCode();
    void LayoutFields();

    CStaticEx m_status;
    CBtn m_settings;
    CEditEx m_code;
    QString m_strCode;
    QString m_strStatus;
    int m_initialised = 0;
    bool m_relayout = true;
};
