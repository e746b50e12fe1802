// The GNSS records of a replay: the epoch in each angle format and
// precision form, an epoch that serves only the point recorded after it,
// and the re-adjustment after a change of coordinate system, whose AP
// records (checked against PROJ's cs2cs) the following recompute stores, in
// a plain and an enciphered raw file alike; GO offsets move the position,
// and a point without a position is noted and reported at the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <sys/statvfs.h>

#include "coordsys/Transform.h"
#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/PointReplay.h"
#include "gnss/core/CGPSPosition.h"
#include "job/ReplayTestSupport.h"
#include "job/RawFormat.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"
#include "platform/csmap/ProjPeer.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class GnssReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGnssReplayHooks::Services s;
        s.wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
            ++conversions;
            return convert(lat, lon, h, n, e, z);
        };
        s.transform = [this] { return localTransform; };
        points = std::make_unique<CPointReplayHooks>(CPointReplayHooks::Services());
        gnss = std::make_unique<CGnssReplayHooks>(s, points.get());
        interp.SetHooks(gnss.get());
        raw.SetRecordInterpreter(&interp);
        raw.SetUtility(&job.app.utility);
        rawReplayServices().prompt = [this](int, const QString& title, const QString& text) {
            prompts << title + u'|' + text;
            return 1;
        };
        // A plain stand-in: 100 km a degree, the height as it comes.
        convert = [](double lat, double lon, double h, double* n, double* e, double* z) {
            *n = lat * 100000.0;
            *e = lon * 100000.0;
            *z = h;
            return 1;
        };
    }
    void TearDown() override
    {
        raw.SetRecordInterpreter(nullptr);
        raw.Close();
    }
    CgPoint* point(const char* id) { return job.points->FindPoint(QString::fromLatin1(id)); }
    int replay(const QString& line) { return interp.ReplayRecord(raw, line, &job.stat); }
    const RawReplayState::GnssPosition& epoch() { return raw.ReplayState().gnss; }

    // The job's raw file of these records, plain or enciphered, open as the
    // job opens it (replayed once).
    void openRaw(const QStringList& lines, bool enciphered)
    {
        rawPath = job.dir.file(enciphered ? "job.rae" : "job.raw");
        if (enciphered) {
            CTDSRaw writer;
            writer.SetEnciphered(1);
            ASSERT_EQ(writer.OpenForJob(rawPath, RawReplayPlain), 1);
            ASSERT_EQ(writer.Open(1), 1);
            for (const QString& l : lines)
                ASSERT_EQ(writer.WriteRecordText(l), 1);
            writer.Close();
        } else {
            job.rawFile(lines, QStringLiteral("job.raw"));
        }
        raw.SetEnciphered(enciphered ? 1 : 0);
        ASSERT_EQ(raw.OpenForJob(rawPath, RawReplayPlain), 1);
    }
    // Every record, read back by the raw reader.
    QStringList records()
    {
        CTDSRaw reader;
        reader.SetEnciphered(raw.IsEnciphered());
        reader.OpenForJob(rawPath, 0);
        reader.Open(1);
        return ReadRecordsAgain(reader);
    }
    QStringList apRecords() { return records().filter(QRegularExpression("^AP,")); }

    ReplayJob job;
    CTDSRaw raw;
    CRawRecordReplay interp;
    std::unique_ptr<CPointReplayHooks> points;
    std::unique_ptr<CGnssReplayHooks> gnss;
    std::function<int(double, double, double, double*, double*, double*)> convert;
    CTransform* localTransform = nullptr;
    int conversions = 0;
    QStringList prompts;
    QString rawPath;
};

double field(const QString& record, int index, const char* tag)
{
    double v = NOVALUE;
    CTDSRaw::GetFieldDouble(record, index, QString::fromLatin1(tag), v, 1);
    return v;
}

QString epochLine(const QString& lat, const QString& lon, const QString& precisions = "RH0.0100,RV0.0200")
{
    return QStringLiteral("EP,TM10:11:12.0000,LA%1,LN%2,HT400.0000,%3,DH1.0,DV1.5,GM3,CL1").arg(lat, lon, precisions);
}

} // namespace

// Eleven decimals are decimal degrees in any job; other decimals are the
// job's angle format: packed degrees-minutes-seconds, gon or radians.
TEST_F(GnssReplay, EpochLatitudeByDecimalsAndTheJobsAngleFormat)
{
    struct Case
    {
        int angleUnit;
        const char* lat;
        const char* lon;
        double latitude, longitude;
    };
    const double lat = 34.0 + 12.0 / 60 + 30.0 / 3600, lon = -(117.0 + 30.0 / 60);
    const Case cases[] = {
        {UA_Dms, "34.20833333333", "-117.50000000000", 34.20833333333, -117.5},
        {UA_Dms, "34.1230", "-117.3000", lat, lon},
        {UA_Gon, "34.20833333333", "-117.50000000000", 34.20833333333, -117.5},
        {UA_Gon, "38.0093", "-130.5556", 38.0093 * 0.9, -130.5556 * 0.9},
        {UA_Radian, "34.20833333333", "-117.50000000000", 34.20833333333, -117.5},
        {UA_Radian, "0.5970", "-2.0508", 0.5970 * 180.0 / kPi, -2.0508 * 180.0 / kPi},
        // Every degree format keeps its angles packed in the file.
        {UA_DecDeg, "34.1230", "-117.3000", lat, lon},
        {UA_DecDeg, "34.20833333333", "-117.50000000000", 34.20833333333, -117.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " in angle unit " + std::to_string(c.angleUnit));
        job.app.utility.SetUnitAng(c.angleUnit);
        EXPECT_EQ(replay(epochLine(c.lat, c.lon)), 1);
        EXPECT_NEAR(epoch().latitude, c.latitude, 1e-9);
        EXPECT_NEAR(epoch().longitude, c.longitude, 1e-9);
        EXPECT_DOUBLE_EQ(epoch().height, 400.0);
    }
}

TEST_F(GnssReplay, EpochPrecisionForms)
{
    EXPECT_EQ(replay(epochLine("48.50000000000", "9.25000000000", "RH0.0100,RV0.0200")), 1);
    EXPECT_DOUBLE_EQ(epoch().devNorth, 0.01);
    EXPECT_DOUBLE_EQ(epoch().devEast, 0.01) << "one horizontal value for north and east";
    EXPECT_DOUBLE_EQ(epoch().devVertical, 0.02);

    EXPECT_EQ(replay(epochLine("48.60000000000", "9.25000000000", "RN0.0110,RE0.0120,RV0.0300")), 1);
    EXPECT_DOUBLE_EQ(epoch().devNorth, 0.011);
    EXPECT_DOUBLE_EQ(epoch().devEast, 0.012);
    EXPECT_DOUBLE_EQ(epoch().devVertical, 0.03);

    // Neither form: refused, with what was read before kept.
    EXPECT_EQ(replay(epochLine("48.70000000000", "9.25000000000", "RX0.0500,RV0.0600")), 0);
    EXPECT_DOUBLE_EQ(epoch().latitude, 48.7);
    EXPECT_DOUBLE_EQ(epoch().devNorth, 0.011);
    // A precision that is no number fails the record.
    EXPECT_EQ(replay(epochLine("48.70000000000", "9.25000000000", "RHabc,RV0.0600")), 0);
}

// An epoch gives its position to the one GS or GK recorded after it: a
// point after a GK, or a second GS, gets none.
TEST_F(GnssReplay, AnEpochEndsWithTheGnssPointAfterIt)
{
    for (const char* firstCode : {"GS", "GK"}) {
        SCOPED_TRACE(firstCode);
        for (const char* id : {"A", "B"}) {
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
            ASSERT_EQ(job.store(QString::fromLatin1(id), 500000.0, 5300000.0, 400.0), 1);
        }
        openRaw({epochLine("48.50000000000", "9.25000000000"),
                 QStringLiteral("%1,PNA,N 5300000.0000,E 500000.0000,EL400.0000,--").arg(firstCode),
                 QStringLiteral("GS,PNB,N 5300000.0000,E 500000.0000,EL400.0000,--")},
                false);
        EXPECT_EQ(point("A")->HasGeodetic(), QLatin1String(firstCode) == "GS" ? 1 : 0);
        EXPECT_EQ(point("B")->HasGeodetic(), 0) << "B was recorded without an epoch";
        EXPECT_DOUBLE_EQ(epoch().latitude, NOVALUE) << "nothing is left for the next point";
        raw.Close();
    }
}

// The statistics note's pairs: pieces without an equals sign are skipped,
// the satellite count is truncated.
TEST_F(GnssReplay, StatisticsPiecesWithoutEqualsSignsAreSkipped)
{
    for (const char* id : {"S1", "S2"})
        ASSERT_EQ(job.store(QString::fromLatin1(id), 1.0, 2.0, 3.0), 1);
    openRaw({QStringLiteral("--GNSS Statistics RT: Obs=3,Solution=RTK Fixed,PDOPMax=2.40,SVMin=7.9"),
             QStringLiteral("GS,PNS1,N 2.0000,E 1.0000,EL3.0000,--"),
             QStringLiteral("--GNSS Statistics RT: Solution DGPS,SVMin 5,PDOPMax"),
             QStringLiteral("GS,PNS2,N 2.0000,E 1.0000,EL3.0000,--")},
            false);
    for (const char* id : {"S1", "S2"}) {
        SCOPED_TRACE(id);
        raw.SetPointQuery(QString::fromLatin1(id));
        ASSERT_EQ(raw.ProcessRawFile(RawReplayAverageLookup), 1);
        QString solution;
        int satellites = -1;
        double pdop = -1;
        EXPECT_EQ(raw.GetPointQueryResult(solution, satellites, pdop), 1);
        // S2's note holds no pairs: the values of the note before stand.
        EXPECT_EQ(solution, "RTK Fixed");
        EXPECT_EQ(satellites, 7);
        EXPECT_DOUBLE_EQ(pdop, 2.4);
    }
}

// With the stand-in converter: the grid position goes through the job
// unit and the local transformation; a GO moves it by the closed form; two
// GS of a point give two AP records and the later one is stored; a GS
// without an epoch and a busy converter give the note and the report.
TEST_F(GnssReplay, ReadjustmentAppendsApRecordsInPlainAndEncipheredFiles)
{
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        for (const char* id : {"P1", "P2", "P3", "P4"}) {
            if (CgPoint* p = point(id))
                job.points->DeletePoint(p, 0);
            ASSERT_EQ(job.store(QString::fromLatin1(id), 1.0, 2.0, 3.0, QStringLiteral("GNSS")), 1);
        }
        job.app.utility.SetUnitAng(UA_Dms);
        openRaw({epochLine("48.10000000000", "9.20000000000"),
                 QStringLiteral("GS,PNP1,N 2.0000,E 1.0000,EL3.0000,--GNSS"),
                 // The offset shot: azimuth 45 30' (packed), zenith 80.
                 epochLine("48.10000000000", "9.20000000000"),
                 QStringLiteral("GO,PNP2,AZ45.3000,ZE80.0000,SD10.0000,HI1.500,HR2.000,--"),
                 QStringLiteral("GS,PNP2,N 2.0000,E 1.0000,EL3.0000,--GNSS"),
                 // P1 again, later: this one wins.
                 epochLine("48.20000000000", "9.30000000000"),
                 QStringLiteral("GS,PNP1,N 2.0000,E 1.0000,EL3.0000,--GNSS"),
                 // No epoch of its own.
                 QStringLiteral("GK,PNP3,N 2.0000,E 1.0000,EL3.0000,--GNSS")},
                enciphered);
        const int recordsBefore = int(records().size());
        prompts.clear();
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
        const QStringList all = records();
        ASSERT_EQ(all.size(), recordsBefore + 4) << all.join('\n').toStdString();
        const QStringList ap = all.filter(QRegularExpression("^AP,"));
        ASSERT_EQ(ap.size(), 3);
        EXPECT_TRUE(ap[0].startsWith("AP,PNP1,N 4810000.0000,E 920000.0000,EL400.0000,--GNSS")) << ap[0].toStdString();
        EXPECT_TRUE(ap[2].startsWith("AP,PNP1,N 4820000.0000,E 930000.0000,EL400.0000,")) << ap[2].toStdString();
        // GO: horizontal 10 sin 80 towards 45.5, vertical 10 cos 80, heights 1.5 - 2.0.
        const double az = 45.5 * kPi / 180, ze = 80.0 * kPi / 180;
        EXPECT_NEAR(field(ap[1], 2, "N "), 4810000.0 + 10 * std::sin(ze) * std::cos(az), 1e-4);
        EXPECT_NEAR(field(ap[1], 3, "E "), 920000.0 + 10 * std::sin(ze) * std::sin(az), 1e-4);
        EXPECT_NEAR(field(ap[1], 4, "EL"), 400.0 - 0.5 + 10 * std::cos(ze), 1e-4);
        EXPECT_EQ(all.back(), QStringLiteral("--GNSS point P3 could not be re-adjusted."));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], "Raw File|" + CLoadStr(92452).arg(rawPath, CLoadStr(92454)));

        // The recompute after it stores the later values.
        ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
        EXPECT_DOUBLE_EQ(point("P1")->getNorthing(), 4820000.0);
        EXPECT_DOUBLE_EQ(point("P1")->getEasting(), 930000.0);
        EXPECT_NEAR(point("P2")->getElevation(), 400.0 - 0.5 + 10 * std::cos(ze), 1e-4);
        EXPECT_EQ(point("P2")->getCode(), "GNSS") << "the job point's data rides on the AP record";
        EXPECT_DOUBLE_EQ(point("P3")->getNorthing(), 2.0) << "no position, no change";
        raw.Close();
    }
}

// In feet and with a local transformation: metres from the converter are
// turned into the job unit, the height into metres for it, and the
// transformation moves the position.
TEST_F(GnssReplay, ReadjustmentInTheJobUnitThroughTheLocalTransformation)
{
    job.app.utility.SetUnitLen(UL_IntlFoot);
    ASSERT_EQ(job.store(QStringLiteral("F1"), 1.0, 2.0, 3.0), 1);
    double heightSeen = 0.0;
    convert = [&heightSeen](double, double, double h, double* n, double* e, double* z) {
        heightSeen = h;
        *n = 3048.0;
        *e = 304.8;
        *z = 30.48;
        return 1;
    };
    CTransform t;
    t.Method = 2;
    t.Similarity.TransX = 50.0;
    t.Similarity.TransY = -20.0;
    t.Similarity.TransZ = 1.5;
    t.Similarity.Rotation = 10.0;
    t.Publish();
    double tx = 1000.0, ty = 10000.0, tz = 100.0;
    t.TransformPoint(tx, ty, tz);
    ASSERT_GT(std::hypot(tx - 1000.0, ty - 10000.0), 1.0) << "a transformation that moves the point";
    localTransform = &t;
    openRaw({epochLine("48.10000000000", "9.20000000000").replace("HT400.0000", "HT1000.0000"),
             QStringLiteral("GS,PNF1,N 2.0000,E 1.0000,EL3.0000,--")},
            false);
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    EXPECT_NEAR(heightSeen, 304.8, 1e-9);
    const QStringList ap = apRecords();
    ASSERT_EQ(ap.size(), 1);
    EXPECT_NEAR(field(ap[0], 2, "N "), ty, 1e-4);
    EXPECT_NEAR(field(ap[0], 3, "E "), tx, 1e-4);
    EXPECT_NEAR(field(ap[0], 4, "EL"), tz, 1e-4);
}

// A busy converter, or one answering "out of range" without values, leaves
// the epoch without a grid position: its point gets the note, never a
// position of another epoch nor 0,0, and the pass reports it.
TEST_F(GnssReplay, BusyConverterGivesTheNoteAndTheReport)
{
    QStringList lines;
    for (const char* id : {"B1", "B2", "B3", "B4"}) {
        ASSERT_EQ(job.store(QString::fromLatin1(id), 1.0, 2.0, 3.0), 1);
        lines << epochLine("48.10000000000", "9.20000000000")
              << QStringLiteral("GS,PN%1,N 2.0000,E 1.0000,EL3.0000,--").arg(id);
    }
    openRaw(lines, false);
    int calls = 0;
    convert = [&calls](double lat, double lon, double h, double* n, double* e, double* z) {
        switch (++calls) {
        case 2: return 4;     // busy
        case 3: return 2;     // out of range, nothing written
        default:
            *n = lat;
            *e = lon;
            *z = h;
            return 1;
        }
    };
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    const QStringList all = records();
    const QStringList ap = all.filter(QRegularExpression("^AP,"));
    ASSERT_EQ(ap.size(), 2);
    EXPECT_TRUE(ap[0].startsWith("AP,PNB1,N 48.1000,")) << ap[0].toStdString();
    EXPECT_TRUE(ap[1].startsWith("AP,PNB4,N 48.1000,")) << ap[1].toStdString();
    EXPECT_EQ(all.filter(QRegularExpression("^--GNSS point")),
              QStringList({"--GNSS point B2 could not be re-adjusted.", "--GNSS point B3 could not be re-adjusted."}));
    EXPECT_EQ(prompts.size(), 1);
    // The next pass starts clean.
    prompts.clear();
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    EXPECT_TRUE(prompts.isEmpty());
}

// End to end on the real conversion service: GNSS points logged in
// UTM83-11, the job then in California zone 5 (metres); the AP records are PROJ's positions
// of the epochs in that zone, and the recompute stores them.
TEST_F(GnssReplay, ReadjustmentToAnotherZoneMatchesCs2cs)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ (proj-bin) is not installed";
    // The tree's distribution dictionaries, with an empty Mapping/ folder.
    const QString mapping = CGPSPosition::MappingFolder();
    ASSERT_TRUE(QDir().mkpath(mapping));
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    CGPSPosition position;
    ASSERT_EQ(position.OpenDictionaries("Test"), 1);
    QString message;
    ASSERT_EQ(position.SetJobSystem("UTM83-11", 0, QString(), message), 1) << message.toStdString();
    convert = [&position](double lat, double lon, double h, double* n, double* e, double* z) {
        return int(position.WgsToGrid(lat, lon, h, n, e, z));
    };
    struct Epoch
    {
        const char* id;
        double lat, lon, h;
    };
    // Within UTM zone 11 and California zone 5.
    const Epoch epochs[] = {{"G1", 34.2, -119.9, 120.0}, {"G2", 34.25, -119.5, 95.5}, {"G3", 34.3, -118.7, 210.25}};
    QStringList lines;
    for (const Epoch& p : epochs) {
        double n = 0, e = 0, z = 0;
        ASSERT_EQ(position.WgsToGrid(p.lat, p.lon, p.h, &n, &e, &z), CGPSPosition::Converted) << p.id;
        ASSERT_EQ(job.store(QString::fromLatin1(p.id), e, n, z), 1);
        lines << epochLine(QString::number(p.lat, 'f', 11), QString::number(p.lon, 'f', 11))
                     .replace("HT400.0000", QString::asprintf("HT%.4f", p.h))
              << QString::asprintf("GS,PN%s,N %.4f,E %.4f,EL%.4f,--", p.id, n, e, z);
    }
    openRaw(lines, false);

    ASSERT_EQ(position.SetJobSystem("N83-26945", 0, QString(), message), 1) << message.toStdString();
    conversions = 0;
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    EXPECT_EQ(conversions, 3) << "one conversion an epoch";
    const QStringList ap = apRecords();
    ASSERT_EQ(ap.size(), 3) << records().join('\n').toStdString();
    std::vector<std::vector<double>> geo;
    for (const Epoch& p : epochs)
        geo.push_back({p.lat, p.lon, p.h});
    const auto peer = cstest::runTool("cs2cs", {"-f", "%.6f", "EPSG:4326", "EPSG:26945"}, geo);
    ASSERT_EQ(peer.size(), geo.size());
    for (size_t i = 0; i < geo.size(); ++i) {
        SCOPED_TRACE(epochs[i].id);
        EXPECT_TRUE(ap[i].startsWith(QStringLiteral("AP,PN%1,").arg(epochs[i].id))) << ap[i].toStdString();
        EXPECT_NEAR(field(ap[i], 3, "E "), peer[i][0], 0.001);
        EXPECT_NEAR(field(ap[i], 2, "N "), peer[i][1], 0.001);
        EXPECT_NEAR(field(ap[i], 4, "EL"), epochs[i].h, 0.001) << "an ellipsoidal job height";
    }
    ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
    for (size_t i = 0; i < geo.size(); ++i) {
        CgPoint* p = point(epochs[i].id);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->getEasting(), peer[i][0], 0.001);
        EXPECT_NEAR(p->getNorthing(), peer[i][1], 0.001);
    }
}

// An append the file refuses (it may grow no more) is no silent skip: the
// pass ends with the report, and no record is torn.
TEST_F(GnssReplay, RefusedAppendIsReportedAtTheEnd)
{
    ASSERT_EQ(job.store(QStringLiteral("R1"), 1.0, 2.0, 3.0), 1);
    openRaw({epochLine("48.10000000000", "9.20000000000"), QStringLiteral("GS,PNR1,N 2.0000,E 1.0000,EL3.0000,--")},
            false);
    const QStringList before = records();
    {
        qvtest::FileSizeLimit limit(QFileInfo(rawPath).size());
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    }
    EXPECT_EQ(records(), before);
    ASSERT_EQ(prompts.size(), 1);
    // The file and the system's reason.
    EXPECT_EQ(prompts[0], "Raw File|" + CLoadStr(92452).arg(rawPath, CLoadStr(92453).arg(raw.GetLastWriteError())));
    EXPECT_FALSE(raw.GetLastWriteError().isEmpty());
}

// The disk fills part-way through a re-adjustment: the user learns which file
// and why; once there is room again and the job went on (the job and units
// records an open writes, a point stored, one re-adjusted point stored
// again), the next pass appends only the records the first could not and
// the one of the point stored again, and every point ends with its one
// right record; in a plain and an enciphered file alike.
class GnssReplayFullDisk : public GnssReplay, public ::testing::WithParamInterface<bool>
{
};

TEST_P(GnssReplayFullDisk, ASecondPassAppendsOnlyWhatIsMissingWhateverCameAfter)
{
    const bool enciphered = GetParam();
    qvtest::SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const int count = 1500;
    QStringList log;
    for (int i = 0; i < count; ++i)
        log << epochLine(QString::number(48.0 + i * 1e-5, 'f', 11), QString::number(9.0 + i * 1e-5, 'f', 11))
            << QStringLiteral("GS,PNG%1,N 2.0000,E 1.0000,EL3.0000,--GNSS").arg(i);
    rawPath = disk.file(enciphered ? "job.rae" : "job.raw");
    {
        CTDSRaw writer;
        writer.SetEnciphered(enciphered ? 1 : 0);
        ASSERT_EQ(writer.OpenForJob(rawPath, 0), 1);
        ASSERT_EQ(writer.Open(1), 1);
        writer.SetFlushEachWrite(0);
        for (const QString& l : log)
            ASSERT_EQ(writer.WriteRecordText(l), 1);
        writer.Close();
    }
    // Room for about one batch of the records and no more.
    {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk.path()).constData(), &fs), 0);
        const qint64 room = 40 * 1024;
        QFile pad(disk.file("pad"));
        ASSERT_TRUE(pad.open(QIODevice::WriteOnly));
        ASSERT_TRUE(pad.resize(qint64(fs.f_bavail) * qint64(fs.f_bsize) - room));
        // resize() leaves a hole; the bytes must take the room for real.
        QByteArray zeros(1 << 16, '\0');
        qint64 left = pad.size();
        pad.seek(0);
        while (left > 0)
            left -= pad.write(zeros.constData(), std::min<qint64>(left, zeros.size()));
    }
    raw.SetEnciphered(enciphered ? 1 : 0);
    ASSERT_EQ(raw.OpenForJob(rawPath, 0), 1);
    const auto expected = [](int i) {
        return QStringLiteral("AP,PNG%1,N %2,E %3,EL400.0000,--GNSS")
            .arg(i)
            .arg(QString::number((48.0 + i * 1e-5) * 100000.0, 'f', 4), QString::number((9.0 + i * 1e-5) * 100000.0, 'f', 4));
    };

    prompts.clear();
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    const QStringList first = apRecords();
    const int written = int(first.size());
    ASSERT_GT(written, 0) << "some records reached the disk";
    EXPECT_LT(written, count) << "and not all";
    ASSERT_TRUE(first[0].startsWith("AP,PNG0,")) << first[0].toStdString();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(rawPath)) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << prompts[0].toStdString();
    // The promise the user is given.
    EXPECT_TRUE(prompts[0].contains("appends only the records that are missing")) << prompts[0].toStdString();

    QFile::remove(disk.file("pad"));
    // The job is opened again and goes on.
    ASSERT_EQ(raw.WriteJobHeader(1), 1);
    raw.WriteModeRecord(0, UL_Metre, UA_Dms, 1.0, 0);
    ASSERT_EQ(raw.WriteRecordText("SP,PNX1,N 10.0000,E 20.0000,EL30.0000,--NEW"), 1);
    ASSERT_EQ(raw.WriteRecordText("SP,PNG0,N 11.0000,E 21.0000,EL31.0000,--MOVED"), 1);
    prompts.clear();
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    const QStringList ap = apRecords();
    EXPECT_EQ(ap.size(), count + 1) << "each point once, G0 again after its later record: " << written
                                    << " were there already";
    QHash<QString, QString> last;
    for (const QString& r : ap)
        last[r.section(',', 1, 1)] = r;
    ASSERT_EQ(last.size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(last.value(QStringLiteral("PNG%1").arg(i)), expected(i)) << i;
    EXPECT_EQ(ap.last(), expected(count - 1)) << "the file keeps the order of the points";

    // A pass with nothing changed has nothing to add.
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    EXPECT_EQ(apRecords().size(), count + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, GnssReplayFullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Enciphered" : "Plain"; });

// A re-adjustment that changes nothing appends nothing, in every form of
// the file, whatever records of the job follow its records; a record that
// stores or deletes one of its points has that point's record appended
// again, and one that may move every point (a transformation) all of them.
TEST_F(GnssReplay, ARepeatedReadjustmentAppendsOnlyWhatALaterRecordMayHaveChanged)
{
    enum Form { Utf8, Utf16, Enciphered };
    for (const Form form : {Utf8, Utf16, Enciphered}) {
        SCOPED_TRACE(form == Utf8 ? "UTF-8" : form == Utf16 ? "UTF-16" : "enciphered");
        const QStringList lines = {epochLine("48.10000000000", "9.20000000000"),
                                   QStringLiteral("GS,PNR1,N 2.0000,E 1.0000,EL3.0000,--"),
                                   epochLine("48.20000000000", "9.30000000000"),
                                   QStringLiteral("GS,PNR2,N 2.0000,E 1.0000,EL3.0000,--")};
        if (form == Utf16) {
            rawPath = job.dir.file("wide.raw");
            QString text;
            for (const QString& l : lines)
                text += l + u'\n';
            job.dir.write("wide.raw", QByteArray("\xFF\xFE", 2)
                                          + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
            raw.SetEnciphered(0);
            ASSERT_EQ(raw.OpenForJob(rawPath, RawReplayPlain), 1);
        } else {
            openRaw(lines, form == Enciphered);
        }
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
        const QStringList firstPass = apRecords();
        ASSERT_EQ(firstPass.size(), 2);
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
        EXPECT_EQ(apRecords().size(), 2) << "nothing new";
        struct Step
        {
            const char* record; // empty: a note
            QStringList appended;
        };
        const Step steps[] = {
            {"", {}},
            {"JB,NMjob,DT01-02-2026,TM10:00:00", {}},
            {"MO,AD0,UN0,SF1.000000,EC0,EO0.0,AU0", {}},
            {"SP,PNX8,N 1.0000,E 1.0000,EL1.0000,--", {}},
            {"DP,PNX9", {}},
            {"SS,OPX8,FPX10,AR0.0000,ZE90.0000,SD5.0000,--", {}},
            {"SP,PNR1,N 7.0000,E 7.0000,EL7.0000,--", {firstPass[0]}},
            {"DP,PNR2", {firstPass[1]}},
            {"HA,N 0.0000,E 0.0000,TH1.0000,TE0.0000,RT0.000000000,SC1.0000000000", firstPass},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(*step.record ? step.record : "a note");
            const QStringList before = apRecords();
            if (*step.record)
                ASSERT_EQ(raw.WriteRecordText(QString::fromLatin1(step.record)), 1);
            else
                ASSERT_EQ(raw.WriteNote("checked"), 1);
            ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
            EXPECT_EQ(apRecords(), before + step.appended);
        }
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
        raw.Close();
    }
}

// The AP record's coordinates read as "%.4f" prints them, halves, signs and
// large values included.
TEST_F(GnssReplay, ApCoordinatesAsFourDecimals)
{
    rawPath = job.dir.file("ap.raw");
    ASSERT_EQ(raw.OpenForJob(rawPath, 0), 1);
    ASSERT_EQ(raw.Open(1), 1);
    const double values[] = {0.0, -0.0, 0.00005, 0.00015, -1.23455, 2.5e-5, 1234567.89125, -99999999.0, 4.0e15};
    QStringList expected;
    for (const double v : values) {
        Pnt p(QStringLiteral("V"), v, -v, v / 3, QStringLiteral("d"));
        ASSERT_EQ(raw.WriteAPRecord(p), 1);
        expected << QString::fromStdString(rawfmt::format("AP,PNV,N %.4f,E %.4f,EL%.4f,--d", -v, v, v / 3));
    }
    raw.Close();
    EXPECT_EQ(records(), expected);
}

// The record of a point given by its parts is the record of the point:
// plain and other texts, commas and line ends in them, the default
// description, inside a pass and outside one.
TEST_F(GnssReplay, ApRecordOfPartsMatchesTheRecordOfThePoint)
{
    rawPath = job.dir.file("parts.raw");
    ASSERT_EQ(raw.OpenForJob(rawPath, 0), 1);
    ASSERT_EQ(raw.Open(1), 1);
    const QString defaultDescription = raw.DefaultDescription();
    struct Case
    {
        QString id, description;
        double n, e, z;
    };
    const Case cases[] = {
        {"G1", "GNSS", 4810000.12345, 920000.5, 400.25},
        {"a,b", "x,y\nz", -1.23455, 0.00015, 2.5e-5},
        {QString::fromUtf8("Pünkt"), QString::fromUtf8("Straße"), 1.0, 2.0, 3.0},
        {"D", defaultDescription, 1.0, 2.0, 3.0},
        {"", "", 4.0e15, 0.0, -0.0},
    };
    for (const Case& c : cases) {
        Pnt p(c.id, c.e, c.n, c.z, c.description);
        ASSERT_EQ(raw.WriteAPRecord(p), 1);
        ASSERT_EQ(raw.WriteAPRecord(c.id, c.n, c.e, c.z, c.description), 1);
    }
    raw.Close();
    const QStringList all = records();
    ASSERT_EQ(all.size(), 2 * int(std::size(cases)));
    for (int i = 0; i < all.size(); i += 2)
        EXPECT_EQ(all[i + 1], all[i]) << all[i].toStdString();
    ASSERT_FALSE(defaultDescription.isEmpty());
    EXPECT_TRUE(all[7].endsWith(",--")) << "the default description is not written: " << all[7].toStdString();
}

// More points than one batch of the re-adjustment: every point gets the
// position of its own epoch and its own offsets, and the AP records and the
// notes of the points without an epoch follow the order of the points.
TEST_F(GnssReplay, ReadjustmentOfManyPointsKeepsEachPointsEpochAndOrder)
{
    job.app.utility.SetUnitAng(UA_Dms);
    constexpr int kPoints = 1300;
    QStringList lines;
    for (int i = 0; i < kPoints; ++i) {
        const QString id = QStringLiteral("Q%1").arg(i);
        if (i % 7 != 3) {
            lines << epochLine(QString::number(40.0 + i * 0.001, 'f', 11), QStringLiteral("9.20000000000"));
            // Due east, level: one metre east, the heights 1.5 and 2.0.
            if (i % 5 == 0)
                lines << QStringLiteral("GO,PN%1,AZ90.0000,ZE90.0000,SD1.0000,HI1.500,HR2.000,--").arg(id);
        }
        lines << QStringLiteral("GS,PN%1,N 2.0000,E 1.0000,EL3.0000,--d%1").arg(id);
    }
    // An epoch and an offset after the last point serve nothing.
    lines << epochLine("41.00000000000", "9.20000000000")
          << QStringLiteral("GO,PNX,AZ90.0000,ZE90.0000,SD1.0000,HI1.500,HR2.000,--");
    openRaw(lines, false);
    const int before = int(records().size());
    conversions = 0;
    ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
    const QStringList added = records().mid(before);
    ASSERT_EQ(added.size(), kPoints);
    int epochs = 0;
    for (int i = 0; i < kPoints; ++i) {
        const QString id = QStringLiteral("Q%1").arg(i);
        SCOPED_TRACE(id.toStdString());
        if (i % 7 == 3) {
            EXPECT_EQ(added[i], QStringLiteral("--GNSS point %1 could not be re-adjusted.").arg(id));
            continue;
        }
        ++epochs;
        const bool moved = i % 5 == 0;
        ASSERT_TRUE(added[i].startsWith(QStringLiteral("AP,PN%1,").arg(id))) << added[i].toStdString();
        EXPECT_TRUE(added[i].endsWith(QStringLiteral(",--d%1").arg(id))) << added[i].toStdString();
        EXPECT_NEAR(field(added[i], 2, "N "), (40.0 + i * 0.001) * 100000.0, 1e-3);
        EXPECT_NEAR(field(added[i], 3, "E "), 920000.0 + (moved ? 1.0 : 0.0), 1e-3);
        EXPECT_NEAR(field(added[i], 4, "EL"), 400.0 - (moved ? 0.5 : 0.0), 1e-3);
    }
    EXPECT_EQ(conversions, epochs) << "one conversion for each point's epoch, none for the epoch after the last";
    ASSERT_EQ(prompts.size(), 1);
}

// A batch of AP records holds texts of every kind: plain ones go out
// together, the others (letters beyond ASCII, controls, a record too long
// for a line) alone in their place, each as WriteAPRecord writes it, in a
// plain and an enciphered file alike.
TEST_F(GnssReplay, ReadjustmentBatchOfEveryTextKeepsOrderAndRecords)
{
    struct Case
    {
        QString id, description;
    };
    const Case cases[] = {
        {"M1", "plain"},
        {QString::fromUtf8("Pünkt"), "name beyond ASCII"},
        {"M3", QString::fromUtf8("Straße")},
        {"M4", "tab\there"},
        {"M5", QString(980, u'x')},
        {"M6", "plain again"},
    };
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        QStringList lines;
        for (size_t i = 0; i < std::size(cases); ++i) {
            lines << epochLine(QString::number(48.0 + 0.01 * double(i), 'f', 11), QStringLiteral("9.20000000000"));
            lines << QStringLiteral("GS,PN%1,N 2.0000,E 1.0000,EL3.0000,--%2").arg(cases[i].id, cases[i].description);
        }
        openRaw(lines, enciphered);
        const int before = int(records().size());
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
        const QStringList added = records().mid(before);
        raw.Close();

        // The same records one by one through the point writer.
        const QString reference = job.dir.file(enciphered ? "reference.rae" : "reference.raw");
        {
            CTDSRaw writer;
            writer.SetUtility(&job.app.utility);
            writer.SetEnciphered(enciphered ? 1 : 0);
            ASSERT_EQ(writer.OpenForJob(reference, RawReplayPlain), 1);
            ASSERT_EQ(writer.Open(1), 1);
            for (size_t i = 0; i < std::size(cases); ++i) {
                const QString gs = lines[int(2 * i + 1)];
                Pnt read;
                CRawRecordReplay::ReadRecordPoint(gs, read);
                ASSERT_EQ(writer.WriteAPRecord(read.GetIdTxt().trimmed(), (48.0 + 0.01 * double(i)) * 100000.0,
                                               920000.0, 400.0, read.GetDesc()),
                          1);
            }
            writer.Close();
        }
        CTDSRaw reader;
        reader.SetEnciphered(enciphered ? 1 : 0);
        reader.OpenForJob(reference, 0);
        reader.Open(1);
        const QStringList expected = ReadRecordsAgain(reader);
        ASSERT_EQ(expected.size(), int(std::size(cases)));
        EXPECT_EQ(added, expected);
        EXPECT_TRUE(added[1].startsWith(QString::fromUtf8("AP,PNPünkt,"))) << added[1].toStdString();
        EXPECT_EQ(added[4].size(), CTDSRaw::MaxRecordChars) << "the long record is cut as any record is";
        EXPECT_TRUE(prompts.isEmpty());
    }
}
