/*
 * Drives a receiver through an SDK facade: requests go out as blocking calls, and the notices that
 * come back are written into one working record and published. OpenSession makes the facade,
 * ConfigureReceiver then checks the protocol, attaches a fresh callback handler and sends the
 * profile's settings, and StartPositionOutput turns the notices on. The reader feeds bytes in
 * through ProcessReceivedData under m_ApiLock, while callbacks and queries write the working
 * record under m_WorkLock. PublishWork takes that second, non-recursive lock itself, so a writer
 * has to leave its locked block before calling it.
 */
#include "gnss/drivers/sentence/porvik/G2Porvik.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/sdk/Api.h"
#include "gnss/sdk/ObservableNames.h"
#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"

namespace {

// The receiver's angles are radians; pi as the receiver's own tools take it.
constexpr double kPi = 3.1415926535898;
constexpr double kToRadians = kPi / 180.0;
constexpr double kToDegrees = 180.0 / kPi;

constexpr int kReferenceInstrument = 16;
constexpr int kUserAntenna = 100;
constexpr int kReceiverAntenna = 119;

// The subscriptions, in the order the receiver is told them.
constexpr int kObsVelocity = 1;
constexpr int kObsSatellitesUsed = 4;
constexpr int kObsDop = 5;
constexpr int kObsCorrectionReceived = 8;
constexpr int kObsRadioCommandCompletion = 18;
constexpr int kObsPowerButton = 26;
constexpr int kObsExtendedPosition = 41;

// The 32-bit count wraps after about 49.7 days. Differences taken from it are unsigned, so an
// interval across the wrap still comes out right: 5 - 4294967290 gives 11.
std::uint32_t steadyMilliseconds()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An id that is not in the table gives an empty string, which antennaNotice replaces with the word
// "receiver".
QString modelName(std::uint32_t id)
{
    for (const G2ReceiverModel& m : G2ReceiverModelTable())
        if (m.ModelId == id)
            return m.Name;
    return QString();
}

QString antennaNotice(const QString& model)
{
    const QString text = CLoadStr(93300);
    const QString form = text.isEmpty()
                             ? QStringLiteral("The %1 always uses the receiver's own PRV7 antenna model; this cannot "
                                              "be changed. While in the profile dialog, enter the antenna height in "
                                              "the Measured Height field.")
                             : text;
    return form.arg(model.isEmpty() ? QStringLiteral("receiver") : model);
}

const QString kAntennaError = QStringLiteral(
    "The antenna is not correctly configured, please confirm antenna settings prior to connecting instrument.");

} // namespace

// --- callbacks ---

PorvikCallbackHandler::PorvikCallbackHandler(PRV7SDK::Api* api) : PRV7SDK::MPIApiCallbacks(api), Clock(steadyMilliseconds)
{
}

PorvikCallbackHandler::~PorvikCallbackHandler() = default;

void PorvikCallbackHandler::Subscribe()
{
    EnableCallback(kAll, false);
    for (int index : {kObsPowerButton, kObsCorrectionReceived, kObsDop, kObsSatellitesUsed, kObsVelocity,
                      kObsRadioCommandCompletion, kObsExtendedPosition})
        EnableCallback(index, true);
}

void PorvikCallbackHandler::ExtendedPositionCallback(PRV7SDK::MPI::ExtendedPositionRecord* r)
{
    // Both pointers are read once into locals, so the null check and the later uses see the same
    // value even if another thread clears them meanwhile.
    G2Porvik* d = Driver.load();
    G2Data* w = WorkData.load();
    if (!d || !w || !r)
        return;
    const std::uint32_t last = LastCorrectionTick.load();
    const std::uint32_t previous = PreviousCorrectionTick.load();
    const std::uint32_t now = Clock ? Clock() : steadyMilliseconds();
    {
        std::lock_guard<std::mutex> g(d->WorkLock());
        G2DataPosition& pos = w->m_Position;
        G2DateTime time;
        // Seconds are cut to whole ones, and anything not above zero becomes 0, because converting
        // a negative double to unsigned is undefined: 345600.8 gives 345600.
        G2BaseHelpers::GpsTimeToDate(time, r->gpsWeek,
                                     r->secondsOfWeek > 0 ? unsigned(std::floor(r->secondsOfWeek)) : 0u);
        pos.SetTime(time, 2);
        pos.m_Geod.m_Lat = r->latitude * kToDegrees;
        pos.m_Geod.m_Lon = r->longitude * kToDegrees;
        // The four values: height, then the deviations of latitude,
        // longitude and height (metres).
        pos.m_Geod.m_Height = r->values[0];
        pos.m_Geod.m_SdLat = r->values[1];
        pos.m_Geod.m_SdLon = r->values[2];
        pos.m_Geod.m_SdHeight = r->values[3];
        switch (r->solution) {
        case 1: pos.m_SolutionType = G2SolAutonomous; break;
        case 2: pos.m_SolutionType = G2SolDifferential; break;
        case 3: pos.m_SolutionType = G2SolRtkFixed; break;
        default: pos.m_SolutionType = G2SolNone; break;
        }
        // The receiver has no tilt sensor: its epochs are not held to a tilt
        // limit, which a position's defaults would fail every one of.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        // Either the time since the last correction or the corrections' own
        // spacing, whichever is longer: a late correction shows at once.
        w->m_Correction.m_Age = last != 0 && previous != 0
                                    ? std::max(double(now - last), double(last - previous)) * 0.001
                                    : -1.0;
    }
    // Called after the locked block has ended, since PublishWork locks the same mutex and would
    // deadlock. The position callback passes 1; the other notices and the queries pass 0.
    d->PublishWork(1);
}

void PorvikCallbackHandler::VelocityCallback(int, double, int, double north, double east, double)
{
    G2Porvik* d = Driver.load();
    G2Data* w = WorkData.load();
    if (!d || !w)
        return;
    {
        std::lock_guard<std::mutex> g(d->WorkLock());
        w->m_Position.m_Speed = std::sqrt(north * north + east * east);
        w->m_Position.m_Course = angles::course(north, east);
    }
    d->PublishWork(0);
}

void PorvikCallbackHandler::SatellitesUsedCallback(int gps, int glonass, int other)
{
    G2Porvik* d = Driver.load();
    G2Data* w = WorkData.load();
    if (!d || !w)
        return;
    {
        std::lock_guard<std::mutex> g(d->WorkLock());
        w->m_Satellites.m_SatsUsed = gps + glonass + other;
    }
    d->PublishWork(0);
}

void PorvikCallbackHandler::DopCallback(double hdop, double vdop, double)
{
    G2Porvik* d = Driver.load();
    G2Data* w = WorkData.load();
    if (!d || !w)
        return;
    {
        std::lock_guard<std::mutex> g(d->WorkLock());
        w->m_Satellites.m_Hdop = hdop;
        w->m_Satellites.m_Vdop = vdop;
        // The combined value follows from the two parts by Pythagoras, so 0.6 and 0.8 give 1.0;
        // the third value handed over is not used.
        w->m_Satellites.m_Pdop = std::sqrt(hdop * hdop + vdop * vdop);
    }
    d->PublishWork(0);
}

// Keeps the arrival times of the last two corrections, from which the position callback takes the
// age. With corrections at 9000 and 10000 ms, a position at 10400 gives max(400, 1000) = 1.0 s,
// and one at 13500 gives 3.5 s.
void PorvikCallbackHandler::CorrectionReceivedCallback(int flag)
{
    if (!Driver.load() || !WorkData.load() || flag != 0)
        return;
    const std::uint32_t now = Clock ? Clock() : steadyMilliseconds();
    const std::uint32_t last = LastCorrectionTick.load();
    // The first correction fills both ticks, so the spacing starts at 0. A tick of 0 means that
    // none has come yet, and the age is then -1.
    PreviousCorrectionTick = last != 0 ? last : now;
    LastCorrectionTick = now;
}

void PorvikCallbackHandler::RadioCommandCompletionCallback(std::int32_t operation,
                                                           PRV7SDK::MPI::Radio::RadioOperationResult result)
{
    if (!Driver.load() || !WorkData.load())
        return;
    // Storing the outcome and comparing the awaited id under one lock closes the gap with
    // AwaitRadioCommand: a completion either is in the list when the caller searches it, or finds
    // the caller's id and sets the event.
    std::lock_guard<std::mutex> g(m_RadioLock);
    m_Completed.emplace_back(operation, result);
    if (operation != AwaitedRadioCommand.load())
        return;
    RadioCommandSucceeded = result == 1 ? 1 : 0;
    RadioCommandEvent.Set();
}

void PorvikCallbackHandler::BeginRadioCommand()
{
    std::lock_guard<std::mutex> g(m_RadioLock);
    m_Completed.clear();
    // Nothing is awaited until the new id is known; resetting the event as well keeps a signal
    // left over from an earlier command from ending the next wait.
    AwaitedRadioCommand = -1;
    RadioCommandSucceeded = 0;
    RadioCommandEvent.Reset();
}

bool PorvikCallbackHandler::AwaitRadioCommand(int operation, int ms)
{
    {
        // The id is announced and the list searched in one locked step. The lock is released
        // before the wait, because the completion callback needs it to set the event.
        std::lock_guard<std::mutex> g(m_RadioLock);
        AwaitedRadioCommand = operation;
        for (const auto& [op, outcome] : m_Completed)
            if (op == operation)
                return outcome == 1;
    }
    return RadioCommandEvent.Wait(DWORD(ms)) == WAIT_OBJECT_0 && RadioCommandSucceeded.load() == 1;
}

void PorvikCallbackHandler::PowerButtonCallback(bool state, double)
{
    G2Porvik* d = Driver.load();
    if (!d || !WorkData.load() || !state)
        return;
    if (driverServices().postBarMessage)
        driverServices().postBarMessage(modelName(d->m_ModelId),
                                        QStringLiteral("The instrument has been manually powered off."));
}

// --- the driver ---

G2Porvik::G2Porvik(CGPSConfig* config) : G2Base(config) {}

G2Porvik::~G2Porvik()
{
    // The reader goes first, so that no bytes reach the facade; then the
    // facade lets go of the handler before either is deleted.
    Shutdown();
    if (m_Api)
        m_Api->SetCallbacks(nullptr);
    m_Api.reset();
    m_Callbacks.reset();
}

int G2Porvik::instrumentType() const
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

QString G2Porvik::ToCString(const std::string& text)
{
    const std::size_t n = std::min(text.size(), std::strlen(text.c_str()));
    return QString::fromLatin1(text.data(), qsizetype(n));
}

QString G2Porvik::BatteryText(bool valid, int millivolts, int remaining, int full)
{
    // The share is capped at 100, and a full capacity of 0 takes the voltage path to avoid the
    // division. 2300 of 4600 gives "50%"; without valid values, 7400 mV gives "7.4V".
    if (valid && full != 0)
        return QString::asprintf("%.0f%%", std::min(100.0 * double(remaining) / double(full), 100.0));
    return QString::asprintf("%.1fV", double(millivolts) * 0.001);
}

void G2Porvik::PublishWork(int mode)
{
    std::lock_guard<std::mutex> g(m_WorkLock);
    PublishPosition(mode, G2NoticeIfNew);
}

int G2Porvik::OpenSession()
{
    // The new facade is built before the lock is taken, so the reader is held up only for the
    // swap.
    auto api = std::make_unique<PRV7SDK::Api>(&Port());
    api->SetCallTimeoutForTests(m_SdkCallTimeoutMs);
    std::unique_ptr<PRV7SDK::Api> previous;
    {
        // The reader hands bytes to the facade under this lock: once the
        // new one is in, nothing reaches the old one.
        std::lock_guard<std::mutex> g(m_ApiLock);
        if (m_Api)
            m_Api->SetCallbacks(nullptr);
        previous = std::move(m_Api);
        m_Api = std::move(api);
    }
    previous.reset();
    // The handler goes after the facade that used it. ConfigureReceiver makes the next one, so
    // until then no notice reaches the working record.
    m_Callbacks.reset();
    Port().SetFrameMode(Framing::Raw, 0);
    Port().InactivityCheck = 0;
    return m_Api->Ping() == PRV7SDK::REMOTE_SUCCESS ? 1 : 0;
}

int G2Porvik::ProcessReceivedData(const char* bytes, int length, int*)
{
    if (!bytes || length <= 0)
        return 0;
    // The lock is held for the whole of ReceiveBytes, so OpenSession cannot swap the facade
    // halfway through. Code reached from that call, a callback for instance, must therefore not
    // take m_ApiLock.
    std::lock_guard<std::mutex> g(m_ApiLock);
    if (m_Api)
        m_Api->ReceiveBytes(std::string(bytes, std::size_t(length)));
    return 0;
}

int G2Porvik::PowerOff(int stopOutput, int)
{
    // Only a value of 1 leads to a call, the one that turns the notices off; other values report
    // success without talking to the receiver.
    if (stopOutput == 1)
        return StopOutput() == 1 ? 1 : 0;
    return 1;
}

int G2Porvik::StartPositionOutput()
{
    return m_Api && m_Api->NotifyEnable(1) == PRV7SDK::REMOTE_SUCCESS ? 1 : 0;
}

int G2Porvik::StopOutput()
{
    return m_Api && m_Api->NotifyEnable(0) == PRV7SDK::REMOTE_SUCCESS ? 1 : 0;
}

// A failed first reading of the DOP or satellite counts only leaves those values as they were,
// while a refused position rate, radio query, mask, constellation or an antenna that cannot be
// switched makes the result 0.
int G2Porvik::ConfigureReceiver()
{
    Port().InactivityCheck = 0;
    if (!m_Api)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    StopOutput();

    std::string server;
    bool compatible = false;
    if (api.ProtocolVersionCheck(PRV7SDK::SdkVersion, &server, &compatible) != PRV7SDK::REMOTE_SUCCESS)
        return 0;
    if (!compatible) {
        WaitError(QStringLiteral("Protocol versions do not match (Client=%1, Server=%2).")
                      .arg(QLatin1String(PRV7SDK::SdkVersion), ToCString(server)));
        return 0;
    }

    // The facade has to drop its pointer first, because the assignment below destroys the old
    // handler.
    if (m_Api->GetCallbacks())
        m_Api->SetCallbacks(nullptr);
    m_Callbacks = std::make_unique<PorvikCallbackHandler>(&api);
    // The handler's pointers are still null while it subscribes. It is registered with the facade
    // only once Driver and WorkData are filled, so the first notice it gets can be stored.
    m_Callbacks->Subscribe();
    m_Callbacks->Driver = this;
    m_Callbacks->WorkData = &m_Working;
    api.SetCallbacks(m_Callbacks.get());
    int result = api.PositionRateSet(1000) == PRV7SDK::REMOTE_SUCCESS ? 1 : 0;

    // DOP and satellite counts otherwise arrive only as notices; asking once gives the record
    // values before the first notice comes.
    double hdop = 0, vdop = 0, third = 0;
    if (api.GNSSDOP(&hdop, &vdop, &third) == PRV7SDK::REMOTE_SUCCESS) {
        {
            std::lock_guard<std::mutex> g(m_WorkLock);
            G2DataSatelliteList& s = m_Working.m_Satellites;
            s.m_Hdop = hdop;
            s.m_Vdop = vdop;
            s.m_Pdop = std::sqrt(hdop * hdop + vdop * vdop);
        }
        PublishWork(0);
    }
    int a = 0, b = 0, c = 0;
    if (api.SatellitesUsedCount(&a, &b, &c) == PRV7SDK::REMOTE_SUCCESS) {
        {
            std::lock_guard<std::mutex> g(m_WorkLock);
            m_Working.m_Satellites.m_SatsUsed = a + b + c;
        }
        PublishWork(0);
    }

    if (result == 1) {
        int kind = 0;
        if (api.RadioType(&kind) != PRV7SDK::REMOTE_SUCCESS) {
            result = 0;
        } else {
            // Decides later which settings readRadioSettings and applyRadioSettings handle.
            m_RadioKind = kind;
            if (Config())
                Config()->CurrentModel.RadioModels = kind == 1 ? 8u : kind == 2 ? 128u : 1u;
        }
        // A refused mask or constellation is a failed set-up, not an antenna
        // to switch.
        if (SetElevationMask() != 1 || SetConstellations(m_PermittedSystems) != 1)
            result = 0;
        else if (SetAntenna() == 0 && switchAntennaModel(api) == 0)
            result = 0;
    }
    if (instrumentType() == kReferenceInstrument && Config())
        Config()->CurrentModel.LinkTypes = 6;
    Port().InactivitySeconds = 5;
    Port().InactivityCheck = 1;
    return result;
}

// Second try after SetAntenna has failed: picks the antenna id by what the receiver reports,
// writes it into the profile and calls SetAntenna again. The profile keeps the new id even when
// that call fails too.
int G2Porvik::switchAntennaModel(PRV7SDK::Api& api)
{
    WaitText(QStringLiteral("Switching antenna models"));
    WaitNotice(antennaNotice(modelName(m_ModelId)));
    bool external = false;
    structProfileG2* p = GetProfile();
    if (api.GPSExternalAntenna(&external) != PRV7SDK::REMOTE_SUCCESS || !p) {
        WaitError(kAntennaError);
        return 0;
    }
    p->Antenna.Model = external ? kUserAntenna : kReceiverAntenna;
    p->Antenna.ModelOffset = 0;
    if (SetAntenna() != 1) {
        WaitError(kAntennaError);
        return 0;
    }
    return 1;
}

// Two cases can succeed: the receiver's own antenna with no external one attached, or an external
// antenna sent as the null type. The receiver's own model with an external antenna, or another
// model without one, returns 0, and ConfigureReceiver then switches the model.
int G2Porvik::SetAntenna(QString*)
{
    if (!m_Api)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    bool external = false;
    if (api.GPSExternalAntenna(&external) != PRV7SDK::REMOTE_SUCCESS)
        return 0;
    CGPSConfig* config = Config();
    structProfileG2* p = GetProfile();
    const std::optional<G2Antenna> antenna =
        config ? config->GetAntennaList().GetCurrentAntenna(config->GetWorkingAntenna()) : std::nullopt;
    if (antenna && antenna->UserDefined == 0 && antenna->Id == kReceiverAntenna && p) {
        if (external)
            return 0;
        if (api.AntennaTypeSet("PRV7") != PRV7SDK::REMOTE_SUCCESS)
            return 0;
        // Marks 0 and 1 are accepted and sent as 0 and 2. With another mark control falls through,
        // and as external is false here the result is 0.
        const int mark = p->Antenna.ModelOffset;
        if (mark == 0 || mark == 1) {
            const double h = config->GetAntennaHeight(0);
            if (api.AntennaHeightSet(h, mark == 0 ? 0 : 2) != PRV7SDK::REMOTE_SUCCESS)
                return 0;
            std::string name;
            double offset = 0;
            if (api.AntennaTypeGet(&name, &offset) != PRV7SDK::REMOTE_SUCCESS)
                return 0;
            // The offset is read back once the type is set, and goes into the antenna list times
            // 1000 for both values: 0.085 becomes 85.
            config->GetAntennaList().SetReceiverOffsets(antenna->Id, offset * 1000.0, offset * 1000.0);
            return 1;
        }
    }
    if (external) {
        const double h = config ? config->GetAntennaHeight(1) : 0.0;
        const bool type = api.AntennaTypeSet("ADVNULLANTENNA") == PRV7SDK::REMOTE_SUCCESS;
        const bool height = type && api.AntennaHeightSet(h, 0) == PRV7SDK::REMOTE_SUCCESS;
        return type && height ? 1 : 0;
    }
    return 0;
}

int G2Porvik::SetElevationMask()
{
    structProfileG2* p = GetProfile();
    if (!m_Api || !p)
        return 0;
    // An index outside 0 to 2 falls back to the first tolerance. The mask is in degrees and goes
    // out in radians, so 10 is sent as about 0.1745; m_ElevationMask changes only once the
    // receiver has taken it.
    const int i = p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3 ? p->Selected_Tolerance : 0;
    const int mask = p->Tolerance[i].SVElevation;
    if (m_Api->ElevationMaskSet(mask * kToRadians) != PRV7SDK::REMOTE_SUCCESS)
        return 0;
    m_ElevationMask = mask;
    return 1;
}

int G2Porvik::SetConstellations(int mask)
{
    // Of the mask only the GLONASS bit reaches the receiver; the whole mask is remembered after
    // the call succeeds.
    if (!m_Api || m_Api->GlonassEnabledSet((mask & G2SysGlonass) ? 1 : 0) != PRV7SDK::REMOTE_SUCCESS)
        return 0;
    m_Constellations = mask;
    return 1;
}

// All or nothing: the first failed call stops the remaining ones and clears the record, so new and
// old values are never mixed.
int G2Porvik::RequestReceiverInfo()
{
    if (!m_Api) {
        m_Hardware.Reset();
        return 0;
    }
    PRV7SDK::Api& api = *m_Api;
    struct Text
    {
        bool hardware;
        int component;
    };
    // The place in this table is the index into m_Info, so the one software version lands in
    // m_Info[2].
    static const Text texts[] = {{true, 0}, {true, 1}, {false, 0}, {true, 4}, {true, 3}};
    bool ok = true;
    for (int i = 0; ok && i < 5; ++i) {
        std::string text;
        const Text& t = texts[i];
        ok = (t.hardware ? api.HardwareVersion(t.component, &text) : api.SoftwareVersion(t.component, &text)) ==
             PRV7SDK::REMOTE_SUCCESS;
        if (ok)
            m_Hardware.m_Info[i] = ToCString(text);
    }
    bool present[2] = {false, false};
    if (ok)
        ok = api.BatteryPresence(&present[0], &present[1]) == PRV7SDK::REMOTE_SUCCESS;
    for (int i = 0; ok && i < 2; ++i) {
        // An absent battery is not an error. The SDK call counts batteries from 1 and the array
        // from 0, so m_Battery[0] describes battery 1.
        if (!present[i]) {
            m_Hardware.m_Battery[i] = QStringLiteral("Not available");
            continue;
        }
        PRV7SDK::MPI::BatteryDetailsRecord details;
        ok = api.BatteryDetails(i + 1, &details) == PRV7SDK::REMOTE_SUCCESS;
        // The record's first three flags tell whether its values hold; then
        // the voltage (mV), the remaining and the full capacity.
        if (ok)
            m_Hardware.m_Battery[i] = BatteryText(details.flags[0] && details.flags[1] && details.flags[2],
                                                  details.e10, details.e11, details.e14);
    }
    if (!ok) {
        m_Hardware.Reset();
        return 0;
    }
    return 1;
}

int G2Porvik::RequestReferenceInfo()
{
    if (!m_Api)
        return 0;
    PRV7SDK::Api& api = *m_Api;
    // The internet link stays paused until the single exit at the end releases it, so a return
    // added in between would leave it paused.
    Internet().SetPaused(1);
    double lat = 0, lon = 0, height = 0;
    int id = 0;
    std::string format;
    // All three readings are tried even if one fails, but they are stored only together; otherwise
    // the correction record is reset.
    const bool position = api.GNSSReferenceCoordinateLLH(&lat, &lon, &height) == PRV7SDK::REMOTE_SUCCESS;
    const bool station = api.GNSSReferenceID(&id) == PRV7SDK::REMOTE_SUCCESS;
    const bool formatRead = api.RoverReferenceFormatGet(&format) == PRV7SDK::REMOTE_SUCCESS;
    const bool ok = position && station && formatRead;
    if (ok && format == "AUTO")
        api.DetectedReferenceFormat(&format);
    {
        std::lock_guard<std::mutex> g(m_WorkLock);
        G2DataCorrection& c = m_Working.m_Correction;
        if (!ok) {
            c.Reset();
        } else {
            c.m_Format = ToCString(format);
            c.m_StationId = QString::asprintf("%d", id);
            c.m_RefPos.m_Lat = lat * kToDegrees;
            c.m_RefPos.m_Lon = lon * kToDegrees;
            c.m_RefPos.m_Height = height;
        }
    }
    PublishWork(0);
    Internet().SetPaused(0);
    return ok ? 1 : 0;
}

int G2Porvik::RequestSatelliteInfo()
{
    std::vector<PRV7SDK::MPI::SatelliteViewRecord> view;
    const bool ok = m_Api && m_Api->SatelliteView(&view) == PRV7SDK::REMOTE_SUCCESS;
    {
        std::lock_guard<std::mutex> g(m_WorkLock);
        G2DataSatelliteList& list = m_Working.m_Satellites;
        // Emptied even when the request has failed, so a failure publishes no satellites instead
        // of stale ones.
        list.RemoveSystem(G2SysAll);
        for (const PRV7SDK::MPI::SatelliteViewRecord& r : ok ? view : decltype(view){}) {
            G2DataSatellite s;
            s.m_Prn = r.satellite;
            s.m_Elevation = r.elevation;
            s.m_Azimuth = r.azimuth;
            s.m_Signal[0] = double(r.snrRov);
            s.m_Used = r.trackedRov != 0 ? 1 : 0;
            s.m_System = r.satelliteSystem == 0   ? G2SysGps
                         : r.satelliteSystem == 1 ? G2SysGlonass
                         : r.satelliteSystem == 2 ? G2SysGalileo
                                                  : G2SysNone;
            // The first record of a PRN within a system wins; the same number in another system is
            // a satellite of its own.
            bool known = false;
            for (int i = 0; i < list.GetCount(G2SysAll) && !known; ++i) {
                const G2DataSatellite* e = list.GetAt(i);
                known = e && e->m_Prn == s.m_Prn && e->m_System == s.m_System;
            }
            if (!known)
                list.AddOrUpdate(s, 0);
        }
    }
    PublishWork(0);
    return ok ? 1 : 0;
}

void G2RegisterPorvikDriver()
{
    // Drivers made here start without a configuration, so code that uses Config() has to allow for
    // null.
    G2RegisterDriverClass(QStringLiteral("G2Porvik"), [] { return new G2Porvik(); });
}
