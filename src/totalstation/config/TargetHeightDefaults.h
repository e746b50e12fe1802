#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The driver's default target heights (prism, reflectorless, temporary;
// Korvath.ini DEFAULTS) and the active profile's apply-prism-offset flag.
// It keeps nothing itself: the values come from the driver when it opens and
// go back to it on OK.
class CTargetHeightDefaults : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3388;
    static constexpr UINT IdPrism = 744;
    static constexpr UINT IdReflectorless = 747;
    static constexpr UINT IdTemp = 772;
    static constexpr UINT IdApplyOffset = 3300;
    static constexpr UINT IdPrismLabel = 3301;
    static constexpr UINT IdReflectorlessLabel = 3302;
    static constexpr UINT IdTempLabel = 3303;
    static constexpr int TextTitle = 15804;
    static constexpr int TextPrismLabel = 15801;
    static constexpr int TextReflectorlessLabel = 15802;
    static constexpr int TextTempLabel = 15803;
    static constexpr int TextApplyOffset = 91853;
    static constexpr int TextPrismError = 26563;
    enum Field
    {
        Prism = 0,
        Reflectorless = 1,
        Temp = 2,
    };

    explicit CTargetHeightDefaults(CWnd* pParent = nullptr);
    ~CTargetHeightDefaults() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& Edit(int field) { return m_edits[field]; }
    CCheckBox& ApplyOffsetBox() { return m_applyBox; }
    int IsValid(int field) const { return m_valid[field]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FormatHeights();
    void LeaveField(int field);
    void Layout();

    CEditEx m_edits[3];
    QString m_texts[3];
    double m_heights[3] = {0.0, 0.0, 0.0};
    int m_valid[3] = {1, 1, 1};
    int m_applyOffset = 0;
    int m_boxShown = 1;
    CCheckBox m_applyBox;
    CStaticEx m_labels[3];
};
