#pragma once

class CQuorvexApp;

// Gives the road editors the stake manager's setting and the main window's
// point pick, line selection and map bar.
void InstallRoadsHost(CQuorvexApp* app);
void RemoveRoadsHost();
