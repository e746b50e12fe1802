// Metafiles: a segment tree written as versioned JSON with a checksum, so a
// damaged or foreign file is refused whole instead of half-read.

#include "platform/graphics/KitState.h"
#include "platform/win/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace hk::detail {

// Written into each metafile and compared on reading before the content is looked at. The version
// must match exactly, so raising kVersion makes ReadMetafile refuse files written with the earlier
// number.
static const char* kFormat = "qv-hmf";
static const int kVersion = 1;

// State of one WriteMetafile call, passed down through the recursion of SegJson. The three flags
// come from the option string; written and pending together see to it that a segment referred to
// many times is queued once.
struct WriteCtx
{
    bool followRefs = false;
    bool colourNames = false;
    bool saveState = false;
    QString rootPath;
    // Segments already turned into JSON, whether as the root, as a reference or as a child of
    // either.
    QSet<Key> written;
    // Segments outside the root's tree still to be written, taken from the front by WriteMetafile
    // while SegJson may append more at the back.
    QList<Key> pending;
};

// Flattens the points to x, y, z runs: (1,2,3) and (4,5,6) become [1,2,3,4,5,6]. Going from float
// to double loses nothing, so PtsFrom can narrow back to the same floats.
static QJsonArray PtsJson(const std::vector<Pt>& pts)
{
    QJsonArray a;
    for (const Pt& p : pts) {
        a.append(double(p.x));
        a.append(double(p.y));
        a.append(double(p.z));
    }
    return a;
}

// Reverse of PtsJson. An empty array is accepted and gives no points; whether that suits the
// geometry type is for PlanSeg to decide. A length such as 7 is refused because the last point
// would be incomplete. On false, out may hold the points read so far.
static bool PtsFrom(const QJsonValue& v, std::vector<Pt>* out)
{
    if (!v.isArray())
        return false;
    QJsonArray a = v.toArray();
    if (a.size() % 3)
        return false;
    out->clear();
    for (int i = 0; i < a.size(); i += 3) {
        if (!a[i].isDouble() || !a[i + 1].isDouble() || !a[i + 2].isDouble())
            return false;
        out->push_back({float(a[i].toDouble()), float(a[i + 1].toDouble()), float(a[i + 2].toDouble())});
    }
    return true;
}

static QJsonObject MapJson(const QMap<QString, QString>& m)
{
    QJsonObject o;
    for (auto it = m.begin(); it != m.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Lenient reverse of MapJson: a value that is not an object gives an empty map, and an entry that
// is not a string gives an empty string.
static QMap<QString, QString> MapFrom(const QJsonValue& v)
{
    QMap<QString, QString> m;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        m.insert(it.key(), it.value().toString());
    return m;
}

// Keys of the colour channels in the file, indexed by channel number, so the order must follow the
// channel enumeration. ApplyAttrs looks up the same strings and ignores names it does not find
// here, so a renamed entry would silently lose that colour from existing files.
static const char* kChannels[ChCount] = {"markers", "lines", "edges", "faces", "text", "windows", "ambient"};

// Queues a segment that the written tree refers to but does not contain. With the root at /a, a
// target /a/b is skipped because SegJson reaches it as a child, while /ab is queued: the slash
// added to the root path keeps names that merely begin alike apart.
static void NoteRef(WriteCtx& c, Key k)
{
    if (c.followRefs && !c.written.contains(k) && !c.pending.contains(k)) {
        QString p = ShowSegment(k);
        if (!(p == c.rootPath || p.startsWith(c.rootPath + QLatin1Char('/'))))
            c.pending << k;
    }
}

static QJsonObject CameraJson(const Camera& cam)
{
    QJsonObject o;
    o.insert(QStringLiteral("position"), QJsonArray{cam.position.x, cam.position.y, cam.position.z});
    o.insert(QStringLiteral("target"), QJsonArray{cam.target.x, cam.target.y, cam.target.z});
    o.insert(QStringLiteral("up"), QJsonArray{cam.up.x, cam.up.y, cam.up.z});
    o.insert(QStringLiteral("field"), QJsonArray{cam.width, cam.height});
    // Stored as the enumerator's number, which makes the order of Projection part of the file
    // format.
    o.insert(QStringLiteral("projection"), int(cam.projection));
    return o;
}

// Reads what CameraJson wrote and returns false when a vector does not have three entries, the
// field does not have two, or the projection is not 0, 1 or 2. The camera may be partly filled by
// then, so callers use it only after true.
static bool CameraFrom(const QJsonObject& o, Camera* cam)
{
    auto v3 = [&](const char* n, DPt* p) {
        QJsonArray a = o.value(QLatin1String(n)).toArray();
        if (a.size() != 3)
            return false;
        *p = {a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
        return true;
    };
    QJsonArray f = o.value(QStringLiteral("field")).toArray();
    // The default of -1 makes a missing projection fail the range test below instead of passing as
    // 0.
    int pr = o.value(QStringLiteral("projection")).toInt(-1);
    if (!v3("position", &cam->position) || !v3("target", &cam->target) || !v3("up", &cam->up) || f.size() != 2 ||
        pr < 0 || pr > 2)
        return false;
    cam->width = f[0].toDouble();
    cam->height = f[1].toDouble();
    cam->projection = Projection(pr);
    return true;
}

// Writes just the attributes that are set, so that those left out stay unset in the segment that
// is read back. The colour map and camera need the save state option as well. A style is stored as
// a path, and its segment is noted as a reference.
static QJsonObject AttrsJson(WriteCtx& c, const Attrs& a)
{
    QJsonObject o;
    // Both masks go out as signed numbers and ApplyAttrs casts them back to unsigned, so a mask
    // with its top bit set survives as a negative number: 0xffffffff is stored as -1.
    if (a.visSet)
        o.insert(QStringLiteral("visibility"), QJsonArray{int(a.visSet), int(a.visVal)});
    if (a.selSet)
        o.insert(QStringLiteral("selectability"), QJsonArray{int(a.selSet), int(a.selVal)});
    QJsonObject col;
    for (int ch = 0; ch < ChCount; ++ch)
        if (a.colour[ch]) {
            // Exactly one form is written per channel: a texture wins over an index, and an index
            // over a plain colour, which goes out as a name or a number.
            const ColourVal& v = *a.colour[ch];
            if (!v.texture.isEmpty())
                col.insert(QLatin1String(kChannels[ch]), QJsonObject{{QStringLiteral("texture"), v.texture}});
            else if (v.byIndex)
                col.insert(QLatin1String(kChannels[ch]), QJsonObject{{QStringLiteral("index"), v.index}});
            else if (c.colourNames)
                col.insert(QLatin1String(kChannels[ch]), QJsonObject{{QStringLiteral("name"), ColourName(v.rgb)}});
            else
                col.insert(QLatin1String(kChannels[ch]), QJsonObject{{QStringLiteral("rgb"), double(v.rgb)}});
        }
    if (!col.isEmpty())
        o.insert(QStringLiteral("colour"), col);
    if (a.colourMap && c.saveState) {
        QJsonArray m;
        for (QRgb v : *a.colourMap)
            m.append(double(v & 0xffffff));
        o.insert(QStringLiteral("colourMap"), m);
    }
    if (a.linePattern)
        o.insert(QStringLiteral("linePattern"), *a.linePattern);
    if (a.lineWeight)
        o.insert(QStringLiteral("lineWeight"), *a.lineWeight);
    if (a.markerSymbol)
        o.insert(QStringLiteral("markerSymbol"), *a.markerSymbol);
    if (a.markerSize)
        o.insert(QStringLiteral("markerSize"), *a.markerSize);
    if (a.font)
        o.insert(QStringLiteral("font"), a.font->raw);
    if (a.textAlignment)
        o.insert(QStringLiteral("textAlignment"), *a.textAlignment);
    if (a.textPath)
        o.insert(QStringLiteral("textPath"), QJsonArray{a.textPath->x, a.textPath->y, a.textPath->z});
    if (a.renderingOptions)
        o.insert(QStringLiteral("rendering"), MapJson(*a.renderingOptions));
    if (a.heuristics)
        o.insert(QStringLiteral("heuristics"), MapJson(*a.heuristics));
    if (a.driverOptions)
        o.insert(QStringLiteral("driver"), MapJson(*a.driverOptions));
    if (a.handedness)
        o.insert(QStringLiteral("handedness"), *a.handedness);
    if (!a.userOptions.isEmpty())
        o.insert(QStringLiteral("user"), MapJson(a.userOptions));
    if (a.cbMarker)
        o.insert(QStringLiteral("markerCallback"), *a.cbMarker);
    if (a.cbPolyline)
        o.insert(QStringLiteral("polylineCallback"), *a.cbPolyline);
    // The style is written only if its key still leads to a segment, which NoteRef and the later
    // SegJson call rely on.
    if (SegOf(a.style)) {
        o.insert(QStringLiteral("style"), ShowSegment(a.style));
        NoteRef(c, a.style);
    }
    if (a.modelling) {
        QJsonArray m;
        for (double v : a.modelling->m)
            m.append(v);
        o.insert(QStringLiteral("modelling"), m);
    }
    if (a.camera && c.saveState)
        o.insert(QStringLiteral("camera"), CameraJson(*a.camera));
    return o;
}

// Turns a segment and, by recursion, its children into one object. Geometry keeps the order of
// contents, and empty parts are omitted, which PlanSeg reads as empty.
static QJsonObject SegJson(WriteCtx& c, const Segment* seg)
{
    // Marked before the contents are visited, so that an include or style pointing back to this
    // segment does not queue it again.
    c.written.insert(seg->key);
    QJsonObject o;
    o.insert(QStringLiteral("name"), seg->name);
    QJsonObject at = AttrsJson(c, seg->attrs);
    if (!at.isEmpty())
        o.insert(QStringLiteral("attributes"), at);
    QJsonArray geo;
    for (Key k : seg->contents) {
        const Geom* g = GeomOf(k);
        QJsonObject go;
        go.insert(QStringLiteral("type"), GeomTypeName(g->type));
        // An include has a target path in place of points; PlanSeg makes the same distinction and
        // demands the one or the other.
        if (g->type == GType::Include) {
            go.insert(QStringLiteral("target"), ShowSegment(g->target));
            NoteRef(c, g->target);
        } else {
            go.insert(QStringLiteral("points"), PtsJson(g->pts));
        }
        if (!g->text.isEmpty())
            go.insert(QStringLiteral("text"), g->text);
        if (!g->faces.empty()) {
            QJsonArray f;
            for (int v : g->faces)
                f.append(v);
            go.insert(QStringLiteral("faces"), f);
        }
        if (g->type == GType::Mesh || g->type == GType::Grid) {
            go.insert(QStringLiteral("rows"), g->rows);
            go.insert(QStringLiteral("columns"), g->cols);
        }
        // One flat list, vertex after vertex. PlanSeg expects its length to be the number of
        // points times paramsPerVertex: 4 points with 2 each need 8 numbers.
        if (g->paramsPerVertex > 0) {
            QJsonArray pa;
            for (float v : g->params)
                pa.append(double(v));
            go.insert(QStringLiteral("paramsPerVertex"), g->paramsPerVertex);
            go.insert(QStringLiteral("params"), pa);
        }
        if (g->type == GType::Image) {
            QImage img = g->image.convertToFormat(QImage::Format_RGB888);
            QByteArray bytes;
            // QImage pads its scan lines to multiples of 4 bytes, so rows are copied one by one
            // without the padding. A row 5 pixels wide takes 16 bytes in the image but 15 in the
            // file.
            for (int r = 0; r < img.height(); ++r)
                bytes.append(reinterpret_cast<const char*>(img.constScanLine(r)), img.width() * 3);
            go.insert(QStringLiteral("width"), img.width());
            go.insert(QStringLiteral("height"), img.height());
            go.insert(QStringLiteral("rgb"), QString::fromLatin1(bytes.toBase64()));
        }
        geo.append(go);
    }
    if (!geo.isEmpty())
        o.insert(QStringLiteral("geometry"), geo);
    QJsonArray kids;
    for (Key k : seg->children)
        kids.append(SegJson(c, SegOf(k)));
    if (!kids.isEmpty())
        o.insert(QStringLiteral("segments"), kids);
    return o;
}

// A stored 32-bit number, or false when the value is missing, fractional or
// out of range (casting such a double is undefined).
static bool StoredU32(const QJsonValue& v, quint32* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The largest value allowed is 2^32 - 1. Writing the range test as a negated "inside" also
    // turns away a value that is not a number, as comparisons with it are false.
    if (!(d >= 0.0 && d <= 4294967295.0) || d != std::floor(d))
        return false;
    *out = quint32(d);
    return true;
}

// Sums the compact form of the content, not the bytes of the file, so the indentation
// WriteMetafile uses does not count. QJsonObject keeps its keys sorted, which makes the parsed
// content serialise in the same order as the one that was written. qChecksum yields 16 bits, so
// the result lies between 0 and 65535.
static quint32 Checksum(const QJsonObject& content)
{
    QByteArray b = QJsonDocument(content).toJson(QJsonDocument::Compact);
    return qChecksum(QByteArrayView(b));
}

// ---- reading: first validate everything into a plan, then build

struct GeoPlan
{
    GType type;
    std::vector<Pt> pts;
    QString text, target;
    std::vector<int> faces;
    int rows = 0, cols = 0, ppv = 0;
    std::vector<float> params;
    QImage image;
};

// One segment with its children, held by value, so a refused file leaves nothing to undo.
struct SegPlan
{
    QString name;
    // Kept as raw JSON. PlanSeg checks the camera alone; ApplyAttrs skips or replaces other values
    // it cannot use, without refusing the file.
    QJsonObject attrs;
    std::vector<GeoPlan> geo;
    std::vector<SegPlan> kids;
};

// Finds the type whose GeomTypeName equals the stored text. The loop needs the enumerators to run
// without gaps from 0 to Light; a type added after Light would be written but not recognised here.
static bool TypeFrom(const QString& t, GType* out)
{
    for (int i = 0; i <= int(GType::Light); ++i)
        if (GeomTypeName(GType(i)) == t) {
            *out = GType(i);
            return true;
        }
    return false;
}

// Checks a segment object and its children and fills the plan without touching the segment tree.
// On false, err holds the reason and the plan may be half filled, so the caller drops it.
static bool PlanSeg(const QJsonObject& o, SegPlan* p, QString* err, int depth)
{
    // Bounds the recursion here and in BuildSeg, which follows the same plan. The root has depth
    // 0, so depth 256 is the deepest accepted.
    if (depth > 256) {
        *err = QStringLiteral("segments nest too deeply");
        return false;
    }
    p->name = o.value(QStringLiteral("name")).toString();
    p->attrs = o.value(QStringLiteral("attributes")).toObject();
    // Tested now, while the file can still be refused; the parsed camera is discarded and
    // ApplyAttrs reads it again.
    if (p->attrs.contains(QStringLiteral("camera"))) {
        Camera cam;
        if (!CameraFrom(p->attrs.value(QStringLiteral("camera")).toObject(), &cam)) {
            *err = QStringLiteral("bad camera");
            return false;
        }
    }
    for (const QJsonValue& gv : o.value(QStringLiteral("geometry")).toArray()) {
        QJsonObject go = gv.toObject();
        GeoPlan g;
        if (!TypeFrom(go.value(QStringLiteral("type")).toString(), &g.type)) {
            *err = QStringLiteral("unknown geometry type");
            return false;
        }
        g.text = go.value(QStringLiteral("text")).toString();
        if (g.type == GType::Include) {
            g.target = go.value(QStringLiteral("target")).toString();
            if (g.target.isEmpty()) {
                *err = QStringLiteral("include without target");
                return false;
            }
        } else if (!PtsFrom(go.value(QStringLiteral("points")), &g.pts)) {
            *err = QStringLiteral("bad point list");
            return false;
        }
        // An entry that is not a whole number becomes 0, which the shell check below then treats
        // like any other count or index.
        for (const QJsonValue& f : go.value(QStringLiteral("faces")).toArray())
            g.faces.push_back(f.toInt());
        g.rows = go.value(QStringLiteral("rows")).toInt();
        g.cols = go.value(QStringLiteral("columns")).toInt();
        g.ppv = go.value(QStringLiteral("paramsPerVertex")).toInt();
        for (const QJsonValue& f : go.value(QStringLiteral("params")).toArray())
            g.params.push_back(float(f.toDouble()));
        // The exact number of points for types whose BuildSeg case indexes them directly: 1 for
        // markers, texts, images and lights, 3 for circles and arcs. 0 means no fixed number.
        const size_t need1 = g.type == GType::Marker || g.type == GType::Text || g.type == GType::Image ||
                                     g.type == GType::Light
                                 ? 1
                                 : (g.type == GType::Circle || g.type == GType::Arc ? 3 : 0);
        if (need1 && g.pts.size() != need1) {
            *err = QStringLiteral("wrong number of points");
            return false;
        }
        // For a mesh, rows and columns count points, so 2 by 3 needs 6. The cast makes the product
        // be formed in size_t instead of int.
        if (g.type == GType::Mesh && (g.rows < 2 || g.cols < 2 || size_t(g.rows) * g.cols != g.pts.size())) {
            *err = QStringLiteral("bad mesh");
            return false;
        }
        // For a grid, rows and columns count cells, so 2 by 3 needs 3 * 4 = 12 points. Even a 1 by
        // 1 grid has 4, which covers the points BuildSeg takes from it.
        if (g.type == GType::Grid &&
            (g.rows < 1 || g.cols < 1 || size_t(g.rows + 1) * size_t(g.cols + 1) != g.pts.size())) {
            *err = QStringLiteral("bad grid");
            return false;
        }
        if (g.ppv > 0 && g.params.size() != g.pts.size() * size_t(g.ppv)) {
            *err = QStringLiteral("bad vertex parameters");
            return false;
        }
        // The face list is a run of groups, each a count followed by that many point indices; the
        // sign of the count does not affect its length. In 3,0,1,2,-3,3,4,5 the groups start at 0
        // and 4, and the walk ends at 8.
        if (g.type == GType::Shell)
            for (size_t i = 0; i < g.faces.size();) {
                size_t n = size_t(std::abs(g.faces[i]));
                // A count of 0 is refused, and so is a group whose last index would lie past the
                // end: without the final 5 in the example above, 4 + 3 is not below the size 7.
                if (n == 0 || i + n >= g.faces.size())
                    return *err = QStringLiteral("bad face list"), false;
                for (size_t j = 1; j <= n; ++j)
                    if (g.faces[i + j] < 0 || size_t(g.faces[i + j]) >= g.pts.size())
                        return *err = QStringLiteral("bad face index"), false;
                i += n + 1;
            }
        if (g.type == GType::Image) {
            int w = go.value(QStringLiteral("width")).toInt(), h = go.value(QStringLiteral("height")).toInt();
            QByteArray b = QByteArray::fromBase64(go.value(QStringLiteral("rgb")).toString().toLatin1());
            // The decoded bytes must fill the picture exactly, 3 per pixel without padding, so 2
            // by 2 needs 12. The row copies below depend on it.
            if (w <= 0 || h <= 0 || b.size() != qsizetype(w) * h * 3) {
                *err = QStringLiteral("bad image");
                return false;
            }
            g.image = QImage(w, h, QImage::Format_RGB888);
            // Source rows are packed and destination rows padded, hence a separate copy for each.
            for (int r = 0; r < h; ++r)
                memcpy(g.image.scanLine(r), b.constData() + qsizetype(r) * w * 3, size_t(w) * 3);
        }
        p->geo.push_back(std::move(g));
    }
    for (const QJsonValue& kv : o.value(QStringLiteral("segments")).toArray()) {
        SegPlan k;
        if (!PlanSeg(kv.toObject(), &k, err, depth + 1))
            return false;
        p->kids.push_back(std::move(k));
    }
    return true;
}

// Moves a path from the tree that was written to the tree being built. With fromRoot /a/b and
// toRoot /x, /a/b/c becomes /x/c, while /a/bc and /lib stay as they are and keep pointing outside
// the tree.
static QString MapPath(const QString& path, const QString& fromRoot, const QString& toRoot)
{
    if (path == fromRoot)
        return toRoot;
    if (path.startsWith(fromRoot + QLatin1Char('/')))
        return toRoot + path.mid(fromRoot.size());
    return path;
}

// Sets the stored attributes on the segment that is open, so the caller must have opened the right
// one. Attributes missing from the file are left untouched. Most are assigned directly, but the
// colour map and font go through SetColorMap and SetTextFont, which take no segment either.
static void ApplyAttrs(const QJsonObject& a, const QString& fromRoot, const QString& toRoot)
{
    if (a.isEmpty())
        return;
    Segment* seg = Open();
    if (!seg)
        return;
    Attrs& t = seg->attrs;
    QJsonArray v = a.value(QStringLiteral("visibility")).toArray();
    if (v.size() == 2) {
        t.visSet = unsigned(v[0].toInt());
        t.visVal = unsigned(v[1].toInt());
    }
    QJsonArray s = a.value(QStringLiteral("selectability")).toArray();
    if (s.size() == 2) {
        t.selSet = unsigned(s[0].toInt());
        t.selVal = unsigned(s[1].toInt());
    }
    QJsonObject col = a.value(QStringLiteral("colour")).toObject();
    for (int ch = 0; ch < ChCount; ++ch) {
        QJsonObject c = col.value(QLatin1String(kChannels[ch])).toObject();
        if (c.isEmpty())
            continue;
        ColourVal cv;
        // Tells the form by which key is present, matching the single key AttrsJson writes. A name
        // or number that cannot be read leaves the channel as it was.
        if (c.contains(QStringLiteral("index"))) {
            cv.byIndex = true;
            // Clamped to 0..255, so a stored 300 becomes 255.
            cv.index = qBound(0, c.value(QStringLiteral("index")).toInt(), 255);
        } else if (c.contains(QStringLiteral("texture"))) {
            cv.texture = c.value(QStringLiteral("texture")).toString();
        } else if (c.contains(QStringLiteral("name"))) {
            if (!ParseColourName(c.value(QStringLiteral("name")).toString(), &cv.rgb))
                continue;
        } else {
            quint32 rgb = 0;
            if (!StoredU32(c.value(QStringLiteral("rgb")), &rgb))
                continue;
            cv.rgb = QRgb(rgb);
        }
        t.colour[ch] = cv;
    }
    QJsonArray cm = a.value(QStringLiteral("colourMap")).toArray();
    if (!cm.isEmpty() && cm.size() <= 256) {
        QVector<QRgb> m;
        for (const QJsonValue& e : cm) {
            quint32 rgb = 0;
            // The result is ignored on purpose of position: an unreadable entry stays 0 and
            // becomes opaque black, so the entries after it keep their indices.
            StoredU32(e, &rgb);
            m << (QRgb(rgb) | 0xff000000u);
        }
        SetColorMap(m);
    }
    if (a.contains(QStringLiteral("linePattern")))
        t.linePattern = a.value(QStringLiteral("linePattern")).toString();
    if (a.contains(QStringLiteral("lineWeight")))
        t.lineWeight = a.value(QStringLiteral("lineWeight")).toDouble();
    if (a.contains(QStringLiteral("markerSymbol")))
        t.markerSymbol = a.value(QStringLiteral("markerSymbol")).toString();
    if (a.contains(QStringLiteral("markerSize")))
        t.markerSize = a.value(QStringLiteral("markerSize")).toDouble();
    if (a.contains(QStringLiteral("font")))
        SetTextFont(a.value(QStringLiteral("font")).toString());
    if (a.contains(QStringLiteral("textAlignment")))
        t.textAlignment = a.value(QStringLiteral("textAlignment")).toString();
    QJsonArray tp = a.value(QStringLiteral("textPath")).toArray();
    if (tp.size() == 3)
        t.textPath = DPt{tp[0].toDouble(), tp[1].toDouble(), tp[2].toDouble()};
    if (a.contains(QStringLiteral("rendering")))
        t.renderingOptions = MapFrom(a.value(QStringLiteral("rendering")));
    if (a.contains(QStringLiteral("heuristics")))
        t.heuristics = MapFrom(a.value(QStringLiteral("heuristics")));
    if (a.contains(QStringLiteral("driver")))
        t.driverOptions = MapFrom(a.value(QStringLiteral("driver")));
    if (a.contains(QStringLiteral("handedness")))
        t.handedness = a.value(QStringLiteral("handedness")).toString();
    if (a.contains(QStringLiteral("user")))
        t.userOptions = MapFrom(a.value(QStringLiteral("user")));
    if (a.contains(QStringLiteral("markerCallback")))
        t.cbMarker = a.value(QStringLiteral("markerCallback")).toString();
    if (a.contains(QStringLiteral("polylineCallback")))
        t.cbPolyline = a.value(QStringLiteral("polylineCallback")).toString();
    // A style inside the written tree must follow the tree to its new place, hence MapPath; one
    // outside keeps its path.
    if (a.contains(QStringLiteral("style")))
        t.style = Resolve(MapPath(a.value(QStringLiteral("style")).toString(), fromRoot, toRoot), true);
    QJsonArray mm = a.value(QStringLiteral("modelling")).toArray();
    // Taken only when complete, in the same element order AttrsJson used.
    if (mm.size() == 16) {
        Matrix m;
        for (int i = 0; i < 16; ++i)
            m.m[size_t(i)] = mm[i].toDouble();
        t.modelling = m;
    }
    if (a.contains(QStringLiteral("camera"))) {
        Camera cam;
        if (CameraFrom(a.value(QStringLiteral("camera")).toObject(), &cam))
            t.camera = cam;
    }
}

// Fills the open segment from a plan: attributes first, then geometry in stored order, then
// children. It relies on the checks in PlanSeg and must not be given a plan that failed them.
static void BuildSeg(const SegPlan& p, const QString& fromRoot, const QString& toRoot)
{
    ApplyAttrs(p.attrs, fromRoot, toRoot);
    for (const GeoPlan& g : p.geo) {
        Key k = InvalidKey;
        switch (g.type) {
        // The target is mapped so that an include of a segment within the written tree refers to
        // the new copy and not to the original.
        case GType::Include: k = IncludeSegment(MapPath(g.target, fromRoot, toRoot)); break;
        case GType::Marker: k = InsertMarker(g.pts[0].x, g.pts[0].y, g.pts[0].z); break;
        case GType::Text: k = InsertText(g.pts[0].x, g.pts[0].y, g.pts[0].z, g.text); break;
        case GType::Polyline: k = InsertPolyline(int(g.pts.size()), g.pts.data()); break;
        case GType::Polygon: k = InsertPolygon(int(g.pts.size()), g.pts.data()); break;
        case GType::Shell:
            k = InsertShell(int(g.pts.size()), g.pts.data(), int(g.faces.size()), g.faces.data());
            break;
        case GType::Circle: k = InsertCircle(g.pts[0], g.pts[1], g.pts[2]); break;
        case GType::Arc: k = InsertCircularArc(g.pts[0], g.pts[1], g.pts[2]); break;
        case GType::Mesh: k = InsertMesh(g.rows, g.cols, g.pts.data()); break;
        case GType::Grid:
            // Rebuilt from three points: the first, the first of the next row and the second of
            // the first row. With 3 columns a row has 4 points, so these are points 0, 4 and 1;
            // the others serve only the size check in PlanSeg.
            k = InsertGrid(QStringLiteral("quadrilateral"), g.pts[0], g.pts[size_t(g.cols) + 1], g.pts[1], g.rows,
                           g.cols);
            break;
        case GType::Image: {
            QImage img = g.image;
            QByteArray bytes;
            // Packed again without row padding, since InsertImage is given a width and height but
            // no length of a row.
            for (int r = 0; r < img.height(); ++r)
                bytes.append(reinterpret_cast<const char*>(img.constScanLine(r)), img.width() * 3);
            k = InsertImage(g.pts[0].x, g.pts[0].y, g.pts[0].z, QStringLiteral("rgb"), img.width(), img.height(),
                            bytes.constData());
            break;
        }
        case GType::Light: k = InsertDistantLight(g.pts[0].x, g.pts[0].y, g.pts[0].z); break;
        }
        // Parameters need a valid key. They cover the points from 0 on, and PlanSeg has matched
        // their number to the points.
        if (k != InvalidKey && g.ppv > 0)
            SetVertexParameters(k, 0, int(g.pts.size()), g.ppv, g.params.data());
    }
    for (const SegPlan& k : p.kids) {
        OpenSegment(k.name); // "" makes an anonymous one, as written
        BuildSeg(k, fromRoot, toRoot);
        CloseSegment();
    }
}

} // namespace hk::detail

namespace hk {
using namespace detail;

// Returns 1 on success and 0 after reporting an error. The whole document is built in memory
// before the file is written.
int WriteMetafile(const QString& segment, const QString& file, const QString& options)
{
    const Segment* seg = SegOf(Resolve(segment, false));
    if (!seg) {
        Error(40, QStringLiteral("Write metafile: segment %1 does not exist.").arg(segment));
        return 0;
    }
    QMap<QString, QString> o;
    MergeOptions(&o, options);
    // An existing file is replaced only if the overwrite option is exactly "on".
    if (QFile::exists(file) && o.value(QStringLiteral("overwrite")) != QLatin1String("on")) {
        Error(41, QStringLiteral("Write metafile: %1 exists.").arg(file));
        return 0;
    }
    WriteCtx c;
    c.followRefs = o.value(QStringLiteral("follow cross-references")) == QLatin1String("on");
    c.colourNames = o.value(QStringLiteral("use color names")) == QLatin1String("on");
    c.saveState = o.value(QStringLiteral("save state")) == QLatin1String("on");
    // Must be set before SegJson runs, because NoteRef compares targets with it.
    c.rootPath = ShowSegment(seg->key);
    QJsonObject content;
    content.insert(QStringLiteral("path"), c.rootPath);
    content.insert(QStringLiteral("root"), SegJson(c, seg));
    QJsonArray refs;
    // Writing a reference can queue further ones, so the loop runs until the queue is empty.
    while (!c.pending.isEmpty()) {
        Key k = c.pending.takeFirst();
        // A queued segment may have been written meanwhile as a child of an earlier reference:
        // with /lib and /lib/x both queued, writing /lib covers /lib/x.
        if (c.written.contains(k))
            continue;
        QJsonObject r;
        r.insert(QStringLiteral("path"), ShowSegment(k));
        r.insert(QStringLiteral("segment"), SegJson(c, SegOf(k)));
        refs.append(r);
    }
    content.insert(QStringLiteral("references"), refs);
    QJsonObject doc;
    doc.insert(QStringLiteral("format"), QLatin1String(kFormat));
    doc.insert(QStringLiteral("version"), kVersion);
    // Covers the content object alone; format and version stand outside it and are compared on
    // their own.
    doc.insert(QStringLiteral("checksum"), double(Checksum(content)));
    doc.insert(QStringLiteral("content"), content);
    QString why;
    if (!qvfile::WriteFileAtomically(file, QJsonDocument(doc).toJson(QJsonDocument::Indented), &why)) {
        Error(42, QStringLiteral("Write metafile: cannot write %1: %2.").arg(file, why));
        return 0;
    }
    return 1;
}

// Returns 1 on success; a failure returns 0, reports error 43 and, if error is not null, stores
// the reason there. Parsing, checksum and planning come before CreateSegment, so a file refused by
// them leaves the segment tree unchanged.
int ReadMetafile(const QString& file, const QString& segment, QString* error)
{
    QString err;
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        Error(43, QStringLiteral("Read metafile %1: %2.").arg(file, e));
        return 0;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open the file"));
    QJsonParseError pe;
    QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !d.isObject())
        return fail(QStringLiteral("not a metafile"));
    QJsonObject doc = d.object();
    if (doc.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return fail(QStringLiteral("not a metafile"));
    if (doc.value(QStringLiteral("version")).toInt(-1) != kVersion)
        return fail(QStringLiteral("version %1 is not supported").arg(doc.value(QStringLiteral("version")).toInt(-1)));
    QJsonObject content = doc.value(QStringLiteral("content")).toObject();
    quint32 sum = 0;
    if (!StoredU32(doc.value(QStringLiteral("checksum")), &sum))
        return fail(QStringLiteral("damaged: the checksum is missing or not valid"));
    // Computed from the parsed content, so a file whose white space alone was altered still
    // matches.
    if (sum != Checksum(content))
        return fail(QStringLiteral("checksum mismatch"));
    SegPlan root;
    if (!PlanSeg(content.value(QStringLiteral("root")).toObject(), &root, &err, 0))
        return fail(err);
    std::vector<std::pair<QString, SegPlan>> refs;
    for (const QJsonValue& rv : content.value(QStringLiteral("references")).toArray()) {
        SegPlan p;
        QString path = rv.toObject().value(QStringLiteral("path")).toString();
        // The path is tested first, as it will be opened as an absolute one. If that test fails,
        // PlanSeg does not run and err is still empty, which selects the general message.
        if (!path.startsWith(QLatin1Char('/')) || !PlanSeg(rv.toObject().value(QStringLiteral("segment")).toObject(), &p, &err, 0))
            return fail(err.isEmpty() ? QStringLiteral("bad reference") : err);
        refs.emplace_back(path, std::move(p));
    }
    const QString fromRoot = content.value(QStringLiteral("path")).toString();
    Key dest = CreateSegment(segment);
    if (dest == InvalidKey)
        return fail(QStringLiteral("cannot make the segment"));
    // The path as ShowSegment gives it, in the same form as the stored fromRoot, so that MapPath
    // can swap one for the other.
    const QString toRoot = ShowSegment(dest);
    // References are built before the root's contents, so that its includes and styles find them
    // in place.
    for (const auto& [path, plan] : refs) {
        if (SegmentExists(path))
            continue; // a library segment that is here already is kept as it is
        OpenSegment(path);
        // The same mapping applies within a reference: if it includes the written root, it will
        // include the new segment.
        BuildSeg(plan, fromRoot, toRoot);
        CloseSegment();
    }
    // The root's plan goes into the segment the caller named; the name stored for the root is not
    // used.
    OpenSegmentByKey(dest);
    BuildSeg(root, fromRoot, toRoot);
    CloseSegment();
    return 1;
}

} // namespace hk
