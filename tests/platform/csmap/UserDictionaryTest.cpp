// User dictionaries: updates persist, failures leave files and memory as
// they were, and foreign or damaged files cannot change distribution systems.

#include "CsTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Value-initialised, so fields not set here stay zero, the flattening among them. The strcpy calls
// do not check lengths: keys passed in must fit key_nm with their terminating zero.
CsEldef ellipsoid(const char *key, double a, double b)
{
    CsEldef e{};
    std::strcpy(e.key_nm, key);
    e.e_rad = a;
    e.p_rad = b;
    std::strcpy(e.name, "Test ellipsoid");
    return e;
}

// The datum refers to its ellipsoid by key only, so that ellipsoid has to be defined before
// CS_dtupd is called on the result.
CsDtdef datum(const char *key, const char *ell, short technique)
{
    CsDtdef d{};
    std::strcpy(d.key_nm, key);
    std::strcpy(d.ell_knm, ell);
    d.to84_via = technique;
    d.delta_X = 10.0;
    std::strcpy(d.name, "Test datum");
    return d;
}

// A transverse Mercator grid with central meridian 9 and false origin (1000, 2000).
// DefinitionsPersistAndConvert relies on these numbers when it converts a point.
CsCsdef tmSystem(const char *key, const char *dat)
{
    CsCsdef s{};
    std::strcpy(s.key_nm, key);
    std::strcpy(s.dat_knm, dat);
    std::strcpy(s.elp_knm, "GRS1980");
    std::strcpy(s.prj_knm, "TM");
    std::strcpy(s.group, "UDS");
    std::strcpy(s.unit, "METER");
    std::strcpy(s.desc_nm, "Site grid");
    s.prj_prm1 = 9.0;
    s.scl_red = 0.9999;
    s.x_off = 1000.0;
    s.y_off = 2000.0;
    s.quad = 1;
    return s;
}

// Each test gets its own fixture object and so its own temporary folder; user files written by one
// test are not there for the next.
class UserDictionary : public ::testing::Test {
protected:
    void SetUp() override { cstest::useFolders(m_user); }
    // The same call as SetUp on the same folder: the files stay, so lookups afterwards show what
    // was really written to them.
    void reload() { cstest::useFolders(m_user); }
    QByteArray userFile(const char *name) const { return m_user.read(name); }
    qvtest::TempFolder m_user;
};

} // namespace

TEST_F(UserDictionary, DefinitionsPersistAndConvert)
{
    CsEldef e = ellipsoid("SITE:", 6378137.0, 6356752.314140356);
    CsDtdef d = datum("SITE:", "SITE:", 11);
    CsCsdef s = tmSystem("SITE:", "SITE:");
    // The order matters: the datum names the ellipsoid and the system names the datum, so each
    // must be stored before the next. ASSERT stops the test at the first failure, as the later
    // steps would fail for that reason alone.
    ASSERT_EQ(CS_elupd(&e, 0), 0) << cstest::lastMessage();
    ASSERT_EQ(CS_dtupd(&d, 0), 0) << cstest::lastMessage();
    ASSERT_EQ(CS_csupd(&s, 0), 0) << cstest::lastMessage();

    reload();   // a fresh read of the user files
    CsCsprm *prm = CS_csloc("SITE:");
    ASSERT_NE(prm, nullptr) << cstest::lastMessage();
    EXPECT_EQ(prm->prj_code, cs_PRJCOD_TRMER);
    EXPECT_DOUBLE_EQ(prm->datum.delta_X, 10.0);
    // ellipsoid() leaves the flattening at zero. From the axes, a / (a - b) = 6378137 /
    // 21384.68586 = 298.257222101.
    EXPECT_NEAR(1.0 / prm->datum.flat, 298.257222101, 1e-6);   // filled in from the axes
    double xy[3];
    const double ll[3] = {9.0, 0.0, 0.0};
    // The point lies on the central meridian at the equator, so its distance from the origin is
    // zero, the scale 0.9999 has no effect, and the result is the false origin itself.
    ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0);
    EXPECT_NEAR(xy[0], 1000.0, 1e-6);
    EXPECT_NEAR(xy[1], 2000.0, 1e-6);
    CS_free(prm);

    CsCsgrplst entry;
    // Returns 1 while the index has an entry and 0 just past the last one, so this pair of calls
    // shows that the group holds this one system.
    ASSERT_EQ(CS_csEnumByGroup(0, "UDS", &entry), 1);
    EXPECT_STREQ(entry.key_nm, "SITE:");
    EXPECT_EQ(CS_csEnumByGroup(1, "UDS", &entry), 0);

    // Deleting in use order is refused; the right order succeeds.
    EXPECT_EQ(CS_dtdel(&d), -1);
    // The reverse of the order of creation: each definition goes only once nothing names it any
    // more.
    EXPECT_EQ(CS_csdel(&s), 0);
    EXPECT_EQ(CS_dtdel(&d), 0);
    EXPECT_EQ(CS_eldel(&e), 0);
    reload();
    EXPECT_EQ(CS_csIsValid("SITE:"), 0);
}

TEST_F(UserDictionary, DistributionDefinitionsAreProtected)
{
    CsCsdef *def = CS_csdef("UTM83-11");
    ASSERT_NE(def, nullptr);
    def->prj_prm1 = 12.0;
    EXPECT_EQ(CS_csupd(def, 0), -1);
    EXPECT_NE(cstest::lastMessage().find("cannot be changed"), std::string::npos);
    EXPECT_EQ(CS_csdel(def), -1);
    CS_free(def);
    // Looked up again rather than read from def, whose zone was set to 12 above: the dictionary
    // must still give 11.
    CsCsprm *prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr);
    EXPECT_EQ(prm->csdef.prj_prm1, 11.0);
    CS_free(prm);
    // A refused update or deletion must not even create the user file.
    EXPECT_FALSE(QFile::exists(m_user.file("Map3_Systems")));
}

TEST_F(UserDictionary, FailedUpdatesLeaveNothingBehind)
{
    CsEldef e = ellipsoid("SITE:", 6378137.0, 6356752.3);
    ASSERT_EQ(CS_elupd(&e, 0), 0);
    // Taken after one good update, so the file exists and each refused update can be compared with
    // it byte for byte.
    const QByteArray before = userFile("Map3_Ellipsoids");

    struct Bad {
        const char *why;
        CsEldef def;
    } bad[] = {
        {"key with a blank", ellipsoid("BAD KEY", 6378137.0, 6356752.3)},
        {"polar axis longer", ellipsoid("LONG:", 6356752.3, 6378137.0)},
        {"no axis", ellipsoid("NONE:", 0.0, 0.0)},
    };
    for (Bad &b : bad) {
        EXPECT_EQ(CS_elupd(&b.def, 0), -1) << b.why;
        EXPECT_FALSE(cstest::lastMessage().empty()) << b.why;
        EXPECT_EQ(userFile("Map3_Ellipsoids"), before) << b.why;
        // The file alone is not enough: a refused definition must not be found in memory either.
        EXPECT_EQ(CS_eldef(b.def.key_nm), nullptr) << b.why;
    }
    // A system whose datum is not in the dictionaries is refused.
    CsCsdef s = tmSystem("ORPHAN:", "NODATUM:");
    EXPECT_EQ(CS_csupd(&s, 0), -1);
    EXPECT_EQ(CS_csdef("ORPHAN:"), nullptr);

    // A folder that cannot take the file: the update fails and is not kept.
    m_user.write("notafolder", "x");
    // "notafolder" is an ordinary file, so no dictionary file can be created beneath it.
    CS_altdr((m_user.path() + "/notafolder/").toUtf8().constData());
    CsEldef f = ellipsoid("LOST:", 6378137.0, 6356752.3);
    EXPECT_EQ(CS_elupd(&f, 0), -1);
    EXPECT_EQ(CS_eldef("LOST:"), nullptr);
}

TEST_F(UserDictionary, ForeignFileIsNeitherReadNorOverwritten)
{
    // The length is given because the data holds zero bytes: without it the array would end after
    // the first byte. 5 bytes and 23 characters make 28.
    const QByteArray foreign("\x01\x00\x00\x00\xffSOMETHING ELSE ENTIRELY", 28);
    m_user.write("Map3_Systems", foreign);
    reload();
    CsEldef e = ellipsoid("SITE:", 6378137.0, 6356752.3);
    CsDtdef d = datum("SITE:", "SITE:", 0);
    CsCsdef s = tmSystem("SITE:", "SITE:");
    // Ellipsoids and datums have files of their own, so these updates succeed and the refusal
    // below can only come from the systems file.
    ASSERT_EQ(CS_elupd(&e, 0), 0);
    ASSERT_EQ(CS_dtupd(&d, 0), 0);
    EXPECT_EQ(CS_csupd(&s, 0), -1);
    EXPECT_NE(cstest::lastMessage().find("left unchanged"), std::string::npos);
    EXPECT_EQ(userFile("Map3_Systems"), foreign);
}

TEST_F(UserDictionary, DamagedEntriesCannotReplaceDistributionSystems)
{
    const std::string longText(500, 'x');
    // A header line, then blocks of key=value lines. LONG: follows an entry that must be ignored,
    // so the reader has to carry on past it.
    const QByteArray file = QByteArray("QVCSMAP 1 SYSTEMS\n") +
                            // Would move UTM83-11 to another zone.
                            "[SYSTEM]\nkey_nm=UTM83-11\ndat_knm=NAD83\nprj_knm=UTM\nprj_prm1=12\nprj_prm2=1\n"
                            "unit=METER\ngroup=UDS\n\n"
                            // Over-long texts are cut to their fields.
                            "[SYSTEM]\nkey_nm=LONG:\ndat_knm=NAD83\nprj_knm=UTM\nprj_prm1=12\nprj_prm2=1\n"
                            "unit=METER\ngroup=UDS\ndesc_nm=" + QByteArray::fromStdString(longText) + "\n"
                            "source=" + QByteArray::fromStdString(longText) + "\n\n"
                            // A number that is not one.
                            "[SYSTEM]\nkey_nm=BROKEN:\ndat_knm=NAD83\nprj_knm=UTM\nprj_prm1=twelve\nunit=METER\n\n"
                            // A key that is too long.
                            "[SYSTEM]\nkey_nm=ABCDEFGHIJKLMNOPQRSTUVWXYZ\ndat_knm=NAD83\nprj_knm=UTM\nprj_prm1=1\n"
                            "prj_prm2=1\nunit=METER\n\n";
    m_user.write("Map3_Systems", file);
    reload();

    CsCsprm *prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr);
    EXPECT_EQ(prm->csdef.prj_prm1, 11.0);
    // The entry in the user file says UDS; the old group shows that none of it was taken over, not
    // just that the zone was kept.
    EXPECT_STREQ(prm->csdef.group, "UTM83");
    CS_free(prm);

    CsCsdef *longDef = CS_csdef("LONG:");
    ASSERT_NE(longDef, nullptr);
    // 500 characters fill the field up to its last byte, which is kept for the terminating zero.
    EXPECT_EQ(std::strlen(longDef->desc_nm), sizeof(longDef->desc_nm) - 1);
    EXPECT_EQ(std::strlen(longDef->source), sizeof(longDef->source) - 1);
    CS_free(longDef);

    EXPECT_EQ(CS_csIsValid("BROKEN:"), 0);
    // The entry's other values are ordinary, so its 26-character key is what rules it out.
    EXPECT_EQ(CS_csIsValid("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 0);
}

TEST_F(UserDictionary, FreshFolderIsMadeOnFirstDefinition)
{
    // Distribution files found beside a dictionary folder that does not exist yet.
    qvtest::TempFolder program;
    // Only csmap is made here. Mapping, named below, must not exist before the first update
    // creates it.
    QDir(program.path()).mkpath("csmap");
    for (const char *f : {"Systems.csd", "Datums.csd", "Ellipsoids.csd", "Groups.csd"})
        QFile::copy(cstest::mainDictionary() + "/" + f, program.path() + "/csmap/" + f);
    CS_setMainDictionary("");
    CS_altdr((program.path() + "/Mapping/").toUtf8().constData());
    EXPECT_EQ(CS_csIsValid("UTM83-11"), 1);
    CsEldef e = ellipsoid("FRESH:", 6378137.0, 6356752.3);
    EXPECT_EQ(CS_elupd(&e, 0), 0) << cstest::lastMessage();
    EXPECT_TRUE(QFile::exists(program.path() + "/Mapping/Map3_Ellipsoids"));
}

TEST_F(UserDictionary, GroupsEnumerateInOrder)
{
    char name[48], descr[64];
    ASSERT_EQ(CS_csGrpEnum(0, name, sizeof name, descr, sizeof descr), 1);
    EXPECT_STREQ(name, "LL");
    std::vector<std::string> names;
    // Ends at the first index without a group, so names.size() is also the first index past the
    // end, which is used again below.
    for (int i = 0; CS_csGrpEnum(i, name, sizeof name, descr, sizeof descr) == 1; ++i)
        names.push_back(name);
    for (const char *g : {"UTM84", "UTM83", "UTM27", "UTMETRS89", "UTMNAD83_GNSS", "UTMHARN_GNSS", "NAD83_GNSS",
                          "HARN_GNSS", "CANADA_GNSS", "UDS"})
        EXPECT_NE(std::find(names.begin(), names.end(), g), names.end()) << g;
    EXPECT_EQ(CS_csGrpEnum(static_cast<int>(names.size()), name, sizeof name, descr, sizeof descr), 0);

    // Every zone on the four datums, both hemispheres.
    for (const char *key : {"UTM84-1N", "UTM84-60S", "UTM83-1", "UTM83-60S", "UTM27-30", "UTM27-1S",
                            "UTMETRS89-32N", "UTMETRS89-60S", "LL84", "LLCSRS", "UTM84-32N"})
        EXPECT_EQ(CS_csIsValid(key), 1) << key;
    // count doubles as the index of the next entry. 60 zones in two hemispheres give 120.
    CsCsgrplst entry;
    int count = 0;
    while (CS_csEnumByGroup(count, "UTM84", &entry) == 1)
        ++count;
    EXPECT_EQ(count, 120);
    CsCsdef *ll = CS_csdef("LLCSRS");
    ASSERT_NE(ll, nullptr);
    EXPECT_STREQ(ll->unit, "DEGREE");
    CS_free(ll);
    CsCsdef *csrs = CS_csdef("UTMCSRS-11");
    ASSERT_NE(csrs, nullptr);
    EXPECT_STREQ(csrs->group, "CANADA_GNSS");
    CS_free(csrs);
}

TEST_F(UserDictionary, CacheServesAndFlushes)
{
    // Unlike the results of CS_csloc, this pointer belongs to the cache: a second lookup returns
    // the same one, and the test does not free it.
    CsCsprm *a = CSbcclu("UTM84-32N");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CSbcclu("UTM84-32N"), a);
    EXPECT_EQ(csCscachP->cs_ptr, a);
    // Releases the cached systems, so a must not be used after this.
    CS_recvr();
    EXPECT_EQ(csCscachP, nullptr);
    EXPECT_EQ(CSbcclu("NOSUCH"), nullptr);
}
