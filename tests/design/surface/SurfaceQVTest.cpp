/*
 * Builds surfaces in the triangulation engine and compares the result with the triangles given in
 * LandXML data. Points and faces go into a Definition, UpdateTin hands them to the engine, and the
 * helpers read the engine's triangles back to count how many file faces survived. The tests vary
 * the global services, the display bits and the kind of surface, and check when the user is asked,
 * what stays in the engine and what is written as XML. The engine and the services are shared by
 * all tests, so the fixture resets both around each one.
 */
#include "design/surface/SurfaceQV.h"

#include "design/DesignHost.h"
#include "platform/mfc/ModalScript.h"
#include "platform/surface/TwSurface.h"
#include "support/TestSupport.h"
#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/SourceData.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tools/base/QVBaseApp.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

// The Surface elements of a LandXML file as design objects.
std::vector<std::unique_ptr<SurfaceQV>> readSurfaces(const QString& path)
{
    // A file that can't be opened gives an empty list, which the callers catch by checking the
    // size before they use an element.
    std::vector<std::unique_ptr<SurfaceQV>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    // def and faces point into the surface read last, so P and F elements go to the nearest
    // Surface before them. Before the first Surface def is null and such elements are ignored.
    Definition* def = nullptr;
    Faces* faces = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"Surface") {
            out.push_back(std::make_unique<SurfaceQV>());
            out.back()->setName(xml.attributes().value("name").toString());
            def = new Definition(out.back().get());
            def->setPnts(new LXPnts(def));
            out.back()->setDefinition(def);
            // Without this reset the faces of a second surface would be appended to the first
            // one's list.
            faces = nullptr;
        } else if (xml.name() == u"P" && def) {
            auto* p = new LXP(def->getPnts());
            // The id has to be taken before readElementText, which moves the reader on to the end
            // tag, where the attributes are gone.
            p->setId(xml.attributes().value("id").toLongLong());
            p->OnEndElement(xml.readElementText());
            def->getPnts()->add(p);
        } else if (xml.name() == u"F" && def) {
            // Created at the first F, so a surface without faces has an empty FacesMap and can't
            // be passed to facesKept, which takes the map's first entry.
            if (!faces) {
                faces = new Faces(def);
                def->FacesMap().insert(QString(), faces);
            }
            auto* lf = new LXF(faces);
            lf->OnEndElement(xml.readElementText());
            faces->Flist().append(lf);
        }
    }
    return out;
}

using Tri = std::array<std::array<double, 3>, 3>;

// Returns the triangles as coordinates, since engine vertex indices and file ids can't be
// compared. An unknown name gives an empty set.
std::set<Tri> engineTriangles(const QByteArray& name)
{
    std::set<Tri> out;
    if (!twTinNew(name.constData()))
        return out;
    int n = 0, len = 0;
    const TwPoint* p = nullptr;
    const int* f = nullptr;
    twGetPoints(&n, &p, &len, &f);
    // The list holds groups of four, a count and then three vertex indices, so the corners of the
    // group at i are i + 1 to i + 3.
    for (int i = 0; i + 3 < len; i += 4) {
        Tri t;
        for (int k = 0; k < 3; ++k)
            t[size_t(k)] = {p[f[i + 1 + k]].x, p[f[i + 1 + k]].y, p[f[i + 1 + k]].z};
        // Sorting the corners makes a triangle equal to itself whatever its first corner or its
        // direction: a b c and c b a give the same entry.
        std::sort(t.begin(), t.end());
        out.insert(t);
    }
    return out;
}

// File faces found among the engine's triangles, and the number of faces.
std::pair<int, int> facesKept(const SurfaceQV& s)
{
    // Compares exact doubles, so a file face counts as kept only if the engine returns its
    // coordinates unchanged.
    const std::set<Tri> tris = engineTriangles(s.getNameChar());
    const Definition* d = s.getDefinition();
    int kept = 0, total = 0;
    // Looks at the first Faces entry alone, which is where both readSurfaces and rowOfQuads put
    // their triangles.
    for (const LXF* face : d->FacesMap().first()->Flist()) {
        Tri t;
        bool ok = face->indices().size() >= 3;
        for (int k = 0; k < 3 && ok; ++k) {
            const LXP* p = d->getPnts()->find(face->indices()[k]);
            ok = p != nullptr;
            if (ok)
                t[size_t(k)] = {p->getEasting(), p->getNorthing(), p->getElevation()};
        }
        // A face with fewer than three indices, or with an id that no point has, counts neither as
        // kept nor in the total.
        if (!ok)
            continue;
        ++total;
        std::sort(t.begin(), t.end());
        kept += int(tris.count(t));
    }
    return {kept, total};
}

class SurfaceQVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        twLoadTw("");
        // The default services keep the file's triangles; tests that don't set preserveTin rely on
        // this.
        surfaceServices() = SurfaceServices();
    }
    void TearDown() override
    {
        twClearManager();
        surfaceServices() = SurfaceServices();
    }
};

} // namespace

// At (0, 0) the two possible diagonals of the quadrilateral cross at heights 10 and 0, so one
// elevation tells which of them the engine has. Both builds use the same surface object, which
// shows that a rebuild follows a changed setting.
TEST_F(SurfaceQVTest, PreservedLandXmlTrianglesComeBack)
{
    auto surfaces = readSurfaces(qvtest::dataFile("surface/flipped-face.xml"));
    ASSERT_EQ(surfaces.size(), 1u);
    SurfaceQV& s = *surfaces[0];
    s.addFlags(SurfaceQV::ShowTriangles);

    surfaceServices().preserveTin = [] { return false; };
    ASSERT_EQ(s.UpdateTin(1), 1);
    double z = 0;
    ASSERT_EQ(twGetZ("Flipped", 0, 0, &z), 1);
    EXPECT_NEAR(z, 10, 1e-12); // the engine's own diagonal
    // Both file triangles contain the file's diagonal, so with the other one in place neither is
    // found.
    EXPECT_EQ(facesKept(s), std::make_pair(0, 2));

    surfaceServices().preserveTin = [] { return true; };
    ASSERT_EQ(s.UpdateTin(1), 1);
    ASSERT_EQ(twGetZ("Flipped", 0, 0, &z), 1);
    EXPECT_NEAR(z, 0, 1e-12); // the file's diagonal
    EXPECT_EQ(facesKept(s), std::make_pair(2, 2));
}

TEST_F(SurfaceQVTest, MoreThanAThousandMissingEdgesAreConfirmedFirst)
{
    // A row of quadrilaterals whose file diagonal is not the Delaunay one:
    // one missing edge each.
    auto rowOfQuads = [](int quads) {
        auto s = std::make_unique<SurfaceQV>();
        s->setName("Row");
        auto* d = new Definition(s.get());
        d->setPnts(new LXPnts(d));
        auto* faces = new Faces(d);
        d->FacesMap().insert(QString(), faces);
        s->setDefinition(d);
        // The quadrilateral is 10 m long and 2 m high, so the Delaunay diagonal is the short one
        // between corners 2 and 4, at height 10. The file's triangles share the long one, 1 to 3,
        // at height 0.
        const double corner[4][3] = {{-5, 0, 0}, {0, 1, 10}, {5, 0, 0}, {0, -1, 10}};
        for (int q = 0; q < quads; ++q) {
            for (int k = 0; k < 4; ++k) {
                auto* p = new LXP(d->getPnts());
                // Ids count on through the row: corner k of quadrilateral q is 4 * q + k + 1, so q
                // = 2, k = 1 gives 10. The faces below use the same numbering with corners 1 to 4.
                p->setId(4 * q + k + 1);
                // A shift of 20 m leaves a 10 m gap between neighbours, so they share no points.
                // The engine may fill the gaps with triangles, but facesKept counts file faces
                // only.
                p->setEasting(corner[k][0] + 20.0 * q);
                p->setNorthing(corner[k][1]);
                p->setElevation(corner[k][2]);
                d->getPnts()->add(p);
            }
            for (auto tri : {std::array<int, 3>{1, 3, 2}, std::array<int, 3>{1, 4, 3}}) {
                auto* f = new LXF(faces);
                for (int i : tri)
                    f->Add(4 * q + i);
                faces->Flist().append(f);
            }
        }
        s->addFlags(SurfaceQV::ShowTriangles);
        return s;
    };
    struct Case
    {
        int quads;
        bool answer;
        int asked;
        int kept;
    };
    // The limit lies between 1000 and 1001 missing edges. At 1000 nobody is asked and all 2000
    // faces are kept despite the answer false. At 1001 a refusal keeps none, not the first
    // thousand, and consent keeps 2 * 1001 = 2002.
    for (const Case c : {Case{1000, false, 0, 2000}, Case{1001, false, 1, 0}, Case{1001, true, 1, 2002}}) {
        SCOPED_TRACE(c.quads);
        int asked = 0;
        surfaceServices().confirmManyEdges = [&](int missing) {
            ++asked;
            EXPECT_EQ(missing, 1001);
            return c.answer;
        };
        auto s = rowOfQuads(c.quads);
        // The build succeeds after a refusal too; the surface then has the engine's own triangles.
        ASSERT_EQ(s->UpdateTin(1), 1);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(facesKept(*s).first, c.kept);
    }

    // Without an answer of the application's the user is asked.
    surfaceServices().confirmManyEdges = nullptr;
    for (const Case c : {Case{1001, true, 1, 2002}, Case{1001, false, 1, 0}}) {
        SCOPED_TRACE(c.answer);
        QString question;
        // The answer is queued before UpdateTin because the question comes up inside that call.
        // PendingAnswers at 0 afterwards shows that it was really asked.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            question = text;
            return c.answer ? 1 : 2; // the left (yes) or right (no) button
        });
        auto s = rowOfQuads(c.quads);
        ASSERT_EQ(s->UpdateTin(1), 1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_TRUE(question.contains(QStringLiteral("1001"))) << question.toStdString();
        EXPECT_EQ(facesKept(*s).first, c.kept);
    }
    auto quiet = rowOfQuads(1000); // a strict script fails any question here
    ASSERT_EQ(quiet->UpdateTin(1), 1);
    EXPECT_EQ(facesKept(*quiet).first, 2000);

    // An unattended run asks nobody and adds the edges.
    {
        // The application object exists only in this block. confirmManyEdges is still null and no
        // answer is queued, so the 2002 faces show that the edges were added without asking.
        CQVBaseApp unattendedApp;
        unattendedApp.SetUnattended(1);
        auto s = rowOfQuads(1001);
        ASSERT_EQ(s->UpdateTin(1), 1);
        EXPECT_EQ(facesKept(*s).first, 2002);
    }
}

TEST_F(SurfaceQVTest, RealLandXmlSurfacesKeepTheirTriangles)
{
    const QString folder = qvtest::sharedData("landxml");
    if (folder.isEmpty())
        GTEST_SKIP() << "shared LandXML files are not present";
    auto surfaces = readSurfaces(folder + "/subdivision.xml");
    ASSERT_GE(surfaces.size(), 2u);
    for (auto& s : surfaces) {
        SCOPED_TRACE(s->getName().toStdString());
        s->addFlags(SurfaceQV::ShowFaces);
        ASSERT_EQ(s->UpdateTin(1), 1);
        EXPECT_TRUE(s->isBuilt());
        const auto [kept, total] = facesKept(*s);
        // Guards the comparison below, which would also hold if no faces had been read.
        EXPECT_GT(total, 1000);
        EXPECT_EQ(kept, total);
    }
}

// The same surface goes through hidden, contours only and hidden again. UpdateTin returns 1 each
// time, so isBuilt and twGetZ are what tell whether the engine holds it.
TEST_F(SurfaceQVTest, DisplayBitsDecideWhatStaysInTheEngine)
{
    auto surfaces = readSurfaces(qvtest::dataFile("surface/flipped-face.xml"));
    SurfaceQV& s = *surfaces[0];
    double z;
    // Not shown: nothing is built, and that is no failure.
    ASSERT_EQ(s.UpdateTin(0), 1);
    EXPECT_FALSE(s.isBuilt());
    EXPECT_EQ(twGetZ("Flipped", 0, 0, &z), 0);

    s.addFlags(SurfaceQV::ShowContours);
    ASSERT_EQ(s.UpdateTin(0), 1);
    EXPECT_TRUE(s.isBuilt());
    EXPECT_EQ(twGetZ("Flipped", 0, 0, &z), 1);

    s.clearFlags(SurfaceQV::DisplayBits);
    ASSERT_EQ(s.UpdateTin(0), 1);
    EXPECT_FALSE(s.isBuilt());
    EXPECT_EQ(twGetZ("Flipped", 0, 0, &z), 0); // a LandXML surface leaves the engine

    // Without a definition the build fails and nothing is marked built.
    SurfaceQV empty;
    empty.setName("empty");
    empty.addFlags(SurfaceQV::ShowTriangles);
    // Here a display bit asks for a build, so the missing definition is a failure, unlike the
    // hidden surface above, which returns 1.
    EXPECT_EQ(empty.UpdateTin(1), 0);
    EXPECT_FALSE(empty.isBuilt());
}

TEST_F(SurfaceQVTest, FileSurfacesJoinTheSetAndStayInTheEngine)
{
    qvtest::TempFolder tmp;
    twAddListStart("Pad");
    for (auto [x, y, zz] : std::vector<std::array<double, 3>>{{0, 0, 5}, {10, 0, 5}, {10, 10, 6}, {0, 10, 6}})
        twAddListPnt(x, y, zz);
    ASSERT_EQ(twAddListEnd(), 1);
    const QByteArray path = QFile::encodeName(tmp.file("pad.twb"));
    // The third argument differs from the surface's name in case only; both must turn up in the
    // statistics text, and contains is case sensitive.
    ASSERT_EQ(twWriteTWBfile("Pad", path.constData(), "pad"), 1);
    // Removes the surface just made, so that the one used below has to come from the file.
    twClearManager();

    SurfacesQV set;
    EXPECT_EQ(set.ReadSurfaceFile(tmp.file("missing.twb")), 0);
    ASSERT_EQ(set.ReadSurfaceFile(tmp.file("pad.twb")), 1);
    auto* s = set.GetSurfaceCollection()->findAs<SurfaceQV>("Pad");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSurfaceKind(), SurfaceQV::KindFile);
    EXPECT_TRUE(s->isVisible());
    // Visible and shown are separate states: the surface is visible after reading but has no
    // display bit set yet.
    EXPECT_FALSE(s->isShown());

    s->addFlags(SurfaceQV::ShowTriangles);
    ASSERT_EQ(s->UpdateTin(0), 1);
    EXPECT_TRUE(s->isBuilt());
    QString stats;
    s->GetStatisticsText(stats);
    EXPECT_TRUE(stats.contains("Pad"));
    EXPECT_TRUE(stats.contains("pad"));

    s->clearFlags(SurfaceQV::DisplayBits);
    ASSERT_EQ(s->UpdateTin(0), 1);
    // isBuilt turns false although the engine keeps the surface, so for file surfaces it can't be
    // used to tell whether the engine has them. A LandXML surface would be gone at this point.
    EXPECT_FALSE(s->isBuilt());
    double z;
    EXPECT_EQ(twGetZ("Pad", 5, 5, &z), 1); // the file is not read again to show it
    s->GetStatisticsText(stats);
    EXPECT_TRUE(stats.isEmpty());

    // File and job-point surfaces are never written to LandXML.
    FStream out;
    // Both surfaces write to the same stream, so the one check for emptiness covers the two kinds.
    s->toXml(out);
    SurfaceQV jobPoints;
    jobPoints.setSurfaceKind(SurfaceQV::KindJobPoints);
    jobPoints.toXml(out);
    EXPECT_TRUE(out.bytes().isEmpty());
}

TEST_F(SurfaceQVTest, LandXmlSurfaceWritesItsElement)
{
    auto surfaces = readSurfaces(qvtest::dataFile("surface/flipped-face.xml"));
    SurfaceQV& s = *surfaces[0];
    s.SetSourceData(new SourceData(&s));
    FStream out;
    s.toXml(out);
    const QByteArray xml = out.bytes();
    EXPECT_TRUE(xml.startsWith("<Surface name=\"Flipped\"")) << xml.constData();
    EXPECT_LT(xml.indexOf("<SourceData>"), xml.indexOf("<Definition"));
    EXPECT_TRUE(xml.endsWith("</Surface>"));
}

// The definition has one point more than the engine has vertices, so the file's edges are not
// added. The build still succeeds with the engine's own triangulation.
TEST_F(SurfaceQVTest, EngineVertexCountApartFromTheFileKeepsTheEngineTriangles)
{
    auto surfaces = readSurfaces(qvtest::dataFile("surface/flipped-face.xml"));
    SurfaceQV& s = *surfaces[0];
    // A second id at the position of point 1: the engine keeps one vertex.
    auto* twin = new LXP(s.getDefinition()->getPnts());
    twin->setId(99);
    twin->setEasting(-5);
    twin->setNorthing(0);
    twin->setElevation(0);
    s.getDefinition()->getPnts()->add(twin);
    s.addFlags(SurfaceQV::ShowTriangles);
    ASSERT_EQ(s.UpdateTin(1), 1);
    EXPECT_TRUE(s.isBuilt());
    double z = 0;
    ASSERT_EQ(twGetZ("Flipped", 0, 0, &z), 1);
    // The services have their defaults here, which would otherwise have brought the height to 0,
    // the file's diagonal.
    EXPECT_NEAR(z, 10, 1e-12); // no breakline was added
}
