// 100,000 lines from a receiver on a pseudo-terminal into the receiver
// console, against a plain QPlainTextEdit with the same line cap appending
// the same lines, in the same run. Counters: the first and the last 10,000
// lines (tail_ratio should stay at most 1.2: appending does not slow down as
// the pane fills) and the whole run against the plain edit (ratio at most
// 1.5). Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <thread>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/dialogs/GPSDlgTerminal.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/HelloDriver.h"
#include "support/ScriptedReceiver.h"

namespace {

// Plays a receiver on a pseudo-terminal, connects a G2 to it through a driver registered for the
// run, and times how long the console takes to list a stream of numbered lines. One thread sends
// the stream while the main thread processes events and watches the console's line list. A plain
// text edit then takes the same lines for comparison. The device path, driver classes and profile
// have to be set before Connect.
constexpr int kLines = 100000, kSlice = 10000, kPort = 45;
constexpr std::uint32_t kModel = 0x400001;

class BenchDriver : public HelloProtocolDriver
{
public:
    // Shuts down before the base destructor starts, while the HelloProtocolDriver part is still
    // whole.
    ~BenchDriver() override { Shutdown(); }
};

QByteArray Line(int i)
{
    // The number has six digits for every line, 100000 to 199999, so comparing two lines as
    // strings also compares their places in the stream. The waiting loop relies on this.
    return "#BESTPOSA,COM1,0,55.0,FINESTEERING,1541," + QByteArray::number(100000 + i) + ".000;SOL_COMPUTED";
}

void BM_ConsoleAgainstPlainEdit(benchmark::State& state)
{
    QTemporaryDir folder;
    qputenv("QV_PROGRAM_FOLDER", folder.path().toLocal8Bit());
    CGPSSerial::SetSettleMilliseconds(0);
    driverServices().endWait = [](const QString&) {};
    ScriptedReceiver rx;
    rx.script("HELLO", {"OK"});
    rx.listenAt(9600);
    rx.start();
    IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
    const QStringList classes = {"G2NMEA", "G2Novatel5", "G2Pyrlo", "G2Tolvane2"};
    // Each of the four names creates the same driver, so the choice among them does not change
    // what is measured.
    for (const QString& c : classes)
        G2RegisterDriverClass(c, [] { return new BenchDriver; });
    G2 g2;
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    p.Model = kModel;
    p.Mode = 4;
    p.Port.Port = kPort;
    // The same rate as given to rx.listenAt above.
    p.Port.Baud = 9600;
    // Questions of the connection (offers, notices) are declined unseen.
    ModalScript::SetStrict([](const QString&) { return 0; });
    if (g2.Connect(nullptr) != 1) {
        state.SkipWithError("the played receiver did not connect");
        return;
    }
    // Built before any clock starts. Only the stream carries line ends; the marks below are
    // compared with lines that have none.
    QByteArray all;
    for (int i = 0; i < kLines; ++i)
        all += Line(i) + "\r\n";
    const QString last = QString::fromLatin1(Line(kLines - 1));
    const QString endOfFirst = QString::fromLatin1(Line(kSlice - 1));
    const QString startOfLast = QString::fromLatin1(Line(kLines - kSlice - 1));

    for (auto _ : state) {
        CGPSDlgTerminal console(g2);
        double first = 0, tail = 0, whole = 0;
        // Queued before DoModal, because the answer runs while the dialog is open and its IDCANCEL
        // closes it.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            QElapsedTimer t;
            t.start();
            // Sending has its own thread so that this one can go on processing events. It borrows
            // rx and the stream, hence the join before returning.
            std::thread sender([&] { rx.send(all); });
            double tailStart = -1;
            const QStringList& lines = console.OutputLines();
            while (lines.isEmpty() || lines.last() != last) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                // One round of events can add many lines, so the exact mark may never be seen as
                // the last line; at or past it counts.
                if (first == 0 && !lines.isEmpty() && lines.last() >= endOfFirst)
                    first = double(t.nsecsElapsed()) / 1e6;
                if (tailStart < 0 && !lines.isEmpty() && lines.last() >= startOfLast)
                    tailStart = double(t.nsecsElapsed()) / 1e6;
            }
            whole = double(t.nsecsElapsed()) / 1e6;
            tail = whole - tailStart;
            sender.join();
            return IDCANCEL;
        });
        console.DoModal();

        QPlainTextEdit plain;
        plain.setMaximumBlockCount(CGPSDlgTerminal::MaxOutputLines);
        plain.resize(640, 400);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kLines; ++i)
            plain.appendPlainText(QString::fromLatin1(Line(i)));
        // Work the appends left in the event queue is counted too.
        QCoreApplication::processEvents();
        const double anchor = double(t.nsecsElapsed()) / 1e6;

        state.counters["first10k_ms"] = first;
        state.counters["last10k_ms"] = tail;
        // Both slices hold 10,000 lines, so the times divide directly: 200 ms and then 220 ms give
        // 1.1.
        state.counters["tail_ratio"] = first > 0 ? tail / first : 0.0;
        state.counters["console_ms"] = whole;
        state.counters["anchor_ms"] = anchor;
        state.counters["ratio"] = anchor > 0 ? whole / anchor : 0.0;
    }
    g2.Disconnect(1, 0);
    for (const QString& c : classes)
        G2UnregisterDriverClass(c);
    IoSerialPort::SetDevicePath(kPort, QString());
}

} // namespace

BENCHMARK(BM_ConsoleAgainstPlainEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
