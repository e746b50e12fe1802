#include "job/RawOutputFile.h"

#include "tools/AtomicFile.h"

namespace {

// Writes reach the temporary file in pieces of about this size.
constexpr qsizetype kFlushBytes = 1 << 16;

} // namespace

CRawOutputFile::CRawOutputFile() = default;

CRawOutputFile::~CRawOutputFile()
{
    // Without a Close the temporary goes and an earlier file stays.
    m_file.reset();
}

int CRawOutputFile::Create(const QString& path, int encoding)
{
    m_file.reset();
    m_pending.clear();
    m_failed = false;
    if (path.isEmpty())
        return 0;
    auto file = std::make_unique<qvfile::AtomicFileWriter>(path);
    if (!file->IsGood())
        return 0;
    m_file = std::move(file);
    m_encoding = encoding == 2 || encoding == 3 ? encoding : 1;
    if (m_encoding == 2)
        WriteBytes(QByteArray("\xEF\xBB\xBF", 3));
    else if (m_encoding == 3)
        WriteBytes(QByteArray("\xFF\xFE", 2));
    return 1;
}

int CRawOutputFile::WriteText(const QString& text)
{
    switch (m_encoding) {
    case 2:
        return WriteBytes(text.toUtf8());
    case 3: {
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        return WriteBytes(bytes);
    }
    default: {
        // Straight into what is pending: a copy of every line first was a
        // good part of an export's time. Characters outside Latin-1 become
        // '?', as toLatin1 makes them.
        if (!m_file || m_failed)
            return 0;
        const qsizetype at = m_pending.size();
        m_pending.resize(at + text.size());
        char* out = m_pending.data() + at;
        for (QChar c : text)
            *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
        return m_pending.size() >= kFlushBytes ? Flush() : 1;
    }
    }
}

int CRawOutputFile::WriteBytes(const QByteArray& bytes)
{
    if (!m_file || m_failed)
        return 0;
    m_pending.append(bytes);
    if (m_pending.size() >= kFlushBytes)
        return Flush();
    return 1;
}

int CRawOutputFile::Flush()
{
    if (!m_pending.isEmpty() && !m_file->Write(m_pending))
        m_failed = true;
    m_pending.clear();
    return m_failed ? 0 : 1;
}

int CRawOutputFile::Close()
{
    if (!m_file)
        return m_failed ? 0 : 1;
    if (!m_failed)
        Flush();
    if (m_failed || !m_file->Commit())
        m_failed = true;
    m_file.reset();
    return m_failed ? 0 : 1;
}
