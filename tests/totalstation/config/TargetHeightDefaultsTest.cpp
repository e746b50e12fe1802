// The default target heights: typed heights read in the job's unit and
// shown again in its format, the first unreadable one reported on OK, and
// the apply-prism-offset box by family and laser meter.

#include "TargetDialogTestSupport.h"

using namespace tdtest;

namespace {

// Drives the default heights dialog against driver values set in international feet with two
// decimals. A test hands Run a callback that plays the user; what it returns becomes the dialog's
// answer. Texts and states are copied into locals inside the callback, because the dialog is gone
// once Run returns, and the stored heights are then read back from the driver in metres.
class HeightDefaultsTest : public TargetDialogTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it sets metres with three decimals on the same units object,
        // which would otherwise overwrite the feet chosen here.
        TargetDialogTest::SetUp();
        units.SetUnitLen(UL_IntlFoot, 0);
        units.SetPrecLen(2, 0);
        // Heights go to the driver in metres, so 1.524 opens as 5.00' and 0.3048 as 1.00'.
        driver.SetDefaultPrismHeight(1.524); // 5 ft
        driver.SetDefaultReflectorlessHeight(0.0);
        driver.SetDefaultTempHeight(0.3048);
    }
    int Run(std::function<int(CTargetHeightDefaults&)> act)
    {
        // The answer has to be queued before DoModal, which takes it; one left unused makes
        // TearDown fail.
        Answer<CTargetHeightDefaults>(std::move(act));
        CTargetHeightDefaults dlg;
        return dlg.DoModal();
    }
};

} // namespace

TEST_F(HeightDefaultsTest, ReadableTextsAreShownAgainAndUnreadableOnesKept)
{
    UseFamily(0);
    QString opened[3], afterGood[3], afterBad[3];
    int validBad = -1;
    const int result = Run([&](CTargetHeightDefaults& d) {
        for (int i = 0; i < 3; ++i)
            opened[i] = d.Edit(i).GetWindowText();
        // Leave types the text and fires the focus-out that reformats it, so 6.5 becomes 6.50'
        // while the other two fields stay untouched.
        Leave(d.Edit(CTargetHeightDefaults::Reflectorless), QStringLiteral("6.5"));
        for (int i = 0; i < 3; ++i)
            afterGood[i] = d.Edit(i).GetWindowText();
        // Set without leaving the field, so the bad text is still pending while Temp is read and
        // reformatted; the prism field is judged only at its own focus-out below.
        d.Edit(CTargetHeightDefaults::Prism).SetWindowText(QStringLiteral("5.5 ft?"));
        Leave(d.Edit(CTargetHeightDefaults::Temp), QStringLiteral("2"));
        d.Edit(CTargetHeightDefaults::Prism).OnFocusOut();
        validBad = d.IsValid(CTargetHeightDefaults::Prism);
        for (int i = 0; i < 3; ++i)
            afterBad[i] = d.Edit(i).GetWindowText();
        // No focus-out follows this text, so OK itself has to read it: 4 ft is stored as 1.2192 m.
        d.Edit(CTargetHeightDefaults::Prism).SetWindowText(QStringLiteral("4"));
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(opened[0], "5.00'");
    EXPECT_EQ(opened[1], "0.00'");
    EXPECT_EQ(opened[2], "1.00'");
    EXPECT_EQ(afterGood[1], "6.50'");
    EXPECT_EQ(validBad, 0);
    EXPECT_EQ(afterBad[0], "5.5 ft?") << "an unreadable text stays as typed";
    EXPECT_EQ(afterBad[2], "2.00'");
    EXPECT_NEAR(driver.GetDefaultPrismHeight(), 4 * 0.3048, 1e-9);
    EXPECT_NEAR(driver.GetDefaultReflectorlessHeight(), 6.5 * 0.3048, 1e-9);
    EXPECT_NEAR(driver.GetDefaultTempHeight(), 2 * 0.3048, 1e-9);
}

TEST_F(HeightDefaultsTest, OkReportsOnlyTheFirstUnreadableHeightAndFocusesIt)
{
    UseFamily(0);
    CTargetHeightDefaults dlg;
    bool focused = false;
    int start = -1, end = -1;
    // Run would not do here: scripted dialogs are never shown, and keyboard focus needs a visible
    // window.
    const int result = RunShown(dlg, [&] {
        dlg.Edit(CTargetHeightDefaults::Reflectorless).SetWindowText(QStringLiteral("abc"));
        dlg.Edit(CTargetHeightDefaults::Temp).SetWindowText(QStringLiteral("1..2"));
        // Only one box is answered although two fields are unreadable, matching the single message
        // expected below.
        Record();
        dlg.OnOK();
        focused = HasFocus(dlg.Edit(CTargetHeightDefaults::Reflectorless));
        dlg.Edit(CTargetHeightDefaults::Reflectorless).GetSel(&start, &end);
        // The refused OK leaves the dialog open, so it is closed by hand and the result is
        // IDCANCEL.
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(CLoadStr(26563) + u'|')) << messages[0].toStdString();
    // The extra 1 is the separator Record puts between title and text, so a longer string proves
    // the text is not empty.
    EXPECT_GT(messages[0].size(), CLoadStr(26563).size() + 1) << "the reader's reason is shown";
    EXPECT_TRUE(focused);
    // A selection from 0 to 3 covers all of "abc", ready to be typed over.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_NEAR(driver.GetDefaultPrismHeight(), 1.524, 1e-12) << "nothing is stored";
}

TEST_F(HeightDefaultsTest, ApplyOffsetBoxByFamilyAndLaserMeter)
{
    struct Case
    {
        int family;
        bool laser;
        bool shown;
        const char* help;
    };
    const Case cases[] = {{0, false, true, "Screen-Default-Settings.htm"},
                          {1, false, false, "Screen-Default-Settings-TVN.htm"},
                          {4, false, false, "Screen-Default-Settings-TVN.htm"},
                          {5, false, true, "Screen-Default-Settings.htm"},
                          {0, true, false, "Screen-Default-Settings.htm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << (c.laser ? " laser" : ""));
        // The app outlives each case and UseLaserMeter changes its type, so the type is put back
        // first.
        app.type = 2;
        if (c.laser) {
            ASSERT_TRUE(UseLaserMeter());
        } else {
            UseFamily(c.family);
        }
        driver.SetApplyPrismOffset(1);
        // Each flag starts at the opposite of what is expected, or at a failing value, so a
        // callback that never ran could not pass.
        bool shown = !c.shown, checked = false, prismEnabled = true;
        QString help;
        Run([&](CTargetHeightDefaults& d) {
            shown = Shown(d.ApplyOffsetBox());
            checked = d.ApplyOffsetBox().GetCheck() == 1;
            prismEnabled = d.Edit(CTargetHeightDefaults::Prism).IsWindowEnabled();
            help = Page(d);
            // Where the box is hidden it stays checked, and the driver must still hold the 1 set
            // above.
            if (c.shown)
                d.ApplyOffsetBox().SetCheck(0);
            return IDOK;
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(checked) << "the box starts from the profile";
        EXPECT_EQ(help, c.help);
        EXPECT_EQ(prismEnabled, !c.laser);
        // OK stores the box only where it is shown.
        EXPECT_EQ(driver.GetApplyPrismOffset(), c.shown ? 0 : 1);
        EXPECT_NEAR(driver.GetDefaultPrismHeight(), 1.524, 1e-9) << "the disabled field's value is stored";
    }
}

TEST_F(HeightDefaultsTest, Screenshot)
{
    for (int family : {0, 1}) {
        UseFamily(family);
        QImage shot;
        Run([&](CTargetHeightDefaults& d) {
            shot = Shoot(d, QStringLiteral("target_height_defaults_family%1").arg(family));
            // Checked after Shoot, whose first paint lays the dialog out.
            const QStringList faults = dlgtest::LayoutFaults(&d);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
            return IDCANCEL;
        });
        EXPECT_EQ(shot.size(), QSize(640, 480));
    }
}
