/*
 * Reads and writes point patterns as text and turns an offset into a position. Read takes the unit
 * from the first line with HeaderUnit, passes each later line through ParseLine and converts the
 * values where the units differ; Write produces the same form. Layout works on entries already in
 * the job's unit and touches no file. Nothing is kept between calls.
 */
#include "cogo/PatternFile.h"

#include <QFile>

#include <charconv>
#include <cmath>

#include "platform/win/AtomicFile.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace patternfile {

namespace {

constexpr const char* kHeader = "Point pattern version=1";

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
        ++p;
    return p;
}

// One number as %lf reads it, whatever the process locale.
bool number(const char*& p, const char* end, double* out)
{
    // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over
    // first.
    p = skipBlanks(p, end);
    if (p < end && *p == '+')
        ++p;
    const auto r = std::from_chars(p, end, *out);
    if (r.ec != std::errc())
        return false;
    p = r.ptr;
    return true;
}

} // namespace

bool ParseLine(const QByteArray& line, double* x, double* y)
{
    QByteArray text = line;
    text.replace(',', ' ');
    const char* p = text.constData();
    const char* end = p + text.size();
    double a = 0, b = 0;
    // The outputs are set only once both numbers are read. "1.5,2" gives 1.5 and 2, "3,4,5" gives
    // 3 and 4, and "7" fails with *x and *y untouched.
    if (!number(p, end, &a) || !number(p, end, &b))
        return false;
    *x = a;
    *y = b;
    return true;
}

int HeaderUnit(const QByteArray& header)
{
    const qsizetype at = header.indexOf("unit=");
    if (at < 0)
        return 0;
    const int unit = header.mid(at + 5).trimmed().toInt();
    // Accepts just a number that is its own family code; a missing or unreadable number ends as 0,
    // which Read treats as "no conversion".
    return CSurveyUtilityBase::GetUnitLenBase(unit) == unit ? unit : 0;
}

int Read(const QString& path, PatternList& list, const CSurveyUtility* units)
{
    list.clear();
    if (path.isEmpty())
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Whole lines, however long: the first is the header.
    const QByteArray header = f.readLine();
    const int fileUnit = HeaderUnit(header);
    const int jobFamily = units ? CSurveyUtilityBase::GetUnitLenBase(units->GetUnitLen()) : 0;
    // Conversion needs units and two known, different families; otherwise the numbers are taken as
    // they stand.
    const bool convert = units && fileUnit != 0 && jobFamily != 0 && fileUnit != jobFamily;
    while (!f.atEnd()) {
        Pattern entry;
        if (!ParseLine(f.readLine(), &entry.x, &entry.y))
            continue;
        if (convert) {
            entry.x = units->ConvertDistance(entry.x, fileUnit, UL_Job);
            entry.y = units->ConvertDistance(entry.y, fileUnit, UL_Job);
        }
        list.append(entry);
    }
    return int(list.size());
}

bool Write(const QString& path, const PatternList& list, int unitFamily, QString* error)
{
    QByteArray out = kHeader;
    if (unitFamily != 0)
        out += " unit=" + QByteArray::number(unitFamily);
    out += '\n';
    for (const Pattern& e : list)
        if (e.IsComplete())
            out += QString::asprintf("%.3f,%.3f\n", e.x, e.y).toLatin1();
    // Through the atomic writer: a refused write (a full disk) is told and
    // leaves the old file whole, where a commit could answer true after it.
    return qvfile::WriteFileAtomically(path, out, error);
}

Pnt Layout(const Pnt& base, const Pattern& entry, double directionDeg)
{
    const double t = directionDeg * M_PI / 180.0;
    Pnt p = base;
    p.SetDefined(1);
    // At 90 degrees the sine is 1 and the cosine 0: an entry (0, 10) adds 10 to X, and an entry
    // (5, 0) takes 5 from Y, which is to the right of the direction.
    p.SetX(base.GetX() + entry.x * std::cos(t) + entry.y * std::sin(t));
    p.SetY(base.GetY() - entry.x * std::sin(t) + entry.y * std::cos(t));
    return p;
}

} // namespace patternfile
