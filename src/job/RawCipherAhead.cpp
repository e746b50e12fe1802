#include "job/RawCipherAhead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "job/TDSRaw.h"
#include "tools/BlowFish.h"

bool RawBlockFits(qint64 length, qint64 offset, qint64 fileSize)
{
    return length >= 8 && length <= CTDSRaw::BlockBufferSize && (length % 8) == 0 && offset + 2 + length <= fileSize;
}

size_t GatherRawBlocks(const char* bytes, qint64 bufStart, qint64 bufEnd, qint64 from, qint64 fileSize,
                       std::vector<RawCipherBlock>& blocks, RawBytes& cipher)
{
    const char* base = bytes - bufStart;
    // Room for all the buffer could hold, made once (the memory only grows,
    // and is not cleared): each block is copied as it is found.
    const size_t most = size_t(std::max<qint64>(bufEnd - from, 0));
    if (cipher.size() < most)
        cipher.resize(most);
    unsigned char* const out = cipher.data();
    qint64 off = from;
    size_t total = 0;
    while (off + 2 <= bufEnd) {
        const qint64 len = RawBlockLength(base + off);
        if (!RawBlockFits(len, off, fileSize) || off + 2 + len > bufEnd)
            break;
        blocks.push_back({off, len, total});
        std::memcpy(out + total, base + off + 2, size_t(len));
        total += size_t(len);
        off += 2 + len;
    }
    return total;
}

qint64 ReadFileAt(int fd, qint64 offset, char* buf, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buf + got, static_cast<size_t>(n - got), static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

namespace {

// Below this many bytes a lane costs more in waking than it deciphers.
constexpr size_t kLaneBytes = 16 * 1024;

// The cores this process may run on.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

} // namespace

bool CRawCipherAhead::CoreToSpare()
{
    return usableCores() > 1;
}

std::unique_ptr<CRawCipherAhead> CRawCipherAhead::Start(int fd, const QByteArray& key, int lanes)
{
    // The reader keeps a core of its own.
    if (lanes <= 0)
        lanes = std::clamp(usableCores() - 1, 1, 3);
    auto cipher = std::make_unique<CBlowFish>(key, CBlowFish::SBlock(0, 0));
    if (!cipher->IsValid())
        return nullptr;
    // A descriptor of its own: the reader may close its one while a read of
    // this thread is under way.
    const int own = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        return nullptr;
    std::unique_ptr<CRawCipherAhead> ahead;
    try {
        ahead.reset(new CRawCipherAhead(own, std::move(cipher)));
    } catch (const std::system_error&) {
        ::close(own); // no thread to be had
        return nullptr;
    }
    // The lanes start before the first buffer is asked for, so the thread
    // that reads never sees them change.
    for (int i = 1; i < lanes; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->cipher = std::make_unique<CBlowFish>(key, CBlowFish::SBlock(0, 0));
        Lane& l = *lane;
        try {
            l.thread = std::thread([p = ahead.get(), &l] { p->RunLane(l); });
        } catch (const std::system_error&) {
            break; // fewer lanes
        }
        ahead->m_lanes.push_back(std::move(lane));
    }
    return ahead;
}

std::atomic<int> CRawCipherAhead::s_alive{0};

CRawCipherAhead::CRawCipherAhead(int fd, std::unique_ptr<CBlowFish> cipher)
    : m_fd(fd), m_cipher(std::move(cipher)), m_thread([this] { Run(); })
{
    ++s_alive;
}

CRawCipherAhead::~CRawCipherAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // Only now: a round under way waits for every lane.
    {
        std::lock_guard<std::mutex> lock(m_laneMutex);
        m_lanesStop = true;
    }
    m_laneWake.notify_all();
    for (const std::unique_ptr<Lane>& lane : m_lanes)
        lane->thread.join();
    ::close(m_fd);
    --s_alive;
}

void CRawCipherAhead::Ask(qint64 offset, qint64 chunk, qint64 fileSize)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffer.offset = offset;
        m_buffer.chunk = chunk;
        m_buffer.fileSize = fileSize;
        m_work = true;
    }
    m_asked = true;
    m_askedOffset = offset;
    m_wake.notify_all();
}

CRawCipherAhead::Buffer& CRawCipherAhead::Take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_work; });
    m_asked = false;
    return m_buffer;
}

void CRawCipherAhead::Drop()
{
    if (m_asked)
        Take();
}

void CRawCipherAhead::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_work || m_stop; });
        if (m_stop)
            return;
        lock.unlock();
        Work();
        lock.lock();
        m_work = false;
        m_wake.notify_all();
    }
}

// What the reader would do with the buffer once read: its blocks gathered
// and deciphered in one call.
void CRawCipherAhead::Work()
{
    Buffer& b = m_buffer;
    b.blocks.clear();
    b.deciphered = false;
    b.bytes.resize(b.chunk);
    b.got = ReadFileAt(m_fd, b.offset, b.bytes.data(), b.chunk);
    if (b.got < 0)
        return;
    b.bytes.resize(b.got);
    const size_t total = GatherRawBlocks(b.bytes.constData(), b.offset, b.offset + b.got, b.offset, b.fileSize,
                                         b.blocks, b.cipher);
    if (b.blocks.empty())
        return;
    if (b.plain.size() < total)
        b.plain.resize(total);
    b.deciphered = Decipher(b.cipher.data(), b.plain.data(), total);
}

void CRawCipherAhead::RunLane(Lane& lane)
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_laneMutex);
    for (;;) {
        m_laneWake.wait(lock, [&] { return m_lanesStop || m_round != seen; });
        if (m_lanesStop)
            return;
        seen = m_round;
        lock.unlock();
        lane.ok = lane.cipher->DecryptTo(lane.in, lane.out, lane.n) == 1;
        lock.lock();
        if (--m_lanesBusy == 0)
            m_laneDone.notify_one();
    }
}

// Blocks are deciphered each on its own, so any cut at a whole block shares
// the work out.
bool CRawCipherAhead::Decipher(const unsigned char* in, unsigned char* out, size_t n)
{
    const size_t lanes = 1 + m_lanes.size();
    if (lanes == 1 || n < lanes * kLaneBytes)
        return m_cipher->DecryptTo(in, out, n) == 1;
    const size_t share = n / lanes / 8 * 8;
    {
        std::lock_guard<std::mutex> lock(m_laneMutex);
        for (size_t i = 0; i < m_lanes.size(); ++i) {
            Lane& lane = *m_lanes[i];
            const size_t from = (i + 1) * share;
            lane.in = in + from;
            lane.out = out + from;
            lane.n = i + 2 == lanes ? n - from : share;
            lane.ok = false;
        }
        m_lanesBusy = int(m_lanes.size());
        ++m_round;
    }
    m_laneWake.notify_all();
    bool ok = m_cipher->DecryptTo(in, out, share) == 1;
    std::unique_lock<std::mutex> lock(m_laneMutex);
    m_laneDone.wait(lock, [this] { return m_lanesBusy == 0; });
    for (const std::unique_ptr<Lane>& lane : m_lanes)
        ok = ok && lane->ok;
    return ok;
}
