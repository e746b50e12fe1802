// Automatic layout in the running program: the target-height dialog's two
// faces, the results dialog's ID check, and a floor layout that ends in a
// stored point through the stake bar (and a cancelled one that stores and
// marks nothing), the instrument a robotic station in a room.

#include "stakeout/bar/StakeComputeFixture.h"

#include <QApplication>
#include <QImage>

#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocResultsDlg.h"
#include "stakeout/AutoLocTHDlg.h"
#include "stakeout/AutoLocator.h"
#include "support/RobotStation.h"
#include "tools/DuzStat.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"

namespace {

constexpr std::uint32_t kRobotic = 0x10001;

QImage shoot(CDialog* d, const QString& name)
{
    // The first paint lays the dialog out; the second shows it laid out.
    d->GetWidget()->grab();
    const QImage img = d->GetWidget()->grab().toImage();
    img.save(cmdtest::ScreenshotPath(name));
    return img;
}

class AutoLayoutApp : public StakeComputeApp
{
protected:
    void TearDown() override
    {
        ModalScript::Clear();
        if (CAutoLocator* engine = app ? app->AutoLocatorIfMade() : nullptr)
            engine->Reset();
        StakeComputeApp::TearDown();
    }
};

} // namespace

// The inaccessible-point face and the laser-dot-offset face: titles, the
// heights in the job's unit, and the check box that only mode 0 enables but
// that keeps and stores its state in every mode.
TEST_F(AutoLayoutApp, TargetHeightDialogBothFaces)
{
    units->SetUnitLen(UL_UsFoot);
    CTH_Data record;
    record.SetMode(2);
    record.SetAutoLoc(1);
    record.SetHeight(1, 0.3048006096012192);
    struct Face
    {
        int face;
        const char* title;
        const char* picture;
    };
    for (const Face f : {Face{1, "Inaccessible Point", "autoloc-target-height-inaccessible"},
                         Face{0, "Laser Dot Offset", "autoloc-target-height-laser-dot"}}) {
        SCOPED_TRACE(f.title);
        CAutoLocTHDlg dialog;
        dialog.SetTHData(&record, f.face);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* th = static_cast<CAutoLocTHDlg*>(d);
            EXPECT_EQ(th->GetTitle(), f.title);
            EXPECT_EQ(th->Field(0).GetWindowText(), "1.000'") << "a US foot shown in feet";
            EXPECT_EQ(th->Radio(2).GetCheck(), 1);
            EXPECT_EQ(th->AutoLocBox().GetCheck(), 1) << "shown as stored";
            EXPECT_FALSE(th->AutoLocBox().IsWindowEnabled()) << "only mode 0 takes it";
            d->GetWidget()->resize(640, 480);
            const QImage img = shoot(d, f.picture);
            EXPECT_FALSE(img.isNull());
            // Mode 0: the box comes alive; it is cleared there and the mode
            // goes back to B, where the cleared state is still stored.
            th->SendMessage(WM_COMMAND, MAKELONG(WORD(CAutoLocTHDlg::IdMode0), BN_CLICKED), 0);
            EXPECT_TRUE(th->AutoLocBox().IsWindowEnabled());
            th->AutoLocBox().SetCheck(0);
            th->SendMessage(WM_COMMAND, MAKELONG(WORD(CAutoLocTHDlg::IdMode2), BN_CLICKED), 0);
            EXPECT_FALSE(th->AutoLocBox().IsWindowEnabled());
            EXPECT_EQ(th->AutoLocBox().GetCheck(), 0);
            th->Field(2).SetWindowText("2");
            th->SendMessage(WM_COMMAND, MAKELONG(WORD(CAutoLocTHDlg::IdHeightC), EN_KILLFOCUS), 0);
            EXPECT_EQ(th->Field(2).GetWindowText(), "2.000'") << "normalised on leaving";
            return IDOK;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const CTH_Data* out = dialog.GetTHData();
        EXPECT_EQ(out->GetMode(), 2);
        EXPECT_EQ(out->GetAutoLoc(0), 0);
        EXPECT_NEAR(out->GetHeight(1), 0.3048006096012192, 1e-9);
        EXPECT_NEAR(out->GetHeight(3), 2 * 0.3048006096012192, 1e-9) << "kept in metres";
        EXPECT_EQ(record.GetAutoLoc(0), 1) << "the caller's record is a copy's source only";
    }
}

// A height that does not parse keeps the dialog open with the focus and the
// whole text selected in that field; the scripted OK therefore ends as
// cancelled.
TEST_F(AutoLayoutApp, TargetHeightDialogKeepsTheFocusOnABadHeight)
{
    CTH_Data record;
    CAutoLocTHDlg dialog;
    dialog.SetTHData(&record, 1);
    bool validated = true;
    CWnd* focus = nullptr;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* th = static_cast<CAutoLocTHDlg*>(d);
        th->Field(1).SetWindowText("abc");
        th->GetWidget()->show();
        validated = th->Validate();
        QApplication::processEvents();
        focus = CWnd::GetFocus();
        return IDCANCEL;
    });
    ModalScript::QueueAnswer(IDOK); // the parser's message
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(validated);
    EXPECT_EQ(focus, &dialog.Field(1));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "the parser said why";
}

// A height is a length: an unreadable one on either face is reported as an
// entry that could not be read, naming what was typed, never as a station.
TEST_F(AutoLayoutApp, TargetHeightDialogSaysTheHeightCouldNotBeRead)
{
    for (const int face : {0, 1}) {
        SCOPED_TRACE(face);
        CTH_Data record;
        CAutoLocTHDlg dialog;
        dialog.SetTHData(&record, face);
        QString said;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* th = static_cast<CAutoLocTHDlg*>(d);
            th->Field(0).SetWindowText("1.5m3");
            EXPECT_FALSE(th->Validate());
            // A height with arithmetic is still a height.
            th->Field(0).SetWindowText("1.2+0.3");
            EXPECT_TRUE(th->Validate());
            return IDOK;
        });
        ModalScript::QueueAnswer([&](CDialog* message, const QString& text) {
            said = text;
            if (message && message->GetWidget()) {
                message->GetWidget()->resize(640, 480);
                EXPECT_FALSE(shoot(message, QStringLiteral("autoloc-height-unreadable-%1").arg(face)).isNull());
            }
            return IDOK;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(said.contains(CLoadStr(15592).trimmed())) << said.toStdString();
        EXPECT_TRUE(said.contains(CLoadStr(15593).trimmed())) << said.toStdString();
        EXPECT_TRUE(said.contains("1.5m3")) << said.toStdString();
        EXPECT_NEAR(dialog.GetTHData()->GetHeight(1), 1.5, 1e-9);
    }
}

// The results dialog with an ID in use: replace sets the overwrite flag,
// next free takes the next ID, back keeps the dialog open.
TEST_F(AutoLayoutApp, ResultsDialogChecksTheId)
{
    JobPoint(Pnt("7", 1.0, 2.0, 3.0));
    JobPoint(Pnt("T1", 5.0, 5.0, 5.0, "KERB"));
    Pnt target;
    ASSERT_TRUE(doc->GetPoints()->LookupPnt(target, "T1"));
    bar->SetAutoLayoutTarget(target);
    CAutoLocator* engine = app->GetAutoLocator();
    engine->SetFloorDescription("FLOOR MARK");
    struct Case
    {
        const char* name;
        int answer;
        int result;
        const char* id;
        int overwrite;
    };
    for (const Case c : {Case{"replace", 1, IDOK, "7", 1}, Case{"next free", int(XGDlg::IdMiddle), IDOK, "8", 0},
                         Case{"back", 0, IDCANCEL, "7", 0}}) {
        SCOPED_TRACE(c.name);
        CAutoLocResultsDlg dialog;
        dialog.SetData(engine, 2);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* r = static_cast<CAutoLocResultsDlg*>(d);
            EXPECT_EQ(r->DescriptionField().GetWindowText(), "FLOOR MARK");
            EXPECT_EQ(r->GetDlgItemText(CAutoLocResultsDlg::IdInfo1), CLoadStr(15869) + "T1");
            EXPECT_EQ(r->GetDlgItemText(CAutoLocResultsDlg::IdInfo2), CLoadStr(15698) + " KERB");
            if (QString(c.name) == "replace") {
                d->GetWidget()->resize(640, 480);
                shoot(d, "autoloc-results-floor");
            }
            r->IdField().SetWindowText("7");
            return IDOK;
        });
        ModalScript::QueueAnswer(c.answer); // the point store's question
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        if (c.result == IDOK) {
            QString id, description;
            int overwrite = -1;
            dialog.GetResult(&id, &description, &overwrite);
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(overwrite, c.overwrite);
            EXPECT_EQ(description, "FLOOR MARK");
        }
    }
}

// Each layout type titles the dialog and heads its lines; a pipe's lines
// name its two source points, the others the staking bar's target.
TEST_F(AutoLayoutApp, ResultsDialogFollowsTheLayoutType)
{
    JobPoint(Pnt("T1", 5.0, 5.0, 5.0, "KERB"));
    Pnt target;
    ASSERT_TRUE(doc->GetPoints()->LookupPnt(target, "T1"));
    bar->SetAutoLayoutTarget(target);
    CAutoLocator* engine = app->GetAutoLocator();
    engine->GetPipeData()->SetSource("P1", "P2", -1);
    struct Case
    {
        int type;
        const char* title;
        int header;
        QString info1, info2;
    };
    const Case cases[] = {
        {2, "Store Floor Point", 15586, CLoadStr(15869) + "T1", CLoadStr(15698) + " KERB"},
        {3, "Store Ceiling Point", 15587, CLoadStr(15869) + "T1", CLoadStr(15698) + " KERB"},
        {4, "Store Wall Point", 15585, CLoadStr(15869) + "T1", CLoadStr(15698) + " KERB"},
        {5, "Store Pipe Point", 15653, "Start: P1", "End: P2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CAutoLocResultsDlg dialog;
        dialog.SetData(engine, c.type);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            EXPECT_EQ(d->GetWindowText(), c.title);
            EXPECT_EQ(d->GetDlgItemText(CAutoLocResultsDlg::IdHeader), CLoadStr(c.header));
            EXPECT_EQ(d->GetDlgItemText(CAutoLocResultsDlg::IdInfo1), c.info1);
            EXPECT_EQ(d->GetDlgItemText(CAutoLocResultsDlg::IdInfo2), c.info2);
            if (c.type == 5) {
                d->GetWidget()->resize(640, 480);
                shoot(d, "autoloc-results-pipe");
            }
            return IDCANCEL;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

// A floor layout through the stake bar: the located point is stored under
// the dialog's ID with its raw shot record, and only then is the target
// marked staked; a cancelled results dialog stores and marks nothing.
TEST_F(AutoLayoutApp, FloorLayoutEndsInAStoredPointMarkedStaked)
{
    const scenario::TruePoint station{1000.0, 2000.0, 50.0};
    scenario::RobotStation robot(station, 1.5, 0.0);
    robot.SetLaserWorld(scenario::LaserWorld{50.0, 0.02, -0.01, false, 0.0});
    app->SetInstrumentType(2);
    // The station runs its own script: the driver goes straight onto it.
    T2* t = cmdtest::PrepareAppDriver(app.get(), robot.Instrument(), kRobotic, kCom);
    ASSERT_NE(t, nullptr);
    savedLevel = t2Services().runLevelDialog;
    levelSaved = true;
    t2Services().runLevelDialog = [](CWnd*) { return 1; };
    ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
    t->SetTargetHeight(0.0, 1);
    // Set up on S, the circle as the instrument has it.
    JobPoint(Pnt("S", station.east, station.north, station.elev));
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    OrientNorth(o, "S", 1.5);
    o.BacksightShot = Shot(normang(0.0 - robot.CircleZeroDegrees()), 90.0, 10.0, 0.0);
    stake->SetPointStakeMode(StkManager::ModeFloor);
    ASSERT_TRUE(t->IsLaserLayoutMode());
    bar->m_noReturn = 1;
    struct Case
    {
        const char* name;
        int answer;
        bool stored;
    };
    int round = 0;
    for (const Case c : {Case{"cancelled", IDCANCEL, false}, Case{"stored", IDOK, true}}) {
        SCOPED_TRACE(c.name);
        const QString designId = QString("D%1").arg(++round);
        const double e = 1006.0, n = 2004.0 + round;
        JobPoint(Pnt(designId, e, n, 50.5, "MARK"));
        Pnt design;
        ASSERT_TRUE(doc->GetPoints()->LookupPnt(design, designId));
        CAutoLocator* engine = app->GetAutoLocator();
        engine->Setup(t->GetActiveProfile()->GetTargetHeights(), &o, 1.5);
        const int pointsBefore = doc->GetPoints()->GetPointCount();
        CTDSRaw* raw = app->GetRawFile();
        ASSERT_NE(raw, nullptr);
        const QByteArray rawBefore = [&] {
            QFile f(raw->GetPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* r = dynamic_cast<CAutoLocResultsDlg*>(d);
            EXPECT_NE(r, nullptr);
            if (r)
                r->IdField().SetWindowText(QString("L%1").arg(round));
            return c.answer;
        });
        // Point staking goes on: the manager's question for the next point.
        ModalScript::QueueAnswer(0);
        EXPECT_EQ(engine->RunPointLayout(0, StkManager::ModeFloor, 0, &design), 1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "the results dialog came up";
        Pnt located;
        ASSERT_EQ(engine->GetResult(&located, nullptr), 1);
        CgPoint* stored = doc->GetPoints()->FindPoint(QString("L%1").arg(round));
        CgPoint* target = doc->GetPoints()->FindPoint(designId);
        ASSERT_NE(target, nullptr);
        QFile f(raw->GetPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray added = f.readAll().mid(rawBefore.size());
        if (c.stored) {
            ASSERT_NE(stored, nullptr);
            EXPECT_NEAR(stored->getPnt().GetX(), located.GetX(), 1e-9);
            EXPECT_NEAR(stored->getPnt().GetY(), located.GetY(), 1e-9);
            EXPECT_EQ(stored->getPnt().GetDesc(), CLoadStr(93075));
            EXPECT_EQ(int(target->getRole()), int(crds_roleStaked));
            EXPECT_TRUE(added.contains("SS,OPS,FPL2,")) << added.constData();
            EXPECT_EQ(doc->GetPoints()->GetPointCount(), pointsBefore + 1);
        } else {
            EXPECT_EQ(stored, nullptr);
            EXPECT_NE(int(target->getRole()), int(crds_roleStaked));
            EXPECT_FALSE(added.contains("SS,")) << added.constData();
            EXPECT_EQ(doc->GetPoints()->GetPointCount(), pointsBefore);
        }
        EXPECT_EQ(t->GetContinuousDistance(), 0);
    }
}
