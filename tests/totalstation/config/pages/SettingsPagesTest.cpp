// The EDM, radio, search and tolerance pages against real model rows, with
// the search window's aims answered by a scripted instrument.
#include "PagesTestSupport.h"

#include <QPainter>
#include <QtMath>

#include "support/FakeInstrument.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2CfgEDMDlg.h"
#include "totalstation/config/T2CfgRadioDlg.h"
#include "totalstation/config/T2CfgSearchDlg.h"

using namespace pagestest;

namespace {

const auto Values = ComboData;

bool Has(const T2CommandSlot& slot)
{
    // A slot of length zero is how a model row says that it lacks the command.
    return slot.Length != 0;
}

class SettingsPagesTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // Profiles keep lengths in metres, so with this unit a typed number is stored as it
        // stands; tests in feet change the unit themselves.
        units.SetUnitLen(UL_Metre, 0);
    }
    CProfileT2& profile() { return *t2.GetTsProfile(); }
    // Models the radio page knows that the model table lacks are set on the
    // profile itself: the page goes by the profile's model.
    void UseModel(std::uint32_t model)
    {
        if (t2.SelectModel(model, 0) != 1)
            profile().SetModel(model);
        ASSERT_EQ(t2.GetModelCode(), model);
    }
    // Returns a copy: a change to it reaches the driver only through SetSearchSettings.
    T2SearchSettings search() { return t2.GetSearchSettings(); }
};

} // namespace

// ---- EDM page -----------------------------------------------------------------

TEST_F(SettingsPagesTest, GuideLightLevelsFoundByProbingTheModel)
{
    struct Case
    {
        const char* what;
        std::function<bool(const T2ModelRecord&)> row;
        QList<int> levels; // empty: no guide light
        int stored, shown;
    };
    // Models are picked by the commands their row carries, not by a fixed code, so the cases
    // follow the table when its rows change.
    const auto all = [](const T2ModelRecord& r) {
        return Has(r.GuideLightLowCommand) && Has(r.GuideLightMediumCommand) && Has(r.GuideLightHighCommand);
    };
    const auto offAndHigh = [](const T2ModelRecord& r) {
        return Has(r.GuideLightOffCommand) && Has(r.GuideLightHighCommand) && !Has(r.GuideLightLowCommand)
               && !Has(r.GuideLightMediumCommand);
    };
    // The code must not be 0, because FindModel also returns 0 when no row matches and the two
    // could not be told apart.
    const auto none = [](const T2ModelRecord& r) {
        return r.ModelCode != 0 && !Has(r.GuideLightOffCommand) && !Has(r.GuideLightLowCommand)
               && !Has(r.GuideLightMediumCommand) && !Has(r.GuideLightHighCommand);
    };
    // A stored level the model does not offer is replaced by the highest one it has: with only 3
    // on offer, a stored 1 or 2 becomes 3. Where there is no guide light there is nothing to
    // choose from, and the stored 2 stays.
    const Case cases[] = {
        {"three levels keep a level they offer", all, {1, 2, 3}, 2, 2},
        {"three levels: 0 becomes the highest", all, {1, 2, 3}, 0, 3},
        {"off and high only: low becomes high", offAndHigh, {3}, 1, 3},
        {"off and high only: medium becomes high", offAndHigh, {3}, 2, 3},
        {"no guide light: the level stays", none, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t model = FindModel(c.row);
        ASSERT_NE(model, 0u);
        ASSERT_EQ(t2.SelectModel(model, 0), 1);
        profile().EGLLevel = c.stored;
        Run<CT2CfgEDMDlg>([&](CT2CfgEDMDlg& p) {
            EXPECT_EQ(Shown(p.GuideLightList()), !c.levels.isEmpty());
            EXPECT_EQ(Shown(p.GuideLightLabel()), !c.levels.isEmpty());
            if (!c.levels.isEmpty()) {
                EXPECT_EQ(Values(p.GuideLightList()), c.levels);
                EXPECT_EQ(p.GuideLightList().GetSelData(), c.shown);
                // Levels count from 1 and the text table from 0, so level 3 takes its text from
                // entry 2.
                EXPECT_EQ(p.GuideLightList().GetSelText(), CLoadStr(CT2CfgEDMDlg::TextLevel[c.shown - 1]));
            }
            return IDCANCEL;
        }, nullptr);
        // The replaced level is in the profile after a mere opening: nothing was chosen and the
        // page ended with IDCANCEL, yet a stored 0 is now 3.
        EXPECT_EQ(profile().EGLLevel, c.shown);
    }
}

TEST_F(SettingsPagesTest, TimeoutBoxWritesMinusOneOrTheModelsOwn)
{
    ASSERT_EQ(t2.SelectModel(0x10008, 0), 1);
    t2.ModelRecord().DistanceReadTimeout = 10; // the model's own, as a row may carry it
    const int own = t2.GetDistanceTimeout();
    ASSERT_EQ(own, 10);
    // -1 in the profile means the model's own time-out: the box opens checked, and the edit is
    // disabled but still shows the model's 10.
    profile().EdmTimeOut = -1;
    Run<CT2CfgEDMDlg>([&](CT2CfgEDMDlg& p) {
        EXPECT_EQ(p.ModelTimeoutBox().GetCheck(), 1);
        EXPECT_FALSE(p.TimeoutEdit().IsWindowEnabled());
        EXPECT_EQ(p.TimeoutEdit().GetWindowText(), QString::number(own));
        // The box gets its new state before the click is sent, as the page reads that state when
        // it handles the click. Unchecking copies the model's 10 into the profile as the value to
        // edit.
        p.ModelTimeoutBox().SetCheck(0);
        Click(p, CT2CfgEDMDlg::IdModelTimeout);
        EXPECT_EQ(profile().EdmTimeOut, own);
        EXPECT_TRUE(p.TimeoutEdit().IsWindowEnabled());
        LoseFocus(p, p.TimeoutEdit(), QStringLiteral("25"));
        EXPECT_EQ(profile().EdmTimeOut, 25);
        // A typed negative time-out is the model's own again.
        LoseFocus(p, p.TimeoutEdit(), QStringLiteral("-3"));
        // The negative number is stored as typed and not turned into -1, but the box and the edit
        // already treat it as the model's own.
        EXPECT_EQ(profile().EdmTimeOut, -3);
        EXPECT_EQ(p.ModelTimeoutBox().GetCheck(), 1);
        EXPECT_EQ(p.TimeoutEdit().GetWindowText(), QString::number(own));
        // Starting from the stored -3, the box goes off and on again. The -1 at the end shows that
        // checking it writes the fixed value and does not bring the typed one back.
        p.ModelTimeoutBox().SetCheck(0);
        Click(p, CT2CfgEDMDlg::IdModelTimeout);
        p.ModelTimeoutBox().SetCheck(1);
        Click(p, CT2CfgEDMDlg::IdModelTimeout);
        EXPECT_EQ(profile().EdmTimeOut, -1);
        return IDCANCEL;
    }, nullptr);
}

// A minimum above the maximum would turn every distance away: either end
// that crosses the other is refused with a word and both keep their values.
TEST_F(SettingsPagesTest, CrossedDistanceLimitsAreRefusedAndKeepTheOldValues)
{
    struct Case
    {
        const char* what;
        bool minimum;   // which field is typed into
        const char* text;
        bool refused;
    } cases[] = {
        {"a minimum above the maximum", true, "20000", true},
        {"a maximum below the minimum", false, "4", true},
        {"a minimum equal to the maximum", true, "10000", false},
        {"a maximum above the minimum", false, "500", false},
    };
    ASSERT_EQ(t2.SelectModel(0x10008, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted case leaves its number in the profile, so both limits are set again for each
        // case. Otherwise the minimum of 10000 from the third case would make the fourth case's
        // maximum of 500 a crossed one.
        profile().EdmMin = 5.0;
        profile().EdmMax = 10000.0;
        messages.clear();
        Run<CT2CfgEDMDlg>([&](CT2CfgEDMDlg& p) {
            // The refusal opens inside the focus change below, so its answer has to be queued
            // first. Accepted cases queue none, as no prompt is expected.
            if (c.refused)
                Answer(IDOK);
            CEditEx& edit = c.minimum ? p.MinimumEdit() : p.MaximumEdit();
            LoseFocus(p, edit, QString::fromLatin1(c.text));
            if (c.refused) {
                EXPECT_EQ(profile().EdmMin, 5.0);
                EXPECT_EQ(profile().EdmMax, 10000.0);
                // The refused text does not stay in the field: both edits show the stored limits
                // again, formatted with their unit.
                EXPECT_EQ(p.MinimumEdit().GetWindowText(), QStringLiteral("5m"));
                EXPECT_EQ(p.MaximumEdit().GetWindowText(), QStringLiteral("10000m"));
            } else {
                // The job is in metres, so the typed number and the stored one are equal without
                // conversion.
                EXPECT_EQ(c.minimum ? profile().EdmMin : profile().EdmMax, QString::fromLatin1(c.text).toDouble());
            }
            return IDCANCEL;
        }, nullptr);
        ASSERT_EQ(messages.size(), c.refused ? 1 : 0) << messages.join(" | ").toStdString();
        if (c.refused)
            EXPECT_TRUE(messages[0].contains(QStringLiteral("maximum"))) << messages[0].toStdString();
        // All four texts are readable numbers, so the unit service has nothing to report; the
        // refusal comes as a prompt alone.
        EXPECT_TRUE(unitMessages.isEmpty());
    }
}

TEST_F(SettingsPagesTest, DistancesInAFeetJobAndUnreadableOnesKeepTheStoredValue)
{
    units.SetUnitLen(UL_IntlFoot, 0);
    ASSERT_EQ(t2.SelectModel(0x10008, 0), 1);
    profile().EdmMin = 0.0;
    profile().EdmMax = 10000.0;
    Run<CT2CfgEDMDlg>([&](CT2CfgEDMDlg& p) {
        // 10000 m is 32808.4 international feet, shown without decimals. The profile keeps metres
        // throughout: a typed 10 becomes 10 x 0.3048 = 3.048, and a typed 1000 becomes 304.8.
        EXPECT_EQ(p.MaximumEdit().GetWindowText(), QStringLiteral("32808'"));
        EXPECT_EQ(p.MinimumEdit().GetWindowText(), QStringLiteral("0'"));
        EXPECT_FALSE(Shown(p.StdDevEdit()));
        LoseFocus(p, p.MinimumEdit(), QStringLiteral("10"));
        EXPECT_NEAR(profile().EdmMin, 3.048, 1e-9);
        EXPECT_EQ(p.MinimumEdit().GetWindowText(), QStringLiteral("10'"));
        LoseFocus(p, p.MaximumEdit(), QStringLiteral("1000"));
        EXPECT_NEAR(profile().EdmMax, 304.8, 1e-9);

        struct Bad
        {
            const char* text;
            bool message;
        };
        // Each of these texts leaves the maximum at 304.8 m and puts 1000' back in the field. Text
        // that cannot be read is reported by the unit service; an empty field is restored
        // silently.
        for (const Bad& b : {Bad{"abc", true}, Bad{"", false}, Bad{"12..5", true}}) {
            SCOPED_TRACE(b.text);
            unitMessages.clear();
            LoseFocus(p, p.MaximumEdit(), QString::fromLatin1(b.text));
            EXPECT_NEAR(profile().EdmMax, 304.8, 1e-9);
            EXPECT_EQ(p.MaximumEdit().GetWindowText(), QStringLiteral("1000'"));
            EXPECT_EQ(unitMessages.size(), b.message ? 1 : 0);
        }
        unitMessages.clear();
        LoseFocus(p, p.MinimumEdit(), QStringLiteral("x1"));
        EXPECT_NEAR(profile().EdmMin, 3.048, 1e-9);
        EXPECT_EQ(unitMessages.size(), 1);
        // An emptied minimum is no minimum, without a word.
        unitMessages.clear();
        LoseFocus(p, p.MinimumEdit(), QString());
        // The two limits differ here: an emptied maximum kept its 304.8 above, while an emptied
        // minimum is written as 0.
        EXPECT_EQ(profile().EdmMin, 0.0);
        EXPECT_TRUE(unitMessages.isEmpty());
        return IDCANCEL;
    }, nullptr);

    // The field for the standard deviation was hidden on the model above and is shown on this one.
    UseModel(CT2CfgEDMDlg::StdDevModel);
    // Back to metres, so that the typed 0.005 is stored unchanged; read as feet it would become
    // 0.001524.
    units.SetUnitLen(UL_Metre, 0);
    profile().EdmDistStdDev = 0.01;
    Run<CT2CfgEDMDlg>([&](CT2CfgEDMDlg& p) {
        EXPECT_TRUE(Shown(p.StdDevEdit()));
        EXPECT_TRUE(Shown(p.StdDevLabel()));
        EXPECT_EQ(p.StdDevEdit().GetWindowText(), units.FormatLength(0.01, 0, UL_Metre, UL_Metre, -1));
        LoseFocus(p, p.StdDevEdit(), QStringLiteral("0.005"));
        EXPECT_DOUBLE_EQ(profile().EdmDistStdDev, 0.005);
        return IDCANCEL;
    }, nullptr);
}

// ---- radio page ---------------------------------------------------------------

TEST_F(SettingsPagesTest, RadioOptionsByModel)
{
    struct Case
    {
        std::uint32_t model;
        bool expansion;
        QList<int> shown;         // option buttons shown
        // Runs parallel to the list above: entry i is the kind that button shown[i] sets.
        QList<int> kinds;         // the kind each shown button sets
        bool channel, addresses;  // lists shown with kind 1 in force
    };
    // A button's number is not its kind. Buttons 0 to 3 set kinds 1, 3, 6 and 7 on 0x20001, while
    // button 1 sets kind 9 on 0x10000008 and kind 2 on 0x20008. The last row has the expansion
    // radio but still a single button, so the radio alone does not add one; the model must support
    // it too.
    const Case cases[] = {
        {0x10001, false, {0}, {1}, false, false},
        {0x10000008, true, {0, 1}, {1, 9}, false, false},
        {0x20001, false, {0, 1, 2, 3}, {1, 3, 6, 7}, false, false},
        {0x20008, false, {0, 1}, {1, 2}, true, false},
        {0x80001, false, {0, 1}, {1, 2}, true, true},
        {0x10008, true, {0}, {1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ExpansionRadio(c.expansion);
        UseModel(c.model);
        // A port other than 0, so that a move to the radio port can be told from a port left
        // alone.
        t2.GetProfilePort(0)->Port = 4;
        Run<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
            QList<int> shown;
            for (int i = 0; i < 4; ++i)
                if (Shown(p.Option(i)))
                    shown << i;
            EXPECT_EQ(shown, c.shown);
            for (int i = 0; i < c.shown.size(); ++i) {
                const int n = c.shown[i];
                // Each shown button is chosen in turn. Afterwards all four are checked, the hidden
                // ones included, because exactly one may be set.
                p.Option(n).SetCheck(1);
                Click(p, CT2CfgRadioDlg::IdOption[n]);
                EXPECT_EQ(t2.GetRadioSettings()->GetStoredConnection(), c.kinds[i]);
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(p.Option(k).GetCheck(), k == n ? 1 : 0) << k;
            }
            // The long-range radio moves the link to the radio port.
            EXPECT_EQ(t2.GetProfilePort(0)->Port, c.kinds.contains(9) ? 0 : 4);
            // Back to kind 1, for which the visibility of the lists is given; on 0x20001, for
            // example, the loop ended with kind 7. This comes after the port check, which needs
            // the last kind of the loop still in force.
            p.Option(0).SetCheck(1);
            Click(p, CT2CfgRadioDlg::IdOption[0]);
            EXPECT_EQ(Shown(p.ChannelList()), c.channel);
            EXPECT_EQ(Shown(p.ChannelLabel()), c.channel);
            EXPECT_EQ(Shown(p.StationList()), c.addresses);
            EXPECT_EQ(Shown(p.RemoteList()), c.addresses);
            return IDCANCEL;
        });
    }
}

TEST_F(SettingsPagesTest, RadioChannelsAndAddresses)
{
    // Hexadecimal channels on 0x20008: channel 0 is the first entry, 1 the second.
    UseModel(0x20008);
    CRadio& radio = *t2.GetRadioSettings();
    // Both values are tried because 0 is a real channel on this model: the position in the list
    // equals the channel, with no offset of one.
    for (int channel : {0, 1}) {
        radio.SetChannel(channel);
        Run<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
            // The split gives one entry per character, and the flag drops the blanks Qt adds at
            // both ends, which leaves the 16 digits 0 to F.
            EXPECT_EQ(Texts(p.ChannelList()), QString("0123456789ABCDEF").split(QString(), Qt::SkipEmptyParts));
            EXPECT_EQ(p.ChannelList().GetCurSel(), channel);
            return IDCANCEL;
        });
    }
    // Decimal channels 1-12 and addresses 0-99 on 0x80001.
    UseModel(0x80001);
    // The ends of the ranges: the lowest channel, and the lowest and highest of the 100 addresses.
    radio.SetChannel(1);
    radio.SetAddressStation(0);
    radio.SetAddressRemote(99);
    Run<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
        EXPECT_EQ(p.ChannelList().GetCount(), 12);
        EXPECT_EQ(p.ChannelList().GetSelText(), QStringLiteral("1"));
        EXPECT_EQ(p.StationList().GetCount(), 100);
        EXPECT_EQ(p.StationList().GetSelData(), 0);
        EXPECT_EQ(p.RemoteList().GetSelData(), 99);
        // Entries are chosen by their value, not their position: channel 12 is the last of twelve
        // entries, at index 11.
        ChooseInList(p, p.ChannelList(), CT2CfgRadioDlg::IdChannel, 12);
        ChooseInList(p, p.StationList(), CT2CfgRadioDlg::IdStation, 7);
        ChooseInList(p, p.RemoteList(), CT2CfgRadioDlg::IdRemote, 8);
        return IDCANCEL;
    });
    // The choices were written as they were made, so they hold although the page ended with
    // IDCANCEL.
    EXPECT_EQ(radio.GetChannel(), 12);
    EXPECT_EQ(radio.GetAddressStation(), 7);
    EXPECT_EQ(radio.GetAddressRemote(), 8);

    // Channels 1-20 on 0x20001 only with the controller's radio; switching
    // back to kind 3 hides them and keeps the channel.
    UseModel(0x20001);
    // Kind 6 belongs to button 2 on this model, and the click on button 1 below sets kind 3.
    // Hiding the channel list must not reset the channel, so 20 is expected to survive.
    radio.SetConnection(6);
    radio.SetChannel(20);
    Run<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
        EXPECT_TRUE(Shown(p.ChannelList()));
        EXPECT_EQ(p.ChannelList().GetCount(), 20);
        EXPECT_EQ(p.ChannelList().GetSelData(), 20);
        Click(p, CT2CfgRadioDlg::IdOption[1]);
        EXPECT_FALSE(Shown(p.ChannelList()));
        return IDCANCEL;
    });
    EXPECT_EQ(radio.GetStoredConnection(), 3);
    EXPECT_EQ(radio.GetChannel(), 20);

    // Connection 0 on a robotic model with the expansion radio: kind 9 in force.
    ExpansionRadio(true);
    UseModel(0x10001);
    radio.SetConnection(0);
    Run<CT2CfgRadioDlg>([&](CT2CfgRadioDlg& p) {
        // Nothing is clicked here: the checked button follows the kind in force, not the stored 0,
        // which is no button's kind.
        EXPECT_EQ(p.Option(1).GetCheck(), 1);
        EXPECT_EQ(p.Option(0).GetCheck(), 0);
        return IDCANCEL;
    });
}

// ---- search page --------------------------------------------------------------

TEST_F(SettingsPagesTest, SearchModesByTheModelsMask)
{
    // Each search mode is one bit, and the model's mask adds up the bits it offers. The comparison
    // is for equality, so the row found has these four modes and no other, and the list can be
    // checked in full.
    const std::uint32_t four = FindModel([](const T2ModelRecord& r) { return r.SearchModeMask == (32 | 64 | 128 | 256); });
    ASSERT_NE(four, 0u);
    ASSERT_EQ(t2.SelectModel(four, 0), 1);
    struct Case
    {
        int mode;
        bool range, centre;
        int selected; // -1: none
    };
    // The range flag covers fields 0 and 1 and the window button, the centre flag fields 2 and 3
    // and the centre button. Mode 32 uses the range only, 64 and 128 use neither, and 256 uses
    // both. Mode 16 is not in the mask, so no entry is selected, and the fields are all left
    // enabled.
    const Case cases[] = {{32, true, false, 32}, {64, false, false, 64}, {128, false, false, 128},
                          {256, true, true, 256}, {16, true, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        T2SearchSettings s = search();
        s.Mode = c.mode;
        t2.SetSearchSettings(s);
        Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
            EXPECT_EQ(Values(p.ModeList()), (QList<int>{32, 64, 128, 256}));
            // The entry's value is read only when something is selected; -1 stands for no
            // selection.
            EXPECT_EQ(p.ModeList().GetCurSel() >= 0 ? p.ModeList().GetSelData() : -1, c.selected);
            EXPECT_EQ(bool(p.Field(0).IsWindowEnabled()), c.range);
            EXPECT_EQ(bool(p.Field(1).IsWindowEnabled()), c.range);
            EXPECT_EQ(bool(p.WindowButton().IsWindowEnabled()), c.range);
            EXPECT_EQ(bool(p.Field(2).IsWindowEnabled()), c.centre);
            EXPECT_EQ(bool(p.Field(3).IsWindowEnabled()), c.centre);
            EXPECT_EQ(bool(p.CentreButton().IsWindowEnabled()), c.centre);
            EXPECT_TRUE(p.AutoBox().IsWindowEnabled());
            return IDCANCEL;
        }, nullptr);
        EXPECT_EQ(search().Mode, c.mode); // opening writes nothing
    }

    const std::uint32_t none = FindModel([](const T2ModelRecord& r) { return r.ModelCode != 0 && r.SearchModeMask == 0; });
    ASSERT_NE(none, 0u);
    ASSERT_EQ(t2.SelectModel(none, 0), 1);
    T2SearchSettings s = search();
    // A mode is stored although this model offers none, so that the check after the page can tell
    // an untouched profile from one that was reset.
    s.Mode = 32;
    t2.SetSearchSettings(s);
    Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
        // Without modes the list holds a single explanatory text and is disabled, together with
        // all four fields and the box.
        EXPECT_EQ(Texts(p.ModeList()), QStringList{CLoadStr(CT2CfgSearchDlg::TextNoMode)});
        EXPECT_FALSE(p.ModeList().IsWindowEnabled());
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(p.Field(i).IsWindowEnabled());
        EXPECT_FALSE(p.AutoBox().IsWindowEnabled());
        return IDCANCEL;
    }, nullptr);
    EXPECT_EQ(search().Mode, 32); // the profile is not written
}

TEST_F(SettingsPagesTest, SearchWindowFieldsAndUnreadableAngles)
{
    ASSERT_EQ(t2.SelectModel(0x10001, 0), 1);
    T2SearchSettings s = search();
    // Mode 256 uses the range as well as the centre, so every field on the page can be edited.
    s.Mode = 256;
    s.RangeHorz = 30;
    t2.SetSearchSettings(s);
    // With decimal degrees the typed 45 and 95.5 reach the settings as the same numbers.
    units.SetUnitAng(UA_DecDeg, 0);
    Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
        LoseFocus(p, p.Field(0), QStringLiteral("45"));
        EXPECT_DOUBLE_EQ(search().RangeHorz, 45.0);
        LoseFocus(p, p.Field(3), QStringLiteral("95.5"));
        EXPECT_DOUBLE_EQ(search().CenterVert, 95.5);
        // Both texts leave the range at 45 and restore the field; they differ only in whether the
        // unit service speaks up.
        for (const char* bad : {"abc", ""}) {
            SCOPED_TRACE(bad);
            LoseFocus(p, p.Field(0), QString::fromLatin1(bad));
            EXPECT_DOUBLE_EQ(search().RangeHorz, 45.0);
            EXPECT_EQ(p.Field(0).GetWindowText(), units.FormatAngle(45.0, 0, UA_DecDeg, UA_Job, -1));
        }
        EXPECT_EQ(unitMessages.size(), 1); // the empty text says nothing
        p.AutoBox().SetCheck(1);
        Click(p, CT2CfgSearchDlg::IdAuto);
        EXPECT_EQ(search().Auto, 1);
        // The mode is taken from the list itself, so the test need not know which modes this model
        // offers.
        ChooseInList(p, p.ModeList(), CT2CfgSearchDlg::IdMode, Values(p.ModeList()).first());
        EXPECT_EQ(search().Mode, Values(p.ModeList()).first());
        return IDCANCEL;
    }, nullptr);
}

namespace {

// The port number that stands for the scripted instrument while a test of this class runs.
constexpr int kCom = 44;

// A robotic instrument whose angle reads answer the aims in turn; an aim of
// NaN is refused.
class SearchAimsTest : public SettingsPagesTest
{
protected:
    void SetUp() override
    {
        SettingsPagesTest::SetUp();
        CGPSSerial::SetSettleMilliseconds(0);
    }
    void TearDown() override
    {
        // The link is closed while the port number still has its device path. The mapping is
        // static, so it is removed afterwards to keep it from later tests.
        t2.Disconnect();
        IoSerialPort::SetDevicePath(kCom, QString());
        SettingsPagesTest::TearDown();
    }
    void ConnectRobot(FakeInstrument& inst)
    {
        // Kept in a member because a later test wraps this script to hold back a reply and then
        // puts it back. It answers two requests itself and hands every other command to the
        // general script.
        aimScript = [this](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("%R1Q,5035,"))
                return {"%R1P,0,5035:0,0,3072\r\n"};
            if (cmd.startsWith("%R1Q,2107,")) {
                // The lock is shared with the tests, which refill the list, because the instrument
                // may answer on another thread.
                QMutexLocker l(&lock);
                // With no aims queued the answer is 0 and 90 degrees, so a read outside a test's
                // own aims still succeeds.
                const QPair<double, double> aim = aims.isEmpty() ? qMakePair(0.0, 90.0) : aims.takeFirst();
                // A refused aim is a reply with a non-zero code where a good one has 0, and with
                // no angles after it.
                if (std::isnan(aim.first))
                    return {"%R1P,0,2107:1283\r\n"};
                // The instrument answers in radians: 350 degrees goes out as 6.108652381980.
                // Twelve decimals keep the rounding error far below the 1e-6 degrees allowed when
                // the stored window is compared.
                return {QByteArray("%R1P,0,2107:0,") + QByteArray::number(qDegreesToRadians(aim.first), 'f', 12)
                        + "," + QByteArray::number(qDegreesToRadians(aim.second), 'f', 12) + "\r\n"};
            }
            return ralvexScript()(cmd);
        };
        // The order matters: the instrument must be running before its path is used, the port
        // number needs that path, and connecting needs the port number.
        inst.SetScript(aimScript);
        inst.Start();
        ASSERT_FALSE(inst.Path().isEmpty());
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        ASSERT_EQ(t2.SelectModel(0x10001, 1), 1);
        t2.GetProfilePort(0)->Port = kCom;
        t2.GetProfilePort(1)->Port = 0;
        // The given interval is ignored and the wait ends only with the stop event, so no timed
        // status round can fall between the scripted aims.
        t2.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        ASSERT_EQ(t2.Connect(), 1) << t2.GetLastConnectError().toStdString();
    }
    // A window around the centre, 30 by 30 degrees at 0 and 90.
    T2SearchSettings startWindow()
    {
        // Each case begins from this same window, since the one before may have changed it. The
        // returned copy is what expectWindow falls back on for values that must not change.
        T2SearchSettings s = search();
        s.Mode = 256;
        s.RangeHorz = 30;
        s.RangeVert = 30;
        s.CenterHorz = 0;
        s.CenterVert = 90;
        t2.SetSearchSettings(s);
        return s;
    }
    // The stored window: each value wanted, or the one before where NaN.
    void expectWindow(const T2SearchSettings& before, double rangeH, double centreH, double rangeV, double centreV)
    {
        const T2SearchSettings after = search();
        // NaN never compares equal to anything, itself included, so it is recognised with isnan
        // and replaced by the earlier value.
        const auto expect = [](double want, double was, double got) {
            EXPECT_NEAR(got, std::isnan(want) ? was : want, 1e-6);
        };
        expect(rangeH, before.RangeHorz, after.RangeHorz);
        expect(centreH, before.CenterHorz, after.CenterHorz);
        expect(rangeV, before.RangeVert, after.RangeVert);
        expect(centreV, before.CenterVert, after.CenterVert);
    }
    QMutex lock;
    QList<QPair<double, double>> aims;
    FakeInstrument::Script aimScript;
};

} // namespace

TEST_F(SearchAimsTest, WindowFromTwoAims)
{
    FakeInstrument inst("\n");
    ConnectRobot(inst);
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        QList<QPair<double, double>> aims;
        QList<int> answers;         // the prompts' answers: IDOK yes, IDCANCEL no
        int failed;                 // failed-aim messages
        double rangeH, centreH, rangeV, centreV; // NaN: unchanged
    };
    // Horizontally the window runs clockwise from the second aim to the first: 350 then 10 gives
    // 350 - 10 = 340 around 180, and 30 then 350 gives 30 - 350 + 360 = 40 around 10. Vertically
    // the order does not count: 80 and 100 give 20 around 90 either way. A failed aim or a
    // declined question leaves all four values alone, even when the first aim was already read.
    const Case cases[] = {
        {"350 then 10", {{350, 80}, {10, 100}}, {IDOK, IDOK}, 0, 340, 180, 20, 90},
        {"30 then 350", {{30, 100}, {350, 80}}, {IDOK, IDOK}, 0, 40, 10, 20, 90},
        {"zeniths the other way", {{20, 100}, {10, 80}}, {IDOK, IDOK}, 0, 10, 15, 20, 90},
        {"first aim fails", {{nan, 0}}, {IDOK}, 1, nan, nan, nan, nan},
        {"second aim fails", {{350, 80}, {nan, 0}}, {IDOK, IDOK}, 1, nan, nan, nan, nan},
        {"no to the first question", {}, {IDCANCEL}, 0, nan, nan, nan, nan},
        {"no to the second question", {{350, 80}}, {IDOK, IDCANCEL}, 0, nan, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const T2SearchSettings before = startWindow();
        {
            QMutexLocker l(&lock);
            aims = c.aims;
        }
        messages.clear();
        Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
            // One click runs the whole exchange, so all answers are queued before it, in the order
            // they are used: first the questions, then the message about the failed aim. When the
            // second aim fails that makes three.
            for (int a : c.answers)
                Answer(a);
            for (int i = 0; i < c.failed; ++i)
                Answer(IDOK);
            Click(p, CT2CfgSearchDlg::IdWindowFromAims);
            return IDCANCEL;
        }, nullptr);
        expectWindow(before, c.rangeH, c.centreH, c.rangeV, c.centreV);
        // Counted by text, because the list holds the answered questions too.
        EXPECT_EQ(messages.count(CLoadStr(CT2CfgSearchDlg::TextAimFailed)), c.failed);
    }
}

TEST_F(SearchAimsTest, CentreFromOneAim)
{
    FakeInstrument inst("\n");
    ConnectRobot(inst);
    // The first aim sets the centre. The second is refused and must leave that centre in place,
    // which is why the values are compared only after both clicks.
    aims = {{123.5, 88.25}, {qQNaN(), 0}};
    Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
        Answer(IDOK);
        Click(p, CT2CfgSearchDlg::IdCentreFromAim);
        Answer(IDOK);
        Answer(IDOK); // the failed aim's message
        Click(p, CT2CfgSearchDlg::IdCentreFromAim);
        return IDCANCEL;
    }, nullptr);
    EXPECT_NEAR(search().CenterHorz, 123.5, 1e-6);
    EXPECT_NEAR(search().CenterVert, 88.25, 1e-6);
    EXPECT_EQ(messages.last(), CLoadStr(CT2CfgSearchDlg::TextAimFailed));
}

// Every aim the page reads waits in the driver's window with Cancel while
// the instrument is silent: the page serves its events meanwhile, Cancel
// ends the read (nothing is written, the failed aim is told), and a late
// answer is taken.
TEST_F(SearchAimsTest, EachAimWaitsInAWindowWithCancel)
{
    FakeInstrument inst("\n");
    ConnectRobot(inst);
    App().SetScreen(640, 480, false); // the controller's, for the look at the window
    App().landscape = 1;
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        UINT button;
        QList<int> answers; // the questions' answers
        int heldRead;       // the aim that waits in the window
        bool cancel;
        double rangeH, centreH, rangeV, centreV; // NaN: unchanged
    };
    // A cancelled read changes nothing, even when the first of two aims had already arrived. A
    // late answer counts like a prompt one: 350 then 10 gives the same 340 around 180 as without
    // the wait. Cancelling the first aim needs one answer only, since the second question is never
    // asked.
    const Case cases[] = {
        {"centre, cancelled", CT2CfgSearchDlg::IdCentreFromAim, {IDOK}, 1, true, nan, nan, nan, nan},
        {"centre, answered late", CT2CfgSearchDlg::IdCentreFromAim, {IDOK}, 1, false, nan, 350, nan, 80},
        {"window, first aim cancelled", CT2CfgSearchDlg::IdWindowFromAims, {IDOK}, 1, true, nan, nan, nan, nan},
        {"window, second aim cancelled", CT2CfgSearchDlg::IdWindowFromAims, {IDOK, IDOK}, 2, true, nan, nan, nan,
         nan},
        {"window, second aim answered late", CT2CfgSearchDlg::IdWindowFromAims, {IDOK, IDOK}, 2, false, 340, 180, 20,
         90},
    };
    WaitWindowProbe probe;
    probe.Attach(t2);
    // The page with the wait window over it, as the user sees it.
    CWnd* page = nullptr;
    QImage shot;
    // Called while a read is waiting. It takes a single picture for the whole test, and only while
    // a page is open and the wait window is on screen.
    probe.onLook = [&] {
        if (!page || !shot.isNull() || !probe.Shown())
            return;
        QWidget* under = page->GetWidget();
        QWidget* over = probe.window->GetWidget();
        under->grab();
        shot = under->grab().toImage();
        QPainter painter(&shot);
        // The wait window is a window of its own and is missing from the page's picture, so it is
        // painted in at its place on the screen, converted to the page's coordinates.
        painter.drawPixmap(under->mapFromGlobal(over->mapToGlobal(QPoint(0, 0))), over->grab());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const T2SearchSettings before = startWindow();
        {
            QMutexLocker l(&lock);
            aims = {{350, 80}, {10, 100}};
        }
        probe.cancel = c.cancel;
        // The wrapper is built around the plain script for each case, so held reads do not pile up
        // from one case to the next. Only the angle request is held, at the read the case names.
        inst.SetScript(probe.HoldRead(inst, aimScript, "%R1Q,2107,", c.heldRead));
        messages.clear();
        Run<CT2CfgSearchDlg>([&](CT2CfgSearchDlg& p) {
            for (int a : c.answers)
                Answer(a);
            // Only a cancelled read is followed by the message; an answer queued for a late reply
            // would be left over for a later dialog.
            if (c.cancel)
                Answer(IDOK); // the failed aim's message
            // Set just for the click, so the picture code never follows a pointer to a page that
            // is gone.
            page = &p;
            Click(p, c.button);
            page = nullptr;
            return IDCANCEL;
        }, nullptr);
        EXPECT_EQ(probe.looks, 1);
        EXPECT_EQ(probe.shownWithCancel, 1) << "the read waits on screen with Cancel";
        EXPECT_FALSE(probe.Shown()) << "and the window is gone once it is over";
        expectWindow(before, c.rangeH, c.centreH, c.rangeV, c.centreV);
        EXPECT_EQ(messages.count(CLoadStr(CT2CfgSearchDlg::TextAimFailed)), c.cancel ? 1 : 0);
    }
    // The probe is declared after the instrument and so destroyed before it; with the plain script
    // back, no later command can reach the probe's wrapper.
    inst.SetScript(aimScript);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_TRUE(shot.save(ScreenshotFolder() + "/ts_search_aim_wait.png"));
}

// ---- tolerance page -------------------------------------------------------------

TEST_F(SettingsPagesTest, TolerancesAreAbsoluteAndUnreadableOnesKeepTheStoredValue)
{
    profile().ToleranceHorzAngle = 30;
    profile().ToleranceVertAngle = 30;
    profile().ToleranceDistance = 0.01;
    Run<CT2CfgToleranceDlg>([&](CT2CfgToleranceDlg& p) {
        EXPECT_EQ(p.Field(0).GetWindowText(), QStringLiteral("30.0"));
        EXPECT_EQ(p.Field(2).GetWindowText(), units.FormatLength(0.01, 0, UL_Metre, UL_Job, -1));
        LoseFocus(p, p.Field(0), QStringLiteral("-12.5"));
        // The sign is dropped only on the way to the profile: -12.5 is stored as 12.5 while the
        // field keeps what was typed.
        EXPECT_DOUBLE_EQ(profile().ToleranceHorzAngle, 12.5);
        EXPECT_EQ(p.Field(0).GetWindowText(), QStringLiteral("-12.5")); // not reformatted
        LoseFocus(p, p.Field(2), QStringLiteral("-0.02"));
        EXPECT_DOUBLE_EQ(profile().ToleranceDistance, 0.02);

        // An unreadable angle tolerance is told in a prompt, so an answer is needed here. The
        // unreadable distance further down is reported by the unit service instead and needs none.
        Answer(IDOK);
        LoseFocus(p, p.Field(1), QStringLiteral("ten"));
        EXPECT_DOUBLE_EQ(profile().ToleranceVertAngle, 30.0);
        EXPECT_EQ(p.Field(1).GetWindowText(), QStringLiteral("30.0"));
        // An emptied field is no tolerance of zero: the stored 30 stays, and no answer is queued
        // because no prompt is expected.
        LoseFocus(p, p.Field(1), QString());
        EXPECT_DOUBLE_EQ(profile().ToleranceVertAngle, 30.0);
        LoseFocus(p, p.Field(2), QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(profile().ToleranceDistance, 0.02);
        EXPECT_EQ(unitMessages.size(), 1);
        return IDCANCEL;
    }, nullptr);
    // The one prompt belongs to the unreadable angle.
    EXPECT_EQ(messages, QStringList{CLoadStr(25548)});
}

// The driver's own question after a search the mode cannot run: the page
// opens, and what it changed reaches the profile list though it closes with
// its only button.
TEST_F(SettingsPagesTest, TheDriversSearchQuestionOpensThePageAndKeepsItsChanges)
{
    // The final check reads the profile in the list, so the test needs a listed profile; the one
    // just added is the last, hence the size less one as its index.
    t2.RegisterProfileSections(settings);
    t2.AddTsProfile(QStringLiteral("Robot"));
    t2.SelectTsProfile(int(t2.TsProfiles().size()) - 1);
    const std::uint32_t rangeOnly =
        FindModel([](const T2ModelRecord& r) { return r.SearchModeMask == 32 && r.ModelCode != 0; });
    ASSERT_NE(rangeOnly, 0u);
    ASSERT_EQ(t2.SelectModel(rangeOnly, 0), 1);
    T2SearchSettings s = search();
    // The model's mask is 32 alone, so a stored 64 is a mode it cannot run, which is what makes
    // the driver ask.
    s.Mode = 64; // not the model's
    t2.SetSearchSettings(s);
    int pages = 0;
    // Stands in for the program's way of opening a configuration page, and counts the calls so
    // that a second opening would show.
    t2Services().runConfigurationPage = [&](int item, CWnd* parent) {
        ++pages;
        EXPECT_EQ(item, T2::ConfigSearch);
        return CT2CfgSearchDlg(t2, parent).DoModal();
    };
    Answer(IDOK); // change the settings: yes
    // The page is created by the driver's request and not by Run, so its script is queued
    // directly, behind the answer to the question that comes first.
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto& p = *static_cast<CT2CfgSearchDlg*>(d);
        // The stored 64 is not among the model's modes, so the page opens with nothing selected.
        EXPECT_EQ(p.ModeList().GetCurSel(), -1);
        ChooseInList(p, p.ModeList(), CT2CfgSearchDlg::IdMode, 32);
        return IDCANCEL;
    });
    // The search still returns 0 although the settings were changed.
    EXPECT_EQ(t2.SearchForTarget(0, nullptr, nullptr, nullptr), 0);
    // The replaced function refers to local variables of this test, so it is removed before they
    // go out of scope.
    t2Services() = T2ProgramServices();
    EXPECT_EQ(pages, 1);
    // Read from the list rather than from the driver's current settings: the new mode must have
    // arrived there even though the page returned IDCANCEL.
    EXPECT_EQ(t2.TsProfiles()[t2.GetSelectedTsIndex()]->GetSearch()->Mode, 32);
    t2.UnregisterProfileSections();
}
