#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "TargetTestSupport.h"
#include "measure/entry/NewTargetDlg.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuTestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetHeightDefaults.h"
#include "totalstation/config/TargetListDlg.h"
#include "totalstation/config/TargetManager.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/XGDialog.h"
#include <QFileInfo>
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

namespace tdtest {

// A model of each target family (0: none).
inline constexpr std::uint32_t kFamilyModel[7] = {0, 0x10001, 0x10000002, 0x10000001, 0x10000004, 0x10101, 0x10002};

// The application as the target dialogs see it: the English module, the
// driver, instrument type, settings store and unit service of the test.
class DlgApp : public CQVBaseApp
{
public:
    DlgApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    T2* driver = nullptr;
    int type = 2;
    CSettingsXML* store = nullptr;
    T2* GetT2() override { return driver; }
    int GetInstrumentType() override { return type; }
    CSettingsXML* GetSettingsXml() override { return store; }
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 480; }
    void SetUnits(CSurveyUtilityBase* units) { m_pUtility = units; }

private:
    std::unique_ptr<CResourceModule> m_module;
};

// The dialogs over a recording driver of the family's model, the store's
// built-in list, metres with three decimals; message boxes are recorded as
// "title|text" when a test queues Record.
class TargetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        SetDialogHost(&host);
        ASSERT_TRUE(help.isValid());
        for (const char* page :
             {"screen_target_manager.htm", "screen_target_manager_Tolvane.htm", "screen_target_manager_Pellago.htm",
              "screen_target_list.htm", "screen_target_list_Tolvane.htm", "screen_target_list_Pellago.htm",
              "Screen-Default-Settings.htm", "Screen-Default-Settings-TVN.htm"}) {
            QFile file(help.filePath(QString::fromLatin1(page)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        }
        host.helpFolder = help.path() + "/";
        QFile::remove(CSettingsXML::DefaultPath());
        t2Services() = T2ProgramServices();
        t2Services().saveSettings = [this] { ++settingsSaved; };
        CNewTargetDlg::RegisterClass();
        GetHiDpi()->InitScaling(640, 480);
        units.SetUnitLen(UL_Metre, 0);
        units.SetPrecLen(3, 0);
        app.SetUnits(&units);
        app.driver = &driver;
        app.store = &store;
        store.GetTargetCollection()->AddBuiltInTargets();
    }
    void TearDown() override
    {
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        t2Services() = T2ProgramServices();
        app.SetUnits(nullptr);
        QFile::remove(CSettingsXML::DefaultPath());
        GetHiDpi()->InitScaling(CHiDpi::BaseWidth, CHiDpi::BaseHeight);
        SetDialogHost(nullptr);
    }
    // The laser distance meter as the instrument.
    bool UseLaserMeter()
    {
        app.type = 256;
        int count = 0;
        const T2LaserDeviceRecord* table = T2LaserDeviceTable(&count);
        for (int i = 0; i < count; ++i)
            if (driver.SelectModel(table[i].ModelCode, 1) == 1 && driver.IsLaserDevice())
                return true;
        return false;
    }
    // The page's name without the help folder.
    static QString Page(const CXGDialog& d) { return QFileInfo(d.GetHelpPage()).fileName(); }
    QString Len(double metres) const { return units.FormatLength(metres, 0, UL_Metre, UL_Job, -1); }
    CHiDpi* GetHiDpi() { return app.GetHiDpi(); }
    // The driver on the model of the family (none for 0).
    void UseFamily(int family)
    {
        if (family == 0) {
            // The first model of the table without a target table of its own.
            int count = 0;
            const T2ModelRecord* table = T2ModelTable(&count);
            for (int i = 0; i < count; ++i)
                if (driver.SelectModel(table[i].ModelCode, 1) == 1 && driver.GetTargetFamily() == 0
                    && !driver.GetEdmModeName(0).isEmpty())
                    break;
        } else {
            ASSERT_EQ(driver.SelectModel(kFamilyModel[family], 1), 1);
        }
        ASSERT_EQ(driver.GetTargetFamily(), family);
    }
    CTargetCollection& Targets() { return *store.GetTargetCollection(); }

    // Queues an answer that drives the dialog of type D and gives the result.
    template <class D>
    static void Answer(std::function<int(D&)> act)
    {
        ModalScript::QueueAnswer([act = std::move(act)](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<D*>(dlg);
            if (!d) {
                ADD_FAILURE() << "another dialog came than the one expected";
                return IDCANCEL;
            }
            return act(*d);
        });
    }
    // The next message box: title and text kept, answered with result.
    void Record(int result = 0)
    {
        ModalScript::QueueAnswer([this, result](CDialog* dlg, const QString& text) {
            auto* x = dynamic_cast<CXGDialog*>(dlg);
            messages << (x ? x->GetTitle() : QString()) + u'|' + text;
            return result;
        });
    }
    int RunManager(int start, std::function<int(CTargetManager&)> act)
    {
        Answer<CTargetManager>(std::move(act));
        CTargetManager manager(nullptr, start);
        return manager.DoModal();
    }
    static int RunShown(CDialog& dlg, std::function<void()> act) { return dlgtest::RunShown(dlg, std::move(act)); }
    static void Click(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, WPARAM(id), 0); }
    static void Leave(CEditEx& edit, const QString& typed)
    {
        edit.SetWindowText(typed);
        edit.OnFocusOut();
    }
    // Shown once the dialog is (scripted runs never show it).
    static bool Shown(CWnd& control) { return !control.GetWidget()->isHidden(); }
    static bool HasFocus(CWnd& edit)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == edit.GetWidget() || edit.GetWidget()->isAncestorOf(focus));
    }
    // Shows the dialog at the screen size and saves a picture of it.
    static QImage Shoot(CDialog& dlg, const QString& name)
    {
        dlg.ShowWindow(SW_SHOW);
        dlg.GetWidget()->resize(640, 480);
        // The first paint lays the dialog out; the views settle as the
        // program's own event loop would let them.
        dlg.GetWidget()->grab();
        QCoreApplication::processEvents();
        return dlgtest::Shoot(&dlg, name);
    }

    dlgtest::TestHost host;
    QTemporaryDir help;
    DlgApp app;
    targettest::RecordingDriver driver;
    CSettingsXML store;
    CSurveyUtility units;
    QStringList messages;
    int settingsSaved = 0;
};

} // namespace tdtest
