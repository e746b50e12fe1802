#pragma once

#include <QByteArray>
#include <QString>

namespace qvfile {

// Replaces the file with the bytes through a temporary file beside it and a
// rename. Every write, the fsync and the close are checked before the rename,
// so a full disk or a read-only file leaves the old file byte for byte. False
// with the reason in *error (the system's text).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// What a save does with a symbolic link at the path: replace the file it
// points at (settings kept on another disk), or put the new file in the
// link's place and leave whatever it pointed at alone (a file the program
// owns by its name, such as a menu entry, is never written through a link
// someone else laid there).
enum class LinkAtPath { Follow, Replace };
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, LinkAtPath links, QString* error = nullptr);

// The same replacement written piece by piece, for files too large to hold
// in memory: a temporary file beside the target takes every Write, and only
// Commit puts it in the target's place. The first failed write is kept, so
// that Commit refuses; an object that goes without a Commit removes its
// temporary and leaves the old file as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString& path, LinkAtPath links = LinkAtPath::Follow);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary could not be made or a write has failed.
    bool IsGood() const { return m_fd >= 0 && m_error.isEmpty(); }
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Syncs, closes and renames the temporary over the target. False with
    // the reason (the system's text) when anything failed on the way.
    bool Commit(QString* error = nullptr);
    QString ErrorText() const { return m_error; }

private:
    void Abandon(int err);

    QByteArray m_finalName;
    QByteArray m_tempName;
    int m_fd = -1;
    QString m_error;
};

// Removes the temporaries that saves interrupted by a kill or power cut left in
// the folder; called where no save of that folder can be running (at start, at
// a project open). The number removed.
int RemoveSaveLeftovers(const QString& folder);

} // namespace qvfile
