#pragma once
// The running program with a new project "Site1", and small helpers for
// the messages a command shows.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "frame/PowerThread.h"
#include "tools/HiDpi.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/ModalScript.h"
#include "tools/Pnt.h"
#include "support/TestSupport.h"

namespace cmdtest {

using qvtest::ReadAll;

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Where pictures of the screens go: beside the test program, never into the
// sources.
inline QString ScreenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}


// The next n modal runs are messages: their texts go to told.
inline void QueueTold(QStringList& told, int n)
{
    for (int i = 0; i < n; ++i)
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return 0;
        });
}

// The program as on a screen of that size: its scaling and orientation, the
// main window shown filling it and laid out. False when the window did not
// take the size.
inline bool ShowOnScreen(CQuorvexApp* app, CMainFrame* frame, int width, int height)
{
    app->ScreenWidth = width;
    app->ScreenHeight = height;
    app->Landscape = width > height ? 1 : 0;
    app->GetHiDpi()->InitScaling(width, height);
    frame->GetWidget()->show();
    frame->MoveWindow(CRect(0, 0, width, height));
    if (!qvtest::PumpUntil([&] { return frame->GetWidget()->size() == QSize(width, height); }))
        return false;
    frame->RecalcLayout();
    return true;
}

// Power notices from a queue of the test's own instead of the host's system
// bus: the bus library keeps the first system-bus address it reads for the
// whole process, so a frame on the host's bus would leave the private bus
// of a later test in the same process unheard.
struct QueuedPowerNotices
{
    QueuedPowerNotices()
    {
        CMainFrame::SetPowerSourceFactory([] { return std::unique_ptr<IPowerNoticeSource>(new CQueuedPowerSource); });
    }
    ~QueuedPowerNotices() { CMainFrame::SetPowerSourceFactory(nullptr); }
    QueuedPowerNotices(const QueuedPowerNotices&) = delete;
    QueuedPowerNotices& operator=(const QueuedPowerNotices&) = delete;
};

class RunningApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        if (queuedPower)
            power.emplace();
        app = std::make_unique<CQuorvexApp>();
        // As the program does: the libraries reach it through their hosts.
        InstallProgramHosts(app.get());
        // The onboard builds connect their instrument during the start; no
        // instrument service runs beside these tests, so the start first
        // tells that the link could not be opened.
        if (BuildProfile::IsOnboard())
            ModalScript::QueueAnswer([](CDialog*, const QString&) { return int(IDOK); });
        ASSERT_TRUE(app->InitInstance());
        app->FirstLoadLanguage = 0;
        apptest::QueueNewProject("Site1");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return app->IsReady() == 1; }, 10000));
        doc = app->GetProjDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        if (app) {
            app->ShutDown();
            app->ExitInstance();
            app.reset();
        }
        power.reset();
        RemoveProgramHosts();
        ModalScript::Clear();
    }

    // Two points in the store and the raw file.
    void StorePoints()
    {
        for (Pnt p : {Pnt("101", 1000.25, 2000.5, 12.125, "KERB"), Pnt("102", 1010.0, 2020.0, 13.0, "KERB")}) {
            ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
            app->GetRawFile()->WriteSPRecord(p);
        }
    }

    apptest::ProgramFolder folder;
    apptest::EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    apptest::EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    // False: the frame hears the login manager on the system bus.
    bool queuedPower = true;
    std::optional<QueuedPowerNotices> power;
    std::unique_ptr<CQuorvexApp> app;
    CQuorvexDoc* doc = nullptr;
};

} // namespace cmdtest

using cmdtest::QueueTold;
using cmdtest::ReadAll;
using cmdtest::ScreenshotPath;
using cmdtest::WriteFile;
