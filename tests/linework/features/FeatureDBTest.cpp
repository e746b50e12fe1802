// The feature list and its attribute tables: the parser on the list's own
// examples, and the tables after each commit as GDAL, shapelib's dbfdump and
// Python's dbfread read them.
#include "linework/features/FeatureDB.h"
#include "job/RawTestSupport.h"
#include "platform/codebase/DbfTable.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/WinTypes.h"
#include "tools/base/QVBaseApp.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs an outside reader and returns what it wrote to standard output. It waits at most 30
// seconds, and a tool that is not found or cannot start gives an empty string.
QString RunTool(const QString& tool, const QStringList& args)
{
    // The system's Python holds the Debian modules.
    const QString exe = tool == QLatin1String("python3") && QFile::exists("/usr/bin/python3")
                            ? QStringLiteral("/usr/bin/python3")
                            : QStandardPaths::findExecutable(tool);
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The table as python3-dbfread reads it: its fields and its live records.
QJsonObject Dbfread(const QString& path)
{
    // Each value goes through str(), so the tests compare text: a number arrives as "5.0" and a
    // logical as "True" or "False". Fields arrive as name, type, length and decimal count.
    const QString script = QStringLiteral(
        "import json,sys\n"
        "from dbfread import DBF\n"
        "t=DBF(sys.argv[1],encoding='utf-8')\n"
        "print(json.dumps({'fields':[[f.name,f.type,f.length,f.decimal_count] for f in t.fields],"
        "'records':[[str(v) for v in r.values()] for r in t]}))\n");
    return QJsonDocument::fromJson(RunTool("python3", {"-c", script, path}).toUtf8()).object();
}

// Each $F line opens a feature, whose next line holds the name, the geometry in the third field
// and an optional table name in the seventh. In the attribute lines a leading 1 is text, 2 a
// number, 3 a choice list and 500 a logical, while 100 modifies the text attribute before it. The
// first $F3 comes where $F2 is due and is skipped with its attributes; the later one is in turn
// and counts.
const QByteArray kList =
    "$F1,\n"
    "TREE,,1,,,,,\n"
    "1,Species Type,20,\n"
    "3,Condition,2,1,Good,0,,Poor,0,,\n"
    "2,Height,2,100,0,5,\n"
    "500,Dead,DEAD,0,TRUE,\n"
    "$F3,\n"
    "SKIPPED,,1,,,,,\n"
    "1,Never,10,\n"
    "$F2,\n"
    "PIPE,,2,,,,PIPES,\n"
    "3,Material,2,0,Pipe,2,,Box,0,,PVC,Steel,\n"
    "1,1st Floor #,8,\n"
    "100,FLOOR,2,Ground,\n"
    "500,Live,LIVE,1,true,\n"
    "$F3,\n"
    "LOT,,3,\n"
    "200,NOATTR,1,\n"
    "2,Area,0,1000,0,0,\n"
    "100,IGNORED,1,x,\n";

class Features : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.write("features.txt", kList);
        // What a prompt said, without the run's "dialog <template>" prefix.
        ModalScript::SetStrict([this](const QString& what) {
            told << QString(what).remove(QRegularExpression("^dialog \\d+ "));
            return IDOK;
        });
    }
    void TearDown() override { ModalScript::SetStrict(nullptr); }
    // A feature list loaded both ways, as the project opens it.
    std::unique_ptr<CFeatureDB> Load(const QByteArray& list = QByteArray())
    {
        if (!list.isEmpty())
            project.write("features.txt", list);
        auto db = std::make_unique<CFeatureDB>(project.path());
        // The second argument matches the isPoint of the other calls: 1 fills the point features,
        // 0 the figure features. Each has definitions of its own, made from the same list.
        EXPECT_TRUE(db->LoadFeatureList(project.file("features.txt"), 1));
        EXPECT_TRUE(db->LoadFeatureList(project.file("features.txt"), 0));
        // Without this mark CommitRecord writes nothing and still returns 1, so a test that forgot
        // it would see no table at all.
        db->SetLoaded(true);
        return db;
    }
    // Chooses the feature for the key, with the values set by fill, and
    // commits as the dialog's OK would.
    int Commit(CFeatureDB& db, const QString& key, int feature, int isPoint = 1,
               const std::function<void(FeatureDef&)>& fill = nullptr)
    {
        // The search comes first because it sets foundFeature and, when the record exists, reads
        // its values into the definition.
        db.FindRecord(key, isPoint, nullptr);
        if (FeatureDef* f = db.GetFeature(feature, isPoint)) {
            // Definitions keep the values of the last record handled. A feature the key did not
            // have yet is therefore reset to its defaults, while a found one keeps what was just
            // read, so fill need set only what changes.
            if (db.foundFeature != feature)
                CFeatureDB::ResetToDefaults(f);
            if (fill)
                fill(*f);
        }
        // An index from 0 up stores the record under that feature, -1 removes it and -2 stands for
        // Cancel. The result is 1 on success, also when there was nothing to do, and 0 when the
        // table could not be written.
        db.chosenFeature = feature;
        return db.CommitRecord(key, isPoint);
    }
    RawTestApp app;
    qvtest::TempFolder project;
    QStringList told;
};

TEST_F(Features, TheListsExamplesParse)
{
    auto db = Load();
    ASSERT_EQ(db->FeatureCount(1), 3) << "the feature numbered 3 out of turn is skipped";
    const FeatureDef* tree = db->GetFeature(0, 1);
    EXPECT_EQ(tree->name, "TREE");
    EXPECT_EQ(tree->tableName, "TREE");
    // Geometry 1, 2 and 3 in the list become shape types 11, 13 and 15.
    EXPECT_EQ(tree->shapeType, 11);
    ASSERT_EQ(tree->attributes.size(), 4u);
    const FeatureAttributeDef& species = tree->attributes[0];
    EXPECT_EQ(species.kind, AttrText);
    // Upper case with the space as an underscore gives SPECIES_TYPE, which is cut to the ten bytes
    // a dBASE column name may have.
    EXPECT_EQ(species.fieldName, "SPECIES_TY");
    EXPECT_EQ(species.ColumnWidth(), 20);
    const FeatureAttributeDef& condition = tree->attributes[1];
    ASSERT_EQ(condition.items.size(), 2u);
    EXPECT_EQ(condition.items[0].text, "Good");
    // The 1 after the item count in the list line counts from one, so it makes Good the default,
    // and a default item starts out selected.
    EXPECT_EQ(condition.items[0].isDefault, 1);
    EXPECT_EQ(condition.items[0].isSelected, 1);
    EXPECT_EQ(condition.items[1].text, "Poor");
    EXPECT_EQ(condition.items[1].isDefault, 0);
    const FeatureAttributeDef& height = tree->attributes[2];
    EXPECT_EQ(height.kind, AttrNumber);
    EXPECT_EQ(height.number.value, 5.0);
    // The limit of 100 with two decimals reads 100.00, six characters, and the column is one
    // wider.
    EXPECT_EQ(height.ColumnWidth(), 7);
    EXPECT_EQ(height.number.decimals, 2);
    const FeatureAttributeDef& dead = tree->attributes[3];
    EXPECT_EQ(dead.kind, AttrLogical);
    EXPECT_EQ(dead.fieldName, "DEAD");
    EXPECT_EQ(dead.logical.defaultValue, 1) << "exactly TRUE";

    const FeatureDef* pipe = db->GetFeature(1, 1);
    EXPECT_EQ(pipe->name, "PIPE");
    EXPECT_EQ(pipe->tableName, "PIPES");
    EXPECT_EQ(pipe->shapeType, 13);
    ASSERT_EQ(pipe->attributes.size(), 3u);
    QStringList items;
    for (const FeatureListItem& i : pipe->attributes[0].items)
        items << i.text;
    // The 2 after Pipe announces two sub-items, whose names follow after the last main item. Each
    // becomes an entry of its own in place of plain Pipe; Box has none and stays as it is.
    EXPECT_EQ(items, QStringList({"Pipe - PVC", "Pipe - Steel", "Box"}));
    EXPECT_EQ(pipe->attributes[1].fieldName, "FLOOR") << "the 100 line renames it";
    EXPECT_EQ(pipe->attributes[1].mode, 2);
    EXPECT_EQ(pipe->attributes[1].text.value, "Ground");
    EXPECT_EQ(pipe->attributes[2].logical.defaultValue, 0) << "true is not TRUE";

    const FeatureDef* lot = db->GetFeature(2, 1);
    EXPECT_EQ(lot->shapeType, 15);
    ASSERT_EQ(lot->attributes.size(), 1u) << "a modifier without an attribute, or on a number, is ignored";
    EXPECT_EQ(lot->attributes[0].fieldName, "AREA");

    // Figure features: "_figures" tables, point geometry as a line.
    EXPECT_EQ(db->GetFeature(0, 0)->tableName, "TREE_figures");
    EXPECT_EQ(db->GetFeature(0, 0)->shapeType, 13);
    EXPECT_EQ(db->GetFeature(2, 0)->shapeType, 15);
}

TEST(FeatureFields, CsvFieldsAndFieldNames)
{
    struct Case
    {
        const char* line;
        int n;
        // A field counts only when a comma closes it, so the third field of "a,b,c" is empty while
        // that of "a,b,c," is c. Spaces are kept.
        const char* field;
    } fields[] = {{"a,b,c,", 0, "a"}, {"a,b,c,", 2, "c"}, {"a,b,c", 2, ""},   {"X,", 0, "X"},
                  {"", 0, ""},        {",,x,", 1, ""},    {"a, b ,", 1, " b "}};
    for (const Case& c : fields)
        EXPECT_EQ(CFeatureDB::GetCsvField(c.line, c.n), c.field) << c.line << " " << c.n;
    // Reading stops at the first character that is not part of the number, so 12x gives 12.
    EXPECT_EQ(CFeatureDB::GetCsvInt("3,12x,", 1), 12);
    EXPECT_EQ(CFeatureDB::GetCsvDouble("3,7.25,", 1), 7.25);
    struct Name
    {
        const char* name;
        // A leading digit is dropped, but only one, so 12 becomes 2. A space turns into an
        // underscore and other punctuation disappears. An empty name stays empty here; a
        // replacement is found only when the list is loaded.
        const char* field;
    } names[] = {{"1st Floor #", "ST_FLOOR_"}, {"Species Type", "SPECIES_TY"}, {"a.b-c(d)", "ABCD"}, {"", ""},
                 {"12", "2"}};
    for (const Name& n : names)
        EXPECT_EQ(CFeatureDB::MakeFieldName(QString::fromUtf8(n.name)), n.field) << n.name;
}

TEST_F(Features, ALongLineIsReadWhole)
{
    // Builds a single list line of 724 bytes: 14 for the start, ten items of 17 and thirty of 18.
    const QByteArray items = QByteArray("3,Choice,40,1,") + [] {
        QByteArray b;
        for (int i = 0; i < 40; ++i)
            b += "Item number " + QByteArray::number(i) + ",0,,";
        return b;
    }();
    ASSERT_GT(items.size(), 519);
    auto db = Load("$F1,\nPOLE,,1,,,,,\n" + items + "\n1,After,5,\n");
    ASSERT_EQ(db->FeatureCount(1), 1);
    const FeatureDef* pole = db->GetFeature(0, 1);
    ASSERT_EQ(pole->attributes.size(), 2u);
    EXPECT_EQ(pole->attributes[0].items.size(), 40u);
    // The attribute after the long line shows that reading went on at the next real line and not
    // somewhere inside the long one.
    EXPECT_EQ(pole->attributes[1].name, "After");
}

TEST_F(Features, TableNamesThatLeaveTheProjectAreRefused)
{
    const QString outside = QDir(project.path()).filePath("../escaped");
    // The link lies inside the project folder but leads out of it, so link/out would leave the
    // project without any "..".
    QFile::link(QDir::tempPath(), project.file("link"));
    auto db = Load("$F1,\nA,,1,,,,../x,\n$F2,\nB,,1,,,,/tmp/x,\n$F3,\nC,,1,,,,a/b,\n$F4,\nD,,1,,,,link/out,\n"
                   "$F5,\nE,,1,,,,ok,\n1,Note,5,\n");
    // A refused feature still uses up its number: E carries $F5 and is accepted as in turn, yet it
    // gets index 0 because the refused ones are not stored.
    ASSERT_EQ(db->FeatureCount(1), 1);
    EXPECT_EQ(db->GetFeature(0, 1)->tableName, "ok");
    EXPECT_EQ(db->RejectedTables(), QStringList({"A", "B", "C", "D"}));
    for (const QString& name : QStringList({"../x", "/tmp/x", "a/b", "link/out", "x..y", QString(65, 'n')}))
        EXPECT_FALSE(CFeatureDB::IsPlainTableName(name) && !name.contains('/')) << name.toStdString();
    EXPECT_TRUE(Commit(*db, "P1", 0));
    EXPECT_TRUE(QFile::exists(project.file("ok.dbf")));
    EXPECT_FALSE(QFile::exists(outside + ".dbf"));
}

TEST_F(Features, EveryCommitPathAsOutsideReadersSeeIt)
{
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty() || QStandardPaths::findExecutable("dbfdump").isEmpty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) or dbfdump (shapelib) is not installed";
    auto db = Load();
    // Append to TREE with values of its own.
    ASSERT_EQ(Commit(*db, "P1", 0, 1,
                     [](FeatureDef& f) {
                         f.attributes[0].text.value = QString::fromUtf8("Eiche große");
                         // The selection is one flag per item, so choosing Poor also means
                         // clearing Good.
                         f.attributes[1].items[0].isSelected = 0;
                         f.attributes[1].items[1].isSelected = 1;
                         f.attributes[2].number.value = 12.345;
                         f.attributes[3].logical.value = 0;
                     }),
              1);
    // P2 is new and no values are set, so its record shows the defaults: empty text, Good, 5 and
    // True.
    ASSERT_EQ(Commit(*db, "P2", 0), 1);
    const QJsonObject tree = Dbfread(project.file("TREE.dbf"));
    // The key column comes first. CONDITION is four wide, the length of its longest item.
    EXPECT_EQ(tree["fields"].toArray(),
              QJsonArray({QJsonArray({"NAME", "C", 32, 0}), QJsonArray({"SPECIES_TY", "C", 20, 0}),
                          QJsonArray({"CONDITION", "C", 4, 0}), QJsonArray({"HEIGHT", "N", 7, 2}),
                          QJsonArray({"DEAD", "L", 1, 0})}));
    // 12.345 is rounded to the two decimals of its column when it is stored.
    EXPECT_EQ(tree["records"].toArray(),
              QJsonArray({QJsonArray({"P1", QString::fromUtf8("Eiche große"), "Poor", "12.35", "False"}),
                          QJsonArray({"P2", "", "Good", "5.0", "True"})}));
    const QString dump = RunTool("dbfdump", {project.file("TREE.dbf")});
    EXPECT_TRUE(dump.contains(QString::fromUtf8("Eiche große"))) << dump.toStdString();
    EXPECT_TRUE(RunTool("ogrinfo", {"-ro", "-al", "-q", project.file("TREE.dbf")}).contains("HEIGHT (Real) = 12.35"));

    // Update in place: still one record for P1.
    ASSERT_EQ(Commit(*db, "P1", 0, 1, [](FeatureDef& f) { f.attributes[2].number.value = 20; }), 1);
    QJsonArray records = Dbfread(project.file("TREE.dbf"))["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toArray()[0].toString(), "P1");
    EXPECT_EQ(records[0].toArray()[3].toString(), "20.0");

    // Moved to PIPE: appended there, gone from TREE, which is packed.
    ASSERT_EQ(Commit(*db, "P1", 1), 1);
    records = Dbfread(project.file("TREE.dbf"))["records"].toArray();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toArray()[0].toString(), "P2");
    {
        // dbfread passes over records marked as deleted, so only the table's own count can show
        // that the old record was really removed from the file.
        CDbfTable t;
        ASSERT_TRUE(t.Open(project.file("TREE.dbf"), true));
        EXPECT_EQ(t.RecordCount(), 1) << "no deleted record stays";
    }
    const QJsonArray pipes = Dbfread(project.file("PIPES.dbf"))["records"].toArray();
    ASSERT_EQ(pipes.size(), 1);
    EXPECT_EQ(pipes[0].toArray()[0].toString(), "P1");
    // Column 2 is FLOOR, after NAME and MATERIAL. PIPE was not the feature found for P1, so its
    // attributes were reset and the default Ground was stored.
    EXPECT_EQ(pipes[0].toArray()[2].toString(), "Ground") << "the fixed default";

    // No feature: the record goes.
    ASSERT_EQ(Commit(*db, "P1", -1), 1);
    EXPECT_TRUE(Dbfread(project.file("PIPES.dbf"))["records"].toArray().isEmpty());

    // Cancel: nothing changes.
    db->FindRecord("P2", 1, nullptr);
    // Cancel reports success as well, so the reader below has to confirm that the record of P2 is
    // still there.
    db->chosenFeature = -2;
    EXPECT_EQ(db->CommitRecord("P2", 1), 1);
    EXPECT_EQ(Dbfread(project.file("TREE.dbf"))["records"].toArray().size(), 1);

    // A figure's record is keyed by its number in FIG_NUM.
    ASSERT_EQ(Commit(*db, "12", 0, 0), 1);
    const QJsonObject figures = Dbfread(project.file("TREE_figures.dbf"));
    EXPECT_EQ(figures["fields"].toArray()[0].toArray()[0].toString(), "FIG_NUM");
    EXPECT_EQ(figures["records"].toArray()[0].toArray()[0].toString(), "12");
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

TEST_F(Features, FindingReadsTheRecordAndDeletingByKeyRemovesIt)
{
    auto db = Load();
    ASSERT_EQ(Commit(*db, "P9", 0, 1, [](FeatureDef& f) { f.attributes[0].text.value = "Oak"; }), 1);
    FeatureDef* found = nullptr;
    // Wipes the value left in memory by the commit, so that Oak can only come from the table.
    CFeatureDB::ResetToDefaults(db->GetFeature(0, 1));
    ASSERT_TRUE(db->FindRecord("P9", 1, &found));
    // FindRecord hands out the definition held by the database, not a copy; its attributes now
    // carry the values of the record.
    EXPECT_EQ(found, db->GetFeature(0, 1));
    EXPECT_EQ(found->attributes[0].text.value, "Oak");
    EXPECT_FALSE(db->FindRecord("p9", 1, nullptr)) << "letter case counts";
    db->DeleteRecordByKey("P9");
    EXPECT_FALSE(db->FindRecord("P9", 1, nullptr));
}

// Every operation opens its table; one without deleted records is read as
// it is and never rewritten.
TEST_F(Features, OpeningATableWithoutDeletedRecordsLeavesItAsItIs)
{
    auto db = Load();
    ASSERT_EQ(Commit(*db, "P1", 0), 1);
    ASSERT_EQ(Commit(*db, "P2", 0), 1);
    const QString path = project.file("TREE.dbf");
    const QByteArray before = project.read("TREE.dbf");
    const QDateTime stamp = QFileInfo(path).lastModified();
    // A key that does not exist makes the search go through the whole table, with no match to end
    // it early.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(db->FindRecord("absent", 1, nullptr));
    EXPECT_TRUE(db->FindRecord("P2", 1, nullptr));
    EXPECT_EQ(project.read("TREE.dbf"), before);
    // The time stamp is compared too because a rewrite with equal content would leave the bytes
    // the same.
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST_F(Features, AFailedAppendLeavesNoHalfRecordAndIsTold)
{
    auto db = Load();
    ASSERT_EQ(Commit(*db, "P1", 0), 1);
    const QByteArray before = project.read("TREE.dbf");
    {
        // A TREE record takes 65 bytes: the deletion mark and columns of 32, 20, 4, 7 and 1. Ten
        // bytes of room let the write begin but not finish. The limit ends with the block, before
        // the table is read again.
        qvtest::FileSizeLimit limit(before.size() + 10);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(Commit(*db, "P2", 0), 0);
    }
    ASSERT_EQ(told.size(), 1);
    // The message names both the key and the table, so the user knows which record was lost.
    EXPECT_EQ(told[0], CLoadStr(CFeatureDB::TextNotStored).arg("P2", "TREE")) << told[0].toStdString();
    const QJsonArray records = Dbfread(project.file("TREE.dbf"))["records"].toArray();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toArray()[0].toString(), "P1");
}

TEST_F(Features, DamagedTablesAreRefusedNotOverwritten)
{
    auto db = Load();
    struct Case
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"not a table", "hello"}, {"cut short", QByteArray(40, '\x03')}};
    for (const Case& c : cases) {
        project.write("TREE.dbf", c.bytes);
        // Both the search and the commit may raise a message, so the list is emptied before each
        // to tell them apart.
        told.clear();
        EXPECT_FALSE(db->FindRecord("P1", 1, nullptr)) << c.what;
        EXPECT_EQ(told, QStringList({QString::fromLatin1(CFeatureDB::LockText)})) << c.what;
        told.clear();
        EXPECT_EQ(Commit(*db, "P1", 0), 0) << c.what;
        // The damaged file must survive byte for byte; creating a fresh table in its place would
        // destroy whatever could still be rescued from it.
        EXPECT_EQ(project.read("TREE.dbf"), c.bytes) << c.what;
    }
    // A table without its key column ends the search.
    QFile::remove(project.file("TREE.dbf"));
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(project.file("TREE.dbf"), {{"OTHER", 'C', 10, 0}}));
        // Closed before the search, which opens the file for itself.
        t.Close();
    }
    told.clear();
    // A missing key column counts as "not found": the result is false and, unlike with a damaged
    // file, no message appears.
    EXPECT_FALSE(db->FindRecord("P1", 1, nullptr));
    EXPECT_TRUE(told.isEmpty());
}

// A list of one point feature SIGN with these text attributes (width 8).
QByteArray SignList(const QStringList& names)
{
    QByteArray list = "$F1,\nSIGN,,1,,,,,\n";
    for (const QString& n : names)
        list += "1," + n.toUtf8() + ",8,\n";
    return list;
}

TEST_F(Features, AttributesAlikeInTheirFirstTenLettersKeepColumnsOfTheirOwn)
{
    // Names alike in ten letters, empty ones, ones of non-ASCII letters only
    // and 300 long ones: more columns than names made by cutting.
    QStringList names = {"Colour Code A", "Colour Code B", "Colour_Cod", "", "", QString::fromUtf8("ÄÖÜ"),
                         QString::fromUtf8("ÄÖÜÄÖÜ"), QString::fromUtf8("ÄÖÜÄÖÜX")};
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("Measurement %1").arg(i);
    auto db = Load(SignList(names));
    ASSERT_EQ(db->FeatureCount(1), 1);
    const FeatureDef* sign = db->GetFeature(0, 1);
    ASSERT_EQ(sign->attributes.size(), size_t(names.size()));
    QStringList fields;
    for (const FeatureAttributeDef& a : sign->attributes)
        fields << a.fieldName;
    const struct
    {
        int attribute;
        // A name already taken gets _1, _2 and so on, and the stem is shortened to keep the whole
        // within ten bytes. COLOUR_COD is taken, so the second name becomes COLOUR_C_1 and the
        // third COLOUR_C_2. Bytes count, not letters: five umlauts fill the ten, and with a suffix
        // only four remain. A name with nothing usable becomes FIELD.
        const char* field;
    } named[] = {{0, "COLOUR_COD"}, {1, "COLOUR_C_1"}, {2, "COLOUR_C_2"}, {3, "FIELD"},
                 {4, "FIELD_1"},    {5, "ÄÖÜ"},        {6, "ÄÖÜÄÖ"},      {7, "ÄÖÜÄ_1"}};
    for (const auto& n : named)
        EXPECT_EQ(fields[n.attribute], QString::fromUtf8(n.field)) << n.attribute;

    // Each attribute gets a value of its own, so values swapped between two columns would show.
    QStringList values;
    for (int i = 0; i < names.size(); ++i)
        values << QStringLiteral("v%1").arg(i);
    ASSERT_EQ(Commit(*db, "P1", 0, 1,
                     [&](FeatureDef& f) {
                         for (size_t i = 0; i < f.attributes.size(); ++i)
                             f.attributes[i].text.value = values[int(i)];
                     }),
              1);
    // As an outside reader sees the table: one column per attribute, each
    // name once (dBASE names ignore case) and within ten bytes.
    const QJsonObject table = Dbfread(project.file("SIGN.dbf"));
    const QJsonArray columns = table["fields"].toArray();
    // One more than the attributes, for the key column NAME; mid(1) below leaves it out of the
    // comparison.
    ASSERT_EQ(columns.size(), names.size() + 1);
    QStringList seen;
    for (const QJsonValue& c : columns) {
        const QString name = c.toArray()[0].toString();
        EXPECT_LE(name.toUtf8().size(), 10) << name.toStdString();
        EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        seen << name;
    }
    EXPECT_EQ(seen.mid(1), fields);
    QJsonArray record{"P1"};
    for (const QString& v : values)
        record.append(v);
    EXPECT_EQ(table["records"].toArray(), QJsonArray({record}));

    // Opened again the list names the same columns and reads every value back.
    auto again = Load(SignList(names));
    FeatureDef* found = nullptr;
    ASSERT_TRUE(again->FindRecord("P1", 1, &found));
    ASSERT_NE(found, nullptr);
    for (size_t i = 0; i < found->attributes.size(); ++i) {
        EXPECT_EQ(found->attributes[i].fieldName, fields[int(i)]) << i;
        EXPECT_EQ(found->attributes[i].text.value, values[int(i)]) << i;
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

TEST_F(Features, ATableWithOneColumnNameTwiceGivesEachAttributeItsOwn)
{
    // Made before names were unique: both attributes named COLOUR_COD.
    {
        CDbfTable t;
        ASSERT_TRUE(t.Create(project.file("SIGN.dbf"),
                             {{"NAME", 'C', 32, 0}, {"COLOUR_COD", 'C', 8, 0}, {"COLOUR_COD", 'C', 8, 0}}));
        t.Close();
    }
    // From this list the second attribute is named COLOUR_C_1, a column the table does not have.
    // It must still reach the second COLOUR_COD and not share the first one.
    auto db = Load(SignList({"Colour Code A", "Colour Code B"}));
    ASSERT_EQ(Commit(*db, "P1", 0, 1,
                     [](FeatureDef& f) {
                         f.attributes[0].text.value = "red";
                         f.attributes[1].text.value = "blue";
                     }),
              1);
    // Readers that key columns by name see one of the two: read by place.
    {
        CDbfTable t;
        ASSERT_TRUE(t.Open(project.file("SIGN.dbf"), true));
        ASSERT_EQ(t.RecordCount(), 1);
        // Records and columns count from zero and column 0 is the key, so the two attributes are
        // columns 1 and 2.
        EXPECT_EQ(t.ReadString(0, 1), "red");
        EXPECT_EQ(t.ReadString(0, 2), "blue");
    }
    FeatureDef* found = nullptr;
    ASSERT_TRUE(Load(SignList({"Colour Code A", "Colour Code B"}))->FindRecord("P1", 1, &found));
    EXPECT_EQ(found->attributes[0].text.value, "red");
    EXPECT_EQ(found->attributes[1].text.value, "blue");
}

TEST_F(Features, ANameTheShapefileCodePageCannotHoldIsRefusedAndTold)
{
    auto db = Load(SignList({QString::fromUtf8("Höhe"), QString::fromUtf8("Ωμέγα"), QString::fromUtf8("Straße"),
                             QString::fromUtf8("Weg ⟶ Ziel")}));
    const FeatureDef* sign = db->GetFeature(0, 1);
    ASSERT_NE(sign, nullptr);
    QStringList fields;
    for (const FeatureAttributeDef& a : sign->attributes)
        fields << a.fieldName;
    // Only the two attributes that ISO-8859-1 cannot hold are dropped; the others stay in order.
    // Upper case turns ß into SS, which makes the third name plain ASCII.
    EXPECT_EQ(fields, QStringList({QString::fromUtf8("HÖHE"), "STRASSE"}));
    EXPECT_EQ(db->GetFeature(0, 0)->attributes.size(), 2u) << "the figure feature alike";
    // Told once for the two lists, naming each attribute as the list does.
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    // The names appear as written in the list, each after its feature, because a refused attribute
    // has no column name to show.
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("SIGN: Ωμέγα, SIGN: Weg ⟶ Ziel"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("ISO-8859-1")) << told[0].toStdString();
}

TEST_F(Features, NothingIsWrittenWithoutAListOrAKey)
{
    auto db = Load();
    db->chosenFeature = 0;
    // An empty key is no failure: the result is 1, and the check for TREE.dbf below confirms that
    // nothing was written.
    EXPECT_EQ(db->CommitRecord(QString(), 1), 1);
    db->SetLoaded(false);
    db->chosenFeature = 0;
    EXPECT_EQ(db->CommitRecord("P1", 1), 1);
    EXPECT_FALSE(QFile::exists(project.file("TREE.dbf")));
    // A pointer that is not null and is never followed: it shows that EditAttributes itself sets
    // the result to null when no list is loaded.
    FeatureDef* f = reinterpret_cast<FeatureDef*>(1);
    EXPECT_EQ(db->EditAttributes(0, 1, "P1", "TREE", &f), 0);
    EXPECT_EQ(f, nullptr);
    CFeatureDB missing(project.path());
    EXPECT_FALSE(missing.LoadFeatureList(project.file("none.txt"), 1));
}

} // namespace
