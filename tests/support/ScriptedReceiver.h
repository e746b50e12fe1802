#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A receiver played by a script on the far side of a pseudo-terminal. It
// takes text lines and answers from a per-command list of replies (the last
// one repeats), but only while the line runs at the speed it listens at.
// A reply "@SWITCH <baud>" answers "OK" and then listens at that baud.
class ScriptedReceiver
{
public:
    ScriptedReceiver();
    ~ScriptedReceiver();
    ScriptedReceiver(const ScriptedReceiver&) = delete;
    ScriptedReceiver& operator=(const ScriptedReceiver&) = delete;

    // The device path the driver opens.
    QByteArray deviceName() const { return m_name; }
    int masterFd() const { return m_master; }
    void listenAt(int baud) { m_listen = baud; }
    int listening() const { return m_listen.load(); }
    void script(const QByteArray& command, const QList<QByteArray>& replies);
    // Binary frames: called with the bytes not yet taken; it removes the
    // frame it recognises from the front and returns the reply (empty: none).
    // Bytes it leaves go on to the line script.
    void answerFrames(std::function<QByteArray(QByteArray& pending)> responder);
    // A binary receiver: bytes the frame responder leaves wait for the rest
    // of their frame instead of going to the line script.
    void framesOnly(bool on) { m_framesOnly = on; }
    // Lines without a script entry go to this responder (empty reply: none;
    // a reply gets CR LF as a scripted one does).
    void answerOthers(std::function<QByteArray(const QByteArray& line)> responder);
    // Sees every chunk as it crosses the line, in order: toDriver false for
    // what the receiver read, true for what it sent. Called on the sending
    // or reading thread, outside the script's lock.
    void tap(std::function<void(bool toDriver, const QByteArray& bytes)> observer);
    // Bytes from the receiver on its own (streamed logs).
    void send(const QByteArray& bytes);
    // The same, given up when the driver's side has taken nothing for ms
    // (a driver that has gone): false then.
    bool sendWithin(const QByteArray& bytes, int ms);
    void start();
    // Drops the line: the driver's side sees the port die.
    void hangUp();
    // Every line received, whatever the speed.
    QList<QByteArray> received() const;
    int timesReceived(const QByteArray& command) const;
    // Every byte received, line ends included (a copy of its own).
    QByteArray bytesReceived() const;

private:
    void run();
    // The tap's view of a send, under the write lock so that it keeps the
    // line's order.
    void tapSent(const QByteArray& bytes);
    int lineSpeed() const;

    int m_master = -1;
    int m_slave = -1;
    QByteArray m_name;
    std::atomic<int> m_listen{9600};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_framesOnly{false};
    mutable std::mutex m_lock;
    QMap<QByteArray, QList<QByteArray>> m_script;
    std::function<QByteArray(QByteArray&)> m_frames;
    std::function<QByteArray(const QByteArray&)> m_others;
    std::function<void(bool, const QByteArray&)> m_tap;
    std::mutex m_writeLock;
    QList<QByteArray> m_received;
    QByteArray m_bytes;
    std::thread m_thread;
};
