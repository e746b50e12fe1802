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

#include <memory>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CrossSectsQV.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "tools/lx/PntList2D.h"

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

// A road's alignment: a little plan and vertical geometry, then that many
// cross sections of two surfaces (existing ground and finished grade) of
// eleven offset/elevation pairs each, about 530 bytes a section. Every
// number is a whole count of millimetres, so the value read back is known
// exactly: offset (6 j - 30) m, elevation (100000 + (7 i + 13 j + 500 s) mod
// 1000) mm.
constexpr int kSectionPairs = 11;

long long sectionElevationMm(int section, int surface, int pair)
{
    return 100000 + (7LL * section + 13LL * pair + 500LL * surface) % 1000;
}

QByteArray millimetres(long long mm)
{
    const bool negative = mm < 0;
    const long long a = negative ? -mm : mm;
    QByteArray t = QByteArray::number(a / 1000) + '.' + QByteArray::number(a % 1000).rightJustified(3, '0');
    return negative ? '-' + t : t;
}

QString writeRoad(int sections)
{
    const QString p = folder().filePath(QStringLiteral("road%1.xml").arg(sections));
    if (QFileInfo::exists(p))
        return p;
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const double length = 20.0 * sections;
    QByteArray out = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Units><Metric linearUnit=\"meter\"/></Units>\n"
                     "<Alignments name=\"Roads\"><Alignment name=\"Main\" staStart=\"0\" length=\""
                     + QByteArray::number(length, 'f', 3)
                     + "\">\n<CoordGeom><Line><Start>5000 2000</Start><End>5100 2000</End></Line>"
                       "<Curve rot=\"cw\" radius=\"2000\" length=\"100\"><Start>5100 2000</Start><Center>5100 0</Center>"
                       "<End>5199.833 1997.500</End><PI>5150.010 2000</PI></Curve>"
                       "<Line><Start>5199.833 1997.500</Start><End>"
                     + QByteArray::number(5200.0 + length, 'f', 3) + " 1990</End></Line></CoordGeom>\n"
                     + "<Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>0 100</PVI><ParaCurve length=\"40\">"
                     + QByteArray::number(length / 2, 'f', 3) + " 104</ParaCurve><PVI>"
                     + QByteArray::number(length, 'f', 3) + " 101</PVI></ProfAlign></Profile>\n<CrossSects>\n";
    for (int i = 0; i < sections; ++i) {
        out += "<CrossSect sta=\"" + millimetres(20000LL * i) + "\" name=\"X" + QByteArray::number(i) + "\">";
        for (int s = 0; s < 2; ++s) {
            out += s == 0 ? "<CrossSectSurf name=\"EG\" desc=\"existing\"><PntList2D>"
                          : "<CrossSectSurf name=\"FG\"><PntList2D>";
            for (int j = 0; j < kSectionPairs; ++j) {
                out += millimetres(6000LL * j - 30000) + ' ' + millimetres(sectionElevationMm(i, s, j));
                out += j + 1 < kSectionPairs ? " " : "";
            }
            out += "</PntList2D></CrossSectSurf>";
        }
        out += "</CrossSect>\n";
        if (out.size() > (1 << 16)) {
            f.write(out);
            out.clear();
        }
    }
    out += "</CrossSects></Alignment></Alignments></LandXML>\n";
    f.write(out);
    return p;
}

// Every section read, at its station, with both surfaces and each of their
// values as written.
bool roadIsWhole(const LXDocQV& doc, int sections)
{
    auto* roads = doc.GetAlignmentsCollection()->findAs<Alignments>(QStringLiteral("Roads"));
    AlignmentQV* a = roads ? roads->findAlignment(QStringLiteral("Main")) : nullptr;
    if (!a)
        return false;
    const QList<Object*>& list = a->GetCrossSects()->GetCrossSectList();
    if (list.size() != sections)
        return false;
    for (int i = 0; i < sections; ++i) {
        auto* x = dynamic_cast<CrossSectQV*>(list[i]);
        if (!x || x->getSta() != 20.0 * i || x->GetSurfaceCollection()->count() != 2)
            return false;
        for (int s = 0; s < 2; ++s) {
            auto* surf = dynamic_cast<CrossSectSurfQV*>(x->GetSurfaceCollection()->at(s));
            if (!surf || surf->getName() != (s == 0 ? QLatin1String("EG") : QLatin1String("FG"))
                || surf->getPntList2D().size() != 1)
                return false;
            const QList<double>& v = surf->getPntList2D()[0]->values();
            if (v.size() != 2 * kSectionPairs)
                return false;
            for (int j = 0; j < kSectionPairs; ++j)
                if (v[2 * j] != (6000.0 * j - 30000) / 1000 || v[2 * j + 1] != sectionElevationMm(i, s, j) / 1000.0)
                    return false;
        }
    }
    return true;
}

// The road of range(0) cross sections read and checked whole, beside xmllint
// streaming through the same file. Goal: ratio <= 3 at 20,000 sections (10.6
// MB), and the time a section the same at every size (us_per_section).
void BM_RoadSectionsVsXmllint(benchmark::State& state)
{
    const QString tool = FindTool(state, "xmllint", "libxml2-utils");
    if (tool.isEmpty())
        return;
    const int sections = int(state.range(0));
    const QString path = writeRoad(sections);
    // Reading is timed, with the check; the document is closed after it, as
    // a project is closed long after its designs were read.
    std::unique_ptr<LXDocQV> doc;
    RunSideBySide(
        state,
        [&] {
            doc = std::make_unique<LXDocQV>();
            LandXML reader;
            QString error;
            return reader.Load(path, doc.get(), nullptr, error) == 1 && roadIsWhole(*doc, sections);
        },
        [&] { return RunTool(tool, {"--stream", "--noout", path}); }, [&] { doc.reset(); });
    state.counters["us_per_section"] = state.counters["ours_ms"] * 1000.0 / sections;
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.SetLabel("goal: ratio <= 3 at 20000, linear");
}
BENCHMARK(BM_RoadSectionsVsXmllint)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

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
