// Attributes and cameras of the open segment.

#include "platform/graphics/KitState.h"

#include <algorithm>
#include <cmath>

namespace hk {
using namespace detail;

namespace {

// Changes and reports the attributes and camera of the segment on top of the open stack, and
// supplies the vector arithmetic that the camera moves need. A typical setter fetches that
// segment, writes into its attrs and calls Touch, which raises the change count and logs the
// segment. If there is no usable open segment, the setter leaves everything as it was. Option
// strings go through the parsers in KitCore, which merge into the stored masks and maps instead of
// replacing them. Single camera edits first give the segment a camera of its own, copied from the
// one it inherits.
Segment* OpenSeg()
{
    return Open();
}

// The mask carries one bit per channel, so one call can colour several. Each selected channel gets
// its own copy of v and the others keep what they had. A mask of 0 alters no colour but still
// counts as a change through Touch.
void SetChannels(unsigned mask, const ColourVal& v)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    for (int ch = 0; ch < ChCount; ++ch)
        if (mask & (1u << ch))
            seg->attrs.colour[ch] = v;
    Touch(seg->key);
}

DPt Sub(const DPt& a, const DPt& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
DPt Add(const DPt& a, const DPt& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
DPt Mul(const DPt& a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}

// Rotation of v about a unit axis by an angle (Rodrigues).
DPt RotateAbout(const DPt& v, const DPt& axis, double rad)
{
    // The result is the sum of v * cos, (axis x v) * sin and axis * (axis . v) * (1 - cos). The
    // formula holds only for an axis of length 1, so callers normalise first. Turning (0,0,5) by
    // 90 degrees about (0,1,0) gives (5,0,0).
    const double c = std::cos(rad), s = std::sin(rad);
    DPt cr = ComputeCrossProduct(axis, v);
    double d = ComputeDotProduct(axis, v);
    return {v.x * c + cr.x * s + axis.x * d * (1 - c), v.y * c + cr.y * s + axis.y * d * (1 - c),
            v.z * c + cr.z * s + axis.z * d * (1 - c)};
}

// Copies the inherited camera into the segment before the first edit, so that changing one field
// leaves the others as they were in effect. From then on the segment no longer follows the camera
// of its owners, until UnSetCamera drops the copy. The reference points into seg->attrs and lasts
// only as long as that camera does.
Camera& OwnCamera(Segment* seg)
{
    if (!seg->attrs.camera)
        seg->attrs.camera = ShowNetCamera(seg->key);
    return *seg->attrs.camera;
}

} // namespace

void SetVisibility(const QString& options)
{
    if (Segment* seg = OpenSeg()) {
        // Two masks describe each type: visSet says whether this segment decides it at all, visVal
        // says on or off. ParseOnOff updates just the types named, so earlier calls for other
        // types stay in force.
        ParseOnOff(options, &seg->attrs.visSet, &seg->attrs.visVal);
        Touch(seg->key);
    }
}

void SetSelectability(const QString& options)
{
    if (Segment* seg = OpenSeg()) {
        ParseOnOff(options, &seg->attrs.selSet, &seg->attrs.selVal);
        Touch(seg->key);
    }
}

bool ShowSelectability(OnOffSetting* out)
{
    Segment* seg = OpenSeg();
    // False means that this segment itself sets nothing; owners are not asked. A null out is
    // allowed and turns the call into a plain test.
    if (!seg || !seg->attrs.selSet)
        return false;
    if (out)
        *out = {seg->attrs.selSet, seg->attrs.selVal};
    return true;
}

void RestoreSelectability(const OnOffSetting& setting)
{
    if (Segment* seg = OpenSeg()) {
        // Replaces both masks instead of merging, so a setting saved by ShowSelectability comes
        // back exactly. Masking the value with the set bits keeps the rule that an undecided type
        // has no value bit.
        seg->attrs.selSet = setting.set;
        seg->attrs.selVal = setting.value & setting.set;
        Touch(seg->key);
    }
}

void UnSetSelectability()
{
    RestoreSelectability({});
}

void UnSetOneVisibility(const QString& types)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    unsigned mask = 0, ignored = 0;
    QStringList on;
    // Each type gets "=on" because ParseOnOff reads a word without "=" as a value for everything,
    // so a bare "lines" would select all types. Only the resulting set mask is used; the value
    // mask is thrown away.
    for (const QString& t : types.split(QLatin1Char(','), Qt::SkipEmptyParts))
        on << t.trimmed() + QStringLiteral("=on");
    ParseOnOff(on.join(QLatin1Char(',')), &mask, &ignored);
    // Clearing the bit in both masks returns the type to undecided, which differs from switching
    // it off.
    seg->attrs.visSet &= ~mask;
    seg->attrs.visVal &= ~mask;
    Touch(seg->key);
}

void SetColorByIndex(const QString& types, int index)
{
    // Indices run from 0 to 255 to match the 256 entries that a colour map has after SetColorMap
    // or DefaultColourMap.
    if (index < 0 || index > 255) {
        Error(20, QStringLiteral("Colour index %1 is outside the colour map.").arg(index));
        return;
    }
    ColourVal v;
    v.byIndex = true;
    v.index = index;
    SetChannels(ChannelMask(types), v);
}

void SetColorByValue(const QString& types, const QColor& colour)
{
    ColourVal v;
    v.rgb = colour.rgba();
    SetChannels(ChannelMask(types), v);
}

void SetColor(const QString& options)
{
    // Entries are applied from left to right, so a later one wins for a channel named twice. "red"
    // alone colours the geometry channels, while "faces=red" touches only faces.
    for (const QString& opt : SplitOptions(options)) {
        int eq = opt.indexOf(QLatin1Char('='));
        QString types = eq < 0 ? QStringLiteral("geometry") : opt.left(eq);
        QString value = (eq < 0 ? opt : opt.mid(eq + 1)).trimmed();
        ColourVal v;
        if (!ParseColourName(value, &v.rgb)) {
            unsigned mask = ChannelMask(types);
            // A value that is no colour may name a texture. For faces alone it is accepted even if
            // no such texture is defined yet; for other channels the texture must already exist,
            // or the entry is reported and the loop goes on with the next.
            if (mask == (1u << ChFaces) || TextureDefined(value)) {
                v.texture = value.toLower();
                // Opaque white accompanies the texture name in place of a parsed colour, as
                // ParseColourName leaves rgb unwritten when it fails.
                v.rgb = 0xffffffff;
            } else {
                Error(21, QStringLiteral("Unknown colour %1.").arg(value));
                continue;
            }
        }
        SetChannels(ChannelMask(types), v);
    }
}

void SetColorMap(const QVector<QRgb>& colours)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    if (colours.isEmpty() || colours.size() > 256) {
        Error(22, QStringLiteral("A colour map holds 1 to 256 entries."));
        return;
    }
    // Starting from the default map keeps the stored map at 256 entries even when fewer are given.
    // With 3 colours, entries 0 to 2 are replaced and 3 to 255 keep their defaults, so each index
    // SetColorByIndex accepts has an entry.
    QVector<QRgb> m = DefaultColourMap();
    for (int i = 0; i < colours.size(); ++i)
        m[i] = colours[i] | 0xff000000u;
    seg->attrs.colourMap = std::make_shared<const QVector<QRgb>>(m);
    Touch(seg->key);
}

void UnSetColor()
{
    if (Segment* seg = OpenSeg()) {
        for (auto& c : seg->attrs.colour)
            c.reset();
        Touch(seg->key);
    }
}

void SetLinePattern(const QString& pattern)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.linePattern = pattern.trimmed();
        Touch(seg->key);
    }
}

void SetLineWeight(double weight)
{
    if (Segment* seg = OpenSeg()) {
        // Zero, negative and NaN weights all fail the comparison and become 1.0.
        seg->attrs.lineWeight = weight > 0 ? weight : 1.0;
        Touch(seg->key);
    }
}

void SetMarkerSymbol(const QString& symbol)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.markerSymbol = symbol.trimmed();
        Touch(seg->key);
    }
}

void SetMarkerSize(double size)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.markerSize = size >= 0 ? size : 0;
        Touch(seg->key);
    }
}

void SetTextFont(const QString& options)
{
    if (Segment* seg = OpenSeg()) {
        // Works on a copy of the present font and takes over only the properties named in this
        // call. ParseFont fills the unnamed ones with defaults, and copying its result whole would
        // lose an earlier name or size.
        TextFont f = seg->attrs.font ? *seg->attrs.font : TextFont();
        TextFont n = ParseFont(options);
        QMap<QString, QString> m;
        MergeOptions(&m, options);
        if (m.contains(QStringLiteral("name")))
            f.name = n.name;
        if (m.contains(QStringLiteral("size"))) {
            f.size = n.size;
            f.unit = n.unit;
        }
        if (m.contains(QStringLiteral("rotation")))
            f.followPath = n.followPath;
        // The raw text grows with each call. Newer options stand last, and the last value wins
        // when the text is read through MergeOptions.
        f.raw = seg->attrs.font ? seg->attrs.font->raw + QLatin1Char(',') + options : options;
        seg->attrs.font = f;
        Touch(seg->key);
    }
}

void SetTextAlignment(const QString& alignment)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.textAlignment = alignment.trimmed();
        Touch(seg->key);
    }
}

void SetTextPath(float x, float y, float z)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.textPath = DPt{x, y, z};
        Touch(seg->key);
    }
}

// The slot must belong to the open segment, because the segment fetched here only supplies the key
// for Touch. An empty slot means that no options were set; the first merge creates the map, and
// later merges overwrite just the options they name.
static void MergeInto(std::optional<QMap<QString, QString>>& slot, const QString& options)
{
    if (Segment* seg = OpenSeg()) {
        (void)seg;
        if (!slot)
            slot.emplace();
        MergeOptions(&*slot, options);
        Touch(seg->key);
    }
}

void SetRenderingOptions(const QString& options)
{
    if (Segment* seg = OpenSeg())
        MergeInto(seg->attrs.renderingOptions, options);
}

void UnSetRenderingOptions()
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.renderingOptions.reset();
        Touch(seg->key);
    }
}

void SetHeuristics(const QString& options)
{
    if (Segment* seg = OpenSeg())
        MergeInto(seg->attrs.heuristics, options);
}

void SetDriverOptions(const QString& options)
{
    if (Segment* seg = OpenSeg())
        MergeInto(seg->attrs.driverOptions, options);
}

void SetHandedness(const QString& handedness)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.handedness = handedness.trimmed().toLower();
        Touch(seg->key);
    }
}

void SetUserOptions(const QString& options)
{
    if (Segment* seg = OpenSeg()) {
        MergeOptions(&seg->attrs.userOptions, options);
        Touch(seg->key);
    }
}

void UnSetUserOptions()
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.userOptions.clear();
        Touch(seg->key);
    }
}

void SetUserIndex(long index, void* value)
{
    // Stores the bare pointer without taking ownership. Touch is not called, so ChangeCount does
    // not move.
    if (Segment* seg = OpenSeg())
        seg->attrs.userIndex[index] = value;
}

void SetCallback(const QString& option)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    for (const QString& opt : SplitOptions(option)) {
        int eq = opt.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString kind = opt.left(eq).simplified().toLower();
        QString name = opt.mid(eq + 1).trimmed();
        if (kind == QLatin1String("draw dc marker"))
            seg->attrs.cbMarker = name;
        else if (kind == QLatin1String("draw dc polyline"))
            seg->attrs.cbPolyline = name;
        else
            Error(23, QStringLiteral("Unknown callback point %1.").arg(kind));
    }
    // One Touch covers the whole list, and it runs even when some entries were skipped or
    // reported.
    Touch(seg->key);
}

void UnSetCallback()
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.cbMarker.reset();
        seg->attrs.cbPolyline.reset();
        Touch(seg->key);
    }
}

void StyleSegmentByKey(Key style)
{
    Segment* seg = OpenSeg();
    Segment* st = SegOf(style);
    if (!seg)
        return;
    // The key is checked here, but the style segment may be deleted later. The attribute holds
    // only a key, so ShowStyleSegment looks it up again before reporting it.
    if (!st) {
        Error(24, QStringLiteral("Style: %1 is not a segment.").arg(style));
        return;
    }
    // Stores the segment's native key, not the caller's, so that a later RenumberKey cannot break
    // the link.
    seg->attrs.style = st->key;
    Touch(seg->key);
}

void StyleSegment(const QString& path)
{
    // Creates the style segment if the path does not exist yet, so a style can be referred to
    // before it is filled.
    StyleSegmentByKey(Resolve(path, true));
}

static void PostMultiply(const Matrix& t)
{
    if (Segment* seg = OpenSeg()) {
        Matrix cur = seg->attrs.modelling ? *seg->attrs.modelling : Matrix();
        // The new matrix stands on the left of the stored one. Translations sit in entries 3, 7
        // and 11, the column convention, so the earlier transform acts on a point first and the
        // new one after it.
        seg->attrs.modelling = t * cur;
        Touch(seg->key);
    }
}

void RotateObject(double xDeg, double yDeg, double zDeg)
{
    auto rot = [](int axis, double deg) {
        Matrix m;
        double r = deg * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
        // The two axes of the turning plane follow the rotation axis cyclically. For axis 2 (z)
        // they are 0 and 1, which fills entries 0, 1, 4 and 5; for axis 1 (y) they are 2 and 0,
        // which gives the sine its proper sign.
        int a = (axis + 1) % 3, b = (axis + 2) % 3;
        m.m[a * 4 + a] = c;
        m.m[a * 4 + b] = -s;
        m.m[b * 4 + a] = s;
        m.m[b * 4 + b] = c;
        return m;
    };
    // Read from right to left, the point turns about x first, then y, then z. Changing the order
    // changes the result whenever two or more angles are non-zero.
    PostMultiply(rot(2, zDeg) * rot(1, yDeg) * rot(0, xDeg));
}

void ScaleObject(double x, double y, double z)
{
    Matrix m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    PostMultiply(m);
}

void TranslateObject(double x, double y, double z)
{
    Matrix m;
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    PostMultiply(m);
}

void AppendModellingMatrix(const double matrix[16])
{
    Matrix m;
    std::copy(matrix, matrix + 16, m.m.begin());
    PostMultiply(m);
}

void UnSetModellingMatrix()
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.modelling.reset();
        Touch(seg->key);
    }
}

bool ShowMarkerSize(double* size)
{
    Segment* seg = OpenSeg();
    if (!seg || !seg->attrs.markerSize)
        return false;
    if (size)
        *size = *seg->attrs.markerSize;
    return true;
}

bool ShowUserIndex(long index, void** value)
{
    Segment* seg = OpenSeg();
    if (!seg || !seg->attrs.userIndex.contains(index))
        return false;
    if (value)
        *value = seg->attrs.userIndex.value(index);
    return true;
}

QString ShowUserOptions()
{
    Segment* seg = OpenSeg();
    return seg ? JoinOptions(seg->attrs.userOptions) : QString();
}

QString ShowUserOption(const QString& name)
{
    Segment* seg = OpenSeg();
    // The name is folded the same way MergeOptions folds its keys, so case and extra spaces do not
    // matter. An option that is not set gives an empty string.
    return seg ? seg->attrs.userOptions.value(name.simplified().toLower()) : QString();
}

bool ShowStyleSegment(Key* style)
{
    Segment* seg = OpenSeg();
    if (!seg || !SegOf(seg->attrs.style))
        return false;
    if (style)
        *style = seg->attrs.style;
    return true;
}

// ------------------------------------------------------------------ camera

void SetCamera(const Camera& camera)
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.camera = camera;
        Touch(seg->key);
    }
}

static Projection ParseProjection(const QString& text, bool* ok)
{
    QString t = text.trimmed().toLower();
    *ok = true;
    // Only the start of the word counts, so "ortho" and "orthographic" are the same. On failure
    // the returned value has no meaning and ok must be checked.
    if (t.startsWith(QLatin1String("ortho")))
        return Projection::Orthographic;
    if (t.startsWith(QLatin1String("persp")))
        return Projection::Perspective;
    if (t.startsWith(QLatin1String("stretch")))
        return Projection::Stretched;
    *ok = false;
    return Projection::Orthographic;
}

void SetCameraByVolume(const QString& projection, double xmin, double xmax, double ymin, double ymax)
{
    bool ok = false;
    Projection p = ParseProjection(projection, &ok);
    // An empty or reversed range is refused, because it would give a field of zero or negative
    // size.
    if (!ok || xmax <= xmin || ymax <= ymin) {
        Error(25, QStringLiteral("Camera by volume: bad projection or volume."));
        return;
    }
    Camera c;
    c.projection = p;
    // The camera looks at the middle of the volume and its field spans it. For x from 0 to 10 the
    // target x is 5 and the width is 10.
    c.target = {(xmin + xmax) / 2, (ymin + ymax) / 2, 0};
    c.position = {c.target.x, c.target.y, -5};
    c.position.z = 5;
    c.up = {0, 1, 0};
    c.width = xmax - xmin;
    c.height = ymax - ymin;
    SetCamera(c);
}

void SetCameraProjection(const QString& projection)
{
    bool ok = false;
    Projection p = ParseProjection(projection, &ok);
    if (!ok) {
        Error(25, QStringLiteral("Unknown projection %1.").arg(projection));
        return;
    }
    if (Segment* seg = OpenSeg()) {
        OwnCamera(seg).projection = p;
        Touch(seg->key);
    }
}

void SetCameraPosition(double x, double y, double z)
{
    if (Segment* seg = OpenSeg()) {
        OwnCamera(seg).position = {x, y, z};
        Touch(seg->key);
    }
}

void SetCameraTarget(double x, double y, double z)
{
    if (Segment* seg = OpenSeg()) {
        OwnCamera(seg).target = {x, y, z};
        Touch(seg->key);
    }
}

void SetCameraUpVector(double x, double y, double z)
{
    // Only the zero vector is refused; the length is stored as given, and OrbitCamera normalises
    // it before use.
    if (ComputeVectorLength({x, y, z}) == 0) {
        Error(26, QStringLiteral("The up vector has no length."));
        return;
    }
    if (Segment* seg = OpenSeg()) {
        OwnCamera(seg).up = {x, y, z};
        Touch(seg->key);
    }
}

void SetCameraField(double width, double height)
{
    if (width <= 0 || height <= 0) {
        Error(27, QStringLiteral("The camera field must be positive."));
        return;
    }
    if (Segment* seg = OpenSeg()) {
        Camera& c = OwnCamera(seg);
        c.width = width;
        c.height = height;
        Touch(seg->key);
    }
}

void UnSetCamera()
{
    if (Segment* seg = OpenSeg()) {
        seg->attrs.camera.reset();
        Touch(seg->key);
    }
}

bool ShowCamera(Camera* camera)
{
    Segment* seg = OpenSeg();
    if (!seg || !seg->attrs.camera)
        return false;
    if (camera)
        *camera = *seg->attrs.camera;
    return true;
}

Camera ShowNetCamera(Key segment)
{
    // The nearest camera on the way up the owners wins, starting with the segment itself. Without
    // one, or for a key that is no segment, a default Camera is returned.
    for (Segment* seg = SegOf(segment); seg; seg = SegOf(seg->owner))
        if (seg->attrs.camera)
            return *seg->attrs.camera;
    return Camera();
}

void OrbitCamera(double thetaDeg, double phiDeg)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    Camera& c = OwnCamera(seg);
    DPt view = Sub(c.position, c.target);
    DPt up = ComputeNormalizedVector(c.up);
    // theta turns about the up vector, phi about the camera's horizontal axis
    view = RotateAbout(view, up, thetaDeg * M_PI / 180.0);
    // The horizontal axis is taken after the theta turn, so phi tilts about the axis of the
    // camera's new place.
    DPt right = ComputeNormalizedVector(ComputeCrossProduct(up, view));
    // Looking straight along the up vector makes the cross product zero, and a zero axis cannot be
    // rotated about. The x axis stands in for it.
    if (ComputeVectorLength(right) == 0)
        right = {1, 0, 0};
    // The minus sign makes a positive phi raise the camera: from (0,0,5) with up (0,1,0), 90
    // degrees lead to (0,5,0). The up vector turns by the same angle to stay in step with the
    // view.
    view = RotateAbout(view, right, -phiDeg * M_PI / 180.0);
    up = RotateAbout(up, right, -phiDeg * M_PI / 180.0);
    c.position = Add(c.target, view);
    c.up = up;
    Touch(seg->key);
}

void RollCamera(double thetaDeg)
{
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    Camera& c = OwnCamera(seg);
    DPt axis = ComputeNormalizedVector(Sub(c.position, c.target));
    c.up = RotateAbout(c.up, axis, thetaDeg * M_PI / 180.0);
    Touch(seg->key);
}

void ZoomCamera(double factor)
{
    if (factor <= 0) {
        Error(28, QStringLiteral("Zoom factor must be positive."));
        return;
    }
    Segment* seg = OpenSeg();
    if (!seg)
        return;
    Camera& c = OwnCamera(seg);
    // Zooming changes the field, not the position. Factor 2 turns a 10 x 8 field into 5 x 4, so
    // things look twice as large.
    c.width /= factor;
    c.height /= factor;
    Touch(seg->key);
}

// ------------------------------------------------------------------ vectors

double ComputeVectorLength(const DPt& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

DPt ComputeNormalizedVector(const DPt& v)
{
    double l = ComputeVectorLength(v);
    // A vector without length comes back as zero instead of dividing by zero, and callers test for
    // that.
    return l > 0 ? Mul(v, 1.0 / l) : DPt{0, 0, 0};
}

DPt ComputeCrossProduct(const DPt& a, const DPt& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double ComputeDotProduct(const DPt& a, const DPt& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool ComputePolygonNormal(int count, const DPt* p, DPt* normal)
{
    if (count < 3 || !p || !normal)
        return false;
    // Newell's method copes with concave and slightly warped polygons
    DPt n{0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const DPt& a = p[i];
        // The modulo closes the outline by joining the last point to the first. For the square
        // (0,0), (1,0), (1,1), (0,1) the sums give (0,0,2), so a counterclockwise outline seen
        // from +z has its normal towards +z.
        const DPt& b = p[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // Points on one line, or all in one place, enclose no area. The output is left untouched in
    // that case.
    if (ComputeVectorLength(n) == 0)
        return false;
    *normal = ComputeNormalizedVector(n);
    return true;
}

} // namespace hk
