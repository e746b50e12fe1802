/*
 * Edits a list of X/Y offsets in a grid, with a drawing of them beside it. Every change, whether a
 * file opened, a cell edited or a row deleted, goes into m_list first; the grid and the preview
 * are then redrawn from that list, and listChanged() tells the owner last, so that it reads the
 * finished state. Two flags steer the rest: m_filling marks grid writes made by the code itself,
 * and m_layoutDirty asks the next paint to place the controls again. The grid's rows run one ahead
 * of the list's indexes because of the header.
 */
#include "cogo/PatternDlg.h"

#include <algorithm>
#include <cmath>

#include "cogo/CogoHost.h"
#include "platform/graphics/Kit.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

constexpr int kTextOpen = 15044;
constexpr int kTextSave = 15045;
constexpr int kTextSaveTitle = 20945;
constexpr int kTextOpenTitle = 20946;
constexpr int kTextDeleteRow = 92336;
const QString kFilter = QStringLiteral("Pattern File(*.pattern)|*.pattern||");
const QString kDefault = QStringLiteral("*.pattern");

// The editor's entries from a file carry both values, so that they are
// drawn and saved again.
void readForEditing(const QString& path, PatternList& list)
{
    patternfile::Read(path, list, cogoHost().Units());
    for (Pattern& e : list)
        e.xSet = e.ySet = 1;
}

} // namespace

CPatternDlg::CPatternDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    // Writing cell texts can raise the same notification as the user's typing, so m_filling must
    // be set around such writes. Without it OnEndEdit would take the dialog's own text as input
    // and mark the list modified.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == XGDlg::IdMainGrid && nm->hdr.code == GVN_ENDLABELEDIT && !m_filling)
            OnEndEdit(nm->iRow, nm->iColumn);
        return 0;
    });
}

CPatternDlg::~CPatternDlg() = default;

BOOL CPatternDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Point_Patterns.htm"));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(kTextOpen), 0, -1);
    SetMiddleButton(CLoadStr(kTextSave), 0, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetMainGrid(m_grid.get());
    CXGDialog::OnInitDialog();
    m_delete.Initialize(this, IdDeleteRow, 0, QString(), 0, 32, 1);
    m_delete.SetWindowText(CLoadStr(kTextDeleteRow));
    // The one-pixel box is a placeholder; layOut() gives the preview its real size once the window
    // has one.
    m_preview.Create(this, CRect(0, 0, 1, 1), IdPreview);
    m_preview.AttachView();
    // This has to come after the base initialisation, as FillGrid does nothing while the grid
    // window is not created.
    FillGrid();
    m_layoutDirty = true;
    return FALSE;
}

BOOL CPatternDlg::DestroyWindow()
{
    // The preview goes first, while its parent window still exists.
    if (m_preview.IsCreated())
        m_preview.DestroyWindow();
    return CXGDialog::DestroyWindow();
}

QString CPatternDlg::chooseFile(int flags, int title)
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(title));
    chooser.SetFlags(flags);
    chooser.SetFilter(kDefault, kFilter);
    chooser.SetFolder(cogoHost().ProjectFolder());
    // A cancelled chooser gives an empty string, which both callers take as "change nothing".
    return chooser.DoModal() == IDOK ? chooser.GetPathName() : QString();
}

void CPatternDlg::OpenWithFile(const QString& path)
{
    m_path = path;
    readForEditing(m_path, m_list);
    m_modified = false;
    FillGrid();
    DrawPreview();
    // Told last, since the listener reads the path and the list back from the dialog.
    listChanged();
}

void CPatternDlg::listChanged()
{
    if (m_onListChanged)
        m_onListChanged();
}

// The OK button opens a file here, so the base OnOK is not called and the dialog stays up. When
// the chooser is cancelled the path, the list and the modified flag stay as they were, and the
// display is just rebuilt from them.
void CPatternDlg::OnOK()
{
    const QString path = chooseFile(CFileBrowseQV::FlagOpen, kTextOpenTitle);
    if (!path.isEmpty()) {
        m_path = path;
        readForEditing(m_path, m_list);
        m_modified = false;
    }
    FillGrid();
    DrawPreview();
    listChanged();
}

void CPatternDlg::Save()
{
    const QString path = chooseFile(CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite, kTextSaveTitle);
    if (path.isEmpty())
        return;
    m_path = path;
    const CSurveyUtility* u = cogoHost().Units();
    // A refused save keeps the old file and the editor's changes, and says
    // why, so that the user can save elsewhere.
    QString why;
    // The unit is reduced to its family before it is written, because Read compares the header's
    // number with the job's family. Without units 0 is passed and the header names no unit.
    if (patternfile::Write(m_path, m_list, u ? CSurveyUtilityBase::GetUnitLenBase(u->GetUnitLen()) : 0, &why))
        m_modified = false;
    else
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextSaveFailed).arg(m_path, why));
    listChanged();
}

BOOL CPatternDlg::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        Save();
        return TRUE;
    }
    if (id == IdDeleteRow) {
        DeleteRow();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

void CPatternDlg::OnCancel()
{
    if (m_modified) {
        CPrompt prompt(GetTitle(), this, 4);
        // Yes ends the question with OK (1), never IDYES.
        if (prompt.AskYesNo(CLoadStr(TextAskClose), 1) != 1)
            return;
    }
    // The dialog is hidden, not destroyed, so the same object can be shown again by its owner.
    HideModeless();
}

// Rebuilds the grid from m_list: row 0 is the header, row n shows entry n - 1, and one blank row
// follows for the next entry. Three entries therefore give rows 0 to 4, with row 4 blank. A value
// not entered yet leaves its cell empty instead of showing 0.
void CPatternDlg::FillGrid()
{
    if (!m_grid->IsCreated())
        return;
    const CSurveyUtility* u = cogoHost().Units();
    m_filling = true;
    CGridCtrl& g = *m_grid;
    g.DeleteAllItems();
    g.SetColumnCount(2);
    g.SetFixedColumnCount(0);
    g.SetFixedRowCount(1);
    g.SetRowCount(1);
    g.SetListMode(TRUE);
    g.SetEditable(TRUE);
    g.SetItemText(0, 0, QStringLiteral("X"));
    g.SetItemText(0, 1, QStringLiteral("Y"));
    for (const Pattern& e : m_list) {
        const int row = g.InsertRow(QString());
        if (u && e.xSet)
            g.SetItemText(row, 0, u->FormatLength(e.x, 0, 0, 0, -1));
        if (u && e.ySet)
            g.SetItemText(row, 1, u->FormatLength(e.y, 0, 0, 0, -1));
    }
    g.InsertRow(QString());
    g.Refresh();
    m_filling = false;
    Invalidate(FALSE);
}

// Takes the text of one edited cell into the list. With two entries the blank row is 3: an X typed
// there appends a third entry with only xSet, and the Y typed next completes it and adds row 4 as
// the new blank row.
void CPatternDlg::OnEndEdit(int row, int col)
{
    CSurveyUtility* u = cogoHost().Units();
    if (!u || row < 1 || col < 0 || col > 1)
        return;
    // Row size + 1 is the blank row, so an edit there starts a new entry.
    if (row == int(m_list.size()) + 1)
        m_list.append(Pattern());
    bool completed = false;
    if (row - 1 < int(m_list.size())) {
        Pattern& e = m_list[row - 1];
        const double value = u->RecallDistance(m_grid->GetItemText(row, col), 0, 0, 1, nullptr, 0, 0);
        // Noted before the flags change, so that only the step from incomplete to complete adds a
        // row; correcting a finished entry adds none.
        const bool wasComplete = e.IsComplete();
        if (col == 0) {
            e.x = value;
            e.xSet = 1;
        } else {
            e.y = value;
            e.ySet = 1;
        }
        completed = !wasComplete && e.IsComplete();
        m_filling = true;
        // The parsed value is written back in the job's format, so the cell shows the number that
        // was understood and not the raw typing.
        m_grid->SetItemText(row, col, u->FormatLength(value, 0, 0, 0, -1));
        m_filling = false;
    }
    m_modified = true;
    if (completed) {
        m_filling = true;
        m_grid->InsertRow(QString());
        m_filling = false;
        m_layoutDirty = true;
        m_grid->SetFocusCell(row, 1);
        m_grid->EnsureVisible(m_grid->GetRowCount() - 1, 0);
    }
    m_grid->Refresh();
    DrawPreview();
    listChanged();
}

void CPatternDlg::DeleteRow()
{
    const int row = m_grid->GetSelectedRange().minRow;
    // Refuses the header and the blank last row, neither of which has an entry behind it.
    if (row < 1 || row - 1 >= int(m_list.size()))
        return;
    m_list.removeAt(row - 1);
    FillGrid();
    DrawPreview();
    m_modified = true;
    listChanged();
}

// Finds the half extents from the largest absolute X and Y of the complete entries, so the base
// point stays in the middle. Entries (3, -8) and (-5, 2) give u = 5 and v = 8, a box from -5 to 5
// by -8 to 8.
void CPatternDlg::DrawPreview()
{
    double u = 0, v = 0;
    int complete = 0;
    for (const Pattern& e : m_list)
        if (e.IsComplete()) {
            u = std::max(u, std::fabs(e.x));
            v = std::max(v, std::fabs(e.y));
            ++complete;
        }
    // An extent of zero would make an empty box. Entries all on one axis borrow the other extent
    // (u = 0, v = 4 becomes 4 by 4), and no entries, or entries all at the base point, give 1 by
    // 1.
    if (u == 0) {
        u = v;
        if (v == 0)
            u = v = 1.0;
    } else if (v == 0) {
        v = u;
    }
    // Stored before the key is checked, so ExtentX and ExtentY are current even when there is no
    // segment to draw into.
    m_u = u;
    m_v = v;
    const hk::Key key = m_preview.GetSegmentKey();
    if (!hk::IsValidKey(key))
        return;
    hk::OpenSegmentByKey(key);
    // The former drawing is emptied first, or markers of deleted and edited entries would stay.
    // Each segment opened from here on needs its own close, the inner ones before the outer.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry,segments"));
    hk::SetVisibility(QStringLiteral("markers=on,lines=on"));
    hk::OpenSegment(QStringLiteral("pattern"));
    hk::SetMarkerSymbol(QStringLiteral("(*)"));
    hk::SetMarkerSize(1.0);
    hk::SetColor(QStringLiteral("markers=red"));
    for (const Pattern& e : m_list)
        if (e.IsComplete())
            hk::InsertMarker(float(e.x), float(e.y), 0);
    hk::CloseSegment();
    hk::OpenSegment(QStringLiteral("axis"));
    hk::SetLineWeight(1.0);
    hk::SetLinePattern(QStringLiteral("----"));
    hk::SetColor(QStringLiteral("lines=blue"));
    // The axes run 5 percent past the extents: u = 5 draws from -5.25 to 5.25.
    hk::InsertLine(float(-1.05 * u), 0, 0, float(1.05 * u), 0, 0);
    hk::InsertLine(0, float(-1.05 * v), 0, 0, float(1.05 * v), 0);
    hk::CloseSegment();
    hk::CloseSegment();
    m_preview.FitCameraToBox(-u, u, -v, v, 0.05, 0);
    if (NDCView* view = cogoHost().View())
        view->RedrawSegment(key);
    (void)complete;
}

void CPatternDlg::OnPaint(CDC& dc)
{
    // Read before the base paints, so that a layout done during that paint is still followed by
    // this dialog's own.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty)
        layOut();
}

void CPatternDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    m_layoutDirty = true;
    layOut();
}

// Puts the button and grid beside the preview on a wide screen and above it on a tall one. The
// early returns leave m_layoutDirty set, so a later paint tries again.
void CPatternDlg::layOut()
{
    if (!IsCreated() || !m_delete.IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const int h = DlgScaleY(20);
    const int W = area.Width();
    const int H = area.Height();
    if (W <= 0 || H <= 0)
        return;
    CQVBaseApp* app = QVGetBaseApp();
    // Without an application object the side-by-side arrangement is taken.
    const bool landscape = !app || app->GetScreenWidth() > app->GetScreenHeight();
    if (landscape) {
        // The odd pixel goes to the preview: a width of 401 gives half = 200, a grid 198 wide and
        // a preview 199 wide.
        const int half = W / 2;
        m_delete.MoveWindow(area.left + 1, area.top + 1, half - 2, h);
        m_grid->MoveWindow(area.left + 1, area.top + h + 2, half - 2, H - h - 3);
        m_preview.MoveWindow(area.left + half + 1, area.top + 1, W - half - 2, H - 2);
    } else {
        m_delete.MoveWindow(area.left + 1, area.top + 1, W - 2, h);
        // What the button leaves is split in two: H = 300 and h = 20 give rest = 277, a grid 138
        // high from 22 and a preview 139 high from 161, which ends at 300.
        const int rest = H - h - 3;
        m_grid->MoveWindow(area.left + 1, area.top + h + 2, W - 2, rest / 2);
        m_preview.MoveWindow(area.left + 1, area.top + h + 3 + rest / 2, W - 2, rest - rest / 2);
    }
    m_grid->SetColumnWidth(0, DlgScaleX(10));
    m_grid->SetColumnWidth(1, DlgScaleX(10));
    m_grid->ExpandColumnsToFit();
    m_layoutDirty = false;
}
