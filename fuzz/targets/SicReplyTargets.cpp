// What a "#sic" receiver answers and streams, one line at a time as the
// port's line framing delivers them.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2Nethra.h"

namespace qvfuzz {

namespace {

class NethraDriver : public G2Nethra
{
public:
    using G2Nethra::G2Nethra;
    ~NethraDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// The waiting command up to the first line feed, then the receiver's lines.
int NethraReplies(const std::uint8_t* data, std::size_t size)
{
    CGPSConfig config;
    config.WorkingProfile.Model = 0x30200;
    // A rover with the tilt sensor, so that the sensor sentences and the
    // tilt step are read.
    config.WorkingProfile.Mode = 4;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lf = all.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : all.left(std::min<qsizetype>(lf + 1, G2Base::kCommandSize));
    const QList<QByteArray> lines = (lf < 0 ? all : all.mid(lf + 1)).split('\n');
    // Once as GGA is read, once with the shake measurement on.
    for (const int shake : {0, 1}) {
        NethraDriver d(&config);
        d.m_ShakeMode = shake;
        d.SetLastCommand(command.constData(), int(command.size()));
        for (const QByteArray& line : lines) {
            int verdict = 2;
            d.ProcessReceivedData(line.constData(), int(line.size()), &verdict);
        }
    }
    return 0;
}

} // namespace qvfuzz
