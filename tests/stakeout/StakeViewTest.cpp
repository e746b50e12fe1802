// The graphical stake view on its own: a scripted host stands in for the
// stake bar, the frame and the picker; pictures are rendered off screen and
// read at chosen pixels; timers are fired as the framework delivers them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "menus/Menu1Dlg.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "stakeout/StakeViewDlg.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// The English module of the tree and a metric unit service.
class ViewApp : public CQVBaseApp
{
public:
    ViewApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        m_pUtility = &units;
    }
    ~ViewApp() override { m_pUtility = nullptr; }
    const CResourceModule* GetResourceModule() override { return module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return module.get(); }
    std::unique_ptr<CResourceModule> module;
    CSurveyUtility units;
};

// The stake bar, the frame and the picker as the view asks them.
struct ScriptedHost : CStakeHost
{
    int kind = StakeKind::TotalStation;
    double rotation = 0.0;
    StkManager manager;
    std::vector<int> methods, settingsChanges;
    int selections = 0, leaves = 0, picks = 0;
    std::function<int(int, const Pnt*)> pickDone;
    CgPoint* listPoint = nullptr;
    // Called for a method switch, as the bar restarts and feeds the view.
    std::function<void(int)> onMethod;

    int GetInstrumentType() override { return kind; }
    StkManager* StakeManager() override { return &manager; }
    double MapRotation() override { return rotation; }
    void SetStakeNavigationMethod(int method) override
    {
        methods.push_back(method);
        if (onMethod)
            onMethod(method);
    }
    void StakeSettingsChanged(int flag) override { settingsChanges.push_back(flag); }
    void EnterPointSelection(std::function<int(int, const Pnt*)> done) override
    {
        ++selections;
        pickDone = std::move(done);
    }
    void LeavePointSelection() override { ++leaves; }
    CgPoint* PickPoint() override
    {
        ++picks;
        return listPoint;
    }
};

// The drawing area the tests render: 800 x 480 less a header of 48.
constexpr int kW = 800, kH = 432, kHeader = 48;

bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}
bool isDarkGrey(QRgb c)
{
    return qRed(c) < 110 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}
bool isBlockGrey(QRgb c)
{
    return qRed(c) == 128 && qGreen(c) == 128 && qBlue(c) == 128;
}
int darkPixels(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}
// Runs of image rows inside the box that hold dark pixels: lines of text.
int textLines(const QImage& image, const QRect& box)
{
    int lines = 0;
    bool inLine = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const bool dark = darkPixels(image, QRect(box.left(), y, box.width(), 1)) > 0;
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

class StakeView : public ::testing::Test
{
protected:
    ViewApp app;
    ScriptedHost host;
    std::unique_ptr<CStakeViewDlg> view;

    void SetUp() override
    {
        SetStakeHost(&host);
        ModalScript::Clear();
        view = std::make_unique<CStakeViewDlg>();
        view->Restart(QString());
        ASSERT_TRUE(view->IsCreated());
    }
    void TearDown() override
    {
        view.reset();
        SetStakeHost(nullptr);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
    }
    void fire(UINT id) { view->SendMessage(WM_TIMER, id, 0); }
    QImage render(int w = kW, int h = kH) const { return view->RenderArea(w, h, kHeader); }
    void feed(int method, double a, double b, double z, double speed = 0.0, double heading = 0.0,
              double target = NOVALUE, double turn = NOVALUE)
    {
        view->SetNavigationData(method, a, b, z, speed, heading, target, turn);
    }
    // A pixel of a block arrow's head off its axis, for an arrow at angle
    // around centre of size s: grey only when the arrow points that way.
    static QPoint headProbe(QPoint centre, int s, double angle)
    {
        return centre + CStakeViewDlg::RotatePoint(0.35 * s, 0.1 * s, angle);
    }
    // Beside a level arrow's triangle, where the bar of the one turned over
    // lies.
    static QPoint levelProbe(QPoint centre, int s, double angle)
    {
        return centre + CStakeViewDlg::RotatePoint(0.48 * s, 0.25 * s, angle);
    }
};

// ---- shapes

TEST(StakeViewShapes, RotatePointTurnsClockwiseAndTruncatesTowardZero)
{
    struct Case
    {
        double x, y, degrees;
        QPoint expected;
    } cases[] = {
        {0, -10, 0, {0, -10}},  {0, -10, 90, {10, 0}},  {0, -10, 180, {0, 10}}, {0, -10, 270, {-10, 0}},
        {7, 0, 45, {4, 4}},     {-7, 0, 45, {-4, -4}},  {0, -5.5, 0, {0, -5}},  {0, 5.5, 0, {0, 5}},
        {3.9, -3.9, 0, {3, -3}}, {10, 0, 360, {10, 0}}, {0, -10, -90, {-10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStakeViewDlg::RotatePoint(c.x, c.y, c.degrees), c.expected)
            << c.x << "," << c.y << " by " << c.degrees;
}

TEST(StakeViewShapes, PointListsAtTheFourDirectionsWithEvenSizesMadeOdd)
{
    const QPoint o(100, 200);
    using P = std::vector<QPoint>;
    // Size 10 is drawn as 11: every multiple of 11 truncated toward zero.
    const P up{{100, 195}, {105, 201}, {102, 201}, {102, 205}, {98, 205}, {98, 201}, {95, 201}};
    EXPECT_EQ(CStakeViewDlg::BlockArrow(o, 10, 0), up);
    EXPECT_EQ(CStakeViewDlg::BlockArrow(o, 11, 0), up);
    struct Tip
    {
        double angle;
        QPoint tip;
    } tips[] = {{0, {100, 195}}, {90, {105, 200}}, {180, {100, 205}}, {270, {95, 200}}};
    for (const Tip& t : tips) {
        EXPECT_EQ(CStakeViewDlg::BlockArrow(o, 10, t.angle).front(), t.tip) << t.angle;
        EXPECT_EQ(CStakeViewDlg::CompassArrow(o, 10, t.angle)[0].front(),
                  o + CStakeViewDlg::RotatePoint(0, -0.55 * 11, t.angle))
            << t.angle;
    }
    const auto level = CStakeViewDlg::LevelArrow(o, 20, 0); // drawn as 21
    EXPECT_EQ(level[0], (P{{90, 194}, {110, 194}, {110, 196}, {90, 196}}));
    EXPECT_EQ(level[1], (P{{100, 196}, {110, 206}, {90, 206}}));
    // The level arrow turned over: the bar below, the point upwards.
    EXPECT_EQ(CStakeViewDlg::LevelArrow(o, 20, 180)[1].front(), QPoint(100, 204));

    // Tick and cross are rounded, not truncated, and never turned.
    const auto tick = CStakeViewDlg::Tick(o, 10);
    EXPECT_EQ(tick.first, QRect(95, 195, 11, 11)); // 94.5 and 105.5 round away from the centre
    EXPECT_EQ(tick.second, (P{{102, 198}, {103, 199}, {99, 203}, {97, 200}, {98, 199}, {99, 200}}));
    const auto cross = CStakeViewDlg::Cross(o, 11);
    ASSERT_EQ(cross.second.size(), 12u);
    EXPECT_EQ(cross.second[0], QPoint(102, 197));
    EXPECT_EQ(cross.second[2], QPoint(101, 200));
    EXPECT_EQ(cross.second[9], QPoint(97, 198));
}

// ---- restart, waiting and the bad inputs

TEST_F(StakeView, WaitingTextComesFromTimerOneOnlyWithoutData)
{
    EXPECT_EQ(view->WaitText(), CLoadStr(27033));
    EXPECT_FALSE(view->WaitText().isEmpty());
    EXPECT_EQ(view->GetTimerElapse(CStakeViewDlg::WaitTimer), 1200u);
    EXPECT_TRUE(isWhite(render().pixel(kW / 2, kHeader + 10))) << "nothing before the wait is over";

    fire(CStakeViewDlg::WaitTimer);
    EXPECT_EQ(view->NoData(), 1);
    EXPECT_FALSE(view->IsTimerSet(CStakeViewDlg::WaitTimer));
    EXPECT_GT(darkPixels(render(), QRect(kHeader / 2, kHeader, kW - kHeader, kH - 2 * kHeader)), 50);

    // A given message waits less; data before the wait stops the timer.
    view->Restart(QStringLiteral("Staking"));
    EXPECT_EQ(view->WaitText(), QStringLiteral("Staking"));
    EXPECT_EQ(view->GetTimerElapse(CStakeViewDlg::WaitTimer), 300u);
    EXPECT_EQ(view->NoData(), 0);
    feed(2, 1.0, 1.0, 1.0);
    EXPECT_FALSE(view->IsTimerSet(CStakeViewDlg::WaitTimer));
    fire(CStakeViewDlg::WaitTimer);
    EXPECT_EQ(view->NoData(), 0);
}

TEST_F(StakeView, APositionMissingADifferenceLeavesMethodsOneAndTwoAsTheyWere)
{
    for (int method : {1, 2}) {
        for (int missing = 0; missing < 3; ++missing) {
            view->Restart(QString());
            feed(method, 3.0, 4.0, 0.5, 1.0, 10.0);
            const QString distance = view->DistanceText(), row0 = view->RowValueText(0);
            const double compass = view->CompassAngle(), angle0 = view->RowAngle(0);
            double v[3] = {-6.0, -8.0, -2.0};
            v[missing] = NOVALUE;
            feed(method, v[0], v[1], v[2], 1.0, 200.0);
            EXPECT_EQ(view->DistanceText(), distance) << method << "/" << missing;
            EXPECT_EQ(view->CompassAngle(), compass) << method << "/" << missing;
            EXPECT_EQ(view->RowValueText(0), row0) << method << "/" << missing;
            EXPECT_EQ(view->RowAngle(0), angle0) << method << "/" << missing;
        }
    }
    // Before any data a missing difference leaves the view waiting.
    view->Restart(QString());
    feed(2, NOVALUE, 1.0, 1.0);
    EXPECT_EQ(view->DataValid(), 0);
    EXPECT_TRUE(view->IsTimerSet(CStakeViewDlg::WaitTimer));
    EXPECT_TRUE(host.methods.empty()) << "the view computes nothing and switches nothing for it";
}

// ---- method 1: compass

TEST_F(StakeView, CompassArrowPointsToTheTargetAndTurnsWithTheMap)
{
    // Landscape: band of 43, compass centre (400, 194), arrow size 233.
    const QPoint centre(400, 194);
    feed(1, 0.0, 10.0, 0.0, 1.0, 0.0); // due east, walking north
    EXPECT_DOUBLE_EQ(view->CompassAngle(), 90.0);
    QImage east = render();
    EXPECT_TRUE(isDarkGrey(east.pixel(centre + QPoint(70, 0)))) << "arrow to the right";
    EXPECT_TRUE(isWhite(east.pixel(centre + QPoint(-70, 0))));
    EXPECT_TRUE(isWhite(east.pixel(centre + QPoint(0, -70))));

    host.rotation = 90.0;
    feed(1, 0.0, 10.0, 0.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(view->CompassAngle(), 180.0);
    QImage turned = render();
    EXPECT_TRUE(isDarkGrey(turned.pixel(centre + QPoint(0, 70)))) << "arrow downwards";
    EXPECT_TRUE(isWhite(turned.pixel(centre + QPoint(70, 0))));

    // The heading turns the arrow back: east while walking east is ahead.
    host.rotation = 0.0;
    feed(1, 0.0, 10.0, 0.0, 1.0, 90.0);
    EXPECT_DOUBLE_EQ(view->CompassAngle(), 0.0);
    EXPECT_DOUBLE_EQ(view->Heading(), 90.0);
    EXPECT_TRUE(isDarkGrey(render().pixel(centre + QPoint(0, -70))));
}

TEST_F(StakeView, ADistanceThatShowsAsZeroHasNoArrowAndNoLabels)
{
    host.manager.SetCompassThreshold(0.0, 0); // stays in method 1
    feed(1, 0.0001, 0.0001, 0.0, 1.0, 30.0);
    EXPECT_EQ(view->CompassAngle(), -1.0);
    EXPECT_EQ(view->Heading(), -1.0);
    const QImage image = render();
    EXPECT_TRUE(isWhite(image.pixel(400, 194 - 70)));
    EXPECT_EQ(darkPixels(image, QRect(370, 34, 60, 30)), 0) << "no label at the top";
    // The ring is still drawn.
    EXPECT_FALSE(isWhite(image.pixel(400, 194 - 175)));
}

TEST_F(StakeView, DistanceBandIsOneLineInLandscapeAndTwoInPortrait)
{
    feed(1, 30.0, 40.0, 0.0, 1.0, 0.0);
    EXPECT_EQ(view->DistanceText(), CSurveyUtility().FormatLength(50.0, 0, 0, 0, -1));
    const QImage landscape = render(800, 432);
    EXPECT_EQ(textLines(landscape, QRect(0, 432 - 43, 800, 43)), 1);
    const QImage portrait = render(432, 700);
    // Portrait: a band of max(140, 40) split in two halves.
    EXPECT_EQ(textLines(portrait, QRect(0, 700 - 140, 432, 70)), 1);
    EXPECT_EQ(textLines(portrait, QRect(0, 700 - 70, 432, 70)), 1);
    // A short area keeps the smallest band: 40 in portrait, 20 in landscape.
    EXPECT_EQ(textLines(render(100, 150), QRect(0, 150 - 40, 100, 40)), 2);
    EXPECT_EQ(textLines(render(150, 100), QRect(0, 100 - 20, 150, 20)), 1);
}

TEST_F(StakeView, StandingStillForTenSecondsShowsTheMessageAndKeepsTheBand)
{
    feed(1, 30.0, 40.0, 0.0, 0.1, 0.0);
    EXPECT_EQ(view->GetTimerElapse(CStakeViewDlg::StillTimer), CStakeViewDlg::StillMs);
    fire(CStakeViewDlg::StillTimer);
    EXPECT_EQ(view->StandingStill(), 1);
    const QImage still = render();
    EXPECT_TRUE(isWhite(still.pixel(400, 194 - 175))) << "no ring";
    EXPECT_GT(darkPixels(still, QRect(10, kH / 4, kW - 20, 80)), 50) << "the message";
    EXPECT_EQ(textLines(still, QRect(0, kH - 43, kW, 43)), 1) << "the band";

    // Still slow: no new timer; moving again brings the compass back.
    feed(1, 30.0, 40.0, 0.0, 0.2, 0.0);
    EXPECT_FALSE(view->IsTimerSet(CStakeViewDlg::StillTimer));
    feed(1, 30.0, 40.0, 0.0, 0.3, 0.0);
    EXPECT_EQ(view->StandingStill(), 0);
    EXPECT_FALSE(isWhite(render().pixel(400, 194 - 175)));
}

TEST_F(StakeView, NearTheTargetTheBarSwitchesToRowsUnderAThreeSecondMessage)
{
    host.manager.SetCompassThreshold(4.0, 0);
    host.onMethod = [&](int method) {
        // The bar: method 2 restarts the view and feeds it at once.
        view->Restart(QString());
        feed(method, 1.0, 2.0, 0.1);
    };
    feed(1, 1.0, 2.0, 0.1, 1.0, 0.0);
    EXPECT_EQ(host.methods, std::vector<int>{2});
    EXPECT_EQ(view->Method(), 2);
    EXPECT_EQ(view->NearTarget(), 1);
    EXPECT_EQ(view->GetTimerElapse(CStakeViewDlg::NearTimer), CStakeViewDlg::NearMs);
    const QImage covered = render();
    EXPECT_FALSE(isBlockGrey(covered.pixel(87, 73))) << "no rows under the message";
    EXPECT_GT(darkPixels(covered, QRect(kHeader / 2, kHeader, kW - kHeader, kH - 2 * kHeader)), 50);

    fire(CStakeViewDlg::NearTimer);
    EXPECT_EQ(view->NearTarget(), 0);
    EXPECT_FALSE(view->IsTimerSet(CStakeViewDlg::NearTimer));
    EXPECT_EQ(view->RowValueText(0), CSurveyUtility().FormatLength(1.0, 0, 0, 0, -1));
    host.manager.SetRefMode(StakeRefMode::TowardStation);
    EXPECT_TRUE(isBlockGrey(render().pixel(87, 73))) << "the rows";
}

// ---- method 2: delta rows (rows of 144, indicator 125 at x 87, tolerance mark 101 at x 725)

TEST_F(StakeView, RowArrowsInReferenceModeFourAndWordsInModeZero)
{
    struct Case
    {
        double rotation, a, b, z;
        double angles[3];
        int words[2];
    } cases[] = {
        {0.0, 1.0, 1.0, 0.5, {0.0, 90.0, 180.0}, {28265, 28266}},
        {0.0, -1.0, -1.0, -0.5, {180.0, 270.0, 0.0}, {28267, 28268}},
        // A cosine of the rotation that is not positive turns rows 1 and 2.
        {180.0, 1.0, 1.0, 0.5, {180.0, 270.0, 180.0}, {28267, 28268}},
        {135.0, 1.0, 1.0, -0.5, {180.0, 270.0, 0.0}, {28267, 28268}},
    };
    const int middles[3] = {73, 217, 361};
    for (const Case& c : cases) {
        host.rotation = c.rotation;
        host.kind = StakeKind::TotalStation;
        host.manager.SetRefMode(StakeRefMode::RefPoint);
        view->Restart(QString());
        feed(2, c.a, c.b, c.z);
        const QImage arrows = render();
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(view->RowAngle(row), c.angles[row]) << c.rotation << " row " << row;
            const QPoint centre(87, middles[row]);
            if (row < 2) {
                EXPECT_TRUE(isBlockGrey(arrows.pixel(headProbe(centre, 125, c.angles[row]))))
                    << c.rotation << " row " << row;
                EXPECT_TRUE(isWhite(arrows.pixel(headProbe(centre, 125, c.angles[row] + 180.0))))
                    << c.rotation << " row " << row;
            }
        }
        // The level arrow: its bar on the side it points to.
        const QPoint level(87, middles[2]);
        EXPECT_TRUE(isBlockGrey(arrows.pixel(levelProbe(level, 125, c.angles[2] + 180.0)))) << c.rotation;
        EXPECT_TRUE(isWhite(arrows.pixel(levelProbe(level, 125, c.angles[2])))) << c.rotation;

        host.manager.SetRefMode(StakeRefMode::North);
        const QImage words = render();
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(view->RowDirText(row), CLoadStr(c.words[row]));
            EXPECT_FALSE(isBlockGrey(words.pixel(headProbe(QPoint(87, middles[row]), 125, c.angles[row]))));
            EXPECT_GT(darkPixels(words, QRect(25, middles[row] - 40, 125, 80)), 20) << "the word, row " << row;
        }
        EXPECT_TRUE(isBlockGrey(words.pixel(levelProbe(level, 125, c.angles[2] + 180.0)))) << "row 3 keeps its arrow";
    }
}

TEST_F(StakeView, ExactlyTheToleranceIsATickJustOverIsACross)
{
    host.manager.SetTolerance(0.05, 0);
    host.manager.SetRefMode(StakeRefMode::RefPoint);
    feed(2, 0.05, 0.0501, -0.05);
    EXPECT_EQ(view->RowTolerance(0), 1);
    EXPECT_EQ(view->RowTolerance(1), -1);
    EXPECT_EQ(view->RowTolerance(2), 1);
    const QImage image = render();
    const auto colour = [&](int middle) { return image.pixel(725, middle + 40) & 0xFFFFFF; };
    EXPECT_EQ(colour(73), 0x008000u) << "tick in RGB(0,128,0)";
    EXPECT_EQ(colour(217), 0xCA0000u) << "cross in RGB(202,0,0)";
    EXPECT_EQ(colour(361), 0x008000u);
    EXPECT_TRUE(isWhite(image.pixel(725, 73))) << "the tick's white mark";
    EXPECT_TRUE(isWhite(image.pixel(725, 217))) << "the cross's white mark";

    // A difference that shows as zero has no arrow but keeps its mark.
    feed(2, 0.0001, 1.0, 1.0);
    EXPECT_EQ(view->RowAngle(0), -1.0);
    EXPECT_EQ(view->RowTolerance(0), 1);
    const QImage zero = render();
    EXPECT_TRUE(isWhite(zero.pixel(87, 73 - 30)));
    EXPECT_EQ(zero.pixel(725, 73 + 40) & 0xFFFFFF, 0x008000u);
}

// ---- method 3: turn

TEST_F(StakeView, TurnArrowsLeftAndRightAndATargetAtZero)
{
    // The bottom box: rows from 291 to 431, the arrow at x 25 + 100 + 62.
    const QPoint arrow(187, 361);
    feed(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, 45.0, 12.5);
    EXPECT_EQ(view->TurnAngle(), 90.0);
    EXPECT_TRUE(view->AngleText().startsWith(CLoadStr(21455)));
    QImage right = render();
    EXPECT_TRUE(isBlockGrey(right.pixel(headProbe(arrow, 125, 90.0))));
    EXPECT_TRUE(isWhite(right.pixel(headProbe(arrow, 125, 270.0))));
    EXPECT_GT(darkPixels(right, QRect(0, 0, kW, 140)), 50) << "the target angle line";

    feed(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, 45.0, -12.5);
    EXPECT_EQ(view->TurnAngle(), 270.0);
    QImage left = render();
    EXPECT_TRUE(isBlockGrey(left.pixel(headProbe(arrow, 125, 270.0))));
    EXPECT_TRUE(isWhite(left.pixel(headProbe(arrow, 125, 90.0))));

    // A target at circle reading 0 is shown like any other.
    view->Restart(QString());
    feed(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, 0.0, 3.0);
    EXPECT_EQ(view->DataValid(), 1);
    EXPECT_EQ(view->AngleText(), CLoadStr(21455) + CSurveyUtility().FormatAngle(0.0, 0, 6, 0, -1));
    EXPECT_EQ(view->TurnAngle(), 90.0);
    // No target angle leaves the screen as it was.
    view->Restart(QString());
    feed(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, NOVALUE, 3.0);
    EXPECT_EQ(view->DataValid(), 0);
    EXPECT_TRUE(view->AngleText().isEmpty());
    // A turn that shows as zero has no arrow.
    feed(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, 10.0, 0.0000001);
    EXPECT_EQ(view->TurnAngle(), -1.0);
    EXPECT_TRUE(host.methods.empty());

    // A complete position replaces the turn screen by the rows, nothing more.
    feed(3, 1.0, 1.0, 1.0, 0, 0, 10.0, 5.0);
    EXPECT_EQ(host.methods, std::vector<int>{2});
    EXPECT_EQ(view->TurnAngle(), -1.0);
}

// ---- the header and the reference chooser

TEST_F(StakeView, HeaderCaptionFollowsTheReferenceMode)
{
    host.manager.SetRefPnt(QStringLiteral("CP7"));
    struct Case
    {
        int mode;
        QString caption;
    } cases[] = {
        {0, CLoadStr(24946) + CLoadStr(27931)},
        {1, CLoadStr(24946) + CLoadStr(28933)},
        {2, CLoadStr(24946) + CLoadStr(28934)},
        {4, CLoadStr(24946) + CLoadStr(28935) + QStringLiteral(" (CP7)")},
        {8, CLoadStr(24946) + CLoadStr(27932)},
        {3, CLoadStr(24945)},
        // A reference line whose points are not in the job: no caption.
        {7, QString()},
    };
    for (const Case& c : cases) {
        host.manager.SetRefMode(c.mode);
        view->UpdateTitle();
        EXPECT_EQ(view->RefButton()->GetWindowText(), c.caption) << c.mode;
    }
    EXPECT_EQ(CLoadStr(24946), QStringLiteral("Reference: "));
}

struct ChooserCase
{
    int kind;
    std::vector<int> offered; // empty: no chooser at all
};

TEST_F(StakeView, ChooserOffersTheListOfTheInstrumentKindWithoutSixAndSeven)
{
    const ChooserCase cases[] = {
        {StakeKind::TotalStation, {0, 8, 1, 2, 4}}, {StakeKind::TotalStationDemo, {0, 8, 1, 2, 4}},
        {StakeKind::LaserMeter, {0, 8, 1, 2, 4}},   {StakeKind::Gnss, {0, 8, 4}},
        {StakeKind::GnssDemo, {0, 8, 4}},           {StakeKind::Reference, {}},
        {StakeKind::None, {}},
    };
    for (const ChooserCase& c : cases) {
        host.kind = c.kind;
        host.manager.SetRefMode(StakeRefMode::North);
        host.settingsChanges.clear();
        std::vector<int> seen;
        if (!c.offered.empty())
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                auto* menu = static_cast<CMenu1Dlg*>(d);
                for (int i = 0; i < menu->GetItemCount(); ++i)
                    seen.push_back(menu->GetItemId(i));
                menu->ChooseItem(1); // the last position
                return CMenu1Dlg::ResultChosen;
            });
        view->OnReferenceButton();
        EXPECT_EQ(seen, c.offered) << c.kind;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << c.kind;
        if (c.offered.empty()) {
            EXPECT_TRUE(host.settingsChanges.empty()) << "an empty chooser changes nothing";
        } else {
            EXPECT_EQ(host.manager.GetRefMode(), 8) << c.kind;
            EXPECT_EQ(host.settingsChanges, std::vector<int>{0}) << c.kind;
        }
    }
    // Cancelled: nothing changes.
    host.kind = StakeKind::TotalStation;
    host.settingsChanges.clear();
    ModalScript::QueueAnswer(CMenu1Dlg::ResultCancel);
    view->OnReferenceButton();
    EXPECT_EQ(host.manager.GetRefMode(), 8);
    EXPECT_TRUE(host.settingsChanges.empty());
}

// Answers the reference chooser with the reference point, then the point
// chooser with one of its two entries (-1: cancelled).
void answerReferencePoint(int pointEntry)
{
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* menu = static_cast<CMenu1Dlg*>(d);
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetItemId(i) == 4)
                menu->ChooseItem(i);
        return CMenu1Dlg::ResultChosen;
    });
    ModalScript::QueueAnswer([pointEntry](CDialog* d, const QString&) {
        auto* menu = static_cast<CMenu1Dlg*>(d);
        EXPECT_EQ(menu->GetItemCount(), 2);
        if (pointEntry < 0)
            return CMenu1Dlg::ResultCancel;
        menu->ChooseItem(pointEntry);
        return CMenu1Dlg::ResultChosen;
    });
}

TEST_F(StakeView, ReferencePointFromTheList)
{
    host.manager.SetRefMode(StakeRefMode::TowardStation);
    host.manager.SetRefPnt(QStringLiteral("OLD"));
    // The picker closed without a point, then the chooser cancelled.
    answerReferencePoint(1);
    view->OnReferenceButton();
    answerReferencePoint(-1);
    view->OnReferenceButton();
    EXPECT_EQ(host.picks, 1);
    EXPECT_EQ(host.manager.GetRefMode(), 1);
    EXPECT_EQ(host.manager.GetRefPnt(), QStringLiteral("OLD"));
    EXPECT_TRUE(host.settingsChanges.empty());

    CgPoint point;
    point.setName(QStringLiteral("CP9"));
    host.listPoint = &point;
    answerReferencePoint(1);
    view->OnReferenceButton();
    EXPECT_EQ(host.manager.GetRefMode(), 4);
    EXPECT_EQ(host.manager.GetRefPnt(), QStringLiteral("CP9"));
    EXPECT_EQ(host.settingsChanges, std::vector<int>{0});
    EXPECT_EQ(host.selections, 0);
}

TEST_F(StakeView, ReferencePointPickedOnTheMapHidesAndShowsTheView)
{
    view->ShowWindow(SW_SHOW);
    host.manager.SetRefMode(StakeRefMode::TowardStation);
    host.manager.SetRefPnt(QStringLiteral("OLD"));

    // A pick that delivers no point: the view comes back, the reference stays.
    answerReferencePoint(0);
    view->OnReferenceButton();
    EXPECT_FALSE(view->IsWindowVisible());
    ASSERT_EQ(host.selections, 1);
    ASSERT_TRUE(host.pickDone);
    EXPECT_EQ(host.manager.GetRefMode(), 1) << "nothing changes before the pick";
    host.pickDone(0, nullptr);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(host.leaves, 1);
    EXPECT_EQ(host.manager.GetRefMode(), 1);
    EXPECT_EQ(host.manager.GetRefPnt(), QStringLiteral("OLD"));
    EXPECT_TRUE(host.settingsChanges.empty());

    answerReferencePoint(0);
    view->OnReferenceButton();
    EXPECT_FALSE(view->IsWindowVisible());
    const Pnt picked(QStringLiteral("CP3"), 10.0, 20.0, 1.0);
    host.pickDone(2382, &picked);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(host.leaves, 2);
    EXPECT_EQ(host.manager.GetRefMode(), 4);
    EXPECT_EQ(host.manager.GetRefPnt(), QStringLiteral("CP3"));
    EXPECT_EQ(host.settingsChanges, std::vector<int>{0});
}

// ---- the window

TEST_F(StakeView, PaintsDrawOnceForManyPostedUpdatesAndFollowTheMap)
{
    struct MapHost : ScriptedHost
    {
        CRect map{30, 40, 30 + 400, 40 + 300};
        bool MapClientScreenRect(CRect* r) override
        {
            *r = map;
            return true;
        }
    } mapHost;
    SetStakeHost(&mapHost);
    view->ShowWindow(SW_SHOW);
    view->GetWidget()->repaint();
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    EXPECT_EQ(view->GetClientRect().Width(), 400);
    EXPECT_EQ(view->GetClientRect().Height(), 300);
    const int before = view->Paints();
    for (int i = 0; i < 5; ++i)
        view->PostUpdate();
    settle();
    EXPECT_EQ(view->Paints(), before + 1);
    // Once painted, a new post paints again.
    view->PostUpdate();
    settle();
    EXPECT_EQ(view->Paints(), before + 2);
    // The header button spans the width above the drawing area.
    const CRect button = view->RefButton()->GetWindowRect();
    EXPECT_EQ(button.Width(), 398);
    EXPECT_EQ(button.Height(), CStakeViewDlg::HeaderHeight(300) - 2);
    EXPECT_TRUE(view->RefButton()->IsWindowVisible());
    EXPECT_EQ(CStakeViewDlg::HeaderHeight(100), 20);
    EXPECT_EQ(CStakeViewDlg::HeaderHeight(480), 48);
    SetStakeHost(&host);
}

} // namespace
