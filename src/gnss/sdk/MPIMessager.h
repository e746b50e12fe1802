#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>
#include <string>
#include <thread>

#include "gnss/sdk/MPIMessage.h"

namespace PRV7SDK {

class Api;
class ITransmit;
class IOBuffer;

// Sends one request at a time and waits for the reply that carries its
// sequence number; turns received bytes into replies and notifications.
class MPIMessager
{
public:
    // Room for a frame of the largest payload and the chunk that completes it.
    static constexpr std::int32_t kChunkRoom = 65536;
    static constexpr std::int32_t kInputCapacity = MPI::MPIMessage::kMaxFrame + kChunkRoom;
    static constexpr int kMaxTransmissions = 4;

    explicit MPIMessager(Api* api);
    virtual ~MPIMessager();
    MPIMessager(const MPIMessager&) = delete;
    MPIMessager& operator=(const MPIMessager&) = delete;

    void SetTransmitter(ITransmit* transmitter);
    ITransmit* GetTransmitter() const { return m_transmitter; }

    // Empty when no reply came, there is no transmitter, or the caller is
    // the receiving thread (which alone could deliver the reply). A second
    // caller waits until the first one's call has ended. A reply that comes
    // spoilt sends the request again, four transmissions at most.
    boost::shared_ptr<MPI::MPIMessage> SendAndWait(MPI::MPIMessage& request, int timeoutMs);
    // Always false.
    bool ReceiveBytes(const std::string& bytes);
    bool ProcessInput();
    // True for a reply to the request under way.
    bool HandleIncoming(const boost::shared_ptr<MPI::MPIMessage>& message);
    // Procedures whose results carry passwords, PINs or keys.
    static bool ReturnsSecrets(std::int32_t procedure);

    // Whether the calling thread is inside ReceiveBytes.
    bool OnReceivingThread() const;

private:
    // The frame ending at frameEnd to the trace, the secrets of its result
    // starred whoever set them.
    void TraceFrame(std::int32_t frameEnd);

    ITransmit* m_transmitter = nullptr;
    boost::shared_ptr<IOBuffer> m_input;
    boost::shared_ptr<MPI::MPIMessage> m_decode;
    boost::mutex m_lock; // waiting, reply, expected sequence
    bool m_waiting = false;
    // A reply to the request under way came spoilt (header good, payload not).
    bool m_spoilt = false;
    boost::shared_ptr<MPI::MPIMessage> m_reply;
    boost::condition_variable m_replySignal;
    std::uint8_t m_expected = 0;
    // The procedure each sequence number last went out with, so that a late
    // reply is still known for what it answers.
    std::int32_t m_sentProcedure[256] = {};
    Api* m_api = nullptr;

    // Held for a whole call, so that overlapping callers never share the
    // reply slot.
    boost::mutex m_callLock;
    std::atomic<std::thread::id> m_receiving{};
};

} // namespace PRV7SDK
