// The target manager inside the running program: opened from the
// configuration menu (whose OK re-applies the bar's target once, and whose
// page keeps the default heights in Korvath.ini), from the instrument bar on
// the backsight, from the key map and from the station set-up.

#include <QFile>
#include <gtest/gtest.h>

#include "InstrumentAppFixture.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseHost.h"
#include "support/FakeInstrument.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/TargetHeightDefaults.h"
#include "totalstation/config/TargetManager.h"
#include "ui/KeyMapHost.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

namespace {

class TargetManagerApp : public cmdtest::InstrumentApp
{
protected:
    static void QueueMenuItem(int id) { menutest::QueueChooseId(id); }
    static void QueueMenuClose()
    {
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            if (auto* menu = dynamic_cast<CMenu1Dlg*>(d))
                menu->OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
    }
    // The next run is the target manager: its mode is kept, act drives it.
    void QueueManager(int answer, std::function<void(CTargetManager&)> act = {})
    {
        ModalScript::QueueAnswer([this, answer, act](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CTargetManager*>(d);
            if (!m) {
                ADD_FAILURE() << "the target manager was expected";
                return IDCANCEL;
            }
            modes.push_back(m->GetEditMode());
            if (act)
                act(*m);
            return answer;
        });
    }
    std::vector<int> modes;
};

} // namespace

TEST_F(TargetManagerApp, ConfigurationMenuPageStoresAndReappliesOnce)
{
    FakeInstrument inst("\n");
    ConnectAnsweringRalvex(inst);
    T2* t = app->GetT2();
    int applied = 0;
    auto original = t2Services().applyCurrentTarget;
    t2Services().applyCurrentTarget = [&] {
        ++applied;
        if (original)
            original();
    };
    // OK after the default heights got a prism height of 1.8 m.
    QueueMenuItem(T2::ConfigTargets);
    // In the job's unit, as the surveyor types it.
    const QString typed = app->GetUtility()->FormatLength(1.8, 0, UL_Metre, UL_Job, -1);
    QueueManager(IDOK, [this, typed](CTargetManager& m) {
        ModalScript::QueueAnswer([typed](CDialog* d, const QString&) {
            auto* defaults = dynamic_cast<CTargetHeightDefaults*>(d);
            if (!defaults)
                return IDCANCEL;
            defaults->Edit(CTargetHeightDefaults::Prism).SetWindowText(typed);
            return IDOK;
        });
        m.SendMessage(WM_COMMAND, CTargetManager::IdHeightDefaults, 0);
        // Back in the menu: the page again, cancelled this time, and out.
        QueueMenuItem(T2::ConfigTargets);
        QueueManager(IDCANCEL);
        QueueMenuClose();
    });
    t->RunConfigurationMenu(app->GetMainFrame());
    t2Services().applyCurrentTarget = original;
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(modes, (std::vector<int>{1, 1})) << "the menu opens it on the foresight";
    EXPECT_NEAR(t->GetDefaultPrismHeight(), 1.8, 1e-3);
    QFile ini(folder.program() + "/Korvath.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray written = ini.readAll();
    const qsizetype at = written.indexOf("HeightPrism=");
    ASSERT_GE(at, 0) << "OK wrote Korvath.ini";
    const QByteArray value = written.mid(at + 12, written.indexOf('\n', at) - at - 12).trimmed();
    EXPECT_NEAR(value.toDouble(), 1.8, 1e-3) << value.constData();
    EXPECT_TRUE(QFile::exists(CSettingsXML::DefaultPath()));
}

TEST_F(TargetManagerApp, BarKeyMapAndSetUpOpenItOnTheirSide)
{
    FakeInstrument inst("\n");
    ConnectAnsweringRalvex(inst);
    T2* t = app->GetT2();
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    // The bar: on the backsight while the backsight is selected.
    t->SetTargetSelection(2);
    QueueManager(IDCANCEL);
    bar->RunTargetManager();
    t->SetTargetSelection(1);
    QueueManager(IDCANCEL);
    bar->RunTargetManager();
    // The key map's target manager (command 50) on the foresight.
    QueueManager(IDCANCEL);
    GetKeyMapHost().RunTargetManager();
    // The station set-up's target button on the backsight.
    QueueManager(IDCANCEL);
    ASSERT_TRUE(bool(traverseHost().runTargetManager));
    traverseHost().runTargetManager(1);
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 1, 0}));
}

// The bar's target button: after OK the target and its EDM mode reach the
// instrument once, as the manager's OK sends them, not a second time from
// the bar; Cancel sends nothing.
TEST_F(TargetManagerApp, BarsTargetButtonSendsOnceAfterOk)
{
    FakeInstrument inst("\n");
    ConnectAnsweringRalvex(inst);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    app->GetT2()->SetTargetSelection(1);
    bar->SetMode(2);
    // What the manager's OK sends by itself.
    qsizetype before = inst.Commands().size();
    QueueManager(IDOK);
    CTargetManager direct(app->GetMainFrame(), 0);
    ASSERT_EQ(direct.DoModal(), IDOK);
    const QList<QByteArray> byManager = inst.Commands().mid(before);
    ASSERT_FALSE(byManager.isEmpty());
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        before = inst.Commands().size();
        QueueManager(answer);
        ASSERT_TRUE(bar->OnCommand(T2BarCmd::Target));
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        const QList<QByteArray> sent = inst.Commands().mid(before);
        const std::string all = sent.join("|").toStdString();
        if (answer == IDCANCEL) {
            EXPECT_TRUE(sent.isEmpty()) << all;
            continue;
        }
        // The target once; the EDM mode, set by the manager's OK before, is
        // not sent again.
        EXPECT_EQ(sent, QList<QByteArray>{"%R1Q,17008,17008:0\r\n"}) << all;
    }
}
