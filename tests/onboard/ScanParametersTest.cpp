// The scan record of the onboard builds: its defaults and copies, the rules
// of its setters, the checks of the scan area and the resolution, how its
// points are read out, and the progress that the instrument's reader thread
// reports to the main window.
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "messages/RegisteredMessages.h"
#include "job/RawTestSupport.h"
#include "onboard/scan/ScanParameters.h"
#include "platform/mfc/Wnd.h"
#include "ScanTestSupport.h"
#include "support/TestSupport.h"
#include "tools/Subject.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A comparison with NaN is false, so a check that only asks whether a value is too large would let
// it through. The infinities test both open ends.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A record with no field left at its default.
CScanParameters Changed()
{
    CScanParameters s;
    s.SetScanType(CScanParameters::TypeRectangle);
    // Rate 3 also turns the scan mode to 1, which is why no mode is set here.
    s.SetScanRate(3);
    s.SetStoreSnr(0);
    s.SetArtifactFilter(1);
    s.SetRefDistance(35.5);
    s.SetHzResolution(0.25);
    s.SetVResolution(0.125);
    s.SetDistFilter(1);
    s.SetMinDistance(1.5);
    s.SetMaxDistance(250.0);
    s.SetOrientationOffset(12.5);
    QString message;
    // EXPECT is used because the fatal ASSERT macros work only in functions that return nothing,
    // and this one returns the record.
    EXPECT_EQ(s.AddPoint(10.0, 80.0, 15.0, 1, 2, message), 1);
    EXPECT_EQ(s.AddPoint(40.0, 95.0, -99999999.0, 3, 4, message), 1);
    s.SetProgress(100);
    s.SetScanFileName(QStringLiteral("\\Scans\\\"a.xyz\""));
    s.SetStartTime(QDateTime(QDate(2025, 4, 1), QTime(8, 0, 0)));
    s.SetEndTime(QDateTime(QDate(2025, 4, 1), QTime(9, 30, 15)));
    s.SetVideoOn(1);
    s.SetVideoMode(1);
    s.SetVideoInterval(3);
    s.SetVideoLevel(7);
    return s;
}

// The English texts, for the messages of the checks.
class ScanRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing text would load as an empty string, and comparing a message with it would then
        // prove nothing. The fixture therefore stops before the test body.
        for (int id : {15735, 16144, 16145, 16146, 16197, 16198, 16199, 16200})
            ASSERT_FALSE(CLoadStr(id).isEmpty()) << "text " << id;
    }
    // As a member it exists before SetUp loads the texts and lasts until the test body is done.
    RawTestApp app;
};

// Two points of the given angles in a record of the given type.
CScanParameters Area(int type, std::initializer_list<std::pair<double, double>> points, double offset = 0.0)
{
    // The record takes as many points as the list holds. A refused point is reported as a failure
    // but does not stop the loop, so the record would come back with fewer points.
    CScanParameters s;
    s.SetScanType(type);
    s.SetOrientationOffset(offset);
    QString message;
    for (const auto& [hz, v] : points)
        EXPECT_EQ(s.AddPoint(hz, v, -99999999.0, 0, 0, message), 1) << message.toStdString();
    return s;
}

} // namespace

TEST_F(ScanRecord, ANewRecordHasTheDefaults)
{
    const QDateTime before = QDateTime::currentDateTime();
    const CScanParameters s;
    const QDateTime after = QDateTime::currentDateTime();
    // Whole numbers and lengths go through one table as doubles. Exact comparison works because
    // the values are only stored and read back, not calculated.
    struct Case { const char* what; double got, want; };
    const Case cases[] = {
        {"type", double(s.GetScanType()), 2},          {"rate", double(s.GetScanRate()), 0},
        {"mode", double(s.GetScanMode()), 0},          {"snr", double(s.GetStoreSnr()), 1},
        {"artifacts", double(s.GetArtifactFilter()), 0}, {"reference", s.GetRefDistance(), 20.0},
        {"hz resolution", s.GetHzResolution(), 0.1},   {"v resolution", s.GetVResolution(), 0.1},
        {"filter", double(s.GetDistFilter()), 0},      {"min", s.GetMinDistance(), -99999999.0},
        {"max", s.GetMaxDistance(), 99999999.0},       {"points", double(s.GetPointCount()), 0},
        {"offset", s.GetOrientationOffset(), 0.0},     {"progress", double(s.GetProgress()), 0},
        {"video", double(s.GetVideoOn()), 0},          {"video mode", double(s.GetVideoMode()), 0},
        {"interval", double(s.GetVideoInterval()), 10}, {"level", double(s.GetVideoLevel()), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(s.GetScanFileName(true).isEmpty());
    EXPECT_EQ(s.IsScanComplete(), 0);
    // Both times are the moment the record was made.
    EXPECT_TRUE(s.GetStartTime().isValid());
    // The record reads the clock itself, so its time can only be enclosed between one reading
    // before it was made and one after.
    EXPECT_GE(s.GetStartTime(), before);
    EXPECT_LE(s.GetStartTime(), after);
    EXPECT_EQ(s.GetEndTime(), s.GetStartTime());
}

TEST_F(ScanRecord, CopyAndAssignmentCarryEveryFieldAndShareNothing)
{
    const CScanParameters original = Changed();
    const ScanSnapshot want(original);
    // If the changed record looked like a new one, a copy that carried nothing would pass as well.
    ASSERT_FALSE(want == ScanSnapshot(CScanParameters())) << "the fixture differs from the defaults";

    CScanParameters copied(original);
    EXPECT_TRUE(ScanSnapshot(copied) == want) << "copy";
    CScanParameters assigned;
    assigned = original;
    EXPECT_TRUE(ScanSnapshot(assigned) == want) << "assignment";
    // An assignment that emptied its own point list before copying from the source would lose both
    // points here.
    assigned = assigned;
    EXPECT_TRUE(ScanSnapshot(assigned) == want) << "self-assignment";

    // Changing the copy leaves the original as it was.
    QString message;
    // The points are the part that two records could come to share, so the copy's list is emptied
    // and refilled. It then holds 1 point, while the original must still match the snapshot with
    // its 2.
    copied.ClearArea();
    copied.AddPoint(1.0, 2.0, 3.0, 0, 0, message);
    copied.ResetResult();
    copied.SetScanType(CScanParameters::TypePolygon);
    EXPECT_TRUE(ScanSnapshot(original) == want);
    EXPECT_EQ(copied.GetPointCount(), 1);
    // What the workflow writes back: settings and area stay, the result goes.
    EXPECT_EQ(copied.GetProgress(), 0);
    EXPECT_TRUE(copied.GetScanFileName(true).isEmpty());
    EXPECT_EQ(copied.GetHzResolution(), 0.25);
}

TEST_F(ScanRecord, SettersKeepTheirRules)
{
    CScanParameters s;
    struct Type { int set, want; };
    // The order of the rows matters because one record runs through them all. A type outside 0 to
    // 4 is ignored and the previous one stays: 5 and -1 after 4 read back 4, and 99 after 1 reads
    // back 1.
    const Type types[] = {{0, 0}, {4, 4}, {5, 4}, {-1, 4}, {3, 3}, {1, 1}, {99, 1}, {2, 2}};
    for (const Type& t : types) {
        s.SetScanType(t.set);
        EXPECT_EQ(s.GetScanType(), t.want) << t.set;
    }
    struct Rate { int rate, mode; };
    // The mode follows the rate: 1 for rate 3, 0 for the others. Rate 3 comes twice so that the
    // way back to mode 0 is tested from it each time.
    const Rate rates[] = {{3, 1}, {1, 0}, {3, 1}, {2, 0}, {0, 0}};
    for (const Rate& r : rates) {
        s.SetScanRate(r.rate);
        EXPECT_EQ(s.GetScanRate(), r.rate);
        EXPECT_EQ(s.GetScanMode(), r.mode) << "rate " << r.rate;
    }
}

TEST_F(ScanRecord, TypeCodesAndTheVideoOption)
{
    struct Case { int type, create, raw, video; };
    // The two codes are separate mappings: types 1 and 2 change places in the raw code, and type 4
    // shares both codes with type 0. Video was switched on in each case, yet types 1 and 4 report
    // it as off.
    const Case cases[] = {{0, 0, 0, 1}, {1, 1, 2, 0}, {2, 2, 1, 1}, {3, 3, 3, 1}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        CScanParameters s;
        s.SetVideoOn(1);
        s.SetScanType(c.type);
        EXPECT_EQ(s.GetCreateScanType(), c.create) << c.type;
        EXPECT_EQ(s.GetRawTypeCode(), c.raw) << c.type;
        EXPECT_EQ(s.GetVideoOn(), c.video) << c.type;
    }
}

// The range test comes before the limit, and a refused point changes nothing,
// whether added or set.
TEST_F(ScanRecord, ZenithChecksRefuseInOrderAndChangeNothing)
{
    struct Case { double hz, v; int message; };
    // The message number is 0 where the point is accepted. The zenith must lie in 0 to 180 (16200)
    // and then not exceed 141.3 (16199). 180.1 breaks both rules and gets 16200, which shows the
    // order. The horizontal angle has no range, so -720 passes, but it must be finite.
    const Case cases[] = {
        {10, 0.0, 0},     {10, 141.3, 0},   {10, 90.0, 0},    {-720, 45, 0},     {10, 141.31, 16199},
        {10, 180.0, 16199}, {10, -0.1, 16200}, {10, 180.1, 16200}, {10, kNaN, 16200}, {10, kInf, 16200},
        {10, -kInf, 16200}, {kNaN, 90, 16200}, {kInf, 90, 16200}, {-kInf, 90, 16200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hz " << c.hz << " v " << c.v);
        // Each case starts from a record with one valid point, so a refused call has something it
        // could damage. The count is then 1 after a refusal and 2 after an accepted point.
        CScanParameters s = Area(0, {{1.0, 2.0}});
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(s.AddPoint(c.hz, c.v, 5.0, 1, 1, message), c.message ? 0 : 1);
        EXPECT_EQ(s.GetPointCount(), c.message ? 1 : 2);
        EXPECT_EQ(message, c.message ? CLoadStr(c.message) : QStringLiteral("untouched"));

        message = QStringLiteral("untouched");
        // The added point went to the end, so index 0 still holds 1.0 and 2.0 when it is set.
        EXPECT_EQ(s.SetPoint(0, c.hz, c.v, message), c.message ? 0 : 1);
        double hz = 0, v = 0, d = 0;
        ASSERT_EQ(s.GetPointData(0, &hz, &v, &d), 1);
        // The case's own angles are expected back only when it was accepted, so NaN, which equals
        // nothing, is never the expected value.
        EXPECT_EQ(hz, c.message ? 1.0 : c.hz);
        EXPECT_EQ(v, c.message ? 2.0 : c.v);
        EXPECT_EQ(d, -99999999.0) << "SetPoint keeps the distance";
        EXPECT_EQ(message, c.message ? CLoadStr(c.message) : QStringLiteral("untouched"));
    }
}

TEST_F(ScanRecord, IndexesOutsideTheAreaGiveNothingAndChangeNothing)
{
    CScanParameters s = Area(0, {{1.0, 2.0}, {3.0, 4.0}});
    // With two points the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 100}) {
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(s.SetPoint(index, 5.0, 6.0, message), 0) << index;
        EXPECT_EQ(message, QStringLiteral("untouched")) << "no message for an index";
        // Five different starting values show both an output that was written and two that were
        // exchanged.
        double hz = 7.0, v = 8.0, d = 9.0;
        int a = 10, b = 11;
        EXPECT_EQ(s.GetPoint(index, hz, v), 0);
        EXPECT_EQ(s.GetPointData(index, &hz, &v, &d, &a, &b), 0);
        EXPECT_EQ(std::make_tuple(hz, v, d, a, b), std::make_tuple(7.0, 8.0, 9.0, 10, 11)) << index;
    }
    // The two records are made apart in time: their start and end times may differ by a tick.
    const ScanSnapshot got(s);
    ScanSnapshot want(Area(0, {{1.0, 2.0}, {3.0, 4.0}}));
    want.start = got.start;
    want.end = got.end;
    EXPECT_TRUE(got == want);
}

TEST_F(ScanRecord, PointsReadOutWithTheOffsetAndNoReduction)
{
    CScanParameters s;
    s.SetOrientationOffset(90.0);
    QString message;
    ASSERT_EQ(s.AddPoint(300.0, 75.0, 12.5, 3, 4, message), 1);
    double hz = 0, v = 0;
    // GetPoint gives radians and GetPointData degrees. Both add the offset to the horizontal angle
    // only: 300 + 90 = 390 degrees, or about 6.807 radians, while the zenith stays 75.
    ASSERT_EQ(s.GetPoint(0, hz, v), 1);
    EXPECT_DOUBLE_EQ(hz, 390.0 * kPi / 180.0) << "a whole turn and a quarter, not reduced";
    EXPECT_DOUBLE_EQ(v, 75.0 * kPi / 180.0);

    double degrees = 0, zenith = 0, distance = 0;
    int a = 0, b = 0;
    ASSERT_EQ(s.GetPointData(0, &degrees, &zenith, &distance, &a, &b), 1);
    EXPECT_EQ(std::make_tuple(degrees, zenith, distance, a, b), std::make_tuple(390.0, 75.0, 12.5, 3, 4));
    // Each output may be left out.
    double only = 0;
    EXPECT_EQ(s.GetPointData(0, nullptr, nullptr, &only), 1);
    EXPECT_EQ(only, 12.5);
    // Success depends on the index alone, so the call returns 1 even when no output is asked for.
    EXPECT_EQ(s.GetPointData(0, nullptr, nullptr), 1);

    s.ClearArea();
    EXPECT_EQ(s.GetPointCount(), 0);
    EXPECT_EQ(s.GetPointData(0, &degrees, &zenith), 0);
}

TEST_F(ScanRecord, UnwrapHzMovesByAWholeTurnTowardTheReference)
{
    struct Case { double reference, hz, want; };
    // An angle more than 180 degrees from the reference moves by one turn toward it, while exactly
    // 180 stays. For 350 and 10 the difference is -340, so 10 becomes 370. For 720 and 10 a single
    // turn is added: the result is 370, not 730. Results may therefore lie outside 0 to 360.
    const Case cases[] = {
        {350, 10, 370},       {10, 350, -10},      {100, 120, 120},       {0, 180, 180},
        {180, 0, 0},          {180 + 1e-9, 0, 360}, {0, 180 + 1e-9, 180 + 1e-9 - 360},
        {720, 10, 370},       {370, 10, 370},
    };
    for (const Case& c : cases) {
        // The angle is changed in place, so the constant table entry is copied first.
        double hz = c.hz;
        CScanParameters::UnwrapHz(c.reference, hz);
        EXPECT_DOUBLE_EQ(hz, c.want) << c.reference << " " << c.hz;
    }
}

TEST_F(ScanRecord, CheckAreaOfTheRectangularTypes)
{
    const double minute = 1.0 / 60.0;
    struct Case
    {
        const char* what;
        int type;
        std::vector<std::pair<double, double>> points;
        int message;
    };
    // The corners must be at least one minute apart horizontally, measured the shorter way round:
    // 359 degrees 59.5 minutes leaves half a minute to the full turn and is refused like half a
    // minute itself. 359.983333 leaves just over a minute and passes. Types 1, 2 and 3 pass
    // whatever points they have.
    const Case cases[] = {
        {"half a minute apart", 0, {{100.0, 80.0}, {100.0 + 0.5 * minute, 100.0}}, 16145},
        {"359 59.5 apart", 0, {{0.0, 80.0}, {359.0 + 59.5 * minute, 100.0}}, 16145},
        {"the same across north the other way", 4, {{359.0 + 59.5 * minute, 80.0}, {0.0, 100.0}}, 16145},
        {"one minute apart", 0, {{100.0, 80.0}, {100.0 + minute, 100.0}}, 0},
        {"359.983333 apart", 0, {{0.0, 80.0}, {359.983333, 100.0}}, 0},
        {"vertically half a minute", 0, {{0.0, 80.0}, {20.0, 80.0 + 0.5 * minute}}, 16146},
        {"vertically one minute", 4, {{0.0, 80.0}, {20.0, 80.0 + minute}}, 0},
        {"one point", 0, {{0.0, 80.0}}, 16144},
        {"three points", 4, {{0.0, 80.0}, {10.0, 90.0}, {20.0, 100.0}}, 16144},
        {"a full dome has no area", 1, {}, 0},
        {"nor has the window", 3, {}, 0},
        {"a polygon is not checked here", 2, {{0.0, 80.0}}, 0},
    };
    for (const Case& c : cases) {
        CScanParameters s;
        s.SetScanType(c.type);
        // The marker is set before the points are added, so it also relies on accepted points
        // leaving the message alone. CheckArea writes to it only when it refuses.
        QString message = QStringLiteral("untouched");
        for (const auto& [hz, v] : c.points)
            ASSERT_EQ(s.AddPoint(hz, v, 0, 0, 0, message), 1) << c.what;
        EXPECT_EQ(s.CheckArea(message), c.message ? 0 : 1) << c.what;
        EXPECT_EQ(message, c.message ? CLoadStr(c.message) : QStringLiteral("untouched")) << c.what;
    }
}

TEST_F(ScanRecord, CheckResolutionAgainstTheExtentOfTheArea)
{
    struct Case
    {
        const char* what;
        int type;
        std::vector<std::pair<double, double>> points;
        double offset, hzRes, vRes;
        int message;
    };
    // Both areas are 20 degrees wide across north: 10 counts as 370, and 370 - 350 = 20. Their
    // zenith spans differ, 20 for the two corners and 30 for the polygon.
    const std::vector<std::pair<double, double>> across = {{350.0, 80.0}, {10.0, 100.0}};
    const std::vector<std::pair<double, double>> polygon = {{350.0, 80.0}, {10.0, 90.0}, {5.0, 110.0}};
    // A step must be smaller than the span by more than a small tolerance: against 20 degrees,
    // 19.9995 is refused and 19.998 accepted. For two corners the order counts, so 10 to 350 spans
    // 340 and a step of 300 fits. With the offset of 15 the polygon reads 355, 15 and 365. Taking
    // 15 as 375 gives a span of 20 again. Types 1 and 3 have no extent to compare with, so even
    // 400 passes.
    const Case cases[] = {
        {"350 to 10 at 20", 0, across, 0, 20.0, 0.1, 16197},
        {"350 to 10 at 19.9", 0, across, 0, 19.9, 0.1, 0},
        {"within the tolerance", 0, across, 0, 19.9995, 0.1, 16197},
        {"just outside it", 4, across, 0, 19.998, 0.1, 0},
        {"10 to 350 the long way", 0, {{10.0, 80.0}, {350.0, 100.0}}, 0, 300.0, 0.1, 0},
        {"vertical span 20 at 20", 0, across, 0, 0.1, 20.0, 16198},
        {"vertical span 20 at 19.9", 4, across, 0, 0.1, 19.9, 0},
        {"a step that is no number", 0, across, 0, kNaN, 0.1, 16197},
        {"one corner", 0, {{0.0, 80.0}}, 0, 0.1, 0.1, 16144},
        {"a polygon across north at 20", 2, polygon, 0, 20.0, 0.1, 16197},
        {"a polygon across north at 19.9", 2, polygon, 0, 19.9, 0.1, 0},
        {"its vertical span 30", 2, polygon, 0, 0.1, 30.0, 16198},
        {"across north only by the offset", 2, {{340.0, 80.0}, {0.0, 90.0}, {350.0, 100.0}}, 15.0, 20.0, 0.1, 16197},
        {"the same below its span", 2, {{340.0, 80.0}, {0.0, 90.0}, {350.0, 100.0}}, 15.0, 19.9, 0.1, 0},
        {"a polygon of two points", 2, across, 0, 0.1, 0.1, 15735},
        {"a full dome", 1, {}, 0, 400.0, 400.0, 0},
        {"the window", 3, {}, 0, 400.0, 400.0, 0},
    };
    for (const Case& c : cases) {
        CScanParameters s;
        s.SetScanType(c.type);
        s.SetOrientationOffset(c.offset);
        s.SetHzResolution(c.hzRes);
        s.SetVResolution(c.vRes);
        QString message;
        for (const auto& [hz, v] : c.points)
            ASSERT_EQ(s.AddPoint(hz, v, 0, 0, 0, message), 1) << c.what;
        // The old text is put in after the points, directly before the check. Unlike CheckArea,
        // this check empties the message even when it accepts.
        message = QStringLiteral("stale");
        EXPECT_EQ(s.CheckResolution(message), c.message ? 0 : 1) << c.what;
        EXPECT_EQ(message, c.message ? CLoadStr(c.message) : QString()) << c.what << ": cleared first";
    }
}

TEST_F(ScanRecord, CompleteOnlyWithFullProgressAndAFileName)
{
    struct Case { int progress; const char* file; int complete; };
    // Progress counts as full from 100 upward, so 120 is complete too, but without a file name
    // even 100 is not.
    const Case cases[] = {{100, "s.xyz", 1}, {120, "s.xyz", 1}, {99, "s.xyz", 0}, {100, "", 0}, {0, "", 0}};
    for (const Case& c : cases) {
        CScanParameters s;
        s.SetProgress(c.progress);
        s.SetScanFileName(QString::fromLatin1(c.file));
        EXPECT_EQ(s.IsScanComplete(), c.complete) << c.progress << " " << c.file;
        s.ResetResult();
        EXPECT_EQ(s.IsScanComplete(), 0);
    }
}

TEST_F(ScanRecord, TheFileNameAloneOrAsTheInstrumentReportedIt)
{
    struct Case { const char* stored; const char* bare; };
    // The bare name is what follows the last slash of either kind, without quotation marks. The
    // quotes may enclose the name alone or the whole path. The two mixed paths end in a different
    // kind of slash each, and a path that ends in one gives an empty name.
    const Case cases[] = {
        {R"(\Data\Scans\"s1.xyz")", "s1.xyz"},
        {R"("\Data\Scans\s1.xyz")", "s1.xyz"},
        {"/home/u/scans/scan 2.pts", "scan 2.pts"},
        {R"(C:\a/b\c.xyz)", "c.xyz"},
        {R"(\a\b/c.xyz)", "c.xyz"},
        {"plain.xyz", "plain.xyz"},
        {R"(\Data\)", ""},
        {"", ""},
        {R"("")", ""},
    };
    for (const Case& c : cases) {
        CScanParameters s;
        const QString stored = QString::fromUtf8(c.stored);
        s.SetScanFileName(stored);
        EXPECT_EQ(s.GetScanFileName(false), QString::fromUtf8(c.bare)) << c.stored;
        EXPECT_EQ(s.GetScanFileName(true), stored) << "the stored name stays as it came";
    }
}

namespace {

// A main window that counts the progress messages, and a marker message
// posted after the last one, so that a test knows it has seen them all.
class ProgressWindow : public CWnd
{
public:
    static constexpr UINT kMarker = WM_USER + 0x3A1;
    ProgressWindow()
    {
        Create(nullptr, CRect(0, 0, 40, 30));
        MapMessage(QvMessages().T2_ScanProgress, [this](WPARAM w, LPARAM l) {
            // The count and the list are touched only by the thread that handles the window's
            // messages, so they need no lock.
            ++posts;
            if (w != 0 || l != 0)
                ++withParameters;
            // The value is read when the message is handled, not when it was posted, so it may
            // already be a later one. Without a record the window only counts.
            if (scan)
                seen.push_back(scan->GetProgress());
            return LRESULT(0);
        });
        MapMessage(kMarker, [this](WPARAM, LPARAM) {
            marked = true;
            return LRESULT(0);
        });
    }
    // All posts made before this call have been handled when it returns.
    bool Drain()
    {
        // The flag is cleared before the marker is posted, so a marker from an earlier call cannot
        // end the wait.
        marked = false;
        ::PostMessage(GetSafeHwnd(), kMarker, 0, 0);
        return qvtest::PumpUntil([this] { return marked; });
    }
    int posts = 0;
    int withParameters = 0;
    bool marked = false;
    // The window does not own the record. It must exist as long as progress messages can still be
    // handled.
    const CScanParameters* scan = nullptr;
    std::vector<int> seen;
};

} // namespace

// The reader thread reports progress and the file name while the
// user-interface thread reads the record; each change reaches the main window
// once, with the new value already stored.
TEST(ScanProgress, EachChangeFromTheReaderThreadPostsOnce)
{
    RawTestApp app;
    ProgressWindow window;
    app.m_pMainWnd = &window;
    CScanParameters scan;
    window.scan = &scan;

    // Only a value that differs from the one before it counts as a change: of these eleven
    // reports, five do.
    const int reports[] = {0, 0, 5, 5, 5, 40, 40, 41, 99, 100, 100};
    // The flag is set after the last report, so once the loop below sees it every value has been
    // stored.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i)
            scan.SetScanFileName(QStringLiteral("\\Scans\\\"run_%1.xyz\"").arg(i));
        for (int p : reports)
            scan.SetProgress(p);
        done = true;
    });
    // Meanwhile the control page reads the record.
    int last = 0;
    bool ordered = true;
    while (!done.load()) {
        const int p = scan.GetProgress();
        ordered = ordered && p >= last;
        last = p;
        // The name is read while the other thread replaces it. It must be empty or a whole
        // reported name, never a mixture of two.
        const QString name = scan.GetScanFileName(false);
        EXPECT_TRUE(name.isEmpty() || name.startsWith(QStringLiteral("run_"))) << name.toStdString();
        scan.IsScanComplete();
        // Messages are handled inside the loop, so the window reads the record while the thread is
        // still writing to it.
        QCoreApplication::processEvents();
    }
    // The join comes before the first fatal assertion, because leaving the test with a thread
    // still joinable would end the whole program.
    reader.join();
    EXPECT_TRUE(ordered) << "progress never went back";
    ASSERT_TRUE(window.Drain());
    EXPECT_EQ(window.posts, 5) << "5, 40, 41, 99 and 100: one each; 0 on a new record and repeats post nothing";
    EXPECT_EQ(window.withParameters, 0);
    ASSERT_FALSE(window.seen.empty());
    // The first message belongs to 5, but the record may have moved on before it was handled, so
    // only a lower bound holds. The last value seen must be 100.
    EXPECT_GE(window.seen.front(), 5) << "the window reads the value that was posted";
    EXPECT_EQ(window.seen.back(), 100);
    EXPECT_EQ(scan.GetScanFileName(false), QStringLiteral("run_49.xyz"));
    EXPECT_EQ(scan.IsScanComplete(), 1);

    // The same value again, on either thread: nothing more.
    std::thread again([&] { scan.SetProgress(100); });
    again.join();
    scan.SetProgress(100);
    ASSERT_TRUE(window.Drain());
    EXPECT_EQ(window.posts, 5);
    // The window is destroyed before the application, which was made first, so the application
    // must not keep a pointer to it.
    app.m_pMainWnd = nullptr;
}

// A reply that arrives while the program shuts down finds no main window (or
// no application): the value is kept and nothing is posted.
TEST(ScanProgress, WithoutAMainWindowTheValueIsKeptAndNothingPosted)
{
    {
        // This record lives and ends before the application below is made.
        CScanParameters scan;
        scan.SetProgress(30);
        EXPECT_EQ(scan.GetProgress(), 30) << "no application";
    }
    RawTestApp app;
    // The window exists but is not set as the main window, so a message sent to it by mistake
    // would still be counted.
    ProgressWindow window;
    CScanParameters scan;
    std::thread reader([&] { scan.SetProgress(60); });
    reader.join();
    EXPECT_EQ(scan.GetProgress(), 60);
    ASSERT_TRUE(window.Drain());
    EXPECT_EQ(window.posts, 0) << "the window is nobody's main window";
    app.m_pMainWnd = &window;
    // The value has to differ from the stored 60, since a repeated value posts nothing even with a
    // main window.
    scan.SetProgress(61);
    ASSERT_TRUE(window.Drain());
    EXPECT_EQ(window.posts, 1);
    app.m_pMainWnd = nullptr;
}

namespace {

class CountingView : public CScanProgressView
{
public:
    void UpdateControls() override { ++updates; }
    int updates = 0;
};

} // namespace

TEST(ScanProgressObserver, RefreshesTheViewItHoldsAndNothingWithout)
{
    // The subject is made first and so destroyed last, after the observers attached to it.
    CSubject subject;
    CScanProgressObserver observer;
    ASSERT_EQ(subject.Attach(&observer), 1);
    EXPECT_EQ(observer.GetWindow(), nullptr) << "made without a window";
    subject.Notify(0, 0, 0);

    // The view is made after the observer and is destroyed before it. The observer holds only a
    // pointer, which is set back to null further down while the view still exists.
    CountingView view;
    observer.SetWindow(&view);
    EXPECT_EQ(observer.GetWindow(), &view);
    subject.Notify(0, 0, 0);
    // The arguments make no difference: each notification refreshes the view once, so two of them
    // give 2.
    subject.Notify(1, 2, 3);
    EXPECT_EQ(view.updates, 2);

    observer.SetWindow(nullptr);
    subject.Notify(0, 0, 0);
    EXPECT_EQ(view.updates, 2);
    {
        // This observer is destroyed at the end of the block while still attached. Its destruction
        // must take it off the list, or the next notification would reach a dead object. The count
        // of 1 is the outer observer.
        CScanProgressObserver gone;
        subject.Attach(&gone);
    }
    subject.Notify(0, 0, 0);
    EXPECT_EQ(subject.GetCount(), 1) << "an observer that goes leaves the subject";
}
