/*
 * Drives a receiver that streams NMEA text by itself, so no command here waits for a reply.
 * OpenSession sends a start-up script when the model has one, then waits for ProcessReceivedData
 * to report the first sentence it could handle. Sentences such as VTG, RMC, ZDA and GST fill parts
 * of m_Working, and a GGA completes the epoch and publishes the record, so values received between
 * two GGAs go out with the later one. The reader runs this parser while OpenSession waits, hence
 * the lock and condition variable around m_DataSeen.
 */
#include "gnss/drivers/binarylog/G2NMEA.h"

#include <chrono>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/GgaEpoch.h"
#include "gnss/core/SentenceFields.h"
#include "gnss/drivers/binarylog/ControllerLink.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"

namespace {

constexpr std::uint32_t kModelOemScript = 0x80000002;
constexpr std::uint32_t kModelAshScript = 0x80000004;
// A GST older than this many epochs no longer describes the solution.
constexpr int kGstEpochs = 2;

const char* const kOemScript[] = {
    "unlogall thisport", "unlogall com2", "serialconfig com2 38400 n 8 1 n on", "interfacemode com2 auto novatel off",
    "rtksource auto any", "psrdiffsource auto any", "sbascontrol disable", "elevationcutoff all 10", "nmeatalker auto",
    "log thisport gpzda ontime 1", "log thisport gpggalong ontime 1", "log thisport gpvtg ontime 1",
    "log thisport gpgst ontime 1", "log thisport gpgsa ontime 1", "log thisport gpgsv ontime 5", "saveconfig",
};
const char* const kAshScript[] = {
    "$PASHS,NME,ALL,A,OFF",   "$PASHS,RAW,ALL,A,OFF",   "$PASHS,NME,ALL,B,OFF",   "$PASHS,RAW,ALL,B,OFF",
    "$PASHS,DYN,8",           "$PASHS,SPD,B,7",         "$PASHS,DIF,PRT,B,ALL",   "$PASHS,SBA,OFF",
    "$PASHS,ELM,10",          "$PASHS,PEM,10",          "$PASHS,NME,ZDA,A,ON,1",  "$PASHS,NME,GGA,A,ON,1",
    "$PASHS,NME,VTG,A,ON,1",  "$PASHS,NME,GST,A,ON,1",  "$PASHS,NME,GSA,A,ON,1",  "$PASHS,NME,GSV,A,ON,5",
};

// The talker is ignored: "$GPGGA" and "$GNGGA" both give "GGA" at index 3. The size test has to
// come before the slice, which must not reach past the end.
bool isSentence(const QString& id, const char* type)
{
    // Every type asked for is three letters; a view takes no copy.
    return id.startsWith(u'$') && id.size() >= 6 && QStringView(id).sliced(3, 3) == QLatin1String(type);
}

// A checksum that is present must match; one that is cut or wrong drops
// the line.
bool checksumAcceptable(const QByteArray& line)
{
    const qsizetype star = line.lastIndexOf('*');
    if (star < 0)
        return true;
    // Exactly two digits must follow the star, so the line end has to be gone by now. "$A*41" has
    // its star at 2 and size 5 and passes; the cut "$A*4" has size 4 and is dropped.
    if (star != line.size() - 3)
        return false;
    bool ok = false;
    const unsigned want = line.mid(star + 1, 2).toUInt(&ok, 16);
    if (!ok)
        return false;
    // The sum is the XOR of what lies between the dollar sign and the star, both left out. For
    // "$A*41" that is just 'A', 0x41.
    unsigned char x = 0;
    for (qsizetype i = 1; i < star; ++i)
        x ^= static_cast<unsigned char>(line.at(i));
    return x == want;
}

} // namespace

G2NMEA::G2NMEA(CGPSConfig* config) : G2Base(config) {}

G2NMEA::~G2NMEA()
{
    // The reader calls the parser of this class: it ends first.
    Shutdown();
}

int G2NMEA::WriteLine(const char* text, int pauseMs)
{
    QByteArray line(text);
    // Two bytes stay reserved for CR LF. A longer text is neither written nor followed by the
    // pause, and gives 0.
    if (line.size() > kCommandSize - 2)
        return 0;
    line += "\r\n";
    const int written = WritePort(line.constData(), int(line.size()));
    Pause(pauseMs);
    return written;
}

// Returns 1 once a sentence has been handled, 0 when m_DataWaitMs runs out first. A model without
// a script is sent nothing and must already be streaming.
int G2NMEA::OpenSession()
{
    Port().SetFrameMode(Framing::TextLines, 0);
    structProfileG2* p = GetProfile();
    const std::uint32_t model = p ? p->Model : m_ModelId;
    const char* const* script = nullptr;
    int count = 0;
    if (model == kModelOemScript) {
        script = kOemScript;
        count = int(std::size(kOemScript));
    } else if (model == kModelAshScript) {
        script = kAshScript;
        count = int(std::size(kAshScript));
    }
    if (script) {
        // The first command gets the longer pause. With 16 entries a script takes 2000 + 15 * 500
        // = 9500 ms before the wait below even starts.
        for (int i = 0; i < count; ++i)
            WriteLine(script[i], i == 0 ? 2000 : 500);
        // Repeats the 10 degrees that both scripts set, so change it together with them.
        m_ElevationMask = 10;
        // The script sets the receiver's correction port to these.
        if (p) {
            p->Internet.DataPort = 4;
            p->Correction.Port.Baud = 38400;
        }
    } else {
        m_ElevationMask = 0;
    }
    std::unique_lock<std::mutex> lock(m_SeenLock);
    // The predicate is tested before sleeping, so a sentence handled while the script was still
    // being sent ends the wait at once.
    m_SeenSignal.wait_for(lock, std::chrono::milliseconds(m_DataWaitMs), [this] { return m_DataSeen.load() != 0; });
    return m_DataSeen.load();
}

int G2NMEA::ConfigureReceiver()
{
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivitySeconds = 5;
    Port().InactivityCheck = 1;
    SetAntenna(nullptr);
    SetElevationMask();
    return 1;
}

int G2NMEA::PowerOff(int stop, int)
{
    return SharedPowerOff(*this, stop);
}

int G2NMEA::StartDataLink(int, HWND, double, double, double, int)
{
    return controllerlink::Start(*this);
}

int G2NMEA::StopDataLink()
{
    return controllerlink::Stop(*this);
}

int G2NMEA::GetNtripSourcetableViaReceiver(int)
{
    return controllerlink::GetSourcetable(*this);
}

int G2NMEA::ConnectNtripViaReceiver(const char* mountpoint, int, int ggaUpload)
{
    return controllerlink::ConnectNtrip(*this, mountpoint, ggaUpload);
}

int G2NMEA::SupportsCorrectionLink()
{
    return controllerlink::Supported(*this);
}

// Returns 1 for a sentence that was used and 0 for one that was dropped. The verdict is written
// for a GGA alone and may be null.
int G2NMEA::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    if (!frame || length <= 0)
        return 0;
    QByteArray line(frame, length);
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    // Must run before the checksum test, which counts its position from the end of the line.
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    if (!checksumAcceptable(line))
        return 0;
    const QString s = QString::fromLatin1(line);
    const SentenceFields f(s);
    QString id;
    if (f.GetField(1, id) == 0)
        return 0;

    G2DataPosition& pos = m_Working.m_Position;
    double value = 0;
    QString text;
    if (isSentence(id, "GGA")) {
        // The id, the 14 GGA values and the checksum make 16 fields. A GGA of another length is
        // dropped, so no epoch is published from it.
        if (f.Count() != 16)
            return 0;
        parseGga(s, verdict);
    } else if (isSentence(id, "VTG")) {
        if (f.GetFieldDouble(2, &value) == 1)
            pos.m_Course = value;
        // Field 8 is in km/h and the record holds m/s: 36 becomes 10. A field that does not read
        // leaves the former value in place, here and in the sentences below.
        if (f.GetFieldDouble(8, &value) == 1)
            pos.m_Speed = value * (1.0 / 3.6);
    } else if (isSentence(id, "RMC")) {
        // RMC gives knots: 10 knots become about 5.14 m/s.
        if (f.GetFieldDouble(8, &value) == 1)
            pos.m_Speed = value * (1852.0 / 3600.0);
        if (f.GetFieldDouble(9, &value) == 1)
            pos.m_Course = value;
        if (f.GetField(10, text) == 1)
            m_DateText = text;
    } else if (isSentence(id, "ZDA")) {
        if (const QString date = ZdaDateText(s); !date.isEmpty())
            m_DateText = date;
    } else if (isSentence(id, "GST")) {
        G2DataPosGeod& g = pos.m_Geod;
        if (f.GetFieldDouble(7, &value) == 1)
            g.m_SdLat = value;
        if (f.GetFieldDouble(8, &value) == 1)
            g.m_SdLon = value;
        if (f.GetFieldDouble(9, &value) == 1)
            g.m_SdHeight = value;
        // From here parseGga prefers the deviations just stored to those it derives from the
        // dilution.
        m_ErrorStatisticsSeen = 1;
        m_EpochsSinceGst = 0;
    } else if (isSentence(id, "GSA")) {
        m_Working.m_Satellites.ParseGsa(this, s, 1);
    } else if (isSentence(id, "GSV")) {
        m_Working.m_Satellites.ParseGsv(this, s);
    } else if (id == u"$PASHR" && f.GetField(2, text) == 1 && text == u"VEC") {
        parseVec(s);
    } else {
        return 0;
    }
    if (m_DataSeen.load() == 0) {
        {
            // The flag is set under the lock so that it cannot change between the waiter's test
            // and its sleep, which would lose the wake-up. The test outside keeps later sentences
            // from taking the lock.
            std::lock_guard<std::mutex> lock(m_SeenLock);
            m_DataSeen = 1;
        }
        m_SeenSignal.notify_all();
    }
    return 1;
}

void G2NMEA::parseGga(const QString& s, int* verdict)
{
    G2DataPosition& pos = m_Working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // Uses the date of the last RMC or ZDA, since a GGA carries a time of day but no date.
    const double factor = ApplyGgaEpoch(s, m_DateText, antenna, m_Working).sigmaFactor;
    double value = 0;
    if (GetFieldDouble(s, 9, &value) == 1)
        sats.m_Hdop = value;
    // NMEA carries no tilt: the epoch is not tilt-compensated and never
    // over a tilt limit (the record's defaults would refuse every epoch).
    pos.SetTilt(0.0, 0.0, 0, 0.0);

    // The count is raised after this test, so one GST serves two GGAs (counts 0 and 1); the third
    // finds 2 and goes back to dilution times factor. An HDOP of 1.5 with factor 2 gives 3.0.
    // Without a VDOP the height uses the HDOP too.
    if (m_ErrorStatisticsSeen == 0 || m_EpochsSinceGst >= kGstEpochs) {
        g.m_SdLat = sats.m_Hdop * factor;
        g.m_SdLon = sats.m_Hdop * factor;
        g.m_SdHeight = (sats.m_Vdop != 0 ? sats.m_Vdop : sats.m_Hdop) * factor;
    }
    ++m_EpochsSinceGst;

    if (verdict)
        *verdict = kAccepted;
    // Publish first, then close the satellite epoch: the record going out still needs this epoch's
    // satellites.
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    sats.EndEpoch();
}

void G2NMEA::parseVec(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    double v[9] = {};
    // Fields 6 to 8 are the baseline, 9 to 11 the diagonal of its matrix and 12 to 14 the terms
    // off the diagonal.
    for (int i = 0; i < 9; ++i)
        GetFieldDouble(s, 6 + i, &v[i]);
    pos.m_Baseline[0] = v[0];
    pos.m_Baseline[1] = v[1];
    pos.m_Baseline[2] = v[2];
    double* m = pos.m_BaselineMatrix;
    m[0] = v[3];
    m[4] = v[4];
    m[8] = v[5];
    // The matrix is 3 by 3 and symmetric, so each of these three terms fills two mirrored cells,
    // such as 1 and 3.
    m[1] = m[3] = v[6];
    m[2] = m[6] = v[7];
    m[5] = m[7] = v[8];
    m_Working.m_Correction.SetBaselineLength(v[0], v[1], v[2]);
}
