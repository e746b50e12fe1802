#pragma once
// Inside of the coordinate-system library: turning definitions into PROJ
// operations and running them.

#include "platform/csmap/CsMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

struct PJconsts;

namespace csmap {

enum class ShiftMethod { ByTechnique, Helmert7, Molodensky, MolodenskyBadekas };

// Resolves a system of the dictionaries into a full parameter block.
bool buildParameters(const char *key, CsCsprm &out);
bool resolveDatum(const char *key, CsDatum &out);

// Prepares prm->proj from prm->csdef and the ellipsoid values in prm->datum.
// Codes outside `allowed` (when not empty) are refused.  0 or -1.
int setupProjection(CsCsprm *prm, std::initializer_list<unsigned short> allowed);

bool projectForward(const CsProjection &proj, const double ll[2], double xy[2]);
// count positions (longitude, latitude, height) through one lookup of the
// operation; see CS_ll2csArray.
int projectForwardMany(const CsProjection &proj, int count, const double ll[][3], double xy[][3]);
bool projectInverse(const CsProjection &proj, const double xy[2], double ll[2]);
// count grid points (x, y, any) to (longitude, latitude) through one lookup
// of the operation, as projectInverse would turn each; ok[i] its result.
// ll may be xy; ll[i][2] is left alone.
void projectInverseMany(const CsProjection &proj, int count, const double xy[][3], double ll[][3], bool ok[]);
// outside[i] for count grid points: 1 where projectInverse fails or, when
// llRange, where its (longitude, latitude) lies outside llMin..llMax (the
// longitude in the range's own frame); the number outside.
int countOutside(const CsProjection &proj, int count, const double xy[][3], bool llRange, const double llMin[2],
                 const double llMax[2], int outside[]);
// A longitude in the frame of a range from lo to hi: ranges may run past
// 180 degrees. Turns far off are taken in one step, as a turn at a time
// would take as long as the value is large (for ever past 1e16 degrees).
inline double inRangeFrame(double lng, double lo, double hi)
{
    constexpr double kFar = 3600.0;
    if (lng < lo - kFar || lng > hi + kFar) {
        lng = lo + std::fmod(lng - lo, 360.0);
        if (lng < lo)
            lng += 360.0;
    }
    while (lng < lo)
        lng += 360.0;
    while (lng > hi && lng - 360.0 >= lo)
        lng -= 360.0;
    return lng;
}

// The range check of grid points from the geodetic positions they were
// converted from: a point whose origin lies inside the system's useful
// range by more than a datum shift and a round trip could move it is
// inside without its inverse projection. Usable for a system with a
// geodetic range and no grid range.
struct OriginRange {
    bool usable = false;
    double latLo = 0, latHi = 0, lngLo = 0, lngHi = 0;
    const double *margins = nullptr;   // by whole degrees of latitude, 0 to 90

    OriginRange() = default;
    explicit OriginRange(const CsCsprm &prm);
    // Comparisons with NaN fail, and an infinite longitude comes out of its
    // frame as NaN: such an origin is not sure.
    bool sureInside(double lng, double lat) const
    {
        if (!(lat >= latLo && lat <= latHi))
            return false;
        // The margin at the whole degree next further from the equator is
        // no narrower than at the latitude itself.
        const double margin = margins[std::min(static_cast<int>(std::fabs(lat)) + 1, 90)];
        if (!(lng >= lngLo && lng <= lngHi))
            lng = inRangeFrame(lng, lngLo, lngHi);
        return lng >= lngLo + margin && lng <= lngHi - margin;
    }
};
// outside[i] for the grid points marked -1 (and those marked 0 whose grid
// is not finite) by the exact check of CS_xychk; 0 where failed[i] (when
// given). The number outside.
int checkUndecided(const CsCsprm &prm, int count, const double pnts[][3], const bool failed[], int outside[]);

// The conversion of CS_cnvrt for count positions, each as convertBetween
// would convert it; failed[i] set where it would fail, the position then
// left unchanged. No error is set: the caller repeats the last failure one
// by one for its text.
void convertMany(const CsCsprm &src, const CsCsprm &dst, bool threeD, int count, double coord[][3], bool failed[]);
// convertMany (2D) of positions in the caller's layout into coord, where
// the conversion is a projection alone (geodetic to a grid on the same
// datum, no vertical models): the positions are read once, straight into
// PROJ's run. With sure, the marks checkUndecided takes: 0 where
// range.sureInside the position given and its grid is finite, or where it
// failed; else -1. counts: how many failed and how many are marked -1.
// False, with nothing done, for any other conversion.
struct RunCounts {
    int failed = 0, undecided = 0;
};
bool convertManyFrom(const CsCsprm &src, const CsCsprm &dst, int count, const CsRowsIn &from, double coord[][3],
                     bool failed[], const OriginRange &range, int sure[], RunCounts &counts);
// convertMany of positions in the caller's layout into coord, where the
// conversion is a grid's inverse alone (to geodetic, no shift, no vertical
// models); a position that fails is put in coord as it was given. The same
// for 2D and 3D, as heights are carried over. False, with nothing done, for
// any other conversion.
bool convertInverseFrom(const CsCsprm &src, const CsCsprm &dst, int count, const CsRowsIn &from, double coord[][3],
                        bool failed[], int &nFailed);
bool gridFactors(const CsProjection &proj, const double ll[2], double &convergence, double &scale);

// Geodetic (degrees, height) on src's datum to dst's datum.
bool shiftDatums(const CsDatum &src, const CsDatum &dst, const double ll[3], double out[3]);
// The PROJ text of a datum shift (empty with the error set when it cannot be
// made), and running it.
std::string shiftOperation(const CsDatum &src, const CsDatum &dst, ShiftMethod method);
bool runShift(const char *opText, const double ll[3], double out[3]);

// PROJ operations are cached by text, at most operationCacheLimit() at once,
// the least recently used dropped first; releaseOperations frees them all.
// The cache outlives every caller: it stays usable during exit.
std::size_t operationCacheLimit();
std::size_t operationCacheSize();
void releaseOperations();

// The PROJ text of a datum's shift to WGS 84 on degrees, as conversions
// run it; empty for a datum without one (or with the error set). For
// benches and tests.
std::string datumShiftText(const CsDatum &d);

// The PROJ text of a definition's projection, for checks and tests.
std::string projectionText(const CsCsdef &def, double a, double flat, std::string &err);

} // namespace csmap

// Set-up for every projection of the table.
int CSgenericS(CsCsprm *prm);
