#pragma once

class CQuorvexApp;

// Connects storing GNSS points to the open job: point store, raw file,
// transformation, next point id, current code, line coding and figures; and
// lets the manager hand automatically recorded epochs to it.
void InstallGnssStoreHost(CQuorvexApp* app);
void UninstallGnssStoreHost();
