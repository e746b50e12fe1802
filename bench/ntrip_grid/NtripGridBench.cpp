// Filling the mountpoint grid with a 5,000-row source table against a plain
// QTableWidget filled with the same 18 texts per row, in the same run. The
// grid's fill should take at most 1.5 times the table's. Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include "gnss/core/G2DataNTRIP.h"
#include "gnss/dialogs/GPSDlgNTRIP.h"

namespace {

constexpr int kRows = 5000;

// Parsed once and never freed, so both benchmarks read the same rows and neither times the
// parsing.
const G2DataNTRIPSourcetable& Table()
{
    static G2DataNTRIPSourcetable* table = [] {
        auto* t = new G2DataNTRIPSourcetable;
        QByteArray answer = "SOURCETABLE 200 OK\r\n";
        // Each row is the STR tag and 18 fields. Row 4007, for example, is MOUNT4007 at latitude
        // 50.7, the latitudes repeating every 100 rows.
        for (int i = 0; i < kRows; ++i)
            answer += "STR;MOUNT" + QByteArray::number(i) + ";Station " + QByteArray::number(i) +
                      ";RTCM 3.2;1004(1),1005(10),1012(1);2;GPS+GLO;NET;DEU;50." + QByteArray::number(i % 100) +
                      ";8.66;1;0;caster;none;B;N;9600;misc\r\n";
        t->ParseSourcetable(answer + "ENDSOURCETABLE\r\n");
        return t;
    }();
    return *table;
}

void BM_MountpointGrid(benchmark::State& state)
{
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 640, 480));
    CGridCtrl grid;
    grid.Create(&parent, CRect(0, 0, 640, 480), CGPSDlgNTRIP::IdGrid);
    // The grid is kept between passes, so every fill after the first replaces a full grid.
    // MOUNT4000 is a name that exists among the 5,000 rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(CGPSDlgNTRIP::FillGrid(grid, Table(), QStringLiteral("MOUNT4000")));
}

void BM_PlainTableWidget(benchmark::State& state)
{
    const G2DataNTRIPSourcetable& t = Table();
    QTableWidget table;
    table.resize(640, 480);
    for (auto _ : state) {
        // Deletes the items of the pass before, so their removal is part of the measured time, as
        // is the column sizing below. The table owns each item given to setItem.
        table.clear();
        table.setColumnCount(CGPSDlgNTRIP::Columns);
        table.setRowCount(t.GetCount());
        for (int i = 0; i < t.GetCount(); ++i)
            for (int c = 0; c < CGPSDlgNTRIP::Columns; ++c)
                table.setItem(i, c, new QTableWidgetItem(CGPSDlgNTRIP::CellText(*t.GetAt(i), c)));
        table.resizeColumnsToContents();
        benchmark::DoNotOptimize(table.rowCount());
    }
}

} // namespace

BENCHMARK(BM_MountpointGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTableWidget)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed; a platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
