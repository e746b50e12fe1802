/*
 * Edits one transition spiral through a working copy. SetSpiral clones the alignment's spiral,
 * OnGridEndEdit writes a committed cell into the clone, and CalculateAndFill solves the clone,
 * draws it and rewrites the value column from it. OK assigns the clone back over the original; OK
 * and Cancel then both pass through Finish, which wipes the drawing, drops the clone and gives
 * control back to the alignment editor. m_filling is raised while the code itself writes cells.
 */
#include "roads/SpiralEditor.h"

#include <cmath>

#include "design/AlignmentQV.h"
#include "design/CoordGeomQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "roads/AlignEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/End.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/ValueGrid.h"
#include "ui/units/TypedValue.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

// Marker slots of the two spiral ends. Draw empties both before it sets them, so a redraw leaves
// no marker of the previous shape.
constexpr int kMarkStart = 7;
constexpr int kMarkEnd = 8;

// Infinity and NaN count as missing along with NOVALUE, so a value the solver could not reach
// becomes a blank cell.
bool has(double v) { return v != NOVALUE && std::isfinite(v); }

QString length(double v) { return has(v) ? roadtext::Length(v) : QString(); }

} // namespace

CSpiralEditor::CSpiralEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    // The flag goes in by address, so the routing can look at its state at the moment of an event.
    RouteValueGrid(
        *this, *m_grid, &m_filling, [this](int row, int col) { OnGridClick(row, col); },
        [this](int row, const QString& text) { OnGridEndEdit(row, text); });
}

CSpiralEditor::~CSpiralEditor() = default;

BOOL CSpiralEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(m_grid.get());
    CXGDialog::OnInitDialog();
    m_layoutDirty = true;
    return FALSE;
}

void CSpiralEditor::SetSpiral(SpiralQV* spiral, AlignmentQV* alignment, CAlignEditor* editor)
{
    if (!spiral)
        return;
    m_spiral = spiral;
    m_alignment = alignment;
    m_editor = editor;
    m_working = std::make_unique<SpiralQV>(*spiral);
    BuildGrid();
    CalculateAndFill();
}

void CSpiralEditor::BuildGrid()
{
    CGridCtrl& grid = *m_grid;
    m_filling = true;
    BuildValueGrid(grid, RowCount, DlgScaleX(150));
    // The label texts are numbered in the order of Row: RowRotation takes 24467 and RowPIEast, row
    // 14, takes 24481. A new row needs its text at the matching place, and TextUnsolved follows
    // directly at 24482.
    for (int row = 0; row < RowCount; ++row)
        grid.SetItemText(row, 0, CLoadStr(TextFirstLabel + row));
    m_layoutDirty = true;
    m_filling = false;
}

void CSpiralEditor::CalculateAndFill()
{
    if (!m_working)
        return;
    SpiralQV& w = *m_working;
    int status = 1;
    // The notice needs both a false result and status 1, the value status starts with. A false
    // result with another status takes the drawing branch, where Draw still leaves out a spiral
    // that yields no vertices.
    if (!w.CalcSpiral(&status) && status == 1) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowNotice(CLoadStr(TextUnsolved), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        Draw(false);
    } else {
        Draw(true);
    }

    CGridCtrl& grid = *m_grid;
    m_filling = true;
    // Stations are converted by the alignment above the working copy's parent element, not by
    // m_alignment. Without such a parent the internal station is shown unconverted.
    const auto* g = dynamic_cast<const CoordGeomQV*>(w.getParent());
    AlignmentQV* a = g ? g->GetParentAlignment() : nullptr;
    auto station = [a](double s) {
        if (!has(s))
            return QString();
        return roadtext::Station(a ? a->InternalToDisplayStation(s, 0, nullptr) : s);
    };
    // The infinite flag wins over a stored number; with neither, the cell stays blank.
    auto radius = [](bool infinite, bool given, double r) {
        return infinite ? CLoadStr(TextInfinite) : given ? length(r) : QString();
    };
    auto coord = [](const PointType* p, bool north) {
        return p && p->hasPosition() ? length(north ? p->getNorthing() : p->getEasting()) : QString();
    };
    const double start = w.hasValue_StaStart() ? w.getStaStart() : NOVALUE;
    const double len = w.hasValue_Length() ? w.getLength() : NOVALUE;
    SetValueChoice(grid, RowRotation, {CLoadStr(TextRight), CLoadStr(TextLeft)},
                   CLoadStr(w.getRotCode() == 2 ? TextLeft : TextRight));
    // The entries follow the order of Row. The first is empty because SetValueChoice has already
    // filled the rotation cell, and the loop below starts after it. The end station is added up
    // internally and then converted: start 100 and length 50 convert 150, since adding the length
    // to a display station could miss an equation in between.
    const QString values[RowCount] = {
        QString(),
        radius(w.radiusStartIsInfinite(), w.hasValue_RadiusStart(), w.getRadiusStart()),
        radius(w.radiusEndIsInfinite(), w.hasValue_RadiusEnd(), w.getRadiusEnd()),
        length(len),
        w.hasValue_Theta() ? roadtext::Angle(w.getTheta()) : QString(),
        station(start),
        coord(w.getStart(), true),
        coord(w.getStart(), false),
        w.hasValue_DirStart() ? roadtext::Direction(w.getDirStart()) : QString(),
        has(start) && has(len) ? station(start + len) : QString(),
        coord(w.getEnd(), true),
        coord(w.getEnd(), false),
        w.hasValue_DirEnd() ? roadtext::Direction(w.getDirEnd()) : QString(),
        coord(w.getPI(), true),
        coord(w.getPI(), false),
    };
    for (int row = RowRadiusStart; row < RowCount; ++row)
        grid.SetItemText(row, 1, values[row]);
    // Rotation, the two radii and the length, rows 0 to 3, stay editable; from RowTheta on the
    // cells show results.
    for (int row = 0; row < RowCount; ++row)
        SetValueCellReadOnly(grid, row, 1, row > RowLength);
    grid.Refresh();
    m_filling = false;
}

void CSpiralEditor::OnGridEndEdit(int row, const QString& text)
{
    if (!m_working)
        return;
    SpiralQV& w = *m_working;
    w.givenMask = kSelector;
    double v = 0.0;
    switch (row) {
    // Text other than the upper-case word for right, compared without regard to case, selects the
    // other direction.
    case RowRotation: w.setRot(text.toUpper() == CLoadStr(TextRightUpper) ? 0 : 1); break;
    case RowRadiusStart:
    case RowRadiusEnd: {
        const bool startRow = row == RowRadiusStart;
        const QString inf = CLoadStr(startRow ? TextInfiniteStart : TextInfiniteEnd);
        // Three leading characters decide, in either case, so a longer spelling of the word is
        // accepted too. The isEmpty test matters because an empty cell would otherwise match an
        // empty resource text.
        if (!inf.isEmpty() && text.trimmed().toUpper().left(3) == inf.left(3).toUpper()) {
            startRow ? w.setRadiusStartInfinite(true) : w.setRadiusEndInfinite(true);
        } else if (ReadTypedDistance(text, &v)) {
            // An unreadable radius keeps what the spiral had.
            if (startRow) {
                // The infinite flag must be lowered with the new number, because the fill looks at
                // the flag first and would hide the typed radius.
                w.setRadiusStartInfinite(false);
                w.setRadiusStart(v);
            } else {
                w.setRadiusEndInfinite(false);
                w.setRadiusEnd(v);
            }
        }
        break;
    }
    case RowLength:
        if (ReadTypedDistance(text, &v))
            w.setLength(v);
        break;
    default: break;
    }
    // Runs after unreadable input as well, which replaces the typed text with the value the spiral
    // kept.
    CalculateAndFill();
}

void CSpiralEditor::OnGridClick(int row, int col)
{
    if (row < 0 || row >= RowCount || col != 1 || !m_grid->IsCellEditable(row, 1))
        return;
    if (!m_grid->EndEditing()) {
        m_grid->SetFocusCell(row, 1);
        m_grid->EditCell(row, 1);
    }
}

void CSpiralEditor::Draw(bool withSpiral)
{
    NDCModel* model = SceneModel();
    if (!model)
        return;
    bool drawn = false;
    if (roadscene::OpenAlignment()) {
        hk::OpenSegment(QStringLiteral("selected"));
        // Emptied even when no spiral follows, which is how Draw(false) removes the earlier curve.
        hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
        if (withSpiral && m_working && !m_working->DrawnVertices(8).empty()) {
            hk::SetColorByIndex(QStringLiteral("geometry"), 1);
            m_working->DrawGeometry();
            drawn = true;
        }
        hk::CloseSegment();
        roadscene::CloseAlignment();
    }
    model->ClearWorkAreaMarkers(kMarkStart);
    model->ClearWorkAreaMarkers(kMarkEnd);
    // The ends are dereferenced just for a spiral that was really drawn, after the test for
    // vertices.
    if (drawn) {
        const bool legacy = UseLegacyBitmaps();
        model->DrawWorkAreaMarker(m_working->getStart()->getPnt(), legacy ? 3176 : 1443, kMarkStart, 0, nullptr,
                                  NOVALUE, NOVALUE, 0);
        model->DrawWorkAreaMarker(m_working->getEnd()->getPnt(), legacy ? 3177 : 1445, kMarkEnd, 0, nullptr,
                                  NOVALUE, NOVALUE, 0);
    }
    RefreshSceneView();
}

void CSpiralEditor::OnOK()
{
    // Assigning the contents keeps the alignment's own object in place, so pointers to that
    // element stay valid.
    if (m_spiral && m_working)
        *m_spiral = *m_working;
    Finish();
}

void CSpiralEditor::OnCancel() { Finish(); }

void CSpiralEditor::Finish()
{
    Draw(false);
    double change = 0.0;
    if (m_spiral && m_working && m_spiral->hasValue_DirStart() && m_working->hasValue_DirStart())
        change = m_spiral->getDirStart() - m_working->getDirStart();
    m_working.reset();
    m_lastChange = change;
    HideModeless();
    SpiralQV* spiral = m_spiral;
    // Cleared before the editor is called, so a callback that opens this dialog on another spiral
    // would not have its pointer wiped afterwards.
    m_spiral = nullptr;
    if (m_editor) {
        m_editor->ShowModeless(1);
        m_editor->OnElementChanged(spiral, change);
    }
}

void CSpiralEditor::OnPaint(CDC& dc)
{
    // Read before the base paints, so that a base paint which settles the flag cannot hide the
    // need for a layout here.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        CRect area = GetClientRect();
        LayoutControls(area);
        m_grid->MoveWindow(area.left + DlgScaleX(1), area.top + DlgScaleY(2), area.Width() - DlgScaleX(2),
                           area.Height() - DlgScaleY(4));
        m_grid->ExpandLastColumn();
        m_layoutDirty = false;
    }
}
