#pragma once

#include <QByteArray>

#include <initializer_list>

#include "gnss/core/G2Base.h"
#include "link/CGPSSerial.h"
#include "support/FrameModule.h"

// Port helpers shared by the exchanges that borrow the receiver port.
namespace porttest {

struct PortState
{
    QByteArray terminators;
    Framing framing = Framing::TextLines;
    int check = 0;
    int route = 0;
    bool operator==(const PortState&) const = default;
};

inline PortState stateOf(G2Base& d)
{
    char t[5] = {};
    d.Port().GetTerminators(t);
    return {QByteArray(t), d.Port().GetFrameMode(), d.Port().InactivityCheck.load(), d.m_ReaderRoute.load()};
}

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

inline QByteArray caret(int command, const QByteArray& data)
{
    return caretFrame(command, data);
}

// Opens the port set up unlike anything the exchanges use, so that a missed
// restore shows. 1 when open.
inline int openUnlikeExchanges(G2Base& d, int port)
{
    d.m_DefaultWait = 1;
    d.Port().InactivityCheck = 0;
    if (d.Port().Open(port, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
        return 0;
    d.Port().SetTerminators("\n");
    d.Port().SetFrameMode(Framing::TextLines, 0);
    d.Port().InactivityCheck = 1;
    d.Port().InactivitySeconds = 30;
    return 1;
}

} // namespace porttest
