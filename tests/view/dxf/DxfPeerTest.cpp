// Drawings written by outside programs, read and compared with what those
// programs say the drawing holds: ezdxf (its own object coordinate systems,
// bulge arcs and expanded inserts) and GDAL's DXF driver.

#include "tools/lx/FeatureCollection.h"
#include "view/dxf/DxfTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

hk::DPt P(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
}

double Dist(const hk::DPt& a, const hk::DPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// An absolute distance in drawing units, applied alike to end points, radii and the offset from a
// circle's plane.
constexpr double Tol = 2e-3;

// Whether one of our items draws what ezdxf describes.
bool Draws(const SceneItem& i, const QJsonObject& e)
{
    const QString t = e.value("type").toString();
    if (t == "line") {
        if (i.type != "polyline")
            return false;
        const hk::DPt a = P(e["a"]), b = P(e["b"]);
        // The line may be any neighbouring pair of points in a longer polyline, run in either
        // direction. Writing k + 1 < size() rather than k < size() - 1 keeps an empty item from
        // wrapping the unsigned size round to a huge number.
        for (size_t k = 0; k + 1 < i.points.size(); ++k)
            if ((Dist(i.points[k], a) < Tol && Dist(i.points[k + 1], b) < Tol)
                || (Dist(i.points[k], b) < Tol && Dist(i.points[k + 1], a) < Tol))
                return true;
        return false;
    }
    // Both kinds come as three points on the curve, so they share the radius check and then part:
    // a circle still needs its plane, an arc its two ends.
    if (t == "circle" || t == "arc") {
        if (i.type != (t == "circle" ? "circle" : "circular arc") || i.points.size() != 3)
            return false;
        const hk::DPt c = P(e["c"]);
        const double r = e["r"].toDouble();
        for (const hk::DPt& p : i.points)
            if (std::fabs(Dist(p, c) - r) > Tol)
                return false;
        // Equal distance from the centre only puts the points on a sphere, which a circle tilted
        // about the same centre would also satisfy. The dot product with n rules the tilt out; it
        // is a length comparable with Tol when n has length 1.
        if (t == "circle") {
            // in the circle's plane
            const hk::DPt n = P(e["n"]);
            for (const hk::DPt& p : i.points)
                if (std::fabs((p.x - c.x) * n.x + (p.y - c.y) * n.y + (p.z - c.z) * n.z) > Tol)
                    return false;
            return true;
        }
        // The order counts here: point 0 must be at a and point 2 at b, so the same arc run
        // backwards does not match. The middle point has already been held to the radius.
        return Dist(i.points[0], P(e["a"])) < Tol && Dist(i.points[2], P(e["b"])) < Tol;
    }
    if (t == "text")
        return i.type == "text" && Dist(i.points[0], P(e["p"])) < Tol;
    // A type not handled above matches nothing, so such an entity makes the caller report it as
    // not found.
    return false;
}

class DxfPeers : public DxfScene
{
};

TEST_F(DxfPeers, GeometryMatchesEzdxfInBothVersions)
{
    for (const QString version : {QStringLiteral("R12"), QStringLiteral("R2000")}) {
        SCOPED_TRACE(version.toStdString());
        const QString dxfPath = folder.file(version + ".dxf"), jsonPath = folder.file(version + ".json");
        QString why;
        // A script that cannot run skips the test instead of failing it, and GTEST_SKIP leaves the
        // whole function, so R2000 is not tried after a skip at R12.
        if (!RunEzdxf({QStringLiteral(QV_SOURCE_DIR "/tests/view/dxf/ezdxf_fixture.py"), version, dxfPath, jsonPath},
                      &why))
            GTEST_SKIP() << "python3-ezdxf is needed: " << why.toStdString();
        // The second pass must start from an emptied collection, because AllItems would otherwise
        // still hold the R12 drawing and the counts below would not fit.
        dxf.CacheUnload();
        doc.BuildSceneSegments(0, 0);

        QString error;
        ASSERT_EQ(Read(dxfPath, &error), 1) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        QFile f(jsonPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonArray items = expected["items"].toArray();

        std::vector<SceneItem> ours = AllItems();
        // Every entity of ezdxf's reading is drawn once, and nothing else.
        std::vector<bool> used(ours.size(), false);
        // An item is claimed by the first entity it fits and is then passed over, so two equal
        // entities need two items of ours.
        for (const QJsonValue& v : items) {
            const QJsonObject e = v.toObject();
            bool found = false;
            for (size_t i = 0; i < ours.size() && !found; ++i)
                if (!used[i] && Draws(ours[i], e)) {
                    used[i] = found = true;
                    // Draws compares a text by its place alone. Its wording is checked after the
                    // match, so a wrong string shows up as such and not as a missing entity.
                    if (e["type"] == "text")
                        EXPECT_EQ(ours[i].text, QString::fromUtf8("\u00D850"));
                }
            EXPECT_TRUE(found) << QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
        }
        // bulge polylines draw straight runs as one polyline: count segments
        int drawnPieces = 0;
        // A polyline of n points counts as n - 1 pieces and other items as one: four points and an
        // arc make 3 + 1 = 4.
        for (const SceneItem& i : ours)
            drawnPieces += i.type == "polyline" ? int(i.points.size()) - 1 : 1;
        EXPECT_EQ(drawnPieces, int(items.size()));
        // Polylines are let off here because the piece count above already accounts for them.
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_TRUE(used[i] || ours[i].type == "polyline") << "drawn but not in the drawing: " << ours[i].type.toStdString();

        // The anonymous block is its own segment under this read's folder.
        const QString anonymous = expected["anonymous"].toString();
        // mid(2) drops the leading "*U", so "*U3" is expected as "_star_U3".
        EXPECT_EQ(NDCDxf::MakeBlockName(anonymous), "_star_U" + anonymous.mid(2));
        EXPECT_TRUE(hk::SegmentExists(reader().BlockFolder() + "/" + NDCDxf::MakeBlockName(anonymous)));
        EXPECT_NE(Layer("WALLS"), nullptr);
    }
}

// GDAL's DXF writer (with its CLASSES and OBJECTS sections) as the other
// peer: what ogrinfo lists of the file is what the map shows.
TEST_F(DxfPeers, OgrWrittenDrawingShowsWhatOgrinfoLists)
{
    // Two lines, one plain point and one point whose style turns it into a label. The label comes
    // last, which the point counting below relies on.
    const QByteArray geojson = R"json({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[612000.5,5234000.25],[612010,5234004],[612020,5234000]]}},
 {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[612001,5234011],[612003,5234013]]}},
 {"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[612005,5234007]}},
 {"type":"Feature","properties":{"OGR_STYLE":"LABEL(f:\"Arial\",t:\"Gate 3\",s:1g)"},"geometry":{"type":"Point","coordinates":[612007,5234008]}}
]})json";
    const QString in = Write("in.geojson", geojson), out = folder.file("ogr.dxf");
    QProcess ogr;
    ogr.start("ogr2ogr", {"-f", "DXF", out, in});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without it skips the test. From here on, trouble with ogrinfo fails the test instead.
    if (!ogr.waitForFinished(50000) || ogr.exitCode() != 0)
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is needed";
    QProcess info;
    info.start("ogrinfo", {"-ro", "-al", out});
    ASSERT_TRUE(info.waitForFinished(50000));
    const QString listing = QString::fromUtf8(info.readAllStandardOutput());
    ASSERT_TRUE(QFile::exists(out));
    {
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        ASSERT_TRUE(bytes.contains("CLASSES") && bytes.contains("OBJECTS")) << "the writer's sections";
    }

    QString error;
    ASSERT_EQ(Read(out, &error), 1) << error.toStdString();
    const std::vector<SceneItem> ours = AllItems();

    // LINESTRING (x y,x y) and POINT (x y) as ogrinfo lists them; the
    // label is an MTEXT there, drawn as its text at the label's point.
    static const QRegularExpression geometry(R"((LINESTRING|POINT) \(([^)]*)\))");
    int lines = 0, points = 0;
    for (auto m = geometry.globalMatch(listing); m.hasNext();) {
        const auto g = m.next();
        std::vector<hk::DPt> pts;
        for (const QString& xy : g.captured(2).split(',')) {
            // A third number is taken as z when present, but only x and y are compared further
            // down.
            const QStringList c = xy.trimmed().split(' ');
            pts.push_back({c[0].toDouble(), c[1].toDouble(), c.size() > 2 ? c[2].toDouble() : 0});
        }
        const bool line = g.captured(1) == "LINESTRING";
        // The short circuit keeps lines from advancing the point count. The second point listed is
        // the label, which is drawn as text and would find no marker.
        if (!line && ++points == 2)
            continue; // the label
        bool found = false;
        for (const SceneItem& i : ours) {
            // The number of points must agree before they are compared one by one, in listed
            // order; the loop stops at the first pair that is too far apart.
            bool same = i.points.size() == pts.size() && i.type == (line ? "polyline" : "marker");
            for (size_t k = 0; same && k < pts.size(); ++k)
                same = std::hypot(i.points[k].x - pts[k].x, i.points[k].y - pts[k].y) < 1e-3;
            found = found || same;
        }
        EXPECT_TRUE(found) << g.captured(0).toStdString();
        lines += line;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(points, 2);
    EXPECT_EQ(Count(ours, "polyline"), 2);
    EXPECT_EQ(Count(ours, "marker"), 1);
    EXPECT_TRUE(listing.contains("Gate"));
    QString skipped;
    // Zero means nothing was left out, so the counts above cannot be right by an entity being
    // dropped quietly.
    EXPECT_EQ(reader().GetSkippedReport(&skipped), 0) << skipped.toStdString();
    int labels = 0;
    for (const SceneItem& i : ours)
        if (i.type == "text") {
            ++labels;
            EXPECT_EQ(i.text, QString::fromUtf8("Gate\u00A03")) << "the writer's \\~ is a space that does not break";
            ASSERT_EQ(i.points.size(), 1u);
            EXPECT_NEAR(i.points[0].x, 612007, 1e-3);
            EXPECT_NEAR(i.points[0].y, 5234008, 1e-3);
        }
    EXPECT_EQ(labels, 1);
}

} // namespace
