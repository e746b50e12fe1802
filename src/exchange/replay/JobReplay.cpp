#include "exchange/replay/JobReplay.h"

#include "exchange/replay/ReplayFields.h"
#include "job/TDSRaw.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// The codes of the mode record as the raw writer writes them.
int directionOf(int ad)
{
    return ad == 1 ? DIR_ReversedAzimuth : ad == 2 ? DIR_Bearing : DIR_Azimuth;
}

int lengthUnitOf(int un)
{
    return un == 0 ? UL_IntlFoot : un == 2 ? UL_UsFoot : UL_Metre;
}

int angleUnitOf(int au)
{
    return au == 1 ? UA_Gon : au == 2 ? UA_Radian : UA_Dms;
}

// The target height the records before a shot left; none counts as 0.
double targetHeight(const RawReplayContext& c)
{
    return c.state.targetHeight == NOVALUE ? 0.0 : c.state.targetHeight;
}

void touched(RawReplayContext& c, bool read, const QString& name)
{
    if (read && c.state.lookupSecond && !c.readOnly)
        c.raw.AppendCollectedName(name);
}

} // namespace

bool CJobReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    const auto is = [&](char16_t a, char16_t b) { return first == a && second == b; };
    const bool mine = is(u'J', u'B') || is(u'M', u'O') || is(u'L', u'S') || is(u'B', u'K') || is(u'B', u'R');
    return mine || (m_next && m_next->HearsCode(first, second));
}

int CJobReplayHooks::next(RawHandler handler, RawReplayContext& context, const QString& line)
{
    return m_next ? m_next->Handle(handler, context, line) : 1;
}

int CJobReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::JobDate: return JobDate(context, line);
    case RawHandler::Units: return Units(context, line);
    case RawHandler::Heights: {
        const int result = Heights(context, line);
        return next(handler, context, line) && result ? 1 : 0;
    }
    case RawHandler::Orientation: return Orientation(context, line);
    case RawHandler::BacksightReading: return BacksightReading(context, line);
    default: return next(handler, context, line);
    }
}

int CJobReplayHooks::JobDate(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    const QString date = f.text(2, u"DT");
    const QString time = f.text(3, u"TM");
    // Only the first job record counts; the caller asks only while the
    // date is empty.
    if (f.complete()) {
        c.state.jobDate = date;
        c.state.jobTime = time;
    }
    return f.result();
}

int CJobReplayHooks::Units(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    int ad = 0, un = 0, ec = 0, au = 0;
    double sf = 1.0;
    // A value that does not read as a number keeps the job's setting: a
    // damaged record must not switch a job to feet or to degrees.
    const bool hasAd = f.integer(1, u"AD", ad);
    const bool hasUn = f.integer(2, u"UN", un);
    const bool hasSf = f.number(3, u"SF", sf);
    const bool hasEc = f.integer(4, u"EC", ec);
    const bool hasAu = f.integer(6, u"AU", au);
    CSurveyUtility* u = c.raw.Utility();
    if (!f.complete() || !c.hasStation || c.readOnly || !u)
        return f.result();
    if (hasAd)
        u->SetDirection(directionOf(ad));
    // The record knows only the families: a job shown in feet and inches
    // keeps that display when the record says feet.
    if (hasUn && CSurveyUtilityBase::GetUnitLenBase(u->GetUnitLen(0)) != lengthUnitOf(un))
        u->SetUnitLen(lengthUnitOf(un));
    if (hasAu && CSurveyUtilityBase::GetUnitAngBase(u->GetUnitAng(0)) != angleUnitOf(au))
        u->SetUnitAng(angleUnitOf(au));
    if (hasSf)
        u->SetScale(sf);
    if (hasEc)
        u->SetRefractionCurvature(ec);
    return f.result();
}

int CJobReplayHooks::Heights(RawReplayContext& c, const QString& line)
{
    // The interpreter has taken the heights into the pass (a value that did
    // not read kept the one before); the driver follows in a live replay.
    ReplayFields f(line);
    double hi = NOVALUE, hr = NOVALUE;
    f.number(1, u"HI", hi);
    f.number(2, u"HR", hr);
    CSurveyUtility* u = c.raw.Utility();
    if (f.complete() && c.hasStation && !c.readOnly && u && m_services.setDriverHeight
        && c.state.instrumentHeight != NOVALUE)
        m_services.setDriverHeight(u->ConvertDistance(c.state.instrumentHeight, UL_Job, UL_Metre));
    return f.result();
}

int CJobReplayHooks::Orientation(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    bool stationRead = false, backsightRead = false;
    const QString station = f.text(1, u"OP", &stationRead).trimmed();
    const QString backsight = f.text(2, u"BP", &backsightRead).trimmed();
    double azimuth = NOVALUE, circle = NOVALUE;
    const bool hasAzimuth = f.number(3, u"BS", azimuth);
    const bool hasCircle = f.number(4, u"BC", circle);
    if (!f.complete())
        return 0;
    // The context's orientation is the live one only in a live replay.
    COrientate& o = c.orientation;
    o.Clear();
    o.SetStationPoint(station);
    o.SetBacksightPoint(backsight);
    // An angle that does not read gives no orientation rather than 0: the
    // shots after it are then not reduced from a wrong one.
    if (hasAzimuth) {
        o.BacksightAzimuth = c.raw.ParseAngle(azimuth);
        o.StationSet = o.StationPoint ? 1 : 0;
    }
    if (hasCircle) {
        o.BacksightShot = Shot(c.raw.ParseAngle(circle), 90.0, Shot().GetSD(), targetHeight(c));
        o.BacksightObserved = 1;
    }
    o.InstrumentHeight = c.state.instrumentHeight;
    o.HeightSet = 1;
    touched(c, stationRead, station);
    touched(c, backsightRead, backsight);
    return f.result();
}

int CJobReplayHooks::BacksightReading(RawReplayContext& c, const QString& line)
{
    ReplayFields f(line);
    const QString station = f.text(1, u"OP").trimmed();
    const QString backsight = f.text(2, u"BP").trimmed();
    double reading = NOVALUE, zenith = NOVALUE, slope = NOVALUE;
    const bool hasReading = f.number(3, u"AR", reading);
    const bool hasZenith = f.number(4, u"ZE", zenith);
    f.number(5, u"SD", slope);
    if (!f.complete())
        return 0;
    COrientate& o = c.orientation;
    o.SetStationPoint(station);
    o.SetBacksightPoint(backsight);
    if (hasReading && hasZenith) {
        o.BacksightShot = Shot(c.raw.ParseAngle(reading), c.raw.ParseAngle(zenith), slope, targetHeight(c));
        o.BacksightObserved = 1;
    }
    return f.result();
}
