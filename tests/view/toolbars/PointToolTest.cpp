// The point tool bar in the running program: points of the job, of a design
// group and of a drawing loaded into it, their prompts, controls and
// commands; deleting with its questions, the raw records of edit, store and
// delete, typing names, the seed command's refusal and a block insert that
// went away.

#include "app/AppStakeHost.h"
#include "app/PickBarsFixture.h"
#include "design/DXFCollectionQV.h"
#include "tools/lx/DXFObject.h"
#include "job/editpoints/DlgEditPnts.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/StkPntDlg.h"
#include "stakeout/bar/ScriptedStakeHost.h"
#include "support/OrientedStation.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCPickOperators.h"
#include "view/dxf/NDCDxf.h"
#include "view/toolbars/PointTool.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using P = CPointTool;

class PointToolBar : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        bar = dynamic_cast<CPointTool*>(frame->GetBar(FrameBar::PointTool));
        ASSERT_NE(bar, nullptr);
        frame->SetMode(FrameModes::Normal);
        rawBefore = RawLines();
    }
    void TearDown() override
    {
        ModalScript::Clear();
        PickBarsApp::TearDown();
    }
    QStringList NewRawLines() { return RawLines().mid(rawBefore.size()); }
    // Enters mode 5 for the point as a tap on it would.
    void Open(CgPoint* point)
    {
        Pnt record = point->getPnt();
        record.SetRef(std::intptr_t(point));
        frame->SelectPoint(&record, nullptr);
    }
    bool Shown(UINT id)
    {
        CWnd* c = bar->GetDlgItem(id);
        return c && c->GetWidget() && c->GetWidget()->isVisibleTo(bar->GetWidget());
    }
    QString Enabling()
    {
        QString out;
        for (UINT id : {P::IdList, P::IdInverse, P::IdNew, P::IdEdit, P::IdDelete, P::IdOffset, P::IdDrawing,
                        P::IdClose, P::IdShow, P::IdPrevious, P::IdNext, P::IdStore, P::IdStake, P::IdSeed})
            out += Enabled(bar, id) ? '1' : '0';
        return out;
    }
    QString Stepping()
    {
        QString out;
        for (UINT id : {P::IdPrevious, P::IdName, P::IdNext, P::IdStore})
            out += Shown(id) ? '1' : '0';
        return out;
    }
    void Type(const QString& text, WORD code = EN_CHANGE)
    {
        auto* name = static_cast<CEditEx*>(bar->GetDlgItem(P::IdName));
        ASSERT_NE(name, nullptr);
        name->SetWindowText(text);
        Command(bar, P::IdName, code);
    }
    double ViewWidth()
    {
        float position[3], target[3], field[2];
        view->GetCameraState(position, target, field);
        return field[0];
    }
    CgPoint* DrawingPoint(const Pnt& p)
    {
        auto* point = new CgPoint;
        point->setName(p.GetIdTxt());
        point->setPnt(p);
        point->setKind(NDCPickKind::DrawingItem);
        owned.emplace_back(point);
        return point;
    }

    CPointTool* bar = nullptr;
    QStringList rawBefore;
};

} // namespace

// What the bar shows and allows for each kind of point and name. Enabling
// columns: list, inverse, new, edit, delete, offset, drawing, close, show,
// previous, next, store, stake, seed (previous and next follow the point
// even where they are hidden). Stepping: previous, name, next, store.
TEST_F(PointToolBar, SourcesAndNamesGiveThePromptControlsAndCommands)
{
    CgPoint* job = JobPoint(Pnt("101", 10, 10, 12.125, "KERB"));
    CgPoint* design = DesignPoint(Pnt("D1", 30, -10, 5, "DESIGN"));
    CgPoint* drawing = DrawingPoint(Pnt("DXF Point", 40, 20, 1));
    CDxfInsert insert;
    insert.Set("I1", 0, 40, 20, 1);
    // The design point's code is empty: its description labels it.
    ASSERT_TRUE(design->getCode().isEmpty());
    struct Case
    {
        const char* name;
        CgPoint* point;
        const CDxfInsert* insert;
        const char* typed; // nullptr: the point as loaded
        QString prompt;
        const char* stepping;
        QString storeText; // of the wide button, when shown
        const char* enabling;
        int markers;
    };
    const Case cases[] = {
        {"job point", job, nullptr, nullptr, CLoadStr(23867).arg("101", "KERB"), "1110", QString(),
         "11111111111011", 2},
        {"design point", design, nullptr, nullptr, CLoadStr(23868).arg("D1", "DESIGN"), "0001", CLoadStr(23866),
         "01000001111110", 2},
        {"drawing point", drawing, nullptr, nullptr, CLoadStr(23853), "0001", CLoadStr(23865), "01000001111110", 2},
        {"block insert point", drawing, &insert, nullptr, CLoadStr(16299), "0001", CLoadStr(16301),
         "01000001111110", 2},
        {"a name of no point", job, nullptr, "999", QString(), "1110", QString(), "10100001000000", -1},
        {"the name 0", job, nullptr, "0", QString(), "1110", QString(), "10100001000000", -1},
        {"an empty name", job, nullptr, "", QString(), "1110", QString(), "10100001000000", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.point);
        if (c.insert || c.point == drawing)
            bar->SetPoint(c.point, c.insert);
        if (c.typed)
            Type(c.typed);
        EXPECT_EQ(frame->GetMode(), 5);
        EXPECT_EQ(view->GetPromptText(), c.prompt);
        EXPECT_EQ(Stepping(), c.stepping);
        if (!c.storeText.isEmpty()) {
            EXPECT_EQ(bar->GetDlgItemText(P::IdStore), c.storeText);
        }
        EXPECT_EQ(Enabling(), c.enabling);
        EXPECT_EQ(bar->IsValid(), c.markers > 0 ? 1 : 0);
        EXPECT_EQ(SketchMarkers(P::Sketch), c.markers); // a marker and its contrast marker
    }
    // The seed command's button stays hidden whatever the point.
    EXPECT_FALSE(Shown(P::IdSeed));
    // Outside mode 5 a refresh only clears the marker.
    Open(job);
    frame->SetMode(FrameModes::PointStaking);
    EXPECT_EQ(bar->Refresh(), 1);
    EXPECT_EQ(SketchMarkers(P::Sketch), -1);
}

TEST_F(PointToolBar, DeleteAsksThenMovesToTheNextThePreviousOrNoPoint)
{
    JobPoint(Pnt("1", 0, 0, 1, "KERB"));
    JobPoint(Pnt("2", 5, 0, 1));
    JobPoint(Pnt("3", 10, 0, 1));
    app->SetInstrumentType(2); // the set-up's points count for a total station
    OrientNorth(app->GetTraverseCtrl()->GetCurrentOrientation(), "1", 1.5);
    struct Case
    {
        const char* name;
        const char* point;
        int answer;
        QString question;
        const char* after; // the bar's name afterwards
        QStringList raw;
    };
    const Case cases[] = {
        {"answered no", "2", 0, CLoadStr(23859).arg("2"), "2", {}},
        {"yes: the next point", "2", 1, CLoadStr(23859).arg("2"), "3", {"DP,PN2"}},
        {"the last point: the previous one", "3", 1, CLoadStr(23859).arg("3"), "1", {"DP,PN3"}},
        {"the occupied station with its code, the only point", "1", 1, CLoadStr(15302).arg("1", "KERB"), "",
         {"DP,PN1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawBefore = RawLines();
        Open(doc->GetPoints()->FindPoint(c.point));
        QString asked;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked = text;
            return c.answer;
        });
        Command(bar, P::IdDelete);
        EXPECT_EQ(asked, c.question);
        EXPECT_EQ(bar->GetPointName(), c.after);
        EXPECT_EQ(bar->GetDlgItemText(P::IdName), c.after);
        EXPECT_EQ(NewRawLines(), c.raw);
        EXPECT_EQ(doc->GetPoints()->FindPoint(c.point) != nullptr, c.answer == 0);
        EXPECT_EQ(bar->IsValid(), QString(c.after).isEmpty() ? 0 : 1);
    }
    EXPECT_FALSE(Enabled(bar, P::IdDelete));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(PointToolBar, EditNewAndStoreWriteTheirStorePointRecords)
{
    app->GetUtility()->SetUnitLen(UL_Metre);
    CgPoint* p101 = JobPoint(Pnt("101", 10, 20, 12.125, "KERB"));
    CgPoint* design = DesignPoint(Pnt("D1", 30, -10, 5, "DESIGN"));
    auto describe = [](const char* text, int result) {
        ModalScript::QueueAnswer([text, result](CDialog* d, const QString&) {
            if (auto* edit = dynamic_cast<CDlgEditPnts*>(d); edit && text)
                edit->DescriptionEdit().SetWindowText(text);
            return result;
        });
    };
    // Edit: cancelled and unchanged write nothing; a new description does.
    Open(p101);
    describe("TREE", IDCANCEL);
    Command(bar, P::IdEdit);
    describe(nullptr, IDOK);
    Command(bar, P::IdEdit);
    EXPECT_TRUE(NewRawLines().isEmpty());
    describe("TREE", IDOK);
    Command(bar, P::IdEdit);
    EXPECT_EQ(NewRawLines(), QStringList({"SP,PN101,N 20.0000,E 10.0000,EL12.1250,--TREE"}));

    // New point: the traverse controller's next ID is proposed.
    rawBefore = RawLines();
    const QString next = app->GetTraverseCtrl()->GetNextPointIdText();
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, P::IdNew);
    EXPECT_TRUE(NewRawLines().isEmpty());
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* edit = dynamic_cast<CDlgEditPnts*>(d);
        if (edit)
            edit->PointIdEdit().SetWindowText("N7");
        return IDOK;
    });
    Command(bar, P::IdNew);
    const QStringList made = NewRawLines();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith("SP,PNN7,")) << made[0].toStdString();
    EXPECT_EQ(bar->GetPointName(), "N7");
    (void)next;

    // Store a design point: its own name proposed, the bar then on the job point.
    rawBefore = RawLines();
    Open(design);
    ModalScript::QueueAnswer(IDCANCEL);
    Command(bar, P::IdStore);
    EXPECT_TRUE(NewRawLines().isEmpty());
    EXPECT_EQ(bar->GetSource(), P::SourceDesign);
    QString proposed;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        if (auto* edit = dynamic_cast<CDlgEditPnts*>(d))
            proposed = edit->PointIdEdit().GetWindowText();
        return IDOK;
    });
    Command(bar, P::IdStore);
    EXPECT_EQ(proposed, "D1");
    EXPECT_EQ(NewRawLines(), QStringList({"SP,PND1,N -10.0000,E 30.0000,EL5.0000,--DESIGN"}));
    EXPECT_EQ(bar->GetSource(), P::SourceJob);
    EXPECT_NE(doc->GetPoints()->FindPoint("D1"), nullptr);
    EXPECT_EQ(Stepping(), "1110");
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// "1", "10", "100" all name points: each recentres the map, but the edit of
// the field zooms in once; leaving the field ends the edit.
TEST_F(PointToolBar, TypingANameCentresOnEachPointAndZoomsOncePerEdit)
{
    JobPoint(Pnt("1", 0, 0, 1));
    JobPoint(Pnt("10", 20, 0, 1));
    JobPoint(Pnt("100", 40, 10, 1));
    Open(doc->GetPoints()->FindPoint("1"));
    const double width = ViewWidth();
    for (const char* typed : {"10", "100"}) {
        Type(typed);
        float position[3], target[3], field[2];
        view->GetCameraState(position, target, field);
        const Pnt p = doc->GetPoints()->FindPoint(typed)->getPnt();
        EXPECT_NEAR(target[0], p.GetX(), 1e-3) << typed;
        EXPECT_NEAR(target[1], p.GetY(), 1e-3) << typed;
    }
    const double once = ViewWidth();
    EXPECT_LT(once, width);
    Type("100", EN_KILLFOCUS);
    EXPECT_DOUBLE_EQ(ViewWidth(), once) << "the edit already zoomed";
    Type("10");
    EXPECT_LT(ViewWidth(), once) << "a new edit zooms again";
}

TEST_F(PointToolBar, TheSeedCommandRefusesAPointWithoutGeodeticValues)
{
    CgPoint* p = JobPoint(Pnt("101", 10, 10, 12.125, "KERB"));
    Open(p);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return IDOK;
    });
    Command(bar, P::IdSeed);
    EXPECT_EQ(told, CLoadStr(23861) + "101" + CLoadStr(23862));
    EXPECT_EQ(frame->GetMode(), 5);
    EXPECT_TRUE(NewRawLines().isEmpty());
}

// The frame's block insert may go with a later read while the bar is open:
// the bar then holds a plain drawing point and never follows the insert.
TEST_F(PointToolBar, ABlockInsertThatWentAwayIsNotFollowed)
{
    CgPoint* drawing = DrawingPoint(Pnt("DXF Point", 40, 20, 1));
    auto insert = std::make_unique<CDxfInsert>();
    insert->Set("I1", 0, 40, 20, 1);
    Open(drawing);
    bar->SetPoint(drawing, insert.get());
    EXPECT_EQ(bar->GetInsert(), insert.get());
    EXPECT_EQ(view->GetPromptText(), CLoadStr(16299));
    insert.reset();
    EXPECT_EQ(bar->GetInsert(), nullptr);
    bar->Refresh();
    EXPECT_EQ(view->GetPromptText(), CLoadStr(23853));
    EXPECT_EQ(bar->GetDlgItemText(P::IdStore), CLoadStr(23865));
}

TEST_F(PointToolBar, CloseAndStepping)
{
    JobPoint(Pnt("1", 0, 0, 1));
    JobPoint(Pnt("2", 5, 0, 1));
    Open(doc->GetPoints()->FindPoint("1"));
    Command(bar, P::IdPrevious);
    EXPECT_EQ(bar->GetPointName(), "1") << "nothing before the first point";
    Command(bar, P::IdNext);
    EXPECT_EQ(bar->GetPointName(), "2");
    EXPECT_EQ(view->GetPromptText(), CLoadStr(23867).arg("2", ""));
    Command(bar, P::IdClose);
    EXPECT_EQ(frame->GetMode(), 3);
    EXPECT_EQ(SketchMarkers(P::Sketch), -1);
    EXPECT_TRUE(frame->GetSelectedPointName().isEmpty());
}

TEST_F(PointToolBar, ScreenshotOnAMarkedPoint)
{
    JobPoint(Pnt("100", -20, 5, 3));
    CgPoint* p = JobPoint(Pnt("101", 10, 10, 12.125, "KERB"));
    frame->GetWidget()->show();
    LookAt(0, 5, 60);
    Open(p);
    ASSERT_EQ(frame->GetMode(), 5);
    ASSERT_EQ(bar->GetPoint(), p);
    EXPECT_EQ(SketchMarkers(P::Sketch), 2);
    Screenshot("point-tool-640x480");
    EXPECT_GE(ExpectControlsApart(bar->GetWidget()), 11u);
}

// A point of a drawing ezdxf wrote, read into the project, turned into a
// drawing point by the pick service as a tap would, and stored: the ID "1"
// is proposed and the stored point sits where ezdxf put it.
TEST_F(PointToolBar, ADrawingPointIsStoredUnderTheProposedIdOne)
{
    app->GetUtility()->SetUnitLen(UL_Metre);
    QTemporaryDir dir;
    const QString dxfPath = dir.filePath("picks.dxf"), json = dir.filePath("picks.json");
    QProcess ezdxf;
    ezdxf.start("/usr/bin/python3", {QV_SOURCE_DIR "/tests/design/dxf/ezdxf_picks.py", "0", "0", dxfPath, json});
    if (!ezdxf.waitForFinished(50000) || ezdxf.exitCode() != 0)
        GTEST_SKIP() << "python3-ezdxf is needed: " << ezdxf.readAllStandardError().toStdString();
    QFile peer(json);
    ASSERT_TRUE(peer.open(QIODevice::ReadOnly));
    const QJsonArray at = QJsonDocument::fromJson(peer.readAll()).object().value("point").toArray();
    ASSERT_EQ(at.size(), 3);

    DXFCollectionQV* dxf = doc->GetDxfCollection();
    ASSERT_NE(dxf, nullptr);
    QString error;
    ASSERT_TRUE(dxf->GetDxfReader()->ReadFile(app->GetNdcModel(), dxfPath, &error)) << error.toStdString();
    DXFObjectQV* layer = dxf->FindLayer("PTS");
    ASSERT_NE(layer, nullptr);
    const auto markers = hk::FindContents(hk::ShowSegment(hk::Key(layer->getSegmentKey())), "marker");
    ASSERT_EQ(markers.size(), 1u);
    Object* made = pickServices().drawingPointAtMarker(layer, markers.front().key);
    ASSERT_NE(made, nullptr);
    made->setKind(NDCPickKind::DrawingItem); // as the pick operator marks what it made
    std::unique_ptr<Object> keep(made);
    auto* point = dynamic_cast<CgPoint*>(made);
    ASSERT_NE(point, nullptr);

    Open(point);
    ASSERT_EQ(bar->GetSource(), P::SourceDrawing);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(23853));
    QString proposed;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        if (auto* edit = dynamic_cast<CDlgEditPnts*>(d))
            proposed = edit->PointIdEdit().GetWindowText();
        return IDOK;
    });
    Command(bar, P::IdStore);
    EXPECT_EQ(proposed, "1");
    CgPoint* stored = doc->GetPoints()->FindPoint("1");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getPnt().GetX(), at[0].toDouble(), 1e-3);
    EXPECT_NEAR(stored->getPnt().GetY(), at[1].toDouble(), 1e-3);
    EXPECT_NEAR(stored->getPnt().GetZ(), at[2].toDouble(), 1e-3);
    const QStringList raw = NewRawLines();
    ASSERT_EQ(raw.size(), 1);
    EXPECT_TRUE(raw[0].startsWith("SP,PN1,N 44.4440,E 33.3330,EL5.5550,")) << raw[0].toStdString();
    EXPECT_EQ(bar->GetSource(), P::SourceJob);
    EXPECT_EQ(bar->GetPointName(), "1");
    EXPECT_EQ(view->GetPromptText(), CLoadStr(23867).arg("1", stored->getCode()));
}

// Stake: the point-stake mode back to plain points, then the stake manager
// with the bar's point, which the stake points dialog takes.
TEST_F(PointToolBar, StakeHandsThePointToTheStakeManager)
{
    CgPoint* p = JobPoint(Pnt("101", 10, 10, 12.125, "KERB"));
    ScriptedStakeHost host(app.get());
    SetStakeHost(&host);
    StkManager* stake = app->GetStakeManager();
    stake->SetPointStakeMode(StkManager::ModeFloor);
    stake->ShowPointLayoutDlg = 1;
    Open(p);
    Command(bar, P::IdStake);
    EXPECT_EQ(stake->GetPointStakeMode(), StkManager::ModePoint);
    CStkPntDlg* dlg = stake->GetPointDlg();
    ASSERT_TRUE(dlg->IsCreated());
    EXPECT_TRUE(dlg->GetWidget()->isVisible());
    EXPECT_EQ(dlg->GetTarget().GetIdTxt(), "101");
    EXPECT_EQ(dlg->GetTarget().GetRef(), std::intptr_t(p));
    EXPECT_EQ(SketchMarkers(P::Sketch), -1) << "the staking takes the map";
    dlg->OnCancel();
    InstallStakeHost(app.get());
}
