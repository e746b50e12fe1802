// The QARN driver's operations: caret commands, board set-up and output,
// raw logging, occupation marks, the correction link, base position and the
// tilt and compass calibrations. The scanner and reply parser are in
// G2QARNReplies.cpp.
#include "gnss/drivers/binarylog/G2QARN.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/CaretFrame.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/binarylog/ControllerBoard.h"
#include "gnss/drivers/binarylog/DcolPacket.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"

namespace {

using H = G2BaseHelpers;

constexpr int kRover = 4;
constexpr int kInternalRadio = 4;
constexpr int kReceiverModem = 8;
constexpr int kControllerInternet = 1024;
constexpr int kModemNtripServer = 8192;
constexpr double kRadians = 0.017453292519943295;
constexpr double kDegrees = 57.29577951308232;

// The models with a tilt and magnetometer sensor.
bool tiltModel(std::uint32_t m)
{
    return board::OneOf(m, {0x20004u, 0x10000004u, 0x40000100u});
}

// A length byte and the text (cut to 255 bytes, as one byte counts it).
QByteArray counted(const QByteArray& t)
{
    const QByteArray cut = t.left(255);
    return QByteArray(1, char(cut.size())) + cut;
}

QByteArray zeroFilled(const char* name, int size)
{
    QByteArray out(size, '\0');
    if (name)
        std::memcpy(out.data(), name, std::min<std::size_t>(std::size_t(size), strnlen(name, std::size_t(size))));
    return out;
}

void appendFloat(QByteArray& out, double value, ByteOrder order)
{
    const float f = float(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    H::WriteUInt32(out, out.size(), bits, order);
}

int baudCode(int baud)
{
    switch (baud) {
    case 4800: return 0;
    case 9600: return 1;
    case 19200: return 2;
    case 57600: return 4;
    case 115200: return 5;
    default: return 3;
    }
}

} // namespace

G2QARN::G2QARN(CGPSConfig* config) : G2Base(config)
{
    m_PositionRate = 1;
}

G2QARN::~G2QARN()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

// ----------------------------------------------------------------- helpers

std::uint32_t G2QARN::model() const
{
    return board::Model(*this);
}

// The models of the controller's own make: no second board, other
// information slots, no bandwidth list.
bool G2QARN::ownModel() const
{
    return board::OneOf(model(), {0x40000008u, 0x40000040u, 0x40000080u, 0x40000100u, 0x80410002u});
}

bool G2QARN::receiverLogs() const
{
    const structProfileG2* p = GetProfile();
    return Config() && p && Config()->GetCurrentModel().RawLoggingKind == 8 && p->RawLogging.Active == 1;
}

int G2QARN::selectedMask() const
{
    return board::SelectedMask(GetProfile());
}

double G2QARN::antennaHeight(int measureType) const
{
    return Config() ? Config()->GetAntennaHeight(measureType) : 0.0;
}

int G2QARN::SendCaretCommand(int code, QByteArrayView data, int wait, QByteArray* reply,
                             const QList<QByteArray>& secrets)
{
    const QByteArray frame = G2BuildCaretFrame(m_leadByte.load(), code, data);
    if (frame.isEmpty())
        return 0;
    int replyWait = -1;
    if (code == 11)
        replyWait = wait;
    else if (code == 24 || code == 25 || code == 27 || code == 50)
        replyWait = 30;
    else if (code == 67 || code == 68)
        replyWait = 10;
    {
        std::lock_guard<std::mutex> g(m_replyLock);
        m_ModuleLength = 0;
    }
    Internet().SetPaused(1);
    ReplyVerdict result = kNoReply;
    // A board command is never repeated: the board may have taken it.
    const int tries = code == 11 ? 1 : 5;
    for (int t = 0; t < tries; ++t) {
        Pause(100);
        result = SendCommand(frame.constData(), int(frame.size()), replyWait, 1, 1000, secrets);
        Pause(100);
        if (result != kNoReply)
            break;
    }
    Internet().SetPaused(0);
    if (result == kAccepted && reply) {
        std::lock_guard<std::mutex> g(m_replyLock);
        *reply = QByteArray(m_ModuleBuffer, m_ModuleLength);
    }
    return result == kAccepted ? 1 : 0;
}

int G2QARN::SendCaretCommand(int code, const char* data, int length, int wait, char* replyBuffer, int* replyLength)
{
    if (length < 0 || (length > 0 && !data))
        return 0;
    QByteArray reply;
    const int accepted = SendCaretCommand(code, QByteArrayView(data, length), wait, &reply);
    if (accepted == 1 && replyBuffer && replyLength) {
        std::memcpy(replyBuffer, reply.constData(), std::size_t(reply.size()));
        *replyLength = int(reply.size());
    }
    return accepted;
}

int G2QARN::SendBoardText(const QByteArray& t, int wait)
{
    if (t.size() >= 256)
        return 1;
    return SendCaretCommand(11, t, wait) == 1 ? 0 : 1;
}

int G2QARN::boardText(const char* t)
{
    // The board's replies are not read: nothing waits for them.
    return SendBoardText(QByteArray(t) + "\r\n", 0);
}

QByteArray G2QARN::BuildDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage) const
{
    if (data.isEmpty() && gsofMessage != 255)
        return dcol::BuildDcolPacket(packetType, dcol::GsofOutputRecord(gsofMessage, 3, 0), withHeader == 1);
    return dcol::BuildDcolPacket(packetType, data, withHeader == 1);
}

int G2QARN::SendDcolPacket(int packetType, QByteArrayView data, int withHeader, int gsofMessage, int wait)
{
    if (data.size() >= 256)
        return 1;
    const QByteArray packet = BuildDcolPacket(packetType, data, withHeader, gsofMessage);
    if (packet.isEmpty())
        return 1;
    return SendCaretCommand(11, packet, wait) == 1 ? 0 : 1;
}

int G2QARN::appFile(QByteArrayView records, int wait)
{
    return SendDcolPacket(dcol::kAppFile, records, 1, 255, wait);
}

// ----------------------------------------------------------------- session

int G2QARN::OpenSession()
{
    Port().SetFrameMode(Framing::Raw, 0);
    StopOutput();
    m_outputStopDepth = 0;
    return SendCaretCommand(1, {}) == 1 ? 1 : 0;
}

int G2QARN::ConfigureReceiver()
{
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    // The board kind first: antenna and mask go to the board it names, so
    // the first connection sets them too.
    SendCaretCommand(6, {});
    SendCaretCommand(26, {});
    StopOutput();
    SetAntenna(nullptr);
    SetElevationMask();
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou | G2SysSbas;
    if (board::InstrumentType() == kRover) {
        const std::uint32_t m = model();
        if (Config() && board::OneOf(m, {0x20004u, 0x10000004u}))
            Config()->CurrentModel.LinkTypes &= ~std::uint32_t(2);
        if (board::OneOf(m, {0x40000008u, 0x40000040u, 0x80410002u}))
            WaitNotice(G2Text(26185));
    }
    Port().InactivityCheck = 1;
    return 1;
}

int G2QARN::PowerOff(int stopOutput, int)
{
    return SharedPowerOff(*this, stopOutput);
}

int G2QARN::SetAntenna(QString*)
{
    if (m_boardKind.load() == 1)
        appFile(dcol::AntennaRecord(0.0));
    else if (m_boardKind.load() == 2)
        boardText("rtkantenna unknown disable");
    return 1;
}

int G2QARN::SetElevationMask()
{
    const int mask = selectedMask();
    if (m_boardKind.load() == 1) {
        const QByteArray companion = dcol::MaskCompanionRecord();
        if (appFile(companion) != 0)
            return 0;
        if (appFile(companion + board::Bytes({1, 8, mask, 1, 0x63, 0, 0, 0, 0, 0})) != 0)
            return 0;
    } else if (m_boardKind.load() == 2) {
        boardText(board::Printed("elevationcutoff all %d", mask).constData());
        boardText("undulation user 0");
    }
    m_ElevationMask = mask;
    return 1;
}

int G2QARN::RequestReceiverInfo()
{
    StopOutput();
    bool all = true;
    QList<int> codes = {1, 2, 3, 4, 5};
    if (!ownModel())
        codes += {17, 18};
    for (int code : codes)
        all = SendCaretCommand(code, {}) == 1 && all;
    StartPositionOutput();
    if (all)
        return 1;
    m_Hardware.Reset();
    return 0;
}

// ------------------------------------------------------------------ output

int G2QARN::StartPositionOutput()
{
    int result = 1;
    if (m_outputStopDepth.load() <= 1) {
        if (m_boardKind.load() == 1) {
            QByteArray records;
            for (int message : {1, 6, 8, 9, 11, 12, 48, 35, 2})
                records += dcol::GsofOutputRecord(message, 3, 0);
            bool sent = false;
            for (int t = 0; t < 3 && !sent; ++t)
                sent = appFile(records, 1) == 0;
            result = sent ? 1 : 0;
        } else if (m_boardKind.load() == 2) {
            for (const char* log : {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0",
                                    "log satvis2b ontime 10.0", "log bestsatsb ontime 2.0",
                                    "log refstationinfob onchanged"})
                boardText(log);
        }
    }
    int depth = m_outputStopDepth.load();
    while (!m_outputStopDepth.compare_exchange_weak(depth, std::max(0, depth - 1))) {
    }
    return result;
}

int G2QARN::StopOutput()
{
    int result = 1;
    if (m_boardKind.load() == 1) {
        result = appFile(dcol::OutputsOffRecord(0)) == 0 ? 1 : 0;
    } else if (m_boardKind.load() == 2) {
        for (int i = 0; i < 3; ++i)
            boardText("unlogall thisport");
    }
    ++m_outputStopDepth;
    return result;
}

// ------------------------------------------------------------- raw logging

int G2QARN::GetRawLogFileName(QString* name)
{
    QByteArray reply;
    if (SendCaretCommand(137, {}, -1, &reply) != 1) {
        if (name)
            name->clear();
        return 0;
    }
    QString found;
    if (reply.size() > 4) {
        const int n = std::min<int>(static_cast<unsigned char>(reply[3]), int(reply.size()) - 5);
        if (n > 0 && reply[4] != 0)
            found = H::ExtractString(reply, 4, n);
    }
    if (name)
        *name = found;
    return 1;
}

int G2QARN::StartRawLogging(const char* name, int, int)
{
    QByteArray d(1, char(1));
    d += zeroFilled(name, 8);
    d += char(1);
    appendFloat(d, antennaHeight(2), ByteOrder::Little);
    d += zeroFilled(name, 8);
    d += char(8);
    return SendCaretCommand(135, d) == 1 ? 1 : 0;
}

int G2QARN::StopRawLogging()
{
    const bool stopped = SendCaretCommand(138, {}) == 1;
    QByteArray d(23, '\0');
    d[0] = 1;
    d[9] = 1;
    d[22] = 8;
    const bool closed = SendCaretCommand(135, d) == 1;
    return stopped && closed ? 1 : 0;
}

// -------------------------------------------------------------- occupation

int G2QARN::MarkOccupation(int type, const char* name, const char*)
{
    const bool named = name && name[0] != '\0';
    if (type == 0) {
        G2Data data;
        if (!named || GetData(data) != 1)
            return 1;
        const G2DataPosGeod& g = data.m_Position.m_Geod;
        double x = 0, y = 0, z = 0;
        CGPSPosition* service = driverServices().positionService ? driverServices().positionService() : nullptr;
        if (!service || service->LlhToXyz(g.m_Lat, g.m_Lon, g.m_Height, &x, &y, &z) != 1)
            CGPSPosition::GeodeticToGeocentric(g.m_Lat, g.m_Lon, g.m_Height, &x, &y, &z);
        QByteArray d = board::Bytes({4, 1, 0, 0, 0, 0});
        d += zeroFilled(name, 8);
        d += char(1);
        appendFloat(d, antennaHeight(2), ByteOrder::Little);
        for (double v : {x, y, z})
            H::WriteDouble(d, d.size(), v, ByteOrder::Little);
        return SendCaretCommand(136, d) == 1 ? 1 : 0;
    }
    if (type == 1 && named) {
        QByteArray d(43, '\0');
        d[0] = 4;
        d[1] = 2;
        d[14] = 1;
        return SendCaretCommand(136, d) == 1 ? 1 : 0;
    }
    return 1;
}

// ------------------------------------------------- source table and NTRIP

int G2QARN::GetNtripSourcetableViaReceiver(int)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray host = board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress);
    if (p->Correction.Mode == kReceiverModem) {
        if (m_Sourcetable.GetCount() > 0)
            return 1;
        StopOutput();
        const bool routed = SendCaretCommand(8, board::Bytes({0})) == 1;
        QByteArray d(1, '\0');
        d += counted(host);
        H::WriteUInt16(d, d.size(), p->NTRIP.Port, ByteOrder::Big);
        d += board::Bytes({0, 0});
        const bool fetched = SendCaretCommand(50, d) == 1;
        if (!routed || !fetched)
            StopDataLink();
        StartPositionOutput();
        return routed && fetched ? 1 : 0;
    }
    if (p->Correction.Mode == kControllerInternet) {
        m_Sourcetable.RemoveAll();
        return Internet().GetSourcetable(host.constData(), p->NTRIP.Port, &m_Sourcetable) == 1 ? 1 : 0;
    }
    return 1;
}

int G2QARN::ConnectNtripViaReceiver(const char* mountpoint, int, int casterNmea)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const QByteArray host = board::Text(p->NTRIP.IPAddress, sizeof p->NTRIP.IPAddress);
    const QByteArray user = board::Text(p->NTRIP.Username, sizeof p->NTRIP.Username);
    const QByteArray password = board::Text(p->NTRIP.Password, sizeof p->NTRIP.Password);
    const QByteArray mount = mountpoint ? QByteArray(mountpoint) : QByteArray();
    if (p->Correction.Mode == kReceiverModem) {
        StopOutput();
        bool ok = SendCaretCommand(8, board::Bytes({0})) == 1;
        if (!mount.isEmpty()) {
            QByteArray d(1, '\0');
            d += counted(host);
            H::WriteUInt16(d, d.size(), p->NTRIP.Port, ByteOrder::Big);
            d += counted(mount) + counted(user) + counted(password);
            d += char(0);
            ok = SendCaretCommand(56, d, -1, nullptr, {user, password}) == 1 && ok;
            if (!ok)
                StopDataLink();
            else
                SetRoverCorrectionInput(p->Correction.Message);
        }
        StartPositionOutput();
        return ok ? 1 : 0;
    }
    if (p->Correction.Mode == kControllerInternet) {
        StopOutput();
        G2Internet& net = Internet();
        net.RemoveAllCasters();
        net.AddCaster(host.constData(), p->NTRIP.Port, mount.constData(), user.constData(), password.constData(),
                      casterNmea, 1.0, 1, 3, 1);
        const bool connected = net.Connect(8) == 1;
        if (connected)
            SetRoverCorrectionInput(p->Correction.Message);
        StartPositionOutput();
        return connected ? 1 : 0;
    }
    return 1;
}

// --------------------------------------------------------------- data link

int G2QARN::radioLink(int action, int* failures, bool* success)
{
    if (action == 1 || action == 2 || action == 3) {
        WaitText(G2Text(92960));
        if (SendCaretCommand(24, board::Bytes({0})) != 1 || SendCaretCommand(25, board::Bytes({1})) != 1) {
            ++*failures;
            return 0;
        }
    }
    G2DataRadioConfig& r = m_RadioConfig;
    if (action == 1 || action == 2 || action == 0) {
        *success = true;
        return 1;
    }
    if (action == 3) {
        WaitText(G2Text(15143));
        r.Reset();
        QByteArray reply;
        if (SendCaretCommand(66, {}, -1, &reply) != 1 || reply.size() < 5) {
            ++*failures;
            return 0;
        }
        const auto u = [&](int i) { return static_cast<unsigned char>(reply[i]); };
        const int kind = u(4);
        if ((kind == 0 || kind == 2 || kind == 7) && reply.size() == 8) {
            r.SetInfoLine1(QStringLiteral("Model"), QStringLiteral("Pacific Crest"));
            r.RemoveAllProtocols();
            static const char* const names[] = {"Transparent (timeout)", "Transparent (char)", "Packet",
                                                "Auto-repeater", "Fast Asynchronous", "TrimMark II/IIe",
                                                "TrimTalk 450s"};
            for (int i = 0; i < 7; ++i)
                r.AddProtocol(i, QString::fromLatin1(names[i]), 0);
            r.SelectProtocol(u(5));
            r.RemoveAllChannels();
            for (int i = 0; i < 16; ++i)
                r.AddChannel(i, QString::number(i), 0.0, 0);
            r.SelectChannel(u(6));
            *success = true;
            return 1;
        }
        if (kind == 32 && (reply.size() == 11 || reply.size() == 12)) {
            const int protocol = u(5);
            const std::uint32_t bits = H::ReadUInt32(reply, 6, ByteOrder::Big);
            float mhz;
            std::memcpy(&mhz, &bits, sizeof mhz);
            const float hz = std::isfinite(mhz) ? float(double(mhz) * 1000000.0) : 0.0f;
            r.m_CurrentFrequency = double(hz);
            r.m_CurrentFrequencyPresent = 1;
            const int type = m_radioType.load();
            if (type == 2)
                r.SetInfoLine1(QStringLiteral("Model"), QStringLiteral("SATEL"));
            else if (type == 5)
                r.SetInfoLine1(QStringLiteral("Model"), QStringLiteral("HX"));
            r.RemoveAllProtocols();
            r.AddProtocol(48, QStringLiteral("SATEL 3AS"), 0);
            r.AddProtocol(49, QStringLiteral("PacCrest 4FSK"), 0);
            r.AddProtocol(50, QStringLiteral("PacCrest GMSK"), 0);
            r.AddProtocol(51, QStringLiteral("TrimTalk"), 0);
            r.SelectProtocol(protocol);
            r.RemoveAllBandwidths();
            if (u(3) >= 7 && !ownModel()) {
                r.AddBandwidth(1, QStringLiteral("6.25kHz"), 0);
                r.AddBandwidth(2, QStringLiteral("12.5kHz"), 0);
                r.AddBandwidth(3, QStringLiteral("20kHz"), 0);
                r.AddBandwidth(4, QStringLiteral("25kHz"), 0);
                r.SelectBandwidth(u(10));
            }
            *success = true;
            return 1;
        }
        ++*failures;
        return 0;
    }
    if (action == 4) {
        WaitText(G2Text(15144));
        const int type = m_radioType.load();
        bool written = false;
        if (type == 1 || type == 4) {
            written = SendCaretCommand(67, board::Bytes({r.GetSelectedChannel()})) == 1;
        } else if (type == 2 || type == 5) {
            QByteArray d(1, char(r.GetSelectedProtocol() - 48));
            appendFloat(d, r.m_CurrentFrequency * 0.000001, ByteOrder::Big);
            if (r.GetBandwidthCount() > 0)
                d += char(r.GetSelectedBandwidth());
            written = SendCaretCommand(68, d) == 1;
        } else {
            // Nothing was written: the radio keeps running as it was.
            ++*failures;
            return 0;
        }
        // The radio takes the new settings at its next power-up.
        SendCaretCommand(25, board::Bytes({0}));
        Pause(5000);
        SendCaretCommand(25, board::Bytes({1}));
        if (!written)
            ++*failures;
        *success = true;
        return written ? 1 : 0;
    }
    return 1;
}

int G2QARN::gsmLink(int* failures, bool* success)
{
    const structProfileG2& p = *GetProfile();
    m_Sourcetable.RemoveAll();
    WaitText(G2Text(15145));
    const structGSMG2& g = p.Mobile.GSM;
    const QByteArray apn = board::Text(g.APN, sizeof g.APN), user = board::Text(g.Username, sizeof g.Username),
                     password = board::Text(g.Password, sizeof g.Password);
    const auto step = [&](int code, const QByteArray& d, const QList<QByteArray>& secrets = {}) {
        if (SendCaretCommand(code, d, -1, nullptr, secrets) == 1)
            return true;
        ++*failures;
        return false;
    };
    if (!step(25, board::Bytes({0})) || !step(8, board::Bytes({0})) || !step(35, board::Bytes({0x82})) ||
        !step(33, counted(user) + counted(password), {user, password}) || !step(34, counted(apn)))
        return 0;
    WaitText(G2Text(92961));
    if (!step(24, board::Bytes({1})) || !step(8, board::Bytes({0})))
        return 0;
    WaitText(G2Text(92846));
    bool signal = false;
    for (int i = 0; i < 30 && !signal; ++i) {
        QByteArray reply;
        if (SendCaretCommand(40, {}, -1, &reply) == 1 && reply.size() == 6 &&
            static_cast<unsigned char>(reply[4]) <= 31) {
            signal = true;
        } else {
            Pause(1000);
        }
    }
    if (!signal) {
        ++*failures;
        return 0;
    }
    if (p.Mobile.Mode == kModemNtripServer) {
        QByteArray d(1, char(3));
        d += counted(board::Text(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress));
        H::WriteUInt16(d, d.size(), p.NTRIP.Port, ByteOrder::Big);
        d += counted(board::Text(p.NTRIP.CasterMountpoint, sizeof p.NTRIP.CasterMountpoint));
        d += board::Bytes({0, 0, 0});
        if (!step(56, d))
            return 0;
        *success = true;
    }
    return 1;
}

int G2QARN::controllerLink(int* failures)
{
    structProfileG2& p = *GetProfile();
    p.Correction.Port.Port = 2;
    if (SendCaretCommand(25, board::Bytes({0})) != 1)
        ++*failures;
    if (SendCaretCommand(24, board::Bytes({0})) != 1)
        ++*failures;
    G2Internet& net = Internet();
    net.ForwardMode = 2;
    const QByteArray host = board::Text(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress);
    if (net.GetSourcetable(host.constData(), p.NTRIP.Port, &m_Sourcetable) != 1)
        ++*failures;
    return 1;
}

int G2QARN::StartDataLink(int action, HWND, double latitude, double longitude, double height, int stationId)
{
    structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    int failures = 0;
    bool success = false;
    bool ended = false;
    Port().InactivityCheck = 0;
    StopOutput();
    if (p->Correction.Port.Port == 1)
        SendCaretCommand(115, board::Bytes({baudCode(p->Correction.Port.Baud)}));
    const int link = p->Correction.Mode;
    switch (link) {
    case 2:
        success = true;
        break;
    case kInternalRadio:
        if (p->Correction.Port.Port == 2)
            ended = radioLink(action, &failures, &success) == 0;
        else
            success = true;
        break;
    case kReceiverModem:
        ended = gsmLink(&failures, &success) == 0;
        break;
    case kControllerInternet:
        controllerLink(&failures);
        break;
    default:
        break;
    }
    if (!ended && link != 1) {
        if (action == 1 && success) {
            WaitText(G2Text(15150));
            if (SetRoverCorrectionInput(p->Correction.Message) != 1)
                ++failures;
        } else if (action == 2) {
            WaitText(G2Text(15150));
            if (StartBaseOutput(latitude, longitude, height, stationId) != 1)
                ++failures;
        }
    }
    StartPositionOutput();
    // The link counts as running only once it was set up.
    m_AlertFlag = failures == 0 ? 1 : 0;
    Port().InactivityCheck = 1;
    return failures == 0 ? 1 : 0;
}

int G2QARN::StopDataLink()
{
    Internet().Disconnect();
    StopOutput();
    SendCaretCommand(8, board::Bytes({0}));
    SendCaretCommand(25, board::Bytes({0}));
    SendCaretCommand(24, board::Bytes({0}));
    StartPositionOutput();
    if (receiverLogs())
        StopRawLogging();
    m_AlertFlag = 0;
    return 1;
}

// ---------------------------------------------------------- rover and base

int G2QARN::SetRoverCorrectionInput(int format)
{
    StopOutput();
    int result = 1;
    if (format == -1) {
        if (m_boardKind.load() == 2)
            boardText("fix none");
    } else if (const structProfileG2* p = GetProfile()) {
        if (receiverLogs())
            StartRawLogging(p->RawLogging.Filename, 0, 0);
        int routing = 0x02;
        if (p->Correction.Port.Port == 1)
            routing = 0x82;
        else if (p->Correction.Mode == kInternalRadio)
            routing = 0x12;
        else if (p->Correction.Mode == kReceiverModem)
            routing = 0x22;
        else if (p->Correction.Mode == kControllerInternet)
            routing = 0x42;
        const int code = format == 2 ? 1 : format == 4 || format == 8 ? 2 : 0;
        result = SendCaretCommand(8, board::Bytes({routing, code, 0xFF, selectedMask(), 0x63})) == 1 ? 1 : 0;
        // The controller restarts its data port.
        Pause(13000);
    } else {
        result = 0;
    }
    StartPositionOutput();
    return result;
}

int G2QARN::StartBaseOutput(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    SetElevationMask();
    StopOutput();
    const double sentHeight = height + antennaHeight(1);
    const int board = m_boardKind.load();
    const int format = p->Correction.Message;
    int code = 1;
    switch (format) {
    case 1: code = 0; break;
    case 4: code = 2; break;
    case 8: code = 3; break;
    case 4096: code = board == 1 ? 4 : 1; break;
    default: break;
    }
    bool station = false;
    if (board == 1) {
        QByteArray d = board::Bytes({code, stationId});
        d += QByteArray(" Base    ");
        H::WriteDouble(d, d.size(), latitude * kRadians, ByteOrder::Big);
        H::WriteDouble(d, d.size(), longitude * kRadians, ByteOrder::Big);
        H::WriteDouble(d, d.size(), sentHeight, ByteOrder::Big);
        Pause(1000);
        station = SendCaretCommand(114, d) == 1;
    } else if (board == 2) {
        const QByteArray t = board::Printed("%.8lf %.8lf %.3lf", latitude, longitude, sentHeight);
        QByteArray d = board::Bytes({code, stationId, int(t.size())});
        d += t;
        d += char(0);
        station = SendCaretCommand(114, d) == 1;
    } else {
        // Nothing was sent: the base does not run, and says so.
        Pause(5000);
        StartPositionOutput();
        return 0;
    }
    const bool logs = receiverLogs();
    int routing;
    if (p->Correction.Port.Port == 1)
        routing = (p->Correction.Mode == kReceiverModem ? 0 : 0x80) + (logs ? 5 : 1);
    else if (p->Correction.Mode == kReceiverModem)
        routing = logs ? 0x25 : 0x21;
    else
        routing = logs ? 0x15 : 0x11;
    const bool routed = SendCaretCommand(8, board::Bytes({routing})) == 1;
    Pause(5000);
    StartPositionOutput();
    return station && routed ? 1 : 0;
}

int G2QARN::GetBasePosition(double* latitude, double* longitude, double* height)
{
    QByteArray reply;
    if (SendCaretCommand(114, {}, -1, &reply) != 1 || reply.size() != 40)
        return 0;
    if (latitude)
        *latitude = H::ReadDouble(reply, 15, ByteOrder::Big) * kDegrees;
    if (longitude)
        *longitude = H::ReadDouble(reply, 23, ByteOrder::Big) * kDegrees;
    if (height)
        *height = H::ReadDouble(reply, 31, ByteOrder::Big);
    return 1;
}

unsigned G2QARN::GetLinkInfoFields()
{
    if (board::InstrumentType() != kRover)
        return 0;
    switch (m_boardKind.load()) {
    case 1: return 0x60;
    case 2: return 0xE5;
    default: return 0;
    }
}

// --------------------------------------------------------- tilt and compass

int G2QARN::HasTiltSensor()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == kRover && tiltModel(p->Model) ? 1 : 0;
}

int G2QARN::HasTiltCompensation()
{
    return tiltModel(model()) ? 1 : 0;
}

int G2QARN::StartTiltCalibration()
{
    if (!tiltModel(model()))
        return 0;
    return SendCaretCommand(118, {}) == 1 ? 1 : 0;
}

int G2QARN::StartCompassCalibration()
{
    m_TiltCompass.Reset();
    m_TiltCompass.SetState(1);
    return 1;
}

int G2QARN::CancelCompassCalibration()
{
    m_TiltCompass.SetState(0);
    return 1;
}

int G2QARN::FinishCalibration()
{
    if (!tiltModel(model()))
        return 0;
    m_TiltCompass.SetState(0);
    int min[3] = {}, max[3] = {};
    if (m_TiltCompass.GetMinMax(&min[0], &max[0], &min[1], &max[1], &min[2], &max[2]) != 1)
        return 0;
    QByteArray d;
    for (int axis = 0; axis < 3; ++axis)
        H::WriteUInt16(d, d.size(), unsigned(int((max[axis] + min[axis]) * 0.5)) & 0xFFFFu, ByteOrder::Little);
    for (int axis = 0; axis < 3; ++axis) {
        H::WriteUInt16(d, d.size(), unsigned(max[axis]) & 0xFFFFu, ByteOrder::Little);
        H::WriteUInt16(d, d.size(), unsigned(min[axis]) & 0xFFFFu, ByteOrder::Little);
    }
    return SendCaretCommand(120, d) == 1 ? 1 : 0;
}
