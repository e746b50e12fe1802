// The CHC driver's operations: frames, session, board set-up and output,
// the batch thread, the correction link and occupation marks. The reply
// parser is in G2CHCReplies.cpp.
#include "gnss/drivers/binarylog/G2CHC.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/ControllerLink.h"
#include "gnss/drivers/binarylog/DcolPacket.h"

namespace {

// The values 4 and 8 recur below on different scales: instrument type, link type, mode within a
// link, forward mode and command destination. Compare each one only with the field it belongs to.
constexpr int kRover = 4;
constexpr int kReference = 16;
constexpr int kExternalRadio = 2;
constexpr int kInternalRadio = 4;
constexpr int kReceiverModem = 8;
constexpr int kControllerInternet = 1024;
constexpr int kModemNtrip = 8;
constexpr int kNetworkClient = 4;
constexpr int kNtripClient = 8;
constexpr int kToSendCorrectionData = 4;
constexpr int kToBoard = 8;
constexpr int kToModule = 11;
constexpr double kRadians = 0.017453292519943295;

int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : kRover;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

QByteArray fmt(const char* pattern, auto... args)
{
    char buf[256];
    // snprintf returns the length it wanted to write, which can exceed the buffer, so the copy is
    // limited to the 255 characters really there.
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return n < 0 ? QByteArray() : QByteArray(buf, std::min<int>(n, int(sizeof buf) - 1));
}

// The four numbers of a dotted IPv4 address; false for anything else.
bool dottedAddress(const QByteArray& host, int out[4])
{
    const QList<QByteArray> parts = host.split('.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        // toInt alone would take a sign or leading blanks, so the first character must be a digit.
        // The empty check comes before the part is indexed.
        if (!ok || parts[i].isEmpty() || parts[i].size() > 3 || v < 0 || v > 255 || !std::isdigit(uchar(parts[i][0])))
            return false;
        out[i] = v;
    }
    return true;
}

QByteArray text(const char* s, std::size_t size)
{
    return QByteArray(s, qsizetype(strnlen(s, size)));
}

} // namespace

G2CHC::G2CHC(CGPSConfig* config) : G2CHC(config, BumpTiming{}) {}

// The thread starts as the last step because it uses the timing, the events and the atomics from
// its first pass. The period is copied into the lambda.
G2CHC::G2CHC(CGPSConfig* config, BumpTiming timing) : G2Base(config), m_timing(std::move(timing))
{
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
    m_PositionRate = 1;
    SetRawLoggingState(0);
    const int period = m_timing.periodMs;
    m_bumpThread = std::thread([this, period] { bumpThread(period); });
}

G2CHC::~G2CHC()
{
    // The port goes first, so that a batch request the thread is sending
    // ends at once; then the thread.
    Shutdown();
    // The join would wait for ever if the thread were not first told to leave its loop.
    bumpClose();
    if (m_bumpThread.joinable())
        m_bumpThread.join();
}

// ------------------------------------------------------------------ frames

QByteArray G2CHC::CommandFrame(QByteArrayView name, int source, int destination, QByteArrayView data)
{
    // An empty result means the command cannot be framed: the name must be two characters and the
    // data must fit one length byte.
    if (name.size() != 2 || data.size() > 255)
        return {};
    QByteArray f("$$");
    f += name;
    // Source and destination share a byte, source in the high half: source 1 and destination 8
    // give 0x18.
    f += char(((source & 0x0F) << 4) | (destination & 0x0F));
    f += char(data.size());
    f += data;
    unsigned char sum = 0;
    // The check is an XOR that skips the two dollar signs. "RG" from 1 to 8 with one data byte 0
    // gives 0x52 ^ 0x47 ^ 0x18 ^ 0x01 ^ 0x00 = 0x0C.
    for (qsizetype i = 2; i < f.size(); ++i)
        sum ^= static_cast<unsigned char>(f[i]);
    f += char(sum);
    f += "\r\n";
    return f;
}

QByteArray G2CHC::BuildModuleFrame(int code, QByteArrayView data)
{
    // The module frame adds 6 bytes, so 249 is the most that still fits the 255 data bytes of the
    // command frame around it.
    if (data.size() > 249)
        return {};
    // The code is followed by its complement. Unlike in CommandFrame the XOR includes the first
    // byte: code 105 with one data byte 0 gives 0x40 ^ 0x69 ^ 0x96 ^ 0x01 = 0xBE.
    QByteArray f = bytes({0x40, code, ~code, int(data.size()), 0});
    f += data;
    unsigned char sum = 0;
    for (const char c : f)
        sum ^= static_cast<unsigned char>(c);
    f += char(sum);
    return f;
}

QByteArray G2CHC::BuildOutputRecord(int gsofMessage) const
{
    return dcol::GsofOutputRecord(gsofMessage, dcol::GsofRateCode(m_PositionRate.load()));
}

QByteArray G2CHC::BuildDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage) const
{
    // Empty data stands for the output record of gsofMessage. With 255 the packet really goes out
    // without records.
    if (data.isEmpty() && gsofMessage != 255)
        return dcol::BuildDcolPacket(packetType, BuildOutputRecord(gsofMessage), withHeader == 1);
    return dcol::BuildDcolPacket(packetType, data, withHeader == 1);
}

QByteArray G2CHC::BuildOccupationRecord(int type, int week, double secondsOfWeek, double latitude,
                                        double longitude, double height, QByteArrayView payload)
{
    using H = G2BaseHelpers;
    // The length byte counts the type, the 4-byte week, four doubles and the payload, which is 37
    // plus the payload; 218 brings it to 255.
    if (payload.size() > 218)
        return {};
    QByteArray r = bytes({0x01, 0x0B, 0xF4, int(payload.size()) + 37, type});
    H::WriteUInt32(r, r.size(), std::uint32_t(week), ByteOrder::Little);
    for (double v : {secondsOfWeek, latitude, longitude, height})
        H::WriteDouble(r, r.size(), v, ByteOrder::Little);
    r += payload;
    // The sum covers the record from its first byte, and its low 16 bits are appended
    // little-endian.
    unsigned sum = 0;
    for (const char c : r)
        sum += static_cast<unsigned char>(c);
    H::WriteUInt16(r, r.size(), sum & 0xFFFFu, ByteOrder::Little);
    return r;
}

int G2CHC::source(int asked) const
{
    // -1 asks for the default source: 3 when the profile's port number is -1, otherwise 1, also
    // without a profile.
    if (asked != -1)
        return asked;
    const structProfileG2* p = GetProfile();
    return p && p->Port.Port == -1 ? 3 : 1;
}

// Commands to the board and to the module pass through here. The reset flags are set before the
// frame goes out, so that they are already in place when the reply arrives.
int G2CHC::SendFramedCommand(QByteArrayView name, int src, int destination, QByteArrayView data, int wait,
                             int tries, int delayMs, const QList<QByteArray>& secrets)
{
    const QByteArray frame = CommandFrame(name, source(src), destination, data);
    if (frame.isEmpty())
        return kNoReply;
    if (name == "SI")
        m_identityReset = true;
    // The first data byte of RG is the batch size, and 0 stops the output. After a stop, the next
    // request of, say, 10 finds m_outputStopped set, clears it and asks for a reset; the request
    // of 10 after that leaves the reset flag alone.
    if (name == "RG") {
        const int batch = data.isEmpty() ? 0 : static_cast<unsigned char>(data[0]);
        m_batchCount = batch;
        // A new stream starts empty; the next batch of a running one goes
        // on with the message it is in the middle of.
        if (batch == 0 || m_outputStopped.exchange(false))
            m_outputReset = true;
        if (batch == 0)
            m_outputStopped = true;
    }
    // VD carries correction data and waits for no reply; whether the port took the bytes becomes
    // the result.
    if (name == "VD")
        return WritePort(frame.constData(), int(frame.size())) == 1 ? kAccepted : kRefused;
    return SendCommand(frame.constData(), int(frame.size()), wait, tries, delayMs, secrets);
}

int G2CHC::sendText(const QByteArray& line, int wait)
{
    return SendFramedCommand("RZ", -1, kToBoard, line + "\r\n", wait);
}

// Wraps the records in one application-file packet and sends it in pieces of kFramePiece bytes,
// each in its own RZ command. The code returned is that of the last piece. Records too long for
// one packet send nothing and give kNoReply.
int G2CHC::sendPacket(const QByteArray& data, bool withHeader)
{
    const QByteArray packet = dcol::BuildDcolPacket(dcol::kAppFile, data, withHeader);
    if (packet.isEmpty())
        return kNoReply;
    int code = kNoReply;
    for (const QByteArray& piece : dcol::Pieces(packet, kFramePiece))
        code = SendFramedCommand("RZ", -1, kToBoard, piece);
    return code;
}

int G2CHC::module(int code, QByteArrayView data, int wait, int tries, const QList<QByteArray>& secrets)
{
    // The module's frame travels as the data of a VS command. Callers add the returned code to an
    // error count, which relies on an accepted command returning 0.
    return SendFramedCommand("VS", -1, kToModule, BuildModuleFrame(code, data), wait, tries, 1000, secrets);
}

double G2CHC::antennaHeight() const
{
    return Config() ? Config()->GetAntennaHeight(1) : 0.0;
}

int G2CHC::selectedMask() const
{
    // The selection indexes a table of three, so it is checked before use; outside that range the
    // mask is 0.
    const structProfileG2* p = GetProfile();
    if (p && p->Selected_Tolerance >= 0 && p->Selected_Tolerance < 3)
        return p->Tolerance[p->Selected_Tolerance].SVElevation;
    return 0;
}

// ------------------------------------------------------------ batch thread

void G2CHC::bumpThread(int periodMs)
{
    // A period given in the timing wins. Otherwise it comes from the batch size for boards 1 and
    // 2: a batch of 30 gives (30 / 3 + 3) * 1000 = 13000 ms. It is worked out once, when the
    // thread starts.
    int period = periodMs;
    if (period <= 0) {
        const int board = m_boardKind.load();
        period = board == 1 || board == 2 ? int((m_batchSize.load() / 3.0 + 3.0) * 1000.0) : 10000;
    }
    const auto tell = [this](int event, bool sent) {
        if (m_timing.observer)
            m_timing.observer(event, sent);
    };
    for (;;) {
        // The order of the list gives the returned index its meaning: 0 bump, 1 on, 2 off, 3
        // close. On and off only wake the thread and so restart the wait with a full period;
        // m_bumping decides whether a batch is requested.
        const DWORD w = WaitForMultipleEvents({&m_bump, &m_bumpOn, &m_bumpOff, &m_bumpClose}, false, DWORD(period));
        // A timeout is treated like a bump, so the output goes on even when a batch's mark never
        // came.
        if (w == WAIT_TIMEOUT || w == WAIT_OBJECT_0) {
            const bool bumping = m_bumping.load();
            // Not the virtual slot: the thread may run while a derived part
            // is still being built or already gone.
            if (bumping)
                G2CHC::StartPositionOutput();
            // Cleared by hand, so that the next wait blocks again.
            m_bump.Reset();
            tell(0, bumping);
        } else if (w == WAIT_OBJECT_0 + 1) {
            m_bumpOn.Reset();
            tell(1, false);
        } else if (w == WAIT_OBJECT_0 + 2) {
            m_bumpOff.Reset();
            tell(2, false);
        } else {
            m_bumpClose.Reset();
            tell(3, false);
            return;
        }
    }
}

// ----------------------------------------------------------------- session

int G2CHC::OpenSession()
{
    // The framing is set before the first command, because the replies below are cut from the
    // stream by it.
    Port().SetFrameMode(Framing::DoubleDollar, 0);
    Port().SetTerminators("");
    // The reply to ST does not count; SI alone decides whether the session opened.
    SendFramedCommand("ST", -1, kToBoard, bytes({0}));
    const bool identified = SendFramedCommand("SI", -1, kToBoard, {}) == kAccepted;
    StopOutput();
    if (Config()) {
        // A reference, so the bits cleared below change the configuration's own model. A base
        // keeps the internal radio only with radio kind 2, and a rover loses the external one.
        std::uint32_t& links = Config()->CurrentModel.LinkTypes;
        const int type = instrumentType();
        if (type == kReference && m_radioKind.load() != 2)
            links &= ~std::uint32_t(kInternalRadio);
        else if (type == kRover)
            links &= ~std::uint32_t(kExternalRadio);
    }
    return identified ? 1 : 0;
}

int G2CHC::ConfigureReceiver()
{
    // The inactivity check is off while the set-up interrupts the output, and is switched on again
    // at the end.
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    SendFramedCommand("SJ", -1, kToBoard, bytes({0x60, 0x00}));
    if (m_boardKind.load() == 1) {
        // Format 4096 is what StartBaseOutput sends as CMR sub-type 3, which it does for board 1
        // only.
        if (Config())
            Config()->CurrentModel.CorrectionFormats |= 4096u;
    } else if (m_boardKind.load() == 2) {
        sendText("posave off");
    }
    // The steps branch on m_boardKind: packets for 1, text commands for 2. For another kind the
    // log, antenna and mask steps send nothing. RequestReceiverInfo comes last because it ends by
    // starting the output.
    SendLogRequests();
    SetAntenna(nullptr);
    SetElevationMask();
    RequestReceiverInfo();
    Port().InactivityCheck = 1;
    return 1;
}

int G2CHC::PowerOff(int stopOutput, int)
{
    return stopOutput == 1 ? StopOutput() : 1;
}

int G2CHC::SetAntenna(QString*)
{
    // The board is given height 0, so its positions refer to the antenna itself; the antenna
    // height is dealt with on the program's side.
    if (m_boardKind.load() == 1)
        sendPacket(dcol::AntennaRecord(0.0));
    return 1;
}

int G2CHC::SetElevationMask()
{
    const int mask = selectedMask();
    if (m_boardKind.load() == 1) {
        sendPacket(dcol::ElevationMaskRecord(mask));
        sendPacket(dcol::MaskCompanionRecord());
        m_ElevationMask = mask;
    } else if (m_boardKind.load() == 2) {
        // The three commands set the mask for GPS, for GLONASS and for the RTK solution. With a
        // mask of 10 the first line is "ecutoff 10".
        for (const char* c : {"ecutoff %d", "gloecutoff %d", "rtkelevmask user %d"})
            sendText(fmt(c, mask));
    }
    return 1;
}

int G2CHC::RequestReceiverInfo()
{
    // The output pauses so that the two queries are not answered in the middle of a batch, and it
    // starts again whether or not they succeed.
    StopOutput();
    // Both results are stored before they are tested, so SI is sent even when SD fails. If either
    // fails the hardware record is reset, so that no stale values remain.
    const bool status = SendFramedCommand("SD", -1, kToBoard, {}, -1, 3) == kAccepted;
    const bool identity = SendFramedCommand("SI", -1, kToBoard, {}, -1, 3) == kAccepted;
    if (!status || !identity)
        m_Hardware.Reset();
    StartPositionOutput();
    return status && identity ? 1 : 0;
}

int G2CHC::StartPositionOutput()
{
    // On before the request: the batch may come at once, and the mark in it
    // must find the thread bumping.
    bumpOn();
    return SendFramedCommand("RG", -1, kToBoard, bytes({m_batchSize.load()})) == kAccepted ? 1 : 0;
}

int G2CHC::StopOutput()
{
    // Bumping ends before the stop goes out; otherwise the thread could ask for a new batch right
    // after it.
    bumpOff();
    return SendFramedCommand("RG", -1, kToBoard, bytes({0})) == kAccepted ? 1 : 0;
}

int G2CHC::SetPositionRate(int code)
{
    // Stored first, because SendLogRequests reads the rate from here. The output is stopped while
    // the requests change and then restarted.
    m_PositionRate = code;
    StopOutput();
    SendLogRequests();
    StartPositionOutput();
    return 1;
}

int G2CHC::GetRawLogFileName(QString* name)
{
    if (name)
        *name = QStringLiteral("unknown");
    return 1;
}

int G2CHC::SendLogRequests()
{
    if (m_boardKind.load() == 1) {
        QByteArray records;
        // Nine records of 8 bytes and the 7-byte header make 79 bytes, so they fit one packet.
        // They share the rate code of the current position rate.
        for (int message : {1, 6, 8, 9, 11, 12, 48, 35, 2})
            records += BuildOutputRecord(message);
        return sendPacket(records);
    }
    if (m_boardKind.load() != 2)
        return kNoReply;
    const int rate = m_PositionRate.load();
    // Rate code 2 means every 0.5 s, 4 every 0.2 s, and anything else once a second. Only the
    // bestposb log follows it.
    const double interval = rate == 2 ? 0.5 : rate == 4 ? 0.2 : 1.0;
    int code = kNoReply;
    // The two unlogall lines must come first, or they would remove the logs requested after them.
    // The code returned is that of the last line, the bestposb request.
    for (const QByteArray& c : {QByteArray("unlogall thisport"), QByteArray("unlogall com2"),
                                QByteArray("nmeatalker auto"), QByteArray("log gpgga ontime 1"),
                                QByteArray("log gpgsv ontime 10"), QByteArray("log rangecmpb ontime 5"),
                                QByteArray("log psrdopb ontime 1"), QByteArray("log refstationb ontime 10"),
                                fmt("log bestposb ontime %.1f", interval)})
        code = sendText(c);
    return code;
}

int G2CHC::StopCorrectionOutputs(int port)
{
    // Only board 1 is sent anything here; for the others there is nothing to do and the result is
    // 1.
    if (m_boardKind.load() != 1)
        return 1;
    // Rate 0 switches the output off. CMR and RTCM are both sent before the results are combined,
    // so a refused first one does not keep the second from being stopped.
    const bool cmr = sendPacket(dcol::CorrectionOutputRecord(2, port, 0, 0)) == kAccepted;
    const bool rtcm = sendPacket(dcol::CorrectionOutputRecord(3, port, 0, 0x21)) == kAccepted;
    return cmr && rtcm ? 1 : 0;
}

// ------------------------------------------------------------- occupation

int G2CHC::MarkOccupation(int endFlag, const char* name, const char*)
{
    // A begin mark (0) sends a name record, an antenna record and a closing command; an end mark
    // (1) sends the elapsed seconds. Each record carries the time and position of the data read
    // here, so without data nothing is sent and the result is 0. Other flags send nothing and give
    // 1.
    G2Data data;
    if (GetData(data) != 1)
        return 0;
    const G2DataPosition& pos = data.m_Position;
    const G2DateTime when = pos.GetTime();
    int week = 0;
    unsigned seconds = 0;
    DateToGpsTime(when, &week, &seconds);
    const auto record = [&](int type, QByteArrayView payload) {
        return BuildOccupationRecord(type, week, double(seconds), pos.m_Geod.m_Lat, pos.m_Geod.m_Lon,
                                     pos.m_Geod.m_Height, payload);
    };
    const auto fy = [this](QByteArrayView d) { return SendFramedCommand("FY", -1, kToBoard, d) == kAccepted; };
    if (endFlag == 0) {
        m_occupationStart = when;
        // 211 is the longest name that fits. With its length byte the payload is 212, the record 5
        // + 36 + 212 + 2 = 255 bytes, and that is just what CommandFrame accepts.
        QByteArray id = name ? QByteArray(name).left(211) : QByteArray();
        QByteArray begin(1, char(id.size()));
        begin += id;
        QByteArray antenna(1, char(2));
        const float h = float(pos.m_AntennaHeight);
        // The height goes out as a 32-bit float; memcpy takes its bit pattern so that it can be
        // written as a little-endian integer.
        std::uint32_t bits;
        std::memcpy(&bits, &h, sizeof bits);
        WriteUInt32(antenna, 1, bits, ByteOrder::Little);
        antenna += QByteArray(7, '\0');
        // The send stands before "&& ok", so the later frames go out even after an earlier one
        // failed.
        bool ok = fy(record(6, begin));
        ok = fy(record(12, antenna)) && ok;
        ok = fy(bytes({0x00, 0x00, 0x00, 0x89, 0x10})) && ok;
        return ok ? 1 : 0;
    }
    if (endFlag == 1) {
        // Times are in days, hence the factor 86400. The small addition before floor makes up for
        // rounding, so 59.9999999 s counts as 60. A span that is not positive is sent as 0.
        const double span = (when.GetDays() - m_occupationStart.GetDays()) * 86400.0;
        QByteArray end;
        WriteUInt32(end, 0, std::uint32_t(span > 0 ? std::floor(span + 1e-6) : 0), ByteOrder::Little);
        return fy(record(7, end)) ? 1 : 0;
    }
    return 1;
}

// ------------------------------------------------ source table and NTRIP

int G2CHC::GetNtripSourcetableViaReceiver(int)
{
    // The table is fetched over the controller's own internet link, not through the receiver.
    return controllerlink::GetSourcetable(*this);
}

int G2CHC::ConnectNtripViaReceiver(const char* mountpoint, int, int casterNmea)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // The board is told the correction format before the stream opens, so that the first
    // corrections already meet the right input.
    SetRoverCorrectionInput(p->Correction.Message);
    return controllerlink::ConnectNtrip(*this, mountpoint, casterNmea);
}

// --------------------------------------------------------------- data link

int G2CHC::startRadio(int action, int* errors)
{
    // Action 3 sends the module codes that carry no settings; action 4 sends the values held in
    // m_RadioConfig, and other actions only the preparation. The action is handed back so that
    // StartDataLink can go on with rover or base set-up. An unknown radio family gives one error
    // and action 0.
    SendFramedCommand("SJ", -1, kToBoard, bytes({0x3E, 0x03}));
    SendFramedCommand("SG", -1, kToBoard, bytes({0x03}));
    SendFramedCommand("VR", -1, kToBoard, bytes({0x02}));
    *errors += module(105, bytes({0x00}));
    const int family = m_radioKind.load();
    const G2DataRadioConfig& r = m_RadioConfig;
    if (action == 3) {
        WaitText(G2Text(15143));
        if (family == 1) {
            *errors += module(110);
        } else if (family == 2) {
            for (int code : {110, 118, 137, 131, 133, 135})
                *errors += module(code);
        } else {
            *errors = 1;
            return 0;
        }
    } else if (action == 4) {
        WaitText(G2Text(15144));
        if (family == 1) {
            *errors += module(96, bytes({r.GetSelectedProtocol()}));
            const double f = r.m_CurrentFrequency;
            // The frequency in Hz is sent as a count of 12500 Hz steps in two bytes; 3200000 is
            // 256 steps. 460000000 is 36800 steps: high 143, low 36800 - 36608 = 192.
            const int high = int(std::floor(f / 3200000.0));
            const int low = int(f / 12500.0 - 256.0 * high);
            *errors += module(109, bytes({low, high}));
        } else if (family == 2) {
            *errors += module(96, bytes({r.GetSelectedProtocol()}));
            *errors += module(117, bytes({r.GetSelectedPower()}));
            *errors += module(136, bytes({r.GetSelectedBandwidth()}));
            *errors += module(130, bytes({m_code131}));
            *errors += module(134, bytes({r.GetSelectedChannel()}));
        } else {
            *errors = 1;
            return 0;
        }
    }
    return action;
}

int G2CHC::startGsm(int* errors)
{
    // The profile is dereferenced unchecked; StartDataLink has tested it before calling.
    const structProfileG2& p = *GetProfile();
    WaitText(G2Text(15145));
    SendFramedCommand("SG", -1, kToBoard, bytes({0x02}));
    *errors += module(96, bytes({0x00}));
    const structGSMG2& g = p.Mobile.GSM;
    const QByteArray apn = text(g.APN, sizeof g.APN), user = text(g.Username, sizeof g.Username),
                     password = text(g.Password, sizeof g.Password);
    *errors += module(86, apn);
    *errors += module(87, user + '\0' + password, -1, 1, {password});
    // Without the modem's NTRIP mode the access point and login are enough, and the set-up ends
    // here.
    if (p.Mobile.Mode != kModemNtrip)
        return 1;
    // The caster address goes out as four bytes, followed by the port with its high byte first:
    // 2101 becomes 8 and 53.
    int a[4] = {};
    if (!dottedAddress(text(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress), a)) {
        // The module takes the caster by its four numbers only.
        *errors += 1;
        return 0;
    }
    *errors += module(82, bytes({a[0], a[1], a[2], a[3],
                                 p.NTRIP.Port >> 8, p.NTRIP.Port, 1}));
    *errors += module(93, bytes({0x01}));
    *errors += module(105, bytes({0x01}));
    // The login is one data block of zero-terminated texts. Its fixed start contains zeros itself,
    // so its length of 8 is given explicitly; otherwise it would end after "RTCM3".
    const QByteArray casterUser = text(p.NTRIP.Username, sizeof p.NTRIP.Username),
                     casterPassword = text(p.NTRIP.Password, sizeof p.NTRIP.Password);
    *errors += module(107, QByteArray("RTCM3\0m\0", 8) + casterUser + '\0' + casterPassword + '\0', -1, 1,
                      {casterPassword});
    *errors += module(116);
    // Sent with a wait of 0, and its result is left out of the error count.
    module(43, {}, 0);
    Pause(5000);
    // The awaited state and its start tick are set before code 99 is sent, so they are in place
    // for its replies. That command gets up to 240 tries, since the modem may need minutes to
    // connect.
    m_awaitedGsmTick = G2DataSatelliteList::TickCount();
    m_awaitedGsmState = 4;
    *errors += module(99, {}, -1, 240);
    return 1;
}

int G2CHC::startControllerLink(int* errors)
{
    const structProfileG2& p = *GetProfile();
    WaitText(G2Text(92740));
    SendFramedCommand("SJ", -1, kToBoard, bytes({0x3E, 0x01}));
    SendFramedCommand("SG", -1, kToBoard, bytes({0x02}));
    SendFramedCommand("VR", -1, kToBoard, bytes({0x02}));
    *errors += module(105, bytes({0x00}));
    G2Internet& net = Internet();
    // The forward mode is set before connecting, so that it holds from the first data on.
    net.ForwardMode = kToSendCorrectionData;
    // Starts at 1, so an internet mode other than the two below adds no error.
    int result = 1;
    if (p.Internet.Mode == kNetworkClient) {
        net.SetNetworkClient(p.Network.IPAddress, p.Network.Port, p.Network.Username, p.Network.Password,
                             p.Network.NMEA);
        result = net.Connect(kNetworkClient);
    } else if (p.Internet.Mode == kNtripClient) {
        WaitText(G2Text(92740));
        // Only the source table is fetched here; the stream opens in ConnectNtripViaReceiver once
        // a mountpoint is chosen.
        result = net.GetSourcetable(p.NTRIP.IPAddress, p.NTRIP.Port, &m_Sourcetable);
    }
    if (result != 1)
        *errors += 1;
    return 1;
}

int G2CHC::StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    // Output and inactivity check are off during the set-up. Each return below this point must
    // restart the output and switch the check on again.
    Port().InactivityCheck = 0;
    StopOutput();
    int errors = 0;
    const int link = p->Correction.Mode;
    switch (link) {
    case kExternalRadio:
        SendFramedCommand("SJ", -1, kToBoard, bytes({0x3E, 0x01}));
        SendFramedCommand("SG", -1, kToBoard, bytes({0x02}));
        SendFramedCommand("VR", -1, kToBoard, bytes({0x02}));
        errors += module(105, bytes({0x00}));
        Pause(1000);
        break;
    case kInternalRadio:
        // The action may come back as 0, which keeps the rover and base step below from running.
        action = startRadio(action, &errors);
        break;
    case kReceiverModem:
        startGsm(&errors);
        break;
    case kControllerInternet:
        startControllerLink(&errors);
        break;
    default:
        break;
    }
    if (errors == 0) {
        // Action 1 sets up a rover and 2 a base. Modem and controller links are left out; for a
        // stream opened through ConnectNtripViaReceiver the rover's input is set there.
        if (link != 1 && link != kReceiverModem && link != kControllerInternet && (action == 1 || action == 2)) {
            WaitText(G2Text(15150));
            const int done = action == 1 ? SetRoverCorrectionInput(p->Correction.Message)
                                         : StartBaseOutput(latitude, longitude, height, stationId);
            if (done != 1) {
                StartPositionOutput();
                Port().InactivityCheck = 1;
                return 0;
            }
        }
        // Saved after the commands above, so that the stored configuration includes them.
        if (m_boardKind.load() == 2)
            sendText("saveconfig");
    }
    StartPositionOutput();
    // The link counts as running only once it was set up.
    m_AlertFlag = errors == 0 ? 1 : 0;
    Port().InactivityCheck = 1;
    return errors == 0 ? 1 : 0;
}

int G2CHC::StopDataLink()
{
    Internet().Disconnect();
    // Both results are stored first, so the correction outputs are stopped even when SG is
    // refused.
    const bool stopped = SendFramedCommand("SG", -1, kToBoard, bytes({0x02})) == kAccepted;
    const bool outputs = StopCorrectionOutputs(1) == 1;
    m_AlertFlag = 0;
    return stopped && outputs ? 1 : 0;
}

// ---------------------------------------------------------- rover and base

int G2CHC::SetRoverCorrectionInput(int format)
{
    const int stopped = StopCorrectionOutputs(1);
    if (m_boardKind.load() == 2) {
        // Takes back a position fixed by earlier base use, which a moving rover must not keep.
        sendText("fix none");
        // The character names the input format: 'J' for RTCM 2, 'j' for RTCM 3 and '*' for both
        // CMR formats. With another format no RM is sent. The replies do not affect the result,
        // which tells only whether the old outputs stopped.
        const int input = format == 1 ? 'J' : format == 2 ? 'j' : format == 4 || format == 8 ? '*' : 0;
        if (input != 0)
            SendFramedCommand("RM", -1, kToBoard, bytes({input}), 20);
    }
    return stopped;
}

// Latitude and longitude come in degrees. Board 1 gets packets and its result needs each of them
// accepted; board 2 gets text lines, and its result is only that of stopping the old outputs.
int G2CHC::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    const int stopped = StopCorrectionOutputs(1);
    if (!p)
        return stopped;
    const int format = p->Correction.Message;
    const double antenna = antennaHeight();
    if (m_boardKind.load() == 1) {
        // The packet takes radians, and the antenna height is added because the board was set to
        // an antenna height of 0.
        const bool station = sendPacket(dcol::ReferenceStationRecord(stationId, latitude * kRadians,
                                                                     longitude * kRadians, height + antenna)) ==
                             kAccepted;
        int type = 0, sub = 0;
        switch (format) {
        case 1:
            type = 3;
            // The RTCM 2 message choice becomes a sub-type: 1 gives 9, 2 gives 10 and 4 gives 11.
            sub = p->Correction.MsgRTCM == 1 ? 9 : p->Correction.MsgRTCM == 2 ? 10 : p->Correction.MsgRTCM == 4 ? 11 : 0;
            break;
        case 2: type = 3; sub = 0x21; break;
        case 4: type = 2; sub = 2; break;
        case 8: type = 2; sub = 0; break;
        case 4096: type = 2; sub = 3; break;
        default: break;
        }
        Pause(1000);
        // Port 1, rate code 3, which is once a second.
        const bool output = sendPacket(dcol::CorrectionOutputRecord(type, 1, 3, sub)) == kAccepted;
        return stopped == 1 && station && output ? 1 : 0;
    }
    if (m_boardKind.load() != 2)
        return stopped;
    const char* port = "com2";
    // Here the position stays in degrees. unlogall must come before the log lines for the same
    // port, which it would otherwise remove.
    QList<QByteArray> c = {fmt("fix position %.10lf %.10lf %.4lf", latitude, longitude, height + antenna),
                           fmt("unlogall %s", port),
                           fmt("com %s 9600", port),
                           "log com2 bestposb ontime 5",
                           "log com2 rawephemb ontime 60",
                           "log com2 glorawephemb ontime 80",
                           "log com2 rangecmpb ontime 1",
                           "log com2 timeb ontime 1",
                           "log com2 gpgga ontime 1"};
    // Puts the port name into a pattern that holds exactly one %s.
    const auto log = [&](const char* pattern) { return fmt(pattern, port); };
    switch (format) {
    case 1:
        c += {log("interfacemode %s novatel rtcm off"), fmt("dgpstxid rtcm \"%d\"", stationId),
              log("log %s rtcm3b ontime 15.0"), log("log %s rtcm22b ontime 15.0")};
        // Choice 4 sends both observation sets that 1 and 2 send singly.
        if (p->Correction.MsgRTCM == 1)
            c += log("log %s rtcm1819b ontime 1.0");
        else if (p->Correction.MsgRTCM == 2)
            c += log("log %s rtcm1b ontime 1.0");
        else if (p->Correction.MsgRTCM == 4)
            c += {log("log %s rtcm1b ontime 1.0"), log("log %s rtcm1819b ontime 1.0")};
        break;
    case 2:
        c += {log("interfacemode %s novatel rtcmv3 off"), fmt("dgpstxid rtcmv3 \"%d\"", stationId),
              log("log %s rtcm1002b ontime 1"), log("log %s rtcm1004b ontime 1"), log("log %s rtcm1010b ontime 1"),
              log("log %s rtcm1012b ontime 1"), log("log %s rtcm1006b ontime 10"), log("log %s rtcm1033b ontime 10")};
        break;
    case 4:
        c += {log("interfacemode %s novatel cmr off"), fmt("dgpstxid cmr \"%d\"", stationId),
              log("log %s cmrobsb ontime 1"), log("log %s cmrgloobsb ontime 1"), log("log %s cmrrefb ontime 10"),
              log("log %s cmrdescb ontime 10.0")};
        break;
    case 8:
        // Differs from format 4 in sending cmrplusb once a second in place of the cmrrefb and
        // cmrdescb logs.
        c += {log("interfacemode %s novatel cmr off"), fmt("dgpstxid cmr \"%d\"", stationId),
              log("log %s cmrobsb ontime 1"), log("log %s cmrgloobsb ontime 1"), log("log %s cmrplusb ontime 1")};
        break;
    default:
        break;
    }
    // Sent in list order, since the interface mode and station id must be set before their logs
    // start.
    for (const QByteArray& line : c)
        sendText(line);
    return stopped;
}

unsigned G2CHC::GetLinkInfoFields()
{
    // A base has no link fields to show, whatever its board.
    if (instrumentType() == kReference)
        return 0;
    switch (m_boardKind.load()) {
    case 1: return 0x64;
    case 2: return 0x65;
    default: return 0;
    }
}

int G2CHC::SendCorrectionData(const char* data, int length)
{
    if (!data || length <= 0)
        return 1;
    // The pieces keep the order of the stream, and since VD waits for no reply a correction is not
    // held up by the previous one. The result is 1 even if the port refused a piece.
    for (const QByteArray& piece : dcol::Pieces(QByteArrayView(data, length), kFramePiece))
        SendFramedCommand("VD", -1, kToBoard, piece);
    return 1;
}
