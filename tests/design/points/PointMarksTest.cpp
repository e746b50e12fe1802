// The job's points as marks in the map's scene: drawn as they are stored and
// again when the job is read back, so that fitting the map to its scene
// shows them; a moved point keeps one mark, a deleted one loses it.
#include <QImage>

#include "PointsTestHost.h"
#include "design/PointLabelView.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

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
        hk::OpenSegmentByKey(model.GetModelKey());
        const hk::Key parent = hk::OpenSegment(QStringLiteral("doc%1").arg(++opened));
        hk::CloseSegment();
        hk::CloseSegment();
        EXPECT_TRUE(group->CreateMapSegment(std::intptr_t(parent)));
        group->OpenDatabase(dir.file(QStringLiteral("job.dbf")));
        group->LoadFromDatabase();
        return group;
    }
    int marks() const
    {
        // uncoded points are marked in the group's no-code sub-segment
        const QString segment = hk::ShowSegment(hk::Key(group->getSegmentKey()));
        int n = int(hk::FindContents(segment, QStringLiteral("marker")).size());
        for (const hk::Found& sub : hk::FindContents(segment, QStringLiteral("segment")))
            n += int(hk::FindContents(hk::ShowSegment(sub.key), QStringLiteral("marker")).size());
        return n;
    }
    // Whether the rendered map has a dark pixel within 3 px of the point.
    bool shown(const QString& name)
    {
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
    ASSERT_TRUE(add(QStringLiteral("P2"), 611960.0, 5233980.0));
    EXPECT_EQ(marks(), 3);

    // The next day: a new scene, the same table.
    model.ResetScene();
    model.Init();
    openDrawn();
    ASSERT_EQ(group->GetNameMap().map().size(), 3);
    EXPECT_EQ(marks(), 3);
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
    EXPECT_EQ(marks(), 2);
    view.FitCameraToBox(-200, 200, -200, 200, hk::InvalidKey, 0, 1);
    view.FitToScene(nullptr);
    EXPECT_TRUE(shown(QStringLiteral("A")));

    group->DeletePoint(at(QStringLiteral("B")));
    EXPECT_EQ(marks(), 1);

    // A point without a plan position has nothing to show.
    auto* bare = new JobPoint(group);
    bare->setName(QStringLiteral("C"));
    bare->setElevation(12.0);
    ASSERT_EQ(group->AddOrUpdatePoint(bare, 0, 0), 1);
    EXPECT_EQ(marks(), 1);
}

TEST_F(PointMarks, AGroupWithoutASceneDrawsNothing)
{
    SetSceneModel(nullptr);
    auto* g = new CgPointsQV;
    EXPECT_FALSE(g->CreateMapSegment(0));
    delete g;
    open();
    ASSERT_TRUE(add(QStringLiteral("A"), 1000.0, 2000.0, 10.0));
    EXPECT_EQ(at(QStringLiteral("A"))->GetMarkerKey(), 0);
}
