#pragma once

#include <QByteArray>
#include <QList>

#include "gnss/drivers/sentence/G2Pirella2.h"
#include "PirellaBench.h"

namespace pirella2bench {

using pirellabench::Lines;

// The second-generation driver on a fake clock (pauses recorded, never
// slept), with the waiting command settable by hand and frames fed as the
// port delivers them.
class Driver : public G2Pirella2
{
public:
    using G2Pirella2::G2Pirella2;
    ~Driver() override { Shutdown(); }
    using G2Base::SetLastCommand;
    using G2Pirella2::CellDataLock;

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
    // Text replies as the port frames them: a line a frame, the prompt its own.
    Fed feedLines(const QList<QByteArray>& lines)
    {
        Fed last{0, 2};
        for (const QByteArray& l : lines)
            last = feed(l);
        return last;
    }

    QList<int> pauses;

protected:
    void Pause(int ms) override { pauses.append(ms); }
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
