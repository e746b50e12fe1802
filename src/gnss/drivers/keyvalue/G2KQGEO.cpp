// The KQ GEO driver's receive path (frame, sentence and board-output
// scanner, reply handling), session, position stream and tilt sensor.
#include "gnss/drivers/keyvalue/G2KQGEO.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/GgaEpoch.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"

namespace {

constexpr ByteOrder kLE = ByteOrder::Little;
constexpr std::uint32_t kFormatNovatelX = 0x4000;
constexpr std::uint32_t kFormatScmrx = 0x1000;
constexpr int kStatePayload = 196;
constexpr int kSensorPayload = 40;

bool isTalker(const char* b)
{
    static const char* const kTalkers[] = {"$GP", "$GN", "$GL", "$GA", "$BD", "$GB"};
    for (const char* t : kTalkers)
        if (std::memcmp(b, t, 3) == 0)
            return true;
    return false;
}

float floatAt(QByteArrayView b, int at)
{
    const std::uint32_t bits = G2BaseHelpers::ReadUInt32(b, at, kLE);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A payload read as zero-filled to size: short replies give zeros, never
// bytes beyond them.
QByteArray padded(QByteArrayView payload, int size)
{
    QByteArray b(payload.data(), std::min<qsizetype>(payload.size(), size));
    b.resize(size, '\0');
    return b;
}

} // namespace

G2KQGEO::G2KQGEO(CGPSConfig* config) : G2Base(config)
{
    m_PositionRate = 1;
    m_SupportedSystems = G2SysGps | G2SysGlonass | G2SysGalileo | G2SysBeidou;
    m_AdditionalSystems = 0;
}

G2KQGEO::~G2KQGEO()
{
    // The reader calls this class's parser: it ends first.
    Shutdown();
}

std::uint32_t G2KQGEO::Tick() const
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t G2KQGEO::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

double G2KQGEO::AntennaHeight() const
{
    return Config() ? Config()->GetAntennaHeight(1) : 0.0;
}

// ------------------------------------------------------------------ frames

ReplyVerdict G2KQGEO::SendFrame(int command, const char* payload, int length, int wait, int tries, int delayMs,
                                const QList<QByteArray>& secrets)
{
    if (length > kqgeo::kMaxSendPayload || length < 0 || (payload && length == 0) || (!payload && length > 0))
        return kRefused;
    const QByteArray f = kqgeo::BuildFrame(command, QByteArrayView(payload, length));
    return SendCommand(f.constData(), int(f.size()), wait, tries, delayMs, secrets);
}

bool G2KQGEO::Awaited(int command) const
{
    const QByteArray pending = PendingCommand();
    return pending.size() >= kqgeo::kHeaderSize && pending.startsWith("$$KQ1") &&
           static_cast<unsigned char>(pending.at(5)) == command;
}

void G2KQGEO::settle(int command, int verdict, int* out) const
{
    // Pairing by time alone would let the answer to one command (or a late
    // one to a command given up on) release another.
    if (out && Awaited(command))
        *out = verdict;
}

int G2KQGEO::ProcessReceivedData(const char* bytes, int count, int* verdict)
{
    if (bytes && count > 0) {
        if (count >= kBufferSize) {
            std::memcpy(m_RxBuffer, bytes + (count - kBufferSize), kBufferSize);
            m_RxLength = kBufferSize;
        } else {
            const int excess = m_RxLength + count - kBufferSize;
            if (excess > 0) {
                std::memmove(m_RxBuffer, m_RxBuffer + excess, size_t(m_RxLength - excess));
                m_RxLength -= excess;
            }
            std::memcpy(m_RxBuffer + m_RxLength, bytes, size_t(count));
            m_RxLength += count;
        }
    }

    const auto* u = reinterpret_cast<const unsigned char*>(m_RxBuffer);
    const int len = m_RxLength;
    int taken = 0; // bytes from the front that are done with
    int result = 0;
    int p = 0;
    while (p < len) {
        const int r = len - p;
        const char* b = m_RxBuffer + p;
        if (r >= 5 && std::memcmp(b, "$$KQ1", 5) == 0) {
            if (r < kqgeo::kHeaderSize)
                break;
            const int command = u[p + 5];
            const int n = u[p + 6] | (u[p + 7] << 8);
            if (n <= kqgeo::kMaxPayload) {
                if (r < n + kqgeo::kFrameOverhead)
                    break;
                const std::uint16_t got = std::uint16_t(u[p + 8 + n] | (u[p + 9 + n] << 8));
                if (got == kqgeo::FrameChecksum(QByteArrayView(b, n + kqgeo::kHeaderSize)))
                    ParseFrame(command, b + kqgeo::kHeaderSize, n, verdict);
                else
                    settle(command, kRefused, verdict);
                // Once a frame answered, a sentence behind it in the same
                // chunk must not take its verdict away.
                result = 1;
                taken = p = p + n + kqgeo::kFrameOverhead;
                continue;
            }
            // No frame of ours is that long: a false start.
        }
        if (r >= 3 && isTalker(b)) {
            int i = p + 3;
            bool ended = false;
            for (; i < len; ++i) {
                if (u[i] == '\r') {
                    ParseNmea(b, i - p + 1, verdict);
                    taken = p = i + 1;
                    ended = true;
                    break;
                }
                if (u[i] < 32 || u[i] > 126)
                    break;
            }
            if (ended)
                continue;
            if (i >= len)
                break;
            // A broken sentence: a frame or sentence may begin inside it
            // (a frame always holds a control byte in its length), so the
            // scan goes on at the next byte.
            ++p;
            continue;
        }
        if (r >= 4 && u[p] == 0x02 && u[p + 2] == 0x40) {
            const int L = u[p + 3];
            if (r < L + 6)
                break;
            if (u[p + L + 5] == 0x03) {
                if ((ByteSum(QByteArrayView(b, L + 6), 1, L + 3) & 0xFF) == u[p + L + 4]) {
                    int unknown = 99;
                    if (m_BoardKind.compare_exchange_strong(unknown, 1))
                        clearFormatBit(kFormatNovatelX);
                }
                // A bad packet of the board's own stream answers no command.
                taken = p = p + L + 6;
                continue;
            }
        }
        if (r >= 10 && u[p] == 0xAA && u[p + 1] == 0x44 && u[p + 2] == 0x12) {
            const int total = u[p + 3] + (u[p + 8] | (u[p + 9] << 8)) + 4;
            if (total <= kBufferSize) {
                if (r < total)
                    break;
                novatel::BinaryFrame frame;
                if (novatel::ReadFrame(QByteArrayView(b, total), &frame)) {
                    int unknown = 99;
                    if (m_BoardKind.compare_exchange_strong(unknown, 2))
                        clearFormatBit(kFormatScmrx);
                    taken = p = p + total;
                    continue;
                }
            }
        }
        ++p;
    }
    if (taken > 0) {
        std::memmove(m_RxBuffer, m_RxBuffer + taken, size_t(m_RxLength - taken));
        m_RxLength -= taken;
    }

    if (m_TiltCalibrating.load() == 1) {
        const int seconds = int((Tick() - m_CalibrationStart.load()) / 1000u);
        const int percent = seconds * 100 / 20;
        if (percent > 0)
            m_TiltProgress = std::min(percent, 100);
    }
    return result;
}

void G2KQGEO::clearFormatBit(std::uint32_t bit)
{
    if (Config())
        Config()->CurrentModel.CorrectionFormats &= ~bit;
}

int G2KQGEO::ParseFrame(int command, const char* payload, int length, int* verdict)
{
    const QByteArrayView data(payload, length);
    switch (command) {
    case kqgeo::kPlain:
    case kqgeo::kRoverNtrip:
    case kqgeo::kBase:
    case kqgeo::kRoverRadio:
    case kqgeo::kCorrection:
    case kqgeo::kInternetInput:
    case kqgeo::kAntenna:
    case kqgeo::kSensorSwitch:
        settle(command, length == 1 ? kAccepted : kRefused, verdict);
        return 1;
    case kqgeo::kSensor:
        if (length <= kSensorPayload)
            onSensor(data);
        return 1;
    case kqgeo::kTiltCalibration:
        if (length == 1)
            m_TiltCalibrating = 0;
        return 1;
    case kqgeo::kCompassCalibration:
        if (length == 1) {
            const int percent = static_cast<unsigned char>(payload[0]);
            m_CompassProgress = percent == 0 ? 1 : percent;
        }
        return 1;
    case kqgeo::kBatteryVoltage:
        if (length == 10) {
            m_Hardware.m_Battery[0] = kqgeo::BatteryFromMillivolts(ReadUInt32(data, 1, kLE));
            settle(command, kAccepted, verdict);
        } else {
            settle(command, kRefused, verdict);
        }
        return 1;
    case kqgeo::kBatteryPercent:
        if (length == 1) {
            m_Hardware.m_Battery[0] = kqgeo::BatteryFromPercent(static_cast<unsigned char>(payload[0]));
            settle(command, kAccepted, verdict);
        } else {
            settle(command, kRefused, verdict);
        }
        return 1;
    case kqgeo::kGsmState:
        if (length == 4) {
            m_GsmState = ReadInt32(data, 0, kLE);
            settle(command, kAccepted, verdict);
        }
        return 1;
    case kqgeo::kIdentification:
        if (length == 48) {
            QString* info = m_Hardware.m_Info;
            info[0] = ExtractString(data, 28, 12);
            info[1] = ExtractString(data, 0, 12);
            info[2] = ExtractString(data, 12, 8);
            info[3] = ExtractString(data, 20, 8);
            info[4] = ExtractString(data, 40, 8);
            settle(command, kAccepted, verdict);
        } else {
            settle(command, kRefused, verdict);
        }
        return 1;
    case kqgeo::kState:
        if (length <= kStatePayload) {
            onState(data);
            settle(command, kAccepted, verdict);
        } else {
            settle(command, kRefused, verdict);
        }
        return 1;
    case kqgeo::kSourcetable:
        if (m_SourcetableReceived.load() != 1) {
            onSourcetable(data);
            settle(command, kAccepted, verdict);
        }
        return 1;
    default:
        settle(command, kRefused, verdict);
        return 1;
    }
}

void G2KQGEO::onState(QByteArrayView payload)
{
    const QByteArray b = padded(payload, kStatePayload);
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    m_LinkState = u[0];
    if (structProfileG2* p = GetProfile())
        p->RawLogging.Active = u[195];
    G2DataRadioConfig& rc = m_RadioConfig;
    rc.Reset();
    for (int k = 1; k <= 8; ++k)
        rc.AddChannel(k, QString::number(k), 0.0, 0);
    rc.SelectChannel(u[66] == 0 ? 1 : u[66]);
    rc.AddPower(0, QStringLiteral("Low"), 0);
    rc.AddPower(104, QStringLiteral("High"), 0);
    if (rc.SelectPower(u[65] != 0 ? 104 : 0) != 1)
        rc.SelectPower(0);
}

void G2KQGEO::onSourcetable(QByteArrayView payload)
{
    const QString text = QString::fromLatin1(payload.data(), payload.size());
    m_Sourcetable.RemoveAll();
    const int fields = CountFields(text);
    // Every whole group is read: a table with a separator after its last
    // field and one without give the same entries.
    for (int j = 0; 3 * j + 3 <= fields; ++j) {
        QString kind, mountpoint, format;
        if (GetField(text, 3 * j + 1, kind) != 1 || GetField(text, 3 * j + 2, mountpoint) != 1 ||
            GetField(text, 3 * j + 3, format) != 1)
            continue;
        if (kind != u"STR" || mountpoint.isEmpty())
            continue;
        G2DataNTRIPMountpoint m;
        m.m_Mountpoint = mountpoint;
        m.m_Format = format;
        m_Sourcetable.AddMountpoint(std::move(m));
    }
    m_SourcetableReceived = 1;
}

void G2KQGEO::onSensor(QByteArrayView payload)
{
    const QByteArray b = padded(payload, kSensorPayload);
    G2DataPosition& pos = m_Working.m_Position;
    pos.UpdateDeclination(double(floatAt(b, 28) - 90.0f));
    const structProfileG2* p = GetProfile();
    if (p && p->ElectronicBubble.Enable == 1) {
        const int check = IsTiltSuppressedMode() == 0 && p->ElectronicBubble.TiltReject == 1 ? 1 : 0;
        pos.SetTilt(double(floatAt(b, 20)), -double(floatAt(b, 24)), check, p->ElectronicBubble.TiltRejectValue);
        pos.SetTiltValues(ReadDouble(b, 0, kLE), ReadDouble(b, 8, kLE), double(floatAt(b, 16)));
    } else {
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        pos.m_TipPresent = 0;
    }
    PublishPosition(G2KeepPosition, G2NoticeAlways);
}

// -------------------------------------------------------------------- NMEA

int G2KQGEO::ParseNmea(const char* sentence, int length, int*)
{
    QString s = QString::fromLatin1(sentence, length);
    const qsizetype first = s.indexOf(u'$');
    const qsizetype second = first < 0 ? -1 : s.indexOf(u'$', first + 1);
    if (second >= 0) {
        s = s.mid(second);
        if (!s.contains(u'*'))
            s.clear();
    }
    QString name;
    if (GetField(s, 1, name) != 1)
        return 0;
    G2DataPosition& pos = m_Working.m_Position;
    if (name == u"$GPGGA" || name == u"$GNGGA") {
        if (CountFields(s) == 16)
            onGga(s);
    } else if (name == u"$GPZDA" || name == u"$GNZDA") {
        if (const QString date = ZdaDateText(s); !date.isEmpty())
            m_ZdaDate = date;
    } else if (name == u"$GPGST" || name == u"$GNGST") {
        double v = 0;
        if (GetFieldDouble(s, 7, &v) == 1)
            pos.m_Geod.m_SdLat = v;
        if (GetFieldDouble(s, 8, &v) == 1)
            pos.m_Geod.m_SdLon = v;
        if (GetFieldDouble(s, 9, &v) == 1)
            pos.m_Geod.m_SdHeight = v;
    } else if (name.startsWith(u'$')) {
        if (s.indexOf(QLatin1String("GSA")) == 3)
            m_Working.m_Satellites.ParseGsa(this, s, 1);
        else if (s.contains(QLatin1String("GSV")))
            m_Working.m_Satellites.ParseGsv(this, s);
    }
    return 0;
}

void G2KQGEO::onGga(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    // Quality 7 is the receiver's autonomous fix.
    GgaRules rules;
    rules.manualSolution = G2SolAutonomous;
    const double antenna = AntennaHeight();
    ApplyGgaEpoch(s, m_ZdaDate, antenna, m_Working, rules);
    GetFieldDouble(s, 9, &m_Working.m_Satellites.m_Hdop);
    // The tilt correction takes the geoid separation less the antenna.
    double separation = 0;
    GetFieldDouble(s, 12, &separation);

    pos.m_TiltCorrected = 0;
    const structProfileG2* p = GetProfile();
    if (p && HasTiltSensor() == 1 && p->ElectronicBubble.Enable == 1 && IsTiltSuppressedMode() == 0) {
        pos.m_ApplyDeclination = AppliesDeclinationItself() == 0 ? 1 : 0;
        pos.m_AutoDeclination = p->ElectronicBubble.MagneticDeclinationComputed;
        pos.m_ManualDeclination = p->ElectronicBubble.MagneticDeclinationValue;
        const int compensate = HasTiltCompensation() == 1 && p->ElectronicBubble.TiltCompensated == 1 ? 1 : 0;
        pos.ApplyTiltCorrection(compensate, separation - antenna);
    } else {
        // No tilt in this epoch: it must not be refused as over the limit.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
    }
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    m_Working.m_Satellites.EndEpoch();
}

// ----------------------------------------------------------------- session

int G2KQGEO::OpenSession()
{
    Port().SetFrameMode(Framing::Raw, 0);
    return SendFrame(kqgeo::kIdentification, nullptr, 0, 1, 4, 1000) == kAccepted ? 1 : 0;
}

int G2KQGEO::ConfigureReceiver()
{
    Port().InactivityCheck = 0;
    Port().InactivitySeconds = 5;
    const ReplyVerdict state = SendFrame(kqgeo::kState, nullptr, 0, 5, 1, 1000);
    SetAntenna();
    if (Model() == kModelM8Mini) {
        const char on = 2;
        SendFrame(kqgeo::kSensorSwitch, &on, 1, 5, 1, 1000);
    }
    Port().InactivityCheck = 1;
    return state == kAccepted ? 1 : 0;
}

int G2KQGEO::PowerOff(int stop, int)
{
    if (stop == 1)
        StopOutput();
    return 1;
}

int G2KQGEO::SetAntenna(QString*)
{
    if (Model() != kModelM8Mini)
        return 1;
    const kqgeo::Payload p = kqgeo::AntennaPayload(float(AntennaHeight()));
    return SendFrame(kqgeo::kAntenna, p.bytes.constData(), int(p.bytes.size()), 5, 1, 1000) == kAccepted ? 1 : 0;
}

int G2KQGEO::RequestReceiverInfo()
{
    int sum = 0;
    const std::uint32_t model = Model();
    if (model == kModelM8)
        sum += SendFrame(kqgeo::kBatteryVoltage, nullptr, 0, 5, 1, 1000);
    else if (model == kModelM8Mini)
        sum += SendFrame(kqgeo::kBatteryPercent, nullptr, 0, 5, 1, 1000);
    sum += SendFrame(kqgeo::kIdentification, nullptr, 0, 5, 1, 1000);
    return sum == 0 ? 1 : 0;
}

unsigned G2KQGEO::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == 4 ? 36u : 0u;
}

int G2KQGEO::HasTiltSensor()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == 4 && p->Model == kModelM8Mini ? 1 : 0;
}

int G2KQGEO::HasTiltCompensation()
{
    const structProfileG2* p = GetProfile();
    return p && p->Model == kModelM8Mini ? 1 : 0;
}

// ------------------------------------------------------------- calibration

int G2KQGEO::StartTiltCalibration()
{
    if (Model() != kModelM8Mini)
        return 0;
    m_TiltCalibrating = 1;
    m_TiltProgress = 1;
    m_CalibrationStart = Tick();
    SendFrame(kqgeo::kTiltCalibration, nullptr, 0, 0, 1, 1000);
    return 1;
}

int G2KQGEO::GetTiltCalibrationProgress(int* percent, int*)
{
    const int running = m_TiltCalibrating.load();
    if (percent)
        *percent = running == 1 ? m_TiltProgress.load() : 100;
    return running;
}

int G2KQGEO::StartCompassCalibration()
{
    if (Model() != kModelM8Mini)
        return 0;
    m_TiltCalibrating = 0;
    m_CompassProgress = 1;
    m_CalibrationStart = Tick();
    SendFrame(kqgeo::kCompassCalibration, nullptr, 0, 0, 1, 1000);
    return 1;
}

int G2KQGEO::GetCompassCalibrationProgress(int* percent, int* timedOut)
{
    const int progress = m_CompassProgress.load();
    if (percent)
        *percent = progress;
    if (progress >= 100)
        return 0;
    if (Tick() - m_CalibrationStart.load() < 85001u)
        return 1;
    if (timedOut)
        *timedOut = 1;
    return 0;
}
