/*
 * Turns a tilt reading into bubble positions in pixels, display texts and a verdict on whether the
 * instrument is level. ReadTilt caches one reading, and the drawing, text and tolerance methods
 * work from that copy, though they still ask the source for the model and compensator state. Until
 * a first reading has been taken, nothing counts as valid or drawable. Update runs the whole
 * sequence, from reading to verdict, in one call.
 */
#include "setup/CLevelBubbleLogic.h"

#include <algorithm>
#include <cmath>

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/settings/Profiles.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr std::uint32_t kMirroredModel = 0x100008;

QString invalidText() { return QStringLiteral("Invalid Level Data"); }

QString outOfRangeText()
{
    const QString t = CLoadStr(15247);
    return t.isEmpty() ? QStringLiteral("Tilt out of range") : t;
}

QString compensatorOffText() { return QStringLiteral("Compensator Off"); }

// The application's driver and its total-station profile (a fresh profile
// for the driver's model while it has none).
class DriverSource : public CLevelBubbleLogic::Source
{
public:
    int HasTiltRead() override { return t2() ? t2()->HasTiltRead() : 0; }
    // Without a driver the reading is reset, so an earlier tilt isn't passed on as current.
    void GetTilt(T2Tilt& out) override
    {
        if (T2* d = t2())
            d->GetTilt(out);
        else
            out = T2Tilt();
    }
    int HasCompensatorSwitch() override { return t2() ? t2()->HasCompensatorSwitch() : 0; }
    // No driver counts as compensator on, so the missing reading isn't reported as a switched-off
    // compensator.
    int GetCompensatorState() override { return t2() ? t2()->GetCompensatorState() : 1; }
    std::uint32_t GetModelCode() override { return t2() ? t2()->GetModelCode() : 0; }
    int GetLevelSecDiv() override { return profile().GetLevelSecDiv(); }
    double GetLevelTolerance() override { return profile().GetLevelTolerance(); }

private:
    static T2* t2()
    {
        CQVBaseApp* app = QVGetBaseApp();
        return app ? app->GetT2() : nullptr;
    }
    CProfileT2& profile()
    {
        if (T2* d = t2())
            if (CProfileT2* p = d->GetTsProfile())
                return *p;
        // Set up anew on each call, so it follows a change of model; nothing written to this
        // fallback lasts.
        m_profile.Init();
        m_profile.SetModel(GetModelCode());
        return m_profile;
    }
    CProfileT2 m_profile;
};

int scaledX(int v)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(v) : v;
}

int roundedInt(double v) { return int(CSurveyUtility::RoundToDecimals(v, 0)); }

} // namespace

// A source passed in stays the caller's and must outlive this object; the destructor deletes just
// the one made here.
CLevelBubbleLogic::CLevelBubbleLogic(Source* source)
    : m_circleRadius(scaledX(45)), m_pixelsPerDivision(scaledX(5)), m_source(source)
{
    if (!m_source)
        m_source = m_ownSource = new DriverSource;
}

CLevelBubbleLogic::~CLevelBubbleLogic() { delete m_ownSource; }

void CLevelBubbleLogic::SetParameters(double bubbleRange, double tubeRangeFactor, int circleRadius,
                                      int pixelsPerDivision, int secondsFormat)
{
    m_bubbleRange = bubbleRange;
    m_tubeRangeFactor = tubeRangeFactor;
    m_circleRadius = circleRadius;
    m_pixelsPerDivision = pixelsPerDivision;
    m_secondsFormat = secondsFormat;
}

void CLevelBubbleLogic::ReadTilt()
{
    m_source->GetTilt(m_tilt);
    m_tiltRead = 1;
}

// Both axes must be usable; one missing or non-finite value discards the whole reading.
bool CLevelBubbleLogic::tiltPresent() const
{
    return m_tilt.across != NOVALUE && m_tilt.along != NOVALUE && std::isfinite(m_tilt.across)
           && std::isfinite(m_tilt.along);
}

// Gives offsets from the centre in pixels. Any output pointer may be null, and none is written
// when 0 is returned.
int CLevelBubbleLogic::ComputeBubble(int* bubbleX, int* bubbleY, int* tubeX, int* tubeY) const
{
    if (!tiltPresent())
        return 0;
    double a = m_tilt.along, b = m_tilt.across;
    if (m_inverted == 1) {
        a = -a;
        b = -b;
    }
    const double x = m_source->GetModelCode() == kMirroredModel ? a : -a;
    const double y = b;

    double bx = 0.0, by = 0.0;
    if (m_bubbleRange > 0.0) {
        // Limits the length and keeps the direction, so a large tilt rests on the rim. With radius
        // 45 and range 0.5, a tilt of x 0.6, y 0.8 is cut from 1.0 to 0.5 and lands at 27, 36.
        const double e = std::min(std::hypot(x, y), m_bubbleRange);
        const double theta = std::atan2(y, x);
        bx = m_circleRadius / m_bubbleRange * std::cos(theta) * e;
        by = m_circleRadius / m_bubbleRange * std::sin(theta) * e;
    }
    const int secDiv = m_source->GetLevelSecDiv();
    double tx = 0.0, ty = 0.0;
    if (secDiv > 0) {
        // The division size cancels out, so the tube stops at 120 * factor divisions: a factor of
        // 0.05 gives 6, or 30 pixels at 5 per division. The max keeps a negative factor from
        // handing std::clamp reversed bounds.
        const double limit = std::max(0.0, secDiv * (1.0 / 30.0) * m_tubeRangeFactor);
        const double perDivision = secDiv / 3600.0;
        tx = m_pixelsPerDivision * std::clamp(x, -limit, limit) / perDivision;
        ty = m_pixelsPerDivision * std::clamp(y, -limit, limit) / perDivision;
    }
    if (bubbleX)
        *bubbleX = roundedInt(bx);
    if (bubbleY)
        *bubbleY = roundedInt(by);
    if (tubeX)
        *tubeX = roundedInt(tx);
    if (tubeY)
        *tubeY = roundedInt(ty);
    return 1;
}

// The tolerance is in minutes and the tilt in degrees: 3 becomes 0.05, and a tilt of exactly that
// still passes. Without a tilt the flags keep their last values.
int CLevelBubbleLogic::CheckTolerance(double tolerance)
{
    if (!tiltPresent())
        return 0;
    m_horizontalOut = 0;
    m_verticalOut = 0;
    const double v = tolerance / 60.0;
    if (m_tilt.along < -v || m_tilt.along > v)
        m_horizontalOut = 1;
    if (m_tilt.across < -v || m_tilt.across > v)
        m_verticalOut = 1;
    return !m_horizontalOut && !m_verticalOut ? 1 : 0;
}

int CLevelBubbleLogic::IsCompensatorOn() const
{
    if (!m_tiltRead)
        return 0;
    return m_source->HasCompensatorSwitch() ? m_source->GetCompensatorState() : 1;
}

// A missing tilt is still valid while the compensator is off, which lets GetTexts name that cause
// instead of invalid data.
int CLevelBubbleLogic::IsValid() const
{
    return m_tiltRead && (tiltPresent() || !IsCompensatorOn()) ? 1 : 0;
}

int CLevelBubbleLogic::CanDraw() const
{
    return IsValid() && IsCompensatorOn() && m_tilt.status != OutOfRangeStatus ? 1 : 0;
}

QString CLevelBubbleLogic::FormatTilt(double degrees) const
{
    if (!std::isfinite(degrees) || degrees == NOVALUE)
        return QString();
    const bool half = m_secondsFormat == 1;
    double sign = 1.0, d = 0.0, m = 0.0, s = 0.0;
    CSurveyUtility::SplitDms(degrees, half ? 1 : 3, &sign, &d, &m, &s);
    if (half) {
        // Rounds to the nearest half second, which can reach a full minute: 59.8 becomes 60.0 and
        // has to be carried, while 59.7 becomes 59.5.
        s = std::floor((s + 0.25) * 2.0) * 0.5;
        if (s >= 60.0) {
            s -= 60.0;
            m += 1.0;
        }
        if (m >= 60.0) {
            m -= 60.0;
            d += 1.0;
        }
    }
    QString text = QString::asprintf("%.0f\u00b0%02.0f'%0*.*f\"", d, m, half ? 4 : 6, half ? 1 : 3, s);
    // The sign is kept apart from the degrees, so a tilt of less than one degree doesn't lose its
    // minus.
    if (sign < 0.0)
        text.prepend(u'-');
    return text;
}

void CLevelBubbleLogic::GetTexts(QString& horizontal, QString& vertical) const
{
    if (!IsValid()) {
        horizontal = vertical = invalidText();
    } else if (IsCompensatorOn()) {
        if (m_tilt.status == OutOfRangeStatus) {
            horizontal = vertical = outOfRangeText();
        } else {
            horizontal = FormatTilt(m_tilt.along);
            vertical = FormatTilt(m_tilt.across);
        }
    } else {
        horizontal = vertical = compensatorOffText();
    }
}

// The texts GetTexts may give in place of angles, built by the same helpers so that the wording
// matches.
QStringList CLevelBubbleLogic::StatusTexts()
{
    return {invalidText(), compensatorOffText(), outOfRangeText()};
}

// Returns 1 when there is nothing to warn about, which includes a driver that can't read tilt and
// a compensator that is off.
int CLevelBubbleLogic::Update(QString* message)
{
    if (!m_source->HasTiltRead())
        return 1;
    ReadTilt();
    if (!IsCompensatorOn())
        return 1;
    if (CanDraw()) {
        ComputeBubble(nullptr, nullptr, nullptr, nullptr);
        if (CheckTolerance(m_source->GetLevelTolerance()))
            return 1;
    }
    // A valid reading that merely exceeds the tolerance gets the out-of-range text as well.
    if (message)
        *message = IsValid() ? outOfRangeText() : invalidText();
    return 0;
}
