/*
 * Multiplies figures read from a LandXML file by one factor, or its square or cube, to bring them
 * into the job's unit. Set derives the factor from two metres-per-unit figures, so it has to run
 * before the values it should affect; while the factor is 1, attribute lists and element texts
 * pass through unchanged. Attributes takes the power for each attribute from a fixed table, and
 * TextIsLengths tells which element texts are fit for Text. Whatever does not parse as a finite
 * number keeps its spelling.
 */
#include "design/landxml/LandXMLUnitScale.h"

#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// An attribute that scales, and by which power of the factor: 1 lengths
// (stations included), 2 areas, 3 volumes.
struct Scaled
{
    const char* name;
    int power;
};

struct KindAttributes
{
    int kind;
    std::initializer_list<Scaled> attributes;
};

// The elements the reader takes, with the attributes of theirs that carry
// a unit of length.
const KindAttributes kTable[] = {
    {LXK_Alignment, {{"length", 1}, {"staStart", 1}}},
    {LXK_Line, {{"length", 1}, {"staStart", 1}}},
    {LXK_Chain, {{"length", 1}, {"staStart", 1}}},
    {LXK_Curve,
     {{"length", 1}, {"staStart", 1}, {"chord", 1}, {"external", 1}, {"midOrd", 1}, {"radius", 1}, {"tangent", 1}}},
    {LXK_Spiral,
     {{"length", 1},
      {"staStart", 1},
      {"chord", 1},
      {"constant", 1},
      {"radiusStart", 1},
      {"radiusEnd", 1},
      {"totalX", 1},
      {"totalY", 1},
      {"tanLong", 1},
      {"tanShort", 1}}},
    {LXK_StaEquation, {{"staAhead", 1}, {"staBack", 1}, {"staInternal", 1}}},
    {LXK_Profile, {{"staStart", 1}}},
    {LXK_ProfAlign, {{"staStart", 1}}},
    {LXK_ParaCurve, {{"length", 1}}},
    {LXK_CircCurve, {{"length", 1}, {"radius", 1}}},
    {LXK_UnsymParaCurve, {{"lengthIn", 1}, {"lengthOut", 1}}},
    {LXK_CrossSect,
     {{"sta", 1},
      {"centroidCut", 1},
      {"centroidFill", 1},
      {"areaCut", 2},
      {"areaFill", 2},
      {"volumeCut", 3},
      {"volumeFill", 3}}},
    {LXK_Parcel, {{"area", 2}, {"distClosure", 1}, {"setbackFront", 1}, {"setbackRear", 1}, {"setbackSide", 1}}},
    {LXK_Definition, {{"area2DSurf", 2}, {"area3DSurf", 2}, {"elevMax", 1}, {"elevMin", 1}}},
    {LXK_Zone, {{"staStart", 1}, {"staEnd", 1}, {"startWidth", 1}, {"endWidth", 1}}},
    {LXK_ZoneWidth, {{"staStart", 1}, {"staEnd", 1}, {"startWidth", 1}, {"endWidth", 1}}},
    {LXK_ZoneSlope, {{"staStart", 1}, {"staEnd", 1}}},
    {LXK_ZoneCutFill, {{"staStart", 1}, {"staEnd", 1}}},
    {LXK_Roadway, {{"staStart", 1}, {"staEnd", 1}}},
};

const KindAttributes* AttributesOf(int kind)
{
    for (const KindAttributes& k : kTable)
        if (k.kind == kind)
            return &k;
    // Null means that the kind has no attribute to scale, and Attributes then hands the list back
    // as it came.
    return nullptr;
}

// A zone's vertical value is a length only where its type says offset; a
// slope is a percentage.
bool IsOffset(const LXAttrList& attrs, const char* typeName)
{
    // A missing type attribute counts as no offset, so the vertical value beside it stays
    // unscaled.
    QString type;
    return Object::xmlGetAttr(attrs, QString::fromLatin1(typeName), type)
           && type.trimmed().compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0;
}

} // namespace

double LandXMLUnitScale::MetresPerJobUnit(int baseUnit)
{
    switch (baseUnit) {
    case 1: return 1.0;
    case 2: return 0.3048;
    // About 0.30480061 m, against 0.3048 m for the international foot.
    case 4: return 1200.0 / 3937.0;
    default: return 0.0;
    }
}

void LandXMLUnitScale::Set(double fileMetresPerUnit, int jobBaseUnit)
{
    const double job = MetresPerJobUnit(jobBaseUnit);
    m_factor = 1.0;
    // The negated comparison also catches NaN, which would pass a plain test for <= 0.
    if (job <= 0.0 || !(fileMetresPerUnit > 0.0) || !std::isfinite(fileMetresPerUnit))
        return;
    // The two feet differ by 2e-6; closer than that the file is the job's.
    if (std::fabs(fileMetresPerUnit - job) > 1e-9 * job)
        m_factor = fileMetresPerUnit / job;
}

QString LandXMLUnitScale::Scaled(const QString& value, int power) const
{
    double v = 0.0;
    if (!DoubleObject::parse(value, v) || !std::isfinite(v))
        return value;
    // An area of 100 square feet in a metre job becomes 100 * 0.3048^2 = 9.290304. Seventeen
    // significant digits let the text be parsed back to the same double.
    return QString::number(v * std::pow(m_factor, power), 'g', 17);
}

LXAttrList LandXMLUnitScale::Attributes(int kind, const LXAttrList& attrs) const
{
    const KindAttributes* table = Converts() ? AttributesOf(kind) : nullptr;
    if (!table)
        return attrs;
    // The vertical values are not in the table because their meaning depends on a sibling
    // attribute, so both types are looked up before the loop changes anything.
    const bool zone = kind == LXK_Zone || kind == LXK_ZoneSlope;
    const bool startOffset = zone && IsOffset(attrs, "startVertType");
    const bool endOffset = zone && IsOffset(attrs, "endVertType");
    LXAttrList out = attrs;
    for (LXAttr& a : out) {
        int power = 0;
        // The leading :: is needed: inside the class, the plain name finds the member function
        // Scaled instead of the struct.
        for (const ::Scaled& s : table->attributes)
            if (a.name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
                power = s.power;
        if ((startOffset && a.name.compare(QLatin1String("startVertValue"), Qt::CaseInsensitive) == 0)
            || (endOffset && a.name.compare(QLatin1String("endVertValue"), Qt::CaseInsensitive) == 0))
            power = 1;
        if (power > 0)
            a.value = Scaled(a.value, power);
    }
    return out;
}

bool LandXMLUnitScale::KeptAttributeIsStation(const QString& name)
{
    return name.startsWith(QLatin1String("sta"), Qt::CaseInsensitive);
}

bool LandXMLUnitScale::KeptTextIsStation(const QString& element)
{
    return element.endsWith(QLatin1String("Sta"), Qt::CaseInsensitive);
}

bool LandXMLUnitScale::TextIsLengths(int kind)
{
    switch (kind) {
    case LXK_Start:
    case LXK_End:
    case LXK_Center:
    case LXK_PI:
    case LXK_CgPoint:
    case LXK_PVI:
    case LXK_ParaCurve:
    case LXK_UnsymParaCurve:
    case LXK_CircCurve:
    case LXK_PntList2D: return true;
    default: return false;
    }
}

QString LandXMLUnitScale::Text(const QString& text) const
{
    if (!Converts())
        return text;
    // Commas separate as well as blanks, so "10,20" in a feet file for a metre job gives two
    // numbers around 3.048 and 6.096. Being static, the pattern is compiled once.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    for (QString& p : parts) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        // The finite test leaves words that parse as infinity or NaN in their own spelling.
        if (ok && std::isfinite(v))
            p = QString::number(v * m_factor, 'g', 17);
    }
    return parts.join(u' ');
}
