// The receive side of the Pellago driver: which line answers the command in
// progress, the key values of GET answers, and the position stream.

#include "gnss/drivers/keyvalue/G2Pellago.h"

#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

// The memory the receiver reports its use against (kB).
constexpr std::uint64_t kMemoryFree = 3937768;
constexpr std::uint64_t kMemoryTotal = 3859968;

using pellago::Field;
using pellago::HasField;

// GGA, GST, ZDA and VTG are taken from the GP and GN talkers alone, so a $GLGGA is ignored; GSA
// and GSV pass with any talker, as in $GLGSV.
bool isNmea(const QString& id, const char* type, bool anyTalker)
{
    if (anyTalker)
        return id.startsWith(u'$') && id.contains(QLatin1String(type));
    return id == QLatin1String("$GP") + QLatin1String(type) || id == QLatin1String("$GN") + QLatin1String(type);
}

struct RadioMode
{
    // Also the bit number in m_RadioModeMask; the values run from 0 to 12, the range storeValue
    // accepts.
    int mode;
    const char* name;
};
const RadioMode kRadioModes[] = {
    {0, "SATEL"},           {1, "PCC-4FSK"},          {2, "PCC-GMSK"},       {12, "PCC-GMSK(4800)"},
    {3, "TrimTalk 450S(T)"}, {5, "TrimTalk 450S(P)"}, {8, "TrimMask II"},    {9, "TrimMask III(19200)"},
    {11, "TrimTalk(4800)"}, {4, "Nethra"},            {10, "Nethra(19200)"}, {6, "Zorvent(9600)"},
    {7, "Zorvent(19200)"},
};

int generationOf(const QString& hardware)
{
    // The patterns are in capitals because the line was upper-cased before its value got here. The
    // first match wins; generation 4 does not come from here but from the GPS.INFO.MODEL answer in
    // storeValue.
    if (hardware.contains(u"RQH72") || hardware.contains(u"WLPN9"))
        return 2;
    if (hardware.contains(u"RQH71") || hardware.contains(u"WLPN8"))
        return 1;
    if (hardware.startsWith(u"H7") || hardware.contains(u"RCVR-K-"))
        return 3;
    return 0;
}

} // namespace

// Returns 1 when the line releases the waiting command. The verdict is written only when the line
// decided one, so the caller's value survives plain data lines; it can also be set without a
// release, when the answer belongs to another command.
int G2Pellago::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    if (!frame || length <= 0)
        return 0;
    const QByteArray bytes(frame, length);
    // A frame that begins with the sync is binary however short it is.
    if (length >= 3 && static_cast<unsigned char>(frame[0]) == 0xAA && static_cast<unsigned char>(frame[1]) == 0x44 &&
        static_cast<unsigned char>(frame[2]) == 0x12) {
        parseBinary(bytes);
        return 0;
    }
    QByteArray raw = bytes;
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    // Line ends must go because the last field and some whole lines are compared exactly.
    while (raw.endsWith('\r') || raw.endsWith('\n'))
        raw.chop(1);
    // Kept beside the upper-cased line for the source table, whose mountpoint names would
    // otherwise lose their case.
    const QString asReceived = QString::fromLatin1(raw);
    const QString line = asReceived.toUpper();
    const QString pending = pendingLine();

    int v = kNoReply;
    int released = 0;
    const QString first = Field(line, 1);
    // Tested ahead of the pending list request so that the list's own @GNSS answer still reaches
    // parseAt and can release the command.
    if (first.startsWith(u'@')) {
        released = parseAt(line, pending, &v);
    } else if (line.startsWith(u"-GPRS-")) {
        if (line.contains(u"INIT OK"))
            m_NetworkReady = 1;
    } else if (line.startsWith(u"WRITE FILE SUCCESSFUL")) {
        // Blanks become commas so that Field can pick the fourth word: with 1000 there, the free
        // space is 3937768 - 1000 = 3936768. Without a number the free space stays as it was.
        QString spaced = line;
        spaced.replace(u' ', u',');
        bool number = false;
        const std::uint64_t used = Field(spaced, 4).toULongLong(&number);
        if (number) {
            // A use above the whole memory is no free space we can name.
            if (used <= kMemoryFree)
                m_FileList.SetFreeSpace(kMemoryFree - used);
            else
                m_FileList.ClearFreeSpace();
        }
        m_FileList.SetTotalSpace(kMemoryTotal);
        // Releases whatever command is waiting; the pending text is not compared.
        v = kAccepted;
        released = 1;
    } else if (pending == u"GET,NETWORK.MOUNTPOINTLIST") {
        takeSourcetableLine(line, asReceived);
    } else {
        released = releaseFor(line, pending, &v);
    }
    if (verdict && v != kNoReply)
        *verdict = v;
    return released;
}

int G2Pellago::parseAt(const QString& line, const QString& pending, int* verdict)
{
    const QString first = Field(line, 1);
    if (first != u"@GNSS") {
        // This answer comes without the @GNSS head. Only the 21 characters up to OK are compared,
        // so more text may follow.
        if (line.left(21) == u"@SET,NETWORK.RESET,OK" && pending == u"SET,NETWORK.RESET") {
            *verdict = kAccepted;
            return 1;
        }
        G2DataCorrection& c = m_Working.m_Correction;
        if (first == u"@VXREF") {
            GetFieldDouble(line, 2, &c.m_RefPos.m_Lat);
            GetFieldDouble(line, 3, &c.m_RefPos.m_Lon);
            GetFieldDouble(line, 4, &c.m_RefPos.m_Height);
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        } else if (first == u"@VXVCV") {
            for (int i = 0; i < 9; ++i)
                GetFieldDouble(line, 2 + i, &m_Working.m_Position.m_BaselineMatrix[i]);
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        }
        return 0;
    }
    const QString verb = Field(line, 2);
    if (verb == u"GET") {
        if (!HasField(line, 3))
            return 0;
        // A GET line lacking its status or value is ignored, and the command keeps waiting.
        if (!HasField(line, 4) || !HasField(line, 5))
            return 0;
        const QString key = Field(line, 3);
        const QString status = Field(line, 4);
        if (status == u"OK") {
            storeValue(key, Field(line, 5));
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
            *verdict = kAccepted;
        } else {
            *verdict = kRefused;
            if (key == u"NETWORK.MOUNTPOINTLIST") {
                int code = 0;
                if (GetFieldInt(line, 5, &code) == 1)
                    m_MountpointListCode = code;
            }
        }
        // The value is stored even when another command waits; only the release depends on the
        // key. @GNSS,GET,RADIO.CHANNEL,OK,3 releases GET,RADIO.CHANNEL, while a waiting GETALL is
        // released by the answer to any key.
        return pending.left(6) == u"GETALL" || pending == QStringLiteral("GET,") + key ? 1 : 0;
    }
    return pairSetLogReply(line, pending, verdict);
}

// Data lines; only the one-shot GSA and GSV requests are released by them.
int G2Pellago::releaseFor(const QString& line, const QString& pending, int* verdict)
{
    const QString id = Field(line, 1);
    if (!id.startsWith(u'$'))
        return 0;
    G2DataPosition& pos = m_Working.m_Position;
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    // On binary models the position comes through parseBinary, so GGA, GST and ZDA are passed over
    // there. The exact field counts below drop sentences that were cut short.
    const bool nmeaModel = !IsBinaryModel();
    const int n = CountFields(line);
    double value = 0;
    if (isNmea(id, "GGA", false)) {
        if (nmeaModel && n == 16)
            parseGga(line);
    } else if (isNmea(id, "GST", false)) {
        if (nmeaModel && n == 10) {
            GetFieldDouble(line, 7, &pos.m_Geod.m_SdLat);
            GetFieldDouble(line, 8, &pos.m_Geod.m_SdLon);
            GetFieldDouble(line, 9, &pos.m_Geod.m_SdHeight);
            PublishPosition(G2NewPosition, G2NoticeIfNew);
        }
    } else if (isNmea(id, "ZDA", false)) {
        if (nmeaModel && n == 8) {
            int day = 0, month = 0, year = 0;
            const QByteArray time = Field(line, 2).toLatin1();
            int hh = 0, mm = 0;
            double ss = 0;
            // A time of 123519.50 splits into 12, 35 and 19.50, and the fraction is dropped. The
            // epoch's time changes only when every part reads and the date is valid.
            if (HasField(line, 2) && GetFieldInt(line, 3, &day) == 1 && GetFieldInt(line, 4, &month) == 1 &&
                GetFieldInt(line, 5, &year) == 1 && std::sscanf(time.constData(), "%02d%02d%lf", &hh, &mm, &ss) == 3) {
                const G2DateTime t(year, month, day, hh, mm, int(ss));
                if (t.GetStatus() == G2DateTime::valid)
                    pos.SetTime(t, 1);
            }
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
        }
    } else if (isNmea(id, "VTG", false)) {
        if (GetFieldDouble(line, 2, &value) == 1)
            pos.m_Course = value;
        // Field 8 is in km/h: 36 becomes 10 m/s. A field that does not read leaves the previous
        // speed.
        if (GetFieldDouble(line, 8, &value) == 1)
            pos.m_Speed = value * (1.0 / 3.6);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (isNmea(id, "GSA", true)) {
        // The shared reader keeps the used PRNs for the next GSV group and
        // numbers SBAS as the rest of the program does.
        int ignored = kNoReply;
        ParseGsaGsv(line, 0, &ignored);
        // 9999.0 is treated as no value; all three figures then become 0.
        if (sats.m_Pdop == 9999.0)
            sats.m_Pdop = sats.m_Hdop = sats.m_Vdop = 0;
        if (pending == u"LOG,GSA,ONCE") {
            *verdict = kAccepted;
            return 1;
        }
    } else if (isNmea(id, "GSV", true)) {
        int ignored = kNoReply;
        ParseGsaGsv(line, 0, &ignored);
        // The first sentence of a group already releases the request; the others are read as they
        // come.
        if (pending == u"LOG,GSV,ONCE") {
            *verdict = kAccepted;
            return 1;
        }
    }
    return 0;
}

void G2Pellago::storeValue(const QString& key, const QString& value)
{
    storeHardwareInfo(key, value);
    // storeHardwareInfo does not end the search, because the hardware and model keys are read
    // again below; a state key does.
    if (storeStateValue(key, value))
        return;
    G2DataRadioConfig& radio = m_RadioConfig;
    int number = 0;
    bool ok = false;
    if (key == u"DEVICE.INFO.HARDWARE_VER") {
        m_ReceiverGeneration = generationOf(value);
    } else if (key == u"GPS.INFO.MODEL") {
        // Works only on a generation already found to be 3, so the hardware version has to be
        // answered before the model; a later hardware answer sets the generation anew.
        if (m_ReceiverGeneration == 3 && value.contains(u"NOVATEL"))
            m_ReceiverGeneration = 4;
    } else if (key == u"RADIO.INFO.MODEL") {
        radio.SetInfoLine1(QStringLiteral("Model"), value);
        if (value.contains(u"XDL"))
            m_RadioKind = 1;
        else if (value.contains(u"SATEL"))
            m_RadioKind = 2;
        else if (value.contains(u"TRM"))
            m_RadioKind = 3;
    } else if (key == u"GPS.BASE.POSITION") {
        QString v = value;
        v.replace(u'|', u',');
        // The whole line's fields: the value starts at field 5.
        const QString s = QStringLiteral("@GNSS,GET,KEY,OK,") + v;
        // With each | turned into a comma, the second, third and fourth parts of the value are
        // longitude, latitude and height; the first part, field 5, is not read.
        GetFieldDouble(s, 7, &m_BasePosition.m_Lat);
        GetFieldDouble(s, 6, &m_BasePosition.m_Lon);
        GetFieldDouble(s, 8, &m_BasePosition.m_Height);
    } else if (key == u"RADIO.CHANNEL_SPACING") {
        radio.AddBandwidth(12500, QStringLiteral("12.5kHz"), 0);
        if (m_RadioKind != 3)
            radio.AddBandwidth(20000, QStringLiteral("20.0kHz"), 0);
        radio.AddBandwidth(25000, QStringLiteral("25.0kHz"), 0);
        const double khz = value.toDouble(&ok);
        // 12.5 selects 12500. The bound of 1e6 keeps the product below 1e9, within int; an
        // infinite or unreadable value selects nothing.
        if (ok && std::isfinite(khz) && std::fabs(khz) < 1e6)
            radio.SelectBandwidth(int(khz * 1000));
    } else if (key == u"RADIO.AVAILABLE_MODE") {
        m_RadioModeMask = 0;
        for (const QString& part : value.split(u'|')) {
            // 0|1|9 gives the mask 1 + 2 + 512 = 515; parts that are not numbers or lie outside 0
            // to 12 are skipped.
            const int m = part.trimmed().toInt(&ok);
            if (ok && m >= 0 && m <= 12)
                m_RadioModeMask |= 1 << m;
        }
    } else if (key == u"RADIO.MODE") {
        // Offers just the modes whose bit RADIO.AVAILABLE_MODE has set, so that answer has to come
        // first; the current mode is selected even without its bit.
        const int current = value.toInt(&ok);
        for (const RadioMode& m : kRadioModes)
            if (m_RadioModeMask & (1 << m.mode))
                radio.AddProtocol(m.mode, QString::fromLatin1(m.name), 0);
        if (ok)
            radio.SelectProtocol(current);
    } else if (key == u"RADIO.FEC") {
        if (m_RadioKind == 1) {
            radio.m_Pairs9[0][0] = value == u"ON" ? 1 : 0;
            radio.m_Pairs9[0][1] = 1;
        }
    } else if (key == u"RADIO.SCRAMBLER") {
        if (m_RadioKind == 1) {
            radio.m_Pairs9[2][0] = value == u"ON" ? 1 : 0;
            radio.m_Pairs9[2][1] = 1;
        }
    } else if (key == u"RADIO.POWER") {
        int power = value == u"HIGH" ? 1 : value == u"MID" ? 2 : value == u"LOW" ? 3 : 0;
        if (m_RadioKind == 3) {
            radio.AddPower(1, QStringLiteral("High"), 0);
            radio.AddPower(3, QStringLiteral("Low"), 0);
            // This kind is offered no medium level, so MID is shown as low.
            if (power == 2)
                power = 3;
        } else {
            radio.AddPower(1, QStringLiteral("High"), 0);
            radio.AddPower(2, QStringLiteral("Medium"), 0);
            radio.AddPower(3, QStringLiteral("Low"), 0);
        }
        radio.SelectPower(power);
    } else if (key == u"RADIO.FREQUENCY") {
        QString v = value;
        v.remove(u'"');
        const QStringList parts = v.split(u'|');
        // Channels are numbered by position, eight at most. A part that is not a number is skipped
        // without shifting the others: 450.5||452.5 gives channels 1 and 3.
        for (int i = 1; i <= 8 && i <= parts.size(); ++i) {
            const double mhz = parts[i - 1].trimmed().toDouble(&ok);
            if (ok && std::isfinite(mhz))
                radio.AddChannel(i, QString::asprintf("%d: %.4fMHz", i, mhz), mhz * 1000000.0, 0);
        }
    } else if (key == u"RADIO.CHANNEL") {
        number = value.toInt(&ok);
        if (ok)
            radio.SelectChannel(number);
    } else if (key == u"NETWORK.LOCAL_IP") {
        // Overwrites the profile's own PPP address, the field that the PPP case of modemLinkStep
        // sends.
        if (structProfileG2* p = GetProfile())
            pellago::WriteProfileText(p->PPP.IPAddress, sizeof p->PPP.IPAddress, value);
    } else if (key == u"NETWORK.MOUNTPOINTLIST") {
        m_MountpointListCode = 0;
    } else if (key == u"GPS.GLONASS" || key == u"GPS.BEIDOU" || key == u"GPS.SBAS") {
        // Bits are only added here: a constellation reported as disabled does not clear its bit.
        if (value == u"ENABLE")
            m_ConstellationFlags |= key == u"GPS.GLONASS" ? G2SysGlonass : key == u"GPS.BEIDOU" ? G2SysBeidou : G2SysSbas;
    }
}

void G2Pellago::publishedSolution()
{
    // Atomic copies for the timer thread, which thus need not touch the m_Working the reader is
    // filling.
    m_LastSolution = m_Working.m_Position.m_SolutionType;
    m_LastCorrectionCount = m_Working.m_Correction.m_Received;
}

void G2Pellago::parseBinary(const QByteArray& bytes)
{
    if (!IsBinaryModel())
        return;
    novatel::BinaryFrame frame;
    // A frame whose CRC fails is dropped whole: no corrupted position.
    if (!novatel::ReadFrame(bytes, &frame))
        return;
    if (pellago::ReadBestPos(*this, frame, correctionLinkRover(), Config() ? Config()->GetAntennaHeight(2) : 0.0)) {
        // The log carries no tilt: the epoch is marked as such.
        m_Working.m_Position.SetTilt(0.0, 0.0, 0, 0.0);
        // The baseline and the timer's copies are brought up to date before publishing, and the
        // satellite epoch is closed only after it, so that what goes out belongs to one epoch.
        // parseGga keeps the same order.
        UpdateBaseline();
        publishedSolution();
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        m_Working.m_Satellites.EndEpoch();
    } else if (pellago::ReadRefStation(*this, frame)) {
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    }
}

void G2Pellago::parseGga(const QString& s)
{
    // Quality 7 is the receiver's manual position; the sentence carries no tilt.
    pellago::ReadGga(*this, Config(), s, G2SolManual, true, correctionLinkRover());
    UpdateBaseline();
    publishedSolution();
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    m_Working.m_Satellites.EndEpoch();
}

int G2Pellago::UpdateBaseline()
{
    return pellago::UpdateBaseline(*this);
}
