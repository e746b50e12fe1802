#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

class CBlowFish;

// Bytes that are written before they are read: a vector of them grows without
// first filling the new room with zeros.
template <class T>
struct UninitAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

using RawBytes = std::vector<unsigned char, UninitAllocator<unsigned char>>;

// One block of an enciphered raw file: its two length bytes at start, then
// length bytes of cipher text.
struct RawCipherBlock
{
    qint64 start;
    qint64 length;
    size_t plain; // where its bytes lie in the gathered cipher and plain text
};

// The length a block gives in its two leading bytes at `at`.
inline qint64 RawBlockLength(const char* at)
{
    const unsigned char* h = reinterpret_cast<const unsigned char*>(at);
    return h[0] | (h[1] << 8);
}

// Whether a block of that length starting at offset can be one: whole cipher
// blocks, no longer than a block buffer, and inside the file.
bool RawBlockFits(qint64 length, qint64 offset, qint64 fileSize);

// The whole blocks from `from` on that lie in bytes [bufStart, bufEnd) and end
// inside the file, up to the first whose length is not a block's; their
// cipher text goes into cipher, one after the other. Returns its size.
size_t GatherRawBlocks(const char* bytes, qint64 bufStart, qint64 bufEnd, qint64 from, qint64 fileSize,
                       std::vector<RawCipherBlock>& blocks, RawBytes& cipher);

// Bytes of a file at an offset through pread: fewer at its end, -1 on error.
qint64 ReadFileAt(int fd, qint64 offset, char* buf, qint64 n);

// The next read buffer of an enciphered raw file, read and deciphered on a
// thread of its own while the reader parses the buffer before. Deciphering
// is most of a reading that passes over its records (a job's opening), more
// than the reader's parsing hides, so the buffer is deciphered in lanes: a
// share each on up to two more threads, where the processor has the cores.
// It reads through a descriptor of its own and deciphers with ciphers of its
// own, so it shares nothing with the reader but the buffer it hands over;
// destroying it waits for its threads.
class CRawCipherAhead
{
public:
    struct Buffer
    {
        // Asked for: chunk bytes from offset, of a file of fileSize bytes.
        qint64 offset = -1;
        qint64 chunk = 0;
        qint64 fileSize = 0;
        // Read: got bytes (-1 a read error), and the blocks found in them.
        QByteArray bytes;
        qint64 got = -1;
        std::vector<RawCipherBlock> blocks;
        RawBytes cipher;
        RawBytes plain;
        bool deciphered = false;
    };

    // lanes: the threads that decipher, 0 as many as the cores allow. Null
    // when the descriptor, the key or a thread cannot be had; the reader then
    // deciphers alone.
    static std::unique_ptr<CRawCipherAhead> Start(int fd, const QByteArray& key, int lanes = 0);
    ~CRawCipherAhead();

    CRawCipherAhead(const CRawCipherAhead&) = delete;
    CRawCipherAhead& operator=(const CRawCipherAhead&) = delete;

    // Hands the next buffer to the thread; the one asked for before must have
    // been taken or dropped.
    void Ask(qint64 offset, qint64 chunk, qint64 fileSize);
    // Whether a buffer was asked for at that offset and not yet taken.
    bool Asked(qint64 offset) const { return m_asked && m_askedOffset == offset; }
    bool AskedAny() const { return m_asked; }
    // Waits for the buffer asked for; it is the caller's until the next Ask.
    Buffer& Take();
    // Waits for the buffer asked for and forgets it.
    void Drop();
    // Whether the process may run on more than one core: on one, a thread
    // reading ahead only takes turns with the reader, and costs it the
    // switches.
    static bool CoreToSpare();
    // How many there are, each with its threads.
    static int Alive() { return s_alive.load(); }
    int Lanes() const { return 1 + int(m_lanes.size()); }

private:
    struct Lane
    {
        std::unique_ptr<CBlowFish> cipher;
        const unsigned char* in = nullptr;
        unsigned char* out = nullptr;
        size_t n = 0;
        bool ok = false;
        std::thread thread;
    };

    CRawCipherAhead(int fd, std::unique_ptr<CBlowFish> cipher);
    void Run();
    void Work();
    void RunLane(Lane& lane);
    bool Decipher(const unsigned char* in, unsigned char* out, size_t n);

    int m_fd;
    std::unique_ptr<CBlowFish> m_cipher;
    Buffer m_buffer;
    // The reader's own: what it asked for.
    bool m_asked = false;
    qint64 m_askedOffset = -1;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_work = false; // asked and not yet done
    bool m_stop = false;
    std::thread m_thread;

    // The lanes beside this thread's own, each round a share of a buffer.
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::mutex m_laneMutex;
    std::condition_variable m_laneWake;
    std::condition_variable m_laneDone;
    unsigned m_round = 0;
    int m_lanesBusy = 0;
    bool m_lanesStop = false;

    static std::atomic<int> s_alive;
};
