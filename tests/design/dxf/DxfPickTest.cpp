// Picked items of a DXF drawing written by ezdxf, turned into points and
// figures and stored in a job; every position is checked against what
// ezdxf itself says it wrote.
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "linework/figures/FiguresFixture.h"
#include "view/DoublePrecision.h"
#include "view/MapViewFixture.h"
#include "view/SceneAccess.h"
#include "view/dxf/NDCDxf.h"

#include "platform/mfc/Dialog.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CgPoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// Picks items of a drawing, turns them into figures or points, stores them in a job and compares
// the positions with those a Python script reports. Where a drawing is used, Load reads it, Pick
// finds an item in a layer and sets the program-wide picked key, MakeFigureFromPicked fills the
// layer's own figure record from that key, and StoreFigure then puts the record into the job as
// points and, where wanted, a figure. The picked key is shared state, so the pick has to come
// before the call that uses it, and TearDown clears it. Positions may differ by at most this
// tolerance.
constexpr double Mm = 0.001;

// An empty error means the script ran; peer then holds the positions it wrote, under names such as
// polyline, arc, circle, point and insert.
struct Drawing
{
    QString dxf;
    QJsonObject peer;
    QString error;
};

// One drawing per shift for the whole run: ezdxf is slow to start.
const Drawing& EzdxfDrawing(double e0, double n0)
{
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/screenshots");
    // Both statics live until the program ends, so a path handed out for one test is still good in
    // a later one.
    static QTemporaryDir dir;
    static std::map<std::pair<double, double>, Drawing> made;
    auto it = made.find({e0, n0});
    if (it != made.end())
        return it->second;
    // The entry is made before the script runs, so a failure is kept with its error text too and
    // the script is not started again for that shift. References into a std::map stay valid when
    // others are added.
    Drawing& d = made[{e0, n0}];
    const QString base = dir.filePath(QStringLiteral("picks_%1_%2").arg(e0, 0, 'f', 0).arg(n0, 0, 'f', 0));
    d.dxf = base + QStringLiteral(".dxf");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/design/dxf/ezdxf_picks.py"), QString::number(e0, 'f', 3),
             QString::number(n0, 'f', 3), d.dxf, base + QStringLiteral(".json")});
    if (!p.waitForFinished(50000) || p.exitCode() != 0) {
        d.error = QString::fromUtf8(p.readAllStandardError());
        return d;
    }
    QFile json(base + QStringLiteral(".json"));
    if (json.open(QIODevice::ReadOnly))
        d.peer = QJsonDocument::fromJson(json.readAll()).object();
    return d;
}

std::array<double, 3> Xyz(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble()};
}

void ExpectAt(const Pnt& p, const std::array<double, 3>& want, const char* what)
{
    EXPECT_NEAR(p.GetX(), want[0], Mm) << what;
    EXPECT_NEAR(p.GetY(), want[1], Mm) << what;
    EXPECT_NEAR(p.GetZ(), want[2], Mm) << what;
}

// The list holds the figure's own nodes in link order, not copies. A null figure gives an empty
// list, so a caller that checks the size needs no null check of its own.
std::vector<const SegmentPnt*> Nodes(const FigInfo* f)
{
    std::vector<const SegmentPnt*> out;
    for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
        out.push_back(n);
    return out;
}

int FigureCount(const CFiguresBase* figures)
{
    int n = 0;
    for (const FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
        ++n;
    return n;
}

// The first item of that kit type below a segment (sub-segments followed,
// includes not).
hk::Key FindItem(hk::Key segment, const QString& type)
{
    // The search goes depth first in the kit's listing order: a match inside a sub-segment is
    // returned before a later sibling is looked at.
    for (const hk::Found& f : hk::FindContents(hk::ShowSegment(segment), QStringLiteral("everything"))) {
        if (f.type == type)
            return f.key;
        if (f.type == QLatin1String("segment"))
            if (const hk::Key k = FindItem(f.key, type); k != hk::InvalidKey)
                return k;
    }
    return hk::InvalidKey;
}

} // namespace

// A job (point store, figures, feature codes POLY and ARCS) with the map's
// scene and the project's DXF layers.
class DxfPicks : public figtest::Figures
{
protected:
    void SetUp() override
    {
        Figures::SetUp();
        poly = features.AddFeature(QStringLiteral("POLY"));
        features.AddFeature(QStringLiteral("ARCS"));
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        SetSceneModel(&model);
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        rules.dxf = &dxf;
        rules.doc = &features;
        doc.BuildSceneSegments(0, 0);
        CSvPnts::ResetComputedPointAnswer();
    }
    void TearDown() override
    {
        // The picked key outlives a test, so it is cleared before the scene it points into is
        // gone; the rest is undone in the reverse order of SetUp.
        SetPickedGeometryKey(0);
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        SetSceneModel(nullptr);
        Figures::TearDown();
    }

    // Reads the drawing shifted by (e0, n0); false with the reason when
    // ezdxf or the reader failed.
    bool Load(double e0, double n0, std::string* why)
    {
        const Drawing& d = EzdxfDrawing(e0, n0);
        if (!d.error.isEmpty()) {
            *why = "python3-ezdxf is needed: " + d.error.toStdString();
            return false;
        }
        peer = d.peer;
        QString error;
        if (!dxf.GetDxfReader()->ReadFile(&model, d.dxf, &error)) {
            *why = error.toStdString();
            return false;
        }
        return true;
    }
    DXFObjectQV* Layer(const char* name) { return dxf.FindLayer(QString::fromLatin1(name)); }
    hk::Key Pick(const char* layer, const char* type)
    {
        // A layer that was not read gives the same InvalidKey as an item that is not found. The
        // picked state uses 0 for nothing, so the kit's value is translated before it is set.
        DXFObjectQV* l = Layer(layer);
        const hk::Key key = l ? FindItem(hk::Key(l->getSegmentKey()), QString::fromLatin1(type)) : hk::InvalidKey;
        SetPickedGeometryKey(key == hk::InvalidKey ? 0 : key);
        return key;
    }
    int JobPoints() const { return store->GetPointGroup()->GetPointCount(); }

    HDB db;
    NDCModel model;
    NDCView view{&model};
    DXFCollectionQV dxf;
    LXDocQV doc;
    ShippedTextsApp app;
    QJsonObject peer;
    FeatureControl* poly = nullptr;
};

class DxfPicksShifted : public DxfPicks, public ::testing::WithParamInterface<std::pair<double, double>>
{
};

// Every picked kind gives what ezdxf wrote, to the millimetre, near the
// origin and at survey-sized coordinates alike.
TEST_P(DxfPicksShifted, PickedItemsGiveTheDrawnPositions)
{
    std::string why;
    if (!Load(GetParam().first, GetParam().second, &why))
        GTEST_SKIP() << why;

    ASSERT_NE(Pick("POLY", "polyline"), hk::InvalidKey);
    EXPECT_TRUE(IsPickedPolyline());
    EXPECT_FALSE(IsPickedArc() || IsPickedCircle() || IsPickedMarker());
    FigInfo* f = DXFObjectQV::MakeFigureFromPicked(Layer("POLY"));
    ASSERT_NE(f, nullptr);
    // The figure is the record inside the layer, so the caller does not own it and must not delete
    // it.
    EXPECT_EQ(f, &Layer("POLY")->Figure());
    EXPECT_EQ(f->kind, 6);
    EXPECT_EQ(f->name, "POLY");
    EXPECT_EQ(f->feature, poly) << "the layer's name is its feature code";
    const QJsonArray vertices = peer["polyline"].toArray();
    auto nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(f->nodeCount, 4);
    for (int i = 0; i < 4; ++i) {
        ExpectAt(nodes[size_t(i)]->pnt, Xyz(vertices.at(i)), "polyline vertex");
        EXPECT_EQ(nodes[size_t(i)]->type, 0);
        EXPECT_EQ(nodes[size_t(i)]->figure, f);
    }

    ASSERT_NE(Pick("ARCS", "circular arc"), hk::InvalidKey);
    EXPECT_TRUE(IsPickedArc());
    f = DXFObjectQV::MakeFigureFromPicked(Layer("ARCS"));
    nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 3u);
    const QJsonArray arc = peer["arc"].toArray();
    // The first list gives the node types and the second the arc values: the point in the middle
    // of the arc is marked, the ends are plain.
    const int types[3] = {0, 3, 0}, kinds[3] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        ExpectAt(nodes[size_t(i)]->pnt, Xyz(arc.at(i)), "start, middle, end");
        EXPECT_EQ(nodes[size_t(i)]->type, types[i]);
        EXPECT_EQ(nodes[size_t(i)]->arc, kinds[i]);
    }

    // Centre, then the points at 0, 90, 180 and 270 degrees.
    ASSERT_NE(Pick("CIRC", "circle"), hk::InvalidKey);
    EXPECT_TRUE(IsPickedCircle());
    f = DXFObjectQV::MakeFigureFromPicked(Layer("CIRC"));
    nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 5u);
    const auto c = Xyz(peer["circle"].toObject()["centre"]);
    const double r = peer["circle"].toObject()["radius"].toDouble();
    const std::array<double, 3> want[5] = {
        c, {c[0] + r, c[1], c[2]}, {c[0], c[1] + r, c[2]}, {c[0] - r, c[1], c[2]}, {c[0], c[1] - r, c[2]}};
    for (int i = 0; i < 5; ++i) {
        ExpectAt(nodes[size_t(i)]->pnt, want[i], "circle node");
        EXPECT_EQ(nodes[size_t(i)]->type, 7);
        EXPECT_EQ(nodes[size_t(i)]->arc, 7);
    }

    const hk::Key marker = Pick("PTS", "marker");
    ASSERT_NE(marker, hk::InvalidKey);
    EXPECT_TRUE(IsPickedMarker());
    EXPECT_EQ(DXFObjectQV::MakeFigureFromPicked(Layer("PTS")), nullptr);
    // A marker makes no figure; it becomes a single point instead, which the caller owns and whose
    // description is the layer's name.
    std::unique_ptr<CgPoint> point(DXFObjectQV::MakePointFromMarker(Layer("PTS"), marker));
    ASSERT_NE(point, nullptr);
    ExpectAt(point->getPnt(), Xyz(peer["point"]), "point");
    EXPECT_EQ(point->getName(), "DXF Point");
    EXPECT_EQ(point->getDesc(), "PTS");

    ASSERT_NE(Pick("BLOCKS", "include"), hk::InvalidKey);
    QString block;
    ASSERT_EQ(GetPickedBlockName(&block), 1);
    EXPECT_EQ(block.toUpper(), "MANHOLE");
    const CDxfInsert* insert = dxf.GetDxfReader()->FindInsertByBlockName(block);
    ASSERT_NE(insert, nullptr);
    const auto at = Xyz(peer["insert"]);
    EXPECT_NEAR(insert->x, at[0], Mm);
    EXPECT_NEAR(insert->y, at[1], Mm);
    EXPECT_NEAR(insert->z, at[2], Mm);
    EXPECT_EQ(dxf.GetDxfReader()->FindInsertByBlockName(QStringLiteral("manhole")), insert);
    EXPECT_EQ(dxf.GetDxfReader()->FindInsertByBlockName(QStringLiteral("NOBLOCK")), nullptr);
    EXPECT_EQ(DXFObjectQV::MakeFigureFromPicked(Layer("BLOCKS")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Origins, DxfPicksShifted,
                         ::testing::Values(std::pair<double, double>{0, 0},
                                           std::pair<double, double>{500000, 4000000}));

// Picks that give nothing: no pick, text, a circle through three points on
// one line, a marker whose exact position was never kept, a layer that is
// not there.
TEST_F(DxfPicks, PicksThatGiveNothing)
{
    DXFObjectQV* layer = dxf.AddLayer(QStringLiteral("BAD"), QStringLiteral("bad.dxf"));
    // Inserts into the layer's own segment and closes it again; the open segment is kit-wide
    // state, so an open without its close would send later inserts there as well.
    auto insertInto = [&](const std::function<hk::Key()>& make) {
        hk::OpenSegmentByKey(hk::Key(layer->getSegmentKey()));
        const hk::Key k = make();
        hk::CloseSegment();
        return k;
    };
    const struct
    {
        const char* name;
        std::function<hk::Key()> key;
        // True where one of the three figure kinds is reported. The collinear circle shows that a
        // reported kind does not promise a figure: through (0,0), (1,1) and (2,2) there is no
        // centre to find.
        bool listedKind;
    } rows[] = {
        {"nothing picked", [] { return hk::Key(0); }, false},
        {"a key that is gone", [] { return hk::Key(-987654); }, false},
        {"text", [&] { return insertInto([] { return hk::InsertText(1, 2, 0, QStringLiteral("T")); }); }, false},
        {"collinear circle",
         [&] { return insertInto([] { return hk::InsertCircle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}); }); }, true},
        {"plain marker", [&] { return insertInto([] { return hk::InsertMarker(3, 4, 0); }); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const hk::Key key = row.key();
        SetPickedGeometryKey(key);
        EXPECT_EQ(IsPickedPolyline() || IsPickedArc() || IsPickedCircle(), row.listedKind);
        QString block = QStringLiteral("kept");
        EXPECT_EQ(GetPickedBlockName(&block), 0);
        EXPECT_EQ(block, "kept");
        EXPECT_EQ(DXFObjectQV::MakeFigureFromPicked(layer), nullptr);
        EXPECT_EQ(DXFObjectQV::MakePointFromMarker(layer, key), nullptr);
    }
    // A good pick without its layer.
    const std::array<double, 6> line{0, 0, 0, 5, 0, 0};
    // The six doubles are two points with x, y and z each; the "." puts the line into the segment
    // opened by insertInto.
    SetPickedGeometryKey(insertInto([&] { return InsertPolylineDP(QStringLiteral("."), 2, line.data()); }));
    ASSERT_TRUE(IsPickedPolyline());
    ASSERT_NE(DXFObjectQV::MakeFigureFromPicked(layer), nullptr);
    EXPECT_EQ(DXFObjectQV::MakeFigureFromPicked(nullptr), nullptr);
    EXPECT_EQ(DXFObjectQV::StoreFigure(nullptr), 0);
}

// Storing a picked item: the table of what the job gets. A job point at a
// vertex already brings the store's reuse question; either answer gives a
// figure through four distinct job points, never a duplicate at a vertex.
struct StoreRow
{
    // Ends up in the test's name and in the screenshot's file name, so it must consist of letters,
    // digits or underscores.
    const char* name;
    const char* layer;
    const char* type;
    int pointsOnly;  // answer to the points-only question; -1 none asked
    int existing;    // -1 no job point at the second vertex, else the reuse answer
    int newPoints;
    std::vector<int> nodeTypes; // of the figure made; empty for none
};

class DxfStore : public DxfPicks, public ::testing::WithParamInterface<StoreRow>
{
};

TEST_P(DxfStore, StoresPointsAndFigure)
{
    const StoreRow& row = GetParam();
    std::string why;
    if (!Load(500000, 4000000, &why))
        GTEST_SKIP() << why;
    ASSERT_NE(Pick(row.layer, row.type), hk::InvalidKey);
    FigInfo* record = DXFObjectQV::MakeFigureFromPicked(Layer(row.layer));
    ASSERT_NE(record, nullptr);
    QString existingName;
    if (row.existing >= 0) {
        const Pnt second = Nodes(record)[1]->pnt;
        existingName = point("OLD", second.GetX(), second.GetY(), second.GetZ()).GetIdTxt();
    }
    // Counted after the extra point was added, so newPoints is what the store itself adds: 3 for a
    // polyline of four vertices when one point is reused, 4 when it is not.
    const int before = JobPoints();

    QStringList asked;
    QImage shot;
    auto answer = [&](int result) {
        ModalScript::QueueAnswer([&asked, &shot, result](CDialog* d, const QString& text) {
            if (d && asked.isEmpty()) {
                // The first paint lays the prompt out.
                d->GetWidget()->grab();
                shot = d->GetWidget()->grab().toImage();
            }
            asked << text;
            return result;
        });
    };
    // Answers are used up in the order they were queued, so the points-only answer has to come
    // before the reuse answer, as the store asks in that order.
    if (row.pointsOnly >= 0)
        answer(row.pointsOnly);
    if (row.existing >= 0)
        answer(row.existing);
    ASSERT_EQ(DXFObjectQV::StoreFigure(record), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "every expected question was asked";
    EXPECT_EQ(asked.size(), int(row.pointsOnly >= 0) + int(row.existing >= 0)) << asked.join('|').toStdString();
    if (row.pointsOnly >= 0) {
        EXPECT_EQ(asked.first(), "Store the points only, without a line?");
        ASSERT_FALSE(shot.isNull());
        shot.save(QCoreApplication::applicationDirPath() + "/screenshots/dxf_store_" + row.name + ".png");
    }
    EXPECT_EQ(JobPoints() - before, row.newPoints);

    // Every node of the record is a job point at its position, with the note.
    for (const SegmentPnt* n : Nodes(record)) {
        // The search takes the northing first and the easting second, so y comes before x.
        CgPoint* p = store->FindNearestPoint(n->pnt.GetY(), n->pnt.GetX(), QString(), 0, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->getEasting(), n->pnt.GetX(), Mm);
        EXPECT_NEAR(p->getNorthing(), n->pnt.GetY(), Mm);
        Pnt stored;
        ASSERT_EQ(store->LookupPnt(stored, p->getName()), 1);
        // The point placed by the test need not carry the note, and where it was not reused the
        // search may return either of the two points at that position.
        if (p->getName() != existingName) {
            EXPECT_EQ(stored.GetNote(), "From DXF drawing");
        }
    }

    const FigInfo* made = figures->GetFirstFigure();
    if (row.nodeTypes.empty()) {
        EXPECT_EQ(made, nullptr);
        return;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->next, nullptr) << "one figure";
    EXPECT_NE(made, record);
    EXPECT_EQ(made->kind, 0);
    const auto nodes = Nodes(made);
    ASSERT_EQ(nodes.size(), row.nodeTypes.size());
    QSet<QString> names;
    const auto from = Nodes(record);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->type, row.nodeTypes[i]) << i;
        ExpectAt(nodes[i]->pnt, {from[i]->pnt.GetX(), from[i]->pnt.GetY(), from[i]->pnt.GetZ()}, "node");
        // A set drops repeats, so its size equals the node count only if no two nodes share a job
        // point.
        names.insert(nodes[i]->pnt.GetIdTxt());
    }
    EXPECT_EQ(names.size(), qsizetype(nodes.size())) << "each node its own job point";
    if (row.existing == 1) {
        EXPECT_EQ(nodes[1]->pnt.GetIdTxt(), existingName) << "the reused point";
    }
    if (QString(row.layer) == "POLY") {
        EXPECT_EQ(made->feature, poly);
    }

    // What was saved comes back with the project.
    const int number = made->number;
    // The number was taken before the project is opened again, and the old figure pointer is not
    // used after this. A figure that did not come back gives an empty list and fails the size
    // check.
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(Nodes(figures->FindFigure(number)).size(), row.nodeTypes.size());
}

// A circle stores its centre and four points around it without asking a thing. The other rows
// answer the points-only question, and the two with an existing point answer the reuse question as
// well.
INSTANTIATE_TEST_SUITE_P(
    Rows, DxfStore,
    ::testing::Values(StoreRow{"circle", "CIRC", "circle", -1, -1, 5, {}},
                      StoreRow{"polyline", "POLY", "polyline", 0, -1, 4, {0, 0, 0, 0}},
                      StoreRow{"polylineReused", "POLY", "polyline", 0, 1, 3, {0, 0, 0, 0}},
                      StoreRow{"polylineNotReused", "POLY", "polyline", 0, 0, 4, {0, 0, 0, 0}},
                      StoreRow{"arc", "ARCS", "circular arc", 0, -1, 3, {0, 3, 0}},
                      StoreRow{"pointsOnly", "POLY", "polyline", 1, -1, 4, {}}),
    [](const ::testing::TestParamInfo<StoreRow>& i) { return std::string(i.param.name); });

// A point the database refuses part-way stops the store with 0, and the
// figure begun for it is neither kept nor saved.
TEST_F(DxfPicks, RefusedPointLeavesNoFigure)
{
    std::string why;
    if (!Load(500000, 4000000, &why))
        GTEST_SKIP() << why;
    ASSERT_NE(Pick("POLY", "polyline"), hk::InvalidKey);
    FigInfo* record = DXFObjectQV::MakeFigureFromPicked(Layer("POLY"));
    ASSERT_NE(record, nullptr);
    // Room for two more point records.
    point("A", 1, 1);
    // The size of one record is measured by adding a point and looking at how far the file grew,
    // because the file holds a header besides its records.
    const qint64 one = QFile(dir.file("job.dbf")).size();
    point("B", 2, 2);
    const qint64 two = QFile(dir.file("job.dbf")).size();
    const int before = JobPoints();

    ModalScript::QueueAnswer(0); // a line, not points only
    ModalScript::QueueAnswer(0); // the refused point's message
    int stored = -1;
    {
        // The limit leaves room for exactly two more records: had the file grown from 1000 to 1100
        // bytes with point B, it would be 1300. The polyline needs four, so its third point is
        // refused.
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(two + 2 * (two - one)));
        ASSERT_TRUE(limit.active());
        stored = DXFObjectQV::StoreFigure(record);
    }
    EXPECT_EQ(stored, 0);
    // The points written before the refusal stay in the job; only the figure is dropped.
    EXPECT_EQ(JobPoints() - before, 2);
    EXPECT_EQ(figures->GetFirstFigure(), nullptr);
    // Opening the project again reads the figures from disk, so this also covers what was saved
    // and not only what is in memory.
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(FigureCount(figures), 0) << "nothing of it in the figure table";
}

// A circle given by any three points on it, not only by two opposite ones:
// the centre and the radius come from all three.
TEST_F(DxfPicks, CircleCentreFromThreePointsAnywhereOnIt)
{
    DXFObjectQV* layer = dxf.AddLayer(QStringLiteral("C"), QStringLiteral("c.dxf"));
    const double r = 5, cx = 10, cy = -20;
    // The angle is in degrees from the x axis; the result is a single-precision scene position at
    // height 2.
    auto on = [&](double deg) {
        const double a = deg * std::acos(-1.0) / 180;
        return hk::Pt{float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 2.0f};
    };
    hk::OpenSegmentByKey(hk::Key(layer->getSegmentKey()));
    // The points lie within a quarter turn. Halfway between the first and the last would be about
    // 3.54 from the true centre, which is 5 times the cosine of 45 degrees, so a centre taken from
    // those two alone would fail.
    SetPickedGeometryKey(hk::InsertCircle(on(10), on(60), on(100)));
    hk::CloseSegment();
    const FigInfo* f = DXFObjectQV::MakeFigureFromPicked(layer);
    ASSERT_NE(f, nullptr);
    const auto nodes = Nodes(f);
    ASSERT_EQ(nodes.size(), 5u);
    // The circle was inserted in scene coordinates, while nodes carry drawing coordinates, so the
    // model's origin is added before comparing.
    const std::array<double, 3> o{model.OriginX(), model.OriginY(), model.OriginZ()};
    ExpectAt(nodes[0]->pnt, {cx + o[0], cy + o[1], 2 + o[2]}, "centre");
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(std::hypot(nodes[i]->pnt.GetX() - nodes[0]->pnt.GetX(), nodes[i]->pnt.GetY() - nodes[0]->pnt.GetY()),
                    r, Mm)
            << i;
}
