/*
 * Creates a POSIX shared-memory object, maps it for reading and writing, and removes both the
 * mapping and the name when done. Create closes an earlier block first, so an object holds at most
 * one, and it sets name, address and size together only after the mapping has succeeded. ReadInt
 * and Close take a null address to mean that no block is held.
 */
#include "platform/win/SharedBlock.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SharedBlock::~SharedBlock()
{
    Close();
}

bool SharedBlock::Create(const QString& prefix, std::size_t size, QString* error)
{
    Close();
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Prefix, process id and 64 random bits as 16 hex digits; a name already in use costs one
        // of the eight tries, and the next try draws new bits.
        const QString name = QStringLiteral("/%1-%2-%3")
                                 .arg(prefix)
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray native = name.toLocal8Bit();
        const int fd = ::shm_open(native.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        void* data = MAP_FAILED;
        if (::ftruncate(fd, off_t(size)) == 0)
            data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // Kept now because close and shm_unlink may overwrite errno before the message is made.
        const int saved = errno;
        ::close(fd);
        if (data == MAP_FAILED) {
            ::shm_unlink(native.constData());
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(saved));
            return false;
        }
        m_name = name;
        m_data = data;
        m_size = size;
        return true;
    }
    if (error)
        *error = QStringLiteral("no free shared-memory name");
    return false;
}

int SharedBlock::ReadInt(std::size_t offset) const
{
    if (!m_data || offset + sizeof(std::int32_t) > m_size)
        return 0;
    std::int32_t v = 0;
    std::atomic_thread_fence(std::memory_order_acquire);
    // Copied as bytes, so the offset need not be aligned for an int32.
    std::memcpy(&v, static_cast<const char*>(m_data) + offset, sizeof v);
    return v;
}

void SharedBlock::Close()
{
    if (m_data) {
        ::munmap(m_data, m_size);
        ::shm_unlink(m_name.toLocal8Bit().constData());
    }
    m_data = nullptr;
    m_size = 0;
    m_name.clear();
}
