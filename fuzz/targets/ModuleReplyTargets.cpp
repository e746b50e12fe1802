// What receivers, and the modules and radio modems behind them, answer
// while a driver talks to them: caret frames, module text replies, radio
// replies and the OEM4/5 receiver's lines and binary logs.
#include "FuzzTargets.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/binarylog/G2CHC.h"
#include "gnss/drivers/binarylog/G2ComNav.h"
#include "gnss/drivers/binarylog/GsofReport.h"
#include "gnss/drivers/binarylog/G2NMEA.h"
#include "gnss/drivers/binarylog/G2Novatel3.h"
#include "gnss/drivers/binarylog/G2Novatel5.h"
#include "gnss/drivers/binarylog/G2Novatel6.h"
#include "gnss/drivers/binarylog/G2ublox.h"

namespace qvfuzz {

namespace {

// The last command the parsers compare replies with, set as if just sent.
class ReplyDriver : public G2Base
{
public:
    ~ReplyDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

template <class Board>
class OemDriver : public Board
{
public:
    ~OemDriver() override { this->Shutdown(); }
    using G2Base::SetLastCommand;
};

class ComNavDriver : public G2ComNav
{
public:
    ~ComNavDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

class ChcDriver : public G2CHC
{
public:
    ~ChcDriver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

class Oem3Driver : public G2Novatel3
{
public:
    ~Oem3Driver() override { Shutdown(); }
    using G2Base::SetLastCommand;
};

// Input: a selector byte, a command (one length byte, then the bytes), then
// reply frames, each with a two-byte length, as the reader hands them over.
struct Input
{
    int selector = 0;
    QByteArray command;
    QList<QByteArray> frames;
};

bool split(const std::uint8_t* data, std::size_t size, Input& in)
{
    if (size < 2)
        return false;
    in.selector = data[0];
    std::size_t at = 1;
    const std::size_t commandLength = data[at++];
    if (at + commandLength > size)
        return false;
    in.command = QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(commandLength));
    at += commandLength;
    while (at + 2 <= size) {
        std::size_t n = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
        at += 2;
        n = std::min({n, size - at, std::size_t(G2Base::kCommandSize)});
        in.frames.append(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        at += n;
    }
    return true;
}

} // namespace

int ModuleReplies(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    ReplyDriver d;
    d.SetLastCommand(in.command.constData(), int(in.command.size()));
    d.m_SourcetableFetch = (in.selector & 2) ? 1 : 0;
    d.m_NtripOpening = (in.selector & 4) ? 1 : 0;
    for (const QByteArray& f : in.frames) {
        int verdict = 2;
        if (in.selector & 1)
            d.ParseModuleTextReply(f.constData(), int(f.size()), &verdict);
        else
            d.ParseCaretReply(f.constData(), int(f.size()), &verdict);
    }
    return 0;
}

int RadioReplies(const std::uint8_t* data, std::size_t size)
{
    static const int kinds[] = {1, 2, 0x2000000, 8, 0x4000000, 32, 2048, 4096, 0x40000, 0x80000, 256, 0x10000};
    Input in;
    if (!split(data, size, in))
        return 0;
    ReplyDriver d;
    d.m_RadioKind = kinds[std::size_t(in.selector) % std::size(kinds)];
    d.SetLastCommand(in.command.constData(), int(in.command.size()));
    for (const QByteArray& f : in.frames) {
        int verdict = 2;
        d.ParseRadioReply(f.constData(), int(f.size()), &verdict);
    }
    return 0;
}

namespace {
template <class Board>
void feedOem(const Input& in)
{
    OemDriver<Board> d;
    // The parser's state between frames: a link port and the combined GSA.
    if (in.selector & 1)
        std::memcpy(d.m_LinkPort, "com2", 5);
    d.m_CombinedGsa = (in.selector & 2) ? 1 : 0;
    d.m_SourcetableReceiving = (in.selector & 4) ? 1 : 0;
    for (const QByteArray& f : in.frames) {
        d.SetLastCommand(in.command.constData(), int(in.command.size()));
        int verdict = 2;
        d.ProcessReceivedData(f.constData(), int(f.size()), &verdict);
    }
}
} // namespace

// The OEM4/5 parser, or the OEM6 one when the selector says so.
int NovatelReplies(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    if (in.selector & 8)
        feedOem<G2Novatel6>(in);
    else
        feedOem<G2Novatel5>(in);
    return 0;
}

// The ComNav receiver's stream: text replies and binary logs cut by the
// driver's own buffer, whatever the block boundaries.
int ComNavReplies(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    ComNavDriver d;
    d.m_ServerSetup = (in.selector & 1) ? 1 : 0;
    d.SetLastCommand(in.command.constData(), int(in.command.size()));
    for (const QByteArray& f : in.frames) {
        int verdict = 2;
        d.ProcessReceivedData(f.constData(), int(f.size()), &verdict);
    }
    return 0;
}

// The CHC controller's "$$" replies and the board output they carry, for
// either board kind; the selector picks the board and radio.
int ChcReplies(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    ChcDriver d;
    d.m_boardKind = in.selector % 3;
    d.m_radioKind = (in.selector / 3) % 3;
    d.m_batchCount = (in.selector & 0x10) ? 10 : 100;
    for (const QByteArray& f : in.frames) {
        d.SetLastCommand(in.command.constData(), int(in.command.size()));
        int verdict = 2;
        d.ProcessReceivedData(f.constData(), int(f.size()), &verdict);
    }
    return 0;
}

// Data-collector packets into the GSOF page buffer and the reports they
// complete into a working record.
int GsofPages(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    gsof::PageBuffer pages;
    G2Data working;
    for (const QByteArray& f : in.frames)
        if (pages.Take(f) == gsof::PageBuffer::Complete)
            gsof::ApplyRecords(pages.Records(), working, in.selector * 0.01, [] {});
    return 0;
}

// The older receiver's prompts and polled sentences; the decode count of
// one sentence carries into the next.
int Novatel3Replies(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (!split(data, size, in))
        return 0;
    Oem3Driver d;
    for (const QByteArray& f : in.frames) {
        d.SetLastCommand(in.command.constData(), int(in.command.size()));
        int verdict = 2;
        d.ProcessReceivedData(f.constData(), int(f.size()), &verdict);
    }
    return 0;
}

// Lines of an NMEA-only receiver, one driver for the whole input so that
// the parser's state (date, GST, satellites) carries between lines.
int NmeaSentences(const std::uint8_t* data, std::size_t size)
{
    G2NMEA d;
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& line : all.split('\n')) {
        int verdict = 2;
        d.ProcessReceivedData(line.constData(), int(line.size()), &verdict);
    }
    return 0;
}

// A u-blox stream cut into chunks: the first byte sets the chunk size, so
// frames split at every place and the buffer's compaction is exercised.
int UbloxFrames(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t chunk = std::size_t(data[0]) * 37 + 1;
    G2ublox d;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        int verdict = 2;
        d.ProcessReceivedData(reinterpret_cast<const char*>(data + at), int(n), &verdict);
    }
    return 0;
}

} // namespace qvfuzz
