// The distance-offset dialog driven through its controls: the signed
// values it hands back for each direction and place, the directions kept
// between runs, the place kept in the instrument profile across a save and
// reload of Settings.xml, and entries read as lengths in the job's unit.

#include "EntryTestSupport.h"

#include "measure/entry/DistOffsetDlg.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/settings/SettingsXML.h"

using namespace entrytest;

namespace {

// Sealed secrets use a key of their own for the run, never the user's.
struct KeyFolder
{
    // The constructor body runs after the member dir has been built, although dir is declared
    // below it, so the path exists when it is put into the environment.
    KeyFolder() { qputenv("QV_SECRET_FOLDER", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};
// At namespace scope the variable is set before main starts any test, and the folder lasts until
// the program ends.
const KeyFolder g_keyFolder;

class DistOffsetDlgTest : public EntryTest
{
protected:
    // Types the three distances, sets the directions and place by their
    // buttons and confirms.
    int Enter(CDistOffsetDlg& dlg, const QString typed[3], const int flags[3], int atInstrument)
    {
        return Run(dlg, [&] {
            for (int i = 0; i < 3; ++i) {
                Leave(dlg.Edit(i), typed[i]);
                // One button per axis switches between both directions, so it is clicked only when
                // the flag differs; a needless click would turn a right direction the wrong way.
                if (dlg.GetDirectionFlag(i) != flags[i])
                    Click(dlg, CDistOffsetDlg::IdDirection[i]);
            }
            Click(dlg, atInstrument ? CDistOffsetDlg::IdAtInstrument : CDistOffsetDlg::IdAtTarget);
            return IDOK;
        });
    }
};

} // namespace

TEST_F(DistOffsetDlgTest, SignedValuesFollowDirectionsAndPlace)
{
    // The flags are 1 for forward and 0 for back, left or down; the three doubles are the signed
    // metres expected after both direction and place are applied.
    struct Case
    {
        const char* name;
        int flags[3];
        int atInstrument;
        double along, lateral, vertical;
    };
    // In the last case the lateral text "-2" counts as 2, left makes it -2.0, and the target turns
    // it to 2.0. Vertical is 0.3 down, so -0.3, and the place never changes it.
    const Case cases[] = {
        {"all directions, at the instrument: as typed", {1, 1, 1}, 1, 1.5, 2.0, 0.3},
        {"at the target: along and lateral turn", {1, 1, 1}, 0, -1.5, -2.0, 0.3},
        {"at the target, back: along turns twice", {0, 1, 1}, 0, 1.5, -2.0, 0.3},
        {"back, left, down at the instrument", {0, 0, 0}, 1, -1.5, -2.0, -0.3},
        {"forward, left, down at the target", {1, 0, 0}, 0, -1.5, 2.0, -0.3},
    };
    // A sign typed by mistake does not count: only the buttons give directions.
    const QString typed[3] = {"1.5", "-2", "0.3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Confirming stores the place in the driver, so each case gets a new one and does not
        // start from the place chosen before.
        T2 driver;
        CDistOffsetDlg dlg;
        dlg.SetDriver(&driver);
        ASSERT_EQ(Enter(dlg, typed, c.flags, c.atInstrument), IDOK);
        EXPECT_DOUBLE_EQ(dlg.GetAlong(), c.along);
        EXPECT_DOUBLE_EQ(dlg.GetLateral(), c.lateral);
        EXPECT_DOUBLE_EQ(dlg.GetVertical(), c.vertical);
        EXPECT_EQ(driver.GetUserAtInstrument(), c.atInstrument);
    }
}

TEST_F(DistOffsetDlgTest, ReopenedDialogKeepsDirectionsAndStartsFromZero)
{
    T2 driver;
    CDistOffsetDlg dlg;
    dlg.SetDriver(&driver);
    const QString typed[3] = {"4", "1", "2"};
    const int flags[3] = {0, 1, 0};
    ASSERT_EQ(Enter(dlg, typed, flags, 1), IDOK);

    QString entries[3], captions[3], title;
    bool focused = false;
    // -1 is neither state expected below, so values that were never read cannot pass.
    int checked[2] = {-1, -1};
    // Cancel leaves the profile as it was.
    driver.SetUserAtInstrument(1);
    EXPECT_EQ(RunShown(dlg,
                       [&] {
                           for (int i = 0; i < 3; ++i) {
                               entries[i] = dlg.Edit(i).GetWindowText();
                               captions[i] = dlg.DirectionButton(i).GetWindowText();
                           }
                           focused = HasFocus(dlg.Edit(0));
                           title = dlg.GetTitle();
                           // The choice must differ from the driver's 1 before the cancel, or the
                           // final check could not tell a discarded choice from a stored one.
                           Click(dlg, CDistOffsetDlg::IdAtTarget);
                           // PlaceButton takes the flag value as its index: 1 is at the
                           // instrument, 0 at the target. Selecting one must clear the other.
                           checked[0] = dlg.PlaceButton(1).GetCheck();
                           checked[1] = dlg.PlaceButton(0).GetCheck();
                           Press(dlg, IDCANCEL);
                       }),
              IDCANCEL);
    // The distances 4, 1 and 2 were confirmed in the first run, yet only the directions carry
    // over.
    for (const QString& e : entries)
        EXPECT_EQ(e, "0.000m");
    EXPECT_EQ(captions[0], CLoadStr(20970)) << "back, as left";
    EXPECT_EQ(captions[1], CLoadStr(20967));
    EXPECT_EQ(captions[2], CLoadStr(20972));
    EXPECT_TRUE(focused) << "the along entry has the focus";
    EXPECT_EQ(title, CLoadStr(CDistOffsetDlg::TextTitle));
    // Two empty texts would compare equal above, so a missing title needs its own check.
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ((std::vector<int>{checked[0], checked[1]}), (std::vector<int>{0, 1}));
    EXPECT_EQ(driver.GetUserAtInstrument(), 1) << "cancel changes nothing";
    EXPECT_TRUE(dlg.GetHelpPage().endsWith("measurement_mode_distance_offset.htm"));
}

TEST_F(DistOffsetDlgTest, EntriesAreJobLengthsHandedBackInMetres)
{
    units.SetUnitLen(UL_IntlFoot, 0);
    T2 driver;
    CDistOffsetDlg dlg;
    dlg.SetDriver(&driver);
    QString shown;
    ASSERT_EQ(Run(dlg,
                  [&] {
                      Leave(dlg.Edit(0), "10");
                      shown = dlg.Edit(0).GetWindowText();
                      Leave(dlg.Edit(2), "-3.5");
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(shown, "10.000'");
    // 10 feet of 0.3048 m give 3.048 m. No place was clicked, so the plus sign also relies on a
    // new driver starting at the instrument; at the target it would be -3.048.
    EXPECT_NEAR(dlg.GetAlong(), 3.048, 1e-9);
    EXPECT_DOUBLE_EQ(dlg.GetLateral(), 0.0);
    EXPECT_NEAR(dlg.GetVertical(), 3.5 * 0.3048, 1e-9);

    // A text that cannot be read keeps the dialog open with the entry's
    // message and the focus back in it.
    CDistOffsetDlg bad;
    bad.SetDriver(&driver);
    bool refocused = false;
    int stillUp = 0;
    EXPECT_EQ(RunShown(bad,
                       [&] {
                           // The text is set without leaving the entry, so it is the OK press that
                           // has to read and refuse it.
                           bad.Edit(1).SetWindowText("1..2");
                           Press(bad, IDOK);
                           refocused = HasFocus(bad.Edit(1));
                           stillUp = bad.GetWidget()->isVisible();
                           // The refused OK leaves the dialog running, so the cancel is what ends
                           // it, and the IDCANCEL result shows that OK did not.
                           Press(bad, IDCANCEL);
                       }),
              IDCANCEL);
    EXPECT_TRUE(refocused);
    EXPECT_EQ(stillUp, 1);
    ASSERT_EQ(unitMessages.size(), 1u);
}

TEST_F(DistOffsetDlgTest, PlaceSurvivesASaveAndReloadOfTheSettings)
{
    qvtest::TempFolder dir;
    // The profile has no UserAtInstrument element, so the value checked after loading is the
    // default and not one from the file.
    dir.write("Settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KSettings Version=\"2.2\"><TS_Profiles>"
                              "<Selected_TS>0</Selected_TS><Profile><Description>Robot</Description><Model>65537"
                              "</Model></Profile></TS_Profiles></KSettings>\n");
    // The sections are registered on construction, before a test calls Load. The store is declared
    // first and so outlives the driver registered with it.
    struct Loaded
    {
        Loaded()
        {
            store.SetProblemReporter([](const CSettingsProblem&) {});
            t.RegisterProfileSections(store);
        }
        CSettingsXML store;
        T2 t;
    };
    const QByteArray programFolder = qgetenv("QV_PROGRAM_FOLDER");
    qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
    int saves = 0;
    {
        // The block destroys the first store, driver and dialog, leaving the file as the only
        // carrier of the place.
        Loaded first;
        first.store.Load(dir.file("Settings.xml"));
        ASSERT_EQ(first.t.GetUserAtInstrument(), 1) << "the default";
        t2Services().saveSettings = [&] {
            ++saves;
            first.t.SaveProfileSettings();
        };
        CDistOffsetDlg dlg;
        dlg.SetDriver(&first.t);
        const QString typed[3] = {"1", "1", "1"};
        const int flags[3] = {1, 1, 1};
        ASSERT_EQ(Enter(dlg, typed, flags, 0), IDOK);
    }
    // The callback refers to first, which ended with the block above, so it must not stay
    // installed.
    t2Services().saveSettings = nullptr;
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(dir.read("Settings.xml").contains("<UserAtInstrument>FALSE")) << dir.read("Settings.xml").constData();

    Loaded again;
    again.store.Load(dir.file("Settings.xml"));
    // The environment belongs to the whole process, so the old folder is put back, but only after
    // the second load.
    qputenv("QV_PROGRAM_FOLDER", programFolder);
    EXPECT_EQ(again.t.GetUserAtInstrument(), 0);
    CDistOffsetDlg reopened;
    reopened.SetDriver(&again.t);
    int atTarget = -1;
    Run(reopened, [&] {
        atTarget = reopened.PlaceButton(0).GetCheck();
        return IDCANCEL;
    });
    EXPECT_EQ(atTarget, 1) << "the saved choice is selected at the next opening";
}
