#pragma once

// A Porvik receiver on a pseudo-terminal: it decodes every request with the
// SDK's own codec, answers it from a table (procedure -> result values,
// used in turn, the last repeating) and sends notices after a reply or
// when the test says so. The driver runs on a fake clock.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SdkPeer.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/porvik/G2Porvik.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace porvikbench {

using sdktest::V;
using sdktest::Values;
constexpr int kPort = 86;

struct Notice
{
    std::string observable;
    Values arguments;
};

struct Answer
{
    Values result = {0};          // the code first
    std::vector<Notice> notices;  // sent after the reply
    bool mute = false;            // no reply at all
    // A reply payload built by hand (lists of dictionaries).
    std::function<std::string()> payload;
};

inline std::string NoticeFrame(const Notice& n)
{
    return sdktest::Frame(3, 0, sdktest::MessagePayload("rpc-callback", n.arguments, n.observable));
}

// A satellite-view reply: code 0 and one dictionary per (prn, system, snr, tracked).
struct ViewEntry
{
    int prn, system, snr, tracked, elevation, azimuth;
};
inline std::string SatelliteViewPayload(const std::vector<ViewEntry>& entries)
{
    BDictionaryC d(nullptr);
    d.SetString("type", "rpc-result");
    auto* list = new BListC(nullptr);
    list->AddInt(0);
    for (const ViewEntry& e : entries) {
        auto* s = new BDictionaryC(list);
        auto integer = [s](const char* key, int v) {
            auto* a = new BAtomC(s, std::int32_t(v));
            s->Set(key, a);
        };
        integer("sat", e.prn);
        integer("elevation", e.elevation);
        integer("azimuth", e.azimuth);
        integer("healthy", 1);
        integer("tracked_rov", e.tracked);
        integer("tracked_rev", 0);
        integer("snr_rov", e.snr);
        integer("snr_rev", 0);
        integer("sat_system", e.system);
        s->SetString("signal_name", "L1");
        integer("almanac_week", 0);
        integer("almanac_msec", 0);
        list->Append(s);
    }
    d.Set("result", list);
    return sdktest::Binary(&d);
}

class SdkReceiver
{
public:
    SdkReceiver()
    {
        rx.framesOnly(true);
        rx.answerFrames([this](QByteArray& pending) { return take(pending); });
    }
    // The script's thread ends before the tables it answers from go.
    ~SdkReceiver() { rx.hangUp(); }

    void onTurns(const std::string& procedure, std::vector<Answer> answers)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_answers[procedure] = std::move(answers);
    }
    void on(const std::string& procedure, const Values& result) { onTurns(procedure, std::vector<Answer>{Answer{result}}); }
    void mute(const std::string& procedure) { onTurns(procedure, std::vector<Answer>{Answer{{}, {}, true}}); }

    // The calls since the last look, "Name(arguments)"; subscriptions as
    // "+obsName" and "-obsName".
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::string> fresh(m_calls.begin() + long(m_taken), m_calls.end());
        m_taken = m_calls.size();
        return fresh;
    }
    // The same without the subscriptions switched off.
    std::vector<std::string> callsWithoutRemovals()
    {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c.empty() || c[0] != '-')
                out.push_back(c);
        return out;
    }
    int count(const std::string& call)
    {
        std::lock_guard<std::mutex> g(m_lock);
        int n = 0;
        for (const std::string& c : m_calls)
            n += c == call ? 1 : 0;
        return n;
    }
    // The bytes of the first request of a procedure, as they arrived.
    std::string firstFrame(const std::string& procedure)
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = m_frames.find(procedure);
        return it == m_frames.end() ? std::string() : it->second;
    }
    // The arguments of every request of a procedure.
    std::vector<std::string> argumentsOf(const std::string& procedure)
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::string> out;
        for (const auto& [name, arguments] : m_requests)
            if (name == procedure)
                out.push_back(arguments);
        return out;
    }
    // The bytes of every BaseDataPush, decoded back from its frame, in order:
    // the sink a caster feeds (WaitFor, Data).
    bool WaitFor(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_grown.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_pushed.size() >= std::size_t(n); });
    }
    QByteArray Data()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return bytes(m_pushed);
    }
    void notify(const Notice& n)
    {
        const std::string f = NoticeFrame(n);
        rx.send(QByteArray(f.data(), qsizetype(f.size())));
    }
    // False once the driver's side has stopped reading.
    bool notifyWithin(const Notice& n, int ms)
    {
        const std::string f = NoticeFrame(n);
        return rx.sendWithin(QByteArray(f.data(), qsizetype(f.size())), ms);
    }

    ScriptedReceiver rx;

private:
    QByteArray take(QByteArray& pending)
    {
        const qsizetype start = pending.indexOf(QByteArray("\x09\x17", 2));
        if (start < 0) {
            // Keep a last 09: it may start the next frame.
            if (!pending.isEmpty() && pending.back() != '\x09')
                pending.clear();
            return {};
        }
        if (start > 0) {
            pending.remove(0, start);
            return {};
        }
        if (pending.size() < 11)
            return {};
        const qsizetype length = (qsizetype(std::uint8_t(pending[7])) << 8) | std::uint8_t(pending[8]);
        if (pending.size() < length + 13)
            return {};
        const std::string frame(pending.constData(), std::size_t(length + 13));
        pending.remove(0, length + 13);
        const sdktest::Request r = sdktest::ReadRequest(frame);
        std::lock_guard<std::mutex> g(m_lock);
        if (r.type == "rpc-callback-add" || r.type == "rpc-callback-remove") {
            const bool add = r.type == "rpc-callback-add";
            m_calls.push_back((add ? "+" : "-") + r.function);
            return bytes(sdktest::Frame(3, r.sequence, sdktest::MessagePayload(r.type + "-result", {})));
        }
        const std::string name = r.function.rfind("rusa_", 0) == 0 ? r.function.substr(5) : r.function;
        m_calls.push_back(name + "(" + r.arguments + ")");
        m_requests.emplace_back(name, r.arguments);
        m_frames.emplace(name, frame);
        if (name == "BaseDataPush") {
            m_pushed += pushed(frame);
            m_grown.notify_all();
        }
        Answer a;
        auto it = m_answers.find(name);
        if (it != m_answers.end() && !it->second.empty()) {
            a = it->second.front();
            if (it->second.size() > 1)
                it->second.erase(it->second.begin());
        }
        if (a.mute)
            return {};
        std::string out = a.payload ? sdktest::Frame(3, r.sequence, a.payload())
                                    : sdktest::ReplyFrame(r.sequence, a.result);
        for (const Notice& n : a.notices)
            out += NoticeFrame(n);
        return bytes(out);
    }
    static std::string pushed(const std::string& frame)
    {
        const sdktest::Tree tree = sdktest::FromBinary(frame.substr(11, frame.size() - 13));
        const auto* d = dynamic_cast<const BDictionaryC*>(tree.get());
        const auto* args = d ? dynamic_cast<const BListC*>(d->Get("arguments")) : nullptr;
        if (!args || args->Elements().empty())
            return {};
        const auto* a = dynamic_cast<const BAtomC*>(args->Elements().front());
        return a ? a->StringValue() : std::string();
    }
    static QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

    std::mutex m_lock;
    std::map<std::string, std::vector<Answer>> m_answers;
    std::vector<std::string> m_calls;
    std::size_t m_taken = 0;
    std::vector<std::pair<std::string, std::string>> m_requests;
    std::map<std::string, std::string> m_frames;
    std::string m_pushed;
    std::condition_variable m_grown;
};

// A receiver that configures cleanly with the built-in antenna.
inline void Ready(SdkReceiver& r)
{
    r.on("ProtocolVersionCheck", {0, "1.0.29", 1});
    r.on("GNSSDOP", {0, 0.9, 1.2, 0.0});
    r.on("SatellitesUsedCount", {0, 8, 5, 1});
    r.on("RadioType", {0, 1});
    r.on("GPSExternalAntenna", {0, 0});
    r.on("AntennaTypeGet", {0, "PRV7", 0.0625});
}

// The driver on a fake clock: pauses are recorded, not slept.
class Driver : public G2Porvik
{
public:
    using G2Porvik::G2Porvik;
    ~Driver() override { Shutdown(); }
    QList<int> pauses;

protected:
    void Pause(int ms) override { pauses.append(ms); }
};

struct Bench
{
    CGPSConfig config;
    SdkReceiver receiver;
    QStringList waitTexts, notices, errors, bar;
    std::mutex lock;
    int instrument = 4;

    Bench()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(receiver.rx.deviceName()));
        config.WorkingProfile.Model = 0x100200;
        config.CurrentModel.ModelId = 0x100200;
        config.WorkingProfile.Antenna.Model = 119;
        config.WorkingProfile.Antenna.ModelOffset = 0;
        config.WorkingProfile.Antenna.Height = 1.8;
        config.WorkingProfile.Tolerance[0].SVElevation = 10;
        driverServices().setWaitText = [this](const QString& t) { add(waitTexts, t); };
        driverServices().setWaitError = [this](const QString& t) { add(errors, t); };
        driverServices().setWaitNotice = [this](const QString& t) { add(notices, t); };
        driverServices().postBarMessage = [this](const QString& title, const QString& t) {
            add(bar, title + "|" + t);
        };
        driverServices().instrumentType = [this] { return instrument; };
        receiver.rx.start();
    }
    ~Bench()
    {
        driverServices().setWaitText = nullptr;
        driverServices().setWaitNotice = nullptr;
        driverServices().setWaitError = nullptr;
        driverServices().postBarMessage = nullptr;
        driverServices().instrumentType = nullptr;
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    void add(QStringList& list, const QString& t)
    {
        std::lock_guard<std::mutex> g(lock);
        list.append(QString(t.constData(), t.size()));
    }
    QStringList texts(const QStringList& list)
    {
        std::lock_guard<std::mutex> g(lock);
        QStringList copy;
        for (const QString& t : list)
            copy.append(QString(t.constData(), t.size()));
        return copy;
    }
    bool open(Driver& d, int timeoutMs = 3000)
    {
        d.m_ModelId = 0x100200;
        d.m_SdkCallTimeoutMs = timeoutMs;
        d.m_RadioCommandWaitMs = 3000;
        d.Port().InactivityCheck = 0;
        return d.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr) == 1;
    }
    bool session(Driver& d, int timeoutMs = 3000) { return open(d, timeoutMs) && d.OpenSession() == 1; }
    // Opened and configured; the calls so far are taken.
    bool configured(Driver& d)
    {
        Ready(receiver);
        const bool ok = session(d) && d.ConfigureReceiver() == 1;
        receiver.calls();
        d.pauses.clear();
        return ok;
    }
};

} // namespace porvikbench
