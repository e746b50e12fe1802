// The turn-to-angle dialog against the turning instrument: the bytes of
// each command, unreadable angles, refused turns and a missing instrument.
#include "InstrumentDialogFixture.h"

#include "totalstation/config/T2SetAngleDlg.h"

using namespace instrtest;

namespace {

// Runs the turn-to-angle dialog modally against a scripted instrument and compares the turns that
// reach it with those expected. A test connects, may aim the instrument, and then hands run a
// lambda that plays the user and returns the code the dialog closes with. Inside it, type and
// press send window messages, while RunCommand runs a button's command directly and returns 1 for
// a turn made and 0 for none. The commands land in one growing log, so mark is moved to its end
// wherever earlier lines must not count.
class SetAngleTest : public InstrumentDialogTest
{
protected:
    static void type(CT2SetAngleDlg& d, UINT id, const QString& text)
    {
        // Any id other than IdHz falls to the vertical field.
        CEditEx& e = id == CT2SetAngleDlg::IdHz ? d.HzField() : d.VField();
        e.SetWindowText(text);
        // Setting the text does not yet make the dialog read it; the lost focus does. A test of
        // text that was never left must therefore set the text without calling this helper.
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
    }
    static void press(CT2SetAngleDlg& d, UINT id) { d.WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
};

} // namespace

TEST_F(SetAngleTest, EachCommandSendsItsTurn)
{
    struct Case
    {
        const char* name;
        QString hz, v;      // typed; empty leaves the edit empty
        // The turn-to cases start at 123 and 80, away from their targets, so an empty field that
        // kept the present angle would be caught.
        double atHz, atV;   // where the instrument points
        UINT button;
        // An empty field means 0 and 90 for a turn to, but no difference for a turn by. The other
        // face of 10, 85 is 10 + 180 = 190 and 360 - 85 = 275. A quarter left from 30 gives -60,
        // which wraps to 300; a quarter right from 300 gives 390, which wraps to 30.
        double toHz, toV;   // the turn asked for
    } cases[] = {
        {"level with both fields empty", "", "", 123, 80, CT2SetAngleDlg::IdTurnTo, 0, 90},
        {"only the horizontal angle keeps level", "45", "", 123, 80, CT2SetAngleDlg::IdTurnTo, 45, 90},
        {"both typed", "200.5", "95", 0, 90, CT2SetAngleDlg::IdTurnTo, 200.5, 95},
        {"turn by nothing", "", "", 10, 85, CT2SetAngleDlg::IdTurnBy, 10, 85},
        {"turn by typed differences", "20", "-5", 10, 85, CT2SetAngleDlg::IdTurnBy, 30, 80},
        {"the other face", "", "", 10, 85, CT2SetAngleDlg::IdOtherFace, 190, 275},
        {"a quarter left through north", "", "", 30, 90, CT2SetAngleDlg::IdQuarterLeft, 300, 90},
        {"a quarter right through north", "", "", 300, 90, CT2SetAngleDlg::IdQuarterRight, 30, 90},
    };
    connectTurning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aim(c.atHz, c.atV);
        // Turns of the earlier cases are still in the log; counting from here leaves only this
        // case's own.
        mark = int(inst.Commands().size());
        messages.clear();
        CT2SetAngleDlg dlg;
        run<CT2SetAngleDlg>(dlg, [&](CT2SetAngleDlg& d) {
            // An empty case gets no focus message either, so it covers a field the user never
            // touched.
            if (!c.hz.isEmpty())
                type(d, CT2SetAngleDlg::IdHz, c.hz);
            if (!c.v.isEmpty())
                type(d, CT2SetAngleDlg::IdV, c.v);
            EXPECT_EQ(d.RunCommand(c.button), 1);
            return IDCANCEL;
        });
        // Comparing the whole list also catches a second turn or none.
        EXPECT_EQ(turnsSent(), QList<QByteArray>{TurnCommand(c.toHz, c.toV, 1)});
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
}

TEST_F(SetAngleTest, AnUnreadableAngleTurnsNothingUntilCorrectedOrCleared)
{
    connectTurning();
    QStringList parserMessages;
    app.utility.SetMessageHook([&](const UnitsMessage& m) { parserMessages << m.text; });
    CT2SetAngleDlg dlg;
    run<CT2SetAngleDlg>(dlg, [&](CT2SetAngleDlg& d) {
        type(d, CT2SetAngleDlg::IdHz, "north-ish");
        EXPECT_TRUE(d.IsUnreadable(CT2SetAngleDlg::IdHz));
        EXPECT_EQ(d.HzField().GetWindowText(), QStringLiteral("north-ish")) << "the text stays to be corrected";
        // Typing gives the first message and each of the two refused buttons below one more, which
        // makes the 3.
        EXPECT_EQ(parserMessages.size(), 1);
        for (UINT id : {CT2SetAngleDlg::IdTurnTo, CT2SetAngleDlg::IdTurnBy}) {
            press(d, id);
            EXPECT_TRUE(turnsSent().isEmpty());
        }
        EXPECT_EQ(parserMessages.size(), 3) << "each refused turn says why";

        type(d, CT2SetAngleDlg::IdHz, "");
        EXPECT_FALSE(d.IsUnreadable(CT2SetAngleDlg::IdHz));
        // A cleared field counts as no value, not as an unreadable one, so the next turn falls
        // back to 0 and 90.
        EXPECT_EQ(d.GetHz(), NOVALUE);
        press(d, CT2SetAngleDlg::IdTurnTo);
        // Exactly one turn: the two refused presses left nothing behind to be sent later.
        EXPECT_EQ(turnsSent(), QList<QByteArray>{TurnCommand(0, 90, 1)});
        return IDCANCEL;
    });
    // The hook refers to parserMessages, which ends with this test, so it must be taken out first.
    app.utility.SetMessageHook(nullptr);
}

// The buttons take the edits as they read now: a text typed over a good
// angle and never left must not turn to the older angle.
TEST_F(SetAngleTest, AnUnreadableAngleStillInItsEditIsRefusedAtTheButton)
{
    struct Case
    {
        const char* name;
        UINT edit, button;
    } cases[] = {
        {"turn to over a good horizontal angle", CT2SetAngleDlg::IdHz, CT2SetAngleDlg::IdTurnTo},
        {"turn by over a good horizontal angle", CT2SetAngleDlg::IdHz, CT2SetAngleDlg::IdTurnBy},
        {"turn to over a good vertical angle", CT2SetAngleDlg::IdV, CT2SetAngleDlg::IdTurnTo},
    };
    connectTurning();
    QStringList parserMessages;
    app.utility.SetMessageHook([&](const UnitsMessage& m) { parserMessages << m.text; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aim(10, 90);
        parserMessages.clear();
        messages.clear();
        CT2SetAngleDlg dlg;
        run<CT2SetAngleDlg>(dlg, [&](CT2SetAngleDlg& d) {
            // The 45 is accepted first, giving the dialog an older good angle it could wrongly
            // turn to.
            type(d, c.edit, "45");
            mark = int(inst.Commands().size());
            CEditEx& e = c.edit == CT2SetAngleDlg::IdHz ? d.HzField() : d.VField();
            // No focus message follows, so the command itself has to read the edit again.
            e.SetWindowText(QStringLiteral("abc"));
            EXPECT_EQ(d.RunCommand(c.button), 0);
            EXPECT_TRUE(d.IsUnreadable(c.edit));
            EXPECT_EQ(e.GetWindowText(), QStringLiteral("abc")) << "the text stays to be corrected";
            if (&c == &cases[0])
                look(d, "ts_turn_to_angle_refused");
            return IDCANCEL;
        });
        EXPECT_TRUE(turnsSent().isEmpty());
        // A turn by needs the present angle; an empty log shows the refusal comes before even that
        // read.
        EXPECT_TRUE(sent().isEmpty()) << "nothing at all goes to the instrument";
        EXPECT_EQ(parserMessages.size(), 1) << "the refusal says why, once";
    }
    app.utility.SetMessageHook(nullptr);
}

TEST_F(SetAngleTest, ARefusedTurnShowsTheInstrumentsError)
{
    connectTurning();
    refuseEvery = 1;
    CT2SetAngleDlg dlg;
    run<CT2SetAngleDlg>(dlg, [&](CT2SetAngleDlg& d) {
        EXPECT_EQ(d.RunCommand(CT2SetAngleDlg::IdQuarterRight), 0);
        return IDCANCEL;
    });
    int detail = 0;
    const int errorClass = driver.GetLastError(&detail);
    QString expected;
    // This has to stop the test on failure: expected starts empty, and endsWith accepts an empty
    // text for any message.
    ASSERT_EQ(driver.GetErrorText(errorClass, detail, driver.GetModelCode(), &expected), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(expected)) << messages[0].toStdString();

    // An other face whose angles cannot be read turns nothing and says
    // nothing of its own.
    refuseEvery = 0;
    messages.clear();
    mark = int(inst.Commands().size());
    {
        // The lock is held for this block only, so it is free again when the dialog runs and the
        // instrument has to answer.
        QMutexLocker l(&circle.lock);
        circle.anglesFail = true;
    }
    CT2SetAngleDlg again;
    run<CT2SetAngleDlg>(again, [&](CT2SetAngleDlg& d) {
        EXPECT_EQ(d.RunCommand(CT2SetAngleDlg::IdOtherFace), 0);
        return IDCANCEL;
    });
    EXPECT_TRUE(turnsSent().isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// The angle read each relative turn and the other face start waits in the
// driver's window with Cancel while the instrument is silent: the screen
// serves its events meanwhile, Cancel ends the read with no turn and no
// message, and the late answer lets the turn go on.
TEST_F(SetAngleTest, AngleReadsWaitInAWindowWithCancel)
{
    struct Case
    {
        const char* name;
        UINT button;
        bool cancel;
    } cases[] = {
        {"turn by, cancelled", CT2SetAngleDlg::IdTurnBy, true},
        {"quarter right, cancelled", CT2SetAngleDlg::IdQuarterRight, true},
        {"other face, cancelled", CT2SetAngleDlg::IdOtherFace, true},
        {"quarter left, answered", CT2SetAngleDlg::IdQuarterLeft, false},
        {"other face, answered", CT2SetAngleDlg::IdOtherFace, false},
    };
    connectTurning();
    WaitWindowProbe probe;
    probe.Attach(driver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aim(30, 90);
        mark = int(inst.Commands().size());
        messages.clear();
        probe.cancel = c.cancel;
        // The holding script wraps currentScript and is set anew for each case, so every pass
        // expects exactly one look at the window.
        inst.SetScript(probe.HoldRead(inst, currentScript, "%R1Q,2107,"));
        CT2SetAngleDlg dlg;
        run<CT2SetAngleDlg>(dlg, [&](CT2SetAngleDlg& d) {
            EXPECT_EQ(d.RunCommand(c.button), c.cancel ? 0 : 1);
            return IDCANCEL;
        });
        EXPECT_EQ(probe.looks, 1);
        EXPECT_EQ(probe.shownWithCancel, 1) << "the read waits on screen with Cancel";
        EXPECT_FALSE(probe.Shown()) << "and the window is gone once it is over";
        EXPECT_EQ(turnsSent().size(), c.cancel ? 0 : 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
    // The holding script came from probe, which ends with this test, while inst belongs to the
    // fixture.
    inst.SetScript(currentScript);
}

TEST_F(SetAngleTest, WithoutAnInstrumentThatTurnsEverythingButCloseIsDisabled)
{
    ASSERT_EQ(driver.SelectModel(0x10001, 0), 1); // a robot, not connected
    CT2SetAngleDlg dlg;
    run<CT2SetAngleDlg>(dlg, [](CT2SetAngleDlg& d) {
        // The id is printed on failure because all five buttons share one check.
        for (UINT id : {CT2SetAngleDlg::IdTurnTo, CT2SetAngleDlg::IdTurnBy, CT2SetAngleDlg::IdOtherFace,
                        CT2SetAngleDlg::IdQuarterLeft, CT2SetAngleDlg::IdQuarterRight})
            EXPECT_FALSE(d.Button(id).IsWindowEnabled()) << id;
        EXPECT_FALSE(d.HzField().IsWindowEnabled());
        EXPECT_FALSE(d.VField().IsWindowEnabled());
        return IDCANCEL;
    });
}

TEST_F(SetAngleTest, ScreenAt640x480)
{
    // Connected, so the picture has the fields and buttons enabled, unlike the test above.
    connectTurning();
    CT2SetAngleDlg dlg;
    run<CT2SetAngleDlg>(dlg, [](CT2SetAngleDlg& d) {
        look(d, "ts_turn_to_angle");
        return IDCANCEL;
    });
}
