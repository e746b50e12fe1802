// Staking along a reference line in the running program, with a scripted
// robotic instrument: the dialog hands its design point to the stake bar,
// a stored staked point writes one reference-line note that the raw reader
// reads as one record, the bar comes back to the next station, the
// observation bar shows station and offset against the line, and clearing
// the project forgets the line.

#include "app/QuorvexDoc.h"
#include "design/RoadFixture.h"
#include "job/RawTestSupport.h"
#include "job/TDSRaw.h"
#include "measure/bars/ObservationToolbar.h"
#include "platform/mfc/ModalScript.h"
#include "roads/AlignStakeRefDlg.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "roads/RefLineFigure.h"

#include <QApplication>

// The bar's position and its follow-up after a store.
class StakeBarTestAccess
{
public:
    static int& followUp(CStakeBar* b) { return b->m_noReturn; }
    static Pnt& current(CStakeBar* b) { return b->m_currentPnt; }
};

namespace {

using namespace roadfix;
constexpr std::uint32_t kRobotic = 0x10001;

class RefLineStaking : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        units->SetStationFormat(1);
        road = AddAlignment(*app->GetLXDoc());
        AddStraight(road, 100.0);
        roadtest::FillFigure(figure, roadtest::KerbVertices(kE0, kN0));
        figure.number = 4;
        figure.name = QStringLiteral("Kerb");
    }
    void TearDown() override
    {
        ModalScript::Clear();
        if (stake)
            stake->GetRefLineLogic()->SetAlignment(nullptr, nullptr, nullptr);
        StakeComputeApp::TearDown();
    }
    QStringList records() { return ReadAllRecords(app->GetRawFile()->GetPath()); }

    AlignmentQV* road = nullptr;
    FigInfo figure;
};

} // namespace

TEST_F(RefLineStaking, AStoredStakePointWritesOneNoteAndTheBarsReadTheLine)
{
    FakeInstrument inst("\n");
    app->SetInstrumentType(2);
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    Station(Pnt("STN", kE0 - 20.0, kN0, 40.0));

    ASSERT_EQ(stake->ShowStakeRefDlg(road, &figure), 1);
    auto* dlg = dynamic_cast<CAlignStakeRefDlg*>(stake->GetStakeRefDlg());
    ASSERT_NE(dlg, nullptr);
    CAlignStakeRefLogic* logic = stake->GetRefLineLogic();
    dlg->StationEdit().SetWindowText("1+030.000");
    dlg->OffsetEdit().SetWindowText("2");
    dlg->OnOK();
    EXPECT_EQ(frame->GetMode(), 7);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(bar->GetRefLineLogic(), logic);
    const Pnt target = bar->TargetPnt();
    EXPECT_NEAR(target.GetX(), kE0 + 7, 1e-6);
    EXPECT_NEAR(target.GetY(), kN0 + 30, 1e-6);
    EXPECT_NEAR(target.GetZ(), 102.0, 1e-6);

    // The observation bar: station and offset against the line.
    CObservationToolbar* obs = QVGetObservationToolbar();
    ASSERT_NE(obs, nullptr);
    const double de = 26.9, dn = 30.2;
    const Shot shot(std::atan2(de, dn) * 180.0 / M_PI, 90.0, std::hypot(de, dn), 1.5);
    obs->ShowObservation(shot, shot, nullptr, QString());
    CObservationPage page(0, 0, 0);
    ASSERT_TRUE(obs->FindPage(2, 11, page));
    EXPECT_EQ(page.m_values[0], "1+030.200");
    EXPECT_EQ(page.m_values[1], CLoadStr(24592) + " 1.900m " + CLoadStr(16390));
    EXPECT_TRUE(page.m_values[2].endsWith("m")) << "the height against the design point";

    // The staked position stored: one note, read back as one record.
    const int before = int(records().size());
    stake->StoreStakePoint = 0;
    stake->ShowPointResultsDlg = 1;
    // A description that would end the note and forge a record of its own.
    StakeBarTestAccess::current(bar) = Pnt("", kE0 + 6.9, kN0 + 30.2, 102.3, QStringLiteral("kerb,\r\nSP,PN9"));
    // The bar's guidance is against the line.
    const QString info = bar->BuildInfoText();
    const QString end = QStringLiteral("\r\r\n");
    EXPECT_TRUE(info.contains(CLoadStr(24636) + "1+030.000 " + CLoadStr(24592) + " 2.000m " + CLoadStr(16390) + end))
        << info.toStdString();
    EXPECT_TRUE(info.contains(CLoadStr(16392) + "1+030.200 " + CLoadStr(24592) + " 1.900m" + end + CLoadStr(24643)
                              + CLoadStr(24646) + "0.200m" + end + "        " + CLoadStr(24648) + "0.100m" + end))
        << info.toStdString();
    ModalScript::QueueAnswer(IDOK);
    StakeBarTestAccess::followUp(bar) = 0;
    bar->OnStore();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    QApplication::processEvents();
    const QStringList after = records().mid(before);
    QStringList notes;
    for (const QString& l : after)
        if (l.startsWith("--RefLineStake"))
            notes << l;
    ASSERT_EQ(notes.size(), 1) << after.join('\n').toStdString();
    EXPECT_EQ(notes[0].count(','), 18);
    EXPECT_TRUE(notes[0].startsWith("--RefLineStake,SS1+030.200,DS1+030.000,SO5.000m,DO5.000m,SH1.900m,DH2.000m,"))
        << notes[0].toStdString();
    EXPECT_TRUE(notes[0].endsWith(",DEkerb  SPPN9,NMCL")) << notes[0].toStdString();
    for (const QString& l : after)
        EXPECT_FALSE(l.startsWith("SP,PN9")) << "a record forged by the description";

    // Back from the bar the dialog offers the next station.
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1+040.000");

    // Clearing the project forgets the line.
    app->GetProjDoc()->DeleteContents();
    EXPECT_FALSE(logic->IsReady());
    EXPECT_EQ(logic->GetAlignment(), nullptr);
}
