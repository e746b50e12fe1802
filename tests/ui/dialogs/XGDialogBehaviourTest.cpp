// Keys, header areas, status timer, help page and the modal and modeless
// runs of the dialog base.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "support/TestSupport.h"
#include "platform/mfc/Controls.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"

using namespace dlgtest;

namespace {

// A dialog with two edit fields, recording how it ended.
class FieldsDlg : public CXGDialog
{
public:
    FieldsDlg() : CXGDialog(200)
    {
        // Counts the middle button's command, so a test can tell a press from a mere change of
        // focus.
        MapCommand(XGDlg::IdMiddle, [this] { ++middle; });
    }
    BOOL OnInitDialog() override
    {
        // Shows whether the window was created again or only shown again.
        ++inits;
        // Both fields exist before the base sets itself up. Their ids, 1001 and 1002, are what the
        // WM_USER messages in the tests name a field by.
        first.Create(this, CRect(10, 30, 150, 50), 1001);
        second.Create(this, CRect(10, 60, 150, 80), 1002);
        first.ShowWindow(SW_SHOW);
        second.ShowWindow(SW_SHOW);
        return CXGDialog::OnInitDialog();
    }
    void OnOK() override
    {
        // Counted first, then passed on, so the real closing still takes place and the tests see
        // both.
        ++oks;
        CXGDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        CXGDialog::OnCancel();
    }
    CEdit first, second;
    int inits = 0, oks = 0, cancels = 0, middle = 0;
};

// Stands for a system that hands out no timer: 0 is the answer SetTimer gives on failure.
class RefusedTimerDlg : public CXGDialog
{
public:
    RefusedTimerDlg() : CXGDialog(201) {}

protected:
    UINT StartTimer(UINT, UINT) override { return 0; }
};

class XGKeys : public DialogTest
{
protected:
    // Shows the dialog and puts the focus in the first field, waiting until it has arrived. The
    // window must be active first, since otherwise the application has no focus widget for Key to
    // send to. A failed ASSERT here leaves only this helper, not the calling test.
    void Open(FieldsDlg& dlg)
    {
        dlg.ShowModeless(1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
        dlg.first.SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.first.GetWidget(); }));
    }
    // Sends the key to whatever has the focus at that moment, so a test follows the focus as a
    // user's typing would. There must be a focus widget.
    static void Key(int qtKey) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(qtKey)); }
};

TEST_F(XGKeys, EnterMovesThroughTheFieldsAndPressesOnlyAFocusedOkOrCancel)
{
    FieldsDlg dlg;
    // Layout 3 has a middle button, which this test needs beside OK and Cancel.
    dlg.SetButtonLayout(3);
    Open(dlg);
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.second.GetWidget());
    EXPECT_EQ(dlg.oks, 0);

    // On the middle button Enter is a Tab too.
    dlg.GetMiddleButton()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.GetMiddleButton()->GetWidget(); }));
    Key(Qt::Key_Return);
    // Gives a delayed press time to show up before the test claims that there was none.
    Pump(20);
    EXPECT_EQ(dlg.middle, 0);
    EXPECT_NE(QApplication::focusWidget(), dlg.GetMiddleButton()->GetWidget());

    // The left button is OK here: Enter presses it at once, where on the middle button it only
    // moved on.
    dlg.GetLeftButton()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.GetLeftButton()->GetWidget(); }));
    Key(Qt::Key_Return);
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_EQ(dlg.cancels, 0);
}

TEST_F(XGKeys, EnterOnAFocusedCancelButtonPressesIt)
{
    FieldsDlg dlg;
    Open(dlg);
    dlg.GetRightButton()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.GetRightButton()->GetWidget(); }));
    Key(Qt::Key_Return);
    EXPECT_EQ(dlg.cancels, 1);
    EXPECT_EQ(dlg.oks, 0);
}

TEST_F(XGKeys, EscapeCancelsOnlyWhereACancelButtonCanBePressed)
{
    // One way of setting up the right button, with the number of cancels that a single Escape must
    // cause.
    struct Case
    {
        const char* name;
        int layout;
        QString right; // empty: the default Cancel
        bool disableRight;
        // True assigns code 27, Escape, to the key map's cancel command; false assigns 'N', which
        // the test does not press.
        bool keyMapped;
        int cancels;
    };
    // Escape works only while an enabled button with the Cancel meaning is there. In the
    // key-mapped case it could cancel in two ways, by itself and through the map, and must still
    // do so once. A right button renamed "No" is an answer and not a cancel, so Escape leaves that
    // dialog open.
    const std::vector<Case> cases = {
        {"ok and cancel", 1, {}, false, false, 1},
        {"cancel alone", 2, {}, false, false, 1},
        {"cancel, escape also the key map's cancel key", 1, {}, false, true, 1},
        {"ok alone", 5, {}, false, false, 0},
        {"yes and no", 1, "No", false, false, 0},
        {"single close button", 6, {}, false, false, 0},
        {"cancel greyed", 1, {}, true, false, 0},
    };
    for (const Case& c : cases) {
        FieldsDlg dlg;
        dlg.SetButtonLayout(c.layout);
        if (!c.right.isEmpty())
            dlg.SetRightButton(c.right, -1, -1);
        App().keyMapPresent = true;
        App().keyMap.SetDisabled(0);
        App().keyMap.SetCommandKey(CKeyMapDlg::CommandNegative, c.keyMapped ? 27 : 'N');
        Open(dlg);
        // The buttons exist only once the dialog has been created, so this has to follow Open.
        if (c.disableRight)
            dlg.GetRightButton()->EnableWindow(FALSE);
        Key(Qt::Key_Escape);
        // Time for a second, delayed cancel to arrive and be counted.
        Pump(30);
        EXPECT_EQ(dlg.cancels, c.cancels) << c.name;
        // The window must be gone exactly where a cancel was counted.
        EXPECT_EQ(bool(dlg.IsWindowVisible()), c.cancels == 0) << c.name;
    }
}

TEST_F(XGKeys, KeyMapOkAndCancelKeysPressTheButtons)
{
    FieldsDlg dlg;
    App().keyMap.SetDisabled(0);
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandPositive, 'K');
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandNegative, 'Q');
    Open(dlg);
    Key(Qt::Key_K);
    // The press may follow the key by way of a later event, so it is waited for.
    ASSERT_TRUE(PumpUntil([&] { return dlg.oks == 1; }));
    EXPECT_EQ(dlg.first.GetWindowText(), ""); // swallowed, not typed
    EXPECT_EQ(dlg.cancels, 0);
    // OK has closed the first dialog, so the cancel key needs another one; the key map keeps its
    // settings.
    FieldsDlg other;
    Open(other);
    Key(Qt::Key_Q);
    ASSERT_TRUE(PumpUntil([&] { return other.cancels == 1; }));
    EXPECT_EQ(other.oks, 0);
}

TEST_F(XGKeys, ADisabledOrMissingKeyMapLeavesTheKeysToTheFields)
{
    FieldsDlg dlg;
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandPositive, 'K'); // map still switched off
    Open(dlg);
    Key(Qt::Key_K);
    App().keyMapPresent = false;
    Key(Qt::Key_K);
    Pump(20);
    EXPECT_EQ(dlg.oks, 0);
    // The first k came while the map was switched off, the second while there was no map at all;
    // both reach the field. They are lower case because the simulated key carries no Shift.
    EXPECT_EQ(dlg.first.GetWindowText(), "kk");
}

TEST_F(XGKeys, InputPanelKeyTogglesThePanelOrOpensTheKeypad)
{
    FieldsDlg dlg;
    App().keyMap.SetDisabled(0);
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandSip, 'S');
    Open(dlg);

    // Type 1 with the panel down: the program's keypad for the focused field.
    Key(Qt::Key_S);
    // The host records each request for the keypad, with the field it is for as the first part of
    // the entry.
    ASSERT_EQ(host.keypad.size(), 1u);
    EXPECT_EQ(host.keypad[0].first, &dlg.first);
    // The field never lost the focus, so it was served as the focused field and not as a
    // remembered one.
    EXPECT_EQ(dlg.GetKeypadTarget(), nullptr);
    EXPECT_EQ(dlg.first.GetWindowText(), "");

    // Types 2 and 3: the system's panel goes up and down.
    App().sipType = 2;
    Key(Qt::Key_S);
    EXPECT_TRUE(CInputPanel::Instance().IsOpen());
    Key(Qt::Key_S);
    EXPECT_FALSE(CInputPanel::Instance().IsOpen());

    // Keyboard area off: the key is swallowed and nothing else happens.
    dlg.m_bKeyboardArea = 0;
    Key(Qt::Key_S);
    EXPECT_FALSE(CInputPanel::Instance().IsOpen());
    EXPECT_EQ(host.keypad.size(), 1u);
    EXPECT_EQ(dlg.first.GetWindowText(), "");
}

TEST_F(XGKeys, TypeZeroWithThePanelDownDoesNothing)
{
    FieldsDlg dlg;
    App().sipType = 0;
    dlg.ShowModeless(1);
    // Names the first field as the keypad target by its id, without a real change of focus.
    dlg.SendMessage(WM_USER, 1001, 0);
    // Makes sure there is a target, so that what follows does nothing because of type 0 and not
    // for want of a field.
    EXPECT_EQ(dlg.GetKeypadTarget(), &dlg.first);
    dlg.ToggleKeyboard();
    EXPECT_TRUE(host.keypad.empty());
    EXPECT_FALSE(CInputPanel::Instance().IsOpen());
}

using XGHeader = DialogTest;

TEST_F(XGHeader, AreasArePackedFromTheRightAndHitTestsIncludeTheEdges)
{
    CXGDialog dlg(300);
    dlg.m_bLeftImageArea = 1;
    dlg.ShowModeless(1);
    // Painting places the header's areas; hit tests need it done first.
    dlg.GetWidget()->grab();
    CXGHeader* h = dlg.GetHeader();
    ASSERT_NE(h, nullptr);
    // No help page: calculator, minimise, keyboard, status from the right; left image at 3.
    EXPECT_EQ(h->GetAreaMask(), 1 | 4 | 8 | 16 | 32);
    struct Hit
    {
        int x, y, bit;
    };
    // The areas are 17 apart from the right: 303..319, 286..302, 269..285 and 252..268, each over
    // rows 2..18. Both edges belong to the area, so x = 302 is already the minimise area, while
    // 320 and 251 lie just outside the packed row.
    const Hit hits[] = {
        {303, 2, 4},  {319, 18, 4}, {310, 10, 4}, {302, 10, 8}, {286, 2, 8}, {285, 10, 16}, {269, 18, 16},
        {268, 10, 32}, {252, 10, 32}, {251, 10, 0}, {320, 10, 0}, {310, 19, 0}, {310, 1, 0},  {3, 2, 1},
        {19, 18, 1},  {20, 10, 0},
    };
    for (const Hit& hit : hits)
        EXPECT_EQ(h->HitTest(hit.x, hit.y), hit.bit) << hit.x << "," << hit.y;
    CRect title;
    // The title gets what the areas leave of a header 320 wide: it starts at 29, clear of the left
    // image that ends at 19, and stops at 249, short of the status area at 252.
    h->PlaceAreas(320, &title);
    EXPECT_EQ(title, CRect(29, 1, 249, 40));
}

TEST_F(XGHeader, AreasScaleWithTheScreen)
{
    App().SetScreen(640, 480, true);
    CXGDialog dlg(300);
    // With this area off, the keyboard area moves up into its place instead of leaving a gap.
    dlg.m_bMinimiseArea = 0;
    dlg.ShowModeless(1);
    dlg.GetWidget()->grab();
    const auto& areas = dlg.GetHeader()->GetHitAreas();
    // Calculator, keyboard and status, listed from the right.
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].bit, 4);
    // Twice the small screen's figures: 606..638 across and 4..36 down, where the small header has
    // 303..319 and 2..18. The next area lies 34 further left, twice 17.
    EXPECT_EQ(areas[0].rect, CRect(640 - 34, 4, 640 - 2, 36));
    EXPECT_EQ(areas[1].bit, 16);
    EXPECT_EQ(areas[1].rect, CRect(640 - 68, 4, 640 - 36, 36));
    EXPECT_EQ(areas[2].bit, 32);
}

// The bold title fits its header whatever the screen: it was cut off at
// the foot on screens larger than twice the small one.
TEST_F(XGHeader, TheTitleFitsItsHeaderOnEveryScreen)
{
    for (const QSize screen : {QSize(320, 240), QSize(640, 480), QSize(800, 600), QSize(1024, 768), QSize(1280, 1024)}) {
        App().SetScreen(screen.width(), screen.height(), true);
        CXGDialog dlg(300);
        dlg.ShowModeless(1);
        dlg.GetWidget()->grab();
        CXGHeader* h = dlg.GetHeader();
        ASSERT_NE(h, nullptr);
        CRect title;
        // Uses the header's real width, so the title rectangle is the one that applies on this
        // screen.
        h->PlaceAreas(h->GetClientRect().right, &title);
        const int text = QFontMetrics(h->GetTitleFont()).height();
        EXPECT_GE(title.Height(), text) << screen.width() << " x " << screen.height();
        // The title may go down to row 40 or to the foot of the header, whichever is lower on the
        // screen; beyond that it would be cut off.
        EXPECT_LE(title.bottom, std::max(40, h->GetClientRect().bottom)) << screen.width() << " x " << screen.height();
    }
}

TEST_F(XGHeader, BatteryCodesChooseTheStatusImage)
{
    CXGHeader h;
    // Codes 1, 2 and 8 have images of their own. The others in the table, 0 and 255 among them,
    // get the same image as 4, so an unusual code still leaves the header with a picture.
    const int table[][2] = {{1, 2796}, {2, 3214}, {4, 3215}, {8, 3216}, {128, 3215}, {255, 3215}, {0, 3215}};
    for (const auto& row : table) {
        h.SetStatusImage(row[0]);
        EXPECT_EQ(h.GetStatusImage(), row[1]) << "code " << row[0];
    }
}

TEST_F(XGHeader, TapsReachTheirToolsThroughTheDialog)
{
    CXGDialog dlg(300);
    dlg.ShowModeless(1);
    // The areas get their places in the paint; the taps below aim at those places.
    dlg.GetWidget()->grab();
    QWidget* w = dlg.GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(310, 10)); // calculator
    EXPECT_EQ(App().calculatorRuns, 1);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(293, 10)); // minimise
    EXPECT_EQ(host.minimised, 1);

    QString shown;
    // Queued before the tap, because the prompt opens and is answered within the click on the
    // status area.
    ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
        shown = text;
        EXPECT_EQ(static_cast<CXGDialog*>(d)->GetTitle(), "Battery Status");
        return 2;
    });
    host.batteryText = "Charging, 55%";
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(260, 10)); // status
    EXPECT_EQ(shown, "Charging, 55%");
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(100, 10)); // title: nothing
    EXPECT_EQ(App().calculatorRuns, 1);
}

TEST_F(XGHeader, TheStatusTimerKeepsTheBatteryImageCurrent)
{
    FieldsDlg dlg;
    host.batteryCode = 2;
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.GetStatusTimerId(), XGDlg::StatusTimerId);
    EXPECT_EQ(dlg.GetHeader()->GetStatusImage(), 3214);
    // A change at the host does not show by itself; the image follows with the next timer message,
    // which is sent by hand here to save the wait.
    host.batteryCode = 8;
    dlg.SendMessage(WM_TIMER, XGDlg::StatusTimerId, 0);
    EXPECT_EQ(dlg.GetHeader()->GetStatusImage(), 3216);
    dlg.OnOK();
    // Closing stops the timer, and 0 stands for no timer.
    EXPECT_EQ(dlg.GetStatusTimerId(), 0u);
}

TEST_F(XGHeader, ARefusedTimerSwitchesTheStatusAreaOffForLaterHeaders)
{
    RefusedTimerDlg dlg;
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.GetStatusTimerId(), 0u);
    // The refusal is kept in the dialog's own flag, so it outlasts this window.
    EXPECT_EQ(dlg.m_bStatusArea, 0);
    EXPECT_NE(dlg.GetHeader()->GetAreaMask() & 32, 0); // this header was made before
    // Only a newly made header reads the flag, so the window is destroyed and created again.
    dlg.DestroyModeless();
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.GetHeader()->GetAreaMask() & 32, 0);
}

class XGHelp : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The closing slash matters: a page name is put directly behind the folder.
        host.helpFolder = folder.path() + "/Help/";
        QDir().mkpath(host.helpFolder);
        folder.write("Help/points.htm", "<html/>");
        // A page that exists but lies outside the help folder, so turning it down cannot be put
        // down to a missing file.
        folder.write("elsewhere.htm", "<html/>");
    }
    qvtest::TempFolder folder;
};

TEST_F(XGHelp, PagesAreLookedForInTheHelpFolderOnly)
{
    CXGDialog dlg(300);
    dlg.SetHelpPage("points.htm");
    EXPECT_EQ(dlg.GetHelpPage(), host.helpFolder + "points.htm");
    dlg.SetHelpPage(host.helpFolder + "points.htm"); // already holds the folder
    EXPECT_EQ(dlg.GetHelpPage(), host.helpFolder + "points.htm");
    dlg.SetHelpPage(folder.file("elsewhere.htm")); // a full path elsewhere gets the folder in front
    // The folder in front of a full path names no existing file, so no page is set.
    EXPECT_EQ(dlg.GetHelpPage(), "");
    dlg.SetHelpPage("missing.htm");
    EXPECT_EQ(dlg.GetHelpPage(), "");
    dlg.ShowModeless(1);
    // Without a page the header leaves out the help area, bit 2.
    EXPECT_EQ(dlg.GetHeader()->GetAreaMask() & 2, 0);
}

TEST_F(XGHelp, TheHelpAreaOpensThePageOrSaysThereIsNone)
{
    CXGDialog dlg(300);
    dlg.SetHelpPage("points.htm");
    dlg.ShowModeless(1);
    dlg.GetWidget()->grab();
    // With a page set, the help area takes the rightmost place, where the calculator is otherwise.
    EXPECT_EQ(dlg.GetHeader()->HitTest(310, 10), 2);
    QTest::mouseClick(dlg.GetWidget(), Qt::LeftButton, {}, QPoint(310, 10));
    ASSERT_EQ(host.helpOpened.size(), 1u);
    EXPECT_EQ(host.helpOpened[0], host.helpFolder + "points.htm");
    EXPECT_EQ(host.frameFullScreen, std::vector<int>{0});

    // The page was there when it was set and is removed afterwards: the tap has to look for the
    // file again and say that there is none, not open a path that has gone stale.
    QFile::remove(host.helpFolder + "points.htm");
    QString said;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        said = text;
        return 2;
    });
    QTest::mouseClick(dlg.GetWidget(), Qt::LeftButton, {}, QPoint(310, 10));
    EXPECT_EQ(said, CLoadStr(XGDlg::TextNoHelp));
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(host.helpOpened.size(), 1u);
}

using XGRuns = DialogTest;

TEST_F(XGRuns, AModelessDialogIsCreatedOnceAndMovesTheHotKeys)
{
    FieldsDlg dlg;
    dlg.ShowModeless(1);
    // The second call must not create the window again, but it does go through the hot keys once
    // more.
    dlg.ShowModeless(1);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_TRUE(dlg.IsCreatedModeless());
    EXPECT_TRUE(dlg.IsWindowVisible());
    using HK = std::pair<int, CWnd*>;
    // Each showing makes two calls: off for no window in particular, then on for this dialog. Two
    // showings give four entries.
    EXPECT_EQ(host.hotKeys, (std::vector<HK>{{0, nullptr}, {1, &dlg}, {0, nullptr}, {1, &dlg}}));

    host.hotKeys.clear();
    dlg.HideModeless();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetStatusTimerId(), 0u);
    EXPECT_EQ(host.restores, 1);
    // Hiding does the reverse: off for this dialog, then on with no window named.
    EXPECT_EQ(host.hotKeys, (std::vector<HK>{{0, &dlg}, {1, nullptr}}));

    dlg.ShowModeless(1);
    // Showing a hidden dialog asks for a new layout, although the window and its fields are kept.
    EXPECT_TRUE(dlg.IsLayoutNeeded());
    EXPECT_EQ(dlg.inits, 1);
    dlg.DestroyModeless();
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_FALSE(dlg.IsCreatedModeless());
    // The buttons go with the window, so a pointer fetched earlier must not be used after this.
    EXPECT_EQ(dlg.GetLeftButton(), nullptr);
}

TEST_F(XGRuns, ScriptedAnswersPressTheButtonsAndRedrawsWaitForTheEnd)
{
    FieldsDlg dlg;
    dlg.SetButtonLayout(3);
    // Runs inside DoModal, the one place where the state between start and end can be seen:
    // redraws suspended once and not yet resumed, and the status timer running.
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        EXPECT_TRUE(dlg.IsModal());
        EXPECT_EQ(dlg.GetStatusTimerId(), XGDlg::StatusTimerId);
        EXPECT_EQ(host.suspended, 1);
        EXPECT_EQ(host.resumed, 0);
        // An answer of 1 presses OK, so OnOK runs and DoModal returns 1.
        return 1;
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_EQ(host.resumed, 1);
    EXPECT_FALSE(dlg.IsModal());

    // The same object runs modally a second time, so the first run must have left it fit for use.
    ModalScript::QueueAnswer(2);
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(dlg.cancels, 1);

    // The middle button's command is mapped by FieldsDlg; the counter shows that the answer
    // reached it.
    ModalScript::QueueAnswer(int(XGDlg::IdMiddle));
    dlg.DoModal();
    EXPECT_EQ(dlg.middle, 1);
}

TEST_F(XGRuns, ARealModalRunEndsThroughTheOkKeyOfTheKeyMap)
{
    RealModalRuns real;
    FieldsDlg dlg;
    App().keyMap.SetDisabled(0);
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandPositive, 'K');
    // Arranged before DoModal, which blocks until the key pressed in here ends the run.
    WhenModalUp([&] {
        dlg.first.SetFocus();
        PumpUntil([&] { return QApplication::focusWidget() == dlg.first.GetWidget(); });
        QTest::keyClick(dlg.first.GetWidget(), Qt::Key_K);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.cancels, 0);
    EXPECT_EQ(CInputPanel::Instance().IsOpen(), false);
}

TEST_F(XGRuns, OkAndCancelCloseTheInputPanel)
{
    FieldsDlg dlg;
    dlg.ShowModeless(1);
    // Opened by hand, so that the closed panel afterwards can only be the work of OnOK.
    CInputPanel::Instance().Open();
    dlg.OnOK();
    EXPECT_FALSE(CInputPanel::Instance().IsOpen());
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(XGRuns, ButtonsCarryTheirTextsImagesAndAlignment)
{
    CXGDialog dlg(300);
    dlg.SetLeftButton("", -1, -1); // image only
    dlg.SetRightButton("Stop", 2744, -1);
    dlg.ShowModeless(1);
    // Without a caption the image is aligned as 1, and image id -1 gives way to the default, 594.
    EXPECT_EQ(dlg.GetLeftButton()->GetAlign(), 1);
    EXPECT_EQ(dlg.GetLeftButton()->GetImageId(), 594);
    EXPECT_EQ(dlg.GetRightButton()->GetWindowText(), "Stop");
    EXPECT_EQ(dlg.GetRightButton()->GetImageId(), 2744);
    // Only the disabled image was left at -1, so only that one falls back to a default.
    EXPECT_EQ(dlg.GetRightButton()->GetDisabledImageId(), 3153);
    dlg.SetLeftButton("Store", 3216, 3215);
    // The window is already up: the new text and images are carried over to the existing button by
    // this call.
    dlg.RefreshButtons();
    EXPECT_EQ(dlg.GetLeftButton()->GetAlign(), 0);
    EXPECT_EQ(dlg.GetLeftButton()->GetWindowText(), "Store");
    EXPECT_EQ(dlg.GetLeftButton()->GetDisabledImageId(), 3215);
    // The default captions do not change when a button is given a text of its own.
    EXPECT_EQ(dlg.GetDefaultLeftButtonText(), CLoadStr(2629));
    EXPECT_EQ(dlg.GetAltRightButtonText(), CLoadStr(26296));
    // No title was set, so this is the default one.
    EXPECT_EQ(dlg.GetTitle(), "Quorvex Test");
}

} // namespace

namespace {

TEST_F(XGKeys, AFieldThatLosesTheFocusBecomesTheKeypadTarget)
{
    FieldsDlg dlg;
    Open(dlg);
    // The first field loses the focus to a button, which takes no text, so the dialog remembers
    // the field for the keypad.
    dlg.GetLeftButton()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.GetLeftButton()->GetWidget(); }));
    EXPECT_EQ(dlg.GetKeypadTarget(), &dlg.first);
    dlg.ToggleKeyboard();
    ASSERT_EQ(host.keypad.size(), 1u);
    EXPECT_EQ(host.keypad[0].first, &dlg.first);
    // With the keyboard area off nothing is remembered.
    dlg.m_bKeyboardArea = 0;
    // The second field takes the focus and gives it up again, which would normally make it the
    // target. The null below also shows that the first field, remembered earlier, is no longer
    // held.
    dlg.second.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.second.GetWidget(); }));
    dlg.first.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dlg.first.GetWidget(); }));
    EXPECT_EQ(dlg.GetKeypadTarget(), nullptr);
}

TEST_F(XGKeys, AKeypadTargetThatIsGoneIsForgotten)
{
    FieldsDlg dlg;
    dlg.ShowModeless(1);
    // Owned separately from the dialog, so it can be destroyed while the dialog lives on.
    auto extra = std::make_unique<CEdit>();
    extra->Create(&dlg, CRect(0, 90, 100, 110), 1003);
    dlg.SendMessage(WM_USER, 1003, 0);
    EXPECT_EQ(dlg.GetKeypadTarget(), extra.get());
    extra.reset();
    // The dialog must notice that the control is gone; handing out the old pointer would lead to a
    // destroyed object.
    EXPECT_EQ(dlg.GetKeypadTarget(), nullptr);
    // With no target left, nothing may be sent to the keypad.
    dlg.ToggleKeyboard();
    EXPECT_TRUE(host.keypad.empty());
}

} // namespace
