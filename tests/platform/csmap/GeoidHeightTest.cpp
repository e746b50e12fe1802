// Geoid-height grids: our readers against GDAL's writers and readers and
// PROJ's vgridshift, damaged files, and the systems' own vertical models.

#include "CsTestSupport.h"
#include "GeoidGrids.h"
#include "ProjPeer.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct GeoidDeleter {
    void operator()(CsGeoidHeight *g) const { CSdeleteGeoidHeight(g); }
};
using Geoid = std::unique_ptr<CsGeoidHeight, GeoidDeleter>;

Geoid load(const QString &path)
{
    return Geoid(CSnewGeoidHeight(path.toUtf8().constData()));
}

bool heightAt(CsGeoidHeight *g, double lon, double lat, double &n)
{
    const double ll[3] = {lon, lat, 0.0};
    return CScalcGeoidHeight(g, &n, ll) == 0;
}

// An NGS-layout grid: header, then rows from the south, longitudes east.
QByteArray ngsBin(double south, double westEast, double dlat, double dlon, int rows, int cols,
                  const std::vector<float> &values, QDataStream::ByteOrder order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << south << westEast << dlat << dlon << qint32(rows) << qint32(cols) << qint32(1);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (float v : values)
        out << v;
    return bytes;
}

// A grid in the .geo (GTX) layout.
QByteArray gtx(double south, double west, double dlat, double dlon, int rows, int cols,
               const std::vector<float> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << south << west << dlat << dlon << qint32(rows) << qint32(cols);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (float v : values)
        out << v;
    return bytes;
}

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
    for (int i = 0; i < rows * cols; ++i)
        values.push_back(-30.0f - 0.37f * float(i) + (i % 3 == 0 ? 1.5f : 0.0f));
    for (auto order : {QDataStream::LittleEndian, QDataStream::BigEndian}) {
        const QString path = m_user.file(order == QDataStream::LittleEndian ? "le.bin" : "be.bin");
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
    values[8] = -88.8888f;   // the north-east node has no value
    m_user.write("holes.geo", gtx(10.0, 20.0, 1.0, 1.0, 3, 3, values));
    Geoid g = load(m_user.file("holes.geo"));
    ASSERT_TRUE(g) << cstest::lastMessage();
    struct Case {
        double lon, lat;
        bool ok;
    } const cases[] = {
        {20.5, 10.5, true},   {22.0, 10.0, true},  {20.0, 12.0, true},  {21.5, 11.5, false},
        {19.99, 11.0, false}, {21.0, 12.01, false}, {22.5, 10.5, false}, {21.0, 9.5, false},
    };
    for (const Case &c : cases) {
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
        patch.device()->seek(32);
        patch << qint32(60000) << qint32(60000);
        QDataStream patchGtx(&hugeGtx, QIODevice::ReadWrite);
        patchGtx.device()->seek(32);
        patchGtx << qint32(5000) << qint32(5000);
    }
    QByteArray badKind = ngsBin(0, 0, 1, 1, 2, 2, four, QDataStream::LittleEndian);
    badKind[40] = 7;
    QByteArray zeroStep = gtx(0, 0, 0.0, 1.0, 2, 2, four);
    QByteArray bynHeader(80, '\0');   // zero spacing and no value size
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
    EXPECT_FALSE(load(m_user.path()));
    EXPECT_FALSE(load(m_user.file("missing.byn")));
}

TEST_F(GeoidHeight, ASystemWithItsOwnModelTakesHeightsAboveIt)
{
    std::vector<float> values(9, -30.0f);
    m_user.write("flat.geo", gtx(40.0, -80.0, 5.0, 5.0, 3, 3, values));
    m_user.write("Vertical.csd", "QVCSMAP 1 VERTICAL\n# key=grid\nUTM84-18N=flat.geo\nUTM84-17N=../flat.geo\n");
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
    EXPECT_NEAR(c[2], 130.0, 1e-9);
    ASSERT_EQ(CS_cnvrt("UTM84-18N", "LL84", c), 0);
    EXPECT_NEAR(c[2], 100.0, 1e-9);
    EXPECT_NEAR(c[0], -75.0, 1e-9);

    double off[3] = {-60.0, 45.0, 100.0};   // east of the model
    EXPECT_NE(CS_cnvrt("LL84", "UTM84-18N", off), 0);
}
