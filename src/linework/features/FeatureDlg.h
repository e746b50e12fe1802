#pragma once
// The feature of one point or figure and its attribute values: a feature box
// over a grid of one row per attribute (number, text, list or check box).

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CFeatureDB;
struct FeatureDef;

class CFeatureDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 518, TemplateHd = 522;
    static constexpr UINT IdFeature = 1571;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdDefaults = 1151;
    static constexpr UINT IdValues = 1157;
    enum : int
    {
        TextNotEntered = 16228,
        TextDefaults = 16235,
        TextValues = 16236,
        TextMissing = 21927,
        TextBelow = 21928,
        TextAbove = 21929,
        TextTooLong = 21931,
    };
    enum Image { ImageFixed = 2, ImageNumber = 5, ImageText = 6, ImageList = 7, ImageLogical = 8 };

    CFeatureDlg(CFeatureDB* db, int isPoint, const QString& title, FeatureDef* preselected, int found);
    ~CFeatureDlg() override;

    FeatureDef* GetSelectedFeature() const { return m_shown; }
    CComboEx& FeatureBox() { return m_feature; }
    CGridCtrl& Grid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillGrid();
    void OnSelchangeFeature();
    void OnDefaults();
    void OnShowValues();
    void OnGridClick(int row, int col);

protected:
    void layout() override;

private:
    void MakeImages();
    void FitColumns();
    // Tells why the row fails and selects its value cell.
    void Refuse(int row, const QString& attribute, const QString& text);

    CFeatureDB* m_db;
    int m_isPoint;
    QString m_title;
    QString m_foundName;
    QString m_shownName;
    FeatureDef* m_shown;
    CComboEx m_feature;
    CGridCtrl m_grid;
    CImageList m_images;
    CBtn m_defaults, m_values;
    bool m_focusGiven = false;
    bool m_editing = false;
};
