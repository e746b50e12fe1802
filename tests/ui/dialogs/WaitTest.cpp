// The wait box and the wait channel, driven from worker threads.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "DialogTestSupport.h"
#include "messages/RegisteredMessages.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/WaitChannel.h"
#include "ui/dialogs/WaitDlg.h"

using namespace dlgtest;

namespace {

// Blocks the UI thread in RunWaitDialog while worker threads report texts, notices, errors and the
// end through the same CWaitChannel. The wait succeeds unless an error was recorded or the box was
// closed by hand; a recorded error or notice is then shown in a prompt, which the tests answer by
// script. Something must end each wait, so every worker calls EndWait, and workers that need the
// box first poll HasWaitDialog. The WaitBox tests further down work CWaitDlg directly, without
// threads.
class WaitTest : public DialogTest
{
protected:
    // The box is ended by its worker; only its closing prompt is scripted.
    RealModalRuns real;
    // Shared by the UI thread and the workers, which reach it through the fixture; the joins keep
    // a worker from using it after the test is over.
    CWaitChannel channel;
};

// Records the closing prompt's title and text.
std::function<int(CDialog*, const QString&)> RecordPrompt(QString& title, QString& text)
{
    // Holds references to the caller's strings, so they must live until the prompt has been
    // answered. The cast relies on the prompt being the only dialog that asks for an answer.
    return [&title, &text](CDialog* d, const QString& t) {
        title = static_cast<CPrompt*>(d)->GetTitle();
        text = t;
        return 2;
    };
}

TEST_F(WaitTest, AWorkerThatEndsBeforeTheBoxExistsDoesNotLeaveItHanging)
{
    std::thread worker([&] { channel.EndWait(QString()); });
    // Joining first makes the order certain: the end is recorded before any box exists, and the
    // wait must still find it.
    worker.join();
    EXPECT_TRUE(channel.RunWaitDialog("Connecting", "Opening port"));
    EXPECT_FALSE(channel.HasWaitDialog());
}

TEST_F(WaitTest, AWorkerThatEndsAtOnceWhileTheBoxOpensEndsIt)
{
    channel.SetPollStepMs(10);
    // The thread races with the opening of the box, so the end may arrive before, during or after
    // it; five rounds try more than one order. They share one channel, which must therefore be
    // usable again after a finished wait.
    for (int i = 0; i < 5; ++i) {
        std::thread worker([&] { channel.EndWait(QString()); });
        EXPECT_TRUE(channel.RunWaitDialog("Connecting", "Opening port"));
        worker.join();
    }
}

TEST_F(WaitTest, AnEarlyErrorIsNotLostAndTheWaitFails)
{
    std::thread worker([&] {
        channel.SetWaitError("Port COM1 is busy.");
        channel.EndWait("ignored: the first error wins");
    });
    worker.join();
    QString title, text;
    ModalScript::QueueAnswer(RecordPrompt(title, text));
    EXPECT_FALSE(channel.RunWaitDialog("Connecting", "Opening port"));
    EXPECT_EQ(text, "Port COM1 is busy.");
    // The prompt takes over the title of the wait.
    EXPECT_EQ(title, "Connecting");
}

TEST_F(WaitTest, AWorkerErrorIsShownOnceAndTheWaitFails)
{
    std::atomic<bool> go{false};
    std::thread worker([&] {
        // Holds the worker back until the box is running: the flag is set by a timer, and timers
        // fire only from an event loop, here the one inside RunWaitDialog.
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        channel.SetWaitText("Sending commands");
        // A notice and an error are both on record at the end, but a single answer is queued and
        // the error is the text expected in it.
        channel.SetWaitNotice("Receiver restarted.");
        channel.SetWaitError("No reply from the receiver.");
        channel.SetWaitError("second error");
        channel.EndWait("third error");
    });
    QTimer::singleShot(20, [&] { go = true; });
    QString title, text;
    ModalScript::QueueAnswer(RecordPrompt(title, text));
    EXPECT_FALSE(channel.RunWaitDialog("Receiver", "Connecting"));
    worker.join();
    EXPECT_EQ(text, "No reply from the receiver.");
    EXPECT_EQ(title, "Receiver");
}

TEST_F(WaitTest, ANoticeIsShownButTheWaitSucceeds)
{
    std::thread worker([&] {
        while (!channel.HasWaitDialog())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        channel.SetWaitNotice("Using the last base position.");
        channel.SetWaitNotice("second notice");
        // An empty text ends the wait without an error, so the notice alone does not make it fail.
        channel.EndWait(QString());
    });
    QString title, text;
    ModalScript::QueueAnswer(RecordPrompt(title, text));
    EXPECT_TRUE(channel.RunWaitDialog("Base", "Starting"));
    worker.join();
    EXPECT_EQ(text, "Using the last base position.");
}

TEST_F(WaitTest, TheEndErrorTextCountsWhenNoneWasRecorded)
{
    std::thread worker([&] {
        while (!channel.HasWaitDialog())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // With no error recorded earlier, a text given here becomes the error: it is shown and the
        // wait fails.
        channel.EndWait("Time-out.");
    });
    QString title, text;
    ModalScript::QueueAnswer(RecordPrompt(title, text));
    EXPECT_FALSE(channel.RunWaitDialog("Base", "Starting"));
    worker.join();
    EXPECT_EQ(text, "Time-out.");
}

TEST_F(WaitTest, ClosingTheBoxEndsTheWaitAsFailedAndLaterCallsDoNothing)
{
    // Closes the visible windows as a user would. No worker is running, so nothing else could end
    // this wait.
    WhenModalUp([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    }, false);
    EXPECT_FALSE(channel.RunWaitDialog("Search", "Searching"));
    // The box is gone by now; these calls must be harmless and must not bring it back.
    channel.SetWaitText("late");
    channel.SetWaitError("late");
    EXPECT_FALSE(channel.HasWaitDialog());
}

TEST_F(WaitTest, ManyTextUpdatesFromAWorkerOnlyRefreshTheStatusLine)
{
    QString shown;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!channel.HasWaitDialog())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 1; i <= 200; ++i)
            channel.SetWaitText(QString("Step %1").arg(i));
        done = true;
    });
    // Read the box's line on the UI thread once the worker is through.
    std::function<void()> check = [&] {
        // Looks again every 10 ms instead of blocking, because the UI thread has to stay free to
        // handle the updates. The function refers to itself and to locals, which last because
        // RunWaitDialog has not returned.
        if (!done) {
            QTimer::singleShot(10, check);
            return;
        }
        // Leaves another 50 ms for updates that the worker has sent but the box has not yet
        // handled.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* label = w->findChild<QLabel*>(); label && w->isVisible()) {
                    // The heading is a label as well, so the status line is recognised by its
                    // text.
                    for (QLabel* l : w->findChildren<QLabel*>())
                        if (l->text().startsWith("Step"))
                            shown = l->text();
                }
            // The first worker is through, so another thread ends the wait, and EndWait is again
            // called off the UI thread.
            std::thread([&] { channel.EndWait(QString()); }).detach();
        });
    };
    QTimer::singleShot(10, check);
    EXPECT_TRUE(channel.RunWaitDialog("Upload", "Starting"));
    worker.join();
    EXPECT_EQ(shown, "Step 200");
}

using WaitBox = DialogTest;

TEST_F(WaitBox, UpdatesWriteTheTextsAndTheBarLoopsEveryTick)
{
    CWaitDlg dlg;
    dlg.SetHeading("Connecting");
    dlg.SetStatusText("Port");
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.IsWindowReady());
    EXPECT_EQ(dlg.Heading().GetWindowText(), "Connecting");
    EXPECT_EQ(dlg.Status().GetWindowText(), "Port");
    EXPECT_TRUE(dlg.Heading().GetWidget()->font().bold());
    dlg.SetStatusText("Baud rate");
    EXPECT_EQ(dlg.Status().GetWindowText(), "Port"); // not before the message
    // SetStatusText only stores the text; this message writes it to the control, and SendMessage
    // returns after it has been handled.
    dlg.SendMessage(QvMessages().WaitUpdate, 0, 0);
    EXPECT_EQ(dlg.Status().GetWindowText(), "Baud rate");

    EXPECT_EQ(dlg.Progress().GetPos(), 0);
    // Eleven ticks end at 0 and the twelfth shows 1, so the 0 is the bar starting over and not a
    // bar that has stopped.
    for (int i = 0; i < 11; ++i)
        dlg.SendMessage(WM_TIMER, CWaitDlg::ProgressTimerId, 0);
    EXPECT_EQ(dlg.Progress().GetPos(), 0);
    dlg.SendMessage(WM_TIMER, CWaitDlg::ProgressTimerId, 0);
    EXPECT_EQ(dlg.Progress().GetPos(), 1);
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.IsWindowReady());
}

TEST_F(WaitBox, TheBoxIsCentredAndScaledOnlyOnAHighResolutionScreen)
{
    struct Case
    {
        int w, h;
        // The box is in screen coordinates, the other three are relative to the box. A box of 220
        // x 100 on 320 x 240 starts at (320 - 220) / 2 = 50 and (240 - 100) / 2 = 70. Doubled to
        // 440 x 200 on 640 x 480 it starts at 100 and 140. The status line goes from top 70 to 140
        // but stays 16 high.
        CRect box, heading, progress, status;
    };
    // 320 x 240: the template as it is. 640 x 480: everything doubled
    // (a = 20), the status line keeps its height.
    const Case cases[] = {
        {320, 240, {50, 70, 270, 170}, {20, 20, 200, 36}, {20, 46, 200, 60}, {20, 70, 200, 86}},
        {640, 480, {100, 140, 540, 340}, {40, 40, 400, 72}, {40, 92, 400, 120}, {40, 140, 400, 156}},
    };
    for (const Case& c : cases) {
        App().SetScreen(c.w, c.h, true);
        // A new box for each screen, created after the screen is set, so that it is placed for
        // that size.
        CWaitDlg dlg;
        dlg.CreateModeless();
        EXPECT_TRUE(dlg.IsPositioned());
        EXPECT_EQ(dlg.GetPosition(), c.box) << c.w;
        EXPECT_EQ(CRect::FromQt(dlg.Heading().GetWidget()->geometry()), c.heading) << c.w;
        EXPECT_EQ(CRect::FromQt(dlg.Progress().GetWidget()->geometry()), c.progress) << c.w;
        EXPECT_EQ(CRect::FromQt(dlg.Status().GetWidget()->geometry()), c.status) << c.w;
    }
}

TEST_F(WaitBox, ErrorAndNoticeKeepTheFirstText)
{
    CWaitDlg dlg;
    // An empty text does not count as an error, so it must not take the place of the first real
    // one.
    dlg.SetError("");
    dlg.SetError("first");
    dlg.SetError("second");
    dlg.SetNotice("n1");
    dlg.SetNotice("n2");
    EXPECT_EQ(dlg.GetError(), "first");
    EXPECT_EQ(dlg.GetNotice(), "n1");
}

} // namespace
