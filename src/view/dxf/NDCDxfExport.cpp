// Writing the job's points, figures and contours as an ASCII DXF file.
#include "view/dxf/NDCDxf.h"

#include "platform/surface/TwSurface.h"
#include "platform/win/AtomicFile.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/QvConst.h"
#include "tools/StaCalc.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/figures/FigInfo.h"
#include "view/NDCGeometry.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "view/dxf/DxfExportHost.h"

#include <QIODevice>

#include <cmath>
#include <memory>

namespace {

// Writes points, figures and contours to an ASCII DXF file in one pass: header, layer table, then
// the entities. WritePointsDxf holds the order and sets m_out while it runs, and the other writers
// send their groups there through Put. Feature codes choose layer and colour through
// DefinedFeature, and FigureVertices turns figure nodes into vertices, sampling arcs and splines.
// The contour engine writes into the same file through WriterDevice. The result is 1 only if no
// contour write failed and the final Commit succeeds.
enum Text { TextTitle = 28191, TextPoints = 28192, TextFigures = 28195, TextContours = 28196 };

const char kHeader[] = " 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n%1\n 0\nENDSEC\n";
const char kTables[] = " 0\nSECTION\n 2\nTABLES\n 0\nTABLE\n 2\nLAYER\n";
const char kLayer[] = " 0\nLAYER\n 2\n%1\n 70\n0\n 62\n7\n 6\nCONTINUOUS\n";
const char kTablesEnd[] = " 0\nENDTAB\n 0\nENDSEC\n";
const char kEntities[] = " 0\nSECTION\n 2\nENTITIES\n";
const char kEnd[] = " 0\nENDSEC\n 0\nEOF";
// The contour templates the surface engine fills.
const char kContourHead[] = " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n";
// The layer name CONTOUR also stands in the two templates around this one and in the layer table
// entry of WritePointsDxf; they have to change together.
const char kContourEnd[] = " 0\nSEQEND\n 8\nCONTOUR\n";
const char kContourVertex[] = " 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n";

// Has to match the literal 0.2 in WritePointsDxf: this number spaces the labels, that text is
// written as their height.
constexpr double kDefaultTextSize = 0.2;

FeatureControl* DefinedFeature(const QString& code)
{
    // Null without an application or document, for an empty code and when the lookup finds
    // nothing; layer and colour then fall back to DEFAULT and 0.
    CQVBaseApp* app = QVGetBaseApp();
    CEdFcfDocBase* doc = app ? app->GetFeatDoc_Base() : nullptr;
    return doc && !code.isEmpty() ? doc->FindFeatNotDefault(code) : nullptr;
}

// A text as it may stand on a value line: a line break or other control
// character would end the value and start groups of its own.
QString ValueLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

QString Escaped(const QString& text)
{
    // Control characters are blanked first, then the escapes are made, so the result is one line
    // of plain ASCII.
    QString out;
    NDCDxf::EncodeUnicodeEscapes(ValueLine(text), &out);
    return out;
}

QString Real(double v)
{
    return QString::asprintf("%f", v);
}

// A missing elevation is written as 0, as the map draws it.
double ZOr0(double z)
{
    return z == NOVALUE ? 0.0 : z;
}

// The engine's contours straight into the file, through the same checked
// writes as the rest of it.
class WriterDevice : public QIODevice
{
public:
    explicit WriterDevice(qvfile::AtomicFileWriter& out) : m_out(out) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // QIODevice expects the count written or -1; a write here is reported as whole or failed, not
    // as partial.
    qint64 writeData(const char* data, qint64 size) override { return m_out.Write(data, size) ? size : -1; }

private:
    qvfile::AtomicFileWriter& m_out;
};

} // namespace

QString NDCDxf::SanitizeLayerName(const QString& name)
{
    // One character for one, so ROAD/EDGE becomes ROAD_EDGE. Blanks and dots are kept here;
    // WritePointsDxf leaves automap layers that contain them out of the table.
    static const QString forbidden = QStringLiteral("<>/\\\":;?*|,='");
    QString out = name;
    for (QChar& c : out)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return out;
}

int NDCDxf::EncodeUnicodeEscapes(const QString& text, QString* result)
{
    if (!result)
        return 0;
    // result must be another string than text, which this line would empty. The loop escapes
    // UTF-16 units: U+00E9 becomes \U+00E9, and a character beyond U+FFFF becomes two escapes, one
    // for each half of its surrogate pair.
    result->clear();
    result->reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            result->append(c);
        else
            result->append(QString::asprintf("\\U+%04X", unsigned(c.unicode())));
    }
    return 1;
}

QString NDCDxf::GetFeatureLayer(const QString& code)
{
    if (const FeatureControl* f = DefinedFeature(code)) {
        const QString name = SanitizeLayerName(f->GetLineLayer());
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("DEFAULT");
}

int NDCDxf::GetFeaturePointColour(const QString& code)
{
    const FeatureControl* f = DefinedFeature(code);
    return f ? f->GetSymbolColour() : 0;
}

int NDCDxf::GetFeatureLineColour(const QString& code)
{
    const FeatureControl* f = DefinedFeature(code);
    return f ? f->GetLineColour() : 0;
}

bool NDCDxf::Put(const QByteArray& bytes)
{
    // Fails when no export is running. The writers here ignore the result, as WritePointsDxf
    // decides by Commit at the end.
    return m_out && m_out->Write(bytes);
}

void NDCDxf::WriteVertex(const Pnt& point, int vertexFlag)
{
    // The description is read as a feature code, which is why plain() in FigureVertices overwrites
    // it with the figure's code.
    const QString code = point.GetDesc();
    Put(QStringLiteral(" 0\nVERTEX\n 8\n%1\n 10\n%2\n 20\n%3\n 30\n%4\n 62\n%5\n 70\n%6\n")
            .arg(Escaped(GetFeatureLayer(code)), Real(point.GetX()), Real(point.GetY()), Real(ZOr0(point.GetZ())))
            .arg(GetFeatureLineColour(code))
            .arg(vertexFlag));
}

std::vector<Pnt> NDCDxf::FigureVertices(const FigInfo& figure, int chords)
{
    std::vector<Pnt> out;
    const QString code = figure.FeatureCode();
    auto plain = [&](const SegmentPnt* node) {
        out.push_back(node->pnt);
        out.back().SetDesc(code);
    };
    chords = std::max(2, chords);
    const SegmentPnt* n = figure.first;
    while (n) {
        const SegmentPnt* p = n->prev;
        const SegmentPnt* x = n->next;
        // n is the node at hand, p the one before, x and y the two after. An arc takes three
        // nodes: n starts it, x is its centre for types 1 and 2 or a point on it for type 3, and y
        // ends it.
        const SegmentPnt* y = x ? x->next : nullptr;
        const bool arcNext = x && (x->type == 1 || x->type == 2 || x->type == 3);
        // A plain node right after a spline node still ends the spline, so it is treated as 6; an
        // arc ahead overrides both.
        int k = n->type;
        if (k == 0 && p && p->type == 6)
            k = 6;
        if (arcNext)
            k = 1;
        if (k == 0) {
            plain(n);
            n = x;
        } else if (k == 1 && arcNext) {
            // An arc that has no end node yet, or whose nodes give no arc,
            // keeps its nodes as plain vertices.
            StaCalc arc;
            int ok = 0;
            if (y) {
                if (x->type == 3)
                    ok = stacalc_initWithPnts(arc, 2, n->pnt, x->pnt, &y->pnt);
                else
                    ok = stacalc_initArcByCentre(arc, n->pnt, x->pnt, y->pnt, x->type == 2 ? 1 : 0);
            }
            // Only n is written. x comes next as n, has no successor and is kept by the last
            // branch.
            if (!y) {
                plain(n);
                n = x;
                continue;
            }
            if (x->type == 3 && y->pnt.GetIdTxt() == n->pnt.GetIdTxt()) {
                // a closed circle through a point on it
                out.push_back(n->pnt);
                out.push_back(x->pnt);
                n = y;
                continue;
            }
            // A point on the arc belongs to the line and is kept, while a centre does not lie on
            // it and is left out. y follows as the next n.
            if (!ok || stacalc_getRadius(arc) <= 0.0) {
                plain(n);
                if (x->type == 3)
                    plain(x);
                n = y;
                continue;
            }
            // One vertex for each degree: radius 10 gives a step of about 0.1745, so a quarter
            // circle of length 15.708 gets about 90. The end is not sampled, because y is written
            // in the next round, as a vertex or as the start of another arc.
            const double step = stacalc_getRadius(arc) * 2.0 * M_PI / 360.0;
            const double length = stacalc_getTotallen(arc);
            for (int i = 0; length > 0 && double(i) * step < length; ++i) {
                Pnt at;
                if (stacalc_xy(arc, double(i) * step, 0.0, at)) {
                    at.SetDesc(code);
                    out.push_back(at);
                }
            }
            n = y;
        } else if (k == 6) {
            // A spline node with nothing before it writes nothing; the node after it does so
            // through plain(p).
            if (p) {
                // p0 and p3 are the neighbours outside the span. Where the line beyond is not
                // spline, the end point itself stands in, so a straight stretch next to the spline
                // has no influence on its shape.
                const Pnt& p0 = p->prev && p->type == 6 ? p->prev->pnt : p->pnt;
                const Pnt& p3 = x && n->type == 6 ? x->pnt : n->pnt;
                if (p == figure.first && p->type == 6)
                    plain(p);
                for (Pnt q : ndcgeo::SplineSpan(p0, p->pnt, n->pnt, p3, chords)) {
                    q.SetDesc(code);
                    out.push_back(q);
                }
                plain(n);
            }
            n = x;
        } else {
            // an arc or circle node with no arc after it: its position stays
            plain(n);
            n = x;
        }
    }
    return out;
}

void NDCDxf::WriteFigure(const FigInfo& figure)
{
    // Without a model, splines get 8 chords. Vertex flag 32 marks a vertex of a 3D polyline and
    // goes with flag 8 of the POLYLINE that WritePointsDxf writes before it.
    const NDCModel* model = SceneModel();
    for (const Pnt& p : FigureVertices(figure, model ? model->GetViewRes() : 8))
        WriteVertex(p, 32);
}

int NDCDxf::WritePointsDxf(const QString& fileName, int figures, int points, int idLabels, const QString& idLayer,
                           int elevationLabels, const QString& elevationLayer, int descriptionLabels,
                           const QString& descriptionLayer, int noteLabels, const QString& noteLayer,
                           const QString& textSize, int contours)
{
    const QString layerId = idLayer.isEmpty() ? QStringLiteral("PNT_ID") : idLayer;
    const QString layerElev = elevationLayer.isEmpty() ? QStringLiteral("PNT_ELEV") : elevationLayer;
    const QString layerDesc = descriptionLayer.isEmpty() ? QStringLiteral("PNT_DESC") : descriptionLayer;
    const QString layerNote = noteLayer.isEmpty() ? QStringLiteral("PNT_NOTE") : noteLayer;
    // The size is written as the number used: a text that is no number
    // would make every height line of the file unreadable.
    bool ok = false;
    const double typed = textSize.trimmed().toDouble(&ok);
    const bool usable = ok && std::isfinite(typed);
    const double h = usable ? typed : kDefaultTextSize;
    const QString size = usable ? textSize.trimmed() : QStringLiteral("0.2");

    qvfile::AtomicFileWriter out(fileName);
    if (!out.IsGood())
        return 0;
    // out lives only in this call, so m_out is set back to null before returning.
    m_out = &out;
    NDCModel* model = SceneModel();
    const DxfExportHost* host = m_exportHost;

    Put(QString::fromLatin1(kHeader).arg(size));
    Put(QByteArray(kTables));
    auto layer = [this](const QString& name) { Put(QString::fromLatin1(kLayer).arg(Escaped(name))); };
    // An empty code has no feature, so this lists the DEFAULT layer that undefined codes fall back
    // to.
    layer(GetFeatureLayer(QString()));
    if (points == 1) {
        if (idLabels == 1)
            layer(layerId);
        if (elevationLabels == 1)
            layer(layerElev);
        if (noteLabels == 1)
            layer(layerNote);
        if (descriptionLabels == 1)
            layer(layerDesc);
    }
    if (host)
        for (const FeatureControl* f : host->AutomapFeatures()) {
            if (!f || f->GetInUse() != 1)
                continue;
            const QString name = SanitizeLayerName(f->GetLineLayer());
            if (!name.isEmpty() && !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('.')))
                layer(name);
        }
    if (contours == 1)
        layer(QStringLiteral("CONTOUR"));
    Put(QByteArray(kTablesEnd));
    Put(QByteArray(kEntities));

    auto progress = std::make_unique<CProgressWnd>(host ? host->ProgressParent() : nullptr, CLoadStr(TextTitle),
                                                   TRUE, TRUE);
    m_progress = progress.get();

    if (points == 1 && host) {
        m_progress->SetText(CLoadStr(TextPoints));
        m_progress->SetRange(0, host->PointCount(), 1);
        m_progress->SetPos(0);
        const QString idL = Escaped(layerId), elevL = Escaped(layerElev), descL = Escaped(layerDesc),
                      noteL = Escaped(layerNote), height = QLatin1Char(' ') + size;
        host->ForEachPoint([&](const DxfExportPoint& pt) {
            const double z = ZOr0(pt.elevation);
            Put(QStringLiteral(" 0\nPOINT\n 8\n%1\n 10\n%2\n 20\n%3\n 30\n%4\n 62\n%5\n")
                    .arg(Escaped(GetFeatureLayer(pt.code)), Real(pt.easting), Real(pt.northing), Real(z))
                    .arg(GetFeaturePointColour(pt.code)));
            // Labels stand a quarter of the height right of the point and move down 1.25 heights
            // for each one written, so a missing label leaves no gap. With h = 0.2, x is 0.05
            // further right, and an elevation under both ID and code stands 0.5 below the point.
            const QString x = Real(pt.easting + 0.25 * h), zText = Real(z);
            double y = pt.northing;
            if (idLabels == 1) {
                // the ID's x group line has no leading blank
                Put(QStringLiteral(" 0\nTEXT\n 1\n%1\n 8\n%2\n10\n%3\n 20\n%4\n 30\n%5\n 40\n%6\n")
                        .arg(ValueLine(pt.id), idL, x, Real(y), zText, height));
                y -= 1.25 * h;
            }
            auto text = [&](const QString& value, const QString& on) {
                Put(QStringLiteral(" 0\nTEXT\n 1\n%1\n 8\n%2\n 10\n%3\n 20\n%4\n 30\n%5\n 40\n%6\n")
                        .arg(value, on, x, Real(y), zText, height));
            };
            if (descriptionLabels == 1 && !pt.code.isEmpty()) {
                text(Escaped(pt.code), descL);
                y -= 1.25 * h;
            }
            // a point without an elevation has no elevation to show
            if (elevationLabels == 1 && pt.elevation != NOVALUE) {
                text(QString::asprintf("%.3f", pt.elevation), elevL);
                y -= 1.25 * h;
            }
            if (noteLabels == 1 && !pt.note.isEmpty())
                text(Escaped(pt.note), noteL);
            m_progress->StepIt();
            m_progress->PeekAndPump(FALSE);
        });
    }

    const CFiguresBase* figureStore = host ? host->Figures() : nullptr;
    if (figures == 1 && figureStore) {
        m_progress->SetText(CLoadStr(TextFigures));
        m_progress->SetRange(0, figureStore->FigureCount(), 1);
        m_progress->SetPos(0);
        for (const FigInfo* f = figureStore->GetFirstFigure(); f; f = f->next) {
            // Figures without two linked nodes are not written but still count for the progress
            // bar.
            if (f->nodeCount >= 2 && f->first && f->first->next) {
                const QString code = f->FeatureCode();
                const QString on = Escaped(GetFeatureLayer(code));
                const int colour = GetFeatureLineColour(code);
                // Flag 8 makes it a 3D polyline, and group 66 announces the vertices that follow
                // up to SEQEND.
                Put(QStringLiteral(" 0\nPOLYLINE\n 8\n%1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 62\n%2\n 66\n1\n 70\n8\n")
                        .arg(on)
                        .arg(colour));
                WriteFigure(*f);
                Put(QStringLiteral(" 0\nSEQEND\n 8\n%1\n 62\n%2\n").arg(on).arg(colour));
            }
            m_progress->StepIt();
            m_progress->PeekAndPump(FALSE);
        }
    }

    bool contoursWritten = true;
    if (contours == 1 && host) {
        m_progress->SetText(CLoadStr(TextContours));
        m_progress->SetRange(0, 1, 1);
        m_progress->SetPos(0);
        WriterDevice device(out);
        const double x0 = model ? model->OriginX() : 0.0, y0 = model ? model->OriginY() : 0.0,
                     z0 = model ? model->OriginZ() : 0.0;
        for (const QString& surface : host->ContourSurfaceNames()) {
            twContourDefineDXF(&device, kContourHead, kContourEnd, kContourVertex);
            // an unknown surface writes nothing; a failed write fails the file
            twContour(surface.toLocal8Bit().constData(), 0, x0, y0, z0, 1);
            // Only ever set to false, so a later surface cannot hide an earlier failure.
            if (!out.IsGood())
                contoursWritten = false;
        }
    }

    Put(QByteArray(kEnd));
    m_progress->DestroyWindow();
    progress.reset();
    m_progress = nullptr;
    m_out = nullptr;
    // After a failed contour write Commit is not called, and the result is 0.
    return contoursWritten && out.Commit() ? 1 : 0;
}
