// The averaging computations on small hand-worked tables, and the manager's
// order, look-up and ownership rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AveragingTestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"

namespace {

// One table row, north before east. The sigmas default to 0, which the plain mean ignores but the
// weighted mean treats as a reason to leave the row out.
struct Obs
{
    double n, e, z;
    int used;
    double sn = 0, se = 0, sh = 0;
};

// Names each row by its index and swaps north and east into Pnt order. The index matters because
// an equal point is found instead of added: "three uneven" has two rows at 0,0,0 and expects a
// count of 3, so the name must tell them apart.
void Fill(CCoordAverager& av, const std::vector<Obs>& obs, int source = AvgSourceTotalStation)
{
    for (size_t i = 0; i < obs.size(); ++i) {
        CCoordAv_Point* o = av.FindOrAddObservation(Pnt(QString::number(i), obs[i].e, obs[i].n, obs[i].z),
                                                    obs[i].used, source, QString());
        o->SetGnssValues(1.5, 9, obs[i].sn, obs[i].se, obs[i].sh, QStringLiteral("Fixed"));
    }
}

// Shared by the plain and the weighted test. The weighted one does not read the deviations, so its
// rows give zeros there.
struct MeanCase
{
    const char* name;
    std::vector<Obs> obs;
    int count;           // observations in the mean
    double n, e, z;      // expected mean (ignored when count is 0)
    double dn, de, dz;   // expected population deviations
};

// The deviations divide by the count, not by the count less one. For the east values 0, 0, 6 the
// mean is 2, the squares are 4, 4 and 16, and 24 / 3 gives sqrt(8). Likewise the two shots lie 1
// either side of their mean and give 1, where a sample deviation would give sqrt(2).
TEST(CoordAverager, StandardMeanAndDeviations)
{
    const MeanCase cases[] = {
        {"two shots", {{10, 20, 5, 1}, {12, 22, 7, 1}}, 2, 11, 21, 6, 1, 1, 1},
        // the excluded outlier must not pull the mean or the spread
        {"outlier excluded", {{10, 20, 5, 1}, {12, 22, 7, 1}, {900, -50, 40, 0}}, 2, 11, 21, 6, 1, 1, 1},
        // deviations of 0,0,3: mean 1, squares 1,1,4 -> sqrt(2)
        {"three uneven", {{0, 0, 0, 1}, {0, 0, 0, 1}, {3, 6, -3, 1}}, 3, 1, 2, -1, std::sqrt(2.0),
         std::sqrt(8.0), std::sqrt(2.0)},
        {"single", {{5, 6, 7, 1}}, 1, 5, 6, 7, 0, 0, 0},
        {"all excluded", {{10, 20, 5, 0}, {12, 22, 7, 0}}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const MeanCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCoordAverager av;
        Fill(av, c.obs);
        Pnt mean;
        ASSERT_EQ(av.ComputeAverage(&mean), c.count);
        double dn = 0, de = 0, dz = 0;
        // With no row in use the mean must come back as NOVALUE and not as 0, which would pass for
        // a real coordinate. Deviations and residuals taken from such a mean return 0 as well.
        if (c.count == 0) {
            EXPECT_EQ(mean.GetY(), NOVALUE);
            EXPECT_EQ(mean.GetX(), NOVALUE);
            EXPECT_EQ(mean.GetZ(), NOVALUE);
            EXPECT_EQ(av.ComputeDeviations(mean, &dn, &de, &dz), 0);
            EXPECT_EQ(dn, NOVALUE);
            Pnt r;
            for (int i = 0; i < av.GetCount(); ++i)
                EXPECT_EQ(av.GetResidual(mean, i, &r), 0);
            continue;
        }
        // Y carries north and X east, so the pairs look crossed but are right.
        EXPECT_NEAR(mean.GetY(), c.n, 1e-12);
        EXPECT_NEAR(mean.GetX(), c.e, 1e-12);
        EXPECT_NEAR(mean.GetZ(), c.z, 1e-12);
        EXPECT_EQ(av.ComputeDeviations(mean, &dn, &de, &dz), c.count);
        EXPECT_NEAR(dn, c.dn, 1e-12);
        EXPECT_NEAR(de, c.de, 1e-12);
        EXPECT_NEAR(dz, c.dz, 1e-12);
    }
}

// The weight is 1 / sigma, not 1 / sigma squared: sigmas 1 and 2 give 0 * 2/3 + 3 * 1/3 = 1, where
// squares would give 3 * 1/5 = 0.6. In "zero sigma dropped" just the north sigma is 0, yet east
// and height also come from the other row alone, so one zero removes the row from all three
// coordinates.
TEST(CoordAverager, WeightedMeanByHand)
{
    const MeanCase cases[] = {
        // weights 1/1 and 1/2 normalise to 2/3 and 1/3: 0*2/3 + 3*1/3 = 1
        {"halved weight", {{0, 0, 0, 1, 1, 1, 1}, {3, 3, 3, 1, 2, 2, 2}}, 2, 1, 1, 1, 0, 0, 0},
        // each coordinate has its own weights: north 1:1, east 1:3 (-> 3/4, 1/4), height 4:1 (-> 1/5, 4/5)
        {"per coordinate", {{0, 0, 0, 1, 1, 1, 4}, {2, 4, 10, 1, 1, 3, 1}}, 2, 1, 1, 8, 0, 0, 0},
        // a zero sigma leaves the observation out
        {"zero sigma dropped", {{100, 100, 100, 1, 0, 1, 1}, {4, 5, 6, 1, 1, 1, 1}}, 1, 4, 5, 6, 0, 0, 0},
        {"excluded dropped", {{100, 100, 100, 0, 1, 1, 1}, {4, 5, 6, 1, 1, 1, 1}}, 1, 4, 5, 6, 0, 0, 0},
        {"only zero sigmas", {{4, 5, 6, 1, 0, 0, 0}}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const MeanCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCoordAverager av;
        Fill(av, c.obs, AvgSourceGnss);
        Pnt mean;
        ASSERT_EQ(av.ComputeWeightedAverage(&mean), c.count);
        if (c.count == 0) {
            EXPECT_EQ(mean.GetY(), NOVALUE);
            EXPECT_EQ(mean.GetZ(), NOVALUE);
            continue;
        }
        EXPECT_NEAR(mean.GetY(), c.n, 1e-12);
        EXPECT_NEAR(mean.GetX(), c.e, 1e-12);
        EXPECT_NEAR(mean.GetZ(), c.z, 1e-12);
    }
}

TEST(CoordAverager, ResidualsUnderBothAzimuthOrigins)
{
    struct Case
    {
        const char* name;
        int direction;
        double azimuth;
    };
    // observation 3 east and 4 north of the mean: 5 away at atan(3/4)
    const double north = std::atan2(3.0, 4.0) * 180.0 / M_PI;
    // atan2(3, 4) is about 36.87 degrees from north, and counting from south turns it into about
    // 216.87.
    const Case cases[] = {{"from north", DIR_Azimuth, north}, {"from south", DIR_ReversedAzimuth, north + 180.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurveyUtility units;
        units.SetDirection(c.direction);
        ScriptedAvHost host;
        host.units = &units;
        // The averager is not handed the units, host or manager, yet the expected azimuth follows
        // the direction set in units, so keep this setup ahead of GetResidual. Locals are
        // destroyed in reverse order, so the manager goes before the host it points to, and the
        // host before the units.
        CCoordAv_CollectionManager manager;
        manager.SetHost(&host);
        CCoordAverager av;
        // The two used rows average to north 100, east 200, height 10. Row 0 is then 4 north and 3
        // east of the mean, and its height of 9 gives a residual of 1.0, not -1.0. The third row
        // is excluded and would shift the mean if it were counted.
        Fill(av, {{104, 203, 9, 1}, {96, 197, 11, 1}, {50, 50, 50, 0}});
        Pnt mean;
        ASSERT_EQ(av.ComputeAverage(&mean), 2);
        Pnt r;
        ASSERT_EQ(av.GetResidual(mean, 0, &r), 1);
        // The residual comes back in a Pnt whose X is the horizontal distance, Y the azimuth in
        // degrees and Z the height difference.
        EXPECT_NEAR(r.GetX(), 5.0, 1e-9);
        EXPECT_NEAR(r.GetY(), c.azimuth, 1e-9);
        EXPECT_NEAR(r.GetZ(), 1.0, 1e-12);
        // excluded and out of range: nothing, and the out-point says no value
        EXPECT_EQ(av.GetResidual(mean, 2, &r), 0);
        // r still held 5.0 from the call for row 0, so this shows that a refused call overwrites
        // the out-point.
        EXPECT_EQ(r.GetX(), NOVALUE);
        EXPECT_EQ(av.GetResidual(mean, 3, &r), 0);
        EXPECT_EQ(av.GetResidual(mean, -1, &r), 0);
    }
}

TEST(CoordAverager, AccessorsOutOfRangeAndCopies)
{
    CCoordAverager av;
    Fill(av, {{1, 2, 3, 1}, {4, 5, 6, 0}});
    // With two rows the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int bad : {-1, 2, 99}) {
        EXPECT_EQ(av.GetObservation(bad), nullptr);
        EXPECT_EQ(av.GetObservationPnt(bad), nullptr);
        EXPECT_EQ(av.IsObservationUsed(bad), 0);
        av.SetObservationUsed(bad, 0); // no change, no crash
    }
    // Row 0 is in use, so the 0 here comes from the null out-pointer and not from an empty mean.
    EXPECT_EQ(av.ComputeAverage(nullptr), 0);
    EXPECT_EQ(av.ComputeWeightedAverage(nullptr), 0);
    EXPECT_FALSE(av.GetPointId(nullptr));

    // an equal point is found, not added again
    const Pnt again = *av.GetObservationPnt(0);
    // The call passes used 0 and another source, but the stored row keeps its own used flag of 1,
    // as the check below shows. FindOrAddObservation therefore cannot be used to change that flag.
    EXPECT_EQ(av.FindOrAddObservation(again, 0, AvgSourceUser, "x"), av.GetObservation(0));
    EXPECT_EQ(av.GetCount(), 2);
    EXPECT_EQ(av.IsObservationUsed(0), 1);

    // a copy is deep: changing it leaves the original alone
    CCoordAverager copy(av);
    copy.SetObservationUsed(1, 1);
    copy.FindOrAddObservation(Pnt("z", 9, 9, 9), 1, 0, QString());
    EXPECT_EQ(av.IsObservationUsed(1), 0);
    EXPECT_EQ(av.GetCount(), 2);
    EXPECT_NE(copy.GetObservation(0), av.GetObservation(0));
    // Assignment replaces the two rows with the three of the copy; it does not append, which would
    // give 5.
    av = copy;
    EXPECT_EQ(av.GetCount(), 3);
    EXPECT_EQ(av.IsObservationUsed(1), 1);
}

// A single total station row among three turns the answer from 1 to 0.
TEST(CoordAverager, ValidationNeedsEveryObservationGnss)
{
    CCoordAverager gnss;
    Fill(gnss, {{1, 2, 3, 1}, {4, 5, 6, 1}}, AvgSourceGnss);
    gnss.SetMethod(1);
    EXPECT_EQ(gnss.ValidateObservations(), 1);
    gnss.FindOrAddObservation(Pnt("t", 7, 8, 9), 1, AvgSourceTotalStation, QString());
    EXPECT_EQ(gnss.ValidateObservations(), 0);
}

TEST(CoordAvManager, SourceTexts)
{
    struct Case
    {
        int kind;
        const char* text;
    };
    // Kind 7 is outside the known kinds and falls back to "User", so it does not survive the way
    // to text and back: its text parses as 0. Parsing gets lower case, so "gnss" must give 1 just
    // as "GNSS" would.
    for (const Case& c : {Case{0, "User"}, Case{1, "GNSS"}, Case{2, "TS"}, Case{7, "User"}}) {
        EXPECT_EQ(CCoordAv_CollectionManager::GetSourceText(c.kind), c.text);
        EXPECT_EQ(CCoordAv_CollectionManager::ParseSourceText(QString(c.text).toLower()), c.kind == 7 ? 0 : c.kind);
    }
    EXPECT_EQ(CCoordAv_CollectionManager::ParseSourceText("rover"), 0);
}

TEST(CoordAvManager, SortedByNameFoundWithoutCase)
{
    CCoordAv_CollectionManager manager;
    // Averagers keep the raw point pointer, as the GetPoint check below shows. Holding the points
    // by unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<CgPoint>> pts;
    for (const char* name : {"10", "a1", "9", "B", "100"}) {
        pts.push_back(MakeJobPoint(name, 1, 2, 3));
        ASSERT_TRUE(manager.CreateAverager(pts.back().get(), pts.back()->getPnt(), AvgSourceTotalStation));
    }
    QStringList order;
    for (int i = 0; i < manager.GetCount(); ++i) {
        QString id;
        manager.GetAt(i)->GetPointId(&id);
        order << id;
    }
    // Numbers go by value, so 9 precedes 10 although plain text order would put it after 100.
    // Letters follow without regard to case, so a1 precedes B, where character codes would put B
    // first.
    EXPECT_EQ(order, QStringList({"9", "10", "100", "a1", "B"}));
    EXPECT_EQ(manager.GetAt(5), nullptr);
    EXPECT_EQ(manager.GetAt(-1), nullptr);

    CCoordAverager* a = nullptr;
    ASSERT_TRUE(manager.FindById("A1", &a));
    EXPECT_EQ(a->GetPoint(), pts[1].get());
    auto upper = MakeJobPoint("A1", 0, 0, 0);
    // upper is another object than the stored point, so the match is by name. A null out-pointer
    // is accepted when just the answer is wanted.
    EXPECT_EQ(manager.FindByPoint(upper.get(), nullptr), 1);
    // a second averager of the same name (in any case) is refused
    EXPECT_EQ(manager.CreateAverager(upper.get(), upper->getPnt(), 0), nullptr);
    // An averager that AddAverager refuses stays with the caller, which is why it is deleted here.
    auto* dup = new CCoordAverager();
    dup->SetPoint(upper.get());
    EXPECT_EQ(manager.AddAverager(dup), 0);
    delete dup;
    EXPECT_EQ(manager.AddAverager(nullptr), 0);
    // a still pointed to the averager of a1, so the null below shows that a failed look-up clears
    // the out-pointer.
    EXPECT_EQ(manager.FindByPoint(nullptr, &a), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(manager.GetOrCreateAverager(nullptr), nullptr);
    EXPECT_EQ(manager.GetCount(), 5);

    manager.RemoveAll();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(manager.FindById("a1", nullptr));
}

TEST(CoordAvManager, PendingHelperOwnership)
{
    // Declared before the manager so that it outlives it, because a helper adds to this counter
    // when it is destroyed.
    int destroyed = 0;
    CCoordAv_CollectionManager manager;
    manager.SetPendingHelper(new RecordingHelper(&destroyed));
    manager.SetPendingHelper(nullptr); // changes nothing
    EXPECT_NE(manager.GetPendingHelper(), nullptr);
    EXPECT_EQ(destroyed, 0);
    manager.SetPendingHelper(new RecordingHelper(&destroyed)); // replaces and deletes the first
    EXPECT_EQ(destroyed, 1);
    // RemoveAll also deletes the pending helper, which takes the counter from 1 to 2.
    manager.RemoveAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(manager.GetPendingHelper(), nullptr);
    // without a helper or point the store flow does nothing
    ScriptedAvHost host;
    manager.SetHost(&host);
    auto p = MakeJobPoint("1", 0, 0, 0);
    // The helper went with RemoveAll, so this call has a point but no helper. The next one has a
    // helper but no point.
    manager.AddObservation(p.get());
    manager.SetPendingHelper(new RecordingHelper(&destroyed));
    manager.AddObservation(nullptr);
    EXPECT_EQ(host.dialogRuns, 0);
    EXPECT_EQ(manager.GetCount(), 0);
}

} // namespace

// The list order is the point-name order also where plain numbers meet
// names with leading zeros, letters or more digits than a number holds, and
// after averagers join a list that was already sorted.
TEST(CoordAvManager, ListOrderIsTheNameOrderForEveryKindOfName)
{
    CCoordAv_CollectionManager manager;
    std::vector<std::unique_ptr<CgPoint>> pts;
    QStringList expected;
    // Also notes the name, so that the expected order can be worked out from the same set. A
    // failed ASSERT leaves the lambda only.
    const auto add = [&](const QString& name) {
        pts.push_back(MakeJobPoint(name, 1, 2, 3));
        ASSERT_TRUE(manager.CreateAverager(pts.back().get(), pts.back()->getPnt(), AvgSourceTotalStation));
        expected << name;
    };
    const auto order = [&] {
        QStringList out;
        for (int i = 0; i < manager.GetCount(); ++i) {
            QString id;
            manager.GetAt(i)->GetPointId(&id);
            out << id;
        }
        return out;
    };
    // Sorts a copy with CompareNames itself, so the test ties the list order to that function and
    // not to a fixed list. A change of the naming rules there does not need a change here.
    const auto byName = [&] {
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return CPntNames::CompareNames(a, b) < 0; });
        return sorted;
    };
    // The long name of a 1 and zeros is past the range of a 64-bit integer, so an order built on
    // converted numbers would fail on it. "10" and "010" have the same value but are two names,
    // and both must be accepted.
    for (const char* name : {"10", "010", "9", "0", "1000000000000000000000", "999999999999999999", "2a", "A2",
                             "a10", "10b", "100"})
        add(QString::fromLatin1(name));
    EXPECT_EQ(order(), byName());
    // order() has already read the list, so these names join one that is sorted and must still
    // land in their places.
    for (const char* name : {"5", "09", "1000000000000000000001", "b"})
        add(QString::fromLatin1(name));
    EXPECT_EQ(order(), byName()) << "averagers added after a sort";
    manager.RemoveAll();
    expected.clear();
    add(QStringLiteral("7"));
    EXPECT_EQ(order(), QStringList({"7"})) << "an emptied list starts afresh";
}
