#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CSurveyUtilityBase;
class CTDSRaw;

// What the units page needs of the program; empty members fall back to the
// application base's unit settings, no settings file and no raw file.
struct UnitsPageServices
{
    std::function<CSurveyUtilityBase*()> programUnits;
    std::function<void()> saveSettings; // Korvath.ini
    std::function<CTDSRaw*()> rawFile;
};
UnitsPageServices& unitsPageServices();

// The units and scale page: distance and angle units with their decimals,
// direction mode and scale, for a new project (use 1) or the open one (use 0).
class CPageSettingsMisc : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 138;
    static constexpr UINT TemplateLandscape = 2786;
    static constexpr UINT IdRefraction = 1402;
    static constexpr UINT IdStatic = 1049;
    static constexpr UINT IdAngleDecimals = 2805;
    static constexpr UINT IdAngleFormat = 2803;
    static constexpr UINT IdAngleFamily = 2779;
    static constexpr UINT IdDistanceDecimals = 2804;
    static constexpr UINT IdFeetFormat = 2802;
    static constexpr UINT IdDistanceFamily = 897;
    static constexpr UINT IdDirection = 893;
    static constexpr UINT IdScale = 3038;
    static constexpr int TextTitle = 23588;
    static constexpr int TextDefaultButton = 23599;
    static constexpr int TextDefaultTitle = 23597;
    static constexpr int TextDefaultSaved = 23598;
    static constexpr int TextBadScale = 23585;
    static constexpr int SixteenthsOfAnInch = 16;

    explicit CPageSettingsMisc(CWnd* pParent = nullptr);
    ~CPageSettingsMisc() override;

    void Setup(int use, int defaults, CSurveyUtilityBase* units);
    void ApplyToJob();
    void StoreTo(CSurveyUtilityBase* units) const;
    void FillControls(int full);
    void SaveAsDefault();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Controls into the members; false (and a message) on a scale that is
    // not a number above zero, which keeps the last good one.
    bool ReadControls();

    int m_nRefraction = 0;
    QString m_strScale;
    int m_nUse = 1;
    int m_nDistUnit = 1;
    int m_nDistDecimals = 3;
    int m_nAngUnit = 8;
    int m_nAngDecimals = 0;
    int m_nDirection = 0;
    double m_dScale = 1.0;

    CComboEx& DistanceFamily() { return m_distFamily; }
    CComboEx& FeetFormat() { return m_feetFormat; }
    CComboEx& DistanceDecimals() { return m_distDecimals; }
    CComboEx& AngleFamily() { return m_angFamily; }
    CComboEx& AngleFormat() { return m_angFormat; }
    CComboEx& AngleDecimals() { return m_angDecimals; }
    CComboEx& DirectionList() { return m_direction; }
    CEditEx& ScaleEdit() { return m_scaleEdit; }
    CCheckBox& RefractionBox() { return m_refraction; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillLists(int full);
    void OnListChanged(UINT id);
    void OnScaleKillFocus();
    void LayoutFields();
    CSurveyUtilityBase* ProgramUnits() const;
    // The seven values as the current (0) or default (1) values.
    void StoreLevel(CSurveyUtilityBase* units, int level) const;

    CCheckBox m_refraction;
    CStaticEx m_static;
    CComboEx m_angDecimals;
    CComboEx m_angFormat;
    CComboEx m_angFamily;
    CComboEx m_distDecimals;
    CComboEx m_feetFormat;
    CComboEx m_distFamily;
    CComboEx m_direction;
    CEditEx m_scaleEdit;
    CStaticEx m_labels[6];
    bool m_relayout = true;
    bool m_filling = false;
};
