#pragma once

class CQuorvexApp;

// Connects the observation controller to the open job, the map, the
// instrument bar and the main window.
void InstallTraverseHost(CQuorvexApp* app);
