// The reply and data parser of G2Thales: verdicts for the waiting command
// and the receiver's data, one frame at a time on the reader thread.

#include <QtGlobal>

#include <cstring>
#include <optional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/other/G2Thales.h"
#include "tools/CheckedInt.h"

namespace {

constexpr char kVst[] = "$PASHR,VST,";
constexpr int kVstHeader = 11;

// How many repeated groups of width fields starting at first a frame can
// hold: a count larger than the frame never reads past it.
int GroupsInFrame(const QString& s, int first, int width)
{
    const int fields = G2BaseHelpers::CountFields(s);
    return fields < first ? 0 : (fields - first) / width + 1;
}

// "ab,cd,..." from a text, a comma behind each given character position
// that the text reaches; short texts give fewer pieces.
QString WithCommas(const QString& text, std::initializer_list<int> after)
{
    QString out;
    int from = 0;
    for (int at : after) {
        if (at > text.size())
            break;
        out += text.mid(from, at - from) + u',';
        from = at;
    }
    return out + text.mid(from);
}

} // namespace

// One frame as the reply readers see it, and the verdict they leave. Every
// reader whose row matches reads the frame, in the rows' order, and the
// verdict the last of them sets stands.
class G2Thales::ReplyReader
{
public:
    ReplyReader(G2Thales& driver, const QString& line, const QString& s)
        : d(driver), line(line), s(s), pending(driver.PendingCommand()), f1(FieldText(s, 1)), f2(FieldText(s, 2)),
          f3(FieldText(s, 3)), reply(f1 == u"$PASHR")
    {
    }

    int Run(int* verdict);

private:
    struct Row
    {
        // A "$PASHR" reply by its second and third field (null: any), a
        // sentence by its first field or the start of it, or a line that
        // holds the key anywhere.
        enum Kind { Reply, Sentence, SentenceStart, Holds } kind;
        QStringView key;
        QStringView sub;
        void (ReplyReader::*read)();
    };
    static const Row kRows[];
    bool Matches(const Row& row) const;

    void accept(int v, int publish)
    {
        result = v;
        handled = 1;
        if (publish >= 0)
            d.PublishPosition(publish, G2NoticeIfNew);
    }

    void Ack();
    void Nak();
    void Position();
    void Vector();
    void Deviations();
    void Gga();
    void Satellites();
    void Power();
    void Identity();
    void Options();
    void ChannelTable();
    void RadioSettings();
    void BaseMode();
    void BasePosition();
    void ModemInit();
    void Ntrip();
    void MountpointOff();
    void TableStart();
    void TableEntry();
    void TableEnd();
    void Files();
    void Recording();
    void Modem();
    void FileSpace();
    void DataStatus();
    void FileList();
    void SatelliteBlock();

    G2Thales& d;
    const QString& line; // the whole frame
    const QString& s;    // up to the checksum
    const QByteArray pending;
    const QString f1, f2, f3;
    const bool reply;
    int result = 2;
    int handled = 0;
};

const G2Thales::ReplyReader::Row G2Thales::ReplyReader::kRows[] = {
    {Row::Reply, u"ACK", nullptr, &ReplyReader::Ack},
    {Row::Reply, u"NAK", nullptr, &ReplyReader::Nak},
    {Row::Reply, u"POS", nullptr, &ReplyReader::Position},
    {Row::Reply, u"VEC", nullptr, &ReplyReader::Vector},
    {Row::Sentence, u"$GPGST", nullptr, &ReplyReader::Deviations},
    {Row::Sentence, u"$GLGST", nullptr, &ReplyReader::Deviations},
    {Row::Sentence, u"$GNGST", nullptr, &ReplyReader::Deviations},
    {Row::Sentence, u"$GPGGA", nullptr, &ReplyReader::Gga},
    {Row::Reply, u"SAT", nullptr, &ReplyReader::Satellites},
    {Row::Reply, u"PWR", nullptr, &ReplyReader::Power},
    {Row::Reply, u"RID", nullptr, &ReplyReader::Identity},
    {Row::Reply, u"OPTION", u"S", &ReplyReader::Options},
    {Row::Reply, u"RDP", u"CHT", &ReplyReader::ChannelTable},
    {Row::Reply, u"RDP", u"PAR", &ReplyReader::RadioSettings},
    {Row::Reply, u"CPD", u"MOD", &ReplyReader::BaseMode},
    {Row::Reply, u"CPD", u"POS", &ReplyReader::BasePosition},
    {Row::Reply, u"MDM", u"INI", &ReplyReader::ModemInit},
    {Row::Reply, u"NTR", nullptr, &ReplyReader::Ntrip},
    {Row::Reply, u"ACK", nullptr, &ReplyReader::MountpointOff},
    // The table follows as lines of its own; "ENDSOURCETABLE" ends the wait.
    {Row::Reply, u"NTR", u"TBL", &ReplyReader::TableStart},
    {Row::SentenceStart, u"SOURCETABLE", nullptr, &ReplyReader::TableStart},
    {Row::Holds, u"STR;", nullptr, &ReplyReader::TableEntry},
    {Row::Sentence, u"ENDSOURCETABLE", nullptr, &ReplyReader::TableEnd},
    {Row::Reply, u"FLS", nullptr, &ReplyReader::Files},
    {Row::Reply, u"REC", nullptr, &ReplyReader::Recording},
    {Row::Reply, u"MDM", nullptr, &ReplyReader::Modem},
    {Row::Reply, u"FIL", u"STS", &ReplyReader::FileSpace},
    {Row::Reply, u"DDS", nullptr, &ReplyReader::DataStatus},
    {Row::Reply, u"FIL", u"LST", &ReplyReader::FileList},
    {Row::Reply, nullptr, nullptr, &ReplyReader::SatelliteBlock},
};

bool G2Thales::ReplyReader::Matches(const Row& row) const
{
    switch (row.kind) {
    case Row::Reply:
        return reply && (row.key.isNull() || f2 == row.key) && (row.sub.isNull() || f3 == row.sub);
    case Row::Sentence: return f1 == row.key;
    case Row::SentenceStart: return f1.startsWith(row.key);
    case Row::Holds: return line.contains(row.key);
    }
    return false;
}

int G2Thales::ReplyReader::Run(int* verdict)
{
    for (const Row& row : kRows)
        if (Matches(row))
            (this->*row.read)();
    if (verdict)
        *verdict = result;
    return handled;
}

int G2Thales::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    if (!frame || length <= 0)
        return 0;

    // The requests of the command threads on records only this thread writes.
    if (m_ClearSatellites.exchange(0) == 1)
        m_Working.m_Satellites.RemoveSystem(G2SysAll);
    if (m_DdsMissing.exchange(0) == 1) {
        m_Working.m_Correction.m_Format = QStringLiteral("No Data");
        m_Working.m_Correction.m_LinkValue = 0;
    }

    // The binary block: a big-endian length behind the header, then RTCM 3.
    if (length >= kVstHeader && std::memcmp(frame, kVst, kVstHeader) == 0) {
        if (length < kVstHeader + 2)
            return 0;
        const int announced = (static_cast<unsigned char>(frame[11]) << 8) | static_cast<unsigned char>(frame[12]);
        const int held = qMin(announced, length - 13);
        const int input =
            held > 0 ? RtcmMessages().InputData(reinterpret_cast<const unsigned char*>(frame + 13), held) : 0;
        if (verdict)
            *verdict = input == 1 ? 0 : 1;
        return 1;
    }

    const QString line = QString::fromLatin1(frame, length);
    // The checksum is no field: the field reader would count it as one.
    const QString s = line.left(line.indexOf(u'*') < 0 ? line.size() : line.indexOf(u'*'));
    return ReplyReader(*this, line, s).Run(verdict);
}

void G2Thales::ReplyReader::Ack()
{
    if (!pending.contains("$PASHS,MDM,INI") && !pending.contains("$PASHS,NTR,LOD") &&
        !pending.contains("$PASHS,NTR,MTP"))
        accept(0, -1);
}

void G2Thales::ReplyReader::Nak()
{
    accept(1, -1);
}

void G2Thales::ReplyReader::Position()
{
    d.ParsePosition(s);
    accept(0, 1);
}

void G2Thales::ReplyReader::Vector()
{
    d.ParseVector(s);
    accept(0, 0);
}

void G2Thales::ReplyReader::Deviations()
{
    G2DataPosGeod& g = d.m_Working.m_Position.m_Geod;
    GetFieldDouble(s, 7, &g.m_SdLat);
    GetFieldDouble(s, 8, &g.m_SdLon);
    GetFieldDouble(s, 9, &g.m_SdHeight);
    accept(0, 0);
}

void G2Thales::ReplyReader::Gga()
{
    // Only the correction's age and base; the position comes with POS.
    G2DataCorrection& c = d.m_Working.m_Correction;
    if (GetFieldDouble(s, 14, &c.m_Age) != 1)
        c.m_Age = -1.0;
    GetField(s, 15, c.m_StationId);
    accept(0, 0);
}

void G2Thales::ReplyReader::Satellites()
{
    if (d.ParseSat(s) == 1)
        accept(0, 0);
}

void G2Thales::ReplyReader::Power()
{
    d.ParsePower(s, &result, &handled);
}

void G2Thales::ReplyReader::Identity()
{
    d.ParseIdentity(s, &result, &handled);
}

void G2Thales::ReplyReader::Options()
{
    d.m_SystemsToSwitchOn = G2SysGlonass;
    accept(0, -1);
}

void G2Thales::ReplyReader::ChannelTable()
{
    d.ParseChannelTable(s, &result, &handled);
}

void G2Thales::ReplyReader::RadioSettings()
{
    d.ParseRadioSettings(s, &result, &handled);
}

void G2Thales::ReplyReader::BaseMode()
{
    if (HasField(s, 4))
        result = FieldText(s, 4) == u"BAS" ? 0 : 1;
    handled = 1;
}

void G2Thales::ReplyReader::BasePosition()
{
    G2DataPosGeod& ref = d.m_Working.m_Correction.m_RefPos;
    if (HasField(s, 4) && HasField(s, 5))
        ref.m_Lat = ParseNmeaDegrees(FieldText(s, 4), FieldText(s, 5));
    if (HasField(s, 6) && HasField(s, 7))
        ref.m_Lon = ParseNmeaDegrees(FieldText(s, 6), FieldText(s, 7));
    GetFieldDouble(s, 8, &ref.m_Height);
    {
        std::lock_guard<std::mutex> g(d.m_BaseLock);
        d.m_BasePosition.m_Lat = ref.m_Lat;
        d.m_BasePosition.m_Lon = ref.m_Lon;
        d.m_BasePosition.m_Height = ref.m_Height;
    }
    accept(0, 0);
}

void G2Thales::ReplyReader::ModemInit()
{
    if (HasField(s, 4))
        result = FieldText(s, 4) == u"OK" ? 0 : 1;
    handled = 1;
}

void G2Thales::ReplyReader::Ntrip()
{
    if (HasField(s, 3))
        result = f3 == u"OK" ? 0 : 1;
    handled = 1;
}

void G2Thales::ReplyReader::MountpointOff()
{
    if (pending.contains("$PASHS,NTR,MTP,OFF"))
        accept(0, -1);
}

void G2Thales::ReplyReader::TableStart()
{
    d.m_Sourcetable.RemoveAll();
    handled = 0;
}

void G2Thales::ReplyReader::TableEntry()
{
    // Semicolons alone separate the fields of the entry.
    QString entry = line;
    entry.replace(u',', u' ').replace(u'*', u'-');
    const qsizetype first = entry.indexOf(u';');
    G2DataNTRIPMountpoint m;
    if (G2Internet::ParseSourcetableEntry(QStringLiteral("STR") + entry.mid(first), &m) == 1)
        d.m_Sourcetable.AddMountpoint(std::move(m));
}

void G2Thales::ReplyReader::TableEnd()
{
    accept(0, -1);
}

void G2Thales::ReplyReader::Files()
{
    accept(d.ParseFls(s) ? 0 : 1, -1);
}

void G2Thales::ReplyReader::Recording()
{
    G2DataFileList& list = d.m_FileList;
    if (f3.contains(u'Y') && list.GetFileCount() > 0)
        list.SetCurrentFile(list.GetFile(list.GetFileCount() - 1)->m_Name);
    accept(0, -1);
}

void G2Thales::ReplyReader::Modem()
{
    if (f3 == u"OK")
        accept(0, -1);
    else if (f3 == u"FAIL")
        accept(1, -1);
}

void G2Thales::ReplyReader::FileSpace()
{
    unsigned total = 0, free = 0;
    GetFieldUInt(s, 5, &total);
    GetFieldUInt(s, 6, &free);
    d.m_FileList.SetTotalSpace(total);
    d.m_FileList.SetFreeSpace(free);
    accept(0, -1);
}

void G2Thales::ReplyReader::DataStatus()
{
    d.m_DdsMissing = 0;
    G2DataCorrection& c = d.m_Working.m_Correction;
    if (HasField(s, 7)) {
        const QString f = FieldText(s, 7);
        c.m_Format = f == u"RT3"   ? QStringLiteral("RTCM3")
                     : f == u"RT2" ? QStringLiteral("RTCM2")
                     : f == u"CMR" ? QStringLiteral("CMR/CMR+")
                                   : QStringLiteral("Unknown");
    }
    GetFieldInt(s, 9, &c.m_LinkValue);
    accept(0, 0);
}

void G2Thales::ReplyReader::FileList()
{
    d.ParseFilList(s, &result, &handled);
}

void G2Thales::ReplyReader::SatelliteBlock()
{
    struct Block
    {
        QStringView name;
        int system;
    };
    static const Block kBlocks[] = {{u"SGP", G2SysGps},
                                    {u"SSB", G2SysSbas},
                                    {u"SGL", G2SysGlonass},
                                    {u"SGA", G2SysGalileo},
                                    {u"SBD", G2SysBeidou}};
    for (const Block& b : kBlocks)
        if (f2 == b.name && d.ParseSatelliteBlock(s, b.system) == 0)
            accept(0, 0);
}

void G2Thales::ParsePosition(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    int mode = -1;
    if (GetFieldInt(s, 3, &mode) != 1)
        mode = -1;
    switch (mode) {
    case 0: pos.m_SolutionType = G2SolAutonomous; break;
    case 1: pos.m_SolutionType = G2SolDifferential; break;
    case 2: pos.m_SolutionType = G2SolRtkFloat; break;
    case 3: pos.m_SolutionType = G2SolRtkFixed; break;
    case -1: pos.m_SolutionType = G2SolNone; break;
    default: break;
    }
    GetFieldInt(s, 4, &m_Working.m_Satellites.m_SatsUsed);
    if (HasField(s, 5))
        pos.SetTime(MakeDateTimeFromNmea(QString(), FieldText(s, 5)), 1);
    if (HasField(s, 6) && HasField(s, 7))
        pos.m_Geod.m_Lat = ParseNmeaDegrees(FieldText(s, 6), FieldText(s, 7));
    else
        pos.m_SolutionType = G2SolNone;
    if (HasField(s, 8) && HasField(s, 9))
        pos.m_Geod.m_Lon = ParseNmeaDegrees(FieldText(s, 8), FieldText(s, 9));
    else
        pos.m_SolutionType = G2SolNone;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    double height = 0;
    if (GetFieldDouble(s, 10, &height) == 1)
        pos.m_Geod.m_Height = height - antenna;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 1;
    GetFieldDouble(s, 12, &pos.m_Course);
    double knots = 0;
    if (GetFieldDouble(s, 13, &knots) == 1)
        pos.m_Speed = knots * 0.51444444;
    GetFieldDouble(s, 15, &m_Working.m_Satellites.m_Pdop);
    GetFieldDouble(s, 16, &m_Working.m_Satellites.m_Hdop);
    GetFieldDouble(s, 17, &m_Working.m_Satellites.m_Vdop);
    // The reply carries no tilt.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
}

void G2Thales::ParseVector(const QString& s)
{
    G2DataPosition& pos = m_Working.m_Position;
    for (int i = 0; i < 3; ++i)
        GetFieldDouble(s, 6 + i, &pos.m_Baseline[i]);
    // Row-major: the diagonal, then (1,2), (1,3) and (2,3) with their mirrors.
    static const int kCells[6][2] = {{0, 0}, {4, 4}, {8, 8}, {1, 3}, {2, 6}, {5, 7}};
    for (int i = 0; i < 6; ++i) {
        double v = 0;
        if (GetFieldDouble(s, 9 + i, &v) == 1)
            pos.m_BaselineMatrix[kCells[i][0]] = pos.m_BaselineMatrix[kCells[i][1]] = v;
    }
    m_Working.m_Correction.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
}

// 1 when the reply announced satellites (its verdict is then given).
int G2Thales::ParseSat(const QString& s)
{
    G2DataSatelliteList& list = m_Working.m_Satellites;
    list.RemoveSystem(G2SysAll);
    int n = 0;
    if (GetFieldInt(s, 3, &n) != 1 || n <= 0)
        return 0;
    const int count = qMin(n, GroupsInFrame(s, 4, 5));
    for (int k = 0; k < count; ++k) {
        const int f = 4 + 5 * k;
        G2DataSatellite sat;
        if (GetFieldInt(s, f, &sat.m_Prn) != 1)
            continue;
        GetFieldInt(s, f + 1, &sat.m_Azimuth);
        GetFieldInt(s, f + 2, &sat.m_Elevation);
        GetFieldDouble(s, f + 3, &sat.m_Signal[0]);
        sat.m_Used = FieldText(s, f + 4) == u"U" ? 1 : 0;
        const int prn = sat.m_Prn;
        sat.m_System = prn >= 1 && prn <= 32    ? G2SysGps
                       : prn >= 33 && prn <= 64 ? G2SysSbas
                       : prn >= 65 && prn <= 96 ? G2SysGlonass
                                                : G2SysNone;
        list.AddOrUpdate(sat, 0);
    }
    return 1;
}

int G2Thales::ParseSatelliteBlock(const QString& s, int system)
{
    int n = 0;
    if (GetFieldInt(s, 3, &n) != 1)
        return 1;
    struct Numbering
    {
        int system, offset, low, high;
    };
    static const Numbering kNumbering[] = {{G2SysGps, 0, 1, 32},
                                           {G2SysGlonass, 64, 65, 96},
                                           {G2SysGalileo, 96, 96, 126},
                                           {G2SysBeidou, 200, 201, 235},
                                           {G2SysSbas, 32, 33, 64}};
    const Numbering* numbering = nullptr;
    for (const Numbering& row : kNumbering)
        if (row.system == system)
            numbering = &row;
    if (!numbering)
        return 1;
    const int count = qMin(n, GroupsInFrame(s, 4, 8));
    for (int k = 0; k < count; ++k) {
        const int f = 4 + 8 * k;
        G2DataSatellite sat;
        int received = 0;
        if (GetFieldInt(s, f, &received) != 1)
            continue;
        // The field may hold any int: the range first, or the offset overflows.
        const std::optional<int> own =
            CheckedInt(received, numbering->low - numbering->offset, numbering->high - numbering->offset);
        if (!own)
            continue;
        sat.m_Prn = *own + numbering->offset;
        GetFieldInt(s, f + 1, &sat.m_Azimuth);
        GetFieldInt(s, f + 2, &sat.m_Elevation);
        if (system == G2SysGps) {
            GetFieldDouble(s, f + 3, &sat.m_Signal[0]);
            GetFieldDouble(s, f + 4, &sat.m_Signal[1]);
            GetFieldDouble(s, f + 5, &sat.m_Signal[3]);
        }
        else if (system == G2SysGlonass) {
            GetFieldDouble(s, f + 3, &sat.m_Signal[0]);
            GetFieldDouble(s, f + 4, &sat.m_Signal[1]);
        }
        else if (system == G2SysSbas) {
            GetFieldDouble(s, f + 3, &sat.m_Signal[0]);
            GetFieldDouble(s, f + 5, &sat.m_Signal[3]);
        }
        sat.m_Used = FieldText(s, f + 6) == u"U" ? 1 : 0;
        sat.m_System = system;
        m_Working.m_Satellites.AddOrUpdate(sat, 0);
    }
    return 0;
}

void G2Thales::ParsePower(const QString& s, int* verdict, int* handled)
{
    G2DataHardware& h = m_Hardware;
    double v = 0;
    const std::uint32_t model = Model();
    if (model == kSP80) {
        GetFieldInt(s, 3, &h.m_PowerState);
        h.m_Battery[0] = GetFieldDouble(s, 6, &v) == 1 ? QString::asprintf("%.0f%%", v) : QStringLiteral("No Battery");
        h.m_Battery[1] = GetFieldDouble(s, 7, &v) == 1 ? QString::asprintf("%.0f%%", v) : QStringLiteral("No Battery");
        h.m_Battery[2] =
            GetFieldDouble(s, 8, &v) == 1 ? QString::asprintf("%.1fV (Ext)", v) : QStringLiteral("Disconnected");
        h.m_Info[3] = GetFieldDouble(s, 11, &v) == 1 ? QString::asprintf("%.1fC", v) : QString();
        *verdict = 0;
        *handled = 1;
    }
    else if (model == kProMark) {
        if (GetFieldDouble(s, 7, &v) == 1)
            h.m_Battery[0] = QString::asprintf("%.0f%%", v);
        else if (GetFieldDouble(s, 8, &v) == 1)
            h.m_Battery[0] = QString::asprintf("%.2fV (Ext)", v);
        else
            return;
        *verdict = 0;
        *handled = 1;
    }
    else
        *verdict = 1;
}

void G2Thales::ParseIdentity(const QString& s, int* verdict, int* handled)
{
    G2DataHardware& h = m_Hardware;
    const std::uint32_t model = Model();
    if (model == kSP80) {
        GetField(s, 9, h.m_Info[0]);
        GetField(s, 4, h.m_Info[1]);
        GetField(s, 5, h.m_Info[2]);
        GetField(s, 7, h.m_Info[4]);
    }
    else if (model == kProMark) {
        GetField(s, 8, h.m_Info[0]);
        GetField(s, 5, h.m_Info[1]);
        GetField(s, 6, h.m_Info[2]);
    }
    else {
        *verdict = 1;
        return;
    }
    *verdict = 0;
    *handled = 1;
}

void G2Thales::ParseChannelTable(const QString& s, int* verdict, int* handled)
{
    if (Model() != kSP80) {
        *verdict = 1;
        return;
    }
    const QString radio = FieldText(s, 4);
    if (radio == u"PDL" || radio == u"ADL" || radio == u"XDL") {
        m_RadioConfig.RemoveAllChannels();
        int m = 0;
        GetFieldInt(s, 5, &m);
        const int count = qMin(m, GroupsInFrame(s, 6, 3));
        for (int j = 0; j < count; ++j) {
            int number = 0;
            double receive = 0, transmit = 0;
            GetFieldInt(s, 6 + 3 * j, &number);
            GetFieldDouble(s, 7 + 3 * j, &receive);
            GetFieldDouble(s, 8 + 3 * j, &transmit);
            m_RadioConfig.AddChannel(number, QString::asprintf("%d: R: %.4f T: %.4f", number, receive, transmit),
                                     transmit, 0);
        }
    }
    *verdict = 0;
    *handled = 1;
}

void G2Thales::ParseRadioSettings(const QString& s, int* verdict, int* handled)
{
    const std::uint32_t model = Model();
    if (model == kSP80)
        ParseRadioSettingsSP80(s, verdict);
    else if (model == kProMark)
        ParseRadioSettingsProMark(s, verdict);
    else {
        *verdict = 1;
        return;
    }
    *handled = 1;
}

void G2Thales::ParseRadioSettingsSP80(const QString& s, int* verdict)
{
    G2DataRadioConfig& r = m_RadioConfig;
    if (!HasField(s, 5))
        return;
    const QString type = FieldText(s, 5);
    if (type == u"NONE") {
        *verdict = 1;
        return;
    }
    int v = 0;
    const bool pdl = type == u"PDL";
    if (GetFieldInt(s, 7, &v) == 1)
        r.SelectChannel(v);
    if (pdl) {
        r.SetInfoLine1(QStringLiteral("Model"), QStringLiteral("PDL"));
        r.RemoveAllProtocols();
        r.AddProtocol(0, QStringLiteral("Transparent"), 0);
        r.AddProtocol(1, QStringLiteral("TRIMTALK"), 0);
        r.AddProtocol(2, QStringLiteral("DSNP"), 0);
    }
    else {
        r.SetInfoLine2(QStringLiteral("Firmware Version"), FieldText(s, 16));
        double bandwidth = 0;
        if (GetFieldDouble(s, 14, &bandwidth) == 1) {
            r.RemoveAllBandwidths();
            r.AddBandwidth(int(bandwidth), QString::asprintf("%.1fKHz", bandwidth), 1);
        }
        r.RemoveAllProtocols();
        static const char* const kProtocols[] = {"Transparent (timeout)", "TrimTalk 450s", nullptr,
                                                 "SATEL",                 "TrimMarkII/IIe", "TT450S (HW)",
                                                 "TRIMMARK3",             "Transparent FST", "U-Link"};
        for (int i = 0; i < int(std::size(kProtocols)); ++i)
            if (kProtocols[i])
                r.AddProtocol(i, QString::fromLatin1(kProtocols[i]), 0);
    }
    r.SelectProtocol(GetFieldInt(s, 9, &v) == 1 ? v : 0);

    r.RemoveAllLinkRates();
    const QList<int> rates = pdl ? QList<int>{4800, 9600, 19200} : QList<int>{4800, 8000, 9600, 16000, 19200};
    for (int rate : rates)
        r.AddLinkRate(rate, QString::number(rate), rate == 9600 ? 1 : 0);
    if (GetFieldInt(s, 10, &v) == 1 && rates.contains(v))
        r.SelectLinkRate(v);

    const QString squelch = FieldText(s, 11);
    r.m_Pairs9[1][0] = squelch == u"HIG" ? 0 : squelch == u"MED" ? 1 : squelch == u"LOW" ? 2 : 3;
    r.m_Pairs9[1][1] = 1;
    if (GetFieldInt(s, 18, &v) == 1 && (v == 0 || v == 1)) {
        r.m_Pairs9[2][0] = v;
        r.m_Pairs9[2][1] = 1;
    }
    if (GetFieldInt(s, 19, &v) == 1) {
        r.m_Pairs9[0][0] = v;
        r.m_Pairs9[0][1] = 1;
    }

    if (!pdl) {
        const QString power = FieldText(s, 21);
        const int maximum = power == u"100mW"   ? 100
                            : power == u"500mW" ? 500
                            : power == u"1W"    ? 1000
                            : power == u"2W"    ? 2000
                            : power == u"4W"    ? 4000
                                                : 35000;
        int radioModel = 0;
        GetFieldInt(s, 23, &radioModel);
        r.RemoveAllPowers();
        struct Power
        {
            int value;
            const char* name;
            int least;
        };
        auto offer = [&](std::initializer_list<Power> powers) {
            bool first = true;
            for (const Power& p : powers)
                if (maximum >= p.least) {
                    r.AddPower(p.value, QString::fromLatin1(p.name), first ? 1 : 0);
                    first = false;
                }
        };
        const QString model = QStringLiteral("Model");
        switch (radioModel) {
        case 0: r.SetInfoLine1(model, QStringLiteral("ADL RXO")); break;
        case 1:
            r.SetInfoLine1(model, QStringLiteral("ADL Foundation"));
            offer({{0, "100mW", 0}, {1, "500mW", 500}, {2, "1W", 1000}});
            break;
        case 2:
            r.SetInfoLine1(model, QStringLiteral("ADL Vantage"));
            offer({{0, "100mW", 0}, {1, "500mW", 500}, {2, "1W", 1000}, {3, "2W", 2000}, {4, "4W", 4000}});
            break;
        case 3:
            r.SetInfoLine1(model, QStringLiteral("ADL Vantage PRO"));
            offer({{0, "Level 1 (2W)", 0}, {1, "Level 2", 0}, {2, "Level 3", 0}, {3, "Level 4", 0}, {4, "Level 5", 0}});
            break;
        case 4:
            r.SetInfoLine1(model, QStringLiteral("XDL"));
            offer({{0, "500mW", 0}, {2, "2W", 2000}});
            break;
        default: break;
        }
        if (radioModel >= 1 && radioModel <= 4 && GetFieldInt(s, 24, &v) == 1)
            r.SelectPower(v);
    }
    *verdict = 0;
}

void G2Thales::ParseRadioSettingsProMark(const QString& s, int* verdict)
{
    G2DataRadioConfig& r = m_RadioConfig;
    r.RemoveAllChannels();
    if (!HasField(s, 5))
        return;
    const QString type = FieldText(s, 5);
    int first = 0, last = -1;
    if (type == u"PDL" || type == u"MGL")
        last = 15;
    else if (type == u"ADL") {
        first = 1;
        last = 32;
        r.SetInfoLine2(QStringLiteral("Firmware Version"), FieldText(s, 16));
    }
    else {
        *verdict = 1;
        return;
    }
    for (int c = first; c <= last; ++c)
        r.AddChannel(c, QString::number(c), 0.0, 0);
    int v = 0;
    if (GetFieldInt(s, 7, &v) == 1)
        r.SelectChannel(v);
    *verdict = 0;
}

bool G2Thales::ParseFls(const QString& s)
{
    // wwwwdhhmm: GPS week, day of the week from 1, hour and minute. Read
    // first: a field out of its range drops the whole reply.
    const QString time = WithCommas(FieldText(s, 7), {4, 5, 7});
    int week = 0, day = 0, hour = 0, minute = 0;
    std::optional<int> seconds;
    if (GetFieldInt(time, 1, &week) == 1 && GetFieldInt(time, 2, &day) == 1 && GetFieldInt(time, 3, &hour) == 1 &&
        GetFieldInt(time, 4, &minute) == 1) {
        const std::optional<int> d = CheckedInt(day, 1, 7), h = CheckedInt(hour, 0, 23), m = CheckedInt(minute, 0, 59);
        if (!d || !h || !m)
            return false;
        seconds = (*d - 1) * 86400 + *h * 3600 + *m * 60;
    }
    unsigned total = 0;
    if (GetFieldUInt(s, 3, &total) == 1)
        m_FileList.SetTotalSpace(total);
    int count = 0;
    if (GetFieldInt(s, 4, &count) != 1)
        count = 0;
    count = qMin(count, 99);
    m_FileCount = count;
    if (count <= 0)
        m_FileList.RemoveAllFiles();
    const int index = m_FileIndex.load();
    if (index < 0 || count <= 0)
        return true;
    if (index == 0)
        m_FileList.RemoveAllFiles();
    G2DataFile file;
    GetField(s, 6, file.m_Name);
    if (seconds)
        GpsTimeToDate(file.m_DateTime, week, unsigned(*seconds));
    GetFieldInt(s, 8, &file.m_Size);
    m_FileList.AddFile(file);
    return true;
}

void G2Thales::ParseFilList(const QString& s, int* verdict, int* handled)
{
    int count = 0;
    const bool counted = GetFieldInt(s, 4, &count) == 1;
    m_FileCount = counted ? count : 0;
    int i = 0;
    if (counted && count != 0) {
        GetFieldInt(s, 5, &i);
        if (i == 0)
            m_FileList.RemoveAllFiles();
        G2DataFile file;
        GetField(s, 6, file.m_Name);
        GetFieldInt(s, 7, &file.m_Size);
        if (HasField(s, 8) && HasField(s, 9)) {
            // ddmmyy and hhmmss; the receiver writes the year without its century.
            const QString date = WithCommas(FieldText(s, 8), {2, 4});
            const QString time = WithCommas(FieldText(s, 9), {2, 4});
            int d[6] = {};
            bool all = true;
            for (int k = 0; k < 3; ++k)
                all = GetFieldInt(date, k + 1, &d[k]) == 1 && GetFieldInt(time, k + 1, &d[k + 3]) == 1 && all;
            const G2DateTime t(d[2] < 100 ? d[2] + 2000 : d[2], d[1], d[0], d[3], d[4], d[5]);
            if (all && t.IsValid())
                file.m_DateTime = t;
        }
        m_FileList.AddFile(file);
    }
    else if (counted)
        m_FileList.RemoveAllFiles();
    // The wait of "$PASHQ,FIL,LST" runs on until the last line.
    if (m_FileCount.load() == 0 || i >= m_FileCount.load() - 1) {
        *verdict = 0;
        *handled = 1;
    }
}
