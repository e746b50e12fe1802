/*
 * Holds the settings, the area and the result of one scan, and tells the main window when progress
 * changes. Area points pass a zenith check into parallel lists; CheckArea and CheckResolution then
 * judge the area as a whole and give the reason for a refusal as text. Progress is atomic and the
 * file name sits under m_lock, so another thread can set them while the user interface reads. The
 * other fields have no such guard.
 */
#include "onboard/scan/ScanParameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcMinute = 1.0 / 60.0;
constexpr double kTiny = 1e-12;
constexpr double kResolutionTolerance = 0.001;

// Less than the limit by more than the tiny tolerance.
bool below(double value, double limit)
{
    return limit - value > kTiny;
}

// A deep copy, so that a text handed across threads shares nothing.
QString detached(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

CScanParameters::CScanParameters()
    : m_startTime(QDateTime::currentDateTime()), m_endTime(m_startTime)
{
}

CScanParameters::CScanParameters(const CScanParameters& other)
{
    CopyFrom(other);
}

CScanParameters& CScanParameters::operator=(const CScanParameters& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CScanParameters::~CScanParameters() = default;

// Copies field by field because neither the mutex nor the atomic can be copied; each record keeps
// its own lock. A field added to the class must be added here too, or copies silently miss it.
void CScanParameters::CopyFrom(const CScanParameters& other)
{
    m_scanType = other.m_scanType;
    m_scanRate = other.m_scanRate;
    m_scanMode = other.m_scanMode;
    m_storeSnr = other.m_storeSnr;
    m_artifactFilter = other.m_artifactFilter;
    m_refDistance = other.m_refDistance;
    m_hzResolution = other.m_hzResolution;
    m_vResolution = other.m_vResolution;
    m_distFilter = other.m_distFilter;
    m_minDistance = other.m_minDistance;
    m_maxDistance = other.m_maxDistance;
    m_areaHz = other.m_areaHz;
    m_areaV = other.m_areaV;
    m_areaDistance = other.m_areaDistance;
    m_areaTagA = other.m_areaTagA;
    m_areaTagB = other.m_areaTagB;
    m_orientationOffset = other.m_orientationOffset;
    m_progress.store(other.m_progress.load(std::memory_order_acquire), std::memory_order_release);
    // The name is fetched under the other record's lock and stored under this one's, never holding
    // both, so two records copied into each other on different threads cannot deadlock here.
    const QString name = other.GetScanFileName(true);
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_scanFileName = name;
    }
    m_startTime = other.m_startTime;
    m_endTime = other.m_endTime;
    m_videoOn = other.m_videoOn;
    m_videoMode = other.m_videoMode;
    m_videoInterval = other.m_videoInterval;
    m_videoLevel = other.m_videoLevel;
}

void CScanParameters::ResetResult()
{
    // Progress goes to 0 first, so IsScanComplete already answers 0 while the old name is still
    // there. No message is posted, unlike in SetProgress.
    m_progress.store(0, std::memory_order_release);
    std::lock_guard<std::mutex> g(m_lock);
    m_scanFileName.clear();
}

void CScanParameters::SetScanType(int type)
{
    if (type >= TypeRectangle && type <= TypePartialDome)
        m_scanType = type;
}

// Overwrites a mode set earlier, so a caller that wants another mode calls SetScanMode after this.
void CScanParameters::SetScanRate(int rate)
{
    m_scanRate = rate;
    m_scanMode = rate == 3 ? 1 : 0;
}

int CScanParameters::GetVideoOn() const
{
    return m_scanType == TypeFullDome || m_scanType == TypePartialDome ? 0 : m_videoOn;
}

int CScanParameters::GetCreateScanType() const
{
    return m_scanType == TypePartialDome ? TypeRectangle : m_scanType;
}

int CScanParameters::GetRawTypeCode() const
{
    switch (m_scanType) {
    case TypeFullDome: return 2;
    case TypePolygon: return 1;
    case TypeHzVWindow: return 3;
    default: return 0;
    }
}

int CScanParameters::CheckZenith(double hz, double v, QString& message)
{
    // A direction that is not a number would reach the instrument as one.
    if (!std::isfinite(hz) || !std::isfinite(v) || v < 0.0 || v > 180.0) {
        message = CLoadStr(MsgZenithRange);
        return 0;
    }
    if (v > MaxZenith) {
        message = CLoadStr(MsgZenithBelowLimit);
        return 0;
    }
    return 1;
}

int CScanParameters::AddPoint(double hz, double v, double distance, int tagA, int tagB, QString& message)
{
    if (!CheckZenith(hz, v, message))
        return 0;
    // The five lists grow together, and only after the check has passed: GetPointCount looks at
    // m_areaHz alone, and readers use one index for all five.
    m_areaHz.push_back(hz);
    m_areaV.push_back(v);
    m_areaDistance.push_back(distance);
    m_areaTagA.push_back(tagA);
    m_areaTagB.push_back(tagB);
    return 1;
}

int CScanParameters::SetPoint(int index, double hz, double v, QString& message)
{
    if (index < 0 || index >= GetPointCount())
        return 0;
    if (!CheckZenith(hz, v, message))
        return 0;
    m_areaHz[index] = hz;
    m_areaV[index] = v;
    return 1;
}

int CScanParameters::GetPoint(int index, double& hz, double& v) const
{
    if (index < 0 || index >= GetPointCount())
        return 0;
    // A stored 350 degrees with an offset of 20 gives 370 degrees, about 6.457718 radians, not 10
    // degrees.
    hz = (m_areaHz[index] + m_orientationOffset) * kPi / 180.0;
    v = m_areaV[index] * kPi / 180.0;
    return 1;
}

int CScanParameters::GetPointData(int index, double* hz, double* v, double* distance, int* tagA, int* tagB) const
{
    if (index < 0 || index >= GetPointCount())
        return 0;
    if (hz)
        *hz = m_areaHz[index] + m_orientationOffset;
    if (v)
        *v = m_areaV[index];
    if (distance)
        *distance = m_areaDistance[index];
    if (tagA)
        *tagA = m_areaTagA[index];
    if (tagB)
        *tagB = m_areaTagB[index];
    return 1;
}

void CScanParameters::ClearArea()
{
    m_areaHz.clear();
    m_areaV.clear();
    m_areaDistance.clear();
    m_areaTagA.clear();
    m_areaTagB.clear();
}

// A reference of 350 and hz of 10 differ by 340, so hz becomes 370; a reference of 10 and hz of
// 350 give -10. Exactly half a turn apart, hz stays.
void CScanParameters::UnwrapHz(double reference, double& hz)
{
    const double d = reference - hz;
    if (d - 180.0 > kTiny)
        hz += 360.0;
    else if (-180.0 - d > kTiny)
        hz -= 360.0;
}

int CScanParameters::CheckArea(QString& message) const
{
    if (m_scanType != TypeRectangle && m_scanType != TypePartialDome)
        return 1;
    if (GetPointCount() != 2) {
        message = CLoadStr(MsgTwoPoints);
        return 0;
    }
    const double dHz = std::fabs(m_areaHz[1] - m_areaHz[0]);
    // The second test catches corners close together across north: 0.005 and 359.995 differ by
    // 359.99, which leaves 0.01, below an arc-minute (about 0.0167). The orientation offset is
    // left out because it would cancel in the difference.
    if (below(dHz, kArcMinute) || below(360.0 - dHz, kArcMinute)) {
        message = CLoadStr(MsgHzTooNarrow);
        return 0;
    }
    const double dV = std::fabs(m_areaV[1] - m_areaV[0]);
    if (below(dV, kArcMinute) || below(180.0 - dV, kArcMinute)) {
        message = CLoadStr(MsgVTooNarrow);
        return 0;
    }
    return 1;
}

// The span must exceed the step by more than 0.001 degrees: with a resolution of 0.1, a span of
// 0.1005 is refused and 0.102 passes.
int CScanParameters::CheckSpans(double hzSpan, double vSpan, QString& message) const
{
    // Written as "the span exceeds the step", so that a step that is not a
    // number fails too.
    if (!(hzSpan - m_hzResolution > kResolutionTolerance)) {
        message = CLoadStr(MsgHzResolution);
        return 0;
    }
    if (!(vSpan - m_vResolution > kResolutionTolerance)) {
        message = CLoadStr(MsgVResolution);
        return 0;
    }
    return 1;
}

int CScanParameters::CheckResolution(QString& message) const
{
    message.clear();
    switch (m_scanType) {
    case TypeRectangle:
    case TypePartialDome: {
        if (GetPointCount() != 2) {
            message = CLoadStr(MsgTwoPoints);
            return 0;
        }
        const double hzSpan = angles::unwrapFrom(m_areaHz[1] - m_areaHz[0], 0.0);
        return CheckSpans(hzSpan, std::fabs(m_areaV[1] - m_areaV[0]), message);
    }
    case TypePolygon: {
        if (GetPointCount() < 3) {
            message = CLoadStr(MsgPolygonPoints);
            return 0;
        }
        // The start values lie beyond any real direction, so the first point sets all four limits.
        // That is also why the first point is not unwrapped: against -FLT_MAX it would be shifted
        // by a turn.
        double minHz = FLT_MAX, maxHz = -FLT_MAX, minV = FLT_MAX, maxV = -FLT_MAX;
        for (int i = 0; i < GetPointCount(); ++i) {
            double hz = 0.0, v = 0.0;
            GetPointData(i, &hz, &v);
            // An area across north is measured as one span.
            if (i > 0)
                UnwrapHz(maxHz, hz);
            // Directions 350, 10 and 5 arrive here as 350, 370 and 365, a span of 20 instead of
            // 345.
            minHz = std::min(minHz, hz);
            maxHz = std::max(maxHz, hz);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
        const double hzSpan = angles::unwrapFrom(maxHz - minHz, 0.0);
        return CheckSpans(hzSpan, maxV - minV, message);
    }
    default: return 1;
    }
}

void CScanParameters::SetProgress(int percent)
{
    if (m_progress.exchange(percent, std::memory_order_acq_rel) == percent)
        return;
    // During shut-down there may be no main window left: then nobody is
    // waiting for the news.
    CQVBaseApp* app = QVGetBaseApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    if (main)
        ::PostMessage(main->GetSafeHwnd(), QvMessages().T2_ScanProgress, 0, 0);
}

int CScanParameters::IsScanComplete() const
{
    if (GetProgress() < 100)
        return 0;
    std::lock_guard<std::mutex> g(m_lock);
    return m_scanFileName.isEmpty() ? 0 : 1;
}

void CScanParameters::SetScanFileName(const QString& name)
{
    // The copy is made before locking. After the swap it holds the old text, which is released
    // only after the lock, because the guard is destroyed first.
    QString copy = detached(name);
    std::lock_guard<std::mutex> g(m_lock);
    m_scanFileName.swap(copy);
}

QString CScanParameters::GetScanFileName(bool asStored) const
{
    QString name;
    {
        std::lock_guard<std::mutex> g(m_lock);
        name = detached(m_scanFileName);
    }
    if (asStored)
        return name;
    // The instrument's folders may be written with either separator.
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    // Without a separator cut is -1 and the whole name is kept. Quotes are removed last, since a
    // quoted path still ends in one after the cut.
    QString bare = name.mid(cut + 1);
    bare.remove(u'"');
    return bare;
}

CScanProgressObserver::~CScanProgressObserver() = default;

// The arguments are ignored, as the view reads the state itself. The view is not owned, so
// SetWindow(nullptr) is due before it is destroyed.
void CScanProgressObserver::Update(unsigned int, unsigned int, unsigned int)
{
    if (m_view)
        m_view->UpdateControls();
}
