#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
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

// The whole blocks from `from` on that lie in bytes [bufStart, bufEnd) and end
// inside the file, up to the first whose length is not a block's; their
// cipher text goes into cipher, one after the other. Returns its size.
size_t GatherRawBlocks(const char* bytes, qint64 bufStart, qint64 bufEnd, qint64 from, qint64 fileSize,
                       std::vector<RawCipherBlock>& blocks, RawBytes& cipher);

// Bytes of a file at an offset through pread: fewer at its end, -1 on error.
qint64 ReadFileAt(int fd, qint64 offset, char* buf, qint64 n);

// The next read buffer of an enciphered raw file, read and deciphered on a
// thread of its own while the reader parses the buffer before: the cipher
// is a third of a reading's work. It reads through a descriptor of its own
// and deciphers with a cipher of its own, so it shares nothing with the
// reader but the buffer it hands over; destroying it waits for its thread.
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

    // Null when the descriptor or the key cannot be had; the reader then
    // deciphers alone.
    static std::unique_ptr<CRawCipherAhead> Start(int fd, const QByteArray& key);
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
    // How many there are, each with its thread.
    static int Alive() { return s_alive.load(); }

private:
    CRawCipherAhead(int fd, std::unique_ptr<CBlowFish> cipher);
    void Run();
    void Work();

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
    static std::atomic<int> s_alive;
};
