#pragma once

class CQuorvexApp;

// The road dialogs' way into the frame, the stake bar and the settings.
void InstallRoadsHost(CQuorvexApp* app);
void RemoveRoadsHost();
