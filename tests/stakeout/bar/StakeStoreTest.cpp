// Storing staked points, the staked-point report and the stake bar's
// commands, through the running program with a project.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>

#include "StakeBarFixture.h"
#include "app/AppT2BarHost.h"
#include "app/PickBarsFixture.h"
#include "design/RoadFixture.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "menus/Menu1Dlg.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SlopeStake.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"

// The data model's private fields, as the staking computation and the
// launchers would leave them.
class StakeBarTestAccess
{
public:
    // Holds a plain pointer, and the accessors below return references into the bar itself. A
    // write such as a.station() = 1010.0 therefore changes the bar, and a temporary wrapper, as in
    // StakeBarTestAccess(bar).current(), works just as well as a kept one.
    explicit StakeBarTestAccess(CStakeBar* b) : bar(b) {}
    CStakeBar* bar;
    Pnt& target() { return bar->m_targetPnt; }
    Pnt& current() { return bar->m_currentPnt; }
    int& kind() { return bar->m_targetKind; }
    int& pointStakeout() { return bar->m_pointStakeout; }
    int& byStationOffset() { return bar->m_byStationOffset; }
    int& slopeStaking() { return bar->m_slopeStaking; }
    AlignmentQV*& alignment() { return bar->m_alignment; }
    double& station() { return bar->m_targetStation; }
    double& offset() { return bar->m_targetOffset; }
    QString& targetText() { return bar->m_targetText; }
    bool& layoutDirty() { return bar->m_layoutDirty; }
};

namespace {

using B = CStakeBar;
using roadfix::kE0;
using roadfix::kN0;

// Fixture for the store tests. A test typically starts a stakeout, puts the position or the
// computed deltas straight into the bar, queues an answer for each dialog it expects, runs the
// command and then compares the raw file records added since a count taken beforehand.
class StakeStore : public StakeBarFixture
{
protected:
    void SetUp() override
    {
        StakeBarFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a fixture that is only half built.
        if (HasFatalFailure())
            return;
        stat = app->GetDuzStat();
        ASSERT_NE(stake, nullptr);
        ASSERT_NE(stat, nullptr);
        CSurveyUtility* units = app->GetUtility();
        // The report and information texts are compared as literals, so units, decimals and
        // station format are fixed here. With 3 decimals and station format 1, a station of 1012.5
        // reads 1+012.500 and a length of 0.25 reads 0.250m.
        units->SetUnitLen(UL_Metre);
        units->SetPrecLen(3);
        units->SetUnitAng(UA_DecDeg);
        units->SetPrecAng(4);
        units->SetStationFormat(1);
        app->SetInstrumentType(2);
        // Several expectations rest on this tolerance: the warning prints it as 0.025m, the height
        // test uses it as its limit, and the zoom box reaches this far north and south of a target
        // that has been hit.
        stake->SetTolerance(0.0254, 1);
        stake->ShowPointResultsDlg = 1;
        stake->StoreStakePoint = 1;
        slopestk_done();
        // The shot turns up again in the expected records: 45, 90 and 10 as AR, ZE and SD of the
        // SK record, and 1.5 as HR1.500 of the LS record.
        stat->StakeShot = Shot(45.0, 90.0, 10.0, 1.5);
    }
    // A plain point stakeout of a job point, the position set as the
    // computation sets it.
    void StakeJobPoint(const Pnt& p, const Pnt& position)
    {
        // The point is stored first and then looked up, so that the stakeout starts from the job's
        // own entry. The tests on naming and on marking the target as staked need a target that is
        // tied to a stored point; a loose one takes another path, as
        // AfterStoreWithoutAJobPointSkipsTheRestore shows.
        JobPoint(p);
        Pnt target;
        ASSERT_TRUE(doc->GetPoints()->LookupPnt(target, p.GetIdTxt()));
        bar->StakePoint(&target);
        StakeBarTestAccess(bar).current() = position;
        // The end of a stakeout reopens its launcher, which asks for an
        // instrument here; the launchers' own tests cover that road.
        bar->m_noReturn = 1;
    }
    // The raw file's records from `from` on, read back by the raw reader.
    QStringList Records(int from = 0)
    {
        CTDSRaw reader;
        // An unreadable raw file gives an empty list instead of a failure here. The tests that
        // compare record texts then fail on the missing lines.
        if (reader.OpenForJob(app->GetRawFile()->GetPath(), 1) != 1 || reader.Open(1) != 1)
            return {};
        reader.RewindRecords();
        QStringList out;
        QString line;
        while (reader.ReadRecord(line))
            out << line;
        reader.Close();
        // Cuts off the records that were there before. If nothing was added, from equals the size
        // and the result is an empty list.
        return out.mid(from);
    }
    // Reads the whole file again on each call. Take the count just before the action under test
    // and pass it to Records() afterwards, since the set-up may have written records of its own.
    int RecordCount() { return int(Records().size()); }
    // A straight that runs north from (kE0, kN0), with station 1000 at its start. A position's
    // station is therefore 1000 plus its northing above kN0, and its offset is its easting beyond
    // kE0, positive to the right: (kE0 + 2, kN0 + 10) is station 1010, 2.0 right.
    AlignmentQV* Line()
    {
        AlignmentQV* a = roadfix::AddAlignment(lx);
        roadfix::AddStraight(a, 100.0);
        return a;
    }
    DuzStat* stat = nullptr;
    LXDocQV lx;
};

// --- raw records per kind ---

TEST_F(StakeStore, PointStakeRecordOnlyWritesCfDeSdAndAnSkWithoutPoint)
{
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    stake->StoreStakePoint = 0; // record the stake only
    const int before = RecordCount();
    ModalScript::QueueAnswer(IDOK);
    bar->OnStore();
    // Nothing left in the queue proves that the report did open and took its answer. The same
    // check after other commands in these tests has the same purpose.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const QStringList lines = Records(before);
    // SD holds target minus position: 2000.0 - 2000.4 = -0.400 north, 1000.0 - 1000.3 = -0.300
    // east and 10.0 - 10.25 = -0.250 in height. CF carries the staked height as EL and the design
    // height as GD. FP is empty because no point is stored.
    EXPECT_EQ(lines, (QStringList{"CF,EL10.2500,GD10.0000", "DE,PN25,N 2000.000,E 1000.000,EL10.000,--KERB",
                                  "SD,ND-0.400,ED-0.300,LD-0.250", "LS,HI0.000,HR1.500",
                                  "SK,OP,FP,AR45.00000,ZE90.00000,SD10.0000,--"}));
    EXPECT_EQ(stat->LastKind, MK_PointStake);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), 1) << "no point stored";
}

TEST_F(StakeStore, StoredPointStakeNamesThePointInTheSkRecordAndMarksTheTargetStaked)
{
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    // The new name is the stake ID added to the target's number: 1000 + 25 = 1025. This is the
    // name expected in the FP field and in the job below.
    stake->SetStakeID("1000");
    app->SetCurrentCode("STK");
    const int before = RecordCount();
    // Answers are taken in the order in which they are queued, so the report's answer has to come
    // before the one for the store screen.
    ModalScript::QueueAnswer(IDOK); // the report: store
    ModalScript::QueueAnswer(IDOK); // the store screen
    bar->OnStore();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const QStringList lines = Records(before);
    // The same records as for a stake without a stored point, except for SK, which now names point
    // 1025 and ends with the current code STK.
    EXPECT_EQ(lines, (QStringList{"CF,EL10.2500,GD10.0000", "DE,PN25,N 2000.000,E 1000.000,EL10.000,--KERB",
                                  "SD,ND-0.400,ED-0.300,LD-0.250", "LS,HI0.000,HR1.500",
                                  "SK,OP,FP1025,AR45.00000,ZE90.00000,SD10.0000,--STK"}));
    CgPoint* stored = doc->GetPoints()->FindPoint("1025");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getPnt().GetX(), 1000.3, 1e-9);
    CgPoint* target = doc->GetPoints()->FindPoint("25");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(int(target->getRole()), int(crds_roleStaked));
    EXPECT_EQ(bar->EndRequests(), 1) << "a plain point stakeout ends after the store";
}

TEST_F(StakeStore, StationOffsetStakeWritesCfOeDeSd)
{
    AlignmentQV* line = Line();
    StakeBarTestAccess a(bar);
    // Starts a stakeout without a target. The fields that a launcher would fill are then set by
    // hand, which selects the kind of stake: here station and offset, with the plain point flag
    // off.
    bar->StakePoint(nullptr);
    a.pointStakeout() = 0;
    a.byStationOffset() = 1;
    a.alignment() = line;
    a.station() = 1010.0;
    a.offset() = 2.0;
    a.target() = Pnt("S1", kE0 + 2.0, kN0 + 10.0, 50.0);
    // The position lies 0.1 past the target station and 2.3 right of the line. OL becomes 2.300
    // and OE 2.3 - 2.0 = 0.300, while ST stays at the design station 1010.000; the 0.1 along the
    // line goes to Stake.AS, checked below.
    bar->WriteStakeResult(Pnt("", kE0 + 2.3, kN0 + 10.1, 50.2), 1);
    const QStringList lines = Records();
    ASSERT_GE(lines.size(), 4);
    // The whole file is read here instead of the part after a count, so the comparison takes the
    // last four records. The size assertion above keeps the start index from going negative.
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"CF,ST1010.000,OD1,OL2.300,EL50.2000,GD50.0000", "OE,ST1010.000,OE0.300",
                           "DE,PNS1,N 4000010.000,E 500002.000,EL50.000,--", "SD,ND-0.100,ED-0.300,LD-0.200"}));
    EXPECT_EQ(stat->LastKind, MK_StationOffsetStake);
    EXPECT_NEAR(stat->Stake.AS, 0.1, 1e-6);
    // Left of the line and on it.
    bar->WriteStakeResult(Pnt("", kE0 - 1.0, kN0 + 10.0, 50.0), 0);
    // OD gives the side of the line: 1 for right, 2 for left and 0 for on the line. An offset of
    // 0.0005 in the next step already counts as on the line.
    EXPECT_EQ(stat->Stake.OD, 2);
    bar->WriteStakeResult(Pnt("", kE0 + 0.0005, kN0 + 10.0, 50.0), 0);
    EXPECT_EQ(stat->Stake.OD, 0);
}

// A catch point 7.5 right, then the offset stake 2.0 beyond it: SL for the
// catch point (no offset-stake distance yet), the follow-up target at 9.5,
// and SR with DE and SD for the offset point, carrying the catch point's
// station, design values and slopes.
TEST_F(StakeStore, SlopeStakeFollowUpAndTheOffsetStakesRecords)
{
    AlignmentQV* line = Line();
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        // Mirrors the eastings, so that one set of distances serves both sides. Apart from the OD
        // digit and the sign of the easting difference, the records are expected to be the same
        // left and right.
        const double s = side == 1 ? 1.0 : -1.0;
        StakeBarTestAccess a(bar);
        bar->StakePoint(nullptr);
        a.pointStakeout() = 0;
        a.kind() = StakeTarget::Alignment;
        a.slopeStaking() = 1;
        a.alignment() = line;
        a.station() = 1020.0;
        a.targetText() = "CP";
        // The catch point lies 7.5 from the line at height 45.0, and the hinge 5.0 from it at
        // height 47.0. The staked position used below is off by 0.1 outwards, 0.2 along the line
        // and 0.1 in height, so that each field of the record gets a value of its own.
        a.target() = Pnt("", kE0 + s * 7.5, kN0 + 20.0, 45.0);
        bar->m_hingePnt = Pnt("", kE0 + s * 5.0, kN0 + 20.2, 47.0);
        const int before = RecordCount();
        bar->WriteStakeResult(Pnt("", kE0 + s * 7.6, kN0 + 20.2, 45.1), 1);
        const QStringList catchLines = Records(before);
        ASSERT_EQ(catchLines.size(), 1);
        // pending values: no reference elevation yet (VC) and no offset-stake
        // distance (OL 0, hence SL).
        EXPECT_EQ(catchLines[0], QString("SL,ST1020.000,OD%1,EL45.100,GD45.000,AS0.200,HH2.600,VH-1.900,HC7.600,"
                                         "VC-99999999.000,CF1,DS1.000000,OB1.368421")
                                     .arg(side));
        // The alignment's offset-stake distance of 2.0, as roads will give it.
        stat->Stake.OL = 2.0;
        // With HC at 7.5 and OL at 2.0 the follow-up target belongs 9.5 from the line, on the same
        // side as the catch point.
        stat->Stake.HC = 7.5;
        // The bar keeps counting its end requests through both passes of the loop, so the check
        // compares with the count at this point and not with a fixed number.
        const int ends = bar->EndRequests();
        ModalScript::QueueAnswer([](CDialog* d, const QString& text) {
            EXPECT_NE(dynamic_cast<CPrompt*>(d), nullptr);
            EXPECT_TRUE(text.contains(CLoadStr(32128))) << text.toStdString();
            return IDOK;
        });
        bar->AfterStore();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(bar->EndRequests(), ends + 1);
        // This flag is what the end of the catch point leaves behind for the next write, which
        // then gives an SR record with DE and SD instead of a single SL record.
        EXPECT_EQ(bar->m_offsetStake, 1);
        EXPECT_EQ(bar->m_followUp, 0) << "the end took the follow-up and cleared it";
        EXPECT_EQ(bar->m_returnAlignment, line);
        EXPECT_EQ(bar->m_savedTargetText, CLoadStr(24674) + "CP");
        EXPECT_EQ(bar->TargetKind(), StakeTarget::Point);
        EXPECT_NEAR(bar->TargetPnt().GetX(), kE0 + s * 9.5, 1e-9);
        EXPECT_NEAR(bar->TargetPnt().GetY(), kN0 + 20.0, 1e-9);
        // The follow-up target takes the height staked at the catch point, 45.1, not the design
        // height 45.0, whereas its northing stays at the design station.
        EXPECT_NEAR(bar->TargetPnt().GetZ(), 45.1, 1e-9);
        EXPECT_EQ(bar->TargetPnt().GetIdTxt(), CLoadStr(24675));

        const int offsetBefore = RecordCount();
        bar->WriteStakeResult(Pnt("", kE0 + s * 9.52, kN0 + 20.2, 45.03), 1);
        const QStringList offsetLines = Records(offsetBefore);
        ASSERT_EQ(offsetLines.size(), 3) << offsetLines.join('\n').toStdString();
        // Fields measured at the offset point are new: EL 45.030, HC 9.520 and HH 9.52 - 5.0 =
        // 4.520. VH and OB keep the catch point's -1.900 and 1.368421; worked out afresh from the
        // height 45.03, VH would be -1.970.
        EXPECT_EQ(offsetLines[0], QString("SR,ST1020.000,OD%1,EL45.030,GD45.000,AS0.200,HH4.520,VH-1.900,HC9.520,"
                                          "VC-99999999.000,CF1,DS1.000000,OB1.368421,OL2.000")
                                      .arg(side));
        EXPECT_EQ(offsetLines[1], QString("DE,PNOffset stake,N 4000020.000,E %1,EL45.100,--")
                                      .arg(QString::number(kE0 + s * 9.5, 'f', 3)));
        // Target minus position again: 20.0 - 20.2 = -0.200 north and 45.1 - 45.03 = 0.070 in
        // height. The easting gives 9.5 - 9.52 = -0.020 on the right and, mirrored, 0.020 on the
        // left.
        EXPECT_EQ(offsetLines[2], QString("SD,ND-0.200,ED%1,LD0.070").arg(side == 1 ? "-0.020" : "0.020"));
        EXPECT_EQ(stat->LastKind, MK_SlopeStake);
        EXPECT_EQ(bar->TargetText(), CLoadStr(24674) + "CP");
        // The flag outlives the write, so it is cleared by hand; the second pass has to begin as a
        // catch point stake again.
        bar->m_offsetStake = 0;
    }
}

// --- the store's guards ---

TEST_F(StakeStore, StoreGuardsCancelsAndRepeats)
{
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    const int before = RecordCount();

    // No plan position: refused, and storing is not left blocked.
    bar->StorePoint(Pnt("", NOVALUE, 2000.0, 10.0));
    // StoreRunning is the guard against a second store. It has to drop on the early exit as well,
    // or the stores further down would be ignored.
    EXPECT_FALSE(CStakeBar::StoreRunning());

    // The report cancelled: nothing written, no follow-up.
    ModalScript::QueueAnswer(IDCANCEL);
    bar->OnStore();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(RecordCount(), before);
    EXPECT_EQ(bar->EndRequests(), 0);

    // The store screen cancelled: nothing written, no follow-up.
    ModalScript::QueueAnswer(IDOK);
    // The report is accepted first, so this covers a cancel at the later step: the records must
    // not be written before the store screen has been confirmed too.
    ModalScript::QueueAnswer(IDCANCEL);
    bar->OnStore();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(RecordCount(), before);
    EXPECT_EQ(bar->EndRequests(), 0);
    EXPECT_NE(int(doc->GetPoints()->FindPoint("25")->getRole()), int(crds_roleStaked));

    // A second store while the report is open is ignored.
    stake->StoreStakePoint = 0;
    // Starts at -1 so that the check below also fails if the report never opens. While the report
    // is open one answer should still be waiting; 0 would mean that the nested store had opened a
    // report of its own and used it up.
    int nested = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        bar->StoreCurrentPosition();
        nested = ModalScript::PendingAnswers();
        return IDOK;
    });
    ModalScript::QueueAnswer(IDOK); // would be taken by a second report
    bar->OnStore();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 1);
    // Removes the unused answer, so that it cannot be handed to a dialog that opens later.
    ModalScript::Clear();
    // The five records are CF, DE, SD, LS and SK of a single stake; two stakes would have added
    // ten.
    EXPECT_EQ(RecordCount(), before + 5);
    EXPECT_FALSE(CStakeBar::StoreRunning());
}

TEST_F(StakeStore, AfterStoreWithoutAJobPointSkipsTheRestore)
{
    app->SetInstrumentType(4);
    // This point is passed to the bar without being put in the job, so after the store there is no
    // job point to mark as staked, and none may be created either. The stakeout still ends as any
    // plain point stakeout does.
    const Pnt loose("Q9", 10.0, 20.0, 1.0);
    bar->StakePoint(&loose);
    bar->m_noReturn = 1; // as in StakeJobPoint
    bar->AfterStore();
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), 0);
    EXPECT_EQ(bar->EndRequests(), 1);
    // A plain alignment stakeout stays on the bar.
    StakeBarTestAccess a(bar);
    a.pointStakeout() = 0;
    a.kind() = StakeTarget::Alignment;
    bar->AfterStore();
    EXPECT_EQ(bar->EndRequests(), 1);
}

// --- the report ---

TEST_F(StakeStore, ReportTextsPerKind)
{
    StakeBarTestAccess a(bar);
    // The expected miss is the plan distance of the first case: 0.3 east and 0.4 north give
    // 0.500m, against the tolerance of 0.0254 printed as 0.025m.
    const QString warning = CLoadStr(15330) + CLoadStr(15331) + CLoadStr(15332).arg("0.500m", "0.025m") + CLoadStr(15330);

    // 2011 outside the tolerance.
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    // The write comes first in each part of this test because it sets the kind of stake, and with
    // it the values, that the report is then built from. Changing the bar's fields without another
    // write could leave the report on the previous kind.
    bar->WriteStakeResult(a.current(), 0);
    B::StakeReport r = bar->BuildStakeReport();
    EXPECT_FALSE(r.within);
    EXPECT_EQ(r.title, "Point Stake Report");
    EXPECT_EQ(r.body, warning
                          + "Point: 25 KERB\r\nCut(-)/Fill(+): -0.250m\r\nElevations\r\n  Design: 10.000m\r\n"
                            "  Staked: 10.250m\r\ndN: -0.400m\r\ndE: -0.300m\r\n");

    // 2012: the deltas of the computation.
    a.kind() = StakeTarget::Alignment;
    a.pointStakeout() = 0;
    // The along delta is printed as the station, 1+012.500. The offset appears without its sign,
    // 1.250m, and the height difference with its sign turned, -0.125m.
    bar->m_deltaA = 1012.5;
    bar->m_deltaB = -1.25;
    bar->m_deltaZ = 0.125;
    bar->WriteStakeResult(a.current(), 0);
    r = bar->BuildStakeReport();
    // The position is still 0.5 away from point 25 here, so the result shows that the plan miss of
    // the former target is not used for an alignment.
    EXPECT_TRUE(r.within) << "an alignment stake is always within";
    EXPECT_EQ(r.title, "Alignment Stake Report");
    EXPECT_EQ(r.body, "Station: 1+012.500\r\nOffset: 1.250m\r\nCut(-)/Fill(+): -0.125m\r\n");

    // 2013.
    AlignmentQV* line = Line();
    a.kind() = StakeTarget::Point;
    a.byStationOffset() = 1;
    a.alignment() = line;
    a.station() = 1010.0;
    a.offset() = 2.0;
    a.target() = Pnt("S1", kE0 + 2.0, kN0 + 10.0, 50.0);
    a.current() = Pnt("", kE0 + 2.3, kN0 + 10.1, 50.2);
    bar->WriteStakeResult(a.current(), 0);
    r = bar->BuildStakeReport();
    EXPECT_EQ(r.title, "Station/Offset Stake Report");
    // Comparing just the end leaves open what stands before the station block, such as a tolerance
    // warning. The numbers are 10.1 along the line, 2.3 right of it, and 50.2 - 50.0 = 0.200m as
    // the cut.
    EXPECT_TRUE(r.body.endsWith("Station\r\n  Design: 1+010.000\r\n  Staked: 1+010.100\r\nOffset\r\n"
                                "  Design: 2.000m\r\n  Staked: 2.300m\r\n  Side: Right\r\nCut: 0.200m\r\n"))
        << r.body.toStdString();

    // 2014.
    a.byStationOffset() = 0;
    a.kind() = StakeTarget::Alignment;
    a.slopeStaking() = 1;
    a.station() = 1020.0;
    a.target() = Pnt("", kE0 + 7.5, kN0 + 20.0, 45.0);
    bar->m_hingePnt = Pnt("", kE0 + 5.0, kN0 + 20.2, 47.0);
    bar->WriteStakeResult(Pnt("", kE0 + 7.6, kN0 + 20.2, 45.1), 0);
    r = bar->BuildStakeReport();
    EXPECT_EQ(r.title, "Slope Stake Report");
    // The staked slope is 2.6 / 1.9 = 1.3684 and the station 1020.2. The height from the centre
    // line has no value yet, so the report prints a dash in its place.
    EXPECT_TRUE(r.body.endsWith("Fill slope\r\n  Design: 1.0000\r\n  Staked: 1.3684\r\nStation\r\n  Design: 1+020.000\r\n"
                      "  Staked: 1+020.200\r\nFrom hinge\r\n  Horizontal: 2.600m\r\n  Fill        1.900m\r\n"
                      "From centre line\r\n  Horizontal: 7.600m\r\n  Fill        -\r\n"))
        << r.body.toStdString();
}

// A point stake reports its station and offset on the work-area alignment;
// without one nothing is added.
TEST_F(StakeStore, ReportNamesTheSelectedAlignment)
{
    AlignmentQV* line = Line();
    doc->SetWorkAreaObject(line);
    // The target lies at station 1010.000 and the position at 1010.001. The expected 1+010.000
    // therefore belongs to the target and not to the staked position.
    StakeJobPoint(Pnt("25", kE0 + 2.0, kN0 + 10.0, 10.0, "KERB"), Pnt("", kE0 + 2.0, kN0 + 10.001, 10.0));
    bar->WriteStakeResult(StakeBarTestAccess(bar).current(), 0);
    EXPECT_TRUE(bar->BuildStakeReport().body.endsWith(
        "Selected Alignment:\r\r\n  Name    CL\r\r\n  Station 1+010.000\r\r\n  Offset  2.000m\r\r\n"))
        << bar->BuildStakeReport().body.toStdString();
    // No new result is written before the report is built again, so this also shows that the
    // alignment is looked up each time a report is built.
    doc->SetWorkAreaObject(nullptr);
    EXPECT_FALSE(bar->BuildStakeReport().body.contains("Selected Alignment:"));
}

// The instrument bar's store command stores the stake bar's position.
TEST_F(StakeStore, InstrumentBarStoreGoesThroughTheStakeBar)
{
    CT2DialogBar* instrumentBar = QVGetInstrumentBar();
    ASSERT_NE(instrumentBar, nullptr);
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    stake->StoreStakePoint = 0;
    const int before = RecordCount();
    ModalScript::QueueAnswer(IDOK);
    instrumentBar->OnStoreStake();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // value(0) gives an empty string if no record was added, so a store that did nothing shows up
    // as a failed comparison and not as an index out of range.
    EXPECT_EQ(Records(before).value(0), "CF,EL10.2500,GD10.0000");
}

// Height targets are judged by their vertical miss, and a missing value is
// never printed as a number.
TEST_F(StakeStore, HeightTargetsAreJudgedVertically)
{
    app->SetInstrumentType(4);
    StakeBarTestAccess a(bar);
    frame->ShowStakeElevationBar(1, 12.5, QString());
    // The limit itself counts as within: 0.0254 passes and 0.0255 does not. A missing difference
    // must come out as outside, not as a miss of zero.
    for (const auto& [dz, within] :
         {std::pair{0.01, true}, std::pair{0.0254, true}, std::pair{0.0255, false}, std::pair{NOVALUE, false}}) {
        SCOPED_TRACE(dz);
        bar->m_deltaZ = dz;
        // The position is the same in each case, just 0.01 above the target height of 12.5, so the
        // changing verdict can come from m_deltaZ alone.
        a.current() = Pnt("", 1000.0, 2000.0, 12.51);
        bar->WriteStakeResult(a.current(), 0);
        EXPECT_EQ(stat->LastKind, MK_PointStake);
        const B::StakeReport r = bar->BuildStakeReport();
        EXPECT_EQ(r.within, within);
        // NOVALUE would print as a long row of nines, as it does in the VC field of the raw
        // records, so this text gives away a missing value that was formatted like a number.
        EXPECT_FALSE(r.body.contains("99999")) << r.body.toStdString();
    }
    frame->ShowStakeElevationBar(0, 0, QString());
}

// The staked-point report judges the miss as the bar's distance row showed
// it: a miss of exactly the tolerance is within in both, a hair more is
// outside in both.
TEST_F(StakeStore, TheReportJudgesTheMissAsTheBarShowedIt)
{
    constexpr COLORREF kGreen = 0x8000, kRed = 255;
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.3, 2000.4, 10.25));
    bar->WriteStakeResult(StakeBarTestAccess(bar).current(), 0);
    // Computed from the same coordinates instead of written as 0.5. In floating point 1000.3 -
    // 1000.0 is not exactly 0.3, so a literal 0.5 might fall on either side of the real miss and
    // spoil the case of exact equality.
    const double miss = std::hypot(1000.3 - 1000.0, 2000.4 - 2000.0);
    struct Case
    {
        double tolerance;
        bool within;
    };
    for (const Case& c : {Case{miss, true}, Case{miss + 1e-6, true}, Case{miss - 1e-6, false}}) {
        SCOPED_TRACE(c.tolerance - miss);
        // The tolerance changes after the result was written and the report is just built anew, so
        // the verdict has to be reached while building and not be kept from the write.
        stake->SetTolerance(c.tolerance, 1);
        QString labels[3], values[3];
        COLORREF colours[3] = {};
        ASSERT_EQ(bar->FormatStakeRow(B::DisplayNorthEast, labels, values, colours), 1);
        EXPECT_EQ(colours[1], c.within ? kGreen : kRed) << "the distance on the bar";
        const B::StakeReport r = bar->BuildStakeReport();
        EXPECT_EQ(r.within, c.within) << "the report";
        EXPECT_EQ(r.body.contains(CLoadStr(15331)), !c.within) << r.body.toStdString();
    }
}

TEST_F(StakeStore, CheckBoxOutcomes)
{
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.001, 2000.0, 10.0));
    struct Case
    {
        // In order: the two settings before the call, whether the box is ticked, and the code with
        // which the dialog closes. The next line holds the expected return value and the settings
        // afterwards.
        int show, store, tick, end;
        int result, showAfter, storeAfter;
        bool dialog;
    };
    // On OK the result is 0 if StoreStakePoint is set and 1 if not; a cancel gives 2 and drops the
    // tick, so the first setting stays 1. Code 2624 gives 1 even with storing on, and it turns
    // StoreStakePoint off only if the box is ticked. With ShowPointResultsDlg at 0 no dialog
    // opens, and the result follows the store setting directly.
    const Case cases[] = {
        {1, 1, 0, IDOK, 0, 1, 1, true},    {1, 1, 1, IDOK, 0, 0, 1, true},   {1, 0, 1, IDOK, 1, 0, 0, true},
        {1, 0, 0, IDOK, 1, 1, 0, true},    {1, 1, 1, IDCANCEL, 2, 1, 1, true}, {1, 1, 1, 2624, 1, 0, 0, true},
        {1, 1, 0, 2624, 1, 1, 1, true},    {0, 0, 0, IDOK, 1, 0, 0, false},  {0, 1, 0, IDOK, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << c.store << c.tick << c.end);
        // Both settings are put back for each case, because ShowStakeResults itself changes them
        // when the box is ticked.
        stake->ShowPointResultsDlg = c.show;
        stake->StoreStakePoint = c.store;
        bool shown = false, footer = false;
        if (c.dialog)
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                auto* viewer = dynamic_cast<CTextDlg*>(d);
                shown = viewer != nullptr;
                if (viewer) {
                    footer = viewer->IsFooterCheckBox() && viewer->FooterCheckBox().IsCreated();
                    EXPECT_EQ(viewer->GetTitle(), "Point Stake Report");
                    // Ticked as a tap does: the box tells the dialog.
                    if (auto* box = qobject_cast<QCheckBox*>(viewer->FooterCheckBox().GetWidget()); box && c.tick)
                        box->click();
                }
                return c.end;
            });
        EXPECT_EQ(bar->ShowStakeResults(StakeBarTestAccess(bar).current()), c.result);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(shown, c.dialog);
        EXPECT_EQ(footer, c.dialog) << "within tolerance: the footer is a check box";
        EXPECT_EQ(stake->ShowPointResultsDlg, c.showAfter);
        EXPECT_EQ(stake->StoreStakePoint, c.storeAfter);
    }
    // Outside the tolerance the footer is empty: no check box.
    StakeBarTestAccess(bar).current() = Pnt("", 1000.5, 2000.0, 10.0);
    // A miss of 0.5 opens the report even though the setting says not to show it. The last case of
    // the table left StoreStakePoint at 1, hence the result 0 on OK.
    stake->ShowPointResultsDlg = 0;
    // Starts as true so that the final check fails if the report never opens.
    bool footer = true;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* viewer = dynamic_cast<CTextDlg*>(d);
        footer = viewer && viewer->IsFooterShown();
        return IDOK;
    });
    EXPECT_EQ(bar->ShowStakeResults(StakeBarTestAccess(bar).current()), 0);
    EXPECT_FALSE(footer);
}

TEST_F(StakeStore, NamesOfStakedPoints)
{
    // The name to fall back on when no valid sum can be formed. Several cases in a row expect 500,
    // so preparing a point must not use the number up.
    app->GetTraverseCtrl()->SetNextPointIdText("500", 0, 0);
    app->SetCurrentCode("STK");
    struct Case
    {
        QString target;
        bool stored;
        QString add, name;
    };
    // The sum is formed digit by digit in effect: the 32-digit name plus 1 keeps each digit, far
    // beyond a 64-bit integer. A name that is not a number, A7, yields the stake ID itself;
    // leading zeros are lost, so 007 + 3 is 10; an empty stake ID gives the next point ID.
    const Case cases[] = {
        {"25", true, "1000", "1025"},
        {"A7", true, "1000", "1000"},
        {"12345678901234567890123456789012", true, "1", "12345678901234567890123456789013"},
        {"99999999999999999999999999999999", true, "1", "500"}, // 33 digits: no valid name
        {"25", true, "", "500"},
        {"25", false, "1000", "500"}, // not a stored point
        {"007", true, "3", "10"},
    };
    // Prepares a point for the given target. It goes in with another name and with reference 7, so
    // that the checks show both being replaced, and the target counts as a job point only when its
    // own reference is set.
    auto name = [&](const QString& targetName, bool stored) {
        Pnt target(targetName, 1.0, 2.0, 3.0);
        if (stored)
            target.SetRef(1);
        bar->StakePoint(nullptr);
        StakeBarTestAccess(bar).target() = target;
        Pnt p("old", 1.0, 2.0, 3.0);
        p.SetRef(7);
        bar->PrepareStakedPoint(p);
        EXPECT_EQ(p.GetRef(), 0);
        EXPECT_EQ(p.GetDesc(), "STK");
        return p.GetIdTxt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.target + " + " + c.add).toStdString());
        stake->SetStakeID(c.add);
        EXPECT_EQ(name(c.target, c.stored), c.name);
    }
    // A sum that names a stored point gives way to the next point ID.
    JobPoint(Pnt("1025", 5.0, 5.0, 0.0));
    // 25 + 1000 would be 1025 again, but that name now exists in the job, so the prepared point
    // must not take it.
    stake->SetStakeID("1000");
    EXPECT_EQ(name("25", true), "500");
}

// --- commands ---

TEST_F(StakeStore, MethodMenuEntriesByInstrumentKind)
{
    struct Case
    {
        int kind, robotic;
        std::vector<int> ids;
    };
    // No model with continuous measurement is connected.
    const Case cases[] = {
        {2, 0, {2, 3, 0}}, {2, 1, {2, 0}},    {3, 0, {2, 3, 0}}, {3, 1, {2, 0}},
        {4, 1, {2, 1, 0}}, {32, 0, {2, 1, 0}}, {16, 1, {2, 0}},  {256, 0, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // MethodMenuEntries takes no arguments and works from the instrument type and the robotic
        // setting, so both are set before each call.
        app->SetInstrumentType(c.kind);
        stake->RoboticMode = c.robotic;
        std::vector<int> ids;
        for (const B::MenuEntry& e : B::MethodMenuEntries())
            ids.push_back(e.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(StakeStore, ChoosingAMethodAndTheSameMethodAgain)
{
    // Type 3 without robotic mode offers the methods 2, 3 and 0 in this order, which is why index
    // 1 in the script below means method 3.
    app->SetInstrumentType(3);
    stake->RoboticMode = 0;
    stake->SetStakeSystem(0);
    const Pnt target("P7", 1010.0, 2020.0, 12.5);
    bar->StakePoint(&target);
    EXPECT_EQ(bar->Method(), 0);
    StakeBarTestAccess a(bar);
    a.current() = Pnt("", 1010.2, 2020.1, 12.5);
    QStringList labels;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(d);
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return 2;
        EXPECT_EQ(menu->GetTitle(), CLoadStr(21461));
        for (int i = 0; i < menu->GetItemCount(); ++i)
            labels << menu->GetItemLabel(i);
        menu->ChooseItem(1); // id 3
        return CMenu1Dlg::ResultChosen;
    });
    bar->OnSelectMethod();
    EXPECT_EQ(labels, (QStringList{CLoadStr(21458), CLoadStr(21459), CLoadStr(21456)}));
    EXPECT_EQ(bar->Method(), 3);
    EXPECT_FALSE(bar->CurrentPnt().IsDefined()) << "method 3 clears the position";
    EXPECT_EQ(stake->GetStakeSystem(), 2) << "kept as 2";
    EXPECT_EQ(bar->m_displayMask, 0);
    EXPECT_EQ(frame->IsStakeViewShown(), 1);

    // The same method again changes nothing.
    bar->m_displayMask = 99;
    a.layoutDirty() = false;
    EXPECT_EQ(bar->SetNavigationMethod(3), 3);
    EXPECT_EQ(bar->m_displayMask, 99);
    EXPECT_FALSE(bar->LayoutDirty());
    // Method 0 on a total station without tracking: mask 7, the view hidden.
    EXPECT_EQ(bar->SetNavigationMethod(0), 3);
    EXPECT_EQ(bar->m_displayMask, 7);
    EXPECT_EQ(frame->IsStakeViewShown(), 0);
    app->SetInstrumentType(4);
    // Method 0 is already active, and choosing it again would leave the mask alone. Clearing this
    // flag makes the call work the mask out anew for type 4: 2 + 4 = 6, without the 1 for the
    // angle row.
    bar->m_methodSet = 0;
    bar->SetNavigationMethod(0);
    EXPECT_EQ(bar->m_displayMask, 6) << "a receiver has no angle rows";

    // A cancelled menu changes nothing.
    ModalScript::QueueAnswer(CMenu1Dlg::ResultCancel);
    bar->OnSelectMethod();
    EXPECT_EQ(bar->Method(), 0);
}

TEST_F(StakeStore, NoNextPointIsToldAndTheStakeoutGoesOn)
{
    const Pnt target("P7", 1010.0, 2020.0, 12.5);
    bar->StakePoint(&target);
    for (const auto& [index, text] : {std::pair{0, 15072}, std::pair{1, 15300}}) {
        SCOPED_TRACE(index);
        QStringList told;
        // The initialiser makes a plain copy, because before C++20 a lambda cannot capture a
        // structured binding directly. The size capture in the screenshot test is written this way
        // for the same reason.
        ModalScript::QueueAnswer([index = index](CDialog* d, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d);
            EXPECT_NE(menu, nullptr);
            if (menu) {
                EXPECT_EQ(menu->GetItemCount(), 6);
                menu->ChooseItem(index);
            }
            return CMenu1Dlg::ResultChosen;
        });
        // Queued after the menu's answer, since the message appears once the menu has closed. The
        // text it shows ends up in told.
        QueueTold(told, 1);
        bar->OnSelectNextPoint();
        EXPECT_EQ(told, QStringList{CLoadStr(text)});
        EXPECT_EQ(bar->TargetPnt().GetIdTxt(), "P7");
    }
    ModalScript::QueueAnswer(CMenu1Dlg::ResultCancel);
    bar->OnSelectNextPoint();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(bar->TargetPnt().GetIdTxt(), "P7");
}

// The menu's job-point searches move the stakeout to the point they find.
TEST_F(StakeStore, NextPointMenuStakesTheJobPointFound)
{
    app->SetInstrumentType(4);
    JobPoint(Pnt("P2", 1020.0, 2000.0, 10.0));
    JobPoint(Pnt("P3", 1100.0, 2100.0, 10.0));
    // P1 goes into the job last, so P2 does not follow it in the order of storing, yet P2 is the
    // one expected next.
    StakeJobPoint(Pnt("P1", 1000.0, 2000.0, 10.0), Pnt("", 1000.2, 2000.1, 10.0));
    const auto choose = [this](int index) {
        ModalScript::QueueAnswer([index](CDialog* d, const QString&) {
            if (auto* menu = dynamic_cast<CMenu1Dlg*>(d))
                menu->ChooseItem(index);
            return CMenu1Dlg::ResultChosen;
        });
        bar->OnSelectNextPoint();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    };
    choose(2); // the next job point after the target
    EXPECT_EQ(bar->TargetPnt().GetIdTxt(), "P2");
    EXPECT_EQ(bar->TargetKind(), StakeTarget::Point);
}

TEST_F(StakeStore, ZoomBoxes)
{
    const Pnt target("P7", 1000.0, 2000.0, 12.5);
    bar->StakePoint(&target);
    StakeBarTestAccess a(bar);
    Pnt p, q;
    EXPECT_FALSE(bar->ZoomBox(&p, &q)) << "no position";
    a.current() = Pnt("", 1000.3, 2000.4, 12.5);
    // The box is chosen by this stored distance. Above the tolerance it spans from the position
    // (p) to the target (q).
    bar->m_horzDist = 0.5;
    ASSERT_TRUE(bar->ZoomBox(&p, &q));
    EXPECT_EQ(p.GetX(), 1000.3);
    EXPECT_EQ(q.GetY(), 2000.0);
    // Now the distance is below 0.0254, though the points themselves have not moved. The box
    // becomes the target plus and minus the tolerance in northing, 2000.0254 to 1999.9746, with
    // both eastings on the target.
    bar->m_horzDist = 0.01;
    ASSERT_TRUE(bar->ZoomBox(&p, &q));
    EXPECT_DOUBLE_EQ(p.GetY(), 2000.0254);
    EXPECT_DOUBLE_EQ(q.GetY(), 1999.9746);
    EXPECT_EQ(p.GetX(), 1000.0);
    EXPECT_EQ(q.GetX(), 1000.0);
    bar->OnZoom();
    EXPECT_EQ(bar->IsActive(), 1);
    // An alignment without a point on it yet shows nothing.
    a.kind() = StakeTarget::Alignment;
    EXPECT_FALSE(bar->ZoomBox(&p, &q));
}

TEST_F(StakeStore, InformationTexts)
{
    StakeBarTestAccess a(bar);
    const Pnt target("P7", 1000.0, 2000.0, 12.5, "KERB");
    // Opens the information text, hands back what the viewer shows and closes it again. The text
    // stays empty if another dialog appears, so the comparisons that follow would fail.
    auto info = [&] {
        QString text;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* viewer = dynamic_cast<CTextDlg*>(d);
            EXPECT_NE(viewer, nullptr);
            if (viewer) {
                text = viewer->GetText();
                EXPECT_EQ(viewer->GetTitle(), CLoadStr(24606));
            }
            return IDCANCEL;
        });
        bar->OnInfo();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        return text;
    };
    // A point from the point bar on a total station.
    app->SetInstrumentType(2);
    bar->StakePoint(&target);
    // With the plain point flag on, OnInfo would open the stake list and not this text, so the
    // flag is cleared although the target is a point.
    a.pointStakeout() = 0;
    // A zenith angle of 90 degrees means a level sight, so the slope and the horizontal distance
    // are both expected as 10.000m.
    bar->m_targetShot = Shot(30.0, 90.0, 10.0);
    const QString ts = info();
    EXPECT_TRUE(ts.startsWith("Target point\r\r\n  Name: P7\r\r\n  Desc: KERB\r\r\n  North       2000.000m\r\r\n"))
        << ts.toStdString();
    EXPECT_TRUE(ts.contains("Turn to target\r\r\n  HA: ")) << ts.toStdString();
    EXPECT_TRUE(ts.contains("  SD: 10.000m\r\r\n  HD: 10.000m\r\r\n")) << ts.toStdString();
    // Looks for a line end without the second carriage return; the text must use the doubled form
    // throughout.
    EXPECT_FALSE(ts.contains(QRegularExpression("[^\r]\r\n")));
    // GNSS: no observation block.
    app->SetInstrumentType(4);
    EXPECT_FALSE(info().contains("Turn to target"));
    // A station-and-offset target: its station and offset to go first.
    AlignmentQV* line = Line();
    a.byStationOffset() = 1;
    a.alignment() = line;
    a.station() = 1010.0;
    a.offset() = 2.0;
    a.targetText() = "1+010.000 R 2.000m";
    a.target() = Pnt("", kE0 + 2.0, kN0 + 10.0, 50.0);
    // The position is at station 1009 and 2.5 right, the target at 1010 and 2.0 right. That leaves
    // 1.000m to go ahead and 0.500m to go in, towards the line.
    a.current() = Pnt("", kE0 + 2.5, kN0 + 9.0, 50.0);
    EXPECT_TRUE(info().startsWith("Target: 1+010.000 R 2.000m\r\r\nStn 1+009.000 R 2.500  Go ahead 1.000m\r\r\n"
                                  "Go in 0.500m\r\r\n\r\r\nTarget point\r\r\n"));
    // A plain point stakeout opens the stake list instead.
    a.pointStakeout() = 1;
    bar->OnInfo();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(StakeStore, StationOffsetTexts)
{
    AlignmentQV* line = Line();
    StakeBarTestAccess a(bar);
    bar->StakePoint(nullptr);
    a.alignment() = line;
    // The point lies on the line while most cases ask for an offset of 2.0 or -2.0. The expected
    // texts follow the station and offset fields, not these coordinates.
    a.target() = Pnt("", kE0, kN0 + 10.0, 0.0);
    struct Case
    {
        double targetStation, targetOffset, e, n;
        QString text;
    };
    // In and out are meant relative to the line, so the sizes of the offsets are compared: from
    // 2.5 left to 2.0 left is 0.500m in, and from 1.0 left it is 1.000m out. A target offset of
    // zero on the line gives no offset sentence at all.
    const Case cases[] = {
        {1010.0, 2.0, kE0 + 2.0, kN0 + 10.0, "Stn 1+010.000 R 2.000  On station\r\r\nOn offset\r\r\n"},
        {1010.0, 2.0, kE0 + 1.5, kN0 + 12.0, "Stn 1+012.000 R 1.500  Go back 2.000m\r\r\nGo out 0.500m\r\r\n"},
        {1010.0, -2.0, kE0 - 2.5, kN0 + 10.0, "Stn 1+010.000 L 2.500  On station\r\r\nGo in 0.500m\r\r\n"},
        {1010.0, -2.0, kE0 - 1.0, kN0 + 10.0, "Stn 1+010.000 L 1.000  On station\r\r\nGo out 1.000m\r\r\n"},
        {1010.0, 0.0, kE0, kN0 + 10.0, "Stn 1+010.000 on line 0.000  On station\r\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        a.station() = c.targetStation;
        a.offset() = c.targetOffset;
        a.current() = Pnt("", c.e, c.n, 0.0);
        EXPECT_EQ(bar->GetStationOffsetText(), c.text);
    }
    a.current() = Pnt();
    EXPECT_EQ(bar->GetStationOffsetText(), QString());
}

TEST_F(StakeStore, ExitAndSettingsHandBack)
{
    bar->StakePoint(nullptr);
    bar->m_noReturn = 1; // as in StakeJobPoint
    // The end flag is the opposite of this setting: 1 when the layout dialog is not to be shown, 0
    // when it is.
    stake->ShowPointLayoutDlg = 0;
    bar->OnExit();
    EXPECT_EQ(bar->LastEndFlag(), 1);
    stake->ShowPointLayoutDlg = 1;
    bar->OnExit();
    EXPECT_EQ(bar->LastEndFlag(), 0);
    // After OK the reference mode 6 of a point stakeout goes back to 0, and
    // a changed slope needs activating again.
    stake->SetRefMode(StakeRefMode::Alignment);
    // Makes sure that the mode really is 6 beforehand; otherwise the check at the end could pass
    // without anything having been reset.
    ASSERT_EQ(stake->GetRefMode(), 6);
    bar->m_slopeNeedsActivate = 0;
    bar->m_savedCutSlope = stake->GetCutSlope();
    // The saved cut slope matches the present one and the saved fill slope differs by 1.0, so a
    // change in one of the two has to be enough.
    bar->m_savedFillSlope = stake->GetFillSlope() + 1.0;
    bar->OnSettingsChanged(1);
    EXPECT_EQ(bar->m_slopeNeedsActivate, 1);
    EXPECT_NE(stake->GetRefMode(), 6);
    EXPECT_EQ(bar->IsActive(), 1);
}

// The GNSS measure dialog's stake members reach the bar.
TEST_F(StakeStore, GnssMeasureHostReachesTheBar)
{
    G2MeasureHost& h = g2MeasureHost();
    // Each callback is tested before it is used, because calling one that was never set would end
    // the test program instead of failing this test.
    ASSERT_TRUE(h.confirmStakeStore && h.setStakePointId && h.recordStakedPoint && h.afterStakeStore);
    app->SetInstrumentType(4);
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.001, 2000.0, 10.0));
    stake->ShowPointResultsDlg = 0;
    stake->StoreStakePoint = 0;
    // The point is just 0.001 off, and both the report and the storing are switched off, so the
    // answer 1 comes without a dialog and none is queued.
    EXPECT_EQ(h.confirmStakeStore(Pnt("", 1000.001, 2000.0, 10.0)), 1);
    const int before = RecordCount();
    h.recordStakedPoint(Pnt("", 1000.001, 2000.0, 10.0));
    EXPECT_EQ(Records(before).value(0), "CF,EL10.0000,GD10.0000");
    h.afterStakeStore();
    // The target is marked as staked although no new point was stored, so the mark depends on the
    // follow-up call and not on StoreStakePoint.
    EXPECT_EQ(int(doc->GetPoints()->FindPoint("25")->getRole()), int(crds_roleStaked));
}

TEST_F(StakeStore, ScreensOfTheReportAndTheMethodMenu)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    // A miss of 0.001 is within the tolerance, so the picture shows the report in the form that
    // has the check box in its footer.
    StakeJobPoint(Pnt("25", 1000.0, 2000.0, 10.0, "KERB"), Pnt("", 1000.001, 2000.0, 10.01));
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, w, h));
        auto grab = [&, w = w, h = h](CDialog* d, const QString& file) {
            QWidget* widget = d->GetWidget();
            widget->resize(w, h);
            widget->show();
            // Pending resize and paint events are handled before the grab; otherwise the picture
            // could show the dialog in its former layout.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            const QImage img = widget->grab().toImage();
            img.save(dir + "/" + file + "-" + name + ".png");
            // The pictures are saved for viewing and not compared; the size is what is checked, so
            // that neither dialog refuses to fit the screen in either orientation.
            EXPECT_EQ(img.size(), QSize(w, h));
        };
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            grab(d, "stake-report");
            // Cancelling leaves the report settings as they are, so the report opens again for the
            // second orientation.
            return IDCANCEL;
        });
        bar->ShowStakeResults(StakeBarTestAccess(bar).current());
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            grab(d, "stake-method-menu");
            return CMenu1Dlg::ResultCancel;
        });
        bar->OnSelectMethod();
    }
}

} // namespace
