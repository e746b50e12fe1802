#pragma once

// A Pellago receiver as the driver tests' scripted receiver and the
// scenarios' rover share it: its answers to command lines, the 0xCC 0x33
// frames that carry corrections to it, and the binary logs it writes (with
// their CRC-32 worked out here, not by the program).

#include <QByteArray>
#include <QList>
#include <QMap>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

#include "support/LittleEndian.h"
#include "support/ScriptedLineReplies.h"

namespace pellago {

// The receiver's CRC-32: reflected 0xEDB88320, initial value 0, no final xor.
inline std::uint32_t crc32(const QByteArray& data)
{
    std::uint32_t crc = 0;
    for (char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (crc & 1u ? 0xEDB88320u : 0u);
    }
    return crc;
}

// The receiver's side: every command accepted with its echo, GET answered
// from the values, GETALL with every value; replies set per command win
// ("" leaves a command unanswered). Set values before the receiver starts.
struct Receiver : ScriptedLineReplies
{
    QMap<QByteArray, QByteArray> values; // key -> value

    QByteArray respond(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        if (std::optional<QByteArray> reply = scripted(line))
            return *reply;
        if (line == "GETALL") {
            QList<QByteArray> out;
            for (auto it = values.begin(); it != values.end(); ++it)
                out.append("@GNSS,GET," + it.key() + ",OK," + it.value());
            return out.isEmpty() ? QByteArray("@GNSS,GET,DEVICE.INFO.SERIAL,OK,1") : out.join("\r\n");
        }
        if (line == "UNLOGALL")
            return "@GNSS,UNLOGALL,OK";
        if (line == "SET,NETWORK.RESET")
            return "@SET,NETWORK.RESET,OK";
        if (line.startsWith("GET,")) {
            const QByteArray key = line.mid(4);
            return "@GNSS,GET," + key + ",OK," + values.value(key, "0");
        }
        return "@GNSS," + line + ",OK,0";
    }
};

// The 0xCC 0x33 frames the receiver took, in order; the text between them
// goes on to the line script.
class FrameTaker
{
public:
    struct Frame
    {
        QByteArray data;
        std::uint32_t crc = 0;
        QByteArray whole;
    };
    // Called by the receiver's thread with the bytes not yet taken.
    void take(QByteArray& pending)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_buffer += pending;
        pending.clear();
        for (;;) {
            const qsizetype at = m_buffer.indexOf(char(0xCC));
            if (at < 0) {
                pending += m_buffer;
                m_buffer.clear();
                return;
            }
            pending += m_buffer.left(at);
            m_buffer.remove(0, at);
            if (m_buffer.size() < 8)
                return;
            const auto n = qsizetype(qvtest::getLittle(m_buffer, 6, 2));
            if (m_buffer.size() < 8 + n + 4)
                return;
            Frame f;
            f.whole = m_buffer.left(8 + n + 4);
            f.data = m_buffer.mid(8, n);
            f.crc = std::uint32_t(qvtest::getLittle(m_buffer, 8 + n, 4));
            m_buffer.remove(0, 8 + n + 4);
            m_frames.append(f);
            m_bytes += n;
            m_seen.notify_all();
        }
    }
    QList<Frame> frames() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_frames;
    }
    QByteArray data() const
    {
        QByteArray out;
        for (const Frame& f : frames())
            out += f.data;
        return out;
    }
    // Until the frames carried at least n data bytes, or ms passed.
    bool waitBytes(qsizetype n, int ms)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_seen.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_bytes >= n; });
    }
    bool waitFrames(int n, int ms)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_seen.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_frames.size() >= n; });
    }
    // The bytes still held: an incomplete frame.
    qsizetype held() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_buffer.size();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_seen;
    QByteArray m_buffer;
    QList<Frame> m_frames;
    qsizetype m_bytes = 0;
};

// Sync, a 28-byte header, the body and its CRC-32.
inline QByteArray frame(int id, int week, std::uint32_t ms, const QByteArray& body)
{
    QByteArray f(28, '\0');
    f[0] = char(0xAA);
    f[1] = char(0x44);
    f[2] = char(0x12);
    f[3] = char(28);
    qvtest::putLittle(f, 4, unsigned(id), 2);
    qvtest::putLittle(f, 8, unsigned(body.size()), 2);
    qvtest::putLittle(f, 14, unsigned(week), 2);
    qvtest::putLittle(f, 16, ms, 4);
    f += body;
    QByteArray crc;
    qvtest::putLittle(crc, 0, crc32(f), 4);
    return f + crc;
}

inline void putFloat(QByteArray& b, qsizetype at, float v)
{
    qvtest::putBits(b, at, v);
}

// A BESTPOS log: the height above the geoid, whose undulation gives it back
// on the ellipsoid; the deviations of latitude, longitude and height (m).
inline QByteArray bestPos(std::uint32_t status, std::uint32_t type, double lat, double lon, double height,
                          float undulation, int satellites, int week, std::uint32_t ms, float age,
                          std::array<float, 3> deviations = {0.01f, 0.02f, 0.03f})
{
    QByteArray b(72, '\0');
    qvtest::putLittle(b, 0, status, 4);
    qvtest::putLittle(b, 4, type, 4);
    qvtest::putBits(b, 8, lat);
    qvtest::putBits(b, 16, lon);
    qvtest::putBits(b, 24, height);
    putFloat(b, 32, undulation);
    for (int i = 0; i < 3; ++i)
        putFloat(b, 40 + 4 * i, deviations[size_t(i)]);
    putFloat(b, 56, age);
    b[64] = char(satellites);
    b[65] = char(satellites);
    return frame(42, week, ms, b);
}

} // namespace pellago
