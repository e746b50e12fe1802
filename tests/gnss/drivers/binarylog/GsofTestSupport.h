#pragma once
// GSOF reports and data-collector packets as a GSOF board writes them,
// built from the published layouts, and the independent reader of
// gsof_reader.py that reads them back.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <cstring>
#include <initializer_list>

namespace gsoft {

inline QByteArray be(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b & 0xFF));
    return out;
}

inline QByteArray u16(unsigned v)
{
    return be({int(v >> 8), int(v)});
}

inline QByteArray u32(std::uint32_t v)
{
    return be({int(v >> 24), int(v >> 16), int(v >> 8), int(v)});
}

inline QByteArray f32(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return u32(bits);
}

inline QByteArray f64(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return u32(std::uint32_t(bits >> 32)) + u32(std::uint32_t(bits));
}

inline QByteArray record(int type, const QByteArray& body)
{
    return be({type, int(body.size())}) + body;
}

// One packet of a report: STX, status, type, length, transmission, page,
// last page, records, sum, ETX. The driver's own packets have status 0.
inline QByteArray packet(int type, const QByteArray& data, int status = 0x28)
{
    QByteArray p = be({0x02, status, type, int(data.size())}) + data;
    unsigned sum = 0;
    for (qsizetype i = 1; i < p.size(); ++i)
        sum += static_cast<unsigned char>(p[i]);
    return p + be({int(sum & 0xFF), 0x03});
}

inline QByteArray page(int transmission, int index, int last, const QByteArray& records)
{
    return packet(0x40, be({transmission, index, last}) + records);
}

// A report's records over pages of at most size record bytes.
inline QList<QByteArray> pages(int transmission, const QByteArray& records, int size)
{
    QList<QByteArray> out;
    const int last = int((records.size() + size - 1) / size) - 1;
    for (int i = 0; i <= last; ++i)
        out.append(page(transmission, i, last, records.mid(qsizetype(i) * size, size)));
    return out;
}

inline QByteArray positionTime(std::uint32_t ms, int week, int svs, int flags1, int flags2)
{
    return record(1, u32(ms) + u16(unsigned(week)) + be({svs, flags1, flags2, 0}));
}

inline QByteArray position(double latRad, double lonRad, double height)
{
    return record(2, f64(latRad) + f64(lonRad) + f64(height));
}

struct Sv
{
    int prn, system, flags1, elevation, azimuth, snr;
};

inline QByteArray svEntry(const Sv& s)
{
    return be({s.prn, s.system, s.flags1, 0, s.elevation}) + u16(unsigned(s.azimuth)) + be({s.snr, 0, 0});
}

// The reports and files the independent reader saw, one JSON object each;
// empty when python3 could not run.
inline QList<QJsonObject> readBack(const QList<QByteArray>& packets)
{
    QByteArray in;
    for (const QByteArray& p : packets)
        in += p.toHex() + '\n';
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/gnss/drivers/binarylog/gsof_reader.py")});
    if (!py.waitForStarted(30000))
        return {};
    py.write(in);
    py.closeWriteChannel();
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    QList<QJsonObject> out;
    for (const QByteArray& line : py.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    return out;
}

} // namespace gsoft
