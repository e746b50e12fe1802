#pragma once

class CQuorvexApp;

// Connects the store/edit point routine to the application.
void InstallEditPointsHost(CQuorvexApp* app);
void RemoveEditPointsHost();
