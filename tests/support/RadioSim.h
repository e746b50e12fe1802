#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <chrono>
#include <condition_variable>
#include <functional>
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
