/*
 * Lets the user pick a mountpoint from an NTRIP caster's source table and connects to it. The
 * window has two stages kept in m_stage: first the grid of mountpoints, then a correction format
 * and a second list, with OnOK serving both. OnInitDialog has the driver fetch the table, and
 * FillGrid shows it without copying it. ChooseSelectedRow keeps a pointer into the same table, so
 * its entries must stay in place while the dialog uses them. ConnectMountpoint finally checks the
 * choice, stores it through the driver and starts the connection.
 */
#include "gnss/dialogs/GPSDlgNTRIP.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTableView>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataNTRIP.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Makes and models whose receivers choose a reference network instead of
// asking whether to send the rover's position.
bool UsesReferenceNetwork(std::uint32_t model)
{
    // One make matches as a whole through its make code, the other two models by their full
    // number.
    return CGPSConfig::GetMakeOfModel(model) == 0x100000u || model == 0x80010002u || model == 0x80010008u;
}

// Takes decimal degrees. Exactly 0 gives an empty cell, and without the application's unit tools
// the number gets four decimals, so 47.5 becomes 47.5000.
QString Angle(double value, int toUnit)
{
    if (value == 0)
        return QString();
    CQVBaseApp* app = DlgBaseApp();
    if (CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr)
        return units->FormatAngle(value, 0, UA_DecDeg, toUnit, 0);
    return QString::number(value, 'f', 4);
}

} // namespace

CGPSDlgNTRIP::CGPSDlgNTRIP(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager)
{
    // Settled once from the profile's model, because ShowStage1 fills the second list by it and
    // OnOK reads the same list by it; both have to agree.
    m_referenceNetwork = UsesReferenceNetwork(manager.GetConfig().WorkingProfile.Model) ? 1 : 0;
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // Sender and code are tested before iRow, as other notifications need not carry the grid's
        // structure. Row 0 is the header and is ignored.
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // A double tap on a data row chooses it, as OK does.
        if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == NM_DBLCLK && m_stage == 0 && nm->iRow >= 1)
            OnOK();
        return 0;
    });
}

CGPSDlgNTRIP::~CGPSDlgNTRIP() = default;

G2Base* CGPSDlgNTRIP::Driver() const
{
    return m_g2.GetDriver();
}

// A code not known here is shown as it came, so nothing the caster sent gets lost. FeeText does
// the same.
QString CGPSDlgNTRIP::AuthenticationText(const QString& code)
{
    if (code == u"N")
        return QStringLiteral("None");
    if (code == u"B")
        return QStringLiteral("Basic");
    if (code == u"D")
        return QStringLiteral("Digest");
    return code;
}

QString CGPSDlgNTRIP::FeeText(const QString& code)
{
    if (code == u"Y")
        return QStringLiteral("Yes");
    if (code == u"N")
        return QStringLiteral("No");
    return code;
}

// The case numbers must match the header order in FillGrid. The same texts are used for drawing
// and for measuring column widths.
QString CGPSDlgNTRIP::CellText(const G2DataNTRIPMountpoint& m, int column)
{
    switch (column) {
    case 0: return m.m_Mountpoint;
    case 1: return m.m_Identifier;
    case 2: return m.m_Format;
    case 3: return m.m_FormatDetails;
    case 4:
        switch (m.m_Carrier) {
        case 0: return QStringLiteral("DGPS");
        case 1: return QStringLiteral("RTK L1");
        case 2: return QStringLiteral("RTK L1&L2");
        default: return QString();
        }
    case 5: return m.m_NavSystem;
    case 6: return m.m_Network;
    case 7: return m.m_Country;
    case 8: return Angle(m.m_Latitude, UA_DmsPrefix1);
    case 9: return Angle(m.m_Longitude, UA_DmsPrefix2);
    // A value other than 0 or 1 leaves the cell blank instead of showing a wrong answer; the
    // solution column works the same way.
    case 10: return m.m_Nmea == 0 ? CLoadStr(TextNo) : m.m_Nmea == 1 ? CLoadStr(TextYes) : QString();
    case 11: return m.m_Solution == 0 ? CLoadStr(TextSingleBase) : m.m_Solution == 1 ? CLoadStr(TextNetwork) : QString();
    case 12: return m.m_Generator;
    case 13: return m.m_Compression;
    // The driver's records keep the caster's codes; only the grid says them in words.
    case 14: return AuthenticationText(m.m_Authentication);
    case 15: return FeeText(m.m_Fee);
    case 16: return m.m_Bitrate;
    case 17: return m.m_Misc;
    default: return QString();
    }
}

BOOL CGPSDlgNTRIP::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextSelect), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(GetDefaultRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("gps_ntrip.htm"));

    m_caption.Create(this, CRect(), IdCaption);
    // Borrows the header text of grid column 2, the format.
    m_formatLabel.Create(this, CRect(), IdFormatLabel, CLoadStr(TextHeaders + 2));
    m_format.Create(this, CRect(), IdFormat);
    m_secondLabel.Create(this, CRect(), IdSecondLabel);
    m_second.Create(this, CRect(), IdSecond);
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    m_stage = 0;
    // The controls of the second stage exist from the start but stay hidden until ShowStage1.
    for (CWnd* w : {static_cast<CWnd*>(&m_format), static_cast<CWnd*>(&m_second), static_cast<CWnd*>(&m_caption),
                    static_cast<CWnd*>(&m_formatLabel), static_cast<CWnd*>(&m_secondLabel)})
        w->ShowWindow(SW_HIDE);

    if (FetchSourceTable() != 1) {
        // The job has said why.
        Close(IDCANCEL);
        return TRUE;
    }
    FillSourceTable();
    return TRUE;
}

// Returns 1 only if the driver's job did; a missing driver gives 0. The restart question is asked
// only if the driver needs it, and otherwise the answer counts as yes.
int CGPSDlgNTRIP::FetchSourceTable()
{
    G2Base* driver = Driver();
    if (!driver)
        return 0;
    int answer = 1;
    if (driver->NeedsNtripRestartConfirm() == 1) {
        CPrompt ask(GetTitle(), this);
        answer = ask.AskYesNo(CLoadStr(TextRestart), 1) == 1 ? 1 : 0;
    }
    // Must be set before the job starts. A refusal does not stop the job here; it is handed to the
    // driver as 0.
    driver->m_RestartConfirmed = answer;
    return driver->StartConnectThread(5, QString());
}

void CGPSDlgNTRIP::FillSourceTable()
{
    G2Base* driver = Driver();
    // The grid keeps reading the table it is given.
    static const G2DataNTRIPSourcetable empty;
    const QString wanted = QString::fromLatin1(m_g2.GetConfig().WorkingProfile.NTRIP.CasterMountpoint);
    FillGrid(m_grid, driver ? driver->m_Sourcetable : empty, wanted);
}

// Returns the selected grid row, or -1 for an empty table. The table is held by reference and must
// outlive the grid's use of it.
int CGPSDlgNTRIP::FillGrid(CGridCtrl& grid, const G2DataNTRIPSourcetable& table, const QString& wanted)
{
    const int count = table.GetCount();
    QString headers[Columns];
    // The header texts lie in two ranges: column 11 is TextHeaders + 11, column 12 is
    // TextMoreHeaders + 0.
    for (int c = 0; c < Columns; ++c)
        headers[c] = CLoadStr(c < 12 ? TextHeaders + c : TextMoreHeaders + c - 12);
    grid.SetRedraw(FALSE);
    grid.DeleteAllItems();
    // A caster lists thousands of mountpoints: the grid asks only for the
    // rows in view, straight from the driver's table.
    grid.SetVirtualMode(TRUE);
    // The headers are captured by value because the local array is gone when the grid calls back;
    // the table is captured by reference.
    grid.SetCallbackFunc([&table, headers](GV_DISPINFO& info) {
        if (info.row == 0) {
            info.text = headers[info.col];
            return;
        }
        if (const G2DataNTRIPMountpoint* m = table.GetAt(info.row - 1)) {
            info.text = CellText(*m, info.col);
            // Grid row 1 is table entry 0. ChooseSelectedRow reads this index back to find the
            // mountpoint.
            info.data = info.row - 1;
        }
    });
    grid.SetColumnCount(Columns);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetRowCount(count + 1);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);

    // Starts at the first data row, which stays chosen if the profile's mountpoint is not in the
    // table. If the name occurs more than once, the last one wins.
    int chosen = 1;
    for (int i = 0; i < count; ++i)
        if (const G2DataNTRIPMountpoint* m = table.GetAt(i); m && m->m_Mountpoint == wanted)
            chosen = i + 1;

    // Column 0 fits every name; the others their header and the first rows.
    const QTableView* view = grid.GetView();
    const QFontMetrics fm(view ? view->font() : QFont());
    for (int c = 0; c < Columns; ++c) {
        int width = fm.horizontalAdvance(headers[c]) + 10;
        // Limits the measuring: with 5000 mountpoints, column 0 measures 5000 names but the other
        // columns 200 cells each. A longer text further down can therefore be cut off.
        const int rows = c == 0 ? count : qMin(count, 200);
        for (int i = 0; i < rows; ++i)
            if (const G2DataNTRIPMountpoint* m = table.GetAt(i))
                width = qMax(width, fm.horizontalAdvance(CellText(*m, c)) + 10);
        grid.SetColumnWidth(c, width);
    }
    grid.SetRedraw(TRUE);
    // An empty table has only the header row, so there is nothing to select.
    if (count > 0) {
        grid.SetSelectedRange(chosen, 0, chosen, Columns - 1);
        grid.SetFocusCell(chosen, 0);
        grid.EnsureVisible(chosen, 0);
    }
    grid.Refresh();
    return count > 0 ? chosen : -1;
}

void CGPSDlgNTRIP::ChooseSelectedRow()
{
    const CCellRange range = m_grid.GetSelectedRange();
    // Without a selected data row, OK does nothing and the grid stays.
    if (range.minRow < 1 || range.maxRow < 1)
        return;
    G2Base* driver = Driver();
    G2DataNTRIPMountpoint* m =
        driver ? driver->m_Sourcetable.GetAt(int(m_grid.GetItemData(range.minRow, 0))) : nullptr;
    if (!m)
        return;
    // The name came from a remote caster and ends up in receiver commands.
    if (!G2IsSafeMountpointName(m->m_Mountpoint)) {
        CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextBadName));
        return;
    }
    // Points into the driver's table, not to a copy; OnOK reads the name from it later.
    m_chosen = m;
    ShowStage1(*m);
}

void CGPSDlgNTRIP::ShowStage1(const G2DataNTRIPMountpoint& m)
{
    m_stage = 1;
    m_grid.ShowWindow(SW_HIDE);
    for (CWnd* w : {static_cast<CWnd*>(&m_format), static_cast<CWnd*>(&m_second), static_cast<CWnd*>(&m_caption),
                    static_cast<CWnd*>(&m_formatLabel), static_cast<CWnd*>(&m_secondLabel)})
        w->ShowWindow(SW_SHOW);
    m_caption.SetWindowText(CLoadStr(TextCaption).arg(m.m_Mountpoint));

    CGPSConfig& config = m_g2.GetConfig();
    config.FillCorrectionFormatCombo(&m_format);
    m_format.SelectByData(m.m_FormatCode, 1);

    m_second.ResetContent();
    // The second list has two meanings: a network type taken from the profile, or yes or no to
    // sending the position, preset from the mountpoint's own entry.
    if (m_referenceNetwork) {
        m_secondLabel.SetWindowText(QStringLiteral("Reference Network"));
        m_second.AddItem(CLoadStr(15210), 0);
        m_second.AddItem(CLoadStr(15211), 1);
        m_second.AddItem(QStringLiteral("i-MAX"), 2);
        m_second.AddItem(QStringLiteral("MAX"), 3);
        m_second.AddItem(QStringLiteral("VRS"), 4);
        m_second.AddItem(QStringLiteral("FKP"), 5);
        m_second.SelectByData(config.WorkingProfile.Correction.Network, 1);
    } else {
        m_secondLabel.SetWindowText(CLoadStr(TextHeaders + 10));
        m_second.AddItem(CLoadStr(TextYes), 1);
        m_second.AddItem(CLoadStr(TextNo), 0);
        m_second.SelectByData(m.m_Nmea, 1);
        if (config.IsRtcmTransformationUsed() == 1) {
            // Index 0 is Yes because it was added first. The list is then locked, so OnOK reads 1
            // from it.
            m_second.SetCurSel(0);
            m_second.EnableWindow(FALSE);
        }
    }
    m_relayout = true;
    Invalidate();
}

// Each step runs only if the one before it succeeded, so an unsuitable name or a missing position
// stops before anything is stored. The result is 1 only if the connect job returns 1.
int CGPSDlgNTRIP::ConnectMountpoint(const QString& name, int format, int gga)
{
    G2Base* driver = Driver();
    if (!driver || !G2IsSafeMountpointName(name))
        return 0;
    const QByteArray bytes = name.toLatin1();
    if (m_g2.CheckPositionAvailable(gga) != 1)
        return 0;
    // Format 0 means none was chosen, and the profile's current message is used instead.
    if (format == 0)
        format = m_g2.GetConfig().WorkingProfile.Correction.Message;
    if (driver->StoreProfileDevice(bytes.constData(), format, gga) != 1)
        return 0;
    return driver->StartConnectThread(6, QString());
}

void CGPSDlgNTRIP::OnOK()
{
    if (m_stage == 0) {
        ChooseSelectedRow();
        return;
    }
    if (!m_chosen)
        return;
    int gga;
    if (m_referenceNetwork) {
        // The network type goes into the profile before the connection is tried and stays there if
        // that fails. VRS, for example, stores 4 and gives gga 1; type 0 gives gga 0.
        const int network = m_second.GetSelData();
        m_g2.GetConfig().WorkingProfile.Correction.Network = network;
        gga = network != 0 ? 1 : 0;
    } else {
        gga = m_second.GetSelData();
    }
    // With nothing selected, 0 is passed on, which ConnectMountpoint replaces by the profile's
    // message.
    const int format = m_format.GetCurSel() >= 0 ? m_format.GetSelData() : 0;
    // Only a connected modem closes with OK: the link page takes OK for a
    // running link. A refused or failed connect has shown its message.
    if (ConnectMountpoint(m_chosen->m_Mountpoint, format, gga) == 1)
        Close(IDOK);
}

void CGPSDlgNTRIP::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // ShowStage1 sets m_relayout, so its controls are placed at the next paint even if the base
    // class needs no new layout.
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

// Places the controls of both stages each time, hidden or not, so the order of showing and placing
// them does not matter.
void CGPSDlgNTRIP::Layout()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    m_grid.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(0, bottom - top - 2));

    const int gap = DlgScaleX(6);
    const int line = DlgScaleY(20);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    // Labels take a third of the width and lists the rest: of 300, the label gets 100 and the list
    // 200.
    const int labelW = width / 3;
    int y = top + gap;
    for (CStaticEx* label : {&m_caption, &m_formatLabel, &m_secondLabel})
        if (auto* text = qobject_cast<QLabel*>(label->GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption.MoveWindow(left, y, width, line);
    y += line + gap;
    // Each label as high as its closed list, so their texts line up.
    for (auto [label, list] : {std::pair{&m_formatLabel, &m_format}, std::pair{&m_secondLabel, &m_second}}) {
        // The height passed in is six lines, but the label follows the height the list's widget
        // really has, so that is read only after placing it.
        list->PlaceWindow(left + labelW, y, width - labelW, line * 6);
        const int height = list->GetWidget() ? list->GetWidget()->height() : line;
        label->MoveWindow(left, y, labelW, height);
        y += qMax(line, height) + gap;
    }
}

void CGPSDlgNTRIP::Close(int result)
{
    // Recorded before the dialog ends, so the result is already there for code that runs during
    // EndDialog.
    m_closedWith = result;
    EndDialog(result);
}
