#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Runs an outside tool that checks our numbers; empty output when it is
// not installed or fails.
inline QString RunTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QString();
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QString();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool HaveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A loopback TCP port nobody listens on at the moment of asking.
inline quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A caster's whole source-table answer, asked again while it is starting
// (up to 10 s); empty when it never answered.
inline QByteArray FetchSourcetable(quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while (clock.elapsed() < 10000 && !answer.contains("ENDSOURCETABLE")) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(500)) {
            QThread::msleep(200); // the caster is still starting
            continue;
        }
        s.write("GET / HTTP/1.0\r\nUser-Agent: NTRIP QvTest/1.0\r\n\r\n");
        s.waitForBytesWritten(1000);
        answer.clear();
        while (s.waitForReadyRead(2000))
            answer += s.readAll();
        answer += s.readAll();
    }
    return answer;
}

// Starts RTKLIB's str2str as an NTRIP caster on a free loopback port serving
// one mountpoint with the given source-table entry; 0 when it did not start.
inline quint16 StartStr2StrCaster(QProcess& caster, const QString& mountpoint, const QString& entry)
{
    const quint16 in = FreePort();
    const quint16 port = FreePort();
    if (in == 0 || port == 0)
        return 0;
    caster.start(QStringLiteral("str2str"),
                 {QStringLiteral("-in"), QStringLiteral("tcpsvr://:%1").arg(in), QStringLiteral("-out"),
                  QStringLiteral("ntripc://:%1/%2:%3").arg(port).arg(mountpoint, entry)});
    return caster.waitForStarted(5000) ? port : 0;
}
