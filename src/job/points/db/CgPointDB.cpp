/*
 * Keeps the job's points as records of a DBF table and turns each record back into a point.
 * Opening ties our fields to the table's columns by name; after that, calls that find or step
 * choose a current record, and reading, updating and deleting act on it. Adding a record either
 * writes it at once or hands its values to an appender that writes them later, so the other calls
 * settle that work before they look at the table. A look-up from names to record numbers is made
 * on first use or by a load, kept in step by the writes, and made afresh after a failed one.
 */
#include "job/points/db/CgPointDB.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "job/points/db/JobPoint.h"
#include "tools/AtomicFile.h"
#include "tools/QvConst.h"

namespace {

// One column of our layout. The width counts every character of a number, sign and decimal point
// included: 20 with 6 decimals leaves 13 for the sign and the whole part.
struct FieldDef
{
    const char* name;
    char type;
    int width;
    int decimals;
};

// The F constants index this table, so its order must agree with theirs. The relation calls number
// the same rows from 1: their field 3 is NORTH, at index 2.
const FieldDef kFields[CCgPointDB::FieldCountV2] = {
    {"PNTID", 'C', 32, 0},     {"DESC", 'C', 64, 0},     {"NORTH", 'N', 20, 6},   {"EAST", 'N', 20, 6},
    {"ELEV", 'N', 20, 6},      {"CODE", 'C', 32, 0},     {"PNTSURV", 'N', 4, 0},  {"GEOMETRY", 'N', 4, 0},
    {"DTMATTR", 'N', 4, 0},    {"TIMESTAMP", 'C', 19, 0}, {"STATE", 'C', 16, 0},  {"ROLE", 'N', 4, 0},
    {"ZONE", 'N', 6, 0},       {"STAKEORD", 'N', 9, 0}, {"NOTE", 'C', 64, 0},
};

QList<CDbfTable::Field> layout()
{
    QList<CDbfTable::Field> out;
    for (const FieldDef& f : kFields) {
        out.append({QByteArray(f.name), f.type, f.width, f.decimals});
    }
    return out;
}

// A coordinate another program keeps as text is compared by width: a text
// narrower than our number would cut every value written to it, and the
// upgrade makes it a number field of ours. Other kinds stay as they are.
bool isCoordinate(int field)
{
    return field == CCgPointDB::FNorth || field == CCgPointDB::FEast || field == CCgPointDB::FElev;
}

// True sends the table to the upgrade: NORTH as a number of 16 with 3 decimals is narrower than
// ours of 20 with 6. Type F counts as a number like N. Any other difference of kind answers false,
// and the column is used as it is.
bool narrowerThanOurs(int field, const CDbfTable::Field& theirs, const FieldDef& ours)
{
    if (isCoordinate(field) && theirs.type == 'C')
        return theirs.width < ours.width;
    const bool sameKind = theirs.type == ours.type || (ours.type == 'N' && theirs.type == 'F');
    return sameKind && (theirs.width < ours.width || theirs.decimals < ours.decimals);
}

} // namespace

const char* CCgPointDB::FieldName(int field)
{
    return field >= 0 && field < FieldCountV2 ? kFields[field].name : "";
}

// Until mapFields has run, -1 stands for a column not found, and a bound of 0 lets no number pass
// laysOut, since no absolute value lies below 0.
CCgPointDB::CCgPointDB()
{
    std::fill(std::begin(m_fields), std::end(m_fields), -1);
    std::fill(std::begin(m_numberAsText), std::end(m_numberAsText), false);
    std::fill(std::begin(m_width), std::end(m_width), 0);
    std::fill(std::begin(m_below), std::end(m_below), 0.0);
}

CCgPointDB::~CCgPointDB() { DBClose(); }

// Finds each field's column in the open table and keeps what the hand-over needs of it, so that
// handOver can judge a value without asking the table. Returns how many fields have no column.
int CCgPointDB::mapFields()
{
    int missing = 0;
    for (int i = 0; i < FieldCountV2; ++i) {
        m_fields[i] = m_table.FieldIndex(kFields[i].name);
        m_numberAsText[i] = kFields[i].type == 'N' && m_table.FieldType(m_fields[i]) == 'C';
        const CDbfTable::Field f = m_table.FieldAt(m_fields[i]);
        m_width[i] = f.width;
        // The whole part's digits and a sign in what the field leaves them,
        // with a margin for the rounding of the last decimal.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
        // For a width of 20 with 6 decimals the room is 20 - 7 - 1 = 12 digits and the bound
        // 999999999999; for a width of 4 without decimals it is 3 digits and 999. No room, or 15
        // digits and more, gives 0, which keeps the field's numbers off the hand-over.
        const int room = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1;
        m_below[i] = room > 0 && room < 15 ? kPow10[room] - 1 : 0.0;
        if (m_fields[i] < 0) {
            ++missing;
        }
    }
    return missing;
}

// Reads the name of every live record once, for the look-up and for m_names. Besides the first
// use, it runs after a failed write, when the look-up may no longer match the records.
void CCgPointDB::buildIndex() const
{
    m_indexPending = false;
    m_index.clear();
    for (Read& f : m_read) {
        f.valid = false;
    }
    const int n = m_table.RecordCount();
    m_index.reserve(n);
    // Indexed by record number, so deleted records keep an empty entry; fill takes an empty name
    // as not known and reads the table.
    m_names.assign(size_t(n), QString());
    for (int r = 0; r < n; ++r) {
        if (m_table.IsDeleted(r)) {
            continue;
        }
        m_names[size_t(r)] = m_table.ReadString(r, m_fields[FId]);
        indexName(m_names[size_t(r)], r);
    }
}

// Lets a load that reads all the names anyway fill the look-up itself, which spares the separate
// pass of buildIndex. False means the look-up is already there and must not be filled again. The
// pending flag stays set here.
bool CCgPointDB::BeginIndexFromLoad()
{
    m_appender.Settle();
    if (!m_indexPending) {
        return false;
    }
    m_index.clear();
    m_index.reserve(m_table.RecordCount() - m_table.DeletedCount());
    return true;
}

// Status 0 is open, 1 an older layout that DBUpgrade can convert, 2 no such file, 3 a file that
// cannot be opened or is no point database. On any failure the table is left closed and the text
// goes both to error and to m_error.
int CCgPointDB::DBOpen(const QString& path, int& status, QString& error)
{
    DBClose();
    m_error.clear();
    if (!QFileInfo::exists(path)) {
        status = 2;
        m_error = error = QStringLiteral("The point database %1 does not exist.").arg(path);
        return 0;
    }
    if (!m_table.Open(path)) {
        status = 3;
        m_error = error = m_table.LastError();
        return 0;
    }
    mapFields();
    // Comes before the layout check: a table without these three fields would otherwise be
    // reported as an older layout and offered for upgrade.
    if (m_fields[FId] < 0 || m_fields[FNorth] < 0 || m_fields[FEast] < 0) {
        m_table.Close();
        status = 3;
        m_error = error = QStringLiteral("%1 is not a point database: it has no fields PNTID, NORTH and EAST.").arg(path);
        return 0;
    }
    for (int i = 0; i < FieldCountV2; ++i) {
        if (m_fields[i] < 0 || narrowerThanOurs(i, m_table.FieldAt(m_fields[i]), kFields[i])) {
            // A narrower field would round a coordinate or cut a text on
            // every write; the upgrade widens it and keeps a backup.
            m_table.Close();
            status = 1;
            m_error = error = QStringLiteral("The point database %1 has an older layout.").arg(path);
            return 0;
        }
    }
    // Its first use makes the look-up, unless a load makes it first.
    m_index.clear();
    dropNames();
    m_indexPending = true;
    // No record is current after opening: RecNext and RecPrev answer 0 until another call has
    // chosen one.
    m_current = -1;
    m_found = -1;
    status = 0;
    return 1;
}

// Works in three steps: merge our layout with the old table's columns, keep a backup, then rewrite
// record by record through copy. The checks of the old table's contents all come in the first
// step, so a refused table has been neither backed up nor rewritten.
int CCgPointDB::DBUpgrade(const QString& path)
{
    DBClose();
    m_error.clear();
    // A table made by another program keeps every column it has, and ours
    // never narrow its values: a coordinate is not rounded, a text not cut.
    QList<CDbfTable::Field> fields = layout();
    QList<int> from; // old field of each new one, or -1
    {
        // The block ends this handle's life before the backup and the rewrite turn to the same
        // path.
        CDbfTable old;
        if (!old.Open(path, true)) {
            m_error = old.LastError();
            return 0;
        }
        for (int i = 0; i < FieldCountV2; ++i) {
            const int f = old.FieldIndex(kFields[i].name);
            from.append(f);
            if (f < 0)
                continue;
            const CDbfTable::Field theirs = old.FieldAt(f);
            CDbfTable::Field& ours = fields[i];
            if (theirs.type == ours.type || (ours.type == 'N' && theirs.type == 'F')) {
                // Width and decimals are widened each on its own: theirs of 18 with 8 decimals
                // against ours of 20 with 6 gives 20 with 8.
                ours.width = std::max(ours.width, theirs.width);
                ours.decimals = std::max(ours.decimals, theirs.decimals);
            } else if (isCoordinate(i) && theirs.type == 'C') {
                // A coordinate kept as text becomes a number field that holds
                // each value whole; one that does not read as a number
                // ("n/a" must not become 0) refuses the conversion.
                for (int r = 0; r < old.RecordCount(); ++r) {
                    // A deleted record counts as empty, so an unreadable value left in one does
                    // not stop the conversion.
                    const QString text = old.IsDeleted(r) ? QString() : old.ReadString(r, f).trimmed();
                    if (text.isEmpty())
                        continue;
                    bool number = false;
                    // Both tests are needed: text that is no number converts to a finite 0 and
                    // only clears the flag, while "inf" and "nan" convert with the flag set. The
                    // flag is filled by the call in the first test, so that one must stay first.
                    if (!std::isfinite(text.toDouble(&number)) || !number) {
                        m_error = QStringLiteral("The point database %1 was not converted: the %2 value \"%3\" of "
                                                 "point %4 is not a number.")
                                      .arg(path, QLatin1String(ours.name), text,
                                           from[FId] >= 0 ? old.ReadString(r, from[FId]).trimmed() : QString());
                        return 0;
                    }
                    // "1234.56789012" has its point at index 4 of 13 characters, so it asks for 13
                    // - 4 - 1 = 8 decimals. In a number with an exponent the digits after the
                    // point do not tell the decimals, so it asks for none.
                    const qsizetype point = text.indexOf(u'.');
                    if (point >= 0 && !text.contains(u'e', Qt::CaseInsensitive))
                        ours.decimals = std::max(ours.decimals, int(text.size() - point - 1));
                }
                // Keeps 13 characters for the sign and whole part however many decimals were
                // found: 8 decimals make a width of 22, and 22 - 8 - 1 = 13.
                ours.width = std::max(ours.width, ours.decimals + 14);
            }
        }
        // Columns we do not know go behind ours unchanged. An index from FieldCountV2 on therefore
        // means another program's column, which copy relies on.
        for (int f = 0; f < old.FieldCount(); ++f) {
            if (!from.contains(f)) {
                fields.append(old.FieldAt(f));
                from.append(f);
            }
        }
    }
    if (from[FId] < 0) {
        m_error = QStringLiteral("The point database %1 could not be converted.").arg(path);
        return 0;
    }
    if (qvfile::KeepBackup(path).isEmpty()) {
        m_error = QStringLiteral("The point database %1 was not converted: no backup of it could be made.").arg(path);
        return 0;
    }
    // Writes record r of the old table as record out of the new one and stops at the first field
    // that fails. Entry i of from belongs to entry i of fields, so the two lists must grow
    // together.
    auto copy = [&](const CDbfTable& old, int r, CDbfTable& fresh, int out) {
        bool ok = true;
        for (int i = 0; i < fields.size() && ok; ++i) {
            const int f = from[i];
            const char type = fields[i].type;
            if (type != 'N' && type != 'F') {
                ok = fresh.WriteString(out, i, f >= 0 ? old.ReadString(r, f) : QString());
            } else if (f < 0 || old.IsNull(r, f)) {
                // An empty coordinate stays empty, because 0 would be a real position or height;
                // so does an empty number in another program's column. Our remaining numbers
                // become 0, which fill reads as not set for survey type, role and zone.
                const bool keepEmpty = i >= FieldCountV2 || i == FNorth || i == FEast || i == FElev;
                ok = keepEmpty ? fresh.WriteNull(out, i) : fresh.WriteDouble(out, i, 0.0);
            } else if (isCoordinate(i) && old.FieldAt(f).type == 'C') {
                ok = fresh.WriteDouble(out, i, old.ReadString(r, f).trimmed().toDouble());
            } else {
                ok = fresh.WriteDouble(out, i, old.ReadDouble(r, f));
            }
        }
        return ok;
    };
    return CDbfTable::RewriteInLayout(path, fields, copy, QStringLiteral("point database"), &m_error) ? 1 : 0;
}

// Only makes the file: the new table is closed again, and DBOpen must follow before records can be
// stored.
int CCgPointDB::DBCreate(const QString& path)
{
    DBClose();
    m_error.clear();
    if (!m_table.Create(path, layout())) {
        m_error = m_table.LastError();
        return 0;
    }
    m_table.Close();
    return 1;
}

void CCgPointDB::DBClose()
{
    // What was handed over is written before the table closes.
    m_appender.End();
    // A refusal and the last laid-out record belong to this table; kept, they would be taken for
    // those of the next one opened.
    m_appender.DropRefusal();
    m_laid.Forget();
    if (m_table.IsOpen()) {
        if (m_table.DeletedCount() > 0) {
            // Packing takes the deleted records out and so renumbers those behind them. It waits
            // until closing, where the look-up and the current record are dropped right after.
            m_table.Pack();
        }
        m_table.Close();
    }
    m_index.clear();
    m_indexPending = false;
    dropNames();
    m_current = -1;
    m_found = -1;
}

// A refusal from the write-behind is reported before the table's own flush: it concerns an earlier
// RecAdd that had already answered 1, and this may be the first call able to tell the caller.
int CCgPointDB::DBFlush()
{
    if (!m_table.IsOpen()) {
        return 0;
    }
    settle();
    if (reportRefusal()) {
        return 0;
    }
    if (!m_table.Flush()) {
        m_error = m_table.LastError();
        // The records that did not reach the disk are gone from the table.
        buildIndex();
        return 0;
    }
    return 1;
}

// Goes by record order, not by name. When no live record is left, the current record stays what it
// was, so the answer must be checked before reading.
int CCgPointDB::RecFirst()
{
    settle();
    const int n = m_table.RecordCount();
    for (int r = 0; r < n; ++r) {
        if (!m_table.IsDeleted(r)) {
            m_current = r;
            return 1;
        }
    }
    return 0;
}

int CCgPointDB::RecLast()
{
    settle();
    for (int r = m_table.RecordCount() - 1; r >= 0; --r) {
        if (!m_table.IsDeleted(r)) {
            m_current = r;
            return 1;
        }
    }
    return 0;
}

// Passes over deleted records: from record 0 with 1 deleted it goes to 2. At the end the current
// record stays on the last one reached. A current record that has itself been deleted still serves
// as the starting place.
int CCgPointDB::RecNext()
{
    settle();
    const int n = m_table.RecordCount();
    for (long r = m_current + 1; m_current >= 0 && r < n; ++r) {
        if (!m_table.IsDeleted(int(r))) {
            m_current = r;
            return 1;
        }
    }
    return 0;
}

int CCgPointDB::RecPrev()
{
    settle();
    for (long r = m_current - 1; m_current >= 0 && r >= 0; --r) {
        if (!m_table.IsDeleted(int(r))) {
            m_current = r;
            return 1;
        }
    }
    return 0;
}

// Refuses a deleted record, unlike RecGoto, since a relation can still list records deleted after
// it was made.
int CCgPointDB::RelateGoto(long record)
{
    settle();
    if (record < 0 || record >= m_table.RecordCount() || m_table.IsDeleted(int(record))) {
        return 0;
    }
    m_current = record;
    return 1;
}

QString CCgPointDB::RecName() const
{
    settle();
    return m_current >= 0 ? m_table.ReadString(int(m_current), m_fields[FId]) : QString();
}

// Must run before a record is written or deleted, because fill prefers these names to the table's
// own. Swapping with an empty vector gives the memory back, which clear would not.
void CCgPointDB::dropNames()
{
    if (!m_names.empty()) {
        std::vector<QString>().swap(m_names);
    }
}

// Keeps the last decoded value of each field and reuses it while the raw bytes stay the same, so a
// run of points with one code decodes that code once. The number flag must be the same for a field
// on every call, as just one of number and text is filled. The result holds until the next read of
// that field with the same cache.
const CCgPointDB::Read& CCgPointDB::readField(const CDbfTable& table, Read* kept, int r, int field, bool number) const
{
    Read& seen = kept[field];
    int n = 0;
    const char* s = table.FieldBytes(r, m_fields[field], n);
    if (!s) {
        static const Read none;
        return none;
    }
    if (seen.valid && seen.bytes.size() == size_t(n) && std::memcmp(seen.bytes.data(), s, size_t(n)) == 0) {
        return seen;
    }
    seen.bytes.assign(s, size_t(n));
    if (number) {
        seen.number = table.ReadDouble(r, m_fields[field]);
    } else {
        seen.text = table.ReadString(r, m_fields[field]);
    }
    seen.valid = true;
    return seen;
}

int CCgPointDB::RecGet(JobPoint* p) const
{
    settle();
    if (!p || m_current < 0 || m_current >= m_table.RecordCount()) {
        return 0;
    }
    return fill(m_table, m_read, int(m_current), p);
}

struct CCgPointDB::ReadCache
{
    Read read[FieldCountV2];
};

// With beside, the reader has its own file handle and its own decoded values, apart from the
// database's m_table and m_read. Through fill it still uses the database's m_fields and m_names,
// which must not change while it reads.
CCgPointDB::Reader::Reader(const CCgPointDB& db, bool beside) : m_db(db), m_table(&db.m_table)
{
    // The look-up may wait for the load that reads with this.
    db.m_appender.Settle();
    if (beside) {
        m_cache = std::make_unique<ReadCache>();
        // A handle that sees fewer records (a header not yet rewritten)
        // reads no stretch.
        if (!db.m_table.FileHoldsAll() || !m_own.OpenBeside(db.m_table)
            || m_own.RecordCount() != db.m_table.RecordCount()) {
            m_own.Close();
        }
        m_table = &m_own;
    }
}

// Defined here, where ReadCache is a complete type: unique_ptr needs that to delete it.
CCgPointDB::Reader::~Reader() = default;

// Takes the record number directly and leaves the database's current record alone.
int CCgPointDB::Reader::Get(int record, JobPoint* p)
{
    if (!p || record < 0 || record >= m_table->RecordCount() || m_table->IsDeleted(record)) {
        return 0;
    }
    return m_db.fill(*m_table, m_cache ? m_cache->read : m_db.m_read, record, p);
}

// An empty text, or a survey type, role or zone of 0, leaves p's value untouched instead of
// clearing it. The caller should therefore pass a new point, or values from its earlier state
// remain.
int CCgPointDB::fill(const CDbfTable& table, Read* kept, int r, JobPoint* p) const
{
    auto text = [&](int f) { return readField(table, kept, r, f, false).text; };
    auto num = [&](int f) { return readField(table, kept, r, f, true).number; };
    const QString* known = size_t(r) < m_names.size() ? &m_names[size_t(r)] : nullptr;
    p->setName(known && !known->isEmpty() ? *known : table.ReadString(r, m_fields[FId]));
    const QString desc = text(FDesc);
    if (!desc.isEmpty()) {
        p->setDesc(desc);
    }
    const QString code = text(FCode);
    if (!code.isEmpty()) {
        p->setCode(code);
    }
    double north = 0, east = 0, elev = 0;
    // Northing and easting stand or fall together: if either cannot be read, both are reset, so no
    // point comes back with half a position. Writing follows the same rule through the plan flag.
    if (!table.ReadNumber(r, m_fields[FNorth], north) || !table.ReadNumber(r, m_fields[FEast], east)) {
        p->resetValue_Northing();
        p->resetValue_Easting();
    } else {
        p->setNorthing(north);
        p->setEasting(east);
    }
    if (!table.ReadNumber(r, m_fields[FElev], elev)) {
        p->resetValue_Elevation();
    } else {
        p->setElevation(elev);
    }
    const int surv = int(num(FPntSurv));
    if (surv > 0) {
        p->setPntSurv(surv);
    }
    p->SetGeometry(int(num(FGeometry)));
    p->SetDtmAttribute(int(num(FDtm)));
    const QString stamp = text(FTimeStamp);
    if (!stamp.isEmpty()) {
        p->setTimeStamp(stamp);
    }
    const int state = EnumStateType::parseString(text(FState));
    if (state >= 0) {
        p->setState(state);
    }
    const int role = int(num(FRole));
    if (role != 0) {
        p->setRole(role);
    }
    const int zone = int(num(FZone));
    if (zone > 0) {
        p->setZoneNumber(zone);
    }
    p->SetStakeOrder(long(num(FStakeOrder)));
    p->SetNote(text(FNote));
    return 1;
}

// When the name is not found, the current record stays where it was. Pass null for record when its
// number is not wanted.
int CCgPointDB::RecFind(const QString& name, long* record)
{
    settle();
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) {
        return 0;
    }
    m_current = it.value();
    m_found = m_current;
    if (record) {
        *record = m_current;
    }
    return 1;
}

// Accepts a deleted record as well, and marks the record as the found one, which stepping does not
// do.
int CCgPointDB::RecGoto(long record)
{
    settle();
    if (record < 0 || record >= m_table.RecordCount()) {
        return 0;
    }
    m_current = record;
    m_found = m_current;
    return 1;
}

bool CCgPointDB::CoordinateFits(double value)
{
    // Refuses infinities and NaN, and keeps the text below well within its buffer.
    if (!std::isfinite(value) || std::fabs(value) > 1e14)
        return false;
    char text[64];
    // Measures the text as it would be written: -999999999999 gives 20 characters with its six
    // decimals and fits, -1000000000000 gives 21 and does not.
    const int n = std::snprintf(text, sizeof text, "%.*f", kFields[FNorth].decimals, value);
    return n > 0 && n <= kFields[FNorth].width;
}

// Round bounds inside what "%.6f" writes in 20 characters, the sign taking
// one.
double CCgPointDB::LowestCoordinate() { return -999999999999.0; }
double CCgPointDB::HighestCoordinate() { return 9999999999999.0; }

namespace {

// The length of the text's UTF-8 without making it; a lone surrogate counts
// as the replacement character that the conversion writes for it.
qsizetype utf8Length(QStringView text)
{
    qsizetype n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            n += 1;
        } else if (c < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is two units but one character of four bytes, so its second half is
            // skipped.
            n += 4;
            ++i;
        } else {
            n += 3;
        }
    }
    return n;
}

// Whether the text's UTF-8 takes at most width bytes. A UTF-16 unit makes
// at most three bytes, so a short name needs no count of them.
bool fitsUtf8(QStringView text, qsizetype width)
{
    // For a width of 32, up to 10 units pass at once (30 bytes at most); from 11 units on the
    // bytes are counted.
    return text.size() * 3 <= width || utf8Length(text) <= width;
}

} // namespace

// Copies the numbers out of the point, so that a record waiting in the appender does not depend on
// a point that may change or be deleted meanwhile. The coordinates are copied even when unset;
// plan and hasElev tell whether they count.
CCgPointDB::Numbers CCgPointDB::numbersOf(const JobPoint* p)
{
    Numbers n;
    n.plan = p->hasValue_Northing() && p->hasValue_Easting() && p->getNorthing() != NOVALUE && p->getEasting() != NOVALUE;
    n.north = p->getNorthing();
    n.east = p->getEasting();
    n.elev = p->getElevation();
    n.hasElev = p->hasValue_Elevation() && p->getElevation() != NOVALUE;
    n.surv = p->hasValue_PntSurv() ? p->getPntSurv() : 0;
    n.geometry = p->GetGeometry();
    n.dtm = p->GetDtmAttribute();
    n.role = p->getRoleValue();
    n.zone = p->hasValue_ZoneNumber() ? double(p->getZoneNumber()) : 0.0;
    n.stake = double(p->GetStakeOrder());
    return n;
}

int CCgPointDB::writeRecord(int r, const JobPoint* p)
{
    dropNames();
    // A name cut to fit would be another point's name when read back.
    if (!fitsUtf8(p->getName(), m_table.FieldWidth(m_fields[FId]))) {
        m_error = QStringLiteral("The point name %1 is longer than the point database's name field.").arg(p->getName());
        return 0;
    }
    // The order is that of the T constants, by which putFields picks the texts. The values hold
    // pointers into this array, so it must outlive the write below.
    const QString texts[TextCount] = {p->getName(),      p->getDesc(),
                                      p->getCode(),      p->getTimeStamp(),
                                      p->hasValue_State() ? EnumStateType::toString(p->getState()) : QString(),
                                      p->GetNote()};
    Values v;
    for (int i = 0; i < TextCount; ++i) {
        v.text[i] = &texts[i];
    }
    v.n = numbersOf(p);
    return writeValues(r, v, m_error) ? 1 : 0;
}

// Shared by the direct write and the appender's. The error goes to the string passed in, so the
// appender's side does not touch m_error.
bool CCgPointDB::writeValues(int r, const Values& v, QString& error)
{
    // Written at once; a value the plain layout cannot take (too wide, a
    // column of another type) goes field by field. Only a new record goes
    // over the last one: an old one keeps the other programs' columns it
    // holds, which a new one would take.
    if (!m_table.WriteRecord(r, [&](bool staged) { return putFields(r, v, staged); }, m_laid)) {
        error = m_table.LastError();
        return false;
    }
    return true;
}

// Runs in one of two ways: staged puts the fields into the record being laid out, otherwise each
// is written straight to record r. Fields that m_laid reports as unchanged are left out. After the
// first failure ok keeps the remaining calls from writing.
bool CCgPointDB::putFields(int r, const Values& v, bool staged)
{
    bool ok = true;
    auto text = [&](int f, const QString& t) {
        if (!ok || m_laid.SameText(f, t, staged)) {
            return;
        }
        ok = staged ? m_table.PutString(m_fields[f], t) : m_table.WriteString(r, m_fields[f], t);
    };
    // A field that another program made a text field gets the number as text.
    auto num = [&](int f, double x, bool hasValue) {
        if (!ok || m_laid.SameNumber(f, x, hasValue, staged)) {
            return;
        }
        const int field = m_fields[f];
        // A missing number is written as empty, not as 0, so that fill resets the coordinate when
        // it reads the record.
        if (!hasValue) {
            ok = staged ? m_table.PutNull(field) : m_table.WriteNull(r, field);
        } else if (m_numberAsText[f]) {
            const QString t = QString::number(x, 'f', kFields[f].decimals);
            ok = staged ? m_table.PutString(field, t) : m_table.WriteString(r, field, t);
        } else {
            ok = staged ? m_table.PutDouble(field, x) : m_table.WriteDouble(r, field, x);
        }
    };
    const Numbers& n = v.n;
    text(FId, *v.text[TId]);
    text(FDesc, *v.text[TDesc]);
    num(FNorth, n.north, n.plan);
    num(FEast, n.east, n.plan);
    num(FElev, n.elev, n.hasElev);
    text(FCode, *v.text[TCode]);
    num(FPntSurv, n.surv, true);
    num(FGeometry, n.geometry, true);
    num(FDtm, n.dtm, true);
    text(FTimeStamp, *v.text[TStamp]);
    text(FState, *v.text[TState]);
    num(FRole, n.role, true);
    num(FZone, n.zone, true);
    num(FStakeOrder, n.stake, true);
    text(FNote, *v.text[TNote]);
    return ok;
}

void CCgPointDB::SetWriteBehind(bool on)
{
    // Only our own layout: another program's columns may refuse a value,
    // which the caller must hear of at that very point.
    bool ours = true;
    for (int i = 0; i < FieldCountV2; ++i) {
        ours = ours && m_table.TakesPut(m_fields[i], kFields[i].type == 'C');
    }
    m_appender.SetWriteBehind(m_table, on, ours);
}

// Decides whether every number surely fits its column. The bound is strict: in a column of 4
// without decimals 998 passes and 999 does not, and the latter goes to the direct write, which can
// still store it. NaN fails too, as it compares false.
bool CCgPointDB::laysOut(const Numbers& n) const
{
    auto fits = [this](int f, double v) { return std::fabs(v) < m_below[f]; };
    return (!n.plan || (fits(FNorth, n.north) && fits(FEast, n.east))) && (!n.hasElev || fits(FElev, n.elev))
           && fits(FPntSurv, n.surv) && fits(FGeometry, n.geometry) && fits(FDtm, n.dtm) && fits(FRole, n.role)
           && fits(FZone, n.zone) && fits(FStakeOrder, n.stake);
}

// Writes one record taken from the appender. It changes the look-up as well, so callers must
// settle before they use m_index.
bool CCgPointDB::writeHanded(Handed& h, QString& error)
{
    Values v;
    for (int i = 0; i < TextCount; ++i) {
        v.text[i] = &m_appender.Held(i, h.text[i]);
    }
    v.n = h.n;
    if (writeValues(h.record, v, error)) {
        // The look-up's hashing off the storing thread as well.
        m_index.insert(*v.text[TId], h.record);
        return true;
    }
    // The record may have been begun before the write failed; deleting it keeps a half-written
    // point from being read back.
    if (m_table.RecordCount() > h.record) {
        m_table.Delete(h.record);
    }
    return false;
}

// Answers 1 when the record is handed over, 0 when it is refused with m_error set, and -1 when its
// numbers need the direct write, which RecAdd then does. An earlier record's refusal is reported
// first, and this point is not taken then.
int CCgPointDB::handOver(const JobPoint* p)
{
    if (reportRefusal()) {
        return 0;
    }
    const QString& name = p->getName();
    if (!fitsUtf8(name, m_width[FId])) {
        dropNames();
        m_error = QStringLiteral("The point name %1 is longer than the point database's name field.").arg(name);
        return 0;
    }
    Numbers n = numbersOf(p);
    if (!laysOut(n)) {
        return -1;
    }
    dropNames();
    const int r = m_appender.NextRecord(m_table);
    Handed* h = m_appender.Emplace();
    // Without a slot the record cannot be queued: the waiting work is settled and the refusal
    // behind it is fetched for the caller. The same holds when the push below fails.
    if (!h) {
        settle();
        reportRefusal();
        return 0;
    }
    h->record = r;
    // A name is never the last one's.
    h->text[TId].text = name;
    h->text[TDesc] = m_appender.Hand(TDesc, p->getDesc());
    h->text[TCode] = m_appender.Hand(TCode, p->getCode());
    h->text[TStamp] = m_appender.Hand(TStamp, p->getTimeStamp());
    h->text[TState] = m_appender.Hand(TState, p->hasValue_State() ? EnumStateType::toString(p->getState()) : QString());
    h->text[TNote] = m_appender.Hand(TNote, p->GetNote());
    h->n = n;
    if (!m_appender.Pushed()) {
        settle();
        reportRefusal();
        return 0;
    }
    m_appender.Handed();
    // The record may not be in the table yet, so whatever reads the current record has to settle
    // first.
    m_current = r;
    return 1;
}

int CCgPointDB::RecUpdate(const JobPoint* p, int flush)
{
    settle();
    if (reportRefusal()) {
        return 0;
    }
    if (!p || !m_table.IsOpen() || m_current < 0 || m_current >= m_table.RecordCount()
        || m_table.IsDeleted(int(m_current))) {
        return 0;
    }
    const int r = int(m_current);
    // Read before the write replaces it: the look-up needs the old name to move the entry.
    const QString before = m_table.ReadString(r, m_fields[FId]);
    if (!writeRecord(r, p)) {
        // The failed write may have changed some fields already, the name among them, so the
        // look-up is made from what the table now holds.
        buildIndex();
        return 0;
    }
    if (flush && !DBFlush()) {
        return 0;
    }
    if (before != p->getName()) {
        // With a name stored twice, the look-up may point to the other record, whose entry must
        // stay.
        if (m_index.value(before, -1) == r) {
            m_index.remove(before);
        }
        m_index.insert(p->getName(), r);
    }
    return 1;
}

// Hands the point over when write-behind runs and no flush is asked for; otherwise writes it here.
// A flush takes the direct way because its answer must cover this very record.
int CCgPointDB::RecAdd(const JobPoint* p, int flush)
{
    if (!p || !m_table.IsOpen()) {
        return 0;
    }
    if (m_appender.Running() && !flush) {
        if (const int handed = handOver(p); handed >= 0) {
            return handed;
        }
    }
    // A value the staged record cannot lay out is refused (or stored) at
    // its own call, as without the thread.
    settle();
    if (reportRefusal()) {
        return 0;
    }
    // New records go at the end; the place of a deleted one is not reused.
    const int r = m_table.RecordCount();
    if (!writeRecord(r, p)) {
        // A record begun but not finished (a value too wide for its field)
        // must not come back as a point.
        if (m_table.RecordCount() > r) {
            m_table.Delete(r);
        }
        buildIndex();
        return 0;
    }
    // Without a flush, a refused write shows at the next one.
    if (flush && !DBFlush()) {
        return 0;
    }
    m_index.insert(p->getName(), r);
    m_current = r;
    return 1;
}

int CCgPointDB::RecDel()
{
    settle();
    if (reportRefusal()) {
        return 0;
    }
    dropNames();
    if (m_current < 0 || !m_table.Delete(int(m_current))) {
        m_error = m_table.LastError();
        return 0;
    }
    // A deleted record keeps its contents until the table is packed, so its name can still be read
    // here. The current record is left in place, and RecNext goes on from it.
    const QString name = m_table.ReadString(int(m_current), m_fields[FId]);
    if (m_index.value(name, -1) == m_current) {
        m_index.remove(name);
    }
    return 1;
}

// Takes the numbers of the live records in table order. Records added later are not in the
// relation until it is made again.
int CCgPointDB::RelateCreate()
{
    settle();
    m_relation.clear();
    if (!m_table.IsOpen()) {
        return 0;
    }
    const int n = m_table.RecordCount();
    m_relation.reserve(n);
    for (int r = 0; r < n; ++r) {
        if (!m_table.IsDeleted(r)) {
            m_relation.push_back(r);
        }
    }
    return 1;
}

// The field counts from 1 and its sign gives the direction: -3 sorts by NORTH, highest first. 0 is
// refused, as it names no field.
int CCgPointDB::RelateSort(int signedField)
{
    settle();
    const int f = std::abs(signedField) - 1;
    if (!m_table.IsOpen() || f < 0 || f >= FieldCountV2 || m_fields[f] < 0) {
        return 0;
    }
    // Rows that were deleted since the relation was made drop out here.
    std::erase_if(m_relation, [&](long r) { return r >= m_table.RecordCount() || m_table.IsDeleted(int(r)); });
    const int field = m_fields[f];
    const bool descending = signedField < 0;
    if (m_table.FieldAt(field).type == 'C') {
        std::vector<std::pair<QByteArray, long>> keys;
        keys.reserve(m_relation.size());
        for (long r : m_relation) {
            // Texts compare by their UTF-8 bytes, so "10" comes before "9". Reading all keys first
            // saves reading the table at each comparison.
            keys.emplace_back(m_table.ReadString(int(r), field).toUtf8(), r);
        }
        // Being stable, the sort keeps equal keys in their earlier order, descending too: sorting
        // by description and then by code gives codes with their descriptions in order.
        std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < keys.size(); ++i) {
            m_relation[i] = keys[i].second;
        }
    } else {
        // An empty value sorts below every number.
        std::vector<std::pair<double, long>> keys;
        keys.reserve(m_relation.size());
        for (long r : m_relation) {
            const double v = m_table.IsNull(int(r), field) ? -std::numeric_limits<double>::infinity()
                                                           : m_table.ReadDouble(int(r), field);
            keys.emplace_back(v, r);
        }
        std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < keys.size(); ++i) {
            m_relation[i] = keys[i].second;
        }
    }
    return 1;
}

// Positions count from 1. The record may have been deleted since the last sort, which RelateGoto
// checks.
long CCgPointDB::RelateRecord(long position) const
{
    if (position < 1 || position > long(m_relation.size())) {
        return -1;
    }
    return m_relation[size_t(position - 1)];
}

int CCgPointDB::RelateFirst()
{
    return m_relation.empty() ? 0 : RelateGoto(m_relation.front());
}

QString CCgPointDB::RelateFieldName(int field) const
{
    return field >= 1 && field <= FieldCountV2 ? QString::fromLatin1(kFields[field - 1].name) : QString();
}

QString CCgPointDB::RelateFieldData(int field) const
{
    settle();
    if (field < 1 || field > FieldCountV2 || m_current < 0 || m_fields[field - 1] < 0) {
        return QString();
    }
    return m_table.ReadString(int(m_current), m_fields[field - 1]);
}

// Numbers lie padded with blanks in their column, so "   12.500000" becomes "12.500000". Text
// keeps its blanks, and so does the data of a field the table does not have.
QString CCgPointDB::RelateFormatData(const QString& fieldName, const QString& data) const
{
    settle();
    const int field = m_table.FieldIndex(fieldName.toLatin1());
    if (field >= 0 && m_table.FieldAt(field).type != 'C') {
        return data.trimmed();
    }
    return data;
}
