#pragma once
// The ASCII export: the job's raw records merged with its points, written in
// the columns of an output format (or as a CST baseline file).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class CAsciiOutFormat;
class CAsciiOutSpec;
class CCoordAv_CollectionManager;
class CProgressWnd;
class CPntRange;
class CRawRecord;
class CRawRecordCollection;
class CSvPnts;

class CAsciiOutEngine
{
public:
    enum : int
    {
        TextReading = 16038,
        TextCancelled = 16039,
        TextMerging = 16040,
        TextNotWritten = 16041,
        TextWriting = 16042,
        TextNoRawFile = 16043,
        TextSummary = 22009,
    };
    // Raw lines are read up to this many characters; the rest of a longer
    // line is dropped rather than read as a record of its own.
    static constexpr int MaxLineChars = 2047;

    // The averaging manager asked which points are averaged; the program's
    // (the last one made) when none is given.
    explicit CAsciiOutEngine(CCoordAv_CollectionManager* manager = nullptr);
    virtual ~CAsciiOutEngine() = default;

    // The job name of the CST file (the project path without extension);
    // the raw file's path without extension when none is set.
    void SetJobName(const QString& name) { m_jobName = name; }
    // For an enciphered raw file (".rae").
    void SetCipherKey(const QByteArray& key) { m_cipherKey = key; }

    // 1 when the file was written. The file is written whole through a
    // temporary file, so a failed export leaves an earlier file as it was.
    int Export(const QString& outputPath, const QString& rawPath, const CAsciiOutSpec* spec, CSvPnts* points,
               QString* summary = nullptr, QString* error = nullptr, CProgressWnd* progress = nullptr);

    // Fills an empty list with the points of the raw file.
    int ReadRawFile(const QString& rawPath, const CAsciiOutSpec* spec, CRawRecordCollection* list,
                    QString* error = nullptr);
    int MergeJobPoints(CRawRecordCollection* list, CSvPnts* points, const CAsciiOutSpec* spec);
    // The "file" is the text being built; lines end in a line feed.
    int WriteHeader(QString* file, const CAsciiOutSpec* spec);
    int WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec, CSvPnts* points,
                     int* count = nullptr);

    static bool IsRecordInRange(const QString& range, const QString& key, CSvPnts* points);
    static QString GetFieldLabel(int code);

    // A field holding the delimiter, a double quote or a line break, in
    // double quotes with its quotes doubled; any other field as it is.
    static QString QuoteField(const QString& field, QChar delimiter);
    // The bytes of the output for the program's encoding setting: 1 or 2
    // UTF-8 with its mark, 3 UTF-16LE with its mark, else UTF-8 without one.
    static QByteArray EncodeOutput(const QString& text, int encodingSetting);

private:
    // The job's points by name, made once for a whole export.
    class PointIndex;
    int MergeJobPoints(CRawRecordCollection* list, CSvPnts* points, const CAsciiOutSpec* spec,
                       const PointIndex& byName);
    int WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec, CSvPnts* points,
                     const PointIndex& byName, int* count);
    // The same lines, made straight into UTF-8 after the bytes already there.
    int WriteRecords(QByteArray* file, CRawRecordCollection* list, const CAsciiOutSpec* spec, CSvPnts* points,
                     const PointIndex& byName, int* count);
    template <class Text>
    int WriteRecordsTo(Text* file, CRawRecordCollection* list, const CAsciiOutSpec* spec, CSvPnts* points,
                       const PointIndex& byName, int* count);
    CCoordAv_CollectionManager* Manager() const;
    // The lines of the raw file as views into the text or into the records
    // of an enciphered file, which hold them.
    bool ReadLines(const QString& rawPath, QString* text, QStringList* records, std::vector<QStringView>* lines) const;
    static bool InRange(const CPntRange& range, const QString& key, CSvPnts* points);

    CCoordAv_CollectionManager* m_manager = nullptr;
    QString m_jobName;
    QByteArray m_cipherKey;
};

// One record's line with quoted fields where a field needs it; an ordinary
// line stays exactly what CRawRecord::FormatLine gives. False when no line
// can be made.
bool FormatQuotedLine(CRawRecord& record, const CAsciiOutSpec* spec, QString* out);
// The same in the spec's format, found once for a whole export.
bool FormatQuotedLine(CRawRecord& record, const CAsciiOutSpec* spec, const CAsciiOutFormat* format, QString* out);
