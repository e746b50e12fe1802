#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// RTKLIB as the independent reader of a recorded raw log: convbin makes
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

// The single-point solution of a raw log that convbin reads in its format
// ("nov", "hemis"...): llh solution lines and, when nmea is given, the same
// epochs as RMC and GGA sentences. False when a tool failed.
inline bool solveRaw(const QByteArray& log, const QString& format, QByteArray* solution, QByteArray* nmea = nullptr)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    QFile copy(dir.filePath(QStringLiteral("log.raw")));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(log) != log.size())
        return false;
    copy.close();
    const QString obs = QStringLiteral("o.obs"), nav = QStringLiteral("o.nav");
    if (!run(QStringLiteral("convbin"),
             {QStringLiteral("-r"), format, QStringLiteral("log.raw"), QStringLiteral("-o"), obs, QStringLiteral("-n"),
              nav},
             dir.path()))
        return false;
    if (!run(QStringLiteral("rnx2rtkp"), {QStringLiteral("-p"), QStringLiteral("0"), obs, nav}, dir.path(), solution))
        return false;
    return !nmea || run(QStringLiteral("rnx2rtkp"), {QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-n"),
                                                     obs, nav},
                        dir.path(), nmea);
}

inline bool solveNovatel(const QByteArray& log, QByteArray* solution, QByteArray* nmea = nullptr)
{
    return solveRaw(log, QStringLiteral("nov"), solution, nmea);
}

// A Hemisphere log: RTKLIB reads its raw measurement messages, not the
// position message, so its solution checks ours independently.
inline bool solveHemisphere(const QByteArray& log, QByteArray* solution, QByteArray* nmea = nullptr)
{
    return solveRaw(log, QStringLiteral("hemis"), solution, nmea);
}

// convbin's trace (level 3) of a recorded file in that format, run in
// folder; empty when convbin is missing or wrote none. convbin may crash at
// its end; its trace is complete by then.
inline QByteArray convbinTrace(const QString& file, const QString& format, const QString& folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        return {};
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("convbin"), {QStringLiteral("-r"), format, QStringLiteral("-trace"), QStringLiteral("3"),
                                        QStringLiteral("-d"), folder, file});
    p.waitForFinished(60000);
    QFile trace(folder + QStringLiteral("/convbin.trace"));
    return trace.open(QIODevice::ReadOnly) ? trace.readAll() : QByteArray();
}

// The messages convbin decodes of a recorded log, counted by type as its
// trace names them ("decode_oem4: type= 42", "decode_rtcm3: len=..
// type=1004"); empty without convbin. Only its first reading counts: it
// scans the file once for its signals and then reads it again to convert,
// and that second reading reaches the trace or not as the run goes (this
// convbin can end on a fault after the scan), which would double the counts
// of some runs.
inline QMap<int, int> convbinTypes(const QByteArray& log, const QString& format)
{
    QMap<int, int> out;
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("log")));
    if (!dir.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(log) != log.size())
        return out;
    copy.close();
    static const QRegularExpression re(QStringLiteral("decode_[a-z0-9]+: (?:len=\\s*\\d+ )?type=\\s*(\\d+)"));
    for (const QByteArray& line : convbinTrace(copy.fileName(), format, dir.path()).split('\n')) {
        if (line.contains("close_strfile:"))
            break;
        const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            ++out[m.captured(1).toInt()];
    }
    return out;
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
