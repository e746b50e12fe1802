/*
 * Turns reply lines of the instrument into values and stores them in the driver, in two separate
 * stages. ReadRalvexReply pairs a line with the pending command by transaction number and lets a
 * reader from a table sorted by request fill a T2RalvexReply, without touching the driver.
 * T2::storeRalvex then records the status and passes the reply to a second table, whose functions
 * write the members under their locks. A value the line lacks stays empty, and the two tables
 * depend on each other: some stores use a value untested because its reader sets it in every case.
 */
#include "totalstation/T2RalvexReplies.h"

#include "totalstation/T2.h"

#include <QByteArray>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

// Reply parser of the Ralvex family: "%R1P,<link>,<transaction>:<code>,<values>".

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// Value k of a reply is field k + 2 (value 0 shares field 2 with the header).
constexpr int field(int value) { return value + 2; }

// A text that does not fit, terminator included, leaves the slot as it was, so Text and Length
// stay a matching pair. Length does not count the terminator.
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

// Copies at most size - 1 characters and ends with a zero, so a longer name is cut. The zero is
// written in any case, so size must be at least 1.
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
        // The code is cleared along with the class, so readQuickDistance sees 0 and takes the
        // values that came with 1284.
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
    // Placed after the switch to override it: for 9013 and 9111 every code but 0 gives class 512,
    // even 27, which is 0x40000 elsewhere.
    if ((request == 9013 || request == 9111) && code != 0)
        *statusClass = 512;
}

// Transaction number and return code of "...,<transaction>:<code>,..."; the
// pending command has the same shape with its parameters after the colon.
bool header(const char* text, int* transaction, int* code)
{
    char f[2001];
    // In "%R1P,0,7:0,1.5", counted from 0, field 2 is "7:0", which splits into transaction 7 and
    // code 0. A null code skips the second part, as a command may have no whole number there.
    if (!T2::GetField(text, ',', 2, f, sizeof f))
        return false;
    if (!T2::GetFieldInt(f, ':', 0, transaction))
        return false;
    return !code || T2::GetFieldInt(f, ':', 1, code);
}

// The whole-number fields each answer carries, counted as field() does.
bool intFieldsFit(const char* line, int request)
{
    // ReadRalvexReply drops a line that fails this check before it sets any status, so the command
    // stays unanswered. Requests not listed pass unchecked.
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
    // At least one digit is required. In "%R1Q,5004,5004:" a search from index 5 for the comma
    // gives 9; no digit, or another byte after the digits, gives -1.
    int i = at;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > at && i < text.size() && text[i] == end ? i : -1;
}

} // namespace

// Puts a new transaction number into a command so that ReadRalvexReply can pair its answer:
// "%R1Q,5004,5004:" with 17 becomes "%R1Q,5004,17:". Everything from the colon on is kept, so
// further commands in the same text keep their own numbers. An empty result means the text is not
// of this form.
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

namespace {

// The values of one answer, counted as its request counts them.
struct RalvexValues
{
    const char* line;
    int rc; // the return code
    int fields;

    std::optional<double> number(int value) const
    {
        double out = 0;
        if (!T2::GetFieldNumber(line, ',', field(value), &out))
            return std::nullopt;
        return out;
    }
    std::optional<int> integer(int value) const
    {
        int out = 0;
        if (!T2::GetFieldInt(line, ',', field(value), &out))
            return std::nullopt;
        return out;
    }
    QByteArray text(int value) const
    {
        char raw[2001] = "";
        if (!T2::GetField(line, ',', field(value), raw, sizeof raw))
            raw[0] = 0;
        return QByteArray(raw);
    }
};

// A return code instead of the values: answered, and refused; without one
// the line simply lacks what was asked.
void refuse(T2RalvexReply& r, int rc, int errorClass)
{
    if (rc != 0)
        r.RefusedClass = errorClass;
    r.Answered = rc != 0 ? 1 : 0;
}

// Radians of a value to degrees.
std::optional<double> degrees(std::optional<double> radians)
{
    return radians ? std::optional<double>(*radians * kRadToDeg) : std::nullopt;
}

void readVersion(const RalvexValues& in, T2RalvexReply& r)
{
    // Six fields are the three of the header and three values. Both parts of the version are set
    // or neither, as the store for 110 tests the major part and then uses both.
    if (in.fields == 6 && in.integer(1) && in.integer(2)) {
        r.SoftwareMajor = in.integer(1);
        r.SoftwareMinor = in.integer(2);
    }
}

// Angles with the tilt flag; the tilts only when the flag is on.
void readTiltedAngles(const RalvexValues& in, T2RalvexReply& r)
{
    const auto hz = in.number(1), v = in.number(2), flag = in.number(7);
    if (!hz || !v || !flag)
        return refuse(r, in.rc, r.StatusClass);
    double first = NOVALUE, second = NOVALUE;
    // The flag is read as a floating-point number, so it is compared with a small tolerance. With
    // the flag on and a tilt missing, the line counts as unanswered and no angle is kept.
    if (std::abs(*flag) > 1e-12) {
        const auto along = in.number(5), across = in.number(6);
        if (!along || !across) {
            r.Answered = 0;
            return;
        }
        first = *across * kRadToDeg;
        second = *along * kRadToDeg;
    }
    // Set together at the very end, since the store for 2003 tests Hz and then uses all four.
    r.Hz = *hz * kRadToDeg;
    r.V = *v * kRadToDeg;
    r.TiltAcross = first;
    r.TiltAlong = second;
}

void readRequestValue(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0)
        r.RequestValue = in.integer(1);
}

// Answered without a number, the value is 0.
void readRequestValueOrZero(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0)
        r.RequestValue = in.integer(1).value_or(0);
}

void readAngles(const RalvexValues& in, T2RalvexReply& r)
{
    const auto hz = in.number(1), v = in.number(2);
    if (!hz || !v)
        return refuse(r, in.rc, r.StatusClass);
    r.Hz = *hz * kRadToDeg;
    r.V = *v * kRadToDeg;
}

void readMeasurement(const RalvexValues& in, T2RalvexReply& r)
{
    const auto hz = in.number(1), v = in.number(2), sd = in.number(3);
    if (!hz || !v || !sd)
        return refuse(r, in.rc, r.StatusClass);
    r.Hz = *hz * kRadToDeg;
    r.V = *v * kRadToDeg;
    r.Sd = *sd;
}

// A request answered by its return code alone.
void readCodeOnly(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc != 0)
        refuse(r, in.rc, r.StatusClass);
}

// The tracked values; each one that is there.
void readQuickDistance(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc != 0)
        return;
    r.Hz = degrees(in.number(1));
    r.V = degrees(in.number(2));
    r.Sd = in.number(3);
}

void readSerial(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.fields == 4)
        r.SerialNumber = in.integer(1);
}

void readModel(const RalvexValues& in, T2RalvexReply& r)
{
    QByteArray name = in.text(1);
    // The quotes go before the backslashes become quotes; the other way round the new ones would
    // be removed too. The raw text "X5\" becomes X5".
    name.replace('"', QByteArray());
    name.replace('\\', '"');
    r.OlderGeneration =
        name.contains("Q7KA") || name.contains("Q7KB") || name.contains("Q7KC") || name.contains("Q7KD");
    // Set even when the field was missing, as an empty text, because the store for 5004 uses it
    // untested.
    r.ModelName = name;
}

void readBatteryVolts(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.fields == 6)
        r.BatteryVolts = in.number(1);
}

void readFirmware(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.fields == 6 && in.integer(1) && in.integer(2)) {
        r.FirmwareRelease = in.integer(1);
        r.FirmwareVersion = in.integer(2);
    }
}

void readCapabilities(const RalvexValues& in, T2RalvexReply& r)
{
    r.CapabilityBits = in.integer(2);
    if (!r.CapabilityBits)
        refuse(r, in.rc, r.StatusClass);
}

void readBatteryPercent(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.fields == 6)
        r.BatteryPercent = in.integer(1);
}

void readPlummet(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.fields == 4)
        r.PlummetIntensity = in.integer(1);
}

void readFeatureValue(const RalvexValues& in, T2RalvexReply& r)
{
    // The flag is 1 for code 0 with value 1 and 0 otherwise, a refusal included. It is set in
    // every case, which storeFeatureFlag relies on.
    r.FeatureFlag = (in.rc == 0 && in.integer(1) == 1) ? 1 : 0;
}

void readFeatureCode(const RalvexValues& in, T2RalvexReply& r) { r.FeatureFlag = in.rc == 0 ? 1 : 0; }

void readLock(const RalvexValues& in, T2RalvexReply& r)
{
    // A refusal counts as answered but leaves LockStatus empty, so the driver's lock state stays.
    // Code 0 without a readable number makes the line unanswered.
    if (in.rc != 0)
        return;
    r.LockStatus = in.integer(1);
    if (!r.LockStatus)
        r.Answered = 0;
}

// A measurement program's requests; 27 is not a refusal.
void readProgramStep(const RalvexValues& in, T2RalvexReply& r)
{
    // The refusal gets class 0x10000 of its own, while StatusClass keeps what ralvexStatus found.
    if (in.rc != 0 && in.rc != 27)
        refuse(r, in.rc, 0x10000);
}

void readMeasureProgram(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0)
        r.MeasureProgram = in.integer(1);
}

void readHexBlock(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0)
        r.HexBlock = in.text(1);
}

void readPair(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0) {
        r.PairFirst = in.number(1);
        r.PairSecond = in.number(2);
    }
}

void readScanProgress(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0)
        r.ScanProgress = in.integer(1);
}

void readScanFileName(const RalvexValues& in, T2RalvexReply& r)
{
    if (in.rc == 0 && in.fields >= 4)
        r.ScanFileName = in.text(1);
}

struct RalvexRead
{
    int request;
    void (*read)(const RalvexValues& in, T2RalvexReply& r);
};

// By request number; a request not here answers with its return code and
// leaves no values.
constexpr RalvexRead kRalvexReads[] = {
    {110, readVersion},         {2003, readTiltedAngles},    {2026, readRequestValue},
    {2107, readAngles},         {2108, readMeasurement},     {2113, readCodeOnly},
    {2117, readQuickDistance},  {5003, readSerial},          {5004, readModel},
    {5009, readBatteryVolts},   {5034, readFirmware},        {5035, readCapabilities},
    {5039, readBatteryPercent}, {5041, readPlummet},         {5139, readFeatureValue},
    {6021, readLock},           {9008, readFeatureCode},     {17008, readProgramStep},
    {17018, readMeasureProgram}, {17030, readProgramStep},   {17032, readProgramStep},
    {23313, readRequestValueOrZero}, {23314, readHexBlock},  {23619, readPair},
    {23624, readPair},          {23816, readScanProgress},   {23817, readScanFileName},
};
// The binary search in ralvexRead needs the rows in rising order; a row put in the wrong place
// stops the build here.
static_assert(std::is_sorted(std::begin(kRalvexReads), std::end(kRalvexReads),
                             [](const RalvexRead& a, const RalvexRead& b) { return a.request < b.request; }));

const RalvexRead* ralvexRead(int request)
{
    // Finds the first row not below the request, which may belong to another one: 5010 lands on
    // 5034, so the number is compared before the row is used.
    const auto at = std::lower_bound(std::begin(kRalvexReads), std::end(kRalvexReads), request,
                                     [](const RalvexRead& row, int key) { return row.request < key; });
    return at != std::end(kRalvexReads) && at->request == request ? at : nullptr;
}

} // namespace

// A return before HasStatus is set makes storeRalvex pass on the answer flag and change nothing.
// Past that point Answered starts at 1, and a reader may take it back.
T2RalvexReply ReadRalvexReply(const QByteArray& lineBytes, const QByteArray& pending)
{
    T2RalvexReply r;
    if (lineBytes.isEmpty())
        return r;
    const char* line = lineBytes.constData();
    // This answer has no header, so there is neither a transaction to compare nor a status to
    // keep.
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
    // With "%R1Q,2108,7:" pending, a line of transaction 7 is accepted and field 1 gives request
    // 2108, while a line of transaction 6 is dropped.
    if (pending.isEmpty() || !header(pending.constData(), &asked, nullptr) || asked != transaction
        || !T2::GetFieldInt(pending.constData(), ',', 1, &request))
        return r; // a late answer to an earlier request must not touch the waiting one's status
    if (!intFieldsFit(line, request))
        return r;

    r.Request = request;
    r.HasStatus = true;
    // Comes before the reader, which hands this class to refuse. The reader gets StatusCode and
    // not the raw code, so 1284 for 2117 reaches it as 0.
    ralvexStatus(request, code, &r.StatusClass, &r.StatusCode);
    r.Answered = 1;
    if (const RalvexRead* row = ralvexRead(request))
        row->read(RalvexValues{line, r.StatusCode, T2::CountFields(line, ',')}, r);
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

// Both halves are read under the lock that storePair writes them under, so a half-written pair is
// not seen. A request without a pair returns 0 and writes nothing; either pointer may be null.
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
    // This constructor copies the bytes, so the result stays valid after the lock is released and
    // the next block arrives.
    return QByteArray(reinterpret_cast<const char*>(m_hexBlock->data), m_hexBlock->length);
}

namespace {

// The older generation speaks an earlier set of requests.
void useOlderRequestSet(T2ModelRecord& m)
{
    // The caller holds m_modelLock. A slot may carry several commands in a row, each ended by CR
    // LF, as the info command does with five.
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
    // Length 0 takes a mode's command away, the same mark the store for 5035 uses when a
    // capability bit is clear.
    for (int i = 4; i <= 6; ++i)
        m.EdmModes[i].Length = 0;
}

} // namespace

// What the driver does with each request's answer; the answer flag of the
// line. A request not here leaves only its status.
struct T2::RalvexStore
{
    using Store = int (*)(T2& t, const T2RalvexReply& r);
    struct Row
    {
        int request;
        Store store;
    };
    static const Row kRows[];

    static int refusedOrUnanswered(T2& t, const T2RalvexReply& r)
    {
        // A refusal still returns 1, as the instrument did answer; m_replyRefused and the last
        // error tell it from a success. A line that lacks its values with code 0 sets neither and
        // returns 0.
        if (r.RefusedClass) {
            t.SetLastError(*r.RefusedClass, r.StatusCode);
            t.m_replyRefused = 1;
        }
        return r.Answered;
    }
    static void refreshTracked(T2& t, bool flagNew)
    {
        // Works from the stored reply, so the new values must be in place first. The store for
        // 2108 alone passes flagNew as true.
        const Reading reading = t.GetReplyReading();
        t.setTracked(reading.Hz, reading.V, reading.Sd, flagNew);
    }
    static int storePair(T2& t, const T2RalvexReply& r)
    {
        if (r.StatusCode != 0)
            return r.Answered;
        QMutexLocker lock(&t.m_dataLock);
        double* pair = r.Request == 23619 ? t.m_pair23619 : t.m_pair23624;
        if (r.PairFirst)
            pair[0] = *r.PairFirst;
        if (r.PairSecond)
            pair[1] = *r.PairSecond;
        return r.Answered;
    }
    static int storeFeatureFlag(T2& t, const T2RalvexReply& r)
    {
        t.m_featureFlag = *r.FeatureFlag;
        return r.Answered;
    }
    static int storeScan(T2& t, const T2RalvexReply& r)
    {
        if (T2ScanSupport* scan = t.m_scanFace.load(std::memory_order_acquire)) {
            if (r.ScanProgress)
                scan->StoreProgress(*r.ScanProgress);
            if (r.ScanFileName)
                scan->StoreScanFileName(QString::fromLatin1(*r.ScanFileName));
        }
        return r.Answered;
    }
    static const Row* find(int request)
    {
        // Walks until the row with the null store, so the rows need no order, but that one must
        // stay last.
        for (const Row* row = kRows; row->store; ++row)
            if (row->request == request)
                return row;
        return nullptr;
    }
};

const T2::RalvexStore::Row T2::RalvexStore::kRows[] = {
    {110,
     [](T2& t, const T2RalvexReply& r) {
         if (r.SoftwareMajor)
             t.setText(t.m_versionText,
                       loadText(35523, "Software version %1.%2").arg(*r.SoftwareMajor).arg(*r.SoftwareMinor));
         return r.Answered;
     }},
    {2003,
     [](T2& t, const T2RalvexReply& r) {
         if (!r.Hz)
             return refusedOrUnanswered(t, r);
         {
             // The block ends the lock before refreshTracked, which is called without m_dataLock
             // held.
             QMutexLocker lock(&t.m_dataLock);
             t.m_replyHz = *r.Hz;
             t.m_replyV = *r.V;
             t.m_tiltAcross = *r.TiltAcross;
             t.m_tiltAlong = *r.TiltAlong;
         }
         refreshTracked(t, false);
         return r.Answered;
     }},
    {2026,
     [](T2& t, const T2RalvexReply& r) {
         if (r.RequestValue)
             t.m_value2026 = *r.RequestValue;
         return r.Answered;
     }},
    {2107,
     [](T2& t, const T2RalvexReply& r) {
         if (!r.Hz)
             return refusedOrUnanswered(t, r);
         t.setReplyAngles(*r.Hz, *r.V);
         refreshTracked(t, false);
         return r.Answered;
     }},
    // Only values taken under the pulse lock count as new: a reading a
    // laser device holds is not this reply's.
    {2108,
     [](T2& t, const T2RalvexReply& r) {
         // If the lock is not obtained in time, the reply counts as answered but its values are
         // dropped. It is released before the refusal path, so no return keeps it held.
         if (!t.m_farloMutex.Lock(500))
             return 1;
         if (r.Sd) {
             QMutexLocker lock(&t.m_dataLock);
             t.m_replyHz = *r.Hz;
             t.m_replyV = *r.V;
             t.m_replySd = *r.Sd;
         }
         t.m_farloMutex.Unlock();
         if (!r.Sd)
             return refusedOrUnanswered(t, r);
         refreshTracked(t, true);
         return r.Answered;
     }},
    {2113, refusedOrUnanswered},
    {2117,
     [](T2& t, const T2RalvexReply& r) {
         // The status is tested first, so a refusal does not take the lock and the early return
         // has nothing to unlock. A value missing from the line keeps what was tracked before.
         if (r.StatusCode != 0 || !t.m_trackMutex.Lock(500))
             return 1;
         if (r.Hz)
             t.m_trackHz = *r.Hz;
         if (r.V)
             t.m_trackV = *r.V;
         if (r.Sd)
             t.m_trackSd = *r.Sd;
         t.m_trackMutex.Unlock();
         return r.Answered;
     }},
    {5003,
     [](T2& t, const T2RalvexReply& r) {
         if (r.SerialNumber)
             t.setText(t.m_serialText, loadText(35518, "Serial number %1").arg(*r.SerialNumber));
         return r.Answered;
     }},
    {5004,
     [](T2& t, const T2RalvexReply& r) {
         t.setText(t.m_modelText, loadText(35517, "Model: ") + QString::fromLatin1(*r.ModelName));
         if (r.OlderGeneration) {
             QMutexLocker lock(&t.m_modelLock);
             useOlderRequestSet(t.m_model);
         }
         return r.Answered;
     }},
    {5009,
     [](T2& t, const T2RalvexReply& r) {
         if (r.BatteryVolts)
             t.setText(t.m_batteryText, loadText(35526, "Battery %1 V").arg(*r.BatteryVolts));
         return r.Answered;
     }},
    {5034,
     [](T2& t, const T2RalvexReply& r) {
         if (r.FirmwareRelease) {
             t.setText(t.m_firmwareText,
                       loadText(35524, "Firmware %1.%2").arg(*r.FirmwareRelease).arg(*r.FirmwareVersion));
             QMutexLocker lock(&t.m_dataLock);
             // The version counts as hundredths: release 3 with version 45 gives 3.45, and with
             // version 5 gives 3.05.
             t.m_firmwareNumber = *r.FirmwareRelease + *r.FirmwareVersion * 0.01;
         }
         return r.Answered;
     }},
    {5035,
     [](T2& t, const T2RalvexReply& r) {
         if (!r.CapabilityBits)
             return refusedOrUnanswered(t, r);
         // A clear bit takes something away; a set bit changes nothing and restores nothing. With
         // 0xC10 the bits 0x800, 0x400 and 0x10 are set and 0x200 is not, so just the two laser
         // pointer commands lose their length.
         const int bits = *r.CapabilityBits;
         QMutexLocker lock(&t.m_modelLock);
         T2ModelRecord& m = t.m_model;
         if (!(bits & 0x800)) {
             m.SearchModeMask = 0x20;
             t.m_tsProfile->GetSearch()->Mode = 0x20;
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
         return r.Answered;
     }},
    {5039,
     [](T2& t, const T2RalvexReply& r) {
         if (r.BatteryPercent)
             t.setText(t.m_batteryText, loadText(35525, "Battery %1%").arg(*r.BatteryPercent));
         return r.Answered;
     }},
    {5041,
     [](T2& t, const T2RalvexReply& r) {
         if (r.PlummetIntensity)
             t.m_plummetIntensity = *r.PlummetIntensity;
         return r.Answered;
     }},
    {5139, storeFeatureFlag},
    {6021,
     [](T2& t, const T2RalvexReply& r) {
         if (!r.LockStatus)
             return r.Answered;
         if (*r.LockStatus == 0 || *r.LockStatus == 2) {
             t.setLockDirect(*r.LockStatus);
         } else if (*r.LockStatus == 1) {
             // The old status is read before SetLockStatus is called: the guide light is reset on
             // the change to 1, not on each repeated report of it.
             if (t.m_lockStatus != 1)
                 t.m_guideLight = 0;
             t.SetLockStatus(1);
             t.m_atr = 0;
         }
         return r.Answered;
     }},
    {9008, storeFeatureFlag},
    {17008, refusedOrUnanswered},
    {17018,
     [](T2& t, const T2RalvexReply& r) {
         if (r.MeasureProgram)
             t.m_measureProgram = *r.MeasureProgram;
         return r.Answered;
     }},
    {17030, refusedOrUnanswered},
    {17032, refusedOrUnanswered},
    {23313,
     [](T2& t, const T2RalvexReply& r) {
         if (r.RequestValue)
             t.m_value23313 = *r.RequestValue;
         return r.Answered;
     }},
    {23314,
     [](T2& t, const T2RalvexReply& r) {
         if (!r.HexBlock)
             return r.Answered;
         QMutexLocker lock(&t.m_dataLock);
         if (!t.m_hexBlock) {
             t.m_hexBlock = std::make_unique<HexBlockBuffer>();
             t.m_hexBlock->Clear();
         }
         const QByteArray& hex = *r.HexBlock;
         // Two digits make a byte: "0A1F3" fills byte 0 from 0A and byte 1 from 1F, and the odd
         // last digit is left out.
         for (int k = 0; k + 1 < hex.size(); k += 2)
             t.m_hexBlock->SetByteFromHex(k / 2, hex[k], hex[k + 1]);
         return r.Answered;
     }},
    {23619, storePair},
    {23624, storePair},
    // The reader hands the values to the scan record only while one is
    // attached; a refusal leaves the record as it was.
    {23816, storeScan},
    {23817, storeScan},
    {0, nullptr},
};

// Writes a parsed reply into the driver and returns whether the waiting command is answered.
// Without a status the earlier one stays, so a late answer to another command leaves the driver
// unchanged. A request without a row updates just the status.
int T2::storeRalvex(const T2RalvexReply& r)
{
    if (!r.HasStatus)
        return r.Answered;
    m_replyStatus2 = r.StatusCode;
    m_replyStatus = r.StatusClass;
    const RalvexStore::Row* row = RalvexStore::find(r.Request);
    return row ? row->store(*this, r) : r.Answered;
}
