/*
 * Gives the units tests an outside check and a source of points: conversions worked out by the
 * installed units program, and points held in memory. gnuUnits goes through runTool, and either
 * one returns an empty optional on failure, so a caller can tell a missing tool from a wrong
 * value. FakePoints is filled with add and then handed over as an IPointFinder.
 */
#pragma once

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/PointFinder.h"

namespace unitstest {

// Runs an installed tool we did not write; nothing when it is missing or fails.
inline std::optional<QString> runTool(const QString& program, const QStringList& args,
                                      const QByteArray& input = QByteArray())
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return std::nullopt;
    if (!input.isEmpty())
        p.write(input);
    // Ends the tool's input; a tool that reads to the end of it would otherwise wait until the 30
    // second limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GNU units: the value of `from` expressed in `to`.
inline std::optional<double> gnuUnits(const QString& from, const QString& to)
{
    auto out = runTool(QStringLiteral("units"),
                       {QStringLiteral("-d"), QStringLiteral("15"), QStringLiteral("-t"), from, to});
    if (!out)
        return std::nullopt;
    bool ok = false;
    const double v = out->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A point store stand-in: points by exact name, counting look-ups.
class FakePoints : public IPointFinder
{
public:
    CgPoint* add(const QString& name, double north, double east, double elev = 0.0)
    {
        auto p = std::make_unique<CgPoint>();
        p->setName(name);
        p->setNorthing(north);
        p->setEasting(east);
        if (elev != NOVALUE)
            p->setElevation(elev);
        // Taken before the move empties p. The map owns the point, and adding the same name again
        // frees the earlier one.
        CgPoint* raw = p.get();
        m_points[name] = std::shared_ptr<CgPoint>(std::move(p));
        return raw;
    }
    CgPoint* FindPoint(const QString& name) override
    {
        ++lookups;
        auto it = m_points.find(name);
        return it == m_points.end() ? nullptr : it->get();
    }
    int lookups = 0;

private:
    QMap<QString, std::shared_ptr<CgPoint>> m_points;
};

} // namespace unitstest
