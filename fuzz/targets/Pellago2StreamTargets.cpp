// What an extended Pellago receiver streams: raw chunks of lines, binary
// logs and "@VXRTCM" frames, cut wherever the port's reads fall.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"

namespace qvfuzz {

namespace {

class Pellago2Driver : public G2Pellago2
{
public:
    using G2Pellago2::G2Pellago2;
    ~Pellago2Driver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

constexpr std::uint32_t kModels[] = {0x02000004, 0x80010010, 0x02000008, 0x80010004};

} // namespace

// First byte: bits 0-1 the model group, bits 2-7 the chunk size step. Then
// the waiting command up to the first line feed, then the stream.
int Pellago2Stream(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = kModels[data[0] & 3];
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Correction.Mode = 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    const qsizetype chunk = 1 + qsizetype(data[0] >> 2) * 97;
    Pellago2Driver d(&config);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        // A copy of its own, as the port hands over.
        const QByteArray bytes(stream.constData() + at, std::min(chunk, stream.size() - at));
        int verdict = 2;
        d.ProcessReceivedData(bytes.constData(), int(bytes.size()), &verdict);
    }
    return 0;
}

} // namespace qvfuzz
