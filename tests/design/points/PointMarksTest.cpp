// The job's points as marks in the map's scene: drawn as they are stored and
// again when the job is read back, so that fitting the map to its scene
// shows them; a moved point keeps one mark, a deleted one loses it.
#include <QImage>

#include "PointsTestHost.h"
#include "design/PointLabelView.h"
#include "tools/EdFcfDocBase.h"
#include "tools/base/QVBaseApp.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

// Adds a scene model, a 200 by 200 pixel view of it and a map segment for the group to the job
// fixture. Tests check the result in two ways: marks counts the marker objects in the scene, and
// shown renders the view and looks for dark pixels.
class PointMarks : public PointGroupFixture
{
protected:
    void SetUp() override
    {
        PointGroupFixture::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(200, 200));
        SetSceneModel(&model);
    }
    void TearDown() override
    {
        // The base fixture deletes the group while the scene model is still set. The model is
        // unset afterwards, so the global pointer does not outlive this fixture's member.
        PointGroupFixture::TearDown();
        SetSceneModel(nullptr);
    }
    // A group over the job's table, drawn into a fresh segment of the scene
    // as a project opening makes it.
    CgPointsQV* openDrawn()
    {
        delete group;
        group = new CgPointsQV;
        host.job = group;
        // The model's segment is opened first so that the new one becomes its child; the two
        // closes below match the two opens.
        hk::OpenSegmentByKey(model.GetModelKey());
        // The counter gives each opening its own segment, doc1 then doc2, so a second group in one
        // test does not draw into the first one's.
        const hk::Key parent = hk::OpenSegment(QStringLiteral("doc%1").arg(++opened));
        hk::CloseSegment();
        hk::CloseSegment();
        // The group needs its segment before the table is loaded, because LoadFromDatabase draws
        // the points as it goes.
        EXPECT_TRUE(group->CreateMapSegment(std::intptr_t(parent)));
        group->OpenDatabase(dir.file(QStringLiteral("job.dbf")));
        group->LoadFromDatabase();
        return group;
    }
    int marks() const
    {
        // uncoded points are marked in the group's no-code sub-segment
        const QString segment = hk::ShowSegment(hk::Key(group->getSegmentKey()));
        // Counts the markers lying directly in the group's segment and those one level below it,
        // not deeper ones. Three points of one code and two uncoded ones, for example, lie in two
        // sub-segments and add up to 5.
        int n = int(hk::FindContents(segment, QStringLiteral("marker")).size());
        for (const hk::Found& sub : hk::FindContents(segment, QStringLiteral("segment")))
            n += int(hk::FindContents(hk::ShowSegment(sub.key), QStringLiteral("marker")).size());
        return n;
    }
    // Whether the rendered map has a dark pixel within 3 px of the point.
    bool shown(const QString& name)
    {
        // The pixel is worked out with the camera as it stands, so a test has to fit the view
        // before it asks.
        const CgPointsQV::LabelView v = PointLabelView(view, QSize(200, 200));
        const JobPoint* p = at(name);
        int x = -1, y = -1;
        if (!p || !v.toPixel || !v.toPixel(p->getEasting(), p->getNorthing(), p->getElevation(), &x, &y))
            return false;
        const QImage img = view.RenderImage();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (img.rect().contains(x + dx, y + dy) && qGray(img.pixel(x + dx, y + dy)) < 128)
                    return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse: the view takes the model's
    // address, so the model comes before it, and db outlives both.
    HDB db;
    NDCModel model;
    NDCView view{&model};
    int opened = 0;
};

} // namespace

TEST_F(PointMarks, StoredPointsAreDrawnAndAReopenedJobDrawsThemAgain)
{
    openDrawn();
    ASSERT_TRUE(add(QStringLiteral("STN"), 612000.0, 5234000.0, 100.0));
    ASSERT_TRUE(add(QStringLiteral("P1"), 612040.0, 5234030.0, 101.0));
    // Stored without an elevation, which shows that a mark needs only the plan position.
    ASSERT_TRUE(add(QStringLiteral("P2"), 611960.0, 5233980.0));
    EXPECT_EQ(marks(), 3);

    // The next day: a new scene, the same table.
    model.ResetScene();
    model.Init();
    // openDrawn makes a new group after the scene was reset, so the three marks counted below can
    // only come from the table.
    openDrawn();
    ASSERT_EQ(group->GetNameMap().map().size(), 3);
    EXPECT_EQ(marks(), 3);
    // The points lie about 612000 east and 5234000 north, within 80 by 50 units of each other, so
    // the camera has to be brought to them before they can be seen.
    view.FitToScene(nullptr);
    for (const char* name : {"STN", "P1", "P2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(shown(QString::fromLatin1(name)));
    }
}

TEST_F(PointMarks, AMovedPointKeepsOneMarkAndADeletedOneLosesIt)
{
    openDrawn();
    ASSERT_TRUE(add(QStringLiteral("A"), 1000.0, 2000.0, 10.0));
    ASSERT_TRUE(add(QStringLiteral("B"), 1100.0, 2100.0, 10.0));
    ASSERT_TRUE(add(QStringLiteral("A"), 1050.0, 2050.0, 10.0)); // stored again, moved
    // Three stores but two names: the second A replaces the first one's mark instead of adding
    // another.
    EXPECT_EQ(marks(), 2);
    // Puts the camera about the origin, away from A at 1050, 2050, so that the check below depends
    // on FitToScene moving it.
    view.FitCameraToBox(-200, 200, -200, 200, hk::InvalidKey, 0, 1);
    view.FitToScene(nullptr);
    EXPECT_TRUE(shown(QStringLiteral("A")));

    group->DeletePoint(at(QStringLiteral("B")));
    EXPECT_EQ(marks(), 1);

    // A point without a plan position has nothing to show.
    auto* bare = new JobPoint(group);
    bare->setName(QStringLiteral("C"));
    bare->setElevation(12.0);
    // The store itself still succeeds and returns 1; only the mark is left out, so the count stays
    // at A's one.
    ASSERT_EQ(group->AddOrUpdatePoint(bare, 0, 0), 1);
    EXPECT_EQ(marks(), 1);
}

TEST_F(PointMarks, AGroupWithoutASceneDrawsNothing)
{
    SetSceneModel(nullptr);
    auto* g = new CgPointsQV;
    EXPECT_FALSE(g->CreateMapSegment(0));
    delete g;
    // Opened without a map segment: points are stored and found as usual, and a marker key of 0
    // says that nothing was drawn.
    open();
    ASSERT_TRUE(add(QStringLiteral("A"), 1000.0, 2000.0, 10.0));
    EXPECT_EQ(at(QStringLiteral("A"))->GetMarkerKey(), 0);
}

namespace {

// A program object with a feature-code document (the default feature and
// "TREE", each with its style segment) and a stake manager whose fading is
// set by the test.
class FeatureApp : public CQVBaseApp
{
public:
    class Stake : public CStkManagerBase
    {
    public:
        int fade = 1;
        int GetFadeStakedOut() const override { return fade; }
    };
    // Runs while the fixture is being constructed: after the PointMarks members, db among them,
    // but before SetUp initialises the model.
    FeatureApp()
    {
        auto* none = new FeatureControl;
        none->SetStyleKey(std::intptr_t(hk::OpenSegment(QStringLiteral("?style library/test/nocode"))));
        hk::SetMarkerSymbol(QStringLiteral("+"));
        hk::CloseSegment();
        doc.SetDefaultFeature(none);
        tree = doc.AddFeature(QStringLiteral("TREE"));
        tree->SetStyleKey(std::intptr_t(hk::OpenSegment(QStringLiteral("?style library/test/tree"))));
        hk::SetMarkerSymbol(QStringLiteral("o"));
        hk::SetColorByIndex(QStringLiteral("markers"), 3);
        hk::CloseSegment();
    }
    ~FeatureApp() override { delete m_pStakeManager; }
    void CreateStakeManager() override { m_pStakeManager = new Stake; }
    CEdFcfDocBase* GetFeatDoc_Base() override { return &doc; }
    // The cast holds because CreateStakeManager makes no other kind of manager.
    Stake& stake() { return *static_cast<Stake*>(GetStakeManagerBase()); }

    CEdFcfDocBase doc;
    FeatureControl* tree = nullptr;
};

class CodedMarks : public PointMarks
{
protected:
    JobPoint* coded(const QString& name, double e, double n, const QString& code, int role = 0)
    {
        auto* p = new JobPoint(group);
        p->Init(Pnt(name, e, n, 10.0), 1);
        p->setCode(code);
        // The role is set only when one is asked for, so points coded by default keep the role
        // they were made with.
        if (role)
            p->setRole(role);
        EXPECT_EQ(group->AddOrUpdatePoint(p, 0, 0), 1);
        return at(name);
    }
    // The group segment that holds the point's marker.
    hk::Key groupOf(const QString& name)
    {
        const JobPoint* p = at(name);
        // An unknown name and a point without a marker both give InvalidKey, which is why the
        // tests check that a group's key is valid before comparing with it.
        return p && p->GetMarkerKey() ? hk::ShowOwnerByKey(hk::Key(p->GetMarkerKey())) : hk::InvalidKey;
    }
    hk::Key styleOf(hk::Key segment)
    {
        hk::OpenSegmentByKey(segment);
        hk::Key style = hk::InvalidKey;
        hk::ShowStyleSegment(&style);
        hk::CloseSegment();
        return style;
    }
    FeatureApp app;
};

} // namespace

TEST_F(CodedMarks, PointsOfOneCodeShareTheirFeaturesGroupAndUncodedOnesTheNoCodeGroup)
{
    openDrawn();
    coded(QStringLiteral("A"), 1000, 2000, QStringLiteral("TREE"));
    coded(QStringLiteral("B"), 1010, 2000, QStringLiteral("TREE"));
    coded(QStringLiteral("C"), 1020, 2000, QString());
    // A blank code and one the feature document does not hold, NODEF below, are treated like an
    // empty code and make no group of their own.
    coded(QStringLiteral("D"), 1030, 2000, QStringLiteral(" "));
    coded(QStringLiteral("E"), 1040, 2000, QStringLiteral("NODEF"));
    EXPECT_EQ(marks(), 5);

    const auto& groups = group->GetGroupMap();
    const hk::Key tree = hk::Key(groups.value(QStringLiteral("TREE")));
    const hk::Key none = hk::Key(groups.value(NDCModel::NoCodeGroupName()));
    ASSERT_TRUE(hk::IsValidKey(tree));
    ASSERT_TRUE(hk::IsValidKey(none));
    EXPECT_EQ(groups.size(), 2);
    EXPECT_EQ(groupOf(QStringLiteral("A")), tree);
    EXPECT_EQ(groupOf(QStringLiteral("B")), tree);
    for (const char* name : {"C", "D", "E"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(groupOf(QString::fromLatin1(name)), none);
    }
    // both groups lie in the job group's segment, styled by their features
    EXPECT_EQ(hk::ShowOwnerByKey(tree), hk::Key(group->getSegmentKey()));
    EXPECT_EQ(styleOf(tree), hk::Key(app.tree->GetStyleKey()));
    EXPECT_EQ(styleOf(none), hk::Key(app.doc.GetDefaultFeature()->GetStyleKey()));
    // The symbols were set on the style segments alone, so finding them here shows that each group
    // takes its look from its style.
    EXPECT_EQ(hk::ShowNetAttributes(tree).markerSymbol, QStringLiteral("o"));
    EXPECT_EQ(hk::ShowNetAttributes(none).markerSymbol, QStringLiteral("+"));
    // the features know their groups and are in use (the DXF export's layers)
    EXPECT_EQ(app.tree->GetGroupKey(), std::intptr_t(tree));
    EXPECT_EQ(app.tree->GetInUse(), 1);
    EXPECT_EQ(app.doc.GetDefaultFeature()->GetGroupKey(), std::intptr_t(none));
    EXPECT_EQ(at(QStringLiteral("A"))->getFeature(), app.tree);

    // Drawn again, stored again and recoded: still one marker each.
    const std::intptr_t before = at(QStringLiteral("A"))->GetMarkerKey();
    at(QStringLiteral("A"))->DrawCoord();
    // Drawing again makes a new marker and removes the old one, so a marker key kept from before a
    // redraw must not be used.
    EXPECT_NE(at(QStringLiteral("A"))->GetMarkerKey(), before);
    EXPECT_FALSE(hk::IsValidKey(hk::Key(before)));
    coded(QStringLiteral("B"), 1015, 2005, QStringLiteral("TREE"));
    coded(QStringLiteral("C"), 1020, 2000, QStringLiteral("TREE"));
    EXPECT_EQ(marks(), 5);
    EXPECT_EQ(groupOf(QStringLiteral("C")), tree);
    // A, the moved B and the recoded C are here; D and E stay in the no-code group, which makes
    // the 5 above.
    EXPECT_EQ(int(hk::FindContents(hk::ShowSegment(tree), QStringLiteral("marker")).size()), 3);
}

TEST_F(CodedMarks, StakedPointsFadeOnEitherMapSchemeOnlyWhileFadingIsOn)
{
    struct Case
    {
        int scheme, fade;
        int colour; // of the fade group; 0: the point stays in its code group
    };
    for (const Case c : {Case{2, 1, 253}, Case{1, 1, 249}, Case{2, 0, 0}}) {
        SCOPED_TRACE(QStringLiteral("scheme %1 fade %2").arg(c.scheme).arg(c.fade).toStdString());
        model.ResetScene();
        model.Init();
        model.SetMapColourScheme(c.scheme);
        // Set before the points are stored, since the group a point goes to is chosen when it is
        // drawn.
        app.stake().fade = c.fade;
        openDrawn();
        // S carries role 3 and T none, both with the same code, so only the role can part them.
        coded(QStringLiteral("S%1").arg(c.scheme), 1000, 2000, QStringLiteral("TREE"), 3);
        coded(QStringLiteral("T%1").arg(c.scheme), 1010, 2000, QStringLiteral("TREE"));
        const hk::Key staked = groupOf(QStringLiteral("S%1").arg(c.scheme));
        const hk::Key fade = hk::Key(group->GetGroupMap().value(QString::fromLatin1(NDCModel::FadeGroupName)));
        if (!c.colour) {
            // With fading off the fade group is not even made, and S stays beside T.
            EXPECT_FALSE(group->GetGroupMap().contains(QString::fromLatin1(NDCModel::FadeGroupName)));
            EXPECT_EQ(staked, groupOf(QStringLiteral("T%1").arg(c.scheme)));
            continue;
        }
        EXPECT_EQ(staked, fade);
        EXPECT_NE(staked, groupOf(QStringLiteral("T%1").arg(c.scheme)));
        const hk::NetAttributes net = hk::ShowNetAttributes(fade);
        EXPECT_EQ(net.markerSymbol, QStringLiteral("\\./"));
        // The expected colour is looked up in the segment's own colour map, entry 253 for scheme 2
        // and 249 for scheme 1, so no fixed RGB value is needed.
        EXPECT_EQ(net.markerColour.rgb(), hk::ShowColourMapEntry(fade, c.colour));
    }
}

TEST_F(CodedMarks, AReopenedJobDrawsItsPointsByCode)
{
    openDrawn();
    coded(QStringLiteral("A"), 1000, 2000, QStringLiteral("TREE"));
    coded(QStringLiteral("C"), 1020, 2000, QString());
    model.ResetScene();
    model.Init();
    // Both features get their style segments again before openDrawn, because the load draws the
    // points and ties their groups to these styles. Only TREE's has a symbol this time, so only
    // that one is checked.
    app.tree->SetStyleKey(std::intptr_t(hk::OpenSegment(QStringLiteral("?style library/test/tree"))));
    hk::SetMarkerSymbol(QStringLiteral("o"));
    hk::CloseSegment();
    app.doc.GetDefaultFeature()->SetStyleKey(std::intptr_t(hk::OpenSegment(QStringLiteral("?style library/test/nocode"))));
    hk::CloseSegment();
    openDrawn();
    EXPECT_EQ(marks(), 2);
    const hk::Key tree = hk::Key(group->GetGroupMap().value(QStringLiteral("TREE")));
    ASSERT_TRUE(hk::IsValidKey(tree));
    EXPECT_EQ(groupOf(QStringLiteral("A")), tree);
    EXPECT_EQ(hk::ShowNetAttributes(tree).markerSymbol, QStringLiteral("o"));
    EXPECT_EQ(groupOf(QStringLiteral("C")), hk::Key(group->GetGroupMap().value(NDCModel::NoCodeGroupName())));
}
