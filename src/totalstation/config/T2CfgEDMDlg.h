#pragma once

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// The distance-measurement values of the working total-station profile:
// guide-light level, time-out, minimum and maximum distance and, for one
// model, the distance standard deviation. Each value goes into the profile
// when its control changes or loses focus; the page reads the profile again
// at every update.
class CT2CfgEDMDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 531;
    static constexpr UINT TemplateLandscape = 2123;
    static constexpr UINT IdGuideLight = 1248, IdGuideLightLabel = 2980;
    static constexpr UINT IdTimeout = 760, IdModelTimeout = 1706;
    static constexpr UINT IdMinimum = 1676, IdMaximum = 1677;
    static constexpr UINT IdStdDev = 1708, IdStdDevLabel = 2979, IdStdDevUnitLabel = 1707;
    static constexpr UINT IdTimeoutLabel = 3701, IdMinimumLabel = 3702, IdMaximumLabel = 3703;

    static constexpr int TextTitle = 25471;
    static constexpr int TextLevel[3] = {25473, 25474, 25475};
    static constexpr std::uint32_t StdDevModel = 0x80001;

    CT2CfgEDMDlg(T2& driver, CWnd* pParent = nullptr);
    ~CT2CfgEDMDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateControls();

    CComboEx& GuideLightList() { return m_guideLight; }
    CEditEx& TimeoutEdit() { return m_timeout; }
    CCheckBox& ModelTimeoutBox() { return m_modelTimeout; }
    CEditEx& MinimumEdit() { return m_minimum; }
    CEditEx& MaximumEdit() { return m_maximum; }
    CEditEx& StdDevEdit() { return m_stdDev; }
    CStaticEx& GuideLightLabel() { return m_labels[0]; }
    CStaticEx& StdDevLabel() { return m_labels[4]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnDistanceKillFocus(CEditEx& edit, int kind);
    void LayoutFields();

    T2& m_t2;
    CComboEx m_guideLight;
    CEditEx m_timeout, m_minimum, m_maximum, m_stdDev;
    CCheckBox m_modelTimeout;
    // Guide light, time-out, minimum, maximum, standard deviation, its unit.
    CStaticEx m_labels[6];
    bool m_relayout = true;
};
