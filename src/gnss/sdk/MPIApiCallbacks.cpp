#include "gnss/sdk/MPIApiCallbacks.h"

#include "gnss/sdk/Api.h"
#include "gnss/sdk/Console.h"
#include "gnss/sdk/ObservableNames.h"

namespace PRV7SDK {

MPIApiCallbacks::MPIApiCallbacks(Api* api) : m_api(api)
{
    for (auto& f : m_flags)
        f.store(false);
}

MPIApiCallbacks::~MPIApiCallbacks() = default;

void MPIApiCallbacks::subscribe(int index, const std::string& name, bool enable)
{
    m_flags[std::size_t(index)].store(enable);
    if (!m_api || !m_api->ObservableEnable(name, enable))
        ConsoleWrite("Error trying to enable callback.\n");
}

void MPIApiCallbacks::EnableCallback(int index, bool enable)
{
    const auto& names = ObservableNames();
    if (index == kAll) {
        for (const auto& [i, name] : names)
            subscribe(i, name, enable);
        return;
    }
    if (index < 0 || index >= kSubscriptions)
        return;
    const auto it = names.find(index);
    // The one index without an observable keeps its flag only.
    if (it == names.end()) {
        m_flags[std::size_t(index)].store(enable);
        return;
    }
    subscribe(index, it->second, enable);
}

bool MPIApiCallbacks::IsCallbackEnabled(unsigned index) const
{
    return index < unsigned(kSubscriptions) && m_flags[index].load();
}

void MPIApiCallbacks::RadioCommandCompletionCallback(std::int32_t operation, MPI::Radio::RadioOperationResult result)
{
    if (RadioCompletionEmitter)
        RadioCompletionEmitter(operation, result);
    else
        ConsoleWrite("RadioCommandCompletionCallback is empty!\n");
}

} // namespace PRV7SDK
