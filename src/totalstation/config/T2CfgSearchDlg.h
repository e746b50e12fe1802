#pragma once

#include <cstdint>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// How a motorised instrument searches for its target: the search mode the
// model offers, the search window (range and centre, decimal degrees in the
// profile, the job's angle unit on the page) and the automatic search. The
// centre may come from one aim and the window from two.
class CT2CfgSearchDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 533;
    static constexpr UINT TemplateLandscape = 2127;
    static constexpr UINT IdMode = 1246;
    static constexpr UINT IdRangeHorz = 761, IdRangeVert = 780, IdCenterHorz = 790, IdCenterVert = 795;
    static constexpr UINT IdCentreFromAim = 1684, IdWindowFromAims = 1687;
    static constexpr UINT IdAuto = 1510;
    static constexpr UINT IdModeLabel = 3711, IdRangeHorzLabel = 3712, IdRangeVertLabel = 3713;
    static constexpr UINT IdCenterHorzLabel = 3714, IdCenterVertLabel = 3715;

    static constexpr int TextTitle = 25585, TextAim = 25586, TextNoMode = 25597;
    static constexpr int TextAimTitle = 25599, TextAskCentre = 25606;
    static constexpr int TextAskFirstAim = 25598, TextAskSecondAim = 25600, TextAimFailed = 25602;

    // The modes in list order with their texts.
    struct Mode
    {
        int bit;
        int text;
        bool range;  // the window's range may be set
        bool centre; // the window's centre may be set
    };
    static const Mode Modes[11];

    CT2CfgSearchDlg(T2& driver, CWnd* pParent = nullptr);
    ~CT2CfgSearchDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateControls();
    void OnCentreFromAim();
    void OnWindowFromAims();

    CComboEx& ModeList() { return m_mode; }
    CEditEx& Field(int n) { return m_fields[n]; } // range H, range V, centre H, centre V
    CBtn& CentreButton() { return m_centre; }
    CBtn& WindowButton() { return m_window; }
    CCheckBox& AutoBox() { return m_auto; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnAngleKillFocus(int n);
    // Angles-only measurement; false (after the message) when it failed.
    bool Aim(double* hz, double* v);
    void LayoutFields();

    T2& m_t2;
    CComboEx m_mode;
    CEditEx m_fields[4];
    CBtn m_centre, m_window;
    CCheckBox m_auto;
    CStaticEx m_labels[5];
    bool m_relayout = true;
};

// The horizontal-angle, vertical-angle and distance tolerances of the
// working profile (stored as absolute values); each goes in when its field
// loses focus.
class CT2CfgToleranceDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 717;
    static constexpr UINT IdHorz = 1867, IdVert = 1868, IdDistance = 1870;
    static constexpr UINT IdHorzLabel = 3721, IdVertLabel = 3722, IdDistanceLabel = 3723;
    static constexpr int TextTitle = 25626;

    CT2CfgToleranceDlg(T2& driver, CWnd* pParent = nullptr);
    ~CT2CfgToleranceDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& Field(int n) { return m_fields[n]; } // horizontal, vertical, distance

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnKillFocus(int n);
    QString Shown(int n) const;

    T2& m_t2;
    CEditEx m_fields[3];
    CStaticEx m_labels[3];
};
