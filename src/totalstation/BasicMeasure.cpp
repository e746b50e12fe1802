#include "totalstation/BasicMeasure.h"
#include "totalstation/T2ProgramServices.h"

#include <QMutexLocker>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/mfc/DynamicCreate.h"
#include "platform/mfc/Wnd.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"

namespace {

constexpr int kTextNotConnected = 24888;
constexpr int kTextRefused = 16211;
constexpr int kTextProgressTitle = 15812;
constexpr int kTextProgressWait = 27613;
// The one model that shows its distances unprefixed with four decimals.
constexpr std::uint32_t kFourDecimalModel = 0x100008;

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString angleText(double degrees)
{
    if (degrees == NOVALUE)
        return QString();
    CSurveyUtilityBase* u = units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees, 'f', 4);
}

QString lengthText(double value, int decimals)
{
    CSurveyUtilityBase* u = units();
    return u ? u->FormatLength(value, 0, UL_Job, UL_Job, decimals)
             : QString::number(value, 'f', decimals < 0 ? 3 : decimals);
}

double radians(double degrees)
{
    CSurveyUtilityBase* u = units();
    return u ? u->ConvertAngle(degrees, UA_DecDeg, UA_Radian) : degrees * M_PI / 180.0;
}

QString text(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

} // namespace

CBasicMeasure::CBasicMeasure(T2* instrument) : m_instrument(instrument) {}

CBasicMeasure::~CBasicMeasure() = default;

bool CBasicMeasure::isConnected() const
{
    return m_instrument && m_instrument->IsConnected() == 1;
}

void CBasicMeasure::Run()
{
    if (!m_instrument || m_instrument->GetInstrumentType() != 2 || m_instrument->IsConnected() != 1)
        return;
    // The instrument measures continuously while the screen is open; the
    // flag goes back however the dialog ends.
    struct TrackingGuard
    {
        T2* t2;
        int previous;
        ~TrackingGuard() { t2->SetTrackingActive(previous); }
    } guard{m_instrument, m_instrument->SetTrackingActive(1)};
    std::unique_ptr<CWnd> wnd = CreateDynamicObject(QString::fromLatin1(IBasicMeasureDialog::ClassName));
    auto* dialog = dynamic_cast<IBasicMeasureDialog*>(wnd.get());
    if (!dialog)
        return;
    dialog->SetLogic(this);
    dialog->RunModal();
}

void CBasicMeasure::OnMeasured(const Shot& angleShot, const Shot& distanceShot, const QString& prefix)
{
    {
        QMutexLocker lock(&m_lock);
        m_angleShot = angleShot;
        m_distanceShot = distanceShot;
        m_prefix = prefix;
    }
    // Posted after the lock is released: the screen reads the latest copy.
    t2Services().PostMeasureNotice();
}

int CBasicMeasure::GetDisplayTexts(QString* hz, QString* v, QString* hd, QString* dh, QString* sd) const
{
    const std::uint32_t model = m_instrument ? m_instrument->GetModelCode() : 0;
    QMutexLocker lock(&m_lock);
    const auto prefixed = [this](const QString& value) { return value.isEmpty() ? value : m_prefix + value; };
    if (hz)
        *hz = prefixed(angleText(m_angleShot.GetHA()));
    if (v)
        *v = prefixed(angleText(m_angleShot.GetZA()));
    const double slope = m_distanceShot.GetSD();
    if (slope == NOVALUE || m_distanceShot.GetZA() == NOVALUE)
        return 1;
    const double z = radians(m_distanceShot.GetZA());
    if (model == kFourDecimalModel) {
        // Unprefixed and to four decimals; the height difference keeps its
        // sign, so a sight downhill does not read as one uphill.
        if (hd)
            *hd = lengthText(std::fabs(slope * std::sin(z)), 4);
        if (dh)
            *dh = lengthText(std::fabs(slope) * std::cos(z), 4);
        if (sd)
            *sd = lengthText(std::fabs(slope), 4);
    } else {
        if (hd)
            *hd = m_prefix + lengthText(slope * std::sin(z), -1);
        if (dh)
            *dh = m_prefix + lengthText(slope * std::cos(z), -1);
        if (sd)
            *sd = m_prefix + lengthText(slope, -1);
    }
    return 1;
}

int CBasicMeasure::HasLaserPointer() const
{
    return isConnected() ? m_instrument->HasLaserPointer() : 0;
}

int CBasicMeasure::GetLaserPointer() const
{
    return isConnected() ? m_instrument->GetLaserPointer() : 0;
}

int CBasicMeasure::CanSetHzAngle() const
{
    return isConnected() ? m_instrument->CanSetHzAngle() : 0;
}

void CBasicMeasure::ToggleLaserPointer()
{
    if (!isConnected())
        return;
    CProgressWnd* progress = m_instrument->ShowProgress(0, 4, text(kTextProgressTitle, "Instrument"),
                                                        text(kTextProgressWait, "Please wait..."));
    const int on = m_instrument->GetLaserPointer();
    m_instrument->SetLaserPointer(on ? 0 : 1, progress);
    m_instrument->HideProgress();
}

int CBasicMeasure::SetHzAngle(double angle, QString* message)
{
    if (!m_instrument)
        return 0;
    if (!isConnected()) {
        if (message)
            *message = text(kTextNotConnected, "The instrument is not connected.");
        return 0;
    }
    CProgressWnd* progress = m_instrument->ShowProgress(0, 4, text(kTextProgressTitle, "Instrument"),
                                                        text(kTextProgressWait, "Please wait..."));
    const int result = m_instrument->SetHzAngle(angle, progress);
    if (result != 1 && message)
        *message = text(kTextRefused, "The instrument did not set the horizontal angle.");
    m_instrument->HideProgress();
    return result;
}

Shot CBasicMeasure::GetAngleShot() const
{
    QMutexLocker lock(&m_lock);
    return m_angleShot;
}

Shot CBasicMeasure::GetDistanceShot() const
{
    QMutexLocker lock(&m_lock);
    return m_distanceShot;
}

QString CBasicMeasure::GetPrefix() const
{
    QMutexLocker lock(&m_lock);
    return m_prefix;
}

CBasicMeasure* T2::GetBasicMeasure()
{
    // The status thread's first delivery and the screen may come together.
    std::call_once(m_basicMeasureMade, [this] { m_basicMeasure = std::make_unique<CBasicMeasure>(this); });
    return m_basicMeasure.get();
}
