// The target manager driven through its controls with scripted menus and
// prompts: modes and their height check, the offered targets and EDM modes,
// what OK stores (Settings.xml, the driver and its profile) and what Cancel
// leaves, the laser meter, and a model without EDM modes.

#include "TargetDialogTestSupport.h"

#include "totalstation/config/Target.h"

using namespace tdtest;
using menutest::PressItem;
using menutest::QueueMenuAnswer;

namespace {

// Only static readers are added here. Each turns the state of an open manager, or the file on
// disk, into plain values that can be compared once the dialog has closed.
class TargetManagerTest : public TargetDialogTest
{
protected:
    // Offered names of the manager's entries.
    static QStringList EntryNames(const CTargetManager& m)
    {
        QStringList out;
        for (const auto& e : m.GetEntries())
            out << e.text;
        return out;
    }
    static QStringList EdmNames(const CTargetManager& m)
    {
        QStringList out;
        for (const auto& e : m.GetEdmEntries())
            out << e.text;
        return out;
    }
    // The program's list as Settings.xml gives it back.
    static std::unique_ptr<CSettingsXML> ReadBack()
    {
        // A second store loads the file afresh, so checks on it see what reached the disk and not
        // objects still in memory. A failed load is only recorded and the store is returned all
        // the same. The list it hands out belongs to this store, so the caller has to hold on to
        // the returned pointer while using it.
        auto back = std::make_unique<CSettingsXML>();
        EXPECT_EQ(back->Load(CSettingsXML::DefaultPath()), 1);
        return back;
    }
};

} // namespace

TEST_F(TargetManagerTest, ModesSwitchOnlyWithReadableHeights)
{
    UseFamily(1);
    // The starting values are the opposite of what is expected below, so a callback that never ran
    // could not pass.
    bool tempShown = true, bsChecked = false, fsChecked = true;
    int modeAfterBad = -1, fsAfterBad = -1;
    bool tempShownAfter = false;
    QString help;
    // The callback runs while the manager is open, and what it returns ends the dialog and becomes
    // the result. Opened with 1 the manager starts on the backsight, whose edit mode number is 0.
    // The foresight has edit mode 1 and is where the tests passing 0 begin.
    const int result = RunManager(1, [&](CTargetManager& m) {
        help = Page(m);
        bsChecked = m.Button(CTargetManager::IdBacksight).GetCheck() == 1;
        fsChecked = m.Button(CTargetManager::IdForesight).GetCheck() == 1;
        tempShown = Shown(m.TempHeightEdit()) || Shown(m.Button(CTargetManager::IdUseTempHeight))
                    || Shown(m.Button(CTargetManager::IdDefaultTempHeight));
        // Only the text is set, without leaving the field, so the click on the other mode has to
        // read the height itself and refuse it.
        m.HeightEdit().SetWindowText(QStringLiteral("abc"));
        Record();
        Click(m, CTargetManager::IdForesight);
        modeAfterBad = m.GetEditMode();
        fsAfterBad = m.Button(CTargetManager::IdForesight).GetCheck();
        m.HeightEdit().SetWindowText(QStringLiteral("1.75"));
        Click(m, CTargetManager::IdForesight);
        tempShownAfter = Shown(m.TempHeightEdit()) && Shown(m.Button(CTargetManager::IdUseTempHeight));
        // The return value doubles as a check. IDCANCEL comes back only when the readable 1.75 let
        // the mode change to 1; otherwise IDOK makes the comparison below fail.
        return m.GetEditMode() == 1 ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(help, "screen_target_manager_Tolvane.htm");
    EXPECT_TRUE(bsChecked);
    EXPECT_FALSE(fsChecked);
    EXPECT_FALSE(tempShown) << "the backsight mode has no temporary height";
    // Exactly one message: the click with "abc" raises it and the click with 1.75 adds none. The
    // test has to stop here on a mismatch, because the next line indexes the list.
    ASSERT_EQ(messages.size(), 1);
    // The recorded entry goes on after the bar, so only its beginning is compared.
    EXPECT_TRUE(messages[0].startsWith(CLoadStr(26563) + u'|')) << messages[0].toStdString();
    EXPECT_EQ(modeAfterBad, 0);
    EXPECT_EQ(fsAfterBad, 0);
    EXPECT_TRUE(tempShownAfter);
    // The height typed on the backsight went to the backsight target only
    // in the copy: Cancel dropped it.
    EXPECT_DOUBLE_EQ(Targets().GetCurrentTarget(CTargetCollection::Backsight)->GetHeight(), 0.0);
}

TEST_F(TargetManagerTest, OfferedTargetsAndEdmModesFollowFamilyAndType)
{
    UseFamily(1);
    CTargetCollection& list = Targets();
    const int tape = targettest::indexOf(list, QStringLiteral("Tolvane Reflective Tape"), 1);
    const int prism = targettest::indexOf(list, QStringLiteral("Default Prism"), 0);
    ASSERT_GE(tape, 0);
    ASSERT_EQ(list.GetAt(tape)->GetType(), CTarget::Tape);
    // After the name come type, kind, define, prism constant and family. This one is a prism of
    // family 0 with constant 0.0.
    CTarget user(QStringLiteral("Pole A"), CTarget::Prism, CTarget::UserDefinedKind, 9, 0.0, 0);
    ASSERT_EQ(list.AddTarget(&user), 1);
    // Made current before the manager opens, so the first EDM list, caption and constant read in
    // the callback are those of the tape.
    list.SetCurrentForesightIndex(tape);
    QStringList names, edm, edmForPrism;
    QString constant, edmCaption;
    bool edmEnabled = false;
    std::vector<int> images;
    RunManager(0, [&](CTargetManager& m) {
        names = EntryNames(m);
        images = m.GetEntryImages();
        edm = EdmNames(m);
        edmCaption = m.Button(CTargetManager::IdEdmMenu).GetWindowText();
        edmEnabled = m.Button(CTargetManager::IdEdmMenu).IsWindowEnabled();
        constant = m.ConstantText().GetWindowText();
        // The user target of family 0 is a prism: only plain prism modes.
        const int pole = targettest::indexOf(m.Working(), QStringLiteral("Pole A"), 0);
        // The answer must be queued before the click, since the menu opens and closes within it.
        // The item is named by its index in the collection and not by its row: targets that are
        // not offered, such as "Default Prism" here, still count in the index.
        QueueMenuAnswer([pole](CMenu1Dlg& menu) { return PressItem(menu, pole); });
        Click(m, CTargetManager::IdTargetMenu);
        edmForPrism = EdmNames(m);
        return IDCANCEL;
    });
    EXPECT_TRUE(names.contains("Tolvane Reflective Tape"));
    EXPECT_TRUE(names.contains("Pole A")) << "user targets are offered to every family";
    EXPECT_FALSE(names.contains("Default Prism")) << "generic targets only for family 0";
    // Images and names run in parallel. The next line relies on this when it uses a position in
    // one to index the other.
    EXPECT_EQ(int(images.size()), names.size());
    EXPECT_EQ(images[names.indexOf("Pole A")], CTargetCollection::GetKindImageId(CTarget::UserDefinedKind, 0));
    EXPECT_EQ(edm, QStringList({"IR Tape"}));
    EXPECT_EQ(edmCaption, "IR Tape");
    EXPECT_TRUE(edmEnabled);
    EXPECT_EQ(constant, CLoadStr(28847) + "34.4mm");
    // This loop would also pass with no entries at all, which is why the list is checked for being
    // non-empty afterwards.
    for (const QString& n : edmForPrism)
        EXPECT_FALSE(n.contains("Tape") || n.contains("RL")) << n.toStdString();
    EXPECT_FALSE(edmForPrism.isEmpty());
    (void)prism;
}

TEST_F(TargetManagerTest, OkStoresTheChoicesEverywhereTheyBelong)
{
    UseFamily(0);
    CTargetCollection& list = Targets();
    CTarget user(QStringLiteral("Pole A"), CTarget::Prism, CTarget::UserDefinedKind, 9, 23.1, 0);
    ASSERT_EQ(list.AddTarget(&user), 1);
    const int pole = targettest::indexOf(list, QStringLiteral("Pole A"), 0);
    const int rl = targettest::indexOf(list, QStringLiteral("Default Reflectorless"), 0);
    // Height slot 3 starts with 0.5, so the 2.25 found there later can only have come from the
    // dialog.
    driver.SetTargetHeight(0.5, 3);
    const int result = RunManager(0, [&](CTargetManager& m) {
        QueueMenuAnswer([pole](CMenu1Dlg& menu) { return PressItem(menu, pole); });
        Click(m, CTargetManager::IdTargetMenu);
        // Heights go to the target current in the present mode, so the pole has to be chosen
        // first. The same order holds for the backsight below: mode, then target, then height.
        Leave(m.HeightEdit(), QStringLiteral("1.850"));
        Click(m, CTargetManager::IdUseTempHeight);
        Leave(m.TempHeightEdit(), QStringLiteral("2.25"));
        Click(m, CTargetManager::IdBacksight);
        QueueMenuAnswer([rl](CMenu1Dlg& menu) { return PressItem(menu, rl); });
        Click(m, CTargetManager::IdTargetMenu);
        Leave(m.HeightEdit(), QStringLiteral("0.4"));
        return IDOK;
    });
    ASSERT_EQ(result, IDOK);
    // The driver and its profile.
    EXPECT_DOUBLE_EQ(driver.GetTargetHeight(3), 2.25);
    EXPECT_EQ(driver.GetTargetSelection(), 3);
    // The target holds its constant in millimetres and the profile in metres: 23.1 / 1000 =
    // 0.0231.
    EXPECT_DOUBLE_EQ(driver.GetTsProfile()->PrismOffsetFS, 0.0231);
    EXPECT_DOUBLE_EQ(driver.GetTsProfile()->PrismOffsetBS, 0.0);
    EXPECT_EQ(driver.GetTsProfile()->GetCurrentForesightIndex(), pole);
    EXPECT_EQ(driver.GetTsProfile()->GetCurrentBacksightIndex(), rl);
    EXPECT_EQ(settingsSaved, 1) << "Korvath.ini is written once";
    // The store's list and Settings.xml.
    EXPECT_EQ(list.GetCurrentForesightIndex(), pole);
    // The pole keeps its own 1.85. The temporary 2.25 went to the driver and did not replace the
    // target's height.
    EXPECT_DOUBLE_EQ(list.GetAt(pole)->GetHeight(), 1.85);
    const auto back = ReadBack();
    CTargetCollection* saved = back->GetTargetCollection();
    // The user target is looked up again in the list that was read, while rl is used as it is
    // below: built-in targets fill the list first and so keep their places.
    const int savedPole = targettest::indexOf(*saved, QStringLiteral("Pole A"), 0);
    ASSERT_GE(savedPole, 0);
    EXPECT_DOUBLE_EQ(saved->GetAt(savedPole)->GetHeight(), 1.85);
    EXPECT_DOUBLE_EQ(saved->GetAt(rl)->GetHeight(), 0.4);
    EXPECT_EQ(saved->GetAt(savedPole)->GetEdmMode(), list.GetAt(pole)->GetEdmMode());

    // The demonstration station keeps the indexes in the program defaults.
    app.type = 3;
    // Reset to -1 so that the pole found afterwards was stored by the second run, whose OK follows
    // no change in the dialog.
    driver.SetDefaultForesightTargetIndex(-1);
    RunManager(0, [](CTargetManager&) { return IDOK; });
    EXPECT_EQ(driver.GetDefaultForesightTargetIndex(), pole);
    EXPECT_EQ(driver.GetDefaultBacksightTargetIndex(), rl);
}

TEST_F(TargetManagerTest, CancelKeepsTheStoreButNotWhatTheListAccepted)
{
    UseFamily(0);
    CTargetCollection& list = Targets();
    const int before = list.GetCount();
    const int fs = list.GetCurrentForesightIndex();
    const int result = RunManager(0, [&](CTargetManager& m) {
        // This height reaches only the manager's working copy of the current foresight target, so
        // the final Cancel has to leave the stored 0.0.
        Leave(m.HeightEdit(), QStringLiteral("3.0"));
        // The list, reached through the target menu's left button: a copy of
        // "Default Prism" becomes "Pole B".
        QueueMenuAnswer([](CMenu1Dlg& menu) {
            menu.OnOK();
            return CMenu1Dlg::ResultOk;
        });
        // The dialogs nest, so each answer is in place before the click that needs it: the menu's
        // and the list's before the target menu is clicked, the name prompt's inside the list's
        // callback before Copy. The list ends with OK, the manager around it with Cancel.
        Answer<CTargetListDlg>([](CTargetListDlg& l) {
            Answer<CNewTargetDlg>([](CNewTargetDlg& n) {
                n.NameEdit().SetWindowText(QStringLiteral("Pole B"));
                return IDOK;
            });
            Click(l, CTargetListDlg::IdCopy);
            return IDOK;
        });
        Click(m, CTargetManager::IdTargetMenu);
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(list.GetCount(), before + 1) << "the list's OK made its target last";
    EXPECT_GE(targettest::indexOf(list, QStringLiteral("Pole B"), 0), 0);
    EXPECT_EQ(list.GetCurrentForesightIndex(), fs);
    EXPECT_DOUBLE_EQ(list.GetAt(fs)->GetHeight(), 0.0) << "the manager's own changes are dropped";
    // This counts the writes of Korvath.ini only. Settings.xml was written by the list's OK, as
    // the next check shows.
    EXPECT_EQ(settingsSaved, 0);
    // The store that was read back is a temporary. It lives to the end of this statement, which is
    // long enough for the search in its list.
    EXPECT_GE(targettest::indexOf(*ReadBack()->GetTargetCollection(), QStringLiteral("Pole B"), 0), 0);
}

TEST_F(TargetManagerTest, AnEmptyListOnlyCloses)
{
    UseFamily(0);
    Targets().RemoveAll();
    QString constant;
    EXPECT_EQ(RunManager(0, [&](CTargetManager& m) {
                  constant = m.ConstantText().GetWindowText();
                  return IDOK;
              }),
              IDOK);
    // With no target there is no number to show, so the text is this string alone and not the
    // usual label followed by a constant.
    EXPECT_EQ(constant, CLoadStr(28848));
    // OK still returns IDOK, but with an empty list neither file is written and no built-in
    // targets are put back.
    EXPECT_EQ(settingsSaved, 0);
    EXPECT_FALSE(QFile::exists(CSettingsXML::DefaultPath()));
    EXPECT_EQ(Targets().GetCount(), 0);
}

TEST_F(TargetManagerTest, ModelWithoutEdmModesOffersStandardOnly)
{
    // A driver on which no family was chosen takes the place of the fixture's, so the manager
    // finds no EDM modes to offer.
    T2 bare; // no model chosen
    app.driver = &bare;
    QStringList edm;
    QString caption;
    bool enabled = true;
    RunManager(0, [&](CTargetManager& m) {
        edm = EdmNames(m);
        caption = m.Button(CTargetManager::IdEdmMenu).GetWindowText();
        enabled = m.Button(CTargetManager::IdEdmMenu).IsWindowEnabled();
        return IDCANCEL;
    });
    EXPECT_EQ(edm, QStringList({"Standard"}));
    EXPECT_EQ(caption, "Standard");
    // The single entry still serves as the caption, but the button that would open the menu is
    // disabled.
    EXPECT_FALSE(enabled);
}

TEST_F(TargetManagerTest, TheLaserMeterUsesDefaultReflectorlessForBoth)
{
    ASSERT_TRUE(UseLaserMeter());
    const int rl = targettest::indexOf(Targets(), QStringLiteral("Default Reflectorless"), 0);
    int fs = -1, bs = -1;
    bool menuEnabled = true;
    RunManager(0, [&](CTargetManager& m) {
        fs = m.GetForesightIndex();
        bs = m.GetBacksightIndex();
        // With the menu disabled the user cannot move either mode away from the reflectorless
        // target.
        menuEnabled = m.Button(CTargetManager::IdTargetMenu).IsWindowEnabled();
        return IDOK;
    });
    EXPECT_EQ(fs, rl);
    EXPECT_EQ(bs, rl);
    EXPECT_FALSE(menuEnabled);
    // The indexes above were the manager's own. OK has to carry the choice into the program's list
    // as well.
    EXPECT_EQ(Targets().GetCurrentForesightIndex(), rl);
}

TEST_F(TargetManagerTest, DefaultHeightsComeFromTheDriverByType)
{
    UseFamily(0);
    // The three defaults differ, so a button that took the value of another type would show.
    driver.SetDefaultPrismHeight(1.6);
    driver.SetDefaultReflectorlessHeight(0.0);
    driver.SetDefaultTempHeight(2.5);
    const int rl = targettest::indexOf(Targets(), QStringLiteral("Default Reflectorless"), 0);
    QString prismHeight, rlHeight, temp, tipPrism, tipRl;
    RunManager(0, [&](CTargetManager& m) {
        Click(m, CTargetManager::IdDefaultHeight);
        prismHeight = m.HeightEdit().GetWindowText();
        tipPrism = m.Button(CTargetManager::IdDefaultHeight).GetTooltipText();
        QueueMenuAnswer([rl](CMenu1Dlg& menu) { return PressItem(menu, rl); });
        Click(m, CTargetManager::IdTargetMenu);
        // A height other than the default is entered first. Without it the 0.0 read below might
        // have been there before the button was clicked.
        Leave(m.HeightEdit(), QStringLiteral("1"));
        Click(m, CTargetManager::IdDefaultHeight);
        rlHeight = m.HeightEdit().GetWindowText();
        tipRl = m.Button(CTargetManager::IdDefaultHeight).GetTooltipText();
        Click(m, CTargetManager::IdUseTempHeight);
        Click(m, CTargetManager::IdDefaultTempHeight);
        temp = m.TempHeightEdit().GetWindowText();
        return IDCANCEL;
    });
    // The expected texts are formed with Len from the same numbers given to the driver, so the
    // test does not fix how a length is spelled.
    EXPECT_EQ(prismHeight, Len(1.6));
    EXPECT_EQ(rlHeight, Len(0.0));
    EXPECT_EQ(temp, Len(2.5));
    EXPECT_EQ(tipPrism, CLoadStr(15801));
    EXPECT_EQ(tipRl, CLoadStr(15802));
}

TEST_F(TargetManagerTest, Screenshots)
{
    for (int family : {0, 1}) {
        // Names the family in each failure, as both passes run the same checks.
        SCOPED_TRACE(family);
        UseFamily(family);
        QImage shot;
        RunManager(0, [&](CTargetManager& m) {
            // Brings up the temporary height controls, so that the picture and the layout check
            // include them.
            Click(m, CTargetManager::IdUseTempHeight);
            shot = Shoot(m, QStringLiteral("target_manager_family%1").arg(family));
            const QStringList faults = dlgtest::LayoutFaults(&m);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString();
            return IDCANCEL;
        });
        EXPECT_EQ(shot.size(), QSize(640, 480));
    }
}
