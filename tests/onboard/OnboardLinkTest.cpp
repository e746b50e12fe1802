// The instrument-mounted builds' link to their total station: always the
// local service, reached over a loopback socket, without the radio module.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "onboard/totalstation/RadioCapPlaceholder.h"
#include "platform/io/PeerOwner.h"
#include "tools/base/QVBaseApp.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeBluetooth.h"
#include "support/FakeInstrument.h"
#include "support/LoopbackInstrument.h"
#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

// The hand-held module object, whose command mode a test can switch on as
// the module's own dialogue would.
class ModuleInCommandMode : public CRadio_PS236EXT
{
public:
    void SetCommandMode(int on) { setCommandMode(on); }
};

// Each test runs against a scripted instrument in its own process, with the driver settings that
// T2Hardware and the radio class keep as statics. SetUp fills them after the base fixture is up,
// and TearDown puts them back before the base goes down. A test may therefore change the port, the
// service user, the owner source or the radio maker without restoring it, but a further static
// needs its reset added to TearDown.
class OnboardLink : public InstrumentLinkTest
{
protected:
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        onboard::InstallRadioCapPlaceholder();
        // A library with the four entry points: the hand-held module would
        // be there, the placeholder never is.
        T2Hardware::ExpansionPortLibrary = QString::fromLocal8Bit(QV_CONTROLLER_STUB);
    }
    void TearDown() override
    {
        // These are process-wide, so a maker or port left behind would reach the next test's
        // driver.
        CRadio_PS236EXT::SetMaker(nullptr);
        T2Hardware::ExpansionPortLibrary.clear();
        T2Hardware::LocalPort = 50000;
        T2Hardware::LocalServiceUser.clear();
        T2Hardware::PeerOwnerSource = nullptr;
        // Tests may queue more answers than the driver asks for; the leftovers must not answer
        // another test's dialog.
        ModalScript::Clear();
        InstrumentLinkTest::TearDown();
    }
    // A driver of the model on the local link of service.
    void prepareLocal(T2& t, const ScriptedLocalService& service, std::uint32_t code = 0x10008)
    {
        ASSERT_NE(service.Port(), 0);
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        t.SetLocalLink(1);
        // Pauses return at once, so the waits of a connect cost the test no time.
        t.SetPauseFunction([](int) {});
        // The wait ignores the period it is given and ends only when the stop event is set, so no
        // status period runs out while a test is counting or reading commands.
        t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        t.GetTsProfile()->GetPort(1)->Port = 0;
    }
};

TEST_F(OnboardLink, EveryProfileConnectsThroughTheLocalService)
{
    struct Case
    {
        const char* name;
        int port;
        int storedKind; // 0: none stored
        int kindAfter;
    };
    // The first row stores no kind, so only its connection is checked. The second keeps kind 1 as
    // it was. The third stores 9, and the connect must leave 1 in its place, because the
    // placeholder radio reports itself as not available.
    for (const Case c : {Case{"serial port the controller lacks", 77, 0, 0},
                         Case{"the controller's radio port, plain kind", 0, 1, 1},
                         Case{"a profile saved with the radio cap's kind", 0, 9, 1}}) {
        SCOPED_TRACE(c.name);
        ScriptedLocalService service(ralvexScript());
        FakeInstrument& inst = service.inst;
        T2 t;
        prepareLocal(t, service);
        EXPECT_FALSE(t.GetExternalRadio()->IsAvailable());
        t.GetTsProfile()->GetPort(0)->Port = c.port;
        if (c.storedKind)
            t.GetRadioSettings()->SetConnection(c.storedKind);
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        EXPECT_EQ(service.Connections(), 1);
        // The log has to begin with this request: bytes sent ahead of it, for a radio say, would
        // fail the check even if the connect succeeded.
        EXPECT_TRUE(inst.Log().startsWith("%R1Q,111,111:1\r\n")) << inst.Log().constData();
        if (c.storedKind)
            EXPECT_EQ(t.GetRadioSettings()->GetStoredConnection(), c.kindAfter);
        t.Disconnect();
    }
}

TEST_F(OnboardLink, NothingFollowsTheModelsCloseCommands)
{
    // Even a module that is there and linked is not closed on the local
    // link: the service would hand its texts to the instrument.
    CRadio_PS236EXT::SetMaker([] { return std::make_unique<ModuleInCommandMode>(); });
    ScriptedLocalService service(ralvexScript());
    FakeInstrument& inst = service.inst;
    T2 t;
    prepareLocal(t, service);
    ASSERT_TRUE(t.GetExternalRadio()->IsAvailable());
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // Puts the module in the linked state without a call, which is the state in which closing it
    // would be due.
    t.GetExternalRadio()->ParseReply("CONNECT 0"); // as after a call
    const int before = inst.Commands().size();
    t.Disconnect();
    // Only the commands sent by Disconnect: with 12 logged before it, mid(12) starts at the
    // thirteenth.
    const QList<QByteArray> sent = inst.Commands().mid(before);
    for (const QByteArray& line : sent)
        EXPECT_FALSE(line.contains("AUTOCALL") || line.contains("CLOSE") || line.startsWith("+"))
            << line.constData();
}

TEST_F(OnboardLink, ModuleStyleLinesAreTheInstrumentsReplies)
{
    // While the module is in command mode, a serial link hands its lines to
    // the module; the local link never does.
    CRadio_PS236EXT::SetMaker([] { return std::make_unique<ModuleInCommandMode>(); });
    struct Case
    {
        const char* name;
        int local;
        int okTaken; // what the parser answers for the module's "OK"
        int moduleLinked;
    };
    // The same two lines go to the parser in both rows. On the local link "OK" is not taken for
    // the module and the module stays unlinked; on the serial link it is taken and the module ends
    // up linked. No connection is made, as the lines are handed straight to TakeReply.
    for (const Case c : {Case{"local service", 1, 0, 0}, Case{"serial link", 0, 1, 1}}) {
        SCOPED_TRACE(c.name);
        T2 t;
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        t.SetLocalLink(c.local);
        // The cast holds because the maker above builds nothing but this class.
        static_cast<ModuleInCommandMode*>(t.GetExternalRadio())->SetCommandMode(1);
        // The last argument is the length in bytes, 18 here with the CR and LF counted; the reply
        // below has no line end and counts 21. Both carry the number 2107, so the reply belongs to
        // this command. Change a text and its length together.
        t.SetCurrentCommand("%R1Q,2107,2107:1\r\n", 18);
        EXPECT_EQ(t.TakeReply(T2Family::Ralvex, "OK", 2), c.okTaken);
        t.TakeReply(T2Family::Ralvex, "%R1P,0,2107:0,0.5,1.5", 21);
        EXPECT_EQ(t.GetExternalRadio()->IsLinked(), c.moduleLinked);
    }
}

TEST_F(OnboardLink, BluetoothProfileWithoutAdapterEndsBeforeTheService)
{
    struct Case
    {
        const char* name;
        QString address;
    };
    for (const Case& c : {Case{"no device stored: the search finds no adapter", QString()},
                          Case{"a stored device: pairing finds no adapter", QStringLiteral("0x0012A4B6C8DE")}}) {
        SCOPED_TRACE(c.name);
        // Only the search is scripted. Pairing with a stored device asks the real machine, so that
        // row means something only where no adapter is switched on.
        if (!c.address.isEmpty() && CGPSSerial().IsBluetoothOn()) {
            std::printf("skipped row: this machine has a Bluetooth adapter\n");
            continue;
        }
        FakeBluetoothInquiry inquiry({FakeBluetoothInquiry::Failed(QStringLiteral("no Bluetooth adapter"), -1)});
        ScriptedLocalService service(ralvexScript());
        FakeInstrument& inst = service.inst;
        T2 t;
        prepareLocal(t, service);
        COMSetting& s = *t.GetTsProfile()->GetPort(0);
        s.Port = -1;
        s.SetBluetooth(QStringLiteral("TS"), QStringLiteral("TS"), c.address, QString(), QString());
        // Four answers are an upper limit, not a count of the dialogs expected; Clear drops the
        // rest after the connect.
        for (int i = 0; i < 4; ++i)
            ModalScript::QueueAnswer(0); // whatever the search and the failure show
        EXPECT_EQ(t.Connect(), 0);
        ModalScript::Clear();
        EXPECT_TRUE(t.GetLastConnectError().startsWith(CLoadStr(34911)) || t.GetLastConnectError().contains("Bluetooth"))
            << t.GetLastConnectError().toStdString();
        // The profile has to fail before the socket is opened, so the service sees neither a
        // connection nor a byte.
        EXPECT_EQ(service.Connections(), 0);
        EXPECT_TRUE(inst.Log().isEmpty());
        EXPECT_FALSE(t.IsReaderRunning());
    }
}

TEST_F(OnboardLink, NobodyListeningIsTheServiceMessage)
{
    // A port that was free a moment ago: nothing listens on it.
    int port = 0;
    {
        // The instrument is declared first because the loopback service refers to it and must be
        // destroyed before it. Only the port number outlives the block.
        FakeInstrument inst("\n");
        LoopbackInstrument gone(inst);
        port = gone.Port();
    }
    T2Hardware::LocalPort = port;
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    t.SetLocalLink(1);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(t.Connect(), 0);
    EXPECT_TRUE(t.GetLastConnectError().startsWith(CLoadStr(35501))) << t.GetLastConnectError().toStdString();
    EXPECT_FALSE(told.isEmpty());
    EXPECT_FALSE(t.IsReaderRunning());
}

// A service that never answers, or one that goes during the wake-up, ends
// the connect with its message; nothing waits on.
TEST_F(OnboardLink, ASilentOrVanishingServiceEndsTheConnect)
{
    struct Case
    {
        const char* name;
        bool vanishes;
    };
    for (const Case c : {Case{"silent", false}, Case{"closes during the wake-up", true}}) {
        SCOPED_TRACE(c.name);
        // The script runs on the instrument's thread: it finds the service
        // through an atomic, set once the service is up.
        auto relay = std::make_shared<std::atomic<LoopbackInstrument*>>(nullptr);
        FakeInstrument::Script script = [relay, c](const QByteArray&) -> QList<QByteArray> {
            if (LoopbackInstrument* l = relay->load(); c.vanishes && l)
                l->HangUp();
            return {};
        };
        auto service = std::make_unique<ScriptedLocalService>(script);
        relay->store(service->service.get());
        T2 t;
        prepareLocal(t, *service);
        QStringList told;
        for (int i = 0; i < 3; ++i)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told << text;
                return 0;
            });
        EXPECT_EQ(t.Connect(), 0);
        ModalScript::Clear();
        // One connection in both rows: the driver does not dial again after the silence or the
        // hang-up.
        EXPECT_EQ(service->Connections(), 1);
        EXPECT_FALSE(told.isEmpty());
        EXPECT_FALSE(t.IsReaderRunning());
        EXPECT_EQ(t.IsConnected(), 0);
    }
}

// ---- who may be the local service ---------------------------------------------------

TEST_F(OnboardLink, TheServicesOwnerIsCheckedBeforeTheFirstByte)
{
    struct Case
    {
        const char* name;
        bool known;
        unsigned owner;
        const char* serviceUser;
        int connects;
    };
    const unsigned self = unsigned(::getuid());
    passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const unsigned other = unsigned(nobody->pw_uid);
    // Root and the program's own user pass with no service user named. Another user passes only
    // when LocalServiceUser names that very user: "nobody" lets it in, "root" does not. The last
    // row reports uid 0 but returns false, so its refusal comes from the failed query and not from
    // the number.
    for (const Case c : {Case{"root", true, 0, "", 1}, Case{"the program's user", true, self, "", 1},
                         Case{"another user", true, other, "", 0},
                         Case{"another user named as the service user", true, other, "nobody", 1},
                         Case{"another user, some other service user", true, other, "root", 0},
                         Case{"owner unknown", false, 0, "", 0}}) {
        SCOPED_TRACE(c.name);
        // When the tests themselves run as nobody, the other user is the program's user and the
        // refusals would not apply, so the rows with that owner are left out.
        if (c.owner == other && other == self)
            continue;
        ScriptedLocalService service(ralvexScript());
        FakeInstrument& inst = service.inst;
        T2 t;
        prepareLocal(t, service);
        T2Hardware::LocalServiceUser = QString::fromLatin1(c.serviceUser);
        // The source refers to this pass's row, so it may be called only during the pass; the next
        // pass replaces it and TearDown removes it.
        T2Hardware::PeerOwnerSource = [&c](int fd, unsigned* uid, QString* error) {
            EXPECT_GE(fd, 0);
            *uid = c.owner;
            if (!c.known)
                *error = QStringLiteral("no answer");
            return c.known;
        };
        ModalScript::QueueAnswer(0);
        EXPECT_EQ(t.Connect(), c.connects) << t.GetLastConnectError().toStdString();
        ModalScript::Clear();
        if (!c.connects) {
            EXPECT_TRUE(t.GetLastConnectError().startsWith(CLoadStr(35501)));
            EXPECT_TRUE(inst.Log().isEmpty()) << inst.Log().constData();
        }
        t.Disconnect();
    }
}

TEST(PeerOwner, TheKernelNamesTheOwnerOfALoopbackPeer)
{
    FakeInstrument inst("\n");
    LoopbackInstrument service(inst);
    ASSERT_NE(service.Port(), 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(service.Port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A starting value that shows whether the call really wrote the owner.
    uid_t owner = 12345;
    QString error;
    EXPECT_TRUE(IoPeerSocketOwner(fd, &owner, &error)) << error.toStdString();
    EXPECT_EQ(owner, ::getuid()); // this process holds the service's socket
    ::close(fd);
    EXPECT_FALSE(IoPeerSocketOwner(fd, &owner, &error));
    EXPECT_FALSE(IoPeerSocketOwner(-1, &owner, &error));
}

// A real service in a process of its own, started as the given user by
// setpriv; it answers every line as the instrument and says how many bytes
// it received once the driver has gone.
class ServiceProcess
{
public:
    // Port() stays 0 if the user is unknown, setpriv does not start, or no port is printed in
    // time, so callers check it before connecting.
    explicit ServiceProcess(const QString& user)
    {
        // Binding to port 0 lets the system choose a free port, which is the first line printed;
        // the flush is needed because output to a pipe is buffered. For "%R1Q,111,111:1" the third
        // field, cut at the colon, gives 111, and the answer is "%R1P,0,111:0"; a line with fewer
        // than three fields is answered with 0. The count is printed when the driver closes its
        // end, and the timeouts end a script that nobody uses.
        static const char* script = R"(
import socket, sys
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(1)
s.settimeout(50)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
c.settimeout(50)
n = 0
pending = b''
while True:
    d = c.recv(256)
    if not d:
        break
    n += len(d)
    pending += d
    while b'\n' in pending:
        line, pending = pending.split(b'\n', 1)
        f = line.split(b',')
        t = f[2].split(b':')[0] if len(f) > 2 else b'0'
        c.sendall(b'%R1P,0,' + t + b':0\r\n')
print('received', n, flush=True)
)";
        const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
        if (!entry)
            return;
        m_p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(entry->pw_uid),
                                              QStringLiteral("--regid=%1").arg(entry->pw_gid),
                                              QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                                              QStringLiteral("-c"), QString::fromLatin1(script)});
        // Reads the port line only, leaving the later count line for Received().
        if (m_p.waitForStarted(10000))
            while (m_port == 0 && m_p.state() == QProcess::Running && m_p.waitForReadyRead(20000))
                m_port = m_p.readLine().trimmed().toInt();
    }
    ~ServiceProcess()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    int Port() const { return m_port; }
    // The byte count the service reports when the driver has gone; -1 when
    // it never reported.
    int Received()
    {
        // Call this after the driver has disconnected, since the script ends only when its peer
        // closes.
        if (!m_p.waitForFinished(30000))
            return -1;
        const QList<QByteArray> f = m_p.readAllStandardOutput().trimmed().split(' ');
        return f.size() == 2 && f[0] == "received" ? f[1].toInt() : -1;
    }

private:
    QProcess m_p;
    int m_port = 0;
};

TEST_F(OnboardLink, AServiceOfAnotherUserIsRefusedAndReceivesNothing)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "skipped: starting the service as another user needs root";
    if (QStandardPaths::findExecutable("setpriv").isEmpty() || !QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "skipped: setpriv (util-linux) or python3 is missing";
    struct Case
    {
        const char* user;
        int connects;
    };
    for (const Case c : {Case{"nobody", 0}, Case{"root", 1}}) {
        SCOPED_TRACE(c.user);
        ServiceProcess service(QString::fromLatin1(c.user));
        ASSERT_NE(service.Port(), 0) << "the service did not start";
        // The owner source is left unset here, so the driver asks the system about a real process,
        // and with no service user named only root or the program's user can pass.
        T2Hardware::LocalPort = service.Port();
        T2 t;
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        t.SetLocalLink(1);
        t.SetPauseFunction([](int) {});
        t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
        ModalScript::QueueAnswer(0);
        EXPECT_EQ(t.Connect(), c.connects) << t.GetLastConnectError().toStdString();
        ModalScript::Clear();
        t.Disconnect();
        const int received = service.Received();
        // A service that never reported gives -1, which fails both checks, so a missing report
        // cannot pass for zero bytes received.
        if (c.connects)
            EXPECT_GT(received, 0);
        else
            EXPECT_EQ(received, 0);
        // A port with no listener gives the same opening message, so this wording is what shows
        // that the owner was the reason.
        if (!c.connects)
            EXPECT_TRUE(t.GetLastConnectError().contains(QLatin1String("not trusted")))
                << t.GetLastConnectError().toStdString();
    }
}

} // namespace
