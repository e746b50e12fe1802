/*
 * Turns geoid grid files into heights and uses them to move a point's height from one system's
 * vertical model to another's. Three readers decode different binary layouts into one in-memory
 * grid, each passing its header through the same shape check before values are read, and one
 * bilinear interpolation serves all lookups. Callers reach it in two ways: an owned model handle
 * made from a path, or the model named in a system's parameters, whose grid is loaded on first use
 * and kept in a shared map by path. attachVerticalModel has to fill those parameters before
 * applyVerticalModels can use them. Failures come back through return values, with details mostly
 * in the library's last error.
 */
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsMap.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace csmap;

namespace {

// Grids larger than this are refused rather than allocated (256 MB).
constexpr std::uint64_t kMaxNodes = 64ull * 1024 * 1024;

// The common form the readers produce, whatever the file's byte order, units or row order. After
// checkShape there are at least two rows and two columns, which interpolate relies on to find a
// neighbour on each side.
struct Grid {
    double south = 0, west = 0;   // degrees, first node
    double dlat = 0, dlon = 0;    // degrees
    std::int64_t rows = 0, cols = 0;
    std::vector<float> values;    // row 0 is the southern row; NaN = no value

    // Does no range check; r and c must already lie inside the grid. The index is computed in 64
    // bits before the cast.
    float at(std::int64_t r, std::int64_t c) const { return values[static_cast<std::size_t>(r * cols + c)]; }
};

// Returns false in all cases, so a reader can record the error and leave with one return
// statement.
bool fail(const std::string &path, const std::string &why)
{
    setError(cs_ERR_GEOID_FILE, "Geoid file \"" + path + "\": " + why);
    return false;
}

template <class T>
T readLE(const unsigned char *p)
{
    return qFromLittleEndian<T>(p);
}

template <class T>
T readBE(const unsigned char *p)
{
    return qFromBigEndian<T>(p);
}

template <class T>
T readOrder(const unsigned char *p, bool little)
{
    return little ? readLE<T>(p) : readBE<T>(p);
}

// The byte order is settled on the integer, and only the finished bit pattern becomes a double, so
// no half-swapped value passes through a floating-point type.
double readDouble(const unsigned char *p, bool little)
{
    return std::bit_cast<double>(readOrder<std::uint64_t>(p, little));
}

float readFloat(const unsigned char *p, bool little)
{
    return std::bit_cast<float>(readOrder<std::uint32_t>(p, little));
}

// The header against the globe and the file before anything is allocated:
// a damaged header must not wrap a count or place a node off the file.
bool checkShape(const std::string &path, Grid &g, std::uint64_t headerSize, std::uint64_t valueSize,
                std::uint64_t fileSize)
{
    // One row or column is refused as well, because interpolation needs a cell with four corners.
    if (g.rows < 2 || g.cols < 2)
        return fail(path, "the header does not describe a grid.");
    // The comparisons are written as negations so that a NaN from the header fails them; a plain
    // dlat <= 0 would let NaN through.
    if (!(g.dlat > 0) || !(g.dlon > 0) || !(g.dlat <= 180.0) || !(g.dlon <= 360.0))
        return fail(path, "the header's spacing is out of range.");
    if (g.rows > static_cast<std::int64_t>(kMaxNodes) || g.cols > static_cast<std::int64_t>(kMaxNodes))
        return fail(path, "the grid is too large.");
    // Nodes on the globe; longitudes in either frame (-180..180 or 0..360),
    // at most once round (a repeated first column included).
    constexpr double eps = 1e-6;
    // The last node is rows - 1 steps from the first: south 40, spacing 0.5 and 21 rows end at 50
    // degrees, not 50.5.
    const double north = g.south + static_cast<double>(g.rows - 1) * g.dlat;
    const double span = static_cast<double>(g.cols - 1) * g.dlon;
    if (!(g.south >= -90.0 - eps) || !(north <= 90.0 + eps) || !(g.west >= -360.0) || !(g.west <= 360.0) ||
        !(span <= 360.0 + eps))
        return fail(path, "the header's bounds are out of range.");
    // Each count is bounded, so the product cannot wrap.
    const std::uint64_t nodes = static_cast<std::uint64_t>(g.rows) * static_cast<std::uint64_t>(g.cols);
    if (nodes > kMaxNodes)
        return fail(path, "the grid is too large.");
    // Dividing the bytes left after the header avoids multiplying nodes by the value size. The
    // header size is compared first, since the unsigned subtraction would otherwise wrap. Extra
    // bytes after the values are accepted.
    if (fileSize < headerSize || (fileSize - headerSize) / valueSize < nodes)
        return fail(path, "the file is shorter than its header says.");
    g.values.assign(static_cast<std::size_t>(nodes), 0.0f);
    return true;
}

// The header is read as little-endian throughout; the order field it holds applies to the values
// alone. Bounds and spacing stay integers until the counts are known, so the divisions are exact.
bool readByn(const std::string &path, const std::vector<unsigned char> &b, Grid &g)
{
    constexpr std::size_t kHeader = 80;
    if (b.size() < kHeader)
        return fail(path, "the header is incomplete.");
    const unsigned char *h = b.data();
    const std::int32_t south = readLE<std::int32_t>(h), north = readLE<std::int32_t>(h + 4);
    const std::int32_t west = readLE<std::int32_t>(h + 8), east = readLE<std::int32_t>(h + 12);
    const std::int16_t dlat = readLE<std::int16_t>(h + 16), dlon = readLE<std::int16_t>(h + 18);
    const double factor = std::bit_cast<double>(readLE<std::uint64_t>(h + 24));
    const std::int16_t size = readLE<std::int16_t>(h + 32);
    const std::int16_t order = readLE<std::int16_t>(h + 44);
    const std::int16_t scaled = readLE<std::int16_t>(h + 46);
    // The spans of two 32-bit bounds need 33 bits.
    const std::int64_t latSpan = static_cast<std::int64_t>(north) - south;
    const std::int64_t lonSpan = static_cast<std::int64_t>(east) - west;
    if (dlat <= 0 || dlon <= 0)
        return fail(path, "the header's spacing is out of range.");
    // Bounds that are not a whole number of steps apart are refused, as the node count would be
    // ambiguous. The spacings are known to be positive here, so the remainder cannot divide by
    // zero.
    if (latSpan < 0 || lonSpan < 0 || latSpan % dlat || lonSpan % dlon)
        return fail(path, "the header does not describe a grid.");
    if ((size != 2 && size != 4) || !(factor > 0) || !std::isfinite(factor))
        return fail(path, "the header gives no usable value size or factor.");
    // Boundaries and spacings are arc seconds, or thousandths of them.
    const double unit = scaled == 1 ? 3600000.0 : 3600.0;
    g.south = south / unit;
    g.west = west / unit;
    g.dlat = dlat / unit;
    g.dlon = dlon / unit;
    // Both boundary rows count, hence the added one: a span of 3600 with a spacing of 120 gives 31
    // rows. A span of zero gives one row, which checkShape then refuses.
    g.rows = latSpan / dlat + 1;
    g.cols = lonSpan / dlon + 1;
    if (!checkShape(path, g, kHeader, static_cast<std::uint64_t>(size), b.size()))
        return false;
    const bool little = order == 1;
    const unsigned char *p = b.data() + kHeader;
    // Stored from the northern row down.
    for (std::int64_t r = g.rows - 1; r >= 0; --r) {
        for (std::int64_t c = 0; c < g.cols; ++c, p += size) {
            float v;
            // Two-byte values mark a missing node by the raw number 32767, tested before scaling.
            // Four-byte values are tested after division by the factor, so there the limit of 9999
            // is in scaled units.
            if (size == 2) {
                const std::int16_t raw = readOrder<std::int16_t>(p, little);
                v = raw == 32767 ? NAN : static_cast<float>(raw / factor);
            } else {
                const double raw = readOrder<std::int32_t>(p, little) / factor;
                v = raw >= 9999.0 ? NAN : static_cast<float>(raw);
            }
            g.values[static_cast<std::size_t>(r * g.cols + c)] = v;
        }
    }
    return true;
}

bool readNgsBin(const std::string &path, const std::vector<unsigned char> &b, Grid &g)
{
    constexpr std::size_t kHeader = 44;
    if (b.size() < kHeader)
        return fail(path, "the header is incomplete.");
    const unsigned char *h = b.data();
    bool little = true;
    // The kind field doubles as the byte-order test: it must read as 1, and a 1 stored in the
    // other order reads as 16777216. The order found applies to the rest of the header and to the
    // values.
    if (readLE<std::int32_t>(h + 40) != 1) {
        if (readBE<std::int32_t>(h + 40) != 1)
            return fail(path, "the header gives no known value kind.");
        little = false;
    }
    g.south = readDouble(h, little);
    g.west = readDouble(h + 8, little);
    g.dlat = readDouble(h + 16, little);
    g.dlon = readDouble(h + 24, little);
    g.rows = readOrder<std::int32_t>(h + 32, little);
    g.cols = readOrder<std::int32_t>(h + 36, little);
    if (!checkShape(path, g, kHeader, 4, b.size()))
        return false;
    const unsigned char *p = b.data() + kHeader;
    // Rows are stored from the south up, the same order as Grid, so the values can be filled
    // straight through.
    for (float &v : g.values) {
        v = readFloat(p, little);
        p += 4;
    }
    return true;
}

bool readGtx(const std::string &path, const std::vector<unsigned char> &b, Grid &g)
{
    constexpr std::size_t kHeader = 40;
    if (b.size() < kHeader)
        return fail(path, "the header is incomplete.");
    const unsigned char *h = b.data();
    g.south = readDouble(h, false);
    g.west = readDouble(h + 8, false);
    g.dlat = readDouble(h + 16, false);
    g.dlon = readDouble(h + 24, false);
    g.rows = readBE<std::int32_t>(h + 32);
    g.cols = readBE<std::int32_t>(h + 36);
    if (!checkShape(path, g, kHeader, 4, b.size()))
        return false;
    const unsigned char *p = b.data() + kHeader;
    for (float &v : g.values) {
        v = readFloat(p, false);
        // The no-value marker is compared with a tolerance because 88.8888 has no exact float
        // form. Turning it into NaN lets interpolate reject the node instead of blending it in.
        if (std::fabs(v + 88.8888f) < 1e-4f)
            v = NAN;
        p += 4;
    }
    return true;
}

std::string lowerExtension(const std::string &path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Returns null with the error set on failure. The extension alone picks the reader, without regard
// to case; the contents are not used to guess the format.
std::unique_ptr<Grid> loadGrid(const std::string &path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        fail(path, "the file does not exist.");
        return nullptr;
    }
    const std::string ext = lowerExtension(path);
    if (ext != ".byn" && ext != ".bin" && ext != ".geo") {
        fail(path, "the file is not a known kind of geoid grid.");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        fail(path, "the file cannot be read.");
        return nullptr;
    }
    // The header checks bound the allocation of the values; the file itself
    // is read whole, so bound it the same way.
    if (size > kMaxNodes * 4 + 80) {
        fail(path, "the grid is too large.");
        return nullptr;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is reported by the reader as an incomplete header.
    if (!bytes.empty() && !in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size))) {
        fail(path, "the file cannot be read.");
        return nullptr;
    }
    auto g = std::make_unique<Grid>();
    const bool ok = ext == ".byn" ? readByn(path, bytes, *g) : ext == ".bin" ? readNgsBin(path, bytes, *g)
                                                                           : readGtx(path, bytes, *g);
    return ok ? std::move(g) : nullptr;
}

// Takes degrees, longitude first, and writes out only on success. It sets no error, so callers
// supply their own message.
bool interpolate(const Grid &g, double lon, double lat, double &out)
{
    if (!std::isfinite(lon) || !std::isfinite(lat))
        return false;
    // Longitudes may be given either side of the grid's frame.
    double x = std::fmod(lon - g.west, 360.0);
    if (x < 0)
        x += 360.0;
    x /= g.dlon;
    const double y = (lat - g.south) / g.dlat;
    constexpr double eps = 1e-9;
    // True when the columns go once round without repeating the first one, as 360 columns of 1
    // degree do. A grid with a repeated column, 361 of them, already holds both sides of its last
    // cell and needs no wrapping.
    const bool wraps = std::fabs(g.cols * g.dlon - 360.0) < 1e-9;
    if (y < -eps || y > static_cast<double>(g.rows - 1) + eps)
        return false;
    if (!wraps && x > static_cast<double>(g.cols - 1) + eps) {
        // A longitude a rounding error west of the first column lands near 360 after the shift.
        // With 1-degree spacing, 359.9999999999 less 360 is within the tolerance and snaps to
        // column 0.
        if (x - 360.0 / g.dlon >= -eps)   // just west of the first column
            x = 0.0;
        else
            return false;
    }
    // A point on the northern row uses the cell below it: with 5 rows, y = 4 gives r = 3 and fy =
    // 1, so r + 1 stays inside the grid.
    std::int64_t r = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(y)), 0, g.rows - 2);
    std::int64_t c = static_cast<std::int64_t>(std::floor(x));
    if (!wraps)
        c = std::clamp<std::int64_t>(c, 0, g.cols - 2);
    const double fy = std::clamp(y - static_cast<double>(r), 0.0, 1.0);
    const double fx = std::clamp(x - static_cast<double>(c), 0.0, 1.0);
    // In a wrapping grid of 360 columns, x = 359.5 blends columns 359 and 0.
    const std::int64_t c1 = wraps ? (c + 1) % g.cols : c + 1;
    // Reduced only after fx is taken from the unreduced column. Rounding can make x equal to cols
    // itself, and this brings that column back to 0.
    c %= g.cols;
    const double v00 = g.at(r, c), v01 = g.at(r, c1), v10 = g.at(r + 1, c), v11 = g.at(r + 1, c1);
    const double v = (v00 * (1 - fx) + v01 * fx) * (1 - fy) + (v10 * (1 - fx) + v11 * fx) * fy;
    // One missing corner makes the result NaN even where its weight is zero, since NaN times 0 is
    // NaN. A point in such a cell therefore has no height.
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Grids of the systems' own models, by path; read on first use. Kept past
// exit as the rest of the library's state is.
std::map<std::string, std::unique_ptr<Grid>> &verticalGrids()
{
    static auto *grids = new std::map<std::string, std::unique_ptr<Grid>>;
    return *grids;
}

std::string verticalPath(const char *name)
{
    return dictionary().folder() + name;
}

// The map keeps ownership; the pointer is good until dropVerticalModels runs. A failed load is not
// stored, so the next call tries the file again. No lock is taken here although the map is shared,
// so callers need to hold libMutex().
const Grid *verticalGrid(const char *name)
{
    const std::string path = verticalPath(name);
    auto &grids = verticalGrids();
    auto it = grids.find(path);
    if (it != grids.end())
        return it->second.get();
    auto g = loadGrid(path);
    if (!g)
        return nullptr;
    return grids.emplace(path, std::move(g)).first->second.get();
}

bool modelHeight(const CsCsprm &prm, const double ll[2], double &n)
{
    const Grid *g = verticalGrid(prm.vrt_name);
    if (!g)
        return false;
    if (!interpolate(*g, ll[0], ll[1], n)) {
        setError(cs_ERR_OUTSIDE_GEOID,
                 std::string("The point lies outside the vertical model of \"") + prm.csdef.key_nm + "\".");
        return false;
    }
    return true;
}

} // namespace

// Owns its grid outright, apart from the shared map, so dropping the systems' models leaves
// existing handles usable.
struct CsGeoidHeight {
    Grid grid;
};

// The caller owns the result and releases it with CSdeleteGeoidHeight. A null path is treated as
// an empty one and reported as a file that does not exist.
CsGeoidHeight *CSnewGeoidHeight(const char *path)
{
    std::lock_guard lock(libMutex());
    auto g = loadGrid(path ? path : "");
    if (!g)
        return nullptr;
    auto *model = new (std::nothrow) CsGeoidHeight{std::move(*g)};
    if (!model)
        setError(cs_ERR_NO_MEMORY, "Out of memory.");
    return model;
}

// Reads ll as longitude, latitude in degrees; the third element is not used. Null arguments give
// -1 without touching the last error, and the output is written only on success.
int CScalcGeoidHeight(CsGeoidHeight *model, double *geoidHeight, const double ll[3])
{
    if (!model || !geoidHeight || !ll)
        return -1;
    // The grid is read-only once made, so no library lock is needed here.
    double n = 0.0;
    if (!interpolate(model->grid, ll[0], ll[1], n)) {
        std::lock_guard lock(libMutex());
        setError(cs_ERR_OUTSIDE_GEOID, "The point lies outside the geoid grid or on a node without a value.");
        return -1;
    }
    *geoidHeight = n;
    return 0;
}

// Returns the number of points that failed, with 0 or -1 in status for each. Heights of failed
// points keep their previous contents, so status must be consulted before using them.
int CScalcGeoidHeightArray(CsGeoidHeight *model, int count, const double ll[][3], double heights[], int status[])
{
    if (count <= 0 || !status)
        return 0;
    if (!model || !heights || !ll) {
        std::fill(status, status + count, -1);
        return count;
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        double n = 0.0;
        status[i] = interpolate(model->grid, ll[i][0], ll[i][1], n) ? 0 : -1;
        if (status[i] == 0)
            heights[i] = n;
        else
            ++failed;
    }
    // The error is set once after the loop, so the lock is taken at most once per call and not at
    // all when the points succeed.
    if (failed) {
        std::lock_guard lock(libMutex());
        setError(cs_ERR_OUTSIDE_GEOID, "The point lies outside the geoid grid or on a node without a value.");
    }
    return failed;
}

void CSdeleteGeoidHeight(CsGeoidHeight *model)
{
    delete model;
}

namespace csmap {

// Needs prm.csdef.key_nm filled in beforehand. The first usable line for that key wins, and the
// dictionary folder is searched before the main one.
void attachVerticalModel(CsCsprm &prm)
{
    // Cleared first, so a system without an entry ends up with no model rather than a leftover
    // from earlier use of prm.
    prm.vrt_kind = cs_VRTKIND_NONE;
    prm.vrt_name[0] = 0;
    // Vertical.csd: a first line "QVCSMAP 1 VERTICAL", then KEY=grid file.
    for (const std::string &folder : {dictionary().folder(), dictionary().mainFolder()}) {
        if (folder.empty())
            continue;
        std::ifstream in(folder + "Vertical.csd");
        std::string line;
        if (!in || !std::getline(in, line) || line.rfind("QVCSMAP 1 VERTICAL", 0) != 0)
            continue;
        while (std::getline(in, line)) {
            // Files with CRLF line ends leave a carriage return here, which would otherwise become
            // part of the grid's file name.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto eq = line.find('=');
            if (line.empty() || line[0] == '#' || eq == std::string::npos)
                continue;
            const std::string file = line.substr(eq + 1);
            // The model lies in the dictionary folder; no other path is taken.
            // A name cut to fit the field would name another file.
            if (file.empty() || file.size() >= sizeof prm.vrt_name || file.find('/') != std::string::npos ||
                file.find('\\') != std::string::npos || file.find('\0') != std::string::npos || file == "." ||
                file == "..")
                continue;
            if (sameKey(line.substr(0, eq).c_str(), prm.csdef.key_nm)) {
                prm.vrt_kind = cs_VRTKIND_GEOID;
                copyBounded(prm.vrt_name, sizeof prm.vrt_name, file.c_str());
                return;
            }
        }
    }
}

bool applyVerticalModels(const CsCsprm &src, const double srcLl[2], const CsCsprm &dst, const double dstLl[2],
                         double &height)
{
    // With the same model on both sides the height is left as it is and no grid is loaded, so
    // points outside the model's area succeed too.
    if (src.vrt_kind == dst.vrt_kind && sameKey(src.vrt_name, dst.vrt_name))
        return true;
    // Works on a copy, so the caller's height is unchanged if either model fails. The route goes
    // through the ellipsoidal height: 100 with a source value of 40 becomes 140, and a destination
    // value of 38 then gives 102.
    double h = height, n = 0.0;
    if (src.vrt_kind == cs_VRTKIND_GEOID) {
        if (!modelHeight(src, srcLl, n))
            return false;
        h += n;
    }
    if (dst.vrt_kind == cs_VRTKIND_GEOID) {
        if (!modelHeight(dst, dstLl, n))
            return false;
        h -= n;
    }
    height = h;
    return true;
}

// Frees the grids, so pointers obtained from verticalGrid must not be kept across this call. Later
// lookups read the files again.
void dropVerticalModels()
{
    verticalGrids().clear();
}

} // namespace csmap
