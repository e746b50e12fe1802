// What a $PTVQ receiver streams and answers, in raw chunks as the port
// delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"

namespace qvfuzz {

namespace {

class TolvaneDriver : public G2Tolvane2
{
public:
    using G2Tolvane2::G2Tolvane2;
    ~TolvaneDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// First byte: bit 0 the tilt model, bits 1-7 the chunk size. Then the
// waiting command up to the first line feed, then the receiver's bytes.
int TolvaneReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x101000 : 0x100100;
    const std::size_t chunk = std::size_t(data[0] >> 1) * 71 + 1;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    TolvaneDriver d(&config);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(chunk)) {
        const QByteArray slice = stream.mid(at, qsizetype(chunk));
        int verdict = 2;
        d.ProcessReceivedData(slice.constData(), int(slice.size()), &verdict);
    }
    return 0;
}

} // namespace qvfuzz
