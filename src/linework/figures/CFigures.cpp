/*
 * Keeps a job's figures, chains of points with a segment type at each node, as a linked list in
 * memory backed by a table beside the point database. Open fills the list from the table,
 * JoinFigure extends it point by point and saves as it goes, and WriteChains streams it out as
 * XML. Raw pointers to figures and nodes sit in the active figure, the picked node, the graphics
 * key map and the registered watchers, so OnFigureRemoved or OnNodeRemoved has to run before
 * anything those can reach is deleted. The highest sequence per feature is cached and recounted
 * from the list once a removal has marked it dirty.
 */
#include "linework/figures/CFigures.h"

#include <QFileInfo>
#include <cmath>

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "linework/figures/FigureListDlg.h"
#include "linework/figures/FigureText.h"
#include "linework/figures/FiguresHost.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/figures/DtmAttribute.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXStream.h"
#include "ui/dialogs/Prompt.h"

namespace {

double planDistance(const Pnt& a, const Pnt& b)
{
    // Without coordinates the distance counts as infinite, so the "too close" tests in JoinFigure
    // are false and such a point is not taken for a repeat of the last one.
    if (!a.HasXY() || !b.HasXY()) {
        return HUGE_VAL;
    }
    return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}

// Segment types whose node shapes an arc between its neighbours. JoinFigure uses this to refuse
// two such nodes in a row, syncCurveFlag to mark the point as curved.
bool isArcMiddle(int type)
{
    return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint;
}

// A language text compared only when the module has it, so that a missing
// module never turns every empty code into a match.
bool equalsText(const QString& value, int id, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const QString t = FigureTextOrEmpty(id);
    return !t.isEmpty() && value.compare(t, cs) == 0;
}

// A JobPoint answers through its own getPnt, other points through the base one. The pointer must
// not be null.
Pnt pointOf(const CgPoint* p)
{
    if (const auto* jp = dynamic_cast<const JobPoint*>(p)) {
        return jp->getPnt();
    }
    return p->getPnt();
}

// One list shared by every CFigures object, built on first use so that registration works even
// during static initialisation. It does not own the watchers.
QList<FigureRemovalWatcher*>& watchers()
{
    static QList<FigureRemovalWatcher*> list;
    return list;
}

} // namespace

// Null and repeated registrations are ignored, so a watcher is told once per removal and one
// UnwatchFigureRemovals is enough. A watcher must unregister before it is destroyed, and not from
// inside a callback, because the list is being iterated then.
void WatchFigureRemovals(FigureRemovalWatcher* watcher)
{
    if (watcher && !watchers().contains(watcher)) {
        watchers().append(watcher);
    }
}

void UnwatchFigureRemovals(FigureRemovalWatcher* watcher) { watchers().removeAll(watcher); }

CFigures::CFigures(Object* parent) : CFiguresBase(parent) {}

CFigures::~CFigures() { Clear(); }

// "site.dbf" or "site.DBF" gives "site_figures.dbf"; a path without the extension just gets the
// suffix. An empty path, or one that is only ".dbf", gives an empty result, which Open takes as
// "no table".
QString CFigures::FigureTablePath(const QString& pointDatabasePath)
{
    QString path = pointDatabasePath;
    if (path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)) {
        path.chop(4);
    }
    return path.isEmpty() ? QString() : path + QStringLiteral("_figures.dbf");
}

int CFigures::Open(CSvPnts* points)
{
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    return Open(points, group ? FigureTablePath(group->GetDatabasePath()) : QString());
}

// Returns 1 when a table is open, whether read, upgraded or newly created, and 0 otherwise. The
// figures of the previous table are dropped in either case, and m_points stays set even when 0 is
// returned.
int CFigures::Open(CSvPnts* points, const QString& path)
{
    m_points = points;
    Clear();
    m_db.DBClose();
    // Each opened table may report a failed write once; see OnWriteFailed.
    m_writeReported = false;
    if (path.isEmpty()) {
        return 0;
    }
    bool ok = false;
    if (QFileInfo::exists(path)) {
        int status = 0;
        if (m_db.DBOpen(path, status)) {
            LoadFromStore();
            // Status 1 is the one failure that is answered with an upgrade. The table is closed
            // around DBUpgrade and must then open normally before it is read.
            ok = true;
        } else if (status == 1) {
            m_db.DBClose();
            const int upgraded = m_db.DBUpgrade(path);
            m_db.DBClose();
            if (upgraded && m_db.DBOpen(path, status)) {
                LoadFromStore();
                ok = true;
            }
        }
    } else {
        // A table is created only when no file exists at the path, so one that fails to open is
        // not replaced by an empty one.
        ok = m_db.DBCreate(path) != 0;
    }
    if (!ok) {
        // The table is left exactly as found; the job goes on without figures.
        const QString detail = m_db.ErrorText();
        m_db.DBClose();
        CPrompt prompt(FigureText(TextOpenTitle));
        prompt.ShowNotice(detail.isEmpty() ? FigureText(TextOpenFailed)
                                           : FigureText(TextOpenFailed) + QLatin1Char('\n') + detail);
        return 0;
    }
    return 1;
}

void CFigures::Close()
{
    Clear();
    m_db.DBClose();
    m_points = nullptr;
}

// Reads one record per node and starts a new figure whenever the figure number changes, so the
// records of a figure have to be consecutive. Numbers 3, 3, 5 give two figures; with 3, 5, 3 the
// last run becomes a separate figure that finishLoadedFigure discards.
void CFigures::LoadFromStore()
{
    const long count = m_db.RecCount();
    // Also guards the percentage below, which divides by count.
    if (count <= 0) {
        return;
    }
    CEdFcfDocBase* features = figuresHost().featureDoc();
    CProgressWnd progress(nullptr, FigureText(TextLoadTitle), FALSE, FALSE);
    progress.SetRange(0, 100, 5);
    QString line = FigureText(TextLoadLine);
    progress.SetText(line.contains(QLatin1String("%1")) ? line.arg(count) : line);
    progress.Show();

    FigInfo* figure = nullptr;
    int figureNumber = 0;
    long read = 0;
    int lastStep = 0;
    SegmentRec rec;
    for (int more = m_db.RecFirst(); more; more = m_db.RecNext()) {
        m_db.RecGet(rec);
        ++read;
        const int percent = int(read * 100 / count);
        // The bar moves only after a gain of five percent or more: with 1000 records that is every
        // 50th, which keeps message pumping and memory checks rare.
        if (percent - lastStep >= 5) {
            lastStep = percent;
            figuresHost().checkLowMemory();
            progress.StepIt();
            progress.PeekAndPump(FALSE);
        }
        if (rec.figureNumber <= 0) {
            continue;
        }
        if (!figure || rec.figureNumber != figureNumber) {
            if (figure) {
                finishLoadedFigure(figure);
            }
            figureNumber = rec.figureNumber;
            figure = CreateFigInfo();
            figure->number = short(rec.figureNumber);
            figure->kind = short(rec.kind);
            figure->featureSequence = short(rec.featureSequence);
            figure->ended = rec.ended;
            figure->name = rec.figureName;
            figure->code = rec.featureCode;
            if (features) {
                QString code = rec.featureCode;
                // The full code is tried first. If it finds no feature of its own, the lookup
                // falls back to its first 32 characters, while figure->code keeps the stored text
                // uncut.
                if (!features->FindFeatNotDefault(code)) {
                    code = code.left(32);
                }
                figure->feature = features->FindFeat(code);
            }
        }
        CgPoint* point = m_points ? m_points->FindPoint(rec.pointName) : nullptr;
        if (!point) {
            continue; // the record stays in the table
        }
        // Nodes are appended in record order. The stored sequence is kept, so a skipped record
        // leaves a gap such as 1, 2, 4.
        SegmentPnt* node = CreateSegment(figure, pointOf(point), rec.segmentType, figure->last);
        node->sequence = rec.sequence;
        syncCurveFlag(rec.pointName, rec.segmentType);
    }
    progress.Hide();
    // No change of number follows the last figure, so it is finished here.
    if (figure) {
        finishLoadedFigure(figure);
    }
}

void CFigures::finishLoadedFigure(FigInfo* figure)
{
    // A figure number stored twice (another program's table) keeps its first
    // figure; the later one has no number to live under.
    if (figureByNumber(figure->number)) {
        delete figure;
        return;
    }
    InsertFigure(figure, 1);
}

// Sets the point's geometry flag to 2 for arc and spline nodes and to 1 for the rest. The point is
// written back only if the flag changes, so opening a job does not rewrite every point.
void CFigures::syncCurveFlag(const QString& pointName, int type)
{
    auto* point = dynamic_cast<JobPoint*>(m_points ? m_points->FindPoint(pointName) : nullptr);
    if (!point) {
        return;
    }
    const int flag = (isArcMiddle(type) || type == SegSpline) ? 2 : 1;
    if (point->GetGeometry() != flag) {
        point->SetGeometry(flag);
        if (CgPointsQV* group = m_points->GetPointGroup()) {
            group->UpdatePoint(point);
        }
    }
}

void CFigures::Clear()
{
    // Watchers are told while the figures still exist. They get no call per node here, so a
    // watcher that holds a node must drop it when its figure is reported.
    for (FigInfo* f = m_first; f; f = f->next) {
        for (FigureRemovalWatcher* w : watchers()) {
            w->figureRemoved(f);
        }
    }
    freeAll();
    m_active = nullptr;
    m_picked = nullptr;
    m_byKey.clear();
    // An empty cache matches an empty list, so it is also up to date.
    m_featureSeq.clear();
    m_featureSeqDirty = false;
}

FigInfo* CFigures::CreateFigInfo() const { return new FigInfo; }

// Without a figure the node is left unlinked and belongs to the caller.
SegmentPnt* CFigures::CreateSegment(FigInfo* figure, const Pnt& point, int type, SegmentPnt* previous)
{
    auto* node = new SegmentPnt{point};
    node->type = short(type);
    if (figure) {
        linkNode(figure, node, previous);
    }
    return node;
}

void CFigures::InsertFigure(FigInfo* figure, int draw)
{
    if (!figure) {
        return;
    }
    addToList(figure);
    SegmentPnt* last = GetLastSegment(figure);
    // A figure is closed when its last node repeats the first point's name: 1, 2, 3, 1 is closed.
    // A single node is not, nor are ends with empty names.
    if (last && last != figure->first && !last->pnt.GetIdTxt().isEmpty() &&
        last->pnt.GetIdTxt() == figure->first->pnt.GetIdTxt()) {
        figure->closed = 1;
    }
    // A dirty cache is left alone, because the recount in NextFeatureSequence will find this
    // figure in the list.
    if (figure->feature && !m_featureSeqDirty) {
        short& top = m_featureSeq[figure->feature];
        top = std::max(top, figure->featureSequence);
    }
    if (draw) {
        DrawFigure(figure);
    }
}

// Returns 0, after telling the user, when no number is left. Callers must give up then, before
// creating a figure.
short CFigures::freeNumberFrom(int start)
{
    const short number = GetNextNumAvailFrom(start);
    if (number == 0) {
        // Every figure number is taken: a new one would repeat or wrap.
        CPrompt prompt(FigureText(TextOpenTitle));
        prompt.ShowMessage(FigureText(TextNoNumber));
    }
    return number;
}

// Finds a figure of kind 0 that has not ended and belongs to the feature, preferring the active
// one over the first in the list. Codes are compared only when the feature has one, otherwise all
// figures without a code would match.
FigInfo* CFigures::OpenFigureOf(const FeatureControl* feature) const
{
    if (!feature)
        return nullptr;
    // A figure read back from the table holds the code it was stored with;
    // the feature may have been read again since.
    const auto ofFeature = [feature](const FigInfo* f) {
        return f->kind == 0 && !f->ended
               && (f->feature == feature || (!feature->GetCode().isEmpty() && f->FeatureCode() == feature->GetCode()));
    };
    if (m_active && ofFeature(m_active))
        return m_active;
    for (FigInfo* f = m_first; f; f = f->next)
        if (ofFeature(f))
            return f;
    return nullptr;
}

// One more than the highest sequence in use, so gaps are not refilled: 1, 2, 5 gives 6. A null
// feature gives 0.
short CFigures::NextFeatureSequence(const FeatureControl* feature)
{
    if (!feature) {
        return 0;
    }
    if (m_featureSeqDirty) {
        m_featureSeq.clear();
        for (FigInfo* f = m_first; f; f = f->next) {
            if (f->feature) {
                short& top = m_featureSeq[f->feature];
                top = std::max(top, f->featureSequence);
            }
        }
        m_featureSeqDirty = false;
    }
    const int next = m_featureSeq.value(feature, 0) + 1;
    // Capped before narrowing to short. At the limit the same sequence is handed out again.
    return short(std::min(next, int(CFiguresBase::MaxFigureNumber)));
}

FigInfo* CFigures::AddPointToFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure, int longWay)
{
    return JoinFigure(point, action, feature, figure, longWay, QString());
}

// The point's trimmed description serves as the figure's code if its feature has none. The long
// way round is not offered, so a centre point gives the short arc.
FigInfo* CFigures::AddStoredPointToFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure)
{
    return JoinFigure(point, action, feature, figure, 0, point.GetDesc().trimmed());
}

// Starts a figure when none is given, otherwise appends the point. Null means no action, no free
// number or a failed save of a new figure. An existing figure is returned even if the point was
// refused or could not be saved, so the result does not tell whether it was added.
FigInfo* CFigures::JoinFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure, int longWay,
                              const QString& storedCode)
{
    if (action == ActionNone) {
        return nullptr;
    }
    if (!figure) {
        const short number = freeNumberFrom(figuresHost().lastFigureNumber());
        if (number == 0) {
            return nullptr;
        }
        FigInfo* f = CreateFigInfo();
        f->number = number;
        f->featureSequence = NextFeatureSequence(feature);
        f->kind = 0;
        f->ended = 0;
        if (!feature) {
            if (CEdFcfDocBase* doc = figuresHost().featureDoc()) {
                feature = doc->FindFeat(QString());
            }
        }
        f->feature = feature;
        f->code = feature ? feature->GetCode() : QString();
        if (f->code.isEmpty())
            f->code = storedCode;
        f->name = f->code;
        // No segment leads to the first node, so an arc action starts the figure as a line; only
        // the spline type is kept.
        SegmentPnt* node = CreateSegment(f, point, action == ActionSpline ? SegSpline : SegLine, nullptr);
        node->sequence = 1;
        InsertFigure(f, 1);
        if (!SaveFigure(f)) {
            // Not in the table, so not shown as a figure either.
            OnFigureRemoved(f);
            removeFromList(f);
            delete f;
            m_featureSeqDirty = true;
            return nullptr;
        }
        figuresHost().newFigureStarted(f);
        return f;
    }

    SegmentPnt* last = GetLastSegment(figure);
    int type = SegLine;
    switch (action) {
    case ActionLine:
        if (last && last->pnt.GetIdTxt() == point.GetIdTxt()) {
            return figure;
        }
        type = SegLine;
        break;
    case ActionSpline:
        // Besides a repeated name, a spline refuses a point practically on top of the last one,
        // even under another name.
        if (last && (last->pnt.GetIdTxt() == point.GetIdTxt() || planDistance(last->pnt, point) < 0.00001)) {
            return figure;
        }
        type = SegSpline;
        break;
    case ActionArcPoint:
    case ActionArcCentre:
        // An arc point needs a start node before it that is not itself an arc point, and a
        // distance of at least 0.001 from it.
        if (!last || isArcMiddle(last->type) || planDistance(last->pnt, point) < 0.001) {
            return figure;
        }
        type = action == ActionArcPoint ? SegArcPoint : (longWay ? SegArcLong : SegArcShort);
        break;
    default:
        return figure;
    }
    SegmentPnt* node = CreateSegment(figure, point, type, last);
    node->sequence = last ? last->sequence + 1 : 1;
    // A node that could not be saved is taken out again, so that memory does not run ahead of the
    // table.
    if (!SaveSegment(node)) {
        unlinkNode(node);
        delete node;
        return figure;
    }
    if (m_immediate) {
        DrawFigure(figure);
    }
    return figure;
}

// Key 0 stands for "no graphics" and finds nothing.
SegmentPnt* CFigures::FindNodeByGraphicsKey(std::intptr_t key) const
{
    return key ? m_byKey.value(key, nullptr) : nullptr;
}

void CFigures::SetNodeGraphicsKey(SegmentPnt* node, std::intptr_t key)
{
    if (!node) {
        return;
    }
    // The old entry is removed only if this node owns it; another node of the same run may be the
    // one answering for that key.
    if (node->graphicsKey && m_byKey.value(node->graphicsKey) == node) {
        m_byKey.remove(node->graphicsKey);
    }
    node->graphicsKey = key;
    // Spline runs share one key; the run's first node answers for it.
    if (key && !m_byKey.contains(key)) {
        m_byKey.insert(key, node);
    }
}

// Feature code "KERB" with sequence 3 gives "KERB:3". Without a code the feature's name takes its
// place, and the figure's own name is appended if it differs: "Line:3wall". The feature's current
// code wins over the one stored in the figure.
QString CFigures::GetFigureLabel(const FigInfo* figure)
{
    if (!figure) {
        return QString();
    }
    const FeatureControl* f = figure->feature;
    const QString code = f ? f->GetCode() : figure->code;
    const QString featureName = f ? f->GetName() : QString();
    QString label = QStringLiteral("%1:%2").arg(code.isEmpty() ? featureName : code).arg(figure->featureSequence);
    if (code.isEmpty() && featureName.compare(figure->name, Qt::CaseInsensitive) != 0) {
        label += figure->name;
    }
    return label;
}

// Counts nodes, not distinct points: the closed figure 1, 2, 3, 1 has four.
int CFigures::CountNodes(const FigInfo* figure)
{
    int n = 0;
    for (const SegmentPnt* s = figure ? figure->first : nullptr; s; s = s->next) {
        ++n;
    }
    return n;
}

bool CFigures::HasSplineNodes(const FigInfo* figure)
{
    for (const SegmentPnt* s = figure ? figure->first : nullptr; s; s = s->next) {
        if (s->type == SegSpline) {
            return true;
        }
    }
    return false;
}

// An unknown number leaves no figure active, and the host is told so. The picked node then stays
// as it was.
void CFigures::SetActiveFigure(int number)
{
    m_active = FindFigure(number);
    figuresHost().activeFigureChanged(m_active, GetLastSegment(m_active), false);
    // A picked node must not stay on another figure, so it moves to the first node of the active
    // one.
    if (m_active && m_picked && m_picked->figure != m_active) {
        m_picked = m_active->first;
    }
}

void CFigures::ActivateFigure(FigInfo* figure)
{
    m_active = figure;
    figuresHost().activeFigureChanged(m_active, GetLastSegment(m_active), true);
}

void CFigures::SetPickedNode(SegmentPnt* node)
{
    if (!node) {
        return;
    }
    m_picked = node;
    figuresHost().showLineCommandBar(node);
}

// Returns 1 only if a figure was chosen, and only then writes the outputs, either of which may be
// null. Cancelling keeps the picked node; confirming without a choice clears it.
int CFigures::ChooseFigure(SegmentPnt** node, FigInfo** figure)
{
    CFigureListDlg dlg(this);
    if (dlg.DoModal() != IDOK) {
        return 0;
    }
    FigInfo* chosen = dlg.GetChosenFigure();
    if (!chosen) {
        m_picked = nullptr;
        return 0;
    }
    // A node already picked within the chosen figure is kept.
    if (!m_picked || m_picked->figure != chosen) {
        m_picked = chosen->first;
    }
    if (node) {
        *node = m_picked;
    }
    if (figure) {
        *figure = chosen;
    }
    return 1;
}

// The figure has no nodes yet and is not saved here. It is listed before it becomes active, and
// null is returned if no number is free.
FigInfo* CFigures::StartEmptyFigure(const QString& name, const QString& code)
{
    const short number = freeNumberFrom(figuresHost().lastFigureNumber());
    if (number == 0) {
        return nullptr;
    }
    FigInfo* f = CreateFigInfo();
    f->number = number;
    f->kind = 0;
    f->ended = 0;
    const CEdFcfDocBase* doc = figuresHost().featureDoc();
    f->feature = doc ? doc->FindFeat(code) : nullptr;
    // The code as entered, also when it names no feature of the document
    // (the figure then draws with the default feature, as loading gives it).
    f->code = code;
    f->name = name;
    f->featureSequence = NextFeatureSequence(f->feature);
    InsertFigure(f, 1);
    ActivateFigure(f);
    return f;
}

// Writes one Chain element. Code "KERB" with sequence 3 gives the name "KERB3", with the figure's
// name as description. A feature without a code lends its name instead, and the description is
// left out if it would repeat that name. Without a feature the code is empty and the name starts
// with a pair of quotes.
void CFigures::WriteChain(FStream& s, const FigInfo* figure) const
{
    if (!figure) {
        return;
    }
    const FeatureControl* f = figure->feature;
    QString name, desc, code;
    if (f && !f->GetCode().isEmpty()) {
        code = f->GetCode();
        if (equalsText(code, TextNoDescription) || equalsText(code, TextNoDescription2)) {
            code = QStringLiteral("NODESC");
        }
        name = code + QString::number(figure->featureSequence);
        desc = figure->name;
    } else if (f) {
        code = f->GetName();
        if (equalsText(code, TextNoDescription) || equalsText(code, TextNoDescription2)) {
            code = QStringLiteral("NODESC");
        }
        name = code + QString::number(figure->featureSequence) + QLatin1Char(' ');
        if (figure->name.compare(f->GetName(), Qt::CaseInsensitive) != 0) {
            desc = figure->name;
        }
    } else {
        name = QStringLiteral("\"\":%1 %2").arg(figure->featureSequence).arg(figure->name);
    }
    // Only a figure whose feature takes part in the surface becomes a breakline; one without a
    // feature is ignored.
    const int dtm = f && !f->GetExcludeFromSurface() ? DtmAttribute::Breakline : DtmAttribute::Ignore;
    if (equalsText(desc, TextNoDescription2)) {
        desc = QStringLiteral("NODESC");
    }

    s.write("<Chain name=\"");
    StringObject::streamOut(s, name);
    s.write("\"");
    if (!desc.isEmpty()) {
        s.write(" desc=\"");
        StringObject::streamOut(s, desc);
        s.write("\"");
    }
    s.write(" code=\"");
    StringObject::streamOut(s, code);
    s.write("\" DTMAttribute=\"");
    StringObject::streamOut(s, DtmAttribute::ToString(dtm));
    s.write("\">");
    const bool prefix = figuresHost().prefixCode();
    for (const SegmentPnt* n = figure->first; n; n = n->next) {
        QString ref = n->pnt.GetIdTxt();
        if (prefix) {
            CgPoint* p = m_points ? m_points->FindPoint(ref) : nullptr;
            QString pc = p ? p->getCode() : QString();
            // A point that is missing or has no code still gets a prefix, so point 12 becomes
            // "NODESC12".
            if (!p || pc.isEmpty() || equalsText(pc, TextNoDescription) || equalsText(pc, TextNoDescription2)) {
                pc = QStringLiteral("NODESC");
            }
            ref = pc + ref;
        }
        if (n != figure->first) {
            s.write(" ");
        }
        StringObject::streamOut(s, ref);
    }
    s.write("</Chain>\n");
}

void CFigures::WriteChains(FStream& s) const
{
    // The list holds the newest first; the file reads better oldest first.
    std::vector<const FigInfo*> all;
    for (const FigInfo* f = m_first; f; f = f->next) {
        if (f->kind != 6) {
            all.push_back(f);
        }
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        WriteChain(s, *it);
    }
}

// Shows the first failure only, so that a table that cannot be written does not raise a message
// for each point.
void CFigures::OnWriteFailed(const QString& error)
{
    if (m_writeReported) {
        return;
    }
    m_writeReported = true;
    CPrompt prompt(FigureText(TextOpenTitle));
    prompt.ShowMessage(error.isEmpty() ? FigureText(TextNotSaved) : FigureText(TextNotSaved) + QLatin1Char('\n') + error);
}

// Must run while the node is still valid and linked, since its figure is needed to find the
// feature segment of its graphics.
void CFigures::OnNodeRemoved(SegmentPnt* node)
{
    for (FigureRemovalWatcher* w : watchers()) {
        w->figureNodeRemoved(node);
    }
    if (m_picked == node) {
        m_picked = nullptr;
    }
    if (node->graphicsKey) {
        // Its piece would stay on the map with nothing behind it.
        forgetNodeGraphics(node, node->figure ? featureSegment(node->figure, false) : 0);
    }
}

// Call this before the figure is unlinked or deleted. Watchers hear of the figure first, then of
// each node.
void CFigures::OnFigureRemoved(FigInfo* figure)
{
    for (FigureRemovalWatcher* w : watchers()) {
        w->figureRemoved(figure);
    }
    for (SegmentPnt* n = figure->first; n; n = n->next) {
        OnNodeRemoved(n);
    }
    if (m_active == figure) {
        m_active = nullptr;
    }
    // The removed figure may have held its feature's highest sequence, which the cache cannot
    // lower by itself, so it is recounted on next use.
    m_featureSeqDirty = true;
}
