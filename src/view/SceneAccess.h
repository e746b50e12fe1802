#pragma once

// Where design data draws: the program's scene model and the map view that
// shows it. The application registers its model when it makes it; until it
// does, the model of the main map view (or of the application's view) serves.

class NDCModel;
class NDCView;

void SetSceneModel(NDCModel* model);
// Null when there is no scene at all (no application, no view).
NDCModel* SceneModel();
// The map view to refresh, or null.
NDCView* SceneView();
// Redraws the map view through its update lock (NDCView::SafeUpdate).
void RefreshSceneView(int flags = 0);
