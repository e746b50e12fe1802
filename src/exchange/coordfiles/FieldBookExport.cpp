/*
 * Composes a job's field book as text in memory and writes it to disk in one go at the end.
 * WriteFieldBook clears the text, adds the heading lines and then has the points and the figures
 * append theirs. Figures refer to points by ID only, so the side shots with the coordinates come
 * first.
 */
#include "exchange/coordfiles/FieldBookExport.h"

#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "design/CgPointsQV.h"
#include "platform/win/AtomicFile.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

// Six decimals, whatever precision the job displays: 12.5 becomes 12.500000.
QString Fixed(double v)
{
    return QString::asprintf("%f", v);
}

} // namespace

CFieldBookExport::CFieldBookExport(CSvPnts* points, const FigInfo* figures, const CSurveyUtilityBase* units)
    : m_points(points), m_figures(figures), m_units(units)
{
}

void CFieldBookExport::Line(const QString& line)
{
    m_text += line;
    m_text += QLatin1Char('\n');
}

int CFieldBookExport::WriteFieldBook(const QString& path, const QString& jobName, QString* error)
{
    m_text.clear();
    const QDateTime now = m_time.isValid() ? m_time : QDateTime::currentDateTime();
    Line(QStringLiteral("JOB %1 ! DT%2 TM%3")
             .arg(jobName, now.toString(QStringLiteral("MM-dd-yyyy")), now.toString(QStringLiteral("HH:mm:ss"))));
    // Without units, or with a value not listed here, the UNIT line is left out, while the scale
    // line below is still written.
    switch (m_units ? m_units->GetOldUnits(0) : -1) {
    case 0: Line(QStringLiteral("UNIT FOOT DMS")); break;
    case 1: Line(QStringLiteral("UNIT USFOOT DMS")); break;
    case 2: Line(QStringLiteral("UNIT METER DMS")); break;
    default: break;
    }
    Line(QStringLiteral("SCALE FACTOR ") + Fixed(m_units ? m_units->GetScale(0) : 1.0));
    Line(QStringLiteral("EDM OFFSET 0.0000"));
    Line(QStringLiteral("HORIZ ANGLE RIGHT"));
    Line(QStringLiteral("VERT ANGLE ZENITH"));
    WritePoints();
    WriteFigures();
    return qvfile::WriteFileAtomically(path, m_text.toUtf8(), error) ? 1 : 0;
}

void CFieldBookExport::WritePoints()
{
    CgPointsQV* group = m_points ? m_points->GetPointGroup() : nullptr;
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    if (!db)
        return;
    for (int more = db->RecFirst(); more; more = db->RecNext()) {
        CgPoint* p = m_points->FindPoint(db->RecName());
        if (!p)
            continue;
        Pnt pnt = p->getPnt();
        // The note of the job point only fills an empty one, and it goes into the local copy, so
        // the job's point stays unchanged.
        if (const auto* job = dynamic_cast<const JobPoint*>(p); job && pnt.GetNote().isEmpty())
            pnt.SetNote(job->GetNote());
        WriteSideShot(pnt);
    }
}

void CFieldBookExport::WriteSideShot(const Pnt& point)
{
    // A point without an ID could not be referred to, and one without a position has nothing to
    // state; neither gets a line. North comes before east: ID 12 with Y 100, X 200, Z 5 and
    // description TREE gives NE SS 12 100.000000 200.000000 5.000000 "TREE".
    if (point.GetIdTxt().isEmpty() || !point.HasXY())
        return;
    // Written whole: a description holding a double quote stands as it is.
    QString line = QStringLiteral("NE SS ") + point.GetIdTxt() + QLatin1Char(' ') + Fixed(point.GetY())
                   + QLatin1Char(' ') + Fixed(point.GetX()) + QLatin1Char(' ') + Fixed(point.GetZ())
                   + QStringLiteral(" \"") + point.GetDesc();
    if (!point.GetNote().isEmpty())
        line += QLatin1Char(' ') + point.GetNote();
    Line(line + QLatin1Char('"'));
}

void CFieldBookExport::WriteFigures()
{
    for (const FigInfo* f = m_figures; f; f = f->next)
        WriteFigure(f);
}

void CFieldBookExport::WriteFigureTag(const char* tag, const FigInfo* figure)
{
    // Code CURB with sequence 2 gives CURB2; sequence 0 leaves the code alone. BEG and END get the
    // same name because both come through here.
    QString name = figure->FeatureCode();
    if (figure->featureSequence != 0)
        name += QString::number(figure->featureSequence);
    Line(QString::fromLatin1(tag) + QLatin1Char(' ') + name);
}

void CFieldBookExport::WritePointRef(const SegmentPnt* node)
{
    Line(QStringLiteral("PT ") + node->pnt.GetIdTxt());
}

// Walks the nodes and decides by the type of the next one how the stretch between them is written.
// A straight run A, B, C gives A B and then B C, so inner points appear twice. A figure without
// nodes gets no BEG and END either.
void CFieldBookExport::WriteFigure(const FigInfo* figure)
{
    if (!figure || !figure->first)
        return;
    WriteFigureTag("BEG", figure);
    // True while an MCS has been written without its MCE, which keeps the two markers paired.
    bool spline = false;
    const SegmentPnt* n = figure->first;
    while (n) {
        // Arc nodes are written with the node before them.
        if (n->type != 0 && n->type != 6) {
            n = n->next;
            continue;
        }
        const SegmentPnt* x = n->next;
        if (!x) {
            // The last node has no stretch of its own; it is written only when it ends an open
            // curve, whose MCE follows after the loop.
            if (spline)
                WritePointRef(n);
            n = n->next;
            continue;
        }
        // Leaving a curve: nodes A, B, C, D of types 0, 6, 6, 0 give MCS, A, B, C, D, MCE. The
        // type test in the straight branch below keeps C and D from being written again.
        if (n->type == 6 && x->type != 6) {
            WritePointRef(n);
            WritePointRef(x);
            Line(QStringLiteral("MCE"));
            spline = false;
        }
        const SegmentPnt* following = n->next;
        if (x->type == 6) {
            if (!spline) {
                Line(QStringLiteral("MCS"));
                spline = true;
            }
            WritePointRef(n);
        } else if (x->type == 0 && n->type != 6) {
            WritePointRef(n);
            WritePointRef(x);
        } else if (x->type == 1 || x->type == 2) {
            WritePointRef(n);
            WritePointRef(x);
            if (const SegmentPnt* e = x->next) {
                WritePointRef(e);
                // Goes on from the arc's end, which is also the start of the next stretch.
                following = e;
            }
        } else if (x->type == 3) {
            const SegmentPnt* e = x->next;
            // The C3 marker announces three points, so it is left out when the node after the arc
            // node is missing.
            if (e)
                Line(QStringLiteral("C3"));
            WritePointRef(n);
            WritePointRef(x);
            if (e)
                WritePointRef(e);
        }
        n = following;
    }
    if (spline)
        Line(QStringLiteral("MCE"));
    WriteFigureTag("END", figure);
}
