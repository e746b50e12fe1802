/*
 * Writes log text to standard output and flushes it at once.
 */
#include "gnss/sdk/Console.h"

#include <cstdio>

namespace PRV7SDK {

void ConsoleWrite(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace PRV7SDK
