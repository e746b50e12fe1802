#pragma once

// The scripted receiver tests/support/sdk_server.py on a loopback port, and
// a facade that reaches it through the link's socket channel: the channel
// transmits, and a reader thread feeds what the channel receives to
// Api::ReceiveBytes, as the receiver driver's port loop does.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "SdkReplies.h"
#include "gnss/sdk/Api.h"
#include "link/CGPSSerial.h"
#include "platform/win/Sync.h"

namespace sdktest {

class SdkServer
{
public:
    // Every wait on the server ends by this, so a broken script fails the
    // test instead of hanging it.
    static constexpr int kEventWaitMs = 20000;

    SdkServer() = default;
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;
    ~SdkServer()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
        }
    }

    // Starts the server on the script; false (why says why) without python3
    // and python3-crcmod, or when it does not come up. A plain fork and
    // exec, which the thread sanitizer follows (QProcess's way of starting
    // a program leaves it confused about every later lock).
    bool Start(const QJsonObject& script, std::string* why)
    {
        const QString path = m_folder.filePath(QStringLiteral("script.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(script).toJson()) < 0) {
            *why = "cannot write the script";
            return false;
        }
        file.close();
        static const bool quiet = [] {
            std::signal(SIGPIPE, SIG_IGN); // a server gone is seen by the test, not a signal
            return true;
        }();
        (void)quiet;
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) {
            *why = "no pipes for the server";
            return false;
        }
        const std::string program = QV_SOURCE_DIR "/tests/support/sdk_server.py";
        const std::string scriptPath = path.toStdString();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl("/usr/bin/python3", "python3", program.c_str(), scriptPath.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (m_pid < 0) {
            *why = "cannot start the server";
            return false;
        }
        const QJsonObject first = Next();
        if (first["event"].toString() == "missing") {
            *why = first["module"].toString().toStdString() + " is not installed";
            return false;
        }
        if (first["event"].toString() != "listening") {
            *why = "the server did not start (is /usr/bin/python3 there?)";
            return false;
        }
        m_port = first["port"].toInt();
        return true;
    }

    int Port() const { return m_port; }

    // The next event line; an empty object when none came.
    QJsonObject Next()
    {
        std::size_t end = 0;
        while ((end = m_buffer.find('\n')) == std::string::npos) {
            pollfd p{m_out, POLLIN, 0};
            if (m_out < 0 || ::poll(&p, 1, kEventWaitMs) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            m_buffer.append(chunk, std::size_t(n));
        }
        const QByteArray line = QByteArray::fromStdString(m_buffer.substr(0, end));
        m_buffer.erase(0, end + 1);
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        m_events.push_back(event);
        return event;
    }

    // Events up to and including the next of this kind; empty object when
    // it never came.
    QJsonObject WaitFor(const QString& kind)
    {
        for (;;) {
            const QJsonObject e = Next();
            if (e.isEmpty() || e["event"].toString() == kind)
                return e;
        }
    }

    // Lets a step that holds go on.
    void Release()
    {
        if (m_in >= 0)
            (void)!::write(m_in, "go\n", 3);
    }

    // After the client has gone: every event to the server's end.
    void Drain()
    {
        while (!Next().isEmpty()) {
        }
    }

    std::vector<QJsonObject> Events(const QString& kind) const
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject& e : m_events)
            if (e["event"].toString() == kind)
                out.push_back(e);
        return out;
    }

private:
    QTemporaryDir m_folder;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    int m_port = 0;
    std::vector<QJsonObject> m_events;
};

// A test on the server skips, saying why, where python3-crcmod is missing.
#define SKIP_WITHOUT_SERVER(rig)                                                                                       \
    if (!(rig).ready)                                                                                                  \
    GTEST_SKIP() << (rig).why

inline QJsonArray Send(std::initializer_list<QJsonObject> actions)
{
    QJsonArray a;
    for (const QJsonObject& o : actions)
        a.append(o);
    return a;
}

// A step: the request it expects and the actions it answers with.
inline QJsonObject Step(const QString& function, const QString& arguments, const QJsonArray& send,
                        const QString& type = QStringLiteral("rpc-request"))
{
    QJsonObject expect{{"function", function}, {"type", type}};
    if (!arguments.isNull())
        expect["arguments"] = arguments;
    return QJsonObject{{"expect", expect}, {"send", send}};
}

inline QJsonObject Reply(const QJsonArray& values, QJsonObject extra = {})
{
    extra["reply"] = values;
    return extra;
}

inline QJsonObject Notification(const QString& name, const QJsonArray& arguments, QJsonObject extra = {})
{
    extra["callback"] = name;
    extra["arguments"] = arguments;
    return extra;
}

// The facade on the server through a socket channel. The channel hands
// over whole received chunks (frame mode 1) and says nothing about silence.
class SocketRig
{
public:
    explicit SocketRig(const QJsonObject& script, int timeoutMs = 5000, const QString& tracePath = {})
    {
        if (!server.Start(script, &why))
            return;
        channel.FrameReadyEvent = &m_frameReady;
        channel.InactivityCheck = 0;
        channel.SetFrameMode(Framing::Raw, 0);
        channel.TraceNotice = [](const QString&) {}; // no prompt when tracing
        if (!tracePath.isEmpty())
            channel.SetTracePath(tracePath);
        if (channel.OpenSocket(server.Port(), QStringLiteral("127.0.0.1"), 0) != 1) {
            why = "no connection to the server: " + channel.GetLastErrorText().toStdString();
            return;
        }
        if (server.WaitFor(QStringLiteral("connected")).isEmpty()) {
            why = "the server took no connection";
            return;
        }
        api = std::make_unique<PRV7SDK::Api>(&channel);
        api->SetCallTimeoutForTests(timeoutMs);
        m_reader = std::thread([this] { read(); });
        ready = true;
    }

    ~SocketRig() { Close(); }

    // Closes the channel and ends the reader; the facade stays.
    void Close()
    {
        channel.Close();
        m_stop.Set();
        if (m_reader.joinable())
            m_reader.join();
    }

    // The requests the server saw, each as "type function arguments".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        for (const QJsonObject& e : server.Events(QStringLiteral("request")))
            out.push_back((e["type"].toString() + " " + e["function"].toString() + " " + e["arguments"].toString())
                              .toStdString());
        return out;
    }

    SdkServer server;
    CGPSSerial channel;
    std::unique_ptr<PRV7SDK::Api> api;
    bool ready = false;
    std::string why;

private:
    void read()
    {
        char frame[2001];
        while (WaitForMultipleEvents({&m_frameReady, &m_stop}, false, INFINITE) == WAIT_OBJECT_0) {
            int length = 0;
            if (channel.ReadFrame(frame, &length) == 1 && length > 0)
                api->ReceiveBytes(std::string(frame, std::size_t(length)));
        }
    }

    CEvent m_frameReady{false, false};
    CEvent m_stop{false, true};
    std::thread m_reader;
};

} // namespace sdktest
