// What a KQ GEO receiver streams and answers ("$$KQ" frames, NMEA, the
// board's own packets), in raw chunks as the port delivers them.
#include "FuzzTargets.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"

namespace qvfuzz {

namespace {

class KqDriver : public G2KQGEO
{
public:
    using G2KQGEO::G2KQGEO;
    ~KqDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// First byte: bit 0 the sensor model, bits 1-7 the chunk size. Second
// byte: the number of the command waiting. Then the receiver's bytes.
int KQGEOStream(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? G2KQGEO::kModelM8Mini : G2KQGEO::kModelM8;
    config.WorkingProfile.Mode = 4;
    const qsizetype chunk = qsizetype(data[0] >> 1) * 67 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    KqDriver d(&config);
    const QByteArray waiting = kqgeo::BuildFrame(data[1], {});
    d.SetLastCommand(waiting.constData(), int(waiting.size()));
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const QByteArray slice = stream.mid(at, chunk);
        int verdict = 2;
        d.ProcessReceivedData(slice.constData(), int(slice.size()), &verdict);
    }
    return 0;
}

} // namespace qvfuzz
