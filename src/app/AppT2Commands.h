#pragma once

class CQuorvexApp;

// What the driver's instrument commands ask of the program: the raw file,
// the target list, the instrument bar, the map and the settings.
void InstallT2CommandServices(CQuorvexApp* app);
