#pragma once

class CQuorvexApp;

// Gives the traverse-intersection and resection bars the job's objects, the
// map and the main window's modes.
void InstallSetupBarsHost(CQuorvexApp* app);
void RemoveSetupBarsHost();
