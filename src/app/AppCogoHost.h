#pragma once

class CQuorvexApp;
class QString;

// Gives the COGO tools the job's units, the map, the COGO history, the area
// dialog and the frame's COGO modes, and registers their bars.
void InstallCogoHost(CQuorvexApp* app);
void RemoveCogoHost();
// Whether the name is the occupied station or backsight of the current set-up.
bool IsStationSetupPointName(CQuorvexApp* app, const QString& name);
