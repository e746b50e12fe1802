/*
 * Turns display options into flag bits and check images, converts project layer paths, and runs
 * volume computations through the surface engine. The functions keep no state of their own:
 * display state lives in the surface's flags, and a volume passes from ComputeVolume to
 * VolumeReport through the caller's five-element array, whose order both must share.
 */
#include "design/surface/SurfaceSets.h"

#include "design/surface/SurfaceQV.h"

#include "tools/base/QVBaseApp.h"

namespace surfacesets {

namespace {

// The English text stands in when no language module is loaded.
QString surfaceText(int id, const char* english)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

} // namespace

int OptionBit(int option)
{
    switch (option) {
    case 0: return SurfaceQV::ShowContours;
    case 1: return SurfaceQV::ShowTriangles;
    case 2: return SurfaceQV::ShowFaces;
    default: return 0;
    }
}

int SurfaceImage(int flags)
{
    // Masking first keeps other flags, such as DisplayReserved, from affecting the image: 0x3200
    // gives on, 0x2200 partly, 0x4000 off.
    const int on = flags & SurfaceQV::DisplayBits;
    if (on == 0)
        return ImageOff;
    return on == SurfaceQV::DisplayBits ? ImageOn : ImagePartly;
}

bool ToggleSurface(SurfaceQV* surface)
{
    if (!surface)
        return false;
    // One lit option is enough to count as shown, so a partly shown surface goes fully off first
    // and needs a second call to get every option.
    if (surface->isShown()) {
        surface->clearFlags(SurfaceQV::DisplayBits);
        return false;
    }
    surface->addFlags(SurfaceQV::DisplayBits);
    return true;
}

bool HasBlankHyphen(const QString& text)
{
    return text.contains(QLatin1String(" -"));
}

QString ResolveLayerPath(const QString& path, const QString& projectFolder)
{
    if (path.contains(QLatin1Char('/')) || projectFolder.isEmpty())
        return path;
    QString folder = projectFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + path;
}

QString LayerPathForProject(const QString& path, const QString& projectFolder)
{
    if (projectFolder.isEmpty())
        return path;
    QString folder = projectFolder;
    // The closing slash makes the match end at a folder boundary: with "/jobs/site",
    // "/jobs/site/a.tin" becomes "a.tin" while "/jobs/site2/a.tin" stays whole.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (path.startsWith(folder, Qt::CaseInsensitive))
        return path.mid(folder.size());
    return path;
}

VolumeOutcome ComputeVolume(const VolumeRequest& request, double r[5])
{
    // Cleared before any early return, so a request refused for too few vertices leaves zeros
    // rather than old results.
    for (int i = 0; i < 5; ++i)
        r[i] = 0.0;
    if (request.useArea) {
        // Checked before the engine's area computation is started, so this return leaves none
        // open.
        if (request.area.size() < 3)
            return VolumeOutcome::TooFewVertices;
        if (!twVolAreaStart(request.first.constData(), request.second.constData(), request.elevation))
            return VolumeOutcome::Rejected;
        twVolAreaResetVertexList();
        // The engine takes northing before easting, hence y ahead of x.
        for (const TwPoint& p : request.area)
            twVolAreaAddVertex(p.y, p.x, p.z);
        return twVolAreaEnd(r) ? VolumeOutcome::Done : VolumeOutcome::Rejected;
    }
    return twVolSurface(request.first.constData(), request.second.constData(), request.elevation, r)
               ? VolumeOutcome::Done
               : VolumeOutcome::Rejected;
}

QString VolumeReport(const QString& first, const QString& second, double elevation, const double r[5])
{
    const SurfaceServices& f = surfaceServices();
    QStringList lines;
    lines << surfaceText(26648, "Surface: %1").arg(first);
    // The same rule as in the request: an empty second name means the comparison was against the
    // elevation.
    if (second.isEmpty())
        lines << surfaceText(26650, "Elevation: %1").arg(f.formatLength(elevation));
    else
        lines << surfaceText(26649, "Compared with: %1").arg(second);
    lines << surfaceText(26651, "Cut: %1").arg(f.formatVolume(r[0]));
    lines << surfaceText(26652, "Fill: %1").arg(f.formatVolume(r[1]));
    lines << surfaceText(26653, "Net: %1").arg(f.formatVolume(r[2]));
    lines << surfaceText(26654, "Mean depth: %1").arg(f.formatLength(r[3]));
    lines << surfaceText(26655, "Area: %1").arg(f.formatArea(r[4]));
    // join only separates the lines, so the last one gets its own line end here.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace surfacesets
