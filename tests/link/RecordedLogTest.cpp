#include <gtest/gtest.h>

#include <QFile>

#include "link/FrameCollector.h"
#include "support/TestSupport.h"

namespace {

// The receiver maker's published CRC-32 of binary logs.
quint32 novatelCrc(const unsigned char* data, int length)
{
    quint32 crc = 0;
    for (int i = 0; i < length; ++i) {
        quint32 t = (crc ^ data[i]) & 0xFF;
        for (int k = 0; k < 8; ++k)
            t = (t & 1) ? (t >> 1) ^ 0xEDB88320u : t >> 1;
        crc = (crc >> 8) ^ t;
    }
    return crc;
}

} // namespace

// Logs longer than a frame can hold are lost either way; every log that fits
// must come out whole, and a long one must not stop the logs after it.
TEST(RecordedLogs, BinaryLogsOfAReceiverAreFramedWhole)
{
    const QString folder = qvtest::sharedData(QStringLiteral("gnss-logs"));
    if (folder.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    QFile f(folder + QStringLiteral("/oemv_200911218.gps"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (Framing mode : {Framing::NovatelBinary, Framing::NovatelLineFeed}) {
        CFrameCollector c;
        c.SetTerminators("\n");
        int frames = 0;
        int bad = 0;
        for (char ch : bytes) {
            if (!c.CollectByte(static_cast<std::uint8_t>(ch), mode)) {
                if (c.Count() >= CFrameCollector::kSize)
                    c.Reset(); // too long for a frame: the reader reports an overrun
                continue;
            }
            const auto* d = reinterpret_cast<const unsigned char*>(c.Data());
            const int n = c.Count();
            if (n > 28 && d[0] == 0xAA && d[1] == 0x44 && d[2] == 0x12) {
                const quint32 stored = quint32(d[n - 4]) | quint32(d[n - 3]) << 8 | quint32(d[n - 2]) << 16
                                       | quint32(d[n - 1]) << 24;
                if (novatelCrc(d, n - 4) == stored)
                    ++frames;
                else
                    ++bad;
            }
            c.Reset();
        }
        EXPECT_GT(frames, 100) << "mode " << int(mode);
        EXPECT_EQ(bad, 0) << "mode " << int(mode);
    }
}
