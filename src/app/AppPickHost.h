#pragma once

class CQuorvexApp;

// Connects the map's pick operators to the frame, the figures, the point
// store and the background drawings.
void InstallPickHost(CQuorvexApp* app);
