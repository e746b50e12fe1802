// The older Tolvane driver's reply parser. Replies arrive as
// text lines (one sentence a frame, CR LF gone) and are read in a fixed
// order; a later handler of the same sentence overrides an earlier verdict.

#include "gnss/drivers/sentence/G2Tolvane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"

using namespace tolvane;

namespace {

constexpr int kLateLatencyMs = 1750;

bool isClassic(std::uint32_t m)
{
    return m == 0x100008 || m == 0x100010 || m == 0x100020;
}

// A reply releases only a command of its own word; an acknowledgement and a
// data reply alike, whether the command was a query or a set.
bool releases(const QByteArray& pending, const QString& word)
{
    return !pending.isEmpty() && !word.isEmpty() && !CommandKind(pending).isEmpty() && CommandWord(pending) == word;
}

} // namespace

std::atomic<int> G2Tolvane::s_PreviousTpvLatency{0};

G2Tolvane::G2Tolvane(CGPSConfig* config) : G2TolvaneBase(config)
{
    Port().SetFrameMode(Framing::TextLines, 0);
}

G2Tolvane::~G2Tolvane()
{
    // The cyclic thread sends through this object and the reader calls its
    // parser: both end before the members go.
    StopCycleCommands();
    Shutdown();
}

int G2Tolvane::IsClassicSeries() const
{
    return isClassic(Model()) ? 1 : 0;
}

int G2Tolvane::IsCompactModel() const
{
    return Model() == 0x100004 ? 1 : 0;
}

QString G2Tolvane::CorrectionFormatText(int c)
{
    if (c >= 0 && c <= 4)
        return QStringLiteral("Tolvane");
    if ((c >= 5 && c <= 15) || c == 22 || c == 23)
        return QStringLiteral("RTCM");
    if (c >= 16 && c <= 21)
        return QStringLiteral("CMR");
    return QStringLiteral("Unknown");
}

int G2Tolvane::SolutionTypeFromCode(int code)
{
    switch (code) {
    case 1: case 253: return G2SolDifferential;
    case 2: case 254: return G2SolRtkFixed;
    case 3: case 255: return G2SolAutonomous;
    default: return G2SolNone;
    }
}

int G2Tolvane::ProcessReceivedData(const char* bytes, int length, int* verdict)
{
    if (!bytes)
        return 0;
    // The frame is a text: it ends at its first zero byte.
    const qsizetype n = length > 0 ? qsizetype(qstrnlen(bytes, uint(length))) : qsizetype(std::strlen(bytes));
    const Fields f{QByteArrayView(bytes, n)};
    const bool head = f.is(1, "$PTVQR");
    Outcome o;
    if (f.is(2, "ACK"))
        readAck(f, o);
    if (head) {
        if (f.is(2, "TPV"))
            onTpv(f, o);
        if (f.is(2, "ACK") && f.is(3, "TPV"))
            readAckTpv(f, o);
        if (f.is(2, "SVP"))
            onSvp(f, o);
        if (f.is(2, "RTD"))
            onRtd(f, o);
        if (f.is(2, "RTP"))
            readRtp(f, o);
        if (f.is(2, "RTK"))
            onRtk(f, o);
        if (f.is(2, "MSG"))
            onMsg(f, o);
        if (f.is(2, "BAT"))
            readBat(f, o, false);
        if (f.is(2, "INF"))
            onInf(f, o);
        if (f.is(2, "NET") && f.is(3, "103"))
            onNet103(f, o);
        if (f.is(2, "NET") && f.is(3, "104"))
            onNet104(f, o);
        if (f.is(2, "MEM"))
            onMem(f, o);
        if (f.is(2, "MST"))
            onMst(f, o);
        if (f.is(2, "DIR"))
            onDir(f, o);
    }
    if (!o.completes)
        return 0;
    // A reply to another word than the waiting one is read but decides
    // nothing: a late poll answer must not end a set-up sentence's wait.
    if (verdict && o.verdict != 2 && releases(PendingCommand(), o.word))
        *verdict = o.verdict;
    return 1;
}

// ---------------------------------------------------------------- replies

void G2Tolvane::onTpv(const Fields& f, Outcome& o)
{
    const Opt<TpvReply> r = readTpv(f);
    if (!r)
        return;
    G2DataPosition& pos = m_Working.m_Position;
    if (r->latency && r->invalid) {
        const int previous = s_PreviousTpvLatency.exchange(*r->latency);
        if (*r->invalid == 1 || *r->latency > kLateLatencyMs || previous > kLateLatencyMs)
            m_Working.ClearSolution();
        else if (r->code)
            pos.m_SolutionType = SolutionTypeFromCode(*r->code);
    }
    // The receiver is told a zero antenna height: the driver takes the
    // profile's own off every height.
    readTpvFields(*r, true);
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    o.answer(Answers::Data, QStringLiteral("TPV"), 0);
}

void G2Tolvane::onSvp(const Fields& f, Outcome& o)
{
    G2DataSatelliteList& list = m_Working.m_Satellites;
    list.RemoveSystem(G2SysAll);
    const Opt<int> n = f.integer(5);
    // A count beyond the sentence stops at its last entry.
    for (int i = 0; n && i < *n && 6 + 4 * i <= f.count(); ++i) {
        const Opt<int> prn = f.integer(6 + 4 * i);
        if (!prn)
            continue;
        G2DataSatellite s;
        s.m_Prn = *prn;
        s.m_Azimuth = f.integer(7 + 4 * i).value_or(0);
        s.m_Elevation = f.integer(8 + 4 * i).value_or(0);
        s.m_Used = f.integer(9 + 4 * i) == 7 ? 1 : 0;
        s.m_System = s.m_Prn >= 65 && s.m_Prn <= 96 ? G2SysGlonass : G2SysGps;
        list.AddOrUpdate(s, 0);
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    o.answer(Answers::Data, QStringLiteral("SVP"), 0);
}

void G2Tolvane::onRtd(const Fields& f, Outcome& o)
{
    readRtd(f, &G2Tolvane::CorrectionFormatText);
    o.answer(Answers::Data, QStringLiteral("RTD"), 0);
}

void G2Tolvane::onRtk(const Fields& f, Outcome& o)
{
    const Opt<int> state = f.strictInteger(3);
    o.answer(Answers::Data, QStringLiteral("RTK"), state == 0 || state == 10 ? 0 : 1);
}

void G2Tolvane::onMsg(const Fields& f, Outcome& o)
{
    G2DataCorrection& c = m_Working.m_Correction;
    const QString expected = ExpectedReplyText();
    int verdict;
    if (f.integer(4).value_or(0) > 0) {
        c.m_Status = f.text(7).value_or(QString());
        verdict = expected.isEmpty() || c.m_Status.contains(expected, Qt::CaseInsensitive) ? 0 : 1;
    } else {
        c.m_Status.clear();
        verdict = expected.isEmpty() ? 0 : 1;
    }
    PublishPosition(G2KeepPosition, G2NoticeIfNew);
    o.answer(Answers::Data, QStringLiteral("MSG"), verdict);
}

void G2Tolvane::onInf(const Fields& f, Outcome& o)
{
    if (f.count() <= 6)
        return;
    const Opt<int> code = f.integer(3);
    // The receiver range's own product names are the maker's: the code
    // stands for them.
    m_Hardware.m_Info[0] = code && *code >= 0 && *code <= 34 ? QStringLiteral("Model %1").arg(*code)
                                                              : QStringLiteral("Unknown");
    const Opt<QString> serial = f.text(4);
    const Opt<int> type = f.integer(5);
    if (serial && type) {
        m_Hardware.m_Info[1] = *serial;
        if (*type == 5) {
            const bool newer = code.value_or(0) >= 8;
            const int n = f.integer(6).value_or(0);
            for (int i = 0; i < n && 7 + 3 * i <= f.count(); ++i) {
                const Opt<int> id = f.integer(7 + 3 * i), a = f.integer(8 + 3 * i), b = f.integer(9 + 3 * i);
                if (!id || !a || !b || *id < 0 || *id > 2)
                    continue;
                // The earlier models give major and minor the other way
                // round, except for the boot version.
                const bool swapped = newer || *id == 2;
                m_Hardware.m_Info[2 + *id] = swapped ? QString::asprintf("%d.%02d", *b, *a)
                                                     : QString::asprintf("%d.%02d", *a, *b);
            }
        } else if (*type == 12 && f.strictInteger(7) == 1) {
            m_PermittedSystems = G2SysGlonass;
        }
    }
    o.answer(Answers::Data, QStringLiteral("INF"), 0);
}

void G2Tolvane::onNet103(const Fields& f, Outcome& o)
{
    m_Sourcetable.RemoveAll();
    // Names that could split a sentence are left out: each goes back to the
    // receiver in a detail query.
    for (const QString& name : ReadNetNames(f)) {
        G2DataNTRIPMountpoint m;
        m.m_Mountpoint = name;
        m_Sourcetable.AddMountpoint(m);
    }
    o.answer(Answers::Data, QStringLiteral("NET"), 0);
}

void G2Tolvane::onNet104(const Fields& f, Outcome& o)
{
    G2DataNTRIPMountpoint m;
    m.m_Mountpoint = f.text(4).value_or(QString());
    m.m_Identifier = f.text(5).value_or(QString());
    m.m_Format = f.text(6).value_or(QString());
    m.m_FormatDetails = f.text(7).value_or(QString());
    m.m_Nmea = f.integer(9).value_or(m.m_Nmea);
    m.m_Carrier = f.integer(11).value_or(m.m_Carrier);
    m.m_NavSystem = f.text(12).value_or(QString());
    m.m_Network = f.text(13).value_or(QString());
    m.m_Country = f.text(14).value_or(QString());
    m.m_Latitude = f.number(15).value_or(m.m_Latitude);
    m.m_Longitude = f.number(16).value_or(m.m_Longitude);
    m.m_Solution = f.integer(17).value_or(m.m_Solution);
    if (!m.m_Mountpoint.isEmpty())
        m_Sourcetable.UpdateMountpoint(m);
    o.answer(Answers::Data, QStringLiteral("NET"), 0);
}

void G2Tolvane::onMem(const Fields& f, Outcome& o)
{
    if (f.count() != 9)
        return;
    const Opt<QString> total = f.text(8), used = f.text(7);
    if (total && used) {
        const std::uint64_t t = total->toULongLong(), u = used->toULongLong();
        m_FileList.SetTotalSpace(t);
        // More used than there is: the receiver's count is wrong, and the
        // difference would wrap to a huge free space.
        if (u <= t)
            m_FileList.SetFreeSpace(t - u);
        else
            m_FileList.ClearFreeSpace();
    }
    o.answer(Answers::Data, QStringLiteral("MEM"), 0);
}

void G2Tolvane::onMst(const Fields& f, Outcome& o)
{
    const Opt<int> flags = f.integer(3);
    if (f.count() <= 3 || !flags)
        return;
    if (!(*flags & 4)) {
        // No card.
        m_FileList.ClearTotalSpace();
        m_FileList.ClearFreeSpace();
        o.answer(Answers::Data, QStringLiteral("MST"), 1);
        return;
    }
    const int k = (*flags & 1) + ((*flags >> 1) & 1);
    const std::uint64_t total = f.text(2 * k + 4).value_or(QString()).toULongLong();
    const std::uint64_t used = f.text(2 * k + 5).value_or(QString()).toULongLong();
    m_FileList.SetTotalSpace(total);
    if (used <= total)
        m_FileList.SetFreeSpace(total - used);
    else
        m_FileList.ClearFreeSpace();
    o.answer(Answers::Data, QStringLiteral("MST"), 0);
}

void G2Tolvane::onDir(const Fields& f, Outcome& o)
{
    if (m_DirEntryCount.load() == 0)
        m_FileList.RemoveAllFiles();
    const int last = f.integer(3).value_or(1);
    const Opt<int> n = f.integer(4);
    if (f.integer(3) && n && *n > 0) {
        // An entry cut off by the sentence's end keeps what it has; a count
        // beyond the sentence adds nothing more.
        for (int i = 0; i < *n; ++i) {
            const int c = 8 + 11 * i;
            const Opt<QString> named = f.text(c - 2);
            if (!named)
                break;
            G2DataFile file;
            const QString& name = *named;
            const qsizetype dot = name.indexOf(u'.');
            file.m_Name = dot < 0 ? name : name.left(dot);
            if (auto size = f.text(c - 1))
                file.m_Size = int(std::min<std::uint64_t>(size->toULongLong() / 1000, 0x7FFFFFFF));
            const Opt<QString> time = f.text(c), date = f.text(c + 1);
            if (time && date)
                file.m_DateTime = ParseDateTime(*date, *time);
            file.m_Current = f.integer(c + 2).value_or(0);
            m_FileList.AddFile(file);
            ++m_DirEntryCount;
        }
    } else {
        m_FileList.RemoveAllFiles();
    }
    if (last == 1)
        m_DirListingPending = 0;
    o.answer(Answers::Data, QStringLiteral("DIR"), 0);
}
