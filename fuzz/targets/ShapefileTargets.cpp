// The Shapefile import's own readers: the main file record by record and the
// attribute table's descriptors and one column, as the import reads them.
#include "FuzzTargets.h"

#include <cstdlib>

#include "linework/shapefile/ShapeReader.h"

namespace qvfuzz {

int ShapeMainFile(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.shp"), data, size);
    CShapeMainReader reader;
    if (!reader.Open(path) || reader.ReadHeader() != 1)
        return 0;
    ShapeRecord record;
    while (reader.ReadRecord(record) == CShapeMainReader::Record) {
        // Nothing is held that the file does not carry.
        if (record.x.size() != record.y.size() || (!record.z.empty() && record.z.size() != record.x.size())
            || qint64(record.x.size()) * 16 > reader.Size() || reader.Consumed() > reader.Size())
            std::abort();
    }
    return 0;
}

int ShapeTable(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.dbf"), data, size);
    CShapeDbfReader table;
    if (!table.Open(path))
        return 0;
    qint64 width = 1;
    for (const CShapeDBFRecordInfo& f : table.Fields())
        width += f.length;
    const int fields = int(table.Fields().size());
    for (int field : {0, fields - 1}) {
        const QStringList values = table.ReadColumn(field);
        if (qint64(values.size()) * width > qint64(size))
            std::abort();
    }
    return 0;
}

} // namespace qvfuzz
