// Point scanning against the turning instrument: the count, the visiting
// order, refused points, cancelling, the remaining time and a link that goes.
#include "InstrumentDialogFixture.h"

#include <cmath>
#include <memory>

#include "tools/base/QVBaseApp.h"
#include "totalstation/config/T2ScanDlg.h"
#include "ui/dialogs/BottomButton.h"

using namespace instrtest;

namespace {

// The window from two corners, and the limits it leaves on the dialog.
void takeCorners(CT2ScanDlg& d, double hStart, double hEnd, double vStart, double vEnd)
{
    d.WindowProc(WM_COMMAND, MAKELONG(WORD(CT2ScanDlg::IdFromTwoPoints), BN_CLICKED), 0);
    EXPECT_NEAR(d.GetValue(CT2ScanDlg::HzStart), hStart, 1e-9);
    EXPECT_NEAR(d.GetValue(CT2ScanDlg::HzEnd), hEnd, 1e-9);
    EXPECT_NEAR(d.GetValue(CT2ScanDlg::VStart), vStart, 1e-9);
    EXPECT_NEAR(d.GetValue(CT2ScanDlg::VEnd), vEnd, 1e-9);
}

class ScanTest : public InstrumentDialogTest
{
protected:
    void SetUp() override
    {
        InstrumentDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        respond = [this](const QString& what) {
            if (what.contains("Start the scan"))
                return IDOK;
            if (what.contains("Ask no more"))
                return failedAnswer;
            if (what.contains("Stop the scan"))
                return stopAnswers.isEmpty() ? IDCANCEL : stopAnswers.takeFirst();
            return IDCANCEL;
        };
    }
    // A scan of the window (degrees) with the dialog's own values otherwise;
    // inside runs in the open dialog before the start, after once the scan
    // has ended and before the dialog closes.
    void scan(double h0, double h1, double v0, double v1, double step,
              const std::function<void(CT2ScanDlg&)>& inside = {},
              const std::function<void(CT2ScanDlg&)>& after = {})
    {
        CT2ScanDlg dlg;
        run<CT2ScanDlg>(dlg, [&](CT2ScanDlg& d) {
            d.SetValue(CT2ScanDlg::HzStart, h0);
            d.SetValue(CT2ScanDlg::HzEnd, h1);
            d.SetValue(CT2ScanDlg::VStart, v0);
            d.SetValue(CT2ScanDlg::VEnd, v1);
            d.SetValue(CT2ScanDlg::Step, step);
            d.UpdateCount();
            if (inside)
                inside(d);
            d.OnOK();
            if (after)
                after(d);
            return IDCANCEL;
        });
    }
    int countOf(const char* text) const
    {
        int n = 0;
        for (const QString& m : messages)
            n += m.contains(QString::fromLatin1(text)) ? 1 : 0;
        return n;
    }
    QStringList sideShots()
    {
        QStringList out;
        for (const QString& r : records())
            if (r.startsWith("SS,"))
                out << r;
        return out;
    }

    int failedAnswer = IDCANCEL;
    QList<int> stopAnswers;
};

} // namespace

TEST_F(ScanTest, CountsOfWindowsAndTheStartButton)
{
    struct Case
    {
        const char* name;
        double h0, h1, v0, v1, step;
        int count;
    } cases[] = {
        {"the initial window", 0, 30, 60, 120, 1, 1891},
        {"through north", 350, 10, 60, 120, 1, 61 * 21},
        {"corners taken right to left", 30, 0, 60, 120, 1, 61 * 331},
        {"half steps", 0, 2, 89, 90, 0.5, 3 * 5},
        {"a step of 0", 0, 30, 60, 120, 0, 0},
        {"a negative step", 0, 30, 60, 120, -1, 0},
        {"the vertical start above the end", 0, 30, 120, 60, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CT2ScanDlg::CountPoints(c.h0, c.h1, c.v0, c.v1, c.step), c.count);
    }

    // The dialog starts from the initial window; a typed step of 0 or a
    // vertical start above the end disables the start.
    CT2ScanDlg dlg;
    run<CT2ScanDlg>(dlg, [](CT2ScanDlg& d) {
        EXPECT_EQ(d.GetPointCount(), 1891);
        EXPECT_EQ(d.InfoText().GetWindowText(), QStringLiteral("1891 points will be measured."));
        EXPECT_TRUE(d.GetLeftButton()->IsWindowEnabled());
        const auto type = [&d](int value, const QString& text) {
            d.Field(value).SetWindowText(text);
            d.WindowProc(WM_COMMAND, MAKELONG(WORD(d.Field(value).GetDlgCtrlID()), EN_KILLFOCUS), 0);
        };
        type(CT2ScanDlg::Step, "0");
        EXPECT_FALSE(d.GetLeftButton()->IsWindowEnabled());
        EXPECT_EQ(d.InfoText().GetWindowText(), CLoadStr(15264));
        type(CT2ScanDlg::Step, "2");
        EXPECT_EQ(d.GetPointCount(), 31 * 16);
        EXPECT_TRUE(d.GetLeftButton()->IsWindowEnabled());
        type(CT2ScanDlg::VStart, "130");
        EXPECT_FALSE(d.GetLeftButton()->IsWindowEnabled());
        EXPECT_EQ(d.InfoText().GetWindowText(), CLoadStr(15264));
        // The start refused: nothing turns, nothing is asked.
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(ScanTest, ColumnsRunUpAndDownAndWrapThroughNorth)
{
    connectTurning();
    orientDueNorth();
    scan(359, 1, 89, 90, 1);
    // The driver wraps 360 and 361 into 0 and 1.
    EXPECT_EQ(turnsSent(), (QList<QByteArray>{TurnCommand(359, 89, 0), TurnCommand(359, 90, 0),
                                              TurnCommand(0, 90, 0), TurnCommand(0, 89, 0),
                                              TurnCommand(1, 89, 0), TurnCommand(1, 90, 0)}));
    EXPECT_EQ(host.stores, 6);
    EXPECT_EQ(points->GetPointCount(), 2 + 6);
    const QStringList shots = sideShots();
    ASSERT_EQ(shots.size(), 6);
    // The raw file's DDD.MMSSss angles back in degrees.
    const auto degrees = [](const QString& record, const char* key) {
        const int at = int(record.indexOf(QString::fromLatin1(key)));
        const double v = record.mid(at + 2).section(',', 0, 0).toDouble();
        const double d = std::floor(v), m = std::floor((v - d) * 100.0 + 1e-9);
        return d + m / 60.0 + ((v - d) * 100.0 - m) * 100.0 / 3600.0;
    };
    const auto near = [](double a, double b) { return std::fabs(std::remainder(a - b, 360.0)) < 2.0 / 3600.0; };
    const double expected[6][2] = {{359, 89}, {359, 90}, {0, 90}, {0, 89}, {1, 89}, {1, 90}};
    QStringList ids;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(degrees(shots[i], "AR"), expected[i][0])) << shots[i].toStdString();
        EXPECT_TRUE(near(degrees(shots[i], "ZE"), expected[i][1])) << shots[i].toStdString();
        EXPECT_TRUE(shots[i].endsWith("--TREE")) << shots[i].toStdString();
        ids << shots[i].section(',', 2, 2);
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 6) << "a point stored twice";
    EXPECT_EQ(countOf("Scan done: 6 points tried, 0 of them failed."), 1);
    // The reflectorless modes were offered before the start was asked.
    ASSERT_GE(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("EDM Mode")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("Start the scan")) << messages[1].toStdString();
}

TEST_F(ScanTest, AMeasurementLeftUnansweredFailsOnlyItsPoint)
{
    connectTurning();
    orientDueNorth();
    // A driver second of 0.3 s: the unanswered read gives up after 2.1 s;
    // every other answer comes long before that, even on a loaded machine.
    driver.SetWaitSecond(300);
    const FakeInstrument::Script turning = currentScript;
    auto reads = std::make_shared<std::atomic<int>>(0);
    inst.SetScript([reads, turning](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,2108,") && ++*reads == 1)
            return {}; // the first point's measurement times out
        return turning(cmd);
    });
    scan(0, 0, 89, 90, 1);
    EXPECT_EQ(turns.load(), 2);
    EXPECT_EQ(host.stores, 1);
    EXPECT_EQ(int(sideShots().size()), 1);
    EXPECT_EQ(countOf("A point could not be measured"), 1);
    EXPECT_EQ(countOf("Scan done: 2 points tried, 1 of them failed."), 1);
}

TEST_F(ScanTest, RefusedPointsAreCountedAndAskedAboutOnce)
{
    struct Case
    {
        const char* name;
        bool noQuestions;
        int answer; // to the question about a failed point
        int asked;
    } cases[] = {
        {"yes stops the questions", false, IDOK, 1},
        {"no keeps asking", false, IDCANCEL, 2},
        {"the box asks nothing", true, IDOK, 0},
    };
    connectTurning();
    orientDueNorth();
    refuseEvery = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        turns = 0;
        host.stores = 0;
        failedAnswer = c.answer;
        const int before = points->GetPointCount();
        // Four columns of three: the 5th and 10th turns are refused.
        scan(10, 13, 88, 90, 1, [&](CT2ScanDlg& d) {
            d.NoQuestionsBox().SetCheck(c.noQuestions ? 1 : 0);
            d.WindowProc(WM_COMMAND, MAKELONG(WORD(CT2ScanDlg::IdNoQuestions), BN_CLICKED), 0);
        });
        EXPECT_EQ(turns.load(), 12) << "a refused point is not repeated";
        EXPECT_EQ(countOf("A point could not be measured"), c.asked);
        EXPECT_EQ(host.stores, 10);
        EXPECT_EQ(points->GetPointCount(), before + 10);
        EXPECT_EQ(countOf("Scan done: 12 points tried, 2 of them failed."), 1);
    }
}

TEST_F(ScanTest, CancelIsAskedAndObeyed)
{
    connectTurning();
    orientDueNorth();
    // The first cancel is taken back, the second stops the scan.
    stopAnswers = {IDCANCEL, IDOK};
    CT2ScanDlg* shown = nullptr;
    host.before = [&](int storedSoFar) {
        if (shown && (storedSoFar == 1 || storedSoFar == 3))
            shown->Progress().Cancel();
    };
    scan(0, 5, 88, 90, 1, [&](CT2ScanDlg& d) { shown = &d; });
    EXPECT_EQ(countOf("Stop the scan?"), 2);
    EXPECT_EQ(host.stores, 4);
    EXPECT_EQ(turns.load(), 4);
    EXPECT_EQ(int(sideShots().size()), 4);
    EXPECT_EQ(countOf("Scan done"), 0) << "a stopped scan has no summary";
}

TEST_F(ScanTest, RemainingTimeFromTheSixthPoint)
{
    connectTurning();
    orientDueNorth();
    DWORD now = 100000;
    QStringList texts;
    CT2ScanDlg* shown = nullptr;
    // Each point takes 700 s; the text of the point before is read at each store.
    host.before = [&](int storedSoFar) {
        if (storedSoFar > 0)
            texts << shown->Progress().GetText();
        now += 700000;
    };
    // The last text is read before the dialog goes with the scan's end.
    scan(
        0, 3, 88, 90, 1,
        [&](CT2ScanDlg& d) {
            shown = &d;
            d.SetClock([&now] { return now; });
        },
        [&](CT2ScanDlg& d) { texts << d.Progress().GetText(); });
    ASSERT_EQ(texts.size(), 12);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(texts[i], QStringLiteral("Measuring points...")) << i;
    // After six points: 700 s a point, six to go.
    EXPECT_EQ(texts[5], QStringLiteral("Measuring points, 1:10:00 left"));
    EXPECT_EQ(texts[10], QStringLiteral("Measuring points, 0:11:40 left"));
    EXPECT_EQ(texts[11], QStringLiteral("Measuring points, 0:00:00 left"));
}

TEST_F(ScanTest, ALostLinkEndsTheScanAtOnceAndKeepsThePoints)
{
    connectTurning();
    orientDueNorth();
    host.before = [&](int storedSoFar) {
        if (storedSoFar == 3)
            inst.Unplug();
    };
    scan(0, 30, 60, 120, 1);
    // The plug goes while the fourth point is stored; the fifth point's
    // turn finds the link gone and nothing more is tried.
    EXPECT_EQ(host.calls, 4);
    EXPECT_EQ(host.stores, 4);
    EXPECT_EQ(int(sideShots().size()), 4);
    EXPECT_EQ(countOf("The 4 points measured until then are stored."), 1);
    EXPECT_EQ(countOf("The link to the instrument was lost"), 1) << messages.join(" | ").toStdString();
    EXPECT_EQ(countOf("A point could not be measured"), 0);
    EXPECT_EQ(countOf("Scan done"), 0);
}

TEST_F(ScanTest, TwoCornersGiveAscendingVerticalLimits)
{
    struct Case
    {
        const char* name;
        double h1, v1, h2, v2;
        bool fails;
        double h0e, h1e, v0e, v1e;
    } cases[] = {
        {"lower left, then upper right", 10, 100, 40, 80, false, 10, 40, 80, 100},
        {"upper left, then lower right", 10, 80, 40, 100, false, 10, 40, 80, 100},
        {"right to left wraps the long way", 30, 95, 0, 85, false, 30, 0, 85, 95},
        {"a corner not measured", 10, 100, 40, 80, true, 0, 30, 60, 120},
    };
    connectTurning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        int notice = 0;
        respond = [&](const QString& what) {
            // Each notice is closed once the corner is aimed at.
            if (what.contains("corner of the window")) {
                if (notice++ == 0)
                    aim(c.h1, c.v1);
                else
                    aim(c.h2, c.v2);
            }
            return IDCANCEL;
        };
        {
            QMutexLocker l(&circle.lock);
            circle.anglesFail = c.fails;
        }
        CT2ScanDlg dlg;
        run<CT2ScanDlg>(dlg, [&](CT2ScanDlg& d) {
            takeCorners(d, c.h0e, c.h1e, c.v0e, c.v1e);
            EXPECT_GT(d.GetPointCount(), 0);
            return IDCANCEL;
        });
        EXPECT_EQ(messages.filter("could not measure a corner").size(), c.fails ? 1 : 0);
    }
    QMutexLocker l(&circle.lock);
    circle.anglesFail = false;
}

// Each corner read waits in the driver's window with Cancel while the
// instrument is silent: the screen serves its events, Cancel ends that read
// (the window is kept as it was, the failure told once), and a late answer
// is taken.
TEST_F(ScanTest, CornerReadsWaitInAWindowWithCancel)
{
    struct Case
    {
        const char* name;
        int heldRead; // the corner whose read waits in the window
        bool cancel;
        double h0e, h1e, v0e, v1e;
    } cases[] = {
        {"the first corner, cancelled", 1, true, 0, 30, 60, 120},
        {"the second corner, cancelled", 2, true, 0, 30, 60, 120},
        {"the second corner, answered late", 2, false, 10, 40, 80, 100},
    };
    connectTurning();
    WaitWindowProbe probe;
    probe.Attach(driver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        int notice = 0;
        respond = [&](const QString& what) {
            if (what.contains("corner of the window"))
                notice++ == 0 ? aim(10, 100) : aim(40, 80);
            return IDCANCEL;
        };
        probe.cancel = c.cancel;
        inst.SetScript(probe.HoldRead(inst, currentScript, "%R1Q,2107,", c.heldRead));
        CT2ScanDlg dlg;
        run<CT2ScanDlg>(dlg, [&](CT2ScanDlg& d) {
            takeCorners(d, c.h0e, c.h1e, c.v0e, c.v1e);
            return IDCANCEL;
        });
        EXPECT_EQ(probe.looks, 1);
        EXPECT_EQ(probe.shownWithCancel, 1) << "the read waits on screen with Cancel";
        EXPECT_FALSE(probe.Shown()) << "and the window is gone once it is over";
        EXPECT_EQ(messages.filter("could not measure a corner").size(), c.cancel ? 1 : 0);
    }
    inst.SetScript(currentScript);
}

// The turn to each point and the point's measurement wait in the scan's
// window with Cancel while the instrument is silent: the screen serves its
// events, Cancel fails that point only (the scan asks whether to stop and
// goes on), and a late answer is taken.
TEST_F(ScanTest, EachPointsTurnAndReadWaitInTheScanWindow)
{
    struct Case
    {
        const char* name;
        const char* held; // the request of the second point that waits
        bool cancel;
        int stored;
    } cases[] = {
        {"the measurement, cancelled", "%R1Q,2108,", true, 1},
        {"the measurement, answered late", "%R1Q,2108,", false, 2},
        {"the turn, cancelled", "%R1Q,9027,", true, 1},
        {"the turn, answered late", "%R1Q,9027,", false, 2},
    };
    connectTurning();
    orientDueNorth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        host.stores = 0;
        WaitWindowProbe probe;
        probe.cancel = c.cancel;
        inst.SetScript(probe.HoldRead(inst, currentScript, c.held, 2));
        scan(0, 0, 89, 90, 1, [&](CT2ScanDlg& d) { probe.window = &d.Progress(); });
        EXPECT_EQ(probe.looks, 1);
        EXPECT_EQ(probe.shownWithCancel, 1) << "the read waits on screen with Cancel";
        EXPECT_EQ(host.stores, c.stored);
        EXPECT_EQ(countOf("Stop the scan?"), c.cancel ? 1 : 0);
        EXPECT_EQ(countOf("Scan done: 2 points tried"), 1) << messages.join(" | ").toStdString();
    }
    inst.SetScript(currentScript);
}

TEST_F(ScanTest, ScreenAt640x480)
{
    CT2ScanDlg dlg;
    run<CT2ScanDlg>(dlg, [](CT2ScanDlg& d) {
        look(d, "ts_point_scanning");
        return IDCANCEL;
    });
}
