// The CST baseline file of the ASCII export over a real job: GNSS points
// through the job's GNSS point writer; the geocentric columns checked by
// PROJ's cct, the lines by Python's csv module.
#include "AsciiExportJob.h"
#include "exchange/ascii/ExportXyzCst.h"

namespace {

using namespace asciitest;

// X, Y, Z of a WGS84 position by PROJ's cct; empty when it is not there.
QList<double> cctXyz(double lat, double lon, double h)
{
    // The tool is looked up on the PATH at each call, so a machine without PROJ gets an empty list
    // and callers must test for that before indexing.
    const QString exe = QStandardPaths::findExecutable("cct");
    if (exe.isEmpty())
        return {};
    QProcess p;
    // The cart projection turns geodetic coordinates into geocentric metres on the named
    // ellipsoid; six decimals keep the printed rounding far below the tolerances used here.
    p.start(exe, {"-d", "6", "+proj=cart", "+ellps=WGS84"});
    // cct reads longitude before latitude, both in degrees, the reverse of this function's
    // parameter order.
    p.write(QByteArray::number(lon, 'f', 12) + ' ' + QByteArray::number(lat, 'f', 12) + ' ' +
            QByteArray::number(h, 'f', 6) + '\n');
    // Closing the input tells cct that no more points follow; without it the process would keep
    // reading and the wait below would run to its 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Collapsing the padding between columns makes the split give one field per number. Empty
    // output still splits into one empty field, which is why the size is tested for three rather
    // than for emptiness.
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    return f.size() >= 3 ? QList<double>{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()} : QList<double>{};
}

class CstExport : public AsciiExport
{
protected:
    // Builds the statistics of one fixed solution from a southern and western base. Only the first
    // and last epoch vary, in seconds of week 2300, and their difference is the occupation time
    // the export has to show.
    RawGnssStatistics Rtk(double startSec, double stopSec)
    {
        RawGnssStatistics st;
        st.solutionType = 32;
        st.baseId = "BASE1";
        st.baseLatitude = -(33.0 + 51.0 / 60.0 + 54.5 / 3600.0);
        st.baseLongitude = -(70.0 + 40.0 / 60.0 + 12.25 / 3600.0);
        st.baseHeight = 512.5;
        st.ppStatistics = 1;
        st.startWeek = st.stopWeek = 2300;
        st.startSeconds = startSec;
        st.stopSeconds = stopSec;
        st.satelliteMin = 7;
        return st;
    }
    // Compares three neighbouring columns, starting at the given one, with cct's X, Y and Z. A
    // missing reference is a failure, not a skip, so tests that use this look for cct first.
    void ExpectXyz(const QStringList& row, int first, double lat, double lon, double h, double tolerance = 1e-4)
    {
        const QList<double> expected = cctXyz(lat, lon, h);
        if (expected.isEmpty()) {
            ADD_FAILURE() << "cct gave nothing";
            return;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(row[first + i].toDouble(), expected[i], tolerance) << "column " << first + i;
    }
};

TEST_F(CstExport, BaselineLinesAgainstCct)
{
    if (QStandardPaths::findExecutable("cct").isEmpty())
        GTEST_SKIP() << "PROJ's cct is not installed";
    const double lat = -(33.0 + 50.0 / 60.0 + 10.5 / 3600.0), lon = -(70.0 + 39.0 / 60.0 + 1.75 / 3600.0);
    // The time argument is packed as hhmmss, so 105930 is 10:59:30. The epochs lie 103700 - 100000
    // = 3700 s apart, or 1:01:40, which puts the end at 12:01:10.
    GnssPoint("R1", lat, lon, 530.125, 105930.0, Rtk(100000.0, 103700.0)); // 10:59:30, 3700 s
    // The note stands between the two points, so it may count for R2 only; R1 has to do without
    // it.
    raw.WriteNote("GNSS Sat: GPS=5,GLONASS=4");
    GnssPoint("R2", lat + 0.001, lon, 531.0, 233000.0, Rtk(200.0, 3900.0)); // past midnight
    // A total station shot has no baseline: the summary must count two, and the file must hold the
    // header and two rows.
    SideShot("TS", 1.0, 2.0, 3.0);
    Options("CST", 3, 0, 1, 1);
    QString summary;
    ASSERT_EQ(Export(&summary), 1);
    EXPECT_EQ(summary, CLoadStr(22009).arg(2));

    const Rows rows = CheckedRows(CExportXyzCst::ColumnCount);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].join(','), CExportXyzCst::HeaderLine());
    const QStringList& r = rows[1];
    EXPECT_EQ(r[0], job.dir.file("job"));
    EXPECT_EQ(r[1], "BASE1");
    EXPECT_EQ(r.mid(2, 5), QStringList({"--------", "-----", "--------", "--------", "-----"}));
    // The southern and western reference keeps its signs.
    ExpectXyz(r, 7, -(33.0 + 51.0 / 60.0 + 54.5 / 3600.0), -(70.0 + 40.0 / 60.0 + 12.25 / 3600.0), 512.5);
    EXPECT_EQ(r[11], "R1");
    EXPECT_EQ(r[15], QString(10, ' '));
    EXPECT_EQ(r[16], "1.800");
    ExpectXyz(r, 17, lat, lon, 530.125);
    EXPECT_EQ(r[20], "12.50000000");
    // The column holds the slope length of the three antenna-to-antenna components: the root of
    // 156.25 + 10.5625 + 16 is about 13.521.
    EXPECT_NEAR(r[23].toDouble(), std::sqrt(12.5 * 12.5 + 3.25 * 3.25 + 16.0), 1e-3);
    EXPECT_EQ(r[24], "03/15/2024 10:59:30");
    EXPECT_EQ(r[25], "03/15/2024 12:01:10");
    EXPECT_EQ(r[26], "1:01:40");
    EXPECT_EQ(r[27], "7");
    // Without a note the minimum of 7 satellites is divided over the two last columns as 4 and 3,
    // the odd one going to the first.
    EXPECT_EQ(r.mid(36), QStringList({"4", "3"})) << "no satellite note: the split";

    const QStringList& s = rows[2];
    EXPECT_EQ(s[24], "03/15/2024 23:30:00");
    // 23:30:00 plus 3700 s is 24:31:40, so both the date and the hour have to carry.
    EXPECT_EQ(s[25], "03/16/2024 00:31:40") << "the last epoch rolls into the next day";
    EXPECT_EQ(s.mid(36), QStringList({"5", "4"})) << "counts of the satellite note";
}

TEST_F(CstExport, MissingPositionsGiveEmptyColumnsNeverTheLineBefore)
{
    GnssPoint("R1", 10.0, 20.0, 30.0, 120000.0, Rtk(0.0, 60.0));
    RawGnssStatistics noBase = Rtk(0.0, 60.0);
    // The copy still has its base fields filled in; it is the solution type alone that keeps the
    // reference out.
    noBase.solutionType = 4; // no reference in the statistics note
    GnssPoint("R2", 10.5, 20.5, 30.0, 121000.0, noBase);
    Options("CST");
    ASSERT_EQ(Export(), 1);
    const Rows rows = CheckedRows(CExportXyzCst::ColumnCount);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0][7].isEmpty());
    // The row before has a reference, so values kept over from one row to the next would show up
    // here. The point's own position must still be written.
    EXPECT_EQ(rows[1].mid(7, 3), QStringList({"", "", ""}));
    EXPECT_FALSE(rows[1][17].isEmpty());
}

TEST_F(CstExport, OnlyTotalStationShotsAndRanges)
{
    SideShot("TS", 1.0, 2.0, 3.0);
    Options("CST", 3, 0, 1, 1);
    ASSERT_EQ(Export(), 1);
    // A job with nothing to export still succeeds and leaves the header alone in the file.
    EXPECT_EQ(Lines(), QStringList({CExportXyzCst::HeaderLine()}));
    Options("CST");
    ASSERT_EQ(Export(), 1);
    // The second export goes to the same file without a header; the line written before must be
    // gone.
    EXPECT_EQ(job.dir.read("out.csv"), QByteArray());

    GnssPoint("7", 1.0, 2.0, 3.0, 100000.0, Rtk(0, 1));
    GnssPoint("8", 1.0, 2.0, 3.0, 100000.0, Rtk(0, 1));
    // The last argument picks points by ID. Both points share position and time, so only the ID
    // can tell them apart.
    Options("CST", 3, 0, 1, 0, 0, "8");
    ASSERT_EQ(Export(), 1);
    EXPECT_EQ(Column(CheckedRows(CExportXyzCst::ColumnCount), 11), QStringList({"8"}));
}

// Heights are written in the job's unit; the geocentric columns are metres
// whatever that unit is.
class CstExportUnits : public CstExport, public ::testing::WithParamInterface<int>
{
};

// A foot factor left out or applied twice would move the height by far more than the tolerance:
// 1530.125 m taken as feet is about 466.4 m.
TEST_P(CstExportUnits, HeightsConvertedOnceToMetres)
{
    if (QStandardPaths::findExecutable("cct").isEmpty())
        GTEST_SKIP() << "PROJ's cct is not installed";
    // The unit is set before the point is stored, so that writing the raw record and reading it
    // back both happen under it.
    job.app.utility.SetUnitLen(GetParam());
    const double lat = 46.25, lon = 7.5;
    GnssPoint("R1", lat, lon, 1530.125, 105930.0, Rtk(0.0, 60.0));
    Options("CST", 6);
    ASSERT_EQ(Export(), 1);
    const Rows rows = CheckedRows(CExportXyzCst::ColumnCount);
    // No header was asked for, so the single row is row 0.
    ASSERT_EQ(rows.size(), 1);
    // The reference comes as rounded text (angle seconds, the job's length
    // precision): a millimetre apart is reading, a foot factor is not.
    ExpectXyz(rows[0], 7, -(33.0 + 51.0 / 60.0 + 54.5 / 3600.0), -(70.0 + 40.0 / 60.0 + 12.25 / 3600.0), 512.5, 1e-3);
    ExpectXyz(rows[0], 17, lat, lon, 1530.125, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(LengthUnits, CstExportUnits, ::testing::Values(UL_Metre, UL_IntlFoot, UL_UsFoot));

TEST(CstParts, NumbersAndAngles)
{
    // Reading takes the leading number and drops whatever follows, such as a unit; empty text
    // counts as zero.
    EXPECT_EQ(CExportXyzCst::ParseNumber(""), 0.0);
    EXPECT_EQ(CExportXyzCst::ParseNumber("1.800m"), 1.8);
    EXPECT_EQ(CExportXyzCst::ParseNumber("-2.5"), -2.5);
    EXPECT_EQ(CExportXyzCst::ParseNumber("12abc"), 12.0);
    EXPECT_NEAR(CExportXyzCst::ParseDms("N45°30'15.12345\""), 45.0 + 30.0 / 60.0 + 15.12345 / 3600.0, 1e-12);
    // Degrees and minutes without seconds give 0.0, not 45.5: an angle needs all three parts.
    EXPECT_EQ(CExportXyzCst::ParseDms("45°30'"), 0.0);
    EXPECT_NEAR(CExportXyzCst::ParseDms("1 2 3"), 1.0 + 2.0 / 60.0 + 3.0 / 3600.0, 1e-12);
    double d = 0.0;
    const double v = 33.0 + 51.0 / 60.0 + 54.5 / 3600.0;
    // South, west and a minus sign each make the angle negative, and the letter may stand before
    // or after the numbers. The closing seconds mark may be absent.
    for (const char* text : {"S33°51'54.50000\"", "-33°51'54.5\"", "33 51 54.5 S", "W33°51'54.5"}) {
        ASSERT_TRUE(CExportXyzCst::ParseSignedDms(text, &d)) << text;
        EXPECT_NEAR(d, -v, 1e-12) << text;
    }
    ASSERT_TRUE(CExportXyzCst::ParseSignedDms("N33°51'54.5\"", &d));
    EXPECT_NEAR(d, v, 1e-12);
    // Unlike ParseDms, which answers 0.0, the signed form reports unreadable text by its return
    // value, so a missing angle differs from a real zero.
    EXPECT_FALSE(CExportXyzCst::ParseSignedDms("", &d));
    // The header and the column constant are kept apart in the code; a column added to one only is
    // caught here.
    EXPECT_EQ(CExportXyzCst::HeaderLine().split(',').size(), CExportXyzCst::ColumnCount);
}

} // namespace
