// dBASE III tables in the suite every reader and writer passes; GDAL's
// ogr2ogr is the other program that reads ours and writes its own.
#include "support/FormatSuite.h"

#include <QFile>
#include <QTextStream>

#include "platform/codebase/DbfTable.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Number;
using formatsuite::Takes;

// One record per item: NAME, TEXT and the three coordinates.
struct DbfTraits
{
    static constexpr const char* kName = "dBASE table";
    static constexpr const char* kSuffix = ".dbf";
    static constexpr Takes kEmptyFile = Takes::Refused;
    static constexpr Takes kGarbage = Takes::Refused;
    static constexpr Takes kTruncation = Takes::Prefix;
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer()
    {
        return formatsuite::MissingTool("ogr2ogr", "ogr2ogr (Debian package gdal-bin) is not installed");
    }

    // Values keep to what the fields of Write can hold: at most three decimals, and 999999.999
    // takes 10 of the 14 characters. The comma, the inner quotes and the empty text put the CSV
    // quoting of PeerRead and PeerWrite to work.
    static Items Sample()
    {
        return {{QStringLiteral("CP1"), QStringLiteral("control, brass cap"), 1000.25, 2000.5, 101.125},
                {QStringLiteral("CP2"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("TREE 17"), QStringLiteral("oak \"old\""), 0.001, 999999.999, 0}};
    }
    // Even counted in UTF-8 bytes these fit: the longest name takes 9 of 20 and the longest text
    // 30 of 60.
    static Items NonAscii()
    {
        return {{QStringLiteral("Süd-Ø"), QStringLiteral("Straße über Brücke – km 3"), 5, 6, 7},
                {QStringLiteral("基準点"), QStringLiteral("測量杭 №4"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        CDbfTable t;
        // Width 14 with 3 decimals leaves 10 characters for the sign and whole digits. The order
        // here fixes the field numbers 0 to 4 used below and the header PeerRead insists on; the
        // widths are repeated in the column types of PeerWrite.
        if (!t.Create(path, {{"NAME", 'C', 20, 0},
                             {"TEXT", 'C', 60, 0},
                             {"X", 'N', 14, 3},
                             {"Y", 'N', 14, 3},
                             {"Z", 'N', 14, 3}})) {
            *error = t.LastError();
            return false;
        }
        for (int r = 0; r < items.size(); ++r) {
            const Item& i = items[r];
            if (!t.WriteString(r, 0, i.name) || !t.WriteString(r, 1, i.text) || !t.WriteDouble(r, 2, i.x) ||
                !t.WriteDouble(r, 3, i.y) || !t.WriteDouble(r, 4, i.z)) {
                *error = t.LastError();
                return false;
            }
        }
        // Close reports failure too, so an error that shows only when the table is finished still
        // fails the write.
        if (!t.Close()) {
            *error = t.LastError();
            return false;
        }
        return true;
    }
    static formatsuite::Read Read(const QString& path)
    {
        CDbfTable t;
        if (!t.Open(path, true))
            return formatsuite::Refused(t.LastError());
        // Columns are found by name, not position, so a table from another program may order them
        // differently. One that opens but lacks any of the five is refused.
        const int name = t.FieldIndex("NAME"), text = t.FieldIndex("TEXT"), x = t.FieldIndex("X"),
                  y = t.FieldIndex("Y"), z = t.FieldIndex("Z");
        if (name < 0 || text < 0 || x < 0 || y < 0 || z < 0)
            return formatsuite::Refused(QStringLiteral("not a table of items"));
        formatsuite::Read r{true, {}, {}};
        // dBASE deletes a record by marking it and leaves it in place, so the count still takes in
        // deleted records and they must be passed over here.
        for (int rec = 0; rec < t.RecordCount(); ++rec)
            if (!t.IsDeleted(rec))
                r.items.append({t.ReadString(rec, name), t.ReadString(rec, text), t.ReadDouble(rec, x),
                                t.ReadDouble(rec, y), t.ReadDouble(rec, z)});
        return r;
    }

    // ogr2ogr's comma-separated copy of our table.
    static formatsuite::Read PeerRead(const QString& path)
    {
        QByteArray out;
        QString error;
        // /vsistdout/ is GDAL's name for standard output, so the CSV arrives in out and no second
        // file is needed.
        if (!formatsuite::RunPeer(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("CSV"),
                                                              QStringLiteral("/vsistdout/"), path},
                                  &out, &error))
            return formatsuite::Refused(error);
        QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        // The empty check must come first, as takeFirst needs a line to take. It also removes the
        // header, leaving only records for the loop. Splitting at newlines relies on items without
        // line breaks in their text.
        if (lines.isEmpty() || formatsuite::CsvFields(lines.takeFirst().trimmed()) !=
                                   QStringList{"NAME", "TEXT", "X", "Y", "Z"})
            return formatsuite::Refused(QStringLiteral("ogr2ogr gave no table header: ") + QString::fromUtf8(out));
        formatsuite::Read r{true, {}, {}};
        for (const QString& line : lines) {
            const QStringList f = formatsuite::CsvFields(line.trimmed());
            if (f.size() != 5)
                return formatsuite::Refused(QStringLiteral("ogr2ogr line: ") + line);
            r.items.append({f[0], f[1], f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
        }
        return r;
    }
    // ogr2ogr makes the table from comma-separated text, typed by its columns.
    static bool PeerWrite(const Items& items, const QString& path, QString* error)
    {
        // GDAL takes column types from a .csvt file beside the .csv with the same base name: for
        // t.dbf these are t.dbf.csv and t.dbf.csvt.
        const QString csv = path + QStringLiteral(".csv"), csvt = path + QStringLiteral(".csvt");
        QFile f(csv), types(csvt);
        if (!f.open(QIODevice::WriteOnly) || !types.open(QIODevice::WriteOnly)) {
            *error = f.errorString();
            return false;
        }
        types.write("String(20),String(60),Real(14.3),Real(14.3),Real(14.3)\n");
        QByteArray text = "NAME,TEXT,X,Y,Z\n";
        // CSV doubles a quote inside a quoted field: oak "old" becomes "oak ""old""". The string
        // is taken by value because replace changes it in place.
        auto quoted = [](QString s) { return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
        for (const Item& i : items)
            text += (quoted(i.name) + u',' + quoted(i.text) + u',' + Number(i.x) + u',' + Number(i.y) + u',' +
                     Number(i.z) + u'\n')
                        .toUtf8();
        f.write(text);
        // Both files must be closed before ogr2ogr starts, or the other process could find text
        // still held in the write buffers.
        f.close();
        types.close();
        // GDAL writes .dbf tables through its Shapefile driver. Without the UTF-8 option its
        // default is a Western European code page, which cannot hold the Japanese names of
        // NonAscii.
        return formatsuite::RunPeer(QStringLiteral("ogr2ogr"),
                                    {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-lco"),
                                     QStringLiteral("ENCODING=UTF-8"), path, csv},
                                    nullptr, error);
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Dbase, FormatSuite, DbfTraits);
