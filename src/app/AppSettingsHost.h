#pragma once

class CQuorvexApp;

// Gives the settings dialog the application's settings.
void InstallSettingsHost(CQuorvexApp* app);
void RemoveSettingsHost();
