#pragma once

class CQuorvexApp;

// Gives the road dialogs and editors the stake manager, the main window,
// the stake bar and the settings.
void InstallRoadsHost(CQuorvexApp* app);
void RemoveRoadsHost();
