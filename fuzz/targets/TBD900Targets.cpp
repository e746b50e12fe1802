// What a GSOF-board receiver answers and streams (acknowledgements,
// identification and option packets, GSOF pages), as whole frames.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2TBD900.h"

namespace qvfuzz {

namespace {

class BoardDriver : public G2TBD900
{
public:
    using G2TBD900::G2TBD900;
    ~BoardDriver() override { Shutdown(); }
};

} // namespace

// First byte: bit 0 a board-only model (it stores the identification),
// bits 1-7 unused. Then frames, each after one length byte, as the
// STX-to-ETX framing hands them over (lengths need not be right).
int TBD900Packets(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x30020u : 0x30001u;
    config.WorkingProfile.Mode = 4;
    BoardDriver d(&config);
    std::size_t at = 1;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        const QByteArray frame(reinterpret_cast<const char*>(data + at + 1), qsizetype(n));
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        at += n + 1;
    }
    return 0;
}

} // namespace qvfuzz
