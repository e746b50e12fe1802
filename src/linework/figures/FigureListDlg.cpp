/*
 * Runs the figure list dialog: it fills a grid with one row per figure, lets the buttons act on
 * the selected row and hands back the row chosen with OK. Each row keeps its FigInfo pointer as
 * item data, which is how SelectedFigure and RowOf get from rows to figures and back. Commands
 * that can change the list refill the grid afterwards, so no row keeps a pointer from before the
 * change. Buttons and grid get their places during painting, not at start-up.
 */
#include "linework/figures/FigureListDlg.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

#include "linework/features/FeatureDB.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/DlgNewFig.h"
#include "linework/figures/FiguresHost.h"
#include "tools/FeatureControl.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "view/SceneAccess.h"

// The figures are held by pointer and not deleted by the dialog. With null the list is simply
// empty.
CFigureListDlg::CFigureListDlg(CFigures* figures, CWnd* pParent) : CXGDialog(TemplateId, pParent), m_figures(figures)
{
}

CFigureListDlg::~CFigureListDlg()
{
    // The first button's images go before the base's windows.
    m_openOnly.Clear();
}

// A reference must be returned, so any id not listed here yields the delete button.
CBtn& CFigureListDlg::Button(UINT id)
{
    switch (id) {
    case IdOpenOnly: return m_openOnly;
    case IdEndReopen: return m_endReopen;
    case IdNew: return m_new;
    case IdClose: return m_close;
    default: return m_delete;
    }
}

BOOL CFigureListDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    // The attribute tables are edited through a middle button, only while
    // the project's feature list is loaded.
    m_attributes = figuresHost().featureDb() != nullptr;
    SetButtonLayout(m_attributes ? 3 : 1);
    SetLeftButton(QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(QString(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    if (m_attributes) {
        SetMiddleButton(CLoadStr(TextAttributes), -1, -1);
    }
    SetHelpPage(QStringLiteral("Figure_List.htm"));

    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    SetMainGrid(&m_grid);

    CXGDialog::OnInitDialog();

    // Only the first button is a toggle; the others fire once per press.
    const struct
    {
        CBtn* button;
        UINT id;
        int text;
        int toggle;
    } buttons[] = {{&m_openOnly, IdOpenOnly, TextOpenOnly, 1},
                   {&m_endReopen, IdEndReopen, TextEndReopen, 0},
                   {&m_new, IdNew, TextNew, 0},
                   {&m_close, IdClose, TextClose, 0},
                   {&m_delete, IdDelete, TextDelete, 0}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, QString(), b.toggle);
        b.button->SetWindowText(CLoadStr(b.text));
        b.button->ShowWindow(SW_SHOW);
    }
    // The button means the opposite of the member: checked hides ended figures, while m_showEnded
    // of 1 lists them.
    m_openOnly.SetCheck(m_showEnded ? 0 : 1);
    FillGrid(1);
    // Asks for a layout at the first paint, whatever the base reports then.
    m_relayout = true;
    return TRUE;
}

QString CFigureListDlg::ColumnText(const FigInfo* f, int column)
{
    switch (column) {
    case 0: return QString::asprintf("%d", f->featureSequence);
    // The column tells whether the figure is open, so an ended figure reads No.
    case 1: return CLoadStr(f->ended ? TextNo : TextYes);
    // Shows the feature's code, or its name if the code is empty, followed by the figure's own
    // name where that differs. Code EP with figure name EP gives "EP"; with figure name EP2 it
    // gives "EP EP2".
    case 2: {
        QString text;
        if (!f->feature) {
            text = CLoadStr(TextNoFeature);
        } else {
            text = f->feature->GetCode().isEmpty() ? f->feature->GetName() : f->feature->GetCode();
        }
        if (f->name != text) {
            text += QLatin1Char(' ') + f->name;
        }
        return text;
    }
    case 3: return QString::asprintf("%4d", CFigures::CountNodes(f));
    case 4: return CLoadStr(f->closed ? TextYes : TextNo);
    default: return QString();
    }
}

FigInfo* CFigureListDlg::currentFigure() const
{
    int number = 0;
    // While group codes are on, their figure decides alone: if its number is not found the result
    // is null, with no fallback to the picked node.
    if (figuresHost().groupCodeFigure(&number)) {
        return m_figures ? m_figures->FindFigure(number) : nullptr;
    }
    const SegmentPnt* picked = m_figures ? m_figures->GetPickedNode() : nullptr;
    return picked ? picked->figure : nullptr;
}

// Rebuilds all rows from the figure chain, leaving out ended figures when m_showEnded is 0.
// Redrawing is off until the end, so the half-filled grid is not shown.
void CFigureListDlg::FillGrid(int select)
{
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(Columns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetRowCount(1);
    m_grid.SetListMode(TRUE);
    for (int c = 0; c < Columns; ++c) {
        m_grid.SetItemText(0, c, CLoadStr(TextHeaderFirst + c));
    }
    for (FigInfo* f = m_figures ? m_figures->GetFirstFigure() : nullptr; f; f = f->next) {
        if (!m_showEnded && f->ended) {
            continue;
        }
        const int row = m_grid.InsertRow(ColumnText(f, 0));
        for (int c = 0; c < Columns; ++c) {
            m_grid.SetItemText(row, c, ColumnText(f, c));
        }
        // Item data sits in column 0 only, so lookups must read that column.
        m_grid.SetItemData(row, 0, LPARAM(f));
    }
    // By number: as text 10 would come before 9.
    m_grid.SortItems(CGridCtrl::pfnCellNumericCompare, 0, TRUE);

    // The current row is looked up after sorting, since the row numbers given at insertion no
    // longer hold.
    const FigInfo* current = currentFigure();
    int currentRow = -1;
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        if (current && reinterpret_cast<FigInfo*>(m_grid.GetItemData(row, 0)) == current) {
            currentRow = row;
        }
    }
    if (select && currentRow > 0) {
        m_grid.SetSelectedRange(currentRow, 0, currentRow, Columns - 1);
        m_grid.SetFocusCell(currentRow, 0);
        m_grid.EnsureVisible(currentRow, 0);
    } else {
        // Both selection and focus are cleared, because SelectedFigure falls back on the focus
        // cell and would otherwise still find a figure.
        m_grid.SetSelectedRange(-1, -1, -1, -1);
        m_grid.SetFocusCell(-1, -1);
    }

    sizeColumns();
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
}

void CFigureListDlg::sizeColumns()
{
    const QWidget* w = m_grid.GetWidget();
    const QFontMetrics metrics(w ? w->font() : QFont());
    int used = 0;
    for (int c = 0; c < Columns; ++c) {
        int widest = 0;
        // Starts at row 0 so that the header text also fits.
        for (int row = 0; row < m_grid.GetRowCount(); ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(m_grid.GetItemText(row, c)));
        }
        const int width = widest + DlgScaleX(24);
        m_grid.SetColumnWidth(c, width);
        if (c < Columns - 1) {
            used += width;
        }
    }
    // The last column takes the space left over. With 400 inside, 300 used by the others and 60
    // needed, it grows to 100; when the columns need more than there is, it keeps its own width.
    const int inside = w ? w->width() - 2 : 0;
    if (inside - used > m_grid.GetColumnWidth(Columns - 1)) {
        m_grid.SetColumnWidth(Columns - 1, inside - used);
    }
}

// Without a valid selected range the focus cell counts. Row 0 is the header and never yields a
// figure.
FigInfo* CFigureListDlg::SelectedFigure() const
{
    const CCellRange range = m_grid.GetSelectedRange();
    int row = range.IsValid() ? range.minRow : -1;
    if (row < 1) {
        row = m_grid.GetFocusCell().row;
    }
    if (row < 1 || row >= m_grid.GetRowCount()) {
        return nullptr;
    }
    return reinterpret_cast<FigInfo*>(m_grid.GetItemData(row, 0));
}

int CFigureListDlg::RowOf(const FigInfo* figure) const
{
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        if (reinterpret_cast<FigInfo*>(m_grid.GetItemData(row, 0)) == figure) {
            return row;
        }
    }
    return -1;
}

// Line work is switched off only if it was drawing this very figure; work on another one goes on.
void CFigureListDlg::endLineWorkIfActive(const FigInfo* figure)
{
    if (m_figures && figure == m_figures->GetActiveFigure()) {
        figuresHost().setLineMode(0);
    }
}

void CFigureListDlg::OnOpenOnly()
{
    m_showEnded = m_openOnly.GetCheck() ? 0 : 1;
    FillGrid(0);
}

void CFigureListDlg::OnEndReopen()
{
    // A figure found here implies that m_figures is set, since rows are made from it alone. The
    // handlers below rely on the same rule.
    FigInfo* f = SelectedFigure();
    if (!f) {
        return;
    }
    // The last argument is the wanted state: 1 reopens an ended figure, 0 ends an open one.
    m_figures->SaveFigureEndState(f, f->ended ? 1 : 0);
    FillGrid(0);
    endLineWorkIfActive(f);
}

void CFigureListDlg::OnNewFigure()
{
    // This command needs no selected row, so nothing else guards against missing figures.
    if (!m_figures) {
        return;
    }
    CDlgNewFig dlg(this);
    if (dlg.DoModal() != IDOK) {
        return;
    }
    m_figures->StartEmptyFigure(dlg.m_name, dlg.m_code);
    FillGrid(1);
    // A new figure is the one to select, even when the picked node lies on
    // another figure.
    if (FigInfo* active = m_figures->GetActiveFigure()) {
        // RowOf gives -1 for a figure that is not listed, and the selection made by FillGrid then
        // stands.
        const int row = RowOf(active);
        if (row > 0) {
            m_grid.SetSelectedRange(row, 0, row, Columns - 1);
            m_grid.SetFocusCell(row, 0);
            m_grid.EnsureVisible(row, 0);
        }
    }
}

void CFigureListDlg::OnCloseFigure()
{
    FigInfo* f = SelectedFigure();
    if (!f) {
        return;
    }
    // A refused close (two nodes; the user has been told) ends nothing.
    if (m_figures->CloseFigure(f)) {
        m_figures->SaveFigureEndState(f, 0);
        endLineWorkIfActive(f);
    }
    RefreshSceneView();
    FillGrid(0);
}

void CFigureListDlg::OnDeleteFigure()
{
    FigInfo* f = SelectedFigure();
    if (!f) {
        return;
    }
    // The line bar lets go of the figure while the pointer is still good. After the next call f is
    // not used again, and the refill replaces the stored pointers.
    figuresHost().dropLineBarSelection(f);
    m_figures->AskDeleteFigure(f);
    FillGrid(0);
}

void CFigureListDlg::OnAttributes()
{
    FigInfo* f = SelectedFigure();
    // Asked for anew at each use instead of trusting the state seen when the dialog opened.
    CFeatureDB* db = figuresHost().featureDb();
    if (!f || !db) {
        return;
    }
    const QString key = QString::number(f->number);
    FeatureDef* feature = nullptr;
    // The record is committed only when editing returns 1; any other result stores nothing.
    if (db->EditAttributes(1, 0, key, f->name, &feature) == 1) {
        db->CommitRecord(key, 0);
    }
}

void CFigureListDlg::OnOK()
{
    // Stored before the base ends the dialog. Other ways out do not pass here, so the chosen
    // figure stays null.
    m_chosen = SelectedFigure();
    CXGDialog::OnOK();
}

BOOL CFigureListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdOpenOnly: OnOpenOnly(); return TRUE;
    case IdEndReopen: OnEndReopen(); return TRUE;
    case IdNew: OnNewFigure(); return TRUE;
    case IdClose: OnCloseFigure(); return TRUE;
    case IdDelete: OnDeleteFigure(); return TRUE;
    // Reported as handled even without attribute tables, so the base never sees this id.
    case IdAttributes:
        if (m_attributes) {
            OnAttributes();
        }
        return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CFigureListDlg::OnPaint(CDC& dc)
{
    // Asked before the base paints, since that paint may settle the layout and change the answer.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layOut();
        m_relayout = false;
    }
}

void CFigureListDlg::layOut()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight() + 3;
    const int h = DlgScaleY(32);
    const int W = client.Width() - 5;
    const int quarter = W / 4;
    const int sixth = W / 6;
    int x = client.left + 2;
    m_openOnly.MoveWindow(x, top, quarter, h);
    x += quarter;
    m_endReopen.MoveWindow(x, top, quarter, h);
    x += quarter;
    m_new.MoveWindow(x, top, sixth, h);
    x += sixth;
    m_close.MoveWindow(x, top, sixth, h);
    x += sixth;
    // Delete takes the rest of the row, so the rounding of the divisions leaves no gap: for W =
    // 485 the quarters are 121 and the sixths 80, which leaves 83.
    m_delete.MoveWindow(x, top, client.left + 2 + W - x, h);
    const int gridTop = top + h + 2;
    const int bottom = client.bottom - GetButtonBarHeight();
    // A client area too low for the grid gives height 0, not a negative one.
    m_grid.MoveWindow(client.left + 2, gridTop, W, std::max(0, bottom - gridTop));
    // The last column depends on the grid's width, so it is fitted again after each move.
    sizeColumns();
    m_grid.Refresh();
}
