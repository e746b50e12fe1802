/*
 * Solves a curve from the values its solve mode takes as given and shows it in a value grid with a
 * preview in the scene. SetCurve copies the target into a working curve; typed values, picked
 * points and mode changes alter only that copy, and each then runs FillGrid, which solves, draws
 * and refills the cells. With an owner, OK writes the copy back and closes; without one, OK and
 * the centre button send points to the host's store screen and the dialog stays up. After Close
 * the copy is gone and edits do nothing until the next SetCurve.
 */
#include "cogo/CurveEditor.h"

#include <cmath>

#include "cogo/CogoHost.h"
#include "design/AlignmentQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "platform/graphics/Kit.h"
#include "tools/DblTol.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/Center.h"
#include "tools/lx/End.h"
#include "tools/lx/PI.h"
#include "tools/lx/Start.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/ValueGrid.h"
#include "ui/units/TypedValue.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kImageList = 430;
constexpr int kImageListLegacy = 3173;
constexpr int kPickAccepted = 2382;
// DrawPreview clears and redraws its markers and lines by these numbers, so something drawn under
// a different one would outlive the preview.
constexpr int kMarkStart = 7;
constexpr int kMarkEnd = 8;
constexpr int kConstructionGroup = 98;

CCurveEditor* g_current = nullptr;

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

// A value counts only when it is neither the NOVALUE marker nor infinite or NaN, so an unsolved
// quantity shows as an empty cell instead of a number.
bool has(double v) { return v != NOVALUE && std::isfinite(v); }

QString length(double v)
{
    if (!has(v))
        return QString();
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString station(double v)
{
    if (!has(v))
        return QString();
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 1, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString angle(double v, int direction)
{
    if (!has(v))
        return QString();
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(v, direction, 0, 0, -1) : QString::number(v, 'f', 6);
}

bool readValue(const QString& text, bool direction, double* value)
{
    return direction ? ReadTypedDirection(text, value) : ReadTypedDistance(text, value);
}

// Null for a curve with no CoordGeomQV parent, in which case stations are shown as they are
// stored.
AlignmentQV* alignmentOf(const CurveQV* c)
{
    const auto* g = c ? dynamic_cast<const CoordGeomQV*>(c->getParent()) : nullptr;
    return g ? g->GetParentAlignment() : nullptr;
}

bool bit(quint32 mask, quint32 b) { return (mask & b) != 0; }

bool entered(bool given, double v) { return given && has(v) && v != 0.0; }

// Checks only the quantities whose bit is in the mask; the others may be empty. With radius and
// length given, radius 100 and length 0 answer false, length 50 answers true, and a delta of 0
// plays no part. Rotation has no entry, as its 0 is a valid choice.
bool GivenValuesEntered(const CurveQV& w)
{
    const quint32 m = w.givenMask;
    const bool radius = w.hasValue_Radius() && w.getRadius() != 0.0;
    if (bit(m, CurveGivenRadius) && !radius)
        return false;
    const struct
    {
        quint32 bit;
        bool entered;
    } values[] = {
        {CurveGivenLength, entered(w.hasValue_Length(), w.hasValue_Length() ? w.getLength() : 0.0)},
        {CurveGivenChord, entered(w.hasValue_Chord(), w.hasValue_Chord() ? w.getChord() : 0.0)},
        {CurveGivenDelta, entered(w.hasValue_Delta(), w.hasValue_Delta() ? w.getDelta() : 0.0)},
        {CurveGivenDegree1, entered(true, w.degree1)},
        {CurveGivenDegree2, entered(true, w.degree2)},
        {CurveGivenCentre, w.getCenter()->hasPosition()},
        {CurveGivenEnd, w.getEnd()->hasPosition()},
    };
    for (const auto& v : values)
        if (bit(m, v.bit) && !v.entered)
            return false;
    return true;
}

} // namespace

CCurveEditor::CCurveEditor(CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    g_current = this;
    RouteValueGrid(
        *this, *m_grid, &m_filling, [this](int row, int col) { OnGridClick(row, col); },
        [this](int row, const QString& text) { OnGridEndEdit(row, text); });
}

LRESULT CCurveEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdCombo) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSolveModeChange();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

CCurveEditor::~CCurveEditor()
{
    // A newer editor may have taken the pointer since; destroying an older one must not clear it.
    if (g_current == this)
        g_current = nullptr;
}

CCurveEditor* CCurveEditor::Current() { return g_current; }

BOOL CCurveEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetMainGrid(m_grid.get());
    SetHelpPage(QStringLiteral("curve_calculator.htm"));
    CXGDialog::OnInitDialog();
    // The box with room for its list below it.
    m_combo.Create(this, CRect(0, 0, DlgScaleX(200), DlgScaleY(160)), IdCombo);
    // Each entry carries its given-mask as data, so the selected entry alone tells the solver what
    // to take as given, and FillGrid can find the entry again from the mask.
    for (int i = 0; i < ModeCount; ++i)
        m_combo.AddItem(CLoadStr(TextFirstMode + i), int(kModeMasks[i]));
    m_images.Create(UseLegacyBitmaps() ? kImageListLegacy : kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_layoutDirty = true;
    return FALSE;
}

// Starts an edit session. Both pointers are kept as they are, so curve and owner have to live
// until Close has run. A null curve gives a fresh one held here as the target, replacing that of
// an earlier call.
void CCurveEditor::SetCurve(CurveQV* curve, CCurveEditorOwner* owner)
{
    if (!curve) {
        m_ownCurve = std::make_unique<CurveQV>();
        m_ownCurve->Init();
        m_target = m_ownCurve.get();
    } else {
        m_target = curve;
    }
    m_owner = owner;
    m_startName.clear();
    m_endName.clear();
    m_centreName.clear();
    m_working = std::make_unique<CurveQV>(*m_target);
    if (m_owner) {
        SetTitle(CLoadStr(TextOwnerTitle));
        SetButtonLayout(1);
        SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetRightButton(GetDefaultRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    } else {
        SetTitle(CLoadStr(TextStandaloneTitle));
        SetButtonLayout(3);
        SetLeftButton(CLoadStr(TextStoreEnd), 0, 0);
        SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
        SetMiddleButton(CLoadStr(TextStoreCentre), 0, 0);
    }
    RefreshButtons();
    FillGrid(false);
}

void CCurveEditor::Notice(const QString& text)
{
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(text, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
}

// Solves the working curve and writes its state to the screen. False first rebuilds rows, labels
// and icons, as a new curve needs; true reuses the rows and is what the edits call.
void CCurveEditor::FillGrid(bool valuesOnly)
{
    if (!m_working)
        return;
    CGridCtrl& grid = *m_grid;
    CurveQV& w = *m_working;
    AlignmentQV* alignment = alignmentOf(&w);
    // Raised until the end of the fill; a return added between here and the reset would leave it
    // set.
    m_filling = true;
    if (!valuesOnly) {
        BuildValueGrid(grid, RowCount, DlgScaleX(150));
        m_layoutDirty = true;
        SetLayoutNeeded(true);
        grid.SetImageList(&m_images);
        // Labels: rows 0 to 7 from 20873, the tangent and the points after
        // a gap of two texts.
        for (int row = 0; row < RowCount; ++row)
            grid.SetItemText(row, 0, CLoadStr(row <= RowDegree2 ? 20873 + row : 20875 + row));
        for (int row : {RowCentreName, RowStartName, RowEndName})
            grid.SetItemImage(row, 0, ImagePick);
    }

    // Nothing to solve yet while a value the mode takes as given is still
    // 0 or missing (a new curve's radius of 0 first of all): no solver
    // call and no notice. In the modes that derive the radius this stands
    // for the radius rule, which would leave them unsolvable from a new curve.
    if (!GivenValuesEntered(w)) {
        DrawPreview(false);
    } else if (w.CalcCurv()) {
        DrawPreview(false);
    } else {
        // The preview is not redrawn on this path, so the last drawn curve stays in the scene
        // while the cells below are still refilled.
        Notice(CLoadStr(TextUnsolved));
    }

    const int mode = FindEntryByData(m_combo, int(w.givenMask), 1);
    if (mode != CB_ERR)
        m_combo.SetCurSel(mode);

    SetValueChoice(grid, RowRotation, {CLoadStr(TextClockwise), CLoadStr(TextCounterClockwise)},
                   CLoadStr(w.getRotCode() == 2 ? TextCounterClockwise : TextClockwise));

    // Stations are added in internal terms and converted afterwards, so the alignment's own
    // station numbering applies to the finished sum. Without an alignment, start 1000, length 250
    // and tangent 130 show 1250 for the end and 1130 for the PI.
    auto display = [alignment](double s) {
        return alignment && has(s) ? alignment->InternalToDisplayStation(s, 0, nullptr) : s;
    };
    const double staStart = w.hasValue_StaStart() ? w.getStaStart() : NOVALUE;
    const double len = w.hasValue_Length() ? w.getLength() : NOVALUE;
    const double tangent = w.hasValue_Tangent() ? w.getTangent() : NOVALUE;
    auto coord = [](const PointType* p, bool north) {
        if (!p || !p->hasPosition())
            return QString();
        return length(north ? p->getNorthing() : p->getEasting());
    };
    auto value = [&](int row) -> QString {
        switch (row) {
        case RowLength: return length(len);
        case RowRadius: return w.hasValue_Radius() ? length(w.getRadius()) : QString();
        case RowChord: return w.hasValue_Chord() ? length(w.getChord()) : QString();
        case RowChordDir: return angle(w.chordDir, 1);
        case RowDelta: return w.hasValue_Delta() ? angle(w.getDelta(), 0) : QString();
        case RowDegree1: return angle(w.degree1, 0);
        case RowDegree2: return angle(w.degree2, 0);
        case RowTangent: return length(tangent);
        case RowCentreName: return m_centreName;
        case RowCentreNorth: return coord(w.getCenter(), true);
        case RowCentreEast: return coord(w.getCenter(), false);
        case RowStartName: return m_startName;
        case RowStartStation: return station(display(staStart));
        case RowStartNorth: return coord(w.getStart(), true);
        case RowStartEast: return coord(w.getStart(), false);
        case RowDirStart: return w.hasValue_DirStart() ? angle(w.getDirStart(), 1) : QString();
        case RowEndName: return m_endName;
        case RowEndStation: return has(staStart) && has(len) ? station(display(staStart + len)) : QString();
        case RowEndNorth: return coord(w.getEnd(), true);
        case RowEndEast: return coord(w.getEnd(), false);
        case RowDirEnd: return w.hasValue_DirEnd() ? angle(w.getDirEnd(), 1) : QString();
        case RowPIStation: return has(staStart) && has(tangent) ? station(display(staStart + tangent)) : QString();
        case RowPINorth: return coord(w.getPI(), true);
        case RowPIEast: return coord(w.getPI(), false);
        default: return QString();
        }
    };
    const quint32 m = w.givenMask;
    // What can be typed follows the mask, apart from two rules: the start point is open only
    // without an owner, and the start direction is open in every mode. Rows not named here, such
    // as the tangent and the PI, stay locked.
    auto editable = [&](int row) {
        switch (row) {
        case RowRotation: return bit(m, CurveGivenRot);
        case RowLength: return bit(m, CurveGivenLength);
        case RowRadius: return bit(m, CurveGivenRadius);
        case RowChord: return bit(m, CurveGivenChord);
        case RowChordDir: return bit(m, CurveGivenChordDir);
        case RowDelta: return bit(m, CurveGivenDelta);
        case RowDegree1: return bit(m, CurveGivenDegree1);
        case RowDegree2: return bit(m, CurveGivenDegree2);
        case RowCentreName:
        case RowCentreNorth:
        case RowCentreEast: return bit(m, CurveGivenCentre);
        case RowStartName:
        case RowStartNorth:
        case RowStartEast: return m_owner == nullptr;
        case RowDirStart: return true;
        case RowEndName:
        case RowEndNorth:
        case RowEndEast: return bit(m, CurveGivenEnd);
        default: return false;
        }
    };
    const bool hasPI = w.getPI() && w.getPI()->hasPosition();
    for (int row = RowRotation; row < RowCount; ++row) {
        // Without a PI its rows keep what they showed.
        if (row != RowRotation && (hasPI || row < RowPIStation))
            grid.SetItemText(row, 1, value(row));
        SetValueCellReadOnly(grid, row, 1, !editable(row));
    }
    grid.Refresh();
    m_filling = false;
}

void CCurveEditor::OnSolveModeChange()
{
    if (!m_working)
        return;
    // The data is the mask stored by OnInitDialog; CB_ERR means no entry is selected and must not
    // be cast to a mask, where -1 would set every bit.
    const int data = m_combo.GetSelData();
    if (data == CB_ERR)
        return;
    m_working->givenMask = quint32(data);
    FillGrid(true);
}

// Takes one finished cell edit into the working curve and then solves again. Text that cannot be
// read as a number leaves the curve alone, and the closing FillGrid puts the old value back in the
// cell.
void CCurveEditor::OnGridEndEdit(int row, const QString& text)
{
    if (!m_working)
        return;
    CurveQV& w = *m_working;
    double v = 0.0;
    auto setPoint = [&](PointType* p, QString* name, bool north) {
        if (!readValue(text, false, &v))
            return;
        if (north)
            p->setNorthing(v);
        else
            p->setEasting(v);
        // Typed coordinates are no longer the job point's.
        name->clear();
    };
    // A blank id drops the name and keeps the coordinates. An unknown id does the same with a
    // notice. Only a found point moves the curve's point, Y going to the northing and X to the
    // easting.
    auto takePoint = [&](PointType* p, QString* name) {
        const QString id = text.trimmed();
        if (id.isEmpty()) {
            name->clear();
            return;
        }
        Pnt found;
        CQVBaseApp* app = QVGetBaseApp();
        if (app && app->FindPointById(id, found) == 0) {
            *name = id;
            p->setNorthing(found.Y);
            p->setEasting(found.X);
            return;
        }
        name->clear();
        Notice(CLoadStr(TextUnknownBefore) + id + CLoadStr(TextUnknownAfter));
    };
    switch (row) {
    // Anything but the clockwise text, compared in lower case, gives 1.
    case RowRotation: w.setRot(text.toLower() == CLoadStr(TextClockwiseLower) ? 0 : 1); break;
    case RowLength:
        if (readValue(text, false, &v))
            w.setLength(v);
        break;
    case RowRadius:
        if (readValue(text, false, &v))
            w.setRadius(v);
        break;
    case RowChord:
        if (readValue(text, false, &v))
            w.setChord(v);
        break;
    case RowDelta:
        if (readValue(text, true, &v))
            w.setDelta(v);
        break;
    case RowDegree1:
        if (readValue(text, true, &v))
            w.degree1 = v;
        break;
    case RowDegree2:
        if (readValue(text, true, &v))
            w.degree2 = v;
        break;
    case RowDirStart:
        if (readValue(text, true, &v))
            w.setDirStart(v);
        break;
    case RowCentreNorth: setPoint(w.getCenter(), &m_centreName, true); break;
    case RowCentreEast: setPoint(w.getCenter(), &m_centreName, false); break;
    case RowStartNorth: setPoint(w.getStart(), &m_startName, true); break;
    case RowStartEast: setPoint(w.getStart(), &m_startName, false); break;
    case RowEndNorth: setPoint(w.getEnd(), &m_endName, true); break;
    case RowEndEast: setPoint(w.getEnd(), &m_endName, false); break;
    case RowCentreName: takePoint(w.getCenter(), &m_centreName); break;
    case RowStartName: takePoint(w.getStart(), &m_startName); break;
    case RowEndName: takePoint(w.getEnd(), &m_endName); break;
    default: break;
    }
    FillGrid(true);
}

// In the value column a click opens the cell, unless EndEditing answers true, when it does nothing
// more. In the label column only the centre, start and end name rows react, and only while the row
// can be edited.
void CCurveEditor::OnGridClick(int row, int col)
{
    if (row < 0 || row >= RowCount || !m_working)
        return;
    if (col == 1) {
        if (!m_grid->EndEditing()) {
            m_grid->SetFocusCell(row, 1);
            m_grid->EditCell(row, 1);
        }
        return;
    }
    if (col != 0 || !IsRowEditable(row))
        return;
    int prompt = 0;
    switch (row) {
    case RowCentreName: prompt = TextPickCentre; break;
    case RowStartName: prompt = TextPickStart; break;
    case RowEndName: prompt = TextPickEnd; break;
    default: return;
    }
    // OnPointPicked learns from this which point the pick is for, so it has to be set before the
    // pick starts.
    m_pickRow = row;
    // The callback holds this editor, which therefore has to outlive the pick; it is only hidden
    // meanwhile.
    cogoHost().EnterSelectPoint(1, CLoadStr(prompt),
                                [this](int code, const Pnt* point) { return OnPointPicked(code, point); });
    HideModeless();
}

int CCurveEditor::OnPointPicked(int code, const Pnt* point)
{
    // Copied before the pick is switched off, so that the values do not depend on the caller's
    // object lasting through that call.
    const Pnt picked = point ? *point : Pnt();
    cogoHost().EnterSelectPoint(0, QString(), nullptr);
    if (code == kPickAccepted && point && m_working) {
        PointType* target = nullptr;
        QString* name = nullptr;
        switch (m_pickRow) {
        case RowCentreName: target = m_working->getCenter(), name = &m_centreName; break;
        case RowStartName: target = m_working->getStart(), name = &m_startName; break;
        case RowEndName: target = m_working->getEnd(), name = &m_endName; break;
        default: break;
        }
        if (target) {
            *name = picked.GetIdTxt();
            target->setNorthing(picked.Y);
            target->setEasting(picked.X);
            FillGrid(true);
        }
    }
    ShowModeless(1);
    return 0;
}

// Hands the store screen a copy without an id; the curve's own point is untouched, and the host's
// answer is not used.
void CCurveEditor::StorePoint(const Pnt& point)
{
    Pnt p = point;
    p.SetIdTxt(QString());
    cogoHost().StorePoint(p, 2, QString());
}

void CCurveEditor::OnOK()
{
    if (!m_working)
        return;
    // The copy back has to come before Close, which discards the working curve.
    if (m_owner) {
        *m_target = *m_working;
        Close();
        return;
    }
    // Standalone, nothing is written back and the dialog stays open, so end and centre can both be
    // stored from one solution.
    if (m_working->getEnd()->hasPosition())
        StorePoint(m_working->getEnd()->getPnt());
}

void CCurveEditor::OnStoreCentre()
{
    if (m_working && m_working->getCenter()->hasPosition())
        StorePoint(m_working->getCenter()->getPnt());
}

BOOL CCurveEditor::OnCommand(UINT id)
{
    if (id == IdStoreCentre) {
        OnStoreCentre();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

void CCurveEditor::OnCancel()
{
    // A cancelled edit turns nothing: the element keeps its start direction.
    if (m_working && m_target)
        *m_working = *m_target;
    Close();
}

// Ends the session, not the dialog, which is only hidden and can take another SetCurve. The owner
// is told last, after the working curve is dropped and the dialog hidden; without an owner the
// main menu comes back through a posted request.
void CCurveEditor::Close()
{
    DrawPreview(true);
    double change = 0.0;
    int changed = 0;
    if (m_working && m_target) {
        const double a = m_target->hasValue_DirStart() ? m_target->getDirStart() : 0.0;
        const double b = m_working->hasValue_DirStart() ? m_working->getDirStart() : 0.0;
        change = a - b;
        changed = DblEqualTol(change, 0.0, 1e-6) ? 0 : 1;
    }
    m_working.reset();
    m_lastChange = change;
    m_lastChanged = changed;
    HideModeless();
    if (m_owner) {
        m_owner->ShowOwner();
        m_owner->OnElementChanged(m_target, change, changed);
    } else {
        cogoHost().PostShowMainMenu();
    }
}

// Redraws the working curve, its end markers and the two radius lines, or only removes them when
// clearOnly is set. Without a valid scene key it does nothing, so solving does not depend on an
// open drawing.
void CCurveEditor::DrawPreview(bool clearOnly)
{
    NDCModel* model = SceneModel();
    if (!model || !hk::IsValidKey(model->GetSceneKey()))
        return;
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("alignment"));
    hk::OpenSegment(QStringLiteral("selected"));
    // Only the innermost segment is emptied; the rest of the alignment drawing is left alone. The
    // four opens above need the four closes below, whichever way the drawing goes.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    Pnt middle;
    // DrawnMiddle serves as the test for a curve complete enough to draw; the point it returns is
    // not used.
    const bool drawn = !clearOnly && m_working && m_working->DrawnMiddle(middle);
    if (drawn)
        m_working->DrawGeometry();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    model->ClearWorkAreaMarkers(kMarkStart);
    model->ClearWorkAreaMarkers(kMarkEnd);
    model->ClearConstructionLines(kConstructionGroup);
    if (drawn) {
        const bool legacy = UseLegacyBitmaps();
        const Pnt s = m_working->getStart()->getPnt();
        const Pnt e = m_working->getEnd()->getPnt();
        const Pnt c = m_working->getCenter()->getPnt();
        model->DrawWorkAreaMarker(s, legacy ? 3176 : 1443, kMarkStart, 0, nullptr, NOVALUE, NOVALUE, 0);
        model->DrawWorkAreaMarker(e, legacy ? 3177 : 1445, kMarkEnd, 0, nullptr, NOVALUE, NOVALUE, 0);
        model->DrawConstructionLine(&c, &s, 3, 1, kConstructionGroup);
        model->DrawConstructionLine(&c, &e, 3, 1, kConstructionGroup);
    }
    RefreshSceneView();
}

void CCurveEditor::OnPaint(CDC& dc)
{
    // Read before the base paint, so that a request it settles is still seen here.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        RefreshButtons();
        CRect area = GetClientRect();
        LayoutControls(area);
        m_combo.SetWindowPos(area.left + 1, area.top + 2, area.Width() - 2, 0);
        const int comboHeight = m_combo.GetWidget() ? m_combo.GetWidget()->height() : DlgScaleY(22);
        // The grid begins below the box with a gap of 2 on each side of it: area top 40 and box
        // height 22 give 66, and with area bottom 300 the grid is 230 high.
        const int top = area.top + 2 + comboHeight + 2;
        m_grid->MoveWindow(area.left + 1, top, area.Width() - 2, area.bottom - top - 4);
        m_grid->ExpandLastColumn();
        m_layoutDirty = false;
    }
}
