// A road day with the robotic total station on a hand-held controller: the
// road (alignment of a line and a curve, profile, template, ground surface)
// in the project's LandXML design file, the control points keyed in, the
// robot entered on the instrument pages and set up, then stations and
// offsets staked from the road settings and stored. Where the program put
// them is compared with the road computed by a python script of our own
// from the LandXML file itself.

#include "scenarios/RobotScenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace scenario;

namespace {

// The office's control: the point the robot stands on and its backsight,
// keyed in before the instrument is connected.
struct Control
{
    const char* id;
    TruePoint truth;
};
const TruePoint kStation{1000.000, 2000.000, 100.000};
const Control kControl[] = {
    {"STN", kStation},
    {"BS", {1000.000, 2100.000, 100.800}},
};

constexpr double kInstrumentHeight = 1.600;

// Alignment CL from station 1000: 67.082 m of line north-east from
// (E 1020, N 1950), then 40 m of curve to the right (radius 80). The profile
// climbs 2 % from 101.000; the template has a 3.5 m lane at -2 % and a 1.5 m
// shoulder at -4 % on either side, 2:1 cut and 3:1 fill slopes beyond it. The
// ground is a plane falling to the west. Coordinates are northing first, as
// LandXML has them.
constexpr const char* kRoadXml = R"xml(<?xml version="1.0"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
<Units><Metric areaUnit="squareMeter" linearUnit="meter" volumeUnit="cubicMeter" temperatureUnit="celsius" pressureUnit="milliBars" angularUnit="decimal degrees" directionUnit="decimal degrees"/></Units>
<Alignments name="Design">
<Alignment name="CL" length="107.08203932" staStart="1000">
<CoordGeom>
<Line><Start>1950 1020</Start><End>2010 1050</End></Line>
<Curve rot="cw" radius="80" length="40"><Start>2010 1050</Start><Center>1974.22291236 1121.55417528</Center><End>2039.92515961 1075.91192834</End></Curve>
</CoordGeom>
<Profile name="CL"><ProfAlign name="FG"><PVI>1000 101</PVI><PVI>1107.08203932 103.14164079</PVI></ProfAlign></Profile>
</Alignment>
</Alignments>
<GradeModel name="Roads"><GradeSurface alignmentRef="CL" surfaceRef="Ground" name="Typical">
<Zones side="left">
<Zone priority="1" category="travel lane" staStart="1000" staEnd="1107.08203932" startWidth="3.5" startVertValue="-2" startVertType="slope" endWidth="3.5" endVertValue="-2" endVertType="slope" name="lane"></Zone>
<Zone priority="2" category="shoulder" staStart="1000" staEnd="1107.08203932" startWidth="1.5" startVertValue="-4" startVertType="slope" endWidth="1.5" endVertValue="-4" endVertType="slope" name="shoulder"><ZoneCutFill cutSlope="2" fillSlope="3"></ZoneCutFill></Zone>
</Zones>
<Zones side="right">
<Zone priority="1" category="travel lane" staStart="1000" staEnd="1107.08203932" startWidth="3.5" startVertValue="-2" startVertType="slope" endWidth="3.5" endVertValue="-2" endVertType="slope" name="lane"></Zone>
<Zone priority="2" category="shoulder" staStart="1000" staEnd="1107.08203932" startWidth="1.5" startVertValue="-4" startVertType="slope" endWidth="1.5" endVertValue="-4" endVertType="slope" name="shoulder"><ZoneCutFill cutSlope="2" fillSlope="3"></ZoneCutFill></Zone>
</Zones>
</GradeSurface></GradeModel>
<Surfaces><Surface name="Ground"><Definition surfType="TIN"><Pnts>
<P id="1">1900 960 98.8</P><P id="2">1900 1160 102.8</P><P id="3">2100 1160 102.8</P><P id="4">2100 960 98.8</P>
</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces>
</LandXML>
)xml";

// The road as our own script reads it from the LandXML file: the plan
// point at each station and signed offset (right positive) along the
// alignment's lines and circular curves, and its design elevation from the
// profile's grades and the template's zones on that side.
constexpr const char* kRoadScript = R"py(
import json, math, sys
import xml.etree.ElementTree as ET

def name(e):
    return e.tag.split('}')[-1]

def child(e, tag):
    return next(c for c in e if name(c) == tag)

def en(e):
    north, east = map(float, e.text.split()[:2])
    return east, north

root = ET.parse(sys.argv[1]).getroot()
alignment = next(e for e in root.iter() if name(e) == 'Alignment')
start = float(alignment.get('staStart'))
elements = []
for geom in (g for g in alignment if name(g) == 'CoordGeom'):
    for e in geom:
        if name(e) == 'Line':
            elements.append(('line', en(child(e, 'Start')), en(child(e, 'End'))))
        elif name(e) == 'Curve':
            elements.append(('curve', en(child(e, 'Start')), en(child(e, 'Center')), en(child(e, 'End')),
                             e.get('rot')))
        else:
            sys.exit('no element ' + name(e))

def plan(station, offset):
    d = station - start
    for e in elements:
        if e[0] == 'line':
            (e0, n0), (e1, n1) = e[1], e[2]
            length = math.hypot(e1 - e0, n1 - n0)
            if d <= length:
                ue, un = (e1 - e0) / length, (n1 - n0) / length
                return e0 + ue * d + un * offset, n0 + un * d - ue * offset
        else:
            (es, ns), (ec, nc), (ee, ne), rot = e[1], e[2], e[3], e[4]
            radius = math.hypot(es - ec, ns - nc)
            turn = -1.0 if rot == 'cw' else 1.0
            a0 = math.atan2(ns - nc, es - ec)
            sweep = (turn * (math.atan2(ne - nc, ee - ec) - a0)) % (2 * math.pi)
            length = radius * sweep
            if d <= length:
                a = a0 + turn * d / radius
                r = radius + turn * offset
                return ec + r * math.cos(a), nc + r * math.sin(a)
        d -= length
    sys.exit('station %s beyond the alignment' % station)

pvis = [tuple(map(float, p.text.split())) for p in root.iter() if name(p) == 'PVI']

def profile(station):
    for (s0, z0), (s1, z1) in zip(pvis, pvis[1:]):
        if s0 <= station <= s1:
            return z0 + (z1 - z0) * (station - s0) / (s1 - s0)
    sys.exit('station %s off the profile' % station)

def template(station, offset):
    side = 'right' if offset > 0 else 'left'
    zones = next(z for z in root.iter() if name(z) == 'Zones' and z.get('side') == side)
    z, left = profile(station), abs(offset)
    for zone in sorted(zones, key=lambda z: int(z.get('priority'))):
        width = min(left, float(zone.get('startWidth')))
        z += width * float(zone.get('startVertValue')) / 100.0
        left -= width
    return z

points = {p.get('id'): tuple(map(float, p.text.split())) for p in root.iter() if name(p) == 'P'}

def ground(east, north):
    for face in (f for f in root.iter() if name(f) == 'F'):
        (n0, e0, z0), (n1, e1, z1), (n2, e2, z2) = (points[i] for i in face.text.split())
        det = (e1 - e0) * (n2 - n0) - (e2 - e0) * (n1 - n0)
        b1 = ((east - e0) * (n2 - n0) - (e2 - e0) * (north - n0)) / det
        b2 = ((e1 - e0) * (north - n0) - (east - e0) * (n1 - n0)) / det
        if b1 >= 0 and b2 >= 0 and b1 + b2 <= 1:
            return z0 + b1 * (z1 - z0) + b2 * (z2 - z0)
    sys.exit('(%s, %s) is off the ground' % (east, north))

# The catch point of the slope from the hinge at station and offset: out
# across the road, down at the fill slope or up at the cut slope of the
# template's outer zone, to where it meets the ground.
def catch(station, offset):
    he, hn = plan(station, offset)
    hz = template(station, offset)
    ce, cn = plan(station, 0.0)
    ue, un = (he - ce) / abs(offset), (hn - cn) / abs(offset)
    side = 'right' if offset > 0 else 'left'
    zones = next(z for z in root.iter() if name(z) == 'Zones' and z.get('side') == side)
    slopes = [c for z in zones for c in z if name(c) == 'ZoneCutFill'][-1]
    cut = ground(he, hn) > hz
    grade = 1.0 / float(slopes.get('cutSlope')) if cut else -1.0 / float(slopes.get('fillSlope'))
    low, high = 0.0, 100.0
    for _ in range(200):
        x = (low + high) / 2
        above = hz + grade * x - ground(he + ue * x, hn + un * x)
        if (above > 0) == cut:
            high = x
        else:
            low = x
    return {'east': he + ue * x, 'north': hn + un * x, 'elev': hz + grade * x, 'out': x, 'rise': grade * x}

out = []
for arg in sys.argv[2:]:
    kind, station, offset = arg.split(':')
    station, offset = float(station), float(offset)
    if kind == 'catch':
        out.append(catch(station, offset))
    else:
        east, north = plan(station, offset)
        out.append({'east': east, 'north': north, 'elev': template(station, offset)})
json.dump(out, sys.stdout)
)py";

// A station and signed offset staked, and the name its point is stored
// under (the store screen's offer is typed over); set on the staking dialog
// with its step buttons, or typed over its fields.
struct Stake
{
    double station, offset;
    const char* id;
    bool typed = false;
};
// On the line at the lane's edge right of it, typed over the fresh dialog's
// start station and first break point, and left of it, stepped to; on the
// curve in the left lane (outside the curve), typed.
const Stake kStakes[] = {
    {1020.0, 3.5, "S1", true},
    {1060.0, -3.5, "S2"},
    {1090.0, -2.0, "S3", true},
};
// The break points of the template's section, left to right, and the
// staking dialog's station interval.
constexpr double kHinges[] = {-5.0, -3.5, 0.0, 3.5, 5.0};
constexpr double kInterval = 10.0;
// The staking dialog's step buttons, left and right of the station and of
// the offset.
constexpr int kPreviousX = 410, kNextX = 454;
// Where its station and offset fields are tapped.
constexpr int kFieldX = 200;
// The rodman holds the rod this much above the design: a cut to tell.
constexpr double kAboveDesign = 0.150;

class RoadStakeDay : public RobotScenario
{
protected:
    RoadStakeDay() : RobotScenario(kStation, kInstrumentHeight) {}

    void SetUp() override
    {
        RobotScenario::SetUp();
        // The rodman can hold the prism on the control points.
        for (const Control& c : kControl)
            robot.AddPoint(QString::fromLatin1(c.id), c.truth);
    }

    QString job(const QString& ext) const { return program->projectsFolder() + QStringLiteral("/Road/Road") + ext; }
    QStringList rawLines(const QStringList& codes) const { return rawLinesOf(job(QStringLiteral(".raw")), codes); }
    int storedPoints() const { return int(ogrRecords(job(QStringLiteral(".dbf"))).size()); }

    // The control points keyed into the coordinate database, from the map
    // back to the map.
    void keyInControlPoints()
    {
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Control& c : kControl)
            ASSERT_NO_FATAL_FAILURE(
                keyInPoint(db, QString::fromLatin1(c.id), QStringLiteral("CTRL"), c.truth.north, c.truth.east, c.truth.elev));
        shot(QStringLiteral("control-points"));
        ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
    }

    // Where the staking dialog stands: it opens on the start station and
    // the first break point, and keeps both between stakes.
    double m_station = 1000.0;
    int m_hinge = 0;

    QString roadFile() const { return program->projectsFolder() + QStringLiteral("/Road/road.xml"); }

    // What our script computes from the road file for each request
    // ("point:station:offset" or "catch:station:offset"); empty, with a
    // failure added, when it could not.
    QList<QJsonObject> road(const QStringList& requests) const
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral("-c"), QString::fromLatin1(kRoadScript), roadFile()} + requests);
        if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "the road script failed: " << p.readAllStandardError().toStdString();
            return {};
        }
        QList<QJsonObject> out;
        for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
            out.append(v.toObject());
        if (out.size() != requests.size())
            ADD_FAILURE() << "the road script gave " << out.size() << " answers for " << requests.size();
        return out;
    }
    static QString request(const char* kind, double station, double offset)
    {
        return QStringLiteral("%1:%2:%3").arg(QLatin1String(kind)).arg(station, 0, 'f', 3).arg(offset, 0, 'f', 3);
    }
    static TruePoint truePoint(const QJsonObject& o)
    {
        return {o.value(QLatin1String("east")).toDouble(), o.value(QLatin1String("north")).toDouble(),
                o.value(QLatin1String("elev")).toDouble()};
    }
    // The design points of the stakes as our script computes them.
    QList<TruePoint> designOf(const QList<Stake>& stakes) const
    {
        QStringList requests;
        for (const Stake& s : stakes)
            requests << request("point", s.station, s.offset);
        QList<TruePoint> out;
        for (const QJsonObject& o : road(requests))
            out.append(truePoint(o));
        return out;
    }

    // The day up to the road: a new project with the control points, the
    // road file named as its design file and the program started on it
    // again, the robot connected and set up on STN.
    void upToTheRoad()
    {
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Road")));
        ASSERT_NO_FATAL_FAILURE(keyInControlPoints());
        ASSERT_EQ(storedPoints(), 2);
        ASSERT_EQ(exitThroughMenu(), 0);
        ASSERT_NO_FATAL_FAILURE(reopenWithDesignFile(QStringLiteral("Road"), QStringLiteral("road.xml"), kRoadXml));
        shot(QStringLiteral("reopened-with-road"));
        ASSERT_NO_FATAL_FAILURE(connectInstrument());
        ASSERT_NO_FATAL_FAILURE(
            setUpOnStation(QStringLiteral("STN"), QStringLiteral("BS"), kInstrumentHeight, job(QStringLiteral(".raw"))));
    }

    // From the map to the road's staking dialog: the road manager, the road
    // file's road, its road settings (the template chosen, as the road has
    // one) and their Stake.
    void openRoadStaking()
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 9, 10); // Alignments
        SCREEN(list, QStringLiteral("Road Manager"));
        desktop.click(list, sx(100), sy(58)); // the road file's road
        shot(QStringLiteral("road-manager"));
        desktop.click(list, list.width - list.width / 6, sy(39)); // Edit
        SCREEN(settings, QStringLiteral("Road Settings: CL"));
        shot(QStringLiteral("road-settings"));
        pressBottom(settings, 1, 3); // Stake
        SCREEN_WITH_KEYS(stake, QStringLiteral("Stake CL"));
        shot(QStringLiteral("road-staking"));
    }

    // Back on the map after staking, the main menu's Alignments opens the
    // road manager again, not the staked road's staking: there another road
    // is made (its name as proposed), whose road settings open, and their
    // Cancel returns to the road manager.
    void anotherRoadFromTheRoadManager()
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu);
        pressMenuRow(menu, 9, 10); // Alignments
        SCREEN(list, QStringLiteral("Road Manager"));
        shot(QStringLiteral("road-manager-after-staking"));
        desktop.click(list, list.width - list.width / 6, sy(72)); // New
        SCREEN(name, QStringLiteral("New Alignment in "));
        shot(QStringLiteral("new-alignment"));
        desktop.key(QStringLiteral("Return")); // the proposed name
        SCREEN(settings, QStringLiteral("Road Settings: Alignment 1"));
        shot(QStringLiteral("new-road-settings"));
        pressBottom(settings, 2, 3); // Cancel
        SCREEN(back, QStringLiteral("Road Manager"));
        shot(QStringLiteral("road-manager-two-roads"));
        EXPECT_FALSE(desktop.find(QStringLiteral("Stake CL"))) << desktop.describe().toStdString();
    }

    // The station and offset set on the staking dialog with its step
    // buttons: the station's by the interval, the offset's from one break
    // point of the template's section to the next.
    void stepToStationAndOffset(const Window& stake, const Stake& s)
    {
        const int stationSteps = int(std::lround((s.station - m_station) / kInterval));
        const qsizetype hinge = std::find(std::begin(kHinges), std::end(kHinges), s.offset) - std::begin(kHinges);
        ASSERT_LT(hinge, qsizetype(std::size(kHinges))) << s.offset << " is no break point";
        ASSERT_GE(m_hinge, 0) << "the offset was typed between break points";
        const int hingeSteps = int(hinge) - m_hinge;
        for (const auto& [steps, y] : {std::pair{stationSteps, sy(32)}, std::pair{hingeSteps, sy(55)}})
            for (int i = 0; i < std::abs(steps); ++i)
                // A pixel to the side every other tap: each is awaited.
                desktop.click(stake, (steps > 0 ? kNextX : kPreviousX) + i % 2, y);
        m_station = s.station;
        m_hinge = int(hinge);
        shot(QStringLiteral("road-staking-%1").arg(QLatin1String(s.id)));
    }

    // The station and offset typed over what the staking dialog's fields
    // hold, each ended with Enter, which moves on to the next field.
    void typeStationAndOffset(const Window& stake, const Stake& s)
    {
        desktop.fill(stake, kFieldX, sy(32), QString::number(s.station, 'f', 3));
        desktop.key(QStringLiteral("Return"));
        desktop.fill(stake, kFieldX, sy(55), QString::number(s.offset, 'f', 3));
        desktop.key(QStringLiteral("Return"));
        m_station = s.station;
        // An offset typed on a break point steps on from it.
        m_hinge = int(std::find(std::begin(kHinges), std::end(kHinges), s.offset) - std::begin(kHinges));
        if (m_hinge == int(std::size(kHinges)))
            m_hinge = -1;
        shot(QStringLiteral("road-staking-%1").arg(QLatin1String(s.id)));
    }

    // The staked point stored under its name from the stake report, back
    // on the staking dialog.
    void storeStaked(const Window& report, const Stake& s)
    {
        const int stored = storedPoints();
        shot(QStringLiteral("road-stake-report-%1").arg(QLatin1String(s.id)));
        pressBottom(report, 0, 2); // Store
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, sy(32), QString::fromLatin1(s.id));
        shot(QStringLiteral("road-stake-store-%1").arg(QLatin1String(s.id)));
        pressBottom(store, 0, 2); // Store
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
        ASSERT_TRUE(waitUntil([&] { return storedPoints() == stored + 1; }));
        SCREEN(again, QStringLiteral("Stake CL"));
        shot(QStringLiteral("road-staked-%1").arg(QLatin1String(s.id)));
    }

    // While the instrument measures, the buttons that stop or follow the
    // stake stay in sight: the window that tells of it lies over the map,
    // between the map's controls above, the stake bar below and the
    // instrument's column.
    void expectOverTheMapOnly(const Window& map, const Window& shown)
    {
        const QRect between(0, sy(83), map.width - sx(64), sy(170) - sy(83));
        const QRect covered(shown.x - map.x, shown.y - map.y, shown.width, shown.height);
        EXPECT_TRUE(between.contains(covered)) << "the measuring window at " << covered.x() << "," << covered.y()
                                               << " " << covered.width() << "x" << covered.height() << " covers a bar";
    }

    // One station and offset set on the staking dialog, staked with the
    // rodman on the design point (kAboveDesign over it), measured, and the
    // staked point stored under its name; back on the staking dialog.
    void stakeAndStore(const Stake& s, const TruePoint& design)
    {
        SCOPED_TRACE(s.id);
        SCREEN(stake, QStringLiteral("Stake CL"));
        if (s.typed)
            ASSERT_NO_FATAL_FAILURE(typeStationAndOffset(stake, s));
        else
            ASSERT_NO_FATAL_FAILURE(stepToStationAndOffset(stake, s));
        const QString stand = QStringLiteral("stand %1").arg(QLatin1String(s.id));
        robot.AddPoint(stand, {design.east, design.north, design.elev + kAboveDesign});
        pressBottom(stake, 0, 4); // Stake
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake CL"))) << desktop.describe().toStdString();
        SCREEN(map, kMainWindow);
        const Window measuring =
            measureStakeWatched(map, stand, QStringLiteral("road-measuring-%1").arg(QLatin1String(s.id)));
        ASSERT_TRUE(measuring);
        expectOverTheMapOnly(map, measuring);
        shot(QStringLiteral("road-stake-bar-%1").arg(QLatin1String(s.id)));
        const Window report = storeForReport(map, QStringLiteral("Station/Offset Stake Report"));
        ASSERT_TRUE(report);
        ASSERT_NO_FATAL_FAILURE(storeStaked(report, s));
    }

    // The cut sheet of the report kind on the given row of the dialog's
    // first column, written to file in the project folder and shown, then
    // back to the map; its rows as python's csv module reads them.
    QList<QStringList> writeCutSheet(int row, const QString& file)
    {
        const Window dialog = cutSheetReports();
        if (!dialog)
            return {};
        desktop.click(dialog, 160, sy(36 + 24 * row));
        shot(QStringLiteral("cut-sheet-kind"));
        pressBottom(dialog, 0, 3); // Create
        const Window chooser = screen(QStringLiteral("Save the Cut Sheet"));
        if (!chooser)
            return {};
        desktop.fill(chooser, 360, chooser.height - sy(46), file); // Name
        pressBottom(chooser, 0, 2); // Save
        const Window viewer = screen(file);
        if (!viewer)
            return {};
        shot(QStringLiteral("cut-sheet-shown"));
        pressBottom(viewer, 0, 1); // Back
        const Window again = screen(QStringLiteral("Cut Sheet Reports"));
        if (!again)
            return {};
        pressBottom(again, 2, 3); // Back
        if (!screen(QStringLiteral("Import / Export")))
            return {};
        desktop.key(QStringLiteral("Escape"));
        const Window menu = screen(QStringLiteral("Main Menu - "));
        if (!menu)
            return {};
        pressBottom(menu, 0, 2); // Map
        if (!screen(kMainWindow))
            return {};
        return csvRows(program->projectsFolder() + QStringLiteral("/Road/") + file);
    }

    // The job's points by name, as GDAL reads the table.
    QMap<QString, Record> storedById() const
    {
        QMap<QString, Record> out;
        for (const Record& r : ogrRecords(job(QStringLiteral(".dbf"))))
            out.insert(r.value(QStringLiteral("PNTID")), r);
        return out;
    }
    static double field(const Record& r, const char* name) { return r.value(QLatin1String(name)).toDouble(); }

    // The stored points of the stakes against the design our script
    // computed, to 1 mm in plan and with the rod's height over the design.
    void checkStoredPoints(const QList<Stake>& stakes, const QList<TruePoint>& design)
    {
        const QMap<QString, Record> byId = storedById();
        for (int i = 0; i < stakes.size(); ++i) {
            SCOPED_TRACE(stakes[i].id);
            ASSERT_TRUE(byId.contains(QString::fromLatin1(stakes[i].id)));
            const Record& r = byId[QString::fromLatin1(stakes[i].id)];
            EXPECT_NEAR(field(r, "EAST"), design[i].east, 0.001);
            EXPECT_NEAR(field(r, "NORTH"), design[i].north, 0.001);
            EXPECT_NEAR(field(r, "ELEV"), design[i].elev + kAboveDesign, 0.001);
        }
    }

    // The design points the program staked, as its raw file records them
    // (one design record a stake, in the order staked), against our script.
    void checkDesignRecords(const QList<TruePoint>& design)
    {
        const QStringList records = rawLines({QStringLiteral("DE")});
        ASSERT_EQ(records.size(), design.size()) << records.join(u'\n').toStdString();
        static const QRegularExpression coords(QStringLiteral(",N (-?[0-9.]+),E (-?[0-9.]+),EL(-?[0-9.]+)"));
        for (int i = 0; i < design.size(); ++i) {
            SCOPED_TRACE(records[i].toStdString());
            const QRegularExpressionMatch m = coords.match(records[i]);
            ASSERT_TRUE(m.hasMatch());
            EXPECT_NEAR(m.captured(1).toDouble(), design[i].north, 0.001);
            EXPECT_NEAR(m.captured(2).toDouble(), design[i].east, 0.001);
            EXPECT_NEAR(m.captured(3).toDouble(), design[i].elev, 0.001);
        }
    }
    // The points-and-alignment cut sheet: a header, then a row a stake in
    // the order staked, with its station, side and offset, the design point
    // our script computed and the stored point it became (its name, its
    // elevation, and its plan position as the design less the deltas).
    void checkCutSheet(const QList<QStringList>& rows, const QList<Stake>& stakes, const QList<TruePoint>& design)
    {
        ASSERT_EQ(rows.size(), 1 + stakes.size());
        ASSERT_GE(rows[0].size(), 12);
        EXPECT_EQ(rows[0][4], QStringLiteral("Staked Point"));
        const QMap<QString, Record> byId = storedById();
        for (int i = 0; i < stakes.size(); ++i) {
            const QStringList& row = rows[1 + i];
            SCOPED_TRACE(row.join(u',').toStdString());
            ASSERT_GE(row.size(), 12);
            const Stake& s = stakes[i];
            ASSERT_EQ(row[4], QString::fromLatin1(s.id));
            const Record r = byId.value(row[4]);
            EXPECT_NEAR(row[0].toDouble(), s.station, 0.001);
            EXPECT_EQ(row[1], s.offset > 0 ? QStringLiteral("Right") : QStringLiteral("Left"));
            EXPECT_NEAR(row[2].toDouble(), std::fabs(s.offset), 0.001);
            EXPECT_NEAR(row[5].toDouble(), design[i].north, 0.001);
            EXPECT_NEAR(row[6].toDouble(), design[i].east, 0.001);
            EXPECT_NEAR(row[7].toDouble(), design[i].elev, 0.001);
            EXPECT_NEAR(row[8].toDouble(), field(r, "ELEV"), 0.001);
            EXPECT_NEAR(row[9].toDouble(), row[7].toDouble() - field(r, "ELEV"), 0.001);
            EXPECT_NEAR(row[5].toDouble() - row[10].toDouble(), field(r, "NORTH"), 0.001);
            EXPECT_NEAR(row[6].toDouble() - row[11].toDouble(), field(r, "EAST"), 0.001);
        }
    }

    // A catch point: the hinge's station and offset typed, Slope, the
    // rodman on the catch point our script found on the ground, measured,
    // and the point stored under its name.
    void stakeCatchPoint(const Stake& s, const TruePoint& catchPoint)
    {
        SCREEN(stake, QStringLiteral("Stake CL"));
        ASSERT_NO_FATAL_FAILURE(stepToStationAndOffset(stake, s));
        robot.AddPoint(QStringLiteral("catch"), catchPoint);
        pressBottom(stake, 1, 4); // Slope
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake CL"))) << desktop.describe().toStdString();
        SCREEN(map, kMainWindow);
        const Window measuring = measureStakeWatched(map, QStringLiteral("catch"), QStringLiteral("road-slope-measuring"));
        ASSERT_TRUE(measuring);
        expectOverTheMapOnly(map, measuring);
        shot(QStringLiteral("road-slope-bar"));
        const Window report = storeForReport(map, QStringLiteral("Slope Stake Report"));
        ASSERT_TRUE(report);
        ASSERT_NO_FATAL_FAILURE(storeStaked(report, s));
    }
};

TEST_F(RoadStakeDay, StationsAndOffsetsStakedOnTheRoadStoredAndCut)
{
    ASSERT_NO_FATAL_FAILURE(upToTheRoad());
    const QList<Stake> stakes(std::begin(kStakes), std::end(kStakes));
    const QList<TruePoint> design = designOf(stakes);
    ASSERT_EQ(design.size(), stakes.size());
    ASSERT_NO_FATAL_FAILURE(openRoadStaking());
    for (int i = 0; i < stakes.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(stakeAndStore(stakes[i], design[i]));
    ASSERT_NO_FATAL_FAILURE(checkStoredPoints(stakes, design));
    ASSERT_NO_FATAL_FAILURE(checkDesignRecords(design));
    SCREEN(stake, QStringLiteral("Stake CL"));
    pressBottom(stake, 3, 4); // close
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake CL"))) << desktop.describe().toStdString();
    const QList<QStringList> sheet = writeCutSheet(2, QStringLiteral("road-cuts.csv")); // Points and Alignment
    ASSERT_NO_FATAL_FAILURE(checkCutSheet(sheet, stakes, design));
}

// The hinge at the outer edge of the right shoulder, 5 m out; the ground
// lies below it, so the slope falls at the template's 3:1 fill slope.
const Stake kHinge{1040.0, 5.0, "C1"};

TEST_F(RoadStakeDay, ACatchPointStakedAgainstTheGround)
{
    ASSERT_NO_FATAL_FAILURE(upToTheRoad());
    const QList<QJsonObject> found = road({request("catch", kHinge.station, kHinge.offset)});
    ASSERT_EQ(found.size(), 1);
    const TruePoint catchPoint = truePoint(found[0]);
    const double out = found[0].value(QLatin1String("out")).toDouble();
    const double rise = found[0].value(QLatin1String("rise")).toDouble();
    ASSERT_NO_FATAL_FAILURE(openRoadStaking());
    ASSERT_NO_FATAL_FAILURE(stakeCatchPoint(kHinge, catchPoint));

    const Record stored = storedById().value(QString::fromLatin1(kHinge.id));
    EXPECT_NEAR(field(stored, "EAST"), catchPoint.east, 0.001);
    EXPECT_NEAR(field(stored, "NORTH"), catchPoint.north, 0.001);
    EXPECT_NEAR(field(stored, "ELEV"), catchPoint.elev, 0.001);
    // The slope record: the hinge's station, right of the road, the catch
    // point's distance out from the hinge and its height over it, on fill.
    const QStringList slope = rawLines({QStringLiteral("SL")});
    ASSERT_EQ(slope.size(), 1);
    const QString& line = slope[0];
    auto number = [&](const char* tag) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(",%1(-?[0-9.]+)").arg(QLatin1String(tag))).match(line);
        return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
    };
    SCOPED_TRACE(line.toStdString());
    EXPECT_NEAR(number("ST"), kHinge.station, 0.001);
    EXPECT_EQ(number("OD"), 1.0);
    EXPECT_NEAR(number("HH"), out, 0.001);
    EXPECT_NEAR(number("VH"), rise, 0.001);
    EXPECT_NEAR(number("HC"), kHinge.offset + out, 0.001);
    EXPECT_EQ(number("CF"), 1.0);
    EXPECT_NEAR(number("DS"), 3.0, 1e-6);

    // The slope stakes' cut sheet: the same stake beside the stored point.
    SCREEN(stake, QStringLiteral("Stake CL"));
    pressBottom(stake, 3, 4); // close
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Stake CL"))) << desktop.describe().toStdString();
    const QList<QStringList> sheet = writeCutSheet(3, QStringLiteral("slope-cuts.csv")); // Slope Stakes
    ASSERT_EQ(sheet.size(), 2);
    const QStringList& row = sheet[1];
    SCOPED_TRACE(row.join(u',').toStdString());
    ASSERT_GE(row.size(), 14);
    EXPECT_NEAR(row[0].toDouble(), kHinge.station, 0.001);
    EXPECT_EQ(row[1], QStringLiteral("Right"));
    EXPECT_EQ(row[3], QStringLiteral("3.00:1"));
    EXPECT_EQ(row[5], QString::fromLatin1(kHinge.id));
    EXPECT_NEAR(row[6].toDouble(), field(stored, "ELEV"), 0.001);
    EXPECT_NEAR(row[9].toDouble(), out, 0.001);
    EXPECT_NEAR(row[10].toDouble(), rise, 0.001);
    EXPECT_NEAR(row[11].toDouble(), kHinge.offset + out, 0.001);
    EXPECT_EQ(row[13], QStringLiteral("3.00:1"));

    ASSERT_NO_FATAL_FAILURE(anotherRoadFromTheRoadManager());
}

} // namespace
