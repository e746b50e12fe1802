#include "exchange/replay/RawRecordReplay.h"

#include <QStringList>

#include "exchange/osxml/OsXml.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"

namespace {

// The fields a handler reads. The result is 1 only when every field was
// there with its tag and every number was a number; a field past the end
// of the line marks the record short, and a short record changes nothing.
class Fields
{
public:
    explicit Fields(const QString& line) : m_line(line) {}

    QString text(int index, const char* tag)
    {
        QString v;
        take(CTDSRaw::GetRecordField(m_line, index, QString::fromLatin1(tag), v, 1), index);
        return v;
    }
    double number(int index, const char* tag, double preset)
    {
        double v = preset;
        take(CTDSRaw::GetRecordDouble(m_line, index, QString::fromLatin1(tag), v, 1), index);
        return v;
    }
    int integer(int index, const char* tag, int preset)
    {
        int v = preset;
        take(CTDSRaw::GetRecordInt(m_line, index, QString::fromLatin1(tag), v, 1), index);
        return v;
    }
    bool complete() const { return m_complete; }
    int result() const { return m_ok && m_complete ? 1 : 0; }

private:
    void take(int ok, int index)
    {
        if (!ok)
            m_ok = false;
        if (m_count < 0)
            m_count = pieceCount(m_line);
        if (index >= m_count)
            m_complete = false;
    }

    // Pieces as the field reader counts them: a run of commas is one
    // separator.
    static int pieceCount(QStringView line)
    {
        int n = 0;
        bool inPiece = false;
        for (QChar c : line) {
            const bool comma = c == u',';
            if (!comma && !inPiece)
                ++n;
            inPiece = !comma;
        }
        return n;
    }

    const QString& m_line;
    int m_count = -1;
    bool m_ok = true;
    bool m_complete = true;
};

// Row conditions over the switches: G re-adjustment, S stake report,
// L statistics lookup.
enum Condition { Always, NotGS, NotS, GNotS, NotGSL, OnlyL, SNotG, SurveyWithSetup };

struct Row
{
    const char* codes; // blank-separated
    Condition condition;
    RawHandler handler;
};

// In the order the rows are tried; JB, SC and notes are taken apart (SC
// stands in no other row, so its place does not matter).
const Row kRows[] = {
    {"MO", NotGS, RawHandler::Units},
    {"CS", NotGS, RawHandler::CoordinateSystem},
    {"EP BP", NotS, RawHandler::GnssEpoch},
    {"GO", NotS, RawHandler::GnssOffset},
    {"GS GK", GNotS, RawHandler::GnssReadjust},
    {"SP OC GS AP", NotGSL, RawHandler::PointStore},
    {"GS", OnlyL, RawHandler::StatisticsRecord},
    {"DP", NotGS, RawHandler::DeletedPoint},
    {"BK", NotGS, RawHandler::Orientation},
    {"BR", NotGS, RawHandler::BacksightReading},
    {"LS", NotGS, RawHandler::Heights},
    {"HA", NotGS, RawHandler::HorizontalAdjust},
    {"VA", NotGS, RawHandler::VerticalAdjust},
    {"CT", NotGS, RawHandler::ControlPoint},
    {"RP", NotGS, RawHandler::ControlLocal},
    {"SS", NotGS, RawHandler::SideShot},
    {"TR", NotGS, RawHandler::TraverseShot},
    {"OB", NotGS, RawHandler::AzimuthShot},
    {"CF DE SD OE SL SR SK GK", SNotG, RawHandler::StakeStatistics},
    {"PA", Always, RawHandler::Averaging},
};

// Field 0 as the field reader gives it ("--" for a note), without a copy
// unless line ends stand inside it.
QStringView recordCode(const QString& line, QString& holder)
{
    qsizetype start = 0;
    while (start < line.size() && line[start] == u',')
        ++start;
    qsizetype end = start;
    bool lineEnd = false;
    while (end < line.size() && line[end] != u',') {
        lineEnd = lineEnd || line[end] == u'\r' || line[end] == u'\n';
        ++end;
    }
    if (lineEnd || start > 0 || line.startsWith(QLatin1String("--"))) {
        CTDSRaw::GetRecordField(line, 0, QString(), holder, 0);
        return holder;
    }
    return QStringView(line).left(end);
}

bool codeIn(QStringView code, const char* codes)
{
    if (code.size() != 2)
        return false;
    for (const char* p = codes; *p; p += p[2] ? 3 : 2)
        if (code[0] == QLatin1Char(p[0]) && code[1] == QLatin1Char(p[1]))
            return true;
    return false;
}

int surveySetupCount(COsSurvey* survey)
{
    return survey ? survey->GetInstrumentSetups().GetCount() : 0;
}

bool rowApplies(Condition condition, const RawReplayState& r, COsSurvey* survey)
{
    const bool g = r.transformationPass != 0;
    const bool s = r.stakeReport != 0;
    const bool l = r.lookupFirst != 0;
    switch (condition) {
    case Always: return true;
    case NotGS: return !g && !s;
    case NotS: return !s;
    case GNotS: return g && !s;
    case NotGSL: return !g && !s && !l;
    case OnlyL: return l;
    case SNotG: return s && !g;
    case SurveyWithSetup: return r.surveyData && surveySetupCount(survey) > 0;
    }
    return false;
}

bool startsWith(const QString& line, const char* prefix)
{
    return line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Reads a coordinate record's point and tells whether the record was whole.
int readPoint(const QString& line, Pnt& point, bool& complete)
{
    Fields f(line);
    point = Pnt();
    // The name's tag is not compared: "PN" and "OP" both name the point.
    point.SetIdTxt(f.text(1, ""));
    point.SetY(f.number(2, "N ", NOVALUE));
    point.SetX(f.number(3, "E ", NOVALUE));
    point.SetZ(f.number(4, "EL", NOVALUE));
    point.SetDesc(f.text(5, "--"));
    complete = f.complete();
    return f.result();
}

} // namespace

CRawRecordHooks::~CRawRecordHooks() = default;

int CRawRecordHooks::Handle(RawHandler, RawReplayContext&, const QString&)
{
    // pending: the handlers of job settings and set-up, point and shot,
    // GNSS and averaging, and stake records are not built; such a record
    // changes nothing and counts as complete.
    return 1;
}

int CRawRecordReplay::ReadRecordPoint(const QString& line, Pnt& point)
{
    bool complete = false;
    return readPoint(line, point, complete);
}

// ------------------------------------------------------------------ entry

int CRawRecordReplay::ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat* stat)
{
    RawReplayState& live = raw.ReplayState();
    COrientate* liveOrientation = m_services.orientation ? m_services.orientation() : nullptr;

    if (live.surveyData) {
        // An export: the station state and orientation are the copies taken
        // at the first record; the replay state is put back by the pass.
        if (!m_passCopies) {
            m_passStat = stat ? *stat : DuzStat();
            m_passOrientation = liveOrientation ? *liveOrientation : COrientate();
            m_passCopies = true;
        }
        RawReplayContext c{raw, live, m_passStat, stat != nullptr, m_passOrientation, true};
        return Dispatch(c, line);
    }
    if (!stat) {
        // A typed record checked: everything on copies; only the result
        // counts.
        RawReplayState state = live;
        DuzStat local;
        COrientate orientation = liveOrientation ? *liveOrientation : COrientate();
        RawReplayContext c{raw, state, local, false, orientation, true};
        return Dispatch(c, line);
    }
    COrientate none;
    RawReplayContext c{raw, live, *stat, true, liveOrientation ? *liveOrientation : none, false};
    return Dispatch(c, line);
}

void CRawRecordReplay::PassStarting(CTDSRaw&)
{
    m_passCopies = false;
}

void CRawRecordReplay::PassEnded(CTDSRaw&)
{
    m_passCopies = false;
    m_passStat = DuzStat();
    m_passOrientation = COrientate();
}

int CRawRecordReplay::Hook(RawHandler handler, RawReplayContext& c, const QString& line)
{
    static CRawRecordHooks none;
    return (m_hooks ? m_hooks : &none)->Handle(handler, c, line);
}

int CRawRecordReplay::Dispatch(RawReplayContext& c, const QString& line)
{
    QString holder;
    const QStringView code = recordCode(line, holder);
    if (code == QLatin1String("--"))
        return Note(c, line);

    const RawReplayState& r = c.state;
    if (code == QLatin1String("JB")) {
        // Both rows may run; the second one's result is not reported.
        int result = 1;
        if (r.surveyData || r.stakeReport) {
            result = SurveyName(c, line);
            result = Hook(RawHandler::JobDay, c, line) && result ? 1 : 0;
        }
        if (r.jobDate.isEmpty())
            Hook(RawHandler::JobDate, c, line);
        return result;
    }

    COsSurvey* survey = Survey();
    if (code == QLatin1String("SC"))
        return rowApplies(SurveyWithSetup, r, survey) ? Scan(c, line) : 1;
    for (const Row& row : kRows) {
        if (!codeIn(code, row.codes) || !rowApplies(row.condition, r, survey))
            continue;
        switch (row.handler) {
        case RawHandler::PointStore: return CoordinateRecord(c, code, line);
        case RawHandler::Orientation: return Orientation(c, line);
        case RawHandler::Heights: return Heights(c, line);
        default: return Hook(row.handler, c, line);
        }
    }
    return 1;
}

int CRawRecordReplay::Note(RawReplayContext& c, const QString& line)
{
    const RawReplayState& r = c.state;
    if (r.lookupFirst && startsWith(line, "--GNSS Statistics RT: "))
        return Hook(RawHandler::StatisticsNote, c, line);
    if (r.surveyData) {
        // The fields follow the note's name: field 0 is "setup_time" and so on.
        const QString text = line.mid(2);
        if (startsWith(line, "--setup_time,"))
            return SetupTime(c, text);
        if (startsWith(line, "--scan_time,"))
            return ScanTime(c, text);
        if (startsWith(line, "--scan_mode_rate,"))
            return ScanModeRate(c, text);
        if (startsWith(line, "--scan_dist_filter,"))
            return ScanDistance(c, text);
        if (startsWith(line, "--scan_def_dir,"))
            return ScanDirection(c, text);
        return 1;
    }
    if (startsWith(line, "--Coordinate Averaging"))
        return Hook(RawHandler::AveragingStart, c, line);
    if (r.averagingMethod != 0)
        return Hook(RawHandler::AveragingPoint, c, line);
    if (r.stakeReport && r.value == 24 && startsWith(line, "--RefLineStake"))
        return Hook(RawHandler::RefLineStake, c, line);
    return 1;
}

// ------------------------------------------------------------------ survey

COsSurvey* CRawRecordReplay::Survey() const
{
    return m_services.survey ? m_services.survey() : nullptr;
}

COsInstrumentSetup* CRawRecordReplay::LastOsSetup() const
{
    COsSurvey* survey = Survey();
    return survey ? dynamic_cast<COsInstrumentSetup*>(survey->GetInstrumentSetups().Last()) : nullptr;
}

COsScan* CRawRecordReplay::LastScan() const
{
    COsInstrumentSetup* setup = LastOsSetup();
    return setup ? setup->GetScans().Last() : nullptr;
}

int CRawRecordReplay::SurveyName(RawReplayContext&, const QString& line)
{
    Fields f(line);
    const QString name = f.text(1, "NM");
    if (COsSurvey* survey = Survey(); survey && f.complete())
        survey->setName(name);
    return f.result();
}

int CRawRecordReplay::CoordinateRecord(RawReplayContext& c, QStringView code, const QString& line)
{
    // The point handler reads the point for itself; here it is read for a
    // set-up, and for a check, whose answer is the only thing it gives.
    const bool setupRecord = code == QLatin1String("OC");
    const bool checking = c.readOnly && !c.state.surveyData;
    Pnt point;
    bool complete = false;
    const int read = setupRecord || checking ? readPoint(line, point, complete) : 1;
    const int stored = Hook(RawHandler::PointStore, c, line);
    COsSurvey* survey = Survey();
    if (setupRecord && complete && c.hasStation && c.state.surveyData && survey) {
        CInstrumentSetupCollection& setups = survey->GetInstrumentSetups();
        auto* setup = new COsInstrumentSetup;
        setup->SetSetupId(setups.GetCount() + 1);
        setup->SetStationName(point.GetIdTxt());
        // A coordinate that was not a number stays unset rather than being
        // written as the no-value number.
        if (point.GetY() != NOVALUE)
            setup->SetNorthing(point.GetY());
        if (point.GetX() != NOVALUE)
            setup->SetEasting(point.GetX());
        if (point.HasZ())
            setup->SetElevation(point.GetZ());
        setup->SetInstrumentHeight(c.state.instrumentHeight);
        setups.Add(setup);
    }
    return read && stored ? 1 : 0;
}

int CRawRecordReplay::Orientation(RawReplayContext& c, const QString& line)
{
    Fields f(line);
    f.text(1, "OP");
    const QString backsight = f.text(2, "BP");
    const double azimuth = f.number(3, "BS", 0.0);
    f.number(4, "BC", 0.0);
    const int oriented = Hook(RawHandler::Orientation, c, line);
    if (c.state.surveyData && f.complete()) {
        if (COsInstrumentSetup* setup = LastOsSetup()) {
            setup->SetOrientationAzimuth(c.raw.ParseAngle(azimuth));
            bool known = false;
            if (m_services.jobHasPoint) {
                known = m_services.jobHasPoint(backsight);
            } else if (const auto& points = rawReplayServices().jobPoints) {
                CSvPnts* store = points();
                known = store && !backsight.isEmpty() && store->FindPoint(backsight);
            }
            setup->SetSetupMethod(known ? QStringLiteral("knownBacksight") : QStringLiteral("setOrientation"));
        }
    }
    return f.result() && oriented ? 1 : 0;
}

int CRawRecordReplay::Heights(RawReplayContext& c, const QString& line)
{
    Fields f(line);
    const double instrument = f.number(1, "HI", 0.0);
    const double target = f.number(2, "HR", 0.0);
    if (f.complete()) {
        c.state.instrumentHeight = instrument;
        c.state.targetHeight = target;
    }
    const int driver = Hook(RawHandler::Heights, c, line);
    return f.result() && driver ? 1 : 0;
}

int CRawRecordReplay::Scan(RawReplayContext&, const QString& line)
{
    Fields f(line);
    const int type = f.integer(1, "TY", 0);
    const QString file = f.text(2, "FI");
    const double hz = f.number(4, "HS", 0.0);
    const double v = f.number(5, "VS", 0.0);
    COsInstrumentSetup* setup = LastOsSetup();
    if (setup && f.complete()) {
        auto* scan = new COsScan;
        scan->SetName(QStringLiteral("%1_%2").arg(setup->GetSetupId()).arg(setup->GetScans().GetCount() + 1));
        scan->SetAreaType(ScanTypeToAreaCode(type));
        scan->SetState(QStringLiteral("scanned"));
        scan->SetScanFile(file);
        scan->SetAngleResolutionHz(hz);
        scan->SetAngleResolutionV(v);
        setup->GetScans().Add(scan);
    }
    return f.result();
}

int CRawRecordReplay::SetupTime(RawReplayContext&, const QString& text)
{
    Fields f(text);
    const QString date = f.text(1, "DT");
    const QString time = f.text(2, "TM");
    COsSurvey* survey = Survey();
    if (CInstrumentSetup* setup = survey ? survey->GetInstrumentSetups().Last() : nullptr; setup && f.complete())
        setup->SetTimeStamp(CTDSRaw::ToIsoDateTime(date, time));
    return f.result();
}

int CRawRecordReplay::ScanTime(RawReplayContext&, const QString& text)
{
    Fields f(text);
    const QString createdDate = f.text(1, "DT");
    const QString createdTime = f.text(2, "TM");
    if (COsScan* scan = LastScan()) {
        const QString modifiedDate = f.text(3, "DT");
        const QString modifiedTime = f.text(4, "TM");
        if (f.complete()) {
            scan->SetTimeCreated(CTDSRaw::ToIsoDateTime(createdDate, createdTime));
            scan->SetTimeModified(CTDSRaw::ToIsoDateTime(modifiedDate, modifiedTime));
        }
    }
    return f.result();
}

int CRawRecordReplay::ScanModeRate(RawReplayContext&, const QString& text)
{
    Fields f(text);
    const int mode = f.integer(1, "MO", 0);
    const int rate = f.integer(2, "RA", 0);
    if (COsScan* scan = LastScan(); scan && f.complete()) {
        scan->SetScanMode(mode);
        scan->SetScanRate(rate);
    }
    return f.result();
}

int CRawRecordReplay::ScanDistance(RawReplayContext&, const QString& text)
{
    Fields f(text);
    const int filter = f.integer(1, "FL", 0);
    const double minimum = f.number(2, "MN", 0.0);
    const double maximum = f.number(3, "MX", 0.0);
    if (COsScan* scan = LastScan(); scan && f.complete()) {
        scan->SetDistanceFilter(filter != 0 ? 1 : 0);
        // A refused distance is left at 0.0; the record is still whole.
        scan->SetMinDistance(minimum);
        scan->SetMaxDistance(maximum);
    }
    return f.result();
}

int CRawRecordReplay::ScanDirection(RawReplayContext&, const QString& text)
{
    Fields f(text);
    const double horizontal = f.number(1, "HZ", 0.0);
    const double zenith = f.number(2, "ZE", 0.0);
    if (COsScan* scan = LastScan(); scan && f.complete())
        scan->AddScanDefPoint(horizontal, zenith);
    return f.result();
}
