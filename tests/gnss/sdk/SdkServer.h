#pragma once

// The scripted receiver tests/support/sdk_server.py on a loopback port, and
// a facade that reaches it through the link's socket channel: the channel
// transmits, and a reader thread feeds what the channel receives to
// Api::ReceiveBytes, as the receiver driver's port loop does.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

#include "SdkReplies.h"
#include "SdkTrees.h"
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

    ~SdkServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the server on the script; false (why says why) without python3
    // and python3-crcmod, or when it does not come up.
    bool Start(const QJsonObject& script, std::string* why)
    {
        if (!HavePythonModule("crcmod.predefined")) {
            *why = "python3-crcmod is not installed";
            return false;
        }
        const QString path = m_folder.filePath(QStringLiteral("script.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(script).toJson()) < 0) {
            *why = "cannot write the script";
            return false;
        }
        file.close();
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QV_SOURCE_DIR "/tests/support/sdk_server.py"), path});
        if (!m_process.waitForStarted(10000)) {
            *why = "python3 is not installed";
            return false;
        }
        const QJsonObject first = Next();
        if (first["event"].toString() != "listening") {
            *why = "the server did not start: " + m_process.readAllStandardError().toStdString();
            return false;
        }
        m_port = first["port"].toInt();
        return true;
    }

    int Port() const { return m_port; }

    // The next event line; an empty object when none came.
    QJsonObject Next()
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kEventWaitMs))
                return {};
        }
        const QJsonObject event = QJsonDocument::fromJson(m_process.readLine()).object();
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
        m_process.write("go\n");
        m_process.waitForBytesWritten(kEventWaitMs);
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
    QProcess m_process;
    int m_port = 0;
    std::vector<QJsonObject> m_events;
};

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
        channel.SetFrameMode(1, 0);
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
