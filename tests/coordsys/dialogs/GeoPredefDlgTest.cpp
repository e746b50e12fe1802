// The predefined-system chooser on a small dictionary of its own: which
// groups and systems it offers, the key that follows the group, the datum
// warnings of the GNSS groups and their check box, unusable dictionaries.
#include "CoordSysDialogTestSupport.h"
#include "coordsys/dialogs/GeoPredefDlg.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

#include <QAbstractButton>
#include <QTextStream>

#include <functional>

using namespace csdlgtest;

namespace {

// One row of the fixture dictionary. SetUp turns a row into a [SYSTEM] record of Systems.csd, and
// the row order is the order the tests expect in the systems combo.
struct FixtureSystem
{
    // Also written as the start of desc_nm, so the description of MIX-A begins with "MIX-A grid"
    // and that of MIX-LL would begin with "MIX-LL geographic".
    const char* key;
    const char* group;
    const char* unit;
};

// In dictionary order. MIX mixes units and holds a key the tests exclude;
// every system of ALLX is excluded or in feet.
const FixtureSystem kSystems[] = {
    {"MIX-A", "MIX", "METER"},        {"MIX-FT", "MIX", "FOOT"},   {"MIX-LL", "MIX", "DEGREE"},
    {"MIX-X", "MIX", "METER"},        {"MIX-B", "MIX", "METER"},   {"GNSS-A", "UTMNAD83_GNSS", "METER"},
    {"GNSS-B", "UTMNAD83_GNSS", "METER"}, {"CAN-A", "CANADA_GNSS", "METER"}, {"ALLX-1", "ALLX", "METER"},
    {"ALLX-FT", "ALLX", "IFOOT"},
};

// Runs the chooser on dictionary files written into a temporary folder. The services installed by
// SetUp read jobKey and warn when they are called, not when they are installed, so a test may
// change either one even while the dialog is running.
class GeoPredefDlgTest : public CoordSysDialogTest
{
protected:
    void SetUp() override
    {
        CoordSysDialogTest::SetUp();
        const QString dir = m_dictionary.path();
        // Datums and ellipsoids are copied from the program's resources because the records
        // written below name WGS84, NAD83 and GRS1980 and need their definitions.
        for (const char* name : {"Datums.csd", "Ellipsoids.csd"})
            ASSERT_TRUE(QFile::copy(QV_SOURCE_DIR "/resources/csmap/" + QString(name), dir + "/" + name));
        // The combo is expected to list these groups by description and in this order. LL is
        // written too, so that its absence from the combo is a real result.
        Write("Groups.csd", "QVCSMAP 1 GROUPS\n"
                            "[GROUP]\nname=LL\ndescription=Geographic\n\n"
                            "[GROUP]\nname=MIX\ndescription=Mixed units\n\n"
                            "[GROUP]\nname=UTMNAD83_GNSS\ndescription=UTM on NAD 83 for GNSS\n\n"
                            "[GROUP]\nname=CANADA_GNSS\ndescription=Canada for GNSS\n\n"
                            "[GROUP]\nname=ALLX\ndescription=All left out\n\n");
        QString systems = "QVCSMAP 1 SYSTEMS\n"
                          "[SYSTEM]\nkey_nm=LL84\ndat_knm=WGS84\ngroup=LL\nunit=DEGREE\nprj_knm=LL\n"
                          "desc_nm=WGS 84 latitude and longitude\nll_min=-180.0,-90.0\nll_max=180.0,90.0\n"
                          "elp_knm=WGS84\nquad=1.0\nmap_scl=1.0\n\n";
        for (const FixtureSystem& s : kSystems) {
            // The unit picks the kind of record: DEGREE gives a geographic system on WGS84 with
            // projection LL, anything else a UTM grid on NAD83. MIX-FT, for instance, becomes a
            // UTM record with unit=FOOT, which the dialog then has to leave out.
            if (QByteArray(s.unit) == "DEGREE")
                systems += QString("[SYSTEM]\nkey_nm=%1\ndat_knm=WGS84\ngroup=%2\nunit=DEGREE\nprj_knm=LL\n"
                                   "desc_nm=%1 geographic\nll_min=-180.0,-90.0\nll_max=180.0,90.0\n"
                                   "elp_knm=WGS84\nquad=1.0\nmap_scl=1.0\n\n")
                               .arg(s.key, s.group);
            else
                systems += QString("[SYSTEM]\nkey_nm=%1\ndat_knm=NAD83\ngroup=%2\nunit=%3\nprj_knm=UTM\n"
                                   "desc_nm=%1 grid\nprj_prm1=11.0\nprj_prm2=1.0\nll_min=-120.0,30.88\n"
                                   "ll_max=-114.0,83.5\nelp_knm=GRS1980\nscl_red=1.0\nquad=1.0\nmap_scl=1.0\n\n")
                               .arg(s.key, s.group, s.unit);
        }
        Write("Systems.csd", systems);
        // The library is pointed at the folder only after all four files are in it.
        CS_setMainDictionary(dir.toLocal8Bit().constData());
        CS_altdr(mapping().toLocal8Bit().constData());

        CoordSysDlgServices& s = coordSysDlgServices();
        s.jobCoordSysName = [this] { return jobKey; };
        s.defaultCoordSysName = [] { return QStringLiteral("MIX-B"); };
        s.datumWarning = [this] { return warn; };
        s.setDatumWarning = [this](int v) { warn = v; };
        s.openDictionaries = [](const QString&) { return 1; };
    }
    // Returns void because ASSERT_TRUE may only be used in a function without a result. The text
    // goes out as Latin-1, so fixture texts have to stay within that character set.
    void Write(const QString& name, const QString& text)
    {
        QFile f(m_dictionary.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    // Runs the dialog with act in place of a user; what act returns becomes the result of DoModal.
    // The answer has to be queued before DoModal is called. It holds act by reference, which is
    // sound because act lives until Run returns.
    int Run(CGeoPredefDlg& d, std::function<int(CGeoPredefDlg&)> act)
    {
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) { return act(*static_cast<CGeoPredefDlg*>(dlg)); });
        return d.DoModal();
    }
    static QStringList Entries(CComboEx& combo)
    {
        QStringList out;
        for (int i = 0; i < combo.GetCount(); ++i)
            out << combo.GetLBText(i);
        return out;
    }
    // Chooses a group as a user would. In MFC a SetCurSel from code sends no CBN_SELCHANGE, so the
    // notification is sent by hand; without it the systems, the key and the warnings would not
    // follow. A description that is not offered fails the test before anything is selected.
    static void PickGroup(CGeoPredefDlg& d, const QString& description)
    {
        const int index = Entries(d.GroupsCombo()).indexOf(description);
        ASSERT_GE(index, 0) << description.toStdString();
        d.GroupsCombo().SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKELONG(CGeoPredefDlg::IdGroups, CBN_SELCHANGE), 0);
    }

    qvtest::TempFolder m_dictionary;
    QString jobKey = QStringLiteral("MIX-A");
    // 1 while the datum warnings are wanted, 0 once they are switched off. The dialog reads and
    // writes it through the two services.
    int warn = 1;
};

TEST_F(GeoPredefDlgTest, OffersTheJobsGroupWithoutLeftOutSystems)
{
    // One key as the dictionary writes it, one in the wrong case, and the only metric system of
    // ALLX. With ALLX-FT in feet, that last one leaves its group empty.
    const QStringList excluded{"MIX-X", "mix-b", "ALLX-1"};
    CGeoPredefDlg dlg;
    // The dialog is handed a pointer, so the list is declared ahead of it and outlives it.
    EXPECT_EQ(dlg.SetExcludedSystems(&excluded), 1);
    const int result = Run(dlg, [&](CGeoPredefDlg& d) {
        EXPECT_EQ(d.GetTitle(), CLoadStr(CGeoPredefDlg::TextTitle));
        // The library's own group of user systems comes last.
        const QStringList groups = Entries(d.GroupsCombo());
        // Only the four fixture groups are compared by name; the fifth entry belongs to the
        // library and is covered by the count alone.
        EXPECT_EQ(groups.mid(0, 4),
                  QStringList({"Mixed units", "UTM on NAD 83 for GNSS", "Canada for GNSS", "All left out"}));
        EXPECT_EQ(groups.size(), 5);
        EXPECT_FALSE(groups.contains("Geographic"));
        EXPECT_EQ(d.GroupsCombo().GetSelText(), "Mixed units");
        // Feet are not offered, the excluded key is left out exactly as
        // written: "mix-b" does not leave out MIX-B.
        EXPECT_EQ(Entries(d.SystemsCombo()), QStringList({"MIX-A", "MIX-LL", "MIX-B"}));
        // The job's key decides both the group and the system shown first.
        EXPECT_EQ(d.SystemsCombo().GetSelText(), "MIX-A");
        // The expected text comes from a fresh CGeoCoordSys with the same key, so this holds
        // whatever the wording; the check on the first line then ties it to the fixture's desc_nm.
        CGeoCoordSys shown;
        shown.SetKeyName("MIX-A");
        EXPECT_EQ(d.GetDescriptionText(), shown.GetDescriptionText());
        EXPECT_TRUE(d.GetDescriptionText().startsWith("MIX-A grid\r\n"));

        // Index 2 is MIX-B, since MIX-FT and MIX-X are missing from the five MIX rows.
        d.SystemsCombo().SetCurSel(2);
        d.SendMessage(WM_COMMAND, MAKELONG(CGeoPredefDlg::IdSystems, CBN_SELCHANGE), 0);
        EXPECT_EQ(d.GetSelectedKey(), "MIX-B");
        EXPECT_TRUE(d.GetDescriptionText().startsWith("MIX-B grid"));

        // A group whose systems are all left out offers none; OK gives no key.
        PickGroup(d, "All left out");
        EXPECT_EQ(d.SystemsCombo().GetCount(), 0);
        EXPECT_EQ(d.GetSelectedKey(), "");
        EXPECT_EQ(d.GetDescriptionText(), "");
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // The result stays readable after the dialog has closed, and an empty key together with IDOK
    // is a case callers have to expect.
    EXPECT_EQ(dlg.GetSelectedKey(), "");
}

TEST_F(GeoPredefDlgTest, KeyFollowsTheGroupAndTheDefaultStandsInForTheJob)
{
    jobKey.clear(); // the program's default, MIX-B, is shown
    CGeoPredefDlg dlg;
    Run(dlg, [&](CGeoPredefDlg& d) {
        EXPECT_EQ(d.SystemsCombo().GetSelText(), "MIX-B");
        // Switched off before the GNSS group is picked, because no answer to a warning is queued
        // here.
        warn = 0;
        PickGroup(d, "UTM on NAD 83 for GNSS");
        // No system was picked: the first one of the new group becomes the key by itself,
        // replacing MIX-B.
        EXPECT_EQ(d.GetSelectedKey(), "GNSS-A");
        EXPECT_EQ(d.GetGroupText(), "UTM on NAD 83 for GNSS");
        return IDOK;
    });
    EXPECT_EQ(dlg.GetSelectedKey(), "GNSS-A");
}

TEST_F(GeoPredefDlgTest, UnknownJobKeyChoosesNoGroup)
{
    // Not empty, so the default does not stand in as it does for a job without a key.
    jobKey = "NOWHERE";
    CGeoPredefDlg dlg;
    Run(dlg, [&](CGeoPredefDlg& d) {
        // No selection, yet all the groups are still on offer and the user can go on from here.
        EXPECT_EQ(d.GroupsCombo().GetCurSel(), -1);
        EXPECT_EQ(d.GroupsCombo().GetCount(), 5);
        EXPECT_EQ(d.SystemsCombo().GetCount(), 0);
        EXPECT_EQ(d.GetSelectedKey(), "");
        return IDCANCEL;
    });
}

TEST_F(GeoPredefDlgTest, DatumWarningsAndTheirCheckBox)
{
    CGeoPredefDlg dlg;
    QStringList asked, captions;
    Run(dlg, [&](CGeoPredefDlg& d) {
        // Warning B; the box left unticked keeps the warnings on.
        ModalScript::QueueAnswer([&](CDialog* box, const QString& text) {
            asked << text;
            // Only the first answer records the caption, which is why one caption is expected
            // below against two texts.
            captions << static_cast<CXGDialog*>(box)->GetTitle();
            return IDOK;
        });
        // The warning comes up inside this call, so its answer had to be queued first.
        PickGroup(d, "UTM on NAD 83 for GNSS");
        EXPECT_EQ(warn, 1);
        // Again, this time ticking the box.
        PickGroup(d, "Mixed units");
        ModalScript::QueueAnswer([&](CDialog* box, const QString& text) {
            asked << text;
            // Checked at run time because the box must really be a CPrompt to have a check box.
            // EXPECT_NE does not end the function, hence the test for null that follows.
            auto* prompt = dynamic_cast<CPrompt*>(box);
            EXPECT_NE(prompt, nullptr);
            if (prompt) {
                EXPECT_EQ(prompt->CheckBox().GetWindowText(), CLoadStr(CGeoPredefDlg::TextDoNotShowAgain));
                qobject_cast<QAbstractButton*>(prompt->CheckBox().GetWidget())->click();
            }
            return IDOK;
        });
        PickGroup(d, "UTM on NAD 83 for GNSS");
        EXPECT_EQ(warn, 0);
        // Switched off: the Canadian group asks nothing (an unanswered
        // question would fail the test).
        PickGroup(d, "Canada for GNSS");
        EXPECT_EQ(d.GetSelectedKey(), "CAN-A");
        return IDOK;
    });
    // A warning is the group's own sentence, a blank line and the sentence common to both groups.
    // The same group was picked twice, so the same text is expected twice.
    const QString b = CLoadStr(CGeoPredefDlg::TextWarningNad83) + "\r\n\r\n" + CLoadStr(CGeoPredefDlg::TextWarningCommon);
    EXPECT_EQ(asked, QStringList({b, b}));
    EXPECT_EQ(captions, QStringList{CLoadStr(CGeoPredefDlg::TextWarningCaption)});

    // With the flag on, the Canadian group has its own warning.
    warn = 1;
    CGeoPredefDlg again;
    asked.clear();
    Run(again, [&](CGeoPredefDlg& d) {
        // One answer for two picks: a second warning, for the group without GNSS, would find
        // nothing queued.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked << text;
            return IDOK;
        });
        PickGroup(d, "Canada for GNSS");
        PickGroup(d, "All left out"); // no warning
        return IDCANCEL;
    });
    EXPECT_EQ(asked, QStringList{CLoadStr(CGeoPredefDlg::TextWarningCanada) + "\r\n\r\n" +
                                 CLoadStr(CGeoPredefDlg::TextWarningCommon)});
}

TEST_F(GeoPredefDlgTest, UnusableDictionariesCancelBeforeAnythingShows)
{
    int opened = 0;
    // Replaces the service from SetUp that reports success. A result of 0 means the dictionaries
    // cannot be used.
    coordSysDlgServices().openDictionaries = [&](const QString& title) {
        ++opened;
        EXPECT_EQ(title, CLoadStr(CGeoPredefDlg::TextTitle));
        return 0;
    };
    CGeoPredefDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL); // no answer queued: the dialog never ran
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dlg.GetSelectedKey(), "");
}

TEST_F(GeoPredefDlgTest, Screenshots)
{
    for (bool landscape : {false, true}) {
        // Screen and orientation are set before the dialog is constructed, since the template it
        // is expected to pick depends on them.
        dlgtest::App().SetScreen(landscape ? 640 : 480, landscape ? 480 : 640, true);
        dlgtest::App().landscape = landscape ? 1 : 0;
        CGeoPredefDlg dlg;
        Run(dlg, [&](CGeoPredefDlg& d) {
            EXPECT_EQ(d.GetTemplateId(), landscape ? CGeoPredefDlg::TemplateIdLandscape : CGeoPredefDlg::TemplateId);
            d.ShowWindow(SW_SHOW);
            d.MoveWindow(0, 0, landscape ? 640 : 480, landscape ? 480 : 640);
            // Lets pending events through, so that the new size has reached the controls before
            // the picture is taken.
            dlgtest::Pump(50);
            d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() +
                                                 QString("/geo_predef_%1.png").arg(landscape ? "landscape" : "portrait"));
            // Window coordinates grow downwards: the systems combo lies below the groups combo in
            // both templates.
            EXPECT_GT(d.SystemsCombo().GetWindowRect().top, d.GroupsCombo().GetWindowRect().top);
            return IDCANCEL;
        });
    }
}

} // namespace
