// What a GRIL receiver answers and streams: replies with identifiers, parts
// of long replies, JPS text messages and NMEA, one frame per call as the
// port delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/RadioModemSetup.h"
#include "gnss/drivers/other/G2Javad.h"
#include "gnss/drivers/other/G2Marvane.h"

namespace qvfuzz {

namespace {

template <class Base>
class GrilDriver : public Base
{
public:
    using Base::Base;
    ~GrilDriver() override { this->Shutdown(); }
    using G2Base::SetLastCommand;
};

template <class Driver>
void Play(CGPSConfig& config, const QByteArray& command, const QByteArray& stream, RadioModemSetup* radio)
{
    Driver d(&config);
    if constexpr (std::is_base_of_v<G2Javad, Driver>)
        d.AttachRadio(radio);
    d.SetLastCommand(command.constData(), int(command.size()));
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype end = stream.indexOf('\n', at);
        if (end < 0)
            end = stream.size();
        // The port never hands on more than this.
        const QByteArray frame = stream.mid(at, std::min<qsizetype>(end - at, 2000));
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        at = end + 1;
    }
    if constexpr (std::is_base_of_v<G2Javad, Driver>)
        d.AttachRadio(nullptr);
}

} // namespace

// First byte: bit 0 the second class, bit 1 an internal radio record
// attached (first class). Then the waiting command up to the first line
// feed, then frames separated by line feeds.
int GrilReplies(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x04000001 : 0x00080001;
    config.WorkingProfile.Mode = 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    RadioModemSetup radio;
    RadioModemSetup* attached = (data[0] & 2) ? &radio : nullptr;
    if (data[0] & 1)
        Play<GrilDriver<G2Marvane>>(config, command, stream, nullptr);
    else
        Play<GrilDriver<G2Javad>>(config, command, stream, attached);
    return 0;
}

} // namespace qvfuzz
