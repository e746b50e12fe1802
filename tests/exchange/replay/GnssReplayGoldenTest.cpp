// A re-adjustment through the real position service gives the raw file and
// the point table that the program gave before its conversions went by the
// array: 1,300 GNSS points over three batches, after a change of system,
// in metres with a geoid grid that covers only part of them, in US feet
// with positions outside the system's range; positions beyond the pole,
// offsets.
// The golden files under data/ were written by the one-position conversions;
// the batches now go through the array call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <memory>

#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/PointReplay.h"
#include "gnss/core/CGPSPosition.h"
#include "job/ReplayTestSupport.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"
#include "platform/csmap/GeoidGrids.h"
#include "tools/units/UnitCodes.h"

namespace {

constexpr int kPoints = 1300;

QString goldenPath(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR "/tests/exchange/replay/data/") + name;
}

// The log: an epoch (some without, some with offsets after it) and a GS
// record for each point.
QStringList gnssLog()
{
    QStringList lines;
    for (int i = 0; i < kPoints; ++i) {
        const QString id = QStringLiteral("G%1").arg(i);
        if (i % 11 != 4) {
            double lat = 34.05 + 0.0011 * (i % 97) + 0.00003 * i;
            double lon = -119.9 + 0.0017 * (i % 89);
            if (i % 53 == 7)
                lat = 40.5;   // outside the system's useful range
            if (i % 61 == 9)
                lat = 95.0;   // no position at all
            lines << QStringLiteral("EP,TM10:11:12.0000,LA%1,LN%2,HT%3,RH0.0100,RV0.0200,DH1.0,DV1.5,GM3,CL1")
                         .arg(QString::number(lat, 'f', 11), QString::number(lon, 'f', 11),
                              QString::number(80.0 + 0.37 * (i % 41), 'f', 4));
            if (i % 6 == 0)
                lines << QStringLiteral("GO,PN%1,AZ%2,ZE88.3000,SD2.5000,HI1.500,HR2.000,--")
                             .arg(id, QString::number(17.0 * (i % 21), 'f', 4));
        }
        lines << QStringLiteral("GS,PN%1,N 3770000.0000,E 250000.0000,EL100.0000,--d%2").arg(id).arg(i % 13);
    }
    return lines;
}

class GnssReplayGolden : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const QString mapping = CGPSPosition::MappingFolder();
        QDir(mapping).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mapping));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        // Covers the western part of the points only; one node has no value.
        std::vector<float> values(6 * 6, -33.0f);
        for (int k = 0; k < 36; ++k)
            values[k] += 0.13f * k;
        values[8] = -88.8888f;
        QFile grid(mapping + "part.geo");
        ASSERT_TRUE(grid.open(QIODevice::WriteOnly));
        grid.write(cstest::gtx(33.9, -120.0, 0.08, 0.04, 6, 6, values));
        grid.close();
        ASSERT_EQ(position.OpenDictionaries("Test"), 1);
        // In metres through the geoid grid; in feet with ellipsoidal heights,
        // where the positions outside the range are answered as such.
        QString message;
        const int choice = GetParam() == UL_Metre ? 3 : 0;
        ASSERT_EQ(position.SetJobSystem("N83-26945", choice, "part.geo", message), 1) << message.toStdString();
    }
    void TearDown() override { QDir(CGPSPosition::MappingFolder()).removeRecursively(); }

    CGPSPosition position;
    int arrayCalls = 0;
};

} // namespace

TEST_P(GnssReplayGolden, RawFileAndPointTableAsTheOnePositionConversionsGaveThem)
{
    const int unit = GetParam();
    ReplayJob job;
    job.app.utility.SetUnitLen(unit);
    for (int i = 0; i < kPoints; ++i)
        ASSERT_EQ(job.store(QStringLiteral("G%1").arg(i), 250000.0, 3770000.0, 100.0), 1);
    CGnssReplayHooks::Services services;
    services.wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
        return int(position.WgsToGrid(lat, lon, h, n, e, z));
    };
    // The program's hook: the batch in one call.
    services.wgsToGridMany = [this](int count, const double(*llh)[3], double(*neh)[3], int* answers) {
        ++arrayCalls;
        position.WgsToGridRows(count, llh, neh, answers);
    };
    CPointReplayHooks points{CPointReplayHooks::Services()};
    CGnssReplayHooks gnss(services, &points);
    CRawRecordReplay interp;
    interp.SetHooks(&gnss);
    rawReplayServices().prompt = [](int, const QString&, const QString&) { return 1; };
    const QString path = job.rawFile(gnssLog());
    {
        CTDSRaw raw;
        raw.SetRecordInterpreter(&interp);
        raw.SetUtility(&job.app.utility);
        ASSERT_EQ(raw.OpenForJob(path, RawReplayPlain), 1);
        ASSERT_EQ(raw.ProcessRawFile(RawReplayTransformation), 1);
        ASSERT_EQ(raw.ProcessRawFile(RawReplayOverwrite), 1);
        raw.SetRecordInterpreter(nullptr);
        raw.Close();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rawBytes = file.readAll();
    QByteArray table;
    for (int i = 0; i < kPoints; ++i) {
        Pnt p;
        ASSERT_EQ(job.points->LookupPnt(p, QStringLiteral("G%1").arg(i)), 1) << i;
        table += QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(p.GetIdTxt(), QString::number(p.GetY(), 'g', 17), QString::number(p.GetX(), 'g', 17),
                          QString::number(p.GetZ(), 'g', 17), p.GetDesc())
                     .toUtf8();
    }
    const QString name = unit == UL_Metre ? QStringLiteral("readjust-metres") : QStringLiteral("readjust-usfeet");
    if (qEnvironmentVariableIsSet("QV_WRITE_REPLAY_GOLDEN")) {
        QFile out(goldenPath(name + ".raw")), pts(goldenPath(name + ".points"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && pts.open(QIODevice::WriteOnly));
        out.write(rawBytes);
        pts.write(table);
        GTEST_SKIP() << "golden files written";
    }
    QFile goldenRaw(goldenPath(name + ".raw")), goldenPoints(goldenPath(name + ".points"));
    ASSERT_TRUE(goldenRaw.open(QIODevice::ReadOnly) && goldenPoints.open(QIODevice::ReadOnly));
    const QByteArray expectedRaw = goldenRaw.readAll();
    EXPECT_TRUE(rawBytes == expectedRaw) << "the raw file differs from the golden one (" << rawBytes.size()
                                         << " against " << expectedRaw.size() << " bytes)";
    EXPECT_TRUE(table == goldenPoints.readAll()) << "the point table differs from the golden one";
    EXPECT_EQ(arrayCalls, 3) << "a call a batch of 512";
    // The fixture must reach every branch: AP records, notes, moved points.
    EXPECT_GT(rawBytes.count("\nAP,"), 600);
    EXPECT_GT(rawBytes.count("could not be re-adjusted"), unit == UL_Metre ? 200 : 100);
}

INSTANTIATE_TEST_SUITE_P(Units, GnssReplayGolden, ::testing::Values(int(UL_Metre), int(UL_UsFoot)),
                         [](const auto& info) { return info.param == UL_Metre ? "Metres" : "UsFeet"; });
