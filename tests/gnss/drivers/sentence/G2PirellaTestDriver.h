#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>

#include "gnss/drivers/sentence/G2Pirella.h"
#include "PirellaFeed.h"

namespace pirellatest {

// The driver with the command waiting set by hand, frames fed as the port
// delivers them, and a restart that holds until the test lets it go.
class Driver : public Feeding<G2Pirella>
{
public:
    using Feeding<G2Pirella>::Feeding;
    ~Driver() override
    {
        release();
        Shutdown();
    }

    void release()
    {
        std::lock_guard<std::mutex> g(m_gate);
        m_open = true;
        m_changed.notify_all();
    }
    bool running() const { return m_RestartingLink.load() == 1; }

protected:
    int RestartLink() override
    {
        std::unique_lock<std::mutex> g(m_gate);
        m_changed.wait(g, [this] { return m_open; });
        return 1;
    }

private:
    std::mutex m_gate;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace pirellatest
