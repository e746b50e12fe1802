// The GSOF-board driver: board packets, the GSOF stream, the session and
// the board's output and receiver settings.
#include "gnss/drivers/keyvalue/G2TBD900.h"

#include <algorithm>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"

namespace {

// Turns receiver settings into board packets, sends them the way the model's group needs, and
// turns what comes back into command verdicts and positions. Settings are built as records and
// pass through SendAppFile and SendPacket; ProcessReceivedData reads the answers and hands
// complete GSOF reports to ApplyGsof. The model number picks the group and several per-model
// branches. The board port learned from the options reply goes into later output requests, so
// ConfigureReceiver asks for it early. StopOutput and StartPositionOutput share one count, and a
// stop left unmatched keeps a later start from sending anything.
constexpr int kRover = 4;
constexpr int kReference = 16;

constexpr int kIdentify = 6;
constexpr int kIdentity = 7;
constexpr int kOptionsRequest = 74;
constexpr int kOptions = 75;

// Without an instrument type service the program counts as a rover, so the work mode check and the
// link types follow the rover rules.
int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : kRover;
}

bool isOneOf(std::uint32_t model, std::initializer_list<std::uint32_t> models)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

// A text field of the identification reply: at most size bytes from the
// packet offset, ended by its first zero byte and by the end of the data.
QString identityField(const char* frame, int dataEnd, int at, int size)
{
    if (at >= dataEnd)
        return {};
    const int n = std::min(size, dataEnd - at);
    const char* s = frame + at;
    const int len = int(std::find(s, s + n, '\0') - s);
    return QString::fromLatin1(s, len);
}

} // namespace

// A model in neither list counts as the board alone: SendPacket then writes its packets plainly
// instead of inside caret command 11. A new controller-board model has to be added here before its
// frames are used.
G2TBD900::Group G2TBD900::GroupOf(std::uint32_t model)
{
    if (isOneOf(model, {0x20002u, 0x20004u, 0x10000004u}))
        return Group::Caret;
    if (isOneOf(model, {0x30001u, 0x30002u, 0x30040u, 0x10000001u, 0x80030001u, 0x80030004u, 0x80040001u,
                        0x80100001u, 0x80110001u, 0x80110002u, 0x80240004u, 0x80280002u}))
        return Group::Dollar;
    return Group::BoardOnly;
}

// Both models are in the dollar list of GroupOf too, the group whose frames carry the log command,
// so keep the two lists in step.
bool G2TBD900::LogsOnBoard(std::uint32_t model)
{
    return model == 0x30001u || model == 0x80030004u;
}

G2TBD900::G2TBD900(CGPSConfig* config) : G2Base(config) {}

// Shutdown runs here while this class's overrides and m_Gsof still exist; in the base destructor
// virtual calls would no longer reach them.
G2TBD900::~G2TBD900()
{
    Shutdown();
}

// The profile's model wins whenever there is a profile; m_ModelId counts only without one. Group,
// GSOF request and set-up branches all follow this value.
std::uint32_t G2TBD900::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

double G2TBD900::AntennaHeight() const
{
    return Config() ? Config()->GetAntennaHeight(1) : 0.0;
}

int G2TBD900::LinkType() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Correction.Mode : 0;
}

// ------------------------------------------------------------------ packets

int G2TBD900::BuildPacket(char* out, int type, const char* data, int length, int header, int gsofSubType) const
{
    if (!out || length < 0 || (length > 0 && !data))
        return 0;
    QByteArray body = length > 0 ? QByteArray(data, length) : QByteArray();
    // An empty body is legal: sub-type 255 keeps it empty, as the identify and options requests
    // need. Any other sub-type fills it with one output record for the current board port.
    if (length == 0 && gsofSubType != 255)
        body = dcol::GsofOutputRecord(gsofSubType, 3, m_PortIndex.load());
    const QByteArray packet = dcol::BuildDcolPacket(type, body, header == 1);
    if (packet.isEmpty())
        return 0;
    std::memcpy(out, packet.constData(), size_t(packet.size()));
    return int(packet.size());
}

int G2TBD900::SendPacket(int type, const char* data, int length, int header, int gsofSubType, int wait)
{
    // Keeps the build inside the buffer below: at most 255 data bytes plus the 13 that BuildPacket
    // may add make 268, under its 272. With the file header BuildPacket can still refuse a shorter
    // length.
    if (length >= 256)
        return kRefused;
    char packet[256 + 16];
    const int n = BuildPacket(packet, type, data, length, header, gsofSubType);
    if (n == 0)
        return kRefused;
    // The whole board packet, its own framing included, becomes the data of the caret frame.
    // SendCaretFrame reports success as 1 while this method uses kAccepted, hence the mapping; a
    // missing answer also comes back as kRefused here.
    if (ModelGroup() == Group::Caret)
        return SendCaretFrame(11, packet, n, wait, nullptr, nullptr) == 1 ? kAccepted : kRefused;
    return SendCommand(packet, n, wait, 3, 1000);
}

int G2TBD900::SendAppFile(const QByteArray& records, int wait)
{
    return SendPacket(dcol::kAppFile, records.constData(), int(records.size()), 1, 255, wait);
}

QByteArray G2TBD900::GsofRequest(std::uint32_t model, int port)
{
    // Three models are asked for satellite record 48, the others for 34; the other eight types are
    // the same for all.
    const int satellites = isOneOf(model, {0x20004u, 0x10000004u, 0x80080008u}) ? 48 : 34;
    QByteArray out;
    for (int type : {1, 6, 8, 9, 11, 12, satellites, 35, 2})
        out += dcol::GsofOutputRecord(type, 3, port);
    return out;
}

// ------------------------------------------------------------------ parse slot

int G2TBD900::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    // The result tells whether the frame settles the waiting command (1) or not (0); the verdict
    // tells how. A bad call leaves the verdict untouched.
    if (!frame || !verdict || length <= 0)
        return 0;
    const auto u = [&](int i) { return static_cast<unsigned char>(frame[i]); };
    // A lone ACK byte answers a command that has no reply packet. Any other lead byte except STX
    // counts as a refusal, for example NAK (0x15).
    if (u(0) == 0x06) {
        *verdict = kAccepted;
        return 1;
    }
    if (u(0) != 0x02) {
        *verdict = kRefused;
        return 1;
    }
    // Only a whole packet with a good sum is read, never beyond its length.
    if (length < 6 || length != u(3) + 6 || VerifyChecksum(QByteArrayView(frame, length), length) != 1)
        return 0;
    // Data start at byte 4. With a length byte of 40 they end before offset 44, the checksum and
    // closing byte follow, and the packet is 46 bytes long, as the length test above demands.
    const int type = u(2);
    const int dataEnd = 4 + u(3);
    switch (type) {
    case kIdentity: {
        // The models listed are all in the BoardOnly group. For others the reply still settles the
        // command but leaves m_Info alone, whose entry 4 CheckWorkMode compares with the work
        // mode. Offsets count from the packet start, so 4 is the first data byte.
        if (isOneOf(Model(), {0x30020u, 0x30400u, 0x80080008u, 0x80220002u, 0x80400010u, 0x80800001u})) {
            m_Hardware.m_Info[0] = identityField(frame, dataEnd, 12, 8);
            m_Hardware.m_Info[1] = identityField(frame, dataEnd, 4, 8);
            m_Hardware.m_Info[2] = identityField(frame, dataEnd, 20, 5);
            m_Hardware.m_Info[3] = identityField(frame, dataEnd, 25, 5);
            m_Hardware.m_Info[4] = identityField(frame, dataEnd, 30, 5);
        }
        *verdict = kAccepted;
        return 1;
    }
    // The port byte counts from 1 and m_PortIndex from 0, so a 2 is stored as 1. It is read only
    // when the reply has at least seven data bytes.
    case kOptions:
        // A reply too short for its port byte answers, but leaves the port.
        if (dataEnd > 10)
            m_PortIndex = u(10) - 1;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        *verdict = kAccepted;
        return 1;
    // A report may be spread over several packets. Take collects the pages and ApplyGsof runs only
    // on a complete report, so no epoch is built from part of its records.
    case dcol::kGsofReport:
        if (m_Gsof.Take(QByteArrayView(frame, length)) == gsof::PageBuffer::Complete)
            ApplyGsof();
        *verdict = kAccepted;
        return 0; // the stream never settles a command
    default:
        *verdict = kRefused;
        return 0;
    }
}

void G2TBD900::ApplyGsof()
{
    gsof::Effects effects;
    effects.correctionAge = true;
    effects.baselineLength = true;
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    const auto publish = [this] {
        m_Working.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
    };
    // ApplyRecords fills m_Working and calls publish for a position, so the tilt is reset just
    // before the position goes out. The buffer is cleared only after its records have been used.
    gsof::ApplyRecords(m_Gsof.Records(), m_Working, AntennaHeight(), publish, effects);
    m_Gsof.Clear();
}

// ------------------------------------------------------------------ output

int G2TBD900::StopOutput()
{
    SetInternetRelayPaused(0);
    const int r = SendAppFile(dcol::OutputsOffRecord(m_PortIndex.load()), -1);
    // Counted even when the board refuses, so that callers can pair every stop with a start
    // without looking at the result.
    ++m_OutputHold;
    return r == kAccepted ? 1 : 0;
}

// Only the start that matches the outermost stop sends the request. After two stops the count is
// 2: the first start just lowers it to 1 and returns 1, the second sends and brings it to 0. A
// result of 1 therefore does not prove that the stream runs.
int G2TBD900::StartPositionOutput()
{
    int result = 1;
    if (m_OutputHold <= 1) {
        const QByteArray request = GsofRequest(Model(), m_PortIndex.load());
        int r = kNoReply;
        // Three rounds on top of the three tries SendPacket makes itself outside the caret group.
        for (int t = 0; t < 3 && r != kAccepted; ++t)
            r = SendAppFile(request, 1);
        result = r == kAccepted ? 1 : 0;
        SetInternetRelayPaused(1);
    }
    m_OutputHold = std::max(0, m_OutputHold - 1);
    return result;
}

int G2TBD900::PowerOff(int stop, int)
{
    return SharedPowerOff(*this, stop);
}

// ------------------------------------------------------------------ module commands

int G2TBD900::Caret(int command, std::initializer_list<int> data, const QList<QByteArray>& secrets)
{
    return Caret(command, bytes(data), secrets);
}

int G2TBD900::Caret(int command, const QByteArray& data, const QList<QByteArray>& secrets)
{
    return SendCaretFrame(command, data.constData(), int(data.size()), -1, nullptr, nullptr, secrets);
}

int G2TBD900::Dollar(int command, int byte)
{
    const char b = char(byte);
    return SendDollarFrame(command, &b, 1);
}

// ------------------------------------------------------------------ session

int G2TBD900::OpenSession()
{
    // Framing comes first, since the answers to all commands below are cut by it.
    Port().SetFrameMode(Framing::StxEtx, 0);
    Port().SetTerminators("\x03");
    const std::uint32_t model = Model();
    // This model is in the dollar group as well, so it has to be tested before the group. It gets
    // the same command StopDataLink sends; the others get the one that ends StartDollarLink's
    // radio modem steps.
    if (model == 0x10000001u)
        Dollar(59, 5);
    else if (ModelGroup() == Group::Dollar)
        Dollar(53, 0);
    StopOutput();
    // Drops holds left from an earlier session, this stop included; the stop in ConfigureReceiver
    // then counts from 0.
    m_OutputHold = 0;
    // Two caret models are identified by caret command 1. The third, 0x20002, takes the board's
    // identify packet like the other groups.
    if (model == 0x20004u || model == 0x10000004u)
        return Caret(1);
    return SendPacket(kIdentify, nullptr, 0, 0, 255, -1) == kAccepted ? 1 : 0;
}

// Compares the reported mode with the instrument type and returns 0 only after switching it; a
// mismatch that is merely reported still returns 1. RequestReceiverInfo has to run first. Type 16
// with mode "ROVER" is a mismatch, while types other than rover and reference always pass.
int G2TBD900::CheckWorkMode(bool switchMode)
{
    const QString mode = m_Hardware.m_Info[4];
    const int type = instrumentType();
    const bool rover = type == kRover;
    if (!(rover && mode != u"ROVER") && !(type == kReference && mode != u"BASE"))
        return 1;
    if (!switchMode) {
        WaitError(rover ? QStringLiteral("The instrument is in an incorrect work mode. Please consult the instrument "
                                         "documentation for information on how to switch the work mode to rover.")
                        : QStringLiteral("The instrument is in an incorrect work mode. Please consult the instrument "
                                         "documentation for information on how to switch the work mode to base "
                                         "station."));
        return 1;
    }
    Dollar(61, rover ? 0 : 1);
    WaitError(rover ? QStringLiteral("The instrument is in an incorrect work mode. Quorvex has switched the work mode "
                                     "to rover and now the instrument needs to be power cycled (off/on) to complete "
                                     "the process. Please consult the instrument documentation for more "
                                     "information.")
                    : QStringLiteral("The instrument is in an incorrect work mode. Quorvex has switched the work mode "
                                     "to base station and now the instrument needs to be power cycled (off/on) to "
                                     "complete the process. Please consult the instrument documentation for more "
                                     "information."));
    // The receiver keeps the old mode until it is power cycled: the
    // connection ends here, with the reason, instead of looking connected.
    return 0;
}

int G2TBD900::ConfigureReceiver()
{
    // The stream is stopped during these steps, so the inactivity check stays off until the end.
    CGPSSerial& port = Port();
    port.InactivityCheck = 0;
    port.InactivitySeconds = 5;
    port.SetFrameMode(Framing::StxEtx, 0);
    port.SetTerminators("\x03");
    // Asked before StopOutput because the reply sets m_PortIndex, the port named in the record
    // that switches the outputs off.
    SendPacket(kOptionsRequest, nullptr, 0, 0, 255, -1);
    // Left unmatched here: the count is 1 afterwards, the stop and start inside
    // RequestReceiverInfo nest within it, and the next StartPositionOutput starts the stream.
    StopOutput();
    SetAntenna();
    SetElevationMask();

    int result = 1;
    const std::uint32_t model = Model();
    if (isOneOf(model, {0x20002u, 0x20004u, 0x10000004u})) {
        const bool newer = model != 0x20002u;
        if (newer)
            m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysBeidou | G2SysSbas;
        Caret(26);
        // Clears one link type bit and keeps the rest: 14 becomes 12.
        if (newer && instrumentType() == kRover && Config())
            Config()->CurrentModel.LinkTypes &= ~std::uint32_t(2);
    } else if (isOneOf(model, {0x30001u, 0x80030001u, 0x80040001u, 0x80100001u, 0x80240004u, 0x80280002u})) {
        RequestReceiverInfo();
        result = CheckWorkMode(true);
    } else if (model == 0x10000001u) {
        RequestReceiverInfo();
        CheckWorkMode(false);
    } else if (model == 0x30400u) {
        m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou;
    } else if (model == 0x80080008u) {
        m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou;
        // G2SysSbas is not in the set, so the SBAS record goes out with zeros. A refusal does not
        // change the result of the configuration.
        SetConstellations(m_SupportedSystems);
    } else {
        // Also reached by dollar models without a branch above, such as 0x80030004; their work
        // mode is not checked.
        RequestReceiverInfo();
    }
    port.InactivityCheck = 1;
    return result;
}

int G2TBD900::RequestReceiverInfo()
{
    bool ok = true;
    switch (ModelGroup()) {
    case Group::Caret:
        StopOutput();
        // The command stands before "&& ok", so the remaining queries are still sent after one has
        // failed.
        for (int command : {1, 2, 17, 18, 3, 4, 5})
            ok = Caret(command) == 1 && ok;
        StartPositionOutput();
        break;
    case Group::Dollar:
        StopOutput();
        ok = SendDollarFrame(52, nullptr, 0) == 1;
        ok = SendDollarFrame(62, nullptr, 0) == 1 && ok;
        StartPositionOutput();
        break;
    case Group::BoardOnly:
        ok = SendPacket(kIdentify, nullptr, 0, 0, 255, -1) == kAccepted;
        break;
    }
    if (!ok) {
        // One failed query discards all hardware data, so no mix of old and new values is left.
        m_Hardware.Reset();
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ board settings

int G2TBD900::SetAntenna(QString*)
{
    SetInternetRelayPaused(0);
    // Height 0: the program takes the antenna height off itself.
    SendAppFile(dcol::AntennaRecord(0.0), -1);
    SetInternetRelayPaused(1);
    return 1;
}

int G2TBD900::SetElevationMask()
{
    int mask = 0;
    if (const structProfileG2* p = GetProfile())
        mask = p->Tolerance[std::clamp(p->Selected_Tolerance, 0, 2)].SVElevation & 0xFF;
    SetInternetRelayPaused(0);
    // The companion record goes alone first and then again in front of the mask record, whose size
    // byte 8 counts the bytes after it. The mask is remembered only when both packets are
    // accepted.
    const int first = SendAppFile(dcol::MaskCompanionRecord(), -1);
    const int second =
        SendAppFile(dcol::MaskCompanionRecord() + bytes({1, 8, mask, 1, 99, 0, 0, 0, 0, 0}), -1);
    SetInternetRelayPaused(1);
    if (first != kAccepted || second != kAccepted)
        return 0;
    m_ElevationMask = mask;
    return 1;
}

int G2TBD900::SetConstellations(int systems)
{
    // A data byte is 0 for a wanted system and 1 for an unwanted one: with GPS alone, record 6
    // carries 32 zeros and record 55 carries 24 ones. The SBAS record works the other way round,
    // with 5 + 39 bytes making its size of 44.
    const auto off = [&](int type, int size, int system) {
        return bytes({type, size}) + QByteArray(size, (systems & system) ? '\0' : '\1');
    };
    const bool sbas = systems & G2SysSbas;
    const QByteArray records[5] = {
        off(6, 32, G2SysGps),
        off(55, 24, G2SysGlonass),
        off(79, 52, G2SysGalileo),
        off(80, 30, G2SysBeidou),
        bytes({22, 44, sbas ? 3 : 0, 0, 0, 0, 0}) + QByteArray(39, sbas ? '\1' : '\0'),
    };
    // Accepted is 0 and the other results are positive, so a sum of 0 means all five passed. After
    // a refusal m_Constellations keeps its old value, although some records may already be in
    // force.
    int sum = 0;
    for (const QByteArray& r : records)
        sum += SendAppFile(r, -1);
    if (sum != 0)
        return 0;
    m_Constellations = systems;
    return 1;
}

int G2TBD900::SetNmeaOutput(int, int port, int, int zda, int gga, int gsa, int gsv, int vtg, int, int, int rmc,
                            int gst)
{
    const int portByte = port == 2 ? 0 : 1;
    QByteArray records = dcol::NmeaOutputRecord(255, portByte, 0);
    // Pairs each message number with the caller's rate, turned into a rate code below. The rates
    // of the unnamed parameters are not sent.
    const int messages[7][2] = {{6, gga}, {18, gsv}, {12, vtg}, {40, rmc}, {38, gsa}, {8, zda}, {13, gst}};
    for (const auto& m : messages)
        records += dcol::NmeaOutputRecord(m[0], portByte, dcol::GetRateCode(unsigned(m[1])));
    return SendAppFile(records, 1) == kAccepted ? 1 : 0;
}

int G2TBD900::GetNmeaOutput(int* version, int* port, int* baud, int* zda, int* gga, int* gsa, int* gsv, int* vtg,
                            int* gll, int* unused, int* rmc, int* gst)
{
    return dcol::GetNmeaOutput(version, port, baud, zda, gga, gsa, gsv, vtg, gll, unused, rmc, gst);
}
