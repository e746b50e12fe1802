// Protocol: RTCM 10403.3, messages 1021-1027.
//
// The datum-shift, projection and residual-grid messages and the set that
// holds them.

#include "coordsys/RTCMTransformation.h"

#include "platform/csmap/CsMap.h"
#include "tools/base/QVBaseApp.h"

#include <cmath>
#include <cstring>

namespace {

QString rtcmText(int id)
{
    // The application's string table comes first, and the built-in English text stands in when it
    // yields nothing. An id in neither gives an empty string.
    const QString text = CLoadStr(id);
    if (!text.isEmpty())
        return text;
    switch (id) {
    case 16637: return QStringLiteral("Bursa-Wolf");
    case 16638: return QStringLiteral("Seven Parameter");
    case 16639: return QStringLiteral("Molodensky");
    case 16640: return QStringLiteral("Molodensky-Badekas");
    case 16641: return QStringLiteral("Transverse Mercator");
    case 16642: return QStringLiteral("Lambert Conformal Conic 1SP");
    case 16643: return QStringLiteral("Lambert Conformal Conic 2SP");
    case 16644: return QStringLiteral("Oblique Mercator");
    case 16645: return QStringLiteral("Applied");
    case 16646: return QStringLiteral("Not applied");
    case 26745: return QStringLiteral("---");
    default: break;
    }
    return QString();
}

double eccentricity(double a, double b)
{
    // Uses e² = 2f - f². Axes 6378137 and 6356752.314 give f of about 0.00335281 and an
    // eccentricity of about 0.0818192. Needs a above 0 and b not above a, or the root has no real
    // value.
    const double f = 1.0 - b / a;
    return std::sqrt(2.0 * f - f * f);
}

CsDatum datumRecord(double a, double b)
{
    CsDatum d;
    // The shift, rotation and scale fields must start at zero: Set fills them for the source, and
    // the target keeps the zeros.
    std::memset(&d, 0, sizeof d);
    d.e_rad = a;
    d.p_rad = b;
    d.flat = 1.0 - b / a;
    d.ecent = eccentricity(a, b);
    d.to84_via = 9;
    return d;
}

} // namespace

// --- datum shifts -----------------------------------------------------------------

CRTCMDatumShift::~CRTCMDatumShift()
{
    Clear();
}

void CRTCMDatumShift::Clear()
{
    // The message owns shift, which came from one of the library's Init calls and so goes back
    // through CS_free. Setting it to null afterwards lets Clear run again, as it does from Set,
    // ResetLocked and the destructor.
    valid = 0;
    methodName.clear();
    values = RtcmDatumValues();
    if (shift)
        CS_free(shift);
    shift = nullptr;
}

int CRTCMDatumShift::Set(const RtcmDatumValues& v)
{
    // These messages are sent over and over. A repeat of the held system id keeps the prepared
    // shift and does not look at the new values; Clear makes the next message count again.
    if (valid && v.systemId == values.systemId)
        return 1;
    Clear();
    values = v;
    // Axes that are not an ellipsoid (b > a, or nothing) make no shift.
    if (!(v.as > 0.0 && v.bs > 0.0 && v.bs <= v.as && v.at > 0.0 && v.bt > 0.0 && v.bt <= v.at))
        return 0;
    CsDatum src = datumRecord(v.as, v.bs);
    CsDatum dst = datumRecord(v.at, v.bt);
    // The library's records hold each datum's shift to a common frame; the
    // message's shift goes on the source so that it is applied forward as
    // sent (inverting its reverse differs by up to a centimetre).
    src.delta_X = v.dX;
    src.delta_Y = v.dY;
    src.delta_Z = v.dZ;
    src.rot_X = v.R1;
    src.rot_Y = v.R2;
    src.rot_Z = v.R3;
    src.bwscale = v.dS;
    int text = 0;
    // The object's kind and the sent computation number must agree: 0 and 1 without m_Badekas, 2
    // and 3 with it. Other pairs leave shift null, and the message is refused below.
    if (!m_Badekas && v.computation == 0) {
        text = 16637;
        shift = CS_bwInit(&src, &dst);
    } else if (!m_Badekas && v.computation == 1) {
        text = 16638;
        shift = CS_7pInit(&src, &dst);
    } else if (m_Badekas && v.computation == 2) {
        text = 16639;
        shift = CS_moInit(&src, &dst);
    } else if (m_Badekas && v.computation == 3) {
        // The ten-parameter form also needs the point about which the rotation is made.
        src.xtra[0] = v.XP;
        src.xtra[1] = v.YP;
        src.xtra[2] = v.ZP;
        text = 16640;
        shift = CS_10pInit(&src, &dst);
    }
    if (!shift)
        return 0;
    methodName = rtcmText(text);
    valid = 1;
    return 1;
}

int CRTCMDatumShift::Apply(double& latitude, double& longitude, double& height, double& at, double& bt,
                           int& heightIndicator) const
{
    if (!valid)
        return 0;
    // The target axes and the height indicator are handed out before the conversion, so the caller
    // has them even if the conversion then fails.
    heightIndicator = values.heightIndicator;
    at = values.at;
    bt = values.bt;
    if (!shift)
        return 0;
    // The library takes longitude before latitude. The separate output array keeps the caller's
    // coordinates unchanged unless the call succeeds.
    const double ll[3] = {longitude, latitude, height};
    double out[3];
    int rc = -1;
    // The forward call must belong to the Init call that made the shift; both are chosen by the
    // same computation number.
    switch (values.computation) {
    case 0: rc = CS_bw3dFowrd(out, ll, shift); break;
    case 1: rc = CS_7p3dFowrd(out, ll, shift); break;
    case 2: rc = CS_mo3dFowrd(out, ll, shift); break;
    case 3: rc = CS_10p3dFowrd(out, ll, shift); break;
    default: break;
    }
    if (rc != 0)
        return 0;
    longitude = out[0];
    latitude = out[1];
    height = out[2];
    return 1;
}

// --- projections ------------------------------------------------------------------

namespace {

template <class Fill>
int projectWith(RtcmPreparedProjection& cache, unsigned short code, int (*setup)(CsCsprm*),
                int (*forward)(const CsProjection*, double*, const double*), Fill fill,
                double latitude, double longitude, double at, double et, double& northing, double& easting)
{
    // Setup is repeated only when the target ellipsoid changes. The projection's own parameters
    // are not compared, so they must not change while the cache is kept; Clear replaces the whole
    // object, cache included.
    if (!cache.ready || cache.a != at || cache.e != et) {
        // Marked unready first, so that a failed setup is not taken for a prepared projection by
        // the next call.
        cache.ready = false;
        std::memset(&cache.prm, 0, sizeof cache.prm);
        cache.prm.prj_code = code;
        cache.prm.csdef.scale = 1.0;
        // fill runs after the memset, which would otherwise wipe the message's parameters, and
        // before setup, which reads them.
        fill(cache.prm.csdef);
        cache.prm.datum.e_rad = at;
        cache.prm.datum.ecent = et;
        if (!(at > 0.0) || setup(&cache.prm) != 0)
            return 0;
        cache.a = at;
        cache.e = et;
        cache.ready = true;
    }
    // Longitude goes in first and easting comes out first, the reverse of this function's own
    // argument order.
    const double ll[2] = {longitude, latitude};
    double xy[2];
    if (forward(&cache.prm.proj, xy, ll) != 0)
        return 0;
    easting = xy[0];
    northing = xy[1];
    return 1;
}

} // namespace

void CRTCM1025::Clear()
{
    *this = CRTCM1025();
}

int CRTCM1025::Set(int id, int type, double lat, double lon, double k, double n, double e)
{
    if (valid && id == systemId)
        return 1;
    Clear();
    systemId = id;
    projectionType = type;
    latitude = lat;
    longitude = lon;
    scale = k;
    falseNorthing = n;
    falseEasting = e;
    // Type 1 is the one form Project can compute. Another type keeps its fields for reading but
    // leaves valid at 0.
    if (type != 1)
        return 0;
    methodName = rtcmText(16641);
    valid = 1;
    return 1;
}

int CRTCM1025::Project(double lat, double lon, double at, double et, double& n, double& e) const
{
    if (!valid || projectionType != 1)
        return 0;
    // The projection is set up on the datum message's target ellipsoid, not on one of its own. The
    // lambda runs only when the cache has to be rebuilt.
    return projectWith(m_Prepared, cs_PRJCOD_TRMER, CStrmerS, CStrmerF, [this](CsCsdef& d) {
        d.prj_prm1 = longitude;
        d.org_lat = latitude;
        d.x_off = falseEasting;
        d.y_off = falseNorthing;
        d.scl_red = scale;
    }, lat, lon, at, et, n, e);
}

void CRTCM1026::Clear()
{
    *this = CRTCM1026();
}

int CRTCM1026::Set(int id, int type, double lat, double lon, double p1, double p2, double n, double e)
{
    // The same rule as for the datum messages: a known system id is accepted as it stands, without
    // comparing the parameters.
    if (valid && id == systemId)
        return 1;
    Clear();
    systemId = id;
    projectionType = type;
    latitude = lat;
    longitude = lon;
    parallel1 = p1;
    parallel2 = p2;
    northing = n;
    easting = e;
    // The message carries no scale for the one-parallel form: refused rather
    // than projected with a zero scale.
    if (type != 4)
        return 0;
    methodName = rtcmText(16643);
    valid = 1;
    return 1;
}

int CRTCM1026::Project(double lat, double lon, double at, double et, double& n, double& e) const
{
    if (!valid || projectionType != 4)
        return 0;
    // The two standard parallels fix the scale, so none is passed, unlike in the other two
    // projections.
    return projectWith(m_Prepared, cs_PRJCOD_LM2SP, CSlmbrtS, CSlmbrtF, [this](CsCsdef& d) {
        d.prj_prm1 = parallel1;
        d.prj_prm2 = parallel2;
        d.org_lng = longitude;
        d.org_lat = latitude;
        d.x_off = easting;
        d.y_off = northing;
    }, lat, lon, at, et, n, e);
}

void CRTCM1027::Clear()
{
    *this = CRTCM1027();
}

int CRTCM1027::Set(int id, int type, int rect, double lat, double lon, double az, double diff, double kPpm, double n,
                   double e)
{
    if (valid && id == systemId)
        return 1;
    Clear();
    systemId = id;
    projectionType = type;
    rectification = rect;
    latitude = lat;
    longitude = lon;
    azimuth = az;
    skewDifference = diff;
    scalePpm = kPpm;
    northing = n;
    easting = e;
    // As with the other projections, one type is supported here, and the rest are stored without
    // becoming valid.
    if (type != 7)
        return 0;
    methodName = rtcmText(16644);
    valid = 1;
    return 1;
}

int CRTCM1027::Project(double lat, double lon, double at, double et, double& n, double& e) const
{
    if (!valid || projectionType != 7)
        return 0;
    return projectWith(m_Prepared, cs_PRJCOD_RSKEWC, CSoblqmS, CSoblqmF, [this](CsCsdef& d) {
        d.prj_prm1 = longitude;
        d.prj_prm2 = latitude;
        d.prj_prm3 = azimuth;
        // The grid is turned from the initial line's azimuth by the sent
        // difference; without it the grid would be turned by that angle.
        d.prj_prm4 = skewDifference;
        d.x_off = easting;
        d.y_off = northing;
        // The scale was kept in parts per million: 999600 becomes 0.9996.
        d.scl_red = scalePpm * 0.000001;
    }, lat, lon, at, et, n, e);
}

// --- residual grids ------------------------------------------------------------------

int CRTCMInterpolation::FindCell(double x, double y) const
{
    // The 16 points form three by three cells around the centre x0, y0, so the grid reaches 1.5
    // steps to each side. A point outside gives 0, and so does a NaN, because its comparisons are
    // false.
    if (!(x >= x0 - 1.5 * dx && x <= x0 + 1.5 * dx && y >= y0 - 1.5 * dy && y <= y0 + 1.5 * dy))
        return 0;
    // Cells are numbered 1 to 9 by rows from the north-west. With x0 = y0 = 0 and steps of 10, the
    // point (3, 12) has column 1 and row 0, so cell 2. A point on a shared edge belongs to the
    // cell west or south of it.
    const int cb = x <= x0 - 0.5 * dx ? 0 : (x <= x0 + 0.5 * dx ? 1 : 2);
    const int rb = y <= y0 - 0.5 * dy ? 2 : (y <= y0 + 0.5 * dy ? 1 : 0);
    return 1 + 3 * rb + cb;
}

int CRTCMInterpolation::GetCellBounds(int n, double& xw, double& xe, double& ys, double& yn) const
{
    // Also catches the 0 that FindCell returns for a point outside, so GetBilinearCorners needs no
    // test of its own.
    if (n < 1 || n > 9)
        return 0;
    // Cell 6 has row 1 and column 2: it starts half a step east of the centre, and its north edge
    // lies half a step north of it.
    const int rb = (n - 1) / 3, cb = (n - 1) % 3;
    xw = x0 + (cb - 1.5) * dx;
    xe = xw + dx;
    yn = y0 + (1.5 - rb) * dy;
    ys = yn - dy;
    return 1;
}

double CRTCMInterpolation::Quadratic(double t, double f0, double f1, double f2)
{
    // Newton's forward differences through the values at t = 0, 1 and 2. For 1, 2, 5 and t = 1.5
    // the differences are 1 and 2, and the result is 1 + 1.5 + 0.75 = 3.25.
    const double d1 = f1 - f0;
    const double d2 = (f2 - f1) - d1;
    return f0 + t * d1 + t * (t - 1.0) / 2.0 * d2;
}

int CRTCMInterpolation::GetBilinearCorners(double x, double y, const std::vector<double>& g, double& xw, double& xe,
                                           double& ys, double& yn, double& sw, double& se, double& nw,
                                           double& ne) const
{
    if (g.size() != 16)
        return 0;
    const int n = FindCell(x, y);
    if (!GetCellBounds(n, xw, xe, ys, yn))
        return 0;
    // A row has three cells but four points, so the cell number cannot serve as the index. Cell 5
    // gives k = 5, with north corners g[5] and g[6] and south corners g[9] and g[10].
    const int k = 4 * ((n - 1) / 3) + (n - 1) % 3;
    nw = g[k];
    ne = g[k + 1];
    sw = g[k + 4];
    se = g[k + 5];
    return 1;
}

int CRTCMInterpolation::Bilinear(double x, double y, const std::vector<double>& g, double& value) const
{
    double xw, xe, ys, yn, sw, se, nw, ne;
    if (!GetBilinearCorners(x, y, g, xw, xe, ys, yn, sw, se, nw, ne))
        return 0;
    const double area = (xe - xw) * (yn - ys);
    // A grid with a zero step has cells without area and cannot be divided by.
    if (std::fabs(area) <= 1e-7)
        return 0;
    // Each corner is weighted by the part of the cell opposite to it. At the south-west corner its
    // own weight is the full area and the others are 0.
    value = (sw * (xe - x) * (yn - y) + se * (x - xw) * (yn - y) + nw * (xe - x) * (y - ys) +
             ne * (x - xw) * (y - ys)) / area;
    return 1;
}

int CRTCMInterpolation::GetBiquadraticBlock(double x, double y, const std::vector<double>& g, double& p, double& q,
                                            double block[9]) const
{
    if (g.size() != 16)
        return 0;
    const int n = FindCell(x, y);
    if (n == 0 || !(dx != 0.0 && dy != 0.0))
        return 0;
    // Rows from the north, columns from the west, of the block's first point.
    const int row = (n == 1 || n == 2 || n == 3 || n == 4) ? 0 : 1;
    // A quadratic needs three points each way, so a block of nine is picked that contains the
    // cell. Cell 5 takes row 1 and column 1, the block in the south-east.
    const int col = (n == 1 || n == 2 || n == 4 || n == 7) ? 0 : 1;
    const double xb = x0 + (col - 1.5) * dx;
    // row counts from the north, so the block's south edge is two rows further down. p and q are
    // steps from its south-west point and run from 0 to 2. The middle of cell 5 has p = 0.5 and q
    // = 1.5.
    const double yb = y0 + (1.5 - (row + 2)) * dy;
    p = (x - xb) / dx;
    q = (y - yb) / dy;
    // block[3 * i + j]: row i from the south, column j from the west.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            block[3 * i + j] = g[4 * (row + 2 - i) + col + j];
    return 1;
}

int CRTCMInterpolation::Biquadratic(double x, double y, const std::vector<double>& g, double& value) const
{
    double p, q, b[9];
    if (!GetBiquadraticBlock(x, y, g, p, q, b))
        return 0;
    // First along the three rows from west to east, then once through the three results from south
    // to north.
    const double r0 = Quadratic(p, b[0], b[1], b[2]);
    const double r1 = Quadratic(p, b[3], b[4], b[5]);
    const double r2 = Quadratic(p, b[6], b[7], b[8]);
    value = Quadratic(q, r0, r1, r2);
    return 1;
}

int CRTCMInterpolation::Bicubic(double x, double y, const std::vector<double>& g, double& value) const
{
    // Only the centre cell is served: the cross derivatives at its corners use the neighbours on
    // all sides, which a border cell does not have.
    if (g.size() != 16 || FindCell(x, y) != 5 || !(dx != 0.0 && dy != 0.0))
        return 0;
    // The first digit is the step east and the second the step north, so f00 is the south-west
    // corner and f11 the north-east one.
    const double f00 = g[9], f10 = g[10], f01 = g[5], f11 = g[6];
    // Slopes come from three points, forward at the west corners and backward at the east ones.
    // They are per grid step, not per unit of x, which matches t and u running from 0 to 1.
    const double fx00 = (-3 * g[9] + 4 * g[10] - g[11]) / 2, fx10 = (g[8] - 4 * g[9] + 3 * g[10]) / 2;
    const double fx01 = (-3 * g[5] + 4 * g[6] - g[7]) / 2, fx11 = (g[4] - 4 * g[5] + 3 * g[6]) / 2;
    const double fy00 = (-3 * g[9] + 4 * g[5] - g[1]) / 2, fy10 = (-3 * g[10] + 4 * g[6] - g[2]) / 2;
    const double fy01 = (g[13] - 4 * g[9] + 3 * g[5]) / 2, fy11 = (g[14] - 4 * g[10] + 3 * g[6]) / 2;
    // Cross derivatives are central differences over the four diagonal neighbours: for g[9] these
    // are g[6], g[4], g[14] and g[12].
    const double fxy00 = (g[6] - g[4] - g[14] + g[12]) / 4, fxy10 = (g[7] - g[5] - g[15] + g[13]) / 4;
    const double fxy01 = (g[2] - g[0] - g[10] + g[8]) / 4, fxy11 = (g[3] - g[1] - g[11] + g[9]) / 4;
    // Cell 5 runs from one to two steps east and north of the grid's
    // south-west point; measuring from its own corner keeps its east and north
    // edges at t = 1 and u = 1 rather than wrapping them to 0.
    const double t = (x - (x0 - 1.5 * dx)) / dx - 1.0;
    const double u = (y - (y0 - 1.5 * dy)) / dy - 1.0;
    // Each row of M gives one power of t, from the constant up to the cube, in terms of the two
    // end values and the two end slopes. F must keep that order in both directions: values first,
    // then slopes.
    static constexpr double M[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {-3, 3, -2, -1}, {2, -2, 1, 1}};
    const double F[4][4] = {{f00, f01, fy00, fy01}, {f10, f11, fy10, fy11}, {fx00, fx01, fxy00, fxy01},
                            {fx10, fx11, fxy10, fxy11}};
    double MF[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                MF[i][j] += M[i][k] * F[k][j];
    double A[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                A[i][j] += MF[i][k] * M[j][k];
    double sum = 0.0, ti = 1.0;
    // ti and uj carry the powers of t and u along. At t = u = 0 only A[0][0] remains, which is
    // f00, so the surface passes through the corner value.
    for (int i = 0; i < 4; ++i, ti *= t) {
        double uj = 1.0;
        for (int j = 0; j < 4; ++j, uj *= u)
            sum += A[i][j] * ti * uj;
    }
    value = sum;
    return 1;
}

int CRTCMInterpolation::Interpolate(int method, double x, double y, const std::vector<double>& values,
                                    double& value) const
{
    // The method comes from a 2-bit field, so 3 can arrive; it is refused here and not at Set.
    switch (method) {
    case 0: return Bilinear(x, y, values, value);
    case 1: return Biquadratic(x, y, values, value);
    case 2: return Bicubic(x, y, values, value);
    default: return 0;
    }
}

void CRTCMGrid::Clear()
{
    valid = 0;
    systemId = horizontalShift = verticalShift = 0;
    origin1 = origin2 = spacing1 = spacing2 = mean1 = mean2 = meanHeight = 0;
    first.clear();
    second.clear();
    heights.clear();
    horizontalMethod = verticalMethod = horizontalQuality = verticalQuality = julianDay = 0;
    // The geometry is derived from the origins and steps, so it is reset together with them.
    geometry = CRTCMInterpolation();
}

int CRTCMGrid::Set(int id, int horizontal, int vertical, double o1, double o2, double s1, double s2, double m1,
                   double m2, double mh, const std::vector<double>& r1, const std::vector<double>& r2,
                   const std::vector<double>& rh, int hMethod, int vMethod, int hQuality, int vQuality, int jd)
{
    // A grid whose system id is already held is kept as it is, and the arrays passed in are not
    // compared.
    if (valid && id == systemId)
        return 1;
    Clear();
    systemId = id;
    horizontalShift = horizontal;
    verticalShift = vertical;
    origin1 = o1;
    origin2 = o2;
    spacing1 = s1;
    spacing2 = s2;
    mean1 = m1;
    mean2 = m2;
    meanHeight = mh;
    first = r1;
    second = r2;
    heights = rh;
    horizontalMethod = hMethod;
    verticalMethod = vMethod;
    horizontalQuality = hQuality;
    verticalQuality = vQuality;
    julianDay = jd;
    // The first value of a pair is latitude or northing and the second longitude or easting, so
    // the pairs cross over here: x is the second, y the first.
    geometry.x0 = o2;
    geometry.y0 = o1;
    geometry.dx = s2;
    geometry.dy = s1;
    valid = 1;
    return 1;
}

int CRTCMGrid::ApplyAt(double x, double y, double& r1, double& r2, double& rh, bool& horizontalDone) const
{
    int result = 1;
    // The flag is needed beside the result: if the vertical part fails after the horizontal one
    // worked, the result is 0 although r1 and r2 are set.
    horizontalDone = false;
    if (horizontalShift == 1) {
        double v1, v2;
        // Both components are interpolated before either is written, so a failure does not leave
        // half a correction.
        if (!geometry.Interpolate(horizontalMethod, x, y, first, v1) ||
            !geometry.Interpolate(horizontalMethod, x, y, second, v2))
            return 0;
        // The grid holds deviations from a mean sent once: a mean of 0.12 and an interpolated 0.03
        // give a shift of 0.15.
        r1 = v1 + mean1;
        r2 = v2 + mean2;
        horizontalDone = true;
    }
    // With neither shift flagged, nothing is written and the result stays 1.
    if (verticalShift == 1) {
        double v;
        result = geometry.Interpolate(verticalMethod, x, y, heights, v);
        if (result == 1)
            rh = v + meanHeight;
    }
    return result;
}

int CRTCM1023::Apply(double latitude, double longitude, double& dLat, double& dLon, double& dh) const
{
    bool horizontalDone = false;
    double r1 = 0, r2 = 0;
    // The grid works in arc-seconds and the caller in degrees: latitude 50 is looked up at 180000,
    // and a residual of 0.0036 comes back as 0.000001 degrees. The height residual needs no
    // conversion.
    const int result = ApplyAt(longitude * 3600.0, latitude * 3600.0, r1, r2, dh, horizontalDone);
    if (horizontalDone) {
        dLat = r1 / 3600.0;
        dLon = r2 / 3600.0;
    }
    return result;
}

int CRTCM1024::Apply(double northing, double easting, double& dN, double& dE, double& dh) const
{
    bool horizontalDone = false;
    // Plane coordinates and residuals are already in the grid's unit. Easting goes first because
    // it is the grid's x.
    return ApplyAt(easting, northing, dN, dE, dh, horizontalDone);
}

// --- the set -------------------------------------------------------------------

CRTCMTransformaitonMessages::CRTCMTransformaitonMessages()
{
    Reset();
}

CRTCMTransformaitonMessages::~CRTCMTransformaitonMessages()
{
    Reset();
}

void CRTCMTransformaitonMessages::Reset()
{
    std::lock_guard lock(m_Lock);
    ResetLocked();
}

void CRTCMTransformaitonMessages::ResetLocked()
{
    // The caller must hold the lock. Buffered stream bytes are left alone, so a frame that was
    // half received before the reset can still be completed.
    m_Received = 0;
    m1021.Clear();
    m1022.Clear();
    m1023.Clear();
    m1024.Clear();
    m1025.Clear();
    m1026.Clear();
    m1027.Clear();
}

int CRTCMTransformaitonMessages::Received() const
{
    std::lock_guard lock(m_Lock);
    return m_Received;
}

int CRTCMTransformaitonMessages::BufferedBytes() const
{
    std::lock_guard lock(m_Lock);
    return m_Frames.Count();
}

double CRTCMTransformaitonMessages::GetEccentricity(double a, double b)
{
    return eccentricity(a, b);
}

int CRTCMTransformaitonMessages::ApplyDatumShift(double& latitude, double& longitude, double& height)
{
    std::lock_guard lock(m_Lock);
    // 1021 wins when both datum messages have been received; 1022 is not tried as a second choice
    // if 1021 fails.
    const CRTCMDatumShift* datum = (m_Received & RtcmBit1021) ? static_cast<const CRTCMDatumShift*>(&m1021)
                                   : (m_Received & RtcmBit1022) ? static_cast<const CRTCMDatumShift*>(&m1022)
                                                                : nullptr;
    if (!datum)
        return 0;
    const double h = height;
    double at = 0, bt = 0;
    int indicator = 0;
    const int result = datum->Apply(latitude, longitude, height, at, bt, indicator);
    // With indicator 0 or 2 the height that the shift computed is not wanted, so the caller's own
    // is put back. With 1 or 3 the computed one stays.
    if (result == 1 && (indicator == 0 || indicator == 2))
        height = h;
    return result;
}

int CRTCMTransformaitonMessages::ApplyProjection(double latitude, double longitude, double& northing, double& easting)
{
    std::lock_guard lock(m_Lock);
    const CRTCMDatumShift* datum = (m_Received & RtcmBit1021) ? static_cast<const CRTCMDatumShift*>(&m1021)
                                   : (m_Received & RtcmBit1022) ? static_cast<const CRTCMDatumShift*>(&m1022)
                                                                : nullptr;
    if (!datum)
        return 0;
    // The projection works on the target ellipsoid of the datum message, so without 1021 or 1022
    // nothing can be projected.
    const double at = datum->values.at, bt = datum->values.bt;
    // Keeps the root in eccentricity real and refuses axes that do not form an ellipsoid.
    if (!(at > 0.0 && bt > 0.0 && bt <= at))
        return 0;
    const double et = eccentricity(at, bt);
    // The first projection received, in number order, decides the result; a failure does not fall
    // through to the next.
    if (m_Received & RtcmBit1025)
        return m1025.Project(latitude, longitude, at, et, northing, easting);
    if (m_Received & RtcmBit1026)
        return m1026.Project(latitude, longitude, at, et, northing, easting);
    if (m_Received & RtcmBit1027)
        return m1027.Project(latitude, longitude, at, et, northing, easting);
    return 0;
}

int CRTCMTransformaitonMessages::ApplyEllipsoidalResiduals(double& latitude, double& longitude)
{
    std::lock_guard lock(m_Lock);
    // Having no grid counts as success with nothing to add, so a chain of steps can go on. A
    // failed lookup returns another result and leaves the coordinates alone.
    if (!(m_Received & RtcmBit1023))
        return 1;
    double dLat = 0, dLon = 0, dh = 0;
    const int result = m1023.Apply(latitude, longitude, dLat, dLon, dh);
    if (result == 1) {
        latitude += dLat;
        longitude += dLon;
    }
    return result;
}

int CRTCMTransformaitonMessages::ApplyPlaneResiduals(double& northing, double& easting)
{
    std::lock_guard lock(m_Lock);
    // The same convention as for the ellipsoidal grid: no 1024 means no correction, not a failure.
    if (!(m_Received & RtcmBit1024))
        return 1;
    double dN = 0, dE = 0, dh = 0;
    const int result = m1024.Apply(northing, easting, dN, dE, dh);
    if (result == 1) {
        northing += dN;
        easting += dE;
    }
    return result;
}

int CRTCMTransformaitonMessages::GetEllipsoidalHeightResidual(double latitude, double longitude, double& residual)
{
    std::lock_guard lock(m_Lock);
    // Here a missing grid gives 0, unlike in ApplyEllipsoidalResiduals, because the caller asks
    // for a number and must know that there is none.
    if (!(m_Received & RtcmBit1023) || m1023.verticalShift != 1)
        return 0;
    double dLat = 0, dLon = 0, dh = 0;
    // Apply also runs the horizontal part if that is flagged, and its failure fails the height
    // too. residual is written only on success.
    const int result = m1023.Apply(latitude, longitude, dLat, dLon, dh);
    if (result == 1)
        residual = dh;
    return result;
}

int CRTCMTransformaitonMessages::GetPlaneHeightResidual(double northing, double easting, double& residual)
{
    std::lock_guard lock(m_Lock);
    // A grid that carries no height shift is treated like a missing one, so residual keeps the
    // caller's value.
    if (!(m_Received & RtcmBit1024) || m1024.verticalShift != 1)
        return 0;
    double dN = 0, dE = 0, dh = 0;
    const int result = m1024.Apply(northing, easting, dN, dE, dh);
    if (result == 1)
        residual = dh;
    return result;
}

const CRTCMDatumShift* CRTCMTransformaitonMessages::DatumInUse() const
{
    // The caller must hold the lock. Beyond the received bit the message must still be valid, and
    // the pointer refers to a member of this set, so it is for use under that lock.
    if ((m_Received & RtcmBit1021) && m1021.valid)
        return &m1021;
    if ((m_Received & RtcmBit1022) && m1022.valid)
        return &m1022;
    return nullptr;
}

bool CRTCMTransformaitonMessages::IsMessageUtilized(int bits)
{
    std::lock_guard lock(m_Lock);
    const CRTCMDatumShift* datum = DatumInUse();
    if (!datum)
        return false;
    const int u = datum->values.utilized;
    // The bits asked for must be present together: with 20 announced, asking for 4 gives true and
    // asking for 12 gives false. An announcement of 0 gives false whatever is asked.
    return u != 0 && (u & bits) == bits;
}

QString CRTCMTransformaitonMessages::GetTargetSystemText(QString& text)
{
    std::lock_guard lock(m_Lock);
    // The placeholder is set first and stays if no datum message is in use. The text is given both
    // in the argument and as the result.
    text = rtcmText(26745);
    if (const CRTCMDatumShift* datum = DatumInUse())
        text = datum->values.targetName;
    return text;
}

QString CRTCMTransformaitonMessages::GetDatumShiftText(QString& text)
{
    std::lock_guard lock(m_Lock);
    text = rtcmText(26745);
    // Tests the two messages itself and not through DatumInUse, because the message number becomes
    // part of the text.
    if ((m_Received & RtcmBit1021) && m1021.valid)
        text = m1021.methodName + QStringLiteral(" (1021)");
    else if ((m_Received & RtcmBit1022) && m1022.valid)
        text = m1022.methodName + QStringLiteral(" (1022)");
    return text;
}

QString CRTCMTransformaitonMessages::ResidualText(bool vertical) const
{
    auto indicator = [vertical](const CRTCMGrid& g) { return vertical ? g.verticalShift : g.horizontalShift; };
    // A grid that has arrived decides by its own indicator, 1023 before 1024; the number is shown
    // only when its shift applies.
    if ((m_Received & RtcmBit1023) && m1023.valid)
        return indicator(m1023) == 1 ? rtcmText(16645) + QStringLiteral(" (1023)") : rtcmText(16646);
    if ((m_Received & RtcmBit1024) && m1024.valid)
        return indicator(m1024) == 1 ? rtcmText(16645) + QStringLiteral(" (1024)") : rtcmText(16646);
    const CRTCMDatumShift* datum = DatumInUse();
    // Without a grid, the datum message may still say that none will come, which reads as not
    // applied. If a grid is announced but has not arrived, the placeholder shows that the answer
    // is open.
    if (datum && !(datum->values.utilized & (RtcmBit1023 | RtcmBit1024)))
        return rtcmText(16646);
    return rtcmText(26745);
}

QString CRTCMTransformaitonMessages::GetHorizontalResidualText(QString& text)
{
    std::lock_guard lock(m_Lock);
    text = ResidualText(false);
    return text;
}

QString CRTCMTransformaitonMessages::GetVerticalResidualText(QString& text)
{
    std::lock_guard lock(m_Lock);
    text = ResidualText(true);
    return text;
}

QString CRTCMTransformaitonMessages::GetProjectionText(QString& text)
{
    std::lock_guard lock(m_Lock);
    text = rtcmText(26745);
    const CRTCMDatumShift* datum = DatumInUse();
    // Follows the same order as ApplyProjection, so the name shown belongs to the projection that
    // is used. The last branch tells a projection that was not announced from one still awaited.
    if ((m_Received & RtcmBit1025) && m1025.valid)
        text = m1025.methodName + QStringLiteral(" (1025)");
    else if ((m_Received & RtcmBit1026) && m1026.valid)
        text = m1026.methodName + QStringLiteral(" (1026)");
    else if ((m_Received & RtcmBit1027) && m1027.valid)
        text = m1027.methodName + QStringLiteral(" (1027)");
    else if (datum && !(datum->values.utilized & (RtcmBit1025 | RtcmBit1026 | RtcmBit1027)))
        text = rtcmText(16646);
    return text;
}
