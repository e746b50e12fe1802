#pragma once
// Small geoid grids for tests, written by GDAL from an ASCII grid so that the
// files are laid out by a program we did not write.

#include "ProjPeer.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QString>

#include <vector>

namespace cstest {

// 5 x 4 nodes, 0.25 degrees apart, first node at 44.125 N 75.875 W; the
// northern row first, as the ASCII grid has it.
inline QByteArray sampleAscii()
{
    return "ncols 5\nnrows 4\nxllcorner -76.0\nyllcorner 44.0\ncellsize 0.25\nNODATA_value -9999\n"
           "-35.1 -35.3 -35.6 -35.9 -36.2\n"
           "-34.8 -35.0 -35.4 -35.7 -36.0\n"
           "-34.5 -34.7 -35.1 -35.5 -35.8\n"
           "-34.2 -34.4 -34.9 -35.2 -35.6\n";
}

inline bool runQuiet(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes the sample as `<base>.byn` (4-byte integers in millimetres) and
// `<base>.gtx`; false when GDAL is missing or fails.
inline bool writeSampleGrids(const QString &base, const QByteArray &ascii = sampleAscii())
{
    if (!haveTool("gdal_translate"))
        return false;
    QFile f(base + ".asc");
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(ascii);
    f.close();
    return runQuiet("gdal_translate", {"-q", "-of", "BYN", "-ot", "Int32", "-scale", "-100", "100", "-100000",
                                       "100000", "-a_scale", "0.001", "-a_srs", "EPSG:4326", base + ".asc",
                                       base + ".byn"}) &&
           runQuiet("gdal_translate", {"-q", "-of", "GTX", "-a_srs", "EPSG:4326", base + ".asc", base + ".gtx"});
}

// A grid file: the header's doubles and then the rest, in the byte order.
template <class Body>
inline QByteArray written(QDataStream::ByteOrder order, Body &&body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    body(out);
    return bytes;
}

inline void writeValues(QDataStream &out, const std::vector<float> &values)
{
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (float v : values)
        out << v;
}

// A grid in the .geo (GTX) layout.
inline QByteArray gtx(double south, double west, double dlat, double dlon, int rows, int cols,
               const std::vector<float> &values)
{
    return written(QDataStream::BigEndian, [&](QDataStream &out) {
        out << south << west << dlat << dlon << qint32(rows) << qint32(cols);
        writeValues(out, values);
    });
}

} // namespace cstest
