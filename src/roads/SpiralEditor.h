#pragma once

#include <QString>
#include <memory>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;
class CAlignEditor;
class SpiralQV;

// One transition spiral of an alignment in a two-column property grid: the
// direction of turn, both radii (either may be "INF") and the length are
// typed, everything else is computed and shown read-only. Edits go into a
// working copy that OK copies over the alignment's spiral; on closing the
// alignment editor gets the spiral and its change of start direction.
class CSpiralEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2181;
    enum Row {
        RowRotation = 0,
        RowRadiusStart,
        RowRadiusEnd,
        RowLength,
        RowTheta,
        RowStartStation,
        RowStartNorth,
        RowStartEast,
        RowDirStart,
        RowEndStation,
        RowEndNorth,
        RowEndEast,
        RowDirEnd,
        RowPINorth,
        RowPIEast,
        RowCount
    };
    // The spiral's calculation-input selector set before every edit.
    static constexpr unsigned kSelector = 369;
    static constexpr int TextTitle = 24466;
    static constexpr int TextFirstLabel = 24467;
    static constexpr int TextUnsolved = 24482;
    static constexpr int TextRight = 24483;
    static constexpr int TextLeft = 24484;
    static constexpr int TextInfinite = 24485;
    static constexpr int TextRightUpper = 24487;
    static constexpr int TextInfiniteStart = 24488;
    static constexpr int TextInfiniteEnd = 24489;

    explicit CSpiralEditor(CWnd* pParent = nullptr);
    ~CSpiralEditor() override;

    // A null spiral is ignored.
    void SetSpiral(SpiralQV* spiral, AlignmentQV* alignment, CAlignEditor* editor);
    // The end of a cell edit of the value column; the spiral is computed
    // again and the grid refilled.
    void OnGridEndEdit(int row, const QString& text);
    // A tap in the value column of an editable row starts or ends editing.
    void OnGridClick(int row, int col);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    virtual void Finish();

    SpiralQV* GetSpiral() const { return m_spiral; }
    SpiralQV* GetWorking() const { return m_working.get(); }
    CGridCtrl& Grid() { return *m_grid; }
    QString RowText(int row) const { return m_grid->GetItemText(row, 1); }
    double GetLastDirectionChange() const { return m_lastChange; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void BuildGrid();
    void CalculateAndFill();
    void Draw(bool withSpiral);

    std::unique_ptr<CGridCtrl> m_grid;
    AlignmentQV* m_alignment = nullptr;
    CAlignEditor* m_editor = nullptr;
    SpiralQV* m_spiral = nullptr;
    std::unique_ptr<SpiralQV> m_working;
    double m_lastChange = 0.0;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
