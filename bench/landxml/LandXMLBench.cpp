// Reading LandXML against expat's own checker on the same files: the reader
// should stay within a few times xmlwf, which only parses.

#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"

#include "../support/SideBySide.h"

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A TIN of rows x cols points on a grid and twice as many faces (padded to
// the count), written once.
QString writeSurface(const QString& name, int cols, int rows, int faceCount)
{
    const QString p = folder().filePath(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QRandomGenerator rng(42);
    QByteArray out = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Surfaces><Surface name=\"G\">"
                     "<Definition surfType=\"TIN\"><Pnts>\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int id = r * cols + c + 1;
            out += "<P id=\"" + QByteArray::number(id) + "\">" + QByteArray::number(5000.0 + r * 2.5, 'f', 3) + " "
                   + QByteArray::number(2000.0 + c * 2.5, 'f', 3) + " "
                   + QByteArray::number(100.0 + rng.bounded(1000) / 100.0, 'f', 3) + "</P>\n";
        }
        f.write(out);
        out.clear();
    }
    out += "</Pnts><Faces>\n";
    int faces = 0;
    for (int r = 0; r + 1 < rows && faces < faceCount; ++r) {
        for (int c = 0; c + 1 < cols && faces < faceCount; ++c) {
            const int a = r * cols + c + 1;
            out += "<F>" + QByteArray::number(a) + " " + QByteArray::number(a + 1) + " "
                   + QByteArray::number(a + cols) + "</F>\n<F>" + QByteArray::number(a + 1) + " "
                   + QByteArray::number(a + cols + 1) + " " + QByteArray::number(a + cols) + "</F>\n";
            faces += 2;
        }
        f.write(out);
        out.clear();
    }
    // Pad to exactly that many faces.
    for (int i = 0; faces < faceCount; ++i, ++faces)
        out += "<F>1 2 " + QByteArray::number(cols + 1 + (i % 100)) + "</F>\n";
    out += "</Faces></Definition></Surface></Surfaces></LandXML>\n";
    f.write(out);
    return p;
}

// 200,000 points and 400,000 faces.
const QString& generatedSurface()
{
    static const QString path = writeSurface(QStringLiteral("surface.xml"), 500, 400, 400000);
    return path;
}

QString subdivision()
{
    // A worktree beside others may name the shared folder in the environment.
    const QString root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QStringLiteral(QV_SHARED_DATA)
                                                                      : qEnvironmentVariable("QV_SHARED_DATA");
    const QString p = root + QStringLiteral("/landxml/subdivision.xml");
    return QFileInfo::exists(p) ? p : QString();
}

QString fileOf(int which)
{
    return which == 0 ? subdivision() : generatedSurface();
}

void BM_Reader(benchmark::State& state)
{
    const QString path = fileOf(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("file absent");
        return;
    }
    for (auto _ : state) {
        LXDocQV doc;
        LandXML reader;
        QString error;
        if (!reader.Load(path, &doc, nullptr, error))
            state.SkipWithError("the reader refused the file");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// xmlwf started on the same file; its process start is part of its time,
// as it would be for any outside checker.
void BM_Xmlwf(benchmark::State& state)
{
    const QString path = fileOf(int(state.range(0)));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmlwf"));
    if (path.isEmpty() || tool.isEmpty()) {
        state.SkipWithError("file or xmlwf absent");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(tool, {path});
        p.waitForFinished(-1);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (p.exitCode() != 0 || !p.readAllStandardOutput().isEmpty())
            state.SkipWithError("xmlwf found the file not well-formed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// A surface of 50,000 points (and 100,000 faces) read by the reader, beside
// xmllint streaming through the same file in the same run. Goal: ratio <= 1.2.
void BM_Surface50kVsXmllint(benchmark::State& state)
{
    const QString tool = FindTool(state, "xmllint", "libxml2-utils");
    if (tool.isEmpty())
        return;
    static const QString path = writeSurface(QStringLiteral("surface50k.xml"), 250, 200, 100000);
    RunSideBySide(
        state,
        [&] {
            LXDocQV doc;
            LandXML reader;
            QString error;
            return reader.Load(path, &doc, nullptr, error);
        },
        [&] { return RunTool(tool, {"--stream", "--noout", path}); });
    state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_Surface50kVsXmllint)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

} // namespace

// 0: subdivision.xml, 1: the generated surface.
BENCHMARK(BM_Reader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xmlwf)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
