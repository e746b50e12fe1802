/*
 * Plays the receiver's side of the link for facade tests, without a port or a server process.
 * Transmit runs on the caller's thread and merely queues the frame; the peer's own thread takes
 * frames in order, decodes them with ReadRequest, records them and feeds back the chunks the
 * script returns. One mutex guards the queue, the records and the stop flag, and it is free while
 * script and feed run. Rig ties a facade to such a peer and stops the peer's thread while the
 * facade still exists.
 */
#pragma once

// A receiver stand-in on its own thread: it takes every frame the client
// transmits, reads its function and arguments, and answers with the bytes
// its script returns, fed to the client as the port's reader thread would.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "SdkMessages.h"
#include "SdkReplies.h"
#include "gnss/sdk/Api.h"
#include "gnss/sdk/ITransmit.h"

namespace sdktest {

struct Request
{
    int sequence = -1;
    std::string function;
    std::string type;
    std::string arguments; // "i:5,d:1.5,s:text"
};

// An absent list and an empty one both give an empty text. An element that is no atom becomes "?",
// so the entries after it keep their places.
inline std::string Describe(const BListC* list)
{
    std::string out;
    if (!list)
        return out;
    for (const BElementC* e : list->Elements()) {
        if (!out.empty())
            out += ",";
        const auto* a = dynamic_cast<const BAtomC*>(e);
        if (!a)
            out += "?";
        else if (a->GetKind() == BAtomC::KIND_INT)
            out += "i:" + std::to_string(a->IntValue());
        else if (a->GetKind() == BAtomC::KIND_DOUBLE)
            out += "d:" + Joined(a->DoubleValue());
        else if (a->GetKind() == BAtomC::KIND_STRING)
            out += "s:" + a->StringValue();
        else
            out += "f:" + Joined(a->FloatValue());
    }
    return out;
}

// The request a client frame carries; sequence -1 when it is no frame.
inline Request ReadRequest(const std::string& frame)
{
    Request r;
    // 9 header bytes, 2 of header checksum and 2 of payload checksum make 13, the size of a frame
    // with an empty payload.
    if (frame.size() < 13 || std::uint8_t(frame[0]) != 0x09 || std::uint8_t(frame[1]) != 0x17)
        return r;
    // High byte first. The unsigned casts matter where char is signed: 0x01 0x90 has to give 400,
    // not a sign-extended value.
    const std::size_t length = (std::size_t(std::uint8_t(frame[7])) << 8) | std::uint8_t(frame[8]);
    if (frame.size() != length + 13)
        return r;
    Tree tree = FromBinary(frame.substr(11, length));
    const auto* d = dynamic_cast<const BDictionaryC*>(tree.get());
    if (!d)
        return r;
    // Set only after the payload has turned out to be a dictionary, so each earlier return leaves
    // -1.
    r.sequence = std::uint8_t(frame[5]);
    if (const auto* f = dynamic_cast<const BAtomC*>(d->Get("function")))
        r.function = f->StringValue();
    if (const auto* t = dynamic_cast<const BAtomC*>(d->Get("type")))
        r.type = t->StringValue();
    r.arguments = Describe(dynamic_cast<const BListC*>(d->Get("arguments")));
    return r;
}

// A kind-3 reply carrying the request's sequence byte.
inline std::string ReplyFrame(int sequence, const Values& result, const std::string& type = "rpc-result")
{
    return Frame(3, sequence, MessagePayload(type, result));
}

class ScriptedPeer : public PRV7SDK::ITransmit
{
public:
    using Script = std::function<std::vector<std::string>(const Request&)>;
    using Feed = std::function<void(const std::string&)>;

    ScriptedPeer(Feed feed, Script script) : m_feed(std::move(feed)), m_script(std::move(script))
    {
        // Started in the body, when the queue, lock and signal that run() uses are already
        // constructed.
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedPeer() override { Stop(); }

    // Ends the peer's thread; the client it feeds may go after this.
    void Stop()
    {
        // After the first Stop the thread is no longer joinable, so the destructor may follow an
        // explicit call.
        if (!m_thread.joinable())
            return;
        {
            // Setting the flag under the lock keeps it from slipping in between the waiting
            // thread's test and its sleep, where the wake-up would be lost.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_signal.notify_all();
        m_thread.join();
    }

    void Transmit(const std::string& bytes) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_frames.push_back(bytes);
            ++m_transmissions;
        }
        m_signal.notify_all();
    }
    void AddTransmitSecret(const std::string& secret) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_secrets.push_back(secret);
    }

    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }
    std::vector<std::string> Secrets()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_secrets;
    }
    int Transmissions()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_transmissions;
    }

private:
    void run()
    {
        for (;;) {
            std::string frame;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                // The predicate also covers a frame queued before the thread got here, and
                // spurious wake-ups.
                m_signal.wait(lock, [this] { return m_stop || !m_frames.empty(); });
                // Stopping wins over waiting frames: those still queued get no answer.
                if (m_stop)
                    return;
                frame = m_frames.front();
                m_frames.pop_front();
            }
            const Request request = ReadRequest(frame);
            {
                // Recorded before the script runs, so a test that has its answer also finds the
                // request in Requests().
                std::lock_guard<std::mutex> lock(m_lock);
                m_requests.push_back(request);
            }
            // The lock is not held here, so a Transmit made from within the feed cannot deadlock.
            // Each chunk is one feed, which lets a script cut a reply into pieces.
            for (const std::string& chunk : m_script(request))
                m_feed(chunk);
        }
    }

    Feed m_feed;
    Script m_script;
    std::mutex m_lock;
    std::condition_variable m_signal;
    std::deque<std::string> m_frames;
    std::vector<Request> m_requests;
    std::vector<std::string> m_secrets;
    int m_transmissions = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// A facade on a scripted peer; the peer stops before the facade goes.
struct Rig
{
    explicit Rig(ScriptedPeer::Script script, int timeoutMs = 2000)
    {
        // The peer has to exist first because the facade takes its pointer. The feed looks at api
        // only when it is called, and that takes a transmitted frame.
        peer = std::make_unique<ScriptedPeer>([this](const std::string& bytes) { api->ReceiveBytes(bytes); },
                                              std::move(script));
        api = std::make_unique<PRV7SDK::Api>(peer.get());
        api->SetCallTimeoutForTests(timeoutMs);
    }
    ~Rig() { peer->Stop(); }

    std::unique_ptr<PRV7SDK::Api> api;
    std::unique_ptr<ScriptedPeer> peer;
};

} // namespace sdktest
