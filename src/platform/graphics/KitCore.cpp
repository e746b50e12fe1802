// Segments, keys, searches and geometry of the kit.

#include "platform/graphics/HDB.h"
#include "platform/graphics/KitOrder.h"
#include "platform/graphics/KitState.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace hk::detail {

// Keeps the segment tree with its geometry and keys, and parses the paths, option strings and
// colours used to address and describe it. All of it works on the State of the current HDB, where
// nodes lie in a list and native keys are negative numbers computed from the list position.
// Callers open a segment, insert geometry into it and close it again; Open, Resolve and AddGeom
// carry that path. Changes are reported through Touch, which keeps a version number and a log of
// changed segments. Removal needs Unlink first and FreeNode second, since FreeNode does not take
// the node out of its parent's lists.
State& S()
{
    return HDB::EnsureCurrent()->state();
}

// A reader can compare versions to learn which segments changed since it last looked. InvalidKey
// stands for a change that cannot be tied to one segment.
void Touch(Key segment)
{
    State& s = S();
    ++s.version;
    // When the log has grown past 100000 entries it is given up for one global change. Clearing it
    // is allowed because globalChange now covers everything it listed, and it keeps memory
    // bounded.
    if (segment == InvalidKey || s.changeLog.size() > 100000) {
        s.globalChange = s.version;
        s.changeLog.clear();
        return;
    }
    s.changeLog.emplace_back(s.version, segment);
}

// Inverse of the formula in NewKeyFor. With base 0, key -2 is slot 0 and key -3 is slot 1; with
// base 100, slot 0 has key -102. It checks nothing, so the key must be native and belong to this
// state.
static size_t IndexOf(Key native)
{
    return static_cast<size_t>(-native - 2 - S().base);
}

Node* NodeOf(Key key)
{
    State& s = S();
    // Keys from 0 upwards are numbers chosen by the caller through RenumberKey and must be
    // translated first. Negative keys are native already.
    if (key >= 0) {
        auto it = s.userToNative.find(key);
        if (it == s.userToNative.end())
            return nullptr;
        key = it->second;
    }
    const Key index = -key - 2 - s.base;
    // The bounds test turns away keys that this state did not hand out. A deleted node passes it,
    // but its slot is empty, so null comes back as well.
    if (index < 0 || index >= Key(s.nodes.size()))
        return nullptr;
    size_t i = size_t(index);
    return s.nodes[i].get();
}

// The cast relies on the isSegment flag matching the real type of the node, which NewSegment sees
// to by setting it. Any caller that holds on to a key must expect null here once the segment is
// gone.
Segment* SegOf(Key key)
{
    Node* n = NodeOf(key);
    return n && n->isSegment ? static_cast<Segment*>(n) : nullptr;
}

Geom* GeomOf(Key key)
{
    Node* n = NodeOf(key);
    return n && !n->isSegment ? static_cast<Geom*>(n) : nullptr;
}

// Takes ownership of the node and writes its key into it. The key follows from the list size
// before the push, and slots are only ever appended in this code, so a deleted node's key does not
// come back for another one. Nodes are held by pointer, so raw Node pointers stay valid when the
// list grows.
Key NewKeyFor(std::unique_ptr<Node> node)
{
    State& s = S();
    Key k = -static_cast<Key>(s.nodes.size()) - 2 - s.base;
    node->key = k;
    s.nodes.push_back(std::move(node));
    return k;
}

// Reports under category 1 with severity 2, which ReportError treats as an error and not as a
// warning.
void Error(int specific, const QString& message)
{
    ReportError(1, specific, 2, {message}, {});
}

Segment* Open()
{
    State& s = S();
    if (s.openStack.empty()) {
        Error(1, QStringLiteral("No segment is open."));
        return nullptr;
    }
    // The top may be InvalidKey, pushed by an open that failed. The result is then null without
    // another message, because the failed open has reported it.
    return SegOf(s.openStack.back());
}

static QString NormName(const QString& n)
{
    return n.trimmed().toLower();
}

// Expects a name already folded by NormName, as lookups in named use the folded form. Unnamed
// segments appear only in the children list and are reached by key or by their "@" name.
static Key NewSegment(Segment* parent, const QString& name)
{
    auto seg = std::make_unique<Segment>();
    seg->isSegment = true;
    seg->name = name;
    seg->owner = parent ? parent->key : InvalidKey;
    Segment* raw = seg.get();
    Key k = NewKeyFor(std::move(seg));
    if (parent) {
        parent->children.push_back(k);
        if (!name.isEmpty())
            parent->named.insert(name, k);
    }
    // The parent is marked as changed, not the new segment, since it is the parent's list that
    // grew.
    Touch(parent ? parent->key : InvalidKey);
    return raw->key;
}

// Turns a path into a key, walking from the root for a leading "/" and from the open segment
// otherwise, or from the root if none is open. With create set, missing named parts are made on
// the way; without it, the first missing part ends the walk with InvalidKey. Segments made before
// a later part fails remain.
Key Resolve(const QString& pathIn, bool create)
{
    State& s = S();
    QString path = pathIn.trimmed();
    Segment* base = nullptr;
    if (path.isEmpty()) {
        if (!create)
            return InvalidKey;
        Segment* open = s.openStack.empty() ? SegOf(s.root) : SegOf(s.openStack.back());
        if (!open)
            return InvalidKey;
        // An empty path asks for a new unnamed segment below the open one, so two calls give two
        // different segments.
        return NewSegment(open, QString());
    }
    if (path.startsWith(QLatin1Char('?'))) {
        int slash = path.indexOf(QLatin1Char('/'));
        // The lookup name keeps its leading "?", so DefineAlias must be given the name with it.
        // Case does not matter.
        QString alias = NormName(slash < 0 ? path : path.left(slash));
        auto it = s.aliases.find(alias);
        if (it == s.aliases.end()) {
            Error(2, QStringLiteral("Unknown alias %1.").arg(alias));
            return InvalidKey;
        }
        // The alias is replaced by its text and the rest is appended: if "?pic" stands for "/win",
        // then "?pic/a" becomes "/win/a". This happens before the test for a leading "/", so an
        // alias can hold an absolute or a relative path. It is done once, and an alias inside an
        // alias is not followed.
        path = it.value() + (slash < 0 ? QString() : path.mid(slash));
    }
    if (path.startsWith(QLatin1Char('/'))) {
        base = SegOf(s.root);
        path = path.mid(1);
    } else {
        base = s.openStack.empty() ? SegOf(s.root) : SegOf(s.openStack.back());
        if (!base)
            return InvalidKey; // relative to a segment that failed to open
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& raw : parts) {
        QString part = NormName(raw);
        // Empty parts come from doubled or trailing slashes and are ignored. This also makes "/"
        // alone resolve to the root.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..") || part == QLatin1String("^")) {
            Segment* up = SegOf(base->owner);
            if (!up)
                return InvalidKey;
            base = up;
            continue;
        }
        if (part.startsWith(QLatin1Char('@'))) {
            // an anonymous segment by the name ShowSegment gives it
            bool ok = false;
            // ShowSegment prints the native key without its sign, so "@7" means key -7. The minus
            // restores it.
            const Key k = -part.mid(1).toLong(&ok);
            Segment* child = ok ? SegOf(k) : nullptr;
            // The segment must lie directly below the one reached so far; otherwise the path would
            // jump to another branch of the tree. Such a segment is not created even when create
            // is set, because its number cannot be chosen.
            if (!child || child->owner != base->key)
                return InvalidKey;
            base = child;
            continue;
        }
        auto it = base->named.find(part);
        if (it != base->named.end()) {
            base = SegOf(it.value());
            continue;
        }
        if (!create)
            return InvalidKey;
        base = SegOf(NewSegment(base, part));
    }
    return base ? base->key : InvalidKey;
}

// Destroys a node with everything below it and removes what the state still holds under its key.
// The parent's lists are not changed, so the caller must call Unlink before; for the nodes below,
// the parent goes away too. Inclusions and styles that name the key are left alone and find null
// when they look it up.
void FreeNode(Key key)
{
    State& s = S();
    Node* n = NodeOf(key);
    if (!n)
        return;
    // The argument may be a caller's number, while the tables below are keyed by native key.
    Key native = n->key;
    if (n->isSegment) {
        auto* seg = static_cast<Segment*>(n);
        for (Key c : std::vector<Key>(seg->children))
            FreeNode(c);
        for (Key c : std::vector<Key>(seg->contents))
            FreeNode(c);
        auto win = s.windows.find(native);
        if (win != s.windows.end()) {
            // The window entry does not delete its filter by itself, so it is deleted here before
            // the entry is erased.
            delete win->second.filter.data();
            s.windows.erase(win);
        }
    }
    // Ink must not go on adding points to a polyline that no longer exists; the next point starts
    // a new one.
    if (s.ink == native)
        s.ink = InvalidKey;
    // A layer entry is keyed by two segments, and losing either of them ends it. Erase returns the
    // next position, which keeps the loop valid while it removes.
    for (auto it = s.layers.begin(); it != s.layers.end();)
        it = it->first.second == native || it->first.first == native ? s.layers.erase(it) : std::next(it);
    auto u = s.nativeToUser.find(native);
    if (u != s.nativeToUser.end()) {
        s.userToNative.erase(u->second);
        s.nativeToUser.erase(u);
    }
    s.openStack.erase(std::remove(s.openStack.begin(), s.openStack.end(), native), s.openStack.end());
    // This comes last because it destroys the object that n points to. The slot itself stays in
    // the list, so the positions and keys of the other nodes do not shift.
    s.nodes[IndexOf(native)].reset();
}

// Reads the node's owner and name to find the entries to remove, so it must run before either is
// changed and before the node is freed. The owner field is left as it was.
static void Unlink(Node* n)
{
    Segment* parent = SegOf(n->owner);
    if (!parent)
        return;
    if (n->isSegment) {
        auto* seg = static_cast<Segment*>(n);
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), n->key),
                               parent->children.end());
        // The name is dropped only if it still leads to this segment, as another child may have
        // taken over the entry.
        if (!seg->name.isEmpty() && parent->named.value(seg->name) == n->key)
            parent->named.remove(seg->name);
    } else {
        parent->contents.erase(std::remove(parent->contents.begin(), parent->contents.end(), n->key),
                               parent->contents.end());
        // Geometry changes make the parent's index out of date; removing a child segment does not.
        parent->indexStale = true;
    }
}

// These names are not only for display: TypeWanted compares them with the types a caller asks for,
// so changing one changes the searches.
QString GeomTypeName(GType t)
{
    switch (t) {
    case GType::Marker: return QStringLiteral("marker");
    case GType::Text: return QStringLiteral("text");
    case GType::Polyline: return QStringLiteral("polyline");
    case GType::Polygon: return QStringLiteral("polygon");
    case GType::Shell: return QStringLiteral("shell");
    case GType::Circle: return QStringLiteral("circle");
    case GType::Arc: return QStringLiteral("circular arc");
    case GType::Mesh: return QStringLiteral("mesh");
    case GType::Grid: return QStringLiteral("grid");
    case GType::Image: return QStringLiteral("image");
    case GType::Include: return QStringLiteral("include");
    case GType::Light: return QStringLiteral("distant light");
    }
    return QString();
}

unsigned VisMaskOf(GType t)
{
    switch (t) {
    case GType::Marker: return VisMarkers;
    case GType::Text: return VisText;
    case GType::Polyline:
    case GType::Arc: return VisLines;
    case GType::Polygon:
    case GType::Shell:
    case GType::Circle:
    case GType::Mesh:
    // Surfaces answer to two bits, faces and edges, which can be switched apart from each other.
    case GType::Grid: return VisFaces | VisEdges;
    case GType::Image: return VisImages;
    case GType::Light: return VisLights;
    // An inclusion has no visibility bit of its own.
    case GType::Include: return 0;
    }
    return 0;
}

// Splits at commas outside parentheses, trims each piece and drops empty ones. "a=(x,y), b" gives
// "a=(x,y)" and "b".
QStringList SplitOptions(const QString& options)
{
    QStringList out;
    int depth = 0;
    QString cur;
    for (QChar c : options) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Testing for zero or less lets a stray closing parenthesis pass without joining the rest
        // of the text into one option.
        if (c == QLatin1Char(',') && depth <= 0) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

static QString Collapse(const QString& t)
{
    return t.simplified().toLower();
}

// Adds options to a map, where a later value replaces an earlier one. Names are folded to lower
// case with single spaces, and values keep their case. "No Hidden Lines, Width = 2" stores "hidden
// lines" as "off" and "width" as "2".
void MergeOptions(QMap<QString, QString>* into, const QString& options)
{
    for (const QString& opt : SplitOptions(options)) {
        int eq = opt.indexOf(QLatin1Char('='));
        QString name = Collapse(eq < 0 ? opt : opt.left(eq));
        QString value = eq < 0 ? QStringLiteral("on") : opt.mid(eq + 1).trimmed();
        // The "no " prefix is a negation only for an option without a value; with "=" it stays
        // part of the name.
        if (eq < 0 && name.startsWith(QLatin1String("no "))) {
            name = name.mid(3);
            value = QStringLiteral("off");
        }
        into->insert(name, value);
    }
}

// The map is sorted by name, so equal options give equal text whatever order they were set in.
// MergeOptions can read the text back, which DefineSystemOptions relies on.
QString JoinOptions(const QMap<QString, QString>& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(','));
}

QString OptionValue(const QString& options, const QString& name)
{
    QMap<QString, QString> m;
    MergeOptions(&m, options);
    return m.value(Collapse(name));
}

// Merges on/off options into a pair of masks, where setMask marks the types decided and valMask
// their state. Options act from left to right: "everything=off,lines=on" ends with each type
// decided and only lines on.
void ParseOnOff(const QString& options, unsigned* setMask, unsigned* valMask)
{
    for (const QString& opt : SplitOptions(options)) {
        int eq = opt.indexOf(QLatin1Char('='));
        // A word without "=" is a value for everything, so "off" alone switches all types off.
        QString name = Collapse(eq < 0 ? QStringLiteral("everything") : opt.left(eq));
        QString v = Collapse(eq < 0 ? opt : opt.mid(eq + 1));
        // Any value except "off" counts as on. An unknown type name gives mask 0 and changes
        // nothing, without a message.
        bool on = v != QLatin1String("off");
        unsigned mask = 0;
        if (name == QLatin1String("everything"))
            mask = VisAll;
        else if (name == QLatin1String("geometry"))
            mask = VisAll & ~VisLights;
        else if (name.startsWith(QLatin1String("marker")))
            mask = VisMarkers;
        else if (name == QLatin1String("lines") || name == QLatin1String("polylines") || name == QLatin1String("line"))
            mask = VisLines;
        else if (name.startsWith(QLatin1String("edge")))
            mask = VisEdges;
        else if (name.startsWith(QLatin1String("face")) || name == QLatin1String("polygons"))
            mask = VisFaces;
        else if (name == QLatin1String("text"))
            mask = VisText;
        else if (name.startsWith(QLatin1String("image")))
            mask = VisImages;
        else if (name.startsWith(QLatin1String("light")))
            mask = VisLights;
        *setMask |= mask;
        // The value bit must be cleared as well as set, or an earlier "on" would outlive a later
        // "off".
        if (on)
            *valMask |= mask;
        else
            *valMask &= ~mask;
    }
}

// Several types separated by commas add up to one mask. "geometry" and "everything" both mean the
// five drawing channels; windows and ambient must be named on their own. Unknown names add no bit,
// so the result can be 0.
unsigned ChannelMask(const QString& types)
{
    unsigned m = 0;
    for (const QString& t : SplitOptions(types)) {
        QString n = Collapse(t);
        if (n == QLatin1String("geometry") || n == QLatin1String("everything"))
            m |= (1u << ChMarkers) | (1u << ChLines) | (1u << ChEdges) | (1u << ChFaces) | (1u << ChText);
        else if (n.startsWith(QLatin1String("marker")))
            m |= 1u << ChMarkers;
        else if (n == QLatin1String("lines") || n == QLatin1String("line") || n == QLatin1String("polylines"))
            m |= 1u << ChLines;
        else if (n.startsWith(QLatin1String("edge")))
            m |= 1u << ChEdges;
        else if (n.startsWith(QLatin1String("face")))
            m |= 1u << ChFaces;
        else if (n == QLatin1String("text"))
            m |= 1u << ChText;
        else if (n.startsWith(QLatin1String("window")))
            m |= 1u << ChWindows;
        else if (n == QLatin1String("ambient"))
            m |= 1u << ChAmbient;
    }
    return m;
}

// The order matters for ColourName, which returns the first match: "gray" stands before "grey", so
// that spelling is the one reported.
static const struct
{
    const char* name;
    QRgb rgb;
} kNamedColours[] = {
    {"black", 0xff000000}, {"white", 0xffffffff}, {"red", 0xffff0000},     {"green", 0xff00ff00},
    {"blue", 0xff0000ff},  {"yellow", 0xffffff00}, {"cyan", 0xff00ffff},   {"magenta", 0xffff00ff},
    {"gray", 0xff808080},  {"grey", 0xff808080},  {"light gray", 0xffc0c0c0}, {"dark gray", 0xff404040},
};

// Accepts a name from the table or a bracketed list of fractions from 0 to 1. "(r=1 g=0.5)" gives
// 255, 128 and 0, since 0.5 * 255 = 127.5 rounds up and a channel left out is 0. On failure out is
// not written.
bool ParseColourName(const QString& text, QRgb* out)
{
    QString t = Collapse(text);
    for (const auto& c : kNamedColours)
        if (t == QLatin1String(c.name)) {
            *out = c.rgb;
            return true;
        }
    if (t.startsWith(QLatin1Char('('))) {
        static const QRegularExpression re(QStringLiteral("([rgb])\\s*=\\s*([0-9.]+)"));
        double ch[3] = {0, 0, 0};
        auto it = re.globalMatch(t);
        int found = 0;
        while (it.hasNext()) {
            auto m = it.next();
            // The position of the letter in "rgb" is the channel number. The pattern admits just
            // these three letters, so it is never -1.
            int idx = QStringLiteral("rgb").indexOf(m.captured(1));
            ch[idx] = m.captured(2).toDouble();
            ++found;
        }
        // A bracket without a single readable channel is refused, where it would otherwise pass as
        // black.
        if (!found)
            return false;
        *out = qRgb(qBound(0, int(std::lround(ch[0] * 255)), 255), qBound(0, int(std::lround(ch[1] * 255)), 255),
                    qBound(0, int(std::lround(ch[2] * 255)), 255));
        return true;
    }
    return false;
}

QString ColourName(QRgb rgb)
{
    // Alpha is left out of the comparison, so a translucent red is still called "red".
    for (const auto& c : kNamedColours)
        if ((c.rgb & 0xffffff) == (rgb & 0xffffff))
            return QString::fromLatin1(c.name);
    // Channels are separated by spaces, so the text can stand as a value in an option list, and
    // ParseColourName can read it. Six digits are enough to get the same byte back: 128 is written
    // as 0.501961, and times 255 that rounds to 128.
    return QStringLiteral("(r=%1 g=%2 b=%3)")
        .arg(qRed(rgb) / 255.0, 0, 'g', 6)
        .arg(qGreen(rgb) / 255.0, 0, 'g', 6)
        .arg(qBlue(rgb) / 255.0, 0, 'g', 6);
}

QVector<QRgb> DefaultColourMap()
{
    QVector<QRgb> m(256);
    const QRgb basic[8] = {0xff000000, 0xffff0000, 0xffffff00, 0xff00ff00,
                           0xff00ffff, 0xff0000ff, 0xffff00ff, 0xffffffff};
    // Entries 0 to 7 are the basic colours, and from 8 on the index itself is the grey level, so
    // entry 200 is (200,200,200).
    for (int i = 0; i < 256; ++i)
        m[i] = i < 8 ? basic[i] : qRgb(i, i, i);
    return m;
}

// Properties missing from the text keep the defaults of TextFont, so the result alone does not
// tell what was given. SetTextFont looks at the option names for that.
TextFont ParseFont(const QString& options)
{
    TextFont f;
    f.raw = options;
    QMap<QString, QString> m;
    MergeOptions(&m, options);
    if (m.contains(QStringLiteral("name")))
        f.name = m.value(QStringLiteral("name"));
    QString size = m.value(QStringLiteral("size")).trimmed().toLower();
    if (!size.isEmpty()) {
        static const QRegularExpression re(QStringLiteral("^([0-9.]+)\\s*([a-z]*)$"));
        auto mm = re.match(size);
        // A size that does not match the pattern is ignored and the default stays. "12 px" gives
        // 12 in pixels, "0.5oru" gives 0.5 in world units, and "10" or an unknown unit counts as
        // points.
        if (mm.hasMatch()) {
            f.size = mm.captured(1).toDouble();
            const QString unit = mm.captured(2);
            f.unit = unit == QLatin1String("px")                                       ? TextFont::Px
                     : unit == QLatin1String("oru") || unit == QLatin1String("wru") ? TextFont::World
                                                                                      : TextFont::Pt;
        }
    }
    f.followPath = m.value(QStringLiteral("rotation")).contains(QLatin1String("follow"), Qt::CaseInsensitive);
    return f;
}

bool Matrix::Inverse(Matrix* out) const
{
    // Gauss-Jordan on a copy
    double a[4][8];
    // The left half starts as the matrix and the right half as the identity. The steps that turn
    // the left half into the identity turn the right half into the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            a[i][j] = j < 4 ? m[i * 4 + j] : (j - 4 == i ? 1 : 0);
    for (int c = 0; c < 4; ++c) {
        // Taking the row with the largest entry in this column avoids dividing by a zero on the
        // diagonal and limits rounding errors.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        // No usable pivot means that the matrix is singular. The output has not been written at
        // this point.
        if (std::fabs(a[p][c]) < 1e-300)
            return false;
        if (p != c)
            for (int j = 0; j < 8; ++j)
                std::swap(a[p][j], a[c][j]);
        // The divisor is copied first, because the loop overwrites a[c][c] with 1 and the later
        // columns would then be divided by that. The factor f below is copied for the same reason.
        double d = a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                double f = a[r][c];
                for (int j = 0; j < 8; ++j)
                    a[r][j] -= f * a[c][j];
            }
    }
    // The work was done on a copy, so out may be the matrix itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i * 4 + j] = a[i][j + 4];
    return true;
}

// The common last step of the insert functions: the geometry joins the open segment, whose index
// becomes stale. Without a usable open segment the unique_ptr discards it and InvalidKey is
// returned.
static Key AddGeom(std::unique_ptr<Geom> g)
{
    Segment* seg = Open();
    if (!seg)
        return InvalidKey;
    g->owner = seg->key;
    Key k = NewKeyFor(std::move(g));
    seg->contents.push_back(k);
    seg->indexStale = true;
    Touch(seg->key);
    return k;
}

} // namespace hk::detail

namespace hk {
using namespace detail;

// ------------------------------------------------------------------ segments

Key OpenSegment(const QString& path)
{
    // Resolved before the push, so a relative path starts from the segment that was open until
    // now.
    Key k = Resolve(path, true);
    if (k == InvalidKey)
        Error(2, QStringLiteral("Open segment: %1 cannot be opened.").arg(path));
    // pushed either way, so the caller's close still pairs with this open
    S().openStack.push_back(k);
    return k;
}

void OpenSegmentByKey(Key key)
{
    Segment* seg = SegOf(key);
    if (!seg) {
        Error(3, QStringLiteral("Open by key: %1 is not a segment.").arg(key));
        // keep opens and closes paired for the caller; what goes in fails
        S().openStack.push_back(InvalidKey);
        return;
    }
    // The stack holds native keys, which FreeNode compares with when it removes a deleted segment.
    S().openStack.push_back(seg->key);
}

void CloseSegment()
{
    State& s = S();
    if (s.openStack.empty()) {
        Error(4, QStringLiteral("Close segment: no segment is open."));
        return;
    }
    s.openStack.pop_back();
}

Key CreateSegment(const QString& path)
{
    return Resolve(path, true);
}

Key OpenedSegment()
{
    State& s = S();
    return s.openStack.empty() ? InvalidKey : s.openStack.back();
}

int OpenDepth()
{
    return int(S().openStack.size());
}

bool SegmentExists(const QString& path)
{
    return !path.trimmed().isEmpty() && Resolve(path, false) != InvalidKey;
}

Key KeyOfSegment(const QString& path)
{
    return Resolve(path, false);
}

// Works for segments and geometry alike; a segment takes everything below it along. The root is
// protected because paths and lookups start from it.
void DeleteByKey(Key key)
{
    Node* n = NodeOf(key);
    if (!n) {
        Error(5, QStringLiteral("Delete by key: %1 is not a valid key.").arg(key));
        return;
    }
    if (n->key == S().root) {
        Error(5, QStringLiteral("The root segment cannot be deleted."));
        return;
    }
    // Type and owner are saved now, since n is destroyed by FreeNode and Touch needs both
    // afterwards.
    const bool segment = n->isSegment;
    const Key owner = n->owner;
    Unlink(n);
    FreeNode(n->key);
    Touch(segment ? InvalidKey : owner); // a segment may be included anywhere
}

void DeleteSegment(const QString& path)
{
    Key k = Resolve(path, false);
    if (k == InvalidKey) {
        Error(6, QStringLiteral("Delete segment: %1 does not exist.").arg(path));
        return;
    }
    DeleteByKey(k);
}

void RenameSegment(const QString& oldPath, const QString& newPath)
{
    Segment* seg = SegOf(Resolve(oldPath, false));
    if (!seg || seg->key == S().root) {
        Error(7, QStringLiteral("Rename segment: %1 does not exist.").arg(oldPath));
        return;
    }
    QString np = newPath.trimmed();
    int slash = np.lastIndexOf(QLatin1Char('/'));
    // Without a slash the segment stays with its owner. For "/a" the part before the slash is
    // empty, and an empty path would make Resolve create an unnamed segment, so the root is named
    // explicitly.
    Key parentKey = slash < 0 ? seg->owner : Resolve(slash == 0 ? QStringLiteral("/") : np.left(slash), true);
    QString name = NormName(slash < 0 ? np : np.mid(slash + 1));
    Segment* parent = SegOf(parentKey);
    // A name already taken below the parent is refused, since named can lead to only one child.
    // This also refuses the name the segment has now.
    if (!parent || name.isEmpty() || parent->named.contains(name)) {
        Error(7, QStringLiteral("Rename segment: %1 cannot be used.").arg(newPath));
        return;
    }
    // Placing a segment below itself would make a ring of owners, cut off from the root, and each
    // loop that climbs the owners would run forever.
    for (Segment* p = parent; p; p = SegOf(p->owner))
        if (p == seg) {
            Error(7, QStringLiteral("Rename segment: a segment cannot move below itself."));
            return;
        }
    // Unlink needs the old name and owner, so the new ones are written after it. The segment goes
    // to the end of the new parent's list, which means it is drawn last there.
    Unlink(seg);
    seg->name = name;
    seg->owner = parent->key;
    parent->children.push_back(seg->key);
    parent->named.insert(name, seg->key);
    Touch();
}

// Copies attributes, geometry and child segments recursively. Copies get fresh native keys, and
// numbers given by RenumberKey stay with the originals. A copied inclusion still refers to the
// same target, even when that lies inside the copied tree.
static void CopyInto(Segment* from, Segment* to)
{
    to->attrs = from->attrs;
    for (Key c : from->contents) {
        Geom* g = GeomOf(c);
        auto copy = std::make_unique<Geom>(*g);
        // The copy starts without the prepared text of its source.
        copy->staticText.reset();
        copy->owner = to->key;
        Key k = NewKeyFor(std::move(copy));
        to->contents.push_back(k);
    }
    to->indexStale = true;
    for (Key c : from->children) {
        Segment* child = SegOf(c);
        Key nk = NewSegment(to, child->name);
        CopyInto(child, SegOf(nk));
    }
}

Key CopySegment(const QString& from, const QString& to)
{
    Segment* src = SegOf(Resolve(from, false));
    if (!src) {
        Error(8, QStringLiteral("Copy segment: %1 does not exist.").arg(from));
        return InvalidKey;
    }
    Key dk = Resolve(to, true);
    Segment* dst = SegOf(dk);
    // Copying into a segment below the source would feed the copy back into itself: the lists
    // being walked would grow while they are read.
    for (Segment* p = dst; p; p = SegOf(p->owner))
        if (p == src) {
            Error(8, QStringLiteral("Copy segment: a segment cannot be copied into itself."));
            return InvalidKey;
        }
    CopyInto(src, dst);
    Touch();
    return dk;
}

Key IncludeSegmentByKey(Key segment)
{
    Segment* target = SegOf(segment);
    if (!target) {
        Error(9, QStringLiteral("Include: %1 is not a segment.").arg(segment));
        return InvalidKey;
    }
    auto g = std::make_unique<Geom>();
    g->type = GType::Include;
    g->target = target->key;
    return AddGeom(std::move(g));
}

Key IncludeSegment(const QString& path)
{
    // A missing segment is created empty, so it can be included first and filled later.
    return IncludeSegmentByKey(Resolve(path, true));
}

// Siblings are drawn in the order of their parent's list.
static void MoveAmongSiblings(Key segment, bool last)
{
    Segment* seg = SegOf(segment);
    Segment* parent = seg ? SegOf(seg->owner) : nullptr;
    if (!parent)
        return;
    auto& ch = parent->children;
    ch.erase(std::remove(ch.begin(), ch.end(), seg->key), ch.end());
    // The last sibling is drawn on top of the others, so the end of the list is the front. The key
    // is removed first and so occurs just once.
    ch.insert(last ? ch.end() : ch.begin(), seg->key);
    Touch(parent->key);
}

void BringToFrontByKey(Key segment)
{
    MoveAmongSiblings(segment, true);
}

void SendToBackByKey(Key segment)
{
    MoveAmongSiblings(segment, false);
}

void DefineAlias(const QString& alias, const QString& path)
{
    // The path is stored as text and looked up at each use, so the target need not exist yet. A
    // relative one depends on the segment open at that time.
    S().aliases.insert(NormName(alias), path.trimmed());
}

QString ShowKeyType(Key key)
{
    Node* n = NodeOf(key);
    if (!n)
        return QString();
    if (n->isSegment)
        return QStringLiteral("segment");
    return GeomTypeName(static_cast<Geom*>(n)->type);
}

Key ShowOwnerByKey(Key key)
{
    Node* n = NodeOf(key);
    return n ? n->owner : InvalidKey;
}

QString ShowSegment(Key key)
{
    Segment* seg = SegOf(key);
    if (!seg)
        return QString();
    QStringList parts;
    // Climbs to the root, putting each name in front. An unnamed segment with key -7 below "part"
    // gives "/part/@7", a form Resolve understands. The root itself gives "/".
    for (; seg && seg->key != S().root; seg = SegOf(seg->owner))
        parts.prepend(seg->name.isEmpty() ? QStringLiteral("@%1").arg(-seg->key) : seg->name);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString ShowSegmentName(Key key)
{
    Segment* seg = SegOf(key);
    return seg ? seg->name : QString();
}

Key ShowIncludeTarget(Key includeKey)
{
    Geom* g = GeomOf(includeKey);
    return g && g->type == GType::Include ? g->target : InvalidKey;
}

// Gives a node a number of the caller's choice, which must be 0 or more and not in use. The native
// key stays valid beside it, and links stored inside the state use that one.
void RenumberKey(Key key, Key newKey)
{
    Node* n = NodeOf(key);
    State& s = S();
    if (!n || newKey < 0 || s.userToNative.count(newKey)) {
        Error(10, QStringLiteral("Renumber key: %1 cannot become %2.").arg(key).arg(newKey));
        return;
    }
    // Each node has at most one number. The old one is released first, or it would go on leading
    // to this node.
    auto old = s.nativeToUser.find(n->key);
    if (old != s.nativeToUser.end())
        s.userToNative.erase(old->second);
    s.nativeToUser[n->key] = newKey;
    s.userToNative[newKey] = n->key;
}

Key NativeKey(Key key)
{
    Node* n = NodeOf(key);
    // A negative key without a node is returned unchanged, so the native key of something already
    // deleted can still be compared. An unknown number of the caller's gives InvalidKey.
    return n ? n->key : (key < 0 ? key : InvalidKey);
}

bool IsValidKey(Key key)
{
    return NodeOf(key) != nullptr;
}

// ------------------------------------------------------------------ searches

static bool TypeWanted(const QSet<QString>& wanted, const QString& type, bool segment)
{
    if (wanted.contains(QStringLiteral("everything")))
        return true;
    if (segment)
        return wanted.contains(QStringLiteral("segment")) || wanted.contains(QStringLiteral("segments")) ||
               wanted.contains(QStringLiteral("subsegment")) || wanted.contains(QStringLiteral("subsegments"));
    // Inclusions are decided before the "geometry" test, so "geometry" does not cover them; they
    // must be named or asked for by "everything".
    if (type == QLatin1String("include"))
        return wanted.contains(QStringLiteral("include")) || wanted.contains(QStringLiteral("includes"));
    if (wanted.contains(QStringLiteral("geometry")))
        return true;
    if (wanted.contains(type) || wanted.contains(type + QLatin1Char('s')))
        return true;
    if (type == QLatin1String("circular arc") && wanted.contains(QStringLiteral("arc")))
        return true;
    if (type == QLatin1String("polyline") && wanted.contains(QStringLiteral("line")))
        return true;
    return false;
}

static QSet<QString> TypeSet(const QString& types)
{
    QSet<QString> wanted;
    for (const QString& t : SplitOptions(types))
        wanted.insert(t.simplified().toLower());
    return wanted;
}

std::vector<Found> FindContents(const QString& segment, const QString& types)
{
    std::vector<Found> out;
    Segment* seg = SegOf(Resolve(segment, false));
    if (!seg)
        return out;
    const QSet<QString> wanted = TypeSet(types);
    // Segments come first, then geometry, each in the order of its list. The search does not go
    // below the direct contents.
    for (Key c : seg->children)
        if (TypeWanted(wanted, QString(), true))
            out.push_back({QStringLiteral("segment"), c});
    for (Key c : seg->contents) {
        QString t = GeomTypeName(GeomOf(c)->type);
        if (TypeWanted(wanted, t, false))
            out.push_back({t, c});
    }
    return out;
}

std::vector<Key> FindSegments(const QString& pattern)
{
    std::vector<Key> out;
    Segment* seg = Open();
    if (!seg)
        return out;
    // Stored names are in lower case, so folding the pattern makes the search ignore case. Unnamed
    // children are matched by their "@" name.
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(NormName(pattern)));
    for (Key c : seg->children) {
        Segment* child = SegOf(c);
        QString name = child->name.isEmpty() ? QStringLiteral("@%1").arg(-child->key) : child->name;
        if (pattern.trimmed() == QLatin1String("*") || re.match(name).hasMatch())
            out.push_back(c);
    }
    return out;
}

void FlushContentsByKey(Key segment, const QString& types)
{
    Segment* seg = SegOf(segment);
    if (!seg) {
        Error(11, QStringLiteral("Flush contents: %1 is not a segment.").arg(segment));
        return;
    }
    const QSet<QString> wanted = TypeSet(types);
    // Walks a copy of the list, because Unlink removes entries from the original during the loop.
    for (Key c : std::vector<Key>(seg->children))
        if (TypeWanted(wanted, QString(), true)) {
            Unlink(NodeOf(c));
            FreeNode(c);
        }
    for (Key c : std::vector<Key>(seg->contents))
        if (TypeWanted(wanted, GeomTypeName(GeomOf(c)->type), false)) {
            Unlink(NodeOf(c));
            FreeNode(c);
        }
    if (wanted.contains(QStringLiteral("everything")) || wanted.contains(QStringLiteral("attributes"))) {
        // a window keeps its camera and device settings; they are not content
        std::optional<Camera> cam = seg->attrs.camera;
        seg->attrs = Attrs();
        if (S().windows.count(seg->key))
            seg->attrs.camera = cam;
    }
    // Removing segments can affect places that include them, so it is recorded as a global change;
    // otherwise just this segment is marked.
    Touch(TypeWanted(wanted, QString(), true) ? InvalidKey : seg->key);
}

void FlushContents(const QString& segment, const QString& types)
{
    Key k = Resolve(segment, false);
    if (k == InvalidKey)
        return;
    FlushContentsByKey(k, types);
}

// ------------------------------------------------------------------ geometry

static std::unique_ptr<Geom> Make(GType t)
{
    auto g = std::make_unique<Geom>();
    g->type = t;
    return g;
}

Key InsertMarker(float x, float y, float z)
{
    auto g = Make(GType::Marker);
    g->pts = {{x, y, z}};
    return AddGeom(std::move(g));
}

Key InsertText(float x, float y, float z, const QString& text)
{
    auto g = Make(GType::Text);
    g->pts = {{x, y, z}};
    g->text = text;
    return AddGeom(std::move(g));
}

Key InsertPolyline(int count, const Pt* points)
{
    // Zero points are allowed, also with a null pointer. InsertInk starts its line that way.
    if (count < 0 || (count > 0 && !points)) {
        Error(12, QStringLiteral("Insert polyline: bad point list."));
        return InvalidKey;
    }
    auto g = Make(GType::Polyline);
    g->pts.assign(points, points + count);
    return AddGeom(std::move(g));
}

Key InsertLine(float x1, float y1, float z1, float x2, float y2, float z2)
{
    Pt p[2] = {{x1, y1, z1}, {x2, y2, z2}};
    return InsertPolyline(2, p);
}

void RestartInk()
{
    // Forgets the current ink line without removing it; the next point begins a new polyline.
    S().ink = InvalidKey;
}

Key InsertInk(float x, float y, float z)
{
    State& s = S();
    Segment* seg = Open();
    if (!seg)
        return InvalidKey;
    Geom* g = GeomOf(s.ink);
    // A new polyline is begun when there is none, when it was deleted, or when another segment is
    // open now. Otherwise the point extends the line and the same key is returned.
    if (!g || g->owner != seg->key || g->type != GType::Polyline) {
        s.ink = InsertPolyline(0, nullptr);
        g = GeomOf(s.ink);
        if (!g)
            return InvalidKey;
    }
    g->pts.push_back({x, y, z});
    seg->indexStale = true;
    Touch(g->owner);
    return s.ink;
}

Key InsertPolygon(int count, const Pt* points)
{
    if (count < 3 || !points) {
        Error(12, QStringLiteral("Insert polygon: fewer than three points."));
        return InvalidKey;
    }
    auto g = Make(GType::Polygon);
    g->pts.assign(points, points + count);
    return AddGeom(std::move(g));
}

Key InsertShell(int pointCount, const Pt* points, int faceListLength, const int* faces)
{
    if (pointCount < 0 || faceListLength < 0 || (pointCount && !points) || (faceListLength && !faces)) {
        Error(13, QStringLiteral("Insert shell: bad arguments."));
        return InvalidKey;
    }
    // every index must name a point, or drawing would read past the list
    for (int i = 0; i < faceListLength;) {
        // The face list is a series of counts, each followed by that many point indices. The sign
        // of a count is ignored here but stored with the list.
        int n = std::abs(faces[i]);
        // The last index of this face stands at i + n and must lie inside the list. {3,0,1,2}
        // passes with 3 <= 3, while {4,0,1,2} is refused because 4 > 3.
        if (n == 0 || i + n > faceListLength - 1) {
            Error(13, QStringLiteral("Insert shell: the face list is cut short."));
            return InvalidKey;
        }
        for (int j = 1; j <= n; ++j)
            if (faces[i + j] < 0 || faces[i + j] >= pointCount) {
                Error(13, QStringLiteral("Insert shell: face index %1 out of range.").arg(faces[i + j]));
                return InvalidKey;
            }
        i += n + 1;
    }
    auto g = Make(GType::Shell);
    g->pts.assign(points, points + pointCount);
    g->faces.assign(faces, faces + faceListLength);
    return AddGeom(std::move(g));
}

void SetVertexParameters(Key shell, int offset, int count, int paramsPerVertex, const float* params)
{
    Geom* g = GeomOf(shell);
    if (!g || (g->type != GType::Shell && g->type != GType::Mesh && g->type != GType::Grid) || offset < 0 || count < 0 ||
        paramsPerVertex <= 0 || offset + count > int(g->pts.size()) || !params) {
        Error(14, QStringLiteral("Set vertex parameters: bad arguments."));
        return;
    }
    // A different number of values per vertex changes the layout of the whole array, so it is
    // rebuilt with zeros and earlier values are lost. With the same number only the given range is
    // overwritten: offset 2 and 2 values per vertex start at element 4.
    if (g->paramsPerVertex != paramsPerVertex) {
        g->paramsPerVertex = paramsPerVertex;
        g->params.assign(g->pts.size() * paramsPerVertex, 0.f);
    }
    std::copy(params, params + count * paramsPerVertex, g->params.begin() + offset * paramsPerVertex);
    Touch(g->owner);
}

Key InsertCircle(const Pt& a, const Pt& b, const Pt& c)
{
    auto g = Make(GType::Circle);
    g->pts = {a, b, c};
    return AddGeom(std::move(g));
}

Key InsertCircularArc(const Pt& a, const Pt& b, const Pt& c)
{
    auto g = Make(GType::Arc);
    g->pts = {a, b, c};
    return AddGeom(std::move(g));
}

Key InsertMesh(int rows, int columns, const Pt* points)
{
    if (rows < 2 || columns < 2 || !points) {
        Error(15, QStringLiteral("Insert mesh: needs at least 2 x 2 points."));
        return InvalidKey;
    }
    auto g = Make(GType::Mesh);
    // For a mesh these count points. For a grid they count cells, so code that reads both must add
    // one for a grid.
    g->rows = rows;
    g->cols = columns;
    // Widening to size_t before multiplying keeps a large mesh from overflowing int.
    g->pts.assign(points, points + size_t(rows) * columns);
    return AddGeom(std::move(g));
}

Key InsertGrid(const QString& type, const Pt& origin, const Pt& ref1, const Pt& ref2, int count1, int count2)
{
    if (type.trimmed().compare(QLatin1String("quadrilateral"), Qt::CaseInsensitive) != 0) {
        Error(15, QStringLiteral("Insert grid: only quadrilateral grids are known."));
        return InvalidKey;
    }
    // The product is formed in long long, so two large counts cannot wrap around and slip under
    // the limit.
    if (count1 < 1 || count2 < 1 || (long long)count1 * count2 > GridMaxCells) {
        Error(15, QStringLiteral("Insert grid: the cell counts must be between 1 and %1 cells.").arg(GridMaxCells));
        return InvalidKey;
    }
    auto g = Make(GType::Grid);
    g->rows = count1;
    g->cols = count2;
    // The reference points give the step of one cell, not the far corner. With origin x 0, ref1 x
    // 2 and count1 3, the points along that side lie at 0, 2, 4 and 6.
    const double a[3] = {ref1.x - origin.x, ref1.y - origin.y, ref1.z - origin.z};
    const double b[3] = {ref2.x - origin.x, ref2.y - origin.y, ref2.z - origin.z};
    // There is one more point than cells each way, so 2 x 3 cells need 3 x 4 = 12 points. The
    // second direction runs fastest.
    g->pts.reserve(size_t(count1 + 1) * size_t(count2 + 1));
    for (int i = 0; i <= count1; ++i)
        for (int j = 0; j <= count2; ++j)
            g->pts.push_back({float(origin.x + i * a[0] + j * b[0]), float(origin.y + i * a[1] + j * b[1]),
                              float(origin.z + i * a[2] + j * b[2])});
    return AddGeom(std::move(g));
}

Key InsertImage(float x, float y, float z, const QString& format, int width, int height, const void* data)
{
    QString f = format.trimmed().toLower();
    if (width <= 0 || height <= 0 || !data || (f != QLatin1String("rgb") && f != QLatin1String("rgba"))) {
        Error(16, QStringLiteral("Insert image: unsupported format or size."));
        return InvalidKey;
    }
    auto g = Make(GType::Image);
    g->pts = {{x, y, z}};
    const int bpp = f == QLatin1String("rgb") ? 3 : 4;
    QImage img(width, height, bpp == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    const auto* src = static_cast<const uchar*>(data);
    // The source rows are packed, while QImage pads each row to a multiple of four bytes. An RGB
    // row of 5 pixels is 15 bytes in the source and 16 in the image, so the rows are copied one by
    // one. The caller keeps its buffer.
    for (int r = 0; r < height; ++r)
        memcpy(img.scanLine(r), src + size_t(r) * width * bpp, size_t(width) * bpp);
    g->image = img;
    return AddGeom(std::move(g));
}

Key InsertDistantLight(float x, float y, float z)
{
    auto g = Make(GType::Light);
    g->pts = {{x, y, z}};
    return AddGeom(std::move(g));
}

void MoveDistantLight(Key light, float x, float y, float z)
{
    Geom* g = GeomOf(light);
    if (!g || g->type != GType::Light) {
        Error(17, QStringLiteral("Move distant light: %1 is not a light.").arg(light));
        return;
    }
    g->pts = {{x, y, z}};
    Touch(g->owner);
}

void DefineTexture(const QString& name, const QImage& image)
{
    // Replaces a texture of the same name. The change is not tied to one segment, because colours
    // refer to textures by name from anywhere.
    S().textures.insert(NormName(name), image);
    Touch();
}

void UnDefineTexture(const QString& name)
{
    S().textures.remove(NormName(name));
    Touch();
}

bool TextureDefined(const QString& name)
{
    return S().textures.contains(NormName(name));
}

bool ShowGeometry(Key key, GeometryInfo* out)
{
    Geom* g = GeomOf(key);
    if (!g || !out)
        return false;
    out->type = GeomTypeName(g->type);
    out->points = g->pts;
    out->text = g->text;
    out->faces = g->faces;
    out->rows = g->rows;
    out->columns = g->cols;
    out->imageSize = g->image.size();
    return true;
}

int ShowPolylineCount(Key key)
{
    Geom* g = GeomOf(key);
    // Returns -1 for anything that is not a polyline, so an empty polyline with 0 points can be
    // told apart.
    return g && g->type == GType::Polyline ? int(g->pts.size()) : -1;
}

quint64 ChangeCount()
{
    return S().version;
}

// ------------------------------------------------------------------ system

void DefineSystemOptions(const QString& options)
{
    State& s = S();
    // Both texts go through one map, so new values replace old ones of the same name and the
    // others are kept.
    QMap<QString, QString> m;
    MergeOptions(&m, s.systemOptions);
    MergeOptions(&m, options);
    s.systemOptions = JoinOptions(m);
}

QString ShowSystemOptions()
{
    return S().systemOptions;
}

int DefineErrorHandler(ErrorHandler handler)
{
    State& s = S();
    // Ids come from a counter and are not handed out again after a handler is removed.
    int id = s.nextHandler++;
    s.errorHandlers[id] = std::move(handler);
    return id;
}

void UnDefineErrorHandler(int id)
{
    S().errorHandlers.erase(id);
}

void ReportError(int category, int specific, int severity, const QStringList& messages, const QStringList& stack)
{
    State& s = S();
    // Once a handler is defined, it gets each report and the system options are not asked. Without
    // one, the message goes to the Qt log unless it is switched off.
    if (!s.errorHandlers.empty()) {
        auto handlers = s.errorHandlers; // a handler may undefine itself
        for (auto& [id, h] : handlers)
            if (h)
                h(category, specific, severity, messages, stack);
        return;
    }
    QMap<QString, QString> m;
    MergeOptions(&m, s.systemOptions);
    if (severity <= 1 && m.value(QStringLiteral("warnings")) == QLatin1String("off"))
        return;
    // Severity 2 and above are errors, 1 and below warnings. DefineSystemOptions("no errors")
    // stores "errors" as "off", which silences the messages sent through Error.
    if (severity >= 2 && m.value(QStringLiteral("errors")) == QLatin1String("off"))
        return;
    qWarning().noquote() << QStringLiteral("graphics kit error %1/%2/%3:").arg(category).arg(specific).arg(severity)
                         << messages.join(QLatin1Char(' '));
}

} // namespace hk
