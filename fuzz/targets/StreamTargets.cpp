// Bytes from receivers, casters and the user: sentences, binary records,
// source tables, channel frames and typed entries.
#include "coordsys/RTCMTransformation.h"
#include "FuzzTargets.h"

#include <QStringList>
#include <map>
#include <memory>

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2DataSatellite.h"
#include "link/FrameCollector.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CParseEngine.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointFinder.h"

namespace qvfuzz {

namespace {

// The view owns nothing: it stays valid only while the caller's buffer does, and no zero byte
// follows its end.
QByteArrayView viewOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

// One satellite list serves every line of the input, so a later GSV or GSA line meets whatever the
// earlier lines left in it.
int Sentence(const std::uint8_t* data, std::size_t size)
{
    G2DataSatelliteList list;
    const QByteArray all = viewOf(data, size).toByteArray();
    for (const QByteArray& line : all.split('\n')) {
        const QString s = QString::fromLatin1(line).trimmed();
        // The raw line is checked, not the trimmed text, and the result is dropped so that lines
        // with a wrong checksum still reach the field readers.
        G2BaseHelpers::VerifyChecksum(line, int(line.size()));
        const int n = G2BaseHelpers::CountFields(s);
        // The index runs one past the field count, so a count of 3 asks for 0 to 4 and absent
        // fields are read too; the cap of 40 bounds the work on a line full of separators.
        for (int i = 0; i <= qMin(n + 1, 40); ++i) {
            QString text;
            QByteArray bytes;
            // Kept small on purpose of the length limit: a field of eight or more characters
            // cannot fit with its terminator.
            char small[8];
            double d = 0;
            int v = 0;
            unsigned u = 0;
            std::uint64_t u64 = 0;
            G2BaseHelpers::GetField(s, i, text);
            G2BaseHelpers::GetFieldA(s, i, small, sizeof small);
            G2BaseHelpers::GetFieldA(s, i, bytes);
            G2BaseHelpers::GetFieldDouble(s, i, &d);
            G2BaseHelpers::GetFieldInt(s, i, &v);
            G2BaseHelpers::GetFieldUInt(s, i, &u);
            G2BaseHelpers::GetFieldUInt64(s, i, &u64);
        }
        // Fields 2 and 3 are taken from any sentence type, first as an angle pair and then as date
        // and time, so both parsers also get empty and unrelated text.
        QString a, b;
        G2BaseHelpers::GetField(s, 2, a);
        G2BaseHelpers::GetField(s, 3, b);
        G2BaseHelpers::ParseNmeaAngle(a, b);
        G2DateTime when;
        G2BaseHelpers::MakeDateTime(when, a, b);
        list.ParseGsv(nullptr, s);
        list.ParseGsa(nullptr, s, 1);
    }
    return 0;
}

int BinaryRecord(const std::uint8_t* data, std::size_t size)
{
    // Offsets and lengths come from the record itself, as a driver takes
    // them from a header it received.
    const QByteArrayView m = viewOf(data, size);
    // The bound at + 4 keeps both header reads inside the data, and the limit of 256 allows at
    // most 64 rounds.
    for (qsizetype at = 0; at + 4 <= m.size() && at < 256; at += 4) {
        // Subtracting 32768 gives offsets from -32768 to 32767: bytes 04 80 read as 32772 and give
        // 4, while 00 00 gives an offset far before the start.
        const qsizetype off = qsizetype(G2BaseHelpers::ReadUInt16(m, at, ByteOrder::Little)) - 32768;
        // Signed, so bytes FF FE give a length of -2; the helpers below get negative and overlong
        // lengths as they are.
        const int len = int(G2BaseHelpers::ReadInt16(m, at + 2, ByteOrder::Big));
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            G2BaseHelpers::ByteAt(m, off);
            G2BaseHelpers::ReadUInt8(m, off);
            G2BaseHelpers::ReadUInt16(m, off, order);
            G2BaseHelpers::ReadInt16(m, off, order);
            G2BaseHelpers::GetUInt16(m, off, order);
            G2BaseHelpers::GetInt16(m, off, order);
            G2BaseHelpers::ReadUInt32(m, off, order);
            G2BaseHelpers::GetUInt32(m, off, order);
            G2BaseHelpers::ReadInt32(m, off, order);
            G2BaseHelpers::ReadUInt64(m, off, order);
            G2BaseHelpers::ReadDouble(m, off, order);
            char buf[16];
            G2BaseHelpers::ReadBytes(buf, sizeof buf, len, off, m, int(order), 1);
            G2BaseHelpers::CopyBytesTerminated(m, buf, sizeof buf, off, len);
        }
        G2BaseHelpers::VerifyChecksum(m, len);
        G2BaseHelpers::ByteSum(m, off, len);
        G2BaseHelpers::GetRateMs(len);
        G2BaseHelpers::GetRateFlag(len);
        G2DateTime when;
        // Reuses the same four bytes that gave the offset and the length, so the two time
        // arguments are not independent.
        G2BaseHelpers::GpsTimeToDate(when, len, G2BaseHelpers::GetUInt32(m, at, ByteOrder::Little));
    }
    G2BaseHelpers::Crc32(m);
    G2BaseHelpers::Base64Encode(m);
    return 0;
}

// Each line also goes to the entry parser by itself, whatever the table parser made of it, and
// into a fresh mountpoint so that nothing carries over.
int Sourcetable(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    G2DataNTRIPSourcetable table;
    table.ParseSourcetable(answer);
    for (const QByteArray& line : answer.split('\n')) {
        G2DataNTRIPMountpoint m;
        m.ParseSourcetableEntry(QString::fromUtf8(line).trimmed());
    }
    return 0;
}

int RtcmFrames(const std::uint8_t* data, std::size_t size)
{
    // Network bytes in two feeds, so frames split across calls are met too;
    // then everything that reads the decoded set.
    CRTCMTransformaitonMessages set;
    // Rounds down: 5 bytes are fed as 2 and 3, a single byte as 0 and 1.
    const int half = int(size / 2);
    set.InputData(data, half);
    set.InputData(data + half, int(size) - half);
    QString text;
    set.GetTargetSystemText(text);
    set.GetDatumShiftText(text);
    set.GetHorizontalResidualText(text);
    set.GetVerticalResidualText(text);
    set.GetProjectionText(text);
    set.IsMessageUtilized(0x7f);
    return 0;
}

int Frames(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the framing mode, the next four the terminators.
    using F = Framing;
    // The first byte modulo 15 indexes this table, so 17 picks TextWithControls; reordering or
    // adding entries changes what stored inputs exercise.
    static const Framing modes[] = {F::Raw, F::TextLines, F::TextWithControls, F::EachByte, F::StxEtx,
                                    F::DollarAt, F::Caret, F::NovatelBinary, F::Bracketed, F::NovatelLineFeed,
                                    F::RadioModem, F::DollarBin, F::DoubleDollar, F::Hash, F::PashrVst};
    if (size < 5) {
        return 0;
    }
    const Framing mode = modes[data[0] % (sizeof modes / sizeof modes[0])];
    // The fifth element stays zero, so the array is a terminated string even when all four input
    // bytes are non-zero.
    char terminators[5] = {char(data[1]), char(data[2]), char(data[3]), char(data[4]), 0};
    CFrameCollector c;
    c.SetTerminators(terminators);
    const char* bytes = reinterpret_cast<const char*>(data + 5);
    const int n = int(size - 5);
    // Raw data goes in as one chunk and never through CollectByte, hence the return before the
    // loop.
    if (mode == Framing::Raw) {
        c.SetChunk(bytes, n);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (c.CollectByte(std::uint8_t(bytes[i]), mode)) {
            // A frame is read as a whole by the driver.
            volatile char sink = 0;
            // The volatile sink keeps the compiler from dropping these reads, so every byte that
            // Count() promises is really touched before the next one is collected.
            for (int k = 0; k < c.Count(); ++k) {
                sink = sink ^ c.Data()[k];
            }
            (void)sink;
        }
    }
    return 0;
}

namespace {

// Gives typed entries three known points to refer to; 1 and 2 lie 50 apart (30 north, 40 east).
// The map owns the points, so a pointer from FindPoint is good only while this object lives.
class Points : public IPointFinder
{
public:
    Points()
    {
        add(QStringLiteral("1"), 0, 0);
        add(QStringLiteral("2"), 30, 40);
        add(QStringLiteral("A"), -10, 5);
    }
    // The match is exact and case-sensitive: "A" is found, "a" gives null.
    CgPoint* FindPoint(const QString& name) override
    {
        auto it = m_points.find(name);
        return it == m_points.end() ? nullptr : it->second.get();
    }

private:
    void add(const QString& name, double north, double east)
    {
        auto p = std::make_unique<CgPoint>();
        p->setName(name);
        p->setNorthing(north);
        p->setEasting(east);
        p->setElevation(1.0);
        m_points[name] = std::move(p);
    }
    std::map<QString, std::unique_ptr<CgPoint>> m_points;
};

} // namespace

int TypedEntry(const std::uint8_t* data, std::size_t size)
{
    // First byte: units and options; the rest is what the user typed.
    if (size < 1) {
        return 0;
    }
    const std::uint8_t o = data[0];
    // Declared before units, which is given its address, so it is destroyed after it.
    Points points;
    CSurveyUtility units;
    units.SetPointFinder(&points);
    units.SetMessageHook([](const UnitsMessage&) {});
    // Lengths run from 1 to 4 and angles from 1 to 8. For example 0x2D gives length unit 2, angle
    // unit 4, p2p 1, ops 0 and, with bit 7 clear, DirectionType.
    units.SetUnitLen(1 + (o & 3));
    units.SetUnitAng(1 + ((o >> 2) & 7));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CParseEngine engine(units);
    double v = 0;
    QString error;
    const int p2p = (o >> 5) & 1;
    const int ops = (o >> 6) & 1;
    engine.Parse(text, (o >> 7) ? CParseEngine::DistanceType : CParseEngine::DirectionType, &v, &error, p2p, ops);
    // Clears the engine between parses so that the next type does not start from the last one's
    // state; v and error are not reset here.
    engine.Clear();
    engine.Parse(text, CParseEngine::BearingType, &v, &error, p2p, ops);
    engine.Clear();
    engine.Parse(text, CParseEngine::StationType, &v, &error, p2p, ops);
    engine.ParseAngleText(text, &v);
    engine.ParseDistanceText(text, &v);
    int kind = 0;
    engine.ClassifyBearing(text, &kind, &v);
    engine.ClassifyStation(text, &v);
    units.ParseNumber(text);
    return 0;
}

} // namespace qvfuzz
