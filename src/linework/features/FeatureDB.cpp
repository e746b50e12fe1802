/*
 * Keeps the feature definitions for points and figures and stores the attribute values of each
 * point or figure as a record in its feature's .dbf table. LoadFeatureList reads the definitions
 * from a text file; they also hold the current values, which ReadRecordFields fills and
 * WriteRecordFields writes out. EditAttributes looks up the key and runs the dialog, and
 * CommitRecord stores, moves or deletes the record according to foundFeature, foundRecord and
 * chosenFeature. FindRecord, DeleteFound and CommitRecord open and close tables themselves and
 * expect to find them closed.
 */
#include "linework/features/FeatureDB.h"

#include "linework/features/FeatureDlg.h"
#include "platform/codebase/DbfTable.h"
#include "tools/PathCheck.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

const char* const CFeatureDB::LockText =
    "Database file may be locked.\r\n\r\nCheck to make sure the database file is not open in another program and "
    "try again.";
const char* const CFeatureDB::AccessErrorTitle = "Database Access Error";

namespace {

constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumberWidth = 20;

// Used both to create columns and to check existing ones in MapColumns. A list is stored as the
// text of its chosen item, so it shares type C with plain text.
char ColumnType(AttributeKind kind)
{
    switch (kind) {
    case AttrNumber: return 'N';
    case AttrLogical: return 'L';
    default: return 'C';
    }
}

void Tell(const QString& title, const QString& text)
{
    CPrompt prompt(title, nullptr, 4);
    prompt.ShowMessage(text);
}

} // namespace

// Defaulted here, where CDbfTable is a complete type, because destroying or moving a feature may
// destroy the table it owns.
FeatureDef::FeatureDef() = default;
FeatureDef::~FeatureDef() = default;
FeatureDef::FeatureDef(FeatureDef&&) noexcept = default;
FeatureDef& FeatureDef::operator=(FeatureDef&&) noexcept = default;

// Width in bytes of the attribute's column in a new table.
int FeatureAttributeDef::ColumnWidth() const
{
    switch (kind) {
    case AttrNumber: {
        // Both limits are printed because a negative minimum can be the longer one. With 2
        // decimals, -100 to 50 gives 7 and 5 characters, and with the spare one a width of 8.
        const int a = int(QString::asprintf("%.*f", number.decimals, number.minimum).size());
        const int b = int(QString::asprintf("%.*f", number.decimals, number.maximum).size());
        return std::clamp(std::max(a, b) + 1, 1, kMaxNumberWidth);
    }
    case AttrText: return std::clamp(text.maxLength, 1, kMaxCharWidth);
    case AttrList: {
        int longest = 0;
        // Counted in UTF-8 bytes, not characters, since an accented letter takes more than one
        // byte in the column.
        for (const FeatureListItem& i : items)
            longest = std::max(longest, int(i.text.toUtf8().size()));
        return std::clamp(longest, 1, kMaxCharWidth);
    }
    case AttrLogical: return 1;
    }
    return 1;
}

CFeatureDB::CFeatureDB(const QString& projectFolder) : m_folder(projectFolder)
{
    ResetPending();
}

CFeatureDB::~CFeatureDB()
{
    ClearFeatures(1);
    ClearFeatures(0);
}

// Destroys the definitions along with any table they hold, so FeatureDef pointers handed out
// earlier for this list are no longer valid.
void CFeatureDB::ClearFeatures(int isPoint)
{
    List(isPoint).clear();
}

// ---------------------------------------------------------------- the list

QString CFeatureDB::GetCsvField(const QString& line, int n)
{
    if (line.isEmpty() || n < 0)
        return QString();
    const int count = int(line.count(QLatin1Char(','))) + 1;
    // Only a field that a comma ends is read.
    if (n >= count - 1)
        return QString();
    // In "a,b,c" field 0 is a and field 1 is b, while field 2 is empty because no comma ends it.
    // Quotes have no special meaning, so a comma cannot be part of a value.
    int start = 0;
    for (int i = 0; i < n; ++i)
        start = int(line.indexOf(QLatin1Char(','), start)) + 1;
    const int end = int(line.indexOf(QLatin1Char(','), start));
    return line.mid(start, end - start);
}

int CFeatureDB::GetCsvInt(const QString& line, int n)
{
    // A missing field or one without a leading number gives 0, which callers cannot tell from a
    // written 0.
    return int(std::strtol(GetCsvField(line, n).toUtf8().constData(), nullptr, 10));
}

double CFeatureDB::GetCsvDouble(const QString& line, int n)
{
    return std::strtod(GetCsvField(line, n).toUtf8().constData(), nullptr);
}

// Turns an attribute's name into a column name: "2nd Height (m)" becomes 2ND_HEIGHT_(M), loses its
// first digit and the brackets, and is cut to the ten characters ND_HEIGHT_. Only one leading
// digit is dropped. The result may be empty or equal to another one; FinishFeature settles both.
QString CFeatureDB::MakeFieldName(const QString& name)
{
    QString out = name.toUpper();
    out.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!out.isEmpty() && out.at(0).isDigit())
        out.remove(0, 1);
    static const QString dropped = QStringLiteral("`~., ;:!@#$%^&*()-+={}[]<>\\");
    QString kept;
    for (QChar c : out)
        if (!dropped.contains(c))
            kept += c;
    return kept.left(10);
}

QByteArray CFeatureDB::FitUtf8(const QString& text, int bytes)
{
    QByteArray b = text.toUtf8();
    if (b.size() <= bytes)
        return b;
    // Steps back over UTF-8 continuation bytes so that no character is split: with a limit of 10
    // and a two-byte letter in bytes 9 and 10, the cut moves to 9 and the letter goes entirely.
    int cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(b[cut]) & 0xC0) == 0x80)
        --cut;
    b.truncate(cut);
    return b;
}

// A second HEIGHT becomes HEIGHT_1 and a third HEIGHT_2. Names are compared without regard to case
// because MapColumns finds columns that way. The loop ends because the taken names are finite.
QString CFeatureDB::UniqueFieldName(const QString& wanted, const QStringList& taken)
{
    const QString name = wanted.isEmpty() ? QStringLiteral("FIELD") : wanted;
    const QString whole = QString::fromUtf8(FitUtf8(name, FieldNameBytes));
    if (!taken.contains(whole, Qt::CaseInsensitive))
        return whole;
    for (int k = 1;; ++k) {
        const QString suffix = QStringLiteral("_%1").arg(k);
        // The name is shortened to make room for the suffix, so the result stays within the limit
        // however long the number grows.
        const QString candidate = QString::fromUtf8(FitUtf8(name, FieldNameBytes - int(suffix.size()))) + suffix;
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

bool CFeatureDB::IsLatin1Name(const QString& name)
{
    // Control characters are refused as well, both below 0x20 and from 0x7F to 0x9F. An empty name
    // passes and later becomes FIELD.
    for (QChar c : name)
        if (c.unicode() > 0xFF || c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return false;
    return true;
}

void CFeatureDB::FinishFeature(FeatureDef& feature, int isPoint)
{
    // The Shapefile export writes the names in ISO-8859-1: a name it could
    // only spoil is refused here, where the list can still be mended.
    std::vector<FeatureAttributeDef> kept;
    for (FeatureAttributeDef& a : feature.attributes) {
        if (!IsLatin1Name(a.fieldName)) {
            m_rejectedAttributes << QStringLiteral("%1: %2").arg(feature.name, a.name);
            continue;
        }
        kept.push_back(std::move(a));
    }
    feature.attributes = std::move(kept);
    // Two attributes alike in their first ten letters would share a column.
    QStringList taken{QString::fromLatin1(KeyColumn(isPoint))};
    for (FeatureAttributeDef& a : feature.attributes) {
        // The cut name without a suffix is kept so that MapColumns can still match tables whose
        // columns were not made unique. It has to be taken before the next line changes fieldName.
        a.olderColumn = a.fieldName.toUtf8().left(FieldNameBytes);
        a.fieldName = UniqueFieldName(a.fieldName, taken);
        taken << a.fieldName;
    }
}

// Accepts a single file name only: separators, a drive colon, control characters and two dots in a
// row are refused, so "a..b" fails although it names no parent folder.
bool CFeatureDB::IsPlainTableName(const QString& name)
{
    if (name.isEmpty() || name.size() > MaxTableName || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    return true;
}

QString CFeatureDB::TablePath(const FeatureDef& feature) const
{
    return QDir(m_folder).filePath(feature.tableName + QStringLiteral(".dbf"));
}

bool CFeatureDB::LoadFeatureList(const QString& fileName, int isPoint)
{
    // The old list goes before the file is opened, so a file that cannot be read leaves the list
    // empty.
    ClearFeatures(isPoint);
    m_rejected.clear();
    m_rejectedAttributes.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<FeatureDef>& list = List(isPoint);
    int defined = 0; // headers taken, rejected ones included, for the numbering
    bool expectHeader = false;
    // Points into the list and may dangle once the list grows; each accepted header therefore sets
    // it anew right after push_back, and every line starting with $ clears it.
    FeatureDef* current = nullptr;
    while (!in.atEnd()) {
        // Read whole, however long.
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('$'))) {
            current = nullptr;
            expectHeader = false;
            if (line.startsWith(QLatin1String("$F"))) {
                const int n = int(std::strtol(line.mid(2).toUtf8().constData(), nullptr, 10));
                // Blocks must be numbered without gaps: after $F1 a $F3 is skipped with all its
                // lines, because 2 is expected, and a later $F2 is still taken.
                expectHeader = n == defined + 1;
            }
            continue;
        }
        if (expectHeader) {
            expectHeader = false;
            ++defined;
            FeatureDef f;
            f.name = GetCsvField(line, 0);
            const int geometry = GetCsvInt(line, 2);
            f.shapeType = geometry == 2 ? 13 : geometry == 3 ? 15 : 11;
            f.tableName = GetCsvField(line, 6);
            if (f.tableName.isEmpty())
                f.tableName = f.name;
            if (!isPoint) {
                // The suffix keeps a figure table apart from the point table of the same feature,
                // as both lists are read from one file.
                if (!f.tableName.contains(QLatin1String("_figures")))
                    f.tableName += QStringLiteral("_figures");
                if (f.shapeType == 11)
                    f.shapeType = 13;
            }
            // Table names come from the file and become paths.
            if (!IsPlainTableName(f.tableName) || !qvfile::LiesInFolder(TablePath(f), m_folder)) {
                // The current feature stays null, so the attribute lines of a refused feature are
                // passed over up to the next header.
                m_rejected << f.name;
                continue;
            }
            list.push_back(std::move(f));
            current = &list.back();
            continue;
        }
        if (!current)
            continue;
        const int code = GetCsvInt(line, 0);
        FeatureAttributeDef* last = current->attributes.empty() ? nullptr : &current->attributes.back();
        FeatureAttributeDef a;
        a.name = GetCsvField(line, 1);
        switch (code) {
        case 1:
            a.kind = AttrText;
            a.fieldName = MakeFieldName(a.name);
            a.text.maxLength = GetCsvInt(line, 2);
            current->attributes.push_back(std::move(a));
            break;
        case 2:
            a.kind = AttrNumber;
            a.fieldName = MakeFieldName(a.name);
            // The count is used both as a print precision and as the column's decimals, so a
            // negative or huge value from the file must not get through.
            a.number.decimals = std::clamp(GetCsvInt(line, 2), 0, 15);
            // The file gives the maximum before the minimum.
            a.number.maximum = GetCsvDouble(line, 3);
            a.number.minimum = GetCsvDouble(line, 4);
            a.number.defaultValue = a.number.value = GetCsvDouble(line, 5);
            current->attributes.push_back(std::move(a));
            break;
        case 3: {
            a.kind = AttrList;
            a.fieldName = MakeFieldName(a.name);
            // Field 2 is the item count, field 3 the default item counted from 1, and from field 4
            // on each item takes three fields, text first. With "3,Kind,2,2,Oak,0,0,Elm,0,0," the
            // items are Oak from field 4 and Elm from field 7, and Elm is the default.
            const int n = std::max(0, GetCsvInt(line, 2));
            const int def = GetCsvInt(line, 3);
            for (int i = 0; i < n; ++i) {
                const QString text = GetCsvField(line, 4 + 3 * i);
                const int k = std::max(0, GetCsvInt(line, 5 + 3 * i));
                const int isDefault = def == i + 1 ? 1 : 0;
                if (k == 0) {
                    a.items.push_back({text, isDefault, isDefault});
                    continue;
                }
                // An item with sub-entries is replaced by one item for each:
                // "3,Tree,1,1,Oak,2,0,Old,Young," gives "Oak - Old" and "Oak - Young". Only the
                // first of them can be the default.
                for (int j = 0; j < k; ++j) {
                    const int first = j == 0 ? isDefault : 0;
                    a.items.push_back({text + QStringLiteral(" - ") + GetCsvField(line, 4 + 3 * n + j), first, first});
                }
            }
            current->attributes.push_back(std::move(a));
            break;
        }
        case 500:
            a.kind = AttrLogical;
            // The column name is given in the line itself and does not pass through MakeFieldName.
            a.fieldName = GetCsvField(line, 2);
            a.mode = GetCsvInt(line, 3);
            a.logical.defaultValue = a.logical.value = GetCsvField(line, 4) == QLatin1String("TRUE") ? 1 : 0;
            current->attributes.push_back(std::move(a));
            break;
        case 100:
            // Only a text attribute takes a default text.
            if (last && last->kind == AttrText) {
                // Replaces the column name made from the attribute's name, so the final name is
                // known only after the modifiers.
                last->fieldName = GetCsvField(line, 1);
                last->mode = GetCsvInt(line, 2);
                last->text.defaultValue = last->text.value = GetCsvField(line, 3);
            }
            break;
        case 200:
        case 300:
            if (last) {
                last->fieldName = GetCsvField(line, 1);
                last->mode = GetCsvInt(line, 2);
            }
            break;
        default: break;
        }
    }
    // Modifier lines may rename a column until the feature's last line.
    for (FeatureDef& f : list)
        FinishFeature(f, isPoint);
    // Both lists come from the one file: told once, with the points.
    if (isPoint && !m_rejectedAttributes.isEmpty())
        Tell(CLoadStr(TextNoKeyTitle), CLoadStr(TextBadFieldNames).arg(m_rejectedAttributes.join(QStringLiteral(", "))));
    return true;
}

// Compares addresses, not names: a copy of a feature, or a null pointer, gives -1.
int CFeatureDB::IndexOf(const FeatureDef* feature, int isPoint) const
{
    const std::vector<FeatureDef>& list = List(isPoint);
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == feature)
            return int(i);
    return -1;
}

// Out of range gives null, including the -1 that stands for no feature.
FeatureDef* CFeatureDB::GetFeature(int index, int isPoint)
{
    std::vector<FeatureDef>& list = List(isPoint);
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

// Forgets the last search and the choice waiting to be stored. CommitRecord ends with this on
// every path, so nothing carries over to the next point.
void CFeatureDB::ResetPending()
{
    foundFeature = -1;
    chosenFeature = -1;
    foundRecord = -1;
    pendingKey.clear();
    pendingCode.clear();
}

void CFeatureDB::ResetToDefaults(FeatureDef* feature)
{
    if (!feature)
        return;
    for (FeatureAttributeDef& a : feature->attributes) {
        a.number.value = a.number.defaultValue;
        a.text.value = a.text.defaultValue;
        for (FeatureListItem& i : a.items)
            i.isSelected = i.isDefault;
        a.logical.value = a.logical.defaultValue;
    }
}

// ---------------------------------------------------------------- tables

int CFeatureDB::OpenTable(FeatureDef* feature, QString* error, bool readOnly)
{
    if (!feature || (feature->table && feature->table->IsOpen()))
        return 0;
    const QString path = TablePath(*feature);
    if (!QFileInfo::exists(path))
        return 0;
    auto table = std::make_unique<CDbfTable>();
    bool opened = table->Open(path, readOnly);
    // A reader leaves the file untouched, unless it has deleted records to
    // pack away first, so that record numbers hold for a later write.
    if (opened && readOnly && table->DeletedCount() > 0) {
        table->Close();
        opened = table->Open(path, false);
    }
    if (!opened) {
        if (error)
            *error = QString::fromLatin1(LockText);
        return 0;
    }
    // Deleted records never accumulate; a table without any is not rewritten.
    if (table->DeletedCount() > 0 && !table->Pack()) {
        if (error)
            *error = QString::fromLatin1(LockText);
        table->Close();
        return 0;
    }
    // Handed over last, so a failure above leaves the feature without a half-opened table.
    feature->table = std::move(table);
    return 1;
}

void CFeatureDB::CloseTable(FeatureDef* feature)
{
    if (feature && feature->table) {
        feature->table->Close();
        feature->table.reset();
    }
}

bool CFeatureDB::CreateTable(FeatureDef* feature, int isPoint)
{
    if (!feature || (feature->table && feature->table->IsOpen()))
        return false;
    QList<CDbfTable::Field> fields;
    // The key is the first column and the attributes follow in list order. Readers do not count on
    // that order but go through MapColumns.
    fields.append({QByteArray(KeyColumn(isPoint)), 'C', 32, 0});
    for (const FeatureAttributeDef& a : feature->attributes)
        fields.append({a.fieldName.toUtf8(), ColumnType(a.kind), a.ColumnWidth(),
                       a.kind == AttrNumber ? a.number.decimals : 0});
    auto table = std::make_unique<CDbfTable>();
    if (!table->Create(TablePath(*feature), fields))
        return false;
    feature->table = std::move(table);
    return true;
}

// Fills columns with the key's column first and attribute n at place n + 1. Every attribute needs
// a column of matching name and type. On a failure the columns found so far remain, and
// ReadRecordFields relies on that.
bool CFeatureDB::MapColumns(const FeatureDef& feature, int isPoint, std::vector<int>& columns, QString* why) const
{
    columns.clear();
    const CDbfTable* t = feature.table.get();
    if (!t || !t->IsOpen())
        return false;
    const int key = t->FieldIndex(KeyColumn(isPoint));
    if (key < 0) {
        if (why)
            *why = QString::fromLatin1(KeyColumn(isPoint));
        return false;
    }
    std::vector<QByteArray> names;
    for (int i = 0; i < t->FieldCount(); ++i)
        names.push_back(t->FieldAt(i).name);
    std::vector<bool> used(names.size(), false);
    used[size_t(key)] = true;
    columns.push_back(key);
    // The first free column of the name: a table of an older program may
    // hold one name twice, and each of them belongs to its own attribute.
    auto find = [&](const QByteArray& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (!used[i] && names[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (const FeatureAttributeDef& a : feature.attributes) {
        int i = find(a.fieldName.toUtf8());
        // Take two attributes DESCRIPTIO and DESCRIPT_1 and a table with two columns named
        // DESCRIPTIO. The first attribute takes the first column; the second finds no DESCRIPT_1,
        // falls back to its older name and gets the second column, as the first is marked used.
        if (i < 0 && !a.olderColumn.isEmpty())
            i = find(a.olderColumn);
        if (i < 0 || t->FieldType(i) != ColumnType(a.kind)) {
            if (why)
                *why = a.fieldName;
            return false;
        }
        used[size_t(i)] = true;
        columns.push_back(i);
    }
    return true;
}

bool CFeatureDB::ColumnsFit(const FeatureDef& feature, int isPoint, QString* why) const
{
    std::vector<int> columns;
    return MapColumns(feature, isPoint, columns, why);
}

// Writes the key and the values now held in the definition. It stops at the first failure and may
// leave the record partly written; undoing that is up to the caller, and so is Flush.
bool CFeatureDB::WriteRecordFields(FeatureDef* feature, int record, const QString& key, int isPoint)
{
    std::vector<int> columns;
    if (!feature || !MapColumns(*feature, isPoint, columns, nullptr))
        return false;
    CDbfTable& t = *feature->table;
    if (!t.WriteString(record, columns[0], key))
        return false;
    for (size_t n = 0; n < feature->attributes.size(); ++n) {
        const FeatureAttributeDef& a = feature->attributes[n];
        const int i = columns[n + 1];
        bool ok = true;
        switch (a.kind) {
        case AttrNumber: ok = t.WriteDouble(record, i, a.number.value); break;
        case AttrText: ok = t.WriteString(record, i, a.text.value); break;
        case AttrList: {
            QString chosen;
            // With several items selected the last one is stored; with none the column is written
            // empty.
            for (const FeatureListItem& item : a.items)
                if (item.isSelected)
                    chosen = item.text;
            ok = t.WriteString(record, i, chosen);
            break;
        }
        case AttrLogical: ok = t.WriteString(record, i, a.logical.value ? QStringLiteral("T") : QStringLiteral("F")); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CFeatureDB::AppendRecord(FeatureDef* feature, const QString& key, int isPoint)
{
    // Checked before anything is written, so a table with unsuitable columns does not gain a
    // record.
    if (!feature || !ColumnsFit(*feature, isPoint, nullptr))
        return false;
    CDbfTable& t = *feature->table;
    // The new record's number is the present count, one past the last record.
    const int record = t.RecordCount();
    // All or nothing: a record that could not be written whole goes again.
    if (!WriteRecordFields(feature, record, key, isPoint) || !t.Flush()) {
        // The count tells whether a record was really added; without that check there might be
        // nothing to delete.
        if (record < t.RecordCount() && t.Delete(record))
            t.Pack();
        return false;
    }
    return true;
}

// Overwrites the record that the last FindRecord located, so this feature must be the one it was
// found in. The range check covers a table that has become shorter since.
bool CFeatureDB::UpdateRecord(FeatureDef* feature, const QString& key, int isPoint)
{
    if (!feature || !feature->table || foundRecord < 0 || foundRecord >= feature->table->RecordCount())
        return false;
    return WriteRecordFields(feature, foundRecord, key, isPoint) && feature->table->Flush();
}

bool CFeatureDB::DeleteRecord(FeatureDef* feature)
{
    if (!feature || !feature->table || foundRecord < 0 || foundRecord >= feature->table->RecordCount())
        return false;
    // Packing renumbers the records that follow, so foundRecord must not be used again after this.
    return feature->table->Delete(foundRecord) && feature->table->Pack();
}

// Loads a record into the definition's current values, replacing what was there. False means that
// not every attribute had a column; the values that were read stay in place.
bool CFeatureDB::ReadRecordFields(FeatureDef* feature, int record, int isPoint)
{
    if (!feature || !feature->table || !feature->table->IsOpen())
        return false;
    std::vector<int> columns;
    const bool whole = MapColumns(*feature, isPoint, columns, nullptr);
    const CDbfTable& t = *feature->table;
    // The attributes before a missing column are read all the same.
    for (size_t n = 0; n + 1 < columns.size(); ++n) {
        FeatureAttributeDef& a = feature->attributes[n];
        const int i = columns[n + 1];
        switch (a.kind) {
        case AttrNumber: a.number.value = t.ReadDouble(record, i); break;
        case AttrText: a.text.value = t.ReadString(record, i); break;
        case AttrList: {
            const QString text = t.ReadString(record, i);
            // A stored text that matches no item leaves nothing selected, for example after the
            // item was renamed in the feature list.
            for (FeatureListItem& item : a.items)
                item.isSelected = item.text == text ? 1 : 0;
            break;
        }
        case AttrLogical: {
            const QString v = t.ReadString(record, i);
            a.logical.value = v.size() == 1 && QStringLiteral("TtYy").contains(v.at(0)) ? 1 : 0;
            break;
        }
        }
    }
    return whole;
}

// Searches the tables in list order and stops at the first record with the key. Success also loads
// its values into the definition and sets foundFeature and foundRecord; otherwise those and *out
// are left as they were.
bool CFeatureDB::FindRecord(const QString& key, int isPoint, FeatureDef** out)
{
    QString error;
    std::vector<FeatureDef>& list = List(isPoint);
    for (size_t n = 0; n < list.size(); ++n) {
        FeatureDef* f = &list[n];
        if (!OpenTable(f, &error, true))
            continue;
        CDbfTable& t = *f->table;
        const int keyColumn = t.FieldIndex(KeyColumn(isPoint));
        if (keyColumn < 0) {
            CloseTable(f);
            return false;
        }
        for (int r = 0; r < t.RecordCount(); ++r) {
            if (t.IsDeleted(r) || t.ReadString(r, keyColumn) != key)
                continue;
            if (out)
                *out = f;
            foundFeature = int(n);
            ReadRecordFields(f, r, isPoint);
            foundRecord = r;
            CloseTable(f);
            return true;
        }
        CloseTable(f);
    }
    // A table that could not be opened is reported only when the search ends without a match,
    // since the key may be in that very table.
    if (!error.isEmpty())
        Tell(QString::fromLatin1(AccessErrorTitle), error);
    return false;
}

// Takes the record number from foundRecord, so featureIndex has to be the feature of that same
// search.
bool CFeatureDB::DeleteFound(int featureIndex, int isPoint)
{
    FeatureDef* old = GetFeature(featureIndex, isPoint);
    if (!old || !OpenTable(old, nullptr))
        return false;
    const bool done = DeleteRecord(old);
    CloseTable(old);
    return done;
}

// Carries out the choice pending for a key. A chosenFeature of -2, an empty key or no loaded list
// changes nothing, -1 removes the stored record, and an index stores the values under that
// feature. Returns 0 only when the values could not be stored, and the user is then told.
int CFeatureDB::CommitRecord(const QString& key, int isPoint)
{
    int result = 1;
    if (chosenFeature == -2 || !m_loaded || key.isEmpty()) {
        ResetPending();
        return result;
    }
    if (chosenFeature == -1) {
        if (foundFeature != -1)
            DeleteFound(foundFeature, isPoint);
        ResetPending();
        return result;
    }
    FeatureDef* chosen = GetFeature(chosenFeature, isPoint);
    bool ok = false;
    if (chosen) {
        const bool opened = OpenTable(chosen, nullptr) == 1;
        // A table that is there but does not open is not made again.
        if (opened || (!QFileInfo::exists(TablePath(*chosen)) && CreateTable(chosen, isPoint))) {
            if (foundFeature == -1) {
                ok = AppendRecord(chosen, key, isPoint);
            } else if (foundFeature == chosenFeature) {
                ok = UpdateRecord(chosen, key, isPoint);
            } else {
                // On a change of feature the new record is written first and the old one deleted
                // only after that worked, so a failure cannot lose the stored values.
                ok = AppendRecord(chosen, key, isPoint);
                CloseTable(chosen);
                if (ok)
                    DeleteFound(foundFeature, isPoint);
            }
        }
        CloseTable(chosen);
    }
    if (!ok) {
        Tell(QString::fromLatin1(AccessErrorTitle),
             CLoadStr(TextNotStored).arg(key, chosen ? chosen->name : QString()));
        result = 0;
    }
    ResetPending();
    return result;
}

// Works on the point list only. The search results are reset afterwards because the record they
// name is gone, while the pending choice is kept.
void CFeatureDB::DeleteRecordByKey(const QString& pointId)
{
    if (pointId.isEmpty() || !FindRecord(pointId, 1, nullptr))
        return;
    DeleteFound(foundFeature, 1);
    foundFeature = -1;
    foundRecord = -1;
}

// On entry *feature may name a feature already chosen, which skips the search; on return it is the
// feature selected in the dialog, or null after a cancel. The result is 1 only when the dialog was
// closed with OK.
int CFeatureDB::EditAttributes(int mode, int isPoint, const QString& key, const QString& code, FeatureDef** feature)
{
    if (!m_loaded || key.isEmpty()) {
        if (feature)
            *feature = nullptr;
        return 0;
    }
    FeatureDef* shown = feature ? *feature : nullptr;
    int found = 0;
    if (shown) {
        // The caller's dialog chose this feature earlier for the same point.
        chosenFeature = -1;
        pendingKey.clear();
        pendingCode.clear();
    } else {
        found = FindRecord(key, isPoint, &shown) ? 1 : 0;
        if (mode == 1 && found) {
            chosenFeature = -1;
            pendingKey.clear();
            pendingCode.clear();
        } else {
            // A choice left over from another key is dropped, while asking again for the same key
            // keeps it.
            if (key != pendingKey) {
                foundFeature = -1;
                chosenFeature = -1;
                pendingKey = key;
            }
            pendingCode = code;
        }
    }
    QString title;
    if (key.isEmpty())
        title = CLoadStr(TextNoKeyTitle);
    else
        title = CLoadStr(isPoint ? TextPointTitle : TextFigureTitle) + key;
    CFeatureDlg dlg(this, isPoint, title, shown, found);
    const bool ok = dlg.DoModal() == IDOK;
    if (feature)
        *feature = ok ? dlg.GetSelectedFeature() : nullptr;
    return ok ? 1 : 0;
}

void CFeatureDB::FillFeatureCombo(CComboEx* combo, int isPoint, const FeatureDef* preselected)
{
    if (!combo)
        return;
    combo->ResetContent();
    // The first entry carries -1, the value that chosenFeature uses for no feature.
    combo->SetItemData(combo->AddString(CLoadStr(TextNoFeature)), -1);
    if (!m_loaded)
        return;
    const std::vector<FeatureDef>& list = List(isPoint);
    int select = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const int at = combo->AddString(list[i].name);
        // The list index is stored with the entry because the entry's position differs from it:
        // the no-feature entry is in the list as well.
        combo->SetItemData(at, std::intptr_t(i));
        // The pending code preselects a feature of that name only when the caller gave none. If
        // neither matches, the no-feature entry at 0 stays selected.
        if (!preselected && list[i].name.compare(pendingCode, Qt::CaseInsensitive) == 0 && !pendingCode.isEmpty())
            select = at;
        if (preselected == &list[i])
            select = at;
    }
    combo->SetCurSel(select);
}
