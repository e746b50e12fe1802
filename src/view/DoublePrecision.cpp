#include "view/DoublePrecision.h"

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

struct DPRecord
{
    hk::Key key = hk::InvalidKey;
    DPRecord* next = nullptr;
    std::vector<double> a, b, c;
};

constexpr int kBuckets = 1000;

struct DPTable
{
    std::array<DPRecord*, kBuckets> heads{};
    long total = 0;
};

DPTable& Table()
{
    static DPTable t; // lives for the whole run, never emptied as a whole
    return t;
}

hk::Key Normalise(hk::Key key)
{
    return key < 0 ? key : hk::NativeKey(key);
}

int BucketOf(hk::Key native)
{
    return int(std::labs(native) % kBuckets);
}

void ReportAllocation(size_t bytes)
{
    hk::ReportError(2, 6, 3,
                    {QStringLiteral("Memory allocation failed in double precision module. "),
                     QStringLiteral("Requested memory size: %1 bytes.").arg(qulonglong(bytes))},
                    {QStringLiteral("double precision module.")});
}

DPRecord* Find(hk::Key key)
{
    const hk::Key n = Normalise(key);
    if (n == hk::InvalidKey)
        return nullptr;
    for (DPRecord* r = Table().heads[size_t(BucketOf(n))]; r; r = r->next)
        if (r->key == n)
            return r;
    return nullptr;
}

DPRecord* Append(hk::Key key)
{
    const hk::Key n = Normalise(key);
    if (n == hk::InvalidKey)
        return nullptr;
    DPRecord* rec = new (std::nothrow) DPRecord;
    if (!rec) {
        ReportAllocation(sizeof(DPRecord));
        return nullptr;
    }
    rec->key = n;
    DPRecord** slot = &Table().heads[size_t(BucketOf(n))];
    while (*slot)
        slot = &(*slot)->next;
    *slot = rec;
    ++Table().total;
    return rec;
}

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
    DPRecord** slot = &Table().heads[size_t(BucketOf(n))];
    while (*slot) {
        if ((*slot)->key == n) {
            DPRecord* dead = *slot;
            *slot = dead->next;
            delete dead;
            --Table().total;
        } else {
            slot = &(*slot)->next;
        }
    }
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
    auto pt = [](const double* p) { return p ? hk::Pt{F(p[0]), F(p[1]), F(p[2])} : hk::Pt{}; };
    hk::Key k = InSegment(segment, [&] { return hk::InsertCircularArc(pt(start), pt(middle), pt(end)); });
    if (k == hk::InvalidKey)
        return k;
    DPRecord* r = Append(k);
    if (!r)
        return k;
    if ((start && !Assign(&r->a, start, 3)) || (middle && !Assign(&r->b, middle, 3)) || (end && !Assign(&r->c, end, 3)))
        Remove(k);
    return k;
}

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

int DoubleCopyCount(hk::Key key)
{
    const hk::Key n = Normalise(key);
    int c = 0;
    if (n == hk::InvalidKey)
        return 0;
    for (DPRecord* r = Table().heads[size_t(BucketOf(n))]; r; r = r->next)
        c += r->key == n;
    return c;
}

long DoubleCopyTotal()
{
    return Table().total;
}
