// The rotator: a held direction button turned into one step per status
// cycle, on scripted instruments whose cycles the tests step themselves.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "support/StatusStepper.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2Rotator.h"
#include "ui/dialogs/XGDialog.h"

namespace {

constexpr std::uint32_t kRalvex = 0x10001;
constexpr std::uint32_t kLaser = 0x20000004;

class KindApp : public CQVBaseApp
{
public:
    int GetInstrumentType() override { return type; }
    int type = 2;
};

// The degrees under which 2 mm appear at the distance.
double base(double metres)
{
    return std::atan2(0.002, metres) * 57.295779513082195;
}

QList<QByteArray> matching(const QList<QByteArray>& commands, const char* start)
{
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith(start))
            out.append(c);
    return out;
}

class RotatorLink : public InstrumentLinkTest
{
protected:
    void TearDown() override
    {
        ModalScript::Clear();
        InstrumentLinkTest::TearDown();
    }
    // A Ralvex instrument whose status cycles this test steps.
    void connectRalvex(T2& t, FakeInstrument& inst)
    {
        connectScripted(t, inst, kRalvex, ralvexRobotScript(), [&] { t.SetStatusWait(stepper.wait()); });
    }
    // One status cycle; the commands it sent.
    QList<QByteArray> cycle(FakeInstrument& inst)
    {
        const int before = int(inst.Commands().size());
        EXPECT_TRUE(stepper.cycle());
        return inst.Commands().mid(before);
    }

    KindApp app;
    CycleStepper stepper;
};

} // namespace

TEST(Rotator, DirectionKeysAndRawTypeCodes)
{
    const struct
    {
        int direction, key;
    } keys[] = {{CRotator::Up, 38}, {CRotator::Down, 40}, {CRotator::Right, 39}, {CRotator::Left, 37},
                {-1, 0},           {4, 0},               {1000, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(CRotator::GetDirectionKey(k.direction), k.key) << k.direction;
    const int codes[][2] = {{1, 2}, {2, 1}, {3, 3}, {0, 0}, {4, 0}, {-1, 0}};
    for (const auto& c : codes)
        EXPECT_EQ(CRotator::ConvertRawTypeCode(c[0]), c[1]) << c[0];
}

TEST(Rotator, LaserStepAnglesGrowWithTheStepsAndShrinkWithTheDistance)
{
    const double b10 = base(10.0), b2 = base(2.0);
    EXPECT_NEAR(b10, 0.0115, 0.0001);
    const struct
    {
        unsigned n;
        double distance;
        double degrees;
    } cases[] = {
        {0, 10.0, b10},        {1, 10.0, b10},      {2, 10.0, 5 * b10},   {5, 10.0, 5 * b10},
        {6, 10.0, 10 * b10},   {8, 10.0, 10 * b10}, {9, 10.0, 20 * b10},  {11, 10.0, 20 * b10},
        {12, 10.0, 50 * b10},  {14, 10.0, 50 * b10}, {15, 10.0, 22.5},    {17, 10.0, 22.5},
        {18, 10.0, 45.0},      {100, 10.0, 45.0},
        // No distance known: the steps are those at 2 m.
        {1, NOVALUE, b2},      {2, NOVALUE, 5 * b2}, {1, 0.0, b2},        {1, -3.0, b2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CRotator::StepAngleAt(c.n, c.distance), c.degrees, 1e-12) << c.n << " at " << c.distance;
}

TEST(Rotator, AStepWithoutALinkAsksOnTheUiThreadAndKeepsTheRequests)
{
    KindApp app;
    for (const bool laser : {false, true}) {
        SCOPED_TRACE(laser);
        app.type = laser ? 256 : 2;
        T2 t;
        if (laser) {
            ASSERT_EQ(t.SelectModel(kLaser, 1), 1);
        }
        CRotator& r = *t.GetRotator();
        r.Start(CRotator::Right, 1);
        QString asked, title;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
            asked = text;
            if (auto* x = dynamic_cast<CXGDialog*>(dlg))
                title = x->GetTitle();
            return 0;
        });
        // The status thread's step never shows a window itself.
        std::thread worker([&] { r.Step(); });
        worker.join();
        EXPECT_EQ(ModalScript::PendingAnswers(), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(asked, QStringLiteral("Must be connected to the instrument!"));
        EXPECT_EQ(title, QString::fromLatin1(laser ? "3D Farlo Error" : "Instrument Error"));
        EXPECT_EQ(r.IsStartRequested(), 1);
        EXPECT_EQ(r.GetStepCount(), 1u);
        EXPECT_EQ(r.GetDirection(), int(CRotator::Right));
        EXPECT_TRUE(r.IsActive());
    }
}

TEST_F(RotatorLink, AHeldButtonJogsFasterCycleByCycleAndTheReleaseStops)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(t, inst);
    CRotator& r = *t.GetRotator();
    EXPECT_FALSE(r.IsActive());
    r.Start(CRotator::Left, 1);
    QList<QByteArray> jogs;
    for (int i = 0; i < 14; ++i)
        jogs += matching(cycle(inst), "%R1Q,6004,");
    QList<QByteArray> expected;
    for (const char* speed : {"0.060000", "0.060000", "0.060000", "0.130000", "0.130000", "0.130000", "0.260000",
                              "0.260000", "0.260000", "0.500000", "0.500000", "0.500000", "0.790000", "0.790000"})
        expected.append(QByteArray("%R1Q,6004,6004:") + speed + ",0.000000\r\n");
    EXPECT_EQ(jogs, expected);
    EXPECT_EQ(r.IsRunning(), 1);

    // The release: speed 0, the motors stopped, the rotator idle.
    r.Stop();
    const QList<QByteArray> stop = cycle(inst);
    EXPECT_EQ(stop, (QList<QByteArray>{"%R1Q,6002,6002:0\r\n", "%R1Q,6001,6001:2\r\n"}));
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(r.GetStepCount(), 0u);
    // The next cycle is the status poll again.
    EXPECT_EQ(cycle(inst), (QList<QByteArray>{"%R1Q,6021,6021:\r\n"}));
    t.Disconnect();
}

TEST_F(RotatorLink, AStartWithCountZeroSendsSpeedZeroFirst)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(t, inst);
    CRotator& r = *t.GetRotator();
    r.Start(CRotator::Up, 0);
    EXPECT_EQ(cycle(inst), (QList<QByteArray>{"%R1Q,6002,6002:0\r\n", "%R1Q,6001,6001:2\r\n"}));
    EXPECT_EQ(matching(cycle(inst), "%R1Q,6004,"), (QList<QByteArray>{"%R1Q,6004,6004:0.000000,-0.060000\r\n"}));
    r.Stop();
    cycle(inst);
    t.Disconnect();
}

TEST_F(RotatorLink, APressAndReleaseInOneCycleIsOneStepWithoutAStop)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(t, inst);
    CRotator& r = *t.GetRotator();
    r.Start(CRotator::Down, 1);
    r.Stop();
    // A motorised instrument only counts the step: nothing turns, nothing stops.
    EXPECT_TRUE(cycle(inst).isEmpty());
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(r.GetStepCount(), 1u);
    t.Disconnect();
}

TEST_F(RotatorLink, TheLaserDeviceIsPositionedByStepsAndNeverStopped)
{
    app.type = 256;
    FakeInstrument inst("\n");
    inst.Start();
    T2 t;
    IoSerialPort::SetDevicePath(kCom, inst.Path());
    ASSERT_EQ(t.SelectModel(kLaser, 1), 1);
    t.GetLaserProfile()->GetPort(0)->Port = kCom;
    std::vector<int> pauses;
    t.SetPauseFunction([&](int ms) { pauses.push_back(ms); });
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // The device has no status query, so the driver runs no status thread
    // for it: the steps are taken here on a thread of their own, as that
    // thread would. Nothing answers (no reply grammar for the device): each
    // command waits out its second.
    CRotator& r = *t.GetRotator();
    const auto step = [&] {
        const int before = int(inst.Commands().size());
        std::thread status([&] { r.Step(); });
        status.join();
        return inst.Commands().mid(before);
    };

    // A tap: one step at the 2 m base (the device has told no distance).
    r.Start(CRotator::Left, 1);
    r.Stop();
    EXPECT_EQ(step(), (QList<QByteArray>{"GET/M/WI31\r\n", "POSIT/R/0.057/0.000\r\n"}));
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(r.GetStepCount(), 1u);
    EXPECT_TRUE(pauses.empty());

    // A double click turns by the largest step at once; a device that stays
    // busy drops the step uncounted, five 100 ms looks per wait.
    t.SetReplyStatus(100);
    r.Start(CRotator::Up, 100);
    EXPECT_EQ(step(), (QList<QByteArray>{"GET/M/WI31\r\n", "POSIT/R/0.000/-45.000\r\n"}));
    EXPECT_EQ(pauses, std::vector<int>(10, 100));
    EXPECT_EQ(r.GetStepCount(), 100u);
    EXPECT_EQ(r.IsRunning(), 1);

    // The release sends nothing to the laser device.
    t.SetReplyStatus(0);
    r.Stop();
    EXPECT_TRUE(step().isEmpty());
    EXPECT_FALSE(r.IsActive());
    t.Disconnect();
}

TEST_F(RotatorLink, StartsAndStopsOnTheUiThreadBesideASteppingStatusThread)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(t, inst);
    CRotator& r = *t.GetRotator();
    std::atomic<bool> stepped{true};
    std::thread statusSide([&] {
        for (int i = 0; i < 60; ++i)
            stepped = stepped && stepper.cycle();
    });
    for (int i = 0; i < 60; ++i) {
        r.Start(i % 4, unsigned(i % 3));
        std::this_thread::yield();
        r.Stop();
    }
    statusSide.join();
    EXPECT_TRUE(stepped);
    // Whatever the last cycle saw, one more after a release leaves it idle.
    r.Stop();
    ASSERT_TRUE(stepper.cycle());
    EXPECT_FALSE(r.IsActive());
    EXPECT_TRUE(inst.BadFrames().isEmpty());
    t.Disconnect();
}
