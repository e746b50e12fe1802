// The basic measurement's data: the texts made from the latest shots by
// model, the notice after each delivery, when the screen opens, and the
// plate angle and its messages against a scripted instrument.
#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>

#include <future>
#include <stdexcept>
#include <vector>

#include "platform/mfc/DynamicCreate.h"
#include "platform/mfc/Wnd.h"
#include "support/FakeInstrument.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/BasicMeasure.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Metres to three decimals, decimal degrees to four.
class UnitsApp : public CQVBaseApp
{
public:
    // Both units are set for level 0, and the expected texts in the tests depend on these
    // precisions.
    UnitsApp()
    {
        utility.SetUnitLen(UL_Metre, 0);
        utility.SetPrecLen(3, 0);
        utility.SetUnitAng(UA_DecDeg, 0);
        utility.SetPrecAng(4, 0);
    }
    // The pointer refers to the member below, which is destroyed before the base destructor runs.
    // Clearing it here keeps the base from seeing a dangling pointer.
    ~UnitsApp() override { m_pUtility = nullptr; }
    void CreateUtility() override { m_pUtility = &utility; }
    int GetInstrumentType() override { return instrumentType; }

    CSurveyUtility utility;
    // 2 lets the screen open; a test sets 3 to act as the demo instrument.
    int instrumentType = 2;
};

// Stands in for the screen: it records what it was given and the driver's
// continuous-measurement flag while it runs.
class RecordingDialog : public CWnd, public IBasicMeasureDialog
{
public:
    // One tracking entry is added per opening, so an empty list means the screen never ran. With
    // fail set, the next run throws after recording its entry.
    struct Log
    {
        std::vector<int> trackingWhileOpen;
        CBasicMeasure* logic = nullptr;
        bool fail = false;
    };
    // The dialog is created by class name out of the test's reach, so its record lives outside the
    // object. It outlasts each test, and whoever uses it must reset it first.
    static Log& log()
    {
        static Log l;
        return l;
    }
    void SetLogic(CBasicMeasure* logic) override { log().logic = logic; }
    // Uses the logic pointer, so SetLogic has to come before it.
    int RunModal() override
    {
        log().trackingWhileOpen.push_back(log().logic->GetInstrument()->IsTrackingActive());
        if (log().fail)
            throw std::runtime_error("the screen failed");
        return 1;
    }
    // Static and without arguments, so that its address can be registered as the factory for the
    // class name.
    static CWnd* make() { return new RecordingDialog(); }
};

// Replaces the program services for each test and counts the measurement notices. The services are
// global, so they are reset both before and after a test.
class BasicMeasureData : public InstrumentLinkTest
{
protected:
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        t2Services() = T2ProgramServices();
        t2Services().postMeasureNotice = [this] { ++notices; };
    }
    void TearDown() override
    {
        // The notice function holds a pointer to this fixture and must not outlive it.
        t2Services() = T2ProgramServices();
        InstrumentLinkTest::TearDown();
    }
    void connect(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script)
    {
        connectScripted(t, inst, code, std::move(script));
        // Remembers how many commands the connect itself sent, so that a test can look only at
        // those that follow.
        mark = int(inst.Commands().size());
    }

    UnitsApp app;
    // Atomic, so the count holds whichever thread posts the notice.
    std::atomic<int> notices{0};
    int mark = 0;
};

// Put into the outputs beforehand to show which ones a call leaves alone.
const QString kKept = QStringLiteral("kept");

} // namespace

TEST_F(BasicMeasureData, TextsByModelZenithAndPrefix)
{
    // The zenith angle is measured from straight up, so 90 is level and more than 90 points
    // downhill. For 100 degrees and a slope of 100 the horizontal distance is 100 * sin(100) =
    // 98.481 and the height difference 100 * cos(100) = -17.365.
    struct Case
    {
        const char* name;
        std::uint32_t model;
        double zenith, slope;
        const char* prefix;
        QString hz, v, hd, dh, sd;
    };
    const std::vector<Case> cases = {
        {"level sight", 0x10001, 90.0, 100.0, "", "50.0000", "90.0000", "100.000", "0.000", "100.000"},
        {"downhill", 0x10001, 100.0, 100.0, "", "50.0000", "100.0000", "98.481", "-17.365", "100.000"},
        {"uphill", 0x10001, 80.0, 100.0, "", "50.0000", "80.0000", "98.481", "17.365", "100.000"},
        // Four decimals and no prefix on the distances; the height
        // difference keeps its sign.
        {"four decimals, level", 0x100008, 90.0, 100.0, "", "50.0000", "90.0000", "100.0000", "0.0000",
         "100.0000"},
        {"four decimals, downhill", 0x100008, 100.0, 100.0, "", "50.0000", "100.0000", "98.4808", "-17.3648",
         "100.0000"},
        {"stale, every value marked", 0x100004, 100.0, 100.0, "!!! ", "!!! 50.0000", "!!! 100.0000", "!!! 98.481",
         "!!! -17.365", "!!! 100.000"},
        {"stale, four decimals: the angles only", 0x100008, 100.0, 100.0, "!!! ", "!!! 50.0000", "!!! 100.0000",
         "98.4808", "-17.3648", "100.0000"},
        {"no distance", 0x10001, 100.0, NOVALUE, "", "50.0000", "100.0000", kKept, kKept, kKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T2 t;
        ASSERT_EQ(t.SelectModel(c.model, 1), 1);
        CBasicMeasure* basic = t.GetBasicMeasure();
        ASSERT_NE(basic, nullptr);
        EXPECT_EQ(t.GetBasicMeasure(), basic) << "made once and kept";
        // The first shot carries angles only and the second the distance as well; the prefix marks
        // the texts made from them.
        basic->OnMeasured(Shot(50.0, c.zenith, NOVALUE), Shot(50.0, c.zenith, c.slope), QString::fromLatin1(c.prefix));
        // Without a distance the last three outputs must keep the text they came with, while both
        // angles are still written.
        QString hz, v, hd = kKept, dh = kKept, sd = kKept;
        EXPECT_EQ(basic->GetDisplayTexts(&hz, &v, &hd, &dh, &sd), 1);
        // The unit service writes its units after the numbers.
        const auto degrees = [](const QString& t) { return t + QStringLiteral("\u00B0"); };
        // An untouched output has no unit to add.
        const auto metres = [](const QString& t) { return t == kKept ? t : t + QStringLiteral("m"); };
        EXPECT_EQ(hz, degrees(c.hz));
        EXPECT_EQ(v, degrees(c.v));
        EXPECT_EQ(hd, metres(c.hd));
        EXPECT_EQ(dh, metres(c.dh));
        EXPECT_EQ(sd, metres(c.sd));
        EXPECT_EQ(basic->GetDisplayTexts(nullptr, nullptr, nullptr, nullptr, nullptr), 1) << "every output optional";
    }
    EXPECT_EQ(notices.load(), int(cases.size())) << "one notice per delivery";
}

TEST_F(BasicMeasureData, NoticeIsPostedAfterTheLockIsReleased)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    CBasicMeasure* basic = t.GetBasicMeasure();
    bool readable = false;
    // Another thread reads the copy while the notice goes out: it would wait
    // for ever were the lock still held.
    t2Services().postMeasureNotice = [&] {
        // The read needs a thread of its own: on the thread delivering the shot it could not show
        // whether others are able to get in.
        auto read = std::async(std::launch::async, [basic] { return basic->GetAngleShot(); });
        // get() would block, so it is reached only once the result is ready.
        readable = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready
                   && read.get() == Shot(12.0, 95.0, NOVALUE);
    };
    basic->OnMeasured(Shot(12.0, 95.0, NOVALUE), Shot(12.0, 95.0, 30.0), QString());
    // Checked straight after the delivery, so the notice has to go out before OnMeasured returns.
    EXPECT_TRUE(readable);
    EXPECT_EQ(basic->GetDistanceShot(), Shot(12.0, 95.0, 30.0));
}

TEST_F(BasicMeasureData, TheScreenOpensOnlyForAConnectedTotalStation)
{
    // Run creates its screen by this class name, so the recording dialog takes the real one's
    // place.
    RegisterDynamicClass(QString::fromLatin1(IBasicMeasureDialog::ClassName), &RecordingDialog::make);
    RecordingDialog::Log& log = RecordingDialog::log();
    log = RecordingDialog::Log();
    {
        T2 idle;
        ASSERT_EQ(idle.SelectModel(0x10001, 1), 1);
        idle.GetBasicMeasure()->Run();
        EXPECT_TRUE(log.trackingWhileOpen.empty()) << "not connected";
    }
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10001, ralvexIdentifiedScript());
    // A fatal failure inside the helper ends only the helper. This check ends the test too, before
    // an unconnected instrument is used.
    ASSERT_FALSE(HasFatalFailure());
    CBasicMeasure* basic = t.GetBasicMeasure();

    app.instrumentType = 3;
    basic->Run();
    EXPECT_TRUE(log.trackingWhileOpen.empty()) << "the demo instrument";

    app.instrumentType = 2;
    basic->Run();
    EXPECT_EQ(log.logic, basic);
    EXPECT_EQ(log.trackingWhileOpen, (std::vector<int>{1})) << "measuring continuously while open";
    EXPECT_EQ(t.IsTrackingActive(), 0) << "and back afterwards";

    // Already on before: it stays on, even when the screen fails.
    t.SetTrackingActive(1);
    log.fail = true;
    // The failure reaches the caller, and the measuring state from before the run must survive
    // that way out as well.
    EXPECT_THROW(basic->Run(), std::runtime_error);
    EXPECT_EQ(t.IsTrackingActive(), 1);
    t.SetTrackingActive(0);
    log.fail = false;
    t.Disconnect();
}

TEST_F(BasicMeasureData, PlateAngleOnTheWireAndItsMessages)
{
    // failingCall names the request the scripted instrument refuses, with -1 for none.
    struct Case
    {
        const char* name;
        int failingCall;
        int result;
        QString message;
    };
    const std::vector<Case> cases = {
        {"accepted", -1, 1, QString()},
        {"refused by the instrument", 2113, 0, QStringLiteral("The instrument did not set the horizontal angle.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        T2 t;
        connect(t, inst, 0x10001, ralvexIdentifiedScript(c.failingCall, 1));
        ASSERT_FALSE(HasFatalFailure());
        CBasicMeasure* basic = t.GetBasicMeasure();
        EXPECT_EQ(basic->CanSetHzAngle(), 1);
        QString message;
        EXPECT_EQ(basic->SetHzAngle(90.0, &message), c.result);
        EXPECT_EQ(message, c.message);
        // Two requests go out in this order even when the second is refused. The angle is sent in
        // radians: 90 degrees is pi / 2, written as 1.570796.
        EXPECT_EQ(inst.Commands().mid(mark),
                  (QList<QByteArray>{"%R1Q,2008,2008:3\r\n", "%R1Q,2113,2113:1.570796\r\n"}));
        t.Disconnect();
        // The same text variable is passed again, so the message from the connected attempt has to
        // be replaced.
        EXPECT_EQ(basic->SetHzAngle(90.0, &message), 0);
        EXPECT_EQ(message, QStringLiteral("The instrument is not connected."));
        EXPECT_EQ(basic->CanSetHzAngle(), 0) << "nothing to set without a connection";
        EXPECT_EQ(basic->HasLaserPointer(), 0);
    }
}

// The instrument-mounted builds open the screen as the connect ends; the
// hand-held ones do not.
TEST_F(BasicMeasureData, OnboardBuildsOpenTheScreenAtConnect)
{
    RegisterDynamicClass(QString::fromLatin1(IBasicMeasureDialog::ClassName), &RecordingDialog::make);
    for (int onboard : {0, 1}) {
        SCOPED_TRACE(onboard);
        RecordingDialog::Log& log = RecordingDialog::log();
        log = RecordingDialog::Log();
        // Set before connecting, because the flag decides what happens as the connect ends. It is
        // captured by value, so the stored function does not depend on the loop variable.
        t2Services().onboardFlag = [onboard] { return onboard; };
        FakeInstrument inst("\n");
        T2 t;
        connect(t, inst, 0x10001, ralvexIdentifiedScript());
        ASSERT_FALSE(HasFatalFailure());
        // The single 1 means the screen ran once, with continuous measurement on; the hand-held
        // case leaves the list empty.
        EXPECT_EQ(log.trackingWhileOpen, onboard ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(log.logic, onboard ? t.GetBasicMeasure() : nullptr);
        // Off in both cases: the screen opened by the connect has also put the measuring state
        // back.
        EXPECT_EQ(t.IsTrackingActive(), 0);
        t.Disconnect();
    }
}
