#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace notetest {

// Points the sound client of this process at a socket where no server is.
inline void UseNoSoundServer(const QString& folder)
{
    qputenv("PULSE_SERVER", ("unix:" + folder + "/no-server-here").toLocal8Bit());
}

// A private PulseAudio server for one test process: a null sink to play
// into and a 440 Hz sine source, so a recording hears something at the pace
// of a real microphone (a pipe source takes whatever is written as fast as
// it comes). Everything lives in a temporary runtime folder.
class PulseServer
{
public:
    static bool ToolsPresent()
    {
        return !QStandardPaths::findExecutable("pulseaudio").isEmpty() && !QStandardPaths::findExecutable("sox").isEmpty();
    }

    bool Start()
    {
        // A server started outside, for sanitizer runs: ThreadSanitizer loses
        // track of this process's locks once it has started a child.
        const QString outside = qEnvironmentVariable("QV_TEST_SOUND_SERVER");
        if (!outside.isEmpty()) {
            qputenv("PULSE_SERVER", outside.toLocal8Bit());
            qputenv("PULSE_SINK", "quiet");
            qputenv("PULSE_SOURCE", "tone");
            return true;
        }
        if (!m_dir.isValid() || !ToolsPresent())
            return false;
        const QString root = m_dir.path();
        QDir().mkpath(root + "/home");
        QDir().mkpath(root + "/runtime");
        const QString socket = root + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root + "/home");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("PULSE_RUNTIME_PATH", root + "/runtime");
        env.insert("XDG_CONFIG_HOME", root + "/home");
        env.remove("DISPLAY");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                        "--log-target=stderr", "--disable-shm=yes",
                        "-L", "module-null-sink sink_name=quiet",
                        "-L", "module-sine-source source_name=tone rate=11025 frequency=440",
                        "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!m_server.waitForStarted(10000))
            return false;
        // The socket file is there from bind; a client is refused until the
        // server listens, which on a busy machine can come much later.
        if (!qvtest::PumpUntil([&] { return Accepts(socket); }, 20000))
            return false;
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        qputenv("PULSE_SINK", "quiet");
        qputenv("PULSE_SOURCE", "tone");
        return true;
    }

    QString Log() { return QString::fromLocal8Bit(m_server.readAll()); }

    // The server dies under its clients.
    void Kill()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    ~PulseServer()
    {
        qunsetenv("PULSE_SINK");
        qunsetenv("PULSE_SOURCE");
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    static bool Accepts(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un a{};
        if (name.size() >= qsizetype(sizeof a.sun_path))
            return false;
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace notetest
