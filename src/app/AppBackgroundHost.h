#pragma once

class CQuorvexApp;

// Gives the background layers the project document's parts, the map and
// the job's set-up.
void InstallBackgroundHost(CQuorvexApp* app);
void RemoveBackgroundHost();
