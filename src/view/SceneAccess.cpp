/*
 * Keeps the model and the picked key in two file-wide variables, while the view is looked up on
 * each call: the main view first, then the application's. With neither, a refresh does nothing.
 */
#include "view/SceneAccess.h"

#include "view/NDCModel.h"
#include "view/NDCView.h"

#include "tools/base/QVBaseApp.h"

namespace {
NDCModel* g_model = nullptr;
hk::Key g_picked = 0;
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

hk::Key PickedGeometryKey()
{
    return g_picked;
}

void SetPickedGeometryKey(hk::Key key)
{
    g_picked = key;
}
