#pragma once

class CQuorvexApp;

// Gives the stake bar, its rows, results and dialogs the program.
void InstallStakeBarApp(CQuorvexApp* app);
void RemoveStakeBarApp();
