#pragma once
// What the coordinate-system dialogs need of the program; the application
// fills it at start-up. An empty member gives the fall-back noted beside it.

#include <QString>
#include <QStringList>

#include <functional>

class CTDSRaw;
class CTransform;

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

    // The job selection. Empty getters give an empty list, no key and mode 0.
    std::function<QStringList()> coordSysList;
    std::function<void(const QStringList&)> setCoordSysList;
    std::function<int()> jobVerticalMode;
    std::function<QString()> jobVerticalModel;
    std::function<void(const QString&)> setCoordSysKey;
    std::function<void(int mode, const QString& model)> setVerticalDatum;
    std::function<int()> defaultVerticalMode;
    std::function<QString()> defaultVerticalModel;
    std::function<void(const QString&)> setDefaultCoordSysName;
    std::function<void(int mode, const QString& model)> setDefaultVerticalDatum;
    // Writes the program settings file; 0 when it could not be written.
    // Empty: nothing is written, which counts as a failure.
    std::function<int()> saveSettings;
    // Sets the GNSS conversion up again for the job values, quietly; 1 when
    // usable, else 0 with the reason. Empty: 0 with no reason.
    std::function<int(QString& reason)> loadJobSystem;
    // The job's raw file and transformation; null: none.
    std::function<CTDSRaw*()> rawFile;
    std::function<CTransform*()> transform;
    // Rewrites the backup of the user systems; the number written or -1.
    // Empty: the coordinate-system layer's own backup.
    std::function<int()> backupUserSystems;
};
CoordSysDlgServices& coordSysDlgServices();
