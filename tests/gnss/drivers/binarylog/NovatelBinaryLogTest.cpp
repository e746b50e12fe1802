// The binary logs of a real OEMV receiver through the shared decoder and the
// OEM4/5 parser, against RTKLIB's own reading of the same file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "support/TestSupport.h"
#include "NovatelTestSupport.h"

namespace {

QByteArray realLog()
{
    const QString folder = qvtest::sharedData(QStringLiteral("gnss-logs"));
    if (folder.isEmpty())
        return {};
    QFile f(folder + QStringLiteral("/oemv_200911218.gps"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The frames of the file, cut by their own lengths (no CRC looked at).
QList<QByteArray> framesOf(const QByteArray& file)
{
    QList<QByteArray> frames;
    const auto u8 = [&](qsizetype i) { return static_cast<unsigned char>(file[i]); };
    qsizetype at = 0;
    while ((at = file.indexOf(QByteArray("\xAA\x44\x12", 3), at)) >= 0 && at + 10 <= file.size()) {
        const qsizetype size = qsizetype(u8(at + 3)) + (u8(at + 8) | u8(at + 9) << 8) + 4;
        if (at + size > file.size())
            break;
        frames.append(file.mid(at, size));
        at += size;
    }
    return frames;
}

int messageId(const QByteArray& frame)
{
    return static_cast<unsigned char>(frame[4]) | static_cast<unsigned char>(frame[5]) << 8;
}

struct Epoch
{
    int week;
    double seconds;
    double lat, lon, height;
};

bool run(const QString& program, const QStringList& args, const QString& folder, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

TEST(NovatelBinaryLog, EveryRealFrameHoldsItsCrcAndAFlippedBitBreaksIt)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    const QList<QByteArray> frames = framesOf(file);
    ASSERT_GT(frames.size(), 300);
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray& f = frames[i];
        novatel::BinaryFrame decoded;
        ASSERT_TRUE(novatel::ReadFrame(f, &decoded)) << i;
        EXPECT_EQ(decoded.messageId, messageId(f));
        // One bit in the header, one in the body, one in the CRC itself.
        for (qsizetype at : {qsizetype(4), qsizetype(f.size() / 2), f.size() - 1}) {
            QByteArray bad = f;
            bad[at] = char(bad[at] ^ (1 << (i % 8)));
            EXPECT_FALSE(novatel::ReadFrame(bad, &decoded)) << i << " at " << at;
        }
        EXPECT_FALSE(novatel::ReadFrame(f.left(f.size() - 1), &decoded)) << i;
        EXPECT_FALSE(novatel::ReadFrame(f + '\0', &decoded)) << i;
    }
}

TEST(NovatelBinaryLog, BestPositionFramesAgreeWithRtklib)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    for (const char* tool : {"convbin", "rnx2rtkp"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " (rtklib) is not installed";

    // RTKLIB's single-point solution of the same observations.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile copy(dir.filePath(QStringLiteral("oemv.gps")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(file);
    copy.close();
    ASSERT_TRUE(run(QStringLiteral("convbin"),
                    {QStringLiteral("-r"), QStringLiteral("nov"), QStringLiteral("oemv.gps"), QStringLiteral("-o"),
                     QStringLiteral("o.obs"), QStringLiteral("-n"), QStringLiteral("o.nav")},
                    dir.path()));
    QByteArray solution;
    ASSERT_TRUE(run(QStringLiteral("rnx2rtkp"),
                    {QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("o.obs"), QStringLiteral("o.nav")},
                    dir.path(), &solution));
    QList<Epoch> rtklib;
    for (const QByteArray& line : solution.split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (line.startsWith('%') || w.size() < 5)
            continue;
        rtklib.append({w[0].toInt(), w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4].toDouble()});
    }
    ASSERT_GT(rtklib.size(), 40);

    CGPSConfig config;
    oem::Parser d(&config);
    int published = 0;
    G2DriverServices saved = driverServices();
    driverServices().onPositionPublished = [&published](G2Base&, const G2Data&, int mode, int) {
        published += mode == 1 ? 1 : 0;
    };
    QList<Epoch> ours;
    int bestPosFrames = 0, unsolved = 0;
    for (const QByteArray& f : framesOf(file)) {
        if (messageId(f) != novatel::kMsgBestPos)
            continue;
        ++bestPosFrames;
        EXPECT_EQ(d.feed(f), -1); // a periodic log never gives a verdict
        const G2DataPosition p = d.published().m_Position;
        if (p.m_SolutionType == G2SolNone) {
            // The receiver's first frames have no solution: no position.
            ++unsolved;
            EXPECT_EQ(ours.size(), 0);
            EXPECT_EQ(p.m_Geod.m_Lat, 0.0);
            EXPECT_EQ(p.m_Geod.m_Height, 0.0);
            continue;
        }
        int week = 0;
        unsigned seconds = 0;
        G2BaseHelpers::DateToGpsTime(p.GetTime(), &week, &seconds);
        EXPECT_EQ(p.m_TimeBase, 2);
        ours.append({week, double(seconds), p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height});
    }
    driverServices() = saved;
    EXPECT_EQ(published, bestPosFrames);
    EXPECT_EQ(unsolved, 3);

    ASSERT_EQ(ours.size(), rtklib.size());
    for (int i = 0; i < ours.size(); ++i) {
        const Epoch& a = ours[i];
        const Epoch& b = rtklib[i];
        EXPECT_EQ(a.week, b.week) << i;
        EXPECT_EQ(a.seconds, b.seconds) << i;
        const double north = (a.lat - b.lat) * 111320.0;
        const double east = (a.lon - b.lon) * 111320.0 * std::cos(b.lat * M_PI / 180.0);
        EXPECT_LT(std::hypot(north, east), 5.0) << i;
        EXPECT_LT(std::fabs(a.height - b.height), 15.0) << i;
    }
}
