#pragma once

#include <QString>

#include "cogo/AreaElements.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The area calculation: the boundary that the area bar builds on the map,
// drawn there, with its area in two units and its perimeter. One instance
// for the run, shown and hidden modeless; the results are only shown.
class CAreaCalcDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 2695;
    static constexpr UINT TemplateLandscape = 2697;
    enum : UINT { IdArea1 = 2766, IdArea2 = 2767, IdPerimeter = 2768, IdAreaLabel = 2772, IdOrLabel = 2774,
                  IdPerimeterLabel = 2775 };

    explicit CAreaCalcDlg(int landscape = 0, CWnd* parent = nullptr);
    ~CAreaCalcDlg() override;

    void AddElement(const Pnt* a, const Pnt* b, const Pnt* c, int kind);
    void RemoveLast();
    void ReverseLastSegment();
    void ComputeArea();
    void DrawArea(int clearOnly);
    void ClearElements();
    int GetElementCount() const { return m_elements.GetElementCount(); }
    bool HasElements() const { return m_elements.HasElements(); }
    bool HasSegments() const { return m_elements.HasSegments(); }
    const CAreaElements& Elements() const { return m_elements; }

    // The results as shown.
    double GetArea() const { return m_area; }
    double GetPerimeter() const { return m_perimeter; }
    int IsValid() const { return m_valid; }
    QString GetResultText(int n) const { return m_results[n]; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnPaint(CDC& dc) override;

private:
    void showResults();

    CAreaElements m_elements;
    double m_area = 0.0;
    double m_perimeter = 0.0;
    int m_valid = 0;
    QString m_results[3];
    CStaticEx m_resultCtrl[3];
    CStaticEx m_label[3];
    bool m_relayout = false;
};
