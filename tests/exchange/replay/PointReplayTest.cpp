// The point handlers of the replay: a reprocessed coordinate record replaces
// the job's point by the recompute and overwrite rules, a side shot is
// reduced with the angles, distance and target height of its records, and a
// plain replay changes no point.
#include <gtest/gtest.h>

#include <QSet>

#include <cerrno>
#include <cstring>

#include "design/CgPointsQV.h"
#include "exchange/replay/PointReplay.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "platform/codebase/DbfTable.h"
#include "support/TestSupport.h"
#include "tools/Shot.h"
#include "tools/lx/CgPoint.h"

namespace {

class PointReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPointReplayHooks::Services s;
        s.reduceShot = [this](const Shot& shot, Pnt& out) {
            shots.push_back(shot);
            // A station at N 100, E 200, Z 10 looking north: a level shot
            // at 90 lies east of it.
            out = Pnt(QString(), 200.0 + shot.GetSD(), 100.0, 10.0 - shot.GetTH());
            return 1;
        };
        hooks = std::make_unique<CPointReplayHooks>(s);
        interp.SetHooks(hooks.get());
        raw.SetRecordInterpreter(&interp);
    }
    CgPoint* point(const char* id) { return job.points->FindPoint(QString::fromLatin1(id)); }

    ReplayJob job;
    std::vector<Shot> shots;
    std::unique_ptr<CPointReplayHooks> hooks;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

} // namespace

TEST_F(PointReplay, ReprocessedRecordsReplaceThePointsByTheMode)
{
    struct Case
    {
        int mode;
        double elevation1; // the edited point, in the job at 10.0
        bool newPointStored;
        bool shotReduced;
    };
    const Case cases[] = {
        {RawReplayPlain, 10.0, false, false},
        {RawReplayRecalculate, 10.0, true, true}, // existing points stay
        {RawReplayOverwrite, 10.6, true, true},
    };
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.6000,--STN"),
                                      QStringLiteral("SP,PN5,N 150.0000,E 250.0000,EL12.0000,--NEW"),
                                      QStringLiteral("LS,HI1.500,HR1.800"),
                                      QStringLiteral("SS,OP1,FP10,AR90.0000,ZE90.0000,SD25.000,--TOPO")},
                                     QStringLiteral("edited.raw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const char* id : {"1", "5", "10"})
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
        ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
        shots.clear();
        ASSERT_EQ(raw.OpenForJob(file, c.mode), 1);
        ASSERT_NE(point("1"), nullptr);
        EXPECT_DOUBLE_EQ(point("1")->getElevation(), c.elevation1);
        EXPECT_EQ(point("5") != nullptr, c.newPointStored);
        if (c.newPointStored)
            EXPECT_DOUBLE_EQ(point("5")->getElevation(), 12.0);
        ASSERT_EQ(point("10") != nullptr, c.shotReduced);
        if (!c.shotReduced)
            continue;
        ASSERT_FALSE(shots.empty());
        EXPECT_DOUBLE_EQ(shots.back().GetHA(), 90.0);
        EXPECT_DOUBLE_EQ(shots.back().GetZA(), 90.0);
        EXPECT_DOUBLE_EQ(shots.back().GetSD(), 25.0);
        EXPECT_DOUBLE_EQ(shots.back().GetTH(), 1.8); // the height record before it
        EXPECT_DOUBLE_EQ(point("10")->getEasting(), 225.0);
        EXPECT_DOUBLE_EQ(point("10")->getElevation(), 8.2);
        EXPECT_EQ(point("10")->getCode(), QStringLiteral("TOPO"));
    }
}

// A shot is reduced only where its point is to be stored: a recompute keeps
// the job's points, and its second pass (asked for by the coordinate record)
// meets every shot of the first again.
TEST_F(PointReplay, ShotsAreReducedOnlyForPointsTheModeStores)
{
    struct Case
    {
        int mode;
        bool inJob; // point 10 is in the job before the replay
        size_t reductions;
        double easting10; // after the replay
    };
    const Case cases[] = {
        {RawReplayRecalculate, false, 1, 225.0}, // the second pass finds it stored
        {RawReplayRecalculate, true, 0, 7.0},
        {RawReplayOverwrite, false, 2, 225.0},
        {RawReplayOverwrite, true, 2, 225.0},
    };
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                                      QStringLiteral("LS,HI1.500,HR1.800"),
                                      QStringLiteral("SS,OP1,FP10,AR90.0000,ZE90.0000,SD25.000,--TOPO")},
                                     QStringLiteral("kept.raw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.inJob ? " in the job" : " new"));
        for (const char* id : {"1", "10"})
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
        ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
        if (c.inJob)
            ASSERT_EQ(job.store(QStringLiteral("10"), 7.0, 8.0, 9.0, QStringLiteral("OLD")), 1);
        shots.clear();
        ASSERT_EQ(raw.OpenForJob(file, c.mode), 1);
        EXPECT_EQ(shots.size(), c.reductions);
        ASSERT_NE(point("10"), nullptr);
        EXPECT_DOUBLE_EQ(point("10")->getEasting(), c.easting10);
    }
}

// A shot's point takes the shot's name, trimmed, whatever names came before
// it (the pass's last point name is reused for each): short and long in turn.
TEST_F(PointReplay, ShotNamesStayThoseOfTheirPoints)
{
    ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
    const QStringList names = {QStringLiteral("10"), QStringLiteral("WALL-7"), QStringLiteral("7"),
                               QStringLiteral("11")};
    QStringList lines = {QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                         QStringLiteral("LS,HI1.500,HR1.800")};
    for (const QString& n : names)
        lines << QStringLiteral("SS,OP1,FP %1 ,AR90.0000,ZE90.0000,SD25.000,--TOPO").arg(n);
    ASSERT_EQ(raw.OpenForJob(job.rawFile(lines, QStringLiteral("names.raw")), RawReplayRecalculate), 1);
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        CgPoint* p = job.points->FindPoint(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), n);
    }
    EXPECT_EQ(raw.ReplayState().nextPointText, QStringLiteral("11"));
}

TEST_F(PointReplay, RecordsThatDoNotReadChangeNoPoint)
{
    ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0), 1);
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,ELabc,--STN"),
                                      QStringLiteral("SS,OP1,FP10,ARx,ZE90.0000,SD25.000,--TOPO")},
                                     QStringLiteral("bad.raw"));
    ASSERT_EQ(raw.OpenForJob(file, RawReplayOverwrite), 1);
    EXPECT_DOUBLE_EQ(point("1")->getElevation(), 10.0);
    EXPECT_EQ(point("10"), nullptr);
    EXPECT_TRUE(shots.empty());
}

TEST_F(PointReplay, ReprocessedDeletionsDeleteThePointAgain)
{
    struct Case
    {
        int mode;
        bool fiveKept;  // stored in the job, then deleted in the file
        bool sixExists; // deleted, then stored again later in the file
    };
    const Case cases[] = {
        {RawReplayPlain, true, false},
        {RawReplayRecalculate, false, true},
        {RawReplayOverwrite, false, true},
    };
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                                      QStringLiteral("DP,PN5"),
                                      QStringLiteral("DP,PN6"),
                                      QStringLiteral("SP,PN6,N 160.0000,E 260.0000,EL16.0000,--BACK"),
                                      QStringLiteral("DP,PN99")},
                                     QStringLiteral("deleted.raw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const char* id : {"1", "5", "6"})
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
        ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
        ASSERT_EQ(job.store(QStringLiteral("5"), 250.0, 150.0, 12.0, QStringLiteral("GONE")), 1);
        ASSERT_EQ(raw.OpenForJob(file, c.mode), 1);
        EXPECT_EQ(point("5") != nullptr, c.fiveKept);
        EXPECT_EQ(point("6") != nullptr, c.sixExists);
        EXPECT_NE(point("1"), nullptr); // a deletion of a missing point harms no other
    }
}

// A traverse shot stores its foresight by the same rules as a side shot, and
// in every pass leaves the station state at the leg (the set-up it was
// measured from and the foresight as the job has it), which the next
// set-up continues from.
TEST_F(PointReplay, ReprocessedTraverseShotsStoreTheForesightAndKeepTheLeg)
{
    struct Case
    {
        int mode;
        double foresightEasting; // in the job at 999.0 before the replay
    };
    const Case cases[] = {
        {RawReplayPlain, 999.0},
        {RawReplayRecalculate, 999.0}, // existing points stay
        {RawReplayOverwrite, 230.0},
    };
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                                      QStringLiteral("LS,HI1.500,HR1.800"),
                                      QStringLiteral("TR,OP1,FP20,AR90.0000,ZE90.0000,SD30.000,--TRAV"),
                                      QStringLiteral("TR,OP1,FP21,ARx,ZE90.0000,SD30.000,--BAD")},
                                     QStringLiteral("traverse.raw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const char* id : {"1", "20", "21"})
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
        ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
        ASSERT_EQ(job.store(QStringLiteral("20"), 999.0, 100.0, 10.0, QStringLiteral("OLD")), 1);
        job.stat = DuzStat();
        shots.clear();
        ASSERT_EQ(raw.OpenForJob(file, c.mode), 1);
        ASSERT_NE(point("20"), nullptr);
        EXPECT_DOUBLE_EQ(point("20")->getEasting(), c.foresightEasting);
        EXPECT_EQ(point("21"), nullptr); // its angle did not read
        ASSERT_FALSE(shots.empty());
        EXPECT_DOUBLE_EQ(shots.back().GetSD(), 30.0);
        EXPECT_DOUBLE_EQ(shots.back().GetTH(), 1.8);
        EXPECT_EQ(job.stat.curStation.GetIdTxt(), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(job.stat.curStation.GetX(), 200.0);
        EXPECT_EQ(job.stat.curForesight.GetIdTxt(), QStringLiteral("20"));
        EXPECT_DOUBLE_EQ(job.stat.curForesight.GetX(), c.foresightEasting);
        EXPECT_DOUBLE_EQ(job.stat.curForesightShot.GetSD(), 30.0);
        EXPECT_DOUBLE_EQ(job.stat.TravInstHeight, 1.5);
    }
}

// An observation by azimuth (as the map's drawing tools write it: grid
// azimuth, zenith 90 and the horizontal distance between two job points)
// stores the point along that azimuth from its job station, with no set-up;
// without a station in the job it stores nothing.
TEST_F(PointReplay, ReprocessedAzimuthObservationsStoreThePointFromTheirStation)
{
    struct Case
    {
        int mode;
        double easting30; // in the job at 999.0 before the replay
    };
    const Case cases[] = {
        {RawReplayPlain, 999.0},
        {RawReplayRecalculate, 999.0},
        {RawReplayOverwrite, 240.0},
    };
    const QString file = job.rawFile({QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                                      QStringLiteral("OB,OP1,FP30,AZ90.0000,ZE90.0000,SD40.0000,--EAST"),
                                      QStringLiteral("OB,OP1,FP31,AZ180.0000,ZE90.0000,SD10.0000,--SOUTH"),
                                      QStringLiteral("OB,OP77,FP32,AZ0.0000,ZE90.0000,SD10.0000,--NOSTATION")},
                                     QStringLiteral("azimuth.raw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const char* id : {"1", "30", "31", "32"})
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
        ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
        ASSERT_EQ(job.store(QStringLiteral("30"), 999.0, 100.0, 10.0, QStringLiteral("OLD")), 1);
        ASSERT_EQ(raw.OpenForJob(file, c.mode), 1);
        ASSERT_NE(point("30"), nullptr);
        EXPECT_DOUBLE_EQ(point("30")->getEasting(), c.easting30);
        EXPECT_EQ(point("32"), nullptr);
        EXPECT_TRUE(shots.empty()); // no set-up is asked for
        const bool recomputed = c.mode != RawReplayPlain;
        ASSERT_EQ(point("31") != nullptr, recomputed);
        if (!recomputed)
            continue;
        EXPECT_NEAR(point("31")->getNorthing(), 90.0, 1e-9);
        EXPECT_NEAR(point("31")->getEasting(), 200.0, 1e-9);
        EXPECT_NEAR(point("31")->getElevation(), 10.0, 1e-9);
        EXPECT_EQ(point("31")->getCode(), QStringLiteral("SOUTH"));
    }
}

namespace {

// A log of a station and many side shots from it, of two codes.
QStringList manyShots(int count)
{
    QStringList lines = {QStringLiteral("SP,PN1,N 100.0000,E 200.0000,EL10.0000,--STN"),
                         QStringLiteral("LS,HI1.500,HR1.800")};
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("SS,OP1,FP%1,AR90.0000,ZE90.0000,SD%2,--%3")
                     .arg(1000 + i)
                     .arg(5.0 + (i % 500) * 0.1, 0, 'f', 3)
                     .arg(i % 3 ? QStringLiteral("TOPO") : QStringLiteral("KERB"));
    return lines;
}

} // namespace

// A recompute of many shots writes its records while the pass goes on, in
// runs of several megabytes: the table ends holding, record for record and
// in the order of the log, the points the job holds.
TEST_F(PointReplay, ARecomputedTableHoldsThePointsOfTheJobInTheOrderOfTheLog)
{
    constexpr int kShots = 20000; // over 6 MB of records
    ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
    ASSERT_EQ(raw.OpenForJob(job.rawFile(manyShots(kShots), QStringLiteral("many.raw")), RawReplayRecalculate), 1);
    ASSERT_EQ(job.points->GetPointCount(), kShots + 1);
    ASSERT_EQ(shots.size(), size_t(kShots)) << "each shot reduced once, in the first pass";

    CDbfTable table;
    ASSERT_TRUE(table.Open(job.dir.file(QStringLiteral("job.dbf")), true)) << table.LastError().toStdString();
    ASSERT_EQ(table.RecordCount(), kShots + 1);
    const int id = table.FieldIndex("PNTID"), north = table.FieldIndex("NORTH"), east = table.FieldIndex("EAST"),
              elev = table.FieldIndex("ELEV"), desc = table.FieldIndex("DESC"), stamp = table.FieldIndex("TIMESTAMP");
    for (int r = 0; r < table.RecordCount(); ++r) {
        const QString name = table.ReadString(r, id);
        ASSERT_EQ(name, r == 0 ? QStringLiteral("1") : QString::number(1000 + r - 1)) << r;
        const CgPoint* p = job.points->FindPoint(name);
        ASSERT_NE(p, nullptr) << r;
        ASSERT_EQ(table.ReadDouble(r, north), p->getNorthing()) << r;
        ASSERT_EQ(table.ReadDouble(r, east), p->getEasting()) << r;
        ASSERT_EQ(table.ReadDouble(r, elev), p->getElevation()) << r;
        ASSERT_EQ(table.ReadString(r, desc), p->getDesc()) << r;
        ASSERT_EQ(table.ReadString(r, stamp), p->getTimeStamp()) << r;
    }
    EXPECT_DOUBLE_EQ(job.points->FindPoint(QStringLiteral("1499"))->getEasting(), 200.0 + 5.0 + 499 * 0.1);
    EXPECT_EQ(job.points->FindPoint(QStringLiteral("1003"))->getDesc(), QStringLiteral("KERB"));
}

// The disk fills part-way through a recompute (one that keeps the job's
// points, whose table writes on its own thread, and one that overwrites
// them): the pass goes to its end and tells once which points have no
// record, every other point reached the table, and a recompute of the job
// opened again, with room, writes each missing one once.
class FullDiskRecompute : public PointReplay, public ::testing::WithParamInterface<int>
{
};

TEST_P(FullDiskRecompute, TellsOnceAndTheNextOneWritesWhatIsMissing)
{
    constexpr int kShots = 5000;
    const int mode = GetParam();
    ASSERT_EQ(job.store(QStringLiteral("1"), 200.0, 100.0, 10.0, QStringLiteral("STN")), 1);
    const QString file = job.rawFile(manyShots(kShots), QStringLiteral("full.raw"));
    const QString path = job.dir.file(QStringLiteral("job.dbf"));
    QStringList messages;
    CgPointsQV::SetMessageSink([&messages](const QString& t, const QString& m) { messages << t + ": " + m; });
    {
        // Room for some 3000 records of 319 bytes.
        qvtest::FileSizeLimit limit(1000000);
        ASSERT_TRUE(limit.active());
        raw.OpenForJob(file, mode);
    }
    CgPointsQV::SetMessageSink(nullptr);
    ASSERT_EQ(messages.size(), 1) << messages.mid(0, 3).join('\n').left(2000).toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << messages[0].left(500).toStdString();

    QSet<QString> onDisk;
    {
        CDbfTable table;
        ASSERT_TRUE(table.Open(path, true));
        const int id = table.FieldIndex("PNTID");
        for (int r = 0; r < table.RecordCount(); ++r)
            onDisk.insert(table.ReadString(r, id));
        ASSERT_GT(onDisk.size(), 1000);
        ASSERT_LT(onDisk.size(), 4000);
    }
    for (int i = 0; i < kShots; ++i) {
        const QString name = QString::number(1000 + i);
        ASSERT_TRUE(onDisk.contains(name) || messages[0].contains(QLatin1Char('"') + name + QLatin1Char('"')))
            << qPrintable(name) << " is in the table or named";
    }

    // The job opened again holds what the table does; its recompute adds
    // the rest.
    delete job.points;
    job.points = new CSvPnts;
    auto* group = new CgPointsQV;
    job.rules.job = group;
    job.points->SetPointGroup(group);
    ASSERT_EQ(group->OpenDatabase(path), 1);
    ASSERT_EQ(group->LoadFromDatabase(), 1);
    ASSERT_EQ(job.points->GetPointCount(), onDisk.size());
    ASSERT_EQ(raw.OpenForJob(file, mode), 1);
    CDbfTable table;
    ASSERT_TRUE(table.Open(path, true));
    ASSERT_EQ(table.RecordCount(), kShots + 1);
    QSet<QString> names;
    const int id = table.FieldIndex("PNTID");
    for (int r = 0; r < table.RecordCount(); ++r)
        names.insert(table.ReadString(r, id));
    EXPECT_EQ(names.size(), kShots + 1) << "each point once";
}

INSTANTIATE_TEST_SUITE_P(Modes, FullDiskRecompute, ::testing::Values(RawReplayRecalculate, RawReplayOverwrite),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == RawReplayRecalculate ? std::string("KeepingThePoints")
                                                                    : std::string("Overwriting");
                         });
