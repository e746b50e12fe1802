// The external tilt-calibration program of a few models: a stand-in
// program under <program folder>/<model name>/ reads the two files the
// dialog writes; meanwhile the receiver port is closed and the connection
// suspended, afterwards reopened at the profile's own speed. Missing,
// hanging and misplaced programs, and a receiver that does not come back.
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "LevelSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "support/Xmllint.h"

using L = CGPSDlgLevel;

namespace {

constexpr std::uint32_t kToolModel = 0x80010004; // "Pellago GNSS 3"

QByteArray Communication(int port)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HEAD>\r\n<Communication_Config>\r\n<Ver>1.0.1.1</Ver>\r\n"
           "<ConnectMode>0</ConnectMode>\r\n<SerialPort>\r\n<SerialPort_Port>" +
           QByteArray::number(port) +
           "</SerialPort_Port>\r\n<SerialPort_Baud>38400</SerialPort_Baud>\r\n</SerialPort>\r\n<Bluetooth>\r\n"
           "<Bluetooth_Name/>\r\n<Bluetooth_Address>000000000000</Bluetooth_Address>\r\n</Bluetooth>\r\n"
           "</Communication_Config>\r\n</HEAD>\r\n";
}

QByteArray Setting(int port)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HEAD>\r\n<Config>\r\n<Ver>1.0</Ver>\r\n<SerialPort>\r\n"
           "<SerialPort_Port>" +
           QByteArray::number(port) +
           "</SerialPort_Port>\r\n<SerialPort_Baud>38400</SerialPort_Baud>\r\n</SerialPort>\r\n<Antenna>\r\n"
           "<Antenna_Unit>Meters</Antenna_Unit>\r\n</Antenna>\r\n</Config>\r\n</HEAD>\r\n";
}

class LevelExternal : public leveltest::TiltReceiverTest
{
protected:
    void SetUp() override
    {
        TiltReceiverTest::SetUp();
        tilt.external = 1;
        // A reopen at any other speed finds no receiver.
        profile().Port.Baud = 38400;
        rx.listenAt(38400);
        connect();
        folder = dir.file(QStringLiteral("Pellago GNSS 3"));
        QDir().mkpath(folder);
    }
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    // A stand-in program of that body (a shell script) as the model's program.
    QString place(const QByteArray& body, const QString& name = QStringLiteral("InclineCorrection.exe"))
    {
        const QString path = folder + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Presses the tilt calibration button of the dialog for the model.
    // notices: how many messages the run shows. true when the dialog ended.
    bool calibrate(std::uint32_t model, int noticeCount = 0, int timeoutMs = L::ToolTimeoutMs)
    {
        L dlg(g2);
        dlg.toolTimeoutMs = timeoutMs;
        bool closed = false;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.OnCalibrateTilt();
            closed = dlg.IsClosed();
            return 0;
        });
        notices.clear();
        expectNotices(noticeCount);
        dlg.DoModalForModel(model);
        return closed;
    }
    QList<QByteArray> connectionLines() const { return seen({"STOP", "log,", "HELLO", "OUTPUT"}); }

    QString folder;
};

TEST_F(LevelExternal, ProgramRunsWithThePortHandedOverAndTheConnectionResumes)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/go")).constData(), 0600), 0);
    // It runs in its own folder, shows both files and waits for the test.
    place("here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
          "[ \"$(pwd)\" = \"$here\" ] || exit 9\n"
          "cat Communication.cfg Setting.Ini > seen.txt\n"
          "echo started > started\n"
          "read line < go\n"
          "echo \"$line\" > done\n");
    const int before = int(connectionLines().size());
    bool portOpenMeanwhile = true;
    int connectedMeanwhile = -1;
    std::vector<int> fullScreenMeanwhile;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QFile::exists(folder + QStringLiteral("/started")))
            return;
        watch.stop();
        portOpenMeanwhile = driver()->Port().IsOpen() != 0;
        connectedMeanwhile = g2.IsConnected();
        fullScreenMeanwhile = host.frameFullScreen;
        QFile go(folder + QStringLiteral("/go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.write("finished\n");
    });
    watch.start();
    EXPECT_FALSE(calibrate(kToolModel));

    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/done")));
    EXPECT_FALSE(portOpenMeanwhile);
    EXPECT_EQ(connectedMeanwhile, 0);
    EXPECT_EQ(fullScreenMeanwhile, std::vector<int>{0});
    EXPECT_EQ(host.frameFullScreen, std::vector<int>({0, 1}));
    // Stopped, told what to send, and after the run opened again at the
    // profile's 38400 baud (the receiver answers nothing else).
    QList<QByteArray> lines = connectionLines().mid(before);
    EXPECT_EQ(lines, QList<QByteArray>({"STOP", "log,gga,ontime,1HZ", "HELLO", "OUTPUT", "STOP", "OUTPUT"}));
    EXPECT_EQ(g2.IsConnected(), 1);
    EXPECT_NE(driver()->Port().IsOpen(), 0);

    const QByteArray expected = Communication(pagetest::kPort) + Setting(pagetest::kPort);
    QFile seenFile(folder + QStringLiteral("/seen.txt"));
    ASSERT_TRUE(seenFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(seenFile.readAll(), expected);
    for (const char* name : {"Communication.cfg", "Setting.Ini"}) {
        SCOPED_TRACE(name);
        QString out;
        const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), folder + u'/' + QLatin1String(name)}, &out);
        if (rc == -1)
            GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
        EXPECT_EQ(rc, 0) << out.toStdString();
    }
    QString port;
    ASSERT_TRUE(qvtest::XmllintXPath(folder + QStringLiteral("/Setting.Ini"),
                                     QStringLiteral("string(/HEAD/Config/SerialPort/SerialPort_Port)"), &port));
    EXPECT_EQ(port, QString::number(pagetest::kPort));
}

TEST_F(LevelExternal, EachModelHasItsProgram)
{
    EXPECT_EQ(L::CalibrationProgramOf(0x40000200), QStringLiteral("CalibrationTool.exe"));
    for (std::uint32_t m : {0x80010004u, 0x80010010u, 0x80010020u})
        EXPECT_EQ(L::CalibrationProgramOf(m), QStringLiteral("InclineCorrection.exe"));
    EXPECT_TRUE(L::CalibrationProgramOf(0x80010008).isEmpty());
    // The folder is the model's name under the program folder, never a way out of it.
    EXPECT_EQ(L::CalibrationFolderOf(QStringLiteral("/opt/qv"), QStringLiteral("Pellago GNSS 3")),
              QStringLiteral("/opt/qv/Pellago GNSS 3"));
    for (const char* bad : {"../etc", "a/b", "a\\b", "..", "", "  "})
        EXPECT_TRUE(L::CalibrationFolderOf(QStringLiteral("/opt/qv"), QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST_F(LevelExternal, MissingProgramIsNamedWithItsPathAndTheConnectionResumes)
{
    const int before = int(connectionLines().size());
    EXPECT_FALSE(calibrate(kToolModel, 1));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Unable to locate the external application at %1.")
                                       .arg(folder + QStringLiteral("/InclineCorrection.exe"))});
    EXPECT_EQ(connectionLines().mid(before),
              QList<QByteArray>({"STOP", "log,gga,ontime,1HZ", "HELLO", "OUTPUT", "STOP", "OUTPUT"}));
    EXPECT_EQ(g2.IsConnected(), 1);
    // The files were written all the same.
    QFile cfg(folder + QStringLiteral("/Communication.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cfg.readAll(), Communication(pagetest::kPort));
}

TEST_F(LevelExternal, HangingProgramIsStoppedAtTheBound)
{
    place("echo $$ > pid\nexec sleep 600\n");
    EXPECT_FALSE(calibrate(kToolModel, 1, 200));
    EXPECT_EQ(notices, QStringList{CLoadStr(L::TextToolTimedOut)});
    QFile pid(folder + QStringLiteral("/pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QByteArray id = pid.readAll().trimmed();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(id) + QStringLiteral("/cmdline")))
        << "the program still runs";
    EXPECT_EQ(g2.IsConnected(), 1);
}

TEST_F(LevelExternal, ConfigurationFileThatCannotBeWrittenIsSkipped)
{
    // A folder where the file would go: it cannot be created.
    QDir().mkpath(folder + QStringLiteral("/Communication.cfg"));
    place("[ -d Communication.cfg ] || exit 1\ncp Setting.Ini seen.txt\n");
    EXPECT_FALSE(calibrate(kToolModel));
    QFile seenFile(folder + QStringLiteral("/seen.txt"));
    ASSERT_TRUE(seenFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(seenFile.readAll(), Setting(pagetest::kPort));
    EXPECT_EQ(g2.IsConnected(), 1);
}

TEST_F(LevelExternal, ModelNameLeadingOutOfTheProgramFolderIsRefused)
{
    G2ReceiverModel row;
    for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
        if (r.ModelId == 0x80010010)
            row = r;
    ASSERT_EQ(row.ModelId, 0x80010010u);
    row.Name = QStringLiteral("../outside");
    g2.GetConfig().ReplaceCatalogueRow(row);
    QDir().mkpath(dir.file(QStringLiteral("outside")));
    const QString elsewhere = dir.file(QStringLiteral("outside/InclineCorrection.exe"));
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch ran\n");
    }
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int before = int(connectionLines().size());
    EXPECT_FALSE(calibrate(0x80010010, 1));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Unable to locate the external application at ")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("outside/ran"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("outside/Setting.Ini"))));
    // The connection was never touched.
    EXPECT_EQ(connectionLines().size(), before);
    EXPECT_EQ(g2.IsConnected(), 1);
}

// A receiver that does not answer after the program: the user is told and
// the manager disconnects rather than showing a receiver that is not there.
TEST_F(LevelExternal, ReceiverThatDoesNotComeBackIsDisconnected)
{
    place("exit 0\n");
    rx.listenAt(9600);
    EXPECT_TRUE(calibrate(kToolModel, 1));
    EXPECT_EQ(notices, QStringList{CLoadStr(L::TextNotReconnected)});
    EXPECT_EQ(g2.IsConnected(), 0);
    EXPECT_EQ(g2.GetDriver(), nullptr);
}

} // namespace
