// The job's points in a virtual grid over the coordinate database.
#include "design/CgPointsQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/ProfAlign.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QWidget>
#include <array>
#include <algorithm>

#include "design/AlignmentQV.h"
#include "design/DesignHost.h"
#include "design/DesignUnits.h"
#include "design/ProfAlignQV.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// One grid at a time is bound; the callback reads these.
CgPointsQV* g_boundGroup = nullptr;
CGridCtrl* g_boundGrid = nullptr;

CgPointsQV::GridHost g_defaultHost;
CgPointsQV::GridHost* g_host = nullptr;

// The point-kind images: the high-resolution strip on screens that take it.
constexpr int ImageList = 430, ImageListHd = 3173;
constexpr COLORREF kOddRowBack = 0xF0F0F0;
constexpr COLORREF kEvenRowBack = 0xFFFFFF;
// Point IDs are sorted on keys of this many bytes.
constexpr int kIdKeyLength = 340;

// The role's field in the point table's layout.
constexpr int kRoleField = 12;

CSurveyUtilityBase* units() { return designUnits(); }
int scaleX(int v) { return designScaleX(v); }

QString lengthText(double v, int station)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(v, station, 0, 0, -1) : QString::number(v, 'f', 3);
}

bool hasNumber(double v) { return v != NOVALUE && std::isfinite(v); }

} // namespace

CgPointsQV::GridHost::~GridHost() = default;

int CgPointsQV::GridHost::DeleteJobPoint(CgPointsQV& group, CgPoint* point)
{
    // Without the program there is no point store, set-up or raw file: the
    // point goes from the group and its database only. The application's
    // host deletes through the point store and writes the record.
    group.DeletePoint(point);
    return 1;
}

int CgPointsQV::GridHost::EditJobPoint(CgPoint*)
{
    // Without the program there is no store/edit point routine; the
    // application's host runs it.
    return 0;
}

int CgPointsQV::GridHost::AveragingCount() const
{
    // Without the program there are no averagers; the program's host counts them.
    return 0;
}

QString CgPointsQV::GridHost::AveragingPointId(int) const { return QString(); }

int CgPointsQV::GridHost::PointSymbol(const CgPoint&) const
{
    // Without the program no image; the application's host asks the
    // observation controller.
    return -1;
}

int CgPointsQV::GridHost::RunChooser(CGridCtrl*, const QString&, const QString&, const QString&)
{
    // Without the program there is no chooser dialog: nothing is chosen. The
    // application's host shows it.
    return -1;
}

void CgPointsQV::GridHost::OnDeleteStep(CProgressWnd&, int) {}

void CgPointsQV::SetGridHost(GridHost* host) { g_host = host; }

CgPointsQV::GridHost& CgPointsQV::gridHost() { return g_host ? *g_host : g_defaultHost; }

std::vector<CgPointsQV::GridColumn>& CgPointsQV::GetGridColumns()
{
    static std::vector<GridColumn> columns = [] {
        CSurveyUtilityBase* u = units();
        auto coordLabel = [u](int pos) {
            static const char* const plain[3] = {"North", "East", "Elev"};
            return u ? u->GetCoordLabel(pos, 1, 0, -1) : QString::fromLatin1(plain[pos]);
        };
        // Fields of this database's layout; 0 for the ones it does not keep.
        const struct
        {
            int field, shown, text, coord, width;
        } table[22] = {
            {1, 1, 27551, -1, 75},  {3, 1, 0, 0, 75},       {4, 1, 0, 1, 75},       {5, 1, 0, 2, 75},
            {6, 1, 27555, -1, 75},  {2, 1, 27556, -1, 75},  {12, 1, 27557, -1, 75}, {10, 1, 27558, -1, 100},
            {15, 1, 27559, -1, 75}, {11, 1, 27560, -1, 100}, {-1, 1, 23897, -1, 75}, {-2, 1, 24700, -1, 75},
            {-3, 1, 16229, -1, 75}, {7, 0, 27561, -1, 75},  {8, 0, 27562, -1, 75},  {9, 0, 27563, -1, 75},
            {13, 0, 27564, -1, 75}, {14, 0, 27565, -1, 75}, {0, 0, 27566, -1, 75},  {0, 0, 27567, -1, 75},
            {0, 0, 27568, -1, 75},  {0, 0, 27569, -1, 75},
        };
        std::vector<GridColumn> out;
        for (const auto& t : table) {
            GridColumn c;
            c.field = t.field;
            c.shown = t.shown;
            c.header = t.coord >= 0 ? coordLabel(t.coord) : designText(t.text);
            c.coordPos = t.coord;
            c.width = t.width == -1 ? -1 : scaleX(t.width);
            out.push_back(c);
        }
        return out;
    }();
    return columns;
}

int CgPointsQV::GetVisibleColumnCount(const Object* workArea)
{
    int shown = 0;
    for (GridColumn& c : GetGridColumns()) {
        if (c.field < 0) {
            c.shown = workArea ? 1 : 0;
        }
        shown += c.shown ? 1 : 0;
    }
    return shown;
}

void CgPointsQV::AttachPointGrid(CGridCtrl* grid, int selectionMode, int averaging)
{
    g_boundGroup = this;
    g_boundGrid = grid;
    m_sortField = 1;
    m_averaging = averaging;
    if (!m_dbOpen || !grid) {
        return;
    }
    m_db->RelateCreate();
    m_db->RelateSort(m_sortField);
    m_gridRows = averaging ? gridHost().AveragingCount() : int(m_db->RecCount());
    m_gridFields = short(m_db->RelateFieldCount());
    BuildIdIndex();
    m_gridRefresh = 1;

    grid->SetVirtualMode(TRUE);
    grid->SetCallbackFunc([](GV_DISPINFO& info) { CgPointsQV::GridCallback(info); });
    // The point-kind images, made on the first binding and kept by the group.
    if (!m_gridImages) {
        m_gridImages = std::make_unique<CImageList>();
        if (m_gridImages->Create(LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList), 16, RGB(255, 255, 255)))
            m_gridImages->ScaleTo(scaleX(16));
    }
    grid->SetImageList(m_gridImages.get());
    // A grid without its window yet has no row height to add to; it keeps
    // the view's own.
    if (const int height = grid->GetRowHeight(0); height > 0) {
        grid->SetDefaultRowHeight(height + 1);
    }
    grid->SetRowCount(m_gridRows + 1);
    grid->SetColumnCount(GetVisibleColumnCount(designHost().workAreaObject()));
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetListMode(TRUE);
    grid->SetSingleRowSelection(selectionMode ? TRUE : FALSE);
    grid->SetSelectedRange(-1, -1, -1, -1);
    grid->SetRedraw(TRUE);
    const std::vector<GridColumn>& cols = GetGridColumns();
    const std::array<int, 3> coordinateWidths = CoordinateTextWidths(grid);
    for (int c = 0; c < grid->GetColumnCount() && c < int(cols.size()); ++c) {
        const GridColumn& column = cols[size_t(c)];
        if (column.width == -1) {
            continue;
        }
        int width = column.width;
        if (column.coordPos >= 0) {
            const int axis = units() ? units()->AxisAt(column.coordPos) : column.coordPos;
            if (axis >= 0 && axis < 3) {
                width = std::max(width, coordinateWidths[size_t(axis)]);
            }
        }
        grid->SetColumnWidth(c, width);
    }
    grid->Refresh();
}

std::array<int, 3> CgPointsQV::CoordinateTextWidths(CGridCtrl* grid) const
{
    // Survey coordinates run to seven digits and more: a column of the
    // table's width would cut them, so it grows to its widest value.
    std::array<int, 3> widths{0, 0, 0};
    const QWidget* widget = grid ? grid->GetWidget() : nullptr;
    if (!widget || !units()) {
        return widths;
    }
    const QFontMetrics metrics(widget->font());
    const int margin = scaleX(12);
    for (Object* o : m_points.map()) {
        const auto* p = dynamic_cast<CgPoint*>(o);
        if (!p) {
            continue;
        }
        const double values[3] = {p->getNorthing(), p->getEasting(),
                                  p->hasValue_Elevation() ? p->getElevation() : NOVALUE};
        for (size_t axis = 0; axis < 3; ++axis) {
            if (hasNumber(values[axis])) {
                widths[axis] = std::max(widths[axis], metrics.horizontalAdvance(lengthText(values[axis], 0)) + margin);
            }
        }
    }
    return widths;
}

void CgPointsQV::BuildIdIndex()
{
    m_idIndex.clear();
    m_idAscending = true;
    if (!m_dbOpen) {
        return;
    }
    const bool lower = designHost().alphaNumericIds();
    // Fixed-length keys compared as bytes, as the database engine sorts them.
    struct Key
    {
        QByteArray bytes;
        long record;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(m_db->RecCount()));
    for (int ok = m_db->RecFirst(); ok == 1; ok = m_db->RecNext()) {
        QString id = m_db->RecName();
        if (lower) {
            id = id.toLower();
        }
        QByteArray k = id.toUtf8().left(kIdKeyLength);
        k.append(kIdKeyLength - k.size(), '\0');
        keys.push_back({std::move(k), m_db->RecNo()});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.bytes < b.bytes; });
    m_idIndex.reserve(keys.size());
    for (const Key& k : keys) {
        m_idIndex.push_back(k.record);
    }
}

long CgPointsQV::GetSortedRecordNo(int row) const
{
    if ((m_sortField == 1 || m_sortField == -1) && row >= 1 && row <= int(m_idIndex.size())) {
        return m_idIndex[size_t(row - 1)];
    }
    return m_db->RelateRecord(row);
}

long CgPointsQV::GetRowRecord(int row)
{
    if (!m_dbOpen || row < 1) {
        return -1;
    }
    // The averaging list names its points; the row shows the named point
    // whatever the sort, so that the cell and the selection always agree.
    if (m_averaging) {
        long record = -1;
        const QString id = gridHost().AveragingPointId(row - 1);
        return !id.isEmpty() && m_db->RecFind(id, &record) ? record : -1;
    }
    return GetSortedRecordNo(row);
}

QString CgPointsQV::cellText(long record, const GridColumn& column) const
{
    int f = column.field;
    if (column.coordPos >= 0) {
        // The user's coordinate order decides which field a position shows.
        // The axis itself, not a formatted probe value: lengths carry their
        // unit ("3.000m", "3'0\""), which reads back as no number at all.
        if (CSurveyUtilityBase* u = units()) {
            const int axis = u->AxisAt(column.coordPos);
            f = axis >= 0 ? 3 + axis : 0;
        } else {
            f = 3 + column.coordPos;
        }
    }
    if (f >= 1) {
        const QString text = m_db->RelateFormatData(m_db->RelateFieldName(f), m_db->RelateFieldData(f));
        // The table keeps six decimals whatever the job shows; a coordinate
        // reads in the job's unit and precision, as everywhere else. A
        // missing one fills its field with stars, which is no value.
        if (f >= 3 && f <= 5 && units()) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            return ok && hasNumber(value) ? lengthText(value, 0) : QString();
        }
        // The table keeps the role's number; the user reads its name.
        if (f == kRoleField) {
            bool ok = false;
            const int role = text.trimmed().toInt(&ok);
            return ok ? CQVBaseApp::GetCgPntStringRole(role) : text;
        }
        return text;
    }
    auto* alignment = dynamic_cast<AlignmentQV*>(designHost().workAreaObject());
    if (f == 0 || !alignment) {
        return QString();
    }
    JobPoint point;
    m_db->RelateGoto(record);
    m_db->RecGet(&point);
    const Pnt pnt = point.getPnt();
    double station = NOVALUE;
    double offset = NOVALUE;
    const int located = alignment->GetStationOffset(&station, &offset, &pnt, 0, nullptr);
    if (f == -1 || f == -2) {
        if (located != 1) {
            return QString();
        }
        return f == -1 ? lengthText(alignment->InternalToDisplayStation(station, 0, nullptr), 1)
                       : lengthText(offset, 0);
    }
    if (!point.hasValue_Elevation() || !hasNumber(point.getElevation()) || located != 1) {
        return QString();
    }
    ProfAlign* current = alignment->GetCurrentProfile();
    if (!current && alignment->SelectFirstProfile()) {
        current = alignment->GetCurrentProfile();
    }
    auto* profile = dynamic_cast<ProfAlignQV*>(current);
    double elevation = NOVALUE;
    if (!profile || profile->GetElevationAtDistance(&elevation, alignment->StationToDistance(station)) != 1
        || !hasNumber(elevation)) {
        return QString();
    }
    return lengthText(elevation - point.getElevation(), 0);
}

int CgPointsQV::GridCallback(GV_DISPINFO& info)
{
    CgPointsQV* self = g_boundGroup;
    if (!self || !self->m_gridRefresh || !self->m_dbOpen) {
        return 1;
    }
    const std::vector<GridColumn>& cols = GetGridColumns();
    if (info.col < 0 || info.col >= int(cols.size())) {
        return 1;
    }
    const GridColumn& column = cols[size_t(info.col)];
    info.image = -1;
    if (info.row == 0) {
        info.text = column.header;
        if (column.field >= 1 && column.field == std::abs(self->m_sortField)) {
            // Sort mark: the grid has no header marks of its own.
            info.text += self->m_sortField > 0 ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        }
        return 1;
    }
    const long record = self->GetRowRecord(info.row);
    // A row whose record went meanwhile stays empty.
    if (record < 0 || !self->m_db->RelateGoto(record)) {
        info.text.clear();
        return 1;
    }
    info.text = self->cellText(record, column);
    if (info.col == 0) {
        self->m_db->RelateGoto(record);
        if (CgPoint* p = self->Lookup(self->m_db->RecName(), 1)) {
            info.image = gridHost().PointSymbol(*p);
        }
    }
    return 1;
}

void CgPointsQV::OnGridHeaderClick(CGridCtrl* grid, int row, int col)
{
    const std::vector<GridColumn>& cols = GetGridColumns();
    if (row != 0 || col < 0 || col >= int(cols.size()) || cols[size_t(col)].field < 1 || !m_dbOpen) {
        return;
    }
    const int field = cols[size_t(col)].field;
    m_sortField = short(field == std::abs(m_sortField) ? -m_sortField : field);
    // The ID order comes from the index; turning it round needs no sort.
    if ((m_sortField == 1 && !m_idAscending) || (m_sortField == -1 && m_idAscending)) {
        std::reverse(m_idIndex.begin(), m_idIndex.end());
        m_idAscending = !m_idAscending;
    }
    if (std::abs(m_sortField) != 1) {
        m_db->RelateSort(m_sortField);
    }
    if (grid) {
        grid->SetSelectedRange(-1, -1, -1, -1);
        grid->Refresh();
    }
}

void CgPointsQV::DeleteSelectedPoints(CGridCtrl* grid)
{
    if (!grid || !m_dbOpen) {
        return;
    }
    const CCellRange sel = grid->GetSelectedRange();
    if (sel.minRow < 1 || sel.maxRow < 1) {
        return;
    }
    CProgressWnd progress(nullptr, designText(27612), FALSE, TRUE);
    progress.SetRange(0, sel.maxRow - sel.minRow + 1, 1);
    progress.SetText(designText(27613));
    m_gridRefresh = 0;
    // The rows to delete are read first: each delete renumbers the rows below.
    std::vector<QString> names;
    for (int row = sel.maxRow; row >= sel.minRow; --row) {
        const long record = grid->IsCellSelected(row, 1) ? GetRowRecord(row) : -1;
        names.push_back(record >= 0 && m_db->RelateGoto(record) ? m_db->RecName() : QString());
    }
    int done = 0;
    for (const QString& name : names) {
        if (CgPoint* p = name.isEmpty() ? nullptr : Lookup(name, 1)) {
            gridHost().DeleteJobPoint(*this, p);
        }
        ++done;
        progress.StepIt();
        gridHost().OnDeleteStep(progress, done);
        progress.PeekAndPump(TRUE);
        if (progress.Cancelled()) {
            break;
        }
    }
    m_db->RelateCreate();
    m_db->RelateSort(m_sortField);
    BuildIdIndex();
    if (m_sortField == -1) {
        std::reverse(m_idIndex.begin(), m_idIndex.end());
        m_idAscending = false;
    }
    m_db->RelateFirst();
    progress.Hide();
    grid->SetSelectedRange(-1, -1, -1, -1);
    m_gridRows = m_averaging ? gridHost().AveragingCount() : int(m_db->RecCount());
    grid->SetRowCount(m_gridRows + 1);
    m_gridRefresh = 1;
    grid->Refresh();
}

CgPoint* CgPointsQV::GetSelectedPoint(CGridCtrl* grid, int averaging)
{
    if (!grid || !m_dbOpen) {
        return nullptr;
    }
    const CCellRange sel = grid->GetSelectedRange();
    const int row = sel.IsValid() ? sel.minRow : grid->GetFocusCell().row;
    const int saved = m_averaging;
    m_averaging = averaging;
    const long record = GetRowRecord(row);
    m_averaging = saved;
    if (record < 0 || !m_db->RelateGoto(record)) {
        return nullptr;
    }
    return Lookup(m_db->RecName(), 1);
}

CgPoint* CgPointsQV::GetRowPoint(int row)
{
    const long record = m_dbOpen ? GetRowRecord(row) : -1;
    if (record < 0 || !m_db->RelateGoto(record)) {
        return nullptr;
    }
    return Lookup(m_db->RecName(), 1);
}

int CgPointsQV::EditSelectedPoint(CGridCtrl* grid)
{
    CgPoint* p = GetSelectedPoint(grid, m_averaging);
    return p ? gridHost().EditJobPoint(p) : 0;
}
