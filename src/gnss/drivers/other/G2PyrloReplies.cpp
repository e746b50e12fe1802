// The text half of the Pyrlo reader: the field grammar, the verdict rules
// and what each reply writes into the records.
#include "gnss/drivers/other/G2Pyrlo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gnss/config/structProfileG2.h"

namespace {

// Splits a receiver line into fields and lets the reader of its reply word update the driver's
// records. ProcessText finds the word in a table, compares it with the pending command where the
// row demands it, then builds a TextReader and calls the chosen method. The returned int says
// whether the wait of the pending command ends, and the verdict says how. Two field numberings are
// in use: the scanner ends a field at a closing bracket, while the readers' bc text has a comma
// added there for plain comma fields. Readers that change the working position data publish it
// afterwards.
struct Span
{
    // The end is exclusive, so an empty field has start equal to end.
    qsizetype start, end;
};

// Commas, semicolons and asterisks end a field, and so does a closing
// bracket that closes an opening one; braces and quotes protect them.
QList<Span> ScanReplyFields(const QString& line)
{
    // "[LOGFILE]A:,START" gives three fields: "[LOGFILE]", "A:" and "START".
    QList<Span> spans;
    qsizetype start = 0;
    bool quote = false, bracket = false;
    int brace = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Checked before everything else, so separators, brackets and braces inside quotes are
        // plain text.
        if (quote) {
            if (c == u'"')
                quote = false;
            continue;
        }
        if (c == u'"') {
            quote = true;
        } else if (c == u'{') {
            ++brace;
        } else if (c == u'}') {
            // A stray closing brace is ignored; a negative count would upset the nesting of later
            // ones.
            if (brace > 0)
                --brace;
        } else if (brace > 0) {
            continue;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u']' && bracket) {
            bracket = false;
            // The bracket belongs to the field and the next one starts right behind it, so a comma
            // directly after the bracket, as in "[RADIO],5", makes field 2 empty and 5 field 3.
            spans.append({start, i + 1});
            start = i + 1;
        } else if (c == u',' || c == u';' || c == u'*') {
            spans.append({start, i});
            start = i + 1;
        }
    }
    // The rest of the line is a field as well, even when empty, so an empty line still counts one.
    spans.append({start, line.size()});
    return spans;
}

// The number at the start of a text (after blanks); false when there is none.
bool Number(const QString& text, double* out)
{
    const QByteArray b = text.toLatin1();
    char* end = nullptr;
    // Text after the number is ignored, so "12.5V" reads as 12.5; the output keeps its value when
    // no digits are found.
    const double v = std::strtod(b.constData(), &end);
    if (end == b.constData())
        return false;
    *out = v;
    return true;
}

bool Integer(const QString& text, int* out)
{
    const QByteArray b = text.toLatin1();
    char* end = nullptr;
    // Stops at the first character that is no digit: "12.5" reads as 12.
    const long v = std::strtol(b.constData(), &end, 10);
    if (end == b.constData())
        return false;
    *out = int(v);
    return true;
}

QString Unquoted(QString text)
{
    // Takes out every quote in the text, not just an outer pair.
    return text.remove(u'"');
}

// A comma behind every closing bracket, so that the comma fields number
// the bracketed word as field 1.
QString BracketComma(const QString& line)
{
    // "[REFSTNPOS]47,30" becomes "[REFSTNPOS],47,30", which makes 47 field 2 whether or not the
    // field splitter knows about brackets.
    QString out;
    out.reserve(line.size() + 4);
    for (QChar c : line) {
        out.append(c);
        if (c == u']')
            out.append(u',');
    }
    return out;
}

double Dms(const QString& d, const QString& m, const QString& s)
{
    double deg = 0, min = 0, sec = 0;
    Number(d, &deg);
    Number(m, &min);
    Number(s, &sec);
    // The minus is looked for in the text because a degree value of -0 does not compare as
    // negative: "-0", "30", "0" must give -0.5. Parts that cannot be read count as 0.
    if (d.trimmed().startsWith(u'-'))
        return -(std::fabs(deg) + min / 60.0 + sec / 3600.0);
    return deg + min / 60.0 + sec / 3600.0;
}

QString RadioProtocolName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Satel 3AS");
    case 1: return QStringLiteral("Pacific Crest 4-FSK");
    case 2: return QStringLiteral("Pacific Crest GMSK");
    case 3: return QStringLiteral("TRIMTALK GMSK");
    default: return QStringLiteral("Unknown");
    }
}

} // namespace

// Fields count from 1. A missing or empty field returns 0 and leaves out untouched, so callers can
// preset a default. One enclosing pair of braces is removed, which lets a field contain commas.
int G2Pyrlo::GetReplyField(const QString& line, int n, QString& out)
{
    if (n < 1)
        return 0;
    const QList<Span> spans = ScanReplyFields(line);
    if (n > spans.size())
        return 0;
    const Span s = spans.at(n - 1);
    if (s.end <= s.start)
        return 0;
    QString text = line.mid(s.start, s.end - s.start);
    if (text.size() >= 2 && text.front() == u'{' && text.back() == u'}')
        text = text.mid(1, text.size() - 2);
    out = text;
    return 1;
}

// Empty fields are counted too, so a count of 7 does not promise that GetReplyField succeeds for
// all seven.
int G2Pyrlo::CountReplyFields(const QString& line)
{
    return int(ScanReplyFields(line).size());
}

// The output is written only when the field exists and begins with a number; otherwise it keeps
// what the caller put there.
int G2Pyrlo::GetReplyFieldDouble(const QString& line, int n, double* out)
{
    QString f;
    double v = 0;
    if (!out || !GetReplyField(line, n, f) || !Number(f, &v))
        return 0;
    *out = v;
    return 1;
}

int G2Pyrlo::GetReplyFieldInt(const QString& line, int n, int* out)
{
    QString f;
    int v = 0;
    if (!out || !GetReplyField(line, n, f) || !Integer(f, &v))
        return 0;
    *out = v;
    return 1;
}

// A message requested once answers under its own name: "[OUTPUT]EPHEM1B,ONCE" is answered by
// "[EPHEM1B]". Other triggers are not matched, since their messages keep coming and belong to no
// single command.
int G2Pyrlo::IsReplyToPendingOutput(const QString& header, const QString& pendingWord, const QString& pending2,
                                    const QString& pending3)
{
    return pendingWord == u"[OUTPUT]" && !pending2.isEmpty() && header == u'[' + pending2 + u']' &&
                   pending3 == u"ONCE"
               ? 1
               : 0;
}

// One text reply, with what its reader needs of the waiting command. Each
// reply word has a reader of its own; a reply is read only once its word is
// known, so a line no reader takes costs a look-up.
class G2Pyrlo::TextReader
{
public:
    // The raw line, header, pending command and verdict are kept as references or a pointer, so
    // the reader must not outlive the ProcessText call that builds it.
    TextReader(G2Pyrlo& driver, const QString& rawLine, const QString& header, const QString& pending, int* verdict)
        : d(driver), raw(rawLine), header(header), pending(pending), line(rawLine.toUpper()), verdict(verdict)
    {
        // A pending command with fewer fields leaves the rest of these texts empty, and the
        // readers test for that.
        GetReplyField(pending, 1, word);
        GetReplyField(pending, 2, p2);
        GetReplyField(pending, 3, p3);
        // The replies that update records whatever is pending end only the
        // wait of the command they answer: an unsolicited one must not
        // accept another.
        answers = header == word || IsReplyToPendingOutput(header, word, p2, p3) == 1;
        bc = BracketComma(line);
        bcCount = CountFields(bc);
    }

    struct Row
    {
        QStringView header;
        // Read only when it answers the pending command of the same word.
        bool solicited;
        int (TextReader::*read)();
    };
    // The reader of a reply word; null when no reader takes it.
    static const Row* RowOf(const QString& header);

    // Whatever is pending.
    int Ok();
    int Refusal();
    int MsgProductInfo();
    int BatteryStatus();
    int RtkMode();
    int VantixForOtherBases();
    int RapidRecovery();
    int GlonassBias();
    int ReferenceDms();
    int NavMeasureUse();
    int GpsMode();
    int ReferenceDegrees();
    int RadioStatus();
    int FileListing();
    // Only as the answer to the pending command.
    int Ping();
    int ProductInfo();
    int Version();
    int Radio();
    int InputOptions();
    int FileReply();
    int FileDelete();
    int QuickStart();
    int Profile();
    int ZrSatellite();
    int LoggingAutoStart();

private:
    QString bcField(int n) const { return FieldText(bc, n); }
    // Counts from the start of the line, so it relies on the header standing there.
    QString afterHeader() const { return line.mid(header.size()); }
    // Ends the wait with v only when the reply answers the waiting command.
    int end(int v) const
    {
        *verdict = v;
        // For replies that may arrive unasked: the records are updated either way, but another
        // command's wait goes on.
        return answers ? 1 : 0;
    }
    // Ends the wait without looking at answers. It therefore suits the replies already matched to
    // the pending word, and a refusal, which names no command.
    int give(int v) const
    {
        *verdict = v;
        return 1;
    }

    G2Pyrlo& d;
    const QString& raw;
    const QString& header;
    const QString& pending;
    const QString line; // upper case
    int* const verdict;
    QString word, p2, p3; // the pending command's first three fields
    bool answers = false;
    QString bc; // bracket and comma: the bracketed word is field 1
    int bcCount = 0;
};

// The comparison is exact, so the header has to come in upper case with its brackets.
const G2Pyrlo::TextReader::Row* G2Pyrlo::TextReader::RowOf(const QString& header)
{
    using R = TextReader;
    // The two listing words are marked false although they need a pending [FSDIR]: [PIOFSDIR]
    // would never equal the pending word, so FileListing makes its own check.
    static const Row kRows[] = {
        {u"[OK]", false, &R::Ok},
        {u"[??]", false, &R::Refusal},
        {u"[MSGPRODUCTINFO]", false, &R::MsgProductInfo},
        {u"[BATSTAT]", false, &R::BatteryStatus},
        {u"[RTKMODE]", false, &R::RtkMode},
        {u"[3RDPARTYVANTIX]", false, &R::VantixForOtherBases},
        {u"[RAPIDRECOVERY]", false, &R::RapidRecovery},
        {u"[3RDPARTYRTKGLONASS]", false, &R::GlonassBias},
        {u"[REFSTNPOS]", false, &R::ReferenceDms},
        {u"[NAVMEASUSE]", false, &R::NavMeasureUse},
        {u"[PRDGPSMODE]", false, &R::GpsMode},
        {u"[BASEINFOA]", false, &R::ReferenceDegrees},
        {u"[RADIOSTAT]", false, &R::RadioStatus},
        {u"[FSDIR]", false, &R::FileListing},
        {u"[PIOFSDIR]", false, &R::FileListing},
        {u"[PING]", true, &R::Ping},
        {u"[PRODUCTINFO]", true, &R::ProductInfo},
        {u"[VERSION]", true, &R::Version},
        {u"[RADIO]", true, &R::Radio},
        {u"[INPUTSWOPTION]", true, &R::InputOptions},
        {u"[LOGFILE]", true, &R::FileReply},
        {u"[FSDRIVE]", true, &R::FileReply},
        {u"[FSFORMAT]", true, &R::FileReply},
        {u"[FSDELETE]", true, &R::FileDelete},
        {u"[MXDQUICKSTART]", true, &R::QuickStart},
        {u"[USEPROFILE]", true, &R::Profile},
        {u"[PROFILE]", true, &R::Profile},
        {u"[DEFINEZRSAT]", true, &R::ZrSatellite},
        {u"[LOGFILEAUTOSTART]", true, &R::LoggingAutoStart},
    };
    for (const Row& row : kRows)
        if (header == row.header)
            return &row;
    return nullptr;
}

// A return of 0 leaves the pending command waiting, whatever the verdict holds by then.
int G2Pyrlo::ProcessText(const QString& rawLine, const QString& header, const QString& pending, int* verdict)
{
    // Free text never ends a wait.
    if (header.isEmpty())
        return 0;
    const TextReader::Row* row = TextReader::RowOf(header);
    if (!row)
        return 0;
    // An unasked reply of this kind is dropped before its reader is built, so it changes no
    // record.
    if (row->solicited) {
        QString word;
        GetReplyField(pending, 1, word);
        if (header != word)
            return 0;
    }
    TextReader reader(*this, rawLine, header, pending, verdict);
    return (reader.*row->read)();
}

// An acknowledgement ends the wait unless the real answer is still to come as a separate line;
// those cases return 0 below.
int G2Pyrlo::TextReader::Ok()
{
    *verdict = kAccepted;
    QString acknowledged;
    // An [OK] that names nothing accepts whatever command is waiting.
    if (!GetReplyField(line, 2, acknowledged))
        return 1;
    acknowledged = acknowledged.trimmed();
    if (acknowledged == u"PACKB") {
        {
            // Both values change under the lock that guards them, and the waiting writer is woken
            // only after it has been released.
            std::lock_guard<std::mutex> g(d.m_PacketLock);
            d.m_PacketAcked = true;
            ++d.m_PacketAcks;
        }
        d.m_PacketAnswered.notify_all();
        // It belongs to the packet writer, never to a command's wait.
        return 0;
    }
    QString p5;
    // In "[OUTPUT]EPHEM1B,ONCE,,FH1" field 5 is the target. A message sent to a file handle never
    // comes back as a reply, so there the [OK] has to end the wait; without FH the message itself
    // does.
    const bool p5Present = GetReplyField(pending, 5, p5);
    if (word == u"[OUTPUT]" && (!p5Present || !p5.startsWith(u"FH")) && acknowledged == u"OUTPUT" && !p2.isEmpty() &&
        p3 == u"ONCE")
        return 0; // the message itself ends the wait
    const bool drive = p2 == u"A:" || p2 == u"B:";
    // The status line that follows ends this wait, and ProcessFileReply judges it: RUNNING
    // accepts, ERROR refuses.
    if (acknowledged == u"LOGFILE" && word == u"[LOGFILE]" && drive && p3 == u"START")
        return 0;
    // Formatting goes on after the acknowledgement; the wait lasts until the line that reports it
    // done.
    if (acknowledged == u"FSFORMAT" && word == u"[FSFORMAT]" && drive)
        return 0;
    return 1;
}

int G2Pyrlo::TextReader::Refusal()
{
    // Any refusal is charged to the command now waiting.
    return give(kRefused);
}

int G2Pyrlo::TextReader::MsgProductInfo()
{
    // The fields are joined for display, "A,B" becoming "A/B".
    d.m_Hardware.m_Info[0] = afterHeader().replace(u',', u'/');
    return end(kAccepted);
}

int G2Pyrlo::TextReader::BatteryStatus()
{
    // A shorter line changes nothing and leaves the wait open.
    if (CountReplyFields(line) < 10)
        return 0;
    QString f2, f3, f7, f10;
    GetReplyField(line, 2, f2);
    d.m_Hardware.m_PowerState = f2 == u"BAT1" ? 1 : f2 == u"BAT2" ? 2 : 0;
    double f4, f5, f6, f8, f9;
    QString* battery = d.m_Hardware.m_Battery;
    // The two battery groups are read independently. One with an unreadable value keeps its former
    // text, while the other is still updated.
    if (GetReplyField(line, 3, f3) && GetReplyFieldDouble(line, 4, &f4)) {
        battery[2] = QString::asprintf("%.1fV", f4);
        if (GetReplyFieldDouble(line, 5, &f5) && GetReplyFieldDouble(line, 6, &f6) && GetReplyField(line, 7, f7))
            battery[0] = QString::asprintf("%.1fV %s %.1f°C", f5, f7.toUtf8().constData(), f6);
    }
    if (GetReplyFieldDouble(line, 8, &f8) && GetReplyFieldDouble(line, 9, &f9) && GetReplyField(line, 10, f10))
        battery[1] = QString::asprintf("%.1fV %s %.1f°C", f8, f10.toUtf8().constData(), f9);
    return end(kAccepted);
}

int G2Pyrlo::TextReader::RtkMode()
{
    {
        // Stored before the field count is checked, so a short reply is recorded as well. The text
        // is copied for readers on the other side of the lock.
        std::lock_guard<std::mutex> g(d.m_StateLock);
        d.m_LastRtkMode = QString(line.constData(), line.size());
    }
    if (bcCount < 4)
        return 0;
    G2DataCorrection& c = d.m_Working.m_Correction;
    // A base reports names such as BASERTCM1003; without the prefix the record reads RTCM1003,
    // like a rover's format.
    c.m_Format = bcField(2).toUpper().remove(QStringLiteral("BASE"));
    c.m_StationId = bcField(4);
    // Field 8 is optional, and the mode keeps its value when it is absent.
    if (HasField(bc, 8))
        d.m_LBandConfig.m_Modes[2] = bcField(8) == u"X_ON" ? 1 : 0;
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return end(kAccepted);
}

int G2Pyrlo::TextReader::VantixForOtherBases()
{
    if (!HasField(bc, 2))
        return 0;
    const QString f2 = bcField(2);
    // Only these two states are accepted; any other text is refused and leaves the mode as it was.
    if (f2.contains(u"ON")) {
        d.m_LBandConfig.m_Modes[3] = 1;
        return end(kAccepted);
    }
    if (f2.contains(u"OFF")) {
        d.m_LBandConfig.m_Modes[3] = 0;
        return end(kAccepted);
    }
    return end(kRefused);
}

int G2Pyrlo::TextReader::RapidRecovery()
{
    int v = kAccepted;
    if (bcCount < 2 || !HasField(bc, 2)) {
        v = kRefused;
    } else {
        d.m_LBandConfig.m_Ints5[0] = bcField(2).toUpper() == u"ENABLE" ? 1 : 0;
        // Only the enabled state needs a number in field 3. When the reply says disabled, or the
        // number cannot be read, the former m_Recovery value stays.
        if (d.m_LBandConfig.m_Ints5[0] == 1) {
            int value = 0;
            if (GetFieldInt(bc, 3, &value))
                d.m_LBandConfig.m_Recovery = value;
            else
                v = kRefused;
        }
    }
    return end(v);
}

int G2Pyrlo::TextReader::GlonassBias()
{
    // The values are gathered in locals and stored together at the end, so no reader of the state
    // sees a new mode beside an old make. "ON,MANUAL,0.5" gives mode 1, make 1 and value 0.5.
    int v = kAccepted, mode = 0, make = 0;
    double value = 0;
    if (bcCount < 2 || !HasField(bc, 2)) {
        v = kRefused;
    } else {
        const QString f2 = bcField(2).toUpper();
        mode = f2 == u"ON" ? 1 : f2 == u"AUTO" ? 2 : 0;
        // Mode 0 covers both OFF and a word not known; only the first is accepted.
        if (mode == 0 && f2 != u"OFF")
            v = kRefused;
        if (v == kAccepted) {
            const QString f3 = bcField(3);
            static const struct
            {
                const char* text;
                int code;
            } kMakes[] = {{"UNKNOWN", 0}, {"PYR", 2}, {"NOV", 3}, {"TRI", 4}, {"JVD", 5}, {"MRV", 6}, {"TVQ", 7}};
            // A make not in the table stays 0, the same as UNKNOWN. Code 1 is missing from the
            // table because it belongs to MANUAL, the one make that needs a value in field 4.
            for (const auto& m : kMakes)
                if (f3 == QLatin1String(m.text))
                    make = m.code;
            if (f3 == u"MANUAL") {
                make = 1;
                if (!GetFieldDouble(bc, 4, &value))
                    v = kRefused;
            }
        }
    }
    {
        // Done for a refused reply too, which then stores the parts read so far and zero for the
        // rest.
        std::lock_guard<std::mutex> g(d.m_StateLock);
        d.m_BiasMode = mode;
        d.m_BiasMake = make;
        d.m_BiasValue = value;
    }
    return end(v);
}

int G2Pyrlo::TextReader::ReferenceDms()
{
    // The word, three fields each for latitude and longitude, and the height: the layout in which
    // StartBaseOutput sends the position. 47, 30, 00.00000 reads back as 47.5 degrees.
    if (bcCount != 8)
        return 0;
    G2DataPosGeod& ref = d.m_Working.m_Correction.m_RefPos;
    ref.m_Lat = Dms(bcField(2), bcField(3), bcField(4));
    ref.m_Lon = Dms(bcField(5), bcField(6), bcField(7));
    double h = 0;
    Number(bcField(8), &h);
    ref.m_Height = h;
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return end(kAccepted);
}

int G2Pyrlo::TextReader::NavMeasureUse()
{
    // A line without "GLONASS,ON" counts as off and clears the bit; the signal mask is switched
    // along with it, so the two agree.
    if (line.contains(u"GLONASS,ON")) {
        d.m_Constellations |= G2SysGlonass;
        d.m_Working.m_Satellites.m_SignalMask = 55;
    } else {
        d.m_Constellations &= ~G2SysGlonass;
        d.m_Working.m_Satellites.m_SignalMask = 15;
    }
    return end(kAccepted);
}

int G2Pyrlo::TextReader::GpsMode()
{
    if (bcCount < 3)
        return 0;
    const QString f2 = bcField(2);
    if (f2 == u"WAASEGNOS") {
        if (bcField(3).toUpper() == u"ON")
            d.m_Constellations |= G2SysSbas;
        else
            d.m_Constellations &= ~G2SysSbas;
        // Returns 0 whatever is pending: this line only updates the constellation bits, and an
        // [OK] ends the wait.
        return 0;
    }
    if (f2 == u"ZRMXD") {
        d.m_LBandConfig.m_Modes[0] = bcField(3).toUpper() == u"ON" ? 1 : 0;
        // Anything but INTERNAL, a missing field included, sets this mode to 1.
        d.m_LBandConfig.m_Modes[1] = bcField(4).toUpper() == u"INTERNAL" ? 0 : 1;
        return end(kAccepted);
    }
    // Other services, such as the RTCM1 that StartDataLink switches, have nothing to record here.
    return 0;
}

int G2Pyrlo::TextReader::ReferenceDegrees()
{
    // The word, latitude with its letter, longitude with its letter, and height.
    if (bcCount != 6)
        return 0;
    G2DataPosGeod& ref = d.m_Working.m_Correction.m_RefPos;
    double lat = 0, lon = 0, h = 0;
    Number(bcField(2), &lat);
    Number(bcField(4), &lon);
    Number(bcField(6), &h);
    // The values come in degrees without a sign, and the hemisphere letter supplies it: 47.5 with
    // S is stored as -47.5.
    ref.m_Lat = bcField(3).contains(u'S') ? -lat : lat;
    ref.m_Lon = bcField(5).contains(u'W') ? -lon : lon;
    ref.m_Height = h;
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return end(kAccepted);
}

int G2Pyrlo::TextReader::RadioStatus()
{
    // Field 10, the protocol, is the last one used, so ten fields are needed before anything is
    // written.
    if (bcCount <= 9)
        return end(kRefused);
    G2DataRadioInfo& r = d.m_Working.m_Radio;
    r.m_Texts[0] = QStringLiteral("Software Version");
    r.m_Texts[1] = bcField(7).remove(u' ');
    r.m_Texts[2] = QStringLiteral("Serial Number");
    r.m_Texts[3] = bcField(8).remove(u' ');
    double v = 0;
    // Converted from MHz to Hz, the unit the radio settings use as well. A value that cannot be
    // read becomes 0 rather than keeping the last one, so old readings do not pass for new.
    r.m_Values[0] = Number(bcField(3), &v) ? v * 1000000.0 : 0.0;
    r.m_Values[1] = Number(bcField(2), &v) ? v : 0.0;
    r.m_Values[2] = Number(bcField(4), &v) ? v : 0.0;
    r.m_Values[3] = Number(bcField(5), &v) ? v : 0.0;
    r.m_Values[4] = Number(bcField(9), &v) ? v * 1000.0 : 0.0;
    int i = 0;
    r.m_Int = Integer(bcField(6), &i) ? i : 0;
    int protocol = -1;
    // A missing protocol goes in as -1 and comes out as "Unknown"; the blanks are removed, so code
    // 0 reads "Satel3AS".
    r.m_Text5 = RadioProtocolName(Integer(bcField(10), &protocol) ? protocol : -1).remove(u' ');
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return end(kAccepted);
}

int G2Pyrlo::TextReader::FileListing()
{
    // Either word lists the files, but only while a listing is pending.
    if (word != u"[FSDIR]")
        return 0;
    return d.ProcessFileReply(raw, header, pending, verdict);
}

int G2Pyrlo::TextReader::Ping()
{
    return give(kAccepted);
}

int G2Pyrlo::TextReader::ProductInfo()
{
    d.m_Hardware.m_Info[0] = afterHeader().replace(u',', u'/');
    {
        std::lock_guard<std::mutex> g(d.m_StateLock);
        // Copied under the lock, as other threads may read these texts while a reply comes in.
        d.m_Credentials[0] = bcField(2).toLatin1();
        d.m_Credentials[1] = bcField(3).toLatin1();
    }
    return give(kAccepted);
}

int G2Pyrlo::TextReader::Version()
{
    QString part, version;
    GetReplyField(line, 2, part);
    GetReplyField(line, 3, version);
    version = Unquoted(version);
    QString* info = d.m_Hardware.m_Info;
    if (part.endsWith(u"NAV")) {
        // One text can hold two versions. In "ABC, CORE V1 X9" the first part ends two characters
        // before CORE, giving "ABC", and the second starts eight characters after the beginning of
        // CORE, giving "X9".
        const qsizetype core = version.indexOf(u"CORE");
        if (core >= 0) {
            info[2] = version.mid(core + 8);
            // Qt's left() returns the whole text for a negative length, so a CORE at the very
            // start needs the lower bound of 0.
            info[1] = version.left(std::max<qsizetype>(0, core - 2));
        } else {
            info[1] = version;
        }
    } else {
        static const struct
        {
            QStringView part;
            int slot;
        } kParts[] = {{u"BOOT1", 3}, {u"BOOT2", 4}, {u"PIOBOOT", 5}, {u"PIOAPP", 6}, {u"BLUETOOTH", 7}};
        // Matched by the end of the part name, so a prefix does not matter. A part not in the
        // table stores nothing, but the reply is still accepted.
        for (const auto& p : kParts) {
            if (part.endsWith(p.part)) {
                info[p.slot] = version;
                break;
            }
        }
    }
    return give(kAccepted);
}

int G2Pyrlo::TextReader::Radio()
{
    *verdict = kRefused;
    QString f2;
    double frequency = 0, f5 = 0;
    int power = 0, network = 0;
    // Nothing is taken from a reply that is not whole up to field 6.
    if (CountReplyFields(line) < 6 || !GetReplyField(line, 2, f2) || !GetReplyFieldDouble(line, 3, &frequency) ||
        !GetReplyFieldInt(line, 4, &power) || !GetReplyFieldDouble(line, 5, &f5) ||
        !GetReplyFieldInt(line, 6, &network))
        return 0;
    G2DataRadioConfig& r = d.m_RadioConfig;
    // MHz in the reply, Hz in the record; StartDataLink converts back when it writes the settings.
    r.m_CurrentFrequency = frequency * 1000000.0;
    r.m_CurrentFrequencyPresent = 1;
    // The range of 403 to 473 MHz is fixed here and does not come from the reply.
    r.m_Doubles8[0] = 403000000.0;
    r.m_Doubles8[1] = 473000000.0;
    r.m_Int8 = 1;
    // Each list is emptied, refilled and only then has its entry selected. Without the emptying
    // every query would add the choices again.
    r.RemoveAllPowers();
    for (int mw : {100, 200, 500, 1000})
        r.AddPower(mw, QStringLiteral("%1 mW").arg(mw), 0);
    r.SelectPower(power);
    r.RemoveAllNetworkIds();
    // The ID -1 stands for no network ID and is placed before the numbers 0 to 4090.
    r.AddNetworkId(-1, QStringLiteral("Disable"), 0);
    for (int id = 0; id <= 4090; ++id)
        r.AddNetworkId(id, QString::number(id), 0);
    r.SelectNetworkId(network);
    double bandwidth = 0;
    // Fields 7 and above are optional; a shorter reply leaves the later lists alone and is still
    // accepted.
    if (GetReplyFieldDouble(line, 7, &bandwidth)) {
        r.RemoveAllBandwidths();
        r.AddBandwidth(125, QStringLiteral("12.5 kHz"), 0);
        r.AddBandwidth(250, QStringLiteral("25 kHz"), 0);
        // Choices are kept in tenths of a kHz so that they are whole numbers: 12.5 selects 125.
        // Rounding avoids 124 for a product slightly below it.
        r.SelectBandwidth(int(std::lround(bandwidth * 10.0)));
    }
    int protocol = 0;
    if (GetReplyFieldInt(line, 8, &protocol)) {
        r.RemoveAllProtocols();
        for (int p = 0; p <= 3; ++p)
            r.AddProtocol(p, RadioProtocolName(p), 0);
        r.SelectProtocol(protocol);
        QString f9;
        if (GetReplyField(line, 9, f9)) {
            r.m_Ints2[0] = f9.contains(u"ON") ? 1 : 0;
            // Set only when the reply carried field 9, which tells a reported OFF from no report.
            r.m_Ints2[1] = 1;
        }
    }
    return give(kAccepted);
}

int G2Pyrlo::TextReader::InputOptions()
{
    // Options are found by their text, not by field number, so their order in the line does not
    // matter. The colon in the key keeps "OPTION_L2: 1" from matching "OPTION_L2C: 1".
    const auto has = [&](const char* key) { return line.indexOf(QLatin1String(key), header.size()) >= 0; };
    const auto enabled = [&](const char* key) {
        return has(key) ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
    };
    // Reads the number right behind the key, blanks allowed; a missing key or number gives 0.
    const auto rate = [&](const char* key) {
        const qsizetype at = line.indexOf(QLatin1String(key), header.size());
        int v = 0;
        if (at >= 0)
            Integer(line.mid(at + qsizetype(std::strlen(key))), &v);
        return v;
    };
    QString* o = d.m_Hardware.m_Options;
    o[0] = QStringLiteral("L1");
    if (has("OPTION_L2: 1"))
        o[0] += QStringLiteral(" L2");
    if (has("OPTION_L2C: 1"))
        o[0] += QStringLiteral(" L2C");
    if (has("OPTION_L5: 1"))
        o[0] += QStringLiteral(" L5");
    o[1] = QStringLiteral("n/a");
    if (has("OPTION_G1: 1")) {
        o[1] = QStringLiteral("G1");
        if (has("OPTION_G2: 1"))
            o[1] += QStringLiteral(" G2");
    } else if (has("OPTION_G2: 1")) {
        o[1] = QStringLiteral("G2");
    }
    // The system bits are only added here: a later reply without the option does not take them
    // away.
    if (o[1] != u"n/a")
        d.m_AdditionalSystems |= G2SysGlonass;
    o[2] = QStringLiteral("n/a");
    o[3] = enabled("OPTION_ZR: 1");
    o[4] = enabled("SKELVAROVERIP: 1");
    // StartRawLogging reads its rate limit from the start of this text, so the data rate has to
    // stay first and begin with its digits.
    o[5] = QString::asprintf("%dHz / %dHz", rate("OPTION_DATARATE:"), rate("OPTION_NAVRATE:"));
    o[6] = enabled("OPTION_ONEPPSEVENTLATCH: 1");
    o[7] = enabled("OPTION_SBAS: 1");
    if (has("OPTION_SBAS: 1"))
        d.m_AdditionalSystems |= G2SysSbas;
    o[8] = enabled("OPTION_RTK_BASE: 1");
    o[9] = enabled("OPTION_RTK_ROVER: 1") + QStringLiteral(" / ") + enabled("OPTION_VANTIX: 1");
    o[10] = enabled("OPTION_NRTK: 1");
    return give(kAccepted);
}

int G2Pyrlo::TextReader::FileReply()
{
    return d.ProcessFileReply(raw, header, pending, verdict);
}

int G2Pyrlo::TextReader::FileDelete()
{
    // The receiver reports a file it cannot find with UNKNOWN somewhere in the line; any other
    // reply counts as done.
    return give(line.contains(u"UNKNOWN") ? kRefused : kAccepted);
}

int G2Pyrlo::TextReader::QuickStart()
{
    *verdict = kRefused;
    int state = 0;
    double f3, f4, f5, f6, f7;
    // All seven fields must be readable before the record is touched, though the last three are
    // only checked. Otherwise the wait goes on.
    if (CountReplyFields(line) != 7 || !GetReplyFieldInt(line, 2, &state) || !GetReplyFieldDouble(line, 3, &f3) ||
        !GetReplyFieldDouble(line, 4, &f4) || !GetReplyFieldDouble(line, 5, &f5) ||
        !GetReplyFieldDouble(line, 6, &f6) || !GetReplyFieldDouble(line, 7, &f7))
        return 0;
    static const char* const kStates[] = {"Idle", "Initiated", "In Progress", "Completed", "Failed:NavProx."};
    G2DataLBandInfo& l = d.m_Working.m_LBand;
    l.m_ServiceState = QString::number(state);
    // States outside 0 to 4 have no text and leave the status empty, while the number is still
    // stored.
    l.m_ServiceStatus2 = state >= 0 && state <= 4 ? QString::fromLatin1(kStates[state]) : QString();
    // The pair is stored in the reverse of the reply's order: field 4 first, then field 3.
    l.m_ValuePair[0] = f4;
    l.m_ValuePair[1] = f3;
    *verdict = kAccepted;
    d.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return 1;
}

int G2Pyrlo::TextReader::Profile()
{
    QString f2;
    if (!GetReplyField(line, 2, f2))
        return 0;
    *verdict = kAccepted;
    std::lock_guard<std::mutex> g(d.m_StateLock);
    // [PROFILE] may fill the name only while it is "NONE", whereas [USEPROFILE] always replaces
    // it. Otherwise each further [PROFILE] line would overwrite the name taken from an earlier
    // one.
    if (header == u"[PROFILE]" && d.m_ProfileName != "NONE")
        return 0;
    d.m_ProfileName = Unquoted(f2).toLatin1();
    return 1;
}

int G2Pyrlo::TextReader::ZrSatellite()
{
    *verdict = kRefused;
    QString f2;
    GetReplyField(line, 2, f2);
    if (f2 != u"DEFINE" && f2 != u"NONE")
        return 0;
    int id = 0;
    double frequency = 0;
    structProfileG2* p = d.GetProfile();
    // The profile changes only when both numbers can be read. NONE, or an incomplete DEFINE, is
    // accepted without touching it.
    if (f2 == u"DEFINE" && p && GetReplyFieldInt(line, 3, &id) && GetReplyFieldDouble(line, 4, &frequency)) {
        p->LBand.UserDefSatID = id;
        // Stored at a thousandth of the reply's value: 1550000 becomes 1550.
        p->LBand.UserDefSatFreq = frequency * 0.001;
    }
    return give(kAccepted);
}

int G2Pyrlo::TextReader::LoggingAutoStart()
{
    *verdict = kRefused;
    // A reply without a state ends the wait as refused at once, and the last known setting stays.
    if (bcCount < 2 || !HasField(bc, 2))
        return 1;
    d.m_LoggingAutoStart = bcField(2).contains(u"ON") ? 1 : 0;
    return give(kAccepted);
}
