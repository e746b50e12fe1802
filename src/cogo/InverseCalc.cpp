/*
 * Computes directions, lengths and areas along a chain of survey points and sets them out as
 * report text. Recompute walks the chain from its start and hands each pair of neighbouring points
 * to InverseLine or InverseArc. These two share the running length, the previous direction and the
 * area state behind the cogoArea functions, which build up segment by segment, so the order of the
 * calls matters. appendOnce then compares each report with the one remembered for its segment and
 * passes on what is new.
 */
#include "cogo/InverseCalc.h"

#include <cmath>

#include "linework/figures/CFigures.h"
#include "tools/Cogo.h"
#include "tools/CogoArea.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Texts used through line() need a place marker for the value; those used through labelled() are
// plain prefixes. An id moved from one helper to the other needs its text changed too.
enum Text {
    TextDE = 22464,
    TextDirection = 22465,
    TextHorizontal = 22466,
    TextSlope = 22467,
    TextVertical = 22468,
    TextGrade = 22469,
    TextDN = 22470,
    TextDZ = 22471,
    TextTurned = 22473,
    TextShortLine = 22474,
    TextRunning = 22475,
    TextZenith = 22479,
    TextArcFrom = 22478,
    TextRight = 22480,
    TextLeft = 22481,
    TextCurve = 22482,
    TextChordDirection = 22484,
    TextHeading = 22485,
    TextChord = 22486,
    TextRadius = 22488,
    TextArcLength = 22490,
    TextShortArc = 22492,
    TextDelta = 22493,
    TextCentre = 22495,
    TextMiddle = 22497,
    TextArcTo = 22499,
    TextArcTurned = 22501,
    TextArcRunning = 22503,
    TextArea = 22506,
    TextPerimeter = 22507,
    TextTitleLine = 22516,
};

const QString kBreak = QStringLiteral("\r\n");
constexpr double kDegreesPerRadian = 57.29577951308232;
// Points closer than this in plan are one point: no grade, no zenith by slope.
constexpr double kSamePlace = 1e-12;

// A format text of the module with its values put in by position.
QString line(int text, const QString& value)
{
    return CLoadStr(text).arg(value) + kBreak;
}

QString labelled(int text, const QString& value)
{
    return CLoadStr(text) + value + kBreak;
}

QString idOf(const Pnt& p)
{
    return p.GetIdTxt();
}

} // namespace

CInverseCalc::CInverseCalc(CSurveyUtility* units, Append append) : m_units(units), m_append(std::move(append)) {}

// An undefined value gives an empty text, so a report line keeps its label with nothing after it.
// Without units 12.3456 becomes "12.346".
QString CInverseCalc::length(double v) const
{
    if (!defined(v))
        return QString();
    return m_units ? m_units->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString CInverseCalc::angle(double v) const
{
    if (!defined(v))
        return QString();
    return m_units ? m_units->FormatAngle(v, 0, 0, 0, -1) : QString::number(v, 'f', 4);
}

// Differs from angle() only in the flag given to FormatAngle; without units both give the same
// four decimals.
QString CInverseCalc::direction(double v) const
{
    if (!defined(v))
        return QString();
    return m_units ? m_units->FormatAngle(v, 1, 0, 0, -1) : QString::number(v, 'f', 4);
}

double CInverseCalc::southTurn(double azimuth) const
{
    return m_units ? m_units->ApplyAzimuthOrigin(azimuth) : azimuth;
}

void CInverseCalc::ClearLastLine()
{
    m_directionText.clear();
    m_distanceText.clear();
}

void CInverseCalc::appendOnce(int segment, const QString& report)
{
    m_reports.append(report);
    // Fills up to the segment's slot: segment 2 on an empty list makes three entries. A segment
    // that gave no report thus leaves an empty slot, and later ones keep their index.
    while (m_appended.size() <= segment)
        m_appended.append(QString());
    // Every recompute walks the whole chain; the history takes a segment
    // only when it is new or has changed.
    if (m_appended[segment] == report)
        return;
    m_appended[segment] = report;
    m_lastReport = report;
    // The heading goes to the history alone; the remembered text and LastReport() are without it,
    // so the comparison above stays like with like.
    if (m_append)
        m_append(CLoadStr(TextHeading) + report);
}

QString CInverseCalc::Recompute(const QList<InverseSelect>& chain)
{
    // 180 reverses to 0, so the first segment's turned angle is taken from direction 0.
    m_previousDirection = 180.0;
    m_runningLength = 0.0;
    m_reports.clear();
    QString lastShort;
    const InverseSelect* before = nullptr;
    int segment = 0;
    for (const InverseSelect& record : chain) {
        if (!record.point)
            continue;
        if (!before) {
            // The area starts afresh at the first usable point; this has to come before any
            // segment is added to it.
            cogoArea_init(record.point->getPnt());
            before = &record;
            continue;
        }
        const Pnt from = before->point->getPnt();
        const Pnt to = record.point->getPnt();
        QString shortResult, report;
        if (record.kind == 1) {
            report = InverseLine(from, to, &shortResult);
        } else if (record.extra) {
            report = InverseArc(from, to, record.extra->getPnt(), record.kind, &shortResult);
        }
        // An arc without its extra point, or one that cannot be computed, has no report. It still
        // takes a segment number, and the next segment starts at its end point.
        if (!report.isEmpty())
            appendOnce(segment, report);
        ++segment;
        // Taken over even when empty: if the last segment fails, the caller gets an empty text and
        // not the result of an earlier segment.
        lastShort = shortResult;
        before = &record;
    }
    // Segments taken off the end of the chain go with it.
    while (m_appended.size() > segment)
        m_appended.removeLast();
    return lastShort;
}

QString CInverseCalc::InverseLine(const Pnt& from, const Pnt& to, QString* shortResult)
{
    const double h = dist(from, to, 1);
    const double a = southTurn(azm(from, to));
    // The angle from the line back to the previous point round to this line, brought into range by
    // normang.
    const double turned = normang(difazm(rvrs_azm(m_previousDirection), a));
    const bool vertical = defined(from.GetZ()) && defined(to.GetZ());
    const double dz = vertical ? to.GetZ() - from.GetZ() : NOVALUE;
    double slope = NOVALUE, grade = NOVALUE, zenith = NOVALUE;
    if (vertical && defined(h)) {
        // For h = 4 and dz = 3 the slope distance is 5, the grade 75 percent and the zenith angle
        // 90 - 36.87 = 53.13.
        slope = std::sqrt(dz * dz + h * h);
        // Guards the division by h. With no plan distance and no height difference the zenith
        // stays undefined and its line is left out.
        if (h > kSamePlace) {
            grade = dz / h * 100.0;
            zenith = 90.0 - std::atan(dz / h) * kDegreesPerRadian;
        } else if (dz > 0) {
            zenith = 0.0; // straight up
        } else if (dz < 0) {
            zenith = 180.0;
        }
    }
    const double dn = to.GetY() - from.GetY();
    const double de = to.GetX() - from.GetX();

    // An undefined distance must not enter the sum, or every later running length would be spoilt.
    if (defined(h))
        m_runningLength += h;
    // Kept for the caller to read after the recompute. InverseArc leaves these four members alone,
    // so they stay those of the last line.
    m_directionText = direction(a);
    m_distanceText = length(h);
    m_direction = a;
    m_distance = h;
    if (shortResult)
        *shortResult = CLoadStr(TextShortLine).arg(idOf(from), idOf(to), m_distanceText, m_directionText);

    QString report = CLoadStr(TextTitleLine).arg(idOf(from), idOf(to)) + kBreak;
    report += line(TextDirection, m_directionText);
    report += line(TextHorizontal, m_distanceText);
    if (vertical) {
        report += line(TextSlope, length(slope));
        if (defined(zenith))
            report += line(TextZenith, angle(zenith));
        report += line(TextVertical, length(dz));
        if (defined(grade))
            report += line(TextGrade, QString::number(grade, 'f', 2));
    }
    report += line(TextDN, length(dn));
    report += line(TextDE, length(de));
    if (vertical)
        report += line(TextDZ, length(dz));
    report += line(TextTurned, angle(turned));
    report += line(TextRunning, length(m_runningLength));
    if (cogoArea_addLine(to))
        report += FormatAreaReport();
    // Set last, since the turned angle above still needs the direction of the segment before.
    m_previousDirection = a;
    return report;
}

// The extra point is the centre for kinds 2 and 3 and a point on the arc for kind 4. Both failure
// returns come before the running length, previous direction and area are touched, so a failed arc
// adds nothing to them.
QString CInverseCalc::InverseArc(const Pnt& start, const Pnt& end, const Pnt& extra, int kind, QString* shortResult)
{
    Pnt centre = extra;
    int turning = 1;
    if (kind == 2) {
        turning = 1;
    } else if (kind == 3) {
        turning = -1;
    } else if (kind == 4) {
        // The sense is the one through the middle point, not the short arc's.
        if (!c3ptc_getCurveInfo(start, extra, end, &centre, nullptr, &turning, nullptr))
            return QString();
        // The computed centre carries the middle point's id from here on.
        centre.SetIdTxt(extra.GetIdTxt());
    }
    // The last argument is 1 for an arc to the left and 0 for one to the right; the same centre
    // and ends can give the short or the long way round.
    const int large = CFigures::IsLargeArc(start, centre, end, turning == -1 ? 1 : 0);
    const double arcLength = large ? arc_longLen(start, centre, end) : arc_len(start, centre, end);
    if (!defined(arcLength))
        return QString();
    // The sign is dropped so that left and right arcs both lengthen the running total.
    const double l = std::fabs(arcLength);
    m_runningLength += l;
    const double a = southTurn(azm(start, end));
    const double chord = dist(start, end, 1);
    const double radius = dist(start, centre, 1);
    const double shortAngle = shrtang(start, centre, end);
    // The arc the long way round turns the rest of the circle.
    const double delta = large && defined(shortAngle) ? 360.0 - shortAngle : shortAngle;
    // Measured to the chord, not to the tangent at the start; the next segment's turn is likewise
    // taken from this chord.
    const double turned = normang(difazm(rvrs_azm(m_previousDirection), a));
    if (shortResult)
        *shortResult = CLoadStr(TextShortArc).arg(idOf(start), idOf(end), length(l));

    QString report = CLoadStr(TextTitleLine).arg(idOf(start), idOf(end)) + kBreak;
    report += labelled(TextArcFrom, idOf(start));
    report += labelled(TextCurve, CLoadStr(turning == 1 ? TextRight : TextLeft));
    report += labelled(TextChordDirection, direction(a));
    report += labelled(TextChord, length(chord));
    report += labelled(TextRadius, length(radius));
    report += labelled(TextArcLength, length(l));
    report += labelled(TextDelta, angle(delta));
    if (kind == 4)
        report += labelled(TextMiddle, idOf(extra));
    else
        report += labelled(TextCentre, idOf(extra));
    report += labelled(TextArcTo, idOf(end));
    report += labelled(TextArcTurned, angle(turned));
    report += labelled(TextArcRunning, length(m_runningLength));
    const int encloses = kind == 4 ? cogoArea_add3ptArc(extra, end) : cogoArea_addArc(centre, end, large);
    if (encloses)
        report += FormatAreaReport();
    m_previousDirection = a;
    return report;
}

QString CInverseCalc::FormatAreaReport() const
{
    double area = 0.0, perimeter = 0.0;
    if (!cogoArea_closeArea(&area, &perimeter))
        return QString();
    const int u = m_units ? m_units->GetUnitAreaCalc() : UAR_SqMetre;
    int first = u, second = u;
    // These units come in pairs, and both of a pair are shown in fixed order: u = 14 gives a line
    // in 13 and then one in 14. The area itself is in u, which is why areaText converts from u
    // each time.
    if (u == 13 || u == 14) {
        first = 13;
        second = 14;
    } else if (u == 15 || u == 16) {
        first = 15;
        second = 16;
    } else if (u == 17 || u == 18) {
        first = 17;
        second = 18;
    } else if (m_units) {
        // For other units both lines use the job's own area unit.
        first = second = m_units->GetUnitArea();
    }
    const auto areaText = [&](int to) {
        return m_units ? m_units->FormatArea(area, u, to) : QString::number(area, 'f', 3);
    };
    return CLoadStr(TextArea) + areaText(first) + kBreak + CLoadStr(TextArea) + areaText(second) + kBreak +
           CLoadStr(TextPerimeter) + length(perimeter) + kBreak;
}
