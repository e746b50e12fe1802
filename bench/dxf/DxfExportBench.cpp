// The DXF export of a job of 100,000 points with their ID labels and 10,000
// figures of ten vertices each, beside ezdxf writing the same entities: the
// two in turn in one run, medians of five; the goal is a ratio of at most 0.5.

#include "design/DXFCollectionQV.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/figures/FigInfo.h"
#include "view/dxf/DxfExportHost.h"
#include "view/dxf/NDCDxf.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/SideBySide.h"

#include <vector>

namespace {

// Each count goes to both sides: Job and Figures build from them, and the Python script gets them
// as arguments. The check after the run also compares against them, so a change here needs no
// second edit.
constexpr int kPoints = 100000;
constexpr int kFigures = 10000;
constexpr int kVertices = 10;

QApplication* App()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static.
    static int argc = 1;
    static char name[] = "bench_dxf_export";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Builds the figures in memory, with no table or job behind them. Infos and nodes are made with
// new and linked into the base class's lists, and freeAll in the destructor releases them.
class Figures : public CFiguresBase
{
public:
    Figures()
    {
        for (int f = 0; f < kFigures; ++f) {
            auto* info = new FigInfo;
            // The modulo keeps the number within a short. With 10,000 figures it never wraps, so
            // the numbers run from 1 to 10000 without repeats.
            info->number = short(f % 30000 + 1);
            info->code = QStringLiteral("EP");
            addToList(info);
            SegmentPnt* after = nullptr;
            for (int k = 0; k < kVertices; ++k) {
                auto* s = new SegmentPnt;
                // Point IDs continue from figure to figure: figure 0 takes 1 to 10 and figure 9999
                // takes 99991 to 100000, so no ID occurs twice.
                s->pnt = Pnt(QString::number(f * kVertices + k + 1), 500000.0 + f * 3.0 + k, 4000000.0 + k * 0.25, 100.0);
                // The node linked last is passed as the predecessor; it is null for the first node
                // of a figure.
                linkNode(info, s, after);
                after = s;
            }
        }
    }
    ~Figures() override { freeAll(); }
};

// The export's data source. Automap features and contour surfaces come back empty, so that points,
// labels and figures are what the export has to write, matching the script's counts.
class Job : public DxfExportHost
{
public:
    Job()
    {
        points.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            DxfExportPoint p;
            p.id = QString::number(i + 1);
            // Points lie on a grid of 1000 columns and 100 rows, half a unit apart: i = 1234 gives
            // easting 500117.0, northing 4000000.5 and elevation 134.
            p.easting = 500000.0 + (i % 1000) * 0.5;
            p.northing = 4000000.0 + (i / 1000) * 0.5;
            p.elevation = 100.0 + i % 50;
            points.push_back(p);
        }
    }
    int PointCount() const override { return int(points.size()); }
    void ForEachPoint(const std::function<void(const DxfExportPoint&)>& visit) const override
    {
        for (const DxfExportPoint& p : points)
            visit(p);
    }
    QList<FeatureControl*> AutomapFeatures() const override { return {}; }
    // Within this class the name Figures means this method, which is why the member's type below
    // is written ::Figures.
    const CFiguresBase* Figures() const override { return &figures; }
    QStringList ContourSurfaceNames() const override { return {}; }

    std::vector<DxfExportPoint> points;
    ::Figures figures;
};

void BM_DxfExportAgainstEzdxf(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.dxf")), theirs = dir.filePath(QStringLiteral("ezdxf.dxf"));
    const QStringList script{QStringLiteral(QV_SOURCE_DIR "/bench/dxf/write_drawing.py"), theirs,
                             QString::number(kPoints), QString::number(kFigures), QString::number(kVertices)};
    Job job;
    DXFCollectionQV drawings;
    NDCDxf* writer = drawings.GetDxfReader();
    writer->SetExportHost(&job);
    RunSideBySide(
        state,
        [&] {
            return writer->WritePointsDxf(ours, 1, 1, 1, QStringLiteral("ID"), 0, QString(), 0, QString(), 0,
                                          QString(), QStringLiteral("1.0"), 0) == 1;
        },
        [&] { return RunTool(QStringLiteral("/usr/bin/python3"), script); });
    // The writer holds a pointer to the local job, so it is cleared once the runs are done.
    writer->SetExportHost(nullptr);
    // The same entities on both sides, or the ratio means nothing.
    QFile file(ours);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // The newlines on both sides match a whole line, so MTEXT is not counted as TEXT. The
        // patterns rely on bare line feeds in the file.
        const qsizetype pointCount = bytes.count("\nPOINT\n"), textCount = bytes.count("\nTEXT\n"),
                        lineCount = bytes.count("\nPOLYLINE\n");
        if (pointCount != kPoints || textCount != kPoints || lineCount != kFigures)
            state.SkipWithError(QStringLiteral("our file holds %1 points, %2 texts, %3 polylines")
                                    .arg(pointCount).arg(textCount).arg(lineCount).toUtf8().constData());
    }
}
BENCHMARK(BM_DxfExportAgainstEzdxf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
