// Storing measured and automatically recorded GNSS points in a real job:
// point store over a dBASE table, raw file read back with its own reader.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "gnss/core/ManagerSupport.h"
#include "gnss/store/G2PointStore.h"
#include "gnss/store/SaveRawHelperGnss.h"
#include "job/RawTestSupport.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

namespace {

class JobHost : public DesignHost
{
public:
    CgPointsQV* job = nullptr;
    CgPointsQV* jobPointGroup() const override { return job; }
};

// A job (point store and raw file) and the store host's records.
struct Job
{
    // The hooks set here capture this and sit in a host that all callers share, so a Job must not
    // be copied or moved, and only one can be in use at a time.
    Job()
    {
        setDesignHost(&rules);
        store = new CSvPnts;
        auto* g = new CgPointsQV;
        rules.job = g;
        store->SetPointGroup(g);
        store->SetStakingList(&staking);
        EXPECT_EQ(g->OpenDatabase(dir.file("job.dbf")), 1);
        // records() reads the file by its path while raw still has it open, so each record must
        // reach the file at once.
        raw.SetFlushEachWrite(1);
        EXPECT_TRUE(raw.OpenForJob(dir.file("job.raw"), 1));
        EXPECT_TRUE(raw.Open(1));

        G2StoreHost& h = g2StoreHost();
        h = G2StoreHost();
        h.pointStore = [this] { return store; };
        h.rawFile = [this] { return &raw; };
        h.nextPointId = [this] { return nextId; };
        h.advancePointId = [this](const QString& id) { nextId = store->GetNextFreeName(id); };
        h.currentCode = [] { return QStringLiteral("TREE"); };
        h.lineMode = [this] { return lineMode; };
        h.setLineMode = [this](int m) { lineMode = m; };
        h.addPointToFigure = [this](const Pnt& p, int mode) { joined << QStringLiteral("%1@%2").arg(p.GetIdTxt()).arg(mode); };
        h.report = [this](const QString& t) { reports << t; };
    }
    ~Job()
    {
        // The hooks go first: they lead to store, raw and this object, which are about to be
        // closed or destroyed.
        g2StoreHost() = G2StoreHost();
        raw.Close();
        delete store;
        setDesignHost(nullptr);
    }
    QStringList records()
    {
        return ReadAllRecords(dir.file("job.raw"));
    }
    QStringList recordsStarting(const QString& code)
    {
        // The code goes into the expression unescaped and is matched at the start of the record.
        // The comma in "GS," keeps out a longer code that begins with GS.
        return records().filter(QRegularExpression(QStringLiteral("^") + code));
    }

    JobHost rules;
    StakingListQV staking;
    qvtest::TempFolder dir;
    CSvPnts* store = nullptr;
    CTDSRaw raw;
    QString nextId = QStringLiteral("5");
    int lineMode = 0;
    QStringList joined, reports;
};

// An RTK-fixed epoch in which only the time and the grid north and east vary. Latitude 48.1 and
// elevation 400 are constant, so a test can tell a value taken from the epoch from one passed
// beside it.
G2Data epochAt(double north, double east, int h, int m, int s)
{
    G2Data d;
    d.m_Position.m_Geod.m_Lat = 48.1;
    d.m_Position.m_Geod.m_Lon = 9.2;
    d.m_Position.m_Geod.m_Height = 400;
    d.m_Position.m_Geod.m_SdLat = d.m_Position.m_Geod.m_SdLon = 0.01;
    d.m_Position.m_Geod.m_SdHeight = 0.02;
    d.m_Position.m_SolutionType = G2SolRtkFixed;
    d.m_Position.m_Time = G2DateTime(2026, 12, 18, h, m, s);
    d.m_Position.m_Cart.m_North = north;
    d.m_Position.m_Cart.m_East = east;
    d.m_Position.m_Cart.m_Elev = 400;
    d.m_Position.m_Cart.m_ConvertResult = 1;
    d.m_Satellites.m_SatsUsed = 14;
    return d;
}

} // namespace

TEST(GnssStore, MeasuredPointGoesOnTheJobPointAndIntoTheRawFile)
{
    RawTestApp app;
    Job job;
    G2 g2;
    Pnt existing(QStringLiteral("101"), 500000, 5300000, 400);
    ASSERT_EQ(job.store->AddPoint(&existing, 0, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0), 1);
    const int count = job.store->GetPointCount();

    G2DataStatistics stats;
    stats.m_Observations = 5;
    stats.m_Geod.m_Lat = 48.123;
    stats.m_Geod.m_Lon = 9.21;
    stats.m_Geod.m_SdLat = 0.003;
    stats.m_Geod.m_SdLon = 0.004;
    stats.m_LowestSolution = G2SolRtkFixed;
    const G2Data last = epochAt(0, 0, 10, 5, 7);
    const G2DateTime start(2026, 12, 18, 10, 0, 0), end(2026, 12, 18, 10, 5, 7);

    struct Case
    {
        const char* name;
        QString id, fallback, logged;
        bool inJob;
    };
    // Each round stores the same measurement under another ID: found in the job, absent from it,
    // or taken from the fallback. Only the first may change point 101, but all three must be
    // logged.
    for (const Case& c : {Case{"job point", "101", "", "101", true}, Case{"not in the job", "102", "", "102", false},
                          Case{"fallback id", "", "101", "101", false}}) {
        // Point 101 is watched in each case, also where the measured ID is another. Clearing its
        // geodetic values first keeps the result of an earlier round from passing for this one.
        CgPoint* jobPoint = job.store->FindPoint(QStringLiteral("101"));
        ASSERT_NE(jobPoint, nullptr);
        jobPoint->ClearGeodetic();
        Pnt p(c.id, 500000, 5300000, 400);
        ASSERT_EQ(g2.StoreMeasuredPoint(&p, &stats, 0, &last, &start, &end, 1, G2RawPointValues(), c.fallback), 1)
            << c.name;
        EXPECT_EQ(jobPoint->HasGeodetic(), c.inJob ? 1 : 0) << c.name;
        if (c.inJob) {
            EXPECT_DOUBLE_EQ(jobPoint->GetLat(), 48.123) << c.name;
            EXPECT_DOUBLE_EQ(jobPoint->GetLon(), 9.21) << c.name;
            EXPECT_DOUBLE_EQ(jobPoint->GetLatStdDev(), 0.003) << c.name;
            EXPECT_DOUBLE_EQ(jobPoint->GetLonStdDev(), 0.004) << c.name;
        }
        EXPECT_EQ(p.GetIdTxt(), c.logged) << c.name;
        EXPECT_EQ(job.store->GetPointCount(), count) << c.name; // never adds a point
        const QStringList gs = job.recordsStarting(QStringLiteral("GS,"));
        ASSERT_FALSE(gs.isEmpty()) << c.name;
        EXPECT_TRUE(gs.last().startsWith(QStringLiteral("GS,PN") + c.logged + QStringLiteral(",N 5300000.0000")))
            << gs.last().toStdString();
    }
    EXPECT_EQ(stats.m_StartTime, start);
    EXPECT_EQ(stats.m_PpComplete, 1);
    const QStringList ep = job.recordsStarting(QStringLiteral("EP,"));
    ASSERT_EQ(ep.size(), 3);
    // The time is the last epoch's, but the latitude is the 48.123 of the statistics and not the
    // epoch's 48.1.
    EXPECT_TRUE(ep[0].startsWith(QStringLiteral("EP,TM10:05:07.0000,LA48.12300000000"))) << ep[0].toStdString();
    EXPECT_EQ(job.records().filter(QStringLiteral("GNSS Statistics PP: File=")).size(), 3);
    EXPECT_EQ(job.records().filter(QStringLiteral("GNSS Statistics RT: Obs=5")).size(), 3);
}

TEST(GnssStore, RecordedPointIsStoredLoggedAndJoined)
{
    RawTestApp app;
    Job job;
    G2 g2;
    job.lineMode = 2334;
    // The elevation passed is 400.5 while the epoch holds 400; the GS record below shows that the
    // argument counts.
    ASSERT_EQ(G2StoreRecordedPoint(g2, epochAt(5300010, 500020, 9, 30, 1), 5300010, 500020, 400.5), 1);
    CgPoint* stored = job.store->FindPoint(QStringLiteral("5"));
    ASSERT_NE(stored, nullptr);
    const Pnt p = stored->getPnt();
    EXPECT_DOUBLE_EQ(p.GetY(), 5300010);
    EXPECT_DOUBLE_EQ(p.GetX(), 500020);
    EXPECT_EQ(job.nextId, QStringLiteral("6"));
    // The figure still sees mode 2334, so the point has to be joined before the line mode is set
    // to 2332.
    EXPECT_EQ(job.joined, QStringList{QStringLiteral("5@2334")});
    EXPECT_EQ(job.lineMode, 2332); // an arc takes one recorded point
    const QStringList gs = job.recordsStarting(QStringLiteral("GS,"));
    ASSERT_EQ(gs.size(), 1);
    EXPECT_EQ(gs[0], QStringLiteral("GS,PN5,N 5300010.0000,E 500020.0000,EL400.5000,--TREE"));
    EXPECT_EQ(job.recordsStarting(QStringLiteral("EP,TM09:30:01")).size(), 1);
    EXPECT_TRUE(job.recordsStarting(QStringLiteral("GO,")).isEmpty()); // no offset shot

    // A point the job refuses is reported, logs nothing, and the next goes on.
    job.nextId = QStringLiteral("a/b");
    EXPECT_EQ(G2StoreRecordedPoint(g2, epochAt(1, 1, 9, 30, 2), 1, 1, 1), 0);
    EXPECT_EQ(job.reports.size(), 1);
    EXPECT_EQ(job.recordsStarting(QStringLiteral("GS,")).size(), 1);
    job.nextId = QStringLiteral("7");
    EXPECT_EQ(G2StoreRecordedPoint(g2, epochAt(2, 2, 9, 30, 3), 2, 2, 2), 1);
    EXPECT_EQ(job.recordsStarting(QStringLiteral("GS,")).size(), 2);
}

namespace {

// The manager on a played receiver, storing into a job.
class ContinuousRecording : public g2test::ManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the two hooks tie its parts together. A recorded
        // epoch goes from the manager to G2StoreRecordedPoint and on through the hooks of a Job,
        // so a test must create its Job before it starts recording.
        ManagerTest::SetUp();
        driverServices().positionService = [this] { return &g2.GetPositionService(); };
        managerServices().storeRecordedPoint = [this](const G2Data& d, double n, double e, double z) {
            return G2StoreRecordedPoint(g2, d, n, e, z);
        };
    }
};

} // namespace

// Every accepted epoch of a 5 Hz stream becomes exactly one point and one
// raw record while the user-interface thread edits the job between them.
TEST_F(ContinuousRecording, EveryAcceptedEpochOnceInOrder)
{
    Job job;
    // Starting at 1000 keeps the recorded IDs apart from the E0 to E6 of the editing loop, and
    // lets record i be checked as 1000 + i.
    job.nextId = QStringLiteral("1000");
    ASSERT_EQ(g2.Connect(nullptr), 1);
    ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    // The played lines give latitude and longitude; the dictionaries and the job system are needed
    // to turn them into the metres of the job.
    ASSERT_EQ(g2.GetPositionService().OpenDictionaries(QStringLiteral("Test")), 1);
    QString message;
    ASSERT_EQ(g2.GetPositionService().SetJobSystem(QStringLiteral("UTM84-32N"), 0, QString(), message), 1);
    // Every fixed epoch one metre or more from the last recorded one.
    g2.GetPositionService().SetAutoRecordCriteria(G2SolRtkFixed, 0, 99, 1, 1, 1, 0, 1.0);
    // Switched on after the criteria are set and before the receiver thread starts, so that the
    // first epoch is already judged by them.
    g2.m_ContinuousRecording = 1;

    const int kEpochs = 40;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < kEpochs; ++i) {
            // Every fifth epoch is a float solution and is not recorded.
            const int sol = i % 5 == 4 ? G2SolRtkFloat : G2SolRtkFixed;
            // Each step is 2e-5 degrees north, about 2.2 m, and so above the one-metre limit even
            // between neighbouring epochs. Distance thus rejects none, and the solution type
            // decides.
            const QByteArray line = QByteArrayLiteral("P - ") + QByteArray::number(sol) + " 1 "
                + QByteArray::number(48.1 + i * 2e-5, 'f', 8) + " 9.2\r\n";
            // A short write ends the sending early. done is still set, so the editing loop can
            // end, and the count of records then fails the test.
            if (::write(rx.masterFd(), line.constData(), size_t(line.size())) != line.size())
                break;
            // 5 Hz: the next epoch once this one is published.
            waitFor([&] { return driver()->published.load() >= i + 1; });
        }
        done = true;
    });
    // Meanwhile the user edits the job on this thread.
    int edits = 0;
    // The receiver being done is not enough, as the last epochs may still wait to be stored; the
    // loop goes on until none is pending.
    while (!done.load() || g2.PendingRecordedPoints() > 0) {
        Pnt p(QStringLiteral("E%1").arg(edits % 7), 1000 + edits, 2000, 0);
        job.store->AddPoint(&p, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0);
        ++edits;
        // Work posted to this thread runs when it handles its events, so recorded points get their
        // turn here, between two edits.
        QCoreApplication::processEvents();
    }
    receiver.join();
    QCoreApplication::processEvents();
    g2.m_ContinuousRecording = 0;

    // 40 epochs less the 8 float ones give 32 points, 1000 to 1031, so 1032 must not exist.
    const int expected = kEpochs - kEpochs / 5;
    const QStringList gs = job.recordsStarting(QStringLiteral("GS,"));
    ASSERT_EQ(gs.size(), expected);
    for (int i = 0; i < expected; ++i) {
        EXPECT_TRUE(gs[i].startsWith(QStringLiteral("GS,PN%1,").arg(1000 + i))) << gs[i].toStdString();
        EXPECT_NE(job.store->FindPoint(QString::number(1000 + i)), nullptr) << i;
    }
    EXPECT_EQ(job.recordsStarting(QStringLiteral("EP,")).size(), expected);
    EXPECT_EQ(job.store->FindPoint(QString::number(1000 + expected)), nullptr);
    int twos = 0;
    for (int s : app.take())
        twos += s == 2 ? 1 : 0;
    EXPECT_GE(twos, expected); // one per stored point (the first fix adds one more)
    EXPECT_GT(edits, 0);
}

// An occupation held for averaging: its records go out only when the
// averaging is confirmed, under the averaged point's ID, and its statistics
// are what the averaging dialog shows.
TEST(GnssStore, AveragingHelperStoresUnderTheAveragedId)
{
    RawTestApp app;
    Job job;
    G2 g2;
    Pnt existing(QStringLiteral("101"), 500000, 5300000, 400);
    ASSERT_EQ(job.store->AddPoint(&existing, 0, 1, crds_roleMeas, 1, 0, 1, 0, 0, 1, 0), 1);
    G2DataStatistics stats;
    stats.m_Observations = 4;
    stats.m_Geod.m_SdLat = 0.011;
    stats.m_Geod.m_SdLon = 0.012;
    stats.m_Geod.m_SdHeight = 0.025;
    stats.m_MaxPdop = 2.4;
    stats.m_MinSatsUsed = 8;
    stats.m_LowestSolution = G2SolRtkFixed;
    const G2Data last = epochAt(0, 0, 11, 0, 0);
    const G2DateTime start(2026, 12, 18, 10, 58, 0), end(2026, 12, 18, 11, 0, 0);
    G2RawPointValues values;
    values.offsetHorizontal = 3.0; // a typed offset's distances are not kept

    // Before SetMeasurement, Store gives 0 and GetGnssValues leaves its arguments alone; the
    // starting values of -1 and "untouched" would show a write.
    CSaveRawHelper_GPSMeasureDlg unset(15);
    EXPECT_EQ(unset.Store(existing, 1), 0) << "no manager, nothing stored";
    double pdop = -1;
    int sats = -1;
    double sn = -1, se = -1, sh = -1;
    QString solution = "untouched";
    unset.GetGnssValues(&pdop, &sats, &sn, &se, &sh, &solution);
    EXPECT_EQ(solution, "untouched") << "no statistics held";

    CSaveRawHelper_GPSMeasureDlg helper(15);
    // Only holds the data. The new coordinates differ from point 101 by 0.01, 0.02 and 0.03, which
    // later shows whose coordinates the record carries.
    helper.SetMeasurement(&g2, Pnt(QStringLiteral("NEW"), 500000.01, 5300000.02, 400.03), stats, 0, last, start, end,
                          0, 0, values);
    EXPECT_TRUE(job.recordsStarting(QStringLiteral("GS,")).isEmpty()) << "nothing before the store";
    // One null is enough to leave the other arguments unset too, so a caller has to pass all six.
    helper.GetGnssValues(&pdop, &sats, &sn, &se, &sh, nullptr);
    EXPECT_EQ(sats, -1) << "a null out-argument gives nothing";
    helper.GetGnssValues(&pdop, &sats, &sn, &se, &sh, &solution);
    // The values shown are the worst of the occupation: the highest PDOP and the fewest satellites
    // used.
    EXPECT_DOUBLE_EQ(pdop, 2.4);
    EXPECT_EQ(sats, 8);
    EXPECT_DOUBLE_EQ(sn, 0.011);
    EXPECT_DOUBLE_EQ(se, 0.012);
    EXPECT_DOUBLE_EQ(sh, 0.025);
    EXPECT_EQ(solution, g2.GetSolutionTypeText(G2SolRtkFixed, 0));

    // The ID comes from the point passed here and the coordinates from the held measurement, so
    // the record reads PN101 with N 5300000.0200, and "NEW" is not used.
    ASSERT_EQ(helper.Store(existing, 1), 1);
    const QStringList gs = job.recordsStarting(QStringLiteral("GS,"));
    ASSERT_EQ(gs.size(), 1);
    EXPECT_TRUE(gs[0].startsWith(QStringLiteral("GS,PN101,N 5300000.0200,E 500000.0100"))) << gs[0].toStdString();
    EXPECT_EQ(job.store->FindPoint(QStringLiteral("101"))->HasGeodetic(), 1)
        << "the averaged point takes the geodetic values";
}
