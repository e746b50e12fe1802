// The prompt: buttons and results of each asking operation, the check box,
// text entry, auto-close, the sound and the message's place.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/Prompt.h"

using namespace dlgtest;

namespace {

using PromptTest = DialogTest;

// Filled in while the prompt is up, so the checks can run after the asking call has returned.
struct Seen
{
    // No button layout tested here is -1, so this value left over means the answer never ran.
    int layout = -1;
    QString left, right, middle;
    bool hasLeft = false, hasMiddle = false;
    int rightImage = 0;
    QString text;
};

// An answer that records the buttons the prompt made, then gives result.
std::function<int(CDialog*, const QString&)> Record(Seen& seen, int result)
{
    // Holds seen by reference, so the Seen must live until the queued answer has run; result is
    // copied.
    return [&seen, result](CDialog* d, const QString& text) {
        auto* p = static_cast<CPrompt*>(d);
        seen.layout = p->GetButtonLayout();
        // A button that was not made leaves an empty text, so the flag is what tells it from a
        // button without text.
        seen.hasLeft = p->GetLeftButton() != nullptr;
        seen.hasMiddle = p->GetMiddleButton() != nullptr;
        seen.left = p->GetLeftButton() ? p->GetLeftButton()->GetWindowText() : QString();
        seen.right = p->GetRightButton() ? p->GetRightButton()->GetWindowText() : QString();
        seen.middle = p->GetMiddleButton() ? p->GetMiddleButton()->GetWindowText() : QString();
        seen.rightImage = p->GetRightButton() ? p->GetRightButton()->GetImageId() : 0;
        seen.text = text;
        return result;
    };
}

TEST_F(PromptTest, ShowMessageHasOneRightButtonWithTheDefaultOkText)
{
    Seen seen;
    // The answer has to be queued before the question, because the asking call does not return
    // until it has been answered.
    ModalScript::QueueAnswer(Record(seen, 2));
    CPrompt prompt("Store", nullptr, 4, 0);
    // The scripted 2 comes back as 0: the caller sees the mapped result, not the raw one.
    EXPECT_EQ(prompt.ShowMessage("Point 12 stored."), 0);
    EXPECT_EQ(seen.layout, 2);
    EXPECT_FALSE(seen.hasLeft);
    EXPECT_EQ(seen.right, CLoadStr(2629));
    // Guards the line above, which would also pass if both texts were empty.
    EXPECT_FALSE(seen.right.isEmpty());
    EXPECT_EQ(seen.rightImage, 594);
    EXPECT_EQ(seen.text, "Point 12 stored.");
    // Exactly one sound, with the number given as the third constructor argument.
    EXPECT_EQ(App().sounds, std::vector<int>{4});
}

TEST_F(PromptTest, EachAskingOperationGivesItsButtonsAndMapsCancelToZero)
{
    // answer is what the modal run ends with, result is what the caller gets back. So 2 becomes 0,
    // while 1 and 2624 pass through unchanged.
    struct Case
    {
        const char* name;
        std::function<int(CPrompt&)> ask;
        int answer;
        int result;
        int layout;
        QString left, right;
    };
    // Layout 2 has the right button alone, 1 has left and right, and 3 adds the middle one. An
    // empty left text stands for no left button.
    const Case cases[] = {
        {"notice", [](CPrompt& p) { return p.ShowNotice("n"); }, 2, 0, 2, "", CLoadStr(24064)},
        {"notice text", [](CPrompt& p) { return p.ShowNotice("n", "", "Continue"); }, 2, 0, 2, "", "Continue"},
        {"yes", [](CPrompt& p) { return p.AskYesNo("q"); }, 1, 1, 1, CLoadStr(24061), CLoadStr(24062)},
        {"no", [](CPrompt& p) { return p.AskYesNo("q"); }, 2, 0, 1, CLoadStr(24061), CLoadStr(24062)},
        {"yes no texts", [](CPrompt& p) { return p.AskYesNo("q", 1, "", "Keep", "Drop"); }, 1, 1, 1, "Keep", "Drop"},
        {"ok cancel", [](CPrompt& p) { return p.AskOKCancel("q"); }, 1, 1, 1, CLoadStr(24064), CLoadStr(26291)},
        {"cancel", [](CPrompt& p) { return p.AskOKCancel("q"); }, 2, 0, 1, CLoadStr(24064), CLoadStr(26291)},
        {"three", [](CPrompt& p) { return p.PromptThreeButtons("q"); }, 2624, 2624, 3, CLoadStr(2629), CLoadStr(26291)},
        {"prompt", [](CPrompt& p) { return p.Prompt("q"); }, 1, 1, 1, CLoadStr(2629), CLoadStr(26291)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record and a fresh prompt for each row, so nothing carries over from the row
        // before.
        Seen seen;
        ModalScript::QueueAnswer(Record(seen, c.answer));
        CPrompt prompt("Title");
        EXPECT_EQ(c.ask(prompt), c.result);
        EXPECT_EQ(seen.layout, c.layout);
        EXPECT_EQ(seen.left, c.left);
        EXPECT_EQ(seen.right, c.right);
        EXPECT_EQ(seen.hasMiddle, c.layout == 3);
    }
}

TEST_F(PromptTest, TheTextPromptReturnsWhatWasTypedOnlyWhenAccepted)
{
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        // The initial text must already be in the entry when the prompt comes up.
        EXPECT_EQ(d->GetDlgItemText(CPrompt::IdEntry), "7");
        d->SetDlgItemText(CPrompt::IdEntry, "B-12");
        return 1;
    });
    CPrompt prompt("Point ID");
    EXPECT_EQ(prompt.AskText("New point ID:", "7", 10), 1);
    EXPECT_EQ(prompt.GetInputText(), "B-12");
    // Masked first, since other mode bits may be set as well.
    EXPECT_EQ(prompt.GetModeBits() & CPrompt::ModeTextEntry, CPrompt::ModeTextEntry);

    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        d->SetDlgItemText(CPrompt::IdEntry, "typed");
        return 2;
    });
    CPrompt cancelled("Point ID");
    EXPECT_EQ(cancelled.AskText("New point ID:", "7"), 0);
    // The typed text is dropped on cancel, and the initial "7" remains.
    EXPECT_EQ(cancelled.GetInputText(), "7");
}

TEST_F(PromptTest, EnterInTheEntryAcceptsAtOnceAndTheLimitAppliesToTyping)
{
    RealModalRuns real;
    CPrompt prompt("Point ID");
    // The timer is set before AskText, which blocks; it fires inside the prompt's own event loop.
    QTimer::singleShot(50, [&] {
        QWidget* entry = prompt.Entry().GetWidget();
        ASSERT_TRUE(entry);
        entry->setFocus();
        QTest::keyClicks(entry, "ABCDEFG");
        QTest::keyClick(entry, Qt::Key_Return);
    });
    // The initial text is longer than the limit of 4 and is still accepted. Typing replaces it,
    // and of the seven letters only the first four get in, which leaves "ABCD".
    EXPECT_EQ(prompt.AskText("New point ID:", "a very long initial text", 4), 1);
    EXPECT_EQ(prompt.GetInputText(), "ABCD");
}

TEST_F(PromptTest, EnterOnTheFocusedLeftButtonSaysYes)
{
    RealModalRuns real;
    CPrompt prompt("Delete");
    QTimer::singleShot(50, [&] {
        QWidget* focus = QApplication::focusWidget();
        // The last argument of AskYesNo, 1 here, puts the focus on the left button.
        EXPECT_EQ(focus, prompt.GetLeftButton()->GetWidget());
        // If Escape closed the prompt, the result below could not be 1. With no focused widget the
        // key goes to the prompt itself.
        QTest::keyClick(focus ? focus : prompt.GetWidget(), Qt::Key_Escape); // does nothing
        QTest::keyClick(focus ? focus : prompt.GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(prompt.AskYesNo("Delete point 5?", 1), 1);
}

TEST_F(PromptTest, FocusFlagZeroPutsTheFocusOnTheRightButton)
{
    RealModalRuns real;
    CPrompt prompt("Delete");
    QTimer::singleShot(50, [&] {
        // A loaded machine may take longer than the timer to activate the window.
        PumpUntil([] { return QApplication::focusWidget() != nullptr; });
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, prompt.GetRightButton()->GetWidget());
        QTest::keyClick(focus ? focus : prompt.GetWidget(), Qt::Key_Return);
    });
    // Return presses whichever button has the focus, so the same key that gave 1 in the test above
    // gives 0 here.
    EXPECT_EQ(prompt.AskYesNo("Delete point 5?", 0), 0);
}

TEST_F(PromptTest, TappingTheMiddleButtonGives2624)
{
    RealModalRuns real;
    CPrompt prompt("Existing point");
    prompt.SetMiddleButton("Average", -1, -1);
    QTimer::singleShot(50, [&] { prompt.GetMiddleButton()->Click(); });
    // The middle button's number reaches the caller as it is, unlike the right button's, which
    // becomes 0.
    EXPECT_EQ(prompt.PromptThreeButtons("Point 5 exists."), 2624);
}

TEST_F(PromptTest, AutoCloseEndsThePromptAsTheRightButtonWould)
{
    RealModalRuns real;
    // The fourth argument is the auto-close time in milliseconds, the third the sound.
    CPrompt prompt("Stored", nullptr, 0, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(prompt.AskYesNo("Stored."), 0);
    // 5% off 300 would be 285, so 270 leaves some slack. There is no upper bound, as a busy
    // machine may be late.
    EXPECT_GE(t.elapsed(), 270); // window timers may fire up to 5% early
    EXPECT_EQ(App().sounds, std::vector<int>{0});

    CPrompt tapped("Stored", nullptr, 4, 5000);
    // The tap comes long before the 5000 ms run out, so the 1 must come from the button;
    // auto-close would give 0.
    QTimer::singleShot(30, [&] { tapped.GetLeftButton()->Click(); });
    EXPECT_EQ(tapped.AskYesNo("Stored."), 1);
}

TEST_F(PromptTest, TheCheckBoxStateIsReadAfterThePrompt)
{
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* p = static_cast<CPrompt*>(d);
        EXPECT_EQ(p->CheckBox().GetWindowText(), "Do not warn again");
        EXPECT_EQ(p->CheckBox().GetCheck(), 0);
        // Clicks the real widget rather than setting the state, so the check box changes as it
        // would under a tap.
        qobject_cast<QAbstractButton*>(p->CheckBox().GetWidget())->click();
        return 2;
    });
    CPrompt prompt("Memory");
    prompt.ShowNotice("Memory is low.", "Do not warn again");
    // Read once the run is over, so the prompt has to keep the state beyond its window.
    EXPECT_EQ(prompt.GetCheck(), 1);
    EXPECT_EQ(prompt.GetModeBits() & CPrompt::ModeCheckBox, CPrompt::ModeCheckBox);
}

TEST_F(PromptTest, ALongMessageGoesToTheScrollingFieldAndAShortOneToTheLabel)
{
    QString longText;
    for (int i = 1; i <= 40; ++i)
        longText += QString("Line %1 of a long message\n").arg(i);
    struct Case
    {
        QString message;
        bool scrolling;
    };
    const Case cases[] = {{"Point stored.", false}, {longText, true}};
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check after the prompt fails if the
        // answer never ran.
        bool scrolled = !c.scrolling;
        QRect buttons, message;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* p = static_cast<CPrompt*>(d);
            p->GetWidget()->grab(); // the first paint lays the prompt out
            scrolled = p->IsShowingScrollingMessage();
            // Just one of the two message fields is in use, so the label must be hidden exactly
            // when the scrolling field shows.
            EXPECT_EQ(p->MessageLabel().GetWidget()->isHidden(), scrolled);
            buttons = p->GetRightButton()->GetWidget()->geometry();
            message = (scrolled ? p->ScrollingMessage().GetWidget() : p->MessageLabel().GetWidget())->geometry();
            if (scrolled)
                EXPECT_EQ(p->ScrollingMessage().GetWindowText(), QString(c.message).replace("\n", "\r\n"));
            return 2;
        });
        CPrompt prompt("Message");
        prompt.ShowMessage(c.message);
        EXPECT_EQ(scrolled, c.scrolling);
        // The message never runs over the buttons.
        EXPECT_LE(message.bottom(), buttons.top());
        // Both cases use the same rectangle. The free area runs from 20 to 240 - 32 = 208; a
        // margin of 5 on each side gives top 25 and height 178.
        EXPECT_EQ(message, QRect(5, 25, 310, 240 - 32 - 20 - 10));
        // The copy has one more carriage return per line break than the field's own text. The
        // short message has no breaks and stays as it is.
        EXPECT_EQ(prompt.GetScrollCopy(), QString(c.message).replace("\n", "\r\r\n"));
    }
}

TEST_F(PromptTest, InATextPromptTheMessageTakesAtMostAThird)
{
    // Set before the prompt is made, since the expected positions below follow from this height.
    App().SetScreen(320, 120, false); // a short screen
    QRect label, entry;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* p = static_cast<CPrompt*>(d);
        // Painting lays the prompt out, so the geometry is read only after it.
        p->GetWidget()->grab();
        label = p->MessageLabel().GetWidget()->geometry();
        entry = p->Entry().GetWidget()->geometry();
        EXPECT_FALSE(p->Entry().GetWidget()->isHidden());
        return 2;
    });
    CPrompt prompt("Name");
    prompt.AskText("Please give the name of the new layer for the imported lines:", "");
    // Free area: 20 to 88, so a third is 22; the entry starts there.
    const int t = (120 - 32 - 20) / 3;
    // (120 - 32 - 20) / 3 is 68 / 3, cut to 22 by integer division, so the entry starts at 47.
    EXPECT_EQ(entry.top(), 20 + 5 + t);
    // Uses top plus height because QRect::bottom() is one less; the label ends exactly where the
    // entry begins.
    EXPECT_EQ(label.top() + label.height(), 20 + 5 + t);
    EXPECT_LE(label.height(), t);
}

TEST_F(PromptTest, AnUnansweredPromptInATestIsReportedNotLeftBlocking)
{
    QString asked;
    // With no answer queued, the prompt falls to this handler, whose 2 then maps to 0 like any
    // other cancel.
    ModalScript::SetStrict([&](const QString& what) {
        asked = what;
        return 2;
    });
    CPrompt prompt("Exit");
    EXPECT_EQ(prompt.AskYesNo("Exit the program?"), 0);
    // Puts a failing handler back for the tests that follow. It also replaces the one that refers
    // to the local variable asked.
    ModalScript::SetStrict([](const QString& what) {
        ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
        return 2;
    });
    EXPECT_TRUE(asked.contains("Exit the program?"));
    EXPECT_TRUE(asked.contains("555"));
}

TEST_F(PromptTest, ASecondQuestionOnTheSameObjectKeepsTheModes)
{
    // One answer for each question, since a queued answer serves a single run.
    ModalScript::QueueAnswer(1);
    ModalScript::QueueAnswer(1);
    CPrompt prompt("Twice");
    prompt.AskText("First:", "x");
    prompt.Prompt("Second");
    // Prompt() does not clear the text entry mode that AskText() set, and the input text stays
    // "x".
    EXPECT_EQ(prompt.GetModeBits() & CPrompt::ModeTextEntry, CPrompt::ModeTextEntry);
    EXPECT_EQ(prompt.GetInputText(), "x");
}

} // namespace
