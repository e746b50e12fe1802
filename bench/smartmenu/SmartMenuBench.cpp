// Auto-sizing the columns of a 50,000-row point grid in the grid chooser,
// against QTableView::resizeColumnsToContents on the same cells in the same
// run: once as Qt does it by default (the header samples 1,000 rows) and
// once over every row, which is what the chooser promises. Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include "menus/SmartMenu.h"
#include "platform/mfc/Wnd.h"
#include "tools/controls/GridCtrl.h"

namespace {

constexpr int kRows = 50000;

struct PointGrid
{
    CWnd parent;
    CGridCtrl grid;
    PointGrid()
    {
        parent.Create(nullptr, CRect(0, 0, 640, 480));
        grid.Create(&parent, CRect(0, 0, 640, 480), 1150);
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        grid.SetRowCount(kRows + 1);
        grid.SetItemText(0, 0, "ID");
        grid.SetItemText(0, 1, "Northing");
        grid.SetItemText(0, 2, "Easting");
        grid.SetItemText(0, 3, "Elevation");
        for (int r = 1; r <= kRows; ++r) {
            grid.SetItemText(r, 0, QString::number(1000 + r));
            grid.SetItemText(r, 1, QString::number(4500000.0 + r * 0.731, 'f', 3));
            grid.SetItemText(r, 2, QString::number(350000.0 + (r % 977) * 13.17, 'f', 3));
            grid.SetItemText(r, 3, QString::number(100.0 + (r % 311) * 0.07, 'f', 3));
        }
    }
};

PointGrid& Grid()
{
    static PointGrid* g = new PointGrid();
    return *g;
}

void BM_ChooserAutoSize(benchmark::State& state)
{
    CGridCtrl& grid = Grid().grid;
    for (auto _ : state) {
        const std::vector<int> widths = CSmartMenu::MeasureColumns(grid, 24);
        for (size_t c = 0; c < widths.size(); ++c)
            grid.SetColumnWidth(int(c), widths[c]);
        benchmark::DoNotOptimize(widths.data());
    }
}

void BM_TableResizeColumnsToContents(benchmark::State& state)
{
    QTableView* view = Grid().grid.GetView();
    view->horizontalHeader()->setResizeContentsPrecision(int(state.range(0)));
    for (auto _ : state)
        view->resizeColumnsToContents();
    view->horizontalHeader()->setResizeContentsPrecision(1000);
}

} // namespace

BENCHMARK(BM_ChooserAutoSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableResizeColumnsToContents)->Arg(1000)->Arg(-1)->ArgNames({"precision"})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
