#pragma once

class CQuorvexApp;

// Fills (and empties) what the raw-file editor and the coordinate database
// browser ask of the program.
void InstallJobScreenServices(CQuorvexApp* app);
void RemoveJobScreenServices();
