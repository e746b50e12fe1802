// What a Pellago receiver streams and answers: text lines and binary logs,
// one frame per call as the port delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2Pellago.h"

namespace qvfuzz {

namespace {

class PellagoDriver : public G2Pellago
{
public:
    using G2Pellago::G2Pellago;
    ~PellagoDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// First byte: bit 0 the binary-output model. Then the waiting command up to
// the first line feed, then frames separated by line feeds (a frame that
// begins with the binary sync keeps its line feeds up to its own length).
int PellagoReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x80010001 : 0x02000001;
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Correction.Mode = 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    PellagoDriver d(&config);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype end = stream.indexOf('\n', at);
        if (stream.mid(at, 3) == QByteArray("\xAA\x44\x12", 3) && at + 10 <= stream.size()) {
            const auto u8 = [&](qsizetype i) { return qsizetype(static_cast<unsigned char>(stream[i])); };
            end = at + u8(at + 3) + (u8(at + 8) | u8(at + 9) << 8) + 4 - 1;
        }
        if (end < 0 || end >= stream.size())
            end = stream.size() - 1;
        // The port never hands on more than this.
        const QByteArray frame = stream.mid(at, std::min<qsizetype>(end - at + 1, 1997));
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        at = end + 1;
    }
    return 0;
}

} // namespace qvfuzz
