/*
 * Turns the text inside a land survey XML model into numbers, points, faces and stations, and
 * writes the same objects back as XML. Coordinate, face, profile and cross section text goes
 * through readNumbers, which stops at the first part that is not a number, so the callers decide
 * by the count what they accept. Writing is recursive: a toXml opens its tag, adds its attributes,
 * lets its children write themselves and closes the tag. Parents own their child objects, so
 * destructors and setters delete what they hold. LXPnts collects points in arrival order and sorts
 * them later in settle, which has to run before a lookup by id.
 */
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/Application.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CgPoints.h"
#include "tools/lx/Chain.h"
#include "tools/lx/CoordGeom.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/CrossSects.h"
#include "tools/lx/Curve.h"
#include "tools/lx/Definition.h"
#include "tools/lx/DoubleCollection.h"
#include "tools/lx/End.h"
#include "tools/lx/Faces.h"
#include "tools/lx/Feature.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/GradeModel.h"
#include "tools/lx/GradeSurface.h"
#include "tools/lx/Imperial.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Line.h"
#include "tools/lx/Metric.h"
#include "tools/lx/PI.h"
#include "tools/lx/PVI.h"
#include "tools/lx/Parcel.h"
#include "tools/lx/Parcels.h"
#include "tools/lx/PlanFeature.h"
#include "tools/lx/PlanFeatures.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/PointType.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/ProfSurf.h"
#include "tools/lx/Project.h"
#include "tools/lx/Roadway.h"
#include "tools/lx/Roadways.h"
#include "tools/lx/SourceData.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "tools/lx/Surface.h"
#include "tools/lx/Surfaces.h"
#include "tools/lx/Units.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"
#include "tools/lx/Zones.h"

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <QRegularExpression>
#include <QVarLengthArray>

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. Since
// a comma counts like a space and runs of separators are skipped together, "1, 2" and "1,,2" both
// give two numbers.
bool isSeparator(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u',';
}

// A plain decimal ([-]digits[.digits][e[+-]digits]) copied into buf as
// bytes; nonZero tells whether a digit before the exponent is not 0.
bool copyPlainDecimal(QStringView t, char* buf, bool& nonZero)
{
    // One byte is written per character taken, at the same index, so on success buf holds exactly
    // t.size() bytes. The caller must provide that much room, and no terminating zero is added.
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Copies a run of digits and returns its length. Only mantissa digits can set nonZero, so
    // "0e5" still counts as a true zero.
    auto digits = [&](bool mantissa) {
        const qsizetype first = i;
        for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            nonZero = nonZero || (mantissa && t[i] != u'0');
            buf[i] = char(t[i].unicode());
        }
        return i - first;
    };
    nonZero = false;
    if (i < n && t[i] == u'-')
        buf[i++] = '-';
    qsizetype mantissa = digits(true);
    if (i < n && t[i] == u'.') {
        buf[i++] = '.';
        mantissa += digits(true);
    }
    // A digit is needed before or after the point: "5." and ".5" pass, while "-" and "." are
    // refused.
    if (mantissa == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        buf[i++] = 'e';
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            buf[i] = char(t[i].unicode()), ++i;
        // An exponent mark must be followed by digits, so "1e" and "1e+" are refused.
        if (digits(false) == 0)
            return false;
    }
    // Anything left over, as in "12abc", makes the whole text something other than a plain
    // decimal.
    return i == n;
}

// One number as QString::toDouble reads it. Plain decimals are converted
// here; any other form, and a value that is not a normal double (where Qt
// reports underflow or overflow), is left to Qt.
bool readNumber(QStringView t, double& out)
{
    char buf[64];
    bool nonZero = false;
    // A text of 64 characters or more does not fit the buffer and goes straight to Qt.
    if (t.size() < qsizetype(sizeof buf) && copyPlainDecimal(t, buf, nonZero)) {
        const char* end = buf + t.size();
        const auto r = std::from_chars(buf, end, out);
        // A result of zero is taken only when the mantissa digits are all zero, as in "0.00". A
        // zero that came from a nonzero mantissa has underflowed and goes on to Qt, as do
        // subnormal values.
        if (r.ec == std::errc() && r.ptr == end && (std::isnormal(out) || (out == 0 && !nonZero)))
            return true;
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

// Numbers of a text separated by white space or commas, read until the
// first that is not a number. Cross sections hold millions of them: no
// pattern, no list of parts, one allocation. Of UTF-16 text, or of UTF-8
// bytes: the separators are ASCII, which no other character's bytes are, so
// both give the same numbers.
template <typename Char>
QList<double> readNumbers(const Char* text, qsizetype n, int max)
{
    // Bytes beyond ASCII as the characters 0x80-0xff: none is a separator or
    // a digit.
    const auto code = [](Char c) { return char16_t(std::make_unsigned_t<Char>(c)); };
    // The subtraction is unsigned, so a character below '0' wraps to a huge value and one
    // comparison checks both ends of the range.
    const auto digit = [code](Char c) { return unsigned(code(c)) - u'0' < 10u; };
    // Powers up to 1e22 are exact as doubles. The index is the number of decimals, which the limit
    // of 19 digits keeps inside the table.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Up to 256 numbers stay on the stack; longer texts move to the heap as they grow.
    QVarLengthArray<double, 256> out;
    const Char* p = text;
    const Char* const end = text + n;
    // A negative max means no limit. Once max numbers are read, the rest of the text is not looked
    // at, so trailing content cannot make the call fail.
    while (max < 0 || out.size() < max) {
        while (p < end && isSeparator(code(*p)))
            ++p;
        // Reached for empty text and after trailing separators, neither of which is an error.
        if (p == end)
            break;
        // A plain decimal ([-]digits[.digits]) of at most 19 digits that make
        // an integer of at most 2^53: that integer and the power of ten are
        // exact doubles, so their quotient is the correctly rounded value,
        // the one every correct conversion gives.
        const Char* q = p;
        const bool negative = code(*q) == u'-';
        q += negative ? 1 : 0;
        const Char* const first = q;
        std::uint64_t m = 0; // wraps past 19 digits, which are not taken here
        for (; q < end && digit(*q); ++q)
            m = m * 10 + std::uint64_t(code(*q) - u'0');
        // Digits on both sides of the point are counted together, leading zeros included, because
        // the count guards against a wrapped m.
        qsizetype digits = q - first;
        qsizetype decimals = 0;
        if (q < end && code(*q) == u'.') {
            const Char* const fraction = ++q;
            for (; q < end && digit(*q); ++q)
                m = m * 10 + std::uint64_t(code(*q) - u'0');
            decimals = q - fraction;
            digits += decimals;
        }
        // The number must also end at a separator or at the end of the text. In "1e3" the scan
        // stops at the e, so the part is left to the slower path below.
        if (digits > 0 && digits <= 19 && m <= (std::uint64_t(1) << 53) && (q == end || isSeparator(code(*q)))) {
            // For "-12.50", m is 1250 and decimals is 2, so v is 12.5 and -12.5 is stored. The
            // sign is applied to the double, which keeps "-0" a negative zero.
            const double v = double(m) / kPowers[decimals];
            out.append(negative ? -v : v);
            p = q;
            continue;
        }
        // Takes in the rest of the part up to the next separator, so the conversion sees it whole:
        // "12abc" is refused and not read as 12.
        while (q < end && !isSeparator(code(*q)))
            ++q;
        double v = 0;
        bool ok = false;
        // Bytes are decoded to UTF-16 first, as readNumber works on UTF-16 only. The temporary
        // string lives until the call has returned.
        if constexpr (std::is_same_v<Char, char>)
            ok = readNumber(QString::fromUtf8(p, q - p), v);
        else
            ok = readNumber(QStringView(p, q - p), v);
        // What was read before the bad part is kept: "1 2 x 4" gives 1 and 2.
        if (!ok)
            break;
        out.append(v);
        p = q;
    }
    return QList<double>(out.cbegin(), out.cend());
}

// QChar has the same size and layout as char16_t, which allows the text to be read in place
// without a copy.
QList<double> readNumbers(const QString& text, int max = -1)
{
    return readNumbers(reinterpret_cast<const char16_t*>(text.constData()), text.size(), max);
}

// Leaves the tag without its ">", so the caller can still add attributes and must write the
// bracket itself.
void open(FStream& s, const char* element)
{
    s.write("<");
    s.write(element);
}

void close(FStream& s, const char* element)
{
    s.write("</");
    s.write(element);
    s.write(">");
}

} // namespace

// ---------------------------------------------------------------- features

void Feature::toXml(FStream& s) const
{
    open(s, "Feature");
    lxWriteOwn(s);
    s.write(">");
    for (const Property& p : m_properties) {
        s.write("<Property label=\"");
        StringObject::streamOut(s, p.label);
        s.write("\" value=\"");
        StringObject::streamOut(s, p.value);
        s.write("\"></Property>");
    }
    close(s, "Feature");
}

// ---------------------------------------------------------------- points

QString DoubleCollection::coordinateText() const
{
    // Northing comes before easting, the order parseCoordinates reads. The elevation is left out
    // when it is unset or NOVALUE, so the placeholder value does not reach the text.
    QString t = DoubleObject::format(getNorthing()) + QLatin1Char(' ') + DoubleObject::format(getEasting());
    if (hasValue_Elevation() && getElevation() != NOVALUE) {
        t += QLatin1Char(' ') + DoubleObject::format(getElevation());
    }
    return t;
}

// Returns how many numbers were found, at most three. With fewer than two, nothing is stored and
// the old position stays. "100 200" sets northing 100 and easting 200 and clears the elevation.
int DoubleCollection::parseCoordinates(const QString& text)
{
    const QList<double> v = readNumbers(text, 3);
    if (v.size() < 2) {
        return int(v.size());
    }
    setNorthing(v[0]);
    setEasting(v[1]);
    if (v.size() >= 3) {
        setElevation(v[2]);
    } else {
        // A point that is parsed again with only two numbers must not keep its former height, so
        // both the value and its has-value mark are cleared.
        setElevation(NOVALUE);
        resetValue_Elevation();
    }
    return int(v.size());
}

// The element name follows from the kind; a kind without a name is written as "Point".
const char* PointType::elementName() const
{
    const char* n = LXElementName(m_kind);
    return n ? n : "Point";
}

void PointType::toXml(FStream& s) const
{
    const char* element = elementName();
    open(s, element);
    writeAttributes(s);
    s.write(">");
    // A point without a position is still written, with its attributes and an empty body.
    if (hasPosition()) {
        s.write(coordinateText());
    }
    close(s, element);
}

// Builds a new Pnt on each call, so changes to the result do not reach this point. Easting becomes
// X and northing Y, the reverse of the order in the text. Missing coordinates become NOVALUE.
Pnt PointType::getPnt() const
{
    Pnt p;
    p.SetIdTxt(getName());
    // The code takes precedence as description; the point's own description is used only when the
    // code is empty.
    p.SetDesc(getCode().isEmpty() ? getDesc() : getCode());
    p.SetX(hasValue_Easting() ? getEasting() : NOVALUE);
    p.SetY(hasValue_Northing() ? getNorthing() : NOVALUE);
    p.SetZ(hasValue_Elevation() ? getElevation() : NOVALUE);
    p.SetDefined(hasPosition() ? 1 : 0);
    return p;
}

// Only role 3 gives 1; a point without a role gives 0.
int PointType::IsPointStaked(int /*useList*/) const
{
    return hasValue_Role() && getRole() == 3 ? 1 : 0;
}

// Roles 3 and 8 give 0 whatever useList is. With useList 1 only role 2 passes; with other values
// every remaining role passes, including a missing one, which counts as 0 here.
int PointType::IsPointStakable(int useList) const
{
    const int role = hasValue_Role() ? int(getRole()) : 0;
    if (role == 3 || role == 8)
        return 0;
    return useList == 1 ? (role == 2 ? 1 : 0) : 1;
}

void LXP::OnStartElement(const LXAttrList& attrs)
{
    PointType::OnStartElement(attrs);
    QString v;
    qint64 id = 0;
    // If the id is absent or cannot be parsed, m_id keeps the value it had.
    if (xmlGetAttr(attrs, QStringLiteral("id"), v) && IntegerObject::parse(v, id)) {
        m_id = id;
    }
}

void LXP::writeAttributes(FStream& s) const
{
    // The id is written without a condition and ahead of the attributes shared by all points.
    s.write(" id=\"");
    IntegerObject::streamOut(s, m_id);
    s.write("\"");
    PointType::writeAttributes(s);
}

// ---------------------------------------------------------------- horizontal geometry

CoordGeomType::CoordGeomType(Object* parent, int kind)
    : Object(parent), m_start(new Start(this)), m_end(new End(this))
{
    m_kind = kind;
}

// The start and end points are created with the element and belong to it, so derived classes must
// not delete them again.
CoordGeomType::~CoordGeomType()
{
    delete m_start;
    delete m_end;
}

// Writes the complete opening tag, ">" included. The derived toXml then adds its points and the
// closing tag under the same element name.
void CoordGeomType::writeOpen(FStream& s, const char* element) const
{
    open(s, element);
    lxWriteOwn(s);
    writeOwnAttributes(s);
    s.write(">");
}

// Accepts null and skips points without a position, so a missing point leaves no empty element
// behind.
void CoordGeomType::writePoint(FStream& s, const PointType* p)
{
    if (p && p->hasPosition()) {
        p->toXml(s);
    }
}

void Line::toXml(FStream& s) const
{
    writeOpen(s, "Line");
    writePoint(s, m_start);
    writePoint(s, m_end);
    close(s, "Line");
}

Curve::Curve(Object* parent) : CoordGeomType(parent, LXK_Curve), m_center(new Center(this)), m_pi(new PI(this)) {}

Curve::~Curve()
{
    delete m_center;
    delete m_pi;
}

// Points go out as start, center, end, PI. A spiral uses another order, with the PI between start
// and end.
void Curve::toXml(FStream& s) const
{
    writeOpen(s, "Curve");
    writePoint(s, m_start);
    writePoint(s, m_center);
    writePoint(s, m_end);
    writePoint(s, m_pi);
    close(s, "Curve");
}

Spiral::Spiral(Object* parent) : CoordGeomType(parent, LXK_Spiral), m_pi(new PI(this)) {}

Spiral::~Spiral()
{
    delete m_pi;
}

void Spiral::toXml(FStream& s) const
{
    writeOpen(s, "Spiral");
    writePoint(s, m_start);
    writePoint(s, m_pi);
    writePoint(s, m_end);
    close(s, "Spiral");
}

void Chain::OnEndElement(const QString& text)
{
    // Static, so the pattern is compiled once and shared by all chains.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    m_names = text.split(space, Qt::SkipEmptyParts);
}

void Chain::toXml(FStream& s) const
{
    writeOpen(s, "Chain");
    // Names are joined by one space whatever white space separated them before, and are escaped
    // because a name may hold characters such as "&".
    s.write(XmlEscape(m_names.join(QLatin1Char(' '))));
    close(s, "Chain");
}

void StaEquation::toXml(FStream& s) const
{
    writeOpen(s, "StaEquation");
    close(s, "StaEquation");
}

// Returns 1 on success and 0 on failure. The value is written only on success and the error only
// on failure, and either pointer may be null.
int StaEquation::ConvertStationStr(const QString& text, double* value, QString* error)
{
    double v = 0.0;
    bool ok = false;
    QString why;
    CSurveyUtilityBase* units = QVGetBaseApp() ? QVGetBaseApp()->UtilBase() : nullptr;
    if (units) {
        // Without operators a plus sign is station notation.
        v = units->RecallDistance(text, 0, 0, 0, &why, 0, 0, &ok);
    } else {
        // Without the application's unit tools only a plain number is accepted: " 1250.5 " works,
        // "1+250" fails.
        v = text.trimmed().toDouble(&ok);
    }
    // Texts such as "nan" or "inf" can convert without an error but are no usable station.
    // Clearing the reason brings in the general message below.
    if (ok && !std::isfinite(v)) {
        ok = false;
        why.clear();
    }
    if (!ok) {
        if (error) {
            // A reason given by the unit tools is passed on as it is. Otherwise the message comes
            // from the string resource, or from the fixed English text when that is empty,
            // followed by the text that failed.
            if (why.isEmpty()) {
                why = CLoadStr(15592);
                if (why.isEmpty()) {
                    why = QStringLiteral("The station could not be read: ");
                }
                why += text;
            }
            *error = why;
        }
        return 0;
    }
    if (value) {
        *value = v;
    }
    return 1;
}

// The direct parent is the collection and its parent the alignment, hence two steps up. Gives null
// when the equation is not attached or the upper parent is of another type.
Alignment* StaEquation::GetParentAlignment() const
{
    return getParent() ? dynamic_cast<Alignment*>(getParent()->getParent()) : nullptr;
}

// Needs finite internal and ahead stations. The back station is not checked, since AssignFromXML
// derives it.
int StaEquation::IsValid() const
{
    return hasValue_StaInternal() && std::isfinite(getStaInternal()) && hasValue_StaAhead()
                   && std::isfinite(getStaAhead())
               ? 1
               : 0;
}

int StaEquation::AssignFromXML(const QString& internalText, const QString& aheadText, const QString& desc)
{
    double internal = 0.0, ahead = 0.0;
    // Both texts are converted before anything is stored, so a bad one leaves the equation
    // unchanged.
    if (!ConvertStationStr(internalText, &internal, nullptr) || !ConvertStationStr(aheadText, &ahead, nullptr)) {
        return 0;
    }
    const Alignment* alignment = GetParentAlignment();
    setStaInternal(internal);
    setStaAhead(ahead);
    // The internal and ahead stations are already set when this equation is handed to the
    // alignment. Without an alignment the back station equals the internal one.
    setStaBack(alignment ? alignment->InternalToDisplayStation(internal, 1, this) : internal);
    setDesc(desc);
    return 1;
}

// Sorts by rising internal station. Equations without one get infinity as key and go to the end:
// 500, unset, 100 becomes 100, 500, unset. Equal stations keep their order.
void StaEquationCollection::Sort()
{
    auto key = [](const Object* o) {
        const auto* e = dynamic_cast<const StaEquation*>(o);
        return e && e->hasValue_StaInternal() ? e->getStaInternal() : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(m_list.begin(), m_list.end(),
                     [&](const Object* a, const Object* b) { return key(a) < key(b); });
}

CoordGeom::CoordGeom(Object* parent) : Object(parent), m_features(new FeatureCollection(this))
{
    m_kind = LXK_CoordGeom;
}

// The geometry elements belong to this object, so an element deleted elsewhere must first be taken
// out of the list.
CoordGeom::~CoordGeom()
{
    qDeleteAll(m_geom);
    delete m_features;
}

void CoordGeom::toXml(FStream& s) const
{
    open(s, "CoordGeom");
    lxWriteOwn(s);
    s.write(">");
    // Elements are written in list order, and the features follow after all of them.
    for (const Object* g : m_geom) {
        g->toXml(s);
    }
    m_features->toXml(s);
    close(s, "CoordGeom");
}

Alignment::Alignment(Object* parent)
    : Object(parent), m_staEquations(new StaEquationCollection(this)), m_features(new FeatureCollection(this))
{
    m_kind = LXK_Alignment;
    m_start = new Start(this);
}

Alignment::~Alignment()
{
    delete m_start;
    delete m_staEquations;
    delete m_features;
}

// Takes ownership of p and deletes the former start. Passing the current start again does nothing,
// as deleting it would leave m_start dangling. Null is allowed, and toXml checks for it.
void Alignment::setStart(Start* p)
{
    if (p != m_start) {
        delete m_start;
        m_start = p;
    }
}

// This base class has no geometry to measure, so the station of any element is NOVALUE.
double Alignment::GetElementStartStation(const Object*) const
{
    return NOVALUE;
}

double Alignment::GetElementEndStation(const Object*) const
{
    return NOVALUE;
}

// Station equations are not applied at this level: the display station is the internal one.
double Alignment::InternalToDisplayStation(double internal, int, const StaEquation*) const
{
    return internal;
}

int Alignment::ParseStation(const QString& text, double* internal, QString* error)
{
    // Outputs are reset first, so after a failure internal holds 0.0 and not an old value.
    // ConvertStationStr by itself would leave it untouched.
    if (error) {
        error->clear();
    }
    double v = 0.0;
    if (internal) {
        *internal = 0.0;
    }
    if (!StaEquation::ConvertStationStr(text, &v, error)) {
        return 0;
    }
    if (internal) {
        *internal = v;
    }
    return 1;
}

Object* Alignment::GetElementAt(int) const
{
    return nullptr;
}

// Agrees with GetElementAt, which gives null for every index.
int Alignment::GetElementCount() const
{
    return 0;
}

// Distance from the start station, which counts as 0 when unset. With a start of 1000, station
// 1250 gives 250, and DistanceToStation turns 250 back into 1250.
double Alignment::StationToDistance(double station) const
{
    return station - (hasValue_StaStart() ? getStaStart() : 0.0);
}

double Alignment::DistanceToStation(double distance) const
{
    return distance + (hasValue_StaStart() ? getStaStart() : 0.0);
}

void Alignment::writeOpen(FStream& s) const
{
    open(s, "Alignment");
    lxWriteOwn(s);
    s.write(">");
}

void Alignment::toXml(FStream& s) const
{
    writeOpen(s);
    // Unlike other points, a start without a position is left out altogether.
    if (m_start && m_start->hasPosition()) {
        m_start->toXml(s);
    }
    m_staEquations->toXml(s);
    m_features->toXml(s);
    close(s, "Alignment");
}

// ---------------------------------------------------------------- point groups

void CgPoints::writeOpen(FStream& s) const
{
    open(s, "CgPoints");
    lxWriteOwn(s);
    s.write(">");
}

// ---------------------------------------------------------------- surfaces

int LXF::parseIndices(const QString& text)
{
    // At most four numbers are read and at least three are needed. The return value is the count
    // added, or 0 for a damaged face, to which nothing is added.
    const QList<double> v = readNumbers(text, 4);
    if (v.size() < 3) {
        return 0;
    }
    // Point numbers; a value no int can hold makes the face damaged.
    for (double d : v) {
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // refused too. Converting a value outside the range of int would be undefined behavior.
        // All numbers are checked before the first is added.
        if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max()))) {
            return 0;
        }
    }
    for (double d : v) {
        Add(int(d));
    }
    return int(v.size());
}

void LXF::toXml(FStream& s) const
{
    s.write("<F>");
    QStringList parts;
    for (int i : m_indices) {
        parts << QString::number(i);
    }
    s.write(parts.join(QLatin1Char(' ')));
    s.write("</F>");
}

void Faces::toXml(FStream& s) const
{
    s.write("<Faces>");
    for (const LXF* f : m_faces) {
        f->toXml(s);
    }
    s.write("</Faces>");
}

LXPnts::~LXPnts()
{
    // Until settled, the list may hold the same point more than once under one id, and the loop
    // below would delete it twice.
    settle();
    for (const Table::Entry& e : m_points.m_entries) {
        delete e.second;
    }
}

// Takes ownership of the point. It is filed under the id it has now, so a later change of its id
// does not move it. Null is ignored.
void LXPnts::add(LXP* p)
{
    if (!p) {
        return;
    }
    std::vector<Table::Entry>& list = m_points.m_entries;
    const qint64 id = p->getId();
    // Files list their points by rising id: those are stored in order as
    // they come, and the same id twice in a row replaces at once.
    if (!list.empty() && list.back().first == id && m_points.m_ordered) {
        LXP* old = list.back().second;
        list.back().second = p;
        if (old != p) {
            delete old;
        }
        return;
    }
    // Ids 1, 2, 5, 3 clear the flag at 3. From then on points are only appended, repeated ids
    // included, until settle puts the list in order.
    if (!list.empty() && list.back().first > id) {
        m_points.m_ordered = false;
    }
    list.emplace_back(id, p);
}

// Restores the rule lookups depend on: ids strictly rising, one entry each, the point added last
// winning. Entries 1a, 3b, 2c, 1d sort to 1a, 1d, 2c, 3b and end as 1d, 2c, 3b, with a deleted.
// Being const, it can run on demand from reading code.
void LXPnts::settle() const
{
    if (m_points.m_ordered) {
        return;
    }
    std::vector<Table::Entry>& list = m_points.m_entries;
    // Stable: of one id, the point added last stays last.
    std::stable_sort(list.begin(), list.end(),
                     [](const Table::Entry& a, const Table::Entry& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < list.size();) {
        // Finds the run of equal ids from i up to, but not including, j; its last entry is the one
        // kept.
        size_t j = i + 1;
        while (j < list.size() && list[j].first == list[i].first) {
            ++j;
        }
        LXP* last = list[j - 1].second;
        for (size_t k = i; k + 1 < j; ++k) {
            // A point added again and again under its id is deleted once,
            // and not at all when it is the one kept.
            if (list[k].second != last && list[k].second != list[k + 1].second) {
                delete list[k].second;
            }
        }
        // Compacts in place: kept never passes i, so no entry is overwritten before it has been
        // read.
        list[kept++] = list[j - 1];
        i = j;
    }
    list.resize(kept);
    m_points.m_ordered = true;
}

LXP* LXPnts::Table::value(qint64 id, LXP* fallback) const
{
    // A binary search, valid only on a settled table. It finds the first id not below the one
    // wanted, which still has to be compared, as it may be a larger one.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                     [](const Entry& e, qint64 key) { return e.first < key; });
    return it != m_entries.cend() && it->first == id ? it->second : fallback;
}

// The ids come in table order, which is rising once the table is settled.
QList<qint64> LXPnts::Table::keys() const
{
    QList<qint64> ids;
    ids.reserve(size());
    for (const Entry& e : m_entries) {
        ids.append(e.first);
    }
    return ids;
}

void LXPnts::toXml(FStream& s) const
{
    s.write("<Pnts>");
    for (const LXP* p : getP()) {
        p->toXml(s);
    }
    s.write("</Pnts>");
}

// Owns both the point table and the face lists; the point table may be null.
Definition::~Definition()
{
    delete m_pnts;
    qDeleteAll(m_faces);
}

// Takes ownership of p and deletes the former table with its points, so pointers into the old
// table become invalid.
void Definition::setPnts(LXPnts* p)
{
    if (p != m_pnts) {
        delete m_pnts;
        m_pnts = p;
    }
}

void Definition::toXml(FStream& s) const
{
    open(s, "Definition");
    lxWriteOwn(s);
    s.write(">");
    // Points are written before the faces, whose indices refer to them by number.
    if (m_pnts) {
        m_pnts->toXml(s);
    }
    for (const Faces* f : m_faces) {
        f->toXml(s);
    }
    close(s, "Definition");
}

void SourceData::toXml(FStream& s) const
{
    // Written as an empty element whatever the object holds.
    s.write("<SourceData></SourceData>");
}

// Takes ownership and deletes the former definition; setting the same one again is harmless.
void Surface::setDefinition(Definition* d)
{
    if (d != m_definition) {
        delete m_definition;
        m_definition = d;
    }
}

void Surface::writeOpen(FStream& s) const
{
    open(s, "Surface");
    lxWriteOwn(s);
    s.write(">");
}

void Surface::toXml(FStream& s) const
{
    writeOpen(s);
    if (m_definition) {
        m_definition->toXml(s);
    }
    close(s, "Surface");
}

void Surfaces::writeOpen(FStream& s) const
{
    open(s, "Surfaces");
    lxWriteOwn(s);
    s.write(">");
}

// ---------------------------------------------------------------- profiles

void PVI::OnEndElement(const QString& text)
{
    // Station and elevation are set as a pair or not at all. "12.5 100" gives station 12.5 and
    // elevation 100, while a text with one number changes nothing.
    const QList<double> v = readNumbers(text, 2);
    if (v.size() == 2) {
        setStation(v[0]);
        setElevation(v[1]);
    }
}

void PVI::toXml(FStream& s) const
{
    // The name follows from the kind, so different kinds of profile points can share this method.
    const char* element = LXElementName(m_kind);
    open(s, element);
    lxWriteOwn(s);
    writeOwnAttributes(s);
    s.write(">");
    if (hasValue_Station() && hasValue_Elevation()) {
        s.write(DoubleObject::format(getStation()) + QLatin1Char(' ') + DoubleObject::format(getElevation()));
    }
    close(s, element);
}

void ProfAlign::toXml(FStream& s) const
{
    open(s, "ProfAlign");
    lxWriteOwn(s);
    s.write(">");
    for (const PVI* p : m_elements) {
        p->toXml(s);
    }
    close(s, "ProfAlign");
}

// Keeps one flat list of numbers and replaces any earlier content. Grouping them into pairs is up
// to the reader of the list.
void PntList2D::OnEndElement(const QString& text)
{
    m_values = readNumbers(text);
}

// Reads straight from UTF-8 bytes, which spares the conversion of long lists to a QString. The
// bytes need to stay valid only during the call.
void PntList2D::ReadValues(const char* utf8, qsizetype size)
{
    m_values = readNumbers(utf8, size, -1);
}

void PntList2D::toXml(FStream& s) const
{
    s.write("<PntList2D>");
    QStringList parts;
    for (double v : m_values) {
        parts << DoubleObject::format(v);
    }
    s.write(parts.join(QLatin1Char(' ')));
    s.write("</PntList2D>");
}

void ProfSurf::toXml(FStream& s) const
{
    open(s, "ProfSurf");
    lxWriteOwn(s);
    s.write(">");
    for (const PntList2D* p : m_lists) {
        p->toXml(s);
    }
    close(s, "ProfSurf");
}

// ---------------------------------------------------------------- cross sections

void CrossSects::writeOpen(FStream& s) const
{
    open(s, "CrossSects");
    lxWriteOwn(s);
    s.write(">");
}

void CrossSect::writeOpen(FStream& s) const
{
    open(s, "CrossSect");
    lxWriteOwn(s);
    s.write(">");
}

void CrossSectSurf::toXml(FStream& s) const
{
    open(s, "CrossSectSurf");
    lxWriteOwn(s);
    s.write(">");
    for (const PntList2D* p : m_lists) {
        p->toXml(s);
    }
    close(s, "CrossSectSurf");
}

// ---------------------------------------------------------------- grade models and zones

void ZoneWidth::toXml(FStream& s) const
{
    open(s, "ZoneWidth");
    lxWriteOwn(s);
    s.write("></ZoneWidth>");
}

void ZoneSlope::toXml(FStream& s) const
{
    open(s, "ZoneSlope");
    lxWriteOwn(s);
    s.write("></ZoneSlope>");
}

void ZoneCutFill::toXml(FStream& s) const
{
    open(s, "ZoneCutFill");
    lxWriteOwn(s);
    s.write("></ZoneCutFill>");
}

Zone::~Zone()
{
    clearContent();
}

void Zone::toXml(FStream& s) const
{
    open(s, "Zone");
    lxWriteOwn(s);
    s.write(">");
    // Children are grouped by type: widths, then slopes, then cut and fill. Order is kept within
    // each group only.
    for (const ZoneWidth* w : m_widths) {
        w->toXml(s);
    }
    for (const ZoneSlope* z : m_slopes) {
        z->toXml(s);
    }
    for (const ZoneCutFill* c : m_cutFills) {
        c->toXml(s);
    }
    close(s, "Zone");
}

void Zones::toXml(FStream& s) const
{
    open(s, "Zones");
    lxWriteOwn(s);
    s.write(">");
    for (const Zone* z : m_zones) {
        z->toXml(s);
    }
    close(s, "Zones");
}

GradeSurface::~GradeSurface()
{
    delete m_start;
}

// Takes ownership of the new start, which may be null, and deletes the old one unless it is the
// same object.
void GradeSurface::setStart(Start* start)
{
    if (start != m_start) {
        delete m_start;
        m_start = start;
    }
}

void GradeSurface::writeOpen(FStream& s) const
{
    open(s, "GradeSurface");
    lxWriteOwn(s);
    s.write(">");
}

void GradeModel::writeOpen(FStream& s) const
{
    open(s, "GradeModel");
    lxWriteOwn(s);
    s.write(">");
}

// ---------------------------------------------------------------- parcels

Parcels::Parcels(Object* parent) : Object(parent), m_features(new FeatureCollection(this))
{
    m_kind = LXK_Parcels;
}

Parcels::~Parcels()
{
    delete m_features;
}

Parcel::Parcel(Object* parent) : Object(parent), m_features(new FeatureCollection(this))
{
    m_kind = LXK_Parcel;
}

// The center exists only once one has been set; deleting a null pointer does nothing.
Parcel::~Parcel()
{
    delete m_center;
    delete m_features;
}

void Parcel::setCenter(Center* c)
{
    // The comparison keeps a repeated call with the same center from deleting the object still in
    // use.
    if (c != m_center) {
        delete m_center;
        m_center = c;
    }
}

// ---------------------------------------------------------------- roadways

void Roadway::toXml(FStream& s) const
{
    open(s, "Roadway");
    lxWriteOwn(s);
    s.write("></Roadway>");
}

void Roadways::toXml(FStream& s) const
{
    open(s, "Roadways");
    lxWriteOwn(s);
    s.write(">");
    for (const Object* r : m_roadways) {
        r->toXml(s);
    }
    close(s, "Roadways");
}

// ---------------------------------------------------------------- units, project, application

void Metric::toXml(FStream& s) const
{
    open(s, "Metric");
    lxWriteOwn(s);
    s.write("></Metric>");
}

// An unset unit and any code without a case of its own give 1.0.
double Metric::linearScale() const
{
    if (!hasValue_LinearUnit()) {
        return 1.0;
    }
    switch (getLinearUnit()) {
    case 0: return 0.001;
    case 1: return 0.01;
    case 2: return 1000.0;
    default: return 1.0;
    }
}

void Imperial::toXml(FStream& s) const
{
    open(s, "Imperial");
    lxWriteOwn(s);
    s.write("></Imperial>");
}

// Works like the metric version, but with 0.3048 for an unset or unlisted unit.
double Imperial::linearScale() const
{
    if (!hasValue_LinearUnit()) {
        return 0.3048;
    }
    switch (getLinearUnit()) {
    case 0: return 0.0254;
    // Kept as a quotient because it is about 0.3048006, close to the default of 0.3048 but not
    // equal to it.
    case 2: return 1200.0 / 3937.0;
    case 3: return 1609.344;
    default: return 0.3048;
    }
}

// The selected system belongs to this object. A new one, metric or imperial, replaces and deletes
// the old one.
void Units::setSelectedUnits(Object* system)
{
    if (system != m_selected) {
        delete m_selected;
        m_selected = system;
    }
}

double Units::getLinearScale() const
{
    // The type of the selected object decides. With nothing selected both casts give null, and the
    // scale is 1.0.
    if (auto* i = dynamic_cast<const Imperial*>(m_selected)) {
        return i->linearScale();
    }
    if (auto* m = dynamic_cast<const Metric*>(m_selected)) {
        return m->linearScale();
    }
    return 1.0;
}

void Units::toXml(FStream& s) const
{
    s.write("<Units>");
    if (m_selected) {
        m_selected->toXml(s);
    }
    s.write("</Units>");
}

void Project::toXml(FStream& s) const
{
    open(s, "Project");
    lxWriteOwn(s);
    s.write("></Project>");
}

void Application::toXml(FStream& s) const
{
    open(s, "Application");
    lxWriteOwn(s);
    s.write("></Application>");
}

// ---------------------------------------------------------------- elements written with their attributes only;
// the design classes add their children.

void CgPoints::toXml(FStream& s) const
{
    writeOpen(s);
    close(s, "CgPoints");
}

void Surfaces::toXml(FStream& s) const
{
    writeOpen(s);
    close(s, "Surfaces");
}

void CrossSects::toXml(FStream& s) const
{
    writeOpen(s);
    close(s, "CrossSects");
}

void CrossSect::toXml(FStream& s) const
{
    writeOpen(s);
    close(s, "CrossSect");
}

void GradeSurface::toXml(FStream& s) const
{
    writeOpen(s);
    // The start is optional and is written only when it has a position.
    if (m_start && m_start->hasPosition()) {
        m_start->toXml(s);
    }
    close(s, "GradeSurface");
}

void GradeModel::toXml(FStream& s) const
{
    writeOpen(s);
    close(s, "GradeModel");
}

void Parcels::toXml(FStream& s) const
{
    open(s, "Parcels");
    lxWriteOwn(s);
    s.write(">");
    m_features->toXml(s);
    close(s, "Parcels");
}

void Parcel::toXml(FStream& s) const
{
    open(s, "Parcel");
    lxWriteOwn(s);
    s.write(">");
    // The center is written before the features, and only when it exists and has a position.
    if (m_center && m_center->hasPosition()) {
        m_center->toXml(s);
    }
    m_features->toXml(s);
    close(s, "Parcel");
}

void PlanFeatures::toXml(FStream& s) const
{
    open(s, "PlanFeatures");
    lxWriteOwn(s);
    s.write(">");
    close(s, "PlanFeatures");
}

void PlanFeature::toXml(FStream& s) const
{
    open(s, "PlanFeature");
    lxWriteOwn(s);
    s.write(">");
    close(s, "PlanFeature");
}

// ---------------------------------------------------------------- geodetic position

void CgPoint::SetGeodetic(double lat, double lon, double hgt, double sdLat, double sdLon, double sdHgt)
{
    // Latitude and longitude are needed together. If either is NOVALUE the whole geodetic position
    // is cleared, including values from an earlier call.
    if (lat == NOVALUE || lon == NOVALUE) {
        ClearGeodetic();
        return;
    }
    // An unknown deviation is stored as 0.0, so the last three slots do not hold NOVALUE.
    const auto deviation = [](double v) { return v == NOVALUE ? 0.0 : v; };
    m_geodetic[0] = lat;
    m_geodetic[1] = lon;
    // The height is stored as given and may be NOVALUE even though the position counts as present.
    m_geodetic[2] = hgt;
    m_geodetic[3] = deviation(sdLat);
    m_geodetic[4] = deviation(sdLon);
    m_geodetic[5] = deviation(sdHgt);
    m_hasGeodetic = true;
}

// Leaves the coordinates at NOVALUE and the deviations at 0.0, the same marks for missing values
// that SetGeodetic uses.
void CgPoint::ClearGeodetic()
{
    m_hasGeodetic = false;
    m_geodetic[0] = m_geodetic[1] = m_geodetic[2] = NOVALUE;
    m_geodetic[3] = m_geodetic[4] = m_geodetic[5] = 0.0;
}
