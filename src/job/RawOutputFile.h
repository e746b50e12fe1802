#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace qvfile {
class AtomicFileWriter;
}

// A report or export file written from a replay pass: created (an existing
// file is replaced) in the encoding the application's setting names, 2 UTF-8
// and 3 UTF-16LE each with its byte-order mark, any other value 8-bit text.
// A write error is kept, so the caller can tell the file was not written
// whole; nothing after it is written. The text goes to a temporary file
// beside the target, which takes its place only when Close finds every
// write good: a failed pass leaves an earlier file as it was.
class CRawOutputFile
{
public:
    CRawOutputFile();
    ~CRawOutputFile();
    CRawOutputFile(const CRawOutputFile&) = delete;
    CRawOutputFile& operator=(const CRawOutputFile&) = delete;

    // 1 created; 0 not (nothing is made).
    int Create(const QString& path, int encoding);
    bool IsOpen() const { return m_file != nullptr; }
    int GetEncoding() const { return m_encoding; }
    // The text in the file's encoding; line ends are the caller's.
    int WriteText(const QString& text);
    // Bytes as they stand (formats with a code page of their own).
    int WriteBytes(const QByteArray& bytes);
    // 1 when every write and the close succeeded; only then is the file in
    // place.
    int Close();
    bool Failed() const { return m_failed; }

private:
    int Flush();

    std::unique_ptr<qvfile::AtomicFileWriter> m_file;
    QByteArray m_pending;
    int m_encoding = 1;
    bool m_failed = false;
};
