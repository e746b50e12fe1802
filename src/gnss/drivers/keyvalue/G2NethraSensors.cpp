// The tilt sensor, compass and shake measurement of the "#sic" receivers:
// calibration starts and their progress, the "$PSIC,AAT," angles and the
// "$PSIC,SMC," ground position that the receiver computes itself.
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/GgaEpoch.h"

namespace {

constexpr int kRover = 4;
constexpr std::uint32_t kShakeModels[] = {0x30200, 0x31000};
constexpr std::uint32_t kTiltModels[] = {0x30100,    0x30200,    0x31000,    0x80030008, 0x80030040, 0x80040002,
                                         0x80040010, 0x80100004, 0x80240001, 0x80240010, 0x80280001};
// This model's sensor is mounted half a turn from the others'.
constexpr std::uint32_t kTurnedSensorModel = 0x30200;

template <std::size_t N>
bool listed(const std::uint32_t (&models)[N], std::uint32_t model)
{
    return std::find(std::begin(models), std::end(models), model) != std::end(models);
}

} // namespace

bool G2Nethra::isTiltSensorModel() const
{
    return listed(kTiltModels, Model());
}

int G2Nethra::HasTiltSensor()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == kRover && isTiltSensorModel() ? 1 : 0;
}

int G2Nethra::HasTiltCompensation()
{
    return isTiltSensorModel() ? 1 : 0;
}

int G2Nethra::SupportsShakeMeasurement()
{
    const structProfileG2* p = GetProfile();
    return p && p->Mode == kRover && listed(kShakeModels, Model()) ? 1 : 0;
}

int G2Nethra::startCalibration(const char* command, std::atomic<int>& calibrating)
{
    if (!isTiltSensorModel())
        return 0;
    const int started = SendSicCommand(command, -1, 1, 1000) == kAccepted ? 1 : 0;
    calibrating = started;
    return started;
}

int G2Nethra::StartTiltCalibration()
{
    return startCalibration("#sic,,set,sensor.acc", m_TiltCalibrating);
}

int G2Nethra::StartCompassCalibration()
{
    return startCalibration("#sic,,set,sensor.mag", m_CompassCalibrating);
}

int G2Nethra::GetTiltCalibrationProgress(int* percent, int*)
{
    if (percent)
        *percent = m_TiltCalibrationPercent.load();
    return m_TiltCalibrating.load();
}

int G2Nethra::GetCompassCalibrationProgress(int* percent, int*)
{
    if (percent)
        *percent = m_CompassCalibrationPercent.load();
    return m_CompassCalibrating.load();
}

int G2Nethra::AuxCommandA(int, int)
{
    // On before the send, so that the first sensor position after the
    // answer is taken; a receiver that did not take the command keeps
    // sending GGA, which must then not be ignored.
    m_ShakeMode = 1;
    if (SendSicCommand("#sic,,set,sensor.smc,on", -1, 1, 1000) == kAccepted)
        return 1;
    m_ShakeMode = 0;
    return 0;
}

int G2Nethra::AuxCommandB()
{
    m_ShakeMode = 0;
    return SendSicCommand("#sic,,set,sensor.smc,off", -1, 1, 1000) == kAccepted ? 1 : 0;
}

void G2Nethra::applyTiltStep()
{
    G2DataPosition& pos = m_Working.m_Position;
    const structProfileG2* p = GetProfile();
    if (HasTiltSensor() == 1 && p && p->ElectronicBubble.Enable == 1 && IsTiltSuppressedMode() == 0) {
        pos.m_ApplyDeclination = AppliesDeclinationItself() == 0 ? 1 : 0;
        pos.m_AutoDeclination = p->ElectronicBubble.MagneticDeclinationComputed;
        pos.m_ManualDeclination = p->ElectronicBubble.MagneticDeclinationValue;
        pos.ApplyTiltCorrection(HasTiltCompensation() == 1 && p->ElectronicBubble.TiltCompensated == 1 ? 1 : 0, 0.0);
    } else {
        // No tilt in this epoch: it must not be refused as over the limit.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
    }
}

void G2Nethra::onSensorAngles(const QString& s)
{
    int status = 0, progress = 0, extra = 0, first = 0;
    double values[5] = {}; // fields 4 to 8
    bool complete = GetFieldInt(s, 3, &first) == 1 && GetFieldInt(s, 14, &status) == 1 &&
                    GetFieldInt(s, 15, &progress) == 1 && GetFieldInt(s, 16, &extra) == 1;
    for (int i = 0; complete && i < 5; ++i)
        complete = GetFieldDouble(s, 4 + i, &values[i]) == 1;
    if (!complete)
        return;
    const double heading = values[2];
    const double tiltX = values[3];
    const double tiltY = values[4];

    G2DataPosition& pos = m_Working.m_Position;
    const structProfileG2* p = GetProfile();
    if (p && p->ElectronicBubble.Enable == 1) {
        const int reject = p->ElectronicBubble.TiltReject == 1 && IsTiltSuppressedMode() == 0 ? 1 : 0;
        pos.SetTilt(tiltX, -tiltY, reject, p->ElectronicBubble.TiltRejectValue);
    } else {
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        pos.m_TipPresent = 0;
    }
    pos.UpdateDeclination(heading + (Model() == kTurnedSensorModel ? 180.0 : 270.0));

    // The receiver reports one progress for whichever calibration runs; a
    // finished one ends both.
    m_TiltCalibrationPercent = progress;
    m_CompassCalibrationPercent = progress;
    if (progress >= 100) {
        m_TiltCalibrationPercent = 0;
        m_CompassCalibrationPercent = 0;
        m_TiltCalibrating = 0;
        m_CompassCalibrating = 0;
    }
    PublishPosition(G2KeepPosition, G2NoticeAlways);
}

void G2Nethra::onShakePosition(const QString& s)
{
    if (m_ShakeMode.load() != 1 || CountFields(s) != 16)
        return;
    G2DataPosition& pos = m_Working.m_Position;
    G2DataPosGeod& g = pos.m_Geod;
    QString a, b;
    if (GetField(s, 3, a) == 1) {
        G2DateTime t;
        MakeDateTime(t, m_LastZdaDate, a);
        pos.SetTime(t, 1);
    }
    if (GetField(s, 4, a) == 1 && GetField(s, 5, b) == 1)
        g.m_Lat = ParseNmeaAngle(a, b);
    if (GetField(s, 6, a) == 1 && GetField(s, 7, b) == 1)
        g.m_Lon = ParseNmeaAngle(a, b);
    int quality = -1;
    GetFieldInt(s, 8, &quality);
    pos.m_SolutionType = GgaQualityRow(quality).solution;
    int used = 0;
    if (GetFieldInt(s, 9, &used) == 1)
        m_Working.m_Satellites.m_SatsUsed = used;
    // The receiver has already brought the height down to the ground mark.
    double height = 0;
    if (GetFieldDouble(s, 10, &height) == 1)
        g.m_Height = height;

    pos.m_AntennaHeight = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    pos.m_AntennaHeightType = 1;
    pos.SetTiltValues(g.m_Lat, g.m_Lon, g.m_Height);
    pos.m_TiltCorrected = 0;
    applyTiltStep();

    double age = 0;
    if (GetFieldDouble(s, 11, &age) == 1)
        m_Working.m_Correction.m_Age = age;
    if (GetField(s, 12, a) == 1)
        m_Working.m_Correction.m_StationId = a;
    // The receiver's status of its shake solution rides in the sensor group.
    int status = 0;
    if (GetFieldInt(s, 15, &status) == 1)
        pos.m_SensorInt1 = status;
    PublishPosition(G2NewPosition, G2NoticeIfNew);
    m_Working.m_Satellites.EndEpoch();
}
