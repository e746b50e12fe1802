// Geoid-height grids: our readers against GDAL's writers and readers and
// PROJ's vgridshift, damaged files, and the systems' own vertical models.

#include "CsTestSupport.h"
#include "GeoidGrids.h"
#include "ProjPeer.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using cstest::gtx;
using cstest::writeValues;
using cstest::written;

// Lets unique_ptr release a grid through the library's own delete call, so a test that stops at a
// failed ASSERT still frees it.
struct GeoidDeleter {
    void operator()(CsGeoidHeight *g) const { CSdeleteGeoidHeight(g); }
};
using Geoid = std::unique_ptr<CsGeoidHeight, GeoidDeleter>;

// An empty result means the file was refused; the reason is then in cstest::lastMessage().
Geoid load(const QString &path)
{
    // The temporary UTF-8 copy of the path lives until the call returns, which is as long as this
    // pointer is used here.
    return Geoid(CSnewGeoidHeight(path.toUtf8().constData()));
}

// Takes longitude before latitude and turns the library's zero for success into true. Nothing is
// written to n here, so a test can see whether a failed call touched it.
bool heightAt(CsGeoidHeight *g, double lon, double lat, double &n)
{
    const double ll[3] = {lon, lat, 0.0};
    return CScalcGeoidHeight(g, &n, ll) == 0;
}

// An NGS-layout grid: header, then rows from the south, longitudes east.
QByteArray ngsBin(double south, double westEast, double dlat, double dlon, int rows, int cols,
                  const std::vector<float> &values, QDataStream::ByteOrder order)
{
    return written(order, [&](QDataStream &out) {
        // Four doubles and three 4-byte integers make a 44-byte header: rows at offset 32, columns
        // at 36 and the kind at 40. The damaged-file test patches these offsets.
        out << south << westEast << dlat << dlon << qint32(rows) << qint32(cols) << qint32(1);
        writeValues(out, values);
    });
}

// A .byn header (bounds and spacings in arc seconds, 2-byte values in
// millimetres, little-endian) and its values.
QByteArray byn(qint32 south, qint32 north, qint32 west, qint32 east, qint16 dlat, qint16 dlon,
               const std::vector<qint16> &values)
{
    return written(QDataStream::LittleEndian, [&](QDataStream &out) {
        // The 1000.0 is the number of stored units in a metre, so a stored 500 means 0.5 m. The
        // qint16(2) after it is the size of one value in bytes.
        out << south << north << west << east << dlat << dlon << qint32(0) << 1000.0 << qint16(2);
        // Raw writes add only the padding itself; streaming a QByteArray with << would put a
        // length before it and shift every later field. With both paddings the header comes to 80
        // bytes.
        out.writeRawData(QByteArray(10, '\0').constData(), 10);
        out << qint16(1) << qint16(0);   // little-endian, whole seconds
        out.writeRawData(QByteArray(32, '\0').constData(), 32);
        for (qint16 v : values)
            out << v;
    });
}

// Each test gets a new fixture and so its own user folder; grids and Vertical.csd files written by
// one test are not seen by another.
class GeoidHeight : public ::testing::Test {
protected:
    void SetUp() override { cstest::useFolders(m_user); }
    qvtest::TempFolder m_user;
};

} // namespace

TEST_F(GeoidHeight, BynAndGeoAgreeWithVgridshiftOfTheSameGrid)
{
    if (!cstest::haveTool("cct"))
        GTEST_SKIP() << "cct of PROJ is not installed";
    const QString base = m_user.file("sample");
    ASSERT_TRUE(cstest::writeSampleGrids(base)) << "gdal_translate could not write the grids";
    // The .geo layout is that of .gtx, so a plain copy will do. The upper-case name also checks
    // that the suffix is recognised in either case.
    ASSERT_TRUE(QFile::copy(base + ".gtx", m_user.file("SAMPLE.GEO")));
    Geoid byn = load(base + ".byn");
    Geoid geo = load(m_user.file("SAMPLE.GEO"));
    ASSERT_TRUE(byn) << cstest::lastMessage();
    ASSERT_TRUE(geo) << cstest::lastMessage();

    // Inner nodes, cell middles, and just inside the edges and corners (PROJ
    // counts the outer nodes themselves as off its grid).
    const std::vector<std::vector<double>> points = {
        {-75.87, 44.13, 0, 0},  {-74.88, 44.87, 0, 0},  {-75.5, 44.5, 0, 0},       {-75.1, 44.2, 0, 0},
        {-75.87, 44.6, 0, 0},   {-74.9, 44.87, 0, 0},   {-75.2345, 44.7777, 0, 0}, {-75.375, 44.375, 0, 0},
    };
    const auto peer = cstest::runTool("cct", {"-d", "6", "+proj=vgridshift", "+grids=" + base + ".gtx"}, points);
    ASSERT_EQ(peer.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The input height is 0, so cct prints -N: where N is -35 it gives 35, and the sign is
        // turned back here.
        const double expected = -peer[i][2];   // cct gives h - N
        double n = 0;
        ASSERT_TRUE(heightAt(byn.get(), points[i][0], points[i][1], n)) << i;
        EXPECT_NEAR(n, expected, 0.001) << "byn, point " << i;
        ASSERT_TRUE(heightAt(geo.get(), points[i][0], points[i][1], n)) << i;
        EXPECT_NEAR(n, expected, 0.001) << "geo, point " << i;
    }
}

TEST_F(GeoidHeight, NgsBinNodesAreThoseGdalReads)
{
    if (!cstest::haveTool("gdallocationinfo"))
        GTEST_SKIP() << "gdallocationinfo of GDAL is not installed";
    const int rows = 3, cols = 4;
    std::vector<float> values;
    // The bump on every third value keeps the surface from being a plane and all twelve values
    // distinct, so swapped rows, columns or bytes cannot pass unnoticed.
    for (int i = 0; i < rows * cols; ++i)
        values.push_back(-30.0f - 0.37f * float(i) + (i % 3 == 0 ? 1.5f : 0.0f));
    for (auto order : {QDataStream::LittleEndian, QDataStream::BigEndian}) {
        const QString path = m_user.file(order == QDataStream::LittleEndian ? "le.bin" : "be.bin");
        // The western edge is given as 284 degrees east, which is 76 W.
        m_user.write(QFileInfo(path).fileName(), ngsBin(44.0, 284.0, 0.5, 0.25, rows, cols, values, order));
        Geoid g = load(path);
        ASSERT_TRUE(g) << cstest::lastMessage();
        // GDAL counts rows from the north.
        std::vector<std::vector<double>> pixels;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                pixels.push_back({double(c), double(rows - 1 - r)});
        const auto peer = cstest::runTool("gdallocationinfo", {"-valonly", path}, pixels);
        ASSERT_EQ(peer.size(), pixels.size()) << "gdallocationinfo gave no values";
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                double n = 0;
                // West longitudes reach the same nodes as east ones.
                ASSERT_TRUE(heightAt(g.get(), 284.0 + 0.25 * c - 360.0, 44.0 + 0.5 * r, n));
                EXPECT_NEAR(n, peer[r * cols + c][0], 1e-6) << "node " << r << "," << c;
            }
        }
    }
}

TEST_F(GeoidHeight, PointsOffTheGridOrBesideANodeWithoutValueFail)
{
    std::vector<float> values(9, -20.0f);
    // Index 8 is row 2, column 2 of the 3 x 3 grid, at 22 E 12 N. Only the cell from 21 to 22 E
    // and 11 to 12 N touches it.
    values[8] = -88.8888f;   // the north-east node has no value
    m_user.write("holes.geo", gtx(10.0, 20.0, 1.0, 1.0, 3, 3, values));
    Geoid g = load(m_user.file("holes.geo"));
    ASSERT_TRUE(g) << cstest::lastMessage();
    struct Case {
        double lon, lat;
        // Points on the outer edges count as on the grid: 22.0, 10.0 and 20.0, 12.0 succeed, while
        // 19.99 and 12.01 are just outside. 21.5, 11.5 is inside but needs the node without a
        // value.
        bool ok;
    } const cases[] = {
        {20.5, 10.5, true},   {22.0, 10.0, true},  {20.0, 12.0, true},  {21.5, 11.5, false},
        {19.99, 11.0, false}, {21.0, 12.01, false}, {22.5, 10.5, false}, {21.0, 9.5, false},
    };
    for (const Case &c : cases) {
        // A value no node holds, so that any write by a failed call shows.
        double n = 123.0;
        EXPECT_EQ(heightAt(g.get(), c.lon, c.lat, n), c.ok) << c.lon << " " << c.lat;
        if (c.ok)
            EXPECT_DOUBLE_EQ(n, -20.0);
        else
            EXPECT_DOUBLE_EQ(n, 123.0) << "a failure must leave the output alone";
    }
}

TEST_F(GeoidHeight, DamagedOrForeignFilesAreRefusedBeforeAllocating)
{
    const std::vector<float> four(4, 1.0f);
    QByteArray hugeBin = ngsBin(0, 0, 0.01, 0.01, 2, 2, four, QDataStream::LittleEndian);
    QByteArray hugeGtx = gtx(0, 0, 0.01, 0.01, 2, 2, four);
    {
        QDataStream patch(&hugeBin, QIODevice::ReadWrite);
        patch.setByteOrder(QDataStream::LittleEndian);
        // Offset 32 is just past the four doubles, where the row and column counts stand. The file
        // now claims 3.6 billion nodes but still holds four values.
        patch.device()->seek(32);
        patch << qint32(60000) << qint32(60000);
        // QDataStream is big-endian by default, which is the order of this layout, so none is set.
        // 5000 steps of 0.01 degrees stay within the globe, leaving the 25 million claimed nodes
        // as the fault.
        QDataStream patchGtx(&hugeGtx, QIODevice::ReadWrite);
        patchGtx.device()->seek(32);
        patchGtx << qint32(5000) << qint32(5000);
    }
    QByteArray badKind = ngsBin(0, 0, 1, 1, 2, 2, four, QDataStream::LittleEndian);
    // The low byte of the little-endian kind, which then reads 7 instead of 1.
    badKind[40] = 7;
    QByteArray zeroStep = gtx(0, 0, 0.0, 1.0, 2, 2, four);
    QByteArray bynHeader(80, '\0');   // zero spacing and no value size
    // The suffix selects the reader, so grid.txt is refused although its bytes are a valid .geo
    // grid.
    struct Case {
        const char *name;
        QByteArray bytes;
    } const cases[] = {
        {"empty.byn", QByteArray()},
        {"short.bin", QByteArray(20, '\1')},
        {"huge.bin", hugeBin},
        {"huge.geo", hugeGtx},
        {"kind.bin", badKind},
        {"zero.geo", zeroStep},
        {"zero.byn", bynHeader},
        {"grid.txt", gtx(0, 0, 1, 1, 2, 2, four)},
    };
    for (const Case &c : cases) {
        m_user.write(c.name, c.bytes);
        EXPECT_FALSE(load(m_user.file(c.name))) << c.name;
        EXPECT_FALSE(cstest::lastMessage().empty()) << c.name;
    }
    // A folder in place of a file must fail like a missing file.
    EXPECT_FALSE(load(m_user.path()));
    EXPECT_FALSE(load(m_user.file("missing.byn")));
}

TEST_F(GeoidHeight, ASystemWithItsOwnModelTakesHeightsAboveIt)
{
    std::vector<float> values(9, -30.0f);
    // Covers 40 to 50 N and 80 to 70 W with one height throughout, so the expected results do not
    // depend on interpolation.
    m_user.write("flat.geo", gtx(40.0, -80.0, 5.0, 5.0, 3, 3, values));
    m_user.write("Vertical.csd", "QVCSMAP 1 VERTICAL\n# key=grid\nUTM84-18N=flat.geo\nUTM84-17N=../flat.geo\n");
    // The model list is written before this release and the lookups come after it, so they do not
    // rest on what the library held earlier.
    CS_recvr();
    const CsCsprm *own = CSbcclu("UTM84-18N");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->vrt_kind, cs_VRTKIND_GEOID);
    EXPECT_STREQ(own->vrt_name, "flat.geo");
    const CsCsprm *pathName = CSbcclu("UTM84-17N");
    ASSERT_NE(pathName, nullptr);
    EXPECT_EQ(pathName->vrt_kind, cs_VRTKIND_NONE) << "a model is named by its bare file name only";

    double c[3] = {-75.0, 45.0, 100.0};
    ASSERT_EQ(CS_cnvrt("LL84", "UTM84-18N", c), 0) << cstest::lastMessage();
    // The height above the model is h - N: 100 - (-30) = 130. CS_cnvrt works in place, so the way
    // back starts from this result.
    EXPECT_NEAR(c[2], 130.0, 1e-9);
    ASSERT_EQ(CS_cnvrt("UTM84-18N", "LL84", c), 0);
    EXPECT_NEAR(c[2], 100.0, 1e-9);
    EXPECT_NEAR(c[0], -75.0, 1e-9);

    double off[3] = {-60.0, 45.0, 100.0};   // east of the model
    EXPECT_NE(CS_cnvrt("LL84", "UTM84-18N", off), 0);
}

TEST_F(GeoidHeight, HeadersOutOfRangeAreRefusedWithTheReason)
{
    const std::vector<float> four(4, 1.0f);
    const std::vector<qint16> nodes(16, 1000);
    constexpr qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each reason is a part of the expected message, so a file refused by the wrong check fails
    // the test too.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } const cases[] = {
        // 2^32 x 2^32 nodes: a count that wraps to nothing in 64 bits.
        {"wrap.byn", byn(lo, hi, lo, hi, 1, 1, nodes), "too large"},
        // A span past 32 bits on its own.
        {"span.byn", byn(lo, hi, 0, 3600, 1, 3600, nodes), "too large"},
        {"pole.byn", byn(0, 100 * 3600, 0, 3600, 3600, 3600, nodes), "bounds"},
        {"round.byn", byn(0, 3600, -200 * 3600, 200 * 3600, 3600, 3600, nodes), "bounds"},
        {"backward.byn", byn(3600, 0, 0, 3600, 3600, 3600, nodes), "does not describe"},
        {"spacing.byn", byn(0, 3600, 0, 3600, -3600, 3600, nodes), "spacing"},
        {"south.bin", ngsBin(-200, 0, 1, 1, 2, 2, four, QDataStream::LittleEndian), "bounds"},
        {"north.bin", ngsBin(89.5, 0, 1, 1, 3, 2, four, QDataStream::BigEndian), "bounds"},
        {"inf.bin", ngsBin(0, 0, inf, 1, 2, 2, four, QDataStream::LittleEndian), "spacing"},
        {"nan.bin", ngsBin(0, 0, 1, nan, 2, 2, four, QDataStream::LittleEndian), "spacing"},
        {"rows.bin", ngsBin(0, 0, 1, 1, -5, 2, four, QDataStream::LittleEndian), "does not describe"},
        {"west.geo", gtx(0, 1e300, 1, 1, 2, 2, four), "bounds"},
        {"east.geo", gtx(0, -180, 1, 200, 2, 3, four), "bounds"},
        {"wide.geo", gtx(0, 0, 1e-9, 1e-9, 1 << 30, 1 << 30, four), "too large"},
    };
    for (const Case &c : cases) {
        m_user.write(c.name, c.bytes);
        EXPECT_FALSE(load(m_user.file(c.name))) << c.name;
        EXPECT_NE(cstest::lastMessage().find(c.reason), std::string::npos) << c.name << ": " << cstest::lastMessage();
    }
    // The globe whole, and either longitude frame, stay readable.
    const std::vector<float> globe(3 * 5, -10.0f);
    m_user.write("globe.geo", gtx(-90, -180, 90, 90, 3, 5, globe));
    m_user.write("east.bin", ngsBin(-90, 0, 90, 90, 3, 4, std::vector<float>(12, 5.0f), QDataStream::LittleEndian));
    // 32400 arc seconds are 9 degrees and still fit a qint16. That gives 180 / 9 + 1 = 21 rows and
    // 360 / 9 + 1 = 41 columns, with both ends counted.
    m_user.write("globe.byn", byn(-90 * 3600, 90 * 3600, -180 * 3600, 180 * 3600, 32400, 32400,
                                  std::vector<qint16>(21 * 41, 500)));
    for (const char *name : {"globe.geo", "east.bin", "globe.byn"}) {
        Geoid g = load(m_user.file(name));
        ASSERT_TRUE(g) << name << ": " << cstest::lastMessage();
        double n = 0;
        // 100 E lies inside all three grids, also in the one that runs from 0 to 270 east.
        EXPECT_TRUE(heightAt(g.get(), 100.0, 45.0, n)) << name;
    }
}

TEST_F(GeoidHeight, ADamagedModelOfASystemFailsItsConversionsWithTheReason)
{
    constexpr qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    // The bounds span 2^32 nodes each way, as in the header test, but here the grid is reached
    // through a system's conversion instead of being loaded directly.
    m_user.write("wrap.byn", byn(lo, hi, lo, hi, 1, 1, std::vector<qint16>(8, 0)));
    m_user.write("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM84-18N=wrap.byn\n");
    CS_recvr();
    double c[3] = {-75.0, 45.0, 100.0};
    EXPECT_NE(CS_cnvrt("LL84", "UTM84-18N", c), 0);
    // The message must name the file as well as the reason, since the caller only named a system.
    EXPECT_NE(cstest::lastMessage().find("wrap.byn\": the grid is too large"), std::string::npos)
        << cstest::lastMessage();
    // The failed conversion must not leave a half-converted height behind.
    EXPECT_DOUBLE_EQ(c[2], 100.0);
}

TEST_F(GeoidHeight, AModelNameTooLongForItsFieldIsNotCutToAnotherFile)
{
    // Cut to the field's 63 characters this name is that of a grid that is there.
    const std::string cut = std::string(59, 'g') + ".geo";
    m_user.write(QString::fromStdString(cut), gtx(40.0, -80.0, 5.0, 5.0, 3, 3, std::vector<float>(9, -30.0f)));
    m_user.write("Vertical.csd", QByteArray("QVCSMAP 1 VERTICAL\nUTM84-18N=") + QByteArray::fromStdString(cut) +
                                     ".old\n");
    CS_recvr();
    const CsCsprm *prm = CSbcclu("UTM84-18N");
    ASSERT_NE(prm, nullptr);
    // The overlong name is dropped whole: the system resolves as one without a model and its name
    // field stays empty.
    EXPECT_EQ(prm->vrt_kind, cs_VRTKIND_NONE);
    EXPECT_STREQ(prm->vrt_name, "");
    double c[3] = {-75.0, 45.0, 100.0};
    // Had the name been cut, the grid of -30 would be found and the height would come out as 130.
    ASSERT_EQ(CS_cnvrt("LL84", "UTM84-18N", c), 0) << cstest::lastMessage();
    EXPECT_DOUBLE_EQ(c[2], 100.0) << "the height went through a model the file does not name";
}
