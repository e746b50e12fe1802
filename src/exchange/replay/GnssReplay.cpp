#include "exchange/replay/GnssReplay.h"

#include <cmath>

#include "coordsys/Transform.h"
#include "exchange/replay/RecordFields.h"
#include "job/TDSRaw.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// The note's prefix "--GNSS Statistics RT: ", after which its pairs follow.
constexpr qsizetype kStatisticsPrefix = 22;

// Decimals after the point of the latitude's value; -1 without a point.
int decimals(RecordFields& f)
{
    QString holder;
    const QStringView value = f.view(2, u"LA", holder);
    qsizetype point = 0;
    while (point < value.size() && value[point] != u'.')
        ++point;
    if (point == value.size())
        return -1;
    qsizetype n = 0;
    for (qsizetype i = point + 1; i < value.size() && value[i].isDigit(); ++i)
        ++n;
    return int(n);
}

bool isGs(const QString& line)
{
    return line.size() >= 3 && line[0] == u'G' && line[1] == u'S' && line[2] == u',';
}

// Older epochs and every GO angle hold the job's angle format. A job in
// decimal degrees has nothing to convert (the raw angle reading knows only
// the other formats and would give 0).
double rawAngleToDegrees(const CTDSRaw& raw, double value)
{
    const int base = CSurveyUtilityBase::GetUnitAngBase(raw.Utility()->GetUnitAng(0));
    return base == UA_Dms || base == UA_Radian || base == UA_Gon ? raw.ParseAngle(value) : value;
}

bool hasGrid(const RawReplayState::GnssPosition& g)
{
    return g.northing != NOVALUE && g.easting != NOVALUE && g.elevation != NOVALUE;
}

// "GNSS point %1 could not be re-adjusted ..."
constexpr int kTextNotReadjusted = 25752;

} // namespace

bool CGnssReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    const bool mine = (first == u'E' && second == u'P') || (first == u'B' && second == u'P')
                      || (first == u'G' && (second == u'S' || second == u'K' || second == u'O'));
    return mine || (m_next && m_next->HearsCode(first, second));
}

int CGnssReplayHooks::next(RawHandler handler, RawReplayContext& context, const QString& line)
{
    return m_next ? m_next->Handle(handler, context, line) : 1;
}

int CGnssReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::GnssEpoch: return Epoch(context, line);
    case RawHandler::PointStore: return GnssPoint(context, line);
    case RawHandler::StatisticsNote: return StatisticsNote(context, line);
    case RawHandler::StatisticsRecord: return StatisticsRecord(context, line);
    case RawHandler::GnssOffset: return Offset(context, line);
    case RawHandler::GnssReadjust: return Readjust(context, line);
    case RawHandler::GnssPointEnd:
        // An epoch belongs to the one point recorded after it.
        context.state.gnss = RawReplayState::GnssPosition();
        return next(handler, context, line);
    default: return next(handler, context, line);
    }
}

int CGnssReplayHooks::Epoch(RawReplayContext& c, const QString& line)
{
    // Split once: every epoch of a re-adjustment reads eight fields.
    RecordFields f(line);
    RawReplayState::GnssPosition& g = c.state.gnss;
    double lat = NOVALUE, lon = NOVALUE, height = NOVALUE;
    const bool haveLat = f.read(2, u"LA", lat);
    const bool haveLon = f.read(3, u"LN", lon);
    const bool haveHeight = f.read(4, u"HT", height);
    int result = haveLat && haveLon && haveHeight ? 1 : 0;
    // The current writer gives decimal degrees with 11 decimals; older files
    // hold the job's angle format.
    if (result && decimals(f) != 11) {
        lat = rawAngleToDegrees(c.raw, lat);
        lon = rawAngleToDegrees(c.raw, lon);
    }
    if (haveLat)
        g.latitude = lat;
    if (haveLon)
        g.longitude = lon;
    if (haveHeight)
        g.height = height;
    if (c.state.transformationPass) {
        g.northing = g.easting = g.elevation = NOVALUE;
        if (result)
            GridPosition(c);
    }
    if (line.size() >= 2 && line[0] == u'B' && line[1] == u'P')
        return result;

    // The precisions: one horizontal value, or north and east apart.
    QString holder;
    const QStringView tag = f.whole(5, holder);
    // A precision that is not there, or no number, fails the record and
    // leaves the value read before.
    double v = NOVALUE;
    const auto take = [&f, &result, &v](int index, const char16_t(&name)[3], double& first, double* second = nullptr) {
        if (!f.read(index, name, v)) {
            result = 0;
            return;
        }
        first = v;
        if (second)
            *second = v;
    };
    if (tag.startsWith(u"RH")) {
        take(5, u"RH", g.devNorth, &g.devEast);
        take(6, u"RV", g.devVertical);
    } else if (tag.startsWith(u"RN")) {
        take(5, u"RN", g.devNorth);
        take(6, u"RE", g.devEast);
        take(7, u"RV", g.devVertical);
    } else {
        return 0;
    }
    return result;
}

void CGnssReplayHooks::GridPosition(RawReplayContext& c)
{
    RawReplayState::GnssPosition& g = c.state.gnss;
    const CSurveyUtility* units = c.raw.Utility();
    // A position outside the system's range is answered without values:
    // none is taken, rather than a point moved to 0,0.
    double n = NOVALUE, e = NOVALUE, z = NOVALUE;
    const double metres = units->ConvertDistance(g.height, UL_Job, UL_Metre);
    const int converted = m_services.wgsToGrid ? m_services.wgsToGrid(g.latitude, g.longitude, metres, &n, &e, &z) : 4;
    if (converted == 4 || n == NOVALUE || e == NOVALUE || z == NOVALUE)
        return; // stays without a grid position: its point gets a note
    e = units->ConvertDistance(e, UL_Metre, UL_Job);
    n = units->ConvertDistance(n, UL_Metre, UL_Job);
    z = units->ConvertDistance(z, UL_Metre, UL_Job);
    if (CTransform* t = m_services.transform ? m_services.transform() : nullptr)
        t->TransformPoint(e, n, z);
    g.northing = n;
    g.easting = e;
    g.elevation = z;
}

int CGnssReplayHooks::Offset(RawReplayContext& c, const QString& line)
{
    double azimuth = 0.0, zenith = 0.0, slope = 0.0, hi = 0.0, hr = 0.0;
    RecordFields f(line);
    const bool read = f.read(2, u"AZ", azimuth) & f.read(3, u"ZE", zenith) & f.read(4, u"SD", slope)
                      & f.read(5, u"HI", hi) & f.read(6, u"HR", hr);
    RawReplayState::GnssPosition& g = c.state.gnss;
    if (!c.state.transformationPass || !hasGrid(g))
        return read ? 1 : 0;
    azimuth = rawAngleToDegrees(c.raw, azimuth);
    zenith = rawAngleToDegrees(c.raw, zenith) * 0.017453292519943334;
    const double horizontal = slope * std::sin(zenith);
    const double vertical = slope * std::cos(zenith);
    const Pnt from(QString(), g.easting, g.northing, g.elevation);
    Pnt moved = from;
    if (dcalc_trav(from, azimuth, horizontal, moved, 1)) {
        g.easting = moved.GetX();
        g.northing = moved.GetY();
    }
    g.elevation += (hi - hr) + vertical;
    return read ? 1 : 0;
}

int CGnssReplayHooks::Readjust(RawReplayContext& c, const QString& line)
{
    Pnt point;
    const int result = CRawRecordReplay::ReadRecordPoint(line, point);
    point.SetIdTxt(point.GetIdTxt().trimmed());
    // A check changes no file.
    if (c.readOnly)
        return result;
    const RawReplayState::GnssPosition& g = c.state.gnss;
    bool written = false;
    if (hasGrid(g)) {
        Pnt stored;
        if (c.raw.FindReplayedPoint(point.GetIdTxt(), stored))
            point = stored;
        point.SetXYZ(g.easting, g.northing, g.elevation);
        // Appended at the end; the reading goes on where it was and meets
        // these records last, when no row takes them.
        written = c.raw.WriteAPRecord(point) == 1;
    }
    if (!written) {
        c.raw.WriteNote(CLoadStr(kTextNotReadjusted).arg(point.GetIdTxt()));
        c.state.showNotice = 1;
    }
    return result;
}

int CGnssReplayHooks::GnssPoint(RawReplayContext& c, const QString& line)
{
    // The point itself is the point store's; the GNSS part is the position.
    const int result = next(RawHandler::PointStore, c, line);
    if (!isGs(line) || c.readOnly)
        return result;
    RawReplayState::GnssPosition& g = c.state.gnss;
    if (c.hasStation && g.latitude != NOVALUE && g.longitude != NOVALUE) {
        Pnt point;
        CRawRecordReplay::ReadRecordPoint(line, point);
        point.SetIdTxt(point.GetIdTxt().trimmed());
        c.raw.SetReplayedGeodetic(point);
    }
    return result;
}

int CGnssReplayHooks::StatisticsNote(RawReplayContext& c, const QString& line)
{
    RawReplayState::PointQuery& q = c.state.query;
    const CSurveyUtility* units = c.raw.Utility();
    const QStringView text = QStringView(line).mid(kStatisticsPrefix);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u',' && text[end] != u'\n')
            ++end;
        const QStringView piece = text.mid(start, end - start);
        start = end + 1;
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = piece.left(eq);
        const QString value = piece.mid(eq + 1).toString();
        if (key == u"Solution")
            q.lastSolution = value;
        else if (key == u"PDOPMax")
            q.lastPdop = units->ParseNumber(value);
        else if (key == u"SVMin")
            q.lastSatellites = int(units->ParseNumber(value));
    }
    return 1;
}

int CGnssReplayHooks::StatisticsRecord(RawReplayContext& c, const QString& line)
{
    Pnt point;
    const int result = CRawRecordReplay::ReadRecordPoint(line, point);
    RawReplayState::PointQuery& q = c.state.query;
    if (!q.name.isEmpty() && point.GetIdTxt() == q.name) {
        q.found = 1;
        q.solution = q.lastSolution;
        q.satellites = q.lastSatellites;
        q.pdop = q.lastPdop;
    }
    return result;
}
