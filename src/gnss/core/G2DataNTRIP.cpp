#include "gnss/core/G2DataNTRIP.h"

#include "gnss/core/G2BaseHelpers.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

void G2DataNTRIPMountpoint::UpdateFormatCode()
{
    // Without an upper-case copy: no other letter folds to those of the names.
    const QString& f = m_Format;
    auto has = [&](const char* name) { return f.contains(QLatin1String(name), Qt::CaseInsensitive); };
    int code = G2FormatNone;
    if (has("RTCM 2") || has("RTCM2"))
        code = G2FormatRtcm2;
    if (has("CMR"))
        code = G2FormatCmr;
    if (has("TOLVANE"))
        code = G2FormatTolvane;
    if (has("TOLVANE4G") || has("TOLVANE 4G"))
        code = G2FormatTolvane4G;
    if (has("RTCM 3") || has("RTCM3"))
        code = G2FormatRtcm3;
    m_FormatCode = code;
}

namespace {
// Numbers as the C library reads them: the leading number, 0 without one.
int FieldInt(const QString& text)
{
    int v = 0;
    G2BaseHelpers::GetFieldInt(text, 1, &v);
    return v;
}
double FieldDouble(const QString& text)
{
    double v = 0;
    G2BaseHelpers::GetFieldDouble(text, 1, &v);
    return v;
}
} // namespace

namespace {

// A plain number (digits, sign, point, exponent only) read the way FieldInt
// and FieldDouble read it, without their copies; false for any other text,
// which takes their way.
bool plainNumber(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            return false;
    }
    return true;
}

int fieldInt(QStringView t)
{
    if (!plainNumber(t))
        return FieldInt(t.toString());
    long long v = 0;
    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'+' || t[0] == u'-') {
        neg = t[0] == u'-';
        ++i;
    }
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        if (v > (std::numeric_limits<int>::max() / 10) + 1)
            return FieldInt(t.toString()); // saturation: the slow way knows it
        v = v * 10 + (t[i].unicode() - u'0');
    }
    v = neg ? -v : v;
    return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double fieldDouble(QStringView t)
{
    if (!plainNumber(t) || t.size() > 64)
        return FieldDouble(t.toString());
    char b[65];
    qsizetype n = 0;
    for (QChar c : t)
        b[n++] = char(c.unicode());
    const char* p = b;
    if (*p == '+')
        ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, b + n, v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0.0;
}

} // namespace

int G2DataNTRIPMountpoint::ParseSourcetableEntry(const QString& line, const G2DataNTRIPMountpoint* like)
{
    QString text = line;
    // Most lines hold no quote at all: one quick look for it first.
    if (text.contains(u'"') && text.contains(QLatin1String("\";\"")))
        text.replace(QLatin1String("\";\""), QLatin1String(","));
    // The fields as views into the line: only the ones kept become strings.
    constexpr int kFields = 19;
    std::array<QStringView, kFields> f{};
    int count = 0;
    {
        // One pass over the characters: fields are a few characters long,
        // too short for a search call per field to pay.
        const QChar* p = text.constData();
        const qsizetype n = text.size();
        qsizetype from = 0;
        for (qsizetype i = 0;; ++i) {
            if (i < n && p[i] != u';')
                continue;
            f[size_t(count++)] = QStringView(p + from, i - from);
            if (i == n || count == kFields)
                break;
            from = i + 1;
        }
    }
    auto has = [&](int i) { return i < count && !f[size_t(i)].isEmpty(); };
    // A text the like record holds too is shared with it: most lines of a
    // table repeat their neighbours' formats, systems and flags.
    auto field = [&](int i, QString G2DataNTRIPMountpoint::*member) {
        if (!has(i))
            return;
        if (like && like->*member == f[size_t(i)])
            this->*member = like->*member;
        else
            this->*member = f[size_t(i)].toString();
    };

    field(1, &G2DataNTRIPMountpoint::m_Mountpoint);
    field(2, &G2DataNTRIPMountpoint::m_Identifier);
    field(3, &G2DataNTRIPMountpoint::m_Format);
    field(4, &G2DataNTRIPMountpoint::m_FormatDetails);
    if (has(5))
        m_Carrier = fieldInt(f[5]);
    field(6, &G2DataNTRIPMountpoint::m_NavSystem);
    field(7, &G2DataNTRIPMountpoint::m_Network);
    field(8, &G2DataNTRIPMountpoint::m_Country);
    if (has(9))
        m_Latitude = fieldDouble(f[9]);
    if (has(10))
        m_Longitude = fieldDouble(f[10]);
    m_Nmea = has(11) ? fieldInt(f[11]) : 1;
    if (has(12))
        m_Solution = fieldInt(f[12]);
    field(13, &G2DataNTRIPMountpoint::m_Generator);
    field(14, &G2DataNTRIPMountpoint::m_Compression);
    field(15, &G2DataNTRIPMountpoint::m_Authentication);
    field(16, &G2DataNTRIPMountpoint::m_Fee);
    field(17, &G2DataNTRIPMountpoint::m_Bitrate);
    field(18, &G2DataNTRIPMountpoint::m_Misc);
    if (m_Solution == 1)
        m_Nmea = 1;
    return has(1) ? 1 : 0;
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::GetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Mountpoints.size()))
        return nullptr;
    return m_Mountpoints[static_cast<std::size_t>(index)].get();
}

void G2DataNTRIPSourcetable::AddMountpoint(const G2DataNTRIPMountpoint& mountpoint)
{
    AddMountpoint(G2DataNTRIPMountpoint(mountpoint));
}

namespace {

// The name as toCaseFolded gives it. An ASCII name, as nearly every
// mountpoint's is, folds A-Z alone and needs none of the general tables.
QString FoldedName(const QString& name)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype n = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return name.toCaseFolded();
        upper = upper || (p[i] >= u'A' && p[i] <= u'Z');
    }
    if (!upper)
        return name;
    QString folded(n, Qt::Uninitialized);
    char16_t* q = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < n; ++i)
        q[i] = p[i] >= u'A' && p[i] <= u'Z' ? char16_t(p[i] + (u'a' - u'A')) : p[i];
    return folded;
}

using MountpointList = std::vector<std::unique_ptr<G2DataNTRIPMountpoint>>;
using MountpointIndex = QHash<QString, G2DataNTRIPMountpoint*>;

// Adds the record unless the table holds its name; false then. Its format
// code is like's when their format texts are the same, else worked out.
bool AddTo(const G2DataNTRIPSourcetable& table, MountpointList& list, MountpointIndex& index,
           std::unique_ptr<G2DataNTRIPMountpoint> m, const G2DataNTRIPMountpoint* like)
{
    // The folded name hashed once, for the look-up and the index.
    G2DataNTRIPMountpoint*& slot = index[FoldedName(m->m_Mountpoint)];
    if (slot && table.FindMountpoint(m->m_Mountpoint))
        return false;
    if (like && like->m_Format == m->m_Format)
        m->m_FormatCode = like->m_FormatCode;
    else
        m->UpdateFormatCode();
    slot = m.get();
    list.push_back(std::move(m));
    return true;
}

} // namespace

void G2DataNTRIPSourcetable::AddMountpoint(G2DataNTRIPMountpoint&& mountpoint)
{
    AddTo(*this, m_Mountpoints, m_Index, std::make_unique<G2DataNTRIPMountpoint>(std::move(mountpoint)), nullptr);
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::FindMountpoint(const QString& name) const
{
    G2DataNTRIPMountpoint* hit = m_Index.value(FoldedName(name));
    if (!hit || hit->m_Mountpoint.compare(name, Qt::CaseInsensitive) == 0)
        return hit;
    // An entry renamed through GetAt: the list itself decides.
    for (const auto& m : m_Mountpoints)
        if (m->m_Mountpoint.compare(name, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::FindMountpoint(const QByteArray& name) const
{
    return FindMountpoint(QString::fromLatin1(name));
}

void G2DataNTRIPSourcetable::UpdateMountpoint(const G2DataNTRIPMountpoint& mountpoint)
{
    for (const auto& m : m_Mountpoints) {
        if (m->m_Mountpoint.compare(mountpoint.m_Mountpoint, Qt::CaseInsensitive) == 0) {
            *m = mountpoint;
            m->UpdateFormatCode();
        }
    }
}

namespace {

// True when every byte is printable ASCII, CR or LF; lines gets the LFs.
// Blocks of a fixed length without a branch per byte let the compiler use
// vector instructions; the answer is the fetch's largest single pass.
bool AllKept(QByteArrayView bytes, qsizetype* lines)
{
    constexpr qsizetype kBlock = 64;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    auto dropped = [](unsigned char u) {
        return static_cast<unsigned char>((static_cast<unsigned char>(u - 0x20) > 0x5E) & (u != '\r') & (u != '\n'));
    };
    qsizetype lf = 0;
    qsizetype i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned char bad = 0;
        unsigned char ends = 0;
        for (qsizetype k = 0; k < kBlock; ++k) {
            bad |= dropped(p[i + k]);
            ends += p[i + k] == '\n';
        }
        lf += ends;
        if (bad) {
            *lines = 0;
            return false;
        }
    }
    for (; i < n; ++i) {
        if (dropped(p[i])) {
            *lines = 0;
            return false;
        }
        lf += p[i] == '\n';
    }
    *lines = lf;
    return true;
}

} // namespace

int G2DataNTRIPSourcetable::ParseSourcetable(const QByteArray& answer)
{
    // Bytes other than printable ASCII and line ends are dropped; most
    // answers hold none, and are read as they came.
    auto kept = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u == '\r' || u == '\n' || (u >= 0x20 && u <= 0x7E);
    };
    qsizetype lines = 0;
    QByteArray text = answer;
    if (!AllKept(answer, &lines)) {
        text = QByteArray(answer.size(), Qt::Uninitialized);
        text.truncate(std::copy_if(answer.cbegin(), answer.cend(), text.begin(), kept) - text.begin());
    }
    bool ok = text.contains("ENDSOURCETABLE");
    // Room for a name per line at once rather than growing by halves; a
    // flood of empty lines gets no more than a large table would.
    m_Index.reserve(m_Index.size() + std::min<qsizetype>(lines, 1 << 16));
    qsizetype pos = 0;
    const G2DataNTRIPMountpoint* last = nullptr;
    while ((pos = text.indexOf("STR;", pos)) >= 0) {
        const qsizetype end = text.indexOf("\r\n", pos);
        if (end < 0)
            break;   // an unfinished line is not a mountpoint
        // Read straight into the record the table keeps: a record moved in
        // is copied field by field.
        auto m = std::make_unique<G2DataNTRIPMountpoint>();
        if (m->ParseSourcetableEntry(QString::fromLatin1(text.constData() + pos, end - pos), last)) {
            AddTo(*this, m_Mountpoints, m_Index, std::move(m), last);
            last = m_Mountpoints.empty() ? nullptr : m_Mountpoints.back().get();
        }
        else
            ok = false;
        pos = end + 2;
    }
    if (!ok) {
        RemoveAll();
        return 0;
    }
    return 1;
}

bool G2IsSafeMountpointName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 101)
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (G2IsControlCharacter(u) || u == 0x20 || u > 0x7F || std::strchr("\"',;*$", c))
            return false;
    }
    return true;
}

bool G2IsControlCharacter(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

bool G2IsSafeCommandText(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (G2IsControlCharacter(c))
            return false;
    return true;
}

bool G2IsSafeCommandField(const QByteArray& value, const char* forbidden, int maxLength)
{
    if (value.size() > maxLength)
        return false;
    for (const char c : value)
        if (G2IsControlCharacter(static_cast<unsigned char>(c)) || (forbidden && c && std::strchr(forbidden, c)))
            return false;
    return true;
}

bool G2IsSafeMountpointName(const QString& name)
{
    // Wider characters would not survive the byte-per-character field.
    for (const QChar ch : name)
        if (ch.unicode() > 0x7F)
            return false;
    return G2IsSafeMountpointName(name.toLatin1());
}
