// The stake report (cut sheet): one CSV row per staked point of a mode-6
// pass, in the columns of the report kind.
#include <QStringList>

#include <cmath>

#include "job/RawFormat.h"
#include "job/RawOutputFile.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum ReportKind {
    KindPoint = 1,
    KindAlignment = 2,
    KindPointAndAlignment = 3,
    KindSlope = 12,
    KindPointDeltas = 16,
    KindEvery = 18,
    KindPerDay = 20,
    KindRefLine = 24,
};

enum StakeForm { FormPoint = 1, FormAlignment = 2, FormSlope = 4, FormSlopeOffset = 8 };

const char kHeader18[] =
    "Actual Station, Actual Offset, OffsetDirection, Stored Po, Stored Northing, Stored Easting, Stored Elevation, "
    "Elevation from Surface, Cut(-)/Fill(+), As-Built Description, Standard Deviation Northing, Standard Deviation "
    "Easting, Standard Deviation Elevation, Time of Observation";
const char kHeader20[] = "Date, Laid Out Points, Time of First Point, Time of Last Point, Timespan, Points//Hour";
const char kHeader24[] =
    "Stored Station, Design Station, Stored Alignment Offset, Design Alignment OFfset, Stored Ref Line Offset (Hz), "
    "Design Ref Line Offset (Hz), Stored Ref Line Offset (Vt), Design Ref Line Offset (Vt), Stored Point #, Stored "
    "Northing, Design Northing, Stored Easting, Design Easting, Stored Elevation, Design Elevation, Cut(-)/Fill(+), "
    "As-Built Description, Alignment Name";

const char* const kRefLineTags[18] = {"SS", "DS", "SO", "DO", "SH", "DH", "SV", "DV", "PN",
                                      "SY", "DY", "SX", "DX", "SZ", "DZ", "CF", "DE", "NM"};

// A value the raw file did not give stays an empty column.
QString fixed(double value, int decimals)
{
    if (value == NOVALUE || !std::isfinite(value))
        return QString();
    return QString::fromStdString(rawfmt::format("%.*f", decimals, value));
}

QString difference(double design, double delta)
{
    if (design == NOVALUE || delta == NOVALUE)
        return QString();
    return QString::fromStdString(rawfmt::format("%.4f", design - delta));
}

QString ratio(double slope)
{
    if (slope == NOVALUE || !std::isfinite(slope))
        return QString();
    return QString::fromStdString(rawfmt::format("%.2f:1", slope));
}

QString sideWord(int od, int first)
{
    return od >= 0 && od <= 2 ? CLoadStr(first + od) : QString();
}

// Below zero, above zero, zero.
QString cutFillWord(double vh, int first)
{
    if (vh == NOVALUE || !std::isfinite(vh))
        return QString();
    return CLoadStr(vh < 0.0 ? first : vh > 0.0 ? first + 1 : first + 2);
}

QString row(const QStringList& columns)
{
    return columns.join(u',') + u'\n';
}

} // namespace

int CTDSRaw::WriteStakeReportRow(DuzStat* stat, int final)
{
    if (!m_output)
        return 0;
    CSurveyUtility* u = Utility();
    const int kind = m_replay.value;

    if (!stat) {
        if (final)
            return 0;
        QString header;
        switch (kind) {
        case KindPoint: header = CLoadStr(25728); break;
        case KindAlignment: header = CLoadStr(25729); break;
        case KindPointAndAlignment: header = CLoadStr(25731); break;
        case KindSlope: header = CLoadStr(25730); break;
        case KindPointDeltas: {
            const char* unit = "?";
            switch (CSurveyUtilityBase::GetUnitLenBase(u->GetUnitLen(0))) {
            case UL_Metre: unit = "Metres"; break;
            case UL_IntlFoot: unit = "ft-in"; break;
            case UL_UsFoot: unit = "usft-in"; break;
            default: break;
            }
            header = QString::fromStdString(rawfmt::format(
                "NAME,DESC,H-DELTA(%s),V-DELTA(%s),DESIGN-E(x),DESIGN-N(y),DESIGN-z,STAKED-E(x),STAKED-N(y),STAKED-z",
                unit, unit));
            break;
        }
        case KindEvery: header = QString::fromLatin1(kHeader18); break;
        case KindPerDay: header = QString::fromLatin1(kHeader20); break;
        case KindRefLine: header = QString::fromLatin1(kHeader24); break;
        default: return 0;
        }
        if (!header.endsWith(u'\n'))
            header += u'\n';
        return m_output->WriteText(header);
    }

    const StakeStat& s = stat->Stake;
    const Pnt& design = s.DesignPnt;
    const Pnt& staked = s.StakedPnt;
    const int p = u->GetPrecLen(0);
    auto f = [p](double v) { return fixed(v, p); };

    switch (kind) {
    case KindPoint:
        if (s.StakeForm != FormPoint)
            return 0;
        return m_output->WriteText(row({design.GetIdTxt(), staked.GetIdTxt(), f(s.LD), f(design.GetY()),
                                        f(design.GetX()), f(design.GetZ()), f(s.ND), f(s.ED), design.GetDesc(),
                                        staked.GetDesc()}));
    case KindAlignment:
        if (s.StakeForm != FormAlignment)
            return 0;
        return m_output->WriteText(
            row({f(s.ST), sideWord(s.OD, 25732), f(s.OL), f(s.LD), f(s.EL), f(s.GD), staked.GetDesc()}));
    case KindPointAndAlignment: {
        QStringList c;
        if (s.StakeForm == FormPoint)
            c << QString() << QString() << QString();
        else if (s.StakeForm == FormAlignment)
            c << f(s.ST) << sideWord(s.OD, 25747) << f(s.OL);
        else
            return 0;
        c << design.GetIdTxt() << staked.GetIdTxt() << f(design.GetY()) << f(design.GetX()) << f(design.GetZ())
          << f(s.EL) << f(s.LD) << f(s.ND) << f(s.ED) << design.GetDesc() << staked.GetDesc();
        return m_output->WriteText(row(c));
    }
    case KindSlope: {
        const bool plain = s.StakeForm == FormSlope;
        if (!plain && s.StakeForm != FormSlopeOffset)
            return 0;
        return m_output->WriteText(row({f(s.ST), sideWord(s.OD, plain ? 25735 : 25741),
                                        cutFillWord(s.VH, plain ? 25738 : 25744), ratio(s.DS),
                                        plain ? QStringLiteral("N/A") : f(s.OL), staked.GetIdTxt(), f(s.EL), f(s.GD),
                                        f(s.AS), f(s.HH), f(s.VH), f(s.HC), f(s.VC), ratio(s.OB), staked.GetDesc()}));
    }
    case KindPointDeltas: {
        if (s.StakeForm != FormPoint)
            return 0;
        const double horizontal =
            s.ND == NOVALUE || s.ED == NOVALUE ? NOVALUE : std::sqrt(s.ND * s.ND + s.ED * s.ED);
        return m_output->WriteText(row({design.GetIdTxt(), design.GetDesc(), f(horizontal), f(s.LD),
                                        f(design.GetX()), f(design.GetY()), f(design.GetZ()),
                                        difference(design.GetX(), s.ED), difference(design.GetY(), s.ND),
                                        difference(design.GetZ(), s.LD)}));
    }
    case KindEvery: {
        QString station;
        if (s.ST != NOVALUE)
            station = u->FormatLength(s.ST, 1, UL_Job, UL_Job, -1);
        QString stamp;
        CSvPnts* points = rawReplayServices().jobPoints ? rawReplayServices().jobPoints() : nullptr;
        if (CgPoint* job = points ? points->FindPoint(staked.GetIdTxt()) : nullptr) {
            if (job->hasValue_TimeStamp())
                stamp = job->getTimeStamp();
            stamp.replace(u'T', u' ');
        }
        return m_output->WriteText(row({station, f(s.OL), sideWord(s.OD, 25747), staked.GetIdTxt(),
                                        difference(design.GetY(), s.ND), difference(design.GetX(), s.ED),
                                        difference(design.GetZ(), s.LD), f(s.EL), cutFillWord(s.VH, 25744),
                                        design.GetDesc(), f(s.ND), f(s.ED), f(s.LD), stamp}));
    }
    case KindPerDay: {
        // The day counts live in the station state, which the interpreter
        // keeps up to date; the writer only decides when a day is finished.
        DuzStat* day = stat;
        int ok = 1;
        if (day->StakeDayCurrent != day->StakeDayCounted) {
            if (day->StakeDayCountAtRow > 0)
                ok = m_output->WriteText(QStringLiteral("%1,%2\n").arg(day->StakeDayCounted).arg(day->StakeDayCountAtRow));
            day->StakeDayCounted = day->StakeDayCurrent;
        }
        day->StakeDayCountAtRow = day->StakeDayCount;
        if (final && day->StakeDayCount > 0)
            ok = m_output->WriteText(QStringLiteral("%1,%2\n").arg(day->StakeDayCurrent).arg(day->StakeDayCount)) && ok;
        return ok;
    }
    default:
        return 0;
    }
}

int CTDSRaw::WriteRefLineStakeRow(CRawOutputFile* out, const QString& line)
{
    if (!out || !line.startsWith(QLatin1String("--RefLineStake")) || line.count(u',') != 18)
        return 0;
    QString bare = line;
    bare.remove(QStringLiteral("--"));
    QStringList columns;
    for (int i = 0; i < 18; ++i) {
        QString value;
        GetRecordField(bare, i + 1, QString::fromLatin1(kRefLineTags[i]), value, 1);
        columns << value;
    }
    return out->WriteText(row(columns));
}
