// The manual observation dialog: what it proposes from the last accepted
// entry (and at the first use), the two entry modes, the zenith rule at
// opening and the pre-fill that needs all three values.

#include "EntryTestSupport.h"

#include "measure/entry/DlgManualShot.h"
#include "platform/mfc/DynamicCreate.h"
#include "tools/QvConst.h"

using namespace entrytest;

namespace {

class DlgManualShotTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        // Each case starts as a fresh run of the program does.
        CDlgManualShot::ForgetLastShot();
    }
    struct Shown
    {
        QString text[3];
        bool distanceEnabled = false;
        bool focused = false;
    };
    // Opens the dialog in the mode, keeps what it shows, types the texts
    // given (null: left alone) and ends it with the button.
    Shown Open(CDlgManualShot& dlg, int mode, const QStringList& typed, int button)
    {
        Shown shown;
        dlg.SetMode(mode);
        const int result = RunShown(dlg, [&] {
            for (int i = 0; i < 3; ++i)
                shown.text[i] = dlg.Edit(i).GetWindowText();
            shown.distanceEnabled = dlg.Edit(2).IsWindowEnabled();
            shown.focused = HasFocus(dlg.Edit(0));
            for (int i = 0; i < typed.size(); ++i)
                if (!typed[i].isNull())
                    dlg.Edit(i).SetWindowText(typed[i]);
            Press(dlg, button);
        });
        EXPECT_EQ(result, button);
        return shown;
    }
    QString Ang(double degrees) const { return units.FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1); }
};

} // namespace

TEST_F(DlgManualShotTest, FirstUseProposesAHorizontalSightAndOkKeepsTheEntry)
{
    // Angles are typed in the job's unit: degrees, minutes and seconds.
    CDlgManualShot first;
    const Shown shown = Open(first, CDlgManualShot::AnglesAndDistance, {"123.30", "88.15", "45.678"}, IDOK);
    EXPECT_EQ(shown.text[0], Ang(0.0));
    EXPECT_EQ(shown.text[1], Ang(90.0));
    EXPECT_EQ(shown.text[2], Len(0.0));
    EXPECT_TRUE(shown.distanceEnabled);
    EXPECT_TRUE(shown.focused);
    EXPECT_DOUBLE_EQ(first.GetHorizontalAngle(), 123.5);
    EXPECT_DOUBLE_EQ(first.GetZenithAngle(), 88.25);
    EXPECT_DOUBLE_EQ(first.GetDistance(), 45.678);
    EXPECT_EQ(first.GetTitle(), CLoadStr(CDlgManualShot::TextTitle));
    EXPECT_TRUE(first.GetHelpPage().endsWith("measurement_mode_manual_entry.htm"));

    // Proposed next time; a cancelled entry is not remembered.
    CDlgManualShot second;
    const Shown again = Open(second, CDlgManualShot::AnglesAndDistance, {"1", "2", "3"}, IDCANCEL);
    EXPECT_EQ(again.text[0], Ang(123.5));
    EXPECT_EQ(again.text[1], Ang(88.25));
    EXPECT_EQ(again.text[2], Len(45.678));
    double ha = 0, za = 0, sd = 0;
    CDlgManualShot::GetLastShot(&ha, &za, &sd);
    EXPECT_EQ((std::vector<double>{ha, za, sd}), (std::vector<double>{123.5, 88.25, 45.678}));
}

TEST_F(DlgManualShotTest, AnglesOnlyEntryStoresTheNoValueDistance)
{
    CDlgManualShot anglesOnly;
    const Shown shown = Open(anglesOnly, CDlgManualShot::AnglesOnly, {"10", "95"}, IDOK);
    EXPECT_FALSE(shown.distanceEnabled);
    EXPECT_EQ(shown.text[2], "");
    EXPECT_EQ(anglesOnly.GetDistance(), NOVALUE);

    CDlgManualShot next;
    const Shown after = Open(next, CDlgManualShot::AnglesAndDistance, {}, IDCANCEL);
    EXPECT_EQ(after.text[0], Ang(10.0));
    EXPECT_EQ(after.text[1], Ang(95.0));
    EXPECT_EQ(after.text[2], "") << "no distance was given";
    EXPECT_TRUE(after.distanceEnabled);
}

TEST_F(DlgManualShotTest, PreFillNeedsAllThreeValuesAndAZenithOfZeroOpensLevel)
{
    struct Case
    {
        const char* name;
        double ha, za, sd;
        QString shown[3];
    };
    const Case cases[] = {
        {"all three", 200.0, 80.0, 12.0, {Ang(200.0), Ang(80.0), Len(12.0)}},
        {"no distance: unchanged", 5.0, 60.0, NOVALUE, {Ang(200.0), Ang(80.0), Len(12.0)}},
        {"no angle: unchanged", NOVALUE, 60.0, 3.0, {Ang(200.0), Ang(80.0), Len(12.0)}},
        {"zenith next to 0", 30.0, 0.0000001, 7.5, {Ang(30.0), Ang(90.0), Len(7.5)}},
        {"face two stays", 31.0, 270.5, 7.5, {Ang(31.0), Ang(270.5), Len(7.5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgManualShot::RememberLastShot(c.ha, c.za, c.sd);
        CDlgManualShot dlg;
        const Shown shown = Open(dlg, CDlgManualShot::AnglesAndDistance, {}, IDOK);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown.text[i], c.shown[i]) << i;
    }
}

TEST_F(DlgManualShotTest, UnreadableTextsCountAsZeroWithTheEntryMessage)
{
    CDlgManualShot dlg;
    dlg.SetMode(CDlgManualShot::AnglesAndDistance);
    QString left;
    ASSERT_EQ(RunShown(dlg,
                       [&] {
                           Leave(dlg.Edit(0), "12x");
                           left = dlg.Edit(0).GetWindowText();
                           dlg.Edit(2).SetWindowText("two");
                           Press(dlg, IDOK);
                       }),
              IDOK);
    EXPECT_EQ(left, Ang(0.0));
    EXPECT_DOUBLE_EQ(dlg.GetHorizontalAngle(), 0.0);
    EXPECT_DOUBLE_EQ(dlg.GetDistance(), 0.0);
    EXPECT_EQ(unitMessages.size(), 2u);
}

TEST_F(DlgManualShotTest, MadeByClassNameOnceRegistered)
{
    RegisterDynamicClass(QStringLiteral("CDlgManualShot"), nullptr);
    EXPECT_EQ(CreateDynamicObject(QStringLiteral("CDlgManualShot")), nullptr) << "not registered yet";
    CDlgManualShot::RegisterClass();
    std::unique_ptr<CWnd> made = CreateDynamicObject(QStringLiteral("CDlgManualShot"));
    auto* dlg = dynamic_cast<CDlgManualShot*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CreateDynamicObject(QStringLiteral("CDlgManualShotX")), nullptr);

    // As the demo driver runs it: made by name, then modal in mode 1.
    CDlgManualShot::RememberLastShot(12.0, 91.0, 3.5);
    dlg->SetMode(CDlgManualShot::AnglesAndDistance);
    dlg->SetUnits(&units);
    ModalScript::QueueAnswer(IDOK);
    ASSERT_EQ(dlg->DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg->GetHorizontalAngle(), 12.0);
    EXPECT_DOUBLE_EQ(dlg->GetZenithAngle(), 91.0);
    EXPECT_DOUBLE_EQ(dlg->GetDistance(), 3.5);
}
