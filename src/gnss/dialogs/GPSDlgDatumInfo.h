#pragma once

#include <QString>

#include "gnss/dialogs/GnssGridDialog.h"

class G2;
class G2Data;

// The receiver's live position, precision, solution, coordinate system,
// geoid, date and time: a read-only two-column grid refreshed every second.
class CGPSDlgDatumInfo : public CGnssGridDialog
{
public:
    static constexpr UINT Template = 464;
    static constexpr int TextTitle = 26678;
    static constexpr int TextNoGrid = 26691, TextNoSolution = 26692, TextLocal = 26693, TextNoBaseline = 26696;
    static constexpr int Rows = 17;
    static constexpr UINT RefreshMs = 1000;
    // Marks both cells of a group's last row.
    static constexpr UINT GroupEndState = 0x0200;
    static constexpr COLORREF Red = 0x0000FF; // RGB(255, 0, 0)

    explicit CGPSDlgDatumInfo(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgDatumInfo() override;

    BOOL OnInitDialog() override;
    void OnTimer(UINT id) override;

    // Fills the rows from the receiver's current data; nothing changes while
    // there are none.
    void Refresh();
    // Writes the value cell only when its text changes.
    void SetRowValue(int row, const QString& text, int red, int groupEnd);
    // Fills the rows from one epoch (what Refresh does once it has data).
    void Fill(const G2Data& data);

    // The number of value cells written since the dialog opened.
    int Writes() const { return m_writes; }

private:
    G2& m_g2;
    int m_rows[Rows] = {};
    int m_writes = 0;
};
