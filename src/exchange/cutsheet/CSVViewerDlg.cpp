/*
 * Shows a delimited text file as a read-only grid. SetFile only stores what to show and must come
 * before the dialog opens; OnInitDialog then reads the file into rows of fields and fills the grid
 * from them. Split defines what a field is for loading as well as for GetField and CountFields, so
 * the three agree on columns.
 */
#include "exchange/cutsheet/CSVViewerDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTableView>

#include <algorithm>
#include <cstdlib>

#include "job/CsvFields.h"
#include "job/RawFormat.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Looks at the first character only, which also catches the lone carriage return that a blank line
// of a CR LF file leaves after splitting at the line feed.
bool startsWithLineEnd(const QString& line)
{
    return line.isEmpty() || line.front() == u'\r' || line.front() == u'\n';
}

} // namespace

CCSVViewerDlg::CCSVViewerDlg(CWnd* parent) : CXGDialog(TemplateId, parent) {}

CCSVViewerDlg::~CCSVViewerDlg() = default;

void CCSVViewerDlg::SetFile(const QString& path, QChar delimiter, int headerRows, int precision)
{
    m_path = path;
    m_delimiter = delimiter;
    // A negative count would otherwise reach the grid as its number of fixed rows.
    m_headerRows = std::max(0, headerRows);
    m_precision = precision;
    // Paths may come with either separator.
    QString name = path;
    name.replace(u'\\', u'/');
    m_fileName = name.mid(name.lastIndexOf(u'/') + 1);
    SetTitle(CLoadStr(TextTitle).arg(m_fileName));
}

QStringList CCSVViewerDlg::Split(const QString& line) const
{
    if (startsWithLineEnd(line))
        return {};
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u'\n' || line[end - 1] == u'\r'))
        --end;
    QString text = line.left(end);
    if (m_delimiter != u' ') {
        // An empty field keeps its place as one blank, the first one too.
        if (text.startsWith(m_delimiter))
            text.prepend(u' ');
        // Empty parts are dropped by the split below, so an unmarked empty field would shift the
        // later cells to the left. With a blank as delimiter that dropping is wanted: "a  b" gives
        // two fields.
        text = CsvMarkEmptyFields(text, m_delimiter);
    }
    return text.split(m_delimiter, Qt::SkipEmptyParts);
}

// A blank line succeeds with an empty text for any index. On other lines an index outside the
// fields gives false, and out is empty then too.
bool CCSVViewerDlg::GetField(const QString& line, int n, QString& out) const
{
    out.clear();
    if (startsWithLineEnd(line))
        return true;
    const QStringList fields = Split(line);
    if (n < 0 || n >= fields.size())
        return false;
    out = fields.at(n);
    return true;
}

int CCSVViewerDlg::CountFields(const QString& line) const
{
    // A line that holds every field would have no end: it gets one cell.
    if (startsWithLineEnd(line))
        return 1;
    return int(Split(line).size());
}

bool CCSVViewerDlg::LoadFile()
{
    m_rows.clear();
    m_columns = 0;
    QString text;
    if (!CProjectFiles::ReadText(m_path, text))
        return false;
    // Lines are taken whole, however long; a line end closes every line but
    // the last.
    QStringList lines = text.split(u'\n');
    // A final line end leaves an empty piece: "a", "b" and a closing line feed split into three
    // parts, of which two are rows. An empty file ends with no rows and still counts as loaded.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    m_rows.reserve(size_t(lines.size()));
    for (const QString& line : std::as_const(lines)) {
        QStringList fields = Split(line);
        // The widest line sets the column count, so FillGrid never goes beyond the grid's columns.
        // A blank line counts as one column, as in CountFields, although its row holds no fields.
        m_columns = std::max(m_columns, startsWithLineEnd(line) ? 1 : int(fields.size()));
        m_rows.push_back(std::move(fields));
    }
    return true;
}

// A negative precision leaves the cells as they are. With precision 2, "12.5ft" becomes 12.50 and
// "-" becomes 0.00, while a cell starting with a letter or a blank is returned unchanged,
// including the blank that marks an empty field.
QString CCSVViewerDlg::FormatNumber(const QString& cell) const
{
    if (m_precision < 0)
        return cell;
    if (!cell.isEmpty() && !QStringLiteral("0123456789+-.").contains(cell.front()))
        return cell;
    // As much of a number as the cell begins with; 0 when none.
    const QByteArray bytes = cell.toLatin1();
    const double value = bytes.isEmpty() ? 0.0 : std::strtod(bytes.constData(), nullptr);
    return QString::fromStdString(rawfmt::format("%.*f", m_precision, value));
}

void CCSVViewerDlg::FillGrid()
{
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(int(m_rows.size()));
    // A file shorter than the header count makes all its rows fixed.
    m_grid.SetFixedRowCount(std::min(m_headerRows, int(m_rows.size())));
    m_grid.SetColumnCount(m_columns);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(FALSE);
    m_grid.SetSelectedRange(-1, -1, -1, -1);
    m_grid.SetFocusCell(-1, -1);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const QStringList& fields = m_rows[r];
        for (int c = 0; c < fields.size(); ++c)
            m_grid.SetItemText(int(r), c, FormatNumber(fields.at(c)));
    }
    QTableView* view = m_grid.GetView();
    const QFontMetrics metrics(view ? view->font() : QFont());
    const int margin = DlgScaleX(12);
    for (int c = 0; c < m_columns; ++c) {
        int widest = 0;
        // Measures the text held by the grid, after formatting, so this has to follow the filling.
        // Header rows count as well.
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(m_grid.GetItemText(r, c)));
        m_grid.SetColumnWidth(c, widest + margin);
    }
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
}

BOOL CCSVViewerDlg::OnInitDialog()
{
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // Loading waits until the base has initialised the dialog, which is the parent of the prompt.
    // After a failure the dialog closes with IDCANCEL and the grid is never filled.
    if (!LoadFile()) {
        CPrompt prompt(CLoadStr(TextOpenFailedTitle), this);
        prompt.ShowNotice(CLoadStr(TextOpenFailed) + m_fileName + u'\'', QString(), QString(), XGDlg::ImageOk,
                          XGDlg::ImageOkDisabled);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillGrid();
    return TRUE;
}

void CCSVViewerDlg::OnPaint(CDC& dc)
{
    // Read before the base paints, because the base does its own layout in that call and the
    // grid's place depends on the result.
    const bool relayout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!relayout)
        return;
    // The base has placed header and buttons; the grid takes the rest.
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight() + 1;
    const int bottom = client.bottom - DlgScaleY(1) - GetButtonBarHeight() - 1;
    // The lower bound of 0 matters when the window is smaller than header and buttons together.
    // With a client height of 300, a header of 30, a button bar of 40 and a scaled unit of 1, the
    // grid runs from 31 to 258.
    m_grid.MoveWindow(client.left + 2, top, client.Width() - 4, std::max(0, bottom - top));
}
