#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// RTKLIB as the independent reader of a recorded NovAtel log: convbin makes
// RINEX of it, rnx2rtkp solves every epoch by single point positioning and
// writes its solution lines or, asked, NMEA sentences.
namespace rtklib {

inline bool installed()
{
    for (const char* tool : {"convbin", "rnx2rtkp"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

inline bool run(const QString& program, const QStringList& args, const QString& folder, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The solution of a NovAtel log: llh solution lines and, when nmea is given,
// the same epochs as RMC and GGA sentences. False when a tool failed.
inline bool solveNovatel(const QByteArray& log, QByteArray* solution, QByteArray* nmea = nullptr)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    QFile copy(dir.filePath(QStringLiteral("log.gps")));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(log) != log.size())
        return false;
    copy.close();
    const QString obs = QStringLiteral("o.obs"), nav = QStringLiteral("o.nav");
    if (!run(QStringLiteral("convbin"),
             {QStringLiteral("-r"), QStringLiteral("nov"), QStringLiteral("log.gps"), QStringLiteral("-o"), obs,
              QStringLiteral("-n"), nav},
             dir.path()))
        return false;
    if (!run(QStringLiteral("rnx2rtkp"), {QStringLiteral("-p"), QStringLiteral("0"), obs, nav}, dir.path(), solution))
        return false;
    return !nmea || run(QStringLiteral("rnx2rtkp"), {QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-n"),
                                                     obs, nav},
                        dir.path(), nmea);
}

struct Epoch
{
    int week;
    double seconds;
    double lat, lon, height;
};

// The epochs of llh solution lines (GPS week and seconds, degrees, metres).
inline QList<Epoch> epochs(const QByteArray& solution)
{
    QList<Epoch> out;
    for (const QByteArray& line : solution.split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (line.startsWith('%') || w.size() < 5)
            continue;
        out.append({w[0].toInt(), w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4].toDouble()});
    }
    return out;
}

} // namespace rtklib
