/*
 * Shows the files a receiver's driver lists in a grid and deletes one or all of them on request.
 * OnInitDialog makes one grid column for each bit in the driver's column mask, then LoadList
 * requests the files and writes their cells through ColumnOf, so the mask has to be set before
 * either happens. The delete handlers check and ask first, pass the order to the driver and then
 * run LoadList again, which makes the grid show what the receiver now reports instead of a local
 * guess.
 */
#include "gnss/dialogs/GPSDlgLogView.h"

#include <utility>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/dialogs/LogDialogParts.h"
#include "platform/win/DateFormat.h"
#include "ui/dialogs/BottomButton.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The receiver's default date stands for "no date".
bool HasDate(const G2DateTime& when)
{
    // A valid date in 1980 or earlier counts as none too, so 1981 is the first year that reaches
    // the grid.
    return when.GetStatus() == G2DateTime::valid && when.GetYear() > 1980;
}

} // namespace

CGPSDlgLogView::CGPSDlgLogView(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager)
{
    MapCommand(XGDlg::IdLeft, [this] { OnDeleteOne(); });
    MapCommand(XGDlg::IdMiddle, [this] { OnDeleteAll(); });
}

CGPSDlgLogView::~CGPSDlgLogView() = default;

// Fetched anew at each use and possibly null, so callers test it before use.
G2Base* CGPSDlgLogView::Driver() const
{
    return m_g2.GetDriver();
}

// Replaces just the first placeholder: "%d kB" with "512" becomes "512 kB". A text without one
// comes back unchanged, without the value.
QString CGPSDlgLogView::Fill(const QString& text, const QString& value)
{
    QString out = text;
    const qsizetype s = out.indexOf(QLatin1String("%s"));
    const qsizetype d = out.indexOf(QLatin1String("%d"));
    // The earlier of the two positions, where -1 means not found: s = -1, d = 4 gives 4; s = 3, d
    // = 8 gives 3; both -1 gives -1.
    const qsizetype at = s < 0 ? d : d < 0 ? s : qMin(s, d);
    return at < 0 ? out : out.replace(at, 2, value);
}

// A size of -1 leaves the cell blank, while 0 is written as a number.
QString CGPSDlgLogView::SizeText(int kilobytes)
{
    return kilobytes == -1 ? QString() : Fill(CLoadStr(TextSizeValue), QString::number(kilobytes));
}

QString CGPSDlgLogView::DateText(const G2DateTime& when)
{
    if (!HasDate(when))
        return QString();
    QString text;
    if (FormatShortDate(when.GetYear(), when.GetMonth(), when.GetDay(), &text))
        return text;
    // Used when no short date could be formatted; 7 March 2024 becomes 2024-03-07.
    return QString::asprintf("%4d-%02d-%02d", when.GetYear(), when.GetMonth(), when.GetDay());
}

QString CGPSDlgLogView::TimeText(const G2DateTime& when)
{
    if (!HasDate(when))
        return QString();
    return QString::asprintf("%02d:%02d:%02d", when.GetHour(), when.GetMinute(), when.GetSecond());
}

// Counts the mask bits below the wanted one. With mask 13 (name, date, time) ColDate is column 1,
// ColTime is column 2 and ColSize gives -1.
int CGPSDlgLogView::ColumnOf(int bit) const
{
    if (!(m_mask & bit))
        return -1;
    int column = 0;
    for (int b = 1; b < bit; b <<= 1)
        if (m_mask & b)
            ++column;
    return column;
}

BOOL CGPSDlgLogView::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextDelete), 0, 0);
    SetMiddleButton(QStringLiteral("Delete All"), 0, 0);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();

    const G2ReceiverModel& model = m_g2.GetConfig().GetCurrentModel();
    if (CBottomButton* b = GetLeftButton())
        b->EnableWindow(model.LogDeleteOne != 0);
    if (CBottomButton* b = GetMiddleButton())
        b->EnableWindow(model.LogDeleteAll != 0);

    G2Base* driver = Driver();
    // Without a driver all four columns are made, but LoadList then ends the dialog.
    m_mask = driver ? driver->m_FileList.m_ColumnMask : 15;
    logdialog::ResetListGrid(m_grid);
    struct Head
    {
        int bit, text, width;
    };
    int column = 0;
    // The heads must stay in ascending bit order, because ColumnOf derives a column from the
    // number of lower bits set. Width 0 leaves the column to the automatic sizing in LoadList.
    for (const Head& h : {Head{ColName, TextName, 115}, Head{ColSize, TextSize, 0}, Head{ColDate, TextDate, 100},
                          Head{ColTime, TextTime, 0}}) {
        if (!(m_mask & h.bit))
            continue;
        m_grid.InsertColumn(CLoadStr(h.text));
        if (h.width)
            m_grid.SetColumnWidth(column, DlgScaleX(h.width));
        ++column;
    }
    LoadList();
    return TRUE;
}

int CGPSDlgLogView::LoadList()
{
    G2Base* driver = Driver();
    int listed;
    {
        // The inner block ends the wait cursor before a message can appear.
        logdialog::WaitCursor wait;
        listed = driver ? driver->RequestFileList() : 0;
    }
    // A missing driver also ends here, which is why the code below uses the pointer without a
    // test.
    if (listed == 0) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextNoList));
        m_closedWith = 1;
        EndDialog(1);
        return 0;
    }
    m_grid.DeleteNonFixedRows();
    {
        // Held while the driver's list is walked and copied into cells, and released before the
        // grid is sized.
        std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
        G2DataFileList& files = driver->m_FileList;
        for (int i = 0; i < files.GetFileCount(); ++i) {
            const G2DataFile* f = files.GetFile(i);
            if (!f)
                continue;
            const int row = m_grid.InsertRow(QString());
            // Values whose column the mask leaves out are dropped here, so the calls below need no
            // tests of their own.
            auto put = [&](int bit, const QString& text) {
                const int c = ColumnOf(bit);
                if (c >= 0)
                    m_grid.SetItemText(row, c, text);
            };
            put(ColName, f->m_Name);
            put(ColSize, SizeText(f->m_Size));
            put(ColDate, DateText(f->m_DateTime));
            put(ColTime, TimeText(f->m_DateTime));
        }
    }
    // Sizes and times fit their cells; the name and date keep their widths.
    m_grid.AutoSizeColumns();
    for (const auto& [bit, width] : {std::pair{int(ColName), 115}, std::pair{int(ColDate), 100}})
        if (const int c = ColumnOf(bit); c >= 0)
            m_grid.SetColumnWidth(c, qMax(m_grid.GetColumnWidth(c), DlgScaleX(width)));
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
    Invalidate(TRUE);
    return 1;
}

void CGPSDlgLogView::OnDeleteOne()
{
    G2Base* driver = Driver();
    const CCellRange sel = m_grid.GetSelectedRange();
    // Exactly one row below the fixed header must be selected; a range over several rows is
    // refused like no selection.
    if (!driver || !sel.IsValid() || sel.minRow != sel.maxRow || sel.minRow < m_grid.GetFixedRowCount()) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextSelectOne));
        return;
    }
    const int row = sel.minRow;
    const QString name = m_grid.GetItemText(row, 0);
    if (CPrompt(CLoadStr(TextTitle), this).AskYesNo(Fill(CLoadStr(TextAskDelete), name), 1) != 1)
        return;
    const QByteArray bytes = logdialog::SingleByte(name);
    int deleted;
    {
        logdialog::WaitCursor wait;
        // The header takes grid row 0, so row 1 is passed as index 0. The name goes along as a
        // pointer into bytes, which must outlive the call.
        deleted = driver->DeleteFiles(bytes.constData(), row - 1);
    }
    if (deleted == 0)
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextNotDeleted));
    // Reloads after a failure as well, so the grid follows the receiver either way.
    LoadList();
}

void CGPSDlgLogView::OnDeleteAll()
{
    G2Base* driver = Driver();
    const G2ReceiverModel& model = m_g2.GetConfig().GetCurrentModel();
    // The profile's logging flag blocks deletion only for models whose LogReportsState is 0; for
    // others the question follows directly.
    const bool profileLogging = model.LogReportsState == 0 && m_g2.GetConfig().WorkingProfile.RawLogging.Active == 1;
    if (profileLogging) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextLogRunning));
        return;
    }
    if (!driver || CPrompt(CLoadStr(TextTitle), this).AskYesNo(CLoadStr(TextAskDeleteAll), 0) != 1)
        return;
    int deleted;
    {
        logdialog::WaitCursor wait;
        // The pattern "*" and index -1 take the place of one file's name and index.
        deleted = driver->DeleteFiles("*", -1);
    }
    if (deleted == 0)
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextNotDeleted));
    LoadList();
}

void CGPSDlgLogView::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the decision does not depend on what that call does to
    // the flag.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!layout)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    // Leaves a margin of 2 on each side; a window too low for the header and buttons gives height
    // 0, not a negative one.
    m_grid.MoveWindow(client.left + 2, top + 2, client.Width() - 4, qMax(0, bottom - top - 4));
    m_grid.ExpandLastColumn();
}
