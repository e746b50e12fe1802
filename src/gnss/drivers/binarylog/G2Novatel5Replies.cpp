// What the OEM4/5 receiver sends: acknowledgements, ASCII and binary logs,
// NMEA satellite sentences and the pass-through data of a modem behind one
// of its ports. Runs on the reader thread, one frame at a time.
#include "gnss/drivers/binarylog/G2Novatel5.h"

#include <algorithm>
#include <cmath>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/drivers/binarylog/NovatelBinaryLog.h"

namespace {

using novatel::LogLine;

// No verdict from this frame (the cell keeps kNoReply).
constexpr int kNone = -1;

// True when the pending command requests that log (a word of its own).
bool asks(const QString& pending, QLatin1String log)
{
    qsizetype at = 0;
    while ((at = pending.indexOf(log, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = at + log.size();
        // Blanks and control characters end a word. In "log gpgsv once" the word gpgsv is found,
        // but gpgs is not, since a letter follows it.
        const bool startsWord = at == 0 || pending.at(at - 1).unicode() <= 0x20;
        const bool endsWord = end == pending.size() || pending.at(end).unicode() <= 0x20;
        if (startsWord && endsWord)
            return true;
        // The search goes on behind a hit inside a longer word, so a later free-standing one is
        // still found.
        at = end;
    }
    return false;
}

// A verdict for the log only when the pending command asked for it; a log
// that comes late or on its own must not answer another command.
void answer(int* verdict, const QString& pending, QLatin1String log, int value)
{
    if (asks(pending, log))
        *verdict = value;
}

QString unquoted(QString s)
{
    return s.remove(u'"');
}

bool field(const QString& line, int n, QString& out)
{
    return G2BaseHelpers::GetField(line, n, out) == 1;
}

// A leading hexadecimal number ("0x" allowed); false when no digit scans.
bool hexField(const QString& line, int n, unsigned* out)
{
    QString f;
    if (!field(line, n, f))
        return false;
    f = f.trimmed();
    if (f.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        f.remove(0, 2);
    unsigned v = 0;
    int digits = 0;
    for (QChar c : f) {
        const int h = c.isDigit() ? c.unicode() - '0'
                      : (c >= u'a' && c <= u'f') ? c.unicode() - 'a' + 10
                      : (c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                                                 : -1;
        // Stops at the first character that is not a hexadecimal digit, so "0x1000 x" reads as
        // 0x1000. At most eight digits are taken, so the shift cannot push any out of 32 bits.
        if (h < 0 || digits == 8)
            break;
        v = (v << 4) | unsigned(h);
        ++digits;
    }
    // On failure the caller's value is left untouched.
    if (digits == 0)
        return false;
    *out = v;
    return true;
}

QString serviceStatusText(unsigned word)
{
    // The order is the priority, for the first matching bit gives the text: 0x41 holds both
    // "Expired" and "No Position" and is shown as "Expired".
    static const struct { unsigned bit; const char* text; } bits[] = {
        {0x8000, "Updating"},     {0x1, "Expired"},          {0x2, "Region Error"},
        {0x4, "Wet Error"},       {0x8, "Link Error"},       {0x10, "No Remote Sites"},
        {0x20, "No Almanac"},     {0x40, "No Position"},     {0x80, "No Time"},
    };
    for (const auto& b : bits)
        if (word & b.bit)
            return QString::fromLatin1(b.text);
    return QStringLiteral("No Errors");
}

} // namespace

QString G2Novatel5::PendingText() const
{
    return QString::fromLatin1(PendingCommand());
}

int G2Novatel5::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    if (!frame || !verdict || length <= 0)
        return 0;
    // Longer frames are cut to this length before they are parsed.
    length = std::min(length, kCommandSize + 1);
    const QByteArrayView bytes(frame, length);
    // A binary log updates the working data but gives no verdict, so it cannot complete a command.
    if (novatel::LooksBinary(bytes)) {
        readBinary(frame, length);
        return 0;
    }
    LogLine line;
    if (!novatel::PrepareLine(bytes, &line))
        return 0; // a checksum that does not hold: nothing of it is used
    const QString pending = PendingText();
    const QString& text = line.text;
    const QString& name = line.name;
    int v = kNone;

    // "<OK" completes plain commands only. A "log ... once" command is completed by its log, and a
    // send command by what the device behind the port replies, so for these the receiver's own
    // "<OK" comes too early.
    if (text == u"<OK" && !pending.isEmpty() &&
        !(pending.contains(QLatin1String("log")) && pending.contains(QLatin1String("once"))) &&
        !pending.contains(QLatin1String("send")))
        v = kAccepted;
    // Tested after the acceptance and without regard to the command, so that an error also ends
    // commands for which "<OK" is ignored.
    if (text.contains(QLatin1String("<ERROR")))
        v = kRefused;

    // These logs carry positions and give no verdict.
    if (name == u"#BESTPOSA")
        readBestPos(line);
    else if (name == u"#PSRDOPA")
        readPsrDop(line);
    else if (name == u"#BSLNXYZA")
        readBaselineXyz(line);

    readSatelliteSentences(line, &v);

    if (name.startsWith(u'#')) {
        // The result says whether the line was one of the status logs, so that the version and
        // L-band readers are skipped for it. The verdict travels separately in v.
        int r = readStatusLogs(line, &v);
        if (r == kNone && name == u"#VERSIONA")
            readVersionLog(line, &v);
        if (r == kNone)
            readLBandLogs(line, &v);
        readFileLogs(line, &v);
        readPassThrough(line, &v);
    }

    // The caller's cell is written only when there is a verdict; a frame without one leaves the
    // wait running.
    if (v == kNone)
        return 0;
    *verdict = v;
    return 1;
}

void G2Novatel5::readSatelliteSentences(const LogLine& line, int* verdict)
{
    const QString& text = line.text;
    if (text.contains(QLatin1String("$GPGSA")))
        readGsa(line, false, verdict);
    if (text.contains(QLatin1String("$GNGSA")))
        readGsa(line, true, verdict);
    if (text.contains(QLatin1String("$GPGSV")))
        readGsv(line, false, verdict);
    // GLONASS sentences count only once a $GNGSA has shown that the receiver reports both systems
    // together.
    if (text.contains(QLatin1String("$GLGSV")) && m_CombinedGsa.load() == 1)
        readGsv(line, true, verdict);
}

void G2Novatel5::readVersionLog(const LogLine& line, int* verdict)
{
    if (readVersion(line) == 1)
        answer(verdict, PendingText(), QLatin1String("versiona"), kAccepted);
}

// ---------------------------------------------------------------- positions

void G2Novatel5::storePositionTime(int week, double seconds)
{
    // Written as a negation so that a seconds value that is not a number is rejected too. The
    // limit is one week: 7 times 86400 seconds.
    if (!(seconds >= 0 && seconds < 604800.0) || week < 0)
        return;
    G2DateTime date;
    GpsTimeToDate(date, week, unsigned(seconds));
    m_Working.m_Position.SetTime(date, 2);
}

void G2Novatel5::readBinary(const char* frame, int length)
{
    novatel::BinaryFrame f;
    if (!novatel::ReadFrame(QByteArrayView(frame, length), &f))
        return;
    G2DataPosition& pos = m_Working.m_Position;
    switch (f.messageId) {
    case novatel::kMsgBestPos: {
        novatel::BestPos b;
        if (!novatel::DecodeBestPos(f, &b))
            return;
        novatel::StoreBestPos(f, b, antennaHeight(), m_Working);
        // The receiver has no tilt sensor: its epochs are not held to a tilt
        // limit, which a position's defaults would fail every one of.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        return;
    }
    case novatel::kMsgPsrDop: {
        novatel::PsrDop d;
        if (!novatel::DecodePsrDop(f, &d))
            return;
        G2DataSatelliteList& s = m_Working.m_Satellites;
        novatel::DilutionOfPrecision(d.pdop, d.hdop, &s.m_Pdop, &s.m_Hdop, &s.m_Vdop);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
        return;
    }
    case novatel::kMsgBaselineXyz: {
        novatel::BaselineXyz x;
        if (!novatel::DecodeBaselineXyz(f, &x))
            return;
        novatel::StoreBaselineXyz(x, pos);
        // The length is set from the three components just decoded, so the correction data and the
        // position describe the same baseline.
        m_Working.m_Correction.SetBaselineLength(x.dx, x.dy, x.dz);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        return;
    }
    default:
        return;
    }
}

void G2Novatel5::readBestPos(const LogLine& line)
{
    const QString& s = line.text;
    // Fields are read by number below, so a line with another layout is left out as a whole.
    if (CountFields(s) != 23)
        return;
    G2DataPosition& pos = m_Working.m_Position;
    QString status, type;
    field(s, 2, status);
    field(s, 3, type);
    int used = 0;
    const bool haveUsed = GetFieldInt(s, 16, &used) == 1;
    // For any other status the coordinates are not used, but the solution type and time are still
    // updated and published.
    const bool computed = status == u"SOL_COMPUTED" || status == u"INTEGRITY_WARNING";
    double lat = 0, lon = 0, height = 0, undulation = 0;
    // Checked before the first store, so that a damaged line leaves the working position as it
    // was.
    if (computed && !(GetFieldDouble(s, 4, &lat) == 1 && GetFieldDouble(s, 5, &lon) == 1 &&
                      GetFieldDouble(s, 6, &height) == 1 && std::isfinite(lat) && std::isfinite(lon) &&
                      std::isfinite(height)))
        return; // a solution without its coordinates is no position to publish
    QString week, seconds;
    // The time comes from the log's header. If it cannot be read, the position keeps its previous
    // time and is still published.
    if (novatel::HeaderField(line, 5, week) && novatel::HeaderField(line, 6, seconds)) {
        bool okWeek = false, okSeconds = false;
        const int w = week.trimmed().toInt(&okWeek);
        const double sec = seconds.trimmed().toDouble(&okSeconds);
        if (okWeek && okSeconds)
            storePositionTime(w, std::floor(sec));
    }
    // If the satellite count cannot be read, 4 is used in its place.
    pos.m_SolutionType = novatel::SolutionTypeFromWords(status, type, haveUsed ? used : 4);
    if (computed) {
        // The log's height is above the geoid it names; with its undulation
        // (0 after "undulation user 0") it is ellipsoidal.
        if (GetFieldDouble(s, 7, &undulation) != 1 || !std::isfinite(undulation))
            undulation = 0;
        const double antenna = antennaHeight();
        pos.m_Geod.m_Lat = lat;
        pos.m_Geod.m_Lon = lon;
        // A height of 100.0 with an undulation of 47.5 and an antenna height of 2.0 gives 145.5.
        // Taking off the antenna moves the point from the antenna to the ground mark.
        pos.m_Geod.m_Height = height + undulation - antenna;
        pos.m_AntennaHeight = antenna;
        pos.m_AntennaHeightType = 1;
        GetFieldDouble(s, 9, &pos.m_Geod.m_SdLat);
        GetFieldDouble(s, 10, &pos.m_Geod.m_SdLon);
        GetFieldDouble(s, 11, &pos.m_Geod.m_SdHeight);
        double age = 0;
        if (GetFieldDouble(s, 13, &age) == 1)
            m_Working.m_Correction.m_Age = age == 0 ? -1 : age;
    }
    // The receiver has no tilt sensor: its epochs are not held to a tilt
    // limit, which a position's defaults would fail every one of.
    pos.SetTilt(0.0, 0.0, 0, 0.0);
    PublishPosition(G2NewPosition, G2NoticeIfNew);
}

void G2Novatel5::readPsrDop(const LogLine& line)
{
    const QString& s = line.text;
    double pdop = 0, hdop = 0;
    // Both values must be readable before either is used, so the list does not mix figures from
    // two logs.
    if (CountFields(s) <= 7 || GetFieldDouble(s, 3, &pdop) != 1 || GetFieldDouble(s, 4, &hdop) != 1)
        return;
    G2DataSatelliteList& list = m_Working.m_Satellites;
    novatel::DilutionOfPrecision(pdop, hdop, &list.m_Pdop, &list.m_Hdop, &list.m_Vdop);
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void G2Novatel5::readBaselineXyz(const LogLine& line)
{
    const QString& s = line.text;
    G2DataPosition& pos = m_Working.m_Position;
    for (int i = 0; i < 3; ++i)
        GetFieldDouble(s, 4 + i, &pos.m_Baseline[i]);
    for (int i = 0; i < 3; ++i) {
        double sd = 0;
        // Index 4 * i is the diagonal of the 3 by 3 matrix: 0, 4 and 8. It holds variances, so a
        // standard deviation of 0.02 is stored as 0.0004.
        if (GetFieldDouble(s, 7 + i, &sd) == 1)
            pos.m_BaselineMatrix[4 * i] = sd * sd;
    }
    // The line is read for standard deviations only; the other elements are zeroed so that values
    // from an earlier baseline do not stay beside the new diagonal.
    for (int i : {1, 2, 3, 5, 6, 7})
        pos.m_BaselineMatrix[i] = 0;
    m_Working.m_Correction.SetBaselineLength(pos.m_Baseline[0], pos.m_Baseline[1], pos.m_Baseline[2]);
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

// --------------------------------------------------------------- satellites

int G2Novatel5::readGsa(const LogLine& line, bool combined, int* verdict)
{
    const QString& s = line.text;
    const QString pending = PendingText();
    const bool wasCombined = m_CombinedGsa.load() == 1;
    // A $GPGSA starts the list anew, and so does the first $GNGSA. A further $GNGSA finds the flag
    // set and adds its satellites to those of the one before.
    if (!combined || !wasCombined)
        m_UsedPrnCount = 0;
    // Fields 4 to 15 are the sentence's twelve places for satellites; empty ones do not read as
    // numbers and are passed over.
    for (int f = 4; f <= 15; ++f) {
        int prn = 0;
        // The list has its room; more PRNs than that before the next
        // request are dropped.
        if (GetFieldInt(s, f, &prn) == 1 && m_UsedPrnCount < kUsedPrnRoom)
            m_UsedPrns[m_UsedPrnCount++] = prn;
    }
    // The first $GNGSA gives no verdict, because the other system's sentence is still to come. It
    // sets the flag below, and the next one completes the request.
    if (!combined || wasCombined) {
        answer(verdict, pending, QLatin1String("gpgsa"), kAccepted);
        return 1;
    }
    m_CombinedGsa = 1;
    return 0;
}

int G2Novatel5::readGsv(const LogLine& line, bool glonass, int* verdict)
{
    const QString& s = line.text;
    int total = 0, number = 0;
    if (GetFieldInt(s, 2, &total) != 1 || GetFieldInt(s, 3, &number) != 1)
        return 0;
    G2DataSatelliteList& list = m_Working.m_Satellites;
    // The first GPS sentence of a set empties the list for all systems. GLONASS sentences come
    // afterwards and must add to it, so they do not clear.
    if (!glonass && number == 1)
        list.RemoveSystem(G2SysAll);
    for (int k = 0; k < 4; ++k) {
        G2DataSatellite sat;
        if (readGsvSatellite(s, k, &sat))
            list.AddOrUpdate(sat, 0);
    }
    // An epoch ends with the last sentence of its set: with a total of 3, sentences 1 and 2 stop
    // here. When both systems are reported, the end of the GPS set does not count and the GLONASS
    // set ends the epoch.
    if (number != total || (!glonass && m_CombinedGsa.load() != 0))
        return 0;
    endSatelliteEpoch();
    answer(verdict, PendingText(), QLatin1String("gpgsv"), kAccepted);
    return 1;
}

bool G2Novatel5::readGsvSatellite(const QString& s, int k, G2DataSatellite* sat)
{
    int prn = 0, elevation = 0, azimuth = 0;
    // Each satellite takes four fields from field 5 on: for k = 2 they are 13 to 16. One without
    // number, elevation or azimuth is left out.
    if (GetFieldInt(s, 5 + 4 * k, &prn) != 1 || GetFieldInt(s, 6 + 4 * k, &elevation) != 1 ||
        GetFieldInt(s, 7 + 4 * k, &azimuth) != 1)
        return false;
    sat->m_Prn = prn;
    sat->m_Elevation = elevation;
    sat->m_Azimuth = azimuth;
    double snr = 0;
    // The signal may be missing, as for a satellite in view that is not tracked; it is still
    // listed, with its signal left at the default.
    if (GetFieldDouble(s, 8 + 4 * k, &snr) == 1 && std::isfinite(snr))
        sat->m_Signal[0] = snr;
    return true;
}

void G2Novatel5::endSatelliteEpoch()
{
    G2DataSatelliteList& list = m_Working.m_Satellites;
    // Marks of the previous epoch go first, otherwise a satellite that dropped out of the solution
    // would stay marked as used.
    list.ClearUsed(G2SysAll);
    // Marked while the satellites still carry the sentences' numbers.
    for (int i = 0; i < std::min(m_UsedPrnCount, int(kUsedPrnRoom)); ++i)
        list.SetUsed(m_UsedPrns[i], 1, G2SysNone);
    list.AssignSystemsByPrn();
    list.SortBySystem();
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

// ------------------------------------------------------------ status logs

int G2Novatel5::readVersion(const LogLine& line)
{
    const QString& s = line.text;
    int n = 0;
    // Each component takes eight fields after the first three, so two components need exactly 19.
    // The bound on n is tested before it is multiplied.
    if (GetFieldInt(s, 2, &n) != 1 || n < 0 || n > 64 || CountFields(s) != 8 * n + 3)
        return 0;
    for (int k = 0; k < n; ++k) {
        QString type, model, serial, software;
        field(s, 3 + 8 * k, type);
        field(s, 4 + 8 * k, model);
        field(s, 5 + 8 * k, serial);
        field(s, 7 + 8 * k, software);
        type = unquoted(type);
        if (type == u"ENCLOSURE") {
            // For the enclosure the serial number is kept, for the other components the software
            // version.
            m_Hardware.m_Info[0] = unquoted(serial);
        } else if (type == u"GPSCARD") {
            m_Hardware.m_Info[1] = unquoted(software);
            // A G anywhere in the card's model text marks it as able to use GLONASS; a model
            // without one leaves the setting as it is.
            if (unquoted(model).contains(u'G'))
                m_GlonassCapable = G2SysGlonass;
        } else if (type == u"CONTROLLER") {
            m_Hardware.m_Info[2] = unquoted(software);
        } else if (type == u"DB_OMNISTARDSP") {
            m_Hardware.m_Info[3] = unquoted(software);
        }
    }
    m_VersionRead = 1;
    return 1;
}

int G2Novatel5::readStatusLogs(const LogLine& line, int* verdict)
{
    const QString& s = line.text;
    const QString& name = line.name;
    const QString pending = PendingText();
    double a = 0, b = 0;
    if (name == u"#BATSTATUSA") {
        // With another number of fields the log is not used, and a request for it stays
        // unanswered.
        if (CountFields(s) != 16)
            return kNone;
        if (GetFieldDouble(s, 3, &a) == 1)
            m_Hardware.m_Battery[0] = QString::asprintf("%.1fV", a);
        if (GetFieldDouble(s, 4, &b) == 1)
            m_Hardware.m_Battery[1] = QString::asprintf("%.1fV", b);
        answer(verdict, pending, QLatin1String("batstatusa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#RXHWLEVELSA") {
        if (CountFields(s) != 12)
            return kNone;
        if (GetFieldDouble(s, 5, &a) == 1)
            m_Hardware.m_Battery[0] = QString::asprintf("%.1fV", a);
        answer(verdict, pending, QLatin1String("rxhwlevelsa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#RXSTATUSA") {
        unsigned word = 0;
        if (!hexField(s, 12, &word))
            return kNone;
        // Each bit is looked at by itself: with neither set the power state stays as it was, with
        // both set the second wins and gives 1.
        if (word & 0x800)
            m_Hardware.m_PowerState = 0;
        if (word & 0x1000)
            m_Hardware.m_PowerState = 1;
        answer(verdict, pending, QLatin1String("rxstatusa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#PORTSTATSA") {
        int n = 0;
        if (m_LinkPort[0] != 0 && GetFieldInt(s, 2, &n) == 1 && n > 0) {
            const QString link = QString::fromLatin1(m_LinkPort);
            // The count comes from the log and is held to what the line can contain: 43 fields
            // allow at most 5 ports of ten fields each.
            n = std::min(n, CountFields(s) / 10 + 1);
            for (int k = 0; k < n; ++k) {
                QString port;
                unsigned bytes = 0;
                // The receiver may write COM2 where m_LinkPort holds com2, so case is ignored.
                // Counts above the largest int are stored as that int.
                if (field(s, 3 + 10 * k, port) && port.compare(link, Qt::CaseInsensitive) == 0 &&
                    GetFieldUInt(s, 6 + 10 * k, &bytes) == 1)
                    m_Working.m_Correction.m_LinkValue = int(std::min<unsigned>(bytes, unsigned(INT32_MAX)));
            }
        }
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        answer(verdict, pending, QLatin1String("portstatsa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#REFSTATIONA") {
        double x = 0, y = 0, z = 0;
        G2DataCorrection& c = m_Working.m_Correction;
        if (GetFieldDouble(s, 3, &x) == 1 && GetFieldDouble(s, 4, &y) == 1 && GetFieldDouble(s, 5, &z) == 1) {
            // The position service is optional. Without it, or if the conversion fails, the
            // reference position keeps its old value while format and station number are still
            // updated.
            CGPSPosition* service = driverServices().positionService ? driverServices().positionService() : nullptr;
            double lat = 0, lon = 0, h = 0;
            if (service && service->XyzToLlh(x, y, z, &lat, &lon, &h) == 1) {
                c.m_RefPos.m_Lat = lat;
                c.m_RefPos.m_Lon = lon;
                c.m_RefPos.m_Height = h;
            }
        }
        QString t;
        if (field(s, 7, t))
            c.m_Format = t;
        if (field(s, 8, t))
            c.m_StationId = unquoted(t);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        answer(verdict, pending, QLatin1String("refstationa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#FIXA") {
        QString type;
        if (!field(s, 2, type))
            return kNone;
        // Any other type means that no position is fixed, so a caller who asked for it gets a
        // refusal and m_FixedPosition is not changed.
        if (type != u"POSITION") {
            answer(verdict, pending, QLatin1String("fixa"), kRefused);
            return kRefused;
        }
        GetFieldDouble(s, 3, &m_FixedPosition.m_Lat);
        GetFieldDouble(s, 4, &m_FixedPosition.m_Lon);
        GetFieldDouble(s, 5, &m_FixedPosition.m_Height);
        answer(verdict, pending, QLatin1String("fixa"), kAccepted);
        return kAccepted;
    }
    return kNone;
}

int G2Novatel5::readLBandLogs(const LogLine& line, int* verdict)
{
    const QString& s = line.text;
    const QString& name = line.name;
    const QString pending = PendingText();
    G2DataLBandInfo& info = m_Working.m_LBand;
    if (name == u"#OMNIVISA") {
        // The beams are cleared before the fields are read, so an unreadable log leaves the list
        // empty.
        m_LBandConfig.RemoveAllBeams();
        QString present;
        int n = 0;
        if (!field(s, 2, present) || GetFieldInt(s, 3, &n) != 1)
            return kNone;
        if (present == u"TRUE" && n > 0) {
            n = std::min(n, CountFields(s) / 10 + 1);
            for (int k = 0; k < n; ++k) {
                int flag = 0;
                QString beam;
                double frequency = 0;
                unsigned rate = 0;
                // A beam is added only if its four fields can be read and its flag is 0.
                if (GetFieldInt(s, 5 + 10 * k, &flag) == 1 && field(s, 6 + 10 * k, beam) &&
                    GetFieldDouble(s, 9 + 10 * k, &frequency) == 1 && GetFieldUInt(s, 10 + 10 * k, &rate) == 1 &&
                    flag == 0) {
                    beam.remove(u'"').remove(u'_');
                    m_LBandConfig.AddBeam(QString(), frequency, int(std::min<unsigned>(rate, INT32_MAX)), beam);
                }
            }
        }
        answer(verdict, pending, QLatin1String("omnivisa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#ASSIGNLBANDA") {
        QString mode;
        double frequency = 0;
        int rate = 0;
        if (!field(s, 2, mode) || GetFieldDouble(s, 3, &frequency) != 1 || GetFieldInt(s, 4, &rate) != 1)
            return kNone;
        G2DataLBandConfig& l = m_LBandConfig;
        l.m_SelectedBeam = frequency;
        l.m_Ints5[0] = rate;
        l.m_Double7 = frequency;
        l.m_Int7 = rate;
        if (mode == u"OMNISTAR") {
            l.m_ServiceSwitch = 1;
        } else if (mode == u"OMNISTARAUTO") {
            l.m_ServiceSwitch = 1;
            // In automatic mode no particular beam is selected, so the frequency stored above is
            // replaced by 0; m_Double7 still holds the reported one.
            l.m_SelectedBeam = 0;
        } else {
            l.m_ServiceSwitch = 0;
        }
        answer(verdict, pending, QLatin1String("assignlbanda"), kAccepted);
        return kAccepted;
    }
    if (name == u"#LBANDINFOA") {
        const structProfileG2* p = GetProfile();
        info.m_ServiceName = (p && p->Correction.Mode == 32) ? QStringLiteral("OmniSTAR") : QStringLiteral("User");
        GetFieldDouble(s, 2, &info.m_Frequency);
        GetFieldInt(s, 3, &info.m_BaudRate);
        field(s, 4, info.m_ServiceId);
        if (field(s, 6, info.m_ServiceSerial))
            m_LBandConfig.m_ServiceSerial = info.m_ServiceSerial;
        field(s, 7, info.m_Subscription1);
        int week = 0, seconds = 0;
        // Week and seconds must both be readable and not negative, since the seconds are converted
        // to unsigned; otherwise the old expiry date stays.
        if (GetFieldInt(s, 8, &week) == 1 && GetFieldInt(s, 9, &seconds) == 1 && week >= 0 && seconds >= 0)
            GpsTimeToDate(info.m_Expiry1, week, unsigned(seconds));
        field(s, 10, info.m_Subscription2);
        if (GetFieldInt(s, 11, &week) == 1 && GetFieldInt(s, 12, &seconds) == 1 && week >= 0 && seconds >= 0)
            GpsTimeToDate(info.m_Expiry2, week, unsigned(seconds));
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        answer(verdict, pending, QLatin1String("lbandinfoa"), kAccepted);
        return kAccepted;
    }
    if (name == u"#LBANDSTATA") {
        GetFieldDouble(s, 2, &info.m_Frequency2);
        GetFieldDouble(s, 3, &info.m_CN0);
        GetFieldDouble(s, 4, &info.m_LockTime);
        unsigned word = 0;
        if (hexField(s, 6, &word)) {
            static const char* const states[] = {"Searching", "Pull-in", "Tracking", ""};
            // The two lowest bits choose the state and the others add to it: 0x82 gives "Tracking
            // - Locked". With 0x8000 set, "Error" replaces the whole text.
            QString t = QString::fromLatin1(states[word & 3]);
            if (word & 0x80)
                t += QStringLiteral(" - Locked");
            if (word & 0x8000)
                t = QStringLiteral("Error");
            info.m_TrackingState = t;
        }
        if (hexField(s, 7, &word))
            info.m_ServiceStatus1 = serviceStatusText(word);
        if (hexField(s, 11, &word))
            info.m_ServiceStatus2 = serviceStatusText(word);
        for (int i = 0; i < 3; ++i)
            GetFieldInt(s, 8 + i, &info.m_StatusValues[i]);
        if (hexField(s, 12, &word)) {
            QString t = (word & 0x1) ? QStringLiteral("Not Converged") : QStringLiteral("Coverged");
            // Bit 0x10 is tested last and overrides the convergence state.
            if (word & 0x10)
                t = QStringLiteral("Not Enabled");
            info.m_Convergence = t;
        }
        GetFieldInt(s, 22, &info.m_StatusLast);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        answer(verdict, pending, QLatin1String("lbandstata"), kAccepted);
        return kAccepted;
    }
    if (name == u"#HPDEBUGA") {
        int n = 0;
        if (GetFieldInt(s, 6, &n) == 1) {
            n = std::clamp(n, 0, 12);
            // All twelve places are written: those beyond n become 0, so satellites of an earlier
            // log do not remain. The values sit in every second field, at 7, 9, 11 and so on.
            for (int j = 0; j < 12; ++j) {
                int value = 0;
                if (j < n)
                    GetFieldInt(s, 7 + 2 * j, &value);
                info.m_HpSatellites[j] = value;
            }
        }
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        answer(verdict, pending, QLatin1String("hpdebuga"), kAccepted);
        return kAccepted;
    }
    return kNone;
}

// ------------------------------------------------------------ pass-through

namespace {

// The modem's text of a pass-through log: everything after the name and the
// count up to the checksum, so that its own ",", ";" and "*" stay in it.
QString passData(const QString& text)
{
    const qsizetype first = text.indexOf(u',');
    const qsizetype second = first >= 0 ? text.indexOf(u',', first + 1) : -1;
    if (second < 0)
        return {};
    qsizetype end = text.size();
    const qsizetype star = text.lastIndexOf(u'*');
    // Nine characters are the star and the eight digits of a checksum. A star at any other
    // distance from the end belongs to the modem's text and stays: "#PASSCOM2A,2,OK*1a2b3c4d"
    // yields "OK".
    if (star > second && text.size() - star == 9)
        end = star;
    return text.mid(second + 1, end - second - 1);
}

} // namespace

int G2Novatel5::readPassThrough(const LogLine& line, int* verdict)
{
    constexpr int kPassKept = 160;
    const QString pending = PendingText();
    // Pass-through text is read only while a send or sendhex command is pending, so what the
    // device says on its own cannot answer another command.
    if (!readsPassThrough() || !line.name.startsWith(QLatin1String("#PASS")) ||
        !pending.startsWith(QLatin1String("send")))
        return kNone;
    QString data = passData(line.text);
    int v = kNone;
    // Inside a source table the caster's text is not a modem reply, though
    // an entry may well hold "OK" or "Error".
    if (m_SourcetableReceiving.load() == 1) {
        readSourcetableLine(data, &v);
        if (v != kNone)
            *verdict = v;
        return v;
    }
    // Joined with what earlier logs left over, so that "TCP Connection request succ" followed by
    // "eeded!" is recognised.
    const QString searched = m_PassText + data;
    static const struct { const char* text; int verdict; } replies[] = {
        {"PACKET_TYPE_DISCONNECT successful.", kAccepted},
        {"Setting GPRS Wireless bearer selection successful!", kAccepted},
        {"SuccessSuccessSuccessSuccess", kAccepted},
        {"TCP Connection request succeeded!", kAccepted},
        {"Error", kRefused},
    };
    // The loop does not stop at the first match, so a later row wins: text with both a success
    // message and "Error" is refused.
    for (const auto& r : replies)
        if (searched.contains(QLatin1String(r.text))) {
            v = r.verdict;
            data.clear();
        }
    // Accepted only as the entire text of a log, because the two letters may also occur within
    // other text.
    if (data == u"OK") {
        v = kAccepted;
        data.clear();
    }
    // Text that is no known reply may be the beginning of a source table.
    if (v == kNone)
        readSourcetableLine(data, &v);
    // Kept for the next logs: a reply split over several logs is still
    // found. The longest reply is far shorter than what is kept.
    m_PassText = v == kNone ? searched.right(kPassKept) : QString();
    if (v != kNone)
        *verdict = v;
    return v;
}

void G2Novatel5::readSourcetableLine(const QString& data, int* verdict)
{
    // The caster's bytes come split wherever the modem cut them, line ends
    // written "\x0d\x0a" and split too: they are gathered and read a whole
    // line at a time.
    if (m_SourcetableReceiving.load() != 1) {
        // Whatever stands before the header is dropped. The old table is emptied here, not when
        // the request is sent, so it survives a request that brings no table.
        const qsizetype at = data.indexOf(QLatin1String("SOURCETABLE"));
        if (at < 0)
            return;
        m_Sourcetable.RemoveAll();
        m_SourcetableReceiving = 1;
        m_SourcetableEntry = data.mid(at);
    } else {
        m_SourcetableEntry += data;
    }
    // These are the eight visible characters that the receiver writes for a line end, not the two
    // control characters.
    const QLatin1String lineEnd("\\x0d\\x0a");
    qsizetype at;
    // One log may hold several lines or part of one: complete lines are taken off the front, and
    // the rest waits for the next log.
    while ((at = m_SourcetableEntry.indexOf(lineEnd)) >= 0) {
        const QString entry = m_SourcetableEntry.left(at);
        m_SourcetableEntry.remove(0, at + lineEnd.size());
        if (entry.startsWith(QLatin1String("ENDSOURCETABLE"))) {
            endSourcetable(verdict);
            return;
        }
        if (entry.startsWith(QLatin1String("STR;")))
            addSourcetableEntry(entry);
    }
    // The end line may come without a line end behind it, and then the loop above never sees it;
    // without this test the request would wait until it timed out.
    if (m_SourcetableEntry.startsWith(QLatin1String("ENDSOURCETABLE"))) {
        endSourcetable(verdict);
        return;
    }
    // Bounded: a line end that never comes cannot grow it for good.
    if (m_SourcetableEntry.size() > kCommandSize)
        m_SourcetableEntry.clear();
}

void G2Novatel5::endSourcetable(int* verdict)
{
    // From here on pass-through text is read as modem replies again, and no leftover can run into
    // the next table. The mountpoints gathered so far stay in m_Sourcetable.
    m_SourcetableReceiving = 0;
    m_SourcetableEntry.clear();
    *verdict = kAccepted;
}

void G2Novatel5::addSourcetableEntry(const QString& line)
{
    // The receiver's log is comma-separated and checksummed after "*": the
    // entry's own commas are read as blanks and its "*" as "-".
    QString entry = line;
    entry.replace(u',', u' ').replace(u'*', u'-');
    G2DataNTRIPMountpoint m;
    // An entry that cannot be parsed is left out, and the rest of the table is still read.
    if (m.ParseSourcetableEntry(entry) != 1)
        return;
    // Worked out before the mountpoint is added, so that the table receives it with its format
    // code set.
    m.UpdateFormatCode();
    m_Sourcetable.AddMountpoint(m);
}
