// The view-control bar and the three topo bars in the running program, driven
// through their buttons: view modes and the map view's operators, the arrow
// keys measured on the view's camera, which keys a view mode keeps, the help
// menu, the line-coding buttons on the job's figures, the current code and
// its placeholder, the point ID, the drawing command in an empty job, the
// layouts and screenshots of the main window in modes 3 and 4.

#include "app/PickBarsFixture.h"

#include "app/QuorvexView.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/CFigures.h"
#include "menus/settings/SettingsDlg.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "setup/bars/TopoToolbar1.h"
#include "setup/bars/TopoToolbar2.h"
#include "setup/bars/TopoToolbar3.h"
#include "setup/bars/ViewControlDlg.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "totalstation/choice/InstProfDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

namespace {

// The values are the Win32 virtual-key codes, because Key() puts them unchanged into the wParam of
// WM_KEYDOWN. Letters and digits need no constant: 'A' and '7' are their own codes.
constexpr UINT VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_ESC = 0x1B;

// Holds plain pointers to the running frame's view and bars. The tests borrow them and never
// delete them, and they are looked up anew for each test in SetUp.
class MapBars : public PickBarsApp
{
protected:
    bool UseProgramView() const override { return true; }

    void SetUp() override
    {
        PickBarsApp::SetUp();
        // An ASSERT in the base's SetUp returns only from that function, so the failure has to be
        // asked for here before frame is dereferenced.
        if (HasFatalFailure())
            return;
        window = frame->GetView();
        ASSERT_NE(window, nullptr);
        // dynamic_cast gives null both for a missing bar and for a bar of another class, so the
        // assertions below catch either case.
        vc = dynamic_cast<CViewControlDlg*>(frame->GetBar(FrameBar::ViewControl));
        topo1 = dynamic_cast<CTopoToolbar1*>(frame->GetBar(FrameBar::Topo1));
        topo2 = dynamic_cast<CTopoToolbar2*>(frame->GetBar(FrameBar::Topo2));
        topo3 = dynamic_cast<CTopoToolbar3*>(frame->GetBar(FrameBar::Topo3));
        ASSERT_NE(vc, nullptr);
        ASSERT_NE(topo1, nullptr);
        ASSERT_NE(topo2, nullptr);
        ASSERT_NE(topo3, nullptr);
        // Only these two bars must have their controls at start-up. The mini bar gets its controls
        // later, and the layout test creates them itself.
        ASSERT_TRUE(vc->ControlsCreated());
        ASSERT_TRUE(topo1->ControlsCreated());
    }

    // A press on the button as the user makes it (check buttons toggle).
    static void Click(CWnd* bar, UINT id)
    {
        // An ASSERT in this helper leaves the helper alone, not the calling test. The failure is
        // recorded and the test goes on with the press not made.
        CWnd* c = bar->GetDlgItem(id);
        ASSERT_NE(c, nullptr) << id;
        auto* b = qobject_cast<QAbstractButton*>(c->GetWidget());
        ASSERT_NE(b, nullptr) << id;
        // QAbstractButton::click() flips a checkable button before it signals, and does nothing on
        // a disabled one. It also works on a hidden button, so a press does not depend on the page
        // shown.
        b->click();
        // The update handlers run at once, so that check and enable states read after a press
        // belong to the new state.
        bar->RunCommandUpdates();
    }
    // Refreshes the button states before reading. A missing control gives -1, which equals neither
    // expected state, 0 or 1, but counts as true in a plain if.
    static int Checked(CWnd* bar, UINT id)
    {
        bar->RunCommandUpdates();
        CWnd* c = bar->GetDlgItem(id);
        return c ? c->GetCheckState() : -1;
    }
    // Hands the key straight to the frame's filter instead of the message queue. TRUE means the
    // frame kept the key; on FALSE nothing is passed on, so no control receives the character.
    BOOL Key(UINT key)
    {
        MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, WPARAM(key), 0};
        return frame->PreTranslateMessage(&msg);
    }
    // The rectangle is relative to the bar, as QWidget::geometry() is relative to the parent. A
    // control that is missing or has no widget gives an empty rectangle.
    static CRect Rect(CWnd* bar, UINT id)
    {
        CWnd* c = bar->GetDlgItem(id);
        if (!c || !c->GetWidget())
            return CRect();
        const QRect g = c->GetWidget()->geometry();
        // CRect's right and bottom lie one past the last pixel, while QRect::right() is the last
        // pixel itself. Adding width and height avoids being one too small.
        return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
    }
    // A bar of the given client size at the current scaling.
    static void Size(CWnd* bar, int width, int height) { bar->MoveWindow(0, 0, width, height); }

    CQuorvexView* window = nullptr;
    CViewControlDlg* vc = nullptr;
    CTopoToolbar1* topo1 = nullptr;
    CTopoToolbar2* topo2 = nullptr;
    CTopoToolbar3* topo3 = nullptr;
};

// ------------------------------------------------------------ view control

TEST_F(MapBars, ButtonSequencesSetTheViewModeChecksAndTheViewsOperator)
{
    using V = CViewControlDlg;
    // One row is a series of presses from the neutral state and what must stand afterwards.
    struct Case
    {
        const char* what;
        std::vector<UINT> presses;
        // The codes used in the table are 0 for no mode, 1 zoom, 2 zoom window, 6 pan and 12
        // orbit.
        int mode;
        int zoom, window, pan, orbit; // check states
        int toolCode;                 // the view's camera tool, 0 the pick
        int orbitRestore;
    };
    // The mode and the camera tool agree in every row but "orbit, zoom, zoom": the second zoom
    // press ends the mode (0), yet the view gets tool 12 because the orbit restore flag is still
    // 1. IdPage is pressed before and after IdOrbit, since orbit is on the second page and zoom,
    // pan and reset on the first.
    const Case cases[] = {
        {"zoom", {V::IdZoom}, 1, 1, 0, 0, 0, 1, 0},
        {"zoom twice", {V::IdZoom, V::IdZoom}, 0, 0, 0, 0, 0, 0, 0},
        {"zoom then pan", {V::IdZoom, V::IdPan}, 6, 0, 0, 1, 0, 6, 0},
        {"zoom window", {V::IdZoomWindow}, 2, 0, 1, 0, 0, 2, 0},
        {"pan twice", {V::IdPan, V::IdPan}, 0, 0, 0, 0, 0, 0, 0},
        {"orbit", {V::IdPage, V::IdOrbit}, 12, 0, 0, 0, 1, 12, 1},
        {"orbit off", {V::IdPage, V::IdOrbit, V::IdOrbit}, 0, 0, 0, 0, 0, 0, 0},
        // Leaving zoom while the orbit button stands returns to orbiting.
        {"orbit, zoom, zoom", {V::IdPage, V::IdOrbit, V::IdPage, V::IdZoom, V::IdZoom}, 0, 0, 0, 0, 0, 12, 1},
        {"orbit, pan", {V::IdPage, V::IdOrbit, V::IdPage, V::IdPan}, 6, 0, 0, 1, 0, 6, 1},
        {"orbit then reset", {V::IdPage, V::IdOrbit, V::IdPage, V::IdReset}, 0, 0, 0, 0, 0, 0, 0},
        {"pan then reset", {V::IdPan, V::IdReset}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows run in one program, so each first undoes what the last one left: end the mode,
        // go back to page 0, release a standing orbit button, then reset once more because the
        // orbit press itself may have changed the mode.
        Click(vc, V::IdReset);
        if (vc->GetPage() != 0)
            Click(vc, V::IdPage);
        if (Checked(vc, V::IdOrbit))
            Click(vc, V::IdOrbit);
        Click(vc, V::IdReset);
        for (UINT id : c.presses)
            Click(vc, id);
        EXPECT_EQ(vc->GetViewMode(), c.mode);
        EXPECT_EQ(vc->GetNavState(), c.mode);
        EXPECT_EQ(Checked(vc, V::IdZoom), c.zoom);
        EXPECT_EQ(Checked(vc, V::IdZoomWindow), c.window);
        EXPECT_EQ(Checked(vc, V::IdPan), c.pan);
        EXPECT_EQ(Checked(vc, V::IdOrbit), c.orbit);
        EXPECT_EQ(view->GetToolCode(), c.toolCode);
        EXPECT_EQ(vc->GetOrbitRestore(), c.orbitRestore);
    }
}

TEST_F(MapBars, TheFramesOperatorChoiceEndsTheViewMode)
{
    Click(vc, CViewControlDlg::IdPan);
    // Asserted first, as the zero below would prove nothing if panning had never begun.
    ASSERT_EQ(vc->GetViewMode(), 6);
    frame->SetMapOperator(2, nullptr);
    EXPECT_EQ(vc->GetViewMode(), 0);
    EXPECT_EQ(Key(VK_LEFT), FALSE); // nothing kept any more
}

TEST_F(MapBars, ArrowKeysStepTheCameraByTheViewMode)
{
    using V = CViewControlDlg;
    // One row is a view mode, one arrow key and the camera change it must cause, relative to the
    // camera just before the key.
    struct Case
    {
        const char* what;
        UINT modeButton; // 0: none
        bool onPage1;
        UINT key;
        // A fraction of the visible field, so -0.1 with a field 200 wide means the target's x
        // falls by 20.
        double dx, dy;    // target move in fields of view (width, height)
        // Above 1 the view has come closer: at 1.25 a field of 100 becomes 80, at 0.75 it becomes
        // about 133.3.
        double zoomRatio; // field before / after
        double orbitDeg;
    };
    // The zoom window mode keeps the arrow key but moves nothing, whereas without a mode the key
    // is not kept at all. The pan rows stand before the orbit rows, and no row after an orbit
    // expects the target to move, so x and y can be compared directly with the field's width and
    // height.
    const Case cases[] = {
        {"pan left", V::IdPan, false, VK_LEFT, -0.1, 0, 1, 0},
        {"pan right", V::IdPan, false, VK_RIGHT, 0.1, 0, 1, 0},
        {"pan up", V::IdPan, false, VK_UP, 0, 0.1, 1, 0},
        {"pan down", V::IdPan, false, VK_DOWN, 0, -0.1, 1, 0},
        {"zoom left pans", V::IdZoom, false, VK_LEFT, -0.1, 0, 1, 0},
        {"zoom up", V::IdZoom, false, VK_UP, 0, 0, 1.25, 0},
        {"zoom down", V::IdZoom, false, VK_DOWN, 0, 0, 0.75, 0},
        {"orbit left", V::IdOrbit, true, VK_LEFT, 0, 0, 1, 5},
        {"orbit up", V::IdOrbit, true, VK_UP, 0, 0, 1, 5},
        {"zoom window up", V::IdZoomWindow, false, VK_UP, 0, 0, 1, 0},
        {"no mode", 0, false, VK_UP, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row may leave the bar on page 1 with orbit standing. The page is put back first, then
        // orbit is released on its own page, and only then comes the reset.
        if (vc->GetPage() != 0)
            Click(vc, V::IdPage);
        if (Checked(vc, V::IdOrbit)) {
            Click(vc, V::IdPage);
            Click(vc, V::IdOrbit);
            Click(vc, V::IdPage);
        }
        Click(vc, V::IdReset);
        if (c.onPage1)
            Click(vc, V::IdPage);
        if (c.modeButton)
            Click(vc, c.modeButton);
        // Eye position, target point and field size (width, height), before (0) and after (1) the
        // key.
        float p0[3], t0[3], f0[2], p1[3], t1[3], f1[2];
        // Read immediately before the key, so camera changes left by earlier rows or by the mode
        // button do not count.
        view->GetCameraState(p0, t0, f0);
        const BOOL kept = Key(c.key);
        view->GetCameraState(p1, t1, f1);
        EXPECT_EQ(kept, c.modeButton ? TRUE : FALSE);
        // The tolerance is a thousandth of the field, so the check is equally strict whatever the
        // scale of the view.
        EXPECT_NEAR(t1[0] - t0[0], c.dx * f0[0], 1e-3 * f0[0]);
        EXPECT_NEAR(t1[1] - t0[1], c.dy * f0[1], 1e-3 * f0[1]);
        EXPECT_NEAR(f0[0] / f1[0], c.zoomRatio, 1e-4);
        // The turn is measured as the angle between the target-to-eye vectors before and after.
        // Subtracting the target first makes a pure pan give 0 degrees. The angle has no sign, so
        // it shows how far the camera turned but not which way.
        double a[3], b[3], dot = 0, na = 0, nb = 0;
        for (int i = 0; i < 3; ++i) {
            a[i] = p0[i] - t0[i];
            b[i] = p1[i] - t1[i];
            dot += a[i] * b[i];
            na += a[i] * a[i];
            nb += b[i] * b[i];
        }
        // Rounding can push the cosine of two equal directions just past 1, where acos gives NaN;
        // the clamp prevents that. If eye and target coincided, the division would still give NaN
        // and the comparison below would fail.
        const double angle = std::acos(std::clamp(dot / std::sqrt(na * nb), -1.0, 1.0)) * 180.0 / M_PI;
        EXPECT_NEAR(angle, c.orbitDeg, 0.01);
    }
}

TEST_F(MapBars, AViewModeKeepsOnlyKeysForTheMapAndEscapeEndsIt)
{
    Click(vc, CViewControlDlg::IdPan);
    // With the map's side focused every key is kept.
    frame->GetWidget()->setFocus();
    // Qt gives a widget the focus only within the active window, so the window is activated for
    // the setFocus above to take effect.
    QApplication::setActiveWindow(frame->GetWidget());
    EXPECT_EQ(Key('A'), TRUE);
    EXPECT_EQ(vc->GetViewMode(), 6);
    // Typing into the point-ID field goes through, arrows included, and
    // moves no camera.
    topo1->PointIdEdit()->SetFocus();
    // The focus change arrives through the event loop, so the test pumps until the bar reports it
    // before sending keys.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return topo1->HasEditFocus(); }, 2000));
    float p0[3], t0[3], f0[2], p1[3], t1[3], f1[2];
    view->GetCameraState(p0, t0, f0);
    EXPECT_EQ(Key('7'), FALSE);
    EXPECT_EQ(Key(VK_LEFT), FALSE);
    view->GetCameraState(p1, t1, f1);
    // Comparing x is enough here: the left arrow in pan mode would have moved the target by a
    // tenth of the field in x.
    EXPECT_EQ(t0[0], t1[0]);
    // Escape ends the mode from anywhere and the view goes back to the pick.
    EXPECT_EQ(Key(VK_ESC), TRUE);
    EXPECT_EQ(vc->GetViewMode(), 0);
    EXPECT_EQ(view->GetToolCode(), 0);
    EXPECT_EQ(Checked(vc, CViewControlDlg::IdPan), 0);
    // Without a view mode nothing is kept by the bar.
    MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, WPARAM('A'), 0};
    // Asked of the bar directly, not through Key(), so that the answer is the bar's own and not
    // that of another handler in the frame.
    EXPECT_EQ(vc->PreTranslateMessage(&msg), FALSE);
}

TEST_F(MapBars, TheModelColourModeTouchesTheViewOnlyWhenItChanges)
{
    ASSERT_EQ(vc->GetModelColourMode(), 1);
    // The view is deliberately set apart from the bar (view 0, bar 1). If the next call reached
    // the view in spite of the bar's unchanged mode, the view would jump to 1.
    view->SetModelColourMode(0, 1);
    vc->SetModelColourMode(1); // already the bar's
    EXPECT_EQ(view->GetModelColourMode(), 0);
    // A real change this time, 1 to 0. The view is then set apart again in the other direction to
    // test the frame's call in the same way.
    vc->SetModelColourMode(0);
    view->SetModelColourMode(1, 1);
    frame->SetViewControlState(0); // the frame's road to the same call
    EXPECT_EQ(view->GetModelColourMode(), 1);
    // Now the bar's mode does change, from 0 to 1, and both sides end up equal, which the press
    // below needs as its starting point.
    frame->SetViewControlState(1);
    EXPECT_EQ(view->GetModelColourMode(), 1);
    EXPECT_EQ(vc->GetModelColourMode(), 1);
    // The button flips it and shows the locked colour as checked.
    Click(vc, CViewControlDlg::IdPage);
    Click(vc, CViewControlDlg::IdModelColour);
    EXPECT_EQ(vc->GetModelColourMode(), 0);
    EXPECT_EQ(view->GetModelColourMode(), 0);
    EXPECT_EQ(Checked(vc, CViewControlDlg::IdModelColour), 1);
}

TEST_F(MapBars, TheObservationButtonFollowsTheInstrumentType)
{
    // One row is an instrument type, whether the button is enabled for it, and what is left of an
    // open observation state.
    struct Case
    {
        int type;
        bool enabled;
        int shownAfter;
    };
    // With types 1 and 64 the button is disabled and the open state is taken back, so the 1 set
    // below reads 0 afterwards and the image changes to the hidden one. Types 2 and 4 leave the 1
    // standing.
    const Case cases[] = {{1, false, 0}, {64, false, 0}, {2, true, 1}, {4, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        app->InstrumentType = c.type;
        app->ObservationState = 1; // the observation bar is open
        // This comes before the state is read: asking for the enabled state gives the bar the
        // occasion to correct ObservationState and the image.
        EXPECT_EQ(Enabled(vc, CViewControlDlg::IdObservation), c.enabled);
        EXPECT_EQ(app->ObservationState, c.shownAfter);
        EXPECT_EQ(vc->Button(CViewControlDlg::IdObservation)->GetImageId(),
                  c.shownAfter ? CViewControlDlg::ImageObservationShown : CViewControlDlg::ImageObservationHidden);
    }
    // Its press opens and closes the bar.
    app->InstrumentType = 2;
    // The type set just above is one that enables the button; without it the presses would have no
    // effect. The state starts closed, so the first press must open the bar and the second close
    // it.
    app->ObservationState = 0;
    Click(vc, CViewControlDlg::IdObservation);
    EXPECT_EQ(app->ObservationState, 1);
    Click(vc, CViewControlDlg::IdObservation);
    EXPECT_EQ(app->ObservationState, 0);
}

TEST_F(MapBars, ThePageButtonSwapsTheSixButtons)
{
    // Each round checks the page and then presses the page button, so the third round proves that
    // the second press leads back to page 0 and not on to another page.
    for (int page : {0, 1, 0}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(vc->GetPage(), page);
        EXPECT_EQ(vc->Button(CViewControlDlg::IdPage)->GetImageId(),
                  page == 0 ? CViewControlDlg::ImagePage0 : CViewControlDlg::ImagePage1);
        // For each slot the two pages have a button of their own. Exactly one of the pair may be
        // visible, hence the check on the other page with 1 - page.
        for (int slot = 2; slot <= 7; ++slot) {
            EXPECT_TRUE(vc->Button(CViewControlDlg::SlotButton(slot, page))->IsWindowVisible());
            EXPECT_FALSE(vc->Button(CViewControlDlg::SlotButton(slot, 1 - page))->IsWindowVisible());
        }
        Click(vc, CViewControlDlg::IdPage);
    }
}

// The help menu from the pages a temporary help folder holds.
struct HelpCase
{
    // Also becomes the test's name, with spaces turned into underscores, so it must be unique
    // among the rows.
    const char* what;
    std::vector<const char*> pages;
    bool instrumentBar;
    // The expected entries in menu order, the separator included.
    std::vector<UINT> items;
    bool enabled;
};

// Fills the help folder before the program starts, so a row can decide which pages the program
// finds.
class HelpMenu : public MapBars, public ::testing::WithParamInterface<HelpCase>
{
protected:
    // The program finds its help folder beside itself at start-up.
    void SetUp() override
    {
        const QString help = folder.program() + "/Help";
        // Made even for the row without pages, so that row tests an empty folder and not a missing
        // one.
        ASSERT_TRUE(QDir().mkpath(help));
        for (const char* page : GetParam().pages) {
            QFile f(help + "/" + page);
            // Opening for writing creates the file and the QFile destructor closes it. The pages
            // stay empty, as it is their presence that counts here.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Last on purpose: pages written after the start would come too late. If an assertion
        // above fails, this call is skipped and googletest does not run the test body.
        MapBars::SetUp();
    }
};

TEST_P(HelpMenu, HoldsTheEntriesOfThePagesPresent)
{
    const HelpCase& c = GetParam();
    // Makes sure the pages come from the temporary folder. A help folder found elsewhere would
    // bring entries that the row does not expect.
    ASSERT_TRUE(app->FindHelpFolder().startsWith(folder.program())) << app->FindHelpFolder().toStdString();
    app->InstrumentType = 2;
    if (CXGToolbar* bar = frame->GetBar(FrameBar::Instrument))
        bar->ShowBar(c.instrumentBar);
    EXPECT_EQ(vc->HelpMenuItems(), c.items);
    EXPECT_EQ(Enabled(vc, CViewControlDlg::IdHelp), c.enabled);
    // The menu shows the same entries; choosing the mode's page opens it.
    QString shown;
    QString opened;
    // Records the path in place of opening a viewer. It has to be set before OnHelp, which calls
    // it while the menu's answer is handled.
    frame->SetHelpOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    const bool hasMode = std::count(c.items.begin(), c.items.end(), CViewControlDlg::HelpMode) > 0;
    // Answers the menu with the command of the chosen entry, 0 standing for no choice. The
    // captured locals are safe to use because OnHelp below runs the menu to its end before
    // returning.
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        shown = text;
        return hasMode ? int(CViewControlDlg::HelpMode) : 0;
    });
    // Called directly and not through Click, since in the rows with a disabled button a press
    // would never reach the handler.
    vc->OnHelp();
    // Each listed entry ends in a line break. The row "mode only" has three items, of which the
    // separator is not shown, so two line breaks are expected.
    EXPECT_EQ(shown.count('\n'), int(c.items.size()) - 1); // the separator is not listed
    if (hasMode) {
        QString modePage;
        EXPECT_EQ(frame->GetModeHelpPage(frame->GetMode(), &modePage), 1);
        EXPECT_EQ(opened, modePage);
        // Without this check, an empty path from the frame and an opener that was never called
        // would pass as equal.
        EXPECT_FALSE(opened.isEmpty());
    } else
        EXPECT_TRUE(opened.isEmpty());
}

using V = CViewControlDlg;
// The separator and HelpNone are present in every row, even when there are no pages, and do not
// enable the button. The instrument page counts only while the instrument bar is shown: with the
// bar hidden, its page alone gives the same menu as no page.
INSTANTIATE_TEST_SUITE_P(
    Pages, HelpMenu,
    ::testing::Values(
        HelpCase{"none", {}, false, {V::HelpSeparator, V::HelpNone}, false},
        HelpCase{"mode only", {"stakeout-mode.htm"}, false, {V::HelpMode, V::HelpSeparator, V::HelpNone}, true},
        HelpCase{"view and mode",
                 {"display_toolbar.htm", "stakeout-mode.htm"},
                 false,
                 {V::HelpView, V::HelpMode, V::HelpSeparator, V::HelpNone},
                 true},
        HelpCase{"instrument bar hidden", {"Robotic_Instrument_Toolbar.htm"}, false, {V::HelpSeparator, V::HelpNone},
                 false},
        HelpCase{"all three",
                 {"display_toolbar.htm", "Robotic_Instrument_Toolbar.htm", "stakeout-mode.htm"},
                 true,
                 {V::HelpView, V::HelpInstrument, V::HelpMode, V::HelpSeparator, V::HelpNone},
                 true}),
    [](const ::testing::TestParamInfo<HelpCase>& i) {
        // googletest allows only letters, digits and underscores in these names, so "mode only"
        // becomes "mode_only".
        std::string s = i.param.what;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

// ------------------------------------------------------------------ topo bar

class TopoBar : public MapBars
{
protected:
    void SetUp() override
    {
        MapBars::SetUp();
        if (HasFatalFailure())
            return;
        // Borrowed from the application, like the bars, and valid only once MapBars::SetUp has
        // succeeded.
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        features = app->GetFeatureDoc();
        ASSERT_NE(features, nullptr);
    }
    // A point stored and put on the active figure the way a stored shot is.
    void StoreOnFigure(const QString& id, double x, double y, int mode)
    {
        // The point takes the bar's current code, so a test that needs another code must set it
        // before storing.
        Pnt p(id, x, y, 10.0, topo1->GetCode());
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        // With no active figure this starts a new one, otherwise it extends the active one. Either
        // way the figure returned has to be made active afterwards, because the next node is added
        // to the active figure.
        FigInfo* figure = figures->AddPointToFigure(p, mode, app->GetCurrentFeature(), figures->GetActiveFigure());
        ASSERT_NE(figure, nullptr);
        figures->SetActiveFigure(figure->number);
        // The bar is told explicitly, after the figure is active; refreshed earlier, it would work
        // from the previous figure.
        topo1->RefreshLineMode();
    }
    FeatureControl* Feature(const QString& code, char connect, int second)
    {
        // Reuses a feature the document already has and overwrites its two flags, so calling this
        // again with the same code adds no duplicate.
        FeatureControl* f = features->FindFeatNotDefault(code);
        if (!f) {
            f = features->AddFeature(code);
        }
        f->SetConnect(connect);
        // Despite the setter's name, this flag selects the kind of line: with connect on, 0 leads
        // to line mode 2332 and 1 to the spline mode 2333, as the code test's table shows.
        f->SetSuppressLines(second);
        return f;
    }
    QString Caption(UINT id) { return topo1->Button(id)->GetWindowText(); }

    CFigures* figures = nullptr;
    CEdFcfDoc* features = nullptr;
};

TEST_F(TopoBar, LineButtonsAndFiguresMoveTheLineMode)
{
    using T = CTopoToolbar1;
    // The steps build on each other: each acts on the state the one before left, so they cannot be
    // reordered or run alone.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int mode;
        int line, spline, arc; // check states
        QString label;         // empty: the active figure's label
        bool arcEnabled;
    };
    const QString none = CLoadStr(TopoTexts::NoFigure), fresh = CLoadStr(TopoTexts::NewFigure);
    // LineMode is 2332 for lines, 2333 for splines, 2334 for arcs and 0 for none. Storing an arc
    // node does not change the pressed button: the mode stays 2332, but the arc button is disabled
    // until the next node is stored with 2332. With an active figure, a LineMode of 0 does not
    // survive the refresh and returns to 2332; pressing the checked button is what lets go of the
    // figure.
    const Step steps[] = {
        {"start", [] {}, 0, 0, 0, 0, none, true},
        {"line on", [&] { Click(topo1, T::IdLine); }, 2332, 1, 0, 0, fresh, true},
        {"line again: off", [&] { Click(topo1, T::IdLine); }, 0, 0, 0, 0, none, true},
        {"spline", [&] { Click(topo1, T::IdSpline); }, 2333, 0, 1, 0, fresh, true},
        {"arc replaces spline", [&] { Click(topo1, T::IdArc); }, 2334, 0, 0, 1, fresh, true},
        {"line", [&] { Click(topo1, T::IdLine); }, 2332, 1, 0, 0, fresh, true},
        {"two line nodes", [&] {
             StoreOnFigure("1", 100, 100, 2332);
             StoreOnFigure("2", 110, 100, 2332);
         }, 2332, 1, 0, 0, QString(), true},
        {"an arc node", [&] { StoreOnFigure("3", 120, 110, 2334); }, 2332, 1, 0, 0, QString(), false},
        {"a tangent node", [&] { StoreOnFigure("4", 130, 110, 2332); }, 2332, 1, 0, 0, QString(), true},
        {"off with a figure comes back on", [&] {
             app->LineMode = 0;
             topo1->RefreshLineMode();
         }, 2332, 1, 0, 0, QString(), true},
        {"pressing the down button clears the figure", [&] { Click(topo1, T::IdLine); }, 0, 0, 0, 0, none, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(app->LineMode, s.mode);
        EXPECT_EQ(Checked(topo1, T::IdLine), s.line);
        EXPECT_EQ(Checked(topo1, T::IdSpline), s.spline);
        EXPECT_EQ(Checked(topo1, T::IdArc), s.arc);
        // A step with an empty label expects that of the active figure. If there is none, the
        // empty string stays and the check below fails, so a lost figure cannot pass unnoticed.
        const QString label = s.label.isEmpty() && figures->GetActiveFigure()
                                  ? CFigures::GetFigureLabel(figures->GetActiveFigure())
                                  : s.label;
        EXPECT_FALSE(label.isEmpty());
        EXPECT_EQ(topo1->GetFigureLabel(), label);
        EXPECT_EQ(Caption(T::IdFigure), label);
        EXPECT_EQ(Enabled(topo1, T::IdArc), s.arcEnabled);
    }
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
}

TEST_F(TopoBar, ThePlaceholderCodeNeverReachesAStoredPoint)
{
    const QString placeholder = CLoadStr(TopoTexts::NoCodePlaceholder);
    const QString defaultCode = CLoadStr(TopoTexts::DefaultCode);
    // If both texts were equal, the caption and store checks below could not tell a placeholder
    // that slipped through from the real default.
    ASSERT_NE(placeholder, defaultCode);
    struct Case
    {
        QString code;
        QString caption; // on the code button
        QString forStore;
        QString stored;  // the stored point's code
    };
    // The store screen keeps the default code as no code at all.
    const Case cases[] = {
        {QString(), placeholder, defaultCode, QString()},
        {" ", placeholder, defaultCode, QString()},
        {"KERB", "KERB", "KERB", "KERB"},
    };
    // Counted up before use, so the rows store points 71, 72 and 73. A repeated ID could make
    // FindPoint return the point of an earlier row.
    int n = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        app->SetCurrentCode(c.code);
        EXPECT_EQ(Caption(CTopoToolbar1::IdCode), c.caption);
        // Both forms of GetCurrentCode are checked, the returned value here and the output
        // argument below, as callers may use either.
        EXPECT_EQ(app->GetCurrentCode(), c.forStore);
        QString out;
        EXPECT_EQ(app->GetCurrentCode(out), 1);
        EXPECT_EQ(out, c.forStore);
        const QString id = QString::number(++n);
        CDlgEditPnts dlg;
        Pnt pnt;
        // Queued before EditPoint, which blocks until the dialog is answered. The ID is captured
        // by value, and setting a text moves no focus, so the handlers for leaving a field are
        // called by hand.
        ModalScript::QueueAnswer([id](CDialog* d, const QString&) {
            auto* e = static_cast<CDlgEditPnts*>(d);
            e->PointIdEdit().SetWindowText(id);
            e->OnPointIdLeft();
            for (int i = 0; i < 3; ++i) {
                e->CoordEdit(i).SetWindowText(QString::number(100 + i));
                e->OnCoordinateLeft(i);
            }
            return IDOK;
        });
        // Neither the empty point nor the scripted answer supplies a code, so the code found on
        // the stored point can only stem from the current one.
        ASSERT_EQ(dlg.EditPoint(&pnt, 0, nullptr, nullptr, QString()), IDOK);
        const CgPoint* stored = doc->GetPoints()->FindPoint(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getCode(), c.stored);
    }
}

TEST_F(TopoBar, ApplyCodeLineModeFollowsTheCodesLineFlags)
{
    // The connect flag is given in both cases, 'Y' and 'y', and both have to turn line work on.
    Feature("FENCE", 'Y', 0);
    Feature("HEDGE", 'y', 1);
    Feature("TREE", 'n', 0);
    struct Case
    {
        const char* code;
        int before;
        int after;
        bool feature;
    };
    // A code without a feature ends line work just as one with connect off does: UNKNOWN takes
    // 2332 to 0.
    const Case cases[] = {
        {"FENCE", 0, 2332, true},
        {"HEDGE", 0, 2333, true}, // the second line flag starts splines
        {"TREE", 2332, 0, true},
        {"UNKNOWN", 2332, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Set before the code, so that the check after SetCode can show the mode untouched and
        // ApplyCodeLineMode alone accounts for the change.
        app->SetLineMode(c.before);
        topo1->SetCode(QString::fromLatin1(c.code));
        EXPECT_EQ(app->LineMode, c.before); // setting the code alone keeps it
        EXPECT_EQ(topo1->GetFeature() != nullptr, c.feature);
        EXPECT_EQ(app->GetCurrentFeature(), topo1->GetFeature());
        topo1->ApplyCodeLineMode();
        EXPECT_EQ(app->LineMode, c.after);
    }
    // The code button: a chosen code goes through the same rule; a cancelled
    // list changes nothing.
    app->SetLineMode(0);
    topo1->SetCode(QString("TREE"));
    // The answer 0 stands for a cancelled list.
    ModalScript::QueueAnswer(0);
    Click(topo1, CTopoToolbar1::IdCode);
    EXPECT_EQ(topo1->GetCode(), "TREE");
    EXPECT_EQ(app->LineMode, 0);
    // A cancelled figure list keeps the code and the mode.
    app->SetLineMode(2333);
    // The mode was set to 2333 although TREE's own rule would give 0. If cancelling still applied
    // the code, the mode would drop to 0 and show it.
    ModalScript::QueueAnswer(IDCANCEL);
    Click(topo1, CTopoToolbar1::IdFigure);
    EXPECT_EQ(topo1->GetCode(), "TREE");
    EXPECT_EQ(app->LineMode, 2333);
}

TEST_F(TopoBar, ATypedIdIsSettledByTheControllerAndShownAfterTheFocusLeaves)
{
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    // Occupies ID 500, so typing 500 must move on to the free 501, while 600 is free and stays as
    // typed.
    JobPoint(Pnt("500", 1, 1, 1));
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"600", "600"}, {"500", "501"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        topo1->PointIdEdit()->SetWindowText(c.typed);
        // SetWindowText does not move the focus, so the notification is sent by hand. WM_COMMAND
        // carries the control's ID in the low word of wParam and the notification code in the high
        // word.
        topo1->SendMessage(WM_COMMAND, MAKELONG(WORD(CTopoToolbar1::IdPointId), EN_KILLFOCUS), 0);
        EXPECT_EQ(ctrl->GetNextPointIdText(), c.shown);
        EXPECT_EQ(topo1->GetPointIdText(), c.shown);
        EXPECT_EQ(topo1->PointIdEdit()->GetWindowText(), c.shown);
    }
    // The controller's own change reaches the edit.
    ctrl->SetNextPointIdText("700", 1, 1);
    EXPECT_EQ(topo1->PointIdEdit()->GetWindowText(), "700");
}

// ------------------------------------------------------------ bar 3, drawing

// A figure started by a stored point, one made active the way the figure
// list does it, and the deletion of the active one: the bar shows each with
// its label and marks its last node.
TEST_F(TopoBar, StartedActivatedAndDeletedFiguresShowOnTheBar)
{
    using T = CTopoToolbar1;
    Click(topo1, T::IdLine);
    ASSERT_EQ(app->LineMode, 2332);
    // Started: the command the figures post reaches the bar after the
    // storing caller has made the figure active.
    const Pnt first("1", 100, 100, 10.0);
    // The null figure asks for a new one to be started with this point as its first node.
    FigInfo* started = figures->AddPointToFigure(first, 2332, app->GetCurrentFeature(), nullptr);
    ASSERT_NE(started, nullptr);
    figures->SetActiveFigure(started->number);
    // The node is right at once, but the label follows by a posted command, so the lines below
    // wait for it.
    EXPECT_EQ(topo1->GetActiveFigureNode(), started->last);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return topo1->GetFigureLabel() == CFigures::GetFigureLabel(started); }, 2000))
        << topo1->GetFigureLabel().toStdString();
    EXPECT_EQ(Caption(T::IdFigure), CFigures::GetFigureLabel(started));

    // Made active as the figure list's new figure is: label at once.
    Feature("KERB", 'Y', 0);
    auto* other = new FigInfo();
    // Only has to differ from the first figure's number, since figures are made active by number.
    other->number = started->number + 1;
    other->feature = features->FindFeatNotDefault("KERB");
    other->code = "KERB";
    other->name = "KERB";
    // The feature is assigned before this call, as the next sequence number is worked out from it.
    other->featureSequence = figures->NextFeatureSequence(other->feature);
    // From here on the figure belongs to the list: the test does not delete it.
    figures->InsertFigure(other, 1);
    figures->ActivateFigure(other);
    EXPECT_EQ(figures->GetActiveFigure(), other);
    EXPECT_EQ(topo1->GetFigureLabel(), CFigures::GetFigureLabel(other));
    EXPECT_EQ(Caption(T::IdFigure), CFigures::GetFigureLabel(other));
    EXPECT_EQ(topo1->GetCode(), "KERB");
    EXPECT_EQ(topo1->GetActiveFigureNode(), nullptr) << "no node yet";

    // The first figure again, then deleted: line work ends, no figure shown.
    figures->ActivateFigure(started);
    EXPECT_EQ(topo1->GetFigureLabel(), CFigures::GetFigureLabel(started));
    EXPECT_EQ(topo1->GetActiveFigureNode(), started->last);
    // Queued before the call, since AskDeleteFigure puts its question while it runs. The check for
    // no pending answers then proves that the question was really asked.
    ModalScript::QueueAnswer(1); // yes
    EXPECT_EQ(figures->AskDeleteFigure(started), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // The deleted figure was the active one, so everything that refers to it must let go together:
    // the active figure, the line mode, the marked node and the label. The pointer started is not
    // used after this point.
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    EXPECT_EQ(app->LineMode, 0);
    EXPECT_EQ(topo1->GetActiveFigureNode(), nullptr);
    EXPECT_EQ(topo1->GetFigureLabel(), CLoadStr(TopoTexts::NoFigure));
    EXPECT_EQ(Caption(T::IdFigure), CLoadStr(TopoTexts::NoFigure));
}

// The large-font setting applied from the settings dialog: the bar's figure
// and code buttons take the larger captions, which still fit them.
TEST_F(TopoBar, TheLargeFontSettingRebuildsTheBarsControls)
{
    using T = CTopoToolbar1;
    app->ScreenWidth = 640;
    app->ScreenHeight = 480;
    frame->GetWidget()->resize(640, 480);
    topo1->SetCode(QStringLiteral("BOUNDARY"));
    // Measures the caption with the button's own font. The button is looked up on each call,
    // because applying the font setting rebuilds the controls and a kept widget pointer could be
    // stale.
    auto captionFits = [&](UINT id) {
        QWidget* w = topo1->Button(id)->GetWidget();
        const QFontMetrics m(w->font());
        EXPECT_LE(m.horizontalAdvance(w->property("text").toString()), w->width()) << id;
        EXPECT_LE(m.height(), w->height()) << id;
    };
    auto pixels = [&](UINT id) { return topo1->Button(id)->GetWidget()->font().pixelSize(); };
    struct Step
    {
        int large;
        const char* shot;
    };
    // Font size of the previous round; 0 marks the first round, which has nothing to compare with.
    int last = 0;
    // Large comes first and is compared with the scaled normal size of 13; the normal font is then
    // compared with the large size kept in last. In the reverse order, neither comparison would
    // hold.
    for (const Step& s : {Step{1, "topo_bar_large_font_640x480"}, Step{0, "topo_bar_normal_font_640x480"}}) {
        SCOPED_TRACE(s.large);
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
        ASSERT_NE(dlg, nullptr);
        auto* list = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(CSettingsDlg::Item::LargeFont));
        ASSERT_NE(list, nullptr);
        list->SelectByData(s.large, TRUE);
        // Selecting by data does not by itself stand in for the user's change, so the tree's
        // notification is sent as well before the dialog applies its settings.
        dlg->Tree().SendNotify(OTN_ITEMCHANGED, list);
        ASSERT_TRUE(dlg->ApplyAll());
        // The dialog is modeless and would otherwise stay in the way of the screenshot and of the
        // next round.
        dlg->HideModeless();
        EXPECT_EQ(app->LargeFont, s.large);
        if (last)
            EXPECT_LT(pixels(T::IdCode), last) << "back to the normal size";
        else
            EXPECT_GT(pixels(T::IdCode), app->GetHiDpi()->ScaleY(13)) << "larger than the normal size";
        EXPECT_EQ(pixels(T::IdFigure), pixels(T::IdCode));
        last = pixels(T::IdCode);
        Screenshot(QString::fromLatin1(s.shot));
        captionFits(T::IdCode);
        captionFits(T::IdFigure);
        ExpectControlsApart(topo1->GetWidget());
    }
}

TEST_F(MapBars, DrawingInAnEmptyJobAsksAndStoresTheFirstPoint)
{
    // No comes first because it must leave the job empty; after a yes, the stored point would keep
    // the second round from being asked.
    for (int yes : {0, 1}) {
        SCOPED_TRACE(yes);
        QStringList asked;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked << text;
            return yes;
        });
        // The second answer, for the point dialog, is queued only after a yes. Left over from a
        // no, it would be taken by the next round's question.
        if (yes) {
            ModalScript::QueueAnswer([](CDialog* d, const QString&) {
                auto* e = static_cast<CDlgEditPnts*>(d);
                e->PointIdEdit().SetWindowText("1");
                e->OnPointIdLeft();
                for (int i = 0; i < 3; ++i) {
                    e->CoordEdit(i).SetWindowText(QString::number(50 + i));
                    e->OnCoordinateLeft(i);
                }
                return IDOK;
            });
        }
        const int modeBefore = frame->GetMode();
        topo3->SendMessage(WM_COMMAND, CTopoToolbar3::IdDrawing, 0);
        // Fatal, because the next line reads asked[0].
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(CLoadStr(15100))) << asked[0].toStdString();
        // Works for both rounds: no point after the answer 0, one after the answer 1.
        EXPECT_EQ(doc->GetPoints()->GetPointCount(), yes);
        const QByteArray raw = ReadAll(app->GetRawFile()->GetPath());
        // Storing point 1 must also write its record to the raw file, and a declined question must
        // leave no trace there.
        EXPECT_EQ(raw.contains("SP,PN1,"), yes == 1) << raw.toStdString();
        EXPECT_EQ(frame->GetMode(), yes ? FrameModes::Drawing : modeBefore);
    }
}

TEST_F(MapBars, TheAlternativeBarsCommandsEnterTheirModes)
{
    struct Case
    {
        UINT command;
        FrameMode mode;
    };
    const Case cases[] = {
        // Without a line the offset bar asks for one first.
        {CTopoToolbar3::IdOffset, FrameModes::LineSelection},
        {CTopoToolbar3::IdInverse, FrameModes::PickIntoEdit},
        {CTopoToolbar3::IdPattern, FrameModes::Patterns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command starts from the normal mode, so a mode left by the row before cannot pass
        // for the result of this one.
        frame->SetMode(FrameModes::Normal);
        topo3->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(frame->GetMode(), c.mode);
    }
    // The staking page is pushed and run; with nothing connected it first
    // asks for an instrument (cancelled here).
    QStringList told;
    // The queued answer has to be in place before the command is sent, as the question comes up
    // while SendMessage is still running.
    QueueTold(told, 1);
    topo3->SendMessage(WM_COMMAND, CTopoToolbar3::IdStaking, 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(CInstProfDlg::TextTitle));
}

TEST_F(MapBars, TheMiniBarSwitchesItsFlagsAndBackToTheFullBar)
{
    frame->SetMode(FrameModes::Normal);
    // The full bar's hidden mini button still works when sent.
    EXPECT_FALSE(topo1->Button(CTopoToolbar1::IdMini)->IsWindowVisible());
    topo1->SendMessage(WM_COMMAND, CTopoToolbar1::IdMini, 0);
    ASSERT_EQ(frame->GetMode(), FrameModes::Mini);
    // Both toggles start checked, so the presses below switch their bars off.
    EXPECT_EQ(Checked(topo2, CTopoToolbar2::IdViewControl), 1);
    EXPECT_EQ(Checked(topo2, CTopoToolbar2::IdInstrumentBar), 1);
    EXPECT_TRUE(vc->IsBarShown());
    Click(topo2, CTopoToolbar2::IdViewControl);
    EXPECT_EQ(frame->GetMiniViewControl(), 0);
    EXPECT_FALSE(vc->IsBarShown());
    Click(topo2, CTopoToolbar2::IdInstrumentBar);
    EXPECT_EQ(frame->GetMiniInstrumentBar(), 0);
    Click(topo2, CTopoToolbar2::IdFullBar);
    EXPECT_EQ(frame->GetMode(), FrameModes::Normal);
    // Entering again copies the frame's flags into the toggles.
    frame->SetMiniViewControl(1);
    // The view control was switched off before leaving and its flag is now 1 again, while the
    // instrument bar's flag is still 0. The differing results show that the toggles are read from
    // the frame and not left as they were.
    frame->ShowMiniToolbar(1);
    EXPECT_EQ(Checked(topo2, CTopoToolbar2::IdViewControl), 1);
    EXPECT_EQ(Checked(topo2, CTopoToolbar2::IdInstrumentBar), 0);
}

// ------------------------------------------------------------------ layouts

TEST_F(MapBars, LayoutsFollowTheBarWidthAndTheScreen)
{
    // One row is a scaling and a bar width with the sizes each bar must give its controls.
    struct Case
    {
        int screenW, screenH; // scaling
        int width;
        // view control: button width, pan button width
        int vcButton, vcPan;
        // topo 1: figure left and width, edit rect
        int figX, figW;
        CRect edit;
        // topo 2: button width; topo 3: button width, last width
        int miniW, bar3W, bar3Last;
    };
    // At 320 x 240 sizes are the base ones; 640 x 480 doubles them.
    const Case cases[] = {
        {320, 240, 240, 33, 240 - 1 - 6 * 34 - 1, 99, 141, CRect(33, 46, 98, 64), 59, 39, 40},
        {320, 240, 320, 44, 320 - 1 - 6 * 45 - 1, 99, 221, CRect(33, 46, 98, 64), 79, 52, 55},
        {320, 240, 480, 60, 480 - 1 - 6 * 61 - 1, 99, 301, CRect(33, 46, 98, 64), 99, 65, 70},
        {640, 480, 480, 67, 480 - 1 - 6 * 68 - 1, 195, 285, CRect(65, 92, 194, 128), 119, 79, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << " screen, width " << c.width);
        // Before any Size call, since the bars work out their layout from the scaling in force at
        // that moment.
        app->GetHiDpi()->InitScaling(c.screenW, c.screenH);
        const int s = c.screenW / 320;
        Size(vc, c.width, 34 * s);
        EXPECT_EQ(Rect(vc, CViewControlDlg::IdPage), CRect(1, 0, 1 + c.vcButton, 34 * s));
        // Reset is in the third column: with buttons 33 wide and a gap of 1 it starts at 1 + 2 *
        // 34 = 69.
        EXPECT_EQ(Rect(vc, CViewControlDlg::IdReset).left, 1 + 2 * (c.vcButton + 1));
        EXPECT_EQ(Rect(vc, CViewControlDlg::IdPan).Width(), c.vcPan);
        EXPECT_EQ(Rect(vc, CViewControlDlg::IdHelp).Width(), c.vcButton);

        Size(topo1, c.width, 66 * s);
        // 66 / 2 - 1 = 32 at the base scaling and 132 / 2 - 1 = 65 at the doubled one. It is not
        // simply twice the base value, because the one-pixel gap does not grow.
        const int rowH = s == 1 ? 32 : 65; // half the height less one
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdLine), CRect(0, 0, 32 * s, rowH));
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdArc).left, 2 * (32 * s + 1));
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdFigure), CRect(c.figX, 0, c.figX + c.figW, rowH));
        // The bottom row: half the height less one, one pixel under the top row.
        const int codeTop = s == 1 ? 33 : 66, codeBottom = s == 1 ? 65 : 131;
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdCode), CRect(c.figX, codeTop, c.figX + c.figW, codeBottom));
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdMainMenu).left, 0);
        EXPECT_EQ(Rect(topo1, CTopoToolbar1::IdPointId), c.edit);

        topo2->CreateControls(); // made when mode 4 is first entered
        Size(topo2, c.width, 34 * s);
        topo2->LayOut(); // a hidden bar hears of no size
        CRect last = Rect(topo2, CTopoToolbar2::IdInstrumentBar);
        // The instrument button is the fourth of equal width: with 59 it runs from 3 * 60 = 180 to
        // 239.
        EXPECT_EQ(last, CRect(3 * (c.miniW + 1), 0, 3 * (c.miniW + 1) + c.miniW, 34 * s));

        Size(topo3, c.width, 40 * s);
        topo3->LayOut();
        EXPECT_EQ(Rect(topo3, CTopoToolbar3::IdMenu), CRect(0, 0, c.bar3W, 40 * s - 1));
        EXPECT_EQ(Rect(topo3, CTopoToolbar3::IdPattern).Width(), c.bar3Last);
    }
}

// -------------------------------------------------------------- screenshots

TEST_F(MapBars, MainWindowInModesThreeAndFour)
{
    JobPoint(Pnt("10", 0, 0, 0, "KERB"));
    struct Case
    {
        int w, h;
        bool mini;
        int topoKind; // 1: the alternative bar in mode 3
        const char* name;
    };
    const Case cases[] = {{640, 480, false, 0, "map-bars-mode3-640x480"},
                          {480, 640, false, 0, "map-bars-mode3-480x640"},
                          {640, 480, false, 1, "map-bars-mode3-bar3-640x480"},
                          {640, 480, true, 0, "map-bars-mode4-640x480"},
                          {480, 640, true, 0, "map-bars-mode4-480x640"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->Landscape = c.w > c.h ? 1 : 0;
        app->GetHiDpi()->InitScaling(c.w, c.h);
        frame->MoveWindow(CRect(0, 0, c.w, c.h));
        // The bar kind is set before the mode is chosen, so that the mode's bars already come up
        // with the right one.
        frame->SetTopoBarKind(c.topoKind);
        frame->ShowMiniToolbar(c.mini ? 1 : 0);
        EXPECT_EQ(frame->GetMode(), c.mini ? FrameModes::Mini : FrameModes::Normal);
        frame->UpdateToolbars(1);
        frame->RecalcLayout();
        EXPECT_TRUE(vc->IsBarShown());
        // The casts give the branches a common pointer type. The three checks below then demand
        // that exactly this one of the topo bars is shown.
        CXGToolbar* topo = c.mini ? static_cast<CXGToolbar*>(topo2) : c.topoKind ? static_cast<CXGToolbar*>(topo3) : topo1;
        EXPECT_EQ(topo1->IsBarShown(), topo == topo1);
        EXPECT_EQ(topo2->IsBarShown(), topo == topo2);
        EXPECT_EQ(topo3->IsBarShown(), topo == topo3);
        // Lets posted layout and resize events run before the geometries are read.
        QApplication::processEvents();
        // No control of a shown bar lies outside its bar or on another.
        for (CXGToolbar* bar : {static_cast<CXGToolbar*>(vc), topo}) {
            const QRect inside = bar->GetWidget()->rect();
            std::vector<QRect> seen;
            // Direct children only: their geometry is relative to the bar, while that of deeper
            // widgets is relative to their own parent and could not be compared here.
            for (QWidget* child : bar->GetWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // isVisibleTo also answers correctly when the main window is not on the screen,
                // where isVisible would be false for every child and the loop would check nothing.
                if (!child->isVisibleTo(bar->GetWidget()))
                    continue;
                EXPECT_TRUE(inside.contains(child->geometry())) << child->metaObject()->className();
                // Each child is compared with those before it, which covers every pair once.
                for (const QRect& r : seen)
                    EXPECT_FALSE(r.intersects(child->geometry()));
                seen.push_back(child->geometry());
            }
        }
        // grab() renders the widget itself, so this picture needs no visible window, unlike the
        // capture of the screen below.
        const QImage shot = frame->GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(cmdtest::ScreenshotPath(c.name));
        // On a real X server the screen itself, for the first case.
        const QString screen = qEnvironmentVariable("QV_MAPBARS_SCREENSHOT");
        // c is a reference into the array, so comparing addresses identifies the first row. The
        // variable is set by the X server test at the end, and without it this step is skipped.
        if (&c == &cases[0] && !screen.isEmpty() && apptest::OnXServer()) {
            frame->GetWidget()->show();
            // The capture takes the whole root window, so it must wait until the window is visible
            // and its pending events have been handled.
            ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetWidget()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_TRUE(apptest::RunTool("import", {"-window", "root", screen}));
        }
    }
}

// The main window in mode 3 on a private X server.
TEST(MapBarsOnAnXServer, TheMainWindowShowsTheBars)
{
    // Lives until the end of the test, so the server is there for the whole of the run started
    // below.
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    // Both strings must match the test above exactly: its full name, and the environment variable
    // it reads for the picture's path. Renaming either there means changing it here as well.
    apptest::RunThisTestOnXServer(x, "MapBars.MainWindowInModesThreeAndFour", "QV_MAPBARS_SCREENSHOT",
                                  "map-bars-xvfb.png");
}

} // namespace
