// Name and definition checks of the coordinate-system library.

#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsMap.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace csmap;

// Trims and checks a key name in place. It returns 0 with the trimmed name written back, or -1
// with the reason in the error state and keyName unchanged. The buffer is read up to its
// terminator or 48 characters, whichever comes first. CS_cschk calls this while it already holds
// libMutex, which works because that mutex is recursive.
int CS_nampp(char *keyName)
{
    std::lock_guard lock(libMutex());
    if (!keyName) {
        setError(cs_CHK_KEY_NAME, "A key name is required.");
        return -1;
    }
    // Leading and trailing blanks are dropped in place, as the dictionaries
    // store names without them.
    std::string s(keyName, strnlen(keyName, 48));
    // For " \tABC " first is 2 and last is 4, so substr(2, 3) leaves "ABC". A name of blanks alone
    // gives npos, which has to be caught before the subtraction and becomes an empty string.
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    if (s.empty()) {
        setError(cs_CHK_KEY_NAME, "A key name is required.");
        return -1;
    }
    // The bound counts the terminator, so a name of exactly cs_KEYNM_DEF characters is already too
    // long.
    if (s.size() >= static_cast<std::size_t>(cs_KEYNM_DEF)) {
        setError(cs_CHK_KEY_NAME, "The key name \"" + s + "\" is longer than 23 characters.");
        return -1;
    }
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // characters outside ASCII.
    if (!std::isalnum(static_cast<unsigned char>(s[0]))) {
        setError(cs_CHK_KEY_NAME, "The key name \"" + s + "\" must begin with a letter or a digit.");
        return -1;
    }
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_-.:$+#@", c)) {
            setError(cs_CHK_KEY_NAME, "The key name \"" + s + "\" holds a character that key names cannot hold.");
            return -1;
        }
    }
    // Trimming never lengthens the name, so the result and its terminator fit where the input
    // stood.
    std::memcpy(keyName, s.c_str(), s.size() + 1);
    return 0;
}

namespace {

// Both bounds are inclusive, and NaN or an infinity is out of range whatever the bounds are.
bool inRange(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// True for either pole. NaN gives false, so the PSTRO case, which demands a pole, reports it,
// while the other callers test the range first.
bool isPole(double lat)
{
    return std::fabs(std::fabs(lat) - 90.0) < 1e-12;
}

void checkLatitude(std::vector<int> &out, double v, int code)
{
    if (!inRange(v, -90.0, 90.0))
        out.push_back(code);
}

// The limit of 270 leaves room for a meridian written past the 180 degree line: 190 passes as well
// as -170.
void checkLongitude(std::vector<int> &out, double v, int code)
{
    if (!inRange(v, -270.0, 270.0))
        out.push_back(code);
}

// A factor left at 0 is reported, while a usual one such as 0.9996 passes.
void checkScale(std::vector<int> &out, double k)
{
    if (!inRange(k, 0.5, 1.5))
        out.push_back(cs_CHK_SCALE_REDUCTION);
}

void checkParallels(std::vector<int> &out, double p1, double p2)
{
    const bool ok1 = inRange(p1, -90.0, 90.0);
    const bool ok2 = inRange(p2, -90.0, 90.0);
    // One code covers both parallels, and the pole and symmetry tests are skipped because they
    // mean nothing for a latitude out of range.
    if (!ok1 || !ok2) {
        out.push_back(cs_CHK_STANDARD_PARALLEL);
        return;
    }
    if (isPole(p1) || isPole(p2))
        out.push_back(cs_CHK_PARALLEL_AT_POLE);
    // With parallels such as 30 and -30 the sines cancel, the cone constant becomes 0 and the cone
    // has no apex. The comparison is exact.
    if (p1 != 0.0 && p1 == -p2)
        out.push_back(cs_CHK_OPPOSITE_PARALLELS);
}

// Callers pass oblique as false where an azimuth along the meridian is acceptable, which leaves
// only the range test.
void checkAzimuth(std::vector<int> &out, double az, bool oblique)
{
    if (!inRange(az, -360.0, 360.0)) {
        out.push_back(cs_CHK_AZIMUTH);
        return;
    }
    // The tolerance is needed because the sine of 180 degrees computes to about 1.2e-16 instead of
    // 0.
    if (oblique && std::fabs(std::sin(az * M_PI / 180.0)) < 1e-12)
        out.push_back(cs_CHK_AZIMUTH_ON_AXIS);
}

} // namespace

// Collects error codes in the order of the tests and returns how many were found, 0 for a
// definition that passes, or -1 for a null def. Without cs_CSCHK_REPORT the count is at most 1.
// The datum and ellipsoid are looked up only when their flags are set. The lock is held to the
// end, so the dictionary pointers used below stay valid against other threads that take it.
int CS_cschk(const CsCsdef *def, int flags, int *errList, int listSize)
{
    std::lock_guard lock(libMutex());
    if (!def)
        return -1;
    std::vector<int> found;
    const bool all = (flags & cs_CSCHK_REPORT) != 0;

    {
        // CS_nampp trims in place and def is const, so the check runs on a copy. A failure here
        // also sets the error state.
        char key[48];
        copyBounded(key, sizeof key, def->key_nm);
        if (CS_nampp(key) != 0)
            found.push_back(cs_CHK_KEY_NAME);
    }

    bool angular = false;
    // unitFactor answers 0 for a name it does not know.
    const double unit = unitFactor(def->unit, &angular);
    if (unit <= 0.0)
        found.push_back(cs_CHK_UNIT);
    if (def->quad < -4 || def->quad > 4)
        found.push_back(cs_CHK_QUADRANT);
    if (def->map_scl < 0.0 || !std::isfinite(def->map_scl))
        found.push_back(cs_CHK_MAP_SCALE);
    if (!inRange(def->x_off, -1e10, 1e10))
        found.push_back(cs_CHK_FALSE_EASTING);
    if (!inRange(def->y_off, -1e10, 1e10))
        found.push_back(cs_CHK_FALSE_NORTHING);

    const CsPrjtab *p = projectionByKey(def->prj_knm);
    if (!p) {
        found.push_back(cs_CHK_PROJECTION);
    } else {
        // The same parameter slot changes its meaning with the projection: prj_prm1 is a central
        // meridian for TRMER, a zone number for UTM and a standard parallel for ALBER. A new
        // projection therefore needs its own case.
        switch (p->code) {
        case cs_PRJCOD_TRMER:
        case cs_PRJCOD_GAUSSK:
            checkLongitude(found, def->prj_prm1, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            if (p->code == cs_PRJCOD_TRMER)
                checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_SWISS:
            checkLongitude(found, def->prj_prm1, cs_CHK_ORIGIN_LONGITUDE);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_UTM:
            // Written as a negated conjunction so that NaN is reported too. Zone 33 passes, 33.5
            // fails the floor test and 61 the upper bound.
            if (!(def->prj_prm1 >= 1.0 && def->prj_prm1 <= 60.0 && def->prj_prm1 == std::floor(def->prj_prm1)))
                found.push_back(cs_CHK_UTM_ZONE);
            if (def->prj_prm2 != 1.0 && def->prj_prm2 != -1.0)
                found.push_back(cs_CHK_HEMISPHERE);
            break;
        case cs_PRJCOD_ALBER:
        case cs_PRJCOD_LM2SP:
            checkParallels(found, def->prj_prm1, def->prj_prm2);
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            break;
        case cs_PRJCOD_LM1SP:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            // The equator is refused along with the poles, since a cone touching the globe at
            // latitude 0 degenerates into a cylinder.
            if (!inRange(def->org_lat, -90.0, 90.0))
                found.push_back(cs_CHK_ORIGIN_LATITUDE);
            else if (def->org_lat == 0.0 || isPole(def->org_lat))
                found.push_back(cs_CHK_ORIGIN_AT_POLE);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_HOM1XY:
        case cs_PRJCOD_RSKEWC:
            checkLongitude(found, def->prj_prm1, cs_CHK_ORIGIN_LONGITUDE);
            if (!inRange(def->prj_prm2, -90.0, 90.0))
                found.push_back(cs_CHK_ORIGIN_LATITUDE);
            else if (isPole(def->prj_prm2))
                found.push_back(cs_CHK_ORIGIN_AT_POLE);
            checkAzimuth(found, def->prj_prm3, true);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_MRCAT:
            checkLongitude(found, def->prj_prm1, cs_CHK_ORIGIN_LONGITUDE);
            if (!inRange(def->prj_prm2, -90.0, 90.0))
                found.push_back(cs_CHK_STANDARD_PARALLEL);
            else if (isPole(def->prj_prm2))
                found.push_back(cs_CHK_PARALLEL_AT_POLE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            break;
        case cs_PRJCOD_AZMED:
        case cs_PRJCOD_AZMEA:
            checkAzimuth(found, def->prj_prm1, false);
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            break;
        case cs_PRJCOD_PLYCN:
        case cs_PRJCOD_CSINI:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            break;
        case cs_PRJCOD_MILLR:
        case cs_PRJCOD_SINUS:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            break;
        case cs_PRJCOD_EDCYL:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            if (!inRange(def->prj_prm1, -90.0, 90.0))
                found.push_back(cs_CHK_STANDARD_PARALLEL);
            else if (isPole(def->prj_prm1))
                found.push_back(cs_CHK_PARALLEL_AT_POLE);
            break;
        case cs_PRJCOD_OSTRO:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_PSTRO:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            if (!isPole(def->org_lat))
                found.push_back(cs_CHK_POLAR_ORIGIN);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_KROVK:
            checkLongitude(found, def->org_lng, cs_CHK_ORIGIN_LONGITUDE);
            checkLatitude(found, def->org_lat, cs_CHK_ORIGIN_LATITUDE);
            if (!inRange(def->prj_prm1, -90.0, 90.0))
                found.push_back(cs_CHK_STANDARD_PARALLEL);
            // Besides lying in range, prj_prm2 has to equal org_lng exactly, so the two fields
            // must be set together.
            if (!inRange(def->prj_prm2, -270.0, 270.0) || def->prj_prm2 != def->org_lng)
                found.push_back(cs_CHK_POLE_LONGITUDE);
            if (!inRange(def->prj_prm3, -90.0, 90.0))
                found.push_back(cs_CHK_ORIGIN_AT_POLE);
            checkScale(found, def->scl_red);
            break;
        // Projections without a case get only the tests common to every definition.
        default:
            break;
        }
    }

    // Useful range: given only when not all zero.
    if (def->ll_min[0] != 0.0 || def->ll_max[0] != 0.0 || def->ll_min[1] != 0.0 || def->ll_max[1] != 0.0) {
        // The limits are wider than for an origin longitude, so a range across the 180 degree line
        // can be given as 170 to 190 with the minimum still below the maximum.
        if (!inRange(def->ll_min[0], -360.0, 360.0) || !inRange(def->ll_max[0], -360.0, 360.0) ||
            def->ll_min[0] >= def->ll_max[0])
            found.push_back(cs_CHK_LONGITUDE_RANGE);
        if (!inRange(def->ll_min[1], -90.0, 90.0) || !inRange(def->ll_max[1], -90.0, 90.0) ||
            def->ll_min[1] >= def->ll_max[1])
            found.push_back(cs_CHK_LATITUDE_RANGE);
    }
    if (def->xy_min[0] != 0.0 || def->xy_max[0] != 0.0 || def->xy_min[1] != 0.0 || def->xy_max[1] != 0.0) {
        // The negated comparison also reports NaN, for which every ordering test is false.
        if (!(def->xy_min[0] < def->xy_max[0]))
            found.push_back(cs_CHK_X_RANGE);
        if (!(def->xy_min[1] < def->xy_max[1]))
            found.push_back(cs_CHK_Y_RANGE);
    }

    if (flags & cs_CSCHK_DATUM) {
        // A blank datum name is no error here, because such a system takes its ellipsoid straight
        // from elp_knm.
        if (def->dat_knm[0]) {
            const CsDtdef *dt = dictionary().findDatum(def->dat_knm);
            if (!dt) {
                found.push_back(cs_CHK_DATUM_UNKNOWN);
            } else {
                // Technique 0 has to be accepted up front: the table ends at the entry with code
                // 0, so the loop can never match it.
                bool known = dt->to84_via == 0;
                for (const CsDtTypeT *t = cs_DtTypeT; t->code != 0; ++t)
                    known = known || t->code == dt->to84_via;
                if (!known)
                    found.push_back(cs_CHK_SHIFT_TECHNIQUE);
            }
        }
    }
    if (flags & cs_CSCHK_ELLPS) {
        const CsEldef *el = nullptr;
        // A named datum decides the ellipsoid and elp_knm is then ignored. If that datum is
        // unknown, el stays null and the ellipsoid is reported as unknown as well.
        if (def->dat_knm[0]) {
            if (const CsDtdef *dt = dictionary().findDatum(def->dat_knm))
                el = dictionary().findEllipsoid(dt->ell_knm);
        } else {
            el = dictionary().findEllipsoid(def->elp_knm);
        }
        if (!el)
            found.push_back(cs_CHK_ELLIPSOID_UNKNOWN);
        else if (el->p_rad > el->e_rad)
            found.push_back(cs_CHK_POLAR_RADIUS);
    }

    if (!all && found.size() > 1)
        found.resize(1);
    // The return value can exceed what was stored: with three errors and a listSize of 2, two
    // codes are written and 3 is returned. A null errList just asks for the count.
    if (errList) {
        for (int i = 0; i < listSize && i < static_cast<int>(found.size()); ++i)
            errList[i] = found[i];
    }
    return static_cast<int>(found.size());
}
