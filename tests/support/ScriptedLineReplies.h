#pragma once

#include <QByteArray>
#include <QMap>

#include <mutex>
#include <optional>

// The replies a simulated receiver gives to whole command lines, set by the
// test before the receiver starts or while it runs; a receiver answers the
// lines they do not name on its own.
struct ScriptedLineReplies
{
    QMap<QByteArray, QByteArray> replies;
    mutable std::mutex lock;

    // Deep copies: the line and the reply cross to the receiver's thread.
    void set(const QByteArray& line, const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(lock);
        replies[QByteArray(line.constData(), line.size())] = QByteArray(reply.constData(), reply.size());
    }

    std::optional<QByteArray> scripted(const QByteArray& line) const
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it = replies.constFind(line);
        if (it == replies.constEnd())
            return std::nullopt;
        return QByteArray(it->constData(), it->size());
    }
};
