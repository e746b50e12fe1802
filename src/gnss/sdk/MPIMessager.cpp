#include "gnss/sdk/MPIMessager.h"

#include <algorithm>

#include <boost/chrono.hpp>
#include <boost/thread/locks.hpp>

#include "gnss/sdk/Api.h"
#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BListC.h"
#include "gnss/sdk/Console.h"
#include "gnss/sdk/IOBuffer.h"
#include "gnss/sdk/ITransmit.h"

namespace PRV7SDK {

namespace {

// Marks the thread inside ReceiveBytes for as long as it is there.
class ReceivingMark
{
public:
    explicit ReceivingMark(std::atomic<std::thread::id>& mark) : m_mark(mark), m_previous(mark.load())
    {
        m_mark.store(std::this_thread::get_id());
    }
    ~ReceivingMark() { m_mark.store(m_previous); }

private:
    std::atomic<std::thread::id>& m_mark;
    std::thread::id m_previous;
};

} // namespace

MPIMessager::MPIMessager(Api* api)
    : m_input(IOBuffer::Create()), m_decode(new MPI::MPIMessage), m_api(api)
{
    if (!api)
        ConsoleWrite("Empty reference to Api Wrapper\n");
    m_input->Allocate(kInputCapacity);
}

MPIMessager::~MPIMessager() = default;

void MPIMessager::SetTransmitter(ITransmit* transmitter)
{
    if (!transmitter) {
        ConsoleWrite("WARNING: Api created with empty pointer to mpi transmitter.\n");
        return;
    }
    m_transmitter = transmitter;
    m_transmitter->TraceReceivedFrames();
}

bool MPIMessager::OnReceivingThread() const
{
    return m_receiving.load() == std::this_thread::get_id();
}

boost::shared_ptr<MPI::MPIMessage> MPIMessager::SendAndWait(MPI::MPIMessage& request, int timeoutMs)
{
    // Waiting here would stop all reception for the whole time-out.
    if (OnReceivingThread())
        return {};
    boost::unique_lock<boost::mutex> call(m_callLock);
    request.AssignSequence();
    if (!request.Encode() || !m_transmitter)
        return {};
    const std::uint8_t* bytes = nullptr;
    std::int32_t count = 0;
    request.GetFrame(bytes, count);
    const std::string frame(reinterpret_cast<const char*>(bytes), std::size_t(count));
    const boost::chrono::microseconds timeout(std::int64_t(timeoutMs) * 1000);

    boost::shared_ptr<MPI::MPIMessage> result;
    for (int attempt = 0; attempt < kMaxTransmissions;) {
        {
            boost::lock_guard<boost::mutex> lock(m_lock);
            m_expected = request.GetSequence();
            m_sentProcedure[m_expected] = request.GetProcedure();
            m_waiting = true;
            m_spoilt = false;
            m_reply.reset();
        }
        m_transmitter->Transmit(frame);
        bool retry = false;
        {
            boost::unique_lock<boost::mutex> lock(m_lock);
            const auto deadline = boost::chrono::steady_clock::now() + timeout;
            // What came between the transmission and this wait counts too.
            while (!m_reply && !m_spoilt) {
                if (m_replySignal.wait_until(lock, deadline) == boost::cv_status::timeout)
                    break;
            }
            // The receiver answered, but its answer was spoilt on the way:
            // the same frame again instead of the whole time-out. A whole
            // copy may follow the spoilt one at once, so the pause before
            // sending again is spent listening.
            if (!m_reply && m_spoilt) {
                const auto pause = std::min(deadline, boost::chrono::steady_clock::now() + boost::chrono::milliseconds(20));
                while (!m_reply) {
                    if (m_replySignal.wait_until(lock, pause) == boost::cv_status::timeout)
                        break;
                }
                if (!m_reply) {
                    ConsoleWrite("------ mpi messager ---- retry and wait 20 ms" + std::to_string(attempt) + "\n");
                    retry = true;
                }
            }
            result.swap(m_reply);
            m_reply.reset();
            m_waiting = false;
        }
        if (!retry)
            break;
        ++attempt;
    }
    return result;
}

bool MPIMessager::ReceiveBytes(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    ReceivingMark mark(m_receiving);
    if (bytes.size() > std::size_t(kInputCapacity)
        || !m_input->Append(bytes.data(), std::int32_t(bytes.size()))) {
        m_input->fill = 0;
        m_decode->ResetParser();
        return false;
    }
    ProcessInput();
    return false;
}

bool MPIMessager::ProcessInput()
{
    std::int32_t frameEnd = 0;
    for (;;) {
        const bool complete = m_decode->ParseFrame(m_input->data, m_input->fill, frameEnd);
        std::uint8_t spoilt = 0;
        if (m_decode->TakeDamagedReply(spoilt)) {
            boost::lock_guard<boost::mutex> lock(m_lock);
            if (m_waiting && spoilt == m_expected && !m_reply) {
                m_spoilt = true;
                m_replySignal.notify_all();
            }
        }
        if (!complete)
            break;
        TraceFrame(frameEnd);
        if (HandleIncoming(m_decode)) {
            boost::lock_guard<boost::mutex> lock(m_lock);
            if (m_waiting && m_decode->GetSequence() == m_expected) {
                m_reply = m_decode->Clone();
                m_replySignal.notify_all();
            }
        }
        m_input->Consume(frameEnd + 1);
    }
    return false;
}

bool MPIMessager::ReturnsSecrets(std::int32_t procedure)
{
    // ModemPinGet, ModemPukGet, ModemUsernamePasswordGet,
    // NTRIPClientConfigurationGet, NTRIPServerUsernamePasswordGet. The
    // caster configuration's host and mount point are starred with its
    // login: its result has no field names to tell them apart by.
    switch (procedure) {
    case 189:
    case 194:
    case 204:
    case 216:
    case 229:
        return true;
    default:
        return false;
    }
}

void MPIMessager::TraceFrame(std::int32_t frameEnd)
{
    if (!m_transmitter)
        return;
    // Only the frame: bytes skipped before it may be a spoilt copy of one
    // whose secrets were never read.
    const std::int32_t size = std::min(m_decode->FrameSize(), frameEnd + 1);
    const std::int32_t start = frameEnd + 1 - size;
    std::int32_t procedure = 0;
    if (m_decode->GetType() == MPI::RPC_RESULT) {
        boost::lock_guard<boost::mutex> lock(m_lock);
        procedure = m_sentProcedure[m_decode->GetSequence()];
    }
    if (ReturnsSecrets(procedure))
        if (const BListC* result = m_decode->GetResult())
            for (const BElementC* e : result->Elements())
                if (const auto* atom = dynamic_cast<const BAtomC*>(e); atom && atom->GetKind() == BAtomC::KIND_STRING)
                    m_transmitter->AddTransmitSecret(atom->StringValue());
    m_transmitter->TraceReceived(std::string(reinterpret_cast<const char*>(m_input->data) + start, std::size_t(size)));
}

bool MPIMessager::HandleIncoming(const boost::shared_ptr<MPI::MPIMessage>& message)
{
    if (!message || message->GetType() == MPI::MESSAGE_NONE)
        return false;
    if (message->GetType() == MPI::RPC_CALLBACK) {
        if (m_api)
            m_api->DispatchCallback(message);
        return false;
    }
    std::uint8_t expected = 0;
    {
        boost::lock_guard<boost::mutex> lock(m_lock);
        expected = m_expected;
    }
    // Only the number sent: a 0 may be a stale answer to an earlier call.
    if (message->GetSequence() == expected)
        return true;
    ConsoleWrite(std::string("<<< ERROR:::: MPI Request Sequence No ") + char(message->GetSequence()) + "\n");
    ConsoleWrite("Dropped mpi message and cleared sequence id que.\n");
    return false;
}

} // namespace PRV7SDK
