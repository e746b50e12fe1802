#pragma once

// Where design data draws: the program's scene model and the map view that
// shows it. The application registers its model before the first window.

#include "platform/graphics/Kit.h"

class NDCModel;
class NDCView;

void SetSceneModel(NDCModel* model);
// Null while none is registered (no application).
NDCModel* SceneModel();
// The map view to refresh, or null.
NDCView* SceneView();
// Redraws the map view through its update lock (NDCView::SafeUpdate).
void RefreshSceneView(int flags = 0);

// The geometry the map's picking took last (a marker, or the first selected
// item of a design object); 0 when none. The picking writes it, the design
// objects read what was picked from it.
hk::Key PickedGeometryKey();
void SetPickedGeometryKey(hk::Key key);
