// The text half of the Pirella receive path: the receiver's get/lst
// replies, the devices behind its ports and the modem and caster answers.
#include "gnss/drivers/sentence/G2Pirella.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <optional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/PirellaShared.h"
#include "gnss/drivers/sentence/PirellaLines.h"
#include "tools/CheckedInt.h"

namespace {

// Fields are counted from 1, with the keyword as the first: in "@BA,4000,3000" field 2 is 4000.
QString field(const QString& line, int n) { return pirella::Field(line, n); }
double number(const QString& line, int n) { return pirella::Number(line, n); }
QString without(QString s, std::initializer_list<QChar> chars) { return pirella::Without(std::move(s), chars); }
QString trimmedEnd(QString s, std::initializer_list<QChar> chars) { return pirella::TrimmedEnd(std::move(s), chars); }
QString xmlFields(const QString& line) { return pirella::XmlFields(line); }

QByteArray modeText(const QString& f)
{
    // Cuts the text to kModeSize bytes at most.
    return f.toLatin1().left(G2Pirella::kModeSize);
}

bool contains(const QString& s, const char* what) { return pirella::Contains(s, what); }
bool starts(const QString& s, const char* what) { return pirella::Starts(s, what); }

// An HTTP status line of a client or server error: "HTTP/1.x 4nn ..." or 5nn.
bool httpRefusal(const QString& line)
{
    // The blank or line end after the three digits keeps longer numbers out: "HTTP/1.1 404 Not
    // Found" matches, while "HTTP/1.1 200 OK" and "HTTP/1.1 4041" do not.
    static const QRegularExpression status(QStringLiteral("^HTTP/1\\.[01] [45]\\d\\d(\\s|$)"));
    return status.match(line.trimmed()).hasMatch();
}

} // namespace

// Offers one received line to the readers in turn; pending is the command still waiting for its
// answer. A later reader overrules an earlier one. This matters for table lines: a "STR;" entry
// with "ERROR" in its text is taken by the modem reader, and ReadNtripLine() then sets handled
// back to 0 so that the wait goes on.
void G2Pirella::ParseTextReply(const QString& line, const QString& pending, int* handled, int* verdict)
{
    if (const int battery = ReadBatteryLine(line)) {
        *handled = 1;
        *verdict = battery > 0 ? kAccepted : kRefused;
    }
    // Readers get a copy, so the caller's verdict changes only when the line was really theirs.
    int modemVerdict = *verdict;
    if (ReadModemLine(line, pending, &modemVerdict)) {
        *handled = 1;
        *verdict = modemVerdict;
    }
    if (m_NtripServerHandshake.load() == 1)
        ReadNtripLine(line, handled, verdict);
    ReadSettingLine(line, pending);
    ReadDiskLine(line);
    int radioVerdict = *verdict;
    if (ReadRadioLine(line, pending, &radioVerdict)) {
        *handled = 1;
        *verdict = radioVerdict;
    }
}

// Returns 1 for a battery line, -1 for one with a damaged state and 0 for any other line. Slots 0
// and 1 belong to "@BA" and "@BB", while "@BD" and "@BS" share slot 2. With a damaged state the
// slot keeps its former text.
int G2Pirella::ReadBatteryLine(const QString& line)
{
    bool any = false, bad = false;
    // A state no int holds is a damaged line, not a state.
    const auto stateAt = [&](int n) {
        const std::optional<int> state = CheckedInt(number(line, n));
        bad = bad || !state;
        return state;
    };
    // field 2 full charge, 3 present charge, 4 millivolts, 6 state.
    auto charged = [&](int slot, const char* pattern) {
        // For "@BA,4000,3000,7400,0,1" the share is 3000 / 4000 * 100 = 75 and 7400 mV are 7.4 V,
        // which gives "7.4 V (75%) In Use". Field 5 is not read.
        const double full = number(line, 2), now = number(line, 3), mv = number(line, 4);
        const std::optional<int> state = stateAt(6);
        if (!state)
            return;
        if (*state == 0) {
            m_Hardware.m_Battery[slot] = QStringLiteral("Not Present");
            return;
        }
        // A controller that reports no full charge gives 0 %, not a division by zero.
        const double percent = full != 0 ? now / full * 100.0 : 0.0;
        m_Hardware.m_Battery[slot] = QString::asprintf(pattern, mv * 0.001, percent, *state == 1 ? "In Use" : "Stand By");
    };
    if (contains(line, "@BA,")) {
        charged(0, "%.1f V (%.0f%%) %s");
        any = true;
    }
    if (contains(line, "@BB,")) {
        charged(1, "%.1f V (%.0f%%) %s");
        any = true;
    }
    if (contains(line, "@BD,")) {
        if (const std::optional<int> state = stateAt(3))
            m_Hardware.m_Battery[2] = *state == 0 ? QStringLiteral("Not Present")
                                                  : QString::asprintf("%.1f V %s", number(line, 2) * 0.001,
                                                                      *state == 1 ? "In Use" : "Stand By");
        any = true;
    }
    if (contains(line, "@BS,")) {
        charged(2, "%.1f V (%%%.0f) %s");
        any = true;
    }
    return bad ? -1 : any ? 1 : 0;
}

// Returns true when the line settles the pending command, with verdict 0 for accepted and 1 for
// refused. False leaves the command waiting. The order of the tests counts: answers bound to a
// certain command come first, the general "ERROR" last.
bool G2Pirella::ReadModemLine(const QString& line, const QString& pending, int* verdict)
{
    auto accept = [&] {
        *verdict = 0;
        return true;
    };
    if (contains(line, "@PS,"))
        return accept();
    // The "OK" that ends an answer already accepted by its first line would
    // otherwise decide the command sent next.
    if (m_AnswerOkPending && line.trimmed() == QLatin1String("OK")) {
        m_AnswerOkPending = false;
        return false;
    }
    // Modems put blank lines around their answers, so a blank one must not clear the mark before
    // the "OK" has come. Any other text shows that this "OK" is no longer due.
    if (!line.trimmed().isEmpty())
        m_AnswerOkPending = false;
    if (contains(line, "OK")) {
        // Commands for which a bare "OK" is the whole answer. "at+cpin=" has its equals sign on
        // purpose: the query "at+cpin?" must wait for its "+CPIN:" line. Signal, call and socket
        // commands are left out because they have tests of their own below.
        static const char* const kOkCommands[] = {"+++", "at+cgact", "at*e2est", "at*e2ips", "at+cgdcont", "at*e2ipa",
                                                  "at*enad", "ate", "at+mipclose", "at+mpauth", "at+mipconf",
                                                  // A PIN the modem took is answered by "OK" alone.
                                                  "at+cpin="};
        for (const char* c : kOkCommands)
            if (contains(pending, c))
                return accept();
    }
    if (contains(pending, "at+cpin") && contains(line, "+CPIN:")) {
        m_LastModemReply = line;
        m_AnswerOkPending = true;
        return accept();
    }
    if (contains(line, "CONNECT") && contains(pending, "at*e2ipo")) {
        m_Working.m_Correction.m_Status = G2Text(15149);
        return accept();
    }
    // The answer comes in two lines: "+CSQ: 17,99" only stores the 17, and the "OK" after it
    // decides.
    const bool csq = contains(line, "+CSQ:") || contains(line, "+csq:");
    if ((csq || contains(line, "OK")) && contains(pending, "at+csq")) {
        if (csq) {
            // Cleared first, so that a number that can't be read does not leave the former
            // strength standing.
            m_SignalQuality = 0;
            QString f = line;
            f.replace(u':', u',');
            G2BaseHelpers::GetFieldInt(f, 2, &m_SignalQuality);
        }
        if (!contains(line, "OK"))
            return false;
        // The standard's 99 for "not known" falls outside the range just as 0 does. Either is a
        // refusal, which makes Modem() ask again until its tries run out.
        if (m_SignalQuality >= 1 && m_SignalQuality <= 31)
            return accept();
        m_Working.m_Correction.m_Status = QStringLiteral("No signal");
        *verdict = 1;
        return true;
    }
    if (contains(line, "OEM Module") && contains(pending, "ati7")) {
        bool matched = false;
        // The numbers are those of kG24, kC24 and kH24 in the modem code and must stay equal to
        // them.
        static const struct { const char* name; int kind; } kKinds[] = {{"G24", 2}, {"C24", 3}, {"H24", 4}};
        for (const auto& k : kKinds)
            if (contains(line, k.name)) {
                m_ModemKind = k.kind;
                matched = true;
            }
        // Handled either way; without a kind the sender waits out its time.
        if (matched) {
            *verdict = 0;
            m_AnswerOkPending = true;
        }
        return true;
    }
    if (contains(line, "+MIPCALL:") && contains(pending, "at+mipcall=") && (m_ModemKind == 2 || m_ModemKind == 4)) {
        QString f = line;
        f.replace(u':', u',');
        G2DataCorrection& c = m_Working.m_Correction;
        // With the colon turned into a comma, "+MIPCALL: a" has the address in field 2. The H24
        // form "+MIPCALL: a,b,c" has it in field 4, in quotes. The port is not in the reply and
        // comes from the profile.
        c.m_NetAddress = m_ModemKind == 2 ? without(field(f, 2), {u' '}) : without(field(f, 4), {u'"'});
        const structProfileG2* p = GetProfile();
        c.m_NetPort = p ? p->Network.Port : 0;
        return accept();
    }
    const bool odm = (contains(line, "+MIPODM: 1,1") && contains(pending, "at+mipodm=")) ||
                     (contains(line, "OK") && contains(pending, "at+mipodm=") && contains(pending, "0.0.0.0"));
    const bool open = (contains(line, "+MIPOPEN: 1,1") && contains(pending, "at+mipopen=")) ||
                      (contains(line, "OK") && contains(pending, "at+mipopen=") && contains(pending, "0.0.0.0"));
    if (odm || open) {
        m_Working.m_Correction.m_Status = G2Text(15149);
        return accept();
    }
    // Needs no matching command, so "+CME ERROR: 10" also ends whatever is waiting.
    if (contains(line, "ERROR")) {
        m_Working.m_Correction.m_Status = QStringLiteral("Connection error");
        *verdict = 1;
        return true;
    }
    return false;
}

// Called only while a caster request is under way. Table lines set handled to 0, which keeps the
// request waiting, until "ENDSOURCETABLE" accepts it; "ICY 200 OK" accepts a stream.
bool G2Pirella::ReadNtripLine(const QString& line, int* handled, int* verdict)
{
    bool any = false;
    if (starts(line, "SOURCETABLE")) {
        std::lock_guard<std::mutex> l(m_TableLock);
        m_Sourcetable.RemoveAll();
        *handled = 0;
        any = true;
    } else if (starts(line, "STR;")) {
        G2DataNTRIPMountpoint entry;
        // An entry that does not parse is skipped without ending the table.
        if (G2Internet::ParseSourcetableEntry(line, &entry)) {
            std::lock_guard<std::mutex> l(m_TableLock);
            m_Sourcetable.AddMountpoint(std::move(entry));
        }
        *handled = 0;
        any = true;
    } else if (starts(line, "ENDSOURCETABLE")) {
        *handled = 1;
        *verdict = 0;
        any = true;
    }
    if (starts(line, "ICY 200 OK")) {
        *handled = 1;
        *verdict = 0;
        any = true;
    }
    // A caster that refuses with an HTTP status ("HTTP/1.0 401 Unauthorized")
    // has answered as surely as one that says "ERROR": the wait ends there.
    if (starts(line, "ERROR") || httpRefusal(line)) {
        if (driverServices().setWaitError)
            driverServices().setWaitError(line);
        *handled = 1;
        *verdict = 1;
        any = true;
    }
    return any;
}

// Stores values from the receiver's get and lst replies. Most tests want both the keyword in the
// line and the matching command pending, so a line that turns up at another time changes nothing.
// No verdict is given here.
void G2Pirella::ReadSettingLine(const QString& line, const QString& pending)
{
    G2DataLBandConfig& lband = m_LBandConfig;
    if (contains(line, "ReceiverCapabilities,") && contains(pending, "getReceiverCapabilities")) {
        static const struct { const char* name; int bit; } kSignals[] = {
            {"GPSL1", G2SysGps}, {"GLOL1", G2SysGlonass}, {"GALL1", G2SysGalileo}, {"CMPL1", G2SysBeidou}, {"GEOL1", G2SysSbas}};
        // Rebuilt from zero with each reply, because one line names all the signals. The
        // permissions further down arrive one tag per line and are therefore only added to.
        m_ReceiverCapabilities = 0;
        for (const auto& s : kSignals)
            if (contains(line, s.name))
                m_ReceiverCapabilities |= s.bit;
    }
    if (contains(line, "DataInOut") && contains(pending, "getDataInOut")) {
        const QString port = field(line, 2);
        // Index 0 is COM1, 1 is COM2 and 2 is COM3; a reply about another port is left aside.
        for (int p = 0; p < kPorts; ++p)
            if (port == QLatin1String(p == 0 ? "COM1" : p == 1 ? "COM2" : "COM3")) {
                m_PortInputModes[p] = modeText(field(line, 3));
                m_PortOutputModes[p] = modeText(field(line, 4));
            }
    }
    pirella::ReadLBandLine(line, pending, lband);
    if (contains(pending, "lstAntennaInfo, Main"))
        ReadAntennaInfoLine(line);
    if (contains(line, "PVTMode") && contains(pending, "getPVTMode")) {
        m_PvtModeText = field(line, 3);
        // SetLBandConfig() reads this flag to decide whether PPP is added to the position modes or
        // taken out.
        m_LBandPppFlag = contains(m_PvtModeText, "PPP") ? 1 : 0;
    }
    if (contains(line, "StaticPosGeodetic") && contains(pending, "getStaticPosGeodetic")) {
        m_StaticPosition.m_Lat = number(line, 3);
        m_StaticPosition.m_Lon = number(line, 4);
        m_StaticPosition.m_Height = number(line, 5);
    }
    if (contains(line, "SatelliteTracking") && contains(pending, "getSatelliteTracking")) {
        m_TrackingListText = field(line, 2);
        m_Constellations = pirella::TrackedSystems(m_TrackingListText);
    }
    if (contains(pending, "lstInternalFile, Permissions") && contains(line, "val=\"1\"")) {
        static const struct { const char* tag; int bit; } kTags[] = {
            {"<glol1ca", G2SysGlonass}, {"<gall1a", G2SysGalileo}, {"<cmpl1", G2SysBeidou}, {"<geol5", G2SysSbas}};
        for (const auto& t : kTags)
            if (contains(line, t.tag))
                m_PermittedSystems |= t.bit;
    }
    if ((starts(line, "VeriposAccess,") || starts(line, "-LBAS1-Access,")) &&
        contains(pending, "lstInternalFile, LBAS1Access")) {
        m_LBandOffered = 1;
        lband.m_AccessCode = field(line, 2);
        m_LBandAccessFile = field(line, 3);
        // Replaced before the copy to m_Text3, so both hold "None".
        if (contains(m_LBandAccessFile, "/cpx"))
            m_LBandAccessFile = QStringLiteral("None");
        lband.m_Text3 = m_LBandAccessFile;
    }
    if (contains(line, "augm_data_dec") && contains(pending, "lstInternalFile, Identification")) {
        const qsizetype at = line.indexOf(QLatin1String("userid="));
        if (at >= 0) {
            // From 'userid="1234" x' the cut at the blank leaves 'userid="1234"'; the comma put in
            // place of the equals sign makes "1234" field 2, and the quotes are then removed.
            QString id = line.mid(at);
            const qsizetype blank = id.indexOf(u' ');
            if (blank >= 0)
                id.truncate(blank);
            id.replace(u'=', u',');
            lband.m_ServiceSerial = without(field(id, 2), {u'"'});
        }
    }
    if (contains(line, "FileNaming") && contains(pending, "getFileNaming")) {
        m_SavedNamingType = modeText(without(field(line, 3), {u' '}));
        m_SavedNamingName = modeText(without(field(line, 4), {u' ', u'"'}));
    }
}

// Collects one antenna description over several lines: the opening tag clears everything, the
// lines between fill in name and offsets, and the closing tag gives the result.
void G2Pirella::ReadAntennaInfoLine(const QString& line)
{
    if (contains(line, "<AntennaInfo")) {
        m_AntennaInfoName.clear();
        m_AntennaL1Offset = m_AntennaL2Offset = 0;
        // Kept apart from the values, since 0 is a valid offset and could not show that a line was
        // missing.
        m_AntennaL1OffsetSeen = m_AntennaL2OffsetSeen = 0;
        m_AntennaOffsetLines = 0;
    }
    if (contains(line, "Antenna ID=")) {
        QString f = line;
        f.replace(u'=', u',');
        m_AntennaInfoName = without(trimmedEnd(field(f, 2), {u'/', u'>'}), {u'"'}).trimmed();
    }
    if (contains(line, "<offset north")) {
        const double value = number(xmlFields(line), 7);
        // The first offset line belongs to L1 and the second to L2; only their order tells them
        // apart.
        switch (++m_AntennaOffsetLines) {
        case 1:
            m_AntennaL1Offset = value;
            m_AntennaL1OffsetSeen = 1;
            break;
        case 2:
            m_AntennaL2Offset = value;
            m_AntennaL2OffsetSeen = 1;
            break;
        default:
            // More offsets than the two frequencies: none of them is trusted.
            m_AntennaL1Offset = m_AntennaL2Offset = 0;
            m_AntennaL1OffsetSeen = m_AntennaL2OffsetSeen = 0;
            break;
        }
    }
    if (contains(line, "</AntennaInfo>"))
        m_ReplyState = !m_AntennaInfoName.isEmpty() && m_AntennaL1OffsetSeen && m_AntennaL2OffsetSeen ? 0 : 1;
}

void G2Pirella::ReadDiskLine(const QString& line)
{
    pirella::ReadDiskLine(line, m_FileList);
}

// Answers of the radio to its "CH" commands. While one is pending, every line is taken as its
// answer and settles it.
bool G2Pirella::ReadRadioLine(const QString& line, const QString& pending, int* verdict)
{
    if (!starts(pending, "CH"))
        return false;
    int value = 0;
    G2BaseHelpers::GetFieldInt(line, 1, &value);
    if (starts(pending, "CH?")) {
        m_RadioConfig.Reset();
        // The radio reports just the selected number, so the list is made up of channels 1 to 20
        // with zeros for the other two values.
        for (int n = 1; n <= 20; ++n)
            m_RadioConfig.AddChannel(n, QString::number(n), 0.0, 0);
        *verdict = m_RadioConfig.SelectChannel(value) ? 0 : 1;
        return true;
    }
    int channel = 0;
    // Setting a channel is confirmed by its number: for pending "CH5" the answer must begin with
    // 5, and any other number is a refusal.
    G2BaseHelpers::GetFieldInt(pending.mid(2), 1, &channel);
    *verdict = channel == value ? 0 : 1;
    return true;
}
