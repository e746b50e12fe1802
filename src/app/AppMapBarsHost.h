#pragma once

class CQuorvexApp;

// Gives the map view, 3D grid, point selection and line selection bars the
// job's objects, the project's design objects, the map and the main window.
void InstallMapBarsHost(CQuorvexApp* app);
void RemoveMapBarsHost();
