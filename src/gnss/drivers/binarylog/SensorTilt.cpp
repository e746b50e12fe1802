#include "gnss/drivers/binarylog/SensorTilt.h"

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"

void StoreSensorTilt(G2Base& driver, G2DataPosition& pos, double tiltX, double tiltY, double heading)
{
    const structProfileG2* p = driver.GetProfile();
    if (p && p->ElectronicBubble.Enable == 1) {
        const int reject = p->ElectronicBubble.TiltReject == 1 && driver.IsTiltSuppressedMode() == 0 ? 1 : 0;
        pos.SetTilt(tiltX, tiltY, reject, p->ElectronicBubble.TiltRejectValue);
    } else {
        pos.m_TiltX = 0;
        pos.m_TiltY = 0;
        pos.m_RoverMode = 0;
    }
    pos.UpdateDeclination(heading);
    driver.PublishPosition(G2KeepPosition, G2NoticeAlways);
}

namespace {

bool SensorTiltInUse(G2Base& driver)
{
    const structProfileG2* p = driver.GetProfile();
    return driver.HasTiltSensor() == 1 && p && p->ElectronicBubble.Enable == 1 && driver.IsTiltSuppressedMode() == 0;
}

} // namespace

void ReleaseUnusedTilt(G2Base& driver, G2DataPosition& pos)
{
    if (!SensorTiltInUse(driver))
        pos.SetTilt(0.0, 0.0, 0, 0.0);
}

void ApplyPositionTilt(G2Base& driver, G2DataPosition& pos)
{
    pos.m_TiltCorrected = 0;
    const structProfileG2* p = driver.GetProfile();
    if (SensorTiltInUse(driver)) {
        pos.m_ApplyDeclination = driver.AppliesDeclinationItself() == 0 ? 1 : 0;
        pos.m_AutoDeclination = p->ElectronicBubble.MagneticDeclinationComputed;
        pos.m_ManualDeclination = p->ElectronicBubble.MagneticDeclinationValue;
        pos.ApplyTiltCorrection(driver.HasTiltCompensation() == 1 && p->ElectronicBubble.TiltCompensated == 1 ? 1 : 0,
                                0.0);
    } else {
        ReleaseUnusedTilt(driver, pos);
    }
}
