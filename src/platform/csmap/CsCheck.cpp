// Name and definition checks of the coordinate-system library.

#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsMap.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace csmap;

int CS_nampp(char *keyName)
{
    std::lock_guard lock(libMutex());
    if (!keyName) {
        setError(235, "A key name is required.");
        return -1;
    }
    // Leading and trailing blanks are dropped in place, as the dictionaries
    // store names without them.
    std::string s(keyName, strnlen(keyName, 48));
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    if (s.empty()) {
        setError(235, "A key name is required.");
        return -1;
    }
    if (s.size() >= static_cast<std::size_t>(cs_KEYNM_DEF)) {
        setError(235, "The key name \"" + s + "\" is longer than 23 characters.");
        return -1;
    }
    if (!std::isalnum(static_cast<unsigned char>(s[0]))) {
        setError(235, "The key name \"" + s + "\" must begin with a letter or a digit.");
        return -1;
    }
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_-.:$+#@", c)) {
            setError(235, "The key name \"" + s + "\" holds a character that key names cannot hold.");
            return -1;
        }
    }
    std::memcpy(keyName, s.c_str(), s.size() + 1);
    return 0;
}

namespace {

bool inRange(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

bool isPole(double lat)
{
    return std::fabs(std::fabs(lat) - 90.0) < 1e-12;
}

void checkLatitude(std::vector<int> &out, double v, int code)
{
    if (!inRange(v, -90.0, 90.0))
        out.push_back(code);
}

void checkLongitude(std::vector<int> &out, double v, int code)
{
    if (!inRange(v, -270.0, 270.0))
        out.push_back(code);
}

void checkScale(std::vector<int> &out, double k)
{
    if (!inRange(k, 0.5, 1.5))
        out.push_back(227);
}

void checkParallels(std::vector<int> &out, double p1, double p2)
{
    const bool ok1 = inRange(p1, -90.0, 90.0);
    const bool ok2 = inRange(p2, -90.0, 90.0);
    if (!ok1 || !ok2) {
        out.push_back(213);
        return;
    }
    if (isPole(p1) || isPole(p2))
        out.push_back(218);
    if (p1 != 0.0 && p1 == -p2)
        out.push_back(217);
}

void checkAzimuth(std::vector<int> &out, double az, bool oblique)
{
    if (!inRange(az, -360.0, 360.0)) {
        out.push_back(201);
        return;
    }
    if (oblique && std::fabs(std::sin(az * M_PI / 180.0)) < 1e-12)
        out.push_back(202);
}

} // namespace

int CS_cschk(const CsCsdef *def, int flags, int *errList, int listSize)
{
    std::lock_guard lock(libMutex());
    if (!def)
        return -1;
    std::vector<int> found;
    const bool all = (flags & cs_CSCHK_REPORT) != 0;

    {
        char key[48];
        copyBounded(key, sizeof key, def->key_nm);
        if (CS_nampp(key) != 0)
            found.push_back(235);
    }

    bool angular = false;
    const double unit = unitFactor(def->unit, &angular);
    if (unit <= 0.0)
        found.push_back(206);
    if (def->quad < -4 || def->quad > 4)
        found.push_back(207);
    if (def->map_scl < 0.0 || !std::isfinite(def->map_scl))
        found.push_back(208);
    if (!inRange(def->x_off, -1e10, 1e10))
        found.push_back(209);
    if (!inRange(def->y_off, -1e10, 1e10))
        found.push_back(210);

    const CsPrjtab *p = projectionByKey(def->prj_knm);
    if (!p) {
        found.push_back(204);
    } else {
        switch (p->code) {
        case cs_PRJCOD_TRMER:
        case cs_PRJCOD_GAUSSK:
            checkLongitude(found, def->prj_prm1, 205);
            checkLatitude(found, def->org_lat, 203);
            if (p->code == cs_PRJCOD_TRMER)
                checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_SWISS:
            checkLongitude(found, def->prj_prm1, 205);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_UTM:
            if (!(def->prj_prm1 >= 1.0 && def->prj_prm1 <= 60.0 && def->prj_prm1 == std::floor(def->prj_prm1)))
                found.push_back(246);
            if (def->prj_prm2 != 1.0 && def->prj_prm2 != -1.0)
                found.push_back(247);
            break;
        case cs_PRJCOD_ALBER:
        case cs_PRJCOD_LM2SP:
            checkParallels(found, def->prj_prm1, def->prj_prm2);
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            break;
        case cs_PRJCOD_LM1SP:
            checkLongitude(found, def->org_lng, 205);
            if (!inRange(def->org_lat, -90.0, 90.0))
                found.push_back(203);
            else if (def->org_lat == 0.0 || isPole(def->org_lat))
                found.push_back(215);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_HOM1XY:
        case cs_PRJCOD_RSKEWC:
            checkLongitude(found, def->prj_prm1, 205);
            if (!inRange(def->prj_prm2, -90.0, 90.0))
                found.push_back(203);
            else if (isPole(def->prj_prm2))
                found.push_back(215);
            checkAzimuth(found, def->prj_prm3, true);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_MRCAT:
            checkLongitude(found, def->prj_prm1, 205);
            if (!inRange(def->prj_prm2, -90.0, 90.0))
                found.push_back(213);
            else if (isPole(def->prj_prm2))
                found.push_back(218);
            checkLatitude(found, def->org_lat, 203);
            break;
        case cs_PRJCOD_AZMED:
        case cs_PRJCOD_AZMEA:
            checkAzimuth(found, def->prj_prm1, false);
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            break;
        case cs_PRJCOD_PLYCN:
        case cs_PRJCOD_CSINI:
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            break;
        case cs_PRJCOD_MILLR:
        case cs_PRJCOD_SINUS:
            checkLongitude(found, def->org_lng, 205);
            break;
        case cs_PRJCOD_EDCYL:
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            if (!inRange(def->prj_prm1, -90.0, 90.0))
                found.push_back(213);
            else if (isPole(def->prj_prm1))
                found.push_back(218);
            break;
        case cs_PRJCOD_OSTRO:
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_PSTRO:
            checkLongitude(found, def->org_lng, 205);
            if (!isPole(def->org_lat))
                found.push_back(244);
            checkScale(found, def->scl_red);
            break;
        case cs_PRJCOD_KROVK:
            checkLongitude(found, def->org_lng, 205);
            checkLatitude(found, def->org_lat, 203);
            if (!inRange(def->prj_prm1, -90.0, 90.0))
                found.push_back(213);
            if (!inRange(def->prj_prm2, -270.0, 270.0) || def->prj_prm2 != def->org_lng)
                found.push_back(216);
            if (!inRange(def->prj_prm3, -90.0, 90.0))
                found.push_back(215);
            checkScale(found, def->scl_red);
            break;
        default:
            break;
        }
    }

    // Useful range: given only when not all zero.
    if (def->ll_min[0] != 0.0 || def->ll_max[0] != 0.0 || def->ll_min[1] != 0.0 || def->ll_max[1] != 0.0) {
        if (!inRange(def->ll_min[0], -360.0, 360.0) || !inRange(def->ll_max[0], -360.0, 360.0) ||
            def->ll_min[0] >= def->ll_max[0])
            found.push_back(238);
        if (!inRange(def->ll_min[1], -90.0, 90.0) || !inRange(def->ll_max[1], -90.0, 90.0) ||
            def->ll_min[1] >= def->ll_max[1])
            found.push_back(239);
    }
    if (def->xy_min[0] != 0.0 || def->xy_max[0] != 0.0 || def->xy_min[1] != 0.0 || def->xy_max[1] != 0.0) {
        if (!(def->xy_min[0] < def->xy_max[0]))
            found.push_back(241);
        if (!(def->xy_min[1] < def->xy_max[1]))
            found.push_back(242);
    }

    if (flags & cs_CSCHK_DATUM) {
        if (def->dat_knm[0]) {
            const CsDtdef *dt = dictionary().findDatum(def->dat_knm);
            if (!dt) {
                found.push_back(236);
            } else {
                bool known = dt->to84_via == 0;
                for (const CsDtTypeT *t = cs_DtTypeT; t->code != 0; ++t)
                    known = known || t->code == dt->to84_via;
                if (!known)
                    found.push_back(252);
            }
        }
    }
    if (flags & cs_CSCHK_ELLPS) {
        const CsEldef *el = nullptr;
        if (def->dat_knm[0]) {
            if (const CsDtdef *dt = dictionary().findDatum(def->dat_knm))
                el = dictionary().findEllipsoid(dt->ell_knm);
        } else {
            el = dictionary().findEllipsoid(def->elp_knm);
        }
        if (!el)
            found.push_back(237);
        else if (el->p_rad > el->e_rad)
            found.push_back(254);
    }

    if (!all && found.size() > 1)
        found.resize(1);
    if (errList) {
        for (int i = 0; i < listSize && i < static_cast<int>(found.size()); ++i)
            errList[i] = found[i];
    }
    return static_cast<int>(found.size());
}
