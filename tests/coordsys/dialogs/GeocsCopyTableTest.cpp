// Every predefined system copied through the definition editor as a user
// copies it: the copy opens on the original's projection and technique,
// passes OK's checks, is stored, and converts a point of the original's
// useful range as the original does (1 mm) and as PROJ's definition of the
// original's EPSG code does (its database for every code, cs2cs for one
// system of each projection and technique).
#include "CoordSysDialogTestSupport.h"
#include "coordsys/dialogs/GeocsDetailsDlg.h"
#include "platform/csmap/ProjPeer.h"
#include "platform/mfc/ModalScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <proj.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

using namespace csdlgtest;

namespace {

struct Predefined
{
    QString key;
    int projection = -1;
    int technique = -1;
    int epsg = 0;
    double lon = 0, lat = 0;   // middle of the useful range
};

std::vector<Predefined> predefinedSystems()
{
    std::vector<Predefined> out;
    QSet<QString> seen;
    char group[48], descr[64];
    for (int g = 0; CS_csGrpEnum(g, group, sizeof group, descr, sizeof descr) == 1; ++g) {
        if (qstricmp(group, "UDS") == 0)
            continue;
        CsCsgrplst entry;
        for (int i = 0; CS_csEnumByGroup(i, group, &entry) == 1; ++i) {
            const QString key = QString::fromLatin1(entry.key_nm);
            if (seen.contains(key.toUpper()))
                continue;
            seen.insert(key.toUpper());
            const CsCsprm* prm = CSbcclu(entry.key_nm);
            if (!prm)
                continue;
            Predefined p;
            p.key = key;
            p.projection = prm->prj_code;
            p.technique = prm->datum.to84_via;
            p.epsg = prm->csdef.epsg;
            p.lon = (prm->csdef.ll_min[0] + prm->csdef.ll_max[0]) / 2.0;
            p.lat = (prm->csdef.ll_min[1] + prm->csdef.ll_max[1]) / 2.0;
            out.push_back(p);
        }
    }
    return out;
}

// Grid position of (lon, lat) on the system's own datum by PROJ's
// definition of the EPSG code; false when PROJ has none.
bool projGrid(PJ_CONTEXT* ctx, int epsg, double lon, double lat, double& x, double& y)
{
    const std::string code = "EPSG:" + std::to_string(epsg);
    PJ* crs = proj_create(ctx, code.c_str());
    PJ* geod = crs ? proj_crs_get_geodetic_crs(ctx, crs) : nullptr;
    PJ* op = geod ? proj_create_crs_to_crs_from_pj(ctx, geod, crs, nullptr, nullptr) : nullptr;
    PJ* norm = op ? proj_normalize_for_visualization(ctx, op) : nullptr;
    bool ok = false;
    if (norm) {
        const PJ_COORD out = proj_trans(norm, PJ_FWD, proj_coord(lon, lat, 0, 0));
        x = out.xy.x;
        y = out.xy.y;
        ok = std::isfinite(x) && std::isfinite(y);
    }
    for (PJ* p : {norm, op, geod, crs})
        if (p)
            proj_destroy(p);
    return ok;
}

// The EPSG code of a projected system's geodetic system, and whether the
// projected system names its northing first.
bool geodeticCode(int epsg, int& geog, bool& northingFirst)
{
    PJ_CONTEXT* ctx = proj_context_create();
    const std::string code = "EPSG:" + std::to_string(epsg);
    PJ* crs = proj_create(ctx, code.c_str());
    PJ* geod = crs ? proj_crs_get_geodetic_crs(ctx, crs) : nullptr;
    PJ* cs = crs ? proj_crs_get_coordinate_system(ctx, crs) : nullptr;
    const char* id = geod ? proj_get_id_code(geod, 0) : nullptr;
    geog = id ? std::atoi(id) : 0;
    const char* direction = nullptr;
    if (cs)
        proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, &direction, nullptr, nullptr, nullptr, nullptr);
    northingFirst = direction && (std::string(direction) == "north" || std::string(direction) == "south");
    for (PJ* p : {cs, geod, crs})
        if (p)
            proj_destroy(p);
    proj_context_destroy(ctx);
    return geog > 0;
}

class GeocsCopyPeer : public CoordSysDialogTest
{
};

// Copies a predefined system through the editor under the key "COPY:", as
// the user does: the editor opens on it, gets the new key and OK. What OK
// refused with, empty when it stored the copy.
QString copyThroughEditor(const Predefined& p, std::unique_ptr<CGeoCoordSys>& made)
{
    CGeoCoordSys shown;
    shown.SetKeyName(p.key);
    CGeocsDetailsDlg dlg;
    dlg.Setup(&shown, 0, 0);
    dlg.m_bCopy = 1;
    QString refusal;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& g = *static_cast<CGeocsDetailsDlg*>(d);
        // It opens on the original's own projection and technique.
        auto* technique = dynamic_cast<COptionTreeItemComboBox*>(g.DatumRow());
        EXPECT_TRUE(technique && technique->GetCurSel() >= 0 &&
                    int(technique->GetItemData(technique->GetCurSel())) == p.technique);
        EXPECT_EQ(g.GetProjectionCode(), p.projection);
        g.KeyBox().SetWindowText(QStringLiteral("COPY:"));
        // A refusal of OK shows a message; a stored copy shows none.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            refusal = text;
            return IDOK;
        });
        return IDOK;
    });
    dlg.DoModal();
    if (ModalScript::PendingAnswers() > 0)
        ModalScript::Clear();
    // The closed dialog's widgets and events go now, not at the end of the
    // test, where thousands would be waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    made.reset(dlg.GetNewSystem());
    if (refusal.isEmpty() && (dlg.m_bStored != 1 || !made))
        refusal = QStringLiteral("nothing stored");
    return refusal;
}

constexpr int kShards = 4;

class GeocsCopyTable : public CoordSysDialogTest, public ::testing::WithParamInterface<int>
{
protected:
    // Each copy is stored for real; in memory when the machine has a memory
    // disk, so that a thousand synced dictionary writes cost no disk time.
    void SetUp() override
    {
        CoordSysDialogTest::SetUp();
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            return;
        m_memory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/qv-copy-table-XXXXXX"));
        if (!m_memory->isValid() || !QDir(m_memory->path()).mkpath(QStringLiteral("Mapping")))
            return;
        qputenv("QV_PROGRAM_FOLDER", m_memory->path().toUtf8());
        CS_altdr((m_memory->path() + QStringLiteral("/Mapping/")).toLocal8Bit().constData());
    }
    std::unique_ptr<QTemporaryDir> m_memory;
};

// Each shard takes every fourth system, so that the table runs in parallel.
TEST_P(GeocsCopyTable, EveryPredefinedSystemCopiesAndConvertsLikeItsOriginal)
{
    const std::vector<Predefined> systems = predefinedSystems();
    ASSERT_GT(systems.size(), 1000u);
    PJ_CONTEXT* ctx = proj_context_create();
    int copied = 0, refused = 0, againstProj = 0, shardSize = 0;
    for (std::size_t i = std::size_t(GetParam()); i < systems.size(); i += kShards) {
        const Predefined& p = systems[i];
        ++shardSize;
        SCOPED_TRACE(p.key.toStdString());
        if (!CGeoCoordSys::IsEditableProjection(p.projection)) {
            // Latitude and longitude are no projection the editor has.
            EXPECT_EQ(p.projection, cs_PRJCOD_UNITY);
            ++refused;
            continue;
        }
        ASSERT_EQ(CGeoCoordSys::IsEditableDatumTechnique(p.technique), 1) << "technique " << p.technique;
        std::unique_ptr<CGeoCoordSys> made;
        const QString refusal = copyThroughEditor(p, made);
        ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();

        double original[3] = {p.lon, p.lat, 0.0}, copy[3] = {p.lon, p.lat, 0.0};
        ASSERT_EQ(CS_cnvrt("LL84", p.key.toLatin1().constData(), original), 0);
        ASSERT_EQ(CS_cnvrt("LL84", "COPY:", copy), 0);
        EXPECT_NEAR(copy[0], original[0], 0.001);
        EXPECT_NEAR(copy[1], original[1], 0.001);

        if (p.epsg) {
            const CsCsprm* prm = CSbcclu("COPY:");
            ASSERT_NE(prm, nullptr);
            const double ll[3] = {p.lon, p.lat, 0.0};
            double xy[3];
            ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0);
            double x = 0, y = 0;
            if (projGrid(ctx, p.epsg, p.lon, p.lat, x, y)) {
                EXPECT_NEAR(xy[0], x, 0.001) << "EPSG " << p.epsg;
                EXPECT_NEAR(xy[1], y, 0.001) << "EPSG " << p.epsg;
                ++againstProj;
            }
        }
        // The next copy is stored over this one under the same key.
        ++copied;
    }
    proj_context_destroy(ctx);
    EXPECT_EQ(copied + refused, shardSize);
    EXPECT_GT(againstProj, 200);
    std::cout << copied << " systems copied (" << againstProj << " checked against PROJ), " << refused
              << " latitude and longitude systems refused\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, GeocsCopyTable, ::testing::Range(0, kShards));

// One copy of each projection and technique against cs2cs on the original's
// EPSG code.
TEST_F(GeocsCopyPeer, CopiesConvertAsCs2csDoesOnTheOriginalsCode)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    std::map<std::pair<int, int>, Predefined> samples;
    for (const Predefined& p : predefinedSystems())
        if (p.epsg && CGeoCoordSys::IsEditableProjection(p.projection))
            samples.emplace(std::make_pair(p.projection, p.technique), p);
    ASSERT_GT(samples.size(), 10u);
    for (const auto& [kind, p] : samples) {
        SCOPED_TRACE(p.key.toStdString());
        std::unique_ptr<CGeoCoordSys> made;
        const QString refusal = copyThroughEditor(p, made);
        ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        const CsCsprm* prm = CSbcclu("COPY:");
        ASSERT_NE(prm, nullptr);
        int geog = 0;
        bool northingFirst = false;
        ASSERT_TRUE(geodeticCode(p.epsg, geog, northingFirst)) << "EPSG " << p.epsg;
        // From the system's own geodetic datum, so that no datum shift of
        // PROJ's choosing enters; EPSG's geodetic systems take latitude first.
        const auto peer = cstest::runTool(
            "cs2cs", {"-f", "%.6f", QString("EPSG:%1").arg(geog), QString("EPSG:%1").arg(p.epsg)},
            {{p.lat, p.lon, 0.0}});
        ASSERT_EQ(peer.size(), 1u) << "cs2cs gave no answer for EPSG " << p.epsg;
        ASSERT_GE(peer[0].size(), 2u);
        const double ll[3] = {p.lon, p.lat, 0.0};
        double xy[3];
        ASSERT_EQ(CS_ll2cs(prm, xy, ll), 0);
        EXPECT_NEAR(xy[0], northingFirst ? peer[0][1] : peer[0][0], 0.001) << "EPSG " << p.epsg;
        EXPECT_NEAR(xy[1], northingFirst ? peer[0][0] : peer[0][1], 0.001) << "EPSG " << p.epsg;
        ASSERT_EQ(made->Delete(), 1);
    }
}

} // namespace
