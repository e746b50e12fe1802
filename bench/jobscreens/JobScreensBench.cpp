// The raw-file editor opened on 100,000 lines beside reading the same file
// in the same run, and the coordinate database browser bound to a job of
// 100,000 points beside GDAL reading the same table into CSV; one screen of
// editor cells at the top and at the end of the list.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <memory>

#include "design/CgPointsQV.h"
#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "job/rawedit/RawToolbar.h"
#include "tools/Pnt.h"

namespace {

// Builds each data set and each screen once, in a function-local static on first call, and shares
// it between the benchmarks that need it. The screens find their data through service hooks that
// the builders set, so a benchmark calls the builder before it uses the screen. The files lie in
// one temporary folder, and the outside converter reads the point table from there, so the table
// has to be on disk before that run starts.
constexpr int kCount = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

CTDSRaw& rawFile()
{
    static CTDSRaw* raw = [] {
        auto* r = new CTDSRaw;
        const QString path = folder().filePath("job.raw");
        r->OpenForJob(path, 1);
        r->Open(1);
        r->SetFlushEachWrite(0);
        const Pnt station("1", 5000.0, 1000.0, 100.0, "STN");
        const Shot shot(12.5043, 91.25, 25.1234, 1.5);
        // Records alternate: i = 0 writes point 1000 with WriteSPRecord, i = 1 writes point 1001
        // with WriteSSRecord from the station. The last, i = 99999, is point 100999 at 5999.99,
        // 2999.98, 199.999.
        for (int i = 0; i < kCount; ++i) {
            Pnt p(QString::number(1000 + i), 5000.0 + i * 0.01, 1000.0 + i * 0.02, 100.0 + i * 0.001, "FENCE");
            if (i % 2)
                r->WriteSSRecord(station, p, shot);
            else
                r->WriteSPRecord(p);
        }
        r->Close();
        r->SetFlushEachWrite(1);
        return r;
    }();
    return *raw;
}

CRawToolbar& editor()
{
    // Only the pointer is static and the widget is never deleted: a destructor run with the other
    // statics would come after main's QApplication has gone.
    static CRawToolbar* ed = [] {
        rawEditorServices().rawFile = [] { return &rawFile(); };
        auto* e = new CRawToolbar;
        e->ShowModeless(0);
        return e;
    }();
    return *ed;
}

// The first wave's raw-file read: every record read and split into its fields.
void BM_ReadRaw100k(benchmark::State& state)
{
    CTDSRaw& raw = rawFile();
    long long lines = 0;
    for (auto _ : state) {
        raw.Open(1);
        raw.RewindRecords();
        QString line, field;
        // Reset on each pass, so the counter reports the lines of one pass and not the sum of
        // five.
        lines = 0;
        long long fields = 0;
        while (raw.ReadRecord(line)) {
            ++lines;
            // The field count is not known beforehand; the index climbs until GetRecordField
            // reports no such field.
            for (int k = 0; CTDSRaw::GetRecordField(line, k, QString(), field, 0); ++k)
                ++fields;
        }
        raw.Close();
        benchmark::DoNotOptimize(fields);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ReadRaw100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenEditor100k(benchmark::State& state)
{
    CRawToolbar& ed = editor();
    for (auto _ : state)
        ed.Open();
    state.counters["lines"] = ed.GetLineCount();
}
BENCHMARK(BM_OpenEditor100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The editor's replay pass alone, its lines going nowhere.
void BM_EditorPassOnly(benchmark::State& state)
{
    CTDSRaw& raw = rawFile();
    auto kept = rawReplayServices().addEditorLine;
    long long lines = 0;
    // This hook holds a reference to the local count, so the former one must be put back before
    // the function returns; left in place, it would write to a dead variable on the next replay.
    rawReplayServices().addEditorLine = [&lines](const QString&) { ++lines; };
    for (auto _ : state)
        raw.ProcessRawFile(RawReplayEditorLoad);
    rawReplayServices().addEditorLine = kept;
    benchmark::DoNotOptimize(lines);
}
BENCHMARK(BM_EditorPassOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Twenty rows, what one screen shows, near the top (0) or the end (1).
void BM_EditorScreen(benchmark::State& state)
{
    CRawToolbar& ed = editor();
    // Lets this benchmark run alone under a filter; the opening stays outside the timed loop.
    if (ed.GetLineCount() == 0)
        ed.Open();
    // With 100,000 lines the end screen starts at 99,980 and covers rows 99,980 to 99,999.
    const int first = state.range(0) ? ed.GetLineCount() - 20 : 0;
    for (auto _ : state) {
        for (int r = first; r < first + 20; ++r) {
            GV_DISPINFO info;
            info.row = r;
            CRawToolbar::GetCellText(ed.Lines(), info);
            benchmark::DoNotOptimize(info.text);
        }
    }
}
BENCHMARK(BM_EditorScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

QString jobPath() { return folder().filePath("points.dbf"); }

CgPointsQV* job()
{
    static CgPointsQV* g = [] {
        auto* group = new CgPointsQV;
        group->OpenDatabase(jobPath());
        group->SetAutoFlush(0);
        for (int i = 1; i <= kCount; ++i) {
            auto* p = new JobPoint(group);
            p->Init(Pnt(QString::number(i), 500000.0 + i * 0.1, 4000000.0 + (i % 977), 100.0 + i * 0.001,
                        QStringLiteral("TOPO")),
                    1);
            // Only a result of 1 passes the point to the group; on any other it still belongs to
            // this loop and is deleted here.
            if (group->AddOrUpdatePoint(p, 0, 1) != 1)
                delete p;
        }
        group->SetAutoFlush(1);
        // ogr2ogr is a separate process and sees only what has reached the file, so the table is
        // flushed before anyone uses the group.
        group->GetDatabase()->DBFlush();
        pointDBServices().pointGroup = [group] { return group; };
        return group;
    }();
    return g;
}

void BM_OpenBrowser100k(benchmark::State& state)
{
    // Called for its effect: it fills the group and sets the hook the dialog finds it by, before
    // the dialog is made.
    job();
    static CCgPointDBFDlg* dlg = [] {
        auto* d = new CCgPointDBFDlg;
        d->ShowModeless(0);
        return d;
    }();
    for (auto _ : state)
        dlg->SetMode(CCgPointDBFDlg::Browse, 0);
    state.counters["rows"] = dlg->Grid().GetRowCount() - 1;
}
BENCHMARK(BM_OpenBrowser100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Ogr2ogrCsv100k(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable("ogr2ogr");
    if (tool.isEmpty()) {
        state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
        return;
    }
    job();
    const QString out = folder().filePath("points.csv");
    for (auto _ : state) {
        QFile::remove(out);
        QProcess p;
        p.start(tool, {"-f", "CSV", out, jobPath()});
        // -1 waits without limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError("ogr2ogr failed");
    }
}
BENCHMARK(BM_Ogr2ogrCsv100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set first;
    // offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
