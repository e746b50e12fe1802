#pragma once
// Coordinate-system library: dictionaries of key-named coordinate systems,
// datums and ellipsoids, conversions between them, datum-shift handles and
// projection set-ups.  Conversions are carried out by PROJ; the dictionaries
// are our own text files (Systems.csd, Datums.csd, Ellipsoids.csd,
// Groups.csd) plus the user dictionaries Map3_Systems, Map3_Datums and
// Map3_Ellipsoids in the dictionary folder.
//
// Conventions kept for callers:
// - key names, groups and texts are narrow, zero-terminated;
// - failures give a null result or -1, and CS_errmsg gives the text;
// - coordinate arrays hold (X or longitude, Y or latitude, Z), degrees for
//   geographic values;
// - datum shifts are "to WGS 84"; rotations are arc seconds in the
//   coordinate-frame convention, scale in parts per million.
// All calls are serialised on one library lock.

#include <cstddef>
#include <cstdint>

struct PJconsts;

constexpr int cs_KEYNM_DEF = 24;   // longest key name is 23 characters
constexpr int cs_ERRMSG_MAX = 260;

// Error numbers of CS_errnum, the last failure's (its text: CS_errmsg).
enum CsErrorNumber : int {
    cs_ERR_NO_MEMORY           = 1,   // out of memory
    cs_ERR_SYSTEM_NOT_FOUND    = 2,   // coordinate system not in the dictionaries
    cs_ERR_DATUM_NOT_FOUND     = 3,   // datum not in the dictionaries
    cs_ERR_ELLIPSOID_NOT_FOUND = 4,   // ellipsoid not in the dictionaries
    cs_ERR_DATUM_MISSING       = 5,   // a conversion or shift without its datum or ellipsoid
    cs_ERR_GEOID_FILE          = 7,   // a geoid file missing, not a grid or damaged
    cs_ERR_OUTSIDE_GEOID       = 8,   // the point outside the vertical model or geoid grid
    cs_ERR_FOREIGN_DICTIONARY  = 20,  // a user dictionary not of this program, left unchanged
    cs_ERR_DISTRIBUTION        = 21,  // distribution definitions are neither changed nor deleted
    cs_ERR_EQUATORIAL_RADIUS   = 22,  // the ellipsoid's equatorial radius not valid
    cs_ERR_DICTIONARY_WRITE    = 23,  // a user dictionary could not be written
    cs_ERR_IN_USE              = 24,  // a datum or ellipsoid still used by another definition
    cs_ERR_PROJECTION_SETUP    = 30,  // the projection could not be set up
    cs_ERR_TO_GRID             = 31,  // a position not convertible to the grid
    cs_ERR_FROM_GRID           = 32,  // a grid position not convertible to latitude and longitude
    cs_ERR_GRID_FACTORS        = 33,  // no grid factors at the position
    cs_ERR_DATUM_SHIFT         = 34,  // the datum shift failed or is too long to keep
    cs_ERR_DICTIONARY_VERSION  = 106, // dictionary files of another version
};

// Definition problems, as CS_cschk lists them and CS_erpt reports them;
// CS_errnum gives them too when an update or set-up refuses a definition.
// They lie in cs_CHK_FIRST..cs_CHK_LAST (checkText gives each one's text).
enum CsCheckCode : int {
    cs_CHK_FIRST = 201,
    cs_CHK_AZIMUTH = 201,
    cs_CHK_AZIMUTH_ON_AXIS = 202,
    cs_CHK_ORIGIN_LATITUDE = 203,
    cs_CHK_PROJECTION = 204,
    cs_CHK_ORIGIN_LONGITUDE = 205,
    cs_CHK_UNIT = 206,
    cs_CHK_QUADRANT = 207,
    cs_CHK_MAP_SCALE = 208,
    cs_CHK_FALSE_EASTING = 209,
    cs_CHK_FALSE_NORTHING = 210,
    cs_CHK_STANDARD_PARALLEL = 213,
    cs_CHK_ORIGIN_AT_POLE = 215,
    cs_CHK_POLE_LONGITUDE = 216,
    cs_CHK_OPPOSITE_PARALLELS = 217,
    cs_CHK_PARALLEL_AT_POLE = 218,
    cs_CHK_SCALE_REDUCTION = 227,
    cs_CHK_KEY_NAME = 235,
    cs_CHK_DATUM_UNKNOWN = 236,
    cs_CHK_ELLIPSOID_UNKNOWN = 237,
    cs_CHK_LONGITUDE_RANGE = 238,
    cs_CHK_LATITUDE_RANGE = 239,
    cs_CHK_X_RANGE = 241,
    cs_CHK_Y_RANGE = 242,
    cs_CHK_POLAR_ORIGIN = 244,
    cs_CHK_UTM_ZONE = 246,
    cs_CHK_HEMISPHERE = 247,
    cs_CHK_SHIFT_TECHNIQUE = 252,
    cs_CHK_POLAR_RADIUS = 254,
    cs_CHK_LAST = 255,
};

// Check flags of CS_cschk.
constexpr int cs_CSCHK_DATUM = 1;   // the datum must exist in the dictionaries
constexpr int cs_CSCHK_ELLPS = 2;   // the ellipsoid must exist in the dictionaries
constexpr int cs_CSCHK_REPORT = 4;  // report every problem, not only the first

// Projection codes used by the program.
constexpr unsigned short cs_PRJCOD_UNITY = 1;
constexpr unsigned short cs_PRJCOD_TRMER = 3;
constexpr unsigned short cs_PRJCOD_ALBER = 4;
constexpr unsigned short cs_PRJCOD_HOM1XY = 5;
constexpr unsigned short cs_PRJCOD_MRCAT = 6;
constexpr unsigned short cs_PRJCOD_AZMED = 7;
constexpr unsigned short cs_PRJCOD_AZMEA = 11;
constexpr unsigned short cs_PRJCOD_PLYCN = 13;
constexpr unsigned short cs_PRJCOD_MILLR = 17;
constexpr unsigned short cs_PRJCOD_EDCYL = 20;
constexpr unsigned short cs_PRJCOD_GAUSSK = 22;
constexpr unsigned short cs_PRJCOD_SINUS = 23;
constexpr unsigned short cs_PRJCOD_CSINI = 24;
constexpr unsigned short cs_PRJCOD_OSTRO = 33;
constexpr unsigned short cs_PRJCOD_PSTRO = 34;
constexpr unsigned short cs_PRJCOD_LM1SP = 36;
constexpr unsigned short cs_PRJCOD_LM2SP = 37;
constexpr unsigned short cs_PRJCOD_UTM = 44;
constexpr unsigned short cs_PRJCOD_KROVK = 47;
constexpr unsigned short cs_PRJCOD_SWISS = 49;
constexpr unsigned short cs_PRJCOD_RSKEWC = 1285;

// System definition.  Field order and widths are those of the definition
// block that the coordinate-system object writes (824 bytes); `epsg` is kept
// in memory only.
struct CsCsdef {
    char key_nm[48];
    char dat_knm[48];
    char elp_knm[48];
    char prj_knm[48];
    char group[24];
    char locatn[24];
    char cntry_st[48];
    char unit[16];
    char fill[8];
    double prj_prm1, prj_prm2, prj_prm3, prj_prm4, prj_prm5, prj_prm6, prj_prm7, prj_prm8;
    double prj_prm9, prj_prm10, prj_prm11, prj_prm12, prj_prm13, prj_prm14, prj_prm15, prj_prm16;
    double prj_prm17, prj_prm18, prj_prm19, prj_prm20, prj_prm21, prj_prm22, prj_prm23, prj_prm24;
    double org_lng, org_lat;
    double x_off, y_off;
    double scl_red;
    double unit_scl, map_scl, scale;
    double zero[2];
    double hgt_lng, hgt_lat, hgt_zz, geoid_sep;
    double ll_min[2], ll_max[2];
    double xy_min[2], xy_max[2];
    char desc_nm[64];
    char source[64];
    short quad;
    short order;
    short zones;
    short protect;
    short epsg_qd;
    short srid;
    short epsg_flags;
    short wkt_flvr;
    int epsg;
};

// Datum definition; the first fields, up to `to84_via` and the three further
// values, make the 412 bytes of the definition block.
struct CsDtdef {
    char key_nm[48];
    char ell_knm[48];
    char group[24];
    char locatn[24];
    char cntry_st[48];
    char fill[8];
    double delta_X, delta_Y, delta_Z;
    double rot_X, rot_Y, rot_Z;
    double bwscale;
    char name[64];
    char source[64];
    short protect;
    short to84_via;
    double xtra[3];   // rotation origin of the ten-parameter technique, metres
};

// Ellipsoid definition (232 bytes in the definition block).
struct CsEldef {
    char key_nm[48];
    char group[6];
    char fill[2];
    double e_rad;
    double p_rad;
    double flat;
    double ecent;
    char name[64];
    char source[64];
    short protect;
    short epsg;
    short wkt_flvr;
    short fill2[5];
};

// A datum resolved with its ellipsoid: what the datum-shift set-ups take.
struct CsDatum {
    char key_nm[48];
    char ell_knm[48];
    char dt_name[64];
    char el_name[64];
    double e_rad;
    double p_rad;
    double flat;
    double ecent;
    double delta_X, delta_Y, delta_Z;
    double rot_X, rot_Y, rot_Z;
    double bwscale;
    double xtra[3];
    short to84_via;
};

// A prepared projection: what the set-up routines leave and the forward
// routines take.
enum { cs_OPTEXT_MAX = 2048 };

struct CsProjection {
    // The PROJ definition; the library keeps a bounded cache of the live
    // operations and makes one again from this text when it was dropped, so
    // that a block stays valid however long it is kept or wherever copied.
    char opText[cs_OPTEXT_MAX];
    double toMetre;        // metres per grid unit (including map scale)
    double x_off, y_off;   // false origin, grid units
    double ll_rot;         // grid rotation of the azimuthal projections, degrees
    short quad;
    unsigned short prj_code;
};

// Vertical-model kind of a parameter block: the system has its own geoid
// model, a grid file of the dictionary folder named in vrt_name.
constexpr short cs_VRTKIND_NONE = 0;
constexpr short cs_VRTKIND_GEOID = 9;

// Parameter block of one coordinate system.
struct CsCsprm {
    CsCsdef csdef;
    CsDatum datum;
    unsigned short prj_code;
    CsProjection proj;
    short vrt_kind;       // cs_VRTKIND_*, from Vertical.csd of the dictionary folder
    char vrt_name[64];    // the model's grid file name
};

// Entry of the system cache list.
struct CsCscach {
    CsCscach *next;
    CsCscach *prev;
    CsCsprm *cs_ptr;
};
extern CsCscach *csCscachP;

// Projection table; a null set-up routine ends it.
struct CsPrjtab {
    char key_nm[24];
    int (*setup)(CsCsprm *);
    unsigned short code;
    char descr[64];
};
extern const CsPrjtab cs_Prjtab[];

// Datum-shift technique table; code 0 ends it (technique 0, no shift, is not
// listed).
struct CsDtTypeT {
    char name[24];
    int code;
};
extern const CsDtTypeT cs_DtTypeT[];

// Descriptor filled by the enumeration of a group.
struct CsCsgrplst {
    char key_nm[48];
    char descr[64];
    char dat_knm[48];
    char unit[16];
    char group[24];
};

// A prepared datum shift.
struct CsDtShift;

// --- dictionaries --------------------------------------------------------
int CS_altdr(const char *folder);
// Our own addition: the folder of the distribution dictionaries, when they
// do not lie in the dictionary folder itself.
int CS_setMainDictionary(const char *folder);
void CS_recvr();

CsCsprm *CS_csloc(const char *keyName);
CsCsprm *CSbcclu(const char *keyName);
int CS_csIsValid(const char *keyName);
CsCsdef *CS_csdef(const char *keyName);
CsDtdef *CS_dtdef(const char *keyName);
CsEldef *CS_eldef(const char *keyName);
CsDatum *CS_dtloc(const char *keyName);
int CS_csupd(CsCsdef *def, int crypt);
int CS_dtupd(CsDtdef *def, int crypt);
int CS_elupd(CsEldef *def, int crypt);
int CS_csdel(CsCsdef *def);
int CS_dtdel(CsDtdef *def);
int CS_eldel(CsEldef *def);
void CS_free(void *p);

int CS_csEnumByGroup(int index, const char *group, CsCsgrplst *out);
int CS_csGrpEnum(int index, char *name, int nameSize, char *descr, int descrSize);

// --- errors and checks ---------------------------------------------------
void CS_errmsg(char *buffer, int size);
int CS_errnum();
int CS_nampp(char *keyName);
int CS_cschk(const CsCsdef *def, int flags, int *errList, int listSize);
void CS_erpt(int code);

// --- conversions ---------------------------------------------------------
int CS_ll2cs(const CsCsprm *prm, double xy[3], const double ll[3]);
int CS_cs2ll(const CsCsprm *prm, double ll[3], const double xy[3]);
// Our own addition: count positions to the grid under one lock and one
// lookup of the operation, as CS_ll2cs would convert each. A position it
// cannot convert gets HUGE_VAL for x and y (its height is still copied) and
// sets the error CS_ll2cs sets. The number that failed; -1 when none could
// be tried. xy may be ll.
int CS_ll2csArray(const CsCsprm *prm, int count, double xy[][3], const double ll[][3]);
int CS_cnvrt(const char *srcKey, const char *dstKey, double coord[3]);
int CS_cnvrt3D(const char *srcKey, const char *dstKey, double coord[3]);
// Our own additions: count positions converted as CS_cnvrt / CS_cnvrt3D
// would convert each, bit for bit, under one lock, both systems looked up
// once and PROJ run over runs of positions. status[i] is what the one call
// returns for position i (0 or -1); a position that fails is left as it was,
// as the one call leaves it. After a failure CS_errmsg gives the text of the
// last position that failed. The number that failed.
int CS_cnvrtArray(const char *srcKey, const char *dstKey, int count, double coord[][3], int status[]);
int CS_cnvrt3DArray(const char *srcKey, const char *dstKey, int count, double coord[][3], int status[]);
// Positions in a caller's own layout: position i's coordinates at x, y and
// z advanced by i * stride bytes.
struct CsRowsIn {
    const double *x = nullptr, *y = nullptr, *z = nullptr;
    std::size_t stride = 0;

    double at(const double *p, int i) const
    {
        return *reinterpret_cast<const double *>(reinterpret_cast<const char *>(p) + std::size_t(i) * stride);
    }
    void get(int i, double out[3]) const
    {
        out[0] = at(x, i);
        out[1] = at(y, i);
        out[2] = at(z, i);
    }
};
// Our own addition: CS_cnvrtArray of the positions `from` in the caller's
// layout into coord (a position that fails is put there as it was given),
// and with prm the range check that CS_xychkArrayFrom(prm, ..., coord, the
// positions given, outside) makes, judged on the way in: outside[i] for
// each position that converted, 0 for one that failed. No copy of the
// positions given is kept. The number that failed.
int CS_cnvrtArrayFrom(const char *srcKey, const char *dstKey, int count, const CsRowsIn &from, double coord[][3],
                      int status[], const CsCsprm *prm, int outside[]);
// Our own addition: CS_cnvrt3DArray of the positions `from` in the
// caller's layout into coord (a position that fails is put there as it was
// given). The number that failed.
int CS_cnvrt3DArrayFrom(const char *srcKey, const char *dstKey, int count, const CsRowsIn &from, double coord[][3],
                        int status[]);
int CS_xychk(const CsCsprm *prm, int count, const double pnts[][3]);
// Our own addition: outside[i] = CS_xychk(prm, 1, &pnts[i]) for each point,
// the inverse projections run together. The number outside.
int CS_xychkArray(const CsCsprm *prm, int count, const double pnts[][3], int outside[]);
// Our own addition: CS_xychkArray for grid points converted from the
// geodetic positions `from` (longitude, latitude, in any datum). A point
// whose origin lies inside the useful range by more than a datum shift and
// a round trip could move it is inside without its inverse projection; the
// others are checked as CS_xychkArray checks them.
int CS_xychkArrayFrom(const CsCsprm *prm, int count, const double pnts[][3], const double from[][3], int outside[]);
double CS_cnvrg(const CsCsprm *prm, const double ll[2]);
double CS_scale(const CsCsprm *prm, const double ll[2]);

// --- datum shifts --------------------------------------------------------
CsDtShift *CS_bwInit(const CsDatum *src, const CsDatum *dst);
CsDtShift *CS_7pInit(const CsDatum *src, const CsDatum *dst);
CsDtShift *CS_moInit(const CsDatum *src, const CsDatum *dst);
CsDtShift *CS_10pInit(const CsDatum *src, const CsDatum *dst);
int CS_bw3dFowrd(double result[3], const double ll[3], const CsDtShift *shift);
int CS_7p3dFowrd(double result[3], const double ll[3], const CsDtShift *shift);
int CS_mo3dFowrd(double result[3], const double ll[3], const CsDtShift *shift);
int CS_10p3dFowrd(double result[3], const double ll[3], const CsDtShift *shift);

// --- geoid heights -------------------------------------------------------
// A geoid-height grid read whole from one file; the kind follows the file
// name's extension in any letter case:
// - .byn: NRCan binary layout (80-byte little-endian header, 2- or 4-byte
//   integers divided by the header's factor, rows north to south);
// - .bin: NGS binary layout (44-byte header, 4-byte floats, rows south to
//   north, longitudes east 0..360; byte order found from the kind field);
// - .geo: the NOAA VDatum GTX layout (40-byte big-endian header, 4-byte
//   big-endian floats, rows south to north, -88.8888 marks no value).
// Values between nodes are interpolated bilinearly; a node without a value
// or a point off the grid is a failure.
struct CsGeoidHeight;
// Null with the error set when the file is missing, not a grid or damaged.
CsGeoidHeight *CSnewGeoidHeight(const char *path);
// The geoid height (metres) at ll = (longitude, latitude, height), degrees.
// 0 on success; -1 off the grid or on a node without a value.
int CScalcGeoidHeight(CsGeoidHeight *model, double *geoidHeight, const double ll[3]);
// Our own addition: CScalcGeoidHeight for count positions; status[i] 0 or
// -1, heights[i] written where 0. The number that failed.
int CScalcGeoidHeightArray(CsGeoidHeight *model, int count, const double ll[][3], double heights[], int status[]);
void CSdeleteGeoidHeight(CsGeoidHeight *model);

// --- projection set-ups --------------------------------------------------
// The caller fills csdef (projection values, false origin, scale reduction,
// overall scale) and datum.e_rad and datum.ecent; the set-up prepares
// prm->proj.  Forward routines take (longitude, latitude) in degrees.
int CStrmerS(CsCsprm *prm);
int CSlmbrtS(CsCsprm *prm);
int CSoblqmS(CsCsprm *prm);
int CStrmerF(const CsProjection *proj, double xy[2], const double ll[2]);
int CSlmbrtF(const CsProjection *proj, double xy[2], const double ll[2]);
int CSoblqmF(const CsProjection *proj, double xy[2], const double ll[2]);
