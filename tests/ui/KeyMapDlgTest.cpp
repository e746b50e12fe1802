// The shortcut dialog, run modally with scripted answers: each test drives
// the open dialog the way a user does (a tap on a row, a button, a key) and
// then closes it with OK or Cancel.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "KeyMapTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

using namespace keymaptest;

// Records where the device keys go: (1 register / 0 free, window; null is
// the main window).
class HotKeyHost : public CDialogHost
{
public:
    // Nothing is registered with the system; the call is only noted, so a test can compare the
    // whole sequence of moves, order included.
    void RegisterHotKeys(int flag, CWnd* window) override { moves.emplace_back(flag, window); }
    void SuspendViewRedraws() override {}
    void ResumeViewRedraws() override {}
    std::vector<std::pair<int, CWnd*>> moves;
};

// Each test gets a new fixture with a 640 x 480 screen, a recording dialog host and an empty
// answer queue. A test that loops over cases shares one fixture between them, so it has to clear
// the recorded moves and the log itself.
class KeyMapDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App().screenW = 640;
        App().screenH = 480;
        App().GetHiDpi()->InitScaling(640, 480);
        SetDialogHost(&dialogs);
        // An answer left in the queue from elsewhere would be taken by the first dialog this test
        // opens.
        ModalScript::Clear();
    }
    void TearDown() override
    {
        // Checked before the queue is cleared, since clearing would hide a prompt that was
        // expected but did not open. The check is not fatal, so the clean-up below still runs.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        // The host is a member of the fixture, so its pointer has to be withdrawn before the
        // fixture is destroyed.
        SetDialogHost(nullptr);
        QCoreApplication::processEvents();
    }

    // Opens the dialog; act drives it and gives the closing answer.
    int Run(CKeyMapDlg& map, std::function<int(CKeyMapDlg&)> act)
    {
        // Queued before DoModal, which does not return until the dialog closes. The cast relies on
        // the first modal dialog after this call being the shortcut dialog. Answers for prompts
        // that open on top of it are queued inside act.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* m = static_cast<CKeyMapDlg*>(d);
            m->GetWidget()->grab(); // the first paint lays it out
            return act(*m);
        });
        // The result is what act returned, IDOK or IDCANCEL.
        return map.DoModal();
    }

    // sendEvent delivers the press before it returns, so the next line of a test can check the
    // effect. The event carries no text and no modifiers, so the dialog has the key code alone to
    // go by.
    static void Press(CKeyMapDlg& m, int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m.GetWidget(), &press);
    }
    // A scripted run never shows the dialog itself: whether the control is
    // shown within it.
    static bool Shown(CWnd& w) { return w.GetWidget() && !w.GetWidget()->isHidden(); }
    // Takes the route of a button's command message, but synchronously and without a click, so the
    // button need not be visible or enabled.
    static void Command(CKeyMapDlg& m, UINT id) { m.SendMessage(WM_COMMAND, id, 0); }

    // Stands in for the program behind the shortcuts; its log receives "save" when the table is
    // stored.
    HostGuard keys;
    HotKeyHost dialogs;
};

// Runs one complete rebinding per case: select, Assign, key, OK. The new key has to show up in the
// working table and the grid at once, but in the active table only after OK.
TEST_F(KeyMapDialog, CaptureTakesTheNextKeyAndMovesTheDeviceKeysToTheDialogAndBack)
{
    struct Case
    {
        const char* what;
        // Zero-based index into the table. The grid has a heading in row 0, so position 13 is grid
        // row 14.
        int position;
        std::function<void(CKeyMapDlg&)> key;
        // The Windows virtual key code to be stored, such as 0x74 for F5, not the Qt code that is
        // sent.
        int code;
        const char* name;
        bool notice; // the key is another command's
    };
    // Escape has to be bound here instead of cancelling, and Enter instead of pressing OK. Enter
    // already belongs to Measure Point, so binding it at position 20 brings up the notice as well.
    const Case cases[] = {
        {"Escape", 13, [](CKeyMapDlg& m) { Press(m, Qt::Key_Escape); }, 0x1B, "Esc", false},
        {"Enter", 20, [](CKeyMapDlg& m) { Press(m, Qt::Key_Return); }, 0x0D, "Enter", true},
        {"function key", 20, [](CKeyMapDlg& m) { Press(m, Qt::Key_F5); }, 0x74, "F5", false},
        // A national character has no key code to bind: the dialog keeps listening.
        {"accented letter, then a key", 13,
         [](CKeyMapDlg& m) {
             Press(m, Qt::Key_Aacute);
             EXPECT_EQ(m.GetCaptureRow(), 13);
             Press(m, Qt::Key_F6);
         },
         0x75, "F6", false},
        {"device key pressed", 13, [](CKeyMapDlg& m) { Press(m, Qt::Key_Launch3); }, 0xC3, "App Key 3", false},
        {"device hot key", 13,
         [](CKeyMapDlg& m) {
             ::PostMessage(m.GetSafeHwnd(), WM_HOTKEY, 0xC5, 0);
             // A posted message waits in the queue; without this the checks after the key would
             // run before the capture had ended.
             QCoreApplication::processEvents();
         },
         0xC5, "App Key 5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The moves of the case before would otherwise stand in front of those expected below.
        dialogs.moves.clear();
        keys.host.log.clear();
        CKeyMapDlg map;
        // The table is indexed by position but KeyOf asks by command number, and the two differ:
        // position 13 holds command 15.
        const int command = map.GetActiveShortcuts()[c.position].command;
        QString notice;
        const int result = Run(map, [&](CKeyMapDlg& m) {
            m.SelectEntry(c.position);
            Command(m, CKeyMapDlg::IdAssign);
            EXPECT_EQ(m.GetCaptureRow(), c.position);
            EXPECT_FALSE(Shown(m.Grid()));
            EXPECT_FALSE(Shown(m.DisableBox()));
            EXPECT_TRUE(Shown(m.PromptText()));
            EXPECT_TRUE(m.PromptText().GetWindowText().contains(m.GetActiveShortcuts()[c.position].description));
            // OK is out of reach while the dialog listens, and comes back once the key is taken.
            EXPECT_FALSE(m.GetLeftButton()->IsWindowEnabled());
            // The main window gives the device keys up first, then the dialog registers them.
            EXPECT_EQ(dialogs.moves, (std::vector<std::pair<int, CWnd*>>{{0, nullptr}, {1, &m}}));
            // The notice opens inside the key press below, so its answer has to be waiting
            // beforehand.
            if (c.notice)
                ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
                    notice = text;
                    EXPECT_NE(dynamic_cast<CPrompt*>(d), nullptr);
                    return IDOK;
                });
            c.key(m);
            // -1 means that no capture is running.
            EXPECT_EQ(m.GetCaptureRow(), -1);
            EXPECT_EQ(m.GetWorkingShortcuts()[c.position].keyCode, c.code);
            EXPECT_EQ(m.Grid().GetItemText(c.position + 1, 1), c.name);
            EXPECT_TRUE(Shown(m.Grid()));
            EXPECT_FALSE(Shown(m.PromptText()));
            EXPECT_TRUE(m.GetLeftButton()->IsWindowEnabled());
            // The way back mirrors the way in: the dialog frees the keys before the main window
            // registers them again.
            EXPECT_EQ(dialogs.moves, (std::vector<std::pair<int, CWnd*>>{
                                         {0, nullptr}, {1, &m}, {0, &m}, {1, nullptr}}));
            // Not yet in force.
            EXPECT_NE(m.KeyOf(command), c.code);
            return IDOK;
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(map.KeyOf(command), c.code);
        // Exactly one entry: OK saves once, and the captured key has not run its old command.
        // Enter, for instance, would have logged a measurement.
        EXPECT_EQ(keys.host.log, QStringList{"save"});
        if (c.notice) {
            EXPECT_TRUE(notice.contains("Enter")) << notice.toStdString();
        }
    }
}

// The same IDCANCEL has two meanings: during a capture it ends the listening, otherwise it closes
// the dialog.
TEST_F(KeyMapDialog, CancelDuringACaptureEndsOnlyTheCapture)
{
    CKeyMapDlg map;
    const int result = Run(map, [&](CKeyMapDlg& m) {
        m.SelectEntry(13);
        Command(m, CKeyMapDlg::IdAssign);
        Command(m, IDCANCEL);
        EXPECT_EQ(m.GetCaptureRow(), -1);
        // B is the default key of this row, so the abandoned capture has changed nothing.
        EXPECT_EQ(m.GetWorkingShortcuts()[13].keyCode, int('B'));
        EXPECT_TRUE(Shown(m.Grid()));
        EXPECT_TRUE(m.GetLeftButton()->IsWindowEnabled());
        // The device keys are the main window's again.
        EXPECT_EQ(dialogs.moves.back(), (std::pair<int, CWnd*>{1, nullptr}));
        // Keys are no longer taken: the dialog base sees them.
        Press(m, Qt::Key_G);
        EXPECT_EQ(m.GetWorkingShortcuts()[13].keyCode, int('B'));
        // Still open: another capture and OK work.
        Command(m, CKeyMapDlg::IdAssign);
        // The row is not selected again: the selection made before the cancelled capture still
        // holds.
        Press(m, Qt::Key_G);
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(map.KeyOf(15), int('G'));
}

// Two decisions stand between the defaults and the active table: the question must be answered
// with OK, and the dialog must then be closed with OK.
TEST_F(KeyMapDialog, DefaultsReachTheActiveTableOnlyThroughOk)
{
    struct Case
    {
        int answerDefaults; // the question's answer
        int close;
        int expectedKey;
        bool saved;
    };
    // Accepted but cancelled, G stays and nothing is saved; accepted and confirmed, B is back;
    // refused but confirmed, G stays and is saved.
    const Case cases[] = {
        {IDOK, IDCANCEL, 'G', false},
        {IDOK, IDOK, 'B', true},
        {IDCANCEL, IDOK, 'G', true},
    };
    for (const Case& c : cases) {
        // Makes one number of the two answers: with IDOK as 1 and IDCANCEL as 2, the first case
        // shows as 12.
        SCOPED_TRACE(c.answerDefaults * 10 + c.close);
        keys.host.log.clear();
        CKeyMapDlg map;
        // Changes the active table directly, before the dialog opens; the dialog then starts its
        // working table from these values.
        map.SetCommandKey(15, 'G');
        // A second entry away from its default, so the loop over all slots also shows that more
        // than row 13 is restored.
        map.SetCommandKey(1, 0);
        map.SetDisabled(0);
        Run(map, [&](CKeyMapDlg& m) {
            // The question opens inside the command below, so the answer is queued first.
            ModalScript::QueueAnswer(c.answerDefaults);
            Command(m, CKeyMapDlg::IdDefaults);
            EXPECT_EQ(m.GetWorkingShortcuts()[13].keyCode, c.answerDefaults == IDOK ? int('B') : int('G'));
            EXPECT_EQ(m.Grid().GetItemText(14, 1), c.answerDefaults == IDOK ? "B" : "G");
            return c.close;
        });
        EXPECT_EQ(map.KeyOf(15), c.expectedKey);
        if (c.expectedKey == 'B') {
            for (int i = 0; i < CKeyMapDlg::SlotCount; ++i)
                EXPECT_EQ(map.GetActiveShortcuts()[i].keyCode, CKeyMapDlg::GetDefaultShortcuts()[i].keyCode) << i;
        }
        EXPECT_EQ(map.IsDisabled(), 0); // the switch is not a default key
        // The third case saves although nothing was edited in the dialog: closing with OK is
        // enough.
        EXPECT_EQ(keys.host.log.contains("save"), c.saved);
    }
}

// The new key meets two other holders, commands 4 and 16, yet one notice covers both and no entry
// loses its key.
TEST_F(KeyMapDialog, ADuplicateKeyIsReportedOnceAndBothKeepIt)
{
    CKeyMapDlg map;
    map.SetCommandKey(16, 'K'); // K is TempObs's and now also TravInter's
    int notices = 0;
    QString text;
    Run(map, [&](CKeyMapDlg& m) {
        ModalScript::QueueAnswer([&](CDialog*, const QString& t) {
            ++notices;
            text = t;
            return IDOK;
        });
        m.SelectEntry(0);
        Command(m, CKeyMapDlg::IdAssign);
        Press(m, Qt::Key_K);
        return IDOK;
    });
    EXPECT_EQ(notices, 1);
    // The spaces make sure the key itself is named, not just a K within some command's name.
    EXPECT_TRUE(text.contains(" K ")) << text.toStdString();
    EXPECT_EQ(map.KeyOf(1), int('K'));
    EXPECT_EQ(map.KeyOf(4), int('K'));
    EXPECT_EQ(map.KeyOf(16), int('K'));
}

// One entry goes by three numbers here: position 13, grid row 14 and command 15. The user button
// is kept as the command number, so it reads 15 while the mark sits in row 14.
TEST_F(KeyMapDialog, ClearUserButtonAndTheSwitch)
{
    CKeyMapDlg map;
    Run(map, [&](CKeyMapDlg& m) {
        // The user button's row carries the mark, and only it.
        EXPECT_EQ(m.Grid().GetItemImage(22, 0), CKeyMapDlg::UserButtonImage); // CoordDB, command 24
        EXPECT_EQ(m.Grid().GetItemImage(14, 0), -1);
        m.SelectEntry(13);
        Command(m, CKeyMapDlg::IdClear);
        EXPECT_EQ(m.GetWorkingShortcuts()[13].keyCode, 0);
        EXPECT_EQ(m.Grid().GetItemText(14, 1), "(none)");
        Command(m, CKeyMapDlg::IdUserButton);
        EXPECT_EQ(m.GetWorkingUserButton(), 15);
        for (int row = 1; row <= CKeyMapDlg::FilledCount; ++row)
            EXPECT_EQ(m.Grid().GetItemImage(row, 0), row == 14 ? CKeyMapDlg::UserButtonImage : -1) << row;
        // The switch applies at once.
        auto* box = qobject_cast<QAbstractButton*>(m.DisableBox().GetWidget());
        // A tick means that the shortcuts are switched off, which is how a new map starts.
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(m.IsDisabled(), 0);
        return IDCANCEL;
    });
    // Cancel drops the edits, not the switch.
    EXPECT_EQ(map.IsDisabled(), 0);
    EXPECT_EQ(map.KeyOf(15), int('B'));
    // 24 is the user button a new map starts with.
    EXPECT_EQ(map.GetUserButton(), 24);

    // The same object is opened a second time and has to show the switch as the cancelled run left
    // it.
    Run(map, [&](CKeyMapDlg& m) {
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(m.DisableBox().GetWidget())->isChecked());
        m.SelectEntry(13);
        Command(m, CKeyMapDlg::IdClear);
        Command(m, CKeyMapDlg::IdUserButton);
        return IDOK;
    });
    EXPECT_EQ(map.KeyOf(15), 0);
    EXPECT_EQ(map.GetUserButton(), 15);
}

TEST_F(KeyMapDialog, WithoutASelectedRowTheButtonsDoNothing)
{
    CKeyMapDlg map;
    Run(map, [&](CKeyMapDlg& m) {
        // The dialog opens with its first command selected, so the selection has to be removed
        // explicitly.
        m.SelectEntry(-1);
        Command(m, CKeyMapDlg::IdAssign);
        Command(m, CKeyMapDlg::IdClear);
        Command(m, CKeyMapDlg::IdUserButton);
        EXPECT_EQ(m.GetCaptureRow(), -1);
        // Assign must stop before it touches the device keys, not merely fail to start listening.
        EXPECT_TRUE(dialogs.moves.empty());
        EXPECT_EQ(m.GetWorkingUserButton(), 24);
        for (int i = 0; i < CKeyMapDlg::SlotCount; ++i)
            EXPECT_EQ(m.GetWorkingShortcuts()[i].keyCode, m.GetActiveShortcuts()[i].keyCode);
        return IDOK;
    });
}

// Target rows show the name of the target instead of the table's own text: position 29 is "Target
// 1" in the table and "Target: Prism A" in the grid.
TEST_F(KeyMapDialog, RowsNameTheCommandsAndTheConnectedInstrumentsTargets)
{
    CKeyMapDlg map;
    map.SetCommandKey(30, 0xC1);
    Run(map, [&](CKeyMapDlg& m) {
        EXPECT_EQ(m.GetTitle(), "Keyboard Shortcuts");
        // 52 commands and the heading; the two empty slots of the table get no row.
        EXPECT_EQ(m.Grid().GetRowCount(), 53);
        EXPECT_EQ(m.Grid().GetColumnCount(), 2);
        EXPECT_EQ(m.Grid().GetItemText(0, 0), "Command");
        EXPECT_EQ(m.Grid().GetItemText(0, 1), "Key");
        EXPECT_EQ(m.Grid().GetItemText(1, 0), "Measure Point");
        EXPECT_EQ(m.Grid().GetItemText(1, 1), "Enter");
        EXPECT_EQ(m.Grid().GetItemText(30, 0), "Target: Prism A");
        EXPECT_EQ(m.Grid().GetItemText(30, 1), "App Key 1");
        EXPECT_EQ(m.Grid().GetItemText(32, 0), "Target: Tape");
        EXPECT_EQ(m.Grid().GetItemText(33, 0), "Target: (none)");
        EXPECT_EQ(m.Grid().GetSelectedRange().minRow, 1);
        return IDCANCEL;
    });
}

// Pictures at both screen shapes, written beside the test executable to be
// looked at; the checks say what must hold whatever the style.
TEST_F(KeyMapDialog, LaysOutInLandscapeAndPortrait)
{
    struct Case
    {
        int w, h;
        const char* assign;
        const char* file;
    };
    const Case cases[] = {{640, 480, "Assign Key", "keymap_640x480"}, {480, 640, "Assign", "keymap_480x640"}};
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    // Saving an image does not create folders, so this has to come first. A folder that already
    // exists is no error.
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Size and scaling change together, and before the dialog is made, so that it is laid out
        // for the new shape.
        App().screenW = c.w;
        App().screenH = c.h;
        App().GetHiDpi()->InitScaling(c.w, c.h);
        CKeyMapDlg map;
        Run(map, [&](CKeyMapDlg& m) {
            m.GetWidget()->grab();
            const QImage shot = m.GetWidget()->grab().toImage();
            shot.save(folder + "/" + c.file + ".png");
            // The dialog fills the screen. A grabbed picture is counted in device pixels, so the
            // comparison holds at a pixel ratio of 1.
            EXPECT_EQ(shot.width(), c.w);
            EXPECT_EQ(shot.height(), c.h);
            EXPECT_EQ(m.AssignButton().GetWindowText(), c.assign);
            const CRect assign = m.AssignButton().GetWindowRect();
            const CRect clear = m.ClearButton().GetWindowRect();
            const CRect user = m.UserButton().GetWindowRect();
            const CRect defaults = m.DefaultsButton().GetWindowRect();
            const CRect grid = m.Grid().GetWindowRect();
            const CRect box = m.DisableBox().GetWindowRect();
            const CRect ok = m.GetLeftButton()->GetWindowRect();
            const CRect dialog = m.GetWindowRect();
            // One row of four buttons, side by side, across the width.
            for (const CRect* b : {&clear, &user, &defaults})
                EXPECT_EQ(b->top, assign.top);
            EXPECT_LE(assign.right, clear.left);
            EXPECT_LE(clear.right, user.left);
            EXPECT_LE(user.right, defaults.left);
            EXPECT_GE(defaults.right, dialog.right - 4);
            EXPECT_GT(assign.Height(), 10);
            // The grid between the buttons and the switch, the switch above OK.
            EXPECT_GE(grid.top, assign.bottom);
            EXPECT_LE(grid.bottom, box.top);
            EXPECT_LE(box.bottom, ok.top);
            // More than 160 pixels in landscape and more than 213 in portrait.
            EXPECT_GT(grid.Height(), c.h / 3);
            EXPECT_GT(box.Width(), 40);
            // The columns fill the grid.
            EXPECT_NEAR(m.Grid().GetColumnWidth(0) + m.Grid().GetColumnWidth(1), grid.Width(), 24);
            // The user button's row with its mark, and the dialog listening for a key.
            m.SelectEntry(21);
            // Position 21 is grid row 22, which carries the mark because it holds command 24.
            m.GetWidget()->grab().save(folder + "/" + c.file + "_user_button.png");
            Command(m, CKeyMapDlg::IdAssign);
            const QImage listening = m.GetWidget()->grab().toImage();
            listening.save(folder + "/" + c.file + "_capture.png");
            // The prompt takes the place of the grid, so it has to keep to the same space between
            // the buttons and OK.
            const CRect prompt = m.PromptText().GetWindowRect();
            EXPECT_GE(prompt.top, assign.bottom);
            EXPECT_LE(prompt.bottom, ok.top);
            EXPECT_GT(prompt.Width(), c.w / 2);
            // Ends the capture, which gives the device keys back; the returned IDCANCEL then
            // closes the dialog.
            Command(m, IDCANCEL);
            return IDCANCEL;
        });
    }
}

} // namespace
