/*
 * Holds the live transformation records and chooses which of them acts on a point. Publish copies
 * the method and the numeric parameters into an array of atomics under a sequence counter, and the
 * point functions work from a consistent copy taken by ReadSnapshot, so a publish can happen while
 * they run. Direct edits of the public records stay unseen by those functions until Publish is
 * called.
 */
#include "coordsys/Transform.h"

#include "coordsys/TransformServices.h"
#include "tools/base/QVBaseApp.h"

namespace {

constexpr int kTextTransformationTitle = 20412, kTextSaveFailed = 35651;

}   // namespace

CTransform::CTransform()
{
    Similarity.Reset(0);
    RotateTranslateScale.Reset(0);
    Helmert.Reset();
    // Neither asks nor saves, but makes the first publish: until then the snapshot array holds
    // zeros, including scale 0.
    Reset(0, 0);
}

CTransform::~CTransform()
{
    // Runs while the point lists still exist, as members are destroyed after this body.
    if (ReleaseDialogs)
        ReleaseDialogs(*this);
    ControlDlg = nullptr;
    RtsMatchDlg = nullptr;
}

void CTransform::Publish()
{
    // The order must match the indices in ReadSnapshot: 19 values, with Method at 0 and ScaleElev
    // at 18.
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
    // A plain load and store, not an atomic increment, so one thread at a time may publish. The
    // odd value marks a rewrite in progress: 4 goes to 5, then 6.
    const unsigned s = m_Seq.load(std::memory_order_relaxed);
    m_Seq.store(s + 1, std::memory_order_relaxed);
    // Keeps the odd counter ahead of the values for a reader that picks up a new one.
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
        // Odd means a publish is under way, so try again.
        if (s1 & 1u)
            continue;
        for (int i = 0; i < kSnapSize; ++i)
            v[i] = m_Snap[i].load(std::memory_order_relaxed);
        // Keeps the second counter load after the value loads; an unchanged counter then shows
        // that no publish overlapped them.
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
    // Method 3 gets just the scale factors here, since its Helmert works on latitude and longitude
    // through ApplyHelmert. Neither case touches z.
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

bool CTransform::HelmertInForce() const
{
    Snapshot snap;
    ReadSnapshot(snap);
    return snap.method == 3;
}

int CTransform::Recompute(int method, CTransSimilarity* similarity, int, const CTransControl* pairs)
{
    // The method given serves this call and is not stored in Method.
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
    // Runs after a refused reset too, and then writes the kept transformation.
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
    // The flag silences the message, not the result: the caller still gets false.
    if (tell && !m_saveToldByCaller) {
        QString text = CLoadStr(kTextSaveFailed);
        if (text.isEmpty())
            text = QStringLiteral("The transformation could not be saved: %s");
        tell(titleId, text.replace(QLatin1String("%s"), error));
    }
    return false;
}
