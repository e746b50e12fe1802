/*
 * Holds the library's shared state and its dictionary of coordinate systems, datums, ellipsoids
 * and groups, kept in text files. The first lookup after a folder change reads the distribution
 * files and then the user's files, and later lookups are answered from memory. One field table per
 * record type drives both reading and writing, so the two directions stay in step. Updates and
 * deletions check the request, write a changed copy of the user table to disk and adopt that copy
 * only if the write succeeded. The Dictionary methods take no lock themselves, and failures leave
 * a code and text in one shared error state.
 */
#include "platform/csmap/CsDictionary.h"
#include "platform/win/AtomicFile.h"

#include "platform/csmap/CsProjBuild.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace csmap {

// The library's state is never destroyed, so that a static object's
// destructor may still convert positions or release the library at exit.
std::recursive_mutex &libMutex()
{
    // Recursive, because one locked library function may call another on the same thread, as
    // CS_cschk does with CS_nampp.
    static auto *m = new std::recursive_mutex;
    return *m;
}

// One state for the whole process, not one per thread: a later error replaces an earlier one, so
// it has to be read before the next call that can fail.
ErrorState &lastError()
{
    static auto *e = new ErrorState;
    return *e;
}

void setError(int code, const std::string &text)
{
    lastError().code = code;
    // The cut leaves room for a terminator in a buffer of cs_ERRMSG_MAX characters.
    lastError().text = text.substr(0, cs_ERRMSG_MAX - 1);
}

std::string checkText(int code)
{
    switch (code) {
    case cs_CHK_AZIMUTH: return "The azimuth must lie between -360 and +360 degrees.";
    case cs_CHK_AZIMUTH_ON_AXIS: return "The azimuth of the central line must not be 0, 90, 180 or 270 degrees.";
    case cs_CHK_ORIGIN_LATITUDE: return "The origin latitude must lie between -90 and +90 degrees.";
    case cs_CHK_PROJECTION: return "The projection key name is not known.";
    case cs_CHK_ORIGIN_LONGITUDE: return "The origin longitude or central meridian must lie between -270 and +270 degrees.";
    case cs_CHK_UNIT: return "The unit name is not known.";
    case cs_CHK_QUADRANT: return "The quadrant must lie between -4 and +4.";
    case cs_CHK_MAP_SCALE: return "The map scale must be greater than zero.";
    case cs_CHK_FALSE_EASTING: return "The false easting is too large.";
    case cs_CHK_FALSE_NORTHING: return "The false northing is too large.";
    case cs_CHK_STANDARD_PARALLEL: return "A standard parallel must lie between -90 and +90 degrees.";
    case cs_CHK_ORIGIN_AT_POLE: return "The origin latitude must not lie at a pole for this projection.";
    case cs_CHK_POLE_LONGITUDE: return "The longitude of the pole must lie between -270 and +270 degrees.";
    case cs_CHK_OPPOSITE_PARALLELS: return "The standard parallels must not be equal and of opposite sign.";
    case cs_CHK_PARALLEL_AT_POLE: return "A standard parallel must not lie at a pole.";
    case cs_CHK_SCALE_REDUCTION: return "The scale reduction factor must lie between 0.5 and 1.5.";
    case cs_CHK_KEY_NAME: return "The key name of the coordinate system is not valid.";
    case cs_CHK_DATUM_UNKNOWN: return "The datum of the coordinate system is not in the dictionary.";
    case cs_CHK_ELLIPSOID_UNKNOWN: return "The ellipsoid of the coordinate system is not in the dictionary.";
    case cs_CHK_LONGITUDE_RANGE: return "The longitude range of the useful range is not valid.";
    case cs_CHK_LATITUDE_RANGE: return "The latitude range of the useful range is not valid.";
    case cs_CHK_X_RANGE: return "The X range of the useful range is not valid.";
    case cs_CHK_Y_RANGE: return "The Y range of the useful range is not valid.";
    case cs_CHK_POLAR_ORIGIN: return "The origin latitude of a polar projection must be +90 or -90 degrees.";
    case cs_CHK_UTM_ZONE: return "The UTM zone number must be a whole number from 1 to 60.";
    case cs_CHK_HEMISPHERE: return "The hemisphere must be +1 (north) or -1 (south).";
    case cs_CHK_SHIFT_TECHNIQUE: return "The datum shift technique is not supported.";
    case cs_CHK_POLAR_RADIUS: return "The polar radius of the ellipsoid is larger than its equatorial radius.";
    // A code without a text of its own falls through to a message holding its number, so the
    // result is never empty.
    default: break;
    }
    return "Coordinate system definition error " + std::to_string(code) + ".";
}

// Copies at most size - 1 characters and always terminates: with size 8, "ABCDEFGHIJ" becomes
// "ABCDEFG". A null src gives an empty string. The two buffers must not overlap.
void copyBounded(char *dst, std::size_t size, const char *src)
{
    if (!dst || size == 0)
        return;
    std::size_t n = 0;
    if (src) {
        while (n + 1 < size && src[n])
            ++n;
        std::memcpy(dst, src, n);
    }
    // Clears the whole tail and not just one byte, so no earlier content remains behind the new
    // text.
    std::memset(dst + n, 0, size - n);
}

// Makes the form in which the table indexes store keys. A null key becomes the empty string, so
// looking one up is harmless. sameKey has to fold case in the same way, or scans and index lookups
// would disagree.
std::string upperKey(const char *key)
{
    std::string s;
    if (!key)
        return s;
    for (const char *p = key; *p; ++p)
        s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
    return s;
}

bool sameKey(const char *a, const char *b)
{
    // Compared in place: every conversion looks its two systems up by key.
    if (!a || !b)
        return (a ? *a : 0) == (b ? *b : 0);
    for (;; ++a, ++b) {
        const int x = std::toupper(static_cast<unsigned char>(*a));
        const int y = std::toupper(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        // Both characters are equal here, so a zero means both strings ended together.
        if (!x)
            return true;
    }
}

// Empties the list of cached systems from its head. Pointers to those systems held elsewhere are
// invalid afterwards.
void flushCache()
{
    while (csCscachP) {
        CsCscach *e = csCscachP;
        // The successor has to be taken before the entry is freed, and cs_ptr is released while
        // the entry that points to it still exists.
        csCscachP = e->next;
        if (csCscachP)
            csCscachP->prev = nullptr;
        CS_free(e->cs_ptr);
        CS_free(e);
    }
}

// Gives metres per unit, or 0 for an unknown name, which callers test for. DEGREE returns 1 with
// isAngular set, so that factor is not a length and the flag tells the two apart. isAngular may be
// null.
double unitFactor(const char *unitName, bool *isAngular)
{
    const std::string u = upperKey(unitName);
    if (isAngular)
        *isAngular = false;
    if (u == "METER" || u == "METRE")
        return 1.0;
    // FOOT means the US survey foot, 1200/3937 or about 0.3048006 m, while IFOOT is exactly 0.3048
    // m. Over a million feet the two differ by about 0.61 m, so they must not be merged.
    if (u == "FOOT" || u == "USFOOT")
        return 1200.0 / 3937.0;
    if (u == "IFOOT")
        return 0.3048;
    if (u == "KILOMETER")
        return 1000.0;
    if (u == "DEGREE") {
        if (isAngular)
            *isAngular = true;
        return 1.0;
    }
    return 0.0;
}

const CsPrjtab *projectionByKey(const char *key)
{
    // The table ends at the first row without a setup function. A row added without one would hide
    // itself and the rows after it.
    for (const CsPrjtab *p = cs_Prjtab; p->setup; ++p)
        if (sameKey(p->key_nm, key))
            return p;
    return nullptr;
}

const CsPrjtab *projectionByCode(unsigned code)
{
    for (const CsPrjtab *p = cs_Prjtab; p->setup; ++p)
        if (p->code == code)
            return p;
    return nullptr;
}

// --- field tables -------------------------------------------------------------

namespace {

// The kind decides how many bytes are copied into or out of a record, so it has to match the
// member's real type. Treating a short as an Int, for example, would overwrite its neighbour.
enum class FieldKind { Text, Double, Pair, Short, Int };
// Ties a name in the file to a place in a record. width is used for text only and is 0 for the
// other kinds. As fields are reached through byte offsets and memcpy, the records have to remain
// plain data.
struct Field {
    const char *name;
    FieldKind kind;
    std::size_t offset;
    std::size_t width;   // text width
};

// The member name itself becomes the name in the file, so renaming a struct member changes the
// file format: the old name would then be ignored on reading.
#define TXT(T, f) Field{#f, FieldKind::Text, offsetof(T, f), sizeof(T::f)}
#define DBL(T, f) Field{#f, FieldKind::Double, offsetof(T, f), 0}
#define PAIR(T, f) Field{#f, FieldKind::Pair, offsetof(T, f), 0}
#define SHT(T, f) Field{#f, FieldKind::Short, offsetof(T, f), 0}
#define INT(T, f) Field{#f, FieldKind::Int, offsetof(T, f), 0}

const std::vector<Field> &systemFields()
{
    static const std::vector<Field> f = [] {
        std::vector<Field> v = {TXT(CsCsdef, key_nm), TXT(CsCsdef, dat_knm), TXT(CsCsdef, elp_knm),
                                TXT(CsCsdef, prj_knm), TXT(CsCsdef, group), TXT(CsCsdef, locatn),
                                TXT(CsCsdef, cntry_st), TXT(CsCsdef, unit)};
        static const char *prmNames[24] = {"prj_prm1", "prj_prm2", "prj_prm3", "prj_prm4", "prj_prm5", "prj_prm6",
                                           "prj_prm7", "prj_prm8", "prj_prm9", "prj_prm10", "prj_prm11", "prj_prm12",
                                           "prj_prm13", "prj_prm14", "prj_prm15", "prj_prm16", "prj_prm17", "prj_prm18",
                                           "prj_prm19", "prj_prm20", "prj_prm21", "prj_prm22", "prj_prm23", "prj_prm24"};
        // Steps through the 24 parameters as if they were an array: i = 2 lands 16 bytes after
        // prj_prm1, on prj_prm3. This holds only while the members stay adjacent doubles in this
        // order.
        for (int i = 0; i < 24; ++i)
            v.push_back(Field{prmNames[i], FieldKind::Double, offsetof(CsCsdef, prj_prm1) + i * sizeof(double), 0});
        std::vector<Field> rest = {DBL(CsCsdef, org_lng), DBL(CsCsdef, org_lat), DBL(CsCsdef, x_off),
                                   DBL(CsCsdef, y_off), DBL(CsCsdef, scl_red), DBL(CsCsdef, unit_scl),
                                   DBL(CsCsdef, map_scl), DBL(CsCsdef, scale), DBL(CsCsdef, hgt_lng),
                                   DBL(CsCsdef, hgt_lat), DBL(CsCsdef, hgt_zz), DBL(CsCsdef, geoid_sep),
                                   PAIR(CsCsdef, ll_min), PAIR(CsCsdef, ll_max), PAIR(CsCsdef, xy_min),
                                   PAIR(CsCsdef, xy_max), TXT(CsCsdef, desc_nm), TXT(CsCsdef, source),
                                   SHT(CsCsdef, quad), SHT(CsCsdef, order), SHT(CsCsdef, zones),
                                   SHT(CsCsdef, protect), INT(CsCsdef, epsg)};
        // The order of the table sets the order of lines on writing. Reading matches by name and
        // does not depend on it.
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    }();
    return f;
}

// The xtra array is spread over three names, xtra1 to xtra3, because a Field describes one number
// or one pair.
const std::vector<Field> &datumFields()
{
    static const std::vector<Field> f = {
        TXT(CsDtdef, key_nm), TXT(CsDtdef, ell_knm), TXT(CsDtdef, group), TXT(CsDtdef, locatn),
        TXT(CsDtdef, cntry_st), DBL(CsDtdef, delta_X), DBL(CsDtdef, delta_Y), DBL(CsDtdef, delta_Z),
        DBL(CsDtdef, rot_X), DBL(CsDtdef, rot_Y), DBL(CsDtdef, rot_Z), DBL(CsDtdef, bwscale),
        TXT(CsDtdef, name), TXT(CsDtdef, source), SHT(CsDtdef, protect), SHT(CsDtdef, to84_via),
        Field{"xtra1", FieldKind::Double, offsetof(CsDtdef, xtra), 0},
        Field{"xtra2", FieldKind::Double, offsetof(CsDtdef, xtra) + sizeof(double), 0},
        Field{"xtra3", FieldKind::Double, offsetof(CsDtdef, xtra) + 2 * sizeof(double), 0}};
    return f;
}

const std::vector<Field> &ellipsoidFields()
{
    static const std::vector<Field> f = {
        TXT(CsEldef, key_nm), TXT(CsEldef, group), DBL(CsEldef, e_rad), DBL(CsEldef, p_rad),
        DBL(CsEldef, flat), DBL(CsEldef, ecent), TXT(CsEldef, name), TXT(CsEldef, source),
        SHT(CsEldef, protect), SHT(CsEldef, epsg)};
    return f;
}

bool parseDouble(const QByteArray &text, double &out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

// Sets one field from its text; false when the value is damaged.
bool setField(char *base, const Field &f, const QByteArray &value)
{
    switch (f.kind) {
    case FieldKind::Text:
        // Text never counts as damaged: a value too long for its field is cut to width - 1
        // characters.
        copyBounded(base + f.offset, f.width, value.constData());
        return true;
    case FieldKind::Double: {
        double d;
        if (!parseDouble(value, d))
            return false;
        std::memcpy(base + f.offset, &d, sizeof d);
        return true;
    }
    case FieldKind::Pair: {
        // Exactly two numbers are required. Both are parsed before anything is stored, so a bad
        // pair leaves the record's old values.
        const QList<QByteArray> parts = value.split(',');
        double d[2];
        if (parts.size() != 2 || !parseDouble(parts[0], d[0]) || !parseDouble(parts[1], d[1]))
            return false;
        std::memcpy(base + f.offset, d, sizeof d);
        return true;
    }
    case FieldKind::Short: {
        double d;
        // The range is tested before rounding, so the conversion cannot overflow: "32767.4" is
        // refused, while "2.6" is accepted and becomes 3.
        if (!parseDouble(value, d) || d < -32768.0 || d > 32767.0)
            return false;
        const short s = static_cast<short>(std::lround(d));
        std::memcpy(base + f.offset, &s, sizeof s);
        return true;
    }
    case FieldKind::Int: {
        double d;
        if (!parseDouble(value, d) || std::fabs(d) > 2147483647.0)
            return false;
        const int i = static_cast<int>(std::lround(d));
        std::memcpy(base + f.offset, &i, sizeof i);
        return true;
    }
    }
    return false;
}

// A line break inside a text would end its line in the file and turn the rest into a separate,
// damaged line, so it becomes a blank. The width limits the read if the field has no terminator.
std::string cleanText(const char *text, std::size_t width)
{
    std::string s(text, strnlen(text, width));
    for (char &c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Appends one record as a tagged block. Empty texts and zero numbers are left out, which loses
// nothing because readFile clears a record before filling it.
void writeFields(QByteArray &out, const char *tag, const char *base, const std::vector<Field> &fields)
{
    out += '[';
    out += tag;
    out += "]\n";
    char num[64];
    for (const Field &f : fields) {
        const char *p = base + f.offset;
        switch (f.kind) {
        case FieldKind::Text: {
            const std::string s = cleanText(p, f.width);
            if (s.empty())
                continue;
            out += f.name;
            out += '=';
            out += s.c_str();
            out += '\n';
            continue;
        }
        case FieldKind::Double: {
            double d;
            std::memcpy(&d, p, sizeof d);
            if (d == 0.0)
                continue;
            // Seventeen significant digits are enough to get the same double back on reading:
            // 0.9996 is written as 0.99960000000000004.
            std::snprintf(num, sizeof num, "%.17g", d);
            break;
        }
        case FieldKind::Pair: {
            double d[2];
            std::memcpy(d, p, sizeof d);
            // A pair is dropped only if both halves are zero, so a range that starts at 0 is kept.
            if (d[0] == 0.0 && d[1] == 0.0)
                continue;
            std::snprintf(num, sizeof num, "%.17g,%.17g", d[0], d[1]);
            break;
        }
        case FieldKind::Short: {
            short s;
            std::memcpy(&s, p, sizeof s);
            if (s == 0)
                continue;
            std::snprintf(num, sizeof num, "%d", s);
            break;
        }
        case FieldKind::Int: {
            int i;
            std::memcpy(&i, p, sizeof i);
            if (i == 0)
                continue;
            std::snprintf(num, sizeof num, "%d", i);
            break;
        }
        }
        out += f.name;
        out += '=';
        out += num;
        out += '\n';
    }
    out += '\n';
}

// A key name as the dictionaries accept it: 1 to 23 characters, letters,
// digits and a few punctuation marks, beginning with a letter or digit.
bool validKey(const char *key)
{
    if (!key)
        return false;
    // Follows the rules of CS_nampp but does not trim: a name with a blank at either end fails
    // here, as a blank is not among the permitted characters.
    const std::size_t n = strnlen(key, 48);
    if (n == 0 || n >= cs_KEYNM_DEF)
        return false;
    if (!std::isalnum(static_cast<unsigned char>(key[0])))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (!std::isalnum(c) && !std::strchr("_-.:$+#@", c))
            return false;
    }
    return true;
}

// Missing is normal, for instance before the first user definition is saved. Foreign means the
// file exists but could not be opened or has another header, and for user files it blocks later
// writing. Read is returned even if single entries were skipped.
enum class ReadResult { Missing, Foreign, Read };

// Reads the blocks of one dictionary file; `accept` takes each parsed record.
template <class T, class Accept>
ReadResult readFile(const std::string &path, const char *header, const char *tag,
                    const std::vector<Field> &fields, Accept accept)
{
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "coordinate-system dictionary cannot be read:" << file.fileName();
        return ReadResult::Foreign;
    }
    // Trimming lets files with Windows line ends pass. The rest of the line has to equal the
    // header exactly, including the number in it.
    const QByteArray first = file.readLine().trimmed();
    if (first != header) {
        qWarning() << "not a coordinate-system dictionary of this program:" << file.fileName();
        return ReadResult::Foreign;
    }
    const QByteArray blockTag = QByteArray("[") + tag + "]";
    T rec;
    bool inBlock = false;
    bool damaged = false;
    // Closes the open block, if there is one, and hands its record on. The first bytes of the
    // record are taken as its key, so the key name has to be the first member of every type read
    // here, as it is in GroupRec.
    auto finish = [&] {
        if (inBlock) {
            if (!damaged && validKey(reinterpret_cast<const char *>(&rec)))
                accept(rec);
            else
                qWarning() << "damaged entry skipped in" << file.fileName();
        }
        inBlock = false;
    };
    while (!file.atEnd()) {
        // Lines are bounded so that a damaged file cannot make us read without end.
        QByteArray line = file.readLine(4096).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The start of any block ends the one before it. A block with an unknown tag leaves
            // inBlock false, so its lines are skipped until a known tag follows.
            finish();
            if (line == blockTag) {
                // The record is reused for every block, so without clearing it, fields omitted
                // from the file would keep the values of the previous entry.
                std::memset(&rec, 0, sizeof rec);
                inBlock = true;
                damaged = false;
            }
            continue;
        }
        if (!inBlock)
            continue;
        const int eq = line.indexOf('=');
        // One line without a name before '=' condemns the whole entry. Dropping it avoids a
        // definition with parts silently absent.
        if (eq <= 0) {
            damaged = true;
            continue;
        }
        // Only the first '=' divides the line, so a text value may contain more of them. The name
        // has to stand directly before it, as no blanks are trimmed there.
        const QByteArray name = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        // A name that is not in the table is passed over without marking the entry damaged.
        for (const Field &f : fields) {
            if (name == f.name) {
                if (!setField(reinterpret_cast<char *>(&rec), f, value))
                    damaged = true;
                break;
            }
        }
    }
    // The last block has no following tag to close it, so it would be lost without this call.
    finish();
    return ReadResult::Read;
}

bool saveFile(const std::string &path, const QByteArray &content, std::string &err)
{
    // The first user definition of a fresh installation makes the folder.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QString why;
    if (!qvfile::WriteFileAtomically(QString::fromStdString(path), content, &why)) {
        err = "The user dictionary " + path + " could not be written (" + why.toStdString() + "); it was left unchanged.";
        return false;
    }
    return true;
}

// Files on disk are recognised by these exact texts. Changing one makes every existing file of
// that kind Foreign, and user files would then be refused for writing.
const char *const kSysHeader = "QVCSMAP 1 SYSTEMS";
const char *const kDtHeader = "QVCSMAP 1 DATUMS";
const char *const kElHeader = "QVCSMAP 1 ELLIPSOIDS";
const char *const kGrpHeader = "QVCSMAP 1 GROUPS";
const char *const kUserSys = "Map3_Systems";
const char *const kUserDt = "Map3_Datums";
const char *const kUserEl = "Map3_Ellipsoids";

// The member names are the field names in the groups file, and name comes first because readFile
// checks the leading bytes as a key.
struct GroupRec {
    char name[48];
    char description[64];
};

} // namespace

// --- tables ---------------------------------------------------------------------

template <class T>
const T *Dictionary::Table<T>::find(const char *key) const
{
    // The index maps the upper-case key to a position in items. The returned pointer goes into
    // that vector and is valid only until the table is changed or replaced.
    auto it = index.find(upperKey(key));
    return it == index.end() ? nullptr : &items[it->second];
}

template <class T>
void Dictionary::Table<T>::put(const T &item)
{
    const std::string k = upperKey(item.key_nm);
    auto it = index.find(k);
    if (it != index.end()) {
        // A repeated key replaces the earlier entry in its old position, so within one file the
        // last definition counts and the index needs no change.
        items[it->second] = item;
        return;
    }
    // The size before the append is the position the new item will get.
    index[k] = items.size();
    items.push_back(item);
}

template <class T>
bool Dictionary::Table<T>::erase(const char *key)
{
    auto it = index.find(upperKey(key));
    if (it == index.end())
        return false;
    // Removal moves later items down by one: after erasing B from A, B, C, the item C sits at 1
    // instead of 2. The index is therefore rebuilt in full.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(it->second));
    index.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        index[upperKey(items[i].key_nm)] = i;
    return true;
}

Dictionary &dictionary()
{
    static auto *d = new Dictionary;
    return *d;
}

// Returns true only if the folder really changed. The files are read at the next lookup, not here,
// and that reload invalidates pointers handed out before.
bool Dictionary::setFolder(const std::string &folder)
{
    std::string f = folder;
    // With the slash added, "C:/dict" and "C:/dict/" compare as the same folder, and file names
    // can simply be appended.
    if (!f.empty() && f.back() != '/')
        f.push_back('/');
    // Short-lived objects set the folder again and again; only a change of
    // folder needs the files read anew.
    if (f == m_folder)
        return false;
    m_folder = f;
    m_loaded = false;
    return true;
}

void Dictionary::setMainFolder(const std::string &folder)
{
    m_mainFolder = folder;
    if (!m_mainFolder.empty() && m_mainFolder.back() != '/')
        m_mainFolder.push_back('/');
    // Unlike setFolder, this asks for a reload even if the folder is the same as before.
    m_loaded = false;
}

std::string Dictionary::mainPath(const char *file) const
{
    // The distribution files lie in the folder given for them, else in the
    // dictionary folder, else in the program's csmap folder beside it.
    std::vector<std::string> candidates;
    if (!m_mainFolder.empty())
        candidates.push_back(m_mainFolder + file);
    candidates.push_back(m_folder + file);
    // With the dictionary folder "C:/data/dict/", this candidate for "Systems.csd" resolves to
    // "C:/data/csmap/Systems.csd".
    candidates.push_back(m_folder + "../csmap/" + file);
    for (std::string &c : candidates) {
        // Resolved by text, so that a missing dictionary folder does not hide
        // the folder beside it.
        c = QDir::cleanPath(QString::fromStdString(c)).toStdString();
        if (QFileInfo::exists(QString::fromStdString(c)))
            return c;
    }
    // If no candidate exists, the first is returned anyway. readFile then reports it Missing and
    // the table stays empty.
    return candidates.front();
}

std::string Dictionary::userPath(const char *file) const
{
    return m_folder + file;
}

void Dictionary::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the loading, so absent or foreign files are not tried again on every lookup but
    // only after a folder change.
    m_loaded = true;
    // The distribution tables have to be filled first, as loadUser compares each user entry with
    // them.
    loadMain();
    loadUser();
}

void Dictionary::loadMain()
{
    m_mainSys = {};
    m_mainDt = {};
    m_mainEl = {};
    m_groups.clear();
    // The read results are not used: a distribution file that is missing or foreign leaves its
    // table empty. The protect mark is set to 1 here, whatever the file says.
    readFile<CsEldef>(mainPath("Ellipsoids.csd"), kElHeader, "ELLIPSOID", ellipsoidFields(),
                      [this](CsEldef &e) { e.protect = 1; m_mainEl.put(e); });
    readFile<CsDtdef>(mainPath("Datums.csd"), kDtHeader, "DATUM", datumFields(),
                      [this](CsDtdef &d) { d.protect = 1; m_mainDt.put(d); });
    readFile<CsCsdef>(mainPath("Systems.csd"), kSysHeader, "SYSTEM", systemFields(),
                      [this](CsCsdef &s) { s.protect = 1; m_mainSys.put(s); });
    static const std::vector<Field> groupFields = {TXT(GroupRec, name), TXT(GroupRec, description)};
    readFile<GroupRec>(mainPath("Groups.csd"), kGrpHeader, "GROUP", groupFields,
                       [this](GroupRec &g) { m_groups.emplace_back(g.name, g.description); });
    // Makes sure there is a UDS group for user systems to be listed under, even without a groups
    // file.
    bool haveUds = false;
    for (const auto &g : m_groups)
        haveUds = haveUds || g.first == "UDS";
    if (!haveUds)
        m_groups.emplace_back("UDS", "User-defined systems");
}

void Dictionary::loadUser()
{
    m_userSys = {};
    m_userDt = {};
    m_userEl = {};
    // Clears the foreign marks of a previous folder, which would otherwise block writing in the
    // new one.
    for (UserFile &f : m_userFiles)
        f = {};
    // Without a folder, userPath would give a bare file name and the files would be sought in the
    // working directory.
    if (m_folder.empty())
        return;
    // A user entry never replaces a distribution entry of the same key: a
    // damaged or foreign file must not change the meaning of a known system.
    auto rEl = readFile<CsEldef>(userPath(kUserEl), kElHeader, "ELLIPSOID", ellipsoidFields(), [this](CsEldef &e) {
        if (m_mainEl.find(e.key_nm)) {
            qWarning() << "user ellipsoid ignored, it would replace a distribution one:" << e.key_nm;
            return;
        }
        e.protect = 0;
        m_userEl.put(e);
    });
    auto rDt = readFile<CsDtdef>(userPath(kUserDt), kDtHeader, "DATUM", datumFields(), [this](CsDtdef &d) {
        if (m_mainDt.find(d.key_nm)) {
            qWarning() << "user datum ignored, it would replace a distribution one:" << d.key_nm;
            return;
        }
        d.protect = 0;
        m_userDt.put(d);
    });
    auto rSys = readFile<CsCsdef>(userPath(kUserSys), kSysHeader, "SYSTEM", systemFields(), [this](CsCsdef &s) {
        if (m_mainSys.find(s.key_nm)) {
            qWarning() << "user system ignored, it would replace a distribution one:" << s.key_nm;
            return;
        }
        s.protect = 0;
        m_userSys.put(s);
    });
    // The positions are fixed: 0 for systems, 1 for datums, 2 for ellipsoids. The callers of
    // refuseForeign pass the same numbers.
    m_userFiles[0].foreign = rSys == ReadResult::Foreign;
    m_userFiles[1].foreign = rDt == ReadResult::Foreign;
    m_userFiles[2].foreign = rEl == ReadResult::Foreign;
}

// Looks in the distribution table first and then in the user's, ignoring case, and returns null if
// neither has the key. The pointer lasts until the next reload or until the table it points into
// is replaced by an update or deletion. findDatum and findEllipsoid work alike.
const CsCsdef *Dictionary::findSystem(const char *key)
{
    ensureLoaded();
    if (const CsCsdef *d = m_mainSys.find(key))
        return d;
    return m_userSys.find(key);
}

const CsDtdef *Dictionary::findDatum(const char *key)
{
    ensureLoaded();
    if (const CsDtdef *d = m_mainDt.find(key))
        return d;
    return m_userDt.find(key);
}

const CsEldef *Dictionary::findEllipsoid(const char *key)
{
    ensureLoaded();
    if (const CsEldef *d = m_mainEl.find(key))
        return d;
    return m_userEl.find(key);
}

// False for a user system and for an unknown key alike.
bool Dictionary::isDistributionSystem(const char *key)
{
    ensureLoaded();
    return m_mainSys.find(key) != nullptr;
}

const std::vector<std::pair<std::string, std::string>> &Dictionary::groups()
{
    ensureLoaded();
    return m_groups;
}

// Counts matching systems from 0 across the distribution table and then the user table: with three
// and two members, index 3 gives the first user system. A caller can raise the index until null
// comes back. Each call scans from the start.
const CsCsdef *Dictionary::systemOfGroup(int index, const char *group)
{
    ensureLoaded();
    int n = 0;
    for (const auto *table : {&m_mainSys, &m_userSys}) {
        for (const CsCsdef &d : table->items) {
            if (!sameKey(d.group, group))
                continue;
            if (n++ == index)
                return &d;
        }
    }
    return nullptr;
}

// Writes the whole file from the table it is given, not from m_userSys, so that a changed copy can
// reach the disk before it is adopted. The datum and ellipsoid versions follow the same pattern.
bool Dictionary::writeUserSystems(const Table<CsCsdef> &t, std::string &err) const
{
    QByteArray out = QByteArray(kSysHeader) + "\n";
    for (const CsCsdef &d : t.items)
        writeFields(out, "SYSTEM", reinterpret_cast<const char *>(&d), systemFields());
    return saveFile(userPath(kUserSys), out, err);
}

bool Dictionary::writeUserDatums(const Table<CsDtdef> &t, std::string &err) const
{
    QByteArray out = QByteArray(kDtHeader) + "\n";
    for (const CsDtdef &d : t.items)
        writeFields(out, "DATUM", reinterpret_cast<const char *>(&d), datumFields());
    return saveFile(userPath(kUserDt), out, err);
}

bool Dictionary::writeUserEllipsoids(const Table<CsEldef> &t, std::string &err) const
{
    QByteArray out = QByteArray(kElHeader) + "\n";
    for (const CsEldef &d : t.items)
        writeFields(out, "ELLIPSOID", reinterpret_cast<const char *>(&d), ellipsoidFields());
    return saveFile(userPath(kUserEl), out, err);
}

// Returns 0 if the user file may be written, or -1 with the error set. The mark dates from
// loading, so a file replaced on disk since then is judged anew only after a reload.
int Dictionary::refuseForeign(int which, const char *what)
{
    if (!m_userFiles[which].foreign)
        return 0;
    setError(cs_ERR_FOREIGN_DICTIONARY,
             std::string("The user dictionary ") + what
                 + " is not a dictionary of this program; it was left unchanged.");
    return -1;
}

// Returns 0 for a usable key, or -1 with the error set. The length limit keeps the message from
// running past an unterminated name.
static int keyProblem(const char *key, const char *what)
{
    if (!validKey(key)) {
        setError(cs_CHK_KEY_NAME,
                 std::string("\"") + (key ? std::string(key, strnlen(key, 48)) : std::string()) + "\" is not a valid "
                     + what + " key name.");
        return -1;
    }
    return 0;
}

int Dictionary::updateEllipsoid(const CsEldef *def)
{
    ensureLoaded();
    // The null test has to come first, as the other two read from def or set an error of their
    // own. A null def returns -1 without touching the error state.
    if (!def || keyProblem(def->key_nm, "ellipsoid") || refuseForeign(2, kUserEl))
        return -1;
    if (m_mainEl.find(def->key_nm)) {
        setError(cs_ERR_DISTRIBUTION,
                 std::string("The ellipsoid ") + def->key_nm + " is a distribution definition and cannot be changed.");
        return -1;
    }
    CsEldef e = *def;
    e.key_nm[sizeof e.key_nm - 1] = 0;
    // The negated form also refuses NaN, which a plain "less than" test would let through.
    if (!(e.e_rad >= 1.0 && e.e_rad <= 1e8)) {
        setError(cs_ERR_EQUATORIAL_RADIUS, "The equatorial radius of the ellipsoid is not valid.");
        return -1;
    }
    // A definition may give the flattening in place of the polar radius: 6378137 with
    // 1/298.257223563 yields about 6356752.314.
    if (e.p_rad == 0.0 && e.flat > 0.0 && e.flat < 1.0)
        e.p_rad = e.e_rad * (1.0 - e.flat);
    if (!(e.p_rad >= 0.75 && e.p_rad <= e.e_rad)) {
        setError(cs_CHK_POLAR_RADIUS, checkText(cs_CHK_POLAR_RADIUS));
        return -1;
    }
    // The radii decide: flattening and eccentricity are recomputed from them, so values passed in
    // cannot contradict the radii. The eccentricity follows from e² = 2f - f², and a sphere gets 0
    // for both.
    e.flat = 1.0 - e.p_rad / e.e_rad;
    e.ecent = std::sqrt(2.0 * e.flat - e.flat * e.flat);
    e.protect = 0;
    // The change is made to a copy, written, and only then moved into place. If the write fails,
    // the table in memory still holds the old definitions. The other updates and deletions keep
    // this order too.
    Table<CsEldef> next = m_userEl;
    next.put(e);
    std::string err;
    if (!writeUserEllipsoids(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userEl = std::move(next);
    return 0;
}

int Dictionary::updateDatum(const CsDtdef *def)
{
    ensureLoaded();
    if (!def || keyProblem(def->key_nm, "datum") || refuseForeign(1, kUserDt))
        return -1;
    if (m_mainDt.find(def->key_nm)) {
        setError(cs_ERR_DISTRIBUTION,
                 std::string("The datum ") + def->key_nm + " is a distribution definition and cannot be changed.");
        return -1;
    }
    // The ellipsoid may come from either table but has to exist already, so a new ellipsoid is
    // saved before the datum that uses it.
    if (!findEllipsoid(def->ell_knm)) {
        setError(cs_CHK_ELLIPSOID_UNKNOWN,
                 std::string("The ellipsoid ") + std::string(def->ell_knm, strnlen(def->ell_knm, 48))
                     + " of the datum is not in the dictionary.");
        return -1;
    }
    // Uses the same test as CS_cschk: 0 is accepted at once, because the entry with code 0 only
    // ends the table.
    bool known = def->to84_via == 0;
    for (const CsDtTypeT *t = cs_DtTypeT; t->code != 0; ++t)
        known = known || t->code == def->to84_via;
    if (!known) {
        setError(cs_CHK_SHIFT_TECHNIQUE, checkText(cs_CHK_SHIFT_TECHNIQUE));
        return -1;
    }
    CsDtdef d = *def;
    d.key_nm[sizeof d.key_nm - 1] = 0;
    d.protect = 0;
    Table<CsDtdef> next = m_userDt;
    next.put(d);
    std::string err;
    if (!writeUserDatums(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userDt = std::move(next);
    return 0;
}

int Dictionary::updateSystem(const CsCsdef *def)
{
    ensureLoaded();
    if (!def || keyProblem(def->key_nm, "coordinate system") || refuseForeign(0, kUserSys))
        return -1;
    if (m_mainSys.find(def->key_nm)) {
        setError(cs_ERR_DISTRIBUTION,
                 std::string("The coordinate system ") + def->key_nm
                     + " is a distribution definition and cannot be changed.");
        return -1;
    }
    const CsEldef *el = nullptr;
    // If a datum is named, its ellipsoid is used and elp_knm plays no part.
    if (def->dat_knm[0]) {
        const CsDtdef *dt = findDatum(def->dat_knm);
        if (!dt) {
            setError(cs_CHK_DATUM_UNKNOWN, checkText(cs_CHK_DATUM_UNKNOWN));
            return -1;
        }
        el = findEllipsoid(dt->ell_knm);
    } else {
        el = findEllipsoid(def->elp_knm);
    }
    if (!el) {
        setError(cs_CHK_ELLIPSOID_UNKNOWN, checkText(cs_CHK_ELLIPSOID_UNKNOWN));
        return -1;
    }
    std::string err;
    // Tries to build the projection text with the ellipsoid's radius and flattening. An empty
    // result refuses the definition, except for LL, which is accepted without one. The builder's
    // own message is preferred over the general text.
    if (projectionText(*def, el->e_rad, el->flat, err).empty() && !sameKey(def->prj_knm, "LL")) {
        setError(cs_CHK_PROJECTION, err.empty() ? checkText(cs_CHK_PROJECTION) : err);
        return -1;
    }
    CsCsdef s = *def;
    s.key_nm[sizeof s.key_nm - 1] = 0;
    s.protect = 0;
    Table<CsCsdef> next = m_userSys;
    next.put(s);
    if (!writeUserSystems(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userSys = std::move(next);
    return 0;
}

int Dictionary::deleteSystem(const char *key)
{
    ensureLoaded();
    if (refuseForeign(0, kUserSys))
        return -1;
    // Tested before the removal, so that a distribution key gets its own message instead of "not
    // in the user dictionary".
    if (m_mainSys.find(key)) {
        setError(cs_ERR_DISTRIBUTION, "A distribution coordinate system cannot be deleted.");
        return -1;
    }
    Table<CsCsdef> next = m_userSys;
    // The removal works on the copy, so an unknown key leaves the real table as it was and no file
    // is written.
    if (!next.erase(key)) {
        setError(cs_ERR_SYSTEM_NOT_FOUND, "The coordinate system is not in the user dictionary.");
        return -1;
    }
    std::string err;
    if (!writeUserSystems(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userSys = std::move(next);
    return 0;
}

int Dictionary::deleteDatum(const char *key)
{
    ensureLoaded();
    if (refuseForeign(1, kUserDt))
        return -1;
    if (m_mainDt.find(key)) {
        setError(cs_ERR_DISTRIBUTION, "A distribution datum cannot be deleted.");
        return -1;
    }
    // Only user systems are searched, and the first one found is named in the message. The systems
    // have to be deleted or moved to another datum before the datum can go.
    for (const CsCsdef &s : m_userSys.items) {
        if (sameKey(s.dat_knm, key)) {
            setError(cs_ERR_IN_USE, std::string("The datum is still used by the coordinate system ") + s.key_nm + ".");
            return -1;
        }
    }
    Table<CsDtdef> next = m_userDt;
    if (!next.erase(key)) {
        setError(cs_ERR_DATUM_NOT_FOUND, "The datum is not in the user dictionary.");
        return -1;
    }
    std::string err;
    if (!writeUserDatums(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userDt = std::move(next);
    return 0;
}

int Dictionary::deleteEllipsoid(const char *key)
{
    ensureLoaded();
    if (refuseForeign(2, kUserEl))
        return -1;
    if (m_mainEl.find(key)) {
        setError(cs_ERR_DISTRIBUTION, "A distribution ellipsoid cannot be deleted.");
        return -1;
    }
    // Datums are searched before systems, since a user system can depend on the ellipsoid through
    // its datum.
    for (const CsDtdef &d : m_userDt.items) {
        if (sameKey(d.ell_knm, key)) {
            setError(cs_ERR_IN_USE, std::string("The ellipsoid is still used by the datum ") + d.key_nm + ".");
            return -1;
        }
    }
    for (const CsCsdef &s : m_userSys.items) {
        // elp_knm counts only if no datum is named. A system with a datum may still carry an old
        // ellipsoid name, which must not block the deletion.
        if (!s.dat_knm[0] && sameKey(s.elp_knm, key)) {
            setError(cs_ERR_IN_USE,
                     std::string("The ellipsoid is still used by the coordinate system ") + s.key_nm + ".");
            return -1;
        }
    }
    Table<CsEldef> next = m_userEl;
    if (!next.erase(key)) {
        setError(cs_ERR_ELLIPSOID_NOT_FOUND, "The ellipsoid is not in the user dictionary.");
        return -1;
    }
    std::string err;
    if (!writeUserEllipsoids(next, err)) {
        setError(cs_ERR_DICTIONARY_WRITE, err);
        return -1;
    }
    m_userEl = std::move(next);
    return 0;
}

} // namespace csmap
