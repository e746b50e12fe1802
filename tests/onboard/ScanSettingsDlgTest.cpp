// The scan settings dialog and its four pages, driven through their
// controls in real modal runs: the resolution forms and their units, the
// distance filter's limits, the type and video pages, switching tabs, the
// checks of Next and what survives between showings.
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "ScanDialogTestSupport.h"
#include "exchange/osxml/OsXml.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanSetPage.h"
#include "onboard/scan/dialogs/ScanSettingsDlg.h"

namespace {

using scandlgtest::Box;

// Each test gets a fresh fixture, so changes to the record or to the dialog's remembered tab last
// from one Show to the next within a test but not into another test. Tests that need a clean state
// for each row build their own record and dialog instead.
class ScanSettings : public scandlgtest::ScanDialogTest
{
protected:
    // One showing of the dialog; act drives it and must end it.
    int Show(const std::function<void()>& act, int startOnVideo = 0)
    {
        // The dialog gets the record's address and works on it directly, so tests read results
        // from the record while the dialog is still up. A nonzero startOnVideo opens the video tab
        // first.
        dlg.SetParameters(&record, startOnVideo);
        return dlgtest::RunShown(dlg, act);
    }
    // The four accessors cast without a check, so each index must match the page class built
    // there: 0 type, 1 resolution, 2 distance, 3 video. If the tab order changes, these must
    // change with it.
    CScanSetPage_Type& TypePage() { return *static_cast<CScanSetPage_Type*>(dlg.Tabs().GetPage(0)); }
    CScanSetPage_Res& ResPage() { return *static_cast<CScanSetPage_Res*>(dlg.Tabs().GetPage(1)); }
    CScanSetPage_Dist& DistPage() { return *static_cast<CScanSetPage_Dist*>(dlg.Tabs().GetPage(2)); }
    CScanSetPage_Video& VideoPage() { return *static_cast<CScanSetPage_Video*>(dlg.Tabs().GetPage(3)); }
    QTabBar* Bar() { return qobject_cast<QTabBar*>(dlg.Tabs().GetWidget()); }
    // Sends a real mouse click to the middle of the tab, so the bar's own switching runs. Most
    // tests call SelectPage instead, which needs no tab geometry.
    void ClickTab(int i)
    {
        const CRect r = dlg.Tabs().GetItemRect(i);
        QTest::mouseClick(Bar(), Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    QString Shown(CWnd& field) { return field.GetWindowText(); }

    // Declared before the dialog, so it is destroyed after it and the pointer given by
    // SetParameters stays valid for the dialog's whole life.
    CScanParameters record;
    CScanSettingsDlg dlg;
};

TEST_F(ScanSettings, OpensWithFourTabsLaidOutUnderTheHeader)
{
    app->SetScreen(640, 480, true);
    const int result = Show([&] {
        ASSERT_NE(Bar(), nullptr);
        EXPECT_EQ(dlg.GetTitle(), CLoadStr(15712));
        ASSERT_EQ(dlg.Tabs().GetItemCount(), 4);
        EXPECT_EQ(dlg.Tabs().GetItemText(0), CLoadStr(93500));
        EXPECT_EQ(dlg.Tabs().GetItemText(1), CLoadStr(15710));
        EXPECT_EQ(dlg.Tabs().GetItemText(2), CLoadStr(15711));
        EXPECT_EQ(dlg.Tabs().GetItemText(3), QStringLiteral("Video"));
        EXPECT_EQ(dlg.GetHelpPage(), help.filePath("screen-scan-settings.htm"));
        EXPECT_EQ(dlg.Tabs().GetDlgCtrlID(), CScanSettingsDlg::IdTabs);
        const CRect strip = dlg.StripRect();
        const CRect client = dlg.GetClientRect();
        EXPECT_EQ(strip.left, client.left + DlgScaleX(1));
        EXPECT_EQ(strip.top, client.top + DlgScaleY(25));
        EXPECT_EQ(strip.Height(), DlgScaleY(32));
        EXPECT_LE(strip.Width(), DlgScaleX(400));
        for (int i = 0; i < 4; ++i) {
            const CRect tab = dlg.Tabs().GetItemRect(i);
            // A tab takes about a quarter of the strip but never less than 50 units. Unscaled, a
            // strip of 400 asks for 400 / 4 - 3 = 97, and the floor of 50 takes over once the
            // strip is narrower than 212.
            EXPECT_GE(tab.Width(), std::max(DlgScaleX(50), strip.Width() / 4 - DlgScaleX(3))) << i;
            EXPECT_EQ(tab.Height(), DlgScaleY(25)) << i;
        }
        // Pages sit under the strip, above the bottom buttons, one shown.
        for (int i = 0; i < 4; ++i) {
            QWidget* w = dlg.Tabs().GetPage(i)->GetWidget();
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->isWindow());
            EXPECT_EQ(w->geometry().top(), strip.bottom + 1) << i;
            EXPECT_EQ(w->geometry().width(), strip.Width()) << i;
            EXPECT_EQ(w->isVisible(), i == 0) << i;
            // The bottom 32 scaled units of the client belong to the buttons, so a page that
            // reached into them would cover the controls that end the dialog.
            EXPECT_LE(w->geometry().bottom(), client.bottom - DlgScaleY(32)) << i;
            // At high resolution the pages take the template's face.
            EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma")) << i;
        }
        PressLeft(dlg);
    });
    EXPECT_EQ(result, CScanSettingsDlg::ResultLeave);
}

TEST_F(ScanSettings, SpacingsAtTheReferenceDistanceGiveTheResolution)
{
    // Reference distance, spacing typed, and the horizontal resolution that
    // results (-1: the one before stays).
    const struct
    {
        const char* reference;
        const char* spacing;
        double degrees;
    } cases[] = {
        {"20", "0.0349", std::asin(0.0349 / 20.0) * 180.0 / M_PI},
        {"20", "0", -1},
        {"20", "-0.5", -1},
        {"20", "0.0005", -1}, // not above zero by more than a millimetre
        {"20", "abc", -1},
        {"20", "25", -1}, // past the reference distance: no angle gives it
        {"10", "10", 90.0},
    };
    Show([&] {
        dlg.Tabs().SelectPage(1);
        CScanSetPage_Res& p = ResPage();
        ASSERT_EQ(p.GetForm(), CScanSetPage_Res::FormSpacing);
        for (const auto& c : cases) {
            // A known angle goes in before every row, so a refused spacing shows up as 0.25 still
            // standing and not as the result of the row before.
            record.SetHzResolution(0.25);
            p.FillFromRecord();
            // The reference goes in first because the spacing is turned into an angle with it:
            // asin(spacing / reference). For 0.0349 at 20 that is asin(0.001745), about 0.1
            // degrees; for 10 at 10 it is asin(1), the largest angle possible.
            TypeAndLeave(p.Edit(CScanSetPage_Res::FieldRef), c.reference);
            TypeAndLeave(p.Edit(CScanSetPage_Res::FieldHzSpacing), c.spacing);
            const double expected = c.degrees < 0 ? 0.25 : c.degrees;
            EXPECT_NEAR(record.GetHzResolution(), expected, 1e-9) << c.reference << " " << c.spacing;
            // A spacing of 25 at 20 would ask for asin(1.25), which is not a number. The record
            // must never take that value.
            EXPECT_TRUE(std::isfinite(record.GetHzResolution())) << c.spacing;
            EXPECT_DOUBLE_EQ(record.GetRefDistance(), QString(c.reference).toDouble());
            // The field shows what the record now gives, in the job's format.
            EXPECT_EQ(Shown(p.Edit(CScanSetPage_Res::FieldHzSpacing)),
                      units.FormatLength(record.GetRefDistance() * std::sin(expected * M_PI / 180.0), 0, UL_Metre, UL_Job, -1));
        }
        // Ties the first row to a plain figure, since the expected values in the table use the
        // same formula as the check: 0.0349 at 20 comes to 0.09998 degrees, well within the
        // tolerance.
        EXPECT_NEAR(std::asin(0.0349 / 20.0) * 180.0 / M_PI, 0.1, 1e-4);
        PressLeft(dlg);
    });
    // A refused spacing is put back silently. No message box may appear either on leaving the
    // field or on the left button.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanSettings, InAFeetJobTheReferenceAndSpacingsAreShownAndReadInFeet)
{
    // The same spacing gives the same angle in either unit.
    CScanParameters metreRecord;
    double metreAngle = 0;
    {
        // The first showing runs in the default unit and leaves its angle in metreAngle, asin(0.1
        // / 20) or about 0.2865 degrees, for the feet run to match.
        Show([&] {
            dlg.Tabs().SelectPage(1);
            TypeAndLeave(ResPage().Edit(CScanSetPage_Res::FieldRef), "20");
            TypeAndLeave(ResPage().Edit(CScanSetPage_Res::FieldVSpacing), "0.1");
            metreAngle = record.GetVResolution();
            PressLeft(dlg);
        });
    }
    units.SetUnitLen(UL_UsFoot);
    record.SetRefDistance(20.0);
    // Replaces the angle left by the first showing. Without this, a feet entry that was ignored
    // would still match metreAngle and the test would pass for nothing.
    record.SetVResolution(0.5);
    Show([&] {
        CScanSetPage_Res& p = ResPage();
        EXPECT_EQ(Shown(p.Edit(CScanSetPage_Res::FieldRef)), units.FormatLength(20.0, 0, UL_Metre, UL_Job, -1));
        // 20 m divided by 0.3048006 is 65.6167 US survey feet, which the field rounds to 65.617.
        EXPECT_TRUE(Shown(p.Edit(CScanSetPage_Res::FieldRef)).startsWith(QStringLiteral("65.617")));
        const QString feet = QString::number(0.1 / 0.3048006096012192, 'f', 6);
        TypeAndLeave(p.Edit(CScanSetPage_Res::FieldVSpacing), feet);
        // The text carries six decimals, so it can be off by 0.0000005 ft, some 0.00000015 m. Over
        // 20 m that moves the angle by less than half a millionth of a degree, which is why the
        // tolerance is wider here than for the metre angle.
        EXPECT_NEAR(record.GetVResolution(), metreAngle, 1e-6);
        // The reference stays in metres.
        EXPECT_DOUBLE_EQ(record.GetRefDistance(), 20.0);
        TypeAndLeave(p.Edit(CScanSetPage_Res::FieldRef), "100");
        EXPECT_NEAR(record.GetRefDistance(), 100 * 0.3048006096012192, 1e-9);
        PressLeft(dlg);
    }, 0);
    EXPECT_NEAR(metreAngle, std::asin(0.1 / 20) * 180 / M_PI, 1e-9);
}

TEST_F(ScanSettings, TheAngleFormReadsStepsInTheJobsAngleFormat)
{
    units.SetUnitAng(UA_Dms);
    Show([&] {
        dlg.Tabs().SelectPage(1);
        CScanSetPage_Res& p = ResPage();
        // Chooses the entry through the list and its control id, so the page handles the change as
        // it would a user's choice and swaps the two sets of fields.
        dlgtest::ChooseInList(p, p.FormList(), CScanSetPage_Res::IdForm, CScanSetPage_Res::FormAngle);
        EXPECT_EQ(p.GetForm(), CScanSetPage_Res::FormAngle);
        // The angle fields are up, the spacing ones and the button down.
        EXPECT_TRUE(p.Edit(CScanSetPage_Res::FieldHzStep).IsWindowVisible());
        EXPECT_FALSE(p.Edit(CScanSetPage_Res::FieldRef).IsWindowVisible());
        EXPECT_FALSE(p.MeasureButton().IsWindowVisible());
        EXPECT_EQ(Shown(p.Edit(CScanSetPage_Res::FieldHzStep)), units.FormatAngle(0.1, 0, UA_DecDeg, UA_Job, -1));
        TypeAndLeave(p.Edit(CScanSetPage_Res::FieldHzStep), "0.0030");   // 0 deg 00' 30"
        EXPECT_NEAR(record.GetHzResolution(), 30.0 / 3600.0, 1e-9);
        // An untouched field is not read back from its rounded text.
        record.SetVResolution(0.123456789);
        p.FillFromRecord();
        // Only the horizontal step is edited, to one minute. Leaving it must not make the page
        // read the vertical step too, whose rounded text could not give back 0.123456789 exactly.
        TypeAndLeave(p.Edit(CScanSetPage_Res::FieldHzStep), "0.0100");
        EXPECT_DOUBLE_EQ(record.GetVResolution(), 0.123456789);
        PressLeft(dlg);
    });
}

// What Next says for each bad page, and where it leaves the user.
TEST_F(ScanSettings, NextStopsAtTheFirstFailingPageWithItsBoxTabAndControl)
{
    using Pages = CScanSetTabCtrl;
    // One row is a way to spoil the settings and the result expected from Next. setUp runs with
    // the dialog already up and may work through the controls or change the record underneath
    // them; message is a string id, tab a page index and control an id on that page.
    struct Case
    {
        const char* name;
        std::function<void(CScanSettingsDlg&, CScanParameters&)> setUp;
        int message;
        int tab;
        UINT control;
    };
    // These take the dialog as an argument because every row runs on a dialog of its own; the
    // fixture's ResPage and DistPage would reach the wrong one.
    auto res = [](CScanSettingsDlg& d) -> CScanSetPage_Res& { return *static_cast<CScanSetPage_Res*>(d.Tabs().GetPage(Pages::PageRes)); };
    auto dist = [](CScanSettingsDlg& d) -> CScanSetPage_Dist& { return *static_cast<CScanSetPage_Dist*>(d.Tabs().GetPage(Pages::PageDist)); };
    const Case cases[] = {
        {"reference 0",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageRes);
             TypeAndLeave(res(d).Edit(CScanSetPage_Res::FieldRef), "0");
         },
         15716, Pages::PageRes, CScanSetPage_Res::IdRefDistance},
        {"negative reference",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageRes);
             TypeAndLeave(res(d).Edit(CScanSetPage_Res::FieldRef), "-20");
         },
         15716, Pages::PageRes, CScanSetPage_Res::IdRefDistance},
        {"no horizontal step",
         [&](CScanSettingsDlg& d, CScanParameters& r) {
             // The step is spoilt in the record and not typed. Choosing the angle form then
             // decides the message: a bad step gives 15719 or 15720 there, while in the spacing
             // form a bad vertical value gives 15718.
             r.SetHzResolution(0.0);
             CScanSetPage_Res& p = res(d);
             dlgtest::ChooseInList(p, p.FormList(), CScanSetPage_Res::IdForm, CScanSetPage_Res::FormAngle);
         },
         15719, Pages::PageRes, CScanSetPage_Res::IdHzStep},
        {"vertical step not a number",
         [&](CScanSettingsDlg& d, CScanParameters& r) {
             r.SetVResolution(std::nan(""));
             CScanSetPage_Res& p = res(d);
             dlgtest::ChooseInList(p, p.FormList(), CScanSetPage_Res::IdForm, CScanSetPage_Res::FormAngle);
         },
         15720, Pages::PageRes, CScanSetPage_Res::IdVStep},
        {"no vertical spacing",
         [](CScanSettingsDlg&, CScanParameters& r) { r.SetVResolution(std::nan("")); },
         15718, Pages::PageRes, CScanSetPage_Res::IdVSpacing},
        {"empty minimum",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageDist);
             // The limits are checked only while the filter is on. With it off, even a minimum of
             // 9 and a maximum of 3 get through, as the test of the stored limits shows.
             dist(d).FilterBox().SetCheck(1);
             TypeAndLeave(dist(d).MaxEdit(), "50");
         },
         15724, Pages::PageDist, CScanSetPage_Dist::IdMin},
        {"minimum as maximum",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageDist);
             dist(d).FilterBox().SetCheck(1);
             TypeAndLeave(dist(d).MinEdit(), "5");
             // Half a millimetre above the minimum counts as no range at all. A maximum of 5.002,
             // two millimetres above, is accepted in the test of the stored limits.
             TypeAndLeave(dist(d).MaxEdit(), "5.0005");
         },
         15723, Pages::PageDist, CScanSetPage_Dist::IdMin},
        {"unreadable maximum",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageDist);
             dist(d).FilterBox().SetCheck(1);
             TypeAndLeave(dist(d).MinEdit(), "5");
             // Typed but not left, so the bad text is still in the field when Next is pressed and
             // the check itself has to find it.
             Type(dist(d).MaxEdit(), "x5");
         },
         15722, Pages::PageDist, CScanSetPage_Dist::IdMax},
        {"negative limits",
         [&](CScanSettingsDlg& d, CScanParameters&) {
             d.Tabs().SelectPage(Pages::PageDist);
             dist(d).FilterBox().SetCheck(1);
             // The two limits are in the right order, -9 below -2, so the order check has nothing
             // to object to. The minimum is refused for its sign, with the same message as an
             // empty one.
             TypeAndLeave(dist(d).MinEdit(), "-9");
             TypeAndLeave(dist(d).MaxEdit(), "-2");
         },
         15724, Pages::PageDist, CScanSetPage_Dist::IdMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and dialog for each row, since a dialog remembers the tab where its last
        // Next stopped and a record keeps the bad values. The record comes first so that it
        // outlives the dialog.
        CScanParameters r;
        CScanSettingsDlg d;
        boxes.clear();
        int tabAfter = -1;
        QWidget* focused = nullptr;
        QWidget* controlWidget = nullptr;
        QString selected, text;
        d.SetParameters(&r, 0);
        const int result = dlgtest::RunShown(d, [&] {
            c.setUp(d, r);
            // The answer has to be ready before the press, because the message box opens inside
            // PressRight and would otherwise wait for a user.
            AnswerBox();
            PressRight(d);
            EXPECT_FALSE(d.IsEnding());
            tabAfter = d.Tabs().GetCurSel();
            focused = QApplication::focusWidget();
            // Stays null when the page has no such control, and the ASSERT_NE after the run then
            // reports it. The widget pointers are only compared once the run is over, not
            // followed.
            controlWidget = d.Tabs().GetPage(c.tab)->GetDlgItem(c.control) ? d.Tabs().GetPage(c.tab)->GetDlgItem(c.control)->GetWidget() : nullptr;
            if (auto* e = qobject_cast<QLineEdit*>(focused)) {
                selected = e->selectedText();
                text = e->text();
            }
            PressLeft(d);
        });
        EXPECT_EQ(result, CScanSettingsDlg::ResultLeave);
        // Exactly one box proves that Next stops at the first failure and does not go on to report
        // the other pages.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, CLoadStr(15715));
        EXPECT_EQ(boxes[0].text, CLoadStr(c.message));
        EXPECT_EQ(tabAfter, c.tab);
        // The next showing opens where the user was sent.
        EXPECT_EQ(d.GetCurrentTab(), c.tab);
        ASSERT_NE(controlWidget, nullptr);
        EXPECT_EQ(focused, controlWidget);
        // The whole text must be selected, so that typing replaces the bad value. For the empty
        // minimum both strings are empty, and there the focus comparison above is what carries the
        // check.
        EXPECT_EQ(selected, text);
    }
}

// The dialog's own controls that do not read stop Next before any page is
// checked: no box, the same tab, the dialog up and the remembered tab kept.
TEST_F(ScanSettings, NextDoesNothingWhenTheDialogsControlsDoNotRead)
{
    // Stands in for a dialog whose controls cannot be read. Each exchange is logged as 0 for
    // filling or 1 for reading; filling succeeds, and reading succeeds only once the test sets
    // readable.
    struct Unreadable : CScanSettingsDlg
    {
        BOOL ExchangeData(BOOL save) override
        {
            exchanges << (save ? 1 : 0);
            return save ? readable : TRUE;
        }
        QList<int> exchanges;
        BOOL readable = FALSE;
    } d;
    CScanParameters r;
    r.SetRefDistance(0.0); // the resolution page would fail
    d.SetParameters(&r, 0);
    const int result = dlgtest::RunShown(d, [&] {
        // Filled when it opens.
        EXPECT_EQ(d.exchanges, QList<int>{0});
        d.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
        // Answered should a check run after all.
        AnswerBox();
        PressRight(d);
        EXPECT_FALSE(d.IsEnding());
        // A box here means a page was checked after all. The run is ended at once, since going on
        // would only bury that failure under later ones.
        if (!boxes.empty()) {
            ADD_FAILURE() << "a page was checked";
            PressLeft(d);
            return;
        }
        EXPECT_EQ(d.Tabs().GetCurSel(), CScanSetTabCtrl::PageDist);
        EXPECT_EQ(d.GetCurrentTab(), CScanSetTabCtrl::PageType) << "not remembered from a Next that did nothing";
        // Once they read, Next goes on to the pages' checks.
        d.readable = TRUE;
        PressRight(d);
        EXPECT_FALSE(d.IsEnding());
        EXPECT_EQ(boxes.size(), 1u);
        // The press is made from the distance tab, but the pages are checked from the first one
        // on. The type page passes and the reference of 0 stops Next at the resolution page, which
        // comes to the front.
        EXPECT_EQ(d.Tabs().GetCurSel(), CScanSetTabCtrl::PageRes);
        PressLeft(d);
    });
    EXPECT_EQ(result, CScanSettingsDlg::ResultLeave);
    // One fill on opening, one refused read and one accepted read. The left button adds none, so
    // leaving does not read the dialog's controls.
    EXPECT_EQ(d.exchanges, (QList<int>{0, 1, 1}));
}

// The current page goes with the dialog window when it moves: it stays under
// the strip and takes the client's height less the bottom band; the hidden
// pages keep their places.
TEST_F(ScanSettings, TheCurrentPageFollowsTheMovedDialog)
{
    app->SetScreen(640, 480, true);
    Show([&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
        QWidget* current = ResPage().GetWidget();
        QWidget* hidden = DistPage().GetWidget();
        ASSERT_NE(current, nullptr);
        ASSERT_NE(hidden, nullptr);
        const QRect hiddenBefore = hidden->geometry();
        QWidget* window = dlg.GetWidget();
        window->move(window->pos() + QPoint(DlgScaleX(7), DlgScaleY(5)));
        // Lets the move reach the dialog, which places the page again in response; the geometry
        // read below would otherwise be the old one.
        QApplication::processEvents();
        const CRect strip = dlg.StripRect();
        const CRect client = dlg.GetClientRect();
        EXPECT_EQ(current->geometry().top(), strip.bottom + 1);
        EXPECT_EQ(current->geometry().left(), strip.left - 1);
        EXPECT_EQ(current->geometry().width(), strip.Width());
        // Unscaled and from a client top of 0, the strip ends at 25 + 32 = 57 and the page starts
        // at 58. A height of the client less 100 then ends 42 above the client's bottom, clear of
        // the button band of 32.
        EXPECT_EQ(current->geometry().height(), client.Height() - DlgScaleY(100));
        EXPECT_TRUE(current->isVisible());
        EXPECT_EQ(hidden->geometry(), hiddenBefore);
        PressLeft(dlg);
    });
}

TEST_F(ScanSettings, DistanceLimitsThatPassAreStoredInMetres)
{
    // Filter, minimum and maximum typed, and what the record then holds.
    const struct
    {
        int filter;
        const char* minimum;
        const char* maximum;
        double storedMin, storedMax;
    } cases[] = {
        {1, "5", "5.002", 5.0, 5.002},
        {1, "2", "", 2.0, CScanSetPage_Dist::NoMaximum}, // no upper limit
        {0, "", "", CScanSetPage_Dist::NoMinimum, CScanSetPage_Dist::NoMaximum},
        {0, "9", "3", 9.0, 3.0}, // off: kept as typed
    };
    for (const auto& c : cases) {
        // Maximum is a plain C string, so the separator is made a std::string to let the parts be
        // joined.
        SCOPED_TRACE(c.minimum + std::string("/") + c.maximum);
        CScanParameters r;
        CScanSettingsDlg d;
        boxes.clear();
        d.SetParameters(&r, 0);
        const int result = dlgtest::RunShown(d, [&] {
            d.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
            auto& p = *static_cast<CScanSetPage_Dist*>(d.Tabs().GetPage(CScanSetTabCtrl::PageDist));
            p.FilterBox().SetCheck(c.filter);
            TypeAndLeave(p.MinEdit(), c.minimum);
            TypeAndLeave(p.MaxEdit(), c.maximum);
            PressRight(d);
        });
        EXPECT_EQ(result, CScanSettingsDlg::ResultNext);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(r.GetDistFilter(), c.filter);
        // The record must hold exactly the value typed, or the page's NoMinimum or NoMaximum
        // constant where the field was left empty.
        EXPECT_DOUBLE_EQ(r.GetMinDistance(), c.storedMin);
        EXPECT_DOUBLE_EQ(r.GetMaxDistance(), c.storedMax);
    }
    // In a feet job a limit is typed in feet and kept in metres.
    units.SetUnitLen(UL_IntlFoot);
    CScanParameters r;
    CScanSettingsDlg d;
    d.SetParameters(&r, 0);
    EXPECT_EQ(dlgtest::RunShown(d, [&] {
                  d.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
                  auto& p = *static_cast<CScanSetPage_Dist*>(d.Tabs().GetPage(CScanSetTabCtrl::PageDist));
                  TypeAndLeave(p.MinEdit(), "10");
                  EXPECT_TRUE(p.MinEdit().GetWindowText().startsWith(QStringLiteral("10.000")));
                  PressRight(d);
              }),
              CScanSettingsDlg::ResultNext);
    // The limit is stored although the filter was not touched: 10 international feet at 0.3048 m
    // each are 3.048 m.
    EXPECT_NEAR(r.GetMinDistance(), 3.048, 1e-9);
}

TEST_F(ScanSettings, ARectangleWithPolygonPointsIsEmptiedOnNext)
{
    QString ignored;
    for (int i = 0; i < 3; ++i)
        record.AddPoint(10.0 * i, 80.0 + i, -99999999.0, 0, 0, ignored);
    const int result = Show([&] {
        CScanSetPage_Type& p = TypePage();
        // The test has set no type up to here; it has only added three points.
        EXPECT_EQ(p.TypeList().GetSelData(), CScanParameters::TypePolygon);
        EXPECT_EQ(dlgtest::ComboData(p.TypeList()), (QList<int>{0, 2, 1, 4}));
        // Selected by the stored value, because the entries are not in numerical order: the list
        // runs 0, 2, 1, 4, so a position and a type value are different things.
        p.TypeList().SelectByData(CScanParameters::TypeRectangle, 1);
        p.RateList().SetCurSel(2);
        p.SnrBox().SetCheck(0);
        p.ArtifactBox().SetCheck(1);
        PressRight(dlg);
    });
    EXPECT_EQ(result, CScanSettingsDlg::ResultNext);
    EXPECT_EQ(record.GetScanType(), CScanParameters::TypeRectangle);
    EXPECT_EQ(record.GetPointCount(), 0);
    EXPECT_EQ(record.GetScanRate(), 2);
    EXPECT_EQ(record.GetStoreSnr(), 0);
    EXPECT_EQ(record.GetArtifactFilter(), 1);
    // A polygon keeps its points.
    for (int i = 0; i < 3; ++i)
        record.AddPoint(10.0 * i, 80.0 + i, -99999999.0, 0, 0, ignored);
    // The record is still a rectangle from the first showing, and Next would empty the new points
    // again if the type were not set back.
    record.SetScanType(CScanParameters::TypePolygon);
    EXPECT_EQ(Show([&] { PressRight(dlg); }), CScanSettingsDlg::ResultNext);
    EXPECT_EQ(record.GetPointCount(), 3);
}

// Each entry of the rate list is named as the instrument and the export
// name the rate it stands for: the first is the full rate, not the lowest.
TEST_F(ScanSettings, TheRateListNamesEachRateAsTheExportDoes)
{
    QStringList shown, exported;
    const int result = Show([&] {
        CScanSetPage_Type& p = TypePage();
        for (int i = 0; i < p.RateList().GetCount(); ++i) {
            shown << p.RateList().GetLBText(i);
            COsScan scan;
            // The export is given the entry's stored value and not its position, so the comparison
            // holds even if the list is put in another order.
            scan.SetScanRate(int(p.RateList().GetItemData(i)));
            exported << scan.GetScanRate();
        }
        PressRight(dlg);
    });
    EXPECT_EQ(result, CScanSettingsDlg::ResultNext);
    // Without a fixed count, two empty lists would be equal and the test would prove nothing.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown, exported);
}

TEST_F(ScanSettings, DomeScansHideTheVideoControlsAndShowTheNote)
{
    const struct
    {
        int type;
        bool dome;
    } cases[] = {{CScanParameters::TypeFullDome, true}, {CScanParameters::TypePartialDome, true},
                 {CScanParameters::TypeRectangle, false}, {CScanParameters::TypePolygon, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CScanParameters r;
        r.SetScanType(c.type);
        // Video starts switched on, so that the dome rows can show it being switched off.
        r.SetVideoOn(1);
        CScanSettingsDlg d;
        d.SetParameters(&r, 1);
        dlgtest::RunShown(d, [&] {
            EXPECT_EQ(d.Tabs().GetCurSel(), CScanSetTabCtrl::PageVideo);
            auto& p = *static_cast<CScanSetPage_Video*>(d.Tabs().GetPage(CScanSetTabCtrl::PageVideo));
            EXPECT_EQ(p.IsWindowVisible(), true);
            for (int n = 0; n < 6; ++n) {
                EXPECT_EQ(p.VideoControl(n)->IsWindowVisible(), !c.dome) << n;
                EXPECT_EQ(p.VideoControl(n)->IsWindowEnabled() != FALSE, !c.dome) << n;
            }
            EXPECT_EQ(p.Note().IsWindowVisible(), c.dome);
            EXPECT_EQ(p.VideoButton().GetCheck(), c.dome ? 0 : 1);
            PressLeft(d);
        });
        // A dome clears the record's video flag merely by showing the page: the dialog was left
        // with the left button, and Next never ran.
        EXPECT_EQ(r.GetVideoOn(), c.dome ? 0 : 1);
    }
}

TEST_F(ScanSettings, TheVideoOptionsFollowTheButtonAndTheMode)
{
    // A type that is no dome, since a dome would hide the very controls this test works.
    record.SetScanType(CScanParameters::TypePolygon);
    record.SetVideoMode(1);
    record.SetVideoInterval(7);
    const int result = Show([&] {
        CScanSetPage_Video& p = VideoPage();
        // Made with mode 1: the level starts at its top.
        EXPECT_EQ(p.LevelSlider().GetPos(), 10);
        EXPECT_EQ(p.IntervalList().GetCurSel(), 0); // 7 is no choice: the first
        for (int n = 0; n < 6; ++n)
            EXPECT_FALSE(p.VideoControl(n)->IsWindowEnabled()) << n;
        QTest::mouseClick(p.VideoButton().GetWidget(), Qt::LeftButton);
        EXPECT_EQ(record.GetVideoOn(), 1);
        for (int n = 0; n < 6; ++n)
            EXPECT_TRUE(p.VideoControl(n)->IsWindowEnabled()) << n;
        dlgtest::ChooseInList(p, p.ModeList(), CScanSetPage_Video::IdMode, 0);
        EXPECT_EQ(record.GetVideoMode(), 0);
        // Changing the mode moves the level as well: mode 1 began at 10 and mode 0 puts it back to
        // 0. The level of 4 is therefore set after the mode, or it would be lost.
        EXPECT_EQ(p.LevelSlider().GetPos(), 0);
        p.IntervalList().SetCurSel(1);
        p.LevelSlider().SetPos(4);
        PressRight(dlg);
    }, 1);
    EXPECT_EQ(result, CScanSettingsDlg::ResultNext);
    // The second entry of the interval list stands for 5. The 7 the record began with matched no
    // entry and is gone.
    EXPECT_EQ(record.GetVideoInterval(), 5);
    EXPECT_EQ(record.GetVideoLevel(), 4);
    EXPECT_EQ(record.GetVideoOn(), 1);
}

TEST_F(ScanSettings, SwitchingTabsWritesTheOldPageAndFillsTheNew)
{
    Show([&] {
        ClickTab(CScanSetTabCtrl::PageDist);
        EXPECT_EQ(dlg.Tabs().GetCurrentPage(), CScanSetTabCtrl::PageDist);
        EXPECT_TRUE(DistPage().IsWindowVisible());
        EXPECT_FALSE(TypePage().IsWindowVisible());
        // Typed but not left: the switch writes it.
        Type(DistPage().MinEdit(), "7.5");
        DistPage().FilterBox().SetCheck(1);
        // Changed behind the dialog's back while another page is up, so the resolution page can
        // show 42 only if it is filled afresh when it comes to the front.
        record.SetRefDistance(42.0);
        ClickTab(CScanSetTabCtrl::PageRes);
        EXPECT_DOUBLE_EQ(record.GetMinDistance(), 7.5);
        EXPECT_EQ(record.GetDistFilter(), 1);
        // The new page shows what the record holds now.
        EXPECT_EQ(ResPage().Edit(CScanSetPage_Res::FieldRef).GetWindowText(), units.FormatLength(42.0, 0, UL_Metre, UL_Job, -1));
        // The arrow keys switch as well.
        Bar()->setFocus();
        QTest::keyClick(Bar(), Qt::Key_Left);
        EXPECT_EQ(dlg.Tabs().GetCurrentPage(), CScanSetTabCtrl::PageType);
        EXPECT_TRUE(TypePage().IsWindowVisible());
        EXPECT_FALSE(ResPage().IsWindowVisible());
        PressLeft(dlg);
    });
}

TEST_F(ScanSettings, TheLeftButtonLeavesWithoutChecks)
{
    const int result = Show([&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
        // Leaving the field writes the 0 into the record straight away. Next would answer this
        // value with box 15716; the left button must not.
        TypeAndLeave(ResPage().Edit(CScanSetPage_Res::FieldRef), "0");
        PressLeft(dlg);
    });
    EXPECT_EQ(result, CScanSettingsDlg::ResultLeave);
    EXPECT_TRUE(boxes.empty());
    // What the page wrote on its own stays.
    EXPECT_DOUBLE_EQ(record.GetRefDistance(), 0.0);
}

TEST_F(ScanSettings, PagesFormsAndTheTabSurviveBetweenShowings)
{
    Show([&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
        dlgtest::ChooseInList(ResPage(), ResPage().FormList(), CScanSetPage_Res::IdForm, CScanSetPage_Res::FormAngle);
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
        // Next is what stores the current tab for the following showing, so this run has to end
        // with it and not with the left button.
        PressRight(dlg);
    });
    EXPECT_EQ(dlg.GetCurrentTab(), CScanSetTabCtrl::PageDist);
    Show([&] {
        EXPECT_EQ(dlg.Tabs().GetCurSel(), CScanSetTabCtrl::PageDist);
        EXPECT_TRUE(DistPage().IsWindowVisible());
        EXPECT_EQ(ResPage().GetForm(), CScanSetPage_Res::FormAngle);
        EXPECT_EQ(ResPage().FormList().GetSelData(), CScanSetPage_Res::FormAngle);
        PressLeft(dlg);
    });
    // The left button does not move the remembered tab.
    EXPECT_EQ(dlg.GetCurrentTab(), CScanSetTabCtrl::PageDist);
}

TEST_F(ScanSettings, EnterMovesTheFocusToTheNextControl)
{
    Show([&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
        auto* min = qobject_cast<QLineEdit*>(DistPage().MinEdit().GetWidget());
        ASSERT_NE(min, nullptr);
        min->setFocus();
        ASSERT_TRUE(min->hasFocus());
        QTest::keyClick(min, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), DistPage().MaxEdit().GetWidget());
        // The dialog is still up: Enter is no button press.
        EXPECT_FALSE(dlg.IsEnding());
        PressLeft(dlg);
    });
}

TEST_F(ScanSettings, ScreenshotsOfEachTab)
{
    app->SetScreen(640, 480, true);
    const scandlgtest::ProgramScreen screen(app.get(), 640, 480);
    // With a polygon the video page shows its controls; a dome would leave just the note in the
    // picture and in the layout check.
    record.SetScanType(CScanParameters::TypePolygon);
    const char* names[4] = {"scan_settings_type", "scan_settings_resolution", "scan_settings_distance",
                            "scan_settings_video"};
    Show([&] {
        dlg.GetWidget()->resize(640, 480);
        for (int i = 0; i < 4; ++i) {
            dlg.Tabs().SelectPage(i);
            const QImage img = dlgtest::Shoot(&dlg, names[i]);
            EXPECT_FALSE(img.isNull());
            // Checked while the page is the current one, after SelectPage, so the layout examined
            // is the one in the screenshot.
            const QStringList faults = dlgtest::LayoutFaults(dlg.Tabs().GetPage(i));
            EXPECT_TRUE(faults.isEmpty()) << names[i] << ": " << faults.join(", ").toStdString();
        }
        PressLeft(dlg);
    });
}

} // namespace
