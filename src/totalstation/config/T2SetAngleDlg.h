#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// Points a motorised instrument by hand: to typed angles, by typed
// differences, a quarter turn either way or into the other face. Nothing is
// stored; a failed turn shows the driver's last error.
class CT2SetAngleDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 1945;
    static constexpr UINT IdHz = 832, IdV = 751;
    static constexpr UINT IdTurnTo = 973, IdTurnBy = 974, IdQuarterRight = 976, IdQuarterLeft = 978,
                          IdOtherFace = 980;
    static constexpr UINT IdHzLabel = 3821, IdVLabel = 3822;
    static constexpr int TextTitle = 25649;

    explicit CT2SetAngleDlg(CWnd* pParent = nullptr);
    ~CT2SetAngleDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // One of the five commands by its button id; 1 when the instrument
    // turned.
    int RunCommand(UINT id);
    void OnEditKillFocus(UINT id);

    // Decimal degrees; the no-value constant when the edit is empty.
    double GetHz() const { return m_hz; }
    double GetV() const { return m_v; }
    // The edit's text could not be read as an angle.
    bool IsUnreadable(UINT id) const { return id == IdHz ? m_hzBad : m_vBad; }
    CEditEx& HzField() { return m_hzEdit; }
    CEditEx& VField() { return m_vEdit; }
    CBtn& Button(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    void showValues();
    // Reads one edit's text into its value, flagging a text that is no
    // angle; silently (at a button) only a text changed since it was shown.
    void takeEdit(UINT id, int showMessage);
    void layOut();
    // Tells again why a typed angle cannot be used; true when one cannot.
    bool refuseUnreadable();

    T2* m_t2 = nullptr;
    double m_hz;
    double m_v;
    bool m_hzBad = false;
    bool m_vBad = false;
    QString m_hzShown, m_vShown;
    CEditEx m_hzEdit, m_vEdit;
    CStaticEx m_hzLabel, m_vLabel;
    CBtn m_turnTo, m_turnBy, m_otherFace, m_quarterRight, m_quarterLeft;
};

// Opens the dialog modally for the program's driver.
int RunT2SetAngleDialog(CWnd* parent);
