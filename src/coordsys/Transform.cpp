#include "coordsys/Transform.h"
#include "coordsys/TransformDetail.h"

#include "tools/Angles.h"
#include "tools/Matrix.h"
#include "tools/base/QVBaseApp.h"

#include <GeographicLib/Geocentric.hpp>

#include <cmath>

namespace transformdetail {

double toMetres(double v)
{
    const auto& f = transformServices().jobToMetres;
    return f ? f(v) : v;
}

double toJob(double v)
{
    const auto& f = transformServices().metresToJob;
    return f ? f(v) : v;
}

int sourceGrid(const CCtrlPnt& p, SourceGrid& out)
{
    if (p.SourceKind == 1) {
        out = {p.SourceX, p.SourceY, p.SourceZ};
        return 0;
    }
    const auto& f = transformServices().wgsToGrid;
    if (!f)
        return 1;
    double n = 0, e = 0, z = 0;
    const int r = f(p.SourceY, p.SourceX, p.SourceZ, &n, &e, &z);
    if (r != 1 && r != 2)
        return 1;
    out = {e, n, z};
    return 0;
}

}   // namespace transformdetail

using namespace transformdetail;

namespace {

constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;
constexpr double kPi = 3.1415926535898;
constexpr int kTextTransformationTitle = 20412, kTextSaveFailed = 35651;

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Gauss-Newton on the horizontal pairs; p holds theta, tx, ty[, m]. 0, or 2
// when the normal matrix cannot be inverted or the result is not finite.
int solveHorizontal(const std::vector<SourceGrid>& src, const std::vector<const CCtrlPnt*>& dst, double ox,
                    double oy, int unknowns, double* p)
{
    const int rows = 2 * static_cast<int>(src.size());
    double** a = dalloc2d(rows, unknowns);
    double* l = dalloc1d(rows);
    double** n = dalloc2d(unknowns, unknowns);
    double** nat = dalloc2d(unknowns, rows);
    double* d = dalloc1d(unknowns);
    int result = 0;
    for (int it = 0; it < 10 && result == 0; ++it) {
        const double c = std::cos(p[0]), s = std::sin(p[0]);
        const double m = unknowns == 4 ? p[3] : 1.0;
        for (size_t k = 0; k < src.size(); ++k) {
            const double dx = src[k].e - ox, dy = src[k].n - oy;
            double* rx = a[2 * k];
            double* ry = a[2 * k + 1];
            rx[0] = m * (-s * dx - c * dy);
            rx[1] = 1;
            rx[2] = 0;
            ry[0] = m * (c * dx - s * dy);
            ry[1] = 0;
            ry[2] = 1;
            if (unknowns == 4) {
                rx[3] = c * dx - s * dy;
                ry[3] = s * dx + c * dy;
            }
            l[2 * k] = dst[k]->DestX - (m * (c * dx - s * dy) + p[1]);
            l[2 * k + 1] = dst[k]->DestY - (m * (s * dx + c * dy) + p[2]);
        }
        if (dmult2d(a, rows, unknowns, a, rows, unknowns, n, 1) != 0 || dinvert2d(n, unknowns) != 0 ||
            dmult2d(n, unknowns, unknowns, a, rows, unknowns, nat, 2) != 0 ||
            dmult2d1d(nat, unknowns, rows, l, d) != 0) {
            result = 2;
            break;
        }
        for (int i = 0; i < unknowns; ++i)
            p[i] += d[i];
    }
    for (int i = 0; i < unknowns; ++i)
        if (!std::isfinite(p[i]))
            result = 2;
    dfree1d(d);
    dfree2d(nat, unknowns);
    dfree2d(n, unknowns);
    dfree1d(l);
    dfree2d(a, rows);
    return result;
}

}   // namespace

TransformServices& transformServices()
{
    static TransformServices services;
    return services;
}

// ---- CCtrlPnt, CTransControl ----

void CCtrlPnt::Reset()
{
    *this = CCtrlPnt();
}

void CCtrlPnt::Copy(const CCtrlPnt* source)
{
    if (source && source != this)
        *this = *source;
}

CTransControl::~CTransControl()
{
    RemoveAll();
}

void CTransControl::Add(CCtrlPnt* pair, int kind)
{
    if (!pair)
        return;
    pair->SourceKind = kind;
    auto* copy = new CCtrlPnt;
    copy->Copy(pair);
    m_Pairs.push_back(copy);
}

void CTransControl::Remove(CCtrlPnt* pair)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it) {
        if (*it == pair) {
            delete *it;
            m_Pairs.erase(it);
            return;
        }
    }
}

void CTransControl::RemoveAll()
{
    for (CCtrlPnt* p : m_Pairs)
        delete p;
    m_Pairs.clear();
}

void CTransControl::Copy(const CTransControl* source)
{
    if (source == this)
        return;
    RemoveAll();
    if (!source)
        return;
    for (const CCtrlPnt* p : source->m_Pairs) {
        auto* copy = new CCtrlPnt;
        copy->Copy(p);
        m_Pairs.push_back(copy);
    }
}

// ---- CTransScale ----

void CTransScale::Copy(const CTransScale* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransScale::ComputeFactors()
{
    const auto& earth = GeographicLib::Geocentric::WGS84();
    double x = 0, y = 0, z = 0;
    if (!allFinite({Latitude, Longitude, Height}) || std::fabs(Latitude) > 90)
        return -1;
    earth.Forward(Latitude, Longitude, 0.0, x, y, z);
    const double r = std::sqrt(x * x + y * y + z * z);
    const auto& ps = transformServices().pointScale;
    const double k = ps ? ps(Latitude, Longitude) : 1.0;
    const double elev = (r + Height) / r;
    // A failed conversion keeps the factors the job already works with.
    if (!allFinite({r, k, elev}) || r <= 0 || k <= 0)
        return -1;
    ScaleElev = elev;
    ScaleGrid = 1.0 / k;
    return 0;
}

int CTransScale::Apply(double& x, double& y) const
{
    x *= ScaleElev;
    y *= ScaleElev;
    x *= ScaleGrid;
    y *= ScaleGrid;
    return 0;
}

// ---- CTransSimilarity ----

void CTransSimilarity::Reset(int mode)
{
    Calculate = 1;
    const int flag = mode == 1 ? 0 : 1;
    CalculateScale = OriginAtCentroid = CalculateSlope = flag;
    ClearParameters();
}

void CTransSimilarity::ClearParameters()
{
    OriginX = OriginY = TransX = TransY = Rotation = TransZ = SlopeX = SlopeY = 0;
    Scale = 1;
}

void CTransSimilarity::Copy(const CTransSimilarity* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransSimilarity::Apply(double& x, double& y, double& z, const CTransScale* factors) const
{
    double v = Scale;
    if (factors)
        v = (factors->ScaleElev * factors->ScaleGrid) * v;
    const double dx = toMetres(x) - OriginX;
    const double dy = toMetres(y) - OriginY;
    const bool hasZ = z != kTransformNoValue;
    const double theta = Rotation * (-kPi / 180.0);
    const double c = std::cos(theta), s = std::sin(theta);
    x = toJob((dx * c - dy * s) * v + TransX);
    y = toJob((dy * c + dx * s) * v + TransY);
    if (hasZ)
        z = toJob(toMetres(z) + TransZ + SlopeX * dx + SlopeY * dy);
    return 0;
}

int CTransSimilarity::Solve(const CTransControl* pairs)
{
    if (Calculate != 1 || !pairs || pairs->GetCount() == 0)
        return 0;
    // Work on a copy so a failure leaves the job's parameters as they were.
    CTransSimilarity w;
    w.Copy(this);
    w.ClearParameters();

    std::vector<SourceGrid> hSrc, vSrc;
    std::vector<const CCtrlPnt*> hPair, vPair;
    for (int i = 0; i < pairs->GetCount(); ++i) {
        const CCtrlPnt* p = pairs->GetAt(i);
        if (p->UseHorizontal != 1 && p->UseVertical != 1)
            continue;
        SourceGrid g;
        if (sourceGrid(*p, g) != 0)
            return 1;
        if (p->UseHorizontal == 1) {
            hSrc.push_back(g);
            hPair.push_back(p);
        }
        if (p->UseVertical == 1) {
            vSrc.push_back(g);
            vPair.push_back(p);
        }
    }

    const int nH = static_cast<int>(hSrc.size());
    if (w.OriginAtCentroid == 1 && nH > 0) {
        double se = 0, sn = 0;
        for (const auto& g : hSrc) {
            se += g.e;
            sn += g.n;
        }
        w.OriginX = se * (1.0 / nH);
        w.OriginY = sn * (1.0 / nH);
    }

    const int nV = static_cast<int>(vSrc.size());
    if (nV > 0) {
        double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0;
        for (int k = 0; k < nV; ++k) {
            const double dx = vSrc[k].e - w.OriginX, dy = vSrc[k].n - w.OriginY;
            const double dz = vPair[k]->DestZ - vSrc[k].z;
            sx += dx;
            sy += dy;
            sz += dz;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
            sxz += dz * dx;
            syz += dz * dy;
        }
        w.TransZ = sz / nV;
        if (nV >= 3 && w.CalculateSlope == 1) {
            const double q = 1.0 / sxx;
            const double a = syz - sxy * (sxz * q);
            const double b = sy - sxy * (sx * q);
            const double c = syy - sxy * (sxy * q);
            const double d = sz - sx * (sxz * q);
            const double e = nV - sx * (sx * q);
            const double t = (d - b * a / c) / (e - b * b / c);
            const double slopeY = (a - t * b) / c;
            const double slopeX = (sxz - slopeY * sxy - t * sx) * q;
            // A degenerate plane (all points on a line) falls back to the
            // mean shift; infinities as well as NaN.
            if (allFinite({t, slopeX, slopeY})) {
                w.TransZ = t;
                w.SlopeX = slopeX;
                w.SlopeY = slopeY;
            }
        }
        if (!std::isfinite(w.TransZ)) {
            ClearParameters();
            return 2;
        }
    }

    if (nH == 1) {
        w.TransX = hPair[0]->DestX - (hSrc[0].e - w.OriginX);
        w.TransY = hPair[0]->DestY - (hSrc[0].n - w.OriginY);
    } else if (nH >= 2 && (w.CalculateScale == 0 || w.CalculateScale == 1)) {
        const int unknowns = w.CalculateScale == 1 ? 4 : 3;
        double p[4] = {0, 0, 0, 1};
        if (solveHorizontal(hSrc, hPair, w.OriginX, w.OriginY, unknowns, p) != 0) {
            ClearParameters();
            return 2;
        }
        // Past a quarter turn the iteration may settle on the negated scale
        // with the turn half a circle off; both map the points alike.
        if (unknowns == 4 && p[3] < 0) {
            p[3] = -p[3];
            p[0] += M_PI;
        }
        w.TransX = p[1];
        w.TransY = p[2];
        w.Scale = unknowns == 4 ? p[3] : 1.0;
        // A rotation a rounding error below zero reads as none, not as 360.
        w.Rotation = angles::wrapSnapped(p[0] * -kRadToDeg, 1e-10);
    }
    Copy(&w);
    return 0;
}

// ---- CTransHelmert ----

void CTransHelmert::Reset()
{
    Tx = Ty = Tz = Rx = Ry = Rz = Scale = 0;
}

void CTransHelmert::Copy(const CTransHelmert* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransHelmert::Apply(double& latitude, double& longitude, double& height, int inverse) const
{
    if (!allFinite({latitude, longitude, height}) || std::fabs(latitude) > 90)
        return 2;
    const auto& earth = GeographicLib::Geocentric::WGS84();
    double x = 0, y = 0, z = 0;
    earth.Forward(latitude, longitude, height, x, y, z);
    const double sign = inverse == 1 ? -1.0 : 1.0;
    const double rx = sign * Rx * kDegToRad, ry = sign * Ry * kDegToRad, rz = sign * Rz * kDegToRad;
    const double k = 1 + sign * Scale;
    const double x2 = sign * Tx + k * (x + rz * y - ry * z);
    const double y2 = sign * Ty + k * (-rz * x + y + rx * z);
    const double z2 = sign * Tz + k * (ry * x - rx * y + z);
    double lat = 0, lon = 0, h = 0;
    earth.Reverse(x2, y2, z2, lat, lon, h);
    if (!allFinite({lat, lon, h}))
        return 2;
    latitude = lat;
    longitude = lon;
    height = h;
    return 0;
}

// ---- CTransform ----

CTransform::CTransform()
{
    Similarity.Reset(0);
    RotateTranslateScale.Reset(0);
    Helmert.Reset();
    Reset(0, 0);
}

CTransform::~CTransform()
{
    if (ReleaseDialogs)
        ReleaseDialogs(*this);
    ControlDlg = nullptr;
    RtsMatchDlg = nullptr;
}

void CTransform::Publish()
{
    const double values[kSnapSize] = {double(Method),
                                      Similarity.OriginX,
                                      Similarity.OriginY,
                                      Similarity.TransX,
                                      Similarity.TransY,
                                      Similarity.Rotation,
                                      Similarity.Scale,
                                      Similarity.TransZ,
                                      Similarity.SlopeX,
                                      Similarity.SlopeY,
                                      Helmert.Tx,
                                      Helmert.Ty,
                                      Helmert.Tz,
                                      Helmert.Rx,
                                      Helmert.Ry,
                                      Helmert.Rz,
                                      Helmert.Scale,
                                      ScaleFactors.ScaleGrid,
                                      ScaleFactors.ScaleElev};
    const unsigned s = m_Seq.load(std::memory_order_relaxed);
    m_Seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kSnapSize; ++i)
        m_Snap[i].store(values[i], std::memory_order_relaxed);
    m_Seq.store(s + 2, std::memory_order_release);
}

void CTransform::ReadSnapshot(Snapshot& out) const
{
    double v[kSnapSize];
    for (;;) {
        const unsigned s1 = m_Seq.load(std::memory_order_acquire);
        if (s1 & 1u)
            continue;
        for (int i = 0; i < kSnapSize; ++i)
            v[i] = m_Snap[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_Seq.load(std::memory_order_relaxed) == s1)
            break;
    }
    out.method = static_cast<int>(v[0]);
    auto& s = out.similarity;
    s.OriginX = v[1];
    s.OriginY = v[2];
    s.TransX = v[3];
    s.TransY = v[4];
    s.Rotation = v[5];
    s.Scale = v[6];
    s.TransZ = v[7];
    s.SlopeX = v[8];
    s.SlopeY = v[9];
    auto& h = out.helmert;
    h.Tx = v[10];
    h.Ty = v[11];
    h.Tz = v[12];
    h.Rx = v[13];
    h.Ry = v[14];
    h.Rz = v[15];
    h.Scale = v[16];
    out.scale.ScaleGrid = v[17];
    out.scale.ScaleElev = v[18];
}

int CTransform::TransformPoint(double& x, double& y, double& z, const CTransSimilarity* similarity,
                               const CTransScale* factors) const
{
    Snapshot snap;
    ReadSnapshot(snap);
    const CTransSimilarity* sim = similarity ? similarity : &snap.similarity;
    const CTransScale* sf = factors ? factors : &snap.scale;
    switch (snap.method) {
    case 0:
    case 3:
        return sf->Apply(x, y);
    case 2:
        return sim->Apply(x, y, z, sf);
    default:
        return 3;
    }
}

int CTransform::ApplyHelmert(double& latitude, double& longitude, double& height, int inverse) const
{
    Snapshot snap;
    ReadSnapshot(snap);
    if (snap.method != 3)
        return 0;
    return snap.helmert.Apply(latitude, longitude, height, inverse);
}

int CTransform::Recompute(int method, CTransSimilarity* similarity, int, const CTransControl* pairs)
{
    if (method == 1)
        method = Method;
    switch (method) {
    case 0:
        return 0;
    case 2: {
        CTransSimilarity* target = similarity ? similarity : &Similarity;
        const int r = target->Solve(pairs ? pairs : &ControlPoints);
        Publish();
        return r;
    }
    case 3:
        return 4;
    default:
        return 3;
    }
}

void CTransform::Reset(int ask, int save)
{
    bool doReset = true;
    if (ask == 1) {
        const auto& q = transformServices().askYesNo;
        // Without a way to ask, the user's transformation is kept.
        doReset = q ? q(20412, 16579) : false;
    }
    if (doReset) {
        AllowPointAdjustment = 1;
        LoadedFromFile = 0;
        Method = 0;
        ControlPoints.RemoveAll();
        Similarity.Reset(0);
        RotateTranslateScale.Reset(1);
        Helmert.Reset();
        ScaleFactors = CTransScale();
        Publish();
    }
    if (save == 1) {
        SaveProjectSettingsTold(kTextTransformationTitle);
        WriteRawRecord();
    }
}

bool CTransform::SaveProjectSettingsTold(int titleId)
{
    QString error;
    if (SaveSettings(QString(), &error))
        return true;
    // Without a project there is no file to keep the transformation in.
    const auto& path = transformServices().projectSettingsPath;
    if (!path || path().isEmpty())
        return false;
    const auto& tell = transformServices().tell;
    if (tell && !m_saveToldByCaller) {
        QString text = CLoadStr(kTextSaveFailed);
        if (text.isEmpty())
            text = QStringLiteral("The transformation could not be saved: %s");
        tell(titleId, text.replace(QLatin1String("%s"), error));
    }
    return false;
}
