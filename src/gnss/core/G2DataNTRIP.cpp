#include "gnss/core/G2DataNTRIP.h"

#include "gnss/core/G2BaseHelpers.h"

#include <QStringList>

#include <cstring>

void G2DataNTRIPMountpoint::UpdateFormatCode()
{
    const QString f = m_Format.toUpper();
    int code = G2FormatNone;
    if (f.contains(QLatin1String("RTCM 2")) || f.contains(QLatin1String("RTCM2")))
        code = G2FormatRtcm2;
    if (f.contains(QLatin1String("CMR")))
        code = G2FormatCmr;
    if (f.contains(QLatin1String("TOLVANE")))
        code = G2FormatTolvane;
    if (f.contains(QLatin1String("TOLVANE4G")) || f.contains(QLatin1String("TOLVANE 4G")))
        code = G2FormatTolvane4G;
    if (f.contains(QLatin1String("RTCM 3")) || f.contains(QLatin1String("RTCM3")))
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

int G2DataNTRIPMountpoint::ParseSourcetableEntry(const QString& line)
{
    QString text = line;
    text.replace(QLatin1String("\";\""), QLatin1String(","));
    const QStringList f = text.split(u';');
    auto field = [&](int i, QString& target) {
        if (i < f.size() && !f[i].isEmpty())
            target = f[i];
    };
    auto has = [&](int i) { return i < f.size() && !f[i].isEmpty(); };

    field(1, m_Mountpoint);
    field(2, m_Identifier);
    field(3, m_Format);
    field(4, m_FormatDetails);
    if (has(5))
        m_Carrier = FieldInt(f[5]);
    field(6, m_NavSystem);
    field(7, m_Network);
    field(8, m_Country);
    if (has(9))
        m_Latitude = FieldDouble(f[9]);
    if (has(10))
        m_Longitude = FieldDouble(f[10]);
    m_Nmea = has(11) ? FieldInt(f[11]) : 1;
    if (has(12))
        m_Solution = FieldInt(f[12]);
    field(13, m_Generator);
    field(14, m_Compression);
    field(15, m_Authentication);
    field(16, m_Fee);
    field(17, m_Bitrate);
    field(18, m_Misc);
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
    auto copy = std::make_unique<G2DataNTRIPMountpoint>(mountpoint);
    copy->UpdateFormatCode();
    if (FindMountpoint(copy->m_Mountpoint))
        return;
    m_Index.insert(copy->m_Mountpoint.toCaseFolded(), copy.get());
    m_Mountpoints.push_back(std::move(copy));
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::FindMountpoint(const QString& name) const
{
    G2DataNTRIPMountpoint* hit = m_Index.value(name.toCaseFolded());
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

int G2DataNTRIPSourcetable::ParseSourcetable(const QByteArray& answer)
{
    QByteArray text;
    text.reserve(answer.size());
    for (char c : answer) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n' || (u >= 0x20 && u <= 0x7E))
            text.append(c);
    }
    bool ok = text.contains("ENDSOURCETABLE");
    qsizetype pos = 0;
    while ((pos = text.indexOf("STR;", pos)) >= 0) {
        const qsizetype end = text.indexOf("\r\n", pos);
        if (end < 0)
            break;   // an unfinished line is not a mountpoint
        G2DataNTRIPMountpoint m;
        if (m.ParseSourcetableEntry(QString::fromLatin1(text.mid(pos, end - pos))))
            AddMountpoint(m);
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
        if (u <= 0x20 || u >= 0x7F || std::strchr("\"',;*$", c))
            return false;
    }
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
