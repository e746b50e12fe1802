/*
 * Makes small pictures and world files, asks gdalinfo where a file's corners lie, and reads back
 * the corners that the model holds for drawing. A picture from FourColours saved beside text from
 * WorldText gives a geo-referenced file; GdalCorners and ShellCorners then give two separate views
 * of its place, both in world coordinates. RunTool reports failure as text and success as an empty
 * string, and GdalCorners passes that text on. The scene helpers look in the "orthophoto" segment
 * below the model's own.
 */
#pragma once

// Geo-referenced pictures made for the test: a four-colour picture that Qt
// writes, its world file, and gdal's own view of where its corners lie.

#include "view/background/BackgroundFixture.h"

#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

namespace bgtest {

// Quadrants upper-left, upper-right, lower-left, lower-right.
inline const QColor Quadrants[4] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                                    QColor(240, 220, 20)};

inline QImage FourColours(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Quadrants[0]);
    // The right and lower parts take what the halving leaves, so odd sizes are covered too: a
    // width of 5 splits into 2 and 3. This matters because a new QImage starts with undefined
    // pixels.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Quadrants[1]);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Quadrants[2]);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Quadrants[3]);
    return image;
}

// Writes one number a line in fixed notation with ten decimals. The caller keeps the world file's
// order: x step, two rotation terms, y step, then x and y of the first pixel's centre.
inline QByteArray WorldText(std::initializer_list<double> numbers)
{
    QByteArray out;
    for (double v : numbers)
        out += QByteArray::number(v, 'f', 10) + "\n";
    return out;
}

inline bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a tool; its error output when it fails, empty when it worked.
inline QString RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // The limit is 50 seconds. The wait also fails when the program could not be started, so a
    // missing tool gives this same text.
    if (!p.waitForFinished(50000))
        return program + ": did not end";
    // Filled before the exit code is looked at, so a caller has the output of a failed run as
    // well.
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + ": " + QString::fromUtf8(p.readAllStandardError());
    return QString();
}

struct Corners
{
    double ul[2], ur[2], ll[2], lr[2];
};

inline bool GdalCorners(const QString& file, Corners* c, QString* error)
{
    QByteArray json;
    *error = RunTool("gdalinfo", {"-json", file}, &json);
    if (!error->isEmpty())
        return false;
    const QJsonObject corners = QJsonDocument::fromJson(json).object().value("cornerCoordinates").toObject();
    // A missing key yields an empty array whose elements read as 0; the size check is what tells
    // that from a real corner at 0, 0. On failure the corners may be partly filled.
    auto take = [&](const char* key, double* xy) {
        const QJsonArray a = corners.value(key).toArray();
        xy[0] = a.at(0).toDouble();
        xy[1] = a.at(1).toDouble();
        return a.size() >= 2;
    };
    if (!take("upperLeft", c->ul) || !take("upperRight", c->ur) || !take("lowerLeft", c->ll) || !take("lowerRight", c->lr)) {
        *error = "gdalinfo gave no corners: " + QString::fromUtf8(json);
        return false;
    }
    return true;
}

// The geometry of a record's shell, in world coordinates.
inline std::vector<hk::DPt> ShellCorners(NDCModel* model, const QString& shellName)
{
    std::vector<hk::DPt> out;
    const QString path = hk::ShowSegment(model->GetModelKey()) + "/orthophoto/" + shellName;
    for (const hk::Found& f : hk::FindContents(path, "shell")) {
        hk::GeometryInfo g;
        // Shell points are stored relative to the model's origin: with an origin of 500, a stored
        // x of 20 comes out as 520. Height is dropped, and the result is empty when no shell is
        // found.
        if (hk::ShowGeometry(f.key, &g))
            for (const hk::Pt& p : g.points)
                out.push_back({p.x + model->OriginX(), p.y + model->OriginY(), 0});
    }
    return out;
}

// Looks for shells in the child segments of "orthophoto", not in that segment itself. A model
// without the segment counts as having none.
inline bool SegmentHasShells(NDCModel* model)
{
    const QString orthophoto = hk::ShowSegment(model->GetModelKey()) + "/orthophoto";
    if (!hk::SegmentExists(orthophoto))
        return false;
    for (const hk::Found& f : hk::FindContents(orthophoto, "segment"))
        if (!hk::FindContents(hk::ShowSegment(f.key), "shell").empty())
            return true;
    return false;
}

} // namespace bgtest
