/*
 * Keeps a process-wide table from driver class name to maker function, guarded by one mutex, and
 * looks up the class name for a model id.
 */
#include "gnss/core/G2DriverFactory.h"

#include "gnss/config/G2ReceiverModel.h"

#include <QHash>

#include <mutex>

namespace {

struct Registry
{
    std::mutex lock;
    QHash<QString, G2DriverMaker> makers;
};

Registry& registry()
{
    // Built on first use, so registration also works from static initialisers in other sources.
    static Registry r;
    return r;
}

} // namespace

G2DriverChoice G2ChooseDriverClass(std::uint32_t modelId)
{
    const G2ModelDriver d = G2DriverForModel(modelId);
    if (!d.DriverClass)
        return {};
    return {QString::fromLatin1(d.DriverClass), d.PortOpenOption};
}

void G2RegisterDriverClass(const QString& className, G2DriverMaker maker)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.makers.insert(className, std::move(maker));
}

void G2UnregisterDriverClass(const QString& className)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.makers.remove(className);
}

G2Base* G2MakeDriver(const QString& className)
{
    G2DriverMaker maker;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        // The maker is copied out and called after the lock is released, so it may use the
        // registry itself without deadlock.
        maker = r.makers.value(className);
    }
    return maker ? maker() : nullptr;
}
