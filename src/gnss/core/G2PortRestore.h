#pragma once

#include <atomic>

#include "link/CGPSSerial.h"

// Puts the port back as the caller had it, whichever way a module or radio
// exchange ends, and hands frames back to the driver's parser.
class G2PortRestore
{
public:
    G2PortRestore(CGPSSerial& port, std::atomic<int>& route) : m_port(port), m_route(route)
    {
        port.GetTerminators(m_terminators);
        m_framing = port.GetFrameMode();
        m_check = port.InactivityCheck.load();
    }
    ~G2PortRestore()
    {
        m_route = 0;
        m_port.SetTerminators(m_terminators);
        m_port.SetFrameMode(m_framing, 0);
        m_port.InactivityCheck = m_check;
    }
    G2PortRestore(const G2PortRestore&) = delete;
    G2PortRestore& operator=(const G2PortRestore&) = delete;

private:
    CGPSSerial& m_port;
    std::atomic<int>& m_route;
    char m_terminators[5] = {};
    Framing m_framing = Framing::TextLines;
    int m_check = 1;
};
