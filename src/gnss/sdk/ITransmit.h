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
};

} // namespace PRV7SDK
