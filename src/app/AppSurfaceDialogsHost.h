#pragma once

class CQuorvexApp;

// Gives the surface dialogs the surface settings, the project document's
// parts, the map and the main window's surface bar.
void InstallSurfaceDialogsHost(CQuorvexApp* app);
void RemoveSurfaceDialogsHost();
