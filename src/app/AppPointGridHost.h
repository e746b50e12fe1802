#pragma once

class CQuorvexApp;

// Connects the job's point grid and point chooser to the point store, the raw
// file, the store/edit point routine and the grid chooser.
void InstallPointGridHost(CQuorvexApp* app);
void RemovePointGridHost();
