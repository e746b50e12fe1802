#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

#include "gnss/drivers/sentence/G2Pirella2.h"
#include "PirellaBench.h"
#include "PirellaFeed.h"

namespace pirella2bench {

using pirellabench::Lines;

// The second-generation driver on a fake clock: pauses recorded, never slept.
class Driver : public pirellatest::Feeding<G2Pirella2>
{
public:
    using pirellatest::Feeding<G2Pirella2>::Feeding;
    ~Driver() override { Shutdown(); }
    using G2Pirella2::CellDataLock;

    QList<int> pauses;
    // Run at each pause, on the pausing thread: what the receiver does meanwhile.
    std::function<void(int ms)> onPause;

protected:
    void Pause(int ms) override
    {
        pauses.append(ms);
        if (onPause)
            onPause(ms);
    }
};

// The scripted receiver of the first generation on another port; the raw
// line that ends a pass-through gets no answer, as in command mode.
struct Bench : pirellabench::Bench
{
    explicit Bench(const QByteArray& port = "COM1", std::uint32_t model = 0x10004) : pirellabench::Bench(model)
    {
        receiver.port(port);
        receiver.mute("SSSSSSSSSS");
    }
    // Open, and the prompt learned as the session's first exchange does.
    template <class D> bool session(D& d)
    {
        if (!open(d))
            return false;
        const bool ok = d.OpenSession() == 1;
        receiver.sent();
        if constexpr (requires { d.pauses; })
            d.pauses.clear();
        return ok;
    }
};

inline QByteArray fwd(const QByteArray& line) { return "fwd,Gnss_receiver," + line; }

} // namespace pirella2bench
