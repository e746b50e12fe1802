// What a Pyrlo receiver answers and streams: bracketed text replies and
// binary messages, one frame per call as the port cuts them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/other/G2Pyrlo.h"

namespace qvfuzz {

namespace {

class PyrloDriver : public G2Pyrlo
{
public:
    using G2Pyrlo::G2Pyrlo;
    ~PyrloDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = 0;
};

// The end of the frame that starts at `at`, as the port's bracket framing
// finds it: a "[...B]" header with its length, else the next line feed.
qsizetype FrameEnd(const QByteArray& s, qsizetype at)
{
    if (s.at(at) == '[') {
        const qsizetype close = s.indexOf(']', at);
        if (close > at + 1 && s.at(close - 1) == 'B' && close + 1 + 9 <= s.size()) {
            const auto u8 = [&](qsizetype i) { return qsizetype(static_cast<unsigned char>(s[i])); };
            return close + 1 + (u8(close + 1) | u8(close + 2) << 8) + 5;
        }
    }
    const qsizetype lf = s.indexOf('\n', at);
    return lf < 0 ? s.size() : lf + 1;
}

} // namespace

// First byte: bit 0 the serial model, bit 1 a correction link, bit 2 the
// automatic L-band source switch, bits 3-7 how far the clock moves per
// frame (minutes). Then the waiting command up to the first line feed, then
// the frames.
int PyrloReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x20000002 : 0x20000001;
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Correction.Mode = (data[0] & 2) ? 4 : 1;
    config.WorkingProfile.LBand.SourceAutoSwitch = (data[0] & 4) ? 1 : 0;
    const std::int64_t step = std::int64_t(data[0] >> 3) * 60000;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    PyrloDriver d(&config);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype end = std::min(FrameEnd(stream, at), stream.size());
        // The port never hands on more than this.
        const QByteArray frame = stream.mid(at, std::min<qsizetype>(end - at, 2000));
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        d.now += step;
        at = std::max(end, at + 1);
    }
    return 0;
}

} // namespace qvfuzz
