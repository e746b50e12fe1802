#include "job/RawCipherAhead.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

#include "job/TDSRaw.h"
#include "tools/BlowFish.h"

size_t GatherRawBlocks(const char* bytes, qint64 bufStart, qint64 bufEnd, qint64 from, qint64 fileSize,
                       std::vector<RawCipherBlock>& blocks, RawBytes& cipher)
{
    const char* base = bytes - bufStart;
    // The blocks are found first and copied after, into memory that only
    // grows: a resize a block would clear each block's bytes before the copy.
    qint64 off = from;
    size_t total = 0;
    while (off + 2 <= bufEnd) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(base + off);
        const qint64 len = h[0] | (h[1] << 8);
        if (len < 8 || len > CTDSRaw::BlockBufferSize || (len % 8) != 0 || off + 2 + len > fileSize
            || off + 2 + len > bufEnd)
            break;
        blocks.push_back({off, len, total});
        total += size_t(len);
        off += 2 + len;
    }
    if (cipher.size() < total)
        cipher.resize(total);
    for (const RawCipherBlock& b : blocks)
        std::memcpy(cipher.data() + b.plain, base + b.start + 2, size_t(b.length));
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

std::unique_ptr<CRawCipherAhead> CRawCipherAhead::Start(int fd, const QByteArray& key)
{
    auto cipher = std::make_unique<CBlowFish>(key, CBlowFish::SBlock(0, 0));
    if (!cipher->IsValid())
        return nullptr;
    // A descriptor of its own: the reader may close its one while a read of
    // this thread is under way.
    const int own = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        return nullptr;
    try {
        return std::unique_ptr<CRawCipherAhead>(new CRawCipherAhead(own, std::move(cipher)));
    } catch (const std::system_error&) {
        ::close(own); // no thread to be had
        return nullptr;
    }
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
    b.deciphered = m_cipher->DecryptTo(b.cipher.data(), b.plain.data(), total) == 1;
}
