#pragma once

class CQuorvexApp;

// Connects storing GNSS points to the open job: point store, raw file,
// transformation, next point id, current code, line coding and figures; and
// lets the manager hand automatically recorded epochs to it.
void InstallGnssStoreHost(CQuorvexApp* app);
void UninstallGnssStoreHost();

class Pnt;
// Joins a stored point (GNSS or quick-stored shot) to the active figure in
// the line mode; the figure it joined becomes the active one and the station
// state's. Its number, 0 when it joined none.
int JoinPointToActiveFigure(CQuorvexApp* app, const Pnt& point, int mode);

class QString;
// The code gets an automap library entry with its feature's properties, and
// the library is saved.
void AddCodeToAutomapLibrary(CQuorvexApp* app, const QString& code);
