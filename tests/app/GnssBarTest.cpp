// The instrument bar's GNSS set in the program, with a receiver played on a
// pseudo-terminal: the captions are the GNSS manager's values, the follow
// button follows the manager's taps, and a height that cannot be reduced
// shows no number.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "AppFixture.h"
#include "QuietGnssServices.h"
#include "app/AppHosts.h"
#include "app/AppT2BarHost.h"
#include "app/QuorvexApp.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/dialogs/GPSDlgGlonassBias.h"
#include "gnss/dialogs/GPSDlgSkyPlot.h"
#include "gnss/core/G2Texts.h"
#include "ui/dialogs/Prompt.h"
#include "gnss/tasks/G2TaskServices.h"
#include "tools/controls/Btn.h"
#include "totalstation/config/T2DialogBar.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QuietGnssServices;
using namespace T2BarCmd;

// A receiver played on a pseudo-terminal at the rover profile's port, and
// the driver the manager makes for it, for one test's length.
struct PlayedReceiver
{
    explicit PlayedReceiver(std::function<void(g2test::PublishingDriver&)> fill = {})
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(g2test::kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        rx.start();
        G2RegisterDriverClass(kDriverClass, [this, fill] {
            driver = new g2test::PublishingDriver(1, 1, &log);
            if (fill)
                fill(*driver);
            return driver;
        });
    }
    ~PlayedReceiver()
    {
        G2UnregisterDriverClass(kDriverClass);
        IoSerialPort::SetDevicePath(g2test::kPort, QString());
    }
    bool ok() const { return !rx.deviceName().isEmpty(); }

    inline static const QString kDriverClass = QStringLiteral("G2NMEA");
    ScriptedReceiver rx;
    std::vector<QString> log;
    g2test::PublishingDriver* driver = nullptr;
};

} // namespace

TEST(GnssBar, CaptionsFollowTheManagerAndFollowTapsItsClock)
{
    using g2test::PublishingDriver;
    apptest::InstalledProgram program;
    CQuorvexApp& app = program.app;
    ASSERT_TRUE(app.InitInstance());
    G2* g2 = app.GetG2();
    ASSERT_NE(g2, nullptr);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    std::uint32_t now = 10000;
    const auto savedTick = g2TaskServices().tickCount;
    g2TaskServices().tickCount = [&now] { return now; };
    {
        QuietGnssServices quiet(*g2);
        PlayedReceiver played([](PublishingDriver& d) {
            d.fill = [](G2Data& data) {
                data.m_Satellites.m_SatsUsed = 11;
                data.m_Satellites.m_Pdop = 1.4;
            };
        });
        ASSERT_TRUE(played.ok());
        ScriptedReceiver& rx = played.rx;
        PublishingDriver*& driver = played.driver;
        apptest::PlayedRoverProfile(*g2, 4);
        app.SetInstrumentType(4);
        ASSERT_EQ(g2->Connect(nullptr), 1);
        ASSERT_NE(driver, nullptr);
        rx.send("P - 16 1 45.5 -122.5\r\n");
        ASSERT_TRUE(g2test::waitFor([&] { return driver->published.load() >= 1 && g2->IsReceiverOnline() == 1; }));

        // The set is made with the manager's values, not its plain texts.
        bar->Refresh();
        CBtn* sats = bar->GetButton(SkyPlot);
        ASSERT_NE(sats, nullptr);
        EXPECT_EQ(sats->GetWindowText(), QStringLiteral("11"));
        EXPECT_EQ(bar->GetButton(GnssInfo)->GetWindowText(), g2->GetDopText());
        EXPECT_TRUE(bar->GetButton(GnssInfo)->GetWindowText().contains(QStringLiteral("1.4")))
            << bar->GetButton(GnssInfo)->GetWindowText().toStdString();
        EXPECT_EQ(bar->GetButton(GnssMeasure)->GetWindowText(), g2->GetStatusText());
        EXPECT_FALSE(g2->GetStatusText().isEmpty());
        // The profile names no antenna: its height cannot be reduced.
        bool reduced = true;
        g2->GetConfig().GetAntennaHeight(0, &reduced);
        ASSERT_FALSE(reduced);
        EXPECT_EQ(bar->GetButton(AntennaHeight)->GetWindowText(), CLoadStr(26472) + u'\n');
        // Stepping the shown value.
        bar->OnCommand(GnssInfo);
        EXPECT_EQ(bar->GetButton(GnssInfo)->GetWindowText(), g2->GetDopText());

        // The sky-plot button opens the sky plot; the task menu's GLONASS
        // bias opens its dialog, which ends when the receiver cannot say.
        QList<int> opened;
        QStringList said;
        auto record = [&](CDialog* d, const QString& text) {
            opened << (d ? int(d->GetTemplateId()) : -1);
            said << text;
            return IDCANCEL;
        };
        ModalScript::QueueAnswer(record);
        EXPECT_TRUE(bar->OnCommand(SkyPlot));
        ASSERT_TRUE(g2TaskServices().glonassBiasDialog);
        ModalScript::QueueAnswer(record);
        ModalScript::QueueAnswer(record);
        EXPECT_EQ(g2TaskServices().glonassBiasDialog(), IDCANCEL);
        ASSERT_EQ(opened.size(), 3);
        EXPECT_EQ(opened[0], int(CGPSDlgSkyPlot::Template));
        EXPECT_EQ(said[1], CLoadStr(CGPSDlgGlonassBias::TextNotReported));
        EXPECT_EQ(opened[2], int(CGPSDlgGlonassBias::Template));

        // Follow: a tap long after the last one turns following off, one
        // within 750 ms turns it on; the manager's clock, not waited for.
        CBtn* follow = bar->GetButton(GnssTrack);
        ASSERT_NE(follow, nullptr);
        struct Tap
        {
            std::uint32_t after;
            int checked;
        };
        for (const Tap& t : {Tap{5000, 0}, Tap{400, 1}, Tap{749, 1}, Tap{750, 0}, Tap{100, 1}}) {
            SCOPED_TRACE(t.after);
            now += t.after;
            EXPECT_TRUE(bar->OnCommand(GnssTrack));
            EXPECT_EQ(follow->GetCheck(), t.checked);
        }

        // The receiver goes: the buttons follow at the next update.
        rx.hangUp();
        ASSERT_TRUE(g2test::waitFor([&] { return g2->IsReceiverOnline() == 0; }));
        bar->RunCommandUpdates();
        for (unsigned id : {SkyPlot, GnssInfo, AntennaHeight, GnssMeasure, GnssTrack})
            if (CBtn* b = bar->GetButton(id))
                EXPECT_FALSE(b->IsWindowEnabled()) << id;
        EXPECT_EQ(CT2DialogBar::IsGnssMeasureRunning(), 0);
        g2->Disconnect(1, 0);
    }
    g2TaskServices().tickCount = savedTick;
    ModalScript::QueueAnswer(IDCANCEL); // the start dialog
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    app.ExitInstance();
}

// A reference receiver's mode button waits until a base dialog gave the
// driver its reference position.
TEST(GnssBar, TheReferenceModeButtonWaitsForTheReferencePosition)
{
    using g2test::kPort;
    using g2test::PublishingDriver;
    apptest::InstalledProgram program;
    CQuorvexApp& app = program.app;
    ASSERT_TRUE(app.InitInstance());
    G2* g2 = app.GetG2();
    ASSERT_NE(g2, nullptr);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    {
        QuietGnssServices quiet(*g2);
        PlayedReceiver played;
        ASSERT_TRUE(played.ok());
        ScriptedReceiver& rx = played.rx;
        PublishingDriver*& driver = played.driver;
        structProfileG2& p = g2->GetConfig().WorkingProfile;
        p.Model = 0x00400001;
        p.Mode = 16;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        app.SetInstrumentType(16);
        g2->m_ShowRefSetup = 0;
        ASSERT_EQ(g2->Connect(nullptr), 1);
        ASSERT_NE(driver, nullptr);
        rx.send("P - 8 1 45.5 -122.5\r\n");
        ASSERT_TRUE(g2test::waitFor([&] { return driver->published.load() >= 1 && g2->IsReceiverOnline() == 1; }));
        bar->Refresh();
        CBtn* mode = bar->GetButton(GnssMode);
        ASSERT_NE(mode, nullptr);
        bar->RunCommandUpdates();
        EXPECT_FALSE(mode->IsWindowEnabled());
        driver->m_ReferencePositionSet = 1;
        bar->RunCommandUpdates();
        EXPECT_TRUE(mode->IsWindowEnabled());
        g2->Disconnect(1, 0);
    }
    ModalScript::QueueAnswer(IDCANCEL); // the start dialog
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    app.ExitInstance();
}

// The manager's position alerts, from the driver's reader thread, show on
// the instrument bar as the program's prompt: the coordinate-system warning
// (a first position outside the job system's range) with the system choice
// after it, and the reference station alert with the
// correction-link page after it.
TEST(GnssBar, PositionAlertsShowOnTheInstrumentBar)
{
    using g2test::PublishingDriver;
    apptest::InstalledProgram program;
    CQuorvexApp& app = program.app;
    ASSERT_TRUE(app.InitInstance());
    app.FirstLoadLanguage = 0;
    apptest::QueueNewProject("Site1");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.IsReady() == 1; }, 10000));
    G2* g2 = app.GetG2();
    ASSERT_NE(g2, nullptr);
    ASSERT_NE(QVGetInstrumentBar(), nullptr);
    struct Shown
    {
        QString title, text;
    };
    std::vector<Shown> prompts;
    int dialogs = 0;
    {
        PlayedReceiver played;
        ASSERT_TRUE(played.ok());
        PublishingDriver*& driver = played.driver;
        apptest::PlayedRoverProfile(*g2, 4);
        g2->GetConfig().WorkingProfile.Reference.ID = 7;
        app.SetInstrumentType(4);
        ASSERT_EQ(g2->Connect(nullptr), 1);
        ASSERT_NE(driver, nullptr);
        driver->m_AlertFlag = 1; // the correction link runs
        // Every screen the alerts open is noted and closed: the prompts
        // with their title, then the pages their flags offer.
        for (int i = 0; i < 12; ++i)
            ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
                auto* prompt = dynamic_cast<CPrompt*>(d);
                const QString title = prompt ? prompt->GetWindowText() : QString();
                if (title == G2Text(28465) || title == G2Text(15610))
                    prompts.push_back({title, text});
                ++dialogs;
                return IDCANCEL;
            });
        played.rx.send("P 12 32768 1 45.5 -122.5\r\n");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return prompts.size() >= 2; }, 10000)) << prompts.size();
        g2->Disconnect(1, 0);
    }
    ModalScript::Clear();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].title, G2Text(28465));
    // The program's default system, a zone east of the position.
    EXPECT_EQ(prompts[0].text, G2Text(26446));
    EXPECT_EQ(prompts[1].title, G2Text(15610));
    EXPECT_EQ(prompts[1].text, G2Text(15611).arg(12).arg(7));
    EXPECT_GT(dialogs, 2) << "the system choice and the correction-link page follow their alerts";
    app.ShutDown();
    app.ExitInstance();
}

// The drivers ask on their reader threads whether the instrument bar is in
// the tilt-offset mode, which measures the pole's lean itself: then their
// tilt compensation and rejection stay off.
TEST(GnssBar, TheTiltOffsetModeSuspendsTiltCompensation)
{
    apptest::InstalledProgram program;
    CQuorvexApp& app = program.app;
    ASSERT_TRUE(app.InitInstance());
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    app.SetInstrumentType(4);
    std::vector<QString> log;
    g2test::PublishingDriver driver(1, 1, &log);
    const struct
    {
        int mode, suppressed;
    } cases[] = {{36, 1}, {32, 0}, {35, 0}, {36, 1}, {38, 0}};
    for (const auto& c : cases) {
        bar->SetMode(c.mode);
        int onReader = -1;
        std::thread reader([&] { onReader = driver.IsTiltSuppressedMode(); });
        reader.join();
        EXPECT_EQ(onReader, c.suppressed) << c.mode;
    }
    bar->SetMode(36);
    ModalScript::QueueAnswer(IDCANCEL); // the start dialog
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    EXPECT_EQ(driver.IsTiltSuppressedMode(), 0) << "no bar, no mode";
    app.ExitInstance();
}
