/*
 * Keeps one set of names for the whole process behind a mutex; both are function-local statics, so
 * they are built on first use, even during static initialisation.
 */
#include "platform/mfc/WindowClasses.h"

#include <QSet>
#include <mutex>

namespace {

std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString>& classNames()
{
    static QSet<QString> names;
    return names;
}

} // namespace

bool AfxIsWindowClassRegistered(const QString& name)
{
    std::lock_guard<std::mutex> guard(classLock());
    return classNames().contains(name);
}

bool AfxRegisterWindowClass(const QString& name)
{
    if (name.isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(classLock());
    classNames().insert(name);
    return true;
}
