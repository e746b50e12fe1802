#include "totalstation/T2RalvexReplies.h"

#include "totalstation/T2.h"
#include "totalstation/T2Radio.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cmath>
#include <cstring>

// Reply parser of the Ralvex family: "%R1P,<link>,<transaction>:<code>,<values>".

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// Value k of a reply is field k + 2 (value 0 shares field 2 with the header).
constexpr int field(int value) { return value + 2; }

void setSlot(T2CommandSlot& slot, const char* text)
{
    const std::size_t n = std::strlen(text);
    if (n >= sizeof slot.Text)
        return;
    std::memcpy(slot.Text, text, n + 1);
    slot.Length = int(n);
}

void setEdm(EdmModeEntry& e, const char* text, int length)
{
    const std::size_t n = std::strlen(text);
    if (n >= sizeof e.Command)
        return;
    std::memcpy(e.Command, text, n + 1);
    e.Length = length;
}

void setName(char16_t* out, std::size_t size, const char16_t* text)
{
    std::size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// Status class of a return code; request 2117 takes 1284 as success.
void ralvexStatus(int request, int code, int* statusClass, int* statusCode)
{
    *statusCode = code;
    switch (code) {
    case 0: *statusClass = 0; break;
    case 27: *statusClass = 0x40000; break;
    case 1283: *statusClass = 256; break;
    case 1284:
        if (request == 2117) {
            *statusClass = 0;
            *statusCode = 0;
        } else {
            *statusClass = 4096;
        }
        break;
    case 1292: *statusClass = 64; break;
    case 8710:
    case 8713: *statusClass = 512; break;
    case 8723: *statusClass = 0x20000; break;
    default: *statusClass = 2; break;
    }
    if ((request == 9013 || request == 9111) && code != 0)
        *statusClass = 512;
}

// Transaction number and return code of "...,<transaction>:<code>,..."; the
// pending command has the same shape with its parameters after the colon.
bool header(const char* text, int* transaction, int* code)
{
    char f[2001];
    if (!T2::GetField(text, ',', 2, f, sizeof f))
        return false;
    if (!T2::GetFieldInt(f, ':', 0, transaction))
        return false;
    return !code || T2::GetFieldInt(f, ':', 1, code);
}

// The whole-number fields each answer carries, counted as field() does.
bool intFieldsFit(const char* line, int request)
{
    switch (request) {
    case 110:
    case 5034: return T2::IntFieldsFit(line, ',', {field(1), field(2)});
    case 5035: return T2::IntFieldsFit(line, ',', {field(2)});
    case 2026:
    case 5003:
    case 5039:
    case 5041:
    case 5139:
    case 6021:
    case 17018:
    case 23313:
    case 23816: return T2::IntFieldsFit(line, ',', {field(1)});
    default: return true;
    }
}

// Digits from at, up to the byte end; the index after them.
int digitsEnd(const QByteArray& text, int at, char end)
{
    int i = at;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > at && i < text.size() && text[i] == end ? i : -1;
}

} // namespace

QByteArray WithRalvexTransaction(const QByteArray& request, int transaction)
{
    static const QByteArray kHead("%R1Q,");
    if (!request.startsWith(kHead))
        return {};
    const int comma = digitsEnd(request, int(kHead.size()), ',');
    if (comma < 0)
        return {};
    const int colon = digitsEnd(request, comma + 1, ':');
    if (colon < 0)
        return {};
    return request.left(comma + 1) + QByteArray::number(transaction) + request.mid(colon);
}

T2RalvexReply ReadRalvexReply(const QByteArray& lineBytes, const QByteArray& pending)
{
    T2RalvexReply r;
    if (lineBytes.isEmpty())
        return r;
    const char* line = lineBytes.constData();
    if (pending.startsWith('c') && line[0] == '?') {
        r.Answered = 1;
        return r;
    }
    int transaction = 0, code = 0;
    if (!header(line, &transaction, &code))
        return r;
    // The answer carries the transaction number of its request; the request
    // number says what it answers.
    int request = 0, asked = 0;
    if (pending.isEmpty() || !header(pending.constData(), &asked, nullptr) || asked != transaction
        || !T2::GetFieldInt(pending.constData(), ',', 1, &request))
        return r; // a late answer to an earlier request must not touch the waiting one's status
    if (!intFieldsFit(line, request))
        return r;

    r.Request = request;
    r.HasStatus = true;
    ralvexStatus(request, code, &r.StatusClass, &r.StatusCode);
    const int rc = r.StatusCode;
    // A return code instead of the values: answered, and refused; without
    // one the line simply lacks what was asked.
    const auto refused = [&](int errorClass) {
        if (rc != 0)
            r.RefusedClass = errorClass;
        r.Answered = rc != 0 ? 1 : 0;
        return r;
    };
    const int fields = T2::CountFields(line, ',');
    const auto number = [&](int value) -> std::optional<double> {
        double out = 0;
        if (!T2::GetFieldNumber(line, ',', field(value), &out))
            return std::nullopt;
        return out;
    };
    const auto integer = [&](int value) -> std::optional<int> {
        int out = 0;
        if (!T2::GetFieldInt(line, ',', field(value), &out))
            return std::nullopt;
        return out;
    };
    const auto text = [&](int value) {
        char raw[2001] = "";
        if (!T2::GetField(line, ',', field(value), raw, sizeof raw))
            raw[0] = 0;
        return QByteArray(raw);
    };
    r.Answered = 1;

    switch (request) {
    case 110:
        if (fields == 6 && integer(1) && integer(2)) {
            r.SoftwareMajor = integer(1);
            r.SoftwareMinor = integer(2);
        }
        break;
    case 2003: {
        const auto hz = number(1), v = number(2), flag = number(7);
        if (!hz || !v || !flag)
            return refused(r.StatusClass);
        double first = NOVALUE, second = NOVALUE;
        if (std::abs(*flag) > 1e-12) {
            const auto along = number(5), across = number(6);
            if (!along || !across) {
                r.Answered = 0;
                return r;
            }
            first = *across * kRadToDeg;
            second = *along * kRadToDeg;
        }
        r.Hz = *hz * kRadToDeg;
        r.V = *v * kRadToDeg;
        r.TiltAcross = first;
        r.TiltAlong = second;
        break;
    }
    case 2026:
        if (rc == 0)
            r.RequestValue = integer(1);
        break;
    case 23313:
        // Answered without a number, the value is 0.
        if (rc == 0)
            r.RequestValue = integer(1).value_or(0);
        break;
    case 2107: {
        const auto hz = number(1), v = number(2);
        if (!hz || !v)
            return refused(r.StatusClass);
        r.Hz = *hz * kRadToDeg;
        r.V = *v * kRadToDeg;
        break;
    }
    case 2108: {
        const auto hz = number(1), v = number(2), sd = number(3);
        if (!hz || !v || !sd)
            return refused(r.StatusClass);
        r.Hz = *hz * kRadToDeg;
        r.V = *v * kRadToDeg;
        r.Sd = *sd;
        break;
    }
    case 2113:
        if (rc != 0)
            return refused(r.StatusClass);
        break;
    case 2117:
        if (rc != 0)
            break;
        if (const auto hz = number(1))
            r.Hz = *hz * kRadToDeg;
        if (const auto v = number(2))
            r.V = *v * kRadToDeg;
        r.Sd = number(3);
        break;
    case 5003:
        if (fields == 4)
            r.SerialNumber = integer(1);
        break;
    case 5004: {
        QByteArray name = text(1);
        name.replace('"', QByteArray());
        name.replace('\\', '"');
        r.OlderGeneration =
            name.contains("Q7KA") || name.contains("Q7KB") || name.contains("Q7KC") || name.contains("Q7KD");
        r.ModelName = name;
        break;
    }
    case 5009:
        if (fields == 6)
            r.BatteryVolts = number(1);
        break;
    case 5034:
        if (fields == 6 && integer(1) && integer(2)) {
            r.FirmwareRelease = integer(1);
            r.FirmwareVersion = integer(2);
        }
        break;
    case 5035:
        r.CapabilityBits = integer(2);
        if (!r.CapabilityBits)
            return refused(r.StatusClass);
        break;
    case 5039:
        if (fields == 6)
            r.BatteryPercent = integer(1);
        break;
    case 5041:
        if (fields == 4)
            r.PlummetIntensity = integer(1);
        break;
    case 5139: r.FeatureFlag = (rc == 0 && integer(1) == 1) ? 1 : 0; break;
    case 6021:
        if (rc != 0)
            break;
        r.LockStatus = integer(1);
        if (!r.LockStatus)
            r.Answered = 0;
        break;
    case 9008: r.FeatureFlag = rc == 0 ? 1 : 0; break;
    case 17008:
    case 17030:
    case 17032:
        if (rc != 0 && rc != 27)
            return refused(0x10000);
        break;
    case 17018:
        if (rc == 0)
            r.MeasureProgram = integer(1);
        break;
    case 23314:
        if (rc == 0)
            r.HexBlock = text(1);
        break;
    case 23816:
        if (rc == 0)
            r.ScanProgress = integer(1);
        break;
    case 23817:
        if (rc == 0 && fields >= 4)
            r.ScanFileName = text(1);
        break;
    case 23619:
    case 23624:
        if (rc == 0) {
            r.PairFirst = number(1);
            r.PairSecond = number(2);
        }
        break;
    default: break;
    }
    return r;
}

double T2::GetFirmwareNumber() const
{
    QMutexLocker lock(&m_dataLock);
    return m_firmwareNumber;
}

int T2::GetRequestValue(int request) const
{
    if (request == 2026)
        return m_value2026;
    if (request == 23313)
        return m_value23313;
    return 0;
}

int T2::GetRequestPair(int request, double* first, double* second) const
{
    QMutexLocker lock(&m_dataLock);
    const double* pair = request == 23619 ? m_pair23619 : request == 23624 ? m_pair23624 : nullptr;
    if (!pair)
        return 0;
    if (first)
        *first = pair[0];
    if (second)
        *second = pair[1];
    return 1;
}

QByteArray T2::GetHexBlock() const
{
    QMutexLocker lock(&m_dataLock);
    if (!m_hexBlock)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(m_hexBlock->data), m_hexBlock->length);
}

namespace {

// The older generation speaks an earlier set of requests.
void useOlderRequestSet(T2ModelRecord& m)
{
    setSlot(m.GuideLightOffCommand, "%R1Q,1031,1031:0\r\n");
    setSlot(m.GuideLightLowCommand, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:0\r\n");
    setSlot(m.GuideLightMediumCommand, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:1\r\n");
    setSlot(m.GuideLightHighCommand, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:2\r\n");
    setSlot(m.InfoCommand, "%R1Q,5004,5004:\r\n%R1Q,5003,5003:\r\n%R1Q,110,110:\r\n%R1Q,5034,5034:\r\n"
                           "%R1Q,5009,5009:\r\n");
    setSlot(m.LockOffCommand, "%R1Q,9020,9020:0\r\n");
    setSlot(m.LockOnCommand, "%R1Q,9020,9020:1\r\n%R1Q,9013,9013:\r\n");
    setSlot(m.AtrOffCommand, "%R1Q,9018,9018:0\r\n");
    setSlot(m.AtrOnCommand, "%R1Q,9018,9018:1\r\n");
    setSlot(m.AtrStatusCommand, "%R1Q,9019,9019:\r\n");
    setSlot(m.TargetCommand, "%R1Q,2024,2024:0\r\n");
    setEdm(m.EdmModes[0], "%R1Q,2020,2020:0\r\n", 18);
    setEdm(m.EdmModes[1], "%R1Q,2020,2020:1\r\n", 18);
    setEdm(m.EdmModes[2], "%R1Q,2020,2020:2\r\n", 18);
    setName(m.EdmModes[3].LongName, 150, u"IR Tracking");
    setName(m.EdmModes[3].ShortName, 150, u"IR Trk");
    setEdm(m.EdmModes[3], "", -1);
    m.EdmModes[4].LongName[0] = 0;
    for (int i = 4; i <= 6; ++i)
        m.EdmModes[i].Length = 0;
}

} // namespace

int T2::ParseRalvexReply(const char* line)
{
    if (!line || !*line)
        return 0;
    // While the program talks to the external radio module, its lines are
    // the module's; the local service carries the instrument's lines only.
    if (!m_localLink && m_extRadio && m_extRadio->IsCommandMode())
        return m_extRadio->ParseReply(line);

    // The pending text is a copy: the sender clears it when its wait ends.
    const T2RalvexReply r = ReadRalvexReply(QByteArray(line), pendingCommand());
    if (!r.HasStatus)
        return r.Answered;
    m_replyStatus2 = r.StatusCode;
    m_replyStatus = r.StatusClass;
    const auto refusedOrUnanswered = [&] {
        if (r.RefusedClass) {
            SetLastError(*r.RefusedClass, r.StatusCode);
            m_replyRefused = 1;
        }
        return r.Answered;
    };
    const auto refreshTracked = [&](bool flagNew) {
        const Reading reading = GetReplyReading();
        setTracked(reading.Hz, reading.V, reading.Sd, flagNew);
    };

    switch (r.Request) {
    case 110:
        if (r.SoftwareMajor)
            setText(m_versionText, loadText(35523, "Software version %1.%2").arg(*r.SoftwareMajor).arg(*r.SoftwareMinor));
        break;
    case 2003:
        if (!r.Hz)
            return refusedOrUnanswered();
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
            m_tiltAcross = *r.TiltAcross;
            m_tiltAlong = *r.TiltAlong;
        }
        refreshTracked(false);
        break;
    case 2026:
        if (r.RequestValue)
            m_value2026 = *r.RequestValue;
        break;
    case 2107:
        if (!r.Hz)
            return refusedOrUnanswered();
        setReplyAngles(*r.Hz, *r.V);
        refreshTracked(false);
        break;
    case 2108:
        // Only values taken under the pulse lock count as new: a reading a
        // laser device holds is not this reply's.
        if (!m_farloMutex.Lock(500))
            return 1;
        if (r.Sd) {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
            m_replySd = *r.Sd;
        }
        m_farloMutex.Unlock();
        if (!r.Sd)
            return refusedOrUnanswered();
        refreshTracked(true);
        break;
    case 2117:
        if (r.StatusCode != 0 || !m_trackMutex.Lock(500))
            return 1;
        if (r.Hz)
            m_trackHz = *r.Hz;
        if (r.V)
            m_trackV = *r.V;
        if (r.Sd)
            m_trackSd = *r.Sd;
        m_trackMutex.Unlock();
        break;
    case 5003:
        if (r.SerialNumber)
            setText(m_serialText, loadText(35518, "Serial number %1").arg(*r.SerialNumber));
        break;
    case 5004:
        setText(m_modelText, loadText(35517, "Model: ") + QString::fromLatin1(*r.ModelName));
        if (r.OlderGeneration) {
            QMutexLocker lock(&m_modelLock);
            useOlderRequestSet(m_model);
        }
        break;
    case 5009:
        if (r.BatteryVolts)
            setText(m_batteryText, loadText(35526, "Battery %1 V").arg(*r.BatteryVolts));
        break;
    case 5034:
        if (r.FirmwareRelease) {
            setText(m_firmwareText, loadText(35524, "Firmware %1.%2").arg(*r.FirmwareRelease).arg(*r.FirmwareVersion));
            QMutexLocker lock(&m_dataLock);
            m_firmwareNumber = *r.FirmwareRelease + *r.FirmwareVersion * 0.01;
        }
        break;
    case 5035: {
        if (!r.CapabilityBits)
            return refusedOrUnanswered();
        const int bits = *r.CapabilityBits;
        QMutexLocker lock(&m_modelLock);
        T2ModelRecord& m = m_model;
        if (!(bits & 0x800)) {
            m.SearchModeMask = 0x20;
            m_tsProfile->GetSearch()->Mode = 0x20;
        }
        if (!(bits & 0x400) && !m.KeepsLongReflectorless) {
            m.EdmModes[5].Length = 0;
            m.EdmModes[6].Length = 0;
        }
        if (!(bits & 0x10)) {
            m.GuideLightOffCommand.Length = 0;
            m.GuideLightLowCommand.Length = 0;
            m.GuideLightMediumCommand.Length = 0;
            m.GuideLightHighCommand.Length = 0;
        }
        if (!(bits & 0x200)) {
            m.LaserPointerOnCommand.Length = 0;
            m.LaserPointerOffCommand.Length = 0;
        }
        break;
    }
    case 5039:
        if (r.BatteryPercent)
            setText(m_batteryText, loadText(35525, "Battery %1%").arg(*r.BatteryPercent));
        break;
    case 5041:
        if (r.PlummetIntensity)
            m_plummetIntensity = *r.PlummetIntensity;
        break;
    case 5139:
    case 9008: m_featureFlag = *r.FeatureFlag; break;
    case 6021:
        if (!r.LockStatus)
            break;
        if (*r.LockStatus == 0 || *r.LockStatus == 2) {
            setLockDirect(*r.LockStatus);
        } else if (*r.LockStatus == 1) {
            if (m_lockStatus != 1)
                m_guideLight = 0;
            SetLockStatus(1);
            m_atr = 0;
        }
        break;
    case 2113:
    case 17008:
    case 17030:
    case 17032: return refusedOrUnanswered();
    case 17018:
        if (r.MeasureProgram)
            m_measureProgram = *r.MeasureProgram;
        break;
    case 23313:
        if (r.RequestValue)
            m_value23313 = *r.RequestValue;
        break;
    case 23314:
        if (r.HexBlock) {
            QMutexLocker lock(&m_dataLock);
            if (!m_hexBlock) {
                m_hexBlock = std::make_unique<HexBlockBuffer>();
                m_hexBlock->Clear();
            }
            const QByteArray& hex = *r.HexBlock;
            for (int k = 0; k + 1 < hex.size(); k += 2)
                m_hexBlock->SetByteFromHex(k / 2, hex[k], hex[k + 1]);
        }
        break;
    case 23816:
    case 23817:
        // The reader hands the values to the scan record only while one is
        // attached; a refusal leaves the record as it was.
        if (T2ScanSupport* scan = m_scanFace.load(std::memory_order_acquire)) {
            if (r.ScanProgress)
                scan->StoreProgress(*r.ScanProgress);
            if (r.ScanFileName)
                scan->StoreScanFileName(QString::fromLatin1(*r.ScanFileName));
        }
        break;
    case 23619:
    case 23624: {
        if (r.StatusCode != 0)
            break;
        QMutexLocker lock(&m_dataLock);
        double* pair = r.Request == 23619 ? m_pair23619 : m_pair23624;
        if (r.PairFirst)
            pair[0] = *r.PairFirst;
        if (r.PairSecond)
            pair[1] = *r.PairSecond;
        break;
    }
    default: break;
    }
    return r.Answered;
}
