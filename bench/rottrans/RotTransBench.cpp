// A rotate/translate/scale run and its undo over 100,000 job points chosen by
// an id range, stored through the point store into its database with an "AP"
// record each, beside one bulk update of the same points through the store
// and beside PROJ's cct moving the same coordinates by the same affine
// pipeline, in the same run. The run should take no more than three bulk
// updates. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <cmath>

#include "cogo/CogoHost.h"
#include "cogo/PageRotTrans.h"
#include "design/CgPointsQV.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/BenchApp.h"

namespace {

constexpr int kPoints = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The points form a grid of 300 columns: point 301 lies in column 1 of row 1, at X 5003.7 and Y
// 3004.1.
double X(int i) { return 5000 + (i % 300) * 3.7; }
// The integer division is meant: it keeps Y the same along a row.
double Y(int i) { return 3000 + (i / 300) * 4.1; }
double Z(int i) { return 100 + (i % 17) * 0.3; }

// The job behind the page: it fills the point store, opens the raw file and registers itself as
// the host through which the page reaches both. The host and the point finder keep being used
// after construction, so a Job has to outlive every page.
struct Job : CCogoHost
{
    CSvPnts store;
    CgPointsQV* group = new CgPointsQV;
    CTDSRaw raw;
    CSurveyUtility* units = nullptr;

    explicit Job(CSurveyUtility* u) : units(u)
    {
        store.SetPointGroup(group);
        group->OpenDatabase(folder().filePath("job.dbf"));
        // Off during the load and on again after it, as in the bulk update that the run is
        // measured against.
        group->SetAutoFlush(0);
        // Ids start at 1 because the run selects its points by the range 1-100000.
        for (int i = 1; i <= kPoints; ++i) {
            Pnt p(QString::number(i), X(i), Y(i), Z(i), QStringLiteral("TOPO"));
            store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
        }
        group->SetAutoFlush(1);
        // The centre of rotation and scale. Its id lies outside the numeric range, so the run is
        // expected to keep exactly kPoints points for undo.
        Pnt c("C", 5500, 3100, 0);
        store.AddPoint(&c, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
        raw.OpenForJob(folder().filePath("job.raw"), 1);
        units->SetPointFinder(&store);
        setCogoHost(this);
    }
    CSurveyUtility* Units() override { return units; }
    CSvPnts* Points() override { return &store; }
    CTDSRaw* RawFile() override { return &raw; }
};

// Built on the first call and shared by the benchmarks, so the load is paid once. The application
// object comes first because the job takes its units.
Job& job()
{
    static BenchApp* app = new BenchApp;
    static Job* j = new Job(&app->units);
    return *j;
}

// One run (rotation, translation, scale) and its undo from the menu.
void BM_RotTransRunAndUndo100k(benchmark::State& state)
{
    // Has to come before the page, since building the job is what sets the host.
    Job& j = job();
    CPageRotTrans page;
    page.EnterField(CPageRotTrans::FRotCentre, "C");
    page.EnterField(CPageRotTrans::FAngle, "12.5");
    page.EnterField(CPageRotTrans::FOffset0, "10");
    page.EnterField(CPageRotTrans::FScaleCentre, "C");
    page.EnterField(CPageRotTrans::FScale, "1.0001");
    double run = 0, undo = 0;
    for (auto _ : state) {
        // The dialogs are modal, so their answers are queued before OnOK and must stand in the
        // order the dialogs appear: the id range first, then the message with the count.
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            static_cast<CPrompt*>(d)->Entry().SetWindowText(QStringLiteral("1-%1").arg(kPoints));
            return IDOK;
        });
        ModalScript::QueueAnswer(0); // the count stored
        QElapsedTimer t;
        t.start();
        page.OnOK();
        run += double(t.nsecsElapsed()) / 1e6;
        if (page.GetUndoCount() != kPoints)
            state.SkipWithError("the run did not keep every point");
        // Undo asks for confirmation and then reports, so it needs two answers of its own.
        ModalScript::QueueAnswer(IDYES);
        ModalScript::QueueAnswer(0);
        t.restart();
        page.Undo();
        undo += double(t.nsecsElapsed()) / 1e6;
    }
    // The benchmark's own time covers run and undo together; these counters give each its mean in
    // milliseconds.
    state.counters["run_ms"] = run / double(state.iterations());
    state.counters["undo_ms"] = undo / double(state.iterations());
    (void)j;
    state.counters["points"] = kPoints;
}

// The same points stored once again through the point store, in bulk.
void BM_PointStoreBulkUpdate100k(benchmark::State& state)
{
    Job& j = job();
    for (auto _ : state) {
        j.group->SetAutoFlush(0);
        for (int i = 1; i <= kPoints; ++i) {
            // X differs by 0.001 from the loaded value, so the first pass does not merely store
            // what is already there.
            Pnt p(QString::number(i), X(i) + 0.001, Y(i), Z(i), QStringLiteral("TOPO"));
            j.store.AddPoint(&p, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0);
        }
        // Inside the timed loop, so whatever work switching it back on brings is counted.
        j.group->SetAutoFlush(1);
    }
    state.counters["points"] = kPoints;
}

// cct moving the same coordinates by the same pipeline.
void BM_CctAffine100k(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("cct").isEmpty()) {
        state.SkipWithError("cct of PROJ is not installed");
        return;
    }
    QByteArray input;
    // The input comes from the grid formulas and not from the store, so what the other benchmarks
    // did to the points has no effect here.
    for (int i = 1; i <= kPoints; ++i)
        input += QByteArray::number(X(i), 'f', 4) + ' ' + QByteArray::number(Y(i), 'f', 4) + ' '
                 + QByteArray::number(Z(i), 'f', 4) + '\n';
    const double a = 12.5 * M_PI / 180.0;
    // The first three steps bring C to the origin, turn clockwise and move back with 10 added to
    // x. A point 100 north of C, at (5500, 3200), becomes (0, 100), then about (21.644, 97.630),
    // then (5531.644, 3197.630).
    const QStringList pipeline = {
        "+proj=pipeline", "+step", "+proj=affine", "+xoff=-5500", "+yoff=-3100", "+step", "+proj=affine",
        "+s11=" + QString::number(std::cos(a), 'g', 17), "+s12=" + QString::number(std::sin(a), 'g', 17),
        "+s21=" + QString::number(-std::sin(a), 'g', 17), "+s22=" + QString::number(std::cos(a), 'g', 17),
        "+step", "+proj=affine", "+xoff=5510", "+yoff=3100", "+step", "+proj=affine", "+xoff=-5500",
        "+yoff=-3100", "+s11=1.0001", "+s22=1.0001", "+step", "+proj=affine", "+xoff=5500", "+yoff=3100"};
    for (auto _ : state) {
        // A new process for each pass, so its start and the piping of the text are part of the
        // time.
        QProcess cct;
        cct.start("cct", QStringList{"-d", "6"} + pipeline);
        cct.waitForStarted();
        cct.write(input);
        // The end of input is what lets cct finish; without it the wait below, which has no time
        // limit, would not return.
        cct.closeWriteChannel();
        cct.waitForFinished(-1);
        benchmark::DoNotOptimize(cct.readAllStandardOutput().size());
    }
    state.counters["points"] = kPoints;
}

} // namespace

BENCHMARK(BM_RotTransRunAndUndo100k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PointStoreBulkUpdate100k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CctAffine100k)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Widgets need the application object, so it exists before any benchmark builds a page or a
    // dialog.
    QApplication qt(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
