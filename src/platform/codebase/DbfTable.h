#pragma once

// Format: dBASE III PLUS table files (.dbf).

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>
#include <functional>
#include <vector>

// What the last new record written whole put in each field, for a caller
// that stages each new record over that one (Stage overLast) and puts only
// the fields that differ: a bulk append repeats most values record to record.
// Any other write in between leaves the next new record to be laid whole.
class CDbfLaidFields
{
public:
    explicit CDbfLaidFields(int fields) : m_laid(size_t(fields)) {}

    // Before a record is staged: whether it goes over the last one. Until
    // Laid, the fields' values are no longer trusted.
    bool Begin(bool isNew)
    {
        m_over = isNew && m_valid;
        m_valid = false;
        return m_over;
    }
    // After the record reached the table; laidWhole: through the staged path.
    void Laid(bool isNew, bool laidWhole) { m_valid = isNew && laidWhole; }
    void Forget() { m_valid = m_over = false; }

    // Whether the staged field holds v already; otherwise v is what it will
    // hold. A write field by field (staged false) is not kept.
    bool SameText(int field, const QString& v, bool staged)
    {
        if (!staged) {
            return false;
        }
        Value& last = m_laid[size_t(field)];
        // A value shared with the last record's (a code, a stamp) is the
        // same without comparing its text.
        if (m_over && (last.text.constData() == v.constData() ? last.text.size() == v.size() : last.text == v)) {
            return true;
        }
        last.text = v;
        return false;
    }
    bool SameNumber(int field, double v, bool hasValue, bool staged)
    {
        if (!staged) {
            return false;
        }
        // The same bits are the same stored digits; the converse need not hold.
        quint64 bits = 0;
        if (hasValue) {
            std::memcpy(&bits, &v, sizeof bits);
        }
        Value& last = m_laid[size_t(field)];
        if (m_over && last.has == hasValue && last.bits == bits) {
            return true;
        }
        last.has = hasValue;
        last.bits = bits;
        return false;
    }

private:
    struct Value
    {
        QString text;
        quint64 bits = 0;
        bool has = false;
    };
    std::vector<Value> m_laid;
    bool m_valid = false;
    bool m_over = false;
};

// One dBASE table file: fields, records, deletion marks and packing. Records
// are numbered from 0 in file order; a write to record RecordCount() appends
// one. Text is stored as UTF-8 (a ".cpg" file beside a new table says so, for
// GIS readers).
//
// Every write is checked: when the system refuses to write (disk full, file
// size limit, I/O error), the write or the next Flush fails, and the table is
// brought back to the records that really reached the disk, so that the file
// never claims records it does not hold.
class CDbfTable
{
public:
    struct Field
    {
        QByteArray name; // at most 10 characters
        char type = 'C'; // 'C' text, 'N' number, 'F' float, 'L' logical, 'D' date
        int width = 10;
        int decimals = 0;
    };

    CDbfTable();
    ~CDbfTable();
    CDbfTable(const CDbfTable&) = delete;
    CDbfTable& operator=(const CDbfTable&) = delete;

    // Opens an existing table. Fails (with LastError) for a missing file, a
    // file that is not a dBASE table, or one shorter than its header says;
    // such a file is left exactly as it was.
    bool Open(const QString& path, bool readOnly = false);
    // The file of an open table again, read-only, for a reader on another
    // thread; its deleted records are the ones the table counted.
    bool OpenBeside(const CDbfTable& table);
    // Whether the file holds every record as this handle sees it (nothing
    // gathered or changed in memory only), so that a handle opened beside
    // it reads the same table.
    bool FileHoldsAll() const;
    // Makes a new empty table. Refuses a path where a file exists already.
    bool Create(const QString& path, const QList<Field>& fields);
    // Writes what is pending and closes; false when a write failed.
    bool Close();
    bool IsOpen() const { return m_handle != nullptr; }
    bool IsReadOnly() const { return m_readOnly; }
    QString Path() const { return m_path; }
    QString LastError() const { return m_error; }

    int FieldCount() const;
    Field FieldAt(int index) const;
    // The type and width alone, for per-record work ('\0' and 0 for a bad index).
    char FieldType(int index) const;
    int FieldWidth(int index) const;
    // Field number of a name (compared ignoring case), or -1.
    int FieldIndex(const QByteArray& name) const;

    int RecordCount() const;
    bool IsDeleted(int record) const;
    int DeletedCount() const { return m_deleted; }

    // The field's bytes as stored, up to its end or a NUL (length of them);
    // null for a bad record or field. Valid until the next read or write.
    // The reads below are made from these bytes alone.
    const char* FieldBytes(int record, int field, int& length) const;
    // Text without the padding blanks; empty for a bad record or field.
    QString ReadString(int record, int field) const;
    double ReadDouble(int record, int field) const;
    bool IsNull(int record, int field) const;
    // ReadDouble of a field that is not null, with the one look at the
    // record that both take; false (value untouched) where IsNull is true.
    bool ReadNumber(int record, int field, double& value) const;

    // Text longer than the field is cut at a character boundary.
    bool WriteString(int record, int field, const QString& value);
    // A value that does not fit the field's width fails.
    bool WriteDouble(int record, int field, double value);
    bool WriteNull(int record, int field);

    // Whole records, for bulk work where a write per field costs more than
    // the record: Stage starts the bytes of a record (blank for a new one, as
    // stored for an old one), Put lays out one field exactly as the write of
    // that field would store it, and WriteStaged writes the record in one
    // call. A Put the field write would refuse, or store in any other way,
    // returns false instead; nothing reaches the table before WriteStaged.
    // overLast: a new record starts as the bytes staged last (same table,
    // written whole since) instead of blanks, for a caller that then puts
    // only the fields that differ from that record.
    bool Stage(int record, bool overLast = false);
    // Whether a Put of text (or of a number) into the field refuses a value
    // only when it is too wide: the field is of that kind.
    bool TakesPut(int field, bool text) const;
    bool PutString(int field, const QString& value);
    bool PutDouble(int field, double value);
    bool PutNull(int field);
    bool WriteStaged();
    // A record through fields(staged): laid out whole (fields uses the Put
    // calls) and, where a Put refuses, field by field (the Write calls), which
    // say why a value is refused. LastError tells of a failure.
    template <typename Fields>
    bool WriteRecord(int record, Fields&& fields, bool overLast = false)
    {
        if (Stage(record, overLast) && fields(true)) {
            return WriteStaged();
        }
        return fields(false);
    }
    // The same with a new record laid over the last new one that laid knows
    // of; fields asks laid which fields need no Put.
    template <typename Fields>
    bool WriteRecord(int record, Fields&& fields, CDbfLaidFields& laid)
    {
        const bool isNew = record == RecordCount();
        bool laidWhole = false;
        const bool overLast = laid.Begin(isNew);
        const bool written = WriteRecord(
            record,
            [&](bool staged) {
                const bool ok = fields(staged);
                laidWhole = staged && ok;
                return ok;
            },
            overLast);
        if (written) {
            laid.Laid(isNew, laidWhole);
        }
        return written;
    }

    // Marks a record deleted; it stays in the file until Pack.
    bool Delete(int record);
    // Header and pending record to disk, then the system buffers.
    bool Flush();
    // On: writes gather in memory and reach the file in large blocks, which
    // are synced on another thread as they go, and a refused write fails a
    // later write or the next Flush instead of its own call. For bulk work
    // that flushes at its end (the flush syncs all as ever). Off writes what
    // gathered.
    bool SetWriteBehind(bool on);
    // Sends what gathered to the file and starts it on its way to the disk
    // without waiting, so that flushes of several tables overlap; a refused
    // write shows at the next flush.
    void StartWriting();
    // Rewrites the file without its deleted records; the old file is replaced
    // only when the new one is complete. Record numbers change.
    bool Pack();

    // Rewrites the table at path in a new layout: every record that is not
    // deleted goes through copy (old table, its record, new table, new
    // record number; false stops). The file is replaced only when the copy
    // is complete; otherwise it stays as it was. what names the table in
    // the error text.
    using CopyRecord = std::function<bool(const CDbfTable& old, int record, CDbfTable& fresh, int out)>;
    static bool RewriteInLayout(const QString& path, const QList<Field>& fields, const CopyRecord& copy,
                                const QString& what, QString* error);

    // The digits of "%.<decimals>f" in the "C" locale: the length written
    // (no terminating zero), or -1 when the number is not finite or the room
    // is too small.
    static int FormatFixed(double value, int decimals, char* out, int room);
    // The same number as the two integers those digits show (the sign is
    // the value's): false, and nothing set, outside the range where they
    // are worked out exactly (finite, below 1e15, at most 15 decimals).
    static bool FixedParts(double value, int decimals, quint64& whole, quint64& fraction);

private:
    bool checkFile(const QString& path);
    bool checkWrite(bool ok, const char* what);
    // Write-behind's syncs end; one that failed marks the file failed (for
    // the next flush to report).
    void endSyncBehind();
    void recover();
    // The library's handle on the file, with the error text when it fails.
    bool openHandle(const QString& path, bool readOnly);
    void countDeleted();

    void* m_handle = nullptr; // DBFHandle
    QString m_path;
    QString m_error;
    bool m_readOnly = false;
    bool m_writeBehind = false;
    int m_deleted = 0;
    QByteArray m_work;
    std::vector<char> m_staged;
    int m_stagedRecord = -1;
};
