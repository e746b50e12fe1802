// The alignment staking dialog in the running program: made and resumed by
// the stake manager, typed values and their faults, the station steps and
// the interval in Korvath.ini, the hand-over to the stake bar (point and
// slope staking), the section picture and the map marks read back from the
// scene, and screenshots at 640 x 480.

#include "app/commands/CommandsFixture.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/RoadFixture.h"
#include "design/surface/SurfaceQV.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "platform/surface/TwSurface.h"
#include "roads/AlignSettings.h"
#include "roads/AlignStakeDlg.h"
#include "roads/AlignmentDlg.h"
#include "roads/RoadDialogs.h"
#include "view/background/BackgroundManager.h"
#include "app/QuorvexDoc.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "stakeout/bar/StakeComputeFixture.h"
#include "tools/controls/Btn.h"
#include "tools/lx/PntList2D.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QTest>
#include <cmath>

namespace {

using namespace roadfix;
using D = CAlignStakeDlg;
constexpr std::uint32_t kRobotic = 0x10001;

// The line-and-curve road of the computation's tests, in the program's
// design document: 100 m north from station 1000, then a 90 degree curve
// to the right with radius 100; the profile rises 2 % from 50.0.
double profileAt(double s) { return 50.0 + 0.02 * (s - 1000.0); }
Pnt planPoint(double s, double o)
{
    const double d = s - 1000.0;
    if (d <= 100.0)
        return P(kE0 + o, kN0 + d);
    const double theta = (d - 100.0) / 100.0, r = 100.0 - o;
    return P(kE0 + 100.0 - r * std::cos(theta), kN0 + 100.0 + r * std::sin(theta));
}

class AlignStaking : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        // The marks' images, as the build puts them beside the program.
        const QString images = folder.program() + "/kvresources/images";
        QDir().mkpath(images);
        for (const QFileInfo& fi : QDir(QV_SOURCE_DIR "/resources/kvresources/images").entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), images + "/" + fi.fileName());
        StakeComputeApp::SetUp();
        if (HasFatalFailure())
            return;
        CAlignStakeDlg::ResetFramedOnce();
        LXDocQV& design = *app->GetLXDoc();
        road = AddAlignment(design);
        AddStraight(road, 100.0);
        auto* curve = new CurveQV(road->GetCoordGeoms()->GetFirst());
        curve->Init(P(kE0, kN0 + 100.0), P(kE0 + 100.0, kN0 + 100.0), P(kE0 + 100.0, kN0 + 200.0), 1);
        road->GetCoordGeoms()->GetFirst()->GeomList().append(curve);
        AddProfile(road, {{1000.0, profileAt(1000.0)}, {1300.0, profileAt(1300.0)}});
        templ = AddTemplate(design, 1300.0);
        for (int i = 0; i < 2; ++i)
            AddZone(*SideOf(templ, i), 2, 1.5, -2.0, 1000.0, 1300.0);
    }
    void TearDown() override
    {
        ModalScript::Clear();
        StakeComputeApp::TearDown();
    }
    void useTemplate()
    {
        RoadStakeFields& f = road->RoadStaking();
        f.templateMode = 1;
        f.templ = templ;
        f.templateName = templ->getName();
    }
    // The plane z = 0.01 E + 100 through the surface engine, as the
    // alignment's surface.
    void usePlane()
    {
        ASSERT_EQ(twAddListStart("Plane"), 1);
        for (double de : {-300.0, 300.0})
            for (double dn : {-100.0, 400.0})
                twAddListPnt(kE0 + de, kN0 + dn, 0.01 * (kE0 + de) + 100.0);
        ASSERT_EQ(twAddListEnd(), 1);
        plane = std::make_unique<SurfaceQV>();
        plane->setName("Plane");
        RoadStakeFields& f = road->RoadStaking();
        f.surfaceMode = 1;
        f.surface = plane.get();
        f.sectionLabel = "EG"; // the picture shows for surfaces with a label (no design flag)
    }
    D* open(int fresh = 1)
    {
        EXPECT_EQ(stake->StakeAlignment(road, fresh), 1);
        auto* dlg = dynamic_cast<D*>(stake->GetAlignStakeDlg());
        EXPECT_NE(dlg, nullptr);
        QApplication::processEvents();
        return dlg;
    }
    void enter(D* dlg, CEditEx& field, const QString& text)
    {
        field.SetWindowText(text);
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(field.GetDlgCtrlID()), EN_KILLFOCUS), 0);
    }
    void click(D* dlg, UINT id) { dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
    // Geometry of a map-mark segment under the scene and its sub-segments,
    // model origin taken back.
    std::vector<hk::GeometryInfo> marks(const QString& sub)
    {
        std::vector<hk::GeometryInfo> out;
        collect(hk::ShowSegment(app->GetNdcModel()->GetSceneKey()) + "/workarea/" + sub, out);
        return out;
    }
    static void collect(const QString& path, std::vector<hk::GeometryInfo>& out)
    {
        if (!hk::SegmentExists(path))
            return;
        for (const hk::Found& f : hk::FindContents(path, "everything")) {
            hk::GeometryInfo g;
            if (f.type == "segment")
                collect(hk::ShowSegment(f.key), out);
            else if (hk::ShowGeometry(f.key, &g))
                out.push_back(g);
        }
    }
    double mapX(float x) const { return double(x) + app->GetNdcModel()->OriginX(); }
    double mapY(float y) const { return double(y) + app->GetNdcModel()->OriginY(); }
    QString ini() const { return folder.program() + "/Korvath.ini"; }
    bool shown(D* dlg, UINT id)
    {
        CWnd* c = dlg->GetDlgItem(id);
        return c && c->GetWidget() && c->GetWidget()->isVisibleTo(dlg->GetWidget());
    }
    bool enabled(D* dlg, UINT id)
    {
        CWnd* c = dlg->GetDlgItem(id);
        return c && c->IsWindowEnabled();
    }
    void screenshot(D* dlg, const QString& name)
    {
        ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
        dlg->ShowModeless(1);
        dlg->MoveWindow(CRect(0, 0, 640, 480));
        QApplication::processEvents();
        dlg->Redraw(1);
        QApplication::processEvents();
        const QImage img = dlg->GetWidget()->grab().toImage();
        ASSERT_FALSE(img.isNull());
        img.save(cmdtest::ScreenshotPath(name));
        EXPECT_GE(ExpectControlsApart(dlg->GetWidget()), 15u);
    }

    AlignmentQV* road = nullptr;
    GradeSurfaceQV* templ = nullptr;
    std::unique_ptr<SurfaceQV> plane;
};

} // namespace

TEST_F(AlignStaking, FreshOneRecreatesAndFreshZeroResumes)
{
    D* first = open(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetWidget()->isVisible());
    EXPECT_EQ(first->Calc().Station(), 1000.0) << "a fresh start from the start station";
    EXPECT_EQ(first->StationEdit().GetWindowText(), AlignmentQV::StationText(1000.0));
    EXPECT_TRUE(first->GetTitle().endsWith("CL"));
    enter(first, first->StationEdit(), "1120");
    enter(first, first->ExtraOffsetEdit(), "1.5");
    first->OnStakeSlope(); // stores the values (no set-up: the dialog only hides)
    D* again = open(1);
    EXPECT_EQ(again->Calc().Station(), 1000.0);
    EXPECT_EQ(again->Calc().ExtraOffset(), 0.0);
    // Fresh 0 resumes from the values kept in the alignment.
    road->RoadStaking().station = 1120.0;
    road->RoadStaking().extraOffset = 1.5;
    D* resumed = open(0);
    EXPECT_EQ(resumed, again) << "fresh 0 keeps the dialog";
    EXPECT_EQ(resumed->Calc().Station(), 1120.0);
    EXPECT_EQ(resumed->Calc().ExtraOffset(), 1.5);
}

TEST_F(AlignStaking, OffsetsSidesAndDesignElevationInTheFields)
{
    D* dlg = open();
    struct Case
    {
        const char* offset;
        double side, value;
        int sideText;
    } cases[] = {{"-5", -1.0, 5.0, 20244}, {"3.25", 1.0, 3.25, 20243}, {"0", 1.0, 0.0, 20245}};
    enter(dlg, dlg->StationEdit(), "1050");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        enter(dlg, dlg->OffsetEdit(), c.offset);
        EXPECT_EQ(dlg->Calc().Side(), c.side);
        EXPECT_DOUBLE_EQ(dlg->Calc().Offset(), c.value);
        EXPECT_EQ(dlg->SideEdit().GetWindowText(), CLoadStr(c.sideText));
        EXPECT_EQ(dlg->DesignElevEdit().GetWindowText(), units->FormatLength(profileAt(1050.0), 0, 0, 0, -1));
    }
    enter(dlg, dlg->DesignElevEdit(), "52.000");
    EXPECT_NEAR(dlg->Calc().VertOffset(), 1.0, 1e-9) << "a typed design elevation sets the vertical offset";
}

// The parser's message, then the value stays as it was (never 0).
// Typed as a person types on the controller: the field tapped, its text
// selected with ctrl+a, the value typed over it and the focus moved on by a
// tap into the next field, by Tab or by Enter. What is typed replaces what
// the field held, for the station and the signed offset, time after time,
// also when the map's window takes the keys for a moment after the tap and
// after ctrl+a (leaving the field then rewrites its text, and the keys come
// back to it): "1000.000m1020.000" was the station read then.
TEST_F(AlignStaking, TypedStationsAndOffsetsReplaceWhatTheFieldsHeld)
{
    useTemplate();
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    D* dlg = open();
    ASSERT_NE(dlg, nullptr);
    dlg->MoveWindow(CRect(0, 0, 640, 480));
    dlg->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg->GetWidget()));
    enum Leave { TapNext, Tab, Enter };
    struct Step
    {
        const char* typed;
        bool station, away;
        Leave leave;
        double atStation, signedOffset;
    } steps[] = {
        {"1020", true, true, TapNext, 1020.0, -5.0},     {"-2.000", false, true, TapNext, 1020.0, -2.0},
        {"1060.000", true, false, Tab, 1060.0, -2.0},    {"3.5", false, false, Tab, 1060.0, 3.5},
        {"1090", true, true, Enter, 1090.0, 3.5},        {"-2.000", false, true, Enter, 1090.0, -2.0},
        {"1040", true, false, TapNext, 1040.0, -2.0},    {"5", false, false, TapNext, 1040.0, 5.0},
    };
    auto tap = [](CEditEx& field) {
        QWidget* w = field.GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    };
    // The keys to another window and back, as the window system tells the
    // focused field: it loses the focus and gets it again with its window.
    auto away = [] {
        QWidget* w = QApplication::focusWidget();
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(w, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(w, &in);
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        CEditEx& field = s.station ? dlg->StationEdit() : dlg->OffsetEdit();
        tap(field);
        ASSERT_EQ(QApplication::focusWidget(), field.GetWidget());
        if (s.away)
            away();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (s.away)
            away();
        ASSERT_EQ(QApplication::focusWidget(), field.GetWidget());
        QTest::keyClicks(QApplication::focusWidget(), s.typed);
        EXPECT_EQ(field.GetWindowText(), QString::fromLatin1(s.typed)) << "the typed text replaces the field's";
        switch (s.leave) {
        case TapNext: tap(s.station ? dlg->OffsetEdit() : dlg->ExtraOffsetEdit()); break;
        case Tab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); break;
        case Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        }
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), field.GetWidget()) << "the focus moved on";
        EXPECT_DOUBLE_EQ(dlg->Calc().Station(), s.atStation);
        EXPECT_DOUBLE_EQ(dlg->Calc().SignedOffset(), s.signedOffset);
    }
}

// Passing through a field without typing takes nothing from it: the offset
// of a left break point, shown without its sign beside "Left", stays on the
// left (it went over to the right), and a design elevation shown rounded
// gives no vertical offset.
TEST_F(AlignStaking, AFieldLeftAsItWasShownChangesNothing)
{
    useTemplate();
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1033.3333");
    ASSERT_EQ(dlg->Calc().HingeIndex(), 0);
    ASSERT_DOUBLE_EQ(dlg->Calc().SignedOffset(), -5.0);
    const double station = dlg->Calc().Station(), design = dlg->Calc().DesignElevation();
    for (UINT id : {D::IdOffset, D::IdTotalOffset, D::IdDesignElev, D::IdVertOffset, D::IdExtraOffset, D::IdInterval,
                    D::IdStation}) {
        SCOPED_TRACE(id);
        dlg->SendMessage(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
        EXPECT_DOUBLE_EQ(dlg->Calc().SignedOffset(), -5.0);
        EXPECT_EQ(dlg->SideEdit().GetWindowText(), CLoadStr(20244));
        EXPECT_EQ(dlg->Calc().VertOffset(), 0.0);
        EXPECT_EQ(dlg->Calc().ExtraOffset(), 0.0);
        EXPECT_EQ(dlg->Calc().Station(), station);
        EXPECT_EQ(dlg->Calc().DesignElevation(), design);
    }
    // What is typed is taken, the same figure with its sign too.
    enter(dlg, dlg->OffsetEdit(), "5");
    EXPECT_DOUBLE_EQ(dlg->Calc().SignedOffset(), 5.0);
    enter(dlg, dlg->OffsetEdit(), "-5.000");
    EXPECT_DOUBLE_EQ(dlg->Calc().SignedOffset(), -5.0);
}

TEST_F(AlignStaking, UnreadableTypedValuesKeepTheirValue)
{
    D* dlg = open();
    enter(dlg, dlg->OffsetEdit(), "2.5");
    enter(dlg, dlg->ExtraOffsetEdit(), "1");
    enter(dlg, dlg->IntervalEdit(), "20");
    QStringList told;
    for (CEditEx* field : {&dlg->OffsetEdit(), &dlg->ExtraOffsetEdit(), &dlg->IntervalEdit(), &dlg->VertOffsetEdit()}) {
        QueueTold(told, 1);
        enter(dlg, *field, "abc");
    }
    ModalScript::Clear();
    EXPECT_FALSE(told.isEmpty()) << "the parser said what it could not read";
    EXPECT_EQ(dlg->Calc().Offset(), 2.5);
    EXPECT_EQ(dlg->Calc().ExtraOffset(), 1.0);
    EXPECT_EQ(dlg->Calc().Interval(), 20.0);
    EXPECT_EQ(dlg->Calc().VertOffset(), 0.0);
    EXPECT_EQ(dlg->OffsetEdit().GetWindowText(), units->FormatLength(2.5, 0, 0, 0, -1));
}

TEST_F(AlignStaking, AStationThatDoesNotParseShowsStationErrorAndGivesNoPoint)
{
    D* dlg = open();
    QString title;
    ModalScript::QueueAnswer([&title](CDialog* box, const QString&) {
        if (auto* x = dynamic_cast<CXGDialog*>(box))
            title = x->GetTitle();
        return 0;
    });
    enter(dlg, dlg->StationEdit(), "1+2+3x");
    ModalScript::Clear();
    EXPECT_EQ(title, "Station Error");
    EXPECT_EQ(dlg->Calc().Station(), NOVALUE);
    EXPECT_FALSE(dlg->Calc().HasPoint());
    EXPECT_TRUE(marks("markers/9").empty()) << "no station, no marks";
}

TEST_F(AlignStaking, TheIntervalIsWrittenToKorvathIniOnlyWhenItChanges)
{
    D* dlg = open();
    EXPECT_EQ(dlg->Calc().Interval(), stake->StationInterval);
    enter(dlg, dlg->IntervalEdit(), "25");
    EXPECT_EQ(stake->StationInterval, 25.0);
    ASSERT_TRUE(QFile::exists(ini()));
    EXPECT_TRUE(cmdtest::ReadAll(ini()).contains("StationInterval=25\n"));
    QFile::remove(ini());
    enter(dlg, dlg->IntervalEdit(), "25.000");
    EXPECT_FALSE(QFile::exists(ini())) << "the same value writes nothing";
    click(dlg, D::IdNextStation);
    EXPECT_EQ(dlg->Calc().Station(), 1025.0);
    enter(dlg, dlg->IntervalEdit(), "0");
    EXPECT_FALSE(enabled(dlg, D::IdNextStation));
    EXPECT_FALSE(enabled(dlg, D::IdPrevStation));
    click(dlg, D::IdNextStation);
    EXPECT_EQ(dlg->Calc().Station(), 1025.0);
}

// Slope staking hands the design point to the stake bar as its hinge and
// stakes it with the total offset equal to the offset.
TEST_F(AlignStaking, SlopeStakingHandsTheDesignPointToTheBarAsHinge)
{
    useTemplate();
    Station(Pnt("STN", kE0 - 20.0, kN0, 40.0));
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1050");
    enter(dlg, dlg->ExtraOffsetEdit(), "2");
    enter(dlg, dlg->OffsetEdit(), "5");
    ASSERT_EQ(dlg->Calc().HingeIndex(), 4);
    dlg->OnStakeSlope();
    const Pnt hinge = bar->HingePoint();
    ASSERT_TRUE(hinge.HasXY());
    const Pnt design = planPoint(1050.0, 5.0);
    EXPECT_NEAR(hinge.GetX(), design.GetX(), 1e-6);
    EXPECT_NEAR(hinge.GetY(), design.GetY(), 1e-6);
    EXPECT_NEAR(hinge.GetZ(), profileAt(1050.0) - 0.1, 1e-6);
    Pnt viaIndex;
    ASSERT_EQ(bar->GetHingePnt(4, &viaIndex), 1);
    EXPECT_NEAR(viaIndex.GetX(), design.GetX(), 1e-6);
    EXPECT_NEAR(viaIndex.GetZ(), hinge.GetZ(), 1e-6);
    ASSERT_EQ(bar->GetHingePnt(9, &viaIndex), 1) << "past the end: the outermost point";
    EXPECT_NEAR(viaIndex.GetX(), design.GetX(), 1e-6);
    const RoadStakeFields& f = road->RoadStaking();
    EXPECT_EQ(f.slopeStake, 1);
    EXPECT_DOUBLE_EQ(f.totalOffset, 5.0);
    EXPECT_DOUBLE_EQ(f.extraOffset, 2.0);
    EXPECT_DOUBLE_EQ(f.offsetStakeDistance, 2.0);
    EXPECT_DOUBLE_EQ(dlg->Calc().ExtraOffset(), 2.0) << "kept in its field";
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
    EXPECT_EQ(frame->GetMode(), 7);
}

// A point stake with a scripted robotic instrument reaches the bar with the
// stake point as its target.
TEST_F(AlignStaking, APointStakeWithAnInstrumentIsNotRefused)
{
    FakeInstrument inst("\n");
    app->SetInstrumentType(2);
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    Station(Pnt("STN", kE0 - 20.0, kN0, 40.0));
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1060");
    enter(dlg, dlg->OffsetEdit(), "-3");
    enter(dlg, dlg->ExtraOffsetEdit(), "1");
    dlg->OnStakePoint();
    EXPECT_EQ(frame->GetMode(), 7);
    const Pnt target = bar->TargetPnt();
    const Pnt expected = planPoint(1060.0, -4.0);
    EXPECT_NEAR(target.GetX(), expected.GetX(), 1e-6);
    EXPECT_NEAR(target.GetY(), expected.GetY(), 1e-6);
    EXPECT_NEAR(target.GetZ(), profileAt(1060.0), 1e-6);
    EXPECT_EQ(road->RoadStaking().slopeStake, 0);
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
}

// A road read from a file in feet is staked in the metre job's figures:
// the road settings give its length in metres, and the station typed, the
// design elevation shown and the stake bar's target are metres, for a file
// in US survey feet and one in international feet.
TEST_F(AlignStaking, ARoadFromAFileInFeetIsStakedInTheJobsMetres)
{
    FakeInstrument inst("\n");
    app->SetInstrumentType(2);
    ASSERT_NE(Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)), nullptr);
    CBackgroundManager* layers = app->GetProjDoc()->GetBackgroundManager();
    ASSERT_NE(layers, nullptr);
    auto* roads = dynamic_cast<CRoadDialogs*>(stake->GetRoadDialogs());
    ASSERT_NE(roads, nullptr);
    Station(Pnt("STN", 1990.0 * 0.3048, 5200.0 * 0.3048, 40.0)); // 10 ft west of the line
    for (auto [fixture, k] : {std::pair{"road_us_survey_feet.xml", 1200.0 / 3937.0},
                              std::pair{"road_international_feet.xml", 0.3048}}) {
        SCOPED_TRACE(fixture);
        QString asked;
        ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
            asked = text;
            return 1; // load it anyway
        });
        LXDocQV* design = nullptr;
        ASSERT_EQ(layers->LoadDoc(qvtest::dataFile(QString("design/") + fixture), &design), 1);
        EXPECT_TRUE(asked.contains("feet")) << asked.toStdString();
        AlignmentQV* main = design->FindAlignment("Main");
        ASSERT_NE(main, nullptr);

        ASSERT_EQ(roads->ShowSettings(main, 0), 1);
        const QString length = roads->Settings()->LengthText();
        EXPECT_EQ(length, units->FormatLength(773.58 * k, 0, UL_Job, UL_Job, -1));
        EXPECT_FALSE(length.contains("773.58")) << length.toStdString();
        ASSERT_NE(main->RoadStaking().profile, nullptr);
        roads->Settings()->HideModeless();

        ASSERT_EQ(stake->StakeAlignment(main, 1), 1);
        auto* dlg = dynamic_cast<D*>(stake->GetAlignStakeDlg());
        ASSERT_NE(dlg, nullptr);
        enter(dlg, dlg->StationEdit(), QString::number(1250.0 * k, 'f', 6));
        EXPECT_NEAR(dlg->Calc().Station(), 1250.0 * k, 1e-6);
        const double elevation = (100.0 + 0.02 * 250.0) * k;
        EXPECT_NEAR(dlg->Calc().DesignElevation(), elevation, 1e-6);
        EXPECT_EQ(dlg->DesignElevEdit().GetWindowText(), units->FormatLength(elevation, 0, UL_Job, UL_Job, -1));
        dlg->OnStakePoint();
        EXPECT_EQ(frame->GetMode(), 7);
        const Pnt target = bar->TargetPnt();
        EXPECT_NEAR(target.GetY(), 5250.0 * k, 1e-6);
        EXPECT_NEAR(target.GetX(), 2000.0 * k, 1e-6);
        EXPECT_NEAR(target.GetZ(), elevation, 1e-6);
        frame->ShowStakeTargetBar(0, nullptr);
        if (std::string(fixture).find("us_") != std::string::npos) {
            dlg->ShowModeless(1);
            screenshot(dlg, "align-stake-feet-file-640x480");
            dlg->HideModeless();
        }
    }
}

// A point stake that cannot start (no instrument, none chosen) closes the
// road settings, which brings back the alignment list they were opened from
// rather than leaving an empty screen. Slope staking takes the same way out.
TEST_F(AlignStaking, StakingThatCannotStartGoesBackToTheAlignmentList)
{
    auto* roads = dynamic_cast<CRoadDialogs*>(stake->GetRoadDialogs());
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(roads->ShowAlignmentList(), 1);
    ASSERT_EQ(roads->ShowSettings(road, 1), 1);
    roads->Settings()->HideModeless(); // as the stake button leaves them
    D* dlg = open();
    // The instrument check's message, its instrument choice (cancelled) and
    // the message that none answers.
    QStringList asked;
    for (int i = 0; i < 3; ++i)
        ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
            asked << text;
            return int(IDCANCEL);
        });
    dlg->OnStakePoint();
    QApplication::processEvents();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << asked.join(" | ").toStdString();
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
    EXPECT_FALSE(roads->Settings()->IsWindowVisible());
    EXPECT_TRUE(roads->List()->IsWindowVisible());
    EXPECT_NE(frame->GetMode(), 7) << "no stake bar";
}

TEST_F(AlignStaking, MapMarksShowTheSectionStationAndStakePoint)
{
    useTemplate();
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1050");
    enter(dlg, dlg->OffsetEdit(), "3.5");
    enter(dlg, dlg->ExtraOffsetEdit(), "2");
    const auto section = marks("constructionlines/83");
    ASSERT_EQ(section.size(), 1u);
    ASSERT_EQ(section[0].points.size(), 2u);
    EXPECT_NEAR(mapX(section[0].points[0].x), kE0 - 5.0, 1e-3);
    EXPECT_NEAR(mapX(section[0].points[1].x), kE0 + 5.0, 1e-3);
    EXPECT_NEAR(mapY(section[0].points[0].y), kN0 + 50.0, 1e-3);
    const auto stakeLine = marks("constructionlines/84");
    ASSERT_EQ(stakeLine.size(), 1u);
    EXPECT_NEAR(mapX(stakeLine[0].points[1].x), kE0 + 5.5, 1e-3);
    EXPECT_EQ(marks("markers/9").size(), 2u) << "station and stake markers";
    // Off the alignment: no point and no marks.
    enter(dlg, dlg->StationEdit(), "1900");
    EXPECT_FALSE(dlg->Calc().HasPoint());
    EXPECT_TRUE(marks("markers/9").empty());
    EXPECT_TRUE(marks("constructionlines/84").empty());
    enter(dlg, dlg->StationEdit(), "1050");
    EXPECT_FALSE(marks("markers/9").empty());
    // The cancel key and the right button clear them.
    dlg->SendMessage(WM_COMMAND, D::CommandCancelKey, 0);
    EXPECT_TRUE(marks("markers/9").empty());
    EXPECT_TRUE(marks("constructionlines/83").empty());
    enter(dlg, dlg->StationEdit(), "1040");
    ASSERT_FALSE(marks("markers/9").empty());
    dlg->OnCancel();
    EXPECT_TRUE(marks("markers/9").empty());
    EXPECT_FALSE(dlg->GetWidget()->isVisible());
}

// The picture's box: a section whose points share one offset and one
// elevation gets R = L + 0.1 and T = B + 2; the surface without elevation
// across the alignment gets -w..w and -2..2.
TEST_F(AlignStaking, PictureExtentsFollowTheirRules)
{
    auto* x = new CrossSectQV(road->GetCrossSects());
    x->setSta(1030.0);
    auto* s = new CrossSectSurfQV(x);
    s->setName("EG");
    auto* l = new PntList2D(s);
    l->values() = {2.0, 48.0, 2.0, 48.0};
    s->getPntList2D().append(l);
    x->GetSurfaceCollection()->append(s);
    road->GetCrossSects()->GetCrossSectList().append(x);
    RoadStakeFields& f = road->RoadStaking();
    f.crossSectMode = 1;
    f.sectionLabel = "EG";
    D* dlg = open();
    ASSERT_EQ(dlg->Calc().Station(), 1030.0);
    ASSERT_NE(dlg->Calc().Section(), nullptr);
    dlg->Redraw(1);
    const D::Box box = dlg->FittedBox();
    EXPECT_DOUBLE_EQ(box.left, 2.0);
    EXPECT_DOUBLE_EQ(box.right, 2.1);
    EXPECT_NEAR(box.bottom, 48.0 - 0.2, 1e-9);
    EXPECT_NEAR(box.top, 50.0 + 0.2, 1e-9);
    EXPECT_TRUE(shown(dlg, D::IdPreview));
    EXPECT_TRUE(shown(dlg, D::IdStationCombo));
    EXPECT_FALSE(shown(dlg, D::IdStation));

    f.crossSectMode = 0;
    f.surfaceMode = 1;
    plane = std::make_unique<SurfaceQV>();
    plane->setName("Nowhere"); // no such surface in the engine
    f.surface = plane.get();
    D* surface = open(1);
    surface->Redraw(1);
    const D::Box empty = surface->FittedBox();
    EXPECT_DOUBLE_EQ(empty.left, -surface->GroundHalfWidth());
    EXPECT_DOUBLE_EQ(empty.right, surface->GroundHalfWidth());
    EXPECT_NEAR(empty.bottom, -2.0 - 0.4, 1e-9);
    EXPECT_NEAR(empty.top, 2.0 + 0.4, 1e-9);
}

// The ground line runs every unit across +-10 m on the exact plane; zoom
// is kept across a station change (centred on the design point) and reset
// fits again.
TEST_F(AlignStaking, GroundLineZoomAndReset)
{
    usePlane();
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1050");
    enter(dlg, dlg->OffsetEdit(), "4");
    dlg->Redraw(1);
    const QString sectionPath = hk::ShowSegment(dlg->Preview()->GetSegmentKey()) + "/section";
    const auto found = hk::FindContents(sectionPath, "polyline");
    ASSERT_EQ(found.size(), 1u);
    hk::GeometryInfo ground;
    ASSERT_TRUE(hk::ShowGeometry(found[0].key, &ground));
    ASSERT_EQ(ground.points.size(), 21u);
    for (const hk::Pt& p : ground.points)
        EXPECT_NEAR(p.y, 0.01 * (kE0 + p.x) + 100.0, 1e-3) << "offset " << p.x;
    EXPECT_NEAR(dlg->Calc().SectionElevation(), 0.01 * (kE0 + 4.0) + 100.0, 1e-6);
    const D::Box fitted = dlg->FittedBox();
    EXPECT_DOUBLE_EQ(fitted.left, -10.0);
    EXPECT_DOUBLE_EQ(fitted.right, 10.0);

    const hk::Camera before = hk::ShowNetCamera(dlg->Preview()->GetSegmentKey());
    click(dlg, D::IdZoomIn);
    EXPECT_EQ(dlg->ZoomKept(), 1);
    const hk::Camera zoomed = hk::ShowNetCamera(dlg->Preview()->GetSegmentKey());
    EXPECT_LT(zoomed.width, before.width);
    enter(dlg, dlg->StationEdit(), "1060");
    const hk::Camera kept = hk::ShowNetCamera(dlg->Preview()->GetSegmentKey());
    EXPECT_NEAR(kept.width, zoomed.width, 1e-9) << "the zoom stays across a station change";
    EXPECT_NEAR(kept.target.x, 4.0, 1e-6) << "centred on the design point";
    EXPECT_NEAR(kept.target.y, dlg->Calc().SectionElevation(), 1e-4);
    click(dlg, D::IdResetZoom);
    EXPECT_EQ(dlg->ZoomKept(), 0);
    const hk::Camera reset = hk::ShowNetCamera(dlg->Preview()->GetSegmentKey());
    EXPECT_GT(reset.width, kept.width);
    twClearSurface("Plane");
}

TEST_F(AlignStaking, ScreenshotTemplateWithHingeAndExtraOffset)
{
    useTemplate();
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1050");
    enter(dlg, dlg->OffsetEdit(), "3.5");
    enter(dlg, dlg->ExtraOffsetEdit(), "1.5");
    enter(dlg, dlg->VertOffsetEdit(), "0.2");
    ASSERT_EQ(dlg->Calc().HingeIndex(), 3);
    screenshot(dlg, "align-stake-template-640x480");
}

TEST_F(AlignStaking, ScreenshotSurfaceWithGroundLine)
{
    usePlane();
    D* dlg = open();
    enter(dlg, dlg->StationEdit(), "1050");
    enter(dlg, dlg->OffsetEdit(), "-4");
    screenshot(dlg, "align-stake-surface-640x480");
    twClearSurface("Plane");
}

// At the font the running program sets, every field shows its whole text
// and every caption fits, on a landscape and a portrait screen:
// "0+000.000m" and "On CL" are not cut to "000.000m" and "n CL".
TEST_F(AlignStaking, FieldsAndCaptionsFitAtTheProgramsFont)
{
    struct Case
    {
        const char* name;
        int w, h;
    };
    for (const Case& c : {Case{"align-stake-fields-640x480", 640, 480}, Case{"align-stake-fields-480x640", 480, 640}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, c.w, c.h));
        D* dlg = open();
        enter(dlg, dlg->StationEdit(), "1050");
        enter(dlg, dlg->OffsetEdit(), "0");
        dlg->MoveWindow(CRect(0, 0, c.w, c.h));
        QApplication::processEvents();
        dlg->Redraw(1);
        QApplication::processEvents();
        EXPECT_FALSE(dlg->StationEdit().GetWindowText().isEmpty());
        EXPECT_EQ(dlgtest::ClippedFields(dlg), QStringList());
        EXPECT_EQ(dlgtest::ClippedLabels(dlg), QStringList());
        const QImage img = dlg->GetWidget()->grab().toImage();
        ASSERT_FALSE(img.isNull());
        img.save(cmdtest::ScreenshotPath(c.name));
        EXPECT_GE(ExpectControlsApart(dlg->GetWidget()), 15u);
        dlg->HideModeless();
    }
}
