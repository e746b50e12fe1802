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
    case 23313: return T2::IntFieldsFit(line, ',', {field(1)});
    default: return true;
    }
}

} // namespace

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

int T2::ParseRalvexReply(const char* line)
{
    if (!line || !*line)
        return 0;
    // While the program talks to the external radio module, its lines are
    // the module's.
    if (m_extRadio && m_extRadio->IsCommandMode())
        return m_extRadio->ParseReply(line);

    // A copy: the sender owns the pending text and clears it when its wait ends.
    const QByteArray pending = pendingCommand();
    if (pending.startsWith('c') && line[0] == '?')
        return 1;

    int transaction = 0, code = 0;
    if (!header(line, &transaction, &code))
        return 0;
    int request = 0;
    if (pending.isEmpty() || !header(pending.constData(), &request, nullptr) || request != transaction)
        return 0; // a late answer to an earlier request must not touch the waiting one's status
    if (!intFieldsFit(line, request))
        return 0;

    int statusClass = 0, statusCode = 0;
    ralvexStatus(request, code, &statusClass, &statusCode);
    m_replyStatus2 = statusCode;
    m_replyStatus = statusClass;
    const int rc = statusCode;
    // A return code instead of the values: the request is answered, and its
    // sender fails now with the code rather than waiting out its time-out.
    const auto refused = [&](int errorClass) {
        if (rc == 0)
            return 0;
        SetLastError(errorClass, rc);
        m_replyRefused = 1;
        return 1;
    };

    const int fields = CountFields(line, ',');
    const auto number = [&](int value, double* out) { return GetFieldNumber(line, ',', field(value), out) != 0; };
    const auto integer = [&](int value, int* out) { return GetFieldInt(line, ',', field(value), out) != 0; };
    const auto refreshTracked = [&](bool flagNew) {
        const Reading r = GetReplyReading();
        setTracked(r.Hz, r.V, r.Sd, flagNew);
    };

    switch (request) {
    case 110: {
        int a = 0, b = 0;
        if (fields == 6 && integer(1, &a) && integer(2, &b))
            setText(m_versionText, loadText(35523, "Software version %1.%2").arg(a).arg(b));
        return 1;
    }
    case 2003: {
        double hz = 0, v = 0, flag = 0;
        if (!number(1, &hz) || !number(2, &v) || !number(7, &flag))
            return refused(statusClass);
        double first = NOVALUE, second = NOVALUE;
        if (std::abs(flag) > 1e-12) {
            if (!number(5, &second) || !number(6, &first))
                return 0;
            first *= kRadToDeg;
            second *= kRadToDeg;
        }
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz * kRadToDeg;
            m_replyV = v * kRadToDeg;
            m_tiltAcross = first;
            m_tiltAlong = second;
        }
        refreshTracked(false);
        return 1;
    }
    case 2026: {
        int value = 0;
        if (rc == 0 && integer(1, &value))
            m_value2026 = value;
        return 1;
    }
    case 2107: {
        double hz = 0, v = 0;
        if (!number(1, &hz) || !number(2, &v))
            return refused(statusClass);
        setReplyAngles(hz * kRadToDeg, v * kRadToDeg);
        refreshTracked(false);
        return 1;
    }
    case 2108: {
        // Only values taken under the pulse lock count as new: a reading a
        // laser device holds is not this reply's.
        if (!m_farloMutex.Lock(500))
            return 1;
        double hz = 0, v = 0, sd = 0;
        if (!number(1, &hz) || !number(2, &v) || !number(3, &sd)) {
            m_farloMutex.Unlock();
            return refused(statusClass);
        }
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = hz * kRadToDeg;
            m_replyV = v * kRadToDeg;
            m_replySd = sd;
        }
        m_farloMutex.Unlock();
        refreshTracked(true);
        return 1;
    }
    case 2113: return rc == 0 ? 1 : refused(statusClass);
    case 2117: {
        if (rc != 0 || !m_trackMutex.Lock(500))
            return 1;
        double value = 0;
        if (number(1, &value))
            m_trackHz = value * kRadToDeg;
        if (number(2, &value))
            m_trackV = value * kRadToDeg;
        if (number(3, &value))
            m_trackSd = value;
        m_trackMutex.Unlock();
        return 1;
    }
    case 5003: {
        int serial = 0;
        if (fields == 4 && integer(1, &serial))
            setText(m_serialText, loadText(35518, "Serial number %1").arg(serial));
        return 1;
    }
    case 5004: {
        char raw[2001] = "";
        if (!GetField(line, ',', field(1), raw, sizeof raw))
            raw[0] = 0;
        QByteArray name(raw);
        name.replace('"', QByteArray());
        name.replace('\\', '"');
        const QString model = loadText(35517, "Model: ") + QString::fromLatin1(name);
        setText(m_modelText, model);
        if (!model.contains("Q7KA") && !model.contains("Q7KB") && !model.contains("Q7KC") && !model.contains("Q7KD"))
            return 1;
        // The older generation speaks an earlier set of requests.
        QMutexLocker lock(&m_modelLock);
        T2ModelRecord& m = m_model;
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
        return 1;
    }
    case 5009: {
        double volts = 0;
        if (fields == 6 && number(1, &volts))
            setText(m_batteryText, loadText(35526, "Battery %1 V").arg(volts));
        return 1;
    }
    case 5034: {
        int release = 0, version = 0;
        if (fields == 6 && integer(1, &release) && integer(2, &version)) {
            setText(m_firmwareText, loadText(35524, "Firmware %1.%2").arg(release).arg(version));
            QMutexLocker lock(&m_dataLock);
            m_firmwareNumber = release + version * 0.01;
        }
        return 1;
    }
    case 5035: {
        int bits = 0;
        if (!integer(2, &bits))
            return refused(statusClass);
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
        return 1;
    }
    case 5039: {
        int percent = 0;
        if (fields == 6 && integer(1, &percent))
            setText(m_batteryText, loadText(35525, "Battery %1%").arg(percent));
        return 1;
    }
    case 5041: {
        int intensity = 0;
        if (fields == 4 && integer(1, &intensity))
            m_plummetIntensity = intensity;
        return 1;
    }
    case 5139: {
        int value = 0;
        m_featureFlag = (rc == 0 && integer(1, &value) && value == 1) ? 1 : 0;
        return 1;
    }
    case 6021: {
        if (rc != 0)
            return 1;
        int status = 0;
        if (!integer(1, &status))
            return 0;
        if (status == 0 || status == 2) {
            setLockDirect(status);
        } else if (status == 1) {
            if (m_lockStatus != 1)
                m_guideLight = 0;
            SetLockStatus(1);
            m_atr = 0;
        }
        return 1;
    }
    case 9008: m_featureFlag = rc == 0 ? 1 : 0; return 1;
    case 9013:
    case 9111: return 1;
    case 17008:
    case 17030:
    case 17032:
        if (rc != 0 && rc != 27)
            return refused(0x10000);
        return 1;
    case 17018: {
        int program = 0;
        if (rc == 0 && integer(1, &program))
            m_measureProgram = program;
        return 1;
    }
    case 23313: {
        if (rc == 0) {
            int value = 0;
            m_value23313 = integer(1, &value) ? value : 0;
        }
        return 1;
    }
    case 23314: {
        if (rc != 0)
            return 1;
        char hex[2001] = "";
        if (!GetField(line, ',', field(1), hex, sizeof hex))
            hex[0] = 0;
        QMutexLocker lock(&m_dataLock);
        if (!m_hexBlock) {
            m_hexBlock = std::make_unique<HexBlockBuffer>();
            m_hexBlock->Clear();
        }
        const int n = int(std::strlen(hex)) / 2;
        for (int k = 0; k < n; ++k)
            m_hexBlock->SetByteFromHex(k, hex[2 * k], hex[2 * k + 1]);
        return 1;
    }
    case 23619:
    case 23624: {
        if (rc != 0)
            return 1;
        double a = 0, b = 0;
        const bool hasA = number(1, &a), hasB = number(2, &b);
        QMutexLocker lock(&m_dataLock);
        double* pair = request == 23619 ? m_pair23619 : m_pair23624;
        if (hasA)
            pair[0] = a;
        if (hasB)
            pair[1] = b;
        return 1;
    }
    default: return 1;
    }
}
