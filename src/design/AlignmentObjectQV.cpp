// The alignment as an object of the design document: element starts and
// moving the start, set-up and loading, profiles and cross sections, drawing
// with the work-area highlight and station labels, the summary text and the
// LandXML element.

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/NameMap.h"
#include "design/ProfAlignCollectionQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"

#include "design/Alignments.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SpiralQV.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/AlignmentStation.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/Curve.h"
#include "tools/lx/PVI.h"
#include "tools/lx/PointType.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/Start.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <cmath>

namespace {

// Ids of the texts this code fetches through designText. The line, curve and spiral texts carry a
// placeholder for a station, and the body text has one for the alignment's name, so their
// translations must keep it.
enum Texts {
    TextTurnedTitle = 15837,
    TextTurnedBody = 15838,
    TextTurnedLine = 15839,
    TextTurnedCurve = 15840,
    TextTurnedSpiral = 15841,
    TextBack = 16161,
    TextAhead = 16162,
    TextHudName = 27417,
    TextHudStart = 27418,
    TextHudEnd = 27419,
    TextHudLength = 27420,
};

constexpr int kLabelBitmap = 1448;
constexpr int kLabelBitmapLegacy = 3178;
constexpr int kStartMarker = 7;
constexpr int kStationMarker = 8;

// NOVALUE marks an unset number, and NaN and infinities are refused along with it, so callers can
// do arithmetic on whatever passes.
bool hasNumber(double v) { return v != NOVALUE && std::isfinite(v); }

// Null when there is no application object. The three text helpers below then fall back to plain
// fixed decimals in stored units instead of failing.
CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString stationText(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 1, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString lengthText(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString angleText(double v)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(v, 0, 0, 0, -1) : QString::number(v, 'f', 6);
}

// Only these three kinds can be given a new start. A null element gets kind -1 and counts as not
// movable.
bool isMovable(const Object* e)
{
    const int k = e ? e->getKind() : -1;
    return k == LXK_Spiral || k == LXK_Curve || k == LXK_Line;
}

// NOVALUE means the direction is unknown. Lines and curves answer only from a stored direction,
// while a spiral without one is evaluated at its start.
double startDirection(const Object* e)
{
    if (const auto* l = dynamic_cast<const LineQV*>(e)) {
        return l->hasValue_Dir() ? l->getDir() : NOVALUE;
    }
    if (const auto* c = dynamic_cast<const Curve*>(e)) {
        return c->hasValue_DirStart() ? c->getDirStart() : NOVALUE;
    }
    if (const auto* s = dynamic_cast<const Spiral*>(e)) {
        return s->hasValue_DirStart() ? s->getDirStart() : s->tangentAt(0.0);
    }
    return NOVALUE;
}

// A line leaves in the direction it arrived, so it answers as in startDirection. A spiral without
// a stored end direction is evaluated at its full length.
double endDirection(const Object* e)
{
    if (const auto* l = dynamic_cast<const LineQV*>(e)) {
        return l->hasValue_Dir() ? l->getDir() : NOVALUE;
    }
    if (const auto* c = dynamic_cast<const Curve*>(e)) {
        return c->hasValue_DirEnd() ? c->getDirEnd() : NOVALUE;
    }
    if (const auto* s = dynamic_cast<const Spiral*>(e)) {
        return s->hasValue_DirEnd() ? s->getDirEnd() : s->tangentAt(ElementLength(s));
    }
    return NOVALUE;
}

// Moves a spiral, curve or line to start at the point (none: where it is),
// turned to the direction when setDir is 1.
void moveElementStart(Object* e, const PointType* at, double dir, int setDir)
{
    const Pnt p = at ? at->getPnt() : Pnt();
    // Curves and spirals take bare coordinates, with null standing for a point without a position.
    // The line is handed the point object itself, so it does its own reading of it.
    const Pnt* pp = at && at->hasPosition() ? &p : nullptr;
    if (auto* l = dynamic_cast<LineQV*>(e)) {
        l->UpdateStart(at, dir, setDir);
    } else if (auto* c = dynamic_cast<Curve*>(e)) {
        c->UpdateStart(pp, dir, setDir);
    } else if (auto* s = dynamic_cast<Spiral*>(e)) {
        s->UpdateStart(pp, dir, setDir);
    }
}

// Elements that are not a CoordGeomType, null included, are passed over silently.
void setStartStation(Object* e, double s)
{
    if (auto* g = dynamic_cast<CoordGeomType*>(e)) {
        g->setStaStart(s);
    }
}

const PointType* endPoint(const Object* e)
{
    const auto* g = dynamic_cast<const CoordGeomType*>(e);
    return g ? g->getEnd() : nullptr;
}

} // namespace

// A chain needs at least two points before it has a direction, so with fewer the answer is
// NOVALUE.
double ElementEndDirection(const Object* element)
{
    if (const auto* chain = dynamic_cast<const ChainQV*>(element)) {
        return chain->pointNames().size() >= 2 ? chain->GetEndDirection() : NOVALUE;
    }
    return endDirection(element);
}

// Null when the element has no end or the end carries no position. For a chain the answer is
// whatever the chain itself reports.
const PointType* ElementEndPoint(Object* element)
{
    if (auto* chain = dynamic_cast<ChainQV*>(element)) {
        return chain->GetEndPoint();
    }
    const PointType* end = endPoint(element);
    return end && end->hasPosition() ? end : nullptr;
}

// ---------------------------------------------------------------- element starts

int AlignmentQV::UpdateElementStarts(int show)
{
    // Walks the first geometry in order, restationing its movable elements and, when tangency is
    // forced, turning those that meet the previous one at an angle. The result is 1 only if
    // something was turned. A return of 0 can still mean that the first element was moved and
    // stations were rewritten.
    const CoordGeomQV* first = firstGeometry();
    if (!first || first->GeomList().isEmpty()) {
        return 0;
    }
    const QList<Object*> elements = first->GeomList();
    const bool force = designHost().forceTangential() == 1;
    const PointType* P = getStart();
    // The running station. With a start at 1000, a chain of length 50 followed by a line gives the
    // line a start station of 1050.
    double s = DistanceToStation(0.0);
    QString report;
    int count = 0;
    const Object* previous = nullptr;
    double previousEnd = 0.0;
    bool firstMoved = false;
    for (Object* e : elements) {
        if (!e) {
            continue;
        }
        if (!isMovable(e)) {
            // A chain is given by its points and is not moved; it still
            // takes up its length of stationing.
            s += ElementLength(e);
            // Forgetting the previous element means that whatever follows a chain is not tested
            // for tangency against it.
            previous = nullptr;
            continue;
        }
        const bool isLine = e->getKind() == LXK_Line;
        // Two lines in a row may meet at a corner, so that joint is left alone. Every other
        // pairing of movable neighbours is checked when tangency is forced.
        const bool tangency = force && previous && !(isLine && previous->getKind() == LXK_Line);
        if (tangency) {
            const double startDir = startDirection(e);
            // An unknown direction on either side counts as no difference, so such a joint is not
            // turned.
            const double diff =
                hasNumber(startDir) && hasNumber(previousEnd) ? angles::diff(previousEnd, startDir) : 0.0;
            if (std::fabs(diff) >= 1e-5) {
                const auto* g = dynamic_cast<const CoordGeomType*>(e);
                // The station is read before setStartStation overwrites it below, so the report
                // names the place by the station the element had until now.
                const double before = g && g->hasValue_StaStart() ? g->getStaStart() : s;
                // This turns the element and the movable ones after it together, so the bend is
                // taken out here while later joints keep their own angles until the loop reaches
                // them.
                if (RotateElementsFrom(e, diff, 1, 1) == 1) {
                    ++count;
                    const int id = isLine ? TextTurnedLine
                                          : e->getKind() == LXK_Curve ? TextTurnedCurve : TextTurnedSpiral;
                    report += designText(id).arg(stationText(before)) + QStringLiteral(" [") + angleText(diff) +
                              QStringLiteral("]\r\n");
                }
            }
        } else if (!firstMoved) {
            // Only the first movable element is put on the alignment's start, and it keeps its
            // direction because setDir is 0. Later elements without a tangency check stay where
            // they are.
            moveElementStart(e, P, 0.0, 0);
        }
        firstMoved = true;
        setStartStation(e, s);
        s += ElementLength(e);
        // Read after any turning, since the next joint has to be compared with the direction this
        // element has now.
        previousEnd = endDirection(e);
        previous = e;
    }
    if (count == 0) {
        return 0;
    }
    CQVBaseApp* app = QVGetBaseApp();
    // An unattended run must not stop at a message box, so the report is dropped there. The return
    // value still tells the caller about the change.
    if (show == 1 && !(app && app->IsUnattended())) {
        CPrompt prompt(designText(TextTurnedTitle));
        prompt.ShowMessage(designText(TextTurnedBody).arg(getName()) + QStringLiteral("\r\n\r\n") + report);
    }
    return 1;
}

// Adds the angle to the direction of x and of each movable element after it, hanging each one on
// the end of the movable one before. With include 0, x stays put and the turning begins behind it.
// Returns 0 without touching anything if x is not in the first geometry or the angle is no number.
int AlignmentQV::RotateElementsFrom(Object* x, double angle, int include, int setDir)
{
    const CoordGeomQV* g = firstGeometry();
    if (!g || g->GeomList().isEmpty() || !x || !hasNumber(angle)) {
        return 0;
    }
    const QList<Object*>& elements = g->GeomList();
    const int at = int(elements.indexOf(x));
    if (at < 0) {
        return 0;
    }
    // The joint the next element starts from. For the very first element there is none, and a null
    // point makes it turn about its present start.
    const PointType* J = at > 0 ? endPoint(elements[at - 1]) : nullptr;
    int from = at;
    if (include == 0) {
        from = at + 1;
        J = endPoint(x);
    }
    for (int k = from; k < elements.size(); ++k) {
        Object* e = elements[k];
        if (!isMovable(e)) {
            continue;
        }
        const double dir = startDirection(e);
        moveElementStart(e, J, hasNumber(dir) ? dir + angle : NOVALUE, setDir);
        // Taken after the move, so the next element follows to the new end rather than the old
        // one.
        J = endPoint(e);
    }
    return 1;
}

// Gives the alignment a new start point and start station and carries everything measured from
// them along. Elements are shifted without being turned. All three numbers are checked first, so a
// refused call changes nothing.
int AlignmentQV::MoveStart(double station, double easting, double northing)
{
    if (!hasNumber(station) || !hasNumber(easting) || !hasNumber(northing)) {
        return 0;
    }
    Start* start = getStart();
    start->setNorthing(northing);
    start->setEasting(easting);
    // Must be computed before setStaStart replaces the old start station. Moving a start from 1000
    // to 1250 gives a delta of 250, and an equation at internal station 1400 goes to 1650.
    const double delta = station - DistanceToStation(0.0);
    setStaStart(station);

    // A separate point that travels from joint to joint. Using the alignment's own start for this
    // would drag it along to the end of the last element.
    Start J;
    J.setPnt(start->getPnt());
    double s = station;
    if (const CoordGeomQV* g = firstGeometry()) {
        for (Object* e : g->GeomList()) {
            if (!e) {
                continue;
            }
            if (isMovable(e)) {
                moveElementStart(e, &J, 0.0, 0);
                // Without an end point the joint stays at its last place, and the next element is
                // attached there.
                if (const PointType* end = endPoint(e)) {
                    J.setPnt(end->getPnt());
                }
                setStartStation(e, s);
            }
            // Elements that cannot be moved still use up their length, so the stations after them
            // stay right.
            s += ElementLength(e);
        }
    }
    // Equations are stored by internal station, which runs on from the start station, so they
    // shift by the same delta.
    for (Object* o : staequation()->list()) {
        auto* eq = dynamic_cast<StaEquation*>(o);
        if (eq && eq->hasValue_StaInternal()) {
            eq->setStaInternal(eq->getStaInternal() + delta);
        }
    }
    if (m_profiles) {
        for (Object* p : m_profiles->map()) {
            auto* profile = dynamic_cast<Profile*>(p);
            if (!profile) {
                continue;
            }
            for (Object* v : profile->GetProfAlignCollection()->map()) {
                auto* vertical = dynamic_cast<ProfAlign*>(v);
                if (!vertical) {
                    continue;
                }
                for (PVI* element : vertical->PVIElements()) {
                    const int k = element ? element->getKind() : -1;
                    // A range test on the kind, so it relies on the vertical element kinds lying
                    // together in the enumeration between LXK_PVI and LXK_CircCurve. A kind added
                    // between them would be shifted as well.
                    if (k >= LXK_PVI && k <= LXK_CircCurve && element->hasValue_Station()) {
                        element->setStation(element->getStation() + delta);
                    }
                }
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------- the object

void AlignmentQV::InitNew(Alignments* container, const QString& name)
{
    if (container) {
        // Without a container the alignment is set up just the same but is not registered under
        // its name anywhere.
        container->alignment()->setAt(name, this);
    }
    setName(name);
    // Comes before the geometry is made, because this hands the geometry collection the segment
    // key that it passes on to the drawing side.
    CreateSegments(name);
    auto* geometry = new CoordGeomQV(GetCoordGeoms());
    geometry->CreateNDCSegment(QString());
    GetCoordGeoms()->append(geometry);
    geometry->addFlags(FlagDrawn);
}

void AlignmentQV::OnLoaded()
{
    if (loadCache()) {
        setCache();
    }
    if (isVisible()) {
        addFlags(FlagDrawn);
    }
    if (CQVBaseApp* app = QVGetBaseApp()) {
        CStkManagerBase* stake = app->GetStakeManagerBase();
        // The first alignment loaded becomes the one to stake. One that is already chosen is not
        // replaced by later loads.
        if (stake && !stake->GetWorkingAlignment()) {
            stake->SetWorkingAlignment(this);
        }
    }
}

void AlignmentQV::CreateSegments(const QString& name)
{
    // The segment has to exist first, because its key is read back below. Geometry and profiles
    // share that key instead of having segments of their own.
    CreateNDCSegment(name);
    CoordGeomCollectionQV* geoms = GetCoordGeoms();
    geoms->setSegmentKey(getSegmentKey());
    geoms->addFlags(FlagDrawn | 0x2000 | 0x4000 | 0x8000);
    geoms->setVisible();
    ProfileCollection* profiles = GetProfiles();
    profiles->addFlags(FlagDrawn);
    profiles->setSegmentKey(getSegmentKey());
}

// Usable only with both a start station and a place. A start that refers to a named point counts
// only if the document still has that point, whatever coordinates it may also carry.
int AlignmentQV::HasValidStart() const
{
    const Start* start = getStart();
    if (!hasValue_StaStart() || !start) {
        return 0;
    }
    if (start->hasValue_PntRef()) {
        const auto* doc = dynamic_cast<const LXDocQV*>(GetLXDocParent());
        return doc && doc->FindPoint(start->getPntRef()) ? 1 : 0;
    }
    return start->hasPosition() ? 1 : 0;
}

CrossSectQV* AlignmentQV::GetCrossSectAtStation(double station)
{
    return GetCrossSects()->FindAtStation(station);
}

// Picks the first vertical alignment of the first profile that has one. Object and name are set
// together from the same map entry, and both keep their old values when 0 is returned.
int AlignmentQV::SelectFirstProfile()
{
    if (!m_profiles) {
        return 0;
    }
    for (Object* o : m_profiles->map()) {
        const auto* profile = dynamic_cast<const Profile*>(o);
        if (!profile || profile->GetProfAlignCollection()->map().isEmpty()) {
            continue;
        }
        const NameMap& verticals = profile->GetProfAlignCollection()->map();
        m_profile = dynamic_cast<ProfAlign*>(verticals.first());
        m_profileName = verticals.firstKey();
        return 1;
    }
    return 0;
}

// Lists one row per cross section that has a surface, or, when a label to exclude is given, a
// surface with a different label. The box is emptied first, so calling again refreshes it.
void AlignmentQV::FillCrossSectionStations(CComboBox* combo, const QString* exclude)
{
    if (!combo) {
        return;
    }
    combo->ResetContent();
    for (Object* o : GetCrossSects()->GetCrossSectList()) {
        const auto* section = dynamic_cast<const CrossSectQV*>(o);
        if (!section) {
            continue;
        }
        for (Object* s : section->GetSurfaceCollection()->list()) {
            auto* surface = dynamic_cast<CrossSectSurfQV*>(s);
            if (!surface || (exclude && surface->GetLabel() == *exclude)) {
                continue;
            }
            // The index comes from AddString because a sorted box may insert the row anywhere. The
            // row holds a bare pointer to the surface and is good only while that surface exists.
            const int index = combo->AddString(stationText(section->getSta()));
            combo->SetItemData(index, std::intptr_t(surface));
            // One matching surface is enough. Without this the same station would be listed once
            // for each of them.
            break;
        }
    }
}

// Adds to the list without clearing it, and the count returned includes names that were there
// before. Labels differing only in case, such as Top and TOP, are kept as two names.
int AlignmentQV::GetCrossSectSurfaceNames(QStringList& names)
{
    for (Object* o : GetCrossSects()->GetCrossSectList()) {
        const auto* section = dynamic_cast<const CrossSectQV*>(o);
        if (!section) {
            continue;
        }
        for (Object* s : section->GetSurfaceCollection()->list()) {
            const auto* surface = dynamic_cast<const CrossSectSurfQV*>(s);
            if (surface && !names.contains(surface->GetLabel(), Qt::CaseSensitive)) {
                names.append(surface->GetLabel());
            }
        }
    }
    return int(names.size());
}

// ---------------------------------------------------------------- drawing

void AlignmentQV::RedrawGeometry() const
{
    // Puts out the bare geometry of the elements. DrawWorkArea calls it with its highlight segment
    // open and the highlight's colour and line weight set there.
    const CoordGeomQV* g = firstGeometry();
    if (!g) {
        return;
    }
    for (const Object* e : g->GeomList()) {
        if (const auto* c = dynamic_cast<const ChainQV*>(e)) {
            c->DrawGeometry();
        } else if (const auto* s = dynamic_cast<const SpiralQV*>(e)) {
            s->DrawGeometry();
        } else if (const auto* k = dynamic_cast<const CurveQV*>(e)) {
            k->DrawGeometry();
        } else if (const auto* l = dynamic_cast<const LineQV*>(e)) {
            l->DrawGeometry();
        }
    }
}

void AlignmentQV::DrawElements()
{
    if (const CoordGeomQV* g = firstGeometry()) {
        for (Object* e : g->GeomList()) {
            if (auto* c = dynamic_cast<ChainQV*>(e)) {
                c->Draw();
            } else if (auto* s = dynamic_cast<SpiralQV*>(e)) {
                s->Draw();
            } else if (auto* k = dynamic_cast<CurveQV*>(e)) {
                k->Draw();
            } else if (auto* l = dynamic_cast<LineQV*>(e)) {
                l->Draw();
            }
        }
    }
    // The highlight is a second drawing of the same geometry, so it has to be renewed when the
    // elements change or it would show their old shape.
    if (designHost().workAreaObject() == this) {
        DrawWorkArea(1);
    }
    RefreshSceneView();
}

bool AlignmentQV::labelsWanted() const
{
    // Labels belong to the work-area object alone, and need either element stations or an interval
    // switched on.
    const DesignHost::StationLabelOptions o = designHost().stationLabelOptions();
    return (o.elementStations == 1 || o.interval != 0) && designHost().workAreaObject() == this;
}

// Mode 1 rebuilds the highlight, and any other mode only removes it. Without a scene nothing
// happens.
void AlignmentQV::DrawWorkArea(int mode)
{
    NDCModel* model = SceneModel();
    if (!model || !hk::IsValidKey(model->GetSceneKey())) {
        return;
    }
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("alignment"));
    // Empties the highlight segment before drawing, so repeated calls do not pile up copies.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    if (mode == 1) {
        hk::SetColorByIndex(QStringLiteral("geometry"), 5);
        hk::SetLineWeight(2.0);
        RedrawGeometry();
        // Mode 1 here means clear, unlike the mode of this method. Old labels go even when no new
        // ones are wanted.
        DrawStationLabels(1);
        if (labelsWanted()) {
            DrawStationLabels(0);
        }
    }
    // Three closes for the three opens above. An early return between them would leave segments
    // open for whoever draws next.
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void AlignmentQV::Draw()
{
    // The key may be missing or no longer valid, so the segments are made anew and the key tested
    // again. If it still fails, nothing is drawn.
    if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
        CreateSegments(getName());
        if (!getSegmentKey() || !hk::IsValidKey(hk::Key(getSegmentKey()))) {
            return;
        }
    }
    RedrawGeometry();
    DrawStationLabels(1);
    if (labelsWanted()) {
        DrawStationLabels(0);
    }
}

QString AlignmentQV::StationText(double station)
{
    return stationText(station);
}

QString AlignmentQV::EquationText(double internal) const
{
    // An equation gives one place two stations. The second argument selects which, 1 for the back
    // station and 0 for the one ahead, and both go into one label.
    return designText(TextBack).arg(stationText(InternalToDisplayStation(internal, 1, nullptr))) + QLatin1Char(' ')
           + designText(TextAhead).arg(stationText(InternalToDisplayStation(internal, 0, nullptr)));
}

double AlignmentQV::GetStationLabelAngle(double station) const
{
    switch (designHost().stationLabelOptions().angleMode) {
    case 1: return 90.0;
    case 2: return 0.0;
    case 3: return 45.0;
    // Any other mode sets the label across the alignment at that station. The modes above are
    // fixed angles that ignore its direction.
    default: return GetPerpendicularAzimuth(station);
    }
}

namespace {

// Every label stays in the scene; at a scale where they would run into each
// other the map leaves out those that overlap one drawn before them (the
// start first, then in station order), so zoomed in each station shows.
void declutterStationLabels(hk::Key scene)
{
    if (!hk::IsValidKey(scene)) {
        return;
    }
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("markers"));
    for (const int kind : {kStartMarker, kStationMarker}) {
        // Each marker kind may have two segments, the second with an L appended, so kind 8 covers
        // 8 and 8L. All share one declutter group so that labels of different kinds also give way
        // to each other.
        for (const QString& side : {QString::number(kind), QStringLiteral("%1L").arg(kind)}) {
            if (hk::SegmentExists(side)) {
                hk::OpenSegment(side);
                hk::SetRenderingOptions(QStringLiteral("text declutter=stations"));
                hk::CloseSegment();
            }
        }
    }
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

} // namespace

int AlignmentQV::DrawStationLabels(int mode)
{
    // Mode 1 only clears the labels, and any other mode clears and redraws them. The result is the
    // number of geometries, not of labels, and is the same whether or not anything could be drawn.
    if (!m_geoms || m_geoms->list().isEmpty()) {
        return 0;
    }
    const int geometries = int(m_geoms->list().size());
    NDCModel* model = SceneModel();
    if (!model) {
        return geometries;
    }
    const int bitmap = viewServices().useLegacyBitmap() == 1 ? kLabelBitmapLegacy : kLabelBitmap;
    model->ClearWorkAreaMarkers(kStartMarker);
    model->ClearWorkAreaMarkers(kStationMarker);
    if (mode == 1) {
        return geometries;
    }
    const DesignHost::StationLabelOptions o = designHost().stationLabelOptions();
    const double sizes[] = {6.0, 8.0, 10.0};
    // A size class outside 0 to 2 falls back to the middle size, 8.
    const double size = sizes[o.sizeClass >= 0 && o.sizeClass <= 2 ? o.sizeClass : 1];
    auto marker = [&](double station, const QString& label, int side) {
        Pnt p;
        // A station that yields no point on the alignment gets no label.
        if (GetPointAtStation(&p, station, 0.0, 0) == 1) {
            model->DrawWorkAreaMarker(p, bitmap, kStationMarker, 0, &label, GetStationLabelAngle(station), size, side);
        }
    };

    // The start is labelled as soon as either option is on, even if only interval labels were
    // asked for.
    if (o.elementStations == 1 || o.interval != 0) {
        const Start* start = getStart();
        if (start && start->hasPosition()) {
            const double s0 = DistanceToStation(0.0);
            const QString label = stationText(s0);
            model->DrawWorkAreaMarker(start->getPnt(), bitmap, kStartMarker, 0, &label, GetStationLabelAngle(s0),
                                      size, 0);
        }
        QList<Object*> ordered;
        GetElementsAndEquations(ordered);
        for (const Object* e : ordered) {
            const bool equation = e->getKind() == LXK_StaEquation;
            // Equations are labelled in both cases, since the numbering jumps there. Plain element
            // ends need the element option.
            if (!equation && o.elementStations != 1) {
                continue;
            }
            const double end = GetElementEndStation(e);
            if (end == NOVALUE) {
                continue;
            }
            QString label;
            if (equation) {
                label = EquationText(end);
            } else {
                label = stationText(InternalToDisplayStation(end, 0, nullptr));
            }
            // Equation labels pass side 1 and the others side 0, which keeps the two apart where
            // an element ends at an equation.
            marker(end, label, equation ? 1 : 0);
        }
    }

    // A negative interval would never reach the region's end.
    const int interval = o.interval;
    if (interval > 0) {
        QList<AlignmentStation> starts, ends;
        GetStationRegions(starts, ends);
        for (int k = 0; k < starts.size(); ++k) {
            // Regions lie between station equations, and round numbers have to be found in the
            // displayed stationing, which can differ from the internal one.
            const double ds = starts[k].GetDisplaySta();
            if (!hasNumber(ds)) {
                continue;
            }
            const double up = std::ceil(ds);
            const long long whole = static_cast<long long>(up);
            // Drops the rounded-up start to a multiple of the interval and adds one interval. A
            // region displayed from 1012.5 with interval 20 gives 1013 - 13 + 20 = 1020. A start
            // at exactly 1000 also gives 1020, so the start itself is not labelled again.
            const double first = (up - double(whole % interval)) + interval;
            // The region's end gets no interval label, also when rounding
            // brings the last step a hair short of it.
            const double stop = ends[k].GetInternalSta() - 1e-6;
            // The loop runs in internal stations, with first - ds as the distance to the first
            // label. If display 1012.5 is internal 1512.5, the first marker sits at 1520 and is
            // converted back to read 1020.
            for (double internal = starts[k].GetInternalSta() + (first - ds); internal < stop; internal += interval) {
                marker(internal, stationText(InternalToDisplayStation(internal, 0, nullptr)), 0);
            }
        }
    }
    declutterStationLabels(model->GetSceneKey());
    return geometries;
}

// ---------------------------------------------------------------- text and file

void AlignmentQV::getHUDInfo(QString& text) const
{
    // Appends to the text it is given, and ends without a line break.
    const double start = DistanceToStation(0.0);
    const double length = GetLength();
    text += designText(TextHudName) + getName() + QStringLiteral("  ") + getDesc() + QStringLiteral("\r\n");
    text += designText(TextHudStart) + stationText(start);
    // The end is start plus length in internal stationing, so it is converted to give the station
    // shown after any equations.
    text += designText(TextHudEnd) + stationText(InternalToDisplayStation(start + length, 0, nullptr));
    text += QStringLiteral("\r\n");
    text += designText(TextHudLength) + lengthText(length);
}

void AlignmentQV::toXml(FStream& s) const
{
    // Attributes can be written only until writeStartClose, and child elements only after it.
    // Optional ones are left out when unset, so an absent value does not come back as a zero or an
    // empty text.
    writeStartOpen(s, "Alignment");
    if (hasValue_Name()) {
        writeAttr(s, "name", XmlEscape(getName()));
    }
    // The length always comes from the geometry, whatever the file said.
    writeAttr(s, "length", DoubleObject::format(GetLength()));
    if (hasValue_StaStart()) {
        writeAttr(s, "staStart", DoubleObject::format(getStaStart()));
    }
    if (hasValue_Desc()) {
        writeAttr(s, "desc", XmlEscape(getDesc()));
    }
    if (hasValue_OID()) {
        writeAttr(s, "oID", XmlEscape(getOID()));
    }
    if (hasValue_State()) {
        s.write(" state=\"");
        // The state is written from its enumeration, whereas name, description and oID are free
        // text and go through XmlEscape.
        EnumStateType::streamOut(s, getState());
        s.write("\"");
    }
    writeStartClose(s);
    // A start with neither a position nor a point reference would be an empty element, so it is
    // omitted.
    if (m_start && (m_start->hasPosition() || m_start->hasValue_PntRef())) {
        m_start->toXml(s);
    }
    if (m_geoms) {
        m_geoms->toXml(s);
    }
    // Used without a null test, as is m_features below, so both must exist for the whole life of
    // the alignment. The other collections may be missing.
    m_staEquations->toXml(s);
    if (m_profiles) {
        m_profiles->toXml(s);
    }
    if (m_crossSects && !m_crossSects->GetCrossSectList().isEmpty()) {
        m_crossSects->toXml(s);
    }
    // Superelevation is held as ready-made XML text and written out unchanged, so the strings must
    // already be well formed and escaped.
    for (const QString& element : m_superelevation) {
        s.write(element);
    }
    m_features->toXml(s);
    writeEnd(s, "Alignment");
}
