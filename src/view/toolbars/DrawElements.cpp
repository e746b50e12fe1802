// What the drawing bar does with an element: its end, its sketch, storing
// its points and its figure segment, connecting stored points, and undo.

#include "view/toolbars/DrawToolbar.h"

#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "design/CgPointsQV.h"
#include "design/CurveQV.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/Shot.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/DtmAttribute.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/toolbars/MapBarsHost.h"

namespace {

// The one name under which the sketch is cleared and reset; with two names an old sketch would
// stay on the map.
const QString kSketch = QStringLiteral("drawtoolbar");
const QString kDashed = QStringLiteral("----");
constexpr double kExistingTolerance = 0.001; // metres

bool isCurve(int kind) { return kind == CDrawToolbar::KindCurve || kind == CDrawToolbar::KindCurvePoints; }

// Holds the store/edit routine off the job's line coding while the bar
// stores its own points: the bar makes the element's linework itself.
class LineModeOff
{
public:
    // The mode is read before it is set to 0, and the destructor puts it back however the scope is
    // left.
    LineModeOff() : m_mode(editPointsHost().GetLineMode()) { editPointsHost().SetLineMode(0); }
    ~LineModeOff() { editPointsHost().SetLineMode(m_mode); }
    // A copy would write the saved mode back a second time, perhaps after somebody else has
    // changed it.
    LineModeOff(const LineModeOff&) = delete;
    LineModeOff& operator=(const LineModeOff&) = delete;

private:
    int m_mode;
};

} // namespace

// ---------------------------------------------------------------- geometry

bool CDrawToolbar::ComputeEnd(int kind, int paramKind, int rotation, const Pnt& start, double direction,
                              double distance, double radius, double parameter, DrawElementEnd* out)
{
    // The result is written only when the calculation has succeeded, so on false the caller's
    // struct keeps what it held.
    if (!out || !crds_xyDefined(start) || !defined(direction) || !std::isfinite(direction))
        return false;
    if (kind == KindLine || kind == KindLinePoints) {
        // Written as a negated test so that zero and negative distances fail alike; the same form
        // guards the radius and the parameter below.
        if (!defined(distance) || !std::isfinite(distance) || !(distance > 0.0))
            return false;
        Pnt end = start;
        if (!trav(start, direction, distance, end))
            return false;
        out->end = end;
        out->centre = Pnt();
        out->endDirection = normang(direction);
        return true;
    }
    if (!isCurve(kind))
        return false;
    if (!defined(radius) || !std::isfinite(radius) || !(radius > 0.0) || !defined(parameter) ||
        !std::isfinite(parameter) || !(parameter > 0.0))
        return false;
    CurveQV curve;
    // These four values are given for each curve, and the switch adds exactly one more: delta,
    // length or chord. CalcCurv works out the rest from them, so the mask must name precisely the
    // values that are set.
    quint32 given = CurveGivenStart | CurveGivenRot | CurveGivenRadius | CurveGivenDirStart;
    switch (paramKind) {
    case ParamDelta:
        curve.setDelta(parameter);
        given |= CurveGivenDelta;
        break;
    case ParamLength:
        curve.setLength(parameter);
        given |= CurveGivenLength;
        break;
    case ParamChord:
        curve.setChord(parameter);
        given |= CurveGivenChord;
        break;
    default:
        return false;
    }
    curve.givenMask = given;
    // Y is the northing and X the easting; the results are read back in the same pairing below.
    curve.getStart()->setNorthing(start.GetY());
    curve.getStart()->setEasting(start.GetX());
    if (defined(start.GetZ()))
        curve.getStart()->setElevation(start.GetZ());
    curve.setDirStart(direction);
    curve.setRadius(radius);
    curve.setRot(rotation == 0 ? 0 : 1);
    if (curve.CalcCurv() != 1)
        return false;
    // Both begin as copies of the start, so whatever is not replaced here, the elevation for one,
    // is the start's.
    Pnt end = start, centre = start;
    end.SetX(curve.getEnd()->getEasting());
    end.SetY(curve.getEnd()->getNorthing());
    centre.SetX(curve.getCenter()->getEasting());
    centre.SetY(curve.getCenter()->getNorthing());
    end.SetIdTxt(QString());
    centre.SetIdTxt(QString());
    out->end = end;
    out->centre = centre;
    // The direction in which the curve leaves its end. After a store it becomes the bar's
    // direction, so the next element goes on from there.
    out->endDirection = normang(curve.getDirEnd());
    return true;
}

bool CDrawToolbar::ComputeElementEnd()
{
    // The start is looked up by its ID on each call and no pointer is kept, so a start that can no
    // longer be found gives false here.
    CgPoint* start = StartPoint();
    if (!start)
        return false;
    // Worked out in a local, so a failure leaves the previous end in m_end. Whether m_end belongs
    // to the present values is told by m_sketchValid, not by m_end itself.
    DrawElementEnd e;
    if (!ComputeEnd(m_kind, m_paramKind, m_rotation, start->getPnt(), m_direction, m_distance, m_radius,
                    m_parameter, &e))
        return false;
    // The end was copied from the start point; without this it would carry the start's description
    // and reference into the store.
    e.end.SetIdTxt(QString());
    e.end.SetDesc(QString());
    e.end.SetRef(0);
    e.centre.SetDesc(QString());
    e.centre.SetRef(0);
    m_end = e;
    return true;
}

// ---------------------------------------------------------------- sketch

void CDrawToolbar::DrawSketch(bool clearOnly)
{
    // Falls first and rises again only when an end has been computed below. BeginStore refuses to
    // store without it, so what gets stored is what the sketch shows. A connection leaves it
    // false, as it has no computed end.
    m_sketchValid = false;
    CMapBarsHost& host = mapBarsHost();
    NDCModel* model = host.Model();
    if (!model)
        return;
    model->ClearSketch(kSketch);
    CgPoint* start = StartPoint();
    if (!clearOnly && host.FrameMode() == FrameModes::Drawing && start) {
        const hk::Key segment = model->ResetSketchSegment(kSketch);
        model->InsertSketchMarkerAtCgPoint(segment, start, 1, QStringLiteral("(*)"), 4, 0, 0);
        const Pnt s = start->getPnt();
        if (m_kind == KindLine || m_kind == KindLinePoints) {
            if (ComputeElementEnd()) {
                model->InsertStyledLine(segment, &s, &m_end.end, 1, kDashed, 1, 1);
                m_sketchValid = true;
            }
        } else if (isCurve(m_kind)) {
            if (ComputeElementEnd()) {
                model->InsertStyledArcByCentre(segment, &s, &m_end.end, &m_end.centre, m_rotation, 1, kDashed, 1, 1);
                model->InsertStyledLine(segment, &m_end.centre, &s, 5, kDashed, 1, 0);
                model->InsertStyledLine(segment, &m_end.centre, &m_end.end, 5, kDashed, 1, 0);
                m_sketchValid = true;
            }
        } else if (m_kind == KindConnect) {
            // The preview is a straight line in each connect mode, also for arcs and splines.
            if (CgPoint* second = m_secondId.isEmpty() ? nullptr : Resolve(m_secondId, 0))
                model->InsertStyledLineAtCgPoints(segment, start, second, 1, kDashed, 1, 0);
        }
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
}

// ---------------------------------------------------------------- figure

SegmentPnt* CDrawToolbar::AddElementToFigure(const Pnt& start, const Pnt& end, const Pnt* third, int rotation,
                                             bool spline)
{
    // The chooser's kind says whether the element makes linework, also while
    // a store has turned it into a connection of existing points.
    if (m_chosenKind == KindLinePoints || m_chosenKind == KindCurvePoints) {
        // An element that makes no linework ends the current figure. The next line or curve then
        // opens a new one instead of joining across the gap.
        m_currentFigure = 0;
        return nullptr;
    }
    CFigures* figures = mapBarsHost().Figures();
    if (!figures)
        return nullptr;
    FeatureControl* feature = mapBarsHost().CurrentFeature();
    FigInfo* figure = GetCurrentFigure();
    if (!figure) {
        // With no current figure the start point has to go in first, to open one. Its number is
        // remembered rather than its address, because the figure may be deleted before the next
        // element.
        figure = figures->AddPointToFigure(start, CFigures::ActionLine, feature, nullptr);
        if (!figure)
            return nullptr;
        m_currentFigure = figure->number;
    }
    SegmentPnt* after = figures->GetLastSegment(figure);
    if (third) {
        // A rotation of -1 marks the third point as lying on the arc. With 0 or 1 it is the
        // centre, and since two arcs join the same ends round one centre, the large-arc flag is
        // worked out as well.
        if (rotation == -1)
            figures->AddPointToFigure(*third, CFigures::ActionArcPoint, feature, figure);
        else
            figures->AddPointToFigure(*third, CFigures::ActionArcCentre, feature, figure,
                                      CFigures::IsLargeArc(start, *third, end, rotation));
    }
    figures->AddPointToFigure(end, spline ? CFigures::ActionSpline : CFigures::ActionLine, feature, figure);
    return after;
}

// ---------------------------------------------------------------- storing

bool CDrawToolbar::UseExistingPointAt(Pnt& point, const QString& question)
{
    CgPointsQV* group = mapBarsHost().JobPointGroup();
    CSurveyUtility* u = mapBarsHost().Units();
    if (!group || !crds_xyDefined(point))
        return false;
    // The search works in job units, so the tolerance is converted first: 0.001 metres is about
    // 0.0033 in a job in feet.
    const double limit = u ? u->ConvertDistance(kExistingTolerance, UL_Metre, UL_Job) : kExistingTolerance;
    CgPoint* found = group->FindNearestPointAt(limit, point.GetY(), point.GetX(), point.GetZ(), 0);
    if (!found)
        return false;
    // An empty question means that the found point is taken without asking, as OnStoreDialog does.
    // If the answer is not yes, the function returns false and the computed point stays as it was.
    if (!question.isEmpty()) {
        CPrompt ask(CLoadStr(TextExistingTitle), this);
        if (ask.AskYesNo(question, 1) != 1)
            return false;
    }
    // The stored point replaces the computed one whole, ID included, so the element ends exactly
    // on it and not up to the tolerance away.
    point = found->getPnt();
    return true;
}

bool CDrawToolbar::StoreWithNextId(Pnt& point)
{
    TraverseCtrl* ctrl = mapBarsHost().Traverse();
    CSvPnts* points = mapBarsHost().Points();
    // Without a traverse control the ID is empty and the next test returns, which is why ctrl can
    // be used unchecked further down.
    const QString id = ctrl ? ctrl->GetNextPointIdText() : QString();
    if (!points || id.isEmpty())
        return false;
    point.SetIdTxt(id);
    point.SetRef(0);
    // Never over a stored point of that ID.
    if (!points->AddPoint(&point, 0, 1, crds_roleEntered, DtmAttribute::Null, 0, 1, 0, 0, 1, 0))
        return false;
    // The control is told of the ID only after the point has been stored, so a refused store does
    // not use it up.
    ctrl->SetNextPointIdText(id, 0, 1);
    return true;
}

void CDrawToolbar::TakeBackPoint(const QString& id)
{
    CSvPnts* points = mapBarsHost().Points();
    CgPoint* p = points && !id.isEmpty() ? points->FindPoint(id) : nullptr;
    if (!p)
        return;
    // The record is written first, while the point still exists. A job without a raw file skips it
    // and the point is deleted all the same.
    if (CTDSRaw* raw = mapBarsHost().RawFile())
        raw->WriteDPRecord(id);
    points->DeletePoint(p, 0);
}

void CDrawToolbar::FinishStore(bool done, int kind, const Pnt& start, Pnt& end, const Pnt* centre, bool endCreated,
                               bool centreCreated, double endDirection)
{
    if (done) {
        // The undo entry takes the direction and the start ID from before this element, so it must
        // be filled before both move on below.
        DrawUndo undo;
        undo.kind = kind;
        undo.endCreated = endCreated;
        undo.centreCreated = centreCreated;
        undo.direction = m_direction;
        undo.startId = start.GetIdTxt();
        undo.endId = end.GetIdTxt();
        undo.centreId = centre ? centre->GetIdTxt() : QString();
        // This call may open a figure and change m_currentFigure, so the figure number is read
        // after it. No node means no linework to undo, and the number is 0.
        undo.node = AddElementToFigure(start, end, centre, m_rotation, false);
        undo.figureNumber = undo.node ? m_currentFigure : 0;
        m_undo.push_back(undo);
        // Measured between the two points instead of taken from the entered values, so an end
        // replaced by an existing point is recorded with its true direction and distance.
        const Shot observation(azm(start, end), 90.0, dist(start, end, 0), 0.0);
        if (CTDSRaw* raw = mapBarsHost().RawFile())
            raw->WriteOBRecord(start, end, observation);
        // The end becomes the next start and the end direction the next direction, so elements can
        // be strung together without typing.
        m_startText = m_startId = end.GetIdTxt();
        m_direction = endDirection;
    } else if (centre && centreCreated) {
        // Nothing half-done stays: a centre stored for an element that was
        // not finished is taken back.
        TakeBackPoint(centre->GetIdTxt());
    }
    // WindowProc drops the controls' notices and BeginStore refuses while this is set. Each store
    // that got past BeginStore has to come through here, or the bar would stop responding.
    m_storing = false;
    ResetKind();
    RefreshFields();
    RunCommandUpdates();
}

bool CDrawToolbar::BeginStore(Pnt& start, Pnt& end, Pnt& centre)
{
    SetPrompt(QString());
    // Needs a valid sketch and no store in progress, so a second click or a laser reading during a
    // question or dialog starts nothing.
    CgPoint* startPoint = m_sketchValid && !m_storing ? StartPoint() : nullptr;
    if (!startPoint)
        return false;
    m_storing = true;
    // The caller gets copies, because a laser reading that arrives while a dialog is open still
    // redraws the sketch and so replaces m_end.
    start = startPoint->getPnt();
    end = m_end.end;
    centre = m_end.centre;
    return true;
}

void CDrawToolbar::OnStoreAuto()
{
    Pnt s, e, c;
    if (!BeginStore(s, e, c))
        return;
    const double endDirection = m_end.endDirection;
    int kind = m_kind;
    const bool curve = isCurve(kind);
    bool ok = true, centreStored = false;
    if (curve) {
        // The centre goes first. If it cannot be stored, the end is not tried; if the end fails
        // later, FinishStore takes the new centre back. The changed kind goes into the undo entry,
        // while linework still follows m_chosenKind.
        if (UseExistingPointAt(c, CLoadStr(TextUseCentre)))
            kind = KindConnect;
        else
            ok = centreStored = StoreWithNextId(c);
    }
    bool endStored = false;
    if (ok) {
        if (UseExistingPointAt(e, CLoadStr(TextUseEnd)))
            kind = KindConnect;
        else
            ok = endStored = StoreWithNextId(e);
    }
    FinishStore(ok, kind, s, e, curve ? &c : nullptr, endStored, centreStored, endDirection);
}

void CDrawToolbar::OnStoreDialog()
{
    Pnt s, e, c;
    if (!BeginStore(s, e, c))
        return;
    const double endDirection = m_end.endDirection;
    int kind = m_kind;
    const bool curve = isCurve(kind);
    const bool endExists = UseExistingPointAt(e, QString());
    CSvPnts* points = mapBarsHost().Points();
    // The routine may take a coincident stored point instead of storing
    // one; only a point that came into the job is this element's.
    auto count = [points] { return points ? points->GetPointCount() : 0; };
    bool stored = true, centreStored = false, endStored = false;
    {
        // Ends with this block, so the job's line mode is back before FinishStore adds the figure.
        LineModeOff noLineCoding;
        // A curve's centre is a point of its own, also when the end exists.
        if (curve) {
            CDlgEditPnts dialog(this);
            c.SetIdTxt(QString());
            // With 12 points before and 13 after, the centre is new and an undo may delete it.
            // With 12 and 12 the routine took a stored point, which must survive the undo.
            const int before = count();
            stored = dialog.EditPoint(&c, EditFlags, nullptr, nullptr, CLoadStr(TextCentreTitle)) == 1;
            centreStored = stored && count() > before;
        }
        // Skipped when the centre was cancelled, and when the end already lies on a stored point.
        if (stored && !endExists) {
            CDlgEditPnts dialog(this);
            const int before = count();
            stored = dialog.EditPoint(&e, EditFlags, nullptr, nullptr, CLoadStr(TextEndTitle)) == 1;
            endStored = stored && count() > before;
        }
    }
    // A curve keeps its kind even when its end existed, since its centre went through the dialog.
    if (endExists && !curve)
        kind = KindConnect;
    FinishStore(stored, kind, s, e, curve ? &c : nullptr, endStored, centreStored, endDirection);
}

// ---------------------------------------------------------------- connecting and undo

int CDrawToolbar::ConnectPoints()
{
    // A range test, so the values of the three arc modes must stay next to each other.
    const bool needsThird = m_connectMode >= ConnectArcCw && m_connectMode <= ConnectArcPoint;
    CgPoint* start = StartPoint();
    CgPoint* second = m_secondId.isEmpty() ? nullptr : Resolve(m_secondId, 0);
    CgPoint* third = m_thirdId.isEmpty() ? nullptr : Resolve(m_thirdId, 0);
    // The 0 tells OnSecondLeft that nothing was connected, and in an arc mode it then asks for the
    // third point.
    if (!start || !second || (needsThird && !third)) {
        DrawSketch(false);
        return 0;
    }
    const Pnt s = start->getPnt(), e = second->getPnt();
    const Pnt t = third ? third->getPnt() : Pnt();
    SegmentPnt* node = nullptr;
    switch (m_connectMode) {
    case ConnectLine: node = AddElementToFigure(s, e, nullptr, 0, false); break;
    case ConnectArcCw: node = AddElementToFigure(s, e, &t, 0, false); break;
    case ConnectArcCcw: node = AddElementToFigure(s, e, &t, 1, false); break;
    case ConnectArcPoint: node = AddElementToFigure(s, e, &t, -1, false); break;
    case ConnectSpline: node = AddElementToFigure(s, e, nullptr, 0, true); break;
    default: return 0;
    }
    DrawUndo undo;
    undo.kind = m_kind;
    undo.direction = m_direction;
    undo.startId = start->getName();
    undo.node = node;
    undo.figureNumber = node ? m_currentFigure : 0;
    m_undo.push_back(undo);
    // The second point becomes the next start, so a run of points can be connected by giving one
    // more each time.
    m_startText = m_startId = second->getName();
    ClearConnectFields();
    ArmPick(2);
    UpdatePrompt();
    DrawSketch(false);
    RunCommandUpdates();
    return 1;
}

void CDrawToolbar::OnUndo()
{
    SetPrompt(QString());
    if (m_undo.empty())
        return;
    // Copied and taken off the list before anything is undone, so an entry is used once at most.
    const DrawUndo undo = m_undo.back();
    m_undo.pop_back();
    CFigures* figures = mapBarsHost().Figures();
    // Found by number, so a figure deleted in the meantime gives null and the linework part is
    // skipped.
    FigInfo* figure = figures && undo.figureNumber ? figures->FindFigure(undo.figureNumber) : nullptr;
    // The node is followed only while its figure still holds it.
    SegmentPnt* node = nullptr;
    // The remembered pointer is only compared with the nodes the figure still has. It is not
    // dereferenced before a match, as the node may have been freed since.
    for (SegmentPnt* n = figure && undo.node ? figure->first : nullptr; n; n = n->next)
        if (n == undo.node)
            node = n;
    if (node) {
        // Counted before the node goes. A figure of three nodes or fewer is not continued, and the
        // next element opens a new one.
        if (CFigures::CountNodes(figure) < 4)
            m_currentFigure = 0;
        figures->DeleteNode(node);
    }
    // The flags are false for points that were in the job before the element, so those stay.
    if (undo.endCreated)
        TakeBackPoint(undo.endId);
    if (undo.centreCreated)
        TakeBackPoint(undo.centreId);
    // Set before RefreshFields, which resolves this text again and writes it to the start field.
    m_startText = m_startId = undo.startId;
    m_direction = undo.direction;
    ResetKind();
    RefreshFields();
    RunCommandUpdates();
}
