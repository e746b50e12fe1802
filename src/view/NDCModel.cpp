// Scene model: work-area layout, style library, marker images, metafile.

#include "view/NDCModel.h"
#include "view/NDCView.h"

#include "view/DoublePrecision.h"
#include "view/NDCColours.h"
#include "view/NDCGeometry.h"

#include "tools/HiDpi.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PointType.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>
#include <cmath>

namespace {

int ControllerKind()
{
    return viewServices().controllerKind ? viewServices().controllerKind() : 0;
}

struct KindSlot
{
    int bitmapId = 0;
    QByteArray pixels;
    int width = 0;
    int height = 0;
};

std::array<KindSlot, 14>& KindCache()
{
    static std::array<KindSlot, 14> kinds; // program-wide, kept to the end of the run
    return kinds;
}

QString PatternOfDash(int dashStyle)
{
    if (dashStyle == 1)
        return QStringLiteral("- -");
    if (dashStyle == 2)
        return QStringLiteral("....");
    return QStringLiteral("----");
}

} // namespace

NDCModel::NDCModel() = default;

double NDCModel::ScaleY(double v) const
{
    const CHiDpi* hiDpi = m_hiDpi;
    if (!hiDpi && QVGetBaseApp())
        hiDpi = QVGetBaseApp()->GetHiDpi();
    return hiDpi ? hiDpi->ScaleY(v) : v;
}

void NDCModel::DrawWorkAreaMarkerAtPointType(const PointType* designPoint, int bitmapId, int kind, int showLabel,
                                             const QString* title, double rotation, double textSize, int labelSide)
{
    if (!designPoint)
        return;
    // getPnt leaves the elevation missing when the design point has none
    DrawWorkAreaMarker(designPoint->getPnt(), bitmapId, kind, showLabel, title, rotation, textSize, labelSide);
}

hk::Key NDCModel::InsertImageMarkerAtCgPoint(const CgPoint* storedPoint, int bitmapId, int shift)
{
    return storedPoint ? InsertImageMarker(storedPoint->getPnt(), bitmapId, shift) : hk::InvalidKey;
}

hk::Key NDCModel::InsertSketchMarkerAtCgPoint(hk::Key segmentKey, const CgPoint* storedPoint, int colourIndex,
                                              const QString& symbol, double size, double contrastDifference,
                                              int contrastColour)
{
    if (!storedPoint)
        return hk::InvalidKey;
    const Pnt p = storedPoint->getPnt();
    return InsertSketchMarker(segmentKey, &p, colourIndex, symbol, size, contrastDifference, contrastColour);
}

NDCModel::~NDCModel()
{
    m_images.clear();
}

void NDCModel::Flush()
{
    // The double copies of the model's geometry go with it; a copy left
    // behind would outlive its geometry for the rest of the run.
    if (hk::IsValidKey(GetModelKey())) {
        hk::OpenSegmentByKey(GetModelKey());
        DropDoubleCopiesInOpenSegment();
        hk::CloseSegment();
    }
    HBaseModel::Flush();
}

void NDCModel::SetViewRes(int res)
{
    if (res == 0 || res < 0)
        return; // 0 keeps the default
    m_viewRes = std::min(res, 96);
}

void NDCModel::ResetScene()
{
    m_originSet = 0;
    m_x0 = m_y0 = m_z0 = 0;
    m_capture = 0;
    DefineStyleLibrary();
}

void NDCModel::DefineStyleLibrary()
{
    hk::OpenSegment(QStringLiteral("?style library"));
    {
        hk::OpenSegment(QStringLiteral("fcode"));
        hk::OpenSegment(QStringLiteral("nocode"));
        hk::SetMarkerSymbol(QStringLiteral("."));
        hk::SetColorByIndex(QStringLiteral("markers,lines,edges"), 255);
        hk::SetMarkerSize(0.5);
        hk::CloseSegment();
        hk::CloseSegment();

        hk::OpenSegment(QStringLiteral("layers"));
        hk::OpenSegment(QStringLiteral("0"));
        hk::SetMarkerSymbol(QStringLiteral("x"));
        hk::SetColorByIndex(QStringLiteral("markers,lines,edges"), 255);
        hk::SetMarkerSize(0.5);
        hk::CloseSegment();
        hk::CloseSegment();

        hk::OpenSegment(QStringLiteral("mapfont"));
        hk::SetTextFont(QString::asprintf("name = tahoma, size=%dpx, transforms=off", int(ScaleY(9))));
        hk::CloseSegment();

        hk::OpenSegment(QStringLiteral("hudfont"));
        hk::SetTextAlignment(QStringLiteral("<^"));
        hk::SetColorByIndex(QStringLiteral("text"), GetMapTextColourIndex());
        hk::SetTextFont(QString::asprintf("name = tahoma, size=%dpx, transforms=off", int(ScaleY(12))));
        hk::CloseSegment();
    }
    hk::CloseSegment();
}

// ------------------------------------------------------------------ markers

QByteArray NDCModel::BitmapToRGB(int bitmapId, int* width, int* height)
{
    QImage img;
    if (m_bitmapLoader)
        img = m_bitmapLoader(bitmapId);
    else if (QVGetBaseApp())
        img = QVGetBaseApp()->LoadAppBitmap(bitmapId);
    if (img.isNull())
        return QByteArray();
    img = img.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    QByteArray out;
    out.resize(qsizetype(w) * h * 3);
    const int text = GetMapTextColourIndex();         // 255 on a black map, 0 on a white one
    const int background = m_colourScheme == 2 ? 255 : 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = img.constScanLine(r);
        for (int c = 0; c < w; ++c) {
            unsigned char R = src[3 * c], G = src[3 * c + 1], B = src[3 * c + 2];
            if (R == text && G == text && B == text)
                R = G = B = static_cast<unsigned char>(background);
            unsigned char* d = dst + (size_t(c) + size_t(r) * w) * 3;
            d[0] = R;
            d[1] = G;
            d[2] = B;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return out;
}

hk::Key NDCModel::InsertImage(const Pnt& point, const unsigned char* pixels, int width, int height, int shift)
{
    if (!point.HasXY() || !pixels || width <= 0 || height <= 0)
        return hk::InvalidKey;
    double x = point.GetX(), y = point.GetY(), z = point.HasZ() ? point.GetZ() : 0.0;
    if (shift)
        ShiftToOrigin(x, y, z);
    return hk::InsertImage(float(x), float(y), float(z), QStringLiteral("rgb"), width, height, pixels);
}

void NDCModel::GetCachedImageSize(int bitmapId, int* width, int* height) const
{
    int w = 0, h = 0;
    for (const ImageRecord& r : m_images)
        if (r.bitmapId == bitmapId) {
            w = r.width;
            h = r.height;
            break;
        }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

hk::Key NDCModel::InsertImageMarker(const Pnt& point, int bitmapId, int shift)
{
    if (!point.HasXY())
        return hk::InvalidKey;
    const ImageRecord* rec = nullptr;
    for (const ImageRecord& r : m_images)
        if (r.bitmapId == bitmapId)
            rec = &r;
    if (!rec) {
        ImageRecord r;
        r.bitmapId = bitmapId;
        r.pixels = BitmapToRGB(bitmapId, &r.width, &r.height);
        if (r.pixels.isEmpty())
            return hk::InvalidKey; // no bitmap, no marker; a later call may find it
        m_images.push_back(r);
        rec = &m_images.back();
    }
    Pnt p = point;
    if (!p.HasZ())
        p.SetZ(0);
    if (shift)
        ShiftPntToOrigin(p);
    if (!p.GetIdTxt().isEmpty())
        hk::InsertText(float(p.GetX()), float(p.GetY()), float(p.GetZ()), QStringLiteral("    %1").arg(p.GetIdTxt()));
    return InsertImage(p, reinterpret_cast<const unsigned char*>(rec->pixels.constData()), rec->width, rec->height, 0);
}

hk::Key NDCModel::InsertImageMarkerAtXYZ(double easting, double northing, double elevation, int bitmapId, int shift)
{
    Pnt p(QString(), easting, northing, elevation);
    return InsertImageMarker(p, bitmapId, shift);
}

void NDCModel::DrawWorkAreaMarker(const Pnt& point, int bitmapId, int kind, int showLabel, const QString* title,
                                  double rotation, double textSize, int labelSide)
{
    if (kind < 0 || kind > 13 || !hk::IsValidKey(m_sceneKey) || !point.HasXY())
        return;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("markers"));
    const QString kindName =
        (kind == 7 || kind == 8) && labelSide == 1 ? QStringLiteral("%1L").arg(kind) : QString::number(kind);
    const hk::Key kindKey = hk::OpenSegment(kindName);

    KindSlot& slot = KindCache()[size_t(kind)];
    if (slot.bitmapId != bitmapId && !slot.pixels.isEmpty()) {
        slot.pixels.clear();
        slot.width = slot.height = 0;
    }
    slot.bitmapId = bitmapId;
    if (slot.pixels.isEmpty())
        slot.pixels = BitmapToRGB(bitmapId, &slot.width, &slot.height);

    if (!slot.pixels.isEmpty()) {
        hk::SetSelectability(QStringLiteral("everything=off"));
        hk::OpenSegment(QString::asprintf("%d", bitmapId));
        InsertImage(point, reinterpret_cast<const unsigned char*>(slot.pixels.constData()), slot.width, slot.height,
                    1);
        Pnt p = point;
        if (!p.HasZ())
            p.SetZ(0);
        ShiftPntToOrigin(p);
        const float x = float(p.GetX()), y = float(p.GetY()), z = float(p.GetZ());
        if (showLabel == 1)
            hk::InsertText(x, y, z, QStringLiteral("    %1").arg(point.GetIdTxt()));
        if (title) {
            hk::SetVisibility(QStringLiteral("text=on"));
            if (rotation == NOVALUE) {
                hk::OpenSegment(QStringLiteral("title"));
                hk::SetTextAlignment(QStringLiteral("<^"));
                hk::InsertText(x, y, z, QStringLiteral("  %1").arg(*title));
                hk::CloseSegment();
            } else {
                hk::OpenSegment(QString::asprintf("title%.3f", rotation));
                QString text;
                if (labelSide == 1) {
                    hk::SetTextAlignment(QStringLiteral(".>"));
                    text = QStringLiteral("%1  ").arg(*title);
                } else {
                    hk::SetTextAlignment(QStringLiteral(".<"));
                    text = QStringLiteral("  %1").arg(*title);
                }
                hk::SetTextFont(QString::asprintf("name=%s, size=%dpt, transforms=off, rotation=follow path", "tahoma",
                                                  int(ScaleY(textSize))));
                double dx = 0, dy = 0;
                ndcgeo::AzimuthToVector(rotation, &dx, &dy);
                hk::SetTextPath(float(dx), float(dy), 0.f);
                hk::InsertText(x, y, z, text);
                hk::CloseSegment();
            }
        }
        hk::CloseSegment(); // bitmap id
        hk::BringToFrontByKey(kindKey);
    }
    hk::CloseSegment(); // kind
    hk::CloseSegment(); // markers
    hk::CloseSegment(); // workarea
    hk::CloseSegment(); // scene
}

void NDCModel::ClearWorkAreaMarkers(int kind)
{
    if (!hk::IsValidKey(m_sceneKey) || kind > 13)
        return;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("markers"));
    if (kind < 0) {
        FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    } else {
        if (kind == 7 || kind == 8) {
            const QString l = QStringLiteral("%1L").arg(kind);
            if (hk::SegmentExists(l))
                FlushSegmentContents(l, QStringLiteral("everything"));
        }
        const QString k = QString::number(kind);
        if (hk::SegmentExists(k))
            FlushSegmentContents(k, QStringLiteral("everything"));
    }
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

hk::Key NDCModel::InsertSketchMarker(hk::Key segmentKey, const Pnt* point, int colourIndex, const QString& symbol,
                                     double size, double contrastDifference, int contrastColour)
{
    double mainSize = ScaleY(size);
    double contrastSize = ScaleY(size - contrastDifference);
    if (ControllerKind() == 22 && mainSize > 4.0) {
        mainSize = 4.0;
        contrastSize = 3.0;
    }
    if (!hk::IsValidKey(segmentKey) || !point || !point->HasXY())
        return hk::InvalidKey;
    Pnt p = *point;
    if (!p.HasZ())
        p.SetZ(0);
    ShiftPntToOrigin(p);
    const float x = float(p.GetX()), y = float(p.GetY()), z = float(p.GetZ());
    hk::OpenSegmentByKey(segmentKey);
    hk::OpenSegment(QString());
    hk::SetMarkerSymbol(symbol);
    if (contrastDifference > 0) {
        hk::OpenSegment(QString());
        hk::SetMarkerSize(contrastSize);
        hk::SetColorByIndex(QStringLiteral("geometry"), contrastColour);
        hk::InsertMarker(x, y, z);
        hk::SetCallback(QStringLiteral("draw dc marker = sketch_marker_contrast"));
        hk::CloseSegment();
    }
    hk::OpenSegment(QString());
    hk::SetMarkerSize(mainSize);
    hk::SetColorByIndex(QStringLiteral("geometry"), colourIndex);
    const hk::Key marker = hk::InsertMarker(x, y, z);
    hk::SetCallback(QStringLiteral("draw dc marker = sketch_marker"));
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    return marker;
}

// ------------------------------------------------------------------ sketches

hk::Key NDCModel::ResetSketchSegment(const QString& tool)
{
    if (!hk::IsValidKey(m_sceneKey) || tool.trimmed().isEmpty())
        return hk::InvalidKey;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("sketch"));
    const hk::Key key = hk::OpenSegment(tool);
    FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    return key;
}

void NDCModel::ClearSketch(const QString& tool)
{
    if (!hk::IsValidKey(m_sceneKey))
        return;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("sketch"));
    if (tool.trimmed() == QLatin1String("*")) {
        FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    } else if (!tool.trimmed().isEmpty() && !tool.contains(QLatin1Char('/')) && !tool.contains(QLatin1Char('?')) &&
               !tool.contains(QLatin1Char('*'))) {
        // only a sketch of this name, never a pattern or a path elsewhere
        if (!hk::FindSegments(tool).empty())
            DeleteSegmentByName(tool);
    }
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

bool NDCModel::OpenConstructionLines(int group, bool toFront, int dashStyle, int colourIndex, bool lineWeightForAll)
{
    if (!hk::IsValidKey(m_sceneKey))
        return false;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    const hk::Key cl = hk::OpenSegment(QStringLiteral("constructionlines"));
    if (toFront)
        hk::BringToFrontByKey(cl);
    if (group != 0)
        hk::OpenSegment(QString::asprintf("%d", group));
    hk::SetLinePattern(PatternOfDash(dashStyle));
    if (dashStyle == 8)
        hk::SetLineWeight(2.0);
    else if (lineWeightForAll)
        hk::SetLineWeight(1.0);
    hk::SetColorByIndex(QStringLiteral("geometry"), colourIndex);
    return true;
}

void NDCModel::CloseConstructionLines(int group)
{
    if (group != 0)
        hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void NDCModel::ClearConstructionLines(int group)
{
    if (!hk::IsValidKey(m_sceneKey))
        return;
    hk::OpenSegmentByKey(m_sceneKey);
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("constructionlines"));
    if (group == 0)
        FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    else
        FlushSegmentContents(QString::asprintf("%d", group), QStringLiteral("geometry"));
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
}

void NDCModel::DrawConstructionLine(const Pnt* from, const Pnt* to, int colourIndex, int dashStyle, int group)
{
    if (!from || !to || !from->HasXY() || !to->HasXY())
        return;
    if (!OpenConstructionLines(group, false, dashStyle, colourIndex, true))
        return;
    InsertLine(from, to, 1);
    CloseConstructionLines(group);
}

void NDCModel::DrawConstructionArcKind(int kind, const Pnt* a, const Pnt* b, const Pnt* c, int clockwise,
                                       int colourIndex, int dashStyle, int group)
{
    if (!a || !b || !c || !a->HasXY() || !b->HasXY() || !c->HasXY())
        return;
    if (!OpenConstructionLines(group, kind == 1, dashStyle, colourIndex, false))
        return;
    ndcgeo::Stationing& st = ndcgeo::CurrentStationing();
    if (st.InitWithPnts(kind, *a, *b, *c, clockwise)) {
        Pnt mid;
        mid.SetXYZ(0, 0, 0);
        st.XY(st.EndStation() / 2, &mid);
        mid.SetZ(((a->HasZ() ? a->GetZ() : 0) + (c->HasZ() ? c->GetZ() : 0)) / 2);
        InsertArcThroughPnts(*a, mid, *c);
    } else {
        InsertLine(a, c, 1); // no arc through these points: the chord is what is meant
    }
    CloseConstructionLines(group);
}

void NDCModel::DrawConstructionArc(const Pnt* start, const Pnt* centre, const Pnt* end, int clockwise, int colourIndex,
                                   int dashStyle, int group)
{
    DrawConstructionArcKind(1, start, centre, end, clockwise, colourIndex, dashStyle, group);
}

void NDCModel::DrawConstructionArc3Pnt(const Pnt* start, const Pnt* middle, const Pnt* end, int colourIndex,
                                       int dashStyle, int group)
{
    DrawConstructionArcKind(2, start, middle, end, 0, colourIndex, dashStyle, group);
}

hk::Key NDCModel::OpenStyledSubsegment(hk::Key segmentKey, int colourIndex, const QString& linePattern, int lineWeight)
{
    if (!hk::IsValidKey(segmentKey))
        return hk::InvalidKey;
    hk::OpenSegmentByKey(segmentKey);
    const hk::Key sub = hk::OpenSegment(QString());
    hk::SetColorByIndex(QStringLiteral("geometry"), colourIndex);
    hk::SetLinePattern(linePattern);
    hk::SetLineWeight(double(lineWeight));
    hk::CloseSegment();
    hk::CloseSegment();
    return sub;
}

void NDCModel::SetSegmentSelectability(hk::Key segmentKey, int markers, int lines)
{
    if (!hk::IsValidKey(segmentKey))
        return;
    hk::OpenSegmentByKey(segmentKey);
    hk::SetSelectability(QStringLiteral("everything=off"));
    if (markers == 1)
        hk::SetSelectability(QStringLiteral("markers=on"));
    if (lines == 1)
        hk::SetSelectability(QStringLiteral("lines=on"));
    hk::CloseSegment();
}

// ------------------------------------------------------------------ metafile

void NDCModel::ExportMetafile()
{
    const NDCViewServices& services = viewServices();
    if (!services.chooseFromMenu)
        return;
    const int which = services.chooseFromMenu(
        QStringLiteral("Export Hoops Metafile"),
        {QStringLiteral("Root Segment"), QStringLiteral("Model Segment"), QStringLiteral("View Segment")});
    if (which < 0 || which > 2)
        return;
    ExportMetafileOf(which);
}

int NDCModel::ExportMetafileOf(int which)
{
    const QString title = QStringLiteral("Hoops Metafile");
    const NDCViewServices& services = viewServices();
    if (!services.chooseFileToWrite)
        return 0;
    const QString path = services.chooseFileToWrite(title, QStringLiteral("*.hmf"),
                                                    QStringLiteral("Hoops Metafile (*.hmf)|*.hmf||"));
    if (path.isEmpty())
        return 0;
    const int result = ExportMetafileTo(which, path);
    // Only a file that was written is reported as written.
    if (result == 1 && services.reportFileWritten)
        services.reportFileWritten(title, path);
    return result;
}

int NDCModel::ExportMetafileTo(int which, const QString& path)
{
    if (path.trimmed().isEmpty())
        return 0;
    const QString options = QStringLiteral("write,follow cross-references,overwrite,use color names,save state");
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int result = 0;
    if (which == 0) {
        result = hk::WriteMetafile(QStringLiteral("/"), path, options);
    } else {
        const hk::Key seg = which == 1 ? GetModelKey() : m_sceneKey;
        if (hk::IsValidKey(seg)) {
            hk::OpenSegmentByKey(seg);
            hk::SetColorMap(NDCColourMap());
            result = hk::WriteMetafile(QStringLiteral("."), path, options);
            hk::CloseSegment();
        }
    }
    QGuiApplication::restoreOverrideCursor();
    return result;
}
