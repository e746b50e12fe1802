// The electronic level driven through its controls, against a real driver
// whose read-mode switches are recorded, and on a scripted instrument at
// the end of a connect.

#include "../../ui/dialogs/DialogTestSupport.h"
#include "support/FakeInstrument.h"

#include <QCoreApplication>
#include <QImage>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "app/messages/RegisteredMessages.h"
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
    std::vector<int> modes;
    int SetStreamMode(int mode) override
    {
        modes.push_back(mode);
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
    int Run(std::uint32_t model, std::function<int(CT2LevelDlg&)> act, bool finalCommand = false)
    {
        EXPECT_EQ(driver.SelectModel(model, 1), 1);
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

TEST_F(LevelTest, CancelPutsNothingBackButUnregisters)
{
    const std::uint32_t model = findModel(1, -1);
    ASSERT_NE(model, T2_NO_MODEL);
    int saved = 0;
    t2Services().saveSettings = [&] { ++saved; };
    HWND during = 0;
    Run(model, [&](CT2LevelDlg& d) {
        during = d.GetSafeHwnd();
        return IDCANCEL;
    });
    ASSERT_NE(during, HWND(0));
    EXPECT_EQ(driver.modes, std::vector<int>{1});
    EXPECT_EQ(saved, 0);
    // A status read after the dialog is gone notifies nobody.
    QCoreApplication::processEvents();
}

TEST_F(LevelTest, ToleranceEntriesAndTheStoredTolerance)
{
    struct Case
    {
        std::uint32_t model;
        double stored;
        QString selected; // empty: no entry selected
        bool off;
    } cases[] = {
        {0x10008, 3.333333, "3'", true},
        {0x10008, 1.0, "", true},
        {0x10008, 5.0, "", true},
        {0x10000004, 6.0, "6'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.model, 16).toStdString() + " " + QString::number(c.stored).toStdString());
        ASSERT_EQ(driver.SelectModel(c.model, 1), 1);
        driver.GetTsProfile()->SetLevelTolerance(c.stored);
        QStringList offered;
        QString selected = "?";
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto& d = *static_cast<CT2LevelDlg*>(dlg);
            offered = entries(d.ToleranceCombo());
            selected = d.ToleranceCombo().GetCurSel() >= 0 ? d.ToleranceCombo().GetSelText() : QString();
            return IDCANCEL;
        });
        RunT2LevelDialog(nullptr);
        EXPECT_EQ(selected, c.selected);
        QStringList expected{"2'", "3'", "4'", "6'"};
        if (c.off)
            expected << CLoadStr(25497);
        EXPECT_EQ(offered, expected);
    }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().SetScreen(c.w, c.h, true);
        App().landscape = c.landscape;
        // The instrument-mounted build, which shows the mirror button too.
        t2Services().onboardFlag = [] { return 1; };
        QImage img;
        bool inside = true;
        Run(0x10008, [&](CT2LevelDlg& d) {
            shoot(d, c.name, &img);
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
        });
        t2Services().onboardFlag = nullptr;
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

} // namespace
