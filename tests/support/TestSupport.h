#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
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

} // namespace qvtest
