/*
 * Finds coordinate systems, datums and ellipsoids by key name, hands out copies of them as heap
 * blocks, and converts positions singly or in arrays. A conversion runs from a key name through
 * the block list of CSbcclu to a source and a target block, then from source grid to geodetic
 * position, across the datum shift and on to the target grid. The dictionaries, the block list and
 * the last error are shared state behind libMutex. Public functions call one another while holding
 * that lock, so it has to be one that the same thread can take again. Changing a definition or a
 * dictionary folder flushes the cache, because cached blocks embed the old values.
 */
#include "platform/csmap/CsMap.h"

#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsProjBuild.h"

#include <proj.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

using namespace csmap;

// Head of the list that CSbcclu searches and extends, newest entry first. It is a plain global
// without protection of its own, so it has to be read and changed under libMutex.
CsCscach *csCscachP = nullptr;

// The code in a row and the code list inside the row's set-up routine belong together: the four
// rows with CStrmerS carry the four codes that CStrmerS passes to setupProjection, and the same
// holds for CSlmbrtS and CSoblqmS with two each. A new row for one of these routines needs its
// code added there too. The last row has to stay last, since its null routine is the only end
// mark.
const CsPrjtab cs_Prjtab[] = {
    {"LL", CSgenericS, cs_PRJCOD_UNITY, "Geographic latitude and longitude"},
    {"TM", CStrmerS, cs_PRJCOD_TRMER, "Transverse Mercator"},
    {"AE", CSgenericS, cs_PRJCOD_ALBER, "Albers Equal Area Conic"},
    {"HOM1XY", CSoblqmS, cs_PRJCOD_HOM1XY, "Oblique Mercator, azimuth at the natural origin"},
    {"MRCAT", CSgenericS, cs_PRJCOD_MRCAT, "Mercator with standard parallel"},
    {"AZMED", CSgenericS, cs_PRJCOD_AZMED, "Azimuthal Equidistant"},
    {"AZMEA", CSgenericS, cs_PRJCOD_AZMEA, "Lambert Azimuthal Equal Area"},
    {"PLYCN", CSgenericS, cs_PRJCOD_PLYCN, "American Polyconic"},
    {"MILLER", CSgenericS, cs_PRJCOD_MILLR, "Miller Cylindrical"},
    {"EDCYL", CSgenericS, cs_PRJCOD_EDCYL, "Equidistant Cylindrical"},
    {"GAUSSK", CStrmerS, cs_PRJCOD_GAUSSK, "Gauss-Krueger (unit scale)"},
    {"SINUS", CSgenericS, cs_PRJCOD_SINUS, "Sinusoidal"},
    {"CSINI", CSgenericS, cs_PRJCOD_CSINI, "Cassini-Soldner"},
    {"OSTRO", CSgenericS, cs_PRJCOD_OSTRO, "Oblique Stereographic"},
    {"PSTRO", CSgenericS, cs_PRJCOD_PSTRO, "Polar Stereographic"},
    {"LM1SP", CSlmbrtS, cs_PRJCOD_LM1SP, "Lambert Conformal Conic, one standard parallel"},
    {"LM2SP", CSlmbrtS, cs_PRJCOD_LM2SP, "Lambert Conformal Conic, two standard parallels"},
    {"UTM", CStrmerS, cs_PRJCOD_UTM, "Universal Transverse Mercator"},
    {"KROVAK", CSgenericS, cs_PRJCOD_KROVK, "Krovak Oblique Conformal Conic"},
    {"TMEQ", CStrmerS, cs_PRJCOD_SWISS, "Transverse Mercator, origin on the equator"},
    {"RSKEWC", CSoblqmS, cs_PRJCOD_RSKEWC, "Rectified Skew Orthomorphic, centred"},
    {"", nullptr, 0, ""},
};

// Codes rise by one from row to row, so row index i holds code i + 1: GRID_FILE is at index 26
// with code 27. The array carries no length for users of the header, which leaves the zero code of
// the last row as the way to find its end.
const CsDtTypeT cs_DtTypeT[] = {
    {"MOLODENSKY", 1},
    {"MULTIPLE_REGRESSION", 2},
    {"BURSA_WOLF", 3},
    {"NAD27_TO_NAD83", 4},
    {"NAD83", 5},
    {"WGS84", 6},
    {"WGS72", 7},
    {"HARN", 8},
    {"SEVEN_PARAMETER", 9},
    {"AGD66", 10},
    {"THREE_PARAMETER", 11},
    {"SIX_PARAMETER", 12},
    {"FOUR_PARAMETER", 13},
    {"AGD84", 14},
    {"NZGD49", 15},
    {"ATS77", 16},
    {"GDA94", 17},
    {"NZGD2000", 18},
    {"CSRS", 19},
    {"TOKYO", 20},
    {"RGF93", 21},
    {"ED50", 22},
    {"DHDN", 23},
    {"ETRF89", 24},
    {"GEOCENTRIC", 25},
    {"SWISS_GRID", 26},
    {"GRID_FILE", 27},
    {"EXTERNAL", 28},
    {"MOLODENSKY_BADEKAS", 29},
    {"", 0},
};

namespace {

// Allocation header so that CS_free can tell what it releases and ignore
// pointers the library never handed out.
constexpr std::uint32_t kMagic = 0x43534d41u;
enum Kind : std::uint32_t { kPlain = 1, kShift = 2 };
// The two fields take 8 bytes, and the alignment pads the header to 16. The body behind it
// therefore starts 16 bytes into the allocation and stays as well aligned as the allocation
// itself, up to 16 bytes.
struct alignas(16) AllocHdr {
    std::uint32_t magic;
    std::uint32_t kind;
};

// Gives a zero-filled T behind a header, or null when memory runs out; it sets no error itself. T
// has to be a plain struct: it is cleared with memset, no constructor runs, and CS_free releases
// the bytes without a destructor.
template <class T>
T *allocObj(Kind kind = kPlain)
{
    void *raw = ::operator new(sizeof(AllocHdr) + sizeof(T), std::nothrow);
    if (!raw)
        return nullptr;
    auto *hdr = static_cast<AllocHdr *>(raw);
    hdr->magic = kMagic;
    hdr->kind = kind;
    // Callers only see this address. For a 24-byte T, 40 bytes are requested and the pointer
    // handed out lies 16 bytes after their start.
    void *body = static_cast<char *>(raw) + sizeof(AllocHdr);
    std::memset(body, 0, sizeof(T));
    return static_cast<T *>(body);
}

} // namespace

// Holds text and no live PROJ object, so CS_free can release a handle like any other block, with
// nothing to close first.
struct CsDtShift {
    char opText[cs_OPTEXT_MAX];   // the operation, made again when the cache dropped it
};

// Releases a block from allocObj by stepping back over its header; null is accepted. It takes no
// library lock and touches nothing but the block, so it does not unlink a list entry that points
// to it. A block obtained from CSbcclu therefore must not be passed here, while one from CS_csloc
// belongs to the caller and should be.
void CS_free(void *p)
{
    if (!p)
        return;
    auto *hdr = reinterpret_cast<AllocHdr *>(static_cast<char *>(p) - sizeof(AllocHdr));
    if (hdr->magic != kMagic)
        return;
    hdr->magic = 0;
    ::operator delete(hdr);
}

// --- errors -----------------------------------------------------------------

void CS_errmsg(char *buffer, int size)
{
    std::lock_guard lock(libMutex());
    // With no room even for a terminator the buffer is left untouched.
    if (!buffer || size <= 0)
        return;
    copyBounded(buffer, size, lastError().text.c_str());
}

int CS_errnum()
{
    std::lock_guard lock(libMutex());
    return lastError().code;
}

// Makes a definition problem the current error, so that CS_errnum and CS_errmsg report it like a
// failed call.
void CS_erpt(int code)
{
    std::lock_guard lock(libMutex());
    setError(code, checkText(code));
}

// --- dictionaries -----------------------------------------------------------

int CS_altdr(const char *folder)
{
    std::lock_guard lock(libMutex());
    // The cache is kept when setFolder returns false, so naming a folder again need not cost the
    // cached blocks. CS_setMainDictionary has no such test and flushes on each call.
    if (dictionary().setFolder(folder ? folder : ""))
        flushCache();
    return 0;
}

int CS_setMainDictionary(const char *folder)
{
    std::lock_guard lock(libMutex());
    dictionary().setMainFolder(folder ? folder : "");
    flushCache();
    return 0;
}

void CS_recvr()
{
    std::lock_guard lock(libMutex());
    flushCache();
    dropVerticalModels();
    releaseOperations();
}

// The block is assembled in a local and copied to the heap only once it is complete, so a failed
// build has nothing to release. Each call gives a separate block that the caller owns; CSbcclu is
// the shared variant.
CsCsprm *CS_csloc(const char *keyName)
{
    std::lock_guard lock(libMutex());
    CsCsprm tmp;
    if (!buildParameters(keyName, tmp))
        return nullptr;
    attachVerticalModel(tmp);
    CsCsprm *prm = allocObj<CsCsprm>();
    if (!prm) {
        setError(cs_ERR_NO_MEMORY, "Out of memory.");
        return nullptr;
    }
    *prm = tmp;
    return prm;
}

// Gives the shared block for a key, building it on first use. The block stays the property of the
// list, and later calls with the same key return the same pointer as long as its entry is there.
// Failures are not remembered: an unknown key goes through CS_csloc again each time.
CsCsprm *CSbcclu(const char *keyName)
{
    std::lock_guard lock(libMutex());
    if (!keyName)
        return nullptr;
    for (CsCscach *e = csCscachP; e; e = e->next) {
        // The comparison is with the name stored in the definition, not with the text an earlier
        // caller passed.
        if (e->cs_ptr && sameKey(e->cs_ptr->csdef.key_nm, keyName))
            return e->cs_ptr;
    }
    CsCsprm *prm = CS_csloc(keyName);
    if (!prm)
        return nullptr;
    CsCscach *entry = allocObj<CsCscach>();
    if (!entry) {
        // The block is not in the list yet, so nobody else could release it.
        CS_free(prm);
        return nullptr;
    }
    entry->cs_ptr = prm;
    // The new entry's prev needs no assignment, as allocObj has zeroed it and the head has no
    // predecessor.
    entry->next = csCscachP;
    if (csCscachP)
        csCscachP->prev = entry;
    csCscachP = entry;
    return prm;
}

// Builds a whole parameter block and drops it, so the answer is about whether the system can be
// set up, not merely whether its name is listed. The vertical model is not attached for this test.
int CS_csIsValid(const char *keyName)
{
    std::lock_guard lock(libMutex());
    CsCsprm tmp;
    return buildParameters(keyName, tmp) ? 1 : 0;
}

// The caller gets a copy to release with CS_free. Editing it changes nothing in the dictionary
// until it is passed to CS_csupd; CS_dtdef and CS_eldef work the same way with their own update
// functions.
CsCsdef *CS_csdef(const char *keyName)
{
    std::lock_guard lock(libMutex());
    const CsCsdef *found = dictionary().findSystem(keyName);
    if (!found) {
        setError(cs_ERR_SYSTEM_NOT_FOUND,
                 std::string("Coordinate system \"") + (keyName ? keyName : "")
                     + "\" was not found in the dictionary.");
        return nullptr;
    }
    CsCsdef *copy = allocObj<CsCsdef>();
    if (copy)
        *copy = *found;
    return copy;
}

CsDtdef *CS_dtdef(const char *keyName)
{
    std::lock_guard lock(libMutex());
    const CsDtdef *found = dictionary().findDatum(keyName);
    if (!found) {
        setError(cs_ERR_DATUM_NOT_FOUND,
                 std::string("Datum \"") + (keyName ? keyName : "") + "\" was not found in the dictionary.");
        return nullptr;
    }
    CsDtdef *copy = allocObj<CsDtdef>();
    if (copy)
        *copy = *found;
    return copy;
}

CsEldef *CS_eldef(const char *keyName)
{
    std::lock_guard lock(libMutex());
    const CsEldef *found = dictionary().findEllipsoid(keyName);
    if (!found) {
        setError(cs_ERR_ELLIPSOID_NOT_FOUND,
                 std::string("Ellipsoid \"") + (keyName ? keyName : "") + "\" was not found in the dictionary.");
        return nullptr;
    }
    CsEldef *copy = allocObj<CsEldef>();
    if (copy)
        *copy = *found;
    return copy;
}

// Unlike CS_dtdef, which copies the stored definition, this gives the datum with its ellipsoid's
// values filled in, in the form that CS_bwInit and its siblings take.
CsDatum *CS_dtloc(const char *keyName)
{
    std::lock_guard lock(libMutex());
    CsDatum tmp{};
    if (!resolveDatum(keyName, tmp))
        return nullptr;
    CsDatum *dt = allocObj<CsDatum>();
    if (dt)
        *dt = tmp;
    return dt;
}

// The second argument is ignored. A zero result means the dictionary took the definition, and only
// then is the cache flushed; a refused update leaves the cached blocks in use.
int CS_csupd(CsCsdef *def, int)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().updateSystem(def);
    if (rc == 0)
        flushCache();
    return rc;
}

// Systems are affected as well as datums: each CsCsprm carries its own CsDatum copy, so blocks
// cached before the change would go on converting with the old shift values. CS_elupd flushes for
// the same reason, as the ellipsoid's radii are in that copy too.
int CS_dtupd(CsDtdef *def, int)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().updateDatum(def);
    if (rc == 0)
        flushCache();
    return rc;
}

int CS_elupd(CsEldef *def, int)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().updateEllipsoid(def);
    if (rc == 0)
        flushCache();
    return rc;
}

// Only key_nm of the definition is used, so a struct with nothing but the name filled in is
// enough. The datum and ellipsoid versions read the same single field.
int CS_csdel(CsCsdef *def)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().deleteSystem(def ? def->key_nm : nullptr);
    if (rc == 0)
        flushCache();
    return rc;
}

int CS_dtdel(CsDtdef *def)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().deleteDatum(def ? def->key_nm : nullptr);
    if (rc == 0)
        flushCache();
    return rc;
}

int CS_eldel(CsEldef *def)
{
    std::lock_guard lock(libMutex());
    int rc = dictionary().deleteEllipsoid(def ? def->key_nm : nullptr);
    if (rc == 0)
        flushCache();
    return rc;
}

// Meant to be called with index 0, 1, 2 and so on until it returns 0. In that case out is left as
// it was, so it still holds the previous system.
int CS_csEnumByGroup(int index, const char *group, CsCsgrplst *out)
{
    std::lock_guard lock(libMutex());
    if (index < 0 || !group || !out)
        return 0;
    const CsCsdef *def = dictionary().systemOfGroup(index, group);
    if (!def)
        return 0;
    std::memset(out, 0, sizeof(*out));
    copyBounded(out->key_nm, sizeof(out->key_nm), def->key_nm);
    copyBounded(out->descr, sizeof(out->descr), def->desc_nm);
    copyBounded(out->dat_knm, sizeof(out->dat_knm), def->dat_knm);
    copyBounded(out->unit, sizeof(out->unit), def->unit);
    copyBounded(out->group, sizeof(out->group), def->group);
    return 1;
}

// Either text can be skipped by passing null or a size of 0; the return value depends on the index
// alone. With three groups, indices 0 to 2 give 1 and index 3 gives 0.
int CS_csGrpEnum(int index, char *name, int nameSize, char *descr, int descrSize)
{
    std::lock_guard lock(libMutex());
    const auto &groups = dictionary().groups();
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return 0;
    if (name && nameSize > 0)
        copyBounded(name, nameSize, groups[index].first.c_str());
    if (descr && descrSize > 0)
        copyBounded(descr, descrSize, groups[index].second.c_str());
    return 1;
}

// --- conversions --------------------------------------------------------------

int CS_ll2cs(const CsCsprm *prm, double xy[3], const double ll[3])
{
    std::lock_guard lock(libMutex());
    if (!prm || !xy || !ll)
        return -1;
    // The result goes to a local first, so xy may be the same array as ll, and a failure leaves xy
    // unchanged.
    double out[2];
    if (!projectForward(prm->proj, ll, out))
        return -1;
    xy[0] = out[0];
    xy[1] = out[1];
    // The height is passed through; the projection changes x and y only.
    xy[2] = ll[2];
    return 0;
}

int CS_ll2csArray(const CsCsprm *prm, int count, double xy[][3], const double ll[][3])
{
    std::lock_guard lock(libMutex());
    if (!prm || !xy || !ll || count < 0)
        return -1;
    // The argument order turns round here: the public functions take the result first, the
    // projection helpers take the input first.
    return projectForwardMany(prm->proj, count, ll, xy);
}

int CS_cs2ll(const CsCsprm *prm, double ll[3], const double xy[3])
{
    std::lock_guard lock(libMutex());
    if (!prm || !xy || !ll)
        return -1;
    double out[2];
    if (!projectInverse(prm->proj, xy, out))
        return -1;
    ll[0] = out[0];
    ll[1] = out[1];
    ll[2] = xy[2];
    return 0;
}

// Converts one position in place: source grid to geodetic, datum shift, geodetic to target grid,
// then the heights. coord is written only after every step has succeeded, so a failed call leaves
// it exactly as given. The array functions depend on this routine as the reference for which error
// a failure sets.
static int convertBetween(const char *srcKey, const char *dstKey, double coord[3], bool threeD)
{
    std::lock_guard lock(libMutex());
    if (!coord)
        return -1;
    CsCsprm *src = CSbcclu(srcKey);
    if (!src)
        return -1;
    CsCsprm *dst = CSbcclu(dstKey);
    if (!dst)
        return -1;
    double ll[3];
    if (!projectInverse(src->proj, coord, ll))
        return -1;
    // The shift gets the height in both modes, since it works on three-dimensional positions; the
    // 2D mode merely discards the height that comes out. If a height of 100 is shifted to 145, the
    // vertical models start from 145 in 3D and from 100 in 2D.
    ll[2] = coord[2];
    double shifted[3];
    if (!shiftDatums(src->datum, dst->datum, ll, shifted))
        return -1;
    double xy[2];
    if (!projectForward(dst->proj, shifted, xy))
        return -1;
    // A system with its own vertical model takes heights above that model.
    double height = threeD ? shifted[2] : coord[2];
    // Needs both geodetic positions: ll in the source datum for the source's model and shifted in
    // the target datum for the target's.
    if (!applyVerticalModels(*src, ll, *dst, shifted, height))
        return -1;
    coord[0] = xy[0];
    coord[1] = xy[1];
    coord[2] = height;
    return 0;
}

int CS_cnvrt(const char *srcKey, const char *dstKey, double coord[3])
{
    return convertBetween(srcKey, dstKey, coord, false);
}

int CS_cnvrt3D(const char *srcKey, const char *dstKey, double coord[3])
{
    return convertBetween(srcKey, dstKey, coord, true);
}

static int reportArray(const char *srcKey, const char *dstKey, bool threeD, int count, const double coord[][3],
                       const bool failed[], int status[], const ErrorState &before);

static int convertArray(const char *srcKey, const char *dstKey, int count, double coord[][3], int status[],
                        bool threeD)
{
    std::lock_guard lock(libMutex());
    if (count <= 0)
        return 0;
    if (!coord || !status)
        return count;
    CsCsprm *src = CSbcclu(srcKey);
    // The target is not looked up when the source is missing, so the error left behind is the
    // source's, as in convertBetween.
    CsCsprm *dst = src ? CSbcclu(dstKey) : nullptr;
    if (!dst) {
        std::fill(status, status + count, -1);
        return count;
    }
    // Taken after the lookups and before the bulk run, so that reportArray can discard whatever
    // the bulk run does to the error.
    const ErrorState before = lastError();
    std::unique_ptr<bool[]> failed(new bool[count]);
    convertMany(*src, *dst, threeD, count, coord, failed.get());
    return reportArray(srcKey, dstKey, threeD, count, coord, failed.get(), status, before);
}

// status[] of an array conversion from failed[], and the error that one
// call a position would leave; the number that failed.
static int reportArray(const char *srcKey, const char *dstKey, bool threeD, int count, const double coord[][3],
                       const bool failed[], int status[], const ErrorState &before)
{
    int nFailed = 0;
    for (int i = 0; i < count; ++i) {
        status[i] = failed[i] ? -1 : 0;
        nFailed += failed[i];
    }
    // The error one call a position would leave: that of the last failure
    // that sets one (a geodetic position that is not a number sets none),
    // found by running the failures again alone from the last one back.
    lastError() = before;
    // No error number in CsErrorNumber or CsCheckCode is negative, so -1 can show that a rerun set
    // nothing.
    constexpr int kUnset = -1;
    for (int i = count - 1; i >= 0 && nFailed; --i) {
        if (!failed[i])
            continue;
        const ErrorState kept = lastError();
        setError(kUnset, std::string());
        // The rerun works on a copy. It relies on a failed row of coord still holding the position
        // as given; a row overwritten with partial results would be tried with the wrong input.
        double again[3] = {coord[i][0], coord[i][1], coord[i][2]};
        convertBetween(srcKey, dstKey, again, threeD);
        if (lastError().code != kUnset)
            break;
        // Puts the earlier error back before trying the next failure down. With failures at 2, 5
        // and 9, where 9 sets no error and 5 does, the loop tries 9, restores, tries 5 and stops;
        // position 2 is never rerun. If none sets an error, the one from before the call remains.
        lastError() = kept;
    }
    return nFailed;
}

// Both systems of a conversion from the caller's layout; without either,
// every position fails and is put in coord as it was given.
static bool systemsOf(const char *srcKey, const char *dstKey, int count, const CsRowsIn &from, double coord[][3],
                      int status[], CsCsprm *&src, CsCsprm *&dst)
{
    src = CSbcclu(srcKey);
    dst = src ? CSbcclu(dstKey) : nullptr;
    if (dst)
        return true;
    for (int i = 0; i < count; ++i)
        from.get(i, coord[i]);
    std::fill(status, status + count, -1);
    return false;
}

int CS_cnvrtArrayFrom(const char *srcKey, const char *dstKey, int count, const CsRowsIn &from, double coord[][3],
                      int status[], const CsCsprm *prm, int outside[])
{
    std::lock_guard lock(libMutex());
    if (count <= 0)
        return 0;
    // Null arrays count as a failure of all positions, and nothing is written, not even status. A
    // range check without an array for its answers is refused in the same way.
    if (!from.x || !from.y || !from.z || !coord || !status || (prm && !outside))
        return count;
    CsCsprm *src = nullptr;
    CsCsprm *dst = nullptr;
    if (!systemsOf(srcKey, dstKey, count, from, coord, status, src, dst)) {
        // Failed positions are reported as 0, not as outside, so a caller has to read status to
        // tell them from positions that passed the check.
        if (outside)
            std::fill(outside, outside + count, 0);
        return count;
    }
    const OriginRange range = prm ? OriginRange(*prm) : OriginRange();
    const ErrorState before = lastError();
    std::unique_ptr<bool[]> failed(new bool[count]);
    // Origins are judged on the way in, so none is kept for the check.
    int *sure = prm && range.usable ? outside : nullptr;
    RunCounts counts;
    // Tries to read, convert and judge in one pass. A false result means that the pass was not
    // made, and the separate steps below take its place.
    const bool fused = convertManyFrom(*src, *dst, count, from, coord, failed.get(), range, sure, counts);
    if (!fused) {
        for (int i = 0; i < count; ++i) {
            from.get(i, coord[i]);
            // Has to happen before convertMany, which overwrites the row with grid values. 0 means
            // surely inside, -1 means still to be checked.
            if (sure)
                sure[i] = range.sureInside(coord[i][0], coord[i][1]) ? 0 : -1;
        }
        convertMany(*src, *dst, false, count, coord, failed.get());
        // The loop above keeps no tally, so the full count is used to make sure that
        // checkUndecided runs.
        counts.undecided = count;
    }
    int nFailed = 0;
    // counts.failed says something only after the single pass; after the separate steps the
    // failures are known from failed[] alone, and reportArray has to count them.
    if (fused && !counts.failed) {
        // Nothing failed, so no failure is run again for its text.
        std::fill(status, status + count, 0);
        lastError() = before;
    } else {
        nFailed = reportArray(srcKey, dstKey, false, count, coord, failed.get(), status, before);
    }
    if (prm && range.usable) {
        if (counts.undecided)
            checkUndecided(*prm, count, coord, failed.get(), outside);
    } else if (prm) {
        // Here every row is checked, including failed ones that still hold source coordinates.
        // Their answers mean nothing as grid points, so the loop below replaces them with 0.
        CS_xychkArray(prm, count, coord, outside);
        for (int i = 0; i < count; ++i)
            outside[i] = failed[i] ? 0 : outside[i];
    }
    return nFailed;
}

int CS_cnvrt3DArrayFrom(const char *srcKey, const char *dstKey, int count, const CsRowsIn &from, double coord[][3],
                        int status[])
{
    std::lock_guard lock(libMutex());
    if (count <= 0)
        return 0;
    if (!from.x || !from.y || !from.z || !coord || !status)
        return count;
    CsCsprm *src = nullptr;
    CsCsprm *dst = nullptr;
    if (!systemsOf(srcKey, dstKey, count, from, coord, status, src, dst))
        return count;
    const ErrorState before = lastError();
    std::unique_ptr<bool[]> failed(new bool[count]);
    int lost = 0;
    // lost is the number of failures when the single pass was made. Otherwise it becomes -1,
    // meaning not counted, which sends control to reportArray even if every position converted.
    if (!convertInverseFrom(*src, *dst, count, from, coord, failed.get(), lost)) {
        for (int i = 0; i < count; ++i)
            from.get(i, coord[i]);
        convertMany(*src, *dst, true, count, coord, failed.get());
        lost = -1;
    }
    if (lost == 0) {
        // Nothing failed, so no failure is run again for its text.
        std::fill(status, status + count, 0);
        lastError() = before;
        return 0;
    }
    return reportArray(srcKey, dstKey, true, count, coord, failed.get(), status, before);
}

int CS_cnvrtArray(const char *srcKey, const char *dstKey, int count, double coord[][3], int status[])
{
    return convertArray(srcKey, dstKey, count, coord, status, false);
}

int CS_cnvrt3DArray(const char *srcKey, const char *dstKey, int count, double coord[][3], int status[])
{
    return convertArray(srcKey, dstKey, count, coord, status, true);
}

// Gives 1 at the first point outside and 0 when there is none. A grid range takes precedence and
// needs no inverse projection. Without one, a point is outside if it cannot be projected back or
// if its geodetic position misses the longitude and latitude range.
int CS_xychk(const CsCsprm *prm, int count, const double pnts[][3])
{
    std::lock_guard lock(libMutex());
    if (!prm || !pnts || count <= 0)
        return 0;
    const CsCsdef &d = prm->csdef;
    // A range counts only if both axes have a maximum above the minimum. With x from 0 to 500000
    // and y from 0 to 0 there is no grid range, and the geodetic test is used instead. The limits
    // themselves are inside.
    const bool xyRange = d.xy_max[0] > d.xy_min[0] && d.xy_max[1] > d.xy_min[1];
    const bool llRange = d.ll_max[0] > d.ll_min[0] && d.ll_max[1] > d.ll_min[1];
    for (int i = 0; i < count; ++i) {
        const double *p = pnts[i];
        if (xyRange) {
            if (p[0] < d.xy_min[0] || p[0] > d.xy_max[0] || p[1] < d.xy_min[1] || p[1] > d.xy_max[1])
                return 1;
            continue;
        }
        double ll[2];
        if (!projectInverse(prm->proj, p, ll))
            return 1;
        if (llRange) {
            // The longitude is adjusted to the range's own bounds before it is compared; the
            // latitude is compared as it stands.
            const double lng = inRangeFrame(ll[0], d.ll_min[0], d.ll_max[0]);
            if (lng < d.ll_min[0] || lng > d.ll_max[0] || ll[1] < d.ll_min[1] || ll[1] > d.ll_max[1])
                return 1;
        }
    }
    return 0;
}

int CS_xychkArray(const CsCsprm *prm, int count, const double pnts[][3], int outside[])
{
    std::lock_guard lock(libMutex());
    if (!outside || count <= 0)
        return 0;
    if (!prm || !pnts) {
        // A missing system or point array means nothing is outside, which agrees with the 0 that
        // CS_xychk gives.
        std::fill(outside, outside + count, 0);
        return 0;
    }
    const CsCsdef &d = prm->csdef;
    const bool xyRange = d.xy_max[0] > d.xy_min[0] && d.xy_max[1] > d.xy_min[1];
    int n = 0;
    if (xyRange) {
        for (int i = 0; i < count; ++i) {
            const double *p = pnts[i];
            outside[i] = p[0] < d.xy_min[0] || p[0] > d.xy_max[0] || p[1] < d.xy_min[1] || p[1] > d.xy_max[1];
            n += outside[i];
        }
        return n;
    }
    const bool llRange = d.ll_max[0] > d.ll_min[0] && d.ll_max[1] > d.ll_min[1];
    return countOutside(prm->proj, count, pnts, llRange, d.ll_min, d.ll_max, outside);
}

int CS_xychkArrayFrom(const CsCsprm *prm, int count, const double pnts[][3], const double from[][3], int outside[])
{
    std::lock_guard lock(libMutex());
    // CS_xychkArray deals with the missing arguments, so only a missing from turns into a full
    // check of the points.
    if (!prm || !pnts || !from || !outside || count <= 0)
        return CS_xychkArray(prm, count, pnts, outside);
    const OriginRange range(*prm);
    if (!range.usable)
        return CS_xychkArray(prm, count, pnts, outside);
    for (int i = 0; i < count; ++i)
        outside[i] = range.sureInside(from[i][0], from[i][1]) ? 0 : -1;
    // Null stands for no list of failures: every point is taken as converted. Entries already at 0
    // are settled, and those at -1 get the inverse projection.
    return checkUndecided(*prm, count, pnts, nullptr, outside);
}

double CS_cnvrg(const CsCsprm *prm, const double ll[2])
{
    std::lock_guard lock(libMutex());
    double conv = 0.0, k = 0.0;
    // -360 marks a failure, including missing arguments; CS_scale uses the same value. Both get
    // convergence and scale from one gridFactors call and return one of them.
    if (!prm || !ll || !gridFactors(prm->proj, ll, conv, k))
        return -360.0;
    return conv;
}

double CS_scale(const CsCsprm *prm, const double ll[2])
{
    std::lock_guard lock(libMutex());
    double conv = 0.0, k = 0.0;
    if (!prm || !ll || !gridFactors(prm->proj, ll, conv, k))
        return -360.0;
    return k;
}

// --- datum shifts ---------------------------------------------------------------

static CsDtShift *makeShift(const CsDatum *src, const CsDatum *dst, ShiftMethod method)
{
    std::lock_guard lock(libMutex());
    if (!src || !dst) {
        setError(cs_ERR_DATUM_MISSING, "A datum is missing.");
        return nullptr;
    }
    const std::string text = shiftOperation(*src, *dst, method);
    if (text.empty())
        return nullptr;
    // The terminator needs a place, so at most 2047 characters fit into the 2048. A longer text is
    // refused, since copyBounded would otherwise store a cut-off operation.
    if (text.size() >= sizeof(CsDtShift::opText)) {
        setError(cs_ERR_DATUM_SHIFT, "The datum shift is too long to keep.");
        return nullptr;
    }
    CsDtShift *shift = allocObj<CsDtShift>(kShift);
    if (shift)
        copyBounded(shift->opText, sizeof shift->opText, text.c_str());
    return shift;
}

// The first two differ in name only: both ask for the seven-parameter Helmert method, so they give
// the same operation for the same datums.
CsDtShift *CS_bwInit(const CsDatum *src, const CsDatum *dst) { return makeShift(src, dst, ShiftMethod::Helmert7); }
CsDtShift *CS_7pInit(const CsDatum *src, const CsDatum *dst) { return makeShift(src, dst, ShiftMethod::Helmert7); }
CsDtShift *CS_moInit(const CsDatum *src, const CsDatum *dst) { return makeShift(src, dst, ShiftMethod::Molodensky); }
CsDtShift *CS_10pInit(const CsDatum *src, const CsDatum *dst) { return makeShift(src, dst, ShiftMethod::MolodenskyBadekas); }

static int shiftForward(double result[3], const double ll[3], const CsDtShift *shift)
{
    std::lock_guard lock(libMutex());
    if (!result || !ll || !shift)
        return -1;
    return runShift(shift->opText, ll, result) ? 0 : -1;
}

// The method is fixed in the handle's text, so these four are interchangeable and any of them runs
// any handle. The result comes first in the argument list, the position second.
int CS_bw3dFowrd(double result[3], const double ll[3], const CsDtShift *shift) { return shiftForward(result, ll, shift); }
int CS_7p3dFowrd(double result[3], const double ll[3], const CsDtShift *shift) { return shiftForward(result, ll, shift); }
int CS_mo3dFowrd(double result[3], const double ll[3], const CsDtShift *shift) { return shiftForward(result, ll, shift); }
int CS_10p3dFowrd(double result[3], const double ll[3], const CsDtShift *shift) { return shiftForward(result, ll, shift); }

// --- projection set-ups -----------------------------------------------------------

int CStrmerS(CsCsprm *prm) { return setupProjection(prm, {cs_PRJCOD_TRMER, cs_PRJCOD_UTM, cs_PRJCOD_GAUSSK, cs_PRJCOD_SWISS}); }
int CSlmbrtS(CsCsprm *prm) { return setupProjection(prm, {cs_PRJCOD_LM1SP, cs_PRJCOD_LM2SP}); }
int CSoblqmS(CsCsprm *prm) { return setupProjection(prm, {cs_PRJCOD_HOM1XY, cs_PRJCOD_RSKEWC}); }

// Works from a CsProjection alone, without its parameter block, and handles no height. xy is
// written only on success.
static int forwardOf(const CsProjection *proj, double xy[2], const double ll[2])
{
    std::lock_guard lock(libMutex());
    if (!proj || !xy || !ll)
        return -1;
    double out[2];
    if (!projectForward(*proj, ll, out))
        return -1;
    xy[0] = out[0];
    xy[1] = out[1];
    return 0;
}

// The projection's kind is part of the prepared block, so the three names lead to the same
// calculation.
int CStrmerF(const CsProjection *proj, double xy[2], const double ll[2]) { return forwardOf(proj, xy, ll); }
int CSlmbrtF(const CsProjection *proj, double xy[2], const double ll[2]) { return forwardOf(proj, xy, ll); }
int CSoblqmF(const CsProjection *proj, double xy[2], const double ll[2]) { return forwardOf(proj, xy, ll); }
