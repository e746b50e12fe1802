#pragma once

#include <QString>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;
class G2DataNTRIPMountpoint;
class G2DataNTRIPSourcetable;

// Connects the receiver's own modem to a mountpoint of an NTRIP caster. The
// driver fetches the caster's source table (job 5), the grid shows it; the
// chosen mountpoint, its correction format and the network type or GGA
// choice go into the working profile and the driver connects (job 6).
class CGPSDlgNTRIP : public CXGDialog
{
public:
    static constexpr UINT Template = 2897;
    static constexpr UINT IdFormat = 2650, IdSecond = 3338, IdCaption = 3339, IdFormatLabel = 3340,
                          IdSecondLabel = 3341, IdGrid = 1150;
    static constexpr int TextTitle = 15164, TextSelect = 15165, TextRestart = 15182, TextCaption = 16394;
    static constexpr int TextHeaders = 15167;     // 12 columns
    static constexpr int TextMoreHeaders = 15270; // 6 columns
    static constexpr int TextNo = 15179, TextYes = 15180, TextSingleBase = 15181, TextNetwork = 15173;
    static constexpr int TextBadName = 15184;
    static constexpr int Columns = 18;

    CGPSDlgNTRIP(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgNTRIP() override;

    BOOL OnInitDialog() override;
    // Stage 0: takes the selected mountpoint; stage 1: connects.
    void OnOK() override;

    int FetchSourceTable();
    void FillSourceTable();
    // The table's rows under the header, read from the table while the grid
    // shows them (it must outlive the grid's use); the last row of the wanted
    // name (else the first) is selected. Returns that row, -1 when empty.
    static int FillGrid(CGridCtrl& grid, const G2DataNTRIPSourcetable& table, const QString& wanted);
    // 1 when the mountpoint was stored and the receiver connected.
    int ConnectMountpoint(const QString& name, int format, int gga);

    // The grid's words for the record's codes; other texts stay as they are.
    static QString AuthenticationText(const QString& code);
    static QString FeeText(const QString& code);
    // The record's cells, column by column.
    static QString CellText(const G2DataNTRIPMountpoint& m, int column);

    CGridCtrl& Grid() { return m_grid; }
    CComboEx& FormatList() { return m_format; }
    CComboEx& SecondList() { return m_second; }
    CStaticEx& Caption() { return m_caption; }
    CStaticEx& SecondLabel() { return m_secondLabel; }
    int Stage() const { return m_stage; }
    const G2DataNTRIPMountpoint* Chosen() const { return m_chosen; }
    int IsReferenceNetwork() const { return m_referenceNetwork; }

    // The result the dialog ended itself with; 0 while it runs.
    int ClosedWith() const { return m_closedWith; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void Close(int result);
    void ChooseSelectedRow();
    void ShowStage1(const G2DataNTRIPMountpoint& m);
    void Layout();
    G2Base* Driver() const;

    G2& m_g2;
    CComboEx m_format;
    CComboEx m_second;
    CStaticEx m_caption;
    CStaticEx m_formatLabel;
    CStaticEx m_secondLabel;
    CGridCtrl m_grid;
    int m_stage = 0;
    G2DataNTRIPMountpoint* m_chosen = nullptr;
    int m_referenceNetwork = 0;
    bool m_relayout = true;
    int m_closedWith = 0;
};
