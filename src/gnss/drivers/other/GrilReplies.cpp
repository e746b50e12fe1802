#include "gnss/drivers/other/GrilReplies.h"

#include <cmath>
#include <limits>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/RadioModemSetup.h"
#include "gnss/drivers/other/GrilCommon.h"
#include "tools/CheckedInt.h"

namespace gril {

namespace {

using H = G2BaseHelpers;

QString Field(const QString& s, int n)
{
    QString out;
    H::GetField(s, n, out);
    return out;
}

// Field n as it stands in the text, braces kept (GetField's separators,
// groups and quotes).
QStringView RawField(const QString& s, int n)
{
    int depth = 0, counter = 1;
    bool quote = false;
    qsizetype start = n == 1 ? 0 : -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (depth == 0 && !quote && (c == u',' || c == u';' || c == u'*')) {
            if (counter == n)
                return QStringView(s).mid(start, i - start);
            if (++counter == n)
                start = i + 1;
        }
        if (!quote && c == u'{')
            ++depth;
        else if (!quote && c == u'}')
            --depth;
        if (depth == 0 && c == u'"')
            quote = !quote;
    }
    return start < 0 ? QStringView() : QStringView(s).mid(start);
}

// Field n when it is one whole brace group, without its braces.
bool Group(const QString& s, int n, QString* inner)
{
    const QStringView raw = RawField(s, n);
    if (raw.size() < 2 || raw.front() != u'{' || raw.back() != u'}')
        return false;
    return H::GetField(s, n, *inner) == 1;
}

// The value that follows the name in a list of name, value pairs.
bool Value(const QString& pairs, const QString& name, QString* value)
{
    const int count = H::CountFields(pairs);
    for (int i = 1; i + 1 <= count; i += 2) {
        if (Field(pairs, i) == name) {
            *value = Field(pairs, i + 1);
            return H::HasField(pairs, i + 1);
        }
    }
    return false;
}

QString Volts(const QString& value)
{
    double v = 0;
    H::GetFieldDouble(value, 1, &v);
    return QString::asprintf("%.1fV", v);
}

QString WaitTextOf(int id)
{
    // English for the two modem states, while the language module has none.
    const QString t = G2Text(id);
    if (!t.isEmpty())
        return t;
    return id == 15157 ? QStringLiteral("Searching for the mobile network")
                       : QStringLiteral("Registering with the mobile network");
}

void SetWait(const QString& text)
{
    if (driverServices().setWaitText)
        driverServices().setWaitText(text);
}

int SolutionOf(QChar c)
{
    switch (c.unicode()) {
    case 'A': return G2SolAutonomous;
    case 'C':
    case 'D': return G2SolDifferential;
    case 'F': return G2SolRtkFloat;
    case 'R': return G2SolRtkFixed;
    default: return G2SolNone;
    }
}

} // namespace

Replies::Replies(G2Base& driver, Dialect dialect, MakeTime makeTime)
    : m_Driver(driver), m_Dialect(dialect), m_MakeTime(makeTime)
{
}

G2DataPosGeod Replies::Reference() const
{
    std::lock_guard<std::mutex> g(m_Lock);
    return m_Reference;
}

QString Replies::TerminalPort() const
{
    std::lock_guard<std::mutex> g(m_Lock);
    return QString(m_TerminalPort.constData(), m_TerminalPort.size());
}

void Replies::ClearTerminalPort()
{
    std::lock_guard<std::mutex> g(m_Lock);
    m_TerminalPort.clear();
}

QList<int> Replies::UsedSatellites() const
{
    std::lock_guard<std::mutex> g(m_Lock);
    return QList<int>(m_Used.cbegin(), m_Used.cend());
}

QString Replies::Partial() const
{
    std::lock_guard<std::mutex> g(m_Lock);
    return QString(m_Partial.constData(), m_Partial.size());
}

void Replies::AttachRadio(RadioModemSetup* setup)
{
    std::lock_guard<std::mutex> g(m_Lock);
    m_Radio = setup;
}

bool Replies::Join(QString& f)
{
    std::lock_guard<std::mutex> g(m_Lock);
    if (f.startsWith(u"RE") && (!m_Partial.isEmpty() || m_Discarding)) {
        f = f.mid(5).trimmed();
        if (f.startsWith(u'%')) {
            const qsizetype second = f.indexOf(u'%', 1);
            if (second > 0)
                f = f.mid(second + 1).trimmed();
        }
    }
    const bool part = f.endsWith(u',') || (m_Dialect == Dialect::Javad && f.endsWith(u'{'));
    if (part) {
        if (m_Discarding)
            return false;
        if (m_Partial.size() + f.size() > kMaxPartial) {
            // Dropped whole, up to its last part: half a reply read as a
            // whole one would give wrong values.
            m_Partial.clear();
            m_Discarding = true;
            return false;
        }
        m_Partial += f;
        return false;
    }
    if (m_Discarding) {
        m_Discarding = false;
        return false;
    }
    if (!m_Partial.isEmpty()) {
        f.prepend(m_Partial);
        m_Partial.clear();
    }
    if (m_Dialect == Dialect::Javad)
        f.replace(QStringLiteral("}{"), QStringLiteral("},{"));
    return true;
}

// The readers in the order they run. Every row whose key the frame holds
// reads it, not only the first: a frame may carry more than one key, and the
// verdict the last of them sets stands.
const Replies::Row Replies::kRows[] = {
    {Row::Word, u"NAVPOS", false, kBoth, &Replies::ReadPosition},
    {Row::Word, u"BASLIN", false, kBoth, &Replies::ReadBaseline},
    {Row::Word, u"POSCOV", false, kBoth, &Replies::ReadCovariance},
    {Row::Contains, u"$GPGSA", false, kBoth, &Replies::ReadGpsGsa},
    {Row::Contains, u"$GNGSA", false, kBoth, &Replies::ReadGnssGsa},
    {Row::Contains, u"$GPGSV", false, kBoth, &Replies::ReadGpsGsv},
    {Row::Contains, u"$GLGSV", false, kBoth, &Replies::ReadGlonassGsv},
    {Row::Word, u"DLINK", false, kBoth, &Replies::ReadDataLink},
    {Row::Contains, u"%req%/cur/term", false, kSecond, &Replies::ReadTerminalPort},
    {Row::Contains, u"%req%/par/pwr", true, kBoth, &Replies::ReadPower},
    {Row::Contains, u"%req%/par/rcv", true, kBoth, nullptr, &Replies::Identity},
    {Row::Contains, u"%req%/par/opts", true, kBoth, nullptr, &Replies::Options},
    // Both classes read the base mode and reference: without them the first
    // class could never report its base position.
    {Row::Contains, u"%req%/par/base/mode", false, kBoth, &Replies::ReadBaseMode},
    {Row::Contains, u"%req%/par/ref/pos/gps/geo", false, kBoth, &Replies::ReadReference},
    {Row::Contains, u"%req%/par/pos/pd/ref/pos/geo", false, kBoth, &Replies::ReadWorkingReference},
    {Row::Contains, u"%req%/par/dev/blk/a", true, kBoth, nullptr, &Replies::Memory},
    {Row::Contains, u"%req%/log", true, kBoth, nullptr, &Replies::Files},
    {Row::Always, nullptr, false, kBoth, &Replies::ReadCurrentFile},
    {Row::Contains, u"%req%/par/modem/c/uhf/", true, kFirst, &Replies::ReadUhf},
    {Row::Contains, u"%/par/modem/c/state", true, kFirst, &Replies::ReadModemState},
    {Row::Contains, u"%/par/net/tcpcl/state", true, kFirst, &Replies::ReadTcpState},
    {Row::Always, nullptr, true, kFirst, &Replies::ReadLinkError},
    {Row::Contains, u"%req%/par/net/tcpcl/ntrip/table", false, kFirst, &Replies::ReadSourcetable},
    {Row::Always, nullptr, true, kSecond, &Replies::ReadInternetError},
    {Row::Contains, u"%/par/ppp/state", true, kSecond, &Replies::ReadPppState},
    {Row::Contains, u"%/par/ntrip/state", true, kSecond, &Replies::ReadNtripState},
    {Row::Contains, u"%/par/mobile/state", true, kSecond, &Replies::ReadMobileState},
    {Row::Contains, u"%req-sourcetable%/par/ntrip/caster/table", false, kSecond, &Replies::ReadSourcetable},
    {Row::Always, nullptr, false, kSecond, &Replies::ReadModemReply},
};

int Replies::Process(const char* bytes, int length, int* verdict, const QByteArray& pendingBytes,
                     CGPSConfig* config)
{
    if (!bytes || length <= 0)
        return 0;
    QString f = QString::fromLatin1(bytes, length);
    if (!Join(f))
        return 0;
    const QString pending = QString::fromLatin1(pendingBytes);
    const bool javad = m_Dialect == Dialect::Javad;
    Result r;
    bool refused = false;

    // Acceptance of commands that only need it.
    if (javad) {
        if (f.endsWith(u"%ack%") && pending.startsWith(u"%ack%")) {
            refused = !f.startsWith(u"RE");
            r.set(refused ? 1 : 0);
        }
    } else if (f.size() >= 10 && (f.mid(5, 5) == u"%ack%" || f.mid(5, 5) == u"%req%")) {
        refused = !f.startsWith(u"RE");
        r.set(refused ? 1 : 0);
    }

    QString nv = f;
    nv.replace(u'=', u',');
    const QString word = Field(f, 2);
    const Frame frame{f, nv, H::CountFields(nv), word, pending, config};
    const int dialect = javad ? kFirst : kSecond;
    for (const Row& row : kRows) {
        if (!(row.dialects & dialect) || (row.whole && frame.nvCount != 2))
            continue;
        if ((row.match == Row::Word && word != row.key) ||
            (row.match == Row::Contains && !f.contains(row.key)))
            continue;
        if (row.take) {
            (this->*row.take)(Field(nv, 2));
            r.set(0);
        } else {
            (this->*row.read)(frame, r);
        }
    }

    // A reply headed other than "RE" refuses, whatever a handler read of it.
    if (refused)
        r.verdict = 1;
    if (r.handled && verdict)
        *verdict = r.verdict;
    return r.handled;
}

void Replies::ReadPosition(const Frame& fr, Result&)
{
    Position(fr.text, fr.config);
}

void Replies::ReadBaseline(const Frame& fr, Result&)
{
    Baseline(fr.text);
}

void Replies::ReadCovariance(const Frame& fr, Result&)
{
    Covariance(fr.text);
}

void Replies::ReadGpsGsa(const Frame& fr, Result& r)
{
    UsedFromGsa(fr.text, true);
    r.set(0);
}

void Replies::ReadGnssGsa(const Frame& fr, Result& r)
{
    const bool second = m_Gngsa.load() == 1;
    UsedFromGsa(fr.text, !second);
    m_Gngsa = 1;
    if (second)
        r.set(0);
}

void Replies::ReadGpsGsv(const Frame& fr, Result& r)
{
    const int gps = m_Dialect == Dialect::Javad ? G2SysGps : G2SysNone;
    if (InView(fr.text, gps, true, m_Gngsa.load() == 0))
        r.set(0);
}

void Replies::ReadGlonassGsv(const Frame& fr, Result& r)
{
    const int glonass = m_Dialect == Dialect::Javad ? G2SysGlonass : G2SysNone;
    if (m_Gngsa.load() == 1 && InView(fr.text, glonass, false, true))
        r.set(0);
}

void Replies::ReadDataLink(const Frame& fr, Result& r)
{
    DataLink(fr.text);
    if (m_Dialect == Dialect::Javad)
        r.set(0);
}

void Replies::ReadTerminalPort(const Frame& fr, Result& r)
{
    QString port = Field(fr.nv, 2);
    port.replace(u'/', u',');
    const QString letter = Field(port, 4);
    if (letter.contains(u'a') || letter.contains(u'b') || letter.contains(u'c') || letter.contains(u'd')) {
        {
            std::lock_guard<std::mutex> g(m_Lock);
            m_TerminalPort = QString::fromLatin1(letter.toLatin1().left(4));
        }
        r.set(0);
    }
}

void Replies::ReadPower(const Frame& fr, Result& r)
{
    QString inner;
    if (Group(fr.nv, 2, &inner)) {
        Power(inner);
        r.set(0);
    }
}

void Replies::ReadBaseMode(const Frame& fr, Result& r)
{
    m_BaseMode = fr.text.contains(u"=on") ? 1 : 0;
    r.set(0);
}

void Replies::ReadReference(const Frame& fr, Result& r)
{
    G2DataPosGeod ref = Reference();
    RefPosition(fr.nv, ref, false);
    {
        std::lock_guard<std::mutex> g(m_Lock);
        m_Reference = ref;
    }
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    r.set(0);
}

void Replies::ReadWorkingReference(const Frame& fr, Result& r)
{
    RefPosition(fr.nv, m_Driver.m_Working.m_Correction.m_RefPos, true);
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    r.set(0);
}

void Replies::ReadCurrentFile(const Frame& fr, Result& r)
{
    const bool javad = m_Dialect == Dialect::Javad;
    if (!fr.text.contains(u"%req%/cur/log") && (javad || !fr.text.contains(u"%req%/cur/file")))
        return;
    if (fr.nvCount == 2)
        m_Driver.m_FileList.SetCurrentFile(Field(fr.nv, 2).mid(5));
    else if (!javad)
        m_Driver.m_FileList.SetCurrentFile(QString());
    r.set(0);
}

void Replies::ReadUhf(const Frame& fr, Result& r)
{
    const int verdict = Uhf(fr.nv);
    if (verdict >= 0)
        r.set(verdict);
}

void Replies::ReadModemState(const Frame& fr, Result& r)
{
    static const char* const kModem[][2] = {
        {"%req-ready%", "ready"}, {"%req-connect%", "connect"}, {"%req-off%", "off"}, {"%req-detect%", "detect"}};
    r.set(Poll(fr.text, fr.nv, kModem, 4, true));
}

void Replies::ReadTcpState(const Frame& fr, Result& r)
{
    static const char* const kTcp[][2] = {{"%req-connected%", "connected"}, {"%req-off%", "off"}};
    r.set(Poll(fr.text, fr.nv, kTcp, 2, false));
}

void Replies::ReadLinkError(const Frame& fr, Result& r)
{
    if (!fr.text.contains(u"%req%/par/modem/c/err") && !fr.text.contains(u"%req%/par/net/tcpcl/error"))
        return;
    m_Driver.m_Working.m_Correction.m_Status = QStringLiteral("Errors: %1").arg(Field(fr.nv, 2).remove(u'"'));
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    r.set(0);
}

void Replies::ReadSourcetable(const Frame& fr, Result& r)
{
    if (fr.text.contains(u'='))
        Sourcetable(fr.text, r);
}

void Replies::ReadInternetError(const Frame& fr, Result& r)
{
    const QString& f = fr.text;
    if (!f.contains(u"%req%/par/ntrip/error") && !f.contains(u"%req%/par/mobile/error") &&
        !f.contains(u"%req%/par/ppp/error"))
        return;
    const QString text = Field(fr.nv, 2).remove(u'"');
    m_Driver.m_Working.m_Correction.m_Status = text == u"none" ? QStringLiteral("Connected to internet") : text;
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    r.set(0);
}

void Replies::ReadPppState(const Frame& fr, Result& r)
{
    static const char* const kPpp[][2] = {
        {"%req-off%", "off"}, {"%req-off%", "disconnected"}, {"%req-connected%", "connected"}};
    r.set(Poll(fr.text, fr.nv, kPpp, 3, false));
}

void Replies::ReadNtripState(const Frame& fr, Result& r)
{
    static const char* const kNtrip[][2] = {{"%req-off%", "off"}, {"%req-data%", "data"}};
    r.set(Poll(fr.text, fr.nv, kNtrip, 2, false));
}

void Replies::ReadMobileState(const Frame& fr, Result& r)
{
    static const char* const kMobile[][2] = {{"%req-off%", "off"}, {"%req-available%", "available"}};
    r.set(Poll(fr.text, fr.nv, kMobile, 2, false));
}

// The radio switch's and the mobile modem's own commands, which answer
// without an identifier: the pending command says what the line is.
void Replies::ReadModemReply(const Frame& fr, Result& r)
{
    const QString& f = fr.text;
    const QString& pending = fr.pending;
    if (pending.contains(u"++++") || pending.contains(u"save") || pending.contains(u"link rfsw") ||
        pending.contains(u"state temp"))
        r.set(f.contains(u"@00") || f.contains(u'C') ? 0 : 1);
    if (pending.contains(u"link rfsw") && (f.startsWith(u'0') || f.startsWith(u'1'))) {
        int on = 0;
        if (H::GetFieldInt(f, 1, &on))
            m_RadioSwitch = on;
        r.set(0);
    }
    if (f.contains(u"OK") && (pending.contains(u"+++") || pending.contains(u"ate")))
        r.set(0);
    if (!pending.contains(u"at+csq"))
        return;
    if (f.contains(u"+CSQ:")) {
        QString s = f;
        s.replace(u':', u',');
        int quality = 99;
        if (H::GetFieldInt(s, 2, &quality))
            m_SignalQuality = quality;
    }
    if (f.contains(u"OK")) {
        if (m_SignalQuality.load() == 99) {
            m_Driver.m_Working.m_Correction.m_Status = QStringLiteral("No signal");
            m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
            r.set(1);
        } else {
            r.set(0);
        }
    }
}

void Replies::Position(QString f, CGPSConfig* config)
{
    const double antennaHeight = config ? config->GetAntennaHeight(1) : 0.0;
    f.remove(u'"');
    G2Data& w = m_Driver.m_Working;
    G2DataPosition& p = w.m_Position;
    QString time;
    if (H::GetField(f, 4, time))
        p.SetTime(m_MakeTime(QString(), time), 1);
    int status = -1;
    if (!H::GetFieldInt(f, 5, &status) || status != 0) {
        w.ClearSolution();
        m_Driver.PublishPosition(G2NewPosition, G2NoticeIfNew);
        return;
    }
    QString solution;
    if (H::GetField(f, 6, solution)) {
        const int type = SolutionOf(solution.at(0));
        p.m_SolutionType = type;
        if (m_Dialect == Dialect::Marvane && type != m_LastSolution.load() && m_OutputOn.load() == 1) {
            m_LastSolution = type;
            // Sent without a reply wait: this is the reader thread, which
            // would otherwise wait for its own verdict.
            m_Driver.StartPositionOutput();
        }
    }
    QString counts;
    int a = 0, b = 0;
    // Each count may hold any int: summed as doubles, a damaged one cannot
    // overflow, and a sum no count can reach leaves the last one.
    if (Group(f, 7, &counts) && H::GetFieldInt(counts, 1, &a) && H::GetFieldInt(counts, 2, &b))
        if (const std::optional<int> used = CheckedInt(double(a) + double(b), 0); used && a >= 0 && b >= 0)
            w.m_Satellites.m_SatsUsed = *used;
    QString angle;
    if (H::GetField(f, 9, angle))
        p.m_Geod.m_Lat = ParseGrilAngle(angle);
    if (H::GetField(f, 10, angle))
        p.m_Geod.m_Lon = ParseGrilAngle(angle);
    double v = 0;
    if (H::GetFieldDouble(f, 11, &v)) {
        p.m_Geod.m_Height = v - antennaHeight;
        p.m_AntennaHeight = antennaHeight;
        p.m_AntennaHeightType = 1;
    }
    double hdop = 0, vdop = 0;
    const bool hasH = H::GetFieldDouble(f, 14, &hdop) == 1;
    const bool hasV = H::GetFieldDouble(f, 15, &vdop) == 1;
    if (hasH)
        w.m_Satellites.m_Hdop = hdop;
    if (hasV)
        w.m_Satellites.m_Vdop = vdop;
    if (hasH && hasV)
        w.m_Satellites.m_Pdop = std::sqrt(hdop * hdop + vdop * vdop);
    if (H::GetFieldDouble(f, 16, &v)) {
        p.m_Geod.m_SdLat = v;
        p.m_Geod.m_SdLon = v;
    }
    if (H::GetFieldDouble(f, 17, &v))
        p.m_Geod.m_SdHeight = v;
    if (H::GetFieldDouble(f, 18, &v))
        p.m_Speed = v * (1.0 / 3.6);
    if (H::GetFieldDouble(f, 20, &v))
        p.m_Course = v;
    if (H::GetFieldDouble(f, 26, &v))
        w.m_Correction.m_Age = v;
    // These receivers have no tilt sensor: their epochs are not held to a
    // tilt limit, which a position's defaults would fail every one of.
    p.SetTilt(0.0, 0.0, 0, 0.0);
    m_Driver.PublishPosition(G2NewPosition, G2NoticeIfNew);
}

void Replies::Baseline(const QString& f)
{
    G2Data& w = m_Driver.m_Working;
    double* b = w.m_Position.m_Baseline;
    if (Field(f, 5) == u"V") {
        for (int i = 0; i < 3; ++i)
            H::GetFieldDouble(f, 7 + i, &b[i]);
        w.m_Correction.SetBaselineLength(b[0], b[1], b[2]);
    } else {
        b[0] = b[1] = b[2] = 0;
        w.m_Correction.ClearBaselineLength();
    }
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void Replies::Covariance(const QString& f)
{
    double* m = m_Driver.m_Working.m_Position.m_BaselineMatrix;
    if (Field(f, 5) == u"V") {
        // Row by row; the off-diagonal fields go to both of their places.
        static const int kPlaces[6][3] = {{7, 0, 0}, {8, 4, 4}, {9, 8, 8}, {11, 1, 3}, {12, 2, 6}, {14, 5, 7}};
        for (const auto& k : kPlaces) {
            double v = 0;
            if (H::GetFieldDouble(f, k[0], &v)) {
                m[k[1]] = v;
                m[k[2]] = v;
            }
        }
    } else {
        for (int i = 0; i < 9; ++i)
            m[i] = 0;
    }
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void Replies::UsedFromGsa(const QString& f, bool restart)
{
    std::lock_guard<std::mutex> g(m_Lock);
    if (restart)
        m_Used.clear();
    for (int n = 4; n <= 15; ++n) {
        int prn = 0;
        if (m_Used.size() >= UsedCapacity())
            break;
        if (H::GetFieldInt(f, n, &prn))
            m_Used.append(prn);
    }
}

bool Replies::InView(const QString& f, int system, bool removeFirst, bool applyAtEnd)
{
    int total = 0, number = 0;
    const bool counted = H::GetFieldInt(f, 2, &total) && H::GetFieldInt(f, 3, &number);
    G2DataSatelliteList& list = m_Driver.m_Working.m_Satellites;
    if (removeFirst && counted && number == 1)
        list.RemoveSystem(G2SysAll);
    for (int k = 0; k < 4; ++k) {
        G2DataSatellite s;
        if (!H::GetFieldInt(f, 5 + 4 * k, &s.m_Prn) || !H::GetFieldInt(f, 6 + 4 * k, &s.m_Elevation) ||
            !H::GetFieldInt(f, 7 + 4 * k, &s.m_Azimuth))
            continue;
        H::GetFieldDouble(f, 8 + 4 * k, &s.m_Signal[0]);
        s.m_System = system;
        list.AddOrUpdate(s, 0);
    }
    if (!counted || number != total || !applyAtEnd)
        return false;
    list.ClearUsed(G2SysAll);
    for (int prn : UsedSatellites())
        list.SetUsed(prn, 1, G2SysNone);
    if (m_Dialect == Dialect::Marvane)
        list.AssignSystemsByPrn();
    list.SortBySystem();
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
    return true;
}

void Replies::DataLink(QString f)
{
    f.replace(u'@', u',');
    G2DataCorrection& c = m_Driver.m_Working.m_Correction;
    int links = 0;
    if (!H::GetFieldInt(f, 3, &links) || links <= 0) {
        c.m_Age = -1;
        c.m_Format = QStringLiteral("None");
        c.m_Received = 0;
        c.m_LinkValue = 0;
        if (m_Dialect == Dialect::Javad)
            c.m_StationId.clear();
        m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
        return;
    }
    // Only the groups the frame carries, however many it announces (a count
    // near the int range must not overflow when the fields before are added).
    const int fields = H::CountFields(f);
    const int last = links < fields - 3 ? 3 + links : fields;
    QString chosen;
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (int n = 4; n <= last; ++n) {
        QString link;
        if (!Group(f, n, &link))
            continue;
        double order = std::numeric_limits<double>::infinity();
        H::GetFieldDouble(link, 4, &order);
        if (!found || order < best) {
            chosen = link;
            best = order;
            found = true;
        }
    }
    if (found) {
        const QString format = Field(chosen, 2);
        const QChar letter = format.isEmpty() ? QChar() : format.at(0);
        c.m_Format = letter == u'R'   ? QStringLiteral("RTCM2")
                     : letter == u'T' ? QStringLiteral("RTCM3")
                     : letter == u'C' ? QStringLiteral("CMR")
                     : letter == u'J' ? QStringLiteral("JPS")
                                      : QStringLiteral("Unknown");
        H::GetField(chosen, 3, c.m_StationId);
        unsigned received = 0;
        if (H::GetFieldUInt(chosen, 5, &received))
            c.m_Received = int(received);
        H::GetFieldInt(chosen, 7, &c.m_LinkValue);
        if (m_Dialect == Dialect::Marvane && c.m_RefPos.m_Lat == 0 && c.m_RefPos.m_Lon == 0)
            c.m_StationId.clear();
    }
    m_Driver.PublishPosition(G2KeepPosition, G2NoticeIfNew);
}

void Replies::Power(const QString& pairs)
{
    QString* battery = m_Driver.m_Hardware.m_Battery;
    QString v;
    if (Value(pairs, QStringLiteral("ext"), &v))
        battery[2] = Volts(v);
    QString bat;
    if (Value(pairs, QStringLiteral("bat"), &bat)) {
        if (Value(bat, QStringLiteral("a"), &v))
            battery[0] = Volts(v);
        if (Value(bat, QStringLiteral("b"), &v))
            battery[1] = Volts(v);
    }
    if (m_Dialect == Dialect::Marvane) {
        if (Value(pairs, QStringLiteral("a"), &v))
            battery[0] = Volts(v);
        if (Value(pairs, QStringLiteral("b"), &v))
            battery[1] = Volts(v);
    }
}

void Replies::Identity(const QString& pairs)
{
    QString* info = m_Driver.m_Hardware.m_Info;
    // In the order they come: a later name overrides an earlier one.
    const int count = H::CountFields(pairs);
    for (int i = 1; i + 1 <= count; i += 2) {
        const QString name = Field(pairs, i);
        QString v;
        if (!H::GetField(pairs, i + 1, v))
            continue;
        if (name == u"id" || name == u"sn") {
            info[0] = v;
        } else if (name == u"model") {
            info[1] = v;
        } else if (name == u"ver") {
            QString main;
            if (Value(v, QStringLiteral("main"), &main))
                info[2] = main.remove(u'"');
        }
    }
}

void Replies::Options(const QString& pairs)
{
    QString glonass, cur;
    int n = 0;
    if (Value(pairs, QStringLiteral("_GLO"), &glonass) && Value(glonass, QStringLiteral("cur"), &cur) &&
        H::GetFieldInt(cur, 1, &n) && n > 0)
        m_Driver.m_GlonassCapable = G2SysGlonass;
}

void Replies::RefPosition(const QString& nv, G2DataPosGeod& target, bool useClear)
{
    QString g;
    if (Group(nv, 2, &g) && Field(g, 1) == u"W84") {
        QString angle;
        if (H::GetField(g, 2, angle))
            target.m_Lat = ParseGrilAngle(angle);
        if (H::GetField(g, 3, angle))
            target.m_Lon = ParseGrilAngle(angle);
        H::GetFieldDouble(g, 4, &target.m_Height);
    } else if (useClear) {
        target.Clear();
    } else {
        target.m_Lat = target.m_Lon = target.m_Height = 0;
    }
}

void Replies::Memory(const QString& pairs)
{
    QString v;
    std::uint64_t bytes = 0;
    if (Value(pairs, QStringLiteral("size"), &v) && H::GetFieldUInt64(v, 1, &bytes) && bytes != 0)
        m_Driver.m_FileList.SetTotalSpace(bytes >> 10);
    bytes = 0;
    if (Value(pairs, QStringLiteral("free"), &v) && H::GetFieldUInt64(v, 1, &bytes) && bytes != 0)
        m_Driver.m_FileList.SetFreeSpace(bytes >> 10);
}

void Replies::Files(const QString& pairs)
{
    G2DataFileList& list = m_Driver.m_FileList;
    list.RemoveAllFiles();
    const int count = H::CountFields(pairs);
    for (int i = 1; i + 1 <= count; i += 2) {
        G2DataFile file;
        file.m_Name = Field(pairs, i);
        const QString value = Field(pairs, i + 1);
        int size = 0;
        if (H::GetFieldInt(value, 1, &size))
            file.m_Size = size != 0 ? size / 1024 : 0;
        QString date = Field(value, 2);
        for (QChar c : {u'Y', u'M', u'D', u'h', u'm', u's'})
            date.replace(c, u',');
        int part[6] = {};
        bool all = true;
        for (int k = 0; k < 6; ++k)
            all = all && H::GetFieldInt(date, k + 1, &part[k]);
        if (all) {
            const G2DateTime when(part[0], part[1], part[2], part[3], part[4], part[5]);
            if (when.IsValid())
                file.m_DateTime = when;
        }
        list.AddFile(file);
    }
}

int Replies::Uhf(const QString& nv)
{
    std::lock_guard<std::mutex> g(m_Lock);
    RadioModemSetup* radio = m_Radio;
    if (!radio)
        return -1;
    double v = 0;
    int n = 0;
    if (nv.contains(u"/link/freq,") && H::GetFieldDouble(nv, 2, &v)) {
        radio->m_Frequency = v;
        return 0;
    }
    if (nv.contains(u"/link/pwr,") && H::GetFieldDouble(nv, 2, &v)) {
        // dBm to mW; a power no int holds makes the reply bad.
        const std::optional<int> mw = CheckedInt(std::pow(10.0, (v - 30.0) * 0.1) * 1000.0);
        if (!mw)
            return 1;
        radio->m_Power = *mw;
        radio->m_LowestPower = 100;
        radio->m_HighestPower = 1000;
        return 0;
    }
    if (nv.contains(u"/link/prot,")) {
        static const struct
        {
            const char* name;
            int id;
        } kProtocols[] = {{"simrx", 1},  {"simtx", 2},  {"trmrx", 7},  {"trmtx", 8},
                          {"tmorx", 12}, {"tmotx", 13}, {"stlrx", 14}, {"stltx", 15}};
        const QString name = Field(nv, 2);
        radio->m_Protocol = 0;
        for (const auto& p : kProtocols)
            if (name == QLatin1String(p.name))
                radio->m_Protocol = p.id;
        static const int kChoices[6] = {1, 2, 7, 8, 12, 13};
        for (int i = 0; i < 6; ++i)
            radio->m_ProtocolIds[i] = kChoices[i];
        radio->m_ProtocolCount = 6;
        return 0;
    }
    for (const char* kind : {"sim", "trm", "tmo"}) {
        if (nv.contains(QStringLiteral("link/protst/%1/scr,").arg(QLatin1String(kind))) && H::GetFieldInt(nv, 2, &n)) {
            radio->m_Scrambling = n;
            return 0;
        }
    }
    for (const char* kind : {"sim", "trm", "tmo", "stl"}) {
        if (nv.contains(QStringLiteral("link/protst/%1/space,").arg(QLatin1String(kind))) &&
            H::GetFieldInt(nv, 2, &n)) {
            radio->m_ChannelSpacing = n;
            return 0;
        }
    }
    return -1;
}

int Replies::Poll(const QString& f, const QString& nv, const char* const pairs[][2], int count, bool modem)
{
    const QString state = Field(nv, 2);
    if (modem && f.contains(u"%req-connect%")) {
        if (state == u"detect")
            SetWait(WaitTextOf(15157));
        else if (state.contains(u"registration"))
            SetWait(WaitTextOf(15158));
    } else if (!modem && m_Dialect == Dialect::Marvane && f.contains(u"%/par/ppp/state") &&
               f.contains(u"%req-connected%") && state == u"connecting") {
        SetWait(QStringLiteral("Connecting GSM modem"));
    }
    for (int i = 0; i < count; ++i)
        if (f.contains(QLatin1String(pairs[i][0])) && state == QLatin1String(pairs[i][1]))
            return 0;
    return 1;
}

void Replies::Sourcetable(const QString& f, Result& r)
{
    const QString rest = f.mid(f.indexOf(u'=') + 1);
    G2DataNTRIPSourcetable& table = m_Driver.m_Sourcetable;
    if (rest.startsWith(u"SOURCETABLE"))
        table.RemoveAll();
    const qsizetype str = rest.indexOf(u"STR;");
    if (str >= 0) {
        G2DataNTRIPMountpoint m;
        if (G2Internet::ParseSourcetableEntry(rest.mid(str), &m) == 1)
            table.AddMountpoint(std::move(m));
    }
    if (rest.contains(u"ENDSOURCETABLE"))
        r.set(0);
}

} // namespace gril
