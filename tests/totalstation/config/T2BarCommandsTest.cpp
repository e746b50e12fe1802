// The instrument bar's target button, search and lock and laser pointer
// over a real driver on a scripted robotic instrument: what reaches the
// instrument, what the user is asked and told, and the state left behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>

#include "T2BarTestSupport.h"
#include "support/FakeInstrument.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetDialogs.h"
#include "ui/settings/Profiles.h"
#include "TargetTestSupport.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"
#include "ui/units/CSurveyUtility.h"

using namespace bartest;
using namespace T2BarCmd;

namespace {

constexpr std::uint32_t kRobot = 0x10001;

bool isSearch(const QByteArray& c)
{
    return c.startsWith("%R1Q,9029,") || c.startsWith("%R1Q,9110,") || c.startsWith("%R1Q,9051,")
           || c.startsWith("%R1Q,9112,") || c.startsWith("%R1Q,9052,");
}

bool isPowerSearch(const QByteArray& c)
{
    return c.startsWith("%R1Q,9051,") || c.startsWith("%R1Q,9112,");
}

// The robot: Ralvex requests answered, its stop byte acknowledged as the
// instrument does; fitted with search modes, reflectorless and a laser
// pointer.
FakeInstrument::Script robotScript()
{
    const FakeInstrument::Script plain = ralvexIdentifiedScript();
    return [plain](const QByteArray& cmd) -> QList<QByteArray> {
        if (!cmd.startsWith("%R1Q,"))
            return {"?\r\n"};
        if (cmd.startsWith("%R1Q,5035,"))
            return {"%R1P,0,5035:0,0,3584\r\n"};
        // Asked after a lock request, it has the target.
        if (cmd.startsWith("%R1Q,6021,"))
            return {"%R1P,0,6021:0,1\r\n"};
        return plain(cmd);
    };
}

int count(const QList<QByteArray>& commands, bool (*what)(const QByteArray&))
{
    int n = 0;
    for (const QByteArray& c : commands)
        n += what(c) ? 1 : 0;
    return n;
}

class BarCommands : public InstrumentLinkTest
{
protected:
    T2 driver;
    BarApp app;
    FakeBarHost host;
    CSettingsXML store;
    CWnd parent;
    std::unique_ptr<CT2DialogBar> bar;
    int savedInterval = 0;

    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        app.driver = &driver;
        app.store = &store;
        store.GetTargetCollection()->AddBuiltInTargets();
        SetT2BarHost(&host);
        parent.Create(nullptr, CRect(0, 0, 200, 400));
        host.mainWindow = &parent;
        // The double-tap wait is the double-click time: short here.
        savedInterval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(20);
    }
    void TearDown() override
    {
        QApplication::setDoubleClickInterval(savedInterval);
        if (bar)
            bar->DestroyWindow();
        bar.reset();
        driver.Disconnect();
        SetT2BarHost(nullptr);
        parent.DestroyWindow();
        ModalScript::Clear();
        InstrumentLinkTest::TearDown();
    }
    CT2DialogBar& makeBar()
    {
        bar = std::make_unique<CT2DialogBar>();
        bar->CreateBar(&parent);
        bar->ShowBar(true);
        bar->MoveWindow(CRect(0, 0, 56, 300), FALSE);
        bar->Refresh();
        return *bar;
    }
    // A second tap on the button already waiting when the search looks.
    static void queueDoubleTap(CBtn* button)
    {
        ASSERT_NE(button, nullptr);
        QWidget* w = button->GetWidget();
        ASSERT_NE(w, nullptr);
        const QPointF at(5, 5);
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

} // namespace

// Lock status, single or double tap, search kind and lock request: the
// commands the instrument gets, the question, and the lock request after.
TEST_F(BarCommands, SearchAndLockByStatusTapKindAndLockRequest)
{
    struct Case
    {
        const char* name;
        bool armed; // a single tap while locked came first
        int status;
        bool doubleTap;
        int kind;
        int answer; // to the power-search question, when asked
        bool asked;
        int searches, powerSearches;
        bool lockOff;
        int armedAfter;
    };
    const Case cases[] = {
        {"not locked, tap", false, 0, false, 32, -1, false, 1, 0, false, 0},
        {"not locked, double tap", false, 0, true, 64, -1, false, 1, 1, false, 0},
        {"searching, tap", false, 2, false, 256, -1, false, 1, 0, false, 0},
        {"locked, tap", false, 1, false, 32, -1, false, 0, 0, true, 1},
        {"locked, double tap, power yes", false, 1, true, 64, 1, true, 1, 1, false, 0},
        {"locked, double tap, power no", false, 1, true, 128, 0, true, 0, 0, false, 0},
        {"locked, double tap, area kind", false, 1, true, 32, -1, false, 0, 0, false, 0},
        {"armed, not locked, tap", true, 0, false, 32, -1, false, 0, 0, false, 0},
        {"armed, locked, double tap, power yes", true, 1, true, 128, 1, true, 1, 1, false, 0},
        {"armed, locked, double tap, area kind", true, 1, true, 32, -1, false, 0, 0, false, 1},
    };
    FakeInstrument inst("\n");
    connectScripted(driver, inst, kRobot, robotScript());
    ASSERT_EQ(driver.CanSearch(), 1);
    CT2DialogBar& b = makeBar();
    ASSERT_NE(b.GetButton(SearchLeft), nullptr);
    const T2CommandSlot lockOff = driver.GetModelRecord().LockOffCommand;
    ASSERT_GT(lockOff.Length, 0);
    const QByteArray lockOffText(lockOff.Text, lockOff.Length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.GetTsProfile()->GetSearch()->Mode = c.kind;
        if (c.armed) {
            driver.SetLockStatus(1);
            b.OnCommand(Search);
            ASSERT_EQ(b.IsLockRequestArmed(), 1);
        }
        driver.SetLockStatus(c.status);
        b.RunCommandUpdates();
        QStringList asked;
        if (c.asked)
            ModalScript::QueueAnswer([&asked, &c](CDialog*, const QString& text) {
                asked << text;
                return c.answer;
            });
        // A search that finds nothing would say so; none is expected to.
        const qsizetype before = inst.Commands().size();
        if (c.doubleTap)
            queueDoubleTap(b.GetButton(c.status == 2 ? Search : SearchLeft));
        b.OnCommand(Search);
        const QList<QByteArray> sent = inst.Commands().mid(before);
        const std::string all = sent.join("|").toStdString();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(asked.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked.value(0), CLoadStr(91861));
        }
        EXPECT_EQ(count(sent, isSearch), c.searches) << all;
        EXPECT_EQ(count(sent, isPowerSearch), c.powerSearches) << all;
        EXPECT_EQ(sent.contains(lockOffText), c.lockOff) << all;
        if (c.armed && c.status == 0)
            EXPECT_TRUE(sent.contains("%R1Q,9013,9013:\r\n")) << "the lock request asks for the lock: " << all;
        EXPECT_EQ(b.IsLockRequestArmed(), c.armedAfter);
        EXPECT_EQ(b.m_bSearchRequested, 0);
        EXPECT_EQ(CT2DialogBar::IsSearchRunning(), 0);
        ModalScript::Clear();
        // The next case starts unarmed: a search clears the request.
        if (b.IsLockRequestArmed()) {
            driver.SetLockStatus(0);
            b.OnCommand(Search);
            ASSERT_EQ(b.IsLockRequestArmed(), 0);
        }
    }
}

// Range Search on a robot that tells its lock as it is: a tap while locked
// switches the lock off; the next tap, before the status has been asked
// again, searches as the driver builds it (the lock request first, then
// the range search once the prism is not in view) and the robot locks on.
TEST_F(BarCommands, TheTapAfterAnUnlockSearchesInRangeSearchMode)
{
    struct Robot
    {
        std::atomic<bool> locked{true}, inView{true};
    };
    auto robot = std::make_shared<Robot>();
    const FakeInstrument::Script plain = robotScript();
    FakeInstrument inst("\n");
    connectScripted(driver, inst, kRobot, [robot, plain](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,6021,"))
            return {robot->locked ? "%R1P,0,6021:0,1\r\n" : "%R1P,0,6021:0,0\r\n"};
        if (cmd == "%R1Q,18007,18007:0\r\n")
            robot->locked = false;
        if (cmd.startsWith("%R1Q,9037,") || cmd.startsWith("%R1Q,9013,")) {
            if (!robot->inView)
                return {ralvexAnswer(cmd, 8710)};
            if (cmd.startsWith("%R1Q,9013,"))
                robot->locked = true;
        }
        if (isSearch(cmd))
            robot->inView = true;
        return plain(cmd);
    });
    driver.GetTsProfile()->GetSearch()->Mode = 32;
    CT2DialogBar& b = makeBar();
    driver.SetLockStatus(1);
    b.RunCommandUpdates();
    const T2CommandSlot lockOff = driver.GetModelRecord().LockOffCommand;
    const QByteArray lockOffText(lockOff.Text, lockOff.Length);

    qsizetype before = inst.Commands().size();
    b.OnCommand(SearchLeft);
    QList<QByteArray> sent = inst.Commands().mid(before);
    EXPECT_TRUE(sent.contains(lockOffText)) << sent.join("|").toStdString();
    EXPECT_EQ(count(sent, isSearch), 0);
    EXPECT_EQ(b.IsLockRequestArmed(), 1);
    EXPECT_EQ(driver.GetLockStatus(), 0) << "the lock was switched off";

    // The rodman walks off; the robot no longer sees the prism.
    robot->inView = false;
    b.RunCommandUpdates();
    before = inst.Commands().size();
    b.OnCommand(SearchLeft);
    sent = inst.Commands().mid(before);
    const std::string all = sent.join("|").toStdString();
    EXPECT_EQ(count(sent, isSearch), 1) << all;
    EXPECT_TRUE(sent.contains("%R1Q,18007,18007:1\r\n")) << "the range search is prefixed: " << all;
    EXPECT_FALSE(sent.contains(lockOffText)) << all;
    EXPECT_TRUE(robot->locked) << "found and locked again: " << all;
    EXPECT_EQ(b.IsLockRequestArmed(), 0);
    EXPECT_EQ(b.m_bSearchRequested, 0);
}

// A search the instrument refuses or never answers, and one in a
// reflectorless EDM mode: each tells the user why ("The target was not
// found.", or that a prism target is needed), no running flag is left set;
// the refusal keeps the lock request for a search with a prism.
TEST_F(BarCommands, RefusedSilentAndReflectorlessSearches)
{
    std::atomic<int> refuse{0}, silent{0};
    FakeInstrument inst("\n");
    const FakeInstrument::Script plain = robotScript();
    connectScripted(driver, inst, kRobot, [&](const QByteArray& cmd) -> QList<QByteArray> {
        if (isSearch(cmd) && silent)
            return {};
        if (isSearch(cmd) && refuse)
            return {ralvexAnswer(cmd, 8710)};
        return plain(cmd);
    });
    // One second: the instrument's silence is what is tested.
    driver.ModelRecord().SearchTimeout = 1;
    driver.GetTsProfile()->GetSearch()->Mode = 32;
    CT2DialogBar& b = makeBar();
    for (std::atomic<int>* fault : {&refuse, &silent}) {
        SCOPED_TRACE(fault == &refuse ? "refused" : "silent");
        *fault = 1;
        driver.SetLockStatus(0);
        QString shown;
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown = text;
            return IDOK;
        });
        b.OnCommand(Search);
        *fault = 0;
        EXPECT_EQ(shown, CLoadStr(28320));
        EXPECT_EQ(CT2DialogBar::IsSearchRunning(), 0);
        EXPECT_EQ(b.m_bSearchRequested, 0);
        ASSERT_NE(b.GetButton(SearchLeft), nullptr);
        EXPECT_TRUE(b.GetButton(SearchLeft)->IsWindowEnabled()) << "ready for the next tap";
    }

    // Reflectorless: refused before anything is searched.
    CTargetCollection& targets = *store.GetTargetCollection();
    const int bare = targettest::indexOf(targets, QStringLiteral("Default Reflectorless"), 0);
    ASSERT_GE(bare, 0);
    targets.SetCurrentForesightIndex(bare);
    b.RunCommandUpdates();
    ASSERT_EQ(driver.IsReflectorlessEdmMode(driver.GetEdmModeIndex()), 1);
    driver.SetLockStatus(1);
    b.OnCommand(Search); // unlocks, arms the lock request
    ASSERT_EQ(b.IsLockRequestArmed(), 1);
    driver.SetLockStatus(0);
    b.RunCommandUpdates();
    EXPECT_FALSE(b.GetButton(SearchLeft)->IsWindowEnabled());
    EXPECT_FALSE(b.GetButton(SearchRight)->IsWindowEnabled());
    const qsizetype before = inst.Commands().size();
    QString shown;
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown = text;
        return IDOK;
    });
    b.OnCommand(Search);
    EXPECT_EQ(shown, CLoadStr(91860));
    EXPECT_EQ(count(inst.Commands().mid(before), isSearch), 0);
    EXPECT_EQ(b.IsLockRequestArmed(), 1);
    EXPECT_EQ(CT2DialogBar::IsSearchRunning(), 0);
}

// The port goes while the instrument searches: the search fails with "The
// target was not found.", no flag stays set and the search buttons go
// disabled.
TEST_F(BarCommands, PortClosedDuringASearch)
{
    FakeInstrument inst("\n");
    const FakeInstrument::Script plain = robotScript();
    connectScripted(driver, inst, kRobot, [&](const QByteArray& cmd) -> QList<QByteArray> {
        if (!isSearch(cmd))
            return plain(cmd);
        QMetaObject::invokeMethod(qApp, [&inst] { inst.Unplug(); }, Qt::QueuedConnection);
        return {};
    });
    // Longer than any test may take: only the lost port ends the wait.
    driver.ModelRecord().SearchTimeout = 120;
    driver.GetTsProfile()->GetSearch()->Mode = 32;
    CT2DialogBar& b = makeBar();
    driver.SetLockStatus(0);
    QString shown;
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown = text;
        return IDOK;
    });
    b.OnCommand(Search);
    EXPECT_EQ(shown, CLoadStr(28320));
    EXPECT_EQ(CT2DialogBar::IsSearchRunning(), 0);
    EXPECT_EQ(b.m_bSearchRequested, 0);
    b.RunCommandUpdates();
    for (unsigned id : {Search, SearchLeft, SearchRight})
        if (CBtn* button = b.GetButton(id))
            EXPECT_FALSE(button->IsWindowEnabled()) << id;
}

// The status on the search buttons: each change plays its sound once,
// updates without a change play nothing.
TEST_F(BarCommands, EachChangeOfLockStatusPlaysItsSoundOnce)
{
    FakeInstrument inst("\n");
    connectScripted(driver, inst, kRobot, robotScript());
    CT2DialogBar& b = makeBar();
    struct Step
    {
        int status;
        std::vector<int> sounds;
        unsigned shown; // the search row's button that shows
        int image;
    };
    const Step steps[] = {
        {0, {3}, SearchLeft, 3715}, {0, {}, SearchLeft, 3715}, {1, {1}, SearchLeft, 3713},
        {1, {}, SearchLeft, 3713},  {2, {5}, Search, 2995},    {0, {3}, SearchLeft, 3715},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.status);
        app.sounds.clear();
        driver.SetLockStatus(s.status);
        b.RunCommandUpdates();
        b.RunCommandUpdates();
        EXPECT_EQ(app.sounds, s.sounds);
        CBtn* button = b.GetButton(s.shown);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetImageId(), s.image);
        EXPECT_FALSE(button->GetTooltipText().isEmpty());
        EXPECT_TRUE(button->GetWidget()->isVisibleTo(b.GetWidget()));
    }
}

// The target button's caption: the height of the mode's target in the job's
// unit, a line break, the current target's EDM mode; the backsight and the
// temporary height by the driver's selection; the reflector's pictures.
TEST_F(BarCommands, TargetCaptionInMetresAndFeetByTheSelection)
{
    FakeInstrument inst("\n");
    connectScripted(driver, inst, kRobot, robotScript());
    CSurveyUtility units;
    units.SetPrecLen(3, 0);
    app.SetUnits(&units);
    CTargetCollection& targets = *store.GetTargetCollection();
    targets.SetCurrentForesightIndex(0);
    targets.SetCurrentBacksightIndex(1);
    // The driver takes the heights from the program's current targets.
    t2Services().currentTarget = [&targets](int kind, T2TargetInfo& out) {
        const CTarget* t = targets.GetCurrentTarget(kind == 2 ? CTargetCollection::Backsight : CTargetCollection::Foresight);
        if (t)
            out.Height = t->GetHeight();
        return t != nullptr;
    };
    CT2DialogBar& b = makeBar();
    struct Case
    {
        const char* name;
        int unit;
        int mode, selection;
        int heightKind;
        int which; // the current target named: foresight or backsight
    };
    const Case cases[] = {
        {"foresight, metres", UL_Metre, 2, 1, 1, CTargetCollection::Foresight},
        {"backsight, metres", UL_Metre, 18, 2, 2, CTargetCollection::Backsight},
        {"temporary, metres", UL_Metre, 2, 3, 3, CTargetCollection::Foresight},
        {"foresight, feet", UL_UsFoot, 2, 1, 1, CTargetCollection::Foresight},
        {"backsight, feet", UL_UsFoot, 18, 2, 2, CTargetCollection::Backsight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units.SetUnitLen(c.unit, 0);
        // The heights are the current targets' and the profile's temporary one.
        targets.GetAt(0)->SetHeight(1.5);
        targets.GetAt(1)->SetHeight(1.25);
        driver.SetTargetHeight(0.75, 3);
        b.SetMode(c.mode);
        driver.SetTargetSelection(c.selection);
        b.RunCommandUpdates();
        b.RunCommandUpdates();
        ASSERT_EQ(driver.GetTargetSelection(), c.selection);
        const CTarget* target = targets.GetCurrentTarget(c.which);
        ASSERT_NE(target, nullptr);
        const double metres = c.heightKind == 1 ? 1.5 : c.heightKind == 2 ? 1.25 : 0.75;
        EXPECT_DOUBLE_EQ(driver.GetTargetHeight(c.heightKind), metres);
        const QString height = units.FormatLength(metres, 0, UL_Metre, UL_Job, -1);
        const QString wanted =
            CLoadStr(28300) + height + u'\n' + driver.GetEdmModeShortName(target->GetEdmMode());
        CBtn* button = b.GetButton(Target);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetWindowText(), wanted);
        EXPECT_FALSE(driver.GetEdmModeShortName(target->GetEdmMode()).isEmpty());
        const int kind = targets.GetCurrentTargetKind(c.which);
        EXPECT_EQ(button->GetImageId(), CTargetCollection::GetKindImageId(kind, 0));
        EXPECT_EQ(button->GetDisabledImageId(), CTargetCollection::GetKindImageId(kind, 1));
        EXPECT_TRUE(button->IsWindowEnabled());
    }
    // A tap opens the target manager (the program's side sends after OK).
    b.OnCommand(Target);
    EXPECT_EQ(host.count(QStringLiteral("targetManager")), 1);
    EXPECT_EQ(b.GetButton(Target)->GetCheck(), 0);
    // In laser layout the button edits the layout heights instead.
    host.laserLayout = 1;
    host.layoutAnswer = 1;
    host.layoutHeightA = 0.42;
    b.OnCommand(Target);
    EXPECT_EQ(host.count(QStringLiteral("targetManager")), 1);
    EXPECT_EQ(host.count(QStringLiteral("layoutHeights")), 1);
    EXPECT_DOUBLE_EQ(driver.GetTsProfile()->GetTargetHeights()->RL_A, 0.42);
    const CTH_Data* heights = driver.GetTsProfile()->GetTargetHeights();
    EXPECT_EQ(b.GetButton(Target)->GetWindowText(), heights->GetHeightText(heights->GetMode()));
    host.laserLayout = 0;
    app.SetUnits(nullptr);
    t2Services().currentTarget = nullptr;
}

// The laser pointer of a total station toggles with its commands; a laser
// distance meter's button does nothing.
TEST_F(BarCommands, LaserPointerTogglesOnlyForATotalStation)
{
    FakeInstrument inst("\n");
    connectScripted(driver, inst, kRobot, robotScript());
    ASSERT_EQ(driver.HasLaserPointer(), 1);
    CT2DialogBar& b = makeBar();
    const T2ModelRecord& m = driver.GetModelRecord();
    const QByteArray on(m.LaserPointerOnCommand.Text, m.LaserPointerOnCommand.Length);
    const QByteArray off(m.LaserPointerOffCommand.Text, m.LaserPointerOffCommand.Length);
    for (int expected : {1, 0, 1}) {
        SCOPED_TRACE(expected);
        const qsizetype before = inst.Commands().size();
        EXPECT_TRUE(b.OnCommand(LaserPointer));
        const QList<QByteArray> sent = inst.Commands().mid(before);
        EXPECT_EQ(sent, QList<QByteArray>{expected ? on : off});
        EXPECT_EQ(driver.GetLaserPointer(), expected);
    }
}

namespace {

// A laser distance meter whose pointer calls are counted.
class PointerCounter : public BarDriver
{
public:
    int calls = 0;
    int SetLaserPointer(int on, CProgressWnd* progress) override
    {
        ++calls;
        return T2::SetLaserPointer(on, progress);
    }
};

} // namespace

TEST(T2BarLaserMeter, LaserPointerDoesNothingForALaserMeter)
{
    PointerCounter driver;
    BarFixture f;
    f.app.driver = &driver;
    f.app.type = 256;
    int count = 0;
    const T2LaserDeviceRecord* table = T2LaserDeviceTable(&count);
    bool chosen = false;
    for (int i = 0; i < count && !chosen; ++i)
        chosen = driver.SelectModel(table[i].ModelCode, 1) == 1 && driver.IsLaserDevice();
    ASSERT_TRUE(chosen);
    driver.connected = 1;
    struct Host : FakeBarHost
    {
        T2* d = nullptr;
        T2* GetDriver() override { return d; }
    };
    Host host;
    host.d = &driver;
    host.mainWindow = &f.parent;
    SetT2BarHost(&host);
    CT2DialogBar& bar = f.make();
    bar.Refresh();
    CBtn* pointer = bar.GetButton(LaserPointer);
    ASSERT_NE(pointer, nullptr) << "the laser-meter set";
    const BOOL enabled = pointer->IsWindowEnabled();
    bar.RunCommandUpdates();
    EXPECT_EQ(pointer->IsWindowEnabled(), enabled) << "left as made";
    EXPECT_TRUE(bar.OnCommand(LaserPointer));
    EXPECT_EQ(driver.calls, 0);
    EXPECT_EQ(pointer->GetCheck(), 0);
    bar.DestroyWindow();
    f.bar.reset();
    SetT2BarHost(nullptr);
}
