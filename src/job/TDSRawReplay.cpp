// The replay pass: the raw file read back record by record, each record
// handed to the consumer of the pass's mode, and the services the record
// interpreter and the raw-file editor use on the raw file object.
#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "job/RawOutputFile.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

CRawRecordInterpreter::~CRawRecordInterpreter() = default;
CRawReportTarget::~CRawReportTarget() = default;

RawReplayServices& rawReplayServices()
{
    static RawReplayServices services;
    return services;
}

int RawReplayPrompt(int kind, const QString& title, const QString& text)
{
    if (const auto& ask = rawReplayServices().prompt)
        return ask(kind, title, text);
    CPrompt prompt(title);
    switch (kind) {
    case RawPromptYesNo:
        return prompt.AskYesNo(text, 1) == 1 ? 1 : 0;
    case RawPromptNotice:
        prompt.ShowNotice(text);
        return 0;
    default:
        // The replay's own notice carries the images of its kind.
        prompt.ShowMessage(text, QString(), QString(), 594, 628);
        return 0;
    }
}

namespace {

enum Texts {
    TextProgressTitle = 25721,
    TextTransformation = 25722,
    TextEditorLoad = 25723,
    TextFirstPass = 25724,
    TextSecondPass = 25725,
    TextNoticeTitle = 25726,
    TextNotice = 25727,
    TextReadjustNotice = 92452,
    TextReasonRefused = 92453,
    TextReasonNoPosition = 92454,
    TextPxlTitle = 22050,
    TextPxlShortened = 91390,
    TextReportNotWritten = 91391,
    TextUnreadRecords = 91730,
};

// The first of the unread records, enough to find them in the editor.
constexpr int kUnreadShown = 5;

CSvPnts* jobPoints()
{
    const RawReplayServices& s = rawReplayServices();
    return s.jobPoints ? s.jobPoints() : nullptr;
}

} // namespace

DuzStat* CTDSRaw::ReplayStation()
{
    const RawReplayServices& s = rawReplayServices();
    if (s.stationState)
        return s.stationState();
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetDuzStat() : nullptr;
}

namespace {

// The stored point as a Pnt that refers to it.
Pnt pntOf(CgPoint* p)
{
    if (auto* jp = dynamic_cast<JobPoint*>(p))
        return jp->getPnt();
    Pnt out = p->getPnt();
    out.SetRef(reinterpret_cast<std::intptr_t>(p));
    return out;
}

// The progress window of a pass, shown only where there is a screen to show
// it on (a program without widgets replays all the same).
class PassProgress
{
public:
    PassProgress(const QString& text)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        m_wnd = std::make_unique<CProgressWnd>(nullptr, CLoadStr(TextProgressTitle), FALSE, FALSE);
        m_wnd->SetText(text);
        m_wnd->SetRange(0, 100, 5);
        m_wnd->PeekAndPump(FALSE);
    }
    ~PassProgress() { Hide(); }
    void Step()
    {
        if (m_wnd) {
            m_wnd->StepIt();
            m_wnd->PeekAndPump(FALSE);
        }
    }
    void Hide()
    {
        if (m_wnd) {
            m_wnd->Hide();
            m_wnd->DestroyWindow();
            m_wnd.reset();
        }
    }

private:
    std::unique_ptr<CProgressWnd> m_wnd;
};

} // namespace

// ------------------------------------------------------------------ the pass

int CTDSRaw::OpenForJob(const QString& path, int mode)
{
    Close();
    Reset();
    m_path = path;
    m_encoding = EncUnknown;
    // The job date is the first job record's of this job's file: a project
    // opened later in the run must not report the one opened before.
    m_replay.jobDate.clear();
    m_replay.jobTime.clear();
    if (Open(1)) {
        ProcessRawFile(mode, QString(), 1);
        Close();
        return 1;
    }
    m_path.clear();
    m_encoding = EncUnknown;
    return 0;
}

int CTDSRaw::OpenOutput(const QString& path)
{
    m_output = std::make_unique<CRawOutputFile>();
    const int setting = QVGetBaseApp() ? QVGetBaseApp()->GetEncodingType() : 0;
    if (!m_output->Create(path, setting)) {
        m_output.reset();
        return 0;
    }
    return 1;
}

namespace {

// The caller only learns 0; the user learns which file was not made.
int OutputNotCreated(const QString& path, int title)
{
    RawReplayPrompt(RawPromptMessage, CLoadStr(title), CLoadStr(TextReportNotWritten).arg(path));
    return 0;
}

} // namespace

// The switches of a replay mode and what it opens; 0 when its output
// file could not be made (the pass still runs). flushEach: the
// transformation pass's earlier per-write flushing, to be given back.
int CTDSRaw::StartReplayMode(int mode, const QString& outputPath, int value, int* flushEach)
{
    RawReplayState& r = m_replay;
    int result = 1;
    switch (mode) {
    case RawReplayRecalculate:
        r.recalculate = 1;
        break;
    case RawReplayOverwrite:
        r.recalculate = 1;
        r.overwrite = 1;
        break;
    case RawReplayTransformation:
        r.transformationPass = 1;
        // The AP records of the pass meet the disk together at its end,
        // not one sync each.
        *flushEach = GetFlushEachWrite();
        SetFlushEachWrite(0);
        if (const auto& open = rawReplayServices().openGnssDictionaries)
            open(QStringLiteral("Raw File"));
        // What a pass before appended stays and is not appended again.
        ReadReadjustedTail();
        break;
    case RawReplayEditorLoad:
        r.editorLoad = 1;
        break;
    case RawReplayStakeReport:
        r.stakeReport = 1;
        r.value = value;
        if (!OpenOutput(outputPath))
            result = OutputNotCreated(outputPath, TextNoticeTitle);
        if (DuzStat* stat = ReplayStation())
            stat->ResetStakeReport();
        WriteStakeReportRow(nullptr, 0);
        break;
    case RawReplayPxlExport:
        r.pxlExport = 1;
        m_pxl = PxlState();
        if (!OpenOutput(outputPath))
            result = OutputNotCreated(outputPath, TextPxlTitle);
        break;
    case RawReplayAverageLookup:
    case RawReplayPointMatching:
        // Both lookups run alike: the interpreter cannot tell them apart.
        r.collectedNames.clear();
        r.lookupFirst = 1;
        r.lookupSecond = 1;
        break;
    case RawReplayGnssReport:
        r.gnssReport = 1;
        break;
    default:
        break;
    }
    return result;
}

// After the pass: the held appends committed and what the user is to learn.
void CTDSRaw::ReportReplayEnd(int mode, int flushEach)
{
    // An append that did not reach the disk is a point not processed. The
    // grown file is committed whole here: a crash after the pass must not
    // lose the records it reported as written.
    if (flushEach >= 0) {
        if (!SetFlushEachWrite(1)) {
            m_replay.showNotice = 1;
            if (m_replay.noticeReason.isEmpty())
                m_replay.noticeReason = GetLastWriteError();
        }
        // Back to collecting if it was collecting; a second sync would find
        // nothing to commit but would still wait for the disk.
        if (!flushEach)
            SetFlushEachWrite(0);
    }
    if (m_replay.showNotice && mode == RawReplayTransformation) {
        // The user is to learn which file and why, so as to mend it and run
        // the re-adjustment again.
        const QString why = !m_replay.noticeReason.isEmpty() ? CLoadStr(TextReasonRefused).arg(m_replay.noticeReason)
                                                              : CLoadStr(TextReasonNoPosition);
        RawReplayPrompt(RawPromptMessage, CLoadStr(TextNoticeTitle),
                        CLoadStr(TextReadjustNotice).arg(QDir::toNativeSeparators(m_path), why));
    } else if (m_replay.showNotice) {
        RawReplayPrompt(RawPromptMessage, CLoadStr(TextNoticeTitle), CLoadStr(TextNotice));
    }
}

// The report or export file closed; 0, told to the user, when it was not written.
int CTDSRaw::CloseReplayOutput(const QString& outputPath)
{
    int ok = 1;
    const bool pxl = m_replay.pxlExport != 0;
    if (!m_output->Close()) {
        ok = 0;
        RawReplayPrompt(RawPromptMessage, CLoadStr(pxl ? TextPxlTitle : TextNoticeTitle),
                        CLoadStr(TextReportNotWritten).arg(outputPath));
    } else if (pxl && (m_pxl.cut > 0 || m_pxl.skipped > 0)) {
        // Fixed columns hold 16 characters; the user learns what did not fit.
        RawReplayPrompt(RawPromptNotice, CLoadStr(TextPxlTitle),
                        CLoadStr(TextPxlShortened).arg(m_pxl.cut).arg(m_pxl.skipped));
    }
    m_output.reset();
    return ok;
}

int CTDSRaw::ProcessRawFile(int mode, const QString& outputPath, int value)
{
    NDCRedrawGuard redraws;
    const bool opened = !IsOpen();
    int result = 1;

    int flushEach = -1;
    if (opened && !Open(1)) {
        result = 0;
    } else {
        RawReplayState& r = m_replay;
        r.ClearSwitches();
        result = StartReplayMode(mode, outputPath, value, &flushEach);

        // A recomputation stores points by the thousand: their records meet
        // the disk together at its end, not one sync each. One that keeps
        // the job's points only adds records, which the table lays out and
        // writes on its own thread while the pass goes on; one that
        // overwrites them would wait for that thread at every point it
        // rewrites. Either goes on past a full disk, which it tells of once,
        // at its end.
        CgPointsQV* recomputed = nullptr;
        CCgPointDB* recomputedTable = nullptr;
        if (r.recalculate) {
            if (CSvPnts* points = jobPoints(); points && points->GetPointGroup()) {
                recomputed = points->GetPointGroup();
                const NameMap& map = recomputed->GetNameMap().map();
                for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                    if (auto* p = dynamic_cast<CgPoint*>(it.value()))
                        p->setPntSurv(0);
                recomputedTable = r.overwrite ? nullptr : recomputed->GetDatabase();
                if (recomputedTable)
                    recomputedTable->SetWriteBehind(true);
                recomputed->SetAutoFlush(0);
                recomputed->HoldWriteFailures(true);
            }
        }

        r.secondPassWanted = 0;
        r.unreadable.clear();
        for (int pass = 0; pass < 2; ++pass) {
            RunPass(pass, true);
            if (!(r.recalculate && r.secondPassWanted))
                break;
        }
        if (recomputed) {
            if (!recomputed->SetAutoFlush(1))
                result = 0;
            if (recomputedTable)
                recomputedTable->SetWriteBehind(false);
            recomputed->HoldWriteFailures(false);
        }
        const bool rebuildsJob = mode == RawReplayPlain || mode == RawReplayRecalculate || mode == RawReplayOverwrite;
        if (rebuildsJob && !r.unreadable.isEmpty())
            RawReplayPrompt(RawPromptMessage, CLoadStr(TextNoticeTitle),
                            CLoadStr(TextUnreadRecords)
                                .arg(r.unreadable.size())
                                .arg(r.unreadable.mid(0, kUnreadShown).join(QLatin1Char('\n'))));
        r.unreadable.clear();
    }

    ReportReplayEnd(mode, flushEach);

    if (m_output && !CloseReplayOutput(outputPath))
        result = 0;
    m_replay.ClearSwitches();
    m_replay.value = 1;
    if (opened)
        Close();
    return result;
}

int CTDSRaw::RunPass(int pass, bool clearAndDraw)
{
    RawReplayState& r = m_replay;
    r.secondPassRunning = pass;
    const qint64 size = GetFileSize();

    int text = pass == 0 ? TextFirstPass : TextSecondPass;
    if (r.transformationPass)
        text = TextTransformation;
    else if (r.editorLoad)
        text = TextEditorLoad;
    PassProgress progress(CLoadStr(text));

    const RawReplayServices& s = rawReplayServices();
    if (clearAndDraw && !r.transformationPass && !r.editorLoad && !r.stakeReport && s.clearSetup)
        s.clearSetup();

    RewindRecords();
    if (m_interpreter) {
        m_interpreter->PassStarting(*this);
        m_unseenCodes = m_interpreter->UnseenCodes(*this);
    }
    m_passDefaultDescription = CLoadStr(22087);
    m_passStation = ReplayStation();
    m_passRunning = 1;
    QString line;
    qint64 position = 0;
    int lastStep = 0;
    int records = 0;
    // Below this position the next step of five per cent is not reached yet
    // (a unit short of it, whatever the rounding): no division a record.
    const auto stepFrom = [size](int step) { return qint64(double(step + 5) / 100.0 * double(size)) - 1; };
    qint64 nextStep = stepFrom(0);
    // A re-adjustment's own AP records and notes, appended behind the log,
    // are the recompute's to read, not the pass's.
    const qint64 end = r.transformationPass && !m_enciphered ? size : -1;
    while ((end < 0 || m_readOffset < end) && ReadRecordOf(line, &position, true)) {
        ++records;
        if (size > 0 && position >= nextStep) {
            const int percent = int(double(position) / double(size) * 100.0);
            if (percent - lastStep >= 5) {
                lastStep = percent;
                nextStep = stepFrom(lastStep);
                if (s.checkLowMemory)
                    s.checkLowMemory(1024.0, 1);
                progress.Step();
            }
        }
        // The enciphered records after it that the pass passes over, short
        // of the next step: each would only be counted here.
        if (m_enciphered)
            records += PassOverCipherRecords(size > 0 ? nextStep : std::numeric_limits<qint64>::max());
    }
    m_passRunning = 0;
    m_unseenCodes = nullptr;
    if (m_interpreter)
        m_interpreter->PassEnded(*this);

    // The survey of an export is built on the side: the controller's next
    // point ID stays.
    if (!r.surveyData)
        SetNextPointIdFromReplay(r.nextPointText);
    progress.Hide();
    if (clearAndDraw && s.drawSetup)
        s.drawSetup();
    return records;
}

namespace {

// Whether the record's code is one of the interpreter's unseen ones: most
// records of a long log are shots and points that a pass may not need.
bool unseen(const bool* codes, const QString& line)
{
    if (!codes)
        return false;
    const qsizetype n = line.size();
    if (n < 2 || (n > 2 && line[2] != u','))
        return false;
    const unsigned a = unsigned(line[0].unicode()) - u'A', b = unsigned(line[1].unicode()) - u'A';
    return a < 26 && b < 26 && codes[a * 26 + b];
}

} // namespace

void CTDSRaw::DispatchRecord(const QString& line)
{
    const RawReplayState& r = m_replay;
    if (r.editorLoad) {
        if (const auto& add = rawReplayServices().addEditorLine)
            add(line);
    } else if (r.pxlExport) {
        ExportPxlRecord(line);
    } else if (r.gnssReport) {
        if (m_gnssTarget)
            m_gnssTarget->AddRawLine(line);
    } else if (!unseen(m_unseenCodes, line)) {
        ReplayRecord(line, m_passStation);
    }
}

int CTDSRaw::ReplayRecord(const QString& line, DuzStat* stat)
{
    // Without an interpreter (a program without the exchange code) a record
    // changes nothing.
    return m_interpreter ? m_interpreter->ReplayRecord(*this, line, stat) : 1;
}

int CTDSRaw::RebuildSurveyData()
{
    if (const auto& fresh = rawReplayServices().newSurveyData)
        fresh();
    const bool opened = !IsOpen();
    if (opened && !Open(1))
        return 0;
    // An export only reads the job: whatever the pass leaves in the replay
    // state (heights, last point name, job date, switches) is put back.
    const RawReplayState kept = m_replay;
    m_replay.ClearSwitches();
    m_replay.surveyData = 1;
    // A set-up takes the height of an LS record before it in this file.
    m_replay.instrumentHeight = NOVALUE;
    m_replay.targetHeight = NOVALUE;
    RunPass(0, false);
    m_replay = kept;
    if (opened)
        Close();
    return 1;
}

// ------------------------------------------------------------------ services

void CTDSRaw::SetPointQuery(const QString& name)
{
    m_replay.query = RawReplayState::PointQuery();
    m_replay.query.name = name;
}

int CTDSRaw::GetPointQueryResult(QString& solution, int& satellites, double& pdop) const
{
    solution = m_replay.query.solution;
    satellites = m_replay.query.satellites;
    pdop = m_replay.query.pdop;
    return m_replay.query.found;
}

void CTDSRaw::AppendCollectedName(const QString& name)
{
    if (!m_replay.collectedNames.isEmpty())
        m_replay.collectedNames += u',';
    m_replay.collectedNames += name;
}

void CTDSRaw::SetNextPointIdFromReplay(const QString& text)
{
    const RawReplayServices& s = rawReplayServices();
    QString id = text;
    const QString lower = s.pointIdRangeMin ? s.pointIdRangeMin() : QString();
    if (!lower.isEmpty() && CPntNames::CompareNames(id, lower) < 0)
        id = lower;
    // An empty name is no point ID; the controller keeps the one it has.
    if (!id.isEmpty() && s.setNextPointId)
        s.setNextPointId(id);
}

int CTDSRaw::StoreReplayedPoint(Pnt point, int type3, int type2, int role)
{
    point.SetIdTxt(point.GetIdTxt().trimmed());
    ReplayedPointPlace place;
    if (!TakesReplayedPoint(point.GetIdTxt(), type3, type2, place))
        return 0;
    return StoreTakenPoint(point, place, type3, type2, role);
}

bool CTDSRaw::TakesReplayedPoint(const QString& name, int type3, int type2, ReplayedPointPlace& place) const
{
    if (!m_replay.recalculate)
        return false;
    place.points = jobPoints();
    if (!place.points)
        return false;
    place.existing = place.points->FindPoint(name);
    if (!place.existing)
        return true;
    const int surv = place.existing->hasValue_PntSurv() ? int(place.existing->getPntSurv()) : 0;
    if ((surv == 3 || surv == 2) && !type3 && !type2)
        return false;
    if (surv == 2 && type3)
        return false;
    return m_replay.overwrite != 0;
}

int CTDSRaw::StoreTakenPoint(Pnt& point, const ReplayedPointPlace& place, int type3, int type2, int role)
{
    CSvPnts* points = place.points;
    point.SetRef(0);
    point.SetNote(QString());
    if (auto* jp = dynamic_cast<JobPoint*>(place.existing))
        point.SetNote(jp->GetNote());
    if (!points->AddPoint(&point, 1, 1, role, 0, 0, 1, 0, 0, 1, 0))
        return 0;
    // The point of exactly this name: a point stored under another spelling
    // of it (names that ignore case) is left as it is.
    CgPoint* stored = points->LastStoredPoint();
    if (stored && stored->getName() == point.GetIdTxt()) {
        if (type3 == 1)
            stored->setPntSurv(3);
        else if (type2 == 1)
            stored->setPntSurv(2);
    }
    return 1;
}

int CTDSRaw::DeleteReplayedPoint(const QString& name)
{
    if (!m_replay.recalculate)
        return 0;
    CSvPnts* points = jobPoints();
    CgPoint* existing = points ? points->FindPoint(name.trimmed()) : nullptr;
    return existing ? points->DeletePoint(existing, 0) : 0;
}

int CTDSRaw::FindReplayedPoint(const QString& name, Pnt& out) const
{
    CSvPnts* points = jobPoints();
    CgPoint* found = points && !name.isEmpty() ? points->FindPoint(name.trimmed()) : nullptr;
    out = found ? pntOf(found) : Pnt();
    return found ? 1 : 0;
}

int CTDSRaw::SetReplayedGeodetic(const Pnt& point)
{
    CSvPnts* points = jobPoints();
    CgPoint* stored = points ? points->FindPoint(point.GetIdTxt()) : nullptr;
    if (!stored)
        return 0;
    const RawReplayState::GnssPosition& g = m_replay.gnss;
    CSurveyUtility* u = Utility();
    auto metres = [u](double v) { return v == NOVALUE ? v : u->ConvertDistance(v, UL_Job, UL_Metre); };
    stored->SetGeodetic(g.latitude, g.longitude, metres(g.height), metres(g.devNorth), metres(g.devEast),
                        metres(g.devVertical));
    return 1;
}

QString CTDSRaw::ToIsoDateTime(QStringView date, QStringView time)
{
    // month-day-year: the parts are taken where they stand, never past the end.
    const QStringView year = date.right(4), month = date.left(2), day = date.mid(3, 2);
    // Written in place: every set-up and scan of an export makes some.
    QString out(year.size() + month.size() + day.size() + time.size() + 3, Qt::Uninitialized);
    QChar* p = out.data();
    const auto put = [&p](QStringView part) {
        std::copy(part.begin(), part.end(), p);
        p += part.size();
    };
    put(year);
    *p++ = u'-';
    put(month);
    *p++ = u'-';
    put(day);
    *p++ = u'T';
    put(time);
    return out;
}

int CTDSRaw::ResolveRecordPoints(const QString& line, const QString& backsightLine, Pnt& backsight,
                                 double& backsightAzimuth, Pnt& station, Pnt& stored, Pnt& foresight)
{
    backsight.InitPnt();
    station.InitPnt();
    stored.InitPnt();
    foresight.InitPnt();
    CSvPnts* points = jobPoints();
    if (!points)
        return 0;

    QString code;
    GetRecordField(line, 0, QString(), code, 0);
    auto find = [points](const QString& id, Pnt& out) {
        CgPoint* p = id.isEmpty() ? nullptr : points->FindPoint(id);
        if (p)
            out = pntOf(p);
        return p != nullptr;
    };
    auto tagged = [&line](int index, const char* tag, QString& out) {
        return GetRecordField(line, index, QString::fromLatin1(tag), out, 1) == 1;
    };
    const QString zero = QStringLiteral("0");

    if (code == QLatin1String("OC")) {
        QString op;
        return tagged(1, "OP", op) && find(op, station) ? 1 : 0;
    }
    if (code == QLatin1String("BK")) {
        QString op, bp;
        if (!tagged(1, "OP", op) || !tagged(2, "BP", bp))
            return 0;
        const bool hasStation = find(op, station);
        const bool hasBacksight = find(bp, backsight) || bp == zero;
        return hasStation && hasBacksight ? 1 : 0;
    }
    if (code == QLatin1String("SS") || code == QLatin1String("SK") || code == QLatin1String("TR")) {
        Pnt& target = code == QLatin1String("TR") ? stored : foresight;
        QString op, fp;
        if (!tagged(1, "OP", op) || !tagged(2, "FP", fp))
            return 0;
        const bool hasStation = find(op, station);
        const bool hasPoint = find(fp, target);
        if (!hasStation || !hasPoint)
            return 0;
        if (backsightLine.isEmpty())
            return 1;
        QString bp;
        double bs = 0.0;
        if (GetRecordField(backsightLine, 2, QStringLiteral("BP"), bp, 1) != 1)
            return 0;
        const bool hasBacksight = find(bp, backsight) || bp == zero;
        if (GetRecordDouble(backsightLine, 3, QStringLiteral("BS"), bs, 1) != 1)
            return 0;
        QString bsText;
        GetRecordField(backsightLine, 3, QStringLiteral("BS"), bsText, 1);
        if (bsText.isEmpty())
            return 0;
        backsightAzimuth = ParseAngle(bs);
        return hasBacksight ? 1 : 0;
    }
    if (code == QLatin1String("SP") || code == QLatin1String("GS") || code == QLatin1String("AP")) {
        QString field;
        if (GetRecordField(line, 1, QString(), field, 0) != 1)
            return 0;
        return find(field.mid(2), stored) ? 1 : 0;
    }
    return 0;
}
