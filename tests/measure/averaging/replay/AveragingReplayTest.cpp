// Averagers rebuilt from the raw file: the observations and the user's
// inclusions and exclusions written by the averaging flows come back the
// same after the job is closed and its raw file replayed; files written
// before the used flag existed read as they always did; GNSS deviations
// written in a feet job come back in metres; the averaging notes restore the
// method; records of points the job lacks are ignored.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ReplayAveragingJob.h"
#include "tools/Pnt.h"

namespace {

class AveragingReplay : public ReplayAveragingJob
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(job.store("100", 1000.0, 2010.0, 50.0), 1);
        ASSERT_EQ(job.store("7", 10.0, 20.0, 5.0), 1);
        OpenJob();
    }
    // One more observation of the point, through the store flow; the dialog
    // answers OK after `choose` edited the copy.
    void averageShot(const QString& name, const Pnt& observed, int source, std::function<void(CCoordAverager&)> choose,
                     double sigma = 0.0)
    {
        auto* helper = new GnssLikeHelper(sigma);
        helper->SetStoredPoint(CSaveRawHelper::StateHandedToAveraging, observed, source,
                               QStringLiteral("2026-12-19T09:0%1:00").arg(++stamps), 1);
        manager.SetPendingHelper(helper);
        host.answerDialog = 1;
        host.onDialog = std::move(choose);
        manager.AddObservation(point(name));
    }
    struct Snapshot
    {
        QString id;
        std::vector<int> used;
        std::vector<Pnt> points;
        // Source, satellites, then PDOP, the three sigmas and the solution.
        std::vector<std::pair<int, int>> kinds;
        std::vector<QString> gnss;
        int method;
        bool operator==(const Snapshot&) const = default;
    };
    static std::vector<Snapshot> snapshotOf(const CCoordAv_CollectionManager& m)
    {
        std::vector<Snapshot> out;
        for (int i = 0; i < m.GetCount(); ++i) {
            const CCoordAverager* av = m.GetAt(i);
            Snapshot s{QString(), {}, {}, {}, {}, av->GetMethod()};
            av->GetPointId(&s.id);
            for (int k = 0; k < av->GetCount(); ++k) {
                const CCoordAv_Point* o = av->GetObservation(k);
                s.used.push_back(av->IsObservationUsed(k));
                const Pnt& p = o->GetPnt();
                s.points.push_back(Pnt(p.GetIdTxt(), p.GetX(), p.GetY(), p.GetZ()));
                s.kinds.emplace_back(o->GetSource(), o->GetSatellites());
                s.gnss.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(o->GetPdop(), 0, 'f', 2)
                                     .arg(o->GetSigmaNorth(), 0, 'f', 3)
                                     .arg(o->GetSigmaEast(), 0, 'f', 3)
                                     .arg(o->GetSigmaHeight(), 0, 'f', 3)
                                     .arg(o->GetSolutionText()));
            }
            out.push_back(s);
        }
        return out;
    }
    std::vector<Snapshot> snapshot() const { return snapshotOf(manager); }
    // Closing the job empties the manager; opening it replays the raw file.
    void reopen()
    {
        manager.RemoveAll();
        raw.Close();
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
        raw.Open(1);
    }
    QStringList paRecords()
    {
        raw.Close();
        const QStringList all = ReadAllRecords(rawPath).filter(QRegularExpression("^PA,"));
        raw.Open(1);
        return all;
    }

    // A helper with GNSS statistics, as the GNSS store hands over.
    class GnssLikeHelper : public RecordingHelper
    {
    public:
        explicit GnssLikeHelper(double sigma) : m_sigma(sigma) {}
        void GetGnssValues(double* pdop, int* sats, double* sn, double* se, double* sh, QString* sol) const override
        {
            *pdop = 1.5;
            *sats = 11;
            *sn = *se = *sh = m_sigma;
            *sol = QStringLiteral("RTK Fixed");
        }

    private:
        double m_sigma;
    };

    int stamps = 0;
};

using Edit = std::function<void(CCoordAverager&)>;

TEST_F(AveragingReplay, UsedFlagsAndEditsSurviveReopen)
{
    // First averaging: the point's own coordinates are excluded at once.
    averageShot("100", Pnt("100", 1000.02, 2010.01, 50.03), AvgSourceTotalStation,
                [](CCoordAverager& c) { c.SetObservationUsed(0, 0); });
    // A third shot while the second is excluded in the same dialog.
    averageShot("100", Pnt("100", 999.99, 2009.98, 49.97), AvgSourceTotalStation,
                [](CCoordAverager& c) { c.SetObservationUsed(1, 0); });
    // Later edit: the point's own observation included again.
    host.onDialog = [](CCoordAverager& c) { c.SetObservationUsed(0, 1); };
    manager.EditAveraging(point("100"));
    // An edit the user cancels writes nothing.
    const int before = int(paRecords().size());
    host.answerDialog = 0;
    host.onDialog = [](CCoordAverager& c) { c.SetObservationUsed(2, 0); };
    manager.EditAveraging(point("100"));
    EXPECT_EQ(paRecords().size(), before);

    const auto expected = snapshot();
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0].used, (std::vector<int>{1, 0, 1}));

    // The flags ride on the records the flows write: only where they differ
    // from "used", or where the user changed an earlier observation.
    const QStringList pa = paRecords();
    ASSERT_EQ(pa.size(), 5) << pa.join('\n').toStdString();
    EXPECT_TRUE(pa[0].startsWith("PA,PN100,TI0,MTUser,") && pa[0].endsWith(",ST,US0")) << pa[0].toStdString();
    EXPECT_TRUE(pa[1].startsWith("PA,PN100,TI1,MTTS,") && pa[1].endsWith(",ST")) << pa[1].toStdString();
    EXPECT_TRUE(pa[2].startsWith("PA,PN100,TI1,") && pa[2].endsWith(",US0")) << pa[2].toStdString();
    EXPECT_TRUE(pa[3].startsWith("PA,PN100,TI2,") && pa[3].endsWith(",ST")) << pa[3].toStdString();
    EXPECT_TRUE(pa[4].startsWith("PA,PN100,TI0,") && pa[4].endsWith(",US1")) << pa[4].toStdString();

    reopen();
    EXPECT_EQ(snapshot(), expected);
    // A second replay (as after a recalculation) adds nothing.
    reopen();
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(AveragingReplay, OlderFilesUnknownPointsAndNotes)
{
    raw.Close();
    job.rawFile({"PA,PN100,TI0,MTTS,N 2010.0000,E 1000.0000,EL50.0000,DT2026-12-01T08:00:00,PD,SV,DN,DE,DZ,ST",
                 "PA,PN100,TI1,MTTS,N 2010.0200,E 1000.0000,EL50.0000,DT2026-12-01T08:05:00,PD,SV,DN,DE,DZ,ST",
                 "PA,PN404,TI0,MTTS,N 1.0000,E 2.0000,EL3.0000,DT,PD,SV,DN,DE,DZ,ST",
                 "PA,pn7,TI0,MTgnss,N 20.0000,E 10.0000,EL5.0000,DT,PD1.20,SV9,DN0.010m,DE0.020m,DZ0.030m,STRTK Fixed",
                 "--Coordinate Averaging (Method:weighted)", "--Obs 7 dN=0.000m dE=0.000m dZ=0.000m",
                 "--Coordinate Averaging (Method:Standard)", "--Obs 100.1 dN=-0.010m dE=0.000m dZ=0.000m"});
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPlain), 1);
    raw.Open(1);
    ASSERT_EQ(manager.GetCount(), 2) << "no averager for a point the job lacks";
    CCoordAverager* av = nullptr;
    ASSERT_EQ(manager.FindByPoint(point("100"), &av), 1);
    EXPECT_EQ(av->GetCount(), 2);
    EXPECT_EQ(av->IsObservationUsed(0) + av->IsObservationUsed(1), 2) << "untagged records are used";
    EXPECT_EQ(av->GetObservation(1)->GetText(), "2026-12-01T08:05:00");
    EXPECT_EQ(av->IsMethodRecorded(), 1) << "found through the observation's name 100.1";
    EXPECT_EQ(av->GetMethod(), 0);
    ASSERT_EQ(manager.FindByPoint(point("7"), &av), 1);
    const CCoordAv_Point* g = av->GetObservation(0);
    EXPECT_EQ(g->GetSource(), AvgSourceGnss);
    EXPECT_DOUBLE_EQ(g->GetPdop(), 1.2);
    EXPECT_EQ(g->GetSatellites(), 9);
    EXPECT_NEAR(g->GetSigmaEast(), 0.02, 1e-12);
    EXPECT_EQ(g->GetSolutionText(), "RTK Fixed");
    EXPECT_EQ(av->GetMethod(), 1) << "the method in small letters is still weighted";
}

TEST_F(AveragingReplay, GnssDeviationsInFeetComeBackInMetres)
{
    job.app.utility.SetUnitLen(UL_IntlFoot);
    averageShot("7", Pnt("7", 10.01, 20.01, 5.0), AvgSourceGnss, [](CCoordAverager&) {}, 0.3048);
    const QStringList pa = paRecords();
    ASSERT_EQ(pa.size(), 2);
    const QString foot = job.app.utility.FormatLength(1.0, 0, UL_Job, UL_Job, -1);
    EXPECT_EQ(foot, "1.000'");
    EXPECT_TRUE(pa[1].endsWith(QStringLiteral(",PD1.50,SV11,DN%1,DE%1,DZ%1,STRTK Fixed").arg(foot))) << pa[1].toStdString();
    reopen();
    CCoordAverager* av = nullptr;
    ASSERT_EQ(manager.FindByPoint(point("7"), &av), 1);
    ASSERT_EQ(av->GetCount(), 2);
    EXPECT_NEAR(av->GetObservation(1)->GetSigmaNorth(), 0.3048, 1e-6);
    EXPECT_EQ(av->GetObservation(1)->GetSatellites(), 11);
}

// What the averaging flows write, read by a manager that has never seen
// them (the next session's), gives the same averagers: observations, used
// flags, GNSS values and both methods.
TEST_F(AveragingReplay, ALogWrittenByTheFlowsRebuildsTheSameAveragersInAFreshManager)
{
    host.answerApply = 1;
    host.answerStore = 1;
    // A total-station point averaged by the standard method, one shot left out.
    averageShot("100", Pnt("100", 1000.02, 2010.01, 50.03), AvgSourceTotalStation, [](CCoordAverager&) {});
    averageShot("100", Pnt("100", 999.90, 2009.90, 49.90), AvgSourceTotalStation,
                [](CCoordAverager& c) { c.SetObservationUsed(2, 0); });
    // A GNSS point averaged by weight, as the dialog sets it.
    point("7")->SetGeodetic(34.1, -117.2, 300.0, 0.01, 0.02, 0.03);
    host.answerWeighted = 1;
    const Edit weighted = [](CCoordAverager& c) { c.SetMethod(1); };
    averageShot("7", Pnt("7", 10.02, 20.01, 5.01), AvgSourceGnss, weighted, 0.02);
    averageShot("7", Pnt("7", 9.99, 19.98, 4.99), AvgSourceGnss, weighted, 0.05);

    const auto expected = snapshot();
    ASSERT_EQ(expected.size(), 2u);
    const auto& gnss = expected[0].id == "7" ? expected[0] : expected[1];
    const auto& ts = expected[0].id == "7" ? expected[1] : expected[0];
    EXPECT_EQ(gnss.method, 1);
    EXPECT_EQ(ts.method, 0);
    EXPECT_EQ(ts.used, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(gnss.kinds[0].first, AvgSourceGnss) << "the point's own GNSS position";
    raw.Close();
    const QStringList notes = ReadAllRecords(rawPath).filter(QRegularExpression("^--Coordinate Averaging"));
    EXPECT_EQ(notes, (QStringList{"--Coordinate Averaging (Method:Standard)", "--Coordinate Averaging (Method:Standard)",
                                  "--Coordinate Averaging (Method:Weighted)", "--Coordinate Averaging (Method:Weighted)"}));

    CCoordAv_CollectionManager fresh;
    ScriptedAvHost freshHost;
    fresh.SetHost(&freshHost);
    CCoordAvReplayHooks::Services s;
    s.manager = [&fresh] { return &fresh; };
    s.findPoint = [this](const QString& name) { return job.points->FindPoint(name); };
    CCoordAvReplayHooks freshHooks(s, nullptr);
    CRawRecordReplay freshInterp;
    freshInterp.SetHooks(&freshHooks);
    CTDSRaw reader;
    reader.SetUtility(&job.app.utility);
    reader.SetRecordInterpreter(&freshInterp);
    ASSERT_EQ(reader.OpenForJob(rawPath, 0), 1);
    ASSERT_EQ(reader.ProcessRawFile(RawReplayPlain), 1);
    reader.SetRecordInterpreter(nullptr);
    EXPECT_EQ(snapshotOf(fresh), expected);
    raw.Open(1);
}

} // namespace
