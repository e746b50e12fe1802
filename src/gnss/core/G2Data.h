#pragma once

#include <QString>
#include <cstdint>

#include "gnss/core/G2DataSatellite.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/core/G2DateTime.h"

// Solution-type codes, single bits in rising order of quality.
enum G2SolutionType {
    G2SolNone = 2,
    G2SolManual = 4,
    G2SolAutonomous = 8,
    G2SolAged = 16,        // a differential or RTK solution whose corrections are too old
    G2SolDifferential = 32,
    G2SolType64 = 64,
    G2SolGroup1a = 256, G2SolGroup1b = 512, G2SolGroup1c = 1024,
    G2SolRtkFloat = 2048,
    G2SolGroup2a = 4096, G2SolGroup2b = 8192, G2SolGroup2c = 0x4000,
    G2SolRtkFixed = 0x8000,
    G2SolGroup3a = 0x10000, G2SolGroup3b = 0x20000, G2SolGroup3c = 0x40000,
};

// A geodetic position with its precisions (degrees, metres).
class G2DataPosGeod
{
public:
    G2DataPosGeod() = default;
    G2DataPosGeod(const G2DataPosGeod&) = default;
    G2DataPosGeod& operator=(const G2DataPosGeod&) = default;
    virtual ~G2DataPosGeod() = default;
    void Clear() { *this = G2DataPosGeod(); }

    double m_Lat = 0;
    double m_Lon = 0;
    double m_Height = 0;   // of the ground mark, antenna height removed
    double m_SdLat = 0;
    double m_SdLon = 0;
    double m_SdHeight = 0;
};

// A grid position in the job's distance unit with deviations in metres and
// the result of the conversion that made it (4: none made).
class G2DataPosCart
{
public:
    G2DataPosCart() = default;
    G2DataPosCart(const G2DataPosCart&) = default;
    G2DataPosCart& operator=(const G2DataPosCart&) = default;
    virtual ~G2DataPosCart() = default;
    void Reset() { *this = G2DataPosCart(); }

    double m_East = 0;
    double m_North = 0;
    double m_Elev = 0;
    double m_SdEast = 0;
    double m_SdNorth = 0;
    double m_SdElev = 0;
    int m_ConvertResult = 4;
};

// One position solution with its sensor group (tilt, heading, declination).
class G2DataPosition
{
public:
    G2DataPosition();
    G2DataPosition(const G2DataPosition&) = default;
    G2DataPosition& operator=(const G2DataPosition&) = default;
    virtual ~G2DataPosition() = default;

    void Reset(int keepSensorGroup);
    void CopyFrom(const G2DataPosition& source, int keepSensorGroup);
    void ClearBaseline();
    // mode 1: a UTC time (leap seconds are added), 2: a GPS time.
    void SetTime(G2DateTime time, int mode);
    G2DateTime GetTime() const { return m_Time; }
    QString GetTimeBaseText(int parentheses) const;
    void SetTilt(double tiltX, double tiltY, int enabled, double limit);
    void SetTiltValues(double latitude, double longitude, double height);
    double GetTotalTilt() const;
    double GetTiltDirection() const;
    void UpdateDeclination(double heading);
    void ApplyTiltCorrection(int enable, double heightOffset);
    int HasWarnings() const { return m_WarningFlags != 0 ? 1 : 0; }
    QString GetWarningText(int oneLine) const;
    int HasErrors() const { return m_ErrorFlags != 0 ? 1 : 0; }
    QString GetErrorText(int oneLine) const;

    // 1 to 13
    G2DataPosGeod m_Geod;
    G2DataPosCart m_Cart;
    double m_AntennaHeight = 0;
    int m_AntennaHeightType = 1;
    double m_Speed = -99;
    double m_Course = -99;
    int m_SolutionType = G2SolNone;
    int m_ReceiverSolution = -1;
    int m_TiltStartupProgress = 0;
    double m_Baseline[3] = {};
    double m_BaselineMatrix[9] = {};
    G2DateTime m_Time = G2DateTime::GpsEpoch();
    int m_TimeBase = 0;   // 0 none, 1 UTC, 2 GPS
    // Receiver status bits of the epoch; 4: the receiver's tilt sensor is
    // not ready, its tilt is not to be used.
    int m_Flags = 0;

    // 14 to 28: the sensor group
    double m_TiltX = 0;
    double m_TiltY = 0;
    double m_TipLat = 0;
    double m_TipLon = 0;
    double m_TipHeight = 0;
    int m_RoverMode = 0;
    int m_TipPresent = 0;
    int m_SensorInt1 = 0;
    int m_SensorInt2 = 0;
    int m_TiltEnabled = 1;
    int m_TiltOverLimit = 1;
    double m_Heading = 0;
    int m_HeadingValid = 0;
    int m_TiltCorrected = 0;
    int m_ApplyDeclination = 0;
    int m_AutoDeclination = 0;
    double m_ManualDeclination = 0;
    int m_WarningFlags = 0;   // 1 unknown, 2 declination expired/approximate, 4 magnetic interference
    int m_ErrorFlags = 0;     // 1 unknown, 2 declination calculation, 4 initialise IMU

private:
    void ResetSensorGroup();
};

// Where the corrections of the solution come from.
class G2DataCorrection
{
public:
    G2DataCorrection() = default;
    G2DataCorrection(const G2DataCorrection&) = default;
    G2DataCorrection& operator=(const G2DataCorrection&) = default;
    virtual ~G2DataCorrection() = default;

    void Reset() { *this = G2DataCorrection(); }
    void CopyFrom(const G2DataCorrection& src)
    {
        if (this != &src)
            *this = src;
    }
    // Texts of its own, shared with no other record (see G2Data::DetachText).
    void DetachText();
    int HasBasePosition() const;
    double SetBaselineLength(double a, double b, double c);
    void ClearBaselineLength();

    QString m_StationId;
    G2DataPosGeod m_RefPos;
    QString m_Format;
    double m_Age = -1;
    int m_Received = 0;
    int m_LinkValue = 0;
    QString m_Status;
    QString m_RefAntenna;
    double m_BaselineLength = 0;
    int m_BaselineLengthValid = 0;
    QString m_NetAddress;
    std::uint16_t m_NetPort = 0;
};

class G2DataStatistics;

// What a driver publishes for one epoch.
class G2Data
{
public:
    G2Data();
    G2Data(const G2Data&) = default;
    G2Data& operator=(const G2Data&) = default;
    virtual ~G2Data() = default;

    void Reset();
    // Publishing copy; solutions below differential lose their baseline
    // length, in the source too.
    void CopyFrom(G2Data& source);
    // Makes the record's texts its own. A copy handed to another thread
    // would otherwise share them with the driver's record, and the two
    // threads would let go of one text each through Qt's reference count,
    // which the thread sanitizer cannot follow and reports as a race.
    void DetachText();
    void ClearSolution();
    int CheckCorrectionAge(int kind, double maxAge, int exemptFirstGroup, int exemptSecondGroup);
    void MakeStatistics(G2DataStatistics& statistics) const;

    int m_Valid = 1;
    G2DataPosition m_Position;
    G2DataCorrection m_Correction;
    G2DataSatelliteList m_Satellites;
    G2DataLBandInfo m_LBand;
    G2DataRadioInfo m_Radio;
};

// The statistics of one occupation.
class G2DataStatistics
{
public:
    G2DataStatistics() = default;
    G2DataStatistics(const G2DataStatistics&) = default;
    G2DataStatistics& operator=(const G2DataStatistics&) = default;
    virtual ~G2DataStatistics() = default;

    void Reset() { *this = G2DataStatistics(); }
    void MarkTiltCompensated();
    void AddTiltSample(double tilt);

    int m_Observations = 0;
    G2DataPosGeod m_Geod;
    G2DataPosCart m_Cart;
    G2DataPosCart m_Cart2;
    double m_AntennaHeight = 0;
    int m_AntennaHeightType = 1;
    int m_SingleEpoch = 0;
    double m_Baseline[3] = {};
    double m_BaselineMatrix[9] = {};
    double m_MaxPdop = 0;
    double m_MaxHdop = 0;
    double m_MaxVdop = 0;
    int m_MinSatsUsed = 0;
    int m_LowestSolution = G2SolNone;
    int m_ReceiverSolution = -1;
    G2DataCorrection m_Correction;
    int m_PpTimerRunning = 0;
    int m_Rejected = 0;
    std::uint64_t m_PpStartTick = 0; // of the occupation's monotonic clock
    std::uint32_t m_PpElapsed = 0;
    G2DateTime m_StartTime = G2DateTime::GpsEpoch();
    G2DateTime m_EndTime = G2DateTime::GpsEpoch();
    int m_PpMinSats = 0;
    QString m_RawLogFile;
    QString m_RtStatusText;
    QString m_PpStatusText;
    int m_RtComplete = 0;
    int m_PpComplete = 0;
    int m_TiltUsed = 0;
    int m_TiltCompensated = 0;
    double m_MaxTilt = 0;
    double m_MeanTilt = 0;
    int m_TiltSamples = 0;
    int m_ReceiverCompensatedTilt = 0;
};
