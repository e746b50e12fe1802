// Loading a cut sheet of 18 columns into the CSV viewer's rows, beside
// Python's csv module reading the same file in the same run; and the load
// alone at three sizes, to show it grows with the rows.
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <map>

#include "../support/SideBySide.h"
#include "exchange/cutsheet/CSVViewerDlg.h"

namespace {

// A cut sheet of the reference-line kind: a header and rows of 18 fields,
// some of them empty.
QString cutSheet(int rows)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto it = made.find(rows);
    if (it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("cut%1.csv").arg(rows));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray header = "Stored Station";
    for (int c = 1; c < 18; ++c)
        header += ", Column " + QByteArray::number(c);
    f.write(header + '\n');
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        line = QByteArray::number(1000 + r) + "+00.000,1+00.010,2.000,2.010,0.500,,0.100,0.110," + QByteArray::number(r)
               + ",5000.123,5000.010,1000.456,1000.010,100.000,100.010,-0.010,KERB EDGE,MAIN\n";
        f.write(line);
    }
    f.close();
    made[rows] = path;
    return path;
}

bool loadOnce(const QString& path, int rows)
{
    CCSVViewerDlg viewer;
    viewer.SetFile(path, u',', 1, -1);
    return viewer.LoadFile() && viewer.GetRowCount() == rows + 1 && viewer.GetColumnCount() == 18;
}

void BM_LoadBesidePythonCsv(benchmark::State& state)
{
    const QString python = FindTool(state, "python3", "python3");
    if (python.isEmpty())
        return;
    const int rows = 100000;
    const QString path = cutSheet(rows);
    const QStringList args{QStringLiteral("-c"),
                           QStringLiteral("import csv,sys\n"
                                          "n=sum(1 for _ in csv.reader(open(sys.argv[1],newline='')))\n"
                                          "sys.exit(0 if n==%1 else 1)")
                               .arg(rows + 1),
                           path};
    RunSideBySide(
        state, [&] { return loadOnce(path, rows); },
        [&] { return RunTool(python, args); });
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadBesidePythonCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LoadByRows(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString path = cutSheet(rows);
    for (auto _ : state)
        if (!loadOnce(path, rows))
            state.SkipWithError("the file did not load whole");
    state.SetComplexityN(rows);
}
BENCHMARK(BM_LoadByRows)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
