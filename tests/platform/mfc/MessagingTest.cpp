/*
 * Exercises the window layer's message delivery on top of Qt's event loop: posted and sent
 * messages, timers, control commands and modal runs. Windows register handlers or override virtual
 * methods that record what reaches them, and the tests pump the loop until the expected records
 * are there. Modal runs are answered by a hook, a queued answer or the strict handler, which is
 * state shared by the whole process. A test that changes it must therefore put it back before it
 * ends.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/Wnd.h"

namespace {

constexpr UINT kMsg = WM_USER + 77;

using qvtest::PumpUntil;

// Keeps the first parameter of each kMsg and answers with its double, so a sender can tell that
// the handler's own result came back.
struct Recorder : CWnd
{
    Recorder()
    {
        MapMessage(kMsg, [this](WPARAM w, LPARAM) {
            received.push_back(int(w));
            // Once false it stays false, so a single delivery on the wrong thread is enough to
            // fail the test.
            onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            return LRESULT(w * 2);
        });
    }
    std::vector<int> received;
    bool onUiThread = true;
};

TEST(Messaging, PostsFromWorkerThreadsArriveOnUiThreadInOrder)
{
    Recorder wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 10, 10)));
    const HWND h = wnd.GetSafeHwnd();
    std::thread worker([h] {
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(PostMessage(h, kMsg, WPARAM(i), 0));
    });
    // Joining before pumping works only because PostMessage does not wait for the UI thread. The
    // list is filled afterwards, by the pumping below, so the two threads never touch it together.
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return wnd.received.size() == 500; }));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(wnd.received[size_t(i)], i);
    EXPECT_TRUE(wnd.onUiThread);
}

TEST(Messaging, SendFromWorkerWaitsForTheUiThreadAndReturnsItsResult)
{
    Recorder wnd;
    const HWND h = wnd.GetSafeHwnd();
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessage(h, kMsg, 21, 0); });
    // The loop must be pumped before the join: the worker sits in SendMessage until this thread
    // runs the handler, and joining first would lock both. The -1 marks "no answer yet", which 21
    // * 2 = 42 cannot be mistaken for.
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(wnd.onUiThread);
    // On the owning thread the handler runs at once.
    EXPECT_EQ(wnd.SendMessage(kMsg, 5), 10);
}

TEST(Messaging, PostingToAGoneWindowFailsAndDropsQueuedMessages)
{
    // The handle outlives its window on purpose, to show that it is recognised as dead.
    HWND h = 0;
    {
        Recorder wnd;
        h = wnd.GetSafeHwnd();
        EXPECT_TRUE(IsWindow(h));
        EXPECT_TRUE(PostMessage(h, kMsg, 1, 0)); // queued, never delivered
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, kMsg, 2, 0));
    EXPECT_EQ(SendMessage(h, kMsg, 2, 0), 0);
    QCoreApplication::processEvents(); // must not touch the deleted window
}

TEST(Messaging, TimerFiresUntilKilled)
{
    struct TimerWnd : CWnd
    {
        int ticks = 0;
        void OnTimer(UINT id) override
        {
            // The timer is killed from inside its own third tick.
            if (id == 7 && ++ticks == 3)
                KillTimer(7);
        }
    } wnd;
    wnd.SetTimer(7, 5);
    ASSERT_TRUE(PumpUntil([&] { return wnd.ticks >= 3; }));
    // The condition is never met, so the loop is pumped until the limit of 50 runs out and a
    // fourth tick would have its chance to show.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(wnd.ticks, 3);
    // The timer is already gone, so there is nothing left to kill.
    EXPECT_FALSE(wnd.KillTimer(7));
}

TEST(Messaging, EventsStillQueuedForADestroyedWindowsWidgetNeverReachTheWindow)
{
    struct Sized : CWnd
    {
        int sizes = 0;
        void OnSize(UINT, int, int) override { ++sizes; }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, CRect(0, 0, 10, 10)));
    QWidget* w = wnd.GetWidget();
    wnd.ShowWindow(SW_SHOW);
    QCoreApplication::processEvents();
    // Creating and showing the window may already have reported sizes; only what comes after this
    // point counts.
    const int before = wnd.sizes;
    // Only queued here, so it is still waiting when the window is destroyed. Qt owns the posted
    // event and deletes it.
    QCoreApplication::postEvent(w, new QResizeEvent(QSize(20, 20), QSize(10, 10)));
    wnd.DestroyWindow(); // the widget itself goes later
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.sizes, before);
}

TEST(Messaging, AMovedWindowHearsWhereItWentAndTheDataExchangeHasItsDirection)
{
    struct Moved : CWnd
    {
        QList<QPoint> moves;
        QList<int> exchanges;
        BOOL readable = TRUE;
        void OnWindowMoved(int x, int y) override { moves << QPoint(x, y); }
        BOOL ExchangeData(BOOL save) override
        {
            // Writes 1 for reading the controls and 0 for filling them, so the list shows the
            // direction and order of the calls.
            exchanges << (save ? 1 : 0);
            return save ? readable : TRUE;
        }
    } wnd;
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 200, 200)));
    ASSERT_TRUE(wnd.Create(&parent, CRect(10, 10, 60, 60)));
    parent.ShowWindow(SW_SHOW);
    QCoreApplication::processEvents();
    // Forgets the moves that came from creating and showing the window at (10, 10).
    wnd.moves.clear();
    wnd.MoveWindow(40, 25, 50, 50);
    QCoreApplication::processEvents();
    ASSERT_FALSE(wnd.moves.isEmpty());
    // The position is relative to the parent. Only the last report is compared, since one move may
    // bring several.
    EXPECT_EQ(wnd.moves.last(), QPoint(40, 25));

    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_TRUE(wnd.UpdateData());
    wnd.readable = FALSE;
    EXPECT_FALSE(wnd.UpdateData(TRUE));
    // UpdateData(FALSE) gives the 0; the call without an argument gives a 1, so reading is the
    // default; the refused read gives the other 1.
    EXPECT_EQ(wnd.exchanges, (QList<int>{0, 1, 1}));
    // A window with no values reads and fills without fault.
    CWnd plain;
    EXPECT_TRUE(plain.UpdateData());
    EXPECT_TRUE(plain.UpdateData(FALSE));
}

TEST(Controls, ButtonClickSendsCommandToParentAndTextsRoundTrip)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 100, 100)));
    UINT clicked = 0;
    parent.MapCommand(1001, [&] { clicked = 1001; });
    CButton button;
    ASSERT_TRUE(button.Create(&parent, CRect(0, 0, 50, 20), 1001, QString()));
    CEdit edit;
    ASSERT_TRUE(edit.Create(&parent, CRect(0, 30, 50, 50), 1002, QString()));
    // Goes to the edit through the parent, which finds its child by the id 1002.
    parent.SetDlgItemText(1002, "12.5");
    EXPECT_EQ(parent.GetDlgItemText(1002), "12.5");
    EXPECT_EQ(parent.GetDlgItem(1001), &button);
    button.Click();
    EXPECT_EQ(clicked, 1001u);
    EXPECT_EQ(parent.GetDlgItem(999), nullptr);
}

// Lets a test run a real modal loop, which strict test mode refuses.
struct RealModalRuns
{
    // Being an object, it restores the failing handler even when a test leaves early at a failed
    // ASSERT. It installs that handler afresh and does not keep the one it replaced.
    RealModalRuns() { ModalScript::SetStrict(nullptr); }
    ~RealModalRuns()
    {
        ModalScript::SetStrict([](const QString& what) {
            ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
            return IDCANCEL;
        });
    }
};

// A posted command or close ends the run with its result; ending while
// opening ends it before it starts (a real run would otherwise wait for
// ever).
TEST(Dialog, ModalRunEndsWithTheResultGivenByAPostedCommand)
{
    RealModalRuns real;
    struct Opening : CDialog
    {
        std::function<void(CDialog&)> init;
        BOOL OnInitDialog() override
        {
            // Runs before the modal loop does, so a message posted here waits in the queue and is
            // handled as soon as the loop starts.
            init(*this);
            return TRUE;
        }
    };
    const struct
    {
        const char* what;
        std::function<void(CDialog&)> init;
        int result;
    } cases[] = {
        {"posted OK", [](CDialog& d) { d.PostMessage(WM_COMMAND, IDOK, 0); }, IDOK},
        {"posted close", [](CDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
        {"ended while opening", [](CDialog& d) { d.EndDialog(IDOK); }, IDOK},
    };
    for (const auto& c : cases) {
        Opening dlg;
        dlg.init = c.init;
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
        // The running state must be cleared in every case, also when the dialog ended before its
        // loop began.
        EXPECT_FALSE(dlg.IsModalRunning()) << c.what;
    }
}

// A store screen run again at once (the next point of a loop) makes its
// controls on the new window: the old window's are gone with it, though Qt
// deletes their widgets only later.
TEST(Dialog, RunAgainAtOnceMakesItsControlsAfresh)
{
    RealModalRuns real;
    struct Store : CDialog
    {
        CEdit id;
        CStatic label;
        int made = 0;
        bool onWindow = true;
        BOOL OnInitDialog() override
        {
            // The same control objects are created again in each run, which works only if they let
            // go of the previous window's widgets.
            made += id.Create(this, CRect(0, 0, 80, 20), 1001) ? 1 : 0;
            made += label.Create(this, CRect(0, 30, 80, 50), 1002, QStringLiteral("Point ID")) ? 1 : 0;
            // Checks that the edit's widget hangs on this run's window; one run on an old window
            // leaves the flag false.
            onWindow = onWindow && id.GetWidget() && id.GetWidget()->parentWidget() == GetWidget();
            PostMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
    } dlg;
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(dlg.DoModal(), IDOK) << run;
    // Two controls in each of three runs: 2 * 3 = 6.
    EXPECT_EQ(dlg.made, 6);
    EXPECT_TRUE(dlg.onWindow);
}

TEST(MessageBox, HookAnswersInsteadOfABox)
{
    QString seen;
    SetMessageBoxHook([&](const QString& text, const QString&, UINT) {
        seen = text;
        return IDNO;
    });
    EXPECT_EQ(AfxMessageBox("Really?", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "Really?");
    // The hook refers to the local text above, so it must be removed before that goes out of
    // scope.
    SetMessageBoxHook(nullptr);
}

TEST(ModalScript, QueuedAnswersEndModalRunsInOrderAndMayFillTheDialog)
{
    struct Dlg : CDialog
    {
        CEdit edit;
        BOOL OnInitDialog() override
        {
            edit.Create(this, CRect(0, 0, 50, 20), 1000, QString());
            return TRUE;
        }
    } dlg;
    QString typed;
    ModalScript::QueueAnswer(IDYES);
    // Called once the dialog has been initialised: the edit 1000 made in OnInitDialog is already
    // there to be filled. The value returned ends the run.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        d->SetDlgItemText(1000, "1.25");
        typed = d->GetDlgItemText(1000);
        return IDOK;
    });
    // Answers are used in the order queued, and message boxes and dialogs share one queue: the box
    // takes IDYES and the dialog takes the function.
    EXPECT_EQ(AfxMessageBox("Store point?", MB_YESNO), IDYES);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(typed, "1.25");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST(ModalScript, AnUnansweredRunGoesToTheStrictHandlerInsteadOfBlocking)
{
    QString asked;
    ModalScript::SetStrict([&](const QString& what) {
        asked = what;
        return IDCANCEL;
    });
    EXPECT_EQ(AfxMessageBox("Delete all points?", MB_YESNO), IDCANCEL);
    EXPECT_TRUE(asked.contains("Delete all points?"));
    CDialog dlg(42);
    // Emptied so that the check for the dialog's id cannot be met by the text of the message box
    // before it.
    asked.clear();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(asked.contains("42"));
    // Without strict mode and without a screen, the first button answers.
    ModalScript::SetStrict(nullptr);
    EXPECT_EQ(AfxMessageBox("Offscreen", MB_YESNO), IDYES);
    // Replaces the handler for the tests that follow, so that an unanswered run fails them again.
    ModalScript::SetStrict([](const QString& what) {
        ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
        return IDCANCEL;
    });
}

} // namespace
