#pragma once

// Where design data draws: the program's scene model and the map view that
// shows it. The application registers its model before the first window.

class NDCModel;
class NDCView;

void SetSceneModel(NDCModel* model);
// Null while none is registered (no application).
NDCModel* SceneModel();
// The map view to refresh, or null.
NDCView* SceneView();
// Redraws the map view through its update lock (NDCView::SafeUpdate).
void RefreshSceneView(int flags = 0);
