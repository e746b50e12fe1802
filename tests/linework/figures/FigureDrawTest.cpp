// Figures in the map scene: one sub-segment per code with its style and owner,
// the key of each node's piece, redrawing one figure without touching the
// others, arrows on the last piece, the active-figure highlight with its node
// markers, and the picture a person sees of a small job.
#include <QDir>
#include <QHash>
#include <QWidget>
#include <set>

#include "FigureTestSupport.h"
#include "FiguresFixture.h"
#include "linework/figures/FigureText.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/resources/ResourceModule.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

using figtest::FigureBuilder;

// Texts from the shipped language module (the default code's text).
class ShippedTextsApp : public CQVBaseApp
{
public:
    ShippedTextsApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    std::unique_ptr<CResourceModule> m_module;
};

class FigureDraw : public figtest::Figures
{
protected:
    void SetUp() override
    {
        model.Init();
        view.Init();
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        SetSceneModel(&model);
        model.SetBitmapLoader([](int id) {
            return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
        });
        figtest::Figures::SetUp();
        ep->SetStyleKey(style("ep", 1));
        fence->SetStyleKey(style("fence", 3));
        features.GetDefaultFeature()->SetStyleKey(style("nocode", 4));
        hk::OpenSegmentByKey(model.GetModelKey());
        sceneKey = hk::OpenSegment(QStringLiteral("figures"));
        hk::CloseSegment();
        hk::CloseSegment();
        figures->SetFiguresSceneKey(sceneKey);
    }
    void TearDown() override
    {
        figtest::Figures::TearDown();
        SetSceneModel(nullptr);
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        viewServices() = NDCViewServices();
    }
    static hk::Key style(const char* name, int lineColour)
    {
        const hk::Key k = hk::OpenSegment(QStringLiteral("?style library/%1").arg(QString::fromLatin1(name)));
        hk::SetColorByIndex(QStringLiteral("lines"), lineColour);
        hk::CloseSegment();
        return k;
    }
    // A figure of the feature through named points at the positions given,
    // each with its line action (see FigureEdit's build).
    FigInfo* build(FeatureControl* feature, std::initializer_list<std::tuple<const char*, double, double, int>> nodes)
    {
        FigInfo* f = nullptr;
        for (const auto& [name, e, n, action] : nodes) {
            const QString id = QString::fromLatin1(name);
            if (!stored.contains(id)) {
                stored.insert(id, point(id, e, n));
            }
            f = figures->AddPointToFigure(stored.value(id), action, feature, f);
        }
        return f;
    }
    std::vector<hk::Key> keys(const FigInfo* f) const
    {
        std::vector<hk::Key> out;
        for (const SegmentPnt* n = f->first; n; n = n->next) {
            out.push_back(hk::Key(n->graphicsKey));
        }
        return out;
    }
    hk::Key codeSegment(const QString& code) const
    {
        return hk::Key(store->GetPointGroup()->GetCodeSegment(code));
    }
    static size_t count(hk::Key segment, const char* types)
    {
        return hk::FindContents(hk::ShowSegment(segment), QString::fromLatin1(types)).size();
    }
    // Every key a node holds is a live polyline, and each code segment holds
    // exactly the pieces the nodes name: nothing stale, nothing orphaned.
    void expectSceneMatchesNodes()
    {
        std::set<hk::Key> named;
        for (const FigInfo* f = figures->GetFirstFigure(); f; f = f->next) {
            for (const SegmentPnt* n = f->first; n; n = n->next) {
                if (n->graphicsKey) {
                    const QString type = hk::ShowKeyType(hk::Key(n->graphicsKey));
                    EXPECT_TRUE(type == "polyline" || type == "circular arc") << n->pnt.GetIdTxt().toStdString();
                    named.insert(hk::Key(n->graphicsKey));
                }
            }
        }
        // Arrowed pieces sit one level further down.
        size_t drawn = 0;
        for (const hk::Found& seg : hk::FindContents(hk::ShowSegment(sceneKey), QStringLiteral("segment"))) {
            drawn += count(seg.key, "polyline,circular arc");
            for (const hk::Found& sub : hk::FindContents(hk::ShowSegment(seg.key), QStringLiteral("segment"))) {
                drawn += count(sub.key, "polyline,circular arc");
            }
        }
        EXPECT_EQ(drawn, named.size());
    }
    QString callbackOf(hk::Key segment) const { return hk::ShowNetAttributes(segment).polylineCallback; }

    ShippedTextsApp app;
    HDB db;
    NDCModel model;
    NDCView view{&model};
    hk::Key sceneKey = hk::InvalidKey;
    QHash<QString, Pnt> stored;
};

constexpr int L = CFigures::ActionLine, S = CFigures::ActionSpline, A = CFigures::ActionArcPoint,
              C = CFigures::ActionArcCentre;

} // namespace

// One styled sub-segment per code, shared by figures of the code, owned by the
// point group; the default code's sub-segment also takes the empty code, a
// blank and the no-description text. Keys per node as the pieces start.
TEST_F(FigureDraw, CodeSubSegmentsAndNodeKeys)
{
    FigInfo* kerb = build(ep, {{"1", 0, 0, L}, {"2", 10, 0, L}, {"3", 15, 5, A}, {"4", 20, 0, L},
                               {"5", 30, 5, S}, {"6", 40, 0, S}});
    FigInfo* edge = build(ep, {{"7", 0, 20, L}, {"8", 10, 20, L}});
    FigInfo* wire = build(fence, {{"9", 0, 30, L}, {"10", 10, 30, L}});
    FigInfo* plain = build(nullptr, {{"11", 0, 40, L}, {"12", 10, 40, L}});
    FigInfo* blank = build(features.AddFeature(" "), {{"13", 0, 50, L}, {"14", 10, 50, L}});
    const QString noDescription = FigureText(CFigures::TextNoDescription);
    ASSERT_EQ(noDescription, "<No Description>");
    FigInfo* nodesc = build(features.AddFeature(noDescription), {{"15", 0, 60, L}, {"16", 10, 60, L}});

    EXPECT_EQ(count(sceneKey, "segment"), 3u);
    const hk::Key epSeg = codeSegment("EP"), fenceSeg = codeSegment("FENCE"), defSeg = codeSegment(noDescription);
    ASSERT_TRUE(hk::IsValidKey(epSeg) && hk::IsValidKey(fenceSeg) && hk::IsValidKey(defSeg));
    EXPECT_EQ(hk::Key(ep->GetFigureSegmentKey()), epSeg);
    struct Owner
    {
        FigInfo* figure;
        hk::Key segment;
    };
    for (const Owner& o : {Owner{kerb, epSeg}, Owner{edge, epSeg}, Owner{wire, fenceSeg}, Owner{plain, defSeg},
                           Owner{blank, defSeg}, Owner{nodesc, defSeg}}) {
        EXPECT_EQ(hk::ShowOwnerByKey(hk::Key(o.figure->first->graphicsKey)), o.segment) << o.figure->number;
    }
    for (const auto& [seg, styleKey] :
         {std::pair{epSeg, ep->GetStyleKey()}, std::pair{defSeg, features.GetDefaultFeature()->GetStyleKey()}}) {
        hk::OpenSegmentByKey(seg);
        hk::Key shown = hk::InvalidKey;
        void* owner = nullptr;
        EXPECT_TRUE(hk::ShowStyleSegment(&shown));
        EXPECT_EQ(shown, hk::Key(styleKey));
        EXPECT_TRUE(hk::ShowUserIndex(0, &owner));
        EXPECT_EQ(owner, store->GetPointGroup());
        hk::CloseSegment();
    }

    // Line from 1, arc from 2 through 3, spline from 4 over 5 to 6: the
    // spline's inner node shares its key, the last node and the arc's middle
    // node start nothing.
    const std::vector<hk::Key> k = keys(kerb);
    EXPECT_EQ(hk::ShowKeyType(k[0]), "polyline");
    EXPECT_EQ(hk::ShowKeyType(k[1]), "circular arc");
    EXPECT_EQ(hk::ShowKeyType(k[3]), "polyline");
    EXPECT_EQ(k[2], 0);
    EXPECT_EQ(k[4], k[3]);
    EXPECT_EQ(k[5], 0);
    EXPECT_EQ(std::set<hk::Key>(k.begin(), k.end()).size(), 4u);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(k[3]), FigureBuilder::at(kerb, 3));
    EXPECT_EQ(count(epSeg, "polyline,circular arc"), 4u);
    expectSceneMatchesNodes();

    // Redrawing one figure replaces its pieces only.
    const std::vector<hk::Key> edgeKeys = keys(edge);
    figures->DrawFigure(kerb);
    for (hk::Key old : k) {
        EXPECT_TRUE(old == 0 || !hk::IsValidKey(old));
    }
    EXPECT_EQ(keys(edge), edgeKeys);
    EXPECT_EQ(count(epSeg, "polyline,circular arc"), 4u);
    // Appending redraws the figure appended to, nothing else.
    const std::vector<hk::Key> kerbKeys = keys(kerb);
    stored.insert("17", point("17", 20, 25));
    figures->AddPointToFigure(stored.value("17"), L, nullptr, edge);
    EXPECT_EQ(keys(kerb), kerbKeys);
    EXPECT_EQ(edge->nodeCount, 3);
    expectSceneMatchesNodes();

    // A target takes pieces and leaves every key alone.
    const hk::Key target = hk::CreateSegment(QStringLiteral("/target"));
    figures->DrawFigure(kerb, target);
    EXPECT_EQ(keys(kerb), kerbKeys);
    EXPECT_EQ(count(target, "polyline,circular arc"), 3u);
}

// A moved point moves its figure when drawn; an unfinished arc is a line to
// its middle node; a spline step of two nodes is one line.
TEST_F(FigureDraw, PiecesFollowPointsAndUnfinishedArcs)
{
    FigInfo* f = build(ep, {{"1", 0, 0, L}, {"2", 10, 0, L}, {"3", 15, 5, A}});
    const hk::Key piece = hk::Key(FigureBuilder::at(f, 1)->graphicsKey);
    hk::GeometryInfo g;
    ASSERT_TRUE(hk::ShowGeometry(piece, &g));
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_FLOAT_EQ(float(model.OriginX() + g.points[1].x), 15.f);
    EXPECT_FLOAT_EQ(float(model.OriginY() + g.points[1].y), 5.f);

    CgPoint* three = store->FindPoint("3");
    ASSERT_TRUE(three);
    three->setPnt(Pnt("3", 16, 7, 10));
    figures->DrawFigure(f);
    ASSERT_TRUE(hk::ShowGeometry(hk::Key(FigureBuilder::at(f, 1)->graphicsKey), &g));
    EXPECT_FLOAT_EQ(float(model.OriginX() + g.points.back().x), 16.f);
    EXPECT_DOUBLE_EQ(FigureBuilder::at(f, 2)->pnt.GetY(), 7.0);

    FigInfo* step = build(fence, {{"4", 0, 10, S}, {"5", 10, 12, S}});
    ASSERT_TRUE(hk::ShowGeometry(hk::Key(step->first->graphicsKey), &g));
    EXPECT_EQ(g.points.size(), 2u);
    EXPECT_EQ(step->first->next->graphicsKey, 0);
}

// The last piece carries the arrow that fits it; drawing one segment sets the
// callback on the segment given.
TEST_F(FigureDraw, ArrowCallbacks)
{
    struct Case
    {
        const char* what;
        std::vector<std::tuple<const char*, double, double, int>> nodes;
        const char* callback;
    };
    const Case cases[] = {
        {"line", {{"a", 0, 0, L}, {"b", 10, 0, L}, {"c", 20, 5, L}}, "arrow_line"},
        {"arc over the north", {{"w", 0, 0, L}, {"n", 10, 10, A}, {"e", 20, 0, L}}, "arrow_cw"},
        {"arc over the south", {{"w", 0, 0, L}, {"s", 10, -10, A}, {"e", 20, 0, L}}, "arrow_ccw"},
        {"arc about a centre", {{"w", 0, 0, L}, {"m", 10, 0, C}, {"n", 10, 10, L}}, "arrow_cw"},
        {"unfinished arc", {{"a", 0, 0, L}, {"b", 10, 0, L}, {"s", 10, -10, A}}, "arrow_line"},
        {"spline", {{"a", 0, 0, L}, {"b", 10, 0, S}, {"c", 20, 5, S}, {"n", 10, 10, S}}, "arrow_line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FigInfo* f = nullptr;
        for (const auto& [name, e, n, action] : c.nodes) {
            const QString id = QString::fromLatin1(name);
            if (!stored.contains(id)) {
                stored.insert(id, point(id, e, n));
            }
            f = figures->AddPointToFigure(stored.value(id), action, ep, f);
        }
        const hk::Key target = hk::CreateSegment(QStringLiteral("/arrows/%1").arg(f->number));
        figures->DrawFigure(f, target, 1);
        const auto subs = hk::FindContents(hk::ShowSegment(target), QStringLiteral("segment"));
        ASSERT_EQ(subs.size(), 1u) << "only the last piece is arrowed";
        EXPECT_EQ(callbackOf(subs[0].key), c.callback);
        EXPECT_EQ(count(subs[0].key, "polyline,circular arc"), 1u);

        // The same piece on its own.
        const SegmentPnt* lastStart = f->first;
        for (const SegmentPnt* n = f->first; n && n->next; n = n->next) {
            if (n->type == CFigures::SegLine || n->type == CFigures::SegSpline) {
                lastStart = n;
            }
        }
        if (lastStart->next->type == CFigures::SegSpline) {
            lastStart = f->first; // a spline run is drawn from its first node
        }
        const hk::Key single = hk::CreateSegment(QStringLiteral("/single/%1").arg(f->number));
        figures->DrawSegmentArrow(lastStart, single, 1);
        EXPECT_EQ(callbackOf(single), c.callback);
        EXPECT_EQ(count(single, "polyline,circular arc"), 1u);
    }
    // Arrowed pieces of a figure's own drawing go with the next drawing.
    FigInfo* f = figures->FindFigure(1);
    figures->DrawFigure(f, 0, 1);
    figures->DrawFigure(f, 0, 1);
    const hk::Key epSeg = codeSegment("EP");
    EXPECT_EQ(count(epSeg, "segment"), 1u);
    expectSceneMatchesNodes();
}

// The highlight: its style, the marked piece, the node markers by kind and
// bitmap (legacy set too), and emptied again for none.
TEST_F(FigureDraw, ActiveFigureHighlightAndMarkers)
{
    FigInfo* f = build(ep, {{"1", 0, 0, L}, {"2", 10, 0, L}, {"3", 15, 5, A}, {"4", 20, 0, L},
                            {"5", 30, 5, S}, {"6", 40, 0, S}});
    figures->SetActiveFigure(f->number);
    const QString work = hk::ShowSegment(model.GetSceneKey()) + QStringLiteral("/workarea");
    const QString active = work + QStringLiteral("/activefig");
    auto images = [&](int kind, int bitmap) {
        const QString seg = work + QStringLiteral("/markers/%1/%2").arg(kind).arg(bitmap);
        return hk::SegmentExists(seg) ? hk::FindContents(seg, QStringLiteral("image")).size() : size_t(0);
    };
    for (int legacy : {0, 1}) {
        SCOPED_TRACE(legacy);
        viewServices().useLegacyBitmap = [legacy] { return legacy; };
        figures->DrawActiveFigure(FigureBuilder::at(f, 1));
        const hk::Key seg = hk::KeyOfSegment(active);
        const hk::NetAttributes net = hk::ShowNetAttributes(seg);
        EXPECT_EQ(net.lineColour.rgb(), hk::ShowColourMapEntry(seg, 8));
        EXPECT_EQ(net.linePattern, "----");
        EXPECT_DOUBLE_EQ(net.lineWeight, 2.0);
        EXPECT_TRUE(net.visible & hk::VisLines);
        const auto pieces = hk::FindContents(active, QStringLiteral("segment"));
        ASSERT_EQ(pieces.size(), 3u);
        int marked = 0;
        for (const hk::Found& p : pieces) {
            marked += hk::ShowNetAttributes(p.key).lineColour.rgb() == hk::ShowColourMapEntry(p.key, 5);
        }
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(images(CFigures::MarkerLineNode, legacy ? 3179 : 1969), 3u);
        EXPECT_EQ(images(CFigures::MarkerArcNode, legacy ? 3180 : 1972), 1u);
        EXPECT_EQ(images(CFigures::MarkerSplineNode, legacy ? 3181 : 1975), 1u);
        EXPECT_EQ(images(CFigures::MarkerLastNode, legacy ? 3174 : 346), 1u);
    }
    // Another figure's last node is marked by its type.
    FigInfo* other = build(fence, {{"7", 0, 20, L}, {"8", 10, 20, L}});
    figures->DrawActiveFigure(other->first);
    EXPECT_EQ(images(CFigures::MarkerLineNode, 3179), 2u);
    EXPECT_EQ(images(CFigures::MarkerLastNode, 3174), 0u);

    figures->DrawActiveFigure(nullptr);
    EXPECT_EQ(hk::FindContents(active, QStringLiteral("everything")).size(), 0u);
    for (int kind : {6, 11, 12, 13}) {
        const QString seg = work + QStringLiteral("/markers/%1").arg(kind);
        size_t left = 0;
        for (const hk::Found& b : hk::FindContents(seg, QStringLiteral("segment"))) {
            left += count(b.key, "image");
        }
        EXPECT_EQ(left, 0u) << kind;
    }
}

// Deleting, splitting and spline switching leave no key on deleted geometry
// and no piece without a node, also when the kit lost a key already.
TEST_F(FigureDraw, EditingKeepsSceneAndKeysInStep)
{
    FigInfo* f = build(ep, {{"1", 0, 0, L}, {"2", 10, 0, S}, {"3", 20, 5, S}, {"4", 30, 0, S}, {"5", 40, 5, L},
                            {"6", 50, 0, A}, {"7", 60, 5, L}, {"8", 70, 0, L}});
    expectSceneMatchesNodes();
    ASSERT_NE(figures->SplitFigureAt(FigureBuilder::at(f, 2)), nullptr);
    expectSceneMatchesNodes();
    ASSERT_EQ(figures->DeleteNode(FigureBuilder::at(figures->FindFigure(2), 2)), 1);
    expectSceneMatchesNodes();
    // A key the kit no longer knows.
    DeleteGeometryByKey(hk::Key(f->first->graphicsKey));
    ASSERT_EQ(figures->MakeSpline(f), 1);
    expectSceneMatchesNodes();
    DeleteGeometryByKey(hk::Key(f->first->graphicsKey));
    ASSERT_EQ(figures->DeleteNode(f->first), 1);
    expectSceneMatchesNodes();
    for (FigInfo* g = figures->GetFirstFigure(); g; g = figures->GetFirstFigure()) {
        ASSERT_EQ(figures->DeleteFigure(g), 1);
    }
    expectSceneMatchesNodes();
    EXPECT_EQ(count(codeSegment("EP"), "polyline,circular arc"), 0u);
}

// A small job as it shows on a 640 x 480 map: figure lines and arcs in their
// codes' colours, then the highlight over one of them. The picture is kept
// in test-output.
TEST_F(FigureDraw, PictureOfASmallJob)
{
    QWidget window;
    window.resize(640, 480);
    view.SetWindowSize(QSize(640, 480));
    view.AttachWidget(&window);
    window.show();
    FigInfo* kerb = build(ep, {{"1", 0, 0, L}, {"2", 40, 0, L}, {"3", 60, 20, A}, {"4", 80, 0, L},
                               {"5", 110, 10, L}});
    build(fence, {{"6", 0, 40, L}, {"7", 30, 55, S}, {"8", 60, 45, S}, {"9", 90, 60, S}, {"10", 110, 50, S}});
    build(nullptr, {{"11", 10, -20, L}, {"12", 100, -20, L}, {"13", 100, -35, L}});
    view.FitToScene();

    auto shot = [&](const QString& name) {
        view.SafeUpdate(1);
        const QImage img = window.grab().toImage();
        const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
        QDir().mkpath(out);
        img.save(out + QStringLiteral("/figures-%1-640x480.png").arg(name));
        return img;
    };
    // Pixels near a world position within a small distance of a colour.
    auto near = [&](const QImage& img, double e, double n, const QRgb colour) {
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world", {model.RelativeX(e), model.RelativeY(n), 0},
                                           "local pixels", &px));
        int hits = 0;
        for (int y = int(px.y) - 3; y <= int(px.y) + 3; ++y) {
            for (int x = int(px.x) - 3; x <= int(px.x) + 3; ++x) {
                if (!img.rect().contains(x, y)) {
                    continue;
                }
                const QColor c(img.pixel(x, y)), w(colour);
                hits += std::abs(c.red() - w.red()) + std::abs(c.green() - w.green()) + std::abs(c.blue() - w.blue()) < 60;
            }
        }
        return hits;
    };
    const hk::Key scene = view.GetSceneKey();
    const QRgb red = hk::ShowColourMapEntry(scene, 1), green = hk::ShowColourMapEntry(scene, 3),
               grey = hk::ShowColourMapEntry(scene, 8), blue = hk::ShowColourMapEntry(scene, 5);
    const QImage plain = shot("job");
    EXPECT_GT(near(plain, 20, 0, red), 2) << "line 1-2";
    // The arc from 2 through 3 to 4 passes through 3.
    EXPECT_GT(near(plain, 60, 20, red), 2) << "arc at its middle point";
    EXPECT_GT(near(plain, 30, 55, green), 2) << "spline of the fence through its point";

    figures->SetActiveFigure(kerb->number);
    figures->DrawActiveFigure(FigureBuilder::at(kerb, 1));
    const QImage lit = shot("highlight");
    EXPECT_GT(near(lit, 20, 0, grey), 2) << "highlight over line 1-2";
    EXPECT_GT(near(lit, 45.86, 14.14, blue), 2) << "marked arc";
    EXPECT_EQ(near(lit, 20, 0, blue), 0);
    hk::DetachWidget(view.GetViewKey());
}
