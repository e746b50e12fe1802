#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <optional>

#include "ui/units/COrientate.h"
#include "tools/DuzStat.h"
#include "tools/Shot.h"
#include "tools/ShotCalc.h"
#include "tools/base/QVBaseApp.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/units/CSurveyUtility.h"

// Shots into points, and the heights and offsets the shots carry.

namespace {

constexpr double kEarthRadiusMetres = 6370000.0;

const CSurveyUtility* unitService()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
}

COrientate* controllerSetup()
{
    CQVBaseApp* app = QVGetBaseApp();
    CTraverseCtrlBase* controller = app ? app->GetTraverseCtrlBase() : nullptr;
    return controller ? controller->GetOrientation() : nullptr;
}

} // namespace

void T2::onUiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    else
        work();
}

double T2::MetresToJob(double metres) const
{
    const CSurveyUtility* units = unitService();
    return units ? units->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
}

int T2::ComputePointFromShot(const Shot& shot, Pnt* out, int storeInSetup, COrientate* setup)
{
    if (!out)
        return 0;
    // The unit service once: every shot of a recomputation comes here.
    const CSurveyUtility* units = unitService();
    const auto toJob = [units](double metres) {
        return units ? units->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
    };
    // Built only without a set-up of the caller's.
    std::optional<COrientate> built;
    if (!setup) {
        const COrientate* current = controllerSetup();
        if (!current)
            return 0;
        // A copy: the controller's own record is the UI thread's, and the
        // height is the driver's, in the job's unit.
        built.emplace(*current);
        built->ComputeBacksightAzimuth();
        built->InstrumentHeight = toJob(m_instrumentHeight.load());
        setup = &*built;
    }
    if (!setup->IsSetUp(1) || shot.GetSD() == NOVALUE)
        return 0;
    const Pnt* station = setup->GetStationPnt();
    if (!station)
        return 0;

    ShotReduction reduction;
    reduction.scale = units ? units->GetScale(0) : 1.0;
    reduction.refraction = units ? units->GetRefractionCurvature(0) : 0;
    reduction.earthRadius = toJob(kEarthRadiusMetres);
    const int fromSouth = units && units->GetDirection(0) == DIR_ReversedAzimuth ? 1 : 0;

    // The caller's point takes the coordinates in place: the reduction
    // changes nothing of it when it gives none.
    if (shotcalc_pntFromShot(setup->GetOrientationCorrection(), fromSouth, *station, setup->InstrumentHeight, shot,
                             *out, reduction)
        != 1)
        return 0;
    {
        QMutexLocker lock(&m_dataLock);
        m_lastPoint = *out;
    }
    if (storeInSetup == 1) {
        // The station state belongs to the UI thread.
        onUiThread([shot] {
            CQVBaseApp* app = QVGetBaseApp();
            if (DuzStat* stat = app ? app->GetDuzStat() : nullptr)
                stat->LastShot = shot;
        });
    }
    return 1;
}

double T2::GetTargetHeight(int kind)
{
    if (kind != 4 && IsLaserLayoutMode()) {
        QMutexLocker lock(&m_profileLock);
        const CTH_Data* heights = m_tsProfile->GetTargetHeights();
        return heights ? heights->GetHeight(heights->GetMode()) : 0.0;
    }
    switch (kind) {
    case 3: {
        QMutexLocker lock(&m_profileLock);
        return m_tsProfile->TargetHeightTemp;
    }
    case 4: return m_instrumentHeight.load();
    default: {
        T2TargetInfo target;
        return t2Services().CurrentTarget(kind == 2 ? 2 : 1, target) ? target.Height : 0.0;
    }
    }
}

void T2::SetTargetHeight(double metres, int kind)
{
    if (kind != 4 && IsLaserLayoutMode()) {
        QMutexLocker lock(&m_profileLock);
        if (CTH_Data* heights = m_tsProfile->GetTargetHeights())
            heights->SetHeight(heights->GetMode(), metres);
        return;
    }
    switch (kind) {
    case 3: {
        QMutexLocker lock(&m_profileLock);
        m_tsProfile->TargetHeightTemp = metres;
        break;
    }
    case 4: m_instrumentHeight = metres; break;
    default:
        t2Services().SetTargetHeight(kind == 2 ? 2 : 1, metres);
        PublishTrackTargets();
        break;
    }
}

double T2::GetTrackTargetHeight(int kind)
{
    if (kind == 3 || kind == 4 || IsLaserLayoutMode())
        return GetTargetHeight(kind);
    return m_trackTargetHeight[kind == 2 ? 1 : 0].load();
}

void T2::PublishTrackTargets()
{
    for (int kind : {1, 2}) {
        T2TargetInfo target;
        m_trackTargetHeight[kind - 1] = t2Services().CurrentTarget(kind, target) ? target.Height : 0.0;
    }
}

double T2::GetPrismOffset(int kind) const
{
    double fs, bs, rf;
    int edm;
    {
        QMutexLocker lock(&m_profileLock);
        const CProfileT2& p = *m_tsProfile;
        fs = p.PrismOffsetFS;
        bs = p.PrismOffsetBS;
        rf = p.PrismOffsetRF;
        edm = p.EdmModeIndex;
    }
    switch (kind) {
    case 1: return fs;
    case 2: return bs;
    case 3:
        if (GetInstrumentType() == 3)
            return 0.0;
        if (IsReflectorlessEdmMode(edm))
            return rf;
        return m_targetKind == 1 ? fs : m_targetKind == 2 ? bs : 0.0;
    default: return 0.0;
    }
}
