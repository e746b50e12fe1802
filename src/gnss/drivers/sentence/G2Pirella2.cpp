#include "gnss/drivers/sentence/G2Pirella2.h"

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/sentence/PirellaLines.h"
#include "gnss/drivers/sentence/PirellaShared.h"

namespace {

using pirella::Contains;
using pirella::Field;
using pirella::Starts;
using pirella::Without;

constexpr char kBackToCommands[] = "SSSSSSSSSS\r\n";
constexpr int kLineSize = G2Base::kCommandSize - 3;

QByteArray modeText(const QString& f, int size) { return f.toLatin1().left(size); }

bool isPrompt(const QString& line)
{
    return line.size() > 4 && line.at(4) == u'>' &&
           (Contains(line, "COM") || Contains(line, "BT") || Contains(line, "USB") || Contains(line, "IP1"));
}

} // namespace

G2Pirella2::G2Pirella2(CGPSConfig* config) : G2PirellaCommon(config)
{
}

G2Pirella2::~G2Pirella2()
{
    // The reader calls this class's parser: it ends before the members go.
    Shutdown();
}

QByteArray G2Pirella2::PromptPortName() const
{
    std::lock_guard<std::mutex> g(m_PromptLock);
    return QByteArray(m_PromptPortName.constData(), m_PromptPortName.size());
}

double G2Pirella2::BlockSink::AntennaHeight()
{
    return m_d.Config() ? m_d.Config()->GetAntennaHeight(1) : 0.0;
}

int G2Pirella2::BlockSink::XyzToLlh(double x, double y, double z, double* lat, double* lon, double* height)
{
    return pirella::ConvertXyz(x, y, z, lat, lon, height);
}

void G2Pirella2::BlockSink::EndOfEpoch()
{
    pirella::MarkUntilted(m_d.m_Working);
    m_d.PublishPosition(G2NewPosition, G2NoticeIfNew);
}

void G2Pirella2::BlockSink::CellularStatus(unsigned state, unsigned error)
{
    // A block that finds the lock held is dropped; the next one brings the state.
    CSingleLock g(m_d.m_CellDataMutex, 100);
    if (!g.IsLocked())
        return;
    m_d.m_CellularState = static_cast<unsigned char>(state);
    m_d.m_CellularError = static_cast<unsigned char>(error);
}

int G2Pirella2::ReadCellularStatus(unsigned char* state, unsigned char* error)
{
    CSingleLock g(m_CellDataMutex, 100);
    if (!g.IsLocked())
        return 0;
    if (state)
        *state = m_CellularState;
    if (error)
        *error = m_CellularError;
    return 1;
}

void G2Pirella2::BlockSink::PositionDecoded()
{
    std::lock_guard<std::mutex> g(m_d.m_FixLock);
    m_d.m_LastFix = lastFix;
    m_d.m_LastFixSeen = true;
}

bool G2Pirella2::LastFix(G2DataPosGeod* fix) const
{
    std::lock_guard<std::mutex> g(m_FixLock);
    if (fix)
        *fix = m_LastFix;
    return m_LastFixSeen;
}

ReplyVerdict G2Pirella2::SendLine(const char* text, int wait, int tries, int delayMs, const QList<QByteArray>& secrets)
{
    m_ReplyState = 2;
    G2Internet& link = Internet();
    // The link writes its corrections into this port: none may fall between
    // the bytes of a command, and the receiver must be taking commands.
    if (link.IsSocketOpen() == 1) {
        link.SetPaused(1);
        WritePort(kBackToCommands, int(sizeof kBackToCommands - 1));
        Pause(250);
        // Whatever the receiver made of that line is no verdict on ours.
        m_ReplyState = 2;
    }
    const ReplyVerdict r = SendCommandLine(text, 0, wait < 0 ? m_DefaultWait : wait, tries, delayMs, secrets);
    if (link.IsSocketOpen() == 1)
        link.SetPaused(0);
    return r;
}

ReplyVerdict G2Pirella2::ForwardLine(const char* text, int wait, int tries, int delayMs)
{
    const QByteArray line = QByteArray("fwd,Gnss_receiver,") + (text ? text : "");
    // Too long for the buffer: not sent, rather than sent cut.
    if (line.size() > kLineSize)
        return kNoReply;
    return SendLine(line.constData(), wait, tries, delayMs);
}

int G2Pirella2::QuoteArgument(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    // The receiver reads "%%" as the start of an escape: a text holding it
    // would arrive changed, as would a control or wider character.
    if (text.contains(QLatin1String("%%")))
        return 0;
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u > 0xFF)
            return 0;
        switch (u) {
        case u'"': out += "%%DQ"; break;
        case u'\'': out += "%%SQ"; break;
        case u'$': out += "%%DL"; break;
        case u'&': out += "%%AM"; break;
        case u',': out += "%%CM"; break;
        default: out += char(u); break;
        }
    }
    // A cut password is a wrong one.
    if (out.size() > size - 1)
        return 0;
    std::memcpy(buffer, out.constData(), size_t(out.size()));
    buffer[out.size()] = '\0';
    return 1;
}

bool G2Pirella2::IsSafeCommandText(const QByteArray& text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (G2IsControlCharacter(u) || std::strchr("\"'$&,", c))
            return false;
    }
    return true;
}

bool G2Pirella2::IsSafeMountpoint(const QByteArray& name)
{
    return G2IsSafeMountpointName(name) && IsSafeCommandText(name);
}

int G2Pirella2::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    return pirella::Dispatch(bytes, length, verdict, m_BlockOptions, m_Blocks, m_WorkLock, [this](const QString& line, int* handled, int* v) {
        const QString pending = QString::fromLatin1(PendingCommand());
        VerdictOfLine(line, pending, handled, v);
        ReadReplyLine(line, pending, handled, v);
    });
}

void G2Pirella2::VerdictOfLine(const QString& line, const QString& pending, int* handled, int* verdict)
{
    // A refusal is reported at the prompt, never before: the lines up to it
    // belong to the same command.
    if (Contains(line, "$R?"))
        m_ReplyState = 1;
    // These two replies are judged by their content.
    if ((Contains(line, "$R:") || Contains(line, "$R;")) && !Contains(pending, "lstAntennaInfo, Main") &&
        !Contains(pending, "lstNTRIPSourceTable, "))
        m_ReplyState = 0;
    if (isPrompt(line)) {
        *handled = 1;
        *verdict = m_ReplyState.load();
        std::lock_guard<std::mutex> g(m_PromptLock);
        if (m_PromptPortName.isEmpty()) {
            const QByteArray name = line.toLatin1().replace(">", "");
            // The name goes into commands: an over-long one is no port's.
            if (name.size() <= kPromptSize)
                m_PromptPortName = name;
        }
    }
    if (Contains(line, "NMEAOnce"))
        *handled = 0;
}

void G2Pirella2::ReadReplyLine(const QString& line, const QString& pending, int* handled, int* verdict)
{
    if (Contains(pending, "lstNTRIPSourceTable, ")) {
        if (Starts(line, "SOURCETABLE")) {
            m_Sourcetable.RemoveAll();
            *handled = 0;
        } else if (Starts(line, "STR;")) {
            G2DataNTRIPMountpoint entry;
            if (G2Internet::ParseSourcetableEntry(line, &entry))
                m_Sourcetable.AddMountpoint(std::move(entry));
            *handled = 0;
        } else if (Starts(line, "ENDSOURCETABLE")) {
            *handled = 1;
            *verdict = 0;
        }
    }
    if (Contains(line, "ReceiverCapabilities,") && Contains(pending, "getReceiverCapabilities")) {
        static const struct { const char* name; int bit; } kSignals[] = {
            {"GLOL1", G2SysGlonass}, {"GALL1", G2SysGalileo}, {"CMPL1", G2SysBeidou}, {"GEOL1", G2SysSbas}};
        m_ReceiverCapabilities = m_PermittedSystems = 0;
        // GPS is always allowed: it is no permission of its own.
        if (Contains(line, "GPSL1"))
            m_ReceiverCapabilities |= G2SysGps;
        for (const auto& s : kSignals)
            if (Contains(line, s.name)) {
                m_ReceiverCapabilities |= s.bit;
                m_PermittedSystems |= s.bit;
            }
    }
    if (Contains(line, "DataInOut") && Contains(pending, "getDataInOut")) {
        const QString port = Field(line, 2);
        for (int p = 0; p < kDataPorts; ++p)
            if (Contains(port, p == Com1 ? "COM1" : "BT01")) {
                m_PortInputModes[p] = modeText(Field(line, 3), kModeSize);
                m_PortOutputModes[p] = modeText(Field(line, 4), kModeSize);
            }
    }
    pirella::ReadLBandLine(line, pending, m_LBandConfig);
    if (Contains(pending, "lstAntennaInfo, Main"))
        ReadAntennaInfoLine(line);
    if (Contains(line, "PVTMode") && Contains(pending, "getPVTMode")) {
        m_PvtModeText = Field(line, 3);
        m_LBandPppFlag = Contains(m_PvtModeText, "PPP") ? 1 : 0;
    }
    if (Contains(line, "SatelliteTracking") && Contains(pending, "getSatelliteTracking")) {
        m_TrackingListText = Field(line, 2);
        m_Constellations = pirella::TrackedSystems(m_TrackingListText);
    }
    if ((Starts(line, "VeriposAccess,") || Starts(line, "-LBAS1-Access,")) &&
        Contains(pending, "lstInternalFile, LBAS1Access")) {
        if (CGPSConfig* c = Config())
            c->OptionFlags |= 0x200;
        m_LBandConfig.m_AccessCode = Field(line, 2);
        QString file = Field(line, 3);
        if (Contains(file, "/cpx"))
            file = QStringLiteral("None");
        m_LBandConfig.m_Text3 = file;
    }
    if (Contains(line, "augm_data_dec") && Contains(pending, "lstInternalFile, Identification")) {
        const qsizetype at = line.indexOf(QLatin1String("userid="));
        const qsizetype blank = at > 0 ? line.indexOf(u' ', at) : -1;
        if (blank > 0) {
            QString id = line.mid(at, blank - at);
            id.replace(u'=', u',');
            m_LBandConfig.m_ServiceSerial = Without(Field(id, 2), {u'"'});
        }
    }
    if (Contains(pending, "lstInternalFile, ipparameters"))
        ReadIpParametersLine(line);
    if (Contains(line, "FileNaming") && Contains(pending, "getFileNaming") && G2BaseHelpers::CountFields(line) >= 4) {
        m_SavedNamingType = modeText(Without(Field(line, 3), {u' '}), kNamingSize);
        m_SavedNamingName = modeText(Without(Field(line, 4), {u' ', u'"'}), kNamingSize);
    }
    pirella::ReadDiskLine(line, m_FileList);
}

void G2Pirella2::ReadAntennaInfoLine(const QString& line)
{
    if (Contains(line, "<AntennaInfo")) {
        m_AntennaInfoName.clear();
        m_AntennaL1Offset = m_AntennaL2Offset = 0;
        m_AntennaL1OffsetSeen = m_AntennaL2OffsetSeen = 0;
    } else if (Contains(line, "Antenna ID=")) {
        QString f = line;
        f.replace(u'=', u',');
        m_AntennaInfoName = Without(pirella::TrimmedEnd(Field(f, 2), {u'/', u'>'}), {u'"'}).trimmed();
    } else if (Contains(line, "<offset north")) {
        const double value = pirella::Number(pirella::XmlFields(line), 7);
        if (!m_AntennaL1OffsetSeen) {
            m_AntennaL1Offset = value;
            m_AntennaL1OffsetSeen = 1;
        } else if (!m_AntennaL2OffsetSeen) {
            m_AntennaL2Offset = value;
            m_AntennaL2OffsetSeen = 1;
        } else {
            // More offsets than the two frequencies: none of them is trusted.
            m_AntennaL1Offset = m_AntennaL2Offset = 0;
            m_AntennaL1OffsetSeen = m_AntennaL2OffsetSeen = 0;
        }
    } else if (Contains(line, "</AntennaInfo>")) {
        m_ReplyState = !m_AntennaInfoName.isEmpty() && m_AntennaL1OffsetSeen && m_AntennaL2OffsetSeen ? 0 : 1;
    }
}

void G2Pirella2::ReadIpParametersLine(const QString& line)
{
    if (!line.contains(u'<'))
        return;
    m_IpParametersText += line + u'\n';
    if (!Contains(line, "</ipparameters>"))
        return;
    const QString& t = m_IpParametersText;
    const qsizetype cellular = t.indexOf(QLatin1String("type=\"Cellular\""));
    if (cellular <= 0)
        return;
    const qsizetype inet = t.indexOf(QLatin1String("inet addr"), cellular);
    if (inet <= 0)
        return;
    const qsizetype equals = t.indexOf(u'=', inet);
    if (equals < 0)
        return;
    qsizetype end = equals;
    while (end < t.size() && t.at(end) != u' ' && t.at(end) != u'\n')
        ++end;
    QString address = t.mid(inet, end - inet);
    address.replace(u'=', u',');
    m_Working.m_Correction.m_NetAddress = Without(pirella::TrimmedEnd(Field(address, 2), {u'/', u'>'}), {u'"'});
    const structProfileG2* p = GetProfile();
    m_Working.m_Correction.m_NetPort = p ? p->Network.Port : 0;
}
