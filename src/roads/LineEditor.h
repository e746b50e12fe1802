#pragma once

#include <memory>

#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;
class CAlignEditor;
class LineQV;
class Pnt;

// One tangent line of an alignment in a two-column property grid: the start
// read-only, the line set by direction and length, end coordinates, end
// station or an end point typed or picked on the map. Edits go into the
// alignment's line at once; Cancel puts back the copy taken by SetLine. On
// closing the alignment editor gets the line and its change of direction.
class CLineEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2177;
    enum Row {
        RowStartStation = 0,
        RowStartPoint,
        RowStartNorth,
        RowStartEast,
        RowDirection,
        RowLength,
        RowEndNorth,
        RowEndEast,
        RowEndStation,
        RowEndPoint,
        RowCount
    };
    static constexpr int TextTitle = 22852;
    static constexpr int TextFirstLabel = 22853;
    static constexpr int TextPickPrompt = 22865;
    static constexpr int ImageEndPoint = 23;

    explicit CLineEditor(CWnd* pParent = nullptr);
    ~CLineEditor() override;

    // A null line is ignored.
    void SetLine(LineQV* line, AlignmentQV* alignment, CAlignEditor* editor);
    // The value of a row as the user typed it, as the end of a cell edit
    // applies it; the grid is filled again.
    void ApplyRow(int row, const QString& text);
    // A tap in the grid: the value column of rows 4 to 9 starts editing,
    // the label of row 9 starts a map pick of the end point.
    void OnGridClick(int row, int col);
    // The map pick's answer: 2382 with the picked point.
    int OnPointPicked(int code, const Pnt* point);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    LineQV* GetLine() const { return m_line; }
    CGridCtrl& Grid() { return *m_grid; }
    QString RowText(int row) const;
    // The direction change handed back at the last close.
    double GetLastDirectionChange() const { return m_lastChange; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid();
    // The value text of a row as the grid was last filled.
    const QString* ShownText(int row) const;
    void Close();
    AlignmentQV* Alignment() const;

    QString m_length, m_direction, m_endPointName, m_endNorth, m_endEast, m_endStation, m_startPointName,
        m_startStation, m_startEast, m_startNorth;
    LineQV* m_line = nullptr;
    std::unique_ptr<CGridCtrl> m_grid;
    CImageList m_images;
    CAlignEditor* m_editor = nullptr;
    std::unique_ptr<LineQV> m_saved;
    double m_lastChange = 0.0;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
