#pragma once

class CQuorvexApp;

// Gives the administrator and keypad-colour dialogs the program's flag,
// code check, settings dialog and keypad colours.
void InstallAdminHost(CQuorvexApp* app);
void RemoveAdminHost();
