#include <gtest/gtest.h>

#include <QCoreApplication>

#include "T2BarTestSupport.h"
#include "support/FakeInstrument.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetSendHost.h"
#include "TargetTestSupport.h"
#include "menus/MenuTestSupport.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetManager.h"

using namespace bartest;

namespace {

// The bar over a real driver connected to a scripted instrument.
class BarLink : public InstrumentLinkTest
{
protected:
    T2 driver;
    BarApp app;
    FakeBarHost host;
    CSettingsXML store;
    CWnd parent;

    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        app.driver = &driver;
        app.store = &store;
        SetT2BarHost(&host);
        parent.Create(nullptr, CRect(0, 0, 200, 400));
        host.mainWindow = &parent;
    }
    void TearDown() override
    {
        driver.Disconnect();
        SetT2BarHost(nullptr);
        parent.DestroyWindow();
        InstrumentLinkTest::TearDown();
    }
};

int countStarting(const QList<QByteArray>& commands, const QByteArray& start)
{
    int n = 0;
    for (const QByteArray& c : commands)
        n += c.startsWith(start) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(BarLink, UpdatePassesFollowTheModeWithoutAByteToTheInstrument)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    prepare(driver, 0x10008, inst);
    ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();

    // Foresight and backsight targets with different EDM modes.
    CTargetCollection* targets = store.GetTargetCollection();
    targets->AddBuiltInTargets();
    ASSERT_GE(targets->GetCount(), 2);
    targets->SetCurrentForesightIndex(0);
    targets->SetCurrentBacksightIndex(1);
    const int fsEdm = targets->GetCurrentTarget(CTargetCollection::Foresight, 1)->GetEdmMode();
    const int bsEdm = targets->GetCurrentTarget(CTargetCollection::Backsight, 1)->GetEdmMode();
    if (fsEdm == bsEdm)
        targets->GetAt(1)->SetEdmMode(fsEdm == 0 ? 1 : 0);
    const int bsEdm2 = targets->GetCurrentTarget(CTargetCollection::Backsight, 1)->GetEdmMode();
    ASSERT_NE(fsEdm, bsEdm2);

    host.oriented = 1;
    CT2DialogBar bar;
    bar.CreateBar(&parent);
    bar.ShowBar(true);
    bar.MoveWindow(CRect(0, 0, 56, 220), FALSE);
    bar.Refresh();
    ASSERT_NE(bar.GetButton(T2BarCmd::Mode), nullptr);
    const QByteArray before = inst.Log();

    struct Case
    {
        int mode;
        int edm, selection;
    };
    for (const Case& c : {Case{18, bsEdm2, 2}, Case{2, fsEdm, 1}, Case{25, bsEdm2, 2}, Case{47, fsEdm, 1}}) {
        SCOPED_TRACE(c.mode);
        bar.SetMode(c.mode);
        // The record of SetMode alone is not what is tested: a backsight mode
        // leaves the EDM mode to the update.
        driver.GetTsProfile()->EdmModeIndex = -1;
        bar.RunCommandUpdates();
        EXPECT_EQ(driver.GetEdmModeIndex(), c.edm);
        EXPECT_EQ(driver.GetTargetSelection(), c.selection);
    }
    // The target "other" stays in force for the foresight modes.
    driver.SetTargetSelection(3);
    bar.SetMode(2);
    driver.SetTargetSelection(3);
    bar.RunCommandUpdates();
    EXPECT_EQ(driver.GetTargetSelection(), 3);
    // Every button's update, many times over.
    for (int i = 0; i < 20; ++i)
        bar.RunCommandUpdates();
    EXPECT_EQ(inst.Log(), before);
    // The target dialogs go through the bar with send 1 (recorded kind).
    bar.SetMode(18);
    EXPECT_EQ(GetTargetSendHost()->ApplyCurrentTarget(1, nullptr), 1);
    EXPECT_EQ(driver.GetLastTargetKind(), 2);

    // The link drops: the driver tells the bar, which rebuilds idle.
    bar.SetMode(17);
    driver.Disconnect();
    QCoreApplication::processEvents();
    EXPECT_NE(bar.GetButton(T2BarCmd::Connect), nullptr);
    EXPECT_EQ(bar.GetMode(), 17);
    bar.DestroyWindow();
}

// Measure through the bar with a scripted instrument on the far end: the
// observation comes from the instrument's replies, each mode hands it on as
// it should, and a refusal or a silent instrument ends on the failure path
// with the driver's text and the bar ready for the next press.
TEST_F(BarLink, MeasureFromTheBarEndToEnd)
{
    FakeInstrument inst("\n");
    std::atomic<int> refuse{0}, silent{0};
    const FakeInstrument::Script plain = ralvexScript();
    inst.SetScript([&](const QByteArray& cmd) -> QList<QByteArray> {
        const bool distance = cmd.startsWith("%R1Q,2108,");
        if (distance && silent)
            return {};
        if (distance && refuse)
            return {ralvexAnswer(cmd, 1292)};
        return plain(cmd);
    });
    inst.Start();
    prepare(driver, 0x10001, inst);
    driver.GetTsProfile()->GetPort(1)->Port = 0;
    driver.SetPauseFunction([](int) {});
    ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();

    CT2DialogBar bar;
    bar.CreateBar(&parent);
    bar.Refresh();
    struct Case
    {
        int mode, content;
        const char* handed; // the host call with the shot; "" none
        bool distance;
    };
    const QString sideShot = FakeBarHost::ctrl(BarControllerCall::StoreSideShot);
    const QString setup = FakeBarHost::ctrl(BarControllerCall::RunStationSetup);
    const Case cases[] = {
        {0, AnglesAndDistance, "", true},
        {1, AnglesAndDistance, "side", true},
        {2, AnglesAndDistance, "store120/raw2", true},
        {16, AnglesAndDistance, "store120/raw-1", false},
        {17, AnglesAndDistance, "", true},
        {18, AnglesAndDistance, "setup", true},
        {18, AnglesOnly, "setup", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " content " << c.content);
        host.calls.clear();
        host.shots.clear();
        bar.SetMode(c.mode);
        bar.m_nBacksightContent = c.content;
        bar.OnMeasureCommand();
        const Shot& shot = bar.GetLastShot();
        EXPECT_NEAR(shot.HA, 0.5 * 57.295779513082323, 1e-6) << "the instrument's reading";
        EXPECT_EQ(shot.SD != NOVALUE, c.distance);
        if (c.distance)
            EXPECT_NEAR(shot.SD, 10.0, 1e-9);
        EXPECT_TRUE(host.called("observation"));
        const QString handed = QString::fromLatin1(c.handed);
        const QString wanted = handed == "side" ? sideShot : handed == "setup" ? setup : handed;
        int stores = 0;
        for (const FakeBarHost::Call& call : host.calls)
            stores += call.what.startsWith("store") || call.what == sideShot ? 1 : 0;
        if (wanted.isEmpty()) {
            EXPECT_EQ(stores, 0) << "this mode only shows the shot";
        } else {
            EXPECT_TRUE(host.called(wanted));
            ASSERT_FALSE(host.shots.empty());
            EXPECT_EQ(host.shots.back().HA, shot.HA);
        }
        EXPECT_EQ(driver.GetTargetSelection(), 1);
    }

    // A refused distance and a silent instrument: the driver's text, nothing
    // stored, and the next press measures again.
    bar.SetMode(2);
    for (std::atomic<int>* fault : {&refuse, &silent}) {
        SCOPED_TRACE(fault == &refuse ? "refused" : "silent");
        host.calls.clear();
        *fault = 1;
        QString shown;
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown = text;
            return IDOK;
        });
        bar.OnMeasureCommand();
        *fault = 0;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(host.called("store120/raw2"));
        EXPECT_TRUE(host.called("clearArrow"));
        EXPECT_EQ(driver.GetLastError(nullptr), 0);
        EXPECT_EQ(CT2DialogBar::IsMeasureRunning(), 0);
        host.calls.clear();
        bar.OnMeasureCommand();
        EXPECT_TRUE(host.called("store120/raw2"));
    }
    bar.DestroyWindow();
}

// The target manager over the connected driver: working the dialog sends
// nothing, OK sends the chosen target and EDM mode under the "Setting
// Target/EDM" progress window, Cancel sends nothing.
TEST_F(BarLink, TargetManagerSendsAtOkOnlyUnderItsProgressWindow)
{
    FakeInstrument inst("\n");
    connectScripted(driver, inst, 0x10001, ralvexIdentifiedScript());
    CT2DialogBar bar;
    bar.CreateBar(&parent);
    bar.SetMode(2);
    CTargetCollection& list = *store.GetTargetCollection();
    list.AddBuiltInTargets();
    const int mini = targettest::indexOf(list, QStringLiteral("Tolvane Mini Prism"), 1);
    ASSERT_GE(mini, 0);
    // The driver's window without cancel, made once and reused.
    CProgressWnd* progress = driver.ShowProgress(0, 0, QStringLiteral("-"), QString());
    driver.HideProgress();

    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        const qsizetype before = inst.Commands().size();
        qsizetype during = -1;
        int chosenEdm = -1;
        QString progressTitle;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto& m = *static_cast<CTargetManager*>(d);
            menutest::QueueMenuAnswer([mini](CMenu1Dlg& menu) { return menutest::PressItem(menu, mini); });
            m.SendMessage(WM_COMMAND, CTargetManager::IdTargetMenu, 0);
            // The second of the prism modes.
            chosenEdm = m.GetEdmEntries().size() > 1 ? m.GetEdmEntries()[1].value : m.GetEdmEntries()[0].value;
            menutest::QueueMenuAnswer([chosenEdm](CMenu1Dlg& menu) { return menutest::PressItem(menu, chosenEdm); });
            m.SendMessage(WM_COMMAND, CTargetManager::IdEdmMenu, 0);
            m.HeightEdit().SetWindowText(QStringLiteral("1.3"));
            m.HeightEdit().OnFocusOut();
            during = inst.Commands().size();
            return answer;
        });
        CTargetManager manager(nullptr, 0);
        ASSERT_EQ(manager.DoModal(), answer);
        EXPECT_EQ(during, before) << "nothing goes out while the dialog is worked";
        const QList<QByteArray> sent = inst.Commands().mid(before);
        if (answer == IDCANCEL) {
            EXPECT_TRUE(sent.isEmpty()) << sent.join("|").toStdString();
            EXPECT_EQ(progress->GetTitle(), "-");
            EXPECT_EQ(list.GetCurrentForesightIndex(), 0);
            continue;
        }
        EXPECT_EQ(list.GetCurrentForesightIndex(), mini);
        EXPECT_EQ(list.GetAt(mini)->GetEdmMode(), chosenEdm);
        EXPECT_EQ(driver.GetEdmModeIndex(), chosenEdm);
        EXPECT_FALSE(sent.isEmpty());
        std::string all = sent.join("|").toStdString();
        // The chosen mode goes out at OK; the driver's EDM update repeats
        // it for models that take the mode apart from the target.
        const int edmCommands = countStarting(sent, "%R1Q,2020,");
        EXPECT_GE(edmCommands, 1) << all;
        EXPECT_LE(edmCommands, 2) << all;
        EXPECT_EQ(countStarting(sent, "%R1Q,2020,2020:4\r\n"), edmCommands) << "IR Standard Long, and only it: " << all;
        EXPECT_EQ(progress->GetTitle(), "Setting Target/EDM");
        EXPECT_FALSE(progress->GetWidget() && progress->GetWidget()->isVisible()) << "hidden again";
    }
    bar.DestroyWindow();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}
