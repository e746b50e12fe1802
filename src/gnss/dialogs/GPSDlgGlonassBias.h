#pragma once

#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;

// How the connected receiver treats the GLONASS inter-channel bias of
// corrections from a reference receiver of another make: off, on or
// automatic, the reference make, and a bias value when it is given by hand.
// Read from the receiver on opening, sent on OK.
class CGPSDlgGlonassBias : public CXGDialog
{
public:
    static constexpr UINT Template = 3380;
    static constexpr UINT IdModeLabel = 1084, IdMode = 1246, IdMakeLabel = 1549, IdMake = 1044;
    static constexpr UINT IdValueLabel = 3383, IdValue = 3382;
    static constexpr int TextTitle = 26508, TextNotReported = 26509, TextRefused = 26510;
    static constexpr int TextModeLabel = 92220, TextMakeLabel = 92221, TextValueLabel = 92222;
    // Modes and makes as the receiver takes them.
    enum { ModeOff = 0, ModeOn = 1, ModeAuto = 2 };
    enum { MakeUnknown = 0, MakeManual = 1 };

    explicit CGPSDlgGlonassBias(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgGlonassBias() override;

    BOOL OnInitDialog() override;
    // Sends the setting; a refused one keeps the dialog open as the user
    // left it, with a cancel button beside OK.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnModeChanged();
    void OnMakeChanged();
    void OnValueKillFocus();
    void Refresh();

    int GetMode() const { return m_mode; }
    int GetMake() const { return m_make; }
    double GetBias() const { return m_bias; }
    QString GetBiasText() const { return m_biasText; }
    CComboEx& ModeCombo() { return m_modeCombo; }
    CComboEx& MakeCombo() { return m_makeCombo; }
    CEditEx& ValueEdit() { return m_valueEdit; }
    CStaticEx& ModeLabel() { return m_labels[0]; }
    CStaticEx& MakeLabel() { return m_labels[1]; }
    CStaticEx& ValueLabel() { return m_labels[2]; }

    // The value of a typed bias: its leading number, 0 when it has none.
    static double ParseBias(const QString& text);

protected:
    void OnPaint(CDC& dc) override;

private:
    void ControlsToMembers();

    G2& m_g2;
    int m_mode = 0;
    int m_make = 0;
    double m_bias = 0;
    QString m_biasText;
    CComboEx m_modeCombo, m_makeCombo;
    CEditEx m_valueEdit;
    CStaticEx m_labels[3];
    bool m_relayout = true;
};
