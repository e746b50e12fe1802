#pragma once

class CQuorvexApp;

// Gives the template bars the job, the map, the next point id and the
// frame's template modes, and registers the bars.
void InstallTemplateHost(CQuorvexApp* app);
void RemoveTemplateHost();
