/*
 * Exercises one coordinate system object through its whole life: finding a key in the
 * dictionaries, defining a user system, storing it, reading it back and deleting it. A definition
 * is three records, system, datum and ellipsoid, which share one key; InitUserDefinition creates
 * them, the setters fill them and Update writes them to the user dictionaries in the Mapping
 * folder. Most tests then look at the result through a second object or through the library's own
 * functions, so that they see what was stored and not what the first object still holds. The same
 * three records are also written to and read from a stream as fixed-size blocks.
 */
#include "CoordSysTestSupport.h"

TEST_F(CoordSysTest, KnownAndUnknownKeys)
{
    CGeoCoordSys cs;
    cs.SetKeyName("UTM83-11");
    EXPECT_EQ(cs.Exists(), 1);
    EXPECT_EQ(cs.GetProjectionCode(), 44);
    EXPECT_EQ(cs.IsUserDefined(), 0);
    // Three lines joined by carriage return and line feed, for the system, its datum and its
    // ellipsoid in that order.
    EXPECT_EQ(cs.GetDescriptionText(), "NAD83 / UTM zone 11N\r\nNorth American Datum of 1983\r\nGeodetic Reference System of 1980");
    EXPECT_EQ(CGeoCoordSys::Exists("UTM84-32N"), 1);

    CGeoCoordSys unknown;
    unknown.SetKeyName("NOSUCH-1");
    EXPECT_EQ(unknown.Exists(), 0);
    EXPECT_EQ(unknown.GetProjectionCode(), -1);
    EXPECT_EQ(unknown.GetDatumTechnique(), -1);
    EXPECT_TRUE(unknown.GetDescriptionText().isEmpty());
    // A key found nowhere counts as user-defined, so IsUserDefined says nothing about whether a
    // system exists. Ask Exists as well.
    EXPECT_EQ(unknown.IsUserDefined(), 1);
}

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

const double kWgsA = 6378137.0;
const double kWgsB = 6356752.314245179;
const double kWgsF = 1.0 / 298.257223563;

// A user system "SITE:" on UTM zone 32 south, ellipsoid alone.
void defineSite(CGeoCoordSys &cs)
{
    ASSERT_EQ(cs.InitUserDefinition("SITE", "Site grid"), 1);
    ASSERT_EQ(cs.SetProjectionParameters(44, {39, 54}, {32.0, 1.0}), 1);
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    ASSERT_EQ(cs.SetEllipsoidParameters({204, 205, 206}, {kWgsA, kWgsB, kWgsF}), 1);
}

} // namespace

TEST_F(CoordSysTest, NameChecksOfNewDefinitions)
{
    // A name without a colon gets one at the end, and the key may then have at most 23 characters.
    // So 22 letters pass as 23 with the colon, while 23 letters fail because they would make 24. A
    // name that has a colon anywhere, such as HAS:COLON, is kept as it is. Descriptions pass with
    // 63 characters and fail with 64, under code 13.
    struct Case {
        QString name;
        QString description;
        int result;
        int code;
        QString key;
    } cases[] = {
        {QString(24, 'A'), "d", 0, 11, {}},
        {"", "d", 0, 11, {}},
        {"NAME", QString(64, 'x'), 0, 13, {}},
        {QString(23, 'B'), "d", 0, 11, {}},
        {QString(22, 'C'), "d", 1, 0, QString(22, 'C') + ":"},
        {"HAS:COLON", QString(63, 'y'), 1, 0, "HAS:COLON"},
    };
    for (const Case &c : cases) {
        CGeoCoordSys cs;
        QString text;
        int code = 0;
        EXPECT_EQ(cs.InitUserDefinition(c.name, c.description, &text, &code), c.result) << c.name.toStdString();
        EXPECT_EQ(code, c.code) << c.name.toStdString();
        EXPECT_EQ(text.isEmpty(), c.result == 1);
        ASSERT_NE(cs.GetSystemDefinition(), nullptr);   // records stay held either way
        if (c.result == 1) {
            EXPECT_EQ(cs.GetKeyName(), c.key);
            EXPECT_STREQ(cs.GetDatumDefinition()->key_nm, cs.GetSystemDefinition()->key_nm);
            EXPECT_STREQ(cs.GetEllipsoidDefinition()->key_nm, cs.GetSystemDefinition()->key_nm);
            EXPECT_STREQ(cs.GetSystemDefinition()->group, "UDS");
            EXPECT_STREQ(cs.GetSystemDefinition()->unit, "METER");
        }
    }
}

TEST_F(CoordSysTest, UserSystemLifecycle)
{
    {
        CGeoCoordSys cs;
        defineSite(cs);
        QList<int> ids;
        QStringList messages;
        EXPECT_EQ(cs.Check(ids, messages), 1) << messages.join("; ").toStdString();
        EXPECT_EQ(cs.GetSystemDefinition()->prj_prm1, 32.0);
        // The 1.0 given for id 54 means south and is held as -1.0. The parameter list read further
        // down turns it back into 1.0.
        EXPECT_EQ(cs.GetSystemDefinition()->prj_prm2, -1.0);
        EXPECT_STREQ(cs.GetSystemDefinition()->prj_knm, "UTM");
        QString error;
        ASSERT_EQ(cs.Update(&error), 1) << error.toStdString();
    }
    EXPECT_TRUE(QFile::exists(mapping() + "Map3_Systems"));

    CGeoCoordSys stored;
    stored.SetKeyName("SITE:");
    EXPECT_EQ(stored.Exists(), 1);
    EXPECT_EQ(stored.IsUserDefined(), 1);
    EXPECT_EQ(stored.GetProjectionCode(), 44);
    EXPECT_EQ(stored.GetDatumTechnique(), 0);

    CGeoCoordSys lister;
    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    ASSERT_EQ(lister.GetProjectionParameters(&stored, 44, ids, labels, values, kinds), 1);
    EXPECT_EQ(ids, (QList<int>{39, 54}));
    EXPECT_EQ(values, (QList<double>{32.0, 1.0}));
    EXPECT_EQ(kinds, (QList<int>{5, 5}));

    // It converts as the distribution's zone 32 south on WGS 84.
    double a[3] = {9.3, -20.0, 0.0}, b[3] = {9.3, -20.0, 0.0};
    ASSERT_EQ(CS_cnvrt("LL84", "SITE:", a), 0);
    ASSERT_EQ(CS_cnvrt("LL84", "UTM84-32S", b), 0);
    EXPECT_NEAR(a[0], b[0], 1e-6);
    EXPECT_NEAR(a[1], b[1], 1e-6);

    QString error;
    EXPECT_EQ(stored.Delete(&error), 1) << error.toStdString();
    EXPECT_EQ(stored.Exists(), 0);
    EXPECT_EQ(CGeoCoordSys::Exists("SITE:"), 0);
}

TEST_F(CoordSysTest, FailedDatumStillStoresTheRest)
{
    CGeoCoordSys cs;
    defineSite(cs);
    // This first store puts a datum with technique 0 into the dictionary. The last check needs it
    // to tell a datum that was left alone from one that was overwritten.
    ASSERT_EQ(cs.Update(), 1);
    ASSERT_EQ(cs.SetDatumParameters(77, {}, {}), 1);   // a technique the library does not know
    cs.GetSystemDefinition()->x_off = 123.0;
    ASSERT_NE(cs.LocateParameters("UTM84-32N"), nullptr);
    QString error;
    // A result of 0 does not mean that nothing was written: the new x_off is in the dictionary
    // although the datum was refused. A caller that gets 0 must not assume the old definition is
    // still in place.
    EXPECT_EQ(cs.Update(&error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains("\r\n"));   // one message
    // Looked-up parameters follow the stored change at once.
    const CsCsprm *prm = cs.LocateParameters("SITE:");
    ASSERT_NE(prm, nullptr);
    EXPECT_EQ(prm->csdef.x_off, 123.0);
    CsCsdef *def = CS_csdef("SITE:");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->x_off, 123.0);
    CS_free(def);
    CsDtdef *dt = CS_dtdef("SITE:");
    ASSERT_NE(dt, nullptr);
    // Still the technique of the first store, so the failed datum did not damage the one kept
    // before.
    EXPECT_EQ(dt->to84_via, 0);
    CS_free(dt);
}

TEST_F(CoordSysTest, DistributionSystemsAreNotDeleted)
{
    CGeoCoordSys cs;
    cs.SetKeyName("UTM83-11");
    QString error;
    EXPECT_EQ(cs.Delete(&error), 0);
    EXPECT_EQ(cs.Exists(), 1);
}

TEST_F(CoordSysTest, DefinitionBlocksRoundTrip)
{
    {
        CGeoCoordSys cs;
        defineSite(cs);
        cs.GetDatumDefinition()->xtra[1] = 77.0;
        ASSERT_EQ(cs.Update(), 1);
    }
    CGeoCoordSys writer;
    writer.SetKeyName("SITE:");
    QBuffer full;
    full.open(QIODevice::ReadWrite);
    ASSERT_EQ(writer.WriteDefinitions(&full), 1);
    const QByteArray bytes = full.data();
    // System, datum and ellipsoid records follow each other without a header or gaps, 1468 bytes
    // in all. Each begins with its key, hence the key checks at 0, 824 and 1236.
    ASSERT_EQ(bytes.size(), 824 + 412 + 232);
    EXPECT_EQ(bytes.left(6), QByteArray("SITE:\0", 6));
    EXPECT_EQ(bytes.mid(824, 5), QByteArray("SITE:"));
    EXPECT_EQ(bytes.mid(824 + 412, 5), QByteArray("SITE:"));

    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        CGeoCoordSys reader;
        ASSERT_EQ(reader.ReadDefinitions(&in, 0), 1);
        EXPECT_EQ(reader.GetKeyName(), "SITE:");
        EXPECT_EQ(reader.GetSystemDefinition()->prj_prm1, 32.0);
        EXPECT_EQ(reader.GetDatumDefinition()->xtra[1], 77.0);
        EXPECT_EQ(reader.GetEllipsoidDefinition()->e_rad, kWgsA);
    }
    {
        // The short layout has six 16-bit values in place of the three doubles.
        QByteArray shortBlock = bytes.left(824 + 388) + QByteArray(12, '\x05') + bytes.mid(824 + 412);
        QBuffer in;
        in.setData(shortBlock);
        in.open(QIODevice::ReadOnly);
        CGeoCoordSys reader;
        // The first 388 bytes of the datum record are the same in both layouts. Then come 12 bytes
        // here in place of 24, so this block has 1456 bytes. The reader must skip exactly those 12
        // to find the ellipsoid, and reports the three doubles as zero.
        ASSERT_EQ(reader.ReadDefinitions(&in, 1), 1);
        EXPECT_EQ(reader.GetDatumDefinition()->xtra[1], 0.0);
        EXPECT_EQ(reader.GetEllipsoidDefinition()->e_rad, kWgsA);
        EXPECT_TRUE(in.atEnd());
    }
    {
        QBuffer in;
        // The cut leaves the whole system record of 824 bytes and 176 bytes of the datum. The read
        // fails, but the system part already read stays held, so a key name alone does not prove a
        // complete read.
        in.setData(bytes.left(1000));
        in.open(QIODevice::ReadOnly);
        CGeoCoordSys reader;
        EXPECT_EQ(reader.ReadDefinitions(&in, 0), 0);
        ASSERT_NE(reader.GetSystemDefinition(), nullptr);
        EXPECT_EQ(reader.GetKeyName(), "SITE:");
    }
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        CGeoCoordSys reader;
        EXPECT_EQ(reader.ReadDefinitions(&in, 2), 0);
    }
    {
        // Text fields are terminated whatever the file holds.
        QByteArray damaged = bytes;
        // Fills the whole 48-byte key field and leaves no terminator. The reader gives up the last
        // byte for one, which makes the name 47 characters long.
        damaged.replace(0, 48, QByteArray(48, 'K'));
        QBuffer in;
        in.setData(damaged);
        in.open(QIODevice::ReadOnly);
        CGeoCoordSys reader;
        ASSERT_EQ(reader.ReadDefinitions(&in, 0), 1);
        EXPECT_EQ(reader.GetKeyName(), QString(47, 'K'));
    }
    // A system whose datum is not kept under its own name writes nothing.
    CGeoCoordSys distribution;
    distribution.SetKeyName("UTM83-11");
    QBuffer none;
    none.open(QIODevice::ReadWrite);
    EXPECT_EQ(distribution.WriteDefinitions(&none), 0);
    EXPECT_TRUE(none.data().isEmpty());
}

TEST_F(CoordSysTest, DictionaryFolderDefaultsAndClearsReadOnly)
{
    QFile file(mapping() + "Map3_Datums");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QVCSMAP 1 DATUMS\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    CGeoCoordSys cs;
    // An empty argument selects the Mapping folder under the program folder. The result is the
    // folder used before the call: nothing the first time, and the default folder when the next
    // call replaces it.
    EXPECT_TRUE(cs.SetDictionaryFolder(QString()).isEmpty());
    EXPECT_TRUE(file.permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(cs.SetDictionaryFolder("/elsewhere/"), mapping());
}

TEST_F(CoordSysTest, WideCharactersCannotShortenAKeyName)
{
    CGeoCoordSys first;
    defineSite(first);
    ASSERT_EQ(first.Update(), 1);

    // U+0100 has a zero low byte: taken as it stands it would cut the name
    // to "SITE" and replace the system above.
    CGeoCoordSys other;
    ASSERT_EQ(other.InitUserDefinition(QString("SITE") + QChar(0x100) + "X", "other"), 1);
    // The wide character becomes a question mark, so the key keeps its full length and differs
    // from SITE:. Update then refuses the name, and zone 32 of the first system must still be
    // there rather than the 10 given here.
    EXPECT_EQ(other.GetKeyName(), "SITE?X:");
    other.SetProjectionParameters(44, {39, 54}, {10.0, 0.0});
    other.SetDatumParameters(0, {}, {});
    other.SetEllipsoidParameters({204, 205}, {kWgsA, kWgsB});
    QString error;
    EXPECT_EQ(other.Update(&error), 0);
    EXPECT_FALSE(error.isEmpty());
    CsCsdef *site = CS_csdef("SITE:");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->prj_prm1, 32.0);
    CS_free(site);
}
