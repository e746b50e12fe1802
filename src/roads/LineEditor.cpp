/*
 * Edits one line element in a two-column grid whose cells write straight into the line. SetLine
 * supplies the line and keeps a copy; an edited cell then goes through ApplyRow, which changes one
 * value, lets the line derive the others and calls FillGrid to show the result. The end point can
 * also be picked on the map, which leads into ApplyRow as well. OK and Cancel meet in Close, where
 * the alignment editor learns how far the direction has turned.
 */
#include "roads/LineEditor.h"

#include <cmath>

#include "design/AlignmentQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "platform/graphics/Kit.h"
#include "roads/AlignEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "roads/RoadsHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/End.h"
#include "tools/lx/Start.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/TypedValue.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kImageList = 430;
constexpr int kPickAccepted = 2382;
constexpr COLORREF kReadOnly = RGB(230, 230, 230);

// NOVALUE marks an unset number. Infinite and NaN results are treated as unset too.
bool has(double v) { return v != NOVALUE && std::isfinite(v); }

bool readDistance(const QString& text, double* value) { return ReadTypedDistance(text, value); }
bool readDirection(const QString& text, double* value) { return ReadTypedDirection(text, value); }

void flushSelected()
{
    roadscene::FlushSelected();
    // There may be no scene model, in which case only the highlight is flushed.
    if (NDCModel* model = SceneModel())
        for (int kind : {7, 8, 9})
            model->ClearWorkAreaMarkers(kind);
}

} // namespace

CLineEditor::CLineEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == GVN_ENDLABELEDIT && nm->iColumn == 1 && !m_filling)
            ApplyRow(nm->iRow, m_grid->GetItemText(nm->iRow, 1));
        return 0;
    });
}

CLineEditor::~CLineEditor() = default;

BOOL CLineEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(m_grid.get());
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_images.Create(kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_grid->SetImageList(&m_images);
    FillGrid();
    m_layoutDirty = true;
    return FALSE;
}

// A null line is ignored and the previous one stays. The alignment is found through the line's
// parent, so the argument isn't needed.
void CLineEditor::SetLine(LineQV* line, AlignmentQV* /*alignment*/, CAlignEditor* editor)
{
    if (!line)
        return;
    m_line = line;
    m_editor = editor;
    m_saved = std::make_unique<LineQV>(*line);
    FillGrid();
}

// Null when the line has no coordinate geometry as its parent. Stations are then shown and read
// without conversion.
AlignmentQV* CLineEditor::Alignment() const
{
    const auto* g = m_line ? dynamic_cast<const CoordGeomQV*>(m_line->getParent()) : nullptr;
    return g ? g->GetParentAlignment() : nullptr;
}

QString CLineEditor::RowText(int row) const
{
    return m_grid->GetItemText(row, 1);
}

void CLineEditor::FillGrid()
{
    CGridCtrl& grid = *m_grid;
    m_filling = true;
    // Rows, labels and read-only cells are set up once. Later calls only replace the texts in
    // column 1.
    if (grid.GetRowCount() != RowCount || grid.GetColumnCount() != 2) {
        grid.DeleteAllItems();
        grid.SetColumnCount(2);
        grid.SetRowCount(RowCount);
        grid.SetFixedColumnCount(1);
        grid.SetFixedRowCount(0);
        grid.SetListMode(FALSE);
        grid.SetEditable(TRUE);
        for (int row = 0; row < RowCount; ++row) {
            // The label texts have consecutive ids in row order; the end point row gets its own
            // text after the loop.
            grid.SetItemText(row, 0, CLoadStr(TextFirstLabel + row));
            // The rows up to RowStartEast describe the start, which can't be typed here.
            if (row <= RowStartEast)
                grid.SetCellReadOnly(row, 1, TRUE, kReadOnly);
        }
        grid.SetItemText(RowEndPoint, 0, CLoadStr(22862));
        grid.SetItemImage(RowEndPoint, 0, ImageEndPoint);
    }
    // All texts are emptied first, so a value the line lacks shows as a blank cell and not as the
    // previous line's.
    m_startStation.clear();
    m_startPointName.clear();
    m_startNorth.clear();
    m_startEast.clear();
    m_direction.clear();
    m_length.clear();
    m_endNorth.clear();
    m_endEast.clear();
    m_endStation.clear();
    m_endPointName.clear();
    if (m_line) {
        AlignmentQV* a = Alignment();
        auto display = [a](double s) { return a ? a->InternalToDisplayStation(s, 0, nullptr) : s; };
        double start = NOVALUE;
        // The station computed by the alignment comes first; the one stored in the line is used
        // only when that gives none.
        if (a)
            start = a->GetElementStartStation(m_line);
        if (!has(start) && m_line->hasValue_StaStart())
            start = m_line->getStaStart();
        const Start* s = m_line->getStart();
        const End* e = m_line->getEnd();
        if (has(start))
            m_startStation = roadtext::Station(display(start));
        if (s->hasValue_PntRef())
            m_startPointName = s->getPntRef();
        if (s->hasPosition()) {
            m_startNorth = roadtext::Length(s->getNorthing());
            m_startEast = roadtext::Length(s->getEasting());
        }
        if (m_line->hasValue_Dir())
            m_direction = roadtext::Direction(m_line->getDir());
        if (m_line->hasValue_Length())
            m_length = roadtext::Length(m_line->getLength());
        if (e->hasPosition()) {
            m_endNorth = roadtext::Length(e->getNorthing());
            m_endEast = roadtext::Length(e->getEasting());
        }
        if (has(start) && m_line->hasValue_Length())
            m_endStation = roadtext::Station(display(start + m_line->getLength()));
        if (e->hasValue_PntRef())
            m_endPointName = e->getPntRef();
    }
    for (int row = 0; row < RowCount; ++row)
        grid.SetItemText(row, 1, *ShownText(row));
    grid.Refresh();
    m_filling = false;
}

const QString* CLineEditor::ShownText(int row) const
{
    // The row number is the index, so this order must match the row constants. ApplyRow compares
    // typed text with these same strings.
    const QString* values[RowCount] = {&m_startStation, &m_startPointName, &m_startNorth, &m_startEast, &m_direction,
                                       &m_length,       &m_endNorth,       &m_endEast,    &m_endStation, &m_endPointName};
    return row >= 0 && row < RowCount ? values[row] : nullptr;
}

// Refused input changes nothing in the line, and the FillGrid at the end puts the old text back
// into the cell.
void CLineEditor::ApplyRow(int row, const QString& text)
{
    if (!m_line)
        return;
    // A cell left as it was shown changes nothing: the text is rounded to
    // the display's decimals, the line is not. A point name is exact and is
    // taken again.
    const QString* shown = ShownText(row);
    if (row != RowEndPoint && shown && text.trimmed() == shown->trimmed())
        return;
    End* end = m_line->getEnd();
    double v = 0.0;
    switch (row) {
    case RowDirection:
        if (readDirection(text, &v)) {
            m_line->setDir(v);
            // Start, direction and length fix the end, so it is computed again after either of the
            // last two changes.
            m_line->RecalcEndPoint();
        }
        break;
    case RowLength:
        if (readDistance(text, &v)) {
            m_line->setLength(v);
            m_line->RecalcEndPoint();
        }
        break;
    case RowEndNorth:
    case RowEndEast:
        // An empty or unreadable coordinate leaves the line as it is.
        if (readDistance(text, &v)) {
            // A typed coordinate ends the line there, not at a named point.
            end->resetValue_PntRef();
            // Only one coordinate moves: an end at north 100, east 200 with 150 typed as north
            // becomes 150, 200. Length and direction then follow from the two ends, the reverse of
            // the cases above.
            if (row == RowEndNorth)
                end->setNorthing(v);
            else
                end->setEasting(v);
            m_line->UpdateLengthAndDir();
        }
        break;
    case RowEndStation: {
        // This reading rejects text that is no number. Its value is used as it stands only when
        // there is no alignment to interpret the station.
        if (!readDistance(text, &v))
            break;
        double internal = v;
        if (AlignmentQV* a = Alignment()) {
            QString error;
            if (!a->ParseStation(text, &internal, &error)) {
                // The line stays as it was: the typed value is no station here.
                CPrompt prompt(QStringLiteral("End Station Error"), this);
                prompt.ShowMessage(error, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
                break;
            }
        }
        double start = NOVALUE;
        if (AlignmentQV* a = Alignment())
            start = a->GetElementStartStation(m_line);
        if (!has(start))
            start = m_line->hasValue_StaStart() ? m_line->getStaStart() : 0.0;
        // Both stations must be internal here: an end of 1250 with a start of 1000 gives a length
        // of 250. The direction is kept and the end moves along it.
        m_line->setLength(internal - start);
        m_line->RecalcEndPoint();
        break;
    }
    case RowEndPoint: {
        const QString name = text.trimmed();
        if (name.isEmpty()) {
            // Only the name is dropped; the end keeps its coordinates, and the line its length and
            // direction.
            end->resetValue_PntRef();
            break;
        }
        const auto* doc = dynamic_cast<const LXDocQV*>(m_line->GetLXDocParent());
        // An unknown name is not stored, so the previous end point comes back into view.
        if (doc && doc->FindPoint(name)) {
            end->setPntRef(name);
            m_line->UpdateLengthAndDir();
        }
        break;
    }
    default: break;
    }
    FillGrid();
}

void CLineEditor::OnGridClick(int row, int col)
{
    if (row < 0 || row >= RowCount)
        return;
    // A single click opens the editable cells at once. The rows before RowDirection don't react.
    if (col == 1 && row >= RowDirection) {
        m_grid->SetFocusCell(row, 1);
        m_grid->EditCell(row, 1);
        return;
    }
    // The label of the end point row works as a button that starts picking on the map.
    if (col == 0 && row == RowEndPoint) {
        roadsHost().EnterSelectPoint(1, CLoadStr(TextPickPrompt),
                                     [this](int code, const Pnt* point) { return OnPointPicked(code, point); });
        HideModeless();
    }
}

int CLineEditor::OnPointPicked(int code, const Pnt* point)
{
    // The name is copied before the picking mode ends, so the point is not read after that.
    const QString picked = point ? point->GetIdTxt() : QString();
    roadsHost().EnterSelectPoint(0, QString(), nullptr);
    if (code == kPickAccepted && point)
        ApplyRow(RowEndPoint, picked);
    ShowModeless(1);
    return 0;
}

void CLineEditor::OnOK()
{
    // The edits are already in the line, so accepting it means no more than closing.
    Close();
}

void CLineEditor::OnCancel()
{
    if (m_line && m_saved)
        *m_line = *m_saved;
    Close();
}

void CLineEditor::Close()
{
    double change = 0.0;
    // Computed while the copy still exists. A saved direction of 1.2 and a present one of 1.5 give
    // 0.3; if either is unset, the change is reported as 0.
    if (m_saved && m_line && m_line->hasValue_Dir() && m_saved->hasValue_Dir())
        change = m_line->getDir() - m_saved->getDir();
    m_saved.reset();
    m_lastChange = change;
    flushSelected();
    RefreshSceneView();
    HideModeless();
    LineQV* line = m_line;
    // Cleared before the editor is called, so the dialog holds no pointer to an element that may
    // not outlive the callback.
    m_line = nullptr;
    if (m_editor) {
        m_editor->ShowModeless(1);
        // Called after Cancel too, then with a change of 0.
        m_editor->OnElementChanged(line, change);
    }
}

void CLineEditor::OnPaint(CDC& dc)
{
    // Read before the base class paints, as its painting could alter the answer.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        CRect area = GetClientRect();
        LayoutControls(area);
        m_grid->MoveWindow(area.left + 1, area.top + 2, area.Width() - 2, area.Height() - 4);
        m_grid->SetColumnWidth(0, DlgScaleX(100));
        m_grid->ExpandLastColumn();
        m_layoutDirty = false;
    }
}
