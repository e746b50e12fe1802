#pragma once

// The rules of the surface manager that need no window: display options and
// their check images, the volume computation and its report, and the binary
// surface files that a project lists.

#include "platform/surface/TwSurface.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SurfaceQV;

namespace surfacesets {

// Check images of the tree: off, on, partly on, surface set.
enum Image { ImageOff = 0, ImageOn = 1, ImagePartly = 2, ImageSet = 3 };

// The display bit of option 0 (contours), 1 (triangle lines), 2 (shaded
// faces); 0 for anything else.
int OptionBit(int option);
// A surface's image: off with none of its options, on with all, else partly.
int SurfaceImage(int flags);
// A tap on a surface's image: with nothing shown all options go on, else all
// go off. Returns whether it is now shown.
bool ToggleSurface(SurfaceQV* surface);

// Names and texts for the engine and the file system may not hold " -".
bool HasBlankHyphen(const QString& text);

// A LAYERS path: one without a '/' lies in the project folder.
QString ResolveLayerPath(const QString& path, const QString& projectFolder);
// A path to list: the project folder (any case) is cut off its front.
QString LayerPathForProject(const QString& path, const QString& projectFolder);

enum class VolumeOutcome { Done, TooFewVertices, Rejected };

struct VolumeRequest
{
    QByteArray first;
    QByteArray second; // empty: against the elevation
    double elevation = 0.0;
    bool useArea = false;
    QList<TwPoint> area; // x easting, y northing
};

// r: cut, fill, net, mean height difference, plan area.
VolumeOutcome ComputeVolume(const VolumeRequest& request, double r[5]);
// The report lines, in the job's units.
QString VolumeReport(const QString& first, const QString& second, double elevation, const double r[5]);

} // namespace surfacesets
