// Traverse definition and closure: the list as the replay's traverse shots
// build it, closures of hand-worked traverses with misclosures put in on
// purpose, the compass and elevation rules against an independent Bowditch
// computation in numpy, the angle rule, the closing records, the report
// and computed-point records, and the definition's nearest-point proposal.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "SetupFixture.h"
#include "exchange/replay/PointReplay.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "setup/ModeDialogs.h"
#include "setup/TravCloseDlg.h"
#include "setup/TravDefineDlg.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "tools/TraverseList.h"
#include "ui/dialogs/BottomButton.h"

using namespace setuptest;

namespace {

// One arc second in degrees, since the azimuths and angular errors here are held in degrees: 20 *
// kSecond is 0.005556 degrees.
constexpr double kSecond = 1.0 / 3600.0;

// A polar point: from (e, n) at the azimuth (degrees) and distance.
Pnt polar(const QString& id, double e, double n, double z, double az, double d)
{
    // The azimuth runs clockwise from north, so the sine goes to the easting and the cosine to the
    // northing. At azimuth 270 and 100 m the point lies 100 m west with its northing unchanged.
    // The constructor takes easting before northing, which is why tests read GetX() as east and
    // GetY() as north.
    return Pnt(id, e + d * std::sin(az * kRadPerDeg), n + d * std::cos(az * kRadPerDeg), z);
}

// One traverse shot as the replay meets it: the set-up it is measured
// from (station and backsight) and the point it observes.
struct Leg
{
    // An empty backsight means the set-up has none; replay() then leaves the orientation's
    // backsight unset.
    QString station, backsight, foresight;
};

// The known control of every case: the start A with its backsight due
// north, and the known last station CK and closing point DK. The observed
// stations B and C run east 100 m then south 100 m; C lands 0.03 m north
// and 0.04 m west of CK (a 0.05 m misclosure) and 0.025 m high; the final
// foresight D is shot 100 m from C at the closing azimuth (270) plus the
// angular error.
class Traverse : public SetupTest
{
protected:
    // The base fixture goes first because the services set below hand out its job points and
    // controller.
    void SetUp() override
    {
        SetupTest::SetUp();
        traverseHost().makeModeDialog = [](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
            if (kind == ModeDialogKind::TraverseDefine)
                return std::make_unique<TravDefineModeDialog>();
            // No other mode has a dialog in these tests, so a null pointer is the answer for it.
            return nullptr;
        };
        RawReplayServices& r = rawReplayServices();
        // Reset to defaults before two entries are filled in, so nothing set by an earlier test
        // remains. The lambdas capture this fixture, so TearDown has to put the defaults back
        // before the fixture goes away.
        r = RawReplayServices();
        r.jobPoints = [this] { return points.get(); };
        r.stationState = [this] { return ctrl->GetDuzStat(); };
    }
    void TearDown() override
    {
        // Some tests attach an interpreter that lives on their own stack. The pointer is dropped
        // before the rest of the teardown, so the raw file cannot call into an object that is
        // gone.
        raw.SetRecordInterpreter(nullptr);
        rawReplayServices() = RawReplayServices();
        SetupTest::TearDown();
    }

    // The controller's traverse list is the definition dialog itself, so the tests read the
    // records that the replay built through the dialog's class. EXPECT is used because a fatal
    // ASSERT can only return from a void function.
    CTravDefineDlg& definition()
    {
        auto* list = dynamic_cast<CTravDefineDlg*>(ctrl->GetTraverseList());
        EXPECT_NE(list, nullptr);
        return *list;
    }
    DuzStat& stat() { return *ctrl->GetDuzStat(); }

    void control(bool withBacksight)
    {
        // BS lies 100 m due north of A. Without it, A starts the traverse with no backsight and
        // the list has no type 0 record.
        if (withBacksight)
            store("BS", 1000.0, 1100.0, 50.0);
        store("A", 1000.0, 1000.0, 50.0);
        store("CK", 1100.0, 900.0, 51.0);
        store("DK", 1000.0, 900.0, 49.0);
    }
    // The observed traverse; alpha is the error of the closing direction.
    void observed(double alphaSeconds, double dZ = 0.01)
    {
        store("B", 1100.0, 1000.0, 52.0);
        store("C", 1099.96, 900.03, 51.025);
        // With no angular error D falls at E 999.96, N 900.03, which repeats C's misclosure
        // against DK exactly. An error of 20 seconds over 100 m moves D about 0.0097 m further
        // north. By default the elevation is 49.01, 0.01 m above DK.
        const Pnt d = polar("D", 1099.96, 900.03, 49.0 + dZ, 270.0 + alphaSeconds * kSecond, 100.0);
        store("D", d.GetX(), d.GetY(), d.GetZ());
    }

    // The set-ups and traverse shots as the replay of a raw file meets
    // them: each set-up restores the orientation, then the list hears of
    // the shot before the station state moves on to it.
    void replay(const std::vector<Leg>& legs)
    {
        CTraverseList* list = ctrl->GetTraverseList();
        ASSERT_NE(list, nullptr);
        // The list starts empty for each replay, so a test can call this several times and get the
        // same records.
        list->ResetForReplay();
        for (const Leg& leg : legs) {
            COrientate& o = ctrl->GetCurrentOrientation();
            // A fresh orientation per set-up keeps the backsight of the previous leg from carrying
            // over into one that has none.
            o = COrientate();
            o.SetStationPoint(leg.station);
            if (!leg.backsight.isEmpty())
                o.SetBacksightPoint(leg.backsight);
            o.StationSet = o.HeightSet = o.BacksightObserved = 1;
            CgPoint* station = points->FindPoint(leg.station);
            CgPoint* foresight = points->FindPoint(leg.foresight);
            // A failed ASSERT leaves this helper but not the test that called it, so the checks
            // after the call still run.
            ASSERT_TRUE(station && foresight);
            const Pnt from = station->getPnt(), to = foresight->getPnt();
            // The list judges the new station against the previous leg still held in the station
            // state. On the second leg that state reads A to B, so a shot from B continues the
            // traverse. If the state were updated first, it would read B to C and the shot would
            // look like another one from the same station.
            list->AddTraverseShot(from);
            DuzStat& s = stat();
            s.curStation = from;
            s.curForesight = to;
            s.curForesightShot = Shot(0.0, 90.0, dist(from, to, 1), 1.5);
        }
    }
    std::vector<Leg> legs(bool withBacksight)
    {
        // The final foresight D is never occupied, so the replay leaves A, B and C in the list. D
        // enters when the closure is evaluated.
        const QString bs = withBacksight ? QStringLiteral("BS") : QString();
        return {{"A", bs, "B"}, {"B", "A", "C"}, {"C", "B", "D"}};
    }
    // closeType 4 closes on CK towards DK, 5 on DK itself.
    void closeOn(int type)
    {
        // Call this after replay(), whose reset works on the same station state. The azimuth of
        // 270 is the direction from CK (E 1100) to DK (E 1000) at equal northing, so it agrees
        // with the two points.
        DuzStat& s = stat();
        s.closeStation = points->FindPoint("CK")->getPnt();
        s.closeRef = points->FindPoint("DK")->getPnt();
        s.closeAzimuth = 270.0;
        s.closeType = type;
    }
    // The record types in list order. In a closed list 0 is the start backsight, 1 the start, 2 a
    // station on the way and 3 the last station; a 4 or 5 follows, matching the closing type.
    std::vector<int> types()
    {
        std::vector<int> out;
        for (const auto& r : definition().GetList())
            out.push_back(r->type);
        return out;
    }
    // Expected texts pass through the program's own formatter, so the tests check values and not
    // the unit format. In ang() a dir of 1 is used for directions and 0 for angular misclosures,
    // which may be negative.
    QString len(double v) { return app.utility.FormatLength(v, 0, UL_Job, UL_Job, -1); }
    QString ang(double v, int dir) { return app.utility.FormatAngle(v, dir, UA_DecDeg, UA_Job, -1); }

    // The computed-point records: id -> (north, east, elevation).
    struct AP
    {
        QString id;
        double n, e, z;
        QString desc;
    };
    std::vector<AP> apRecords()
    {
        std::vector<AP> out;
        // The point id ends at the first comma, while the description takes the rest of the line,
        // commas included. "AP,PNB,N 999.9850,E 1100.0200,EL52.0000,--IP, set new" thus gives the
        // description "IP, set new". Lines that do not match, such as the report's, are passed
        // over.
        static const QRegularExpression re(
            QStringLiteral("^AP,PN([^,]*),N ([-0-9.]+),E ([-0-9.]+),EL([-0-9.]+),--(.*)$"));
        for (const QString& line : records()) {
            const auto m = re.match(line);
            if (m.hasMatch())
                out.push_back({m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble(),
                               m.captured(4).toDouble(), m.captured(5)});
        }
        return out;
    }
    // The raw file emptied, so that a test reads only what it wrote.
    bool freshRawFile()
    {
        // The file is closed before it is removed and then opened anew; the result is true only if
        // that open reports 1.
        raw.Close();
        QFile::remove(rawPath);
        return raw.Open(1) == 1;
    }
    void clearJob()
    {
        // Table-driven tests run their cases in one fixture, so each case has to remove its
        // points. Otherwise a BS from one case would still be in the job for the next. Ids that
        // the case did not store are skipped.
        for (const char* id : {"BS", "A", "B", "C", "D", "CK", "DK"})
            if (CgPoint* p = points->FindPoint(id))
                points->DeletePoint(p, 0);
    }
    // Answers one message box with 1 and keeps its text in messages. Each box uses up one queued
    // answer, so call this once for every adjustment that is to go ahead.
    void answerYes() { ModalScript::QueueAnswer([this](CDialog*, const QString& t) { messages << t; return 1; }); }
};

} // namespace

// Checks the list before any closing. C is the last record because D was only observed, never
// occupied.
TEST_F(Traverse, ReplayedShotsBuildTheListLengthAndLegs)
{
    struct Case
    {
        const char* name;
        bool backsight;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"start with a backsight", true, {0, 1, 2, 2}},
        {"start without one", false, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control(c.backsight);
        observed(0.0);
        replay(legs(c.backsight));
        EXPECT_EQ(types(), c.types);
        const QList<Pnt> pts = definition().Points();
        ASSERT_EQ(pts.size(), int(c.types.size()));
        EXPECT_EQ(pts.back().GetIdTxt(), "C");
        EXPECT_EQ(stat().travLegs, 2);
        // Only A-B and B-C count: 100 + 99.970008 = 199.970008 m. The sight from C to D is no leg
        // yet.
        EXPECT_NEAR(stat().travLength, 100.0 + std::hypot(0.04, 99.97), 1e-9);
        EXPECT_EQ(stat().travCount, 1);
        EXPECT_EQ(stat().travStart.GetIdTxt(), "A");
        EXPECT_EQ(stat().travStartBacksight.GetIdTxt(), c.backsight ? "BS" : "");
        // A second shot from the same station adds nothing; a shot from a
        // point that is neither station nor foresight starts anew.
        ctrl->GetTraverseList()->AddTraverseShot(stat().curStation);
        EXPECT_EQ(types(), c.types);
        // After the replay the station state reads C to D. A is neither of them, so the count of
        // traverses goes to 2 and the legs restart at 0.
        ctrl->GetTraverseList()->AddTraverseShot(points->FindPoint("A")->getPnt());
        EXPECT_EQ(stat().travCount, 2);
        EXPECT_EQ(stat().travLegs, 0);
        clearJob();
    }
}

// DK is neither the current station C nor the foresight D, so the shot has to begin a new
// traverse. With the orientation blank there is no set-up to begin it from, and the records of the
// old traverse go as well.
TEST_F(Traverse, NoOrientationAtTheStartLeavesTheListEmpty)
{
    control(true);
    observed(0.0);
    replay(legs(true));
    ctrl->GetCurrentOrientation() = COrientate();
    ctrl->GetTraverseList()->AddTraverseShot(points->FindPoint("DK")->getPnt());
    EXPECT_TRUE(definition().GetList().empty());
}

TEST_F(Traverse, ResetClearsTheClosingPointsOnlyTheFirstTime)
{
    control(true);
    observed(0.0);
    replay(legs(true));
    closeOn(4);
    // replay() has already reset the list once, so this is the second reset. The traverse count
    // and current station are cleared while CK and DK stay, which lets a closing definition
    // outlive a replay of the raw file.
    ctrl->GetTraverseList()->ResetForReplay();
    EXPECT_EQ(stat().travCount, 0);
    EXPECT_FALSE(stat().curStation.IsDefined());
    EXPECT_EQ(stat().closeStation.GetIdTxt(), "CK");
    EXPECT_EQ(stat().closeRef.GetIdTxt(), "DK");
}

TEST_F(Traverse, ClosureOfHandWorkedTraverses)
{
    // Legs A-B 100 m, B-C 99.970008 m, C-D 100 m. The misclosure is that
    // of C (type 4, against CK) or D (type 5, against DK): N +0.03, E -0.04.
    const double bc = std::hypot(0.04, 99.97);
    struct Case
    {
        const char* name;
        int closeType;
        bool backsight;
        double alphaSeconds;
        std::vector<int> types;
        int legs;
        double length;
        const char* precision;
        double vertical; // known minus observed
        const char* verticalPrecision;
        double angular; // shown, degrees
    };
    // The precision is length over misclosure: 199.970008 / 0.05 = 3999.4, shown as 1:3999, and
    // 299.970008 / 0.05 = 5999.4 for type 5. The vertical one is 199.97 / 0.025 = 7998.8, rounded
    // to 1:7999, and 299.97 / 0.01 = 29997. The rows with 0.7 and 0.8 seconds bracket the limit
    // under which an angular misclosure counts as zero.
    const Case cases[] = {
        {"on a station, 20\" off", 4, true, 20.0, {0, 1, 2, 3, 4}, 2, 100 + bc, "1:3999", -0.025, "1:7999", 20 * kSecond},
        {"0.7\" counts as none", 4, true, 0.7, {0, 1, 2, 3, 4}, 2, 100 + bc, "1:3999", -0.025, "1:7999", 0.0},
        {"0.8\" is kept", 4, true, 0.8, {0, 1, 2, 3, 4}, 2, 100 + bc, "1:3999", -0.025, "1:7999", 0.8 * kSecond},
        {"no start backsight", 4, false, -20.0, {1, 2, 3, 4}, 2, 100 + bc, "1:3999", -0.025, "1:7999", -20 * kSecond},
        {"on the closing point", 5, true, 0.0, {0, 1, 2, 3, 5}, 3, 200 + bc, "1:5999", -0.01, "1:29997", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control(c.backsight);
        observed(c.alphaSeconds);
        replay(legs(c.backsight));
        closeOn(c.closeType);
        CTravCloseDlg close;
        close.SetList(&definition().GetList());
        // The dialog works on the definition's own list, not on a copy: evaluating turns the last
        // station into type 3 and adds the closing record. It also updates the legs and length in
        // the station state, so types() and stat() are read after this call.
        close.Evaluate();
        ASSERT_EQ(close.LinearAvailable(), 1);
        ASSERT_EQ(close.AngleAvailable(), 1);
        EXPECT_EQ(types(), c.types);
        // Closing on DK itself makes C-D a third leg of 100 m. Closing on CK leaves the sight to D
        // out of both the count and the length.
        EXPECT_EQ(stat().travLegs, c.legs);
        EXPECT_NEAR(stat().travLength, c.length, 1e-9);
        EXPECT_EQ(close.Text(CTravCloseDlg::IdLength), len(c.length));
        EXPECT_EQ(close.Text(CTravCloseDlg::IdLegs), QString::number(c.legs));
        // For type 5 the misclosure of D carries C's and the turned last leg.
        const Pnt& known = *close.KnownPosition();
        const Pnt& obs = *close.ObservedPosition();
        EXPECT_EQ(known.GetIdTxt(), c.closeType == 4 ? "CK" : "DK");
        EXPECT_EQ(obs.GetIdTxt(), c.closeType == 4 ? "C" : "D");
        // The 0.05 m figures hold for C whatever the angular error, but for D only when the last
        // leg is not turned.
        if (c.alphaSeconds == 0.0 || c.closeType == 4) {
            EXPECT_EQ(close.Text(CTravCloseDlg::IdMisclosure),
                      QStringLiteral("%1 %2").arg(len(0.05), ang(360.0 - std::atan2(0.04, 0.03) / kRadPerDeg, 1)));
            EXPECT_EQ(close.Text(CTravCloseDlg::IdDeltas), CLoadStr(25863).arg(len(0.03), len(-0.04)));
            EXPECT_EQ(close.Text(CTravCloseDlg::IdPrecision), c.precision);
        }
        EXPECT_EQ(close.Text(CTravCloseDlg::IdVertical), len(c.vertical));
        EXPECT_EQ(close.Text(CTravCloseDlg::IdVerticalPrecision), c.verticalPrecision);
        EXPECT_NEAR(close.AngularMisclosure(), c.angular, 1e-9);
        // Below the limit the text must be exactly that of zero; above it, the text follows the
        // computed value.
        EXPECT_EQ(close.Text(CTravCloseDlg::IdAngular), ang(c.angular == 0.0 ? 0.0 : close.AngularMisclosure(), 0));
        // A second evaluation replaces the closing records.
        close.Evaluate();
        EXPECT_EQ(types(), c.types);
        EXPECT_NEAR(stat().travLength, c.length, 1e-9);
        clearJob();
    }
}

// Works through the partly defined closures. Linear and angular availability are separate results,
// and a closure can exist while there is still nothing to adjust.
TEST_F(Traverse, WhatCannotBeClosedIsNotAvailable)
{
    const QString none = CLoadStr(25860);
    struct Case
    {
        const char* name;
        bool station, reference;
        int closeType;
        bool legs;
        int linear, angle;
        bool precisionNone;
        std::vector<int> types;
    };
    // In the second row the azimuth is still 270, so the angle is lost through the missing station
    // alone. In the third the azimuth stands in for the missing reference. The last row has both
    // points but no occupied station after A, so it closes with no length and shows no precision.
    const Case cases[] = {
        {"no closing points", false, false, 4, true, 0, 0, true, {0, 1, 2, 2, 3}},
        {"a reference alone", false, true, 4, true, 1, 0, false, {0, 1, 2, 2, 3}},
        {"a station and its azimuth", true, false, 4, true, 1, 1, false, {0, 1, 2, 3, 4}},
        {"closing point mode without a reference", true, false, 5, true, 0, 0, true, {0, 1, 2, 2, 3}},
        {"no leg yet", true, true, 4, false, 1, 1, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control(true);
        observed(20.0);
        std::vector<Leg> l = legs(true);
        // Only the set-up on A remains; B has been observed but not occupied.
        if (!c.legs)
            l.resize(1);
        replay(l);
        closeOn(c.closeType);
        if (!c.station)
            stat().closeStation.InitPnt();
        if (!c.reference) {
            // NOVALUE marks the azimuth as undefined. In the closing station mode a typed azimuth
            // can exist without a reference, so 270 is kept there.
            stat().closeRef.InitPnt();
            // Closing on points computes the azimuth from both: none.
            stat().closeAzimuth = c.closeType == 5 ? NOVALUE : 270.0;
        }
        CTravCloseDlg close;
        close.SetList(&definition().GetList());
        close.Evaluate();
        EXPECT_EQ(close.LinearAvailable(), c.linear);
        EXPECT_EQ(close.AngleAvailable(), c.angle);
        EXPECT_EQ(types(), c.types);
        EXPECT_EQ(close.Text(CTravCloseDlg::IdPrecision) == none, c.precisionNone);
        if (!c.linear) {
            EXPECT_EQ(close.Text(CTravCloseDlg::IdMisclosure), none);
            EXPECT_EQ(close.Text(CTravCloseDlg::IdAngular), none);
            EXPECT_EQ(close.Text(CTravCloseDlg::IdVertical), none);
            EXPECT_TRUE(close.Text(CTravCloseDlg::IdDeltas).isEmpty());
        } else if (!c.angle) {
            // A linear closure without an angular one has a text of its own for the angle, so the
            // user can tell it from having no closure at all.
            EXPECT_EQ(close.Text(CTravCloseDlg::IdAngular), CLoadStr(25864));
        }
        // A correction is spread over legs, so without one no rule is offered even though the
        // closure itself is available. The angle rule needs the angular misclosure as well.
        const bool adjusts = c.linear && c.legs;
        EXPECT_EQ(close.CanAdjust(CTravCloseDlg::IdCompass), adjusts);
        EXPECT_EQ(close.CanAdjust(CTravCloseDlg::IdElevation), adjusts);
        EXPECT_EQ(close.CanAdjust(CTravCloseDlg::IdAngle), adjusts && c.angle);
        clearJob();
    }
}

namespace {

// Bowditch by numpy: cumulative leg lengths over the total, times the
// correction (known minus observed), added to each observed point. Returns
// "n e z" per point after the start; empty without python3-numpy.
QStringList numpyBowditch(const std::vector<Pnt>& stations, double dN, double dE, double dZ)
{
    QString xs, ys, zs;
    // Each value is followed by a comma, including the last; Python accepts the trailing comma in
    // a list. Six decimals are well inside the 1e-4 tolerance used by the comparison.
    for (const Pnt& p : stations) {
        xs += QString::number(p.GetX(), 'f', 6) + ",";
        ys += QString::number(p.GetY(), 'f', 6) + ",";
        zs += QString::number(p.GetZ(), 'f', 6) + ",";
    }
    QProcess py;
    // The first arg() call fills %1 to %3 together, then each later call fills the lowest marker
    // left, so the order dN, dE, dZ matters. The Python formats such as %.4f are not arg() markers
    // and pass through. For A, B, C the factor at B is 100 / 199.97 = 0.50008 and at C it is 1, so
    // C takes the whole correction.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import numpy as np\n"
                             "e = np.array([%1]); n = np.array([%2]); z = np.array([%3])\n"
                             "legs = np.hypot(np.diff(e), np.diff(n))\n"
                             "f = np.cumsum(legs) / legs.sum()\n"
                             "print('ok')\n"
                             "for a, b, c in zip(n[1:] + %4 * f, e[1:] + %5 * f, z[1:] + %6 * f):\n"
                             "    print('%.4f %.4f %.4f' % (a, b, c))\n")
                  .arg(xs, ys, zs)
                  .arg(dN, 0, 'f', 6)
                  .arg(dE, 0, 'f', 6)
                  .arg(dZ, 0, 'f', 6)});
    // An interpreter that cannot start, runs over 30 seconds or fails on the import ends here with
    // an empty list, which the caller takes as a reason to skip.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The marker line is removed, so index 0 of the result is the first point after the start.
    if (lines.isEmpty() || lines.takeFirst() != "ok")
        return {};
    return lines;
}

} // namespace

// Runs the two coordinate rules with both ways of closing. When closing on CK, C takes the known
// position and B alone is interpolated; when closing on DK, C is interpolated too and D takes the
// known position.
TEST_F(Traverse, CompassAndElevationRulesMatchBowditch)
{
    struct Case
    {
        const char* name;
        int closeType;
        bool elevations;
        std::vector<QString> corrected; // points the rule moves, in order
        QString closing;                // the record that takes the known position
    };
    const Case cases[] = {
        {"compass, on a station", 4, false, {"B"}, "C"},
        {"compass, on the closing point", 5, false, {"B", "C"}, "D"},
        {"elevations, on a station", 4, true, {"B"}, "C"},
        {"elevations, on the closing point", 5, true, {"B", "C"}, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control(true);
        observed(0.0);
        replay(legs(true));
        closeOn(c.closeType);
        ASSERT_TRUE(freshRawFile());
        CTravCloseDlg close;
        close.SetList(&definition().GetList());
        close.Evaluate();
        // Copied before the adjustment, because the dialog hands out pointers and evaluates again
        // afterwards.
        const Pnt known = *close.KnownPosition(), obs = *close.ObservedPosition();
        // The path holds the start and the observed points that carry a correction. The start
        // backsight (type 0) and the closing sight of type 4 are directions only; adding them
        // would lengthen the path and change each point's share.
        std::vector<Pnt> path;
        for (const auto& r : definition().GetList())
            if (r->type == 1 || r->type == 2 || r->type == 3 || r->type == 5)
                path.push_back(r->pnt);
        // North comes first in the argument list although it is GetY(). The sign is known minus
        // observed, the amount to add.
        const QStringList expected =
            numpyBowditch(path, known.GetY() - obs.GetY(), known.GetX() - obs.GetX(), known.GetZ() - obs.GetZ());
        // The skip ends the whole test at the first case, not just the current row.
        if (expected.isEmpty())
            GTEST_SKIP() << "python3-numpy is not installed: no Bowditch to compare with";
        answerYes();
        if (c.elevations)
            close.OnElevationAdjust();
        else
            close.OnCompassAdjust();
        EXPECT_EQ(messages.last(), CLoadStr(c.elevations ? 25887 : 25881));
        const std::vector<AP> aps = apRecords();
        ASSERT_EQ(aps.size(), c.corrected.size() + 1);
        // No record for the start station; the closing record carries exactly
        // the known position (or elevation).
        for (size_t i = 0; i < c.corrected.size(); ++i) {
            SCOPED_TRACE(c.corrected[i].toStdString());
            EXPECT_EQ(aps[i].id, c.corrected[i]);
            const QStringList v = expected[int(i)].split(' ');
            // path includes the start and the records do not, hence the shift by one.
            const Pnt before = points->FindPoint(c.corrected[i]) ? path[i + 1] : Pnt();
            // Each rule must leave the other part alone: the elevation rule keeps the northing,
            // and the compass rule keeps the elevation. The tolerance of 1e-4 matches the four
            // decimals of a record.
            if (c.elevations) {
                EXPECT_NEAR(aps[i].z, v[2].toDouble(), 1e-4);
                EXPECT_NEAR(aps[i].n, before.GetY(), 1e-4);
            } else {
                EXPECT_NEAR(aps[i].n, v[0].toDouble(), 1e-4);
                EXPECT_NEAR(aps[i].e, v[1].toDouble(), 1e-4);
                EXPECT_NEAR(aps[i].z, before.GetZ(), 1e-4);
            }
        }
        const AP& last = aps.back();
        EXPECT_EQ(last.id, c.closing);
        // Exact comparison works here because the known coordinates are whole metres, which four
        // decimals reproduce without loss.
        if (c.elevations) {
            EXPECT_DOUBLE_EQ(last.z, known.GetZ());
        } else {
            EXPECT_DOUBLE_EQ(last.n, known.GetY());
            EXPECT_DOUBLE_EQ(last.e, known.GetX());
        }
        clearJob();
        messages.clear();
    }
}

TEST_F(Traverse, AngleRuleTurnsEachLegByItsShare)
{
    for (bool backsight : {true, false}) {
        SCOPED_TRACE(backsight ? "with a start backsight" : "without");
        control(backsight);
        // Thirty seconds over three angle stations gives a whole share of 10 seconds each.
        observed(30.0);
        replay(legs(backsight));
        closeOn(4);
        ASSERT_TRUE(freshRawFile());
        CTravCloseDlg close;
        close.SetList(&definition().GetList());
        close.Evaluate();
        ASSERT_NEAR(close.AngularMisclosure(), 30.0 * kSecond, 1e-9);
        // Three angle stations (A, B, C) whether or not A had a backsight.
        const double share = 10.0 * kSecond;
        const Pnt A = points->FindPoint("A")->getPnt(), B = points->FindPoint("B")->getPnt();
        const Pnt C = points->FindPoint("C")->getPnt(), D = points->FindPoint("D")->getPnt();
        // The turn accumulates along the traverse: A-B turns by 10 seconds, B-C by 20 and C-D by
        // 30, which brings the last direction from 270 plus 30 seconds back to exactly 270. Each
        // point is computed from the one already turned, with leg lengths kept. At B this is a
        // shift of about 0.005 m. The zero elevations are placeholders; heights are checked apart.
        const Pnt b = polar("B", A.GetX(), A.GetY(), 0, azm(A, B) - share, dist(A, B));
        const Pnt c = polar("C", b.GetX(), b.GetY(), 0, azm(B, C) - 2 * share, dist(B, C));
        const Pnt d = polar("D", c.GetX(), c.GetY(), 0, 270.0, dist(C, D));
        answerYes();
        close.OnAngleAdjust();
        const std::vector<AP> aps = apRecords();
        // The angle rule also writes D, the closing sight, whereas the compass rule stops at C
        // when closing on CK.
        ASSERT_EQ(aps.size(), 3u);
        const Pnt expected[3] = {b, c, d};
        const double z[3] = {B.GetZ(), C.GetZ(), D.GetZ()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(aps[i].id, expected[i].GetIdTxt());
            EXPECT_NEAR(aps[i].n, expected[i].GetY(), 1e-4);
            EXPECT_NEAR(aps[i].e, expected[i].GetX(), 1e-4);
            EXPECT_NEAR(aps[i].z, z[i], 1e-4);
        }
        clearJob();
    }
}

TEST_F(Traverse, AnswerNoWritesNothing)
{
    control(true);
    observed(20.0);
    replay(legs(true));
    closeOn(4);
    // Counted before Evaluate(), so the check also shows that evaluating alone writes no record.
    const int before = int(records().size());
    CTravCloseDlg close;
    close.SetList(&definition().GetList());
    close.Evaluate();
    // One refusal for each of the three adjustments below.
    for (int i = 0; i < 3; ++i)
        ModalScript::QueueAnswer(0);
    close.OnCompassAdjust();
    close.OnAngleAdjust();
    close.OnElevationAdjust();
    EXPECT_EQ(int(records().size()), before);
}

TEST_F(Traverse, ReportAndComputedPointLinesThenTheReplayMovesThePoints)
{
    control(true);
    observed(0.0);
    // A description with a comma and a line break stays one record.
    const Pnt described("B", 1100.0, 1000.0, 52.0, QStringLiteral("IP, set\nnew"));
    // Stored after observed(), so this B replaces the plain one at the same coordinates.
    points->AddPoint(&described, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0);
    // The job keeps the line break as typed; it becomes a space only in the record, and so also in
    // the point once the record is replayed.
    ASSERT_EQ(points->FindPoint("B")->getPnt().GetDesc(), described.GetDesc());
    replay(legs(true));
    closeOn(4);
    ASSERT_TRUE(freshRawFile());
    // The mode-3 replay stores the computed points again.
    CPointReplayHooks hooks(CPointReplayHooks::Services{});
    CRawRecordReplay interp;
    interp.SetHooks(&hooks);
    // With the interpreter attached, the records that the adjustment writes also reach the job's
    // points, which the checks further down rely on.
    raw.SetRecordInterpreter(&interp);

    CTravCloseDlg close;
    close.SetList(&definition().GetList());
    close.Evaluate();
    answerYes();
    close.OnCompassAdjust();
    // Eleven report lines, one naming the rule, then the points. B takes 0.50008 of the
    // correction: N 1000 - 0.0150 = 999.9850 and E 1100 + 0.0200 = 1100.0200. C moves onto CK in
    // plan but keeps its observed elevation of 51.0250, as the compass rule does not touch
    // heights.
    const QStringList golden = {
        "--Traverse Closure",
        "--Traverse length:             199.970m",
        "--Legs:                        2",
        "--Closing reference: DK",
        "--Closing station: CK",
        "--Misclosure:                  0.050m " + ang(360.0 - std::atan2(0.04, 0.03) / kRadPerDeg, 1),
        "--                             dN 0.030m  dE -0.040m",
        "--Angular misclosure:          " + ang(0.0, 0),
        "--Precision:                   1:3999",
        "--Vertical misclosure:         -0.025m",
        "--Vertical precision:          1:7999",
        "--Traverse adjusted by the compass rule",
        "AP,PNB,N 999.9850,E 1100.0200,EL52.0000,--IP, set new",
        "AP,PNC,N 900.0000,E 1100.0000,EL51.0250,--",
    };
    const QStringList lines = records();
    ASSERT_GE(lines.size(), golden.size());
    EXPECT_EQ(lines.mid(0, golden.size()), golden);
    // The job's points now hold the adjusted coordinates.
    EXPECT_NEAR(points->FindPoint("B")->getPnt().GetY(), 999.9850, 1e-9);
    EXPECT_NEAR(points->FindPoint("B")->getPnt().GetX(), 1100.0200, 1e-9);
    EXPECT_EQ(points->FindPoint("B")->getPnt().GetDesc(), "IP, set new");
    EXPECT_NEAR(points->FindPoint("C")->getPnt().GetX(), 1100.0, 1e-9);
    // The closing definition survives the replay.
    EXPECT_EQ(stat().closeStation.GetIdTxt(), "CK");
    EXPECT_EQ(stat().closeRef.GetIdTxt(), "DK");
    // Closing the dialog writes the report once more.
    close.OnCancel();
    // Eleven is the report alone, without the line naming a rule and without point records.
    EXPECT_EQ(records().size(), lines.size() + 11);
}

namespace {

// The replay as the program runs it on the job's raw file: the traverse's
// own shots, which come first, rebuild the list from the observed points
// before the adjustment's records store the adjusted ones.
struct ReplayRebuildingTheList : CRawRecordReplay
{
    // Puts the observed points and the list back to their state before the adjustment. It may be
    // left empty, and then the pass runs as in the base class.
    std::function<void()> rebuild;
    // The base class prepares its pass first; the rebuild must then finish before any record is
    // handled, or it would overwrite the adjusted points with the observed ones.
    void PassStarting(CTDSRaw& r) override
    {
        CRawRecordReplay::PassStarting(r);
        if (rebuild)
            rebuild();
    }
};

} // namespace

// After an adjustment the dialog shows the closure of the adjusted
// traverse, not the misclosure it had before.
TEST_F(Traverse, TheClosureAfterAnAdjustmentIsThatOfTheAdjustedTraverse)
{
    // Each rule is tried on a fresh traverse with the interpreter attached, so the dialog has to
    // evaluate again from what the replay leaves in the list and the job.
    enum Kind { Compass, Angles, Elevations };
    const struct
    {
        const char* name;
        Kind kind;
        UINT shown;     // the text that is to read no misclosure
        UINT untouched; // and one that the adjustment leaves as it was
    } cases[] = {
        {"compass rule", Compass, CTravCloseDlg::IdMisclosure, CTravCloseDlg::IdLegs},
        {"angles", Angles, CTravCloseDlg::IdAngular, CTravCloseDlg::IdLegs},
        {"elevations", Elevations, CTravCloseDlg::IdVertical, CTravCloseDlg::IdMisclosure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control(true);
        observed(30.0);
        replay(legs(true));
        closeOn(4);
        ASSERT_TRUE(freshRawFile());
        CPointReplayHooks hooks(CPointReplayHooks::Services{});
        ReplayRebuildingTheList interp;
        interp.SetHooks(&hooks);
        // closeOn() is not repeated here: the closing points have to survive the reset inside
        // replay(). Running this more than once gives the same points and list.
        interp.rebuild = [this] {
            // The observed points, as the shots give them.
            observed(30.0);
            replay(legs(true));
        };
        raw.SetRecordInterpreter(&interp);

        CTravCloseDlg close;
        close.SetList(&definition().GetList());
        close.Evaluate();
        // Texts are kept as strings because the dialog replaces them after the adjustment.
        const QString before = close.Text(c.shown), kept = close.Text(c.untouched);
        ASSERT_NEAR(close.AngularMisclosure(), 30.0 * kSecond, 1e-9);
        answerYes();
        switch (c.kind) {
        case Compass: close.OnCompassAdjust(); break;
        case Angles: close.OnAngleAdjust(); break;
        case Elevations: close.OnElevationAdjust(); break;
        }
        const QString after = close.Text(c.shown);
        if (c.kind != Angles) // thirty seconds show as none at this precision
            EXPECT_NE(after, before);
        if (c.kind == Compass) {
            // The text is a length followed by a direction. With a zero length the direction
            // carries no meaning, so only the first part is compared, up to the space.
            EXPECT_TRUE(after.startsWith(len(0.0) + " ")) << after.toStdString();
            // No ratio can be formed with a zero misclosure, so a text of its own replaces the 1:n
            // figure.
            EXPECT_EQ(close.Text(CTravCloseDlg::IdPrecision), CLoadStr(25865));
        } else if (c.kind == Angles) {
            EXPECT_EQ(after, ang(0.0, 0));
            // The number is checked as well, because the text alone cannot tell thirty seconds
            // from zero.
            EXPECT_NEAR(close.AngularMisclosure(), 0.0, 1e-12);
        } else {
            EXPECT_EQ(after, len(0.0));
        }
        if (c.kind != Angles)
            EXPECT_EQ(close.Text(c.untouched), kept);
        // The interpreter and its hooks end with this pass of the loop, so the raw file must let
        // go of them before the next case uses it.
        raw.SetRecordInterpreter(nullptr);
        clearJob();
    }
}

// The search radius is three metres whatever the job's unit, and its edge counts as inside.
TEST_F(Traverse, NearestOtherPointWithinThreeMetresInTheJobUnit)
{
    struct Case
    {
        const char* name;
        int unit;
        double offsetMetres;
        bool proposed;
    };
    const Case cases[] = {
        {"exactly 3 m", UL_Metre, 3.0, true},
        {"just beyond", UL_Metre, 3.001, false},
        {"2 m in a feet job, beyond 3 ft", UL_IntlFoot, 2.0, true},
        {"beyond 3 m in a feet job", UL_IntlFoot, 3.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is set before any conversion, because UL_Job means the unit in force at the
        // time of the call.
        app.utility.SetUnitLen(c.unit, 0);
        const double toJob = app.utility.ConvertDistance(1.0, UL_Metre, UL_Job);
        store("S", 0.0, 0.0, 0.0);
        store("F", 100.0 * toJob, 0.0, 0.0);
        // In the feet row K lies 2 m = 6.56 ft from F. The radius is 9.84 ft, so K is found; a
        // bare 3 taken as feet would miss it. S is 100 m away and cannot interfere.
        store("K", (100.0 + c.offsetMetres) * toJob, 0.0, 0.0);
        const double radius = app.utility.ConvertDistance(3.0, UL_Metre, UL_Job);
        const Pnt found = definition().FindNearestOtherPoint(points->FindPoint("F")->getPnt(), radius);
        EXPECT_EQ(found.GetIdTxt(), c.proposed ? "K" : "");
        // The point itself never qualifies, even alone.
        EXPECT_NE(definition().FindNearestOtherPoint(points->FindPoint("S")->getPnt(), 1e9).GetIdTxt(), "S");
        for (const char* id : {"S", "F", "K"})
            points->DeletePoint(points->FindPoint(id), 0);
    }
    app.utility.SetUnitLen(UL_Metre, 0);
}

// ---- the dialogs, run by the controller with scripted answers and picks ----

namespace {

// Replaces the main window's part in picking. A pick does not happen by itself: the prompt and the
// callback are stored, and the test completes the pick later with finishPick().
class TraverseDialogs : public Traverse
{
protected:
    void SetUp() override
    {
        Traverse::SetUp();
        traverseHost().enterSelectPoint = [this](const QString& prompt, std::function<void(int, const Pnt*)> done) {
            pickPrompts << prompt;
            pickDone = std::move(done);
        };
        traverseHost().leaveSelectPoint = [] {};
        traverseHost().postMainCommand = [this](int command) { mainCommands << command; };
    }
    // One showing of the definition: act runs on it, its answer ends it.
    void onDefinition(std::function<int(CTravDefineDlg&)> act)
    {
        // The value returned by act is the dialog's answer: IDOK, IDCANCEL or the id of a pick
        // button. Queue it before the call that opens the dialog, since that call runs the dialog
        // to its end.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CTravDefineDlg*>(d);
            EXPECT_NE(dlg, nullptr);
            return dlg ? act(*dlg) : int(IDCANCEL);
        });
    }
    void finishPick(int command, const Pnt* point)
    {
        // The callback is taken out and the member cleared before the call, because the callback
        // reopens the definition, which may ask for another pick and store a new callback.
        // Clearing afterwards would wipe that one out.
        auto done = std::move(pickDone);
        pickDone = nullptr;
        ASSERT_TRUE(bool(done));
        done(command, point);
    }
    QStringList pickPrompts;
    std::function<void(int, const Pnt*)> pickDone;
    QList<int> mainCommands;
};

} // namespace

TEST_F(TraverseDialogs, OpeningProposesTheNearPointsAndAPickReopensWithIt)
{
    control(true);
    observed(20.0);
    // X lies about 0.7 m from D, within the three metres, so the proposal has to choose the nearer
    // DK and not just any point in range.
    store("X", 1000.5, 900.5, 49.0);
    replay(legs(true));
    onDefinition([this](CTravDefineDlg& d) {
        EXPECT_EQ(d.Label(CTravDefineDlg::IdStationLabel).GetWindowText(), CLoadStr(25920).arg("C"));
        EXPECT_EQ(d.Label(CTravDefineDlg::IdForesightLabel).GetWindowText(), CLoadStr(25921).arg("D"));
        EXPECT_TRUE(d.GetLeftButton()->IsWindowEnabled());
        // CK lies 0.05 m from C, DK 0.05 m from D (X is farther).
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdStation).GetWindowText(), "CK");
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdReference).GetWindowText(), "DK");
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdAzimuth).GetWindowText(), ang(270.0, 1));
        EXPECT_EQ(d.Radio(0).GetCheck(), 1);
        EXPECT_EQ(stat().closeType, 4);
        // Ending the dialog with a pick button's id sends the controller into point selection, and
        // RunTraverseDefine() returns with the pick still open.
        return int(CTravDefineDlg::IdPickReference);
    });
    ctrl->RunTraverseDefine();
    ASSERT_EQ(pickPrompts, QStringList{CLoadStr(25976)});
    // The next showing is scripted first, because finishPick() reopens the dialog before it
    // returns.
    onDefinition([](CTravDefineDlg& d) {
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdReference).GetWindowText(), "X");
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdStation).GetWindowText(), "CK");
        return int(CTravDefineDlg::IdPickStation);
    });
    const Pnt x = points->FindPoint("X")->getPnt();
    finishPick(2382, &x);
    // The azimuth follows the new reference: from CK to X is 99.5 m west and 0.5 m north, about
    // 270.29 degrees.
    EXPECT_NEAR(stat().closeAzimuth, azm(points->FindPoint("CK")->getPnt(), x), 1e-12);
    ASSERT_EQ(pickPrompts.size(), 2);
    EXPECT_EQ(pickPrompts[1], CLoadStr(25977));
    // A pick that yields no point changes nothing.
    onDefinition([](CTravDefineDlg& d) {
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdStation).GetWindowText(), "CK");
        return IDCANCEL;
    });
    finishPick(2383, nullptr);
    // Three showings and two picks post a single command between them.
    EXPECT_EQ(mainCommands, QList<int>{2589});
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Switches modes within one showing. The near points CK and DK are already proposed when the
// dialog opens, so they are the values to be kept or cleared.
TEST_F(TraverseDialogs, ModesTypedPointsAndAzimuth)
{
    control(true);
    observed(20.0);
    replay(legs(true));
    onDefinition([this](CTravDefineDlg& d) {
        // Station and azimuth: the reference is hidden and kept, the azimuth typed.
        d.OnCommand(CTravDefineDlg::IdModeStationAzimuth);
        // This mode shares closing type 4 with the station and reference mode; what sets it apart
        // is the hidden reference and the open azimuth field.
        EXPECT_EQ(stat().closeType, 4);
        EXPECT_TRUE(d.Edit(CTravDefineDlg::IdReference).GetWidget()->isHidden());
        EXPECT_TRUE(d.PickButton(CTravDefineDlg::IdPickReference).GetWidget()->isHidden());
        EXPECT_FALSE(d.Edit(CTravDefineDlg::IdAzimuth).GetWidget()->isHidden());
        d.Edit(CTravDefineDlg::IdAzimuth).SetWindowText("271.5");
        // Setting the text stands for typing; the entry is read into the station state when the
        // field loses focus.
        d.OnKillFocusEdit();
        EXPECT_DOUBLE_EQ(stat().closeAzimuth, 271.5);
        EXPECT_EQ(stat().closeRef.GetIdTxt(), "DK");
        // Closing point mode: the azimuth comes from the points again.
        d.OnCommand(CTravDefineDlg::IdModeClosingPoint);
        EXPECT_EQ(stat().closeType, 5);
        EXPECT_EQ(d.Radio(1).GetCheck(), 1);
        EXPECT_EQ(d.Radio(2).GetCheck(), 0);
        // The typed 271.5 is dropped and the direction from CK to DK takes its place.
        EXPECT_NEAR(stat().closeAzimuth, 270.0, 1e-9);
        // A station that is no job point is cleared; a reference keeps the id.
        d.Edit(CTravDefineDlg::IdStation).SetWindowText("NOPE");
        d.Edit(CTravDefineDlg::IdReference).SetWindowText("ALSO");
        d.OnKillFocusEdit();
        EXPECT_TRUE(d.Edit(CTravDefineDlg::IdStation).GetWindowText().isEmpty());
        EXPECT_FALSE(stat().closeStation.IsDefined());
        EXPECT_EQ(d.Edit(CTravDefineDlg::IdReference).GetWindowText(), "ALSO");
        // The unknown id leaves the coordinates of DK in place, so a reference need not be a job
        // point.
        EXPECT_DOUBLE_EQ(stat().closeRef.GetX(), 1000.0);
        return IDCANCEL;
    });
    ctrl->RunTraverseDefine();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(TraverseDialogs, UnreadableAzimuthIsToldAndGivesZero)
{
    control(true);
    observed(20.0);
    replay(legs(true));
    onDefinition([this](CTravDefineDlg& d) {
        d.OnCommand(CTravDefineDlg::IdModeStationAzimuth);
        // Installed after the mode change, so that only the typed text can cause a message, and
        // removed again before the dialog ends.
        app.utility.SetMessageHook([this](const UnitsMessage&) { messages << QStringLiteral("told"); });
        d.Edit(CTravDefineDlg::IdAzimuth).SetWindowText("east-ish");
        d.OnKillFocusEdit();
        app.utility.SetMessageHook(nullptr);
        EXPECT_EQ(messages.size(), 1);
        // The zero replaces the 270 that the proposed points had given.
        EXPECT_DOUBLE_EQ(stat().closeAzimuth, 0.0);
        return IDCANCEL;
    });
    ctrl->RunTraverseDefine();
}

// Without a replay the station state has no current station, so there is no traverse to close: the
// button is disabled and the label stays empty.
TEST_F(TraverseDialogs, NoCurrentStationLeavesTheClosureShut)
{
    control(true);
    onDefinition([](CTravDefineDlg& d) {
        EXPECT_FALSE(d.GetLeftButton()->IsWindowEnabled());
        EXPECT_TRUE(d.Label(CTravDefineDlg::IdStationLabel).GetWindowText().isEmpty());
        return IDCANCEL;
    });
    ctrl->RunTraverseDefine();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(TraverseDialogs, TheClosureRunsFromTheDefinitionAndWritesItsReportOnClose)
{
    control(true);
    observed(20.0);
    replay(legs(true));
    // Emptied after the replay, so the count below covers the dialogs alone.
    ASSERT_TRUE(freshRawFile());
    onDefinition([](CTravDefineDlg&) { return IDOK; });
    // Answers the second dialog: IDOK from the definition leads straight into the closure.
    ModalScript::QueueAnswer([this](CDialog* d, const QString&) {
        auto* close = dynamic_cast<CTravCloseDlg*>(d);
        EXPECT_NE(close, nullptr);
        if (!close)
            return int(IDCANCEL);
        EXPECT_EQ(close->GetDlgItemText(CTravCloseDlg::IdLegs), "2");
        EXPECT_EQ(close->GetDlgItemText(CTravCloseDlg::IdPrecision), "1:3999");
        for (UINT id : {CTravCloseDlg::IdCompass, CTravCloseDlg::IdAngle, CTravCloseDlg::IdElevation})
            EXPECT_TRUE(close->Button(id).IsWindowEnabled()) << id;
        return IDCANCEL;
    });
    ctrl->RunTraverseDefine();
    const QStringList lines = records();
    // The report alone, since no adjustment was run. The empty queue and the empty list of
    // unanswered boxes show that no further dialog came up after the closure.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), "--" + CLoadStr(25852));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(", ").toStdString();
}

TEST_F(TraverseDialogs, APickDrawsTheTraverseAndCancelClearsIt)
{
    // The other dialog tests run without a map; here the view is attached first so that there is a
    // scene to draw into.
    attachMapView();
    control(true);
    observed(20.0);
    replay(legs(true));
    const QString lines = hk::ShowSegment(mapModel.GetSceneKey()) + QStringLiteral("/workarea/constructionlines");
    // The segment need not exist when nothing is drawn, so its absence counts as zero lines and is
    // not searched.
    auto count = [&lines] { return hk::SegmentExists(lines) ? hk::FindContents(lines, "line").size() : size_t(0); };
    onDefinition([](CTravDefineDlg&) { return int(CTravDefineDlg::IdPickStation); });
    // The pick is still open when this returns, and that is when the traverse has to be visible.
    ctrl->RunTraverseDefine();
    // BS-A, A-B, B-C and on to the foresight D.
    EXPECT_EQ(count(), 4u);
    onDefinition([](CTravDefineDlg&) { return IDCANCEL; });
    // Ending the pick without a point reopens the definition, and the queued cancel then closes it
    // and removes the lines.
    finishPick(2383, nullptr);
    EXPECT_EQ(count(), 0u);
}
