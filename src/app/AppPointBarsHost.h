#pragma once

class CQuorvexApp;

// Gives the point tool bar and the map tool bar the stake manager, the
// instruments and the main window, and registers the two bars.
void InstallPointBarsHost(CQuorvexApp* app);
void RemovePointBarsHost();
