/*
 * Exports recorded features, the point table and the job's figures as Shapefiles through shapelib.
 * ExportShapefiles picks the tables for one shape type, and ExportTable or ExportAllFigures writes
 * each of them between Create and Finish. Arcs in figures are broken into short chords by
 * FigureVertices, as the format knows straight lines alone. A shared counter of failed file
 * operations decides in Finish whether a table is whole, so one table has to be finished before
 * the next is created. The outcome gathers in message lists that ReportLines joins.
 */
#include "linework/shapefile/ShapeExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>

#include "job/points/CSvPnts.h"
#include "linework/features/FeatureDB.h"
#include "linework/figures/CFigures.h"
#include "platform/codebase/DbfTable.h"
#include "platform/mfc/WaitCursor.h"
#include "tools/Angles.h"
#include "tools/QvConst.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

const char* const CShapeExport::FolderName = "Shapefile Export";

namespace {

// shapelib reports no failed write by itself once a record has left its
// buffer; these hooks count every refused write, flush and close of the
// files of the table being written.
int g_writeFailures = 0;

// An SAFile is a plain FILE pointer here. That holds as long as open, read, write, seek, tell,
// flush and close are all replaced together.
FILE* F(SAFile f) { return reinterpret_cast<FILE*>(f); }
SAFile hookOpen(const char* name, const char* access) { return reinterpret_cast<SAFile>(std::fopen(name, access)); }
SAOffset hookRead(void* p, SAOffset size, SAOffset n, SAFile f) { return std::fread(p, size, n, F(f)); }
// The short count still goes back to shapelib; the counter is what makes the failure visible to
// Finish.
SAOffset hookWrite(void* p, SAOffset size, SAOffset n, SAFile f)
{
    const SAOffset done = std::fwrite(p, size, n, F(f));
    if (done != n)
        ++g_writeFailures;
    return done;
}
SAOffset hookSeek(SAFile f, SAOffset offset, int whence) { return SAOffset(fseeko(F(f), off_t(offset), whence)); }
SAOffset hookTell(SAFile f) { return SAOffset(ftello(F(f))); }
int hookFlush(SAFile f)
{
    const int r = std::fflush(F(f));
    if (r != 0)
        ++g_writeFailures;
    return r;
}
// fclose writes out what is still buffered, so a full disk may show up here for the first time.
int hookClose(SAFile f)
{
    const int r = std::fclose(F(f));
    if (r != 0)
        ++g_writeFailures;
    return r;
}

// Built once at the first call. The default set-up comes first so that hooks not replaced below
// keep shapelib's own functions.
SAHooks* hooks()
{
    static SAHooks h = [] {
        SAHooks x;
        SASetupDefaultHooks(&x);
        x.FOpen = hookOpen;
        x.FRead = hookRead;
        x.FWrite = hookWrite;
        x.FSeek = hookSeek;
        x.FTell = hookTell;
        x.FFlush = hookFlush;
        x.FClose = hookClose;
        // Failures are counted and listed; shapelib's own text is not for users.
        x.Error = [](const char*) {};
        return x;
    }();
    return &h;
}

bool isArcType(int type) { return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint; }

// NOVALUE marks a missing height inside the program. Written out as it is, it would be read as a
// real elevation.
double zOrZero(double z) { return z == NOVALUE ? 0.0 : z; }

// One exported column: its place in the table and its Shapefile kind.
struct Column
{
    int source = 0;
    DBFFieldType type = FTString;
};

} // namespace

CShapeExport::CShapeExport(CFeatureDB& features, const Job& job) : m_features(features), m_job(job) {}

bool CShapeExport::IsPointTableColumn(const QByteArray& name)
{
    // The point table's own names and those of older point tables.
    static const char* const kLeftOut[] = {"DESC", "NORTH", "EAST", "ELEV", "STATE", "GEOMETRY", "DTMATTR",
                                           "ROLE", "PNTSURV", "STAKEORD", "ZONE", "ELEVATION", "PNTREF",
                                           "PNTGEO", "DTMATTRIB", "ID", "SURVORDER", "ZONENUMBER", "SURVHORD",
                                           "SURVVORD"};
    // The match is exact, including case. PNTID is not in the list, so the point's ID does go out
    // as an attribute.
    for (const char* n : kLeftOut)
        if (name == n)
            return true;
    return false;
}

// Characters up to 0xFF keep their value as one byte and others become "?", counted in *replaced
// if given. A euro sign (U+20AC) gives one "?" and raises the count by 1. NUL is replaced too,
// since the result is passed on as a C string and would end there.
QByteArray CShapeExport::ToLatin1(const QString& text, int* replaced)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF && c.unicode() != 0) {
            out += char(c.unicode());
            continue;
        }
        // A pair of surrogates is one character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out += '?';
        if (replaced)
            ++*replaced;
    }
    return out;
}

// Returns into how many chords the arc around this middle node is cut, or 0 if the node is to be
// written as a plain vertex. The arc's geometry goes to *arc when wanted and is left untouched on
// 0. FigureVertices calls this twice per node, once to count and once to build.
int CShapeExport::CountArcPoints(const SegmentPnt* node, double step, Arc* arc)
{
    // An arc runs from the plain node before its middle node to the plain
    // node after it; any other arc node is a plain vertex.
    if (!node || !isArcType(node->type) || !node->prev || !node->next || isArcType(node->prev->type)
        || isArcType(node->next->type))
        return 0;
    Arc a;
    a.start = node->prev->pnt;
    a.end = node->next->pnt;
    // For SegArcPoint the middle node lies on the arc and the centre is worked out from three
    // points. For the other two types the node is the centre itself, and the type tells the longer
    // way round from the shorter.
    if (node->type == CFigures::SegArcPoint) {
        if (!c3ptc_getCurveInfo(a.start, node->pnt, a.end, &a.centre, nullptr, &a.direction, nullptr))
            return 0;
    } else {
        a.centre = node->pnt;
        StaCalc calc;
        if (!stacalc_initArcByCentre(calc, a.start, a.centre, a.end, node->type == CFigures::SegArcLong ? 1 : 0))
            return 0;
        a.direction = stacalc_getDir(calc);
    }
    a.startAzimuth = azm(a.centre, a.start);
    a.endAzimuth = azm(a.centre, a.end);
    // Without both azimuths there is no angle to divide, so the node falls back to a plain vertex.
    if (a.startAzimuth == NOVALUE || a.endAzimuth == NOVALUE)
        return 0;
    // Direction 1 runs with growing azimuth. The end is moved past the start, so an arc from 350
    // to 20 degrees measures 30 and not -330.
    if (a.direction == 1) {
        a.endAzimuth = angles::unwrapPast(a.endAzimuth, a.startAzimuth);
        a.angle = a.endAzimuth - a.startAzimuth;
    } else if (a.direction == -1) {
        // For the opposite direction the start is moved instead, which keeps the angle positive;
        // ComputeArcPoint then subtracts from the start.
        a.startAzimuth = angles::unwrapPast(a.startAzimuth, a.endAzimuth);
        a.angle = a.startAzimuth - a.endAzimuth;
    } else {
        // No direction gives one piece, and so no points in between: the figure runs straight from
        // the start node to the end node.
        a.angle = 0;
    }
    if (arc)
        *arc = a;
    // A quarter circle is 15 pieces of 6 degrees, not 16 by rounding noise.
    return std::max(1, int(std::ceil(a.angle / step - 1e-9)));
}

// Gives point j, counted from 0, between the two ends of the arc. The start itself is not among
// them, hence j + 1: with a step of 6 degrees, j = 0 lies 6 degrees past the start.
void CShapeExport::ComputeArcPoint(const Arc& arc, int j, double step, double* east, double* north, double* elev)
{
    const double turned = step * (j + 1);
    const double azimuth = arc.direction == 1    ? angles::wrap360(arc.startAzimuth + turned)
                           : arc.direction == -1 ? angles::wrap360(arc.startAzimuth - turned)
                                                 : 0.0;
    Pnt at;
    // Travels from the centre along the azimuth by the radius, which is measured from the centre
    // to the start node.
    dcalc_trav(arc.centre, azimuth, dist(arc.centre, arc.start, 1), at, 0);
    *east = at.GetX();
    *north = at.GetY();
    // The height changes evenly with the angle turned. From 10 to 20 over 90 degrees, the point at
    // 30 degrees gets about 13.33. A missing height at either end enters as 0.
    const double zs = zOrZero(arc.start.GetZ());
    const double ze = zOrZero(arc.end.GetZ());
    *elev = arc.angle > 0 ? zs + (ze - zs) * turned / arc.angle : zs;
}

// Fills x, y and z with equally many vertices, replacing what they held, so the caller can reuse
// the vectors. A null or empty figure leaves them empty.
void CShapeExport::FigureVertices(const FigInfo* figure, std::vector<double>& x, std::vector<double>& y,
                                  std::vector<double>& z)
{
    x.clear();
    y.clear();
    z.clear();
    if (!figure)
        return;
    // A first pass counts the vertices so that the vectors grow once. An arc of n pieces adds n -
    // 1 points, since its two ends are plain nodes that add themselves.
    size_t count = 0;
    for (const SegmentPnt* n = figure->first; n; n = n->next) {
        const int pieces = CountArcPoints(n, StepAngle, nullptr);
        count += pieces > 0 ? size_t(pieces - 1) : 1;
    }
    x.reserve(count);
    y.reserve(count);
    z.reserve(count);
    for (const SegmentPnt* n = figure->first; n; n = n->next) {
        Arc arc;
        const int pieces = CountArcPoints(n, StepAngle, &arc);
        if (pieces == 0) {
            x.push_back(n->pnt.GetX());
            y.push_back(n->pnt.GetY());
            z.push_back(zOrZero(n->pnt.GetZ()));
            continue;
        }
        // An arc of 100 degrees at 6 degrees a step has 17 pieces, so j runs from 0 to 15 and
        // gives points at 6 to 96 degrees. The last chord is the shorter one, from 96 to 100.
        for (int j = 0; j + 1 < pieces; ++j) {
            double e, nn, h;
            ComputeArcPoint(arc, j, StepAngle, &e, &nn, &h);
            x.push_back(e);
            y.push_back(nn);
            z.push_back(h);
        }
    }
}

QString CShapeExport::BasePath(const QString& baseName) const
{
    return QDir(m_job.folder).filePath(QString::fromLatin1(FolderName) + u'/' + baseName);
}

// Opens the .shp and .dbf of one table in the export folder, creating the folder first. Either
// handle may come back null; callers test both, and Finish has to be called in that case too.
CShapeExport::Output CShapeExport::Create(const QString& baseName, int shapeType)
{
    Output out;
    out.baseName = baseName;
    out.base = BasePath(baseName);
    QDir().mkpath(QFileInfo(out.base).path());
    // The attribute file says its code page itself; an old code-page file
    // would contradict it.
    QFile::remove(out.base + QStringLiteral(".cpg"));
    // The counter is not reset between tables, so its value now is what Finish compares with.
    out.failuresBefore = g_writeFailures;
    out.shp = SHPCreateLL(QFile::encodeName(out.base + QStringLiteral(".shp")).constData(), shapeType, hooks());
    out.dbf = DBFCreateLL(QFile::encodeName(out.base + QStringLiteral(".dbf")).constData(), "LDID/87", hooks());
    return out;
}

// Closes both files and files the outcome under written or failed. Skipped rows and replaced
// characters are reported as well but do not make a table fail.
bool CShapeExport::Finish(Output& out, bool whole, int skipped, int replaced)
{
    if (out.shp)
        SHPClose(static_cast<SHPHandle>(out.shp));
    if (out.dbf)
        DBFClose(static_cast<DBFHandle>(out.dbf));
    // Compared after both closes, because these still write headers and buffered data and may fail
    // themselves.
    if (g_writeFailures != out.failuresBefore)
        whole = false;
    const QString file = out.baseName + QStringLiteral(".shp");
    if (whole)
        m_written << out.base + QStringLiteral(".shp");
    else
        m_failed << CLoadStr(TextNotWritten).arg(file);
    if (skipped)
        m_skipped << CLoadStr(TextLeftOut).arg(file).arg(skipped);
    if (replaced)
        m_replaced << CLoadStr(TextReplaced).arg(file).arg(replaced);
    return whole;
}

// Writes one table as a Shapefile: first the columns, then for each row a shape followed by its
// attributes. keyColumn holds the point name or the figure number by which a row finds its
// geometry. Any failure clears whole, which ends the loops, and Finish still closes the files.
bool CShapeExport::ExportTable(const CDbfTable& table, Kind kind, int keyColumn, const QString& baseName)
{
    const bool points = kind == PointFeature || kind == PointTable;
    Output out = Create(baseName, points ? SHPT_POINTZ : SHPT_ARCZ);
    auto shp = static_cast<SHPHandle>(out.shp);
    auto dbf = static_cast<DBFHandle>(out.dbf);
    // With a missing handle the loops below do not start, and Finish reports the table as not
    // written.
    bool whole = shp && dbf;
    int skipped = 0;
    int replaced = 0;
    std::vector<Column> columns;
    QStringList names;
    for (int i = 0; whole && i < table.FieldCount(); ++i) {
        const CDbfTable::Field f = table.FieldAt(i);
        if (kind == PointTable && (IsPointTableColumn(f.name) || f.type == 'W'))
            continue;
        Column c{i, FTString};
        if (f.type == 'C')
            c.type = FTString;
        else if (f.type == 'L')
            c.type = FTLogical;
        else if (f.type == 'N')
            c.type = f.decimals > 0 ? FTDouble : FTInteger;
        else
            whole = false; // a column Shapefiles cannot carry: no shapes
        // The name in the file's code page, as the values; a table of an
        // older program may hold one name twice, which readers would merge.
        const QString name = CFeatureDB::UniqueFieldName(
            QString::fromLatin1(ToLatin1(QString::fromUtf8(f.name), &replaced)), names);
        names << name;
        // DBFAddField appends, so fields get the numbers 0, 1, 2 in the order of this loop, which
        // is also the order of columns.
        if (whole && DBFAddField(dbf, name.toLatin1().constData(), c.type, f.width, f.decimals) < 0)
            whole = false;
        columns.push_back(c);
    }
    std::vector<double> x(1), y(1), z(1);
    for (int r = 0; whole && r < table.RecordCount(); ++r) {
        // A deleted row is passed over silently, whereas a row whose point or figure cannot be
        // found is counted as skipped.
        if (table.IsDeleted(r))
            continue;
        if (points) {
            Pnt p;
            if (!m_job.points || m_job.points->LookupPnt(p, table.ReadString(r, keyColumn).trimmed()) != 1
                || !p.HasXY()) {
                ++skipped;
                continue;
            }
            // One point is one vertex, so each vector holds exactly one value for the shape call
            // below.
            x = {p.GetX()};
            y = {p.GetY()};
            z = {zOrZero(p.GetZ())};
        } else {
            const FigInfo* fig =
                m_job.figures ? m_job.figures->FindFigure(table.ReadString(r, keyColumn).trimmed().toInt()) : nullptr;
            if (!fig || !fig->first) {
                ++skipped;
                continue;
            }
            FigureVertices(fig, x, y, z);
        }
        SHPObject* shape = SHPCreateSimpleObject(points ? SHPT_POINTZ : SHPT_ARCZ, int(x.size()), x.data(),
                                                 y.data(), z.data());
        // The -1 appends the shape and returns its number. The attributes use that number as their
        // row, which keeps both files in step: if row 1 of rows 0 to 2 is left out, row 2 becomes
        // shape 1 and record 1.
        const int id = shape ? SHPWriteObject(shp, -1, shape) : -1;
        if (shape)
            SHPDestroyObject(shape);
        if (id < 0) {
            whole = false;
            break;
        }
        for (size_t k = 0; whole && k < columns.size(); ++k) {
            // Source and target numbers differ once a column was left out: if source column 0 is
            // dropped, source column 1 is written to field 0.
            const int src = columns[k].source;
            const int field = int(k);
            bool ok = true;
            switch (columns[k].type) {
            case FTString:
                ok = DBFWriteStringAttribute(dbf, id, field,
                                             ToLatin1(table.ReadString(r, src).trimmed(), &replaced).constData());
                break;
            case FTLogical: {
                // A logical field takes T or F; an unset one stays empty.
                const QString v = table.ReadString(r, src).trimmed().toUpper();
                if (v.startsWith(u'T') || v.startsWith(u'Y'))
                    ok = DBFWriteLogicalAttribute(dbf, id, field, 'T');
                else if (v.startsWith(u'F') || v.startsWith(u'N'))
                    ok = DBFWriteLogicalAttribute(dbf, id, field, 'F');
                else
                    ok = DBFWriteNULLAttribute(dbf, id, field);
                break;
            }
            case FTInteger: {
                const double v = table.ReadDouble(r, src);
                if (table.IsNull(r, src))
                    ok = DBFWriteNULLAttribute(dbf, id, field);
                else if (std::fabs(v) < double(INT_MAX))
                    ok = DBFWriteIntegerAttribute(dbf, id, field, int(std::llround(v)));
                else
                    ok = DBFWriteDoubleAttribute(dbf, id, field, std::round(v));
                break;
            }
            default:
                ok = table.IsNull(r, src) ? DBFWriteNULLAttribute(dbf, id, field)
                                          : DBFWriteDoubleAttribute(dbf, id, field, table.ReadDouble(r, src));
                break;
            }
            if (!ok)
                whole = false;
        }
    }
    return Finish(out, whole, skipped, replaced);
}

// Writes all the job's figures into one file, whether or not a feature table mentions them.
// m_job.figures must not be null, which ExportShapefiles checks before calling.
bool CShapeExport::ExportAllFigures()
{
    Output out = Create(m_job.name + QStringLiteral("_figures"), SHPT_ARCZ);
    auto shp = static_cast<SHPHandle>(out.shp);
    auto dbf = static_cast<DBFHandle>(out.dbf);
    bool whole = shp && dbf && DBFAddField(dbf, "FIG_NUM", FTInteger, 16, 0) >= 0
                 && DBFAddField(dbf, "CODE", FTString, 32, 0) >= 0;
    int replaced = 0;
    std::vector<double> x, y, z;
    // Figures without nodes have no shape and are passed over without being counted.
    for (const FigInfo* f = m_job.figures->GetFirstFigure(); whole && f; f = f->next) {
        if (!f->first)
            continue;
        FigureVertices(f, x, y, z);
        SHPObject* shape = SHPCreateSimpleObject(SHPT_ARCZ, int(x.size()), x.data(), y.data(), z.data());
        const int id = shape ? SHPWriteObject(shp, -1, shape) : -1;
        if (shape)
            SHPDestroyObject(shape);
        // An unnamed figure is written under its feature code.
        const QString name = f->name.isEmpty() ? f->FeatureCode() : f->name;
        // The order matters: without a valid shape number no attribute is written, so the
        // attribute file gets no row lacking a shape.
        whole = id >= 0 && DBFWriteIntegerAttribute(dbf, id, 0, f->number)
                && DBFWriteStringAttribute(dbf, id, 1, ToLatin1(name, &replaced).constData());
    }
    return Finish(out, whole, 0, replaced);
}

// Takes 11 for points or 13 for figures and does nothing for other types. The return value is 1 in
// either case; failures show in ReportLines and, if showMessage is set, in the closing message.
int CShapeExport::ExportShapefiles(int shapeType, int showMessage)
{
    if (shapeType != 11 && shapeType != 13)
        return 1;
    CWaitCursor wait;
    const int isPoint = shapeType == 11 ? 1 : 0;
    const QByteArray key = isPoint ? "NAME" : "FIG_NUM";
    // Works through the features of this kind first. One that cannot be opened or lacks the key
    // column is noted as not exported, and the loop goes on with the next.
    for (int i = 0; i < m_features.FeatureCount(isPoint); ++i) {
        FeatureDef* feature = m_features.GetFeature(i, isPoint);
        if (!feature || feature->shapeType != shapeType)
            continue;
        // A feature nobody recorded yet has no table, which is no failure.
        if (!QFileInfo::exists(m_features.TablePath(*feature)))
            continue;
        if (m_features.OpenTable(feature, nullptr, true) != 1 || !feature->table) {
            m_failed << CLoadStr(TextNotExported).arg(feature->tableName);
            continue;
        }
        const CDbfTable& table = *feature->table;
        // The key column links a row to its geometry; without it no shape could be found for any
        // row.
        const int keyColumn = table.FieldIndex(key);
        const bool any = isPoint ? table.RecordCount() > 0 : (m_job.figures && m_job.figures->FigureCount() > 0);
        if (keyColumn < 0)
            m_failed << CLoadStr(TextNotExported).arg(feature->tableName);
        else if (any)
            ExportTable(table, isPoint ? PointFeature : FigureFeature, keyColumn, feature->tableName);
        // Reached by every table that was opened, exported or not, so none stays open after the
        // loop.
        m_features.CloseTable(feature);
    }
    // The pseudo tables: all points, all figures.
    if (isPoint) {
        CDbfTable opened;
        const CDbfTable* table = m_job.pointTable;
        // The job's open point table is preferred. If there is none, the table is opened from the
        // job folder for this export alone.
        if (!table || !table->IsOpen()) {
            const QString path = QDir(m_job.folder).filePath(m_job.name + QStringLiteral(".dbf"));
            table = opened.Open(path, true) ? &opened : nullptr;
        }
        // A table that could not be opened and one without PNTID both give -1 and are reported the
        // same way.
        const int keyColumn = table ? table->FieldIndex("PNTID") : -1;
        if (keyColumn < 0)
            m_failed << CLoadStr(TextNotExported).arg(m_job.name);
        else if (table->RecordCount() > 0)
            ExportTable(*table, PointTable, keyColumn, m_job.name);
        // Closes just the table opened here; the job's own table stays open for its owner.
        if (opened.IsOpen())
            opened.Close();
    } else if (m_job.figures && m_job.figures->FigureCount() > 0) {
        ExportAllFigures();
    }
    if (showMessage) {
        CPrompt prompt(CLoadStr(TextTitle));
        prompt.SetHelpPage(QStringLiteral("shape_file_export.htm"));
        QStringList lines{CLoadStr(TextDone)};
        lines << ReportLines();
        prompt.ShowMessage(lines.join(u'\n'));
    }
    return 1;
}

// Failures come first, then skipped rows, then replaced characters. Files written whole are not
// listed here.
QStringList CShapeExport::ReportLines() const { return m_failed + m_skipped + m_replaced; }
