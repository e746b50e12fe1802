/*
 * Turns a notification into one call on the callback object. The callback number first yields a
 * subscription index from a table built on first use. Only an enabled subscription gets as far as
 * the switch, where the selected row decodes the arguments into zeroed locals and passes them on.
 * The helpers before it cover argument shapes that several rows share. The decoders' answers are
 * ignored, so a callback runs even when nothing could be decoded.
 */
#include "gnss/sdk/CallbackDispatch.h"

#include <array>

#include "gnss/sdk/MPIApiCallbacks.h"
#include "gnss/sdk/MPIMessage.h"
#include "gnss/sdk/ObservableNames.h"

namespace PRV7SDK {

namespace {

using namespace MPI;
using C = MPIApiCallbacks;

// Highest callback number with a row; the table has one slot more, since 0 counts too.
constexpr int kLastNumber = 50;

// Callback number to subscription index, from the observable tables; -1
// for a number without an observable.
const std::array<int, kLastNumber + 1>& subscriptionOf()
{
    // Built once, by the first notification that gets here; the language guards this
    // initialisation against several threads. Later changes to the name tables would not show up
    // in it.
    static const std::array<int, kLastNumber + 1> table = [] {
        std::array<int, kLastNumber + 1> t{};
        t.fill(-1);
        // The two tables meet by name: an observable with index 7 whose name has callback number 3
        // would set t[3] to 7. A name without a callback number, or with one outside 0 to 50, is
        // passed over.
        for (const auto& [index, name] : ObservableNames()) {
            const auto it = CallbackNumbers().find(name);
            if (it != CallbackNumbers().end() && it->second >= 0 && it->second <= kLastNumber)
                t[std::size_t(it->second)] = index;
        }
        return t;
    }();
    return table;
}

// Serves the callbacks that take a week, seconds, a solution and three doubles; the member pointer
// says which one is called.
void position(C& c, const MPIMessage& m, void (C::*callback)(int, double, int, double, double, double))
{
    std::int32_t week = 0, solution = 0;
    double seconds = 0.0, a = 0.0, b = 0.0, d = 0.0;
    UnpackPositionSolution(m, week, seconds, solution, a, b, d);
    (c.*callback)(week, seconds, solution, a, b, d);
}

void intTriple(C& c, const MPIMessage& m, void (C::*callback)(int, int, int))
{
    std::int32_t a = 0, b = 0, d = 0;
    UnpackIntTriple(m, a, b, d);
    (c.*callback)(a, b, d);
}

void singleInt(C& c, const MPIMessage& m, void (C::*callback)(int))
{
    std::int32_t v = 0;
    UnpackSingleInt(m, v);
    (c.*callback)(v);
}

void enumValue(C& c, const MPIMessage& m, void (C::*callback)(int))
{
    // Unlike in singleInt, the decoder checks the range here, and a value it refuses arrives as 0.
    std::int32_t v = 0;
    UnpackEnumValue(m, v);
    (c.*callback)(v);
}

void intPair(C& c, const MPIMessage& m, void (C::*callback)(int, int))
{
    std::int32_t a = 0, b = 0;
    UnpackIntPair(m, a, b);
    (c.*callback)(a, b);
}

void boolPair(C& c, const MPIMessage& m, void (C::*callback)(bool, bool))
{
    bool a = false, b = false;
    UnpackBoolPair(m, a, b);
    (c.*callback)(a, b);
}

void singleBool(C& c, const MPIMessage& m, void (C::*callback)(bool))
{
    bool v = false;
    UnpackSingleBool(m, v);
    (c.*callback)(v);
}

// The record type is deduced from both the decoder and the callback, so a row that pairs two
// different records does not compile.
template <class Record>
void record(C& c, const MPIMessage& m, bool (*decode)(const MPIMessage&, Record&), void (C::*callback)(Record*))
{
    // The record lives only as long as the call; a callback that needs it later must copy it
    // rather than keep the pointer.
    Record r{};
    decode(m, r);
    (c.*callback)(&r);
}

} // namespace

void DeliverNotification(MPIApiCallbacks& c, const MPIMessage& m)
{
    const std::int32_t number = m.GetProcedure();
    // Tested before the cast below, where a negative number would become a huge index.
    if (number < 0 || number > kLastNumber)
        return;
    const int index = subscriptionOf()[std::size_t(number)];
    // The subscription is looked up by its index, not by the callback number, and before any
    // decoding, so a disabled callback costs no list reads.
    if (index < 0 || !c.IsCallbackEnabled(unsigned(index)))
        return;
    switch (number) {
    // The arguments are not looked at here, nor for number 40.
    case 2: c.PongCallback(); break;
    case 3: position(c, m, &C::PositionCallback); break;
    case 4: position(c, m, &C::VelocityCallback); break;
    case 5: intTriple(c, m, &C::SatellitesAvailableCallback); break;
    case 6: intTriple(c, m, &C::SatellitesUsedCallback); break;
    case 7: {
        // The two leading values are range-checked in turn: if the second is refused, the first is
        // kept and the other three arrive as 0.
        std::int32_t a = 0, b = 0, d = 0, e = 0;
        UnpackSatellitesTracked(m, a, b, d, e);
        c.SatellitesTrackedCallback(a, b, d, e);
        break;
    }
    case 8: {
        double a = 0.0, b = 0.0, d = 0.0;
        UnpackDoubleTriple(m, a, b, d);
        c.DopCallback(a, b, d);
        break;
    }
    case 9: position(c, m, &C::PositionQualityCallback); break;
    case 10: {
        DiagnosticsList list;
        UnpackDiagnostics(m, list);
        c.DiagnosticsCallback(list);
        break;
    }
    case 11: singleInt(c, m, &C::RadioSignalQualityCallback); break;
    case 12: {
        // A value that the decoder refuses is delivered as 0, as it is for number 27.
        std::int32_t v = 0;
        UnpackCorrectionReceived(m, v);
        c.CorrectionReceivedCallback(v);
        break;
    }
    case 13: singleInt(c, m, &C::CorrectionRateCallback); break;
    case 14: {
        // The operation is read before the outcome is checked, so a refused outcome still arrives
        // with its operation and a result of 0.
        std::int32_t operation = 0;
        Radio::RadioOperationResult result = 0;
        UnpackRadioCommandCompletion(m, operation, result);
        c.RadioCommandCompletionCallback(operation, result);
        break;
    }
    case 15: singleInt(c, m, &C::ModemRssiCallback); break;
    case 16: enumValue(c, m, &C::ModemServiceCallback); break;
    case 17: boolPair(c, m, &C::ModemConnectionCallback); break;
    case 18: boolPair(c, m, &C::ModemDataflowCallback); break;
    case 19: singleBool(c, m, &C::ModemTemperatureShutdownCallback); break;
    case 20: {
        std::int32_t battery = 0;
        bool connected = false;
        UnpackBatteryConnection(m, battery, connected);
        c.BatteryConnectionCallback(battery, connected);
        break;
    }
    // 21, the battery charge: subscribed, but its arguments are not known
    // and nothing is delivered.
    case 22: intPair(c, m, &C::InternalBatteryCallback); break;
    case 23: boolPair(c, m, &C::RadioDataflowCallback); break;
    case 24: boolPair(c, m, &C::Ext1DataflowCallback); break;
    case 25: singleBool(c, m, &C::GpsExternalAntennaCallback); break;
    case 26: {
        bool pressed = false;
        double value = 0.0;
        UnpackPowerButton(m, pressed, value);
        c.PowerButtonCallback(pressed, value);
        break;
    }
    case 27: {
        std::int32_t status = 0;
        UnpackBaseStatus(m, status);
        c.BaseStatusCallback(status);
        break;
    }
    case 28: {
        // A refused state keeps the first number but leaves the text empty and the last number 0.
        std::int32_t a = 0, state = 0, d = 0;
        std::string text;
        UnpackStorageStatus(m, a, state, text, d);
        c.StorageStatusCallback(a, state, text, d);
        break;
    }
    case 29: {
        // Here the state comes first, so a refused one leaves all three at their starting values.
        std::int32_t state = 0, d = 0;
        std::string text;
        UnpackUpgradeStatus(m, state, text, d);
        c.UpgradeStatusCallback(state, text, d);
        break;
    }
    case 30: intPair(c, m, &C::FlashMemStatusCallback); break;
    case 31: intPair(c, m, &C::UsbMemStatusCallback); break;
    case 32: record(c, m, &UnpackTrafoHelmmolo, &C::TrafoHelmmoloCallback); break;
    case 33: record(c, m, &UnpackTrafoMolobade, &C::TrafoMolobadeCallback); break;
    case 34: record(c, m, &UnpackTrafoResidualEllips, &C::TrafoResidualEllipsCallback); break;
    case 35: record(c, m, &UnpackTrafoResidualPlane, &C::TrafoResidualPlaneCallback); break;
    case 36: record(c, m, &UnpackTrafoProjectionStd, &C::TrafoProjectionStdCallback); break;
    case 37: record(c, m, &UnpackTrafoProjectionLcc, &C::TrafoProjectionLccCallback); break;
    case 38: record(c, m, &UnpackTrafoProjectionOm, &C::TrafoProjectionOmCallback); break;
    case 39: {
        bool connected = false;
        std::string a, b;
        UnpackBluetoothConnection(m, connected, a, b);
        c.BluetoothConnectionCallback(connected, a, b); // the callee's own copies
        break;
    }
    case 40: c.SettingChangedCallback(); break;
    case 41: {
        double v = 0.0;
        UnpackSingleDouble(m, v);
        c.BaselineCallback(v);
        break;
    }
    case 42: {
        bool valid = false;
        double a = 0.0, b = 0.0;
        UnpackInclinometer(m, valid, a, b);
        c.InclinometerCallback(valid, a, b);
        break;
    }
    case 43: record(c, m, &UnpackExtendedPosition, &C::ExtendedPositionCallback); break;
    case 44: {
        // The state sits between the third and the last flag, both in the message and in the call.
        bool a = false, b = false, d = false, e = false;
        std::int32_t state = 0;
        UnpackNTripStatusCallback(m, a, b, d, state, e);
        c.NTripStatusCallback(a, b, d, state, e);
        break;
    }
    case 46: singleInt(c, m, &C::VoltageChangedCallback); break;
    case 49: {
        std::int8_t a = 0, b = 0;
        bool flag = false;
        UnpackInternalTemperatures(m, a, b, flag);
        c.InternalTemperaturesCallback(a, b, flag);
        break;
    }
    case 50: enumValue(c, m, &C::ExternalRadioTypeCallback); break;
    default: break; // 47 and 48 have observables but no callback
    }
}

} // namespace PRV7SDK
