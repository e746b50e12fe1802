// The receive side of the "#sic" driver: pairing answers with the command
// waiting, and the position stream.
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/GgaEpoch.h"

using sic::Handling;

namespace {

// xx xy xz yy yz zz in the row-by-row 3 x 3 matrix; the lower half stays 0.
constexpr int kCovarianceCells[6] = {0, 1, 2, 4, 5, 8};

// Rows of the dispatch table with handling of their own.
enum Row {
    // These numbers must equal the row that sic::Classify puts into Match, since parseValue,
    // parseCatch and parseStream switch on it; a table row inserted above one of them shifts its
    // meaning.
    kGpxxx = 2,
    kNetworkInit = 16,
    kAllPara = 18,
    kEdp = 23,
    kVcv = 25,
    kSmc = 27,
    kAat = 28,
    kFreeMemory = 31,
    kTotalMemory = 32,
    kRecordFilename = 33,
    kTrack = 35,
    kCurDatalink = 39,
    kDeviceInfo = 40,
    kExpireDate = 41,
    kPowerFree = 42,
    kRecordPointName = 52,
    kRecordStatus = 53,
    kRecordFileName = 55,
    kFreeMemoryOld = 56,
    kTotalMemoryOld = 57,
    kSentences = 58,
};

// On a missing field *out is left untouched, so a caller's older value survives; a null out only
// asks whether the field is there.
bool present(const QString& s, int n, QString* out = nullptr)
{
    QString f;
    if (G2BaseHelpers::GetField(s, n, f) != 1)
        return false;
    if (out)
        *out = f;
    return true;
}

// The sentence without its "*hh": the field reader counts the checksum as
// a field, and a sentence short of a value would read it as one.
QString withoutChecksum(const QString& s)
{
    // A tail such as "0.012*5C" becomes "0.012"; a sentence without a star passes unchanged.
    const qsizetype star = s.lastIndexOf(u'*');
    return star < 0 ? s : s.left(star);
}

int ackOf(const QString& line)
{
    // The text is searched in the whole line, so ",OK" counts at any position and its absence is a
    // refusal.
    return line.contains(QLatin1String(",OK")) ? kAccepted : kRefused;
}

} // namespace

// Returns 1 when the line belongs to the waiting command and 0 when it does not. *verdict is
// written only in the first case, so a caller's preset value survives stream data.
int G2Nethra::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    if (!bytes || length <= 0)
        return 0;
    const QString line = sic::PrepareLine(QByteArray(bytes, length));
    const QString pending = QString::fromLatin1(PendingCommand()).toLower();
    const sic::Match m = sic::Classify(pending, line);
    // The 2 means "no verdict yet": a handler that takes the line but leaves v at 2 returns 1
    // without touching *verdict.
    int v = 2;
    int result = 0;
    switch (m.handling) {
    case Handling::None: return 0;
    case Handling::Refuse:
        v = kRefused;
        result = 1;
        break;
    case Handling::Ack:
        v = ackOf(line);
        result = 1;
        break;
    case Handling::Value:
        v = parseValue(m, line, pending);
        result = 1;
        break;
    case Handling::Catch: result = parseCatch(m, line, &v); break;
    // Stream sentences return 0 even while a command waits, so position output between command and
    // answer cannot settle it.
    case Handling::Unsolicited: parseStream(m.row, line); return 0;
    }
    if (result == 1 && verdict && v != 2)
        *verdict = v;
    return result;
}

int G2Nethra::parseValue(const sic::Match& m, const QString& line, const QString& pending)
{
    // The link rows get the first look. v starts as refused, so a row claimed there without a
    // verdict counts as a refusal.
    if (int v = kRefused; parseLinkValue(m, line, pending, &v))
        return v;
    switch (m.row) {
    case kGpxxx: return onIdentification(line);
    case kTrack: return onTracking(line);
    case kDeviceInfo: return onDeviceInfo(line);
    case kPowerFree: return onPowerFree(line);
    case kFreeMemory:
    case kFreeMemoryOld: return onMemory(false, line);
    case kTotalMemory:
    case kTotalMemoryOld: return onMemory(true, line);
    case kRecordFilename:
    case kRecordPointName:
    case kRecordFileName: return onRecordName(line);
    case kRecordStatus: return onRecordStatus(line);
    default: break;
    }
    // The rows left over share one shape with the value in field 6. Without that field the answer
    // is refused, even for a row that stores nothing.
    QString value;
    if (!present(line, 6, &value))
        return kRefused;
    switch (m.row) {
    case kExpireDate: m_Hardware.m_Info[1] = value; break;
    case kCurDatalink: m_Hardware.m_Info[4] = value; break;
    default:
        // The answer settles its command.
        break;
    }
    return kAccepted;
}

// Takes a line by returning 1 and only then sets *verdict; any other line gives 0 and is not
// counted as the answer.
int G2Nethra::parseCatch(const sic::Match& m, const QString& line, int* verdict)
{
    if (int r = 0; parseLinkCatch(m, line, &r, verdict))
        return r;
    switch (m.row) {
    case kNetworkInit:
        // Only the success report of the data stream counts here; other status lines return 0 and
        // carry no refusal.
        if (!line.contains(QLatin1String("@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM")))
            return 0;
        *verdict = kAccepted;
        return 1;
    case kAllPara:
        // The echo of the command settles it either way: with ",OK" it is accepted, without it
        // refused.
        if (!line.contains(QLatin1String("@SIC,,SET,NETWORK.ALLPARA,")))
            return 0;
        *verdict = ackOf(line);
        return 1;
    default: return 0;
    }
}

int G2Nethra::onIdentification(const QString& s)
{
    // Position i is the m_Info slot and the number the sentence field, so slot 4 is filled from
    // field 7. A missing field keeps what the slot held, and the sentence is accepted regardless.
    static constexpr int kFields[5] = {2, 4, 9, 10, 7};
    for (int i = 0; i < 5; ++i) {
        QString f;
        if (present(s, kFields[i], &f))
            m_Hardware.m_Info[i] = f;
    }
    return kAccepted;
}

int G2Nethra::onDeviceInfo(const QString& line)
{
    // The reader splits at commas, so the '|' inside the value must become commas before fields 7
    // and 15 can be counted.
    QString s = line;
    s.replace(u'|', u',');
    QString serial, firmware;
    if (!present(s, 7, &serial))
        return kRefused;
    // Stored before the firmware is looked for: an answer cut short is refused but still leaves
    // the serial.
    m_Hardware.m_Info[0] = serial;
    if (!present(s, 15, &firmware))
        return kRefused;
    m_Hardware.m_Info[2] = firmware;
    return kAccepted;
}

int G2Nethra::onPowerFree(const QString& s)
{
    if (!s.contains(QLatin1String(",OK,")))
        return kRefused;
    int level = 0;
    if (G2BaseHelpers::GetFieldInt(s, 6, &level) != 1)
        return kRefused;
    // A level of 85 is kept as the text "85%".
    m_Hardware.m_Battery[0] = QString::asprintf("%d%%", level);
    return kAccepted;
}

int G2Nethra::onTracking(const QString& s)
{
    static const struct
    {
        const char* name;
        int bit;
    } kNames[] = {{"GPS", G2SysGps}, {"GLONASS", G2SysGlonass}, {"GALILEO", G2SysGalileo},
                  {"BDS", G2SysBeidou}, {"SBAS", G2SysSbas}};
    // The first name in table order found in the line picks the system; a line naming none is
    // refused.
    int bit = 0;
    for (const auto& n : kNames)
        if (s.contains(QLatin1String(n.name))) {
            bit = n.bit;
            break;
        }
    if (bit == 0)
        return kRefused;
    // fetch_or adds this system's bit and leaves the others set. An empty or missing field adds
    // nothing, yet the answer is accepted.
    QString value;
    if (present(s, 6, &value) && !value.isEmpty())
        m_TrackedSystems.fetch_or(bit);
    return kAccepted;
}

void G2Nethra::parseStream(int row, const QString& s)
{
    switch (row) {
    case kEdp: onBaselineVector(withoutChecksum(s)); return;
    case kVcv: onBaselineCovariance(withoutChecksum(s)); return;
    case kSmc: onShakePosition(s); return;
    case kAat: onSensorAngles(withoutChecksum(s)); return;
    case kSentences: break;
    default: return;
    }
    // Skipping '$' and the two talker letters makes "$GPGGA" and "$GNGGA" both read "GGA".
    const QStringView head = QStringView(s).mid(3, 3);
    if (head == u"GGA") {
        // Sixteen is the header, fourteen values and the checksum, so a truncated GGA is dropped,
        // as is any GGA during shake mode.
        if (m_ShakeMode.load() == 0 && CountFields(s) == 16)
            onGga(s);
    } else if (head == u"GST") {
        // Field 9 is the last value; with the checksum left on, a short sentence could offer its
        // digits as the height deviation. The deviations only go into the working epoch, which
        // onGga publishes.
        const QString gst = withoutChecksum(s);
        G2DataPosGeod& g = m_Working.m_Position.m_Geod;
        double v = 0;
        if (GetFieldDouble(gst, 7, &v) == 1)
            g.m_SdLat = v;
        if (GetFieldDouble(gst, 8, &v) == 1)
            g.m_SdLon = v;
        if (GetFieldDouble(gst, 9, &v) == 1)
            g.m_SdHeight = v;
    } else if (head == u"ZDA") {
        // GGA carries only a time of day, so onGga needs this date. An unusable ZDA keeps the
        // previous one.
        if (const QString date = ZdaDateText(s); !date.isEmpty())
            m_LastZdaDate = date;
    } else if (head == u"GSV" || QStringView(s).mid(4, 3) == u"GSV" || head == u"GSA") {
        // The satellite parser gives its own verdict; a sentence never
        // settles a command.
        int ignored = 2;
        ParseGsaGsv(s, 0, &ignored);
    } else if (s.startsWith(QLatin1String("$PTNL"))) {
        QString word;
        if (GetField(s, 2, word) == 1 && word == u"BPQ" && CountFields(s) == 12)
            onBpq(s);
    }
}

void G2Nethra::onGga(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    ApplyGgaEpoch(s, m_LastZdaDate, Config() ? Config()->GetAntennaHeight(1) : 0.0, m_Working);
    // Both flags are cleared before the tilt step, so the previous epoch's tilt state does not
    // carry over. Publishing must come after that step, and the satellite epoch is closed last.
    pos.m_TiltCorrected = 0;
    pos.m_TipPresent = 0;
    applyTiltStep();
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    m_Working.m_Satellites.EndEpoch();
}

void G2Nethra::onBpq(const QString& s)
{
    G2DataCorrection& c = m_Working.m_Correction;
    G2DataPosGeod& ref = c.m_RefPos;
    QString a, b;
    // An angle needs both its value and its hemisphere letter; if one is missing the old
    // coordinate stays.
    if (GetField(s, 5, a) == 1 && GetField(s, 6, b) == 1)
        ref.m_Lat = ParseNmeaAngle(a, b);
    if (GetField(s, 7, a) == 1 && GetField(s, 8, b) == 1)
        ref.m_Lon = ParseNmeaAngle(a, b);
    // The height has its label glued on: "EHT123.45" gives 123.45, and text that is no number
    // leaves the old height.
    if (GetField(s, 9, a) == 1 && a.startsWith(QLatin1String("EHT"))) {
        bool ok = false;
        const double h = a.mid(3).toDouble(&ok);
        if (ok)
            ref.m_Height = h;
    }
    // The reference position is already stored by now; without the service only the baseline
    // length stays as it was.
    CGPSPosition* conv = driverServices().positionService ? driverServices().positionService() : nullptr;
    if (!conv)
        return;
    const G2DataPosGeod& rover = m_Working.m_Position.m_Geod;
    double bx = 0, by = 0, bz = 0, rx = 0, ry = 0, rz = 0;
    // Both points are turned into XYZ so that their differences give a straight-line length. The
    // rover is the latest working position, and a failed conversion keeps the old length.
    if (conv->LlhToXyz(ref.m_Lat, ref.m_Lon, ref.m_Height, &bx, &by, &bz) == 1 &&
        conv->LlhToXyz(rover.m_Lat, rover.m_Lon, rover.m_Height, &rx, &ry, &rz) == 1)
        c.SetBaselineLength(rx - bx, ry - by, rz - bz);
}

void G2Nethra::onBaselineVector(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    int flag = 0;
    double v[3] = {};
    // The components are read into v first, so a sentence failing halfway cannot mix new and old
    // ones. A flag other than 1 or a missing value clears the baseline.
    if (GetFieldInt(s, 5, &flag) == 1 && flag == 1 && GetFieldDouble(s, 6, &v[0]) == 1 &&
        GetFieldDouble(s, 7, &v[1]) == 1 && GetFieldDouble(s, 8, &v[2]) == 1) {
        for (int i = 0; i < 3; ++i)
            pos.m_Baseline[i] = v[i];
        return;
    }
    pos.ClearBaseline();
}

void G2Nethra::onBaselineCovariance(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    int flag = 0;
    double v[6] = {};
    bool ok = GetFieldInt(s, 3, &flag) == 1 && flag == 1;
    // Fields 5 to 10 are read in turn and the loop stops at the first one missing.
    for (int i = 0; ok && i < 6; ++i)
        ok = GetFieldDouble(s, 5 + i, &v[i]) == 1;
    if (!ok) {
        pos.ClearBaseline();
        return;
    }
    // The fourth value, yy from field 8, goes to cell 4, the centre of the matrix.
    for (int i = 0; i < 6; ++i)
        pos.m_BaselineMatrix[kCovarianceCells[i]] = v[i];
}
