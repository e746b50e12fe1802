#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>

// A radio on the far side of the port. It takes commands off the line (text
// lines without CR LF, binary frames whole, escapes and typed characters one
// by one), keeps them in order and answers from a table; an answer list's
// last entry repeats, and a command not in the table gets no answer.
struct RadioSim
{
    std::mutex lock;
    std::condition_variable arrived;
    QList<QByteArray> sent;
    QMap<QByteArray, QList<QByteArray>> replies;
    QByteArray escape; // "+++" or "++++"; empty: plus and minus signs are typed
    // Answers what the table does not hold.
    std::function<QByteArray(const QByteArray&)> otherwise;

    void setEscape(const QByteArray& e)
    {
        std::lock_guard<std::mutex> g(lock);
        escape = e;
    }
    void on(const QByteArray& command, const QList<QByteArray>& answers)
    {
        std::lock_guard<std::mutex> g(lock);
        replies[command] = answers;
    }
    QList<QByteArray> taken()
    {
        std::lock_guard<std::mutex> g(lock);
        return sent;
    }
    // What was sent once at least count commands arrived: bytes written
    // without a wait may still be on the line when an exchange returns.
    QList<QByteArray> settled(qsizetype count)
    {
        std::unique_lock<std::mutex> g(lock);
        arrived.wait_for(g, std::chrono::seconds(10), [&] { return sent.size() >= count; });
        return sent;
    }
    // Only whole escapes, one after the other: "++++++" is two "+++".
    static bool repeatsOf(const QByteArray& p, const QByteArray& escape)
    {
        return p.size() % escape.size() == 0 && p.count('+') == p.size();
    }
    QByteArray take(QByteArray& p)
    {
        if (p.isEmpty())
            return {};
        const auto u = [&](qsizetype i) { return static_cast<unsigned char>(p.at(i)); };
        QByteArray escape;
        {
            std::lock_guard<std::mutex> g(lock);
            escape = this->escape;
        }
        qsizetype size = 0;
        if (u(0) == '+' || u(0) == '-') {
            if (escape.isEmpty() || u(0) == '-')
                size = 1;
            else if (p.startsWith(escape) && (p.size() == escape.size() || repeatsOf(p, escape)))
                size = escape.size(); // escapes written back to back arrive in one read
        } else if (u(0) == 0x01) {
            unsigned sum = 0;
            for (qsizetype i = 0; i < p.size() && size == 0; ++i) {
                sum += u(i);
                if (i >= 2 && (sum & 0xFF) == 0)
                    size = i + 1;
            }
        } else if (u(0) == 0x55 && p.size() >= 3) {
            size = u(2) + 4;
        } else if (u(0) == 0x5E && p.size() >= 4) {
            size = u(3) + 5;
        } else if (u(0) != 0x55 && u(0) != 0x5E) {
            const qsizetype eol = p.indexOf('\n');
            if (eol >= 0)
                size = eol + 1;
        }
        if (size == 0 || p.size() < size)
            return {};
        QByteArray command = p.left(size);
        p.remove(0, size);
        const bool text = command.endsWith('\n') || command.startsWith('+');
        if (command.endsWith('\n'))
            command = command.trimmed();
        if (command.isEmpty())
            return {};
        std::lock_guard<std::mutex> g(lock);
        sent.append(command);
        arrived.notify_all();
        QByteArray next;
        auto it = replies.find(command);
        if (it != replies.end() && !it->isEmpty())
            next = it->size() > 1 ? it->takeFirst() : it->first();
        else if (otherwise)
            next = otherwise(command);
        if (text && !next.isEmpty() && !next.endsWith('\n'))
            next += "\r\n";
        return QByteArray(next.constData(), next.size());
    }
};

namespace radiosim {

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// Pacific Crest frames: command bytes and the sum byte that makes them add
// up to 0 modulo 256.
inline QByteArray pc(std::initializer_list<int> list)
{
    QByteArray b = bytes(list);
    unsigned sum = 0;
    for (char c : b)
        sum += static_cast<unsigned char>(c);
    b.append(char((256 - (sum & 0xFF)) & 0xFF));
    return b;
}

// The answers of a Pacific Crest radio to a read: protocol 1, channel 9.
inline void pacificCrestRead(RadioSim& radio)
{
    radio.setEscape("+++");
    radio.on("+++", {"OK\r\n"});
    radio.on(pc({1, 0x08}), {bytes({1, 0x88, 1})});
    radio.on(pc({1, 0x04}), {bytes({1, 0x84, 9})});
    radio.on(pc({1, 0x0C}), {bytes({1, 0x8C, 1})});
    radio.on(pc({1, 0x2A}), {bytes({1, 0xAA, 4})});
    radio.on(pc({1, 0x59}), {bytes({1, 0xD9, 1})});
    radio.on(pc({1, 0x1D, 0}), {bytes({1, 0x9D, 0})});
}

// A SATEL radio behind a link: two channels (the second in use), 20 W.
inline void satelLinkRead(RadioSim& radio)
{
    radio.on("SL%D?", {"EASy-35W\r\n"});
    radio.on("SL%V?", {"3.44\r\n"});
    radio.on("SL$C?", {"2\r\n"});
    radio.on("SL$L?00", {"CH 00,TX 438.00000 MHz,RX 438.00000 MHz\r\n"});
    radio.on("SL$L?01", {"CH 01,TX 438.02500 MHz,RX 438.02500 MHz\r\n"});
    radio.on("SL$F?", {"1\r\n"});
    radio.on("SL@E?", {"0,20\r\n"});
    radio.on("SL@S?", {"20\r\n"});
    radio.on("SL@P?", {"20000 mW\r\n"});
    radio.on("SL&W?", {"25 kHz\r\n"});
    radio.on("SL%F?", {"0\r\n"});
}

// A digital UHF radio that takes 100 but not 30 mW, 2000 but not 35000 or
// 15000; channels 1 to 3, the second in use.
inline void digitalUhfRead(RadioSim& radio)
{
    radio.setEscape("+++");
    radio.on("+++", {"@00"});
    radio.on("state temp", {"35 C"});
    radio.on("info sw", {"FW 1.0"});
    radio.on("link pwrw", {"500"});
    for (const char* c : {"link pwrw 30", "link pwrw 35000", "link pwrw 15000"})
        radio.on(c, {"@03"});
    for (const char* c : {"link pwrw 100", "link pwrw 2000", "link pwrw 500", "link chan 1", "link chan 2",
                          "link chan 3"})
        radio.on(c, {"@00"});
    radio.on("link chan 4", {"@01"});
    radio.on("map", {"@02"});
    radio.on("state freq", {"438.150", "438.100", "438.150", "438.200"});
    radio.on("link prot", {"2"});
    radio.on("link mod", {"@00"});
    radio.on("link scram", {"1"});
    radio.on("link space", {"1"});
    radio.on("link fec", {"0"});
}

} // namespace radiosim
