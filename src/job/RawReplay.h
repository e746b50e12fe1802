#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "tools/QvConst.h"

class CSvPnts;
class CTDSRaw;
class DuzStat;

// Replay modes of CTDSRaw::ProcessRawFile.
enum RawReplayMode {
    RawReplayPlain = 1,
    RawReplayRecalculate = 2,
    RawReplayOverwrite = 3,
    RawReplayTransformation = 4,
    RawReplayEditorLoad = 5,
    RawReplayStakeReport = 6,
    RawReplayPxlExport = 7,
    RawReplayAverageLookup = 8,
    RawReplayGnssReport = 9,
    RawReplayPointMatching = 10,
};

// The switches and results of a replay pass. The pass sets the switches by
// mode and clears them at its end; the record interpreter reads them and
// leaves its results here.
struct RawReplayState
{
    int recalculate = 0;
    int overwrite = 0;
    int transformationPass = 0;
    int editorLoad = 0;
    int stakeReport = 0;
    int pxlExport = 0;
    int interpreterSwitch = 0; // the interpreter's own; modes 7 and 9 clear it
    int lookupFirst = 0;       // modes 8 and 10
    int gnssReport = 0;
    int lookupSecond = 0;      // modes 8 and 10
    int surveyData = 0;        // RebuildSurveyData
    int secondPassWanted = 0;
    int secondPassRunning = 0;
    int showNotice = 0;
    int value = 1;             // the pass's value: the stake report's kind
    QString nextPointText;     // the last point name of the pass
    QString collectedNames;    // comma-separated, modes 8 and 10

    // The point looked up in mode 8.
    struct PointQuery
    {
        QString name;
        int found = 0;
        QString solution;
        int satellites = 0;
        double pdop = 0.0;
        // The same values of the last statistics note.
        QString lastSolution;
        int lastSatellites = 0;
        double lastPdop = 0.0;
        double lastValue = 0.0;
    } query;

    // Geodetic position of the last GNSS record: degrees, height and
    // deviations in the job's length unit; in a re-adjustment also its grid
    // position in the job's system (job length unit), which GO records move.
    // A GS or GK record uses it up.
    struct GnssPosition
    {
        double latitude = NOVALUE, longitude = NOVALUE, height = NOVALUE;
        double devNorth = NOVALUE, devEast = NOVALUE, devVertical = NOVALUE;
        double northing = NOVALUE, easting = NOVALUE, elevation = NOVALUE;
    } gnss;

    // Job date and time of the first JB record, as logged.
    QString jobDate, jobTime;
    // Instrument and target height of the last LS record, job length unit.
    double instrumentHeight = NOVALUE;
    double targetHeight = NOVALUE;
    // Averaging method announced by a note: 0 none, 1 weighted, 2 standard.
    int averagingMethod = 0;
    // A handler met a point it could not process.
    int problem = 0;
    // Why points of a re-adjustment were not processed: the system's text
    // of a refused append, empty when none was refused.
    QString noticeReason;
    // Each point's AP record that is still its last word in the file (no
    // record after it may have changed the point), keyed by the record's head
    // up to its north ("AP,PN<id>"). A re-adjustment after one that failed
    // part-way appends only records not there already.
    QHash<QString, QString> readjustedTail;
    // Records of the first pass whose values did not read and so changed
    // nothing; the user is told of them when the pass ends.
    QStringList unreadable;

    void ClearSwitches()
    {
        recalculate = overwrite = transformationPass = editorLoad = stakeReport = pxlExport = 0;
        interpreterSwitch = lookupFirst = gnssReport = lookupSecond = surveyData = 0;
        secondPassWanted = secondPassRunning = showNotice = 0;
        noticeReason.clear();
        readjustedTail.clear();
    }
    // The key of an AP record in readjustedTail; empty for any other text.
    static QStringView ApRecordKey(QStringView record)
    {
        if (!record.startsWith(u"AP,"))
            return {};
        const qsizetype north = record.indexOf(u",N ");
        return north < 0 ? QStringView() : record.first(north);
    }
};

// The record interpreter of replay passes: recomputes points, restores the
// job state and fills reports from one raw line. The program installs it on
// its raw file; a line goes to it in every mode but the editor load, the
// fixed-width export and the GNSS report. The station state is null when a
// single edited line is checked. 1 when the record was complete.
class CRawRecordInterpreter
{
public:
    virtual ~CRawRecordInterpreter();
    virtual int ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat* stat) = 0;
    // Around each run over the file, with the pass's switches set.
    virtual void PassStarting(CTDSRaw&) {}
    virtual void PassEnded(CTDSRaw&) {}
    // The record codes (two capitals, flags by (first - 'A') * 26 + second
    // - 'A') whose records change nothing in this run, so that the pass
    // need not hand them over; asked after PassStarting, the flags stay
    // valid until PassEnded. Null hands over every record.
    virtual const bool* UnseenCodes(CTDSRaw&) { return nullptr; }
};

// The GNSS report's line handler: every raw line of a mode-9 pass.
class CRawReportTarget
{
public:
    virtual ~CRawReportTarget();
    virtual void AddRawLine(const QString& line) = 0;
};

// What a replay pass needs of the rest of the program. The application fills
// these in; an empty member answers as a program without that piece.
struct RawReplayServices
{
    // The low-memory check (limit in megabytes, warn 1 asks the user).
    std::function<int(double limit, int warn)> checkLowMemory;
    // The lower bound of new point names; empty is open.
    std::function<QString()> pointIdRangeMin;
    // The observation controller's next point ID.
    std::function<void(const QString&)> setNextPointId;
    // The observation controller's set-up: cleared before a pass, drawn on
    // the map after it.
    std::function<void()> clearSetup;
    std::function<void()> drawSetup;
    // The backsight azimuth (decimal degrees) of the station orientation in
    // force, from a BK record of a fixed-width export.
    std::function<void(double)> setBacksightAzimuth;
    // The raw-file editor's line list: filled by mode 5, and the lines a
    // rewrite without its own writes back.
    std::function<void(const QString&)> addEditorLine;
    std::function<const QStringList*()> editorLines;
    // Mode 4: open the coordinate-system dictionaries (caller text) and load
    // the job's system; 1 when the dictionaries opened.
    std::function<int(const QString&)> openGnssDictionaries;
    // A new empty survey-data object in the design document.
    std::function<void()> newSurveyData;
    // The job's point store, or null without a project.
    std::function<CSvPnts*()> jobPoints;
    // The station state handed to the interpreter; null when there is none.
    std::function<DuzStat*()> stationState;
    // The job's coordinate-system name.
    std::function<QString()> jobCoordSysName;
    // How the user is told or asked (kind of RawPrompt); the program's
    // prompt when empty. Returns 1 for yes.
    std::function<int(int kind, const QString& title, const QString& text)> prompt;
};

RawReplayServices& rawReplayServices();

enum RawPrompt { RawPromptMessage = 0, RawPromptNotice = 1, RawPromptYesNo = 2 };
// Through the services' prompt, or the program's prompt dialog.
int RawReplayPrompt(int kind, const QString& title, const QString& text);
