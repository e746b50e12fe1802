#include "frame/HotKeys.h"

#include <map>

namespace {
struct Registration
{
    HWND window;
    UINT key;
};
std::map<int, Registration>& Table()
{
    static std::map<int, Registration> table;
    return table;
}
} // namespace

BOOL RegisterAppHotKey(HWND window, int id, UINT virtualKey)
{
    if (window == HWND_NULL)
        return FALSE;
    auto& t = Table();
    for (const auto& [otherId, r] : t) {
        // A key held by another window stays there, as the system refuses it.
        if (r.key == virtualKey && otherId != id && r.window != window)
            return FALSE;
    }
    auto it = t.find(id);
    if (it != t.end() && it->second.window != window)
        return FALSE;
    t[id] = {window, virtualKey};
    return TRUE;
}

BOOL UnregisterAppHotKey(HWND window, int id)
{
    auto& t = Table();
    auto it = t.find(id);
    if (it == t.end())
        return FALSE;
    if (window != HWND_NULL && it->second.window != window)
        return FALSE;
    t.erase(it);
    return TRUE;
}

HWND AppHotKeyTarget(UINT virtualKey, int* id)
{
    for (const auto& [key, r] : Table()) {
        if (r.key == virtualKey) {
            if (id)
                *id = key;
            return r.window;
        }
    }
    return HWND_NULL;
}

void UnregisterAllAppHotKeys()
{
    Table().clear();
}
