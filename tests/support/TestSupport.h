#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include <sys/ioctl.h>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

namespace qvtest {

// A fresh folder per test; removed when the object goes.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Holds the process's file-size limit at bytes while it lives, so a write
// fails part-way (tests run as root, where read-only folders do not refuse).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    unsigned long long m_old = 0;
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Makes a folder refuse new files while the object lives. Tests run as
// root, where permission bits do not bind, so the file system's immutable
// flag (chattr) is set as well; made() is false where neither works.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool made() const { return m_made; }

private:
    QString m_folder;
    bool m_immutable = false;
    bool m_made = false;
};

// Mounts a folder read-only over itself while the object lives: its files
// read as before and every write, create, rename or removal fails with EROFS,
// for root too. Needs root; mounted() is false otherwise, with why().
class ReadOnlyMount
{
public:
    explicit ReadOnlyMount(const QString& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_why;
};

// A small tmpfs of its own, mounted while the object lives, so that a test can
// fill the disk for real (ENOSPC from write, not a size limit). Needs root;
// mounted() is false otherwise, with the reason in why().
class SmallDisk
{
public:
    explicit SmallDisk(unsigned long long bytes);
    // Mounted on that folder (made when missing) instead of one of its own,
    // so that a program finds its files there without being told.
    SmallDisk(unsigned long long bytes, const QString& at);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_at; }
    QString file(const QString& name) const { return m_at + u'/' + name; }
    // A file of these bytes on the disk; false, with why(), when it is not
    // mounted or the file cannot be written.
    bool put(const QString& name, const QByteArray& bytes);
    // Takes every free byte (a filler file), or gives them back.
    bool fill();
    void release();

    // How a save is to be refused: the disk full, or mounted read-only.
    enum Refusal { Full, ReadOnly };
    static const char* name(Refusal r) { return r == Full ? "full disk" : "read-only disk"; }
    // Arms the refusal; false with why() when it cannot be made here.
    bool refuse(Refusal r);

private:
    void mount(unsigned long long bytes);
    QTemporaryDir m_dir;
    QString m_at;
    bool m_mounted = false;
    QString m_why;
    std::unique_ptr<ReadOnlyMount> m_readOnly;
};

// The whole file, or nothing when it cannot be read.
QByteArray ReadAll(const QString& path);

// Path of a fixture under tests/data/.
QString dataFile(const QString& relative);

// Path of a folder of real recorded data beside the project, or empty when
// that folder is absent (tests then skip, saying so).
QString sharedData(const QString& relative);

// Runs the event loop until the condition holds or the time is up; the
// condition's last value.
template <class Pred>
bool PumpUntil(Pred pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Checks the condition until it holds or the time is up, without running
// the event loop (for conditions other threads bring about); the
// condition's last value. The time is only a bound for a test that hangs.
template <class Pred>
bool WaitUntil(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

// True once the bytes written to a pseudo-terminal's other side have been
// read from fd (or fd cannot be asked), within ms; false also once going()
// says to stop. The bytes reach the queue a moment after the write, so an
// empty queue counts only once they have shown there, or after arrivalMs in
// which they may already have been read.
inline bool WaitTerminalRead(int fd, int arrivalMs, int ms, const std::function<bool()>& going = {})
{
    const auto queued = [fd] {
        int n = 0;
        return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
    };
    const auto stopped = [&] { return going && !going(); };
    WaitUntil([&] { return stopped() || queued() != 0; }, arrivalMs);
    return WaitUntil([&] { return stopped() || queued() <= 0; }, ms) && !stopped();
}

} // namespace qvtest
