// The point chooser and the summary of the job's points.
#include "design/CgPointsQV.h"

#include <QGuiApplication>
#include <algorithm>

#include "design/DesignHost.h"
#include "design/DesignUnits.h"
#include "design/NameMap.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "tools/QvConst.h"
#include "tools/controls/GridCtrl.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"

namespace {

// May be null, which is why each formatter and the summary test the pointer and fall back to plain
// numbers.
CSurveyUtilityBase* units() { return designUnits(); }
int scaleX(int v) { return designScaleX(v); }

// NOVALUE becomes an empty string, so a missing coordinate shows as a blank cell and not as the
// marker's number.
QString length(double v)
{
    if (v == NOVALUE) {
        return QString();
    }
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

// A length kept in metres, in the job's unit.
QString lengthFromMetres(double v)
{
    if (v == NOVALUE) {
        return QString();
    }
    CSurveyUtilityBase* u = units();
    // The two unit codes make the formatter convert from metres to the job unit, whereas length()
    // passes 0 for both.
    return u ? u->FormatLength(v, 0, UL_Metre, UL_Job, -1) : QString::number(v, 'f', 3);
}

// Decimal degrees as unsigned degrees, minutes and seconds with the prefix
// of their sign.
QString angle(double degrees, int unit)
{
    if (degrees == NOVALUE) {
        return QString();
    }
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, unit, -1) : QString::number(degrees, 'f', 8);
}

// Whole numbers written plainly: "12" but not "012", "12.5" or "A12".
bool plainNumber(const QString& name, int* value)
{
    bool ok = false;
    const int n = name.toInt(&ok);
    // Converting the parsed number back to text is what rejects other spellings: "012" parses to
    // 12, whose text "12" differs from the name. A name such as "-5" does pass. On failure *value
    // is left untouched.
    if (!ok || QString::number(n) != name) {
        return false;
    }
    *value = n;
    return true;
}

} // namespace

// Fills the grid with one row per point under a heading row and returns the row of preselect after
// sorting, or -1 when it is null or not listed. With geodetic set, six more columns appear and
// points without geodetic data are left out.
int CgPointsQV::FillChooserGrid(CGridCtrl* grid, const CgPoint* preselect, int geodetic) const
{
    const int cols = geodetic ? 11 : 5;
    // Room for every point plus the heading; the count is cut back below once the skipped points
    // are known.
    grid->SetRowCount(int(m_points.map().size()) + 1);
    grid->SetColumnCount(cols);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(0);
    grid->SetListMode(TRUE);
    grid->SetCompareFunction(CGridCtrl::pfnCellNumericCompare);
    const int widths[11] = {60, 60, 80, 80, 80, 80, 80, 80, 80, 80, 80};
    for (int c = 0; c < cols; ++c) {
        // Headings are consecutive texts, 27598 to 27608 for eleven columns. The next number,
        // 27609, is already the default title in ChoosePoint, so a twelfth column could not simply
        // extend the run.
        grid->SetItemText(0, c, designText(27598 + c));
        grid->SetColumnWidth(c, scaleX(widths[c]));
    }
    int row = 1;
    for (auto it = m_points.map().cbegin(); it != m_points.map().cend(); ++it) {
        const auto* p = static_cast<const CgPoint*>(it.value());
        // Skipping happens before row advances, so the listed points stay on adjacent rows.
        if (geodetic && p->HasGeodetic() != 1) {
            continue;
        }
        grid->SetItemText(row, 0, it.key());
        grid->SetItemText(row, 1, p->getCode());
        grid->SetItemText(row, 2, length(p->hasValue_Northing() ? p->getNorthing() : NOVALUE));
        grid->SetItemText(row, 3, length(p->hasValue_Easting() ? p->getEasting() : NOVALUE));
        grid->SetItemText(row, 4, length(p->hasValue_Elevation() ? p->getElevation() : NOVALUE));
        if (geodetic) {
            grid->SetItemText(row, 5, angle(p->GetLat(), UA_DmsPrefix1));
            grid->SetItemText(row, 6, angle(p->GetLon(), UA_DmsPrefix2));
            const double metres[4] = {p->GetHgt(), p->GetLatStdDev(), p->GetLonStdDev(), p->GetHgtStdDev()};
            for (int i = 0; i < 4; ++i) {
                grid->SetItemText(row, 7 + i, lengthFromMetres(metres[i]));
            }
        }
        ++row;
    }
    // Drops the unused rows at the bottom before sorting, so that blank rows take no part in it.
    // With 10 points of which 4 are skipped, row ends at 7: the heading and 6 points.
    grid->SetRowCount(row);
    grid->SortItems(CGridCtrl::pfnCellNumericCompare, 0, TRUE);
    int chosen = -1;
    // The search has to follow the sort, because sorting moves rows and an index noted while
    // filling would be stale. It starts at 1 to pass over the heading.
    for (int r = 1; preselect && r < grid->GetRowCount(); ++r) {
        if (grid->GetItemText(r, 0) == preselect->getName()) {
            chosen = r;
        }
    }
    if (chosen > 0) {
        grid->SetSelectedRange(chosen, 0, chosen, cols - 1);
        grid->SetFocusCell(chosen, 0);
    }
    return chosen;
}

// Lets the user pick a point from the grid. Returns 1 and sets point on success; on 0 the caller's
// pointer is unchanged. The incoming value of point is the row selected at the start.
int CgPointsQV::ChoosePoint(CgPoint*& point, int geodetic, const QString& title)
{
    CGridCtrl grid;
    FillChooserGrid(&grid, point, geodetic);
    const int row = gridHost().RunChooser(&grid, title.isEmpty() ? designText(27609) : title, designText(27610),
                                          designText(27611));
    // Row 0 is the heading, so it counts as no choice, as does anything outside the grid.
    if (row < 1 || row >= grid.GetRowCount()) {
        return 0;
    }
    // The grid holds only text, so the chosen point is found again through the name in column 0.
    CgPoint* found = Lookup(grid.GetItemText(row, 0), NameMapPointRule);
    if (!found) {
        return 0;
    }
    point = found;
    return 1;
}

// Walks the database records once, gathering the point count, the extent of each coordinate, and
// the used and free numeric IDs, then fills the text templates. A closed database or a count of
// zero gives text 27614 alone.
QString CgPointsQV::GetSummaryText() const
{
    QString text = designText(27614);
    if (!m_dbOpen) {
        return text;
    }
    // Override cursors stack, so this needs the matching restore at the end. An early return added
    // between the two would leave the wait cursor showing.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    bool haveExtent[3] = {false, false, false};
    QString used;
    QString freeIds;
    bool rangeOpen = false;
    int rangeStart = 0;
    int previous = 0;
    // The range logic below compares a number only with the one before it, so it relies on numeric
    // names arriving in ascending order.
    for (int ok = m_db->RecFirst(); ok == 1; ok = m_db->RecNext()) {
        const QString name = m_db->RecName();
        // A record whose name finds no point is left out of the count, the extents and the ID
        // ranges.
        const CgPoint* p = Lookup(name, NameMapExact);
        if (!p) {
            continue;
        }
        ++count;
        const double v[3] = {p->hasValue_Northing() ? p->getNorthing() : NOVALUE,
                             p->hasValue_Easting() ? p->getEasting() : NOVALUE,
                             p->hasValue_Elevation() ? p->getElevation() : NOVALUE};
        // A missing coordinate takes no part in its extent.
        for (int i = 0; i < 3; ++i) {
            if (v[i] == NOVALUE) {
                continue;
            }
            // The first value sets both ends, so the initial zeros never enter the extent.
            if (!haveExtent[i]) {
                lo[i] = hi[i] = v[i];
                haveExtent[i] = true;
            } else {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        }
        int n = 0;
        // Names that are not plain numbers have already been counted and measured; they are only
        // kept out of the ID lists.
        if (!plainNumber(name, &n)) {
            continue;
        }
        // For IDs 1, 2, 3, 5, 9 the used list grows to 1-3, 5, 9. A range gets its "-end" only
        // when a gap or the end of the records closes it, and a single ID gets none.
        if (!rangeOpen) {
            used = QStringLiteral("  ") + name;
            rangeStart = n;
            rangeOpen = true;
        } else if (n > previous + 1) {
            if (rangeStart != previous) {
                used += QLatin1Char('-') + QString::number(previous);
            }
            used += QStringLiteral(",\r\n  ") + QString::number(n);
            rangeStart = n;
        }
        // With previous starting at 0, free IDs are counted from 1: a first ID of 5 gives 1-4. For
        // 1, 2, 3, 5, 9 the gaps are 4 and 6-8.
        if (n == previous + 2) {
            freeIds += QStringLiteral("  %1,\r\n").arg(n - 1);
        } else if (n > previous + 2) {
            freeIds += QStringLiteral("  %1-%2,\r\n").arg(previous + 1).arg(n - 1);
        }
        previous = n;
    }
    // The ranges close after the last numeric ID, whatever record follows
    // it, so that a trailing non-numeric name cannot leave one open.
    if (rangeOpen) {
        if (rangeStart != previous) {
            used += QLatin1Char('-') + QString::number(previous);
        }
        // Everything above the last used ID is free, hence the open end: after 9 the list finishes
        // with "10-".
        freeIds += QStringLiteral("  %1-").arg(previous + 1);
    }
    if (count > 0) {
        CSurveyUtilityBase* u = units();
        // Each pass fills the two lowest remaining place markers with a label and a value, so the
        // template takes them in the order north, east, elevation.
        auto corner = [&](int textId, const double* c) {
            QString out = designText(textId);
            for (int pos = 0; pos < 3; ++pos) {
                static const char* const plain[3] = {"North", "East", "Elev"};
                QString label = QString::fromLatin1(plain[pos]);
                QString value = length(c[pos]);
                if (u) {
                    // The corner must be set before its label and value are read, since both
                    // getters are given only a position.
                    u->SetCoordValue(c[0], c[1], c[2]);
                    label = u->GetCoordLabel(pos, 1, 1, 10);
                    value = u->GetCoordValue(pos, 0, 0, -1);
                }
                out = out.arg(label, value);
            }
            return out;
        };
        double cLo[3], cHi[3];
        for (int i = 0; i < 3; ++i) {
            // A coordinate that no point has goes back to NOVALUE here, so the zeros in lo and hi
            // are not reported as an extent.
            cLo[i] = haveExtent[i] ? lo[i] : NOVALUE;
            cHi[i] = haveExtent[i] ? hi[i] : NOVALUE;
        }
        text = designText(27615).arg(count) + corner(27616, cLo) + corner(27617, cHi)
               + designText(27618).arg(used) + designText(27621).arg(freeIds);
    }
    QGuiApplication::restoreOverrideCursor();
    return text;
}
