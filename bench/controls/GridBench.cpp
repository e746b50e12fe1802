// Paint and scroll steps of a virtual grid against a plain QTableView over a
// model that serves the same cells, at 1,000 and 1,000,000 rows. Run with
// QT_QPA_PLATFORM=offscreen; compare the grid's times with the table's in the
// same run, and each at both sizes.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <memory>

#include "tools/controls/GridCtrl.h"

namespace {

// Measures drawing and page-wise scrolling of the two widgets through the same templated code.
// Each subject type builds and shows its widget at 640 by 480, then hands out a Subject with the
// widget to draw and the view whose scroll bar is moved. Both get their cell texts from CellText
// on request, so formatting costs the same on either side. Drawing goes into an image in memory.
constexpr int kCols = 4;

QString CellText(int row, int col)
{
    // Rows count from 1 here, as row 0 of the grid is its header. The model adds 1 to match: its
    // row 0, column 2 and the grid's row 1, column 2 both read P1.2.
    return QStringLiteral("P%1.%2").arg(row).arg(col);
}

class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kCols; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole)
            return CellText(i.row() + 1, i.column());
        return QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role == Qt::DisplayRole && o == Qt::Horizontal)
            return QStringLiteral("Column %1").arg(s);
        return QVariant();
    }

private:
    int m_rows;
};

// The widget under test and how to step it.
struct Subject
{
    // Both pointers are borrowed and hold only while the subject that gave them lives.
    QWidget* widget = nullptr;
    QTableView* view = nullptr;
};

struct GridSubject
{
    // Declared before the grid, so it is destroyed after it.
    CWnd parent;
    CGridCtrl grid;
    explicit GridSubject(int rows)
    {
        parent.Create(nullptr, CRect(0, 0, 640, 480));
        grid.Create(&parent, CRect(0, 0, 640, 480), 1150);
        grid.SetVirtualMode(TRUE);
        grid.SetColumnCount(kCols);
        // The header takes one row of the count: 1,000 data rows make 1,001, with row 0 fixed.
        grid.SetRowCount(rows + 1);
        grid.SetFixedRowCount(1);
        grid.SetListMode(TRUE);
        grid.SetEditable(FALSE);
        grid.SetCallbackFunc([](GV_DISPINFO& info) {
            info.text = info.row == 0 ? QStringLiteral("Column %1").arg(info.col) : CellText(info.row, info.col);
        });
        parent.ShowWindow(SW_SHOW);
    }
    Subject Get() { return {grid.GetWidget(), grid.GetView()}; }
};

struct TableSubject
{
    // Declared before the view, so it exists when the view is given it and outlives the view.
    PlainModel model;
    QTableView view;
    explicit TableSubject(int rows) : model(rows)
    {
        view.setModel(&model);
        view.verticalHeader()->hide();
        // A hidden header still sets the row heights; fixed mode keeps them from being fitted to
        // the contents.
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.resize(640, 480);
        view.show();
    }
    Subject Get() { return {&view, &view}; }
};

void Paint(Subject s, QImage& target)
{
    // Draws at once into the image, without waiting for a paint event.
    s.widget->render(&target);
}

void ScrollStep(Subject s)
{
    QScrollBar* bar = s.view->verticalScrollBar();
    const int next = bar->value() + bar->pageStep();
    // A step past the end starts again at the top, so any number of iterations keeps scrolling.
    // With maximum 970 and page step 30, 940 goes to 970, and the next step, 1000, goes to 0.
    bar->setValue(next > bar->maximum() ? 0 : next);
}

template <class T>
void BM_Paint(benchmark::State& state)
{
    T subject(int(state.range(0)));
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    // Somewhere in the middle, so nothing is served from the first rows only.
    subject.Get().view->verticalScrollBar()->setValue(subject.Get().view->verticalScrollBar()->maximum() / 2);
    // One untimed paint first, so that work done only on the first drawing stays out of the
    // figures.
    Paint(subject.Get(), target);
    for (auto _ : state) {
        Paint(subject.Get(), target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

template <class T>
void BM_Scroll(benchmark::State& state)
{
    T subject(int(state.range(0)));
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    Paint(subject.Get(), target);
    for (auto _ : state) {
        ScrollStep(subject.Get());
        // Moving the bar alone would leave the drawing for later, so each timed step includes the
        // paint of the new rows.
        Paint(subject.Get(), target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK_TEMPLATE(BM_Paint, GridSubject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Paint, TableSubject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Scroll, GridSubject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Scroll, TableSubject)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to exist before the benchmarks run, since they create widgets.
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
