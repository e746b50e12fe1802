/*
 * Drives the main frame through its public calls, hand-made window messages and Qt events, and
 * checks what arrives at the test bars, the recorded map calls and the scripted message boxes. The
 * tests range from docking, full screen and hot keys to picks that return into edit fields and the
 * scaling of sizes and fonts. In the chooser tests the order matters: the bar's answers are set
 * first, the mode is entered with a field, and leaving the mode hands the value over. The last two
 * tests call the scaling functions without a frame.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWheelEvent>

#include "FrameFixture.h"
#include "app/QuorvexView.h"
#include "frame/EditPickTarget.h"
#include "frame/ScreenScale.h"
#include "job/rawedit/RawToolbar.h"
#include "menus/MenuApp.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "platform/shell/Shell.h"
#include "tools/controls/EditEx.h"
#include "tools/HiDpi.h"
#include "ui/KeyMapDlg.h"

namespace {

using namespace frametest;
using B = FrameBar;

using Frame = FrameFixture;

TEST_F(Frame, CreationSizesTheScreenAndMakesTheBars)
{
    EXPECT_EQ(app->ScreenWidth, 640);
    EXPECT_EQ(app->ScreenHeight, 480);
    EXPECT_EQ(app->Landscape, 1);
    // Landscape: the instrument, staking and view-control bars come first.
    ASSERT_EQ(int(frame->BarCreationOrder().size()), kFrameBarCount);
    EXPECT_EQ(frame->BarCreationOrder()[0], B::Instrument);
    for (int i = 0; i < kFrameBarCount; ++i) {
        ASSERT_NE(frame->GetBar(FrameBar(i)), nullptr);
        EXPECT_EQ(frame->GetBar(FrameBar(i))->GetParent(), frame);
    }
    EXPECT_EQ(frame->GetBar(B::Instrument)->Edge(), DockEdge::Right);
    EXPECT_EQ(frame->GetBar(B::Baseline)->BarId(), 2696u);
    // Start-up showed the frame and its hot keys belong to it.
    EXPECT_TRUE(frame->IsWindowVisible());
    // Both ends of the key range are included, and the failing key's number is printed.
    for (UINT vk = kFirstAppKey; vk <= kLastAppKey; ++vk)
        EXPECT_EQ(AppHotKeyTarget(vk), frame->GetSafeHwnd()) << vk;
    EXPECT_FALSE(frame->IsCommandBarShown()); // full screen hides it
}

class PortraitFrame : public FrameFixture
{
protected:
    void Prepare(CQuorvexApp& a) override
    {
        FrameFixture::Prepare(a);
        a.ResolutionTestH = 480;
        a.ResolutionTestV = 480; // a square screen counts as portrait
        // With this setting at 0 the portrait frame is expected to dock the instrument bar on the
        // left, where the landscape test finds it on the right.
        a.InstControls = 0;
    }
};

TEST_F(PortraitFrame, SquareScreenIsPortraitAndChangesTheBarOrder)
{
    EXPECT_EQ(app->Landscape, 0);
    const auto& order = frame->BarCreationOrder();
    EXPECT_EQ(order[0], B::Traverse);
    // The third place from the end; in landscape the same bar is created first.
    EXPECT_EQ(order[kFrameBarCount - 3], B::Instrument);
    EXPECT_EQ(frame->GetBar(B::Instrument)->Edge(), DockEdge::Left);
}

TEST_F(Frame, BarsDockAtTheirEdgesAndTheViewTakesTheRest)
{
    // The type is only a field, so the bars have to be updated afterwards before the instrument
    // bar is checked.
    app->InstrumentType = 2;
    frame->UpdateToolbars(1);
    ASSERT_TRUE(Shown(B::ViewControl));
    ASSERT_TRUE(Shown(B::Instrument));
    ASSERT_TRUE(Shown(B::Topo3));
    const CRect client = frame->GetClientRect();
    const CRect top = Bar(B::ViewControl)->GetWindowRect();
    const CRect right = Bar(B::Instrument)->GetWindowRect();
    const CRect bottom = Bar(B::Topo3)->GetWindowRect();
    const CRect view = frame->GetView()->GetWindowRect();
    // Window rectangles are in screen coordinates. Taking the frame's own corner off makes them
    // comparable with the client size, wherever the frame lies on the screen.
    const CRect origin = frame->GetWindowRect();
    EXPECT_EQ(top.top - origin.top, 0);
    EXPECT_EQ(bottom.bottom - origin.top, client.Height());
    EXPECT_EQ(right.right - origin.left, client.Width());
    EXPECT_EQ(view.top, top.bottom);
    EXPECT_EQ(view.right, right.left);
    // Only a limit, not equality as at the other two edges: the view may end above this bar but
    // must not run under it.
    EXPECT_LE(view.bottom, bottom.top);
}

// With KeepAboveInputPanel at 0 the command bar keeps its state whichever way the call goes: it
// stays shown when full screen is entered in the middle of the test and stays hidden when full
// screen is left at the end. Only with the setting on does entering hide the bar.
TEST_F(Frame, FullScreenFollowsKeepAboveInputPanel)
{
    const CRect before = frame->GetWindowRect();
    frame->SetFullScreen(0);
    EXPECT_TRUE(frame->IsCommandBarShown());
    // Leaving never resizes the frame, nor gives the shell's state back.
    EXPECT_EQ(frame->GetWindowRect().Width(), before.Width());
    EXPECT_EQ(frame->GetWindowRect().Height(), before.Height());
    EXPECT_TRUE(IsTaskBarHidden(frame->GetWidget()));

    app->KeepAboveInputPanel = 0;
    frame->SetFullScreen(1);
    EXPECT_TRUE(frame->IsCommandBarShown());
    app->KeepAboveInputPanel = 1;
    frame->SetFullScreen(1);
    EXPECT_FALSE(frame->IsCommandBarShown());
    EXPECT_TRUE(IsTaskBarHidden(frame->GetWidget()));
    EXPECT_TRUE(IsSipButtonHidden(frame->GetWidget()));
    EXPECT_EQ(frame->GetClientRect().Width(), app->ScreenWidth);
    EXPECT_EQ(frame->GetClientRect().Height(), app->ScreenHeight);
    app->KeepAboveInputPanel = 0;
    frame->SetFullScreen(0);
    EXPECT_FALSE(frame->IsCommandBarShown());
}

// A handover takes two calls, 0 to release the present owner and then 1 to register the next, and
// a null handle stands for the frame itself. The keys 0xC1 to 0xCF move as a block, so one key at
// each end and one in the middle are enough to check.
TEST_F(Frame, DialogsMoveTheHotKeysToThemselvesAndBack)
{
    CWnd dialog;
    frame->RegisterHotKeys(0, HWND_NULL);
    frame->RegisterHotKeys(1, dialog.GetSafeHwnd());
    EXPECT_EQ(AppHotKeyTarget(0xC1), dialog.GetSafeHwnd());
    EXPECT_EQ(AppHotKeyTarget(0xCF), dialog.GetSafeHwnd());
    // One past the last key of the block, so no window is registered for it.
    EXPECT_EQ(AppHotKeyTarget(0xD0), HWND_NULL);
    frame->RegisterHotKeys(0, dialog.GetSafeHwnd());
    frame->RegisterHotKeys(1, HWND_NULL);
    EXPECT_EQ(AppHotKeyTarget(0xC7), frame->GetSafeHwnd());
}

// The key can arrive as a hot key message or as an ordinary key press, and both lead to the same
// toggle: the first message opens the panel and the second closes it. TRUE from the
// pre-translation means the message was used up.
TEST_F(Frame, TheInputPanelKeyTogglesThePanel)
{
    CKeyMapDlg* keys = app->GetKeyMapDlg();
    keys->SetDisabled(0);
    keys->SetCommandKey(CKeyMapDlg::CommandSip, 0xC5);
    app->SIPType = 2;
    CInputPanel& panel = CInputPanel::Instance();
    // The panel is one object for the whole process, so its state is set here instead of being
    // taken over from an earlier test.
    panel.SetOpen(false);
    MSG hot{frame->GetSafeHwnd(), WM_HOTKEY, 0xC5, 0};
    EXPECT_TRUE(frame->PreTranslateMessage(&hot));
    EXPECT_TRUE(panel.IsOpen());
    MSG down{frame->GetSafeHwnd(), WM_KEYDOWN, 0xC5, 0};
    EXPECT_TRUE(frame->PreTranslateMessage(&down));
    EXPECT_FALSE(panel.IsOpen());
    // A disabled frame takes no hot keys.
    frame->EnableWindow(FALSE);
    EXPECT_FALSE(frame->PreTranslateMessage(&hot));
    frame->EnableWindow(TRUE);
    // Another input-panel type does nothing more, but the key is still used up.
    app->SIPType = 4;
    EXPECT_TRUE(frame->PreTranslateMessage(&down));
    EXPECT_FALSE(panel.IsOpen());
}

// The view-control bar's state picks what the arrows do: 6 pans both ways, 1 pans sideways and
// zooms up and down, 12 orbits, and the other two states tried do nothing. Left gives a step of +1
// and Right one of -1, while Up is -1 for a pan or an orbit but +1 for a zoom.
TEST_F(Frame, ArrowKeysMoveTheMapByTheNavigationState)
{
    struct Case
    {
        int state;
        UINT key;
        const char* expected; // empty: nothing happens
    };
    const Case cases[] = {
        {6, VK_LEFT_KEY, "pan 1 0"},   {6, VK_RIGHT_KEY, "pan -1 0"}, {6, VK_UP_KEY, "pan 0 -1"},
        {6, VK_DOWN_KEY, "pan 0 1"},   {1, VK_LEFT_KEY, "pan 1 0"},   {1, VK_RIGHT_KEY, "pan -1 0"},
        {1, VK_UP_KEY, "zoom 1"},      {1, VK_DOWN_KEY, "zoom -1"},   {12, VK_LEFT_KEY, "orbit 1 0"},
        {12, VK_RIGHT_KEY, "orbit -1 0"}, {12, VK_UP_KEY, "orbit 0 -1"}, {12, VK_DOWN_KEY, "orbit 0 1"},
        {0, VK_LEFT_KEY, ""},          {3, VK_UP_KEY, ""},
    };
    for (const Case& c : cases) {
        map.log.clear();
        Bar(B::ViewControl)->navState = c.state;
        MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, c.key, 0};
        // The key goes on to the focus window after moving the map.
        EXPECT_FALSE(frame->PreTranslateMessage(&msg));
        // The empty text has to become an empty list. A list holding one empty string would not
        // equal the empty log.
        const QStringList expected = QString(c.expected).isEmpty() ? QStringList() : QStringList{c.expected};
        EXPECT_EQ(map.log, expected) << c.state << " " << c.key;
    }
}

TEST_F(Frame, WheelAndMiddleButtonMoveTheMapOnceAProjectIsShown)
{
    // The whole WPARAM carries the signed wheel distance here, 120 for one notch. The cast through
    // a signed type of pointer size keeps the minus sign, so -120 arrives as one step out, "zoom
    // -1".
    frame->WindowProc(WM_MOUSEWHEEL, WPARAM(std::intptr_t(-120)), 0);
    frame->WindowProc(WM_MOUSEWHEEL, WPARAM(120), 0);
    frame->WindowProc(WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(map.log, QStringList({"zoom -1", "zoom 1", "pan 0 1"}));
    map.log.clear();
    app->ProjectShown = 0;
    frame->WindowProc(WM_MOUSEWHEEL, WPARAM(120), 0);
    EXPECT_TRUE(map.log.isEmpty());
}

// The frame answers 1 for the echo code after passing both parameters on to the window named in
// the header. With another code it answers 0 and the sender hears nothing, which is why gotW is
// set back to 0 before the second message.
TEST_F(Frame, NotifyCode2341IsSentBackToItsSender)
{
    CWnd sender;
    WPARAM gotW = 0;
    LPARAM gotL = 0;
    sender.MapMessage(WM_NOTIFY, [&](WPARAM w, LPARAM l) {
        gotW = w;
        gotL = l;
        return LRESULT(0);
    });
    FrameNotifyHeader header;
    header.hwndFrom = sender.GetSafeHwnd();
    header.code = kNotifyEchoCode;
    // SendMessage returns only when the message has been handled, so a header on the stack is
    // still there when the sender gets its address.
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, 77, LPARAM(&header)), 1);
    EXPECT_EQ(gotW, 77u);
    EXPECT_EQ(gotL, LPARAM(&header));
    header.code = 1;
    gotW = 0;
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, 78, LPARAM(&header)), 0);
    EXPECT_EQ(gotW, 0u);
}

// While a popup is set, the frame's pre-translation swallows mouse messages, shown by TRUE. What
// has the focus decides the exceptions, so the test moves the focus from the combo box to the
// progress window and tries the same click again.
TEST_F(Frame, AModalPopupKeepsTheMouseExceptForDropDownsAndProgress)
{
    CWnd popup, other;
    ASSERT_TRUE(popup.Create(nullptr, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(other.Create(nullptr, CRect(0, 0, 50, 50)));
    MSG click{frame->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0};
    EXPECT_FALSE(frame->PreTranslateMessage(&click));
    frame->SetModalPopup(&popup);
    frame->SetModalPopup(&other); // the first stays
    EXPECT_TRUE(frame->PreTranslateMessage(&click));
    // This window was not taken as the popup, so clearing it changes nothing. Only the window that
    // holds the mouse can let it go, as the last lines of the test show.
    frame->ClearModalPopup(&other);
    EXPECT_TRUE(frame->PreTranslateMessage(&click));

    // A drop-down list with the focus keeps its clicks.
    CComboBox combo;
    ASSERT_TRUE(combo.Create(frame, CRect(0, 0, 80, 20)));
    combo.ShowWindow(SW_SHOW);
    combo.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &combo);
    EXPECT_FALSE(frame->PreTranslateMessage(&click));

    // A progress window passes clicks inside it, never the wheel.
    CWnd progress;
    ASSERT_TRUE(progress.Create(frame, CRect(0, 0, 100, 40)));
    // The property carries the class name, which lets a plain window pass for a progress window.
    // The focus policy is needed as well, because a bare widget takes no focus by default.
    progress.GetWidget()->setProperty("qvWindowClass", "CProgressWnd");
    progress.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    progress.ShowWindow(SW_SHOW);
    progress.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &progress);
    {
        const CRect r = progress.GetWindowRect();
        // The click message built above holds no position, so a real press 5 pixels inside the
        // window is delivered before the click is tried.
        QMouseEvent inside(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(r.left + 5, r.top + 5), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(progress.GetWidget(), &inside);
        MSG wheel{frame->GetSafeHwnd(), WM_MOUSEWHEEL, 0, 0};
        EXPECT_TRUE(frame->PreTranslateMessage(&wheel));
        EXPECT_FALSE(frame->PreTranslateMessage(&click));
    }
    frame->ClearModalPopup(&popup);
    EXPECT_FALSE(frame->PreTranslateMessage(&click));
}

// The file is deleted between the two calls, so its return would betray a second write. With
// TrayIconWnd at 0 the first call has something to store; the second finds the same window already
// entered and leaves the settings alone.
TEST_F(Frame, AddingTheTrayEntryTwiceWritesTheSettingsOnce)
{
    const QString ini = app->KorvathIniPath();
    QFile::remove(ini);
    app->TrayIconWnd = 0;
    frame->UpdateTrayEntry(frame->GetSafeHwnd(), 0);
    EXPECT_EQ(app->TrayIconWnd, static_cast<long long>(frame->GetSafeHwnd()));
    ASSERT_TRUE(QFileInfo::exists(ini));
    QFile::remove(ini);
    frame->UpdateTrayEntry(frame->GetSafeHwnd(), 0);
    EXPECT_FALSE(QFileInfo::exists(ini));
    // A click on the icon restores the frame and removes the icon.
    frame->SetFullScreen(0);
    // As with a shell icon, the first parameter names the icon and the second holds the mouse
    // message. The command bar, shown by the line before, is hidden again when the frame goes back
    // to full screen.
    frame->SendMessage(WM_QV_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_FALSE(frame->IsCommandBarShown());
}

// The outcome of the first search is kept for each page kind, whether found or not. Kind 6 is
// asked for before its page exists, so it stays at 0 even after Line_Toolbar.htm has been written.
TEST_F(Frame, HelpPagesAreFoundOnceAndMissingOnesReported)
{
    const QString help = app->ProgramFolder + "/Help";
    QDir().mkpath(help);
    QFile page(help + "/Point_Toolbar.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QString path;
    // Kind 5 stands for the point toolbar's page. The path is a second result, and callers that
    // only want to know whether the page exists pass null.
    EXPECT_EQ(frame->GetModeHelpPage(5, &path), 1);
    EXPECT_EQ(QFileInfo(path), QFileInfo(help + "/Point_Toolbar.htm"));
    EXPECT_EQ(frame->HelpCacheEntry(5), 1);

    EXPECT_EQ(frame->GetModeHelpPage(6, nullptr), 0);
    EXPECT_EQ(frame->HelpCacheEntry(6), 0);
    QFile later(help + "/Line_Toolbar.htm");
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    EXPECT_EQ(frame->GetModeHelpPage(6, nullptr), 0); // not looked for again

    for (int kind : {15, 20, 21})
        EXPECT_EQ(frame->GetModeHelpPage(kind, nullptr), 0) << kind;
    for (int kind : {30, 31, 33, -1})
        EXPECT_EQ(frame->GetModeHelpPage(kind, nullptr), 0) << kind;

    QString opened;
    // Replaces the viewer, so the test sees the path that would be opened and nothing is started.
    frame->SetHelpOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    frame->ShowModeHelp(5);
    EXPECT_EQ(opened, path);
    EXPECT_TRUE(frame->IsCommandBarShown()); // full screen is left for the viewer

    QString said;
    // Queued before the call, because the message box is modal and has to be answered while
    // ShowModeHelp is still running.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        said = text;
        return 0;
    });
    frame->ShowModeHelp(6);
    EXPECT_EQ(said, CLoadStr(26298));
}

// A callback comes before the listener, and its return value decides whether it stays: 1 keeps it
// for the next pick and 0 removes it. Here "17" is answered with 1 and "Road A" with 0, so the
// picks after that reach the listener.
TEST_F(Frame, MapPicksGoToTheCallbackOrTheListener)
{
    TestBar* listener = Bar(B::MapTool);
    frame->SetMapOperator(2, listener);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_TRUE(map.log.contains("operator 2"));

    std::vector<QString> texts;
    int answer = 1;
    frame->SetPickCallback([&](int code, const QString& text, int flags) {
        EXPECT_EQ(code, kPickConfirmed);
        EXPECT_EQ(flags, kPickTextFlags);
        texts.push_back(text);
        return answer;
    });
    const Pnt p("17", 1, 2, 3);
    frame->OnMapPointPicked(p, 5);
    EXPECT_TRUE(frame->HasPickCallback());
    answer = 0;
    // The name alone is enough for the callback; it is told of the pick even though the object is
    // null.
    frame->OnMapObjectPicked(nullptr, "Road A");
    EXPECT_FALSE(frame->HasPickCallback());
    EXPECT_EQ(texts, std::vector<QString>({"17", "Road A"}));

    // Without a callback the listener hears of it, with the kind of pick.
    int figure = 0;
    frame->OnMapPointPicked(p, 5);
    frame->OnMapObjectPicked(&figure, "x");
    frame->OnMapAreaPicked();
    frame->OnMapFigurePicked(&figure, 12);
    frame->OnMapFigurePicked(nullptr, 13); // no figure: nothing
    // Five calls give four entries, because the figure pick without a figure is dropped. The kinds
    // checked below are 2 for a point, 10 for an object, 9 for an area and 3 for a figure.
    ASSERT_EQ(listener->picks.size(), 4u);
    EXPECT_EQ(listener->picks[0].kind, 2);
    EXPECT_EQ(listener->picks[0].extra, 5);
    EXPECT_EQ(listener->picks[1].kind, 10);
    EXPECT_EQ(listener->picks[2].kind, 9);
    EXPECT_EQ(listener->picks[3].kind, 3);

    // A figure callback that answers 0 resets the map operator.
    frame->SetPickCallback([&](int, const QString& text, int) {
        texts.push_back(text);
        return 0;
    });
    // The callback gets the figure's number as text, here "12".
    frame->OnMapFigurePicked(&figure, 12);
    EXPECT_EQ(texts.back(), "12");
    EXPECT_FALSE(frame->HasPickCallback());
    EXPECT_EQ(frame->GetMapOperator(), 1);
}

// An edit field that only writes down what it is given. A null point is noted as "none", so that
// being told of no point differs from never being told, which leaves linked empty.
class EditField : public IPickTarget
{
public:
    int IsNumeric() const override { return numeric; }
    void SetLinkedPoint(const Pnt* p) override { linked = p ? p->GetIdTxt() : QString("none"); }
    void ModeReturn(const QString& text, double value) override
    {
        returned.push_back(text);
        values.push_back(value);
    }
    int numeric = 0;
    QString linked;
    std::vector<QString> returned;
    std::vector<double> values;
};

// Entering with 1 remembers the field and switches to mode 9; entering with 0 fetches the answer
// from the bar, hands it to the field and goes back to mode 3. A chosen point wins over typed
// text: a numeric field gets its elevation, 3 written as "3.000000", and another field its name.
// Typed text is passed on unchanged in both kinds of field.
TEST_F(Frame, PointChooserReturnsIntoTheEditField)
{
    struct Case
    {
        const char* name;
        int numeric;
        bool chosen;
        const char* expected;
    };
    const Case cases[] = {
        {"name of the chosen point", 0, true, "1005"},
        {"elevation field gets the elevation", 1, true, "3.000000"},
        {"typed text without a choice", 0, false, "typed"},
        {"numeric field, typed text", 1, false, "typed"},
    };
    for (const Case& c : cases) {
        EditField edit;
        edit.numeric = c.numeric;
        TestBar* bar = Bar(B::SelectPoint);
        bar->hasChosen = c.chosen;
        bar->chosen = Pnt("1005", 1, 2, 3);
        bar->typed = "typed";
        frame->SetMode(FrameModes::Normal);
        frame->EnterSelectPoint(1, "a", "b", nullptr, 0, &edit, 0);
        EXPECT_EQ(frame->GetMode(), 9) << c.name;
        EXPECT_EQ(frame->GetPickMarker(), 9) << c.name;
        EXPECT_EQ(frame->GetMapOperator(), 2) << c.name;
        frame->EnterSelectPoint(0);
        EXPECT_EQ(frame->GetMode(), 3) << c.name;
        EXPECT_EQ(edit.returned, std::vector<QString>({c.expected})) << c.name;
        EXPECT_EQ(edit.linked, c.chosen ? "1005" : "none") << c.name;
        // The field lives in this loop's body, so the frame must have let go of it before the next
        // round.
        EXPECT_EQ(frame->GetPickTarget(), nullptr) << c.name;
        EXPECT_EQ(frame->GetPickMarker(), 3) << c.name;
    }
}

TEST_F(Frame, PointChooserFillsAProgramEditField)
{
    // The program's own field: an elevation field takes the chosen point's
    // elevation, a point field its name; both keep the point linked.
    for (const bool elevation : {false, true}) {
        CWnd page;
        page.Create(nullptr, CRect(0, 0, 200, 40));
        CEditEx field;
        field.Create(&page, CRect(2, 2, 190, 30), 2952);
        field.Init(elevation ? CEditEx::StyleElevation | CEditEx::StyleLimit256
                             : CEditEx::StylePoint | CEditEx::StyleLimit256);
        // The adapter stands between the frame and the control, so the control has to live as long
        // as the pick does.
        CEditPickTarget target(field);
        TestBar* bar = Bar(B::SelectPoint);
        bar->hasChosen = true;
        // A fraction that is exact in binary, so the six decimals read "3.250000" without
        // rounding.
        bar->chosen = Pnt("1005", 1, 2, 3.25);
        frame->SetMode(FrameModes::Normal);
        frame->EnterSelectPoint(1, "a", "b", nullptr, 0, &target, 0);
        frame->EnterSelectPoint(0);
        EXPECT_EQ(field.GetWindowText(), elevation ? QStringLiteral("3.250000") : QStringLiteral("1005")) << elevation;
        // Stops the test when no point is linked, since the next line reads that point.
        ASSERT_TRUE(field.HasPoint()) << elevation;
        EXPECT_EQ(field.GetPoint().GetIdTxt(), QStringLiteral("1005")) << elevation;
        EXPECT_EQ(field.GetReturnState(), CEditEx::ReturnValue) << elevation;
    }
}

TEST_F(Frame, PickIntoEditReturnsTheInverseResultOfItsKind)
{
    int menus = 0;
    frame->MapCommand(ID_SHOW_MAIN_MENU, [&] { ++menus; });
    TestBar* bar = Bar(B::Inverse);
    bar->resultText[0] = "12.5";
    bar->resultValue[0] = 12.5;
    bar->resultText[1] = "N45E";
    bar->resultValue[1] = 45;
    struct Case
    {
        int kind;
        const char* text; // null: nothing returned
    };
    // Kinds 2 and 1024 take the bar's first result, 4 and 2048 the second. The kind is matched as
    // a whole and not bit by bit: 7 contains both 2 and 4, yet nothing is returned for it.
    for (const Case& c : {Case{2, "12.5"}, Case{1024, "12.5"}, Case{4, "N45E"}, Case{2048, "N45E"}, Case{7, nullptr}}) {
        EditField edit;
        frame->SetMode(FrameModes::PointTool);
        EXPECT_EQ(frame->EnterPickIntoEdit(1, 0, &edit, c.kind), bar);
        EXPECT_EQ(frame->GetMode(), 18);
        // The leaving call names no field; the value goes to the one given on entering, and the
        // mode returns to the point tool's 5.
        frame->EnterPickIntoEdit(0, 0, nullptr, 0);
        EXPECT_EQ(frame->GetMode(), 5);
        if (c.text)
            EXPECT_EQ(edit.returned, std::vector<QString>({c.text})) << c.kind;
        else
            EXPECT_TRUE(edit.returned.empty()) << c.kind;
    }
    // The menu command comes through the event queue, so its absence means something only after
    // events have had time to run.
    Pump(50);
    EXPECT_EQ(menus, 0);
    // Without an edit field the menu comes back.
    frame->EnterPickIntoEdit(1, 0, nullptr, 0);
    frame->EnterPickIntoEdit(0, 0, nullptr, 0);
    EXPECT_TRUE(PumpUntil([&] { return menus == 1; }));
}

// Both ways out of the chooser, a confirmed point and a cancel, have to return the frame to mode 3
// and release the held menu. Only the confirmed point leads to a message.
TEST_F(Frame, AveragingReportOfAPointWithoutAverages)
{
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(menu, nullptr);
    menu->SetHeld(1); // the survey page waits on the chooser
    frame->PickPointForAverageReport();
    EXPECT_EQ(frame->GetMode(), 9);
    QString said;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        said = text;
        return 0;
    });
    const Pnt p("P7", 1, 2, 3);
    frame->CompletePointChooser(kPickConfirmed, &p);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(said, CLoadStr(16250).arg("P7"));
    // Not the same check as the one before: if the loaded text had no place for the name, both
    // sides there would still agree, but the name would be absent.
    EXPECT_TRUE(said.contains("P7"));
    EXPECT_EQ(menu->IsHeld(), 0);

    // Cancelled: the chooser is left and nothing is said.
    menu->SetHeld(1);
    frame->PickPointForAverageReport();
    frame->CompletePointChooser(0, nullptr);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(menu->IsHeld(), 0);
}

// The name is remembered in either mode, but the tool opens only from the normal one: in staking
// the mode stays 7, and from Normal it becomes 5.
TEST_F(Frame, SelectingAPointEntersThePointTool)
{
    const Pnt p("44", 1, 2, 3);
    frame->SetMode(FrameModes::PointStaking);
    frame->SelectPoint(&p, nullptr);
    EXPECT_EQ(frame->GetSelectedPointName(), "44");
    EXPECT_EQ(frame->GetMode(), 7); // not from staking
    frame->SetMode(FrameModes::Normal);
    frame->SelectPoint(&p, nullptr);
    EXPECT_EQ(frame->GetMode(), 5);
    // The tool is left first, so that a mode of 5 after the next call could come only from that
    // call.
    frame->ShowPointTool(0, nullptr);
    // Without a point the remembered one is looked up; the project has none.
    frame->SelectPoint(nullptr, nullptr);
    EXPECT_EQ(frame->GetMode(), 3);
    frame->ClearSelectedPointName();
    EXPECT_TRUE(frame->GetSelectedPointName().isEmpty());
}

// The second call has to give the same pointer as the first, so a caller may compare or keep it
// while the frame lives.
TEST_F(Frame, ObjectsMadeOnFirstUseAreKept)
{
    CWnd* raw = frame->GetRawToolbar();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(frame->GetRawToolbar(), raw);
    CWnd* panel = frame->GetGroupCodePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(frame->GetGroupCodePanel(), panel);
    // A picker cancelled gives no point.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(frame->RunPointPicker(1), nullptr);
    EXPECT_EQ(frame->OnRoadSettings(), 0);
}

} // namespace

namespace {

using namespace frametest;

using FrameInput = FrameFixture;

// Sends Qt events to the widgets instead of calling the pre-translation with a ready message, so
// the translation from Qt key and wheel to window message is covered too.
TEST_F(FrameInput, KeysAndWheelOfTheWindowPassThePreTranslation)
{
    Bar(FrameBar::ViewControl)->navState = 6;
    QWidget* w = frame->GetWidget();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &left);
    EXPECT_EQ(map.log, QStringList({"pan 1 0"}));

    map.log.clear();
    const QPointF inside(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent down(inside, w->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // Qt delivers a wheel event to the widget under the pointer, so the child at the middle of the
    // window gets it; the window itself is used only when no child lies there.
    QWidget* under = w->childAt(inside.toPoint());
    QCoreApplication::sendEvent(under ? under : w, &down);
    EXPECT_EQ(map.log, QStringList({"zoom -1"}));

    // A character key that happens to share a hot key's number is typed,
    // not taken as the hot key.
    CKeyMapDlg* keys = app->GetKeyMapDlg();
    keys->SetDisabled(0);
    keys->SetCommandKey(CKeyMapDlg::CommandSip, 0xC1);
    app->SIPType = 2;
    CInputPanel::Instance().SetOpen(false);
    // The key code and its character are both 0xC1, the very number bound to the panel above, so
    // only the text in the event tells typing from the hot key.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Aacute, Qt::NoModifier, QStringLiteral("\u00C1"));
    QCoreApplication::sendEvent(w, &accented);
    EXPECT_FALSE(CInputPanel::Instance().IsOpen());
}

} // namespace

namespace {

using namespace frametest;

// The screen the main window stands for, and the scale every base size and
// font takes on it: the base screen either way up scales by 1, a VGA screen
// either way up by 2.
struct ScreenCase {
    // The scale equals the longer side divided by 320: 640 gives 2 and 320 gives 1, whichever side
    // it is.
    int width, height;
    double scale;
};

// The size has to be named in Prepare, which runs before the application is initialised; the frame
// and its bars are then made at that scale.
class ScreenScaleFrame : public FrameFixture, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void Prepare(CQuorvexApp& a) override
    {
        FrameFixture::Prepare(a);
        a.ResolutionTestH = GetParam().width;
        a.ResolutionTestV = GetParam().height;
    }
};

TEST_P(ScreenScaleFrame, SizesAndFontsFollowTheWindowsScreen)
{
    const ScreenCase c = GetParam();
    const CHiDpi* dpi = app->GetHiDpi();
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(dpi->GetScreenWidth(), c.width);
    EXPECT_EQ(dpi->GetScreenHeight(), c.height);
    EXPECT_DOUBLE_EQ(dpi->GetScaleX(), c.scale);
    EXPECT_DOUBLE_EQ(dpi->GetScaleY(), c.scale);
    // The flag follows the scale and not the orientation: both VGA cases give 1 and both base
    // cases 0.
    EXPECT_EQ(dpi->IsHD(), c.scale > 1.0 ? 1 : 0);
    // The dialog header and the bottom buttons that every screen has.
    EXPECT_EQ(dpi->ScaleY(20), int(20 * c.scale));
    EXPECT_EQ(dpi->ScaleY(32), int(32 * c.scale));
    // Button captions: 9 points at the base.
    EXPECT_DOUBLE_EQ(app->GetButtonFont().pointSizeF(), 9.0 * c.scale);

    // The font that controls without one of their own take is the unscaled
    // one times the scale: back at the base it is the unscaled font again,
    // and scaling once more starts from there rather than compounding.
    const double scaled = QApplication::font().pointSizeF();
    // Scaling to the base size exposes the unscaled font, which the test then uses as its measure
    // for the size read before.
    screenscale::Apply(app.get(), 320, 240);
    const double base = QApplication::font().pointSizeF();
    EXPECT_DOUBLE_EQ(scaled, base * c.scale);
    screenscale::Apply(app.get(), c.width, c.height);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), scaled);
    // In the VGA cases this is 18 points again; a font scaled from its scaled size would show 36.
    EXPECT_DOUBLE_EQ(app->GetButtonFont().pointSizeF(), 9.0 * c.scale);
}

// Both screens appear upright and lying, which would show a scale that depends on which way the
// screen is held.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenScaleFrame,
                         ::testing::Values(ScreenCase{640, 480, 2.0}, ScreenCase{480, 640, 2.0},
                                           ScreenCase{320, 240, 1.0}, ScreenCase{240, 320, 1.0}));

// The screen the main window stands for: the one the program starts on,
// each side the settings name taking its place; with no screen to follow,
// the controller's VGA screen.
TEST(ScreenScale, TheWindowFollowsTheScreenUnlessTheSettingsNameASize)
{
    struct Case
    {
        const char* name;
        QSize screen;
        int settingWidth, settingHeight;
        QSize expected;
    };
    // Each side is settled by itself. A positive setting replaces it and zero or a negative one
    // leaves the screen's value, so 480 x 640 with only a width of 320 named gives 320 x 640.
    // QSize() is -1 x -1 and differs from 0 x 0, but both count as no screen.
    const Case cases[] = {
        {"upright screen, nothing named", {480, 640}, 0, 0, {480, 640}},
        {"VGA screen, nothing named", {640, 480}, 0, 0, {640, 480}},
        {"large screen, nothing named", {1024, 768}, 0, 0, {1024, 768}},
        {"upright screen, a size named", {480, 640}, 640, 480, {640, 480}},
        {"only the width named", {480, 640}, 320, 0, {320, 640}},
        {"only the height named", {480, 640}, 0, 240, {480, 240}},
        {"no screen, nothing named", QSize(), 0, 0, {640, 480}},
        {"an empty screen, nothing named", {0, 0}, 0, 0, {640, 480}},
        {"no screen, a size named", QSize(), 240, 320, {240, 320}},
        {"a negative size is none", {480, 640}, -640, -480, {480, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenscale::WindowSize(c.screen, c.settingWidth, c.settingHeight), c.expected);
    }
}

// A program object gives the application font back as it found it, so that
// the next one in the same process scales from the same start.
TEST(ScreenScale, RestoreGivesTheUnscaledFontBack)
{
    // Application fonts belong to QApplication, so a bare core application would not do for this
    // test.
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    const QFont before = QApplication::font();
    CQVBaseApp base;
    screenscale::Apply(&base, 640, 480);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), before.pointSizeF() * 2.0);
    screenscale::RestoreFont();
    // Compares the whole font and not just its size, so a changed family or style would fail here
    // too.
    EXPECT_EQ(QApplication::font(), before);
    // Nothing to give back a second time.
    screenscale::RestoreFont();
    EXPECT_EQ(QApplication::font(), before);
}

} // namespace
