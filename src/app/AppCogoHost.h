#pragma once

class CQuorvexApp;

// Gives the COGO tools the job's units, the map, the COGO history, the area
// dialog and the frame's COGO modes, and registers their bars.
void InstallCogoHost(CQuorvexApp* app);
void RemoveCogoHost();
