// The transformation rebuilt from replayed HA, VA, CT and RP records, and
// the one-point localization's guards: a job with two points in US survey
// feet, a grid-to-WGS84 conversion that can be made busy, and a settings
// file of its own.
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>

#include <cmath>
#include <functional>

namespace {

// The US survey foot is defined as 1200/3937 m, slightly longer than 0.3048 m. Over large
// coordinates the difference is visible, so the two feet must not be mixed.
constexpr double kUsFoot = 1200.0 / 3937.0;

// What the fake job hands out for a point name; desc ends up as the pair's DestDesc.
struct JobPoint
{
    QString desc;
    double n, e, z;   // US survey feet
};

class TransformReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Northing, easting and elevation differ within each point, so swapped coordinates show up
        // in the checks.
        points = {{"P1", {"CP1", 1000.0, 2000.0, 100.0}}, {"P2", {"CP2", 1500.0, 2600.0, 110.0}}};
        TransformServices& s = transformServices();
        s.jobToMetres = [](double v) { return v * kUsFoot; };
        s.metresToJob = [](double v) { return v / kUsFoot; };
        // Read through the fixture at each call; the file does not exist until something saves.
        s.projectSettingsPath = [this] { return folder.path() + "/job.loc"; };
        // An unknown name returns false and leaves the outputs unwritten. Known points are given
        // in job feet, and the code under test has to convert them.
        s.jobPoint = [this](const QString& name, QString* desc, double* n, double* e, double* z) {
            if (!points.contains(name))
                return false;
            const JobPoint& p = points[name];
            *desc = p.desc;
            *n = p.n;
            *e = p.e;
            *z = p.z;
            return true;
        };
        // A plain shift stands for the job system's inverse; busy on demand.
        s.gridToWgs = [this](double n, double e, double z, double* lat, double* lon, double* h) {
            // Tested at call time, so a test can switch the conversion to busy and back between
            // two calls. Nothing is written to the outputs in that case.
            if (busy)
                return 4;
            *lat = 40 + n * 1e-5;
            *lon = -105 + e * 1e-5;
            *h = z + 20;
            return 1;
        };
    }
    void TearDown() override { transformServices() = TransformServices(); }

    // Existence of the file is the evidence that a record was stored, so a file from an earlier
    // run has to be removed before this means anything.
    bool saved() const { return QFileInfo::exists(folder.path() + "/job.loc"); }

    qvtest::TempFolder folder;
    QMap<QString, JobPoint> points;
    bool busy = false;
};

// Each case runs twice, first on a transformation not read from a file, then with LoadedFromFile
// set. The first run must give the case's result, the second must leave the method, the similarity
// and the pairs as they were.
TEST_F(TransformReplayTest, RecordsRebuildTheTransformationUnlessTheSettingsFileWasRead)
{
    struct Case
    {
        const char* name;
        std::function<void(CTransform&)> before;   // the state the record meets
        std::function<void(CTransform&)> record;
        std::function<void(const CTransform&)> check;
        bool changes;                                // a save is expected
    };
    // A null first function means the record meets a freshly constructed transformation.
    const Case cases[] = {
        {"HA sets the similarity as recorded, unsolved", nullptr,
         [](CTransform& t) { t.SetSimilarityFromRaw(4000000, 500000, 2000, 1000, 12.5, 1.0001); },
         [](const CTransform& t) {
             // The raw call takes north before east, so 4000000 lands in OriginY and 500000 in
             // OriginX. Calculate becomes 0 to mark the values as given rather than solved from
             // pairs.
             EXPECT_EQ(t.Method, 2);
             EXPECT_EQ(t.Similarity.Calculate, 0);
             EXPECT_EQ(t.Similarity.OriginY, 4000000);
             EXPECT_EQ(t.Similarity.OriginX, 500000);
             EXPECT_EQ(t.Similarity.TransY, 2000);
             EXPECT_EQ(t.Similarity.TransX, 1000);
             EXPECT_EQ(t.Similarity.Rotation, 12.5);
             EXPECT_EQ(t.Similarity.Scale, 1.0001);
             // Applied as recorded: the published copy moves points.
             double x = 500000 / kUsFoot, y = 4000000 / kUsFoot, z = 0;
             // The point tested is the origin itself, where rotation and scale have no effect: it
             // must land exactly on the shifts, 1000 m east and 2000 m north. The call works in
             // job feet, hence the divisions and multiplications.
             EXPECT_EQ(t.TransformPoint(x, y, z), 0);
             EXPECT_NEAR(x * kUsFoot, 1000, 1e-6);
             EXPECT_NEAR(y * kUsFoot, 2000, 1e-6);
         },
         true},
        {"VA sets the vertical terms", nullptr, [](CTransform& t) { t.SetVerticalFromRaw(1.25, 0.001, -0.002); },
         [](const CTransform& t) {
             // Argument order is shift, north slope, east slope, so 0.001 belongs to SlopeY and
             // -0.002 to SlopeX.
             EXPECT_EQ(t.Method, 2);
             EXPECT_EQ(t.Similarity.TransZ, 1.25);
             EXPECT_EQ(t.Similarity.SlopeY, 0.001);
             EXPECT_EQ(t.Similarity.SlopeX, -0.002);
         },
         true},
        {"VA with three zeros changes nothing", nullptr, [](CTransform& t) { t.SetVerticalFromRaw(0, 0, 0); },
         [](const CTransform& t) {
             // Method 0 and Calculate 1 are the initial values, so an all-zero record does not
             // even switch the similarity on.
             EXPECT_EQ(t.Method, 0);
             EXPECT_EQ(t.Similarity.Calculate, 1);
         },
         false},
        {"CT makes a pair from the job point in metres", nullptr,
         [](CTransform& t) { t.SetControlFromLocalPoint("P1", 2); },
         [](const CTransform& t) {
             // An assertion, because GetAt(0) is dereferenced next. On failure it leaves this
             // check and the case loop goes on.
             ASSERT_EQ(t.ControlPoints.GetCount(), 1);
             const CCtrlPnt* p = t.ControlPoints.GetAt(0);
             EXPECT_EQ(p->DestId, "P1");
             EXPECT_EQ(p->DestDesc, "CP1");
             // 1000 survey feet are about 304.8006 m, so neither an unconverted value nor the
             // 0.3048 foot would pass.
             EXPECT_DOUBLE_EQ(p->DestY, 1000 * kUsFoot);
             EXPECT_DOUBLE_EQ(p->DestX, 2000 * kUsFoot);
             EXPECT_DOUBLE_EQ(p->DestZ, 100 * kUsFoot);
             EXPECT_EQ(p->SourceKind, 0);
             // Use mode 2 takes the pair for the vertical only; mode 4 in the next case takes it
             // for both.
             EXPECT_EQ(p->UseHorizontal, 0);
             EXPECT_EQ(p->UseVertical, 1);
             EXPECT_EQ(t.Method, 2);
             EXPECT_EQ(t.Similarity.Calculate, 0);
         },
         true},
        {"CT of an existing pair updates it instead of adding one",
         [](CTransform& t) {
             // Both flags start off so that mode 4 has something to switch on, and the source
             // latitude 41 marks the pair as the same one afterwards.
             CCtrlPnt p;
             p.DestId = "P2";
             p.SourceY = 41;
             p.UseHorizontal = 0;
             p.UseVertical = 0;
             t.ControlPoints.Add(&p, 0);
         },
         [](CTransform& t) { t.SetControlFromLocalPoint("P2", 4); },
         [](const CTransform& t) {
             ASSERT_EQ(t.ControlPoints.GetCount(), 1);
             const CCtrlPnt* p = t.ControlPoints.GetAt(0);
             EXPECT_DOUBLE_EQ(p->DestY, 1500 * kUsFoot);
             // A CT record carries the local side; the source given earlier must survive the
             // update.
             EXPECT_EQ(p->SourceY, 41);
             EXPECT_EQ(p->UseHorizontal, 1);
             EXPECT_EQ(p->UseVertical, 1);
         },
         true},
        {"CT with an unknown use mode leaves the flags", nullptr,
         [](CTransform& t) { t.SetControlFromLocalPoint("P1", 9); },
         [](const CTransform& t) {
             // A new pair starts with both uses on. Mode 9 leaves them so, yet the pair is still
             // added and saved.
             ASSERT_EQ(t.ControlPoints.GetCount(), 1);
             EXPECT_EQ(t.ControlPoints.GetAt(0)->UseHorizontal, 1);
             EXPECT_EQ(t.ControlPoints.GetAt(0)->UseVertical, 1);
         },
         true},
        {"CT naming a missing point changes nothing", nullptr,
         [](CTransform& t) { t.SetControlFromLocalPoint("P9", 4); },
         [](const CTransform& t) {
             EXPECT_EQ(t.ControlPoints.GetCount(), 0);
             EXPECT_EQ(t.Method, 0);
         },
         false},
        {"RP gives the pair its source through the inverse conversion", nullptr,
         [](CTransform& t) { t.SetControlFromGnssPoint("P2", 300, 400, 50); },
         [](const CTransform& t) {
             ASSERT_EQ(t.ControlPoints.GetCount(), 1);
             const CCtrlPnt* p = t.ControlPoints.GetAt(0);
             EXPECT_EQ(p->DestId, "P2");
             // 40 + 300 x 1e-5 = 40.003, -105 + 400 x 1e-5 = -104.996 and 50 + 20 = 70. The
             // record's coordinates reach the conversion as they are, without a feet-to-metres
             // step.
             EXPECT_DOUBLE_EQ(p->SourceY, 40.003);
             EXPECT_DOUBLE_EQ(p->SourceX, -104.996);
             EXPECT_DOUBLE_EQ(p->SourceZ, 70);
             EXPECT_EQ(p->SourceKind, 0);
         },
         true},
        {"RP naming a missing point changes nothing", nullptr,
         [](CTransform& t) { t.SetControlFromGnssPoint("P9", 300, 400, 50); },
         [](const CTransform& t) { EXPECT_EQ(t.ControlPoints.GetCount(), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int loaded : {0, 1}) {
            SCOPED_TRACE(loaded);
            // The folder is shared by all cases, and a file left by the previous one would make
            // saved() true.
            QFile::remove(folder.path() + "/job.loc");
            CTransform t;
            if (c.before)
                c.before(t);
            // Set after the preparation, so the record is the first thing to meet the loaded
            // state.
            t.LoadedFromFile = loaded;
            CTransControl pairsBefore;
            // A deep copy to compare with, since the record works on the list in place.
            pairsBefore.Copy(&t.ControlPoints);
            c.record(t);
            if (loaded) {
                // A stored transformation is never overridden by a replay.
                EXPECT_EQ(t.Method, 0);
                EXPECT_EQ(t.Similarity.Calculate, 1);
                EXPECT_EQ(t.Similarity.TransZ, 0);
                ASSERT_EQ(t.ControlPoints.GetCount(), pairsBefore.GetCount());
                for (int i = 0; i < pairsBefore.GetCount(); ++i)
                    EXPECT_EQ(t.ControlPoints.GetAt(i)->DestY, pairsBefore.GetAt(i)->DestY);
                EXPECT_FALSE(saved());
            } else {
                c.check(t);
                EXPECT_EQ(saved(), c.changes);
            }
        }
    }
}

TEST_F(TransformReplayTest, ABusyConversionMakesNoPairAtZeroAndKeepsAnExistingSource)
{
    // Two situations under one busy conversion: no pair yet, where nothing may be added, and an
    // existing pair, where only the source must be left alone.
    busy = true;
    CTransform t;
    t.SetControlFromGnssPoint("P1", 300, 400, 50);
    EXPECT_EQ(t.ControlPoints.GetCount(), 0) << "a new pair would sit at latitude and longitude 0";
    EXPECT_EQ(t.Method, 0);

    CCtrlPnt p;
    p.DestId = "P1";
    p.SourceY = 40.5;
    p.SourceX = -105.5;
    p.SourceZ = 12;
    // The same record again, now meeting a pair with a source worth keeping.
    t.ControlPoints.Add(&p, 0);
    t.SetControlFromGnssPoint("P1", 300, 400, 50);
    ASSERT_EQ(t.ControlPoints.GetCount(), 1);
    const CCtrlPnt* kept = t.ControlPoints.GetAt(0);
    EXPECT_EQ(kept->SourceY, 40.5);
    EXPECT_EQ(kept->SourceX, -105.5);
    EXPECT_EQ(kept->SourceZ, 12);
    // The local side still follows the job point, and the pair is stored.
    EXPECT_DOUBLE_EQ(kept->DestX, 2000 * kUsFoot);
    EXPECT_EQ(t.Method, 2);
    EXPECT_TRUE(saved());
}

TEST_F(TransformReplayTest, OnePointLocalizationReplacesEverythingAndEndsPointAdjustment)
{
    // Grid = the WGS84 position scaled, so the pair's grid position is known.
    transformServices().wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
        // Inverts the fixture's shift: 40.01, -104.98, 150 becomes north 1000, east 2000,
        // elevation 130. These numbers are used in every call below.
        if (busy)
            return 4;
        *n = (lat - 40) * 1e5;
        *e = (lon + 105) * 1e5;
        *z = h - 20;
        return 1;
    };
    CTransform t;
    // A Helmert method, a Helmert shift and two old pairs, so that the localization has something
    // of each kind to replace.
    t.Method = 3;
    t.Helmert.Tx = 5;
    CCtrlPnt old;
    old.DestId = "OLD";
    t.ControlPoints.Add(&old, 0);
    t.ControlPoints.Add(&old, 0);
    EXPECT_TRUE(t.IsPointAdjustmentOffered());

    // No grid position: nothing at all changes.
    busy = true;
    // The local position comes as east, north, elevation in job feet, followed by latitude,
    // longitude and height. The last two arguments ask for the scale and the rotation; -1 means
    // that no localization was made.
    EXPECT_EQ(t.LocalizeOnePoint("R1", "ref", 2000, 1000, 100, 40.01, -104.98, 150, 0, 0), -1);
    EXPECT_EQ(t.Method, 3);
    EXPECT_EQ(t.ControlPoints.GetCount(), 2);
    EXPECT_FALSE(saved());
    busy = false;

    // Without services for the convergence and the point scale, both parts
    // are reported as not known: no rotation, factors 1.
    EXPECT_EQ(t.LocalizeOnePoint("R1", "ref", 2000, 1000, 100, 40.01, -104.98, 150, 1, 1), 1);
    ASSERT_EQ(t.ControlPoints.GetCount(), 1);
    const CCtrlPnt* p = t.ControlPoints.GetAt(0);
    EXPECT_EQ(p->DestId, "R1");
    EXPECT_EQ(p->DestDesc, "ref");
    EXPECT_DOUBLE_EQ(p->DestX, 2000 * kUsFoot);
    EXPECT_DOUBLE_EQ(p->DestY, 1000 * kUsFoot);
    // The origin is the grid position in metres, the shift is the local position converted to
    // metres. Here 1000 m north maps to 1000 ft, about 304.8 m.
    EXPECT_NEAR(t.Similarity.OriginY, 1000, 1e-6);
    EXPECT_NEAR(t.Similarity.OriginX, 2000, 1e-6);
    EXPECT_DOUBLE_EQ(t.Similarity.TransX, 2000 * kUsFoot);
    EXPECT_DOUBLE_EQ(t.Similarity.TransY, 1000 * kUsFoot);
    // Local elevation less grid elevation: about 30.48 - 130 = -99.52 m.
    EXPECT_NEAR(t.Similarity.TransZ, 100 * kUsFoot - 130, 1e-9);
    EXPECT_EQ(t.Similarity.Rotation, 0);
    EXPECT_EQ(t.Similarity.Scale, 1);
    // The earlier Helmert shift is cleared too, not just switched off by the method.
    EXPECT_EQ(t.Helmert.Tx, 0);
    EXPECT_EQ(t.Method, 2);
    // One point with a given rotation and scale is not to be adjusted from pairs, although the
    // method is again the similarity.
    EXPECT_FALSE(t.IsPointAdjustmentOffered());
    EXPECT_TRUE(saved());

    // With the convergence known, it is the rotation.
    transformServices().convergence = [](double lat, double lon) { return lat * 0.01 + lon * 0.001; };
    // Only the rotation is asked for and the service now exists, so the result is 0.
    EXPECT_EQ(t.LocalizeOnePoint("R2", "", 2000, 1000, 100, 40.01, -104.98, 150, 0, 1), 0);
    // 0.4001 - 0.10498 = 0.29512 degrees, taken over without a change of sign.
    EXPECT_DOUBLE_EQ(t.Similarity.Rotation, 40.01 * 0.01 - 104.98 * 0.001);
    EXPECT_EQ(t.ControlPoints.GetCount(), 1);
    // A reset brings the adjustment back once a method is chosen again.
    t.Reset(0, 0);
    // Reset leaves method 0, so a method has to be chosen before the adjustment can be offered.
    t.Method = 2;
    EXPECT_TRUE(t.IsPointAdjustmentOffered());
}

} // namespace
