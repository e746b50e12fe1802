#include "view/SceneAccess.h"

#include "view/NDCModel.h"
#include "view/NDCView.h"

#include "tools/base/QVBaseApp.h"

namespace {
NDCModel* g_model = nullptr;
} // namespace

void SetSceneModel(NDCModel* model)
{
    g_model = model;
}

NDCView* SceneView()
{
    if (NDCView* v = NDCView::GetMainView())
        return v;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetHoopsView() : nullptr;
}

NDCModel* SceneModel()
{
    return g_model;
}

void RefreshSceneView(int flags)
{
    if (NDCView* v = SceneView())
        v->SafeUpdate(flags);
}
