// Parameter lists by projection and technique, the fills and the check.

#include "CoordSysTestSupport.h"

#include <cstring>

namespace {

// One row of the list test: a projection code and the parameter ids expected for it. The order of
// the ids counts, since they are compared as lists and labels and kinds are matched to them by
// position.
struct ListCase {
    int code;
    QList<int> ids;
};

class ProjectionLists : public ::testing::TestWithParam<ListCase> {};

} // namespace

// With a null source the call can still name the parameters of a projection but has no numbers to
// give. So ids, labels and kinds come back equally long while values stays empty, and a caller
// must not index values by the position of an id in this case.
TEST_P(ProjectionLists, IdsInListOrderWithoutSource)
{
    const ListCase &c = GetParam();
    CGeoCoordSys cs;
    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    EXPECT_EQ(cs.GetProjectionParameters(nullptr, c.code, ids, labels, values, kinds), 1);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(labels.size(), ids.size());
    EXPECT_EQ(kinds.size(), ids.size());
    EXPECT_TRUE(values.isEmpty());
    for (const QString &l : labels)
        EXPECT_FALSE(l.isEmpty());
}

// Codes 5 and 1285 must give the same list, and code 36 puts 22 after the offsets 29 and 30 where
// code 3 has it before them. Code 999 gives an empty list, yet the call still returns 1, so the
// result alone does not tell a caller that the code is known.
INSTANTIATE_TEST_SUITE_P(Codes, ProjectionLists,
                         ::testing::Values(ListCase{3, {20, 21, 22, 29, 30}}, ListCase{37, {23, 24, 20, 21, 29, 30}},
                                           ListCase{5, {20, 21, 25, 22, 29, 30}},
                                           ListCase{1285, {20, 21, 25, 22, 29, 30}},
                                           ListCase{6, {20, 23, 21, 29, 30}}, ListCase{11, {25, 20, 21, 29, 30}},
                                           ListCase{24, {20, 21, 29, 30}}, ListCase{23, {20, 29, 30}},
                                           ListCase{20, {20, 21, 23}}, ListCase{36, {20, 21, 29, 30, 22}},
                                           ListCase{44, {39, 54}}, ListCase{47, {26, 27, 28, 20, 21, 22, 29, 30}},
                                           ListCase{49, {20, 22, 29, 30}}, ListCase{999, {}}));

TEST_F(CoordSysTest, ProjectionFillsUseTheCodesFields)
{
    CGeoCoordSys cs;
    EXPECT_EQ(cs.SetProjectionParameters(3, {20}, {1.0}), 0);   // nothing held yet
    ASSERT_EQ(cs.InitUserDefinition("FILL", "fill"), 1);
    // This pointer is read after every later call, so the setters must fill the held record in
    // place. A setter that replaced the record would leave the checks below looking at old memory.
    CsCsdef *d = cs.GetSystemDefinition();

    // Code 20 has no false origin: ids 29 and 30 are ignored.
    ASSERT_EQ(cs.SetProjectionParameters(20, {20, 21, 23, 29, 30}, {1, 2, 3, 4, 5}), 1);
    // Under code 20 the ids 20 and 21 go to the origin fields. Under codes 5, 1285 and 3 the same
    // id 20 goes to prj_prm1 instead, so an id has a target field only together with its
    // projection code.
    EXPECT_EQ(d->org_lng, 1.0);
    EXPECT_EQ(d->org_lat, 2.0);
    EXPECT_EQ(d->prj_prm1, 3.0);
    EXPECT_EQ(d->x_off, 0.0);
    EXPECT_EQ(d->y_off, 0.0);

    // Codes 5 and 1285 fill the same three values.
    for (int code : {5, 1285}) {
        ASSERT_EQ(cs.SetProjectionParameters(code, {20, 21, 25}, {7, 8, 9}), 1);
        EXPECT_EQ(d->prj_prm1, 7.0);
        EXPECT_EQ(d->prj_prm2, 8.0);
        EXPECT_EQ(d->prj_prm3, 9.0);
        QString key;
        CGeoCoordSys::GetProjectionKey(code, key);
        EXPECT_EQ(QString(d->prj_knm), key);
    }

    // Range ids are taken for every code; another projection's id is not.
    d->prj_prm2 = 0.0;
    // Id 23 is not in the list of code 3, so its value 5 must not reach prj_prm2, which was zeroed
    // just before because the previous loop left 8 there. The ids 31 to 34 fill index 1 before
    // index 0 of each ll pair, while 35 to 38 fill index 0 first: 31 puts 60 in ll_max[1], 35 puts
    // 9e5 in xy_max[0].
    ASSERT_EQ(cs.SetProjectionParameters(3, {23, 31, 32, 33, 34, 35, 36, 37, 38, 20, 20},
                                         {5, 60, 20, 40, 10, 9e5, 8e6, 1e5, 2e6, 1, 2}),
              1);
    EXPECT_EQ(d->prj_prm2, 0.0);
    EXPECT_EQ(d->prj_prm1, 2.0);   // the later pair wins
    EXPECT_EQ(d->ll_max[1], 60.0);
    EXPECT_EQ(d->ll_max[0], 20.0);
    EXPECT_EQ(d->ll_min[1], 40.0);
    EXPECT_EQ(d->ll_min[0], 10.0);
    EXPECT_EQ(d->xy_max[0], 9e5);
    EXPECT_EQ(d->xy_max[1], 8e6);
    EXPECT_EQ(d->xy_min[0], 1e5);
    EXPECT_EQ(d->xy_min[1], 2e6);
    EXPECT_STREQ(d->prj_knm, "TM");

    // A code the editor does not offer is refused with values, taken without.
    EXPECT_EQ(cs.SetProjectionParameters(2, {20}, {1.0}), 0);
    EXPECT_EQ(cs.SetProjectionParameters(1, {}, {}), 1);
    EXPECT_STREQ(d->prj_knm, "LL");

    // Hemisphere: 0 north, anything else south; pairs up to the shorter list.
    ASSERT_EQ(cs.SetProjectionParameters(44, {39, 54, 54}, {32, 0}), 1);
    EXPECT_EQ(d->prj_prm1, 32.0);
    EXPECT_EQ(d->prj_prm2, 1.0);
    ASSERT_EQ(cs.SetProjectionParameters(44, {54}, {3}), 1);
    EXPECT_EQ(d->prj_prm2, -1.0);
}

TEST_F(CoordSysTest, DatumFillsByTechnique)
{
    CGeoCoordSys cs;
    EXPECT_EQ(cs.SetDatumParameters(1, {}, {}), 0);
    ASSERT_EQ(cs.InitUserDefinition("DAT", "datum"), 1);
    CsDtdef *d = cs.GetDatumDefinition();
    // Ten different values, so that a number stored in the wrong field shows up as well as one
    // that is missing.
    const QList<int> all = {106, 107, 108, 109, 110, 111, 112, 115, 116, 117};
    const QList<double> vals = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    struct Case {
        int technique;
        QList<int> takes;
    } cases[] = {{1, {106, 107, 108}}, {11, {106, 107, 108}}, {5, {106, 107, 108}}, {6, {106, 107, 108}}, {3, {106, 107, 108, 109, 110, 111, 112}},
                 {9, {106, 107, 108, 109, 110, 111, 112}}, {12, {106, 107, 108, 109, 110, 111}},
                 {13, {106, 107, 108, 112}}, {29, all}};
    for (const Case &c : cases) {
        // Technique 0 empties the record before each case. Without it a field that the next
        // technique ignores would keep the number of the previous one, and the comparison with 0.0
        // would fail.
        ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
        ASSERT_EQ(cs.SetDatumParameters(c.technique, all, vals), 1) << c.technique;
        EXPECT_EQ(d->to84_via, c.technique);
        // Same order as the ids in all, so got[i] is the field of all[i]. For technique 13 the ids
        // 106, 107, 108 and 112 are taken, so bwscale must be 7 while the three rotations stay 0.
        const double got[] = {d->delta_X, d->delta_Y, d->delta_Z, d->rot_X, d->rot_Y,
                              d->rot_Z,   d->bwscale, d->xtra[0], d->xtra[1], d->xtra[2]};
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(got[i], c.takes.contains(all[i]) ? vals[i] : 0.0) << c.technique << " id " << all[i];
    }
    // Technique 0 clears values and the system's datum name.
    std::strcpy(cs.GetSystemDefinition()->dat_knm, "DAT:");
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    EXPECT_EQ(d->delta_X, 0.0);
    EXPECT_EQ(d->xtra[2], 0.0);
    EXPECT_STREQ(cs.GetSystemDefinition()->dat_knm, "");
    // Technique 0 was accepted just above with empty lists and is refused once a value comes with
    // it. A refused call must leave the record as it was, which the last check confirms.
    EXPECT_EQ(cs.SetDatumParameters(0, {106}, {1.0}), 0);
    EXPECT_EQ(cs.SetDatumParameters(4, {106}, {1.0}), 0);
    EXPECT_EQ(d->delta_X, 0.0);
}

TEST_F(CoordSysTest, ListsOfALocatedSystem)
{
    CGeoCoordSys source;
    source.SetKeyName("LLDHDN");
    CGeoCoordSys cs;
    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    ASSERT_EQ(cs.GetDatumParameters(&source, 3, ids, labels, values, kinds), 1);
    // The list for technique 3 has 112 before the rotations 109 to 111. Values follow the same
    // order, so 6.7 belongs to 112 and -0.202 to 109; reading them by rising id would mix scale
    // and rotation.
    EXPECT_EQ(ids, (QList<int>{106, 107, 108, 112, 109, 110, 111}));
    EXPECT_EQ(values, (QList<double>{598.1, 73.7, 418.2, 6.7, -0.202, -0.045, 2.455}));
    ids.clear(); values.clear(); labels.clear(); kinds.clear();
    EXPECT_EQ(cs.GetDatumParameters(&source, 16, ids, labels, values, kinds), 0);
    EXPECT_TRUE(ids.isEmpty());
    ASSERT_EQ(cs.GetEllipsoidParameters(&source, ids, labels, values, kinds), 1);
    EXPECT_EQ(ids, (QList<int>{204, 205, 206}));
    EXPECT_EQ(kinds, (QList<int>{1, 1, 6}));
    ASSERT_EQ(values.size(), 3);
    EXPECT_DOUBLE_EQ(values[0], 6377397.155);
    // Id 206 carries the flattening itself, not its inverse, so it is inverted here before the
    // comparison. goodSystem passes 1 / 298.257 for the same reason.
    EXPECT_NEAR(1.0 / values[2], 299.1528128, 1e-6);

    CGeoCoordSys utm;
    utm.SetKeyName("UTM84-33S");
    ids.clear(); values.clear(); labels.clear(); kinds.clear();
    ASSERT_EQ(cs.GetProjectionParameters(&utm, 44, ids, labels, values, kinds), 1);
    // The hemisphere comes back in the form the setter takes, 1 for south, and not as the -1.0
    // that the record holds. A list read from one system can therefore be passed on to
    // SetProjectionParameters.
    EXPECT_EQ(values, (QList<double>{33.0, 1.0}));
}

namespace {

// Builds a definition that passes Check, so that each test can spoil one thing at a time.
// InitUserDefinition has to come first because the setters return 0 while no records are held. A
// failed ASSERT here leaves only this helper, not the calling test.
void goodSystem(CGeoCoordSys &cs)
{
    ASSERT_EQ(cs.InitUserDefinition("CHECKED", "check"), 1);
    ASSERT_EQ(cs.SetProjectionParameters(3, {20, 21, 22, 29, 30}, {9, 0, 0.9996, 500000, 0}), 1);
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);
    ASSERT_EQ(cs.SetEllipsoidParameters({204, 205, 206}, {6378137.0, 6356752.314, 1 / 298.257}), 1);
}

} // namespace

TEST_F(CoordSysTest, CheckReportsIdsAndTexts)
{
    CGeoCoordSys missing;
    QList<int> ids;
    QStringList messages;
    EXPECT_EQ(missing.Check(ids, messages), 0);

    CGeoCoordSys cs;
    goodSystem(cs);
    EXPECT_EQ(cs.Check(ids, messages), 1) << messages.join("; ").toStdString();
    EXPECT_TRUE(ids.isEmpty());

    // A datum shift beyond its limit is reported once with its id.
    ASSERT_EQ(cs.SetDatumParameters(12, {106, 107}, {60000, 10}), 1);
    EXPECT_EQ(cs.Check(ids, messages), 0);
    EXPECT_EQ(ids, (QList<int>{106}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "A datum parameter is out of range.");
    // Puts the datum back in order, otherwise its message would be added to those of the ellipsoid
    // cases.
    ASSERT_EQ(cs.SetDatumParameters(0, {}, {}), 1);

    // In the first row each axis is acceptable alone but b is longer than a, which is reported on
    // 207 and on neither axis. In the last row b is also longer than a, yet only 204 is expected:
    // an axis out of range is reported by itself, without the order of the two.
    struct EllCase {
        double a, b;
        int id;
    } ell[] = {{6378137.0, 6400000.0, 207}, {6378137.0, 0.5, 205}, {0.5, 6356752.0, 204}};
    for (const EllCase &e : ell) {
        ids.clear();
        messages.clear();
        cs.SetEllipsoidParameters({204, 205}, {e.a, e.b});
        EXPECT_EQ(cs.Check(ids, messages), 0);
        EXPECT_EQ(ids, (QList<int>{e.id}));
        EXPECT_EQ(messages, (QStringList{"An ellipsoid parameter is out of range."}));
    }
    cs.SetEllipsoidParameters({204, 205}, {6378137.0, 6356752.314});

    // UTM with a hemisphere that is neither: the program's own message and
    // the library's, both on id 54.
    ids.clear();
    messages.clear();
    cs.SetProjectionParameters(44, {39}, {12});
    // Written straight into the record because the setter turns any number into 1.0 or -1.0 and
    // could not produce this state.
    cs.GetSystemDefinition()->prj_prm2 = 0.0;
    EXPECT_EQ(cs.Check(ids, messages), 0);
    EXPECT_EQ(ids, (QList<int>{54, 54}));
    EXPECT_EQ(messages[0], "The hemisphere must be north or south.");

    // A bad key name is reported by the name check and by the library check.
    ids.clear();
    messages.clear();
    cs.GetSystemDefinition()->prj_prm2 = 1.0;
    // Bypasses InitUserDefinition, so the name reaches Check without having been tested. Id 11 is
    // also the code InitUserDefinition gives for a bad name.
    std::strcpy(cs.GetSystemDefinition()->key_nm, "BAD NAME:");
    EXPECT_EQ(cs.Check(ids, messages), 0);
    EXPECT_EQ(ids, (QList<int>{11, 11}));
}

TEST_F(CoordSysTest, CheckKeepsTheFirstTwelveLibraryProblems)
{
    CGeoCoordSys cs;
    goodSystem(cs);
    CsCsdef *d = cs.GetSystemDefinition();
    std::strcpy(d->prj_knm, "KROVAK");
    std::strcpy(d->unit, "CUBIT");
    d->quad = 9;
    d->map_scl = -1;
    d->x_off = 1e12;
    d->y_off = -1e12;
    d->org_lng = 400;
    d->org_lat = 100;
    d->prj_prm1 = 100;
    d->prj_prm2 = 10;
    d->prj_prm3 = 100;
    d->scl_red = 3;
    d->ll_min[0] = 500;
    d->xy_min[0] = 1;
    int codes[20];
    // Proves that the library alone finds at least 14 problems in this record. Only then do the 12
    // messages below show that Check stops at a limit and did not simply run out of problems.
    ASSERT_GE(CS_cschk(d, cs_CSCHK_REPORT, codes, 20), 14);
    QList<int> ids;
    QStringList messages;
    EXPECT_EQ(cs.Check(ids, messages), 0);
    EXPECT_EQ(messages.size(), 12);
    EXPECT_EQ(ids.size(), 12);
    EXPECT_EQ(ids[0], 53);   // the unit belongs to no single parameter
    EXPECT_TRUE(ids.contains(20));
    EXPECT_TRUE(ids.contains(21));
}

TEST(CoordSysTables, EditorListsAndNames)
{
    QList<int> codes;
    QStringList names;
    CGeoCoordSys::GetEditableProjections(codes, names);
    // Code 5 is missing from this list although IsEditableProjection accepts it below. The list is
    // what the editor offers, so it must not be used as the test of whether a code can be edited.
    EXPECT_EQ(codes, (QList<int>{36, 37, 3, 44, 4, 1285, 6, 49, 11, 7, 13, 34, 33, 17, 20, 22, 23, 24, 47}));
    EXPECT_EQ(names.size(), codes.size());
    codes.clear();
    names.clear();
    CGeoCoordSys::GetEditableDatumTechniques(codes, names);
    EXPECT_EQ(codes, (QList<int>{0, 1, 29, 3, 9, 12, 13, 11, 5, 6}));
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names[0], "None");
    EXPECT_EQ(names.mid(8), (QStringList{"NAD83", "WGS84"}));
    for (int c : {36, 5, 47})
        EXPECT_EQ(CGeoCoordSys::IsEditableProjection(c), 1) << c;
    for (int c : {1, 2, 999})
        EXPECT_EQ(CGeoCoordSys::IsEditableProjection(c), 0) << c;
    EXPECT_EQ(CGeoCoordSys::IsEditableDatumTechnique(29), 1);
    EXPECT_EQ(CGeoCoordSys::IsEditableDatumTechnique(2), 0);
    EXPECT_EQ(CGeoCoordSys::IsEditableDatumTechnique(5), 1);
    EXPECT_EQ(CGeoCoordSys::IsEditableDatumTechnique(16), 0);

    QString name = "unchanged";
    // The two lookups treat an unknown code differently. The projection name fails and leaves the
    // string untouched, while the datum technique name succeeds with NONE, so its result cannot be
    // used to detect an unknown technique.
    EXPECT_EQ(CGeoCoordSys::GetProjectionName(999, name), 0);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(CGeoCoordSys::GetProjectionKey(44, name), 1);
    EXPECT_EQ(name, "UTM");
    EXPECT_EQ(CGeoCoordSys::GetDatumTechniqueName(999, name), 1);
    EXPECT_EQ(name, "NONE");
    EXPECT_EQ(CGeoCoordSys::GetDatumTechniqueName(0, name), 1);
    EXPECT_EQ(name, "NONE");
    CGeoCoordSys::GetDatumTechniqueName(29, name);
    EXPECT_NE(name, "NONE");
}
