/*
 * Turns the averagers of the context's manager into report lines: a header, then for each averager
 * a block for the stored point and the observations behind it. BuildReport empties the line list
 * and the other writers append to it, so the order of the calls is the order of the report. The
 * stored point is the reference for both the spreads and the residuals; no mean is computed here.
 * Column widths are measured once per averager before its observations are written and are passed
 * down, so that used and unused lines share the same columns.
 */
#include "exchange/avgreport/PntAverageReport.h"

#include "measure/averaging/CoordAverager.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

#include <algorithm>
#include <cmath>

namespace {

QString pad(const QString& text, int width) { return CExportReportBase::PadText(text, CExportReportBase::SpaceFill(), width); }

// One missing coordinate is enough to keep an observation out of the spread, the residual lines
// and the quality lines. The pointer must not be null.
bool hasCoords(const CCoordAv_Point* o)
{
    const Pnt& p = o->GetPnt();
    return p.GetX() != NOVALUE && p.GetY() != NOVALUE && p.GetZ() != NOVALUE;
}

// Source 1 is the GNSS kind. The count test at the end makes an averager without observations give
// false, which the loop alone would let pass.
bool allGnss(const CCoordAverager& av)
{
    for (int i = 0; i < av.GetCount(); ++i)
        if (av.GetObservation(i)->GetSource() != 1)
            return false;
    return av.GetCount() > 0;
}

// A positive value gets a space where a negative one has its sign.
QString signedText(const QString& text, double value) { return value > 0.0 ? QString(QLatin1Char(' ') + text) : text; }

// A coordinate the point lacks stays NOVALUE, and an averager without a point leaves the texts
// empty too.
struct StoredPoint
{
    QString id, desc;
    double north = NOVALUE, east = NOVALUE, elev = NOVALUE;
};

StoredPoint stored(const CCoordAverager& av)
{
    StoredPoint s;
    if (const CgPoint* p = av.GetPoint()) {
        s.id = p->getName();
        s.desc = p->getCode();
        if (p->hasValue_Northing())
            s.north = p->getNorthing();
        if (p->hasValue_Easting())
            s.east = p->getEasting();
        if (p->hasValue_Elevation())
            s.elev = p->getElevation();
    }
    return s;
}

} // namespace

QString CPntAverageReport::Number(double value) const { return CSurveyUtility::FormatNumber(value, m_ctx.decimals); }

void CPntAverageReport::AddObservationLine(const QString& text)
{
    AddLine(QStringLiteral("-- ") + CLoadStr(16237) + text);
}

// Can be called again, since the lines start empty each time. The result is 1 in either case:
// without a manager the report is just the header.
int CPntAverageReport::BuildReport()
{
    ClearLines();
    WriteHeader();
    if (!m_ctx.manager)
        return 1;
    for (int i = 0; i < m_ctx.manager->GetCount(); ++i) {
        const CCoordAverager* av = m_ctx.manager->GetAt(i);
        if (!av)
            continue;
        AddLine(QString());
        // The point block needs at least one used observation with coordinates, as its deviations
        // would have nothing to measure otherwise. The observation lines below do not depend on
        // it.
        bool located = false;
        for (int k = 0; k < av->GetCount() && !located; ++k)
            located = av->IsObservationUsed(k) && hasCoords(av->GetObservation(k));
        if (located)
            WritePointBlock(*av);
        const Widths w = MeasureColumns(*av);
        WriteObservations(*av, 1, w);
        int unused = 0;
        // A dry run that writes nothing and only counts. It covers the same kinds and the same
        // filter as WriteObservations, so the heading appears exactly when at least one residual
        // line follows it.
        for (int kind : {1, 2, 0})
            unused += WriteResidualLines(*av, kind, 0, w, false);
        if (unused > 0)
            AddLine(QStringLiteral("Unused Observations"));
        WriteObservations(*av, 0, w);
    }
    return 1;
}

// Fixes the order inside one group: kind 1, its quality lines, then kinds 2 and 0. The quality
// lines need an averager made of GNSS observations alone and a method other than 0; one
// observation of another kind drops them for both groups.
void CPntAverageReport::WriteObservations(const CCoordAverager& av, int used, const Widths& w)
{
    WriteResidualLines(av, 1, used, w, true);
    if (allGnss(av) && av.GetMethod() != 0)
        WriteGnssQualityLines(av, used);
    WriteResidualLines(av, 2, used, w, true);
    WriteResidualLines(av, 0, used, w, true);
}

void CPntAverageReport::WriteHeader()
{
    AddLine(QString());
    AddLine(QStringLiteral("--") + CLoadStr(16522));
    AddLine(QString());
    const QString labels[6] = {CLoadStr(16523), CLoadStr(16524), CLoadStr(16525),
                               CLoadStr(16526), CLoadStr(16527), CLoadStr(16528)};
    // Hidden dates keep their two label lines, so the header has the same number of lines either
    // way.
    const bool hideDates = m_ctx.suppressDates != 0;
    const QString values[6] = {m_ctx.projectPath, hideDates ? QString() : m_ctx.jobDate,
                               hideDates ? QString() : m_ctx.jobTime, m_ctx.coordSysName, m_ctx.geoidText, m_ctx.unitName};
    qsizetype widest = 0;
    for (const QString& l : labels)
        widest = std::max(widest, l.size());
    for (int i = 0; i < 6; ++i) {
        // With a longest label of 12 characters each label is padded to 14 and one blank follows,
        // so the values line up from the 16th character.
        const QString label = pad(labels[i], int(widest) + 2);
        AddLine((i == 1 || i == 2) && hideDates ? label : label + QLatin1Char(' ') + values[i]);
    }
    AddLine(QString());
    AddLine(QStringLiteral("--") + CLoadStr(16540) + QLatin1Char(':'));
}

void CPntAverageReport::WritePointBlock(const CCoordAverager& av)
{
    const StoredPoint p = stored(av);
    // Population deviations of the used, located observations about the stored point.
    double sn = 0.0, se = 0.0, sz = 0.0;
    int n = 0;
    for (int i = 0; i < av.GetCount(); ++i) {
        const CCoordAv_Point* o = av.GetObservation(i);
        if (!o->IsUsed() || !hasCoords(o))
            continue;
        const Pnt& q = o->GetPnt();
        // Y is compared with north and X with east. For a stored north of 100.00 and observations
        // at 100.01 and 99.97 the squares are 0.0001 and 0.0009; their sum halved is 0.0005, and
        // the root gives a deviation of about 0.022.
        sn += (q.GetY() - p.north) * (q.GetY() - p.north);
        se += (q.GetX() - p.east) * (q.GetX() - p.east);
        sz += (q.GetZ() - p.elev) * (q.GetZ() - p.elev);
        ++n;
    }
    const double dn = n ? std::sqrt(sn / n) : 0.0, de = n ? std::sqrt(se / n) : 0.0, dz = n ? std::sqrt(sz / n) : 0.0;
    // Method 1 gets its own text only when the observations are all GNSS; mixed sources get the
    // other text whatever the method is.
    const QString method = CLoadStr(allGnss(av) && av.GetMethod() == 1 ? 16530 : 16531);

    const QString c1[5] = {CLoadStr(16001) + QLatin1Char(':'), CLoadStr(15514), CLoadStr(15515), CLoadStr(15516),
                           CLoadStr(16529)};
    const QString c2[5] = {p.id, Number(p.north), Number(p.east), Number(p.elev), method};
    const QString c3[4] = {CLoadStr(15698), CLoadStr(16220), CLoadStr(16221), CLoadStr(16222)};
    const QString c4[4] = {p.desc, Number(dn), Number(de), Number(dz)};
    auto widest = [](const QString* texts, int count) {
        qsizetype w = 0;
        for (int i = 0; i < count; ++i)
            w = std::max(w, texts[i].size());
        return int(w);
    };
    const int w1 = widest(c1, 5) + 2, w2 = widest(c2, 5) + 2, w4 = widest(c4, 4) + 2;
    // The first label counts one character less than it has, so it may stand with a single blank
    // after it while the three labels below keep two.
    const int w3 = std::max(int(c3[0].size()) - 1, widest(c3 + 1, 3)) + 2;
    for (int i = 0; i < 4; ++i)
        AddLine(pad(c1[i], w1) + pad(c2[i], w2) + pad(c3[i], w3) + pad(c4[i], w4));
    // The method stands in a fifth row without right-hand columns, but its label and text still
    // counted in the first two widths.
    AddLine(pad(c1[4], w1) + c2[4]);
}

// The index is the zero-based position among all observations of the averager. An observation
// therefore has the same number in its residual line and its quality line, and numbers may be
// missing within a group.
QString CPntAverageReport::IndexColumn(const CCoordAverager& av, int index) const
{
    const int digits = int(QString::number(av.GetCount()).size());
    return pad(QLatin1Char(' ') + QString::number(index) + QLatin1Char(' '), digits);
}

namespace {
struct ResidualTexts
{
    QString source, north, east, elev;
};

ResidualTexts residualTexts(const CCoordAv_Point* o, double north, double east, double elev, int decimals)
{
    const Pnt& q = o->GetPnt();
    auto diff = [decimals](double a, double b) {
        const double d = a - b;
        // The sign is tested on the unrounded difference, so a tiny positive one gets its blank
        // even when its digits show as zero.
        return signedText(CSurveyUtility::FormatNumber(d, decimals), d);
    };
    QString src = o->GetText();
    // Each capital T becomes a blank: 2024-05-01T10:30 reads 2024-05-01 10:30.
    src.replace(QLatin1Char('T'), QLatin1Char(' '));
    return {QLatin1Char('(') + src + QLatin1Char(')'), CLoadStr(16521) + diff(north, q.GetY()),
            CLoadStr(16532) + diff(east, q.GetX()), CLoadStr(16533) + diff(elev, q.GetZ())};
}
} // namespace

// Measures used and unused observations together; one without coordinates is passed over because
// it never gets a line.
CPntAverageReport::Widths CPntAverageReport::MeasureColumns(const CCoordAverager& av) const
{
    const StoredPoint p = stored(av);
    Widths w;
    for (int i = 0; i < av.GetCount(); ++i) {
        const CCoordAv_Point* o = av.GetObservation(i);
        if (!hasCoords(o))
            continue;
        const ResidualTexts t = residualTexts(o, p.north, p.east, p.elev, m_ctx.decimals);
        w.source = std::max(w.source, int(t.source.size()));
        w.north = std::max(w.north, int(t.north.size()));
        w.east = std::max(w.east, int(t.east.size()));
        w.elev = std::max(w.elev, int(t.elev.size()));
    }
    return w;
}

// The count covers the matching observations whether or not write is set, so the same call serves
// for counting and for writing.
int CPntAverageReport::WriteResidualLines(const CCoordAverager& av, int kind, int used, const Widths& w, bool write)
{
    const StoredPoint p = stored(av);
    int count = 0;
    for (int i = 0; i < av.GetCount(); ++i) {
        const CCoordAv_Point* o = av.GetObservation(i);
        if (o->GetSource() != kind || (o->IsUsed() ? 1 : 0) != used || !hasCoords(o))
            continue;
        ++count;
        if (!write)
            continue;
        const ResidualTexts t = residualTexts(o, p.north, p.east, p.elev, m_ctx.decimals);
        AddObservationLine(IndexColumn(av, i) + pad(t.source, w.source + 2) + pad(t.north, w.north + 2) +
                           pad(t.east, w.east + 2) + pad(t.elev, w.elev + 2));
    }
    return count;
}

void CPntAverageReport::WriteGnssQualityLines(const CCoordAverager& av, int used)
{
    // Rows are collected first because the widths are known only after the last one. They are
    // measured per call, so the used and the unused group may be spaced differently.
    struct Row
    {
        int index;
        QString lat, lon, hgt, pdop;
    };
    std::vector<Row> rows;
    int wl = 0, wn = 0, wh = 0, wp = 0;
    for (int i = 0; i < av.GetCount(); ++i) {
        const CCoordAv_Point* o = av.GetObservation(i);
        if (o->GetSource() != 1 || (o->IsUsed() ? 1 : 0) != used || !hasCoords(o))
            continue;
        Row r{i, signedText(Number(o->GetSigmaNorth()), o->GetSigmaNorth()),
              signedText(Number(o->GetSigmaEast()), o->GetSigmaEast()),
              signedText(Number(o->GetSigmaHeight()), o->GetSigmaHeight()),
              signedText(CSurveyUtility::FormatNumber(o->GetPdop(), 2), o->GetPdop())};
        wl = std::max(wl, int(r.lat.size()));
        wn = std::max(wn, int(r.lon.size()));
        wh = std::max(wh, int(r.hgt.size()));
        wp = std::max(wp, int(r.pdop.size()));
        rows.push_back(r);
    }
    for (const Row& r : rows)
        AddObservationLine(IndexColumn(av, r.index) + CLoadStr(16539) + QStringLiteral(": ") + pad(r.lat, wl) +
                           QStringLiteral(", ") + pad(r.lon, wn) + QStringLiteral(", ") + pad(r.hgt, wh) +
                           QLatin1Char(' ') + CLoadStr(15220) + QStringLiteral(": ") + pad(r.pdop, wp));
}
