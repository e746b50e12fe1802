#pragma once

// The graphics database: the whole segment tree and the kit's settings. The
// application makes one at initialisation and deletes it at exit; a call
// made while none exists gets a private one, so helpers and tests need no
// set-up.

#include <memory>

namespace hk::detail {
struct State;
}

class HDB
{
public:
    HDB();
    ~HDB();
    HDB(const HDB&) = delete;
    HDB& operator=(const HDB&) = delete;

    // Builds the root, the library segments and their aliases. Safe to call
    // again: a database that is initialised stays as it is.
    void Init();

    static HDB* GetCurrent();
    static HDB* EnsureCurrent();

    hk::detail::State& state() { return *m_state; }

private:
    std::unique_ptr<hk::detail::State> m_state;
    bool m_initialised = false;
};
