#pragma once
// A GNSS rover speaking NMEA on a pseudo-terminal, standing still over a
// mark of known position. It reports that position exactly with an
// RTK-fixed solution only while correction frames (RTCM 3, which open with
// the byte 0xD3) keep arriving on its port from the controller; when they
// stop it falls back to a float, then a differential, then an autonomous
// solution, each off the mark by more, so a point stored without
// corrections shows. Epochs come ten times a second: GGA, GST, GSA, ZDA.
// A receiver that takes commands (a family's own set beside its NMEA
// output) answers each command line through the answer it is given; one
// that takes corrections in frames of its own unwraps them first, one
// that sends only the messages asked of it sends those sentences alone, and
// one whose port can be told to take no corrections drops them there.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "support/FakeInstrument.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace scenario {

// A geodetic position on WGS 84: degrees and the ellipsoidal height.
struct TrueFix
{
    double lat = 0, lon = 0, height = 0;
};

class NmeaReceiver
{
public:
    // A command line (its line end cut off) to the receiver's reply, sent
    // as it is; empty for none.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // An epoch's solution as a family's own position message carries it:
    // the antenna's position (ellipsoidal height), the GGA quality, the
    // correction age (s), the deviation (m) and the time.
    struct Epoch
    {
        double lat = 0, lon = 0, height = 0;
        int quality = 1;
        double age = 0, sd = 0;
        QDateTime utc;
        // GPS time, ms from its epoch: 18 leap seconds ahead of UTC.
        qint64 gpsMs() const
        {
            return QDateTime(QDate(1980, 1, 6), QTime(0, 0), QTimeZone::utc()).msecsTo(utc) + 18000;
        }
    };
    // What the receiver sends after each epoch's sentences; empty for none.
    using Extra = std::function<QByteArray(const Epoch&)>;
    // Takes the whole correction frames of a family's own out of the bytes
    // heard (leaving the text around them) and gives the corrections they
    // carried.
    using Unwrap = std::function<QByteArray(QByteArray& bytes)>;
    // Whether a sentence ("GGA", "GST", "GSA", "ZDA") goes out with the
    // epoch of time t; every one does when none is given.
    using Logged = std::function<bool(const QByteArray& sentence, const QDateTime& t)>;

    // Whether the port's input takes corrections now; always when none is
    // given.
    using Takes = std::function<bool()>;

    // The antenna stands antennaHeight above the mark.
    NmeaReceiver(const TrueFix& mark, double antennaHeight, Answer answer = {}, Extra extra = {}, Unwrap unwrap = {},
                 Logged logged = {}, Takes takes = {})
        : m_mark(mark), m_antenna(antennaHeight), m_answer(std::move(answer)), m_extra(std::move(extra)),
          m_unwrap(std::move(unwrap)), m_logged(std::move(logged)), m_takes(std::move(takes)),
          m_port(m_answer ? QByteArray("\xD3\r\n", 3) : QByteArray("\xD3", 1))
    {
        m_port.SetScript([this](const QByteArray& heard) {
            QByteArray bytes = heard;
            const bool corrections = (m_unwrap ? m_unwrap(bytes).contains('\xD3') : bytes.endsWith('\xD3')) &&
                                     (!m_takes || m_takes());
            {
                QMutexLocker l(&m_lock);
                if (corrections)
                    m_sinceCorrection.start();
                if (m_unwrap)
                    m_text += bytes;
            }
            if (corrections)
                ++m_frames;
            if (!m_unwrap && bytes.endsWith('\xD3'))
                return QList<QByteArray>();
            // A command follows the last byte of a correction frame before it.
            QByteArray line = bytes.trimmed();
            for (qsizetype i = line.size() - 1; i >= 0; --i)
                if (static_cast<unsigned char>(line[i]) < 0x20 || static_cast<unsigned char>(line[i]) > 0x7E) {
                    line = line.mid(i + 1);
                    break;
                }
            const QByteArray reply = line.isEmpty() || !m_answer ? QByteArray() : m_answer(line);
            return reply.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{reply};
        });
        quietLine();
        m_port.Start();
        m_epochs = std::thread([this] { run(); });
    }
    ~NmeaReceiver()
    {
        {
            std::lock_guard<std::mutex> l(m_stopLock);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_epochs.join();
        m_port.Stop();
    }
    NmeaReceiver(const NmeaReceiver&) = delete;
    NmeaReceiver& operator=(const NmeaReceiver&) = delete;

    QString Path() const { return m_port.Path(); }
    // The rover is carried to another mark.
    void MoveTo(const TrueFix& mark)
    {
        QMutexLocker l(&m_lock);
        m_mark = mark;
    }
    // What the controller sent but correction frames, for failure messages.
    QByteArray Heard() const
    {
        if (m_unwrap) {
            QMutexLocker l(&m_lock);
            return QByteArray(m_text.constData(), m_text.size());
        }
        QByteArray out;
        for (const QByteArray& c : m_port.Commands())
            if (!c.endsWith('\xD3'))
                out += c;
        return out;
    }
    // Correction frames heard so far.
    int Frames() const { return m_frames.load(); }
    // The GGA quality of the last epoch sent (4 fixed, 5 float, 2 DGPS, 1).
    int Quality() const { return m_quality.load(); }
    // Fixed epochs sent so far.
    int FixedEpochs() const { return m_fixed.load(); }

private:
    static constexpr double kMetresPerDegree = 111320.0;

    // A receiver's serial line echoes nothing back. A pseudo-terminal does
    // until the program opens it raw, and its echo of the epochs would run
    // into the first command the program sends.
    void quietLine()
    {
        const int fd = ::open(m_port.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return;
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        ::close(fd);
    }

    static QByteArray sentence(const QByteArray& body)
    {
        unsigned char sum = 0;
        for (char c : body)
            sum ^= static_cast<unsigned char>(c);
        return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
    }
    static QByteArray angle(double degrees, int width, char positive, char negative)
    {
        const double a = std::fabs(degrees);
        const int whole = int(a);
        const double minutes = (a - whole) * 60.0;
        return QByteArray::number(whole).rightJustified(width, '0') +
               QByteArray::number(minutes, 'f', 8).rightJustified(11, '0') + ',' +
               (degrees < 0 ? negative : positive);
    }

    // The solution as the corrections stand: quality, how far off the mark
    // (metres north), its deviations and the correction age.
    void solution(int* quality, double* offNorth, double* sd, double* age)
    {
        double quiet = 0;
        {
            QMutexLocker l(&m_lock);
            quiet = m_sinceCorrection.isValid() ? m_sinceCorrection.elapsed() / 1000.0 : 1e9;
        }
        *age = std::min(quiet, 99.0);
        if (quiet < 3.0) {
            *quality = 4, *offNorth = 0.0, *sd = 0.008;
        } else if (quiet < 10.0) {
            *quality = 5, *offNorth = 0.25, *sd = 0.15;
        } else if (quiet < 30.0) {
            *quality = 2, *offNorth = 0.8, *sd = 0.6;
        } else {
            *quality = 1, *offNorth = 2.5, *sd = 2.0;
        }
    }

    void epoch()
    {
        int quality = 1;
        double off = 0, sd = 0, age = 0;
        solution(&quality, &off, &sd, &age);
        TrueFix mark;
        {
            QMutexLocker l(&m_lock);
            mark = m_mark;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray time = now.toString(QStringLiteral("hhmmss.zzz")).left(9).toLatin1();
        const double lat = mark.lat + off / kMetresPerDegree;
        // The height in GGA is above the geoid; the separation given puts it
        // back on the ellipsoid.
        constexpr double separation = 47.5;
        const double altitude = mark.height + m_antenna - separation;
        const QByteArray ageText = quality == 1 ? QByteArray() : QByteArray::number(age, 'f', 1);
        const QByteArray station = quality == 1 ? QByteArray() : QByteArray("0007");
        QByteArray out;
        const auto logged = [&](const char* name) { return !m_logged || m_logged(name, now); };
        if (logged("GGA"))
            out += sentence("GPGGA," + time + ',' + angle(lat, 2, 'N', 'S') + ',' + angle(mark.lon, 3, 'E', 'W') + ',' +
                            QByteArray::number(quality) + ",12,0.8," + QByteArray::number(altitude, 'f', 4) + ",M," +
                            QByteArray::number(separation, 'f', 3) + ",M," + ageText + ',' + station);
        const QByteArray dev = QByteArray::number(sd, 'f', 3);
        if (logged("GST"))
            out += sentence("GPGST," + time + ",0.5," + dev + ',' + dev + ",0.0," + dev + ',' + dev + ',' +
                            QByteArray::number(sd * 1.8, 'f', 3));
        if (logged("GSA"))
            out += sentence("GPGSA,A,3,02,05,07,09,13,15,18,20,24,26,28,30,1.4,0.8,1.1");
        if (logged("ZDA"))
            out += sentence("GPZDA," + time + ',' + now.toString(QStringLiteral("dd,MM,yyyy")).toLatin1() + ",00,00");
        if (m_extra)
            out += m_extra(Epoch{lat, mark.lon, mark.height + m_antenna, quality, age, sd, now});
        m_port.Send(out);
        m_quality = quality;
        if (quality == 4)
            ++m_fixed;
    }

    void run()
    {
        std::unique_lock<std::mutex> l(m_stopLock);
        while (!m_stop) {
            l.unlock();
            epoch();
            l.lock();
            // The receiver's own rate: the pace of its epochs, not a wait
            // of the scenario's.
            m_stopped.wait_for(l, std::chrono::milliseconds(100), [this] { return m_stop; });
        }
    }

    TrueFix m_mark;
    double m_antenna;
    Answer m_answer;
    Extra m_extra;
    Unwrap m_unwrap;
    Logged m_logged;
    Takes m_takes;
    FakeInstrument m_port;
    mutable QMutex m_lock;
    QElapsedTimer m_sinceCorrection;
    QByteArray m_text; // what the controller sent but its correction frames
    std::atomic<int> m_frames{0};
    std::atomic<int> m_quality{0};
    std::atomic<int> m_fixed{0};
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_epochs;
};

} // namespace scenario
