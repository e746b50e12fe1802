#pragma once

#include <memory>

#include "onboard/scan/ScanParameters.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CScanDriver;
class CSubject;

// Page 2 of the scan wizard: the scan is started, paused, resumed or
// aborted here and its progress followed. Back ends with 1, the right
// button with 2; a complete scan closes the page by itself with 0. Both
// bottom buttons stay disabled while a scan runs or is paused, so that the
// page is left only after an abort or the scan's end.
class CScanControlDlg : public CXGDialog, public CScanProgressView
{
public:
    static constexpr UINT TemplateId = 3337;
    static constexpr UINT IdStart = 1151, IdAbort = 1157, IdPause = 1158, IdStatus = 821;
    static constexpr int ImageBack = 516, ImageBackDisabled = 3370;
    static constexpr int ImageRight = 594, ImageRightDisabled = 628;
    static constexpr int ImageStart = 3372, ImageStartDisabled = 3375;
    static constexpr int ImageAbort = 3374, ImageAbortDisabled = 3377;
    static constexpr int ImagePause = 3373, ImagePauseDisabled = 3376;
    static constexpr int TextTitle = 93620, TextStart = 93621, TextAbort = 93622, TextPause = 93623,
                         TextResume = 93624;
    static constexpr int ResultComplete = 0, ResultBack = 1, ResultDone = 2;

    // scanSubject: the main window's scan-progress subject (may be null).
    explicit CScanControlDlg(CSubject* scanSubject, CWnd* pParent = nullptr);
    ~CScanControlDlg() override;

    // Hands the record on to the scan driver, which becomes idle.
    void SetParameters(CScanParameters* record);
    CScanParameters* GetParameters() const { return m_record; }
    CScanDriver* GetDriver() const { return m_driver; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void UpdateControls() override;
    void OnStart();
    void OnAbort();
    void OnPause();
    // Back.
    void OnOK() override;
    // The right button.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CBtn& StartButton() { return m_start; }
    CBtn& AbortButton() { return m_abort; }
    CBtn& PauseButton() { return m_pause; }
    CStaticEx& Status() { return m_status; }
    const CScanProgressObserver& Observer() const { return *m_observer; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void LayOut();
    void Restore();
    bool CanLeave(CWnd* button) const;

    CScanDriver* m_driver;
    CBtn m_start, m_abort, m_pause;
    CStaticEx m_status;
    std::unique_ptr<CScanProgressObserver> m_observer;
    CSubject* m_subject;
    CScanParameters* m_record = nullptr;
};
