// What a Hemisphere receiver answers and streams: "$>" replies (also behind
// the relay prefix), NMEA and "$BIN" blocks, one frame per call as the port
// delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/other/G2Hemisphere.h"
#include "gnss/drivers/other/G2Hemisphere2.h"

namespace qvfuzz {

namespace {

template <class Base>
class HemisphereDriver : public Base
{
public:
    using Base::Base;
    ~HemisphereDriver() override { this->Shutdown(); }
    using G2Base::SetLastCommand;
};

template <class Driver>
void Play(CGPSConfig& config, const QByteArray& command, const QByteArray& stream, int listing)
{
    Driver d(&config);
    if constexpr (std::is_base_of_v<G2Hemisphere2, Driver>)
        d.SetFileListing(listing);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype end = stream.indexOf('\n', at);
        if (stream.mid(at, 4) == "$BIN" && at + 8 <= stream.size()) {
            const auto u8 = [&](qsizetype i) { return qsizetype(static_cast<unsigned char>(stream[i])); };
            end = at + (u8(at + 6) | u8(at + 7) << 8) + 12 - 1;
        }
        if (end < 0 || end >= stream.size())
            end = stream.size() - 1;
        // The port never hands on more than this.
        const QByteArray frame = stream.mid(at, std::min<qsizetype>(end - at + 1, 2000));
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        at = end + 1;
    }
}

} // namespace

// First byte: bit 0 the second class, bits 1-3 its model, bit 4 a file
// listing under way. Then the waiting command up to the first line feed,
// then frames separated by line feeds (a "$BIN" block keeps its line feeds
// up to its own length).
int HemisphereReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::uint32_t kModels[8] = {0x40004,    0x40008,    0x80080020, 0x80220001,
                                             0x80400001, 0x80400002, 0x80400008, 0x80400040};
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? kModels[(data[0] >> 1) & 7] : 0x40001;
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Correction.Mode = (data[0] & 0x20) ? 32 : 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    const int listing = (data[0] & 0x10) ? 1 : 0;
    if (data[0] & 1)
        Play<HemisphereDriver<G2Hemisphere2>>(config, command, stream, listing);
    else
        Play<HemisphereDriver<G2Hemisphere>>(config, command, stream, listing);
    return 0;
}

} // namespace qvfuzz
