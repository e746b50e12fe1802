#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <functional>
#include <optional>
#include <cstring>

#include "gnss/core/G2Base.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/binarylog/G2Novatel5.h"

// Logs and sentences as an OEM receiver writes them, with their checksums,
// and a receiver that answers the driver's commands.
namespace oem {

// "#NAME,header;data" with its CRC-32 (the receiver's, over the text between
// "#" and "*").
inline QByteArray signLog(const QByteArray& body)
{
    const std::uint32_t crc = G2BaseHelpers::Crc32(body.size() - 1, body.constData() + 1);
    return body + "*" + QByteArray::number(crc, 16).rightJustified(8, '0');
}

inline QByteArray log(const QByteArray& name, const QByteArray& data, int sequence = 0, int week = 1419,
                      const char* seconds = "336208.000")
{
    return signLog("#" + name + ",COM1," + QByteArray::number(sequence) + ",78.5,FINESTEERING," +
                   QByteArray::number(week) + "," + seconds + ",00000040,6145,2724;" + data);
}

inline QByteArray nmea(const QByteArray& body)
{
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

// $PRTKA with its 19 data fields: satellites, fix status (16), ambiguity
// state (17) and solution kind (18); empty texts leave a field out.
inline QByteArray prtka(const char* sats, const char* status, const char* ambiguity, const char* kind)
{
    return oem::nmea(QByteArray("$PRTKA,1530,345600.00,2.5,") + sats +
                     ",0,0,51.11635910984,-114.03833105168,1063.842,0,0,0.012,0.009,0.021," + status + "," +
                     ambiguity + "," + kind + ",0,117");
}

inline const QByteArray kBestPosData =
    "SOL_COMPUTED,NARROW_INT,51.11635910984,-114.03833105168,1063.8416,-16.2712,WGS84,0.0135,0.0084,0.0172,"
    "\"AAAA\",1.000,0.000,12,12,12,12,0,01,0,33";

inline QByteArray versionLog(const char* gpsCardModel)
{
    return log("VERSIONA", QByteArray("2,GPSCARD,\"") + gpsCardModel +
                               "\",\"BFN0360\",\"OEM4G2-3.00-2T\",\"3.200A10\",\"3.000A6\",\"2004/Apr/18\",\"11:09:27\","
                               "ENCLOSURE,\"DL4\",\"NMD03080104\",\"DL4-5\",\"\",\"\",\"2004/Apr/16\",\"15:37:33\"");
}

// The frames of a recording, cut by their own lengths (no CRC looked at).
inline QList<QByteArray> framesOf(const QByteArray& file)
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

// A driver whose pending command a test sets as if it had just been sent.
template <class Driver>
class ParserOf : public Driver
{
public:
    using Driver::Driver;
    ~ParserOf() override { this->Shutdown(); }
    void pend(const QByteArray& command) { this->SetLastCommand(command.constData(), int(command.size())); }
    // The parser's return and verdict for one frame (-1: no verdict).
    int feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int r = this->ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        this->GetData(d);
        return d;
    }
};

using Parser = ParserOf<G2Novatel5>;

// The receiver's side: "<OK" for every command, the canned log after the
// "<OK" of a one-shot request, and replies set for single commands.
struct Receiver
{
    QMap<QByteArray, QByteArray> logs;    // request name ("versiona") -> log line
    QMap<QByteArray, QByteArray> replies; // whole command -> reply
    // Answers first when set and it returns a reply: what sits behind a port.
    std::function<std::optional<QByteArray>(const QByteArray& line)> behind;
    QByteArray respond(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        if (behind)
            if (const std::optional<QByteArray> r = behind(line))
                return *r;
        if (replies.contains(line))
            return replies.value(line);
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 3 && words[0] == "log" && words.last() == "once")
            return "<OK\r\n[COM1]" + logs.value(words[words.size() - 2]);
        return "<OK\r\n[COM1]";
    }
};

} // namespace oem
