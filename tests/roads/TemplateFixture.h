#pragma once

// The road template and profile editors on the road editors' document, with
// a scene so that their drawing controls get segments to read back.

#include <memory>

#include "RoadEditorFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace roadtest {

class SceneEditorTest : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        SetSceneModel(&model);
        NDCView::SetMainView(&view);
    }
    void TearDown() override
    {
        NDCView::SetMainView(nullptr);
        SetSceneModel(nullptr);
        RoadEditorTest::TearDown();
    }

    // The geometry of a segment by type, read back from the scene.
    static std::vector<hk::GeometryInfo> Drawn(const QString& segment, const QString& types)
    {
        std::vector<hk::GeometryInfo> out;
        for (const hk::Found& f : hk::FindContents(segment, types)) {
            hk::GeometryInfo g;
            if (hk::ShowGeometry(f.key, &g))
                out.push_back(g);
        }
        return out;
    }
    static QString Under(hk::Key segment, const QString& name) { return hk::ShowSegment(segment) + "/" + name; }

    HDB db;
    NDCModel model;
    NDCView view{&model};
};

} // namespace roadtest
