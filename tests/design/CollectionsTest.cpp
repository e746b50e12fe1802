/*
 * Exercises the design model's containers: who deletes an entry, how lookup by name behaves, what
 * XML comes out, and what unloading leaves behind. The tests build containers in memory and
 * compare pointers, counts and XML text. The ownership tests rely on the shared counter
 * Tracked::alive, which has to be zeroed before the first object is made. The fixture-based tests
 * instead hand a container to the host and check that other design objects pick it up from there.
 */
#include "DesignTestHost.h"

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/CgPointsCollectionQV.h"
#include "design/CgPointsQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/LXDocQV.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXStream.h"

namespace {

// Writes into a memory stream and decodes it as UTF-8, so a comparison with the result also fixes
// attribute order, escaping and the absence of whitespace.
QString xmlOf(const Object& o)
{
    FStream s;
    o.toXml(s);
    return QString::fromUtf8(s.bytes());
}

TEST(MapCollection, OwnsEntriesAndDeletesEachOnce)
{
    Tracked::alive = 0;
    {
        // The inner scope ends the map's life before the last count, so that count covers what its
        // destructor deletes.
        LXMapCollection c;
        auto* a = new Tracked(&c);
        auto* b = new Tracked(&c);
        c.setAt(QStringLiteral("a"), a);
        c.setAt(QStringLiteral("alias"), a);
        c.setAt(QStringLiteral("b"), b);
        EXPECT_EQ(Tracked::alive, 2);

        // Replacing an entry deletes the displaced object, unless it is still
        // held under another key.
        c.setAt(QStringLiteral("a"), new Tracked(&c));
        // The first object survives through "alias", so the count goes from 2 to 3.
        EXPECT_EQ(Tracked::alive, 3);
        EXPECT_EQ(c.find(QStringLiteral("alias")), a);
        c.setAt(QStringLiteral("b"), new Tracked(&c));
        // Here the count rises to 4 with the new object and falls back to 3, because no other key
        // held the old one.
        EXPECT_EQ(Tracked::alive, 3) << "the replaced b is gone";

        Object* taken = c.take(QStringLiteral("alias"));
        EXPECT_EQ(taken, a);
        EXPECT_EQ(Tracked::alive, 3) << "take hands the object over";
        delete taken;
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ListCollection, KeepsInsertionOrderAndOwnsItsEntries)
{
    Tracked::alive = 0;
    LXListCollection c;
    auto* first = new Tracked(&c);
    auto* second = new Tracked(&c);
    EXPECT_EQ(c.append(first), 1);
    EXPECT_EQ(c.append(second), 2);
    // The result is the number of entries after the call, not the entry's position, which would be
    // 1 here.
    EXPECT_EQ(c.append(first), 2) << "an entry is held once";
    EXPECT_EQ(c.at(0), first);
    EXPECT_EQ(c.at(1), second);
    // Removing gives the object back undeleted, so the caller must delete it; clear() then deletes
    // only the second one.
    EXPECT_TRUE(c.remove(first));
    delete first;
    c.clear();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(c.count(), 0);
}

TEST(AlignmentsContainer, ConstructionReadWriteAndLookup)
{
    Alignments c;
    EXPECT_EQ(c.getFlags(), 0x805);
    EXPECT_EQ(c.getKind(), 0);
    EXPECT_EQ(xmlOf(c), QStringLiteral("<Alignments></Alignments>")) << "no name: no name attribute";

    // An unknown state leaves the value unset instead of failing the read, and "Name" is accepted
    // although it is written back as "name".
    c.OnStartElement({{"state", "bogus"}, {"Name", "Site <A>"}, {"desc", "roads"}});
    EXPECT_FALSE(c.hasValue_State());
    c.setState(EnumStateType::parseString(QStringLiteral("existing")));

    auto* cl = new AlignmentQV();
    cl->setName(QStringLiteral("CL"));
    c.alignment()->setAt(QStringLiteral("CL"), cl);
    EXPECT_EQ(c.findAlignment(QStringLiteral("CL")), cl);
    // Lookup is case-sensitive, unlike the attribute name above.
    EXPECT_EQ(c.findAlignment(QStringLiteral("cl")), nullptr);

    EXPECT_EQ(xmlOf(c), QStringLiteral("<Alignments desc=\"roads\" name=\"Site &lt;A&gt;\" state=\"existing\">"
                                       "<Alignment name=\"CL\" length=\"0\"></Alignment></Alignments>"));
    QString hud;
    c.getHUDInfo(hud);
    // Escaping belongs to the XML writer; the stored name keeps its plain angle brackets.
    EXPECT_EQ(hud, QStringLiteral("Site <A>"));

    c.OnLoaded();
    EXPECT_TRUE(c.isLoadedCache());
    EXPECT_TRUE(c.isDrawn());
}

// Differs from a file group only in this answer, so a loaded instance shows that the answer alone
// protects its points.
class DatabaseGroup : public CgPointsQV
{
public:
    bool IsDatabaseGroup() const override { return true; }
};

CgPoint* addPoint(CgPointsQV& g, const QString& name, const QString& coords)
{
    auto* p = new CgPoint(&g);
    p->setName(name);
    // The element's text carries the coordinates, as it would when a file is read.
    p->OnEndElement(coords);
    g.GetNameMap().map().insert(name, p);
    return p;
}

TEST(PointGroups, UnloadFileGroupsEmptiesOnlyLoadedFileGroups)
{
    CgPointsCollectionQV groups;
    auto* loaded = new CgPointsQV(&groups);
    auto* notLoaded = new CgPointsQV(&groups);
    auto* database = new DatabaseGroup();
    // The cast gives the braced list a single element type; without it the loop would not compile.
    for (CgPointsQV* g : {loaded, notLoaded, static_cast<CgPointsQV*>(database)}) {
        addPoint(*g, QStringLiteral("1"), QStringLiteral("1 2 3"));
    }
    // The group left unmarked also holds a point, so its count of 1 afterwards shows that the
    // loaded mark decides, not the content.
    loaded->setCache();
    database->setCache();
    groups.setAt(QStringLiteral("a"), loaded);
    groups.setAt(QStringLiteral("b"), notLoaded);
    groups.setAt(QStringLiteral("c"), database);

    groups.UnloadFileGroups();
    EXPECT_EQ(loaded->GetNameMap().count(), 0);
    EXPECT_FALSE(loaded->isLoadedCache());
    EXPECT_EQ(notLoaded->GetNameMap().count(), 1);
    EXPECT_EQ(database->GetNameMap().count(), 1);
}

TEST(PointGroups, WritesEachPointOnceEvenUnderTwoNames)
{
    CgPointsQV g;
    g.setName(QStringLiteral("Survey"));
    CgPoint* p = addPoint(g, QStringLiteral("7"), QStringLiteral("10 20 1.5"));
    // Two keys now lead to one object. It is written once, under its own name "7" and not under
    // the key.
    g.GetNameMap().map().insert(QStringLiteral("seven"), p);
    EXPECT_EQ(xmlOf(g), QStringLiteral("<CgPoints name=\"Survey\"><CgPoint name=\"7\">10 20 1.5</CgPoint></CgPoints>"));
}

class FiguresBlock : public DesignTest
{
};

TEST_F(FiguresBlock, IsWrittenAsOneSurfaceNamedAfterTheJobGroup)
{
    FiguresCollectionQV figures;
    // With no job group set, the name attribute is still written, but empty.
    EXPECT_EQ(xmlOf(figures), QStringLiteral("<Surfaces><Surface name=\"\" desc=\"Figures\"><SourceData></SourceData>"
                                             "</Surface></Surfaces>"));
    CgPointsQV job;
    job.setName(QStringLiteral("Job \"1\""));
    host.job = &job;
    // The name is looked up at writing time: the figures object existed before the job was
    // assigned.
    EXPECT_TRUE(xmlOf(figures).startsWith(QStringLiteral("<Surfaces><Surface name=\"Job &quot;1&quot;\"")));
}

} // namespace

namespace {

TEST(DxfLayers, AddLookUpReplaceAndUnload)
{
    DXFCollectionQV layers;
    DXFObjectQV* walls = layers.AddLayer(QStringLiteral("WALLS"), QStringLiteral("/data/site.dxf"));
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->getKind(), 61);
    EXPECT_EQ(walls->getParent(), &layers);
    EXPECT_EQ(walls->getFile(), QStringLiteral("/data/site.dxf"));
    EXPECT_TRUE(walls->isLoadedCache());
    // Masking requires all of these bits to be set and leaves the others open.
    EXPECT_EQ(walls->getFlags() & 0xE208, 0xE208);
    EXPECT_EQ(layers.FindLayer(QStringLiteral("WALLS")), walls);
    EXPECT_EQ(layers.FindLayer(QStringLiteral("walls")), nullptr);

    QString hud;
    walls->getHUDInfo(hud);
    EXPECT_TRUE(hud.endsWith(QStringLiteral("WALLS\r\n")));

    layers.AddLayer(QStringLiteral("TREES"), QStringLiteral("/data/site.dxf"));
    DXFObjectQV* again = layers.AddLayer(QStringLiteral("WALLS"), QStringLiteral("/data/new.dxf"));
    // Adding WALLS again replaces the entry, so WALLS and TREES make 2. The old pointer is not
    // used from here on.
    EXPECT_EQ(layers.count(), 2);
    EXPECT_EQ(layers.FindLayer(QStringLiteral("WALLS")), again);

    FStream s;
    layers.toXml(s);
    EXPECT_TRUE(s.bytes().isEmpty()) << "DXF layers are never written to LandXML";

    // The result is 1 although two layers go, so it is not a count of layers.
    EXPECT_EQ(layers.CacheUnload(), 1);
    EXPECT_EQ(layers.count(), 0);
}

class DxfInDocument : public DesignTest
{
};

TEST_F(DxfInDocument, OnlyTheProjectDocumentTakesTheDxfLayers)
{
    DXFCollectionQV layers;
    host.dxf = &layers;
    LXDocQV background;
    // The background document has to come first: once the project has made the layers visible, the
    // check below could not hold.
    background.BuildSceneSegments(1, 1);
    EXPECT_FALSE(layers.isVisible());
    LXDocQV project;
    project.BuildSceneSegments(0, 0);
    EXPECT_TRUE(layers.isVisible());
    EXPECT_EQ(layers.getFlags() & 0x6208, 0x6208);
}

} // namespace

// The names a job may store: none that can reach outside the project folder
// as part of a file name, none the table or the raw file would change.
TEST(PointGroups, StorableNames)
{
    // Spaces are refused only at the ends, and dots only when they make up the whole name as "."
    // or "..", so "CP 7", "..a" and "a." pass.
    const struct
    {
        const char* name;
        bool storable;
    } cases[] = {
        {"1001", true},   {"CP 7", true},     {"Stra\u00dfe", true}, {"..a", true},    {"a.", true},
        {"", false},      {" 1", false},      {"1 ", false},         {"a,b", false},   {"a/b", false},
        {"a\\b", false},  {"a\tb", false},    {"\x7f", false},       {".", false},     {"..", false},
        {"1,", false},    {"/", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(CgPointsQV::IsNameStorable(name), c.storable) << c.name;
    }
    // A control character other than a tab, and a name whose only fault is
    // at its end.
    EXPECT_FALSE(CgPointsQV::IsNameStorable(QString(QChar(0x01)) + QStringLiteral("a")));
    // 0x1f lies just below the space, 0x20, and so tests the upper edge of the control range.
    EXPECT_FALSE(CgPointsQV::IsNameStorable(QStringLiteral("ab") + QChar(0x1f)));
}
