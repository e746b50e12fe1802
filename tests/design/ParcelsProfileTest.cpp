/*
 * Builds parcels, plan features and profiles in memory and compares the XML they write with exact
 * strings. Attributes go in through OnStartElement or setters and element text through
 * OnEndElement, while child objects are created on the heap and handed to their owner. Other cases
 * check the loaded and drawn marks, the handling of unusable attribute values, and that a
 * container deletes what it holds.
 */
#include "DesignTestHost.h"

#include "design/CoordGeomCollectionQV.h"
#include "design/ParcelCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfSurfCollection.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "tools/lx/Center.h"
#include "tools/lx/End.h"
#include "tools/lx/Feature.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Line.h"
#include "tools/lx/PlanFeatures.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/ProfSurf.h"
#include "tools/lx/Project.h"
#include "tools/lx/Start.h"

namespace {

// Collects the output in a memory stream and decodes it as UTF-8. An object that writes nothing
// gives an empty string, which the plan feature test relies on.
QString xmlOf(const Object& o)
{
    FStream s;
    o.toXml(s);
    return QString::fromUtf8(s.bytes());
}

TEST(Parcels, ParcelWritesEveryAttributeInItsOrder)
{
    ParcelQV p;
    // Given in another order than written.
    p.OnStartElement({{"class", "easement"},
                      {"taxId", "T-9"},
                      {"state", "proposed"},
                      {"setbackSide", "1.5"},
                      {"setbackRear", "3"},
                      {"setbackFront", "6"},
                      {"parcelType", "lot"},
                      {"owner", "O'Brien & Sons"},
                      {"distClosure", "0.002"},
                      {"dirClosure", "45"},
                      {"desc", "corner"},
                      {"area", "41278.2994"},
                      {"oID", "p1"},
                      {"name", "Lot #1"}});
    // The apostrophe and the ampersand of the owner come out as XML entities, while the # in the
    // name passes unchanged. The area keeps all the digits it was given.
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Parcel name=\"Lot #1\" oID=\"p1\" area=\"41278.2994\" desc=\"corner\" "
                                       "dirClosure=\"45\" distClosure=\"0.002\" owner=\"O&apos;Brien &amp; Sons\" "
                                       "parcelType=\"lot\" setbackFront=\"6\" setbackRear=\"3\" setbackSide=\"1.5\" "
                                       "state=\"proposed\" taxId=\"T-9\" class=\"easement\"></Parcel>"));
}

TEST(Parcels, ChildrenAreCentreGeometryThenSecondChild)
{
    ParcelQV p;
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Parcel></Parcel>")) << "no attributes, no geometry";

    // The centre is attached empty and gets its position later through getCenter, so one and the
    // same object is seen in both states.
    p.setCenter(new Center(&p));
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Parcel></Parcel>")) << "a centre without a position is not written";
    p.getCenter()->OnEndElement(QStringLiteral("10 20"));

    // The line gets both ends and joins the geometry before the geometry is handed to the parcel.
    // Each level is constructed with a pointer to the one above it.
    auto* geom = new CoordGeomQV(&p);
    auto* line = new Line(geom);
    line->getStart()->OnEndElement(QStringLiteral("0 0"));
    line->getEnd()->OnEndElement(QStringLiteral("0 10"));
    geom->GeomList().append(line);
    p.SetCoordGeom(geom);
    // A Project has a tag of its own, which makes the place of the second child after the geometry
    // visible in the result.
    auto* note = new Project(&p);
    note->setName(QStringLiteral("extra"));
    p.SetChild(note);
    EXPECT_EQ(xmlOf(p), QStringLiteral("<Parcel><Center>10 20</Center><CoordGeom><Line><Start>0 0</Start>"
                                       "<End>0 10</End></Line></CoordGeom><Project name=\"extra\"></Project></Parcel>"));

    QString hud;
    p.setName(QStringLiteral("L1"));
    p.setDesc(QStringLiteral("corner"));
    p.getHUDInfo(hud);
    EXPECT_EQ(hud, QStringLiteral("Parcel: L1  corner\n"));
}

TEST(Parcels, ContainerWritesItsParcelsAndIsMarkedAtLoadEnd)
{
    ParcelsQV c;
    c.setName(QStringLiteral("Block A"));
    auto* lot = new ParcelQV(&c);
    lot->setName(QStringLiteral("1"));
    // The key is given separately from the name set on the parcel; the test keeps the two equal.
    c.GetParcelMap()->setAt(QStringLiteral("1"), lot);
    EXPECT_EQ(xmlOf(c), QStringLiteral("<Parcels name=\"Block A\"><Parcel name=\"1\"></Parcel></Parcels>"));

    // The container is made visible before OnLoaded and then counts as both loaded and drawn.
    c.setVisible();
    c.OnLoaded();
    EXPECT_TRUE(c.isLoadedCache());
    EXPECT_TRUE(c.isDrawn());

    // Without a graphics segment a parcel is not drawn, label or not.
    lot->OnLoaded();
    EXPECT_TRUE(lot->isLoadedCache());
    EXPECT_FALSE(lot->isDrawn());
}

TEST(PlanFeatures, AreKeptButNeverWritten)
{
    // The count is static, so it is set to zero before anything is built. The inner scope ends the
    // container's life ahead of the last check.
    Tracked::alive = 0;
    {
        PlanFeaturesQV c;
        c.setName(QStringLiteral("Walls"));
        auto* f = new PlanFeatureQV(&c);
        f->setName(QStringLiteral("W1"));
        f->GetCoordGeoms()->append(new CoordGeomQV(f->GetCoordGeoms()));
        // Tracked counts its living instances, so it shows whether deletion travels from the
        // container through the feature to the entries of its geometry list.
        f->GetCoordGeoms()->append(new Tracked());
        c.GetFeatureMap().map().insert(QStringLiteral("W1"), f);
        EXPECT_EQ(xmlOf(c), QString());
        EXPECT_EQ(xmlOf(*f), QString());
        EXPECT_EQ(f->GetCoordGeoms()->getParent(), f);
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0) << "the container deletes its features and their geometry";
}

TEST(ProfileElement, WritesPresentAttributesInOrderThenSurfaceAndVerticalProfiles)
{
    ProfileCollection owner;
    // The collection takes over the heap profile by setAt, and p stays usable because owner lives
    // until the end of the test.
    auto* p = new Profile(&owner);
    owner.setAt(QStringLiteral("FG"), p);
    EXPECT_EQ(p->getParent(), &owner);
    EXPECT_EQ(p->getKind(), 37);
    EXPECT_EQ(xmlOf(*p), QStringLiteral("<Profile></Profile>"));

    p->OnStartElement({{"staStart", "1000.5"}, {"state", "existing"}, {"name", "FG"}, {"desc", "a<b"}});
    auto* surf = new ProfSurf(p->GetProfSurfCollection());
    surf->setName(QStringLiteral("EG"));
    p->GetProfSurfCollection()->setAt(QStringLiteral("EG"), surf);
    auto* vert = new ProfAlign(p->GetProfAlignCollection());
    vert->setName(QStringLiteral("Design"));
    p->GetProfAlignCollection()->setAt(QStringLiteral("Design"), vert);
    p->Feature()->append(new Feature());

    EXPECT_EQ(xmlOf(*p), QStringLiteral("<Profile desc=\"a&lt;b\" name=\"FG\" staStart=\"1000.5\" state=\"existing\">"
                                        "<ProfSurf name=\"EG\"></ProfSurf><ProfAlign name=\"Design\"></ProfAlign>"
                                        "</Profile>"))
        << "features are kept but not written";
}

TEST(ProfileElement, BadStartStationOrStateStaysAbsent)
{
    // The two flags tell whether an attribute counts as set after reading. The station "7x" is
    // accepted although text follows the number, while "abc" is not; the state "PROPOSED" is
    // accepted despite its capitals.
    struct Case
    {
        const char* staStart;
        const char* state;
        bool hasSta;
        bool hasState;
    } cases[] = {{"abc", "existing", false, true}, {"12.5", "ruined", true, false}, {"", "", false, false},
                 {"7x", "PROPOSED", true, true}};
    for (const Case& c : cases) {
        // A new profile for each row keeps a value accepted earlier from hiding a rejection.
        Profile p;
        p.OnStartElement({{"staStart", c.staStart}, {"state", c.state}});
        EXPECT_EQ(p.hasValue_StaStart(), c.hasSta) << c.staStart;
        EXPECT_EQ(p.hasValue_State(), c.hasState) << c.state;
        // Ties the flag to the output: a rejected station must leave no attribute behind, not even
        // an empty one.
        EXPECT_EQ(xmlOf(p).contains(QStringLiteral("staStart")), c.hasSta);
    }
}

TEST(ProfileElement, WithoutGraphicsNoSegmentIsLentToTheCollections)
{
    Profile p;
    // Visibility is requested before the element is read, yet the segment key stays 0 and neither
    // collection counts as drawn.
    p.setVisible();
    p.OnStartElement({{"name", "FG"}});
    EXPECT_EQ(p.getSegmentKey(), 0);
    EXPECT_FALSE(p.GetProfAlignCollection()->isDrawn());
    EXPECT_FALSE(p.GetProfSurfCollection()->isDrawn());
}

} // namespace
