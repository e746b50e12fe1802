// What radio modems answer during a radio exchange: option lists, current
// values and the verdict for the command waiting, one dialect per radio kind.
#include "gnss/core/G2Base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kPassFragmentLimit = 256;

// Leading number as the modem writes it; text that is no number reads as 0.
double numberOf(const QString& text)
{
    QByteArray t = text.toLatin1().trimmed();
    if (t.startsWith('+'))
        t.remove(0, 1);
    double v = 0;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), v, std::chars_format::general);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

int intOf(const QString& text)
{
    const double v = numberOf(text);
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// The n characters in front of a unit, as a number.
double beforeUnit(const QString& r, const QString& unit, int n)
{
    const qsizetype at = r.indexOf(unit);
    const qsizetype from = std::max<qsizetype>(0, at - n);
    return numberOf(r.mid(from, at - from));
}

struct Named
{
    int value;
    const char* name;
};

template <typename Add>
void addAll(std::initializer_list<Named> entries, Add add)
{
    for (const Named& e : entries)
        add(e.value, QString::fromLatin1(e.name));
}

bool hasAnyOf(const QString& r, std::initializer_list<const char*> texts)
{
    return std::any_of(texts.begin(), texts.end(), [&](const char* t) { return r.contains(QLatin1String(t)); });
}

int recognised(int* verdict, int v)
{
    *verdict = v;
    return 1;
}


// One reply as every radio kind's parser sees it.
struct RadioReply
{
    const char* bytes;
    int length;
    QString r; // the reply as text, up to its NUL
    QByteArray commandBytes; // the command waiting
    QString c; // the command as text
    int byte(int i) const { return i < length ? int(static_cast<unsigned char>(bytes[i])) : -1; }
    bool cHas(const char* t) const { return c.contains(QLatin1String(t)); }
};

// The verdict codes the UHF kinds answer a command with; -1 when the reply
// carries none.
int uhfVerdict(const RadioReply& in)
{
    if (in.r.contains(QLatin1String("@00")) && !in.cHas("state temp"))
        return kAccepted;
    if (hasAnyOf(in.r, {"@01", "@02", "@03", "@04", "@05"}))
        return kRefused;
    return -1;
}

// A setting the modem has, with its value.
int present(int* pair, int value, int* verdict)
{
    pair[0] = value;
    pair[1] = 1;
    return recognised(verdict, kAccepted);
}

// Pacific Crest: binary answers of command code and value; the ADL kind
// knows more codes.
int pacificCrestReply(const RadioReply& in, bool adl, G2DataRadioConfig& rc, int* verdict)
{
    const auto byte = [&](int i) { return in.byte(i); };
    const int length = in.length;
    const QByteArray& commandBytes = in.commandBytes;
    const auto addProtocol = [&](int v, const QString& n) { rc.AddProtocol(v, n, 0); };
    const auto addBandwidth = [&](int v, const QString& n) { rc.AddBandwidth(v, n, 0); };
    rc.SetCaption(QStringLiteral("Pacific Crest"));
    if (byte(0) != 0x01 || length < 3)
        return 0;
    const int code = byte(1);
    const int v = byte(2);
    switch (code) {
    case 0x84:
        if (!adl)
            for (int n = 0; n <= 15; ++n)
                rc.AddChannel(n, QString::number(n), 0, 0);
        rc.SelectChannel(v);
        return recognised(verdict, kAccepted);
    case 0x88:
        if (adl)
            addAll({{0, "Transparent (timeout)"}, {1, "Transparent (char)"}, {2, "Packet Switched"},
                    {5, "TrimMark II/IIe"}, {6, "TrimTalk 450s"}, {7, "Satel"}, {8, "TT450S (HW)"},
                    {9, "TrimMark 3"}, {10, "Transparent FST"}},
                   addProtocol);
        else
            addAll({{0, "Transparent (timeout)"}, {1, "Transparent (char)"}, {2, "Packet"}, {3, "Auto-repeater"},
                    {4, "Fast Asynchronous"}, {5, "TrimMark II/IIe"}, {6, "TrimTalk 450s"}},
                   addProtocol);
        rc.SelectProtocol(v);
        return recognised(verdict, kAccepted);
    case 0x8C:
        rc.m_Pairs9[2][0] = v > 1 ? 1 : v;
        rc.m_Pairs9[2][1] = 1;
        return recognised(verdict, kAccepted);
    case 0xAA:
        rc.m_Pairs9[1][0] = v;
        rc.m_Pairs9[1][1] = 1;
        return recognised(verdict, kAccepted);
    case 0xD9:
        rc.m_Pair10[0] = v == 1 ? 1 : 0;
        rc.m_Pair10[1] = 1;
        return recognised(verdict, kAccepted);
    case 0x83: case 0x87: case 0x8B: case 0x9D: case 0x9E: case 0xA9: case 0xD8:
        return recognised(verdict, v == 0 ? kAccepted : kRefused);
    default:
        break;
    }
    if (!adl)
        return 0;
    switch (code) {
    case 0xB4: {
        const char* model = "Unknown";
        switch (v) {
        case 7: model = "ADL Foundation"; break;
        case 8: model = "ADL SLR3"; break;
        case 9: model = "ADL Vantage"; break;
        case 10: model = "ADL Sentry"; break;
        case 11: model = "ADL Vantage Pro"; break;
        case 14: model = "ADL RXO"; break;
        default: break;
        }
        rc.SetInfoLine1(QStringLiteral("Model"), QString::fromLatin1(model));
        return recognised(verdict, kAccepted);
    }
    case 0xB3: {
        if (length < 8)
            return 0; // a cut-off reply: the command waits on
        const auto word = [&](int i) { return (byte(i) << 8) | byte(i + 1); };
        rc.SetInfoLine2(QStringLiteral("Version"), QString::asprintf("%d.%02d.%d", word(2), word(4), word(6)));
        return recognised(verdict, kAccepted);
    }
    case 0xB8:
        if (v == 0) {
            if (length < 7)
                return 0;
            const int number = commandBytes.size() > 2 ? static_cast<unsigned char>(commandBytes[2]) : 0;
            const std::uint32_t hz = std::uint32_t(byte(3)) << 24 | std::uint32_t(byte(4)) << 16
                | std::uint32_t(byte(5)) << 8 | std::uint32_t(byte(6));
            rc.AddChannel(number, QString::asprintf("%d - %.4f MHz", number, hz * 0.000001), double(hz), 0);
        }
        return recognised(verdict, kAccepted);
    case 0xB6:
        rc.RemoveAllBandwidths();
        addAll({{1, "12.5 kHz"}, {0, "25 kHz"}}, addBandwidth);
        rc.SelectBandwidth(v);
        return recognised(verdict, kAccepted);
    case 0x86:
        addAll({{2, "4800"}, {5, "8000"}, {3, "9600"}, {6, "16000"}, {4, "19200"}},
               [&](int value, const QString& n) { rc.AddLinkRate(value, n, 0); });
        rc.SelectLinkRate(v);
        return recognised(verdict, kAccepted);
    case 0x85: case 0xF0:
        return recognised(verdict, v == 0 ? kAccepted : kRefused);
    default:
        return 0;
    }
}

// SATEL modems spoken to directly: "SL" queries and their text answers.
int satelReply(const RadioReply& in, G2DataRadioConfig& rc, int* verdict)
{
    const QString& r = in.r;
    const auto cHas = [&](const char* t) { return in.cHas(t); };
    const auto addProtocol = [&](int v, const QString& n) { rc.AddProtocol(v, n, 0); };
    const auto addBandwidth = [&](int v, const QString& n) { rc.AddBandwidth(v, n, 0); };
    const auto addPower = [&](int v, const QString& n) { rc.AddPower(v, n, 0); };
    rc.SetCaption(QStringLiteral("SATEL"));
    if (r.contains(QLatin1String("OK")))
        return recognised(verdict, kAccepted);
    if (r.contains(QLatin1String("ERROR")))
        return recognised(verdict, kRefused);
    QString line = r;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (cHas("SL%D?")) {
        rc.SetInfoLine1(QStringLiteral("Model"), line);
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL%V?")) {
        rc.SetInfoLine2(QStringLiteral("Firmware"), line);
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL$C?")) {
        const int count = std::max(0, intOf(r));
        rc.m_Ints2[2] = count;
        return recognised(verdict, count > 0 ? kAccepted : kRefused);
    }
    if (cHas("SL$L?")) {
        QString s = r;
        for (const char* t : {"TX ", "RX ", "CH ", " MHz", " kHz", " mW"})
            s.remove(QLatin1String(t));
        int number = 0;
        double mhz = 0;
        if (G2BaseHelpers::GetFieldInt(s, 1, &number) != 1 || G2BaseHelpers::GetFieldDouble(s, 2, &mhz) != 1)
            return recognised(verdict, kRefused);
        rc.AddChannel(number, QString::asprintf("%02d - %.5f MHz", number, mhz), mhz * 1000000.0, 0);
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL$F?")) {
        rc.SelectChannel(intOf(r));
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL&F?") && r.contains(QLatin1String(" MHz"))) {
        rc.m_CurrentFrequency = beforeUnit(r, QStringLiteral(" MHz"), 9) * 1000000.0;
        rc.m_CurrentFrequencyPresent = 1;
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL&W?") && r.contains(QLatin1String(" kHz"))) {
        if (rc.GetInfoValue1() == QLatin1String("M3-TR3"))
            addAll({{12500, "12.5 kHz"}, {25000, "25 kHz"}}, addBandwidth);
        else
            addAll({{12500, "12.5 kHz"}, {20000, "20 kHz"}, {25000, "25 kHz"}}, addBandwidth);
        rc.SelectBandwidth(int(std::lround(numberOf(r) * 1000)));
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL%F?")) {
        rc.m_Pairs9[0][0] = intOf(r);
        rc.m_Pairs9[0][1] = 1;
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL@E?")) {
        // A list of protocol numbers: matched whole, so "20" is not also "0".
        QList<int> offered;
        for (const QString& f : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = f.trimmed().toInt(&ok);
            if (ok)
                offered.append(n);
        }
        const Named protocols[] = {{0, "Satel"}, {1, "Pacific Crest 4FSK"}, {2, "Pacific Crest GMSK"},
                                   {5, "Pacific Crest FST"}, {3, "Trimtalk GMSK (Pacific Crest)"},
                                   {4, "Trimtalk GMSK (Trimble)"}, {20, "8FSK FEC OFF"}, {21, "8FSK FEC ON"},
                                   {22, "16FSK FEC ON"}};
        for (const Named& p : protocols)
            if (offered.contains(p.value))
                addProtocol(p.value, QString::fromLatin1(p.name));
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL@S?")) {
        rc.SelectProtocol(intOf(r));
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL@P?") && r.contains(QLatin1String(" mW"))) {
        const int p = int(beforeUnit(r, QStringLiteral(" mW"), 5));
        const QString model = rc.GetInfoValue1();
        if (model == QLatin1String("EASy-35W"))
            addAll({{10000, "10 W"}, {20000, "20 W"}, {25000, "25 W"}, {35000, "35 W"}}, addPower);
        else if (model == QLatin1String("M3-TR3"))
            addAll({{100, "100 mW"}, {200, "200 mW"}, {500, "500 mW"}, {1000, "1000 mW"}}, addPower);
        else
            addAll({{10, "10 mW"}, {20, "20 mW"}, {50, "50 mW"}, {100, "100 mW"}, {200, "200 mW"},
                    {500, "500 mW"}, {1000, "1 W"}, {10000, "10 W"}, {20000, "20 W"}, {25000, "25 W"},
                    {35000, "35 W"}},
                   addPower);
        rc.SelectPower(p);
        return recognised(verdict, kAccepted);
    }
    return 0;
}

// The internal SATEL modem, whose answers come wrapped in "#PASS" logs,
// possibly over several.
int satelPassReply(const RadioReply& in, G2DataRadioConfig& rc, QString& fragment, RadioModemSetup& setup,
                   int* verdict)
{
    const QString& r = in.r;
    const auto cHas = [&](const char* t) { return in.cHas(t); };
    rc.SetCaption(QStringLiteral("SATEL"));
    const qsizetype semicolon = r.indexOf(QLatin1Char(';'));
    if (!r.contains(QLatin1String("#PASS")) || semicolon < 0)
        return 0;
    const QString rest = r.mid(semicolon + 1);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    const qsizetype star = rest.lastIndexOf(QLatin1Char('*'));
    if (comma < 0 || star < 0)
        return 0;
    QString t = star > comma ? rest.mid(comma + 1, star - comma - 1) : QString();
    for (qsizetype at; (at = t.indexOf(QLatin1String("\\x"))) >= 0;)
        t.remove(at, 4);
    t.remove(QLatin1String("\\\\"));
    const QString a = fragment + t;
    if (a.contains(QLatin1String("OK")) || a.contains(QLatin1String("ERROR"))) {
        fragment.clear();
        return recognised(verdict, a.contains(QLatin1String("OK")) ? kAccepted : kRefused);
    }
    if (cHas("SL&F?") && a.contains(QLatin1String(" MHz"))) {
        setup.m_Frequency = beforeUnit(a, QStringLiteral(" MHz"), 9) * 1000000.0;
        fragment.clear();
        return recognised(verdict, kAccepted);
    }
    if (cHas("SL@P?") && a.contains(QLatin1String(" mW"))) {
        setup.m_Power = int(beforeUnit(a, QStringLiteral(" mW"), 5));
        fragment.clear();
        return recognised(verdict, kAccepted);
    }
    // The rest of the answer comes in later logs; keep all of it, so
    // that an answer over three logs is not cut, but never without end.
    fragment = a.right(kPassFragmentLimit);
    return 0;
}

// The UHF kinds 1 and 2: "link" and "state" commands.
int uhfReply(const RadioReply& in, bool first, G2DataRadioConfig& rc, int* verdict)
{
    const QString& r = in.r;
    const auto cHas = [&](const char* t) { return in.cHas(t); };
    const auto addProtocol = [&](int v, const QString& n) { rc.AddProtocol(v, n, 0); };
    const auto addBandwidth = [&](int v, const QString& n) { rc.AddBandwidth(v, n, 0); };
    if (const int said = uhfVerdict(in); said >= 0)
        return recognised(verdict, said);
    const int v = intOf(r);
    if (cHas("info sw")) {
        rc.SetInfoLine1(QStringLiteral("Firmware"), r);
        return recognised(verdict, kAccepted);
    }
    if (!first && cHas("link map")) {
        int number = 0;
        if (G2BaseHelpers::CountFields(r) == 3 && G2BaseHelpers::GetFieldInt(r, 1, &number) == 1)
            rc.AddChannel(number, QString::number(rc.GetChannelCount()), 416160384.0 + (number - 1) * 6250.0, 0);
        return 0;
    }
    if (cHas("link chan")) {
        rc.SelectChannel(v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link prot")) {
        rc.RemoveAllProtocols();
        if (first)
            addAll({{1, "Simplex Rx"}, {2, "Simplex Tx"}, {7, "Trimble Rx"}, {8, "Trimble Tx"}, {14, "Satel Rx"},
                    {15, "Satel Tx"}, {12, "Pacific Crest Rx"}, {13, "Pacific Crest Tx"}},
                   addProtocol);
        else
            addAll({{1, "Simplex Rx"}, {2, "Simplex Tx"}, {7, "Trimble Rx"}, {8, "Trimble Tx"},
                    {12, "Pacific Crest Rx"}, {13, "Pacific Crest Tx"}},
                   addProtocol);
        rc.SelectProtocol(v);
        return recognised(verdict, kAccepted);
    }
    if (first && cHas("link mod"))
        return recognised(verdict, kAccepted);
    if (first && cHas("link fec"))
        return present(rc.m_Pairs9[0], v, verdict);
    if (cHas("link scram"))
        return present(rc.m_Pairs9[2], v, verdict);
    if (first && cHas("link space")) {
        rc.RemoveAllBandwidths();
        addAll({{6250, "6.25 kHz"}, {12500, "12.5 kHz"}, {20000, "20 kHz"}, {25000, "25 kHz"}}, addBandwidth);
        const int spaces[] = {25000, 12500, 6250, 20000};
        if (v >= 0 && v <= 3)
            rc.SelectBandwidth(spaces[v]);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link pwrw")) {
        rc.m_Ints2[2] = v;
        return recognised(verdict, kAccepted);
    }
    if (first && cHas("state chan"))
        return recognised(verdict, kAccepted);
    if (first && cHas("state freq")) {
        rc.m_CurrentFrequency = numberOf(r) * 1000000.0;
        rc.m_CurrentFrequencyPresent = 1;
        return recognised(verdict, kAccepted);
    }
    if (first && cHas("map")) {
        QString s = r;
        s.replace(QLatin1Char(' '), QLatin1Char(','));
        QString f1, f2;
        if (G2BaseHelpers::CountFields(s) == 4 && G2BaseHelpers::GetField(s, 1, f1) && G2BaseHelpers::GetField(s, 2, f2) && f1.startsWith(QLatin1Char('C'))
            && f2.startsWith(QLatin1Char('F'))) {
            const QString number = QString(f1).remove(QLatin1Char('C'));
            rc.AddChannel(intOf(number), number, numberOf(QString(f2).remove(QLatin1Char('F'))), 0);
        }
        return 0;
    }
    if (cHas("state temp") && r.contains(QLatin1Char('C')))
        return recognised(verdict, kAccepted);
    return 0;
}

// The third UHF kind: "ati" and "link" commands with other option lists.
int uhfThirdReply(const RadioReply& in, G2DataRadioConfig& rc, int* verdict)
{
    const QString& r = in.r;
    const auto cHas = [&](const char* t) { return in.cHas(t); };
    const auto addProtocol = [&](int v, const QString& n) { rc.AddProtocol(v, n, 0); };
    const auto addBandwidth = [&](int v, const QString& n) { rc.AddBandwidth(v, n, 0); };
    const auto addPower = [&](int v, const QString& n) { rc.AddPower(v, n, 0); };
    if (const int said = uhfVerdict(in); said >= 0)
        return recognised(verdict, said);
    const int v = intOf(r);
    if (cHas("ati")) {
        if (!r.contains(QLatin1String("Software = Version: ")))
            return 0;
        rc.SetInfoLine1(QStringLiteral("Firmware"), QString(r).remove(QLatin1String("Software = Version: ")));
        return 0;
    }
    if (cHas("link pwrw")) {
        addAll({{10, "10 mW"}, {100, "100 mW"}, {200, "200 mW"}, {500, "500 mW"}, {1000, "1000 mW"}},
               addPower);
        rc.SelectPower(v >= 401 && v <= 599 ? 500 : v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link map")) {
        int frequency = 0, second = -1;
        if (G2BaseHelpers::CountFields(r) == 3 && G2BaseHelpers::GetFieldInt(r, 1, &frequency) == 1 && G2BaseHelpers::GetFieldInt(r, 2, &second) == 1
            && second == 0)
            rc.AddChannel(frequency,
                          QString::asprintf("%02d - %.4f MHz", rc.GetChannelCount() + 1, frequency * 0.000001),
                          double(frequency), 0);
        return 0;
    }
    if (cHas("link freq")) {
        rc.SelectChannel(v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link space")) {
        addAll({{1, "12.5 kHz"}, {2, "20 kHz"}, {0, "25 kHz"}}, addBandwidth);
        rc.SelectBandwidth(v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link prot")) {
        addAll({{7, "Trimble Rx"}, {8, "Trimble Tx"}, {12, "Pacific Crest Rx"}, {13, "Pacific Crest Tx"},
                {15, "Satel Rx"}, {16, "Satel Tx"}, {18, "Satel FCS Rx"}, {19, "Satel FCS Tx"}},
               addProtocol);
        rc.SelectProtocol(v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link mod")) {
        addAll({{5, "GMSK"}, {6, "4LFSK"}},
               [&](int value, const QString& n) { rc.AddModulation(value, n, 0); });
        rc.SelectModulation(v);
        return recognised(verdict, kAccepted);
    }
    if (cHas("link scram"))
        return present(rc.m_Pairs9[2], v, verdict);
    if (cHas("link fec"))
        return present(rc.m_Pairs9[0], v, verdict);
    return 0;
}

// The internal Nethra radio: framed binary answers to framed commands.
int nethraReply(const RadioReply& in, G2DataRadioConfig& rc, int* verdict)
{
    const auto byte = [&](int i) { return in.byte(i); };
    const QByteArray& commandBytes = in.commandBytes;
    rc.SetCaption(QStringLiteral("Nethra"));
    const auto begins = [&](const QByteArray& bytes, std::initializer_list<int> head) {
        if (bytes.size() < qsizetype(head.size()))
            return false;
        qsizetype i = 0;
        for (int h : head)
            if (static_cast<unsigned char>(bytes.at(i++)) != h)
                return false;
        return true;
    };
    const QByteArray got(in.bytes, in.length);
    if (begins(commandBytes, {0x55, 0xAA, 0x03, 0x24, 0x00}) && begins(got, {0x55, 0xAB, 0x03, 0x24})
        && byte(4) >= 1 && byte(4) <= 8) {
        rc.Reset();
        rc.SetCaption(QStringLiteral("Nethra"));
        for (int n = 1; n <= 8; ++n)
            rc.AddChannel(n, QString::number(n), 0, 0);
        rc.SelectChannel(byte(4));
        return recognised(verdict, kAccepted);
    }
    if (begins(commandBytes, {0x55, 0xAA, 0x06, 0x07}) && begins(got, {0x55, 0xAB, 0x02, 0x20, 0x00}))
        return recognised(verdict, kAccepted);
    if (begins(commandBytes, {0x55, 0xAA, 0x05, 0x31, 0x05, 0x00}) && begins(got, {0x55, 0xAB, 0x03, 0x31, 0x05, 0x39}))
        return recognised(verdict, kAccepted);
    return 0;
}

} // namespace

void G2Base::SetLastCommand(const char* bytes, int length)
{
    length = std::clamp(length, 0, kCommandSize);
    std::lock_guard<std::mutex> g(m_CommandLock);
    std::memset(m_Command, 0, sizeof m_Command);
    if (bytes && length > 0)
        std::memcpy(m_Command, bytes, size_t(length));
    m_CommandLength = length;
}

QByteArray G2Base::PendingCommand() const
{
    std::lock_guard<std::mutex> g(m_CommandLock);
    if (m_Command[0] == 0)
        return {};
    return QByteArray(m_Command, std::clamp(m_CommandLength, 0, kCommandSize));
}

QByteArray G2Base::LastCommandBytes() const
{
    std::lock_guard<std::mutex> g(m_CommandLock);
    return QByteArray(m_Command, std::clamp(m_CommandLength, 0, kCommandSize));
}

int G2Base::ParseRadioReply(const char* reply, int length, int* verdict)
{
    if (!reply || !verdict || length <= 0)
        return 0;
    length = std::min(length, kCommandSize);
    RadioReply in{reply, length, {}, LastCommandBytes(), {}};
    // Text frames end at their NUL; the command is compared as text too.
    in.r = QString::fromLatin1(reply, qsizetype(strnlen(reply, size_t(length))));
    in.c = QString::fromLatin1(in.commandBytes.constData(),
                               qsizetype(strnlen(in.commandBytes.constData(), size_t(in.commandBytes.size()))));
    G2DataRadioConfig& rc = m_RadioConfig;
    switch (const int kind = m_RadioKind.load()) {
    case 2:
    case 0x2000000:
        return pacificCrestReply(in, kind == 0x2000000, rc, verdict);
    case 8:
    case 0x4000000:
        return satelReply(in, rc, verdict);
    case 32:
        return satelPassReply(in, rc, m_PassFragment, m_ModemSetup, verdict);
    case 256:
        return in.r.startsWith(QLatin1String("OK")) ? recognised(verdict, kAccepted) : 0;
    case 2048:
    case 4096:
        return uhfReply(in, kind == 2048, rc, verdict);
    case 0x40000:
        return uhfThirdReply(in, rc, verdict);
    case 0x80000:
        return nethraReply(in, rc, verdict);
    default:
        return 0;
    }
}
