#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "job/RawReplay.h"
#include "job/RawValues.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"

class CBlowFish;
class CRawOutputFile;
class CSurveyUtility;
class CSvPnts;
class CgPoint;
class DuzStat;

// The job's raw observation file: a log of one record a line (or, in the
// enciphered ".rae" form, one enciphered block a record) to which every
// set-up, observation and stored point is appended, and which is read back
// record by record.
//
// Free texts never break the record grammar: line breaks in any value become
// blanks; commas stay only in the last free-text field of a record and in
// notes, and are removed from names and from every other field, because a
// comma there would shift the fields after it.
class CTDSRaw
{
public:
    enum Encoding { EncUnknown = -1, EncAnsi = 1, EncUtf8 = 2, EncUtf16 = 3 };
    static constexpr int MaxRecordChars = 1023;
    static constexpr int BlockBufferSize = 1024;

    CTDSRaw();
    virtual ~CTDSRaw();

    CTDSRaw(const CTDSRaw&) = delete;
    CTDSRaw& operator=(const CTDSRaw&) = delete;

    // --- life of the file ---
    void Reset();
    void ResetDefaults();
    // Closes the file, resets and takes the job's raw file. 1 when it opens.
    int OpenForJob(const QString& path, int mode);
    int Open(int append);
    void Close();
    int IsOpen() const;
    // While on (the default) every record is flushed and synced to the disk
    // before its write returns. Turning it on syncs what was collected; 0
    // when that failed (told as a failed write).
    int SetFlushEachWrite(int flag);
    int GetFlushEachWrite() const { return m_flushEachWrite; }

    // A record that did not reach the file is told once, with the file and
    // the system's reason, until a record is written again. The host fills
    // the notice; while a CallerTells guard lives, the caller tells instead.
    void SetWriteFailureNotice(std::function<void(const QString& path, const QString& why)> notice)
    {
        m_failureNotice = std::move(notice);
    }
    QString GetLastWriteError() const { return m_writeError; }
    class CallerTells
    {
    public:
        explicit CallerTells(CTDSRaw& raw) : m_raw(raw) { ++m_raw.m_callerTells; }
        ~CallerTells() { --m_raw.m_callerTells; }
        CallerTells(const CallerTells&) = delete;
        CallerTells& operator=(const CallerTells&) = delete;

    private:
        CTDSRaw& m_raw;
    };

    QString GetPath() const { return m_path; }
    int GetEncoding() const { return m_encoding; }
    int IsEnciphered() const { return m_enciphered; }
    void SetEnciphered(int flag) { m_enciphered = flag ? 1 : 0; }

    // The enciphering key, a program setting (RawFileKey) whose default is
    // DefaultCipherKey(). A changed key takes effect at the next open.
    static QByteArray DefaultCipherKey();
    void SetCipherKey(const QByteArray& key);
    QByteArray GetCipherKey() const { return m_cipherKey; }

    // Settings of section SETTINGS of the program settings file, through the
    // ini store of the tools library (the caller has the file open).
    void ReadSettings();
    void WriteSettings() const;
    int GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(int on) { m_timeStamp = on ? 1 : 0; }
    int GetIncludeNotes() const { return m_includeNotes; }
    void SetIncludeNotes(int on) { m_includeNotes = on ? 1 : 0; }
    int GetEPLongForm() const { return m_epLongForm; }
    void SetEPLongForm(int on) { m_epLongForm = on ? 1 : 0; }

    // The project path without extension, for the JB record's NM field; the
    // project document sets it when it opens a project.
    void SetProjectPath(const QString& path) { m_projectPath = path; }
    QString GetProjectPath() const { return m_projectPath; }

    // The unit service used for angle and length texts; the application's
    // when none is set.
    void SetUtility(CSurveyUtility* utility) { m_utility = utility; }
    CSurveyUtility* Utility() const;

    // The instrument height of the total-station driver in metres, read by
    // the observation writers for their LS record.
    void SetInstrumentHeightSource(std::function<double()> source) { m_instrumentHeight = std::move(source); }

    // --- writing ---
    // One record from a printf format; %s arguments are UTF-8. The record is
    // cut to 1,023 characters. 1 written, 0 not.
    int WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int WriteRecordText(const QString& record);
    // The same record given as UTF-8 (a writer that builds its bytes itself).
    int WriteRecordUtf8(QByteArrayView record);
    int WriteNote(const QString& text);
    int WriteNoteText(const char* text);
    int WriteJobHeader(int withVersion);
    // Set while the job's JB record is still to be written; a bulk writer
    // writes it first and keeps the mark off while it runs.
    int GetJobHeaderPending() const { return m_jobHeaderPending; }
    void SetJobHeaderPending(int pending) { m_jobHeaderPending = pending ? 1 : 0; }

    // --- reading ---
    // The next record, without its line end. 1 read, 0 at the end of the file
    // or on a read error. A damaged enciphered block is reported, counted and
    // skipped, and reading goes on with the next good block.
    int ReadRecord(QString& record, qint64* position = nullptr);
    // Reading starts again at the first record.
    void RewindRecords();
    qint64 GetFileSize();
    // Damaged blocks skipped since reading last started at the first record.
    int GetDamagedRecordCount() const { return m_damagedRecords; }
    // An enciphered file longer than a read buffer has the buffer after the
    // one being read deciphered on a second thread (on by default; off, one
    // thread reads it all). Read the same either way.
    void SetDecipherAhead(int on);
    // Read buffers of the reading since the last rewind that came deciphered
    // from the second thread.
    int GetBuffersDecipheredAhead() const { return m_buffersAhead; }

    static int GetRecordField(const QString& line, int index, const QString& tag, QString& out, int check);
    static int GetRecordDouble(const QString& line, int index, const QString& tag, double& out, int check);
    static int GetRecordInt(const QString& line, int index, const QString& tag, int& out, int check);
    // The same reading without copies, for the replay of every record: the
    // value is a view of the line, or of `holder` when line ends stood in it.
    static int GetFieldView(QStringView line, int index, QStringView tag, QStringView& out, QString& holder,
                            int check);
    static int GetFieldDouble(QStringView line, int index, QStringView tag, double& out, int check);
    static int GetFieldInt(QStringView line, int index, QStringView tag, int& out, int check);

    QString FormatAngle(double degrees, int decimals = -1) const;
    double ParseAngle(double value) const;
    void ClearDefaultDescription(Pnt& point) const;
    // The text a point gets when it is given none.
    QString DefaultDescription() const;

    // Copies the file to the first free "_bak%d" name, then rewrites it with
    // the given lines. Nothing is rewritten without lines or without a backup.
    int RewriteWithBackup(const QStringList* lines);
    static QString BackupName(const QString& path, int n);

    // --- records of set-ups, observations and points ---
    void WriteModeRecord(int directionMode, int lengthUnit, int angleUnit, double scale, int refraction);
    void WriteLSRecord(double instrumentHeight, double targetHeight, int force);
    void WriteSetup(const Pnt* station, const Pnt* backsight, double azimuth, const Shot& shot, int backsightOnly);
    void WriteCurrentSetup();
    void WriteSSRecord(const Pnt& station, Pnt& observed, const Shot& shot);
    void WriteTRRecord(const Pnt& station, Pnt& observed, const Shot& shot, int heights);
    void WriteSKRecord(const Pnt& station, Pnt* staked, const Shot& shot);
    void WriteOBRecord(const Pnt& station, Pnt& observed, const Shot& shot);
    void WriteRSRecord(const QString& pointId, const Shot& shot);
    void WriteRBRecord(const Pnt& station, const Pnt* backsight, const Shot& shot);
    void WriteRFRecord(const Pnt& station, const Pnt& observed, const Shot& shot);
    void WriteRERecord(const Pnt& station, const Shot& shot, double remoteElevation);
    void WriteOffsetRecords(RawMeasurement& measurement, int mode);
    // The same from the station state's offset, plane and stake values.
    void WriteOffsetRecords(const DuzStat& stat, int mode);
    // 1 when the record and its note reached the file.
    int WriteSPRecord(const Pnt& point);
    void WriteSPFromCgPoint(const CgPoint& point);
    // 1 when the record reached the file.
    int WriteAPRecord(Pnt& point);
    // The same of a point given by its parts, without building one.
    int WriteAPRecord(QStringView id, double northing, double easting, double elevation, QStringView description);
    // The bytes that record takes in a plain file, its line end included,
    // put at `out` with room for APRecordRoom bytes; 0 when it must go
    // through WriteAPRecord instead. A batch of them goes out by
    // WriteRecordsUtf8.
    static constexpr qsizetype APRecordRoom = 512;
    qsizetype APRecordText(char* out, QStringView id, double northing, double easting, double elevation,
                           QStringView description) const;
    // That record's text, whatever it holds, without its line end.
    QByteArray APRecordBytes(QStringView id, double northing, double easting, double elevation,
                             QStringView description) const;
    // Whole records as UTF-8, each with its line end: in one write where the
    // file holds them as they stand, else one by one in the file's own form.
    // 1 when every one reached the file.
    int WriteRecordsUtf8(QByteArrayView records);
    void WriteDPRecord(const QString& pointId);
    void WriteAveragedPointRecord(const QString& pointId, const QString& index, int sourceType, const Pnt& observation,
                                  const QString& dateTime, double pdop, int satellites, double devNorth,
                                  double devEast, double devVertical, const QString& solution, int used = -1);
    // "US" after the record's last field: 0 excluded, 1 used; -1 writes no tag
    // (an observation without one counts as used, as it always did).
    static constexpr const char* AveragedUsedTag = "US";
    void WriteCoordinateAveraging(Pnt averaged, const RawAverager* averager);
    void WriteTargetConstantNote(const RawTargetConstant& target);
    void WriteRefLineStakeNote(const RawRefLineStake& stake);
    // The short note of a point whose values could not be worked out.
    void WriteRefLineStakeNote(const QString& failure);

    // --- records of GNSS points, antennas and transformations ---
    void WriteGnssPoint(Pnt& point, double reducedHeight, double measuredHeight, double timeOfDay,
                        RawGnssStatistics statistics, const RawAntenna& antenna, double offsetAzimuth,
                        double offsetZenith, double offsetSlope, double instrumentHeight, double targetHeight,
                        int gk, int toleranceOverride, double offsetHorizontal, double offsetVertical);
    void WriteGSRecord(Pnt& point);
    void WriteGKRecord(Pnt& point);
    void WriteGORecord(const Pnt& point, double azimuth, double zenith, double slope, double instrumentHeight,
                       double targetHeight);
    void WriteEPRecord(double timeOfDay, double latitude, double longitude, double height, double devNorth,
                       double devEast, double devVertical, double hdop, double vdop, int mode);
    void WriteBLRecord(const Pnt& point, double dx, double dy, double dz, double devNorth, double devEast,
                       double devVertical, int mode);
    void WriteCVRecord(double xx, double xy, double xz, double yy, double yz, double zz, int satellites);
    void WriteAntennaRecord(double reducedHeight, double measuredHeight, int remember, const RawAntenna& antenna);
    void WriteBPRecord(const Pnt* point, double latitude, double longitude, double height);
    void WriteBaseSetup(Pnt* point, double reducedHeight, double measuredHeight, const RawAntenna& antenna,
                        double latitude, double longitude, double height);
    int WriteCSRecord(const QString& group, const QString& key);
    void WriteHARecord(const RawTransformValues& transform);
    int WriteVerticalAdjustmentRecord(const RawTransformValues& transform, const QString& modelName);

    // Text helpers of the record grammar: a value of a tagged field (no line
    // breaks, no commas) and a last free-text field (no line breaks), UTF-8.
    static QByteArray FieldText(const QString& value);
    static QByteArray FreeText(const QString& value);

    // --- replay pass ---
    // Reads the whole file once or twice and hands every record to the
    // consumer of the mode (RawReplayMode). The output path is the report
    // or export file of modes 6 and 7; the value is the stake report's kind.
    // 1 done; 0 when the raw file or the output file could not be opened or
    // the output could not be written.
    int ProcessRawFile(int mode, const QString& outputPath = QString(), int value = 1);
    // The conversion pass of a LandXML export: a new empty survey in the
    // design document, filled by one run over the file with only the
    // survey-building switch on. It reads the job and leaves it as it was.
    // 1 done; 0 when the file could not be opened (the survey stays empty).
    int RebuildSurveyData();
    RawReplayState& ReplayState() { return m_replay; }
    const RawReplayState& ReplayState() const { return m_replay; }

    // The interpreter of replayed records (not owned); the program installs
    // it. Without one the records of interpreter modes go nowhere.
    void SetRecordInterpreter(CRawRecordInterpreter* interpreter) { m_interpreter = interpreter; }
    int ReplayRecord(const QString& line, DuzStat* stat);
    void SetGnssReportTarget(CRawReportTarget* target) { m_gnssTarget = target; }

    void SetPointQuery(const QString& name);
    int GetPointQueryResult(QString& solution, int& satellites, double& pdop) const;
    void AppendCollectedName(const QString& name);
    QString GetCollectedNames() const { return m_replay.collectedNames; }

    // Services of the interpreter.
    int StoreReplayedPoint(Pnt point, int type3, int type2, int role);
    // The same of a point still to be worked out: `make(Pnt&)` fills its
    // values and description (true when it could) only where a point of that
    // name and kind would be stored. A recomputation keeps most points it
    // meets again (every shot of its second pass), and their shots need no
    // reduction.
    template <typename Make>
    int StoreReplayedPoint(const QString& name, int type3, int type2, int role, Make&& make)
    {
        // Most names come trimmed: no copy of them to find that out.
        const bool trimmed = name.isEmpty() || (!name.front().isSpace() && !name.back().isSpace());
        const QString id = trimmed ? name : name.trimmed();
        ReplayedPointPlace place;
        Pnt point;
        if (!TakesReplayedPoint(id, type3, type2, place) || !make(point))
            return 0;
        point.SetIdTxt(id);
        return StoreTakenPoint(point, place, type3, type2, role);
    }
    int SetReplayedGeodetic(const Pnt& point);
    // A replayed deletion: with the recompute flag the job point of that
    // name goes, without a question. 1 when one was deleted.
    int DeleteReplayedPoint(const QString& name);
    // The job point of that name into out (no values when there is none);
    // 1 when it was found.
    int FindReplayedPoint(const QString& name, Pnt& out) const;
    void SetNextPointIdFromReplay(const QString& text);
    static QString ToIsoDateTime(QStringView date, QStringView time);
    // The points a record names, for the raw-file editor; see the code.
    int ResolveRecordPoints(const QString& line, const QString& backsightLine, Pnt& backsight,
                            double& backsightAzimuth, Pnt& station, Pnt& stored, Pnt& foresight);

    // --- stake report (mode 6) ---
    // Without a stake state: the header of the report kind. With one: the
    // row its stake form calls for. final 1 closes the per-day counts.
    int WriteStakeReportRow(DuzStat* stat, int final);
    // A reference-line stake note as one row; nothing for another line.
    int WriteRefLineStakeRow(CRawOutputFile* out, const QString& line);
    CRawOutputFile* GetOutputFile() const { return m_output.get(); }

    // --- fixed-width data-recorder export (mode 7) ---
    int ExportPxlRecord(const QString& line);
    // Of the last export: descriptions cut to their field, records left
    // out because a name or number did not fit its field.
    int GetPxlCutCount() const { return m_pxl.cut; }
    int GetPxlSkippedCount() const { return m_pxl.skipped; }

    // Remembered values (read by the set-up and GNSS code and by tests).
    const Pnt& GetStationPoint() const { return m_station; }
    const Pnt& GetBacksightPoint() const { return m_backsight; }

private:
    class FileHandle;
    struct CipherReading;

    int ConvertAnsiToUtf8();
    int WriteRecordOf(const QString* text, QByteArrayView utf8);
    int WriteEncoded(const QString& record);
    int WriteEncodedUtf8(QByteArrayView record);
    int AppendEncoded(QByteArrayView bytes, QByteArrayView lineEnd, bool ok);
    QByteArray EncodeRecord(const QString& record, int encoding, bool* ok);
    int WriteOutcome(bool ok, const QString& why);
    bool EnsureCipher();
    void StampIfOn();
    void WriteHeightsForShot(const Shot& shot);
    void NoteAfter(const Pnt& point);
    QString LengthText(double metres) const;
    double ToJobLength(double metres) const;
    int ReadPlainRecord(QString& record, qint64* position, bool skipUnread = false);
    int ReadRecordOf(QString& record, qint64* position, bool skipUnread);
    // Where the first AP record of a plain file begins (its end when there
    // is none); -1 for an enciphered file, which can only be read from its
    // start.
    qint64 FirstApRecordStart();
    // Fills the replay state's readjustedTail from the file as it is now.
    void ReadReadjustedTail();
    bool PassReadsNoText() const;
    bool PassSkipsCode(const char* text, qsizetype length) const;
    int ReadCipherRecord(QString& record, qint64* position, bool skipUnread = false);
    int PassOverCipherRecords(qint64 before);
    bool ReadBufferHolds(qint64 offset, qint64 wanted) const;
    int FillReadBuffer(qint64 offset, qint64 wanted);
    bool TakeAhead(qint64 start, qint64 fileSize);
    void AskAhead(qint64 fileSize);
    void StopDecipherAhead();
    int DecodeBlock(const QByteArray& cipher, QString& record) const;
    int DecodeAhead(qint64 start, qint64 n, qint64 fileSize, QString& record, const char** bytes,
                    qsizetype* length, bool skipUnread);
    void BeginCipherReading();
    void DropCipherReading();
    void KeepText(const QString& record, const char* bytes, qsizetype length);
    bool BlockIsGood(qint64 offset, qint64 fileSize);
    void DetectReadEncoding();

    QString m_path;
    std::unique_ptr<FileHandle> m_file;
    int m_encoding = EncUnknown;
    int m_enciphered = 0;
    std::unique_ptr<CBlowFish> m_cipher;
    std::unique_ptr<CBlowFish> m_defaultCipher; // reads files of the default key
    QByteArray m_cipherKey;
    int m_flushEachWrite = 1;
    int m_jobHeaderPending = 0;
    QString m_writeError;
    bool m_failureTold = false;
    int m_callerTells = 0;
    std::function<void(const QString&, const QString&)> m_failureNotice;
    int m_timeStamp = 0;
    int m_includeNotes = 1;
    int m_epLongForm = 1;
    double m_lastInstrumentHeight = NOVALUE;
    double m_lastTargetHeight = NOVALUE;
    double m_lastAntennaHeight = NOVALUE;
    QString m_lastAntennaDesc;
    double m_lastPrismOffset = NOVALUE;
    int m_lastApplyOffset = 1;
    Pnt m_station;
    Pnt m_backsight;
    QString m_projectPath;
    CSurveyUtility* m_utility = nullptr;
    std::function<double()> m_instrumentHeight;

    // Reader state.
    qint64 m_readOffset = 0;
    int m_readEncoding = 0; // 0 not yet looked at
    QByteArray m_readBuf;
    qint64 m_readBufStart = 0;
    bool m_readBufAtEof = false;
    qint64 m_readFileSize = -1; // -1: to be taken again
    int m_damagedRecords = 0;
    int m_decipherAhead = 1;
    int m_buffersAhead = 0;
    std::unique_ptr<CipherReading> m_cipherReading;

    // Replay.
    struct PxlState
    {
        int headerWritten = 0;
        double instrumentHeight = 0.0;
        double targetHeight = 0.0;
        int precisionClass = 0;
        int solution = 0;
        double precision[3] = {0.0, 0.0, 0.0};
        int cut = 0;
        int skipped = 0;
    };
    int RunPass(int pass, bool clearAndDraw);
    int StartReplayMode(int mode, const QString& outputPath, int value, int* flushEach);
    void ReportReplayEnd(int mode, int flushEach);
    int CloseReplayOutput(const QString& outputPath);
    // Where a replayed point goes: the job's points and the point of its
    // name already there, if any.
    struct ReplayedPointPlace
    {
        CSvPnts* points = nullptr;
        CgPoint* existing = nullptr;
    };
    // Whether the recompute and overwrite rules store a point of that
    // (trimmed) name and kind.
    bool TakesReplayedPoint(const QString& name, int type3, int type2, ReplayedPointPlace& place) const;
    int StoreTakenPoint(Pnt& point, const ReplayedPointPlace& place, int type3, int type2, int role);
    int OpenOutput(const QString& path);
    void DispatchRecord(const QString& line);
    static DuzStat* ReplayStation();
    int WritePxl(const QString& text);
    int PxlHeader();

    RawReplayState m_replay;
    CRawRecordInterpreter* m_interpreter = nullptr;
    // While a run over the file goes: the codes whose records the
    // interpreter takes unseen (26 x 26 flags), or null.
    const bool* m_unseenCodes = nullptr;
    // The station state of the run, asked for once.
    DuzStat* m_passStation = nullptr;
    CRawReportTarget* m_gnssTarget = nullptr;
    std::unique_ptr<CRawOutputFile> m_output;
    int m_passRunning = 0;
    QString m_passDefaultDescription;
    PxlState m_pxl;
};
