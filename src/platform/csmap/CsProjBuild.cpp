#include "platform/csmap/CsProjBuild.h"

#include "platform/csmap/CsDictionary.h"

#include <proj.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

namespace csmap {

namespace {

constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kDeg = M_PI / 180.0;

// Operations by text, least recently used first out. Set-ups and shift
// handles keep the text, not the operation, so dropping one never leaves a
// holder with a dangling pointer; every use runs under the library lock.
class OperationCache
{
public:
    static constexpr std::size_t kLimit = 64;

    // The operation of the text asked last is kept aside: a caller converting
    // many positions in one system asks for the same text each time, and
    // need not build and hash a string for every one.
    PJ *get(const char *text)
    {
        if (m_lastPj && std::strcmp(text, m_lastText.c_str()) == 0)
            return m_lastPj;
        return get(std::string(text));
    }

    PJ *get(const std::string &text)
    {
        PJ *pj = find(text);
        m_lastText = text;
        m_lastPj = pj;
        return pj;
    }

    void clear()
    {
        m_lastPj = nullptr;
        for (auto &entry : m_order)
            proj_destroy(entry.second);
        m_order.clear();
        m_index.clear();
    }

    std::size_t size() const { return m_order.size(); }

private:
    PJ *find(const std::string &text)
    {
        auto it = m_index.find(text);
        if (it != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, it->second);
            return it->second->second;
        }
        PJ *pj = proj_create(PJ_DEFAULT_CTX, text.c_str());
        if (!pj) {
            const int e = proj_context_errno(PJ_DEFAULT_CTX);
            setError(cs_ERR_PROJECTION_SETUP,
                     std::string("The projection cannot be set up: ") + proj_context_errno_string(PJ_DEFAULT_CTX, e));
            return nullptr;
        }
        while (m_order.size() >= kLimit) {
            if (m_order.back().second == m_lastPj)
                m_lastPj = nullptr;
            proj_destroy(m_order.back().second);
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(text, pj);
        m_index.emplace(text, m_order.begin());
        return pj;
    }

    using Order = std::list<std::pair<std::string, PJ *>>;
    Order m_order;
    std::unordered_map<std::string, Order::iterator> m_index;
    std::string m_lastText;
    PJ *m_lastPj = nullptr;
};

// Never destroyed: a static object's destructor elsewhere may convert
// positions or release the library during exit, after this file's statics
// are gone. The operations it holds are freed by releaseOperations only.
OperationCache &operations()
{
    static OperationCache *cache = new OperationCache;
    return *cache;
}

PJ *operationFor(const std::string &text) { return operations().get(text); }

PJ *operationFor(const char *text) { return text && *text ? operations().get(text) : nullptr; }

std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string ellipsoidText(double a, double flat)
{
    if (flat > 0.0)
        return " +a=" + num(a) + " +rf=" + num(1.0 / flat);
    return " +R=" + num(a);
}

double flatFromEcc(double ecent)
{
    // e^2 = 2f - f^2  ->  f = 1 - sqrt(1 - e^2)
    return 1.0 - std::sqrt(1.0 - ecent * ecent);
}

double metresPerUnit(const CsCsdef &d)
{
    if (d.scale > 0.0)
        return 1.0 / d.scale;
    // Set-ups filled by hand may leave the unit empty: metres then.
    double unit = d.unit_scl > 0.0 ? d.unit_scl : (d.unit[0] ? unitFactor(d.unit) : 1.0);
    if (unit <= 0.0)
        return 0.0;
    return unit * (d.map_scl > 0.0 ? d.map_scl : 1.0);
}

bool allZero(const CsDatum &d)
{
    return d.delta_X == 0.0 && d.delta_Y == 0.0 && d.delta_Z == 0.0 && d.rot_X == 0.0 && d.rot_Y == 0.0 &&
           d.rot_Z == 0.0 && d.bwscale == 0.0;
}

// NAD 83 and WGS 84 (5, 6) shift by their three translations, which are
// zero on the predefined datums but may be set on a user's copy.
bool nullTechnique(int t)
{
    return t == 0 || t == 19 || t == 24;
}

std::string helmertText(const CsDatum &d, bool rotations, bool scale, bool badekas)
{
    std::string s = " +proj=helmert +x=" + num(d.delta_X) + " +y=" + num(d.delta_Y) + " +z=" + num(d.delta_Z);
    if (scale)
        s += " +s=" + num(d.bwscale);
    if (rotations)
        s += " +rx=" + num(d.rot_X) + " +ry=" + num(d.rot_Y) + " +rz=" + num(d.rot_Z) + " +convention=coordinate_frame";
    if (badekas) {
        s = " +proj=molobadekas +x=" + num(d.delta_X) + " +y=" + num(d.delta_Y) + " +z=" + num(d.delta_Z) +
            " +s=" + num(d.bwscale) + " +rx=" + num(d.rot_X) + " +ry=" + num(d.rot_Y) + " +rz=" + num(d.rot_Z) +
            " +px=" + num(d.xtra[0]) + " +py=" + num(d.xtra[1]) + " +pz=" + num(d.xtra[2]) +
            " +convention=coordinate_frame";
    }
    return s;
}

// Pipeline steps from geodetic radians on the datum to geodetic radians on
// WGS 84; empty text with ok for a datum that needs no shift.
std::string toWgs84Steps(const CsDatum &d, ShiftMethod method, bool &ok)
{
    ok = true;
    int t = d.to84_via;
    if (method == ShiftMethod::Helmert7)
        t = 9;
    else if (method == ShiftMethod::Molodensky)
        t = 1;
    else if (method == ShiftMethod::MolodenskyBadekas)
        t = 29;
    else if (nullTechnique(t) || allZero(d))
        return {};
    const std::string cart = " +step +proj=cart" + ellipsoidText(d.e_rad, d.flat);
    const std::string wgsCart = " +step +inv +proj=cart" + ellipsoidText(kWgs84A, kWgs84F);
    switch (t) {
    case 1:
        return " +step +proj=molodensky" + ellipsoidText(d.e_rad, d.flat) + " +da=" + num(kWgs84A - d.e_rad) +
               " +df=" + num(kWgs84F - d.flat) + " +dx=" + num(d.delta_X) + " +dy=" + num(d.delta_Y) +
               " +dz=" + num(d.delta_Z);
    case 2: case 4: case 5: case 6: case 7: case 8: case 11: case 17: case 18: case 20:
        return cart + " +step" + helmertText(d, false, false, false) + wgsCart;
    case 3: case 9: case 10: case 14: case 15: case 22:
        return cart + " +step" + helmertText(d, true, true, false) + wgsCart;
    case 12:
        return cart + " +step" + helmertText(d, true, false, false) + wgsCart;
    case 13:
        return cart + " +step" + helmertText(d, false, true, false) + wgsCart;
    case 29:
        return cart + " +step" + helmertText(d, true, true, true) + wgsCart;
    default:
        break;
    }
    ok = false;
    setError(cs_CHK_SHIFT_TECHNIQUE, checkText(cs_CHK_SHIFT_TECHNIQUE));
    return {};
}

std::string degreesPipeline(const std::string &steps)
{
    return "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad" + steps +
           " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
}

// Datum to WGS 84 as an operation on degrees; null when no shift is needed.
bool datumOperation(const CsDatum &d, PJ *&pj)
{
    pj = nullptr;
    bool ok = true;
    const std::string steps = toWgs84Steps(d, ShiftMethod::ByTechnique, ok);
    if (!ok)
        return false;
    if (steps.empty())
        return true;
    pj = operationFor(degreesPipeline(steps));
    return pj != nullptr;
}

} // namespace

std::string datumShiftText(const CsDatum &d)
{
    bool ok = true;
    const std::string steps = toWgs84Steps(d, ShiftMethod::ByTechnique, ok);
    return ok && !steps.empty() ? degreesPipeline(steps) : std::string();
}

std::string projectionText(const CsCsdef &d, double a, double flat, std::string &err)
{
    const CsPrjtab *p = projectionByKey(d.prj_knm);
    if (!p) {
        err = checkText(cs_CHK_PROJECTION);
        return {};
    }
    const std::string ell = ellipsoidText(a, flat);
    const double k = d.scl_red;
    auto kText = [&] { return " +k_0=" + num(k); };
    switch (p->code) {
    case cs_PRJCOD_UNITY:
        return {};
    case cs_PRJCOD_TRMER:
        return "+proj=tmerc +lon_0=" + num(d.prj_prm1) + " +lat_0=" + num(d.org_lat) + kText() + ell;
    case cs_PRJCOD_GAUSSK:
        return "+proj=tmerc +lon_0=" + num(d.prj_prm1) + " +lat_0=" + num(d.org_lat) + " +k_0=1" + ell;
    case cs_PRJCOD_SWISS:
        return "+proj=tmerc +lon_0=" + num(d.prj_prm1) + " +lat_0=0" + kText() + ell;
    case cs_PRJCOD_UTM: {
        const double zone = d.prj_prm1;
        if (zone < 1 || zone > 60 || zone != std::floor(zone)) {
            err = checkText(cs_CHK_UTM_ZONE);
            return {};
        }
        if (d.prj_prm2 != 1.0 && d.prj_prm2 != -1.0) {
            err = checkText(cs_CHK_HEMISPHERE);
            return {};
        }
        return "+proj=utm +zone=" + std::to_string(static_cast<int>(zone)) + (d.prj_prm2 < 0 ? " +south" : "") + ell;
    }
    case cs_PRJCOD_ALBER:
        return "+proj=aea +lat_1=" + num(d.prj_prm1) + " +lat_2=" + num(d.prj_prm2) + " +lon_0=" + num(d.org_lng) +
               " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_LM2SP:
        return "+proj=lcc +lat_1=" + num(d.prj_prm1) + " +lat_2=" + num(d.prj_prm2) + " +lon_0=" + num(d.org_lng) +
               " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_LM1SP:
        return "+proj=lcc +lat_1=" + num(d.org_lat) + " +lat_0=" + num(d.org_lat) + " +lon_0=" + num(d.org_lng) +
               kText() + ell;
    case cs_PRJCOD_HOM1XY:
    case cs_PRJCOD_RSKEWC:
        // With the initial line due east the oblique Mercator is the Swiss
        // form, which PROJ computes with its own formulas.
        if (p->code == cs_PRJCOD_RSKEWC && d.prj_prm3 == 90.0 && d.prj_prm4 == 0.0)
            return "+proj=somerc +lon_0=" + num(d.prj_prm1) + " +lat_0=" + num(d.prj_prm2) + kText() + ell;
        // The fourth parameter turns the rectified grid from the initial
        // line's azimuth to its own angle (RTCM 1027 sends that difference;
        // a Borneo-style grid is turned by some 0.19 degrees).
        if (p->code == cs_PRJCOD_RSKEWC)
            return "+proj=omerc +lonc=" + num(d.prj_prm1) + " +lat_0=" + num(d.prj_prm2) + " +alpha=" +
                   num(d.prj_prm3) + " +gamma=" + num(d.prj_prm3 + d.prj_prm4) + kText() + ell;
        return "+proj=omerc +no_uoff +lonc=" + num(d.prj_prm1) + " +lat_0=" + num(d.prj_prm2) + " +alpha=" +
               num(d.prj_prm3) + " +gamma=" + num(d.prj_prm3) + kText() + ell;
    case cs_PRJCOD_MRCAT:
        return "+proj=merc +lon_0=" + num(d.prj_prm1) + " +lat_ts=" + num(d.prj_prm2) + ell;
    case cs_PRJCOD_AZMED:
        return "+proj=aeqd +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_AZMEA:
        return "+proj=laea +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_PLYCN:
        return "+proj=poly +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_CSINI:
        return "+proj=cass +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + ell;
    case cs_PRJCOD_MILLR:
        return "+proj=mill +lon_0=" + num(d.org_lng) + " +R=" + num(a);
    case cs_PRJCOD_SINUS:
        return "+proj=sinu +lon_0=" + num(d.org_lng) + ell;
    case cs_PRJCOD_EDCYL:
        return "+proj=eqc +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + " +lat_ts=" + num(d.prj_prm1) + ell;
    case cs_PRJCOD_OSTRO:
        return "+proj=sterea +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + kText() + ell;
    case cs_PRJCOD_PSTRO:
        if (std::fabs(d.org_lat) != 90.0) {
            err = checkText(cs_CHK_POLAR_ORIGIN);
            return {};
        }
        return "+proj=stere +lon_0=" + num(d.org_lng) + " +lat_0=" + num(d.org_lat) + kText() + ell;
    case cs_PRJCOD_KROVK:
        // The cone's pole must lie on the central meridian.
        if (d.prj_prm2 != d.org_lng) {
            err = checkText(cs_CHK_POLE_LONGITUDE);
            return {};
        }
        return "+proj=krovak +lat_0=" + num(d.org_lat) + " +lon_0=" + num(d.org_lng) + " +alpha=" +
               num(90.0 - d.prj_prm3) + " +lat_ts=" + num(d.prj_prm1) + kText() + ell;
    default:
        break;
    }
    err = checkText(cs_CHK_PROJECTION);
    return {};
}

bool resolveDatum(const char *key, CsDatum &out)
{
    std::memset(&out, 0, sizeof out);
    const CsDtdef *dt = dictionary().findDatum(key);
    if (!dt) {
        setError(cs_ERR_DATUM_NOT_FOUND,
                 std::string("Datum \"") + (key ? key : "") + "\" was not found in the dictionary.");
        return false;
    }
    const CsEldef *el = dictionary().findEllipsoid(dt->ell_knm);
    if (!el) {
        setError(cs_ERR_ELLIPSOID_NOT_FOUND,
                 std::string("Ellipsoid \"") + dt->ell_knm + "\" of datum \"" + dt->key_nm + "\" was not found.");
        return false;
    }
    copyBounded(out.key_nm, sizeof out.key_nm, dt->key_nm);
    copyBounded(out.ell_knm, sizeof out.ell_knm, dt->ell_knm);
    copyBounded(out.dt_name, sizeof out.dt_name, dt->name);
    copyBounded(out.el_name, sizeof out.el_name, el->name);
    out.e_rad = el->e_rad;
    out.p_rad = el->p_rad;
    out.flat = el->flat;
    out.ecent = el->ecent;
    out.delta_X = dt->delta_X;
    out.delta_Y = dt->delta_Y;
    out.delta_Z = dt->delta_Z;
    out.rot_X = dt->rot_X;
    out.rot_Y = dt->rot_Y;
    out.rot_Z = dt->rot_Z;
    out.bwscale = dt->bwscale;
    out.xtra[0] = dt->xtra[0];
    out.xtra[1] = dt->xtra[1];
    out.xtra[2] = dt->xtra[2];
    out.to84_via = dt->to84_via;
    return true;
}

bool buildParameters(const char *key, CsCsprm &out)
{
    std::memset(&out, 0, sizeof out);
    const CsCsdef *def = dictionary().findSystem(key);
    if (!def) {
        setError(cs_ERR_SYSTEM_NOT_FOUND,
                 std::string("Coordinate system \"") + (key ? key : "") + "\" was not found in the dictionary.");
        return false;
    }
    out.csdef = *def;
    if (def->dat_knm[0]) {
        if (!resolveDatum(def->dat_knm, out.datum))
            return false;
    } else {
        const CsEldef *el = dictionary().findEllipsoid(def->elp_knm);
        if (!el) {
            setError(cs_ERR_ELLIPSOID_NOT_FOUND,
                     std::string("Ellipsoid \"") + def->elp_knm + "\" was not found in the dictionary.");
            return false;
        }
        copyBounded(out.datum.ell_knm, sizeof out.datum.ell_knm, el->key_nm);
        copyBounded(out.datum.el_name, sizeof out.datum.el_name, el->name);
        out.datum.e_rad = el->e_rad;
        out.datum.p_rad = el->p_rad;
        out.datum.flat = el->flat;
        out.datum.ecent = el->ecent;
    }
    if (setupProjection(&out, {}) != 0)
        return false;
    out.prj_code = out.proj.prj_code;
    return true;
}

int setupProjection(CsCsprm *prm, std::initializer_list<unsigned short> allowed)
{
    if (!prm)
        return -1;
    const CsPrjtab *p = projectionByKey(prm->csdef.prj_knm);
    if (!p) {
        // Set-ups called directly name their projection by code.
        p = projectionByCode(prm->prj_code);
        if (p)
            copyBounded(prm->csdef.prj_knm, sizeof prm->csdef.prj_knm, p->key_nm);
    }
    if (!p) {
        setError(cs_CHK_PROJECTION, checkText(cs_CHK_PROJECTION));
        return -1;
    }
    if (allowed.size()) {
        bool ok = false;
        for (unsigned short c : allowed)
            ok = ok || c == p->code;
        if (!ok) {
            setError(cs_CHK_PROJECTION, "The set-up does not serve this projection.");
            return -1;
        }
    }
    CsProjection proj{};
    proj.prj_code = p->code;
    proj.quad = prm->csdef.quad;
    double a = prm->datum.e_rad;
    double flat = prm->datum.flat;
    if (flat == 0.0 && prm->datum.ecent > 0.0)
        flat = flatFromEcc(prm->datum.ecent);
    if (flat == 0.0 && prm->datum.p_rad > 0.0 && a > 0.0)
        flat = 1.0 - prm->datum.p_rad / a;
    if (!(a > 0.0)) {
        setError(cs_CHK_ELLIPSOID_UNKNOWN, checkText(cs_CHK_ELLIPSOID_UNKNOWN));
        return -1;
    }
    if (p->code == cs_PRJCOD_UNITY) {
        proj.toMetre = 1.0;
        prm->proj = proj;
        prm->prj_code = p->code;
        return 0;
    }
    proj.toMetre = metresPerUnit(prm->csdef);
    if (!(proj.toMetre > 0.0)) {
        setError(cs_CHK_UNIT, checkText(cs_CHK_UNIT));
        return -1;
    }
    proj.x_off = prm->csdef.x_off;
    proj.y_off = prm->csdef.y_off;
    if (p->code == cs_PRJCOD_AZMED || p->code == cs_PRJCOD_AZMEA)
        proj.ll_rot = prm->csdef.prj_prm1;
    std::string err;
    const std::string text = projectionText(prm->csdef, a, flat, err);
    if (text.empty()) {
        setError(cs_CHK_PROJECTION, err);
        return -1;
    }
    if (text.size() >= sizeof proj.opText) {
        setError(cs_CHK_PROJECTION, "The projection definition is too long.");
        return -1;
    }
    if (!operationFor(text))
        return -1;
    copyBounded(proj.opText, sizeof proj.opText, text.c_str());
    prm->proj = proj;
    prm->prj_code = p->code;
    return 0;
}

namespace {

// What PROJ gives for a position it cannot take (outside the projection's
// domain, NaN, HUGE_VAL in).
bool failedOnGrid(const PJ_COORD &c)
{
    return !std::isfinite(c.xy.x) || !std::isfinite(c.xy.y) || c.xy.x == HUGE_VAL;
}

PJ_COORD radiansOf(const double ll[2])
{
    PJ_COORD c;
    c.v[0] = ll[0] * kDeg;
    c.v[1] = ll[1] * kDeg;
    c.v[2] = 0.0;
    c.v[3] = 0.0;
    return c;
}

// A grid in metres, unturned, in the first quadrant: PROJ's metres plus the
// false origin, which is all metresToGrid does for it.
bool offsetMetres(const CsProjection &proj)
{
    return proj.toMetre == 1.0 && proj.ll_rot == 0.0 && proj.quad == 1;
}

// PROJ's metres in the block's grid: its unit, rotation, quadrant and false
// origin. A metre grid is not divided by one, which changes no bit.
void metresToGrid(const CsProjection &proj, double x, double y, double xy[2])
{
    if (proj.toMetre != 1.0) {
        x /= proj.toMetre;
        y /= proj.toMetre;
    }
    if (proj.ll_rot != 0.0) {
        const double r = proj.ll_rot * kDeg;
        const double xr = x * std::cos(r) - y * std::sin(r);
        const double yr = x * std::sin(r) + y * std::cos(r);
        x = xr;
        y = yr;
    }
    const int q = proj.quad < 0 ? -proj.quad : proj.quad;
    if (q == 2 || q == 3)
        x = -x;
    if (q == 3 || q == 4)
        y = -y;
    if (proj.quad < 0)
        std::swap(x, y);
    xy[0] = x + proj.x_off;
    xy[1] = y + proj.y_off;
}

void reportToGridFailure() { setError(cs_ERR_TO_GRID, "The position cannot be converted to the grid."); }

void reportFromGridFailure()
{
    setError(cs_ERR_FROM_GRID, "The grid position cannot be converted to latitude and longitude.");
}

bool failedOffGrid(const PJ_COORD &c)
{
    return !std::isfinite(c.lp.lam) || !std::isfinite(c.lp.phi) || c.lp.lam == HUGE_VAL;
}

// The block's grid in PROJ's metres: false origin, quadrant, rotation and
// unit undone, in the inverse order of metresToGrid.
// A plain metre grid is PROJ's own: subtracting zero and multiplying by one
// change no bit of a grid position on its way to PROJ.
bool plainMetres(const CsProjection &proj)
{
    return proj.x_off == 0.0 && proj.y_off == 0.0 && proj.quad == 1 && proj.ll_rot == 0.0 && proj.toMetre == 1.0;
}

PJ_COORD gridToMetres(const CsProjection &proj, const double xy[2])
{
    if (plainMetres(proj))
        return proj_coord(xy[0], xy[1], 0, 0);
    double x = xy[0] - proj.x_off;
    double y = xy[1] - proj.y_off;
    if (proj.quad < 0)
        std::swap(x, y);
    const int q = proj.quad < 0 ? -proj.quad : proj.quad;
    if (q == 2 || q == 3)
        x = -x;
    if (q == 3 || q == 4)
        y = -y;
    if (proj.ll_rot != 0.0) {
        const double r = -proj.ll_rot * kDeg;
        const double xr = x * std::cos(r) - y * std::sin(r);
        const double yr = x * std::sin(r) + y * std::cos(r);
        x = xr;
        y = yr;
    }
    return proj_coord(x * proj.toMetre, y * proj.toMetre, 0, 0);
}

} // namespace

// PROJ clears an operation's error at the start of every forward run, so a
// failed position leaves nothing for the next one to trip on: no reset here.
bool projectForward(const CsProjection &proj, const double ll[2], double xy[2])
{
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        xy[0] = ll[0];
        xy[1] = ll[1];
        // A failure gives its own text, never the one before it.
        if (std::isfinite(ll[0]) && std::isfinite(ll[1]))
            return true;
        reportToGridFailure();
        return false;
    }
    PJ *pj = operationFor(proj.opText);
    if (!pj)
        return false;
    const PJ_COORD c = proj_trans(pj, PJ_FWD, radiansOf(ll));
    if (failedOnGrid(c)) {
        reportToGridFailure();
        return false;
    }
    metresToGrid(proj, c.xy.x, c.xy.y, xy);
    return true;
}

int projectForwardMany(const CsProjection &proj, int count, const double ll[][3], double xy[][3])
{
    int failed = 0;
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        for (int i = 0; i < count; ++i) {
            const double z = ll[i][2];
            if (!projectForward(proj, ll[i], xy[i])) {
                xy[i][0] = xy[i][1] = HUGE_VAL;
                ++failed;
            }
            xy[i][2] = z;
        }
        return failed;
    }
    PJ *pj = operationFor(proj.opText);
    if (!pj)
        return -1;
    // In runs that stay in the cache, turned in place in xy: each position
    // is read whole before its result is written, so xy may be ll.
    constexpr int kRun = 512;
    for (int first = 0; first < count; first += kRun) {
        const int n = std::min(kRun, count - first);
        double(*out)[3] = xy + first;
        for (int i = 0; i < n; ++i) {
            const double *in = ll[first + i];
            const double lam = in[0] * kDeg;
            const double phi = in[1] * kDeg;
            out[i][2] = in[2];
            out[i][0] = lam;
            out[i][1] = phi;
        }
        // PROJ leaves the last position's height and time in arrays of one,
        // HUGE_VAL after a failure: each run gets fresh zeros.
        double zero = 0.0;
        double time = 0.0;
        proj_trans_generic(pj, PJ_FWD, &out[0][0], sizeof out[0], n, &out[0][1], sizeof out[0], n, &zero, 0, 1,
                           &time, 0, 1);
        for (int i = 0; i < n; ++i) {
            PJ_COORD c;
            c.xy.x = out[i][0];
            c.xy.y = out[i][1];
            if (failedOnGrid(c)) {
                out[i][0] = out[i][1] = HUGE_VAL;
                ++failed;
            } else {
                metresToGrid(proj, c.xy.x, c.xy.y, out[i]);
            }
        }
    }
    if (failed)
        reportToGridFailure();
    return failed;
}

bool projectInverse(const CsProjection &proj, const double xy[2], double ll[2])
{
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        ll[0] = xy[0];
        ll[1] = xy[1];
        if (std::isfinite(xy[0]) && std::isfinite(xy[1]))
            return true;
        reportFromGridFailure();
        return false;
    }
    PJ *pj = operationFor(proj.opText);
    if (!pj)
        return false;
    PJ_COORD c = gridToMetres(proj, xy);
    proj_errno_reset(pj);
    c = proj_trans(pj, PJ_INV, c);
    if (failedOffGrid(c)) {
        reportFromGridFailure();
        return false;
    }
    ll[0] = c.lp.lam / kDeg;
    ll[1] = c.lp.phi / kDeg;
    return true;
}

namespace {

// Positions a run of the array calls holds at once: small enough to stay in
// the cache between the steps of a conversion.
constexpr int kRun = 512;

// A datum shift over n coordinates of buf with their heights, each as the
// one-position calls run it. proj_trans itself, as proj_trans_generic
// would call it, without that loop's strides and broadcasts.
void spaceRun(PJ *pj, PJ_DIRECTION dir, PJ_COORD *buf, int n)
{
    for (int i = 0; i < n; ++i)
        buf[i] = proj_trans(pj, dir, buf[i]);
}

// A projection over n plane coordinates, each as the one-position calls run
// it (no height, no time): only x and y are kept between the steps.
using Plane = double[2];
void planeRun(PJ *pj, PJ_DIRECTION dir, Plane *xy, int n)
{
    for (int i = 0; i < n; ++i) {
        PJ_COORD c;
        c.v[0] = xy[i][0];
        c.v[1] = xy[i][1];
        c.v[2] = 0.0;
        c.v[3] = 0.0;
        c = proj_trans(pj, dir, c);
        xy[i][0] = c.v[0];
        xy[i][1] = c.v[1];
    }
}

bool failedPlane(const Plane &xy)
{
    return !std::isfinite(xy[0]) || !std::isfinite(xy[1]) || xy[0] == HUGE_VAL;
}

// PROJ's metres of a run to the grid, into rows of three.
void planeToGrid(const CsProjection &proj, const Plane &m, double xy[])
{
    if (offsetMetres(proj)) {
        xy[0] = m[0] + proj.x_off;
        xy[1] = m[1] + proj.y_off;
    } else {
        metresToGrid(proj, m[0], m[1], xy);
    }
}

// Grid points to PROJ's metres, as gridToMetres gives them.
void gridToPlane(const CsProjection &proj, bool plain, const double xy[], Plane &m)
{
    if (plain) {
        m[0] = xy[0];
        m[1] = xy[1];
        return;
    }
    const PJ_COORD c = gridToMetres(proj, xy);
    m[0] = c.xy.x;
    m[1] = c.xy.y;
}

} // namespace

void projectInverseMany(const CsProjection &proj, int count, const double xy[][3], double ll[][3], bool ok[])
{
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        // projectInverse's answer, without its error text.
        for (int i = 0; i < count; ++i) {
            ll[i][0] = xy[i][0];
            ll[i][1] = xy[i][1];
            ok[i] = std::isfinite(xy[i][0]) && std::isfinite(xy[i][1]);
        }
        return;
    }
    PJ *pj = operationFor(proj.opText);
    if (!pj) {
        std::fill(ok, ok + count, false);
        return;
    }
    const bool plain = plainMetres(proj);
    Plane buf[kRun];
    for (int first = 0; first < count; first += kRun) {
        const int n = std::min(kRun, count - first);
        for (int i = 0; i < n; ++i)
            gridToPlane(proj, plain, xy[first + i], buf[i]);
        proj_errno_reset(pj);
        planeRun(pj, PJ_INV, buf, n);
        for (int i = 0; i < n; ++i) {
            ok[first + i] = !failedPlane(buf[i]);
            if (ok[first + i]) {
                ll[first + i][0] = buf[i][0] / kDeg;
                ll[first + i][1] = buf[i][1] / kDeg;
            }
        }
    }
}

bool gridFactors(const CsProjection &proj, const double ll[2], double &convergence, double &scale)
{
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        convergence = 0.0;
        scale = 1.0;
        return true;
    }
    PJ *pj = operationFor(proj.opText);
    if (!pj)
        return false;
    PJ_COORD c = proj_coord(ll[0] * kDeg, ll[1] * kDeg, 0, 0);
    const PJ_FACTORS f = proj_factors(pj, c);
    if (proj_errno(pj) != 0 || !std::isfinite(f.meridian_convergence)) {
        proj_errno_reset(pj);
        setError(cs_ERR_GRID_FACTORS, "The grid factors cannot be computed at this position.");
        return false;
    }
    convergence = f.meridian_convergence / kDeg + proj.ll_rot;
    scale = f.parallel_scale;
    return true;
}

bool shiftDatums(const CsDatum &src, const CsDatum &dst, const double ll[3], double out[3])
{
    out[0] = ll[0];
    out[1] = ll[1];
    out[2] = ll[2];
    if (sameKey(src.key_nm, dst.key_nm) && src.key_nm[0])
        return true;
    PJ *a = nullptr;
    PJ *b = nullptr;
    if (!datumOperation(src, a) || !datumOperation(dst, b))
        return false;
    PJ_COORD c = proj_coord(ll[0], ll[1], ll[2], 0);
    if (a) {
        c = proj_trans(a, PJ_FWD, c);
    }
    if (b) {
        c = proj_trans(b, PJ_INV, c);
    }
    if (failedOffGrid(c)) {
        setError(cs_ERR_DATUM_SHIFT, "The datum shift failed at this position.");
        return false;
    }
    out[0] = c.lpz.lam;
    out[1] = c.lpz.phi;
    out[2] = c.lpz.z;
    return true;
}

int countOutside(const CsProjection &proj, int count, const double xy[][3], bool llRange, const double llMin[2],
                 const double llMax[2], int outside[])
{
    auto outsideOf = [&](double lam, double phi) {
        if (!llRange)
            return 0;
        const double lng = inRangeFrame(lam, llMin[0], llMax[0]);
        return int(lng < llMin[0] || lng > llMax[0] || phi < llMin[1] || phi > llMax[1]);
    };
    int n = 0;
    // A range of a whole turn or more from -180 to 180 takes every finite
    // longitude into its frame: only the latitude can lie outside.
    const bool allLongitudes = llRange && llMin[0] <= -180.0 && llMax[0] >= 180.0;
    if (proj.prj_code == cs_PRJCOD_UNITY && allLongitudes) {
        for (int i = 0; i < count; ++i) {
            const double lat = xy[i][1];
            outside[i] = !(std::isfinite(xy[i][0]) && lat >= llMin[1] && lat <= llMax[1]);
            n += outside[i];
        }
        return n;
    }
    if (proj.prj_code == cs_PRJCOD_UNITY) {
        // Geodetic points are their own inverse: projectInverseMany's
        // answer without its copy.
        for (int i = 0; i < count; ++i) {
            const bool ok = std::isfinite(xy[i][0]) && std::isfinite(xy[i][1]);
            outside[i] = ok ? outsideOf(xy[i][0], xy[i][1]) : 1;
            n += outside[i];
        }
        return n;
    }
    double ll[kRun][3];
    bool ok[kRun];
    for (int first = 0; first < count; first += kRun) {
        const int m = std::min(kRun, count - first);
        projectInverseMany(proj, m, xy + first, ll, ok);
        for (int i = 0; i < m; ++i) {
            outside[first + i] = ok[i] ? outsideOf(ll[i][0], ll[i][1]) : 1;
            n += outside[first + i];
        }
    }
    return n;
}

namespace {

// A tenth of a degree of latitude is some 11 km: more than any datum's
// shift from another and any round trip of a projection in its range.
constexpr double kOriginMargin = 0.1;

// The same distance in longitude, wider toward the poles, by whole degrees
// of latitude: a table instead of a cosine a point.
const std::array<double, 91> &longitudeMargins()
{
    static const std::array<double, 91> margins = [] {
        std::array<double, 91> m{};
        for (int k = 0; k <= 90; ++k)
            m[k] = kOriginMargin / std::max(std::cos(k * kDeg), 0.05);
        return m;
    }();
    return margins;
}

// Geodetic to a grid on the same datum, heights unchanged: the projection
// alone, the common case of a receiver's positions.
bool projectionAlone(const CsCsprm &src, const CsCsprm &dst)
{
    const bool sameDatum = sameKey(src.datum.key_nm, dst.datum.key_nm) && src.datum.key_nm[0];
    const bool vertical = !(src.vrt_kind == dst.vrt_kind && sameKey(src.vrt_name, dst.vrt_name));
    return src.proj.prj_code == cs_PRJCOD_UNITY && dst.proj.prj_code != cs_PRJCOD_UNITY && sameDatum && !vertical;
}

// One run (n up to kRun, from position first) of projectionAlone: each
// position read once, straight into PROJ's run; coord written, a position
// that fails as it was given, heights carried over. from may be coord.
// With sure, marks as checkUndecided takes them (0 for a failure). The
// numbers that failed and that are left undecided are added to counts.
void gridRun(const CsProjection &proj, PJ *fwd, int first, int n, const CsRowsIn &from, double coord[][3],
             bool failed[], const OriginRange *range, int sure[], RunCounts &counts)
{
    const bool offset = offsetMetres(proj);
    // Each position goes to proj_trans as the one-position call gives it
    // (no height, no time) and comes back in place.
    PJ_COORD buf[kRun];
    for (int i = 0; i < n; ++i) {
        buf[i].v[0] = from.at(from.x, first + i) * kDeg;
        buf[i].v[1] = from.at(from.y, first + i) * kDeg;
        buf[i].v[2] = 0.0;
        buf[i].v[3] = 0.0;
    }
    for (int i = 0; i < n; ++i)
        buf[i] = proj_trans(fwd, PJ_FWD, buf[i]);
    int open = 0, lost = 0;   // kept in registers, not through the caller's counts
    for (int i = 0; i < n; ++i) {
        const int k = first + i;
        double *out = coord[k];
        // The position given is read again from the cache for its checks.
        const double lng = from.at(from.x, k), lat = from.at(from.y, k);
        const bool bad = !std::isfinite(lng) || !std::isfinite(lat) || failedOnGrid(buf[i]);
        failed[k] = bad;
        if (bad) {
            ++lost;
            from.get(k, out);
            if (sure)
                sure[k] = 0;
            continue;
        }
        const double h = from.at(from.z, k);
        double xy[2];
        if (offset) {
            xy[0] = buf[i].xy.x + proj.x_off;
            xy[1] = buf[i].xy.y + proj.y_off;
        } else {
            metresToGrid(proj, buf[i].xy.x, buf[i].xy.y, xy);
        }
        out[0] = xy[0];
        out[1] = xy[1];
        out[2] = h;
        if (sure) {
            const int mark = range->sureInside(lng, lat) && std::isfinite(xy[0]) && std::isfinite(xy[1]) ? 0 : -1;
            sure[k] = mark;
            open += mark != 0;
        }
    }
    counts.undecided += open;
    counts.failed += lost;
}

} // namespace

OriginRange::OriginRange(const CsCsprm &prm)
{
    const CsCsdef &d = prm.csdef;
    const bool xyRange = d.xy_max[0] > d.xy_min[0] && d.xy_max[1] > d.xy_min[1];
    const bool llRange = d.ll_max[0] > d.ll_min[0] && d.ll_max[1] > d.ll_min[1];
    usable = !xyRange && llRange;
    latLo = d.ll_min[1] + kOriginMargin;
    latHi = d.ll_max[1] - kOriginMargin;
    lngLo = d.ll_min[0];
    lngHi = d.ll_max[0];
    margins = longitudeMargins().data();
}

int checkUndecided(const CsCsprm &prm, int count, const double pnts[][3], const bool failed[], int outside[])
{
    std::vector<int> exact;
    std::vector<std::array<double, 3>> rows;
    for (int i = 0; i < count; ++i) {
        if (failed && failed[i]) {
            outside[i] = 0;
            continue;
        }
        if (outside[i] == 0 && std::isfinite(pnts[i][0]) && std::isfinite(pnts[i][1]))
            continue;
        exact.push_back(i);
        rows.push_back({pnts[i][0], pnts[i][1], pnts[i][2]});
    }
    if (exact.empty())
        return 0;
    const CsCsdef &d = prm.csdef;
    std::vector<int> answers(exact.size());
    const int n = countOutside(prm.proj, static_cast<int>(exact.size()),
                               reinterpret_cast<const double(*)[3]>(rows.data()), true, d.ll_min, d.ll_max,
                               answers.data());
    for (std::size_t k = 0; k < exact.size(); ++k)
        outside[exact[k]] = answers[k];
    return n;
}

bool convertManyFrom(const CsCsprm &src, const CsCsprm &dst, int count, const CsRowsIn &from, double coord[][3],
                     bool failed[], const OriginRange &range, int sure[], RunCounts &counts)
{
    counts = RunCounts();
    if (!projectionAlone(src, dst))
        return false;
    PJ *fwd = operationFor(dst.proj.opText);
    if (!fwd)
        return false;
    for (int first = 0; first < count; first += kRun)
        gridRun(dst.proj, fwd, first, std::min(kRun, count - first), from, coord, failed, &range, sure, counts);
    return true;
}

namespace {

// A grid to geodetic with no shift between the datums and heights
// unchanged (a job's points to WGS 84 on a datum that equals it): the
// inverse alone. inv is its operation, null when it cannot be had.
bool inverseAlone(const CsCsprm &src, const CsCsprm &dst, PJ *&inv)
{
    inv = nullptr;
    const bool sameDatum = sameKey(src.datum.key_nm, dst.datum.key_nm) && src.datum.key_nm[0];
    PJ *a = nullptr;
    PJ *b = nullptr;
    const bool shiftReady = sameDatum || (datumOperation(src.datum, a) && datumOperation(dst.datum, b));
    const bool vertical = !(src.vrt_kind == dst.vrt_kind && sameKey(src.vrt_name, dst.vrt_name));
    if (src.proj.prj_code == cs_PRJCOD_UNITY || dst.proj.prj_code != cs_PRJCOD_UNITY || !shiftReady || a || b ||
        vertical)
        return false;
    inv = operationFor(src.proj.opText);
    return true;
}

// One run of inverseAlone from the caller's layout: each point to
// proj_trans as the one-position call gives it; coord gets the geodetic
// position, or the point as given where it fails, heights carried over.
// The number that failed.
int inverseRun(const CsProjection &proj, PJ *inv, int first, int n, const CsRowsIn &from, double coord[][3],
               bool failed[])
{
    const bool plain = plainMetres(proj);
    PJ_COORD buf[kRun];
    for (int i = 0; i < n; ++i) {
        // A caller's records, wider than these rows, are fetched ahead.
        __builtin_prefetch(reinterpret_cast<const char *>(from.x) + std::size_t(first + i + 48) * from.stride);
        const double xy[2] = {from.at(from.x, first + i), from.at(from.y, first + i)};
        buf[i] = plain ? proj_coord(xy[0], xy[1], 0, 0) : gridToMetres(proj, xy);
    }
    proj_errno_reset(inv);
    for (int i = 0; i < n; ++i)
        buf[i] = proj_trans(inv, PJ_INV, buf[i]);
    int lost = 0;
    for (int i = 0; i < n; ++i) {
        const int k = first + i;
        double *out = coord[k];
        const double lng = buf[i].lp.lam / kDeg, lat = buf[i].lp.phi / kDeg;
        // The geodetic target takes what it is given when finite.
        const bool bad = failedOffGrid(buf[i]) || !std::isfinite(lng) || !std::isfinite(lat);
        failed[k] = bad;
        if (bad) {
            ++lost;
            from.get(k, out);
            continue;
        }
        out[0] = lng;
        out[1] = lat;
        out[2] = from.at(from.z, k);
    }
    return lost;
}

} // namespace

bool convertInverseFrom(const CsCsprm &src, const CsCsprm &dst, int count, const CsRowsIn &from, double coord[][3],
                        bool failed[], int &nFailed)
{
    nFailed = 0;
    PJ *inv = nullptr;
    if (!inverseAlone(src, dst, inv) || !inv)
        return false;
    for (int first = 0; first < count; first += kRun)
        nFailed += inverseRun(src.proj, inv, first, std::min(kRun, count - first), from, coord, failed);
    return true;
}

// The steps of convertBetween (CsMap.cpp) over runs of positions: the
// source grid to geodetic, the datum shift, the target grid, the vertical
// models, each step a pass of PROJ over the run with the same inputs that
// the one-position steps give proj_trans.
void convertMany(const CsCsprm &src, const CsCsprm &dst, bool threeD, int count, double coord[][3], bool failed[])
{
    std::fill(failed, failed + count, false);
    const bool sameDatum = sameKey(src.datum.key_nm, dst.datum.key_nm) && src.datum.key_nm[0];
    PJ *a = nullptr;
    PJ *b = nullptr;
    const bool shiftReady = sameDatum || (datumOperation(src.datum, a) && datumOperation(dst.datum, b));
    PJ *fwd = dst.proj.prj_code == cs_PRJCOD_UNITY ? nullptr : operationFor(dst.proj.opText);
    const bool vertical = !(src.vrt_kind == dst.vrt_kind && sameKey(src.vrt_name, dst.vrt_name));
    PJ_COORD buf[kRun];
    Plane plane[kRun];
    double ll[kRun][3];
    bool ok[kRun];
    const bool direct = projectionAlone(src, dst) && fwd;
    const CsRowsIn rows{&coord[0][0], &coord[0][1], &coord[0][2], sizeof coord[0]};
    // A grid to geodetic with no shift between the datums, heights
    // unchanged (a job's points to WGS 84 on a datum that equals it): the
    // inverse alone.
    const bool directInverse = src.proj.prj_code != cs_PRJCOD_UNITY && dst.proj.prj_code == cs_PRJCOD_UNITY &&
                               shiftReady && !a && !b && !vertical;
    PJ *inv = directInverse ? operationFor(src.proj.opText) : nullptr;
    // Geodetic through a datum shift to a grid, no vertical models: the
    // shift straight on the positions given, then the projection.
    const bool shiftThenGrid = src.proj.prj_code == cs_PRJCOD_UNITY && !sameDatum && shiftReady && fwd && !vertical;
    for (int first = 0; first < count; first += kRun) {
        const int n = std::min(kRun, count - first);
        double(*in)[3] = coord + first;
        if (direct) {
            RunCounts unused;
            gridRun(dst.proj, fwd, first, n, rows, coord, failed, nullptr, nullptr, unused);
            continue;
        }
        if (shiftThenGrid) {
            for (int i = 0; i < n; ++i) {
                ok[i] = std::isfinite(in[i][0]) && std::isfinite(in[i][1]);
                buf[i] = proj_coord(in[i][0], in[i][1], in[i][2], 0);
            }
            if (a)
                spaceRun(a, PJ_FWD, buf, n);
            if (b)
                spaceRun(b, PJ_INV, buf, n);
            for (int i = 0; i < n; ++i) {
                ok[i] = ok[i] && !failedOffGrid(buf[i]);
                plane[i][0] = buf[i].lpz.lam * kDeg;
                plane[i][1] = buf[i].lpz.phi * kDeg;
            }
            planeRun(fwd, PJ_FWD, plane, n);
            for (int i = 0; i < n; ++i) {
                if (!ok[i] || failedPlane(plane[i])) {
                    failed[first + i] = true;
                    continue;
                }
                planeToGrid(dst.proj, plane[i], in[i]);
                if (threeD)
                    in[i][2] = buf[i].lpz.z;
            }
            continue;
        }
        if (directInverse) {
            if (!inv) {
                std::fill(failed + first, failed + first + n, true);
                continue;
            }
            // Back in place.
            inverseRun(src.proj, inv, first, n, rows, coord, failed);
            continue;
        }
        if (src.proj.prj_code == cs_PRJCOD_UNITY) {
            for (int i = 0; i < n; ++i) {
                ll[i][0] = in[i][0];
                ll[i][1] = in[i][1];
                ll[i][2] = in[i][2];
                ok[i] = std::isfinite(in[i][0]) && std::isfinite(in[i][1]);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                ll[i][0] = ll[i][1] = HUGE_VAL;
                ll[i][2] = in[i][2];
            }
            projectInverseMany(src.proj, n, in, ll, ok);
        }
        // A position that failed a step still goes through the later passes
        // (PROJ refuses it quickly); its results are not read.
        if (!shiftReady) {
            std::fill(ok, ok + n, false);
        } else if (!sameDatum) {
            for (int i = 0; i < n; ++i)
                buf[i] = proj_coord(ll[i][0], ll[i][1], ll[i][2], 0);
            if (a)
                spaceRun(a, PJ_FWD, buf, n);
            if (b)
                spaceRun(b, PJ_INV, buf, n);
        }
        // The same datum is no shift at all, and no check either.
        double shifted[kRun][3];
        const double(*geo)[3] = sameDatum || !shiftReady ? ll : shifted;
        for (int i = 0; i < n && geo == shifted; ++i) {
            if (ok[i] && failedOffGrid(buf[i]))
                ok[i] = false;
            shifted[i][0] = buf[i].lpz.lam;
            shifted[i][1] = buf[i].lpz.phi;
            shifted[i][2] = buf[i].lpz.z;
        }
        // The target grid, then the heights; a position is written once
        // it has passed every step.
        auto finish = [&](int i, const double xy[2]) {
            double height = threeD ? geo[i][2] : in[i][2];
            if (vertical && !applyVerticalModels(src, ll[i], dst, geo[i], height)) {
                failed[first + i] = true;
                return;
            }
            in[i][0] = xy[0];
            in[i][1] = xy[1];
            in[i][2] = height;
        };
        if (!fwd) {
            for (int i = 0; i < n; ++i) {
                double xy[2];
                if (ok[i] && projectForward(dst.proj, geo[i], xy))
                    finish(i, xy);
                else
                    failed[first + i] = true;
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            plane[i][0] = geo[i][0] * kDeg;
            plane[i][1] = geo[i][1] * kDeg;
        }
        planeRun(fwd, PJ_FWD, plane, n);
        for (int i = 0; i < n; ++i) {
            if (!ok[i] || failedPlane(plane[i])) {
                failed[first + i] = true;
                continue;
            }
            double xy[3];
            planeToGrid(dst.proj, plane[i], xy);
            finish(i, xy);
        }
    }
}

std::string shiftOperation(const CsDatum &src, const CsDatum &dst, ShiftMethod method)
{
    if (!(src.e_rad > 0.0) || !(dst.e_rad > 0.0)) {
        setError(cs_ERR_DATUM_MISSING, "A datum of the shift has no ellipsoid.");
        return {};
    }
    CsDatum s = src;
    CsDatum d = dst;
    for (CsDatum *x : {&s, &d}) {
        if (x->flat == 0.0 && x->p_rad > 0.0)
            x->flat = 1.0 - x->p_rad / x->e_rad;
        if (x->flat == 0.0 && x->ecent > 0.0)
            x->flat = flatFromEcc(x->ecent);
    }
    std::string text = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad";
    if (method == ShiftMethod::Molodensky && allZero(d)) {
        // Straight to a target without a shift of its own: one step, as a
        // chain through WGS 84 differs by millimetres.
        text += " +step +proj=molodensky" + ellipsoidText(s.e_rad, s.flat) + " +da=" + num(d.e_rad - s.e_rad) +
                " +df=" + num(d.flat - s.flat) + " +dx=" + num(s.delta_X) + " +dy=" + num(s.delta_Y) +
                " +dz=" + num(s.delta_Z);
    } else if (method == ShiftMethod::Molodensky) {
        bool ok = true;
        text += toWgs84Steps(s, method, ok);
        // The inverse of the target's own shift to WGS 84.
        const std::string back = toWgs84Steps(d, method, ok);
        text += " +step +inv" + back.substr(std::strlen(" +step"));
    } else {
        const bool badekas = method == ShiftMethod::MolodenskyBadekas;
        text += " +step +proj=cart" + ellipsoidText(s.e_rad, s.flat);
        if (!allZero(s) || badekas)
            text += " +step" + helmertText(s, true, true, badekas);
        if (!allZero(d) || badekas)
            text += " +step +inv" + helmertText(d, true, true, badekas);
        text += " +step +inv +proj=cart" + ellipsoidText(d.e_rad, d.flat);
    }
    text += " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
    return operationFor(text) ? text : std::string();
}

bool runShift(const char *opText, const double ll[3], double out[3])
{
    PJ *pj = operationFor(opText);
    if (!pj)
        return false;
    PJ_COORD c = proj_coord(ll[0], ll[1], ll[2], 0);
    proj_errno_reset(pj);
    c = proj_trans(pj, PJ_FWD, c);
    if (!std::isfinite(c.lpz.lam) || !std::isfinite(c.lpz.phi) || c.lpz.lam == HUGE_VAL) {
        setError(cs_ERR_DATUM_SHIFT, "The datum shift failed at this position.");
        return false;
    }
    out[0] = c.lpz.lam;
    out[1] = c.lpz.phi;
    out[2] = c.lpz.z;
    return true;
}

std::size_t operationCacheLimit() { return OperationCache::kLimit; }

std::size_t operationCacheSize() { return operations().size(); }

void releaseOperations() { operations().clear(); }

} // namespace csmap

int CSgenericS(CsCsprm *prm)
{
    std::lock_guard lock(csmap::libMutex());
    return csmap::setupProjection(prm, {});
}
