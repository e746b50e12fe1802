// The instrument bar's onboard forms: the scan mode by instrument model and
// the target button while laser layout is on, against the hand-held forms.
#include <gtest/gtest.h>

#include "T2BarTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/DialogHost.h"

using namespace bartest;

namespace {

constexpr unsigned kTarget = 1605;

// The dialog host of an onboard or hand-held shell for the span of a test.
struct ShellHost : CDialogHost
{
    int onboard;
    explicit ShellHost(int on) : onboard(on) { SetDialogHost(this); }
    ~ShellHost() override
    {
        SetDialogHost(nullptr);
        ModalScript::Clear();
    }
    int IsOnboardShell() override { return onboard; }
};

} // namespace

TEST(T2BarOnboard, ScanModeByModelAndShell)
{
    struct Case
    {
        const char* name;
        int onboard;
        unsigned model;
        const char* call; // what the host was asked; null: nothing
        int boxes;        // message boxes shown
    };
    const Case cases[] = {
        {"onboard scanner runs the wizard", 1, 0x10040, "scanWizard", 0},
        {"onboard robot scans points", 1, 0x10080, "scan", 0},
        {"hand-held scanner refuses", 0, 0x10040, nullptr, 1},
        {"hand-held robot scans points", 0, 0x10080, "scan", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHost shell(c.onboard);
        BarFixture f;
        ASSERT_EQ(f.driver.SelectModel(c.model, 0), 1);
        f.driver.GetTsProfile()->SetModel(c.model);
        CT2DialogBar& bar = f.make();
        int boxes = 0;
        QString said;
        if (c.boxes)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                ++boxes;
                said = text;
                return int(IDOK);
            });
        bar.RunMeasurementMode(28, QString());
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.boxes)
            EXPECT_EQ(said, CLoadStr(16351));
        for (const char* what : {"scanWizard", "scan"})
            EXPECT_EQ(f.host.count(QString::fromLatin1(what)), c.call && QByteArray(c.call) == what ? 1 : 0) << what;
    }
}

TEST(T2BarOnboard, TargetButtonInLaserLayoutOnlyClearsItsCheckOnboard)
{
    struct Case
    {
        const char* name;
        int onboard, laserLayout;
        int heights, manager;
    };
    const Case cases[] = {
        {"onboard, laser layout", 1, 1, 0, 0},
        {"onboard, total station", 1, 0, 0, 1},
        {"hand-held, laser layout", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHost shell(c.onboard);
        BarFixture f;
        ASSERT_EQ(f.driver.SelectModel(0x10080, 0), 1);
        f.driver.connected = 1;
        f.host.laserLayout = c.laserLayout;
        CT2DialogBar& bar = f.make(56, 300);
        bar.Refresh();
        CBtn* button = bar.GetButton(kTarget);
        ASSERT_NE(button, nullptr);
        button->SetCheckStyle(true);
        button->SetCheck(1);
        // An answer ready for any dialog the button might open.
        ModalScript::QueueAnswer(int(IDOK));
        bar.OnCommand(kTarget);
        EXPECT_EQ(button->GetCheck(), 0);
        EXPECT_EQ(f.host.count(QStringLiteral("layoutHeights")), c.heights);
        EXPECT_EQ(f.host.count(QStringLiteral("targetManager")), c.manager);
        // Nothing modal ran: the answer is still there.
        EXPECT_EQ(ModalScript::PendingAnswers(), 1);
    }
}
