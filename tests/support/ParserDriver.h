#pragma once

// A driver whose reply parser a test feeds by hand: the command as if just
// sent, one frame at a time, and the published record read back.

#include <QByteArray>

#include "gnss/core/G2Data.h"

template <class Driver>
class ParserDriver : public Driver
{
public:
    using Driver::Driver;
    ~ParserDriver() override { this->Shutdown(); }
    void pend(const QByteArray& command) { this->SetLastCommand(command.constData(), int(command.size())); }
    // The parser's verdict for one frame, -1 when it released nothing.
    int feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int r = this->ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        this->GetData(d);
        return d;
    }
};
