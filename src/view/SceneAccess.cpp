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
    if (g_model)
        return g_model;
    // pending: the application does not register its scene model with
    // SetSceneModel yet; its view's model is the same object once the view
    // exists, and before that design data has no scene to draw into.
    NDCView* v = SceneView();
    return v ? v->GetNdcModel() : nullptr;
}

void RefreshSceneView(int flags)
{
    if (NDCView* v = SceneView())
        v->SafeUpdate(flags);
}
