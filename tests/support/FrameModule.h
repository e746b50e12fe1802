#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>
#include <mutex>

// A caret frame: 0x5E, the command, its complement, the length, the data
// and the exclusive-or of all of them.
inline QByteArray caretFrame(int command, const QByteArray& data)
{
    QByteArray f;
    f.append(char(0x5E)).append(char(command)).append(char(0xFF - command)).append(char(data.size()));
    f += data;
    unsigned char x = 0;
    for (char c : f)
        x ^= static_cast<unsigned char>(c);
    return f + char(x);
}

// The module side of a receiver port (for ScriptedReceiver::answerFrames):
// takes caret and dollar frames off the line, keeps them and answers from a
// table by command byte (dollar frames are echoed unless the table says
// otherwise). Caret command 11 carries a text command for the board behind
// the module; textReply, when set, answers it from the text.
struct FrameModule
{
    std::mutex lock;
    QList<QByteArray> frames;
    QMap<int, QByteArray> caretReplies;  // whole reply bytes
    QMap<int, QByteArray> dollarReplies; // empty entry: silent
    std::function<QByteArray(const QByteArray& text)> textReply;
    // A GSOF board on the same line (boardPackets true): data-collector
    // packets (0x02 ... 0x03) are taken off the line as well and answered by
    // boardReply, or acknowledged (0x06) when it is not set.
    bool boardPackets = false;
    std::function<QByteArray(const QByteArray& packet)> boardReply;

    QList<QByteArray> taken()
    {
        std::lock_guard<std::mutex> g(lock);
        // Deep copies, for the same reason as ScriptedReceiver::received.
        QList<QByteArray> copy;
        for (const QByteArray& f : frames)
            copy.append(QByteArray(f.constData(), f.size()));
        return copy;
    }
    QByteArray answer(QByteArray& pending)
    {
        if (pending.isEmpty())
            return {};
        const auto u = [&](int i) { return static_cast<unsigned char>(pending.at(i)); };
        qsizetype size = 0;
        if (u(0) == 0x5E && pending.size() >= 4)
            size = u(3) + 5;
        else if (u(0) == 0x24 && pending.size() >= 4 && u(1) + u(2) == 0xFF)
            size = u(3) + 6;
        else if (boardPackets && u(0) == 0x02 && pending.size() >= 4)
            size = u(3) + 6;
        if (size == 0 || pending.size() < size)
            return {};
        const QByteArray frame = pending.left(size);
        pending.remove(0, size);
        std::lock_guard<std::mutex> g(lock);
        frames.append(frame);
        const int c = static_cast<unsigned char>(frame.at(1));
        if (frame.at(0) == 0x02)
            return boardReply ? boardReply(frame) : QByteArray(1, '\x06');
        if (frame.at(0) == 0x5E) {
            if (c == 11 && textReply)
                return textReply(frame.mid(4, frame.size() - 5).trimmed());
            return caretReplies.value(c);
        }
        return dollarReplies.contains(c) ? dollarReplies.value(c) : frame;
    }
};
