// The OEM4/5 driver's correction link, raw logging and files against a
// receiver scripted on a pseudo-terminal; behind its port a scripted modem
// decodes each "sendhex" packet and, for the source table, talks to a real
// caster.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "NovatelBench.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/ParameterBlock.h"
#include "gnss/drivers/binarylog/SendHex.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

using novatelbench::Bench;
using novatelbench::Driver;
using novatelbench::kOutputA;
using novatelbench::Lines;

namespace {

// One decoded modem packet.
struct Packet
{
    // Taken from bytes 4 to 7 of the packet. The data are whatever follows the 20-byte header.
    std::uint32_t code = 0;
    QByteArray data;
};

// The modem behind the receiver's port: "sendhex" packets are decoded and
// answered in "#PASS" logs; code 1 opens a real TCP connection, code 4 data
// goes to it and what comes back is returned cut at awkward places.
struct ScriptedModem
{
    // Guards the packet list, which the receiver's thread fills while the test reads it through
    // taken().
    std::mutex lock;
    QList<Packet> packets;
    int disconnectAnswersAt = 1; // the send that is answered
    bool bearerAnswers = true;
    // Counts over the modem's whole life and is not reset. With an answer set at 3, the first two
    // disconnects get a bare "<OK" and the third and later ones get the success text.
    int disconnects = 0;
    // -1 until a code 1 packet opens a connection. The destructor closes it, since relay() leaves
    // it open.
    int socket = -1;

    ~ScriptedModem()
    {
        if (socket >= 0)
            ::close(socket);
    }

    // Wraps modem text into the logs in which the receiver passes on what its port hears. CR and
    // LF are first written as the four characters \x0d and \x0a, and the cut is made afterwards,
    // so it can fall inside an escape. "OK\r\n" with a cut of 4 gives "OK\x", "0d\x" and "0a",
    // with counts 4, 4 and 2. The driver has to join the pieces before decoding. An empty text
    // gives no log at all.
    static QByteArray passLogs(const QByteArray& text, int cut)
    {
        QByteArray escaped = text;
        escaped.replace("\r", "\\x0d").replace("\n", "\\x0a");
        QByteArray out;
        for (qsizetype at = 0; at < escaped.size(); at += cut) {
            const QByteArray part = escaped.mid(at, cut);
            out += oem::log("PASSCOM2A", QByteArray::number(part.size()) + "," + part) + "\r\n";
        }
        return out;
    }

    // Answers one command line. A line that is not a "sendhex" returns no value, which leaves it
    // to the bench's own script. The checks go from the outside in: number of words, number of
    // bytes, signature, then the length inside the packet.
    std::optional<QByteArray> answer(const QByteArray& line)
    {
        if (!line.startsWith("sendhex "))
            return std::nullopt;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 4)
            return QByteArray("<ERROR:Invalid");
        const QByteArray bytes = QByteArray::fromHex(words[3]);
        // The decoder skips characters that are not hex digits, so comparing the result with the
        // declared count catches a bad digit as well as a wrong count.
        if (bytes.size() != words[2].toInt())
            return QByteArray("<ERROR:Count");
        // Short or unsigned contents are radio frames. They get an "OK" but are not recorded, so
        // taken() shows modem packets only.
        if (bytes.size() < 20 || !bytes.startsWith(QByteArray::fromHex("bb883311")))
            return "<OK\r\n" + passLogs("OK", 80); // radio frames
        // Reads four bytes, lowest first. Each byte goes through unsigned char, since a byte such
        // as 0xF2 could otherwise be negative and fill the upper bits of the result.
        const auto word = [&](int at) {
            return std::uint32_t(static_cast<unsigned char>(bytes[at])) |
                   std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                   std::uint32_t(static_cast<unsigned char>(bytes[at + 3])) << 24;
        };
        // The packet is recorded before its length is checked, so a test can still see one that
        // the modem answers with "Error".
        Packet p{word(4), bytes.mid(20)};
        {
            std::lock_guard<std::mutex> g(lock);
            packets.append(p);
        }
        if (int(word(8)) != p.data.size())
            return "<OK\r\n" + passLogs("Error", 80);
        switch (p.code) {
        case 5:
            // Without the success text the receiver has accepted the command but the modem has
            // stayed silent, which is the state that makes the driver send the disconnect again.
            return "<OK\r\n" + (++disconnects >= disconnectAnswersAt ? passLogs("PACKET_TYPE_DISCONNECT successful.", 80)
                                                                     : QByteArray());
        case 23:
            // The text has 50 characters and is cut at 20, so it arrives as three logs of 20, 20
            // and 10. A driver that looked at each log alone would not find the complete sentence.
            return "<OK\r\n" + (bearerAnswers ? passLogs("Setting GPRS Wireless bearer selection successful!", 20)
                                              : QByteArray());
        case 34:
        // Cut at 12, the 33 characters arrive as 12, 12 and 9.
        case 35: return "<OK\r\n" + passLogs("TCP Connection request succeeded!", 12);
        case 1: return "<OK\r\n" + (connectTo(p.data) ? passLogs("OK", 80) : passLogs("Error", 80));
        // This packet gets no modem text, so a driver that waited for one would run into its
        // timeout.
        case 27: return QByteArray("<OK");
        // The caster's answer is returned in pieces of 37 characters, which do not follow its
        // lines.
        case 4: return "<OK\r\n" + passLogs(relay(p.data), 37);
        default: return "<OK\r\n" + passLogs("Error", 80);
        }
    }

    // Opens the connection named in a code 1 packet. The address must be a dotted IPv4 address
    // with a port, because inet_pton does not look up names; anything else returns false and the
    // modem answers "Error".
    bool connectTo(const QByteArray& address)
    {
        // "socket://host:port" and its NUL.
        const QByteArray a = address.left(address.indexOf('\0'));
        if (!a.startsWith("socket://"))
            return false;
        const QList<QByteArray> hp = a.mid(9).split(':');
        if (hp.size() != 2)
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(std::uint16_t(hp[1].toInt()));
        if (inet_pton(AF_INET, hp[0].constData(), &to.sin_addr) != 1)
            return false;
        // Kept in the member and not in a local, because the code 4 packet that follows sends its
        // request through it.
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        return ::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }

    // The request goes out; the caster's answer is read until it closes.
    QByteArray relay(const QByteArray& data)
    {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it the signal would end
        // the whole test program. A missing connection or a partial send gives an empty answer,
        // and so a bare "<OK".
        if (socket < 0 || ::send(socket, data.constData(), size_t(data.size()), MSG_NOSIGNAL) != data.size())
            return {};
        QByteArray got;
        char buffer[4096];
        pollfd p{socket, POLLIN, 0};
        // Ten seconds is the limit for each wait, not for the whole answer. The loop also ends
        // when the caster closes the connection, which is the normal end of a source table.
        while (::poll(&p, 1, 10000) > 0) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
    }

    // Returns a copy made under the lock, so the test can walk through it while the modem goes on
    // receiving.
    QList<Packet> taken()
    {
        std::lock_guard<std::mutex> g(lock);
        return packets;
    }
};

// A bench whose receiver has the modem behind its port 2.
struct ModemBench : Bench
{
    ScriptedModem modem;
    explicit ModemBench(std::uint32_t model) : Bench(model)
    {
        // Puts the modem into the receiver's answer path. Lines it does not claim are answered by
        // the replies of the bench, so a test can script both sides.
        oemRx.behind = [this](const QByteArray& line) { return modem.answer(line); };
        structProfileG2& p = config.WorkingProfile;
        p.Correction.Mode = 8;
        // Ports count from zero, so 1 is com2. Together with the values below it gives "com com2
        // 115200 n 8 1 n off on", and message 2 gives the rtcmv3 format in the rover lines.
        p.Correction.Port.Port = 1;
        p.Correction.Port.Baud = 115200;
        p.Correction.Port.DataBits = 8;
        p.Correction.Port.StopBits = 1;
        p.Correction.Port.Parity = 0;
        p.Correction.Port.Flow = 0;
        p.Correction.Message = 2;
    }
};

// Splits packet data into its fields. A line feed closes each field, so the result ends with an
// empty entry: "a\nb\n" gives "a", "b" and "". The data must end in a NUL, which is cut off
// without a check.
QList<QByteArray> fields(const QByteArray& data)
{
    QByteArray d = data;
    d.chop(1); // the terminating NUL
    return d.split('\n');
}

} // namespace

// Takes each kind of packet apart again after it has been turned into a command line, and then
// tests the length limit from both sides.
TEST(Novatel5Link, SendHexTextsOfEveryPacket)
{
    // Reused for the two length tests at the end. The packets in the table are separate objects
    // made with new, and the loop deletes them.
    ParameterBlock b;
    struct Case
    {
        const char* name;
        ParameterBlock* packet;
        std::uint32_t code;
    };
    // An array, so that sizeof gives its length. One is taken off below to leave out the closing
    // NUL, which is not part of the request.
    const char raw[] = "GET / HTTP/1.0\r\n\r\n";
    // Each function fills the block it is given and returns it, so the result is the pointer that
    // has to be deleted. The loop checks it for null before use.
    const Case cases[] = {
        {"socket", ParameterBlock::SetSocketAddress(new ParameterBlock, "caster.example", 2101), 1},
        {"data", ParameterBlock::SetRawData(new ParameterBlock, raw, int(sizeof raw - 1)), 4},
        {"disconnect", ParameterBlock::SetType5(new ParameterBlock), 5},
        {"bearer", ParameterBlock::SetConnectRequest(new ParameterBlock, "u", "p", "apn", 0), 23},
        {"after socket", ParameterBlock::SetType27(new ParameterBlock), 27},
        {"tcp", ParameterBlock::SetCasterRequest(new ParameterBlock, "u", "p", "h", 80, ""), 34},
        {"ntrip", ParameterBlock::SetCasterRequestEx(new ParameterBlock, "u", "p", "h", 80, "MNT", 1), 35},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.packet, nullptr) << c.name;
        const QByteArray line = G2Novatel5::FormatSendHex("com2", *c.packet);
        const QList<QByteArray> words = line.split(' ');
        ASSERT_EQ(words.size(), 4) << c.name;
        EXPECT_EQ(words[0], "sendhex");
        EXPECT_EQ(words[1], "com2");
        // The count in the line is the 20-byte header plus the data, not the number of hex digits,
        // which is twice as large.
        EXPECT_EQ(words[2].toInt(), 20 + c.packet->m_Data.size()) << c.name;
        EXPECT_EQ(words[3], words[3].toLower()) << c.name;
        const QByteArray bytes = QByteArray::fromHex(words[3]);
        EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("bb883311"))) << c.name;
        // Looks at the lowest byte of the code, which is enough because all codes in the table are
        // below 256.
        EXPECT_EQ(static_cast<unsigned char>(bytes[4]), c.code) << c.name;
        EXPECT_EQ(bytes.mid(20), c.packet->m_Data) << c.name;
        delete c.packet;
    }
    // The receiver takes 2000 bytes: a packet one byte too long is not sent.
    // With its CR LF: 1998 bytes of command at most.
    const int room = (1998 - int(QByteArray("sendhex com2 1000 ").size())) / 2 - 20;
    const QByteArray fits(room, 'x');
    // The prefix "sendhex com2 1000 " has 18 characters, so room is (1998 - 18) / 2 - 20 = 970.
    // The packet then has 990 bytes, a count of three digits, and the line is 17 + 1980 = 1997
    // characters long.
    EXPECT_EQ(G2Novatel5::FormatSendHex("com2", *ParameterBlock::SetRawData(&b, fits.constData(), room)).size(),
              1997);
    const QByteArray over(room + 1, 'x');
    // One more data byte gives 991 bytes and 17 + 1982 = 1999 characters, one above the limit. The
    // result is an empty line, not a shortened one.
    EXPECT_TRUE(G2Novatel5::FormatSendHex("com2", *ParameterBlock::SetRawData(&b, over.constData(), room + 1)).isEmpty());
}

// The fourth byte is chosen so that all four add up to a multiple of 256. For channel 10 the first
// three are 1 + 3 + 10 = 14, and 256 - 14 = 242 is the F2 in the line below.
TEST(Novatel5Link, RadioChannelFramesSumToZero)
{
    // 251 and 252 lie at the wrap: the first three bytes add up to 255 and 256, so the last byte
    // has to be 1 and then 0.
    for (int channel : {0, 1, 10, 126, 251, 252}) {
        const QByteArray f = novatel::RadioChannelFrame(channel);
        ASSERT_EQ(f.size(), 4) << channel;
        unsigned sum = 0;
        for (char c : f)
            sum += static_cast<unsigned char>(c);
        EXPECT_EQ(sum % 256, 0u) << channel;
        EXPECT_EQ(static_cast<unsigned char>(f[2]), unsigned(channel));
    }
    // Radio frames are written in upper case, unlike the modem packets, whose line must be all
    // lower case.
    EXPECT_EQ(novatel::SendHexLine("com2", novatel::RadioChannelFrame(10), true, novatel::HexCase::Upper),
              "sendhex com2 4 01030AF2");
    // 252 is the highest channel that gets a frame. Values outside the range give an empty frame,
    // which callers can test for before sending.
    for (int channel : {-1, 253, 255, 300})
        EXPECT_TRUE(novatel::RadioChannelFrame(channel).isEmpty()) << channel;
}

// Starts the link for each link type and compares everything the receiver gets. The output is
// stopped first and restarted last, also when the link fails in between.
TEST(Novatel5Link, LinkSequencesByModelAndLinkType)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<void(structProfileG2&)> setup;
        QMap<QByteArray, QByteArray> replies;
        // With 1 the rover input is set up as part of the link, as in the rtcm3 case; the cases
        // with 0 stop after the port and the radio.
        int type;
        int result;
        Lines commands;
    };
    const Lines stop = {"unlogall thisport"};
    // Begins with an output stop of its own. As it runs inside the link's stop, its restart just
    // lowers the depth, and the output list appears once at the very end.
    const Lines rover = {"unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
                         "rtkbaseline unknown", "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"",
                         "psrdiffsource auto \"any\""};
    const Lines port = {"com com2 115200 n 8 1 n off on", "interfacemode com2 novatel novatel"};
    // Copies model and channel into the returned setup, which is called later, in the loop.
    const auto radio = [](int model, int channel) {
        return [=](structProfileG2& p) {
            p.Correction.Mode = 4;
            p.Radio.Model = model;
            p.Radio.Channel = channel;
        };
    };
    // Both port lines go out even if the first is refused, but a refused or unanswered one keeps
    // the rover and radio parts from being sent. A radio set-up opens the pass-through log before
    // its first frame, so that the radio's answers can be seen, and closes it after the last.
    // Channel 253 has no frame, so that case fails before anything is sent to the radio. Link mode
    // 1024 does not touch the receiver's port at all.
    const Case cases[] = {
        {"no link", 0x800001, [](structProfileG2& p) { p.Correction.Mode = 1; }, {}, 1, 1, stop + kOutputA},
        // The rover input's own restart is inside the link's stop: one restart.
        {"device, rover rtcm3", 0x800001, [](structProfileG2& p) { p.Correction.Mode = 2; }, {}, 1, 1,
         stop + port + rover + Lines{"interfacemode com2 rtcmv3 novatel", "unlog com2 gpgga"} + kOutputA},
        {"port line refused", 0x800001, [](structProfileG2& p) { p.Correction.Mode = 2; },
         {{"com com2 115200 n 8 1 n off on", "<ERROR:Invalid"}}, 1, 0, stop + port + kOutputA},
        // Unanswered counts as refused: the link is not there.
        {"port line unanswered", 0x800001, [](structProfileG2& p) { p.Correction.Mode = 2; },
         {{"interfacemode com2 novatel novatel", ""}}, 1, 0, stop + port + kOutputA},
        {"radio 4 channel 10", 0x800001, radio(4, 10), {}, 0, 1,
         stop + port +
             Lines{"log passcom2a onnew", "sendhex com2 3 2B2B2B", "sendhex com2 4 01030AF2", "sendhex com2 3 011EE1",
                   "sendhex com2 4 011D00E2", "unlog passcom2a"} +
             kOutputA},
        {"radio channel out of range", 0x800001, radio(0x4000, 253), {}, 0, 0, stop + port + kOutputA},
        {"other radio", 0x800001, radio(2, 10), {}, 0, 1, stop + port + kOutputA},
        {"internet link", 0x800001, [](structProfileG2& p) { p.Correction.Mode = 1024; }, {}, 0, 1, stop + kOutputA},
    };
    for (const Case& c : cases) {
        ModemBench b(c.model);
        b.oemRx.replies = c.replies;
        c.setup(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(d.StartDataLink(c.type, 0, 0, 0, 0, 0), c.result) << c.name;
        // The flag is set whatever the result, so a failed start also has to be followed by a
        // stop.
        EXPECT_EQ(d.m_AlertFlag.load(), 1) << c.name;
        EXPECT_EQ(b.lines(), c.commands) << c.name;
    }
}

// Stopping takes the correction sources away and ends the logs on all ports. One model sends a
// further command and clears the status text; the module board uses numbered commands instead.
TEST(Novatel5Link, StopByModel)
{
    struct Case
    {
        std::uint32_t model;
        int mode;
        Lines commands;
    };
    const Lines none = {"rtksource none", "psrdiffsource none", "unlogall all_ports"};
    const Case cases[] = {
        {0x800001, 2, none},
        {0x1000002, 8, none + Lines{"comvout aux off"}},
    };
    for (const Case& c : cases) {
        ModemBench b(c.model);
        b.config.WorkingProfile.Correction.Mode = c.mode;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The state of a running link is set by hand, so the recorded commands are those of the
        // stop alone.
        d.m_AlertFlag = 1;
        d.m_Working.m_Correction.m_Status = QStringLiteral("Connected to internet");
        EXPECT_EQ(d.StopDataLink(), 1) << std::hex << c.model;
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        EXPECT_EQ(b.lines(), c.commands) << std::hex << c.model;
        // The status text goes away on 0x1000002 only; for the other model it must still be there.
        EXPECT_EQ(d.m_Working.m_Correction.m_Status.isEmpty(), c.model == 0x1000002) << std::hex << c.model;
    }
    // The module board: its link commands 8, 25 and 24 inside the stop.
    ModemBench b(0x20001);
    // All three commands are scripted with an empty answer, and they have to arrive in this order.
    for (int c : {8, 25, 24})
        b.module.caretReplies[c] = caretFrame(c, {});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(b.moduleCommands(), (QList<int>{8, 25, 24}));
}

// The modem model: the bearer, then the TCP client; the disconnect packet
// answered only at its third send; the secrets never in the trace.
TEST(Novatel5Link, ModemBearerAndTcpClientKeepTheirSecretsOutOfTheTrace)
{
    qvtest::TempFolder dir;
    // A global switch, turned on before the driver opens its port and off again after the port is
    // closed.
    CGPSSerial::SetTraceSetting(1);
    ModemBench b(0x1000002);
    b.modem.disconnectAnswersAt = 3;
    structProfileG2& p = b.config.WorkingProfile;
    p.Mobile.Mode = 4;
    std::strcpy(p.Mobile.GSM.APN, "internet.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "gsm-s3cret");
    std::strcpy(p.Network.IPAddress, "192.0.2.7");
    p.Network.Port = 9000;
    std::strcpy(p.Network.Username, "netuser");
    std::strcpy(p.Network.Password, "net-s3cret");
    p.Network.NMEA = 1;
    {
        // The driver lives in a block of its own and closes its port there, so the trace file is
        // complete when it is read below.
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.m_Working.m_Correction.m_Status, QStringLiteral("Connected to internet"));
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    QList<std::uint32_t> codes;
    for (const Packet& k : b.modem.taken())
        codes.append(k.code);
    // The disconnect is repeated until its third send is answered. After that the bearer is
    // requested once, and the TCP client follows when the bearer has succeeded.
    EXPECT_EQ(codes, (QList<std::uint32_t>{5, 5, 5, 23, 34}));
    const QList<Packet> packets = b.modem.taken();
    ASSERT_EQ(packets.size(), 5);
    // The order is user, password and access point, then a number. The empty entry at the end
    // comes from the last field's line feed.
    EXPECT_EQ(fields(packets[3].data), (QList<QByteArray>{"gsmuser", "gsm-s3cret", "internet.example", "0", ""}));
    EXPECT_EQ(fields(packets[4].data),
              (QList<QByteArray>{"netuser", "net-s3cret", "192.0.2.7", "9000", "", "0", "0", ""}));
    const Lines lines = b.lines();
    // Comes from the NMEA setting of the network profile, which is set to 1 above.
    EXPECT_TRUE(lines.contains("log com2 gpgga ontime 5"));
    EXPECT_EQ(lines.last(), "log bestposa ontime 1.0");
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // An empty trace would pass every check below without proving anything.
    ASSERT_FALSE(trace.isEmpty());
    // The fields travel as hex digits inside "sendhex" lines, so each secret is looked for as
    // plain text and as hex in both cases.
    for (const QByteArray s : {QByteArray("gsm-s3cret"), QByteArray("net-s3cret"), QByteArray("gsmuser"),
                               QByteArray("netuser")}) {
        EXPECT_FALSE(trace.contains(s)) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex())) << s.constData();
        EXPECT_FALSE(trace.contains(s.toHex().toUpper())) << s.constData();
    }
}

TEST(Novatel5Link, AnUnansweredBearerFailsTheLinkWithoutRoverInput)
{
    ModemBench b(0x1000002);
    // The receiver still accepts the command; what is missing is the modem's success text.
    b.modem.bearerAnswers = false;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The bearer's own wait is 30 s; a whole second per wait here is the bench's.
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    const Lines lines = b.lines();
    // "fix none" belongs to the rover set-up, which type 1 asks for. Its absence shows that the
    // failed bearer ended the start before that point.
    EXPECT_FALSE(lines.contains("fix none"));
    // The pass-through log has to be closed on the failure path too, or modem text would keep
    // coming in between the position logs.
    EXPECT_TRUE(lines.contains("unlog passcom2a"));
}

TEST(Novatel5Link, PacketFieldsWithControlCharactersAreRefusedBeforeSending)
{
    // A line feed separates the fields of a packet, so "pass\nword" would arrive as two fields and
    // shift all those after it. CR and tab are refused as well.
    for (const char* bad : {"pass\nword", "pass\rword", "pass\tword"}) {
        ModemBench b(0x1000002);
        std::strcpy(b.config.WorkingProfile.Mobile.GSM.Password, bad);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 0);
        // Not even a disconnect has gone out. The lines are checked as well, because the modem
        // does not record a "sendhex" that it cannot decode as a packet.
        EXPECT_TRUE(b.modem.taken().isEmpty());
        for (const QByteArray& l : b.lines())
            EXPECT_FALSE(l.startsWith("sendhex")) << l.constData();
    }
}

TEST(Novatel5Link, NtripPacketCarriesTheProfileValues)
{
    ModemBench b(0x1000002);
    structProfileG2& p = b.config.WorkingProfile;
    std::strcpy(p.NTRIP.IPAddress, "198.51.100.4");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "ntripuser");
    std::strcpy(p.NTRIP.Password, "ntrip-pw");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // No data link is started in this test, so the port name it would have set is written here.
    std::strcpy(d.m_LinkPort, "com2");
    EXPECT_EQ(d.ConnectNtripViaReceiver("MOUNT1", 0, 1), 1);
    const QList<Packet> packets = b.modem.taken();
    // Connecting sends one packet, without a disconnect before it. The count of two disconnects
    // further down relies on that.
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets[0].code, 35u);
    EXPECT_EQ(fields(packets[0].data),
              (QList<QByteArray>{"ntripuser", "ntrip-pw", "198.51.100.4", "2101", "MOUNT1", "1", "10", ""}));
    const Lines lines = b.lines();
    // The same call also sets the port to the profile's format: message 2 is rtcmv3.
    EXPECT_TRUE(lines.contains("interfacemode com2 rtcmv3 novatel"));

    // An empty mountpoint disconnects and stops the GGA upload.
    b.modem.disconnectAnswersAt = 2;
    EXPECT_EQ(d.ConnectNtripViaReceiver("", 0, 0), 1);
    QList<std::uint32_t> codes;
    for (const Packet& k : b.modem.taken())
        codes.append(k.code);
    // The modem's disconnect counter was still at zero, so the first disconnect stays unanswered
    // and the second one succeeds.
    EXPECT_EQ(codes, (QList<std::uint32_t>{35, 5, 5}));
    EXPECT_TRUE(b.lines().contains("unlog com2 gpgga"));
}

// The link port name is left empty. The call then has no port to reach a modem through, reports
// success and leaves the output as it was.
TEST(Novatel5Link, SourceTableWithoutLinkPortSendsOnlyTheOutputStopAndRestart)
{
    ModemBench b(0x1000002);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    EXPECT_EQ(b.lines(), Lines{"unlogall thisport"} + kOutputA);
}

// The source table through the modem from a live str2str caster equals the
// one the controller reads itself from the same caster.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(Novatel5LinkPeer, SourceTableThroughTheModemEqualsTheControllersOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    const int port = caster.Port();
    G2DataNTRIPSourcetable theirs;
    // The reference table, read without the modem. At least one entry is required, so that the
    // comparison below has something to compare.
    ASSERT_EQ(caster.FetchOwn(&theirs), 1);
    ASSERT_GE(theirs.GetCount(), 1);

    ModemBench b(0x1000002);
    structProfileG2& p = b.config.WorkingProfile;
    // Given in dotted form, since the scripted modem takes nothing else.
    std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(port);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.m_DefaultWait = 5;
    std::strcpy(d.m_LinkPort, "com2");
    ASSERT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    // Fatal, because the loop uses the same index on both tables.
    ASSERT_EQ(d.m_Sourcetable.GetCount(), theirs.GetCount());
    for (int i = 0; i < theirs.GetCount(); ++i) {
        const G2DataNTRIPMountpoint* a = d.m_Sourcetable.GetAt(i);
        const G2DataNTRIPMountpoint* e = theirs.GetAt(i);
        EXPECT_EQ(a->m_Mountpoint, e->m_Mountpoint) << i;
        EXPECT_EQ(a->m_Format, e->m_Format) << i;
        EXPECT_EQ(a->m_Carrier, e->m_Carrier) << i;
        EXPECT_EQ(a->m_Nmea, e->m_Nmea) << i;
        EXPECT_DOUBLE_EQ(a->m_Latitude, e->m_Latitude) << i;
    }
    QList<std::uint32_t> codes;
    for (const Packet& k : b.modem.taken())
        codes.append(k.code);
    // Open the socket, send the packet that follows it, then send the request. The table ends when
    // the caster closes the connection, so no disconnect packet is expected.
    EXPECT_EQ(codes, (QList<std::uint32_t>{1, 27, 4}));
}

// One table for three kinds of file operation. Where a name is refused the result is 0 and the
// command list is empty, so the check has to come before the first command.
TEST(Novatel5Files, RawLoggingOccupationsAndDeletion)
{
    struct Case
    {
        const char* name;
        std::function<void(structProfileG2&)> setup;
        std::function<int(Driver&)> operation;
        int result;
        Lines commands;
    };
    const auto active = [](structProfileG2& p) { p.RawLogging.Active = 1; };
    const auto inactive = [](structProfileG2& p) { p.RawLogging.Active = 0; };
    // A recording is built as a group: the old one is stopped and cleared, then logs and options
    // are added, and the start comes last, when the group is complete. Rate code 16 becomes
    // "ontime 1.000" for the range log. Marking does nothing while logging is inactive and still
    // returns 1. Names with a quote or a line end are refused because they would end the quoted
    // name or begin a second command: x, CR LF, "del all" would delete everything.
    const Case cases[] = {
        {"start, rate code 16", inactive, [](Driver& d) { return d.StartRawLogging("DAY1", 16, 0); }, 1,
         {"groupuse stop quorvex", "group clear", "grouplog add quorvex file almanacb onchanged 0.0",
          "grouplog add quorvex file ionutcb onchanged 0.0", "grouplog add quorvex file bestposb onchanged 30.0",
          "grouplog add quorvex file rangecmpb ontime 1.000", "grouplog add quorvex file rawephemb onchanged 0.0",
          "groupecutoff set quorvex 0", "groupantheight set quorvex 0.000", "groupantsn clear quorvex",
          "groupsitename clear quorvex", "groupmode set quorvex kinematic", "groupposave clear quorvex",
          "groupuse start quorvex file \"DAY1\""}},
        {"start, name too long", inactive,
         [](Driver& d) { return d.StartRawLogging(QByteArray(65, 'D').constData(), 16, 0); }, 0, {}},
        {"start with a quote", inactive, [](Driver& d) { return d.StartRawLogging("a\"b", 16, 0); }, 0, {}},
        {"mark inactive", inactive, [](Driver& d) { return d.MarkOccupation(0, "P1", ""); }, 1, {}},
        {"mark begins", active, [](Driver& d) { return d.MarkOccupation(0, "P1", ""); }, 1,
         {"site cancel", "site enter temp"}},
        {"mark ends", active, [](Driver& d) { return d.MarkOccupation(1, "P1", ""); }, 1,
         {"siteupdatename set P1", "siteupdateantheight set 0.000", "siteupdateanttype clear", "site leave"}},
        {"mark ends without a name", active, [](Driver& d) { return d.MarkOccupation(1, "", ""); }, 1, {}},
        {"mark with a blank", active, [](Driver& d) { return d.MarkOccupation(1, "P 1", ""); }, 0, {}},
        {"mark with a separator", active, [](Driver& d) { return d.MarkOccupation(1, "P1,2", ""); }, 0, {}},
        {"mark too long", active, [](Driver& d) { return d.MarkOccupation(1, QByteArray(33, 'P').constData(), ""); },
         0, {}},
        {"delete all", inactive, [](Driver& d) { return d.DeleteFiles("*", -1); }, 1, {"del all"}},
        {"delete one", inactive, [](Driver& d) { return d.DeleteFiles("DAY 1.GPS", 0); }, 1,
         {"del file \"DAY 1.GPS\""}},
        {"delete with a quote", inactive, [](Driver& d) { return d.DeleteFiles("x\" all", 0); }, 0, {}},
        {"delete with a line end", inactive, [](Driver& d) { return d.DeleteFiles("x\r\ndel all", 0); }, 0, {}},
    };
    for (const Case& c : cases) {
        Bench b(0x800001);
        c.setup(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), c.result) << c.name;
        EXPECT_EQ(b.lines(), c.commands) << c.name;
    }
    // A refused "groupuse start" is not logging.
    Bench b(0x800001);
    // The key must match the last command to the letter, including the quotes round the name;
    // otherwise the start would be accepted and the test would fail.
    b.oemRx.replies = {{"groupuse start quorvex file \"DAY1\"", "<ERROR:No space"}};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartRawLogging("DAY1", 16, 0), 0);
}

TEST(Novatel5Files, FileListAndMemoryFromTheReceiversLogs)
{
    Bench b(0x800001);
    // One log for each file, the last arguments 1 and 0 counting down to the final entry.
    const QByteArray entries = oem::log("DIRENTA", "\"DAY1.GPS\",2048000,0,20121014,93005", 1) + "\r\n" +
                               oem::log("DIRENTA", "\"DAY2.GPS\",1024,0,20121015,153000", 0);
    b.oemRx.logs = {{"direnta", entries},
                    {"filechannela", oem::log("FILECHANNELA", "1048576,0,0,524288,0,0,0,0,0,0,\"DAY2.GPS\"")}};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetMemoryInfo(), 1);
    std::uint64_t total = 0, free = 0;
    EXPECT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
    EXPECT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    // Sizes are kept in units of 1024 bytes: 1048576 / 1024 = 1024 in total, and the fourth value,
    // 524288, gives 512 free.
    EXPECT_EQ(total, 1024u);
    EXPECT_EQ(free, 512u);
    // Twice: a refresh does not list the files twice.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(d.RequestFileList(), 1);
        ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    }
    const G2DataFile* first = d.m_FileList.GetFile(0);
    EXPECT_EQ(first->m_Name, QStringLiteral("DAY1.GPS"));
    // 2048000 / 1024 = 2000.
    EXPECT_EQ(first->m_Size, 2000);
    EXPECT_EQ(first->m_DateTime, G2DateTime(2012, 10, 14, 9, 30, 5)); // five-digit time
    EXPECT_EQ(first->m_Current, 0);
    // The current file is the one whose name the channel log reports, here DAY2.GPS, so the first
    // file has the mark at 0.
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Current, 1);
    QString name;
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_EQ(name, QStringLiteral("DAY2.GPS"));
    // Without field 12 the receiver is not logging to any file.
    b.oemRx.logs["filechannela"] = oem::log("FILECHANNELA", "1048576,0,0,524288");
    // The call still succeeds. The variable held DAY2.GPS from the call before, so the empty text
    // shows that the name is cleared and not just left alone.
    EXPECT_EQ(d.GetRawLogFileName(&name), 1);
    EXPECT_TRUE(name.isEmpty());
}
