/*
 * Writes the text report for the segment that starts at a node, followed by one part about the
 * whole figure. The segment part reads the stationing loaded by InitSegmentStationing. The closing
 * part is area and perimeter if an area can be formed, else the data of a drawn circle, else the
 * figure's length. Wording comes from numbered texts, and the small helpers turn numbers into
 * strings, giving an empty string for undefined lengths and directions.
 */
#include "linework/figures/CFigures.h"

#include <cmath>

#include "linework/figures/FigureText.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

enum ReportText {
    // Arcs through a point; the same texts of arcs about a centre follow at
    // ArcCentreTexts - ArcPointTexts further on, in the same order.
    ArcPointTexts = 22254, // counter-clockwise, clockwise, drawing, ids, length, radius, rise
    ArcCentreTexts = 22261,
    TextLineDrawing = 22271,
    TextLineIds = 22272,
    TextLineMeasures = 22273,
    TextNoGrade = 22275,
    TextSlope = 22276,
    TextAreaSqMetres = 22277,
    TextAreaHectares = 22278,
    TextAreaHectaresOnly = 22279,
    TextPerimeterMetres = 22280,
    TextAreaSqFeet = 22281,
    TextAreaAcres = 22282,
    TextAreaAcresOnly = 22283,
    TextPerimeterFeet = 22284,
    TextFigureLength = 22285,
    TextFigureLength3D = 22286,
    TextCircle = 16255,
    TextCircleEast = 16256,
    TextCircleNorth = 16257,
    TextCircleElevation = 16258,
    TextCircleRadius = 16259,
    TextCircleArea = 16260,
    TextCircleCircumference = 16261,
};

// Area figures beyond this many square units no longer fit the short form,
// so only the hectares or acres are given.
constexpr double kLargeArea = 1000000000.0;
const QString kBreak = QStringLiteral("\r\n");

// Null when there is no application object; the two formatters then fall back on plain decimals.
CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString lengthText(double v)
{
    // An undefined value becomes an empty string, so a missing elevation shows its label with
    // nothing behind it.
    if (!defined(v)) {
        return QString();
    }
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

QString directionText(double v)
{
    if (!defined(v)) {
        return QString();
    }
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(v, 1, 0, 0, -1) : QString::number(v, 'f', 6);
}

// Area lines take the plain numbers, not the job's length format.
QString plain(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Signed, positive when climbing from the first point to the second, and NOVALUE if either
// elevation is missing.
double rise(const Pnt& from, const Pnt& to)
{
    return defined(from.Z) && defined(to.Z) ? to.Z - from.Z : NOVALUE;
}

} // namespace

QString CFigures::GetSegmentReport(const SegmentPnt* node) const
{
    if (!node || !node->next) {
        return QString();
    }
    const SegmentPnt* x = node->next;
    const SegmentPnt* y = x->next;
    const int type = x->type;
    const bool arc = type == SegArcShort || type == SegArcLong || type == SegArcPoint;
    // An arc without its end node has nothing to measure, so even the figure part is left out.
    if (arc && !y) {
        return QString();
    }
    const FigInfo* figure = node->figure;
    const bool fromDrawing = figure && figure->kind == 6;
    const Pnt& n = node->pnt;
    // The segment part must be finished before the area or figure length is asked for, because
    // both load other segments into m_stationing.
    InitSegmentStationing(node);

    QString report;
    if (type == SegLine || type == SegSpline) {
        // Both ids go in through a single arg call, so a percent mark inside the first id is not
        // taken for a place to fill.
        report = fromDrawing ? FigureText(TextLineDrawing) : FigureText(TextLineIds).arg(n.GetIdTxt(), x->pnt.GetIdTxt());
        report += FigureText(TextLineMeasures)
                      .arg(lengthText(stacalc_getTotallen(m_stationing)), directionText(azm(n, x->pnt)));
        report += kBreak;
        const double dz = rise(n, x->pnt);
        // The slope line is left out when either end has no elevation.
        if (dz != NOVALUE) {
            double h = dist(n, x->pnt, 1);
            h = defined(h) ? h : 0.0;
            // A rise of 1.5 over 50 gives 3.0%. At 0.001 or less the ends lie practically above
            // each other, so a text replaces a division by almost nothing.
            const QString grade =
                h > 0.001 ? QString::asprintf("%.1f%%", dz / h * 100.0) : FigureText(TextNoGrade);
            report += FigureText(TextSlope).arg(lengthText(std::hypot(dz, h)), grade, lengthText(dz));
            report += kBreak;
        }
    } else if (arc) {
        // The seven texts of each arc kind are reached by adding 0 to 6 to the base, so their
        // numbers must stay consecutive: 22254 + 5 is the radius label for an arc through a point,
        // 22261 + 5 the one for an arc about a centre.
        const int base = type == SegArcPoint ? ArcPointTexts : ArcCentreTexts;
        report = FigureText(base + (stacalc_getDir(m_stationing) == -1 ? 0 : 1));
        report += fromDrawing ? FigureText(base + 2)
                              : FigureText(base + 3).arg(n.GetIdTxt(), x->pnt.GetIdTxt(), y->pnt.GetIdTxt());
        report += kBreak;
        report += FigureText(base + 4) + lengthText(stacalc_getArclen(m_stationing));
        report += FigureText(base + 5) + lengthText(stacalc_getRadius(m_stationing));
        // The rise runs from start to end; the middle node's elevation plays no part.
        report += FigureText(base + 6) + lengthText(rise(n, y->pnt)) + kBreak;
    }

    double area = 0.0, perimeter = 0.0;
    // Fails for open figures and for boundaries whose area cannot be formed, and the report then
    // goes on to the circle or length part.
    if (GetFigureArea(figure, &area, &perimeter)) {
        // Value 2 selects the metric texts; every other unit setting gets feet and acres. The
        // numbers themselves are not converted between the two.
        if (crds_distUnits() == 2) {
            if (area < kLargeArea) {
                // An area of 12345.678 is followed by 1.2346 hectares.
                report += FigureText(TextAreaSqMetres).arg(plain(area, 3));
                report += FigureText(TextAreaHectares).arg(plain(area * 0.0001, 4));
            } else {
                report += FigureText(TextAreaHectaresOnly).arg(plain(area * 0.0001, 4));
            }
            report += FigureText(TextPerimeterMetres).arg(plain(perimeter, 3));
        } else {
            if (area < kLargeArea) {
                report += FigureText(TextAreaSqFeet).arg(plain(area, 3));
                // An acre is 43560 square feet, so 87120 gives 2.0000.
                report += FigureText(TextAreaAcres).arg(plain(area / 43560.0, 4));
            } else {
                report += FigureText(TextAreaAcresOnly).arg(plain(area / 43560.0, 4));
            }
            report += FigureText(TextPerimeterFeet).arg(plain(perimeter, 3));
        }
    } else if (node->arc == 7) {
        // The centre of a circle taken from a drawing.
        report += FigureText(TextCircle);
        report += FigureText(TextCircleEast) + lengthText(n.X) + kBreak;
        report += FigureText(TextCircleNorth) + lengthText(n.Y) + kBreak;
        report += FigureText(TextCircleElevation) + lengthText(n.Z) + kBreak;
        // For such a circle the node is the centre, and the next node gives the radius by its
        // distance.
        const double r = dist(n, x->pnt, 0);
        const bool hasRadius = defined(r);
        report += FigureText(TextCircleRadius) + lengthText(r) + kBreak;
        // An undefined radius is passed on as NOVALUE, because multiplying it would give a number
        // that no longer counts as undefined and would be printed.
        report += FigureText(TextCircleCircumference) + lengthText(hasRadius ? r * 6.2831853071796 : NOVALUE) + kBreak;
        report += FigureText(TextCircleArea) + lengthText(hasRadius ? r * r * 3.1415926535898 : NOVALUE) + kBreak;
    } else if (figure) {
        const QString firstId = figure->first->pnt.GetIdTxt();
        const SegmentPnt* last = figure->first;
        while (last->next) {
            last = last->next;
        }
        const double plan = GetFigureLength(figure, 1);
        // A figure without plan length, such as a single point or a purely vertical one, gets no
        // length lines at all.
        if (plan > 0.0) {
            report += FigureText(TextFigureLength).arg(firstId, last->pnt.GetIdTxt(), lengthText(plan));
            const double slope = GetFigureLength(figure, 0);
            if (slope > 0.0) {
                report += FigureText(TextFigureLength3D).arg(firstId, last->pnt.GetIdTxt(), lengthText(slope));
            }
        }
    }
    return report;
}
