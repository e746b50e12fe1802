#include "gnss/drivers/sentence/G2Pirella.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2PortRestore.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

constexpr const char* kPortNames[] = {"COM1", "COM2", "COM3"};
// Models whose radio port must be put into raw daisy-chain mode first.
bool needsDaisyChain(std::uint32_t m) { return m == 0x10008 || m == 0x80200002; }

} // namespace

G2Pirella::G2Pirella(CGPSConfig* config) : G2PirellaCommon(config)
{
}

G2Pirella::~G2Pirella()
{
    // The reader calls the parser of this class and may start a restart:
    // it ends first, then the restart is waited for; its pauses end at once.
    {
        std::lock_guard<std::mutex> g(m_StopLock);
        m_Stopping = true;
    }
    m_StopChanged.notify_all();
    Shutdown();
    WaitForRestart();
}

std::uint32_t G2Pirella::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

double G2Pirella::BlockSink::AntennaHeight()
{
    return m_d.Config() ? m_d.Config()->GetAntennaHeight(1) : 0.0;
}

bool G2Pirella::BlockSink::Rover()
{
    return (driverServices().instrumentType ? driverServices().instrumentType() : 4) == 4;
}

int G2Pirella::BlockSink::XyzToLlh(double x, double y, double z, double* lat, double* lon, double* height)
{
    return pirella::ConvertXyz(x, y, z, lat, lon, height);
}

void G2Pirella::BlockSink::EndOfEpoch()
{
    pirella::MarkUntilted(m_d.m_Working);
    m_d.PublishPosition(G2NewPosition, G2NoticeIfNew);
}

ReplyVerdict G2Pirella::SendLine(const char* text, int wait, int tries, int delayMs)
{
    m_ReplyState = 2;
    return SendCommandLine(text, 0, wait < 0 ? m_DefaultWait : wait, tries, delayMs);
}

ReplyVerdict G2Pirella::SendDeviceCommand(const char* bytes, int wait)
{
    return SendCommand(bytes, 0, wait, 1, 1000);
}

int G2Pirella::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    return pirella::Dispatch(bytes, length, verdict, m_BlockOptions, m_Blocks, m_WorkLock, [this](const QString& line, int* handled, int* v) {
        const QString pending = QString::fromLatin1(PendingCommand());
        ReplyVerdictOfLine(line, pending, handled, v);
        ParseTextReply(line, pending, handled, v);
    });
}

void G2Pirella::ReplyVerdictOfLine(const QString& line, const QString& pending, int* handled, int* verdict)
{
    if (line.contains(QLatin1String("$R?"))) {
        // The receiver's note that it dropped lines typed between prompts
        // refuses nothing; the prompt after it still reports the refusal.
        if (!line.contains(QLatin1String("$R? ASCII commands between prompts were discarded!"))) {
            *handled = 1;
            *verdict = 1;
        }
        m_ReplyState = 1;
    }
    if ((line.contains(QLatin1String("$R:")) || line.contains(QLatin1String("$R;"))) &&
        !pending.contains(QLatin1String("lstAntennaInfo, Main")))
        m_ReplyState = 0;
    if (line.size() >= 5 && line.at(4) == u'>' &&
        (line.contains(QLatin1String("COM")) || line.contains(QLatin1String("USB")) ||
         line.contains(QLatin1String("IP1")))) {
        *handled = 1;
        *verdict = m_ReplyState.load();
    }
    if (line.contains(QLatin1String("NMEAOnce")))
        *handled = 0;
}

int G2Pirella::WithControllerPort(const std::function<int()>& exchange)
{
    int sum = SendLine("getDataInOut, COM1") + SendLine("getDataInOut, COM3") +
              SendLine("setDataInOut, COM1, DC1, DC2") + SendLine("setDataInOut, COM3, DC2, DC1");
    int result = 0;
    if (sum == 0 && exchange) {
        // The controller answers in lines ended by a line feed; the guard
        // puts the port's framing back even when the exchange times out.
        G2PortRestore restore(Port(), m_ReaderRoute);
        Port().SetTerminators("\n");
        Port().SetFrameMode(Framing::TextLines, 0);
        result = exchange();
    }
    const int closed = ClosePassThrough(Com1);
    return sum == 0 && result == 1 && closed ? 1 : 0;
}

int G2Pirella::ChainModemPort(int open)
{
    if (!open)
        return ClosePassThrough(Com2);
    int sum = 0;
    if (needsDaisyChain(Model()))
        sum += SendLine("setDaisyChainMode, all, Raw");
    sum += SendLine("getDataInOut, COM2");
    sum += SendLine("getDataInOut, COM3");
    sum += SendLine("setDataInOut, COM2, CMD, QBF+NMEA");
    sum += SendLine("setDataInOut, COM2, DC1, DC2");
    sum += SendLine("setDataInOut, COM3, DC2, DC1");
    return sum == 0 ? 1 : 0;
}

int G2Pirella::ClosePassThrough(ReceiverPort device)
{
    // Back to command mode first; the receiver may not echo it.
    SendLine("SSSSSSSSSS", -1, 2, 1000);
    auto restoreLine = [this](ReceiverPort p, const char* fallback) {
        const QByteArray& in = m_PortInputModes[p];
        const QByteArray& out = m_PortOutputModes[p];
        QByteArray line = QByteArray("setDataInOut, ") + kPortNames[p] + ", ";
        if (!in.isEmpty() && !out.isEmpty())
            line += in + ", " + out;
        else
            line += fallback;
        return SendLine(line.constData());
    };
    int sum = restoreLine(Com3, "CMD, QBF+NMEA");
    sum += device == Com1 ? restoreLine(Com1, "CMD, QBF+NMEA") : restoreLine(Com2, "none, none");
    return sum == 0 ? 1 : 0;
}

void G2Pirella::StartRestart()
{
    std::lock_guard<std::mutex> g(m_RestartLock);
    // A notice while a restart runs is the same closed link: ignored.
    if (m_RestartRunning.load())
        return;
    if (m_RestartThread.joinable())
        m_RestartThread.join();
    m_RestartRunning = true;
    try {
        m_RestartThread = std::thread(&G2Pirella::RestartThread, this);
        ++m_RestartsStarted;
    } catch (const std::system_error&) {
        m_RestartRunning = false;
    }
}

void G2Pirella::RestartThread()
{
    m_RestartingLink = 1;
    RestartLink();
    m_RestartingLink = 0;
    m_RestartRunning = false;
}

void G2Pirella::WaitForRestart()
{
    // Joined outside the lock: the restart needs the reader, and the reader
    // takes the lock for every closed-link notice it reads meanwhile.
    std::thread restart;
    {
        std::lock_guard<std::mutex> g(m_RestartLock);
        restart = std::move(m_RestartThread);
    }
    if (restart.joinable())
        restart.join();
}
