// The coordinate-system collection and the user systems file: list rules,
// export and import in both layouts, the replace question, and files that
// come damaged from another controller.
#include "CoordSysTestSupport.h"
#include "coordsys/GeocsCollection.h"
#include "platform/csmap/ProjPeer.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

#include <QAbstractButton>
#include <QFile>
#include <QRandomGenerator>


namespace {

const double kWgsA = 6378137.0;
const double kWgsB = 6356752.314245179;
const double kWgsF = 1.0 / 298.257223563;

// A user system described twice, once by our parameter ids and once as a PROJ string, so that the
// two programs can be compared. Entries of ids and values belong together by position, and any
// change to them must be repeated in proj: for LCCB the ids 23 and 24 match lat_1 and lat_2.
struct UserSystem
{
    const char *name;  // as typed; the key gets its colon
    int projection;
    QList<int> ids;
    QList<double> values;
    double a, b, f;
    const char *proj;  // the same system for PROJ
    double lon, lat;   // where its test points lie
};

const UserSystem kSystems[] = {
    {"TMA", 3, {20, 21, 22, 29, 30}, {9.0, 0.0, 0.9996, 500000.0, 0.0}, kWgsA, kWgsB, kWgsF,
     "+proj=tmerc +lon_0=9 +lat_0=0 +k=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84", 9.4, 47.2},
    {"LCCB", 37, {23, 24, 20, 21, 29, 30}, {45.0, 47.0, 3.0, 46.0, 700000.0, 6600000.0}, kWgsA, kWgsB, kWgsF,
     "+proj=lcc +lat_1=45 +lat_2=47 +lon_0=3 +lat_0=46 +x_0=700000 +y_0=6600000 +ellps=WGS84", 2.6, 45.8},
    {"SITE", 44, {39, 54}, {32.0, 1.0}, kWgsA, kWgsB, kWgsF, "+proj=utm +zone=32 +south +ellps=WGS84", 9.3, -20.0},
};

// Defines and stores one of the systems above. A negative falseEasting keeps the value from the
// table. Any other replaces the value of id 29, so it may only be given for a system that lists
// this id, which SITE does not.
void define(const UserSystem &u, double falseEasting = -1.0)
{
    CGeoCoordSys cs;
    ASSERT_EQ(cs.InitUserDefinition(u.name, QString("User %1").arg(u.name)), 1);
    QList<double> values = u.values;
    if (falseEasting >= 0.0)
        values[u.ids.indexOf(29)] = falseEasting;
    ASSERT_EQ(cs.SetProjectionParameters(u.projection, u.ids, values), 1);
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    ASSERT_EQ(cs.SetEllipsoidParameters({204, 205, 206}, {u.a, u.b, u.f}), 1);
    QList<int> ids;
    QStringList messages;
    ASSERT_EQ(cs.Check(ids, messages), 1) << messages.join("; ").toStdString();
    ASSERT_EQ(cs.Update(), 1);
}

QString key(const UserSystem &u)
{
    return QString(u.name) + ':';
}

// Reads the dictionary through the library and not through a collection, so it shows what was
// really stored. A missing system gives -1.0, which none of the expected values can be mistaken
// for. The returned definition belongs to the caller and has to be freed.
double storedFalseEasting(const QString &keyName)
{
    CsCsdef *def = CS_csdef(keyName.toLatin1().constData());
    if (!def)
        return -1.0;
    const double v = def->x_off;
    CS_free(def);
    return v;
}

// Adds export and import helpers to the common fixture. m_files holds the exchanged files, apart
// from the program folder, so they survive a change of dictionaries.
class GeocsCollectionTest : public CoordSysTest
{
protected:
    // Answers that a failed test did not use up would otherwise be given to the questions of the
    // next one.
    void TearDown() override { ModalScript::Clear(); }

    // Exports the given user systems and returns the file's bytes.
    QByteArray exportSystems(std::initializer_list<int> which)
    {
        for (int i : which)
            define(kSystems[i]);
        CGeocsCollection list;
        QStringList names;
        EXPECT_EQ(list.GetUserSystemNames(names), 1);
        EXPECT_EQ(list.AddSystems(names), 1);
        const QString path = m_files.file("export.csmap");
        EXPECT_EQ(list.ExportFile(path), static_cast<int>(which.size()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Points the library at an empty user dictionary of a new program folder.
    void freshDictionaries()
    {
        // The folder is kept in the fixture because the environment variable and the library go on
        // using its path after this function returns.
        m_fresh.push_back(std::make_unique<qvtest::TempFolder>());
        QDir(m_fresh.back()->path()).mkpath("Mapping");
        qputenv("QV_PROGRAM_FOLDER", m_fresh.back()->path().toUtf8());
        // The order matters here. The variable must already name the new folder when
        // SetDictionaryFolder looks up its default, and without the flush, systems found in the
        // earlier folder could still be reported as existing.
        CGeoCoordSys::FlushSystemCache();
        CGeoCoordSys probe;
        probe.SetDictionaryFolder(QString());
    }

    // Writes the bytes to a file and imports it. Without a collection the systems go into a
    // temporary one, but what the import stores in the dictionary remains after it is gone.
    int import(const QByteArray &bytes, int replace, CGeocsCollection *into = nullptr)
    {
        const QString path = m_files.file("import.csmap");
        m_files.write("import.csmap", bytes);
        CGeocsCollection own;
        return (into ? *into : own).ImportFile(path, replace);
    }

    qvtest::TempFolder m_files;
    std::vector<std::unique_ptr<qvtest::TempFolder>> m_fresh;
};

} // namespace

TEST_F(GeocsCollectionTest, ExportWithoutUserSystemsWritesOnlyTheHeader)
{
    CGeocsCollection list;
    ASSERT_EQ(list.AddByName("UTM83-11"), 1);
    const QString path = m_files.file("none.csmap");
    EXPECT_EQ(list.ExportFile(path), 0);
    // The header alone, four bytes of version and the byte 0xff. An export with nothing to write
    // still succeeds with 0 and leaves a readable file, whereas a failure gives -1.
    EXPECT_EQ(m_files.read("none.csmap"), QByteArray("\x01\x00\x00\x00\xff", 5));

    QStringList names{"stale"};
    EXPECT_EQ(list.GetUserSystemNames(names), 0);
    // The old entry is gone although the call returned 0, so the list is emptied first and not
    // merely added to.
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(GeocsCollectionTest, ExportedSystemsImportElsewhereAndConvertAsProjDoes)
{
    const QByteArray file = exportSystems({0, 1, 2});
    ASSERT_EQ(file.size(), 5 + 3 * CGeocsCollection::kBlockSize);
    EXPECT_EQ(file.left(5), QByteArray("\x01\x00\x00\x00\xff", 5));

    // The systems were defined in the first folder in order to export them. Without a new one, the
    // checks that they exist would pass even if the import stored nothing.
    freshDictionaries();
    for (const UserSystem &u : kSystems)
        ASSERT_EQ(CGeoCoordSys::Exists(key(u)), 0);

    CGeocsCollection imported;
    EXPECT_EQ(import(file, 1, &imported), 3);
    EXPECT_EQ(imported.GetCount(), 3);

    // Placed after the checks of the import itself, so those still run on a machine without the
    // tool and only the comparison is skipped.
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    for (const UserSystem &u : kSystems) {
        ASSERT_EQ(CGeoCoordSys::Exists(key(u)), 1) << u.name;
        EXPECT_GE(imported.Find(key(u).toLower()), 0);
        std::vector<std::vector<double>> geo;
        for (double dlat : {-0.2, 0.0, 0.3})
            for (double dlon : {-0.3, 0.1, 0.25})
                geo.push_back({u.lon + dlon, u.lat + dlat, 0.0});
        // Both sides use the WGS84 ellipsoid without a datum shift, so only the projection is
        // compared. Six decimals keep the rounding of the tool's output far below the tolerance of
        // 0.0005.
        QStringList args{"-d", "6", "+proj=longlat", "+ellps=WGS84", "+to"};
        args << QString(u.proj).split(' ');
        const auto peer = cstest::runTool("cs2cs", args, geo);
        ASSERT_EQ(peer.size(), geo.size()) << u.name;
        const QByteArray k = key(u).toLatin1();
        for (std::size_t i = 0; i < geo.size(); ++i) {
            double xy[3] = {geo[i][0], geo[i][1], 0.0};
            ASSERT_EQ(CS_cnvrt("LL84", k.constData(), xy), 0) << u.name;
            EXPECT_NEAR(xy[0], peer[i][0], 0.0005) << u.name << " point " << i;
            EXPECT_NEAR(xy[1], peer[i][1], 0.0005) << u.name << " point " << i;
        }
    }
}

TEST_F(GeocsCollectionTest, OlderLayoutSkipsTheTwelveBytesAfterTheTechnique)
{
    const QByteArray current = exportSystems({0});
    const QByteArray block = current.mid(5);
    // If these twelve bytes were read as the three further datum values, the
    // ellipsoid record would start twelve bytes late and lose its key and axes.
    const QByteArray pattern("\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4a\x4b\x4c", 12);
    QByteArray old("\x07\x00\x00\x00", 4); // any version is read
    // Keeps the system and the first 388 bytes of the datum, puts 12 bytes where the three doubles
    // were and adds the ellipsoid. The header has no 0xff after its four bytes, and that is what
    // tells the import to use the older layout.
    old += block.left(824 + 388) + pattern + block.mid(824 + 412);
    ASSERT_EQ(old.size(), 4 + CGeocsCollection::kOldBlockSize);

    freshDictionaries();
    EXPECT_EQ(import(old, 1), 1);
    CsEldef *el = CS_eldef("TMA:");
    ASSERT_NE(el, nullptr);
    // Exact equality, because the bytes were only moved. A start that was off by even one byte
    // would give a quite different number.
    EXPECT_EQ(el->e_rad, kWgsA);
    EXPECT_EQ(el->p_rad, kWgsB);
    CS_free(el);
    CsDtdef *dt = CS_dtdef("TMA:");
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->xtra[0], 0.0);
    CS_free(dt);
}

TEST_F(GeocsCollectionTest, TheReplaceQuestion)
{
    const QByteArray file = exportSystems({0, 1}); // false easting 500000 and 700000

    struct Case
    {
        const char *what;
        // One entry for each question the import should ask. A ticked box makes its answer hold
        // for the remaining systems, which is why those cases need one entry for two systems.
        std::vector<std::pair<int, bool>> answers; // result (1 yes, 2 no), tick the box
        int defined;
        double tma, lccb;
    };
    const Case cases[] = {
        {"No with the box ticked asks once", {{2, true}}, 0, 1.0, 2.0},
        {"Yes, then No", {{1, false}, {2, false}}, 1, 500000.0, 2.0},
        {"Yes with the box ticked replaces all", {{1, true}}, 2, 500000.0, 700000.0},
    };
    for (const Case &c : cases) {
        // Edited at home, so a replacement shows.
        define(kSystems[0], 1.0);
        define(kSystems[1], 2.0);
        QStringList asked;
        for (auto [result, tick] : c.answers)
            ModalScript::QueueAnswer([&asked, result, tick](CDialog *d, const QString &text) {
                auto *p = static_cast<CPrompt *>(d);
                asked << text;
                EXPECT_EQ(p->CheckBox().GetWindowText(), CGeoCoordSys::Text(15455));
                if (tick)
                    qobject_cast<QAbstractButton *>(p->CheckBox().GetWidget())->click();
                return result;
            });
        EXPECT_EQ(import(file, 0), c.defined) << c.what;
        // No answer may be left over. Otherwise the import asked fewer questions than expected and
        // the case would have passed for the wrong reason.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << c.what;
        EXPECT_EQ(asked.size(), static_cast<qsizetype>(c.answers.size())) << c.what;
        if (!asked.isEmpty())
            EXPECT_EQ(asked[0], "TMA:" + CGeoCoordSys::Text(15454)) << c.what;
        EXPECT_EQ(storedFalseEasting("TMA:"), c.tma) << c.what;
        EXPECT_EQ(storedFalseEasting("LCCB:"), c.lccb) << c.what;
    }
}

TEST_F(GeocsCollectionTest, ALibrarySystemInAFileIsNeitherReplacedNorAskedAbout)
{
    const QByteArray file = exportSystems({0});
    QByteArray block = file.mid(5);
    // Rename the block to a system of the distribution.
    QByteArray name("UTM83-11");
    // The name is padded with zeros to the full field. This overwrites all of the old key and
    // keeps the block length, so the records behind it do not move.
    name.resize(48, '\0');
    block.replace(0, 48, name);
    const double before = storedFalseEasting("UTM83-11");
    // No answer is queued: a question fails the test.
    EXPECT_EQ(import(file.left(5) + block, 0), 0);
    // Even with replacing switched on, a system of the distribution is left alone, and the block
    // is not counted as defined.
    EXPECT_EQ(import(file.left(5) + block, 1), 0);
    EXPECT_EQ(storedFalseEasting("UTM83-11"), before);
    CGeoCoordSys utm;
    utm.SetKeyName("UTM83-11");
    EXPECT_EQ(utm.IsUserDefined(), 0);
}

TEST_F(GeocsCollectionTest, ImportedBlocksAreMadeUserDefinitionsOrSkipped)
{
    const QByteArray file = exportSystems({0, 1});
    const QByteArray header = file.left(5);
    const QByteArray tma = file.mid(5, CGeocsCollection::kBlockSize);
    const QByteArray lccb = file.mid(5 + CGeocsCollection::kBlockSize);
    // Both helpers overwrite bytes in place and never change the length of a block. The good block
    // that follows thus starts where the import expects it, and only the changed field can cause a
    // difference.
    auto withName = [](QByteArray block, const QByteArray &name) {
        QByteArray field = name;
        field.resize(48, '\0');
        return block.replace(0, 48, field);
    };
    auto patched = [](QByteArray block, int offset, const QByteArray &bytes) {
        return block.replace(offset, bytes.size(), bytes);
    };

    struct Case
    {
        const char *what;
        QByteArray first;
        int defined;
    };
    QByteArray zeroAxis(8, '\0');
    const Case cases[] = {
        {"empty key", withName(tma, ""), 1},
        {"key of 24 characters", withName(tma, "ABCDEFGHIJKLMNOPQRSTUVW:"), 1},
        {"control character in the key", withName(tma, "TM\x01X:"), 1},
        {"zero semi-major axis fails the definition check", patched(tma, 824 + 412 + 56, zeroAxis), 1},
        {"a good block", tma, 2},
    };
    // The damaged block comes first and LCCB second. LCCB must be stored each time, which shows
    // that a rejected block is skipped whole and does not end the import. The key of 24 characters
    // is one over the limit that InitUserDefinition also keeps.
    for (const Case &c : cases) {
        freshDictionaries();
        EXPECT_EQ(import(header + c.first + lccb, 1), c.defined) << c.what;
        EXPECT_EQ(CGeoCoordSys::Exists("LCCB:"), 1) << c.what;
    }

    // Foreign group, protection and datum key are made those of a user system.
    freshDictionaries();
    QByteArray foreign = tma;
    // The group field follows four text fields of 48 bytes, so it starts at 192. Left as EPSG it
    // could stop the system from counting as a user definition, which is checked after the import.
    foreign.replace(4 * 48, 24, QByteArray("EPSG").leftJustified(24, '\0'));
    foreign.replace(824, 48, QByteArray("WGS84").leftJustified(48, '\0'));
    ASSERT_EQ(import(header + foreign, 1), 1);
    CGeoCoordSys stored;
    stored.SetKeyName("TMA:");
    EXPECT_EQ(stored.IsUserDefined(), 1);
    // The datum went in under the system's own key, not the name the file gave.
    CsDtdef *dt = CS_dtdef("TMA:");
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->protect, 0);
    CS_free(dt);
}

TEST_F(GeocsCollectionTest, AFileCutAtAnyByteGivesItsWholeBlocks)
{
    const QByteArray file = exportSystems({0, 1});
    ASSERT_EQ(file.size(), 5 + 2 * CGeocsCollection::kBlockSize);
    // Every byte of the header and of the first block, where a cut defines
    // nothing; past it each cut stores a system, which costs a dictionary
    // write, so the second block is cut at a stride (its fields are read by
    // the same code as the first block's).
    const int firstEnd = 5 + CGeocsCollection::kBlockSize;
    for (int n = 0; n <= file.size(); n += n < firstEnd || n > file.size() - 3 ? 1 : 13) {
        // Fewer than four bytes are no header and give -1. From four bytes on the file is
        // accepted, even without the 0xff, but gives 0 until the first block is complete. After
        // that a partial second block is ignored and does not undo the first.
        const int expected = n < 4 ? -1 : n < firstEnd ? 0 : n < file.size() ? 1 : 2;
        ASSERT_EQ(import(file.left(n), 1), expected) << "cut at " << n;
    }
}

TEST_F(GeocsCollectionTest, RandomAndRepeatedBytesDefineNothingUsable)
{
    QByteArray noise(40000, '\0');
    QRandomGenerator gen(1234);
    for (char &c : noise)
        c = static_cast<char>(gen.bounded(256));
    // Makes the noise pass as the current layout, so the import goes on to read blocks of the full
    // size. The fixed seed gives the same bytes in every run.
    noise[4] = '\xff';
    EXPECT_EQ(import(noise, 1), 0);

    // A thousand blocks whose key cannot be a user system's.
    QByteArray junk = QByteArray("\x01\x00\x00\x00\xff", 5) + QByteArray(1000 * CGeocsCollection::kBlockSize, 'Z');
    // Each key is a field full of Z. Cut to 47 characters by the reader, it is still far longer
    // than the 23 a user key may have.
    EXPECT_EQ(import(junk, 1), 0);

    EXPECT_EQ(import(QByteArray(), 1), -1);
    EXPECT_EQ(import(QByteArray("\x01\x00\x00\x00\xff", 5), 0), 0);
    CGeocsCollection list;
    EXPECT_EQ(list.ImportFile(m_files.file("missing.csmap"), 1), -1);
}

TEST_F(GeocsCollectionTest, AFailedExportLeavesThePreviousFile)
{
    const QByteArray previous = exportSystems({0, 1, 2});
    const QString path = m_files.file("export.csmap");
    CGeocsCollection list;
    // One system and not three, so a file that was replaced after all would differ from the
    // previous one.
    ASSERT_EQ(list.AddByName("TMA:"), 1);

    int result = 0;
    {
        // The limit is smaller than a single block, so the export fails while writing and not
        // while opening the file. It is lifted at the end of the scope, before the result is
        // examined.
        qvtest::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        result = list.ExportFile(path);
    }

    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_files.read("export.csmap"), previous);
    EXPECT_EQ(list.ExportFile(m_files.file("no/such/folder/x.csmap")), -1);
}

TEST_F(GeocsCollectionTest, AddingFindsEachSystemOnceAndListsFailures)
{
    CGeocsCollection list;
    QStringList names{"UTM83-11", "utm83-11", "UTM84-32N", "NOSUCH-1", "Utm84-32n"};
    QStringList failed;
    // The names are reduced in place to one spelling each, ignoring case and keeping the first.
    // Names that were not found stay in that list and are also put into failed. One failure makes
    // the result 0, although the two good systems have been added.
    EXPECT_EQ(list.AddSystems(names, &failed), 0);
    EXPECT_EQ(names, (QStringList{"UTM83-11", "UTM84-32N", "NOSUCH-1"}));
    EXPECT_EQ(failed, QStringList{"NOSUCH-1"});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find("utm84-32N"), 1);
    EXPECT_EQ(list.Find("NOSUCH-1"), -1);
    // Adding a system that is already there counts as success and leaves the list as it was.
    EXPECT_EQ(list.AddByName("UTM83-11"), 1);
    EXPECT_EQ(list.GetCount(), 2);

    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(2), nullptr);
    auto *replacement = new CGeoCoordSys;
    replacement->SetKeyName("LL84");
    // A refused SetAt leaves the object with the caller, which is why it can be used again on the
    // next line. An accepted one hands it to the collection, and the test must not delete it.
    EXPECT_EQ(list.SetAt(2, replacement), 0);
    EXPECT_EQ(list.SetAt(0, replacement), 1);
    EXPECT_EQ(list.GetAt(0)->GetKeyName(), "LL84");
    EXPECT_EQ(list.RemoveAt(-1, 1), 0);
    EXPECT_EQ(list.RemoveAt(2, 1), 0);
    EXPECT_TRUE(list.GetRemovedNames().isEmpty());
}

TEST_F(GeocsCollectionTest, RemovedNamesFollowRemovalsAndAdditions)
{
    struct Step
    {
        enum { Add, Remove, RemoveForgetting } op;
        const char *name;
        // The names expected after this step, not only those it adds. All steps work on one
        // collection, so their order cannot be changed freely.
        QStringList removed;
    };
    const Step steps[] = {
        {Step::Add, "UTM83-11", {}},
        {Step::Add, "UTM84-32N", {}},
        {Step::Add, "LL84", {}},
        {Step::Remove, "UTM83-11", {"UTM83-11"}},
        {Step::RemoveForgetting, "LL84", {"UTM83-11"}},
        {Step::Remove, "UTM84-32N", {"UTM83-11", "UTM84-32N"}},
        {Step::Add, "utm83-11", {"UTM84-32N"}},
        {Step::Remove, "utm83-11", {"UTM84-32N", "utm83-11"}},
        {Step::Add, "UTM83-11", {"UTM84-32N"}},
        {Step::Remove, "UTM83-11", {"UTM84-32N", "UTM83-11"}},
    };
    CGeocsCollection list;
    for (const Step &s : steps) {
        if (s.op == Step::Add) {
            EXPECT_EQ(list.AddByName(s.name), 1) << s.name;
        } else {
            const int at = list.Find(s.name);
            ASSERT_GE(at, 0) << s.name;
            // With 1 the name is remembered as removed, with 0 it is forgotten, as for LL84. The
            // spelling recorded is the one the system was added with, and adding it again in any
            // case takes the name off the list.
            EXPECT_EQ(list.RemoveAt(at, s.op == Step::Remove ? 1 : 0), 1);
            EXPECT_EQ(list.Find(s.name), -1);
        }
        EXPECT_EQ(list.GetRemovedNames(), s.removed) << "after " << s.name;
    }

    QStringList owner{"utm84-32n", "LL27"};
    // UTM84-32N is already in the owner's list in lower case, so only UTM83-11 is appended.
    // Existing entries keep their place and spelling.
    list.AppendRemovedNames(owner);
    EXPECT_EQ(owner, (QStringList{"utm84-32n", "LL27", "UTM83-11"}));
}
