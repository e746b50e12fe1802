// The calibration run on a played receiver: per type, cancel and finish
// answers and progress sequence, the buttons after the start, the percent
// texts, the closing notice and the lines the receiver saw. The countdown
// and the abandon run on injected waits and driven ticks.
#include <gtest/gtest.h>

#include "LevelSupport.h"
#include "gnss/dialogs/GPSDlgLevelCalib.h"
#include "ui/dialogs/BottomButton.h"

using C = CGPSDlgLevelCalib;

namespace {

// Drives the level calibration dialog against a scripted receiver and checks what the user sees
// and what goes over the line. Receiver replies and driver flags are set first, then a script is
// queued, and DoModalForType runs that script while the dialog is up. The script presses the
// buttons through OnOK and OnCancel and stands in for the timer by calling OnTimer itself. State
// that changes during the run is copied into locals inside the script and compared after the
// dialog returns. The receiver log, the driver flags and the notices belong to the fixture, so
// tests that loop over several dialogs count from a remembered log size and clear the notices each
// round.
const QString kTiltMessage = QStringLiteral(
    "Level the instrument with a calibrated reference and ensure the instrument remains stable.\n\n"
    "Please note that to operate the electronic bubble, the instrument control panel must be facing the operator.");
const QString kCompassMessage = QStringLiteral("Move the instrument away from sources of magnetic disturbances and "
                                               "slowly rotate the instrument about each of its three axes.");
const QString kCompleted = QStringLiteral("The calbration process has been successfully completed.");
const QString kTimedOut = QStringLiteral("The calbration process has timed out and is not complete. Please try again");
const QString kStartError =
    QStringLiteral("An error occurred while trying to start the calibration process. Please try again.");
const QString kFinishError =
    QStringLiteral("An error occurred while trying to finish the calibration process. Please try again.");
const QString kProcessError = QStringLiteral("An error has occurred during the calibration process. Please try again.");

// GoogleTest builds a new fixture for each TEST_F, so nothing carries over between tests, but the
// rows of one table share the same receiver and driver.
class LevelCalib : public leveltest::TiltReceiverTest
{
protected:
    void SetUp() override
    {
        TiltReceiverTest::SetUp();
        connect();
    }
};

// After the start the user presses: nothing (the ticks run), the left
// button (finish) or the right one (cancel).
enum class Press { None, Left, Right };

// Each row runs one whole dialog, and its expectations show how the two driver flags choose the
// layout after an accepted start: cancel 1 with finish 0 gives 2, 0 with 0 gives 0, 0 with 1 gives
// 5, and 1 with 1 gives 1. A finish value of 1 also means no timer; the value 2 does not count as
// a finish step, so the timer runs.
TEST_F(LevelCalib, RunsByTypeAnswersAndProgress)
{
    struct Case
    {
        const char* what;
        int type;
        int canCancel, needsFinish;
        QByteArray startReply;
        // Replies to successive progress queries. The first number tells whether the run goes on,
        // the second is the percentage, and a 1 in the third on the ending reply makes it a
        // timeout. The percentage does not decide the end: "P 0 0 0" completes, while "P 1 130 0"
        // keeps running.
        QList<QByteArray> progress;
        Press press;
        // Matters only to rows that press the left button, as the finish command is sent from
        // there.
        QByteArray finishReply;
        // what is seen after the start
        int layout;
        bool timer;
        // percent texts of the ticks, the notices, the other lines seen
        QStringList percents;
        QStringList notices;
        QList<QByteArray> lines;
        // Counts the ending query too, so it is one more than the percent texts in rows that run
        // to their end: the first row has four queries and three texts.
        int queries;
    };
    const Case cases[] = {
        {"tilt, cancellable: right button only; the percent text follows the driver, backwards and past 100",
         0, 1, 0, "OK", {"P 1 10 0", "P 1 5 0", "P 1 130 0", "P 0 100 0"}, Press::None, "OK", 2, true,
         {"10% Complete", "5% Complete", "130% Complete"}, {kCompleted}, {"TILTCAL START"}, 4},
        {"tilt, not cancellable, times out: no buttons", 0, 0, 0, "OK", {"P 1 50 0", "P 0 50 1"}, Press::None, "OK", 0,
         true, {"50% Complete"}, {kTimedOut}, {"TILTCAL START"}, 2},
        {"tilt, cancelled while running", 0, 1, 0, "OK", {"P 1 20 0"}, Press::Right, "OK", 2, true, {}, {},
         {"TILTCAL START", "TILTCAL CANCEL"}, 0},
        {"tilt start refused: the notice, the buttons back", 0, 1, 0, "ERR", {}, Press::None, "OK", 1, false, {},
         {kStartError}, {"TILTCAL START"}, 0},
        {"compass with a finish step, not cancellable: finish only, no timer", 1, 0, 1, "OK", {}, Press::Left, "OK",
         5, false, {}, {}, {"COMPASSCAL START", "CAL FINISH"}, 0},
        {"compass finish refused: its notice, then closed", 1, 1, 1, "OK", {}, Press::Left, "ERR", 1, false, {},
         {kFinishError}, {"COMPASSCAL START", "CAL FINISH"}, 0},
        {"compass without finish, cancellable, completes", 1, 1, 0, "OK", {"P 1 60 0", "P 0 0 0"}, Press::None, "OK",
         2, true, {"60% Complete"}, {kCompleted}, {"COMPASSCAL START"}, 2},
        {"compass, finish answer of another value: no buttons, the timer runs", 1, 1, 2, "OK", {"P 1 1 0", "P 0 1 0"},
         Press::None, "OK", 0, true, {"1% Complete"}, {kCompleted}, {"COMPASSCAL START"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray name = c.type == 0 ? "TILTCAL" : "COMPASSCAL";
        rx.script(name + " START", {c.startReply});
        rx.script(name + "?", c.progress.isEmpty() ? QList<QByteArray>{"P 0 0 0"} : c.progress);
        rx.script("CAL FINISH", {c.finishReply});
        tilt.canCancel[c.type] = c.canCancel;
        tilt.needsFinish[c.type] = c.needsFinish;
        // The receiver's log keeps growing over the rows, so only lines past this index belong to
        // the current one.
        const int before = int(rx.received().size());
        const auto linesSince = [&] {
            QList<QByteArray> out;
            const QList<QByteArray> all = rx.received();
            for (int i = before; i < all.size(); ++i)
                out << all[i];
            return out;
        };

        C dlg(driver());
        QList<int> pauses;
        // Replaces the real waits, so the countdown takes no time and the requested lengths can be
        // compared afterwards.
        dlg.pause = [&](int ms) { pauses << ms; };
        QStringList percents;
        int layout = -1;
        bool timer = false;
        QString left, message;
        bool ended = false;
        // Has to be queued before DoModalForType, which blocks until the dialog is done.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            EXPECT_EQ(dlg.GetButtonLayout(), 1);
            EXPECT_EQ(dlg.GetMessage(), c.type == 0 ? kTiltMessage : kCompassMessage);
            EXPECT_FALSE(dlg.IsProgressShown());
            dlg.OnOK();
            // Read before any further press or tick, since these are the values right after the
            // start; a later cancel, finish or ending reply changes the dialog again.
            layout = dlg.GetButtonLayout();
            timer = dlg.IsTimerRunning();
            // The layout may leave no left button, in which case the pointer is null and an empty
            // text is kept.
            left = dlg.GetLeftButton() ? dlg.GetLeftButton()->GetWindowText() : QString();
            message = dlg.GetMessage();
            if (timer) {
                EXPECT_TRUE(dlg.IsProgressShown());
                EXPECT_EQ(dlg.GetPercentText(), QStringLiteral("0% Complete"));
            }
            if (c.press == Press::Left)
                dlg.OnOK();
            else if (c.press == Press::Right)
                dlg.OnCancel();
            // Does nothing when the press has already stopped the timer, hence zero queries in the
            // cancelled and finished rows. The limit of 20 keeps a dialog that never stops from
            // hanging the test; the check after the loop then fails instead.
            for (int i = 0; i < 20 && dlg.IsTimerRunning(); ++i) {
                dlg.OnTimer(C::ProgressTimerId);
                // The tick that ends the run adds no text, so "P 0 100 0" leaves no "100%
                // Complete" in the list.
                if (dlg.IsTimerRunning())
                    percents << dlg.GetPercentText();
            }
            EXPECT_FALSE(dlg.IsTimerRunning());
            ended = dlg.IsClosed();
            return 0;
        });
        notices.clear();
        expectNotices(int(c.notices.size()));
        dlg.DoModalForType(c.type);

        EXPECT_EQ(layout, c.layout);
        EXPECT_EQ(timer, c.timer);
        EXPECT_EQ(percents, c.percents);
        EXPECT_EQ(notices, c.notices);
        const QString base = c.type == 0 ? kTiltMessage : kCompassMessage;
        // An accepted start swaps the countdown line for the started line, and a refused one goes
        // back to the plain instruction, so no countdown text may remain in either case.
        if (c.startReply == "OK") {
            EXPECT_EQ(message, base + QStringLiteral("\n\nCalibration process has been started..."));
            if (c.needsFinish == 1) {
                EXPECT_EQ(left, QStringLiteral("Finish Calibration"));
            }
        } else {
            EXPECT_EQ(message, base);
            EXPECT_EQ(left, QStringLiteral("Start Calibration"));
        }
        // Every end but a refused start closes the dialog.
        EXPECT_EQ(ended, c.startReply == "OK");
        QList<QByteArray> lines;
        int queries = 0;
        // Progress queries are counted apart from the commands, which must match in order.
        for (const QByteArray& l : linesSince())
            if (l == name + "?")
                ++queries;
            else
                lines << l;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(queries, c.queries);
        // The countdown's five seconds come before the tilt start; the end
        // of a run waits 200 ms before its notice.
        QList<int> wanted;
        // Holds for the refused tilt start as well, because the countdown is over before the
        // command is sent.
        if (c.type == 0)
            wanted = {1000, 1000, 1000, 1000, 1000};
        if (c.notices.size() == 1 && (c.notices[0] == kCompleted || c.notices[0] == kTimedOut))
            wanted << 200;
        EXPECT_EQ(pauses, wanted);
    }
}

TEST_F(LevelCalib, TiltCountdownRemovesTheButtonsAndCountsDown)
{
    C dlg(driver());
    QList<int> layouts;
    QStringList shown;
    // Called in the middle of OnOK, once per countdown second, which is the only moment the hidden
    // buttons and the changing text can be sampled.
    dlg.pause = [&](int) {
        layouts << dlg.GetButtonLayout();
        shown << dlg.GetMessage();
    };
    // A refusal ends the run straight after the countdown, so no ticks are needed and the single
    // notice is the start error.
    rx.script("TILTCAL START", {"ERR"});
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        dlg.OnOK();
        return 0;
    });
    expectNotices(1);
    dlg.DoModalForType(0);
    EXPECT_EQ(layouts, QList<int>({0, 0, 0, 0, 0}));
    QStringList wanted;
    for (int n = 5; n >= 1; --n)
        wanted << kTiltMessage + QStringLiteral("\n\nCalibration process starts in %1...").arg(n);
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(dlg.CountdownTexts(), wanted);
    EXPECT_EQ(dlg.GetTitle(), QStringLiteral("Tilt Sensor Calibration"));
}

// Cancelling before anything started still tells the receiver, for each
// type; another type sends nothing and refuses to start.
TEST_F(LevelCalib, CancelBeforeTheStartIsSentAndOtherTypesStartNothing)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const int before = int(seen({"TILTCAL", "COMPASSCAL"}).size());
        C dlg(driver());
        ModalScript::QueueAnswer(IDCANCEL);
        dlg.DoModalForType(type);
        const QList<QByteArray> lines = seen({"TILTCAL", "COMPASSCAL"});
        // Stops the test here if no line was sent, as last() must not be called on an empty list.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.last(), type == 0 ? QByteArray("TILTCAL CANCEL") : QByteArray("COMPASSCAL CANCEL"));
        EXPECT_EQ(dlg.GetTitle(), type == 0 ? QStringLiteral("Tilt Sensor Calibration")
                                            : QStringLiteral("Magnetic Sensor Calibration"));
    }
    // Takes the whole log rather than the calibration lines alone, so the final comparison proves
    // that nothing at all was sent for type 7, by the start or by the cancel.
    const int before = int(rx.received().size());
    C other(driver());
    other.pause = [](int) { ADD_FAILURE() << "no countdown for another type"; };
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        EXPECT_TRUE(other.GetMessage().isEmpty());
        other.OnOK();
        EXPECT_FALSE(other.IsTimerRunning());
        other.OnCancel();
        return 0;
    });
    notices.clear();
    expectNotices(1);
    other.DoModalForType(7);
    EXPECT_EQ(notices, QStringList{kStartError});
    EXPECT_EQ(int(rx.received().size()), before);
}

// A calibration that cannot be cancelled and never ends is given up after
// 180 running ticks; one with a cancel button is left to the user.
TEST_F(LevelCalib, NeverEndingRunIsAbandonedAfter180TicksWithoutCancel)
{
    for (int canCancel : {0, 1}) {
        SCOPED_TRACE(canCancel);
        // This answer never reports an end, so only the dialog's own tick limit can stop the run.
        rx.script("COMPASSCAL?", {"P 1 42 0"});
        tilt.canCancel[1] = canCancel;
        tilt.needsFinish[1] = 0;
        C dlg(driver());
        int ticks = 0;
        // Two samples pin the limit exactly: the timer must still run after tick 180 and be
        // stopped by tick 181.
        bool endedAt180 = false, endedAt181 = false;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.OnOK();
            while (dlg.IsTimerRunning() && ticks < 181) {
                dlg.OnTimer(C::ProgressTimerId);
                ++ticks;
                if (ticks == 180)
                    endedAt180 = !dlg.IsTimerRunning();
            }
            endedAt181 = !dlg.IsTimerRunning();
            // Giving up leaves the last percentage on display, so the text is the same for both
            // values of canCancel.
            EXPECT_EQ(dlg.GetPercentText(), QStringLiteral("42% Complete"));
            return 0;
        });
        notices.clear();
        expectNotices(canCancel ? 0 : 1);
        dlg.DoModalForType(1);
        EXPECT_FALSE(endedAt180);
        EXPECT_EQ(endedAt181, canCancel == 0);
        EXPECT_EQ(notices, canCancel ? QStringList() : QStringList{kProcessError});
        // With a cancel button the count simply passes the limit and the timer goes on.
        if (canCancel) {
            EXPECT_EQ(dlg.GetTicks(), 181);
        }
    }
}

// A running calibration as the user sees it, for the eye.
TEST_F(LevelCalib, Screenshot)
{
    dlgtest::App().SetScreen(640, 480, true);
    rx.script("TILTCAL?", {"P 1 35 0"});
    C dlg(driver());
    // Skips the countdown waits; without this the tilt start would take five real seconds.
    dlg.pause = [](int) {};
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        dlg.ShowWindow(SW_SHOW);
        dlgtest::Shoot(&dlg, QStringLiteral("level-calibration-ready"));
        EXPECT_TRUE(dlgtest::LayoutFaults(&dlg).isEmpty()) << dlgtest::LayoutFaults(&dlg).join(", ").toStdString();
        dlg.OnOK();
        // One tick fetches the 35 percent answer, so the picture shows progress under way instead
        // of the initial 0%.
        dlg.OnTimer(C::ProgressTimerId);
        const QImage img = dlgtest::Shoot(&dlg, QStringLiteral("level-calibration-running"));
        EXPECT_EQ(img.size(), QSize(640, 480));
        EXPECT_TRUE(dlg.IsProgressShown());
        EXPECT_TRUE(dlgtest::LayoutFaults(&dlg).isEmpty()) << dlgtest::LayoutFaults(&dlg).join(", ").toStdString();
        return IDCANCEL;
    });
    dlg.DoModalForType(0);
}

} // namespace
