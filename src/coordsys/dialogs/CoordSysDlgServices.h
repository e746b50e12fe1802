#pragma once
// What the coordinate-system dialogs need of the program; the application
// fills it at start-up. An empty member gives the fall-back noted beside it.

#include <QString>

#include <functional>

struct CoordSysDlgServices
{
    // The job's coordinate-system key; empty: the job has none.
    std::function<QString()> jobCoordSysName;
    // The program's default key for new jobs; empty: none.
    std::function<QString()> defaultCoordSysName;
    // Opens the coordinate-system dictionaries, reporting a failure itself
    // under the title; 1 when usable. Empty: a conversion service of its own.
    std::function<int(const QString& title)> openDictionaries;
    // The datum-warning flag of the program settings (1 show); empty: 1.
    std::function<int()> datumWarning;
    // Changes it; the program writes it with its next settings save. Empty:
    // the change is kept only for this run of the dialog.
    std::function<void(int)> setDatumWarning;
};
CoordSysDlgServices& coordSysDlgServices();
