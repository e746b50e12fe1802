/*
 * Keeps a process-wide table from class name to factory function, which CreateDynamicObject looks
 * up to build a window. A mutex guards the table, so threads may register and look up at once.
 */
#include "platform/mfc/DynamicCreate.h"

#include <QHash>
#include <mutex>

#include "platform/mfc/Wnd.h"

namespace {

struct Registry
{
    std::mutex lock;
    QHash<QString, DynamicFactory> factories;
};

Registry& registry()
{
    static Registry r;
    return r;
}

DynamicFactory find(const QString& className)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.factories.value(className, nullptr);
}

} // namespace

void RegisterDynamicClass(const QString& className, DynamicFactory factory)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // A null factory takes the name out again.
    if (factory)
        r.factories.insert(className, factory);
    else
        r.factories.remove(className);
}

bool IsDynamicClassRegistered(const QString& className)
{
    return find(className) != nullptr;
}

std::unique_ptr<CWnd> CreateDynamicObject(const QString& className)
{
    // The lock is released before the factory runs, so a constructor may use the registry itself.
    const DynamicFactory factory = find(className);
    return std::unique_ptr<CWnd>(factory ? factory() : nullptr);
}
