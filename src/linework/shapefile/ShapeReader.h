#pragma once

// Format: ESRI Shapefile Technical Description (July 1998): the main file
// (.shp) record by record, without its index; and the dBASE III table (.dbf)
// beside it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One record of the main file as read.
struct ShapeRecord
{
    // The record's own shape type; 0 for a null shape or a record without
    // content.
    int type = 0;
    // One entry per vertex; z is empty when the file carries no Z values.
    std::vector<double> x, y, z;
};

// Reads a main file from its start. Every count in a record (parts, points)
// is checked against the record's content length, and each content length
// against what is left of the file, before anything is allocated or read;
// so a damaged file never makes the reader hold more than the file's size.
class CShapeMainReader
{
public:
    enum Result { Bad = -1, End = 0, Record = 1 };
    static constexpr int HeaderSize = 100;

    bool Open(const QString& path);
    // Checks file code 9994, version 1000 and a known shape type; 1 when
    // the header is whole and valid.
    int ReadHeader();
    int ShapeType() const { return m_type; }
    // The header's type carries Z values (11, 13, 15, 18).
    bool HasZ() const { return HasZ(m_type); }
    static bool HasZ(int type) { return type == 11 || type == 13 || type == 15 || type == 18; }
    // The thirteen shape types a header may name.
    static bool IsKnownType(int type);

    // The next record: Record, End (no bytes left) or Bad (a cut record
    // header or content, a count that the content cannot hold).
    Result ReadRecord(ShapeRecord& out);
    qint64 Consumed() const { return m_consumed; }
    qint64 Size() const { return m_size; }

    // The shape of one record's content (the bytes after the record
    // header), Z values as the header type says. False when the content is
    // shorter than its counts need.
    static bool ParseContent(const char* data, qint64 length, bool withZ, ShapeRecord& out);

private:
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_consumed = 0;
    int m_type = 0;
    QByteArray m_content;
};

// One attribute field of the table.
class CShapeDBFRecordInfo
{
public:
    virtual ~CShapeDBFRecordInfo() = default;
    QString name;
    QString type;
    std::uint8_t length = 0;
};

// Reads the table's descriptors and one column of text. A table whose
// header is cut, whose descriptors run past its header length or whose
// record length is not the sum of its fields is unreadable.
class CShapeDbfReader
{
public:
    // The attribute table of a main file: its path up to the last dot,
    // with "dbf".
    static QString TablePathFor(const QString& mainPath);
    // Reads header and descriptors; false when missing or unreadable.
    bool Open(const QString& path);
    const std::vector<CShapeDBFRecordInfo>& Fields() const { return m_fields; }
    void FreeFieldDescriptors() { m_fields.clear(); }
    // The trimmed value of the field in each record, in table order, up to
    // the end mark 0x1A or the last whole record.
    QStringList ReadColumn(int field);
    // Text is UTF-8 when a ".cpg" beside the table names it, else
    // Windows-1252.
    bool IsUtf8() const { return m_utf8; }
    static QString Decode(const QByteArray& bytes, bool utf8);

private:
    QFile m_file;
    std::vector<CShapeDBFRecordInfo> m_fields;
    qint64 m_headerLength = 0;
    qint64 m_recordLength = 0;
    bool m_utf8 = false;
};
