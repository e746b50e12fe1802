#include "exchange/replay/RawRecordReplay.h"

#include "coordsys/Transform.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <typeinfo>

#include "exchange/osxml/OsXml.h"
#include "exchange/replay/RecordFields.h"
#include "job/RawFormat.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

namespace {

using Fields = RecordFields;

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
constexpr Row kRows[] = {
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
    // Nearly every record starts with a two-letter code and a comma; a note
    // is "--" whatever follows.
    if (line.size() >= 2 && line[0] == u'-' && line[1] == u'-')
        return u"--";
    const auto plain = [](QChar ch) { return ch != u',' && ch != u'\r' && ch != u'\n'; };
    if (line.size() >= 2 && plain(line[0]) && plain(line[1]) && (line.size() == 2 || line[2] == u','))
        return QStringView(line).left(2);
    qsizetype start = 0;
    while (start < line.size() && line[start] == u',')
        ++start;
    qsizetype end = start;
    bool lineEnd = false;
    while (end < line.size() && line[end] != u',') {
        lineEnd = lineEnd || line[end] == u'\r' || line[end] == u'\n';
        ++end;
    }
    if (lineEnd || start > 0) {
        CTDSRaw::GetRecordField(line, 0, QString(), holder, 0);
        return holder;
    }
    return QStringView(line).left(end);
}

// A two-letter code as one number, so that a row is matched without
// comparing strings; 0 for any other code.
constexpr quint32 codeKey(char16_t a, char16_t b)
{
    return quint32(a) << 16 | b;
}

quint32 codeKey(QStringView code)
{
    return code.size() == 2 ? codeKey(code[0].unicode(), code[1].unicode()) : 0;
}

// For every code of two capitals, the rows that name it as bits in the
// order they are tried, worked out once: a record finds its rows without
// comparing codes. Every row code is two capitals.
static_assert(std::size(kRows) <= 32);

constexpr auto kRowsByCode = [] {
    std::array<quint32, 26 * 26> out{};
    for (size_t i = 0; i < std::size(kRows); ++i)
        for (const char* p = kRows[i].codes; *p; p += p[2] ? 3 : 2)
            out[(p[0] - 'A') * 26 + (p[1] - 'A')] |= 1u << i;
    return out;
}();

constexpr bool capital(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z';
}

quint32 rowsOf(char16_t a, char16_t b)
{
    return capital(a) && capital(b) ? kRowsByCode[(a - u'A') * 26 + (b - u'A')] : 0;
}

quint32 rowsOf(QStringView code)
{
    return code.size() == 2 ? rowsOf(code[0].unicode(), code[1].unicode()) : 0;
}

// The rows whose handler is the hook alone (the default case of Dispatch's
// switch: the two lists go together): with the default hooks such a record
// changes nothing and is whole.
constexpr quint32 kHookOnlyRows = [] {
    quint32 out = 0;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        switch (kRows[i].handler) {
        case RawHandler::PointStore:
        case RawHandler::Orientation:
        case RawHandler::Heights:
        case RawHandler::CoordinateSystem:
        case RawHandler::HorizontalAdjust:
        case RawHandler::VerticalAdjust:
        case RawHandler::ControlPoint:
        case RawHandler::ControlLocal: break;
        default: out |= 1u << i;
        }
    }
    return out;
}();

constexpr quint32 kPointStoreRow = [] {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].handler == RawHandler::PointStore)
            return 1u << i;
    return 0u;
}();

int surveySetupCount(COsSurvey* survey)
{
    return survey ? survey->GetInstrumentSetups().GetCount() : 0;
}

// The rows whose condition the switches meet, as bits in the order they
// are tried, by the three switches, worked out once; the set-up condition
// is the scan's alone and no row has it.
constexpr auto kRowsBySwitches = [] {
    std::array<quint32, 8> out{};
    for (unsigned key = 0; key < 8; ++key) {
        const bool g = key & 1, s = key & 2, l = key & 4;
        const bool meets[] = {true, !g && !s, !s, g && !s, !g && !s && !l, l, s && !g, false};
        for (size_t i = 0; i < std::size(kRows); ++i)
            if (meets[kRows[i].condition])
                out[key] |= 1u << i;
    }
    return out;
}();

unsigned switchesKey(const RawReplayState& r)
{
    // Most passes set none of the three.
    if ((r.transformationPass | r.stakeReport | r.lookupFirst) == 0)
        return 0;
    return unsigned(r.transformationPass != 0) | unsigned(r.stakeReport != 0) << 1 | unsigned(r.lookupFirst != 0) << 2;
}

quint32 rowsAllowed(const RawReplayState& r)
{
    return kRowsBySwitches[switchesKey(r)];
}

// What the default hooks make of a record, by the switches and the code of
// two capitals, worked out once: a code naming no row at all (JB and SC
// stand apart) or naming first a row whose handler is only the hook is
// answered 1 before anything is copied; so is a stored point, unless it is
// a set-up or a typed record being checked, whose point is read.
enum DefaultAnswer : quint8 { Interpreted, Answered, AnsweredUnlessChecked };

constexpr auto kDefaultAnswers = [] {
    std::array<std::array<quint8, 26 * 26>, 8> out{};
    for (unsigned switches = 0; switches < 8; ++switches) {
        for (unsigned code = 0; code < 26 * 26; ++code) {
            const quint32 rows = kRowsByCode[code] & kRowsBySwitches[switches];
            const quint32 first = rows & (~rows + 1);
            const quint32 key = codeKey(char16_t(u'A' + code / 26), char16_t(u'A' + code % 26));
            DefaultAnswer answer = Interpreted;
            if (!first)
                answer = key != codeKey(u'J', u'B') && key != codeKey(u'S', u'C') ? Answered : Interpreted;
            else if (first & kHookOnlyRows)
                answer = Answered;
            else if (first == kPointStoreRow && key != codeKey(u'O', u'C'))
                answer = AnsweredUnlessChecked;
            out[switches][code] = answer;
        }
    }
    return out;
}();

bool answeredByDefaultHooks(const QString& line, const RawReplayState& r, bool hasStation)
{
    const qsizetype n = line.size();
    if (n < 2 || (n > 2 && line[2] != u','))
        return false;
    const unsigned a = unsigned(line[0].unicode()) - u'A', b = unsigned(line[1].unicode()) - u'A';
    if (a >= 26 || b >= 26)
        return false;
    const quint8 answer = kDefaultAnswers[switchesKey(r)][a * 26 + b];
    return answer == Answered || (answer == AnsweredUnlessChecked && (hasStation || r.surveyData));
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
    // Every note of a pass asks: plain ASCII is told apart here, anything
    // else is Qt's case folding.
    const qsizetype n = qsizetype(std::strlen(prefix));
    if (line.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = line[i].unicode();
        if (ch >= 0x80)
            return line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(ch) != lower(char16_t(prefix[i])))
            return false;
    }
    return true;
}

// A note that Note would answer 1 without a hook, told before any context
// is made: a GNSS log has a statistics note for every point. The two go
// together.
bool noteChangesNothing(const QString& line, const RawReplayState& r)
{
    if (line.size() < 2 || line[0] != u'-' || line[1] != u'-')
        return false;
    if (r.lookupFirst || r.surveyData || r.averagingMethod != 0 || (r.stakeReport && r.value == 24))
        return false;
    return !startsWith(line, "--Coordinate Averaging");
}

// The survey notes by their name, the text between "--" and the first
// comma, in any case.
enum class SurveyNote { None, SetupTime, ScanTime, ScanModeRate, ScanDistance, ScanDirection };

SurveyNote surveyNote(QStringView name)
{
    static constexpr struct
    {
        QStringView name;
        SurveyNote note;
    } kNotes[] = {
        {u"setup_time", SurveyNote::SetupTime},
        {u"scan_time", SurveyNote::ScanTime},
        {u"scan_mode_rate", SurveyNote::ScanModeRate},
        {u"scan_dist_filter", SurveyNote::ScanDistance},
        {u"scan_def_dir", SurveyNote::ScanDirection},
    };
    // Case folding keeps the length, and the names' lengths differ: at most
    // one comparison.
    for (const auto& n : kNotes) {
        if (n.name.size() != name.size())
            continue;
        // As the writer writes them, nearly always.
        if (std::memcmp(name.utf16(), n.name.utf16(), size_t(name.size()) * sizeof(char16_t)) == 0)
            return n.note;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t ch = name[i].unicode();
            if (ch >= 0x80) // Unicode case folding is Qt's to do
                return name.compare(n.name, Qt::CaseInsensitive) == 0 ? n.note : SurveyNote::None;
            const char16_t lower = ch >= u'A' && ch <= u'Z' ? ch + 32 : ch;
            if (lower != n.name[i].unicode())
                return SurveyNote::None;
        }
        return n.note;
    }
    return SurveyNote::None;
}

// Reads a coordinate record's point and tells whether the record was whole.
// The description is read in any case; it is kept only when asked for.
int readPoint(const QString& line, Pnt& point, bool& complete, bool withDescription = true)
{
    Fields f(line);
    point = Pnt();
    // The name's tag is not compared: "PN" and "OP" both name the point.
    point.SetIdTxt(f.text(1, u""));
    point.SetY(f.number(2, u"N ", NOVALUE));
    point.SetX(f.number(3, u"E ", NOVALUE));
    point.SetZ(f.number(4, u"EL", NOVALUE));
    QString holder;
    const QStringView description = f.view(5, u"--", holder);
    if (withDescription)
        point.SetDesc(description.toString());
    complete = f.complete();
    return f.result();
}

} // namespace

CRawRecordHooks::~CRawRecordHooks() = default;

int CRawRecordHooks::Handle(RawHandler, RawReplayContext&, const QString&)
{
    // The job, set-up, point, averaging, GNSS and stake records are handled
    // by hooks of their own, installed by the program; without them such a
    // record changes nothing and counts as complete.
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
    // Most records of a pass are shots and points: answered before any
    // context or copy is made (an export's copies still come at its first
    // record).
    const RawReplayState& r = raw.ReplayState();
    if ((!m_hooks || (line.size() >= 2 && !Hears(line[0].unicode(), line[1].unicode())))
        && (!r.surveyData || m_passCopies) && answeredByDefaultHooks(line, r, stat != nullptr))
        return 1;
    if (noteChangesNothing(line, r))
        return 1;
    return Interpret(raw, line, stat);
}

int CRawRecordReplay::Interpret(CTDSRaw& raw, const QString& line, DuzStat* stat)
{
    RawReplayState& live = raw.ReplayState();
    const auto liveOrientationOf = [this] {
        if (m_inPass)
            return m_passLiveOrientation;
        return m_services.orientation ? m_services.orientation() : nullptr;
    };

    if (live.surveyData) {
        // An export: the station state and orientation are the copies taken
        // at the first record; the replay state is put back by the pass.
        if (!m_passCopies) {
            COrientate* liveOrientation = liveOrientationOf();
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
        COrientate* liveOrientation = liveOrientationOf();
        RawReplayState state = live;
        DuzStat local;
        COrientate orientation = liveOrientation ? *liveOrientation : COrientate();
        RawReplayContext c{raw, state, local, false, orientation, true};
        return Dispatch(c, line);
    }
    COrientate* liveOrientation = liveOrientationOf();
    // Made only without a live orientation: every record of a pass comes here.
    std::optional<COrientate> none;
    if (!liveOrientation)
        liveOrientation = &none.emplace();
    RawReplayContext c{raw, live, *stat, true, *liveOrientation, false};
    return Dispatch(c, line);
}

bool CRawRecordReplay::Hears(char16_t first, char16_t second) const
{
    const unsigned a = unsigned(first) - u'A', b = unsigned(second) - u'A';
    if (m_heardKnown && a < 26 && b < 26)
        return m_heard[a * 26 + b];
    return m_hooks->HearsCode(first, second);
}

void CRawRecordReplay::PassStarting(CTDSRaw&)
{
    for (size_t i = 0; i < m_heard.size(); ++i)
        m_heard[i] = m_hooks && m_hooks->HearsCode(char16_t(u'A' + i / 26), char16_t(u'A' + i % 26));
    m_heardKnown = true;
    m_passCopies = false;
    m_passLiveOrientation = m_services.orientation ? m_services.orientation() : nullptr;
    m_inPass = true;
}

const bool* CRawRecordReplay::UnseenCodes(CTDSRaw& raw)
{
    // Installed hooks hear of every record of the codes they ask for. Whether a station state comes
    // is a matter of each record; only an export's stored points, which no
    // check reads, count here without one. An export's copies are taken at
    // the first record handed over: the ones before changed nothing.
    const RawReplayState& r = raw.ReplayState();
    const auto& answers = kDefaultAnswers[switchesKey(r)];
    for (size_t i = 0; i < answers.size(); ++i)
        m_unseen[i] = (answers[i] == Answered || (answers[i] == AnsweredUnlessChecked && r.surveyData))
                      && (!m_hooks || !m_hooks->HearsCode(char16_t(u'A' + i / 26), char16_t(u'A' + i % 26)));
    return m_unseen.data();
}

void CRawRecordReplay::PassEnded(CTDSRaw& raw)
{
    // Hooks that hold work back for the pass (a re-adjustment's appends)
    // finish it here, inside the pass.
    if (m_hooks) {
        RawReplayState& live = raw.ReplayState();
        const bool exporting = live.surveyData != 0;
        DuzStat none;
        COrientate orientation;
        RawReplayContext c{raw, live, exporting ? m_passStat : none, false,
                           exporting ? m_passOrientation : orientation, exporting};
        m_hooks->Handle(RawHandler::PassEnd, c, QString());
    }
    m_inPass = false;
    m_heardKnown = false;
    m_passLiveOrientation = nullptr;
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
    const quint32 key = codeKey(code);
    if (key == codeKey(u'-', u'-'))
        return Note(c, line);
    if (!key)
        return 1;

    const RawReplayState& r = c.state;
    if (key == codeKey(u'J', u'B')) {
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

    // The survey is asked for only by the rows that need it.
    if (key == codeKey(u'S', u'C'))
        return rowApplies(SurveyWithSetup, r, Survey()) ? Scan(c, line) : 1;
    const int result = DispatchRow(c, code, line);
    // A GNSS point uses its epoch up, whether or not a row took it: the next
    // point never gets this one's position.
    if (key == codeKey(u'G', u'S') || key == codeKey(u'G', u'K'))
        Hook(RawHandler::GnssPointEnd, c, line);
    return result;
}

int CRawRecordReplay::DispatchRow(RawReplayContext& c, QStringView code, const QString& line)
{
    const quint32 rows = rowsOf(code) & rowsAllowed(c.state);
    if (!rows)
        return 1;
    const Row& row = kRows[std::countr_zero(rows)];
    switch (row.handler) {
    case RawHandler::PointStore: return CoordinateRecord(c, code, line);
    case RawHandler::Orientation: return Orientation(c, line);
    case RawHandler::Heights: return Heights(c, line);
    case RawHandler::CoordinateSystem: return CoordinateSystem(c, line);
    case RawHandler::HorizontalAdjust:
    case RawHandler::VerticalAdjust:
    case RawHandler::ControlPoint:
    case RawHandler::ControlLocal: return Transformation(row.handler, c, line);
    default: return Hook(row.handler, c, line);
    }
}

int CRawRecordReplay::Note(RawReplayContext& c, const QString& line)
{
    // The notes answered here without a hook are answered before, by
    // noteChangesNothing: the two lists go together.
    const RawReplayState& r = c.state;
    if (r.lookupFirst && startsWith(line, "--GNSS Statistics RT: "))
        return Hook(RawHandler::StatisticsNote, c, line);
    if (r.surveyData) {
        // The fields follow the note's name: field 0 is "setup_time" and so on.
        const QStringView text = QStringView(line).mid(2);
        // The names are short: a plain look beats the library's search.
        const auto comma = std::find(text.begin(), text.end(), u',');
        if (comma == text.end())
            return 1;
        switch (surveyNote(QStringView(text.begin(), comma))) {
        case SurveyNote::SetupTime: return SetupTime(c, text);
        case SurveyNote::ScanTime: return ScanTime(c, text);
        case SurveyNote::ScanModeRate: return ScanModeRate(c, text);
        case SurveyNote::ScanDistance: return ScanDistance(c, text);
        case SurveyNote::ScanDirection: return ScanDirection(c, text);
        case SurveyNote::None: break;
        }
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
    CInstrumentSetup* last = survey ? survey->GetInstrumentSetups().Last() : nullptr;
    // Every scan note asks: the exact type is told without a cast search.
    if (last && typeid(*last) == typeid(COsInstrumentSetup))
        return static_cast<COsInstrumentSetup*>(last);
    return dynamic_cast<COsInstrumentSetup*>(last);
}

COsScan* CRawRecordReplay::LastScan() const
{
    COsInstrumentSetup* setup = LastOsSetup();
    return setup ? setup->GetScans().Last() : nullptr;
}

int CRawRecordReplay::SurveyName(RawReplayContext&, const QString& line)
{
    Fields f(line);
    const QString name = f.text(1, u"NM");
    if (COsSurvey* survey = Survey(); survey && f.complete())
        survey->setName(name);
    return f.result();
}

int CRawRecordReplay::CoordinateRecord(RawReplayContext& c, QStringView code, const QString& line)
{
    // The point handler reads the point for itself; here it is read for a
    // set-up, and for a check, whose answer is the only thing it gives.
    const bool setupRecord = codeKey(code) == codeKey(u'O', u'C');
    const bool checking = c.readOnly && !c.state.surveyData;
    if (!setupRecord && !checking)
        return Hook(RawHandler::PointStore, c, line) ? 1 : 0;
    Pnt point;
    bool complete = false;
    // A set-up and a check use no description.
    const int read = readPoint(line, point, complete, false);
    const int stored = Hook(RawHandler::PointStore, c, line);
    COsSurvey* survey = setupRecord && complete && c.hasStation && c.state.surveyData ? Survey() : nullptr;
    if (survey) {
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
    QString stationHolder;
    f.view(1, u"OP", stationHolder);
    const QString backsight = f.text(2, u"BP");
    const double azimuth = f.number(3, u"BS", 0.0);
    f.number(4, u"BC", 0.0);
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
    // A height that does not read keeps the one before: a 0 would move
    // every later point.
    const double instrument = f.number(1, u"HI", c.state.instrumentHeight);
    const double target = f.number(2, u"HR", c.state.targetHeight);
    if (f.complete()) {
        c.state.instrumentHeight = instrument;
        c.state.targetHeight = target;
        if (!f.result() && !c.readOnly && !c.state.secondPassRunning)
            c.state.unreadable << line.trimmed();
    }
    const int driver = Hook(RawHandler::Heights, c, line);
    return f.result() && driver ? 1 : 0;
}

int CRawRecordReplay::CoordinateSystem(RawReplayContext& c, const QString& line)
{
    // Without this a reopened project would have lost its coordinate system.
    Fields f(line);
    const QString key = f.text(3, u"ZN");
    if (f.complete() && c.hasStation && !c.readOnly && m_services.setCoordSysKey) {
        m_services.setCoordSysKey(key);
        if (m_services.reloadGnssJobSystem)
            m_services.reloadGnssJobSystem();
    }
    const int hook = Hook(RawHandler::CoordinateSystem, c, line);
    return f.result() && hook ? 1 : 0;
}

int CRawRecordReplay::Transformation(RawHandler handler, RawReplayContext& c, const QString& line)
{
    Fields f(line);
    CTransform* t = m_services.transform ? m_services.transform() : nullptr;
    // A check or an export leaves the job's transformation as it is, and so
    // does a short record; the control records need a station state besides.
    const bool live = t && !c.readOnly;
    const auto whole = [&f] { return f.complete(); };
    switch (handler) {
    case RawHandler::HorizontalAdjust: {
        const double n = f.number(1, u"N ", 0.0), e = f.number(2, u"E ", 0.0);
        const double tn = f.number(3, u"TH", 0.0), te = f.number(4, u"TE", 0.0);
        const double rt = f.number(5, u"RT", 0.0), sc = f.number(6, u"SC", 1.0);
        if (live && whole())
            t->SetSimilarityFromRaw(n, e, tn, te, rt, sc);
        break;
    }
    case RawHandler::VerticalAdjust: {
        const double lz = f.number(4, u"LZ", 0.0), so = f.number(5, u"SO", 0.0), sa = f.number(6, u"SA", 0.0);
        if (live && whole())
            t->SetVerticalFromRaw(lz, so, sa);
        // The job's vertical reference rides on the same record; read apart,
        // so that an older record without it is judged as before.
        if (!c.readOnly && c.hasStation && m_services.setVerticalDatum) {
            Fields g(line);
            const QString text = g.text(7, u"GN");
            if (g.complete()) {
                m_services.setVerticalDatum(text);
                if (m_services.reloadGnssJobSystem)
                    m_services.reloadGnssJobSystem();
            }
        }
        break;
    }
    case RawHandler::ControlPoint: {
        const QString name = f.text(1, u"PN");
        const int mode = f.integer(2, u"DM", 0);
        if (live && whole() && c.hasStation)
            t->SetControlFromLocalPoint(name, mode);
        break;
    }
    default: {
        const QString name = f.text(1, u"PN");
        const double n = f.number(2, u"N ", 0.0), e = f.number(3, u"E ", 0.0), el = f.number(4, u"EL", 0.0);
        if (live && whole() && c.hasStation)
            t->SetControlFromGnssPoint(name, n, e, el);
        break;
    }
    }
    const int hooked = Hook(handler, c, line);
    return f.result() && hooked ? 1 : 0;
}

int CRawRecordReplay::Scan(RawReplayContext&, const QString& line)
{
    Fields f(line);
    const int type = f.integer(1, u"TY", 0);
    QString fileHolder;
    const QStringView file = f.view(2, u"FI", fileHolder);
    const double hz = f.number(4, u"HS", 0.0);
    const double v = f.number(5, u"VS", 0.0);
    COsInstrumentSetup* setup = LastOsSetup();
    if (setup && f.complete()) {
        auto* scan = new COsScan;
        // "%d_%d" put together in place: one allocation per scan.
        char name[32];
        const auto end = std::to_chars(name, name + 15, setup->GetSetupId()).ptr;
        *end = '_';
        const auto last = std::to_chars(end + 1, name + sizeof name, setup->GetScans().GetCount() + 1).ptr;
        scan->SetName(QString::fromLatin1(name, last - name));
        scan->SetAreaType(ScanTypeToAreaCode(type));
        scan->SetState(QStringLiteral("scanned"));
        scan->SetScanFile(file);
        scan->SetAngleResolutionHz(hz);
        scan->SetAngleResolutionV(v);
        setup->GetScans().Add(scan);
    }
    return f.result();
}

int CRawRecordReplay::SetupTime(RawReplayContext&, QStringView text)
{
    Fields f(text);
    QString dateHolder, timeHolder;
    const QStringView date = f.view(1, u"DT", dateHolder);
    const QStringView time = f.view(2, u"TM", timeHolder);
    COsSurvey* survey = Survey();
    if (CInstrumentSetup* setup = survey ? survey->GetInstrumentSetups().Last() : nullptr; setup && f.complete())
        setup->SetTimeStamp(CTDSRaw::ToIsoDateTime(date, time));
    return f.result();
}

int CRawRecordReplay::ScanTime(RawReplayContext&, QStringView text)
{
    Fields f(text);
    QString holders[4];
    const QStringView createdDate = f.view(1, u"DT", holders[0]);
    const QStringView createdTime = f.view(2, u"TM", holders[1]);
    if (COsScan* scan = LastScan()) {
        const QStringView modifiedDate = f.view(3, u"DT", holders[2]);
        const QStringView modifiedTime = f.view(4, u"TM", holders[3]);
        if (f.complete()) {
            scan->SetTimeCreated(CTDSRaw::ToIsoDateTime(createdDate, createdTime));
            scan->SetTimeModified(CTDSRaw::ToIsoDateTime(modifiedDate, modifiedTime));
        }
    }
    return f.result();
}

int CRawRecordReplay::ScanModeRate(RawReplayContext&, QStringView text)
{
    Fields f(text);
    const int mode = f.integer(1, u"MO", 0);
    const int rate = f.integer(2, u"RA", 0);
    if (COsScan* scan = LastScan(); scan && f.complete()) {
        scan->SetScanMode(mode);
        scan->SetScanRate(rate);
    }
    return f.result();
}

int CRawRecordReplay::ScanDistance(RawReplayContext&, QStringView text)
{
    Fields f(text);
    const int filter = f.integer(1, u"FL", 0);
    const double minimum = f.number(2, u"MN", 0.0);
    const double maximum = f.number(3, u"MX", 0.0);
    if (COsScan* scan = LastScan(); scan && f.complete()) {
        scan->SetDistanceFilter(filter != 0 ? 1 : 0);
        // A refused distance is left at 0.0; the record is still whole.
        scan->SetMinDistance(minimum);
        scan->SetMaxDistance(maximum);
    }
    return f.result();
}

int CRawRecordReplay::ScanDirection(RawReplayContext&, QStringView text)
{
    Fields f(text);
    const double horizontal = f.number(1, u"HZ", 0.0);
    const double zenith = f.number(2, u"ZE", 0.0);
    if (COsScan* scan = LastScan(); scan && f.complete())
        scan->AddScanDefPoint(horizontal, zenith);
    return f.result();
}
