// How a total-station shot and a GNSS position become the observation bar's
// page texts. Every text is made before the bar's lock is taken; the lock
// covers only the page writes.
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/ProfAlignQV.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Data.h"
#include "measure/bars/ObservationToolbar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// A COLORREF holds red in its low byte, so 255 is full red.
constexpr COLORREF kRed = 255;
constexpr std::uint32_t kMakeTolvane = 0x100000;

// Null when the units service is not set or has nothing to give; Angle, Length and CoordinateTexts
// then produce no text rather than unformatted numbers.
const CSurveyUtility* ObsUnits()
{
    const ObservationServices& s = observationServices();
    return s.units ? s.units() : nullptr;
}

QString Angle(const CSurveyUtility* u, double degrees)
{
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString();
}

// The value counts as being in the job's length unit unless the caller says otherwise; the GNSS
// page passes UL_Metre for heights, deviations and speed.
QString Length(const CSurveyUtility* u, double value, int fromUnit = UL_Job)
{
    return u ? u->FormatLength(value, 0, fromUnit, UL_Job, -1) : QString();
}

// The formatter's empty values stay empty: a marker goes only before text.
QString Marked(const QString& marker, const QString& text)
{
    return text.isEmpty() ? text : marker + text;
}

// The coordinate texts in the user's order. Formatted from the point itself
// rather than through the formatter's working point, which producers on
// several threads would overwrite under each other.
void CoordinateTexts(const CSurveyUtility* u, double north, double east, double elev, const QString& marker,
                     QString out[3])
{
    if (!u)
        return;
    const double axes[3] = {north, east, elev};
    for (int n = 0; n < 3; ++n) {
        // AxisAt(n) is used as an index into axes, so it picks what row n shows. With easting
        // first, AxisAt(0) is 1 and row 0 gets the easting; a negative answer leaves the row as
        // the caller preset it.
        const int axis = u->AxisAt(n);
        if (axis >= 0)
            out[n] = Marked(marker, u->FormatLength(axes[axis], 0, UL_Job, UL_Job, -1));
    }
}

} // namespace

// Fills station, offset and cut/fill, each only when it can be worked out. A text that is not
// reached keeps what the caller put there: empty for a shot, the fallback texts for a GNSS
// position.
void CObservationToolbar::AlignmentTexts(const Pnt& point, const QString& marker, QString texts[3]) const
{
    const ObservationServices& s = observationServices();
    // Staking along a reference line answers for it; else the work-area
    // alignment.
    if (s.stakeReference && s.stakeReference(point, &texts[0], &texts[1], &texts[2]) == 1) {
        for (int i = 0; i < 3; ++i)
            texts[i] = Marked(marker, texts[i]);
        return;
    }
    const AlignmentQV* alignment = s.workAreaAlignment ? s.workAreaAlignment() : nullptr;
    const CSurveyUtility* u = ObsUnits();
    if (!alignment || !u)
        return;
    double station = 0, offset = 0;
    // A point that does not project onto the alignment has no station, so
    // no cut/fill either: a design elevation at some other station would
    // be a wrong answer.
    if (!alignment->GetStationOffset(&station, &offset, &point, 1))
        return;
    // The display conversion serves the text only. The profile look-up further down needs the
    // unconverted station, so keep the two apart.
    texts[0] = Marked(marker, u->FormatLength(alignment->InternalToDisplayStation(station, 0, nullptr), 1,
                                              UL_Job, UL_Job, -1));
    texts[1] = Marked(marker, Length(u, offset));
    // The cast gives null both for no current profile and for one of another type. Station and
    // offset then stand without a cut/fill, as they do for a point with no elevation.
    const auto* profile = dynamic_cast<const ProfAlignQV*>(alignment->GetCurrentProfile());
    if (point.GetZ() == NOVALUE || !profile)
        return;
    double design = NOVALUE;
    // Positive when the design lies above the point: a design of 101.50 over a point at 100.00
    // gives 1.50, and a point at 102.00 gives -0.50.
    if (profile->GetElevationAtDistance(&design, alignment->StationToDistance(station)) && design != NOVALUE)
        texts[2] = Marked(marker, Length(u, design - point.GetZ()));
}

// The angles come from displayShot, the distances and coordinates from measureShot. A message, or
// else a failed level check, replaces the horizontal angle and the first coordinate, so it stands
// in red in the first row of each of the three shot pages, and no distance is worked out.
void CObservationToolbar::ShowObservation(const Shot& displayShot, const Shot& measureShot,
                                          const QString* message, const QString& marker)
{
    const ObservationServices& s = observationServices();
    // SetupPages(1) drops the stake pages and leaves the staking kind, so it is skipped while
    // SetActive has staking switched on.
    if (!m_staking.load())
        SetupPages(1);
    const CSurveyUtility* u = ObsUnits();
    QString hz = Marked(marker, Angle(u, displayShot.GetHA()));
    QString v = Marked(marker, Angle(u, displayShot.GetZA()));
    QString sd, hd, vd, coord[3], align[3];
    const COLORREF markerColour = marker.isEmpty() ? 0 : kRed;
    COLORREF colour[3] = {markerColour, markerColour, markerColour};

    QString levelMessage;
    if (message) {
        hz = *message;
        v.clear();
        coord[0] = *message;
        colour[0] = kRed;
    } else if (s.levelCheckFails && s.levelCheckFails(&levelMessage)) {
        hz = levelMessage;
        v.clear();
        coord[0] = levelMessage;
        colour[0] = kRed;
    } else if (measureShot.GetSD() != NOVALUE && measureShot.GetZA() != NOVALUE) {
        const double slope = measureShot.GetSD();
        sd = Marked(marker, Length(u, slope));
        const double z = u ? u->ConvertAngle(measureShot.GetZA(), UA_DecDeg, UA_Radian)
                           : measureShot.GetZA() * M_PI / 180.0;
        // The angle is measured from the zenith, hence sine for the horizontal part and cosine for
        // the vertical. A slope of 100 at 60 degrees gives 86.603 and 50.000; at 90 degrees the
        // vertical part is 0, and beyond that it is negative.
        hd = Marked(marker, Length(u, slope * std::sin(z)));
        vd = Marked(marker, Length(u, slope * std::cos(z)));
        // Coordinates need an oriented station; without one the distances still show and the
        // coordinate and alignment rows stay empty.
        if (s.isStationOriented && s.isStationOriented() == 1 && s.computePoint) {
            // The target height is set on a copy, because the caller's shot is const. The service
            // gives metres while the shot's lengths are in the job unit.
            Shot shot = measureShot;
            const double height = s.targetHeightMetres ? s.targetHeightMetres() : 0.0;
            shot.SetTH(u ? u->ConvertDistance(height, UL_Metre, UL_Job) : height);
            Pnt point;
            if (s.computePoint(shot, &point) == 1) {
                // Y is the northing and X the easting, so they are passed in the reverse of the
                // point's own order.
                CoordinateTexts(u, point.GetY(), point.GetX(), point.GetZ(), marker, coord);
                AlignmentTexts(point, marker, align);
            }
        }
    } else if (measureShot.GetSD() != NOVALUE) {
        // Without a zenith angle the slope cannot be split, so only the slope distance is shown.
        sd = Marked(marker, Length(u, measureShot.GetSD()));
    }

    {
        std::lock_guard lock(m_lock);
        // SetValues does nothing for a page that is not in the store, so no check of the page set
        // is needed here.
        m_pages.SetValues(1, 1, hz, v, sd, colour[0], colour[1], colour[2]);
        m_pages.SetValues(1, 2, hz, hd, vd, colour[0], colour[1], colour[2]);
        m_pages.SetValues(1, 3, coord[0], coord[1], coord[2], colour[0], colour[1], colour[2]);
        m_pages.SetValues(2, 11, align[0], align[1], align[2], colour[0], colour[1], colour[2]);
    }
    // Posted once the lock is released, so the window's thread need not wait for it when it
    // answers with ShowPage.
    Post();
}

// The position pages are rewritten only when positionChanged is 1; the tilt part also runs for a
// tilt change alone, and needs a driver with a tilt sensor.
void CObservationToolbar::ShowGnssPosition(const G2Data& data, int positionChanged, int tiltChanged)
{
    const ObservationServices& s = observationServices();
    if (positionChanged == 1) {
        if (!m_staking.load())
            SetupPages(3);
        const CSurveyUtility* u = ObsUnits();
        const QString none1 = CLoadStr(24202), none2 = CLoadStr(24203);
        QString page[5][3]; // (1, 1), (1, 2), (1, 3), (1, 4), (2, 11)
        // Every page starts with the fallback texts in its first two rows, so a position without a
        // solution, or a row that gets no value below, does not keep an older reading.
        for (auto& p : page) {
            p[0] = none1;
            p[1] = none2;
        }
        const G2DataPosition& pos = data.m_Position;
        if (pos.m_SolutionType != G2SolNone && u) {
            page[0][0] = u->FormatAngle(pos.m_Geod.m_Lat, 0, UA_DecDeg, UA_DmsPrefix1, -1);
            page[0][1] = u->FormatAngle(pos.m_Geod.m_Lon, 0, UA_DecDeg, UA_DmsPrefix2, -1);
            page[0][2] = Length(u, pos.m_Geod.m_Height, UL_Metre);
            if (pos.m_Cart.m_ConvertResult == 4) {
                // Indices 1 and 4 are the coordinate page and the alignment page. Both depend on
                // converted coordinates, while latitude, longitude, height and the other pages are
                // still filled.
                for (int p : {1, 4}) {
                    page[p][0] = none1;
                    page[p][1] = CLoadStr(24205);
                    page[p][2] = CLoadStr(24206);
                }
            } else {
                const G2DataPosCart& c = pos.m_Cart;
                CoordinateTexts(u, c.m_North, c.m_East, c.m_Elev, QString(), page[1]);
                // The point's constructor takes easting before northing, the reverse of
                // CoordinateTexts.
                AlignmentTexts(Pnt(QString(), c.m_East, c.m_North, c.m_Elev), QString(), page[4]);
            }
            page[2][0] = Length(u, CGPSPosition::Length2D(pos.m_Geod.m_SdLat, pos.m_Geod.m_SdLon), UL_Metre);
            page[2][1] = Length(u, pos.m_Geod.m_SdHeight, UL_Metre);
            page[2][2] = QString::asprintf("%.2f", data.m_Satellites.m_Pdop);
            page[3][0] = Length(u, pos.m_Speed, UL_Metre) + QStringLiteral("/s");
            page[3][1] = u->FormatAngle(pos.m_Heading, 1, UA_DecDeg, UA_DecDeg, 0);
            // A stamp that is no calendar time shows no time at all rather
            // than "-1" in each part.
            const G2DateTime t = pos.GetTime();
            if (t.IsValid() && t.GetHour() >= 0)
                page[3][2] = QString::asprintf("%02d:%02d:%02d ", t.GetHour(), t.GetMinute(), t.GetSecond())
                             + pos.GetTimeBaseText(1) + QLatin1Char('\n');
            else
                page[3][2].clear();
        }
        // This lock ends with the enclosing if block, so the driver and settings calls below run
        // without it.
        std::lock_guard lock(m_lock);
        m_pages.SetValues(1, 1, page[0][0], page[0][1], page[0][2], 0, 0, 0);
        m_pages.SetValues(1, 2, page[1][0], page[1][1], page[1][2], 0, 0, 0);
        m_pages.SetValues(1, 3, page[2][0], page[2][1], page[2][2], 0, 0, 0);
        m_pages.SetValues(1, 4, page[3][0], page[3][1], page[3][2], 0, 0, 0);
        m_pages.SetValues(2, 12, QString(), QString(), QString(), 0, 0, 0);
        m_pages.SetValues(2, 11, page[4][0], page[4][1], page[4][2], 0, 0, 0);
    }
    G2Base* driver = s.gnssDriver ? s.gnssDriver() : nullptr;
    if (driver && driver->HasTiltSensor() == 1 && (positionChanged == 1 || tiltChanged == 1)) {
        const structElectronicBubbleG2 bubble = s.bubbleSettings ? s.bubbleSettings() : structElectronicBubbleG2();
        {
            std::lock_guard lock(m_lock);
            // Page 2, 12 carries no texts: ShowPage puts the level control in place of the rows.
            // Its enabled flag decides whether NextPage stops there.
            m_pages.SetEnabled(2, 12, bubble.Enable);
        }
        const std::uint32_t model = s.receiverModel ? s.receiverModel() : 0;
        const int layout = CGPSConfig::GetMakeOfModel(model) == kMakeTolvane ? 0 : -1;
        // The settings go to the level before the data they apply to.
        m_level.SetTiltSettings(driver->HasTiltCompensation(), bubble.TiltReject, bubble.TiltRejectValue, layout);
        m_level.SetTiltData(data);
    }
    Post();
}
