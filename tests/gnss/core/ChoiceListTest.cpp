// The coordinate-system and geoid choice lists that fill the dialogs' boxes.

#include "PositionFixture.h"
#include "gnss/core/PositionTexts.h"
#include "platform/mfc/Wnd.h"
#include "ui/dialogs/ComboEx.h"

using namespace postest;

namespace {

// Gives the tests a real combo box on a real parent window, so the CGPSPosition fill functions are
// judged by what the box holds afterwards: its texts, its item data and its selection. The tests
// share no state beyond the dictionary and mapping files that they write themselves.
class ChoiceListTest : public PositionTest
{
protected:
    void SetUp() override
    {
        PositionTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on a box that
        // was not created.
        ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 320, 240)));
        ASSERT_TRUE(combo.Create(&parent, CRect(10, 10, 200, 120), 3001));
    }
    // Reads the entries in row order, so an index found in the returned list is also the row in
    // the box. The tests use this to get from a text to its item data.
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < combo.GetCount(); ++i)
            out << combo.GetLBText(i);
        return out;
    }
    // Walks the dictionary's groups from 0 until CS_csGrpEnum stops answering 1 and returns the
    // place of the group with this short name, or -1. Looking the place up by name keeps the tests
    // independent of the order of the groups.
    int groupIndex(const char* name) const
    {
        char n[48], d[64];
        for (int i = 0; CS_csGrpEnum(i, n, sizeof n, d, sizeof d) == 1; ++i)
            if (QByteArray(n) == name)
                return i;
        return -1;
    }
    // Declared before the combo, so that C++ destroys the combo first, while its parent still
    // exists.
    CWnd parent;
    CComboEx combo;
};

} // namespace

// The last argument of FillGroupCombo decides about the geographic group: 1 leaves it out, 0 lists
// it. The item data holds the group's dictionary index rather than its row, because the two can
// differ once a group is left out.
TEST_F(ChoiceListTest, GroupsListWithOrWithoutTheGeographicOne)
{
    QString llDescription, utmDescription;
    CGPSPosition::GetGroupDescription(groupIndex("LL"), llDescription);
    CGPSPosition::GetGroupDescription(groupIndex("UTM84"), utmDescription);
    // With an empty description the check that the group is missing would pass without proving
    // anything.
    ASSERT_FALSE(llDescription.isEmpty());

    CGPSPosition::FillGroupCombo(&combo, utmDescription, 1);
    EXPECT_FALSE(texts().contains(llDescription));
    EXPECT_EQ(combo.GetSelText(), utmDescription);
    EXPECT_EQ(combo.GetSelData(), groupIndex("UTM84"));

    // A description that matches no group selects the first row instead of leaving the box without
    // a selection.
    CGPSPosition::FillGroupCombo(&combo, "no such group", 0);
    ASSERT_TRUE(texts().contains(llDescription));
    EXPECT_EQ(combo.GetItemData(texts().indexOf(llDescription)), groupIndex("LL"));
    EXPECT_EQ(combo.GetCurSel(), 0);
}

TEST_F(ChoiceListTest, SystemsOfAGroupInMetresOrDegreesOnly)
{
    const int group = groupIndex("NAD83_GNSS");
    CGPSPosition::FillSystemCombo(&combo, group, "N83-3005", nullptr);
    // Kept for the end of the test, where the second fill must give this list less one entry. That
    // also shows that a fill clears the old rows first.
    const QStringList listed = texts();
    EXPECT_TRUE(listed.contains("N83-2205"));
    EXPECT_FALSE(listed.contains("N83-2230")) << "a system in feet is not listed";
    EXPECT_EQ(combo.GetSelText(), "N83-3005");
    // The item data is the system's place in the group.
    QString key;
    CGPSPosition::GetSystemByGroupIndex(group, combo.GetSelData(), key);
    EXPECT_EQ(key, "N83-3005");
    // An index of -1 leaves the caller's text as it was; the preset value makes that visible.
    key = "kept";
    CGPSPosition::GetSystemByGroupIndex(group, -1, key);
    EXPECT_EQ(key, "kept");

    const QStringList excluded = {"N83-3005"};
    CGPSPosition::FillSystemCombo(&combo, group, "N83-3005", &excluded);
    EXPECT_FALSE(texts().contains("N83-3005"));
    EXPECT_EQ(combo.GetCurSel(), 0) << "an excluded selection falls back to the first entry";
    EXPECT_EQ(texts().size(), listed.size() - 1);
}

// The last argument of GetSystemGroup chooses the form of the answer: 1 gives the short name, such
// as UTM84, and 0 gives the group's description.
TEST_F(ChoiceListTest, SystemGroupsDescriptionsAndGeographicSystems)
{
    QString group = "stale";
    EXPECT_EQ(CGPSPosition::GetSystemGroup("UTM84-32N", &group, 1), 1);
    EXPECT_EQ(group, "UTM84");
    EXPECT_EQ(CGPSPosition::GetSystemGroup("UTM84-32N", &group, 0), 1);
    QString description;
    CGPSPosition::GetGroupDescription(groupIndex("UTM84"), description);
    EXPECT_EQ(group, description);
    // An unknown key clears the output, unlike GetSystemByGroupIndex, which leaves it alone for a
    // bad index.
    EXPECT_EQ(CGPSPosition::GetSystemGroup("NOSUCHKEY", &group, 1), 0);
    EXPECT_TRUE(group.isEmpty());
    EXPECT_EQ(CGPSPosition::GetSystemGroup("UTM84-32N", nullptr, 1), 0);

    const QString text = CGPSPosition::GetSystemDescription("UTM84-32N");
    EXPECT_TRUE(text.startsWith("WGS 84 / UTM zone 32N\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("World Geodetic System of 1984")) << text.toStdString();
    EXPECT_TRUE(CGPSPosition::GetSystemDescription("NOSUCHKEY").isEmpty());

    // A user system whose description names its unit.
    writeMapping("Map3_Systems", "QVCSMAP 1 SYSTEMS\n[SYSTEM]\nkey_nm=SITE1\ndat_knm=WGS84\ngroup=UDS\nunit=METER\n"
                                 "prj_knm=TM\ndesc_nm=Site grid, Meter\nprj_prm1=0\norg_lng=9.0\nscl_red=1.0\n"
                                 "quad=1.0\nmap_scl=1.0\nelp_knm=WGS84\n");
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    // The unit at the end of the description is dropped: "Site grid, Meter" becomes "Site grid".
    // The datum's text follows after CR LF.
    EXPECT_EQ(CGPSPosition::GetSystemDescription("SITE1"), "Site grid\r\nWorld Geodetic System of 1984");

    struct Case
    {
        const char* key;
        int ll;
    } const cases[] = {{"LL84", 1}, {"LLCSRS", 1}, {"UTM84-32N", 0}, {"NOSUCHKEY", 0}, {"", 0}};
    // Unknown and empty keys answer 0 as well, so a 0 does not prove that the system exists.
    for (const Case& c : cases)
        EXPECT_EQ(CGPSPosition::IsLatLongSystem(c.key), c.ll) << c.key;
}

TEST_F(ChoiceListTest, GeoidChoicesFormatAndParseBack)
{
    // Gives UTM84-18N its own model and leaves UTM84-32N without one. Choice 1 is therefore
    // available for the first system, while the second gets 0 and the WGS84 text.
    writeMapping("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM84-18N=CGG.byn\n");
    CS_recvr();
    struct Case
    {
        int choice;
        const char* file;
        const char* system;
        int available;
        QString shown;
    } const cases[] = {
        {0, "", "UTM84-32N", 1, PositionText(27030) + " (WGS84)"},
        {1, "", "UTM84-32N", 0, PositionText(27030) + " (WGS84)"},
        {1, "", "UTM84-18N", 1, PositionText(27030) + " (CGG.byn)"},
        {3, "geoid12b.bin", "UTM84-32N", 1, "geoid12b.bin"},
        {3, "Model 2 (old).GEO", "", 1, "Model 2 (old).GEO"},
        {5, "", "UTM84-32N", 0, PositionText(16535)},
    };
    for (const Case& c : cases) {
        QString text;
        // The fourth argument picks the form: 0 gives the text to show, 1 puts the choice and a
        // colon in front, as in "3:geoid12b.bin".
        EXPECT_EQ(CGPSPosition::FormatGeoidChoice(c.choice, c.file, c.system, 0, text), c.available) << c.choice;
        EXPECT_EQ(text, c.shown);
        QString stored;
        CGPSPosition::FormatGeoidChoice(c.choice, c.file, c.system, 1, stored);
        EXPECT_EQ(stored, QString("%1:").arg(c.choice) + c.shown);
        int choice = -1;
        QString file = "stale";
        const int known = CGPSPosition::ParseGeoidChoice(stored, &choice, file);
        // Choice 5 can be written as "5:" and a text but is not accepted back: parsing answers 0,
        // sets the choice to 0 and empties the file name.
        EXPECT_EQ(known, c.choice == 5 ? 0 : 1) << stored.toStdString();
        EXPECT_EQ(choice, c.choice == 5 ? 0 : c.choice) << stored.toStdString();
        EXPECT_EQ(file, QString(c.file)) << stored.toStdString();
    }
}

TEST_F(ChoiceListTest, GeoidChoiceTextsThatAreOddOrBare)
{
    struct Case
    {
        QString text;
        int choice;
        const char* file;
        int known;
    } const cases[] = {
        {"2:x", 0, "", 0},
        {":", 0, "", 0},
        {"3:", 3, "", 1},
        {"x:geoid.byn", 0, "", 0},
        {"3:a:b.bin", 3, "a:b.bin", 1},
        {"1:", 1, "", 1},
        {"GEOID12B.Bin", 3, "GEOID12B.Bin", 1},
        {"cgg2013.byn", 3, "cgg2013.byn", 1},
        {PositionText(27030) + " (WGS84)", 0, "", 1},
        {PositionText(19029), 1, "", 1},
        {"something else", 0, "", 0},
        {"", 0, "", 0},
    };
    // A numbered text is split at its first colon, so "3:a:b.bin" gives the file "a:b.bin".
    // Without a number, a geoid file extension in any case means choice 3, and the known display
    // texts are recognised too. What is refused still sets choice 0 and an empty file, which the
    // presets -1 and "stale" make visible.
    for (const Case& c : cases) {
        int choice = -1;
        QString file = "stale";
        EXPECT_EQ(CGPSPosition::ParseGeoidChoice(c.text, &choice, file), c.known) << c.text.toStdString();
        EXPECT_EQ(choice, c.choice) << c.text.toStdString();
        EXPECT_EQ(file, QString(c.file)) << c.text.toStdString();
    }
}

TEST_F(ChoiceListTest, GeoidChoicesListTheMappingFilesInAnyCase)
{
    for (const char* name : {"a.BYN", "b.bin", "c.Geo", "d.txt", "e.byn"})
        writeMapping(name, "x");
    QDir(mapping).mkpath("f.bin");   // a folder is not a geoid file
    // The wanted name carries a line break at its end and is still matched to the row b.bin.
    CGPSPosition::FillGeoidChoices(&combo, 3, "b.bin\r\n", "UTM84-32N", 0);
    const QStringList listed = texts();
    // The five rows are the WGS84 entry and the files a.BYN, e.byn, b.bin and c.Geo; d.txt and the
    // folder f.bin are left out.
    ASSERT_EQ(listed.size(), 5) << listed.join('|').toStdString();
    EXPECT_EQ(listed[0], PositionText(27030) + " (WGS84)");
    EXPECT_EQ(combo.GetItemData(0), 0);
    // The order of the two .byn files among themselves is not part of the rule, so they are sorted
    // before the comparison.
    QStringList byn = listed.mid(1, 2);
    byn.sort(Qt::CaseInsensitive);
    EXPECT_EQ(byn, QStringList({"a.BYN", "e.byn"})) << "the .byn files come first";
    EXPECT_EQ(listed[3], "b.bin");
    EXPECT_EQ(listed[4], "c.Geo");
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(combo.GetItemData(i), 3);
    EXPECT_EQ(combo.GetSelText(), "b.bin");

    CGPSPosition::FillGeoidChoices(&combo, 0, "", "UTM84-32N", 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
    CGPSPosition::FillGeoidChoices(&combo, 3, "gone.byn", "UTM84-32N", 0);
    EXPECT_EQ(combo.GetCurSel(), -1) << "a missing file selects no other model";

    // A system with its own model lists it second unless the caller leaves it out.
    writeMapping("Vertical.csd", "QVCSMAP 1 VERTICAL\nUTM84-18N=e.byn\n");
    CS_recvr();
    CGPSPosition::FillGeoidChoices(&combo, 1, "", "UTM84-18N", 0);
    // The five rows from before plus the system's own model; e.byn also stays in the list as a
    // plain file.
    ASSERT_EQ(combo.GetCount(), 6);
    EXPECT_EQ(combo.GetLBText(1), PositionText(27030) + " (e.byn)");
    EXPECT_EQ(combo.GetSelData(), 1);
    CGPSPosition::FillGeoidChoices(&combo, 0, "", "UTM84-18N", 1);
    EXPECT_EQ(combo.GetCount(), 5);
}
