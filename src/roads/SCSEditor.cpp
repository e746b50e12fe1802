/*
 * Edits an entry spiral, a curve and an exit spiral on working copies, solving them as a chain
 * after each edit. SetSCS makes the copies and resets most of their values; an edit changes the
 * copies and calls FillGrid, which solves, previews and shows the results. OK assigns the copies
 * to the originals, Cancel drops them, and both end in Close, which clears the preview and returns
 * to the owner. A non-null m_workCurve marks that a group is loaded, and the methods test it
 * before they touch the copies.
 */
#include "roads/SCSEditor.h"

#include <cmath>

#include "design/AlignmentQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "roads/AlignEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "tools/DblTol.h"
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

// NOVALUE marks an unset number; such values, and ones that are not finite, give an empty cell
// instead of a formatted number.
bool has(double v) { return v != NOVALUE && std::isfinite(v); }

QString length(double v) { return has(v) ? roadtext::Length(v) : QString(); }

// A missing length or station counts as 0, so the sums that chain the elements need no tests of
// their own.
double lengthOf(const CoordGeomType& e) { return e.hasValue_Length() ? e.getLength() : 0.0; }
double stationOf(const CoordGeomType& e) { return e.hasValue_StaStart() ? e.getStaStart() : 0.0; }

} // namespace

CSCSEditor::CSCSEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    RouteValueGrid(
        *this, *m_grid, &m_filling, [this](int row, int col) { OnGridClick(row, col); },
        [this](int row, const QString& text) { OnGridEndEdit(row, text); });
}

CSCSEditor::~CSCSEditor() = default;

BOOL CSCSEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(m_grid.get());
    CXGDialog::OnInitDialog();
    m_layoutDirty = true;
    return FALSE;
}

void CSCSEditor::SetSCS(SpiralQV* spiralIn, CurveQV* curve, SpiralQV* spiralOut, AlignmentQV* /*alignment*/,
                        CAlignEditor* owner)
{
    // All three elements are needed; if one is null, the group loaded before stays as it was.
    if (!curve || !spiralIn || !spiralOut)
        return;
    m_spiralIn = spiralIn;
    m_curve = curve;
    m_spiralOut = spiralOut;
    m_owner = owner;
    m_workSpiralIn = std::make_unique<SpiralQV>(*spiralIn);
    m_workCurve = std::make_unique<CurveQV>(*curve);
    m_workSpiralOut = std::make_unique<SpiralQV>(*spiralOut);

    // The same start every time, whatever the elements held.
    SpiralQV& in = *m_workSpiralIn;
    in.setRot(0);
    // The entry spiral runs from a straight line, where the radius is infinite, into the arc's
    // radius; the exit spiral is set the other way round below. The zero radii hold the place
    // until one is typed.
    in.setRadiusStartInfinite(true);
    in.setRadiusEndInfinite(false);
    in.setRadiusEnd(0.0);
    in.givenMask = kSpiralMask;
    CurveQV& arc = *m_workCurve;
    arc.setRot(0);
    arc.setRadius(0.0);
    arc.setLength(0.0);
    arc.givenMask = kCurveMask;
    SpiralQV& out = *m_workSpiralOut;
    out.setRot(0);
    out.setRadiusStartInfinite(false);
    out.setRadiusStart(0.0);
    out.setRadiusEndInfinite(true);
    out.givenMask = kSpiralMask;
    FillGrid(false);
}

void CSCSEditor::SetCellReadOnly(int row, int col, bool readOnly)
{
    SetValueCellReadOnly(*m_grid, row, col, readOnly);
}

void CSCSEditor::FillGrid(bool valuesOnly)
{
    if (!m_workCurve)
        return;
    CGridCtrl& grid = *m_grid;
    // Raised before the first cell is written and lowered after the last. A return added in
    // between would leave it raised.
    m_filling = true;
    if (!valuesOnly) {
        BuildValueGrid(grid, RowCount, DlgScaleX(150));
        m_layoutDirty = true;
        SetLayoutNeeded(true);
        // The label strings are found by adding the row number, so their ids must follow each
        // other in row order.
        for (int row = 0; row < RowCount; ++row)
            grid.SetItemText(row, 0, CLoadStr(TextFirstLabel + row));
    }

    // Entry spiral, curve, exit spiral: each one solved only when the one
    // before it was, so a failure leaves the later ones as they were.
    SpiralQV& in = *m_workSpiralIn;
    CurveQV& arc = *m_workCurve;
    SpiralQV& out = *m_workSpiralOut;
    // Both spiral solves write to this status; the curve solve reports through its result alone.
    int status = 1;
    int result = in.CalcSpiral(&status);
    if (result == 1) {
        // Each element starts at the station, point and direction where the one before it ends, so
        // the line has no gap or kink. A spiral of 50 from station 1000 starts the arc at 1050,
        // and an arc of 120 then starts the exit spiral at 1170.
        arc.setStaStart(stationOf(in) + lengthOf(in));
        const Pnt end = in.getEnd()->getPnt();
        arc.UpdateStart(&end, in.getDirEnd(), 1);
        result = arc.CalcCurv();
        if (result == 1) {
            out.setStaStart(stationOf(arc) + lengthOf(arc));
            const Pnt arcEnd = arc.getEnd()->getPnt();
            out.UpdateStart(&arcEnd, arc.getDirEnd(), 1);
            result = out.CalcSpiral(&status);
        }
    }
    // The notice needs a result of 0 with the status still 1. Each other outcome draws the
    // elements as they now stand, so the preview must cope with a partly solved group.
    if (result != 0 || status != 1) {
        DrawPreview(false);
    } else {
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowNotice(CLoadStr(TextUnsolved), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    }

    SetValueChoice(grid, RowRotation, {CLoadStr(TextRight), CLoadStr(TextLeft)},
                   CLoadStr(in.getRotCode() == 2 ? TextLeft : TextRight));
    // Display stations, through the station equations as in every editor.
    const auto* g = dynamic_cast<const CoordGeomQV*>(m_spiralIn ? m_spiralIn->getParent() : nullptr);
    AlignmentQV* a = g ? g->GetParentAlignment() : nullptr;
    // An element stores its start station, so the end is the start plus the length: 1170 and 50
    // give 1220. Without a parent alignment there are no equations to apply, and the internal
    // station is shown.
    auto station = [a](const CoordGeomType& e, bool atEnd) {
        if (!e.hasValue_StaStart())
            return QString();
        const double s = e.getStaStart() + (atEnd ? lengthOf(e) : 0.0);
        return roadtext::Station(a ? a->InternalToDisplayStation(s, 0, nullptr) : s);
    };
    auto coord = [](const PointType* p, bool north) {
        return p && p->hasPosition() ? length(north ? p->getNorthing() : p->getEasting()) : QString();
    };
    auto dir = [](bool given, double v) { return given && has(v) ? roadtext::Angle(v) : QString(); };
    // Indexed by row number, so the order here has to match the Row constants. The first entry is
    // a filler for the rotation row, which SetValueChoice has filled already.
    const QString values[RowCount] = {
        QString(),
        length(lengthOf(in)),
        length(lengthOf(out)),
        arc.hasValue_Radius() ? length(arc.getRadius()) : QString(),
        length(lengthOf(arc)),
        station(in, false),
        coord(in.getStart(), true),
        coord(in.getStart(), false),
        dir(in.hasValue_DirStart(), in.getDirStart()),
        station(arc, false),
        coord(arc.getStart(), true),
        coord(arc.getStart(), false),
        station(out, false),
        coord(out.getStart(), true),
        coord(out.getStart(), false),
        station(out, true),
        coord(out.getEnd(), true),
        coord(out.getEnd(), false),
        dir(out.hasValue_DirEnd(), out.getDirEnd()),
    };
    for (int row = RowSpiralInLength; row < RowCount; ++row)
        grid.SetItemText(row, 1, values[row]);
    // From this row down the cells show calculated results; the rotation, lengths and radius above
    // them are the input.
    for (int row = RowInStation; row < RowCount; ++row)
        SetCellReadOnly(row, 1, true);
    grid.Refresh();
    m_filling = false;
}

void CSCSEditor::OnGridEndEdit(int row, const QString& text)
{
    if (!m_workCurve)
        return;
    SpiralQV& in = *m_workSpiralIn;
    CurveQV& arc = *m_workCurve;
    SpiralQV& out = *m_workSpiralOut;
    // The row test below comes before the call, so the rotation word is not handed to the distance
    // reader.
    double v = 0.0;
    // An unreadable value keeps what the element had.
    const bool read = row >= RowSpiralInLength && row <= RowCurveLength && ReadTypedDistance(text, &v);
    switch (row) {
    case RowRotation: {
        // Any text other than the word for right counts as left. All three elements get the same
        // rotation, as the spirals must bend the same way as the arc.
        const int rot = text.toLower() == CLoadStr(TextRightLower) ? 0 : 1;
        in.setRot(rot);
        arc.setRot(rot);
        out.setRot(rot);
        break;
    }
    case RowSpiralInLength:
        if (read)
            in.setLength(v);
        break;
    case RowSpiralOutLength:
        if (read)
            out.setLength(v);
        break;
    case RowRadius:
        if (read) {
            // One typed radius serves three places: 300 becomes the end of the entry spiral, the
            // arc itself and the start of the exit spiral, so the curvature does not jump where
            // they meet.
            in.setRadiusEnd(v);
            arc.setRadius(v);
            out.setRadiusStart(v);
        }
        break;
    case RowCurveLength:
        if (read)
            arc.setLength(v);
        break;
    default: break;
    }
    // Runs after an unreadable entry too, so the cell shows the element's own value again in place
    // of the typed text.
    FillGrid(true);
}

void CSCSEditor::OnGridClick(int row, int col)
{
    if (row < 0 || row >= RowCount || col != 1 || !m_grid->IsCellEditable(row, 1))
        return;
    // If EndEditing answers that it ended an edit, the click is used up by that; otherwise the
    // clicked cell opens for editing.
    if (!m_grid->EndEditing()) {
        m_grid->SetFocusCell(row, 1);
        m_grid->EditCell(row, 1);
    }
}

void CSCSEditor::DrawPreview(bool clearOnly)
{
    NDCModel* model = SceneModel();
    if (!model)
        return;
    bool curveDrawn = false;
    if (roadscene::OpenAlignment()) {
        hk::OpenSegment(QStringLiteral("selected"));
        // "." is the segment just opened. It is emptied in both modes, so an old preview does not
        // show through the new one.
        hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
        if (!clearOnly && m_workCurve) {
            m_workSpiralIn->DrawGeometry();
            Pnt middle;
            // The middle point itself is not used; the answer decides whether the markers below
            // are drawn.
            curveDrawn = m_workCurve->DrawnMiddle(middle);
            m_workCurve->DrawGeometry();
            m_workSpiralOut->DrawGeometry();
        }
        // This closes "selected"; CloseAlignment then closes the three segments that OpenAlignment
        // opened.
        hk::CloseSegment();
        roadscene::CloseAlignment();
    }
    // These are the four marker kinds drawn below: 7 for the start of the group, 8 for its end, 9
    // and 10 for the ends of the curve. They are cleared even when nothing is drawn again.
    for (int kind : {7, 8, 9, 10})
        model->ClearWorkAreaMarkers(kind);
    if (curveDrawn) {
        const bool legacy = UseLegacyBitmaps();
        const int curveMark = legacy ? 3175 : 521;
        model->DrawWorkAreaMarker(m_workSpiralIn->getStart()->getPnt(), legacy ? 3176 : 1443, 7, 0, nullptr, NOVALUE,
                                  NOVALUE, 0);
        model->DrawWorkAreaMarker(m_workCurve->getStart()->getPnt(), curveMark, 9, 0, nullptr, NOVALUE, NOVALUE, 0);
        model->DrawWorkAreaMarker(m_workCurve->getEnd()->getPnt(), curveMark, 10, 0, nullptr, NOVALUE, NOVALUE, 0);
        // The exit spiral is solved last and may have no end position although the curve could be
        // drawn.
        if (m_workSpiralOut->getEnd()->hasPosition())
            model->DrawWorkAreaMarker(m_workSpiralOut->getEnd()->getPnt(), legacy ? 3177 : 1445, 8, 0, nullptr,
                                      NOVALUE, NOVALUE, 0);
    }
    RefreshSceneView();
}

void CSCSEditor::OnOK()
{
    // The values are assigned into the existing elements, so pointers held elsewhere to these
    // objects stay valid.
    if (m_workCurve) {
        *m_curve = *m_workCurve;
        *m_spiralIn = *m_workSpiralIn;
        *m_spiralOut = *m_workSpiralOut;
    }
    Close();
}

void CSCSEditor::OnCancel() { Close(); }

void CSCSEditor::Close()
{
    DrawPreview(true);
    // Dropped before the window hides, so a late end of an edit finds no group and returns. The
    // entry spiral's copy is kept a little longer for the comparison below.
    m_workCurve.reset();
    double change = 0.0;
    int changed = 0;
    if (m_workSpiralIn && m_spiralIn) {
        const double a = m_spiralIn->hasValue_DirStart() ? m_spiralIn->getDirStart() : 0.0;
        const double b = m_workSpiralIn->hasValue_DirStart() ? m_workSpiralIn->getDirStart() : 0.0;
        change = a - b;
        changed = DblEqualTol(change, 0.0, 1e-6) ? 0 : 1;
    }
    m_workSpiralIn.reset();
    m_workSpiralOut.reset();
    m_lastChange = change;
    HideModeless();
    // The members are cleared before the owner is called, so a new group that the owner loads in
    // response is not wiped afterwards. The local pointer still tells it which element was edited.
    SpiralQV* in = m_spiralIn;
    m_spiralIn = m_spiralOut = nullptr;
    m_curve = nullptr;
    if (m_owner) {
        m_owner->ShowModeless(1);
        m_owner->OnElementChanged(in, change, changed);
    }
}

void CSCSEditor::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the request is still seen here if that call clears it.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        CRect area = GetClientRect();
        LayoutControls(area);
        // The width loses twice the left margin and the height twice the top one, which leaves
        // equal margins on opposite sides.
        m_grid->MoveWindow(area.left + DlgScaleX(1), area.top + DlgScaleY(2), area.Width() - DlgScaleX(2),
                           area.Height() - DlgScaleY(4));
        m_grid->ExpandLastColumn();
        m_layoutDirty = false;
    }
}
