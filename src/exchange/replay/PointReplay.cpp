#include "exchange/replay/PointReplay.h"

#include "job/TDSRaw.h"
#include "tools/DuzStat.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/ShotCalc.h"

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

// Any other pass only keeps the last point name for the next one proposed.
int keepName(RawReplayContext& c, int named, const QString& name)
{
    if (!c.readOnly && named == 1)
        c.state.nextPointText = name;
    return named == 1 ? 1 : 0;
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
    Pnt point;
    const int result = CRawRecordReplay::ReadRecordPoint(line, point);
    if (c.readOnly)
        return result;
    c.state.nextPointText = point.GetIdTxt();
    if (!c.hasStation)
        return result;
    // A coordinate record of the first pass asks for a second, in which
    // shots reduced from a station that a later record moved are done again.
    int mark = 0;
    if (!isCode(line, u'A', u'P') && !c.state.transformationPass && !c.state.secondPassRunning) {
        c.state.secondPassWanted = 1;
        mark = 1;
    }
    // A point whose coordinates did not read keeps what the job has.
    if (result == 1)
        c.raw.StoreReplayedPoint(point, 0, mark, coordinateRole(line));
    return result;
}

int CPointReplayHooks::SideShot(RawReplayContext& c, const QString& line)
{
    QString name;
    const int named = CTDSRaw::GetRecordField(line, 2, QStringLiteral("FP"), name, 1);
    if (!reducesShots(c))
        return keepName(c, named, name);
    double ar = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    const bool read = CTDSRaw::GetFieldDouble(line, 3, u"AR", ar, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 4, u"ZE", ze, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 5, u"SD", sd, 1) == 1 && named == 1;
    QString description;
    CTDSRaw::GetRecordField(line, 6, QStringLiteral("--"), description, 1);
    if (!read)
        return 0;
    c.state.nextPointText = name;
    const double th = c.state.targetHeight == NOVALUE ? 0.0 : c.state.targetHeight;
    const Shot shot(c.raw.ParseAngle(ar), c.raw.ParseAngle(ze), sd, th);
    Pnt point;
    if (!m_services.reduceShot || m_services.reduceShot(shot, point) != 1)
        return 1; // no set-up to reduce from: the point keeps its values
    point.SetIdTxt(name);
    point.SetDesc(description);
    if (c.hasStation)
        c.raw.StoreReplayedPoint(point, 1, 0, 1);
    return 1;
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
    QString stationName, name, description;
    double ar = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    const bool read = CTDSRaw::GetRecordField(line, 1, QStringLiteral("OP"), stationName, 1) == 1
                      && CTDSRaw::GetRecordField(line, 2, QStringLiteral("FP"), name, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 3, u"AR", ar, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 4, u"ZE", ze, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 5, u"SD", sd, 1) == 1;
    CTDSRaw::GetRecordField(line, 6, QStringLiteral("--"), description, 1);
    if (!read)
        return 0;
    if (c.readOnly)
        return 1;
    c.state.nextPointText = name;
    Pnt station;
    c.raw.FindReplayedPoint(stationName, station);
    const double th = c.state.targetHeight == NOVALUE ? 0.0 : c.state.targetHeight;
    const Shot shot(c.raw.ParseAngle(ar), c.raw.ParseAngle(ze), sd, th);
    Pnt point;
    if (m_services.reduceShot && m_services.reduceShot(shot, point) == 1 && c.hasStation) {
        point.SetIdTxt(name);
        point.SetDesc(description);
        c.raw.StoreReplayedPoint(point, 1, 0, 1);
    }
    if (!c.hasStation)
        return 1;
    // The leg as the live traverse leaves it: the set-up it was measured
    // from and the foresight as the job now has it.
    // pending: the traverse length, leg and traverse counts and the
    // traverse definition's list are not kept by the station state yet.
    Pnt foresight;
    c.raw.FindReplayedPoint(name, foresight);
    DuzStat& s = c.stat;
    s.TravInstHeight = c.state.instrumentHeight;
    s.TravBacksightAzimuth = c.orientation.BacksightAzimuth;
    s.TravBacksightShot = c.orientation.BacksightShot;
    const Pnt* backsight = c.orientation.GetBacksightPnt();
    s.TravBacksightPnt = backsight ? *backsight : Pnt();
    s.curStation = station;
    s.curForesight = foresight;
    s.curForesightShot = shot;
    s.closeStation.InitPnt();
    s.closeRef.InitPnt();
    return 1;
}

int CPointReplayHooks::AzimuthShot(RawReplayContext& c, const QString& line)
{
    QString stationName, name, description;
    const int named = CTDSRaw::GetRecordField(line, 2, QStringLiteral("FP"), name, 1);
    if (!reducesShots(c))
        return keepName(c, named, name);
    double az = NOVALUE, ze = NOVALUE, sd = NOVALUE;
    const bool read = CTDSRaw::GetRecordField(line, 1, QStringLiteral("OP"), stationName, 1) == 1 && named == 1
                      && CTDSRaw::GetFieldDouble(line, 3, u"AZ", az, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 4, u"ZE", ze, 1) == 1
                      && CTDSRaw::GetFieldDouble(line, 5, u"SD", sd, 1) == 1;
    CTDSRaw::GetRecordField(line, 6, QStringLiteral("--"), description, 1);
    if (!read)
        return 0;
    Pnt station;
    if (c.raw.FindReplayedPoint(stationName, station) != 1)
        return 1; // no station in the job: nothing to observe from
    // The map's drawing tools write the grid azimuth and distance between
    // two job points, so the point lies along the azimuth itself: no
    // orientation, instrument or target height, scale or refraction.
    const Shot shot(c.raw.ParseAngle(az), c.raw.ParseAngle(ze), sd, 0.0);
    Pnt point;
    if (shotcalc_pntFromShot(0.0, 0, station, 0.0, shot, point) != 1)
        return 1;
    point.SetIdTxt(name);
    point.SetDesc(description);
    c.state.nextPointText = name;
    if (c.hasStation)
        c.raw.StoreReplayedPoint(point, 1, 0, 0);
    return 1;
}
