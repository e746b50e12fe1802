// The QARN controller's byte stream: caret replies and sensor frames, the
// GSOF board's packets and acknowledgements, the NovAtel board's logs, cut
// into blocks wherever the input says.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/drivers/binarylog/G2QARN.h"

namespace qvfuzz {

namespace {

class QarnDriver : public G2QARN
{
public:
    ~QarnDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// Input: a selector byte (board kind, the caret command waiting), then
// blocks, each with a one-byte length, as the port's reads hand them over.
int QarnStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    QarnDriver d;
    d.m_boardKind = data[0] % 3;
    static const int pending[] = {0, 1, 5, 6, 8, 11, 26, 40, 50, 66, 114, 118, 137};
    const int code = pending[(data[0] / 3) % std::size(pending)];
    if (code != 0) {
        const char command[] = {char(0x5E), char(code), char(0xFF - code), 0, 0};
        d.SetLastCommand(command, int(sizeof command));
    }
    for (std::size_t at = 1; at < size;) {
        const std::size_t n = std::min<std::size_t>(std::size_t(data[at]) * 9 + 1, size - at - 1);
        ++at;
        int verdict = 2;
        d.ProcessReceivedData(reinterpret_cast<const char*>(data + at), int(n), &verdict);
        at += n;
    }
    return 0;
}

} // namespace qvfuzz
