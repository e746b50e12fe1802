#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/DbfAppender.h"
#include "platform/codebase/DbfTable.h"

class JobPoint;

// A point name in the record look-up. Its hash puts names that differ only
// in their last character (a run of numbered points) in neighbouring
// buckets, so that storing such a run touches one stretch of the table
// rather than a cache line of its own per point. The hash of the name less
// its last character is kept with it: names that meet in a bucket mostly
// differ there, without reading either name's text.
struct PointNameKey
{
    QString name;
    quint32 stem = 0;
    char16_t last = 0;
    PointNameKey() = default;
    PointNameKey(const QString& n) : name(n) { split(); }
    PointNameKey(QString&& n) : name(std::move(n)) { split(); }
    friend bool operator==(const PointNameKey& a, const PointNameKey& b)
    {
        return a.stem == b.stem && a.last == b.last && a.name == b.name;
    }

private:
    void split()
    {
        const qsizetype n = name.size();
        stem = quint32(qHash(QStringView(name).first(n > 0 ? n - 1 : 0), 0));
        last = n > 0 ? name.at(n - 1).unicode() : 0;
    }
};

inline size_t qHash(const PointNameKey& k, size_t seed = 0) noexcept
{
    return (qHash(k.stem, seed) & ~size_t(15)) | size_t(k.last & 15);
}

// The job's coordinate database: one dBASE table "<project>.dbf" with one
// record per point name. Fields are found by name, so tables written by other
// programs with the same field names read as well.
//
// Layout (field, type): PNTID C32, DESC C64, NORTH N20.6, EAST N20.6,
// ELEV N20.6, CODE C32, PNTSURV N4, GEOMETRY N4, DTMATTR N4, TIMESTAMP C19,
// STATE C16, ROLE N4, ZONE N6, STAKEORD N9, NOTE C64. A coordinate without a
// value is an empty field. The older layout lacks STAKEORD and NOTE.
class CCgPointDB
{
public:
    enum Field {
        FId, FDesc, FNorth, FEast, FElev, FCode, FPntSurv, FGeometry, FDtm, FTimeStamp, FState, FRole, FZone,
        FStakeOrder, FNote, FieldCountV2
    };
    static constexpr int FieldCountV1 = FStakeOrder;
    static const char* FieldName(int field);

    CCgPointDB();
    ~CCgPointDB();

    // Whether a north, east or elevation fits the table's number fields
    // (20 characters with 6 decimals); whole bounds inside that for a
    // message.
    static bool CoordinateFits(double value);
    static double LowestCoordinate();
    static double HighestCoordinate();

    // 1 when the table is open. Otherwise 0, with status 1 for a point table
    // of the older layout (DBUpgrade converts it), 2 when there is no file,
    // 3 when the file is damaged, not a point table or cannot be opened; the
    // error text says why.
    int DBOpen(const QString& path, int& status, QString& error);
    // Converts a table of the older layout; the file is replaced only when
    // the converted copy is complete. 1 on success.
    int DBUpgrade(const QString& path);
    // Makes a new empty point table; never replaces an existing file.
    int DBCreate(const QString& path);
    // Packs away deleted records, then closes.
    void DBClose();
    int DBFlush();
    // Bulk work: record writes gather until the next flush (see CDbfTable),
    // and new records are laid out and written on a thread of their own
    // meanwhile. A refused write fails a later RecAdd or the next flush,
    // and the look-up then holds only what the table does.
    void SetWriteBehind(bool on);
    void StartWriting() { m_appender.Finish(); }
    // Room for this many more names in the look-up, so that a bulk append
    // does not grow it (hashing every name again) step by step.
    void Reserve(long more)
    {
        settle();
        if (more > 0)
            m_index.reserve(m_index.size() + qsizetype(more));
    }
    bool IsOpen() const { return m_table.IsOpen(); }
    QString ErrorText() const { return m_error; }
    // The table itself, for readers that walk every column (the Shapefile
    // export).
    const CDbfTable& Table() const
    {
        settle();
        return m_table;
    }

    // Records that are not deleted.
    long RecCount() const
    {
        settle();
        return long(m_index.size());
    }
    // Moving over the records that are not deleted; 1 while positioned.
    int RecFirst();
    int RecLast();
    int RecNext();
    int RecPrev();
    int RelateGoto(long record);
    long RecNo() const { return m_current; }
    // The current record's name, or empty.
    QString RecName() const;
    // Fills the point from the current record.
    int RecGet(JobPoint* point) const;

private:
    struct ReadCache;

public:
    // Records read by number, for a load that reads stretches of the table
    // on threads of their own: each reader beside the first has a handle of
    // its own on the file. The table is the readers' alone while they read.
    class Reader
    {
    public:
        // On the table's own handle, or (beside) on one of its own; a reader
        // beside needs a table whose file holds every record (IsOpen says
        // whether it could be opened).
        Reader(const CCgPointDB& db, bool beside);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        bool IsOpen() const { return m_table->IsOpen(); }
        // Fills the point from the record; 0 for a deleted or bad record.
        int Get(int record, JobPoint* point);

    private:
        const CCgPointDB& m_db;
        CDbfTable m_own;
        const CDbfTable* m_table;
        std::unique_ptr<ReadCache> m_cache;
    };
    // Records in the table, deleted ones too.
    int RecordSlots() const
    {
        m_appender.Settle();
        return m_table.RecordCount();
    }
    int DeletedSlots() const
    {
        m_appender.Settle();
        return m_table.DeletedCount();
    }
    // The name look-up is made at its first use after DBOpen, or by a load
    // that reads every record anyway: BeginIndexFromLoad is true when it
    // is still to be made, IndexRecord then takes each record that is not
    // deleted in record order, and EndIndexFromLoad says it is whole. A
    // load that ends before leaves it to be made at the first use.
    bool BeginIndexFromLoad();
    void IndexRecord(const QString& name, int record) { indexName(name, record); }
    void EndIndexFromLoad() { m_indexPending = false; }
    // Positions on the record of exactly this name.
    int RecFind(const QString& name, long* record = nullptr);
    // Positions on a record RecFind gave since the last change of names;
    // 0 for a number outside the table.
    int RecGoto(long record);
    // Rewrites the record of the point's name (the current one after RecFind).
    int RecUpdate(const JobPoint* point, int flush);
    // Appends a record for the point.
    int RecAdd(const JobPoint* point, int flush);
    // Deletes the current record.
    int RecDel();

    // The relation: a sorted view of the records that are not deleted.
    // Fields are numbered from 1 in layout order (1 the point ID, 3, 4, 5
    // northing, easting, elevation); positions are numbered from 1.
    int RelateCreate();
    // Orders the relation by a field, ascending for a positive number and
    // descending for a negative one. Numbers compare as numbers (an empty
    // value first), text byte by byte; ties keep the record order.
    int RelateSort(int signedField);
    long RelateCount() const { return long(m_relation.size()); }
    // The record at a position of the relation, or -1.
    long RelateRecord(long position) const;
    // Positions on the relation's first entry; 1 when there is one.
    int RelateFirst();
    int RelateFieldCount() const { return FieldCountV2; }
    QString RelateFieldName(int field) const;
    // The current record's field as stored.
    QString RelateFieldData(int field) const;
    // The cell text of a field's data: the value without padding.
    QString RelateFormatData(const QString& fieldName, const QString& data) const;

private:
    // A record's texts (by TextField) and numbers, as the fields take them.
    enum TextField { TId, TDesc, TCode, TStamp, TState, TNote, TextCount };
    struct Numbers
    {
        double north = 0, east = 0, elev = 0;
        bool plan = false, hasElev = false;
        double surv = 0, geometry = 0, dtm = 0, role = 0, zone = 0, stake = 0;
    };
    struct Values
    {
        const QString* text[TextCount] = {};
        Numbers n;
    };
    // A new record handed to the writing thread.
    struct Handed
    {
        int record = -1;
        CDbfHandedText text[TextCount];
        Numbers n;
    };
    static Numbers numbersOf(const JobPoint* point);
    int writeRecord(int record, const JobPoint* point);
    bool writeValues(int record, const Values& values, QString& error);
    bool putFields(int record, const Values& values, bool staged);
    // On the writing thread.
    bool writeHanded(Handed& record, QString& error);
    // Whether every number lays out in its field as the staged record
    // needs, so that the record cannot be refused but by the disk.
    bool laysOut(const Numbers& n) const;
    int handOver(const JobPoint* point);
    // The table is this thread's again (see CDbfAppender::Settle); the
    // look-up then holds what the table does.
    void settle() const
    {
        m_appender.Settle();
        if (m_indexPending) {
            buildIndex();
        }
    }
    // A refusal the thread met, into the error text; false when none.
    bool reportRefusal() { return m_appender.TakeRefusal(m_error); }
    void buildIndex() const;
    // The record into the look-up under its name, unless empty; a name
    // stored twice by another program: the first record holds it.
    void indexName(const QString& name, int record) const
    {
        if (name.isEmpty()) {
            return;
        }
        // One look-up a record: the slot is made, and filled if new.
        const qsizetype before = m_index.size();
        int& at = m_index[name];
        if (m_index.size() != before) {
            at = record;
        }
    }
    void dropNames();
    int mapFields();

    CDbfTable m_table;
    QString m_error;
    int m_fields[FieldCountV2];
    int m_width[FieldCountV2];
    // A number below this in size always lays out in its field.
    double m_below[FieldCountV2];
    // A number field that another program made a text field, by our field.
    bool m_numberAsText[FieldCountV2];
    // The last new record laid whole, which the next new one is laid over.
    CDbfLaidFields m_laid{FieldCountV2};
    // What a field read last held, as stored and as read: neighbouring
    // records mostly repeat their codes, stamps and flags, which a load then
    // takes without decoding or making them again.
    struct Read
    {
        std::string bytes;
        QString text;
        double number = 0.0;
        bool valid = false;
    };
    mutable Read m_read[FieldCountV2];
    // The field of the record as ReadString and ReadDouble give it, through
    // the reads kept.
    const Read& readField(const CDbfTable& table, Read* kept, int record, int field, bool number) const;
    int fill(const CDbfTable& table, Read* kept, int record, JobPoint* point) const;
    // The names buildIndex read, by record, for the load that mostly
    // follows; dropped at the first write.
    mutable std::vector<QString> m_names;
    // name -> record; the writing thread's while it runs (it enters the
    // records it wrote), so every use settles first.
    // (A cache line of its own: the caller's members below change at every
    // record.)
    alignas(64) mutable QHash<PointNameKey, int> m_index;
    // Still to be made from the table (see BeginIndexFromLoad).
    alignas(64) mutable bool m_indexPending = false;
    long m_current = -1;
    // The writing thread of a bulk append, and what it was handed last.
    mutable CDbfAppender<Handed, TextCount> m_appender{[this](Handed& r, QString& e) { return writeHanded(r, e); },
                                                      [this] { m_table.StartWriting(); }, [this] { buildIndex(); }};
    // The record of the last RecFind, so that a rename still finds it.
    long m_found = -1;
    std::vector<long> m_relation;
};
