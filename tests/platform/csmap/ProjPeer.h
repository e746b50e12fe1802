#pragma once
// Runs PROJ's own command-line tools on the same points as our library.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace cstest {

inline bool haveTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Feeds one line per point and returns the numbers of each output line.
inline std::vector<std::vector<double>> runTool(const QString &tool, const QStringList &args,
                                                const std::vector<std::vector<double>> &points)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(10000))
        return {};
    QByteArray in;
    for (const auto &pt : points) {
        QStringList parts;
        for (double v : pt)
            parts << QString::number(v, 'f', 12);
        in += parts.join(' ').toUtf8() + '\n';
    }
    p.write(in);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    std::vector<std::vector<double>> out;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        std::vector<double> row;
        for (const QByteArray &f : fields) {
            bool ok = false;
            const double v = f.toDouble(&ok);
            if (ok)
                row.push_back(v);
        }
        if (!row.empty())
            out.push_back(row);
    }
    return out;
}

} // namespace cstest
