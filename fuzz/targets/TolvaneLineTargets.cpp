// What an older $PTVQ receiver answers, framed as the port frames text
// lines: printable bytes only, each carriage return ending one frame.
#include "FuzzTargets.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Tolvane.h"

namespace qvfuzz {

namespace {

class TolvaneLineDriver : public G2Tolvane
{
public:
    using G2Tolvane::G2Tolvane;
    ~TolvaneLineDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

} // namespace

// First byte: bit 0 a classic model. Then the waiting command up to the
// first line feed, then the receiver's bytes.
int TolvaneLines(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CGPSConfig config;
    config.WorkingProfile.Model = (data[0] & 1) ? 0x100010 : 0x100001;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lf = rest.indexOf('\n');
    const QByteArray command = lf < 0 ? QByteArray() : rest.left(std::min<qsizetype>(lf, G2Base::kCommandSize));
    const QByteArray stream = lf < 0 ? rest : rest.mid(lf + 1);
    TolvaneLineDriver d(&config);
    d.SetLastCommand(command.constData(), int(command.size()));
    QByteArray frame;
    auto deliver = [&] {
        int verdict = 2;
        d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        frame.clear();
    };
    for (const char c : stream) {
        if (c == '\r')
            deliver();
        else if (c >= 32 && c <= 126)
            frame.append(c);
    }
    if (!frame.isEmpty())
        deliver();
    return 0;
}

} // namespace qvfuzz
