#pragma once

#include <QString>
#include <memory>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;
class CAlignEditor;
class CurveQV;
class SpiralQV;

// A transition group in one step: an entry spiral, a circular curve and an
// exit spiral chained end to start. The user gives the direction of turn,
// both spiral lengths, the curve radius and the curve length; the three are
// solved in that order on working copies, which OK copies into the
// alignment's elements. Every opening starts from the same set-up.
class CSCSEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2583;
    enum Row {
        RowRotation = 0,
        RowSpiralInLength,
        RowSpiralOutLength,
        RowRadius,
        RowCurveLength,
        RowInStation,
        RowInNorth,
        RowInEast,
        RowInDirection,
        RowCurveStation,
        RowCurveNorth,
        RowCurveEast,
        RowOutStation,
        RowOutNorth,
        RowOutEast,
        RowEndStation,
        RowEndNorth,
        RowEndEast,
        RowEndDirection,
        RowCount
    };
    static constexpr unsigned kSpiralMask = 369;
    static constexpr unsigned kCurveMask = 2105;
    static constexpr int TextTitle = 24233;
    static constexpr int TextFirstLabel = 24234;
    static constexpr int TextUnsolved = 24253;
    static constexpr int TextRight = 24254;
    static constexpr int TextLeft = 24255;
    static constexpr int TextRightLower = 24256;

    explicit CSCSEditor(CWnd* pParent = nullptr);
    ~CSCSEditor() override;

    // Takes the three elements the alignment editor made; nothing happens
    // without a curve. The working copies get the fixed set-up.
    void SetSCS(SpiralQV* spiralIn, CurveQV* curve, SpiralQV* spiralOut, AlignmentQV* alignment, CAlignEditor* owner);
    void SetCellReadOnly(int row, int col, bool readOnly);
    void OnGridEndEdit(int row, const QString& text);
    void OnGridClick(int row, int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CGridCtrl& Grid() { return *m_grid; }
    QString RowText(int row) const { return m_grid->GetItemText(row, 1); }
    SpiralQV* WorkSpiralIn() const { return m_workSpiralIn.get(); }
    CurveQV* WorkCurve() const { return m_workCurve.get(); }
    SpiralQV* WorkSpiralOut() const { return m_workSpiralOut.get(); }
    double GetLastDirectionChange() const { return m_lastChange; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid(bool valuesOnly);
    void DrawPreview(bool clearOnly);
    void Close();

    std::unique_ptr<CGridCtrl> m_grid;
    CurveQV* m_curve = nullptr;
    SpiralQV* m_spiralIn = nullptr;
    SpiralQV* m_spiralOut = nullptr;
    std::unique_ptr<CurveQV> m_workCurve;
    std::unique_ptr<SpiralQV> m_workSpiralIn;
    std::unique_ptr<SpiralQV> m_workSpiralOut;
    CAlignEditor* m_owner = nullptr;
    double m_lastChange = 0.0;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
