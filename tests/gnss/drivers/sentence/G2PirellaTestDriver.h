#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>

#include "gnss/drivers/sentence/G2Pirella.h"

namespace pirellatest {

// The driver with the command waiting set by hand, frames fed as the port
// delivers them, and a restart that holds until the test lets it go.
class Driver : public G2Pirella
{
public:
    using G2Pirella::G2Pirella;
    ~Driver() override
    {
        release();
        Shutdown();
    }
    using G2Base::SetLastCommand;

    void pending(const QByteArray& command)
    {
        const QByteArray c = command + "\r\n";
        SetLastCommand(c.constData(), int(c.size()));
    }
    struct Fed
    {
        int handled;
        int verdict;
    };
    Fed feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int handled = ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return {handled, verdict};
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
