/*
 * Builds design surfaces in the triangulation engine, draws them into the scene and manages the
 * set that holds them. UpdateTin is the main path: the surface's kind selects a build from LandXML
 * points, from job points and figures, or none for a file surface, and the result is then drawn.
 * The engine is addressed by surface name, passed as local 8-bit text. Redraw replaces the earlier
 * geometry, while RedrawSurface puts that off to a later event-loop turn and merges repeated
 * requests. Hooks registered during static initialisation let other code work with surface sets.
 */
#include "design/surface/SurfaceQV.h"
#include "design/NameMap.h"
#include "design/SurfaceCollectionQV.h"
#include "design/SurfaceSetHooks.h"
#include "tools/FeatureControl.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Definition.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/SourceData.h"

#include "design/DesignHost.h"
#include "design/CgPointsQV.h"
#include "tools/figures/CFiguresBase.h"
#include "design/surface/LinePtr.h"
#include "design/surface/PointDouble.h"
#include "design/surface/SurfaceXmlLogic.h"
#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "view/SurfaceContourSink.h"
#include "platform/surface/TwSurface.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"
#include "tools/QvConst.h"
#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Replaces the text's first conversion (%s, %d, %f and the like) with the
// value, so that a text from the language files is never used as a printf
// format.
QString fillFirst(const QString& format, const QString& value)
{
    static const QString conversions = QStringLiteral("sdifgeSu");
    for (int i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        int j = i + 1;
        // A doubled percent sign is literal text; stepping over both characters keeps the second
        // from being taken for the start of a conversion.
        if (format[j] == u'%') {
            ++i;
            continue;
        }
        // Width, precision and length modifiers are passed over, so "%8.2f" is replaced as a
        // whole.
        while (j < format.size() && (format[j].isDigit() || format[j] == u'.' || format[j] == u'l' || format[j] == u'-'))
            ++j;
        if (j < format.size() && conversions.contains(format[j]))
            return format.left(i) + value + format.mid(j + 1);
    }
    // A text without a conversion still shows the value, at its end.
    return format + value;
}

// A face's palette colour on the map: white on a white map and the
// background colour itself would hide the face, so they take the map's
// foreground colour. Negative: the surface's own colours.
int ColourForFace(int c, const NDCModel& model)
{
    if (c < 0 || c > 255)
        return -1;
    const int scheme = model.GetMapColourScheme();
    const int background = scheme == 2 ? 255 : 0;
    if ((scheme == 2 && (c == 7 || c == 255)) || c == background)
        c = model.GetMapTextColourIndex();
    return c;
}

hk::Key DrawTin(NDCModel& model, int flags, int n, const TwPoint* points, int len, const int* faces)
{
    // The triangles live in a sub-segment of their own whose visibility
    // follows the display options (faces for shading, edges for the lines),
    // so the surface's own visibility switch stays free.
    const hk::Key tin = hk::OpenSegment(QString());
    hk::SetVisibility(QStringLiteral("faces=%1, edges=%2")
                          .arg((flags & SurfaceQV::ShowFaces) ? QStringLiteral("on") : QStringLiteral("off"),
                               (flags & SurfaceQV::ShowTriangles) ? QStringLiteral("on") : QStringLiteral("off")));

    // Shifted in double precision: survey coordinates as floats would move
    // the triangles by decimetres before they reach the model frame.
    std::vector<float> xyz(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        double x = points[i].x, y = points[i].y, z = points[i].z;
        model.ShiftToOrigin(x, y, z);
        xyz[size_t(i) * 3] = float(x);
        xyz[size_t(i) * 3 + 1] = float(y);
        xyz[size_t(i) * 3 + 2] = float(z);
    }

    // Faces grouped by their colour (-1 keeps the surface colours).
    std::map<int, std::vector<int>> byColour;
    int nColours = 0;
    const int* colours = nullptr;
    // Face colours need both the service switch and a colour list from the engine; otherwise the
    // faces share key -1 and go out as one shell.
    const bool colour = surfaceServices().colourFaces() && twGetFaceColorList(&nColours, &colours);
    int faceIndex = 0;
    for (int i = 0; i < len;) {
        // The list holds runs of a corner count followed by that many point indices:
        // 3,0,1,2,3,2,1,3 is two triangles. The sign of a count is ignored for stepping but kept
        // in the copied run.
        const int count = std::abs(faces[i]);
        // A run that would reach past the end of the list stops the loop instead of being read
        // beyond the array.
        if (i + count >= len)
            break;
        int c = -1;
        if (colour && faceIndex < nColours)
            c = ColourForFace(colours[faceIndex], model);
        std::vector<int>& list = byColour[c];
        list.insert(list.end(), faces + i, faces + i + 1 + count);
        i += count + 1;
        ++faceIndex;
    }

    for (const auto& [c, list] : byColour) {
        if (c >= 0) {
            hk::OpenSegment(QString());
            hk::SetColorByIndex(QStringLiteral("faces"), c);
            // With the faces hidden, the colour goes to the edges so that the lines still show it;
            // with faces shown, the edges keep the surface's own colour.
            if ((flags & SurfaceQV::ShowTriangles) && !(flags & SurfaceQV::ShowFaces))
                hk::SetColorByIndex(QStringLiteral("edges"), c);
        }
        // One group uses the complete point array, so its indices are valid as they stand and no
        // renumbering is needed.
        if (byColour.size() == 1) {
            model.InsertShell(n, xyz.data(), int(list.size()), list.data(), 0);
        } else {
            // Each shell takes only the points its faces use.
            std::vector<int> remap(size_t(n), -1);
            std::vector<float> used;
            std::vector<int> local;
            local.reserve(list.size());
            for (size_t i = 0; i < list.size();) {
                const int count = std::abs(list[i]);
                local.push_back(list[i]);
                for (int k = 1; k <= count; ++k) {
                    const int v = list[i + size_t(k)];
                    // A point is copied at its first use and reused afterwards. A first face
                    // 3,7,9,12 becomes 3,0,1,2, and a later corner 9 in the same group becomes 1
                    // again.
                    if (remap[size_t(v)] < 0) {
                        remap[size_t(v)] = int(used.size() / 3);
                        used.insert(used.end(), xyz.begin() + v * 3, xyz.begin() + v * 3 + 3);
                    }
                    local.push_back(remap[size_t(v)]);
                }
                i += size_t(count) + 1;
            }
            model.InsertShell(int(used.size() / 3), used.data(), int(local.size()), local.data(), 0);
        }
        if (c >= 0)
            hk::CloseSegment();
    }
    hk::CloseSegment();
    return tin;
}

QString surfaceText(int id, const char* english)
{
    // The English text is the fallback when the language files give nothing for the id.
    const QString text = CLoadStr(id);
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

// Forcing many file edges back can take long on a controller: the user
// decides, yes being the default.
bool AskManyEdges(int missing)
{
    CPrompt prompt(surfaceText(15566, "Surface"));
    return prompt.AskYesNo(surfaceText(15567, "%1 triangle edges of the file are missing from the surface. Add "
                                              "them? This can take a long time.")
                               .arg(missing),
                           1)
        == 1;
}

// The surface keeps to the file's triangles (its first face set), so that
// the hull the engine fills between them adds no area or volume.
void KeepFileFaces(const QByteArray& name, const Definition& definition, const QHash<qint64, int>& position)
{
    if (definition.FacesMap().isEmpty() || !definition.FacesMap().first())
        return;
    std::vector<int> corners;
    for (const LXF* face : definition.FacesMap().first()->Flist()) {
        const std::span<const int> ids = face->indexView();
        // A face is left out unless its first three ids were handed to the engine, because the
        // engine takes corners as positions in its point list and not as file ids.
        if (ids.size() < 3 || !position.contains(ids[0]) || !position.contains(ids[1]) || !position.contains(ids[2]))
            continue;
        for (int k = 0; k < 3; ++k)
            corners.push_back(position.value(ids[k]));
    }
    twSetSurfaceFaces(name.constData(), corners);
}

} // namespace

SurfaceServices& surfaceServices()
{
    // Created at the first call, so code running during static initialisation can use it whatever
    // the order of the files.
    static SurfaceServices services;
    return services;
}

// ------------------------------------------------------------------ SurfaceQV

SurfaceQV::SurfaceQV(Object* parent) : Surface(parent)
{
}

namespace {

// Surfaces whose drawing waits for the end of the event-loop turn; a surface
// deleted meanwhile leaves the set.
QSet<SurfaceQV*>& pendingRedraws()
{
    static QSet<SurfaceQV*> pending;
    return pending;
}

} // namespace

SurfaceQV::~SurfaceQV()
{
    // Without this, the queued redraw would call Redraw on a deleted surface.
    pendingRedraws().remove(this);
    delete m_sourceData;
}

void SurfaceQV::RedrawSurface()
{
    QCoreApplication* loop = QCoreApplication::instance();
    // With no application object there is no event loop to run a timer, so the drawing happens at
    // once.
    if (!loop) {
        Redraw();
        return;
    }
    QSet<SurfaceQV*>& pending = pendingRedraws();
    // A set that already holds something has its timer queued, so just the first request starts
    // one. Storing 500 points within one turn leads to a single redraw.
    const bool first = pending.isEmpty();
    pending.insert(this);
    if (!first)
        return;
    // A redraw walks every triangle: one per turn keeps a run of stores
    // linear in the points stored.
    QTimer::singleShot(0, loop, [] {
        // The set is emptied before the drawing starts, so a request made during a Redraw finds it
        // empty and queues a new turn.
        const QSet<SurfaceQV*> due = std::exchange(pendingRedraws(), {});
        for (SurfaceQV* s : due)
            s->Redraw();
    });
}

bool SurfaceQV::IsRedrawPending() const { return pendingRedraws().contains(const_cast<SurfaceQV*>(this)); }

// Adds one point to a surface that is already built and defers the drawing. An unbuilt surface is
// built in full from its source instead, and a hidden one is left alone with result 0.
int SurfaceQV::AddJobPoint(double east, double north, double elevation)
{
    if (!isShown())
        return 0;
    if (!isBuilt())
        return UpdateTin(1);
    const QByteArray name = getNameChar();
    if (!twAddPntToSurface(name.constData(), east, north, elevation))
        return 0;
    RedrawSurface();
    return 1;
}

void SurfaceQV::SetSourceData(SourceData* data)
{
    // Takes ownership of the data. Passing the object already held must change nothing, since it
    // would otherwise be deleted and then kept.
    if (data != m_sourceData) {
        delete m_sourceData;
        m_sourceData = data;
    }
}

QByteArray SurfaceQV::getNameChar() const
{
    // ReadSurfaceFile converts engine names with the matching fromLocal8Bit; both directions have
    // to use the same encoding, or the engine would not find the surface.
    return getName().toLocal8Bit();
}

void SurfaceQV::getHUDInfo(QString& text) const
{
    text = designText(28121) + getName();
}

int SurfaceQV::CreateSegment(const QString& name)
{
    const int r = CreateNDCSegment(name);
    // Flags a caller wants on the new surface have to be set after this call, as ReadSurfaceFile
    // does.
    clearFlags(DisplayBits | DisplayReserved);
    return r;
}

void SurfaceQV::toXml(FStream& s) const
{
    // File and job-point surfaces are the program's own, not design data.
    if (m_surfaceKind == KindFile || m_surfaceKind == KindJobPoints)
        return;
    // Source data goes before the definition, which is the order the LandXML schema gives for a
    // Surface element.
    writeOpen(s);
    if (m_sourceData)
        m_sourceData->toXml(s);
    if (m_definition)
        m_definition->toXml(s);
    writeEnd(s, "Surface");
}

// Brings engine and scene in line with the surface's shown state. A shown surface is built when it
// is not yet built or force is 1; a hidden one that was built is dropped. The result is 0 when a
// build failed or was cancelled, and that way out skips the redraw.
int SurfaceQV::UpdateTin(int force, QWidget* window)
{
    const QByteArray name = getNameChar();
    if (!isShown() || (isBuilt() && force != 1)) {
        if (!isShown() && isBuilt()) {
            // A file surface has no source here to build it again from.
            if (m_surfaceKind != KindFile)
                twClearSurface(name.constData());
            // For a file surface just the mark is cleared. Its triangles stay in the engine, so
            // showing it again needs no build and sets the mark back.
            m_built = 0;
        }
    } else if (m_surfaceKind == KindLandXml || m_surfaceKind == KindJobPoints || m_surfaceKind == KindFile) {
        // A file surface keeps this value, as ReadSurfaceFile has already loaded it into the
        // engine.
        int ok = 1;
        if (m_surfaceKind == KindLandXml)
            ok = BuildFromLandXML(window, surfaceServices().preserveTin() ? 1 : 0);
        else if (m_surfaceKind == KindJobPoints)
            ok = BuildFromJobPoints(window);
        if (!ok)
            return 0;
        m_built = 1;
    }
    Redraw();
    UpdateVisibility();
    RefreshSceneView();
    return 1;
}

// Gives the file's points to the engine and, with preserve set to 1, compares the engine's
// triangles with the file's and forces missing edges in as breaklines. Cancelling during the point
// list fails the build with 0; later cancels return 1 and keep the triangulation reached.
int SurfaceQV::BuildFromLandXML(QWidget* window, int preserve)
{
    Q_UNUSED(window);
    const Definition* definition = getDefinition();
    if (!definition)
        return 0;
    CProgressWnd progress(nullptr, designText(28117));
    progress.SetText(designText(28118));
    progress.SetRange(0, 102, 1);
    progress.StepIt();
    const QByteArray name = getNameChar();
    twClearSurface(name.constData());
    twAddListStart(name.constData());
    const LXPnts* pnts = definition->getPnts();
    if (!pnts) {
        // The list opened above is closed on the early returns too, so the engine is not left
        // waiting for more points.
        twAddListEnd();
        return 0;
    }
    CSurfaceXmlLogic logic;
    // The reader took the file into the job's unit, which the engine works
    // in as for the job's points and the positions it is asked at.
    // Each id's position in the engine's point list, for the file's faces.
    QHash<qint64, int> position;
    int given = 0;
    // At least 1, since a list of fewer than 100 points would otherwise give a modulo by zero
    // below. For 5000 points the bar moves after each 50.
    const int every = qMax(1, int(pnts->getP().size() / 100));
    int read = 0;
    for (auto it = pnts->getP().cbegin(); it != pnts->getP().cend(); ++it) {
        if (++read % every == 0) {
            progress.StepIt();
            if (progress.PeekAndPump()) {
                twAddListEnd();
                return 0;
            }
        }
        const LXP* p = it.value();
        if (!p)
            continue;
        // A coordinate the file did not give goes in as NOVALUE, which keeps the point, and so its
        // position in the list.
        const double e = p->hasValue_Easting() ? p->getEasting() : NOVALUE;
        const double n = p->hasValue_Northing() ? p->getNorthing() : NOVALUE;
        const double z = p->hasValue_Elevation() ? p->getElevation() : NOVALUE;
        twAddListPnt(e, n, z);
        if (preserve == 1) {
            logic.AddPoint(it.key(), e, n, z);
            position.insert(it.key(), given);
        }
        // Counts just the points handed over: after a null entry the next point takes the position
        // the null one would have had, matching the engine's list.
        ++given;
    }
    twAddListEnd();
    if (preserve != 1)
        return 1;

    progress.Clear();
    progress.SetText(designText(15565));
    progress.SetRange(0, 4, 1);
    progress.PeekAndPump();
    // The triangles are needed now, because the steps below read the engine's vertices and
    // neighbours to find out which file edges it lacks.
    twCallTri();
    // A cancel from here on keeps the surface the engine has triangulated.
    if (progress.PeekAndPump())
        return 1;
    const int count = logic.GetPointCount();
    const size_t size = static_cast<size_t>(count);
    std::vector<double> xs(size), ys(size), zs(size);
    int n = 0;
    const int* neighbours = nullptr;
    const int* ends = nullptr;
    // More vertices than file points (crossing breaklines, none here) do not
    // fit: the counts then differ and the engine's own triangles stand.
    if (!twGetPointsCurrentSurface(count, &n, xs.data(), ys.data(), zs.data(), &neighbours, &ends)
        || !logic.MatchEnginePoints(n, xs.data(), ys.data(), zs.data()))
        return 1;
    progress.StepIt();
    if (progress.PeekAndPump() || !logic.CollectEngineEdges(n, neighbours, ends))
        return 1;
    progress.StepIt();
    if (progress.PeekAndPump())
        return 1;
    // With no edge missing, the file's faces can be set directly and no breaklines are needed.
    const int missing = logic.FindMissingEdges(definition);
    if (missing == 0) {
        KeepFileFaces(name, *definition, position);
        return 1;
    }
    if (progress.PeekAndPump())
        return 1;
    // An unattended run adds the edges without asking.
    const SurfaceServices& sv = surfaceServices();
    const CQVBaseApp* app = QVGetBaseApp();
    const bool unattended = app && app->IsUnattended();
    // Exactly 1000 missing edges still go in without a question; 1001 ask. A confirmation
    // callback, when set, replaces the dialog. Declining returns 1 with the engine's own
    // triangles.
    if (missing > 1000 && !unattended
        && !(sv.confirmManyEdges ? sv.confirmManyEdges(missing) : AskManyEdges(missing)))
        return 1;
    twAddBrkListStart_multiple(name.constData(), 1000);
    const QString edgeText = designText(15568);
    progress.SetText(edgeText.arg(1).arg(missing));
    progress.SetRange(0, missing, 100);
    int added = 0;
    for (int j = 0; j < missing; ++j, ++added) {
        // Leaves the loop rather than the method, so that the breakline list is still closed
        // below.
        if (progress.PeekAndPump())
            break;
        const CLinePtr* edge = logic.GetMissingEdge(j);
        // Each missing edge goes in as its own pair of points, the first passed with 1 and the
        // second with 0.
        twAddBrkListPnt_multiple(1, edge->first->easting, edge->first->northing, edge->first->elevation, 1000);
        twAddBrkListPnt_multiple(0, edge->second->easting, edge->second->northing, edge->second->elevation, 1000);
        if (j % 100 == 0) {
            progress.SetText(edgeText.arg(j).arg(missing));
            progress.StepIt();
        }
    }
    progress.SetText(edgeText.arg(missing).arg(missing));
    twAddBrkListEnd_multiple();
    // A cancel part way leaves file triangles the engine lacks: its own
    // triangles then stand.
    if (added == missing)
        KeepFileFaces(name, *definition, position);
    return 1;
}

// Builds the surface from the job's points and then adds the figures as breaklines. Both parts are
// optional: without a point group or figures the lists stay empty or unopened and the build still
// returns 1. A cancel returns 0.
int SurfaceQV::BuildFromJobPoints(QWidget* window)
{
    Q_UNUSED(window);
    const QByteArray name = getNameChar();
    twClearSurface(name.constData());
    twAddListStart(name.constData());
    CgPointsQV* group = designHost().jobPointGroup();
    const int n = group ? int(group->GetNameMap().map().size()) : 0;
    CProgressWnd progress(nullptr, designText(28117));
    if (n > 0) {
        progress.SetText(designText(28118));
        // Rounded up to whole hundreds: 250 points give 3 steps, two inside the loop and the last
        // one after the list is closed.
        progress.SetRange(0, (n + 99) / 100, 1);
    }
    if (group) {
        int seen = 0;
        for (Object* o : group->GetNameMap().map()) {
            if (++seen % 100 == 0) {
                progress.StepIt();
                if (progress.PeekAndPump()) {
                    twAddListEnd();
                    return 0;
                }
            }
            const auto* p = dynamic_cast<const CgPoint*>(o);
            // The map holds plain objects, so entries that are not points are skipped, along with
            // points that JoinsSurface refuses.
            if (!p || !CgPointsQV::JoinsSurface(p))
                continue;
            twAddListPnt(p->getEasting(), p->getNorthing(), p->getElevation());
        }
    }
    twAddListEnd();
    if (n > 0) {
        progress.StepIt();
        if (progress.PeekAndPump())
            return 0;
    }
    if (CFiguresBase* figures = designHost().jobFigures(); figures && figures->GetFirstFigure()) {
        // The figures form a linked list without a length, so they are walked once just to size
        // the progress bar.
        int f = 0;
        for (const FigInfo* fig = figures->GetFirstFigure(); fig; fig = fig->next)
            ++f;
        twAddBrkListStart_multiple(name.constData(), 1000);
        progress.SetText(designText(28221));
        progress.SetRange(0, (f + 9) / 10, 1);
        progress.SetPos(0);
        int counted = 0;
        for (const FigInfo* fig = figures->GetFirstFigure(); fig; fig = fig->next) {
            // A figure whose feature excludes it gives no breakline; a figure without a feature
            // takes part.
            if (fig->feature && fig->feature->GetExcludeFromSurface() != 0)
                continue;
            AddFigureBreaklines(fig);
            if (++counted % 10 == 0) {
                progress.StepIt();
                if (progress.PeekAndPump()) {
                    twAddBrkListEnd_multiple();
                    return 0;
                }
            }
        }
        twAddBrkListEnd_multiple();
    }
    return 1;
}

// Walks the figure's points and sends its lines and arcs through the scene model in capture mode.
// The caller has to have a breakline list open, and capture mode has to be switched off again
// before ordinary drawing goes on.
void SurfaceQV::AddFigureBreaklines(const FigInfo* figure)
{
    NDCModel* model = SceneModel();
    if (!figure || !model) {
        return;
    }
    model->SetCaptureMode(1);
    model->SetStartNewBreakLine(1);
    for (const SegmentPnt* n = figure->first; n; n = n->next) {
        const SegmentPnt* q = n->next;
        // A piece starts at a point of type 0 or 6, and the type of the point after it decides
        // whether it is a line or an arc.
        if (!q || (n->type != 0 && n->type != 6)) {
            continue;
        }
        int turn = 0;
        // A spline's last step is kept as a chord too: dropping it would
        // leave the figure's end out of the surface.
        if (q->type == 0 || q->type == 6) {
            model->InsertLine(&n->pnt, &q->pnt, 1);
        } else if (q->type == 1 || q->type == 2) {
            // The point after the centre is the arc's end. For types 0, 1, 0 the arc runs from the
            // first point to the third around the second. If the figure stops at the centre, a
            // straight line to it is used.
            if (q->next) {
                model->InsertFigureArcCentre(n->pnt, q->pnt, q->next->pnt, q->type == 2, &turn);
            } else {
                model->InsertLine(&n->pnt, &q->pnt, 1);
            }
            n = q; // the centre is no vertex of the breakline
        } else if (q->type == 3) {
            // Here the middle point is passed as the second of three points of the arc, again with
            // a straight line when the third is absent.
            if (q->next) {
                model->InsertFigureArc3Pnt(n->pnt, q->pnt, q->next->pnt, &turn);
            } else {
                model->InsertLine(&n->pnt, &q->pnt, 1);
            }
            // The loop's own step then reaches the arc's end point, which starts the next piece.
            n = q;
        }
    }
    model->SetCaptureMode(0);
    model->SetStartNewBreakLine(1);
}

void SurfaceQV::Redraw()
{
    bool changed = false;
    // Old geometry goes first, and the keys are zeroed even when the scene has already lost them,
    // so that a stale key is not deleted twice. Removal alone also counts as a change, which gets
    // a surface just hidden off the screen.
    for (std::intptr_t* key : {&m_tinShell, &m_contours}) {
        if (*key) {
            if (hk::IsValidKey(hk::Key(*key)))
                DeleteGeometryByKey(hk::Key(*key));
            *key = 0;
            changed = true;
        }
    }
    const QByteArray name = getNameChar();
    NDCModel* model = SceneModel();
    const hk::Key segment = hk::Key(getSegmentKey());
    const bool hasSegment = getSegmentKey() && hk::IsValidKey(segment) && model;
    const int flags = getFlags();

    // twGetPoints takes no name, so twTinNew has to be called with this surface's name before it.
    if (isBuilt() && (flags & (ShowTriangles | ShowFaces)) && twTinNew(name.constData())) {
        int n = 0, len = 0;
        const TwPoint* points = nullptr;
        const int* faces = nullptr;
        if (twGetPoints(&n, &points, &len, &faces) && hasSegment && n > 0 && len > 0) {
            hk::OpenSegmentByKey(segment);
            m_tinShell = std::intptr_t(DrawTin(*model, flags, n, points, len, faces));
            hk::CloseSegment();
            changed = true;
        }
    }

    if (flags & ShowContours) {
        if (!hasSegment) {
            // The triangles may have been removed above, so the view is refreshed even though no
            // contours can be drawn.
            RefreshSceneView();
            return;
        }
        // Contours land in the model frame; a surface drawn first sets that
        // frame from its own points, so the floats stay near zero.
        if (!model->IsOriginSet() && twTinNew(name.constData())) {
            int n = 0, len = 0;
            const TwPoint* points = nullptr;
            const int* faces = nullptr;
            if (twGetPoints(&n, &points, &len, &faces) && n > 0) {
                double x = points[0].x, y = points[0].y, z = points[0].z;
                // Called for its effect on the model, which takes its origin from this point; the
                // shifted coordinates are not used.
                model->ShiftToOrigin(x, y, z);
            }
        }
        // The sink has to be registered and the contour segment open before twContour runs,
        // because the lines arrive during that call.
        RegisterSurfaceContourSink();
        hk::OpenSegmentByKey(segment);
        m_contours = std::intptr_t(hk::OpenSegment(QStringLiteral("contours")));
        twContour(name.constData(), 0, model->OriginX(), model->OriginY(), model->OriginZ(), 0);
        // Closes the contour segment first and then the surface's own, the reverse of the opening
        // order.
        hk::CloseSegment();
        hk::CloseSegment();
        changed = true;
    }
    if (changed)
        RefreshSceneView();
}

void SurfaceQV::GetStatisticsText(QString& text) const
{
    // Cleared first, so an unbuilt surface or an engine without figures for it gives an empty
    // text.
    text.clear();
    if (!isBuilt())
        return;
    double d[6];
    int k[3];
    float f[6];
    char engineText[256] = {};
    int k4 = 0;
    const QByteArray name = getNameChar();
    if (!twGetStats(name.constData(), d, k, f, engineText, int(sizeof engineText), &k4))
        return;
    // Lengths, angles, areas and volumes in the job's units, as the
    // application's unit service formats them.
    const SurfaceServices& sv = surfaceServices();
    QStringList lines;
    lines << fillFirst(designText(15115), getName());
    lines << fillFirst(designText(15116), QString::fromLocal8Bit(engineText));
    // The text ids run in step with the arrays: 15117 to 15122 label the six lengths, and 15123 to
    // 15125 the three counts below. Changing an array's order means changing the texts as well.
    for (int i = 0; i < 6; ++i)
        lines << fillFirst(designText(15117 + i), sv.formatLength(d[i]));
    for (int i = 0; i < 3; ++i)
        lines << fillFirst(designText(15123 + i), QString::number(k[i]));
    lines << fillFirst(designText(15126), sv.formatAngle(f[0]));
    lines << fillFirst(designText(15127), sv.formatAngle(f[1]));
    lines << fillFirst(designText(15128), sv.formatArea(f[2]));
    lines << fillFirst(designText(15129), sv.formatArea(f[3]));
    lines << fillFirst(designText(15130), sv.formatVolume(f[4]));
    lines << fillFirst(designText(15131), sv.formatVolume(f[5]));
    lines << fillFirst(designText(15132), QString::number(k4));
    // Joined without a separator, so any line break has to come from the language texts
    // themselves.
    text = lines.join(QString());
}

// ----------------------------------------------------------------- SurfacesQV

SurfacesQV::SurfacesQV(Object* parent) : Surfaces(parent), m_surfaces(new SurfaceCollectionQV(nullptr))
{
}

SurfacesQV::~SurfacesQV()
{
    delete m_surfaces;
}

int SurfacesQV::CreateSegment(const QString& name)
{
    const int r = CreateNDCSegment(name);
    // The set's segment starts switched off, while the flags added below already ask for triangles
    // and faces.
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        hk::SetVisibility(QStringLiteral("off"));
        hk::CloseSegment();
    }
    addFlags(SurfaceQV::ShowTriangles | SurfaceQV::ShowFaces);
    return r;
}

// Loads a surface file into the engine and makes a design surface for each name it reports, apart
// from the two skipped below. The result 1 says that the file was read, even if no surface came of
// it.
int SurfacesQV::ReadSurfaceFile(const QString& path)
{
    std::vector<std::string> names;
    if (!twReadTwb(QFile::encodeName(path).constData(), &names))
        return 0;
    for (const std::string& n : names) {
        if (n == "." || n == "DOT")
            continue;
        auto* surface = new SurfaceQV(this);
        const QString name = QString::fromLocal8Bit(n.c_str());
        surface->setName(name);
        surface->setSurfaceKind(SurfaceQV::KindFile);
        surface->CreateSegment(name);
        // Has to follow CreateSegment, which clears the display bits.
        surface->addFlags(FlagDrawn);
        surface->setVisible();
        m_surfaces->setAt(name, surface);
    }
    return 1;
}

void SurfacesQV::toXml(FStream& s) const
{
    writeOpen(s);
    m_surfaces->toXml(s);
    writeEnd(s, "Surfaces");
}

namespace {

Object* CreateSurfaceSet(Object* parent, const QString& name)
{
    auto* set = new SurfacesQV(parent);
    set->setName(name);
    set->CreateSegment(name);
    return set;
}

SurfacesQV* AsSurfaceSet(Object* o)
{
    // Null for an object of another class; the hooks that read files and remove surfaces then
    // answer 0.
    return dynamic_cast<SurfacesQV*>(o);
}

int ReadSurfaceSetFile(Object* o, const QString& path)
{
    SurfacesQV* set = AsSurfaceSet(o);
    return set ? set->ReadSurfaceFile(path) : 0;
}

// Removes the surfaces of one kind from the scene, the engine and the set, and returns how many
// went. Surfaces of other kinds stay.
int RemoveSurfacesOfKind(Object* o, int kind)
{
    SurfacesQV* set = AsSurfaceSet(o);
    if (!set)
        return 0;
    NameMap& map = set->GetSurfaceCollection()->map();
    int removed = 0;
    for (auto it = map.begin(); it != map.end();) {
        auto* surface = dynamic_cast<SurfaceQV*>(it.value());
        if (!surface || surface->getSurfaceKind() != kind) {
            ++it;
            continue;
        }
        if (surface->getSegmentKey() && hk::IsValidKey(hk::Key(surface->getSegmentKey())))
            DeleteGeometryByKey(hk::Key(surface->getSegmentKey()));
        // The engine's copy is cleared while the object still exists, since the name comes from
        // it.
        twClearSurface(surface->getNameChar().constData());
        // Erasing gives the iterator to the next entry, so the loop steps forward itself only for
        // entries it keeps.
        it = map.erase(it);
        delete surface;
        ++removed;
    }
    return removed;
}

// The initialiser runs for its side effect: it fills in the hooks while static objects are set up,
// and the returned bool merely gives the lambda a variable to initialise.
[[maybe_unused]] const bool g_surfaceSetHooks = [] {
    SurfaceSetHooks hooks;
    hooks.createSet = &CreateSurfaceSet;
    hooks.asSet = &AsSurfaceSet;
    hooks.readFile = &ReadSurfaceSetFile;
    hooks.removeSurfacesOfKind = &RemoveSurfacesOfKind;
    setSurfaceSetHooks(hooks);
    return true;
}();

} // namespace
