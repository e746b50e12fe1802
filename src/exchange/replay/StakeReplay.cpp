#include "exchange/replay/StakeReplay.h"

#include "job/TDSRaw.h"
#include "tools/DuzStat.h"

namespace {

bool isCode(const QString& line, char16_t a, char16_t b)
{
    return line.size() >= 2 && line[0] == a && line[1] == b && (line.size() == 2 || line[2] == u',');
}

// Reads tagged fields into a record's values. A field with another tag
// still gives its number (and marks the record), a missing field or one
// that is no number leaves the value as it was.
class TaggedFields
{
public:
    explicit TaggedFields(const QString& line) : m_line(line) {}

    void number(int index, QStringView tag, double& out) { take(CTDSRaw::GetFieldDouble(m_line, index, tag, out, 1)); }
    void integer(int index, QStringView tag, int& out) { take(CTDSRaw::GetFieldInt(m_line, index, tag, out, 1)); }
    void text(int index, QStringView tag, QString& out)
    {
        QStringView view;
        QString holder;
        take(CTDSRaw::GetFieldView(m_line, index, tag, view, holder, 1));
        if (!view.isNull())
            out = view.toString();
    }
    // Whether field index carries the tag (nothing is read).
    bool tagged(int index, QStringView tag) const
    {
        QStringView view;
        QString holder;
        return CTDSRaw::GetFieldView(m_line, index, tag, view, holder, 1) == 1 && !view.isNull();
    }
    int result() const { return m_ok ? 1 : 0; }

private:
    void take(int ok)
    {
        if (ok != 1)
            m_ok = false;
    }

    const QString& m_line;
    bool m_ok = true;
};

// The values SL and SR share; SR adds the offset.
void slopeFields(TaggedFields& f, StakeStat& s)
{
    f.number(1, u"ST", s.ST);
    f.integer(2, u"OD", s.OD);
    f.number(3, u"EL", s.EL);
    f.number(4, u"GD", s.GD);
    f.number(5, u"AS", s.AS);
    f.number(6, u"HH", s.HH);
    f.number(7, u"VH", s.VH);
    f.number(8, u"HC", s.HC);
    f.number(9, u"VC", s.VC);
    f.integer(10, u"CF", s.CF);
    f.number(11, u"DS", s.DS);
    f.number(12, u"OB", s.OB);
}

} // namespace

bool CStakeReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    static constexpr char16_t kCodes[][2] = {{u'C', u'F'}, {u'D', u'E'}, {u'S', u'D'}, {u'O', u'E'}, {u'S', u'L'},
                                              {u'S', u'R'}, {u'S', u'K'}, {u'G', u'K'}, {u'J', u'B'}};
    for (const auto& code : kCodes)
        if (code[0] == first && code[1] == second)
            return true;
    return m_next && m_next->HearsCode(first, second);
}

int CStakeReplayHooks::next(RawHandler handler, RawReplayContext& context, const QString& line)
{
    return m_next ? m_next->Handle(handler, context, line) : 1;
}

int CStakeReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::StakeStatistics: return StakeRecord(context, line);
    case RawHandler::JobDay: {
        const int day = JobDay(context, line);
        return next(handler, context, line) && day ? 1 : 0;
    }
    case RawHandler::RefLineStake: return RefLineNote(context, line);
    default: return next(handler, context, line);
    }
}

int CStakeReplayHooks::StakeRecord(RawReplayContext& c, const QString& line)
{
    // Filled on a copy: a check or an export keeps the job's statistics.
    StakeStat s = c.stat.Stake;
    TaggedFields f(line);
    bool staked = false;
    if (isCode(line, u'C', u'F')) {
        // Two layouts, told apart by the tag of field 1. The short one
        // carries no station: its elevation never stands in for one.
        if (f.tagged(1, u"ST")) {
            f.number(1, u"ST", s.ST);
            f.integer(2, u"OD", s.OD);
            f.number(3, u"OL", s.OL);
            f.number(4, u"EL", s.EL);
            f.number(5, u"GD", s.GD);
        } else if (f.tagged(1, u"EL")) {
            f.number(1, u"EL", s.EL);
            f.number(2, u"GD", s.GD);
        } else {
            return 0;
        }
    } else if (isCode(line, u'D', u'E')) {
        Pnt& design = s.DesignPnt;
        QString name = design.GetIdTxt(), description = design.GetDesc();
        double n = design.GetY(), e = design.GetX(), el = design.GetZ();
        f.text(1, u"PN", name);
        f.number(2, u"N ", n);
        f.number(3, u"E ", e);
        f.number(4, u"EL", el);
        f.text(5, u"--", description);
        design.SetIdTxt(name);
        design.SetY(n);
        design.SetX(e);
        design.SetZ(el);
        design.SetDesc(description);
    } else if (isCode(line, u'S', u'D')) {
        f.number(1, u"ND", s.ND);
        f.number(2, u"ED", s.ED);
        f.number(3, u"LD", s.LD);
    } else if (isCode(line, u'O', u'E')) {
        f.number(1, u"ST", s.ST);
        f.number(2, u"OE", s.OE);
        s.StakeForm = 2;
    } else if (isCode(line, u'S', u'L')) {
        slopeFields(f, s);
        s.StakeForm = 4;
    } else if (isCode(line, u'S', u'R')) {
        slopeFields(f, s);
        f.number(13, u"OL", s.OL);
        s.StakeForm = 8;
    } else if (isCode(line, u'S', u'K') || isCode(line, u'G', u'K')) {
        const bool gnss = line[0] == u'G';
        // Only the name and description: the row takes the rest from the
        // design point and the differences.
        QString name, description;
        f.text(gnss ? 1 : 2, gnss ? u"PN" : u"FP", name);
        f.text(gnss ? 5 : 6, u"--", description);
        s.StakedPnt = Pnt();
        s.StakedPnt.SetIdTxt(name);
        s.StakedPnt.SetDesc(description);
        staked = true;
    } else {
        return 1;
    }
    if (c.readOnly)
        return f.result();

    c.stat.Stake = s;
    if (staked) {
        // One group of records and its staked point make one entry; the
        // next group starts from the reset values.
        ++c.stat.StakeDayCount;
        c.raw.WriteStakeReportRow(&c.stat, 0);
        c.stat.Stake.InitStakeStat();
        c.stat.Stake.StakeForm = 1;
    }
    return f.result();
}

int CStakeReplayHooks::JobDay(RawReplayContext& c, const QString& line)
{
    TaggedFields f(line);
    QString day;
    f.text(2, u"DT", day);
    if (c.readOnly || !c.state.stakeReport)
        return f.result();
    DuzStat& d = c.stat;
    d.StakeDayCurrent = day;
    if (d.StakeDayCounted.isEmpty()) {
        d.StakeDayCounted = day;
        d.StakeDayCount = 0;
    }
    if (d.StakeDayCounted != d.StakeDayCurrent)
        d.StakeDayCount = 0;
    return f.result();
}

int CStakeReplayHooks::RefLineNote(RawReplayContext& c, const QString& line)
{
    // The writer takes only a note of exactly 18 commas; any other is left
    // out of the report and still read as a note.
    if (!c.readOnly && c.state.stakeReport && c.state.value == 24)
        c.raw.WriteRefLineStakeRow(c.raw.GetOutputFile(), line);
    return 1;
}
