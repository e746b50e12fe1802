// One paint of the graphical stake view at 800 x 480 for each navigation
// method: the window's whole paint (placement check, header, the picture
// drawn off screen and copied) into an image, as each tracked position
// costs it.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <memory>

#include "platform/resources/ResourceModule.h"
#include "stakeout/StakeViewDlg.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

class BenchApp : public CQVBaseApp
{
public:
    BenchApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        m_pUtility = &units;
    }
    ~BenchApp() override { m_pUtility = nullptr; }
    const CResourceModule* GetResourceModule() override { return module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return module.get(); }
    std::unique_ptr<CResourceModule> module;
    CSurveyUtility units;
};

struct BenchHost : CStakeHost
{
    StkManager manager;
    int GetInstrumentType() override { return StakeKind::TotalStation; }
    StkManager* StakeManager() override { return &manager; }
    bool MapClientScreenRect(CRect* r) override
    {
        *r = CRect(0, 0, 800, 480);
        return true;
    }
};

void BM_Paint(benchmark::State& state)
{
    BenchApp app;
    BenchHost host;
    SetStakeHost(&host);
    {
        CStakeViewDlg view;
        view.Restart(QString());
        view.MoveWindow(CRect(0, 0, 800, 480));
        const int method = int(state.range(0));
        if (method == 3)
            view.SetNavigationData(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, 123.4567, -15.25);
        else
            view.SetNavigationData(method, 12.345, -6.789, 0.123, 1.0, 30.0, NOVALUE, NOVALUE);
        QWidget* w = view.GetWidget();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // The window's own paint, into an image of the window's size.
        QImage target(800, 480, QImage::Format_RGB32);
        w->render(&target);
        const int before = view.Paints();
        for (auto _ : state)
            w->render(&target);
        if (view.Paints() - before != int(state.iterations()))
            state.SkipWithError("a repaint did not paint");
    }
    SetStakeHost(nullptr);
}

} // namespace

BENCHMARK(BM_Paint)->ArgName("method")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
