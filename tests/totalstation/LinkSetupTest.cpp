#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"

namespace {

constexpr int kRadioPort = 3; // the controller's built-in radio

// The robotic ETX instrument behind the controller's built-in radio: the
// radio takes its register lines, the instrument everything else.
FakeInstrument::Script builtInRadioScript()
{
    return [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("@REG") || cmd.startsWith("@RST"))
            return {"P0\r"};
        return etxRoboticScript()(cmd);
    };
}

class LinkSetup : public InstrumentLinkTest
{
protected:
    void TearDown() override
    {
        T2Hardware::Hn310Library.clear();
        T2Hardware::ControllerModelSource = nullptr;
        T2Hardware::LocalAddress = QStringLiteral("127.0.0.1");
        IoSerialPort::SetDevicePath(kRadioPort, QString());
        InstrumentLinkTest::TearDown();
    }
    void prepareKind(T2& t, FakeInstrument& inst, int kind, int channel)
    {
        prepare(t, 0x20001, inst);
        t.GetTsProfile()->GetRadio()->SetConnection(kind);
        t.GetTsProfile()->GetRadio()->SetChannel(channel);
        t.SetPauseFunction([this](int ms) { pauses.append(ms); });
        t.GetTsProfile()->GetPort(1)->Port = 0; // no second channel unless a test gives one
    }
    QList<int> pauses;
};

QByteArray stubLog()
{
    // Held open for the whole program, so the driver's own load and free
    // keep the library's record.
    static void* h = ::dlopen(QV_CONTROLLER_STUB, RTLD_NOW);
    using Fn = const char* (*)();
    const QByteArray log(h ? reinterpret_cast<Fn>(::dlsym(h, "StubLog"))() : "");
    using Reset = void (*)(int, int, int, int, int);
    if (h)
        reinterpret_cast<Reset>(::dlsym(h, "StubReset"))(1, 0, 0, 1, 1);
    return log;
}

} // namespace

TEST_F(LinkSetup, BuiltInRadioRegistersFollowTheChannel)
{
    const struct
    {
        int channel;
        const char* lines;
    } cases[] = {
        {5, "@REG11:00H\r\n@REG18:C2H\r\n@REG02:05H\r\n@REG06:00H\r\n@RST\r\n"},
        {10, "@REG11:00H\r\n@REG18:C2H\r\n@REG02:0AH\r\n@REG06:00H\r\n@RST\r\n"},
        {12, "@REG11:00H\r\n@REG18:C2H\r\n@REG02:0CH\r\n@REG06:02H\r\n@RST\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        FakeInstrument inst(QByteArray("\x03\n", 2));
        inst.SetScript(builtInRadioScript());
        inst.Start();
        T2 t;
        prepareKind(t, inst, 6, c.channel);
        IoSerialPort::SetDevicePath(kRadioPort, inst.Path());
        t.GetTsProfile()->GetPort(0)->Port = kRadioPort;
        T2Hardware::ControllerModelSource = [] { return 6; };
        T2Hardware::Hn310Library = QString::fromLocal8Bit(QV_CONTROLLER_STUB);
        stubLog();
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString() << inst.Log().toPercentEncoding().constData();
        EXPECT_TRUE(inst.Log().startsWith(c.lines)) << inst.Log().toPercentEncoding().constData();
        EXPECT_EQ(stubLog(), QByteArray("HN310_SetSSPowerState 1;HN310_SetSSPower_ON 1;HN310_SetSSInit 1;"));
        // Powered, then settled after the registers.
        EXPECT_TRUE(pauses.contains(2000));
        EXPECT_TRUE(pauses.contains(3000));
        // The instrument's own replies end in ETX again.
        char terms[8] = {};
        t.GetPort()->GetTerminators(terms);
        EXPECT_STREQ(terms, "\x03");
        t.Disconnect();
        pauses.clear();
    }
}

TEST_F(LinkSetup, BuiltInRadioNeedsAKnownControllerAndItsLibrary)
{
    const struct
    {
        const char* name;
        int controller;
        bool library;
    } cases[] = {
        {"an unknown controller", 9, true},
        {"a PC", 0, true},
        {"the library missing", 6, false},
        {"the other controller's library lacks its entry points", 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst(QByteArray("\x03\n", 2));
        inst.SetScript(builtInRadioScript());
        inst.Start();
        T2 t;
        prepareKind(t, inst, 6, 5);
        IoSerialPort::SetDevicePath(kRadioPort, inst.Path());
        t.GetTsProfile()->GetPort(0)->Port = kRadioPort;
        const int controller = c.controller;
        T2Hardware::ControllerModelSource = [controller] { return controller; };
        T2Hardware::Hn310Library = c.library ? QString::fromLocal8Bit(QV_CONTROLLER_STUB) : QString();
        T2Hardware::Hn360Library = c.library ? QString::fromLocal8Bit(QV_CONTROLLER_STUB) : QString();
        ModalScript::QueueAnswer(0); // the failure is told
        EXPECT_EQ(t.Connect(), 0);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_FALSE(inst.Log().contains("@REG")) << inst.Log().toPercentEncoding().constData();
        EXPECT_FALSE(t.IsReaderRunning());
        T2Hardware::Hn360Library.clear();
    }
}

TEST_F(LinkSetup, SumCheckedRadioLines)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("\x02V"))
            return remoteUnitScript()(cmd);
        return etxRoboticScript()(cmd);
    });
    inst.Start();
    T2 t;
    prepareKind(t, inst, 7, 5);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // The channel line goes out once the first was answered (and its answer
    // acknowledged).
    EXPECT_TRUE(inst.Log().startsWith("\x02V440\x03")) << inst.Log().toPercentEncoding().constData();
    EXPECT_TRUE(inst.Log().contains("\x03\x02V30540\x03" "C51071\x03")) << inst.Log().toPercentEncoding().constData();
    EXPECT_TRUE(pauses.contains(3000));
    t.Disconnect();
}

TEST_F(LinkSetup, RemoteControlRewritesTheCopyForTheRemoteUnit)
{
    // The remote unit answers over the instrument's own link.
    FakeInstrument inst(QByteArray("\x03", 1));
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("\x02"))
            return remoteUnitScript()(cmd);
        return etxRoboticScript()(cmd);
    });
    inst.Start();
    FakeInstrument radio(QByteArray("\x03", 1));
    radio.SetScript(remoteUnitScript());
    radio.Start();
    T2 t;
    prepareKind(t, inst, 3, 1);
    prepareRadio(t, radio);
    const T2ModelRecord table = t.GetModelRecord();
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString() << inst.Log().toPercentEncoding().constData()
                              << " / " << radio.Log().toPercentEncoding().constData();
    const T2ModelRecord& m = t.GetModelRecord();
    EXPECT_EQ(QByteArray(m.IdentifyCommand.Text), QByteArray(table.IdentifyCommand.Text) + "ZB21027\x03");
    EXPECT_EQ(m.IdentifyCommand.Length, int(std::strlen(m.IdentifyCommand.Text)));
    EXPECT_EQ(QByteArray(m.LockOnCommand.Text), QByteArray("F123118\x03"));
    EXPECT_EQ(m.StatusCommand.Length, -1);
    EXPECT_EQ(m.DistanceStartCommand.Length, 0);
    EXPECT_EQ(m.EdmModes[4].Length, 0);
    EXPECT_EQ(t.GetSearchSettings().Mode, 1024);
    // The remote unit is opened over the instrument's link.
    EXPECT_TRUE(inst.Log().contains("N078\x03\x02O81\x03")) << inst.Log().toPercentEncoding().constData();
    EXPECT_TRUE(pauses.contains(1000));
    // Later commands go out as rewritten.
    const QByteArray before = inst.Log();
    t.SendBreakCommand();
    EXPECT_EQ(inst.Log().mid(before.size()), QByteArray("N078\x03ZB21027\x03" "F123118\x03"));
    t.Disconnect();
    // The next connect, by cable, starts from the table's row again.
    t.GetTsProfile()->GetRadio()->SetConnection(1);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(QByteArray(t.GetModelRecord().LockOnCommand.Text), QByteArray(table.LockOnCommand.Text));
    EXPECT_EQ(QByteArray(t.GetModelRecord().IdentifyCommand.Text), QByteArray(table.IdentifyCommand.Text));
    t.Disconnect();
}

TEST_F(LinkSetup, LocalServiceOnlyOnThisMachine)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    t.SetLocalLink(1);
    T2Hardware::LocalAddress = QStringLiteral("192.0.2.10");
    ModalScript::QueueAnswer(0);
    EXPECT_EQ(t.Connect(), 0);
    EXPECT_TRUE(t.GetLastConnectError().contains(QLatin1String("192.0.2.10"))) << t.GetLastConnectError().toStdString();
    EXPECT_FALSE(t.IsReaderRunning());
    for (const char* a : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
        EXPECT_TRUE(T2Hardware::IsLoopbackAddress(QString::fromLatin1(a))) << a;
    for (const char* a : {"192.0.2.10", "0.0.0.0", "::", "example.org", ""})
        EXPECT_FALSE(T2Hardware::IsLoopbackAddress(QString::fromLatin1(a))) << a;
}

namespace {

// An application that says which instrument kind is in use.
class KindApp : public CQVBaseApp
{
public:
    int GetInstrumentType() override { return type; }
    int type = 2;
};

} // namespace

TEST_F(LinkSetup, ConnectKeepsTheRecordOfTheKindInUse)
{
    KindApp app;
    {
        // The demo: connected without any port or thread.
        app.type = 3;
        T2 t;
        EXPECT_EQ(t.Connect(), 1);
        EXPECT_EQ(t.IsConnected(), 1);
        EXPECT_FALSE(t.IsReaderRunning());
        t.Disconnect();
        EXPECT_EQ(t.IsConnected(), 0);
    }
    {
        // A laser meter keeps its own record through the connect, so it is
        // still known as one and not driven with a station's commands.
        app.type = 256;
        FakeInstrument inst("\n");
        inst.Start();
        T2 t;
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        ASSERT_EQ(t.SelectModel(0x20000008, 1), 1);
        t.GetLaserProfile()->GetPort(0)->Port = kCom;
        ASSERT_EQ(t.IsLaserDevice(), 1);
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        EXPECT_EQ(t.IsLaserDevice(), 1);
        EXPECT_EQ(t.GetLaserRecord().ModelCode, 0x20000008u);
        EXPECT_TRUE(inst.Log().isEmpty()) << inst.Log().constData();
        t.Disconnect();
    }
}
