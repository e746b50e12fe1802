// What a Pirella receiver sends: command echoes, prompts, device and modem
// answers and "$@" blocks, cut into frames by the port's own framer, read
// by the drivers of both generations.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/drivers/sentence/G2Pirella.h"
#include "gnss/drivers/sentence/G2Pirella2.h"
#include "link/FrameCollector.h"

namespace qvfuzz {

namespace {

class PirellaDriver : public G2Pirella
{
public:
    using G2Pirella::G2Pirella;
    using G2Base::SetLastCommand;
};

class Pirella2Driver : public G2Pirella2
{
public:
    using G2Pirella2::G2Pirella2;
    using G2Base::SetLastCommand;
};

// Frames of the stream as the port cuts them, each to the driver's parser.
template <class D> void feed(D& d, const QByteArray& stream)
{
    CFrameCollector frames;
    for (char c : stream) {
        const bool complete = frames.CollectByte(std::uint8_t(c), Framing::DollarAt);
        // An overlong frame is dropped by the port, as here.
        if (!complete && frames.Count() < CFrameCollector::kSize)
            continue;
        if (complete && frames.Count() > 0 && frames.Count() < CFrameCollector::kSize) {
            int verdict = 2;
            d.ProcessReceivedData(frames.Data(), frames.Count(), &verdict);
        }
        frames.Reset();
    }
}

} // namespace

// First byte: bit 0 a caster answer is awaited, bits 1-3 the modem kind.
// Then the waiting command up to the first line feed, then the receiver's bytes.
int PirellaReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    PirellaDriver d;
    d.m_NtripServerHandshake = data[0] & 1;
    d.m_ModemKind = (data[0] >> 1) & 7;
    d.SetLastCommand(command.constData(), int(command.size()));
    feed(d, stream);
    // The second generation: the modem and battery blocks, the port prompts
    // and its own readers.
    Pirella2Driver d2;
    d2.SetLastCommand(command.constData(), int(command.size()));
    feed(d2, stream);
    return 0;
}

} // namespace qvfuzz
