/*
 * Inserts geometry into the kit as floats and files the exact doubles in one table under the key
 * the kit returns. The show calls read from that table, and the delete and flush calls drop the
 * copies before the kit geometry, because the segments must still exist to be walked for their
 * keys. If memory for a copy runs out, the error is reported and the geometry stays in the kit
 * without its copy.
 */
#include "view/DoublePrecision.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Polylines, ink and markers keep packed x, y, z triples in a. An arc keeps its start in a, its
// middle in b and its end in c; a point given as null leaves its vector empty.
struct DPRecord
{
    std::vector<double> a, b, c;
    // a later record under the same key (Find gives the first)
    std::unique_ptr<DPRecord> next;
};

struct DPTable
{
    // A drawing holds hundreds of thousands of copies: every lookup must
    // stay constant in time, whatever the number held.
    std::unordered_map<hk::Key, DPRecord> records;
    // Counts chained records as well, so it can exceed records.size(). Append and Remove alone
    // change it, and both must keep it in step.
    long total = 0;
};

DPTable& Table()
{
    static DPTable t; // lives for the whole run, never emptied as a whole
    return t;
}

// Brings both forms of a key to one, so a copy filed under either is found by the other. Negative
// keys pass unchanged.
hk::Key Normalise(hk::Key key)
{
    return key < 0 ? key : hk::NativeKey(key);
}

void ReportAllocation(size_t bytes)
{
    hk::ReportError(2, 6, 3,
                    {QStringLiteral("Memory allocation failed in double precision module. "),
                     QStringLiteral("Requested memory size: %1 bytes.").arg(qulonglong(bytes))},
                    {QStringLiteral("double precision module.")});
}

// The pointer survives insertions under other keys, since unordered_map does not move its
// elements, but not a Remove of this key.
DPRecord* Find(hk::Key key)
{
    const hk::Key n = Normalise(key);
    if (n == hk::InvalidKey)
        return nullptr;
    const auto it = Table().records.find(n);
    return it == Table().records.end() ? nullptr : &it->second;
}

DPRecord* Append(hk::Key key)
{
    const hk::Key n = Normalise(key);
    if (n == hk::InvalidKey)
        return nullptr;
    DPRecord* rec = nullptr;
    try {
        auto [it, fresh] = Table().records.try_emplace(n);
        rec = &it->second;
        if (!fresh) {
            // A further record goes to the end of the chain, so the first one stays the one that
            // Find returns.
            while (rec->next)
                rec = rec->next.get();
            rec->next = std::make_unique<DPRecord>();
            rec = rec->next.get();
        }
    } catch (const std::bad_alloc&) {
        ReportAllocation(sizeof(DPRecord));
        return nullptr;
    }
    // Reached only when the record exists, so a failed allocation leaves the count as it was.
    ++Table().total;
    return rec;
}

// On false the caller must remove the record, or it would stay on file without its coordinates.
bool Assign(std::vector<double>* v, const double* src, size_t n)
{
    try {
        v->assign(src, src + n);
        return true;
    } catch (const std::bad_alloc&) {
        ReportAllocation(n * sizeof(double));
        return false;
    }
}

void Remove(hk::Key key)
{
    const hk::Key n = Normalise(key);
    if (n == hk::InvalidKey)
        return;
    const auto it = Table().records.find(n);
    if (it == Table().records.end())
        return;
    // Erasing the entry frees the whole chain, so each link is counted off first: three records
    // under one key lower the total by 3.
    for (const DPRecord* r = &it->second; r; r = r->next.get())
        --Table().total;
    Table().records.erase(it);
}

// Runs an insertion in the named segment, or in the open one for ".".
template <typename F>
hk::Key InSegment(const QString& segment, F&& f)
{
    const bool open = segment.trimmed() != QLatin1String(".");
    if (open)
        hk::OpenSegment(segment);
    hk::Key k = f();
    if (open)
        hk::CloseSegment();
    return k;
}

float F(double v)
{
    return float(v);
}

} // namespace

hk::Key InsertPolylineDP(const QString& segment, int count, const double* xyz)
{
    if (count < 0 || (count > 0 && !xyz))
        return hk::InvalidKey;
    std::vector<hk::Pt> pts(static_cast<size_t>(count));
    // The coordinates are packed, so vertex 2 comes from xyz[6], xyz[7] and xyz[8].
    for (int i = 0; i < count; ++i)
        pts[size_t(i)] = {F(xyz[3 * i]), F(xyz[3 * i + 1]), F(xyz[3 * i + 2])};
    hk::Key k = InSegment(segment, [&] { return hk::InsertPolyline(count, pts.data()); });
    if (k == hk::InvalidKey)
        return k;
    if (DPRecord* r = Append(k); r && !Assign(&r->a, xyz, size_t(count) * 3))
        Remove(k); // keep no half copy
    return k;
}

hk::Key AddInkPointDP(const QString& segment, double x, double y, double z)
{
    hk::Key k = InSegment(segment, [&] { return hk::InsertInk(F(x), F(y), F(z)); });
    if (k == hk::InvalidKey)
        return k;
    // When the kit answers with a key already on file, the point joins that record instead of
    // chaining a new one: after three points a holds 9 doubles.
    DPRecord* r = Find(k);
    if (!r) {
        r = Append(k);
        if (!r)
            return k;
    }
    try {
        r->a.insert(r->a.end(), {x, y, z});
    } catch (const std::bad_alloc&) {
        ReportAllocation((r->a.size() + 3) * sizeof(double));
        Remove(k);
    }
    return k;
}

hk::Key InsertMarkerDP(const QString& segment, double x, double y, double z)
{
    hk::Key k = InSegment(segment, [&] { return hk::InsertMarker(F(x), F(y), F(z)); });
    if (k == hk::InvalidKey)
        return k;
    const double v[3] = {x, y, z};
    if (DPRecord* r = Append(k); r && !Assign(&r->a, v, 3))
        Remove(k);
    return k;
}

hk::Key InsertArcDP(const QString& segment, const double* start, const double* middle, const double* end)
{
    // A null point reaches the kit as a default Pt and gets no copy, so ShowArcDP later leaves
    // that output untouched.
    auto pt = [](const double* p) { return p ? hk::Pt{F(p[0]), F(p[1]), F(p[2])} : hk::Pt{}; };
    hk::Key k = InSegment(segment, [&] { return hk::InsertCircularArc(pt(start), pt(middle), pt(end)); });
    if (k == hk::InvalidKey)
        return k;
    DPRecord* r = Append(k);
    if (!r)
        return k;
    // One failed vector drops the whole record, so an arc does not keep only some of its given
    // points.
    if ((start && !Assign(&r->a, start, 3)) || (middle && !Assign(&r->b, middle, 3)) || (end && !Assign(&r->c, end, 3)))
        Remove(k);
    return k;
}

// A caller can ask for the count with xyz null, then pass room for 3 x count doubles. Without a
// copy xyz keeps what it held; the kit's floats are not used instead.
void ShowPolylineDP(hk::Key key, int* count, double* xyz)
{
    const int n = hk::ShowPolylineCount(key);
    if (count)
        *count = n;
    DPRecord* r = Find(key);
    if (r && xyz && n > 0) {
        // never read past either the copy or what the kit holds
        const size_t want = std::min(r->a.size(), size_t(n) * 3);
        std::copy(r->a.begin(), r->a.begin() + long(want), xyz);
    }
}

// Without a copy the outputs are not written, so callers should set them beforehand.
void ShowMarkerDP(hk::Key key, double* x, double* y, double* z)
{
    DPRecord* r = Find(key);
    if (!r || r->a.size() < 3)
        return;
    if (x)
        *x = r->a[0];
    if (y)
        *y = r->a[1];
    if (z)
        *z = r->a[2];
}

void ShowArcDP(hk::Key key, double* start, double* middle, double* end)
{
    DPRecord* r = Find(key);
    if (!r)
        return;
    if (start && r->a.size() == 3)
        std::copy(r->a.begin(), r->a.end(), start);
    if (middle && r->b.size() == 3)
        std::copy(r->b.begin(), r->b.end(), middle);
    if (end && r->c.size() == 3)
        std::copy(r->c.begin(), r->c.end(), end);
}

// Drops copies only and leaves the kit geometry alone. It works on the segment that is open, so
// the caller opens one first, and each subsegment is opened in turn before the recursion to make
// "." refer to it.
void DropDoubleCopiesInOpenSegment()
{
    for (hk::Key sub : hk::FindSegments(QStringLiteral("*"))) {
        hk::OpenSegmentByKey(sub);
        DropDoubleCopiesInOpenSegment();
        hk::CloseSegment();
    }
    for (const hk::Found& f : hk::FindContents(QStringLiteral("."), QStringLiteral("everything")))
        Remove(f.key);
}

// The search takes the same segment and filter as the flush below, so the copies dropped belong to
// what the flush removes. A matched segment loses the copies of everything beneath it.
void FlushSegmentContents(const QString& segment, const QString& filter)
{
    for (const hk::Found& f : hk::FindContents(segment, filter)) {
        if (f.type == QLatin1String("segment")) {
            hk::OpenSegmentByKey(f.key);
            DropDoubleCopiesInOpenSegment();
            hk::CloseSegment();
        } else {
            Remove(f.key);
        }
    }
    hk::FlushContents(segment, filter);
}

void DeleteGeometryByKey(hk::Key key)
{
    const hk::Key n = Normalise(key);
    const QString type = hk::ShowKeyType(n);
    if (type.isEmpty()) {
        Remove(n); // a stale copy goes too; the kit reports the bad key
        hk::DeleteByKey(n);
        return;
    }
    // Deleting a segment takes its contents along, so the copies of the whole subtree must go
    // while it can still be opened. Other geometry has copies under its own key only.
    if (type == QLatin1String("segment")) {
        hk::OpenSegmentByKey(n);
        DropDoubleCopiesInOpenSegment();
        hk::CloseSegment();
    } else {
        Remove(n);
    }
    hk::DeleteByKey(n);
}

void DeleteSegmentByName(const QString& name)
{
    // opening a missing one would make it (and its parents) only to delete it
    if (!hk::SegmentExists(name))
        return;
    hk::Key k = hk::OpenSegment(name);
    if (k != hk::InvalidKey) {
        DropDoubleCopiesInOpenSegment();
        hk::CloseSegment();
    }
    hk::DeleteSegment(name);
}

// Counts records, not points: an ink line built up under one key counts as 1, and a key without a
// copy gives 0.
int DoubleCopyCount(hk::Key key)
{
    int c = 0;
    for (const DPRecord* r = Find(key); r; r = r->next.get())
        ++c;
    return c;
}

long DoubleCopyTotal()
{
    return Table().total;
}
