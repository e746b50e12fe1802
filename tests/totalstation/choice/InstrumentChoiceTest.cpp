// The instrument choice and reconnect dialogs driven through their controls
// with a real total-station driver (on a scripted instrument where it
// connects), a GNSS manager and the store's Settings.xml.

#include "../../ui/dialogs/DialogTestSupport.h"
#include "support/FakeInstrument.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "totalstation/T2.h"
#include "totalstation/choice/DlgReconnect.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/choice/InstrumentChoiceHost.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/SettingsXML.h"

#include <QFile>
#include <QTest>

using namespace dlgtest;

namespace {

constexpr int kCom = 43;

class InstrumentChoiceTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CGPSSerial::SetSettleMilliseconds(0);
        settingsPath = dir.file("Settings.xml");
        t2.RegisterProfileSections(store);
        t2.EnsureDemoProfile();        // demo and "Sample"
        t2.AddTsProfile("Rover 2");
        t2.EnsureLaserProfiles();
        g2.GetConfig().AddProfile("Rover One", 4);
        g2.GetConfig().AddProfile("Rover Demo", 32);
        g2.GetConfig().AddProfile("Base North", 16);
        g2.GetConfig().AddProfile("Base South", 16);

        InstrumentChoiceHost& h = instrumentChoiceHost();
        h = InstrumentChoiceHost();
        h.driver = [this] { return &t2; };
        h.gnss = [this] { return &g2; };
        h.instrumentType = [] { return App().instrumentType; };
        h.setInstrumentType = [](int type) { App().instrumentType = type; };
        h.autoReconnect = [this] { return autoReconnect; };
        h.setAutoReconnect = [this](int on) { autoReconnect = on; };
        h.adminMode = [this] { return admin; };
        h.saveSettings = [this] { ++iniSaves; };
        h.saveSettingsXml = [this] { ASSERT_EQ(store.SaveToFile(settingsPath), 1); };
        h.logInstrumentSelection = [this] {
            notes << BuildInstrumentSelectionNote(App().instrumentType, &t2, &g2);
            raw.WriteNote(notes.last());
        };
        h.refreshInstrumentBar = [this] { ++barRefreshes; };
        h.offerInitialSetup = [this] { ++setupOffers; };
        h.isHighResolution = [this] { return hd; };
        ASSERT_EQ(raw.OpenForJob(dir.file("job.raw"), 1), 1);
    }
    void TearDown() override
    {
        instrumentChoiceHost() = InstrumentChoiceHost();
        t2.Disconnect(nullptr);
        IoSerialPort::SetDevicePath(kCom, QString());
        raw.Close();
        DialogTest::TearDown();
    }

    // Runs the dialog for the type; act drives it once it is initialised
    // and gives the answer that ends the run.
    int Run(int type, std::function<int(CInstProfDlg*)> act)
    {
        App().instrumentType = type;
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(static_cast<CInstProfDlg*>(d)); });
        CInstProfDlg dlg;
        return dlg.DoModal();
    }
    void Record(int result = 0)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            messages << text;
            return result;
        });
    }
    static void AnswerText(const QString& text)
    {
        ModalScript::QueueAnswer([text](CDialog* d, const QString&) {
            d->SetDlgItemText(CPrompt::IdEntry, text);
            return 1;
        });
    }
    static QStringList Entries(CInstProfDlg* d)
    {
        QStringList out;
        for (int i = 0; i < d->ProfileList().GetCount(); ++i)
            out << d->ProfileList().GetLBText(i);
        return out;
    }
    // Names of the total-station profiles as Settings.xml gives them back.
    QStringList StoredTsNames()
    {
        T2 back;
        CSettingsXML reread;
        back.RegisterProfileSections(reread);
        EXPECT_EQ(reread.Load(settingsPath), 1);
        QStringList names;
        for (const auto& p : back.TsProfiles())
            names << p->GetDescription();
        return names;
    }
    QByteArray RawFile() const
    {
        QFile f(dir.file("job.raw"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool RightEnabled(CInstProfDlg* d) { return d->GetRightButton()->IsWindowEnabled(); }
    static QString RightText(CInstProfDlg* d) { return d->GetRightButton()->GetWindowText(); }
    // The "Sample" profile on the scripted instrument's pseudo-terminal.
    void PutSampleOn(FakeInstrument& inst)
    {
        ASSERT_FALSE(inst.Path().isEmpty());
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        for (auto& p : t2.TsProfiles()) {
            if (p->GetDescription() != "Sample")
                continue;
            p->SetModel(0x10008);
            p->GetPort(0)->Port = kCom;
        }
    }

    qvtest::TempFolder dir;
    QString settingsPath;
    CSettingsXML store;
    T2 t2;
    G2 g2;
    CTDSRaw raw;
    int admin = 1;
    int hd = 0;
    int autoReconnect = 0;
    int iniSaves = 0;
    int barRefreshes = 0;
    int setupOffers = 0;
    QStringList notes;
    QStringList messages;
};

TEST_F(InstrumentChoiceTest, EachKindShowsItsButtonListAndControls)
{
    const QString demoGnss = CLoadStr(CInstProfDlg::TextGnssDemo);
    const QString demoTs = CLoadStr(CInstProfDlg::TextTotalStationDemo);
    const struct
    {
        int type;
        int checked;
        QStringList entries;
        bool newOn, deleteOn, editOn, connectOn;
    } cases[] = {
        {1, -1, {}, false, false, false, false},
        {2, 0, {"Sample", "Rover 2"}, true, true, true, true},
        {16, 1, {"Reference Sample", "Base North", "Base South"}, true, true, true, true},
        {256, 3, {"3D Farlo"}, true, true, true, true}, // the laser device itself is not listed
        {3, 4, {demoGnss, demoTs}, false, false, true, true},
        {32, 4, {demoGnss, demoTs}, false, false, true, true},
        {64, 5, {}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        int checked = -2;
        QStringList entries;
        bool newOn = false, deleteOn = false, editOn = false, listOn = false, connectOn = false;
        QString right;
        Run(c.type, [&](CInstProfDlg* d) {
            checked = d->GetCheckedKind();
            entries = Entries(d);
            newOn = d->NewButton().IsWindowEnabled();
            deleteOn = d->DeleteButton().IsWindowEnabled();
            editOn = d->EditButton().IsWindowEnabled();
            listOn = d->ProfileList().IsWindowEnabled();
            connectOn = RightEnabled(d);
            right = RightText(d);
            return IDOK;
        });
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(newOn, c.newOn);
        EXPECT_EQ(deleteOn, c.deleteOn);
        EXPECT_EQ(editOn, c.editOn);
        EXPECT_EQ(listOn, c.editOn);
        EXPECT_EQ(connectOn, c.connectOn);
        EXPECT_EQ(right, CLoadStr(CInstProfDlg::TextConnect));
        EXPECT_EQ(App().instrumentType, c.type);
    }
}

TEST_F(InstrumentChoiceTest, WithoutAdministratorModeNewAndDeleteStayOff)
{
    admin = 0;
    for (const int type : {2, 4, 16, 256}) {
        SCOPED_TRACE(type);
        bool newOn = true, deleteOn = true, editOn = false;
        Run(type, [&](CInstProfDlg* d) {
            newOn = d->NewButton().IsWindowEnabled();
            deleteOn = d->DeleteButton().IsWindowEnabled();
            editOn = d->EditButton().IsWindowEnabled();
            return IDOK;
        });
        EXPECT_FALSE(newOn);
        EXPECT_FALSE(deleteOn);
        EXPECT_TRUE(editOn);
    }
}

TEST_F(InstrumentChoiceTest, PickingAKindFromNoneSetsTheTypeAndEnablesTheControls)
{
    QStringList entries;
    bool newOn = false, connectOn = false;
    Run(1, [&](CInstProfDlg* d) {
        QTest::mouseClick(d->KindRadio(2).GetWidget(), Qt::LeftButton); // GNSS rover
        entries = Entries(d);
        newOn = d->NewButton().IsWindowEnabled();
        connectOn = RightEnabled(d);
        return IDOK;
    });
    EXPECT_EQ(App().instrumentType, 4);
    EXPECT_FALSE(entries.isEmpty());
    EXPECT_TRUE(newOn);
    EXPECT_TRUE(connectOn);
    // The rover list loads the chosen profile into the working profile.
    EXPECT_EQ(g2.GetConfig().WorkingProfile.Mode, 4);
}

TEST_F(InstrumentChoiceTest, NewProfileRefusesOnlyTheWholeNameAndIsWrittenToSettings)
{
    QStringList entries;
    Run(2, [&](CInstProfDlg* d) {
        AnswerText("rover 2"); // the same name in other letters: refused
        Record();
        AnswerText(QString(150, 'x')); // longer than the driver keeps: refused, never cut
        Record();
        AnswerText("Rover"); // begins "Rover 2" but is a name of its own
        d->SendMessage(WM_COMMAND, CInstProfDlg::IdNew, 0);
        entries = Entries(d);
        return IDOK;
    });
    EXPECT_EQ(messages, QStringList({CLoadStr(CInstProfDlg::TextNameTaken),
                                     CLoadStr(CInstProfDlg::TextNameTooLong).arg(149)}));
    EXPECT_EQ(entries, QStringList({"Sample", "Rover 2", "Rover"}));
    EXPECT_EQ(t2.GetProfileDescription(), "Rover");
    EXPECT_TRUE(StoredTsNames().contains("Rover"));
    EXPECT_FALSE(StoredTsNames().contains(QString(150, 'x')));
}

TEST_F(InstrumentChoiceTest, NewGnssProfileCopiesTheWorkingOneUnderItsKind)
{
    const int before = g2.GetConfig().GetProfileCount();
    QStringList entries;
    Run(16, [&](CInstProfDlg* d) {
        AnswerText("Base East");
        d->SendMessage(WM_COMMAND, CInstProfDlg::IdNew, 0);
        entries = Entries(d);
        return IDOK;
    });
    EXPECT_EQ(entries, QStringList({"Reference Sample", "Base North", "Base South", "Base East"}));
    ASSERT_EQ(g2.GetConfig().GetProfileCount(), before + 1);
    EXPECT_EQ(g2.GetConfig().GetProfile(before)->Mode, 16);
    EXPECT_EQ(g2.GetConfig().WorkingProfile.Description, "Base East");
}

TEST_F(InstrumentChoiceTest, DeleteAsksAndNeverRemovesTheLastProfile)
{
    QStringList afterDelete;
    QString selected;
    Run(2, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 2); // "Rover 2"
        Record(0); // "no": nothing happens
        d->SendMessage(WM_COMMAND, CInstProfDlg::IdDelete, 0);
        Record(1);
        d->SendMessage(WM_COMMAND, CInstProfDlg::IdDelete, 0);
        afterDelete = Entries(d);
        selected = d->ProfileList().GetSelText();
        Record(); // the last one stays
        d->SendMessage(WM_COMMAND, CInstProfDlg::IdDelete, 0);
        return IDOK;
    });
    EXPECT_EQ(messages, QStringList({CLoadStr(CInstProfDlg::TextDeleteQuestion),
                                     CLoadStr(CInstProfDlg::TextDeleteQuestion),
                                     CLoadStr(CInstProfDlg::TextLastProfile)}));
    EXPECT_EQ(afterDelete, QStringList({"Sample"}));
    // The list and the working profile agree, never the hidden demo profile.
    EXPECT_EQ(selected, "Sample");
    EXPECT_EQ(t2.GetProfileDescription(), "Sample");
    EXPECT_FALSE(StoredTsNames().contains("Rover 2"));
    EXPECT_TRUE(StoredTsNames().contains("Sample"));
}

TEST_F(InstrumentChoiceTest, DemoEntriesChooseTheDemoProfilesNotListPositions)
{
    // The total-station demo selects the driver's demo profile (model 1),
    // whatever list position its kind code would name.
    Run(32, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 3);
        return IDOK;
    });
    EXPECT_EQ(App().instrumentType, 3);
    EXPECT_EQ(t2.GetProfileDescription(), t2.GetDemoDescription());
    EXPECT_TRUE(CProfileBase::IsDemoModel(t2.GetTsProfile()->GetModel()));

    // The GNSS demo keeps the demo profile it loaded.
    Run(3, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 32);
        return IDOK;
    });
    EXPECT_EQ(App().instrumentType, 32);
    EXPECT_EQ(g2.GetConfig().WorkingProfile.Mode, 32);
}

TEST_F(InstrumentChoiceTest, RightButtonConnectsTheTotalStationAndNotesTheChoice)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    PutSampleOn(inst);
    const int result = Run(2, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 1); // "Sample"
        return IDCANCEL; // the right button
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(t2.IsConnected(), 1);
    EXPECT_FALSE(inst.Log().isEmpty());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first(), QStringLiteral("Instrument Selected: Type=Total Station,Profile=Sample,Model=%1")
                                 .arg(T2::GetModelName(0x10008)));
    EXPECT_TRUE(RawFile().contains(("--" + notes.first()).toUtf8()));
    EXPECT_GE(barRefreshes, 1);
    EXPECT_GE(iniSaves, 1);
    EXPECT_EQ(setupOffers, 1); // a new link offers the set-up

    // Pressed again in a new run, the right button disconnects and stays.
    QString right;
    const int again = Run(2, [&](CInstProfDlg* d) {
        EXPECT_EQ(RightText(d), CLoadStr(CInstProfDlg::TextDisconnect));
        d->OnCancel();
        right = RightText(d);
        return IDOK;
    });
    EXPECT_EQ(again, IDCANCEL);
    EXPECT_EQ(t2.IsConnected(), 0);
    EXPECT_EQ(right, CLoadStr(CInstProfDlg::TextConnect));
}

TEST_F(InstrumentChoiceTest, ASecondPressWhileConnectingDoesNothing)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    PutSampleOn(inst);
    int nestedConnected = -1;
    CInstProfDlg* running = nullptr;
    // The settings save happens inside the connect's guard: a press there
    // is what a press during the connect's message pumping would be.
    instrumentChoiceHost().saveSettings = [&] {
        if (running && nestedConnected < 0) {
            running->OnCancel();
            nestedConnected = t2.IsConnected();
        }
    };
    Run(2, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 1);
        running = d;
        return IDCANCEL;
    });
    EXPECT_EQ(nestedConnected, 0);
    EXPECT_EQ(t2.IsConnected(), 1);
    EXPECT_EQ(notes.size(), 1);
    EXPECT_FALSE(CInstProfDlg::IsToggling());
}

TEST_F(InstrumentChoiceTest, FailedConnectLeavesTheDialogOpenWithConnect)
{
    // A port whose instrument has gone. Not a closed pseudo-terminal: its
    // number may come back at once as another test's instrument.
    {
        FakeInstrument gone("\n");
        PutSampleOn(gone);
    }
    IoSerialPort::SetDevicePath(kCom, dir.file("gone-port"));
    QString right;
    bool ended = true;
    const int result = Run(2, [&](CInstProfDlg* d) {
        ChooseInList(*d, d->ProfileList(), CInstProfDlg::IdList, 1);
        Record(); // the driver tells why
        d->OnCancel();
        right = RightText(d);
        ended = d->HasScriptedRunEnded();
        return IDOK;
    });
    EXPECT_EQ(result, IDCANCEL); // then closed with the left button
    EXPECT_FALSE(ended);
    EXPECT_EQ(right, CLoadStr(CInstProfDlg::TextConnect));
    EXPECT_EQ(t2.IsConnected(), 0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(setupOffers, 0); // no instrument, nothing to set up
    // Only the left button's close wrote its note.
    EXPECT_EQ(notes.size(), 1);
}

TEST_F(InstrumentChoiceTest, NoInstrumentEndsWithOkAndConnectsNothing)
{
    const int result = Run(64, [&](CInstProfDlg*) { return IDCANCEL; });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(t2.IsConnected(), 0);
    EXPECT_FALSE(g2.IsReceiverOnline());
    // Nothing to note for no instrument.
    EXPECT_EQ(notes, QStringList({QString()}));
}

TEST_F(InstrumentChoiceTest, EscapeClosesWithoutConnecting)
{
    RealModalRuns real;
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    PutSampleOn(inst);
    App().instrumentType = 2;
    CInstProfDlg dlg;
    WhenModalUp([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    const int result = dlg.DoModal();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(t2.IsConnected(), 0);
    EXPECT_TRUE(inst.Log().isEmpty());
    // It closed as the left button does: settings saved, selection noted.
    EXPECT_GE(iniSaves, 1);
    EXPECT_EQ(notes.size(), 1);
}

TEST_F(InstrumentChoiceTest, AutoReconnectBoxIsWrittenByBothButtons)
{
    autoReconnect = 0;
    Run(64, [&](CInstProfDlg* d) {
        EXPECT_EQ(d->AutoReconnectBox().GetCheck(), 0);
        d->AutoReconnectBox().SetCheck(1);
        return IDOK;
    });
    EXPECT_EQ(autoReconnect, 1);
    Run(64, [&](CInstProfDlg* d) {
        d->AutoReconnectBox().SetCheck(0);
        return IDCANCEL;
    });
    EXPECT_EQ(autoReconnect, 0);
}

TEST_F(InstrumentChoiceTest, ReconnectLabelNamesKindAndProfile)
{
    t2.SelectTsProfile(1);                                   // "Sample"
    g2.GetConfig().SetSelectedProfile(16, g2.GetConfig().GetProfileCount() - 1); // "Base South"
    const QString connect = CLoadStr(CDlgReconnect::TextConnect);
    const struct
    {
        int type;
        QString label;
    } cases[] = {
        {2, connect + " <Total Station> Sample"},
        {3, connect + " <Total Station Demo>"},
        {16, connect + " <GNSS Reference> Base South"},
        {256, connect + " <Farlo> 3D Farlo"},
        {99, connect + " <???>"},
    };
    for (const auto& c : cases) {
        App().instrumentType = c.type;
        if (c.type == 256)
            t2.SelectLaserProfile(0);
        EXPECT_EQ(CDlgReconnect::BuildInstrumentLabel(c.type), c.label) << c.type;
    }
}

TEST_F(InstrumentChoiceTest, ReconnectResultsAndTheCheckBox)
{
    const struct
    {
        int answer; // the command the dialog is given
        int result;
        int box;
    } cases[] = {
        {CDlgReconnect::IdReconnect, 3399, 1},
        {CDlgReconnect::IdChooseOther, 3401, 0},
        {IDOK, 3400, 1},
    };
    App().instrumentType = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        autoReconnect = 1 - c.box;
        CDlgReconnect dlg;
        QString caption;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            caption = dlg.ReconnectButton().GetWindowText();
            dlg.AutoReconnectBox().SetCheck(c.box);
            return c.answer;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetResult(), c.result);
        EXPECT_EQ(autoReconnect, c.box);
        EXPECT_EQ(caption, CDlgReconnect::BuildInstrumentLabel(2));
    }
}

TEST_F(InstrumentChoiceTest, Screenshots)
{
    auto shoot = [](CDialog* d, const QString& name) {
        d->GetWidget()->grab();
        QCoreApplication::processEvents();
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + name + ".png");
        return img;
    };
    QImage landscape, portrait, reconnect;
    App().SetScreen(640, 480, true);
    Run(2, [&](CInstProfDlg* d) {
        landscape = shoot(d, "instrument_choice_640x480");
        return IDOK;
    });
    App().SetScreen(480, 640, true);
    App().landscape = 0;
    hd = 1;
    Run(16, [&](CInstProfDlg* d) {
        portrait = shoot(d, "instrument_choice_hd_480x640");
        return IDOK;
    });
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    hd = 0;
    App().instrumentType = 2;
    CDlgReconnect dlg;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        reconnect = shoot(d, "reconnect_640x480");
        return IDOK;
    });
    dlg.DoModal();
    for (const QImage* img : {&landscape, &portrait, &reconnect})
        ASSERT_FALSE(img->isNull());
    EXPECT_EQ(landscape.width(), 640);
    EXPECT_EQ(portrait.width(), 480);
}

} // namespace
