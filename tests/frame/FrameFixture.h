/*
 * Builds a running application with its main frame for a test and takes it down again. SetUp
 * installs the toolbar, power and start-up hooks first, then creates the application, and goes on
 * once the posted start-up has run. The test bars answer the frame from plain fields and write
 * down what it tells them, while the recording map view turns map calls into text lines that a
 * test can compare. A derived fixture fills missing and realBars before it calls the base SetUp,
 * because the bars are made in there.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include "support/TestSupport.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "frame/HotKeys.h"
#include "app/AppFixture.h"

namespace frametest {

using qvtest::PumpUntil;

// Runs events for the full time even when the queue is empty, which gives something unwanted the
// chance to happen. PumpUntil suits an awaited result better, as it stops at a condition.
inline void Pump(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class EnvGuard
{
public:
    // The initialisers read the old value before the body overwrites it. The name is kept as a
    // bare pointer, so it has to outlive the guard; a string literal does.
    EnvGuard(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // this flag decides between restoring and removing.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// A bar that answers everything the frame may ask of a bar.
class TestBar : public CXGToolbar, public IPickListener, public IStakeShotBar, public IShotDisplayBar,
                public IPointChooserBar, public IInverseResultBar, public ILineChooserBar, public IViewControlBar
{
public:
    using CXGToolbar::CXGToolbar;

    int OnPickNotify(int code, const void* item, int extra, int kind) override
    {
        picks.push_back({code, item, extra, kind});
        return 1;
    }
    void SetShot(Shot shot) override { shots.push_back(shot); }
    void DisplayShot(const Shot& shot) override { shots.push_back(shot); }
    // Null stands for no choice, whatever chosen still holds.
    const Pnt* GetChosenPoint() const override { return hasChosen ? &chosen : nullptr; }
    QString GetTypedText() const override { return typed; }
    // which has to be 0 or 1, the two slots a test can fill, and both pointers have to be valid.
    int GetResult(int which, QString* text, double* value) const override
    {
        *text = resultText[which];
        *value = resultValue[which];
        return 1;
    }
    void* GetChosenObject() const override { return chosenObject; }
    void* GetChosenAlignment() const override { return nullptr; }
    int GetNavState() const override { return navState; }
    void SetNavState(int s) override { navState = s; }
    void SetTrackMode(int on) override { trackModes.push_back(on); }

    struct Pick
    {
        int code;
        const void* item;
        int extra;
        int kind;
    };
    std::vector<Pick> picks;
    std::vector<Shot> shots;
    bool hasChosen = false;
    Pnt chosen;
    QString typed;
    QString resultText[2];
    double resultValue[2] = {0, 0};
    void* chosenObject = nullptr;
    int navState = 0;
    std::vector<int> trackModes;
};

// The map view calls the frame made, one line each.
class RecordingMapView : public IFrameMapView
{
public:
    void UpdateStakePosition(const TrackValues& v) override
    {
        tracks.push_back(v);
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        log.push_back("track");
    }
    void CenterOnPoint(const Pnt& p) override
    {
        centres.push_back(p);
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        log.push_back("centre");
    }
    void PanSteps(int dx, int dy) override { log.push_back(QString("pan %1 %2").arg(dx).arg(dy)); }
    void ZoomStep(int s) override { log.push_back(QString("zoom %1").arg(s)); }
    void OrbitSteps(int dx, int dy) override { log.push_back(QString("orbit %1 %2").arg(dx).arg(dy)); }
    void SetPromptText(const QString& t, int mode) override { log.push_back(QString("prompt '%1' %2").arg(t).arg(mode)); }
    void SetOperator(int code) override { log.push_back(QString("operator %1").arg(code)); }

    std::vector<TrackValues> tracks;
    std::vector<Pnt> centres;
    // One entry for each stake update and each centring, in the order they came, so with both
    // kinds mixed an index here matches neither tracks nor centres.
    std::vector<bool> onUiThread;
    QStringList log;
};

// A running application with its main frame, made the way the program makes
// it, with test bars and a hand-fed power source.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSavedModes();
        UnregisterAllAppHotKeys();
        // missing is looked at before realBars, so a slot in both gets no bar. Only slots that get
        // a TestBar are written to bars; for the others Bar gives null and Shown gives false.
        SetToolbarFactory([this](FrameBar which, DockEdge edge) -> CXGToolbar* {
            if (missing.count(int(which)))
                return nullptr;
            if (realBars.count(int(which)))
                return MakeRealBar(which, edge);
            auto* bar = new TestBar(which, edge);
            bars[int(which)] = bar;
            return bar;
        });
        power = std::make_shared<CQueuedPowerSource>(powerOpens);
        auto shared = power;
        CMainFrame::SetPowerSourceFactory([shared] {
            // The factory has to give its product away as a unique_ptr, while the test must keep
            // the queue to feed it. This wrapper is what is given away; it shares the queue and
            // counts the stops.
            struct Forward : IPowerNoticeSource
            {
                std::shared_ptr<CQueuedPowerSource> s;
                bool Open() override { return s->Open(); }
                bool Read(PowerNotice* n) override { return s->Read(n); }
                void Stop() override
                {
                    ++stops();
                    s->Stop();
                }
            };
            auto f = std::make_unique<Forward>();
            f->s = shared;
            return std::unique_ptr<IPowerNoticeSource>(std::move(f));
        });
        // The project start dialog is not the frame's business: start-up
        // here ends as a completed one does.
        CMainFrame::SetStartUpRunner([](CQuorvexApp* a) { a->ReadyFlag = 1; });
        programEnv = std::make_unique<EnvGuard>("QV_PROGRAM_FOLDER", folder.program());
        runtimeEnv = std::make_unique<EnvGuard>("QV_RUNTIME_DIR", folder.runtime());
        app = std::make_unique<CQuorvexApp>();
        Prepare(*app);
        // The layout-stack setting picks the third topo bar, as the frame's
        // own default does.
        app->LayoutStackMode = 1;
        // A failure here ends SetUp, but gtest still calls TearDown, which is why that one checks
        // for the application and its frame.
        ASSERT_TRUE(app->InitInstance());
        app->FirstLoadLanguage = 0;
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->SetMapView(&map);
        // The start message runs the application's start-up and the power thread.
        ASSERT_TRUE(PumpUntil([&] { return app->IsReady() == 1; }));
        app->ProjectShown = projectShown;
        frame->UpdateToolbars(1);
        // Cleared last, so a test finds only the map calls it caused itself.
        map.log.clear();
    }

    void TearDown() override
    {
        if (app) {
            if (app->GetMainFrame())
                app->ShutDown();
            app->ExitInstance();
            app.reset();
        }
        // The toolbar hook captures this fixture, so it must not stay installed once the test
        // object is gone.
        SetToolbarFactory(nullptr);
        CMainFrame::SetPowerSourceFactory(nullptr);
        CMainFrame::SetStartUpRunner(nullptr);
        ResetSavedModes();
    }

    // Settings before initialisation (a derived fixture may change them).
    virtual void Prepare(CQuorvexApp& a) { a.FirstLoadLanguage = 0; }
    // The subsystem's own bar for the slots in realBars.
    virtual CXGToolbar* MakeRealBar(FrameBar which, DockEdge edge)
    {
        (void)which;
        (void)edge;
        return nullptr;
    }

    TestBar* Bar(FrameBar b) const { return bars[int(b)]; }
    bool Shown(FrameBar b) const { return Bar(b) && Bar(b)->IsBarShown(); }
    FrameBarSet ShownSet() const
    {
        FrameBarSet s;
        for (int i = 0; i < kFrameBarCount; ++i)
            s.set(i, Shown(FrameBar(i)));
        return s;
    }

    // Counts over the whole process and is not reset by SetUp, so a test has to compare it with a
    // value read beforehand.
    static int& stops()
    {
        static int n = 0;
        return n;
    }

    apptest::ProgramFolder folder;
    std::unique_ptr<EnvGuard> programEnv, runtimeEnv;
    std::unique_ptr<CQuorvexApp> app;
    CMainFrame* frame = nullptr;
    TestBar* bars[kFrameBarCount] = {};
    std::set<int> missing;
    std::set<int> realBars;
    std::shared_ptr<CQueuedPowerSource> power;
    bool powerOpens = true;
    int projectShown = 1;
    RecordingMapView map;
};

} // namespace frametest
