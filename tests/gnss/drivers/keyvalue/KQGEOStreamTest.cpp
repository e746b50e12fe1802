// A KQ GEO stream made of recorded receiver output: the NovAtel frames of an
// OEMV log and the NMEA of a u-blox log, interleaved with "$$KQ" replies,
// cut into chunks of several sizes. gpsd reads the same NMEA as our peer.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "support/Gpsfake.h"
#include "support/TestSupport.h"

namespace {

// Feeds the parser directly, with no port opened. pend() and idle() set what the driver believes
// it is waiting for.
class Kq : public G2KQGEO
{
public:
    using G2KQGEO::G2KQGEO;
    ~Kq() override { Shutdown(); }
    // Stores a frame as the last command sent, without sending it. An empty payload will do, as
    // the frame still carries the command number.
    void pend(int command)
    {
        const QByteArray f = kqgeo::BuildFrame(command, {});
        SetLastCommand(f.constData(), int(f.size()));
    }
    void idle() { SetLastCommand(nullptr, 0); }
};

// Gives an empty array when the log cannot be opened, which the test takes as the reason to skip.
QByteArray readLog(const char* name)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The whole NovAtel frames of a log, in order.
QList<QByteArray> novatelFrames(const QByteArray& log)
{
    QList<QByteArray> out;
    const auto* u = reinterpret_cast<const unsigned char*>(log.constData());
    qsizetype at = 0;
    // Ten bytes are needed before the two length bytes at offsets 8 and 9 can be read.
    while ((at = log.indexOf("\xaa\x44\x12", at)) >= 0 && at + 10 <= log.size()) {
        // Header length from byte 3, message length from bytes 8 and 9, low byte first, and 4
        // bytes of CRC. A 28-byte header with a 44-byte message makes 76.
        const qsizetype total = qsizetype(u[at + 3]) + (u[at + 8] | (u[at + 9] << 8)) + 4;
        if (at + total > log.size())
            break;
        out << log.mid(at, total);
        // Jumps over the whole frame, so sync bytes that happen to lie inside a message do not
        // start another one.
        at += total;
    }
    return out;
}

QList<QByteArray> nmeaSentences(const QByteArray& log, int count)
{
    // The log also holds binary data. Shutting out "$", "*" and line ends before the checksum
    // keeps a match from running out of a broken sentence into the next one. Latin-1 maps each
    // byte to one character, so the text comes back unchanged.
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*\\r\\n$]*\\*[0-9A-F]{2}"));
    QList<QByteArray> out;
    for (auto it = re.globalMatch(QString::fromLatin1(log)); it.hasNext() && out.size() < count;)
        out << it.next().captured(0).toLatin1();
    return out;
}

struct Reply
{
    int command;
    qsizetype end; // offset just past its last byte in the stream
};

struct Epoch
{
    double lat, lon, height;
};

} // namespace

TEST(KQGEOStream, RecordedStreamInChunks)
{
    const QByteArray oemv = readLog("oemv_200911218.gps");
    const QByteArray ubx = readLog("ubx_20080526.ubx");
    if (oemv.isEmpty() || ubx.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    const QList<QByteArray> frames = novatelFrames(oemv);
    const QList<QByteArray> sentences = nmeaSentences(ubx, 640);
    ASSERT_GT(frames.size(), 300);
    ASSERT_EQ(sentences.size(), 640);

    // Every 25th piece a reply the driver waits for, each behind replies
    // it must not take: a correction acknowledgement and another command's.
    const int waited[] = {131, 101, 106, 203, 210, 202};
    QByteArray stream;
    QList<Reply> replies;
    int gga = 0;
    const qsizetype pieces = std::max(frames.size(), sentences.size());
    for (qsizetype i = 0; i < pieces; ++i) {
        if (i < frames.size())
            stream += frames[i];
        if (i < sentences.size()) {
            stream += sentences[i] + "\r\n";
            // Each GGA sentence should lead to one published position, so this is the number of
            // epochs expected from every pass.
            gga += sentences[i].startsWith("$GPGGA") ? 1 : 0;
        }
        // At pieces 12, 37, 62 and so on. The commands in waited take turns, and each reply gets
        // the payload length chosen below for its command.
        if (i % 25 == 12) {
            const int n = waited[replies.size() % std::size(waited)];
            const int length = n == 203 ? 48 : n == 210 ? 196 : n == 202 ? 4 : 1;
            stream += kqgeo::BuildFrame(109, QByteArray(1, '\0')) + kqgeo::BuildFrame(104, QByteArray(1, '\0'));
            stream += kqgeo::BuildFrame(n, QByteArray(length, '\0'));
            // Noted after the reply was added, so the end is the offset of the next byte in the
            // stream.
            replies.append({n, stream.size()});
        }
    }

    CGPSConfig config;
    config.WorkingProfile.Model = G2KQGEO::kModelM8;
    config.WorkingProfile.Mode = 4;
    const double antenna = config.GetAntennaHeight(1);
    QList<Epoch> ours;
    // A chunk of 1 cuts each frame and sentence at every possible place; the large ones put
    // several into one call.
    for (const int chunk : {1, 7, 64, 1024, 4096}) {
        SCOPED_TRACE(chunk);
        QList<Epoch> epochs;
        // The callback holds a local of this pass, so it is cleared again before epochs goes away.
        driverServices().onPositionPublished = [&epochs](G2Base&, const G2Data& d, int mode, int) {
            if (mode == 1)
                epochs.append({d.m_Position.m_Geod.m_Lat, d.m_Position.m_Geod.m_Lon, d.m_Position.m_Geod.m_Height});
        };
        // Set anew for each pass, because the stream makes the driver clear bit 0x1000, which is
        // checked at the end.
        config.CurrentModel.CorrectionFormats = 0xFFFF;
        Kq d(&config);
        int next = 0, released = 0, wrong = 0;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            const qsizetype end = std::min(stream.size(), at + chunk);
            // Passes over replies that were complete before this chunk. A reply ending at 64 is
            // due in the chunk 0 to 64 and is skipped when the next one starts at 64.
            while (next < replies.size() && replies[next].end <= at)
                ++next;
            if (next < replies.size())
                d.pend(replies[next].command);
            else
                d.idle();
            // 2 means untouched: if the call releases no command, the value is still there
            // afterwards.
            int verdict = 2;
            d.ProcessReceivedData(stream.constData() + at, int(end - at), &verdict);
            const bool due = next < replies.size() && replies[next].end <= end;
            if (due && verdict == kAccepted)
                ++released;
            else if (verdict != 2 || due)
                ++wrong;
        }
        driverServices().onPositionPublished = nullptr;
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(released, 0);
        EXPECT_EQ(d.m_BoardKind.load(), 2);
        EXPECT_EQ(config.CurrentModel.CorrectionFormats, 0xFFFFu & ~0x1000u);
        ASSERT_EQ(epochs.size(), gga);
        if (ours.isEmpty())
            ours = epochs;
        // Compared with the first pass, the one of single bytes, so the chunk size must not change
        // the result.
        for (qsizetype i = 0; i < epochs.size(); ++i)
            EXPECT_DOUBLE_EQ(epochs[i].lat, ours[i].lat);
    }

    // The checks on our own parser have already run by now; only the comparison with gpsd is
    // skipped.
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("log.nmea"), sentences.join("\r\n") + "\r\n");
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.002, 45000,
                                              [](const QByteArray& o) { return o.count("\"class\":\"TPV\"") > 50; });
    QList<Epoch> theirs;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Reports without a position or an ellipsoidal height cannot be compared and are left out.
        if (o.value(u"class").toString() == u"TPV" && o.contains(u"lat") && o.contains(u"altHAE"))
            theirs.append({o.value(u"lat").toDouble(), o.value(u"lon").toDouble(), o.value(u"altHAE").toDouble()});
    }
    ASSERT_GT(theirs.size(), 50) << "gpsfake gave too few reports";
    int matched = 0;
    for (const Epoch& e : ours) {
        for (const Epoch& t : theirs) {
            // 1e-8 degrees is about 1 mm of latitude. Our published height is lower by the antenna
            // height, so that is added back before comparing it with gpsd's.
            if (std::abs(e.lat - t.lat) < 1e-8 && std::abs(e.lon - t.lon) < 1e-8 &&
                std::abs(e.height + antenna - t.height) < 1e-3) {
                ++matched;
                // Stops at the first match, so one of our epochs counts once even if gpsd reports
                // the same position several times.
                break;
            }
        }
    }
    // gpsd may miss the first or last cycle of a log; every other epoch is there.
    EXPECT_GE(matched, ours.size() - 2);
}
