#pragma once

#include <array>
#include <atomic>
#include <boost/function.hpp>
#include <cstdint>
#include <string>

#include "gnss/sdk/Decoders.h"

namespace PRV7SDK {

namespace MPI::Radio {
// The outcome of a radio setting, 0 to 3 as the receiver reports it.
using RadioOperationResult = std::int32_t;
} // namespace MPI::Radio

class Api;

// A receiver of radio command completions that a user binds into
// MPIApiCallbacks::RadioCompletionEmitter (boost::bind of the member and
// the object).
class IAOHEmit
{
public:
    virtual ~IAOHEmit() = default;
    virtual void EmitRadioCompletion(std::int32_t operation, MPI::Radio::RadioOperationResult result) = 0;
};

// The receiver's notifications the client wants, and their callbacks; a
// subclass overrides what it uses. Callbacks run on the receiving thread,
// one at a time, and must make no blocking call of the facade. They get
// the values alone and print nothing of them. Records are the dispatcher's,
// valid during the call; texts passed by value are the callee's copies.
class MPIApiCallbacks
{
public:
    static constexpr int kSubscriptions = 49;
    static constexpr int kAll = -1;

    explicit MPIApiCallbacks(Api* api);
    virtual ~MPIApiCallbacks();
    MPIApiCallbacks(const MPIApiCallbacks&) = delete;
    MPIApiCallbacks& operator=(const MPIApiCallbacks&) = delete;

    // Sets the flag first: delivery depends on it alone, whatever the
    // receiver answers. -1 is every observable, one request after another.
    void EnableCallback(int index, bool enable);
    bool IsCallbackEnabled(unsigned index) const;

    // Empty until a user binds one; the default radio-completion callback
    // calls it.
    boost::function<void(std::int32_t, MPI::Radio::RadioOperationResult)> RadioCompletionEmitter;

    virtual void ExtendedPositionCallback(MPI::ExtendedPositionRecord*) {}
    virtual void PositionCallback(int, double, int, double, double, double) {}
    virtual void VelocityCallback(int, double, int, double, double, double) {}
    virtual void PositionQualityCallback(int, double, int, double, double, double) {}
    virtual void SatellitesAvailableCallback(int, int, int) {}
    virtual void SatellitesTrackedCallback(int, int, int, int) {}
    virtual void SatellitesUsedCallback(int, int, int) {}
    virtual void DopCallback(double, double, double) {}
    virtual void DiagnosticsCallback(MPI::DiagnosticsList) {}
    virtual void RadioSignalQualityCallback(int) {}
    virtual void CorrectionReceivedCallback(int) {}
    virtual void CorrectionRateCallback(int) {}
    virtual void BaseStatusCallback(int) {}
    virtual void BaselineCallback(double) {}
    virtual void StorageStatusCallback(int, int, const std::string&, int) {}
    virtual void UpgradeStatusCallback(int, const std::string&, int) {}
    virtual void FlashMemStatusCallback(int, int) {}
    virtual void UsbMemStatusCallback(int, int) {}
    virtual void RadioDataflowCallback(bool, bool) {}
    virtual void Ext1DataflowCallback(bool, bool) {}
    // Without an override, the bound emitter or a console line.
    virtual void RadioCommandCompletionCallback(std::int32_t operation, MPI::Radio::RadioOperationResult result);
    virtual void ModemRssiCallback(int) {}
    virtual void ModemServiceCallback(int) {}
    virtual void ModemDataflowCallback(bool, bool) {}
    virtual void ModemConnectionCallback(bool, bool) {}
    virtual void BatteryConnectionCallback(int, bool) {}
    virtual void InternalBatteryCallback(int, int) {}
    virtual void BatteryChargeCallback() {}
    virtual void PowerButtonCallback(bool, double) {}
    virtual void PongCallback() {}
    virtual void GpsExternalAntennaCallback(bool) {}
    virtual void TrafoHelmmoloCallback(MPI::TrafoHelmmoloRecord*) {}
    virtual void TrafoMolobadeCallback(MPI::TrafoMolobadeRecord*) {}
    virtual void TrafoResidualEllipsCallback(MPI::TrafoResidualEllipsRecord*) {}
    virtual void TrafoResidualPlaneCallback(MPI::TrafoResidualPlaneRecord*) {}
    virtual void TrafoProjectionStdCallback(MPI::TrafoProjectionStdRecord*) {}
    virtual void TrafoProjectionLccCallback(MPI::TrafoProjectionLccRecord*) {}
    virtual void TrafoProjectionOmCallback(MPI::TrafoProjectionOmRecord*) {}
    virtual void BluetoothConnectionCallback(bool, std::string, std::string) {}
    virtual void SettingChangedCallback() {}
    virtual void InclinometerCallback(bool, double, double) {}
    virtual void VoltageChangedCallback(int) {}
    virtual void NTripStatusCallback(bool, bool, bool, int, bool) {}
    virtual void InternalTemperaturesCallback(std::int8_t, std::int8_t, bool) {}
    virtual void ModemTemperatureShutdownCallback(bool) {}
    virtual void ExternalRadioTypeCallback(int) {}

private:
    void subscribe(int index, const std::string& name, bool enable);

    // Read by the receiving thread while a caller subscribes.
    std::array<std::atomic<bool>, kSubscriptions> m_flags{};
    Api* m_api = nullptr;
};

} // namespace PRV7SDK
