#pragma once

#include <QString>
#include <memory>

#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"

class CCheckBox;
class Pnt;
class CCoordAverager;
class CStaticEx;
class CSurveyUtilityBase;

// One averager's observations in a grid: a tap on a row includes or
// excludes that observation, the check box picks the weighted mean of GNSS
// observations, and the mean with its spread is shown below. It works on a
// copy its caller made; OK keeps the observations, apply also makes the mean
// the point's coordinates.
class CCoordAveragerDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 3240;
    static constexpr UINT TemplateLandscape = 3241;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdWeighted = 1401;
    static constexpr UINT IdApply = 2624;
    // Result labels: average northing, easting, elevation, then the deviations.
    static constexpr UINT IdResult[6] = {821, 823, 825, 3263, 3276, 3301};
    static constexpr int ImageUsed = 13;
    static constexpr int ImageExcluded = 12;
    static constexpr int TextTitle = 15510;
    static constexpr int TextNoAverage = 16251;
    static constexpr int TextWeighted = 16247;
    static constexpr double MarkerTolerance = 0.001;

    explicit CCoordAveragerDlg(CWnd* pParent = nullptr);
    ~CCoordAveragerDlg() override;

    // The copy to edit (not owned). The check box starts as the method the
    // observations allow.
    void SetAverager(CCoordAverager* averager);
    // The apply flag; weighted (optional) gets the method chosen.
    int GetResult(int* weighted) const;
    void SetUnits(CSurveyUtilityBase* units) { m_units = units; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnApply();
    // A tap on grid row r (row 0 is the header).
    void OnGridClick(int row, int col);
    void OnWeightedClicked();
    void Refresh();
    QString GetTitleText() const;

    // State, for the callers and the tests.
    CGridCtrl& Grid() { return *m_grid; }
    CCheckBox& WeightedBox() { return *m_check; }
    QString ResultText(int index) const { return index >= 0 && index < 6 ? m_texts[index] : QString(); }
    int IsWeighted() const { return m_weighted; }
    bool HasPointColumns() const;
    QString GetScriptText() const override { return GetTitle(); }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    bool CheckAverage();
    void FillRow(int index, const Pnt* average);
    void ToggleObservation(int index);
    void UpdateData(bool fromControls);
    void layout() override;
    void buildImages();
    QString length(double value) const;
    QString lengthFromMetres(double value) const;
    CSurveyUtilityBase* Units() const;

    CCoordAverager* m_averager = nullptr;
    int m_weighted = 0;
    int m_apply = 0;
    QString m_texts[6];
    // Made afresh for every run: the dialog is kept between runs, its
    // window and children are not.
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CCheckBox> m_check;
    std::unique_ptr<CStaticEx> m_labels[6];
    CImageList m_images;
    CSurveyUtilityBase* m_units = nullptr;
};
