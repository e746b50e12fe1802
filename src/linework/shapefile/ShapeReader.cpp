/*
 * Turns the bytes of a Shapefile's main file into vertex lists, and those of the dBASE table
 * beside it into field descriptors and columns of text. The main file is read in order: Open,
 * ReadHeader, then ReadRecord until it returns End or Bad. The type found in the header decides
 * whether Z values are expected in the records. ReadRecord fetches one record's bytes and leaves
 * their layout to ParseContent, which works on memory alone. The table's file stays open after
 * Open, so ReadColumn can go back to the first record for another column.
 */
#include "linework/shapefile/ShapeReader.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

std::int32_t le32(const char* p) { return qFromLittleEndian<std::int32_t>(p); }
std::int32_t be32(const char* p) { return qFromBigEndian<std::int32_t>(p); }
double leDouble(const char* p)
{
    // The bytes are put in order as an integer and then copied into the double, so p needs no
    // alignment.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Reads n doubles at p into out (16-byte X, Y pairs with pairs, else one
// after the other).
void readPairs(const char* p, std::int64_t n, ShapeRecord& out)
{
    out.x.resize(size_t(n));
    out.y.resize(size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        out.x[size_t(i)] = leDouble(p + 16 * i);
        out.y[size_t(i)] = leDouble(p + 16 * i + 8);
    }
}

void readZ(const char* p, std::int64_t n, ShapeRecord& out)
{
    out.z.resize(size_t(n));
    for (std::int64_t i = 0; i < n; ++i)
        out.z[size_t(i)] = leDouble(p + 8 * i);
}

// Windows-1252 at 0x80 to 0x9F; the five unassigned bytes keep their
// Latin-1 meaning.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

bool CShapeMainReader::IsKnownType(int type)
{
    switch (type) {
    case 1: case 3: case 5: case 8: case 11: case 13: case 15: case 18:
    case 21: case 23: case 25: case 28: case 31:
        return true;
    default:
        return false;
    }
}

bool CShapeMainReader::Open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    // Position and type go back to 0 before the file is tried, so a failed Open leaves no type
    // from the file before.
    m_consumed = 0;
    m_type = 0;
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

int CShapeMainReader::ReadHeader()
{
    char h[HeaderSize];
    if (m_file.read(h, HeaderSize) != HeaderSize)
        return 0;
    m_consumed = HeaderSize;
    // The file code is big-endian while version and type are little-endian. m_type is set only
    // once all three have passed, so a refused header leaves it 0.
    if (be32(h) != 9994 || le32(h + 28) != 1000 || !IsKnownType(le32(h + 32)))
        return 0;
    m_type = le32(h + 32);
    return 1;
}

CShapeMainReader::Result CShapeMainReader::ReadRecord(ShapeRecord& out)
{
    out.type = 0;
    out.x.clear();
    out.y.clear();
    out.z.clear();
    // m_consumed follows the read position by hand; each successful read must add its bytes, or
    // the check against the file's size goes wrong.
    const qint64 left = m_size - m_consumed;
    if (left <= 0)
        return End;
    char h[8];
    if (left < 8 || m_file.read(h, 8) != 8)
        return Bad;
    m_consumed += 8;
    // The length counts 16-bit words, so 18 words are 36 bytes of content. It is held in 64 bits
    // because doubling a large count would overflow 32.
    const std::int64_t words = be32(h + 4);
    // An empty or negative length is a record without content: type 0, no vertices, and reading
    // goes on after its header.
    if (words < 1)
        return Record;
    const std::int64_t bytes = words * 2;
    // One word gives 2 bytes, too few for the shape type, and is Bad like a length beyond the end
    // of the file.
    if (bytes > m_size - m_consumed || bytes < 4)
        return Bad;
    m_content.resize(qsizetype(bytes));
    if (m_file.read(m_content.data(), bytes) != bytes)
        return Bad;
    m_consumed += bytes;
    return ParseContent(m_content.constData(), bytes, HasZ(), out) ? Record : Bad;
}

bool CShapeMainReader::ParseContent(const char* data, qint64 length, bool withZ, ShapeRecord& out)
{
    out.x.clear();
    out.y.clear();
    out.z.clear();
    if (length < 4)
        return false;
    out.type = le32(data);
    switch (out.type) {
    case 1:
    case 11: {
        // Type 4 bytes, X 8 and Y 8 make 20; Z adds 8. Whether Z is required follows withZ, not
        // the record's own type.
        if (length < (withZ ? 28 : 20))
            return false;
        out.x = {leDouble(data + 4)};
        out.y = {leDouble(data + 12)};
        if (withZ)
            out.z = {leDouble(data + 20)};
        return true;
    }
    case 8:
    case 18: {
        if (length < 40)
            return false;
        // The count stands after the type (4 bytes) and the bounding box (32).
        const std::int64_t n = le32(data + 36);
        if (n <= 0)
            return true;
        // With Z, a 16-byte Z range stands between the pairs and the Z values. Three points with Z
        // need 40 + 48 + 16 + 24 = 128 bytes. The sum is in 64 bits, so a huge count cannot wrap
        // round and pass the check.
        const std::int64_t need = 40 + 16 * n + (withZ ? 16 + 8 * n : 0);
        if (need > length)
            return false;
        readPairs(data + 40, n, out);
        if (withZ)
            readZ(data + 40 + 16 * n + 16, n, out);
        return true;
    }
    case 3:
    case 13:
    case 5:
    case 15: {
        if (length < 44)
            return false;
        // A negative part count is taken as 0, so it cannot move the start of the vertices back
        // into the counts.
        const std::int64_t parts = std::max<std::int64_t>(le32(data + 36), 0);
        const std::int64_t n = le32(data + 40);
        if (44 + 4 * parts > length)
            return false;
        if (n <= 0)
            return true;
        // The table of part starts, 4 bytes a part, is stepped over: the vertices of all parts
        // come out as one run without their breaks. Two parts and five points put the pairs at 52
        // and need 132 bytes, or 188 with Z.
        const std::int64_t at = 44 + 4 * parts;
        const std::int64_t need = at + 16 * n + (withZ ? 16 + 8 * n : 0);
        if (need > length)
            return false;
        readPairs(data + at, n, out);
        if (withZ)
            readZ(data + at + 16 * n + 16, n, out);
        return true;
    }
    default:
        // Null shapes and the types that are not imported carry nothing we
        // read.
        return true;
    }
}

QString CShapeDbfReader::TablePathFor(const QString& mainPath)
{
    const int dot = mainPath.lastIndexOf(u'.');
    const int slash = mainPath.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "/a.b/c" becomes "/a.b/c.dbf", while
    // "x/road.shp" becomes "x/road.dbf".
    if (dot < 0 || dot < slash)
        return mainPath + QStringLiteral(".dbf");
    return mainPath.left(dot + 1) + QStringLiteral("dbf");
}

bool CShapeDbfReader::Open(const QString& path)
{
    // The fields are cleared first and filled only after the checks, so after a failed Open
    // ReadColumn finds no field and returns an empty list.
    m_fields.clear();
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = m_file.size();
    char h[32];
    if (m_file.read(h, 32) != 32)
        return false;
    m_headerLength = qFromLittleEndian<quint16>(h + 8);
    m_recordLength = qFromLittleEndian<quint16>(h + 10);
    // The least header is the 32 fixed bytes and the end mark.
    if (m_headerLength < 33 || m_headerLength > size)
        return false;
    const QByteArray header = m_file.read(m_headerLength - 32);
    if (header.size() != m_headerLength - 32)
        return false;
    std::vector<CShapeDBFRecordInfo> fields;
    // Starts at 1 for the flag byte in front of each record: fields of 10 and 20 bytes make a
    // record of 31.
    qint64 sum = 1;
    int at = 0;
    while (true) {
        if (at >= header.size())
            return false; // no end mark inside the header
        if (header.at(at) == '\x0D')
            break;
        if (at + 32 > header.size())
            return false;
        const char* d = header.constData() + at;
        CShapeDBFRecordInfo f;
        // A name that fills its 11 bytes has no terminating zero, hence the bounded length.
        f.name = QString::fromLatin1(d, qsizetype(strnlen(d, 11)));
        f.type = QString::fromLatin1(d + 11, 1);
        f.length = std::uint8_t(d[16]);
        sum += f.length;
        fields.push_back(f);
        at += 32;
    }
    if (sum != m_recordLength)
        return false;
    m_fields = std::move(fields);
    // A code-page file beside the table naming UTF-8 chooses it; anything
    // else is the device's code page.
    const QFileInfo info(path);
    QFile cpg(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".cpg"));
    m_utf8 = false;
    if (cpg.open(QIODevice::ReadOnly)) {
        const QByteArray name = cpg.read(64).trimmed().toUpper();
        m_utf8 = name == "UTF-8" || name == "UTF8" || name == "65001";
    }
    return true;
}

QStringList CShapeDbfReader::ReadColumn(int field)
{
    QStringList out;
    // Seeking to the first record on each call lets columns be read in any order and more than
    // once.
    if (field < 0 || size_t(field) >= m_fields.size() || !m_file.isOpen() || !m_file.seek(m_headerLength))
        return out;
    // Skips the flag byte and the fields before this one; after a field of 10 bytes the next one
    // starts at 11.
    qint64 offset = 1;
    for (int i = 0; i < field; ++i)
        offset += m_fields[size_t(i)].length;
    const int length = m_fields[size_t(field)].length;
    QByteArray record(qsizetype(m_recordLength), '\0');
    while (true) {
        // The first byte is read alone because the end mark may be the file's last byte, with no
        // whole record behind it. Other values of the flag are not looked at, so records marked as
        // deleted are listed too and an index in the list matches the record's place in the table.
        const qint64 got = m_file.read(record.data(), 1);
        if (got != 1 || record.at(0) == '\x1A')
            break;
        if (m_file.read(record.data() + 1, m_recordLength - 1) != m_recordLength - 1)
            break;
        out << Decode(QByteArray(record.constData() + offset, length), m_utf8).trimmed();
    }
    return out;
}

QString CShapeDbfReader::Decode(const QByteArray& bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        // Outside 0x80 to 0x9F Windows-1252 and Latin-1 agree, so the byte is the character's
        // code.
        s += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return s;
}
