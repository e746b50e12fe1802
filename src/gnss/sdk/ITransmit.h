#pragma once

#include <string>

namespace PRV7SDK {

// The byte channel requests leave through. Header only: the port library
// implements it without linking the SDK.
class ITransmit
{
public:
    virtual ~ITransmit() = default;
    // The bytes unchanged; what cannot be sent is the channel's business.
    virtual void Transmit(const std::string& bytes) = 0;
    // Bytes of coming frames that a trace must not show (PINs, passwords).
    virtual void AddTransmitSecret(const std::string& secret) { (void)secret; }
    // From now on the messager traces what arrives, one frame at a time once
    // it knows the frame's secrets; the channel's own trace of received
    // bytes would show them before anyone could.
    virtual void TraceReceivedFrames() {}
    virtual void TraceReceived(const std::string& bytes) { (void)bytes; }
};

} // namespace PRV7SDK
