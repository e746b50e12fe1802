// The electronic level driven through its controls, against a real driver
// whose read-mode switches are recorded, and on a scripted instrument at
// the end of a connect.

#include "../InstrumentDialogTest.h"
#include "support/StatusStepper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "messages/RegisteredMessages.h"
#include "setup/CLevelBubbleLogic.h"
#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2LevelDlg.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/settings/Profiles.h"

using namespace dlgtest;

namespace {

// A driver without a link whose read-mode switches the test sees.
class LevelDriver : public T2
{
public:
    std::vector<int> modes; // as numbers, 1 to 3
    int SetStreamMode(StreamMode mode) override
    {
        modes.push_back(int(mode));
        return 1;
    }
};

// The first model of the table that reads tilt (1) or not (0), with a final
// read-mode command (1), without (0) or either (-1).
std::uint32_t findModel(int tilt, int final)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        T2 probe;
        if (table[i].ModelCode == T2_NO_MODEL || probe.SelectModel(table[i].ModelCode, 0) != 1 || probe.IsLaserModel())
            continue;
        if ((probe.HasTiltRead() != 0) == (tilt != 0) && (final < 0 || (probe.HasStreamMode() != 0) == (final != 0)))
            return table[i].ModelCode;
    }
    return T2_NO_MODEL;
}

QStringList entries(CComboEx& combo)
{
    QStringList out;
    for (int i = 0; i < combo.GetCount(); ++i)
        out << combo.GetLBText(i);
    return out;
}

class LevelTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        App().t2 = &driver;
    }
    void TearDown() override
    {
        App().t2 = nullptr;
        t2Services().saveSettings = nullptr;
        DialogTest::TearDown();
    }
    // Opens the level for the model; act drives it and gives the end code.
    // finalCommand: the model copy gets a final read-mode command.
    // plummet: the model copy drives a laser plummet of that kind.
    int Run(std::uint32_t model, std::function<int(CT2LevelDlg&)> act, bool finalCommand = false, int plummet = -1)
    {
        EXPECT_EQ(driver.SelectModel(model, 1), 1);
        if (plummet >= 0)
            driver.ModelRecord().LaserPlummet = plummet;
        if (finalCommand) {
            T2CommandSlot& slot = driver.ModelRecord().StreamCommand;
            std::snprintf(slot.Text, sizeof slot.Text, "STREAM\r\n");
            slot.Length = 8;
        }
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(*static_cast<CT2LevelDlg*>(d)); });
        return RunT2LevelDialog(nullptr);
    }
    LevelDriver driver;
};

TEST_F(LevelTest, ReadModesAndTrackingFollowTheModel)
{
    struct Case
    {
        const char* name;
        int tilt;
        bool final; // the model copy is given a final read-mode command
    } cases[] = {
        {"tilt", 1, false},
        {"tilt and a final command", 1, true},
        {"no tilt", 0, false},
        {"no tilt, a final command", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t model = findModel(c.tilt, 0);
        if (model == T2_NO_MODEL) {
            ADD_FAILURE() << "no model of the table fits";
            continue;
        }
        const bool final = c.final;
        // Read-mode switches of opening and OK.
        std::vector<int> modes = c.tilt ? std::vector<int>{1, 2} : std::vector<int>{};
        if (final)
            modes.push_back(3);
        driver.modes.clear();
        int saved = 0;
        t2Services().saveSettings = [&] { ++saved; };
        bool finalShown = false, registered = false;
        int finalChecked = -1;
        const int r = Run(model, [&](CT2LevelDlg& d) {
            finalShown = d.FinalCommandBox().GetWidget()->isVisibleTo(d.GetWidget());
            finalChecked = d.FinalCommandBox().GetCheck();
            // Opening put the instrument in read mode 1 and registered the dialog.
            registered = driver.modes == (c.tilt ? std::vector<int>{1} : std::vector<int>{});
            return IDOK;
        }, c.final);
        EXPECT_EQ(r, IDOK);
        EXPECT_TRUE(registered);
        EXPECT_EQ(finalShown, final);
        EXPECT_EQ(finalChecked, final ? 1 : 0);
        EXPECT_EQ(driver.modes, modes);
        EXPECT_EQ(saved, 1);
    }
}

TEST_F(LevelTest, CancelPutsTheInstrumentBackButSavesNothing)
{
    const std::uint32_t model = findModel(1, -1);
    ASSERT_NE(model, T2_NO_MODEL);
    int saved = 0;
    t2Services().saveSettings = [&] { ++saved; };
    HWND during = 0;
    int trackingWhileOpen = -1;
    ASSERT_EQ(driver.SelectModel(model, 1), 1);
    driver.SetTrackingMode(T2::Tracking::On);
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        during = d->GetSafeHwnd();
        trackingWhileOpen = driver.GetTrackingMode();
        return IDCANCEL;
    });
    RunT2LevelDialog(nullptr);
    ASSERT_NE(during, HWND(0));
    EXPECT_EQ(trackingWhileOpen, 0);
    // Read mode 2 and the tracking it had, but neither the final read mode
    // nor the settings.
    EXPECT_EQ(driver.modes, (std::vector<int>{1, 2}));
    EXPECT_EQ(driver.GetTrackingMode(), 1);
    EXPECT_EQ(saved, 0);
}

TEST_F(LevelTest, SensitivityAndToleranceEntriesByModelAndStoredValue)
{
    struct Case
    {
        std::uint32_t model;
        double stored;
        QString selected; // empty: no entry selected
        bool off;
        int secDiv;             // stored sensitivity
        QString secDivSelected; // the profile keeps 20, 30 and 60 only
    } cases[] = {
        {0x10008, 3.333333, "3'", true, 20, "20\""},
        {0x10008, 1.0, "", true, 60, "60\""},
        {0x10008, 5.0, "", true, 45, "30\""},
        {0x10080, 0.0, "Off", true, 30, "30\""},
        {0x10000004, 6.0, "6'", false, 60, "60\""},
        {0x10000004, 0.0, "", false, 30, "30\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.model, 16).toStdString() + " " + QString::number(c.stored).toStdString());
        ASSERT_EQ(driver.SelectModel(c.model, 1), 1);
        driver.GetTsProfile()->SetLevelTolerance(c.stored);
        driver.GetTsProfile()->SetLevelSecDiv(c.secDiv);
        QStringList offered, sensitivities;
        QString selected = "?", secDiv = "?";
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto& d = *static_cast<CT2LevelDlg*>(dlg);
            offered = entries(d.ToleranceCombo());
            selected = d.ToleranceCombo().GetCurSel() >= 0 ? d.ToleranceCombo().GetSelText() : QString();
            sensitivities = entries(d.SecDivCombo());
            secDiv = d.SecDivCombo().GetSelText();
            return IDCANCEL;
        });
        RunT2LevelDialog(nullptr);
        EXPECT_EQ(selected, c.selected == "Off" ? CLoadStr(25497) : c.selected);
        QStringList expected{"2'", "3'", "4'", "6'"};
        if (c.off)
            expected << CLoadStr(25497);
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(sensitivities, (QStringList{"20\"", "30\"", "60\""}));
        EXPECT_EQ(secDiv, c.secDivSelected);
    }
}

TEST_F(LevelTest, TheMirrorShowsOnTheMountedBuildOrWhenUnattended)
{
    struct Case
    {
        int onboard, unattended;
        bool shown;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "onboard " << c.onboard << ", unattended " << c.unattended);
        t2Services().onboardFlag = [&c] { return c.onboard; };
        App().SetUnattended(c.unattended);
        bool shown = !c.shown;
        Run(0x10008, [&](CT2LevelDlg& d) {
            shown = d.MirrorButton().GetWidget()->isVisibleTo(d.GetWidget());
            return IDCANCEL;
        });
        EXPECT_EQ(shown, c.shown);
    }
    t2Services().onboardFlag = nullptr;
    App().SetUnattended(0);
}

TEST_F(LevelTest, ChoicesGoToTheProfile)
{
    ASSERT_EQ(driver.SelectModel(0x10008, 1), 1);
    CProfileT2& profile = *driver.GetTsProfile();
    profile.SetLevelSecDiv(30);
    profile.SetLevelTolerance(3.0);
    profile.SetCheckLevel(0);
    QString mirror1, mirror2, mirror3;
    Run(0x10008, [&](CT2LevelDlg& d) {
        EXPECT_EQ(d.SecDivCombo().GetSelText(), "30\"");
        ChooseInList(d, d.SecDivCombo(), CT2LevelDlg::IdSecDiv, 60);
        // "Off": compensator off and tolerance 0.
        ChooseInList(d, d.ToleranceCombo(), CT2LevelDlg::IdTolerance, 0);
        d.CheckLevelBox().SetCheck(1);
        d.SendMessage(WM_COMMAND, CT2LevelDlg::IdCheckLevel, 0);
        mirror1 = d.MirrorButton().GetWindowText();
        d.SendMessage(WM_COMMAND, CT2LevelDlg::IdMirror, 0);
        mirror2 = d.MirrorButton().GetWindowText();
        d.SendMessage(WM_COMMAND, CT2LevelDlg::IdMirror, 0);
        mirror3 = d.MirrorButton().GetWindowText();
        return IDCANCEL;
    });
    EXPECT_EQ(profile.GetLevelSecDiv(), 60);
    EXPECT_EQ(profile.GetLevelTolerance(), 0.0);
    EXPECT_EQ(profile.GetCheckLevel(), 1);
    EXPECT_EQ(mirror1, CLoadStr(CT2LevelDlg::TextMirror));
    EXPECT_EQ(mirror2, CLoadStr(CT2LevelDlg::TextMirrored));
    EXPECT_EQ(mirror3, CLoadStr(CT2LevelDlg::TextMirror));
}

// The colour of the picture where the circle's bubble stands.
int redPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 ? 1 : 0;
        }
    return n;
}

void shoot(CT2LevelDlg& d, const QString& name, QImage* out)
{
    d.GetWidget()->show();
    d.GetWidget()->grab();
    QCoreApplication::processEvents();
    *out = d.GetWidget()->grab().toImage();
    out->save(ScreenshotFolder() + "/" + name + ".png");
}

TEST_F(LevelTest, ScreenshotsInBothOrientations)
{
    struct Case
    {
        const char* name;
        int w, h, landscape;
    } cases[] = {{"t2_level_landscape", 640, 480, 1}, {"t2_level_portrait", 480, 640, 0}};
    const ProgramSizedFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().SetScreen(c.w, c.h, true);
        App().landscape = c.landscape;
        // The instrument-mounted build, which shows the mirror button too.
        t2Services().onboardFlag = [] { return 1; };
        QImage img;
        bool inside = true;
        QStringList clipped;
        Run(
            0x10008,
            [&](CT2LevelDlg& d) {
                shoot(d, c.name, &img);
                // The labels, the buttons and the readings, which show
                // "Invalid Level Data" here: no tilt was read.
                EXPECT_EQ(d.TiltAText().GetWindowText(), QStringLiteral("Invalid Level Data"));
                clipped = ClippedLabels(&d);
            for (QWidget* w : d.GetWidget()->findChildren<QWidget*>())
                if (w->isVisibleTo(d.GetWidget()) && w->parentWidget() == d.GetWidget())
                    inside = inside && d.GetWidget()->rect().contains(w->geometry());
            // Nothing reaches into the bottom buttons.
            const QRect left = d.GetLeftButton()->GetWidget()->geometry();
            for (CWnd* w : {static_cast<CWnd*>(&d.MirrorButton()), static_cast<CWnd*>(&d.CheckLevelBox())})
                EXPECT_FALSE(left.intersects(w->GetWidget()->geometry()));
            // The picture does not reach under the controls beside or below it.
            const QRect picture(d.ImageRect().left, d.ImageRect().top, d.ImageRect().Width(), d.ImageRect().Height());
            for (CWnd* w : {static_cast<CWnd*>(&d.SecDivCombo()), static_cast<CWnd*>(&d.TiltAText())})
                EXPECT_FALSE(picture.intersects(w->GetWidget()->geometry()));
            return IDCANCEL;
            },
            false, 1);
        t2Services().onboardFlag = nullptr;
        EXPECT_EQ(clipped, QStringList());
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), c.w);
        EXPECT_TRUE(inside);
    }
}

// ---- at the end of a connect ------------------------------------------------------

class LevelConnect : public InstrumentLinkTest
{
protected:
    void TearDown() override
    {
        t2Services().runLevelDialog = nullptr;
        App().t2 = nullptr;
        ModalScript::Clear();
        InstrumentLinkTest::TearDown();
    }
};

TEST_F(LevelConnect, ConnectOpensTheLevelAndStatusReadsMoveTheBubble)
{
    App().Reset();
    ModalScript::Clear();
    auto tilt = std::make_shared<std::atomic<double>>(0.0);
    FakeInstrument inst("\n");
    inst.SetScript(ralvexTiltScript(tilt));
    inst.Start();
    T2 t;
    App().t2 = &t;
    prepare(t, 0x10008, inst);
    t.GetTsProfile()->SetLevelTolerance(2.0);
    t2Services().runLevelDialog = [](CWnd* parent) { return RunT2LevelDialog(parent); };
    QByteArray atOpen;
    int redBefore = -1, redOut = -1, redIn = -1;
    QString textOut;
    // One status read of the driver, and the dialog's answer to its notice.
    auto statusRead = [&](CT2LevelDlg& d) {
        const QString before = d.GetTiltA();
        EXPECT_EQ(t.ReadAnglesAndTilt(), 1);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return d.GetTiltA() != before; }));
        d.GetWidget()->grab();
        return redPixels(d.Composed().GetImage());
    };
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto& d = *static_cast<CT2LevelDlg*>(dlg);
        atOpen = inst.Log();
        d.GetWidget()->show();
        d.GetWidget()->grab();
        redBefore = redPixels(d.Composed().GetImage());
        tilt->store(5.0 / 60.0 * M_PI / 180.0); // 5 arc-minutes: out of the 2' tolerance
        redOut = statusRead(d);
        textOut = d.GetTiltA();
        d.GetWidget()->grab().toImage().save(ScreenshotFolder() + "/t2_level_out_of_tolerance.png");
        tilt->store(0.0);
        redIn = statusRead(d);
        return IDOK;
    });
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // Opening: read mode 1 last; OK: read mode 2 after it.
    EXPECT_TRUE(atOpen.endsWith("%R1Q,5043,5043:1\r\n")) << atOpen.constData();
    const QByteArray after = inst.Log().mid(atOpen.size());
    EXPECT_TRUE(after.contains("%R1Q,5043,5043:0\r\n")) << after.constData();
    EXPECT_EQ(redBefore, 0);
    EXPECT_GT(redOut, 20);
    EXPECT_EQ(redIn, 0); // the bubble left no trace where it stood
    EXPECT_TRUE(textOut.contains("5'")) << textOut.toStdString();
    t.Disconnect();
}

// ---- on a scripted instrument, its status cycles stepped ---------------------------

// What the instrument's angle-and-tilt answers carry: the two tilt
// components (arc-minutes), the return code and the tilt-present flag.
struct TiltState
{
    std::atomic<double> a{0.0}; // the display's horizontal axis
    std::atomic<double> b{0.0};
    std::atomic<int> rc{0};
    std::atomic<int> flag{1};
    std::atomic<int> plummet{-1}; // the plummet intensity answer; -1 none
};

FakeInstrument::Script tiltInstrument(std::shared_ptr<TiltState> s)
{
    const FakeInstrument::Script robot = ralvexRobotScript();
    return [robot, s](const QByteArray& cmd) -> QList<QByteArray> {
        const auto rad = [](double minutes) { return QByteArray::number(minutes / 60.0 * M_PI / 180.0, 'f', 9); };
        if (cmd.startsWith("%R1Q,2003,"))
            return {"%R1P,0,2003:" + QByteArray::number(s->rc.load()) + ",0.1,1.5,0,0," + rad(s->a.load()) + ","
                    + rad(s->b.load()) + "," + QByteArray::number(s->flag.load()) + "\r\n"};
        if (cmd.startsWith("%R1Q,5041,") && s->plummet.load() >= 0)
            return {"%R1P,0,5041:0," + QByteArray::number(s->plummet.load()) + "\r\n"};
        return robot(cmd);
    };
}

constexpr std::uint32_t kTiltRobot = 0x10080; // tilt reads, tracking, compensator and plummet
const QByteArray kReadMode1 = "%R1Q,5043,5043:1\r\n";
const QByteArray kReadMode2 = "%R1Q,5043,5043:0\r\n";

bool isRed(const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }
bool isGreen(const QColor& c) { return c.green() > 120 && c.red() < 100 && c.blue() < 100; }

// Pixels of the picture in bubble colours.
int bubblePixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += isRed(img.pixelColor(x, y)) || isGreen(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

class LevelOnInstrument : public InstrumentDialogTest
{
protected:
    void SetUp() override
    {
        InstrumentDialogTest::SetUp();
        t2Services().saveSettings = [this] { ++saved; };
    }
    void TearDown() override
    {
        t2Services().saveSettings = nullptr;
        InstrumentDialogTest::TearDown();
    }
    void Connect()
    {
        ConnectDriver(kTiltRobot, tiltInstrument(tilt), [this] { t.SetStatusWait(stepper.wait()); });
        t.GetTsProfile()->SetLevelSecDiv(30);
        t.GetTsProfile()->SetLevelTolerance(2.0);
    }
    // One status cycle, and the dialog's answer to its notice.
    bool Cycle(CT2LevelDlg& d, const QString& textA)
    {
        if (!stepper.cycle())
            return false;
        return PumpUntil([&] { return d.GetTiltA() == textA; });
    }
    QImage Picture(CT2LevelDlg& d)
    {
        d.GetWidget()->grab();
        return d.Composed().GetImage();
    }

    CycleStepper stepper;
    std::shared_ptr<TiltState> tilt = std::make_shared<TiltState>();
    int saved = 0;
};

TEST_F(LevelOnInstrument, OpeningStopsTrackingAndEveryWayOutPutsItBack)
{
    struct Way
    {
        const char* name;
        std::function<void(CT2LevelDlg&)> out;
        bool ok;
    } ways[] = {
        {"OK", [](CT2LevelDlg& d) { QTest::mouseClick(d.GetLeftButton()->GetWidget(), Qt::LeftButton); }, true},
        {"Escape", [](CT2LevelDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
        {"the key map's Cancel key", [](CT2LevelDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q); },
         false},
        {"the window closed", [](CT2LevelDlg& d) { d.GetWidget()->close(); }, false},
    };
    App().keyMap.SetDisabled(0);
    App().keyMap.SetCommandKey(CKeyMapDlg::CommandNegative, 'Q');
    Connect();
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        t.SetTrackingMode(T2::Tracking::On);
        const QList<QByteArray> trackingOn = Received();
        saved = 0;
        QList<QByteArray> atOpen;
        int trackingWhileOpen = -1;
        CT2LevelDlg dlg;
        const int r = RunShown(dlg, [&] {
            atOpen = Received();
            trackingWhileOpen = t.GetTrackingMode();
            w.out(dlg);
        });
        EXPECT_EQ(r, w.ok ? IDOK : IDCANCEL);
        // Tracking stopped, then read mode 1.
        ASSERT_FALSE(atOpen.isEmpty());
        EXPECT_TRUE(atOpen.contains("%R1Q,2008,2008:0,1\r\n")) << atOpen.join().constData();
        EXPECT_EQ(atOpen.last(), kReadMode1);
        EXPECT_EQ(trackingWhileOpen, 0);
        // Read mode 2, then tracking as it was.
        const QList<QByteArray> after = Received();
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after.first(), kReadMode2);
        EXPECT_EQ(after.mid(1), trackingOn);
        EXPECT_EQ(t.GetTrackingMode(), 1);
        EXPECT_EQ(saved, w.ok ? 1 : 0);
        t.SetTrackingMode(T2::Tracking::Off);
        Received();
    }
}

TEST_F(LevelOnInstrument, SteppedTiltReadsPlaceTheBubblesAndLeaveNoTrace)
{
    Connect();
    const CHiDpi& dpi = *App().GetHiDpi();
    const auto sx = [&](int v) { return dpi.ScaleX(v); };
    const auto sy = [&](int v) { return dpi.ScaleY(v); };
    // 3' and -1' against a 2' tolerance, 30" a division: the circle
    // (radius 45 for 0.15 degrees) mirrors A, a vial division is 5 pixels.
    const double r = sx(45);
    // Each point a little off the bubble's middle, clear of the picture's
    // cross and vial marks.
    const QPoint off(sx(2), -sy(2));
    const QPoint circle =
        QPoint(sx(48) + int(std::lround(-r / 3)) + sx(8), sy(48) + int(std::lround(-r / 9)) + sy(8)) + off;
    const QPoint vialA = QPoint(sx(48) - 6 * sx(5) + sx(8), sy(130) + sy(6)) + off;
    const QPoint vialB = QPoint(sx(130) + sx(6), sy(48) - 2 * sx(5) + sy(8)) + off;
    const QPoint level = QPoint(sx(48) + sx(8), sy(48) + sy(8)) + off;
    const QPoint levelA = QPoint(sx(48) + sx(8), sy(130) + sy(6)) + off;
    const QPoint levelB = QPoint(sx(130) + sx(6), sy(48) + sy(8)) + off;
    CT2LevelDlg dlg;
    QImage before, out, in;
    QString hiddenText, textA, textB;
    RunShown(dlg, [&] {
        before = Picture(dlg);
        // Hidden, the dialog takes no notice of a read.
        tilt->a = 3.0;
        tilt->b = -1.0;
        const QString opening = dlg.GetTiltA();
        dlg.GetWidget()->hide();
        EXPECT_TRUE(stepper.cycle());
        QCoreApplication::processEvents();
        hiddenText = dlg.GetTiltA();
        EXPECT_EQ(hiddenText, opening);
        dlg.GetWidget()->show();
        EXPECT_TRUE(Cycle(dlg, "0\u00b003'00.0\""));
        out = Picture(dlg);
        textA = dlg.GetTiltA();
        textB = dlg.GetTiltB();
        Shoot(&dlg, "t2_level_on_instrument");
        tilt->a = 0.0;
        tilt->b = 0.0;
        EXPECT_TRUE(Cycle(dlg, "0\u00b000'00.0\""));
        in = Picture(dlg);
        QTest::mouseClick(dlg.GetLeftButton()->GetWidget(), Qt::LeftButton);
    });
    EXPECT_EQ(bubblePixels(before), 0);
    EXPECT_EQ(textB, "-0\u00b001'00.0\"");
    // Out of tolerance along A: the circle and vial A red, vial B green.
    EXPECT_TRUE(isRed(out.pixelColor(circle))) << out.pixelColor(circle).name().toStdString();
    EXPECT_TRUE(isRed(out.pixelColor(vialA))) << out.pixelColor(vialA).name().toStdString();
    EXPECT_TRUE(isGreen(out.pixelColor(vialB))) << out.pixelColor(vialB).name().toStdString();
    EXPECT_FALSE(isRed(out.pixelColor(level)) || isGreen(out.pixelColor(level)));
    // Level: every bubble green in the middle, nothing left where they stood.
    for (const QPoint& p : {level, levelA, levelB})
        EXPECT_TRUE(isGreen(in.pixelColor(p))) << p.x() << "," << p.y() << in.pixelColor(p).name().toStdString();
    for (const QPoint& p : {circle, vialA, vialB})
        EXPECT_FALSE(isRed(in.pixelColor(p)) || isGreen(in.pixelColor(p))) << p.x() << "," << p.y();
}

TEST_F(LevelOnInstrument, BadTiltRecordsDrawNoBubbles)
{
    struct Case
    {
        const char* name;
        int rc, flag;
        bool compensatorOff; // "Off" chosen first
        QString text;
    } cases[] = {
        {"no tilt in the record", 0, 0, false, "Invalid Level Data"},
        {"compensator out of range", 1284, 1, false, CLoadStr(15247)},
        {"compensator switched off", 0, 1, true, "Compensator Off"},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CT2LevelDlg dlg;
        QString shownA, shownB;
        QImage picture;
        QList<QByteArray> switched;
        RunShown(dlg, [&] {
            // A good read first, so that the bad one has bubbles to remove.
            tilt->rc = 0;
            tilt->flag = 1;
            tilt->a = 1.0;
            EXPECT_TRUE(Cycle(dlg, "0\u00b001'00.0\""));
            EXPECT_GT(bubblePixels(Picture(dlg)), 0);
            Received();
            if (c.compensatorOff) {
                ChooseInList(dlg, dlg.ToleranceCombo(), CT2LevelDlg::IdTolerance, 0);
                switched = Received();
            }
            tilt->rc = c.rc;
            tilt->flag = c.flag;
            EXPECT_TRUE(Cycle(dlg, c.text)) << dlg.GetTiltA().toStdString();
            shownA = dlg.GetTiltA();
            shownB = dlg.GetTiltB();
            picture = Picture(dlg);
            QTest::mouseClick(dlg.GetLeftButton()->GetWidget(), Qt::LeftButton);
        });
        EXPECT_EQ(shownA, c.text);
        EXPECT_EQ(shownB, c.text);
        EXPECT_EQ(bubblePixels(picture), 0);
        if (c.compensatorOff) {
            EXPECT_EQ(switched, QList<QByteArray>{"%R1Q,2006,2006:0\r\n"});
            EXPECT_EQ(t.GetTsProfile()->GetLevelTolerance(), 0.0);
            t.SetCompensator(1);
            t.GetTsProfile()->SetLevelTolerance(2.0);
        }
        Received();
    }
}

TEST_F(LevelOnInstrument, PlummetIntensityAnsweredOrNot)
{
    Connect();
    for (const int answer : {-1, 37}) {
        SCOPED_TRACE(answer);
        tilt->plummet = answer;
        CT2LevelDlg dlg;
        QList<int> data;
        int selected = -2;
        bool shown = false;
        RunShown(dlg, [&] {
            data = ComboData(dlg.PlummetCombo());
            shown = dlg.PlummetCombo().GetWidget()->isVisibleTo(dlg.GetWidget());
            selected = dlg.PlummetCombo().GetCurSel() >= 0 ? dlg.PlummetCombo().GetSelData() : -1;
            QTest::mouseClick(dlg.GetLeftButton()->GetWidget(), Qt::LeftButton);
        });
        EXPECT_TRUE(shown);
        ASSERT_FALSE(data.isEmpty());
        if (answer < 0) {
            EXPECT_EQ(selected, -1);
            continue;
        }
        int nearest = data.first();
        for (int v : data)
            if (std::abs(v - answer) < std::abs(nearest - answer))
                nearest = v;
        EXPECT_EQ(selected, nearest);
    }
}

TEST_F(LevelOnInstrument, APortThatDiesWhileOpenLeavesTheDialogToClose)
{
    Connect();
    CT2LevelDlg dlg;
    QString before, after;
    const int r = RunShown(dlg, [&] {
        tilt->a = 1.0;
        EXPECT_TRUE(Cycle(dlg, "0\u00b001'00.0\""));
        before = dlg.GetTiltA();
        inst.Unplug();
        EXPECT_TRUE(stepper.cycle());
        QCoreApplication::processEvents();
        after = dlg.GetTiltA();
        QTest::mouseClick(dlg.GetLeftButton()->GetWidget(), Qt::LeftButton);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(after, before); // a read that failed notifies nothing
    EXPECT_EQ(saved, 1);
}

} // namespace
