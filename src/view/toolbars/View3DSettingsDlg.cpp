/*
 * Draws two reference grids into segments of their own below the view's scene and edits their
 * settings in a dialog. Horizontal grid values are kept in project coordinates and shifted to
 * model coordinates when drawn; each drawing flushes the segment and fills it again if the grid is
 * on. FormatValues writes the fields and remembers their texts, and ReadValues takes back only
 * texts that differ, so it must run before edited values are used. OnInitDialog keeps a copy of
 * the horizontal grid for OnCancel, while OnOK redraws it and saves the project.
 */
#include "view/toolbars/View3DSettingsDlg.h"

#include <cmath>

#include "view/toolbars/MapBarsHost.h"
#include "platform/graphics/Kit.h"
#include "setup/TraverseCtrl.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextTitle = 20035, TextPick = 20036, TextHorzLabel = 20037, TextVertLabel = 20038,
    // Heads a run of eight texts: field i is labelled with TextFirstField + i, so 20014 to 20021
    // follow the order of EditIds.
    TextFirstField = 20014, TextHorzFaces = 20022, TextVertFaces = 20023, TextVertEdges = 20024,
    TextReset = 20025, TextTooManyCells = 20026, TextGridTitle = 20027,
};
constexpr int BitmapPick = 633;
constexpr int ColourEdges = 146, ColourFaces = 145;

// This order is shared by m_edits, m_labels and m_texts, the value lists in FormatValues and
// ReadValues, and the field numbers in OnPaint. They have to change together.
constexpr UINT EditIds[8] = {C3DSettingsDlg::IdOriginE,   C3DSettingsDlg::IdOriginN,   C3DSettingsDlg::IdOriginZ,
                             C3DSettingsDlg::IdLengthX,   C3DSettingsDlg::IdLengthY,   C3DSettingsDlg::IdIntervalX,
                             C3DSettingsDlg::IdIntervalY, C3DSettingsDlg::IdVertInterval};
// Runs parallel to CheckTexts and m_checks, which OnPaint places by index.
constexpr UINT CheckIds[3] = {C3DSettingsDlg::IdHorzFaces, C3DSettingsDlg::IdVertFaces, C3DSettingsDlg::IdVertEdges};
constexpr int CheckTexts[3] = {TextHorzFaces, TextVertFaces, TextVertEdges};

QString GridPath(const char* which)
{
    return QString::fromLatin1(which);
}

// Infinity and NaN count as missing too, just like the NOVALUE mark.
bool Has(double v)
{
    return v != NOVALUE && std::isfinite(v);
}

} // namespace

C3DSettingsDlg::C3DSettingsDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

C3DSettingsDlg::~C3DSettingsDlg() = default;

NDCView* C3DSettingsDlg::View() const
{
    return mapBarsHost().View();
}

void C3DSettingsDlg::SaveProject()
{
    mapBarsHost().SaveProjectIni();
}

// Only stores the origin; the grid moves with the next ShowHorizontalGrid. A height of NOVALUE is
// allowed and drawn at model height 0.
void C3DSettingsDlg::SetOrigin(const Pnt& origin)
{
    m_grid.OriginX = origin.GetX();
    m_grid.OriginY = origin.GetY();
    m_grid.OriginZ = origin.GetZ();
}

CEditEx& C3DSettingsDlg::Edit(UINT id)
{
    for (int i = 0; i < 8; ++i)
        if (EditIds[i] == id)
            return m_edits[i];
    // An unknown id falls back to the first field because a reference must be returned, so pass
    // only ids from EditIds. Check() does the same with its first box.
    return m_edits[0];
}

CCheckBox& C3DSettingsDlg::Check(UINT id)
{
    for (int i = 0; i < 3; ++i)
        if (CheckIds[i] == id)
            return m_checks[i];
    return m_checks[0];
}

bool C3DSettingsDlg::GridCounts(int* count1, int* count2, bool tell) const
{
    const ProjectGrid& g = m_grid;
    // A missing, zero or negative interval (an empty drawing gives zero) draws
    // no grid rather than dividing by it.
    if (!Has(g.LengthX) || !Has(g.LengthY) || !Has(g.IntervalX) || !Has(g.IntervalY) || g.IntervalX <= 0 ||
        g.IntervalY <= 0 || g.LengthX <= 0 || g.LengthY <= 0)
        return false;
    // Rounded up so that the grid covers the whole length: 100 at an interval of 30 gives 4 cells
    // reaching 120. The outputs are written only when the result is true.
    const double c1 = std::ceil(g.LengthX / g.IntervalX), c2 = std::ceil(g.LengthY / g.IntervalY);
    // The product is tested as double before the casts, so a tiny interval cannot overflow an int,
    // and the negated test also refuses NaN. 1000 by 1000 at interval 5 gives 200 * 200 = 40000
    // and passes; at interval 4 it gives 62500 and is refused.
    if (!(c1 * c2 <= double(MaxCells))) {
        if (tell) {
            CPrompt prompt(CLoadStr(TextGridTitle), nullptr);
            prompt.ShowMessage(CLoadStr(TextTooManyCells).arg(c1 * c2, 0, 'f', 0).arg(MaxCells));
        }
        return false;
    }
    *count1 = int(c1);
    *count2 = int(c2);
    return true;
}

void C3DSettingsDlg::ShowHorizontalGrid(int show)
{
    // Recorded before the view is checked, so the choice is kept even when nothing can be drawn.
    m_horzShown = show;
    NDCView* view = View();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!view || !model || !hk::IsValidKey(view->GetSceneKey()))
        return;
    // An unset origin X stands for a grid that was never set. Showing it first computes defaults
    // and saves them; hiding only clears the segment. ComputeDefaultGrid calls back with 0 and so
    // takes the clearing branch, which keeps the two from calling each other without end.
    if (!Has(m_grid.OriginX)) {
        if (show == 1) {
            ComputeDefaultGrid();
            SaveProject();
        } else {
            hk::OpenSegmentByKey(view->GetSceneKey());
            hk::OpenSegment(GridPath("xygrid"));
            hk::FlushContentsByKey(hk::OpenedSegment(), QStringLiteral("geometry"));
            hk::CloseSegment();
            hk::CloseSegment();
            view->SafeUpdate(1);
            return;
        }
    }
    hk::OpenSegmentByKey(view->GetSceneKey());
    hk::OpenSegment(GridPath("xygrid"));
    // Flushing comes before any test, so hiding and refused settings both leave an empty grid, and
    // a redraw does not pile up on the old one.
    hk::FlushContentsByKey(hk::OpenedSegment(), QStringLiteral("geometry"));
    int c1 = 0, c2 = 0;
    // The origin is tested again because ComputeDefaultGrid leaves it unset when the scene has no
    // bounding box.
    if (show == 1 && Has(m_grid.OriginX) && GridCounts(&c1, &c2, true)) {
        // The shift is done before narrowing to float: near 500000 a float has steps of about
        // 0.03, too coarse for survey coordinates.
        const float ox = float(model->RelativeX(m_grid.OriginX)), oy = float(model->RelativeY(m_grid.OriginY));
        const float oz = Has(m_grid.OriginZ) ? float(model->RelativeZ(m_grid.OriginZ)) : 0.0f;
        const hk::Pt o{ox, oy, oz};
        // The two further points lie one interval from the origin along X and Y and so describe a
        // single cell; the counts repeat it.
        hk::InsertGrid(QStringLiteral("quadrilateral"), o, {float(ox + m_grid.IntervalX), oy, oz},
                       {ox, float(oy + m_grid.IntervalY), oz}, c1, c2);
        hk::SetVisibility(QStringLiteral("edges=on,markers=off"));
        hk::SetVisibility(m_horzFaces ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
        hk::SetSelectability(QStringLiteral("off"));
        hk::SetColorByIndex(QStringLiteral("edges"), ColourEdges);
        hk::SetColorByIndex(QStringLiteral("faces"), ColourFaces);
    }
    hk::CloseSegment();
    hk::CloseSegment();
    view->SafeUpdate(1);
}

void C3DSettingsDlg::ShowVerticalGrid(int show)
{
    m_vertShown = show;
    NDCView* view = View();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    if (!view || !model || !hk::IsValidKey(view->GetSceneKey()))
        return;
    hk::OpenSegmentByKey(view->GetSceneKey());
    hk::OpenSegment(GridPath("vertgrid"));
    // The map view draws the section into a segment of its own below.
    hk::FlushContentsByKey(hk::OpenedSegment(), QStringLiteral("geometry,segments"));
    TraverseCtrl* ctrl = mapBarsHost().Traverse();
    if (show == 1 && ctrl) {
        COrientate& o = ctrl->GetCurrentOrientation();
        const Pnt* station = o.GetStationPnt();
        const Pnt* backsight = o.GetBacksightPnt();
        Pnt a = station ? *station : Pnt(), b = backsight ? *backsight : Pnt();
        // Shifts a point in place to model coordinates; a missing height becomes 0.
        auto toModel = [model](Pnt& p) {
            p.SetXYZ(model->RelativeX(p.GetX()), model->RelativeY(p.GetY()),
                     Has(p.GetZ()) ? model->RelativeZ(p.GetZ()) : 0.0);
        };
        // The tests must come before toModel, since a shifted NOVALUE would no longer be
        // recognised as missing.
        if (Has(a.GetX()) && Has(a.GetY()) && Has(b.GetX()) && Has(b.GetY()) && Has(m_vertInterval) &&
            m_vertInterval > 0) {
            toModel(a);
            toModel(b);
            view->DrawSectionBetween(a, b, m_vertInterval);
        }
        hk::SetVisibility(QStringLiteral("edges=on,markers=off"));
        hk::SetVisibility(m_vertFaces ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
        // Set after the general line above, so the user's choice for edges is the one that holds.
        hk::SetVisibility(m_vertEdges ? QStringLiteral("edges=on") : QStringLiteral("edges=off"));
        hk::SetSelectability(QStringLiteral("off"));
        hk::SetColorByIndex(QStringLiteral("edges"), ColourEdges);
        hk::SetColorByIndex(QStringLiteral("faces"), ColourFaces);
    }
    hk::CloseSegment();
    hk::CloseSegment();
    view->SafeUpdate(1);
}

void C3DSettingsDlg::ComputeDefaultGrid()
{
    const int shown = m_horzShown;
    // The grid itself must not widen the extents it is computed from.
    ShowHorizontalGrid(0);
    // The call above has set the state to 0; it is put back so that a later redraw still knows
    // whether the grid was on.
    m_horzShown = shown;
    NDCView* view = View();
    NDCModel* model = view ? view->GetNdcModel() : nullptr;
    hk::DPt mn, mx;
    // On failure m_grid keeps its values, but the grid has already been cleared from the scene.
    if (!view || !model || !hk::ComputeBoundingBox(view->GetSceneKey(), &mn, &mx))
        return;
    m_grid.LengthX = mx.x - mn.x;
    m_grid.LengthY = mx.y - mn.y;
    // A fifth of each side: a drawing 100 wide gets an interval of 20 and 5 cells.
    m_grid.IntervalX = m_grid.LengthX * 0.2;
    m_grid.IntervalY = m_grid.LengthY * 0.2;
    // The box is in model coordinates, so the model's origin is added to get project ones: 12 with
    // an origin of 5000 becomes 5012.
    m_grid.OriginX = mn.x + model->OriginX();
    m_grid.OriginY = mn.y + model->OriginY();
    m_grid.OriginZ = mn.z + model->OriginZ();
}

BOOL C3DSettingsDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Map_Grid_Settings.htm"));
    CXGDialog::OnInitDialog();
    // The controls go with each window the dialog is shown in: a second
    // run makes them again.
    if (!m_made || !m_edits[0].IsCreated()) {
        for (int i = 0; i < 8; ++i) {
            m_labels[i].Create(this, CRect(), UINT(-1));
            m_labels[i].SetWindowText(CLoadStr(TextFirstField + i));
            m_edits[i].Create(this, CRect(), EditIds[i]);
        }
        for (int i = 0; i < 3; ++i) {
            m_checks[i].Create(this, CRect(), CheckIds[i]);
            m_checks[i].SetWindowText(CLoadStr(CheckTexts[i]));
        }
        m_headings[0].Create(this, CRect(), IdLabel1);
        m_headings[1].Create(this, CRect(), IdLabel2);
        m_pick.AddButton(this, IdPickOrigin, 0, CRect(), BitmapPick, CLoadStr(TextPick), 0, 32, 1);
        m_pick.SetWindowText(CLoadStr(TextPick));
        m_reset.Create(this, CRect(), IdReset, CLoadStr(TextReset));
        m_made = true;
    }
    // Copied before defaults are computed, so cancelling also brings back an unset grid. An origin
    // picked in the map is already in m_grid when the dialog reopens and therefore belongs to the
    // copy.
    m_saved = m_grid;
    m_headings[0].SetWindowText(CLoadStr(TextHorzLabel));
    m_headings[1].SetWindowText(CLoadStr(TextVertLabel));
    if (!Has(m_grid.OriginX))
        ComputeDefaultGrid();
    for (CEditEx& e : m_edits)
        e.LimitText(256);
    Check(IdHorzFaces).SetCheck(m_horzFaces);
    Check(IdVertFaces).SetCheck(m_vertFaces);
    Check(IdVertEdges).SetCheck(m_vertEdges);
    // Has to follow both the creation of the controls and the defaults, or the fields would miss
    // the computed values.
    FormatValues();
    SetLayoutNeeded(true);
    return TRUE;
}

void C3DSettingsDlg::FormatValues()
{
    CMapBarsHost& host = mapBarsHost();
    const double values[8] = {m_grid.OriginX,   m_grid.OriginY,   m_grid.OriginZ,   m_grid.LengthX,
                              m_grid.LengthY,   m_grid.IntervalX, m_grid.IntervalY, m_vertInterval};
    for (int i = 0; i < 8; ++i) {
        // A missing value shows as an empty field. The text is kept exactly as written, for
        // ReadValues to compare with.
        m_texts[i] = !host.HasProgram() || !Has(values[i]) ? QString() : host.Units()->FormatLength(values[i], 0, 1, 0, -1);
        if (m_made)
            m_edits[i].SetWindowText(m_texts[i]);
    }
}

void C3DSettingsDlg::ReadValues()
{
    CMapBarsHost& host = mapBarsHost();
    if (!host.HasProgram() || !m_made)
        return;
    double* fields[8] = {&m_grid.OriginX,   &m_grid.OriginY,   &m_grid.OriginZ,   &m_grid.LengthX,
                         &m_grid.LengthY,   &m_grid.IntervalX, &m_grid.IntervalY, &m_vertInterval};
    for (int i = 0; i < 8; ++i) {
        const QString text = m_edits[i].GetWindowText();
        // An untouched field is skipped so that display rounding does not get into the data:
        // 12.3456 shown as 12.35 stays 12.3456.
        if (text == m_texts[i])
            continue;
        // The unit service tells the user about a text it cannot read; the
        // value stays what it was.
        bool ok = false;
        const double v = host.Units()->RecallDistance(text, 0, 1, 1, nullptr, 0, 0, &ok);
        if (ok)
            *fields[i] = v;
        // Remembered even if it could not be read, so the same bad text is not reported again on
        // the next reading, for example at OK.
        m_texts[i] = text;
    }
}

void C3DSettingsDlg::OnValueKillFocus()
{
    ReadValues();
    // Only a visible grid is redrawn; a hidden one uses the new values when it is next shown.
    if (m_horzShown == 1)
        ShowHorizontalGrid(1);
}

// Changes only the visibility set on the segment, so the geometry need not be built again. The
// members are updated first, and the next full drawing applies the same choice.
void C3DSettingsDlg::OnFacesOrEdges(UINT id)
{
    m_horzFaces = Check(IdHorzFaces).GetCheck();
    m_vertFaces = Check(IdVertFaces).GetCheck();
    m_vertEdges = Check(IdVertEdges).GetCheck();
    NDCView* view = View();
    if (!view || !hk::IsValidKey(view->GetSceneKey()))
        return;
    hk::OpenSegmentByKey(view->GetSceneKey());
    if (id == IdHorzFaces) {
        hk::OpenSegment(GridPath("xygrid"));
        hk::SetVisibility(m_horzFaces ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
    } else {
        hk::OpenSegment(GridPath("vertgrid"));
        if (id == IdVertFaces)
            hk::SetVisibility(m_vertFaces ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
        else
            hk::SetVisibility(m_vertEdges ? QStringLiteral("edges=on") : QStringLiteral("edges=off"));
    }
    hk::CloseSegment();
    hk::CloseSegment();
    view->SafeUpdate(1);
}

void C3DSettingsDlg::OnResetToExtents()
{
    // Clears the grid from the scene without drawing the new one. OnOK draws it if it is on;
    // OnCancel goes back to the saved values.
    ComputeDefaultGrid();
    FormatValues();
}

void C3DSettingsDlg::OnPickOrigin()
{
    // Typed values are read before the window closes, because the reopened dialog fills its fields
    // from m_grid. This way out skips both OnOK and OnCancel, so edits are neither undone nor
    // saved to the project here.
    ReadValues();
    EndDialog(ResultPickOrigin);
}

void C3DSettingsDlg::OnOK()
{
    // Reading comes first so that the redraw and the saved project both use what was typed. The
    // current shown state is passed on, so OK does not switch the grid on or off.
    ReadValues();
    ShowHorizontalGrid(m_horzShown);
    SaveProject();
    CXGDialog::OnOK();
}

void C3DSettingsDlg::OnCancel()
{
    m_grid = m_saved;
    // Leaving a field may already have drawn edited values, so the restored ones are drawn over
    // them.
    ShowHorizontalGrid(m_horzShown);
    CXGDialog::OnCancel();
}

LRESULT C3DSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // WM_COMMAND carries the control id in the low word and the notification code in the high
        // word. Whatever is not matched here goes on to the base class.
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        for (UINT e : EditIds)
            if (id == e && code == EN_KILLFOCUS) {
                OnValueKillFocus();
                return 0;
            }
        if (code == BN_CLICKED || code == 0) {
            switch (id) {
            case IdHorzFaces:
            case IdVertFaces:
            case IdVertEdges: OnFacesOrEdges(id); return 0;
            case IdReset: OnResetToExtents(); return 0;
            case IdPickOrigin: OnPickOrigin(); return 0;
            default: break;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void C3DSettingsDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    if (!m_made)
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(3);
    const int row = DlgScaleY(20);
    const int width = client.Width() - 2 * gap;
    const int half = (width - gap) / 2;
    // The label takes 9/20 of a column and the field the rest: a column of 200 splits into 90 and
    // 110.
    const int labelWidth = half * 9 / 20;
    int y = client.top + GetHeaderHeight() + gap;
    m_headings[0].MoveWindow(client.left + gap, y, half, row);
    m_pick.MoveWindow(client.left + gap + half + gap, y, half / 2 - gap, row);
    // The width is what the integer halving leaves over, so a column of 101 is shared as 50 and 51
    // and the right edge stays in line.
    m_reset.MoveWindow(client.left + gap + half + gap + half / 2, y, half - half / 2, row);
    y += row + gap;
    // Two columns: origin on the left, lengths and intervals on the right.
    auto place = [&](int i, int column, int line) {
        const int x = client.left + gap + column * (half + gap);
        const int yy = y + line * (row + gap);
        m_labels[i].MoveWindow(x, yy, labelWidth, row);
        m_edits[i].MoveWindow(x + labelWidth, yy, half - labelWidth, row);
    };
    place(0, 0, 0);
    place(1, 0, 1);
    place(2, 0, 2);
    place(3, 1, 0);
    place(4, 1, 1);
    place(5, 1, 2);
    place(6, 1, 3);
    // Fills the fourth line on the left, beside the second interval, since the origin needs only
    // three lines.
    m_checks[0].MoveWindow(client.left + gap, y + 3 * (row + gap), half, row);
    y += 4 * (row + gap);
    m_headings[1].MoveWindow(client.left + gap, y, width, row);
    y += row + gap;
    // The vertical interval is field 7 and becomes the first line below the second heading, with
    // the two vertical-grid boxes to its right.
    place(7, 0, 0);
    m_checks[1].MoveWindow(client.left + gap + half + gap, y, half, row);
    m_checks[2].MoveWindow(client.left + gap + half + gap, y + row + gap, half, row);
}
