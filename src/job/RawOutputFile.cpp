#include "job/RawOutputFile.h"

#include <QFile>


CRawOutputFile::~CRawOutputFile()
{
    Close();
}

int CRawOutputFile::Create(const QString& path, int encoding)
{
    Close();
    m_failed = false;
    if (path.isEmpty())
        return 0;
    m_file = std::fopen(QFile::encodeName(path).constData(), "wbe");
    if (!m_file)
        return 0;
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
    default:
        return WriteBytes(text.toLatin1()); // characters outside Latin-1 become '?'
    }
}

int CRawOutputFile::WriteBytes(const QByteArray& bytes)
{
    if (!m_file || m_failed)
        return 0;
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
        m_failed = true;
    return m_failed ? 0 : 1;
}

int CRawOutputFile::Close()
{
    if (!m_file)
        return m_failed ? 0 : 1;
    if (std::fflush(m_file) != 0 || std::ferror(m_file))
        m_failed = true;
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    return m_failed ? 0 : 1;
}
