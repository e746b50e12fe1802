#pragma once
// The job transformation's parameters as a property tree: the method, the
// similarity solved from control points or typed in, the seven Helmert
// parameters and the scale factors. The dialog works on copies; OK hands
// them to the transformation, saves the settings and logs the change.

#include "coordsys/TransControl.h"
#include "coordsys/TransHelmert.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "ui/dialogs/OptionTree.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/XGDialog.h"

#include <vector>

class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;
class CSurveyUtility;

class CTransformSettingsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2890;
    static constexpr UINT IdTree = 2578;
    static constexpr int TextTitle = 35611;
    static constexpr int TextAskResetSimilarity = 35632;
    static constexpr int TextAskResetHelmert = 35633;
    static constexpr int TextNoGeodetic = 35634;
    static constexpr int TextAskLeave = 35635;
    static constexpr int TextSolveFailed = 35649;

    explicit CTransformSettingsDlg(CWnd* pParent = nullptr);
    ~CTransformSettingsDlg() override;

    virtual int Run(CTransform* transformation);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // The tree's notifications.
    void OnItemChanged(COptionTreeItem* item);
    void OnItemClicked(COptionTreeItem* item);

    // For the tests and screenshots.
    COptionTree& Tree() { return m_tree; }
    int IsChanged() const { return m_changed; }
    int WorkingMethod() const { return m_method; }
    const CTransSimilarity& WorkingSimilarity() const { return m_similarity; }
    const CTransHelmert& WorkingHelmert() const { return m_helmert; }
    const CTransScale& WorkingScale() const { return m_scale; }

    COptionTreeItem* m_similarityCategory = nullptr;
    COptionTreeItem* m_helmertCategory = nullptr;
    COptionTreeItemComboBox* m_methodItem = nullptr;
    COptionTreeItemComboBox* m_calculateItem = nullptr;
    COptionTreeItemCheckBox* m_calculateScaleItem = nullptr;
    COptionTreeItemCheckBox* m_calculateSlopeItem = nullptr;
    COptionTreeItemStatic* m_resetSimilarityItem = nullptr;
    COptionTreeItemStatic* m_resetHelmertItem = nullptr;
    COptionTreeItemComboBox* m_scaleMethodItem = nullptr;
    COptionTreeItemStatic* m_fromPointItem = nullptr;
    COptionTreeItemStatic* m_fromGnssItem = nullptr;
    COptionTreeItemEdit* m_combinedItem = nullptr;
    COptionTreeItemEdit* m_latitudeItem = nullptr;
    COptionTreeItemEdit* m_longitudeItem = nullptr;
    COptionTreeItemEdit* m_heightItem = nullptr;
    // The edit showing a parameter; null for a field without a row.
    COptionTreeItemEdit* EditOf(const double* field) const;

protected:
    enum class Form { Length, Dms, Plain };
    struct Field
    {
        COptionTreeItemEdit* item = nullptr;
        double* value = nullptr;
        Form form = Form::Plain;
        int decimals = 0;
        double factor = 1; // shown = stored * factor
        double readFactor = 1;
        QString shown;     // the text last written, to tell user edits apart
    };

    // False (the dialog ended with Cancel) when the tree cannot be made.
    bool CreateTree();
    COptionTreeItemEdit* AddEdit(COptionTreeItem* parent, const QString& label, double* value, Form form,
                                 int decimals, double factor, bool readOnly);
    QString Format(const Field& f) const;
    void ShowValues();
    // Reads the choices and every edit the user changed. Untouched edits
    // keep their full precision.
    void ReadValues();
    void ApplyRules();
    void Redraw();
    int Ask(int textId);
    CSurveyUtility* Units() const;

    COptionTree m_tree;
    std::vector<Field> m_fields;
    int m_changed = 0;
    bool m_layoutPending = true;
    int m_receiverOnline = 0;

private:
    void BuildTree();
    void SolveIfCalculated(int method);
    void ScaleFromPosition(double lat, double lon, double height);

    CTransform* m_transform = nullptr;
    int m_method = 0;
    CTransSimilarity m_similarity;
    CTransHelmert m_helmert;
    CTransScale m_scale;
    int m_lastSolve = 0;
};

// The rotate-translate-scale similarity of the total-station/GNSS match, read
// only but for whether the scale is solved.
class CTransformSettingsRTSDlg : public CTransformSettingsDlg
{
public:
    explicit CTransformSettingsRTSDlg(CWnd* pParent = nullptr);

    virtual int Run(CTransSimilarity* similarity, CTransControl* pairs);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CTransSimilarity* Similarity() const { return m_rts; }
    COptionTreeItemCheckBox* m_rtsScaleItem = nullptr;

private:
    using CTransformSettingsDlg::Run;
    void ReadBack();

    CTransSimilarity* m_rts = nullptr;
    CTransControl* m_pairs = nullptr;
};

// Which points the match dialog transforms: two choices and a point range.
class CTransformSelectDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 435;
    static constexpr UINT IdFirst = 436;
    static constexpr UINT IdSecond = 437;
    static constexpr UINT IdRange = 438;
    static constexpr int TextTitle = 23507;
    static constexpr int TextRawPoints = 23508;
    static constexpr int TextRangePoints = 23509;

    explicit CTransformSelectDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    int m_first = 0;
    int m_second = 0;
    QString m_range;

    CCheckBox& FirstBox() { return m_firstBox; }
    CCheckBox& SecondBox() { return m_secondBox; }
    CEdit& RangeEdit() { return m_rangeEdit; }
    void OnSecondClicked();
    void OnRangeLeft();

private:
    CCheckBox m_firstBox;
    CCheckBox m_secondBox;
    CEdit m_rangeEdit;
    bool m_layoutPending = true;
};
