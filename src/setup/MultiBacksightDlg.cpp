/*
 * Runs the dialog for a station set-up on several backsights, as a list stage (0) and a results
 * stage (1) in one window. Picked points go into the solver's Points, UseFlags and ReferenceFlags,
 * which grow and shrink together with m_rows; grid row r shows index r - 1, below a header row. OK
 * in the list stage checks the entries, copies the station into the solver and passes control to
 * TraverseCtrl; in the results stage solve() computes the mean and OK passes control on again.
 * Typed text has to go through readBack() before showTexts() rewrites the fields.
 */
#include "setup/MultiBacksightDlg.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "job/points/CSvPnts.h"
#include "platform/mfc/MoreControls.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kCaption = 15981;
constexpr int kStationIsBacksight = 15982;
constexpr int kTooFewRows = 15983;
constexpr int kNoHeight = 15985;
constexpr int kTitleList = 15986;
constexpr int kTitleResults = 15987;
constexpr int kCaptionReobserve = 15988;
constexpr int kSelectReobserve = 15989;
constexpr int kSelectDelete = 15995;
constexpr int kStationMissing = 16000;
constexpr int kPromptPick = 21841;
constexpr int kTextAdd = 15992;
constexpr int kTextReobserve = 15993;
constexpr int kTextDelete = 15994;
constexpr int kLabelStation = 15996;
constexpr int kLabelHeight = 15997;
constexpr int kLabelCorrection = 15998;
constexpr int kLabelDeviation = 15999;
// The position in these two arrays is the grid column, so their order has to match the cells
// written by FillGrid and their lengths the 4 and 7 columns of setupGridColumns.
constexpr int kListHeaders[4] = {15060, 15061, 25069, 25070};
constexpr int kResultHeaders[7] = {15060, 23245, 23243, 15990, 15991, 24208, 24209};
constexpr const char* kHelp = "Multi_Backsight.htm";
constexpr double kRadPerDeg = M_PI / 180.0;

using setupcommon::angleText;
using setupcommon::lengthText;
using setupcommon::parseLength;
using setupcommon::placeLabel;
using setupcommon::restoreBar;

// Set by the constructor and cleared by the destructor, so a pick that returns after the dialog is
// gone finds null instead of a dangling pointer.
CDlgMultiBacksight* g_current = nullptr;

TraverseCtrlHost& host() { return traverseHost(); }
CSvPnts* pointStore() { return host().pointStore ? host().pointStore() : nullptr; }

double planeDistance(const Pnt& a, const Pnt& b) { return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()); }

} // namespace

CDlgMultiBacksight::CDlgMultiBacksight(CWnd* parent)
    : CXGDialog(QVGetBaseApp() && QVGetBaseApp()->IsLandscape() ? Template : TemplateAlternative, parent)
{
    g_current = this;
    SetTitle(CLoadStr(kTitleList));
}

CDlgMultiBacksight::~CDlgMultiBacksight()
{
    if (g_current == this)
        g_current = nullptr;
}

CDlgMultiBacksight* CDlgMultiBacksight::Current() { return g_current; }

// The stage is stored before the base class shows the window because layout(), also called from
// OnInitDialog, reads it. SetMode follows since it returns at once when there is no window.
int CDlgMultiBacksight::ShowModeless(int show, int stage)
{
    m_stage = stage;
    const int shown = CXGDialog::ShowModeless(show);
    SetMode();
    return shown;
}

BOOL CDlgMultiBacksight::OnInitDialog()
{
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(15269), 594, 628);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_stationLabel.Create(this, CRect(), 0, CLoadStr(kLabelStation));
    m_heightLabel.Create(this, CRect(), 0, CLoadStr(kLabelHeight));
    m_correctionLabel.Create(this, CRect(), 821, CLoadStr(kLabelCorrection));
    m_deviationLabel.Create(this, CRect(), 3276, CLoadStr(kLabelDeviation));
    m_stationEdit.Create(this, CRect(), IdStation);
    m_heightEdit.Create(this, CRect(), IdHeight);
    m_correctionEdit.Create(this, CRect(), IdCorrection);
    m_deviationEdit.Create(this, CRect(), IdDeviation);
    m_grid.Create(this, CRect(), IdGrid);
    CXGDialog::OnInitDialog();
    const std::pair<CBtn*, std::pair<UINT, int>> buttons[3] = {
        {&m_add, {IdAdd, kTextAdd}}, {&m_reobserve, {IdReobserve, kTextReobserve}}, {&m_delete, {IdDelete, kTextDelete}}};
    for (const auto& [button, idText] : buttons) {
        button->Initialize(this, idText.first, 0, CLoadStr(idText.second), 0, 32, 1);
        button->SetWindowText(CLoadStr(idText.second));
    }
    m_stationEdit.Init(0x138);
    m_heightEdit.Init(0x200);
    m_heightText = lengthText(InstrumentHeight);
    m_stationEdit.SetWindowText(StationId);
    m_heightEdit.SetWindowText(m_heightText);
    layout();
    return TRUE;
}

// Copies the edits into the members so that a later showTexts() does not overwrite what was typed.
// The height stays raw text here; OnKillFocusInstrumentHeight and OnOK parse it.
void CDlgMultiBacksight::readBack()
{
    if (!GetSafeHwnd())
        return;
    StationId = m_stationEdit.GetWindowText().trimmed();
    m_heightText = m_heightEdit.GetWindowText();
}

void CDlgMultiBacksight::showTexts()
{
    if (!GetSafeHwnd())
        return;
    m_stationEdit.SetWindowText(StationId);
    m_heightEdit.SetWindowText(m_heightText);
    m_correctionEdit.SetWindowText(m_correctionText);
    m_deviationEdit.SetWindowText(m_deviationText);
}

void CDlgMultiBacksight::solve()
{
    double mean = 0.0, deviation = 0.0;
    m_solver.Solve(1, mean, deviation);
    MeanCorrection = mean;
    Deviation = deviation;
    m_correctionText = angleText(mean, 0);
    m_deviationText = angleText(deviation, 0);
}

// Shows the controls that belong to m_stage and refills the grid. The order matters: solve() has
// to precede FillGrid, which reads Corrections and Residuals, and so does setupGridColumns,
// because it cuts the grid back to the header row.
void CDlgMultiBacksight::SetMode()
{
    if (!GetSafeHwnd())
        return;
    const bool results = m_stage == 1;
    auto show = [](CWnd& w, bool on) { w.ShowWindow(on ? SW_SHOW : SW_HIDE); };
    SetTitle(CLoadStr(results ? kTitleResults : kTitleList));
    show(m_add, !results);
    show(m_reobserve, results);
    show(m_delete, !results);
    show(m_correctionEdit, results);
    show(m_deviationEdit, results);
    show(m_correctionLabel, results);
    show(m_deviationLabel, results);
    if (results) {
        m_stationEdit.EnableWindow(FALSE);
        m_heightEdit.EnableWindow(FALSE);
        solve();
    } else {
        m_delete.EnableWindow(m_rows != 0 ? TRUE : FALSE);
    }
    m_correctionEdit.EnableWindow(FALSE);
    m_deviationEdit.EnableWindow(FALSE);
    setupGridColumns();
    FillGrid();
    layout();
    Invalidate();
}

void CDlgMultiBacksight::setupGridColumns()
{
    m_grid.SetListMode(TRUE);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    const bool results = m_stage == 1;
    const int cols = results ? 7 : 4;
    m_grid.SetColumnCount(cols);
    for (int c = 0; c < cols; ++c)
        m_grid.SetItemText(0, c, CLoadStr(results ? kResultHeaders[c] : kListHeaders[c]));
}

void CDlgMultiBacksight::FillGrid()
{
    if (!GetSafeHwnd())
        return;
    const bool results = m_stage == 1;
    m_grid.SetRowCount(m_rows + 1);
    for (int r = 1; r <= m_rows; ++r) {
        const size_t i = size_t(r - 1);
        const Pnt& p = m_solver.Points[i];
        m_grid.SetItemText(r, 0, p.GetIdTxt());
        // Column 1 has two meanings: in the results it says whether the row takes part in the
        // mean, in the list it marks the reference backsight.
        if (auto* check = m_grid.SetCellType<CGridCellCheck>(r, 1))
            check->SetCheck(results ? m_solver.UseFlags[i] == 1 : m_solver.ReferenceFlags[i] == 1);
        if (!results) {
            // The point store holds coordinates in the job's unit.
            m_grid.SetItemText(r, 2, lengthText(p.GetY()));
            m_grid.SetItemText(r, 3, lengthText(p.GetX()));
            continue;
        }
        // The solver's result lists may be shorter than the point list; such rows get blank cells
        // instead of an index past the end.
        const bool solved = i < m_solver.Corrections.size() && i < m_solver.Residuals.size();
        m_grid.SetItemText(r, 2, solved ? angleText(m_solver.Corrections[i], 0) : QString());
        m_grid.SetItemText(r, 3, solved ? angleText(m_solver.Residuals[i], 0) : QString());
        const bool observed = i < m_solver.Observations.size();
        const Shot shot = observed ? m_solver.Observations[i] : Shot();
        m_grid.SetItemText(r, 4, observed ? angleText(shot.GetHA(), 0) : QString());
        const double computed = planeDistance(m_solver.Station, p);
        m_grid.SetItemText(r, 5, lengthText(computed));
        // Column 6 is the distance from coordinates minus the measured horizontal distance. With
        // SD 100 and ZA 60 the measured part is 100 * sin 60 = 86.603, so a computed 86.610 gives
        // 0.007. A ZA of 270 makes the sine negative, and fabs keeps the distance positive.
        if (observed && defined(shot.GetSD()) && defined(shot.GetZA()))
            m_grid.SetItemText(r, 6, lengthText(computed - std::fabs(shot.GetSD() * std::sin(shot.GetZA() * kRadPerDeg))));
        else
            m_grid.SetItemText(r, 6, QStringLiteral("N/A"));
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
    showTexts();
}

// Saves the typed texts, then hides the dialog while the user picks a point. The callback captures
// nothing and finds the dialog through g_current, so it can still run if the dialog is destroyed
// meanwhile. A host without a picker is treated like a cancelled pick.
void CDlgMultiBacksight::OnAddPoint()
{
    readBack();
    if (!host().enterSelectPoint) {
        OnPointPicked(0, nullptr);
        return;
    }
    host().enterSelectPoint(CLoadStr(kPromptPick), [](int code, const Pnt* p) { OnPointPicked(code, p); });
    HideModeless();
}

// Code 2382 together with a point is an accepted pick; any other result leaves the list as it is.
// Either way the dialog, if it still exists, comes back in the list stage.
void CDlgMultiBacksight::OnPointPicked(int code, const Pnt* picked)
{
    if (host().leaveSelectPoint)
        host().leaveSelectPoint();
    CDlgMultiBacksight* dlg = g_current;
    if (!dlg)
        return;
    MultiBacksightSolver& s = dlg->m_solver;
    if (code == 2382 && picked) {
        const QString id = picked->GetIdTxt();
        bool duplicate = false;
        for (const Pnt& p : s.Points)
            if (p.GetIdTxt() == id || id == s.Station.GetIdTxt()) {
                duplicate = true;
                break;
            }
        if (duplicate) {
            CPrompt prompt(QStringLiteral("Multi Backsight Error."), dlg, 4);
            prompt.ShowMessage(QStringLiteral("The point you are trying to add is already in the list."));
        } else {
            // The three lists and m_rows have to grow in step. A new point starts as used, and the
            // first one becomes the reference, so that a filled list has one from the start.
            s.Points.push_back(*picked);
            s.UseFlags.push_back(1);
            s.ReferenceFlags.push_back(s.ReferenceFlags.empty() ? 1 : 0);
            ++dlg->m_rows;
            dlg->FillGrid();
            dlg->m_delete.EnableWindow(TRUE);
        }
    }
    dlg->ShowModeless(1, 0);
}

// Returns a grid row from 1 to m_rows, or -1 for no selection, several rows or the header. Callers
// subtract 1 to index the solver's lists.
int CDlgMultiBacksight::selectedRow() const
{
    const CCellRange range = m_grid.GetSelectedRange();
    if (!range.IsValid() || range.minRow != range.maxRow || range.minRow < 1 || range.minRow > m_rows)
        return -1;
    return range.minRow;
}

void CDlgMultiBacksight::message(int caption, int text)
{
    CPrompt prompt(CLoadStr(caption), this, 4);
    prompt.ShowMessage(CLoadStr(text));
}

void CDlgMultiBacksight::OnDeletePoint()
{
    if (m_rows == 0)
        return;
    const int r = selectedRow();
    if (r < 0) {
        message(kCaption, kSelectDelete);
    } else {
        const size_t i = size_t(r - 1);
        // Read before the erase, since index i then belongs to the next row. If the reference
        // goes, the first remaining row takes over: deleting reference row 2 of 3 makes row 1 the
        // reference.
        const bool wasReference = m_solver.ReferenceFlags[i] == 1;
        m_solver.Points.erase(m_solver.Points.begin() + long(i));
        m_solver.UseFlags.erase(m_solver.UseFlags.begin() + long(i));
        m_solver.ReferenceFlags.erase(m_solver.ReferenceFlags.begin() + long(i));
        if (wasReference && !m_solver.ReferenceFlags.empty())
            m_solver.ReferenceFlags[0] = 1;
        m_grid.DeleteRow(r);
        --m_rows;
    }
    FillGrid();
    m_delete.EnableWindow(m_rows != 0 ? TRUE : FALSE);
}

// Parses the height and writes it back formatted. Blank text stays blank instead of becoming a
// number, because OnOK recognises a missing height by it.
void CDlgMultiBacksight::OnKillFocusInstrumentHeight()
{
    readBack();
    InstrumentHeight = parseLength(m_heightText);
    m_heightText = m_heightText.trimmed().isEmpty() ? QString() : lengthText(InstrumentHeight);
    showTexts();
}

// A click outside the check column leaves the flags alone. In the results stage solve() runs
// before FillGrid, so that the rows show corrections that fit the changed use flag.
void CDlgMultiBacksight::OnGridClick(int row, int col)
{
    bool changed = false;
    if (row >= 1 && row <= m_rows && col == 1) {
        const size_t i = size_t(row - 1);
        if (m_stage == 1 && m_solver.UseFlags.size() == size_t(m_rows)) {
            auto* check = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(row, 1));
            m_solver.UseFlags[i] = check && check->GetCheck() ? 1 : 0;
            changed = true;
        } else if (m_stage == 0 && m_solver.ReferenceFlags.size() == size_t(m_rows)) {
            // The list stage works like radio buttons: clearing all flags first leaves one
            // reference, and a click on the present reference keeps it.
            std::fill(m_solver.ReferenceFlags.begin(), m_solver.ReferenceFlags.end(), 0);
            m_solver.ReferenceFlags[i] = 1;
            changed = true;
        }
    }
    if (m_stage == 1)
        solve();
    if (changed)
        FillGrid();
    m_grid.Refresh();
    showTexts();
}

CgPoint* CDlgMultiBacksight::FindStationPoint() const
{
    CSvPnts* points = pointStore();
    return points && !StationId.isEmpty() ? points->FindPoint(StationId) : nullptr;
}

CgPoint* CDlgMultiBacksight::FindReferencePoint() const
{
    CSvPnts* points = pointStore();
    for (size_t i = 0; i < m_solver.Points.size() && i < m_solver.ReferenceFlags.size(); ++i)
        if (m_solver.ReferenceFlags[i] == 1)
            return points ? points->FindPoint(m_solver.Points[i].GetIdTxt()) : nullptr;
    return nullptr;
}

Shot CDlgMultiBacksight::GetReferenceShot() const
{
    for (size_t i = 0; i < m_solver.Observations.size() && i < m_solver.ReferenceFlags.size(); ++i)
        if (m_solver.ReferenceFlags[i] == 1) {
            Shot s = m_solver.Observations[i];
            if (i < m_solver.Residuals.size())
                s.SetHA(normang(s.GetHA() - m_solver.Residuals[i]));
            return s;
        }
    return Shot();
}

// Computed from the station and reference coordinates, not from the observed angle. The reference
// row still needs an observation, otherwise the result is NOVALUE.
double CDlgMultiBacksight::GetReferenceAzimuth() const
{
    for (size_t i = 0; i < m_solver.Observations.size() && i < m_solver.ReferenceFlags.size()
                       && i < m_solver.Points.size();
         ++i)
        if (m_solver.ReferenceFlags[i] == 1)
            return MultiBacksightSolver::PlaneAzimuth(m_solver.Station.GetX(), m_solver.Station.GetY(),
                                                      m_solver.Points[i].GetX(), m_solver.Points[i].GetY());
    return NOVALUE;
}

// The prepared orientation is cleared before the checks, so it is gone even when OK is refused.
// Without a controller nothing is checked or passed on.
void CDlgMultiBacksight::OnOK()
{
    readBack();
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (!ctrl)
        return;
    ctrl->GetPreparedSetup().Orientation.Clear();
    if (m_stage == 1) {
        // Accepting needs a mean: a solution over no row is none.
        if (std::none_of(m_solver.UseFlags.begin(), m_solver.UseFlags.end(), [](int f) { return f == 1; })) {
            message(kCaption, kTooFewRows);
            return;
        }
        ctrl->RunStationSetup(TraverseCtrl::StepMultiBacksightOk);
        return;
    }
    CgPoint* station = FindStationPoint();
    if (!station) {
        message(kCaption, kStationMissing);
        return;
    }
    m_solver.Station = station->getPnt();
    m_solver.Station.SetIdTxt(StationId);
    bool listed = false;
    for (const Pnt& p : m_solver.Points)
        if (p.GetIdTxt().compare(StationId, Qt::CaseInsensitive) == 0) {
            listed = true;
            message(kCaption, kStationIsBacksight);
            break;
        }
    // Showing a message does not leave the method, so the test below repeats the conditions. A
    // list whose one row is the station gives two messages, and too few rows hide the one about
    // the height.
    if (m_rows < 2)
        message(kCaption, kTooFewRows);
    else if (m_heightText.trimmed().isEmpty())
        message(kCaption, kNoHeight);
    if (listed || m_rows < 2 || m_heightText.trimmed().isEmpty())
        return;
    InstrumentHeight = parseLength(m_heightText);
    HideModeless();
    if (host().pointToolVisible && host().pointToolVisible() && host().leavePointTool)
        host().leavePointTool();
    ctrl->RunStationSetup(TraverseCtrl::StepNextBacksight);
    if (ctrl->GetUseAssistantOnOpen() && host().setAssistantDone)
        host().setAssistantDone();
}

// Needs the results stage, one selected row and a controller; a lack of any of them gives the same
// message. ReobservedRow is a list index, so grid row 3 is stored as 2.
void CDlgMultiBacksight::OnReobserve()
{
    const int r = m_stage == 1 && m_rows > 0 ? selectedRow() : -1;
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (r < 0 || !ctrl) {
        message(kCaptionReobserve, kSelectReobserve);
        return;
    }
    ReobservedRow = r - 1;
    HideModeless();
    ctrl->ObserveBacksightAgain(ReobservedRow);
}

void CDlgMultiBacksight::OnCancel()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    HideModeless();
    restoreBar();
    if (ctrl && ctrl->GetUseAssistantOnOpen() && host().setAssistantDone)
        host().setAssistantDone();
    // The controller deletes this dialog: nothing of it is touched after.
    if (ctrl)
        ctrl->RunStationSetup(TraverseCtrl::StepCancel);
}

BOOL CDlgMultiBacksight::OnCommand(UINT id)
{
    switch (id) {
    case IdAdd: OnAddPoint(); return TRUE;
    case IdDelete: OnDeletePoint(); return TRUE;
    case IdReobserve: OnReobserve(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

// Both notifications are handled before the base class gets the message, which is still passed on.
// The IsInitialised test keeps out those that arrive during set-up.
LRESULT CDlgMultiBacksight::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && IsInitialised() && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IdHeight)
        OnKillFocusInstrumentHeight();
    if (message == WM_NOTIFY && IsInitialised() && lParam) {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm->hdr.idFrom == IdGrid && nm->hdr.code == UINT(NM_CLICK))
            OnGridClick(nm->iRow, nm->iColumn);
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CDlgMultiBacksight::OnPaint(CDC& dc)
{
    const bool relayout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (relayout)
        layout();
}

void CDlgMultiBacksight::layout()
{
    if (!GetSafeHwnd())
        return;
    setupcommon::FormRows f(*this, 8);
    f.labelled(m_stationLabel, m_stationEdit);
    f.labelled(m_heightLabel, m_heightEdit);
    // The results need three rows below the grid (button, correction, deviation), the list needs
    // one. With client bottom 400, button bar 40, row 24 and vgap 4, the grid ends at 400 - 40 -
    // 28 - 4 = 328 in the list and at 272 in the results.
    const int bottomRows = m_stage == 1 ? 3 : 1;
    const CRect client = GetClientRect();
    const int gridBottom = client.bottom - GetButtonBarHeight() - bottomRows * (f.row + f.vgap) - f.vgap;
    m_grid.MoveWindow(f.left, f.top, f.width, std::max(f.row, gridBottom - f.top));
    m_grid.ShowWindow(SW_SHOW);
    f.top = gridBottom + f.vgap;
    // Three equal columns with two gaps: width 240 and gap 6 give 76, so Delete starts 82 right of
    // Add.
    const int third = (f.width - 2 * f.gap) / 3;
    if (m_stage == 1) {
        m_reobserve.MoveWindow(f.left, f.top, third, f.row);
        f.next();
        f.labelled(m_correctionLabel, m_correctionEdit);
        f.labelled(m_deviationLabel, m_deviationEdit);
    } else {
        m_add.MoveWindow(f.left, f.top, third, f.row);
        m_delete.MoveWindow(f.left + third + f.gap, f.top, third, f.row);
    }
}
