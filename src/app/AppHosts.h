#pragma once

class CQuorvexApp;

// Connects the libraries that ask the program for settings and services
// (dialogs, design document, point store, unit service) to the application.
void InstallProgramHosts(CQuorvexApp* app);
void RemoveProgramHosts();
// Waits for the instrument bar's flag worker that a connect started: it
// reads the application's driver, which the exit deletes.
void JoinInstrumentFlagWorker();
