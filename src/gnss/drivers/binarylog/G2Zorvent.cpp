// The Zorvent driver's commands: module frames, board set-up and output,
// logging and files, the correction link, rover and base, tilt and compass.
// The scanner and reply parser are in G2ZorventReplies.cpp.
#include "gnss/drivers/binarylog/G2Zorvent.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/ControllerBoard.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"

namespace {

using H = G2BaseHelpers;

constexpr int kRover = 4;
constexpr int kReference = 16;
constexpr double kRadians = 0.017453292519943295;

// Decides both what the HasTilt methods report and whether SendSensorCommand writes anything, so a
// model added here starts to receive "KB" frames.
bool tiltModel(std::uint32_t m)
{
    return board::OneOf(m, {0x10000010u, 0x80000010u, 0x80840001u});
}

// The text cut to the field and the rest of the field filled.
QByteArray field(const QByteArray& t, int size, char fill = '\0')
{
    // Cutting to size first keeps the fill count from going negative. "ABC" in a field of 8 with
    // blanks becomes "ABC" and five blanks; a text of ten bytes loses its last two.
    QByteArray out = t.left(size);
    out.append(QByteArray(size - out.size(), fill));
    return out;
}

QByteArray serialPortRecord(int baudCode)
{
    // The second byte counts the bytes that follow it, here six. The baud code is 7 for model
    // 0x80000020 and 4 for the others at both call sites.
    return board::Bytes({2, 6, 1, baudCode, 0, 0, 0, 0});
}

// One byte per satellite slot: 0 in use, 1 not.
QByteArray satelliteRecord(int type, int count, bool enabled)
{
    return board::Bytes({type, count}) + QByteArray(count, char(enabled ? 0 : 1));
}

// The number a text of digits forms; 0 for anything else.
int number(const QByteArray& digits)
{
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

G2Zorvent::G2Zorvent(CGPSConfig* config) : G2Base(config)
{
    m_FileList.m_ColumnMask = 15;
}

G2Zorvent::~G2Zorvent()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

// A steady clock, so a change of the system time cannot distort an elapsed time. The value means
// nothing alone; only differences between two calls count.
std::int64_t G2Zorvent::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ------------------------------------------------------------------ helpers

std::uint32_t G2Zorvent::model() const
{
    return board::Model(*this);
}

// Without a configuration the height is 0.0, so the callers' sums still work. Log files use
// measure type 0, the base position type 1.
double G2Zorvent::antennaHeight(int measureType) const
{
    return Config() ? Config()->GetAntennaHeight(measureType) : 0.0;
}

int G2Zorvent::selectedMask() const
{
    return board::SelectedMask(GetProfile());
}

// Closes a frame in place and returns its full length, or 0 when there is less than the six-byte
// header. The caller's buffer must have room for three bytes past length.
int G2Zorvent::FinishModuleFrame(char* frame, int length)
{
    if (!frame || length < 6)
        return 0;
    unsigned char x = 0;
    // The XOR leaves out the two "$" bytes but covers name, length and data. For "MH" with the one
    // data byte 1 that is 4D ^ 48 ^ 01 ^ 00 ^ 01 = 05.
    for (int i = 2; i < length; ++i)
        x ^= static_cast<unsigned char>(frame[i]);
    frame[length] = char(x);
    frame[length + 1] = '\r';
    frame[length + 2] = '\n';
    return length + 3;
}

// Frame layout: "$$", a two-letter name, the data length low byte first, the data, then XOR, CR
// and LF. Nine bytes are added to the data, so an empty query is nine bytes long. The name must
// have at least two characters, as exactly two are read.
QByteArray G2Zorvent::ModuleFrame(const char* name, QByteArrayView data)
{
    QByteArray f("$$");
    f.append(name, 2);
    H::WriteUInt16(f, f.size(), unsigned(data.size()) & 0xFFFFu, ByteOrder::Little);
    f.append(data);
    const int n = int(f.size());
    // The room for the three closing bytes must exist before FinishModuleFrame writes them through
    // the raw pointer.
    f.resize(n + 3);
    FinishModuleFrame(f.data(), n);
    return f;
}

// Turns a rate flag, a single bit, into the code SetLogInterval sends: flag 512 gives 30 and flag
// 0x8000 gives 20. A flag that is not listed falls back to 1.
int G2Zorvent::LogIntervalCode(int rateFlag)
{
    switch (rateFlag) {
    case 4: return 251;
    case 8: return 254;
    case 32: return 2;
    case 64: return 5;
    case 128: return 10;
    case 256: return 15;
    case 512: return 30;
    case 1024: return 60;
    case 0x8000: return 20;
    default: return 1;
    }
}

// Returns the verdict code, to be compared with kAccepted, not the 1 or 0 of the module commands.
// A line that fails gets a second round after a second's pause, and the verdict of that round is
// the one returned.
int G2Zorvent::SendTextCommand(const QByteArray& t)
{
    int code = SendCommandLine(t.constData(), 0, -1, 9, 300);
    if (code != kAccepted) {
        Pause(1000);
        code = SendCommandLine(t.constData(), 0, -1, 5, 300);
    }
    return code;
}

int G2Zorvent::textsAccepted(std::initializer_list<QByteArray> texts)
{
    // The send stands left of the &&, so a refused text does not keep the later ones from being
    // sent. With the operands swapped, the first failure would end the sending.
    bool all = true;
    for (const QByteArray& t : texts)
        all = SendTextCommand(t) == kAccepted && all;
    return all ? 1 : 0;
}

// Returns a verdict code like SendTextCommand. Data of 256 bytes or more, and a packet that comes
// back empty from the builder, are refused here without anything reaching the port.
int G2Zorvent::SendDcolPacket(int packetType, QByteArrayView data, int header, int wait)
{
    if (data.size() >= 256)
        return kRefused;
    const QByteArray packet = dcol::BuildDcolPacket(packetType, data, header == 1);
    if (packet.isEmpty())
        return kRefused;
    return SendCommand(packet.constData(), int(packet.size()), wait, 9, 500);
}

// Several records may be joined into one packet, which the board then accepts or refuses as a
// whole. Their total length must stay below 256 bytes.
int G2Zorvent::appFile(QByteArrayView records, int wait)
{
    return SendDcolPacket(dcol::kAppFile, records, 1, wait);
}

// Turns the verdict into 1 for accepted and 0 for everything else, the convention of all module
// commands built on it. The secrets go along with the frame for those that carry or fetch a
// log-in.
int G2Zorvent::module(const QByteArray& frame, int wait, int tries, const QList<QByteArray>& secrets)
{
    return SendCommand(frame.constData(), int(frame.size()), wait, tries, 1000, secrets) == kAccepted ? 1 : 0;
}

G2Zorvent::ModuleStatus G2Zorvent::Status() const
{
    // The copy is made under the lock, so the caller gets fields that belong together and may then
    // use them without it.
    std::lock_guard<std::mutex> g(m_parsedLock);
    return m_status;
}

QByteArray G2Zorvent::ModuleFrameBuffer() const
{
    std::lock_guard<std::mutex> g(m_parsedLock);
    return QByteArray(m_moduleFrame, kModuleFrameSize);
}

QString G2Zorvent::CurrentLogFile() const
{
    std::lock_guard<std::mutex> g(m_parsedLock);
    // Built from pointer and length to force a deep copy: a plain copy would share its data with
    // the member after the lock is released.
    return QString(m_currentFile.constData(), m_currentFile.size());
}

// ----------------------------------------------------------- module commands

int G2Zorvent::QueryModuleStatus(ModuleStatus* out)
{
    // An empty "VC" frame asks for the status, one with data sets it. The caller's copy is written
    // only on success, so its former values survive a failed query.
    const int ok = module(ModuleFrame("VC", {}), -1, 3);
    if (ok && out)
        *out = Status();
    return ok;
}

int G2Zorvent::SetModuleRouting(const ModuleStatus& wanted)
{
    {
        std::lock_guard<std::mutex> g(m_parsedLock);
        // An unchanged routing costs nothing: no frame is sent and the eight-second pause below is
        // skipped. The braces end the lock before the send, so nobody who needs it is held up
        // through the wait and the pause.
        if (wanted.sameRouting(m_status))
            return 1;
        m_status = wanted;
    }
    const int ok =
        module(ModuleFrame("VC", board::Bytes({wanted.role, wanted.route, 0xFF, wanted.channel, wanted.power,
                                        wanted.linkRate, 0xFF})),
               -1, 3);
    // The controller restarts its radio and modem on a new routing.
    Pause(8000);
    return ok;
}

QList<QByteArray> G2Zorvent::gprsSecrets() const
{
    QList<QByteArray> out;
    const structProfileG2* p = GetProfile();
    if (!p)
        return out;
    // User and password are joined and encoded just as SetGprsClient does it, so the list matches
    // the bytes in the frame. A short log-in equals its own cut form and is listed once: nine
    // bytes "user:pass" give twelve characters, well inside the field of 30.
    const QByteArray ntripUser = board::Text(p->NTRIP.Username, sizeof p->NTRIP.Username);
    const QByteArray ntripPassword = board::Text(p->NTRIP.Password, sizeof p->NTRIP.Password);
    const QByteArray login = H::Base64Encode(ntripUser + ":" + ntripPassword);
    const structGSMG2& g = p->Mobile.GSM;
    // The log-in as the frame carries it (cut to its field) and whole.
    for (const QByteArray& s : {login.left(30), login, ntripPassword, ntripUser, board::Text(g.Password, sizeof g.Password),
                                board::Text(g.Username, sizeof g.Username)})
        if (!s.isEmpty() && !out.contains(s))
            out.append(s);
    return out;
}

// Has to run before SetGprsClient when the modem's own bytes 19-34 are to be carried over, as that
// method takes them from the last "GC" reply.
int G2Zorvent::QueryGprsSettings()
{
    Pause(1000);
    // The reply carries the modem's stored log-in.
    return module(ModuleFrame("GC", {}), -1, 5, gprsSecrets());
}

// Fills one fixed frame of 169 bytes by offset: mode 1 takes host and port from the intRTK
// settings, other modes from the NTRIP settings. Returns 0 without a profile, before anything is
// sent or stored.
int G2Zorvent::SetGprsClient(int mode, const char* userId, const char* stationId, const char* mountpoint)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray user = board::Text(userId, 100), station = board::Text(stationId, 100);
    // Starts as zeros, so a byte not set below goes out as 0. Each replace puts in as many bytes
    // as it takes out; a field of another length would shift all the offsets behind it.
    QByteArray f(kModuleFrameSize, '\0');
    {
        std::lock_guard<std::mutex> g(m_parsedLock);
        // Bytes 19-34 stay as the modem's last "GC" reply had them.
        std::memcpy(f.data() + 19, m_moduleFrame + 19, 16);
    }
    // The length 160 is the data part alone: the last field ends at byte 166, less the six header
    // bytes. Moving or adding a field means changing this number and the 166 given to
    // FinishModuleFrame.
    f.replace(0, 6, board::Bytes({'$', '$', 'G', 'C', 160, 0}));
    f[6] = char(mode == 1 ? 1 : 0);
    // A seven-digit user splits into four digits, stored high byte first, and three digits in one
    // byte. "1234056" gives 1234 = 04 D2 and 56 = 38 (hex); station "012" gives 0C. With other
    // lengths these four bytes stay 0.
    if (user.size() == 7 && station.size() == 3) {
        const int head = number(user.left(4));
        f[8] = char((head >> 8) & 0xFF);
        f[9] = char(head & 0xFF);
        f[10] = char(number(user.right(3)) & 0xFF);
        f[11] = char(number(station) & 0xFF);
    }
    // The port goes high byte first, unlike the frame length: 2101 becomes 08 35.
    const unsigned port = mode == 1 ? p->intRTK.Port : p->NTRIP.Port;
    f[16] = char((port >> 8) & 0xFF);
    f[17] = char(port & 0xFF);
    const structGSMG2& gsm = p->Mobile.GSM;
    f.replace(35, 30, field(board::Text(gsm.APN, sizeof gsm.APN), 30));
    // Base64 makes four characters of every three bytes, so user, colon and password of up to 21
    // bytes together (28 characters) fit the field of 30 whole.
    const QByteArray login = H::Base64Encode(board::Text(p->NTRIP.Username, sizeof p->NTRIP.Username) + ":" +
                                             board::Text(p->NTRIP.Password, sizeof p->NTRIP.Password));
    f.replace(65, 30, field(login, 30));
    f.replace(95, 30, field(board::Text(mountpoint, 200), 30));
    f[125] = 1;
    const QByteArray host = mode == 1 ? board::Text(p->intRTK.IPAddress, sizeof p->intRTK.IPAddress)
                                      : board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress);
    f.replace(126, 40, field(host, 40));
    const int n = FinishModuleFrame(f.data(), 166);
    f.truncate(n);
    {
        // The finished frame replaces the stored one before it is sent. Bytes 19-34 were copied
        // from there, so they survive for the next call.
        std::lock_guard<std::mutex> g(m_parsedLock);
        std::memcpy(m_moduleFrame, f.constData(), std::size_t(n));
    }
    Pause(1000);
    return module(f, -1, 5, gprsSecrets());
}

// Any value other than 1 switches the module off.
int G2Zorvent::SwitchGsmModule(int on)
{
    return module(ModuleFrame("GK", board::Bytes({on == 1 ? 1 : 0})));
}

// Answers 1 only when the controller accepts the query; GetNtripSourcetableViaReceiver polls it
// until the modem is connected.
int G2Zorvent::QueryGsmConnection()
{
    return module(ModuleFrame("GT", {}));
}

int G2Zorvent::QueryApnSettings()
{
    Pause(1000);
    return module(ModuleFrame("GA", {}), -1, 5, gprsSecrets());
}

int G2Zorvent::SetApnLogin()
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const structGSMG2& g = p->Mobile.GSM;
    // Built apart from the module frame buffer: the "GC" bytes kept there
    // for the next client frame stay as the modem sent them.
    const QByteArray f = ModuleFrame("GA", field(board::Text(g.Username, sizeof g.Username), 50) +
                                               field(board::Text(g.Password, sizeof g.Password), 50));
    Pause(1000);
    return module(f, -1, 5, gprsSecrets());
}

// "GB" has two uses: with a mode byte and a 30-byte field it selects a mountpoint, without data it
// asks for the sourcetable.
int G2Zorvent::SelectModuleMountpoint(const char* mountpoint)
{
    return module(ModuleFrame("GB", QByteArray(1, char(kMountpointFrameMode)) + field(board::Text(mountpoint, 200), 30)));
}

int G2Zorvent::RequestModuleSourcetable()
{
    // Emptied first, so that entries of an earlier caster do not mix with the new ones. The query
    // then gets a wait of its own, as the answer has to come from the caster through the modem.
    m_Sourcetable.RemoveAll();
    return module(ModuleFrame("GB", {}), 45);
}

int G2Zorvent::SendModuleCorrection(const char* data, int length)
{
    // The added 10 is the frame around the data: six header bytes, the leading data byte 2 and
    // three closing bytes. A block that would fill the module frame size or more is rejected, not
    // split.
    if (!data || length < 0 || length + 10 >= kModuleFrameSize)
        return 0;
    const QByteArray f = ModuleFrame("GI", QByteArray(1, char(2)) + QByteArray(data, length));
    // Written straight to the port without waiting for an answer, so corrections do not hold up
    // the caller. The 1 returned means handed over, not accepted.
    WritePort(f.constData(), int(f.size()));
    return 1;
}

int G2Zorvent::SendModuleHello()
{
    return module(ModuleFrame("MH", board::Bytes({1})));
}

int G2Zorvent::SendSensorCommand(int command, int value)
{
    // Commands 2 and 3 start the tilt and the compass calibration. The state is set before the
    // frame goes out, so a quick answer already finds it; starting one calibration ends the
    // other's running flag.
    if (command == 2 || command == 3) {
        m_tiltCalibrating = command == 2 ? 1 : 0;
        m_compassCalibrating = command == 3 ? 1 : 0;
        (command == 2 ? m_tiltPercent : m_compassPercent) = 1;
        m_calibrationStart = NowMs();
    }
    // Starting and stopping the output call this for every model, so the filter sits here and not
    // at the callers. Other models get no frame and still a 1.
    if (tiltModel(model())) {
        const QByteArray f = ModuleFrame("KB", board::Bytes({command, value}));
        WritePort(f.constData(), int(f.size()));
    }
    return 1;
}

// Asks for the list in pages of eight until a page is not accepted. Rounds 0 to 31 ask from 0, 8
// and so on up to 248, and round 32 asks from 0 again, which makes 33 requests at most. It returns
// 1 in any case; the result is what arrived in the file list.
int G2Zorvent::ReadFileList()
{
    StopOutput();
    // The first index is one byte: past 248 it wraps to 0, whose page
    // repeats names and ends the listing; the bound holds even for a
    // receiver that never repeats.
    for (int round = 0, first = 0; round <= 32; ++round, first = (first + 8) & 0xFF)
        if (!module(ModuleFrame("FM", board::Bytes({8, first, 0}))))
            break;
    StartPositionOutput();
    return 1;
}

int G2Zorvent::QueryCurrentFile(QString* out)
{
    {
        std::lock_guard<std::mutex> g(m_parsedLock);
        // Cleared before the query, so a missing answer cannot pass off the previous name as the
        // current one. The caller then gets an empty text and must look at the return value to
        // tell this from a receiver that is not logging.
        m_currentFile.clear();
    }
    const int ok = module(ModuleFrame("FC", {}));
    if (out)
        *out = CurrentLogFile();
    return ok;
}

// "FC" with data names the log file, and the empty form in QueryCurrentFile asks for it. The data
// are eight characters filled with blanks and two bytes of antenna height.
int G2Zorvent::SetLogFile(const char* name, double height)
{
    QByteArray d = field(board::Text(name, 8), 8, ' ');
    // Whole millimetres, low byte first: 1.5 m becomes 1500 and goes out as DC 05. Two bytes reach
    // up to 65.535 m.
    const int mm = int(height * 1000.0);
    H::WriteUInt16(d, d.size(), unsigned(mm) & 0xFFFFu, ByteOrder::Little);
    const int ok = module(ModuleFrame("FC", d));
    // Each start of a file blocks the caller for ten seconds, whatever the answer was; StopLogFile
    // does the same.
    Pause(10000);
    return ok;
}

int G2Zorvent::SetLogInterval(int code)
{
    return module(ModuleFrame("FJ", board::Bytes({code, 0})));
}

int G2Zorvent::StopLogFile()
{
    const int ok = module(ModuleFrame("FS", {}));
    Pause(10000);
    return ok;
}

int G2Zorvent::DeleteLogFile(const char* name)
{
    QByteArray base = board::Text(name, 200);
    // The bare "FD" frame is what DeleteFiles uses for "*", all files, so it goes out only for a
    // name that was empty from the start.
    if (base.isEmpty())
        return module(ModuleFrame("FD", {}), 60);
    // The receiver gets the name without its extension: "LOG1.DAT" becomes "LOG1" and four blanks.
    // A name with nothing before the dot becomes eight blanks and so cannot turn into the frame
    // for all files.
    const qsizetype dot = base.indexOf('.');
    if (dot >= 0)
        base.truncate(dot);
    return module(ModuleFrame("FD", field(base, 8, ' ')), 60);
}

// ------------------------------------------------------------------ session

int G2Zorvent::OpenSession()
{
    // Set before the first command, so that its answer already arrives in raw mode.
    Port().SetFrameMode(Framing::Raw, 0);
    StopOutput();
    // StopOutput has just raised the depth. A session starts from zero, whatever an earlier one
    // left behind.
    m_outputStopDepth = 0;
    int code;
    if (novatelBoard()) {
        SendModuleHello();
        code = SendTextCommand("log versiona once");
    } else {
        code = SendDcolPacket(0x06, {}, 0, -1);
    }
    if (code == kAccepted)
        return 1;
    m_emptyBuffers = 1;
    // SendTextCommand has already made its second round after a pause. The GSOF packet has had
    // only one, so it gets another after two seconds.
    if (novatelBoard())
        return 0;
    Pause(2000);
    return SendDcolPacket(0x06, {}, 0, -1) == kAccepted ? 1 : 0;
}

int G2Zorvent::ConfigureReceiver()
{
    // The set-up stops the output, so a silent port is normal until the check is switched on again
    // at the end.
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    const std::uint32_t m = model();
    if (novatelBoard()) {
        // A rover whose model has this format bit is left with this one format, so the others are
        // no longer on offer.
        if (Config() && (Config()->CurrentModel.CorrectionFormats & 0x800u) && board::InstrumentType() == kRover)
            Config()->CurrentModel.CorrectionFormats = 0x800u;
        Pause(1000);
    } else {
        SendDcolPacket(0x4A, {}, 0, -1);
    }
    // Has no matching start in this method: the depth stays at 1, and the next StartPositionOutput
    // from outside brings the output back.
    StopOutput();
    SetAntenna(nullptr);
    SetElevationMask();
    RequestReceiverInfo();
    if (board::OneOf(m, {0x10000010u, 0x80000008u, 0x80000010u, 0x80840001u})) {
        // The bits are those SetConstellations tests: 4 GPS, 8 GLONASS, 16 Galileo, 32 BeiDou, 64
        // SBAS. 108 is 64 + 32 + 8 + 4, all but Galileo; 124 adds its 16.
        m_SupportedSystems = 108;
    } else if (board::OneOf(m, {0x80000020u, 0x80480004u})) {
        m_SupportedSystems = 124;
        // Must be set before SetConstellations, which on a NovAtel board sends commands only for
        // the systems in this mask. 120 is 124 without the 4 of GPS.
        m_AdditionalSystems = 120;
        SetConstellations(120);
    } else if (m == 0x80480001u) {
        m_SupportedSystems = 124;
        m_AdditionalSystems = 108;
        SetConstellations(108);
    }
    Port().InactivityCheck = 1;
    return 1;
}

int G2Zorvent::PowerOff(int stopOutput, int)
{
    return SharedPowerOff(*this, stopOutput);
}

int G2Zorvent::SetAntenna(QString*)
{
    // Heights come without the antenna: the parser takes it off itself.
    if (!novatelBoard())
        appFile(dcol::AntennaRecord(0.0));
    return 1;
}

int G2Zorvent::SetElevationMask()
{
    const int mask = selectedMask();
    bool ok;
    if (novatelBoard()) {
        ok = SendTextCommand(board::Printed("elevationcutoff all %d", mask)) == kAccepted;
    } else {
        const QByteArray companion = dcol::MaskCompanionRecord();
        ok = appFile(companion) == kAccepted;
        // The companion record goes out alone and then again in front of the mask. The second
        // packet is sent even if the first was refused, but both must be accepted.
        ok = appFile(companion + dcol::ElevationMaskRecord(mask)) == kAccepted && ok;
    }
    if (!ok)
        return 0;
    // Kept only after acceptance, so the member tells the mask the board really has.
    m_ElevationMask = mask;
    return 1;
}

int G2Zorvent::RequestReceiverInfo()
{
    G2Internet& net = Internet();
    // The internet link rests during the query and goes on after it on both outcomes.
    net.SetPaused(1);
    // With corrections flowing through the link the output keeps running.
    const bool open = net.IsSocketOpen() == 1;
    // The socket state is read once and used for both the stop and the start, so the two stay
    // paired even if the connection changes during the query.
    if (!open)
        StopOutput();
    const int ok = QueryModuleStatus(nullptr);
    if (!open)
        StartPositionOutput();
    net.SetPaused(0);
    if (ok)
        return 1;
    // A failed query leaves no details of an earlier receiver standing.
    m_Hardware.Reset();
    return 0;
}

// ------------------------------------------------------------------- output

int G2Zorvent::StartPositionOutput()
{
    int result = 1;
    // Only the outermost start sends anything. When ConfigureReceiver has stopped the output
    // (depth 1) and RequestReceiverInfo stops it again (2), the start in there finds 2, sends
    // nothing and lowers it to 1; the next start finds 1 and asks for the output.
    if (m_outputStopDepth.load() <= 1) {
        if (novatelBoard()) {
            // The whole list is sent twice and the answers are not counted, so on a NovAtel board
            // the result is 1 in any case.
            for (int round = 0; round < 2; ++round)
                for (const char* log : {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0",
                                        "log refstationinfob ontime 1.0", "log gpgsa ontime 5.0",
                                        "log gpgsv ontime 5.0"})
                    SendTextCommand(log);
        } else {
            // All messages go into one packet, so a retry repeats the complete set and the board
            // cannot end up with half of it.
            QByteArray records;
            for (int message : {1, 6, 8, 9, 11, 12, 34, 35, 2})
                records += dcol::GsofOutputRecord(message, 3, m_boardPort.load());
            bool sent = false;
            for (int t = 0; t < 3 && !sent; ++t)
                sent = appFile(records, 1) == kAccepted;
            result = sent ? 1 : 0;
        }
        SendSensorCommand(1, 2);
    }
    // Lowers the depth by one but not below 0. A failed exchange reloads the depth, so a
    // StopOutput on another thread in between is not lost. The depth falls even when the board
    // refused, which keeps starts and stops paired.
    int depth = m_outputStopDepth.load();
    while (!m_outputStopDepth.compare_exchange_weak(depth, std::max(0, depth - 1))) {
    }
    return result;
}

int G2Zorvent::StopOutput()
{
    SendSensorCommand(0, 0);
    const int code = novatelBoard() ? SendTextCommand("unlogall thisport")
                                    : appFile(dcol::OutputsOffRecord(m_boardPort.load()));
    // Raised even when the board refused, so every call needs its StartPositionOutput; without
    // one, later starts inside nested calls stay silent.
    ++m_outputStopDepth;
    return code == kAccepted ? 1 : 0;
}

// Takes a mask of system bits. The NovAtel branch sends one command per system and returns 1
// whatever the answers; the GSOF branch sends one packet and keeps the mask only if it was
// accepted.
int G2Zorvent::SetConstellations(int mask)
{
    if (novatelBoard()) {
        static const struct
        {
            int system;
            const char* name;
        } systems[] = {{4, "gps"}, {8, "glonass"}, {16, "galileo"}, {32, "beidou"}};
        for (const auto& s : systems)
            if (m_AdditionalSystems & s.system)
                SendTextCommand(board::Printed("assignall %s %s", s.name, (mask & s.system) ? "auto" : "idle"));
        // SBAS needs its own control command as well as the channel assignment, so it is not in
        // the table above.
        if (m_AdditionalSystems & 64) {
            if (mask & 64) {
                SendTextCommand("sbascontrol enable auto");
                SendTextCommand("assignall sbas auto");
            } else {
                SendTextCommand("sbascontrol disable");
                SendTextCommand("assignall sbas idle");
            }
        }
        m_Constellations = mask;
        return 1;
    }
    // With mask 108 the slots of records 55, 80 and 95 are in use and the 52 of record 79 (bit 16)
    // are not. Bit 32 governs two records, and GPS has none, so bit 4 has no effect here. The five
    // records come to 165 bytes, below the packet's limit of 256.
    QByteArray records = satelliteRecord(55, 24, mask & 8);
    records += satelliteRecord(79, 52, mask & 16);
    records += satelliteRecord(80, 30, mask & 32);
    records += satelliteRecord(95, 5, mask & 32);
    // The length 44 covers the five bytes written here and the 39 ones after them; it must change
    // with either.
    records += board::Bytes({22, 44, (mask & 64) ? 3 : 0, 0, 0, 0, 0}) + QByteArray(39, char(1));
    if (appFile(records) != kAccepted)
        return 0;
    m_Constellations = mask;
    return 1;
}

int G2Zorvent::SetNmeaOutput(int, int port, int, int zda, int gga, int gsa, int gsv, int vtg, int, int, int rmc,
                             int gst)
{
    // On a NovAtel board nothing is sent, and the call still counts as done.
    if (novatelBoard())
        return 1;
    appFile(serialPortRecord(model() == 0x80000020u ? 7 : 4));
    const int p = port == 2 ? 0 : 1;
    QByteArray records = dcol::NmeaOutputRecord(255, p, 0);
    // Pairs each message number with the caller's rate, which GetRateCode turns into the board's
    // code. The unnamed parameters have no effect.
    for (const auto& [message, rate] : {std::pair{6, gga}, {18, gsv}, {12, vtg}, {40, rmc}, {38, gsa}, {8, zda},
                                        {13, gst}})
        records += dcol::NmeaOutputRecord(message, p, GetRateCode(unsigned(rate)));
    return appFile(records, 1) == kAccepted ? 1 : 0;
}

int G2Zorvent::GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg,
                             int* gll, int* gns, int* rmc, int* gst)
{
    return dcol::GetNmeaOutput(version, port, baud, zda, gga, gsa, gsv, vtg, gll, gns, rmc, gst);
}

// ------------------------------------------------------------ logging, files

int G2Zorvent::RequestFileList()
{
    Internet().SetPaused(1);
    {
        // The data lock covers only the clearing and is released before ReadFileList waits for its
        // answers.
        std::lock_guard<RecursiveTimedMutex> g(G2MutexForData());
        m_FileList.RemoveAllFiles();
    }
    // The outcome is not passed on: a receiver that answers no page leaves an empty list and a
    // result of 1.
    ReadFileList();
    Internet().SetPaused(0);
    return 1;
}

int G2Zorvent::GetRawLogFileName(QString* name)
{
    Internet().SetPaused(1);
    // A query without an answer names no file: it never counts as "not
    // logging".
    QString a, b, c;
    const bool okA = QueryCurrentFile(&a) == 1;
    const bool okB = QueryCurrentFile(&b) == 1;
    // A name counts only when two answered queries agree. With the answers "", "X", "X" the first
    // two differ, the third matches the second, and "X" is the result.
    bool found = okA && okB && a == b;
    QString result = a;
    // The third query is made only if the first two did not settle it. The okA and okB guards
    // matter because an unanswered query leaves an empty text, which would otherwise equal a true
    // answer of "no file".
    if (!found && QueryCurrentFile(&c) == 1 && ((okA && c == a) || (okB && c == b))) {
        found = true;
        result = c;
    }
    Internet().SetPaused(0);
    if (!found)
        return 0;
    if (name)
        *name = result;
    return 1;
}

int G2Zorvent::StartRawLogging(const char* name, int rate, int)
{
    Internet().SetPaused(1);
    // The interval is set before the file is named. Both commands are sent even if the first
    // fails, and the result is 1 only if both were accepted.
    const int interval = SetLogInterval(LogIntervalCode(rate));
    const int file = SetLogFile(name, antennaHeight(0));
    Internet().SetPaused(0);
    return interval == 1 && file == 1 ? 1 : 0;
}

int G2Zorvent::StopRawLogging()
{
    Internet().SetPaused(1);
    const int ok = StopLogFile();
    Internet().SetPaused(0);
    return ok;
}

int G2Zorvent::DeleteFiles(const char* name, int)
{
    Internet().SetPaused(1);
    // "*" becomes the empty name, which DeleteLogFile takes as all files.
    const bool all = name && std::strcmp(name, "*") == 0;
    const int ok = DeleteLogFile(all ? "" : name);
    Internet().SetPaused(0);
    return ok;
}

// ---------------------------------------------------------------- data link

int G2Zorvent::gprsLink(int* failures)
{
    // The profile is used unchecked: the caller must have tested it, as StartDataLink does.
    const structProfileG2& p = *GetProfile();
    m_Sourcetable.RemoveAll();
    WaitText(QCoreApplication::translate("G2Zorvent", "Configuring GPRS connection"));
    // Runs a step only while no failure is counted, so the first failure skips the rest. A caller
    // who comes with failures already counted gets no modem command at all and a 0.
    const auto step = [failures](auto&& call) {
        if (*failures == 0 && call() != 1)
            ++*failures;
    };
    step([this] { return QueryApnSettings(); });
    step([this] { return SetApnLogin(); });
    // Comes before the client frame, which carries over bytes of this reply.
    step([this] { return QueryGprsSettings(); });
    if (p.Mobile.Mode == 8) {
        // No mountpoint is chosen yet at this point, so a blank stands in the field;
        // ConnectNtripViaReceiver names the real one later.
        step([this] { return SetGprsClient(0, "", "", " "); });
    } else if (p.Mobile.Mode == 4096) {
        const QByteArray user = board::Text(p.intRTK.UserID, sizeof p.intRTK.UserID);
        const QByteArray station = board::Text(p.intRTK.StationID, sizeof p.intRTK.StationID);
        step([&] { return SetGprsClient(1, user.constData(), station.constData(), " "); });
    } else {
        *failures = 1;
    }
    // The modem is switched on last, when log-in and client settings are in place.
    if (*failures == 0 && SwitchGsmModule(1) != 1)
        *failures = 1;
    return *failures == 0 ? 1 : 0;
}

// Action 1 ends in rover input and action 2 in base output; action 3 reads the radio's settings
// into the lists, and action 4 takes over what was selected there. Failures are counted on the
// way, and the output and the inactivity check are restored on either outcome.
int G2Zorvent::StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    Port().InactivityCheck = 0;
    StopOutput();
    const std::uint32_t m = model();
    int failures;
    // The verdict code itself starts the count, so this step passes only with the code 0.
    if (novatelBoard())
        failures = SendTextCommand("com com3 115200 n 8 1 n");
    else
        failures = appFile(serialPortRecord(m == 0x80000020u ? 7 : 4));
    m_dataPort = 1;
    m_baseOutputPort = "com2";
    // Starts from the last known status, so the fields that neither the action nor the link
    // changes go back to the controller as they were.
    ModuleStatus copy = Status();
    if (action == 1)
        copy.role = 1;
    else if (action == 2)
        copy.role = 0;
    const int link = p->Correction.Mode;
    switch (link) {
    case 2:
        copy.route = 2;
        m_baseOutputPort = "com3";
        break;
    case 4: {
        copy.route = 0;
        G2DataRadioConfig& r = m_RadioConfig;
        if (action == 3) {
            WaitText(G2Text(15143));
            // The routing goes to the radio first; the query after it then brings channel, power
            // and link rate, which mark the current entry in each list built below.
            if (SetModuleRouting(copy) != 1)
                ++failures;
            if (QueryModuleStatus(&copy) != 1)
                ++failures;
            r.Reset();
            r.RemoveAllChannels();
            for (int i = 0; i < 16; ++i)
                r.AddChannel(i, QString::number(i), 0.0, i == copy.channel ? 1 : 0);
            r.RemoveAllLinkRates();
            r.AddLinkRate(2, QStringLiteral("9600"), copy.linkRate == 2 ? 1 : 0);
            r.AddLinkRate(1, QStringLiteral("19200"), copy.linkRate == 1 ? 1 : 0);
            r.RemoveAllPowers();
            r.AddPower(128, QStringLiteral("Low"), copy.power == 128 ? 1 : 0);
            r.AddPower(129, QStringLiteral("Medium"), copy.power == 129 ? 1 : 0);
            r.AddPower(130, QStringLiteral("High"), copy.power == 130 ? 1 : 0);
        } else if (action == 4) {
            WaitText(G2Text(15144));
            // Only changes the copy. The values reach the controller with SetModuleRouting after
            // the switch.
            copy.channel = std::uint8_t(r.GetSelectedChannel());
            copy.power = std::uint8_t(r.GetSelectedPower());
            copy.linkRate = std::uint8_t(r.GetSelectedLinkRate());
        }
        break;
    }
    case 8:
        copy.route = 1;
        break;
    case 1024: {
        copy.route = 2;
        G2Internet& net = Internet();
        net.ForwardMode = board::OneOf(m, {0x80000020u, 0x80480001u, 0x80480004u}) ? 4 : 2;
        if (p->Internet.Mode == 4) {
            const structNetworkG2& n = p->Network;
            net.SetNetworkClient(board::Text(n.IPAddress, sizeof n.IPAddress).constData(), n.Port,
                                 board::Text(n.Username, sizeof n.Username).constData(),
                                 board::Text(n.Password, sizeof n.Password).constData(), n.NMEA);
            if (net.Connect(4) != 1)
                ++failures;
        } else if (p->Internet.Mode == 8) {
            // Only the list is fetched here; the connection follows in ConnectNtripViaReceiver
            // once a mountpoint is chosen.
            WaitText(G2Text(92740));
            if (net.GetSourcetable(board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress).constData(), p->NTRIP.Port,
                                   &m_Sourcetable) != 1)
                ++failures;
        }
        break;
    }
    default:
        break;
    }
    // For action 3 the radio branch has already set this routing, so the comparison in
    // SetModuleRouting spares a second frame and another eight seconds.
    if (SetModuleRouting(copy) != 1)
        ++failures;
    // Must follow the routing, since route 1 belongs to this link. It does nothing if an earlier
    // step has failed.
    if (link == 8)
        gprsLink(&failures);
    // Rover input and base output are set up only on a link that came up without a failure.
    if (failures == 0) {
        if (action == 1) {
            WaitText(G2Text(15150));
            if (SetRoverCorrectionInput(p->Correction.Message) != 1)
                failures = 1;
        } else if (action == 2) {
            WaitText(G2Text(15150));
            if (StartBaseOutput(latitude, longitude, height, stationId) != 1)
                failures = 1;
        }
    }
    StartPositionOutput();
    // The link counts as running only once it was set up.
    m_AlertFlag = failures == 0 ? 1 : 0;
    Port().InactivityCheck = 1;
    return failures == 0 ? 1 : 0;
}

// The method ends early with 1 for links that need no table and when a table is already there.
// Otherwise the modem is restarted, polled until it is connected and then asked.
int G2Zorvent::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    if (p->Correction.Mode == 1024)
        return Internet().GetSourcetable(board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress).constData(),
                                         p->NTRIP.Port, &m_Sourcetable) == 1
                   ? 1
                   : 0;
    if (p->Correction.Mode != 8)
        return 1;
    if (m_Sourcetable.GetCount() > 0)
        return 1;
    StopOutput();
    Port().InactivityCheck = 0;
    // Off, twelve seconds' rest, then on: the modem begins with a fresh connection.
    SwitchGsmModule(0);
    Pause(12000);
    SwitchGsmModule(1);
    if (novatelBoard()) {
        Pause(8000);
        SetGprsClient(0, "", "", "test");
    }
    bool connected = false;
    // Each round waits two seconds before asking, so a modem that never connects costs a minute
    // and the time of 30 queries.
    for (int round = 0; round < 30 && !connected; ++round) {
        Pause(2000);
        connected = QueryGsmConnection() == 1;
    }
    bool fetched = false;
    if (connected) {
        // A quick refusal means the modem was not ready yet; a slow one is
        // the caster's answer and is not asked again.
        for (int request = 0; request < 4; ++request) {
            const std::int64_t start = NowMs();
            fetched = RequestModuleSourcetable() == 1;
            if (fetched || NowMs() - start >= 3000)
                break;
            if (request < 3)
                Pause(10000);
        }
    }
    // Reached on success and failure alike, so neither the inactivity check nor the output stays
    // off.
    Port().InactivityCheck = 1;
    StartPositionOutput();
    return fetched ? 1 : 0;
}

int G2Zorvent::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray mount = board::Text(mountpoint, 200);
    if (p->Correction.Mode == 1024) {
        G2Internet& net = Internet();
        net.RemoveAllCasters();
        net.AddCaster(board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress).constData(), p->NTRIP.Port,
                      mount.constData(), board::Text(p->NTRIP.Username, sizeof p->NTRIP.Username).constData(),
                      board::Text(p->NTRIP.Password, sizeof p->NTRIP.Password).constData(), ggaUpload, 1.0, 1, 3, 1);
        return net.Connect(8) == 1 ? 1 : 0;
    }
    if (p->Correction.Mode != 8)
        return 1;
    StopOutput();
    // An empty name clears the selection in the module and ends here; no GGA output is set.
    if (mount.isEmpty()) {
        const int ok = SelectModuleMountpoint("");
        StartPositionOutput();
        return ok;
    }
    const std::uint32_t m = model();
    bool all = true;
    bool mounted;
    // These models take the mountpoint within the full client frame, which also repeats host and
    // log-in. The others get the short "GB" frame.
    if (board::OneOf(m, {0x10000010u, 0x80000010u, 0x80480001u, 0x80480004u, 0x80840001u})) {
        mounted = SetGprsClient(0, "", "", mount.constData()) == 1;
    } else {
        mounted = SelectModuleMountpoint(mount.constData()) == 1;
        // This model has its whole link set up again after the selection. The stop and start in
        // there are nested within those of this method, so the output returns only with the start
        // below.
        if (m == 0x80000008u)
            all = StartDataLink(1, 0, 0, 0, 0, 0) == 1;
    }
    all = all && mounted;
    StartPositionOutput();
    if (!novatelBoard()) {
        // GGA goes to the data port only if upload was asked for and the mountpoint was taken.
        // Otherwise the port's outputs are switched off, which also ends an upload from an earlier
        // mountpoint.
        const QByteArray record = ggaUpload == 1 && mounted ? board::Bytes({7, 4, 6, m_dataPort, 5, 0})
                                                            : dcol::OutputsOffRecord(m_dataPort);
        all = appFile(record) == kAccepted && all;
    }
    return all ? 1 : 0;
}

int G2Zorvent::StopDataLink()
{
    Internet().Disconnect();
    // Goes by what the model can do and not by the current link, so client settings from an
    // earlier modem link are replaced too. The modem itself is switched off only if the profile
    // uses it.
    if (Config() && (Config()->CurrentModel.LinkTypes & 8u))
        SetGprsClient(0, "", "", " ");
    const structProfileG2* p = GetProfile();
    if (p && p->Correction.Mode == 8)
        SwitchGsmModule(0);
    m_AlertFlag = 0;
    return 1;
}

// ----------------------------------------------------------- rover and base

int G2Zorvent::SetRoverCorrectionInput(int format)
{
    // Only -1 leads to commands; any other format leaves the board as it is and counts as done.
    if (format != -1)
        return 1;
    // "fix none" releases a position that StartBaseOutput fixed; both ports then detect the
    // incoming format themselves.
    if (novatelBoard())
        return textsAccepted({"fix none", "interfacemode com2 auto novatel", "interfacemode com3 auto novatel"});
    return appFile(dcol::OutputsOffRecord(m_dataPort)) == kAccepted ? 1 : 0;
}

int G2Zorvent::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // SetAntenna gives the GSOF board an antenna height of 0, so the antenna has to be in the
    // height sent: a point at 100.000 m under an antenna of 1.800 m goes out as 101.800.
    const double sentHeight = height + antennaHeight(1);
    const int format = p->Correction.Message;
    if (novatelBoard()) {
        const char* port = m_baseOutputPort.constData();
        // Puts the port name into each pattern; a pattern must have exactly one %s.
        const auto logs = [port](std::initializer_list<const char*> patterns) {
            QList<QByteArray> out;
            for (const char* pattern : patterns)
                out.append(board::Printed(pattern, port));
            return out;
        };
        // The position is the first text in the list, so it is fixed before any log is requested.
        // This board takes degrees, the GSOF record below takes radians.
        QList<QByteArray> texts = {board::Printed("fix position %.10lf %.10lf %.3lf", latitude, longitude, sentHeight)};
        switch (format) {
        case 1:
            texts += board::Printed("interfacemode %s none rtcm off", port);
            texts += board::Printed("dgpstxid rtcm \"%d\"", stationId);
            texts += logs({"log %s rtcm3 ontime 15.0", "log %s rtcm22 ontime 15.0"});
            // The message set picks the observations: 1 gives 18/19, 2 gives 1, and 4 gives both.
            // Any other value leaves only messages 3 and 22.
            if (p->Correction.MsgRTCM == 1)
                texts += logs({"log %s rtcm1819 ontime 1.0"});
            else if (p->Correction.MsgRTCM == 2)
                texts += logs({"log %s rtcm1 ontime 1.0"});
            else if (p->Correction.MsgRTCM == 4)
                texts += logs({"log %s rtcm1 ontime 1.0", "log %s rtcm1819 ontime 1.0"});
            break;
        case 2:
            texts += board::Printed("interfacemode %s none rtcmv3 off", port);
            texts += board::Printed("dgpstxid rtcmv3 \"%d\"", stationId);
            texts += logs({"log %s rtcm1006 ontime 10", "log %s rtcm1008 ontime 10", "log %s rtcm1033 ontime 10",
                           "log %s rtcm1004 ontime 1", "log %s rtcm1012 ontime 1"});
            break;
        case 4:
            texts += board::Printed("interfacemode %s none cmr off", port);
            texts += board::Printed("dgpstxid cmr \"%d\"", stationId);
            texts += logs({"log %s cmrobs ontime 1.0", "log %s cmrref ontime 10.0", "log %s cmrdesc ontime 10.0"});
            break;
        case 8:
            texts += board::Printed("interfacemode %s none cmr off", port);
            texts += board::Printed("dgpstxid cmr \"%d\"", stationId);
            texts += logs({"log %s cmrobs ontime 1.0", "log %s cmrplus ontime 1.0"});
            break;
        case 8192:
            // Sets com2 as well as the output port. If the output port is com2 itself, the same
            // setting is simply sent twice.
            texts += QByteArray("interfacemode com2 none rtcmv3 off");
            texts += board::Printed("dgpstxid rtcmv3 \"%d\"", stationId);
            texts += board::Printed("interfacemode %s none rtcmv3 off", port);
            texts += board::Printed("dgpstxid rtcmv3 \"%d\"", stationId);
            // Station and antenna messages every ten seconds, and every second the MSM4
            // observations: 1074 GPS, 1084 GLONASS, 1094 Galileo, 1124 BeiDou.
            texts += logs({"log %s rtcm1006 ontime 10", "log %s rtcm1008 ontime 10", "log %s rtcm1033 ontime 10",
                           "log %s rtcm1074 ontime 1", "log %s rtcm1084 ontime 1", "log %s rtcm1094 ontime 1",
                           "log %s rtcm1124 ontime 1"});
            break;
        default:
            // An unknown format adds no text, so only the position is fixed and no correction log
            // starts.
            break;
        }
        bool all = true;
        for (const QByteArray& t : texts)
            all = SendTextCommand(t) == kAccepted && all;
        return all ? 1 : 0;
    }
    // The old outputs end first and the station record follows, so the new output starts with the
    // new position. Each packet is sent whatever became of the one before.
    bool all = appFile(dcol::OutputsOffRecord(m_dataPort)) == kAccepted;
    all = appFile(dcol::ReferenceStationRecord(stationId, latitude * kRadians, longitude * kRadians, sentHeight)) ==
              kAccepted &&
          all;
    QByteArray output;
    switch (format) {
    case 1: {
        const int set = p->Correction.MsgRTCM;
        // Set 1 becomes 9, 2 becomes 10 and 4 becomes 11; any other value becomes 0.
        output = dcol::CorrectionOutputRecord(3, m_dataPort, 3, set == 1 ? 9 : set == 2 ? 10 : set == 4 ? 11 : 0);
        break;
    }
    case 2: output = dcol::CorrectionOutputRecord(3, m_dataPort, 3, 0x21); break;
    case 4: output = dcol::CorrectionOutputRecord(2, m_dataPort, 3, 2); break;
    case 8: output = dcol::CorrectionOutputRecord(2, m_dataPort, 3, 0); break;
    case 4096: output = dcol::CorrectionOutputRecord(2, m_dataPort, 3, 3); break;
    // Written out byte by byte, with 12 as the count of the bytes after it.
    case 8192: output = board::Bytes({7, 12, 3, m_dataPort, 3, 0, 0x31, 0, 0, 0, 255, 255, 0x26, 0}); break;
    default: output = dcol::CorrectionOutputRecord(0, m_dataPort, 3, 0); break;
    }
    all = appFile(output) == kAccepted && all;
    return all ? 1 : 0;
}

unsigned G2Zorvent::GetLinkInfoFields()
{
    // A reference station has no link fields to show. For others the NovAtel board has the fields
    // of the GSOF board and the bits 0x05 in addition.
    if (board::InstrumentType() == kReference)
        return 0;
    return novatelBoard() ? 0x65u : 0x60u;
}

int G2Zorvent::SendCorrectionData(const char* data, int length)
{
    return SendModuleCorrection(data, length);
}

// ---------------------------------------------------------- tilt and compass

int G2Zorvent::HasTiltSensor()
{
    const structProfileG2* p = GetProfile();
    // Asks for a rover profile as well as a fitting model, while HasTiltCompensation looks at the
    // model alone.
    return p && p->Mode == kRover && tiltModel(p->Model) ? 1 : 0;
}

int G2Zorvent::HasTiltCompensation()
{
    return tiltModel(model()) ? 1 : 0;
}

int G2Zorvent::StartTiltCalibration()
{
    SendSensorCommand(2, 0);
    return 1;
}

int G2Zorvent::StartCompassCalibration()
{
    SendSensorCommand(3, 0);
    return 1;
}

// Returns the running flag. The percentage is capped at 100 and reads 100 when nothing runs, so a
// finished calibration and one never started look alike. The second parameter is left untouched.
int G2Zorvent::GetTiltCalibrationProgress(int* percent, int*)
{
    const int running = m_tiltCalibrating.load();
    if (percent)
        *percent = running ? std::min(100, m_tiltPercent.load()) : 100;
    return running;
}

int G2Zorvent::GetCompassCalibrationProgress(int* percent, int*)
{
    const int running = m_compassCalibrating.load();
    // Same rule as for the tilt, with the compass's own counter.
    if (percent)
        *percent = running ? std::min(100, m_compassPercent.load()) : 100;
    return running;
}
