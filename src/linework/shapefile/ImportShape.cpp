/*
 * Reads a Shapefile record by record and stores its vertices as job points, joining those of
 * polylines and polygons into figures. Import checks the header and type, lets
 * ChooseDescriptionField load one attribute column, then passes each record with its description
 * to StoreRecord, which calls StoreImportedPoint for each vertex it keeps. Table writes and figure
 * drawing are held back during the loop, and every way out after that point has to switch them on
 * again. The counters and descriptions in the members belong to one import and are cleared at its
 * start.
 */
#include "linework/shapefile/ImportShape.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/shapefile/ImportShapeDlg.h"
#include "linework/shapefile/ShapeReader.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"

CImportShape::CImportShape(ShapeImportHost& host) : m_host(host) {}

CImportShape::~CImportShape() = default;

// Import calls this first, so counts, refused records and descriptions of an earlier file cannot
// leak into the next one.
void CImportShape::Reset()
{
    m_type = 0;
    m_consumed = 0;
    m_lastUpdate = 0;
    m_shapes = 0;
    m_vertices = 0;
    m_refusedHere = 0;
    m_refusedRecords.clear();
    m_descriptions.clear();
}

// The numbers are the shape type codes of the Shapefile format. Code 0 and any unknown code both
// end in the default.
QString CImportShape::GetShapeTypeName(int type)
{
    switch (type) {
    case 1: return QStringLiteral("POINT");
    case 3: return QStringLiteral("POLYLINE");
    case 5: return QStringLiteral("POLYGON");
    case 8: return QStringLiteral("MULTIPOINT");
    case 11: return QStringLiteral("POINTZ");
    case 13: return QStringLiteral("POLYLINEZ");
    case 15: return QStringLiteral("POLYGONZ");
    case 18: return QStringLiteral("MULTIPOINTZ");
    case 21: return QStringLiteral("POINTM");
    case 23: return QStringLiteral("POLYLINEM");
    case 25: return QStringLiteral("POLYGONM");
    case 28: return QStringLiteral("MULTIPOINTM");
    case 31: return QStringLiteral("MULTIPATCH");
    default: return QStringLiteral("NULL SHAPE");
    }
}

// The M types and MULTIPATCH have names above but are refused here. Import applies this to the
// file's type, and again to each record's type when counting shapes.
bool CImportShape::IsSupportedShapeType(int type)
{
    switch (type) {
    case 1: case 3: case 5: case 8: case 11: case 13: case 15: case 18:
        return true;
    default:
        return false;
    }
}

int CImportShape::ChooseDescriptionField(const QString& path)
{
    CShapeDbfReader table;
    // A Shapefile without a readable attribute table is still imported, with no descriptions and
    // no question asked.
    if (!table.Open(CShapeDbfReader::TablePathFor(path)))
        return 0;
    // An unattended run shows no dialog and takes the first field.
    int field = 0;
    if (m_host.IsUnattended() != 1) {
        CImportShapeDlg dlg;
        dlg.SetFields(&table.Fields(), GetShapeTypeName(m_type));
        if (dlg.DoModal() != IDOK)
            return -1;
        field = dlg.GetChosenField();
    }
    // With -1, the entry for no field, m_descriptions stays empty and each record gets an empty
    // description.
    if (field >= 0)
        m_descriptions = table.ReadColumn(field);
    // The dialog was given a pointer to these descriptors, so they are released after it has
    // closed.
    table.FreeFieldDescriptors();
    return 0;
}

bool CImportShape::StoreImportedPoint(double x, double y, double z, const QString& description, bool withFigure,
                                      FigInfo** figure, FeatureControl* feature)
{
    CSvPnts* points = m_host.Points();
    if (!points)
        return false;
    // The same ID names the point and is then handed back to the controller. That happens after
    // AddPoint has accepted the point, so a refused point uses up no ID.
    const QString id = m_host.NextPointId();
    Pnt p(id, x, y, z, description);
    if (id.isEmpty() || points->AddPoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0) != 1)
        return false;
    // The 0 keeps the tool bar unchanged for each point; Import shows the final ID once at the
    // end.
    m_host.SetNextPointId(id, 0);
    if (withFigure) {
        CFigures* figures = m_host.Figures();
        if (!figures)
            return false;
        // The node takes the stored point's name and position, which are p's.
        *figure = figures->AddPointToFigure(p, CFigures::ActionLine, feature, *figure);
    }
    return true;
}

// Stores one record and returns false as soon as a point cannot be stored; points stored before
// that remain. Types outside the switch store nothing and still return true, so a null shape does
// not stop the import.
bool CImportShape::StoreRecord(const ShapeRecord& record, const QString& description, FeatureControl* feature)
{
    const bool withZ = !record.z.empty();
    const size_t n = record.x.size();
    // What every vertex of the record shares, found once.
    const QString pointDescription = description.left(PointDescriptionLength);
    // Figures need a feature. If the description gave none, the tool bar's current one serves;
    // point types make no figure and go without.
    if (!feature && record.type != 1 && record.type != 11 && record.type != 8 && record.type != 18)
        feature = m_host.CurrentFeature();
    // NOVALUE marks a missing height, so a flat shape does not turn into points at height 0.
    auto zOf = [&](size_t i) { return withZ ? record.z[i] : NOVALUE; };
    // A coordinate that is no number would be a point nowhere, which no
    // drawing, search or export can place: such a vertex is left out.
    auto refused = [&](size_t i) {
        if (std::isfinite(record.x[i]) && std::isfinite(record.y[i]) && (!withZ || std::isfinite(record.z[i])))
            return false;
        ++m_refusedHere;
        return true;
    };
    switch (record.type) {
    case 1:
    case 11:
    case 8:
    case 18:
        for (size_t i = 0; i < n; ++i) {
            // A point counts once stored, a multipoint's vertex once read.
            if (refused(i)) {
                if (record.type == 8 || record.type == 18)
                    ++m_vertices;
                continue;
            }
            if (!StoreImportedPoint(record.x[i], record.y[i], zOf(i), pointDescription, false, nullptr, nullptr))
                return false;
            ++m_vertices;
        }
        return true;
    case 3:
    case 13: {
        // Starts null and is updated by each stored vertex, which chains the vertices of this
        // record into one figure and keeps records apart.
        FigInfo* figure = nullptr;
        for (size_t i = 0; i < n; ++i) {
            ++m_vertices;
            if (refused(i))
                continue;
            if (!StoreImportedPoint(record.x[i], record.y[i], zOf(i), pointDescription, true, &figure, feature))
                return false;
        }
        return true;
    }
    case 5:
    case 15: {
        FigInfo* figure = nullptr;
        // A ring A, B, C, D, A counts as 5 vertices but stores 4 points; CloseFigure below
        // supplies the side back to A. A single vertex is not taken for a closing one.
        for (size_t i = 0; i < n; ++i) {
            ++m_vertices;
            // The closing vertex is the first point again.
            if (i + 1 == n && n > 1)
                break;
            if (refused(i))
                continue;
            if (!StoreImportedPoint(record.x[i], record.y[i], zOf(i), description, true, &figure, feature))
                return false;
        }
        // The figure is still null when every vertex was refused, and then there is nothing to
        // close or save.
        if (CFigures* figures = m_host.Figures(); figures && figure) {
            figure->name = description;
            figures->CloseFigure(figure);
            figures->SaveFigure(figure);
        }
        return true;
    }
    default:
        return true;
    }
}

// Uses a reader of its own, so the position of Import's reader is not touched. Counting stops at
// the first record that is not whole; the result only sizes a reservation, so a low count does no
// harm.
long CImportShape::CountVertices(const QString& path)
{
    CShapeMainReader shp;
    if (!shp.Open(path) || shp.ReadHeader() != 1)
        return 0;
    long n = 0;
    ShapeRecord record;
    while (shp.ReadRecord(record) == CShapeMainReader::Record)
        n += long(record.x.size());
    return n;
}

int CImportShape::Import(const QString& path, QString* summary, QString* error, CProgressWnd* progress)
{
    Reset();
    // Ends the import with 0 and a text for the caller. Once batch(true) has run, batch(false)
    // must come before it, or the tables would stay in gathering mode.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return 0;
    };
    CShapeMainReader shp;
    if (!shp.Open(path))
        return fail(CLoadStr(TextCannotOpen));
    if (shp.ReadHeader() != 1)
        return fail(CLoadStr(TextBadHeader));
    m_type = shp.ShapeType();
    m_consumed = shp.Consumed();
    if (progress) {
        progress->SetPos(0);
        // The progress bar takes an int while file sizes are 64 bit, so larger files are capped
        // here and at each update.
        progress->SetRange(0, int(std::min<qint64>(shp.Size(), INT_MAX)));
        progress->SetText(CLoadStr(TextProgress));
    }
    // Checked before the field is asked for, so nobody picks a field for a file that is then
    // refused.
    if (!IsSupportedShapeType(m_type))
        return fail(CLoadStr(TextTypeRefused).arg(GetShapeTypeName(m_type)));
    if (ChooseDescriptionField(path) < 0)
        return fail(CLoadStr(TextChooserCancelled));

    CSvPnts* points = m_host.Points();
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    CFigures* figures = m_host.Figures();
    AutomapCollectionQV* automap = m_host.Automap();
    // One write of the tables and one drawing of the figures at the end; the
    // table writes gather meanwhile. False when the tables refused them.
    auto batch = [&](bool on) {
        bool written = true;
        // Both tables' last writes go out together; each flush then waits
        // for little more than its own.
        if (!on && figures)
            figures->dbStartWriting();
        if (!on && group && group->GetDatabase())
            group->GetDatabase()->StartWriting();
        if (group) {
            if (on && group->GetDatabase())
                group->GetDatabase()->SetWriteBehind(true);
            if (on)
                group->DeferIndex();
            written = group->SetAutoFlush(on ? 0 : 1) == 1;
            if (!on && group->GetDatabase())
                group->GetDatabase()->SetWriteBehind(false);
        }
        if (figures) {
            // Gathering starts before the batch and ends after its flush,
            // which reports what the table refused.
            if (on)
                figures->dbSetWriteBehind(true);
            figures->dbSetFlushImmediate(on ? 0 : 1);
            if (!on)
                figures->dbSetWriteBehind(false);
            figures->SetImmediateMode(!on);
        }
        return written;
    };
    // A controller that has no next ID yet takes its starting one.
    if (m_host.NextPointId().isEmpty())
        m_host.SetNextPointId(QString(), 0);
    batch(true);
    // The vertices to come, counted ahead in one quick pass: the name
    // look-up takes room for them at once.
    if (group && group->GetDatabase())
        group->GetDatabase()->Reserve(CountVertices(path));
    bool added = false;
    bool cancelled = false;
    ShapeRecord record;
    // The ordinal advances with every record read, whatever its type, because attribute rows
    // belong to shapes by position: the third record takes the description at index 2.
    for (int ordinal = 0;; ++ordinal) {
        if (progress && progress->Cancelled()) {
            // A cancelled import leaves the loop by the same way as a finished one, so what was
            // stored is flushed, drawn and summed up.
            cancelled = true;
            break;
        }
        const CShapeMainReader::Result got = shp.ReadRecord(record);
        m_consumed = shp.Consumed();
        if (got == CShapeMainReader::End)
            break;
        if (got == CShapeMainReader::Bad) {
            batch(false);
            return fail(CLoadStr(TextBadRecord));
        }
        const QString description = ordinal < m_descriptions.size() ? m_descriptions.at(ordinal) : QString();
        FeatureControl* feature = nullptr;
        // A description doubles as an automap code: its entry is found or created, and the entry's
        // feature is used for the record's figure.
        if (automap && !description.isEmpty()) {
            int created = 0;
            if (AutomapObjectQV* entry = automap->GetOrAddEntry(description, &created)) {
                // Remembers that at least one entry is new, so the library is saved once after the
                // loop rather than per record.
                added = added || created;
                entry->UpdateFromFeature();
                feature = entry->GetFeature();
                if (feature)
                    feature->SetDescription(description.left(FeatureDescriptionLength));
            }
        }
        // Cleared per record, so a value above 0 after StoreRecord means this very record had
        // refused vertices.
        m_refusedHere = 0;
        if (!StoreRecord(record, description, feature)) {
            batch(false);
            return fail(CLoadStr(TextBadRecord));
        }
        if (m_refusedHere > 0)
            m_refusedRecords << ordinal + 1;
        if (IsSupportedShapeType(record.type))
            ++m_shapes;
        // Refreshing for each record would slow down files of many small ones. With records of 200
        // bytes the bar moves at every sixth, when 1200 bytes exceed the limit of 1000.
        if (progress && m_consumed - m_lastUpdate > 1000) {
            m_lastUpdate = m_consumed;
            progress->SetPos(int(std::min<qint64>(m_consumed, INT_MAX)));
            progress->PeekAndPump();
        }
    }
    // Writes held back so far may be refused only now, so success is not known before this call.
    if (!batch(false))
        return fail(CLoadStr(TextBadRecord));
    if (added && automap)
        automap->SaveLibrary();
    if (figures)
        figures->RedrawAllFigures();
    m_host.SetNextPointId(m_host.NextPointId(), 1);
    if (summary)
        *summary = CLoadStr(TextSummary)
                       .arg(cancelled ? CLoadStr(TextCancelled) : QString())
                       .arg(m_shapes)
                       .arg(GetShapeTypeName(m_type))
                       .arg(m_vertices);
    if (summary && !m_refusedRecords.isEmpty()) {
        // The first ones tell enough of a file that is wrong throughout.
        QStringList numbers;
        // With 25 refused records the list shows the first 20 numbers followed by "...".
        for (int r : m_refusedRecords.mid(0, 20))
            numbers << QString::number(r);
        if (m_refusedRecords.size() > 20)
            numbers << QStringLiteral("...");
        *summary += QStringLiteral("\r\n") + CLoadStr(TextVerticesRefused).arg(numbers.join(QStringLiteral(", ")));
    }
    return 1;
}
