// The basic measurement screen in the running program: the program's driver
// on a scripted instrument, its status thread stepped by the test, the
// frame's measurement subject, and the instrument bar for Measure.
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>
#include <thread>

#include "FrameFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "app/AppT2Measure.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "support/StatusStepper.h"
#include "tools/HiDpi.h"
#include "tools/Subject.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/BasicMeasure.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "totalstation/config/BasicMeasureDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

using namespace frametest;
using namespace Qt::StringLiterals;

namespace {

constexpr UINT kValues[5] = {CBasicMeasureDlg::IdHz, CBasicMeasureDlg::IdV, CBasicMeasureDlg::IdHd,
                             CBasicMeasureDlg::IdDh, CBasicMeasureDlg::IdSd};

QStringList shownTexts(const CBasicMeasureDlg& dlg)
{
    QStringList out;
    for (UINT id : kValues)
        out << dlg.GetValueText(id);
    return out;
}

// Writes down what the screen shows at every refresh; attached after the
// screen's own observer, so it sees the texts the refresh left.
class RefreshRecorder : public CObserver
{
public:
    void Update(unsigned int, unsigned int, unsigned int) override
    {
        if (dialog)
            seen << shownTexts(*dialog).join(QLatin1Char('|'));
    }
    const CBasicMeasureDlg* dialog = nullptr;
    QStringList seen;
};

MSG keyDown(CWnd* target, UINT key)
{
    MSG msg;
    msg.hwnd = target ? target->GetSafeHwnd() : HWND_NULL;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = 0;
    return msg;
}

class BasicMeasureScreen : public FrameFixture
{
protected:
    static constexpr int kCom = 47;

    void SetUp() override
    {
        realBars.insert(int(FrameBar::Instrument));
        FrameFixture::SetUp();
        saved = t2Services();
        InstallT2MeasureServices(app.get());
        // The level dialog that ends a connect of a tilt-reading model has
        // tests of its own; here the connect goes straight on.
        t2Services().runLevelDialog = [](CWnd*) { return 1; };
        CSurveyUtility* units = app->GetUtility();
        units->SetUnitLen(UL_Metre);
        units->SetPrecLen(3);
        units->SetUnitAng(UA_DecDeg);
        units->SetPrecAng(4);
        app->SetInstrumentType(2);
        CGPSSerial::SetSettleMilliseconds(0);
    }
    void TearDown() override
    {
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        IoSerialPort::SetDevicePath(kCom, QString());
        t2Services() = saved;
        FrameFixture::TearDown();
    }
    CXGToolbar* MakeRealBar(FrameBar, DockEdge edge) override { return new CT2DialogBar(edge); }

    // The program's driver on the instrument; the stepper (when given)
    // runs the status thread's cycles.
    T2* connect(FakeInstrument& inst, std::uint32_t model, FakeInstrument::Script script,
                CycleStepper* stepper = nullptr)
    {
        inst.SetScript(std::move(script));
        inst.Start();
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        T2* t = app->GetT2();
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        EXPECT_EQ(t->SelectModel(model, 1), 1);
        t->GetTsProfile()->GetPort(0)->Port = kCom;
        t->GetTsProfile()->GetPort(1)->Port = 0;
        t->GetTsProfile()->PrismOffsetFS = 0.0;
        if (stepper)
            t->SetStatusWait(stepper->wait());
        else
            t->SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        t->SetPauseFunction([](int) {});
        t->SetTickSource([this] { return clock.load(); });
        // A progress window that never shows: the window's own start-up
        // work runs on Qt's pooled threads, which the thread checker cannot
        // follow.
        EXPECT_EQ(t->Connect(&quietProgress), 1) << t->GetLastConnectError().toStdString();
        return t;
    }
    // A /D record the instrument sends on its own; returns once the driver
    // has read it.
    // No events are handled meanwhile, so a notice already posted stays in
    // the queue.
    static bool stream(FakeInstrument& inst, T2* t, const QByteArray& record, double hz)
    {
        inst.Send(record);
        QDeadlineTimer deadline(10000);
        while (std::abs(t->GetReplyReading().Hz - hz) > 1e-9) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    // The program on a controller's screen of this size.
    void useScreen(int w, int h)
    {
        frame->MoveWindow(CRect(0, 0, w, h));
        app->Landscape = w > h ? 1 : 0;
        app->ScreenWidth = w;
        app->ScreenHeight = h;
        app->GetHiDpi()->InitScaling(w, h);
        Pump(20);
    }
    // Runs the screen through the driver; act gets the dialog while it is
    // open and gives its end.
    void runScreen(T2* t, std::function<int(CBasicMeasureDlg&)> act)
    {
        bool ran = false;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CBasicMeasureDlg*>(d);
            EXPECT_NE(dlg, nullptr);
            ran = dlg != nullptr;
            return dlg ? act(*dlg) : IDOK;
        });
        t->GetBasicMeasure()->Run();
        EXPECT_TRUE(ran) << "the screen did not open";
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }

    T2ProgramServices saved;
    std::atomic<DWORD> clock{100000};
    // Outlives the driver's status thread, which TearDown stops.
    CycleStepper stepper;
    CProgressWnd quietProgress;
};

const FakeInstrument::Script kAcknowledge = [](const QByteArray&) { return QList<QByteArray>{"\x06"}; };

} // namespace

// The status thread streams /D observations while the screen is open: the
// values follow the last one, a burst between two refreshes shows only its
// last, and data older than two seconds is marked.
TEST_F(BasicMeasureScreen, LiveValuesFollowTheStatusThread)
{
    FakeInstrument inst(QByteArray("\n\0\x13", 3));
    T2* t = connect(inst, 0x100004, kAcknowledge, &stepper);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->IsConnected(), 1);
    ASSERT_EQ(t->IsTrackingActive(), 0);
    RefreshRecorder recorder;
    CSubject* subject = frame->GetMeasureSubject();

    runScreen(t, [&](CBasicMeasureDlg& dlg) {
        EXPECT_EQ(t->IsTrackingActive(), 1) << "measuring continuously while open";
        EXPECT_EQ(subject->GetCount(), 1);
        subject->Attach(&recorder);
        recorder.dialog = &dlg;

        // 123.4567 m level at Hz 50.
        EXPECT_TRUE(stream(inst, t, "Ef,1234567,3240000,1800000,0\r\n", 50.0));
        EXPECT_TRUE(stepper.cycle());
        const QStringList first = {u"50.0000\u00B0"_s, u"90.0000\u00B0"_s, "123.457m", "0.000m", "123.457m"};
        EXPECT_TRUE(PumpUntil([&] { return shownTexts(dlg) == first; }, 10000)) << shownTexts(dlg).join("|").toStdString();

        // Two more before the screen refreshes: 100 m at V 100, Hz 60, then
        // 200 m at V 80, Hz 70.
        recorder.seen.clear();
        EXPECT_TRUE(stream(inst, t, "Ef,1000000,3600000,2160000,0\r\n", 60.0));
        EXPECT_TRUE(stepper.cycle());
        EXPECT_TRUE(stream(inst, t, "Ef,2000000,2880000,2520000,0\r\n", 70.0));
        EXPECT_TRUE(stepper.cycle());
        const QStringList last = {u"70.0000\u00B0"_s, u"80.0000\u00B0"_s, "196.962m", "34.730m", "200.000m"};
        Pump(50);
        EXPECT_TRUE(PumpUntil([&] { return recorder.seen.size() >= 2; }, 10000));
        for (const QString& seen : recorder.seen)
            EXPECT_EQ(seen, last.join(QLatin1Char('|'))) << "a refresh showed a superseded observation";

        // Nothing new for 2.5 s: the same values, marked as old.
        clock = clock + 2500;
        EXPECT_TRUE(stepper.cycle());
        QStringList stale;
        for (const QString& s : last)
            stale << "!!! " + s;
        EXPECT_TRUE(PumpUntil([&] { return shownTexts(dlg) == stale; }, 10000))
            << shownTexts(dlg).join("|").toStdString();
        subject->Remove(&recorder);
        return IDOK;
    });
    EXPECT_EQ(t->IsTrackingActive(), 0) << "the flag goes back when the screen closes";
    EXPECT_EQ(subject->GetCount(), 0) << "the screen's observer left with it";

    // The status thread still delivers after the screen has gone: the
    // notice finds nobody to refresh.
    t->SetTrackingActive(1);
    EXPECT_TRUE(stream(inst, t, "Ef,1500000,3240000,1800000,0\r\n", 50.0));
    EXPECT_TRUE(stepper.cycle());
    Pump(50);
    EXPECT_EQ(t->GetBasicMeasure()->GetDistanceShot().GetSD(), 150.0) << "the data are kept for the next run";
    t->SetTrackingActive(0);
    t->Disconnect();
}

// Escape goes to the instrument, which leaves its tracking EDM mode; neither
// Escape nor Enter closes the screen or measures.
TEST_F(BasicMeasureScreen, EscapeReachesTheInstrumentAndTheScreenStays)
{
    for (std::uint32_t model : {0x100004u, 0x100008u}) {
        SCOPED_TRACE(model);
        FakeInstrument inst(QByteArray("\n\0\x13", 3));
        T2* t = connect(inst, model, kAcknowledge);
        ASSERT_NE(t, nullptr);
        std::vector<std::pair<int, int>> applied;
        t2Services().currentTarget = [](int, T2TargetInfo& out) {
            out.EdmMode = 3; // a tracking mode
            return true;
        };
        t2Services().applyTargetEdmMode = [&](int kind, int mode, CProgressWnd* progress) {
            applied.emplace_back(kind, mode);
            t->SetEdmMode(mode, 1, progress);
        };
        runScreen(t, [&](CBasicMeasureDlg& dlg) {
            const int before = int(inst.Commands().size());
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.GetWidget(), &escape);
            EXPECT_EQ(applied.size(), 1u);
            EXPECT_TRUE(!applied.empty() && applied[0].second == 0) << "the non-tracking twin";
            EXPECT_GT(int(inst.Commands().size()), before) << "the mode went to the instrument";
            EXPECT_FALSE(dlg.HasScriptedRunEnded());

            dlg.SetAngleText(QStringLiteral("12"));
            MSG enter = keyDown(dlg.GetAngleEdit(), 13);
            EXPECT_TRUE(dlg.PreTranslateMessage(&enter)) << "Enter is swallowed";
            MSG esc = keyDown(dlg.GetAngleEdit(), 27);
            EXPECT_TRUE(dlg.PreTranslateMessage(&esc));
            EXPECT_FALSE(dlg.HasScriptedRunEnded());
            EXPECT_EQ(dlg.GetAngleText(), QStringLiteral("12"));
            MSG other = keyDown(dlg.GetAngleEdit(), 'A');
            EXPECT_FALSE(dlg.PreTranslateMessage(&other)) << "other keys go on to the field";
            return IDOK;
        });
        t->Disconnect();
        inst.Stop();
    }
}

// Set: the exact commands for an accepted and a refused angle; an entry the
// unit service cannot read sends nothing. A failure keeps the typed text,
// selected.
TEST_F(BasicMeasureScreen, PlateAngleCommandsAndErrors)
{
    struct Case
    {
        const char* name;
        int failingCall;
        QString typed;
        QList<QByteArray> sent;
        bool error;
    };
    const std::vector<Case> cases = {
        {"accepted", -1, "90", {"%R1Q,2008,2008:3\r\n", "%R1Q,2113,2113:1.570796\r\n"}, false},
        {"refused", 2113, "90", {"%R1Q,2008,2008:3\r\n", "%R1Q,2113,2113:1.570796\r\n"}, true},
        {"unreadable", -1, "9x0", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        T2* t = connect(inst, 0x10001, ralvexIdentifiedScript(c.failingCall, 1));
        ASSERT_NE(t, nullptr);
        QStringList told;
        runScreen(t, [&](CBasicMeasureDlg& dlg) {
            EXPECT_TRUE(dlg.GetSetAngleButton()->IsWindowEnabled());
            EXPECT_TRUE(dlg.GetAngleEdit()->IsWindowEnabled());
            EXPECT_EQ(dlg.GetAngleText(), QStringLiteral("0.0000\u00B0"));
            const int before = int(inst.Commands().size());
            dlg.SetAngleText(c.typed);
            if (c.error)
                ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
                    auto* prompt = dynamic_cast<CXGDialog*>(d);
                    told << (prompt ? prompt->GetTitle() : QString()) + ": " + text;
                    return 0;
                });
            dlg.OnCommand(CBasicMeasureDlg::IdSetAngle);
            EXPECT_EQ(inst.Commands().mid(before), c.sent);
            EXPECT_EQ(dlg.IsBusy(), 0);
            if (c.error) {
                EXPECT_EQ(dlg.GetAngleText(), c.typed) << "the typed text stays";
                int start = -1, end = -1;
                dlg.GetAngleEdit()->GetSel(&start, &end);
                EXPECT_EQ(start, 0);
                EXPECT_EQ(end, int(c.typed.size())) << "selected for correction";
                EXPECT_EQ(dlg.GetAngle(), 0.0);
            } else {
                EXPECT_EQ(dlg.GetAngle(), 90.0);
                EXPECT_EQ(dlg.GetAngleText(), QStringLiteral("90.0000\u00B0"));
            }
            return IDOK;
        });
        if (c.error) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith("Plate Angle Error: ")) << told[0].toStdString();
            if (c.failingCall == 2113)
                EXPECT_EQ(told[0], "Plate Angle Error: The instrument did not set the horizontal angle.");
            else
                EXPECT_GT(told[0].size(), QString("Plate Angle Error: ").size()) << "the unit service's reason";
        } else {
            EXPECT_TRUE(told.isEmpty());
        }
        t->Disconnect();
        inst.Stop();
    }
}

// Measure takes one shot through the instrument bar in mode 0 and puts the
// bar's mode back; a second press while it runs is ignored. Without a
// circle command or a laser pointer their controls are disabled.
TEST_F(BasicMeasureScreen, MeasureOnceThroughTheBar)
{
    FakeInstrument inst("\n");
    T2* t = connect(inst, 0x10001, ralvexIdentifiedScript());
    ASSERT_NE(t, nullptr);
    auto* bar = dynamic_cast<CT2DialogBar*>(frame->GetBar(FrameBar::Instrument));
    ASSERT_NE(bar, nullptr);
    bar->SetMode(2);
    runScreen(t, [&](CBasicMeasureDlg& dlg) {
        const int before = int(inst.Commands().size());
        // A second press waits in the queue; the first measurement pumps it.
        dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
        dlg.OnCommand(IDCANCEL);
        Pump(50);
        int measures = 0;
        for (const QByteArray& cmd : inst.Commands().mid(before))
            measures += cmd.startsWith("%R1Q,2108,") ? 1 : 0;
        EXPECT_EQ(measures, 1) << "one measurement for two presses";
        EXPECT_EQ(bar->GetMode(), 2) << "the bar's own mode again";
        EXPECT_FALSE(dlg.HasScriptedRunEnded()) << "Measure leaves the screen open";
        return IDOK;
    });
    t->Disconnect();
}

TEST_F(BasicMeasureScreen, ControlsFollowWhatTheInstrumentCan)
{
    T2* t = app->GetT2();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->SelectModel(0x10001, 1), 1);
    // Not connected: nothing can be set or switched.
    CBasicMeasureDlg dlg;
    dlg.SetLogic(t->GetBasicMeasure());
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        EXPECT_FALSE(dlg.GetSetAngleButton()->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetAngleEdit()->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CBasicMeasureDlg::IdAngleLabel)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetLaserButton()->IsWindowEnabled());
        EXPECT_EQ(dlg.GetTitle(), QStringLiteral("Basic Measure"));
        EXPECT_EQ(dlg.GetValueFont()->pointSizeF(), DlgScaleY2(110) / 10.0);
        for (UINT id : kValues)
            EXPECT_EQ(dlg.GetDlgItem(id)->GetWidget()->font().pointSizeF(), dlg.GetValueFont()->pointSizeF());
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// Pictures at 640 x 480 and 480 x 640 with values shown; the controls lie
// inside the dialog without covering each other.
TEST_F(BasicMeasureScreen, ScreensAt640x480)
{
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    FakeInstrument inst("\n");
    T2* t = connect(inst, 0x10001, ralvexIdentifiedScript());
    ASSERT_NE(t, nullptr);
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        const int w = landscape ? 640 : 480, h = landscape ? 480 : 640;
        useScreen(w, h);
        ASSERT_EQ(frame->GetWindowRect().Width(), w);
        ASSERT_EQ(frame->GetWindowRect().Height(), h);
        t->GetBasicMeasure()->OnMeasured(Shot(123.4567, 97.1234, NOVALUE), Shot(123.4567, 97.1234, 1234.567),
                                         QStringLiteral("!!! "));
        runScreen(t, [&](CBasicMeasureDlg& dlg) {
            EXPECT_EQ(dlg.GetTemplateId(), landscape ? CBasicMeasureDlg::TemplateLandscape
                                                     : CBasicMeasureDlg::TemplatePortrait);
            dlg.ShowValues();
            dlg.GetWidget()->grab();
            const QImage img = dlg.GetWidget()->grab().toImage();
            img.save(shots + (landscape ? "/basic_measure_landscape.png" : "/basic_measure_portrait.png"));
            EXPECT_EQ(img.size(), QSize(w, h));
            // The separator: black across at its height.
            int lineY = 0, right = 0;
            dlg.GetSeparator(&lineY, &right);
            EXPECT_EQ(img.pixelColor(10, lineY), QColor(Qt::black));
            QList<QWidget*> shown;
            for (QWidget* c : dlg.GetWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (!c->isHidden() && c->width() > 0 && c->height() > 0)
                    shown << c;
            for (int i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(QRect(QPoint(0, 0), QSize(w, h)).contains(shown[i]->geometry()));
                for (int j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << CWnd::FromWidget(shown[i])->GetDlgCtrlID() << " over "
                        << CWnd::FromWidget(shown[j])->GetDlgCtrlID();
                EXPECT_FALSE(shown[i]->geometry().contains(QPoint(10, lineY))) << "the line is not covered";
            }
            // Every value fits its field.
            for (UINT id : kValues) {
                QWidget* field = dlg.GetDlgItem(id)->GetWidget();
                EXPECT_LE(field->fontMetrics().horizontalAdvance(dlg.GetValueText(id)), field->width())
                    << id << " " << dlg.GetValueText(id).toStdString();
            }
            return IDOK;
        });
    }
    t->Disconnect();
}

namespace {

// At the program's own font on its 640 x 480 and 480 x 640 screens every
// bottom button's caption is whole ("Target Manager" was cut).
TEST_F(BasicMeasureScreen, TextsWholeAtTheProgramsFont)
{
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    FakeInstrument inst("\n");
    T2* t = connect(inst, 0x10001, ralvexIdentifiedScript());
    ASSERT_NE(t, nullptr);
    const dlgtest::ProgramSizedFont font;
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        useScreen(landscape ? 640 : 480, landscape ? 480 : 640);
        runScreen(t, [&](CBasicMeasureDlg& dlg) {
            dlg.GetWidget()->grab();
            dlg.GetWidget()->grab().save(shots + (landscape ? "/basic_measure_font_landscape.png"
                                                              : "/basic_measure_font_portrait.png"));
            for (const QString& cut : dlgtest::ClippedLabels(&dlg))
                for (const char* text : {"Target Manager"})
                    EXPECT_FALSE(cut.startsWith(QLatin1String(text))) << cut.toStdString();
            return IDOK;
        });
    }
    t->Disconnect();
}

} // namespace
