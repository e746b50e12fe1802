// The GNSS set of the instrument bar: its commands reach the GNSS manager's
// side, its enabling and captions follow the receiver, and a message handed
// to the bar from a worker thread reaches the user on the bar's thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <thread>

#include "T2BarTestSupport.h"
#include "support/TestSupport.h"

using namespace bartest;
using namespace T2BarCmd;

namespace {

CT2DialogBar& onlineRover(BarFixture& f)
{
    f.app.type = 4;
    f.host.receiverOnline = 1;
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    return bar;
}

} // namespace

TEST(T2BarGnss, MeasureRunsTheBarsModeOnceAtATime)
{
    BarFixture f;
    CT2DialogBar& bar = onlineRover(f);
    bar.SetMode(32);
    // A second tap while the first measure runs (its dialog is modal) does
    // nothing.
    f.host.onGnssMeasure = [&] { bar.OnCommand(GnssMeasure); };
    EXPECT_TRUE(bar.OnCommand(GnssMeasure));
    ASSERT_EQ(f.host.count(QStringLiteral("gnssMeasure")), 1);
    EXPECT_EQ(f.host.calls.front().arg, 32);
    EXPECT_EQ(CT2DialogBar::IsGnssMeasureRunning(), 0);
    f.host.onGnssMeasure = nullptr;
    bar.OnCommand(GnssMeasure);
    EXPECT_EQ(f.host.count(QStringLiteral("gnssMeasure")), 2);
    bar.OnCommand(GnssMenu);
    bar.OnCommand(GnssInfo);
    EXPECT_TRUE(f.host.called(QStringLiteral("gnssMenu")));
    EXPECT_TRUE(f.host.called(QStringLiteral("gnssInfoNext")));
}

TEST(T2BarGnss, EnablingAndCaptionsFollowTheReceiver)
{
    struct Case
    {
        const char* name;
        int online, measurable, recording;
        bool measureEnabled;
    };
    const Case cases[] = {
        {"fixed", 1, 1, 0, true},
        {"no usable position", 1, 0, 0, false},
        {"receiver silent", 0, 1, 0, false},
        {"recording", 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarFixture f;
        CT2DialogBar& bar = onlineRover(f);
        f.host.receiverOnline = c.online;
        f.host.gnssMeasureEnabled = c.measurable;
        f.host.continuousRecording = c.recording;
        f.host.gnssStatus = QStringLiteral("Fixed");
        f.host.gnssSatellites = QStringLiteral("12");
        f.host.gnssInfo = QStringLiteral("PDOP\n1.4");
        f.host.gnssAntenna = QStringLiteral("2.000m");
        bar.RunCommandUpdates();
        CBtn* measure = bar.GetButton(GnssMeasure);
        ASSERT_NE(measure, nullptr);
        EXPECT_EQ(measure->IsWindowEnabled() == TRUE, c.measureEnabled);
        EXPECT_EQ(measure->GetCheck(), c.recording);
        EXPECT_EQ(measure->GetWindowText(), QStringLiteral("Fixed"));
        EXPECT_EQ(bar.GetButton(SkyPlot)->GetWindowText(), QStringLiteral("12"));
        EXPECT_EQ(bar.GetButton(GnssInfo)->GetWindowText(), QStringLiteral("PDOP\n1.4"));
        EXPECT_TRUE(bar.GetButton(AntennaHeight)->GetWindowText().endsWith(QStringLiteral("\n2.000m")));
        for (unsigned id : {SkyPlot, GnssInfo, AntennaHeight})
            EXPECT_EQ(bar.GetButton(id)->IsWindowEnabled() == TRUE, c.online == 1) << id;
        EXPECT_TRUE(bar.GetButton(GnssMenu)->IsWindowEnabled());
    }
}

// A worker thread hands two messages over before the bar's thread runs: the
// one pending text is shown (the later one), then the pages its flags ask
// for.
TEST(T2BarGnss, PostedMessageIsShownOnTheBarsThread)
{
    BarFixture f;
    onlineRover(f);
    QStringList shown;
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return 0;
    });
    std::thread worker([] {
        CT2DialogBar::PostMessageText(QStringLiteral("GNSS Position"), QStringLiteral("first"), 0, 0);
        CT2DialogBar::PostMessageText(QStringLiteral("GNSS Position"), QStringLiteral("the stream ended"), 0, 1);
    });
    worker.join();
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return 0;
    });
    ASSERT_TRUE(qvtest::PumpUntil([&] { return shown.size() == 2; }, 5000)) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("the stream ended"), QStringLiteral("the stream ended")}));
    EXPECT_EQ(f.host.count(QStringLiteral("correctionLink")), 2);
    EXPECT_FALSE(f.host.called(QStringLiteral("coordSys")));
    ModalScript::Clear();
}
