// What an Ashtech-language receiver answers and streams: "$PASHR" replies,
// NMEA, source-table lines and the binary "$PASHR,VST," block, one frame
// per call as the port delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/other/G2Thales.h"

namespace qvfuzz {

namespace {

class ThalesDriver : public G2Thales
{
public:
    using G2Thales::G2Thales;
    ~ThalesDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
    using G2Thales::SetFileIndex;
};

} // namespace

// First byte: bits 0-1 the model (ProMark, SP80, another), bits 2-3 the file
// index of a listing under way (-1, 0, 1, 2). Then the waiting command up to
// the first line feed, then frames separated by line feeds (a VST block
// keeps its line feeds up to its own length).
int ThalesReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::uint32_t kModels[4] = {G2Thales::kProMark, G2Thales::kSP80, 0x80400001, G2Thales::kSP80};
    CGPSConfig config;
    config.WorkingProfile.Model = kModels[data[0] & 3];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    ThalesDriver d(&config);
    d.SetFileIndex(((data[0] >> 2) & 3) - 1);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype end = stream.indexOf('\n', at);
        if (stream.mid(at, 11) == "$PASHR,VST," && at + 13 <= stream.size()) {
            const auto u8 = [&](qsizetype i) { return qsizetype(static_cast<unsigned char>(stream[i])); };
            end = at + 13 + (u8(at + 11) << 8 | u8(at + 12)) - 1;
        }
        if (end < 0 || end >= stream.size())
            end = stream.size() - 1;
        // The port never hands on more than this; each frame a heap copy of
        // its own size, so a read past it shows.
        const QByteArray frame = stream.mid(at, std::min<qsizetype>(end - at + 1, 2000));
        std::vector<char> exact(frame.begin(), frame.end());
        int verdict = 2;
        d.ProcessReceivedData(exact.data(), int(exact.size()), &verdict);
        at = end + 1;
    }
    return 0;
}

} // namespace qvfuzz
