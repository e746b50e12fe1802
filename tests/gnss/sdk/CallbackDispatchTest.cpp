// Notifications from the scripted receiver to the handler's callbacks: every
// row of the dispatcher's table with its values, a wrong count, values out
// of range, what is not subscribed or not known, and the handler changed
// while notifications stream.
#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "SdkPeer.h"
#include "SdkServer.h"
#include "gnss/sdk/MPIApiCallbacks.h"
#include "gnss/sdk/MPIMessage.h"
#include "gnss/sdk/ObservableNames.h"

using namespace PRV7SDK;
using sdktest::Joined;
using sdktest::Notification;
using sdktest::Reply;
using sdktest::SocketRig;
using sdktest::Step;

namespace {

// Every callback as one line, "Name:values". The handler leaves the facade
// when it goes, as the receiver driver's does.
class Recorder : public MPIApiCallbacks
{
public:
    explicit Recorder(Api* api) : MPIApiCallbacks(api), m_api(api) {}
    // The facade is cleared only while it still points at this recorder, so a handler installed
    // later stays in place. The tests declare the recorder after the rig or Api, so it is
    // destroyed first and m_api is still valid here.
    ~Recorder() override
    {
        if (m_api && m_api->GetCallbacks() == this)
            m_api->SetCallbacks(nullptr);
    }

    std::vector<std::string> Lines()
    {
        // A copy is returned under the lock, so a test can compare the lines while callbacks on
        // another thread may still append.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    // False when they did not come within the server's event wait.
    bool WaitForLines(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is checked before sleeping, so lines added before this call count and a
        // spurious wakeup does no harm. On a timeout the result is the predicate's last value.
        return m_signal.wait_for(lock, std::chrono::milliseconds(sdktest::SdkServer::kEventWaitMs),
                                 [&] { return m_lines.size() >= count; });
    }

    void ExtendedPositionCallback(MPI::ExtendedPositionRecord* r) override
    {
        // The nine values follow the order of the row's pattern "ididddddd": three leading fields,
        // two coordinates, then values[0] to values[3]. The record is turned into text before the
        // callback returns, so the pointer is not kept.
        add("ExtendedPosition", Joined(r->gpsWeek, r->secondsOfWeek, r->solution, r->latitude, r->longitude,
                                       r->values[0], r->values[1], r->values[2], r->values[3]));
    }
    void PositionCallback(int a, double b, int c, double d, double e, double f) override
    {
        add("Position", Joined(a, b, c, d, e, f));
    }
    void VelocityCallback(int a, double b, int c, double d, double e, double f) override
    {
        add("Velocity", Joined(a, b, c, d, e, f));
    }
    void PositionQualityCallback(int a, double b, int c, double d, double e, double f) override
    {
        add("PositionQuality", Joined(a, b, c, d, e, f));
    }
    void SatellitesAvailableCallback(int a, int b, int c) override { add("SatellitesAvailable", Joined(a, b, c)); }
    void SatellitesTrackedCallback(int a, int b, int c, int d) override
    {
        add("SatellitesTracked", Joined(a, b, c, d));
    }
    void SatellitesUsedCallback(int a, int b, int c) override { add("SatellitesUsed", Joined(a, b, c)); }
    void DopCallback(double a, double b, double c) override { add("Dop", Joined(a, b, c)); }
    // Only the size is logged. The row sends three integers and still expects "0", so the list is
    // expected to arrive empty whatever the arguments are.
    void DiagnosticsCallback(MPI::DiagnosticsList l) override { add("Diagnostics", Joined(l.size())); }
    void RadioSignalQualityCallback(int a) override { add("RadioSignalQuality", Joined(a)); }
    void CorrectionReceivedCallback(int a) override { add("CorrectionReceived", Joined(a)); }
    void CorrectionRateCallback(int a) override { add("CorrectionRate", Joined(a)); }
    void BaseStatusCallback(int a) override { add("BaseStatus", Joined(a)); }
    void BaselineCallback(double a) override { add("Baseline", Joined(a)); }
    void StorageStatusCallback(int a, int b, const std::string& c, int d) override
    {
        add("StorageStatus", Joined(a, b, c, d));
    }
    void UpgradeStatusCallback(int a, const std::string& b, int c) override { add("UpgradeStatus", Joined(a, b, c)); }
    void FlashMemStatusCallback(int a, int b) override { add("FlashMemStatus", Joined(a, b)); }
    void UsbMemStatusCallback(int a, int b) override { add("UsbMemStatus", Joined(a, b)); }
    void RadioDataflowCallback(bool a, bool b) override { add("RadioDataflow", Joined(a, b)); }
    void Ext1DataflowCallback(bool a, bool b) override { add("Ext1Dataflow", Joined(a, b)); }
    void RadioCommandCompletionCallback(std::int32_t a, MPI::Radio::RadioOperationResult b) override
    {
        add("RadioCommandCompletion", Joined(a, b));
    }
    void ModemRssiCallback(int a) override { add("ModemRssi", Joined(a)); }
    void ModemServiceCallback(int a) override { add("ModemService", Joined(a)); }
    void ModemDataflowCallback(bool a, bool b) override { add("ModemDataflow", Joined(a, b)); }
    void ModemConnectionCallback(bool a, bool b) override { add("ModemConnection", Joined(a, b)); }
    void BatteryConnectionCallback(int a, bool b) override { add("BatteryConnection", Joined(a, b)); }
    void InternalBatteryCallback(int a, int b) override { add("InternalBattery", Joined(a, b)); }
    // A callback without arguments still leaves a line, here "BatteryCharge:", so a call can be
    // told from no call.
    void BatteryChargeCallback() override { add("BatteryCharge", ""); }
    void PowerButtonCallback(bool a, double b) override { add("PowerButton", Joined(a, b)); }
    void PongCallback() override { add("Pong", ""); }
    void GpsExternalAntennaCallback(bool a) override { add("GpsExternalAntenna", Joined(a)); }
    void TrafoHelmmoloCallback(MPI::TrafoHelmmoloRecord* r) override { add("TrafoHelmmolo", helmmolo(*r)); }
    void TrafoMolobadeCallback(MPI::TrafoMolobadeRecord* r) override
    {
        // The shared part goes through the same helper as TrafoHelmmolo. The three values in extra
        // come last, matching the "ddd" appended to kHelmmolo in Rows().
        add("TrafoMolobade", helmmolo(*r) + "," + list(r->extra));
    }
    void TrafoResidualEllipsCallback(MPI::TrafoResidualEllipsRecord* r) override
    {
        add("TrafoResidualEllips", list(r->ints) + "," + list(r->doubles) + "," + triples(*r) + "," + list(r->tail));
    }
    void TrafoResidualPlaneCallback(MPI::TrafoResidualPlaneRecord* r) override
    {
        add("TrafoResidualPlane", list(r->ints) + "," + list(r->doubles) + "," + triples(*r) + "," + list(r->tail));
    }
    void TrafoProjectionStdCallback(MPI::TrafoProjectionStdRecord* r) override
    {
        add("TrafoProjectionStd", list(r->ints) + "," + list(r->doubles));
    }
    void TrafoProjectionLccCallback(MPI::TrafoProjectionLccRecord* r) override
    {
        add("TrafoProjectionLcc", list(r->ints) + "," + list(r->doubles));
    }
    void TrafoProjectionOmCallback(MPI::TrafoProjectionOmRecord* r) override
    {
        add("TrafoProjectionOm", list(r->ints) + "," + list(r->doubles));
    }
    void BluetoothConnectionCallback(bool a, std::string b, std::string c) override
    {
        // The line is recorded before the parameters are altered.
        // BluetoothTextsAreTheCalleesCopies relies on the changes below to show that the message
        // keeps its own texts.
        add("BluetoothConnection", Joined(a, b, c));
        // The copies are ours to change.
        b += " changed";
        c.clear();
    }
    void SettingChangedCallback() override { add("SettingChanged", ""); }
    void InclinometerCallback(bool a, double b, double c) override { add("Inclinometer", Joined(a, b, c)); }
    void VoltageChangedCallback(int a) override { add("VoltageChanged", Joined(a)); }
    void NTripStatusCallback(bool a, bool b, bool c, int d, bool e) override
    {
        add("NTripStatus", Joined(a, b, c, d, e));
    }
    void InternalTemperaturesCallback(std::int8_t a, std::int8_t b, bool c) override
    {
        // The casts to int make the values print as numbers, since a stream would write a
        // std::int8_t as a character. The row sends 200, which arrives as 200 - 256 = -56.
        add("InternalTemperatures", Joined(int(a), int(b), c));
    }
    void ModemTemperatureShutdownCallback(bool a) override { add("ModemTemperatureShutdown", Joined(a)); }
    void ExternalRadioTypeCallback(int a) override { add("ExternalRadioType", Joined(a)); }

private:
    // Taking the array by reference lets N be deduced from the field, so the text covers exactly
    // the record's array and grows with it.
    template <class T, std::size_t N> static std::string list(const T (&values)[N])
    {
        std::string out;
        for (std::size_t i = 0; i < N; ++i)
            out += (i ? "," : "") + Joined(values[i]);
        return out;
    }
    // Writes a[0],b[0],c[0],a[1] and so on, which is the order of the arguments on the wire. 16
    // rounds of three values consume the 48 letters of kTriples. R can be either of the two
    // residual records, as both have the arrays a, b and c.
    template <class R> static std::string triples(const R& r)
    {
        std::string out;
        for (int k = 0; k < 16; ++k)
            out += (k ? "," : "") + Joined(r.a[k], r.b[k], r.c[k]);
        return out;
    }
    // The text follows the order of kHelmmolo, not a grouping by type: "iisis" puts name1 between
    // the second and third integer and name2 after the third. If the two orders drift apart, the
    // rows for TrafoHelmmolo and TrafoMolobade stop matching.
    static std::string helmmolo(const MPI::TrafoHelmmoloRecord& r)
    {
        return Joined(r.first, r.second, std::string(r.name1), r.third, std::string(r.name2)) + "," + list(r.ints)
               + "," + list(r.doubles) + "," + list(r.tail);
    }
    void add(const char* name, const std::string& values)
    {
        {
            // The inner block releases the lock before notify_all(), so a thread woken in
            // WaitForLines() does not run straight into a held mutex.
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.push_back(std::string(name) + ":" + values);
        }
        m_signal.notify_all();
    }

    Api* m_api;
    std::mutex m_lock;
    std::condition_variable m_signal;
    std::vector<std::string> m_lines;
};

QJsonObject D(double v)
{
    // JSON has a single number type, so a double is wrapped in an object to mark its kind. Plain
    // numbers in the rows stand for integers.
    return QJsonObject{{"double", v}};
}

// Arguments of the given kinds (i integer, d double, s a 40-letter name)
// and the values a record of them delivers; names arrive cut to 31.
struct Pattern
{
    QJsonArray json;
    std::string values;
    std::string zeros;
};

// Builds the JSON arguments and both expected texts in one pass, so they can't disagree. For "ids"
// the arguments are 1, 1.5 and forty times C, values is "1,1.5," followed by 31 times C, and zeros
// is "0,0,". Each value depends on its position, so two swapped fields of a record show up in the
// comparison.
Pattern Make(const std::string& kinds)
{
    Pattern p;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const char* sep = k ? "," : "";
        if (kinds[k] == 'i') {
            p.json.append(int(k + 1));
            p.values += sep + Joined(k + 1);
            p.zeros += sep + std::string("0");
        } else if (kinds[k] == 'd') {
            p.json.append(D(double(k) + 0.5));
            p.values += sep + Joined(double(k) + 0.5);
            p.zeros += sep + std::string("0");
        } else {
            // The letter comes from the position: in kHelmmolo the names stand at positions 2 and
            // 4 and become C and E, so one can't pass for the other.
            const std::string name(40, char('A' + k));
            p.json.append(QString::fromStdString(name));
            p.values += sep + name.substr(0, 31);
            // An empty name adds only the separator, so a zeroed text appears as nothing between
            // two commas.
            p.zeros += sep;
        }
    }
    return p;
}

// The array is taken by value, so the caller's arguments keep their length. One integer too many
// is enough to make the count wrong for a row.
QJsonArray Longer(QJsonArray a)
{
    a.append(1);
    return a;
}

struct Row
{
    std::string name;
    // The text before the colon in a recorded line. It has to match the name the Recorder's
    // override passes to add().
    std::string callback;
    QJsonArray good;
    // The text after the colon for the good arguments. It differs from what is sent where the
    // value is converted on the way: obsBaseStatus sends 8 and delivers 9, and obsModemDataflow
    // sends 2 and delivers true.
    std::string delivered;
    QJsonArray wrong;      // a wrong count
    // The text expected for the wrong count: the callback still runs, with 0, false or an empty
    // text in each place.
    std::string zeros;
    QJsonArray bad = {};   // a value out of range, where the row has one
    // The text expected for bad: values before the offending one are kept, and it and all after it
    // are zero. {1, 3, 7, 8} for obsSatellitesTracked gives "1,0,0,0". It is used only when bad is
    // not empty.
    std::string partial = {};
};

// For rows whose arguments are too long to write out. The wrong count is always one argument too
// many, and bad stays empty, so these rows take no part in the out-of-range test.
Row RecordRow(const char* name, const char* callback, const std::string& kinds)
{
    const Pattern p = Make(kinds);
    return {name, callback, p.json, p.values, Longer(p.json), p.zeros};
}

// Adjacent literals join into one string; the split follows the groups that helmmolo() writes: the
// mixed head, the integers, the doubles and the tail.
const std::string kHelmmolo = "iisis" "iiiii" "ddddddddddddddd" "ii";
// Parentheses matter here: they select the constructor taking a count and a character, giving 48
// letters.
const std::string kTriples(48, 'd');

// The dispatcher's table in its order: numbers 2 to 50.
const std::vector<Row>& Rows()
{
    // Built on the first call and shared from then on, so references to rows stay valid. The order
    // matters: PingWithNotifications() sends in this order and Expected() lists in it, and the
    // tests compare whole vectors.
    static const std::vector<Row> rows = {
        {"pong", "Pong", {}, "", {1}, ""},
        {"obsPosition", "Position", {1200, D(345600.5), 4, D(0.5), D(1.5), D(2.5)}, "1200,345600.5,4,0.5,1.5,2.5",
         {1200, D(345600.5), 4, D(0.5), D(1.5)}, "0,0,0,0,0,0"},
        {"obsVelocity", "Velocity", {1201, D(0.25), 2, D(-0.5), D(0.75), D(0.125)}, "1201,0.25,2,-0.5,0.75,0.125",
         {1201, D(0.25), 2, D(-0.5), D(0.75), D(0.125), 1}, "0,0,0,0,0,0"},
        {"obsSatellitesAvailable", "SatellitesAvailable", {12, 8, 4}, "12,8,4", {12, 8}, "0,0,0"},
        {"obsSatellitesUsed", "SatellitesUsed", {9, 7, 5}, "9,7,5", {9, 7, 5, 3}, "0,0,0"},
        {"obsSatellitesTracked", "SatellitesTracked", {1, 2, 7, 8}, "1,2,7,8", {1, 2, 7}, "0,0,0,0", {1, 3, 7, 8},
         "1,0,0,0"},
        {"obsDop", "Dop", {D(1.5), D(2.5), D(3.5)}, "1.5,2.5,3.5", {D(1.5)}, "0,0,0"},
        {"obsPositionquality", "PositionQuality", {1202, D(1.5), 5, D(0.01), D(0.02), D(0.03)},
         "1202,1.5,5,0.01,0.02,0.03", {}, "0,0,0,0,0,0"},
        {"observerDiagnostics", "Diagnostics", {1, 2, 3}, "0", {}, "0"},
        {"obsRadioSignalQuality", "RadioSignalQuality", {77}, "77", {}, "0"},
        {"obsCorrectionReceived", "CorrectionReceived", {2}, "2", {2, 2}, "0", {3}, "0"},
        {"obsCorrectionRate", "CorrectionRate", {5}, "5", {5, 5}, "0"},
        {"obsRadioCommandcompletion", "RadioCommandCompletion", {81, 3}, "81,3", {81}, "0,0", {81, 4}, "81,0"},
        {"obsModemRssi", "ModemRssi", {-71}, "-71", {}, "0"},
        {"obsModemService", "ModemService", {8}, "8", {8, 8}, "0", {9}, "0"},
        {"obsModemConnection", "ModemConnection", {1, 0}, "true,false", {1}, "false,false"},
        {"obsModemDataflow", "ModemDataflow", {0, 2}, "false,true", {1, 1, 1}, "false,false"},
        {"obsModemTemperatureShutdown", "ModemTemperatureShutdown", {1}, "true", {}, "false"},
        {"obsBatteryConnection", "BatteryConnection", {2, 1}, "2,true", {2}, "0,false"},
        {"obsBatteryCharge", "BatteryCharge", {50}, "", {}, ""},
        {"obsInternalBattery", "InternalBattery", {1, 87}, "1,87", {1}, "0,0"},
        {"obsRadioDataflow", "RadioDataflow", {1, 1}, "true,true", {}, "false,false"},
        {"obsExt1Dataflow", "Ext1Dataflow", {0, 1}, "false,true", {0}, "false,false"},
        {"obsGpsExternalAntenna", "GpsExternalAntenna", {1}, "true", {1, 1}, "false"},
        {"obsPowerbutton", "PowerButton", {1, D(2.5)}, "true,2.5", {1}, "false,0"},
        {"obsBaseStatus", "BaseStatus", {8}, "9", {8, 8}, "0", {9}, "0"},
        {"obsStorageStatus", "StorageStatus", {4, 35, "SD", 1024}, "4,35,SD,1024", {4, 35, "SD"}, "0,0,,0",
         {4, 36, "SD", 1024}, "4,0,,0"},
        {"obsUpgradeStatus", "UpgradeStatus", {9, "fw", 50}, "9,fw,50", {9, "fw"}, "0,,0", {10, "fw", 50}, "0,,0"},
        {"obsFlashMemStatus", "FlashMemStatus", {1, 2048}, "1,2048", {1, 2048, 3}, "0,0"},
        {"obsUsbMemStatus", "UsbMemStatus", {0, 4096}, "0,4096", {}, "0,0"},
        RecordRow("obsTrafoHelmmolo", "TrafoHelmmolo", kHelmmolo),
        RecordRow("obsTrafoMolobade", "TrafoMolobade", kHelmmolo + "ddd"),
        RecordRow("obsTrafoResidualellips", "TrafoResidualEllips", "iiii" "ddddddd" + kTriples + "iiiii"),
        RecordRow("obsTrafoResidualplane", "TrafoResidualPlane", "iiiiiiii" "ddd" + kTriples + "iiiii"),
        RecordRow("obsTrafoProjectionstd", "TrafoProjectionStd", "iii" "ddddd"),
        RecordRow("obsTrafoProjectionlcc", "TrafoProjectionLcc", "iii" "dddddd"),
        RecordRow("obsTrafoProjectionom", "TrafoProjectionOm", "iiii" "ddddddd"),
        {"obsBluetoothConnection", "BluetoothConnection", {1, "Field phone", "00:11:22:33:44:55"},
         "true,Field phone,00:11:22:33:44:55", {1, "Field phone"}, "false,,"},
        {"obsSettingChanged", "SettingChanged", {}, "", {1, 2}, ""},
        {"obsBaseline", "Baseline", {D(1234.5)}, "1234.5", {}, "0"},
        {"obsInclinometer", "Inclinometer", {1, D(0.5), D(-0.25)}, "true,0.5,-0.25", {1, D(0.5)}, "false,0,0"},
        RecordRow("obsExtendedPosition", "ExtendedPosition", "ididddddd"),
        {"obsNTripStatus", "NTripStatus", {1, 0, 1, 3, 1}, "true,false,true,3,true", {1, 0, 1, 3},
         "false,false,false,0,false"},
        {"obsVoltageChanged", "VoltageChanged", {12000}, "12000", {}, "0"},
        {"obsInternalTermperatures", "InternalTemperatures", {200, -5, 1}, "-56,-5,true", {200, -5}, "0,0,false"},
        {"obsExternalRadioType", "ExternalRadioType", {3}, "3", {}, "0", {9}, "0"},
    };
    return rows;
}

// Names the receiver may send that nothing receives: observables without
// a callback and a name outside the table.
const char* const kIgnored[] = {"obsGNSSSatellitesUsed", "obsGNSSSatellitesAvailable", "obsNoSuchObservable"};

// Selects one argument list of a row together with the text that belongs to it: good with
// delivered, wrong with zeros, bad with partial.
enum class Arguments { Good, Wrong, Bad };

// A Ping answered after one notification per row (and the ignored names):
// when the call returns, every notification before its reply has been
// dispatched.
QJsonObject PingWithNotifications(Arguments which)
{
    QJsonArray send;
    for (const Row& row : Rows()) {
        // Expected() skips the same rows. The two conditions must change together, or the lists no
        // longer line up.
        if (which == Arguments::Bad && row.bad.isEmpty())
            continue;
        send.append(Notification(QString::fromStdString(row.name),
                                 which == Arguments::Good ? row.good : which == Arguments::Wrong ? row.wrong : row.bad));
    }
    // The ignored names go out in every variant. They add nothing to Expected(), so a callback
    // caused by one of them makes the comparison fail.
    for (const char* name : kIgnored)
        send.append(Notification(name, {1, 2, 3}));
    // The reply has to be the last item: Ping() returns on it, and the tests read the recorder
    // right after that without waiting.
    send.append(Reply({0}));
    return Step("rusa_Ping", "", send);
}

// With "accept" the server answers subscriptions by itself, so the steps need to list only the
// other calls a test makes.
QJsonObject Accepting(const QJsonArray& steps)
{
    return QJsonObject{{"subscriptions", "accept"}, {"steps", steps}};
}

std::vector<std::string> Expected(Arguments which)
{
    std::vector<std::string> out;
    for (const Row& row : Rows()) {
        // obsBatteryCharge is sent with the other rows but expected to leave no line, so the
        // comparison also demands that BatteryChargeCallback() is not run for it.
        if (row.name == "obsBatteryCharge" || (which == Arguments::Bad && row.bad.isEmpty()))
            continue;
        const std::string& values =
            which == Arguments::Good ? row.delivered : which == Arguments::Wrong ? row.zeros : row.partial;
        out.push_back(row.callback + ":" + values);
    }
    return out;
}

TEST(CallbackDispatch, TheTableHasItsRows)
{
    // Every observable with a callback, 2 to 50 but 45, 47 and 48.
    EXPECT_EQ(Rows().size(), 46u);
    // Checks each name against the dispatcher's own numbers, so a misspelled row is reported here
    // by name and not only as a missing line in a later test.
    for (const Row& row : Rows())
        EXPECT_TRUE(CallbackNumbers().count(row.name)) << row.name;
}

TEST(CallbackDispatch, EveryRowDeliversItsValuesOnceSubscribedAndHandedOver)
{
    // Each Ping() uses up one step, so the script holds the same notifications twice: once for the
    // call without a handler and once for the call with it.
    SocketRig rig(Accepting({PingWithNotifications(Arguments::Good), PingWithNotifications(Arguments::Good)}));
    SKIP_WITHOUT_SERVER(rig);
    Recorder recorder(rig.api.get());
    recorder.EnableCallback(MPIApiCallbacks::kAll, true);
    // Before the handler is handed over, nothing is delivered.
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    EXPECT_TRUE(recorder.Lines().empty());
    rig.api->SetCallbacks(&recorder);
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    // An exact match also shows that the notifications of the first Ping() were not kept and
    // delivered late, as each row appears once.
    EXPECT_EQ(recorder.Lines(), Expected(Arguments::Good));
}

// A wrong count does not suppress the callback. obsDop sent with the single value 1.5 must arrive
// as "Dop:0,0,0", so even the value that was there is not passed on.
TEST(CallbackDispatch, AWrongCountDeliversZeros)
{
    SocketRig rig(Accepting({PingWithNotifications(Arguments::Wrong)}));
    SKIP_WITHOUT_SERVER(rig);
    Recorder recorder(rig.api.get());
    recorder.EnableCallback(MPIApiCallbacks::kAll, true);
    rig.api->SetCallbacks(&recorder);
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    EXPECT_EQ(recorder.Lines(), Expected(Arguments::Wrong));
}

// Reading stops at the first value out of range. obsStorageStatus with {4, 36, "SD", 1024} keeps
// the 4 and delivers "4,0,,0", although the text and the last number would be acceptable by
// themselves.
TEST(CallbackDispatch, AValueOutOfRangeKeepsWhatWasReadBeforeIt)
{
    SocketRig rig(Accepting({PingWithNotifications(Arguments::Bad)}));
    SKIP_WITHOUT_SERVER(rig);
    Recorder recorder(rig.api.get());
    recorder.EnableCallback(MPIApiCallbacks::kAll, true);
    rig.api->SetCallbacks(&recorder);
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    EXPECT_EQ(recorder.Lines(), Expected(Arguments::Bad));
}

TEST(CallbackDispatch, OnlyWhatIsSubscribedIsDelivered)
{
    SocketRig rig(Accepting({PingWithNotifications(Arguments::Good), PingWithNotifications(Arguments::Good)}));
    SKIP_WITHOUT_SERVER(rig);
    Recorder recorder(rig.api.get());
    rig.api->SetCallbacks(&recorder);
    // The correction rate (9) without the corrections received (8).
    recorder.EnableCallback(9, true);
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    // The step sends every row, so this one line shows that subscribing to 9 lets neither its
    // neighbour 8 nor any other row through.
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"CorrectionRate:5"}));
    recorder.EnableCallback(MPIApiCallbacks::kAll, true);
    // Switching everything off also removes the single subscription to 9 made earlier. The second
    // Ping() therefore adds no line, and the count stays at the one from the first.
    recorder.EnableCallback(MPIApiCallbacks::kAll, false);
    ASSERT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    EXPECT_EQ(recorder.Lines().size(), 1u);
}

TEST(CallbackDispatch, SubscriptionsGoToTheReceiverInIndexOrder)
{
    SocketRig rig(Accepting({}));
    SKIP_WITHOUT_SERVER(rig);
    // The handler is not handed to the facade here: subscribing needs only the facade it was
    // constructed with, while delivery needs SetCallbacks() as well.
    MPIApiCallbacks callbacks(rig.api.get());
    callbacks.EnableCallback(MPIApiCallbacks::kAll, true);
    for (const auto& [index, name] : ObservableNames())
        EXPECT_TRUE(callbacks.IsCallbackEnabled(unsigned(index))) << name;
    callbacks.EnableCallback(MPIApiCallbacks::kAll, false);
    for (const auto& [index, name] : ObservableNames())
        EXPECT_FALSE(callbacks.IsCallbackEnabled(unsigned(index))) << name;
    // 49 has no observable. It must leave neither a flag nor a request, and the expected list
    // below has no entry for it.
    callbacks.EnableCallback(49, true);
    EXPECT_FALSE(callbacks.IsCallbackEnabled(49));
    // The connection is closed and the server drained before Requests() is read, so the comparison
    // is made on the finished list.
    rig.Close();
    rig.server.Drain();
    // All additions come before all removals, each group in the order of ObservableNames(). The
    // space at the end of each entry is followed by nothing because these requests carry no
    // arguments.
    std::vector<std::string> expected;
    for (const char* type : {"rpc-callback-add", "rpc-callback-remove"})
        for (const auto& [index, name] : ObservableNames())
            expected.push_back(std::string(type) + " " + name + " ");
    EXPECT_EQ(rig.Requests(), expected);
}

TEST(CallbackDispatch, ASilentReceiverLeavesTheFlagSet)
{
    // Without the "subscriptions" entry that Accepting() adds, and with no steps, the request gets
    // no answer and runs into its timeout.
    SocketRig rig(QJsonObject{{"steps", QJsonArray{}}}, 100);
    SKIP_WITHOUT_SERVER(rig);
    MPIApiCallbacks callbacks(rig.api.get());
    testing::internal::CaptureStdout();
    callbacks.EnableCallback(26, true);
    // Two messages are expected on one line: the first ends without a space or newline and only
    // the second ends the line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error activating the obsPowerbuttonnotification.Error trying to enable callback.\n");
    // The flag tells what was asked for, not what the receiver confirmed: it stays set although
    // the subscription failed.
    EXPECT_TRUE(callbacks.IsCallbackEnabled(26));
    rig.Close();
    rig.server.Drain();
    EXPECT_EQ(rig.Requests(), (std::vector<std::string>{"rpc-callback-add obsPowerbutton "}));
}

TEST(CallbackDispatch, ANotificationWhileACallWaitsIsDeliveredAndTheCallGetsItsReply)
{
    // The server holds the reply until the test has seen the notification.
    SocketRig rig(Accepting({Step("rusa_RadioChannelGet", "",
                                  sdktest::Send({Notification("obsDop", {D(1.5), D(2.5), D(3.5)}),
                                                 QJsonObject{{"hold", true}}, Reply({0, 42})}))}));
    SKIP_WITHOUT_SERVER(rig);
    Recorder recorder(rig.api.get());
    recorder.EnableCallback(5, true);
    rig.api->SetCallbacks(&recorder);
    // The value starts as a failure, so a call that never stores its result can't pass for a
    // success.
    ResultCode code = MPI_TIMEOUT;
    int channel = 0;
    // RadioChannelGet() blocks until the held reply arrives, so it runs on its own thread while
    // the test thread waits for the notification and then releases the reply.
    std::thread caller([&] { code = rig.api->RadioChannelGet(&channel); });
    const bool delivered = recorder.WaitForLines(1);
    // Release and join happen whatever the wait returned, and the checks come after them. Leaving
    // the test early with the thread still joinable would end the whole program through
    // std::terminate.
    rig.server.Release();
    caller.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"Dop:1.5,2.5,3.5"}));
    EXPECT_EQ(code, REMOTE_SUCCESS);
    // The reply {0, 42} carries the result code first and the channel second. Both variables are
    // read only after join(), so the two threads never touch them at once.
    EXPECT_EQ(channel, 42);
}

// Holds its first callback until the test is about to clear the handler,
// and tells whether that callback had ended when the clearing returned.
class HeldHandler : public MPIApiCallbacks
{
public:
    using MPIApiCallbacks::MPIApiCallbacks;

    void RadioSignalQualityCallback(int) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Only the first call is held; later ones just count. Waiting on the condition variable
        // gives up m_lock, so WaitInside() and Clearing() can take it while the callback is still
        // under way.
        if (m_calls++ == 0) {
            m_inside = true;
            m_signal.notify_all();
            m_signal.wait(lock, [&] { return m_clearing; });
            m_firstEnded = true;
        }
        // Tested after the wait, so the held callback counts as a violation too if it is still
        // running when Cleared() has been called.
        if (m_forbidden)
            ++m_violations;
    }

    bool WaitInside()
    {
        // False when no callback began within the server's event wait. The test keeps the result
        // and checks it at the end, so the threads are still wound up in order.
        std::unique_lock<std::mutex> lock(m_lock);
        return m_signal.wait_for(lock, std::chrono::milliseconds(sdktest::SdkServer::kEventWaitMs),
                                 [&] { return m_inside; });
    }
    // Must be called before SetCallbacks(nullptr). The clearing waits for the callback under way,
    // and that callback waits for this flag, so the other order would block both threads.
    void Clearing()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_clearing = true;
        }
        m_signal.notify_all();
    }
    // After the clearing: whether the held callback had ended; from now on
    // a callback is a fault.
    bool Cleared()
    {
        // Both steps happen under one lock, so no callback can slip in between reading the answer
        // and forbidding further calls.
        std::lock_guard<std::mutex> lock(m_lock);
        m_forbidden = true;
        return m_firstEnded;
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    int Violations()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_violations;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    int m_calls = 0;
    // Each flag goes from false to true once and is never reset, so a handler serves for one test
    // run only. m_lock guards them and both counters.
    bool m_inside = false, m_clearing = false, m_firstEnded = false, m_forbidden = false;
    int m_violations = 0;
};

TEST(CallbackDispatch, NoCallbackRunsOnceTheHandlerIsCleared)
{
    // Notifications stream while another thread clears the handler during
    // a callback; the second half comes only after the clearing.
    constexpr int kHalf = 300;
    QJsonArray send;
    for (int i = 0; i < 2 * kHalf; ++i) {
        // The hold sits before notification number 300, so 0 to 299 go out at once and 300 to 599
        // wait for Release(), which the test calls only after the clearing.
        if (i == kHalf)
            send.append(QJsonObject{{"hold", true}});
        send.append(Notification("obsRadioSignalQuality", {i}));
    }
    send.append(Reply({0}));
    SocketRig rig(Accepting({Step("rusa_Ping", "", send)}));
    SKIP_WITHOUT_SERVER(rig);
    HeldHandler handler(rig.api.get());
    handler.EnableCallback(7, true);
    rig.api->SetCallbacks(&handler);
    ResultCode code = MPI_TIMEOUT;
    std::thread caller([&] { code = rig.api->Ping(); });
    // Once this returns true, the first callback is known to be running, so the clearing below
    // really meets one under way.
    const bool inside = handler.WaitInside();
    handler.Clearing();
    rig.api->SetCallbacks(nullptr);
    // The clearing waited for the callback under way.
    EXPECT_TRUE(handler.Cleared());
    rig.server.Release();
    caller.join();
    EXPECT_TRUE(inside);
    EXPECT_EQ(code, REMOTE_SUCCESS);
    EXPECT_EQ(handler.Violations(), 0);
    // An upper limit and not an exact number: more notifications of the first half may be
    // dispatched between Clearing() and the end of the clearing, but none of the second half may
    // be.
    EXPECT_LE(handler.Calls(), kHalf);
}

// Without the server: one notification handed to the dispatcher.
boost::shared_ptr<MPI::MPIMessage> NotificationMessage(const std::string& name, const sdktest::Values& arguments)
{
    boost::shared_ptr<MPI::MPIMessage> m(new MPI::MPIMessage);
    // A non-fatal check, because the fatal ASSERT macros can be used only in functions that return
    // void.
    EXPECT_TRUE(m->DecodePayload(sdktest::MessagePayload("rpc-callback", arguments, name)));
    return m;
}

// Subscribes without a receiver; the facade's failure lines are not looked at.
void Subscribe(MPIApiCallbacks& callbacks, int index)
{
    // EnableCallback() prints when the subscription gets no answer. The output is captured and
    // dropped, so it doesn't mix with the text that the tests capture themselves.
    testing::internal::CaptureStdout();
    callbacks.EnableCallback(index, true);
    testing::internal::GetCapturedStdout();
}

TEST(CallbackDispatch, BluetoothTextsAreTheCalleesCopies)
{
    Api api(nullptr);
    Recorder recorder(&api);
    Subscribe(recorder, 36);
    api.SetCallbacks(&recorder);
    // The message is kept in a variable because its arguments are examined again after the
    // dispatch.
    const auto m = NotificationMessage("obsBluetoothConnection", {1, "Field phone", "00:11"});
    api.DispatchCallback(m);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"BluetoothConnection:true,Field phone,00:11"}));
    // The recorder appended to one text and cleared the other in its callback, so unchanged
    // arguments show that it worked on copies.
    EXPECT_EQ(sdktest::Describe(m->GetArguments()), "i:1,s:Field phone,s:00:11");
}

class Emitter : public IAOHEmit
{
public:
    void EmitRadioCompletion(std::int32_t operation, MPI::Radio::RadioOperationResult result) override
    {
        got.push_back(Joined(operation, result));
    }
    // A list rather than a single pair, so a completion emitted twice would show as two entries.
    std::vector<std::string> got;
};

TEST(CallbackDispatch, RadioCompletionWithoutAnOverrideGoesToTheEmitterOrTheConsole)
{
    Api api(nullptr);
    // A plain MPIApiCallbacks and not a Recorder: the test is about the base implementation, which
    // an override would hide.
    MPIApiCallbacks callbacks(&api);
    Subscribe(callbacks, 18);
    api.SetCallbacks(&callbacks);
    testing::internal::CaptureStdout();
    api.DispatchCallback(NotificationMessage("obsRadioCommandcompletion", {81, 2}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RadioCommandCompletionCallback is empty!\n");
    Emitter emitter;
    // boost::bind stores the bare pointer to emitter, so the emitter has to live until the last
    // dispatch that can reach it.
    callbacks.RadioCompletionEmitter =
        boost::bind(&IAOHEmit::EmitRadioCompletion, &emitter, boost::placeholders::_1, boost::placeholders::_2);
    testing::internal::CaptureStdout();
    // The arguments differ from the first message's 81 and 2, so a result left over from that
    // dispatch can't satisfy the check.
    api.DispatchCallback(NotificationMessage("obsRadioCommandcompletion", {82, 3}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(emitter.got, (std::vector<std::string>{"82,3"}));
}

TEST(CallbackDispatch, NumbersWithoutARowAndAClearedHandlerDeliverNothing)
{
    Api api(nullptr);
    Recorder recorder(&api);
    // Everything is subscribed, so a missing delivery below comes from the number, the null
    // message or the cleared handler and not from a missing subscription.
    Subscribe(recorder, MPIApiCallbacks::kAll);
    api.SetCallbacks(&recorder);
    testing::internal::CaptureStdout();
    // Includes the gaps 45, 47 and 48 inside the table as well as numbers just outside it (1 and
    // 51) and far from it (255 and -1).
    for (int number : {0, 1, 45, 47, 48, 51, 255, -1}) {
        const auto m = NotificationMessage("obsDop", {1.5, 2.5, 3.5});
        // The message is a valid obsDop with matching arguments, and only its number is replaced,
        // so nothing but the number can stop the delivery.
        m->SetProcedure(number);
        api.DispatchCallback(m);
    }
    api.DispatchCallback(boost::shared_ptr<MPI::MPIMessage>());
    api.SetCallbacks(nullptr);
    api.DispatchCallback(NotificationMessage("obsDop", {1.5, 2.5, 3.5}));
    // These cases have to be ignored silently: no line on the console and none in the recorder.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(recorder.Lines().empty());
}

} // namespace
