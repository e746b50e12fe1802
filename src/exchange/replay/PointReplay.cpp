#include "exchange/replay/PointReplay.h"

#include "exchange/replay/ReplayFields.h"
#include "job/TDSRaw.h"
#include "tools/DuzStat.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/ShotCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include <algorithm>

namespace {

bool isCode(const QString& line, char16_t a, char16_t b)
{
    return line.size() >= 3 && line[0] == a && line[1] == b && line[2] == u',';
}

// Survey roles of the stored points by record.
int coordinateRole(const QString& line)
{
    if (isCode(line, u'A', u'P'))
        return 4;
    if (isCode(line, u'G', u'S'))
        return 1;
    return 6; // SP, OC
}

// Shots are reduced again in a recomputing pass, or where no station state
// is kept; a check or an export reduces nothing.
bool reducesShots(const RawReplayContext& c)
{
    return !c.readOnly && (c.state.recalculate || !c.hasStation);
}

// The target height the records before a shot left; none counts as 0.
double targetHeight(const RawReplayContext& c)
{
    return c.state.targetHeight == NOVALUE ? 0.0 : c.state.targetHeight;
}

// A pass that collects the names its shots touch.
void touched(RawReplayContext& c, bool read, const QString& name)
{
    if (read && c.state.lookupSecond && !c.readOnly)
        c.raw.AppendCollectedName(name);
}

// The pass's last point name becomes the record's, in the memory it holds
// where no stored point shares it: a pass over points the job has already
// makes no new text for each.
const QString& takeName(QString& kept, QStringView name)
{
    if (kept.isDetached() && kept.capacity() >= name.size()) {
        kept.resize(name.size());
        std::copy(name.begin(), name.end(), kept.data());
    } else {
        kept = name.toString();
    }
    return kept;
}

// The text of a field that most records repeat from the record before (the
// description of shot after shot): the last one made, shared again while
// the text stays the same.
QString sharedText(QString& last, QStringView text)
{
    if (text.isNull())
        return QString();
    if (last.isNull() || QStringView(last) != text)
        last = text.toString();
    return last;
}

bool sameName(const Pnt& a, const Pnt& b)
{
    return !a.GetIdTxt().isEmpty() && a.GetIdTxt().trimmed() == b.GetIdTxt().trimmed();
}

} // namespace

bool CPointReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    const auto is = [&](char16_t a, char16_t b) { return first == a && second == b; };
    const bool mine = is(u'S', u'P') || is(u'O', u'C') || is(u'A', u'P') || is(u'G', u'S') || is(u'S', u'S')
                      || is(u'D', u'P') || is(u'T', u'R') || is(u'O', u'B');
    return mine || (m_next && m_next->HearsCode(first, second));
}

int CPointReplayHooks::next(RawHandler handler, RawReplayContext& context, const QString& line)
{
    return m_next ? m_next->Handle(handler, context, line) : 1;
}

int CPointReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::PointStore: {
        const int result = CoordinateRecord(context, line);
        return next(handler, context, line) && result ? 1 : 0;
    }
    case RawHandler::SideShot: return SideShot(context, line);
    case RawHandler::DeletedPoint: return DeletedPoint(context, line);
    case RawHandler::TraverseShot: return TraverseShot(context, line);
    case RawHandler::AzimuthShot: return AzimuthShot(context, line);
    default: return next(handler, context, line);
    }
}

int CPointReplayHooks::CoordinateRecord(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    Pnt point;
    // The name's tag is not compared: "PN" and "OP" both name the point.
    point.SetIdTxt(f.text(1, u"").trimmed());
    double n = NOVALUE, e = NOVALUE, z = NOVALUE;
    f.number(2, u"N ", n);
    f.number(3, u"E ", e);
    f.number(4, u"EL", z);
    point.SetY(n);
    point.SetX(e);
    point.SetZ(z);
    point.SetDesc(f.text(5, u"--"));
    if (!f.complete() || c.readOnly)
        return f.result();
    c.state.nextPointText = point.GetIdTxt();
    if (!c.hasStation)
        return f.result();
    // A coordinate record of the first pass asks for a second, in which
    // shots reduced from a station that a later record moved are done again.
    // An AP record (a point adjusted later, as a GNSS re-adjustment appends
    // them) is marked as well, so that it replaces what an earlier record of
    // the pass stored; it asks for no second pass itself.
    int mark = 0;
    if (!c.state.transformationPass && !c.state.secondPassRunning) {
        if (!isCode(line, u'A', u'P'))
            c.state.secondPassWanted = 1;
        mark = 1;
    }
    // A wrong tag still gives its number; a coordinate that is not a number
    // keeps what the job has.
    if (f.numbersRead())
        c.raw.StoreReplayedPoint(point, 0, mark, coordinateRole(line));
    return f.result();
}

int CPointReplayHooks::SideShot(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    bool named = false;
    QString nameHolder;
    const QStringView nameView = f.view(2, u"FP", nameHolder, &named).trimmed();
    double ar = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    // A wrong tag fails the record but its number is used; a value that is
    // not a number reduces nothing. Every field is read (no short cut), so
    // that a short record is told.
    const bool numbers = f.number(3, u"AR", ar) & f.number(4, u"ZE", ze) & f.number(5, u"SD", sd);
    QString holder;
    const QStringView description = f.view(6, u"--", holder);
    if (!f.complete() || c.readOnly)
        return f.result();
    if (!reducesShots(c) && c.state.lookupSecond) {
        touched(c, named, nameView.toString());
        return f.result();
    }
    const QString& name = takeName(c.state.nextPointText, nameView);
    if (!reducesShots(c))
        return f.result();
    // Reduced only where the point is to be stored: a point the job keeps
    // (any of a recomputation's second pass) would be worked out for nothing.
    if (!numbers || !c.hasStation)
        return f.result();
    c.raw.StoreReplayedPoint(name, 1, 0, 1, [&](Pnt& point) {
        const Shot shot(c.raw.ParseAngle(ar), c.raw.ParseAngle(ze), sd, targetHeight(c));
        // Without a set-up to reduce from nothing is stored.
        if (!m_services.reduceShot || m_services.reduceShot(shot, point) != 1)
            return false;
        point.SetDesc(sharedText(m_lastDescription, description));
        return true;
    });
    return f.result();
}

int CPointReplayHooks::DeletedPoint(RawReplayContext& c, const QString& line)
{
    QString name;
    const int named = CTDSRaw::GetRecordField(line, 1, QStringLiteral("PN"), name, 1);
    if (named == 1 && !c.readOnly && c.hasStation)
        c.raw.DeleteReplayedPoint(name);
    return named == 1 ? 1 : 0;
}

int CPointReplayHooks::TraverseShot(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    const QString stationName = f.text(1, u"OP").trimmed();
    bool named = false;
    const QString name = f.text(2, u"FP", &named).trimmed();
    double ar = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    const bool numbers = f.number(3, u"AR", ar) & f.number(4, u"ZE", ze) & f.number(5, u"SD", sd);
    const QString description = f.text(6, u"--");
    // A check or an export keeps nothing of a traverse.
    if (!f.complete() || c.readOnly)
        return f.result();
    if (!numbers) {
        touched(c, named, name);
        return f.result();
    }
    c.state.nextPointText = name;
    // The station and the foresight as the job has them; a name the job
    // does not know stays a name without values.
    Pnt station;
    if (!c.raw.FindReplayedPoint(stationName, station))
        station.SetIdTxt(stationName);
    const Shot shot(c.raw.ParseAngle(ar), c.raw.ParseAngle(ze), sd, targetHeight(c));
    Pnt point;
    if (m_services.reduceShot && m_services.reduceShot(shot, point) == 1 && c.hasStation) {
        point.SetIdTxt(name);
        point.SetDesc(description);
        c.raw.StoreReplayedPoint(point, 1, 0, 1);
    }
    if (c.hasStation) {
        Pnt foresight;
        if (!c.raw.FindReplayedPoint(name, foresight))
            foresight.SetIdTxt(name);
        KeepTraverse(c, station, foresight, shot);
    }
    touched(c, named, name);
    return f.result();
}

void CPointReplayHooks::KeepTraverse(RawReplayContext& c, const Pnt& station, const Pnt& foresight, const Shot& shot)
{
    DuzStat& s = c.stat;
    if (sameName(station, s.curForesight)) {
        // The instrument moved on to the previous foresight: that leg is done.
        const double leg = hdist(s.curForesightShot);
        if (leg != NOVALUE)
            s.travLength += leg;
        ++s.travLegs;
        if (m_services.addTraverseRecord)
            m_services.addTraverseRecord(s.curForesight, nullptr, 2);
    } else if (!sameName(station, s.curStation)) {
        if (m_services.startTraverse) {
            m_services.startTraverse(s, c.orientation);
        } else if (const Pnt* setupStation = c.orientation.GetStationPnt()) {
            // Without a traverse list to keep (a replay outside the
            // program) a new traverse restarts the station state's sums only.
            s.curStation = *setupStation;
            s.travLength = 0.0;
            s.travLegs = 0;
        }
    }
    // The leg as the live traverse leaves it: the set-up it was measured
    // from and the foresight as the job now has it.
    CSurveyUtility* u = c.raw.Utility();
    const double metres = m_services.driverHeight ? m_services.driverHeight() : NOVALUE;
    s.TravInstHeight = metres != NOVALUE && u ? u->ConvertDistance(metres, UL_Metre, UL_Job) : c.state.instrumentHeight;
    s.TravBacksightAzimuth = c.orientation.BacksightAzimuth;
    s.TravBacksightShot = c.orientation.BacksightShot;
    const Pnt* backsight = c.orientation.GetBacksightPnt();
    s.TravBacksightPnt = backsight ? *backsight : Pnt();
    s.curStation = station;
    s.curForesight = foresight;
    s.curForesightShot = shot;
}

int CPointReplayHooks::AzimuthShot(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    const QString stationName = f.text(1, u"OP").trimmed();
    const QString name = f.text(2, u"FP").trimmed();
    double az = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    const bool numbers = f.number(3, u"AZ", az) & f.number(4, u"ZE", ze) & f.number(5, u"SD", sd);
    const QString description = f.text(6, u"--");
    if (!f.complete() || c.readOnly)
        return f.result();
    if (!reducesShots(c)) {
        c.state.nextPointText = name;
        return f.result();
    }
    Pnt station;
    if (!numbers || c.raw.FindReplayedPoint(stationName, station) != 1)
        return f.result(); // no station in the job: nothing to observe from
    // The map's drawing tools write the grid azimuth and distance between
    // two job points, so the point lies along the azimuth itself: no
    // orientation, instrument or target height, scale or refraction.
    const Shot shot(c.raw.ParseAngle(az), c.raw.ParseAngle(ze), sd, 0.0);
    Pnt point;
    if (shotcalc_pntFromShot(0.0, 0, station, 0.0, shot, point) != 1)
        return f.result();
    point.SetIdTxt(name);
    point.SetDesc(description);
    c.state.nextPointText = name;
    if (c.hasStation)
        c.raw.StoreReplayedPoint(point, 1, 0, 0);
    return f.result();
}
