#pragma once
// The smallest receiver language the scripted receivers speak: the session
// opens with "HELLO" and a line "OK" accepts any command. Drivers of tests
// derive from it and add what their screen needs; each still calls
// Shutdown() in its own destructor, before its members go.

#include <QByteArray>

#include "gnss/core/G2Base.h"

class HelloProtocolDriver : public G2Base
{
public:
    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        if (QByteArray(frame, length) != "OK")
            return 0;
        *verdict = 0;
        return 1;
    }
    int OpenSession() override { return SendCommand("HELLO\r\n", 0, 1, 1, 0) == kAccepted ? 1 : 0; }
    int ConfigureReceiver() override { return 1; }
    int StartPositionOutput() override { return 1; }
};
