#pragma once

#include "tools/controls/Btn.h"
#include "ui/dialogs/XGDialog.h"

// Turns a motorised instrument by hand: a cross of coloured buttons, three
// speeds in each direction around a red stop, and the arrow keys with Enter
// doing the same. Whatever ends the dialog, an instrument still turning is
// stopped first.
class CT2JoystickDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2854;
    static constexpr UINT IdStop = 1499;
    static constexpr UINT IdUp3 = 1159, IdUp2 = 1158, IdUp1 = 1157;
    static constexpr UINT IdRight3 = 1156, IdRight2 = 1155, IdRight1 = 1153;
    static constexpr UINT IdLeft3 = 1162, IdLeft2 = 1161, IdLeft1 = 1154;
    static constexpr UINT IdDown3 = 1164, IdDown2 = 1163, IdDown1 = 1160;
    static constexpr int TextTitle = 15246;
    // Directions are the arrow keys' codes; 0 is none (stopped).
    static constexpr int DirLeft = 37, DirUp = 38, DirRight = 39, DirDown = 40;

    explicit CT2JoystickDlg(CWnd* pParent = nullptr);
    ~CT2JoystickDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The keyboard's OK and the right button (also Escape and closing the
    // window) stop a turning instrument before the dialog ends.
    void OnOK() override;
    void OnCancel() override;
    // Every other end of the run (the program ending) stops it afterwards.
    int DoModal() override;

    // Asks the driver to turn; a speed outside 0-3 is clamped first.
    void Turn(int direction, int speed);
    void StopIfTurning();

    // The button of a direction and speed 1-3; the stop button for
    // direction 0.
    CBtn& ButtonFor(int direction, int speed);
    // The button with the control id; null for another id.
    CBtn* ButtonById(UINT id);
    int IsStopped() const { return m_bStopped; }
    int GetSpeed() const { return m_nSpeed; }
    int GetDirection() const { return m_nDirection; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    friend struct CT2JoystickButtons;
    void OnButton(UINT id);
    void LayOut();

    CBtn m_btnStop;
    CBtn m_btnUp3;
    CBtn m_btnUp2;
    CBtn m_btnUp1;
    CBtn m_btnRight3;
    CBtn m_btnRight2;
    CBtn m_btnRight1;
    CBtn m_btnLeft3;
    CBtn m_btnLeft2;
    CBtn m_btnLeft1;
    CBtn m_btnDown3;
    CBtn m_btnDown2;
    CBtn m_btnDown1;
    int m_bStopped = 1;
    int m_nSpeed = 0;
    int m_nDirection = 0;
};

// Runs the joystick modally for the program's driver; the dialog's end code.
int RunT2JoystickDialog(CWnd* parent);
