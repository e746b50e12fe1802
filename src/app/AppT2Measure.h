#pragma once

class CQuorvexApp;

// What the driver's measurement and status thread hand to the program: the
// track and stake-bar posts, the relock request, the raw file's instrument
// height and the demo's shot entry.
void InstallT2MeasureServices(CQuorvexApp* app);
