#pragma once

class CQuorvexApp;

// Gives the station-and-offset and offset-intersection bars the job's
// objects, the map and the main window's modes.
void InstallOffsetBarsHost(CQuorvexApp* app);
void RemoveOffsetBarsHost();
