#pragma once
// Outside readers and writers of Shapefiles for the tests: GDAL's ogrinfo
// and ogr2ogr, shapelib's command-line tools and python3-pyshp.

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

#include "support/SpawnedTool.h"

namespace shapetest {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

inline Run Tool(const QString& tool, const QStringList& args)
{
    // The system's Python holds the Debian modules.
    const QString exe = tool == QLatin1String("python3") && QFile::exists("/usr/bin/python3")
                            ? QStringLiteral("/usr/bin/python3")
                            : QStandardPaths::findExecutable(tool);
    Run r;
    if (exe.isEmpty())
        return r;
    // Not QProcess: see SpawnedTool.h (the import's writing threads run
    // under the thread sanitizer after these tools).
    const qvtest::ToolRun spawned = qvtest::RunSpawned(exe, args);
    r.code = spawned.code;
    r.out = QString::fromUtf8(spawned.out);
    r.err = QString::fromUtf8(spawned.err);
    return r;
}

inline bool Have(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

inline bool HavePyshp() { return Tool("python3", {"-c", "import shapefile"}).code == 0; }

// One feature as ogrinfo prints it: its attribute lines and its vertices.
struct OgrFeature
{
    QStringList attributes; // "NAME (String) = P1"
    QString kind;           // POINT, LINESTRING, ...
    bool z = false;
    std::vector<std::vector<double>> vertices;
};

struct OgrLayer
{
    QString geometry;       // "3D Point"
    QStringList fields;     // "NAME: String (32.0)"
    std::vector<OgrFeature> features;
    QString all;
};

// ogrinfo -al of one file, parsed.
inline OgrLayer Ogrinfo(const QString& path, const QStringList& extra = {})
{
    OgrLayer layer;
    layer.all = Tool("ogrinfo", QStringList{"-al"} + extra + QStringList{path}).out;
    const QStringList lines = layer.all.split(u'\n');
    bool inFeature = false;
    static const QRegularExpression field("^(\\w+): (\\w+) \\((\\d+)\\.(\\d+)\\)$");
    static const QRegularExpression shape("^\\s+(MULTI)?(POINT|LINESTRING|POLYGON)( Z)? (.*)$");
    static const QRegularExpression number("-?[0-9.]+(e[-+]?[0-9]+)?");
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Geometry: ")))
            layer.geometry = line.mid(10);
        else if (line.startsWith(QLatin1String("OGRFeature("))) {
            layer.features.emplace_back();
            inFeature = true;
        } else if (!inFeature && field.match(line).hasMatch())
            layer.fields << line;
        else if (inFeature) {
            const auto m = shape.match(line);
            if (m.hasMatch()) {
                OgrFeature& f = layer.features.back();
                f.kind = m.captured(1) + m.captured(2);
                f.z = !m.captured(3).isEmpty();
                QString body = m.captured(4);
                body.remove(u'(').remove(u')');
                for (const QString& v : body.split(u',', Qt::SkipEmptyParts)) {
                    std::vector<double> xyz;
                    auto it = number.globalMatch(v.trimmed());
                    while (it.hasNext())
                        xyz.push_back(it.next().captured(0).toDouble());
                    f.vertices.push_back(xyz);
                }
            } else if (line.startsWith(QLatin1String("  ")) && line.contains(QLatin1String(") = ")))
                layer.features.back().attributes << line.trimmed();
        }
    }
    return layer;
}

} // namespace shapetest
