// The binary logs of a real OEMV receiver through the shared decoder and the
// OEM4/5 parser, against RTKLIB's own reading of the same file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "support/RecordedLogs.h"
#include "support/Rtklib.h"
#include "support/TestSupport.h"
#include "NovatelTestSupport.h"

namespace {

// Returns an empty array when the folder is missing or the file cannot be opened. The tests take
// that as the sign to skip.
QByteArray realLog()
{
    const QString folder = qvtest::sharedData(QStringLiteral("gnss-logs"));
    if (folder.isEmpty())
        return {};
    QFile f(folder + QStringLiteral("/oemv_200911218.gps"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ID is stored low byte first: 0x1F, 0x01 gives 31 + 256 = 287. The casts keep bytes from 0x80
// up from turning negative where char is signed.
int messageId(const QByteArray& frame)
{
    return static_cast<unsigned char>(frame[4]) | static_cast<unsigned char>(frame[5]) << 8;
}

} // namespace

using oem::framesOf;

TEST(NovatelBinaryLog, EveryRealFrameHoldsItsCrcAndAFlippedBitBreaksIt)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    const QList<QByteArray> frames = framesOf(file);
    // Without a lower bound, a recording that yields no frames would pass the loop unchecked.
    ASSERT_GT(frames.size(), 300);
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray& f = frames[i];
        novatel::BinaryFrame decoded;
        ASSERT_TRUE(novatel::ReadFrame(f, &decoded)) << i;
        EXPECT_EQ(decoded.messageId, messageId(f));
        // One bit in the header, one in the body, one in the CRC itself.
        for (qsizetype at : {qsizetype(4), qsizetype(f.size() / 2), f.size() - 1}) {
            QByteArray bad = f;
            // The bit moves with the frame index, so all eight positions get their turn: frame 10
            // flips bit 2.
            bad[at] = char(bad[at] ^ (1 << (i % 8)));
            EXPECT_FALSE(novatel::ReadFrame(bad, &decoded)) << i << " at " << at;
        }
        // The size must match exactly: one byte too few or one too many is refused.
        EXPECT_FALSE(novatel::ReadFrame(f.left(f.size() - 1), &decoded)) << i;
        EXPECT_FALSE(novatel::ReadFrame(f + '\0', &decoded)) << i;
    }
}

TEST(NovatelBinaryLog, BestPositionFramesAgreeWithRtklib)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    if (!rtklib::installed())
        GTEST_SKIP() << "convbin and rnx2rtkp (rtklib) are not installed";

    // RTKLIB's single-point solution of the same observations.
    QByteArray solution;
    ASSERT_TRUE(rtklib::solveNovatel(file, &solution));
    const QList<rtklib::Epoch> theirs = rtklib::epochs(solution);
    ASSERT_GT(theirs.size(), 40);

    CGPSConfig config;
    oem::Parser d(&config);
    int published = 0;
    // The services are shared by the whole process and the callback holds a reference to a local
    // counter, so they must be put back. The checks before the restore are EXPECTs, which do not
    // leave the test early as an ASSERT would.
    G2DriverServices saved = driverServices();
    driverServices().onPositionPublished = [&published](G2Base&, const G2Data&, int mode, int) {
        published += mode == 1 ? 1 : 0;
    };
    QList<rtklib::Epoch> ours;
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
            // Frames without a solution may come only before the first solved one.
            EXPECT_EQ(ours.size(), 0);
            EXPECT_EQ(p.m_Geod.m_Lat, 0.0);
            EXPECT_EQ(p.m_Geod.m_Height, 0.0);
            continue;
        }
        int week = 0;
        unsigned seconds = 0;
        // Turned back into GPS week and seconds so that each epoch can be compared exactly with
        // RTKLIB's.
        G2BaseHelpers::DateToGpsTime(p.GetTime(), &week, &seconds);
        EXPECT_EQ(p.m_TimeBase, 2);
        ours.append({week, double(seconds), p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height});
    }
    driverServices() = saved;
    // Frames without a solution are published too, so the count covers every position frame.
    EXPECT_EQ(published, bestPosFrames);
    EXPECT_EQ(unsolved, 3);

    // Both lists are read with one index below, so unequal lengths must end the test here.
    ASSERT_EQ(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) {
        const rtklib::Epoch& a = ours[i];
        const rtklib::Epoch& b = theirs[i];
        EXPECT_EQ(a.week, b.week) << i;
        EXPECT_EQ(a.seconds, b.seconds) << i;
        const double north = (a.lat - b.lat) * 111320.0;
        // A degree of longitude shrinks with the cosine of the latitude: near 35.87 degrees it is
        // about 90.2 km, against 111.32 km for latitude.
        const double east = (a.lon - b.lon) * 111320.0 * std::cos(b.lat * M_PI / 180.0);
        // The receiver's own fix and RTKLIB's single-point solution are computed separately, so
        // they agree within metres, with more room for height than for the horizontal position.
        EXPECT_LT(std::hypot(north, east), 5.0) << i;
        EXPECT_LT(std::fabs(a.height - b.height), 15.0) << i;
    }
}

// The OEMV recording's golden contents: its whole frames by message (as
// RTKLIB's convbin counts them, when it is at hand) and its first position.
TEST(RecordedLogs, NovatelLogHoldsItsFramesAndItsFirstPosition)
{
    const QByteArray file = realLog();
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    QMap<int, int> ours;
    novatel::BestPos first;
    int positions = 0, solved = 0;
    for (const QByteArray& f : framesOf(file)) {
        novatel::BinaryFrame decoded;
        if (!novatel::ReadFrame(f, &decoded))
            continue;
        // A new ID starts at 0 in the map, so its first frame makes it 1.
        ++ours[decoded.messageId];
        novatel::BestPos p;
        if (decoded.messageId != novatel::kMsgBestPos)
            continue;
        ++positions;
        ASSERT_TRUE(novatel::DecodeBestPos(decoded, &p));
        // The counter rises for solved frames alone, and its old value 0 picks the first of them.
        if (p.status == 0 && solved++ == 0)
            first = p;
    }
    // The counts add up to 317 frames. The 49 under ID 42 are the positions checked below.
    const QMap<int, int> golden{{41, 25}, {42, 49}, {48, 49}, {83, 50}, {140, 46}, {287, 90}, {723, 8}};
    EXPECT_EQ(ours, golden);
    const QMap<int, int> convbin = rtklib::convbinTypes(file, QStringLiteral("nov"));
    // An empty map means there is no count from convbin to compare, so the golden numbers stand
    // alone.
    if (!convbin.isEmpty())
        EXPECT_EQ(convbin, golden) << "convbin counts otherwise";
    // 49 positions, three of them without a solution; the first solved one
    // is an SBAS-aided fix in central Japan.
    EXPECT_EQ(positions, 49);
    EXPECT_EQ(solved, 46);
    // 1e-9 degrees of latitude is about 0.1 mm, so this checks the decoding of the field, not the
    // quality of the fix.
    EXPECT_NEAR(first.latitude, 35.872994185, 1e-9);
    EXPECT_NEAR(first.longitude, 138.389661698, 1e-9);
    EXPECT_NEAR(first.height, 1003.8902, 1e-4);
    EXPECT_EQ(first.satellitesUsed, 9);
    EXPECT_EQ(first.type, 18u);
}
