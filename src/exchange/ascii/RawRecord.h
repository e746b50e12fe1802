#pragma once
// One point of the raw file as the ASCII export and the GNSS report see it:
// the point line together with what the lines before it said about that
// point, refreshed from the job's points and laid out by an output format.

#include <QHash>
#include <QSharedData>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CAsciiOutSpec;
class CAsciiOutFormat;
class CCoordAv_CollectionManager;
class CgPoint;
class CSurveyUtility;

class CRawRecord
{
public:
    static constexpr double NoValue = -99999999.0;
    // Time styles of an output format.
    static constexpr int GpsTime = 2000;
    static constexpr int UtcTime = 2001;

    CRawRecord() = default;
    virtual ~CRawRecord() = default;

    // False for a line shorter than two characters. A PA line with index 0
    // may change the previous record instead of this one.
    bool ParseLine(const QString& line, CRawRecord* previous = nullptr);
    // The same for a line inside a larger text, which need not be copied.
    bool ParseLine(QStringView line, CRawRecord* previous = nullptr);
    void CopyCarriedFields(const CRawRecord* previous);
    bool UpdateFromPoint(const CgPoint* point);
    void SetAveragedCoords(double east, double north, double elev);
    void SetPointRecord(int flag) { m_pointRecord = flag ? 1 : 0; }
    int IsPointRecord() const { return m_pointRecord; }
    bool HasEpochTime() const { return !m_epochTime.isEmpty(); }
    QString GetAverageTag(const CAsciiOutSpec* spec) const;
    QString FormatField(int code, const CAsciiOutSpec* spec) const;
    // The output is emptied in place (its capacity kept), so one string can
    // serve every line of an export.
    bool FormatLine(const CAsciiOutSpec* spec, QString* out);
    // The same in a format already found in the spec's list by its name.
    bool FormatLine(const CAsciiOutSpec* spec, const CAsciiOutFormat* format, QString* out);

    // Raw line tokens: code first; fields keep their positions, empty ones too.
    static QStringList SplitLine(const QString& line);
    static bool GetTaggedToken(const QStringList& tokens, int index, const char* tag, QString* value);
    static bool GetKeyValueToken(const QStringList& tokens, int index, const QString& key, QString* value);
    static QString FormatLatLon(double degrees, int angularFormat);
    // Week 0, seconds 0 at 6 January 1980 00:00:00 UTC; the leap seconds in
    // force on the date are added. False for dates before that.
    static bool ToGpsWeekSeconds(int year, int month, int day, int hour, int minute, int second, int* week,
                                 int* seconds);
    static bool IsLeapYear(int year);
    // GPS minus UTC at a UTC moment counted in seconds from 6 January 1980.
    static int LeapSecondsAt(long long utcSecondsSince1980);
    // The offset after the last table entry; below zero (the default) it is
    // the program's leap-second setting.
    static void SetLeapSecondsAfterTable(int seconds);
    // The calendar date that many days after 6 January 1980.
    static void DateFromGpsDays(long long days, int* year, int* month, int* day);

    // Where the key text and averaged columns look up averaged points; the
    // program's manager (the last one made) when none is set.
    static void SetAveragingManager(CCoordAv_CollectionManager* manager);
    // Where display order and length units come from; the program's when none.
    static void SetUtility(CSurveyUtility* utility);
    // A length in the job's unit, as heights are held here, in metres.
    static double JobLengthToMetres(double value);

    // The texts of GNSS notes, baselines and covariances. Most records have
    // none: they live apart, so that such a record stays small to make, to
    // read and to free, which in a large job is most of the export's time.
    struct NoteTexts
    {
        QString stats[11];
        QString startWeek, startSec, stopWeek, stopSec;
        QString dx, dy, dz;
        QString satGps, satGlonass;
        QString hp, vp;
        QString cov[6];
        QString model;
        QString covScale;
    };
    // The antenna, mount point and logging rate, which every record carries
    // on from the one before: one copy shared until a record reads its own.
    struct CarriedTexts : QSharedData
    {
        QString antenna[8];
        QString mountPoint;
        QString rate;
    };
    // Null texts where none were read.
    const NoteTexts& Notes() const;
    NoteTexts& NotesToWrite();
    const CarriedTexts& Carried() const;
    CarriedTexts& CarriedToWrite();

    // Fields, read by the export and by tests.
    QString m_name;
    double m_north = NoValue, m_east = NoValue, m_elev = NoValue;
    double m_display[3] = {NoValue, NoValue, NoValue};
    QString m_desc;
    QString m_note;
    double m_lat = NoValue, m_lon = NoValue, m_height = NoValue;
    QString m_prec[3];
    QString m_epochTime;
    QString m_jobDate;
    QString m_kind;
    QString m_avgName;
    qint32 m_avgIndex = 0;
    double m_avgNorth = NoValue, m_avgEast = NoValue, m_avgElev = NoValue;
    int m_pointRecord = 0;

private:
    std::unique_ptr<NoteTexts> m_notes;
    QSharedDataPointer<CarriedTexts> m_carried;

    void ComputeDisplayCoords();
    bool IsAveraged() const;
    void ParseNote(const QStringView* tokens, qsizetype count);
    // Columns are appended to one line buffer rather than made as strings.
    void AppendField(int code, const CAsciiOutSpec* spec, const CAsciiOutFormat* format, QString& out) const;
    void AppendAverageTag(bool averaged, const CAsciiOutSpec* spec, QString& out) const;
    void FormatWeekColumn(int code, const CAsciiOutFormat* format, QString& out) const;
    void FormatSecondsColumn(int code, const CAsciiOutFormat* format, QString& out) const;
    void AppendLoggingRate(int decimals, QString& out) const;
};

// The records of one export, in insertion order; owns what it holds.
class CRawRecordCollection
{
public:
    CRawRecordCollection();
    ~CRawRecordCollection();
    CRawRecordCollection(const CRawRecordCollection&) = delete;
    CRawRecordCollection& operator=(const CRawRecordCollection&) = delete;

    void Add(CRawRecord* record);
    // Room for that many records, so that adding them never grows the index.
    void Reserve(int count);
    int GetCount() const { return int(m_records.size()); }
    CRawRecord* GetAt(int index) const;
    // The first record whose point name is exactly the key.
    CRawRecord* FindRecord(const QString& key, int* index = nullptr) const;
    // A hint that FindRecord of this key comes soon: its slot is fetched
    // meanwhile, which in a large job's table is a cache miss.
    void Prefetch(const QString& key) const;
    bool RemoveAt(int index);
    // Removes and destroys every one of those records in one pass.
    void RemoveRecords(const QSet<CRawRecord*>& records);
    // Forgets every record without destroying it (a list that borrowed them).
    void DetachAll();
    // After renaming records already in the list, so that FindRecord sees
    // the new names; a stale hit is caught on its own.
    void Reindex() const;

private:
    // The first position of each name, so that an export of many points
    // stays linear: open addressing over the records' own names, which a
    // look-up compares where they stand. No name is copied into it, so
    // filling and dropping it touches no record's text.
    struct Slot
    {
        size_t hash = 0;
        int position = -1; // -1: free
    };
    size_t HashOf(QStringView name) const;
    // The name's slot (its record may have been renamed since), or the free
    // place where it would go.
    size_t Probe(const QString& name, size_t hash) const;
    // Whether the slot's record is still of that name.
    bool Holds(size_t slot, const QString& name) const;
    void Index(int position) const;
    void Grow(size_t count) const;

    std::vector<CRawRecord*> m_records;
    mutable std::vector<Slot> m_slots;
    mutable size_t m_indexed = 0;
    size_t m_seed = 0;
};
