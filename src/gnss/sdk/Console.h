#pragma once

#include <string>

namespace PRV7SDK {

// The SDK's log: standard output, one write per piece so that lines of
// several threads do not interleave within a piece. Never given values
// from a request or reply: they carry PINs and passwords.
void ConsoleWrite(const std::string& text);

} // namespace PRV7SDK
