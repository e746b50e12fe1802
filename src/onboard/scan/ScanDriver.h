#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "totalstation/T2ScanSupport.h"

class CScanParameters;
class T2;

// Runs a scan of the scanning total station: turns a scan record into the
// instrument's scanning requests and keeps the state of the scan that runs
// on the instrument. One per total-station driver (T2::GetScanDriver).
//
// Every operation runs on the user-interface thread except QueryProgress
// (status thread) and the Store* values (reader thread). The state is
// atomic; the reader writes into the record only while it is attached.
class CScanDriver : public T2ScanSupport
{
public:
    enum State { StateIdle = 0, StateScanning = 1, StateComplete = 2, StatePaused = 3 };

    static constexpr std::uint32_t ScanModelCode = 0x00010040u;
    static constexpr double NoDistance = -99999999.0;

    explicit CScanDriver(T2* instrument);
    ~CScanDriver() override;
    CScanDriver(const CScanDriver&) = delete;
    CScanDriver& operator=(const CScanDriver&) = delete;

    // Not owned; null detaches (do so before the record goes). The state
    // becomes idle.
    void SetParameters(CScanParameters* parameters);
    CScanParameters* GetParameters() const;
    int GetState() const override { return m_state.load(std::memory_order_acquire); }
    int IsOriented() const { return m_oriented; }

    // The driver when it is the scanning model and connected; otherwise a
    // message box says so and the result is null.
    T2* GetScanInstrument();

    // 1 on success, 0 after a message box.
    int StartScan();
    int AbortScan();
    int PauseScan();
    int ResumeScan();
    int GetScanDataFileName();
    // Status thread: the progress query alone, nothing shown.
    int QueryProgress(T2* instrument) override;

    // 1 only when the scan is complete; text is then the scan data file's
    // name without its folder.
    int GetStatusText(QString& text);

    // 1 when the circle is oriented for the scan (at once when it already
    // is); errorText filled on failure.
    int PrepareOrientation(QString& errorText);
    // Gives the instrument its circle back when this driver turned it. 1
    // when done or nothing to do; a failed restore stays due.
    int RestoreOrientation();

    // 1 when the instrument may scan (level, or no tilt sensor), 0 when the
    // user gave up.
    int CheckLevel();
    // An angles-only shot added as an area point; the measurement's result.
    int MeasureAreaPoint();
    // 1 with the reflectorless slope distance in metres, else 0 with
    // NoDistance.
    int MeasureDistance(double& distance);

    // ---- T2ScanSupport --------------------------------------------------
    CScanDriver* GetScanDriver() override { return this; }
    void StoreProgress(int percent) override;
    void StoreScanFileName(const QString& name) override;
    int StoreOrientationOffset(double degrees) override;
    // The prepared set-up's circle mode of the observation controller; 1,
    // its value after a reset, without one.
    int GetSetupMode() const override;

    // The request lines, byte for byte as they go to the instrument.
    static QByteArray CreateScanRequest(int createType);
    static QByteArray AddScanPointRequest(double hzRadians, double vRadians);
    static QByteArray AngleResolutionRequest(double hzRadians, double vRadians);
    static QByteArray IntRequest(int call, int value);
    static QByteArray MinMaxDistRequest(double minMetres, double maxMetres);
    static QByteArray PlainRequest(int call);

private:
    // One request with its wait in seconds; 1 when answered.
    int send(T2* instrument, const QByteArray& line, int waitSeconds);
    // The step's request; 0 after the failure text (titled title) when it
    // got no reply or a refusal.
    int sendStep(T2* instrument, const QByteArray& line, const char* stepName, const QString& title);
    void showFailure(T2* instrument, const QString& title, const char* stepName, int returnCode);

    T2* m_instrument;
    // The attached record; under m_paramLock for the reader's writes.
    CScanParameters* m_parameters = nullptr;
    mutable std::mutex m_paramLock;
    std::atomic<int> m_state{StateIdle};
    int m_oriented = 0;
};

namespace onboard {

// The instrument-mounted builds' total-station drivers get a scan driver.
void InstallScanDriver();

} // namespace onboard
