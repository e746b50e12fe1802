/*
 * Keeps a template of points and figures, reads and writes it as text, and places, stores and
 * draws it around a target point. The items share one list, in which a point has a source with the
 * template's coordinates and a placed point that may be moved. Figure nodes refer to points by
 * name, so points must be read before the figures that use them. Place moves the placed points and
 * then the nodes; StoreInJob stores those positions, so it comes after Place. Draw gives the
 * points the marker keys by which SetBasePointByMarker finds a new base.
 */
#include "linework/templates/TemplateFile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <numbers>

#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "linework/figures/CFigures.h"
#include "linework/templates/TemplateHost.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/AtomicFile.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "view/NDCModel.h"

namespace {

// ToBytes writes these words and parseLine compares them with case, so changing one makes existing
// files read differently.
const QString kTangent = QStringLiteral("Tangent");
const QString kArcCw = QStringLiteral("Arc-CW");
const QString kArcCcw = QStringLiteral("Arc-CCW");
const QString kArcPoint = QStringLiteral("Arc-Pnt");
const QString kSpline = QStringLiteral("Spline");

// A job point's values as the store keeps them; template points are plain.
Pnt valuesOf(const CgPoint* p)
{
    if (const auto* jp = dynamic_cast<const JobPoint*>(p))
        return jp->getPnt();
    return p->getPnt();
}

bool hasZ(double z)
{
    // Both the no-value marker and a value that is not finite count as no elevation.
    return !IsNoValue(z) && std::isfinite(z);
}

QString number(double v)
{
    // A value that shows as zero is written as one: "-0.0000" would read
    // back as a zero written without its sign.
    const QString text = QString::asprintf("%.4f", v);
    // For example -0.00003 is formatted as "-0.0000" and changed, while -0.00006 gives "-0.0001"
    // and stays.
    return text == QLatin1String("-0.0000") ? QStringLiteral("0.0000") : text;
}

// A number field: present, not empty and finite.
bool parseNumber(const QString& field, double* out)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Appends a node to a figure the template owns; no table is involved.
SegmentPnt* appendNode(FigInfo* figure, const Pnt& position, int type)
{
    auto* node = new SegmentPnt;
    node->pnt = position;
    node->pnt.SetRef(0);
    node->type = short(type);
    node->figure = figure;
    // The back link is needed later: the direction of an arc and the check for a large one both
    // look at the node before the centre.
    node->prev = figure->last;
    if (figure->last)
        figure->last->next = node;
    else
        figure->first = node;
    figure->last = node;
    // Sequence numbers start at 1 and follow the order of appending.
    node->sequence = ++figure->nodeCount;
    return node;
}

} // namespace

// What a read carries from line to line.
struct TemplateReadState
{
    bool inPoints = false;
    bool inFigures = false;
    FigInfo* figure = nullptr;
    // The direction of the last arc node read (0 clockwise, 1 counter), -1
    // when the node before holds no arc to check.
    int pendingArc = -1;
    // The type a node takes when its word is not recognised.
    int lastType = 0;
    bool firstPoint = true;
};

namespace templatefile {

// Splits at commas, except inside a field that begins with a brace: "Point,{A,B},1" gives "Point",
// "A,B" and "1". The result has at least one field, since an empty line gives one empty string.
QStringList SplitFields(const QString& line)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        if (i < n && line.at(i) == u'{') {
            // Runs to the closing brace that ends the field; without one the
            // field is the rest of the line as it stands.
            qsizetype close = -1;
            for (qsizetype j = i + 1; j < n; ++j) {
                // A closing brace counts only before a comma or at the end of the line, so
                // "{a}b,c}" is the one field "a}b,c".
                if (line.at(j) == u'}' && (j + 1 == n || line.at(j + 1) == u',')) {
                    close = j;
                    break;
                }
            }
            if (close >= 0) {
                fields << line.mid(i + 1, close - i - 1);
                i = close + 1;
                if (i >= n)
                    break;
                ++i; // the comma
                if (i >= n) {
                    fields << QString();
                    break;
                }
                continue;
            }
        }
        const qsizetype comma = line.indexOf(u',', i);
        if (comma < 0) {
            fields << line.mid(i);
            break;
        }
        fields << line.mid(i, comma - i);
        i = comma + 1;
        // A comma at the end of the line still opens a last, empty field: "a," gives "a" and "".
        // Without this the field count would be one short.
        if (i >= n) {
            fields << QString();
            break;
        }
    }
    return fields;
}

QString QuoteField(const QString& field)
{
    // A carriage return at the end of a line would go as a line end.
    if (field.contains(u',') || field.contains(u'\r') || field.startsWith(u'{'))
        return u'{' + field + u'}';
    return field;
}

// Reads the bytes as UTF-8 and, if they hold an invalid sequence, reads the whole text again as
// Latin-1. A lone byte 0xE9 before a comma is not valid UTF-8, so such a file is taken as Latin-1
// throughout.
QString DecodeText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // A byte order mark left in place would stick to the first keyword, and "Points_Start" would
    // not be recognised.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

} // namespace templatefile

// A nonzero ownsObjects makes Clear delete the points and figures along with the list entries;
// with 0 they belong to someone else and must outlive their use here. Templates filled by Read or
// ReadBytes need ownership, as those create the objects.
CTemplateFile::CTemplateFile(int ownsObjects) : m_owns(ownsObjects ? 1 : 0) {}

CTemplateFile::~CTemplateFile()
{
    Clear();
}

void CTemplateFile::Clear()
{
    for (TemplateItem* item : m_items) {
        if (m_owns) {
            // AddPoint may have set placed to the source itself, which must then be deleted only
            // once.
            if (item->placed != item->source)
                delete item->placed;
            delete item->source;
            delete item->figure;
        }
        delete item;
    }
    m_items.clear();
}

// Returns 0 for a null source or one already in the list, and then keeps neither pointer, so both
// stay with the caller. Sources are compared by address: two points of the same name are both
// kept, and searches by name find the first.
int CTemplateFile::AddPoint(CgPoint* source, CgPoint* placed, int base)
{
    if (!source)
        return 0;
    for (const TemplateItem* item : m_items)
        if (item->kind == KindPoint && item->source == source)
            return 0;
    auto* item = new TemplateItem;
    item->kind = KindPoint;
    item->source = source;
    // Without a placed point the source stands for both, and Place leaves that item where it is.
    item->placed = placed ? placed : source;
    item->base = base ? 1 : 0;
    m_items.append(item);
    return 1;
}

// On 1 the list holds the figure, and an owning template will delete it; on 0 it stays with the
// caller.
int CTemplateFile::AddFigure(FigInfo* figure)
{
    if (!figure)
        return 0;
    for (const TemplateItem* item : m_items)
        if (item->kind == KindFigure && item->figure == figure)
            return 0;
    auto* item = new TemplateItem;
    item->kind = KindFigure;
    item->figure = figure;
    m_items.append(item);
    return 1;
}

int CTemplateFile::PointCount() const
{
    int n = 0;
    for (const TemplateItem* item : m_items)
        n += item->kind == KindPoint ? 1 : 0;
    return n;
}

int CTemplateFile::FigureCount() const
{
    // Whatever is not a point counts as a figure, so a further kind of item would be counted here
    // as well.
    return int(m_items.size()) - PointCount();
}

// Writes the points section before the figures section, the order the reader depends on.
// Coordinates are rounded to four decimals.
QByteArray CTemplateFile::ToBytes() const
{
    using templatefile::QuoteField;
    QString out;
    out += QStringLiteral("Points_Start\n");
    for (const TemplateItem* item : m_items) {
        // A job point deleted since it was picked is left out.
        if (item->kind != KindPoint || !item->source || (!m_owns && !IsLiveObject(item->source)))
            continue;
        const Pnt p = valuesOf(item->source);
        // Northing (Y) goes before easting (X), as parseLine expects. All five values are filled
        // in by one arg call, so a name that contains "%2" is not itself replaced.
        out += QStringLiteral("  Point,%1,%2,%3,%4,%5\n")
                   .arg(QuoteField(item->source->getName()), number(p.GetY()), number(p.GetX()), number(p.GetZ()),
                        QuoteField(p.GetDesc()));
    }
    out += QStringLiteral("Points_End\n\n");
    out += QStringLiteral("Figures_Start\n");
    for (const TemplateItem* item : m_items) {
        if (item->kind != KindFigure || !item->figure)
            continue;
        out += QStringLiteral("  Figure_Start\n");
        // A node is written as name and word without coordinates; the reader takes its position
        // from the point of that name.
        for (const SegmentPnt* n = item->figure->first; n; n = n->next) {
            QString word = kTangent;
            // Short and long arcs share the same two words. The difference is not written, and
            // parseLine works it out again from the arc's geometry. Types without a case keep the
            // word for a line.
            switch (n->type) {
            case CFigures::SegArcShort:
            case CFigures::SegArcLong:
                // An arc about a centre needs both neighbours for its
                // direction; without them it is written clockwise.
                if (n->prev && n->next)
                    word = CFigures::IsArcCounterClockwise(n->prev->pnt, n->pnt, n->next->pnt,
                                                           n->type == CFigures::SegArcLong ? 1 : 0)
                               ? kArcCcw
                               : kArcCw;
                else
                    word = kArcCw;
                break;
            case CFigures::SegArcPoint: word = kArcPoint; break;
            case CFigures::SegSpline: word = kSpline; break;
            default: break;
            }
            out += QStringLiteral("    Node,%1,%2\n").arg(QuoteField(n->pnt.GetIdTxt()), word);
        }
        out += QStringLiteral("  Figure_End\n");
    }
    out += QStringLiteral("Figures_End\n\n");
    return out.toUtf8();
}

int CTemplateFile::Write(const QString& path, QString* error) const
{
    return qvfile::WriteFileAtomically(path, ToBytes(), error) ? 1 : 0;
}

int CTemplateFile::Read(const QString& path)
{
    // Clearing comes first, so a file that cannot be opened or read leaves an empty template, not
    // the one before.
    Clear();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return 0;
    // The result 1 means that the file was read, not that it held items; PointCount and
    // FigureCount tell that.
    ReadBytes(bytes);
    return 1;
}

void CTemplateFile::ReadBytes(const QByteArray& bytes)
{
    Clear();
    TemplateReadState state;
    const QString text = templatefile::DecodeText(bytes);
    for (QString line : text.split(u'\n')) {
        // Together with the split at line feeds this accepts both kinds of line end.
        if (line.endsWith(u'\r'))
            line.chop(1);
        parseLine(line, state);
    }
    // A figure the file never ended is not kept.
    delete state.figure;
}

// Handles one line according to its first field, trimmed, so indentation does not matter. Unknown
// keywords and lines that do not fit the current section are skipped and reading goes on. Names in
// the second field are not trimmed and must match exactly between Point and Node.
void CTemplateFile::parseLine(const QString& line, TemplateReadState& state)
{
    const QStringList fields = templatefile::SplitFields(line);
    const QString keyword = fields.value(0).trimmed();
    if (keyword == QLatin1String("Points_Start")) {
        state.inPoints = true;
    } else if (keyword == QLatin1String("Points_End")) {
        state.inPoints = false;
    } else if (keyword == QLatin1String("Figures_Start")) {
        state.inFigures = true;
    } else if (keyword == QLatin1String("Figures_End")) {
        // A figure still open at the end of the section is dropped, like one still open at the end
        // of the file.
        state.inFigures = false;
        delete state.figure;
        state.figure = nullptr;
    } else if (keyword == QLatin1String("Point")) {
        double n = 0, e = 0, z = 0;
        // The description may be missing, the three numbers may not: "Point,P1,100,50,2" gives
        // northing 100, easting 50, elevation 2 and an empty description.
        if (!state.inPoints || fields.size() < 5 || fields.at(1).isEmpty() || !parseNumber(fields.at(2), &n)
            || !parseNumber(fields.at(3), &e) || !parseNumber(fields.at(4), &z))
            return;
        Pnt p(fields.at(1), e, n, hasZ(z) ? z : NOVALUE, fields.value(5));
        auto* source = new CgPoint;
        source->setName(p.GetIdTxt());
        source->setCode(p.GetDesc());
        source->setPnt(p);
        // A second object with the same values, for Place to move. The source keeps the template's
        // coordinates, so placing again starts from them and rotations do not add up.
        auto* placed = new CgPoint;
        placed->setName(p.GetIdTxt());
        placed->setCode(p.GetDesc());
        placed->setPnt(p);
        if (!AddPoint(source, placed, state.firstPoint ? 1 : 0)) {
            delete source;
            delete placed;
            return;
        }
        // Cleared only after a point was accepted, so a faulty first line does not cost the
        // template its base.
        state.firstPoint = false;
    } else if (keyword == QLatin1String("Figure_Start")) {
        // A new start drops a figure that was not ended. Outside the figures section no figure is
        // made, and the nodes that follow are skipped.
        delete state.figure;
        state.figure = state.inFigures ? new FigInfo : nullptr;
        state.pendingArc = -1;
        state.lastType = 0;
    } else if (keyword == QLatin1String("Node")) {
        if (!state.inFigures || !state.figure || fields.size() < 3)
            return;
        const CgPoint* placed = FindPlacedPoint(fields.at(1));
        // A node without a matching point is left out and the figure goes on. pendingArc stays set
        // here, so the next known node serves as the end of the arc.
        if (!placed)
            return;
        Pnt position = placed->getPnt();
        position.SetIdTxt(fields.at(1));
        SegmentPnt* previous = state.figure->last;
        // Whether an arc is large can be told only once its end is known, so it is judged one node
        // late. For nodes A, C (Arc-CW), B the check runs when B is read, with A as start, C as
        // centre and direction 0. An arc node that begins a figure has no start and stays short.
        if (state.pendingArc >= 0 && previous && previous->prev
            && CFigures::IsLargeArc(previous->prev->pnt, previous->pnt, position, state.pendingArc))
            previous->type = CFigures::SegArcLong;
        state.pendingArc = -1;
        const QString word = fields.at(2).trimmed();
        // An unknown word repeats the type of the node before it, or 0 at the start of a figure.
        int type = state.lastType;
        if (word == kTangent) {
            type = CFigures::SegLine;
        } else if (word == kSpline) {
            type = CFigures::SegSpline;
        } else if (word == kArcPoint) {
            type = CFigures::SegArcPoint;
        } else if (word == kArcCw || word == kArcCcw) {
            type = CFigures::SegArcShort;
            state.pendingArc = word == kArcCw ? 0 : 1;
        }
        state.lastType = type;
        appendNode(state.figure, position, type);
    } else if (keyword == QLatin1String("Figure_End")) {
        if (!state.figure)
            return;
        // A figure that received no nodes is deleted instead of being added.
        if (state.figure->first)
            AddFigure(state.figure);
        else
            delete state.figure;
        // The figure now belongs to the list or is gone; a pointer kept here would be deleted
        // again at the next start or at the end of the text.
        state.figure = nullptr;
        state.pendingArc = -1;
    }
}

// Null when no point is marked as base; Place then moves nothing.
const TemplateItem* CTemplateFile::BaseItem() const
{
    for (const TemplateItem* item : m_items)
        if (item->kind == KindPoint && item->base == 1 && item->source)
            return item;
    return nullptr;
}

// Gives the base in the template's own coordinates, taken from the source, so the values stay the
// same after Place. Outputs that are not wanted may be null, and on 0 none is written.
int CTemplateFile::GetBasePoint(double* northing, double* easting, double* elevation) const
{
    const TemplateItem* base = BaseItem();
    if (!base)
        return 0;
    const Pnt p = valuesOf(base->source);
    if (northing)
        *northing = p.GetY();
    if (easting)
        *easting = p.GetX();
    if (elevation)
        *elevation = p.GetZ();
    return 1;
}

// The keys come from Draw, so the template must have been drawn before a marker can choose the
// base.
void CTemplateFile::SetBasePointByMarker(std::intptr_t key)
{
    // A key no marker has leaves the base where it was.
    bool known = false;
    for (const TemplateItem* item : m_items)
        known = known || (item->kind == KindPoint && item->markerKey && item->markerKey == key);
    if (!known)
        return;
    // Setting the flag on every point takes it from the old base in the same pass.
    for (TemplateItem* item : m_items)
        if (item->kind == KindPoint)
            item->base = item->markerKey == key ? 1 : 0;
}

// Compares the name of the source because StoreInJob renames the placed point, while figure nodes
// keep the template's names. The base point is found too, unlike in ResolveNodePoint.
CgPoint* CTemplateFile::FindPlacedPoint(const QString& name) const
{
    for (const TemplateItem* item : m_items)
        if (item->kind == KindPoint && item->source && item->source->getName() == name)
            return item->placed;
    return nullptr;
}

// Replaces a template name and position by those of the placed point, which after StoreInJob bears
// its name in the job. The base is passed over, so a node on it gives 0 and StoreInJob uses the
// target instead. On 0 the position is unchanged.
int CTemplateFile::ResolveNodePoint(Pnt* position) const
{
    if (!position)
        return 0;
    for (const TemplateItem* item : m_items) {
        if (item->kind != KindPoint || item->base == 1 || !item->source || !item->placed)
            continue;
        if (item->source->getName() != position->GetIdTxt())
            continue;
        const Pnt p = valuesOf(item->placed);
        position->SetIdTxt(item->placed->getName());
        position->SetXYZ(p.GetX(), p.GetY(), p.GetZ());
        return 1;
    }
    return 0;
}

// Moves the template so that its base falls on the target, turned about it by rotationDeg. Nothing
// moves without a target, a base or a target position in X and Y.
void CTemplateFile::Place(const CgPoint* target, double rotationDeg)
{
    double bn = 0, be = 0, bz = 0;
    if (!target || !GetBasePoint(&bn, &be, &bz))
        return;
    const Pnt t = valuesOf(target);
    if (!t.HasXY())
        return;
    const double a = rotationDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // No elevation at either end leaves every placed point without one: a
    // shift through the no-value marker would make up heights.
    const bool shiftZ = hasZ(t.GetZ()) && hasZ(bz);
    // With the base at 2 and the target at 12, a point at 3 goes to 13. A point without an
    // elevation of its own stays without one.
    const double dz = shiftZ ? t.GetZ() - bz : 0;
    for (TemplateItem* item : m_items) {
        // Where placed is the source itself, moving it would overwrite the coordinates that the
        // next placing starts from.
        if (item->kind != KindPoint || !item->source || !item->placed || item->placed == item->source)
            continue;
        const Pnt src = valuesOf(item->source);
        const double n = src.GetY() - bn, e = src.GetX() - be;
        Pnt moved = src;
        // A positive angle turns clockwise from north. With the target at northing 500 and easting
        // 300, a point 10 north of the base, turned by 90 degrees, goes to northing 500 and
        // easting 310.
        moved.SetY(t.GetY() + n * c - e * s);
        moved.SetX(t.GetX() + n * s + e * c);
        moved.SetZ(shiftZ && hasZ(src.GetZ()) ? src.GetZ() + dz : NOVALUE);
        item->placed->setPnt(moved);
    }
    // Nodes follow in a second pass because they take their positions from the points just moved.
    for (TemplateItem* item : m_items) {
        if (item->kind != KindFigure || !item->figure)
            continue;
        for (SegmentPnt* node = item->figure->first; node; node = node->next)
            if (const CgPoint* placed = FindPlacedPoint(node->pnt.GetIdTxt())) {
                const Pnt p = valuesOf(placed);
                node->pnt.SetXYZ(p.GetX(), p.GetY(), p.GetZ());
            }
    }
}

// Adds the placed points to the job under new names and then builds the figures from them. Returns
// the number of points that could not be stored. The base is neither stored nor counted, as the
// target takes its place.
int CTemplateFile::StoreInJob(const CgPoint* target, int* storedOut)
{
    TemplateHost& host = templateHost();
    CSvPnts* store = host.Points();
    int failed = 0, stored = 0;
    if (!target || !store) {
        // Without a target or a store nothing can be stored: five points, one of them the base,
        // give 4 failures.
        failed = PointCount() - (BaseItem() ? 1 : 0);
        if (storedOut)
            *storedOut = 0;
        return failed;
    }
    // Names of template points that found no place in the job: their
    // nodes are left out rather than tied to a point that is not there.
    QSet<QString> missing;
    for (TemplateItem* item : m_items) {
        if (item->kind != KindPoint || item->base == 1 || !item->placed)
            continue;
        const QString id = host.NextPointId();
        Pnt p = valuesOf(item->placed);
        p.SetIdTxt(id);
        p.SetRef(0);
        if (id.isEmpty() || store->AddPoint(&p, 1, 1, crds_roleEntered, 0, 0, 1, 0, 0, 1, 0) != 1) {
            ++failed;
            // The template name is noted, as that is what the figure nodes still carry.
            missing.insert(item->source->getName());
            continue;
        }
        ++stored;
        // Moves on only after a successful store, so a refused point does not use up the name.
        host.MoveNextPointIdOn(id);
        // This new name is what ResolveNodePoint hands to the figures below, so all points must be
        // stored before a figure is built.
        item->placed->setName(id);
    }
    Pnt targetPos;
    // The store's values for the target are preferred, with the target object's own values as the
    // fallback.
    if (!store->LookupPnt(targetPos, target->getName()))
        targetPos = valuesOf(target);
    targetPos.SetIdTxt(target->getName());
    CFigures* figures = host.Figures();
    FeatureControl* feature = host.CurrentFeature();
    for (const TemplateItem* item : m_items) {
        if (item->kind != KindFigure || !item->figure || !figures)
            continue;
        // Carries the figure from one call of AddPointToFigure to the next; it starts as null for
        // each template figure so that two of them do not run together.
        FigInfo* built = nullptr;
        for (const SegmentPnt* node = item->figure->first; node; node = node->next) {
            int action = CFigures::ActionNone;
            switch (node->type) {
            case CFigures::SegLine: action = CFigures::ActionLine; break;
            case CFigures::SegArcShort:
            case CFigures::SegArcLong: action = CFigures::ActionArcCentre; break;
            case CFigures::SegArcPoint: action = CFigures::ActionArcPoint; break;
            case CFigures::SegSpline: action = CFigures::ActionSpline; break;
            default: break;
            }
            // A type without an action breaks the figure: this node is left out and the next one
            // is added with no figure to continue.
            if (action == CFigures::ActionNone) {
                built = nullptr;
                continue;
            }
            // Here the figure is kept, so if B is missing from A, B, C, the nodes A and C follow
            // each other in it.
            if (missing.contains(node->pnt.GetIdTxt()))
                continue;
            // Works on a copy: ResolveNodePoint overwrites the name, and the template's node must
            // keep its own for later searches.
            Pnt position = node->pnt;
            if (!ResolveNodePoint(&position)) {
                position = targetPos;
            } else {
                // The stored copy: it carries the job's identity of the point.
                Pnt job;
                if (store->LookupPnt(job, position.GetIdTxt())) {
                    job.SetIdTxt(position.GetIdTxt());
                    position = job;
                }
            }
            built = figures->AddPointToFigure(position, action, feature, built,
                                              node->type == CFigures::SegArcLong ? 1 : 0);
        }
    }
    if (storedOut)
        *storedOut = stored;
    return failed;
}

// Inserts a marker for each point that has a placed position, and draws the figures in subsegments
// of the given segment. If there is no model or segment, the marker keys stay as they were.
void CTemplateFile::Draw(std::intptr_t segmentKey)
{
    TemplateHost& host = templateHost();
    NDCModel* model = host.Model();
    if (!model || !segmentKey)
        return;
    const int colour = m_owns ? 3 : 1;
    for (TemplateItem* item : m_items) {
        if (item->kind != KindPoint || !item->placed)
            continue;
        const hk::Key key = model->InsertSketchMarkerAtCgPoint(hk::Key(segmentKey), item->placed, colour,
                                                               QStringLiteral("(*)"), 3, 0, 2);
        // 0 stands for no marker; SetBasePointByMarker ignores such points when it looks for a
        // key.
        item->markerKey = key != hk::InvalidKey ? std::intptr_t(key) : 0;
    }
    CFigures* figures = host.Figures();
    // The points have their markers by now, so a host without figures still allows a base to be
    // picked.
    if (!figures)
        return;
    for (TemplateItem* item : m_items) {
        if (item->kind != KindFigure || !item->figure)
            continue;
        const hk::Key sub = model->OpenStyledSubsegment(hk::Key(segmentKey), colour, QStringLiteral("----"), 1);
        if (sub != hk::InvalidKey)
            figures->DrawFigure(item->figure, std::intptr_t(sub));
    }
}
