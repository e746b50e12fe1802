// The program settings dialog on the application object: every item changed
// through its tree row, OK, and what Korvath.ini then holds.
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "app/AppFixture.h"
#include "ui/admin/DlgKeyPadColor.h"
#include "app/QuorvexApp.h"
#include "menus/settings/SettingsDlg.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ListCtrl.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "stakeout/StkManager.h"
#include "stakeout/StkPntDlg.h"
#include "tools/HiDpi.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCColours.h"

namespace {

using Item = CSettingsDlg::Item;
using Section = CSettingsDlg::Section;
using Ini = QMap<QString, QString>;

// "GROUP/key" -> value of every line of the file.
Ini ReadIni(const QString& path)
{
    // A file that cannot be opened gives an empty map, not a failure; callers that need the file
    // check for it themselves.
    Ini out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QString group;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            // For [DISPLAY] the closing bracket is at 8, so mid(1, 7) gives DISPLAY.
            group = line.mid(1, line.indexOf(']') - 1);
            continue;
        }
        // The first equals sign splits the line, so a value may contain more of them. Lines
        // without one (-1) or without a key (0) are skipped. Under [DISPLAY], LabelID=NO becomes
        // DISPLAY/LabelID with the value NO; a repeated key keeps its last value.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out[group + '/' + line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return out;
}

// The entries of b that differ from a (or are new).
Ini Changed(const Ini& a, const Ini& b)
{
    // Only the keys of b are walked, so an entry that is in a alone is not reported. A key missing
    // from a reads as a null string, which Qt treats as equal to an empty one.
    Ini out;
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (a.value(it.key()) != it.value())
            out[it.key()] = it.value();
    return out;
}

// Decides which argument of Change counts: Choose uses value, Type uses text, and Toggle uses
// neither.
enum class How
{
    Toggle,
    Choose,
    Type
};

// One edit of one row, as the user makes it: the value changes, then the
// tree announces the committed change.
void Change(CSettingsDlg& dlg, Item item, How how, int value = 0, const QString& text = QString())
{
    // A dialog holds only the rows of its mode and of what is loaded, so a row can be null. A
    // failed ASSERT leaves this helper before the notification is sent.
    COptionTreeItem* row = dlg.ItemOf(item);
    ASSERT_NE(row, nullptr);
    switch (how) {
    case How::Toggle: {
        auto* box = dynamic_cast<COptionTreeItemCheckBox*>(row);
        ASSERT_NE(box, nullptr);
        // Flips the present state, so the stored value a case expects is the opposite of the
        // default: NO for a row that starts ticked.
        box->SetCheck(box->GetCheck() ? 0 : 1);
        break;
    }
    case How::Choose: {
        auto* list = dynamic_cast<COptionTreeItemComboBox*>(row);
        ASSERT_NE(list, nullptr);
        list->SelectByData(value, TRUE);
        // A value that the list does not offer leaves no selection, and asking for the data of
        // entry -1 would then tell nothing.
        ASSERT_GE(list->GetCurSel(), 0);
        ASSERT_EQ(int(list->GetItemData(list->GetCurSel())), value);
        break;
    }
    case How::Type: {
        auto* edit = dynamic_cast<COptionTreeItemEdit*>(row);
        ASSERT_NE(edit, nullptr);
        // The text goes in as typed, spaces included; trimming is left to the dialog and is part
        // of what the cases check.
        edit->SetEditText(text);
        break;
    }
    }
    dlg.Tree().SendNotify(OTN_ITEMCHANGED, row);
}

// One row's edit and its expected trace in the file. value and text are what goes in, stored is
// what the file must hold under key, and notice says whether OK tells the user to restart.
struct Case
{
    Item item;
    How how;
    int value;
    QString text;
    const char* key; // "GROUP/key" in Korvath.ini
    QString stored;
    bool notice;
};

// Gives each test a real application object on its own program folder, so that Korvath.ini can be
// read back as the program wrote it. Make starts the program anew and may be called again within a
// test, which the loops over cases do to keep one case from showing in the next.
class SettingsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        Make();
    }
    void TearDown() override
    {
        // Fails a test that queued an answer for a box that never came up.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        // The leap second value is static and outlives the application object, so it would
        // otherwise carry over into later tests.
        G2::SetLeapSecondValue(G2::kDefaultLeapSeconds);
    }
    // A fresh program with Korvath.ini written from its defaults.
    void Make()
    {
        // Without this the assignment below would build the new program while the old one still
        // exists.
        app.reset();
        G2::SetLeapSecondValue(G2::kDefaultLeapSeconds);
        // With the old file gone, LoadSettings has to write a new one from the defaults, which the
        // last check here confirms.
        QFile::remove(ini());
        app = std::make_unique<CQuorvexApp>();
        // Has to be set before LoadSettings, which writes Korvath.ini into this folder.
        app->ProgramFolder = folder.program();
        ASSERT_EQ(app->LoadLanguageResources(), 1);
        app->ScreenWidth = 640;
        app->ScreenHeight = 480;
        app->GetHiDpi()->InitScaling(640, 480);
        // New projects in metres with three decimals: every distance row
        // then offers its decimals.
        app->GetUtility()->SetUnitLen(UL_Metre, 1);
        // Set before LoadSettings, so the file written there already holds metres and three
        // decimals. A case that chooses five decimals or US feet then differs from it in a single
        // key.
        app->GetUtility()->SetPrecLen(3, 1);
        app->GetUtility()->SetUnitLen(UL_Metre, 0);
        app->LoadSettings();
        ASSERT_TRUE(QFile::exists(ini()));
    }
    QString ini() const { return folder.program() + "/Korvath.ini"; }
    // The next message box: its text goes to told.
    void ExpectMessage(QStringList& told)
    {
        // told is held by reference and must live until the box has come up; the callers keep it
        // beside the call to ApplyAll.
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told << text;
            return 0;
        });
    }

    // Each case alone: open in the mode, change one row, OK. Korvath.ini
    // then differs from before in that one key only, a load-save-load keeps
    // the file as it is, and a notice came exactly for the items that need
    // a restart.
    void RunCases(int mode, const std::vector<Case>& cases, std::function<void(CSettingsDlg&)> expectShown = nullptr)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("mode %1, %2").arg(mode).arg(c.key).toStdString());
            Make();
            // Read after Make and before the dialog opens, so that the difference taken later
            // shows only what the dialog did.
            const Ini before = ReadIni(ini());
            CSettingsDlg* dlg = app->ShowSettingsDlg(mode);
            ASSERT_NE(dlg, nullptr);
            if (expectShown)
                expectShown(*dlg);
            // The change is made before an answer is queued, because the notice belongs to OK and
            // not to the edit of the row.
            Change(*dlg, c.item, c.how, c.value, c.text);
            QStringList told;
            if (c.notice)
                ExpectMessage(told);
            EXPECT_TRUE(dlg->ApplyAll());
            EXPECT_FALSE(dlg->GetWidget()->isVisible());
            EXPECT_EQ(told, c.notice ? QStringList{CLoadStr(CSettingsDlg::TextRestartNotice)} : QStringList());
            const Ini after = ReadIni(ini());
            // Compares the whole difference, not just the one key, so a row that also disturbs
            // another setting fails here.
            EXPECT_EQ(Changed(before, after), (Ini{{c.key, c.stored}}));
            // A value that is written in one form and read as another would change the file on
            // this round trip.
            app->LoadSettings();
            app->SaveSettings();
            EXPECT_EQ(ReadIni(ini()), after);
        }
    }

    apptest::ProgramFolder folder;
    std::unique_ptr<CQuorvexApp> app;
};

TEST_F(SettingsDlgTest, EachRowOfAllSectionsReachesKorvathIni)
{
    // The stored form depends on the setting, not on the kind of row: choosing entry 1 gives 1 for
    // MapColour but YES for LargeFont, and entry 0 gives NO for InstControls. The spaces in the
    // two point ID texts check the trimming.
    const std::vector<Case> cases = {
        {Item::DisplayTheme, How::Choose, 2, {}, "DISPLAY/DisplayTheme", "2", true},
        {Item::MapColour, How::Choose, 1, {}, "DISPLAY/MapColour", "1", true},
        {Item::LargeFont, How::Choose, 1, {}, "DISPLAY/LargeFont", "YES", false},
        {Item::CoordinateOrder, How::Choose, 3, {}, "SETTINGS/CoordinateOrder", "3", true},
        {Item::AlphaNumericIds, How::Toggle, 0, {}, "SETTINGS/AlphaNumericIds", "NO", true},
        {Item::CaseSensitive, How::Toggle, 0, {}, "SETTINGS/AlphaNumericCaseSensitive", "NO", true},
        {Item::PointIdMin, How::Type, 0, " 5 ", "SETTINGS/PointIDRangeMin", "5", false},
        {Item::PointIdMax, How::Type, 0, "900 ", "SETTINGS/PointIDRangeMax", "900", false},
        {Item::PromptNewDesc, How::Toggle, 0, {}, "SETTINGS/PromptNewDesc", "NO", false},
        {Item::TimeStamp, How::Toggle, 0, {}, "SETTINGS/TimeStamp", "YES", false},
        {Item::IncludeNotes, How::Toggle, 0, {}, "SETTINGS/IncludeNotes", "NO", false},
        {Item::DistanceFamily, How::Choose, UL_UsFoot, {}, "DEFAULTS/DefaultLengthUnit", "4", false},
        {Item::DistanceDecimals, How::Choose, 5, {}, "DEFAULTS/DefaultLengthPrec", "5", false},
        {Item::Direction, How::Choose, 2, {}, "DEFAULTS/DefaultDirection", "2", false},
        {Item::DefaultScale, How::Type, 0, "0.9996", "DEFAULTS/DefaultScale", "0.9996", false},
        {Item::EpochRecord, How::Toggle, 0, {}, "SETTINGS/EP+Record", "NO", false},
        {Item::OnPozTagging, How::Toggle, 0, {}, "SETTINGS/GPSOnPOZTagging", "NO", false},
        {Item::LeapSeconds, How::Type, 0, "17", "SETTINGS/GPSLeapSecondValue", "17", false},
        {Item::PromptRawLogging, How::Toggle, 0, {}, "SETTINGS/GPSPromptRawLogging", "YES", false},
        {Item::SkipModemSetting, How::Toggle, 0, {}, "SETTINGS/GPSSkipModemSetting", "NO", false},
        {Item::ShowRefSetup, How::Toggle, 0, {}, "SETTINGS/ShowGPSRefSetup", "NO", false},
        {Item::SipType, How::Choose, 3, {}, "DISPLAY/SIPType", "3", false},
        {Item::ExtendedEdit, How::Choose, 3, {}, "DISPLAY/ExtendedEditEnable", "3", false},
        {Item::MenuShortcuts, How::Toggle, 0, {}, "DISPLAY/MenuShortcuts", "YES", false},
        {Item::InstControls, How::Choose, 0, {}, "DISPLAY/InstControls", "NO", false},
        {Item::ShowToolTips, How::Toggle, 0, {}, "SETTINGS/ShowToolTips", "NO", false},
        {Item::TraceLog, How::Toggle, 0, {}, "SETTINGS/TraceLog", "YES", false},
        {Item::ShowUseLastSetup, How::Toggle, 0, {}, "SETTINGS/ShowUseLastSetup", "NO", false},
        {Item::AutoReconnect, How::Toggle, 0, {}, "SETTINGS/AutoReconnect", "YES", false},
        {Item::ShowDatumWarnDlg, How::Toggle, 0, {}, "SETTINGS/ShowDatumWarnDlg", "NO", false},
        {Item::MemoryStatusCheck, How::Choose, 2, {}, "SETTINGS/MemoryStatusCheck", "2", false},
    };
    RunCases(CSettingsDlg::ModeAll, cases);
}

TEST_F(SettingsDlgTest, SectionsOfTheToolBarsReachKorvathIniFromTheirOwnModesToo)
{
    // Builds the check for a dialog limited to one section: that header exists and is open, and
    // the others were not made. The section is captured by value because the inner function
    // outlives this call.
    const auto only = [](Section s) {
        return [s](CSettingsDlg& dlg) {
            for (int i = 0; i < int(Section::Count); ++i)
                EXPECT_EQ(dlg.SectionHeader(Section(i)) != nullptr, Section(i) == s) << i;
            EXPECT_TRUE(dlg.SectionHeader(s)->IsExpanded());
        };
    };
    const std::vector<Case> labels = {
        {Item::LabelId, How::Toggle, 0, {}, "DISPLAY/LabelID", "NO", false},
        {Item::LabelDesc, How::Toggle, 0, {}, "DISPLAY/LabelDesc", "YES", false},
        {Item::LabelElev, How::Toggle, 0, {}, "DISPLAY/LabelElev", "YES", false},
        {Item::LabelLod, How::Toggle, 0, {}, "DISPLAY/LabelLOD", "NO", false},
        {Item::HudFontSize, How::Type, 0, "12", "DISPLAY/HUDFontSize", "12", false},
        {Item::MapToolbar, How::Toggle, 0, {}, "DISPLAY/MapToolbar", "YES", false},
        {Item::MapDxfSelect, How::Toggle, 0, {}, "DISPLAY/MapDxfSelect", "NO", false},
    };
    RunCases(CSettingsDlg::ModeAll, labels);
    // The same rows once more, now from the mode that shows this section alone. Rows that are not
    // on screen must then leave their keys as they are, which RunCases sees in the difference.
    RunCases(CSettingsDlg::ModeMapLabels, labels, only(Section::MapLabels));

    const std::vector<Case> stationing = {
        {Item::StationFormat, How::Choose, 1, {}, "SETTINGS/StationFormat", "1", false},
        {Item::ForceTangential, How::Toggle, 0, {}, "SETTINGS/ForceTangential", "YES", false},
        {Item::DynamicHorizontal, How::Toggle, 0, {}, "SETTINGS/DynamicHorizontal", "NO", false},
    };
    RunCases(CSettingsDlg::ModeAll, stationing);
    RunCases(CSettingsDlg::ModeStationing, stationing, only(Section::Stationing));

    // The stake ID shows trimming in a plain text row: the typed text loses its outer spaces and
    // arrives as S-.
    const std::vector<Case> staking = {
        {Item::Tolerance, How::Type, 0, "0.05", "STAKING/Tolerance", "0.05", false},
        {Item::RefModeTs, How::Choose, 4, {}, "STAKING/RefModeTS", "4", false},
        {Item::RefModeGs, How::Choose, 6, {}, "STAKING/RefModeGS", "6", false},
        {Item::CompassThreshold, How::Type, 0, "2.5", "STAKING/CompassThreshold", "2.5", false},
        {Item::StakeId, How::Type, 0, " S- ", "STAKING/AddToId", "S-", false},
        {Item::LineMode, How::Choose, 2, {}, "STAKING/LineMode", "2", false},
        {Item::RoboticMode, How::Toggle, 0, {}, "STAKING/RoboticMode", "NO", false},
        {Item::Turn3D, How::Choose, 0, {}, "STAKING/Turn3D", "NO", false},
        {Item::FadeStakedOut, How::Toggle, 0, {}, "STAKING/FadeStakedOut", "NO", true},
        {Item::ShowPointLayoutDlg, How::Toggle, 0, {}, "STAKING/ShowPointLayoutDlg", "NO", false},
        {Item::ShowPointResultsDlg, How::Toggle, 0, {}, "STAKING/ShowPointResultsDlg", "NO", false},
        {Item::StoreStakePoint, How::Toggle, 0, {}, "STAKING/StoreStakePoint", "NO", false},
        {Item::ShowStakedStoredPoints, How::Toggle, 0, {}, "STAKING/ShowStakedStoredPoints", "YES", true},
        {Item::UseStakeList, How::Toggle, 0, {}, "STAKING/UseStakeList", "NO", false},
        {Item::FindNextNearest, How::Toggle, 0, {}, "STAKING/FindNextNearest", "NO", false},
    };
    RunCases(CSettingsDlg::ModeAll, staking);
    RunCases(CSettingsDlg::ModeStaking, staking, only(Section::Staking));
}

TEST_F(SettingsDlgTest, RowsKeptForTheRunOnlyChangeTheMapLabelsOfTheAlignment)
{
    // Rows whose values live only in the running program. Since the file cannot show them, each
    // case brings a function that reads the value back from the application.
    struct NotStored
    {
        Item item;
        How how;
        int value;
        QString text;
        int (*read)(CQuorvexApp&);
        int want;
    };
    // The typed 25.7 is expected back as 25: the fraction is cut, not rounded up to 26.
    const std::vector<NotStored> cases = {
        {Item::ElementStationLabels, How::Toggle, 0, {}, [](CQuorvexApp& a) { return a.ElementStationLabels; }, 0},
        {Item::StationLabelInterval, How::Type, 0, "25.7", [](CQuorvexApp& a) { return a.GetStationLabelOption(); },
         25},
        {Item::StationLabelAngle, How::Choose, 3, {}, [](CQuorvexApp& a) { return a.GetStationLabelAngleMode(); }, 3},
        {Item::StationLabelSize, How::Choose, 2, {}, [](CQuorvexApp& a) { return a.GetStationLabelSize(); }, 2},
    };
    for (const NotStored& c : cases) {
        SCOPED_TRACE(int(c.item));
        Make();
        EXPECT_EQ(app->ElementStationLabels, 1) << "labels at element stations are on by default";
        const Ini before = ReadIni(ini());
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeStationing);
        Change(*dlg, c.item, c.how, c.value, c.text);
        EXPECT_TRUE(dlg->ApplyAll());
        EXPECT_EQ(c.read(*app), c.want);
        // Applied in the program, but the file stays as it was, so the next start has the defaults
        // again.
        EXPECT_EQ(ReadIni(ini()), before);
    }
}

TEST_F(SettingsDlgTest, AnErrorAppliesNothingAndSelectsItsRow)
{
    // A text that its row must refuse, with the message expected for it.
    struct Bad
    {
        Item item;
        QString text;
        QString message; // %1 is the row's label
    };
    // 50 is a number like any other; it is wrong only because the loop sets the highest ID to 20,
    // which puts it below the lowest. In the other cases the lowest is 10, so the range is good
    // and the named row is the only error.
    const std::vector<Bad> cases = {
        {Item::PointIdMin, "50", CLoadStr(CSettingsDlg::TextBadRange)},
        {Item::HudFontSize, "large", CLoadStr(CSettingsDlg::TextNotANumber)},
        {Item::LeapSeconds, "", CLoadStr(CSettingsDlg::TextNotANumber)},
        {Item::StationLabelInterval, "x", CLoadStr(CSettingsDlg::TextNotANumber)},
        {Item::Tolerance, "far", CLoadStr(CSettingsDlg::TextNotANumber)},
        {Item::DefaultScale, "0", CLoadStr(CSettingsDlg::TextBadScale)},
        {Item::DefaultScale, "-1.5", CLoadStr(CSettingsDlg::TextBadScale)},
        {Item::DefaultScale, "one", CLoadStr(CSettingsDlg::TextBadScale)},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE((QString::number(int(c.item)) + " " + c.text).toStdString());
        Make();
        // Compared byte by byte rather than through ReadIni, so that even a rewrite with the same
        // entries in another order would show. The function's own scope closes the file before the
        // dialog opens.
        const QByteArray before = [&] {
            QFile f(ini());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
        // Other rows changed at the same time, before and after the bad one
        // in applying order, and a highest ID below the lowest.
        Change(*dlg, Item::DisplayTheme, How::Choose, 3);
        // These rows belong to different sections. If ApplyAll stored each row as it checked it,
        // the ones ahead of the bad row would already have changed when the error is found.
        Change(*dlg, Item::LabelDesc, How::Toggle);
        Change(*dlg, Item::FadeStakedOut, How::Toggle);
        Change(*dlg, Item::DistanceFamily, How::Choose, UL_IntlFoot);
        Change(*dlg, Item::PointIdMax, How::Type, 0, "20");
        if (c.item != Item::PointIdMin)
            Change(*dlg, Item::PointIdMin, How::Type, 0, "10");
        Change(*dlg, c.item, How::Type, 0, c.text);
        QStringList told;
        ExpectMessage(told);
        EXPECT_FALSE(dlg->ApplyAll());
        COptionTreeItem* row = dlg->ItemOf(c.item);
        // Not every message names its row; arg is called only where there is a place for the
        // label, since Qt warns about a missing one.
        EXPECT_EQ(told, QStringList{c.message.contains("%1") ? c.message.arg(row->GetLabel()) : c.message});
        EXPECT_TRUE(dlg->GetWidget()->isVisible()) << "the dialog stays open";
        // The selection leads the user to the faulty row, so it must be on that row and no longer
        // on one that was changed earlier.
        EXPECT_EQ(dlg->Tree().GetSelectedItem(), row);
        EXPECT_TRUE(row->IsSelected());
        EXPECT_FALSE(dlg->ItemOf(Item::LabelDesc)->IsSelected());
        // Nothing reached the program or the file.
        EXPECT_EQ(app->DisplayTheme, 0);
        EXPECT_EQ(app->LabelDesc, 0);
        EXPECT_EQ(app->PendingSetting("STAKING", "FadeStakedOut"), "YES");
        EXPECT_EQ(app->GetUtility()->GetUnitLen(1), UL_Metre);
        // A fresh program starts with 1 and an empty highest ID, so neither the 10 or 50 nor the
        // 20 typed above may appear here.
        EXPECT_EQ(app->GetPointIdRangeMin(), "1");
        EXPECT_EQ(app->GetPointIdRangeMax(), "");
        EXPECT_EQ(G2::GetLeapSecondValue(), G2::kDefaultLeapSeconds);
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        // Cancel afterwards keeps it all as it was.
        dlg->OnCancel();
        EXPECT_EQ(app->DisplayTheme, 0);
        EXPECT_EQ(app->LabelDesc, 0);
    }
}

// Switching the stake points dialog off while it holds an offset would
// stake with a shift the user no longer sees.
TEST_F(SettingsDlgTest, ThePointLayoutRowIsReadOnlyWhileTheStakePointsDialogHoldsAnOffset)
{
    // Zero is the counter-check: the dialog has been opened and its field filled, but there is no
    // offset, so the row must stay changeable.
    for (const char* distance : {"0", "2.5"}) {
        SCOPED_TRACE(distance);
        Make();
        CStkPntDlg* points = app->GetStakeManager()->GetPointDlg();
        ASSERT_TRUE(points->ShowModeless(1));
        points->DistanceEdit().SetWindowText(distance);
        // SetWindowText alone changes only the text; the dialog takes the distance over when the
        // edit loses the focus. The low word carries the control's ID and the high word the
        // notification, as Windows packs WM_COMMAND.
        points->SendMessage(WM_COMMAND, MAKELONG(WORD(CStkPntDlg::IdDistance), EN_KILLFOCUS), 0);
        // The dialog is hidden, not destroyed, and goes on holding the offset, which is the state
        // the row guards against.
        points->HideModeless();
        const bool offset = QString(distance) != "0";
        // Makes sure of the starting state first; otherwise a wrong read-only flag below could not
        // be told from an offset that was never taken.
        ASSERT_EQ(app->GetStakeManager()->HasStakeOffsets(), offset);
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
        ASSERT_NE(dlg, nullptr);
        COptionTreeItem* row = dlg->ItemOf(Item::ShowPointLayoutDlg);
        ASSERT_NE(row, nullptr);
        // IsItemReadOnly gives a BOOL, so it is turned into a bool before it is compared.
        EXPECT_EQ(row->IsItemReadOnly() != FALSE, offset);
        dlg->OnCancel();
    }
}

TEST_F(SettingsDlgTest, ReactionsBeforeOk)
{
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
    // Alphanumeric IDs off: the case row cannot be changed, at once.
    COptionTreeItem* caseRow = dlg->ItemOf(Item::CaseSensitive);
    EXPECT_FALSE(caseRow->IsItemReadOnly());
    Change(*dlg, Item::AlphaNumericIds, How::Toggle);
    EXPECT_TRUE(caseRow->IsItemReadOnly());
    Change(*dlg, Item::AlphaNumericIds, How::Toggle);
    EXPECT_FALSE(caseRow->IsItemReadOnly());

    // Without a project there are no points to name a reference point by.
    EXPECT_EQ(dlg->ItemOf(Item::RefPoint), nullptr);
    EXPECT_EQ(dlg->ItemOf(Item::RefLine1), nullptr);
    EXPECT_EQ(dlg->ItemOf(Item::RefLine2), nullptr);

    // The default units: the lists follow the working unit.
    auto* feet = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(Item::FeetFormat));
    auto* decimals = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(Item::DistanceDecimals));
    auto* angFormat = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(Item::AngleFormat));
    // The index 1 addresses the defaults for new projects, which Make set to three decimals.
    const int storedDecimals = app->GetUtility()->GetPrecLen(1);
    EXPECT_TRUE(feet->IsHidden());
    // Picks a number other than the stored one: (3 + 2) % 7 is 5. Without that, the return to the
    // stored decimals after the change of family could not be seen.
    Change(*dlg, Item::DistanceDecimals, How::Choose, (storedDecimals + 2) % 7);
    // From metres to US feet there is a choice of notation, so the feet row appears with two
    // entries, decimal feet and feet with inches.
    Change(*dlg, Item::DistanceFamily, How::Choose, UL_UsFoot);
    EXPECT_EQ(dlg->WorkingDistanceUnit(), UL_UsFoot);
    EXPECT_FALSE(feet->IsHidden());
    ASSERT_EQ(feet->GetCount(), 2);
    EXPECT_EQ(int(feet->GetItemData(0)), UL_UsFoot);
    EXPECT_EQ(int(feet->GetItemData(1)), UL_UsFeetInches);
    EXPECT_EQ(int(decimals->GetItemData(decimals->GetCurSel())), storedDecimals)
        << "a family change goes back to the stored default decimals";
    Change(*dlg, Item::FeetFormat, How::Choose, UL_UsFeetInches);
    // Feet and inches leave a single fraction, 1/16, whose data is the denominator 16. With
    // nothing to choose, the list is disabled.
    ASSERT_EQ(decimals->GetCount(), 1);
    EXPECT_EQ(decimals->GetLBText(0), "1/16");
    EXPECT_EQ(int(decimals->GetItemData(0)), 16);
    EXPECT_FALSE(decimals->IsWindowEnabled());
    EXPECT_FALSE(angFormat->IsHidden());
    Change(*dlg, Item::AngleFamily, How::Choose, UA_Gon);
    EXPECT_EQ(dlg->WorkingAngleUnit(), UA_Gon);
    EXPECT_TRUE(angFormat->IsHidden());
    // A valid number of decimals passes through MakePrecAngValid unchanged, so equality shows that
    // the dialog had already fitted it to gon.
    EXPECT_EQ(dlg->WorkingAngleDecimals(),
              CSurveyUtilityBase::MakePrecAngValid(UA_Gon, dlg->WorkingAngleDecimals()));
    dlg->OnCancel();
    EXPECT_EQ(app->GetUtility()->GetUnitLen(1), UL_Metre) << "Cancel applies nothing";
}

TEST_F(SettingsDlgTest, StoredValuesOutsideTheListsAndTheLeapSecondZero)
{
    // A value no entry offers: no entry is chosen and OK keeps it.
    app->DisplayTheme = 7;
    // Set before the dialog opens, because the rows are filled from the application at that
    // moment. No list entry stands for any of these values.
    app->SIPType = 9;
    app->SetPendingSetting("STAKING", "RefModeTS", "5");
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
    // The list must show no choice at all; falling back to its first entry would make OK overwrite
    // the stored value with one that the user never picked.
    for (Item i : {Item::DisplayTheme, Item::SipType, Item::RefModeTs})
        EXPECT_EQ(static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(i))->GetCurSel(), -1) << int(i);
    // Leap seconds 0 hold for this run; the file keeps 0, which the next
    // start ignores.
    Change(*dlg, Item::LeapSeconds, How::Type, 0, "0");
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(app->DisplayTheme, 7);
    EXPECT_EQ(app->SIPType, 9);
    EXPECT_EQ(app->PendingSetting("STAKING", "RefModeTS"), "5");
    EXPECT_EQ(G2::GetLeapSecondValue(), 0);
    const Ini after = ReadIni(ini());
    EXPECT_EQ(after.value("DISPLAY/DisplayTheme"), "7");
    EXPECT_EQ(after.value("STAKING/RefModeTS"), "5");
    EXPECT_EQ(after.value("SETTINGS/GPSLeapSecondValue"), "0");
    G2::SetLeapSecondValue(G2::kDefaultLeapSeconds); // a new process
    app->LoadSettings();
    // The file still says 0. Had LoadSettings taken it, the value would be 0 again; instead the
    // default set just before stays.
    EXPECT_EQ(G2::GetLeapSecondValue(), 18);
}

TEST_F(SettingsDlgTest, ChoosingNoSurfaceClearsTheStakingSurface)
{
    // Only a non-null pointer is needed here, one that is not among the loaded surfaces; the test
    // ends by checking that it was cleared.
    int marker = 0;
    app->SetActiveSurface(&marker);
    CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeStaking);
    auto* list = static_cast<COptionTreeItemComboBox*>(dlg->ItemOf(Item::StakingSurface));
    ASSERT_EQ(list->GetCount(), 1) << "no project, no surfaces";
    EXPECT_EQ(list->GetLBText(0), CLoadStr(28897));
    EXPECT_EQ(list->GetCurSel(), 0) << "the active surface is not among the loaded ones";
    // The single entry means no surface, and it is already chosen, so OK clears the pointer
    // although no row was touched.
    EXPECT_TRUE(dlg->ApplyAll());
    EXPECT_EQ(app->GetActiveSurface(), nullptr);
}

TEST_F(SettingsDlgTest, AKeypadColourIsStoredAtOnceAndCancelKeepsIt)
{
    const QVector<QRgb>& palette = NDCColourMap();
    // Converted part by part because the two types order their bytes differently: QRgb keeps red
    // in the high part, COLORREF in the lowest byte.
    const auto ref = [&](int i) { return RGB(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i])); };
    // Index 254 is the last that gives its own palette colour; from the two checks above, 255 and
    // 1000 both give entry 0.
    EXPECT_EQ(CSettingsDlg::KeypadPaletteColour(255), ref(0));
    EXPECT_EQ(CSettingsDlg::KeypadPaletteColour(1000), ref(0));
    EXPECT_EQ(CSettingsDlg::KeypadPaletteColour(254), ref(254));

    struct Case
    {
        Item item;
        int swatch;
        const char* key;
        // A pointer to the member, so that one loop can check both the text and the background
        // colour of the application.
        COLORREF CQuorvexApp::*member;
    };
    for (const Case& c : {Case{Item::KeyPadTextColour, 5, "SETTINGS/KeyPadTextColor", &CQuorvexApp::KeyPadTextColor},
                          Case{Item::KeyPadBackColour, 12, "SETTINGS/KeyPadBackGroundColor",
                               &CQuorvexApp::KeyPadBackGroundColor}}) {
        SCOPED_TRACE(c.key);
        Make();
        CSettingsDlg* dlg = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
        auto* row = static_cast<COptionTreeItemStatic*>(dlg->ItemOf(c.item));
        EXPECT_EQ(row->GetValueTextColor(), (*app).*c.member);
        bool chooserUp = false;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            // If some other dialog takes the answer, it is cancelled and chooserUp stays false,
            // which fails the test instead of casting wrongly.
            auto* chooser = dynamic_cast<CDlgKeyPadColor*>(d);
            if (!chooser)
                return IDCANCEL;
            chooserUp = true;
            // A tap on the swatch, as the list reports it.
            chooser->List().SetSelectionMark(c.swatch);
            // The chooser reads the tap from a list notification, so one is built by hand with the
            // list's ID, the click code and the swatch as the item. It is sent, not posted, so nm
            // is still valid while it is handled.
            NMITEMACTIVATE nm;
            nm.hdr.idFrom = CDlgKeyPadColor::IdList;
            nm.hdr.code = NM_CLICK;
            nm.iItem = c.swatch;
            chooser->SendMessage(WM_NOTIFY, CDlgKeyPadColor::IdList, LPARAM(&nm));
            return IDOK;
        });
        // The click opens the chooser modally, so the answer above has run by the time this call
        // returns.
        dlg->Tree().SendNotify(OTN_CLICK, row);
        EXPECT_TRUE(chooserUp);
        EXPECT_EQ((*app).*c.member, ref(c.swatch));
        EXPECT_EQ(row->GetValueTextColor(), ref(c.swatch));
        // Checked before OK or Cancel: the colour is already in the file, as a decimal number. It
        // is read as 64 bits because COLORREF is unsigned.
        EXPECT_EQ(ReadIni(ini()).value(c.key).toLongLong(), qint64(ref(c.swatch)));
        // Unlike the other rows, a colour is not taken back by Cancel; the file and the next load
        // both keep it.
        dlg->OnCancel();
        EXPECT_EQ(ReadIni(ini()).value(c.key).toLongLong(), qint64(ref(c.swatch)));
        app->LoadSettings();
        EXPECT_EQ((*app).*c.member, ref(c.swatch));
    }
}

// Makes the creation of the tree fail on demand, to reach the dialog's own way out.
class NoTreeDlg : public CSettingsDlg
{
protected:
    BOOL CreateTree(const CRect&) override { return FALSE; }
};

TEST_F(SettingsDlgTest, ATreeThatCannotBeMadeCancelsTheDialog)
{
    dlgtest::RealModalRuns real;
    NoTreeDlg dlg;
    const int before = app->DisplayTheme;
    // No answer is queued in this test, so the cancel has to come from the dialog itself when it
    // finds that it has no tree.
    EXPECT_EQ(dlg.RunModal(CSettingsDlg::ModeAll), IDCANCEL);
    // The sections hang in the tree, so without one there must be no header, rather than a pointer
    // to something half made.
    EXPECT_EQ(dlg.SectionHeader(Section::Display), nullptr);
    EXPECT_EQ(app->DisplayTheme, before);
}

TEST_F(SettingsDlgTest, ModalRunClosesWithOkAndAReplacedDialogGoes)
{
    ModalScript::QueueAnswer(IDOK);
    // This one is run on its own, apart from the dialog that the application keeps and shows
    // without a modal loop.
    CSettingsDlg modal;
    EXPECT_EQ(modal.RunModal(CSettingsDlg::ModeMapLabels), IDOK);
    EXPECT_EQ(modal.GetMode(), CSettingsDlg::ModeMapLabels);

    CSettingsDlg* first = app->ShowSettingsDlg(CSettingsDlg::ModeStaking);
    EXPECT_EQ(app->GetSettingsDlg(), first);
    // The application keeps one settings dialog; a second call replaces it, whatever its mode. The
    // earlier pointer must not be used after this, and the test no longer does.
    CSettingsDlg* second = app->ShowSettingsDlg(CSettingsDlg::ModeAll);
    EXPECT_EQ(app->GetSettingsDlg(), second);
    EXPECT_EQ(second->GetMode(), CSettingsDlg::ModeAll);
    EXPECT_NE(second->SectionHeader(Section::Display), nullptr);
}

// The tree fills the space between the title and the buttons, every row
// label readable; mode 0 with all sections open, mode 1 as the stake bar
// opens it.
TEST_F(SettingsDlgTest, Screens)
{
    struct Shot
    {
        int mode;
        int w, h;
        const char* name;
    };
    for (const Shot s : {Shot{CSettingsDlg::ModeAll, 640, 480, "settings_all_640x480"},
                         Shot{CSettingsDlg::ModeAll, 480, 640, "settings_all_480x640"},
                         Shot{CSettingsDlg::ModeStaking, 640, 480, "settings_staking_640x480"},
                         Shot{CSettingsDlg::ModeStaking, 480, 640, "settings_staking_480x640"}}) {
        SCOPED_TRACE(s.name);
        // The dialog takes its scaling when it is made, so size and scaling are set first; the
        // widget is then resized to the same size.
        app->ScreenWidth = s.w;
        app->ScreenHeight = s.h;
        app->GetHiDpi()->InitScaling(s.w, s.h);
        CSettingsDlg* dlg = app->ShowSettingsDlg(s.mode);
        dlg->GetWidget()->resize(s.w, s.h);
        // Opens each section, so that the label check at the end covers the rows of all of them
        // and not only those open by default.
        if (s.mode == CSettingsDlg::ModeAll)
            dlg->Tree().ExpandAll();
        QCoreApplication::processEvents();
        // Taken only to settle the layout; the picture that is saved is the next one.
        dlg->GetWidget()->grab();
        const QImage img = dlg->GetWidget()->grab().toImage();
        img.save(dlgtest::ScreenshotFolder() + "/" + s.name + ".png");
        const QRect tree = dlg->Tree().GetWidget()->geometry();
        EXPECT_GE(tree.top(), dlg->GetHeaderHeight());
        // The tree must end above the button bar, or its lowest rows would lie beneath the
        // buttons.
        EXPECT_LE(tree.bottom(), s.h - dlg->GetButtonBarHeight());
        EXPECT_GT(tree.height(), s.h / 2);
        EXPECT_GT(tree.width(), s.w - 10);
        // The rest of the tree, a screen at a time, for looking at.
        if (s.mode == CSettingsDlg::ModeAll)
            for (int section = 1; section < int(Section::Count); ++section) {
                COptionTreeItem* header = dlg->SectionHeader(Section(section));
                COptionTreeItem* last = header->GetFirstChild();
                // Walks to the last child because scrolling to the end of a section brings its
                // rows into view; a section without rows falls back to its header.
                while (last && last->GetNextSibling())
                    last = last->GetNextSibling();
                dlg->Tree().EnsureVisible(last ? last : header);
                QCoreApplication::processEvents();
                dlg->GetWidget()->grab().save(
                    QString("%1/%2_%3.png").arg(dlgtest::ScreenshotFolder(), s.name).arg(section));
            }
        // On a wide screen every shown row's label fits the label column;
        // a narrow one keeps room for the values.
        EXPECT_LE(dlg->Tree().GetLabelColumn(), tree.width() * 55 / 100);
        // Walks the rows in shown order, skipping collapsed or hidden ones. Headers at root level
        // are left out, and so are the portrait screens, where a label may be cut in favour of its
        // value.
        for (COptionTreeItem* i = dlg->Tree().GetFirstShown(); i; i = i->GetNextShown()) {
            if (!i->IsRootLevel() && s.w > s.h) {
                EXPECT_LE(i->GetLabelExtent().cx, dlg->Tree().GetLabelColumn()) << i->GetLabel().toStdString();
            }
        }
    }
}

} // namespace
