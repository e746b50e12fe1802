// The manual distance dialog: typed slope and horizontal distances, the
// trilateration's form, refused empty, zero and unreadable entries, and a
// laser meter that triggers itself, scripted on a pseudo-terminal, whose
// reading ends the dialog in a metre and in a feet job.

#include "EntryTestSupport.h"

#include "messages/RegisteredMessages.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "support/FakeInstrument.h"

using namespace entrytest;

namespace {

constexpr std::uint32_t kLaserMeter = 0x20000002;
constexpr int kCom = 43;

class ManualDistanceDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        CGPSSerial::SetSettleMilliseconds(0);
    }
    void TearDown() override
    {
        IoSerialPort::SetDevicePath(kCom, QString());
        EntryTest::TearDown();
    }
};

// A laser meter that answers its wake-up and confirms nothing else.
struct LaserMeter
{
    LaserMeter() : inst("\n")
    {
        auto awake = std::make_shared<std::atomic<bool>>(false);
        inst.SetScript([awake](const QByteArray& cmd) -> QList<QByteArray> {
            if ((cmd == "cfm\r\n" && !awake->exchange(true)) || cmd == "sync\r\n")
                return {"?\r\n"};
            return {};
        });
        inst.Start();
    }
    bool Connect(T2& t)
    {
        if (inst.Path().isEmpty())
            return false;
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        if (t.SelectModel(kLaserMeter, 1) != 1)
            return false;
        t.GetActiveProfile()->GetPort(0)->Port = kCom;
        return t.Connect() == 1;
    }
    FakeInstrument inst;
};

} // namespace

TEST_F(ManualDistanceDlgTest, TypedDistancesAndTheirKinds)
{
    struct Case
    {
        const char* name;
        QString title;
        int offerSlope;
        QString typed;
        UINT kindButton; // 0: as opened
        double metres;
        int kind;
        QString shownTitle;
    };
    const Case cases[] = {
        {"slope by default", "", 1, "12.5", 0, 12.5, 1, CLoadStr(23080)},
        {"horizontal chosen", "", 1, "7", CManualDistanceDlg::IdHorizontal, 7.0, 0, CLoadStr(23080)},
        {"a typed sign does not count", "", 1, "-3.25", 0, 3.25, 1, CLoadStr(23080)},
        {"trilateration: horizontal only", CLoadStr(28764), 0, "15", 0, 15.0, 0, CLoadStr(28764)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CManualDistanceDlg dlg;
        dlg.SetDriver(nullptr);
        dlg.SetCustomTitle(c.title);
        dlg.SetOfferSlope(c.offerSlope);
        QString title, shown;
        bool slopeVisible = true, focused = false;
        ASSERT_EQ(RunShown(dlg,
                           [&] {
                               title = dlg.GetTitle();
                               slopeVisible = dlg.KindButton(1).IsWindowVisible();
                               focused = HasFocus(dlg.Edit());
                               Leave(dlg.Edit(), c.typed);
                               shown = dlg.Edit().GetWindowText();
                               if (c.kindButton)
                                   Click(dlg, c.kindButton);
                               Press(dlg, IDOK);
                           }),
                  IDOK);
        EXPECT_EQ(title, c.shownTitle);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(slopeVisible, c.offerSlope == 1);
        EXPECT_TRUE(focused);
        EXPECT_EQ(shown, Len(c.metres));
        EXPECT_DOUBLE_EQ(dlg.GetDistance(), c.metres);
        EXPECT_EQ(dlg.GetDistanceKind(), c.kind);
    }
    EXPECT_FALSE(CLoadStr(16098).isEmpty());
}

TEST_F(ManualDistanceDlgTest, EmptyZeroAndUnreadableDistancesAreRefused)
{
    struct Case
    {
        const char* name;
        QString typed;
        size_t unitMessages; // the entry routine's own
        int boxes;           // the dialog's
    };
    const Case cases[] = {
        {"empty", "", 0, 1},
        {"zero", "0", 0, 1},
        {"unreadable", "abc", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unitMessages.clear();
        messages.clear();
        CManualDistanceDlg dlg;
        dlg.SetDriver(nullptr);
        bool refocused = false, up = false;
        EXPECT_EQ(RunShown(dlg,
                           [&] {
                               dlg.Edit().SetWindowText(c.typed);
                               if (c.boxes)
                                   Record();
                               Press(dlg, IDOK);
                               refocused = HasFocus(dlg.Edit());
                               up = dlg.GetWidget()->isVisible();
                               // A distance then typed is taken.
                               dlg.Edit().SetWindowText("2");
                               Press(dlg, IDOK);
                           }),
                  IDOK);
        EXPECT_TRUE(refocused);
        EXPECT_TRUE(up);
        EXPECT_EQ(unitMessages.size(), c.unitMessages);
        ASSERT_EQ(messages.size(), c.boxes);
        if (c.boxes)
            EXPECT_EQ(messages[0], CLoadStr(CManualDistanceDlg::TextZero));
        EXPECT_DOUBLE_EQ(dlg.GetDistance(), 2.0);
    }
}

TEST_F(ManualDistanceDlgTest, SelfTriggeringLaserMeterEndsTheDialogWithItsReading)
{
    App().instrumentType = 256;
    struct Case
    {
        const char* name;
        int unit;
        QString shown;
    };
    for (const Case& c : {Case{"metre job", UL_Metre, "10.000m"}, Case{"feet job", UL_IntlFoot, "32.808'"}}) {
        SCOPED_TRACE(c.name);
        units.SetUnitLen(c.unit, 0);
        LaserMeter meter;
        T2 t;
        ASSERT_TRUE(meter.Connect(t)) << t.GetLastConnectError().toStdString();
        CManualDistanceDlg dlg;
        dlg.SetDriver(&t);
        int listening = 0;
        bool waited = false;
        // A notice other than a distance leaves the dialog waiting; the
        // meter's distance word then ends it with OK.
        ASSERT_EQ(RunShown(dlg,
                           [&] {
                               listening = dlg.IsListening();
                               dlg.SendMessage(QvMessages().T2_Message, 1, 0);
                               waited = dlg.GetWidget()->isVisible();
                               meter.inst.Send("31..00+00010000\r\n"); // 10.000 m
                           }),
                  IDOK);
        EXPECT_TRUE(waited);
        EXPECT_EQ(listening, 1);
        EXPECT_NEAR(dlg.GetDistance(), 10.0, 1e-9);
        EXPECT_EQ(Len(dlg.GetDistance()), c.shown) << "the device's metres in the job's unit";
        EXPECT_EQ(dlg.IsListening(), 0);
        t.Disconnect();
    }
}

TEST_F(ManualDistanceDlgTest, AfterCancelALaterReadingReachesNoWindow)
{
    App().instrumentType = 256;
    LaserMeter meter;
    T2 t;
    ASSERT_TRUE(meter.Connect(t)) << t.GetLastConnectError().toStdString();
    const int confirmed = int(meter.inst.Commands().count("cfm\r\n"));
    {
        CManualDistanceDlg dlg;
        dlg.SetDriver(&t);
        int listening = 0;
        EXPECT_EQ(Run(dlg,
                      [&] {
                          listening = dlg.IsListening();
                          return IDCANCEL;
                      }),
                  IDCANCEL);
        EXPECT_EQ(listening, 1);
        EXPECT_EQ(dlg.IsListening(), 0);
    }
    // The meter's word is confirmed only while a window listens.
    meter.inst.Send("31..00+00020000\r\n");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return t.GetLaserReading().Distance == 20.0; }));
    EXPECT_EQ(t.SendAndWait("sync\r\n", 0, '\n', 2), 1);
    EXPECT_EQ(meter.inst.Commands().count("cfm\r\n"), confirmed) << "nobody listened";
    t.Disconnect();
}
