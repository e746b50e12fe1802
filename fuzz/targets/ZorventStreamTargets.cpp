// The Zorvent receiver's byte stream: module frames, board and modem text
// lines, NovAtel logs, data-collector packets with GSOF pages and ACK/NAK
// bytes, cut into blocks wherever the input says.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/drivers/binarylog/G2Zorvent.h"

namespace qvfuzz {

namespace {

class ZorventDriver : public G2Zorvent
{
public:
    ~ZorventDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// Input: a selector byte (the command waiting: none, module frames, a
// packet or a text command), then blocks, each with a one-byte length, as
// the port's reads hand them over.
int ZorventStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    ZorventDriver d;
    static const char* const modules[] = {"VC", "GC", "GA", "GB", "GQ", "GK", "GT", "FM", "FC", "KB", "FJ"};
    const int selector = data[0];
    QByteArray pending;
    if (selector < 22) {
        // Half of the names with no data, half with one byte.
        pending = G2Zorvent::ModuleFrame(modules[selector % std::size(modules)],
                                         selector < 11 ? QByteArray() : QByteArray(1, char(selector & 3)));
    } else if (selector < 40) {
        pending = dcol::BuildDcolPacket(0x64, dcol::OutputsOffRecord(0), true);
    } else if (selector < 60) {
        pending = "log versiona once\r\n";
    } else if (selector < 80) {
        pending = G2Zorvent::ModuleFrame("GB", QByteArray(31, ' '));
    }
    if (!pending.isEmpty())
        d.SetLastCommand(pending.constData(), int(pending.size()));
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
