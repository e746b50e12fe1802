#pragma once

#include <QString>

#include <functional>
#include <memory>

class CScanDriver;
class T2;

// What the driver needs of the scan driver of the instrument-mounted builds.
// Those builds install a factory (T2::SetScanDriverFactory); the driver's
// threads reach the scan only through this face, so this library never links
// the scanning code and the hand-held program has no scan driver at all.
class T2ScanSupport
{
public:
    virtual ~T2ScanSupport() = default;

    // The scan driver behind this face.
    virtual CScanDriver* GetScanDriver() = 0;
    // 0 idle, 1 scanning, 2 complete, 3 paused; any thread.
    virtual int GetState() const = 0;
    // The progress query of a running scan (status thread); 1 when answered.
    virtual int QueryProgress(T2* instrument) = 0;
    // Values of the instrument's replies (reader thread); dropped when no
    // scan record is attached.
    virtual void StoreProgress(int percent) = 0;
    virtual void StoreScanFileName(const QString& name) = 0;
    // The correction of the circle turned for the scan, decimal degrees;
    // 0 when no scan record is attached.
    virtual int StoreOrientationOffset(double degrees) = 0;
    // How the observation controller's set-up left the horizontal circle: 0
    // in azimuths, 1 reading 0 at the backsight, 2 untouched (UI thread).
    virtual int GetSetupMode() const = 0;
};

// Makes the scan driver of a total-station driver.
using T2ScanDriverFactory = std::function<std::unique_ptr<T2ScanSupport>(T2& owner)>;
