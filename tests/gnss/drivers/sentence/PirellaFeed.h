#pragma once

#include <QByteArray>
#include <QList>

#include "gnss/core/G2Base.h"

namespace pirellatest {

// A Pirella driver of either generation with the command waiting set by
// hand and frames fed to its parse slot as the port delivers them.
template <class D> class Feeding : public D
{
public:
    using D::D;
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
        const int handled = this->ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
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
};

} // namespace pirellatest
