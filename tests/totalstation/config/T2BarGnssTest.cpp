// The GNSS set of the instrument bar: its commands reach the GNSS manager's
// side, its enabling and captions follow the receiver, and a message handed
// to the bar from a worker thread reaches the user on the bar's thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QToolButton>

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

// The follow button hands each tap to the GNSS manager, which sets its
// check; it is enabled while the receiver is online.
TEST(T2BarGnss, FollowButtonTapsGoToTheManager)
{
    BarFixture f;
    CT2DialogBar& bar = onlineRover(f);
    CBtn* follow = bar.GetButton(GnssTrack);
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(bar.OnCommand(GnssTrack));
    EXPECT_EQ(f.host.count(QStringLiteral("gnssFollow")), 1);
    bar.SetGnssFollowCheck(1);
    EXPECT_EQ(follow->GetCheck(), 1);
    bar.SetGnssFollowCheck(0);
    EXPECT_EQ(follow->GetCheck(), 0);
    for (int online : {1, 0}) {
        f.host.receiverOnline = online;
        bar.RunCommandUpdates();
        EXPECT_EQ(follow->IsWindowEnabled() ? 1 : 0, online);
    }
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

// A worker thread hands two messages over before the bar's thread runs:
// each is shown once, in order, then the pages its own flags ask for.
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
    EXPECT_EQ(shown, (QStringList{QStringLiteral("first"), QStringLiteral("the stream ended")}));
    EXPECT_EQ(f.host.count(QStringLiteral("correctionLink")), 1);
    EXPECT_FALSE(f.host.called(QStringLiteral("coordSys")));
    ModalScript::Clear();
}

// The measure button's caption is the solution; whatever the solution and
// whichever way the screen stands, it shows whole over or beside the
// button's picture, never cut short in its middle ("Old...rr.").
TEST(T2BarGnss, EverySolutionCaptionShowsWholeOnTheMeasureButton)
{
    const QStringList all = {QStringLiteral("Old corr."), QStringLiteral("No solution"), QStringLiteral("Autonomous"),
                             QStringLiteral("No data"), QStringLiteral("Fixed"), QStringLiteral("Float"),
                             QStringLiteral("DGPS")};
    struct Case
    {
        bool landscape;
        int barW, barH;
        QStringList captions;
    };
    // The bar as the program docks it at the right of a 640 x 480 screen,
    // lower with fewer rows, and narrower (where the longest words cannot
    // fit whatever the type).
    const Case cases[] = {{true, 63, 446, all},
                          {true, 63, 300, all},
                          {false, 40, 260,
                           {QStringLiteral("Old corr."), QStringLiteral("No data"), QStringLiteral("Fixed"),
                            QStringLiteral("Float"), QStringLiteral("DGPS")}}};
    for (const Case& c : cases) {
        for (const QString& caption : c.captions) {
            SCOPED_TRACE(QStringLiteral("%1 x %2 bar, \"%3\"")
                             .arg(c.barW)
                             .arg(c.barH)
                             .arg(caption)
                             .toStdString());
            BarFixture f;
            f.app.landscape = c.landscape ? 1 : 0;
            f.parent.ShowWindow(SW_SHOW); // sizes reach shown buttons at once
            f.host.gnssStatus = caption;
            f.app.type = 4;
            f.host.receiverOnline = 1;
            CT2DialogBar& bar = f.make(c.barW, c.barH);
            bar.Refresh();
            bar.RunCommandUpdates();
            ASSERT_EQ(bar.IsLayoutDirty(), 0);
            CBtn* measure = bar.GetButton(GnssMeasure);
            ASSERT_NE(measure, nullptr);
            ASSERT_EQ(measure->GetWindowText(), caption);
            ASSERT_TRUE(measure->HasImage());
            auto* tb = qobject_cast<QToolButton*>(measure->GetWidget());
            ASSERT_NE(tb, nullptr);
            ASSERT_GT(tb->width(), 0);
            // The style draws the caption inside its frame; wider, it is
            // cut short.
            const int frame = tb->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tb);
            const QFontMetrics fm(measure->GetCaptionFont());
            int room = tb->width() - 2 * frame - 2;
            if (measure->IsPictureBesideCaption())
                room -= tb->iconSize().width() + 4;
            const QStringList lines = measure->GetCaptionLines().split(u'\n');
            EXPECT_EQ(lines.join(u' '), caption) << "the caption's words, all of them";
            for (const QString& line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), room) << "button " << tb->width() << " x " << tb->height();
            int high = int(lines.size()) * fm.height();
            if (!measure->IsPictureBesideCaption())
                high += tb->iconSize().height();
            EXPECT_LE(high, tb->height());
            EXPECT_GE(tb->iconSize().height(), 16) << "still a picture one can make out";
        }
    }
}

namespace {

// Records what a posted message asked for after it was shown.
struct SeenHost : FakeBarHost
{
    QStringList* seen = nullptr;
    void RunCoordinateSystemChoice() override
    {
        if (seen)
            *seen << QStringLiteral("coordSys");
    }
    void EditGnssCorrectionLink() override
    {
        if (seen)
            *seen << QStringLiteral("link");
    }
};

} // namespace

// Four worker threads each post numbered texts while the bar's thread shows
// them: every text is shown once, with its own title, and the pages its
// flags ask for follow it. A hundred each: every prompt builds its dialog,
// and the sanitizer's run of this test must stay short.
TEST(T2BarMessages, PostedFromFourThreadsEachIsShownOnce)
{
    BarFixture f;
    onlineRover(f);
    SeenHost host;
    host.mainWindow = &f.parent;
    SetT2BarHost(&host);
    constexpr int kThreads = 4, kEach = 100;
    QStringList seen;
    host.seen = &seen;
    std::atomic<int> answered{0};
    // Every prompt is answered; the answer notes what it showed.
    for (int i = 0; i < kThreads * kEach; ++i)
        ModalScript::QueueAnswer([&seen, &answered](CDialog* d, const QString& text) {
            seen << (d ? d->GetWindowText() : QString()) + u'|' + text;
            ++answered;
            return IDOK;
        });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                CT2DialogBar::PostMessageText(QStringLiteral("T%1").arg(t), QStringLiteral("%1.%2").arg(t).arg(i),
                                              i % 3 == 1 ? 1 : 0, i % 5 == 2 ? 1 : 0);
        });
    ASSERT_TRUE(qvtest::PumpUntil([&] { return answered.load() == kThreads * kEach; }, 50000));
    for (std::thread& w : workers)
        w.join();
    host.seen = nullptr;
    SetT2BarHost(&f.host);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // Each thread's texts in its own order, once each, each followed by the
    // pages of its own flags.
    std::vector<int> next(kThreads, 0);
    for (int k = 0; k < seen.size(); ++k) {
        const QString entry = seen[k];
        if (entry == QStringLiteral("coordSys") || entry == QStringLiteral("link"))
            continue;
        const QStringList parts = entry.split(u'|');
        ASSERT_EQ(parts.size(), 2) << entry.toStdString();
        const QStringList number = parts[1].split(u'.');
        ASSERT_EQ(number.size(), 2) << entry.toStdString();
        const int t = number[0].toInt(), i = number[1].toInt();
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(parts[0], QStringLiteral("T%1").arg(t)) << "its own title";
        ASSERT_EQ(i, next[t]) << "thread " << t << ": each text once, in order";
        ++next[t];
        QStringList after;
        for (int j = k + 1; j < seen.size() && (seen[j] == "coordSys" || seen[j] == "link"); ++j)
            after << seen[j];
        QStringList wanted;
        if (i % 3 == 1)
            wanted << QStringLiteral("coordSys");
        if (i % 5 == 2)
            wanted << QStringLiteral("link");
        EXPECT_EQ(after, wanted) << parts[1].toStdString();
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kEach);
}
