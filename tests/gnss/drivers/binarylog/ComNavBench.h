/*
 * Bench joins a Receiver to a ScriptedReceiver on port 46: command lines go to respond(), "$$"
 * frames to answerFrame(), and what these return is the receiver's answer. A case builds a Bench,
 * sets any special replies or silences, then calls open(), which starts the script before it opens
 * the driver's port. Afterwards lines() and takenFrames() tell what the driver sent. The free
 * functions build log bytes and the command list to compare with.
 */
#pragma once
// A ComNav receiver on a pseudo-terminal for the ComNav driver tests: it
// answers the command lines the way the receiver does ("OK!", the version
// log, the COM1 listings, the source table log) and the "$$" radio frames,
// and builds the binary logs it streams.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

#include <cstring>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/binarylog/G2ComNav.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace comnav {

constexpr int kPort = 46;

using Lines = QList<QByteArray>;
using H = G2BaseHelpers;

// A whole binary log: 28-byte header, body, CRC-32.
inline QByteArray log(int id, const QByteArray& body, int week = 1556, std::uint32_t ms = 302400000)
{
    // Zero-filled, so header bytes not written below stay 0. The default time of 302400000 ms
    // agrees with the 302400.000 s in versionReply().
    QByteArray f(28, '\0');
    f[0] = char(0xAA);
    f[1] = 0x44;
    f[2] = 0x12;
    f[3] = 28;
    H::WriteUInt16(f, 4, unsigned(id), ByteOrder::Little);
    // Only the body is counted here: a 72-byte body writes 72, while the whole log takes 28 + 72 +
    // 4 = 104 bytes.
    H::WriteUInt16(f, 8, unsigned(body.size()), ByteOrder::Little);
    H::WriteUInt16(f, 14, unsigned(week), ByteOrder::Little);
    H::WriteUInt32(f, 16, ms, ByteOrder::Little);
    f += body;
    // Taken over header and body together, so every field must be in place first; a byte changed
    // later would no longer match the CRC.
    const std::uint32_t crc = H::Crc32(f);
    QByteArray tail;
    H::WriteUInt32(tail, 0, crc, ByteOrder::Little);
    return f + tail;
}

inline void putFloat(QByteArray& b, qsizetype at, float v)
{
    std::uint32_t bits;
    // Copying the bits avoids an aliasing cast and keeps the value exact: 1.0f becomes 0x3F800000
    // and is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    H::WriteUInt32(b, at, bits, ByteOrder::Little);
}

struct BestPosFields
{
    std::uint32_t status = 0, type = 50;
    double lat = 0, lon = 0, height = 0;
    float undulation = 0;
    float sdLat = 0.01f, sdLon = 0.02f, sdHeight = 0.03f;
    float age = 0;
    int used = 12;
};

inline QByteArray bestPos(const BestPosFields& p, int week = 1556, std::uint32_t ms = 302400000)
{
    // Offsets skipped below, such as 36 and 52, stay zero.
    QByteArray b(72, '\0');
    H::WriteUInt32(b, 0, p.status, ByteOrder::Little);
    H::WriteUInt32(b, 4, p.type, ByteOrder::Little);
    H::WriteDouble(b, 8, p.lat, ByteOrder::Little);
    H::WriteDouble(b, 16, p.lon, ByteOrder::Little);
    H::WriteDouble(b, 24, p.height, ByteOrder::Little);
    putFloat(b, 32, p.undulation);
    putFloat(b, 40, p.sdLat);
    putFloat(b, 44, p.sdLon);
    putFloat(b, 48, p.sdHeight);
    putFloat(b, 56, p.age);
    // Both counts get the same number, one byte each, so used has to stay within 0 to 255; 300
    // would be stored as 44.
    b[64] = char(p.used);
    b[65] = char(p.used);
    return log(42, b, week, ms);
}

inline QByteArray sourcetableLog()
{
    return log(318, "STR;NEAR01;Near;RTCM 3.2;1004(1),1005(5);2;GPS+GLO;NET;DEU;52.50;13.40;1;0;sNTRIP;none;B;N;"
                    "9600;\r\nSTR;FAR02;Far;RTCM 3;1004(1);2;GPS;NET;DEU;48.10;11.50;0;0;sNTRIP;none;B;N;2400;\r\n"
                    "ENDSOURCETABLE\r\n");
}

inline QByteArray versionReply()
{
    return "#VERSIONA,COM1,0,55.5,FINESTEERING,1556,302400.000,00000000,0000,1114;1,GPSCARD,\"K501G\","
           "\"0001220458\",\"K5-HW2\",\"K5-3.4.1\",\"K5-BOOT1\",\"2015/Jan/10\",\"10:00:00\"";
}

// The instrument type the driver reads, for one case.
struct InstrumentType
{
    // Initialised before the constructor body replaces instrumentType, so it holds the earlier
    // services. The destructor puts all of them back, so nested instances must end in reverse
    // order.
    G2DriverServices saved = driverServices();
    explicit InstrumentType(int type) { driverServices().instrumentType = [type] { return type; }; }
    ~InstrumentType() { driverServices() = saved; }
};

// The driver with its waits shortened; every pause it asks for is kept.
class Driver : public G2ComNav
{
public:
    using G2ComNav::G2ComNav;
    // Shutdown runs while this class is still whole: in the base destructor, Pause would resolve
    // to the base version and pauses would be gone.
    ~Driver() override { Shutdown(); }
    void Pause(int ms) override { pauses.append(ms); }
    QList<int> pauses;
};

// The receiver's side. Every command gets "OK!" unless a reply is set for
// it; silent commands get nothing at all.
struct Receiver
{
    QMap<QByteArray, QByteArray> replies;
    // Holds whole command lines for respond() and the first six bytes of a frame, such as
    // "$$0011", for answerFrame().
    QSet<QByteArray> silent;
    // Guards frames only, so set replies, silent and radioReply before open() starts the script.
    // It is mutable because takenFrames() is const.
    mutable std::mutex lock;
    QList<QByteArray> frames; // the "$$" frames taken, without line ends
    QByteArray radioReply = "$$SW4631250" "31";

    QByteArray respond(const QByteArray& line) const
    {
        // Silence wins over a set reply, and a set reply wins over the built-in answers below, so
        // a case can replace even the version log.
        if (line.isEmpty() || silent.contains(line))
            return {};
        if (replies.contains(line))
            return replies.value(line);
        if (line == "log versiona")
            return "OK!\r\n" + versionReply();
        // "set cpufreq " is 12 characters long, so "set cpufreq 416" is answered with "Modified
        // Cpu Frequency to 416MHz".
        if (line.startsWith("set cpufreq "))
            return "Modified Cpu Frequency to " + line.mid(12) + "MHz";
        if (line == "log comconfiga")
            return "COM1|115200|N|8|1|N|OFF|ON\r\nCOM2|9600|N|8|1|N|OFF|ON\r\nOK!";
        if (line == "log loglista")
            return "COM1,GPGGA,ASCII,ONTIME,1.000000,0.000000,HOLD\r\nCOM1,GPRMC,ASCII,ONTIME,0.200000,0.0,HOLD\r\n"
                   "COM2,GPZDA,ASCII,ONTIME,1.000000,0.0,HOLD\r\nOK!";
        if (line.startsWith("tst setcors ") && line != "tst setcors disconn")
            return sourcetableLog();
        return "OK!";
    }
    // "$$" frames end at their "*" and two hex digits.
    QByteArray answerFrame(QByteArray& pending)
    {
        // The line end the driver writes behind a frame may come first.
        qsizetype lead = 0;
        while (lead < pending.size() && (pending[lead] == '\r' || pending[lead] == '\n'))
            ++lead;
        // Line ends are dropped only when a frame follows them; otherwise pending is left exactly
        // as it came.
        if (lead > 0 && pending.mid(lead).startsWith("$$"))
            pending.remove(0, lead);
        if (!pending.startsWith("$$"))
            return {};
        // Binary frames: raw-logging switches and corrections, by length.
        if (pending.startsWith("$$SJ") || pending.startsWith("$$VD")) {
            // The length byte at offset 5 has not arrived yet; pending stays untouched so that the
            // frame can be completed.
            if (pending.size() < 6)
                return {};
            // Six leading bytes, the payload and three closing bytes: a length byte of 10 gives
            // 19. The unsigned cast matters where char is signed, as 200 would otherwise count as
            // -56. Going by length also lets the payload contain a '*'.
            const qsizetype size = 6 + static_cast<unsigned char>(pending[5]) + 3;
            if (pending.size() < size)
                return {};
            std::lock_guard<std::mutex> g(lock);
            frames.append(pending.left(size));
            pending.remove(0, size);
            return {};
        }
        const qsizetype star = pending.indexOf('*');
        // The '*' needs two more characters behind it: in "$$0000*00" it stands at 6, so 9 bytes
        // must be there.
        if (star < 0 || pending.size() < star + 3)
            return {};
        const QByteArray frame = pending.left(star + 3);
        pending.remove(0, star + 3);
        std::lock_guard<std::mutex> g(lock);
        frames.append(frame);
        // Checked after the frame is recorded, so a case can still see a frame that got no answer.
        if (silent.contains(frame.left(6)))
            return {};
        if (frame.startsWith("$$0011"))
            return radioReply + "\r\n";
        if (frame.startsWith("$$0000"))
            return "$$SR0\r\n";
        return {};
    }
    QList<QByteArray> takenFrames() const
    {
        std::lock_guard<std::mutex> g(lock);
        return frames;
    }
};

struct Bench
{
    Receiver receiver;
    CGPSConfig config;
    // Last, so that its thread ends before the answers it reads go.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model = 0x80120001)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        rx.answerOthers([this](const QByteArray& line) { return receiver.respond(line); });
        rx.answerFrames([this](QByteArray& pending) { return receiver.answerFrame(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2ComNav& d)
    {
        // The script runs before the port opens, so it is there for the first bytes the driver
        // writes.
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::Raw, 0);
        return true;
    }
    Lines lines() const
    {
        Lines out;
        // The script's record can hold "$$" frames and empty lines as well; only command lines are
        // kept, in the order sent.
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && !l.startsWith("$$"))
                out.append(l);
        return out;
    }
};

inline Lines output(int rate)
{
    // Rate 1 gives "416", "1" and "1.0"; rate 2 gives "624", "2" and "0.5"; any other rate is
    // treated as 5, with "624", "5" and "0.2". The interval i is one divided by f.
    const QByteArray cpu = rate == 1 ? "416" : "624";
    const QByteArray f = rate == 1 ? "1" : rate == 2 ? "2" : "5";
    const QByteArray i = rate == 1 ? "1.0" : rate == 2 ? "0.5" : "0.2";
    return {"set cpufreq " + cpu,          "set pvtfreq " + f,       "set rtkfreq " + f,
            "log bestposb ontime " + i,    "log psrdopb ontime " + i, "log satmsgb ontime 5",
            "log refstationb ontime 5",    "log gpntr ontime 1"};
}

} // namespace comnav
