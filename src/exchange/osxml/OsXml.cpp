/*
 * Turns scans and instrument set-ups held in memory into XML text on an FStream, and builds the
 * empty survey and point list for a design document. The same set-ups go out in two forms:
 * writeSetups gives the LandXML form through toXml, while WriteHeader gives the OsXML form, in
 * which each COsInstrumentSetup writes its scans. The setters turn codes into the format's words
 * and refuse bad distances beforehand, so the writers mostly copy fields out. Angles stay in
 * radians until they are written. Points travel the other way: they are only collected from a
 * reader and have no output.
 */
#include "exchange/osxml/OsXml.h"

#include <cmath>

#include "design/LXDocQV.h"
#include "tools/Angles.h"
#include "tools/lx/LXStream.h"

namespace {

constexpr double kDegreesPerRadian = 57.295779513082195;
// In degrees, as it is applied after the conversion: 359.9999999999995 lies 5e-13 below the full
// turn and is written as 0.
constexpr double kAngleTol = 1e-12;
constexpr double kMaxScanDistance = 90000.0;

// One attribute: a blank, the name, '=' and the quoted value.
void attrText(FStream& s, const char* name, const QString& value)
{
    s.write(" ");
    s.write(name);
    s.write("=\"");
    StringObject::streamOut(s, value);
    s.write("\"");
}

void attrDouble(FStream& s, const char* name, double value)
{
    s.write(" ");
    s.write(name);
    s.write("=\"");
    DoubleObject::streamOut(s, value);
    s.write("\"");
}

// The value goes out as it stands, without StringObject::streamOut, so it must already be valid
// inside a quoted XML attribute.
void attrLiteral(FStream& s, const char* name, const char* value)
{
    s.write(" ");
    s.write(name);
    s.write("=\"");
    s.write(value);
    s.write("\"");
}

// Degrees in [0, 360). A value a hair under 360 counts as 360 and so as 0;
// the whole turns go, however many there are.
double horizontalDegrees(double radians)
{
    double a = radians * kDegreesPerRadian;
    // Infinity and NaN have no place on the circle, so they skip the wrap and are returned
    // unchanged.
    if (!std::isfinite(a))
        return a;
    return angles::wrapSnapped(a, kAngleTol);
}

int storeDistance(double& field, double v)
{
    // The range test is negated so that NaN, which fails every comparison, is refused too. Both
    // limits are accepted: 90000.0 is stored, while 90000.5 replaces the earlier value with 0.0
    // and returns 1.
    if (!(v >= 0.0 && v <= kMaxScanDistance)) {
        field = 0.0;
        return 1;
    }
    field = v;
    return 0;
}

} // namespace

// ------------------------------------------------------------------ scans

COsScan::~COsScan() = default;

void COsScan::SetAreaType(int code)
{
    switch (code) {
    case 0: m_areaType = QStringLiteral("ScanAreaRectangular"); break;
    case 1: m_areaType = QStringLiteral("ScanAreaFullDome"); break;
    case 2: m_areaType = QStringLiteral("ScanAreaPolygon"); break;
    case 3: m_areaType = QStringLiteral("ScanAreaHzV"); break;
    // An unknown code also wipes a name set earlier; WriteScanDefinition then puts its fallback in
    // place.
    default: m_areaType.clear(); break;
    }
}

void COsScan::SetScanMode(int code)
{
    switch (code) {
    case 0: m_scanMode = QStringLiteral("Continuous"); break;
    case 1: m_scanMode = QStringLiteral("StopNGo"); break;
    default: m_scanMode.clear(); break;
    }
}

void COsScan::SetScanRate(int code)
{
    switch (code) {
    case 0: m_scanRate = QStringLiteral("Full"); break;
    case 1: m_scanRate = QStringLiteral("Middle"); break;
    case 2: m_scanRate = QStringLiteral("Low"); break;
    case 3: m_scanRate = QStringLiteral("Adaptive"); break;
    // "Invalid" appears only after an unknown code was passed; a scan whose rate was never set
    // keeps an empty text.
    default: m_scanRate = QStringLiteral("Invalid"); break;
    }
}

void COsScan::SetScanFile(QStringView path)
{
    // Paths come from controllers with either separator; a separator at the
    // very start stays, as the name would otherwise be lost. One look from
    // the end finds the last separator and the last full stop after it.
    qsizetype slash = -1, dot = -1;
    bool quoted = false;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'\\' || c == u'/') {
            slash = i;
            break;
        }
        if (c == u'.' && dot < 0)
            dot = i;
        quoted = quoted || c == u'"';
    }
    const qsizetype start = slash > 0 ? slash + 1 : 0;
    // Removing quotes shifts the positions found above, so the full stop is looked up again in the
    // cleaned name. With ".sdb" in quotes the stop moves from index 1 to 0, and the name is kept
    // whole instead of being cut to nothing.
    if (quoted) {
        QString name = path.mid(start).toString();
        name.remove(u'"');
        const qsizetype unquotedDot = name.lastIndexOf(u'.');
        if (unquotedDot > 0)
            name.truncate(unquotedDot);
        m_scanFile = name;
        return;
    }
    // A stop at the very start of the name is no extension, and dot is -1 when there is none; both
    // keep the text to its end. "Scans/a.01.sdb" has start 6 and dot 10, which gives "a.01".
    const qsizetype end = dot - start > 0 ? dot : path.size();
    m_scanFile = path.mid(start, end - start).toString();
}

int COsScan::SetMinDistance(double v)
{
    return storeDistance(m_minDistance, v);
}

int COsScan::SetMaxDistance(double v)
{
    return storeDistance(m_maxDistance, v);
}

void COsScan::AddScanDefPoint(double horizontal, double zenith)
{
    m_defPoints.append(DefPoint{horizontal, zenith});
}

// The member pointer picks the angle, so both public getters share this loop and entry i of each
// list belongs to the same point.
QList<double> COsScan::DefPointAngles(double DefPoint::*angle) const
{
    QList<double> out;
    out.reserve(m_defPoints.size());
    for (const DefPoint& p : m_defPoints)
        out.append(p.*angle);
    return out;
}

void COsScan::WriteXml(FStream& s) const
{
    s.write("<Scan");
    attrText(s, "name", m_name);
    attrText(s, "State", m_state);
    attrLiteral(s, "NumberPoints", "1");
    attrText(s, "TimeCreated", m_timeCreated);
    attrText(s, "TimeModified", m_timeModified);
    // A scan holds only two times, so start and end repeat the created and modified ones.
    attrText(s, "TimeStarted", m_timeCreated);
    attrText(s, "TimeEnded", m_timeModified);
    attrLiteral(s, "PanoramaImage", "0");
    s.write(">");
    WriteScanDefinition(s);
    // The landxml prefix is not declared here; an enclosing element must bind it for the file to
    // be readable.
    s.write("  <landxml:DocFileRef");
    attrText(s, "name", m_scanFile);
    attrLiteral(s, "location", "Scans");
    s.write("/>");
    WriteTransformation(s);
    s.write("</Scan>");
}

void COsScan::WriteScanDefinition(FStream& s) const
{
    // An unknown area code leaves no element name; a nameless element would
    // make the file unreadable, so such a scan keeps the rectangular area.
    const QString area = m_areaType.isEmpty() ? QStringLiteral("ScanAreaRectangular") : m_areaType;
    s.write("<ScanDefinition>");
    s.write("    <");
    s.write(area);
    attrDouble(s, "AngleResolutionHz", m_resolutionHz);
    attrDouble(s, "AngleResolutionV", m_resolutionV);
    attrText(s, "ScanMode", m_scanMode);
    attrText(s, "ScanRate", m_scanRate);
    attrDouble(s, "MinDistance", m_minDistance);
    attrDouble(s, "MaxDistance", m_maxDistance);
    attrLiteral(s, "DistanceFilter", m_distanceFilter ? "Min_Max" : "None");
    s.write(">");
    for (const DefPoint& p : m_defPoints) {
        s.write("      <ScanDefPoints");
        attrDouble(s, "horizAngle", horizontalDegrees(p.horizontal));
        // Zenith angles past 180 say which face; they are kept as they are.
        attrDouble(s, "zenithAngle", p.zenith * kDegreesPerRadian);
        s.write("/>");
    }
    s.write("    </");
    // The closing tag uses the same local text as the opening one, so the fallback name matches at
    // both ends.
    s.write(area);
    s.write(">");
    s.write("</ScanDefinition>");
}

void COsScan::WriteTransformation(FStream& s) const
{
    // Writes the identity: no shift, no rotation and scale 1.
    s.write("  <Scan3DTransformation");
    for (const char* name : {"shiftdX", "shiftdY", "shiftdZ", "rotationX", "rotationY", "rotationZ"})
        attrDouble(s, name, 0.0);
    for (const char* name : {"scaleX", "scaleY", "scaleZ"})
        attrLiteral(s, name, "1");
    s.write("/>");
}

// The record's types and the codes of SetAreaType number polygon and full dome the opposite way
// round. Type 1 becomes code 2, "ScanAreaPolygon"; passed on unmapped it would name a full dome.
int ScanTypeToAreaCode(int type)
{
    switch (type) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

// ------------------------------------------------------------------ set-ups

CInstrumentSetup::~CInstrumentSetup() = default;

// Both output forms use this text, as id and as uniqueID, so a set-up can be matched between them.
// Number 7 gives "TPSSetupID_7".
QString CInstrumentSetup::SetupIdText() const
{
    return QStringLiteral("TPSSetupID_") + QString::number(m_setupId);
}

void CInstrumentSetup::toXml(FStream& s) const
{
    s.write("<InstrumentSetup");
    attrText(s, "id", SetupIdText());
    attrText(s, "stationName", m_stationName);
    attrDouble(s, "instrumentHeight", m_instrumentHeight);
    // Zero is a valid azimuth, so the flag, not the value, tells whether one was set.
    if (m_hasOrientation)
        attrDouble(s, "orientationAzimuth", m_orientationAzimuth);
    s.write("><InstrumentPoint");
    attrText(s, "pntRef", m_stationName);
    attrText(s, "timeStamp", m_timeStamp);
    // A position needs both northing and easting; the elevation is not asked for. Otherwise the
    // point element is closed empty, still naming its station.
    if (m_point.hasValue_Northing() && m_point.hasValue_Easting()) {
        s.write(">");
        s.write(m_point.coordinateText());
        s.write("</InstrumentPoint>");
    } else {
        s.write("/>");
    }
    s.write("</InstrumentSetup>");
}

COsInstrumentSetup::~COsInstrumentSetup() = default;

void COsInstrumentSetup::WriteOsXml(FStream& s) const
{
    s.write("<InstrumentSetup");
    attrText(s, "uniqueID", SetupIdText());
    attrText(s, "tpsSetupMethod", m_method);
    s.write(">");
    for (int i = 0; i < m_scans.GetCount(); ++i)
        if (const COsScan* scan = m_scans.GetAt(i))
            scan->WriteXml(s);
    s.write("</InstrumentSetup>");
}

// ------------------------------------------------------------------ survey

bool COsSurvey::hasObservations() const
{
    for (int i = 0; i < m_setups.GetCount(); ++i) {
        // The cast gives null for a null entry and for a plain set-up, so neither counts; one scan
        // anywhere is enough.
        const auto* os = dynamic_cast<const COsInstrumentSetup*>(m_setups.GetAt(i));
        if (os && os->GetScans().GetCount() > 0)
            return true;
    }
    return false;
}

void COsSurvey::writeSetups(FStream& s) const
{
    for (int i = 0; i < m_setups.GetCount(); ++i)
        if (const CInstrumentSetup* setup = m_setups.GetAt(i))
            setup->toXml(s);
}

// Writes the whole Survey element, not just its head. Set-ups that are not COsInstrumentSetup are
// left out here, though writeSetups includes them.
void COsSurvey::WriteHeader(FStream& s) const
{
    s.write("<Survey");
    attrText(s, "name", getName());
    s.write(">");
    for (int i = 0; i < m_setups.GetCount(); ++i)
        if (const auto* os = dynamic_cast<const COsInstrumentSetup*>(m_setups.GetAt(i)))
            os->WriteOsXml(s);
    s.write("</Survey>");
}

// ------------------------------------------------------------------ points

COsPoint::~COsPoint() = default;
COsPointCollection::~COsPointCollection() = default;

int GetXmlAttribute(QString& out, const QString& name, const LXAttrList& attrs)
{
    for (const LXAttr& a : attrs) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
            out = a.value;
            return 1;
        }
    }
    return 0;
}

CSurvey* NewOsSurvey(LXDocQV* doc)
{
    return new COsSurvey(doc);
}

Object* NewOsPointCollection(LXDocQV* doc)
{
    return new COsPointCollection(doc);
}

void AddOsPoint(Object* collection, const OsPointRecord& record)
{
    // Null or another kind of object ends the call before a point is allocated, so nothing is left
    // to free.
    auto* points = dynamic_cast<COsPointCollection*>(collection);
    if (!points) {
        return;
    }
    auto* p = new COsPoint;
    p->SetUniqueId(record.uniqueId);
    p->SetCode(record.code);
    p->SetNorthing(record.northing);
    p->SetEasting(record.easting);
    p->SetOrthometricHeight(record.orthometricHeight);
    p->SetEllipsoidHeight(record.ellipsoidHeight);
    // The collection owns the point from here and deletes it in its destructor.
    points->Add(p);
}
