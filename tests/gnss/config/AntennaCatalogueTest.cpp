// The built-in antenna table and the catalogue's look-ups.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <map>
#include <set>

#include "gnss/config/CGPSConfig.h"

namespace {

// Tests the antenna rows that a new CGPSConfig carries and the G2AntennaList calls that add, find
// and check them. Most tests build their own config, copy the rows out with allRows or FindAntenna
// and compare them with values written here, so a change to one row can fail several tests. Some
// tests fix single rows field by field, others count properties over the whole table. The last two
// check the 80-column code text, first for its layout and then against a summary file on the
// machine. The tests share no changeable state and can run in any order.
const QString kMount = QStringLiteral("Bottom of antenna mount");

// Copies the rows in index order, which is the table's own order and not the order of the ids.
// NamedRowsCarryTheirNames relies on that. Being copies, the rows stay valid whatever later
// happens to the list.
std::vector<G2Antenna> allRows(const G2AntennaList& list)
{
    std::vector<G2Antenna> rows;
    for (int i = 0; i < list.GetCount(); ++i)
        rows.push_back(*list.GetAt(i));
    return rows;
}

void addPlain(G2AntennaList& list, int id)
{
    // Only the first mark has a name, so the row gets exactly one mark. The code is 80 blanks, the
    // same form that table rows without a calibration code have.
    list.AddAntenna(id, "x", 0, 0, 0, 0, 0, QString(80, ' '), {}, kMount, 0, 0, {}, 0, 0, {}, 0, 0, {}, 0, 0);
}

TEST(AntennaCatalogue, FindsEveryIdOnceAndNoOther)
{
    CGPSConfig config;
    const G2AntennaList& list = config.GetAntennaList();
    // 257 - 100 + 1 = 158, so this count together with one hit for each id in the loop leaves no
    // room for an id outside 100 to 257.
    EXPECT_EQ(list.GetCount(), 158);
    // A multiset keeps repeated ids, so a doubled row shows as a count of 2 where a set would hide
    // it.
    std::multiset<int> ids;
    for (const G2Antenna& a : allRows(list))
        ids.insert(a.Id);
    for (int id = 100; id <= 257; ++id) {
        EXPECT_EQ(ids.count(id), 1u) << id;
        // Has to stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(list.FindAntenna(id)) << id;
        EXPECT_EQ(list.FindAntenna(id)->Id, id);
    }
    // 99 and 258 are the direct neighbours of the id range, where an index computed from the id
    // would first run out of the table.
    EXPECT_FALSE(list.FindAntenna(99));
    EXPECT_FALSE(list.FindAntenna(258));
    EXPECT_EQ(list.FindAntenna(100)->Name, "User Defined");
    EXPECT_EQ(list.IsValid(), 1);
}

TEST(AntennaCatalogue, IsValidCatchesRepeatedAndLowIds)
{
    {
        CGPSConfig config;
        // Id 150 is already in the built-in table. The row is still added, and it is IsValid that
        // reports the repeat.
        addPlain(config.GetAntennaList(), 150);
        EXPECT_EQ(config.GetAntennaList().IsValid(), 0);
    }
    {
        CGPSConfig config;
        // 99 is unique here, so only the lower limit of 100 can make the list invalid.
        addPlain(config.GetAntennaList(), 99);
        EXPECT_EQ(config.GetAntennaList().IsValid(), 0);
    }
    // A list without rows counts as valid. Adding only 100 and 257 keeps it valid, which shows
    // that gaps between ids are allowed and that both ends of the range belong to it.
    G2AntennaList empty;
    EXPECT_EQ(empty.IsValid(), 1);
    addPlain(empty, 100);
    addPlain(empty, 257);
    EXPECT_EQ(empty.IsValid(), 1);
}

TEST(AntennaCatalogue, AddAntennaStopsAtTheFirstUnnamedMark)
{
    // The first mark is stored even when its name is empty, and the first empty name after it ends
    // the list. So {"a", "", "c", "d"} gives 1 mark and drops c and d, while {"", "b", "c", "d"}
    // gives all 4.
    struct Case
    {
        const char *n1, *n2, *n3, *n4;
        int marks;
    } cases[] = {
        {"", "", "", "", 1},    {"a", "", "c", "d", 1}, {"a", "b", "", "d", 2},
        {"a", "b", "c", "", 3}, {"a", "b", "c", "d", 4}, {"", "b", "c", "d", 4},
    };
    for (const Case& c : cases) {
        G2AntennaList list;
        // The horizontal values 11 to 14 number the four marks. Comparing them with 11.0 + i shows
        // that the marks kept are the leading ones, in the order given.
        list.AddAntenna(120, "n", 1, 2, 0, 1, 0, {}, {}, c.n1, 1, 11, c.n2, 2, 12, c.n3, 3, 13, c.n4, 4, 14);
        const std::optional<G2Antenna> a = list.FindAntenna(120);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetOffsetCount(), c.marks) << c.n1 << c.n2 << c.n3 << c.n4;
        for (int i = 0; i < a->GetOffsetCount(); ++i)
            EXPECT_EQ(a->GetOffset(i)->Horizontal, 11.0 + i);
        // Indices run from 0 to marks - 1. The index just past the end and a negative one both
        // give a null pointer, which callers must check before they dereference.
        EXPECT_EQ(a->GetOffset(c.marks), nullptr);
        EXPECT_EQ(a->GetOffset(-1), nullptr);
    }
}

TEST(AntennaCatalogue, SetOffsetIgnoresMissingMarks)
{
    G2Antenna a;
    a.AddOffset("one", 1, 2);
    // With one mark stored, index 1 is just past the end. SetOffset must neither append a mark
    // there nor touch the one that exists.
    a.SetOffset(1, "two", 3, 4);
    a.SetOffset(-1, "two", 3, 4);
    ASSERT_EQ(a.GetOffsetCount(), 1);
    // Compares name, vertical and horizontal value together, so a partial write by either refused
    // call would show.
    EXPECT_EQ(*a.GetOffset(0), (G2AntennaOffset{"one", 1, 2}));
    // A valid index replaces all three values of the mark and leaves the count alone.
    a.SetOffset(0, "new", 5, 6);
    EXPECT_EQ(*a.GetOffset(0), (G2AntennaOffset{"new", 5, 6}));
}

// Expected mark, with the vertical value before the horizontal one, the order in which
// G2AntennaOffset is filled below.
struct Mark
{
    const char* name;
    double v, h;
};

// One expected row. Text2 has no field here because the test expects it to be empty for each row.
struct TellingRow
{
    int id;
    const char* name;
    double l1, l2;
    int user, kind, receiver;
    QString code;
    std::vector<Mark> marks;
};

TEST(AntennaCatalogue, TellingRowsFieldForField)
{
    CGPSConfig config;
    const G2AntennaList& list = config.GetAntennaList();
    // The rows cover different shapes: the user row with its nameless mark (100), marks with
    // negative vertical values (172, 173), three marks (114, 201), a single mark off the axis
    // (138, 140), no L2 value (107, 245) and a receiver-supplied row (217). Row 217 takes its
    // expected code from row 193, which states that the two rows share one code.
    const TellingRow rows[] = {
        {100, "User Defined", 0.0, 0.0, 1, 1, 0, QStringLiteral("USER_DEFINED").leftJustified(80), {{"", 0, 0}}},
        {172, "Zephyr Geodetic", 71.4, 68.2, 0, 2, 0,
         "TRM41249.00          Trimble Zephyr Geodetic with GP          NGS (  4) 01/04/11",
         {{"Bottom of antenna mount", 0, 0}, {"Bottom of notch", -44.3, 169.8}}},
        {173, "Micro-Centered L1/L2", 80.5, 79.4, 0, 2, 0,
         "TRM33429.00-GP       L1/L2 microcentered Geodetic -GP         NGS (  4) 01/06/20",
         {{"Bottom of antenna mount", 0, 0}, {"Bottom of notch", -55.6, 91.4}, {"Bottom of corner", -55.6, 125.0}}},
        {114, "Triumph-1", 111.4, 105.7, 0, 2, 0,
         "JAV_TRIUMPH-1   NONE G2T/G3T, TNC RF CONNECTOR TO NORTH       NGS (  3) 08/07/22",
         {{"Bottom of antenna mount", 0, 0}, {"Slant height point", -55.0, 88.8}, {"Bottom of UHF/GSM Antenna", 182.0, 0}}},
        {201, "SP80 (UHF)", 60.5, 67.6, 0, 1, 0,
         "SPP91564_2      NONE SP80 with comm module       MMI to North NGS (  3) 13/09/09",
         {{"Bottom of antenna mount", 0, 0}, {"With base pole extension", 250.0, 0}, {"Slant measurement height mark", -30.0, 98.6}}},
        {138, "GPS503 with Choke Ring", 86.5, 92.3, 0, 2, 0,
         "NOV503+CR            GPS-503 L1/L2, chokerings                NGS (  2) 00/08/22",
         {{"Bottom edge of choke ring", 0, 188.0}}},
        {140, "GPS600", 0.0, 0.0, 0, 0, 0,
         "NOV600               GPS-600 L1/L2                            NGS (  3) 01/03/13",
         {{"Tape measure station", 15.0, 96.0}}},
        {107, "111660 L1", 57.3, 0.0, 0, 0, 0,
         "ASH111660       NONE L1 GPS/GLONASS, base of RF connector->N  NGS (  3) 10/06/02",
         {{"Bottom of antenna mount", 0, 0}, {"Height mark (slant)", -48.3, 95.3}}},
        {245, "SLC Internal", 40.8, 0.0, 0, 1, 0, QString(80, ' '), {{"None", 0, 0}, {"Bracket", 22.5, 0}}},
        {217, "LGN-200S", 98.1, 96.3, 0, 1, 1, list.FindAntenna(193)->Code,
         {{"Bottom of antenna mount", 0, 0}, {"Slant Height", -22.5, 95.9}}},
    };
    for (const TellingRow& r : rows) {
        SCOPED_TRACE(r.id);
        const std::optional<G2Antenna> a = list.FindAntenna(r.id);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Name, r.name);
        // Exact comparison is meant: the table has to hold the number as written, with no
        // conversion or rounding on the way.
        EXPECT_EQ(a->L1Offset, r.l1);
        EXPECT_EQ(a->L2Offset, r.l2);
        EXPECT_EQ(a->UserDefined, r.user);
        EXPECT_EQ(a->Kind, r.kind);
        EXPECT_EQ(a->ReceiverSupplied, r.receiver);
        EXPECT_EQ(a->Code, r.code);
        EXPECT_EQ(a->Text2, QString());
        // The loop below dereferences GetOffset for each expected mark, so a wrong count must end
        // the test first.
        ASSERT_EQ(a->GetOffsetCount(), int(r.marks.size()));
        for (size_t i = 0; i < r.marks.size(); ++i)
            EXPECT_EQ(*a->GetOffset(int(i)), (G2AntennaOffset{r.marks[i].name, r.marks[i].v, r.marks[i].h}));
    }
    // Row 201 has three marks, indices 0 to 2, so 3 is the first missing one.
    EXPECT_EQ(list.FindAntenna(201)->GetOffset(3), nullptr);
    // Without this, the code check of row 217 would also pass if both rows had lost their code and
    // become blank.
    EXPECT_FALSE(list.FindAntenna(193)->Code.trimmed().isEmpty());
}

TEST(AntennaCatalogue, NamedRowsCarryTheirNames)
{
    const std::vector<std::pair<int, const char*>> named = {
        {100, "User Defined"}, {217, "LGN-200S"}, {240, "LGN-100"}, {105, "ProMark 500"}, {106, "ProMark 800"},
        {107, "111660 L1"}, {108, "111661 L1/L2"}, {232, "SL600"}, {245, "SLC Internal"}, {246, "SLGAT-35101H"},
        {256, "NeoRTK"}, {114, "Triumph-1"}, {137, "GPS502"}, {138, "GPS503 with Choke Ring"}, {139, "GPS531"},
        {140, "GPS600"}, {141, "GPS600LB"}, {142, "GPS702"}, {143, "GPS702L"}, {158, "R90T"}, {209, "NOVA R6"},
        {212, "TX10"}, {213, "TX08"}, {154, "Kronos 200"}, {184, "Kronos 300"}, {215, "Kronos 500"}, {225, "C3"},
        {155, "RX9"}, {156, "BX9"}, {221, "GX9"}, {231, "GX10"}, {222, "G9"}, {230, "G10"}, {166, "4800"},
        {167, "5800"}, {168, "R8"}, {169, "R8 GNSS"}, {170, "Zephyr"}, {171, "Zephyr GNSS"}, {172, "Zephyr Geodetic"},
        {173, "Micro-Centered L1/L2"}, {174, "Compact L1/L2"}, {178, "HEMA52_WB"}, {197, "S320"}, {233, "S321"},
        {238, "AtlasLink"}, {179, "X91 (UHF)"}, {180, "X91"}, {181, "X900 (UHF)"}, {182, "X900"}, {219, "i80"},
        {250, "BMG80"}, {226, "Z3"}, {227, "Z6"}, {228, "Z8"}, {187, "T300"}, {188, "FGS1"}, {198, "M8"},
        {251, "M8mini"}, {200, "SP80"}, {201, "SP80 (UHF)"}, {152, "Ayia HY-BGLRB06RT"}};
    // Guards the list above against a pair lost or doubled in editing, since the loop only checks
    // as many rows as the list has.
    ASSERT_EQ(named.size(), 62u);
    CGPSConfig config;
    const std::vector<G2Antenna> rows = allRows(config.GetAntennaList());
    // The named rows open the table, in this order.
    for (size_t i = 0; i < named.size(); ++i) {
        // Compares by position, so inserting, removing or moving a row among the first 62 fails
        // here even if each id still finds its name.
        EXPECT_EQ(rows[i].Id, named[i].first);
        EXPECT_EQ(rows[i].Name, named[i].second);
    }
}

TEST(AntennaCatalogue, TableFacts)
{
    CGPSConfig config;
    const std::vector<G2Antenna> rows = allRows(config.GetAntennaList());
    // The 19 ids whose ReceiverSupplied flag must be 1. The loop demands 0 for the other rows, so
    // a new flagged row has to be entered here as well.
    const std::set<int> receiverRows = {101, 102, 103, 104, 115, 116, 119, 176, 185, 192,
                                        193, 196, 207, 217, 229, 234, 237, 252, 254};
    std::map<int, int> markCounts, kinds;
    std::map<QString, int> markNames, names, sources, radomes;
    std::set<int> l1Zero;
    int l2Zero = 0, blankCodes = 0, mountFirst = 0, mountLater = 0;
    for (const G2Antenna& a : rows) {
        SCOPED_TRACE(a.Id);
        EXPECT_EQ(a.UserDefined, a.Id == 100 ? 1 : 0);
        EXPECT_EQ(a.ReceiverSupplied, receiverRows.count(a.Id) ? 1 : 0);
        EXPECT_TRUE(a.Text2.isEmpty());
        ++kinds[a.Kind];
        ++names[a.Name];
        ++markCounts[a.GetOffsetCount()];
        // Each row has at least one mark, and no row may have more than the four that AddAntenna
        // takes.
        ASSERT_GE(a.GetOffsetCount(), 1);
        EXPECT_LE(a.GetOffsetCount(), 4);
        for (int i = 0; i < a.GetOffsetCount(); ++i) {
            const G2AntennaOffset& m = *a.GetOffset(i);
            ++markNames[m.Name];
            // Only mark 0 may be nameless, because an empty name after it ends the list in
            // AddAntenna. The one nameless mark in the table belongs to row 100.
            if (i > 0) {
                EXPECT_FALSE(m.Name.isEmpty());
            }
            // A height measured to the mount needs no reduction to the reference point, so a mark
            // of this name must have zero offsets wherever it stands in the row.
            if (m.Name == kMount) {
                EXPECT_EQ(m.Vertical, 0.0);
                EXPECT_EQ(m.Horizontal, 0.0);
                // Splits the mount marks by position: 138 come first in their row and 4 later,
                // together the 142 that expectedMarks holds for this name.
                ++(i == 0 ? mountFirst : mountLater);
            }
        }
        if (a.L1Offset == 0.0)
            l1Zero.insert(a.Id);
        l2Zero += a.L2Offset == 0.0;
        // The column cuts below need the full width: a shorter code would give wrong or empty
        // pieces.
        ASSERT_EQ(a.Code.size(), 80);
        if (a.Code == QString(80, ' ')) {
            ++blankCodes;
        } else if (a.Id != 100) {
            // Counting from 0, columns 62 to 64 hold the source and columns 16 to 19 the radome.
            // In row 114 these are "NGS" and "NONE". Blank codes and row 100 have no such columns
            // and are left out.
            ++sources[a.Code.mid(62, 3)];
            ++radomes[a.Code.mid(16, 4)];
        }
    }
    // 82 + 71 + 5 = 158 covers each row. The marks add up to 82 + 2 * 71 + 3 * 5 = 239, which is
    // also the sum of the counts in expectedMarks, so adding a mark means changing both.
    EXPECT_EQ(markCounts, (std::map<int, int>{{1, 82}, {2, 71}, {3, 5}}));
    EXPECT_EQ(kinds, (std::map<int, int>{{0, 63}, {1, 65}, {2, 30}}));
    EXPECT_EQ(mountFirst, 138);
    EXPECT_EQ(mountLater, 4);
    EXPECT_EQ(l1Zero, (std::set<int>{100, 101, 102, 103, 104, 115, 116, 119, 176, 185, 140, 141, 204}));
    EXPECT_EQ(l2Zero, 22);
    // 158 rows less 63 blank codes less row 100 leaves 94, which the sources split into 80 + 14
    // and the radomes into 68 + 22 + 4.
    EXPECT_EQ(blankCodes, 63);
    EXPECT_EQ(sources, (std::map<QString, int>{{"NGS", 80}, {"IGS", 14}}));
    // Counts rows whose radome is neither "NONE" nor four blanks, whatever its name is.
    int named = 0;
    for (const auto& [radome, n] : radomes)
        if (radome != "NONE" && radome != "    ")
            named += n;
    EXPECT_EQ(radomes["NONE"], 68);
    EXPECT_EQ(radomes["    "], 22);
    EXPECT_EQ(named, 4);

    const std::map<QString, int> expectedMarks = {
        {kMount, 142}, {"Height hook", 16}, {"Slant height measurement point", 13}, {"Bottom of grey cap", 7},
        {"Aux H.I Tool", 5}, {"Height mark (slant)", 4}, {"Measure point", 4}, {"Tripod height hook", 4},
        {"Tape measure station", 4}, {"Slant Height", 3}, {"Bottom center of end cap", 3}, {"Bottom of notch", 3},
        {"Top of yellow band", 2}, {"Center of bumper", 2}, {"Top of notch", 2}, {"Bottom of corner", 2},
        {"Slant measurement height mark", 2}, {"Bottom of gray band", 1}, {"Measurement reference bench", 1},
        {"None", 1}, {"Bracket", 1}, {"Tape measure tab", 1}, {"Slant height point", 1},
        {"Bottom of UHF/GSM Antenna", 1}, {"Instrument", 1}, {"Outside edge at groove", 1},
        {"Bottom edge of choke ring", 1}, {"Bottom of measure notch", 1}, {"Top of blue band", 1},
        {"Top of red band", 1}, {"Outside edge", 1}, {"Rear outside edge seam", 1}, {"Outside edge at corner", 1},
        {"Corner on gray bumper", 1}, {"Top of hook", 1}, {"Top of orange band", 1},
        {"With base pole extension", 1}, {"", 1}};
    EXPECT_EQ(markNames, expectedMarks);

    // With 158 rows, one name occurring twice and one three times leave 153 rows whose names occur
    // once. That makes three different keys: 1, 2 and 3.
    std::map<int, int> repeats; // times a name occurs -> names occurring so often
    for (const auto& [name, n] : names)
        ++repeats[n];
    EXPECT_EQ(repeats[2], 1);
    EXPECT_EQ(repeats[3], 1);
    EXPECT_EQ(repeats.size(), 3u);
}

TEST(AntennaCatalogue, SharedAndTripodRows)
{
    CGPSConfig config;
    const G2AntennaList& list = config.GetAntennaList();
    G2Antenna r223 = *list.FindAntenna(223);
    for (int id : {224, 235}) {
        G2Antenna other = *list.FindAntenna(id);
        // Changes only the copy. With the ids made equal, the comparison covers the other fields,
        // so rows 224 and 235 must repeat row 223 in full.
        other.Id = 223;
        EXPECT_EQ(other, r223) << id;
    }
    // These rows have the tripod height hook as their only mark, 360 mm in the vertical and on the
    // axis.
    for (int id : {122, 124, 126, 128, 130, 132}) {
        const G2Antenna a = *list.FindAntenna(id);
        ASSERT_EQ(a.GetOffsetCount(), 1) << id;
        EXPECT_EQ(*a.GetOffset(0), (G2AntennaOffset{"Height hook", 360.0, 0.0})) << id;
    }
}

// Column layout of a calibration summary line.
TEST(AntennaCatalogue, CodesFollowTheSummaryLayout)
{
    // The parts add up to 80 columns: 16 for the name, 4 for the radome, a blank, 41 of free text,
    // 3 for the source, a blank, 5 for the bracketed number, a blank and 8 for the date. The
    // number is right-aligned to three places, so "(  4)" passes and "(4)" does not.
    const QRegularExpression layout(QStringLiteral(R"(^[!-~][ -~]{15}[ -~]{4} [ -~]{41}(NGS|IGS) \(( {2}\d| \d{2}|\d{3})\) \d\d/\d\d/\d\d$)"));
    CGPSConfig config;
    for (const G2Antenna& a : allRows(config.GetAntennaList())) {
        // Row 100 holds a padded placeholder and blank codes hold nothing, so neither follows the
        // layout.
        if (a.Id == 100 || a.Code == QString(80, ' '))
            continue;
        EXPECT_TRUE(layout.match(a.Code).hasMatch()) << a.Id << " " << a.Code.toStdString();
    }
}

// The NGS summary shipped with Debian's rtklib is an independent copy of the
// calibration headers: each of our codes whose antenna-and-radome name it
// holds must equal its line.
TEST(AntennaCatalogue, CodesMatchTheNgsSummary)
{
    // The file belongs to a system package, so a machine without it skips the test and does not
    // fail it.
    QFile file(QStringLiteral("/usr/share/rtklib/ngs_abs.pcv"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "/usr/share/rtklib/ngs_abs.pcv not installed (package rtklib)";
    // Picks the header lines out of the file by their fixed columns; other lines are passed over.
    const QRegularExpression header(QStringLiteral(R"(^.{62}[A-Z]{3} \( *\d+\) \d\d/\d\d/\d\d$)"));
    QHash<QString, QString> lines;
    while (!file.atEnd()) {
        // Latin-1 turns each byte into one character, which keeps the columns in place. The line
        // end has to go because the whole line is compared with the code later.
        const QString line = QString::fromLatin1(file.readLine()).remove('\n').remove('\r');
        // The first 20 columns, name and radome, are the key. If a key comes up again the first
        // line stays, since insert alone would replace it.
        if (header.match(line).hasMatch() && !lines.contains(line.left(20)))
            lines.insert(line.left(20), line);
    }
    // If the file's format changed and few headers matched, the loop below would have almost
    // nothing to compare. This stops the test before that.
    ASSERT_GT(lines.size(), 100);
    CGPSConfig config;
    int compared = 0;
    std::set<QString> seen;
    for (const G2Antenna& a : allRows(config.GetAntennaList())) {
        // NgsId has to give the same 20-column key, blanks included, or the row is taken as not
        // held by the summary and is skipped.
        const auto it = lines.constFind(a.NgsId());
        if (it == lines.constEnd())
            continue;
        EXPECT_EQ(a.Code, *it) << a.Id;
        ++compared;
        seen.insert(a.NgsId().trimmed());
    }
    // Names the codes of rows 138, 140, 173 and 172 that must have been compared, so the test
    // cannot pass by skipping them.
    for (const char* name : {"NOV503+CR", "NOV600", "TRM33429.00-GP", "TRM41249.00"})
        EXPECT_TRUE(seen.count(name)) << name;
    EXPECT_GE(compared, 4);
}

} // namespace
