// The reply rules, NMEA and binary message 1 of G2Hemisphere2 (reader thread).

#include "gnss/drivers/other/G2Hemisphere2.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/other/HemisphereCommon.h"
#include "tools/Angles.h"
#include "tools/CheckedInt.h"

namespace {

// The limit on beam entries; LBeamRules checks it before it writes to the beam arrays.
constexpr int kBeams = 12;
// The header holds "$BIN", the message number at byte 4 and the data length at byte 6. With 52
// data bytes and the two bytes of the sum, a message is at least 62 bytes long.
constexpr int kBinHeader = 8;
constexpr int kBinPositionBytes = 52;

// "%ldD %ldh %ldm %lds" of a count of seconds, "0" for none.
QString RemainingText(const QString& seconds)
{
    // Text that is no number converts to 0 and so is also shown as "0".
    const long long value = seconds.toLongLong();
    if (value == 0)
        return QStringLiteral("0");
    const double span = double(value) / 86400.0;
    // The helpers convert the whole span into one unit, and the remainders remove what the larger
    // units already show: 93784 seconds are 26 full hours, and 26 % 24 leaves 2h beside 1D.
    const long long days = (long long)DateToDays(span);
    const long long hours = (long long)DateToHours(span) % 24;
    const long long minutes = (long long)DateToMinutes(span) % 60;
    const long long secs = (long long)DateToSeconds(span) % 60;
    return QString::asprintf("%lldD %lldh %lldm %llds", days, hours, minutes, secs);
}

// A row links the receiver's mode number to the solution type and the text shown. A mode without a
// row, such as 3, keeps the defaults set in ProcessBinaryPosition.
struct NavMode
{
    int mode;
    int solution;
    const char* text;
};

// Modes 7 to 11 are float and fixed solutions by their own texts; the
// Atlas modes carry no RTK state and stay without one.
constexpr NavMode kNavModes[] = {
    {2, G2SolAutonomous, "No solution"},
    {4, G2SolDifferential, "DGPS"},
    {5, G2SolRtkFloat, "RTK float"},
    {6, G2SolRtkFixed, "RTK fixed"},
    {7, G2SolRtkFloat, "RTK float (SureFix enabled)"},
    {8, G2SolRtkFixed, "RTK integer fixed (SureFix enabled)"},
    {9, G2SolRtkFixed, "RTK SureFixed"},
    {10, G2SolRtkFixed, "aRTK integer fixed"},
    {11, G2SolRtkFloat, "aRTK float"},
    {12, G2SolNone, "aRTK Atlas converged"},
    {13, G2SolNone, "aRTK Atlas un-converged"},
    {14, G2SolNone, "Atlas converged"},
    {15, G2SolNone, "Atlas un-converged"},
};

} // namespace

// The return value tells whether the frame settled the pending command, and the verdict counts
// only when it is 1. Binary messages return 0 because they never answer a command. The verdict is
// preset so that it has a value on every path.
int G2Hemisphere2::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    if (verdict)
        *verdict = kAccepted;
    if (!frame || length <= 0)
        return 0;
    const QByteArrayView bytes(frame, length);
    if (bytes.startsWith("$BIN"))
        return ProcessBinaryPosition(bytes);
    return ProcessTextLine(QString::fromLatin1(frame, length), verdict);
}

// Size, sum and time are checked before anything is written to m_Working, so a damaged message
// leaves the last good epoch untouched.
int G2Hemisphere2::ProcessBinaryPosition(QByteArrayView b)
{
    // Only a whole message 1 of its own size is read: nothing past it.
    if (b.size() < kBinHeader + kBinPositionBytes + 2 || ReadUInt16(b, 4, ByteOrder::Little) != 1 ||
        ReadUInt16(b, 6, ByteOrder::Little) != kBinPositionBytes)
        return 0;
    const QByteArrayView data = b.sliced(kBinHeader, kBinPositionBytes);
    // The sum of the data bytes in 16 bits (ByteSum keeps only 8).
    std::uint16_t sum = 0;
    // The cast keeps bytes from 0x80 up positive: 0xFF adds 255 where a signed char would add -1.
    // The sum wraps at 65536, as the 16-bit field in the message does.
    for (char c : data)
        sum = std::uint16_t(sum + static_cast<unsigned char>(c));
    if (sum != ReadUInt16(b, kBinHeader + kBinPositionBytes, ByteOrder::Little))
        return 0;
    const auto f32 = [&](int at) {
        // The bits are read in the message's byte order first and then copied into a float; memcpy
        // does this without breaking the aliasing rules.
        const std::uint32_t bits = ReadUInt32(data, at, ByteOrder::Little);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return double(v);
    };
    // A time of week no week holds makes the message bad, before anything
    // of it is stored.
    const std::optional<int> weekSeconds =
        CheckedInt(std::trunc(ReadDouble(data, 4, ByteOrder::Little) + 0.5), 0, 604800);
    // Adding 0.5 and truncating rounds to whole seconds. A time of 604799.7 becomes 604800, so the
    // range has to include the full week.
    if (!weekSeconds)
        return 0;
    G2DataPosition& pos = m_Working.m_Position;
    G2DataCorrection& corr = m_Working.m_Correction;

    // The 16-bit age takes precedence; the one-byte age at the start of the data is used when it
    // is 0.
    const unsigned extendedAge = ReadUInt16(data, 50, ByteOrder::Little);
    const unsigned age = extendedAge != 0 ? extendedAge : ReadUInt8(data, 0);
    // corr.m_Age still holds the age from the previous message here. An age that did not grow
    // means that a new correction came in: after 5, an age of 1 is counted and 6 is not. This must
    // run before the next assignment.
    if (age != 0 && double(age) <= std::trunc(corr.m_Age + 0.5))
        ++corr.m_Received;
    // An age of 0 means that there is none and is stored as -1. A first age of 1 after that is not
    // counted, because 1 is greater than the truncated -0.5.
    corr.m_Age = age != 0 ? double(age) : -1.0;
    m_Working.m_LBand.m_ValuePair[0] = corr.m_Age;

    G2DateTime t;
    GpsTimeToDate(t, ReadUInt16(data, 2, ByteOrder::Little), unsigned(*weekSeconds));
    pos.SetTime(t, 2);

    m_Working.m_Satellites.m_SatsUsed = ReadUInt8(data, 1);
    pos.m_Geod.m_Lat = ReadDouble(data, 12, ByteOrder::Little);
    pos.m_Geod.m_Lon = ReadDouble(data, 20, ByteOrder::Little);
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // The message gives the height of the antenna, and the position is kept for the point below
    // it: 101.850 m with an antenna at 1.850 m gives 100.000.
    pos.m_Geod.m_Height = f32(28) - antenna;
    pos.m_AntennaHeight = antenna;
    pos.m_AntennaHeightType = 1;

    const double north = f32(32), east = f32(36);
    // Speed is the length of the horizontal velocity: 3 north and 4 east give 5. The vertical part
    // is not used.
    pos.m_Speed = std::sqrt(north * north + east * east);
    pos.m_Course = angles::course(north, east);

    // Only the low seven bits are the mode: a value of 0x86 becomes 6, RTK fixed.
    const int mode = ReadUInt16(data, 48, ByteOrder::Little) & 0x7F;
    // The defaults apply to every mode missing from the table, so that an unknown number does not
    // keep the solution type of the previous epoch.
    pos.m_SolutionType = G2SolNone;
    QString text = QStringLiteral("No solution");
    for (const NavMode& m : kNavModes)
        if (m.mode == mode) {
            pos.m_SolutionType = m.solution;
            text = QLatin1String(m.text);
        }
    m_Working.m_LBand.m_TrackingState = text;
    pos.m_ReceiverSolution = mode;
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
    // This is the one place that publishes a new position; the text rules publish with
    // G2KeepPosition, so they update other data without producing an epoch.
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    return 0;
}

// One reply line beside the command it may answer, and the readers of the
// rows that claim it. A reader may still decline the line (nullopt): the
// next row is asked.
class G2Hemisphere2::ReplyReader
{
public:
    // The line and the pending command are held by reference and must outlive the reader;
    // ProcessTextLine keeps both as locals around a temporary reader. The first two fields of each
    // are cut out once for all rows.
    ReplyReader(G2Hemisphere2& driver, const QString& line, const QString& pending)
        : d(driver), s(line), pending(pending), f1(FieldText(line, 1)), f2(FieldText(line, 2)),
          p1(FieldText(pending, 1)), p2(FieldText(pending, 2))
    {
    }

    Rule Run() const;

private:
    using Read = std::optional<Rule> (ReplyReader::*)() const;
    // A row applies when both its test of the line and its test of the pending command hold. That
    // says who may read the line; the reader then decides what it means.
    struct Row
    {
        // The line whole, its start, or its first field.
        enum Match { Line, LineStart, Field } match;
        // The keys are views of string literals, which live as long as the program.
        QStringView key;
        // The pending command: any, by its first field, whole, or its start.
        enum Pending { Any, PendingField, PendingLine, PendingStart } pendingMatch;
        QStringView pendingKey;
        Read read;
    };
    static const Row kRows[];
    bool Matches(const Row& row) const;

    // Pass and Fail are functions so that rows needing no reading can point to them like any other
    // reader.
    std::optional<Rule> Pass() const { return Rule::Pass; }
    std::optional<Rule> Fail() const { return Rule::Fail; }
    std::optional<Rule> Prompt() const;
    std::optional<Rule> Show() const;
    std::optional<Rule> Identity() const;
    std::optional<Rule> Time() const;
    std::optional<Rule> BasePosition() const;
    std::optional<Rule> RtkReply() const;
    std::optional<Rule> RtkStatus() const;
    // The rules of the driver return a plain Rule, so even NotMine fills the optional and ends the
    // search in Run. Only nullopt hands the line to the next row.
    std::optional<Rule> LBeam() const { return d.LBeamRules(s, f1, f2, p1); }
    std::optional<Rule> Oms() const { return d.OmsReply(s); }
    std::optional<Rule> Medium() const { return d.MediumRules(s, f1, f2, p1, pending); }
    std::optional<Rule> Module() const { return d.ModuleRules(s, f1, f2, pending); }
    std::optional<Rule> Radio() const { return d.RadioReply(s, f2); }
    std::optional<Rule> Excluded() const;
    std::optional<Rule> Included() const;
    std::optional<Rule> Options() const;
    std::optional<Rule> LBandStatus() const;

    G2Hemisphere2& d;
    const QString& s;
    const QString& pending;
    const QString f1, f2, p1, p2;
};

// In the order the rules are tried: the first row that matches and reads
// the line decides.
const G2Hemisphere2::ReplyReader::Row G2Hemisphere2::ReplyReader::kRows[] = {
    {Row::Line, u"$>", Row::Any, {}, &ReplyReader::Prompt},
    {Row::LineStart, u"$>Unknown Command:", Row::Any, {}, &ReplyReader::Fail},
    {Row::Field, u"$>JAUTOUPGRADE", Row::PendingStart, u"$JRELAY,PORTC,$JAUTOUPGRADE,", &ReplyReader::Pass},
    {Row::Field, u"$>JBAUD", Row::PendingField, u"$JBAUD", &ReplyReader::Pass},
    {Row::Field, u"$>JSHOW", Row::PendingField, u"$JSHOW", &ReplyReader::Show},
    {Row::LineStart, u"$> REBOOTING TO APPLICATION", Row::PendingField, u"$JAPP", &ReplyReader::Pass},
    {Row::Field, u"$>JAPP", Row::PendingLine, u"$JAPP", &ReplyReader::Pass},
    {Row::Field, u"$>JI", Row::PendingField, u"$JI", &ReplyReader::Identity},
    {Row::Field, u"$>JT", Row::PendingField, u"$JT", &ReplyReader::Time},
    // The base position comes unasked as well.
    {Row::Field, u"$>JRTK", Row::Any, {}, &ReplyReader::BasePosition},
    {Row::Field, u"$>JRTK", Row::PendingField, u"$JRTK", &ReplyReader::RtkReply},
    {Row::Field, u"$PSAT", Row::Any, {}, &ReplyReader::RtkStatus},
    {Row::Field, u"$>JLBEAM", Row::Any, {}, &ReplyReader::LBeam},
    {Row::Field, u"$>JOMS", Row::PendingField, u"$JOMS", &ReplyReader::Oms},
    {Row::LineStart, u"$> Save Complete", Row::PendingField, u"$JSAVE", &ReplyReader::Pass},
    {Row::Field, u"$>JFLASH", Row::Any, {}, &ReplyReader::Medium},
    {Row::Field, u"$>JSD", Row::Any, {}, &ReplyReader::Medium},
    {Row::Field, u"$>POWERSTATE", Row::PendingStart, u"$JRELAY,PORTC,$POWERSTATE,", &ReplyReader::Pass},
    {Row::Field, u"$>GSMCFG", Row::Any, {}, &ReplyReader::Module},
    {Row::Field, u"$>APNCFG", Row::Any, {}, &ReplyReader::Module},
    {Row::Field, u"$>GSM", Row::Any, {}, &ReplyReader::Module},
    {Row::Field, u"$>NTRIP", Row::Any, {}, &ReplyReader::Module},
    {Row::LineStart, u"$>JHP MISSING L2", Row::PendingStart, u"$JHP,", &ReplyReader::Fail},
    {Row::Field, u"$>JRADIO", Row::PendingStart, u"$JRELAY,PORTC,$JRADIO,", &ReplyReader::Radio},
    {Row::Field, u"$>JPRN", Row::PendingStart, u"$JPRN,EXCLUDE", &ReplyReader::Excluded},
    {Row::Field, u"$>JDIFFX", Row::PendingStart, u"$JDIFFX,INCLUDE", &ReplyReader::Included},
    {Row::Field, u"$>JK", Row::Any, {}, &ReplyReader::Options},
    {Row::Field, u"$RD1", Row::Any, {}, &ReplyReader::LBandStatus},
};

bool G2Hemisphere2::ReplyReader::Matches(const Row& row) const
{
    // A field must match in full, while a line start is a prefix test: the key "$>JI" does not
    // claim a line whose first field is "$>JITTER".
    const bool line = row.match == Row::Line        ? s == row.key
                      : row.match == Row::LineStart ? s.startsWith(row.key)
                                                    : f1 == row.key;
    if (!line)
        return false;
    // The whole-line test is stricter than the field test: a pending "$JAPP,REPLYPORTM" has the
    // first field "$JAPP" but is not the whole line "$JAPP".
    switch (row.pendingMatch) {
    case Row::Any: return true;
    case Row::PendingField: return p1 == row.pendingKey;
    case Row::PendingLine: return pending == row.pendingKey;
    case Row::PendingStart: return pending.startsWith(row.pendingKey);
    }
    return false;
}

G2Hemisphere2::Rule G2Hemisphere2::ReplyReader::Run() const
{
    // The order of the table matters where two rows share a key. A "$>JRTK" line goes to
    // BasePosition first and reaches RtkReply only if that one declines it.
    for (const Row& row : kRows) {
        if (!Matches(row))
            continue;
        if (const std::optional<Rule> r = (this->*row.read)())
            return *r;
    }
    return Rule::NotMine;
}

// The bare prompt answers the commands that have no reply of their own.
std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Prompt() const
{
    // These names are compared with the first field of the pending command, so "$JDIFF" covers
    // "$JDIFF,RTK" but not "$JDIFFX,...", which has its own tests below.
    static const char* const kBare[] = {"$JNP", "$JMASK", "$JDIFF", "$JFREQ", "$JMODE", "$JAGE",
                                        "$JHP", "$JBIN",  "$JBOOT", "$JOFF",  "$JDISNAVMODE", "$JASC"};
    // Of the relayed commands only the logging requests for PORTM or PORTT are answered by the
    // prompt. The others have a reply of their own, and accepting the prompt would end their wait
    // before the data arrives.
    bool ok = pending == u"$JOFF" || pending.startsWith(u"$JDIFFX,INCLUDE,") ||
              pending.startsWith(u"$JDIFFX,EXCLUDE,") || pending.startsWith(u"$JPRN,EXCLUDE,") ||
              ((pending.startsWith(u"$JRELAY,PORTC,$JASC,GPGGA,") || pending.startsWith(u"$JRELAY,PORTC,$JBIN,")) &&
               (pending.contains(u",PORTM") || pending.contains(u",PORTT")));
    for (const char* b : kBare)
        ok = ok || p1 == QLatin1String(b);
    if (ok)
        d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    // For any other command the prompt settles nothing, and the command goes on waiting for its
    // reply.
    return ok ? Rule::Pass : Rule::NoVerdict;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Show() const
{
    QString port;
    if (GetField(s, 3, port) == 1) {
        // The controller's thread compares this name when it sets up a port link, so it is written
        // under the lock. It is cut to 11 characters.
        std::lock_guard<std::mutex> g(d.m_StateLock);
        d.m_ControllerPort = port.left(11);
    }
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Identity() const
{
    hemisphere::ReadReceiverInfo(s, d.m_Hardware, d.m_Working.m_LBand);
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Time() const
{
    GetField(s, 2, d.m_Hardware.m_Info[5]);
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::BasePosition() const
{
    // Only the six-field answer to query 17 is a base position. Everything else is declined so
    // that RtkReply can judge it as the reply to a $JRTK command.
    if (f2 != u"17" || CountFields(s) != 6)
        return std::nullopt;
    double lat = 0, lon = 0, height = 0;
    // An incomplete position gives no verdict, and nothing of it is stored.
    if (GetFieldDouble(s, 3, &lat) != 1 || GetFieldDouble(s, 4, &lon) != 1 || GetFieldDouble(s, 5, &height) != 1 ||
        !HasField(s, 6))
        return Rule::NoVerdict;
    const QString where = FieldText(s, 6);
    // The last field says whose base it is. A remote one becomes the reference position of the
    // corrections; a local one goes to m_LocalBase, where GetBasePosition looks. Another word
    // passes without being stored.
    if (where == u"REMOTE") {
        G2DataPosGeod& b = d.m_Working.m_Correction.m_RefPos;
        b.m_Lat = lat;
        b.m_Lon = lon;
        b.m_Height = height;
    } else if (where == u"LOCAL") {
        std::lock_guard<std::mutex> g(d.m_StateLock);
        d.m_LocalBase.m_Lat = lat;
        d.m_LocalBase.m_Lon = lon;
        d.m_LocalBase.m_Height = height;
        // This mark tells GetBasePosition that a local position really came, which the zeros it
        // starts from could not show.
        d.m_LocalBaseRead = 1;
    }
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::RtkReply() const
{
    // The number after $JRTK has to be the one that was asked: a reply for 5 does not answer
    // "$JRTK,28,0".
    if (f2 != p2)
        return std::nullopt;
    if (FieldText(s, 3) == u"FAILED") {
        // A failed query 17 means that there is no base position to refer to, so the old baseline
        // is dropped.
        if (f2 == u"17")
            d.m_Working.m_Position.ClearBaseline();
        return Rule::Fail;
    }
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::RtkStatus() const
{
    // Other $PSAT messages are left to the rows that follow.
    if (!s.contains(u"RTKSTAT"))
        return std::nullopt;
    G2DataCorrection& c = d.m_Working.m_Correction;
    GetField(s, 4, c.m_Format);
    // Bracketed groups contain commas that would upset the field count. The three replacements
    // turn "(,A,)(,B,)" first into "A""B" in double quotes and then put a comma between the two,
    // so they can be read as fields 8 and 9.
    QString t = s;
    t.replace(QStringLiteral("(,"), QStringLiteral("\""));
    t.replace(QStringLiteral(",)"), QStringLiteral("\""));
    t.replace(QStringLiteral("\"\""), QStringLiteral("\",\""));
    QString a, b;
    // The status changes only when both parts are there; otherwise the earlier text stays.
    if (GetField(t, 8, a) == 1 && GetField(t, 9, b) == 1) {
        c.m_Status = a + QStringLiteral(" / ") + b;
        c.m_Status.remove(u'"');
    }
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    // The status message is no reply, so it must not end the wait of a command that happens to be
    // pending.
    return Rule::NoVerdict;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Excluded() const
{
    static const struct
    {
        const char* text;
        int bit;
    } kExcluded[] = {{"GPS,NONE", G2SysGps}, {"GLO,NONE", G2SysGlonass}, {"GAL,NONE", G2SysGalileo},
                     {"BDS,NONE", G2SysBeidou}};
    // NONE says that no satellite of the system is excluded, so the system counts as in use. Bits
    // are only added here: a system without this text keeps the bit it had.
    for (const auto& e : kExcluded)
        if (s.contains(QLatin1String(e.text)))
            d.m_ReportedSystems.fetch_or(e.bit);
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Included() const
{
    // The SBAS bit is only ever set here, while the ATLAS switch below follows the reply in both
    // directions.
    if (s.contains(u",SBAS"))
        d.m_ReportedSystems.fetch_or(G2SysSbas);
    std::lock_guard<std::mutex> g(d.m_StateLock);
    d.m_LBandConfig.m_ServiceSwitch = s.contains(u",ATLAS") ? 1 : 0;
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::Options() const
{
    GetField(s, 5, d.m_Hardware.m_Info[7]);
    // The mark ",OPT=," is six characters long, and everything after it is kept, further commas
    // included. Without the mark the earlier options stay.
    const qsizetype at = s.indexOf(u",OPT=,");
    if (at >= 0)
        d.m_Hardware.m_Info[6] = s.mid(at + 6);
    return Rule::Pass;
}

std::optional<G2Hemisphere2::Rule> G2Hemisphere2::ReplyReader::LBandStatus() const
{
    G2DataLBandInfo& l = d.m_Working.m_LBand;
    double frequency = 0;
    GetFieldDouble(s, 4, &frequency);
    // The message gives MHz and the field holds Hz: 1545.53 becomes 1545530000. LBandLink divides
    // by 1000 when it sends the frequency back.
    l.m_Frequency = frequency * 1000000.0;
    int quality = 500, signal = 0, status = 0;
    GetFieldInt(s, 6, &quality);
    GetFieldInt(s, 7, &signal);
    GetFieldInt(s, 12, &status);
    l.m_TextO = QString::number(quality);
    l.m_CountE = signal;
    l.m_CN0 = signal;
    l.m_CountF = status;
    // These status lines come on their own and answer no command.
    return Rule::NoVerdict;
}

int G2Hemisphere2::ProcessTextLine(const QString& raw, int* verdict)
{
    QString line = raw;
    // Lines relayed from another port carry a prefix of 14 characters, as in "$JRELAY,PORTC,".
    // Without it "$JRELAY,PORTC,$>JSD,..." reads "$>JSD,..." and matches the same rows as a direct
    // reply.
    if (line.startsWith(u"$JRELAY,PORT"))
        line = line.mid(14);
    QString pending = QString::fromLatin1(PendingCommand());
    // The line end has to go, or the rows that compare the whole pending command could not match.
    pending.remove(u'\r');
    pending.remove(u'\n');
    const Rule r = line.isEmpty() ? Rule::NotMine : ReplyReader(*this, line, pending).Run();
    // NoVerdict and NotMine are handled alike: the command keeps waiting, and the line is offered
    // to the NMEA rules.
    if (r == Rule::Pass || r == Rule::Fail) {
        if (verdict)
            *verdict = r == Rule::Pass ? kAccepted : kRefused;
        return 1;
    }
    NmeaRules(line);
    return 0;
}

// The reply comes in two parts. The line with "Sent" names the beam in use and passes the command;
// the table follows, one beam to a line, and is collected without a verdict while other commands
// may already be running.
G2Hemisphere2::Rule G2Hemisphere2::LBeamRules(const QString& s, const QString&, const QString& f2, const QString& p1)
{
    G2DataLBandInfo& l = m_Working.m_LBand;
    // The receiver writes "Sent"; the word is compared without case.
    if (f2.left(4).compare(QLatin1String("SENT"), Qt::CaseInsensitive) == 0) {
        // The table is emptied only for a reply that was asked for, so the beam lines that follow
        // fill it from the start.
        if (p1 == u"$JLBEAM") {
            for (int i = 0; i < kBeams; ++i)
                l.m_HpSatellites[i] = 0;
            m_BeamCount = 0;
            l.m_ServiceSatCount = 0;
        }
        hemisphere::ReadBeamInUse(s, true, l);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        return Rule::Pass;
    }
    if (CountFields(s) != 6)
        return Rule::NotMine;
    QString t = s;
    // Brackets around the numbers become spaces, so that the fields can be read as numbers and
    // their count does not change.
    t.replace(u'(', u' ');
    t.replace(u')', u' ');
    const int count = m_BeamCount.load();
    // When the table is full, further beams are ignored, and the arrays are not written past their
    // end.
    if (count >= kBeams)
        return Rule::NoVerdict;
    int longitude = 0;
    double frequency = 0, value = 0;
    // A line without a usable longitude or frequency is skipped. The value in field 5 may be
    // missing and does not decide.
    if (GetFieldInt(t, 6, &longitude) != 1 || longitude < -180 || longitude > 180 ||
        GetFieldDouble(t, 2, &frequency) != 1)
        return Rule::NoVerdict;
    GetFieldDouble(t, 5, &value);
    // Keys are in Hz: from 2147.48 MHz on, or a value past an int, the line
    // is no beam of a real table.
    const std::optional<int> key = CheckedInt(frequency * 1000000.0 + 0.5);
    // The second value gets the same range test, because converting a double that does not fit
    // into an int is undefined.
    const std::optional<int> whole = CheckedInt(value);
    if (!key || !whole)
        return Rule::Fail;
    // A beam is the same only if both frequency and longitude agree; two satellites on one
    // frequency stay separate entries.
    for (int i = 0; i < count; ++i)
        if (l.m_HpSatellites[i] == *key && l.m_SatArray2[i] == longitude)
            return Rule::NoVerdict;
    l.m_HpSatellites[count] = *key;
    l.m_SatArray3[count] = *whole;
    l.m_SatArray2[count] = longitude;
    // The count goes up after the entry is complete, so a reader of the count does not find a
    // half-written beam.
    m_BeamCount = count + 1;
    l.m_ServiceSatCount = count + 1;
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return Rule::NoVerdict;
}

G2Hemisphere2::Rule G2Hemisphere2::OmsReply(const QString& s)
{
    G2DataLBandInfo& l = m_Working.m_LBand;
    // A reply with another number of fields still passes the command, but nothing of it is stored.
    if (CountFields(s) == 11) {
        QString f;
        if (GetField(s, 6, f) == 1)
            hemisphere::ReadServiceDate(f, &l.m_Expiry1);
        if (GetField(s, 7, f) == 1)
            hemisphere::ReadServiceDate(f, &l.m_Expiry2);
        GetField(s, 2, l.m_ServiceName);
        GetField(s, 4, l.m_Subscription2);
        // For the VBS service field 3 is not used as the subscription, and "n/a" is shown instead.
        l.m_Subscription1 = FieldText(s, 4) == u"VBS" ? QStringLiteral("n/a") : FieldText(s, 3);
        if (GetField(s, 8, f) == 1)
            l.m_ServiceStatus1 = RemainingText(f);
        if (GetField(s, 9, f) == 1)
            l.m_ServiceStatus2 = RemainingText(f);
        GetField(s, 11, l.m_ServiceId);
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return Rule::Pass;
}

G2Hemisphere2::Rule G2Hemisphere2::MediumRules(const QString& s, const QString& f1, const QString& f2,
                                               const QString& p1, const QString& pending)
{
    // The lister ends the listing under the same lock: no file is added
    // once it reads the list.
    std::unique_lock<std::mutex> listing(m_StateLock);
    // During a listing every line of the medium is taken as a file, whatever command is pending.
    // The lock is held over the whole branch.
    if (m_FileListing.load() == 1) {
        G2DataFile file;
        file.m_DateTime = G2DateTime(1900, 1, 1, 1, 1, 1);
        file.m_Size = -1; // 0xFFFFFFFF: the listing gives none
        // The flash lists names only, in field 2, so the size stays at -1. An SD line has four
        // fields, with the name in 3 and the size in 4; a line of another shape is skipped without
        // a verdict.
        if (f1 == u"$>JFLASH") {
            if (!HasField(s, 2))
                return Rule::NoVerdict;
            file.m_Name = f2;
            m_FileList.AddFile(file);
            return Rule::Pass;
        }
        if (CountFields(s) != 4 || !HasField(s, 3) || !HasField(s, 4))
            return Rule::NoVerdict;
        file.m_Name = FieldText(s, 3);
        file.m_Size = FieldText(s, 4).toInt();
        m_FileList.AddFile(file);
        return Rule::Pass;
    }
    // The lock must be released here, because the log file name below is stored under the same
    // mutex, and a std::mutex cannot be locked twice by one thread.
    listing.unlock();
    static const QString kFlash = QStringLiteral("$JFLASH,");
    static const QString kSd = QStringLiteral("$JRELAY,PORTC,$JSD,");
    QString sub;
    // Cutting off the prefix leaves the same text for both media: "$JRELAY,PORTC,$JSD,FILE,OPEN"
    // becomes "FILE,OPEN". A reply from a medium other than the one asked is not taken.
    if (f1 == u"$>JFLASH" && p1 == u"$JFLASH")
        sub = pending.mid(kFlash.size());
    else if (f1 == u"$>JSD" && pending.startsWith(kSd))
        sub = pending.mid(kSd.size());
    else
        return Rule::NotMine;
    if (sub.startsWith(u"QUERYCONNECT")) {
        // Any word other than CONNECTED means no medium. Without the field the value stays at the
        // 0 that IsMediumPresent set.
        if (HasField(s, 2))
            m_MediumPresent = f2 == u"CONNECTED" ? 1 : 0;
        return Rule::Pass;
    }
    if (sub.startsWith(u"FREESPACE")) {
        // Cards hold more than 4 GiB: the count is read whole.
        std::uint64_t bytes = 0;
        // The shift turns bytes into KiB: 8589934592 bytes are stored as 8388608.
        if (GetFieldUInt64(s, 3, &bytes) == 1)
            m_FileList.SetFreeSpace(bytes >> 10);
        return Rule::Pass;
    }
    // The exact comparison separates the query from the command that sets a name:
    // "FILE,NAME,x.bin,APPEND" falls through to the list below and leaves m_LogFileName alone.
    if (sub == u"FILE,NAME") {
        std::lock_guard<std::mutex> g(m_StateLock);
        m_LogFileName = FieldText(s, 4).left(255);
        return Rule::Pass;
    }
    for (const char* c : {"FILE,NAME,", "FILE,OPEN", "FILE,CLOSE", "FILE,DELETE"})
        if (sub.startsWith(QLatin1String(c)))
            return Rule::Pass;
    return Rule::NoVerdict;
}

G2Hemisphere2::Rule G2Hemisphere2::ModuleRules(const QString& s, const QString& f1, const QString& f2,
                                               const QString& pending)
{
    if (f1 == u"$>GSMCFG" && pending.startsWith(u"$JRELAY,PORTC,$GSMCFG")) {
        if (f2 == u"IDLE")
            return Rule::Pass;
        // The reply repeats the mountpoint in field 5, which is field 7 of the command because of
        // "$JRELAY,PORTC" in front. If they differ, the line does not confirm this command.
        if (f2 == u"NTRIP" && pending.startsWith(u"$JRELAY,PORTC,$GSMCFG,NTRIP"))
            return HasField(s, 5) && FieldText(s, 5) == FieldText(pending, 7) ? Rule::Pass : Rule::NoVerdict;
        // The same comparison for a direct connection uses the port number: field 4 of the reply
        // against field 6 of the command.
        if (f2 == u"DIRECT" && pending.startsWith(u"$JRELAY,PORTC,$GSMCFG,DIRECT"))
            return HasField(s, 4) && FieldText(s, 4) == FieldText(pending, 6) ? Rule::Pass : Rule::NoVerdict;
        return Rule::NoVerdict;
    }
    if (f1 == u"$>APNCFG" && pending.contains(u"$JRELAY,PORTC,$APNCFG,"))
        return Rule::Pass;
    if (f1 == u"$>GSM" && pending.startsWith(u"$JRELAY,PORTC,$GSM,")) {
        // Numbers that can be read are stored before the command passes, so PollModule and
        // ConnectModuleNtrip find them as soon as Send returns. A field that is no number leaves
        // the earlier value.
        if (f2 == u"STATUS") {
            int v = 0;
            if (GetFieldInt(s, 3, &v) == 1)
                m_ModuleState = v;
            if (GetFieldInt(s, 5, &v) == 1)
                m_ModuleConnection = v;
            if (GetFieldInt(s, 6, &v) == 1)
                m_ModuleValue = v;
            return Rule::Pass;
        }
        return f2 == u"MOUNTSELECT" || f2 == u"NTRIPGGA" ? Rule::Pass : Rule::NoVerdict;
    }
    // Source table lines are read only while a caster command is pending. The opening line empties
    // the table, the entries are added one by one, and the end line passes the command.
    if (f1 == u"$>NTRIP" && pending.startsWith(u"$JRELAY,PORTC,$GSMCFG,NTRIP")) {
        if (f2.startsWith(u"SOURCETABLE")) {
            m_Sourcetable.RemoveAll();
            return Rule::NoVerdict;
        }
        // "$>NTRIP," is eight characters long. The entry is taken from there by position, not by
        // field, because its own parts are separated by semicolons and may contain commas.
        if (s.mid(8, 4) == u"STR;") {
            G2DataNTRIPMountpoint m;
            // An entry that cannot be parsed is left out, and the rest of the table is still read.
            if (G2Internet::ParseSourcetableEntry(s.mid(8), &m) == 1)
                m_Sourcetable.AddMountpoint(std::move(m));
            return Rule::NoVerdict;
        }
        return f2.startsWith(u"ENDSOURCETABLE") ? Rule::Pass : Rule::NoVerdict;
    }
    return Rule::NotMine;
}

G2Hemisphere2::Rule G2Hemisphere2::RadioReply(const QString& s, const QString& f2)
{
    // An interim line; the real reply follows, so the command has to keep waiting.
    if (s.contains(u"Please Wait..."))
        return Rule::NoVerdict;
    G2DataRadioConfig& r = m_RadioConfig;
    if (f2 == u"VERSION") {
        if (!HasField(s, 3) || !HasField(s, 4) || !HasField(s, 5))
            return Rule::NoVerdict;
        r.SetInfoLine1(QStringLiteral("Model"), FieldText(s, 3) + u' ' + FieldText(s, 5));
        r.SetInfoLine2(QStringLiteral("Firmware"), FieldText(s, 4));
        return Rule::Pass;
    }
    if (f2 == u"MODES") {
        // The old list goes before the new one is checked, so a reply without any mode leaves an
        // empty list and no verdict.
        r.RemoveAllProtocols();
        const int n = CountFields(s);
        if (n <= 2)
            return Rule::NoVerdict;
        // The names start at field 3, and the position in the reply becomes the value: field 3
        // gets 0, field 4 gets 1.
        for (int i = 3; i <= n; ++i)
            r.AddProtocol(i - 3, FieldText(s, i), 0);
        return Rule::Pass;
    }
    // This answers both the query and the command that sets the mode. A name missing from the
    // protocol list gives no verdict, so the list has to be loaded first.
    if (f2 == u"MODE") {
        const QString name = FieldText(s, 3);
        for (int i = 0; i < r.GetProtocolCount(); ++i)
            if (r.GetProtocol(i)->m_Name == name) {
                r.SelectProtocol(r.GetProtocol(i)->m_Value);
                return Rule::Pass;
            }
        return Rule::NoVerdict;
    }
    if (f2 == u"POWER") {
        r.RemoveAllPowers();
        int power = 0;
        if (GetFieldInt(s, 3, &power) != 1)
            return Rule::NoVerdict;
        // The reply gives just the current power, so the choices are listed here. The values are
        // dBm: 20 is 100 mW and 30 is 1 W.
        r.AddPower(20, QStringLiteral("100mW"), 0);
        r.AddPower(24, QStringLiteral("250mW"), 0);
        r.AddPower(27, QStringLiteral("500mW"), 0);
        r.AddPower(30, QStringLiteral("1W"), 0);
        r.SelectNearestPower(power);
        return Rule::Pass;
    }
    if (f2 == u"FREQUENCY") {
        double mhz = 0;
        if (GetFieldDouble(s, 3, &mhz) != 1 || !HasField(s, 4))
            return Rule::NoVerdict;
        // Kept in Hz, so 461.025 becomes 461025000; RadioLink turns it back into MHz for sending.
        r.m_CurrentFrequency = mhz * 1000000.0;
        r.m_CurrentFrequencyPresent = 1;
        r.m_Doubles8[0] = 406100000.0;
        r.m_Doubles8[1] = 480000000.0;
        r.m_Int8 = 1;
        r.RemoveAllBandwidths();
        return Rule::Pass;
    }
    return f2 == u"BASEOUTPUT" ? Rule::Pass : Rule::NoVerdict;
}

void G2Hemisphere2::NmeaRules(const QString& s)
{
    const QString id = FieldText(s, 1);
    G2DataSatelliteList& sats = m_Working.m_Satellites;
    if (id == u"$GPGGA" && CountFields(s) == 16) {
        // Position and time come from the binary message only.
        GetField(s, 15, m_Working.m_Correction.m_StationId);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        // The GGA line closes the epoch of the satellite list that the GSA and GSV lines fill.
        sats.EndEpoch();
    } else if (id == u"$GPGST" && CountFields(s) == 10) {
        G2DataPosGeod& g = m_Working.m_Position.m_Geod;
        // Fields 7 to 9 of GST are the standard deviations of latitude, longitude and height. They
        // are added to the position already stored and published without a new epoch.
        GetFieldDouble(s, 7, &g.m_SdLat);
        GetFieldDouble(s, 8, &g.m_SdLon);
        GetFieldDouble(s, 9, &g.m_SdHeight);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (id.startsWith(u'$') && id.contains(u"GSA")) {
        // The test looks for GSA anywhere in the first field, so lines of different systems, such
        // as $GPGSA and $GLGSA, are all read.
        sats.ParseGsa(this, s, 0);
        GetFieldDouble(s, 16, &sats.m_Pdop);
        GetFieldDouble(s, 17, &sats.m_Hdop);
        GetFieldDouble(s, 18, &sats.m_Vdop);
        // A PDOP of 9999.0 marks missing values, and all three are then set to 0 so that the
        // number is not shown as a real one.
        if (sats.m_Pdop == 9999.0)
            sats.m_Pdop = sats.m_Hdop = sats.m_Vdop = 0;
    } else if (id.startsWith(u'$') && id.contains(u"GSV")) {
        sats.ParseGsv(this, s);
    }
}
