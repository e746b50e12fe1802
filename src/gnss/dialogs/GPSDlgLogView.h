#pragma once

#include <QString>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;
class G2DateTime;

// The files on the receiver's logging medium as the driver lists them (name,
// size, date and time, as far as the driver's column mask says), with
// deleting one file or all of them.
class CGPSDlgLogView : public CXGDialog
{
public:
    static constexpr UINT Template = 2577;
    static constexpr UINT IdGrid = 1150;
    static constexpr int TextTitle = 26855, TextDelete = 26856, TextNoList = 26858;
    static constexpr int TextName = 26859, TextSize = 26860, TextDate = 26861, TextTime = 26862;
    static constexpr int TextSizeValue = 26863, TextNotDeleted = 26864, TextSelectOne = 26868;
    static constexpr int TextAskDelete = 26869, TextAskDeleteAll = 26828, TextLogRunning = 26827;
    // The driver list's column bits.
    enum Column { ColName = 1, ColSize = 2, ColDate = 4, ColTime = 8 };

    explicit CGPSDlgLogView(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgLogView() override;

    BOOL OnInitDialog() override;

    // Asks the driver for its files and fills the grid; 0 (the dialog ended,
    // the user told) when the receiver did not answer.
    int LoadList();
    void OnDeleteOne();
    void OnDeleteAll();

    CGridCtrl& Grid() { return m_grid; }
    // The result the dialog ended itself with; 0 while it runs.
    int ClosedWith() const { return m_closedWith; }
    // The grid column of a column bit, -1 when the mask leaves it out.
    int ColumnOf(int bit) const;

    // The cells of one file.
    static QString SizeText(int kilobytes);
    static QString DateText(const G2DateTime& when);
    static QString TimeText(const G2DateTime& when);
    // The text with the value where its first "%s" or "%d" stands; language
    // texts are never used as printf formats.
    static QString Fill(const QString& text, const QString& value);

protected:
    void OnPaint(CDC& dc) override;

private:
    G2Base* Driver() const;

    G2& m_g2;
    CGridCtrl m_grid;
    int m_mask = 15;
    int m_closedWith = 0;
};
