/*
 * Looks up, edits, checks and stores coordinate system definitions in the CS-MAP dictionaries. An
 * object works either by key name, through the library's cached lookup, or on three records it
 * owns (system, datum, ellipsoid), which InitUserDefinition or ReadDefinitions must allocate
 * before the Set methods, Check or Update can do anything. The Set methods fill the records by
 * parameter id, using the tables in the unnamed namespace, and Update writes them to the
 * dictionaries. After a successful Update or Delete the library's cache is emptied so that later
 * lookups see the change. WriteDefinitions and ReadDefinitions carry a definition through a
 * little-endian block.
 */
#include "coordsys/GeoCoordSys.h"

#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The English wording, for a run without a language module; the module's
// table coordsys.txt holds the same texts.
QString englishText(int id)
{
    switch (id) {
    case 15406: return QStringLiteral("The hemisphere must be north or south.");
    case 15407: return QStringLiteral("The definition has a problem.");
    case 15408: return QStringLiteral("A datum parameter is out of range.");
    case 15409: return QStringLiteral("An ellipsoid parameter is out of range.");
    case 15410: return QStringLiteral("Standard Parallel 1");
    case 15411: return QStringLiteral("Standard Parallel 2");
    case 15412: return QStringLiteral("Origin Longitude");
    case 15413: return QStringLiteral("Origin Latitude");
    case 15414: return QStringLiteral("False Easting");
    case 15415: return QStringLiteral("False Northing");
    case 15428: return QStringLiteral("Scale");
    case 15429: return QStringLiteral("Pseudo Standard Parallel");
    case 15430: return QStringLiteral("Pole Longitude");
    case 15431: return QStringLiteral("Pole Latitude");
    case 15440: return QStringLiteral("Shift X");
    case 15441: return QStringLiteral("Shift Y");
    case 15442: return QStringLiteral("Shift Z");
    case 15443: return QStringLiteral("Rotation X");
    case 15444: return QStringLiteral("Rotation Y");
    case 15445: return QStringLiteral("Rotation Z");
    case 15446: return QStringLiteral("Semi-Major Axis");
    case 15447: return QStringLiteral("Semi-Minor Axis");
    case 15448: return QStringLiteral("Inverse Flattening");
    case 15449: return QStringLiteral("The name is too long.");
    case 15450: return QStringLiteral("A name is required.");
    case 15451: return QStringLiteral("The description is too long.");
    case 15452: return QStringLiteral("The name leaves no room for the colon.");
    case 15453: return QStringLiteral("User Coordinate Systems");
    case 15454: return QStringLiteral(" already exists. Replace it?");
    case 15455: return QStringLiteral("Do not ask again");
    case 15483: return QStringLiteral("Zone");
    case 15485: return QStringLiteral("Azimuth");
    case 15537: return QStringLiteral("Rotation Origin X");
    case 15538: return QStringLiteral("Rotation Origin Y");
    case 15539: return QStringLiteral("Rotation Origin Z");
    case 15473: return QStringLiteral("(none)");
    case 15475: return QStringLiteral("The entry is not a number.");
    // The label comes first, then the choices in value order: 0 for north and 1 for south, the
    // numbers GetProjectionParameters returns.
    case 16513: return QStringLiteral("Hemisphere|North|South");
    default: break;
    }
    return QString();
}

// The language module's text is preferred and the built-in English used when that is empty. An id
// known to neither gives an empty string.
QString coordSysText(int id)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? englishText(id) : text;
}

QString programFolder()
{
    // The result ends in a slash, so a subfolder name can be appended as it is.
    QString folder = GetProgramFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QByteArray narrow(const QString &text)
{
    // One byte per character, as the dictionaries hold it.  A character
    // beyond one byte becomes '?' rather than its low byte, which could be
    // a zero that silently shortens a key name to another system's name.
    QByteArray out;
    // The output has exactly one byte per character of the input, so a limit checked or cut on the
    // QString, such as left(23), also holds for the bytes copied into a record.
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() > 0xFF || c.unicode() == 0 ? '?' : static_cast<char>(c.unicode()));
    return out;
}

// Stops at the first zero byte or at width, so a field filled to its last byte is not read beyond
// its end.
QString wide(const char *text, std::size_t width)
{
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, width)));
}

// Returns null when memory runs out. The zero fill matters: strings are later copied in without a
// terminator and rely on the zeros behind them. These records are released with delete, unlike
// those the library returns, which go to CS_free.
template <class T>
T *newRecord()
{
    T *r = new (std::nothrow) T;
    if (r)
        std::memset(r, 0, sizeof(T));
    return r;
}

// --- parameter tables -------------------------------------------------------

enum class PField { Prm1, Prm2, Prm3, OrgLng, OrgLat, Scale, XOff, YOff, Hemisphere };
// Pairs the id that callers see with the place in the system record where the value lives for one
// projection.
struct PEntry {
    int id;
    PField field;
};

// The same id can land in different fields: 20 is stored in prj_prm1 for code 3 but in org_lng for
// code 4. An id therefore has no meaning without its projection code. The order here is the order
// in which GetProjectionParameters returns the ids; an unlisted code gives an empty list.
QList<PEntry> projectionEntries(int code)
{
    using F = PField;
    const PEntry k22{22, F::Scale}, k29{29, F::XOff}, k30{30, F::YOff};
    switch (code) {
    case 3: return {{20, F::Prm1}, {21, F::OrgLat}, k22, k29, k30};
    case 4: case 37: return {{23, F::Prm1}, {24, F::Prm2}, {20, F::OrgLng}, {21, F::OrgLat}, k29, k30};
    case 5: case 1285: return {{20, F::Prm1}, {21, F::Prm2}, {25, F::Prm3}, k22, k29, k30};
    case 6: return {{20, F::Prm1}, {23, F::Prm2}, {21, F::OrgLat}, k29, k30};
    case 7: case 11: return {{25, F::Prm1}, {20, F::OrgLng}, {21, F::OrgLat}, k29, k30};
    case 13: case 24: return {{20, F::OrgLng}, {21, F::OrgLat}, k29, k30};
    case 17: case 23: return {{20, F::OrgLng}, k29, k30};
    case 20: return {{20, F::OrgLng}, {21, F::OrgLat}, {23, F::Prm1}};
    case 22: return {{20, F::Prm1}, {21, F::OrgLat}, k29, k30};
    case 33: case 34: case 36: return {{20, F::OrgLng}, {21, F::OrgLat}, k29, k30, k22};
    case 44: return {{39, F::Prm1}, {54, F::Hemisphere}};
    case 47: return {{26, F::Prm1}, {27, F::Prm2}, {28, F::Prm3}, {20, F::OrgLng}, {21, F::OrgLat}, k22, k29, k30};
    case 49: return {{20, F::Prm1}, k22, k29, k30};
    default: break;
    }
    return {};
}

// Hemisphere shares prj_prm2 with Prm2, but it is stored as 1 or -1 and shown as 0 or 1, so
// callers convert it before using this pointer. They dereference the result unchecked: a new
// PField needs a case here.
double *projectionField(CsCsdef &d, PField f)
{
    switch (f) {
    case PField::Prm1: return &d.prj_prm1;
    case PField::Prm2: case PField::Hemisphere: return &d.prj_prm2;
    case PField::Prm3: return &d.prj_prm3;
    case PField::OrgLng: return &d.org_lng;
    case PField::OrgLat: return &d.org_lat;
    case PField::Scale: return &d.scl_red;
    case PField::XOff: return &d.x_off;
    case PField::YOff: return &d.y_off;
    }
    return nullptr;
}

// Ids 31 to 38 are the range limits and apply whatever the projection. The index order differs
// between the two groups: 31 is the latitude maximum in ll_max[1], while 35 is the x maximum in
// xy_max[0]. Null tells the caller that the id is not a range.
double *rangeField(CsCsdef &d, int id)
{
    switch (id) {
    case 31: return &d.ll_max[1];
    case 32: return &d.ll_max[0];
    case 33: return &d.ll_min[1];
    case 34: return &d.ll_min[0];
    case 35: return &d.xy_max[0];
    case 36: return &d.xy_max[1];
    case 37: return &d.xy_min[0];
    case 38: return &d.xy_min[1];
    default: break;
    }
    return nullptr;
}

// The text id of the label and the kind of quantity, which the Get methods hand out beside each
// value.
struct ParamInfo {
    int label;
    int kind;
};

ParamInfo paramInfo(int id)
{
    switch (id) {
    case 20: return {15412, GEOCS_KIND_LONGITUDE};
    case 21: return {15413, GEOCS_KIND_LATITUDE};
    case 22: return {15428, GEOCS_KIND_SCALE};
    case 23: return {15410, GEOCS_KIND_LATITUDE};
    case 24: return {15411, GEOCS_KIND_LATITUDE};
    case 25: return {15485, GEOCS_KIND_AZIMUTH};
    case 26: return {15429, GEOCS_KIND_LATITUDE};
    case 27: return {15430, GEOCS_KIND_LONGITUDE};
    case 28: return {15431, GEOCS_KIND_LATITUDE};
    case 29: return {15414, GEOCS_KIND_LENGTH};
    case 30: return {15415, GEOCS_KIND_LENGTH};
    case 39: return {15483, GEOCS_KIND_INTEGER};
    case 54: return {16513, GEOCS_KIND_INTEGER};
    case 106: return {15440, GEOCS_KIND_LENGTH};
    case 107: return {15441, GEOCS_KIND_LENGTH};
    case 108: return {15442, GEOCS_KIND_LENGTH};
    case 109: return {15443, GEOCS_KIND_ARCSECONDS};
    case 110: return {15444, GEOCS_KIND_ARCSECONDS};
    case 111: return {15445, GEOCS_KIND_ARCSECONDS};
    case 112: return {15428, GEOCS_KIND_SCALE};
    case 115: return {15537, GEOCS_KIND_LENGTH};
    case 116: return {15538, GEOCS_KIND_LENGTH};
    case 117: return {15539, GEOCS_KIND_LENGTH};
    case 204: return {15446, GEOCS_KIND_LENGTH};
    case 205: return {15447, GEOCS_KIND_LENGTH};
    case 206: return {15448, GEOCS_KIND_FLATTENING};
    default: break;
    }
    return {0, GEOCS_KIND_ANGLE};
}

// Datum ids listed per technique; false for a technique that is not listable.
bool datumListIds(int technique, QList<int> &out)
{
    switch (technique) {
    // These techniques are listable but have no parameters. The true with an empty list differs
    // from the false at the end, which makes GetDatumParameters return 0.
    case 0: case 19: case 24:
        out = {};
        return true;
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 11: case 17: case 18: case 20:
        out = {106, 107, 108};
        return true;
    case 3: case 9: case 10: case 14: case 15: case 22:
        // The scale, 112, comes before the rotations; callers receive the ids in this order.
        out = {106, 107, 108, 112, 109, 110, 111};
        return true;
    case 12:
        out = {106, 107, 108, 109, 110, 111};
        return true;
    case 13:
        out = {106, 107, 108, 112};
        return true;
    case 29:
        out = {106, 107, 108, 112, 109, 110, 111, 115, 116, 117};
        return true;
    default:
        break;
    }
    return false;
}

// Datum ids a technique takes when filled and checked.
QList<int> datumFillIds(int technique)
{
    // This set is smaller than the one that can be listed: technique 10, for example, is listed
    // with seven ids but is absent here, so SetDatumParameters refuses values for it and Check
    // tests no limits.
    switch (technique) {
    case 1: case 5: case 6: case 11: return {106, 107, 108};
    case 3: case 9: return {106, 107, 108, 109, 110, 111, 112};
    case 12: return {106, 107, 108, 109, 110, 111};
    case 13: return {106, 107, 108, 112};
    case 29: return {106, 107, 108, 109, 110, 111, 112, 115, 116, 117};
    default: break;
    }
    return {};
}

// Null for an unknown id. Callers dereference without a test, so ids must come from datumFillIds
// or be filtered through it first.
double *datumField(CsDtdef &d, int id)
{
    switch (id) {
    case 106: return &d.delta_X;
    case 107: return &d.delta_Y;
    case 108: return &d.delta_Z;
    case 109: return &d.rot_X;
    case 110: return &d.rot_Y;
    case 111: return &d.rot_Z;
    case 112: return &d.bwscale;
    case 115: return &d.xtra[0];
    case 116: return &d.xtra[1];
    case 117: return &d.xtra[2];
    default: break;
    }
    return nullptr;
}

// The reading counterpart of datumField, for the datum inside a located system instead of the
// dictionary record. Both must cover the same ids; an unknown one reads as 0 here.
double datumValue(const CsDatum &d, int id)
{
    switch (id) {
    case 106: return d.delta_X;
    case 107: return d.delta_Y;
    case 108: return d.delta_Z;
    case 109: return d.rot_X;
    case 110: return d.rot_Y;
    case 111: return d.rot_Z;
    case 112: return d.bwscale;
    case 115: return d.xtra[0];
    case 116: return d.xtra[1];
    case 117: return d.xtra[2];
    default: break;
    }
    return 0.0;
}

// Turns a code from CS_cschk into the id of the parameter it concerns, so that a message can be
// tied to an entry: 203 gives 21, the origin latitude, and 227 gives 22, the scale. Several codes
// can share an id, and an unlisted code gives 53.
int checkCodeToId(int code)
{
    switch (code) {
    case 201: case 202: return 25;
    case 203: case 215: case 244: return 21;
    case 205: case 216: case 249: return 20;
    case 213: case 217: case 218: case 219: case 220: case 221: case 228: case 229: case 231: case 232: case 243:
        return 23;
    case 227: return 22;
    case 235: return 11;
    case 236: return 101;
    case 237: return 201;
    case 238: return 32;
    case 239: return 31;
    case 241: case 242: return 35;
    case 246: return 39;
    case 247: return 54;
    case 252: return 113;
    case 254: return 207;
    default: break;
    }
    return 53;
}

// Returns the text of the library's most recent error, so it has to be called straight after the
// failing call, before another library call can replace that error.
QString libraryMessage()
{
    char buf[cs_ERRMSG_MAX] = {0};
    CS_errmsg(buf, sizeof buf);
    return QString::fromLatin1(buf, static_cast<qsizetype>(strnlen(buf, sizeof buf)));
}

// GetEditableProjections returns the codes in this order, and IsEditableProjection accepts them
// plus code 5.
const int kEditableProjections[] = {36, 37, 3, 44, 4, 1285, 6, 49, 11, 7, 13, 34, 33, 17, 20, 22, 23, 24, 47};
// NAD 83 and WGS 84 (5, 6) come last: most predefined systems lie on them,
// so that their copies keep their own technique.
const int kEditableTechniques[] = {0, 1, 29, 3, 9, 12, 13, 11, 5, 6};

// --- definition block ---------------------------------------------------------

class BlockWriter
{
public:
    explicit BlockWriter(QIODevice *dev) : m_dev(dev) {}
    void text(const char *p, int width) { bytes(p, width); }
    void dbl(double v)
    {
        // The bits are moved through an integer so that the byte order can be fixed; the file then
        // reads the same on any machine.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = qToLittleEndian(bits);
        bytes(reinterpret_cast<const char *>(&bits), 8);
    }
    void sht(short v)
    {
        const qint16 le = qToLittleEndian(static_cast<qint16>(v));
        bytes(reinterpret_cast<const char *>(&le), 2);
    }
    bool ok() const { return m_ok; }

private:
    void bytes(const char *p, int n)
    {
        // The first short or failed write clears m_ok, and the later ones are skipped. The write
        // functions can thus run straight through and the caller tests ok() once at the end.
        if (m_ok && m_dev->write(p, n) != n)
            m_ok = false;
    }
    QIODevice *m_dev;
    bool m_ok = true;
};

class BlockReader
{
public:
    explicit BlockReader(QIODevice *dev) : m_dev(dev) {}
    // Text fields are always terminated, whatever the file holds.
    bool text(char *p, int width)
    {
        if (!bytes(p, width))
            return false;
        p[width - 1] = 0;
        return true;
    }
    bool dbl(double &v)
    {
        quint64 bits;
        if (!bytes(reinterpret_cast<char *>(&bits), 8))
            return false;
        bits = qFromLittleEndian(bits);
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool sht(short &v)
    {
        qint16 le;
        if (!bytes(reinterpret_cast<char *>(&le), 2))
            return false;
        v = qFromLittleEndian(le);
        return true;
    }

private:
    // Anything short of n bytes is a failure, so a truncated block is refused instead of being
    // filled up with leftovers.
    bool bytes(char *p, int n) { return m_dev->read(p, n) == n; }
    QIODevice *m_dev;
};

// Writing field by field keeps struct padding out of the file. The system part is 824 bytes: 312
// of text, 24 and 22 doubles, two texts of 64 and eight shorts. Order and widths are the file
// format and must match readSystem exactly.
void writeSystem(BlockWriter &w, const CsCsdef &d)
{
    w.text(d.key_nm, 48);
    w.text(d.dat_knm, 48);
    w.text(d.elp_knm, 48);
    w.text(d.prj_knm, 48);
    w.text(d.group, 24);
    w.text(d.locatn, 24);
    w.text(d.cntry_st, 48);
    w.text(d.unit, 16);
    w.text(d.fill, 8);
    // The 24 projection parameters are addressed as one run from prj_prm1, so the struct must keep
    // them adjacent and in order.
    const double *prm = &d.prj_prm1;
    for (int i = 0; i < 24; ++i)
        w.dbl(prm[i]);
    for (double v : {d.org_lng, d.org_lat, d.x_off, d.y_off, d.scl_red, d.unit_scl, d.map_scl, d.scale, d.zero[0],
                     d.zero[1], d.hgt_lng, d.hgt_lat, d.hgt_zz, d.geoid_sep, d.ll_min[0], d.ll_min[1], d.ll_max[0],
                     d.ll_max[1], d.xy_min[0], d.xy_min[1], d.xy_max[0], d.xy_max[1]})
        w.dbl(v);
    w.text(d.desc_nm, 64);
    w.text(d.source, 64);
    for (short v : {d.quad, d.order, d.zones, d.protect, d.epsg_qd, d.srid, d.epsg_flags, d.wkt_flvr})
        w.sht(v);
}

// Mirrors writeSystem step by step. It stops at the first failed read, leaving the fields before
// it filled.
bool readSystem(BlockReader &r, CsCsdef &d)
{
    if (!r.text(d.key_nm, 48) || !r.text(d.dat_knm, 48) || !r.text(d.elp_knm, 48) || !r.text(d.prj_knm, 48) ||
        !r.text(d.group, 24) || !r.text(d.locatn, 24) || !r.text(d.cntry_st, 48) || !r.text(d.unit, 16) ||
        !r.text(d.fill, 8))
        return false;
    double *prm = &d.prj_prm1;
    for (int i = 0; i < 24; ++i)
        if (!r.dbl(prm[i]))
            return false;
    for (double *v : {&d.org_lng, &d.org_lat, &d.x_off, &d.y_off, &d.scl_red, &d.unit_scl, &d.map_scl, &d.scale,
                      &d.zero[0], &d.zero[1], &d.hgt_lng, &d.hgt_lat, &d.hgt_zz, &d.geoid_sep, &d.ll_min[0],
                      &d.ll_min[1], &d.ll_max[0], &d.ll_max[1], &d.xy_min[0], &d.xy_min[1], &d.xy_max[0],
                      &d.xy_max[1]})
        if (!r.dbl(*v))
            return false;
    if (!r.text(d.desc_nm, 64) || !r.text(d.source, 64))
        return false;
    for (short *v : {&d.quad, &d.order, &d.zones, &d.protect, &d.epsg_qd, &d.srid, &d.epsg_flags, &d.wkt_flvr})
        if (!r.sht(*v))
            return false;
    return true;
}

// The fields before xtra take 388 bytes in both layouts; what follows them is where the short and
// the full layout differ.
void writeDatum(BlockWriter &w, const CsDtdef &d)
{
    w.text(d.key_nm, 48);
    w.text(d.ell_knm, 48);
    w.text(d.group, 24);
    w.text(d.locatn, 24);
    w.text(d.cntry_st, 48);
    w.text(d.fill, 8);
    for (double v : {d.delta_X, d.delta_Y, d.delta_Z, d.rot_X, d.rot_Y, d.rot_Z, d.bwscale})
        w.dbl(v);
    w.text(d.name, 64);
    w.text(d.source, 64);
    w.sht(d.protect);
    w.sht(d.to84_via);
    for (double v : d.xtra)
        w.dbl(v);
}

bool readDatum(BlockReader &r, CsDtdef &d, bool shortLayout)
{
    if (!r.text(d.key_nm, 48) || !r.text(d.ell_knm, 48) || !r.text(d.group, 24) || !r.text(d.locatn, 24) ||
        !r.text(d.cntry_st, 48) || !r.text(d.fill, 8))
        return false;
    for (double *v : {&d.delta_X, &d.delta_Y, &d.delta_Z, &d.rot_X, &d.rot_Y, &d.rot_Z, &d.bwscale})
        if (!r.dbl(*v))
            return false;
    if (!r.text(d.name, 64) || !r.text(d.source, 64) || !r.sht(d.protect) || !r.sht(d.to84_via))
        return false;
    // The short layout ends in six shorts, 12 bytes, where the full one holds the xtra doubles.
    // They are read and dropped so that the device stands at the ellipsoid part, and xtra keeps
    // the zeros from newRecord.
    if (shortLayout) {
        short dropped;
        for (int i = 0; i < 6; ++i)
            if (!r.sht(dropped))
                return false;
        return true;
    }
    for (double &v : d.xtra)
        if (!r.dbl(v))
            return false;
    return true;
}

void writeEllipsoid(BlockWriter &w, const CsEldef &d)
{
    w.text(d.key_nm, 48);
    w.text(d.group, 6);
    // Filler fields are written too, because the reader counts on their width.
    w.text(d.fill, 2);
    for (double v : {d.e_rad, d.p_rad, d.flat, d.ecent})
        w.dbl(v);
    w.text(d.name, 64);
    w.text(d.source, 64);
    w.sht(d.protect);
    w.sht(d.epsg);
    w.sht(d.wkt_flvr);
    for (short v : d.fill2)
        w.sht(v);
}

// Has to follow writeEllipsoid field for field, since the block carries no tags or lengths that
// could show a shift.
bool readEllipsoid(BlockReader &r, CsEldef &d)
{
    if (!r.text(d.key_nm, 48) || !r.text(d.group, 6) || !r.text(d.fill, 2))
        return false;
    for (double *v : {&d.e_rad, &d.p_rad, &d.flat, &d.ecent})
        if (!r.dbl(*v))
            return false;
    if (!r.text(d.name, 64) || !r.text(d.source, 64) || !r.sht(d.protect) || !r.sht(d.epsg) || !r.sht(d.wkt_flvr))
        return false;
    for (short &v : d.fill2)
        if (!r.sht(v))
            return false;
    return true;
}

} // namespace

QString CGeoCoordSys::Text(int id)
{
    return coordSysText(id);
}

// --- object ---------------------------------------------------------------------

CGeoCoordSys::CGeoCoordSys() = default;

CGeoCoordSys::~CGeoCoordSys()
{
    freeRecords();
}

// Returns null when memory runs out; otherwise the caller owns the object.
CGeoCoordSys *CGeoCoordSys::CreateNew()
{
    return new (std::nothrow) CGeoCoordSys;
}

// Resetting the pointers matters as much as the deletes: null is how GetKeyName, the Set methods,
// Check and Update recognise that there is no definition in memory.
void CGeoCoordSys::freeRecords()
{
    delete m_system;
    delete m_datum;
    delete m_ellipsoid;
    m_system = nullptr;
    m_datum = nullptr;
    m_ellipsoid = nullptr;
}

// Points the library at the folder and returns the one set before, so a caller can restore it. An
// empty argument selects Mapping/ beside the program. The dictionary names are appended directly,
// so a folder passed in must end with a separator.
QString CGeoCoordSys::SetDictionaryFolder(const QString &folder)
{
    const QString previous = m_folder;
    m_folder = folder.isEmpty() ? programFolder() + QStringLiteral("Mapping/") : folder;
    CS_altdr(m_folder.toLocal8Bit().constData());
    for (const char *name : {"Map3_Systems", "Map3_Datums", "Map3_Ellipsoids"}) {
        QFile file(m_folder + QLatin1String(name));
        // Update and Delete change these dictionaries in place, so write permission for the user
        // is added to those that exist.
        if (file.exists())
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }
    return previous;
}

// Sets the default folder unless one was chosen. Methods that reach the dictionaries call this
// first, directly or through LocateParameters.
void CGeoCoordSys::ensureFolder()
{
    if (m_folder.isEmpty())
        SetDictionaryFolder(QString());
}

int CGeoCoordSys::SetKeyName(const QString &name)
{
    m_keyName = name;
    return 1;
}

// The key in the system record takes precedence. Once records exist, a name given to SetKeyName no
// longer shows here until they are freed.
QString CGeoCoordSys::GetKeyName() const
{
    if (m_system)
        return wide(m_system->key_nm, sizeof m_system->key_nm);
    return m_keyName;
}

int CGeoCoordSys::Exists()
{
    ensureFolder();
    // CS_csloc returns an allocated copy of its own, which has to be freed, unlike the cached
    // pointer from LocateParameters.
    CsCsprm *prm = CS_csloc(narrow(GetKeyName()).constData());
    if (!prm)
        return 0;
    CS_free(prm);
    return 1;
}

int CGeoCoordSys::Exists(const QString &keyName)
{
    // The separate object keeps this one's key name and records out of the test.
    CGeoCoordSys probe;
    probe.SetKeyName(keyName);
    return probe.Exists();
}

// The result belongs to the library's cache: callers read from it and do not free it.
// FlushSystemCache releases the cached entries, so the pointer must not be kept across an Update
// or Delete. Null means an empty name or a system that could not be set up.
const CsCsprm *CGeoCoordSys::LocateParameters(const QString &name)
{
    ensureFolder();
    if (name.isEmpty())
        return nullptr;
    return CSbcclu(narrow(name).constData());
}

QString CGeoCoordSys::GetDescription()
{
    const CsCsprm *prm = LocateParameters(GetKeyName());
    return prm ? wide(prm->csdef.desc_nm, sizeof prm->csdef.desc_nm) : QString();
}

// The three output strings are left as they were when the system cannot be located.
int CGeoCoordSys::GetDescriptions(QString &system, QString &datum, QString &ellipsoid)
{
    const CsCsprm *prm = LocateParameters(GetKeyName());
    if (!prm)
        return 0;
    system = wide(prm->csdef.desc_nm, sizeof prm->csdef.desc_nm);
    datum = wide(prm->datum.dt_name, sizeof prm->datum.dt_name);
    ellipsoid = wide(prm->datum.el_name, sizeof prm->datum.el_name);
    return 1;
}

QString CGeoCoordSys::GetDescriptionText()
{
    QString s, d, e;
    if (!GetDescriptions(s, d, e))
        return QString();
    return s + QStringLiteral("\r\n") + d + QStringLiteral("\r\n") + e;
}

int CGeoCoordSys::GetProjectionCode()
{
    const CsCsprm *prm = LocateParameters(GetKeyName());
    // The -1 stands for a system that could not be located, since 0 and above can be codes;
    // GetDatumTechnique needs this too, as 0 is one of its techniques.
    return prm ? prm->prj_code : -1;
}

int CGeoCoordSys::GetDatumTechnique()
{
    const CsCsprm *prm = LocateParameters(GetKeyName());
    return prm ? prm->datum.to84_via : -1;
}

// A system belongs to the user when its group is UDS, in any letter case. A name that cannot be
// located also counts as user-defined, so a 1 does not prove that the system exists.
int CGeoCoordSys::IsUserDefined()
{
    const CsCsprm *prm = LocateParameters(GetKeyName());
    if (!prm)
        return 1;
    return wide(prm->csdef.group, sizeof prm->csdef.group).compare(QLatin1String("UDS"), Qt::CaseInsensitive) == 0
               ? 1
               : 0;
}

// Replaces the records with fresh ones holding defaults, then validates the names and writes the
// key. The records are built before the checks, so after a refused name they exist with empty
// keys; the return value has to be tested before going on.
int CGeoCoordSys::InitUserDefinition(const QString &name, const QString &description, QString *errorText,
                                     int *errorCode)
{
    freeRecords();
    m_system = newRecord<CsCsdef>();
    m_datum = newRecord<CsDtdef>();
    m_ellipsoid = newRecord<CsEldef>();
    if (!m_system || !m_datum || !m_ellipsoid) {
        freeRecords();
        return 0;
    }
    std::strcpy(m_system->group, "UDS");
    // At most 63 bytes go into the field, so its last byte stays zero. A longer description is cut
    // here and refused further down.
    const QByteArray desc = narrow(description.left(63));
    std::memcpy(m_system->desc_nm, desc.constData(), static_cast<std::size_t>(desc.size()));
    std::strcpy(m_system->source, "User-Defined");
    std::strcpy(m_system->unit, "METER");
    m_system->quad = 1;
    m_system->scl_red = 1.0;
    m_system->map_scl = 1.0;
    // The widest limits for longitude and latitude, in degrees, which stand until ids 31 to 34
    // replace them.
    m_system->ll_min[0] = -359.0;
    m_system->ll_min[1] = -90.0;
    m_system->ll_max[0] = 359.0;
    m_system->ll_max[1] = 90.0;
    std::strcpy(m_datum->source, "User-Defined");
    std::strcpy(m_ellipsoid->source, "User-Defined");

    auto fail = [&](int text, int code) {
        if (errorText)
            *errorText = coordSysText(text);
        if (errorCode)
            *errorCode = code;
        return 0;
    };
    if (name.size() >= 24)
        return fail(15449, GEOCS_KEYNAME);
    if (name.isEmpty())
        return fail(15450, GEOCS_KEYNAME);
    if (description.size() >= 64)
        return fail(15451, GEOCS_DESCRIPTION);
    QString key = name;
    if (!key.contains(':'))
        key += ':';
    // A name of 22 characters without a colon becomes 23 and fits. One of 23 grows to 24, loses
    // the added colon in this cut and is refused below.
    key = key.left(23);
    if (!key.contains(':'))
        return fail(15452, GEOCS_KEYNAME);
    const QByteArray k = narrow(key);
    // All three records share one key, and the system names both its datum and its ellipsoid by
    // it. Delete and WriteDefinitions rely on this to find the three parts from a single name.
    for (char *field : {m_system->key_nm, m_system->dat_knm, m_system->elp_knm, m_datum->key_nm, m_datum->ell_knm,
                        m_ellipsoid->key_nm})
        std::memcpy(field, k.constData(), static_cast<std::size_t>(k.size()));
    return 1;
}

// Writes the three records to the dictionaries. A failure does not stop the remaining ones, so
// errorText can collect up to three lines and some parts may be stored although 0 is returned.
int CGeoCoordSys::Update(QString *errorText)
{
    if (!m_system || !m_datum || !m_ellipsoid)
        return 0;
    ensureFolder();
    if (errorText)
        errorText->clear();
    int result = 1;
    auto report = [&] {
        result = 0;
        if (errorText) {
            if (!errorText->isEmpty())
                *errorText += QStringLiteral("\r\n");
            *errorText += libraryMessage();
        }
    };
    // The ellipsoid goes first, then the datum that names it, then the system that names both, so
    // a record never enters before the ones it refers to.
    if (CS_elupd(m_ellipsoid, 0) == -1)
        report();
    if (CS_dtupd(m_datum, 0) == -1)
        report();
    if (CS_csupd(m_system, 0) == -1)
        report();
    if (result)
        FlushSystemCache();
    return result;
}

int CGeoCoordSys::Delete(QString *errorText)
{
    // Predefined systems stop here and stay untouched.
    if (!IsUserDefined())
        return 0;
    if (errorText)
        errorText->clear();
    const QByteArray key = narrow(GetKeyName());
    CsCsdef *cs = CS_csdef(key.constData());
    CsDtdef *dt = CS_dtdef(key.constData());
    CsEldef *el = CS_eldef(key.constData());
    int result = 1;
    auto report = [&] {
        result = 0;
        if (errorText) {
            if (!errorText->isEmpty())
                *errorText += QStringLiteral("\r\n");
            *errorText += libraryMessage();
        }
    };
    // The reverse of the order in Update: the system goes first, so no remaining record refers to
    // one already deleted. A part that was not found is skipped and does not count as a failure.
    if (cs && CS_csdel(cs) == -1)
        report();
    if (dt && CS_dtdel(dt) == -1)
        report();
    if (el && CS_eldel(el) == -1)
        report();
    CS_free(cs);
    CS_free(dt);
    CS_free(el);
    if (result)
        FlushSystemCache();
    return result;
}

// Unlinks the head of the library's cache list and frees it until the list is empty. Without this,
// a lookup after Update or Delete could still return the old definition.
int CGeoCoordSys::FlushSystemCache()
{
    while (csCscachP) {
        CsCscach *entry = csCscachP;
        CS_free(entry->cs_ptr);
        entry->cs_ptr = nullptr;
        // The head moves on before the entry is freed, so the list stays valid at every step.
        csCscachP = entry->next;
        if (csCscachP)
            csCscachP->prev = nullptr;
        CS_free(entry);
    }
    return 1;
}

// Takes the definition from the dictionaries, not from the records in memory, so changes made by
// the Set methods are missing until Update has stored them. The three parts must exist under the
// same key, or nothing is written.
int CGeoCoordSys::WriteDefinitions(QIODevice *file)
{
    if (!file)
        return 0;
    ensureFolder();
    const QByteArray key = narrow(GetKeyName());
    CsCsdef *cs = CS_csdef(key.constData());
    CsDtdef *dt = CS_dtdef(key.constData());
    CsEldef *el = CS_eldef(key.constData());
    if (!cs || !dt || !el) {
        CS_free(cs);
        CS_free(dt);
        CS_free(el);
        return 0;
    }
    // The block carries one protection value, the system's. The change is made to the local copies
    // and does not reach the dictionaries.
    if (dt->protect != cs->protect || el->protect != cs->protect) {
        dt->protect = cs->protect;
        el->protect = cs->protect;
    }
    BlockWriter w(file);
    writeSystem(w, *cs);
    writeDatum(w, *dt);
    writeEllipsoid(w, *el);
    CS_free(cs);
    CS_free(dt);
    CS_free(el);
    // A block that could not be written whole is a failure, not a success.
    return w.ok() ? 1 : 0;
}

// Fills fresh records from a block written by WriteDefinitions, or from one with the short datum
// part when shortLayout is 1. The dictionaries are not touched; Update does that. A 0 can leave
// partly filled records behind, so the result has to be tested first.
int CGeoCoordSys::ReadDefinitions(QIODevice *file, int shortLayout)
{
    if (!file || (shortLayout != 0 && shortLayout != 1))
        return 0;
    freeRecords();
    m_system = newRecord<CsCsdef>();
    m_datum = newRecord<CsDtdef>();
    m_ellipsoid = newRecord<CsEldef>();
    if (!m_system || !m_datum || !m_ellipsoid)
        return 0;
    BlockReader r(file);
    if (!readSystem(r, *m_system))
        return 0;
    if (!readDatum(r, *m_datum, shortLayout == 1))
        return 0;
    if (!readEllipsoid(r, *m_ellipsoid))
        return 0;
    return 1;
}

// --- parameters by id -------------------------------------------------------------

int CGeoCoordSys::GetProjectionParameters(CGeoCoordSys *source, int code, QList<int> &ids, QStringList &labels,
                                          QList<double> &values, QList<int> &kinds)
{
    const CsCsprm *prm = source ? LocateParameters(source->GetKeyName()) : nullptr;
    // A copy, because projectionField hands out writable pointers and the located record belongs
    // to the cache.
    CsCsdef def{};
    if (prm)
        def = prm->csdef;
    for (const PEntry &e : projectionEntries(code)) {
        const ParamInfo info = paramInfo(e.id);
        ids.append(e.id);
        labels.append(coordSysText(info.label));
        kinds.append(info.kind);
        // Without a usable source the ids, labels and kinds are still listed but values gets
        // nothing, so a caller must compare the list sizes before pairing them. The lists are
        // appended to, not cleared.
        if (!prm)
            continue;
        // A stored 1 is shown as 0, north, and anything else as 1, south. SetProjectionParameters
        // reverses this.
        if (e.field == PField::Hemisphere)
            values.append(def.prj_prm2 == 1.0 ? 0.0 : 1.0);
        else
            values.append(*projectionField(def, e.field));
    }
    return 1;
}

int CGeoCoordSys::GetDatumParameters(CGeoCoordSys *source, int technique, QList<int> &ids, QStringList &labels,
                                     QList<double> &values, QList<int> &kinds)
{
    QList<int> list;
    // A technique that is not listable leaves the lists unchanged.
    if (!datumListIds(technique, list))
        return 0;
    const CsCsprm *prm = source ? LocateParameters(source->GetKeyName()) : nullptr;
    for (int id : list) {
        const ParamInfo info = paramInfo(id);
        ids.append(id);
        labels.append(coordSysText(info.label));
        kinds.append(info.kind);
        if (prm)
            values.append(datumValue(prm->datum, id));
    }
    return 1;
}

int CGeoCoordSys::GetEllipsoidParameters(CGeoCoordSys *source, QList<int> &ids, QStringList &labels,
                                         QList<double> &values, QList<int> &kinds)
{
    const CsCsprm *prm = source ? LocateParameters(source->GetKeyName()) : nullptr;
    for (int id : {204, 205, 206}) {
        const ParamInfo info = paramInfo(id);
        ids.append(id);
        labels.append(coordSysText(info.label));
        kinds.append(info.kind);
        // The flattening comes from the located datum as stored there; it is not computed from the
        // two axes.
        if (prm)
            values.append(id == 204 ? prm->datum.e_rad : id == 205 ? prm->datum.p_rad : prm->datum.flat);
    }
    return 1;
}

// Stores each value in the field its id means for this projection, then sets the projection key.
// With no ids a code that is not editable passes as well, which allows setting the key alone. Ids
// the projection does not have are ignored without an error.
int CGeoCoordSys::SetProjectionParameters(int code, const QList<int> &ids, const QList<double> &values)
{
    if (!m_system)
        return 0;
    if (!ids.isEmpty() && !IsEditableProjection(code))
        return 0;
    const QList<PEntry> entries = projectionEntries(code);
    // The shorter list decides, so an id without a value is left out.
    const qsizetype n = qMin(ids.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int id = ids[i];
        const double v = values[i];
        // Range ids are tried first, as they are valid for any projection and do not appear in its
        // entries.
        if (double *range = rangeField(*m_system, id)) {
            *range = v;
            continue;
        }
        for (const PEntry &e : entries) {
            if (e.id != id)
                continue;
            // The choice is cut to a whole number: 0 stores 1.0 for north, any other stores -1.0
            // for south.
            if (e.field == PField::Hemisphere)
                m_system->prj_prm2 = static_cast<int>(v) == 0 ? 1.0 : -1.0;
            else
                *projectionField(*m_system, e.field) = v;
            break;
        }
    }
    QString key;
    if (GetProjectionKey(code, key)) {
        // Clearing the whole field removes the tail of a longer key set earlier, and also provides
        // the terminator.
        std::memset(m_system->prj_knm, 0, sizeof m_system->prj_knm);
        const QByteArray k = narrow(key.left(23));
        std::memcpy(m_system->prj_knm, k.constData(), static_cast<std::size_t>(k.size()));
    }
    return 1;
}

int CGeoCoordSys::SetDatumParameters(int technique, const QList<int> &ids, const QList<double> &values)
{
    if (!m_datum)
        return 0;
    const qsizetype n = qMin(ids.size(), values.size());
    // Technique 0 takes no values and clears the datum numbers. It also empties the system's datum
    // name, so the system is left with its ellipsoid name only.
    if (technique == 0) {
        if (n > 0)
            return 0;
        for (int id : {106, 107, 108, 109, 110, 111, 112, 115, 116, 117})
            *datumField(*m_datum, id) = 0.0;
        if (m_system)
            std::memset(m_system->dat_knm, 0, sizeof m_system->dat_knm);
    } else {
        const QList<int> takes = datumFillIds(technique);
        // A technique outside datumFillIds can still be set, but not together with values.
        if (takes.isEmpty() && n > 0)
            return 0;
        // The contains test drops ids foreign to the technique and keeps datumField from returning
        // null. Fields not named in ids keep their earlier values.
        for (qsizetype i = 0; i < n; ++i)
            if (takes.contains(ids[i]))
                *datumField(*m_datum, ids[i]) = values[i];
    }
    m_datum->to84_via = static_cast<short>(technique);
    return 1;
}

// Each value is stored as given: setting the flattening does not adjust an axis, nor the other way
// round. Check looks at the two axes but not at the flattening.
int CGeoCoordSys::SetEllipsoidParameters(const QList<int> &ids, const QList<double> &values)
{
    if (!m_ellipsoid)
        return 0;
    const qsizetype n = qMin(ids.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        switch (ids[i]) {
        case 204: m_ellipsoid->e_rad = values[i]; break;
        case 205: m_ellipsoid->p_rad = values[i]; break;
        case 206: m_ellipsoid->flat = values[i]; break;
        default: break;
        }
    }
    return 1;
}

// Tests the records in memory and appends one id and one message per problem, so the two lists
// stay in step if they were when passed in. Returns 1 when nothing was added.
int CGeoCoordSys::Check(QList<int> &ids, QStringList &messages)
{
    if (!m_system || !m_datum || !m_ellipsoid)
        return 0;
    const qsizetype before = messages.size();

    // CS_nampp may rewrite the name it is given, so it works on a copy and the key in the record
    // stays as it is.
    char key[sizeof m_system->key_nm];
    std::memcpy(key, m_system->key_nm, sizeof key);
    key[sizeof key - 1] = 0;
    if (CS_nampp(key) == -1) {
        messages.append(libraryMessage());
        ids.append(GEOCS_KEYNAME);
    }

    // A new record has 0 here, so a UTM system is reported until SetProjectionParameters has set
    // its hemisphere.
    if (std::strcmp(m_system->prj_knm, "UTM") == 0 && m_system->prj_prm2 != 1.0 && m_system->prj_prm2 != -1.0) {
        ids.append(GEOCS_HEMISPHERE);
        messages.append(coordSysText(15406));
    }

    int codes[12] = {0};
    const int count = CS_cschk(m_system, cs_CSCHK_REPORT, codes, 12);
    // The count can exceed the array, so the loop is bounded by both; at most 12 problems are
    // reported.
    for (int i = 0; i < count && i < 12; ++i) {
        const int code = codes[i];
        if (code >= cs_CHK_FIRST && code <= cs_CHK_LAST) {
            ids.append(checkCodeToId(code));
            // CS_erpt makes the code the library's current error, which libraryMessage then reads;
            // the order cannot be changed.
            CS_erpt(code);
            messages.append(libraryMessage());
        } else {
            ids.append(GEOCS_DEFINITION);
            messages.append(coordSysText(15407));
        }
    }

    for (int id : datumFillIds(m_datum->to84_via)) {
        // Shifts and rotations may reach 50000 either way, the scale 2000 and the extra values
        // 1e10. A shift of -60000 is reported, one of -50000 is not.
        const double limit = id <= 111 ? 50000.0 : id == 112 ? 2000.0 : 1e10;
        if (std::fabs(*datumField(*m_datum, id)) > limit) {
            messages.append(coordSysText(15408));
            ids.append(id);
        }
    }

    const double a = std::fabs(m_ellipsoid->e_rad);
    const double b = std::fabs(m_ellipsoid->p_rad);
    int ellipsoidId = 0;
    // The order matters: an equatorial radius of 0 is caught here, before the last test divides by
    // it. One ellipsoid problem at most is reported. Axes of 6378137 and 6356752 pass with 0.0034;
    // swapped, they give -0.0034 and are reported as out of order.
    if (a < 1.0 || a > 1e8)
        ellipsoidId = GEOCS_E_RAD;
    else if (b < 0.75 || b > 1e8)
        ellipsoidId = GEOCS_P_RAD;
    else if (1.0 - m_ellipsoid->p_rad / m_ellipsoid->e_rad < 0.0)
        ellipsoidId = GEOCS_AXES_ORDER;
    if (ellipsoidId) {
        messages.append(coordSysText(15409));
        ids.append(ellipsoidId);
    }
    return messages.size() == before ? 1 : 0;
}

int CGeoCoordSys::GetEditableProjections(QList<int> &codes, QStringList &names)
{
    for (int code : kEditableProjections) {
        codes.append(code);
        QString name;
        if (GetProjectionName(code, name))
            names.append(name);
    }
    return 1;
}

int CGeoCoordSys::GetEditableDatumTechniques(QList<int> &codes, QStringList &names)
{
    for (int code : kEditableTechniques) {
        codes.append(code);
        QString name;
        // Code 0 ends the library's technique table and cannot be found in it, so its name is set
        // here.
        if (code == 0)
            name = QStringLiteral("None");
        else
            GetDatumTechniqueName(code, name);
        names.append(name);
    }
    return 1;
}

int CGeoCoordSys::IsEditableProjection(int code)
{
    // Code 5 is accepted though the list offers 1285 in its place; projectionEntries gives both
    // the same parameters.
    if (code == 5)
        return 1;
    for (int c : kEditableProjections)
        if (c == code)
            return 1;
    return 0;
}

int CGeoCoordSys::IsEditableDatumTechnique(int code)
{
    for (int c : kEditableTechniques)
        if (c == code)
            return 1;
    return 0;
}

int CGeoCoordSys::GetProjectionName(int code, QString &name)
{
    // The library's table ends with an entry whose setup pointer is null. An unknown code leaves
    // name unchanged and returns 0.
    for (const CsPrjtab *p = cs_Prjtab; p->setup; ++p) {
        if (p->code == code) {
            name = QString::fromLatin1(p->descr);
            return 1;
        }
    }
    return 0;
}

// Finds the short key that the system record stores in prj_knm, as opposed to the descriptive name
// for display.
int CGeoCoordSys::GetProjectionKey(int code, QString &key)
{
    for (const CsPrjtab *p = cs_Prjtab; p->setup; ++p) {
        if (p->code == code) {
            key = QString::fromLatin1(p->key_nm);
            return 1;
        }
    }
    return 0;
}

int CGeoCoordSys::GetDatumTechniqueName(int code, QString &name)
{
    for (const CsDtTypeT *t = cs_DtTypeT; t->code != 0; ++t) {
        if (t->code == code) {
            name = QString::fromLatin1(t->name);
            return 1;
        }
    }
    // Unlike the projection lookups this one never fails: an unknown code gets the name NONE and
    // still returns 1, so the result cannot be used to test a code.
    name = QStringLiteral("NONE");
    return 1;
}
